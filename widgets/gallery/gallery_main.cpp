// flowdeck-gallery: renders every display widget in representative states
// into PNG files, so people can look at them without a controller.
//
//   flowdeck-gallery OUTPUT_FOLDER

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "accel/live_polling.h"
#include "accel/schedule_view.h"
#include "accel/slopes_view.h"
#include "app/main_display.h"
#include "app/playback_link.h"
#include "app/sample_frames.h"
#include "datalog/live_sample.h"
#include "datalog/playback.h"
#include "dialogs/calibration_data_dialog.h"
#include "dialogs/live_trend_panel.h"
#include "dialogs/traveler_print.h"
#include "dialogs/traveler_sheet.h"
#include "dialogs/valve_settings_dialog.h"
#include "platform/canvas_painter.h"
#include "settings/register_list.h"
#include "settings/register_map.h"
#include "widgets/bar_gauge.h"
#include "widgets/client_size.h"
#include "widgets/dial_gauge.h"
#include "widgets/palette.h"
#include "widgets/schedule_chart.h"
#include "widgets/step_chart.h"
#include "widgets/trend_chart.h"

namespace {

using namespace widgets;

// Every image is first filled with this colour, before the widget paints over it.
const platform::Color kWindowBackground = platform::rgb(0, 128, 128);

// Renders into PNG files in one folder and remembers whether any write failed.
class Gallery {
  public:
    explicit Gallery(QString folder) : folder_(std::move(folder)) {}

    // Paints into an image of the size on the window's background, as the
    // window's off-screen frame would be at that point, and saves it.
    void render(const char* name, QSize size, const std::function<void(platform::Canvas&)>& paint) {
        // The image has no alpha, so the background fill below decides every pixel the widget
        // leaves untouched.
        QImage image(size, QImage::Format_RGB32);
        {
            // The inner block ends the canvas before save is called, so the image is saved only
            // once painting on it is over.
            platform::PainterCanvas dc(image);
            dc.SelectBrush(platform::solidBrush(kWindowBackground));
            // PatBlt fills the whole image with the brush selected just above.
            dc.PatBlt(0, 0, size.width(), size.height());
            // Text starts out with a transparent background mode; the widgets' own SetBkColor
            // calls come after this.
            dc.SetBkMode(platform::BkMode::Transparent);
            paint(dc);
        }
        save(name, image);
    }

    // A dialog as it shows itself, at the size given.
    void renderWidget(const char* name, QWidget& widget, QSize size) {
        // The widget is sized and polished first so that grab captures it with its layout and
        // style applied, without showing it.
        widget.resize(size);
        widget.ensurePolished();
        save(name, widget.grab().toImage());
    }

    bool failed() const { return failed_; }

