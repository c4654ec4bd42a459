// Markup routines and rendering queries: picture tags through the session
// cache, CSS helpers, text conversions, column queries, the row header and
// the node and check toggles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/Picture.h"
#include "grid/StringGrid.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWImageList.h"
#include "testenv/TestApp.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Lets a test set what the table builder would (rows known, current row).
struct ProbeGrid : TQorAdvWebGrid {
    // Writes the inherited fields directly, so RenderRowHeader can be tested for any page without
    // building a table first. numRows is the total over all pages and rowOffset the number of rows
    // before the current page.
    void SetRendered(int numRows, int rowOffset) {
        FNumRows = numRows;
        FRowOffset = rowOffset;
    }
};

void LoadPicture(TIPicture& picture, const std::string& bytes) {
    TStringStream stream(bytes);
    picture.LoadFromStream(&stream);
}

// All four channels of each pixel get the same value, so two pictures differ only through their
// size. Equal sizes give equal bytes, which the cache tests rely on when they compare file
// contents and expect a shared file.
std::string Png(int w, int h) {
    TRasterImage image(w, h);
    for (auto& p : image.Pixels) p = 0x80;
    return EncodePng(image);
}

// A missing directory counts as 0 files, so a test can ask before anything has been cached.
// Subdirectories are neither counted nor entered.
int FilesIn(const std::string& dir) {
    if (!fs::exists(dir)) return 0;
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

// Gives each test its own application and publishes its controller globally while the test runs.
// TearDown runs before the app member is destroyed, so the global pointer is cleared while the
// controller still exists.
class GridCache : public ::testing::Test {
protected:
    void SetUp() override { SetGServerController(&app.Controller()); }
    void TearDown() override { SetGServerController(nullptr); }
    test::TestApp app;
};

// The key alone decides what the cache answers. The first picture given for a key fixes its tag,
// and a different picture under that key is ignored until the cache is cleared.
TEST_F(GridCache, OneCacheFilePerKeyWhateverPictureFollows) {
    app.InSession([&] {
        TQorAdvWebGrid grid;
        grid.SetName("Grid1");
        TIPicture first, second;
        LoadPicture(first, Png(4, 3));
        LoadPicture(second, Png(9, 9));

        const std::string tag = grid.GetCachedBitmapTag("BROWSE", first, true, "Current row");
        EXPECT_THAT(tag, ::testing::HasSubstr("src=\"" + app.Session().GetUserCacheURL())) << tag;
        EXPECT_THAT(tag, ::testing::HasSubstr("alt=\"Current row\""));
        EXPECT_THAT(tag, ::testing::HasSubstr("name=\"GRID1\""));
        EXPECT_THAT(tag, ::testing::HasSubstr("width=\"4\""));
        EXPECT_THAT(tag, ::testing::HasSubstr("height=\"3\""));
        // Named for the bytes' real format, not ".bmp".
        EXPECT_THAT(tag, ::testing::HasSubstr(".png\"")) << tag;
        EXPECT_EQ(FilesIn(app.Session().UserCacheDir()), 1);

        for (int render = 0; render < 3; ++render) {
            // The second picture is 9 x 9, yet the tag with width 4 and height 3 comes back, since
            // "BROWSE" is already known. GetCachedPictureTag finds the same entry, and its
            // differing third argument has no effect on the stored tag.
            EXPECT_EQ(grid.GetCachedBitmapTag("BROWSE", second, true, "Current row"), tag);
            EXPECT_EQ(grid.GetCachedPictureTag("BROWSE", second, false, "Current row"), tag);
        }
        EXPECT_EQ(FilesIn(app.Session().UserCacheDir()), 1);
        ASSERT_EQ(grid.ImageCache().size(), 1u);
        // An entry is the key, a semicolon and the finished tag in one string.
        EXPECT_EQ(grid.ImageCache()[0], "BROWSE;" + tag);

        // The file holds the picture's own bytes.
        const std::string url = grid.GetCachedBitmapURL("URLKEY", first);
        // The part of the URL after its last slash is also the file's name in the cache directory.
        const std::string file = app.Session().UserCacheDir() + "/" + url.substr(url.rfind('/') + 1);
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, Png(4, 3));

        // Clearing forgets the entries but leaves the files. The next "BROWSE" request therefore
        // misses and takes the 9 x 9 picture, and its file joins the 4 x 3 one, making two.
        grid.ClearImageCache();
        const std::string again = grid.GetCachedBitmapTag("BROWSE", second, true, "Current row");
        EXPECT_NE(again, tag);
        EXPECT_THAT(again, ::testing::HasSubstr("width=\"9\""));
        // (The "URLKEY" picture has the first one's bytes: it shares its file.)
        EXPECT_EQ(FilesIn(app.Session().UserCacheDir()), 2);
    });
}

