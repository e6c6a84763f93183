// The main window's layout and paint against the recording canvas.
#include "app/main_display.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>

#include "app/sample_frames.h"
#include "platform/canvas_painter.h"
#include "platform/recording_canvas.h"
#include "widgets/bar_gauge.h"
#include "widgets/dial_gauge.h"
#include "widgets/trend_chart.h"

namespace {

using app::MainDisplay;

struct Frame {
    datalog::LiveRegisters live;
    settings::SettingsImage image{};
    bool zoom = false;
    bool playback = false;
    int positionsShown = 0;

    app::FrameInputs inputs() {
        app::FrameInputs in;
        in.live = &live;
        in.settingsImage = &image;
        in.zoomView = zoom;
        in.playbackActive = playback;
        in.showPlaybackPosition = [this] { ++positionsShown; };
        in.calendarSeconds = 1248962700;
        return in;
    }
};

bool drewText(const platform::RecordingCanvas& canvas, const std::string& text) {
    return !canvas.textsEqual(text).empty();
}

TEST(MainDisplay, DialSizeFollowsTheShorterSide) {
    EXPECT_EQ(MainDisplay::dialSizeFor(1200, 800), 44);
    EXPECT_EQ(MainDisplay::dialSizeFor(800, 1200), 44);
    EXPECT_EQ(MainDisplay::dialSizeFor(1920, 1080), 37);
    EXPECT_EQ(MainDisplay::dialSizeFor(0, 0), 0);
}

TEST(MainDisplay, FlowScaleComesFromTheSettings) {
    struct Case {
        int minFlow, maxFlow;
        double barMin, barMax;
        bool traceRangeFromSettings;
    };
    const Case cases[] = {
        {50, 300, 50, 300, false},     // max_flow of 300 or less: bars to 300
        {100, 2500, 100, 2500, true},  // bars and traces 1, 2 take the settings
        {0, 0, 0, 300, false},         // before any settings reply
    };
    for (const Case& c : cases) {
        MainDisplay display;
        Frame frame;
        frame.image[17] = c.maxFlow;
        frame.image[18] = c.minFlow;
        frame.live[1] = 1250;  // fuel flow demand, PPH
        platform::RecordingCanvas canvas;
        display.compose(canvas, 1200, 800, frame.inputs());
        display.addLivePoint(frame.live, frame.image, 1248962700);
        EXPECT_EQ(display.bar(0).min(), c.barMin) << c.maxFlow;
        EXPECT_EQ(display.bar(0).max(), c.barMax) << c.maxFlow;
        EXPECT_EQ(display.bar(1).max(), c.barMax) << c.maxFlow;
        // Trace 1 stores the demand scaled to its range, top = 0, bottom = 10000.
        const std::int16_t stored = display.chart().samples().sample(1, 0);
        const double expected = 10000 - (c.traceRangeFromSettings ? (1250.0 - c.minFlow) * 10000 /
                                                                        (c.maxFlow - c.minFlow)
                                                                  : 1250.0 * 10000 / 2000);
        EXPECT_NEAR(stored, expected, 1.0) << c.maxFlow;
    }
}

TEST(MainDisplay, EachReplyAddsOneChartPointAndPaintingAddsNone) {
    MainDisplay display;
    Frame frame;
    platform::RecordingCanvas canvas;
    display.compose(canvas, 1200, 800, frame.inputs());
    const widgets::ChartSamples& samples = display.chart().samples();
    for (int i = 0; i < 3; ++i) {
        frame.live[1] = static_cast<std::int16_t>(100 * (i + 1));
        display.addLivePoint(frame.live, frame.image, 1248962700 + i);
        display.compose(canvas, 1200, 800, frame.inputs());
        display.compose(canvas, 1200, 800, frame.inputs());  // uncovered: the same frame again
    }
    // The newest point stays at the write position, under the cursor, with
    // its own time, until the next one comes.
    EXPECT_EQ(samples.count(), 2);
    EXPECT_EQ(samples.cursor(), 2);
    EXPECT_EQ(samples.timestamp(2), 1248962700 + 2);
    EXPECT_EQ(samples.timestamp(0), 1248962700);
    EXPECT_NEAR(display.chart().legendValue(1), 300, 0.5);
    EXPECT_EQ(samples.status(1, 3), widgets::SampleStatus::NoData);

    frame.playback = true;
    display.compose(canvas, 1200, 800, frame.inputs());
    EXPECT_EQ(samples.count(), 2);
    EXPECT_EQ(frame.positionsShown, 1);
    display.clearChart();
    EXPECT_EQ(samples.count(), 0);
    display.addLivePoint(frame.live, frame.image, 1248962800);
    EXPECT_EQ(samples.count(), 0) << "the first point after clearing is at the left";
    EXPECT_EQ(samples.status(1, 0), widgets::SampleStatus::Valid);
}

TEST(MainDisplay, TheZoomedViewKeepsItsTraceNamesAfterZoomingOut) {
    MainDisplay display;
    Frame frame;
    platform::RecordingCanvas normal;
    display.compose(normal, 1200, 800, frame.inputs());
    EXPECT_TRUE(drewText(normal, "Supply"));
    EXPECT_FALSE(drewText(normal, "FUEL DEMAND"));

    frame.zoom = true;
    platform::RecordingCanvas zoomed;
    display.compose(zoomed, 1200, 800, frame.inputs());
    EXPECT_FALSE(drewText(zoomed, "Supply")) << "no gauges in the zoomed view";
    const auto texts = zoomed.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("FUEL DEMAND") == 0; }));

    frame.zoom = false;
    platform::RecordingCanvas back;
    display.compose(back, 1200, 800, frame.inputs());
    const auto after = back.texts();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [](const std::string& t) { return t.find("FUEL DEMAND") == 0; }));
    EXPECT_TRUE(drewText(back, "Supply"));
}

