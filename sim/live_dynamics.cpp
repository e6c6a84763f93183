/*
 * Simulates the valve and engine as first-order lags advanced in fixed 10 ms steps. Each step
 * takes the cycle demand, holds it to the acceleration schedule at the present pressure, moves the
 * actuator toward that reference, the flow toward the actuator and the pressure toward its steady
 * value for the flow, and integrates the flow error with a leak and a limit. registers scales this
 * state, with supply and metered pressures derived from load and time, into the live words, using
 * the settings from the last advanceTo.
 */
#include "sim/live_dynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

// Each lag moves its value by step/lag of the remaining gap per step: 0.010/0.3 is about 3.3 % for
// the actuator, 0.5 % for the pressure.
constexpr double kStepSeconds = 0.010;
constexpr double kActuatorLagSeconds = 0.3;
constexpr double kFlowLagSeconds = 0.4;
constexpr double kPcdLagSeconds = 2.0;
constexpr double kIntegratorGain = 0.5;
constexpr double kIntegratorLeakSeconds = 5.0;
constexpr double kIntegratorLimit = 2000;

// Steady compressor discharge pressure of the engine at a fuel flow.
double steadyPcd(double flow) {
    // At 4000 PPH this gives 190 psig, at 100 PPH 14.5 psig.
    return 10.0 + 0.045 * flow;
}

// Registers hold 16-bit signed values: clamp rather than let a large value
// wrap into a negative one.
std::uint16_t signedWord(double value) {
    // Rounded before the clamp, so -1.6 becomes -2, stored as 0xFFFE, and 40000 becomes 32767.
    const double clamped = std::clamp(std::round(value), -32768.0, 32767.0);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped));
}

double fractionOfMaxFlow(double flow, const PlantSettings& plant) {
    if (plant.maxFlow <= 0) {
        return 0;
    }
    return std::clamp(flow / plant.maxFlow, 0.0, 1.0);
}

// The demand cycle as fractions of the span between the flow limits.
double cycleFraction(double seconds) {
    auto ramp = [](double t, double t0, double t1, double from, double to) {
        return from + (to - from) * (t - t0) / (t1 - t0);
    };
    // Idle 0.1 to 10 s, ramp to 0.6 by 25 s, hold to 35 s, 0.9 to 50 s, 0.35 to 65 s, ramp back to
    // 0.1 by 80 s; at 17.5 s the ramp gives 0.35.
    if (seconds < 10) {
        return 0.1;
    }
    if (seconds < 25) {
        return ramp(seconds, 10, 25, 0.1, 0.6);
    }
    if (seconds < 35) {
        return 0.6;
    }
    if (seconds < 50) {
        return 0.9;
    }
    if (seconds < 65) {
        return 0.35;
    }
    if (seconds < 80) {
        return ramp(seconds, 65, 80, 0.35, 0.1);
    }
    return 0.1;
}

}  // namespace

// With the defaults at 50 psig the lines give 1700, 1800 and 450, so slope 1 sets 1700; at 100
// psig they give 3200, 2700 and 1050, so slope 2 sets 2700. A tie between slopes 1 and 2 reports
// slope 1.
ScheduleLimit scheduleLimit(double pcdPsig, const PlantSettings& plant) {
    std::array<double, 3> line{};
    for (std::size_t k = 0; k < line.size(); ++k) {
        line[k] = plant.offsets[k] + plant.slopes[k] * pcdPsig / 100.0;
    }
    ScheduleLimit limit{std::min(line[0], line[1]), line[0] <= line[1] ? 1 : 2};
    if (line[2] > limit.flow) {
        limit = {line[2], 3};
    }
    limit.flow = std::max(limit.flow, static_cast<double>(plant.lightOff));
    return limit;
}

LiveDynamics::LiveDynamics(const PlantSettings& plant) : plant_(plant) {
    demand_ = demandAt(std::chrono::milliseconds(0), plant);
    reference_ = demand_;
    actuator_ = fractionOfMaxFlow(demand_, plant);
    flow_ = actuator_ * std::max(plant.maxFlow, 0);
    pcd_ = steadyPcd(flow_);
    selectedSlope_ = plant.accelOff ? 0 : scheduleLimit(pcd_, plant).slope;
}

