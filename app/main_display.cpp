#include "app/main_display.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/canvas.h"
#include "widgets/bar_gauge.h"
#include "widgets/client_size.h"
#include "widgets/dial_gauge.h"
#include "widgets/palette.h"
#include "widgets/trend_chart.h"

namespace app {

namespace {

using widgets::PaletteIndex;

const platform::Color kWindowBackground = platform::rgb(0, 128, 128);

// Decimals codes: 1 prints one decimal, anything else none.
constexpr std::int16_t kNoDecimals = 0;
constexpr std::int16_t kOneDecimal = 1;
constexpr std::int16_t kChartDecimals = 2;

struct DialSetup {
    std::int16_t centreX;
    const char* title;
    const char* units;
    double max;
    std::int16_t decimals;
};

constexpr std::array<DialSetup, 4> kDials{{
    {13, "Supply", "psig", 1500, kNoDecimals},
    {38, "Metered", "psig", 1500, kNoDecimals},
    {63, "Differential", "psid", 100, kOneDecimal},
    {88, "PCD", "psig", 200, kOneDecimal},
}};
constexpr std::int16_t kDialCentreY = 19;

struct BarSetup {
    std::int16_t top;
    const char* title;
    const char* units;
    bool scale;
    std::int16_t decimals;
    std::int16_t color;
};

constexpr std::array<BarSetup, 4> kBars{{
    {41, "FUEL FLOW DEMAND", "PPH", true, kNoDecimals, widgets::kBlue},
    {45, "FUEL FLOW FEEDBACK", "PPH", false, kNoDecimals, widgets::kGreen},
    {52, "ACTUATOR FEEDBACK", "%%", true, kOneDecimal, widgets::kRed},
    {56, "POSITION FEEDBACK", "%%", false, kOneDecimal, widgets::kMaroon},
}};
constexpr std::size_t kFlowDemandBar = 0;
constexpr std::size_t kFlowFeedbackBar = 1;

struct TraceSetup {
    int trace;
    const char* name;
    const char* units;
    double min;
    double max;
    std::int16_t color;
};

// In the order of the legend entries.
constexpr std::array<TraceSetup, 8> kTraces{{
    {1, "FUEL FLOW DMND", "PPH", 0, 2000, widgets::kBlue},
    {2, "FUEL FLOW FDBK", "PPH", 0, 2000, widgets::kGreen},
    {3, "ACTUATOR FDBK", "%", 0, 100, widgets::kRed},
    {4, "POSITION FDBK", "%", 0, 100, widgets::kMaroon},
    {5, "FLOW ERROR", "%", 0, 100, widgets::kLime},
    {6, "POSITION ERROR", "%", 0, 100, widgets::kCyan},
    {7, "FLOW INTEGRATOR", "", -500, 500, widgets::kBlack},
    {0, "DELTA P", "PSID", 0, 200, widgets::kYellow},
}};

// The flow scale's top when the controller's max_flow is too small to use.
constexpr int kSmallestFlowScale = 301;
constexpr double kFallbackFlowMax = 300;

}  // namespace

struct MainDisplay::Widgets {
    std::array<widgets::DialGauge, 4> dials;
    std::array<widgets::BarGauge, 4> bars;
    widgets::TrendChart chart;
    std::time_t now = 0;
};

MainDisplay::MainDisplay() : widgets_(std::make_unique<Widgets>()) {
    Widgets& w = *widgets_;
    for (std::size_t i = 0; i < w.dials.size(); ++i) {
        widgets::DialGauge& dial = w.dials[i];
        const DialSetup& setup = kDials[i];
        dial.SetCentre(setup.centreX, kDialCentreY);
        dial.SetTitles(setup.title, "", true, widgets::kBlue);
        dial.SetRange(0, setup.max);
        dial.SetZone(0, setup.max, 1, widgets::kGreen);
        dial.SetUnits(setup.units);
    }
    for (std::size_t i = 0; i < w.bars.size(); ++i) {
        widgets::BarGauge& bar = w.bars[i];
        const BarSetup& setup = kBars[i];
        bar.SetSize(50, 3);
        bar.SetPosition(25, setup.top);
        bar.SetTitle(setup.title);
        bar.SetUnits(setup.units);
        bar.ShowScale(setup.scale);
        bar.SetValueColor(widgets::kBlack);
        bar.SetLabelColor(widgets::kBlack);
        bar.SetRange(0, i < 2 ? kFallbackFlowMax : 100);
    }
    w.chart.SetSize(51, 31);
    w.chart.SetPosition(25, 62);
    for (std::size_t i = 0; i < kTraces.size(); ++i) {
        const TraceSetup& setup = kTraces[i];
        const auto row = static_cast<std::int16_t>(i % 4);
        w.chart.SetLegend(i < 4 ? 7 : 80, static_cast<std::int16_t>(68 + 8 * row), setup.trace, 1);
        w.chart.SetTraceName(setup.name, setup.units, setup.trace);
        w.chart.SetTraceScale(setup.min, setup.max, setup.trace, setup.color);
    }
    w.chart.SetClock([this] { return widgets_->now; });
}

MainDisplay::~MainDisplay() = default;

widgets::TrendChart& MainDisplay::chart() {
    return widgets_->chart;
}

void MainDisplay::clearChart() {
    widgets_->chart.Clear();
}

const widgets::BarGauge& MainDisplay::bar(int index) const {
    return widgets_->bars.at(static_cast<std::size_t>(index));
}

const widgets::DialGauge& MainDisplay::dial(int index) const {
    return widgets_->dials.at(static_cast<std::size_t>(index));
}

int MainDisplay::dialSizeFor(int width, int height) {
    const int small = std::min(width, height);
    const int large = std::max(width, height);
    if (large <= 0) {
        return 0;
    }
    return static_cast<int>(std::trunc(small * 100 / 1.5 / large));
}

void MainDisplay::resize(int width, int height) {
    width_ = width;
    height_ = height;
    const widgets::PackedSize size = widgets::packClientSize(width, height);
    const auto dialSize = static_cast<std::int16_t>(dialSizeFor(width, height));
    Widgets& w = *widgets_;
    for (widgets::DialGauge& dial : w.dials) {
        dial.SetDialSize(dialSize);
        dial.Resize(size);
    }
    for (widgets::BarGauge& bar : w.bars) {
        bar.Resize(size);
    }
    w.chart.Resize(size);
}

void MainDisplay::setFlowScale(const settings::SettingsImage& image) {
    const double low = image[settings::kMinFlowWord];
    const int top = image[settings::kMaxFlowWord];
    const double high = top < kSmallestFlowScale ? kFallbackFlowMax : top;
    // A bar keeps its range when the new one is not a range (max <= min).
    widgets_->bars[kFlowDemandBar].SetRange(low, high);
    widgets_->bars[kFlowFeedbackBar].SetRange(low, high);
}

void MainDisplay::paintGauges(platform::Canvas& canvas, const FrameInputs& inputs) {
    Widgets& w = *widgets_;
    const datalog::GaugeValues values = datalog::gaugeValues(*inputs.live);
    const std::array<double, 4> bars{values.flowDemand, values.flowFeedback,
                                     values.actuatorFeedback, values.positionFeedback};
    for (std::size_t i = 0; i < w.bars.size(); ++i) {
        w.bars[i].Paint(bars[i], canvas, kBars[i].color, kBars[i].decimals, false);
    }
    const std::array<double, 4> dials{values.supplyPressure, values.meteredPressure,
                                      values.differentialPressure, values.pcdPressure};
    for (widgets::DialGauge& dial : w.dials) {
        dial.PaintDial(canvas, false);
    }
    for (std::size_t i = 0; i < w.dials.size(); ++i) {
        w.dials[i].PaintNeedle(dials[i], canvas, kDials[i].decimals);
    }
}

void MainDisplay::compose(platform::Canvas& canvas, int width, int height,
                          const FrameInputs& inputs) {
    Widgets& w = *widgets_;
    w.now = inputs.calendarSeconds;
    if (width != width_ || height != height_) {
        resize(width, height);
    }
    canvas.SelectBrush(platform::solidBrush(kWindowBackground));
    canvas.PatBlt(0, 0, width, height);

    const settings::SettingsImage& image = *inputs.settingsImage;
    if (inputs.zoomView) {
        // The zoomed view renames trace 1 and widens the flow traces; those
        // stay when the view is zoomed out again.
        w.chart.SetSize(75, 80);
        w.chart.SetPosition(22, 10);
        for (std::size_t i = 0; i < kTraces.size(); ++i) {
            const TraceSetup& setup = kTraces[i];
            w.chart.SetLegend(5, static_cast<std::int16_t>(15 + 10 * i), setup.trace, 1);
            w.chart.SetTraceName(setup.trace == 1 ? "FUEL DEMAND" : setup.name, setup.units,
                                 setup.trace);
            double low = setup.min;
            double high = setup.max;
            if (setup.trace == 1 || setup.trace == 2) {
                low = 0;
                high = 1000;
            } else if (setup.trace == 7) {
                low = -400;
                high = 400;
            }
            w.chart.SetTraceScale(low, high, setup.trace, setup.color);
        }
    } else {
        w.chart.SetSize(51, 31);
        w.chart.SetPosition(25, 63);
        for (std::size_t i = 0; i < kTraces.size(); ++i) {
            const auto row = static_cast<std::int16_t>(i % 4);
            w.chart.SetLegend(i < 4 ? 7 : 80, static_cast<std::int16_t>(68 + 8 * row),
                              kTraces[i].trace, 1);
        }
        setFlowScale(image);
        paintGauges(canvas, inputs);
    }

    const int maxFlow = image[settings::kMaxFlowWord];
    if (maxFlow >= kSmallestFlowScale) {
        for (int trace : {1, 2}) {
            w.chart.SetTraceScale(image[settings::kMinFlowWord], maxFlow, trace,
                                  kTraces[static_cast<std::size_t>(trace - 1)].color);
        }
    }
    if (!inputs.playbackActive) {
        const datalog::TraceValues traces = datalog::liveTraceValues(*inputs.live);
        for (int trace = 0; trace < datalog::kTraceCount; ++trace) {
            w.chart.SetSample(traces[static_cast<std::size_t>(trace)], trace);
        }
    }
    w.chart.PaintBackground(canvas);
    w.chart.PaintAxis(canvas, kChartDecimals);
    w.chart.PaintTraces(canvas, true);
    if (inputs.playbackActive) {
        if (inputs.showPlaybackPosition) {
            inputs.showPlaybackPosition();
        }
    } else {
        w.chart.Advance();
        w.chart.StampTime();
    }

    char text[64];
    std::snprintf(text, sizeof text, "Selected Accel Slope : %d",
                  (*inputs.live)[datalog::reg::kSelectedSlope]);
    canvas.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    canvas.TextOut(static_cast<int>(width - width / 6.5), static_cast<int>(height / 2.5), text);
}

}  // namespace app
