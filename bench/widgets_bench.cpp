// One full main-window frame at 1920 x 1080 painted into an image: four dial
// faces and needles, four bars, the chart background, axis and eight traces
// over a full window. Target: under 2 ms median (1 % of a core at 5 Hz).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "platform/canvas_painter.h"
#include "widgets/gallery/main_window_scene.h"

namespace {

const QSize kClient(1920, 1080);

void BM_MainWindowFrame(benchmark::State& state) {
    widgets::gallery::MainWindowScene scene(kClient);
    scene.fillChartWindow();
    QImage frame(kClient, QImage::Format_RGB32);
    for (auto _ : state) {
        platform::PainterCanvas dc(frame);
        scene.paint(dc);
    }
    benchmark::DoNotOptimize(frame.constBits());
}
BENCHMARK(BM_MainWindowFrame)->Unit(benchmark::kMicrosecond);

void BM_DialFacesAndNeedles(benchmark::State& state) {
    widgets::gallery::MainWindowScene scene(kClient);
    QImage frame(kClient, QImage::Format_RGB32);
    for (auto _ : state) {
        platform::PainterCanvas dc(frame);
        for (std::size_t i = 0; i < scene.dials.size(); ++i) {
            scene.dials[i].PaintDial(dc, false);
            scene.dials[i].PaintNeedle(scene.values.dials[i], dc, 0);
        }
    }
}
BENCHMARK(BM_DialFacesAndNeedles)->Unit(benchmark::kMicrosecond);

void BM_ChartFullWindow(benchmark::State& state) {
    widgets::gallery::MainWindowScene scene(kClient);
    scene.fillChartWindow();
    QImage frame(kClient, QImage::Format_RGB32);
    for (auto _ : state) {
        platform::PainterCanvas dc(frame);
        scene.chart.PaintBackground(dc);
        scene.chart.PaintAxis(dc, 2);
        scene.chart.PaintTraces(dc, true);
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