TEST_F(GridCache, EmptyPicturesWriteNothing) {
    app.InSession([&] {
        TQorAdvWebGrid grid;
        TIPicture empty;
        // An empty picture falls back to plain text, "&gt;" for a tag and "..." for a URL. The
        // alternative text is dropped, and neither a cache entry nor a file is made.
        EXPECT_EQ(grid.GetCachedPictureTag("GRNEXT", empty, true, "Next page"), "&gt;");
        EXPECT_EQ(grid.GetCachedBitmapTag("EDIT", empty, true, "Row in edit"), "&gt;");
        EXPECT_EQ(grid.GetCachedBitmapTagSized("POST", empty, 5, 5, true, "Post"), "&gt;");
        EXPECT_EQ(grid.GetCachedBitmapURL("DROPDOWN", empty), "...");
        EXPECT_TRUE(grid.ImageCache().empty());
        EXPECT_EQ(FilesIn(app.Session().UserCacheDir()), 0);
    });
}

TEST_F(GridCache, SizedTagsAndToggles) {
    app.InSession([&] {
        TQorAdvWebGrid grid;
        grid.SetName("G");
        TIPicture pic;
        LoadPicture(pic, Png(6, 2));
        // The requested 20 x 10 replaces the picture's natural 6 x 2 in the attributes.
        const std::string sized = grid.GetCachedBitmapTagSized("A", pic, 20, 10, true, "");
        EXPECT_THAT(sized, ::testing::HasSubstr("width=\"20\""));
        EXPECT_THAT(sized, ::testing::HasSubstr("height=\"10\""));
        // One zero dimension drops both attributes, so the height of 10 is not written either. The
        // key differs from the one above to keep the two sizes apart in the cache.
        const std::string unsized = grid.GetCachedBitmapTagSized("B", pic, 0, 10, true, "");
        EXPECT_THAT(unsized, ::testing::Not(::testing::HasSubstr("width=")));
        EXPECT_THAT(unsized, ::testing::Not(::testing::HasSubstr("height=")));

        // Check toggles: URLs win over pictures; CKT holds the unchecked one.
        grid.SetCheckTruePictureURL("/files/on.gif");
        grid.SetCheckFalsePicture(pic);
        // Row 3 is zero-based: the script call and the div ids use 3, while the label for screen
        // readers says "Select row 4".
        const std::string toggle = grid.RenderImageCheckToggle(3, 1, "CToggle", true);
        EXPECT_EQ(toggle.find("<span onclick=\"CToggle(GObj,3,1,GIWCL)\" style=\"cursor:pointer;\" tabindex=\"0\" "
                              "role=\"button\" data-gridkey aria-label=\"Select row 4\">"),
                  0u);
        const size_t ckt = toggle.find("<div id=\"G0CKT3\" style=\"display:\">");
        const size_t ckf = toggle.find("<div id=\"G0CKF3\" style=\"display:none\">");
        ASSERT_NE(ckt, std::string::npos) << toggle;
        ASSERT_NE(ckf, std::string::npos) << toggle;
        EXPECT_THAT(toggle, ::testing::HasSubstr("/files/on.gif"));
        // The false picture is the only one served from the session cache, so finding its URL
        // before the CKF div places it in the visible CKT div. If it were absent, find would
        // return npos and the comparison would fail too.
        EXPECT_LT(toggle.find(app.Session().GetUserCacheURL()), ckf);
        EXPECT_EQ(grid.GetCheckImage(true), grid.CreateImageTag("/files/on.gif", 0, false, 0, "Checked"));

        // Node toggle: the NOE div shows the open picture while collapsed.
        grid.Nodes().SetNodeOpenURL("/o.gif");
        grid.Nodes().SetNodeClosedURL("/c.gif");
        // Row 2 has no open detail yet, so the NOE div is the one shown.
        std::string node = grid.RenderNodeToggle(2, "Toggle");
        EXPECT_THAT(node, ::testing::HasSubstr("<div id=\"G0NOE2\" style=\"display:\">")) << node;
        grid.SetDetailState(1, true);  // page row 2 is absolute row 1
        // The same call now hides the NOE div. Only the detail state changed in between, so the
        // markup follows that state, while the click handler still passes the page row.
        node = grid.RenderNodeToggle(2, "Toggle");
        EXPECT_THAT(node, ::testing::HasSubstr("<div id=\"G0NOE2\" style=\"display:none\">")) << node;
        EXPECT_THAT(node, ::testing::HasSubstr("onclick=\"Toggle(GObj,2)\""));
    });
}

