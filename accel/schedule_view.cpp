/*
 * Draws the Acceleration Schedule view on a canvas. The constructor lays out the chart and its
 * four legend traces, and setLive keeps the latest block and feeds the legend samples. paint
 * resizes the chart when the client size changes and fills the background. It then draws the
 * full-range grid, the light-off line, the schedule curve, the live operating points, the legend
 * and any notice, in that order, so that later items lie on top.
 */
#include "accel/schedule_view.h"

#include "accel/slopes_view.h"
#include "platform/canvas_selection.h"
#include "settings/register_map.h"
#include "widgets/client_size.h"
#include "widgets/palette.h"

namespace accel {

namespace {

struct LegendEntry {
    const char* label;
    const char* units;
    double max;
    std::int16_t color;
};

// Entries are in trace order: index k - 1 is trace k, the same numbers setLive sends samples to.
constexpr LegendEntry kEntries[] = {
    {"FUEL FLOW", "PPH", 4000, widgets::kBlue},
    {"FUEL FLOW FDBK", "PPH", 4000, widgets::kGreen},
    {"PCD", "PSIG", 200, widgets::kSilver},
    {"SELECTED SLOPE", "", 200, widgets::kSilver},
};

constexpr platform::Color kLightOffColor = platform::rgb(250, 0, 0);
constexpr platform::Color kCurveColor = platform::rgb(0, 250, 125);
constexpr platform::Color kFeedbackColor = platform::rgb(0, 180, 150);
constexpr platform::Color kDemandColor = platform::rgb(0, 0, 250);
constexpr platform::Color kNoticeColor = platform::rgb(255, 255, 0);

}  // namespace

ScheduleView::ScheduleView() {
    chart_.SetSize(75, 80);
    chart_.SetPosition(9, 10);
    // Trace numbers start at 1, and each legend row sits 10 units below the one before, starting
    // at 35.
    for (int k = 1; k <= 4; ++k) {
        const LegendEntry& e = kEntries[k - 1];
        chart_.SetLegend(85, static_cast<std::int16_t>(35 + 10 * (k - 1)), k, 1);
        chart_.SetTraceName(e.label, e.units, k);
        chart_.SetTraceScale(0, e.max, k, e.color);
    }
}

void ScheduleView::setLive(const datalog::LiveRegisters& live) {
    namespace reg = settings::live;
    live_ = live;
    chart_.SetSample(live[reg::kFlowDemand], 1);
    chart_.SetSample(live[reg::kFlowFeedback], 2);
    // PCD pressure comes in tenths of psig, so the legend shows psig: 1237 becomes 123.7.
    chart_.SetSample(live[reg::kPcdPressure] * 0.1, 3);
    chart_.SetSample(live[reg::kSelectedSlope], 4);
}

void ScheduleView::paint(platform::Canvas& dc, int width, int height) {
    namespace reg = settings::live;
    // width_ and height_ start at -1, so the first paint always resizes; after that, only a real
    // size change does.
    if (width != width_ || height != height_) {
        chart_.Resize(widgets::packClientSize(width, height));
        width_ = width;
        height_ = height;
    }
    {
        platform::ScopedBrush background(dc, platform::solidBrush(kViewBackground));
        dc.PatBlt(0, 0, width, height);
    }
    // This view has no zoom and always uses the full range.
    const ChartRange r = kFullRange;
    chart_.PaintBackground(dc, 0, r.flowMax, r.points);
    // The box is read after Resize, so the lines follow the chart's current plot rectangle.
    const PlotBox box = plotBoxOf(chart_);
    const auto lightOff = lightOffLine(box, r, inputs_.lightOff);
    drawPolyline(dc, platform::solidPen(1, kLightOffColor), lightOff.data(), lightOff.size());
    const std::vector<Point> curve = scheduleCurve(box, r, inputs_);
    drawPolyline(dc, platform::solidPen(2, kCurveColor), curve.data(), curve.size());
    // No operating points are drawn until the first live block arrives.
    if (live_) {
        const auto feedback =
            operatingPoint(box, r, (*live_)[reg::kPcdPressure], (*live_)[reg::kFlowFeedback]);
        drawPolyline(dc, platform::solidPen(7, kFeedbackColor), feedback.data(), feedback.size());
        const auto demand =
            operatingPoint(box, r, (*live_)[reg::kPcdPressure], (*live_)[reg::kFlowDemand]);
        drawPolyline(dc, platform::solidPen(7, kDemandColor), demand.data(), demand.size());
    }
    // The legend comes after the lines and points, so none of them covers it.
    chart_.PaintLegend(dc, widgets::ScheduleChart::kDotSample);
    if (!notice_.empty()) {
        dc.SetBkMode(platform::BkMode::Transparent);
        dc.SetTextColor(kNoticeColor);
        dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
        // The notice is anchored at its bottom-left, 4 pixels above the plot's top edge.
        dc.TextOut(box.left, box.top - 4, notice_);
    }
}

}  // namespace accel
