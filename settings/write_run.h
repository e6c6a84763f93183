#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_image.h"

namespace settings {

// One word a run writes.
struct RunWord {
    int word = 0;
    std::int32_t value = 0;
};

// What a run sends next: a word, or the store command at the end.
struct RunStep {
    int reg = 0;
    std::int32_t value = 0;
    bool store = false;
    int word = -1;  // -1 for the store command
};

// The words of a whole-image write (Update All, a download): every word the
// valve has, in register order, except the store command word, which is a
// command and never data.
std::vector<RunWord> wholeImageWords(const SettingsImage& image, int settingsWordCount);

// A run of confirmed writes, one word at a time, as pure logic: the driver
// sends next(), waits for its echo and reports confirmed() or failed(). The
// run stops at the first failure; the store command goes out only after
// every word was confirmed, and only when the run asks for it.
class WriteRun {
  public:
    // Words the valve does not have, the command word and values that cannot
    // be sent exactly are refused here, before anything is sent: check
    // refusal() first.
    WriteRun(std::vector<RunWord> words, int settingsWordCount, bool storeAtEnd);

    const std::string& refusal() const { return refusal_; }
    std::optional<RunStep> next() const;
    void confirmed();
    void failed(const std::string& why);

    bool finished() const { return !refusal_.empty() || failed_ || !next(); }
    bool succeeded() const { return refusal_.empty() && !failed_ && !next(); }
    bool storeConfirmed() const { return storeConfirmed_; }
    int written() const { return written_; }
    int total() const { return static_cast<int>(words_.size()); }
    const std::vector<RunWord>& words() const { return words_; }

    // "k of N written, not stored. Word name (register r) failed: why".
    std::string failureText() const { return failure_; }

  private:
    std::vector<RunWord> words_;
    bool storeAtEnd_;
    int written_ = 0;
    bool storeConfirmed_ = false;
    bool failed_ = false;
    std::string refusal_;
    std::string failure_;
};

}  // namespace settings
