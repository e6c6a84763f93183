#pragma once

// Value mapping and the conversions from doubles to pixels and integers that
// every widget shares. Nothing here rounds: conversions truncate toward zero.

#include <cmath>
#include <cstdint>
#include <limits>

namespace widgets {

namespace detail {

template <typename Int>
constexpr Int saturatingTruncate(double value) {
    if (value != value) {  // NaN
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);  // truncates toward zero
}

}  // namespace detail

// Maps x from [x0, x1] onto [y0, y1] without clamping; reversed intervals are
// fine. When x0 == x1 the result is the midpoint of [y0, y1], whatever x is.
double MapLinear(double x0, double x1, double y0, double y1, double x);

// Truncates toward zero into the signed 16-bit pixel range. Values beyond it
// (and infinities) stop at its ends instead of wrapping; NaN gives 0.
inline std::int16_t toPixel(double value) {
    return detail::saturatingTruncate<std::int16_t>(value);
}

// Truncates toward zero into the int range, with the same saturation.
inline int truncateToInt(double value) {
    return detail::saturatingTruncate<int>(value);
}

// The position of v between the edges left and right for the range
// [min, max]: trunc((v - min) * ((right - left) / (max - min)) + left).
std::int16_t valueToPixel(double v, double min, double max, int left, int right);

// Layout fractions are set as whole percentages.
constexpr double fractionFromPercent(std::int16_t percent) {
    return percent / 100.0;
}

}  // namespace widgets
