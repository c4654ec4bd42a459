// Cell editors: the in-cell editors of the edited row, the hidden direct
// editors, the dynamic-column inputs, and the spin and date-picker editors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "grid/StringGrid.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWServerController.h"
#include "tests/grid/RenderTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::FillGrid;
using test::GridRender;
using test::HtmlBalanceFault;
using test::ScriptSyntaxFault;

// Sets the grid state straight to gsEdit in the constructor, so a test can render an edited row
// without going through whatever starts an edit. The expectations below treat row 0 as that row. A
// plain TQorAdvWebGrid is used where a test must not be in edit state.
struct EditGrid : TQorAdvWebGrid {
    EditGrid() { FGridState = gsEdit; }
};

// The scripts of a rendered fragment, joined (contents of its script
// elements, whatever their letter case).
std::string ScriptsOf(const std::string& html) {
    // Works as a forward scan: find the next opening tag, take the text up to its end tag, then go
    // on from there. The result is one string, so a single ScriptSyntaxFault call can check the
    // scripts of a whole fragment.
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t open = std::string::npos;
        // npos is the largest size_t, so min picks the earliest spelling found, and open stays
        // npos only when none of them occurs after at.
        for (const char* tag : {"<script", "<Script", "<SCRIPT"}) open = std::min(open, html.find(tag, at));
        if (open == std::string::npos) break;
        // Skips to the end of the opening tag, so attributes such as Language="JavaScript" do not
        // land in the collected script.
        const size_t body = html.find('>', open) + 1;
        size_t close = std::string::npos;
        for (const char* tag : {"</script>", "</Script>", "</SCRIPT>"}) close = std::min(close, html.find(tag, body));
        // The newline keeps the last line of one script from running into the first line of the
        // next, which could otherwise create or hide a syntax fault.
        out += html.substr(body, close - body) + "\n";
        // One past the start of the end tag is far enough: the rest of that tag cannot match an
        // opening tag.
        at = close + 1;
    }
    return out;
}

