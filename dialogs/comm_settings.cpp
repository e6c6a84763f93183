/*
 * Turns the text of two dialogs' fields into settings values or a refusal message. Each field goes
 * through wholeNumber, which trims blanks, then checks the digit count, the characters and the
 * range. readCommSettings fills an empty field from the current settings, while readFlowScale
 * refuses an empty field.
 */
#include "dialogs/comm_settings.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "serial/port_config.h"

namespace dialogs {

namespace {

// Only spaces and tabs are stripped, and only at both ends. A field of nothing but blanks gives an
// empty string, so it counts as empty.
std::string trimmed(const std::string& field) {
    const std::size_t begin = field.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    return field.substr(begin, field.find_last_not_of(" \t") - begin + 1);
}

bool allDigits(const std::string& text) {
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// A field of digits only, at most `maxDigits` of them, read as a number
// within low..high; an empty field reads as `emptyValue`.
std::optional<int> wholeNumber(const std::string& field, std::size_t maxDigits, int low, int high,
                               std::optional<int> emptyValue) {
    const std::string digits = trimmed(field);
    if (digits.empty()) {
        return emptyValue;
    }
    // A sign, a decimal point or an inner blank fails allDigits, so "+5" and "1 2" are refused.
    // Limiting the digit count first keeps strtol far from overflowing long.
    if (digits.size() > maxDigits || !allDigits(digits)) {
        return std::nullopt;
    }
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

std::variant<CommSettings, std::string> readCommSettings(const std::string& portField,
                                                         const std::string& deviceField,
                                                         const CommSettings& current) {
    // "COM" and the number must fit in a port name: at most 8 digits.
    const std::size_t maxDigits = serial::kPortNameMax - 3;
    // -1 marks an empty field, because no accepted number is negative. For example, " 7 " gives
    // "COM7", and an empty field keeps current.portName.
    const auto port = wholeNumber(portField, maxDigits, 0, 99999999, -1);
    if (!port) {
        return std::string("The port number must be a whole number of at most 8 digits.");
    }
    // Address 0 is the broadcast address: no controller answers it.
    const auto address = wholeNumber(deviceField, 3, 1, 255, current.deviceAddress);
    if (!address) {
        return std::string("The device ID must be a whole number from 1 to 255.");
    }
    return CommSettings{*port < 0 ? current.portName : "COM" + std::to_string(*port), *address};
}

std::variant<FlowScale, std::string> readFlowScale(const std::string& minField,
                                                   const std::string& maxField) {
    // There is no fallback here: an empty field is refused like a bad one.
    const auto minFlow = wholeNumber(minField, 5, 0, 65535, std::nullopt);
    const auto maxFlow = wholeNumber(maxField, 5, 0, 65535, std::nullopt);
    if (!minFlow || !maxFlow) {
        return std::string(
            "Enter the minimum and maximum fuel flow as whole numbers from 0 to "
            "65535.");
    }
    return FlowScale{*minFlow, *maxFlow};
}

}  // namespace dialogs
