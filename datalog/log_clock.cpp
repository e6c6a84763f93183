/*
 * Converts calendar seconds into a local date and time with localtime_r; systemClock applies this
 * to the current time.
 */
#include "datalog/log_clock.h"

#include <ctime>

namespace datalog {

ClockReading clockReadingAt(std::int64_t calendarSeconds) {
    ClockReading reading;
    reading.calendarSeconds = calendarSeconds;
    const auto seconds = static_cast<std::time_t>(calendarSeconds);
    std::tm local{};
    // If localtime_r fails, the seconds are kept but the date fields stay at their struct
    // defaults.
    if (::localtime_r(&seconds, &local) != nullptr) {
        reading.year = local.tm_year + 1900;
        reading.month = local.tm_mon + 1;
        reading.day = local.tm_mday;
        reading.hour = local.tm_hour;
        reading.minute = local.tm_min;
        reading.second = local.tm_sec;
    }
    return reading;
}

ClockReading systemClock() {
    return clockReadingAt(static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace datalog
