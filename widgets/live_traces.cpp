/*
 * Applies the kLiveTraces table to a TrendChart: names, units, ranges and colours. Trace setups
 * are looked up by chart index, and the flow traces' range can follow the valve's limits.
 */
#include "widgets/live_traces.h"

#include "widgets/trend_chart.h"

namespace widgets {

const LiveTraceSetup& liveTraceSetup(int trace) {
    // This is a linear search over the eight entries.
    for (const LiveTraceSetup& setup : kLiveTraces) {
        if (setup.trace == trace) {
            return setup;
        }
    }
    return kLiveTraces.back();  // trace 0
}

void applyLiveTraces(TrendChart& chart) {
    for (const LiveTraceSetup& setup : kLiveTraces) {
        chart.SetTraceName(setup.name, setup.units, setup.trace);
        chart.SetTraceScale(setup.min, setup.max, setup.trace, setup.color);
    }
}

void applyFlowTraceScale(TrendChart& chart, int minFlow, int maxFlow) {
    // For example, a maxFlow of 300 leaves both flow traces as they are, while 301 applies.
    if (maxFlow < kSmallestFlowScale) {
        return;
    }
    for (const int trace : {1, 2}) {
        chart.SetTraceScale(minFlow, maxFlow, trace, liveTraceSetup(trace).color);
    }
}

}  // namespace widgets
