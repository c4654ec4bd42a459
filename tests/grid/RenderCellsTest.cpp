// Body cells: attributes, client events by mouse-selection mode, content by
// column type, comments and hints, data buttons by edit state, and the
// callbacks the cells register.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/Picture.h"
#include "grid/StringGrid.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWServerController.h"
#include "tests/grid/RenderTestUtil.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

using test::CountOf;
using test::FillGrid;
using test::GridRender;
using test::HtmlBalanceFault;

// A string grid whose state a test may set (edit state of the active row).
struct EditStateGrid : TQorAdvWebGrid {
    // Sets the field directly, so the markup of an edit state can be rendered without an edit
    // command or posted values.
    void SetState(TQorGridState s) { FGridState = s; }
    void SetActive(int row) { FActiveRow = row; }
};

// The markup of the body cell of column c, row r (0-based) of a rendered
// table: from its "<TD" to its "</TD>" (cells hold no nested cells here).
std::string CellOf(const std::string& html, int c, int r) {
    // Cell ids count from 1, so column 0, row 1 is "G0c1r2". The closing quote belongs to the
    // search text; without it, "r1" would also match "r10".
    const std::string id = "id=\"G0c" + std::to_string(c + 1) + "r" + std::to_string(r + 1) + "\"";
    const size_t at = html.find(id);
    if (at == std::string::npos) return {};
    // The id sits inside the opening tag, so the search runs backwards from it to the start of
    // that tag. The 5 added below is the length of "</TD>", which keeps the closing tag in the
    // result.
    const size_t open = html.rfind("<TD", at);
    const size_t close = html.find("</TD>", at);
    return html.substr(open, close + 5 - open);
}

TEST(GridCells, ContentByColumnType) {
    struct Case {
        TQorColumnType type;
        std::string text;
        // A part of the cell's markup, not the whole of it, so attributes outside this part can
        // change without failing the case.
        std::string expected;
    };
    // Progress bars scale to the 80px column: 50 gives 40px, 150 is held at 80px and -20 at 0px,
    // while "25abc" is read as 25 and gives 20px. The password has six characters in seven bytes
    // and shows six stars, so characters are counted, not bytes. Its literal is split because the
    // "c" of "cret" is a hex digit and would otherwise be taken into the \xA9 escape.
    const Case cases[] = {
        {ctNormal, "<b>author</b>", "<DIV style=\"width:100%;\" id=\"G0D0C0\"><b>author</b></DIV>"},
        {ctURL, "example.com/a?b=1&amp;c=2",
         "<A href=\"http://example.com/a?b=1&amp;c=2\" target=\"_blank\" id=\"G0D0C0\">"},
        {ctURL, "HTTP://x.org", "<A href=\"HTTP://x.org\" target=\"_blank\""},
        {ctURL, "https://x.org", "<A href=\"https://x.org\" target=\"_blank\""},
        {ctURL, "javascript:alert(1)//http://x", "<A href=\"http://javascript:alert(1)//http://x\""},
        {ctURL, "a\"onmouseover=\"alert(1)", "<A href=\"http://a&quot;onmouseover=&quot;alert(1)\""},
        // No address: no link to follow, nor a keyboard stop without a box.
        {ctURL, "", "<A target=\"_blank\" id=\"G0D0C0\">"},
        {ctEmail, "me@x.org", "<A  href=\"mailto:me@x.org\"  id=\"G0D0C0\">"},
        {ctProgress, "50", "background-color:#FF0000;width:40px\">"},
        {ctProgress, "150", "width:80px\">"},
        {ctProgress, "-20", "width:0px\">"},
        {ctProgress, "25abc", "width:20px\">"},
        {ctProgress, "", "width:0px\">"},
        {ctPassword,
         "s\xC3\xA9"
         "cret",
         ">******</DIV>"},
        {ctDataCheckbox, "TRUE", "<INPUT TYPE=\"CHECKBOX\" id=\"G0D0C0\" DISABLED  CHECKED>"},
        {ctDataCheckbox, "no", "<INPUT TYPE=\"CHECKBOX\" id=\"G0D0C0\" DISABLED >"},
        {ctLink, "go", "onclick=\"LnkClick(GRID1Obj,0,0,GRID1IWCL)\">go</A>"},
        {ctLinkField, "go", "onclick=\"RowMove(GRID1Obj,0,0,GRID1IWCL);\">go</A>"},
        {ctRadioButton, "x",
         "<INPUT TYPE=\"RADIO\" ID=\"G0RADC0R0\" NAME=\"C0\" onclick=\"RadioClick(GRID1Obj,this,1,1,0)\" "},
        {ctImage, "pic.png", "<img src=\"pic.png\" alt=\"Col 0\" border=0>"},
        {ctImage, "&nbsp;", ">&nbsp;</TD>"},
        {ctDynText, "x", "<DIV style=\"overflow:hidden;width:75px;height:17\" id=\"G0D0C0\"></DIV>"},
    };
    for (const Case& tc : cases) {
        GridRender g;
        TQorAdvWebGrid grid;
        FillGrid(grid, 1, 1);
        grid.Columns()[0].SetColumnType(tc.type);
        grid.SetCells(0, 0, tc.text);
        const std::string html = g.Table(grid);
        const std::string cell = CellOf(html, 0, 0);
        EXPECT_THAT(cell, ::testing::HasSubstr(tc.expected)) << tc.type << " " << tc.text << "\n" << cell;
        // Balance is checked on the whole table, since an unclosed tag in one cell may only show
        // up against the markup that follows it.
        EXPECT_EQ(HtmlBalanceFault(html), "") << tc.type;
    }
}

