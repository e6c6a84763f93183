// flowdeck-settings download: the file is checked before the port is
// opened, the valve is read, the changes are listed and agreed to (unless
// --yes), and only then does the run start. Anything refused on the way
// writes nothing.
#include <iostream>

#include "app/cli/download_run.h"
#include "app/cli/settings_commands.h"
#include "app/cli/terminal.h"
#include "app/cli/valve_line.h"
#include "settings/download_plan.h"
#include "settings/register_map.h"
#include "settings/settings_file_check.h"

namespace app::cli {

namespace {

constexpr const char* kNothingWritten = "Nothing was written.";

void refuse(const std::string& why) {
    std::string text = why;
    text += ' ';
    text += kNothingWritten;
    say(text);
}

// The words that will change, one line each on standard output: register,
// name, the valve's value, the file's.
void listChanges(const settings::DownloadPlan& plan) {
    for (const auto& change : plan.changes) {
        std::cout << settings::registerOfWord(change.word) << ' '
                  << settings::parameterName(change.word) << ' '
                  << settings::shownValue(change.word, change.first) << ' '
                  << settings::shownValue(change.word, change.second) << '\n';
    }
    std::cout << std::flush;
}

std::string serialOf(const settings::SettingsImage& image) {
    return std::to_string(image[settings::word::kSerialNumber]);
}

}  // namespace

int downloadCommand(const SettingsCommand& command) {
    // The file first: a bad file never reaches the port.
    const settings::SettingsFileContents file = settings::readCheckedSettingsFile(command.first);
    if (!file.readable()) {
        refuse(file.refusal);
        return kTrouble;
    }
    ValveLine line(command);
    if (!line.open()) {
        return kTrouble;
    }
    const auto valve = line.read();
    if (!valve) {
        say(kNothingWritten);
        return kTrouble;
    }
    const int count = valve->settingsWordCount;
    if (const std::string refusal = file.refusalFor(count); !refusal.empty()) {
        refuse(refusal);
        return kTrouble;
    }
    if (file.longerThan(count)) {
        if (command.yes) {
            say("Only the first " + std::to_string(count) + " of the " +
                std::to_string(file.wordsInFile) + " numbers in " + file.path +
                " go in: the valve has no more settings words.");
        } else if (!askYes(file.longerQuestion(count))) {
            say(kNothingWritten);
            return kDifferent;
        }
    }
    const settings::DownloadPlan plan =
        settings::planDownload(valve->image, file.image, count, command.takeSerial);
    for (const std::string& kept : plan.kept) {
        say(kept);
    }
    if (plan.nothingToWrite()) {
        say("Valve S/N " + serialOf(valve->image) + " already holds the settings of " + file.path +
            "; nothing was written.");
        return kSuccess;
    }
    listChanges(plan);
    const std::string changes = plan.changes.size() == 1
                                    ? "this setting"
                                    : "these " + std::to_string(plan.changes.size()) + " settings";
    if (!command.yes &&
        !askYes("Write " + changes + " into valve S/N " + serialOf(valve->image) + "?")) {
        say(kNothingWritten);
        return kDifferent;
    }
    return runDownload(line, plan, command.paceMs, valve->image[settings::word::kSerialNumber],
                       file.path);
}

}  // namespace app::cli
