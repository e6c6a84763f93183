#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "datalog/live_values.h"
#include "datalog/log_clock.h"

namespace app {

// Samples that arrived before the valve's serial number was read in this
// connection (the wake-up replies after Connect). They are held, not filed
// under the previous valve's number or under 0, and filed under the right
// number once it is known. A bound keeps a valve that never answers the
// settings read from growing the list without end; the oldest go first and
// are counted.
class UnfiledSamples {
  public:
    static constexpr std::size_t kLimit = 3000;  // ten minutes at five a second

    struct Sample {
        datalog::ClockReading at;
        datalog::LiveRegisters registers;
        bool logEnabled = true;
    };

    void hold(const datalog::ClockReading& at, const datalog::LiveRegisters& registers,
              bool logEnabled);
    // Hands every held sample, oldest first, to `file` and forgets them.
    void fileAll(const std::function<void(const Sample&)>& file);

    std::size_t held() const { return samples_.size(); }
    std::uint64_t dropped() const { return dropped_; }

  private:
    std::deque<Sample> samples_;
    std::uint64_t dropped_ = 0;
};

}  // namespace app
