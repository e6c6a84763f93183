#pragma once

#include "app/main_display.h"
#include "datalog/live_values.h"

namespace gallery {

// Representative live values for pictures and measurements of the main
// window without a controller: smooth swings of every gauge and trace, with
// stretches above and below range on the error traces.
datalog::LiveRegisters sampleLiveRegisters(int step, int period);

// Lays the display out for the client size and fills every trace over one
// whole chart window with the sample values, as a long run of polling does.
void fillChartWindow(app::MainDisplay& display, int width, int height, bool zoomView);

}  // namespace gallery
