#pragma once

#include <optional>
#include <string>

namespace serial {

// comm_config.dat: plain text holding just the port name ("COM1"), no line
// end. Reading takes the first whitespace-delimited word, cut to what a port
// name holds; nothing when the file is missing, unreadable or empty.
std::optional<std::string> readPortName(const std::string& path);

// Truncates the file and writes the name. False when the file cannot be
// written.
bool writePortName(const std::string& path, const std::string& name);

// The file's place in the data folder.
std::string commConfigPath();

// The port to open at start-up: the name in comm_config.dat, or "COM2" when
// the file is missing or empty.
std::string startupPortName();

}  // namespace serial
