#pragma once

#include <string>
#include <variant>

namespace dialogs {

// What the Communication Settings dialog sets.
struct CommSettings {
    std::string portName;  // "COM%d" of the port number
    int deviceAddress = 0;
};

// Reads the dialog's two fields: the port number gives the name "COM<n>",
// the device field the Modbus address; an empty field keeps what `current`
// holds (read as 0, it would name COM0 or the broadcast address, which no
// controller answers). A port number whose name would not fit in a port
// name, or an address that is not a whole number from 1 to 255, is refused
// with the message to show, and nothing is then changed.
std::variant<CommSettings, std::string> readCommSettings(const std::string& portField,
                                                         const std::string& deviceField,
                                                         const CommSettings& current);

// What the Scale Settings dialog sets: settings words 18 (min_flow) and 17
// (max_flow).
struct FlowScale {
    int minFlow = 0;
    int maxFlow = 0;
};

// Reads both fields as whole numbers 0..65535 (a register word); anything
// else is refused with the message to show.
std::variant<FlowScale, std::string> readFlowScale(const std::string& minField,
                                                   const std::string& maxField);

inline constexpr const char* kMaxBelowMinMessage =
    "Maximum fuel flow value should be higher than minimum flow";

}  // namespace dialogs
