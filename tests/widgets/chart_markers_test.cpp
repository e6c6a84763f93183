// Change markers on the strip chart: ticks at their column over the traces,
// labels under the time labels, going with their column, hit-testing, and
// painting in place, against the recording canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "recording_helpers.h"
#include "widgets/palette.h"
#include "widgets/trend_chart.h"

namespace widgets {
namespace {

using namespace widgets::testing;

const platform::Color kTick = PaletteColor(kViolet);

// The same chart as the strip chart tests: a 400 x 300 plot at (100, 100),
// one pixel per sample, so column j is at x = 100 + j and the time axis at
// y = 400; ticks rise from 388. Labels (7 pixels a character, cell 16)
// start at y = 418.
class ChartMarkersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chart.SetSize(40, 30);
        chart.SetPosition(10, 10);
        chart.Resize(packClientSize(1000, 1000));
        chart.SetTraceName("FUEL FLOW DMND", "PPH", 1);
        chart.SetTraceScale(0, 2000, 1, kBlue);
        chart.SetLegend(60, 20, 1, 0);
    }

    // Points 0 ... n - 1 written as the main window writes them: the write
    // position stays on the newest point until the next one comes.
    void addPoints(int n) {
        for (int i = 0; i < n; ++i) {
            if (points_ > 0) {
                chart.Advance();
            }
            chart.SetSample(1000 + 10 * (points_ % 7), 1);
            ++points_;
        }
    }

    const RecordingCanvas& paint() {
        last = std::make_unique<RecordingCanvas>();
        chart.PaintBackground(*last);
        chart.PaintAxis(*last, 2);
        chart.PaintTraces(*last, true);
        return *last;
    }

    // The x of every tick line drawn (two lines a tick).
    static std::vector<int> tickXs(const RecordingCanvas& dc) {
        std::vector<int> xs;
        for (const auto& line : linesIn(dc, kTick)) {
            EXPECT_EQ(line[0], line[2]) << "ticks are upright";
            EXPECT_EQ(line[1], 388);
            EXPECT_EQ(line[3], 400);
            xs.push_back(line[0]);
        }
        return xs;
    }

    TrendChart chart;
    std::unique_ptr<RecordingCanvas> last;
    int points_ = 0;
};

TEST_F(ChartMarkersTest, ATickAtTheNewestPointOverTheTracesAndItsLabelUnderTheTimes) {
    addPoints(4);  // the newest point is column 3
    chart.AddMarker("max_flow", "Maximum Flow 4000 -> 4100 (confirmed 12:03:14)");
    addPoints(3);
    const RecordingCanvas& dc = paint();

    EXPECT_EQ(tickXs(dc), (std::vector<int>{103, 104}));
    const CanvasCall label = onlyText(dc, "max_flow");
    EXPECT_EQ((std::array<int, 2>{label.args[0], label.args[1]}), (std::array<int, 2>{103, 418}));
    EXPECT_EQ(label.align, platform::TA_CENTER | platform::TA_TOP);
    EXPECT_EQ(label.textColor, PaletteColor(kBlack)) << "the chart's text colour";

    // Over the traces: no trace line comes after the first tick line.
    const std::vector<CanvasCall>& calls = dc.calls();
    std::size_t lastTrace = 0;
    std::size_t firstTick = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op != CanvasOp::LineTo) {
            continue;
        }
        if (calls[i].pen.color == PaletteColor(kBlue) && calls[i].pen.width == 1) {
            lastTrace = i;
        } else if (calls[i].pen.color == kTick) {
            firstTick = std::min(firstTick, i);
        }
    }
    EXPECT_LT(lastTrace, firstTick);
}

TEST_F(ChartMarkersTest, MarkersStayWithTheirColumnAndLeaveWithIt) {
    addPoints(3);
    chart.AddMarker("stored", "Settings stored (confirmed 12:03:20)");
    addPoints(200);
    EXPECT_EQ(tickXs(paint()), (std::vector<int>{102, 103})) << "where it was added";

    // The pass fills the window (400 columns) and starts again at the left:
    // the marker's column is gone and so is the marker.
    addPoints(chart.WindowLength() - chart.samples().count() + 1);
    ASSERT_EQ(chart.samples().count(), 0);
    EXPECT_TRUE(chart.markers().empty());
    const RecordingCanvas& dc = paint();
    EXPECT_TRUE(tickXs(dc).empty());
    EXPECT_FALSE(hasText(dc, "stored"));

    addPoints(5);
    chart.AddMarker("gain", "");
    chart.Clear();
    EXPECT_TRUE(chart.markers().empty()) << "Clear drops every marker";
}