// Each case puts one editor on column 0 and one text in the edited cell, renders the whole table
// and looks for a fragment of the editor's markup. The checks after the fragment hold for all
// editors alike: balanced markup, the kept cell content in its hidden element, and scripts that
// parse.
TEST(GridEditors, InCellEditorsOfTheEditedRow) {
    struct Case {
        TQorColumnEditor editor;
        std::string text;
        // A substring of the rendered table, not the whole of it, so a case pins only the
        // attributes it names. Spacing and attribute order inside the fragment do count.
        std::string expected;
    };
    // The same text is encoded differently by editor. For edEdit, a "b" CRLF c becomes a
    // &#034;b&#034;c, with the break dropped. For edMemo, one<BR>two becomes one, a carriage
    // return, two. In the <BR>two case a line feed comes first, because an HTML parser discards a
    // newline directly after the opening TEXTAREA tag; that one is lost and the text's own break
    // survives.
    const Case cases[] = {
        // A one-line editor shows a text's lines joined, never as the two
        // characters \n (posted back, they would be stored).
        {edEdit, "a \"b\"\r\nc",
         "TYPE=\"text\" VALUE=\"a &#034;b&#034;c\" style=\"border-style:solid;border-width:1px;"},
        {edEdit, "x",
         "onkeypress=\"return KeyPress(GRID1Obj,this,0,event,true,0,0,0,1)\" onkeydown=\"return "
         "KeyDown(GRID1Obj,this,0,0,event)\"  onkeyup=\"\" onfocus=\"GRID1Obj.focusel=this;StartEdit("
         "GRID1Obj,this,0,0,GRID1IWCL)\" id=\"G0D0C0\" data-iw-saved=\"x\">"},
        {edEditNumeric, "12",
         "onkeyup=\"return WGKeyUp(this);\" onfocus=\"GRID1Obj.focusel=this;\"  id=\"G0D0C0\" data-iw-saved=\"12\">"},
        // The row's editors name what the record holds saved, as the page
        // reads the editor's drawn value.
        {edEdit, "a \"b\"<br>c", "VALUE=\"a &#034;b&#034;c\" style="},
        {edEdit, "a \"b\"<br>c", "data-iw-saved=\"a &#034;b&#034;c\">"},
        {edMemo, "1<2", "data-iw-saved=\"1&lt;2\">1&lt;2</TEXTAREA>"},
        {edMemo, "one<BR>two", "data-iw-saved=\"one\rtwo\">one\rtwo</TEXTAREA>"},
        {edPassword, "pw", "TYPE=\"password\" VALUE=\"pw\""},
        {edCheckbox, "TRUE", "<INPUT onclick=\"UpdCheck(GRID1Obj,this,0,0)\" TYPE=\"checkbox\" CHECKED id=\"G0D0C0\">"},
        {edCheckbox, "True", "TYPE=\"checkbox\" CHECKED id="},
        {edCheckbox, "no", "TYPE=\"checkbox\"  id="},
        // A backslash is text: "\n" typed or stored stays two characters.
        {edMemo, "one\\ntwo<br>three", ">one\\ntwo\rthree</TEXTAREA>"},
        {edMemo, "C:\\new\\notes", ">C:\\new\\notes</TEXTAREA>"},
        // A break the markup writes in capitals is a line break too; a text
        // that starts with one keeps it past the parser; a one-line editor
        // shows the text without it.
        {edMemo, "one<BR>two", ">one\rtwo</TEXTAREA>"},
        {edMemo, "<BR>two", ">\n\rtwo</TEXTAREA>"},
        {edEdit, "one<BR>two", "VALUE=\"onetwo\""},
        {edCombo, "B",
         "<SELECT style=\"font-size:10pt;;width:100%\" onblur=\"WGUpdEdit(GRID1Obj,this,0,0,GRID1IWCL)\""},
        {edPopupEdit, "l1\rl2", ">l1<br>l2</DIV>"},
        {edSpinEdit, "5", "<DIV  id=\"G0D0C0\"><Script Language=\"JavaScript\">\rvar G01R1decrement;"},
        {edDatePicker, "3/4/2012", "value=\"3/4/2012\" onblur=\"G011NInpBlur(this)\""},
    };
    for (const Case& tc : cases) {
        // A new render fixture and grid for each case, so neither the editor nor the text of one
        // case can influence the next.
        GridRender g;
        EditGrid grid;
        FillGrid(grid, 2, 2);
        grid.Columns()[0].SetEditor(tc.editor);
        // Set for all cases to keep the loop uniform; the items are there for the edCombo case.
        grid.Columns()[0].ComboItems().SetCommaText("A,B");
        grid.SetCells(0, 0, tc.text);
        const std::string html = g.Table(grid);
        EXPECT_THAT(html, ::testing::HasSubstr(tc.expected)) << tc.editor << "\n" << html.substr(0, 4000);
        // The fault helpers return a description of the problem, and an empty string means none
        // was found, so a failure prints the reason itself.
        EXPECT_EQ(HtmlBalanceFault(html), "") << tc.editor;
        // The cell's content stays in the page, in a hidden element beside the editor. The id
        // carries row and column, here R0C0.
        EXPECT_THAT(html, ::testing::HasSubstr("<DIV style=\"display:none;\" id=\"CVG0R0C0\">"));
        // The edited cell shows its editor, not its content.
        EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("id=\"G0D0C0\">" + tc.text + "</DIV>")));
        EXPECT_EQ(ScriptSyntaxFault(ScriptsOf(html)), "") << tc.editor;
    }
}

