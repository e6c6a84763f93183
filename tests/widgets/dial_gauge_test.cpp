// Dial gauge: geometry, scale labels and ticks, zones, title and needle,
// checked against the recording canvas.
#include "widgets/dial_gauge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "recording_helpers.h"
#include "widgets/palette.h"

namespace widgets {
namespace {

using namespace widgets::testing;
using platform::rgb;

// The ticks and the units text are drawn in this colour, while the face outline and the needle use
// plain black, so filtering lines by it picks out exactly the scale ticks.
constexpr platform::Color kInk = rgb(7, 0, 0);

// Centre (400, 200), r = 100, D = 200 on an 800 x 400 client.
DialGauge placedDial(double min = 0, double max = 1500) {
    // Centre at 50 % of each side and size 50 % give centre (400, 200) and diameter 200 on an 800
    // x 400 client. Every expected coordinate below is worked from this geometry, and the range
    // defaults to 0 ... 1500, so 750 sits at the top.
    DialGauge dial;
    dial.SetCentre(50, 50);
    dial.SetDialSize(50);
    dial.Resize(packClientSize(800, 400));
    dial.SetRange(min, max);
    return dial;
}

TEST(DialGaugeLayout, RadiusFollowsTheWidthAlone) {
    struct Case {
        int width, height;
        std::int16_t sizePct, xPct, yPct;
        int centreX, centreY, diameter;
    };
    // The diameter depends only on the width and the size percentage, as width × pct / 200: 800 ×
    // 50 / 200 = 200 and 1200 × 44 / 200 = 264. The centre is each percentage of its own side:
    // 1200 × 13 % = 156 and 800 × 19 % = 152.
    const Case cases[] = {
        {800, 400, 50, 50, 50, 400, 200, 200},
        {800, 4000, 50, 50, 50, 400, 2000, 200},
        {1200, 800, 44, 13, 19, 156, 152, 264},
        {0, 0, 50, 50, 50, 0, 0, 0},  // a zero size is laid out too
    };
    for (const Case& c : cases) {
        DialGauge dial;
        dial.SetCentre(c.xPct, c.yPct);
        dial.SetDialSize(c.sizePct);
        dial.Resize(packClientSize(c.width, c.height));
        EXPECT_EQ(dial.centreX(), c.centreX) << c.width << "x" << c.height;
        EXPECT_EQ(dial.centreY(), c.centreY) << c.width << "x" << c.height;
        EXPECT_EQ(dial.diameter(), c.diameter) << c.width << "x" << c.height;
        // The dial's box is square around the centre, with left and bottom half the diameter away:
        // 400 − 100 = 300 and 200 + 100 = 300 in the first case.
        EXPECT_EQ(dial.left(), c.centreX - c.diameter / 2);
        EXPECT_EQ(dial.bottom(), c.centreY + c.diameter / 2);
    }
}

TEST(DialGaugeLayout, DialPointsRunClockwiseFromTheLowerLeft) {
    // Pi is taken as 3.14159 and every coordinate truncated, so points fall a
    // pixel short toward the centre.
    EXPECT_EQ(dialPoint(400, 200, 150, 97), (DialPoint{400, 104}));   // straight up
    // Angle 0 lies 60 degrees below due left, about (−50, +87) from the centre at radius 100,
    // which truncates to (351, 286). Angle 300 mirrors it on the right and 60 reaches due left, so
    // the scale turns clockwise one degree per step over 300 degrees.
    EXPECT_EQ(dialPoint(400, 200, 0, 100), (DialPoint{351, 286}));    // lower left
    EXPECT_EQ(dialPoint(400, 200, 300, 100), (DialPoint{450, 286}));  // lower right
    EXPECT_EQ(dialPoint(400, 200, 60, 100), (DialPoint{301, 200}));   // due left
}

TEST(DialGaugeNeedle, PointsAtTheValueWithoutClamping) {
    struct Case {
        double value;
        double angle;
        DialPoint tip;
    };
    // The angle is the value's share of the range times 300, so 750 of 0 ... 1500 gives 150, and
    // the tip at radius 97 is straight up. −100 and 3000 extrapolate to −20 and 600 degrees
    // instead of stopping at the ends of the scale.
    const Case cases[] = {
        {750, 150, {400, 104}},
        {1500, 300, {448, 284}},
        {0, 0, {352, 284}},
        {-100, -20, dialPoint(400, 200, -20, 97)},  // below the start of the scale
        {3000, 600, dialPoint(400, 200, 600, 97)},
    };
    for (const Case& c : cases) {
        DialGauge dial = placedDial();
        EXPECT_DOUBLE_EQ(dial.needleAngle(c.value), c.angle);
        RecordingCanvas dc;
        dial.PaintNeedle(c.value, dc, 0);
        // The needle is one 2-pixel black line from the centre to its tip, and painting it leaves
        // the white pen selected afterwards.
        const auto lines = dc.callsOf(CanvasOp::LineTo);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].args, (std::array<int, 8>{400, 200, c.tip.x, c.tip.y}));
        EXPECT_EQ(lines[0].pen, platform::solidPen(2, rgb(0, 0, 0)));
        EXPECT_EQ(dc.pen(), platform::whitePen());
    }
}

