// Strip chart: layout, the sample store, legends, cursor and time labels,
// trace drawing and background restoration, against the recording canvas.
#include "widgets/trend_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "recording_helpers.h"
#include "widgets/palette.h"

namespace widgets {
namespace {

using namespace widgets::testing;
using platform::rgb;

// A 400 x 300 plot at (100, 100) on a 1000 x 1000 client: window 400, one
// pixel per sample, yScale 0.03. Trace k's legend is at (600, 100 + 100 k).
class TrendChartTest : public ::testing::Test {
  protected:
    // A fixed UTC zone makes the formatted dates and times the same on every machine. Only trace 1
    // gets a name, a 0 to 2000 blue scale and a legend, so the other traces stay unplaced.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        chart.SetSize(40, 30);
        chart.SetPosition(10, 10);
        chart.Resize(packClientSize(1000, 1000));
        chart.SetTraceName("FUEL FLOW DMND", "PPH", 1);
        chart.SetTraceScale(0, 2000, 1, kBlue);
        chart.SetLegend(60, 20, 1, 0);
    }

    // The full paint of one update, recorded on a fresh canvas that lives
    // until the next paint.
    const RecordingCanvas& paint(std::int16_t decimals = 2) {
        // Replacing the canvas invalidates any reference an earlier paint returned, so each test
        // reads one paint before making the next.
        last = std::make_unique<RecordingCanvas>();
        chart.PaintBackground(*last);
        chart.PaintAxis(*last, decimals);
        // Background, axis and then a full trace paint, the order of one whole update.
        chart.PaintTraces(*last, true);
        return *last;
    }

