#pragma once

// One logged sample and its fixed 44-byte little-endian record: the calendar
// time in seconds (signed 32-bit) followed by the 20 live registers in
// register order (signed 16-bit each). Encoded field by field so the files
// read the same on every machine and compiler.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "datalog/live_values.h"

namespace datalog {

inline constexpr std::size_t kLiveSampleSize = 44;

struct LiveSample {
    std::int32_t time = 0;  // seconds since 1970-01-01 00:00:00 UTC
    LiveRegisters registers;

    bool operator==(const LiveSample&) const = default;
};

using SampleBytes = std::array<std::uint8_t, kLiveSampleSize>;

SampleBytes encodeSample(const LiveSample& sample);
LiveSample decodeSample(std::span<const std::uint8_t, kLiveSampleSize> bytes);

// The time field alone, for scanning a file without decoding the registers.
std::int32_t decodeSampleTime(std::span<const std::uint8_t, kLiveSampleSize> bytes);

}  // namespace datalog
