// The formatted-text painter: pixel probes of its markup, its measures,
// plain text and anchors, and markup that is broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/HTMLPicture.h"
#include "foundation/HTMLText.h"
#include "testenv/PaintProbe.h"
#include "tests/platform/graphics/TestImages.h"

namespace qor {
namespace {

using test::CountPixels;

// A canvas size shared by several tests here. kArea spans the whole of it, so a probe over kArea
// sees whatever a call painted on such a canvas.
constexpr int kW = 300, kH = 120;
const TRect kArea = Rect(0, 0, kW, kH);

// Sets the font first because text outside a FONT tag is drawn in the canvas font. Several tests
// go on to call TextWidth or TextHeight on the same canvas, so they count on it still measuring in
// Arial 10 after the draw.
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
    // Integer arithmetic for "over a quarter more": if the plain text has 200 dark pixels, the
    // bold text needs at least 251.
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
    // A BR tag enters the plain text as a single carriage return, so callers can still tell the
    // lines apart there.
    EXPECT_EQ(broken.PlainText, "First\rSecond");
    EXPECT_GE(broken.Height, 2 * lineHeight - 1);
    EXPECT_GT(DarkPixels(lines, Rect(0, lineHeight, kW, 2 * lineHeight + 2)), 20);

    // A link: blue, underlined, and found under the point.
    TPaintCanvas link(kW, kH);
    THTMLTextOptions options;
    // The point lies 10 pixels in and half a line down, which is inside "Go there". The draw call
    // tests this point while it paints and returns true when an anchor lies under it.
    options.X = 10;
    options.Y = lineHeight / 2;
    THTMLTextResult hit;
    link.Font.SetName("Arial");
    link.Font.SetSize(10);
    EXPECT_TRUE(DrawHTMLText(link, "<A href=\"Page2\">Go there</A> now", kArea, options, hit));
    EXPECT_EQ(hit.AnchorValue, "Page2");
    EXPECT_EQ(hit.AnchorCount, 1);
    // Anchors are numbered from 1 here; a miss gives -1, as the hot spot test below checks.
    EXPECT_EQ(hit.MouseAnchor, 1);
    EXPECT_GT(CountPixels(link, Rect(0, 0, 60, lineHeight + 2), test::Bluish), 20);
    // x = 295 is still inside the rectangle but to the right of the last letter, so an anchor's
    // area ends with its text and not with the line.
    options.X = kW - 5;  // beside the text
    EXPECT_FALSE(DrawHTMLText(link, "<A href=\"Page2\">Go there</A>", kArea, options, hit));

    // An image from the cache's folder, at its given size after the text.
    const auto dir = std::filesystem::temp_directory_path() / "qor-htmltext-test";
    std::filesystem::create_directories(dir);
    TRasterImage green(4, 4);
    for (int i = 0; i < 16; ++i) {
        std::uint8_t* p = &green.Pixels[i * 4];
        // Bytes are red, green, blue, alpha: an opaque green with nothing in the other channels,
        // so the Greenish probe can't confuse it with black text.
        p[0] = 0, p[1] = 200, p[2] = 0, p[3] = 255;
    }
    std::ofstream(dir / "dot.png", std::ios::binary) << EncodePng(green);
    TIWHTMLPictureCache cache;
    cache.SetBaseDir(dir.string());
    TPaintCanvas image(kW, kH);
    const THTMLTextResult pictured = Paint(image, "Pic<IMG SRC=\"dot.png\" WIDTH=\"20\" HEIGHT=\"16\">end", &cache);
    const int textW = image.TextWidth("Pic");
    // Text starts one pixel in from the left edge, so the picture begins at 1 + textW and is 20
    // wide. The probe takes the full line height because the picture need not sit at the top.
    // Exactly 320 green pixels mean the 4 x 4 source was stretched to the size in the tag, with no
    // pixel blended away at its edges.
    EXPECT_EQ(CountPixels(image, Rect(textW + 1, 0, textW + 21, pictured.Height), test::Greenish), 20 * 16);
    EXPECT_EQ(pictured.PlainText, "Picend");
    // Sources outside the cache's folder are not read.
    std::filesystem::create_directories(dir / "sub");
    TIWHTMLPictureCache inner;
    inner.SetBaseDir((dir / "sub").string());
    // Two ways to leave the folder: a relative path that climbs out and an absolute path. Both
    // name a picture that exists, so zero green pixels come from the refusal and not from a
    // missing file.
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
    // The plain text follows its own rules: an ampersand entity comes out doubled, decoded angle
    // brackets are text and start no tag, the text inside a Z tag stays, list items get no
    // separator, and a CR LF pair counts as one line end.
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
    // Empty markup still takes up one line, as high as "gh", though its width is zero. Callers
    // that stack texts by Height therefore get a full line for an empty one.
    EXPECT_EQ(empty.Height, gh);
    EXPECT_EQ(empty.Width, 0);