TEST(GridMarkup, ImageTagAttributes) {
    TQorAdvWebGrid grid;
    grid.SetName("Grid1");
    // The third argument decides whether a size is written: with false, the 10 and 5 leave no
    // trace. With true, the width is 10 and the height comes out as 22 for a fourth argument of 0.
    // The grid's name appears in upper case.
    EXPECT_EQ(grid.CreateImageTag("a.gif", 10, false, 5, "Sorted ascending"),
              "<IMG src=\"a.gif\" alt=\"Sorted ascending\" name=\"GRID1\" align=\"MIDDLE\" border=\"0\">");
    // An empty alternative text is written: the picture is decoration.
    EXPECT_EQ(grid.CreateImageTag("a.gif", 10, true, 0, ""),
              "<IMG src=\"a.gif\" alt=\"\" name=\"GRID1\" align=\"MIDDLE\" border=\"0\" width=\"10\" "
              "height=\"22\">");
    // The builder escapes attribute values.
    EXPECT_THAT(grid.CreateImageTag("x\" onerror=\"y", 0, false, 0, "a\" onload=\"b"),
                ::testing::AllOf(::testing::Not(::testing::HasSubstr("\" onerror")),
                                 ::testing::Not(::testing::HasSubstr("\" onload"))));
}

TEST(GridMarkup, GradientStyleByBrowser) {
    TQorAdvWebGrid grid;
    // Each case passes clRed as the first gradient colour and clLime as the plain background. Lime
    // appears in no expected string, so the first gradient colour wins over the background even
    // where the browser gets no gradient.
    struct Case {
        TQVOBrowser browser;
        TColor g2;
        TQorGradientDirection dir;
        std::string expected;
    } cases[] = {
        {brIE, clBlue, gdHorizontal,
         "FILTER: progid:DXImageTransform.Microsoft.Gradient(GradientType=1, StartColorStr='#FF0000', "
         "EndColorStr='#0000FF');"},
        {brIE, clBlue, gdVertical,
         "FILTER: progid:DXImageTransform.Microsoft.Gradient(GradientType=0, StartColorStr='#FF0000', "
         "EndColorStr='#0000FF');"},
        {brGecko, clBlue, gdVertical, "background-image: -moz-linear-gradient(top, #FF0000, #0000FF);"},
        {brGecko, clBlue, gdHorizontal, "background-image: -moz-linear-gradient(left, #FF0000, #0000FF);"},
        {brChrome, clBlue, gdVertical,
         "background-image: -webkit-gradient(linear, left top, left bottom, from(#FF0000), to(#0000FF));"},
        {brSafari, clBlue, gdHorizontal,
         "background-image: -webkit-gradient(linear, left top, right top, from(#FF0000), to(#0000FF));"},
        {brOpera, clBlue, gdVertical, " background-color:#FF0000;"},
        {brUnknown, clBlue, gdVertical, " background-color:#FF0000;"},
        {brChrome, clNone, gdVertical, " background-color:#FF0000;"},  // only Gradient1 set
        {brIE, clNone, gdVertical, " background-color:#FF0000;"},
    };
    for (const Case& c : cases) {
        grid.SetBrowserType(c.browser);
        EXPECT_EQ(grid.GradientStyle(clLime, clRed, c.g2, c.dir), c.expected) << int(c.browser);
    }
    // With both gradient colours unset, the plain background is used. A second colour alone counts
    // for nothing, so the next call, which has no background either, gives an empty string. Both
    // calls still run with brIE, set by the last case.
    EXPECT_EQ(grid.GradientStyle(clLime, clNone, clNone, gdVertical), " background-color:#00FF00;");
    EXPECT_EQ(grid.GradientStyle(clNone, clNone, clBlue, gdVertical), "");
}

