// The acceleration windows, the settings forms with their live trend, and
// the Traveler sheet on screen and as PDF.
#include <QPageSize>
#include <string>
#include <utility>

#include "accel/live_polling.h"
#include "accel/schedule_view.h"
#include "accel/slopes_view.h"
#include "dialogs/calibration_data_dialog.h"
#include "dialogs/live_trend_panel.h"
#include "dialogs/traveler_print.h"
#include "dialogs/traveler_sheet.h"
#include "dialogs/valve_settings_dialog.h"
#include "gallery/gallery.h"
#include "gallery/sample_frames.h"
#include "settings/register_list.h"
#include "settings/register_map.h"

namespace gallery {

settings::SettingsImage gallerySettings() {
    // Words not named below stay zero. Each name must be known to wordOfName, because its optional
    // result is dereferenced without a check.
    settings::SettingsImage image{};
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
        image[static_cast<std::size_t>(*settings::wordOfName(name))] = value;
    }
    return image;
}

void renderAccelWindows(Gallery& gallery) {
    const QSize client(1280, 800);
    // The four acceleration pictures below share the same inputs, all derived from
    // gallerySettings.
    const accel::ScheduleInputs inputs = accel::scheduleInputsFrom(gallerySettings());
    // One loop gives two files, "accel_slopes" and "accel_slopes_zoomed", which differ only in
    // setZoomed.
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
        // Live registers are filled from the sample generator, with PCD pressure overridden so the
        // live point has a fixed, known value.
        datalog::LiveRegisters live = sampleLiveRegisters(40, 500);
        live[settings::live::kPcdPressure] = 1234;
        view.setLive(live);
        view.paint(dc, client.width(), client.height());
    });
    gallery.render("accel_schedule_no_reply", client, [&](platform::Canvas& dc) {
        accel::ScheduleView view;
        view.setInputs(inputs);
        // This view gets no live registers at all, only the no-reply notice, which shows the
        // schedule as it looks when the valve has not answered.
        view.setNotice(accel::kNoReplyNotice);
        view.paint(dc, client.width(), client.height());
    });
}

// The Calibration Data form as it opens over the main window of a laptop
// screen, with a minute of the valve's response and one change in it.
void renderCalibrationData(Gallery& gallery) {
    const settings::SettingsImage image = gallerySettings();
    // The empty Actions leave every button without an action, which makeButton-style checks allow.
    dialogs::CalibrationDataDialog dialog(nullptr, {});
    for (const int word : settings::calibrationFieldWords()) {
        dialog.setFieldText(word, std::to_string(image[static_cast<std::size_t>(word)]));
    }
    dialogs::LiveTrendPanel& trend = dialog.liveTrend();
    const std::time_t start = 1248962700;
    for (int point = 0; point < 300; ++point) {
        // point / 5 gives five samples per second, so 300 samples cover 60 seconds. The marker
        // after sample 190 falls at second 38.
        trend.addSample(sampleLiveRegisters(point, 400), image, start + point / 5);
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
    // The rows are built from the same gallery image, so the list shows the values the trend is
    // drawn with.
    dialogs::ValveSettingsDialog dialog(nullptr, settings::registerRows(image, 120), {});
    dialogs::LiveTrendPanel& trend = dialog.liveTrend();
    const std::time_t start = 1248962700;
    for (int point = 0; point < 300; ++point) {
        // The same minute of samples is used here, with the marker at sample 240, which is second
        // 48.
        trend.addSample(sampleLiveRegisters(point, 400), image, start + point / 5);
        if (point == 240) {
            trend.addMarker("p_gain", "Proportional Gain 10 → 12 (confirmed 14:05:48)");
        }
    }
    gallery.renderWidget("valve_settings_live", dialog, dialog.sizeHint());
}

namespace {

dialogs::TravelerInputs galleryTraveler() {
    dialogs::TravelerInputs in;
    in.image = gallerySettings();
    in.settingsWordCount = 120;
    in.softwareVersionRegister = 28;
    // A fixed date keeps the rendered sheet the same from one run to the next.
    in.date = {2024, 3, 5};
    in.fields = {
        "Northwind Turbines", "T-58", "B-1142 Rev C", "VP-4471-B", "ST-2210", "MT-3310", "4-20"};
    return in;
}

}  // namespace

// The Traveler on a Letter page at 100 dots per inch, white, and as a PDF on
// A4 and on Letter.
void renderTraveler(Gallery& gallery) {
    // 850 x 1100 pixels is 8.5 x 11 inches at 100 dots per inch. The 25-pixel margins leave an 800
    // x 1050 area for the sheet.
    const QSize page(850, 1100);
    gallery.render("traveler_letter", page, [&](platform::Canvas& dc) {
        dc.SelectBrush(platform::whiteBrush());
        dc.PatBlt(0, 0, page.width(), page.height());
        dialogs::paintTraveler(dc, dialogs::PageArea{25, 25, page.width() - 50, page.height() - 50},
                               galleryTraveler());
    });
    for (const auto& [name, id] : {std::pair{"traveler_a4.pdf", QPageSize::A4},
                                   std::pair{"traveler_letter.pdf", QPageSize::Letter}}) {
        const std::string path = gallery.pathOf(name);
        std::string error;
        // A failed PDF is reported and the loop moves on, so the other page size is still tried
        // and the run ends as failed.
        if (!dialogs::saveTravelerPdf(path, QPageSize(id), galleryTraveler(), error)) {
            gallery.failedWith(error);
            continue;
        }
        gallery.wrote(path);
    }
}

}  // namespace gallery
