// The formatted-text painter: pixel probes of its markup, its measures,
// plain text and anchors, and markup that is broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/IWHTMLText.h"
#include "foundation/IWPicCntnr.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

using test::CountPixels;

constexpr int kW = 300, kH = 120;
const TRect kArea = Rect(0, 0, kW, kH);

// The cache may be left out for markup without pictures. A test that expects a picture to appear
// passes a cache whose base folder it has already set.
THTMLTextResult Paint(TPaintCanvas& canvas, std::string_view html, TIWHTMLPictureCache* cache = nullptr) {
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(10);
    canvas.Font.SetColor(clBlack);
    return DrawHTMLText(canvas, html, kArea, cache);
}

int DarkPixels(const TPaintCanvas& c, const TRect& r) { return CountPixels(c, r, test::Dark); }

TEST(DrawHTMLText, BoldColourBreakLinkAndImageShowInTheirPixels) {
    // Bold: the same word covers more dark pixels.
    TPaintCanvas plain(kW, kH), bold(kW, kH);
    Paint(plain, "Wide words here");
    Paint(bold, "<B>Wide words here</B>");
    // The product is taken before the division, so little is lost to rounding: 101 plain pixels
    // give 505 / 4 = 126, and the bold text must have more than that.
    EXPECT_GT(DarkPixels(bold, kArea), DarkPixels(plain, kArea) * 5 / 4);

    // Colour: red by name and by hexadecimal value; a name off the table is black.
    for (const char* html : {"<FONT COLOR=\"clRed\">Red text</FONT>", "<font color=\"#FF0000\">Red text</font>"}) {
        TPaintCanvas c(kW, kH);
        Paint(c, html);
        EXPECT_GT(CountPixels(c, kArea, test::Reddish), 20) << html;
    }
    TPaintCanvas purple(kW, kH);
    Paint(purple, "<FONT COLOR=\"purple\">Text</FONT>");
    EXPECT_EQ(CountPixels(purple, kArea, test::Reddish), 0);
    EXPECT_GT(DarkPixels(purple, kArea), 20);

    // Line break: the second line lies below the first one's height.
    TPaintCanvas lines(kW, kH);
    const int lineHeight = lines.TextHeight("gh");
    const THTMLTextResult broken = Paint(lines, "First<BR>Second");
    EXPECT_EQ(broken.PlainText, "First\rSecond");
    EXPECT_GE(broken.Height, 2 * lineHeight - 1);
    // The probe starts one line height down, so dark pixels in it can't come from the upper part
    // of "First"; the second word must really have moved below.
    EXPECT_GT(DarkPixels(lines, Rect(0, lineHeight, kW, 2 * lineHeight + 2)), 20);

    // A link: blue, underlined, and found under the point.
    TPaintCanvas link(kW, kH);
    THTMLTextOptions options;
    options.X = 10;
    options.Y = lineHeight / 2;
    THTMLTextResult hit;
    link.Font.SetName("Arial");
    link.Font.SetSize(10);
    EXPECT_TRUE(DrawHTMLText(link, "<A href=\"Page2\">Go there</A> now", kArea, options, hit));
    EXPECT_EQ(hit.AnchorValue, "Page2");
    // The count covers the anchors in the markup, while the number checked next tells which of
    // them is under the point, starting from 1.
    EXPECT_EQ(hit.AnchorCount, 1);
    EXPECT_EQ(hit.MouseAnchor, 1);
    EXPECT_GT(CountPixels(link, Rect(0, 0, 60, lineHeight + 2), test::Bluish), 20);
    options.X = kW - 5;  // beside the text
    EXPECT_FALSE(DrawHTMLText(link, "<A href=\"Page2\">Go there</A>", kArea, options, hit));

    // An image from the cache's folder, at its given size after the text.
    const auto dir = std::filesystem::temp_directory_path() / "qor-htmltext-test";
    std::filesystem::create_directories(dir);
    TRasterImage green(4, 4);
    for (int i = 0; i < 16; ++i) {
        std::uint8_t* p = &green.Pixels[i * 4];
        // Alpha is 255, so the pixels are painted at full strength and the exact count below can
        // hold.
        p[0] = 0, p[1] = 200, p[2] = 0, p[3] = 255;
    }
    std::ofstream(dir / "dot.png", std::ios::binary) << EncodePng(green);
    TIWHTMLPictureCache cache;
    cache.SetBaseDir(dir.string());
    TPaintCanvas image(kW, kH);
    const THTMLTextResult pictured = Paint(image, "Pic<IMG SRC=\"dot.png\" WIDTH=\"20\" HEIGHT=\"16\">end", &cache);
    const int textW = image.TextWidth("Pic");
    // The left edge is the one-pixel margin plus the width of "Pic", and the right edge lies 20
    // further on. 20 * 16 = 320 matches the tag's WIDTH and HEIGHT, not the 4 x 4 of the file.
    EXPECT_EQ(CountPixels(image, Rect(textW + 1, 0, textW + 21, pictured.Height), test::Greenish), 20 * 16);
    EXPECT_EQ(pictured.PlainText, "Picend");
    // Sources outside the cache's folder are not read.
    std::filesystem::create_directories(dir / "sub");
    TIWHTMLPictureCache inner;
    inner.SetBaseDir((dir / "sub").string());
    // The base folder is now "sub", while the picture lies one level above it. Neither the
    // climbing path nor the full path may reach it, even though the file can be read.
    for (const std::string& src : {std::string("../dot.png"), (dir / "dot.png").string()}) {
        TPaintCanvas outside(kW, kH);
        Paint(outside, "<IMG SRC=\"" + src + "\" WIDTH=\"20\" HEIGHT=\"16\">", &inner);
        EXPECT_EQ(CountPixels(outside, kArea, test::Greenish), 0) << src;
    }
    std::filesystem::remove_all(dir);
}

