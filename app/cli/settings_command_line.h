#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/link/run_driver.h"

namespace app {

// What flowdeck-settings was asked to do.
struct SettingsCommand {
    enum class Action { Read, Diff, Download, Help };
    Action action = Action::Help;
    std::optional<std::string> port;  // empty: the port in comm_config.dat
    int address = 1;
    std::string output;  // read: -o FILE; empty: standard output
    std::string first;   // diff A, download FILE
    std::string second;  // diff B
    bool yes = false;
    bool takeSerial = false;
    int paceMs = kDownloadPaceMs;
};

// The word that names the connected controller in place of a file in diff.
inline constexpr const char* kValveOperand = "valve";

// The command, or the usage error to print.
std::variant<SettingsCommand, std::string> parseSettingsCommand(
    const std::vector<std::string>& args);

std::string settingsUsageText();

}  // namespace app
