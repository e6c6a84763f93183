#pragma once

// The controller's live registers and the engineering values the gauges, the
// strip chart and the CSV export show for them. Registers are stored and
// logged as the controller sends them; every conversion happens here, where a
// value is shown, so the main window, playback and the export agree.

#include <array>
#include <cstddef>
#include <cstdint>

#include "settings/register_map.h"

namespace datalog {

// The live block is read as registers 0 to 19.
inline constexpr int kLiveFirstRegister = settings::live::kFirstRegister;
inline constexpr int kLiveRegisterCount = settings::live::kRegisterCount;

// Controller registers 0 to 19 of the last live reply (or of a recorded
// sample), each a signed 16-bit two's-complement word.
struct LiveRegisters {
    std::array<std::int16_t, kLiveRegisterCount> words{};

    std::int16_t operator[](std::size_t k) const { return words[k]; }
    std::int16_t& operator[](std::size_t k) { return words[k]; }
    bool operator==(const LiveRegisters&) const = default;
};

// The registers that are shown; the others are stored and logged only.
namespace reg = settings::live;

// Single conversions. All arithmetic is double precision except where the
// controller's own integer formulas are kept (flow and position error).
double actuatorPercent(std::int16_t raw);  // raw / 40.96
double tenthsToUnits(std::int16_t raw);    // raw x 0.1 (psig, %)
double softwareVersion(std::int16_t raw);  // raw / 10
// 0 when demand is 0; else |feedback - demand| x 100 / demand, integer
// division truncated toward zero (negative for a negative demand).
int flowErrorPercent(std::int16_t feedback, std::int16_t demand);
// 0 when the reference is 0; else d = position - reference / 40.96 truncated
// to an integer, q = |d| x 100 / reference in integers, shown as q / 40.96.
double positionErrorTrace(std::int16_t position, std::int16_t reference);

// What the bars, dials and the slope text of the main window show.
struct GaugeValues {
    double flowDemand = 0;            // PPH
    double flowFeedback = 0;          // PPH
    double actuatorFeedback = 0;      // %, 100 when above 100
    double positionFeedback = 0;      // %, 100 when above 100 (negative kept)
    double supplyPressure = 0;        // psig
    double meteredPressure = 0;       // psig
    double differentialPressure = 0;  // psig, supply - metered
    double pcdPressure = 0;           // psig
    int selectedAccelSlope = 0;
    double softwareVersion = 0;
};
GaugeValues gaugeValues(const LiveRegisters& r);

// The eight strip-chart traces, indexed by trace number:
// 0 DELTA P, 1 FUEL FLOW DMND, 2 FUEL FLOW FDBK, 3 ACTUATOR FDBK,
// 4 POSITION FDBK, 5 FLOW ERROR, 6 POSITION ERROR, 7 FLOW INTEGRATOR.
inline constexpr int kTraceCount = 8;
using TraceValues = std::array<double, kTraceCount>;

// Traces of a live sample: the actuator trace is capped at 100 only.
TraceValues liveTraceValues(const LiveRegisters& r);
// Traces of a recorded sample during playback: the actuator trace is also
// held at 0 below 0.
TraceValues recordedTraceValues(const LiveRegisters& r);

}  // namespace datalog
