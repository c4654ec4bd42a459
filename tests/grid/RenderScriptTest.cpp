// The per-grid script: the client object, the per-grid functions and the
// post validation; node accepts every generated script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "grid/StringGrid.h"
#include "platform/web/IWApplication.h"
#include "tests/grid/RenderTestUtil.h"

namespace qor {
namespace {

using test::FillGrid;
using test::GridRender;
using test::ScriptSyntaxFault;

// Twelve rows at five per page make three pages, and page index 1 starts at row 5, which gives
// maxpages 3 and rowoffset 5. The functions and element ids are prefixed with G7 from the numeric
// ID, while the client object keeps the component name GRID1.
TEST(GridScript, ClientObjectFields) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 12);
    grid.SetRowCount(5);
    grid.SetPage(1);
    grid.SetID(7);
    grid.Columns()[0].SetEditor(edCombo);
    grid.Columns()[1].SetColumnType(ctCheckbox);
    // The quotes must reach the script with backslashes, otherwise they would end the string
    // literal.
    grid.Columns()[1].SetCheckTrue("Ja \"sicher\"");
    grid.SetMouseSelect(msRowCheck);
    // Client state is indexed by position on the page: rows 6 and 9 less the offset 5 become
    // cellstate 1 and 4, and entry 0 is the unselected row 5.
    grid.SetRowSelect(6, true);
    grid.SetRowSelect(9, true);
    // An assigned handler turns oncheckclick to true. OnImageClick is left unassigned and its flag
    // stays false.
    grid.OnCheckClick = [](TQorCustomWebGrid&, int, int) {};
    // The markup is not needed here. Rendering also leaves the scripts in the context, so it must
    // come before the context is read.
    g.Table(grid);
    const std::string s = test::ContextScript(*g.ctx);
    // Each fragment is searched for separately, so a failure names the missing one, but their
    // order is not checked.
    for (const char* line :
         {"function GRID1Obj(){\r  this.id = \"GRID1\";\r  this.fids = \"G7\";\r  this.hasdynedits = false;\r",
          "  this.activerowcolor = \"\"\r",
          "  this.cellstate = new Array(5)\r",
          "  this.rcount = 5;\r",
          "  this.checkrow = 5\r",
          "  this.ccount = 2;\r",
          "  this.rowoffset = 5;\r",
          "  this.rowsonpage = 5;\r",
          "  this.decimalpoint = 46;\r",
          "  this.curpage = 1;\r",
          "  this.oncheckclick = true;\r",
          "  this.onimageclick = false;\r",
          "  this.maxpages = 3;\r",
          "this.cellstate[0] = \"0\"\r",
          "this.cellstate[1] = \"1\"\r",
          "this.cellstate[4] = \"1\"\r",
          "this.coltype[1] = \"CheckBox\"\r",
          "this.coledit[0] = \"Combo\"\r",
          "this.colchecktrue[1] = \"Ja \\\"sicher\\\"\"\r",
          "this.colwidth[0] = \"80\"\r",
          "this.combopromptindex[0] = -1\r",
          "this.combopromptsave[0] = -1\r",
          "  this.scrollstyle = \"scNever\"\r",
          "}\rGRID1Obj = new GRID1Obj();\r",
          "function GRID1sbwidth(){ \r",
          "function G7PartialDynInit() {",
          "function G7ScrollInit() {DoScrollIntoView(GRID1Obj);\r}\r",
          "function G7FocusInit(ctrl) {\rIWFocusHint(ctrl);\r}\r",
          "function G7DynaEditPartialUpdate(ctrl,c,r,sel) {\r",
          "\rfunction G7PostValidate(sel) {\rIWCommitEditors();\rsubmval = FindElem('GRID1').value;\r",
          "return SubmitClick('GRID1','PostRow'+sel);\r}\r"})
        EXPECT_THAT(s, ::testing::HasSubstr(line)) << line;
    // No dynamic columns: none of their functions.
    EXPECT_THAT(s, ::testing::Not(::testing::HasSubstr("G7DynInit")));
    EXPECT_THAT(s, ::testing::Not(::testing::HasSubstr("G7DynaEditUpdate")));
    EXPECT_THAT(s, ::testing::Not(::testing::HasSubstr("G7DynaEditDone")));
    EXPECT_EQ(ScriptSyntaxFault(s), "");
}