// Covers two modes: a grid that adapts its texts to HTML, where typed markup must be inert
// throughout, and a grid whose cells are HTML, where only the editor's own markup has to hold.
TEST(GridEditors, TypedMarkupInEditorValuesStaysText) {
    // A grid that shows its texts as text: typed markup is inert in the
    // content, the kept value and every editor.
    const std::string typed = "\"><img src=x onerror=alert(1)></textarea><script>alert(2)</script>";
    for (TQorColumnEditor editor :
         {edEdit, edEditNumeric, edEditHex, edPassword, edMemo, edSpinEdit, edDatePicker, edPopupEdit}) {
        GridRender g;
        EditGrid grid;
        FillGrid(grid, 1, 1);
        // Without this the cell text counts as HTML and its tags would appear in the content, so
        // the checks on the whole page below would not apply. The second loop leaves it off and
        // looks at the editor alone.
        grid.SetAutoHTMLAdapt(true);
        grid.Columns()[0].SetEditor(editor);
        grid.SetCells(0, 0, typed);
        const std::string html = g.Table(grid);
        EXPECT_EQ(HtmlBalanceFault(html), "") << editor;
        EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<img"))) << editor;
        EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<script>alert"))) << editor;
        // Letter case matters here: the grid writes its own end tag as </TEXTAREA>, so a
        // lower-case one can only have come from the typed text. The search for <script>alert
        // likewise matches the typed script and not the grid's own scripts.
        EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("</textarea>"))) << editor;
        // Looks at the scripts collected in the render context, where the first test checks those
        // written into the table markup.
        EXPECT_EQ(ScriptSyntaxFault(test::ContextScript(*g.ctx)), "") << editor;
    }
    // In the editors of an author's HTML cell a quote or a tag cannot end
    // the value's attribute or text area.
    for (TQorColumnEditor editor : {edEdit, edEditNumeric, edMemo, edSpinEdit}) {
        GridRender g;
        EditGrid grid;
        FillGrid(grid, 1, 1);
        grid.Columns()[0].SetEditor(editor);
        // Carries both a quote followed by an attribute and a text area end tag, so one value
        // serves the attribute editors and the memo.
        grid.SetCells(0, 0, "a\" onfocus=\"alert(1)</textarea><i>x</i>");
        const std::string html = g.Table(grid);
        // The editor follows the kept cell HTML and ends the cell.
        const size_t from = html.find("</DIV>", html.find("id=\"CVG0R0C0\"")) + 6;
        const std::string ed = html.substr(from, html.find("</TD></TR>", from) - from);
        if (editor == edMemo)  // in a text area only its end tag would end the text
            EXPECT_THAT(ed, ::testing::Not(::testing::HasSubstr("</textarea><i>"))) << ed;
        else  // in an attribute only a quote would end the value
            EXPECT_THAT(ed, ::testing::Not(::testing::HasSubstr("\" onfocus=\"alert"))) << editor << ed;
        EXPECT_EQ(HtmlBalanceFault(html), "") << editor;
    }
}

// With asynchronous editing the page holds editors for rows other than the edited one as well, so
// the test checks which wrappers and contents are visible and which are hidden.
TEST(GridEditors, AsyncEditWrapsEveryCellAndShowsOnlyTheEditRow) {
    GridRender g;
    EditGrid grid;
    // Two columns by three rows, hence the six wrappers counted below. Column 1 has no editor set
    // but its cells are wrapped too.
    FillGrid(grid, 2, 3);
    grid.Columns()[0].SetEditor(edEdit);
    grid.SetAsyncEdit(true);
    // The body is empty because nothing here raises the event; the test only looks at the callback
    // registered under the grid's name.
    grid.OnAsyncEditDone = [](TQorCustomWebGrid&, TStringList&, int, int, const std::string&) {};
    const std::string html = g.Table(grid);
    EXPECT_EQ(CountOf(html, "id=\"HEG0R"), 6u);
    EXPECT_THAT(html, ::testing::HasSubstr("<DIV id=\"HEG0R0C0\">"));
    EXPECT_THAT(html, ::testing::HasSubstr("<DIV style=\"display:none;\"  id=\"HEG0R1C0\">"));
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"G0AER1C0\""));
    // The edit row's content stays, hidden; other rows show theirs.
    EXPECT_THAT(html, ::testing::HasSubstr("<DIV style=\"width:100%;display:none;\" id=\"G0D0C0\">r0c0</DIV>"));
    EXPECT_THAT(html, ::testing::HasSubstr("<DIV style=\"width:100%;\" id=\"G0D1C0\">r1c0</DIV>"));
    EXPECT_TRUE(g.app.Session().HasCallBack("GRID1.DoAsyncEditDone"));
    // The focus call must name the edited cell's editor, row 0 and column 0, and is found in the
    // context's initialisation script rather than in the table markup.
    EXPECT_THAT(g.ctx->InitProc(), ::testing::HasSubstr("G0FocusInit(\"G0D0C0\")"));
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

