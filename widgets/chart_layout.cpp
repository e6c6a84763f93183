/*
 * Turns client-area fractions into pixels: layoutPlot places the plot, trims it to whole 20-pixel
 * units and derives the window and vertical scale, and placeByFractions places a single point.
 */
#include "widgets/chart_layout.h"

#include <algorithm>
#include <cmath>

#include "widgets/scaling.h"

namespace widgets {

PlotGeometry layoutPlot(PackedSize size, const PlotFractions& fractions) {
    const int w = clientWidth(size);
    const int h = clientHeight(size);
    PlotGeometry plot;
    plot.left = toPixel(w * fractions.left);
    plot.right = toPixel(w * fractions.width + plot.left);
    plot.top = toPixel(h * fractions.top);
    plot.bottom = toPixel(h * fractions.height + plot.top);

    // A 613-pixel span gives g = 30 and a width of 600; at 550 pixels or more the window is halved
    // to 300, two pixels per sample.
    const int g = std::max(0, (plot.right - plot.left) / 20);
    plot.right = toPixel(plot.left + 20.0 * g);
    plot.window = plot.right - plot.left;
    if (plot.window > 549) {
        plot.window /= 2;
    }
    plot.yScale = (plot.bottom - plot.top) / 10000.0;
    return plot;
}

PixelPoint placeByFractions(PackedSize size, FractionPoint fractions) {
    return PixelPoint{toPixel(clientWidth(size) * fractions.x),
                      toPixel(clientHeight(size) * fractions.y)};
}

}  // namespace widgets
