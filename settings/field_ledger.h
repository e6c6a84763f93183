#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_image.h"

namespace settings {

// What committing a field's text (leaving it, or Change Setting) asks for.
struct FieldCommit {
    enum class Action {
        Nothing,  // the text says what the valve already holds or is about to hold
        Write,    // send `value`
        Refuse,   // the text is not a value for this word: `refusal` says why
    };
    Action action = Action::Nothing;
    std::int32_t value = 0;
    std::string refusal;
};

// The settings fields of an editing dialog, as pure logic: for every word it
// keeps the value last confirmed by the valve and the value of a write on its
// way. A field's text is written when its valid value differs from the newest
// of those two, so clearing a field to retype it writes nothing until the new
// number is complete, and a second edit of the same field is written like the
// first.
class FieldLedger {
  public:
    // Words not below `settingsWordCount` are not the valve's: committing
    // them does nothing.
    FieldLedger(const SettingsImage& image, int settingsWordCount);

    FieldCommit commit(int word, std::string_view text) const;

    // A write of `value` is on its way (or waiting its turn).
    void requested(int word, std::int32_t value);
    // The valve confirmed it.
    void confirmed(int word, std::int32_t value);
    // It was not confirmed: the word holds its confirmed value again (unless
    // a newer value is waiting its turn).
    void failed(int word, std::int32_t value);

    std::int32_t confirmedValue(int word) const;
    // The confirmed value as the field shows it (signed words signed).
    std::string confirmedText(int word) const;
    bool pending(int word) const { return pending_.count(word) != 0; }
    int settingsWordCount() const { return settingsWordCount_; }

  private:
    SettingsImage confirmed_;
    std::map<int, std::int32_t> pending_;
    int settingsWordCount_;
};

}  // namespace settings
