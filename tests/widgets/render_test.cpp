// Renders into images where coordinates alone cannot show the result: the
// needle's direction, a zone arc's extent, the chart background restored
// under the traces; and robustness renders at absurd sizes and values, on
// images, on pages that cannot be read back, and on the recording canvas.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/canvas_painter.h"
#include "platform/recording_canvas.h"
#include "widgets/bar_gauge.h"
#include "widgets/dial_gauge.h"
#include "widgets/palette.h"
#include "widgets/schedule_chart.h"
#include "widgets/trend_chart.h"

namespace widgets {
namespace {

QImage blankImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128));
    return image;
}

QRgb toQRgb(platform::Color c) {
    return qRgb(c.red, c.green, c.blue);
}

// A 0 ... 1500 dial centred at (200, 200) with r = 100 (D = 200, s = 100).
DialGauge testDial() {
    DialGauge dial;
    dial.SetCentre(50, 50);
    dial.SetDialSize(100);
    dial.Resize(packClientSize(400, 400));
    dial.SetRange(0, 1500);
    return dial;
}

TEST(RenderDial, NeedleAtMidRangePointsStraightUp) {
    DialGauge dial = testDial();
    QImage face = blankImage(400, 400);
    {
        platform::PainterCanvas dc(face);
        dial.PaintDial(dc, false);
    }
    QImage withNeedle = face.copy();
    {
        platform::PainterCanvas dc(withNeedle);
        dial.PaintNeedle(750, dc, 0);
    }
    // Above the hub (radius 10) every changed pixel lies on the vertical
    // through the centre, up to the needle's tip.
    int changedAbove = 0;
    for (int y = 0; y < 200 - 12; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (face.pixel(x, y) != withNeedle.pixel(x, y)) {
                EXPECT_NEAR(x, 200, 1) << "at y " << y;
                EXPECT_GE(y, 200 - 98) << "at x " << x;
                ++changedAbove;
            }
        }
    }
    EXPECT_GT(changedAbove, 80);
    EXPECT_EQ(withNeedle.pixel(200, 120), qRgb(0, 0, 0));
}

// The dial angle of a pixel: 0 at the lower left, clockwise to 300.
double dialAngleOf(int x, int y) {
    double degrees = std::atan2(y - 200.0, x - 200.0) * 180 / std::numbers::pi - 120;
    while (degrees < -30) {
        degrees += 360;
    }
    return degrees;
}

TEST(RenderDial, ZoneArcCoversItsSectorAndNothingElse) {
    DialGauge dial = testDial();
    dial.SetZone(0, 1000, 1, kGreen);      // 0 ... 200 degrees
    dial.SetZone(1000, 1500, 2, kViolet);  // 200 ... 300 degrees
    QImage image = blankImage(400, 400);
    {
        platform::PainterCanvas dc(image);
        dial.PaintDial(dc, false);
    }
    const QRgb green = toQRgb(PaletteColor(kGreen));
    const QRgb violet = toQRgb(PaletteColor(kViolet));
    const int r = 94;
    int greenPixels = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != green && pixel != violet) {
                continue;
            }
            const double radius = std::hypot(x - 200.0, y - 200.0);
            const double angle = dialAngleOf(x, y);
            EXPECT_NEAR(radius, r, 5) << x << "," << y;
            // Round pen ends reach a pen half-width past the bounds.
            if (pixel == green) {
                ++greenPixels;
                EXPECT_TRUE(angle > -2.5 && angle < 202.5) << angle << " at " << x << "," << y;
            } else {
                EXPECT_TRUE(angle > 197.5 && angle < 302.5) << angle << " at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(greenPixels, 1000);
    // Covered along the whole sector, between the ticks (every 3 degrees).
    for (double a = 1.5; a < 300; a += 15) {
        const DialPoint p = dialPoint(200, 200, a, r);
        EXPECT_EQ(image.pixel(p.x, p.y), a < 200 ? green : violet) << "angle " << a;
    }
}

// A 400 x 300 plot at (100, 100); trace 1 on 0 ... 100 in blue.
void setUpTestChart(TrendChart& chart) {
    chart.SetSize(40, 30);
    chart.SetPosition(10, 10);
    chart.Resize(packClientSize(1000, 1000));
    chart.SetLegend(60, 20, 1, 0);
    chart.SetTraceScale(0, 100, 1, kBlue);
}

