#pragma once

// The schedule window's side of the conversation, as pure logic: the live
// block it keeps from the replies that arrive, and whether the controller
// has been silent too long.

#include <cstdint>
#include <optional>
#include <vector>

#include "datalog/live_values.h"

namespace accel {

inline constexpr int kSchedulePollMs = 300;
inline constexpr int kNoReplyLimitMs = 20000;

extern const char* const kNoReplyNotice;

class LivePolling {
  public:
    explicit LivePolling(std::int64_t startMs) : lastReplyMs_(startMs) {}

    // A validated live reply: its words (at most 20) replace the registers
    // they carry.
    void replyArrived(const std::vector<std::int32_t>& words, std::int64_t nowMs);
    // True once no reply has arrived for longer than the limit.
    bool silent(std::int64_t nowMs) const { return nowMs - lastReplyMs_ > kNoReplyLimitMs; }

    const std::optional<datalog::LiveRegisters>& live() const { return live_; }

  private:
    std::int64_t lastReplyMs_;
    std::optional<datalog::LiveRegisters> live_;
};

}  // namespace accel