TEST(GridCells, RowNumbersCountFromThePageStart) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 40);
    grid.Columns()[0].SetColumnType(ctRowNumber);
    grid.Columns()[1].SetColumnType(ctLinkRowNumber);
    grid.SetRowCount(10);
    // Pages count from 0, so page 2 of 10 rows starts at row 20. The first cell shows 21 and the
    // tenth 30, while the cell ids start again at r1 on the page.
    grid.SetPage(2);
    const std::string html = g.Table(grid);
    EXPECT_THAT(CellOf(html, 0, 0), ::testing::HasSubstr(">21</DIV>"));
    EXPECT_THAT(CellOf(html, 1, 9), ::testing::HasSubstr(">30</A>"));
}

TEST(GridCells, WidthsOnFirstRowHiddenColumnsAndStretch) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 3);
    grid.Columns()[1].SetVisible(false);
    grid.SetUseFullWidth(true);
    grid.SetWidth(500);
    // The index counts from 0, so this is the third column. It is looked up below in the last row,
    // because an ordinary column has its width in the first row and not in the second.
    grid.SetStretchColumn(2);
    const std::string html = g.Table(grid);
    EXPECT_THAT(CellOf(html, 0, 0), ::testing::HasSubstr(" width=\"80px;\""));
    EXPECT_THAT(CellOf(html, 0, 1), ::testing::Not(::testing::HasSubstr(" width=")));
    // A hidden column still has its cell.
    EXPECT_THAT(CellOf(html, 1, 2), ::testing::HasSubstr("style=\"display:none;\""));
    // The stretched column gets the spare width on every row: 500 - 160.
    EXPECT_THAT(CellOf(html, 2, 2), ::testing::HasSubstr(" width=\"340px;\""));
}

TEST(GridCells, CursorsOfNormalColumns) {
    // An empty string means that no cursor style may appear at all. That holds for crAuto and also
    // for crHandPoint, which is easy to miss because crPointer does write one.
    const std::pair<TIWCursor, const char*> cases[] = {
        {crAuto, ""},
        {crHandPoint, ""},
        {crCrossHair, "cursor:crosshair;"},
        {crDefault, "cursor:default;"},
        {crPointer, "cursor:pointer;"},
        {crMove, "cursor:move;"},
        {crEResize, "cursor:e-resize;"},
        {crNEResize, "cursor:ne-resize;"},
        {crNWResize, "cursor:nw-resize;"},
        {crNResize, "cursor:n-resize;"},
        {crSEResize, "cursor:se-resize;"},
        {crSWResize, "cursor:sw-resize;"},
        {crSResize, "cursor:s-resize;"},
        {crWResize, "cursor:w-resize;"},
        {crText, "cursor:text;"},
        {crWait, "cursor:wait;"},
        {crHelp, "cursor:help;"},
    };
    for (const auto& [cursor, css] : cases) {
        GridRender g;
        TQorAdvWebGrid grid;
        FillGrid(grid, 2, 1);
        grid.Columns()[0].SetCursor(cursor);
        grid.Columns()[1].SetCursor(cursor);
        // The second column gets the same cursor but another type, so one render shows both that a
        // normal column uses the setting and that a URL column ignores it.
        grid.Columns()[1].SetColumnType(ctURL);
        const std::string html = g.Table(grid);
        const std::string cell = CellOf(html, 0, 0);
        if (*css)
            EXPECT_THAT(cell, ::testing::HasSubstr(std::string("style=\"") + css + "\"")) << cell;
        else
            EXPECT_THAT(cell, ::testing::Not(::testing::HasSubstr("cursor:"))) << cell;
        EXPECT_THAT(CellOf(html, 1, 0), ::testing::Not(::testing::HasSubstr("cursor:"))) << "only normal columns";
    }
}

