// Palette, value mapping, pixel conversion, number texts and packed sizes.
#include "widgets/scaling.h"

#include <gtest/gtest.h>

#include <QSize>
#include <cmath>
#include <limits>

#include "widgets/client_size.h"
#include "widgets/number_text.h"
#include "widgets/palette.h"

namespace widgets {
namespace {

using platform::rgb;

// Indices 1 ... 13 each have a colour; 0, 14, negative numbers and 32767 all give black.
TEST(Palette, MapsEveryIndexAndFallsBackToBlack) {
    struct Case {
        int index;
        platform::Color color;
    };
    const Case cases[] = {
        {1, rgb(255, 0, 0)},
        {2, rgb(0, 128, 0)},
        {3, rgb(0, 255, 0)},
        {4, rgb(250, 250, 0)},
        {5, rgb(0, 0, 255)},
        {6, rgb(0, 255, 255)},
        {7, rgb(128, 128, 128)},
        {8, rgb(97, 97, 97)},
        {9, rgb(192, 192, 192)},
        {10, rgb(0, 0, 0)},
        {11, rgb(255, 255, 255)},
        {12, rgb(128, 0, 0)},
        {13, rgb(187, 91, 198)},
        {0, rgb(0, 0, 0)},
        {14, rgb(0, 0, 0)},
        {-1, rgb(0, 0, 0)},
        {32767, rgb(0, 0, 0)},
        // Taken as a signed 16-bit value: 65537 is index 1.
        {65537, rgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaletteColor(c.index), c.color) << "index " << c.index;
    }
}

TEST(MapLinear, MapsExtrapolatesAndTakesTheMidpointOfAnEmptyInterval) {
    struct Case {
        double x0, x1, y0, y1, x, expected;
    };
    // The first case has y0 == y1, so every x maps to 5. The second has x0 == x1, so every x maps
    // to the midpoint (2 + 6) / 2 = 4. In the third, 2500 / 10000 is a quarter of the way from 100
    // to 0, giving 75.
    const Case cases[] = {
        {0, 10, 5, 5, 3, 5},
        {4, 4, 2, 6, 100, 4},
        {0, 10000, 100, 0, 2500, 75},
        {0, 2000, 10000, 0, 1500, 2500},  // reversed target: the charts' scale
        {0, 2000, 10000, 0, 2100, -500},  // no clamping
        {0, 1500, 0, 300, 750, 150},
        {0, 1500, 0, 300, -100, -20},
        {0, 10, 0, 1000, 10, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MapLinear(c.x0, c.x1, c.y0, c.y1, c.x), c.expected)
            << c.x0 << ".." << c.x1 << " -> " << c.y0 << ".." << c.y1 << " at " << c.x;
    }
}

// Results are clamped to -32768 ... 32767 and NaN gives 0; truncateToInt clamps to the limits of
// int instead.
TEST(PixelConversion, TruncatesTowardZeroAndSaturatesInsteadOfWrapping) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(toPixel(199.99), 199);
    EXPECT_EQ(toPixel(-199.99), -199);
    EXPECT_EQ(toPixel(40000.0), 32767);
    EXPECT_EQ(toPixel(-40000.0), -32768);
    EXPECT_EQ(toPixel(inf), 32767);
    EXPECT_EQ(toPixel(std::nan("")), 0);
    EXPECT_EQ(truncateToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(truncateToInt(-12.9), -12);
}

TEST(PixelConversion, ValueToPixelAlongABar) {
    // 1500 is 0.75 of the way from 0 to 2000, and 100 + 0.75 * 400 = 400; -20 is 0.3 of the way
    // from -50 to 50, and 100 + 0.3 * 400 = 220.
    EXPECT_EQ(valueToPixel(1500, 0, 2000, 100, 500), 400);
    EXPECT_EQ(valueToPixel(-20, -50, 50, 100, 500), 220);
    // 0.999 / 1000 * 400 = 0.3996, which truncates to 0.
    EXPECT_EQ(valueToPixel(0.999, 0, 1000, 0, 400), 0);  // truncated, not rounded
}

TEST(NumberText, DecimalsCode) {
    struct Case {
        double value;
        std::int16_t code;
        const char* text;
    };
    // Codes 1 ... 3 give that many decimals; 5, 0 and -1 give the integer part, truncated toward
    // zero.
    const Case cases[] = {
        {3.14159, 3, "3.142"}, {3.14159, 2, "3.14"},     {3.14159, 1, "3.1"},
        {12.9, 5, "12"},       {12.9, 0, "12"},          {-12.9, -1, "-12"},
        {1500, 0, "1500"},     {1e300, 0, "2147483647"},  // no wrap into a negative number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDecimals(c.value, c.code), c.text) << c.value << " code " << c.code;
    }
    EXPECT_EQ(formatDecimals(std::nan(""), 0), "nan");
    // An absurd magnitude is cut at the buffer, never past it.
    EXPECT_EQ(formatDecimals(1e300, 3).size(), kTextBufferSize - 1);
}

TEST(NumberText, ScaleLabels) {
    EXPECT_EQ(formatScaleLabel(200, false), "200");
    EXPECT_EQ(formatScaleLabel(200, true), "200.0");
    // -0.5 prints as "0", with no minus sign.
    EXPECT_EQ(formatScaleLabel(-0.5, false), "0");
}

TEST(NumberText, OnlyDoubledPercentSignsAreSpecial) {
    EXPECT_EQ(expandPercentSigns("%%"), "%");
    EXPECT_EQ(expandPercentSigns("PPH"), "PPH");
    EXPECT_EQ(expandPercentSigns("%s%n%d"), "%s%n%d");
    // The first "%%" pair becomes "%", and a lone trailing "%" is kept as it is.
    EXPECT_EQ(expandPercentSigns("%%%"), "%%");
}

TEST(ClientSize, PacksWidthLowAndHeightHigh) {
    const PackedSize size = packClientSize(800, 600);
    // Width 800 fills the low 16 bits and height 600 the high 16 bits.
    EXPECT_EQ(size, (600u << 16) | 800u);
    EXPECT_EQ(clientWidth(size), 800);
    EXPECT_EQ(clientHeight(size), 600);
    EXPECT_EQ(packClientSize(QSize(1920, 1080)), packClientSize(1920, 1080));
    // Out-of-range sides stop at the ends rather than spill into each other.
    EXPECT_EQ(clientWidth(packClientSize(70000, 5)), 65535);
    EXPECT_EQ(clientHeight(packClientSize(70000, 5)), 5);
    // Negative sides clamp to 0 on both halves.
    EXPECT_EQ(packClientSize(-3, -3), 0u);
}

}  // namespace
}  // namespace widgets
