// The shaped-text cache stays at its capacity however many new texts pass
// through it (a clock label every second), and keeps the texts in use.
#include "platform/shaped_text_cache.h"

#include <gtest/gtest.h>

namespace {

TEST(ShapedTextCache, NewTextsPassThroughWithoutGrowingItAndTextsInUseStay) {
    platform::ShapedTextCache cache(8);
    const QFont font;
    const int font1 = 1;
    const auto shape = [&](const QString& text) { return &cache.get(&font1, font, text); };

    const platform::ShapedText* title = shape("FUEL FLOW DEMAND");
    EXPECT_GT(title->width, 0);
    for (int second = 0; second < 100; ++second) {
        shape(QString("12:%1").arg(second));
        // The title is drawn every frame: it is never the least recent.
        EXPECT_EQ(shape("FUEL FLOW DEMAND"), title) << "shaped once, kept";
        EXPECT_LE(cache.size(), 8u);
    }
    EXPECT_EQ(cache.size(), 8u);
    // The same text in another font is another entry.
    const int font2 = 2;
    EXPECT_NE(&cache.get(&font2, font, "FUEL FLOW DEMAND"), title);
}

}  // namespace
