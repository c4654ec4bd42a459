// The grid table and page render: structure, paging, the state statement,
// the start-up statements, callbacks and script files, escaping of outside
// texts, and the nesting of the markup as an HTML tokenizer sees it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "grid/StringGrid.h"
#include "platform/web/IWApplication.h"
#include "tests/grid/RenderTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::FillGrid;
using test::GridRender;
using test::HtmlBalanceFault;
using test::ScriptSyntaxFault;

// Thirty rows at five per page give 6 pages. The page argument in the script calls is zero-based
// while captions are one-based, so the first page is drawn as a disabled "1" and the loop expects
// GASGoto(..., 1, ...) under the caption "2", up to 5 under "6".
TEST(GridTable, ThirtyRowsFivePerPageWithPageButtons) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 30);
    grid.SetRowCount(5);
    grid.Controller().SetPager(cpPageList);
    grid.Controller().SetPagerType(cptButton);
    grid.Controller().SetMaxPages(5);
    grid.Controller().SetIndicatorType(itPageNr);
    grid.Controller().SetPosition(cpBoth);
    const std::string html = g.Table(grid);

    // The 4 reaches the checker as its minTables argument, so this call asks for a number of
    // tables as well as for proper nesting.
    EXPECT_EQ(HtmlBalanceFault(html, 4), "");
    EXPECT_THAT(html, ::testing::HasSubstr("&nbsp;1 of 6"));
    // Six pages and MaxPages 5: buttons are not blocked until a seventh page.
    EXPECT_EQ(CountOf(html, "<INPUT TYPE=\"BUTTON\" value=\"1\" disabled>&nbsp;"), 2u);  // top and bottom
    for (int page = 1; page <= 5; ++page)
        EXPECT_THAT(html,
                    ::testing::HasSubstr("<INPUT type=\"BUTTON\" onclick=\"GASGoto(GRID1Obj, " + std::to_string(page) +
                                         ", GRID1IWCL, false);\" value=\"" + std::to_string(page + 1) + "\">&nbsp;"))
            << page;
    // The cell texts and titles of FillGrid hold no angle brackets, so an escaped one here could
    // only be the render's own markup, such as the pager buttons, having been escaped as if it
    // were data.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("&lt;")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("&gt;")));
    // Five body rows, the first page's cells.
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<TR height=\"22px\" id=\"G0row5\" style=\"word-wrap:break-word;overflow-wrap:anywhere\">"));
    // Row ids count from 1 within the page while the cell texts count from 0: G0row5 holds r4c0 to
    // r4c2, and r5c0 would be the first cell of the second page.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("id=\"G0row6\"")));
    EXPECT_THAT(html, ::testing::HasSubstr(">r4c2</DIV>"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr(">r5c0</DIV>")));
    // The control rows must span the full width, so colspan equals the three columns. cpBoth asks
    // for both CTRLT and CTRLB, which is also why the disabled button above is counted twice.
    EXPECT_THAT(html, ::testing::HasSubstr("<TD id=\"GRID1CTRLT\" colspan = \"3\""));
    EXPECT_THAT(html, ::testing::HasSubstr("<TD id=\"GRID1CTRLB\" colspan = \"3\""));
}

// With no rows the header titles and the footer are still drawn, and the state field still gets a
// start value so that the client script finds its separators. For three columns the formula below
// gives four zeros and six bars.
TEST(GridTable, EmptyGridWritesHeaderEmptyBodyFooterAndInitialState) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 0);
    grid.SetShowFooter(true);
    const std::string html = g.Table(grid);
    EXPECT_EQ(HtmlBalanceFault(html), "");
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("G0row1")));
    EXPECT_THAT(html, ::testing::HasSubstr("<span id=G0T2>Col 2</span>"));
    EXPECT_THAT(html, ::testing::HasSubstr("<TR><TD><TABLE id=\"GRID1_F\""));  // footer, no scrolling
    // "0" x (columns + 1), "|" x (columns + 3).
    EXPECT_THAT(g.ctx->InitProc(), ::testing::HasSubstr("FindElem('GRID1').value=\"0000||||||\";"));
    // No pager while there is nothing to page; the caption alone.
    const size_t bar = html.find("class=\"GRID1ctrlclass\">");
    // A hard stop is needed here: the next check starts its search at bar, and the substr in its
    // message would throw if bar were npos.
    ASSERT_NE(bar, std::string::npos);
    EXPECT_NE(html.find("&nbsp;</FONT></TD>", bar), std::string::npos) << html.substr(bar, 200);
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("SubmitClick")));
}

