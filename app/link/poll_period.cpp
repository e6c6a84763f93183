/*
 * Gives the poll timer its period; the environment setting may only shorten it, never lengthen it.
 */
#include "app/link/poll_period.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace app {

int pollPeriodMs(int normalMs) {
    const char* text = std::getenv("FLOWDECK_TEST_POLL_MS");
    if (text == nullptr) {
        return normalMs;
    }
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, ec] = std::from_chars(text, end, value);
    // Trailing text, a value out of int range, or one below 1 all fall back to normalMs; "50" with
    // normalMs 200 gives 50, and "500" gives 200.
    if (ec != std::errc() || stop != end || value < 1) {
        return normalMs;
    }
    return std::min(value, normalMs);
}

}  // namespace app