TEST(DialGaugeNeedle, ReadoutBelowTheHub) {
    // With one decimal, 42.57 is shown as 42.6, centred 20 pixels below the centre (y 220), in
    // blue on silver.
    DialGauge dial = placedDial(0, 100);
    RecordingCanvas dc;
    dial.PaintNeedle(42.57, dc, 1);
    const CanvasCall readout = onlyText(dc, "42.6");
    EXPECT_EQ(readout.args[0], 400);
    EXPECT_EQ(readout.args[1], 220);
    EXPECT_EQ(readout.align, platform::TA_CENTER | platform::TA_TOP);
    EXPECT_EQ(readout.textColor, PaletteColor(kBlue));
    EXPECT_EQ(readout.bkColor, PaletteColor(kSilver));
}

TEST(DialGaugeScale, ElevenLabelsAroundTheScale) {
    struct Placement {
        unsigned align;
        int yOffset;
    };
    using platform::TA_BOTTOM;
    using platform::TA_CENTER;
    using platform::TA_LEFT;
    using platform::TA_RIGHT;
    using platform::TA_TOP;
    // There is one placement per label, in order from angle 0. The end labels sit on their bottom
    // edge, left-side labels extend right from their point and right-side ones end at it, and the
    // three across the top hang centred below it. The labels due left and due right (angles 60 and
    // 240) are also lifted 8 pixels.
    const Placement placements[] = {
        {TA_CENTER | TA_BOTTOM, 0}, {TA_LEFT | TA_BOTTOM, 0},   {TA_LEFT | TA_TOP, -8},
        {TA_LEFT | TA_TOP, 0},      {TA_CENTER | TA_TOP, 0},    {TA_CENTER | TA_TOP, 0},
        {TA_CENTER | TA_TOP, 0},    {TA_RIGHT | TA_TOP, 0},     {TA_RIGHT | TA_TOP, -8},
        {TA_RIGHT | TA_BOTTOM, 0},  {TA_CENTER | TA_BOTTOM, 0},
    };
    // Labels step by a tenth of the range, 0, 10 ... 100 here, with ".0" appended in one-decimal
    // mode. Each is anchored on radius 80, inside the ticks, which start at 82.
    for (const bool oneDecimal : {false, true}) {
        DialGauge dial = placedDial(0, 100);
        RecordingCanvas dc;
        dial.PaintDial(dc, oneDecimal);
        for (int k = 0; k <= 10; ++k) {
            const std::string label = std::to_string(10 * k) + (oneDecimal ? ".0" : "");
            const CanvasCall text = onlyText(dc, label);
            const DialPoint p = dialPoint(400, 200, 30.0 * k, 80);
            const Placement& place = placements[k];
            EXPECT_EQ(text.args[0], p.x) << label;
            EXPECT_EQ(text.args[1], p.y + place.yOffset) << label;
            EXPECT_EQ(text.align, place.align) << label;
        }
    }
}

TEST(DialGaugeScale, EndLabelsAreTheRangeItself) {
    // Labels run from the range's minimum to its maximum in tenths, so the middle one is −0.3 + 5
    // × 0.1 = 0.2 and a negative, fractional range still labels its ends exactly.
    DialGauge dial = placedDial(-0.3, 0.7);
    RecordingCanvas dc;
    dial.PaintDial(dc, true);
    EXPECT_TRUE(hasText(dc, "-0.3"));
    EXPECT_TRUE(hasText(dc, "0.2"));
    EXPECT_TRUE(hasText(dc, "0.7"));
}

