// Body cells: attributes, client events by mouse-selection mode, content by
// column type, comments and hints, data buttons by edit state, and the
// callbacks the cells register.
#include <gtest/gtest.h>

#include "grid/IWAdvWebGrid.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWServerController.h"
#include "tests/grid/RenderTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::FillGrid;
using test::GridRender;
using test::HtmlBalanceFault;

// A string grid whose state a test may set (edit state of the active row).
struct StateGrid : TQorAdvWebGrid {
    void SetState(TQorGridState s) { FGridState = s; }
    void SetActive(int row) { FActiveRow = row; }
};

// The markup of the body cell of column c, row r (0-based) of a rendered
// table: from its "<TD" to its "</TD>" (cells hold no nested cells here).
std::string CellOf(const std::string& html, int c, int r) {
    const std::string id = "id=\"G0c" + std::to_string(c + 1) + "r" + std::to_string(r + 1) + "\"";
    const size_t at = html.find(id);
    if (at == std::string::npos) return {};
    const size_t open = html.rfind("<TD", at);
    const size_t close = html.find("</TD>", at);
    return html.substr(open, close + 5 - open);
}

TEST(GridCells, ContentByColumnType) {
    struct Case {
        TQorColumnType type;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {ctNormal, "<b>author</b>", "<DIV style=\"width:100%;\" id=\"G0D0C0\"><b>author</b></DIV>"},
        {ctURL, "example.com/a?b=1&amp;c=2",
         "<A href=\"http://example.com/a?b=1&amp;c=2\" target=\"_blank\" id=\"G0D0C0\">"},
        {ctURL, "HTTP://x.org", "<A href=\"HTTP://x.org\" target=\"_blank\""},
        {ctURL, "https://x.org", "<A href=\"https://x.org\" target=\"_blank\""},
        {ctURL, "javascript:alert(1)//http://x", "<A href=\"http://javascript:alert(1)//http://x\""},
        {ctURL, "a\"onmouseover=\"alert(1)", "<A href=\"http://a&quot;onmouseover=&quot;alert(1)\""},
        {ctEmail, "me@x.org", "<A  href=\"mailto:me@x.org\"  id=\"G0D0C0\">"},
        {ctProgress, "50", "background-color:#FF0000;width:40px\">"},
        {ctProgress, "150", "width:80px\">"},
        {ctProgress, "-20", "width:0px\">"},
        {ctProgress, "25abc", "width:20px\">"},
        {ctProgress, "", "width:0px\">"},
        {ctPassword, "s\xC3\xA9" "cret", ">******</DIV>"},
        {ctDataCheckbox, "TRUE", "<INPUT TYPE=\"CHECKBOX\" id=\"G0D0C0\" DISABLED  CHECKED>"},
        {ctDataCheckbox, "no", "<INPUT TYPE=\"CHECKBOX\" id=\"G0D0C0\" DISABLED >"},
        {ctLink, "go", "onclick=\"LnkClick(GRID1Obj,0,0,GRID1IWCL)\">go</A>"},
        {ctLinkField, "go", "onclick=\"RowMove(GRID1Obj,0,0,GRID1IWCL);\">go</A>"},
        {ctRadioButton, "x", "<INPUT TYPE=\"RADIO\" ID=\"G0RADC0R0\" NAME=\"C0\" onclick=\"RadioClick(GRID1Obj,this,1,1,0)\" "},
        {ctImage, "pic.png", "<img src=\"pic.png\" border=0>"},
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
        EXPECT_NE(cell.find(tc.expected), std::string::npos) << tc.type << " " << tc.text << "\n" << cell;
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
    grid.SetPage(2);
    const std::string html = g.Table(grid);
    EXPECT_NE(CellOf(html, 0, 0).find(">21</DIV>"), std::string::npos);
    EXPECT_NE(CellOf(html, 1, 9).find(">30</A>"), std::string::npos);
}

TEST(GridCells, WidthsOnFirstRowHiddenColumnsAndStretch) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 3);
    grid.Columns()[1].SetVisible(false);
    grid.SetUseFullWidth(true);
    grid.SetWidth(500);
    grid.SetStretchColumn(2);
    const std::string html = g.Table(grid);
    EXPECT_NE(CellOf(html, 0, 0).find(" width=\"80px;\""), std::string::npos);
    EXPECT_EQ(CellOf(html, 0, 1).find(" width="), std::string::npos);
    // A hidden column still has its cell.
    EXPECT_NE(CellOf(html, 1, 2).find("style=\"display:none;\""), std::string::npos);
    // The stretched column gets the spare width on every row: 500 - 160.
    EXPECT_NE(CellOf(html, 2, 2).find(" width=\"340px;\""), std::string::npos);
}

