#pragma once

// The eight traces of live values as every strip chart of them shows them
// (the main window's and the live trend beside the settings forms): legend
// order, names, units, ranges and colours, and the flow traces' range taken
// from the valve's flow limits.

#include <array>
#include <cstdint>

#include "widgets/palette.h"

namespace widgets {

class TrendChart;

struct LiveTraceSetup {
    int trace;  // the chart's trace index, as in datalog::TraceValues
    const char* name;
    const char* units;
    double min;
    double max;
    std::int16_t color;  // palette index
};

// In the order of the legend entries.
inline constexpr std::array<LiveTraceSetup, 8> kLiveTraces{{
    {1, "FUEL FLOW DMND", "PPH", 0, 2000, kBlue},
    {2, "FUEL FLOW FDBK", "PPH", 0, 2000, kGreen},
    {3, "ACTUATOR FDBK", "%", 0, 100, kRed},
    {4, "POSITION FDBK", "%", 0, 100, kMaroon},
    {5, "FLOW ERROR", "%", 0, 100, kLime},
    {6, "POSITION ERROR", "%", 0, 100, kCyan},
    {7, "FLOW INTEGRATOR", "", -500, 500, kBlack},
    {0, "DELTA P", "PSID", 0, 200, kYellow},
}};

// The flow traces (1 and 2) follow the valve's min_flow ... max_flow once
// max_flow reaches this; a smaller max_flow is not a usable scale.
inline constexpr int kSmallestFlowScale = 301;

// The setup of one trace (0 ... 7); trace 0's for any other index.
const LiveTraceSetup& liveTraceSetup(int trace);

// Names, units, ranges and colours of all eight traces.
void applyLiveTraces(TrendChart& chart);
// The flow traces' range from the valve's flow limits; below
// kSmallestFlowScale they keep the range they have.
void applyFlowTraceScale(TrendChart& chart, int minFlow, int maxFlow);

}  // namespace widgets
