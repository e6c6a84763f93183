#pragma once

// The clock the log writer reads for every sample: calendar seconds for the
// record and the local date and hour for the file name, taken together so the
// two never disagree about which hour a sample belongs to. Tests inject a
// clock of their own to cross hours and days without waiting.

#include <cstdint>
#include <functional>

namespace datalog {

struct ClockReading {
    std::int64_t calendarSeconds = 0;  // since 1970-01-01 00:00:00 UTC
    int year = 1970;                   // local time from here on
    int month = 1;                     // 1 to 12
    int day = 1;                       // 1 to 31
    int hour = 0;                      // 0 to 23
    int minute = 0;
    int second = 0;
};

using ClockSource = std::function<ClockReading()>;

// The system's calendar time and its local date and time (TZ rules apply).
ClockReading systemClock();

// Local date and time of the given calendar seconds.
ClockReading clockReadingAt(std::int64_t calendarSeconds);

}  // namespace datalog
