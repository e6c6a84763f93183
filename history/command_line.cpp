/*
 * Turns the arguments of flowdeck-history into a HistoryCommand or a usage message in two passes.
 * The first pass finds the command word and lets --database come before it. The second pass reads
 * the options and operands that remain. Times are read with parseWhen against the caller's `now`:
 * a bare date means the start of the day for --since and its end for diff. The usage text here is
 * what --help prints.
 */
#include "history/command_line.h"

#include <charconv>

#include "history/when.h"

namespace history {

namespace {

// Accepts only decimal digits filling the whole text with a value of at least 0. "", "12a", " 12"
// and "-3" are rejected, and so is a number past int's range, which from_chars reports as an
// error.
std::optional<int> serialNumber(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

constexpr const char* kWhenForm =
    ": use a date and time such as 2026-12-12, 2026-12-12 14:30 or 2026-12-12T14:30:05+01:00.";

}  // namespace

std::string historyUsageText() {
    return R"(Usage:
  flowdeck-history sync [--database URL]
  flowdeck-history valves [--database URL]
  flowdeck-history show SERIAL [--since WHEN] [--database URL]
  flowdeck-history diff SERIAL WHEN1 WHEN2 [--database URL]

sync     indexes the data folder (NVLLiquidValve): the write journal, the
         settings snapshots, sessions, downloads and Travelers Flowdeck
         recorded, the backups and the hourly logs. Only what is new since
         the last sync is read; a second sync adds nothing.
valves   one line per valve: serial number, software version, last seen,
         number of writes.
show     the valve's timeline: sessions, settings snapshots, writes (time,
         register, name, before -> sent, outcome, tool), downloads and
         Travelers, from WHEN on with --since.
diff     the valve's settings at WHEN1 and at WHEN2 (the snapshot taken then
         or before, with the writes the valve confirmed since), one line per
         differing word: register, name, value at WHEN1, value at WHEN2.

WHEN is a local date and time: 2026-12-12, 2026-12-12 14:30 or
2026-12-12T14:30:05, with a Z or an offset such as +01:00 for another zone,
or "now". A date alone is the start of the day for --since and its end for
diff.

--database URL  where the history is: a postgresql:// connection URI, e.g.
                postgresql:///flowdeck?host=/run/postgresql&user=bench, or
                the path of an SQLite file. Without it, FLOWDECK_DATABASE
                when set, else NVLLiquidValve/history.sqlite.

Exit status: 0 success; 1 an unknown serial number, nothing recorded for
the time asked, or settings that differ (diff); 2 bad usage or a database
that cannot be reached.
)";
}

std::variant<HistoryCommand, std::string> parseHistoryCommand(const std::vector<std::string>& args,
                                                              std::time_t now) {
    HistoryCommand command;
    // The command is the first word that is not an option or its value:
    // --database may come before it.
    std::vector<std::string> rest;
    std::optional<std::string> action;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A help word before any command returns the default command, whose action is Help; after
        // the command word, "help" is just an operand.
        if (!action && (args[i] == "--help" || args[i] == "-h" || args[i] == "help")) {
            return command;
        }
        // Only --database carries its value along in this pass; any other word not starting with
        // '-' becomes the command, so "--since X show" takes X as the command and fails as
        // unknown.
        if (!action && args[i] == "--database" && i + 1 < args.size()) {
            rest.push_back(args[i]);
            rest.push_back(args[++i]);
        } else if (!action && !args[i].empty() && args[i].front() != '-') {
            action = args[i];
        } else {
            rest.push_back(args[i]);
        }
    }
    if (!action) {
        return std::string("Say what to do: sync, valves, show or diff.");
    }
    if (*action == "sync") {
        command.action = HistoryCommand::Action::Sync;
    } else if (*action == "valves") {
        command.action = HistoryCommand::Action::Valves;
    } else if (*action == "show") {
        command.action = HistoryCommand::Action::Show;
    } else if (*action == "diff") {
        command.action = HistoryCommand::Action::Diff;
    } else {
        return "Unknown command \"" + *action + "\": use sync, valves, show or diff.";
    }
    // --since is read as an option only for show; for the other commands it falls through to the
    // unknown-option error.
    const bool show = command.action == HistoryCommand::Action::Show;
    std::vector<std::string> operands;
    const std::vector<std::string>& options = rest;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& arg = options[i];
        const bool hasValue = i + 1 < options.size();
        if (arg == "--help" || arg == "-h") {
            command.action = HistoryCommand::Action::Help;
            return command;
        }
        if (arg == "--database") {
            if (!hasValue || options[i + 1].empty()) {
                return std::string("--database needs a URL or the path of an SQLite file.");
            }
            command.database = options[++i];
        } else if (arg == "--since" && show) {
            if (!hasValue) {
                return std::string("--since needs a date and time") + kWhenForm;
            }
            const auto since = parseWhen(options[++i], DayPart::Start, now);
            if (!since) {
                return "--since: \"" + options[i] + "\" is not a date and time" + kWhenForm;
            }
            command.since = since;
        } else if (arg.size() > 1 && arg.front() == '-') {
            return "Unknown option " + arg + " for " + *action + ".";
        } else {
            operands.push_back(arg);
        }
    }
    // Operand counts: diff takes serial, WHEN1 and WHEN2; show takes the serial; sync and valves
    // take none. For example, "show 22017 extra" fails with "show needs one valve serial number."
    const std::size_t wanted = command.action == HistoryCommand::Action::Diff   ? 3
                               : command.action == HistoryCommand::Action::Show ? 1
                                                                                : 0;
    if (operands.size() != wanted) {
        return *action + (wanted == 0   ? " takes no operands."
                          : wanted == 1 ? " needs one valve serial number."
                                        : " needs a valve serial number and two times.");
    }
    if (wanted == 0) {
        return command;
    }
    const auto serial = serialNumber(operands[0]);
    if (!serial) {
        return "\"" + operands[0] + "\" is not a valve serial number.";
    }
    command.serial = *serial;
    if (wanted == 3) {
        // Both diff times are parsed with DayPart::End, so a date alone such as 2026-12-12 stands
        // for the end of that day; when both fail, the message names the first.
        const auto first = parseWhen(operands[1], DayPart::End, now);
        const auto second = parseWhen(operands[2], DayPart::End, now);
        if (!first || !second) {
            return "\"" + operands[first ? 2 : 1] + "\" is not a date and time" + kWhenForm;
        }
        command.first = *first;
        command.second = *second;
    }
    return command;
}

}  // namespace history
