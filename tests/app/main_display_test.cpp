// The main window's layout and paint against the recording canvas.
#include "app/main_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QToolTip>
#include <algorithm>
#include <fstream>

#include "app/monitor_view.h"
#include "app/playback_link.h"
#include "app/sample_frames.h"
#include "datalog/live_sample.h"
#include "datalog/playback.h"
#include "platform/canvas_painter.h"
#include "platform/recording_canvas.h"
#include "tests/support/temp_root.h"
#include "widgets/bar_gauge.h"
#include "widgets/dial_gauge.h"
#include "widgets/palette.h"
#include "widgets/trend_chart.h"

namespace {

using app::MainDisplay;

// Inputs for one frame: live registers, settings image, and the zoom and playback flags, turned
// into FrameInputs with a fixed calendar time so that repeated frames compare alike.
struct Frame {
    datalog::LiveRegisters live;
    settings::SettingsImage image{};
    bool zoom = false;
    bool playback = false;

    app::FrameInputs inputs() {
        app::FrameInputs in;
        in.live = live;
        in.settingsImage = image;
        in.zoomView = zoom;
        in.playbackActive = playback;
        in.calendarSeconds = 1248962700;
        return in;
    }
};

// True when a recorded text call drew exactly this text; a partial match does not count.
bool drewText(const platform::RecordingCanvas& canvas, const std::string& text) {
    return !canvas.textsEqual(text).empty();
}

TEST(MainDisplay, DialSizeFollowsTheShorterSide) {
    // Swapping the sides gives the same size, 44 for 1200 x 800 and for 800 x 1200, and a zero
    // client area gives 0.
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
    // A fresh display for each case, composed once so the chart has its layout before the point is
    // added; image word 17 holds max_flow and word 18 holds min_flow.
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
        // Worked example: for 100..2500, (1250 - 100) * 10000 / 2400 = 4791.7, so 5208.3 is
        // stored; without a range from the settings the trace uses 0..2000, so 1250 * 10000 / 2000
        // = 6250 and 3750 is stored.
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
    // Three polls with demands of 100, 200 and 300, each composed twice, to show that painting
    // adds no point.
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
    // The legend shows the newest demand, 300; column 3 below was never written.
    EXPECT_NEAR(display.chart().legendValue(1), 300, 0.5);
    EXPECT_EQ(samples.status(1, 3), widgets::SampleStatus::NoData);

    // Composing a playback frame adds no live points.
    frame.playback = true;
    display.compose(canvas, 1200, 800, frame.inputs());
    EXPECT_EQ(samples.count(), 2);
    display.clearChart();
    EXPECT_EQ(samples.count(), 0);
    // After clearing, the new point sits in column 0 under the cursor, valid but not yet counted.
    display.addLivePoint(frame.live, frame.image, 1248962800);
    EXPECT_EQ(samples.count(), 0) << "the first point after clearing is at the left";
    EXPECT_EQ(samples.status(1, 0), widgets::SampleStatus::Valid);
}

// The zoomed view drops the gauges and draws trace names that begin with their titles; after
// zooming out, those names are still drawn alongside the returning gauges.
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
    // Live word 12 is the selected slope shown in the text.
    frame.live[12] = 3;
    platform::RecordingCanvas canvas;
    display.compose(canvas, 1300, 1000, frame.inputs());
    const auto calls = canvas.textsEqual("Selected Accel Slope : 3");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 1100);  // right - right / 6.5
    EXPECT_EQ(calls[0].args[1], 400);   // bottom / 2.5
    EXPECT_EQ(calls[0].align & platform::TA_BOTTOM, platform::TA_BOTTOM);
}

