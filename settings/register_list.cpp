/*
 * Builds the register list's rows and checks a row's typed text before it is written, adding to
 * the word's own parsing the limits of a list that can reach any word.
 */
#include "settings/register_list.h"

#include "settings/register_map.h"

namespace settings {

namespace {

constexpr std::int32_t kHighestAddress = 255;

}  // namespace

std::vector<RegisterRow> registerRows(const SettingsImage& image, int settingsWordCount) {
    std::vector<RegisterRow> rows;
    // One row for each word from 0 up to the smaller of settingsWordCount and kMaxSettingsWords,
    // the command word included.
    for (int k = 0; wordInSet(k, settingsWordCount); ++k) {
        rows.push_back(
            {k, parameterName(k), registerRowValue(k, image[static_cast<std::size_t>(k)])});
    }
    return rows;
}

std::string registerRowValue(int word, std::int32_t value) {
    return std::to_string(shownValue(word, value));
}

ParsedValue parseRegisterRowText(int word, std::string_view text, int settingsWordCount) {
    // The checks run in order: the word must exist on this valve, must not be the command word,
    // and must parse; the Modbus address must then lie in 1 to kHighestAddress, so 0 and 256 are
    // refused.
    if (!wordInSet(word, settingsWordCount)) {
        return {std::nullopt,
                "This valve has no register " + std::to_string(registerOfWord(word)) + "."};
    }
    if (isCommandWord(word)) {
        return {std::nullopt, wordTitle(word) + " is the store command: use Save."};
    }
    ParsedValue parsed = parseWordText(word, text);
    // 0 is the broadcast address: every controller on the line would take
    // the write and none would answer at it afterwards.
    if (parsed && word == word::kModbusAddress &&
        (*parsed.value < 1 || *parsed.value > kHighestAddress)) {
        return {std::nullopt,
                std::to_string(*parsed.value) + " is not a Modbus address: enter 1 to 255."};
    }
    return parsed;
}

std::string otherValveRefusal(std::int32_t imageSerial, std::int32_t valveSerial) {
    // Compared as 16-bit patterns, so an image serial held as -1 and a valve serial read as 65535
    // count as the same valve.
    if (registerPattern(imageSerial) == registerPattern(valveSerial)) {
        return {};
    }
    return "The valve on the line has serial number " + std::to_string(valveSerial) +
           ", but these settings are those of valve " + std::to_string(imageSerial) +
           ". Nothing was written. Close this window so Flowdeck reads the settings of the "
           "valve on the line, then try again.";
}

}  // namespace settings