TEST(DialGaugeScale, HundredAndOneTicksEveryFifthLonger) {
    DialGauge dial = placedDial();
    RecordingCanvas dc;
    dial.PaintDial(dc, false);
    // Tick i is at 3 i degrees, 100 steps over the 300-degree scale, and the list holds the ticks
    // in drawing order from angle 0. Every fifth tick starts at 82 % of the radius instead of 89
    // %, and all of them end at 95 %.
    const auto ticks = linesIn(dc, kInk);
    ASSERT_EQ(ticks.size(), 101u);
    for (int i = 0; i <= 100; ++i) {
        const double inner = (i % 5 == 0 ? 0.82 : 0.89) * 100;
        const DialPoint from = dialPoint(400, 200, 3.0 * i, inner);
        const DialPoint to = dialPoint(400, 200, 3.0 * i, 0.95 * 100);
        EXPECT_EQ(ticks[static_cast<std::size_t>(i)],
                  (std::array<int, 4>{from.x, from.y, to.x, to.y}))
            << "tick " << i;
    }
}

// The zone arcs drawn, as (start angle, end angle, colour) recovered from the
// recorded start and end points.
struct ZoneArc {
    DialPoint start;
    DialPoint end;
    platform::Color color;
};

// Each arc must use a 5-pixel pen and the box from centre + 94 to centre − 94, so every zone lies
// on one ring of radius 94, just inside the ticks' outer ends at 95. The recorded start and end
// points are kept for comparison with dialPoint.
std::vector<ZoneArc> zoneArcs(const RecordingCanvas& dc) {
    std::vector<ZoneArc> arcs;
    for (const CanvasCall& call : dc.callsOf(CanvasOp::Arc)) {
        EXPECT_EQ(call.pen.width, 5);
        // Bounding corners (centre + R) and (centre - R) with R = 94.
        EXPECT_EQ(box(call), (std::array<int, 4>{494, 294, 306, 106}));
        arcs.push_back(
            {{call.args[4], call.args[5]}, {call.args[6], call.args[7]}, call.pen.color});
    }
    return arcs;
}

TEST(DialGaugeZones, AdjacentZonesShareTheirBoundary) {
    DialGauge dial = placedDial();
    ASSERT_TRUE(dial.SetZone(0, 1500, 1, kGreen));
    RecordingCanvas whole;
    dial.PaintDial(whole, false);
    auto arcs = zoneArcs(whole);
    ASSERT_EQ(arcs.size(), 1u);
    // Counter-clockwise from the top of the zone back to its bottom.
    EXPECT_EQ(arcs[0].start, dialPoint(400, 200, 300, 94));
    EXPECT_EQ(arcs[0].end, dialPoint(400, 200, 0, 94));
    EXPECT_EQ(arcs[0].color, PaletteColor(kGreen));

    // With zone 2 on 1000 ... 1500, zone 1's arc now starts at angle 200 (value 1000), exactly
    // where zone 2's arc ends, so the two meet with no gap.
    ASSERT_TRUE(dial.SetZone(1000, 1500, 2, kRed));
    RecordingCanvas split;
    dial.PaintDial(split, false);
    arcs = zoneArcs(split);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].start, dialPoint(400, 200, 200, 94));
    EXPECT_EQ(arcs[0].end, dialPoint(400, 200, 0, 94));
    EXPECT_EQ(arcs[1].start, dialPoint(400, 200, 300, 94));
    EXPECT_EQ(arcs[1].end, dialPoint(400, 200, 200, 94));
    EXPECT_EQ(arcs[1].color, PaletteColor(kRed));
}

TEST(DialGaugeZones, EmptyReversedAndZeroZonesAreNotDrawn) {
    struct Case {
        double from, to;
    };
    // An empty zone, a reversed zone and a zone lying at or below the start of the scale all give
    // no arc. SetZone's result is not checked here, only what gets painted.
    for (const Case c : {Case{500, 500}, Case{1000, 500}, Case{-300, 0}}) {
        DialGauge dial = placedDial();
        dial.SetZone(c.from, c.to, 1, kGreen);
        RecordingCanvas dc;
        dial.PaintDial(dc, false);
        EXPECT_TRUE(dc.callsOf(CanvasOp::Arc).empty()) << c.from << ".." << c.to;
    }
    DialGauge dial = placedDial();
    // Zone numbers 0 and 4 are refused, while 1 and 2 are accepted in the test above.
    EXPECT_FALSE(dial.SetZone(0, 100, 0, kGreen));
    EXPECT_FALSE(dial.SetZone(0, 100, 4, kGreen));
}

