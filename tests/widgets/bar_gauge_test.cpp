// Bar gauge: layout, scale, fill, readout and the setters' rules, checked
// against the recording canvas.
#include "widgets/bar_gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording_helpers.h"
#include "widgets/palette.h"

namespace widgets {
namespace {

using namespace widgets::testing;
using platform::rgb;

// A bar from x = 100 to 500 and y = 300 to 330 on a 1000 x 1000 client.
BarGauge placedBar() {
    BarGauge bar;
    // Position and size are percentages of the client area. On 1000 x 1000, 10 and 30 give a
    // corner at (100, 300), and 40 and 3 give 400 x 30.
    bar.SetPosition(10, 30);
    bar.SetSize(40, 3);
    bar.Resize(packClientSize(1000, 1000));
    return bar;
}

// Position 25, 41 and size 50, 3. On 1000 x 600 that gives left 250, top 245 and bottom 245 + 18 =
// 263. The width is 500, or 400 on an 800-pixel client.
TEST(BarGaugeLayout, PlacesBySizeAndSnapsTheWidthOnlyWhenAFractionChanges) {
    struct Case {
        const char* name;
        bool sizeAfterResize;
        int width, height;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        // Fractions first: the first Resize places the bar without snapping.
        // 600 * 0.41 is 245.99999999999997 in doubles: truncation gives 245.
        {"fractions then size", false, 1000, 600, 250, 245, 750, 263},
        // 1000 * 0.5 / 8 = 62.5: the width snaps down to 62 * 8 = 496.
        {"size then fractions", true, 1000, 600, 250, 245, 746, 263},
        {"800 x 600", false, 800, 600, 200, 245, 600, 263},
    };
    for (const Case& c : cases) {
        BarGauge bar;
        bar.SetPosition(25, 41);
        if (c.sizeAfterResize) {
            bar.Resize(packClientSize(c.width, c.height));
        }
        bar.SetSize(50, 3);
        bar.Resize(packClientSize(c.width, c.height));
        EXPECT_EQ(bar.left(), c.left) << c.name;
        EXPECT_EQ(bar.top(), c.top) << c.name;
        EXPECT_EQ(bar.right(), c.right) << c.name;
        EXPECT_EQ(bar.bottom(), c.bottom) << c.name;
    }
}

TEST(BarGaugeLayout, MinimisedWindowKeepsTheOldRectangle) {
    BarGauge bar = placedBar();
    // A zero width or height makes Resize return false and leaves the rectangle untouched.
    EXPECT_FALSE(bar.Resize(packClientSize(0, 700)));
    EXPECT_FALSE(bar.Resize(packClientSize(700, 0)));
    EXPECT_EQ(bar.left(), 100);
    EXPECT_EQ(bar.right(), 500);
}

// Range 0 to 2000 over 400 pixels puts a tick every 40 pixels, each 200 apart in value. Ticks run
// from y 298 up to 293, and each label sits bottom-aligned at 293, centred on its tick.
TEST(BarGaugeScale, ElevenTicksWithLabelsCentredAboveThem) {
    for (const bool oneDecimal : {false, true}) {
        BarGauge bar = placedBar();
        bar.SetRange(0, 2000);
        bar.SetLabelColor(kMaroon);
        RecordingCanvas dc;
        bar.Paint(500, dc, kBlue, 0, oneDecimal);

        const auto ticks = linesIn(dc, PaletteColor(kMaroon));
        ASSERT_EQ(ticks.size(), 11u);
        for (int i = 0; i <= 10; ++i) {
            const int x = 100 + 40 * i;
            EXPECT_EQ(ticks[static_cast<std::size_t>(i)], (std::array<int, 4>{x, 298, x, 293}));
            const std::string label =
                std::to_string(200 * i) + (oneDecimal ? std::string(".0") : std::string());
            const CanvasCall text = onlyText(dc, label);
            EXPECT_EQ(text.args[0], x) << label;
            EXPECT_EQ(text.args[1], 293) << label;
            EXPECT_EQ(text.align, platform::TA_CENTER | platform::TA_BOTTOM);
            EXPECT_EQ(text.textColor, PaletteColor(kMaroon));
        }
    }
}

TEST(BarGaugeScale, HiddenScaleDrawsNoTicks) {
    BarGauge bar = placedBar();
    bar.ShowScale(false);
    RecordingCanvas dc;
    bar.Paint(500, dc, kBlue, 0, false);
    // The default range is 0 to 1000, so these would be the end labels.
    EXPECT_FALSE(hasText(dc, "0"));
    EXPECT_FALSE(hasText(dc, "1000"));
}

// The fill rectangle is the last rectangle drawn in the fill colour.
std::array<int, 4> fillOf(const RecordingCanvas& dc, platform::Color fill) {
    // Both pen and brush must match, which leaves out the outline and the panel. If nothing
    // matches, the result stays all zeros.
    std::array<int, 4> found{};
    for (const CanvasCall& call : dc.callsOf(CanvasOp::Rectangle)) {
        if (call.brush.color == fill && call.pen.color == fill) {
            found = box(call);
        }
    }
    return found;
}

// Pixel x is 100 + 400 * (value - min) / (max - min), clamped to the bar, and the fill starts one
// pixel past its origin. For example, 1000 of 2000 gives 300, and the zero origin at 300 starts
// the fill at 301. Value 2500 clamps to 500, while the readout still says 2500.
TEST(BarGaugeFill, ClampsTheBarButNotTheReadout) {
    struct Case {
        double min, max, value;
        bool zeroOrigin;
        std::array<int, 4> fill;
        const char* readout;
    };
    const Case cases[] = {
        {0, 2000, 1000, false, {101, 301, 300, 329}, "1000"},
        {0, 2000, 2500, false, {101, 301, 500, 329}, "2500"},
        {0, 2000, -300, false, {101, 301, 100, 329}, "-300"},
        // From the zero position; left and right come in reverse order.
        {-50, 50, -20, true, {301, 301, 220, 329}, "-20"},
        {-50, 50, 20, true, {301, 301, 380, 329}, "20"},
        // Zero lies left of the bar: the fill starts at the left edge.
        {10, 110, 60, true, {101, 301, 300, 329}, "60"},
        // Zero lies right of the bar: the fill starts at the right edge.
        {-110, -10, -60, true, {501, 301, 300, 329}, "-60"},
        // No number: an empty bar.
        {0, 2000, std::nan(""), false, {101, 301, 100, 329}, "nan"},
    };
    for (const Case& c : cases) {
        BarGauge bar = placedBar();
        ASSERT_TRUE(bar.SetRange(c.min, c.max));
        bar.SetZeroOrigin(c.zeroOrigin);
        RecordingCanvas dc;
        bar.Paint(c.value, dc, kGreen, 0, false);
        // The fill's top and bottom, 301 and 329, sit inside the bar's one-pixel outline.
        EXPECT_EQ(fillOf(dc, PaletteColor(kGreen)), c.fill) << c.value;
        EXPECT_TRUE(hasText(dc, c.readout)) << c.readout;
    }
}

TEST(BarGaugeText, TitleReadoutAndUnitsBesideTheBar) {
    BarGauge bar = placedBar();
    bar.SetTitle("FUEL FLOW DEMAND");
    bar.SetUnits("%%");
    bar.SetValueColor(kBlue);
    bar.SetLabelColor(kMaroon);
    RecordingCanvas dc;  // 7 pixels per character
    bar.Paint(3.14159, dc, kGreen, 2, false);

    const CanvasCall title = onlyText(dc, "FUEL FLOW DEMAND");
    EXPECT_EQ(title.args[0], 0);  // 100 - 7 - 155 is off screen: kept at the edge
    EXPECT_EQ(title.args[1], 330);
    EXPECT_EQ(title.align, platform::TA_LEFT | platform::TA_BOTTOM);
    EXPECT_EQ(title.textColor, PaletteColor(kMaroon));

    const CanvasCall readout = onlyText(dc, "3.14");
    // The readout starts 7 pixels, one character, right of the bar's right edge at 500.
    EXPECT_EQ(readout.args[0], 507);
    EXPECT_EQ(readout.textColor, PaletteColor(kBlue));

    const CanvasCall units = onlyText(dc, "%");  // a doubled percent sign prints one
    EXPECT_EQ(units.args[0], 563);
    EXPECT_EQ(units.textColor, PaletteColor(kMaroon));
    EXPECT_EQ(dc.bkMode(), platform::BkMode::Transparent);
}

// 480 gives 480 - 7 - 155 = 318. 162 gives exactly 0. 100 would be negative, so it is kept at 0.
TEST(BarGaugeText, TitleLeftOfTheBarWhenThereIsRoom) {
    EXPECT_EQ(BarGauge::titleX(480, 7), 318);
    EXPECT_EQ(BarGauge::titleX(162, 7), 0);
    EXPECT_EQ(BarGauge::titleX(100, 7), 0);
}

// The marker at 1500 of 2000 is at x = 100 + 400 * 0.75 = 400, running 7 pixels beyond both bar
// edges: y 293 to 337. The band from 500 to 1000 covers x 200 to 300 in a strip below the bar, y
// 330 to 338.
TEST(BarGaugeFrame, PanelWithABlackOutlineAndMarkersAcrossIt) {
    BarGauge bar = placedBar();
    bar.SetRange(0, 2000);
    bar.SetMarker(1500, 3, kRed);
    bar.SetMarker(0, 0, kViolet);  // at the minimum: not drawn
    bar.SetBand(500, 1000, kYellow);
    RecordingCanvas dc;
    bar.Paint(0, dc, kGreen, 0, false);

    bool framed = false;
    for (const CanvasCall& call : dc.callsOf(CanvasOp::Rectangle)) {
        if (box(call) == std::array<int, 4>{100, 300, 500, 330}) {
            framed = call.pen == platform::blackPen() &&
                     call.brush == platform::solidBrush(kPanelBackground);
        }
    }
    EXPECT_TRUE(framed);
    EXPECT_EQ(linesIn(dc, PaletteColor(kRed)),
              (std::vector<std::array<int, 4>>{{400, 293, 400, 337}}));
    EXPECT_TRUE(linesIn(dc, PaletteColor(kViolet)).empty());
    EXPECT_EQ(fillOf(dc, PaletteColor(kYellow)), (std::array<int, 4>{200, 330, 300, 338}));
}

// The title takes at most 24 characters and the units at most 14. The range needs finite values
// with min below max. A refused call leaves the old value, so the default range stays 0 to 1000.
TEST(BarGaugeSetters, RefuseWhatTheyCannotKeep) {
    BarGauge bar;
    EXPECT_TRUE(bar.SetTitle(std::string(24, 'T')));
    EXPECT_FALSE(bar.SetTitle(std::string(25, 'X')));
    EXPECT_EQ(bar.title(), std::string(24, 'T'));
    EXPECT_TRUE(bar.SetUnits(std::string(14, 'u')));
    EXPECT_FALSE(bar.SetUnits(std::string(15, 'U')));
    EXPECT_EQ(bar.units(), std::string(14, 'u'));

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(bar.SetRange(5, 5));
    EXPECT_FALSE(bar.SetRange(6, 5));
    EXPECT_FALSE(bar.SetRange(0, inf));
    EXPECT_FALSE(bar.SetRange(std::nan(""), 5));
    EXPECT_EQ(bar.min(), 0.0);
    EXPECT_EQ(bar.max(), 1000.0);

    // For the marker's second argument, 0 is accepted (and 3 in the frame test), while -1 and 4
    // are refused.
    EXPECT_TRUE(bar.SetMarker(1, 0, kRed));
    EXPECT_FALSE(bar.SetMarker(1, 4, kRed));
    EXPECT_FALSE(bar.SetMarker(1, -1, kRed));
}

}  // namespace
}  // namespace widgets
