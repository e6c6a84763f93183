// flowdeck-history: builds the valve history from the bench's data folder
// and answers from it: the valves, one valve's timeline, its settings at two
// times. The database is the bench's own SQLite file, or a plant's shared
// PostgreSQL server named by --database or FLOWDECK_DATABASE.
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "history/command_line.h"
#include "history/queries.h"
#include "history/schema.h"
#include "history/sync.h"
#include "history/when.h"
#include "platform/folders.h"
#include "resources/version.h"
#include "settings/register_map.h"

namespace {

using history::HistoryCommand;

// Every message meant for the person at the terminal goes to standard error, so standard output
// carries only the answers (valve lines, timeline lines, differences) and can be piped or
// compared.
void say(const std::string& text) {
    std::cerr << text << '\n';
}

// Problems the sync reports are printed one per line, but they do not change the exit status,
// which is success whenever sync returns without throwing.
int syncCommand(history::Database& db) {
    history::SyncOptions options;
    options.dataFolder = platform::dataFolder();
    const history::SyncReport report = history::sync(db, options);
    for (const std::string& problem : report.problems) {
        say(problem);
    }
    std::cout << "Indexed " << options.dataFolder << " into " << db.description() << ": "
              << report.summary() << ".\n";
    return history::kHistoryOk;
}

// One line per valve: serial, software version as text, last seen in local time, and write count.
// An empty history exits with 1 and points to sync.
int valvesCommand(history::Database& db) {
    const auto valves = history::listValves(db);
    if (valves.empty()) {
        say("The history holds no valves yet: run flowdeck-history sync.");
        return history::kHistoryNothingFound;
    }
    for (const history::ValveSummary& valve : valves) {
        std::cout << valve.serial << "  " << history::versionText(valve.softwareVersion) << "  "
                  << history::localTimeText(valve.lastSeen) << "  " << valve.writes << '\n';
    }
    return history::kHistoryOk;
}

// Looks the serial up once and, when it is missing, says so by naming the database's description;
// callers turn an empty result into exit status 1.
std::optional<history::ValveSummary> knownValve(history::Database& db, int serial) {
    auto valve = history::findValve(db, serial);
    if (!valve) {
        say("Valve S/N " + std::to_string(serial) + " is not in the history of " +
            db.description() + ".");
    }
    return valve;
}

// The summary line is printed before the timeline, so a known valve always gets a line on standard
// output even when nothing is recorded since --since, which then exits with 1.
int showCommand(history::Database& db, const HistoryCommand& command) {
    const auto valve = knownValve(db, command.serial);
    if (!valve) {
        return history::kHistoryNothingFound;
    }
    std::cout << history::summaryLine(*valve) << '\n';
    const auto items = history::timelineOf(db, command.serial, command.since);
    for (const history::TimelineItem& item : items) {
        std::cout << history::timelineLine(item) << '\n';
    }
    if (items.empty()) {
        say("Nothing is recorded for valve S/N " + std::to_string(command.serial) +
            (command.since ? " since " + history::localTimeText(*command.since) : "") + ".");
        return history::kHistoryNothingFound;
    }
    return history::kHistoryOk;
}

// Both times are checked before anything is printed, so a missing snapshot at either time gives
// one message and exit 1 with no partial output.
int diffCommand(history::Database& db, const HistoryCommand& command) {
    if (!knownValve(db, command.serial)) {
        return history::kHistoryNothingFound;
    }
    const auto first = history::settingsAt(db, command.serial, command.first);
    const auto second = history::settingsAt(db, command.serial, command.second);
    for (const auto& [at, when] : {std::pair{&first, command.first}, {&second, command.second}}) {
        if (!*at) {
            say("No settings of valve S/N " + std::to_string(command.serial) +
                " are recorded at or before " + history::localTimeText(when) + ".");
            return history::kHistoryNothingFound;
        }
    }
    // For each time it says what the settings rest on, e.g. "...: the snapshot of ... and 2 writes
    // since"; a count of 1 gets the singular "write".
    for (const auto& [at, when] : {std::pair{&first, command.first}, {&second, command.second}}) {
        std::string basis = history::localTimeText(when) + ": the snapshot of " +
                            history::localTimeText((*at)->snapshotTaken);
        if ((*at)->writesApplied > 0) {
            basis += " and " + std::to_string((*at)->writesApplied) +
                     ((*at)->writesApplied == 1 ? " write" : " writes") + " since";
        }
        say(basis + ".");
    }
    // Each differing word is printed as register, name, value at the first time and value at the
    // second, shown through the register map. Any difference gives exit status 1, as the usage
    // text promises, while identical settings exit 0.
    const auto differences = history::settingsDifferences(*first, *second);
    for (const auto& d : differences) {
        std::cout << settings::registerOfWord(d.word) << ' ' << settings::parameterName(d.word)
                  << ' ' << settings::shownValue(d.word, d.first) << ' '
                  << settings::shownValue(d.word, d.second) << '\n';
    }
    if (differences.empty()) {
        say("The settings are the same.");
        return history::kHistoryOk;
    }
    return history::kHistoryNothingFound;
}

}  // namespace

int main(int argc, char** argv) {
    // --version is recognised only as the sole argument; anywhere else it goes to the parser.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("flowdeck-history %s\n", resources::kProjectVersion);
        return 0;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = history::parseHistoryCommand(args, std::time(nullptr));
    if (const auto* usage = std::get_if<std::string>(&parsed)) {
        say(*usage);
        say("flowdeck-history --help shows how to use it.");
        return history::kHistoryTrouble;
    }
    const HistoryCommand& command = std::get<HistoryCommand>(parsed);
    if (command.action == HistoryCommand::Action::Help) {
        std::cout << history::historyUsageText();
        return history::kHistoryOk;
    }
    // The text comes from --database, then FLOWDECK_DATABASE, then the bench's file. A text that
    // names no usable database exits with 2 before any connection is tried.
    const auto location = history::parseDatabaseUrl(history::chosenDatabaseUrl(command.database));
    if (const auto* bad = std::get_if<std::string>(&location)) {
        say(*bad);
        return history::kHistoryTrouble;
    }
    try {
        // Only sync makes the data folder and may create a missing SQLite file; the queries open
        // with MustExist, so a mistyped path fails instead of producing an empty history.
        const bool syncing = command.action == HistoryCommand::Action::Sync;
        if (syncing) {
            platform::makeFolders(platform::dataFolder());
        }
        const auto db = history::openHistory(
            std::get<history::DatabaseLocation>(location),
            syncing ? history::OpenMode::CreateIfMissing : history::OpenMode::MustExist);
        switch (command.action) {
            case HistoryCommand::Action::Sync:
                return syncCommand(*db);
            case HistoryCommand::Action::Valves:
                return valvesCommand(*db);
            case HistoryCommand::Action::Show:
                return showCommand(*db, command);
            case HistoryCommand::Action::Diff:
                return diffCommand(*db, command);
            case HistoryCommand::Action::Help:
                break;
        }
    } catch (const history::DatabaseError& error) {
        // Any DatabaseError from opening or from a command ends with exit 2. The message gets a
        // closing full stop unless it already ends in '.' or '?', and an empty message becomes
        // ".".
        std::string text = error.what();
        if (text.empty() || (text.back() != '.' && text.back() != '?')) {
            text += '.';
        }
        say(text);
        return history::kHistoryTrouble;
    }
    return history::kHistoryOk;
}