TEST(DialGaugeFace, FaceHubAndUnits) {
    DialGauge dial = placedDial();
    dial.SetUnits("psig");
    RecordingCanvas dc;
    dial.PaintDial(dc, false);
    // There are exactly two ellipses: the face filling the dial box (300, 100) ... (500, 300) with
    // a 2-pixel black outline, then a black hub reaching 10 pixels either side of the centre.
    const auto ellipses = dc.callsOf(CanvasOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(box(ellipses[0]), (std::array<int, 4>{300, 100, 500, 300}));
    EXPECT_EQ(ellipses[0].brush, platform::solidBrush(kPanelBackground));
    EXPECT_EQ(ellipses[0].pen, platform::solidPen(2, rgb(0, 0, 0)));
    EXPECT_EQ(box(ellipses[1]), (std::array<int, 4>{390, 190, 410, 210}));
    EXPECT_EQ(ellipses[1].brush, platform::blackBrush());

    // The units sit 72 pixels below the centre, in the tick colour.
    const CanvasCall units = onlyText(dc, "psig");
    EXPECT_EQ(units.args[0], 400);
    EXPECT_EQ(units.args[1], 272);
    EXPECT_EQ(units.textColor, kInk);
    EXPECT_EQ(dc.pen(), platform::whitePen());
}

TEST(DialGaugeTitle, InsideWithItsSubtitleUnderneath) {
    DialGauge dial = placedDial();
    // An inside title is centred 50 pixels above the centre (y 150). An empty subtitle is not
    // drawn at all, and a non-empty one goes 16 pixels lower, at y 166.
    dial.SetTitles("Supply", "", true, kBlue);
    RecordingCanvas plain;
    dial.PaintDial(plain, false);
    const CanvasCall title = onlyText(plain, "Supply");
    EXPECT_EQ(title.args[0], 400);
    EXPECT_EQ(title.args[1], 150);
    EXPECT_EQ(title.textColor, PaletteColor(kBlue));
    EXPECT_EQ(title.align, platform::TA_CENTER | platform::TA_TOP);
    EXPECT_EQ(plain.texts().size(), 13u);  // 11 labels, units, title: no second line

    dial.SetTitles("Supply", "FDBK", true, kBlue);
    RecordingCanvas twoLines;
    dial.PaintDial(twoLines, false);
    EXPECT_EQ(onlyText(twoLines, "FDBK").args[1], 166);
}

TEST(DialGaugeTitle, OutsideInABlackBarAboveTheDial) {
    DialGauge dial = placedDial();
    // An outside title gets a black bar the dial's width from y 98 up to y 80, just above the
    // dial's top at 100. The title is bottom-aligned at y 95, in white on black.
    dial.SetTitles("PCD", "", false, kWhite);
    RecordingCanvas dc;
    dial.PaintDial(dc, false);
    const auto rectangles = dc.callsOf(CanvasOp::Rectangle);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(box(rectangles[0]), (std::array<int, 4>{300, 98, 500, 80}));
    EXPECT_EQ(rectangles[0].brush, platform::blackBrush());
    const CanvasCall title = onlyText(dc, "PCD");
    EXPECT_EQ(title.args[1], 95);
    EXPECT_EQ(title.align, platform::TA_CENTER | platform::TA_BOTTOM);
    EXPECT_EQ(title.bkColor, PaletteColor(kBlack));
    EXPECT_EQ(title.textColor, PaletteColor(kWhite));
}

TEST(DialGaugeSetters, RefuseWhatTheyCannotKeep) {
    // SetTitles reports true while keeping the default title: the 24-character subtitle is taken
    // but the 25-character title is not. Too-long units, an empty range and a NaN end are all
    // refused and leave the defaults, so the range is still 0 ... 300.
    DialGauge dial;
    EXPECT_TRUE(dial.SetTitles(std::string(25, 'X'), std::string(24, 's'), false, kRed));
    EXPECT_EQ(dial.title(), "Gauge");  // 25 characters is too long
    EXPECT_EQ(dial.subtitle(), std::string(24, 's'));
    EXPECT_FALSE(dial.SetUnits(std::string(15, 'u')));
    EXPECT_EQ(dial.units(), "Units");
    EXPECT_FALSE(dial.SetRange(10, 10));
    EXPECT_FALSE(dial.SetRange(std::nan(""), 10));
    EXPECT_DOUBLE_EQ(dial.needleAngle(300), 300);  // still 0 ... 300
}

}  // namespace
}  // namespace widgets
