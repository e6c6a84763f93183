#include "app/main_display.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/canvas.h"
#include "widgets/bar_gauge.h"
#include "widgets/client_size.h"
#include "widgets/dial_gauge.h"
#include "widgets/live_traces.h"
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

// Rows an underscore may reach under the text cell of a marker label.
constexpr int kUnderscoreRows = 2;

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

using widgets::kLiveTraces;

// What bar i (demand, feedback, actuator, position) and dial i (supply,
// metered, differential, PCD) show.
double barValue(const datalog::LiveRegisters& live, std::size_t i) {
    const datalog::GaugeValues v = datalog::gaugeValues(live);
    const std::array<double, 4> values{v.flowDemand, v.flowFeedback, v.actuatorFeedback,
                                       v.positionFeedback};
    return values.at(i);
}

double dialValue(const datalog::LiveRegisters& live, std::size_t i) {
    const datalog::GaugeValues v = datalog::gaugeValues(live);
    const std::array<double, 4> values{v.supplyPressure, v.meteredPressure, v.differentialPressure,
                                       v.pcdPressure};
    return values.at(i);
}

// The flow bars' top when the controller's max_flow is too small to use.
constexpr double kFallbackFlowMax = 300;

}  // namespace

struct MainDisplay::Widgets {
    std::array<widgets::DialGauge, 4> dials;
    std::array<widgets::BarGauge, 4> bars;
    widgets::TrendChart chart;
    std::time_t now = 0;
};

MainDisplay::MainDisplay()
    : widgets_(std::make_unique<Widgets>()),
      frame_(kUnderscoreRows),
      growth_(std::make_unique<widgets::TrendChartGrowth>(widgets_->chart)) {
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
    for (std::size_t i = 0; i < kLiveTraces.size(); ++i) {
        const auto row = static_cast<std::int16_t>(i % 4);
        w.chart.SetLegend(i < 4 ? 7 : 80, static_cast<std::int16_t>(68 + 8 * row),
                          kLiveTraces[i].trace, 1);
    }
    widgets::applyLiveTraces(w.chart);
    w.chart.SetClock([this] { return widgets_->now; });
}

MainDisplay::~MainDisplay() = default;

widgets::TrendChart& MainDisplay::chart() {
    return widgets_->chart;
}

void MainDisplay::addChangeMarker(std::string_view label, std::string_view tooltip) {
    widgets_->chart.AddMarker(label, tooltip);
}

std::string MainDisplay::markerTooltipAt(int x, int y) const {
    return widgets::markerTooltip(widgets_->chart.markersAt(x, y));
}

void MainDisplay::clearChart() {
    widgets_->chart.Clear();
    pointPending_ = false;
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
    const double high = top < widgets::kSmallestFlowScale ? kFallbackFlowMax : top;
    // A bar keeps its range when the new one is not a range (max <= min).
    widgets_->bars[kFlowDemandBar].SetRange(low, high);
    widgets_->bars[kFlowFeedbackBar].SetRange(low, high);
}

void MainDisplay::setFlowTraceScales(const settings::SettingsImage& image) {
    widgets::applyFlowTraceScale(widgets_->chart, image[settings::kMinFlowWord],
                                 image[settings::kMaxFlowWord]);
}

void MainDisplay::addLivePoint(const datalog::LiveRegisters& live,
                               const settings::SettingsImage& image, std::time_t calendarSeconds) {
    Widgets& w = *widgets_;
    setFlowTraceScales(image);
    // The write position moves on only when the next point comes, so the
    // legend and the cursor show the newest point until then.
    if (pointPending_) {
        w.chart.Advance();
    }
    const datalog::TraceValues traces = datalog::liveTraceValues(live);
    for (int trace = 0; trace < datalog::kTraceCount; ++trace) {
        w.chart.SetSample(traces[static_cast<std::size_t>(trace)], trace);
    }
    w.now = calendarSeconds;
    w.chart.StampTime();
    pointPending_ = true;
}

