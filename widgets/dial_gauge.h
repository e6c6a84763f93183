#pragma once

// The round dial: a 300-degree scale of 101 ticks and eleven labels, up to
// three coloured zones as thick arcs inside the scale, a hub, the units under
// it, the title inside the dial or in a black bar above it, and a needle with
// a digital readout. Painting the face erases the needle, so a full repaint is
// always PaintDial and then PaintNeedle.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "widgets/client_size.h"

namespace widgets {

platform::FontSpec dialGaugeFont();

struct DialPoint {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(DialPoint, DialPoint) = default;
};

// The point at dial angle `angle` (0 = lowest value at the lower left, 150
// straight up, 300 = highest value at the lower right, clockwise) and
// distance `radius` from the centre.
DialPoint dialPoint(int centreX, int centreY, double angle, double radius);

class DialGauge {
  public:
    static constexpr std::size_t kTitleLimit = 25;  // titles must be shorter
    static constexpr std::size_t kMaxUnits = 14;

    DialGauge();
    virtual ~DialGauge() = default;

    bool SetDialSize(std::int16_t pct);
    bool SetCentre(std::int16_t xPct, std::int16_t yPct);
    // Computes the geometry for any size, zero included.
    bool Resize(PackedSize size);

    // Each text is taken only when shorter than 25 characters; the flag and
    // the colour are always taken. The subtitle is drawn as a second line
    // under an inside title when it is not empty.
    bool SetTitles(std::string_view title, std::string_view subtitle, bool titleInside,
                   std::int16_t titleColor);
    bool SetUnits(std::string_view units);
    // Only a finite range with max > min is taken. Zones keep the angles they
    // were set with, so set the range first.
    bool SetRange(double min, double max);
    // Zone 1, 2 or 3 from `from` to `to` (value units); adjacent zones share
    // their boundary. Any other zone number is refused.
    bool SetZone(double from, double to, int zone, std::int16_t color);

    void PaintDial(platform::Canvas& dc, bool oneDecimalLabels);
    // No clamping: a value outside the range points past the ends of the scale.
    void PaintNeedle(double value, platform::Canvas& dc, std::int16_t decimals);
    // The needle's two parts, in the order it paints them: the readout under
    // the hub and the pointer.
    void PaintReadout(double value, platform::Canvas& dc, std::int16_t decimals);
    void PaintPointer(double value, platform::Canvas& dc);

    int centreX() const { return centreX_; }
    int centreY() const { return centreY_; }
    int left() const { return left_; }
    int right() const { return right_; }
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    int diameter() const { return right_ - left_; }
    double zoneBound(int i) const { return zoneBound_.at(static_cast<std::size_t>(i)); }
    double needleAngle(double value) const;
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::string& units() const { return units_; }
    const platform::FontSpec& font() const { return font_; }

  private:
    void relayout();
    DialPoint at(double angle, double radius) const;

    static constexpr std::size_t kTicks = 101;
    static constexpr std::size_t kLabels = 11;
    struct Tick {
        DialPoint inner;
        DialPoint outer;
    };

    bool titleInside_ = true;
    std::int16_t titleColor_ = 0;
    std::int16_t centreX_ = 0;
    std::int16_t left_ = 0;
    std::int16_t right_ = 0;
    std::int16_t centreY_ = 0;
    std::int16_t top_ = 0;
    std::int16_t bottom_ = 0;
    PackedSize size_ = 0;
    double sizeFraction_ = 0.5;
    double centreXFraction_ = 0.5;
    double centreYFraction_ = 0.5;
    double min_ = 0.0;
    double max_ = 300.0;
    std::array<double, 4> zoneBound_{};
    std::array<platform::Color, 3> zoneColor_;
    std::string title_ = "Gauge";
    std::string subtitle_;
    std::string units_ = "Units";
    platform::FontSpec font_;
    // The scale only moves with the geometry, so its points are worked out
    // once per layout rather than in every paint.
    std::array<Tick, kTicks> ticks_{};
    std::array<DialPoint, kLabels> labelPoints_{};
};

}  // namespace widgets
