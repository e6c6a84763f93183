// The gauges and the schedule chart alone, in and out of range.
#include <QDateTime>

#include "gallery/gallery.h"
#include "widgets/bar_gauge.h"
#include "widgets/client_size.h"
#include "widgets/dial_gauge.h"
#include "widgets/palette.h"
#include "widgets/schedule_chart.h"
#include "widgets/step_chart.h"

namespace gallery {

using namespace widgets;

namespace {

// Each gauge is sized with packClientSize on the same image size its picture is rendered at.
const QSize kDialImage(400, 420);
const QSize kBarImage(900, 90);

// Every dial starts with one green zone across its whole range, and callers add zones over it as
// needed.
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

}  // namespace

void renderDials(Gallery& gallery) {
    struct State {
        const char* name;
        double value;
    };
    // Against the 0 to 1500 range: 900 lies inside it, 1800 above it and -150 below it.
    for (const State& s : {State{"dial_in_range", 900}, State{"dial_over_range", 1800},
                           State{"dial_under_range", -150}}) {
        // Capturing s by reference is fine here because render calls the painter before the loop
        // moves on.
        gallery.render(s.name, kDialImage, [&](platform::Canvas& dc) {
            DialGauge d = dial("Supply", "psig", 1500);
            d.PaintDial(dc, false);
            d.PaintNeedle(s.value, dc, 0);
        });
    }
    gallery.render("dial_three_zones_one_decimal", kDialImage, [](platform::Canvas& dc) {
        DialGauge d = dial("Differential", "psid", 100);
        // These zones split 0 to 100 into green, yellow and red. The needle at 72.4 lands in the
        // yellow one, from 60 to 85.
        d.SetZone(0, 60, 1, kGreen);
        d.SetZone(60, 85, 2, kYellow);
        d.SetZone(85, 100, 3, kRed);
        d.PaintDial(dc, true);
        d.PaintNeedle(72.4, dc, 1);
    });
    gallery.render("dial_title_above", kDialImage, [](platform::Canvas& dc) {
        DialGauge d = dial("PCD", "psig", 200);
        // This resets the titles set by dial so the title is drawn above the dial instead, in
        // white.
        d.SetTitles("PCD", "", false, kWhite);
        d.PaintDial(dc, true);
        d.PaintNeedle(120.3, dc, 1);
    });
}

namespace {

// Each picture gets a fresh bar set up the same way, differing only in title, units and range.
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

}  // namespace

void renderBars(Gallery& gallery) {
    struct State {
        const char* name;
        double value;
    };
    // Against the 0 to 2000 range: 1250 lies inside it, 2400 above it and -80 below it.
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
    gallery.render("bar_zero_origin_negative", kBarImage, [](platform::Canvas& dc) {
        BarGauge b = bar("FLOW INTEGRATOR", "", -500, 500);
        // The range -500 to 500 is drawn from zero, with a yellow band of -100 to 100 and a red
        // marker at 250. The value -320 falls below zero and outside the band.
        b.SetZeroOrigin(true);
        b.SetBand(-100, 100, kYellow);
        b.SetMarker(250, 0, kRed);
        b.Paint(-320, dc, kMaroon, 0, false);
    });
}

void renderSchedule(Gallery& gallery) {
    const QSize client(1280, 800);
    struct View {
        const char* name;
        double yMax;
        double xMax;
        std::int16_t markerStyle;
    };
    // The second view narrows both axes, from 8000 by 200 to 2000 by 50, and draws its legend
    // samples as lines instead of dots.
    for (const View& v : {View{"schedule_axes", 8000, 200, ScheduleChart::kDotSample},
                          View{"schedule_axes_zoomed", 2000, 50, ScheduleChart::kLineSample}}) {
        gallery.render(v.name, client, [&](platform::Canvas& dc) {
            ScheduleChart chart;
            chart.SetSize(75, 80);
            chart.SetPosition(9, 10);
            const char* names[] = {"ACCEL SLOPE 1", "ACCEL SLOPE 2", "ACCEL SLOPE 3", "LIGHTOFF"};
            const std::int16_t colors[] = {kYellow, kBlue, kCyan, kRed};
            const double values[] = {1800, 4200, 900, -5};  // in range, over, in, under
            // Traces are numbered 1 to 4, and their legend rows sit at 35, 45, 55 and 65. Lightoff
            // is scaled 0 to 1000 and the slopes 0 to 4000, so 1800 and 900 fall inside, 4200 is
            // over and -5 is under.
            for (int i = 0; i < 4; ++i) {
                chart.SetLegend(85, static_cast<std::int16_t>(35 + 10 * i), i + 1, 1);
                chart.SetTraceName(names[i], "", i + 1);
                chart.SetTraceScale(0, i == 3 ? 1000 : 4000, i + 1, colors[i]);
                chart.SetSample(values[i], i + 1);
            }
            chart.Resize(packClientSize(client));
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
        StepChart chart;
        chart.setTitle("Maximum Flow (register 117)");
        // Times are shown in local time, so the axis labels depend on the time zone of the machine
        // that renders them.
        chart.setTimeText([](std::int64_t t) {
            return QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd hh:mm").toStdString();
        });
        // The flow starts at 2400, rises to 2500 half a day in, jumps to 3500 on day 3, returns to
        // 2500 ten minutes later, and is still 2500 at day 6.
        chart.setPoints({{kStart, 2400},
                         {kStart + kDay / 2, 2500},
                         {kStart + 2 * kDay, 2500},
                         {kStart + 3 * kDay, 3500},
                         {kStart + 3 * kDay + 600, 2500},
                         {kStart + 6 * kDay, 2500}});
        chart.Paint(dc, size.width(), size.height());
    });
    gallery.render("step_chart_empty", size, [&](platform::Canvas& dc) {
        // No points and no time text are set, so this shows how the chart draws when it has
        // nothing to plot.
        StepChart chart;
        chart.setTitle("Light Off (register 132)");
        chart.Paint(dc, size.width(), size.height());
    });
}

}  // namespace gallery
