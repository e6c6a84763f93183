#pragma once

#include <cstdint>

namespace app {

// A local date and time, as the status bar and the log file names use it.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The clocks the monitoring cycle reads; tests put in their own to move the
// watchdog or the hour without waiting.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds of a monotonic process clock.
    virtual std::int64_t processMs() const = 0;
    // Calendar seconds since 1970-01-01 UTC, as the C time function gives.
    virtual std::int64_t calendarSeconds() const = 0;
    virtual LocalTime localTime() const = 0;
};

class SystemClock : public Clock {
  public:
    std::int64_t processMs() const override;
    std::int64_t calendarSeconds() const override;
    LocalTime localTime() const override;
};

}  // namespace app
