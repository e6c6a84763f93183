// The live trend beside the settings forms: the last 60 s of samples, change
// markers that move with their sample and leave with it, the flow traces'
// scale, and the forms that show it, against the recording canvas.
#include "dialogs/live_trend_panel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "dialogs/calibration_data_dialog.h"
#include "dialogs/valve_settings_dialog.h"
#include "platform/recording_canvas.h"
#include "settings/register_list.h"
#include "widgets/palette.h"
#include "widgets/trend_chart.h"

namespace {

using dialogs::LiveTrendPanel;

constexpr std::time_t kStart = 1248962700;

// Live registers told apart by their flow demand.
datalog::LiveRegisters registers(int demand) {
    datalog::LiveRegisters r;
    r[datalog::reg::kFlowDemand] = static_cast<std::int16_t>(demand);
    return r;
}

// Where the tick lines are, in pixels from the plot's left edge (a tick is
// two lines), from a paint on the recording canvas.
std::vector<int> tickXs(LiveTrendPanel& panel, int width, int height) {
    platform::RecordingCanvas dc;
    panel.paint(dc, width, height);
    std::vector<int> xs;
    for (const platform::CanvasCall& call : dc.callsOf(platform::CanvasOp::LineTo)) {
        if (call.pen.color == widgets::PaletteColor(widgets::kViolet)) {
            xs.push_back(call.args[0] - panel.chart().plot().left);
        }
    }
    return xs;
}

class LiveTrendPanelTest : public ::testing::Test {
  protected:
    // Samples i = from ... to - 1, five a second.
    void feed(int from, int to) {
        for (int i = from; i < to; ++i) {
            panel.addSample(registers(1000 + i % 500), image, kStart + i / 5);
        }
    }

    LiveTrendPanel panel{nullptr};
    settings::SettingsImage image{};
};

TEST_F(LiveTrendPanelTest, ShowsTheLastSixtySecondsAndMarkersLeaveWithTheirSample) {
    feed(0, 200);
    panel.addMarker("max_flow", "Maximum Flow 4000 → 4100 (confirmed 12:03:14)");
    feed(200, 450);  // 90 s in all
    // At 480 x 240 the chart has 401 columns, one pixel apart: 60 s of five
    // samples a second fit, from the left edge to the newest.
    EXPECT_EQ(panel.samples(), 300u);
    const widgets::ChartSamples& samples = panel.chart().samples();
    EXPECT_EQ(tickXs(panel, 480, 240), (std::vector<int>{49, 50})) << "on sample 199";
    EXPECT_EQ(samples.count(), 299);
    EXPECT_EQ(samples.timestamp(0), kStart + 30);
    EXPECT_EQ(samples.timestamp(299), kStart + 89);
    EXPECT_NEAR(panel.chart().legendValue(1), 1000 + 449 % 500, 0.5) << "the newest sample";
    const widgets::PlotGeometry& plot = panel.chart().plot();
    EXPECT_EQ(panel.tooltipAt(plot.left + 49, plot.bottom - 2),
              "Maximum Flow 4000 → 4100 (confirmed 12:03:14)");
    EXPECT_EQ(panel.tooltipAt(plot.left + 80, plot.bottom - 2), "");

    // It moves to the left with its sample, and leaves with it.
    feed(450, 475);
    EXPECT_EQ(tickXs(panel, 480, 240), (std::vector<int>{24, 25}));
    feed(475, 500);
    EXPECT_TRUE(tickXs(panel, 480, 240).empty());
    EXPECT_TRUE(panel.chart().markers().empty());
}

TEST_F(LiveTrendPanelTest, ANarrowChartShowsEveryOtherSampleAndKeepsEveryMarker) {
    feed(0, 151);
    panel.addMarker("p_gain", "Proportional Gain 10 → 12");  // on sample 150, not shown
    feed(151, 300);
    // 300 pixels wide: 221 columns for 300 samples, so every other one from
    // the newest back: samples 1, 3, ... 299 in columns 0 ... 149.
    platform::RecordingCanvas dc;
    panel.paint(dc, 300, 240);
    const widgets::ChartSamples& samples = panel.chart().samples();
    ASSERT_EQ(panel.chart().WindowLength(), 220);
    EXPECT_EQ(samples.count(), 149);
    EXPECT_EQ(samples.timestamp(149), kStart + 299 / 5);
    ASSERT_EQ(panel.chart().markers().all().size(), 1u);
    EXPECT_EQ(panel.chart().markers().all().front().column, 75) << "on sample 151, the next shown";
}

TEST_F(LiveTrendPanelTest, MarkersBeforeAnySampleWaitForTheFirstAndTheClockGoingBackStartsAgain) {
    panel.addMarker("stored", "Settings stored");
    feed(0, 10);
    EXPECT_EQ(tickXs(panel, 480, 240), (std::vector<int>{0, 1})) << "on the first sample";
    panel.addSample(registers(1000), image, kStart - 3600);
    EXPECT_EQ(panel.samples(), 1u);
    EXPECT_TRUE(tickXs(panel, 480, 240).empty());
    panel.clear();
    EXPECT_EQ(panel.samples(), 0u);
}

TEST_F(LiveTrendPanelTest, FlowTracesFollowTheValvesFlowLimitsAsOnTheMainChart) {
    struct Case {
        int minFlow, maxFlow;
        std::int16_t stored;  // flow demand 1300 on the 0 ... 10000 scale
    };
    const Case cases[] = {
        {100, 2500, 5000},  // (1300 - 100) / 2400 of the way up
        {0, 300, 3500},     // max_flow too small: the default 0 ... 2000
    };
    for (const Case& c : cases) {
        LiveTrendPanel fresh(nullptr);
        image[settings::kMinFlowWord] = c.minFlow;
        image[settings::kMaxFlowWord] = c.maxFlow;
        fresh.addSample(registers(1300), image, kStart);
        platform::RecordingCanvas dc;
        fresh.paint(dc, 480, 240);
        EXPECT_EQ(fresh.chart().samples().sample(1, 0), c.stored) << c.maxFlow;
    }
}

TEST_F(LiveTrendPanelTest, PaintsAnySize) {
    feed(0, 400);
    panel.addMarker("a_very_long_parameter_name_indeed", "");
    for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {40, 600}, {600, 40}, {3840, 2160}}) {
        platform::RecordingCanvas dc;
        panel.paint(dc, w, h);
    }
    panel.resize(480, 240);
    EXPECT_FALSE(panel.grab().toImage().isNull());
}

TEST(LiveTrendInForms, CalibrationDataAndValveSettingsShowTheTrend) {
    dialogs::CalibrationDataDialog calibration(nullptr, {});
    EXPECT_EQ(calibration.findChild<LiveTrendPanel*>("liveTrend"), &calibration.liveTrend());
    const settings::SettingsImage image{};
    dialogs::ValveSettingsDialog valve(nullptr, settings::registerRows(image, 120), {});
    EXPECT_EQ(valve.findChild<LiveTrendPanel*>("liveTrend"), &valve.liveTrend());
}

}  // namespace
