// The acceleration views on the recording canvas and their windows
// offscreen: what each draws on its own chart, the zoom, the notice, and
// the question before closing.
#include <gtest/gtest.h>

#include <QApplication>

#include "accel/accel_windows.h"
#include "accel/live_polling.h"
#include "platform/recording_canvas.h"
#include "tests/support/box_recorder.h"

namespace {

using platform::CanvasOp;
using platform::RecordingCanvas;

// Pen colours the views draw with; a series is picked out of the recorded calls by exact colour.
constexpr platform::Color kSlope1 = platform::rgb(250, 250, 80);
constexpr platform::Color kSlope2 = platform::rgb(0, 0, 250);
constexpr platform::Color kLightOff = platform::rgb(250, 0, 0);
constexpr platform::Color kCurve = platform::rgb(0, 250, 125);

// Every LineTo recorded with a pen of exactly `color`, so the count is the number of segments
// drawn in that colour.
std::vector<platform::CanvasCall> linesIn(const RecordingCanvas& dc, platform::Color color) {
    std::vector<platform::CanvasCall> lines;
    for (const auto& call : dc.callsOf(CanvasOp::LineTo)) {
        if (call.pen.color == color) {
            lines.push_back(call);
        }
    }
    return lines;
}

bool hasText(const RecordingCanvas& dc, const std::string& text) {
    return !dc.textsEqual(text).empty();
}

// The second offset is negative, to check that it is drawn signed, and the light-off value of 400
// must also show in the legend.
accel::ScheduleInputs inputs() {
    accel::ScheduleInputs in;
    in.slope = {200, 100, 50};
    in.offset = {1000, -100, 300};
    in.lightOff = 400;
    return in;
}

TEST(SlopesView, DrawsThreeLinesAndLightOffOnItsOwnChartInEitherRange) {
    accel::SlopesView view;
    view.setInputs(inputs());
    RecordingCanvas dc;
    view.paint(dc, 1280, 800);
    const accel::PlotBox box = accel::plotBoxOf(view.chart());
    EXPECT_EQ(linesIn(dc, kSlope1).size(), 200u) << "pressure 0 to 199";
    const auto slope2 = linesIn(dc, kSlope2);
    ASSERT_FALSE(slope2.empty());
    // The full range puts 8000 PPH over the plot's height, so an offset of -100 lies 100 * yScale
    // pixels below the bottom edge.
    const float yScale = static_cast<float>(box.bottom - box.top) / 8000;
    EXPECT_EQ(slope2.front().args[1], static_cast<int>(box.bottom + 100 * yScale))
        << "an offset of -100 is drawn below zero, not at 65436";
    ASSERT_EQ(linesIn(dc, kLightOff).size(), 1u);
    for (const char* label : {"0", "2000", "4000", "6000", "8000", "200", "ACCEL SLOPE 1",
                              "ACCEL SLOPE 2", "ACCEL SLOPE 3", "LIGHTOFF"}) {
        EXPECT_TRUE(hasText(dc, label)) << label;
    }
    EXPECT_TRUE(hasText(dc, "400")) << "light-off in its legend";

    // Zoomed, the chart covers pressure 0 to 49 with the 500 label, and the 8000 label is gone.
    view.setZoomed(true);
    dc.clear();
    view.paint(dc, 1280, 800);
    EXPECT_EQ(linesIn(dc, kSlope1).size(), 50u) << "pressure 0 to 49";
    EXPECT_TRUE(hasText(dc, "500"));
    EXPECT_TRUE(hasText(dc, "50"));
    EXPECT_FALSE(hasText(dc, "8000"));
}

// Each view keeps the geometry of its own last paint, so the smaller canvas must give the smaller
// plot.
TEST(SlopesView, TwoViewsDoNotShareAChartsGeometry) {
    accel::SlopesView small;
    accel::ScheduleView large;
    RecordingCanvas dc;
    small.paint(dc, 640, 400);
    large.paint(dc, 1600, 1000);
    EXPECT_LT(small.chart().plot().right, large.chart().plot().right);
    EXPECT_LT(small.chart().plot().bottom, large.chart().plot().bottom);
}

TEST(ScheduleView, CurveLightOffLivePointsLegendAndNotice) {
    accel::ScheduleView view;
    view.setInputs(inputs());
    RecordingCanvas dc;
    view.paint(dc, 1280, 800);
    // Before any live words arrive, four readouts show No Data.
    EXPECT_EQ(dc.textsEqual("No Data").size(), 4u) << "nothing received yet";
    EXPECT_EQ(linesIn(dc, kCurve).size(), 200u);
    EXPECT_EQ(linesIn(dc, kCurve).front().pen.width, 2);
    EXPECT_EQ(linesIn(dc, kLightOff).size(), 1u);
    // The operating point is drawn in this colour, and only once a reply has set the live words.
    EXPECT_TRUE(linesIn(dc, platform::rgb(0, 180, 150)).empty()) << "no point before a reply";

    datalog::LiveRegisters live;
    live[0] = 1500;  // feedback
    live[1] = 1600;  // demand
    live[9] = 1234;  // 123.4 psig
    live[12] = 2;
    view.setLive(live);
    view.setNotice(accel::kNoReplyNotice);
    dc.clear();
    view.paint(dc, 1280, 800);
    const accel::PlotBox box = accel::plotBoxOf(view.chart());
    const auto feedback = linesIn(dc, platform::rgb(0, 180, 150));
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].pen.width, 7);
    // 123.4 psig is drawn at whole pressure 123, that is 123 steps of xScale from the left edge
    // over the 200-psig range.
    const float xScale = static_cast<float>(box.right - box.left) / 200;
    EXPECT_EQ(feedback[0].args[2], static_cast<int>(123 * xScale + box.left));
    for (const char* text :
         {"1600", "1500", "123", "2", "FUEL FLOW", "FUEL FLOW FDBK", "PCD", "SELECTED SLOPE"}) {
        EXPECT_TRUE(hasText(dc, text)) << text;
    }
    EXPECT_TRUE(hasText(dc, accel::kNoReplyNotice));
}