TEST(GridCells, ClientEventByMouseSelect) {
    struct Case {
        TQorMouseSelect mode;
        TQorColumnType type;
        std::string expected;  // "" when no event is written
    };
    // The cell looked at is column 0, row 1, which makes the counting visible. cellclick,
    // cellrowclick and RowCheck take the row first and count from 1, hence 2. RowMove,
    // clientclick, editclick and gridkeydown take column then row from 0, hence 0,1. The two check
    // modes differ in the argument after the callback name: 0 for msRowCheck, 1 for
    // msSingleRowCheck.
    const Case cases[] = {
        {msNone, ctNormal, " onkeydown=\"gridkeydown(GRID1Obj,0,1)\""},
        {msSingleCell, ctNormal, " onclick=\"cellclick(GRID1Obj,2,1, GRID1IWCL);\""},
        {msRow, ctNormal, " onclick=\"cellrowclick(GRID1Obj,2,1,1)\""},
        {msRowCheck, ctNormal, " onclick=\"RowCheck(GRID1Obj,2, GRID1IWCL,0,false);\""},
        {msSingleRowCheck, ctNormal, " onclick=\"RowCheck(GRID1Obj,2, GRID1IWCL,1,false);\""},
        {msMove, ctNormal, " onclick=\"RowMove(GRID1Obj,0,1,GRID1IWCL);\""},
        {msMove, ctLink, ""},
        {msClient, ctNormal, " onclick=\"clientclick(GRID1Obj,0,1)\""},
        {msEdit, ctNormal, " onclick=\"editclick(GRID1Obj,0,1,-1,GRID1IWCL)\""},
        {msRowCheck, ctCheckbox, ""},
    };
    for (const Case& tc : cases) {
        GridRender g;
        TQorAdvWebGrid grid;
        FillGrid(grid, 1, 3);
        grid.SetMouseSelect(tc.mode);
        grid.Columns()[0].SetColumnType(tc.type);
        const std::string cell = CellOf(g.Table(grid), 0, 1);
        // Cuts the text at the end of the opening tag. A link cell has an onclick on the anchor
        // inside it, and that must not count as an event of the cell itself.
        const std::string open = cell.substr(0, cell.find('>'));
        if (tc.expected.empty())
            EXPECT_TRUE(open.find("onclick") == std::string::npos && open.find("onkeydown") == std::string::npos)
                << tc.mode << " " << open;
        else
            EXPECT_THAT(open, ::testing::HasSubstr(tc.expected)) << tc.mode << " " << open;
    }
}

// A row whose cells act on a click has one Tab stop: its first cell with
// such a click, which Enter and Space click.
TEST(GridCells, RowStopOnFirstClickableCell) {
    struct Case {
        TQorMouseSelect mode;
        TQorColumnType first;  // the first column's type
        const char* clientClick;
        int stopColumn;  // -1 when no row has a stop
    };
    // A link or checkbox in the first column handles its own click, so the stop moves on to column
    // 1. In msClient mode the stop depends on the CellClick script: empty text, or nothing but a
    // // comment, gives none. msNone and msEdit have no stop in any row.
    const Case cases[] = {
        {msMove, ctNormal, "", 0},       {msMove, ctLink, "", 1},
        {msSingleCell, ctNormal, "", 0}, {msRow, ctCheckbox, "", 1},
        {msRowCheck, ctNormal, "", 0},   {msClient, ctNormal, "alert(c);", 0},
        {msClient, ctNormal, "", -1},    {msClient, ctNormal, "  // nothing yet", -1},
        {msNone, ctNormal, "", -1},      {msEdit, ctNormal, "", -1},
    };
    for (const Case& tc : cases) {
        GridRender g;
        TQorAdvWebGrid grid;
        FillGrid(grid, 2, 3);
        grid.SetMouseSelect(tc.mode);
        grid.Columns()[0].SetColumnType(tc.first);
        if (*tc.clientClick) grid.ClientEvents().CellClick().Add(tc.clientClick);
        const std::string html = g.Table(grid);
        // Both columns of all three rows are checked, so a second stop in a row fails as surely as
        // a missing one. A stopColumn of -1 equals no column, which sends each cell to the check
        // that there is no tabindex.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 2; ++c) {
                const std::string cell = CellOf(html, c, r);
                const std::string open = cell.substr(0, cell.find('>'));
                if (c == tc.stopColumn)
                    EXPECT_THAT(open,
                                ::testing::HasSubstr(" tabindex=\"0\" role=\"button\" data-gridkey aria-label=\"Row " +
                                                     std::to_string(r + 1) + "\""))
                        << tc.mode << " " << open;
                else
                    EXPECT_THAT(open, ::testing::Not(::testing::HasSubstr("tabindex"))) << tc.mode << " " << open;
            }
        }
    }
}

TEST(GridCells, SelectionHoverAndActiveRowColours) {
    GridRender g;
    EditStateGrid grid;
    FillGrid(grid, 1, 3);
    grid.SetRowSelect(2, true);
    // Colours are held with red in the lowest byte, so 0x0000FF is written as #FF0000. The green
    // used for the active row reads the same in either order and would not show a swap.
    grid.SetSelectColor(0x0000FF);
    grid.SetSelectFontColor(0xFFFFFF);
    grid.SetActiveRowColor(0x00FF00);
    grid.SetHoverColor(0x808080);
    const std::string html = g.Table(grid);
    // No active row is set in this test; row 0 is expected to have the active colour as the grid
    // stands after FillGrid. Row 2 is the selected one, and row 1, being neither, is used for the
    // hover events.
    EXPECT_THAT(CellOf(html, 0, 0), ::testing::HasSubstr("\"  bgcolor=#00FF00"));
    EXPECT_THAT(CellOf(html, 0, 2), ::testing::HasSubstr("\"  bgcolor=#FF0000"));
    EXPECT_THAT(CellOf(html, 0, 2), ::testing::HasSubstr("style=\"color:#FFFFFF;\""));
    EXPECT_THAT(CellOf(html, 0, 1),
                ::testing::HasSubstr(
                    " onmouseover=\"RowHover(GRID1Obj,2,1,true)\" onmouseout=\"RowHover(GRID1Obj,2,1,false)\""));
}