TEST_F(ChartMarkersTest, NewerLabelsWinWhereLabelsWouldOverlap) {
    // Labels 8 characters (56 pixels) wide, centred under their ticks.
    struct Mark {
        int column;
        const char* label;
    };
    const Mark marks[] = {
        {0, "p_gain_a"}, {40, "p_gain_b"}, {70, "p_gain_c"}, {70, "p_gain_d"}, {200, "max_flow"}};
    for (const Mark& m : marks) {
        addPoints(m.column + 1 - points_);
        chart.AddMarker(m.label, m.label);
    }
    const RecordingCanvas& dc = paint();
    EXPECT_EQ(tickXs(dc), (std::vector<int>{100, 101, 140, 141, 170, 171, 300, 301}))
        << "one tick per column";
    // Column 70 shows its newest; 40 would run into it; 0 fits left of it.
    EXPECT_EQ(dc.textsEqual("p_gain_a").size(), 1u);
    EXPECT_EQ(dc.textsEqual("p_gain_b").size(), 0u);
    EXPECT_EQ(dc.textsEqual("p_gain_c").size(), 0u);
    EXPECT_EQ(dc.textsEqual("p_gain_d").size(), 1u);
    EXPECT_EQ(dc.textsEqual("max_flow").size(), 1u);
}

TEST_F(ChartMarkersTest, FindsTheMarkersUnderAPoint) {
    addPoints(51);
    chart.AddMarker("p_gain", "Proportional Gain 10 -> 12");
    chart.AddMarker("i_gain", "Integral Gain 3 -> 4");
    addPoints(100);
    chart.AddMarker("max_flow", "Maximum Flow 4000 -> 4100");
    paint();
    // Ticks at x = 150 (column 50) and 250 (column 150), y 388 ... 399,
    // found from 385 to 403 and 3 pixels either side; the label of
    // column 50 shows "i_gain" over x 129 ... 171, y 418 ... 433.
    struct Case {
        int x, y;
        std::vector<std::string> tooltips;
    };
    const std::vector<std::string> column50{"Integral Gain 3 -> 4", "Proportional Gain 10 -> 12"};
    const std::vector<std::string> column150{"Maximum Flow 4000 -> 4100"};
    const Case cases[] = {
        {150, 395, column50}, {151, 388, column50}, {147, 385, column50}, {154, 403, column50},
        {155, 395, {}},       {146, 395, {}},       {150, 384, {}},       {150, 404, {}},
        {129, 418, column50}, {170, 433, column50}, {171, 425, {}},       {250, 399, column150},
        {175, 395, {}},       {150, 250, {}},       {-5, -5, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tooltips;
        for (const ChartMarker& marker : chart.markersAt(c.x, c.y)) {
            tooltips.push_back(marker.tooltip);
        }
        EXPECT_EQ(tooltips, c.tooltips) << c.x << ", " << c.y;
    }
}

TEST_F(ChartMarkersTest, PaintingInPlaceAddsTheTickOfANewMarker) {
    addPoints(20);
    RecordingCanvas dc;
    chart.PaintBackground(dc);
    chart.PaintTraces(dc, true);

    // A write confirmed before the next point: its tick goes on the newest
    // point's column without a new step.
    chart.AddMarker("p_gain", "");
    dc.clear();
    chart.PaintNewSamples(dc);
    EXPECT_EQ(tickXs(dc), (std::vector<int>{119, 120}));

    // The next point's steps start at that column; the tick is drawn again
    // over them.
    addPoints(1);
    dc.clear();
    chart.PaintNewSamples(dc);
    ASSERT_EQ(dc.callsOf(CanvasOp::BitBlt).size(), 1u);
    EXPECT_EQ(tickXs(dc), (std::vector<int>{119, 120}));
    const std::vector<CanvasCall> lines = dc.callsOf(CanvasOp::LineTo);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3].pen.color, PaletteColor(kBlue)) << "the new step first";
    EXPECT_EQ(lines.back().pen.color, kTick);
}

TEST_F(ChartMarkersTest, ManyMarkersLongLabelsAndNoRoom) {
    // A column keeps its newest few; a whole window of marked columns paints.
    addPoints(1);
    for (int i = 0; i < 5000; ++i) {
        chart.AddMarker("p_gain", std::to_string(i));
    }
    ASSERT_EQ(chart.markers().all().size(), static_cast<std::size_t>(ChartMarkers::kPerColumn));
    EXPECT_EQ(chart.markersAt(100, 395).front().tooltip, "4999");
    for (int j = 1; j < chart.WindowLength(); ++j) {
        addPoints(1);
        chart.AddMarker("a_very_long_parameter_name", "");
    }
    const RecordingCanvas& full = paint();
    EXPECT_EQ(tickXs(full).size(), 2u * 400 - 1) << "the last tick is one line, at the frame";
    EXPECT_TRUE(hasText(full, "a_very_long_paramete"));

    // No room at all: nothing to paint or find, and nothing breaks.
    chart.Resize(packClientSize(0, 0));
    RecordingCanvas none;
    chart.PaintBackground(none);
    chart.PaintAxis(none, 2);
    chart.PaintTraces(none, true);
    (void)chart.markersAt(0, 0);
    TrendChart empty;
    RecordingCanvas dc;
    empty.PaintMarkerLabels(dc);
    EXPECT_TRUE(empty.markersAt(100, 100).empty());
}

}  // namespace
}  // namespace widgets