// A row count of 0 turns paging off: all 25 rows land on one page, and the pager rows stay away
// even though cpBoth asks for them.
TEST(GridTable, RowCountZeroShowsEveryRowAndNoPager) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 25);
    grid.SetRowCount(0);
    grid.Controller().SetPosition(cpBoth);
    const std::string html = g.Table(grid);
    EXPECT_EQ(HtmlBalanceFault(html), "");
    // Ids count from 1, so G0row25 is the last row, the one with the text r24c0.
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"G0row25\""));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("CTRLT")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("CTRLB")));
    // ContextScript joins the once-only scripts with the start-up and update statements, each of
    // the latter two wrapped in a function, so one text can be searched and parsed as a whole.
    const std::string script = test::ContextScript(*g.ctx);
    // The zero goes to the client unchanged in this.rcount, while maxpages becomes 1 rather than
    // the result of a division by the row count. The separate obj.rcount is expected to be 1, so
    // the two must not be merged.
    EXPECT_THAT(script, ::testing::HasSubstr("  this.rcount = 0;\r"));
    EXPECT_THAT(script, ::testing::HasSubstr("  this.maxpages = 1;\r"));
    EXPECT_THAT(script, ::testing::HasSubstr(" obj.rcount = 1;\r"));
    // node --check parses the text without running it, so the browser objects it mentions need not
    // exist.
    EXPECT_EQ(ScriptSyntaxFault(script), "");
}

// Scrolling splits the grid into separately placed tables. Without it, the header belongs to the
// body table, so GRID1_H must be missing and the four DIV ids with it.
TEST(GridTable, ScrollingPutsHeaderBodyAndFooterInThreeDivs) {
    for (TQorScroll style : {scNever, scAuto, scAlways}) {
        GridRender g;
        TQorAdvWebGrid grid;
        FillGrid(grid, 2, 4);
        grid.SetShowFooter(true);
        grid.RowHeader().SetShow(true);
        grid.Scroll().SetStyle(style);
        // With no pager, the tables left to look at are those of the header, body and footer.
        grid.Controller().SetPosition(cpNone);
        const std::string html = g.Table(grid);
        // The trace adds the scroll style to a failure message, as the three passes share the same
        // checks.
        SCOPED_TRACE(style);
        EXPECT_EQ(HtmlBalanceFault(html), "");
        const bool scrolling = style != scNever;
        for (const char* div : {"GRID1div3", "GRID1div1", "GRID1div4", "GRID1div2"})
            EXPECT_EQ(html.find(std::string("id=\"") + div + "\"") != std::string::npos, scrolling) << div;
        // Each table its own id.
        EXPECT_EQ(CountOf(html, "<TABLE id=\"GRID1_H\""), scrolling ? 1u : 0u);
        // The closing quote is part of the searched text, so GRID1_H and GRID1_F are not counted
        // as the body table.
        EXPECT_EQ(CountOf(html, "<TABLE id=\"GRID1_\""), 1u);
        EXPECT_EQ(CountOf(html, "<TABLE id=\"GRID1_F\""), 1u);
        if (style == scAlways) {
            EXPECT_THAT(html, ::testing::HasSubstr("overflow:scroll;"));
        }
        if (style == scAuto) {
            EXPECT_THAT(html, ::testing::HasSubstr("overflow:auto;"));
        }
        // The corner cell of the row header: in the header row only when scrolling.
        const size_t firstTitle = html.find("id=\"G0CH1\"");
        // find returns npos, the largest size_t, when the text is missing. A missing corner cell
        // therefore compares as coming after the title, which fails the scrolling styles and suits
        // scNever, where such a cell may still stand in the body rows.
        const size_t corner = html.find(">&nbsp;</TD>");
        EXPECT_EQ(corner < firstTitle, scrolling);
    }
}

