// Readouts laid out from a font's glyph table give the widths and pixels a
// full shaping gives, in every face the widgets use; a pair the font kerns
// is left to the shaper.
#include "platform/readout_glyphs.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <string>

#include "platform/canvas_fonts.h"
#include "platform/canvas_painter.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 70;
const QPoint kTopLeft(7, 5);

// The text as the shaper draws it, with the painting canvas's settings.
QImage shapedImage(const QFont& font, const QString& text) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QStaticText shaped(text);
    shaped.setTextFormat(Qt::PlainText);
    shaped.prepare(QTransform(), font);
    painter.drawStaticText(kTopLeft, shaped);
    return image;
}

TEST(ReadoutGlyphs, NumbersTimesAndDatesMatchAFullShapingInEveryFace) {
    const char* faces[] = {"MS Sans Serif", "Verdana", "System", "Courier New"};
    const int heights[] = {-11, 13, 16, 24, 40};
    const int weights[] = {400, 700};
    const std::string texts[] = {"0",     "12.5",  "-1234.56", "07/30/2009", "12:03:14",
                                 "100 %", "1,234", "+5",       " 3 ",        "11"};
    int covered = 0;
    int asked = 0;
    for (const char* face : faces) {
        for (const int height : heights) {
            for (const int weight : weights) {
                const QFont font = platform::resolveFont({face, height, weight, 0}).toQFont();
                platform::ReadoutGlyphs glyphs(font);
                for (const std::string& text : texts) {
                    const QString qtext = QString::fromStdString(text);
                    const std::string where = std::string(face) + " " + std::to_string(height) +
                                              "/" + std::to_string(weight) + " [" + text + "]";
                    ++asked;
                    const std::optional<int> width = glyphs.width(text);
                    if (!width) {
                        continue;
                    }
                    ++covered;
                    EXPECT_EQ(*width, QFontMetrics(font).horizontalAdvance(qtext)) << where;
                    QImage image(kWidth, kHeight, QImage::Format_RGB32);
                    image.fill(Qt::white);
                    {
                        QPainter painter(&image);
                        painter.setRenderHint(QPainter::TextAntialiasing, true);
                        painter.setPen(Qt::black);
                        ASSERT_TRUE(glyphs.draw(painter, kTopLeft, text)) << where;
                    }
                    EXPECT_EQ(image, shapedImage(font, qtext)) << where;
                }
            }
        }
    }
    // Only the kerned pair of one face goes to the shaper.
    EXPECT_GE(covered, asked * 9 / 10);
}

TEST(ReadoutGlyphs, KernedPairsAndOtherCharactersAreLeftToTheShaper) {
    // The program's fonts are not kerned. With kerning on, the sans face
    // kerns "11" at some sizes (hinting rounds it away at others): the table
    // takes the pair exactly where it is not kerned.
    QFont sans = platform::resolveFont({"MS Sans Serif", 16, 400, 0}).toQFont();
    sans.setKerning(true);
    int kernedSize = 0;
    for (int size = 8; size <= 40; ++size) {
        sans.setPixelSize(size);
        const QFontMetricsF metrics(sans);
        const bool kerned = metrics.horizontalAdvance("11") != 2 * metrics.horizontalAdvance("1");
        EXPECT_EQ(platform::ReadoutGlyphs(sans).width("11").has_value(), !kerned) << size << " px";
        kernedSize = kerned ? size : kernedSize;
    }
    ASSERT_GT(kernedSize, 0);

    sans.setPixelSize(kernedSize);
    platform::ReadoutGlyphs glyphs(sans);
    EXPECT_EQ(glyphs.width("12"), QFontMetrics(sans).horizontalAdvance("12"));
    EXPECT_EQ(glyphs.width("PPH"), std::nullopt);
    EXPECT_EQ(glyphs.width("12 psig"), std::nullopt);
    EXPECT_EQ(glyphs.width(""), 0);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_FALSE(glyphs.draw(painter, kTopLeft, "11"));

    // A text the table does not take is measured and drawn by shaping it.
    QImage viaCanvas(kWidth, kHeight, QImage::Format_RGB32);
    viaCanvas.fill(Qt::white);
    const QFont canvasFont = platform::resolveFont({"MS Sans Serif", 16, 400, 0}).toQFont();
    {
        platform::PainterCanvas dc(viaCanvas);
        dc.SelectFont({"MS Sans Serif", 16, 400, 0});
        dc.SetBkMode(platform::BkMode::Transparent);
        dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
        EXPECT_EQ(dc.GetTextExtent("12 psig").cx,
                  QFontMetrics(canvasFont).horizontalAdvance("12 psig"));
        dc.TextOut(kTopLeft.x(), kTopLeft.y(), "12 psig");
    }
    EXPECT_EQ(viaCanvas, shapedImage(canvasFont, "12 psig"));
}

}  // namespace
