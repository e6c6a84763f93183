/*
 * Decides when a plugged-in adapter is due to be unplugged and plugged back in, counting each
 * interval from the last change the caller reported; with no `every` set, no change is ever due.
 */
#include "sim/unplug_cycle.h"

namespace sim {

UnplugCycle::UnplugCycle(const UnplugOptions& options, Clock::time_point pluggedInAt)
    : options_(options), since_(pluggedInAt) {}

std::optional<UnplugCycle::Clock::time_point> UnplugCycle::nextChange() const {
    if (!options_.every) {
        return std::nullopt;
    }
    // For example, plugged in at t=0 with every 10 s, an unplug is due at 10; unplugged at 11 with
    // unpluggedFor 2 s, the plug-in is due at 13.
    return since_ + (pluggedIn_ ? *options_.every : options_.unpluggedFor);
}

bool UnplugCycle::unplugDue(Clock::time_point now) const {
    const auto next = nextChange();
    return pluggedIn_ && next && now >= *next;
}

bool UnplugCycle::plugInDue(Clock::time_point now) const {
    const auto next = nextChange();
    return !pluggedIn_ && next && now >= *next;
}

void UnplugCycle::unplugged(Clock::time_point at) {
    pluggedIn_ = false;
    since_ = at;
    ++unplugs_;
}

void UnplugCycle::pluggedIn(Clock::time_point at) {
    pluggedIn_ = true;
    since_ = at;
}

}  // namespace sim
