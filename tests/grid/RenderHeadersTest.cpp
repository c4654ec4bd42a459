// Header cells (titles, spans, subtitles, sort indicators, filters, check
// boxes) and footer cells with their page aggregates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "grid/StringGrid.h"
#include "tests/grid/RenderTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::FillGrid;
using test::GridRender;
using test::HtmlBalanceFault;

// The footer cell text of column c: what sits in its inner cell.
std::string FooterText(const std::string& html, int c) {
    // The last match is taken, so an earlier occurrence of the same table id in the page would not
    // be picked up.
    const size_t table = html.rfind("<TABLE id=\"GRID1_F\"");
    size_t at = table;
    // Makes c + 1 searches, each starting one character past the previous match. Column 0
    // therefore gets the first inner cell after the table tag and column 2 the third, so the
    // column asked for must have been rendered.
    for (int i = 0; i <= c; ++i) at = html.find("<TR><TD style=\"border:0px;\">", at + 1);
    at += std::string("<TR><TD style=\"border:0px;\">").size();
    // The text ends at the next closing cell tag, so markup such as a bold element or a DIV is
    // returned with it, but a nested table would cut it short.
    return html.substr(at, html.find("</TD>", at) - at);
}

// The span starts at column 0 and takes in columns 1 and 2. Column 0 brings its own 80 pixels and
// each absorbed column brings 87, which gives 80 + 174 = 254. The same width must appear on the
// cell and on the clipping div inside it.
TEST(GridHeaders, TitleSpanCoversColumnsAndAddsTheirWidths) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 5, 2);
    grid.Columns()[0].SetTitleSpan(3);
    grid.ColumnHeaderBorders().SetPadding(2);
    grid.ColumnHeaderBorders().SetSpacing(1);
    grid.ColumnHeaderBorders().SetCollapsed(false);
    grid.Controller().SetPosition(cpNone);
    const std::string html = g.Table(grid);
    // 80 + 2 x (80 + 2x2 + 1 + 1 + 1).
    EXPECT_THAT(html, ::testing::HasSubstr("<TD id=\"G0CH1\" valign=\"top\"  COLSPAN=\"3\""));
    EXPECT_THAT(html, ::testing::HasSubstr("width:254px;\"><div  style=\"width:254px;overflow:hidden;\">"));
    // Header ids count from one while column indexes count from zero. The span on column 0 is
    // G0CH1, it swallows G0CH2 and G0CH3, and column 3 is the next cell as G0CH4.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("id=\"G0CH2\"")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("id=\"G0CH3\"")));
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"G0CH4\""));
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

// Mixes a title that reaches down through the subtitle row (column 0) with a subtitle that
// stretches over columns 1 and 2, so both kinds of span have to fit into one balanced table.
TEST(GridHeaders, SubtitlesRowSpanAndSizingRow) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 2);
    grid.Columns()[0].SetTitleRowSpan(true);
    grid.Columns()[1].SetSubTitle("Sub <b>1</b>");
    grid.Columns()[1].SetSubTitleSpan(2);
    grid.Controller().SetPosition(cpNone);
    const std::string html = g.Table(grid);
    EXPECT_THAT(html, ::testing::HasSubstr("<TD id=\"G0CH1\" valign=\"top\"  ROWSPAN=\"2\""));
    EXPECT_THAT(html, ::testing::HasSubstr("<TR style=\"height:22px\">"));
    // The subtitle's own markup goes out unescaped. The click handler gets the zero-based column
    // 1, unlike the one-based header ids.
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<a href=\"#\" onclick=\"GAColClick(GRID1Obj, 1, GRID1IWCL, false);\">Sub <b>1</b></a>"));
    // The row has no height and its cells carry the plain column widths, which the spanned cells
    // above cannot state column by column.
    EXPECT_THAT(html, ::testing::HasSubstr("<TR style=\"height:0px\"><TD  style=\"width:80px\"></TD>"));
    // With subtitles the titles carry no click link.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("style=\"color:;\" onclick=\"GAColClick")));
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

