#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace modbus {

// A reply line as the controller sends it: ":", the bytes as upper-case hex
// digit pairs, their LRC, then CR LF.
std::string replyLine(std::span<const std::uint8_t> bytes);

// The reply to a read of holding registers (function 3): address, function,
// byte count and each word as two bytes (the low 16 bits of each value).
std::string readReplyLine(int address, std::span<const int> words);

}  // namespace modbus
