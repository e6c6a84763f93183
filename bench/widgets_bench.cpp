// One full main-window frame at 1920 x 1080 painted into an image as the
// program paints it: four dial faces and needles, four bars, the chart
// background, axis and eight traces over a full window. Target: under 2 ms
// median (1 % of a core at 5 Hz).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "app/main_display.h"
#include "app/sample_frames.h"
#include "platform/canvas_painter.h"
#include "widgets/trend_chart.h"

namespace {

const QSize kClient(1920, 1080);

struct FullWindow {
    FullWindow() {
        app::fillChartWindow(display, kClient.width(), kClient.height(), false);
        inputs.live = &live;
        inputs.settingsImage = &image;
        // The filled window stays as it is: no point is added per frame.
        inputs.playbackActive = true;
        inputs.calendarSeconds = 1248962700;
    }

    app::MainDisplay display;
    datalog::LiveRegisters live = app::sampleLiveRegisters(40, 500);
    settings::SettingsImage image{};
    app::FrameInputs inputs;
    QImage frame{kClient, QImage::Format_RGB32};
};

void BM_MainWindowFrame(benchmark::State& state) {
    FullWindow scene;
    for (auto _ : state) {
        platform::PainterCanvas dc(scene.frame);
        scene.display.compose(dc, kClient.width(), kClient.height(), scene.inputs);
    }
    benchmark::DoNotOptimize(scene.frame.constBits());
}
BENCHMARK(BM_MainWindowFrame)->Unit(benchmark::kMicrosecond);

void BM_ChartFullWindow(benchmark::State& state) {
    FullWindow scene;
    widgets::TrendChart& chart = scene.display.chart();
    for (auto _ : state) {
        platform::PainterCanvas dc(scene.frame);
        chart.PaintBackground(dc);
        chart.PaintAxis(dc, 2);
        chart.PaintTraces(dc, true);
    }
}
BENCHMARK(BM_ChartFullWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

// Fonts need the application object, so this program has its own main.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
