#pragma once

// What the Acceleration Slopes window draws: its own schedule chart with the
// three slope lines and the light-off line from the settings, in the full
// view (0 ... 8000 PPH, 0 ... 200 psig) or the zoomed low-pressure corner
// (0 ... 2000 PPH, 0 ... 50 psig). It needs no line to the controller.

#include "accel/schedule_curves.h"
#include "platform/canvas.h"
#include "widgets/schedule_chart.h"

namespace accel {

class SlopesView {
  public:
    SlopesView();

    // The settings drawn; also the legend's values.
    void setInputs(const ScheduleInputs& inputs);
    const ScheduleInputs& inputs() const { return inputs_; }

    void setZoomed(bool zoomed) { zoomed_ = zoomed; }
    bool zoomed() const { return zoomed_; }
    ChartRange range() const { return zoomed_ ? kZoomedRange : kFullRange; }

    // The whole client area of the given size.
    void paint(platform::Canvas& dc, int width, int height);

    const widgets::ScheduleChart& chart() const { return chart_; }

  private:
    widgets::ScheduleChart chart_;
    ScheduleInputs inputs_;
    bool zoomed_ = false;
    int width_ = -1;
    int height_ = -1;
};

// The teal behind both acceleration views.
inline constexpr platform::Color kViewBackground{0, 128, 128};

// The plot rectangle of a chart as the curve arithmetic takes it.
PlotBox plotBoxOf(const widgets::ScheduleChart& chart);

// Draws connected lines through the points in the pen.
void drawPolyline(platform::Canvas& dc, const platform::Pen& pen, const Point* points,
                  std::size_t count);

}  // namespace accel
