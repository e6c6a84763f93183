/*
 * Paints the schedule chart using ChartBase's plot geometry, frame, saved background and legend.
 * PaintBackground draws the frame, grid, both scales and the titles, then saves the result.
 * PaintTraces draws no curves: it only restores that saved image and moves drawnUpTo to the sample
 * count. PaintLegend then adds the cursor line and legend entries on top. The scale helpers read
 * the plot rectangle and rely on the transparent mode and text colour that PaintBackground sets
 * before calling them.
 */
#include "widgets/schedule_chart.h"

#include "platform/canvas_selection.h"
#include "widgets/number_text.h"
#include "widgets/palette.h"
#include "widgets/scaling.h"

namespace widgets {

using platform::ScopedBrush;
using platform::ScopedPen;
using platform::TA_BOTTOM;
using platform::TA_LEFT;
using platform::TA_TOP;

namespace {

constexpr RangeNotices kNotices{"Under Range", "Over Range", "No Data"};

}  // namespace

ScheduleChart::ScheduleChart() : ChartBase(kNotices, true) {}

void ScheduleChart::PaintBackground(platform::Canvas& dc, double yMin, double yMax, double xMax) {
    ScopedPen pen(dc, platform::blackPen());
    ScopedBrush brush(dc, platform::lightGreyBrush());
    paintFrame(dc, platform::lightGreyBrush());
    paintGrid(dc);
    dc.SetBkMode(platform::BkMode::Transparent);
    dc.SetTextColor(PaletteColor(textColorIndex()));
    paintFlowScale(dc, yMin, yMax);
    paintPressureScale(dc, xMax);
    paintAxisTitles(dc);
    // Saved last so that the restored image holds the grid, scales and titles.
    saveBackground(dc);
}

// Eight lines at eighths of the height, the last on the bottom edge, the
// middle one darker.
void ScheduleChart::paintGrid(platform::Canvas& dc) {
    const PlotGeometry& p = plot();
    for (int r = 0; r <= 7; ++r) {
        ScopedPen pen(dc, platform::solidPen(1, PaletteColor(r == 4 ? kDarkGrey : kGrey)));
        // Height 400, top 20: r = 0 lands at 70, r = 7 at 420, and the dark r = 4 line at 270.
        const int y = truncateToInt(p.height() * ((r + 1) * 0.125)) + p.top;
        dc.MoveTo(p.left, y);
        dc.LineTo(p.right, y);
    }
}

// Five labels up the left side, counting from the bottom edge.
void ScheduleChart::paintFlowScale(platform::Canvas& dc, double yMin, double yMax) {
    const PlotGeometry& p = plot();
    // Quarters of the span, no decimals: a span of 800 gives 0, 200, 400, 600, 800 from bottom to
    // top.
    const auto label = [&](int k) { return formatFixed((yMax - yMin) * k / 4, 0); };
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.TextOut(p.left - 15, p.bottom + 5, label(0));
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const int x = p.left - 35;
    dc.TextOut(x, truncateToInt((p.top + p.bottom) * 0.5 - 10), label(2));
    // Values rise upward, so the line a quarter of the height below the top gets label 3.
    dc.TextOut(x, truncateToInt(p.height() * 0.25 - 10 + p.top), label(3));
    dc.TextOut(x, truncateToInt(p.height() * 0.75 - 10 + p.top), label(1));
    dc.TextOut(x, p.top, label(4));
}

// Twenty labels along the bottom, each a further twentieth of xMax.
void ScheduleChart::paintPressureScale(platform::Canvas& dc, double xMax) {
    const PlotGeometry& p = plot();
    const double step = xMax / 20;
    double value = 0;
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    for (int k = 1; k <= 20; ++k) {
        // With xMax 1000 the step is 50 and the labels run 50 through 1000; no label is printed
        // for 0.
        value += step;
        // Width 401, left 50: k = 1 lands at 70, k = 20 at 450.
        const int x = truncateToInt((p.width() - 1) / 20.0 * k + p.left);
        dc.TextOut(x, p.bottom + 5, formatFixed(value, 0));
    }
}

void ScheduleChart::paintAxisTitles(platform::Canvas& dc) {
    const PlotGeometry& p = plot();
    const double middle = (p.top + p.bottom) * 0.5;
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(p.left - 75, truncateToInt(middle - 10), "Fuel");
    dc.TextOut(p.left - 75, truncateToInt(middle + 10), "Flow,");
    dc.TextOut(p.left - 75, truncateToInt(middle + 30), "pph");
    dc.TextOut(truncateToInt((p.left + p.right) * 0.4), p.bottom + 30,
               "Compressor  Discharge Pressure, psig");
}

void ScheduleChart::PaintTraces(platform::Canvas& dc, bool restart) {
    restoreBackground(dc, restart);
    // Nothing is plotted here, but drawnUpTo is still moved to the sample count.
    samples_.setDrawnUpTo(samples_.count());
}

void ScheduleChart::PaintLegend(platform::Canvas& dc, std::int16_t markerStyle) {
    paintCursorLine(dc, PaletteColor(kWhite));
    dc.SetTextColor(PaletteColor(textColorIndex()));
    dc.SetBkMode(platform::BkMode::Transparent);
    const LegendMarker marker = markerStyle == kDotSample ? LegendMarker::Dot : LegendMarker::Line;
    for (int k = 0; k < kTraces; ++k) {
        if (isVisible(k)) {
            paintLegendEntry(dc, k, marker, formatFixed(legendValue(k), 0), 6);
        }
    }
}

}  // namespace widgets