// Record p, told apart on every reading: flow demand 1100 + p PPH (bar and
// legend), supply 700 + p psig (dial), selected slope p.
datalog::LiveRegisters numberedRecord(int p) {
    // Supply pressure is stored at ten times its value, so 10 * (700 + p) shows as 700 + p psig;
    // the version word is 28.
    datalog::LiveRegisters r;
    r[datalog::reg::kFlowDemand] = static_cast<std::int16_t>(1100 + p);
    r[datalog::reg::kSupplyPressure] = static_cast<std::int16_t>(10 * (700 + p));
    r[datalog::reg::kSelectedSlope] = static_cast<std::int16_t>(p);
    r[datalog::reg::kSoftwareVersion] = 28;
    return r;
}

// Which records near `around` the readings of a frame came from: the slope
// text, the flow demand legend, and (outside the zoomed view) the flow bar
// and the supply dial.
std::vector<int> recordsRead(const platform::RecordingCanvas& dc, bool gauges, int around) {
    // Checks records within five of around, starting no lower than 1, and pushes p once for every
    // reading of record p that was drawn; a frame showing only record n gives n repeated once for
    // each reading.
    std::vector<int> seen;
    for (int p = std::max(1, around - 5); p <= around + 5; ++p) {
        // The slope text and the legend value with two decimals; when gauges are shown, the whole
        // numbers of the bar and the dial are added.
        std::vector<std::string> readings{"Selected Accel Slope : " + std::to_string(p),
                                          std::to_string(1100 + p) + ".00"};
        if (gauges) {
            readings.push_back(std::to_string(1100 + p));
            readings.push_back(std::to_string(700 + p));
        }
        for (const std::string& text : readings) {
            if (drewText(dc, text)) {
                seen.push_back(p);
            }
        }
    }
    return seen;
}

