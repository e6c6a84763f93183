#pragma once

#include <chrono>
#include <optional>

#include "sim/sim_options.h"

namespace sim {

// When the adapter is unplugged and plugged back in: `every` after each
// time it was plugged in (the start included), and back `unpluggedFor`
// after it was unplugged. The caller reports what it did and when, so the
// times follow the real events, and a test can drive it with its own clock.
class UnplugCycle {
  public:
    using Clock = std::chrono::steady_clock;

    UnplugCycle(const UnplugOptions& options, Clock::time_point pluggedInAt);

    bool pluggedIn() const { return pluggedIn_; }

    // The next change, when the cycle is on.
    std::optional<Clock::time_point> nextChange() const;
    bool unplugDue(Clock::time_point now) const;
    bool plugInDue(Clock::time_point now) const;

    void unplugged(Clock::time_point at);
    void pluggedIn(Clock::time_point at);

    int unplugCount() const { return unplugs_; }

  private:
    UnplugOptions options_;
    bool pluggedIn_ = true;
    Clock::time_point since_;  // of the present state
    int unplugs_ = 0;
};

}  // namespace sim
