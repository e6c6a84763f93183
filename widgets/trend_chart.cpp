#include "widgets/trend_chart.h"

#include <algorithm>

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

constexpr RangeNotices kNotices{"UnderRange", "Over Range", "No Data"};

}  // namespace

TrendChart::TrendChart() : ChartBase(kNotices, false) {}

bool TrendChart::SetValueBox(std::int16_t xPct, std::int16_t yPct, int trace) {
    if (!isTrace(trace)) {
        return false;
    }
    valueBoxFraction_[index(trace)] =
        FractionPoint{fractionFromPercent(xPct), fractionFromPercent(yPct)};
    valueBoxPlaced_[index(trace)] = true;
    return true;
}

bool TrendChart::SetBoxLabel(std::string_view text, std::int16_t color, int trace) {
    if (!isTrace(trace)) {
        return false;
    }
    boxLabel_[index(trace)] = text.substr(0, kMaxBoxLabel);
    boxLabelColor_[index(trace)] = color;
    return true;
}

PixelPoint TrendChart::valueBoxPosition(int trace) const {
    return isTrace(trace) ? placeByFractions(clientSize(), valueBoxFraction_[index(trace)])
                          : PixelPoint{-1, -1};
}

void TrendChart::PaintBackground(platform::Canvas& dc) {
    ScopedPen pen(dc, platform::blackPen());
    ScopedBrush brush(dc, platform::solidBrush(kPanelBackground));
    paintFrame(dc, platform::solidBrush(kPanelBackground));
    for (int k = 0; k < kTraces; ++k) {
        paintLegendBox(dc, valueBoxPosition(k), valueBoxPlaced_[index(k)]);
    }
    paintGrid(dc);
    paintScaleLabels(dc);
    saveBackground(dc);
}

// Lines at every 5 % of the plot each way, the quarter lines darker.
void TrendChart::paintGrid(platform::Canvas& dc) {
    const PlotGeometry& p = plot();
    for (int r = 0; r <= 20; ++r) {
        if (r < 19) {
            const bool quarter = r == 4 || r == 9 || r == 14;
            ScopedPen pen(dc, platform::solidPen(1, PaletteColor(quarter ? kDarkGrey : kGrey)));
            const int y = truncateToInt(p.height() * ((r + 1) * 0.05)) + p.top;
            dc.MoveTo(p.left, y);
            dc.LineTo(p.right, y);
        }
        if (r != 0 && r != 20) {
            const bool quarter = r == 5 || r == 10 || r == 15;
            ScopedPen pen(dc, platform::solidPen(1, PaletteColor(quarter ? kDarkGrey : kGrey)));
            const int x = truncateToInt(p.width() * (r * 0.05)) + p.left;
            dc.MoveTo(x, p.top);
            dc.LineTo(x, p.bottom);
        }
    }
}

// The fixed 0 ... 100 scale in quarters, right of the plot.
void TrendChart::paintScaleLabels(platform::Canvas& dc) {
    const PlotGeometry& p = plot();
    const int x = p.right + 5;
    dc.SetBkMode(platform::BkMode::Transparent);
    dc.SetTextColor(PaletteColor(textColorIndex()));
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.TextOut(x, p.bottom, formatFixed(0, 0));
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(x, truncateToInt((p.top + p.bottom) * 0.5 - 10), formatFixed(50, 0));
    dc.TextOut(x, truncateToInt(p.height() * 0.25 - 10 + p.top), formatFixed(75, 0));
    dc.TextOut(x, truncateToInt(p.height() * 0.75 - 10 + p.top), formatFixed(25, 0));
    dc.TextOut(x, p.top, formatFixed(100, 0));
}

std::string TrendChart::legendValueText(int trace, std::int16_t decimals) const {
    const double value = legendValue(trace);
    if (!isTrace(trace) || legendFlag(trace) == 0) {
        return formatFixed(value, 1);
    }
    return decimals >= 1 && decimals <= 3 ? formatFixed(value, decimals) : formatFixed(value, 0);
}

void TrendChart::PaintAxis(platform::Canvas& dc, std::int16_t decimals) {
    PaintCursorLine(dc);
    PaintTimeTexts(dc);
    PaintMarkerLabels(dc);
    for (int k = 0; k < kTraces; ++k) {
        PaintLegendLabel(dc, k);
        PaintLegendReading(dc, k, decimals);
        PaintBoxLabel(dc, k);
    }
}

