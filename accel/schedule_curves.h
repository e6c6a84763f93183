#pragma once

// The arithmetic of the acceleration views: slope lines, the light-off line,
// the schedule curve and the operating points, in the pixels of a chart's
// plot rectangle. Single-precision scales and truncated coordinates, as the
// views have always drawn them.

#include <array>
#include <cstdint>
#include <vector>

#include "settings/settings_image.h"

namespace accel {

// The acceleration settings, sign-extended: slopes and offsets are 16-bit
// two's complement, so a stored 65436 is an offset of -100.
struct ScheduleInputs {
    std::array<std::int32_t, 3> slope{};
    std::array<std::int32_t, 3> offset{};
    std::int32_t lightOff = 0;
};

ScheduleInputs scheduleInputsFrom(const settings::SettingsImage& image);

struct PlotBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Fuel flow from 0 to flowMax up the plot; pressure steps 0 to points - 1
// across it.
struct ChartRange {
    double flowMax = 8000;
    int points = 200;
};

inline constexpr ChartRange kFullRange{8000, 200};
inline constexpr ChartRange kZoomedRange{2000, 50};

struct PixelScale {
    float x = 0;  // pixels per pressure step
    float y = 0;  // pixels per PPH
};

PixelScale pixelScale(const PlotBox& box, const ChartRange& range);

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(Point, Point) = default;
};

// The fuel flow a slope line allows at pressure step i: offset + slope * i / 100.
double slopeFlow(std::int32_t offset, std::int32_t slope, int i);

// A slope line as drawn: the start at the offset, then one point per
// pressure step.
std::vector<Point> slopeLine(const PlotBox& box, const ChartRange& range, std::int32_t offset,
                             std::int32_t slope);

// The light-off line across the plot: two points.
std::array<Point, 2> lightOffLine(const PlotBox& box, const ChartRange& range,
                                  std::int32_t lightOff);

// The height above the bottom edge, in pixels, of the schedule at each of
// the range's pressure steps: the larger of the two lower slopes' minimum
// and the third slope, never below light-off.
std::vector<int> scheduleHeights(const PlotBox& box, const ChartRange& range,
                                 const ScheduleInputs& inputs);
std::vector<Point> scheduleCurve(const PlotBox& box, const ChartRange& range,
                                 const ScheduleInputs& inputs);

// The short stroke of a wide pen that shows an operating point as a dot:
// pressure in tenths of psig (truncated to whole psig), flow in PPH.
std::array<Point, 2> operatingPoint(const PlotBox& box, const ChartRange& range,
                                    std::int32_t pressureTenths, std::int32_t flow);

}  // namespace accel
