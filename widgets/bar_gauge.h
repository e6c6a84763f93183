#pragma once

// The horizontal bar gauge: a tick scale above the bar, the bar filled from
// its origin to the live value, the title to the left and a digital readout
// with units to the right. It keeps no history; each paint gets the value.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "widgets/client_size.h"

namespace widgets {

// The font a bar gauge is made with (selected by callers that want it; the
// paint draws with whatever font the canvas has).
platform::FontSpec barGaugeFont();

class BarGauge {
  public:
    static constexpr int kMarkers = 4;
    static constexpr std::size_t kMaxTitle = 24;
    static constexpr std::size_t kMaxUnits = 14;

    BarGauge();
    virtual ~BarGauge() = default;

    // Fractions of the client area, set as whole percentages. The width is
    // snapped to a multiple of 8 pixels once the client size is known.
    bool SetSize(std::int16_t widthPct, std::int16_t heightPct);
    bool SetPosition(std::int16_t leftPct, std::int16_t topPct);
    // Places the bar for a new client size; a zero width or height (a
    // minimised window) changes nothing.
    bool Resize(PackedSize size);

    // Texts that are too long are refused and the previous text stays.
    bool SetTitle(std::string_view title);
    bool SetUnits(std::string_view units);
    // Only a finite range with max > min is taken.
    bool SetRange(double min, double max);
    bool ShowScale(bool show);
    bool SetZeroOrigin(bool zeroOrigin);
    bool SetValueColor(std::int16_t color);
    bool SetLabelColor(std::int16_t color);
    // k = 0 ... 3; any other k is refused.
    bool SetMarker(double value, int k, std::int16_t color);
    bool SetBand(double low, double high, std::int16_t color);

    // Draws the gauge for `value`: the bar is clamped to the range, the
    // readout shows the value itself with the decimals code.
    void Paint(double value, platform::Canvas& dc, std::int16_t fillColor, std::int16_t decimals,
               bool oneDecimalTicks);
    // Paint in two halves, for callers that keep what does not move: the
    // frame (scale, band, title and the empty bar) depends only on the
    // layout and the range; the reading (readout, units, fill and markers)
    // on the value. Paint is the frame and then the reading.
    void PaintFrame(platform::Canvas& dc, bool oneDecimalTicks);
    void PaintReading(double value, platform::Canvas& dc, std::int16_t fillColor,
                      std::int16_t decimals);
    // The reading in its parts, in the order it paints them: the readout,
    // the units beside it, and the fill with the markers.
    void PaintReadout(double value, platform::Canvas& dc, std::int16_t decimals);
    void PaintUnits(platform::Canvas& dc);
    void PaintFill(double value, platform::Canvas& dc, std::int16_t fillColor);

    int left() const { return left_; }
    int right() const { return right_; }
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    double min() const { return min_; }
    double max() const { return max_; }
    const std::string& title() const { return title_; }
    const std::string& units() const { return units_; }
    const platform::FontSpec& font() const { return font_; }

    // Where the title starts: left of the bar by the readout's margin, but
    // never left of the client area.
    static int titleX(int left, int charWidth);

  private:
    void relayout();
    void place();
    int xOf(double v) const;
    int zeroOriginX() const;

    std::int16_t left_ = 0;
    std::int16_t right_ = 0;
    std::int16_t top_ = 0;
    std::int16_t bottom_ = 0;
    bool showScale_ = true;
    bool zeroOrigin_ = false;
    std::int16_t bandColor_ = 0;
    std::array<std::int16_t, kMarkers> markerColor_{};
    std::int16_t valueColor_ = 10;
    std::int16_t labelColor_ = 10;
    PackedSize clientSize_ = 0;
    std::array<double, kMarkers> marker_{};
    double widthFraction_ = 0.5;
    double heightFraction_ = 0.5;
    double leftFraction_ = 0.5;
    double topFraction_ = 0.5;
    double min_ = 0.0;
    double max_ = 1000.0;
    double bandLow_ = 0.0;
    double bandHigh_ = 0.0;
    std::string title_ = "Bar";
    std::string units_ = "Units";
    platform::FontSpec font_;
};

}  // namespace widgets
