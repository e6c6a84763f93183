// The QPainter canvas keeps the device-context conventions the widgets rely
// on: boxes exclude their right and bottom edges, arcs run counter-clockwise,
// text sits at its aligned reference point, and memory surfaces copy pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>

#include "platform/canvas_fonts.h"
#include "platform/canvas_painter.h"

namespace platform {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Format_RGB32 makes pixel() return opaque values, so reads compare exactly with the qRgb
// constants above; the default is a 200 x 200 image.
QImage whiteImage(int w = 200, int h = 200) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The bounding box of every pixel that is not white.
QRect inkBox(const QImage& image) {
    // The box starts as a null QRect, and OR-ing a null rect with another yields the other, so an
    // image with no ink gives QRect(); the off-image line test relies on that.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kWhite) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Each box is drawn twice, once from each corner order, and both must give the same result.
TEST(PainterCanvas, RectangleExcludesRightAndBottomAndAcceptsReversedCorners) {
    for (const QRect& corners :
         {QRect(QPoint(10, 20), QPoint(50, 60)), QRect(QPoint(50, 60), QPoint(10, 20))}) {
        QImage image = whiteImage();
        {
            // The canvas lives in its own block so it is destroyed before the image is read; where
            // a test must read while the canvas lives, it calls flush() or reads through image().
            PainterCanvas dc(image);
            dc.SelectPen(solidPen(1, rgb(255, 0, 0)));
            dc.SelectBrush(solidBrush(rgb(0, 0, 255)));
            // QRect(QPoint, QPoint) keeps the corners as given.
            dc.Rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
        }
        // Corners (10, 20) and (50, 60) give ink from 10 to 49 and 20 to 59: a 40 x 40 box whose
        // far edges 50 and 60 are left out.
        EXPECT_EQ(inkBox(image), QRect(QPoint(10, 20), QPoint(49, 59)));
        EXPECT_EQ(image.pixel(10, 20), kRed);
        EXPECT_EQ(image.pixel(49, 59), kRed);
        EXPECT_EQ(image.pixel(30, 40), kBlue);
    }
}

// A box whose thin outline has the fill's colour is filled in one go on an
// image; the pixels are those the painter draws for outline and fill.
TEST(PainterCanvas, AOneColourBoxHasThePaintersPixels) {
    // Besides both corner orders this covers a 1 x 2 box, (5, 5) to (6, 7), and a 1 x 1 box, (5,
    // 5) to (6, 6).
    for (const QRect& corners :
         {QRect(QPoint(10, 20), QPoint(50, 60)), QRect(QPoint(50, 60), QPoint(10, 20)),
          QRect(QPoint(5, 5), QPoint(6, 7)), QRect(QPoint(5, 5), QPoint(6, 6))}) {
        QImage fast = whiteImage();
        {
            PainterCanvas dc(fast);
            dc.SelectPen(solidPen(1, rgb(0, 0, 255)));
            dc.SelectBrush(solidBrush(rgb(0, 0, 255)));
            dc.Rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
        }
        QImage drawn = whiteImage();
        {
            QPainter painter(&drawn);
            // A cosmetic zero-width pen draws a one-pixel outline with square corners, to match
            // the canvas's one-pixel pen.
            QPen pen(QColor(0, 0, 255), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.setBrush(QColor(0, 0, 255));
            // Corners are normalised here so that the reversed case draws the same reference box.
            const int left = std::min(corners.left(), corners.right());
            const int right = std::max(corners.left(), corners.right());
            const int top = std::min(corners.top(), corners.bottom());
            const int bottom = std::max(corners.top(), corners.bottom());
            // With a pen, drawRect(x, y, w, h) touches x ... x + w, so w = right - left - 1 ends
            // at right - 1; for (10, 20) to (50, 60) that is drawRect(10, 20, 39, 39).
            painter.drawRect(left, top, right - left - 1, bottom - top - 1);
        }
        // The whole images must be equal, not just their ink boxes; the streamed corner names the
        // failing case.
        EXPECT_EQ(fast, drawn) << corners.left() << "," << corners.top();
    }
}

TEST(PainterCanvas, EllipseStaysInsideItsBox) {
    QImage image = whiteImage();
    {
        PainterCanvas dc(image);
        dc.SelectBrush(solidBrush(rgb(0, 0, 255)));
        // The box 20 ... 120 by 30 ... 90 leaves out its far edges, so ink must end at 119 and 89;
        // (70, 60) is its centre.
        dc.Ellipse(20, 30, 120, 90);
    }
    EXPECT_EQ(inkBox(image), QRect(QPoint(20, 30), QPoint(119, 89)));
    EXPECT_EQ(image.pixel(70, 60), kBlue);
}

TEST(PainterCanvas, ArcRunsCounterClockwiseFromStartToEnd) {
    // Start at the right, end at the top: only the upper right quarter.
    QImage image = whiteImage();
    {
        PainterCanvas dc(image);
        dc.SelectPen(solidPen(3, rgb(255, 0, 0)));
        // The box 20 ... 181 leaves out 181, giving 20 ... 180, centre (100, 100) and radius 80;
        // the start ray points at (200, 100), due east, and the end ray at (100, 0), due north.
        dc.Arc(20, 20, 181, 181, 200, 100, 100, 0);
    }
    const QRect box = inkBox(image);
    // Five pixels of slack on either axis allow for the pen's width of 3.
    EXPECT_GE(box.left(), 95);
    EXPECT_LE(box.bottom(), 105);
    // At 45 degrees, 80 * cos 45 is about 56.6, so the arc passes (156, 44).
    EXPECT_EQ(image.pixel(100 + 56, 100 - 56), kRed);  // 45 degrees, radius 80
}

// Each LineTo draws from the current position up to, but not including, its end point, and the end
// becomes the next line's start.
TEST(PainterCanvas, LinesLeaveOutTheirLastPixel) {
    QImage image = whiteImage();
    {
        PainterCanvas dc(image);
        dc.SelectPen(solidPen(1, rgb(255, 0, 0)));
        dc.MoveTo(10, 10);
        dc.LineTo(20, 10);
        dc.LineTo(20, 30);
    }
    EXPECT_EQ(image.pixel(10, 10), kRed);
    EXPECT_EQ(image.pixel(20, 10), kRed);  // the corner is the next line's start
    EXPECT_EQ(image.pixel(20, 29), kRed);
    EXPECT_EQ(image.pixel(20, 30), kWhite);
}

TEST(PainterCanvas, TextSitsAtItsAlignedReferencePoint) {
    struct Case {
        unsigned align;
        bool leftOfX;
        bool aboveY;
    };
    // Each case says on which side of the reference point (100, 100) the ink must fall
    // horizontally and vertically.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, false, false},   {TA_RIGHT | TA_TOP, true, false},
        {TA_LEFT | TA_BOTTOM, false, true}, {TA_RIGHT | TA_BOTTOM, true, true},
        {TA_CENTER | TA_TOP, false, false}, {TA_CENTER | TA_BOTTOM, false, true},
    };
    for (const Case& c : cases) {
        QImage image = whiteImage();
        // The cell height from the canvas's text metrics bounds how far the ink may reach from y =
        // 100.
        int cell = 0;
        {
            PainterCanvas dc(image);
            // Transparent mode keeps the background cell out of the ink box, so only glyph pixels
            // count.
            dc.SetBkMode(BkMode::Transparent);
            dc.SetTextAlign(c.align);
            cell = dc.GetTextMetrics().tmHeight;
            dc.TextOut(100, 100, "HHHH");
        }
        const QRect ink = inkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        // The masked value is compared with TA_CENTER itself, so a flag that shares only some of
        // its bits is not taken as centred.
        if ((c.align & TA_CENTER) == TA_CENTER) {
            // Centred text is only required to have its ink centre within 2 pixels of x = 100.
            EXPECT_NEAR(ink.center().x(), 100, 2) << c.align;
        } else if (c.leftOfX) {
            EXPECT_LE(ink.right(), 100) << c.align;
        } else {
            EXPECT_GE(ink.left(), 100) << c.align;
        }
        if (c.aboveY) {
            EXPECT_LE(ink.bottom(), 100) << c.align;
            EXPECT_GE(ink.top(), 100 - cell) << c.align;
        } else {
            EXPECT_GE(ink.top(), 100) << c.align;
            EXPECT_LE(ink.bottom(), 100 + cell) << c.align;
        }
    }
}

TEST(PainterCanvas, OpaqueTextFillsItsCellWithTheBackgroundColour) {
    QImage image = whiteImage();
    {
        PainterCanvas dc(image);
        dc.SetBkColor(rgb(0, 0, 255));
        // Opaque is the default mode here, so the cell's background is painted, and the reference
        // point (10, 10) is inside that cell.
        dc.TextOut(10, 10, "i");
    }
    EXPECT_EQ(image.pixel(10, 10), kBlue);
    QImage transparent = whiteImage();
    {
        PainterCanvas dc(transparent);
        dc.SetBkColor(rgb(0, 0, 255));
        dc.SetBkMode(BkMode::Transparent);
        dc.TextOut(10, 10, "i");
    }
    // With the same colour but transparent mode, the same pixel is left untouched.
    EXPECT_EQ(transparent.pixel(10, 10), kWhite);
}

TEST(PainterCanvas, PatBltFillsWithTheBrushOnly) {
    QImage image = whiteImage();
    {
        PainterCanvas dc(image);
        dc.SelectBrush(solidBrush(rgb(0, 128, 128)));
        // No pen is involved: the brush covers the whole 200 x 200 area and nothing else is drawn.
        dc.PatBlt(0, 0, 200, 200);
    }
    EXPECT_EQ(inkBox(image), QRect(0, 0, 200, 200));
    EXPECT_EQ(image.pixel(199, 199), qRgb(0, 128, 128));
}

TEST(PainterCanvas, MemorySurfaceSavesAndRestoresPixels) {
    QImage image = whiteImage();
    // This canvas lives for the whole test, so the pixels are read through dc.image() rather than
    // from the image directly.
    PainterCanvas dc(image);
    dc.SelectBrush(solidBrush(rgb(255, 0, 0)));
    // PatBlt(10, 10, 20, 20) paints a red square covering 10 ... 29 on both axes.
    dc.PatBlt(10, 10, 20, 20);
    auto saved = dc.CreateCompatibleCanvas(40, 40);
    // BitBlt returns whether it copied; ASSERT stops the test if the snapshot fails.
    ASSERT_TRUE(saved->BitBlt(0, 0, 40, 40, dc, 0, 0));

    dc.SelectBrush(solidBrush(rgb(0, 0, 255)));
    dc.PatBlt(0, 0, 200, 200);
    // The saved 40 x 40 block is pasted at (100, 100): source (15, 15) is red and lands at (115,
    // 115), and source (5, 5) is white and lands at (105, 105).
    ASSERT_TRUE(dc.BitBlt(100, 100, 40, 40, *saved, 0, 0));
    const QImage* pixels = dc.image();
    EXPECT_EQ(pixels->pixel(115, 115), kRed);
    EXPECT_EQ(pixels->pixel(105, 105), kWhite);
    // (95, 95) and (145, 145) lie just outside the pasted 100 ... 139 block, so they keep the blue
    // fill.
    EXPECT_EQ(pixels->pixel(95, 95), kBlue);
    EXPECT_EQ(pixels->pixel(145, 145), kBlue);
}

TEST(PainterCanvas, CopiesOnlyWhatTheSourceHas) {
    QImage image = whiteImage();
    PainterCanvas dc(image);
    auto surface = dc.CreateCompatibleCanvas(10, 10);  // filled black
    dc.SelectBrush(solidBrush(rgb(0, 0, 255)));
    dc.PatBlt(0, 0, 200, 200);
    // Asks for 30 x 30 from a 10 x 10 surface: the rest stays as it was.
    ASSERT_TRUE(dc.BitBlt(50, 50, 30, 30, *surface, 0, 0));
    // Only 50 ... 59 on both axes receive the surface's black; (65, 65) lies past the surface's 10
    // pixels.
    EXPECT_EQ(dc.image()->pixel(55, 55), qRgb(0, 0, 0));
    EXPECT_EQ(dc.image()->pixel(65, 65), kBlue);
    // A source origin of (20, 20) lies wholly outside the 10 x 10 surface, so the copy is refused.
    EXPECT_FALSE(dc.BitBlt(0, 0, 10, 10, *surface, 20, 20));
}

TEST(PainterCanvas, DeviceThatCannotBeReadBackIsNoSource) {
    // A QPicture records painter commands and keeps no pixels.
    QPicture picture;
    QPainter painter(&picture);
    PainterCanvas page(painter);
    auto surface = page.CreateCompatibleCanvas(10, 10);
    EXPECT_FALSE(surface->BitBlt(0, 0, 10, 10, page, 0, 0));
    // Such a canvas has no image to give.
    EXPECT_EQ(page.image(), nullptr);
}

TEST(PainterCanvas, LeavesABorrowedPainterAsItWas) {
    QImage image = whiteImage();
    QPainter painter(&image);
    painter.setPen(QPen(Qt::green, 3));
    {
        PainterCanvas dc(painter);
        dc.SelectPen(solidPen(1, rgb(255, 0, 0)));
        dc.MoveTo(0, 0);
        dc.LineTo(10, 0);
    }
    // After the canvas is destroyed, the borrowed painter's pen is back to green with width 3,
    // although the canvas selected a red pen of width 1.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.pen().width(), 3);
}

// Thin lines, filled ellipses and copies on plain 32-bit images are written
// straight into the pixels; other formats go through the painter. Both must
// draw the same.
TEST(PainterCanvas, DirectPixelWritesMatchThePainter) {
    // The same scene is drawn into the given format and converted to RGB32, so the two results can
    // be compared pixel by pixel.
    auto draw = [](QImage::Format format) {
        QImage image(200, 200, format);
        image.fill(Qt::white);
        {
            PainterCanvas dc(image);
            dc.SelectPen(solidPen(1, rgb(255, 0, 0)));
            int y = 150;
            dc.MoveTo(10, y);
            for (int x = 10; x < 190; x += 2) {
                dc.LineTo(x + 2, y);
                // Each step moves y by (x % 7) - 3, which lies in -3 ... 3; at x = 10, y is
                // unchanged, and at x = 12 it moves down by 2.
                y += (x % 7) - 3;
                dc.LineTo(x + 2, y);
            }
            dc.MoveTo(180, 20);
            dc.LineTo(180, 5);  // upward: leaves out the corner, the next line draws it
            dc.LineTo(150, 5);  // leftward: leaves out (150, 5)
            dc.SelectPen(solidPen(2, rgb(0, 0, 0)));
            dc.SelectBrush(solidBrush(rgb(0, 0, 255)));
            dc.Ellipse(20, 20, 120, 100);
            // A 50 x 50 block from (20, 20), which is part of the ellipse, is copied and pasted at
            // (140, 140).
            auto copy = dc.CreateCompatibleCanvas(50, 50);
            copy->BitBlt(0, 0, 50, 50, dc, 20, 20);
            dc.BitBlt(140, 140, 50, 50, *copy, 0, 0);
        }
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage direct = draw(QImage::Format_RGB32);
    const QImage painted = draw(QImage::Format_RGB888);
    int ellipseDifferences = 0;
    int ellipsePixels = 0;
    // Outside the ellipse and its pasted copy, every pixel must match exactly; inside them,
    // differences are only counted.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inEllipse =
                QRect(15, 15, 110, 90).contains(x, y) || QRect(135, 135, 60, 60).contains(x, y);
            if (!inEllipse) {
                ASSERT_EQ(direct.pixel(x, y), painted.pixel(x, y)) << x << "," << y;
                continue;
            }
            ellipsePixels += direct.pixel(x, y) != kWhite ? 1 : 0;
            ellipseDifferences += direct.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
        }
    }
    // The rim's edge pixels may round differently; the shape is the same.
    EXPECT_LT(ellipseDifferences, ellipsePixels / 20);
    EXPECT_EQ(inkBox(direct), inkBox(painted));
    // The upward line draws its start (180, 20) but leaves out (180, 5), which the leftward line
    // then draws as its own start; that line ends at (151, 5).
    EXPECT_EQ(direct.pixel(180, 20), kRed);
    EXPECT_EQ(direct.pixel(180, 5), kRed);
    EXPECT_EQ(direct.pixel(151, 5), kRed);
    EXPECT_EQ(direct.pixel(150, 5), kWhite);
}

TEST(PainterCanvas, LinesOffTheImageWriteNothing) {
    // Wholly beside, above or below the image, in both directions, and one
    // crossing it: only the crossing one leaves pixels, all on the image.
    struct Line {
        int x0, y0, x1, y1;
    };
    const Line off[] = {{-50, 5, -10, 5},  {-10, 5, -50, 5},   {250, 5, 400, 5}, {400, 5, 250, 5},
                        {5, -80, 5, -10},  {5, -10, 5, -80},   {5, 300, 5, 260}, {5, 260, 5, 300},
                        {-5, -5, -5, 300}, {300, -5, 300, 300}};
    // A 100 x 100 image, so every entry in the list lies wholly off it.
    QImage image = whiteImage(100, 100);
    {
        PainterCanvas dc(image);
        dc.SelectPen(solidPen(1, rgb(255, 0, 0)));
        for (const Line& line : off) {
            dc.MoveTo(line.x0, line.y0);
            dc.LineTo(line.x1, line.y1);
        }
        // flush() lets the image be read while the canvas is still alive.
        dc.flush();
        EXPECT_EQ(inkBox(image), QRect());
        dc.MoveTo(-40, 50);
        dc.LineTo(400, 50);
    }
    // The crossing line from x = -40 to x = 400 at y = 50 leaves only x = 0 ... 99 of that row.
    EXPECT_EQ(inkBox(image), QRect(0, 50, 100, 1));
}

TEST(CanvasFonts, SubstitutesKeepTheCellHeight) {
    // The test is skipped unless both font files it names are installed.
    if (!QFile::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") ||
        !QFile::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")) {
        GTEST_SKIP() << "font packages not installed";
    }
    // Each request must resolve to a face whose tmHeight is within 1 of 15, the second FontSpec
    // value.
    const ResolvedFont& dial = resolveFont(FontSpec{"Verdana", 15, 100, 0x01});
    EXPECT_TRUE(dial.fromInstalledFile);
    EXPECT_EQ(dial.family, "DejaVu Sans");
    EXPECT_EQ(dial.styleName, "ExtraLight");  // the lightest face there is
    EXPECT_NEAR(dial.metrics.tmHeight, 15, 1);

    const ResolvedFont& bar = resolveFont(FontSpec{"MS Sans Serif", 15, 200, 0x31});
    EXPECT_EQ(bar.family, "Liberation Sans");
    EXPECT_NEAR(bar.metrics.tmHeight, 15, 1);

    // The system font is taken as a Condensed Bold face, 16 high with an average character width
    // of 7, each within 1.
    const ResolvedFont& system = resolveFont(systemFont());
    EXPECT_EQ(system.styleName, "Condensed Bold");
    EXPECT_NEAR(system.metrics.tmHeight, 16, 1);
    EXPECT_NEAR(system.metrics.tmAveCharWidth, 7, 1);

    EXPECT_EQ(resolveFont(ansiFixedFont()).metrics.tmPitchAndFamily & 1, 0);
    // A family name that is not known falls back to Liberation Sans.
    EXPECT_EQ(substituteFamily("no such face"), "Liberation Sans");
}

}  // namespace
}  // namespace platform