TEST(MainDisplay, EveryReadingOfAFrameComesFromOneRecord) {
    testsupport::TempRoot root;
    // 400 encoded samples, one second apart, written back to back to form the playback log.
    const std::string log = root.path() + "/SN7_2009_7_30_14.log";
    {
        std::ofstream out(log, std::ios::binary);
        for (int p = 0; p < 400; ++p) {
            datalog::LiveSample sample;
            sample.time = 1248962700 + p;
            sample.registers = numberedRecord(p);
            const datalog::SampleBytes bytes = datalog::encodeSample(sample);
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }
    enum class Source { Live, Playback };
    // At 1280 x 800 the chart has 320 columns (480 zoomed).
    struct Case {
        const char* name;
        Source source;
        bool zoom;
        int record;  // the newest point, or the slider's position
    };
    // Records 320 and 321 fall on the live chart's last column and on the first column after it
    // starts again.
    const Case cases[] = {
        {"live", Source::Live, false, 12},
        {"live, the chart full to its last column", Source::Live, false, 320},
        {"live, the chart started again", Source::Live, false, 321},
        {"live zoomed", Source::Live, true, 7},
        {"playback step", Source::Playback, false, 12},
        {"playback step into the next window", Source::Playback, false, 320},
        {"playback zoomed", Source::Playback, true, 33},
    };
    for (const Case& c : cases) {
        MainDisplay display;
        Frame frame;
        frame.zoom = c.zoom;
        frame.image[17] = 2500;  // flow scale 0 ... 2500: legend values come back exact
        const int width = 1280;
        const int height = 800;
        platform::RecordingCanvas layout;
        display.compose(layout, width, height, frame.inputs());
        // The playback session drives the same chart and, through the gauges callback, puts the
        // record it shows into frame.live.
        app::ChartForPlayback chart(display.chart());
        app::GaugesForPlayback gauges([&](const datalog::LiveRegisters& r) { frame.live = r; },
                                      [](const std::string&) {});
        datalog::PlaybackSession session(chart, gauges);
        if (c.source == Source::Live) {
            // In live mode, records 0 through record are added, so the newest one is record.
            for (int p = 0; p <= c.record; ++p) {
                frame.live = numberedRecord(p);
                display.addLivePoint(frame.live, frame.image, 1248962700 + p);
            }
        } else {
            frame.playback = true;
            display.clearChart();
            ASSERT_EQ(session.openFile(log), datalog::LogFileError::None) << c.name;
            // Playback is placed one record early, and one tick steps it onto record, which the
            // check below expects.
            session.moveTo(c.record - 1);
            session.play();
            ASSERT_EQ(session.tick(), datalog::LogFileError::None) << c.name;
        }
        // What the main window passes: the session has shown its position.
        app::FrameInputs in = frame.inputs();
        platform::RecordingCanvas dc;
        display.compose(dc, width, height, in);
        // Zoomed frames carry only the slope text and the legend; normal frames add the bar and
        // the dial.
        const std::size_t readings = c.zoom ? 2 : 4;
        EXPECT_EQ(recordsRead(dc, !c.zoom, c.record), std::vector<int>(readings, c.record))
            << c.name;
    }
}

TEST(MainDisplay, ChangeMarkersOnTheChartAndTheirTooltips) {
    MainDisplay display;
    Frame frame;
    platform::RecordingCanvas layout;
    display.compose(layout, 1280, 800, frame.inputs());
    // Forty points; the first marker follows point 10 and the second follows point 39, so their
    // ticks fall at columns 10 and 39.
    for (int p = 0; p < 40; ++p) {
        display.addLivePoint(frame.live, frame.image, 1248962700 + p);
        if (p == 10) {
            display.addChangeMarker("max_flow", "Maximum Flow 4000 → 4100 (confirmed 12:03:14)");
        }
    }
    display.addChangeMarker("stored", "Settings stored (confirmed 12:03:20)");
    platform::RecordingCanvas dc;
    display.compose(dc, 1280, 800, frame.inputs());
    const widgets::PlotGeometry& plot = display.chart().plot();
    const int d = plot.step();
    std::vector<int> ticks;
    // Marker ticks are told apart from other lines by their violet pen, and each marker draws two
    // of them, at x and at x + 1.
    for (const platform::CanvasCall& call : dc.callsOf(platform::CanvasOp::LineTo)) {
        if (call.pen.color == widgets::PaletteColor(widgets::kViolet)) {
            ticks.push_back(call.args[0]);
        }
    }
    EXPECT_EQ(ticks, (std::vector<int>{plot.left + d * 10, plot.left + d * 10 + 1,
                                       plot.left + d * 39, plot.left + d * 39 + 1}));
    EXPECT_TRUE(drewText(dc, "max_flow"));
    EXPECT_TRUE(drewText(dc, "stored"));
    // Near the plot's bottom, a tooltip is found on a tick column and is empty on a column without
    // one.
    EXPECT_EQ(display.markerTooltipAt(plot.left + d * 10, plot.bottom - 3),
              "Maximum Flow 4000 → 4100 (confirmed 12:03:14)");
    EXPECT_EQ(display.markerTooltipAt(plot.left + d * 20, plot.bottom - 3), "");

    // The main window's view asks for it when the pointer rests there.
    app::MonitorView view(nullptr, [&](platform::Canvas& canvas, int width, int height) {
        return display.compose(canvas, width, height, frame.inputs());
    });
    // The view asks the display for tooltip text at the pointer; the help event below is what Qt
    // sends when the pointer rests on the second tick.
    view.setToolTipSource([&](int x, int y) { return display.markerTooltipAt(x, y); });
    view.resize(1280, 800);
    view.show();
    view.composeFrame();
    const QPoint onTick(plot.left + d * 39, plot.bottom - 3);
    QHelpEvent help(QEvent::ToolTip, onTick, view.mapToGlobal(onTick));
    QApplication::sendEvent(&view, &help);
    EXPECT_EQ(QToolTip::text().toStdString(), "Settings stored (confirmed 12:03:20)");
    QToolTip::hideText();
    // Clearing the chart removes its markers as well.
    display.clearChart();
    EXPECT_TRUE(display.chart().markers().empty());
}

TEST(MainDisplay, PaintsAnyClientSize) {
    MainDisplay display;
    Frame frame;
    // Extreme live values: the largest and the smallest 16-bit words.
    frame.live[3] = 32767;
    frame.live[5] = -32768;
    // Sizes where gauges hang over the edges, as a small or odd-shaped
    // window gives them, on a recording and on real pixels.
    for (int w : {0, 1, 3, 50, 333, 796, 1600, 2500, 3840}) {
        for (int h : {0, 2, 60, 180, 755, 1080, 2160}) {
            // The zoom flag flips with every size, so both views meet the small and odd-shaped
            // sizes.
            frame.zoom = !frame.zoom;
            platform::RecordingCanvas canvas;
            display.compose(canvas, w, h, frame.inputs());
            // The QImage is made at least 1 x 1, while compose still receives the zero sizes.
            QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
            platform::PainterCanvas pixels(image);
            display.compose(pixels, w, h, frame.inputs());
        }
    }
    // The test passes when every compose returns without crashing.
    SUCCEED();
}

TEST(MainDisplayRender, EveryTraceOverAFullWindowOnA4KScreen) {
    const int width = 3840;
    const int height = 2160;
    MainDisplay display;
    // Fills the chart window for a 3840 x 2160 client.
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
    // Filling again brings the chart back to a full window before it is painted.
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
    // Counts pixels four columns in from the plot's right edge whose red, green and blue differ,
    // meaning coloured rather than grey; more than ten means the traces reach that far.
    int colouredNearRight = 0;
    for (int y = plot.top + 1; y < plot.bottom; ++y) {
        const QRgb pixel = image.pixel(plot.right - 4, y);
        colouredNearRight += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel) ? 1 : 0;
    }
    EXPECT_GT(colouredNearRight, 10);
}

