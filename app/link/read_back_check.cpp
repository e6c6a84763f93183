/*
 * Holds the words a writing tool confirmed until the next settings read, then builds one message
 * that names each word whose read-back value differs. check() clears what was held whether or not
 * anything differed.
 */
#include "app/link/read_back_check.h"

#include "settings/register_map.h"
#include "settings/value_text.h"

namespace app {

// Entries merge into what is already held: a second expect() before check() keeps the earlier
// words, overwrites a repeated word and replaces the tool name.
void ReadBackCheck::expect(const std::string& tool, const std::map<int, std::int32_t>& confirmed) {
    tool_ = tool;
    for (const auto& [word, value] : confirmed) {
        if (!settings::isCommandWord(word)) {
            expected_[word] = value;
        }
    }
}

std::string ReadBackCheck::check(const settings::SettingsImage& readBack, int settingsWordCount) {
    std::string lines;
    for (const auto& [word, value] : expected_) {
        // Expected words beyond the valve's block size are skipped silently, not reported as
        // differing.
        if (!settings::wordInSet(word, settingsWordCount)) {
            continue;
        }
        const std::int32_t read = readBack[static_cast<std::size_t>(word)];
        // Compared as the 16-bit words the valve holds: -1 typed is 65535 read.
        if (settings::registerPattern(read) == settings::registerPattern(value)) {
            continue;
        }
        lines.append("\n")
            .append(settings::wordTitle(word))
            .append(": confirmed ")
            .append(std::to_string(settings::shownValue(word, value)))
            .append(", read back ")
            .append(std::to_string(settings::shownValue(word, read)));
    }
    // The tool name is copied before clearing because the message is built after the clear.
    const std::string tool = tool_;
    expected_.clear();
    tool_.clear();
    if (lines.empty()) {
        return {};
    }
    return "The valve's settings read back after " + tool +
           " differ from what it confirmed:" + lines;
}

}  // namespace app
