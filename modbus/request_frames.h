#pragma once

#include <string>

namespace modbus {

// The wake-up byte sent alone before a settings read.
inline constexpr char kSub = 0x1A;

inline constexpr int kReadFunction = 0x03;
inline constexpr int kWriteFunction = 0x06;

// A read request is ":" + 14 hex digits + LF CR: 17 characters.
inline constexpr int kReadRequestLength = 17;
// A write request is ":" + 14 hex digits, with no line end: 15 characters.
inline constexpr int kWriteRequestLength = 15;

// The controller's address range. A larger address would print more than two
// digits and make a malformed frame, so the builders refuse it.
bool isValidDeviceAddress(int address);

// Register numbers, counts and values travel as 16-bit words; negative values
// go out as their two's complement. Anything outside -32768..65535 cannot be
// sent without losing bits, so the write builder refuses it.
bool fitsInRegister(int value);

// Builds ":AAFFRRRRCCCCLL\n\r" (address, function 3, start register, count,
// LRC) into `out` with a terminating NUL. Returns 0; returns -1 and leaves
// `out` empty when the address is outside 0..255 or a field does not fit.
int buildReadRequest(int address, int startRegister, int count, char (&out)[18]);

// Builds ":AAFFRRRRVVVVLL" (function 6) with no line end. Returns an empty
// string when the address, register or value cannot be sent exactly.
std::string buildWriteRequest(int address, int reg, int value);

}  // namespace modbus
