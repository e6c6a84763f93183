/*
 * Converts raw controller register words into the values that the gauges and strip-chart traces
 * show. The single conversions each scale one word. gaugeValues and liveTraceValues apply them
 * register by register and cap the actuator percentage at 100. recordedTraceValues takes the live
 * traces and adds a floor at zero. Flow error and position error keep integer arithmetic with
 * truncating division.
 */
#include "datalog/live_values.h"

#include <cstdlib>

namespace datalog {

namespace {

double cappedAt100(double percent) {
    // This is only an upper cap: a negative reading such as -5 passes through unchanged.
    return percent > 100.0 ? 100.0 : percent;
}

}  // namespace

double actuatorPercent(std::int16_t raw) {
    // The word is converted to double before the division, so a raw value of 4096 gives exactly
    // 100.0.
    return raw / 40.96;
}

double tenthsToUnits(std::int16_t raw) {
    return raw * 0.1;
}

double softwareVersion(std::int16_t raw) {
    return raw / 10.0;
}

int flowErrorPercent(std::int16_t feedback, std::int16_t demand) {
    if (demand == 0) {
        return 0;
    }
    // Widened before subtracting and scaling: |32767 - (-32768)| x 100 needs
    // 23 bits, and a divisor of -32768 cannot overflow a 32-bit quotient.
    const std::int32_t difference = std::abs(std::int32_t{feedback} - std::int32_t{demand});
    // With feedback 90 and demand 100, |90 - 100| x 100 / 100 = 10. With demand -100 the result is
    // |190| x 100 / -100 = -190.
    return difference * 100 / std::int32_t{demand};
}

double positionErrorTrace(std::int16_t position, std::int16_t reference) {
    if (reference == 0) {
        return 0.0;
    }
    // |reference / 40.96| is at most 800, so d stays within +-33568 and the
    // truncating conversion is always defined.
    const auto d = static_cast<std::int32_t>(position - reference / 40.96);
    // With position 500 and reference 4096: d = 500 - 100 = 400, the quotient is 40000 / 4096 = 9
    // (truncated), and it is shown as 9 / 40.96, about 0.22.
    const std::int32_t quotient = std::abs(d) * 100 / std::int32_t{reference};
    return quotient / 40.96;
}

GaugeValues gaugeValues(const LiveRegisters& r) {
    GaugeValues g;
    g.flowDemand = r[reg::kFlowDemand];
    g.flowFeedback = r[reg::kFlowFeedback];
    g.actuatorFeedback = cappedAt100(actuatorPercent(r[reg::kActuatorFeedback]));
    g.positionFeedback = cappedAt100(tenthsToUnits(r[reg::kPositionFeedback]));
    g.supplyPressure = tenthsToUnits(r[reg::kSupplyPressure]);
    g.meteredPressure = tenthsToUnits(r[reg::kMeteredPressure]);
    // Taken from the pressures already converted, so it always equals the difference of the two
    // dials.
    g.differentialPressure = g.supplyPressure - g.meteredPressure;
    g.pcdPressure = tenthsToUnits(r[reg::kPcdPressure]);
    g.selectedAccelSlope = r[reg::kSelectedSlope];
    g.softwareVersion = softwareVersion(r[reg::kSoftwareVersion]);
    return g;
}

TraceValues liveTraceValues(const LiveRegisters& r) {
    const double position = tenthsToUnits(r[reg::kPositionFeedback]);
    TraceValues t{};
    t[0] = tenthsToUnits(r[reg::kSupplyPressure]) - tenthsToUnits(r[reg::kMeteredPressure]);
    t[1] = r[reg::kFlowDemand];
    t[2] = r[reg::kFlowFeedback];
    t[3] = cappedAt100(actuatorPercent(r[reg::kActuatorFeedback]));
    // The position trace is floored at 0 here but not capped at 100. The gauge does the opposite:
    // it caps at 100 and keeps negative values.
    t[4] = position > 0.0 ? position : 0.0;
    t[5] = flowErrorPercent(r[reg::kFlowFeedback], r[reg::kFlowDemand]);
    t[6] = positionErrorTrace(r[reg::kPositionFeedback], r[reg::kPositionReference]);
    t[7] = r[reg::kFlowIntegrator];
    return t;
}

TraceValues recordedTraceValues(const LiveRegisters& r) {
    TraceValues t = liveTraceValues(r);
    // Only playback lifts a negative actuator trace to 0; live traces keep negative values.
    if (t[3] < 0.0) {
        t[3] = 0.0;
    }
    return t;
}

}  // namespace datalog
