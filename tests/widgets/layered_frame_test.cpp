// A layered frame repainted in place gives the pixels of a whole paint, and
// paints the whole frame where a moving part would land on a later still one;
// what a moving part fills whole is not copied back first, and a moving part
// that stays as it was is left alone unless a changing one touches it.
#include "widgets/layered_frame.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/canvas.h"
#include "platform/canvas_painter.h"

namespace {

using widgets::FrameLayer;
using widgets::FrameStep;

constexpr int kWidth = 120;
constexpr int kHeight = 80;

FrameStep box(FrameLayer layer, int x, int y, int size, platform::Color color) {
    return {layer, [=](platform::Canvas& dc) {
                dc.SelectBrush(platform::solidBrush(color));
                dc.PatBlt(x, y, size, size);
            }};
}

// A box filled in one colour and outlined in another covers all its pixels.
FrameStep outlined(int x, int y, int size) {
    return {FrameLayer::Moving, [=](platform::Canvas& dc) {
                dc.SelectPen(platform::blackPen());
                dc.SelectBrush(platform::solidBrush(platform::rgb(255, 255, 0)));
                dc.Rectangle(x, y, x + size, y + size);
            }};
}

// A slanted wide line, whose pieces overlap where it was the frame before.
FrameStep needle(int toX, int toY) {
    return {FrameLayer::Moving, [=](platform::Canvas& dc) {
                dc.SelectPen(platform::solidPen(2, platform::rgb(0, 0, 0)));
                dc.MoveTo(100, 75);
                dc.LineTo(toX, toY);
            }};
}

// Moving parts pass their state on: one that only selects a brush, and one
// that fills with whatever brush is selected.
FrameStep brushOnly(platform::Color color) {
    return {FrameLayer::Moving,
            [=](platform::Canvas& dc) { dc.SelectBrush(platform::solidBrush(color)); }};
}
FrameStep fillInSelectedBrush(int x, int y) {
    return {FrameLayer::Moving, [=](platform::Canvas& dc) { dc.PatBlt(x, y, 5, 5); }};
}

// A grey background, a still box and moving parts placed by `movingX` (a
// box, an outlined box and a needle) with a small moving box that stays at
// (40, 12), over the first one at some places; a second still box painted
// after them, at (70, 10).
std::vector<FrameStep> frame(int movingX) {
    return {box(FrameLayer::Still, 0, 0, 200, platform::rgb(128, 128, 128)),
            box(FrameLayer::Still, 10, 40, 20, platform::rgb(0, 0, 255)),
            box(FrameLayer::Moving, movingX, 10, 15, platform::rgb(255, 0, 0)),
            box(FrameLayer::Moving, 40, 12, 6, platform::rgb(255, 255, 255)),
            outlined(movingX + 2, 32, 12),
            brushOnly(platform::rgb(0, 255, 255)),
            fillInSelectedBrush(movingX, 60),
            needle(movingX, 50),
            box(FrameLayer::Still, 70, 10, 20, platform::rgb(0, 128, 0))};
}

QImage whole(int movingX) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    widgets::LayeredFrame fresh;
    platform::PainterCanvas dc(image);
    fresh.paint(dc, kWidth, kHeight, frame(movingX), {}, false, nullptr);
    return image;
}

TEST(LayeredFrame, MovingPartsAreRepaintedInPlaceUnlessALaterStillPartIsInTheWay) {
    QImage kept(kWidth, kHeight, QImage::Format_RGB32);
    widgets::LayeredFrame layered;
    struct Step {
        int movingX;
        bool inPlace;
    };
    // 60 overlaps the still box at 70 painted after it: a whole paint.
    const Step steps[] = {{10, false}, {30, true}, {45, true}, {60, false},
                          {20, true},  {25, true}, {27, true}, {12, true}};
    int inPlace = 0;
    for (const Step& step : steps) {
        widgets::FrameChange change;
        {
            platform::PainterCanvas dc(kept);
            change = layered.paint(dc, kWidth, kHeight, frame(step.movingX), {}, true, nullptr);
        }
        EXPECT_EQ(!change.whole, step.inPlace) << "moving box at " << step.movingX;
        inPlace += step.inPlace ? 1 : 0;
        EXPECT_EQ(kept, whole(step.movingX)) << "moving box at " << step.movingX;
    }
    EXPECT_EQ(layered.repaintsInPlace(), inPlace);

    // A new still key paints the whole frame again.
    platform::PainterCanvas dc(kept);
    EXPECT_TRUE(layered.paint(dc, kWidth, kHeight, frame(30), {1.0}, true, nullptr).whole);
}

}  // namespace
