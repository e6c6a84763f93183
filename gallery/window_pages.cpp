// The main window as the program paints it: live, with a full chart,
// zoomed, with the markers of changes, and in playback.
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/main_display.h"
#include "app/playback_link.h"
#include "datalog/live_sample.h"
#include "datalog/playback.h"
#include "gallery/gallery.h"
#include "gallery/sample_frames.h"
#include "platform/regular_file.h"
#include "settings/register_map.h"

namespace gallery {

// The whole main window as the program paints it, from live values.
void renderMainWindow(Gallery& gallery) {
    const QSize client(1920, 1080);
    const datalog::LiveRegisters live = sampleLiveRegisters(40, 500);
    settings::SettingsImage image{};
    image[settings::kMaxFlowWord] = 2500;
    image[settings::kMinFlowWord] = 100;
    struct View {
        const char* name;
        bool fullChart;
        bool zoomed;
    };
    for (const View& v : {View{"main_window_first_frame", false, false},
                          View{"main_window_full_chart", true, false},
                          View{"main_window_zoomed_chart", true, true}}) {
        gallery.render(v.name, client, [&](platform::Canvas& dc) {
            app::MainDisplay display;
            if (v.fullChart) {
                fillChartWindow(display, client.width(), client.height(), v.zoomed);
            }
            app::FrameInputs inputs;
            inputs.live = live;
            inputs.settingsImage = image;
            inputs.zoomView = v.zoomed;
            inputs.playbackActive = v.fullChart;  // keep the filled window as it is
            inputs.calendarSeconds = 1248962700;
            display.compose(dc, client.width(), client.height(), inputs);
        });
    }
}

namespace {

// Changes a technician makes while tuning, as their markers show them.
struct GalleryChange {
    int point;  // the sample they follow
    const char* label;
    const char* tooltip;
};
const GalleryChange kGalleryChanges[] = {
    {70, "max_flow", "Maximum Flow 2400 → 2500 (confirmed 14:05:14)"},
    {150, "p_gain", "Proportional Gain 10 → 12 (confirmed 14:05:30)"},
    {152, "i_gain", "Integral Gain 3 → 4 (confirmed 14:05:30)"},
    {230, "stored", "Settings stored (confirmed 14:05:46)"},
};

}  // namespace

// The main window live, some minutes into tuning, with the markers of the
// changes made so far.
void renderMainWindowMarkers(Gallery& gallery) {
    const QSize client(1920, 1080);
    settings::SettingsImage image{};
    image[settings::kMaxFlowWord] = 2500;
    image[settings::kMinFlowWord] = 100;
    gallery.render("main_window_change_markers", client, [&](platform::Canvas& dc) {
        app::MainDisplay display;
        datalog::LiveRegisters live = sampleLiveRegisters(0, 120);
        app::FrameInputs inputs;
        inputs.live = live;
        inputs.settingsImage = image;
        inputs.calendarSeconds = 1248962700;
        display.compose(dc, client.width(), client.height(), inputs);  // lays out
        for (int point = 0; point < 260; ++point) {
            live = sampleLiveRegisters(point, 120);
            display.addLivePoint(live, image, inputs.calendarSeconds + point / 5);
            for (const GalleryChange& change : kGalleryChanges) {
                if (change.point == point) {
                    display.addChangeMarker(change.label, change.tooltip);
                }
            }
        }
        inputs.live = live;
        inputs.calendarSeconds += 52;
        display.compose(dc, client.width(), client.height(), inputs);
    });
}

// Playback of a recorded hour with the changes made in it. The write
// journal is not read here: the marks are given to the session through the
// source it asks for a file's marks.
void renderPlaybackMarkers(Gallery& gallery) {
    const QSize client(1920, 1080);
    QTemporaryDir folder;
    const std::string log = folder.filePath("SN22017_2009_7_30_14.log").toStdString();
    const std::time_t start = 1248962700;
    {
        std::string records;
        for (int i = 0; i < 1200; ++i) {
            datalog::LiveSample sample;
            sample.time = static_cast<std::int32_t>(start + i / 5);
            sample.registers = sampleLiveRegisters(i, 160);
            const datalog::SampleBytes bytes = datalog::encodeSample(sample);
            records.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        platform::FileError error;
        if (!platform::replaceFile(log, records, error)) {
            gallery.failedWith(error.text(log));
            return;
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
        app::GaugesForPlayback gauges([&live](const datalog::LiveRegisters& r) { live = r; },
                                      [](const std::string&) {});
        datalog::PlaybackSession session(chart, gauges);
        session.setChangeMarkSource([start](const std::string&) {
            std::vector<datalog::ChangeMark> marks;
            for (const GalleryChange& change : kGalleryChanges) {
                marks.push_back({start + change.point / 5, change.label, change.tooltip});
            }
            return marks;
        });
        session.openFile(log);
        session.moveTo(180);
        inputs.live = live;
        display.compose(dc, client.width(), client.height(), inputs);
    });
}

}  // namespace gallery