TEST(GridMarkup, CssHelpers) {
    TQorWebGridScroll scroll;
    EXPECT_EQ(TQorCustomWebGrid::ScrollbarColors(scroll), "");
    scroll.SetScrollbarShadowColor(clRed);
    // The base colour is set after the shadow colour but comes first in the text: the order is
    // fixed, not that of the setters. Colours left unset add nothing.
    scroll.SetScrollbarBaseColor(clBlue);
    EXPECT_EQ(TQorCustomWebGrid::ScrollbarColors(scroll),
              "scrollbar-base-color:#0000FF;scrollbar-shadow-color:#FF0000;");
    // The leading space belongs to the top alignment only, and the comparisons are exact.
    EXPECT_EQ(TQorCustomWebGrid::VAlignStyle(vaTop), " vertical-align:top;");
    EXPECT_EQ(TQorCustomWebGrid::VAlignStyle(vaBottom), "vertical-align:bottom;");
    EXPECT_EQ(TQorCustomWebGrid::VAlignStyle(vaMiddle), "vertical-align:middle;");
    EXPECT_EQ(TQorCustomWebGrid::VAlignStyle(vaNone), "");
    EXPECT_EQ(TQorCustomWebGrid::AlignmentStyle(taRightJustify), "text-align:right;");
    EXPECT_EQ(TQorCustomWebGrid::AlignmentStyle(taCenter), "text-align:center;");
    // Left alignment writes no CSS at all, as vaNone does above.
    EXPECT_EQ(TQorCustomWebGrid::AlignmentStyle(taLeftJustify), "");

    test::TestApp ie(TIWBrowser::brIE), chrome(TIWBrowser::brChrome);
    TQorAdvWebGrid grid;
    // The browser comes from the page context here, not from the grid's browser type: one grid
    // gives a raised border for the first context and nothing for the second.
    TIWPageContext ieContext(&ie.Session(), TIWBrowser::brIE, false);
    TIWPageContext chromeContext(&chrome.Session(), TIWBrowser::brChrome, false);
    EXPECT_EQ(grid.RaisedBorderStyle(ieContext),
              " border:1px solid;border-color:ButtonHighlight ButtonShadow ButtonShadow ButtonHighlight;");
    EXPECT_EQ(grid.RaisedBorderStyle(chromeContext), "");
}

TEST(GridMarkup, TextConversions) {
    // BR and HR tags in either case become CR LF, other tags vanish, and double quotes turn into
    // single ones.
    EXPECT_EQ(TQorCustomWebGrid::StripTags("a<BR>b<b class=\"x\">c</b> \"q\""), "a\r\nbc 'q'");
    EXPECT_EQ(TQorCustomWebGrid::StripTags("x<br>y<hr>z"), "x\r\ny\r\nz");
    // A "<" without a closing ">" is ordinary text, so the rest of the string is kept.
    EXPECT_EQ(TQorCustomWebGrid::StripTags("open <tag without end"), "open <tag without end");
    EXPECT_EQ(TQorCustomWebGrid::CRToBR("a\rb"), "a<br>b");
    // Line breaks in this direction are a single CR. Only the lower-case tag is converted, which
    // is why "<BR>" remains.
    EXPECT_EQ(TQorCustomWebGrid::BRToCR("a<br>b<BR>"), "a\rb<BR>");
    // The input holds a backslash followed by the letter n, two characters, which together become
    // one CR.
    EXPECT_EQ(TQorCustomWebGrid::UnescapeNewlines("a\\nb"), "a\rb");
    EXPECT_EQ(TQorCustomWebGrid::NormalizeNumber("1,234.5"), "1234.5");
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    ScopedFormatSettings scope(fs);
    // The thousand separator is removed and the decimal separator becomes a point, whatever the
    // current settings use: "1.234,5" loses its point, then its comma turns into one. The check
    // above has to run before the settings change.
    EXPECT_EQ(TQorCustomWebGrid::NormalizeNumber("1.234,5"), "1234.5");
}

// Runs a script with node and answers what it printed.
std::string RunNode(const std::string& script) {
    // The temporary file must outlive the command, so it is a named local. Error output is merged
    // into the result, so a script that node rejects shows its message in the failed comparison.
    const test::TempFile file(script, ".js");
    return test::RunCommand("/usr/bin/node " + file.Path() + " 2>&1");
}

