// Schedule chart: axes, grid, titles and legend of the acceleration-schedule
// windows, against the recording canvas.
#include "widgets/schedule_chart.h"

#include <gtest/gtest.h>

#include <memory>

#include "recording_helpers.h"
#include "widgets/palette.h"

namespace widgets {
namespace {

using namespace widgets::testing;

// Laid out as the schedule windows do, on a 1000 x 800 client: the plot runs
// from (90, 80) to (830, 720), two pixels per sample; entries 1 ... 4 at
// x = 850, y = 280, 360, 440, 520.
class ScheduleChartTest : public ::testing::Test {
  protected:
    // The legend calls use 85 and 35 + 10i; on the 1000 x 800 client these match 850 and 280, 360,
    // 440, 520 taken as per cent of the width and height.
    void SetUp() override {
        chart.SetSize(75, 80);
        chart.SetPosition(9, 10);
        for (int i = 0; i < 4; ++i) {
            chart.SetLegend(85, static_cast<std::int16_t>(35 + 10 * i), i + 1, 1);
        }
        chart.Resize(packClientSize(1000, 800));
    }

    // Each call records a fresh frame: background, then traces, then legend. The returned
    // reference is valid only until the next paint(), because the next call replaces the previous
    // recording.
    const RecordingCanvas& paint(double yMax, double xMax, std::int16_t markerStyle) {
        last = std::make_unique<RecordingCanvas>();
        chart.PaintBackground(*last, 0, yMax, xMax);
        chart.PaintTraces(*last, true);
        chart.PaintLegend(*last, markerStyle);
        return *last;
    }

