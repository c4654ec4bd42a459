// Fonts, text measuring and drawing of the drawing-object layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawProbe.h"

namespace qor::drawtest {
namespace {

TFont Font(const std::string& name, int size, TFontStyles style = {}) {
    TFont f;
    f.SetName(name);
    f.SetSize(size);
    f.SetStyle(style);
    return f;
}

// Columns of the bitmap that hold any ink.
std::pair<int, int> InkColumns(TCanvasFixture& c, int width, int height) {
    // With no ink the result is {width, -1}, so first > last marks a blank surface. Pixels of
    // alpha 64 or less are not counted, which keeps faint antialiased edges from widening the
    // range.
    int first = width, last = -1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (A(c.At(x, y)) > 64) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

TEST(GdipFonts, FamiliesAreFoundAmongTheInstalledFontsWithMetricStandIns) {
    for (const char* name : {"Arial", "arial", "Times New Roman", "Courier New", "Liberation Sans", "DejaVu Sans"}) {
        TGPFontFamily family(name);
        EXPECT_NE(family.Native(), nullptr) << name;
        EXPECT_EQ(family.GetLastStatus(), Status::Ok) << name;
    }
    TGPFontFamily missing("No Such Face 42");
    EXPECT_EQ(missing.Native(), nullptr);
    EXPECT_EQ(missing.GetLastStatus(), Status::FontFamilyNotFound);
    // The failure carries over: a font built on a family without a handle has none either.
    EXPECT_EQ(TGPFont(&missing, 10).Native(), nullptr);
}

TEST(GdipFonts, MakeFontFallsBackToArialKeepingSizeAndStyle) {
    TCanvasFixture c(4, 4);
    // The unknown name forces the fallback, while the size and the four styles show what survives
    // it.
    const auto font = c.Graphics.MakeFont(Font("No Such Face 42", 13, {fsBold, fsItalic, fsUnderline, fsStrikeOut}));
    ASSERT_NE(font->Native(), nullptr);
    std::string family;
    EXPECT_EQ(font->GetFamilyName(family), Status::Ok);
    EXPECT_EQ(family, "Arial");
    EXPECT_EQ(font->GetSize(), 13);
    EXPECT_EQ(font->GetUnit(), UnitPoint);
    // Strike-out is not carried over.
    EXPECT_EQ(font->GetStyle(), FontStyleBold | FontStyleItalic | FontStyleUnderline);
    const auto kept = c.Graphics.MakeFont(Font("DejaVu Sans", 9));
    // An installed family must come back under its own name, so the fallback applies only to names
    // that are not found.
    kept->GetFamilyName(family);
    EXPECT_EQ(family, "DejaVu Sans");
}

// Sizes are points at 96 pixels an inch; a measured box holds the line
// height and the text's advance plus a sixth of the em at each end, trailing
// spaces left out.
TEST(GdipText, MeasuringFollowsPointsPaddingAndTrailingSpaces) {
    TCanvasFixture c(4, 4);
    TGPFontFamily family("Liberation Sans");
    // 30 points at 96 pixels an inch are 30 * 96 / 72 = 40 pixels, the em used in the numbers
    // below.
    const TGPFont font(&family, 30, FontStyleRegular, UnitPoint);  // 40 pixels an em
    TGPRectF empty, one, two, spaced;
    // Empty text is a valid request: it succeeds with a box of no size, without even the padding
    // or the line height.
    ASSERT_EQ(c.Graphics.MeasureString("", -1, &font, TGPPointF{5, 6}, empty), Status::Ok);
    c.Graphics.MeasureString("i", -1, &font, TGPPointF{5, 6}, one);
    c.Graphics.MeasureString("ii", -1, &font, TGPPointF{5, 6}, two);
    c.Graphics.MeasureString("ii   ", -1, &font, TGPPointF{5, 6}, spaced);
    EXPECT_EQ(empty.Width, 0);
    EXPECT_EQ(empty.Height, 0);
    // Both boxes carry the same padding, so the subtraction cancels it and leaves the advance of
    // one letter.
    const float advance = two.Width - one.Width;  // one more "i"
    EXPECT_NEAR(advance, 40 * 0.222, 0.5);        // the face's "i" is 0.222 em
    // Taking the advance from the single-letter box leaves the padding alone: two sixths of 40,
    // about 13.3 pixels.
    EXPECT_NEAR(one.Width - advance, 40.0 / 3, 0.5);
    EXPECT_EQ(spaced.Width, two.Width);
    EXPECT_NEAR(one.Height, 40 * 1.149, 1.5);  // the face's line spacing
    EXPECT_FLOAT_EQ(one.X, 5);
    EXPECT_FLOAT_EQ(one.Y, 6);
    // A length counts characters: "é" is one.
    TGPRectF prefix, whole;
    c.Graphics.MeasureString("ié", 1, &font, TGPPointF{0, 0}, prefix);
    c.Graphics.MeasureString("ié", -1, &font, TGPPointF{0, 0}, whole);
    EXPECT_EQ(prefix.Width, one.Width);
    EXPECT_GT(whole.Width, one.Width);
    int fitted = 0, lines = 0;
    c.Graphics.MeasureString("ié", -1, &font, TGPRectF{0, 0, 1000, 1000}, nullptr, whole, &fitted, &lines);
    // In UTF-8 "ié" takes three bytes, so a count of 2 shows that fitted is in characters as well.
    EXPECT_EQ(fitted, 2);
    EXPECT_EQ(lines, 1);
}

TEST(GdipText, FormatsAlignAndWrapInTheLayoutRectangle) {
    TCanvasFixture c(4, 4);
    TGPFontFamily family("Liberation Sans");
    const TGPFont font(&family, 10);
    TGPStringFormat centred;
    ASSERT_EQ(centred.SetAlignment(StringAlignmentCenter), Status::Ok);
    // Far means the bottom for line alignment. On a point the text therefore ends at the point's
    // y; in a rectangle it ends at the lower edge.
    ASSERT_EQ(centred.SetLineAlignment(StringAlignmentFar), Status::Ok);
    TGPRectF at, inRect;
    // On a point: centred on it, ending above it.
    c.Graphics.MeasureString("Gauge", -1, &font, TGPPointF{100, 50}, &centred, at);
    EXPECT_NEAR(at.X + at.Width / 2, 100, 0.01);
    EXPECT_NEAR(at.Y + at.Height, 50, 0.01);
    // In a rectangle: centred in it, at its bottom.
    c.Graphics.MeasureString("Gauge", -1, &font, TGPRectF{0, 0, 200, 100}, &centred, inRect);
    EXPECT_NEAR(inRect.X + inRect.Width / 2, 100, 0.01);
    EXPECT_NEAR(inRect.Y + inRect.Height, 100, 0.01);
    // Narrow rectangles wrap words unless told not to.
    TGPRectF wrapped, single;
    int lines = 0;
    // A height of 0 sets no limit, so further lines are still counted, while the width of 60
    // forces the wrapping.
    c.Graphics.MeasureString("one two three four", -1, &font, TGPRectF{0, 0, 60, 0}, nullptr, wrapped, nullptr, &lines);
    EXPECT_GT(lines, 1);
    EXPECT_LE(wrapped.Width, 60);
    const TGPStringFormat noWrap(StringFormatFlagsNoWrap);
    c.Graphics.MeasureString("one two three four", -1, &font, TGPRectF{0, 0, 60, 0}, &noWrap, single, nullptr, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_LT(single.Height, wrapped.Height);
    // A value outside the enumeration is refused by status and does not throw.
    EXPECT_EQ(centred.SetAlignment(StringAlignment(7)), Status::InvalidParameter);
}

TEST(GdipText, TextIsDrawnWithItsBrushAndClippedToItsRectangle) {
    TCanvasFixture c(120, 40);
    c.Graphics.SetTextRenderingHint(TextRenderingHintAntiAlias);
    TGPFontFamily family("Liberation Sans");
    const TGPFont font(&family, 20);
    // The gradient spans the full 120 pixels, but the text reaches only columns 10 to 59. Blue
    // therefore climbs to about 59 / 120 of 255, or 125, at the right edge, which is why the blue
    // limit below is as low as 70.
    const TGPLinearGradientBrush brush(TGPRectF{0, 0, 120, 40}, kRed, kBlue, LinearGradientModeHorizontal);
    ASSERT_EQ(c.Graphics.DrawString("WWWWWWWWWW", -1, &font, TGPRectF{10, 0, 50, 40}, nullptr, &brush), Status::Ok);
    const auto [first, last] = InkColumns(c, 120, 40);
    EXPECT_GE(first, 10);
    // The rectangle starts at 10 and is 50 wide, so its last column is 59. Ten wide letters at 20
    // points need far more room than that.
    EXPECT_LE(last, 59);  // clipped at the rectangle's right edge
    bool reddish = false, bluish = false;
    for (int x = first; x <= last; ++x)
        for (int y = 0; y < 40; ++y) {
            const ARGB p = c.At(x, y);
            // Partly covered edge pixels are skipped, so the colours are judged on solid ink.
            if (A(p) < 250) continue;
            reddish = reddish || R(p) > 150;
            bluish = bluish || B(p) > 70;
        }
    EXPECT_TRUE(reddish);
    EXPECT_TRUE(bluish);
    EXPECT_EQ(c.Graphics.DrawString("x", -1, &font, TGPPointF{0, 0}, nullptr), Status::InvalidParameter);
}

TEST(GdipText, LongerTextIsWiderAndEmptyTextHasNoWidth) {
    TCanvasFixture c(4, 4);
    const TFont font = Font("Arial", 10);
    EXPECT_EQ(c.Graphics.TextWidth("", font), 0);
    const int shortWidth = c.Graphics.TextWidth("12", font), longWidth = c.Graphics.TextWidth("12345", font);
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth);
    EXPECT_GT(c.Graphics.TextWidth("WWW", Font("Arial", 20)), c.Graphics.TextWidth("WWW", font));
    // The height depends on the font and not on how much text there is.
    EXPECT_EQ(c.Graphics.TextHeight("12", font), c.Graphics.TextHeight("12345", font));
}

// DrawText measures for the measure-only flag or a background colour: the
// right edge loses the trim (2 pixels to size 8, then 2 + round((size - 8) /
// 1.5)), and a last space counts as an "i".
TEST(GdipText, DrawTextMeasuresWithTheTrimOfTheFontSize) {
    // Each pair is a font size and its trim. Size 11 gives 2 + round(3 / 1.5) = 4, and size 12
    // gives 2 + round(2.67) = 5. Sizes 9 and 10 both round to 3.
    const std::pair<int, int> trims[] = {{8, 2}, {9, 3}, {10, 3}, {11, 4}, {12, 5}, {20, 10}};
    for (const auto& [size, trim] : trims) {
        SCOPED_TRACE(size);
        TCanvasFixture c(200, 60);
        const TFont font = Font("Arial", size);
        const auto gpFont = c.Graphics.MakeFont(font);
        TGPRectF box;
        // This reference box uses the same font and origin with a width of 1000, so the text stays
        // on one line and its width is the untrimmed one.
        c.Graphics.MeasureString("Speed 42", -1, gpFont.get(), TGPRectF{10, 5, 1000, 0}, box);
        // The rectangle starts without any size, so its right and bottom edges afterwards come
        // from the measuring alone.
        TRect r = Rect(10, 5, 10, 5);
        const int height = c.Graphics.DrawText("Speed 42", -1, r, font, DrawTextMeasureOnly, clNone);
        // The trim is taken off before rounding. Rounding the width first could differ by a pixel,
        // because nearbyint sends halves to the even number.
        EXPECT_EQ(r.Right, 10 + int(std::nearbyint(box.Width - trim)));
        EXPECT_EQ(height, int(std::nearbyint(box.Height)));
        EXPECT_EQ(r.Bottom - r.Top, height);
        // Measuring must leave the surface untouched. Every third pixel is sampled in both
        // directions, and the ASSERT stops at the first one that is painted.
        for (int y = 0; y < 60; y += 3)
            for (int x = 0; x < 200; x += 3) ASSERT_EQ(c.At(x, y), kTransparent) << "measuring drew";
    }
    TCanvasFixture c(4, 4);
    const TFont font = Font("Arial", 10);
    TRect plain = Rect(0, 0, 0, 0), spaced = Rect(0, 0, 0, 0), space = Rect(0, 0, 0, 0), empty = Rect(0, 0, 0, 0);
    c.Graphics.DrawText("ab", -1, plain, font, DrawTextMeasureOnly, clNone);
    c.Graphics.DrawText("ab ", -1, spaced, font, DrawTextMeasureOnly, clNone);
    c.Graphics.DrawText(" ", -1, space, font, DrawTextMeasureOnly, clNone);
    c.Graphics.DrawText("", -1, empty, font, DrawTextMeasureOnly, clNone);
    // The plain measuring tested above drops trailing spaces; DrawText makes up for the last one,
    // so "ab " must come out wider than "ab".
    EXPECT_GT(spaced.Right, plain.Right);
    EXPECT_LT(space.Right, plain.Right);  // a lone space is measured as it is
    EXPECT_EQ(empty.Bottom, 0);
}

TEST(GdipText, DrawTextDrawsAtTheRectangleAndPaintsItsBackground) {
    TCanvasFixture c(120, 40);
    TFont font = Font("Arial", 12);
    font.SetColor(clBlue);
    TRect r = Rect(4, 4, 100, 30);
    // Without the measuring flag or a background nothing is measured: the result is the
    // rectangle's own height, 30 - 4 = 26, and not that of the text.
    EXPECT_EQ(c.Graphics.DrawText("Gauge", -1, r, font, 0, clNone), 26);
    EXPECT_EQ(r.Right, 100);  // left as it was
    const auto [first, last] = InkColumns(c, 120, 40);
    EXPECT_GE(first, 4);
    EXPECT_GT(last, first);
    bool blue = false;
    // One pixel of pure blue is enough, since the edges of the letters may be blended.
    for (int y = 0; y < 40 && !blue; ++y)
        for (int x = first; x <= last; ++x) blue = blue || c.At(x, y) == kBlue;
    EXPECT_TRUE(blue);

    TCanvasFixture b(120, 40);
    // The rectangle is empty at first. The background colour makes DrawText measure, and the
    // measured box becomes both the new rectangle and the area painted.
    TRect back = Rect(4, 4, 4, 4);
    b.Graphics.DrawText("Gauge", -1, back, font, 0, clYellow);
    EXPECT_GT(back.Right, 30);
    // The point (6, 6) lies just inside the box that starts at (4, 4), in the padding before the
    // first letter, so it shows the background without ink. Column 3 is outside the box and must
    // stay clear.
    EXPECT_EQ(b.At(6, 6), 0xFFFFFF00u);  // the background
    EXPECT_EQ(b.At(3, 6), kTransparent);
}

}  // namespace
}  // namespace qor::drawtest