// Where two frames differ, for a message; empty when they are the same.
std::string firstDifference(const QImage& a, const QImage& b) {
    // The images are compared pixel by pixel over a's size, row by row, so the first difference
    // reported is the topmost, then the leftmost.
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
    // polled repaints one kept image in place at every poll; full paints a whole frame only at
    // polls that are compared.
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
                // Both displays get the same sample registers and times, so any pixel difference
                // comes from painting in place.
                frame.live = app::sampleLiveRegisters(poll, 37);
                polled.addLivePoint(frame.live, frame.image, 1248962700 + poll);
                full.addLivePoint(frame.live, frame.image, 1248962700 + poll);
            }
            // Change markers now and then, a few in one poll, some with
            // labels that run into each other.
            if (poll % 5 == 2 || poll % 11 == 0) {
                const std::string label =
                    poll % 3 == 0 ? "stored" : "p_gain_" + std::to_string(poll);
                for (int n = 0; n < 1 + poll % 2; ++n) {
                    polled.addChangeMarker(label, label);
                    full.addChangeMarker(label, label);
                }
            }
            app::FrameInputs in = frame.inputs();
            // keptFrame tells compose that the image still holds the previous frame.
            in.keptFrame = true;
            {
                platform::PainterCanvas dc(kept);
                polled.compose(dc, c.width, c.height, in);
            }
            // Only poll 0, every seventh poll and the last are painted whole and compared; the
            // other polls skip both.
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
        // Only windows at least 800 wide are held to in-place repaints, since the small ones are
        // painted whole; with 60 polls, at least 54 must repaint in place.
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
        // A PDF page drawn through QPainter cannot be read back as pixels; the writer and painter
        // end with the block, which completes the file before its size is checked.
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        platform::PainterCanvas page(painter);
        MainDisplay display;
        app::fillChartWindow(display, 1920, 1080, false);
        Frame frame;
        display.compose(page, 1920, 1080, frame.inputs());
    }
    // A file of more than 1000 bytes shows that the frame's drawing reached the page.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

}  // namespace
