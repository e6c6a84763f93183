/*
 * Lays out and paints a round gauge on a platform canvas. The setters store sizes, texts, range
 * and zones; the three geometry setters each call relayout, which turns the packed client size and
 * the stored fractions into the centre, the bounding box and the tick and label points. PaintDial
 * draws the face from that state, and PaintNeedle draws the readout and pointer over it. Both map
 * values to dial angles through the current range and find points with dialPoint.
 */
#include "widgets/dial_gauge.h"

#include <cmath>

#include "platform/canvas_selection.h"
#include "widgets/number_text.h"
#include "widgets/palette.h"
#include "widgets/scaling.h"

namespace widgets {

using platform::ScopedPen;
using platform::TA_BOTTOM;
using platform::TA_CENTER;
using platform::TA_LEFT;
using platform::TA_RIGHT;
using platform::TA_TOP;

namespace {

// Degrees become radians with this value in dialPoint.
constexpr double kPi = 3.14159;
// The whole scale spans 0 to this many dial degrees; values, zones and ticks are all mapped into
// it.
constexpr double kScaleDegrees = 300.0;
// The dark ink of ticks and units, a hair off black.
constexpr platform::Color kInk = platform::rgb(7, 0, 0);

// One entry per scale label: the text alignment and an extra vertical shift in pixels added to the
// label point.
struct LabelPlacement {
    unsigned align;
    int yOffset;
};

// Labels sit inside the scale and lean away from it: left-aligned on the
// left side, right-aligned on the right, centred at the top and the ends.
constexpr std::array<LabelPlacement, 11> kLabelPlacement{{
    {TA_CENTER | TA_BOTTOM, 0},
    {TA_LEFT | TA_BOTTOM, 0},
    {TA_LEFT | TA_TOP, -8},
    {TA_LEFT | TA_TOP, 0},
    {TA_CENTER | TA_TOP, 0},
    {TA_CENTER | TA_TOP, 0},
    {TA_CENTER | TA_TOP, 0},
    {TA_RIGHT | TA_TOP, 0},
    {TA_RIGHT | TA_TOP, -8},
    {TA_RIGHT | TA_BOTTOM, 0},
    {TA_CENTER | TA_BOTTOM, 0},
}};

}  // namespace

// Every gauge copies this font in its constructor; font() hands it back.
platform::FontSpec dialGaugeFont() {
    return platform::FontSpec{"Verdana", 15, 100, 0x01};
}

// Dial angle 0 becomes 120 degrees in screen terms, where y grows downwards. Angle 0 gives cos
// -0.5 and sin 0.87 (lower left), 150 gives 270 degrees (straight up), and 300 gives 60 degrees
// (lower right). Each offset goes through truncateToInt before the centre is added.
DialPoint dialPoint(int centreX, int centreY, double angle, double radius) {
    const double theta = (angle + 120) * kPi / 180;
    return DialPoint{centreX + truncateToInt(std::cos(theta) * radius),
                     centreY + truncateToInt(std::sin(theta) * radius)};
}

// All three zone colours start the same, so a zone set without a colour change still has one.
DialGauge::DialGauge() : font_(dialGaugeFont()) {
    zoneColor_.fill(platform::rgb(0, 128, 0));
}

// Like SetCentre and Resize, this always returns true and recomputes the geometry at once.
bool DialGauge::SetDialSize(std::int16_t pct) {
    sizeFraction_ = fractionFromPercent(pct);
    relayout();
    return true;
}

bool DialGauge::SetCentre(std::int16_t xPct, std::int16_t yPct) {
    centreXFraction_ = fractionFromPercent(xPct);
    centreYFraction_ = fractionFromPercent(yPct);
    relayout();
    return true;
}

bool DialGauge::Resize(PackedSize size) {
    size_ = size;
    relayout();
    return true;
}

// With width 400 and the default fractions of 0.5, the centre x comes from 200 and r from 400 ×
// 0.5 × 0.25 = 50. This gives a box from 150 to 250 and a diameter of 100. Before Resize the
// stored size is 0, so every point collapses onto the origin.
void DialGauge::relayout() {
    const int w = clientWidth(size_);
    const int h = clientHeight(size_);
    centreX_ = toPixel(w * centreXFraction_);
    centreY_ = toPixel(h * centreYFraction_);
    // The radius follows the width alone; the caller sizes the dial so that
    // it fits the height.
    const int r = toPixel(w * sizeFraction_ * 0.25);
    left_ = toPixel(centreX_ - r);
    right_ = toPixel(centreX_ + r);
    top_ = toPixel(centreY_ - r);
    bottom_ = toPixel(centreY_ + r);

    // s is half the diameter, the radius all tick and label distances are fractions of.
    const int s = diameter() / 2;
    // i runs 0 to 100 at 3 degrees a step, covering 0 to 300. Every fifth tick (each 15 degrees,
    // 21 in all) is major and starts further in, at 0.82 instead of 0.89 of the radius.
    for (std::size_t i = 0; i < kTicks; ++i) {
        const double a = 3.0 * static_cast<double>(i);
        const bool major = i % 5 == 0;
        ticks_[i] = Tick{at(a, (major ? 0.82 : 0.89) * s), at(a, 0.95 * s)};
    }
    // The eleven labels sit every 30 degrees, on every tenth tick, at 0.8 of the radius, just
    // inside the major ticks.
    for (std::size_t k = 0; k < kLabels; ++k) {
        labelPoints_[k] = at(30.0 * static_cast<double>(k), 0.8 * s);
    }
}

// A text that is too long leaves the old one in place, yet the call still returns true.
bool DialGauge::SetTitles(std::string_view title, std::string_view subtitle, bool titleInside,
                          std::int16_t titleColor) {
    if (title.size() < kTitleLimit) {
        title_ = title;
    }
    if (subtitle.size() < kTitleLimit) {
        subtitle_ = subtitle;
    }
    titleInside_ = titleInside;
    titleColor_ = titleColor;
    return true;
}

// Longer units are refused with false, and the old units stay.
bool DialGauge::SetUnits(std::string_view units) {
    if (units.size() > kMaxUnits) {
        return false;
    }
    units_ = units;
    return true;
}

bool DialGauge::SetRange(double min, double max) {
    // The negated comparison also refuses NaN bounds; an empty range such as 5 to 5 is refused
    // too.
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max)) {
        return false;
    }
    min_ = min;
    max_ = max;
    return true;
}