// Column 0 is the input, column 1 is calculated from it, and both have totals in the footer. The
// checks follow that path through the script: read the input, evaluate the formula, write the
// result cell, then refresh the footers.
TEST(GridScript, DynamicColumnsFormulasAndFooterTotals) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 4);
    // The client object holds the separator as a character code, 44 for the comma. The script must
    // turn it into a point before calculating, since JavaScript numbers accept only that.
    grid.SetDecimalPoint(',');
    grid.SetShowFooter(true);
    grid.Columns()[0].SetColumnType(ctDynEdit);
    grid.Columns()[0].SetFooterType(ftDynSum);
    grid.Columns()[1].SetColumnType(ctDynText);
    // C0 is a variable of the generated script holding the number in column 0. The formula is
    // pasted into an assignment as it stands, so it has to be a valid JavaScript expression.
    grid.Columns()[1].SetFormula("C0 * 2");
    grid.Columns()[1].SetFooterType(ftDynAvg);
    grid.Columns()[1].SetFooterText("avg \"x\" ");
    // Without a formula the assignment must be left out entirely, because an empty right-hand side
    // would be a syntax error that disables the whole script.
    grid.Columns()[2].SetColumnType(ctDynText);  // no formula
    grid.ClientEvents().DynEditDone().Add("window.done = 1;");
    g.Table(grid);
    const std::string s = test::ContextScript(*g.ctx);
    EXPECT_THAT(s, ::testing::HasSubstr("  this.decimalpoint = 44;\r"));
    EXPECT_THAT(s, ::testing::HasSubstr("CS0 = el.value.replace(\",\", \".\");\r"));
    EXPECT_THAT(s, ::testing::HasSubstr("var tempres = C0 * 2;\rvar fmtres = FormatNum(GRID1Obj, tempres,0,\",\");\r"
                                        "SetElText(GRID1Obj, \"G0D\"+r+\"C1\",fmtres);\r"));
    EXPECT_THAT(s, ::testing::Not(::testing::HasSubstr("var tempres = ;")));
    // The edit column is summed with ColumnSumE, whereas the text column below uses ColumnAvg
    // without that suffix.
    EXPECT_THAT(s, ::testing::HasSubstr("tempres = ColumnSumE(GRID1Obj,0);\r"));
    EXPECT_THAT(
        s, ::testing::HasSubstr("tempres = ColumnAvg(GRID1Obj,1);\rSetElText(GRID1Obj,\"G0F1\",\"avg \\\"x\\\" \" + "
                                "FormatNum(GRID1Obj, tempres,0,\",\"));\r"));
    // The same total is generated a second time with every helper called through IWTop(). A change
    // to one form has to be made in the other as well.
    EXPECT_THAT(
        s, ::testing::HasSubstr(
               "tempres = IWTop().ColumnAvg(GRID1Obj,1);\rIWTop().SetElText(GRID1Obj,\"G0F1\",\"avg \\\"x\\\" \" + "
               "IWTop().FormatNum(GRID1Obj, tempres,0, \",\"));\r"));
    // The client event code comes first, and the grid's own update runs after it.
    EXPECT_THAT(s,
                ::testing::HasSubstr(
                    "function G0DynaEditDone(ctrl,c,r,event) {\rwindow.done = 1;\r\n\rG0DynaEditUpdate(ctrl,c,r,-1);"));
    // Multiplying by 1 turns the text of the input into a number.
    EXPECT_THAT(s, ::testing::HasSubstr("C0 = 1*IWTop().document.getElementById(\"G0D\"+r+\"C0\").value;\r"));
    EXPECT_THAT(g.ctx->InitProc(), ::testing::HasSubstr("G0DynInit();"));
    EXPECT_EQ(ScriptSyntaxFault(s), "");
}

