#pragma once

#include <cstdint>
#include <span>

namespace modbus {

// Longitudinal redundancy check of Modbus ASCII: the two's complement of the
// 8-bit sum of the frame's bytes (address through data, without the LRC).
constexpr std::uint8_t lrc(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) {
        sum += b;
    }
    return static_cast<std::uint8_t>(-sum & 0xFFu);
}

}  // namespace modbus