void TrendChart::PaintCursorLine(platform::Canvas& dc) {
    paintCursorLine(dc, PaletteColor(kRed));
}

void TrendChart::PaintTimeTexts(platform::Canvas& dc) {
    PaintCursorDate(dc);
    PaintTimeLabels(dc);
}

void TrendChart::PaintCursorDate(platform::Canvas& dc) {
    paintCursorDate(dc);
}

void TrendChart::PaintTimeLabels(platform::Canvas& dc) {
    paintTimeLabels(dc);
}

void TrendChart::PaintLegendLabel(platform::Canvas& dc, int trace) {
    if (isTrace(trace) && isVisible(trace) && legendsShown()) {
        paintLegendLabel(dc, trace, LegendMarker::Line);
    }
}

void TrendChart::PaintLegendReading(platform::Canvas& dc, int trace, std::int16_t decimals) {
    PaintLegendValue(dc, trace, decimals);
    PaintLegendUnits(dc, trace);
}

void TrendChart::PaintLegendValue(platform::Canvas& dc, int trace, std::int16_t decimals) {
    if (isTrace(trace) && isVisible(trace) && legendsShown()) {
        paintLegendValue(dc, trace, legendValueText(trace, decimals));
    }
}

void TrendChart::PaintLegendUnits(platform::Canvas& dc, int trace) {
    if (isTrace(trace) && isVisible(trace) && legendsShown()) {
        paintLegendUnits(dc, trace, 25);
    }
}

void TrendChart::PaintBoxLabel(platform::Canvas& dc, int trace) {
    if (!isTrace(trace) || !isVisible(trace) || !valueBoxPlaced_[index(trace)]) {
        return;
    }
    const PixelPoint box = valueBoxPosition(trace);
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.SetTextColor(PaletteColor(boxLabelColor_[index(trace)]));
    dc.TextOut(box.x, box.y - 5, boxLabel_[index(trace)]);
}

bool TrendChart::CursorLineCovered() const {
    return cursorLineCoveredByRestore();
}

void TrendChart::PaintTraces(platform::Canvas& dc, bool restart) {
    restoreBackground(dc, restart);
    const int from = samples_.drawnUpTo();
    for (int k = 0; k < kTraces; ++k) {
        if (isVisible(k)) {
            paintTrace(dc, k, from);
        }
    }
    // The steps from `from` on may cross the tick of the column before.
    paintMarkerTicks(dc, from - 1);
    samples_.setDrawnUpTo(samples_.count());
    dc.SelectPen(platform::whitePen());
}

void TrendChart::PaintNewSamples(platform::Canvas& dc) {
    const int from = samples_.drawnUpTo();
    if (from >= samples_.count()) {
        // No new steps, but perhaps a marker on the newest point.
        paintMarkerTicks(dc, from);
        return;
    }
    restoreBackground(dc, false);
    for (int k = 0; k < kTraces; ++k) {
        if (isVisible(k)) {
            // The column where the drawn steps end is shared with the new
            // steps: its rise or drop is drawn again with them, trace by
            // trace, so the trace on top there is the one a full paint puts
            // on top.
            paintTrace(dc, k, from - 1, true);
            paintTrace(dc, k, from);
        }
    }
    paintMarkerTicks(dc, from - 1);
    samples_.setDrawnUpTo(samples_.count());
    dc.SelectPen(platform::whitePen());
}

// A step line: each step runs flat at the previous sample's level and then
// drops or rises to the new one. It runs flat into an empty or out-of-range
// sample and resumes once two valid samples follow each other.
void TrendChart::paintTrace(platform::Canvas& dc, int trace, int from, bool riseOnly) {
    const PlotGeometry& p = plot();
    const int d = p.step();
    ScopedPen pen(dc, platform::solidPen(1, traceColor(trace)));
    const int end = riseOnly ? std::min(from + 1, samples_.count()) : samples_.count();
    for (int j = std::max(from, 1); j < end; ++j) {
        if (samples_.status(trace, j - 1) != SampleStatus::Valid) {
            continue;
        }
        const int previous = samples_.sample(trace, j - 1);
        const int current =
            samples_.status(trace, j) != SampleStatus::Valid ? previous : samples_.sample(trace, j);
        const int x = p.left + d * j;
        const int yPrevious = truncateToInt(previous * p.yScale + p.top);
        if (riseOnly) {
            dc.MoveTo(x + d, yPrevious);
        } else {
            dc.MoveTo(x, yPrevious);
            dc.LineTo(x + d, yPrevious);
        }
        dc.LineTo(x + d, truncateToInt(current * p.yScale + p.top));
    }
}