TEST(GridHeaders, EveryTitleHasASortIndicatorShownOnlyOnTheSortedColumn) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 2);
    grid.SortSettings().SetShow(true);
    grid.SortSettings().SetColumn(1);
    grid.SortSettings().SetDirection(sdDescending);
    const std::string html = g.Table(grid);
    EXPECT_THAT(html,
                ::testing::HasSubstr("<span id=\"GRID1SIND0\" style=\"font-size:7pt;display:none;\">&#9650;</span>"));
    EXPECT_THAT(html, ::testing::HasSubstr("<span id=\"GRID1SIND1\" style=\"font-size:7pt;\">&#9650;</span>"));
    // The direction text is rendered hidden for column 2 as well, although column 1 is the sorted
    // one.
    EXPECT_THAT(html, ::testing::HasSubstr("<span style=\"display:none;\" id=\"GRID1SINDCHECK2\">DESC</span>"));
    // The prefix matches both the arrow span and the SINDCHECK span, so three columns give 3 x 2 =
    // 6.
    EXPECT_EQ(CountOf(html, "id=\"GRID1SIND"), 6u);
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "onclick=\"GAColClick(GRID1Obj, 2, GRID1IWCL, false);\"><span id=G0T2>Col 2</span></a>"));
    // A column without a title has nothing to click: no link, so no
    // keyboard stop without a box.
    grid.Columns()[0].SetTitle("");
    const std::string untitled = g.Table(grid);
    // The two checks belong together: the empty title span must still be there, but no longer as
    // the content of a link.
    EXPECT_THAT(untitled, ::testing::Not(::testing::HasSubstr("<span id=G0T0></span></a>")));
    EXPECT_THAT(untitled, ::testing::HasSubstr("<span id=G0T0></span>"));
    // Only columns 1 and 2 still have a title, hence two click handlers.
    EXPECT_EQ(CountOf(untitled, "onclick=\"GAColClick("), 2u);
}

TEST(GridHeaders, FilterAndHeaderCheckBox) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 3);
    grid.Columns()[0].SetFilter(true);
    grid.Columns()[0].FilterList().Add("All");
    grid.Columns()[0].FilterList().Add("A & B");
    // The index counts from zero, so 1 marks the second entry, whose ampersand must be escaped in
    // the title, the value and the visible text.
    grid.Columns()[0].SetFilterIndex(1);
    grid.Columns()[1].SetColumnHeaderCheckBox(true);
    grid.SetRowCount(3);
    // The page holds exactly these three rows. With all of them selected the header box is
    // rendered as checked.
    for (int r = 0; r < 3; ++r) grid.SetRowSelect(r, true);
    const std::string html = g.Table(grid);
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<SELECT style=\"width:80px;\" onChange=FilterChange(GRID1Obj,this,0)><OPTION TITLE=\"All\" "
                          "VALUE=\"All\">All</OPTION><OPTION TITLE=\"A &amp; B\" VALUE=\"A &amp; B\" SELECTED>A &amp; "
                          "B</OPTION></SELECT>"));
    EXPECT_THAT(html,
                ::testing::HasSubstr("<INPUT TYPE=\"CHECKBOX\" onclick=\"CheckAll(GRID1Obj,this,1,GRID1IWCL)\"checked  "
                                     "id=\"GRID1CHALL1\"> "));
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

TEST(GridFooters, PageAggregates) {
    struct Case {
        TQorFooterType type;
        std::vector<std::string> texts;
        // Applies to reading the cells only: with a comma, 1,5 and 2,25 add up to a figure written
        // as 3.75.
        char decimalPoint;
        std::string expected;
    };
    // Texts that are not numbers are left out and not read as zero: were they zero, the minimum of
    // n/a, 7, 3, 9 would be 0 instead of 3, and the maximum of an empty text, -4 and -2 would be 0
    // instead of -2. They still count as rows for the average, where 12 / 4 gives 3. A page
    // without rows yields 0.
    const Case cases[] = {
        {ftPageSum, {"1.5", "2", "x", "3"}, '.', "6.5"},
        {ftPageSum, {"1,5", "2,25"}, ',', "3.75"},
        {ftPageMin, {"n/a", "7", "3", "9"}, '.', "3"},
        {ftPageMax, {"", "-4", "-2"}, '.', "-2"},
        {ftPageAvg, {"2", "4", "x", "6"}, '.', "3"},  // divided by the four rows on the page
        {ftPageSum, {}, '.', "0"},
        {ftPageMin, {}, '.', "0"},
        {ftText, {"1"}, '.', "<b>total</b>"},
        {ftNone, {"1"}, '.', "&nbsp;"},
        {ftDynSum, {"1"}, '.', "<DIV id=\"G0F0\"></DIV>"},
    };
    for (const Case& tc : cases) {
        GridRender g;
        TQorAdvWebGrid grid;
        // The number of texts is also the number of rows, so an empty list renders a grid without
        // data.
        FillGrid(grid, 1, static_cast<int>(tc.texts.size()));
        for (size_t r = 0; r < tc.texts.size(); ++r) grid.SetCells(0, static_cast<int>(r), tc.texts[r]);
        grid.SetShowFooter(true);
        grid.SetDecimalPoint(tc.decimalPoint);
        grid.Columns()[0].SetFooterType(tc.type);
        grid.Columns()[0].SetFooterText("<b>total</b>");
        grid.Controller().SetPosition(cpNone);
        const std::string html = g.Table(grid);
        // Only a substring is compared, which leaves open what the footer puts around the figure.
        EXPECT_THAT(FooterText(html, 0), ::testing::HasSubstr(tc.expected))
            << tc.type << " " << tc.expected << ": " << FooterText(html, 0);
        EXPECT_EQ(HtmlBalanceFault(html), "");
    }
}

}  // namespace
}  // namespace qor
