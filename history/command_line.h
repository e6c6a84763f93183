#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace history {

// What flowdeck-history was asked to do.
struct HistoryCommand {
    enum class Action { Sync, Valves, Show, Diff, Help };
    Action action = Action::Help;
    std::optional<std::string> database;  // --database URL
    int serial = 0;                       // show, diff
    std::optional<std::time_t> since;     // show --since
    std::time_t first = 0;                // diff WHEN1
    std::time_t second = 0;               // diff WHEN2
};

// The command, or the usage error to print. `now` is what "now" means.
std::variant<HistoryCommand, std::string> parseHistoryCommand(const std::vector<std::string>& args,
                                                              std::time_t now);

std::string historyUsageText();

// Exit statuses.
inline constexpr int kHistoryOk = 0;
inline constexpr int kHistoryNothingFound = 1;  // an unknown serial, nothing recorded
inline constexpr int kHistoryTrouble = 2;       // bad usage, the database cannot be reached

}  // namespace history