void TrendChart::AddMarker(std::string_view label, std::string_view tooltip) {
    samples_.addMarker(label, tooltip);
}

// One tick per column, kTickWidth pixels wide from the column's x to the
// right (inside the frame), rising kTickLength pixels from the time axis.
// Ticks are thin lines drawn the same way each time, so drawing one again
// over itself changes no pixel.
void TrendChart::paintMarkerTicks(platform::Canvas& dc, int from) {
    const std::vector<ChartMarker>& all = samples_.markers().all();
    if (all.empty()) {
        return;
    }
    const PlotGeometry& p = plot();
    const int d = p.step();
    ScopedPen pen(dc, platform::solidPen(1, PaletteColor(kViolet)));
    int lastColumn = -1;
    for (const ChartMarker& marker : all) {
        if (marker.column < from || marker.column == lastColumn) {
            continue;
        }
        lastColumn = marker.column;
        const int x = p.left + d * marker.column;
        if (x > p.right) {
            break;  // columns only grow from here
        }
        for (int dx = 0; dx < kTickWidth && (dx == 0 || x + dx < p.right); ++dx) {
            dc.MoveTo(x + dx, p.bottom - kTickLength);
            dc.LineTo(x + dx, p.bottom);
        }
    }
}

int TrendChart::markerLabelTop(int textHeight) const {
    return plot().bottom + 2 + textHeight;
}

// From the newest column to the oldest: a column shows its newest marker's
// label, centred under its tick, unless it would run into a label already
// shown to its right.
void TrendChart::PaintMarkerLabels(platform::Canvas& dc) {
    shownLabels_.clear();
    const std::vector<ChartMarker>& all = samples_.markers().all();
    if (all.empty()) {
        return;
    }
    constexpr int kGap = 6;
    const PlotGeometry& p = plot();
    const int d = p.step();
    const platform::TextMetrics metrics = dc.GetTextMetrics();
    const int top = markerLabelTop(metrics.tmHeight);
    dc.SetBkMode(platform::BkMode::Transparent);
    dc.SetTextAlign(platform::TA_CENTER | TA_TOP);
    // In the chart's text colour, as the time labels over them: violet
    // text does not read on every background a chart is painted on.
    dc.SetTextColor(PaletteColor(textColorIndex()));
    int leftmost = 0;
    bool any = false;
    int lastColumn = -1;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->column == lastColumn) {
            continue;
        }
        lastColumn = it->column;
        const int x = p.left + d * it->column;
        if (x > p.right || it->label.empty()) {
            continue;
        }
        const int width = dc.GetTextExtent(it->label).cx;
        const platform::TextOrigin origin =
            platform::alignedTextOrigin(platform::TA_CENTER | TA_TOP, x, top, width, metrics);
        if (any && origin.left + width + kGap > leftmost) {
            continue;
        }
        dc.TextOut(x, top, it->label);
        shownLabels_.push_back(
            {it->column, platform::PixelRect{origin.left, origin.top, origin.left + width,
                                             origin.top + metrics.tmHeight}});
        leftmost = origin.left;
        any = true;
    }
}

std::vector<ChartMarker> TrendChart::markersAt(int x, int y) const {
    for (const ShownLabel& label : shownLabels_) {
        const platform::PixelRect& r = label.rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return samples_.markers().inColumn(label.column);
        }
    }
    // Near a tick: a few pixels around it, from above it to just under the axis.
    constexpr int kReach = 3;
    const PlotGeometry& p = plot();
    if (y < p.bottom - kTickLength - kReach || y > p.bottom + kReach) {
        return {};
    }
    const int d = p.step();
    int best = -1;
    int bestDistance = kReach + 1;
    for (const ChartMarker& marker : samples_.markers().all()) {
        const int tickLeft = p.left + d * marker.column;
        if (tickLeft > p.right) {
            break;
        }
        const int tickRight = tickLeft + kTickWidth - 1;
        const int distance = x < tickLeft ? tickLeft - x : x > tickRight ? x - tickRight : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = marker.column;
        }
    }
    return best < 0 ? std::vector<ChartMarker>{} : samples_.markers().inColumn(best);
}

}  // namespace widgets
