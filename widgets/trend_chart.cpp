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
    paintCursorLine(dc, PaletteColor(kRed));
    paintCursorDate(dc);
    paintTimeLabels(dc);
    for (int k = 0; k < kTraces; ++k) {
        if (!isVisible(k)) {
            continue;
        }
        paintLegendEntry(dc, k, LegendMarker::Line, legendValueText(k, decimals), 25);
        if (!valueBoxPlaced_[index(k)]) {
            continue;
        }
        const PixelPoint box = valueBoxPosition(k);
        dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
        dc.SetTextColor(PaletteColor(boxLabelColor_[index(k)]));
        dc.TextOut(box.x, box.y - 5, boxLabel_[index(k)]);
    }
}

void TrendChart::PaintTraces(platform::Canvas& dc, bool restart) {
    restoreBackground(dc, restart);
    for (int k = 0; k < kTraces; ++k) {
        if (isVisible(k)) {
            paintTrace(dc, k);
        }
    }
    samples_.setDrawnUpTo(samples_.count());
    dc.SelectPen(platform::whitePen());
}

// A step line: each step runs flat at the previous sample's level and then
// drops or rises to the new one. It runs flat into an empty or out-of-range
// sample and resumes once two valid samples follow each other.
void TrendChart::paintTrace(platform::Canvas& dc, int trace) {
    const PlotGeometry& p = plot();
    const int d = p.step();
    ScopedPen pen(dc, platform::solidPen(1, traceColor(trace)));
    for (int j = std::max(samples_.drawnUpTo(), 1); j < samples_.count(); ++j) {
        if (samples_.status(trace, j - 1) != SampleStatus::Valid) {
            continue;
        }
        const int previous = samples_.sample(trace, j - 1);
        const int current =
            samples_.status(trace, j) != SampleStatus::Valid ? previous : samples_.sample(trace, j);
        const int x = p.left + d * j;
        const int yPrevious = truncateToInt(previous * p.yScale + p.top);
        dc.MoveTo(x, yPrevious);
        dc.LineTo(x + d, yPrevious);
        dc.LineTo(x + d, truncateToInt(current * p.yScale + p.top));
    }
}

}  // namespace widgets