// The state text is read back by splitting at its separators, and it also sits inside a quoted
// script string, so a value passes two encodings: percent codes for | ^ and the comma, then script
// escapes for quotes, backslashes and <.
TEST(GridTable, StateStatementCarriesActiveRowAndEscapedEditValues) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 4);
    for (int c = 0; c < 3; ++c) grid.Columns()[c].SetEditor(edEdit);
    grid.SetCells(0, 0, "a\\b");
    grid.SetCells(1, 0, "x|y^z,\"q\"");
    grid.SetCells(2, 0, "</script><script>alert(1)</script>");
    // Selecting row 1 sets the second digit of the bit string, giving 0100000000. The edit fields
    // after it hold the values of row 0, which R0 names.
    grid.SetRowSelect(1, true);
    // The markup is not needed here; the call fills g.ctx. Table and Html each replace ctx with a
    // new one, so its statements have to be read after the render they belong to and before the
    // next.
    g.Table(grid);
    const std::string& init = g.ctx->InitProc();
    // Row selection bits, radio, scroll, then one field per column; the
    // separators inside values are percent-encoded, the text JS-escaped.
    EXPECT_THAT(init, ::testing::HasSubstr(
                          "FindElem('GRID1').value=\"0100000000|R0|0^0|x|a\\\\b|x%7Cy%5Ez%2C\\\"q\\\"|\\u003C/script>"))
        << init;
    EXPECT_THAT(init, ::testing::Not(::testing::HasSubstr("</script>")));
    EXPECT_EQ(ScriptSyntaxFault(test::ContextScript(*g.ctx)), "");
}

// A text box shows decoded characters, so the state must carry those and not the entities;
// otherwise an untouched field would differ from its recorded value.
TEST(GridTable, StateStatementCarriesWhatTheEditorShows) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 2);
    grid.Columns()[0].SetEditor(edEdit);
    grid.Columns()[1].SetEditor(edMemo);
    grid.SetCells(0, 0, "a &amp; b &lt;i&gt; &#233;&#x263A;");
    grid.SetCells(1, 0, "<b>x</b>");
    const std::string html = g.Table(grid);
    (void)html;
    EXPECT_THAT(g.ctx->InitProc(),
                ::testing::HasSubstr("|x|a & b \\u003Ci> \xC3\xA9\xE2\x98\xBA|\\u003Cb>x\\u003C/b>\";"))
        << g.ctx->InitProc();
}

TEST(GridTable, StartupRunsOnWhenTheGridHasNoStateFieldOnThePage) {
    // A detail grid shown only inside another grid's rows has no field and
    // no scrolling DIVs of its own on the page: its start-up skips them and
    // the statements after it still run.
    for (const bool partial : {false, true}) {
        GridRender g;
        TQorAdvDetailWebGrid grid;
        FillGrid(grid, 2, 3);
        // Scrolling has to be on for the render to emit the sbwidth and ScrollInit calls that are
        // run below.
        grid.Scroll().SetStyle(scAlways);
        g.Table(grid, partial);
        // A partial render puts its start-up statements into the update list, a full one into
        // InitProc.
        const std::string init = partial ? g.ctx->UpdateInitProc() : g.ctx->InitProc();
        ASSERT_THAT(init, ::testing::HasSubstr("sbwidth();")) << init;
        ASSERT_THAT(init, ::testing::HasSubstr("G0ScrollInit();")) << init;
        std::string script =
            "var sbw = -1, done = false;\nfunction getScrollBarWidth() { return 17; }\n"
            "var document = { getElementById: function () { return null; } };\n"
            "function FindElem() { return null; }\nfunction IWTop() { return globalThis; }\n"
            "var aligned = 0;\nfunction GAAlignHeads(name) { if (name === 'GRID1') ++aligned; }\n"
            "globalThis.GAAlignHeads = GAAlignHeads;\n";
        // Out of the once-only scripts, the text from the function's head to its closing brace is
        // cut out. The +3 keeps the three characters of the end mark \r}\r itself.
        for (const std::string& once : g.ctx->JavaScriptOnce()) {
            // Only the scroll-bar function: the rest builds client objects.
            const size_t at = once.find("function GRID1sbwidth(");
            if (at != std::string::npos) script += once.substr(at, once.find("\r}\r", at) + 3 - at) + "\n";
        }
        // Node runs a plain .js file as a module, where top-level functions are not properties of
        // the global object. They are assigned to globalThis so that calls through IWTop() find
        // them as well as direct ones.
        script +=
            "var scrolled = false;\nfunction G0ScrollInit() { scrolled = true; }\n"
            "globalThis.FindElem = FindElem;\nglobalThis.GRID1sbwidth = GRID1sbwidth;\n"
            "globalThis.G0ScrollInit = G0ScrollInit;\n";
        // An exception in the start-up statements makes node exit with an error by itself. The
        // explicit exit covers the quiet failures: ScrollInit not reached, or the heads aligned
        // zero times or twice.
        script += init + "\ndone = true;\nif (!scrolled || aligned !== 1) process.exit(1);\n";
        const std::string path = test::WriteTemp(script, ".js");
        int rc = 0;
        const std::string out = test::RunCheck("node " + path, rc);
        // The file is removed before the check, so a failure leaves nothing behind; the message
        // carries the script instead.
        std::filesystem::remove(path);
        EXPECT_EQ(rc, 0) << partial << "\n" << out << "\n" << script;
    }
}