TEST(LivePolling, KeepsTheWordsItGetsAndTellsSilenceAfterTwentySeconds) {
    // Started at 1000 ms: silence is reported only after more than 20000 ms, so 21000 is not
    // silent and 21001 is.
    accel::LivePolling polling(1000);
    EXPECT_FALSE(polling.silent(21000));
    EXPECT_TRUE(polling.silent(21001));
    // The reply at 5000 ms restarts the silence count, so 25000 is exactly 20000 ms later and not
    // yet silent; 65535 reads as -1.
    polling.replyArrived({1, 2, 65535}, 5000);
    ASSERT_TRUE(polling.live());
    EXPECT_EQ((*polling.live())[2], -1) << "16-bit signed";
    EXPECT_FALSE(polling.silent(25000));
    // The one-word reply replaces word 0 only; word 1 keeps the 2 from before.
    polling.replyArrived({7}, 6000);
    EXPECT_EQ((*polling.live())[0], 7);
    EXPECT_EQ((*polling.live())[1], 2) << "a short reply updates only what it carries";
}

TEST(AccelWindows, RightClickTogglesTheZoomAndClosingAsksFirst) {
    // Records each message box instead of showing it, and answers with what answerWith last set.
    testsupport::BoxRecorder boxes;
    // Made with new and no parent, because the window deletes itself once a close is accepted.
    auto* window = new accel::SlopesWindow(nullptr, inputs(), false);
    bool zoomSeen = false;
    window->onZoomChanged([&](bool zoomed) { zoomSeen = zoomed; });
    window->resize(800, 600);
    window->show();
    // Each toggle raises an information box with no caption, naming the zoom it has switched to.
    window->toggleZoom();
    EXPECT_TRUE(window->view().zoomed());
    EXPECT_TRUE(zoomSeen);
    window->toggleZoom();
    EXPECT_FALSE(window->view().zoomed());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Zoom in");
    EXPECT_EQ(boxes.boxes[1].text, "Zoom out");
    EXPECT_EQ(boxes.boxes[0].caption, "");
    EXPECT_EQ(boxes.boxes[0].icon, dialogs::BoxIcon::Information);
    EXPECT_EQ(window->windowTitle().toStdString(), "KFR Acceleration Slopes");

    // Cancel on the close question leaves the window open and visible.
    boxes.answerWith(dialogs::BoxAnswer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.boxes.back().text, "OK to close window?");
    EXPECT_EQ(boxes.boxes.back().buttons, dialogs::BoxButtons::OkCancel);
    EXPECT_EQ(boxes.boxes.back().icon, dialogs::BoxIcon::Question);
    boxes.answerWith(dialogs::BoxAnswer::Ok);
    EXPECT_TRUE(window->close());  // deletes itself
}

}  // namespace
