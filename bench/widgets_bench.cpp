// The main window's frame at 1920 x 1080, painted into an image as the
// program paints it, against a bare fill of the same image:
// - BM_BareFill: one brush fill of the whole area, the floor of any frame;
// - BM_MainWindowFrame: the whole frame (four dial faces and needles, four
//   bars, the chart background, axis and eight traces over a full window);
// - BM_PollFrame: what one poll repaints after the first frame: a new point
//   on every trace and the readings that move, over the kept frame;
// - BM_PollFrameWithMarkers: the same with 50 change markers on screen and
//   a new one every 20 polls (a technician tuning).
// Targets: BM_PollFrame at most 3 x BM_BareFill, BM_PollFrameWithMarkers at
// most 1.5 x BM_BareFill. The ratios print at the end.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/main_display.h"
#include "app/sample_frames.h"
#include "platform/canvas_painter.h"
#include "widgets/trend_chart.h"

namespace {

const QSize kClient(1920, 1080);

struct FullWindow {
    FullWindow() {
        app::fillChartWindow(display, kClient.width(), kClient.height(), false);
        inputs.live = live;
        inputs.settingsImage = image;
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

void BM_BareFill(benchmark::State& state) {
    QImage frame(kClient, QImage::Format_RGB32);
    for (auto _ : state) {
        platform::PainterCanvas dc(frame);
        dc.SelectBrush(platform::solidBrush(platform::rgb(0, 128, 128)));
        dc.PatBlt(0, 0, kClient.width(), kClient.height());
    }
    benchmark::DoNotOptimize(frame.constBits());
}
BENCHMARK(BM_BareFill)->Unit(benchmark::kMicrosecond);

void BM_MainWindowFrame(benchmark::State& state) {
    FullWindow scene;
    for (auto _ : state) {
        platform::PainterCanvas dc(scene.frame);
        scene.display.compose(dc, kClient.width(), kClient.height(), scene.inputs);
    }
    benchmark::DoNotOptimize(scene.frame.constBits());
}
BENCHMARK(BM_MainWindowFrame)->Unit(benchmark::kMicrosecond);

// Live polling half-way through the chart window: every iteration is one
// reply's point and the repaint it causes. Past the window's end the chart
// starts again, with a whole frame, as it does in the program.
void BM_PollFrame(benchmark::State& state) {
    app::MainDisplay display;
    settings::SettingsImage image{};
    datalog::LiveRegisters live = app::sampleLiveRegisters(0, 500);
    QImage frame(kClient, QImage::Format_RGB32);
    app::FrameInputs inputs;
    inputs.live = live;
    inputs.settingsImage = image;
    inputs.calendarSeconds = 1248962700;
    inputs.keptFrame = true;
    auto paint = [&] {
        platform::PainterCanvas dc(frame);
        display.compose(dc, kClient.width(), kClient.height(), inputs);
    };
    paint();  // lays the chart out
    int step = 0;
    const int half = display.chart().WindowLength() / 2;
    auto poll = [&] {
        live = app::sampleLiveRegisters(++step, 500);
        inputs.live = live;
        ++inputs.calendarSeconds;
        display.addLivePoint(live, image, inputs.calendarSeconds);
    };
    while (step < half) {
        poll();
    }
    paint();  // the first frame, kept from here on
    const int inPlaceBefore = display.repaintsInPlace();
    for (auto _ : state) {
        poll();
        paint();
    }
    state.counters["in_place_pct"] = 100.0 * (display.repaintsInPlace() - inPlaceBefore) /
                                     static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(frame.constBits());
}
BENCHMARK(BM_PollFrame)->Unit(benchmark::kMicrosecond);

// As BM_PollFrame, with 50 markers spread over the first half of the chart
// and one more every 20 polls. When the chart would start again (which drops
// its markers) the untimed set-up runs again, so every timed frame has at
// least 50 markers on screen.
void BM_PollFrameWithMarkers(benchmark::State& state) {
    constexpr int kMarkers = 50;
    constexpr int kPollsPerNewMarker = 20;
    app::MainDisplay display;
    settings::SettingsImage image{};
    datalog::LiveRegisters live;
    QImage frame(kClient, QImage::Format_RGB32);
    app::FrameInputs inputs;
    inputs.live = live;
    inputs.settingsImage = image;
    inputs.keptFrame = true;
    auto paint = [&] {
        platform::PainterCanvas dc(frame);
        display.compose(dc, kClient.width(), kClient.height(), inputs);
    };
    int step = 0;
    auto poll = [&] {
        live = app::sampleLiveRegisters(++step, 500);
        inputs.live = live;
        ++inputs.calendarSeconds;
        display.addLivePoint(live, image, inputs.calendarSeconds);
        if (step % kPollsPerNewMarker == 0) {
            display.addChangeMarker("p_gain", "Proportional Gain 10 -> 12");
        }
    };
    const char* labels[] = {"max_flow", "p_gain", "i_gain", "stored", "fforward_count3"};
    auto setUp = [&] {
        display.clearChart();
        step = 0;
        inputs.calendarSeconds = 1248962700;
        live = app::sampleLiveRegisters(0, 500);
        inputs.live = live;
        paint();  // lays the chart out
        const int half = display.chart().WindowLength() / 2;
        for (int i = 0; i < half; ++i) {
            poll();
            if (i % std::max(1, half / kMarkers) == 0 &&
                display.chart().markers().all().size() < kMarkers) {
                display.addChangeMarker(labels[i % 5], "Maximum Flow 4000 -> 4100");
            }
        }
        paint();  // the first frame, kept from here on
    };
    setUp();
    const int inPlaceBefore = display.repaintsInPlace();
    int untimedInPlace = 0;
    const int window = display.chart().WindowLength();
    for (auto _ : state) {
        if (display.chart().samples().count() >= window) {
            state.PauseTiming();
            const int before = display.repaintsInPlace();
            setUp();
            untimedInPlace += display.repaintsInPlace() - before;
            state.ResumeTiming();
        }
        poll();
        paint();
    }
    state.counters["in_place_pct"] = 100.0 *
                                     (display.repaintsInPlace() - inPlaceBefore - untimedInPlace) /
                                     static_cast<double>(state.iterations());
    state.counters["markers"] = static_cast<double>(display.chart().markers().all().size());
    benchmark::DoNotOptimize(frame.constBits());
}
BENCHMARK(BM_PollFrameWithMarkers)->Unit(benchmark::kMicrosecond);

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

// Prints the frames against the bare fill once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                const std::string name = run.run_name.function_name;
                times_[name] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto fill = times_.find("BM_BareFill");
        if (fill == times_.end() || fill->second <= 0) {
            return;
        }
        for (const char* name : {"BM_MainWindowFrame", "BM_PollFrame", "BM_PollFrameWithMarkers"}) {
            const auto found = times_.find(name);
            if (found != times_.end()) {
                std::printf("%s / BM_BareFill = %.2f\n", name, found->second / fill->second);
            }
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

// Fonts need the application object, so this program has its own main.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
