#include "widgets/scaling.h"

#include <cmath>
#include <limits>

namespace widgets {

namespace {

template <typename Int>
Int saturatingTruncate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    if (truncated >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(truncated);
}

}  // namespace

double MapLinear(double x0, double x1, double y0, double y1, double x) {
    if (x0 != x1) {
        const double slope = (y1 - y0) / (x1 - x0);
        return slope * x + (y1 - x1 * slope);
    }
    return (y0 + y1) / 2;
}

std::int16_t toPixel(double value) {
    return saturatingTruncate<std::int16_t>(value);
}

int truncateToInt(double value) {
    return saturatingTruncate<int>(value);
}

std::int16_t valueToPixel(double v, double min, double max, int left, int right) {
    return toPixel((v - min) * (static_cast<double>(right - left) / (max - min)) + left);
}

}  // namespace widgets