// In a partial update the page is already loaded, so no script files and no InitProc statements
// may be produced. The update statements go through IWTop() to reach the page's functions.
TEST(GridTable, PartialRenderSendsStartupToUpdateList) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 3);
    // The dynamic edit column brings in the DynInit call, whose name differs between a partial and
    // a full render.
    grid.Columns()[1].SetColumnType(ctDynEdit);
    grid.Scroll().SetPersistent(true);
    const std::string html = g.Html(grid, true);
    const std::string& update = g.ctx->UpdateInitProc();
    EXPECT_EQ(g.ctx->InitProc(), "");
    EXPECT_TRUE(g.ctx->ScriptFiles().empty());
    EXPECT_THAT(update, ::testing::HasSubstr("IWTop().FindElem('GRID1').value=\""));
    EXPECT_THAT(update, ::testing::HasSubstr("IWTop().GRID1sbwidth();"));
    EXPECT_THAT(update, ::testing::HasSubstr("IWTop().G0ScrollInit();"));
    EXPECT_THAT(update, ::testing::HasSubstr("IWTop().G0PartialDynInit();"));
    // G0PartialDynInit(); does not contain G0DynInit(); as a substring, so this check and the one
    // above can both hold.
    EXPECT_THAT(update, ::testing::Not(::testing::HasSubstr("G0DynInit();")));

    // The same grid is now rendered in full with a context of its own, to show the reverse: plain
    // calls, the grid script file, and nothing through IWTop().
    GridRender full;
    full.Html(grid);
    EXPECT_THAT(full.ctx->InitProc(), ::testing::HasSubstr("G0DynInit();"));
    EXPECT_THAT(full.ctx->InitProc(), ::testing::Not(::testing::HasSubstr("IWTop()")));
    ASSERT_EQ(full.ctx->ScriptFiles().size(), 1u);
    EXPECT_EQ(full.ctx->ScriptFiles()[0], "/js/QVOGRID.js");
    EXPECT_EQ(ScriptSyntaxFault(test::ContextScript(*full.ctx)), "");
}

