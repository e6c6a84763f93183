/*
 * Builds the marks that the charts draw for changes to the valve. A word outside the settings
 * range gets a plain numbered mark, the command word gets the store mark, and any other word is
 * labelled by its parameter name with a tooltip of its setting's name, both values as
 * registerRowValue formats them, and the confirmation time. Every tooltip ends with
 * confirmedText's suffix, so a time that cannot be converted still yields a complete mark.
 */
#include "datalog/change_mark.h"

#include <array>

#include "settings/register_list.h"
#include "settings/register_map.h"

namespace datalog {

namespace {

// If localtime_r or strftime fails, the suffix drops the clock rather than showing a partial time;
// the 16-byte buffer holds "HH:MM:SS" and its terminator with room to spare.
std::string confirmedText(std::time_t confirmed) {
    std::tm local{};
    std::array<char, 16> clock{};
    if (localtime_r(&confirmed, &local) == nullptr ||
        std::strftime(clock.data(), clock.size(), "%H:%M:%S", &local) == 0) {
        return " (confirmed)";
    }
    return std::string(" (confirmed ") + clock.data() + ")";
}

// "Maximum Flow", "LVDT Gain"; a word without a field goes by its name.
std::string settingName(int word) {
    // When the word has a field, its group goes before its label, and an empty group leaves the
    // label alone.
    const settings::SettingsWordInfo& info = settings::wordInfo(word);
    if (!info.field) {
        return info.name;
    }
    const std::string group = info.field->group;
    return group.empty() ? std::string(info.field->label) : group + " " + info.field->label;
}

}  // namespace

ChangeMark writeChangeMark(int word, std::int32_t before, std::int32_t after,
                           std::time_t confirmed) {
    // Out of range, e.g. word 130 from 5 to 6, gives the label "word 130" and the tooltip "Word
    // 130 5 → 6" plus the confirmation suffix.
    if (word < 0 || word >= settings::kMaxSettingsWords) {
        // Not a settings word: said plainly rather than refused.
        return ChangeMark{confirmed, "word " + std::to_string(word),
                          "Word " + std::to_string(word) + " " + std::to_string(before) +
                              " \u2192 " + std::to_string(after) + confirmedText(confirmed)};
    }
    // The command word is tested before any naming, so its before and after values never appear in
    // the mark.
    if (settings::isCommandWord(word)) {
        return storeChangeMark(confirmed);
    }
    return ChangeMark{confirmed, settings::parameterName(word),
                      settingName(word) + " " + settings::registerRowValue(word, before) +
                          " \u2192 " + settings::registerRowValue(word, after) +
                          confirmedText(confirmed)};
}

ChangeMark storeChangeMark(std::time_t confirmed) {
    return ChangeMark{confirmed, "stored", "Settings stored" + confirmedText(confirmed)};
}

}  // namespace datalog