// Runs fifteen variants, seven named ones and eight mouse select modes, each as a full and as a
// partial rendering. The exact script text does not matter here, only that it parses, holds no
// closing script tag and comes with balanced markup.
TEST(GridScript, NodeAcceptsTheScriptOfEveryGridKind) {
    struct Variant {
        const char* name;
        std::function<void(TQorAdvWebGrid&)> set;
    };
    std::vector<Variant> variants = {
        {"plain", [](TQorAdvWebGrid&) {}},
        {"rowcount 0", [](TQorAdvWebGrid& g) { g.SetRowCount(0); }},
        {"empty", [](TQorAdvWebGrid& g) { g.SetTotalRows(0); }},
        {"dynamic",
         [](TQorAdvWebGrid& g) {
             g.Columns()[0].SetColumnType(ctDynEdit);
             g.Columns()[1].SetColumnType(ctDynCheckBox);
             g.Columns()[2].SetColumnType(ctDynCombo);
             g.SetShowFooter(true);
             g.Columns()[0].SetFooterType(ftDynMax);
         }},
        {"async edit",
         [](TQorAdvWebGrid& g) {
             g.SetAsyncEdit(true);
             g.Columns()[0].SetEditor(edEdit);
             // Combines what could break a string literal, quotes and a line break, with a closing
             // script tag. An HTML parser ends the script element at that tag even inside a
             // string, so the tag must not appear literally in the output.
             g.Columns()[0].SetRequiredMsg("Needed: \"name\"\n</script>");
             g.Columns()[2].SetColumnType(ctDataButton);
         }},
        {"scrolling",
         [](TQorAdvWebGrid& g) {
             g.Scroll().SetStyle(scAuto);
             g.SetShowFooter(true);
             g.RowHeader().SetShow(true);
         }},
        {"client events",
         [](TQorAdvWebGrid& g) {
             // The block is spread over three entries, none of which has to be a complete
             // statement. It parses only if the entries are joined in order.
             g.ClientEvents().CellClick().Add("if (c > 0) {");
             g.ClientEvents().CellClick().Add("  alert(r);");
             g.ClientEvents().CellClick().Add("}");
         }},
    };
    for (TQorMouseSelect m : {msNone, msSingleCell, msRow, msRowCheck, msSingleRowCheck, msMove, msClient, msEdit})
        variants.push_back({"mouse select", [m](TQorAdvWebGrid& g) {
                                g.SetMouseSelect(m);
                                g.Columns()[1].SetEditor(edEdit);
                            }});
    for (const Variant& v : variants) {
        for (bool partial : {false, true}) {
            // Grid and context are new for each pass, so scripts collected in one rendering cannot
            // hide or cause a fault in the next.
            GridRender g;
            TQorAdvWebGrid grid;
            FillGrid(grid, 3, 8);
            grid.SetRowCount(5);
            // Comes after the default setup, so that a variant can replace the five rows per page,
            // for instance with 0.
            v.set(grid);
            const std::string html = g.Html(grid, partial);
            const std::string s = test::ContextScript(*g.ctx);
            EXPECT_EQ(ScriptSyntaxFault(s), "") << v.name << " partial " << partial;
            EXPECT_THAT(s, ::testing::Not(::testing::HasSubstr("</script>"))) << v.name;
            EXPECT_EQ(test::HtmlBalanceFault(html), "") << v.name;
        }
    }
}

TEST(GridScript, AsyncPostValidationRegistersItsCallback) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 2, 2);
    grid.SetAsyncEdit(true);
    grid.Columns()[1].SetRequiredMsg("Fill in column 2");
    g.Table(grid);
    const std::string s = test::ContextScript(*g.ctx);
    // The required check must stand before the callback: an empty field shows the message and
    // returns 0, so the post is not sent.
    EXPECT_THAT(s, ::testing::HasSubstr(
                       "if ((s_ar[5] == \"\") | (s_ar[5] == \"&nbsp;\")) {\ralert(\"Fill in column 2\");\rreturn(0);}\r"
                       "processAjaxEvent('onPost', GRID1IWCL,'GRID1.DoAsyncPost',true, null, true);}\r"))
        << s.substr(s.find("function G0PostValidate"));
    // Rendering alone registers the callback in the session, under the same name that the script
    // passes to processAjaxEvent.
    EXPECT_TRUE(g.app.Session().HasCallBack("GRID1.DoAsyncPost"));
}

// The names are not simply the enumerators without their prefix: edEditNumeric becomes Numeric and
// edSpinEdit becomes Spin. Names of this kind also appear in the client object's coltype and
// coledit entries, so they are part of the script's interface.
TEST(GridScript, TypeAndEditorCodes) {
    EXPECT_EQ(TQorCustomWebGrid::ColumnTypeName(ctNormal), "Normal");
    EXPECT_EQ(TQorCustomWebGrid::ColumnTypeName(ctLinkRowNumber), "LinkRowNumber");
    EXPECT_EQ(TQorCustomWebGrid::ColumnTypeName(ctDataImageCheckBox), "DataImageCheckBox");
    EXPECT_EQ(TQorCustomWebGrid::ColumnTypeName(ctNoWrap), "NoWrap");
    EXPECT_EQ(TQorCustomWebGrid::EditorTypeName(edEditNumeric), "Numeric");
    EXPECT_EQ(TQorCustomWebGrid::EditorTypeName(edSpinEdit), "Spin");
    EXPECT_EQ(TQorCustomWebGrid::EditorTypeName(edPopupEdit), "Popup");
}

}  // namespace
}  // namespace qor