// The grid is not in edit state here. With msEdit the direct editors are rendered once per column,
// hidden, and start out with the values of row 0.
TEST(GridEditors, HiddenDirectEditorsFromTheFirstRow) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 3);
    grid.SetMouseSelect(msEdit);
    grid.Columns()[0].SetEditor(edEdit);
    grid.Columns()[1].SetEditor(edCheckbox);
    // A column that is already a dynamic checkbox gets no hidden editor, although its editor is
    // edCheckbox. That leaves columns 0 and 2, the two counted below, and HEG0C1 must be absent.
    grid.Columns()[1].SetColumnType(ctDynCheckBox);
    grid.Columns()[2].SetEditor(edCombo);
    grid.Columns()[2].ComboItems().SetCommaText("x,y");
    const std::string html = g.Table(grid);
    EXPECT_EQ(CountOf(html, "<DIV style=\"position:absolute;visibility:hidden;\" id=\"HEG0C"), 2u);
    EXPECT_THAT(
        html, ::testing::HasSubstr("<DIV style=\"position:absolute;visibility:hidden;\" id=\"HEG0C0\"><INPUT "
                                   "onblur=\"UpdDirEdit(GRID1Obj,this,0,0,GRID1IWCL);\" TYPE=\"text\" VALUE=\"r0c0\""));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("id=\"HEG0C1\"")));
    // The combo's blur handler makes two calls, UpdDirEdit first and then UpdCombo, both with
    // column 2 and row 0.
    EXPECT_THAT(html,
                ::testing::HasSubstr(
                    "<SELECT style=font-size:10pt;;\"width:80px;\" onblur=\"UpdDirEdit(GRID1Obj,this,2,0,GRID1IWCL);"
                    "UpdCombo(GRID1Obj,this,2,0,GRID1IWCL)\""));
    // They follow the table.
    EXPECT_GT(html.find("id=\"HEG0C0\""), html.rfind("</TABLE>", html.find("id=\"HEG0C0\"")));
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

// Dynamic columns keep their input texts in a store apart from the cells. The test fills store and
// cells in different combinations, renders, and then checks both the store and the markup.
TEST(GridEditors, DynamicInputsKeepTheirStore) {
    GridRender g;
    TQorAdvWebGrid grid;
    FillGrid(grid, 3, 2);
    grid.Columns()[0].SetColumnType(ctDynEdit);
    // Differs from the cell text 7 set below, so the result shows that the cell's text is used
    // before the default.
    grid.Columns()[0].SetDefaultDynEdit("0");
    grid.Columns()[0].SetDynEditor(deSigned);
    grid.Columns()[1].SetColumnType(ctDynCheckBox);
    grid.Columns()[2].SetColumnType(ctDynMemo);
    grid.SetCells(0, 0, "7");
    // Arguments are column first, then row, while element ids put the row first: column 1, row 0
    // is G0D0C1. The script handlers take column and row in the same order as the setters.
    grid.SetDynEditText(0, 1, "9");
    // Written after the stored 9 and different from it, so a render that copied the cell over the
    // store would show 8.
    grid.SetCells(0, 1, "8");
    grid.SetDynEditText(1, 0, "1");
    grid.SetDynEditText(1, 1, "0");
    grid.SetDynEditText(2, 0, "a</textarea>");
    const std::string html = g.Table(grid);
    // Read after rendering on purpose: it is the render that moves the cell's 7 into the store,
    // which had no text for this input.
    EXPECT_EQ(grid.GetDynEditText(0, 0), "7");  // adopted from the cell
    EXPECT_EQ(grid.GetDynEditText(0, 1), "9");  // kept, the cell ignored
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "TYPE=\"TEXT\" id=\"G0D0C0\" NAME=\"C0\"  onkeydown=\"\" onkeyup=\"return "
                          "G0DynaEditUpdate(this,0,0,0,event)\" onblur=\"G0DynaEditDone(this,0,0,event)\" value=\"7\" "
                          "onkeypress=\"return KeyPress(GRID1Obj,this,1,event,true,0,0,0)\">"))
        << html;
    EXPECT_THAT(html, ::testing::HasSubstr("value=\"9\""));
    EXPECT_THAT(html, ::testing::HasSubstr("onclick=\"return G0DynaEditUpdate(this,1,0,2)\" id=\"G0D0C1\" CHECKED>"));
    EXPECT_THAT(html, ::testing::HasSubstr("onclick=\"return G0DynaEditUpdate(this,1,1,2)\" id=\"G0D1C1\">"));
    // Escaping the opening bracket is enough to stop the text from ending the text area; the
    // closing bracket stays as typed.
    EXPECT_THAT(html, ::testing::HasSubstr(">a&lt;/textarea></TEXTAREA>"));
    EXPECT_EQ(HtmlBalanceFault(html), "");
}

// The picker tests call the render methods directly instead of through Table, so the fixture
// supplies the global server controller, and each call runs inside a session of the test
// application.
class GridPickers : public ::testing::Test {
protected:
    void SetUp() override { SetGServerController(&g.app.Controller()); }
    // Clears the global before the fixture's g is destroyed, so that it never points at a
    // controller that no longer exists.
    void TearDown() override { SetGServerController(nullptr); }
    GridRender g;
};

