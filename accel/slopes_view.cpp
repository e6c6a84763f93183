/*
 * Draws the Acceleration Slopes view and provides two helpers shared with the schedule view:
 * plotBoxOf copies a chart's plot rectangle into a PlotBox, and drawPolyline strokes connected
 * points with one pen. setInputs keeps the settings and puts the three slopes and light-off into
 * the legend samples. paint resizes the chart when the size changes and fills the background. It
 * then draws the grid for the current range, the traces, the three slope lines and the light-off
 * line, with the legend last.
 */
#include "accel/slopes_view.h"

#include "platform/canvas_selection.h"
#include "widgets/client_size.h"
#include "widgets/palette.h"

namespace accel {

namespace {

struct LegendEntry {
    const char* label;
    double max;
    std::int16_t color;
};

constexpr LegendEntry kEntries[] = {
    {"ACCEL SLOPE 1", 4000, widgets::kYellow},
    {"ACCEL SLOPE 2", 4000, widgets::kBlue},
    {"ACCEL SLOPE 3", 4000, widgets::kCyan},
    {"LIGHTOFF", 1000, widgets::kRed},
};

constexpr platform::Color kSlopeColors[] = {platform::rgb(250, 250, 80), platform::rgb(0, 0, 250),
                                            platform::rgb(0, 250, 250)};
constexpr platform::Color kLightOffColor = platform::rgb(250, 0, 0);

}  // namespace

PlotBox plotBoxOf(const widgets::ScheduleChart& chart) {
    const auto& p = chart.plot();
    return PlotBox{p.left, p.top, p.right, p.bottom};
}

void drawPolyline(platform::Canvas& dc, const platform::Pen& pen, const Point* points,
                  std::size_t count) {
    // An empty list draws nothing; a single point only moves the pen.
    if (count == 0) {
        return;
    }
    platform::ScopedPen selected(dc, pen);
    dc.MoveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < count; ++i) {
        dc.LineTo(points[i].x, points[i].y);
    }
}

SlopesView::SlopesView() {
    chart_.SetSize(75, 80);
    chart_.SetPosition(9, 10);
    for (int k = 1; k <= 4; ++k) {
        const LegendEntry& e = kEntries[k - 1];
        chart_.SetLegend(85, static_cast<std::int16_t>(35 + 10 * (k - 1)), k, 1);
        chart_.SetTraceName(e.label, "", k);
        chart_.SetTraceScale(0, e.max, k, e.color);
    }
    // Starting from zero inputs means the legend samples are set even before the owner passes real
    // settings.
    setInputs(ScheduleInputs{});
}

void SlopesView::setInputs(const ScheduleInputs& inputs) {
    inputs_ = inputs;
    for (int k = 1; k <= 3; ++k) {
        // Slope k - 1 goes to trace k, matching the order of kEntries; light-off is trace 4.
        chart_.SetSample(inputs.slope[static_cast<std::size_t>(k - 1)], k);
    }
    chart_.SetSample(inputs.lightOff, 4);
}

void SlopesView::paint(platform::Canvas& dc, int width, int height) {
    if (width != width_ || height != height_) {
        chart_.Resize(widgets::packClientSize(width, height));
        width_ = width;
        height_ = height;
    }
    {
        platform::ScopedBrush background(dc, platform::solidBrush(kViewBackground));
        dc.PatBlt(0, 0, width, height);
    }
    // range() follows the zoom, so the grid and every line share one scale.
    const ChartRange r = range();
    chart_.PaintBackground(dc, 0, r.flowMax, r.points);
    chart_.PaintTraces(dc, true);
    const PlotBox box = plotBoxOf(chart_);
    for (std::size_t k = 0; k < 3; ++k) {
        // A steep slope or a large offset can run past the plot box; the legend is drawn
        // afterwards so it stays visible.
        const std::vector<Point> line = slopeLine(box, r, inputs_.offset[k], inputs_.slope[k]);
        drawPolyline(dc, platform::solidPen(1, kSlopeColors[k]), line.data(), line.size());
    }
    const auto lightOff = lightOffLine(box, r, inputs_.lightOff);
    drawPolyline(dc, platform::solidPen(1, kLightOffColor), lightOff.data(), lightOff.size());
    // The legend last, so no line that runs out of the plot covers it.
    chart_.PaintLegend(dc, widgets::ScheduleChart::kLineSample);
}

}  // namespace accel
