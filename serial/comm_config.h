#pragma once

#include <optional>
#include <string>

namespace serial {

// The longest port name comm_config.dat may hold: room for long device
// paths such as /dev/serial/by-id/... names. A longer word is refused, never
// cut: a cut name can name a different device (/dev/ttyUSB10 -> /dev/ttyUSB1).
inline constexpr std::size_t kPortNameLimit = 255;

// What reading comm_config.dat found.
enum class PortNameStatus {
    Read,             // `name` holds the file's first word
    Missing,          // no such file: the default port is used
    Empty,            // the file holds no word: the default port is used
    Unreadable,       // the file exists but cannot be read: the default is used
    NotARegularFile,  // a folder, pipe or device: refused
    TooLong,          // the first word is longer than kPortNameLimit: refused
    NotPrintable,     // the first word holds control or non-ASCII bytes: refused
};

struct PortNameRead {
    PortNameStatus status = PortNameStatus::Missing;
    // The port to use: the file's word when read, the default when the file
    // names none, empty when the file was refused.
    std::string name;
    // For the user when the file was refused (names shown escaped);
    // empty otherwise.
    std::string message;
    // The device address kept after the name ("COM2 5"); nothing when the
    // file holds the name alone (the address is then 1).
    std::optional<int> address;

    bool refused() const { return !message.empty(); }
};

// comm_config.dat: plain text holding the port name ("COM1"), no line end,
// and after it the device address when one other than 1 was chosen
// ("COM1 5"). Readers of the name alone still take the first word. Reading takes the first
// whitespace-delimited word, whole, and never waits on a pipe or device named like the file.
// `defaultName` is the name used when the file names no port (missing, unreadable or empty).
PortNameRead readPortNameFile(const std::string& path, const std::string& defaultName = "COM2");

// The same, for callers that only want a name: the word read, or nothing
// when the file names none or was refused.
std::optional<std::string> readPortName(const std::string& path);

// Replaces the file with one holding the name. False when the file cannot
// be written, or something other than a regular file is at its name.
bool writePortName(const std::string& path, const std::string& name);
// The same with the device address after the name (the name alone for
// address 1).
bool writePortSettings(const std::string& path, const std::string& name, int address);

// The file's place in the data folder.
std::string commConfigPath();

// comm_config.dat of the data folder, read at start-up with "COM2" as the
// default.
PortNameRead startupPort();

// startupPort().name: the name in comm_config.dat, "COM2" when the file
// names none, empty when it was refused (startupPort() says why).
std::string startupPortName();

// For the status bar when start-up opened no port because comm_config.dat
// was refused: why, and where a port is chosen.
std::string noPortStatus();

}  // namespace serial
