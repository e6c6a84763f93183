// The unplug and replug times, on a clock the test moves.

#include "sim/unplug_cycle.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using Clock = sim::UnplugCycle::Clock;

// Default options set no period, so there is no next change, and no unplug comes due even a
// thousand hours later.
TEST(UnplugCycle, OffUnlessAPeriodIsGiven) {
    const Clock::time_point t0{};
    const sim::UnplugCycle cycle(sim::UnplugOptions{}, t0);
    EXPECT_FALSE(cycle.nextChange());
    EXPECT_FALSE(cycle.unplugDue(t0 + std::chrono::hours(1000)));
}

// Period 1000 ms and pause 300 ms. Unplug is due at 1000. After the unplug at 1150, plug-in is due
// at 1150 + 300 = 1450. After the plug-in at 1460, the next change is 1460 + 1000 = 2460.
TEST(UnplugCycle, TimesCountFromTheEventsAsTheyHappened) {
    const Clock::time_point t0{};
    sim::UnplugOptions options;
    options.every = milliseconds(1000);
    options.unpluggedFor = milliseconds(300);
    sim::UnplugCycle cycle(options, t0);

    EXPECT_FALSE(cycle.unplugDue(t0 + milliseconds(999)));
    EXPECT_TRUE(cycle.unplugDue(t0 + milliseconds(1000)));
    // While still plugged in, no plug-in is due at any time.
    EXPECT_FALSE(cycle.plugInDue(t0 + milliseconds(5000)));
    // Unplugged late, after the last reply had gone: the pause counts from then.
    cycle.unplugged(t0 + milliseconds(1150));
    EXPECT_FALSE(cycle.pluggedIn());
    // Once unplugged, no further unplug is due until it is plugged in again.
    EXPECT_FALSE(cycle.unplugDue(t0 + milliseconds(5000)));
    EXPECT_EQ(cycle.nextChange(), t0 + milliseconds(1450));
    EXPECT_FALSE(cycle.plugInDue(t0 + milliseconds(1449)));
    EXPECT_TRUE(cycle.plugInDue(t0 + milliseconds(1450)));
    cycle.pluggedIn(t0 + milliseconds(1460));
    EXPECT_EQ(cycle.nextChange(), t0 + milliseconds(2460));
    EXPECT_EQ(cycle.unplugCount(), 1);
}

}  // namespace