// The chart's geometry and scales and the flow bars' range for this frame.
void MainDisplay::prepare(int width, int height, const FrameInputs& inputs) {
    Widgets& w = *widgets_;
    if (width != width_ || height != height_) {
        resize(width, height);
    }
    const settings::SettingsImage& image = inputs.settingsImage;
    if (inputs.zoomView) {
        // The zoomed view renames trace 1 and widens the flow traces; those
        // stay when the view is zoomed out again.
        w.chart.SetSize(75, 80);
        w.chart.SetPosition(22, 10);
        for (std::size_t i = 0; i < kLiveTraces.size(); ++i) {
            const widgets::LiveTraceSetup& setup = kLiveTraces[i];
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
        for (std::size_t i = 0; i < kLiveTraces.size(); ++i) {
            const auto row = static_cast<std::int16_t>(i % 4);
            w.chart.SetLegend(i < 4 ? 7 : 80, static_cast<std::int16_t>(68 + 8 * row),
                              kLiveTraces[i].trace, 1);
        }
        setFlowScale(image);
    }
    setFlowTraceScales(image);
}

// The frame as a list of painting steps in painting order. Still steps
// depend only on the layout and the scales; moving steps on the values;
// full-only steps are left out of a repaint in place (the cursor line, which
// the traces' restored background covers while live); the marker labels
// change only with the markers; the traces are added to in place; moving
// steps over the traces keep the pixels they paint over. Moving parts are
// steps of their own where one mostly stays while another changes (a
// reading's units, the time labels), so a repaint can leave them as they are.
//
// Every step reads `shown` and the chart as they are when the frame starts:
// no step changes what another one shows.
std::vector<widgets::FrameStep> MainDisplay::frameSteps(const datalog::LiveRegisters& shown,
                                                        bool zoomView, int width, int height) {
    using widgets::FrameLayer;
    Widgets& w = *widgets_;
    std::vector<widgets::FrameStep> steps;
    steps.push_back({FrameLayer::Still, [width, height](platform::Canvas& dc) {
                         dc.SelectBrush(platform::solidBrush(kWindowBackground));
                         dc.PatBlt(0, 0, width, height);
                     }});
    const datalog::LiveRegisters* live = &shown;
    if (!zoomView) {
        for (std::size_t i = 0; i < w.bars.size(); ++i) {
            widgets::BarGauge& bar = w.bars[i];
            steps.push_back(
                {FrameLayer::Still, [&bar](platform::Canvas& dc) { bar.PaintFrame(dc, false); }});
            steps.push_back({FrameLayer::Moving, [&bar, i, live](platform::Canvas& dc) {
                                 bar.PaintReadout(barValue(*live, i), dc, kBars[i].decimals);
                             }});
            steps.push_back(
                {FrameLayer::Moving, [&bar](platform::Canvas& dc) { bar.PaintUnits(dc); }});
            steps.push_back({FrameLayer::Moving, [&bar, i, live](platform::Canvas& dc) {
                                 bar.PaintFill(barValue(*live, i), dc, kBars[i].color);
                             }});
        }
        steps.push_back({FrameLayer::Still, [&w](platform::Canvas& dc) {
                             for (widgets::DialGauge& dial : w.dials) {
                                 dial.PaintDial(dc, false);
                             }
                         }});
        for (std::size_t i = 0; i < w.dials.size(); ++i) {
            widgets::DialGauge& dial = w.dials[i];
            steps.push_back({FrameLayer::Moving, [&dial, i, live](platform::Canvas& dc) {
                                 dial.PaintReadout(dialValue(*live, i), dc, kDials[i].decimals);
                             }});
            steps.push_back({FrameLayer::Moving, [&dial, i, live](platform::Canvas& dc) {
                                 dial.PaintPointer(dialValue(*live, i), dc);
                             }});
        }
    }

    widgets::TrendChart& chart = w.chart;
    steps.push_back(
        {FrameLayer::Still, [&chart](platform::Canvas& dc) { chart.PaintBackground(dc); }});
    steps.push_back(
        {FrameLayer::FullOnly, [&chart](platform::Canvas& dc) { chart.PaintCursorLine(dc); }});
    steps.push_back(
        {FrameLayer::Moving, [&chart](platform::Canvas& dc) { chart.PaintCursorDate(dc); }});
    steps.push_back(
        {FrameLayer::Moving, [&chart](platform::Canvas& dc) { chart.PaintTimeLabels(dc); }});
    steps.push_back(
        {FrameLayer::Marks, [&chart](platform::Canvas& dc) { chart.PaintMarkerLabels(dc); }});
    for (int k = 0; k < widgets::ChartBase::kTraces; ++k) {
        steps.push_back({FrameLayer::Still,
                         [&chart, k](platform::Canvas& dc) { chart.PaintLegendLabel(dc, k); }});
        steps.push_back({FrameLayer::Moving, [&chart, k](platform::Canvas& dc) {
                             chart.PaintLegendValue(dc, k, kChartDecimals);
                         }});
        steps.push_back({FrameLayer::Moving,
                         [&chart, k](platform::Canvas& dc) { chart.PaintLegendUnits(dc, k); }});
        steps.push_back(
            {FrameLayer::Still, [&chart, k](platform::Canvas& dc) { chart.PaintBoxLabel(dc, k); }});
    }
    steps.push_back(
        {FrameLayer::Growing, [&chart](platform::Canvas& dc) { chart.PaintTraces(dc, true); }});
    steps.push_back({FrameLayer::MovingOverGrowing, [live, width, height](platform::Canvas& dc) {
                         char text[64];
                         std::snprintf(text, sizeof text, "Selected Accel Slope : %d",
                                       (*live)[datalog::reg::kSelectedSlope]);
                         dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
                         dc.TextOut(static_cast<int>(width - width / 6.5),
                                    static_cast<int>(height / 2.5), text);
                     }});
    return steps;
}

widgets::LayeredFrame::StillKey MainDisplay::stillKey(bool zoomView) const {
    const widgets::BarGauge& flow = widgets_->bars[kFlowDemandBar];
    return {zoomView ? 1.0 : 0.0, flow.min(), flow.max()};
}

FrameChange MainDisplay::compose(platform::Canvas& canvas, int width, int height,
                                 const FrameInputs& inputs) {
    widgets_->now = inputs.calendarSeconds;
    prepare(width, height, inputs);
    const std::vector<widgets::FrameStep> steps =
        frameSteps(inputs.live, inputs.zoomView, width, height);
    // Playback moves the traces back and forth: only a live frame is kept.
    const bool keep = inputs.keptFrame && !inputs.playbackActive;
    return frame_.paint(canvas, width, height, steps, stillKey(inputs.zoomView), keep,
                        growth_.get());
}

}  // namespace app
