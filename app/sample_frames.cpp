/*
 * Produces made-up live registers for showing the display: each register swings on a sine around a
 * middle value, with the phase taken from the step and the period. fillChartWindow lays out the
 * display at a given size and then fills the chart's whole window with such samples. The samples
 * are one second apart, and the cursor is put on the last column.
 */
#include "app/sample_frames.h"

#include <algorithm>
#include <cmath>

#include "platform/recording_canvas.h"
#include "widgets/trend_chart.h"

namespace app {

namespace {

// Rounds to the nearest integer: a middle of 1250 and an amplitude of 600 at a quarter turn give
// 1850.
std::int16_t swing(double middle, double amplitude, double phase) {
    return static_cast<std::int16_t>(std::lround(middle + amplitude * std::sin(phase)));
}

}  // namespace

datalog::LiveRegisters sampleLiveRegisters(int step, int period) {
    // A period below 1 is taken as 1. Steps 0 to period cover one full turn, and registers using 2
    // * phase or 3 * phase swing two or three times as fast.
    const double phase = 6.2831853 * step / std::max(period, 1);
    datalog::LiveRegisters r;
    r[datalog::reg::kFlowDemand] = swing(1250, 600, phase);
    r[datalog::reg::kFlowFeedback] = swing(1200, 580, phase - 0.2);
    r[datalog::reg::kPositionFeedback] = swing(550, 300, phase - 0.3);
    r[datalog::reg::kSupplyPressure] = swing(9000, 1500, 2 * phase);
    r[datalog::reg::kMeteredPressure] = swing(8500, 1400, 2 * phase - 0.1);
    r[datalog::reg::kActuatorFeedback] = swing(2300, 1200, phase - 0.25);
    r[datalog::reg::kPcdPressure] = swing(1200, 500, phase);
    r[datalog::reg::kSoftwareVersion] = 28;
    // The selected slope steps through 1, 2 and 3, changing every 100 steps: step 250 gives 1 + 2
    // % 3 = 3.
    r[datalog::reg::kSelectedSlope] = static_cast<std::int16_t>(1 + (step / 100) % 3);
    r[datalog::reg::kPositionReference] = swing(2300, 1250, phase - 0.2);
    // The flow integrator leaves its range for a while in each swing.
    r[datalog::reg::kFlowIntegrator] = swing(0, 650, 3 * phase);
    return r;
}

void fillChartWindow(MainDisplay& display, int width, int height, bool zoomView) {
    // The layout pass runs before the chart is cleared and its window length is read, so the
    // display has been composed at this width and height first.
    const datalog::LiveRegisters still = sampleLiveRegisters(0, 1);
    const settings::SettingsImage image{};
    FrameInputs inputs;
    inputs.live = still;
    inputs.settingsImage = image;
    inputs.zoomView = zoomView;
    inputs.playbackActive = true;  // lay out only; no point is added
    platform::RecordingCanvas layout;
    display.compose(layout, width, height, inputs);

    widgets::TrendChart& chart = display.chart();
    chart.Clear();
    const int window = chart.WindowLength();
    // The time advances by one second per column.
    std::time_t time = 1248962700;
    for (int j = 0; j < window; ++j) {
        const datalog::TraceValues traces =
            datalog::liveTraceValues(sampleLiveRegisters(j, window));
        for (int trace = 0; trace < datalog::kTraceCount; ++trace) {
            chart.SetSample(traces[static_cast<std::size_t>(trace)], trace);
        }
        chart.AdvanceWithTime(time++);
    }
    chart.SetCursor(window - 1);
}

}  // namespace app
