#pragma once

// The chart of the acceleration-schedule windows: a light-grey plot with
// horizontal grid lines, a fuel-flow scale on the left, a pressure scale
// below, axis titles, and a legend of up to eight named entries with their
// newest values. The windows draw their curves on top of it themselves.
//
// It shares its store, scaling, layout and legend with the strip chart. It
// shows no clock times: its windows never stamp any, and the row under the
// plot carries the pressure scale.

#include <cstdint>

#include "widgets/chart_base.h"

namespace widgets {

class ScheduleChart : public ChartBase {
  public:
    enum MarkerStyle : std::int16_t { kLineSample = 0, kDotSample = 1 };

    ScheduleChart();
    ~ScheduleChart() override = default;

    // Frame, legend boxes, grid, the fuel-flow scale from yMin to yMax, the
    // pressure scale from 0 to xMax, the axis titles; saves the background.
    void PaintBackground(platform::Canvas& dc, double yMin, double yMax, double xMax);
    // Restores the saved background over the sample columns.
    void PaintTraces(platform::Canvas& dc, bool restart);
    // Cursor line and legend entries; markerStyle 1 shows dots, any other
    // style line samples.
    void PaintLegend(platform::Canvas& dc, std::int16_t markerStyle);

  private:
    void paintGrid(platform::Canvas& dc);
    void paintFlowScale(platform::Canvas& dc, double yMin, double yMax);
    void paintPressureScale(platform::Canvas& dc, double xMax);
    void paintAxisTitles(platform::Canvas& dc);
};

}  // namespace widgets
