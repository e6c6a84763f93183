/*
 * Draws a horizontal bar gauge placed as fractions of the client area. SetSize and SetPosition
 * store the fractions and call relayout, which, once a client width is stored, snaps the width to
 * whole 8-pixel steps and then places the bar in pixels; Resize stores the client size and only
 * places. Paint draws the frame (ticks, band, title, empty bar) and then the reading (readout,
 * units, fill, markers), each mapping values onto left_ to right_ through xOf. Range, markers and
 * band are read at paint time, so the setters may come in any order before painting.
 */
#include "widgets/bar_gauge.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas_selection.h"
#include "widgets/number_text.h"
#include "widgets/palette.h"
#include "widgets/scaling.h"

namespace widgets {

using platform::ScopedBrush;
using platform::ScopedPen;

platform::FontSpec barGaugeFont() {
    return platform::FontSpec{"MS Sans Serif", 15, 200, 0x31};
}

BarGauge::BarGauge() : font_(barGaugeFont()) {}

bool BarGauge::SetSize(std::int16_t widthPct, std::int16_t heightPct) {
    widthFraction_ = fractionFromPercent(widthPct);
    heightFraction_ = fractionFromPercent(heightPct);
    relayout();
    // Always returns true.
    return true;
}

bool BarGauge::SetPosition(std::int16_t leftPct, std::int16_t topPct) {
    leftFraction_ = fractionFromPercent(leftPct);
    topFraction_ = fractionFromPercent(topPct);
    relayout();
    return true;
}

bool BarGauge::Resize(PackedSize size) {
    // A zero dimension keeps the stored client size and leaves the bar where it was.
    if (clientWidth(size) == 0 || clientHeight(size) == 0) {
        return false;
    }
    clientSize_ = size;
    place();
    return true;
}

void BarGauge::relayout() {
    const int w = clientWidth(clientSize_);
    if (w == 0) {
        return;
    }
    // Whole multiples of 8 pixels keep the ten tick steps even.
    widthFraction_ = std::trunc(w * widthFraction_ / 8) * 8 / w;
    place();
}

void BarGauge::place() {
    const int w = clientWidth(clientSize_);
    const int h = clientHeight(clientSize_);
    left_ = toPixel(w * leftFraction_);
    top_ = toPixel(h * topFraction_);
    // Right and bottom build on the already rounded left and top, so the width in pixels is the
    // truncated value of w x fraction.
    right_ = toPixel(left_ + std::trunc(w * widthFraction_));
    bottom_ = toPixel(top_ + std::trunc(h * heightFraction_));
}

bool BarGauge::SetTitle(std::string_view title) {
    if (title.size() > kMaxTitle) {
        return false;
    }
    title_ = title;
    return true;
}

bool BarGauge::SetUnits(std::string_view units) {
    if (units.size() > kMaxUnits) {
        return false;
    }
    units_ = units;
    return true;
}

bool BarGauge::SetRange(double min, double max) {
    // The negated comparison also refuses NaN bounds, and equal bounds are refused too, so the
    // range never has zero width.
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max)) {
        return false;
    }
    min_ = min;
    max_ = max;
    return true;
}

bool BarGauge::ShowScale(bool show) {
    showScale_ = show;
    return true;
}

bool BarGauge::SetZeroOrigin(bool zeroOrigin) {
    zeroOrigin_ = zeroOrigin;
    return true;
}

bool BarGauge::SetValueColor(std::int16_t color) {
    valueColor_ = color;
    return true;
}

bool BarGauge::SetLabelColor(std::int16_t color) {
    labelColor_ = color;
    return true;
}

bool BarGauge::SetMarker(double value, int k, std::int16_t color) {
    if (k < 0 || k >= kMarkers) {
        return false;
    }
    // A marker at or below the minimum is never drawn, so the zero-filled defaults stay hidden
    // while the minimum is 0 or more.
    marker_[static_cast<std::size_t>(k)] = value;
    markerColor_[static_cast<std::size_t>(k)] = color;
    return true;
}

bool BarGauge::SetBand(double low, double high, std::int16_t color) {
    bandLow_ = low;
    bandHigh_ = high;
    bandColor_ = color;
    return true;
}

int BarGauge::titleX(int left, int charWidth) {
    // Example: left 200 with 7-pixel characters gives 38; left 100 gives -62, which is held at 0.
    return std::max(0, left - charWidth - 155);
}

int BarGauge::xOf(double v) const {
    return valueToPixel(v, min_, max_, left_, right_);
}

// Where the fill starts when it grows from zero: the position of 0, kept on
// the bar when 0 lies outside the range.
int BarGauge::zeroOriginX() const {
    if (min_ >= 0) {
        return left_;
    }
    // Example: a range of -250 to 750 on a bar from 100 to 500 puts zero at 250 / 1000 x 400 + 100
    // = 200. A range lying entirely below zero maps past right_ and is held there.
    const int x = truncateToInt(std::fabs(min_) / (max_ - min_) * (right_ - left_) + left_);
    return std::min<int>(x, right_);
}