TEST(GridCells, HintsAndCommentsAreEscapedTitles) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 2);
    grid.Columns()[0].SetShowHint(true);
    // The title is built from this text in steps: the tags are dropped, the double quotes turn
    // into single ones, and the result is escaped, so each quote ends up as &#39;. The cell below,
    // which holds only a non-breaking space, has no visible text and gets no title.
    grid.SetCells(0, 0, "<b>Tom &amp; \"Jerry\"</b>");
    grid.SetCells(0, 1, "&nbsp;");
    grid.OnGetCellComment = [](TQorCustomWebGrid&, int r, int c, std::string& v, TColor& color) {
        if (c == 1) {
            // The handler counts rows from 0. Row 1 of the column gets a colour but an empty
            // comment.
            v = r == 0 ? "note \"<x>\"" : "";
            color = 0x0000FF;
        }
    };
    std::string html = g.Table(grid);
    // The cell's visible text, quotes turned single by the tag stripper.
    EXPECT_THAT(CellOf(html, 0, 0), ::testing::HasSubstr(" title=\"Tom &amp; &#39;Jerry&#39;\"")) << CellOf(html, 0, 0);
    EXPECT_THAT(CellOf(html, 0, 1), ::testing::Not(::testing::HasSubstr("title=")));
    // The angle brackets are escaped twice, from < to &lt; to &amp;lt;. After the browser has
    // decoded the attribute, the value still reads &lt;x&gt;, so a script that inserts it as HTML
    // shows the characters instead of creating a tag.
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "class=\"GRID1mytip\" id=\"GRID1mytip\" title=\"note &quot;&amp;lt;x&amp;gt;&quot;\""));
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<canvas id=\"cshape10\" style=\"float:right;\" width=\"5\" height=\"5\"></canvas>"));
    EXPECT_THAT(html, ::testing::HasSubstr("gridDrawShape(\"cshape10\", \"#FF0000\",5)"));

    // The same grid is rendered again with the other display type. The text now sits in a tooltip
    // attribute on the cell, and the position is written counting from 1: row 0, column 1 becomes
    // cellrow 1, cellcol 2, and the popup's class ends in 12.
    grid.CellComment().SetDisplayType(dtOnClick);
    html = g.Table(grid);
    const std::string cell = CellOf(html, 1, 0);
    EXPECT_THAT(
        cell, ::testing::HasSubstr(
                  " class=\"GRID1mytip\" tooltip=\"note &quot;&amp;lt;x&amp;gt;&quot;\" cellrow=\"1\" cellcol=\"2\" "))
        << cell;
    EXPECT_THAT(cell, ::testing::HasSubstr("<div class=\"GRID1mytip12\""));
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

TEST(GridCells, DataButtonsFollowTheEditState) {
    for (TQorGridState state : {gsBrowse, gsEdit}) {
        GridRender g;
        EditStateGrid grid;
        FillGrid(grid, 2, 3);
        grid.Columns()[0].SetColumnType(ctDataButton);
        grid.SetState(state);
        // Row 1 is active, so its button ids end in 1 and cannot be mistaken for the 0 of the
        // grid's own prefix. Row 2 stands for the rows that are not being edited.
        grid.SetActive(1);
        const std::string html = g.Table(grid);
        const std::string active = CellOf(html, 0, 1), other = CellOf(html, 0, 2);
        SCOPED_TRACE(state);
        // Edit and post buttons are both in the markup in either state, and display:none decides
        // which one is seen. While browsing, the active row shows edit and hides post. While
        // editing, it shows post and hides edit, and row 2 hides both, so no second row can be
        // opened.
        if (state == gsBrowse) {
            EXPECT_THAT(active,
                        ::testing::HasSubstr("<BUTTON id=\"G0DBE1\" style=\"width:22px;\" "
                                             "onclick=\"SubmitClick('GRID1','EditRow1G0',false);return false;\""))
                << active;
            EXPECT_THAT(active, ::testing::HasSubstr(
                                    "<BUTTON id=\"G0DBP1\" style=\"display:none;width:22px;\" onclick=\"return "
                                    "G0PostValidate(1)\""));
        } else {
            EXPECT_THAT(active, ::testing::HasSubstr("<BUTTON id=\"G0DBP1\" style=\"width:22px;\"")) << active;
            EXPECT_THAT(active, ::testing::HasSubstr("SubmitClick('GRID1','CancelRow1',false)"));
            EXPECT_THAT(active, ::testing::HasSubstr("<BUTTON id=\"G0DBE1\" style=\"display:none;width:22px;\""));
            EXPECT_THAT(other, ::testing::HasSubstr("<BUTTON id=\"G0DBP2\" style=\"display:none;width:22px;\""));
            EXPECT_THAT(other, ::testing::HasSubstr("<BUTTON id=\"G0DBE2\" style=\"display:none;width:22px;\""));
        }
        EXPECT_EQ(HtmlBalanceFault(html), "");
    }
    // Asynchronous editing calls the client and registers the callbacks.
    GridRender g;
    EditStateGrid grid;
    FillGrid(grid, 1, 2);
    grid.Columns()[0].SetColumnType(ctDataButton);
    // With this set, the buttons call GAEdit and GACancel instead of submitting a command. Those
    // calls need handlers on the server, and rendering is what registers them, so the session is
    // examined after the table has been drawn.
    grid.SetAsyncEdit(true);
    const std::string html = g.Table(grid);
    EXPECT_THAT(html, ::testing::HasSubstr("onclick=\"GAEdit(GRID1Obj,0,GRID1IWCL,true);\""));
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "onclick=\"GACancel(GRID1Obj,0);processAjaxEvent('onCancel', GRID1IWCL,'GRID1.DoAsyncCancel',"
                          "true, null, true);\""));
    for (const char* h : {"GRID1.DoAsyncEdit", "GRID1.DoAsyncCancel", "GRID1.DoAsyncPost"})
        EXPECT_TRUE(g.app.Session().HasCallBack(h)) << h;
}