TEST_F(GridPickers, SpinEditor) {
    TQorAdvWebGrid grid;
    FillGrid(grid, 1, 1);
    // InSession hands back what the callable returns, so the rendered markup comes out as a plain
    // string.
    std::string html = g.app.InSession([&] {
        // The 4 becomes maxlength and the width of 100 leaves 84px for the input. Both flags
        // around the script are false here, giving buttons with NS ids and no setInterval; the
        // next call passes true for both and expects IE ids and the timer.
        return grid.RenderSpinEditor("S1", 4, 100, taRightJustify, "5\"x", clWindow, 10, -10, false, "doit(ctrl)",
                                     false);
    });
    EXPECT_THAT(html, ::testing::HasSubstr(
                          " maxlength=4 style=\"border-width:0;width:84px;;text-align:right;\"  value=\"5&quot;x\""))
        << html;
    // A text field browsers know, and arrows written as whole character references.
    EXPECT_THAT(html, ::testing::HasSubstr("<input autocomplete=\"off\" type=\"text\" name=\"S1\""));
    EXPECT_THAT(html, ::testing::HasSubstr("&#9650;</DIV>"));
    EXPECT_THAT(html, ::testing::HasSubstr("&#9660;</DIV>"));
    EXPECT_THAT(
        html, ::testing::HasSubstr("<BUTTON id=\"S1upbtnNS\"  onMouseUp=\"S1StopSpin();\" onMouseOut=\"S1StopSpin();\" "
                                   "onMouseDown=\"S1ClickProc(GRID1,1);return false;\""));
    EXPECT_THAT(html, ::testing::HasSubstr("S1ClickProc(S1,2);return false;\""));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("setInterval")));
    EXPECT_EQ(ScriptSyntaxFault(ScriptsOf(html)), "");
    EXPECT_EQ(HtmlBalanceFault(html), "");

    // Disabling the grid must reach the spin buttons, which then carry DISABLED.
    grid.SetEnabled(false);
    html = g.app.InSession([&] {
        return grid.RenderSpinEditor("S1", 0, 100, taLeftJustify, "", 0xFFFFFF, 10, 0, true, "doit(ctrl)", true);
    });
    EXPECT_THAT(html, ::testing::HasSubstr("<BUTTON id=\"S1upbtnIE\"  DISABLED onMouseUp="));
    EXPECT_THAT(html, ::testing::HasSubstr("background-color:#FFFFFF;"));
    EXPECT_THAT(html, ::testing::HasSubstr("S1increment = setInterval(\"S1StartSpinUp(el)\",200);"));
    EXPECT_EQ(ScriptSyntaxFault(ScriptsOf(html)), "");

    // Pictures go through the image cache: one file each, whatever the renders.
    TIPicture up;
    // Encoded in memory, so the test depends on no picture file.
    TRasterImage image(4, 4);
    TStringStream stream(EncodePng(image));
    up.LoadFromStream(&stream);
    grid.Glyphs().SetSpinEditButtonUpImage(up);
    grid.SetEnabled(true);
    std::string first, second;
    // Both renders run in the same session, so the second can find the file cached by the first.
    // The strings leave through the captures, and the 0 is returned only to give the callable a
    // result.
    g.app.InSession([&] {
        first = grid.RenderSpinEditor("S1", 0, 100, taLeftJustify, "", clWindow, 10, 0, true, "f()", false);
        second = grid.RenderSpinEditor("S1", 0, 100, taLeftJustify, "", clWindow, 10, 0, true, "f()", false);
        return 0;
    });
    // Equal markup means that both renders point to the same picture address.
    EXPECT_EQ(first, second);
    const std::string dir = g.app.InSession([&] { return g.app.Session().UserCacheDir(); });
    size_t files = 0;
    // Two renders with one picture must leave one regular file in the session's cache directory.
    // Only the up button was given an image, so the down button adds none.
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    EXPECT_THAT(first, ::testing::HasSubstr("<img src=\"/"));
    EXPECT_THAT(first, ::testing::HasSubstr("onMouseDown=\"S1ClickProc(S1,1);\">"));
}