    // Word wrap in a narrow rectangle makes more lines; without it one.
    TPaintCanvas narrow(60, 200);
    narrow.Font.SetName("Arial");
    const int narrowGh = narrow.TextHeight("gh");
    // The overload without options wraps by default. Four words in 60 pixels must give three lines
    // or more; the exact number is left open because it depends on the font's widths.
    const THTMLTextResult wrapped = DrawHTMLText(narrow, "alpha beta gamma delta", Rect(0, 0, 60, 200));
    EXPECT_GE(wrapped.Height, 3 * narrowGh);
    THTMLTextOptions noWrap;
    noWrap.WordWrap = false;
    THTMLTextResult single;
    DrawHTMLText(narrow, "alpha beta gamma delta", Rect(0, 0, 60, 200), noWrap, single);
    EXPECT_EQ(single.Height, narrowGh);

    // Centred: the ink starts near the middle, not at the left edge.
    TPaintCanvas centred(kW, kH);
    Paint(centred, "<P align=\"center\">mid</P>");
    // With kW = 300 the thirds are 0 to 99, 100 to 199 and 200 to 299. A short word centred near x
    // = 150 leaves the first third blank and puts its ink in the second.
    EXPECT_EQ(DarkPixels(centred, Rect(0, 0, kW / 3, kH)), 0);
    EXPECT_GT(DarkPixels(centred, Rect(kW / 3, 0, 2 * kW / 3, kH)), 5);