    TrendChart chart;
    std::unique_ptr<RecordingCanvas> last;
};

TEST(TrendChartLayout, PlotIsCutToTwentiesAndTheWindowFollowsItsWidth) {
    struct Case {
        int clientWidth;
        std::int16_t widthPct;
        int plotWidth, window, step;
    };
    // Plot widths are cut down to a multiple of 20 (650 becomes 640, 545 becomes 540). Up to 540
    // pixels each sample gets one pixel; from 560 up it gets two, which halves the window (660
    // gives 330).
    const Case cases[] = {
        {1000, 66, 660, 330, 2},
        {1000, 65, 640, 320, 2},
        {1000, 54, 540, 540, 1},
        {5450, 10, 540, 540, 1},
        {1000, 55, 540, 540, 1},
        {1000, 56, 560, 280, 2},
        // A zoomed chart on a 4K screen: more samples than the classic store.
        {3840, 75, 2880, 1440, 2},
        // A negative size is no plot at all.
        {1000, -10, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TrendChart chart;
        chart.SetSize(c.widthPct, 30);
        chart.SetPosition(0, 0);
        chart.Resize(packClientSize(c.clientWidth, 1000));
        EXPECT_EQ(chart.plot().width(), c.plotWidth) << c.clientWidth << " x " << c.widthPct;
        EXPECT_EQ(chart.WindowLength(), c.window) << c.clientWidth << " x " << c.widthPct;
        EXPECT_EQ(chart.plot().step(), c.step) << c.clientWidth << " x " << c.widthPct;
        // Whatever the width, the store must hold more samples than the window shows.
        EXPECT_GT(chart.samples().capacity(), chart.WindowLength());
    }
}

TEST(TrendChartLayout, UnplacedChartLiesOutsideTheWindow) {
    TrendChart chart;
    chart.Resize(packClientSize(800, 600));
    // Before SetSize and SetPosition, the plot starts beyond the 800-pixel client width.
    EXPECT_GT(chart.plot().left, 800);
    EXPECT_LE(chart.legendPosition(0).x, 0);  // hidden until placed
}

TEST_F(TrendChartTest, SamplesAreScaledAndOutOfRangeValuesMarked) {
    struct Case {
        double value;
        std::int16_t stored;
        SampleStatus status;
        const char* legend;
    };
    // Stored values run from 10000 at the range minimum to 0 at the maximum. For example, 1500 in
    // 0 to 2000 gives 10000 x (1 - 1500 / 2000) = 2500, and 2100 lands at -500, past the valid
    // band.
    const Case cases[] = {
        {1500, 2500, SampleStatus::Valid, "1500.0"},
        {2000, 0, SampleStatus::Valid, "2000.0"},
        {0, 10000, SampleStatus::Valid, "0.0"},
        {2100, -500, SampleStatus::AboveRange, "Over Range"},
        {-1, 10005, SampleStatus::BelowRange, "UnderRange"},
        // Far out of range: kept saturated, never wrapped into the valid band.
        {1e12, -32768, SampleStatus::AboveRange, "Over Range"},
        {-13107.2, 32767, SampleStatus::BelowRange, "UnderRange"},
        {std::nan(""), 10000, SampleStatus::NoData, "No Data"},
    };
    // -13107.2 would map to 75536, so it is held at 32767; NaN keeps the minimum's 10000 but is
    // marked NoData.
    for (const Case& c : cases) {
        chart.Clear();
        // Clear runs before each case, so column 0 of trace 1 holds only this value.
        ASSERT_TRUE(chart.SetSample(c.value, 1));
        EXPECT_EQ(chart.samples().sample(1, 0), c.stored) << c.value;
        EXPECT_EQ(chart.samples().status(1, 0), c.status) << c.value;
        const RecordingCanvas& dc = paint();
        EXPECT_TRUE(hasText(dc, c.legend)) << c.value;
    }
}

TEST_F(TrendChartTest, LegendEntryLayout) {
    chart.SetValueColor(kMaroon);
    chart.SetSample(1500, 1);
    const RecordingCanvas& dc = paint();

    const auto sample = linesIn(dc, PaletteColor(kBlue));
    ASSERT_FALSE(sample.empty());
    // The trace's colour sample is a 35-pixel line at the entry's y, drawn with a 4-pixel pen; the
    // name sits 10 pixels above it.
    EXPECT_EQ(sample.front(), (std::array<int, 4>{600, 200, 635, 200}));
    for (const CanvasCall& call : dc.callsOf(CanvasOp::LineTo)) {
        if (box(call) == std::array<int, 4>{600, 200, 635, 200}) {
            EXPECT_EQ(call.pen.width, 4);
        }
    }

    const CanvasCall name = onlyText(dc, "FUEL FLOW DMND");
    EXPECT_EQ((std::array<int, 2>{name.args[0], name.args[1]}), (std::array<int, 2>{600, 190}));
    EXPECT_EQ(name.textColor, PaletteColor(kBlack));
    EXPECT_EQ(name.align, platform::TA_LEFT | platform::TA_BOTTOM);

    const CanvasCall value = onlyText(dc, "1500.0");
    // The value follows the sample line and takes SetValueColor's colour, not the trace's.
    EXPECT_EQ((std::array<int, 2>{value.args[0], value.args[1]}), (std::array<int, 2>{641, 205}));
    EXPECT_EQ(value.textColor, PaletteColor(kMaroon));

    // boxWidth = 20 characters of 7 pixels; units at 35 + 42 + 25 from the entry.
    const CanvasCall units = onlyText(dc, "PPH");
    EXPECT_EQ((std::array<int, 2>{units.args[0], units.args[1]}), (std::array<int, 2>{702, 205}));
}

TEST_F(TrendChartTest, DecimalsFlagPrintsTheLegendWithTheCallersCode) {
    struct Case {
        std::uint8_t flag;
        std::int16_t decimals;
        const char* text;
    };
    // With flag 0 the decimals code is ignored and one decimal is printed; with flag 1, codes 3
    // down to 0 give that many decimals, and 7 prints none.
    const Case cases[] = {
        {0, 2, "1500.0"}, {1, 3, "1500.000"}, {1, 2, "1500.00"},
        {1, 1, "1500.0"}, {1, 0, "1500"},     {1, 7, "1500"},
    };
    for (const Case& c : cases) {
        chart.SetLegend(60, 20, 1, c.flag);
        chart.Clear();
        chart.SetSample(1500, 1);
        EXPECT_EQ(chart.legendValueText(1, c.decimals), c.text);
    }
}

TEST(TrendChartStore, EleventhAdvanceOfATenSampleWindowStartsAgain) {
    // No Resize has run, so the default ten-column window applies.
    TrendChart small;  // window 10 until laid out
    ASSERT_EQ(small.WindowLength(), 10);
    small.SetTraceScale(0, 100, 0, kRed);
    for (int i = 0; i < 10; ++i) {
        small.SetSample(50, 0);
        small.Advance();
    }
    EXPECT_EQ(small.samples().count(), 10);
    EXPECT_EQ(small.samples().cursor(), 10);
    EXPECT_EQ(small.samples().status(0, 9), SampleStatus::Valid);
    // The eleventh advance wraps: the store is emptied rather than overwritten column by column,
    // so column 9 is back to NoData.
    small.Advance();
    EXPECT_EQ(small.samples().count(), 0);
    EXPECT_EQ(small.samples().cursor(), 0);
    EXPECT_EQ(small.samples().status(0, 9), SampleStatus::NoData);
}

TEST_F(TrendChartTest, AfterClearEveryLegendSaysNoDataAndNoLineIsDrawn) {
    for (int k = 0; k < TrendChart::kTraces; ++k) {
        chart.SetLegend(60, static_cast<std::int16_t>(20 + 5 * k), k, 0);
        chart.SetTraceScale(0, 100, k, kRed);
        // Repeated samples without Advance rewrite the same column.
        for (int i = 0; i < 5; ++i) {
            chart.SetSample(50, k);
        }
    }
    for (int i = 0; i < 5; ++i) {
        chart.Advance();
    }
    // Five columns of every trace are filled, and Clear must drop all of them.
    chart.Clear();
    const RecordingCanvas& dc = paint();
    EXPECT_EQ(dc.textsEqual("No Data").size(), 8u);
    // One blit restores the background even with nothing to draw.
    EXPECT_EQ(dc.callsOf(CanvasOp::BitBlt).size(), 1u);
    // The cursor line is the only thin red line: no trace is drawn.
    int thinRed = 0;
    for (const CanvasCall& call : dc.callsOf(CanvasOp::LineTo)) {
        thinRed += call.pen == platform::solidPen(1, PaletteColor(kRed)) ? 1 : 0;
    }
    EXPECT_EQ(thinRed, 1);
}

TEST_F(TrendChartTest, TracesAreStepLinesThatPauseOutsideTheRange) {
    // Samples 0 ... 4: 0, 1000, 2100 (over), 500, 2000.
    for (const double value : {0.0, 1000.0, 2100.0, 500.0, 2000.0}) {
        // Each sample is followed by Advance, so sample j lands in column j.
        chart.SetSample(value, 1);
        chart.Advance();
    }
    const RecordingCanvas& dc = paint();
    std::vector<std::array<int, 4>> steps;
    for (const CanvasCall& call : dc.callsOf(CanvasOp::LineTo)) {
        if (call.pen == platform::solidPen(1, PaletteColor(kBlue))) {
            steps.push_back(box(call));
        }
    }
    // y = trunc(s * 0.03 + 100): 0 -> 400, 1000 -> 250, 500 -> 325, 2000 -> 100.
    const std::vector<std::array<int, 4>> expected{
        {101, 400, 102, 400},
        {102, 400, 102, 250},  // j = 1: from 0 to 1000
        {102, 250, 103, 250},
        {103, 250, 103, 250},  // j = 2: flat into the over-range sample
        // j = 3 has an invalid predecessor; j = 4 resumes.
        {104, 325, 105, 325},
        {105, 325, 105, 100},
    };
    // Each valid pair (j - 1, j) gives a horizontal at the earlier value from x = 100 + j to 101 +
    // j, then a vertical at 101 + j. The pair is skipped when the earlier sample is out of range.
    EXPECT_EQ(steps, expected);
    // After the traces, the canvas is left with the white pen selected.
    EXPECT_EQ(dc.pen(), platform::whitePen());
}

TEST_F(TrendChartTest, HiddenTracesDrawNeitherLegendNorLine) {
    // Trace 2 is scaled and sampled but is never given a legend in SetUp, and this test expects it
    // to be hidden.
    chart.SetTraceScale(0, 100, 2, kRed);
    chart.SetSample(50, 2);
    chart.Advance();
    chart.SetSample(50, 2);
    chart.Advance();
    const RecordingCanvas& dc = paint();
    EXPECT_EQ(linesIn(dc, PaletteColor(kRed)).size(), 1u);  // the cursor only
    EXPECT_EQ(dc.textsEqual("50.0").size(), 0u);
}

TEST_F(TrendChartTest, RestoresTheBackgroundOverTheNewColumnsInsideTheFrame) {
    for (int i = 0; i < 5; ++i) {
        chart.Advance();
    }
    RecordingCanvas dc;
    chart.PaintBackground(dc);
    const auto created = dc.callsOf(CanvasOp::CreateCompatibleCanvas);
    ASSERT_EQ(created.size(), 1u);
    // The saved background is one plot-sized surface of 400 x 300.
    EXPECT_EQ(created[0].args[0], 400);
    EXPECT_EQ(created[0].args[1], 300);

    chart.PaintTraces(dc, true);
    auto blits = dc.callsOf(CanvasOp::BitBlt);
    ASSERT_EQ(blits.size(), 1u);
    // Columns 1 ... 5 plus 5 pixels, source and destination aligned.
    EXPECT_EQ(blits[0].args, (std::array<int, 8>{101, 100, 10, 300, 1, 0}));
    EXPECT_EQ(blits[0].surface, created[0].surface);

    for (int i = 0; i < 3; ++i) {
        chart.Advance();
    }
    chart.PaintTraces(dc, false);  // only what is new since the last paint
    blits = dc.callsOf(CanvasOp::BitBlt);
    // The three new columns 6 to 8, plus the 5-pixel margin, give a width of 8 from source x 6.
    EXPECT_EQ(blits.back().args, (std::array<int, 8>{106, 100, 8, 300, 6, 0}));

    for (int i = 0; i < 392; ++i) {
        chart.Advance();
    }
    ASSERT_EQ(chart.samples().count(), 400);
    chart.PaintTraces(dc, true);  // a full window stops short of the right frame edge
    // Starting at column 1, the 399 pixels reach x 499 and leave the frame line at 500 untouched.
    EXPECT_EQ(dc.callsOf(CanvasOp::BitBlt).back().args,
              (std::array<int, 8>{101, 100, 399, 300, 1, 0}));
}

TEST_F(TrendChartTest, CursorLineAndDateOnceTwoTimesAreStamped) {
    std::time_t now = 1700000000;  // 2023-11-14 22:13:20 UTC
    // Each clock call returns one second more than the last.
    chart.SetClock([&] { return now++; });
    const RecordingCanvas& before = paint();
    // With no stamp yet, the cursor is the red line at the plot's left edge, running from top to
    // bottom.
    EXPECT_EQ(linesIn(before, PaletteColor(kRed)),
              (std::vector<std::array<int, 4>>{{100, 100, 100, 400}}));

    // Per update: sample, paint, advance, stamp.
    for (int i = 0; i < 3; ++i) {
        chart.SetSample(100, 1);
        chart.Advance();
        chart.StampTime();
        if (i == 0) {
            // One stamp is not enough for the date text to appear.
            EXPECT_TRUE(paint().textsEqual("11-14-2023 22:13:20").empty());
        }
    }
    const RecordingCanvas& dc = paint();
    const CanvasCall date = onlyText(dc, "11-14-2023 22:13:22");
    // After three advances the date is centred over cursor column 103, with its bottom on the
    // plot's top.
    EXPECT_EQ((std::array<int, 2>{date.args[0], date.args[1]}), (std::array<int, 2>{103, 100}));
    EXPECT_EQ(date.align, platform::TA_CENTER | platform::TA_BOTTOM);
    EXPECT_EQ(linesIn(dc, PaletteColor(kRed)).front(), (std::array<int, 4>{103, 100, 103, 400}));
}

TEST_F(TrendChartTest, FiveTimeLabelsUnderThePlotAndNoneLeftFromAClearedPass) {
    // Indices 0, 100, 200, 300 and 400 fall under the labels of a 400 pixel plot.
    for (int i = 0; i < 400; ++i) {
        // Zero means no time for that column; the stamped columns are 100 seconds apart.
        chart.AdvanceWithTime(i % 100 == 0 ? 1700000000 + i : 0);
    }
    chart.SetClock([] { return std::time_t{1700000400}; });
    // Index 400 is the cursor after 400 advances, so its label comes from this stamp at
    // 1700000400.
    chart.StampTime();
    const RecordingCanvas& dc = paint();
    const char* labels[] = {"22:13:20", "22:15:00", "22:16:40", "22:18:20", "22:20:00"};
    for (int i = 0; i < 5; ++i) {
        const CanvasCall label = onlyText(dc, labels[i]);
        EXPECT_EQ(label.args[0], 100 + 100 * i) << labels[i];
        // Labels hang from y 402, two pixels under the plot's bottom at 400, and are centred on
        // their columns.
        EXPECT_EQ(label.args[1], 402) << labels[i];
        EXPECT_EQ(label.align, platform::TA_CENTER | platform::TA_TOP);
    }

    // The pass runs past the window and starts again: the old pass's times
    // would label empty columns, out of order, so they go with its samples.
    chart.Advance();
    ASSERT_EQ(chart.samples().count(), 0);
    const RecordingCanvas& cleared = paint();
    for (const char* label : labels) {
        EXPECT_TRUE(cleared.textsEqual(label).empty()) << label;
    }
}

TEST_F(TrendChartTest, BackgroundGridLabelsAndBoxes) {
    RecordingCanvas dc;
    chart.PaintBackground(dc);
    const auto rectangles = dc.callsOf(CanvasOp::Rectangle);
    ASSERT_FALSE(rectangles.empty());
    // The frame rectangle ends at 501 x 401, one past the plot's last column and row.
    EXPECT_EQ(box(rectangles[0]), (std::array<int, 4>{100, 100, 501, 401}));
    EXPECT_EQ(rectangles[0].brush, platform::solidBrush(kPanelBackground));
    // Trace 1's legend box: boxHeight = trunc(16 * 1.3) = 20, boxWidth = 140.
    ASSERT_EQ(rectangles.size(), 2u);  // unplaced entries have no box
    // The box reaches 10 pixels left of the entry at 600, and boxHeight above and below its name
    // line at 190.
    EXPECT_EQ(box(rectangles[1]), (std::array<int, 4>{590, 170, 740, 210}));

    const auto dark = linesIn(dc, PaletteColor(kDarkGrey));
    const auto light = linesIn(dc, PaletteColor(kGrey));
    EXPECT_EQ(dark.size() + light.size(), 38u);
    // Dark lines mark the quarters: horizontals at 175, 250 and 325 (a 300-pixel plot in fourths)
    // and verticals at 200, 300 and 400, listed interleaved; the rest of the grid is grey.
    EXPECT_EQ(dark, (std::vector<std::array<int, 4>>{{100, 175, 500, 175},
                                                     {200, 100, 200, 400},
                                                     {100, 250, 500, 250},
                                                     {300, 100, 300, 400},
                                                     {100, 325, 500, 325},
                                                     {400, 100, 400, 400}}));

    struct Label {
        const char* text;
        int y;
        unsigned align;
    };
    // Labels stand 5 pixels right of the plot, at 505. The middle ones sit 10 pixels above their
    // dark line (250 gives 240), the top one is at 100 and 0 sits on the bottom.
    for (const Label& l : {Label{"0", 400, platform::TA_LEFT | platform::TA_BOTTOM},
                           Label{"50", 240, platform::TA_LEFT | platform::TA_TOP},
                           Label{"75", 165, platform::TA_LEFT | platform::TA_TOP},
                           Label{"25", 315, platform::TA_LEFT | platform::TA_TOP},
                           Label{"100", 100, platform::TA_LEFT | platform::TA_TOP}}) {
        const CanvasCall text = onlyText(dc, l.text);
        EXPECT_EQ((std::array<int, 2>{text.args[0], text.args[1]}), (std::array<int, 2>{505, l.y}))
            << l.text;
        EXPECT_EQ(text.align, l.align) << l.text;
    }
}

TEST_F(TrendChartTest, IndicesOutsideTheStoreAreRefused) {
    // Trace indices run from 0 to 7, so 8 and negative indices are refused.
    EXPECT_FALSE(chart.SetLegend(10, 10, 8, 0));
    EXPECT_FALSE(chart.SetLegend(10, 10, -1, 0));
    EXPECT_FALSE(chart.SetSample(1, 8));
    EXPECT_FALSE(chart.SetSample(1, -1));
    EXPECT_FALSE(chart.SetTraceScale(0, 1, 8, kRed));
    EXPECT_FALSE(chart.SetTraceName("x", "y", -3));
    EXPECT_FALSE(chart.SetValueBox(10, 10, 8));
    EXPECT_FALSE(chart.SetBoxLabel("x", kRed, 99));
    EXPECT_FALSE(chart.SetCursor(-1));
    EXPECT_FALSE(chart.SetCursor(chart.WindowLength() + 1));
    // The cursor accepts 0 through WindowLength inclusive.
    EXPECT_TRUE(chart.SetCursor(chart.WindowLength()));
    // Reads outside the store give NoData and a zero time rather than failing.
    EXPECT_EQ(chart.samples().status(99, 0), SampleStatus::NoData);
    EXPECT_EQ(chart.samples().timestamp(-5), 0);
}

TEST_F(TrendChartTest, NamesAndLabelsAreCut) {
    chart.SetTraceName("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789ABCDEFG", 1);
    chart.SetValueBox(10, 80, 1);
    chart.SetBoxLabel(std::string(40, 'b'), kGreen, 1);
    chart.SetSample(5, 1);  // units are shown with a value
    const RecordingCanvas& dc = paint();
    // Names are cut to 20 characters, units to 15 and box labels to 35.
    EXPECT_TRUE(hasText(dc, "ABCDEFGHIJKLMNOPQRST"));
    EXPECT_TRUE(hasText(dc, "0123456789ABCDE"));
    const CanvasCall label = onlyText(dc, std::string(35, 'b'));
    EXPECT_EQ((std::array<int, 2>{label.args[0], label.args[1]}), (std::array<int, 2>{100, 795}));
    EXPECT_EQ(label.textColor, PaletteColor(kGreen));
}

}  // namespace
}  // namespace widgets