// Goes from a valid date through the empty, uncoloured, unparsable and already escaped values to
// the US format, with the same input name D1 throughout.
TEST_F(GridPickers, DatePicker) {
    TQorAdvWebGrid grid;
    FillGrid(grid, 1, 1);
    // Taken before the first render, to be compared after three; one render that added names would
    // change it.
    const int days = grid.NameOfDays().Count();
    std::string html;
    for (int i = 0; i < 3; ++i)
        html = g.app.InSession([&] {
            return grid.RenderDatePicker("D1", 160, "Arial", 9, "UpdDirEdit(GRID1Obj,ctrl,0,0,GRID1IWCL)", "3/4/2012",
                                         0xC0C0C0);
        });
    EXPECT_EQ(grid.NameOfDays().Count(), days);  // rendering does not grow the list
    EXPECT_THAT(html, ::testing::HasSubstr("size=\"17\" value=\"3/4/2012\" onblur=\"D1NInpBlur(this)\"")) << html;
    // The quotes are preceded by backslashes in the output itself, since this piece of markup sits
    // inside a script string.
    EXPECT_THAT(html, ::testing::HasSubstr("width=\\\"22\\\" height=\\\"22\\\""));
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"GRID1datepicker\""));
    // The one colour argument shows up twice, as border colour and as background.
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "<INPUT type=\"text\"  style=\"border-style:solid;border-width:1px;border-color:#C0C0C0;"
                          "background-color:#C0C0C0\" id=\"D1\""));
    EXPECT_THAT(html, ::testing::HasSubstr("var sep = '/';"));
    EXPECT_THAT(html, ::testing::HasSubstr("UpdDirEdit(GRID1Obj,ctrl,0,0,GRID1IWCL);"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<#")));
    EXPECT_EQ(ScriptSyntaxFault(ScriptsOf(html)), "");
    EXPECT_EQ(HtmlBalanceFault(html), "");

    // An empty value leaves the input empty; an impossible date (typing the
    // grid refused) shows as it stands, never as another date.
    html = g.app.InSession([&] { return grid.RenderDatePicker("D1", 160, "Arial", 9, "f(ctrl)", "", 0); });
    EXPECT_THAT(html, ::testing::HasSubstr("value=\"\" onblur="));
    // Without a colour (clNone) or a button font, no empty declarations.
    html = g.app.InSession([&] { return grid.RenderDatePicker("D1", 160, "Arial", 9, "f(ctrl)", "", clNone); });
    // The pattern matches a property name followed by a colon, at most one space and a semicolon,
    // such as color:; or font-family: ;.
    EXPECT_THAT(html, ::testing::Not(::testing::ContainsRegex("[a-z]: ?;")));
    EXPECT_THAT(html, ::testing::HasSubstr("style=\"border-style:solid;border-width:1px;\" id="));
    // April has 30 days, so 31/4/2012 is no date in day and month order; the second is no date at
    // all, and the third carries a time. All three must come back character for character.
    for (const char* typed : {"31/4/2012", "hello", "1/8/2000 12:00"}) {
        html = g.app.InSession([&] { return grid.RenderDatePicker("D1", 160, "Arial", 9, "f(ctrl)", typed, 0); });
        EXPECT_THAT(html, ::testing::HasSubstr("value=\"" + std::string(typed) + "\" onblur=")) << typed;
    }
    // (The value is cell markup: typed text arrives escaped, and stays so.)
    html = g.app.InSession([&] { return grid.RenderDatePicker("D1", 160, "Arial", 9, "f(ctrl)", "a&quot;&lt;b", 0); });
    EXPECT_THAT(html, ::testing::HasSubstr("value=\"a&quot;&lt;b\" onblur="));
    // The format changes the script variable to 1, while the given text 3/4/2012 is shown with its
    // parts in the same order.
    grid.SetDateFormat(gdUS);
    html = g.app.InSession([&] { return grid.RenderDatePicker("D1", 160, "Arial", 9, "f(ctrl)", "3/4/2012", 0); });
    EXPECT_THAT(html, ::testing::HasSubstr("var D1Nformat = 1;"));
    EXPECT_THAT(html, ::testing::HasSubstr("value=\"3/4/2012\""));
}

// CHECKED must follow the type attribute for each spelling; the first test has the opposite case,
// where the text no leaves the box unchecked.
TEST(GridEditors, CheckboxEditorIgnoresLetterCase) {
    for (const char* text : {"TRUE", "true", "True"}) {
        GridRender g;
        EditGrid grid;
        FillGrid(grid, 1, 1);
        grid.Columns()[0].SetEditor(edCheckbox);
        grid.SetCells(0, 0, text);
        EXPECT_THAT(g.Table(grid), ::testing::HasSubstr("TYPE=\"checkbox\" CHECKED")) << text;
    }
}

}  // namespace
}  // namespace qor
