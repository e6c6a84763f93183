/*
 * Merges each validated reply into the kept live block and stamps the reply time that silent()
 * measures against.
 */
#include "accel/live_polling.h"

#include <algorithm>

namespace accel {

const char* const kNoReplyNotice =
    "No reply from the controller for 20 s: check the cable and that the controller is on. "
    "The points show the last values received.";

void LivePolling::replyArrived(const std::vector<std::int32_t>& words, std::int64_t nowMs) {
    lastReplyMs_ = nowMs;
    datalog::LiveRegisters registers = live_.value_or(datalog::LiveRegisters{});
    const std::size_t n = std::min(words.size(), registers.words.size());
    for (std::size_t k = 0; k < n; ++k) {
        // Only the low 16 bits count, read as signed: 0x1FFFF becomes -1. Registers past the
        // reply's length keep their earlier values.
        registers[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(words[k] & 0xFFFF));
    }
    live_ = registers;
}

}  // namespace accel