TEST(GridMarkup, EscapedTextStaysInsideItsScriptString) {
    // Each part could end or break the literal: a quote, a backslash, a line break, a closing
    // script tag, and U+2028 (the bytes E2 80 A8), which older JavaScript engines treat as a line
    // end inside strings.
    const std::string hostile = "a\"b\\\r\nc</script><b>\xE2\x80\xA8z";
    const std::string escaped = TQorCustomWebGrid::EscapeForScript(hostile);
    // An HTML parser ends the script element at "</script" without regard to JavaScript quoting,
    // so that character pair must not appear in the escaped text.
    EXPECT_THAT(escaped, ::testing::Not(::testing::HasSubstr("</")));
    // Node reads the literal back as the text with CR as a line break, the
    // LF dropped and the quote as its entity.
    const std::string out = RunNode("var s = \"" + escaped + "\";\nprocess.stdout.write(JSON.stringify(s));\n");
    // JSON.stringify doubles the backslash and prints the line break as \n, so "\\" followed by
    // "\n" here stands for one backslash and one break.
    EXPECT_EQ(out, "\"a&#034;b\\\\\\nc</script><b>\xE2\x80\xA8z\"") << out;
}

TEST(GridMarkup, SubmitCallInvalidates) {
    TQorAdvWebGrid grid;
    grid.SetName("Grid1");
    // Resets the flag so that the final check sees only the effect of SubmitCall. Merely building
    // the call marks the grid as changed.
    grid.ClearInvalidation();
    // The surrounding double quotes are part of the result, so it serves as a complete attribute
    // value. The script strings inside use single quotes for that reason.
    EXPECT_EQ(grid.SubmitCall("Next"), "\"SubmitClick('GRID1','Next',false);return false;\"");
    EXPECT_TRUE(grid.Invalidated());
}

TEST(GridMarkup, ColumnQueriesAndWidths) {
    TQorAdvWebGrid grid;
    EXPECT_FALSE(grid.HasSubTitles());
    EXPECT_FALSE(grid.HasCellDetails());
    EXPECT_FALSE(grid.HasDynColumns());
    for (int w : {100, 50, 30, 20}) grid.Columns().AddDefault()->SetWidth(w);
    // Hiding the 30-wide column leaves 100 + 50 + 20 = 170 visible.
    grid.Columns().Items(2)->SetVisible(false);
    EXPECT_FALSE(grid.HasPercentColumn());
    EXPECT_FALSE(grid.HasSpannedHeaders());

    grid.Columns().Items(1)->SetSubTitle("s");
    grid.Columns().Items(3)->SetDetailSpan(2);
    grid.Columns().Items(0)->SetColumnType(ctDynCombo);
    // Column 2 is hidden, yet its title span makes HasSpannedHeaders true. HasPercentColumn
    // further down counts the same hidden column.
    grid.Columns().Items(2)->SetTitleSpan(2);
    EXPECT_TRUE(grid.HasSubTitles());
    EXPECT_TRUE(grid.HasCellDetails());
    EXPECT_TRUE(grid.HasDynColumns());
    EXPECT_TRUE(grid.HasSpannedHeaders());

    // Visible widths 170, one header border per column (footer borders are
    // collapsed), no header padding, 2 x 4 x 2 cell padding.
    grid.Borders().SetPadding(2);
    // The hidden column drops out of the widths but not out of the extras, which are counted for
    // four columns: 170 + 4 + 16 = 190.
    EXPECT_EQ(grid.TotalWidth(false), 170 + 4 + 16);
    grid.FooterBorders().SetCollapsed(false);
    grid.ColumnHeaderBorders().SetPadding(1);
    grid.ColumnHeaderBorders().SetSpacing(3);
    // Separate footer borders add a second pixel per column, hence 8. Header padding on both sides
    // plus spacing is 2 x 1 + 3 = 5 per column, hence 20. The sum is 214.
    EXPECT_EQ(grid.TotalWidth(false), 170 + 8 + 4 * 5 + 16);
    grid.Scroll().SetStyle(scAuto);
    // With scrolling on, the grid keeps its own width and the content scrolls inside it. Passing
    // true still asks for the content's 214.
    EXPECT_EQ(grid.TotalWidth(false), grid.Width());
    EXPECT_EQ(grid.TotalWidth(true), 170 + 8 + 4 * 5 + 16);

    // The second argument counts further columns: 30 for column 2 plus 20 for column 3 makes 50,
    // hidden or not. The unit comes from the first column of the span, as the percent and wtNone
    // cases below show.
    EXPECT_EQ(grid.GetSpanWidth(2, 1), "50px");
    // Columns past the end are left out, so only the 20 of column 3 remains. A start beyond the
    // last column gives an empty string.
    EXPECT_EQ(grid.GetSpanWidth(3, 5), "20px");
    grid.Columns().Items(2)->SetWidthType(wtPercent);
    EXPECT_EQ(grid.GetSpanWidth(2, 1), "50%");
    EXPECT_TRUE(grid.HasPercentColumn());
    grid.Columns().Items(2)->SetWidthType(wtNone);
    EXPECT_EQ(grid.GetSpanWidth(2, 1), "");
    EXPECT_EQ(grid.GetSpanWidth(9, 1), "");
}

