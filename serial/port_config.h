#pragma once

#include <cstddef>
#include <string>

namespace serial {

// The longest "COMn" name the Communication Settings dialog makes: "COM"
// and up to 8 digits. Names from comm_config.dat may be longer (device
// paths); see kPortNameLimit there.
inline constexpr std::size_t kPortNameMax = 11;

enum class Parity { None, Odd, Even };

// The line settings the program applies: 9600 baud, 8 data bits, no parity,
// one stop bit, raw bytes, no flow control of any kind. The event character
// is set by the comm thread's arming and re-applied with the rest.
struct LineSettings {
    int baudRate = 9600;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1;
    char eventChar = 0;
};

// What opens a port: its name (as the user knows it, "COM2", "ttyUSB0" or a
// device path) and the fixed line settings.
struct PortConfig {
    explicit PortConfig(std::string portName) : name(std::move(portName)) {}

    std::string name;
    LineSettings line;
};

}  // namespace serial