TEST(GridCells, CursorsOfNormalColumns) {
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
        grid.Columns()[1].SetColumnType(ctURL);
        const std::string html = g.Table(grid);
        const std::string cell = CellOf(html, 0, 0);
        if (*css)
            EXPECT_NE(cell.find(std::string("style=\"") + css + "\""), std::string::npos) << cell;
        else
            EXPECT_EQ(cell.find("cursor:"), std::string::npos) << cell;
        EXPECT_EQ(CellOf(html, 1, 0).find("cursor:"), std::string::npos) << "only normal columns";
    }
}

TEST(GridCells, ClientEventByMouseSelect) {
    struct Case {
        TQorMouseSelect mode;
        TQorColumnType type;
        std::string expected;  // "" when no event is written
    };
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
        const std::string open = cell.substr(0, cell.find('>'));
        if (tc.expected.empty())
            EXPECT_TRUE(open.find("onclick") == std::string::npos && open.find("onkeydown") == std::string::npos)
                << tc.mode << " " << open;
        else
            EXPECT_NE(open.find(tc.expected), std::string::npos) << tc.mode << " " << open;
    }
}

TEST(GridCells, SelectionHoverAndActiveRowColours) {
    GridRender g;
    StateGrid grid;
    FillGrid(grid, 1, 3);
    grid.SetRowSelect(2, true);
    grid.SetSelectColor(0x0000FF);
    grid.SetSelectFontColor(0xFFFFFF);
    grid.SetActiveRowColor(0x00FF00);
    grid.SetHoverColor(0x808080);
    const std::string html = g.Table(grid);
    EXPECT_NE(CellOf(html, 0, 0).find("\"  bgcolor=#00FF00"), std::string::npos);
    EXPECT_NE(CellOf(html, 0, 2).find("\"  bgcolor=#FF0000"), std::string::npos);
    EXPECT_NE(CellOf(html, 0, 2).find("style=\"color:#FFFFFF;\""), std::string::npos);
    EXPECT_NE(CellOf(html, 0, 1).find(" onmouseover=\"RowHover(GRID1Obj,2,1,true)\" onmouseout=\"RowHover(GRID1Obj,2,1,false)\""),
              std::string::npos);
}

TEST(GridCells, HintsAndCommentsAreEscapedTitles) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 2);
    grid.Columns()[0].SetShowHint(true);
    grid.SetCells(0, 0, "<b>Tom &amp; \"Jerry\"</b>");
    grid.SetCells(0, 1, "&nbsp;");
    grid.OnGetCellComment = [](TQorCustomWebGrid&, int r, int c, std::string& v, TColor& color) {
        if (c == 1) {
            v = r == 0 ? "note \"<x>\"" : "";
            color = 0x0000FF;
        }
    };
    std::string html = g.Table(grid);
    // The cell's visible text, quotes turned single by the tag stripper.
    EXPECT_NE(CellOf(html, 0, 0).find(" title=\"Tom &amp; &#39;Jerry&#39;\""), std::string::npos) << CellOf(html, 0, 0);
    EXPECT_EQ(CellOf(html, 0, 1).find("title="), std::string::npos);
    EXPECT_NE(html.find("class=\"GRID1mytip\" id=\"GRID1mytip\" title=\"note &quot;&amp;lt;x&amp;gt;&quot;\""), std::string::npos);
    EXPECT_NE(html.find("<canvas id=\"cshape10\" style=\"float:right;\" width=\"5\" height=\"5\"></canvas>"),
              std::string::npos);
    EXPECT_NE(html.find("gridDrawShape(\"cshape10\", \"#FF0000\",5)"), std::string::npos);

    grid.CellComment().SetDisplayType(dtOnClick);
    html = g.Table(grid);
    const std::string cell = CellOf(html, 1, 0);
    EXPECT_NE(cell.find(" class=\"GRID1mytip\" tooltip=\"note &quot;&amp;lt;x&amp;gt;&quot;\" cellrow=\"1\" cellcol=\"2\" "),
              std::string::npos)
        << cell;
    EXPECT_NE(cell.find("<div class=\"GRID1mytip12\""), std::string::npos);
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