TEST(GridCells, NodeShownOnlyWhenAllowedAndCallbacksByCellType) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 4, 2);
    grid.Columns()[0].SetColumnType(ctNode);
    grid.Columns()[1].SetColumnType(ctCheckbox);
    grid.Columns()[2].SetColumnType(ctButton);
    grid.Columns()[2].SetButtonText("Go & see");
    grid.Columns()[3].SetColumnType(ctLinkField);
    // This event counts rows from 1: refusing row 2 blanks the cell at index 1, while index 0
    // keeps its Toggle call with the argument 1.
    grid.OnNodeShow = [](TQorCustomWebGrid&, int row, bool& show) { show = row != 2; };
    // Empty handlers are enough here, because what counts is that one is assigned, not what it
    // does.
    grid.OnAsyncCheckClick = [](TQorCustomWebGrid&, TStringList&, int, int) {};
    grid.OnAsyncButtonClick = [](TQorCustomWebGrid&, TStringList&, int, int) {};
    grid.OnAsyncRowSelect = [](TQorCustomWebGrid&, TStringList&, int, bool) {};
    grid.SetAsyncActiveRowMove(true);
    grid.SetRowSelect(0, true);
    const std::string html = g.Table(grid);
    EXPECT_THAT(CellOf(html, 0, 0), ::testing::HasSubstr("Toggle(GRID1Obj,1)"));
    EXPECT_THAT(CellOf(html, 0, 1), ::testing::HasSubstr(">&nbsp;</TD>"));
    EXPECT_THAT(
        CellOf(html, 1, 0),
        ::testing::HasSubstr("onclick=\"RowClick(GRID1Obj,this,1,4,2,true,GRID1IWCL)\"   CHECKED id=\"G0CK1R0\""))
        << CellOf(html, 1, 0);
    EXPECT_THAT(CellOf(html, 2, 0), ::testing::HasSubstr("VALUE=\"Go &amp; see\""));
    for (const char* h :
         {"GRID1.DoAsyncCheckClick", "GRID1.DoAsyncButtonClick", "GRID1.DoAsyncRowSelect", "GRID1.DoAsyncGotoRow"})
        EXPECT_TRUE(g.app.Session().HasCallBack(h)) << h;
    // No OnAsyncLinkClick handler was assigned, so its callback must be absent. The ctLinkField
    // column does not bring it in by itself.
    EXPECT_FALSE(g.app.Session().HasCallBack("GRID1.DoAsyncLinkClick"));
}

TEST(GridCells, DetailRowsWithTemplatesAndNestedGrids) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 3);
    grid.Columns()[0].SetDetailTemplate("<i>detail</i>");
    // Gives the detail cell its colspan of 2 and its width: two columns of 80px make the 160px
    // expected below.
    grid.Columns()[0].SetDetailSpan(2);
    // The state is indexed from 0 and the element ids from 1, so opening row 1 shows G0DET2 while
    // G0DET1 stays at display:none.
    grid.SetDetailState(1, true);
    grid.SetDetailRowShow(dsServerOpen);
    std::string html = g.Table(grid);
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<TR id=\"G0DET1\" style=\"padding:3px;display:none\"><TD colspan=\"2\" style=\"border:0px;"
                          "width:160px;\">"))
        << html;
    EXPECT_THAT(html, ::testing::HasSubstr("<TR id=\"G0DET2\" style=\"padding:3px;display:;height:0px\">"));
    EXPECT_THAT(html, ::testing::HasSubstr("<i>detail</i>"));

    TQorAdvDetailWebGrid nested;
    FillGrid(nested, 2, 2);
    nested.SetName("Nested");
    nested.Controller().SetPosition(cpNone);
    // The grid is given a pointer to the nested grid, so that object has to stay alive through the
    // renders below. One object is drawn once for each of the three rows.
    grid.SetDetailGrid(&nested);
    grid.SetDetailRowShow(dsNormal);
    html = g.Table(grid);
    EXPECT_EQ(CountOf(html, "<TABLE id=\"NESTED_\""), 3u);  // one per row
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"G1row1\""));
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"G3row2\""));
    // The copies carry the ids G1 to G3, so their elements do not clash with each other or with
    // the outer G0. The number is changed just for the drawing and must be back at 0 afterwards.
    EXPECT_EQ(nested.ID(), 0);
    EXPECT_EQ(HtmlBalanceFault(html), "");

    // A scrolling detail grid is given its full height, and scrolls inside
    // it; without one it keeps its own height.
    nested.Scroll().SetStyle(scAuto);
    nested.SetHeight(90);
    html = g.Table(grid);
    EXPECT_EQ(nested.Height(), 90);
    // Rendering writes this value into the nested grid's Height, replacing the 90 set before, and
    // the change is still there after the call. Before a full height was given, the same render
    // left 90 alone.
    nested.SetFullHeight(150);
    html = g.Table(grid);
    EXPECT_EQ(nested.Height(), 150);
    EXPECT_TRUE(nested.UseFullHeight());
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"NESTEDdiv1\" onScroll=\"SyncScroll(NESTEDObj,this)\" style=\"height:"))
        << html;
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

