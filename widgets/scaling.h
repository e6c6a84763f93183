#pragma once

// Value mapping and the conversions from doubles to pixels and integers that
// every widget shares. Nothing here rounds: conversions truncate toward zero.

#include <cstdint>

namespace widgets {

// Maps x from [x0, x1] onto [y0, y1] without clamping; reversed intervals are
// fine. When x0 == x1 the result is the midpoint of [y0, y1], whatever x is.
double MapLinear(double x0, double x1, double y0, double y1, double x);

// Truncates toward zero into the signed 16-bit pixel range. Values beyond it
// (and infinities) stop at its ends instead of wrapping; NaN gives 0.
std::int16_t toPixel(double value);

// Truncates toward zero into the int range, with the same saturation.
int truncateToInt(double value);

// The position of v between the edges left and right for the range
// [min, max]: trunc((v - min) * ((right - left) / (max - min)) + left).
std::int16_t valueToPixel(double v, double min, double max, int left, int right);

// Layout fractions are set as whole percentages.
constexpr double fractionFromPercent(std::int16_t percent) {
    return percent / 100.0;
}

}  // namespace widgets
