/*
 * Reads the real clocks behind Clock: a steady millisecond count, calendar seconds and the local
 * date and time.
 */
#include "app/clock.h"

#include <chrono>
#include <ctime>

namespace app {

std::int64_t SystemClock::processMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::calendarSeconds() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

LocalTime SystemClock::localTime() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so both are shifted to the calendar's own
    // numbers.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace app