void BarGauge::Paint(double value, platform::Canvas& dc, std::int16_t fillColor,
                     std::int16_t decimals, bool oneDecimalTicks) {
    PaintFrame(dc, oneDecimalTicks);
    PaintReading(value, dc, fillColor, decimals);
}

void BarGauge::PaintFrame(platform::Canvas& dc, bool oneDecimalTicks) {
    const int cw = dc.GetTextMetrics().tmAveCharWidth;
    const platform::Color labelColor = PaletteColor(labelColor_);

    dc.SetBkMode(platform::BkMode::Transparent);
    dc.SetTextColor(labelColor);

    if (showScale_) {
        ScopedPen pen(dc, platform::solidPen(1, labelColor));
        // The step is truncated, so the 11 ticks end at left_ + 10 x step, which can fall short of
        // right_ when the width is not a multiple of 10.
        const int step = (right_ - left_) / 10;
        dc.SetTextAlign(platform::TA_CENTER | platform::TA_BOTTOM);
        for (int i = 0; i <= 10; ++i) {
            const int x = left_ + i * step;
            dc.MoveTo(x, top_ - 2);
            dc.LineTo(x, top_ - 7);
            dc.TextOut(x, top_ - 7,
                       formatScaleLabel(MapLinear(0, 10, min_, max_, i), oneDecimalTicks));
        }
    }

    {
        const platform::Color band = PaletteColor(bandColor_);
        ScopedPen pen(dc, platform::solidPen(1, band));
        ScopedBrush brush(dc, platform::solidBrush(band));
        // The band is drawn only when both of its ends lie inside the range, as an 8-pixel strip
        // under the bar.
        if (bandLow_ >= min_ && bandHigh_ <= max_) {
            dc.Rectangle(xOf(bandLow_), bottom_, xOf(bandHigh_), bottom_ + 8);
        }
    }

    dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    dc.TextOut(titleX(left_, cw), bottom_, title_);

    // The empty bar; the texts right of it never reach into it.
    ScopedPen pen(dc, platform::blackPen());
    ScopedBrush brush(dc, platform::solidBrush(kPanelBackground));
    dc.Rectangle(left_, top_, right_, bottom_);
}

void BarGauge::PaintReading(double value, platform::Canvas& dc, std::int16_t fillColor,
                            std::int16_t decimals) {
    PaintReadout(value, dc, decimals);
    PaintUnits(dc);
    PaintFill(value, dc, fillColor);
}

// The readout shows the value itself.
void BarGauge::PaintReadout(double value, platform::Canvas& dc, std::int16_t decimals) {
    const int cw = dc.GetTextMetrics().tmAveCharWidth;
    dc.SetBkMode(platform::BkMode::Transparent);
    dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    dc.SetTextColor(PaletteColor(valueColor_));
    // The readout starts one character right of the bar and the units start nine, which leaves
    // eight characters for the number.
    dc.TextOut(right_ + cw, bottom_, formatDecimals(value, decimals));
}

void BarGauge::PaintUnits(platform::Canvas& dc) {
    const int cw = dc.GetTextMetrics().tmAveCharWidth;
    dc.SetBkMode(platform::BkMode::Transparent);
    dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    dc.SetTextColor(PaletteColor(labelColor_));
    dc.TextOut(right_ + 9 * cw, bottom_, expandPercentSigns(units_));
}

// The bar shows the value within the range (an unreadable value as the
// minimum).
void BarGauge::PaintFill(double value, platform::Canvas& dc, std::int16_t fillColor) {
    // std::clamp needs min_ <= max_, which SetRange guarantees.
    const double barValue = std::isnan(value) ? min_ : std::clamp(value, min_, max_);
    {
        const platform::Color fill = PaletteColor(fillColor);
        ScopedPen pen(dc, platform::solidPen(1, fill));
        ScopedBrush brush(dc, platform::solidBrush(fill));
        const int xv = std::min<int>(xOf(barValue), right_);
        const int x0 = zeroOrigin_ ? zeroOriginX() : left_;
        // The one-pixel insets keep the fill inside the black outline that PaintFrame draws.
        dc.Rectangle(x0 + 1, top_ + 1, xv, bottom_ - 1);
    }

    for (std::size_t k = 0; k < kMarkers; ++k) {
        if (marker_[k] > min_) {
            ScopedPen pen(dc, platform::solidPen(1, PaletteColor(markerColor_[k])));
            const int x = xOf(marker_[k]);
            // Marker lines reach 7 pixels above and below the bar.
            dc.MoveTo(x, top_ - 7);
            dc.LineTo(x, bottom_ + 7);
        }
    }
}

}  // namespace widgets
