#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "sim/register_map.h"

namespace sim {

// The settings the live behaviour depends on, taken from the settings block
// (flow limits, acceleration schedule and its switch).
struct PlantSettings {
    int maxFlow = 4000;  // PPH
    int minFlow = 100;   // PPH
    std::array<int, 3> slopes{3000, 1800, 1200};
    std::array<int, 3> offsets{200, 900, -150};  // PPH at zero PCD
    int lightOff = 450;                          // PPH
    bool accelOff = false;
};

// What the acceleration schedule allows at one compressor discharge
// pressure: the lower of slopes 1 and 2, raised to slope 3, never below the
// light-off flow.
struct ScheduleLimit {
    double flow = 0;  // PPH
    int slope = 0;    // 1, 2 or 3: which slope sets the limit
};
ScheduleLimit scheduleLimit(double pcdPsig, const PlantSettings& plant);

// The valve and engine behind the live registers, moved by injected time.
// Fuel demand follows a fixed 90-second cycle between the flow limits (idle,
// ramp up, hold, step up, step down, ramp down); the actuator follows the
// position reference, the flow follows the actuator and the compressor
// discharge pressure follows the flow, each with its own lag. While the
// acceleration schedule is on, the flow reference is held to what the
// schedule allows at the present pressure, so a large step in demand is
// met by a climb.
class LiveDynamics {
  public:
    static constexpr std::chrono::milliseconds kStep{10};
    static constexpr std::chrono::milliseconds kCycle{90000};
    // A longer jump forward only simulates its last part; everything has
    // settled long before.
    static constexpr std::chrono::milliseconds kLongestCatchUp{120000};

    // Starts settled at the idle demand of `plant`.
    explicit LiveDynamics(const PlantSettings& plant);

    // Moves forward to `elapsed` (time since start) in fixed steps, so the
    // result does not depend on how the interval is split. Earlier times are
    // ignored.
    void advanceTo(std::chrono::milliseconds elapsed, const PlantSettings& plant);

    // Registers 0 to 19 as 16-bit words (signed values in two's complement).
    std::array<std::uint16_t, kLiveRegisterCount> registers(int versionTimesTen) const;

    // The demand of the cycle at a time since start, in PPH.
    static double demandAt(std::chrono::milliseconds elapsed, const PlantSettings& plant);

  private:
    void step(const PlantSettings& plant);

    std::chrono::milliseconds now_{0};
    PlantSettings plant_;
    double demand_ = 0;     // PPH
    double reference_ = 0;  // flow reference after the schedule, PPH
    double actuator_ = 0;   // stroke, 0 to 1
    double flow_ = 0;       // PPH
    double pcd_ = 0;        // psig
    double integrator_ = 0;
    int selectedSlope_ = 0;
};

}  // namespace sim