// Zone n writes bounds n-1 and n, so zone 2 rewrites the upper bound of zone 1. With range 0 to
// 100, zones 0–60, 60–85 and 85–100 give bounds 0, 180, 255 and 300 degrees.
bool DialGauge::SetZone(double from, double to, int zone, std::int16_t color) {
    if (zone < 1 || zone > 3) {
        return false;
    }
    const auto n = static_cast<std::size_t>(zone);
    zoneBound_[n - 1] = MapLinear(min_, max_, 0, kScaleDegrees, from);
    zoneBound_[n] = MapLinear(min_, max_, 0, kScaleDegrees, to);
    zoneColor_[n - 1] = PaletteColor(color);
    return true;
}

double DialGauge::needleAngle(double value) const {
    return MapLinear(min_, max_, 0, kScaleDegrees, value);
}

DialPoint DialGauge::at(double angle, double radius) const {
    return dialPoint(centreX_, centreY_, angle, radius);
}

// The face is drawn from the back forwards: rim and fill, hub, zones, units, labels, ticks, then
// the title. Nothing here draws the needle.
void DialGauge::PaintDial(platform::Canvas& dc, bool oneDecimalLabels) {
    const int d = diameter();
    const platform::Pen rimPen = platform::solidPen(2, platform::rgb(0, 0, 0));

    dc.SelectBrush(platform::solidBrush(kPanelBackground));
    dc.SelectPen(rimPen);
    dc.Ellipse(left_, top_, right_, bottom_);

    dc.SelectBrush(platform::blackBrush());
    // The hub's half-width is 5% of the diameter, so the hub is a tenth of the dial across.
    const int f = truncateToInt(d * 0.05);
    dc.Ellipse(centreX_ - f, centreY_ - f, centreX_ + f, centreY_ + f);

    // Zones are drawn counter-clockwise from their upper bound back to their
    // lower bound, which is the stretch of scale they cover.
    const int r = truncateToInt(d * 0.47);
    for (std::size_t n = 1; n <= 3; ++n) {
        // A zone is skipped when its bounds are not in increasing order or its upper bound is 0.
        // Zones never set keep both bounds at 0 and so are not drawn.
        if (zoneBound_[n - 1] < zoneBound_[n] && zoneBound_[n] != 0) {
            ScopedPen pen(dc, platform::solidPen(5, zoneColor_[n - 1]));
            const DialPoint start = at(zoneBound_[n], r);
            const DialPoint end = at(zoneBound_[n - 1], r);
            dc.Arc(centreX_ + r, centreY_ + r, centreX_ - r, centreY_ - r, start.x, start.y, end.x,
                   end.y);
        }
    }

    dc.SetBkColor(PaletteColor(kSilver));
    dc.SetTextColor(kInk);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut(centreX_, truncateToInt(centreY_ + 0.36 * d), units_);

    dc.SelectPen(platform::blackPen());
    for (int k = 0; k <= 10; ++k) {
        // The end labels take min_ and max_ directly; only the nine between are interpolated. For
        // a range of 0 to 1500 the labels read 0, 150, … 1500.
        const double label = k == 0 ? min_ : k == 10 ? max_ : min_ + (max_ - min_) * k / 10;
        const LabelPlacement& place = kLabelPlacement[static_cast<std::size_t>(k)];
        const DialPoint p = labelPoints_[static_cast<std::size_t>(k)];
        dc.SetTextAlign(place.align);
        dc.TextOut(p.x, p.y + place.yOffset, formatScaleLabel(label, oneDecimalLabels));
    }

    {
        // The ticks use a thin ink pen only inside this block; the black pen selected for the
        // labels is the one in effect outside it.
        ScopedPen pen(dc, platform::solidPen(1, kInk));
        for (const Tick& tick : ticks_) {
            dc.MoveTo(tick.inner.x, tick.inner.y);
            dc.LineTo(tick.outer.x, tick.outer.y);
        }
    }

    // The inside title sits a quarter of the diameter above the centre; the subtitle goes 16
    // pixels under it.
    if (titleInside_) {
        dc.SetBkColor(PaletteColor(kSilver));
        dc.SetTextColor(PaletteColor(titleColor_));
        dc.SetTextAlign(TA_CENTER | TA_TOP);
        const int y = truncateToInt(centreY_ - 0.25 * d);
        dc.TextOut(centreX_, y, title_);
        if (!subtitle_.empty()) {
            dc.TextOut(centreX_, y + 16, subtitle_);
        }
    } else {
        // A black title bar above the dial, drawn with the hub's black brush.
        dc.Rectangle(left_, top_ - 2, right_, top_ - 20);
        // The bar's text uses the bar's colour as background, so it reads against the black
        // rectangle.
        dc.SetBkColor(PaletteColor(kBlack));
        dc.SetTextColor(PaletteColor(titleColor_));
        dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
        dc.TextOut(centreX_, top_ - 5, title_);
    }

    // The face leaves the white pen selected, as PaintPointer does after drawing.
    dc.SelectPen(platform::whitePen());
}

// The readout is drawn before the pointer, so the pointer lies over it where they meet.
void DialGauge::PaintNeedle(double value, platform::Canvas& dc, std::int16_t decimals) {
    PaintReadout(value, dc, decimals);
    PaintPointer(value, dc);
}

void DialGauge::PaintReadout(double value, platform::Canvas& dc, std::int16_t decimals) {
    dc.SetBkColor(PaletteColor(kSilver));
    dc.SetTextColor(PaletteColor(kBlue));
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    // The readout sits a tenth of the diameter below the centre, between the hub and the units.
    dc.TextOut(centreX_, truncateToInt(centreY_ + 0.1 * diameter()),
               formatDecimals(value, decimals));
}

// The tip reaches 0.97 of the radius, past the outer ends of the ticks at 0.95.
void DialGauge::PaintPointer(double value, platform::Canvas& dc) {
    const int s = diameter() / 2;
    const double a = needleAngle(value);
    dc.SelectPen(platform::solidPen(2, platform::rgb(0, 0, 0)));
    const DialPoint tip = at(a, 0.97 * s);
    dc.MoveTo(centreX_, centreY_);
    dc.LineTo(tip.x, tip.y);
    dc.SelectPen(platform::whitePen());
}

}  // namespace widgets