class GridCellPictures : public ::testing::Test {
protected:
    // Points the global server controller at the one in this fixture. TearDown has to clear it,
    // because the member g is destroyed after each test and the global would be left pointing at a
    // dead object.
    void SetUp() override { SetGServerController(&g.app.Controller()); }
    void TearDown() override { SetGServerController(nullptr); }
    test::GridRender g;
};

TEST_F(GridCellPictures, ImageListCellsIndicatorAndClicks) {
    TImageList images(2, 2);
    TRasterImage red(2, 2);
    // Sets bytes 0 and 3 of each four-byte pixel, which are red and alpha; the four passes cover
    // the 2 by 2 picture.
    for (int i = 0; i < 4; ++i) red.Pixels[i * 4] = 255, red.Pixels[i * 4 + 3] = 255;
    images.Add(red);
    TQorAdvWebGrid grid;
    test::FillGrid(grid, 3, 3);
    grid.SetImages(&images);
    grid.Columns()[0].SetColumnType(ctDataImage);
    // Both kinds of quote are included because the text lands in a JavaScript string inside an
    // HTML attribute. Each quote needs a backslash for the script and an entity for the attribute,
    // so ' becomes \&#39; and the browser hands \' to the script.
    grid.Columns()[0].SetClickConfirm("Sure? It's \"final\"");
    grid.Columns()[1].SetColumnType(ctImage);
    grid.Columns()[1].SetImageIndex(0);
    grid.Columns()[2].SetColumnType(ctRowIndicator);
    grid.Indicators().SetBrowseURL("browse.png");
    grid.SetCells(0, 0, "0");
    grid.SetCells(0, 1, "5");
    grid.SetCells(0, 2, "junk");
    grid.OnImageClick = [](TQorCustomWebGrid&, int, int) {};
    // The handler can replace the column's index by writing to the reference, and -1 means no
    // picture. Rows count from 0 here, so r == 2 blanks the third row, unlike OnNodeShow, which
    // counts from 1.
    grid.OnGetImageIdx = [](TQorCustomWebGrid&, int r, int c, int& index) {
        if (c == 1 && r == 2) index = -1;
    };
    const std::string html = g.Table(grid);
    const std::string first = CellOf(html, 0, 0);
    EXPECT_THAT(first, ::testing::HasSubstr(
                           "<a href=\"#\" onclick=\"ImgClick(GRID1Obj,0,0,'Sure? It\\&#39;s \\&quot;final\\&quot;',"
                           "GRID1IWCL)\"><IMG src=\"/"))
        << first;
    EXPECT_THAT(CellOf(html, 0, 1), ::testing::HasSubstr(">&nbsp;</TD>"));  // index beyond the list
    EXPECT_THAT(CellOf(html, 0, 2), ::testing::HasSubstr("<IMG src=\"/"));  // not a number reads as 0
    EXPECT_THAT(CellOf(html, 1, 1), ::testing::HasSubstr("<IMG src=\"/"));
    EXPECT_THAT(CellOf(html, 1, 2), ::testing::HasSubstr(">&nbsp;</TD>"));  // the event's index
    EXPECT_THAT(CellOf(html, 2, 0), ::testing::HasSubstr("<IMG src=\"browse.png\""));
    EXPECT_THAT(CellOf(html, 2, 1), ::testing::HasSubstr(">&nbsp;</TD>"));  // not the active row
    EXPECT_EQ(HtmlBalanceFault(html), "");
    grid.SetImages(nullptr);
}

