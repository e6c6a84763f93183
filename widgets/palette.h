#pragma once

// The widget palette: every colour a caller hands a widget is a small index
// into this fixed table.

#include <cstdint>

#include "platform/canvas_types.h"

namespace widgets {

enum PaletteIndex : std::int16_t {
    kRed = 1,
    kGreen = 2,
    kLime = 3,
    kYellow = 4,
    kBlue = 5,
    kCyan = 6,
    kGrey = 7,
    kDarkGrey = 8,
    kSilver = 9,
    kBlack = 10,
    kWhite = 11,
    kMaroon = 12,
    kViolet = 13,
};

// The index is taken as a signed 16-bit value; anything outside 1 ... 13 is
// black, never an error.
platform::Color PaletteColor(int index);

// The face of the gauges and the plot area of the charts (not in the palette).
inline constexpr platform::Color kPanelBackground = platform::rgb(230, 242, 242);

}  // namespace widgets
