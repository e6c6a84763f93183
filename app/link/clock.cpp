/*
 * Reads the steady clock as whole milliseconds, for the watchdog's elapsed-time checks.
 */
#include "app/link/clock.h"

#include <chrono>

namespace app {

std::int64_t SystemClock::processMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace app
