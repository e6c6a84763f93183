#pragma once

#include <string_view>

namespace modbus {

// 7-bit ASCII hex digits only, whatever the locale.
constexpr bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The byte written as the two digits at `pos`; -1 when they are not there.
constexpr int hexByteAt(std::string_view digits, std::size_t pos) {
    if (pos + 2 > digits.size()) {
        return -1;
    }
    const int high = hexValue(digits[pos]);
    const int low = hexValue(digits[pos + 1]);
    return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

}  // namespace modbus