    ScheduleChart chart;
    // Owns the latest recording, so the reference returned by paint() outlives the call.
    std::unique_ptr<RecordingCanvas> last;
};

TEST_F(ScheduleChartTest, LayoutAsTheScheduleWindowsUseIt) {
    EXPECT_EQ(chart.plot().left, 90);
    EXPECT_EQ(chart.plot().right, 830);
    EXPECT_EQ(chart.plot().top, 80);
    EXPECT_EQ(chart.plot().bottom, 720);
    // 740 plot pixels at two pixels per sample give 370 samples.
    EXPECT_EQ(chart.WindowLength(), 370);
    EXPECT_EQ(chart.legendPosition(1).x, 850);
    EXPECT_EQ(chart.legendPosition(4).y, 520);
    // Entry 0 gets no SetLegend call, so it has no placed position.
    EXPECT_LT(chart.legendPosition(0).x, 0);  // never placed
}

struct ScaleCase {
    double yMax;
    double xMax;
    // The flow label texts, from the bottom (k = 0) to the top of the axis.
    std::array<const char*, 5> flow;  // k = 0 ... 4
    std::array<const char*, 4> firstPressures;
    const char* lastPressure;
};

// The pressure axis has 20 steps 37 pixels apart (740 / 20). With 200 that is a step of 10; with
// 50 it is 2.5, so 2.5, 5, 7.5 and 10 print as 2, 5, 8 and 10.
TEST_F(ScheduleChartTest, FlowAndPressureScales) {
    const ScaleCase cases[] = {
        {8000, 200, {"0", "2000", "4000", "6000", "8000"}, {"10", "20", "30", "40"}, "200"},
        // Steps of 2.5 printed without decimals (halves round to even).
        {2000, 50, {"0", "500", "1000", "1500", "2000"}, {"2", "5", "8", "10"}, "50"},
    };
    const int pressureX[] = {126, 163, 200, 237};
    for (const ScaleCase& c : cases) {
        const RecordingCanvas& dc = paint(c.yMax, c.xMax, 0);
        struct Place {
            int x, y;
            unsigned align;
        };
        // The 0 label sits bottom-aligned below the corner at (75, 725); the others are
        // top-aligned at x = 55, and the highest is at the plot's top, y = 80.
        const Place flowPlaces[] = {{75, 725, platform::TA_LEFT | platform::TA_BOTTOM},
                                    {55, 550, platform::TA_LEFT | platform::TA_TOP},
                                    {55, 390, platform::TA_LEFT | platform::TA_TOP},
                                    {55, 230, platform::TA_LEFT | platform::TA_TOP},
                                    {55, 80, platform::TA_LEFT | platform::TA_TOP}};
        for (std::size_t k = 0; k < 5; ++k) {
            const CanvasCall label = onlyText(dc, c.flow[k]);
            EXPECT_EQ(label.args[0], flowPlaces[k].x) << c.flow[k];
            EXPECT_EQ(label.args[1], flowPlaces[k].y) << c.flow[k];
            EXPECT_EQ(label.align, flowPlaces[k].align) << c.flow[k];
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // The last TextOut of the text is taken, rather than requiring exactly one.
            const CanvasCall label = dc.textsEqual(c.firstPressures[k]).back();
            EXPECT_EQ(label.args[0], pressureX[k]) << c.firstPressures[k];
            EXPECT_EQ(label.args[1], 725) << c.firstPressures[k];
        }
        // The last pressure label sits at 829, one pixel inside the plot's right edge at 830.
        EXPECT_EQ(dc.textsEqual(c.lastPressure).back().args[0], 829);
    }
}

TEST_F(ScheduleChartTest, FrameGridAndAxisTitles) {
    const RecordingCanvas& dc = paint(8000, 200, 0);
    const auto rectangles = dc.callsOf(CanvasOp::Rectangle);
    ASSERT_EQ(rectangles.size(), 5u);  // the frame and four legend boxes
    // The frame's far corner (831, 721) is left out, so the frame covers 90 ... 830 by 80 ... 720.
    EXPECT_EQ(box(rectangles[0]), (std::array<int, 4>{90, 80, 831, 721}));
    EXPECT_EQ(rectangles[0].brush, platform::lightGreyBrush());
    // Entry 1, at (850, 280), gets a box from (840, 250) to (990, 290).
    EXPECT_EQ(box(rectangles[1]), (std::array<int, 4>{840, 250, 990, 290}));

    const auto dark = linesIn(dc, PaletteColor(kDarkGrey));
    const auto light = linesIn(dc, PaletteColor(kGrey));
    // Grid lines fall every 80 pixels from 160 to 720; the one at 480 is dark, which leaves 7
    // light ones.
    EXPECT_EQ(dark, (std::vector<std::array<int, 4>>{{90, 480, 830, 480}}));
    ASSERT_EQ(light.size(), 7u);
    EXPECT_EQ(light.front(), (std::array<int, 4>{90, 160, 830, 160}));
    EXPECT_EQ(light.back(), (std::array<int, 4>{90, 720, 830, 720}));

    struct Title {
        const char* text;
        int x, y;
    };
    for (const Title& t : {Title{"Fuel", 15, 390}, Title{"Flow,", 15, 410}, Title{"pph", 15, 430},
                           Title{"Compressor  Discharge Pressure, psig", 368, 750}}) {
        const CanvasCall title = onlyText(dc, t.text);
        EXPECT_EQ(title.args[0], t.x) << t.text;
        EXPECT_EQ(title.args[1], t.y) << t.text;
        EXPECT_EQ(title.align, platform::TA_LEFT | platform::TA_TOP) << t.text;
    }
}

TEST_F(ScheduleChartTest, FreshChartShowsNoDataInEveryVisibleEntry) {
    const RecordingCanvas& dc = paint(8000, 200, 0);
    // Each of the four placed entries shows "No Data" until it has a sample.
    EXPECT_EQ(dc.textsEqual("No Data").size(), 4u);
    for (const char* name : {"Line 1", "Line 2", "Line 3", "Line 4"}) {
        EXPECT_TRUE(hasText(dc, name)) << name;
    }
    EXPECT_FALSE(hasText(dc, "Line 0"));
}

TEST_F(ScheduleChartTest, ValuesOrRangeNotices) {
    struct Case {
        double value;
        const char* text;
        int x;
        platform::Color color;
    };
    // 2500 lies inside the 0 ... 4000 scale and prints in black at 891; 4500 and -1 lie outside it
    // and print a red notice at 889.
    const Case cases[] = {
        {2500, "2500", 891, PaletteColor(kBlack)},
        {4500, "Over Range", 889, PaletteColor(kRed)},
        {-1, "Under Range", 889, PaletteColor(kRed)},
    };
    chart.SetTraceName("ACCEL SLOPE 1", "PPH", 1);
    chart.SetTraceScale(0, 4000, 1, kYellow);
    for (const Case& c : cases) {
        chart.SetSample(c.value, 1);
        const RecordingCanvas& dc = paint(8000, 200, 0);
        const CanvasCall text = onlyText(dc, c.text);
        EXPECT_EQ(text.args[0], c.x) << c.text;
        // The text row 285 is 5 pixels below the entry's y of 280.
        EXPECT_EQ(text.args[1], 285) << c.text;
        EXPECT_EQ(text.textColor, c.color) << c.text;
        // Units only beside a value: 35 + trunc(140 * 0.3) + 6 from the entry.
        EXPECT_EQ(hasText(dc, "PPH"), c.value == 2500) << c.text;
        if (c.value == 2500) {
            EXPECT_EQ(onlyText(dc, "PPH").args[0], 933);
        }
    }
}

TEST_F(ScheduleChartTest, DotOrLineSamples) {
    chart.SetTraceScale(0, 4000, 1, kYellow);
    const RecordingCanvas& dots = paint(8000, 200, ScheduleChart::kDotSample);
    const auto dot = linesIn(dots, PaletteColor(kYellow));
    ASSERT_EQ(dot.size(), 1u);
    // The dot is a one-pixel LineTo, from (851, 280) to (852, 281), drawn with a pen 7 wide.
    EXPECT_EQ(dot[0], (std::array<int, 4>{851, 280, 852, 281}));
    EXPECT_EQ(dots.callsOf(CanvasOp::LineTo).back().pen.width, 7);

    const RecordingCanvas& lines = paint(8000, 200, ScheduleChart::kLineSample);
    const auto line = linesIn(lines, PaletteColor(kYellow));
    ASSERT_EQ(line.size(), 1u);
    // The line style draws a 35-pixel segment, from 850 to 885, along the entry's row.
    EXPECT_EQ(line[0], (std::array<int, 4>{850, 280, 885, 280}));
}

TEST_F(ScheduleChartTest, WhiteCursorAndNoClockTimes) {
    for (int i = 0; i < 5; ++i) {
        chart.AdvanceWithTime(1700000000 + i);
    }
    chart.SetCursor(1);
    const RecordingCanvas& dc = paint(8000, 200, 0);
    // Cursor 1 falls at x = 92: the plot's left edge 90 plus two pixels per sample.
    EXPECT_EQ(linesIn(dc, PaletteColor(kWhite)),
              (std::vector<std::array<int, 4>>{{92, 80, 92, 720}}));
    for (const std::string& text : dc.texts()) {
        // Although samples were advanced with clock values, no drawn text contains ':', so no
        // clock time is shown.
        EXPECT_EQ(text.find(':'), std::string::npos) << text;
    }
}

TEST_F(ScheduleChartTest, TracePaintOnlyRestoresTheBackground) {
    for (int i = 0; i < 3; ++i) {
        chart.Advance();
    }
    const RecordingCanvas& dc = paint(8000, 200, 0);
    const auto blits = dc.callsOf(CanvasOp::BitBlt);
    ASSERT_EQ(blits.size(), 1u);
    // The copy starts one pixel right of the plot's left edge 90 and covers the full plot height
    // 720 - 80 = 640; the two unlisted args are 0.
    EXPECT_EQ(blits[0].args, (std::array<int, 8>{91, 80, 11, 640, 1, 0}));
}

TEST_F(ScheduleChartTest, EntriesOutsideTheLegendAreRefused) {
    // Entry 8 is outside the legend, and each setter reports the refusal by returning false.
    EXPECT_FALSE(chart.SetLegend(10, 10, 8, 1));
    EXPECT_FALSE(chart.SetSample(1, 8));
    EXPECT_FALSE(chart.SetTraceName("x", "", 8));
}

}  // namespace
}  // namespace widgets
