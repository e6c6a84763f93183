#pragma once

#include "app/cli/settings_command_line.h"

namespace app::cli {

// flowdeck-settings' exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kDifferent = 1;    // differences found, declined, or a failed run
inline constexpr int kTrouble = 2;      // bad usage, a bad file, no controller: nothing written
inline constexpr int kLeftChanged = 3;  // a failed run whose restore did not complete

// The valve's settings block to a settings file or standard output.
int readCommand(const SettingsCommand& command);
// Two settings files, or a file and the valve, word by word.
int diffCommand(const SettingsCommand& command);
// A settings file into the valve: checked, confirmed, backed up, written,
// stored and read back; restored when the run stops.
int downloadCommand(const SettingsCommand& command);

}  // namespace app::cli
