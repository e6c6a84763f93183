/*
 * Test double for message boxes. While a BoxRecorder lives, every message box goes to its handler,
 * which appends the request to boxes and returns the current answer.
 */
#pragma once

#include <string>
#include <vector>

#include "dialogs/message_box.h"

namespace testsupport {

// Answers every message box with `answer` and keeps it for inspection.
class BoxRecorder {
  public:
    explicit BoxRecorder(dialogs::BoxAnswer answer = dialogs::BoxAnswer::Ok) : answer_(answer) {
        // The handler captures this, so boxes shown after destruction would reach a dead object.
        // The destructor therefore clears the handler.
        dialogs::setMessageBoxHandler([this](const dialogs::MessageBoxRequest& box) {
            boxes.push_back(box);
            return answer_;
        });
    }
    ~BoxRecorder() { dialogs::setMessageBoxHandler({}); }
    void answerWith(dialogs::BoxAnswer answer) { answer_ = answer; }
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& box : boxes) {
            n += box.text == text ? 1 : 0;
        }
        return n;
    }

    std::vector<dialogs::MessageBoxRequest> boxes;

  private:
    dialogs::BoxAnswer answer_;
};

}  // namespace testsupport