TEST(GridCells, DataButtonsFollowTheEditState) {
    for (TQorGridState state : {gsBrowse, gsEdit}) {
        GridRender g;
        StateGrid grid;
        FillGrid(grid, 2, 3);
        grid.Columns()[0].SetColumnType(ctDataButton);
        grid.SetState(state);
        grid.SetActive(1);
        const std::string html = g.Table(grid);
        const std::string active = CellOf(html, 0, 1), other = CellOf(html, 0, 2);
        SCOPED_TRACE(state);
        if (state == gsBrowse) {
            EXPECT_NE(active.find("<BUTTON id=\"G0DBE1\" style=\"\" style=\"width:22px;\" "
                                  "onclick=\"SubmitClick('GRID1','EditRow1G0',false);return false;\""),
                      std::string::npos)
                << active;
            EXPECT_NE(active.find("<BUTTON id=\"G0DBP1\" style=\"display:none;width:22px;\" onclick=\"return "
                                  "G0PostValidate(1)\""),
                      std::string::npos);
        } else {
            EXPECT_NE(active.find("<BUTTON id=\"G0DBP1\" style=\"width:22px;\""), std::string::npos) << active;
            EXPECT_NE(active.find("SubmitClick('GRID1','CancelRow1',false)"), std::string::npos);
            EXPECT_NE(active.find("<BUTTON id=\"G0DBE1\" style=\"display:none;\""), std::string::npos);
            EXPECT_NE(other.find("<BUTTON id=\"G0DBP2\" style=\"display:none;width:22px;\""), std::string::npos);
            EXPECT_NE(other.find("<BUTTON id=\"G0DBE2\" style=\"display:none;\""), std::string::npos);
        }
        EXPECT_EQ(HtmlBalanceFault(html), "");
    }
    // Asynchronous editing calls the client and registers the callbacks.
    GridRender g;
    StateGrid grid;
    FillGrid(grid, 1, 2);
    grid.Columns()[0].SetColumnType(ctDataButton);
    grid.SetAsyncEdit(true);
    const std::string html = g.Table(grid);
    EXPECT_NE(html.find("onclick=\"GAEdit(GRID1Obj,0,GRID1IWCL,true);\""), std::string::npos);
    EXPECT_NE(html.find("onclick=\"GACancel(GRID1Obj,0);processAjaxEvent('onCancel', GRID1IWCL,'GRID1.DoAsyncCancel',"
                        "true, null, true);\""),
              std::string::npos);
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
    grid.OnNodeShow = [](TQorCustomWebGrid&, int row, bool& show) { show = row != 2; };
    grid.OnAsyncCheckClick = [](TQorCustomWebGrid&, TStringList&, int, int) {};
    grid.OnAsyncButtonClick = [](TQorCustomWebGrid&, TStringList&, int, int) {};
    grid.OnAsyncRowSelect = [](TQorCustomWebGrid&, TStringList&, int, bool) {};
    grid.SetAsyncActiveRowMove(true);
    grid.SetRowSelect(0, true);
    const std::string html = g.Table(grid);
    EXPECT_NE(CellOf(html, 0, 0).find("Toggle(GRID1Obj,1)"), std::string::npos);
    EXPECT_NE(CellOf(html, 0, 1).find(">&nbsp;</TD>"), std::string::npos);
    EXPECT_NE(CellOf(html, 1, 0).find("onclick=\"RowClick(GRID1Obj,this,1,4,2,true,GRID1IWCL)\"   CHECKED id=\"G0CK1R0\""),
              std::string::npos)
        << CellOf(html, 1, 0);
    EXPECT_NE(CellOf(html, 2, 0).find("VALUE=\"Go &amp; see\""), std::string::npos);
    for (const char* h : {"GRID1.DoAsyncCheckClick", "GRID1.DoAsyncButtonClick", "GRID1.DoAsyncRowSelect",
                          "GRID1.DoAsyncGotoRow"})
        EXPECT_TRUE(g.app.Session().HasCallBack(h)) << h;
    EXPECT_FALSE(g.app.Session().HasCallBack("GRID1.DoAsyncLinkClick"));
}

