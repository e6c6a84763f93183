/*
 * Turns a device address, a function code and two 16-bit fields into an ASCII frame. frameBytes
 * packs seven bytes with the LRC last, and printFrame writes each byte as two uppercase hex digits
 * after a colon. Before either runs, both builders refuse values that cannot be sent exactly.
 */
#include "modbus/request_frames.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "modbus/lrc.h"

namespace modbus {

namespace {

// address, function, two 16-bit words as four bytes, then the LRC.
std::array<std::uint8_t, 7> frameBytes(int address, int function, int first, int second) {
    // The cast keeps the low 16 bits, so -1 and 65535 both go out as FF FF.
    const auto word1 = static_cast<std::uint16_t>(first);
    const auto word2 = static_cast<std::uint16_t>(second);
    std::array<std::uint8_t, 7> bytes{static_cast<std::uint8_t>(address),
                                      static_cast<std::uint8_t>(function),
                                      static_cast<std::uint8_t>(word1 >> 8),
                                      static_cast<std::uint8_t>(word1 & 0xFF),
                                      static_cast<std::uint8_t>(word2 >> 8),
                                      static_cast<std::uint8_t>(word2 & 0xFF),
                                      0};
    // The LRC covers the first six bytes only; byte 6 stays zero until it is set here.
    bytes[6] = lrc(std::span<const std::uint8_t>(bytes.data(), 6));
    return bytes;
}

void printFrame(const std::array<std::uint8_t, 7>& b, const char* lineEnd, char* out,
                std::size_t size) {
    std::snprintf(out, size, ":%.2X%.2X%.2X%.2X%.2X%.2X%.2X%s", b[0], b[1], b[2], b[3], b[4], b[5],
                  b[6], lineEnd);
}

}  // namespace

bool isValidDeviceAddress(int address) {
    return address >= 0 && address <= 255;
}

bool fitsInRegister(int value) {
    return value >= -32768 && value <= 65535;
}

int buildReadRequest(int address, int startRegister, int count, char (&out)[18]) {
    // Cleared first, so a refused request leaves an empty string in out.
    out[0] = '\0';
    if (!isValidDeviceAddress(address) || !fitsInRegister(startRegister) ||
        !fitsInRegister(count)) {
        return -1;
    }
    // sizeof out is 18 because out is a reference to the array: 17 characters and the NUL.
    printFrame(frameBytes(address, kReadFunction, startRegister, count), "\n\r", out, sizeof out);
    return 0;
}

std::string buildWriteRequest(int address, int reg, int value) {
    if (!isValidDeviceAddress(address) || !fitsInRegister(reg) || !fitsInRegister(value)) {
        return {};
    }
    // One slot more than the 15 characters, for snprintf's NUL, which the returned string leaves
    // out.
    char text[kWriteRequestLength + 1];
    printFrame(frameBytes(address, kWriteFunction, reg, value), "", text, sizeof text);
    return std::string(text, kWriteRequestLength);
}

}  // namespace modbus