// One image of the list in two columns: one file, and each column's tag
// names and sizes it, whichever column drew it first.
TEST_F(GridCellPictures, ImageInTwoColumnsNamedByEach) {
    TImageList images(2, 2);
    images.Add(TRasterImage(2, 2));
    TQorAdvWebGrid grid;
    test::FillGrid(grid, 3, 1);
    grid.SetImages(&images);
    grid.Columns()[0].SetColumnType(ctImage);
    grid.Columns()[0].SetTitle("Flag");
    grid.Columns()[0].SetImageIndex(0);
    grid.Columns()[1].SetColumnType(ctImage);
    grid.Columns()[1].SetImageIndex(0);
    grid.Columns()[1].SetTitle("Mark");
    grid.Columns()[1].SetImageWidth(20);
    grid.Columns()[1].SetImageHeight(10);
    // The second round draws from a cache that the first has filled. A title or size stored with
    // the cached picture would then turn up in the wrong column.
    for (int round = 0; round < 2; ++round) {
        const std::string html = g.Table(grid);
        // Returns the tag from "<IMG" up to, but not including, its ">", or an empty string if the
        // cell has no picture.
        auto img = [&](int c) {
            const std::string cell = CellOf(html, c, 0);
            const std::size_t at = cell.find("<IMG");
            return at == std::string::npos ? std::string() : cell.substr(at, cell.find('>', at) - at);
        };
        const std::string flag = img(0), mark = img(1);
        EXPECT_THAT(flag, ::testing::HasSubstr("alt=\"Flag\"")) << round << flag;
        // Column 0 sets no picture size, so a width here could only have come from column 1.
        EXPECT_THAT(flag, ::testing::Not(::testing::HasSubstr("width="))) << round;
        EXPECT_THAT(mark, ::testing::HasSubstr("alt=\"Mark\"")) << round << mark;
        EXPECT_THAT(mark, ::testing::HasSubstr("width=\"20\"")) << round;
        auto src = [](const std::string& cell) {
            const std::size_t at = cell.find("src=\"");
            return at == std::string::npos ? std::string() : cell.substr(at, cell.find('"', at + 5) - at);
        };
        // Has to come before the comparison, since two cells without a picture would give two
        // equal empty strings.
        EXPECT_FALSE(src(flag).empty());
        EXPECT_EQ(src(flag), src(mark));
    }
    // Two rounds of two columns draw the picture four times, yet leave a single entry.
    EXPECT_EQ(grid.ImageCache().size(), 1u);
    grid.SetImages(nullptr);
}