TEST(RenderChart, SavedBackgroundIsRestoredUnderTheTraces) {
    TrendChart chart;
    setUpTestChart(chart);
    for (int i = 0; i < 50; ++i) {
        chart.SetSample(50 + 40 * std::sin(i / 5.0), 1);
        chart.Advance();
    }
    QImage image = blankImage(1000, 1000);
    platform::PainterCanvas dc(image);
    chart.PaintBackground(dc);
    const QImage background = dc.image()->copy();

    // What an earlier frame left in the plot, and this frame's cursor line.
    dc.SelectBrush(platform::solidBrush(platform::rgb(255, 0, 255)));
    dc.PatBlt(101, 101, 399, 299);
    chart.PaintAxis(dc, 2);
    chart.PaintTraces(dc, true);
    const QImage& after = *dc.image();

    const QRgb blue = toQRgb(PaletteColor(kBlue));
    int tracePixels = 0;
    for (int y = 100; y < 400; ++y) {
        // Columns 1 ... 55 (50 samples and 5 pixels): the background, with the
        // trace drawn over it; the cursor at column 50 is covered again.
        for (int x = 101; x < 156; ++x) {
            if (after.pixel(x, y) == blue) {
                ++tracePixels;
            } else {
                ASSERT_EQ(after.pixel(x, y), background.pixel(x, y)) << x << "," << y;
            }
        }
        // Beyond them the old frame's pixels stay until the chart gets there.
        EXPECT_EQ(after.pixel(160, y == 100 ? 101 : y), qRgb(255, 0, 255)) << y;
        // The frame's left edge is not copied into the plot.
        EXPECT_EQ(after.pixel(100, y), background.pixel(100, y));
    }
    EXPECT_GT(tracePixels, 50);
}

// Paints every widget on the canvas: what a frame of each window does.
void paintEverything(platform::Canvas& dc, BarGauge& bar, DialGauge& dial, TrendChart& chart,
                     ScheduleChart& schedule, double value) {
    bar.Paint(value, dc, kBlue, 2, true);
    dial.PaintDial(dc, true);
    dial.PaintNeedle(value, dc, 3);
    chart.PaintBackground(dc);
    chart.PaintAxis(dc, 2);
    chart.PaintTraces(dc, true);
    chart.PaintTraces(dc, false);
    schedule.PaintBackground(dc, 0, value, value);
    schedule.PaintTraces(dc, true);
    schedule.PaintLegend(dc, 1);
}

TEST(RenderRobustness, AbsurdSizesAndValuesPaintWithoutFault) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0, -1e300, 1e300, inf, -inf, std::nan(""), 32768, -32769};
    const QSize sizes[] = {{0, 0}, {1, 1}, {0, 500}, {65535, 65535}, {3840, 2160}};
    for (const QSize& size : sizes) {
        for (const double value : values) {
            BarGauge bar;
            bar.SetSize(100, 100);
            bar.SetPosition(0, 0);
            bar.Resize(packClientSize(size));
            DialGauge dial;
            dial.SetDialSize(400);
            dial.Resize(packClientSize(size));
            TrendChart chart;
            ScheduleChart schedule;
            for (ChartBase* c :
                 {static_cast<ChartBase*>(&chart), static_cast<ChartBase*>(&schedule)}) {
                c->SetSize(100, 100);
                c->SetPosition(0, 0);
                c->Resize(packClientSize(size));
                for (int k = 0; k < ChartBase::kTraces; ++k) {
                    c->SetLegend(1, static_cast<std::int16_t>(10 * k), k, 1);
                    c->SetTraceScale(-1, 1, k, static_cast<std::int16_t>(k));
                    c->SetSample(value, k);
                }
                c->AdvanceWithTime(1);
                c->AdvanceWithTime(2);
                c->SetCursor(1);
            }
            QImage image = blankImage(200, 120);
            {
                platform::PainterCanvas dc(image);
                paintEverything(dc, bar, dial, chart, schedule, value);
            }
            platform::RecordingCanvas recording;
            paintEverything(recording, bar, dial, chart, schedule, value);
        }
    }
}

}  // namespace
}  // namespace widgets