TEST(DrawHTMLText, EntitiesWrapAlignmentAndMeasures) {
    struct Case {
        const char* html;
        const char* plain;
    };
    // Each pair is markup and the plain text expected from it. The doubled ampersand and the
    // single carriage return for CR LF are part of that format, so code that reads PlainText has
    // to allow for them.
    const Case cases[] = {
        {"Fish &amp; chips", "Fish && chips"}, {"&lt;B&gt;not bold", "<B>not bold"},  {"a&nbsp;b", "a b"},
        {"<Z>hidden</Z>shown", "hiddenshown"}, {"<UL><LI>one<LI>two</UL>", "onetwo"}, {"line\r\nnext", "line\rnext"},
    };
    for (const Case& c : cases) {
        TPaintCanvas canvas(kW, kH);
        EXPECT_EQ(Paint(canvas, c.html).PlainText, c.plain) << c.html;
    }
    TPaintCanvas canvas(kW, kH);
    const THTMLTextResult empty = Paint(canvas, "");
    const int gh = canvas.TextHeight("gh");
    // No text still measures as one line high and zero wide, so the height of a result is not a
    // sign that anything was drawn.
    EXPECT_EQ(empty.Height, gh);
    EXPECT_EQ(empty.Width, 0);

    // Word wrap in a narrow rectangle makes more lines; without it one.
    TPaintCanvas narrow(60, 200);
    narrow.Font.SetName("Arial");
    const int narrowGh = narrow.TextHeight("gh");
    const THTMLTextResult wrapped = DrawHTMLText(narrow, "alpha beta gamma delta", Rect(0, 0, 60, 200));
    EXPECT_GE(wrapped.Height, 3 * narrowGh);
    THTMLTextOptions noWrap;
    noWrap.WordWrap = false;
    THTMLTextResult single;
    DrawHTMLText(narrow, "alpha beta gamma delta", Rect(0, 0, 60, 200), noWrap, single);
    // Without wrapping, the text stays on one line however narrow the rectangle is; 60 pixels are
    // too few for the four words, yet the height is exactly one line.
    EXPECT_EQ(single.Height, narrowGh);

    // Centred: the ink starts near the middle, not at the left edge.
    TPaintCanvas centred(kW, kH);
    Paint(centred, "<P align=\"center\">mid</P>");
    EXPECT_EQ(DarkPixels(centred, Rect(0, 0, kW / 3, kH)), 0);
    // The middle third runs from x = 100 to 199. A word drawn from the left margin would fail the
    // check above, and one pushed to the right edge would fail this one.
    EXPECT_GT(DarkPixels(centred, Rect(kW / 3, 0, 2 * kW / 3, kH)), 5);

    // A font of SIZE 5 is taller than SIZE 1.
    TPaintCanvas small(kW, kH), large(kW, kH);
    EXPECT_GT(Paint(large, "<FONT SIZE=\"5\">Ag</FONT>").Height, Paint(small, "<FONT SIZE=\"1\">Ag</FONT>").Height);
}

TEST(DrawHTMLText, BrokenMarkupDrawsWhatItCan) {
    const char* broken[] = {
        "<B",
        "<",
        "<<<>>>",
        "text <B unclosed",
        "<FONT COLOR=\"#",
        "<FONT SIZE=\"99999999999\">x",
        "<A href=\"open",
        "</A></B></FONT></P></U></UL>",
        "<IMG SRC=\"missing.png\">",
        "<P INDENT=\"999999\">x",
        "&amp;amp;amp;",
        "<#tag",
        "<R a=\"720\">x</R>",
        "<IND x=\"-5\">y",
        "<LI><LI><LI>",
        "\r\r\r",
    };
    // One cache without a base folder serves all the inputs, so the missing picture is looked up
    // through a real cache and not skipped for lack of one.
    TIWHTMLPictureCache cache;
    for (const char* html : broken) {
        TPaintCanvas canvas(kW, kH);
        const THTMLTextResult r = Paint(canvas, html, &cache);
        EXPECT_GE(r.Height, 1) << html;
    }
    TPaintCanvas canvas(kW, kH);
    // The blank before the "<" is kept, which shows that the cut is made exactly at the bracket.
    EXPECT_EQ(Paint(canvas, "before <B unclosed").PlainText, "before ");
}

TEST(HTMLColors, NamesHexAndPositions) {
    EXPECT_EQ(HTMLColorByName("clRed"), clRed);
    EXPECT_EQ(HTMLColorByName("CLNAVY"), clNavy);
    EXPECT_EQ(HTMLColorByName("clbtnface"), clBtnFace);
    EXPECT_EQ(HTMLColorByName("clinfobk"), clInfoBk);
    EXPECT_EQ(HTMLColorByName("purple"), clBlack);
    EXPECT_EQ(HTMLHexColor("#FF0000"), clRed);
    EXPECT_EQ(HTMLHexColor("#00ff00"), clLime);
    // Five digits are not padded or read in part: the last F would otherwise leave some blue or
    // green in the result.
    EXPECT_EQ(HTMLHexColor("#0000F"), RGB(0, 0, 0));
    int pos = -1;
    EXPECT_EQ(FindPos("lo", "hello", pos), 4);
    // The position comes back twice, as the return value and through pos, both counted from 1.
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(FindPos("x", "hello", pos), 0);
}

}  // namespace
}  // namespace qor
