#pragma once

namespace app {

// The poll timer's period: `normalMs`, unless the environment variable
// FLOWDECK_TEST_POLL_MS asks for a shorter one (1 to normalMs). Only soak runs
// set it, to put a day's polls into well under an hour.
int pollPeriodMs(int normalMs);

}  // namespace app
