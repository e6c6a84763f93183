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
    paintCursorDate(dc);
    paintTimeLabels(dc);
}

void TrendChart::PaintLegendLabel(platform::Canvas& dc, int trace) {
    if (isTrace(trace) && isVisible(trace)) {
        paintLegendLabel(dc, trace, LegendMarker::Line);
    }
}

void TrendChart::PaintLegendReading(platform::Canvas& dc, int trace, std::int16_t decimals) {
    if (isTrace(trace) && isVisible(trace)) {
        paintLegendReading(dc, trace, legendValueText(trace, decimals), 25);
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
    for (int k = 0; k < kTraces; ++k) {
        if (isVisible(k)) {
            paintTrace(dc, k, samples_.drawnUpTo());
        }
    }
    samples_.setDrawnUpTo(samples_.count());
    dc.SelectPen(platform::whitePen());
}

void TrendChart::PaintNewSamples(platform::Canvas& dc) {
    const int from = samples_.drawnUpTo();
    if (from >= samples_.count()) {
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

}  // namespace widgets
