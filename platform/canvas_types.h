#pragma once

// The values that drawing calls take and return: colours, pens, brushes,
// fonts, text alignment and text metrics. Plain values with no Qt in them, so
// the widgets and their tests can use them without a paint device.

#include <cstdint>
#include <string>

namespace platform {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(Color, Color) = default;
};

constexpr Color rgb(int red, int green, int blue) {
    return Color{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                 static_cast<std::uint8_t>(blue)};
}

// Text alignment flags: one horizontal and one vertical flag or'ed together.
// The reference point of TextOut is the left, right or centre of the text and
// the top or bottom of its character cell.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;

// Whether text fills its cell with the background colour first.
enum class BkMode { Transparent = 1, Opaque = 2 };

// A solid pen. Width 0 and 1 both draw one pixel wide; wider pens have round
// ends and joins. A null pen draws no outline.
struct Pen {
    int width = 1;
    Color color{};
    bool null = false;

    friend constexpr bool operator==(const Pen&, const Pen&) = default;
};

constexpr Pen solidPen(int width, Color color) {
    return Pen{width, color, false};
}
constexpr Pen whitePen() {
    return solidPen(1, rgb(255, 255, 255));
}
constexpr Pen blackPen() {
    return solidPen(1, rgb(0, 0, 0));
}
constexpr Pen nullPen() {
    return Pen{1, Color{}, true};
}

// A solid brush; a hollow brush fills nothing.
struct Brush {
    Color color{};
    bool hollow = false;

    friend constexpr bool operator==(const Brush&, const Brush&) = default;
};

constexpr Brush solidBrush(Color color) {
    return Brush{color, false};
}
constexpr Brush whiteBrush() {
    return solidBrush(rgb(255, 255, 255));
}
constexpr Brush blackBrush() {
    return solidBrush(rgb(0, 0, 0));
}
constexpr Brush lightGreyBrush() {
    return solidBrush(rgb(192, 192, 192));
}
constexpr Brush hollowBrush() {
    return Brush{Color{}, true};
}

// A logical font: the face name, the character cell height in pixels (a
// negative height is the em height instead, 0 the default), the weight on the
// 100 ... 900 scale (0 = regular) and the pitch-and-family byte.
struct FontSpec {
    std::string face;
    int height = 0;
    int weight = 0;
    std::uint8_t pitchAndFamily = 0;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The font every canvas starts with: a bold proportional sans of cell height 16.
FontSpec systemFont();
// The fixed-pitch font for columns of values.
FontSpec ansiFixedFont();

struct TextMetrics {
    int tmHeight = 0;  // character cell height: ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
    // Bit 0 set means variable pitch, as the pitch-and-family byte of text
    // metrics has always (confusingly) meant.
    std::uint8_t tmPitchAndFamily = 0;

    friend constexpr bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

struct TextExtent {
    int cx = 0;
    int cy = 0;
};

// The top-left corner of a text cell `width` wide whose aligned point is
// (x, y), under the text alignment flags: left, right or centre; top, bottom
// or baseline.
struct TextOrigin {
    int left = 0;
    int top = 0;
};
constexpr TextOrigin alignedTextOrigin(unsigned align, int x, int y, int width,
                                       const TextMetrics& metrics) {
    TextOrigin origin{x, y};
    if ((align & TA_CENTER) == TA_RIGHT) {
        origin.left = x - width;
    } else if ((align & TA_CENTER) == TA_CENTER) {
        origin.left = x - width / 2;
    }
    if ((align & TA_BASELINE) == TA_BOTTOM) {
        origin.top = y - metrics.tmHeight;
    } else if ((align & TA_BASELINE) == TA_BASELINE) {
        origin.top = y - metrics.tmAscent;
    }
    return origin;
}

}  // namespace platform
