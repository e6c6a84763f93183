// The arithmetic of the acceleration views, as tables: slope lines, the
// schedule curve with its light-off floor, the operating points, and the
// sign extension of stored slopes and offsets.
#include "accel/schedule_curves.h"

#include <gtest/gtest.h>

#include "settings/register_map.h"

namespace {

using accel::ChartRange;
using accel::kFullRange;
using accel::kZoomedRange;
using accel::PlotBox;
using accel::Point;
using accel::ScheduleInputs;

// 800 x 800 pixels: 4 px per psig and 0.1 px per PPH in the full view.
constexpr PlotBox kBox{100, 50, 900, 850};

// Words above 32767 must come out as the word minus 65536, for slopes and offsets alike.
TEST(ScheduleCurves, StoredSlopesAndOffsetsAreSignExtended) {
    settings::SettingsImage image{};
    using namespace settings::word;
    image[kAccelSlope1] = 200;
    image[kOffset1] = 65436;      // -100
    image[kAccelSlope2] = 65535;  // -1
    image[kOffset2] = 32767;
    image[kAccelSlope3] = 32768;  // -32768
    image[kOffset3] = 0;
    image[kLightOff] = 400;
    const ScheduleInputs in = accel::scheduleInputsFrom(image);
    EXPECT_EQ(in.slope, (std::array<std::int32_t, 3>{200, -1, -32768}));
    EXPECT_EQ(in.offset, (std::array<std::int32_t, 3>{-100, 32767, 0}));
    EXPECT_EQ(in.lightOff, 400);
}

TEST(ScheduleCurves, SlopeLines) {
    struct Case {
        const char* what;
        ChartRange range;
        std::int32_t offset;
        std::int32_t slope;
        Point start;  // the move to the offset
        Point first;  // pressure step 0
        Point last;   // the last pressure step
    };
    // Flow is checked as offset + slope * pressure / 100. For the rising case, at step 199 that is
    // 1000 + 398 = 1398 PPH. The point is then x = 100 + 4 * 199 = 896 and y = 850 - 139.8,
    // truncated to 710.
    const Case cases[] = {
        {"rising", kFullRange, 1000, 200, {100, 750}, {100, 750}, {896, 710}},
        {"flat at the offset", kFullRange, 1000, 0, {100, 750}, {100, 750}, {896, 750}},
        {"negative offset below the plot", kFullRange, -100, 0, {100, 860}, {100, 860}, {896, 860}},
        {"negative slope", kFullRange, 2000, -1000, {100, 650}, {100, 650}, {896, 849}},
        {"beyond the top, not clipped", kFullRange, 9000, 0, {100, -50}, {100, -50}, {896, -50}},
        {"zoomed", kZoomedRange, 500, 400, {100, 650}, {100, 650}, {884, 571}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto line = accel::slopeLine(kBox, c.range, c.offset, c.slope);
        // One point per pressure step, plus the leading move to the offset.
        ASSERT_EQ(line.size(), static_cast<std::size_t>(c.range.points) + 1);
        EXPECT_EQ(line.front(), c.start);
        EXPECT_EQ(line[1], c.first);
        EXPECT_EQ(line.back(), c.last);
    }
    // -100 + 250 * 40 / 100 comes out exactly 0.
    EXPECT_DOUBLE_EQ(accel::slopeFlow(-100, 250, 40), 0.0);
    const auto lightOff = accel::lightOffLine(kBox, kFullRange, 500);
    // Light-off 500 PPH at 0.1 px per PPH sits 50 px above the bottom edge of 850.
    EXPECT_EQ(lightOff[0], (Point{100, 800}));
    EXPECT_EQ(lightOff[1], (Point{896, 800}));
}

TEST(ScheduleCurves, ScheduleCurveIsTheLargerOfTheLowerPairsMinimumAndTheThirdFlooredAtLightOff) {
    struct Case {
        const char* what;
        ScheduleInputs in;
        int step;
        int height;  // pixels above the bottom edge
    };
    // The second slope case at step 199: slope 1 gives 1199 and slope 2 gives 1900.5, so the lower
    // pair gives 1199. Slope 3 gives 1097, so the higher value, 1199, is kept. At 0.1 px per PPH
    // that is 119.9 px, truncated to 119.
    const Case cases[] = {
        {"no slopes, offsets below light-off: on the light-off line",
         {{0, 0, 0}, {100, 200, 300}, 500},
         0,
         50},
        {"no slopes, at the far end too", {{0, 0, 0}, {100, 200, 300}, 500}, 199, 50},
        {"lower of slopes 1 and 2", {{100, -50, 300}, {1000, 2000, 500}, 0}, 0, 100},
        {"still slope 1 at the end", {{100, -50, 300}, {1000, 2000, 500}, 0}, 199, 119},
        {"slope 3 above the pair", {{0, 0, 0}, {1000, 2000, 3000}, 0}, 10, 300},
        {"negative offsets floored", {{0, 0, 0}, {-100, -100, -100}, 0}, 0, 0},
        {"light-off above everything", {{10, 10, 10}, {0, 0, 0}, 1500}, 199, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One whole-pixel height per pressure step, above the bottom edge.
        const auto heights = accel::scheduleHeights(kBox, kFullRange, c.in);
        ASSERT_EQ(heights.size(), 200u);
        EXPECT_EQ(heights[static_cast<std::size_t>(c.step)], c.height);
        const auto curve = accel::scheduleCurve(kBox, kFullRange, c.in);
        ASSERT_EQ(curve.size(), 201u);
        // The curve starts with a move point, so step n is at index n + 1.
        EXPECT_EQ(curve[static_cast<std::size_t>(c.step) + 1],
                  (Point{100 + 4 * c.step, 850 - c.height}));
    }
}

TEST(ScheduleCurves, OperatingPoints) {
    struct Case {
        std::int32_t pressureTenths;
        std::int32_t flow;
        Point to;
    };
    // Pressure is in tenths and becomes whole psig before scaling. For example, 1234 becomes 123,
    // at x = 100 + 4 * 123 = 592, and 2000 PPH lands at y = 850 - 200 = 650.
    const Case cases[] = {
        {1234, 2000, {592, 650}},  // 123.4 psig at x = 123
        {0, 0, {100, 850}},        // the corner
        {1239, 9000, {592, -50}},  // above the plot, not clipped
        {-15, -300, {96, 880}},    // -1.5 psig truncates toward zero, to -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressureTenths);
        const auto stroke = accel::operatingPoint(kBox, kFullRange, c.pressureTenths, c.flow);
        EXPECT_EQ(stroke[1], c.to);
        // The stroke runs to the point from one pixel up and left of it.
        EXPECT_EQ(stroke[0], (Point{c.to.x - 1, c.to.y - 1}));
    }
}

}  // namespace
