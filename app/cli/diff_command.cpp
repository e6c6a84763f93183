// flowdeck-settings diff: two settings files, or a file and the valve,
// compared word by word; one line per differing word on standard output.
#include <algorithm>
#include <iostream>

#include "app/cli/settings_commands.h"
#include "app/cli/terminal.h"
#include "app/cli/valve_line.h"
#include "settings/download_plan.h"
#include "settings/register_map.h"
#include "settings/settings_file_check.h"

namespace app::cli {

namespace {

// One side of a comparison: a checked file, or the valve.
struct Side {
    std::string label;
    settings::SettingsImage image{};
    int words = 0;
    bool valve = false;
};

// The valve operand opens the shared line on first use, and the other side reuses it; any other
// operand is read as a checked settings file, and its refusal is printed.
std::optional<Side> loadSide(const std::string& operand, std::unique_ptr<ValveLine>& line,
                             const SettingsCommand& command) {
    Side side;
    side.label = operand;
    if (operand == kValveOperand) {
        if (!line) {
            line = std::make_unique<ValveLine>(command);
            if (!line->open()) {
                return std::nullopt;
            }
        }
        const auto valve = line->read();
        if (!valve) {
            return std::nullopt;
        }
        side.image = valve->image;
        side.words = valve->settingsWordCount;
        side.valve = true;
        return side;
    }
    const settings::SettingsFileContents file = settings::readCheckedSettingsFile(operand);
    if (!file.readable()) {
        say(file.refusal);
        return std::nullopt;
    }
    side.image = file.image;
    side.words = file.wordsInFile;
    return side;
}

}  // namespace

int diffCommand(const SettingsCommand& command) {
    std::unique_ptr<ValveLine> line;
    const auto a = loadSide(command.first, line, command);
    if (!a) {
        return kTrouble;
    }
    const auto b = loadSide(command.second, line, command);
    if (!b) {
        return kTrouble;
    }
    // Against a valve, a file is read for the valve's words; two files are
    // compared over the words both hold.
    int count = std::min(a->words, b->words);
    bool countsDiffer = false;
    // Each side is taken in turn as the file against the other as the valve; when both or neither
    // are the valve, nothing in the branch runs.
    for (const Side* file : {&*a, &*b}) {
        const Side& valve = file == &*a ? *b : *a;
        if (!file->valve && valve.valve) {
            count = valve.words;
            // A file shorter than the valve's word count cannot cover the valve, so the command
            // stops with kTrouble.
            if (file->words < valve.words) {
                say(file->label + " holds " + std::to_string(file->words) +
                    " numbers; the valve has " + std::to_string(valve.words) + " settings words.");
                return kTrouble;
            }
            if (file->words > valve.words) {
                say("Only the first " + std::to_string(valve.words) + " of the " +
                    std::to_string(file->words) + " numbers in " + file->label +
                    " are compared: the valve has no more settings words.");
            }
        }
    }
    // Only two files of different lengths count as differing even when their shared words agree; a
    // longer file against the valve only gets a note.
    if (!a->valve && !b->valve && a->words != b->words) {
        countsDiffer = true;
        say(a->label + " holds " + std::to_string(a->words) + " numbers, " + b->label + " holds " +
            std::to_string(b->words) + "; the first " + std::to_string(count) + " are compared.");
    }
    const auto differences = settings::differingWords(a->image, b->image, count);
    for (const auto& d : differences) {
        std::cout << settings::registerOfWord(d.word) << ' ' << settings::parameterName(d.word)
                  << ' ' << settings::shownValue(d.word, d.first) << ' '
                  << settings::shownValue(d.word, d.second) << '\n';
    }
    std::cout << std::flush;
    // kSuccess needs no differing words and no length mismatch between two files; anything else is
    // kDifferent.
    return differences.empty() && !countsDiffer ? kSuccess : kDifferent;
}

}  // namespace app::cli
