// flowdeck-gallery: renders every display widget in representative states
// into PNG files, so people can look at them without a controller.
//
//   flowdeck-gallery OUTPUT_FOLDER

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "gallery/gallery.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: flowdeck-gallery OUTPUT_FOLDER\n");
        return 2;
    }
    // No display is needed: everything is painted into images.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "flowdeck-gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    gallery::Gallery pictures(folder);
    gallery::renderDials(pictures);
    gallery::renderBars(pictures);
    gallery::renderMainWindow(pictures);
    gallery::renderSchedule(pictures);
    gallery::renderStepChart(pictures);
    gallery::renderAccelWindows(pictures);
    gallery::renderMainWindowMarkers(pictures);
    gallery::renderPlaybackMarkers(pictures);
    gallery::renderCalibrationData(pictures);
    gallery::renderValveSettings(pictures);
    gallery::renderTraveler(pictures);
    return pictures.failed() ? 1 : 0;
}
