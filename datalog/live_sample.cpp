/*
 * Encodes and decodes the fixed 44-byte sample record byte by byte in little-endian order: the
 * 4-byte time at offset 0, then register k as 2 bytes at offset 4 + 2k. decodeSample reuses
 * decodeSampleTime for the time field.
 */
#include "datalog/live_sample.h"

namespace datalog {

namespace {

void putLittleEndian(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // Shifting and then narrowing keeps byte i of the value: 0x1234 written as two bytes gives
        // out[0] = 0x34 and out[1] = 0x12.
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t getLittleEndian(const std::uint8_t* in, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= std::uint32_t{in[i]} << (8 * i);
    }
    return value;
}

// The registers follow the 4-byte time, so 4 + 20 x 2 = 44 bytes fill the record.
constexpr std::size_t kRegistersOffset = 4;

}  // namespace

SampleBytes encodeSample(const LiveSample& sample) {
    SampleBytes bytes{};
    // The signed time is stored as its unsigned bit pattern: -1 is written as FF FF FF FF.
    putLittleEndian(bytes.data(), static_cast<std::uint32_t>(sample.time), 4);
    for (std::size_t k = 0; k < kLiveRegisterCount; ++k) {
        putLittleEndian(bytes.data() + kRegistersOffset + 2 * k,
                        static_cast<std::uint16_t>(sample.registers[k]), 2);
    }
    return bytes;
}

std::int32_t decodeSampleTime(std::span<const std::uint8_t, kLiveSampleSize> bytes) {
    // Two's complement by definition since C++20.
    return static_cast<std::int32_t>(getLittleEndian(bytes.data(), 4));
}

LiveSample decodeSample(std::span<const std::uint8_t, kLiveSampleSize> bytes) {
    LiveSample sample;
    sample.time = decodeSampleTime(bytes);
    for (std::size_t k = 0; k < kLiveRegisterCount; ++k) {
        // Reading the word as unsigned 16-bit and then converting it gives its two's-complement
        // value: bytes FF FF decode to -1.
        sample.registers[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(
            getLittleEndian(bytes.data() + kRegistersOffset + 2 * k, 2)));
    }
    return sample;
}

}  // namespace datalog