TEST(GridMarkup, RowHeaderOnLastPageListsItsRowsOnly) {
    ProbeGrid grid;
    grid.SetName("G");
    // There are 25 rows and 20 lie before this page, so a page size of 10 would run to row 30. The
    // header must stop at 25.
    grid.SetRendered(25, 20);
    grid.RowHeader().SetColor(clSilver);
    grid.OnGetRowHeaderText = [](TQorCustomWebGrid&, int row, std::string& text) {
        // The handler receives the one-based row number with the text already prepared. Leaving
        // the text alone keeps the number, as rows 21 and 23 show.
        if (row == 22) text = "twenty-two";
    };
    // "RAISED;" is an arbitrary marker: finding it in the cell style shows that the caller's
    // border style was passed through. The height of 200 matters only once the grid scrolls.
    const std::string html = grid.RenderRowHeader(10, 200, "RAISED;");
    EXPECT_EQ(html.find("<TD valign=\"top\" width=\"22px\" style=\"background:#C0C0C0;overflow:hidden;\">"), 0u);
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<TABLE id=\"Grh\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse:"
                          "collapse; font-size:10;width:100%;overflow:hidden;position:relative;top:23px;\">"))
        << html;
    for (const char* cell : {">21</TD>", ">twenty-two</TD>", ">23</TD>", ">25</TD>"})
        EXPECT_THAT(html, ::testing::HasSubstr(cell)) << cell;
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr(">26</TD>")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr(">20</TD>")));
    EXPECT_THAT(html, ::testing::HasSubstr("\" background-color:#C0C0C0;RAISED;\" NOWRAP>")) << html;
    EXPECT_EQ(html.substr(html.size() - 13), "</TABLE></TD>");

    grid.Scroll().SetStyle(scAlways);
    grid.SetHeaderStyle(hsFlat);
    grid.RowHeader().Borders().SetInner(ibRows);
    grid.RowHeader().Borders().SetColor(clRed);
    // Scrolling wraps the table in a div of the given height, which adds "</DIV>" to the closing
    // tags and makes the compared tail 19 characters instead of 13. The flat header style drops
    // the caller's raised border.
    const std::string scrolled = grid.RenderRowHeader(10, 200, "RAISED;");
    EXPECT_THAT(scrolled,
                ::testing::HasSubstr("<DIV id=\"Gdiv2\" style=\"height:200px;width:22px;overflow:hidden;\">"));
    EXPECT_THAT(scrolled, ::testing::HasSubstr(" RULES=\"rows\" bordercolor=\"#FF0000\""));
    EXPECT_THAT(scrolled, ::testing::Not(::testing::HasSubstr("RAISED;")));
    EXPECT_EQ(scrolled.substr(scrolled.size() - 19), "</TABLE></DIV></TD>");
}

