/*
 * Turns the acceleration settings into pixel coordinates inside a chart's plot box. pixelScale
 * maps pressure steps across the box and fuel flow up it. slopeLine, lightOffLine, scheduleCurve
 * and operatingPoint all derive their points from that scale, and scheduleCurve builds on
 * scheduleHeights, which combines the three slopes at each step. Coordinates are truncated toward
 * zero, not rounded.
 */
#include "accel/schedule_curves.h"

#include <algorithm>

#include "settings/register_map.h"

namespace accel {

namespace {

int trunc(float value) {
    // The cast truncates toward zero, so -0.7 becomes 0 rather than -1.
    return static_cast<int>(value);
}

std::int32_t shown(const settings::SettingsImage& image, int word) {
    return settings::shownValue(word, image[static_cast<std::size_t>(word)]);
}

}  // namespace

ScheduleInputs scheduleInputsFrom(const settings::SettingsImage& image) {
    using namespace settings::word;
    ScheduleInputs in;
    in.slope = {shown(image, kAccelSlope1), shown(image, kAccelSlope2), shown(image, kAccelSlope3)};
    in.offset = {shown(image, kOffset1), shown(image, kOffset2), shown(image, kOffset3)};
    in.lightOff = shown(image, kLightOff);
    return in;
}

PixelScale pixelScale(const PlotBox& box, const ChartRange& range) {
    // Example: a box 400 wide and 320 tall with the full range gives x = 400 / 200 = 2 pixels per
    // step and y = 320 / 8000 = 0.04 pixels per PPH.
    return PixelScale{static_cast<float>(box.right - box.left) / static_cast<float>(range.points),
                      static_cast<float>(box.bottom - box.top) / static_cast<float>(range.flowMax)};
}

double slopeFlow(std::int32_t offset, std::int32_t slope, int i) {
    // Computed in double: offset 500 and slope 200 at step 50 give 500 + 5 * 200 * 0.1 = 600 PPH.
    return offset + (i * 0.1) * slope * 0.1;
}

std::vector<Point> slopeLine(const PlotBox& box, const ChartRange& range, std::int32_t offset,
                             std::int32_t slope) {
    const PixelScale s = pixelScale(box, range);
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(range.points) + 1);
    // The opening point sits at the offset on the left edge, which is also where step 0 lands, so
    // the line has points + 1 entries.
    points.push_back({box.left, trunc(box.bottom - s.y * static_cast<float>(offset))});
    for (int i = 0; i < range.points; ++i) {
        const float flow = static_cast<float>(slopeFlow(offset, slope, i));
        // Screen y grows downward, so more flow gives a smaller y. With x = 2, step 10 lands 20
        // pixels right of the left edge.
        points.push_back({trunc(box.left + i * s.x), trunc(box.bottom - s.y * flow)});
    }
    return points;
}

std::array<Point, 2> lightOffLine(const PlotBox& box, const ChartRange& range,
                                  std::int32_t lightOff) {
    const PixelScale s = pixelScale(box, range);
    const int y = trunc(box.bottom - s.y * static_cast<float>(lightOff));
    // The line ends at the last step, points - 1, not at the right edge: the full range at x = 2
    // ends 398 pixels from the left.
    return {Point{box.left, y}, Point{trunc(box.left + (range.points - 1) * s.x), y}};
}

std::vector<int> scheduleHeights(const PlotBox& box, const ChartRange& range,
                                 const ScheduleInputs& in) {
    const PixelScale s = pixelScale(box, range);
    // Light-off becomes a height once and is truncated once, so every step has the same floor.
    const int floor = trunc(s.y * static_cast<float>(in.lightOff));
    std::vector<int> heights;
    heights.reserve(static_cast<std::size_t>(range.points));
    for (int i = 0; i < range.points; ++i) {
        std::array<int, 3> p{};
        for (std::size_t k = 0; k < 3; ++k) {
            p[k] = trunc(s.y * static_cast<float>(slopeFlow(in.offset[k], in.slope[k], i)));
        }
        // Example: heights 40, 30 and 35 with floor 20 give max(min(40, 30), 35) = 35; if all
        // three fell below 20, the step would sit at 20.
        heights.push_back(std::max(std::max(std::min(p[0], p[1]), p[2]), floor));
    }
    return heights;
}

std::vector<Point> scheduleCurve(const PlotBox& box, const ChartRange& range,
                                 const ScheduleInputs& inputs) {
    const PixelScale s = pixelScale(box, range);
    const std::vector<int> heights = scheduleHeights(box, range, inputs);
    std::vector<Point> points;
    points.reserve(heights.size() + 1);
    // The curve opens at the left edge with the first step's height, so it has one more point than
    // heights; front() needs range.points above zero.
    points.push_back({box.left, box.bottom - heights.front()});
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // Heights are already whole pixels, so only x needs truncating here.
        points.push_back({trunc(box.left + static_cast<float>(i) * s.x), box.bottom - heights[i]});
    }
    return points;
}

std::array<Point, 2> operatingPoint(const PlotBox& box, const ChartRange& range,
                                    std::int32_t pressureTenths, std::int32_t flow) {
    const PixelScale s = pixelScale(box, range);
    // Pressure is cut to whole psig before scaling: 1237 tenths gives 123, so the dot moves across
    // in whole steps.
    const int p = static_cast<int>(pressureTenths * 0.1);
    const float x = p * s.x + box.left;
    const float y = box.bottom - static_cast<float>(flow) * s.y;
    // A one-pixel diagonal stroke ending at the point; drawn with a wide pen it shows as a dot
    // there.
    return {Point{trunc(x - 1), trunc(y - 1)}, Point{trunc(x), trunc(y)}};
}

}  // namespace accel