TEST(GridPage, DivCarriesHiddenStateInputCallbacksAndScripts) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 3);
    grid.SetAsyncPaging(true);
    grid.SetAsyncSorting(true);
    grid.Controller().SetShowFind(true);
    // The handler leaves the comment empty. The qtip script file and start-up statement are still
    // expected below, as the render's page set-up does not wait for an actual comment text.
    grid.OnGetCellComment = [](TQorCustomWebGrid&, int, int, std::string&, TColor&) {};
    // Exact counts catch a render that fires its events once for the table and again for the
    // surrounding DIV.
    int starts = 0, dones = 0;
    grid.OnRenderStart = [&](TQorCustomWebGrid&) { ++starts; };
    grid.OnRenderDone = [&](TQorCustomWebGrid&) { ++dones; };
    const std::string html = g.Html(grid);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(HtmlBalanceFault(html), "");
    EXPECT_THAT(html, ::testing::HasSubstr("<INPUT type=\"hidden\" name=\"GRID1\" id=\"GRID1_INPUT\">")) << html;
    for (const char* h : {"DoAsyncNextPage", "DoAsyncPrevPage", "DoAsyncFirstPage", "DoAsyncLastPage",
                          "DoAsyncGotoPage", "DoAsyncColumnHeaderClick", "DoAsyncSortClick", "DoAsyncFind"})
        EXPECT_TRUE(g.app.Session().HasCallBack(std::string("GRID1.") + h)) << h;
    // Paging, sorting and find were switched on above but not asynchronous editing, so its
    // callback must not be reachable.
    EXPECT_FALSE(g.app.Session().HasCallBack("GRID1.DoAsyncEdit"));
    const auto& files = g.ctx->ScriptFiles();
    // The order matters as well as the names: qTip is a jQuery plugin, so jQuery has to be loaded
    // before it.
    EXPECT_EQ(files, (std::vector<std::string>{"/js/QVOGRID.js", "/js/QVOJQUERY.js", "/js/QVOQTIP.js"}));
    EXPECT_THAT(g.ctx->InitProc(), ::testing::HasSubstr("$(\"div.GRID1mytip\").qtip({\r  show: \"mouseenter\",\r"));
    EXPECT_EQ(ScriptSyntaxFault(test::ContextScript(*g.ctx)), "");
}

// The hidden input carries the grid's state on the page, so it has to be there even when no table
// is drawn.
TEST(GridPage, RefusedRenderAndDetailGridStillGiveTheInput) {
    struct Refusing : TQorAdvWebGrid {
        bool BeginRender() override { return false; }
    };
    GridRender g;
    Refusing grid;
    FillGrid(grid, 2, 3);
    // A false BeginRender ends the table render with an empty text and no start-up statements, so
    // nothing on the page refers to elements that were not written.
    EXPECT_EQ(g.Table(grid), "");
    EXPECT_EQ(g.ctx->InitProc(), "");
    const std::string html = g.Html(grid);
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"GRID1_INPUT\""));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<TABLE")));

    TQorAdvDetailWebGrid detail;
    FillGrid(detail, 2, 3);
    int starts = 0;
    detail.OnRenderStart = [&](TQorCustomWebGrid&) { ++starts; };
    // The detail grid still fires OnRenderStart once. The last check uses rfind with position 0,
    // which can match only at the very start, so it means "begins with".
    const std::string dhtml = g.Html(detail);
    EXPECT_EQ(starts, 1);
    EXPECT_THAT(dhtml, ::testing::HasSubstr(">&nbsp;<INPUT")) << dhtml;
    // Its own element only carries the state: it takes no room on the page.
    EXPECT_EQ(dhtml.rfind("<DIV style=\"display:none;\"", 0), 0u) << dhtml;
}

// The same text is put into many outlets at once: hints, filter list, button, messages, comments,
// row count choices and pager. Each has its own quoting context, and one missed escape shows up in
// the shared checks.
TEST(GridPage, OutsideTextsNeverBecomeMarkup) {
    // The leading quote and > would close an attribute and its tag, after which the img and script
    // elements would become real markup.
    const std::string hostile = "\"><img src=x onerror=alert(1)><script>alert(2)</script>";
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 12);
    // Twelve rows at five per page give three pages, so the pager has a next button to draw with
    // the text set below.
    grid.SetRowCount(5);
    auto& c0 = grid.Columns()[0];
    c0.SetShowHint(true);
    c0.SetHint(hostile);
    c0.SetFilter(true);
    c0.FilterList().Add(hostile);
    auto& c1 = grid.Columns()[1];
    c1.SetColumnType(ctButton);
    c1.SetButtonText(hostile);
    // This text ends up inside a script call, so it also tries to close a single-quoted script
    // string and add a statement of its own.
    c1.SetClickConfirm("'); alert(3); ('" + hostile);
    c1.SetRequiredMsg(hostile);
    c1.SetCheckTrue(hostile);
    auto& c2 = grid.Columns()[2];
    c2.SetShowHint(true);
    grid.OnGetCellHint = [&](TQorCustomWebGrid&, int, int, std::string& v) { v = hostile; };
    grid.OnGetCellComment = [&](TQorCustomWebGrid&, int, int, std::string& v, TColor&) { v = hostile; };
    grid.Controller().SetRowCountSelect(true);
    grid.Controller().RowCountValues().Add(hostile);
    grid.Controller().SetShowFind(true);
    grid.Controller().SetHintFind(hostile);
    grid.Controller().SetPagerType(cptButton);
    grid.Controller().SetTextNext(hostile);
    const std::string html = g.Html(grid);
    EXPECT_EQ(HtmlBalanceFault(html), "");
    // The texts may appear in escaped form; the unescaped spellings are what must be absent.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<img src=x")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<script>alert")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("\"><img")));
    const std::string script = test::ContextScript(*g.ctx);
    // A quote that slipped through would end a string early and usually break the syntax, which
    // the searches for tags would not notice.
    EXPECT_EQ(ScriptSyntaxFault(script), "");
    EXPECT_THAT(script, ::testing::Not(::testing::HasSubstr("</script>")));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Comparing "found" with ie tests both directions in one line: the text must be there for Internet
