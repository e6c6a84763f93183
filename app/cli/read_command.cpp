// flowdeck-settings read: the valve's settings block to a settings file, or
// to standard output as one line of numbers.
#include <iostream>

#include "app/cli/settings_commands.h"
#include "app/cli/terminal.h"
#include "app/cli/valve_line.h"
#include "settings/register_map.h"
#include "settings/settings_file.h"

namespace app::cli {

namespace {

// Each of the first count words is followed by one space, with no newline: {5, 7} with count 2
// gives "5 7 ".
std::string settingsText(const settings::SettingsImage& image, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += std::to_string(image[static_cast<std::size_t>(k)]);
        text += ' ';
    }
    return text;
}

}  // namespace

int readCommand(const SettingsCommand& command) {
    ValveLine line(command);
    if (!line.open()) {
        return kTrouble;
    }
    const auto valve = line.read();
    if (!valve) {
        return kTrouble;
    }
    // The version word is in tenths: 23 prints as "2.3".
    say("Valve S/N " + std::to_string(valve->image[settings::word::kSerialNumber]) +
        ", software version " + std::to_string(valve->softwareVersion / 10) + "." +
        std::to_string(valve->softwareVersion % 10) + ": " +
        std::to_string(valve->settingsWordCount) + " settings words.");
    if (command.output.empty()) {
        std::cout << settingsText(valve->image, valve->settingsWordCount) << std::flush;
        // The stream's state after the flush decides the status, so output that could not be
        // written gives kTrouble.
        return std::cout ? kSuccess : kTrouble;
    }
    std::string error;
    // On failure, error holds the reason, which is printed after the file name.
    if (!settings::writeSettingsFile(command.output, valve->image, valve->settingsWordCount,
                                     error)) {
        say(command.output + " could not be written: " + error + ".");
        return kTrouble;
    }
    say("Written to " + command.output + ".");
    return kSuccess;
}

}  // namespace app::cli
