#pragma once

#include <cstdint>

#include "datalog/log_clock.h"

namespace app {

// The clocks the link and the window read; tests put in their own to move
// the watchdog or the hour without waiting.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds of a monotonic process clock (the watchdog's).
    virtual std::int64_t processMs() const = 0;
    // Calendar seconds with the local date and time they fall on.
    virtual datalog::ClockReading now() const = 0;
};

class SystemClock : public Clock {
  public:
    std::int64_t processMs() const override;
    datalog::ClockReading now() const override { return datalog::systemClock(); }
};

}  // namespace app