TEST(GridMarkup, FontQueries) {
    TIWFont font;
    font.SetFontFamily("Arial");
    font.SetFontName("");
    font.SetSize(9);
    font.SetColor(clRed);
    // The font family stands in while the name is empty. Once a name is set below, it takes the
    // family's place.
    EXPECT_EQ(TQorCustomWebGrid::FontToCSS(font), "font-family:Arial;font-size:9pt;color:#FF0000;");
    font.SetFontName("Tahoma");
    font.SetBold(true);
    font.SetItalic(true);
    EXPECT_EQ(TQorCustomWebGrid::FontToCSS(font),
              "font-family:Tahoma;font-size:9pt;color:#FF0000;font-weight:bold;font-style:italic;");
    EXPECT_THAT(TQorCustomWebGrid::WrapWithFont(font, "txt"), ::testing::HasSubstr(">txt</FONT>"));
    font.SetEnabled(false);
    // A disabled font yields no CSS, and wrapping returns the text without a FONT tag, although
    // name, size and colour are still set.
    EXPECT_EQ(TQorCustomWebGrid::FontToCSS(font), "");
    EXPECT_EQ(TQorCustomWebGrid::WrapWithFont(font, "txt"), "txt");

    TIWFont plain;
    EXPECT_FALSE(TQorCustomWebGrid::FontIsSet(plain));
    // One style flag is enough for a font to count as set.
    plain.SetUnderline(true);
    EXPECT_TRUE(TQorCustomWebGrid::FontIsSet(plain));
}

TEST(GridPictures, ImageColumnsGivePicturesOfTheImageList) {
    TImageList images(2, 2);
    TRasterImage red(2, 2), blue(2, 2);
    // Four pixels of four bytes each: byte 0 is red, byte 2 is blue and byte 3 is opacity. For the
    // last pixel, i = 3, the opacity byte is at index 15.
    for (int i = 0; i < 4; ++i) {
        red.Pixels[i * 4] = 255, red.Pixels[i * 4 + 3] = 255;
        blue.Pixels[i * 4 + 2] = 255, blue.Pixels[i * 4 + 3] = 255;
    }
    images.Add(red);
    images.Add(blue);

    TQorAdvWebGrid grid;
    grid.Columns().AddDefault()->SetColumnType(ctImage);
    grid.Columns().AddDefault()->SetColumnType(ctDataImage);
    grid.Columns().AddDefault();
    // The ctImage column takes one fixed index from the column, here 1 for blue. The ctDataImage
    // column reads its index from each cell's text, so "0" gives red.
    grid.Columns().Items(0)->SetImageIndex(1);
    grid.SetCells(1, 0, "0");
    grid.SetCells(1, 1, "7");
    grid.SetCells(1, 2, "x");
    EXPECT_EQ(grid.GetCellPicture(0, 0), nullptr);  // no image list yet

    grid.SetImages(&images);
    auto fixed = grid.GetCellPicture(0, 0);
    ASSERT_NE(fixed, nullptr);
    // Decoding the returned data shows which list entry was used, since a non-null pointer alone
    // would not tell red from blue.
    TDecodedImage decoded = DecodeImage(fixed->Data());
    EXPECT_EQ(decoded.Image.Width, 2);
    EXPECT_EQ(decoded.Image.Pixel(0, 0)[2], 255);  // blue entry
    auto fromCell = grid.GetCellPicture(1, 0);
    ASSERT_NE(fromCell, nullptr);
    EXPECT_EQ(DecodeImage(fromCell->Data()).Image.Pixel(1, 1)[0], 255);  // red entry
    EXPECT_EQ(grid.GetCellPicture(1, 1), nullptr);                       // index beyond the list
    EXPECT_EQ(grid.GetCellPicture(1, 2), nullptr);                       // not a number
    EXPECT_EQ(grid.GetCellPicture(2, 0), nullptr);                       // not an image column
    // The list has two entries, so 2 is the first index past its end. A fixed index gives null
    // there just as one read from a cell does.
    grid.Columns().Items(0)->SetImageIndex(2);
    EXPECT_EQ(grid.GetCellPicture(0, 0), nullptr);
    // The notification makes the grid drop its pointer to the list, so it does not keep using a
    // list that is going away.
    grid.Notification(&images);
    EXPECT_EQ(grid.Images(), nullptr);
}

TEST(GridMarkup, DefaultNamesAppend) {
    TQorAdvWebGrid grid;
    grid.AddDefaultDayNames();
    // The call appends without clearing: seven names are there already and seven more follow.
    // Index 7 therefore starts the second set, again with "Sun".
    EXPECT_EQ(grid.NameOfDays().Count(), 14);
    EXPECT_EQ(grid.NameOfDays()[7], "Sun");
}

}  // namespace
}  // namespace qor
