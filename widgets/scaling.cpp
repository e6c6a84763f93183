/*
 * Implements the linear mapping between intervals and the value-to-pixel position, which saturates
 * through toPixel.
 */
#include "widgets/scaling.h"

namespace widgets {

double MapLinear(double x0, double x1, double y0, double y1, double x) {
    if (x0 != x1) {
        const double slope = (y1 - y0) / (x1 - x0);
        // The intercept is y1 - x1 * slope: mapping [0, 10] onto [0, 100], x = 5 gives 50.
        return slope * x + (y1 - x1 * slope);
    }
    return (y0 + y1) / 2;
}

std::int16_t valueToPixel(double v, double min, double max, int left, int right) {
    return toPixel((v - min) * (static_cast<double>(right - left) / (max - min)) + left);
}

}  // namespace widgets