TEST(GridCells, DetailRowsWithTemplatesAndNestedGrids) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 3);
    grid.Columns()[0].SetDetailTemplate("<i>detail</i>");
    grid.Columns()[0].SetDetailSpan(2);
    grid.SetDetailState(1, true);
    grid.SetDetailRowShow(dsServerOpen);
    std::string html = g.Table(grid);
    EXPECT_NE(html.find("<TR id=\"G0DET1\" style=\"padding:3px;display:none\"><TD colspan=\"2\" style=\"border:0px;"
                        "width:160px;\">"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<TR id=\"G0DET2\" style=\"padding:3px;display:;height:0px\">"), std::string::npos);
    EXPECT_NE(html.find("<i>detail</i>"), std::string::npos);

    TQorAdvDetailWebGrid nested;
    FillGrid(nested, 2, 2);
    nested.SetName("Nested");
    nested.Controller().SetPosition(cpNone);
    grid.SetDetailGrid(&nested);
    grid.SetDetailRowShow(dsNormal);
    html = g.Table(grid);
    EXPECT_EQ(CountOf(html, "<TABLE id=\"NESTED_\""), 3u);  // one per row
    EXPECT_NE(html.find("id=\"G1row1\""), std::string::npos);
    EXPECT_NE(html.find("id=\"G3row2\""), std::string::npos);
    EXPECT_EQ(nested.ID(), 0);
    EXPECT_EQ(HtmlBalanceFault(html), "");

    // A scrolling detail grid is given its full height, and scrolls inside
    // it; without one it keeps its own height.
    nested.Scroll().SetStyle(scAuto);
    nested.SetHeight(90);
    html = g.Table(grid);
    EXPECT_EQ(nested.Height(), 90);
    nested.SetFullHeight(150);
    html = g.Table(grid);
    EXPECT_EQ(nested.Height(), 150);
    EXPECT_TRUE(nested.UseFullHeight());
    EXPECT_NE(html.find("id=\"NESTEDdiv1\" onScroll=\"SyncScroll(NESTEDObj,this)\" style=\"height:"),
              std::string::npos)
        << html;
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

class GridCellPictures : public ::testing::Test {
protected:
    void SetUp() override { SetGServerController(&g.app.Controller()); }
    void TearDown() override { SetGServerController(nullptr); }
    test::GridRender g;
};

TEST_F(GridCellPictures, ImageListCellsIndicatorAndClicks) {
    TImageList images(2, 2);
    TRasterImage red(2, 2);
    for (int i = 0; i < 4; ++i) red.Pixels[i * 4] = 255, red.Pixels[i * 4 + 3] = 255;
    images.Add(red);
    TQorAdvWebGrid grid;
    test::FillGrid(grid, 3, 3);
    grid.SetImages(&images);
    grid.Columns()[0].SetColumnType(ctDataImage);
    grid.Columns()[0].SetClickConfirm("Sure? It's \"final\"");
    grid.Columns()[1].SetColumnType(ctImage);
    grid.Columns()[1].SetImageIndex(0);
    grid.Columns()[2].SetColumnType(ctRowIndicator);
    grid.Indicators().SetBrowseURL("browse.png");
    grid.SetCells(0, 0, "0");
    grid.SetCells(0, 1, "5");
    grid.SetCells(0, 2, "junk");
    grid.OnImageClick = [](TQorCustomWebGrid&, int, int) {};
    grid.OnGetImageIdx = [](TQorCustomWebGrid&, int r, int c, int& index) {
        if (c == 1 && r == 2) index = -1;
    };
    const std::string html = g.Table(grid);
    const std::string first = CellOf(html, 0, 0);
    EXPECT_NE(first.find("<a href=\"#\" onclick=\"ImgClick(GRID1Obj,0,0,'Sure? It\\&#39;s \\&quot;final\\&quot;',"
                         "GRID1IWCL)\"><IMG src=\"/"),
              std::string::npos)
        << first;
    EXPECT_NE(CellOf(html, 0, 1).find(">&nbsp;</TD>"), std::string::npos);  // index beyond the list
    EXPECT_NE(CellOf(html, 0, 2).find("<IMG src=\"/"), std::string::npos);  // not a number reads as 0
    EXPECT_NE(CellOf(html, 1, 1).find("<IMG src=\"/"), std::string::npos);
    EXPECT_NE(CellOf(html, 1, 2).find(">&nbsp;</TD>"), std::string::npos);  // the event's index
    EXPECT_NE(CellOf(html, 2, 0).find("<IMG src=\"browse.png\""), std::string::npos);
    EXPECT_NE(CellOf(html, 2, 1).find(">&nbsp;</TD>"), std::string::npos);  // not the active row
    EXPECT_EQ(HtmlBalanceFault(html), "");
    grid.SetImages(nullptr);
}

}  // namespace
}  // namespace qor
