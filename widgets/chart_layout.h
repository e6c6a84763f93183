#pragma once

// Where a chart's plot lies and how many samples fit across it. Pure maths,
// shared by the strip chart and the schedule chart.

#include <cstdint>

#include "widgets/client_size.h"

namespace widgets {

// Fractions of the client area. Until a caller sets the position, it lies far
// outside any window.
struct PlotFractions {
    double left = 50.0;
    double top = 50.0;
    double width = 0.25;
    double height = 0.2;
};

struct PlotGeometry {
    std::int16_t left = 50;
    std::int16_t right = 700;
    std::int16_t top = 25;
    std::int16_t bottom = 275;
    // Sample indices across the plot.
    int window = 10;
    // Pixels per unit of the 0 ... 10000 sample scale.
    double yScale = 0.025;

    // Pixels per sample: 1 on plots narrower than 550 pixels, else 2.
    int step() const { return right - left < 550 ? 1 : 2; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The plot is cut to a multiple of 20 pixels wide (a negative width counts as
// none); the window is that width, or half of it from 550 pixels on.
PlotGeometry layoutPlot(PackedSize size, const PlotFractions& fractions);

// A point placed by fractions of the client area.
struct FractionPoint {
    double x = 50.0;
    double y = 50.0;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
};

PixelPoint placeByFractions(PackedSize size, FractionPoint fractions);

}  // namespace widgets