// Explorer and must be missing for the other two, or the reverse where !ie is used.
TEST(GridTable, InternetExplorerBranchesOnlyForThatFamily) {
    for (TIWBrowser browser : {TIWBrowser::brIE, TIWBrowser::brChrome, TIWBrowser::brGecko}) {
        test::GridRender g(browser);
        TQorAdvWebGrid grid;
        test::FillGrid(grid, 3, 2);
        grid.SetMouseSelect(msEdit);
        grid.Columns()[1].SetEditor(edEdit);
        grid.Columns()[2].SetColumnType(ctPassword);
        // Commenting column 0 alone produces the corner marks checked below, a VML shape or a
        // canvas element depending on the browser.
        grid.OnGetCellComment = [](TQorCustomWebGrid&, int, int c, std::string& v, TColor&) {
            if (c == 0) v = "note";
        };
        const std::string html = g.Html(grid);
        const bool ie = browser == TIWBrowser::brIE;
        SCOPED_TRACE(static_cast<int>(browser));
        EXPECT_EQ(
            html.find(
                "<STYLE>\r#GRID1div1 td, #GRID1_ td, #GRID1_H td, #GRID1_F td, #GRID1_T td, #GRID1_B td {\r border:1px "
                "solid ;\r}\r") != std::string::npos,
            ie);
        EXPECT_EQ(
            html.find(
                "<a href=\"#\" aria-label=\"Edit the grid\" onfocus=\"return editclick(GRID1Obj,1,0,-1,GRID1IWCL)\"") !=
                std::string::npos,
            ie);
        // Every browser gets the keyboard's way into the directly edited grid.
        EXPECT_NE(html.find("id=\"G0hl\""), std::string::npos);
        EXPECT_EQ(html.find("<vml:shape") != std::string::npos, ie);
        EXPECT_EQ(html.find("<canvas id=\"cshape0") != std::string::npos, !ie);
        EXPECT_EQ(html.find("<xml:namespace ns=\"urn:schemas-microsoft-com:vml\"") != std::string::npos, ie);
        // The password column is masked with = in the webdings font for Internet Explorer and with
        // plain asterisks elsewhere, so the font and the mask text must change together.
        EXPECT_EQ(html.find("font-family:webdings;") != std::string::npos, ie);
        EXPECT_EQ(html.find(">====</DIV>") != std::string::npos, ie);
        EXPECT_EQ(html.find(">****</DIV>") != std::string::npos, !ie);
        // Gradients by family.
        grid.Background().SetGradient1(0xFF0000);
        grid.Background().SetGradient2(0x00FF00);
        // A second render is needed because the colours were set after the first. The branches
        // check that the family's own gradient syntax is present, not that the others are absent.
        const std::string table = g.Table(grid);
        if (ie) {
            EXPECT_THAT(table, ::testing::HasSubstr("progid:DXImageTransform.Microsoft.Gradient"));
        } else if (browser == TIWBrowser::brGecko) {
            EXPECT_THAT(table, ::testing::HasSubstr("-moz-linear-gradient"));
        } else {
            EXPECT_THAT(table, ::testing::HasSubstr("-webkit-gradient"));
        }
    }
}

}  // namespace
}  // namespace qor