TEST(MainDisplay, ShowsTheSelectedAccelSlope) {
    MainDisplay display;
    Frame frame;
    frame.live[12] = 3;
    platform::RecordingCanvas canvas;
    display.compose(canvas, 1300, 1000, frame.inputs());
    const auto calls = canvas.textsEqual("Selected Accel Slope : 3");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 1100);  // right - right / 6.5
    EXPECT_EQ(calls[0].args[1], 400);   // bottom / 2.5
    EXPECT_EQ(calls[0].align & platform::TA_BOTTOM, platform::TA_BOTTOM);
}

TEST(MainDisplay, PaintsAnyClientSize) {
    MainDisplay display;
    Frame frame;
    frame.live[3] = 32767;
    frame.live[5] = -32768;
    // Sizes where gauges hang over the edges, as a small or odd-shaped
    // window gives them, on a recording and on real pixels.
    for (int w : {0, 1, 3, 50, 333, 796, 1600, 2500, 3840}) {
        for (int h : {0, 2, 60, 180, 755, 1080, 2160}) {
            frame.zoom = !frame.zoom;
            platform::RecordingCanvas canvas;
            display.compose(canvas, w, h, frame.inputs());
            QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
            platform::PainterCanvas pixels(image);
            display.compose(pixels, w, h, frame.inputs());
        }
    }
    SUCCEED();
}

TEST(MainDisplayRender, EveryTraceOverAFullWindowOnA4KScreen) {
    const int width = 3840;
    const int height = 2160;
    MainDisplay display;
    app::fillChartWindow(display, width, height, true);
    widgets::TrendChart& chart = display.chart();
    ASSERT_GT(chart.WindowLength(), 1000) << "wider than the classic sample store";
    // Past the end of the window: everything starts again at the left.
    for (int extra = 0; extra < 3; ++extra) {
        for (int k = 0; k < widgets::ChartBase::kTraces; ++k) {
            chart.SetSample(1e9 * (k - 4), k);
        }
        chart.Advance();
    }
    EXPECT_EQ(chart.samples().count(), 2);
    app::fillChartWindow(display, width, height, true);
    Frame frame;
    frame.zoom = true;
    frame.playback = true;
    QImage image(width, height, QImage::Format_RGB32);
    {
        platform::PainterCanvas dc(image);
        display.compose(dc, width, height, frame.inputs());
    }
    // The traces reach the right end of the plot.
    const widgets::PlotGeometry& plot = chart.plot();
    int colouredNearRight = 0;
    for (int y = plot.top + 1; y < plot.bottom; ++y) {
        const QRgb pixel = image.pixel(plot.right - 4, y);
        colouredNearRight += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel) ? 1 : 0;
    }
    EXPECT_GT(colouredNearRight, 10);
}

// Where two frames differ, for a message; empty when they are the same.
std::string firstDifference(const QImage& a, const QImage& b) {
    int differing = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (differing++ == 0) {
                    first = "first at " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, " + first;
}

TEST(MainDisplayRender, RepaintsInPlaceGiveTheFullFramePixelForPixel) {
    struct Case {
        int width, height;
        bool zoom;
        int polls;
    };
    // Large and small windows, both views; some fill their chart and start
    // it again; the small ones put gauges and legends over one another and
    // over the chart, and so are painted whole.
    const Case cases[] = {
        {1920, 1080, false, 60}, {1280, 800, true, 60},  {1024, 700, false, 60},
        {800, 1200, false, 40},  {1000, 700, true, 380}, {300, 240, false, 150},
        {260, 200, true, 150},
    };
    for (const Case& c : cases) {
        MainDisplay polled;
        MainDisplay full;
        Frame frame;
        frame.zoom = c.zoom;
        frame.image[17] = 2500;
        frame.image[18] = 100;
        QImage kept(c.width, c.height, QImage::Format_RGB32);
        QImage whole(c.width, c.height, QImage::Format_RGB32);
        for (int poll = 0; poll <= c.polls; ++poll) {
            if (poll > 0) {
                frame.live = app::sampleLiveRegisters(poll, 37);
                polled.addLivePoint(frame.live, frame.image, 1248962700 + poll);
                full.addLivePoint(frame.live, frame.image, 1248962700 + poll);
            }
            app::FrameInputs in = frame.inputs();
            in.keptFrame = true;
            {
                platform::PainterCanvas dc(kept);
                polled.compose(dc, c.width, c.height, in);
            }
            if (poll % 7 != 0 && poll != c.polls) {
                continue;
            }
            {
                platform::PainterCanvas dc(whole);
                full.compose(dc, c.width, c.height, frame.inputs());
            }
            ASSERT_EQ(firstDifference(kept, whole), "")
                << c.width << "x" << c.height << (c.zoom ? " zoomed" : "") << ", poll " << poll;
        }
        if (c.width >= 800) {
            EXPECT_GE(polled.repaintsInPlace(), c.polls * 9 / 10)
                << c.width << "x" << c.height << ": repaints should stay in place";
        }
    }
}

TEST(MainDisplayRender, PagesThatCannotBeReadBackStillGetEverything) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("frame.pdf");
    {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        platform::PainterCanvas page(painter);
        MainDisplay display;
        app::fillChartWindow(display, 1920, 1080, false);
        Frame frame;
        display.compose(page, 1920, 1080, frame.inputs());
    }
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

}  // namespace