double LiveDynamics::demandAt(std::chrono::milliseconds elapsed, const PlantSettings& plant) {
    // With the defaults the demand at 0 s is 100 + 0.1 x 3900 = 490 PPH; swapped limits still give
    // the same span.
    const auto inCycle = elapsed.count() % kCycle.count();
    const double low = std::min(plant.minFlow, plant.maxFlow);
    const double high = std::max(plant.minFlow, plant.maxFlow);
    return low + cycleFraction(static_cast<double>(inCycle) / 1000.0) * (high - low);
}

void LiveDynamics::advanceTo(std::chrono::milliseconds elapsed, const PlantSettings& plant) {
    plant_ = plant;
    // Caps one call at 12000 steps; for an earlier time this test fails and the loop below does
    // not run.
    if (elapsed - now_ > kLongestCatchUp) {
        now_ = elapsed - kLongestCatchUp;
    }
    while (now_ + kStep <= elapsed) {
        now_ += kStep;
        step(plant);
    }
}

void LiveDynamics::step(const PlantSettings& plant) {
    demand_ = demandAt(now_, plant);
    reference_ = demand_;
    selectedSlope_ = 0;
    if (!plant.accelOff) {
        const ScheduleLimit limit = scheduleLimit(pcd_, plant);
        // At 50 psig a demand of 3610 PPH is held to 1700, and the limit rises as the pressure
        // follows the flow.
        reference_ = std::min(demand_, limit.flow);
        selectedSlope_ = limit.slope;
    }
    const double target = fractionOfMaxFlow(reference_, plant);
    // Actuator, flow, then pressure: each uses the value just updated, so a change reaches the
    // pressure within the same step.
    actuator_ += (target - actuator_) * kStepSeconds / kActuatorLagSeconds;
    flow_ += (actuator_ * std::max(plant.maxFlow, 0) - flow_) * kStepSeconds / kFlowLagSeconds;
    pcd_ += (steadyPcd(flow_) - pcd_) * kStepSeconds / kPcdLagSeconds;
    // Gains half the flow error per second, loses about a fifth of itself per second, and stays
    // within plus or minus 2000.
    integrator_ += (reference_ - flow_) * kStepSeconds * kIntegratorGain;
    integrator_ -= integrator_ * kStepSeconds / kIntegratorLeakSeconds;
    integrator_ = std::clamp(integrator_, -kIntegratorLimit, kIntegratorLimit);
}

std::array<std::uint16_t, kLiveRegisterCount> LiveDynamics::registers(int versionTimesTen) const {
    const double seconds = static_cast<double>(now_.count()) / 1000.0;
    const double load = fractionOfMaxFlow(flow_, plant_);
    // Supply pressure sags with flow and ripples a little, as a pump does.
    const double supply = 850.0 - 60.0 * load + 3.0 * std::sin(2 * std::numbers::pi * seconds / 7);
    // At full load and zero time supply is 790 psig and the drop 50 psi, so metered is 740; half
    // the maximum flow gives a raw reference of 2048.
    const double meteringDrop = 40.0 + 10.0 * load;
    const double metered = supply - meteringDrop;
    const double referenceRaw = fractionOfMaxFlow(reference_, plant_) * 4096;
    const double actuatorRaw = actuator_ * 4096;

    std::array<std::uint16_t, kLiveRegisterCount> r{};
    r[kFlowFeedbackRegister] = signedWord(flow_);
    r[kFlowDemandRegister] = signedWord(demand_);
    r[kPositionFeedbackRegister] = signedWord(actuator_ * 1000);
    r[kSupplyPressureRegister] = signedWord(supply * 10);
    r[kMeteredPressureRegister] = signedWord(metered * 10);
    r[kActuatorFeedbackRegister] = signedWord(actuatorRaw);
    r[kFlowErrorRegister] = signedWord(demand_ - flow_);
    r[kActuatorErrorRegister] = signedWord(referenceRaw - actuatorRaw);
    r[kStatusRegister] = 0;
    r[kPcdPressureRegister] = signedWord(pcd_ * 10);
    r[kDifferentialRegister] = signedWord(meteringDrop * 10);
    r[kSoftwareVersionRegister] = signedWord(versionTimesTen);
    r[kSelectedSlopeRegister] = signedWord(selectedSlope_);
    r[kAccelOffStateRegister] = plant_.accelOff ? 1 : 0;
    r[kPositionReferenceRegister] = signedWord(referenceRaw);
    r[kFlowReferenceRegister] = signedWord(reference_);
    r[kFlowIntegratorRegister] = signedWord(integrator_);
    return r;
}

}  // namespace sim
