/*
 * A bounded first-in, first-out queue of early samples: hold appends and, at the limit, evicts the
 * oldest and counts it; fileAll drains the queue in arrival order.
 */
#include "app/unfiled_samples.h"

namespace app {

void UnfiledSamples::hold(const datalog::ClockReading& at, const datalog::LiveRegisters& registers,
                          bool logEnabled) {
    // With 3000 samples held, the 3001st pushes out the first, so the size never exceeds kLimit.
    if (samples_.size() == kLimit) {
        samples_.pop_front();
        ++dropped_;
    }
    samples_.push_back({at, registers, logEnabled});
}

void UnfiledSamples::fileAll(const std::function<void(const Sample&)>& file) {
    while (!samples_.empty()) {
        // The sample is copied and popped before file runs, so the callback never sees it still
        // queued.
        const Sample sample = samples_.front();
        samples_.pop_front();
        file(sample);
    }
}

}  // namespace app