  private:
    // The file is folder/name.png. On success its path goes to standard output; on failure a
    // message goes to standard error and failed_ is set.
    void save(const char* name, const QImage& image) {
        const QString path = QDir(folder_).filePath(QString::fromLatin1(name) + ".png");
        if (!image.save(path)) {
            std::fprintf(stderr, "flowdeck-gallery: cannot write %s\n", qPrintable(path));
            failed_ = true;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    }

    QString folder_;
    bool failed_ = false;
};

// Both sizes also serve as the client sizes the gauges are laid out for, so each gauge fills its
// own image.
const QSize kDialImage(400, 420);
const QSize kBarImage(900, 90);

// The range is set before the zone because SetZone maps its bounds through the current range.
// Resize comes last so the layout uses the final size. Zone 1 spans the whole range.
DialGauge dial(const char* title, const char* units, double max) {
    DialGauge d;
    d.SetCentre(50, 55);
    d.SetDialSize(150);
    d.SetTitles(title, "", true, kBlue);
    d.SetRange(0, max);
    d.SetZone(0, max, 1, kGreen);
    d.SetUnits(units);
    d.Resize(packClientSize(kDialImage));
    return d;
}

void renderDials(Gallery& gallery) {
    struct State {
        const char* name;
        double value;
    };
    // With a maximum of 1500, 900 stays on the scale, while 1800 and -150 send the needle past the
    // two ends.
    for (const State& s : {State{"dial_in_range", 900}, State{"dial_over_range", 1800},
                           State{"dial_under_range", -150}}) {
        // The lambda captures s by reference; render calls it before returning, so s is still
        // alive.
        gallery.render(s.name, kDialImage, [&](platform::Canvas& dc) {
            // A fresh gauge per image, so no state carries over from one picture to the next.
            DialGauge d = dial("Supply", "psig", 1500);
            d.PaintDial(dc, false);
            d.PaintNeedle(s.value, dc, 0);
        });
    }
    // The three zones meet at 60 and 85; with a range of 0 to 100 they fill the whole 300-degree
    // scale. Both the labels and the readout use one decimal.
    gallery.render("dial_three_zones_one_decimal", kDialImage, [](platform::Canvas& dc) {
        DialGauge d = dial("Differential", "psid", 100);
        d.SetZone(0, 60, 1, kGreen);
        d.SetZone(60, 85, 2, kYellow);
        d.SetZone(85, 100, 3, kRed);
        d.PaintDial(dc, true);
        d.PaintNeedle(72.4, dc, 1);
    });
    gallery.render("dial_title_above", kDialImage, [](platform::Canvas& dc) {
        DialGauge d = dial("PCD", "psig", 200);
        // Called after dial(), this replaces the inside title with the black bar above the dial.
        d.SetTitles("PCD", "", false, kWhite);
        d.PaintDial(dc, true);
        d.PaintNeedle(120.3, dc, 1);
    });
}

// Every setting is made before Resize, the same order the dial helper keeps.
BarGauge bar(const char* title, const char* units, double min, double max) {
    BarGauge b;
    b.SetPosition(30, 45);
    b.SetTitle(title);
    b.SetUnits(units);
    b.SetSize(50, 35);
    b.SetRange(min, max);
    b.Resize(packClientSize(kBarImage));
    return b;
}

void renderBars(Gallery& gallery) {
    struct State {
        const char* name;
        double value;
    };
    // On a 0 to 2000 scale, 1250 is inside, 2400 above and -80 below.
    for (const State& s : {State{"bar_in_range", 1250}, State{"bar_over_range", 2400},
                           State{"bar_under_range", -80}}) {
        gallery.render(s.name, kBarImage, [&](platform::Canvas& dc) {
            BarGauge b = bar("FUEL FLOW DEMAND", "PPH", 0, 2000);
            b.Paint(s.value, dc, kBlue, 0, false);
        });
    }
    gallery.render("bar_one_decimal_ticks", kBarImage, [](platform::Canvas& dc) {
        BarGauge b = bar("ACTUATOR FEEDBACK", "%%", 0, 1);
        b.Paint(0.555, dc, kRed, 3, true);
    });
    // A range running below zero, drawn from a zero origin, with a band and a marker on both sides
    // of it.
    gallery.render("bar_zero_origin_negative", kBarImage, [](platform::Canvas& dc) {
        BarGauge b = bar("FLOW INTEGRATOR", "", -500, 500);
        b.SetZeroOrigin(true);
        b.SetBand(-100, 100, kYellow);
        b.SetMarker(250, 0, kRed);
        b.Paint(-320, dc, kMaroon, 0, false);
    });
}

// The whole main window as the program paints it, from live values.
void renderMainWindow(Gallery& gallery) {
    const QSize client(1920, 1080);
    const datalog::LiveRegisters live = app::sampleLiveRegisters(40, 500);
    // Everything but the maximum and minimum flow words stays zero.
    settings::SettingsImage image{};
    image[settings::kMaxFlowWord] = 2500;
    image[settings::kMinFlowWord] = 100;
    struct View {
        const char* name;
        bool fullChart;
        bool zoomed;
    };
    // The first view shows the window as its first compose leaves it; the other two fill the chart
    // window first, once unzoomed and once zoomed.
    for (const View& v : {View{"main_window_first_frame", false, false},
                          View{"main_window_full_chart", true, false},
                          View{"main_window_zoomed_chart", true, true}}) {
        gallery.render(v.name, client, [&](platform::Canvas& dc) {
            app::MainDisplay display;
            if (v.fullChart) {
                app::fillChartWindow(display, client.width(), client.height(), v.zoomed);
            }
            app::FrameInputs inputs;
            inputs.live = live;
            inputs.settingsImage = image;
            inputs.zoomView = v.zoomed;
            inputs.playbackActive = v.fullChart;  // keep the filled window as it is
            // A fixed clock value keeps the pictures the same from one run to the next.
            inputs.calendarSeconds = 1248962700;
            display.compose(dc, client.width(), client.height(), inputs);
        });
    }
}

void renderSchedule(Gallery& gallery) {
    const QSize client(1280, 800);
    struct View {
        const char* name;
        double yMax;
        double xMax;
        std::int16_t markerStyle;
    };
    // The two views differ only in the axis maxima and in the legend's marker style.
    for (const View& v : {View{"schedule_axes", 8000, 200, ScheduleChart::kDotSample},
                          View{"schedule_axes_zoomed", 2000, 50, ScheduleChart::kLineSample}}) {
        gallery.render(v.name, client, [&](platform::Canvas& dc) {
            ScheduleChart chart;
            chart.SetSize(75, 80);
            chart.SetPosition(9, 10);
            const char* names[] = {"ACCEL SLOPE 1", "ACCEL SLOPE 2", "ACCEL SLOPE 3", "LIGHTOFF"};
            const std::int16_t colors[] = {kYellow, kBlue, kCyan, kRed};
            const double values[] = {1800, 4200, 900, -5};  // in range, over, in, under
            for (int i = 0; i < 4; ++i) {
                // Traces are numbered from 1; the legend rows step down 10 at a time, from 35 to
                // 65.
                chart.SetLegend(85, static_cast<std::int16_t>(35 + 10 * i), i + 1, 1);
                chart.SetTraceName(names[i], "", i + 1);
                // Trace 4 runs 0 to 1000 and the others 0 to 4000, so 4200 lies above its scale
                // and -5 below.
                chart.SetTraceScale(0, i == 3 ? 1000 : 4000, i + 1, colors[i]);
                chart.SetSample(values[i], i + 1);
            }
            // The chart is laid out for the client size only after all traces are set, just before
            // it is painted.
            chart.Resize(packClientSize(client));
            // Background, traces and legend are painted in that order, each over the one before.
            chart.PaintBackground(dc, 0, v.yMax, v.xMax);
            chart.PaintTraces(dc, true);
            chart.PaintLegend(dc, v.markerStyle);
        });
    }
}

// The Valve History dialog's step chart: Maximum Flow over a week with a
// write, a download and a restore; and the chart with nothing to show.
void renderStepChart(Gallery& gallery) {
    const QSize size(720, 260);
    constexpr std::int64_t kDay = 86400;
    constexpr std::int64_t kStart = 1797033600;  // 2026-12-12
    gallery.render("step_chart", size, [&](platform::Canvas& dc) {
        widgets::StepChart chart;
        chart.setTitle("Maximum Flow (register 117)");
        // Point times are seconds since the epoch; QDateTime shows them in local time.
        chart.setTimeText([](std::int64_t t) {
            return QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd hh:mm").toStdString();
        });
        // Relative to kStart the steps fall at 0, half a day, 2 days, 3 days, 3 days plus 10
        // minutes and 6 days. The rise to 3500 therefore lasts 600 seconds before the value
        // returns to 2500.
        chart.setPoints({{kStart, 2400},
                         {kStart + kDay / 2, 2500},
                         {kStart + 2 * kDay, 2500},
                         {kStart + 3 * kDay, 3500},
                         {kStart + 3 * kDay + 600, 2500},
                         {kStart + 6 * kDay, 2500}});
        chart.Paint(dc, size.width(), size.height());
    });
    gallery.render("step_chart_empty", size, [&](platform::Canvas& dc) {
        widgets::StepChart chart;
        chart.setTitle("Light Off (register 132)");
        chart.Paint(dc, size.width(), size.height());
    });
}

// The settings the acceleration views and the Traveler are shown with: a
// second slope with a negative offset, to show it drawn signed.
settings::SettingsImage gallerySettings() {
    settings::SettingsImage image{};
    // 65436 is the 16-bit pattern of -100, which is how the second offset comes out negative.
    const std::pair<const char*, std::int32_t> values[] = {
        {"serial_number", 22017}, {"act_offset", 512},      {"max_flow", 2500},
        {"min_flow", 100},        {"min_press", 40},        {"hysterisis", 25},
        {"start_flow", 125},      {"stroke_gain", 1024},    {"stroke_offset", 12},
        {"accel_slope_1", 900},   {"offset1", 400},         {"accel_slope_2", 1800},
        {"offset2", 65436},       {"accel_slope_3", 2600},  {"offset3", 200},
        {"lightoff", 350},        {"decel_percent", 20},    {"dampening", 5},
        {"fforward_count0", 100}, {"fforward_slope0", 300}, {"fforward_offset0", 50},
    };
    for (const auto& [name, value] : values) {
        // Each name is turned into its word index by wordOfName, and the value is stored at that
        // index.
        image[static_cast<std::size_t>(*settings::wordOfName(name))] = value;
    }
    return image;
}

void renderAccelWindows(Gallery& gallery) {
    const QSize client(1280, 800);
    // The schedule inputs are derived once and shared by all four images.
    const accel::ScheduleInputs inputs = accel::scheduleInputsFrom(gallerySettings());
    for (const bool zoomed : {false, true}) {
        gallery.render(zoomed ? "accel_slopes_zoomed" : "accel_slopes", client,
                       [&](platform::Canvas& dc) {
                           accel::SlopesView view;
                           view.setInputs(inputs);
                           view.setZoomed(zoomed);
                           view.paint(dc, client.width(), client.height());
                       });
    }
    gallery.render("accel_schedule", client, [&](platform::Canvas& dc) {
        accel::ScheduleView view;
        view.setInputs(inputs);
        datalog::LiveRegisters live = app::sampleLiveRegisters(40, 500);
        // One register is overridden so the schedule view has a definite pressure to show.
        live[settings::live::kPcdPressure] = 1234;
        view.setLive(live);
        view.paint(dc, client.width(), client.height());
    });
    // Only a notice is set, with no live values.
    gallery.render("accel_schedule_no_reply", client, [&](platform::Canvas& dc) {
        accel::ScheduleView view;
        view.setInputs(inputs);
        view.setNotice(accel::kNoReplyNotice);
        view.paint(dc, client.width(), client.height());
    });
}

// Changes a technician makes while tuning, as their markers show them.
struct GalleryChange {
    int point;  // the sample they follow
    const char* label;
    const char* tooltip;
};
// Points 150 and 152 are only two samples apart, so two markers nearly coincide.
const GalleryChange kGalleryChanges[] = {
    {70, "max_flow", "Maximum Flow 2400 → 2500 (confirmed 14:05:14)"},
    {150, "p_gain", "Proportional Gain 10 → 12 (confirmed 14:05:30)"},
    {152, "i_gain", "Integral Gain 3 → 4 (confirmed 14:05:30)"},
    {230, "stored", "Settings stored (confirmed 14:05:46)"},
};

// The main window live, some minutes into tuning, with the markers of the
// changes made so far.
void renderMainWindowMarkers(Gallery& gallery) {
    const QSize client(1920, 1080);
    settings::SettingsImage image{};
    image[settings::kMaxFlowWord] = 2500;
    image[settings::kMinFlowWord] = 100;
    gallery.render("main_window_change_markers", client, [&](platform::Canvas& dc) {
        app::MainDisplay display;
        datalog::LiveRegisters live = app::sampleLiveRegisters(0, 120);
        app::FrameInputs inputs;
        inputs.live = live;
        inputs.settingsImage = image;
        inputs.calendarSeconds = 1248962700;
        // This first compose lays the display out before points are added; the second compose
        // after the loop paints the result.
        display.compose(dc, client.width(), client.height(), inputs);  // lays out
        for (int point = 0; point < 260; ++point) {
            live = app::sampleLiveRegisters(point, 120);
            // The clock advances one second every five points, so point 259 lands 51 seconds in.
            display.addLivePoint(live, image, inputs.calendarSeconds + point / 5);
            // A marker is added right after the point it follows, which puts it at that point's
            // time.
            for (const GalleryChange& change : kGalleryChanges) {
                if (change.point == point) {
                    display.addChangeMarker(change.label, change.tooltip);
                }
            }
        }
        inputs.live = live;
        // 260 points at five per second cover 52 seconds, so the final frame's clock lines up with
        // the last sample.
        inputs.calendarSeconds += 52;
        display.compose(dc, client.width(), client.height(), inputs);
    });
}

// Playback of a recorded hour with the changes made in it. The write
// journal is not read here: the marks are given to the session through the
// source it asks for a file's marks.
void renderPlaybackMarkers(Gallery& gallery) {
    const QSize client(1920, 1080);
    // The temporary folder and the log in it disappear when the function returns, after the
    // render.
    QTemporaryDir folder;
    const std::string log = folder.filePath("SN22017_2009_7_30_14.log").toStdString();
    const std::time_t start = 1248962700;
    {
        std::ofstream out(log, std::ios::binary);
        // 1200 samples at five per second make 240 seconds of log.
        for (int i = 0; i < 1200; ++i) {
            datalog::LiveSample sample;
            sample.time = static_cast<std::int32_t>(start + i / 5);
            sample.registers = app::sampleLiveRegisters(i, 160);
            // Samples are encoded one by one and written back to back as raw bytes.
            const datalog::SampleBytes bytes = datalog::encodeSample(sample);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
    }
    settings::SettingsImage image{};
    image[settings::kMaxFlowWord] = 2500;
    image[settings::kMinFlowWord] = 100;
    gallery.render("playback_change_markers", client, [&](platform::Canvas& dc) {
        app::MainDisplay display;
        datalog::LiveRegisters live;
        app::FrameInputs inputs;
        inputs.live = live;
        inputs.settingsImage = image;
        inputs.playbackActive = true;
        inputs.calendarSeconds = start;
        display.compose(dc, client.width(), client.height(), inputs);  // lays out
        app::ChartForPlayback chart(display.chart());
        // Each set of gauge registers the session hands over is copied into live; the second
        // callback ignores what it receives.
        app::GaugesForPlayback gauges([&live](const datalog::LiveRegisters& r) { live = r; },
                                      [](const std::string&) {});
        datalog::PlaybackSession session(chart, gauges);
        // The file name is ignored, and every mark is timed as in the live image: 70 becomes start
        // + 14 and 230 becomes start + 46.
        session.setChangeMarkSource([start](const std::string&) {
            std::vector<datalog::ChangeMark> marks;
            for (const GalleryChange& change : kGalleryChanges) {
                marks.push_back({start + change.point / 5, change.label, change.tooltip});
            }
            return marks;
        });
        session.openFile(log);
        session.moveTo(180);
        // live now holds what the gauges callback last stored, so the frame's gauges match the
        // playback position.
        inputs.live = live;
        display.compose(dc, client.width(), client.height(), inputs);
    });
}

// The Calibration Data form as it opens over the main window of a laptop
// screen, with a minute of the valve's response and one change in it.
void renderCalibrationData(Gallery& gallery) {
    const settings::SettingsImage image = gallerySettings();
    dialogs::CalibrationDataDialog dialog(nullptr, {});
    // Only the words the dialog shows as fields are filled, each as plain decimal text.
    for (const int word : settings::calibrationFieldWords()) {
        dialog.setFieldText(word, std::to_string(image[static_cast<std::size_t>(word)]));
    }
    dialogs::LiveTrendPanel& trend = dialog.liveTrend();
    const std::time_t start = 1248962700;
    // 300 points at five per second make the minute the comment above speaks of; the change marker
    // follows point 190.
    for (int point = 0; point < 300; ++point) {
        trend.addSample(app::sampleLiveRegisters(point, 400), image, start + point / 5);
        if (point == 190) {
            trend.addMarker("max_flow", "Maximum Flow 2400 → 2500 (confirmed 14:05:38)");
        }
    }
    // The size it opens at on a 1280 x 800 screen: its smallest.
    gallery.renderWidget("calibration_data_live", dialog, dialog.minimumSizeHint());
}

// The register list with the same minute of response under it.
void renderValveSettings(Gallery& gallery) {
    const settings::SettingsImage image = gallerySettings();
    // The dialog's rows come from the same gallery settings as the other views.
    dialogs::ValveSettingsDialog dialog(nullptr, settings::registerRows(image, 120), {});
    dialogs::LiveTrendPanel& trend = dialog.liveTrend();
    const std::time_t start = 1248962700;
    for (int point = 0; point < 300; ++point) {
        trend.addSample(app::sampleLiveRegisters(point, 400), image, start + point / 5);
        if (point == 240) {
            trend.addMarker("p_gain", "Proportional Gain 10 → 12 (confirmed 14:05:48)");
        }
    }
    // Unlike the calibration form, this dialog is captured at its preferred size rather than its
    // smallest.
    gallery.renderWidget("valve_settings_live", dialog, dialog.sizeHint());
}

dialogs::TravelerInputs galleryTraveler() {
    dialogs::TravelerInputs in;
    in.image = gallerySettings();
    in.settingsWordCount = 120;
    in.softwareVersionRegister = 28;
    in.date = {2024, 3, 5};
    in.fields = {
        "Northwind Turbines", "T-58", "B-1142 Rev C", "VP-4471-B", "ST-2210", "MT-3310", "4-20"};
    return in;
}

// The Traveler on a Letter page at 100 dots per inch, white, and as a PDF on
// A4 and on Letter.
void renderTraveler(Gallery& gallery, const QString& folder, bool& failed) {
    // 8.5 by 11 inches at 100 dots per inch.
    const QSize page(850, 1100);
    gallery.render("traveler_letter", page, [&](platform::Canvas& dc) {
        // The page is painted white over the gallery background before the Traveler is drawn.
        dc.SelectBrush(platform::whiteBrush());
        dc.PatBlt(0, 0, page.width(), page.height());
        // A 25-pixel margin on every side leaves an 800 by 1050 area.
        dialogs::paintTraveler(dc, dialogs::PageArea{25, 25, page.width() - 50, page.height() - 50},
                               galleryTraveler());
    });
    // The PDFs are written by saveTravelerPdf rather than through Gallery. A failure is therefore
    // reported through the flag, and the loop goes on to the next page size.
    for (const auto& [name, id] : {std::pair{"traveler_a4.pdf", QPageSize::A4},
                                   std::pair{"traveler_letter.pdf", QPageSize::Letter}}) {
        const std::string path = QDir(folder).filePath(name).toStdString();
        std::string error;
        if (!dialogs::saveTravelerPdf(path, QPageSize(id), galleryTraveler(), error)) {
            std::fprintf(stderr, "flowdeck-gallery: %s\n", error.c_str());
            failed = true;
            continue;
        }
        std::printf("%s\n", path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage, 1 a folder or write failure, and 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: flowdeck-gallery OUTPUT_FOLDER\n");
        return 2;
    }
    // No display is needed: everything is painted into images.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates any missing parent folders, and it succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "flowdeck-gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    Gallery gallery(folder);
    // Every group runs even after an earlier write fails; failures only change the exit status.
    renderDials(gallery);
    renderBars(gallery);
    renderMainWindow(gallery);
    renderSchedule(gallery);
    renderStepChart(gallery);
    renderAccelWindows(gallery);
    renderMainWindowMarkers(gallery);
    renderPlaybackMarkers(gallery);
    renderCalibrationData(gallery);
    renderValveSettings(gallery);
    bool travelerFailed = false;
    renderTraveler(gallery, folder, travelerFailed);
    // The conditional applies to the whole disjunction: any failure in either place gives 1.
    return gallery.failed() || travelerFailed ? 1 : 0;
}
