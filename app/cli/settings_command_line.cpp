/*
 * Turns flowdeck-settings' arguments, without the program name, into a SettingsCommand or into the
 * usage message to print. The first argument picks the action. Options may come before, between or
 * after operands, and which options are accepted depends on the action. Operands are collected as
 * they come and counted only at the end against what the action needs.
 */
#include "app/cli/settings_command_line.h"

#include <charconv>

namespace app {

namespace {

// Decimal, fully used and within low to high: with 1 to 255, "0", "256" and "12a" all give
// nullopt.
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string settingsUsageText() {
    return R"(Usage:
  flowdeck-settings read [--port NAME] [--address N] [-o FILE]
  flowdeck-settings diff A B [--port NAME] [--address N]
  flowdeck-settings download FILE [--port NAME] [--address N] [--yes]
                                  [--take-serial] [--pace-ms N]

read      wakes the controller, learns its software version and word count,
          and writes its settings block in the settings file format to FILE
          or to standard output.
diff      compares two settings files; either may be "valve" for the
          connected controller. One line per differing word: register, name,
          value in A, value in B.
download  checks FILE, lists the words that will change and asks (unless
          --yes), saves a backup of the valve's settings, writes the changes
          one confirmed write at a time (700 ms apart unless --pace-ms),
          stores them and reads them back. A run that stops is undone: the
          words it changed get their backup values again.
          The serial number is taken from FILE only with --take-serial; the
          Modbus address is never changed.

--port NAME    the serial port (default: the one in comm_config.dat)
--address N    the controller's Modbus address, 1 to 255 (default 1)

Exit status: 0 success or no differences; 1 differences found, a download
declined, or a run that failed and was fully restored; 2 bad usage, a bad
file or no controller (nothing was written to the valve); 3 the valve was
left changed: the restore after a failed run did not complete (the words
that still differ from the backup are listed, and the backup file named).
)";
}

std::variant<SettingsCommand, std::string> parseSettingsCommand(
    const std::vector<std::string>& args) {
    SettingsCommand command;
    if (args.empty()) {
        return std::string("Say what to do: read, diff or download.");
    }
    const std::string& action = args[0];
    // Help returns the default command, whose action is Help; anything after it is ignored.
    if (action == "--help" || action == "-h" || action == "help") {
        return command;
    }
    if (action == "read") {
        command.action = SettingsCommand::Action::Read;
    } else if (action == "diff") {
        command.action = SettingsCommand::Action::Diff;
    } else if (action == "download") {
        command.action = SettingsCommand::Action::Download;
    } else {
        return "Unknown command \"" + action + "\": use read, diff or download.";
    }
    const bool read = command.action == SettingsCommand::Action::Read;
    const bool download = command.action == SettingsCommand::Action::Download;
    std::vector<std::string> operands;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // hasValue says whether a next argument exists; value() consumes it by advancing i. A
        // repeated option keeps its last value.
        const bool hasValue = i + 1 < args.size();
        const auto value = [&]() -> std::string { return args[++i]; };
        if (arg == "--port") {
            // args[i + 1] is read only when hasValue is true, because of the short-circuit; an
            // empty name is refused.
            if (!hasValue || args[i + 1].empty()) {
                return std::string("--port needs a port name.");
            }
            command.port = value();
        } else if (arg == "--address") {
            // This branch reads args[i + 1] directly instead of calling value(), so it advances i
            // itself below.
            const auto address = hasValue ? wholeNumber(args[i + 1], 1, 255) : std::nullopt;
            if (!address) {
                return std::string("--address needs a whole number from 1 to 255.");
            }
            command.address = *address;
            ++i;
        } else if (arg == "-o" && read) {
            if (!hasValue || args[i + 1].empty()) {
                return std::string("-o needs a file name.");
            }
            command.output = value();
        } else if (arg == "--yes" && download) {
            command.yes = true;
        } else if (arg == "--take-serial" && download) {
            command.takeSerial = true;
        } else if (arg == "--pace-ms" && download) {
            const auto pace = hasValue ? wholeNumber(args[i + 1], 0, 60000) : std::nullopt;
            if (!pace) {
                return std::string("--pace-ms needs a whole number of milliseconds, 0 to 60000.");
            }
            command.paceMs = *pace;
            ++i;
        } else if (arg.size() > 1 && arg.front() == '-') {
            return "Unknown option " + arg + " for " + action + ".";
        } else {
            operands.push_back(arg);
        }
    }
    // read takes no operand, download takes one file and diff takes two, for example "diff a.dat
    // valve".
    const std::size_t wanted = read ? 0 : download ? 1 : 2;
    if (operands.size() != wanted) {
        return action + (read       ? " takes no file name (use -o FILE)."
                         : download ? " needs one settings file."
                                    : " needs two operands: settings files or \"valve\".");
    }
    // first and second stay empty when the action takes fewer operands.
    if (!operands.empty()) {
        command.first = operands[0];
    }
    if (operands.size() > 1) {
        command.second = operands[1];
    }
    return command;
}

}  // namespace app