    // A font of SIZE 5 is taller than SIZE 1.
    TPaintCanvas small(kW, kH), large(kW, kH);
    EXPECT_GT(Paint(large, "<FONT SIZE=\"5\">Ag</FONT>").Height, Paint(small, "<FONT SIZE=\"1\">Ag</FONT>").Height);
}

TEST(DrawHTMLText, BrokenMarkupDrawsWhatItCan) {
    // Inputs that end inside a tag or an attribute value, close tags that were never opened, give
    // numbers too large for 32 bits or below zero, or name a picture that can't be found. The loop
    // asks just that each call returns with a height of at least 1.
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
    TIWHTMLPictureCache cache;
    for (const char* html : broken) {
        TPaintCanvas canvas(kW, kH);
        const THTMLTextResult r = Paint(canvas, html, &cache);
        EXPECT_GE(r.Height, 1) << html;
    }
    TPaintCanvas canvas(kW, kH);
    // An unclosed tag swallows the rest of the markup from its "<" on. The text ahead of it
    // survives, its trailing blank included.
    EXPECT_EQ(Paint(canvas, "before <B unclosed").PlainText, "before ");
}

TEST(HTMLColors, NamesHexAndPositions) {
    EXPECT_EQ(HTMLColorByName("clRed"), clRed);
    // Colour names match in any letter case, and a name that isn't found gives black instead of an
    // error.
    EXPECT_EQ(HTMLColorByName("CLNAVY"), clNavy);
    EXPECT_EQ(HTMLColorByName("clbtnface"), clBtnFace);
    EXPECT_EQ(HTMLColorByName("clinfobk"), clInfoBk);
    EXPECT_EQ(HTMLColorByName("purple"), clBlack);
    EXPECT_EQ(HTMLHexColor("#FF0000"), clRed);
    EXPECT_EQ(HTMLHexColor("#00ff00"), clLime);
    // One digit short of six, so the result is black. The two lines above show the digit order,
    // red first and then green, with letters in either case.
    EXPECT_EQ(HTMLHexColor("#0000F"), RGB(0, 0, 0));
    int pos = -1;
    // Positions count from 1: "lo" starts at index 3 of "hello", which is returned as 4 and stored
    // in pos too. Zero means not found.
    EXPECT_EQ(FindPos("lo", "hello", pos), 4);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(FindPos("x", "hello", pos), 0);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A line of two runs as the painter places them, the second after the
// first's width.
std::unique_ptr<TPaintCanvas> LineOf(const std::string& first, const std::string& second, int width) {
    // The canvas is 20 pixels wider than the drawing area, so that ink past the right edge would
    // show up in a comparison. The painter's canvases in the tests below have the same extra
    // margin.
    auto canvas = std::make_unique<TPaintCanvas>(width + 20, kH);
    TPaintCanvas& c = *canvas;
    c.Font.SetName("Arial");
    c.Font.SetSize(10);
    c.Font.SetColor(clBlack);
    const TRect area = Rect(0, 0, width, kH);
    c.TextRect(area, 1, 0, first);
    // The second run starts where the first one's measured width ends, plus the one-pixel left
    // margin. With an empty second string this is a line of one run.
    c.TextRect(area, 1 + c.TextWidth(first), 0, second);
    return canvas;
}

// The first line's rows of both canvases are alike.
bool SamePixels(const TPaintCanvas& a, const TPaintCanvas& b, int width) {
    TPaintCanvas probe(1, 1);
    probe.Font.SetName("Arial");
    probe.Font.SetSize(10);
    // Just the rows of one Arial 10 line are compared, so text that a BR moves to a second line
    // has no influence. Both canvases must be width + 20 wide.
    for (int y = 0; y < probe.TextHeight("gh"); ++y)
        for (int x = 0; x < width + 20; ++x)
            if (a.PixelAt(x, y) != b.PixelAt(x, y)) return false;
    return true;
}

TEST(DrawHTMLText, WithoutWordWrapALineThatDoesNotFitEndsInAnEllipsis) {
    TPaintCanvas m(10, 10);
    m.Font.SetName("Arial");
    m.Font.SetSize(10);
    // Text starts at x = 1, so two runs need first + second + 1 pixels. That is why a rectangle of
    // exactly first + second already cuts the line, while one pixel more does not.
    const int first = m.TextWidth("Tick "), second = m.TextWidth("tock");
    struct Case {
        const char* what;
        int width;
        bool cut;
    };
    // The two runs fit only while their width stays below the rectangle's.
    for (const Case& c : std::vector<Case>{{"room to spare", first + second + 10, false},
                                           {"one pixel more than both", first + second + 1, false},
                                           {"exactly both", first + second, true},
                                           {"less", first + second - 6, true}}) {
        SCOPED_TRACE(c.what);
        TPaintCanvas canvas(c.width + 20, kH);
        canvas.Font.SetName("Arial");
        canvas.Font.SetSize(10);
        canvas.Font.SetColor(clBlack);
        THTMLTextOptions options;
        options.WordWrap = false;
        THTMLTextResult result;
        // The empty B pair changes no letter's style; it just ends one run and starts the next,
        // which makes "tock" a run of its own that can be shortened alone.
        DrawHTMLText(canvas, "Tick <B></B>tock<BR>second line", Rect(0, 0, c.width, kH), options, result);
        // Cut: the rest of the text is dropped, and the last run shows the
        // longest start of itself that fits with "..." up to the right edge.
        std::string shown = "tock";
        if (c.cut) {
            // The bare ellipsis is the fallback when not even one letter fits beside it. The loop
            // tries "tock...", "toc..." and so on, and stops at the first that fits into what the
            // margin and the first run leave.
            shown = "...";
            for (std::size_t n = 4; n > 0; --n)
                if (m.TextWidth(std::string("tock").substr(0, n) + "...") <= c.width - 1 - first) {
                    shown = std::string("tock").substr(0, n) + "...";
                    break;
                }
        }
        // Cutting a line ends the layout of the whole text, so even the line after the BR is
        // missing from the plain text.
        EXPECT_EQ(result.PlainText.find("second") != std::string::npos, !c.cut);
        EXPECT_TRUE(SamePixels(canvas, *LineOf("Tick ", shown, c.width), c.width)) << shown;
        EXPECT_EQ(CountPixels(canvas, Rect(c.width + 1, 0, c.width + 20, kH), test::Dark), 0);
    }
}

// A big word and a small link share one line. The link sits at the bottom and answers to the point
// just within its own height, not over the whole line. Painting, CheckHotSpot and CheckHeight must
// all report the same layout and the same hit.
TEST(DrawHTMLText, TheHotSpotCheckMeasuresDrawsNothingAndFindsTheAnchorInItsBand) {
    TPaintCanvas m(10, 10);
    m.Font.SetName("Arial");
    m.Font.SetSize(30);
    const int bigW = m.TextWidth("Big");
    m.Font.SetSize(10);
    const int gh = m.TextHeight("gh");
    const std::string text = "<FONT SIZE=\"30\">Big</FONT><A href=\"next\">link</A>";
    struct Case {
        const char* what;
        bool checkHotSpot;
        bool measureOnly;
        int y;  // from the line's bottom
        bool hit;
    };
    TPaintCanvas tall(kW, kH);
    tall.Font.SetName("Arial");
    tall.Font.SetSize(10);
    const int lineH = DrawHTMLText(tall, text, kArea).Height;
    // Guards the cases below: the point at lineH - 2 from the bottom is 2 pixels below the top,
    // and it is above the link's band just because the line is more than twice the link's height.
    ASSERT_GT(lineH, 2 * gh);
    for (const Case& c : std::vector<Case>{{"measured, in the band", true, false, gh / 2, true},
                                           {"measured, above the band", true, false, lineH - 2, false},
                                           {"drawn, in the band", false, false, gh / 2, true},
                                           {"drawn, above the band", false, false, lineH - 2, false},
                                           {"measured only, in the band", false, true, gh / 2, true},
                                           {"measured only, above the band", false, true, lineH - 2, false}}) {
        SCOPED_TRACE(c.what);
        TPaintCanvas canvas(kW, kH);
        canvas.Font.SetName("Arial");
        canvas.Font.SetSize(10);
        canvas.Font.SetColor(clBlack);
        THTMLTextOptions options;
        options.CheckHotSpot = c.checkHotSpot;
        options.CheckHeight = c.measureOnly;
        // Three pixels into "link", past the margin and the big word. The x stays the same in each
        // case, so the height alone decides the hit.
        options.X = 1 + bigW + 3;
        options.Y = lineH - c.y;
        THTMLTextResult result;
        EXPECT_EQ(DrawHTMLText(canvas, text, kArea, options, result), c.hit);
        EXPECT_EQ(result.AnchorValue, c.hit ? "next" : "");
        EXPECT_EQ(result.PlainText, "Biglink");
        EXPECT_EQ(result.Height, lineH);
        EXPECT_EQ(result.MouseAnchor, c.hit ? 1 : -1);
        // The measuring pass leaves the canvas as it was.
        if (c.checkHotSpot || c.measureOnly)
            EXPECT_EQ(CountPixels(canvas, kArea, test::Dark) + CountPixels(canvas, kArea, test::Bluish), 0);
        else
            EXPECT_GT(CountPixels(canvas, kArea, test::Bluish), 10);
    }
}

TEST(DrawHTMLText, WithoutWordWrapTheEllipsisIsWholeAndEndsByTheRightEdge) {
    TPaintCanvas m(10, 10);
    m.Font.SetName("Arial");
    m.Font.SetSize(10);
    // The longest start of `text` that shows with "..." within `room`.
    const auto cut = [&m](const std::string& text, int room) {
        for (std::size_t n = text.size(); n > 0; --n)
            if (m.TextWidth(text.substr(0, n) + "...") <= room) return text.substr(0, n) + "...";
        return std::string("...");
    };
    const std::string longRun = "Hello world this is long";
    const int tick = m.TextWidth("Tick ");
    struct Case {
        const char* what;
        const char* html;
        int width;
        std::string shown;  // the whole line as drawn
    };
    for (const Case& c : std::vector<Case>{
             // One run wider than the rectangle: no blank ends a run without
             // word wrap.
             {"one run past the edge", "Hello world this is long", 60, cut(longRun, 59)},
             {"one run exactly as wide", "Hello world this is long", m.TextWidth(longRun),
              cut(longRun, m.TextWidth(longRun) - 1)},
             // Two pixels left for the second run: the ellipsis goes on the first.
             {"almost no room for the last run", "Tick <B></B>tock", tick + 3, cut("Tick ", tick + 2)},
         }) {
        SCOPED_TRACE(c.what);
        TPaintCanvas canvas(c.width + 20, kH);
        canvas.Font.SetName("Arial");
        canvas.Font.SetSize(10);
        canvas.Font.SetColor(clBlack);
        THTMLTextOptions options;
        options.WordWrap = false;
        THTMLTextResult result;
        DrawHTMLText(canvas, c.html, Rect(0, 0, c.width, kH), options, result);
        // Makes sure each case keeps at least one letter; otherwise the comparison would say
        // nothing about where the text was cut.
        ASSERT_NE(c.shown, "...");
        EXPECT_TRUE(SamePixels(canvas, *LineOf(c.shown, "", c.width), c.width)) << c.shown;
        EXPECT_EQ(CountPixels(canvas, Rect(c.width + 1, 0, c.width + 20, kH), test::Dark), 0);
    }
}

TEST(DrawHTMLText, TheHoverRectangleOfAnAnchorEndsAtItsClosingTag) {
    TPaintCanvas m(10, 10);
    m.Font.SetName("Arial");
    m.Font.SetSize(10);
    // Measured before the style changes, since "Go " and "one " are drawn in the regular face and
    // "two" alone is bold. Moving these lines below SetStyle would shift the expected edges.
    const int before = m.TextWidth("Go "), one = m.TextWidth("one ");
    m.Font.SetStyle({fsBold});
    const int two = m.TextWidth("two");
    const int gh = m.TextHeight("gh");
    struct Case {
        const char* what;
        int x;  // of the point
    };
    // Two runs of one anchor, the second bold, then text after the anchor.
    for (const Case& c :
         std::vector<Case>{{"on the first run", 1 + before + 2}, {"on the second run", 1 + before + one + 2}}) {
        SCOPED_TRACE(c.what);
        TPaintCanvas canvas(kW, kH);
        canvas.Font.SetName("Arial");
        canvas.Font.SetSize(10);
        THTMLTextOptions options;
        options.X = c.x;
        options.Y = gh / 2;
        THTMLTextResult result;
        EXPECT_TRUE(DrawHTMLText(canvas, "Go <A href=\"v\">one <B>two</B></A> after", kArea, options, result));
        EXPECT_EQ(result.AnchorValue, "v");
        // Whichever run the point is on, the rectangle covers both: it starts after "Go ", ends
        // with the bold "two", and leaves " after" out.
        EXPECT_EQ(result.HoverRect.Left, 1 + before);
        EXPECT_EQ(result.HoverRect.Right, 1 + before + one + two);
        EXPECT_EQ(result.HoverRect.Top, 0);
        EXPECT_EQ(result.HoverRect.Bottom, result.Height);
    }
}

TEST(DrawHTMLText, PicturesTakeTheirLargestFrameAtTheCanvasResolution) {
    const auto dir = std::filesystem::temp_directory_path() / "qor-htmltext-frames";
    std::filesystem::create_directories(dir);
    // A 12 x 10 animation whose first frame is 4 x 5 at (3, 2).
    const std::string gif = testimg::MakeGif(12, 10, {{3, 2, 4, 5, 2, 20}, {0, 0, 12, 10, 1, 10}});
    std::ofstream(dir / "anim.gif", std::ios::binary) << gif;
    struct Case {
        int ppi, width;
    };
    for (const Case& c : std::vector<Case>{{96, 12}, {192, 24}}) {
        SCOPED_TRACE(c.ppi);
        TIWHTMLPictureCache cache;
        cache.SetBaseDir(dir.string());
        TPaintCanvas canvas(kW, kH);
        canvas.PixelsPerInch = c.ppi;
        canvas.Brush.Color = clYellow;
        canvas.Font.SetName("Arial");
        canvas.Font.SetSize(10);
        const THTMLTextResult r = DrawHTMLText(canvas, "<IMG SRC=\"anim.gif\">", kArea, &cache);
        EXPECT_EQ(r.Width, c.width);
        // The picture is 10 pixels high at 96 per inch and 20 at 192 (24 * 10 / 12). The line is
        // never lower than its text, hence the maximum.
        EXPECT_EQ(r.Height, std::max(c.width * 10 / 12, canvas.TextHeight("gh")));
        // The picture stands on the bottom of the line, so its top is the line height less its
        // scaled height, which is 0 when the picture is the taller of the two.
        const int scale = c.ppi / 96, top = r.Height - 10 * scale;
        // The box of the largest frame in the call's brush, the frame at its place.
        EXPECT_EQ(canvas.PixelAt(1, top), clYellow);
        // The point (4, 3) of the picture lies inside the first frame, which covers x 3 to 6 and y
        // 2 to 6. At double resolution it becomes (8, 6), inside 6 to 13 and 4 to 13.
        EXPECT_NE(canvas.PixelAt(1 + 4 * scale, top + 3 * scale), clYellow);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qor
