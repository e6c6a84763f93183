/*
 * Lays out the main window's four dials, four bars and eight-trace strip chart from the fixed
 * tables below, then paints them as one frame. The constructor places and sizes every widget for
 * the client size and the zoomed flag. fillChartWindow gives the chart its samples, and paint
 * reads the public LiveValues for the bars and needles. Entry i of kDials and kBars configures
 * dials[i] and bars[i], and paint uses the same entry again for colour and decimals. When zoomed,
 * the chart is enlarged and only it is painted over the background.
 */
#include "widgets/gallery/main_window_scene.h"

#include <algorithm>
#include <cmath>

#include "widgets/client_size.h"
#include "widgets/palette.h"

namespace widgets::gallery {

namespace {

const platform::Color kWindowBackground = platform::rgb(0, 128, 128);

// The centres step by 25 across the window, and decimals sets how the needle's value is painted.
struct DialSetup {
    std::int16_t centreX;
    const char* title;
    const char* units;
    double max;
    std::int16_t decimals;
};

constexpr std::array<DialSetup, 4> kDials{{
    {13, "Supply", "psig", 1500, 0},
    {38, "Metered", "psig", 1500, 0},
    {63, "Differential", "psid", 100, 1},
    {88, "PCD", "psig", 200, 1},
}};

struct BarSetup {
    std::int16_t top;
    const char* title;
    const char* units;
    double max;
    bool scale;
    std::int16_t decimals;
    std::int16_t color;
};

constexpr std::array<BarSetup, 4> kBars{{
    {41, "FUEL FLOW DEMAND", "PPH", 2000, true, 0, kBlue},
    {45, "FUEL FLOW FEEDBACK", "PPH", 2000, false, 0, kGreen},
    {52, "ACTUATOR FEEDBACK", "%%", 100, true, 1, kRed},
    {56, "POSITION FEEDBACK", "%%", 100, false, 1, kMaroon},
}};

// The order sets the legend: row i picks where trace i's legend entry goes, so trace 0 comes last.
struct TraceSetup {
    int trace;
    const char* name;
    const char* units;
    double min, max;
    std::int16_t color;
};

constexpr std::array<TraceSetup, 8> kTraces{{
    {1, "FUEL FLOW DMND", "PPH", 0, 2000, kBlue},
    {2, "FUEL FLOW FDBK", "PPH", 0, 2000, kGreen},
    {3, "ACTUATOR FDBK", "%", 0, 100, kRed},
    {4, "POSITION FDBK", "%", 0, 100, kMaroon},
    {5, "FLOW ERROR", "%", 0, 100, kLime},
    {6, "POSITION ERROR", "%", 0, 100, kCyan},
    {7, "FLOW INTEGRATOR", "", -500, 500, kBlack},
    {0, "DELTA P", "PSID", 0, 200, kYellow},
}};

}  // namespace

// small * 100 is an integer product, which is then divided as a double and truncated. For example,
// 800×600 gives 60000 / 1.5 / 800 = 50, and a square 600×600 gives 66.67, so 66. A zero-sized
// client returns 0 before dividing by zero.
std::int16_t dialSizeFor(QSize client) {
    const int small = std::min(client.width(), client.height());
    const int large = std::max(client.width(), client.height());
    if (large == 0) {
        return 0;
    }
    return static_cast<std::int16_t>(std::trunc(small * 100 / 1.5 / large));
}

MainWindowScene::MainWindowScene(QSize client, bool zoomed) : client_(client), zoomed_(zoomed) {
    setUpDials(client);
    setUpBars(client);
    setUpChart(client);
}

void MainWindowScene::setUpDials(QSize client) {
    for (std::size_t i = 0; i < dials.size(); ++i) {
        DialGauge& dial = dials[i];
        const DialSetup& setup = kDials[i];
        // Every dial shares the vertical centre 19.
        dial.SetCentre(setup.centreX, 19);
        dial.SetTitles(setup.title, "", true, kBlue);
        dial.SetRange(0, setup.max);
        dial.SetZone(0, setup.max, 1, kGreen);
        dial.SetUnits(setup.units);
        dial.SetDialSize(dialSizeFor(client));
        dial.Resize(packClientSize(client));
    }
}

void MainWindowScene::setUpBars(QSize client) {
    for (std::size_t i = 0; i < bars.size(); ++i) {
        BarGauge& bar = bars[i];
        const BarSetup& setup = kBars[i];
        // Every bar is 50 wide and 3 high at x 25, and only the top row differs.
        bar.SetPosition(25, setup.top);
        bar.ShowScale(setup.scale);
        bar.SetTitle(setup.title);
        bar.SetUnits(setup.units);
        bar.SetSize(50, 3);
        bar.SetRange(0, setup.max);
        bar.SetValueColor(kBlack);
        bar.SetLabelColor(kBlack);
        bar.Resize(packClientSize(client));
    }
}

void MainWindowScene::setUpChart(QSize client) {
    // Zoomed, the chart fills most of the window. Otherwise it sits below the bars at (25, 63).
    if (zoomed_) {
        chart.SetSize(75, 80);
        chart.SetPosition(22, 10);
    } else {
        chart.SetSize(51, 31);
        chart.SetPosition(25, 63);
    }
    for (std::size_t i = 0; i < kTraces.size(); ++i) {
        const TraceSetup& setup = kTraces[i];
        const auto row = static_cast<std::int16_t>(i);
        if (zoomed_) {
            // Zoomed, the legend is one column at x 5 with rows 15 to 85. Otherwise the first four
            // entries go at x 7 and the rest at x 80, on rows 68, 76, 84 and 92 from row % 4. For
            // example, i = 5 goes to (80, 76).
            chart.SetLegend(5, static_cast<std::int16_t>(15 + 10 * row), setup.trace, 1);
        } else {
            chart.SetLegend(i < 4 ? 7 : 80, static_cast<std::int16_t>(68 + 8 * (row % 4)),
                            setup.trace, 1);
        }
        chart.SetTraceName(setup.name, setup.units, setup.trace);
        chart.SetTraceScale(setup.min, setup.max, setup.trace, setup.color);
    }
    chart.Resize(packClientSize(client));
}

// Each column of the window gets one sample per trace, then the chart advances. phase runs from 0
// to just under 2π, and 1 + trace % 3 gives one, two or three cycles. level stays within 0.15 to
// 0.85 of the span, so for trace 7 (−500 to 500) a level of 0.5 gives 0.
void MainWindowScene::fillChartWindow() {
    chart.Clear();
    const int window = chart.WindowLength();
    std::time_t time = 1700000000;
    for (int j = 0; j < window; ++j) {
        const double phase = 6.2831853 * j / std::max(window, 1);
        for (const TraceSetup& setup : kTraces) {
            const double span = setup.max - setup.min;
            double level = 0.5 + 0.35 * std::sin(phase * (1 + setup.trace % 3) + setup.trace);
            // Two traces leave their range for a while.
            if (setup.trace == 5 && j > window / 3 && j < window / 2) {
                // This gives 120 on a 0 to 100 scale.
                level = 1.2;
            }
            if (setup.trace == 6 && j > window / 2 && j < 2 * window / 3) {
                // This gives −20, below the range.
                level = -0.2;
            }
            chart.SetSample(setup.min + span * level, setup.trace);
        }
        // Time starts from a fixed value and steps by one per column, so every fill gives the same
        // stamps.
        chart.AdvanceWithTime(time++);
    }
    chart.SetCursor(window - 1);
}

// The background covers the whole client first. Every dial face is painted before any needle, so
// no face is drawn after a needle. The chart comes last.
void MainWindowScene::paint(platform::Canvas& dc) {
    dc.SelectBrush(platform::solidBrush(kWindowBackground));
    dc.PatBlt(0, 0, client_.width(), client_.height());
    if (!zoomed_) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            bars[i].Paint(values.bars[i], dc, kBars[i].color, kBars[i].decimals, false);
        }
        for (DialGauge& dial : dials) {
            dial.PaintDial(dc, false);
        }
        for (std::size_t i = 0; i < dials.size(); ++i) {
            dials[i].PaintNeedle(values.dials[i], dc, kDials[i].decimals);
        }
    }
    chart.PaintBackground(dc);
    chart.PaintAxis(dc, 2);
    chart.PaintTraces(dc, true);
}

}  // namespace widgets::gallery
