#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_image.h"
#include "settings/value_text.h"

namespace settings {

// One row of the register list: a settings word by name with its value as a
// whole number (signed words signed).
struct RegisterRow {
    int word = 0;
    std::string name;
    std::string value;
};

// The rows of every word the valve has, in register order.
std::vector<RegisterRow> registerRows(const SettingsImage& image, int settingsWordCount);
std::string registerRowValue(int word, std::int32_t value);

// The text typed for a row as the value to write, or why it is refused: by
// the word's kind, the Modbus address 0 to 255, and never the store command
// word (Save sends that).
ParsedValue parseRegisterRowText(int word, std::string_view text, int settingsWordCount);

// Empty when the valve on the line is the one the settings image came from;
// otherwise the refusal, naming both serial numbers. A whole-image write into
// another valve would give it this valve's settings, serial number included.
std::string otherValveRefusal(std::int32_t imageSerial, std::int32_t valveSerial);

}  // namespace settings
