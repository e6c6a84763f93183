// The step chart: its layout as a table of cases, and its drawing checked as
// calls on a recording canvas.
#include "widgets/step_chart.h"

#include <gtest/gtest.h>

#include "platform/recording_canvas.h"

namespace {

using widgets::StepPoint;

// Each case gives a size and points, then the expected emptiness, end time and value range. The
// end times leave a margin past the last point: 4320 for the 86400-second day, a twentieth of its
// span, and 60 where the span is short or zero. A single value widens by one either side (7 gives
// 6 to 8), but INT32_MIN can only widen upward.
TEST(StepChartLayout, MapsTimesAndValuesOntoThePlot) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<StepPoint> points;
        bool empty;
        std::int64_t endTime;
        std::int32_t low;
        std::int32_t high;
    };
    const std::vector<Case> cases = {
        {"a day", 600, 300, {{0, 10}, {43200, 30}, {86400, 20}}, false, 86400 + 4320, 10, 30},
        {"one point", 600, 300, {{1000, 5}}, false, 1060, 4, 6},
        {"one value", 600, 300, {{0, 7}, {100, 7}}, false, 160, 6, 8},
        {"the lowest value", 600, 300, {{0, INT32_MIN}}, false, 60, INT32_MIN, INT32_MIN + 1},
        {"nothing", 600, 300, {}, true, 1, 0, 1},
        {"too small", 40, 30, {{0, 1}, {5, 2}}, true, 1, 0, 1},
        {"no size", 0, 0, {{0, 1}}, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = widgets::layoutStepChart(c.width, c.height, c.points, 12, 30);
        EXPECT_EQ(layout.empty, c.empty);
        // Empty layouts are checked only for the flag; the end time and range in those cases go
        // unchecked.
        if (c.empty) {
            continue;
        }
        EXPECT_EQ(layout.endTime, c.endTime);
        EXPECT_EQ(layout.low, c.low);
        EXPECT_EQ(layout.high, c.high);
        // Screen y grows downward, so low maps to the bottom and high to the top, while the first
        // time and the end time span left to right.
        EXPECT_EQ(layout.xOf(c.points.front().time), layout.left);
        EXPECT_EQ(layout.xOf(layout.endTime), layout.right);
        EXPECT_EQ(layout.yOf(layout.low), layout.bottom);
        EXPECT_EQ(layout.yOf(layout.high), layout.top);
    }
}

TEST(StepChart, DrawsEachValueAcrossUntilTheNextThenUpOrDown) {
    widgets::StepChart chart;
    chart.setTitle("Maximum Flow (register 117)");
    chart.setTimeText([](std::int64_t t) { return "t" + std::to_string(t); });
    chart.setPoints({{0, 100}, {1000, 300}, {2000, 200}});
    platform::RecordingCanvas canvas;
    chart.Paint(canvas, 640, 240);
    const auto texts = canvas.texts();
    // The title, the highest and lowest values as axis labels, and the first and last times
    // through the formatter set above must each appear.
    for (const char* text : {"Maximum Flow (register 117)", "300", "100", "t0", "t2000"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    const auto lines = canvas.callsOf(platform::CanvasOp::LineTo);
    ASSERT_EQ(lines.size(), 5u);  // across and up, across and down, across to the edge
    // Segments 0 and 2 are horizontal (equal y in args 1 and 3) and segments 1 and 3 vertical
    // (equal x in args 0 and 2); segment 4 is the last value's run to the edge.
    for (std::size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(lines[i].args[1], lines[i].args[3]) << "across at the value before";
        EXPECT_EQ(lines[i + 1].args[0], lines[i + 1].args[2]) << "then up or down";
    }
    EXPECT_LT(lines[1].args[3], lines[1].args[1]);  // 100 -> 300 goes up the screen
    EXPECT_GT(lines[3].args[3], lines[3].args[1]);  // 300 -> 200 goes down
    EXPECT_EQ(lines[4].args[1], lines[4].args[3]);
    for (const auto& line : lines) {
        for (const int x : {line.args[0], line.args[2]}) {
            EXPECT_GE(x, 0);
            EXPECT_LE(x, 640);
        }
    }
}

TEST(StepChart, WithNothingToShowItSaysSoAndAtNoSizeItDrawsNothing) {
    widgets::StepChart chart;
    platform::RecordingCanvas canvas;
    chart.Paint(canvas, 300, 200);
    EXPECT_EQ(canvas.textsEqual(widgets::StepChart::kNoValuesText).size(), 1u);
    EXPECT_TRUE(canvas.callsOf(platform::CanvasOp::LineTo).empty());
    canvas.clear();
    chart.setPoints({{0, 1}, {10, 2}});
    // With points set, a zero-size paint must record no call at all, not even a background.
    chart.Paint(canvas, 0, 0);
    EXPECT_TRUE(canvas.calls().empty());
    // The 0 x 0 paint recorded nothing, so this check sees only the 3 x 3 paint's calls.
    chart.Paint(canvas, 3, 3);  // a background only
    EXPECT_TRUE(canvas.callsOf(platform::CanvasOp::LineTo).empty());
}

}  // namespace
