#pragma once

#include <functional>
#include <string>

class QWidget;

namespace dialogs {

// Message boxes as the program shows them: a fixed text and caption, an icon
// and a set of buttons. Every box goes through show(), so tests can answer
// and inspect them instead of a person.
enum class BoxIcon { None, Information, Warning, Question, Error };
enum class BoxButtons { Ok, YesNo, OkCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
    QWidget* owner = nullptr;  // nullptr: no owner
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
};

using MessageBoxHandler = std::function<BoxAnswer(const MessageBoxRequest&)>;

// Shows the box modally (or hands it to the installed handler) and returns
// the button chosen.
BoxAnswer showMessageBox(const MessageBoxRequest& request);

// Replaces how boxes are shown; an empty handler restores the real boxes.
// Returns the handler that was installed before.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace dialogs
