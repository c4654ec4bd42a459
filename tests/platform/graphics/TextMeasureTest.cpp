// Measuring text in the installed fonts: widths grow with the text and the
// size, bold is wider, lines have a height, and the answers repeat.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/TextMeasure.h"

namespace qor {
namespace {

TEST(TextMeasure, WidthsFollowTextSizeAndWeight) {
    const TTextFont sans{"Liberation Sans", 10, false, false};
    EXPECT_EQ(TextWidthPt(sans, u""), 0);
    const double one = TextWidthPt(sans, u"0");
    EXPECT_GT(one, 3);
    EXPECT_LT(one, 8);
    // Digits of this family share one advance.
    EXPECT_NEAR(TextWidthPt(sans, u"0123456789"), 10 * one, 1e-9);
    EXPECT_GT(TextWidthPt(sans, u"WWW"), TextWidthPt(sans, u"iii"));
    TTextFont big = sans;
    big.SizePt = 20;
    EXPECT_NEAR(TextWidthPt(big, u"Hello"), 2 * TextWidthPt(sans, u"Hello"), 1e-9);
    TTextFont bold = sans;
    bold.Bold = true;
    EXPECT_GT(TextWidthPt(bold, u"Hello world"), TextWidthPt(sans, u"Hello world"));
    // The same question gets the same answer.
    EXPECT_EQ(TextWidthPt(sans, u"Καλημέρα 漢字"), TextWidthPt(sans, u"Καλημέρα 漢字"));
    EXPECT_GT(TextWidthPt(sans, u"漢字"), 0);
}

TEST(TextMeasure, LineHeightsAndUnknownFonts) {
    const TTextFont sans{"Liberation Sans", 10, false, false};
    const double h = LineHeightPt(sans);
    EXPECT_GT(h, 10);
    EXPECT_LT(h, 14);
    TTextFont big = sans;
    big.SizePt = 30;
    EXPECT_NEAR(LineHeightPt(big), 3 * h, 1e-9);
    // A family that is not installed is measured in a substitute.
    const TTextFont unknown{"No Such Family 123", 10, false, false};
    EXPECT_GT(TextWidthPt(unknown, u"abc"), 0);
    EXPECT_GT(LineHeightPt(unknown), 0);
}

TEST(TextMeasure, ManyFontNamesFromAFileKeepMeasuringTheSame) {
    const TTextFont sans{"Liberation Sans", 10, false, false};
    const double before = TextWidthPt(sans, u"Hello");
    // More names than the cache holds: it starts again and answers alike.
    for (int i = 0; i < 200; ++i)
        EXPECT_GT(TextWidthPt(TTextFont{"Family " + std::to_string(i), 10, false, false}, u"x"), 0);
    EXPECT_EQ(TextWidthPt(sans, u"Hello"), before);
}

}  // namespace
}  // namespace qor