// Every picture the grid draws has an alternative text, as Python's HTML
// parser reads it: a button's names what it does, an indicator's the state
// it shows, a cell picture's its column.
TEST_F(GridCellPictures, EveryPictureHasItsAlternativeText) {
    TImageList images(2, 2);
    images.Add(TRasterImage(2, 2));
    using Setup = std::function<std::string(EditStateGrid&)>;
    auto table = [&](EditStateGrid& grid) { return g.Table(grid); };
    auto indicator = [&](TQorGridState state) {
        // The state is copied because the returned function runs after this call has ended. The
        // names taken by reference, such as table, are locals of the test and live until the loop
        // is done.
        return [&, state](EditStateGrid& grid) {
            grid.Columns()[0].SetColumnType(ctRowIndicator);
            grid.Indicators().SetBrowseURL("browse.png");
            grid.Indicators().SetEditURL("edit.png");
            grid.Indicators().SetInsertURL("insert.png");
            grid.SetState(state);
            return table(grid);
        };
    };
    // The second parameter is the last step: it may change the grid further and returns the
    // markup. Cases with nothing to add pass table itself.
    auto dataButtons = [&](TQorGridState state, const Setup& more) {
        return [&, state, more](EditStateGrid& grid) {
            grid.Columns()[0].SetColumnType(ctDataButton);
            grid.Columns()[0].SetDataButtonType(dbtImage);
            grid.Glyphs().SetPostButtonURL("post.png");
            grid.Glyphs().SetCancelButtonURL("cancel.png");
            grid.Glyphs().SetEditButtonURL("editbtn.png");
            grid.SetState(state);
            return more(grid);
        };
    };
    auto pager = [&](const std::function<void(TQorAdvWebGrid&)>& more) {
        return [&, more](EditStateGrid& grid) {
            // One row per page on a three-row grid leaves a following page, so the pager has a
            // Next button to draw.
            grid.SetRowCount(1);
            grid.Controller().SetPager(cpPrevNext);
            grid.Controller().SetPagerType(cptImage);
            grid.Controller().SetImgNextURL("next.png");
            more(grid);
            // The table is drawn for its effect on the grid and its markup is dropped. What the
            // case examines is the pager, rendered separately on the next line.
            table(grid);
            return g.app.InSession([&] { return grid.RenderController(true, true); });
        };
    };
    auto sorted = [&](TSortDirection direction) {
        return [&, direction](EditStateGrid& grid) {
            grid.SortSettings().SetShow(true);
            grid.SortSettings().SetColumn(0);
            grid.SortSettings().SetDirection(direction);
            // Both addresses are set whatever the direction, so a case also shows that the picture
            // is chosen by the direction and not by which address exists.
            grid.SortSettings().SetAscendingURL("asc.png");
            grid.SortSettings().SetDescendingURL("desc.png");
            return table(grid);
        };
    };
    // Wraps render calls that a case makes directly on the grid, so that they too run within the
    // application's session.
    auto inSession = [&](const Setup& render) {
        return [&, render](EditStateGrid& grid) { return g.app.InSession([&] { return render(grid); }); };
    };
    struct Case {
        const char* what;
        Setup render;
        const char* src;  // a part of the picture's address
        // The text after entities are decoded, compared in full. A column title of "<b>Flag</b>
        // &amp; size" therefore has to arrive as "Flag & size", with the tags gone.
        const char* alt;
    };
    const std::vector<Case> cases = {
        {"row indicator, browsing", indicator(gsBrowse), "browse.png", "Current row"},
        {"row indicator, editing", indicator(gsEdit), "edit.png", "Row in edit"},
        {"row indicator, inserting", indicator(gsInsert), "insert.png", "New row"},
        {"picture cell: its column",
         [&](EditStateGrid& grid) {
             grid.Columns()[0].SetColumnType(ctImage);
             grid.Columns()[0].SetTitle("<b>Flag</b> &amp; size");
             grid.SetCells(0, 0, "flag.png");
             return table(grid);
         },
         "flag.png", "Flag & size"},
        {"image list cell: its column",
         [&](EditStateGrid& grid) {
             grid.SetImages(&images);
             grid.Columns()[1].SetColumnType(ctImage);
             grid.Columns()[1].SetImageIndex(0);
             std::string html = table(grid);
             grid.SetImages(nullptr);
             return html;
         },
         "/cache/", "Col 1"},
        {"sorted ascending", sorted(sdAscending), "asc.png", "Sorted ascending"},
        {"sorted descending", sorted(sdDescending), "desc.png", "Sorted descending"},
        {"pager: its text", pager([](TQorAdvWebGrid&) {}), "next.png", "Next"},
        {"pager: its hint", pager([](TQorAdvWebGrid& grid) { grid.Controller().SetHintNext("Onwards"); }), "next.png",
         "Onwards"},
        {"pager: neither", pager([](TQorAdvWebGrid& grid) { grid.Controller().SetTextNext(""); }), "next.png",
         "Next page"},
        {"post button", dataButtons(gsEdit, table), "post.png", "Post"},
        {"cancel button", dataButtons(gsEdit, table), "cancel.png", "Cancel"},
        {"edit button: its hint",
         dataButtons(gsBrowse,
                     [&](EditStateGrid& grid) {
                         grid.Glyphs().SetEditHint("Change <it>");
                         return table(grid);
                     }),
         "editbtn.png", "Change <it>"},
        {"detail row closed",
         [&](EditStateGrid& grid) {
             grid.Nodes().SetNodeOpenURL("open.gif");
             grid.Nodes().SetNodeClosedURL("close.gif");
             return grid.RenderNodeToggle(1, "Toggle");
         },
         "open.gif", "Show details"},
        {"detail row open",
         [&](EditStateGrid& grid) {
             // The setup is the same as in the case before: the toggle's markup holds both
             // pictures, and the two cases differ in the one they look for. The picture under
             // NodeOpenURL belongs to a closed row, hence "Show details".
             grid.Nodes().SetNodeOpenURL("open.gif");
             grid.Nodes().SetNodeClosedURL("close.gif");
             return grid.RenderNodeToggle(1, "Toggle");
         },
         "close.gif", "Hide details"},
        {"check on",
         [&](EditStateGrid& grid) {
             grid.SetCheckTruePictureURL("on.gif");
             grid.SetCheckFalsePictureURL("off.gif");
             return grid.RenderImageCheckToggle(1, 0, "CToggle", true);
         },
         "on.gif", "Checked"},
        {"check off",
         [&](EditStateGrid& grid) {
             // The checked state passed below is true in this case as well. Both pictures are in
             // the markup, and each has to describe the state it stands for, not the current one.
             grid.SetCheckTruePictureURL("on.gif");
             grid.SetCheckFalsePictureURL("off.gif");
             return grid.RenderImageCheckToggle(1, 0, "CToggle", true);
         },
         "off.gif", "Not checked"},
        {"spin up, cached picture", inSession([&](EditStateGrid& grid) {
             // A picture loaded from bytes has no address of its own, so it is expected under
             // "/cache/". The down button gets a plain address, which keeps the two apart when the
             // result is searched.
             TIPicture up;
             TStringStream bytes(EncodePng(TRasterImage(3, 3)));
             up.LoadFromStream(&bytes);
             grid.Glyphs().SetSpinEditButtonUpImage(up);
             grid.Glyphs().SetSpinEditButtonDownImageURL("down.gif");
             return grid.RenderSpinEditor("S", 5, 60, taLeftJustify, "1", clWindow, 9, 0, true, "", false);
         }),
         "/cache/", "Step up"},
        {"spin down", inSession([&](EditStateGrid& grid) {
             grid.Glyphs().SetSpinEditButtonDownImageURL("down.gif");
             return grid.RenderSpinEditor("S", 5, 60, taLeftJustify, "1", clWindow, 9, 0, true, "", false);
         }),
         "down.gif", "Step down"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A new grid for each case keeps addresses and states from one setup out of the next.
        EditStateGrid grid;
        FillGrid(grid, 2, 3);
        const std::string html = tc.render(grid);
        const std::vector<test::PictureTag> pictures = test::PicturesOf(html);
        bool found = false;
        for (const test::PictureTag& p : pictures) {
            // Applies to all pictures in the markup, including those the case does not name, so an
            // extra picture without alternative text fails too.
            EXPECT_TRUE(p.hasAlt) << p.src;
            if (p.src.find(tc.src) == std::string::npos) continue;
            found = true;
            EXPECT_EQ(p.alt, tc.alt) << p.src;
        }
        // Without this, a setup that drew no matching picture would pass, since the comparison in
        // the loop would never run.
        EXPECT_TRUE(found) << html;
    }
}

}  // namespace
}  // namespace qor
