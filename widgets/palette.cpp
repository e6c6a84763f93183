#include "widgets/palette.h"

#include <array>

namespace widgets {

namespace {

using platform::rgb;

constexpr std::array<platform::Color, 14> kPalette{
    rgb(0, 0, 0),        // 0: not a colour, black
    rgb(255, 0, 0),      // red
    rgb(0, 128, 0),      // green
    rgb(0, 255, 0),      // lime
    rgb(250, 250, 0),    // yellow
    rgb(0, 0, 255),      // blue
    rgb(0, 255, 255),    // cyan
    rgb(128, 128, 128),  // grey
    rgb(97, 97, 97),     // dark grey
    rgb(192, 192, 192),  // silver
    rgb(0, 0, 0),        // black
    rgb(255, 255, 255),  // white
    rgb(128, 0, 0),      // maroon
    rgb(187, 91, 198),   // violet
};

}  // namespace

platform::Color PaletteColor(int index) {
    const auto narrowed = static_cast<std::int16_t>(index);
    if (narrowed < 0 || narrowed >= static_cast<int>(kPalette.size())) {
        return rgb(0, 0, 0);
    }
    return kPalette[static_cast<std::size_t>(narrowed)];
}

}  // namespace widgets
