// The HTML editor: the start-up value, the toolbar and list rows by their
// flags, the editing row, hints, posted lines, and the escaping of what the
// user typed wherever it lands in the page.
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/HTMLEdit.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor::htmledit {
namespace {

using test::CountOf;
using test::Has;

// Checks the editor's content on its way between the server and the browser, and the markup built
// around it. Lines holds the text as typed; it is escaped in one way for the script string that
// starts the editor and in another for the hidden text area. Tests without a page call
// StartupValue or EditorMarkup directly, the others render and submit through a test application.
// The final test feeds what a browser would read from the page back into the next submit, so text
// gained or lost on the way would show up.
class TEditForm : public TIWAppForm {
public:
    TEditForm() {
        SetBounds(0, 0, 800, 600);
        Ed = CreateComponent<TQorHTMLEdit>("Ed");
    }
    TQorHTMLEdit* Ed;
};

TEST(HTMLEdit, StartupValue) {
    TQorHTMLEdit e;
    // Plain lines are joined with a <BR>; in the next case, where the first line is a paragraph,
    // they are joined with nothing between.
    e.Lines().SetText("A\nB");
    EXPECT_EQ(e.StartupValue(), "A<BR>B");
    e.Lines().Clear();
    e.Lines().Add("<P>one</P>");
    e.Lines().Add("two");
    EXPECT_EQ(e.StartupValue(), "\\u003CP>one\\u003C/P>two");
    e.Lines().Clear();
    e.Lines().Add("it's \"x\" \\ </script>");
    EXPECT_EQ(e.StartupValue(), "it\\'s \\\"x\\\" \\\\ \\u003C/script>");
}

TEST(HTMLEdit, DefaultsAndFullMarkup) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    TQorHTMLEdit& e = *form->Ed;
    EXPECT_EQ(e.Width(), 600);
    EXPECT_EQ(e.Height(), 400);
    ASSERT_EQ(e.Lines().Count(), 1);
    EXPECT_EQ(e.Lines()[0], "This is an example of a HTML editor.");
    EXPECT_EQ(e.FontList().Count(), 8);
    const std::string page = app.RenderPage();
    EXPECT_FALSE(Has(page, "<#"));
    // Every tool is a button to the keyboard: in the tab order, pressed by
    // Enter and Space, named by its hint.
    EXPECT_EQ(CountOf(page, "class=\"EDToolBarButton qorPanelKey\""), 19);
    // Finding the same 19 with these attributes in front shows that no tool button lacks its tab
    // stop or its role.
    EXPECT_EQ(CountOf(page, " tabindex=\"0\" role=\"button\" class=\"EDToolBarButton"), 19);
    EXPECT_TRUE(Has(page,
                    "<td><img id=\"EDi1\" tabindex=\"0\" role=\"button\" class=\"EDToolBarButton qorPanelKey\" "
                    "onkeydown=\"if (QorPanelKeyPress(event)) EDOnClickToolBarButton('bold', this)\" alt=\"Bold\" "
                    "onclick=\"EDOnClickToolBarButton('bold')\" title=\"Bold\" src=\"/files/iwbold.gif\"></td>\r"));
    EXPECT_TRUE(Has(page, "alt=\"Unindent\"  onclick=\"EDOnClickToolBarButton('outdent')\""));
    EXPECT_TRUE(Has(page, "title=\"Strikethrough\""));
    EXPECT_TRUE(Has(page, "<option value=\"3\" selected=\"selected\">3</option>\r"));
    EXPECT_TRUE(Has(page, "<option value=\"white\" style=\"color:Black\">White</option>\r"));
    EXPECT_TRUE(Has(page, "<option value=\"navy\" style=\"color:white;background-color:Navy\">Navy</option>\r"));
    EXPECT_TRUE(Has(page, "<option value=\"Arial\">Arial</option><option value=\"Comic Sans MS\">"));
    // The editing row takes the control's height less 50: 400 gives 350 here, and 200 gives 150 in
    // the next test.
    EXPECT_TRUE(Has(page, "<td bgcolor=\"#FFFFFF\" style=\"width:100%;height:350px;\">"));
    EXPECT_TRUE(Has(page, "FindElem('ED').value=\"This is an example of a HTML editor.\";"));
    EXPECT_TRUE(Has(page, "EDInitialize();"));
    EXPECT_TRUE(Has(page, "FindElem('ED').value = html.replace"));
    EXPECT_TRUE(Has(page, "<INPUT type=\"hidden\" name=\"ED\" id=\"ED_INPUT\""));
    for (const std::string& script : test::ScriptsOf(page)) EXPECT_TRUE(test::NodeAccepts(script)) << script;
}

TEST(HTMLEdit, RowsFollowTheirFlags) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    TQorHTMLEdit& e = *form->Ed;
    TQorHTMLEdGlyphs none;
    // Switches all tools off first, so that New is the single one left.
    for (int i = 0; i < kHTMLEdButtonCount; ++i) none.SetButton(static_cast<TQorHTMLEdButton>(i), false);
    none.SetButton(hbNew, true);
    e.SetGlyphs(none);
    // The background colour list isn't switched off here, which is why one select remains.
    TQorComboboxes back;
    back.SetParagraph(false);
    back.SetFontNames(false);
    back.SetFontSizes(false);
    back.SetFontColors(false);
    e.SetComboBoxes(back);
    // Without a colour the editing cell loses its bgcolor attribute, as the expected cell below
    // shows.
    e.SetBackgroundColor(clNone);
    e.SetHeight(200);
    e.Hints().SetHint(hbBold, "Say \"hi\"");
    // The getter returns HTML, not the text that was set, so its result can go into an attribute
    // without being escaped again.
    EXPECT_EQ(e.Hints().Hint(hbBold), "Say &quot;hi&quot;");
    const std::string markup = e.EditorMarkup();
    EXPECT_FALSE(Has(markup, "OnClickToolBarButton('")) << "New alone makes no toolbar";
    EXPECT_EQ(CountOf(markup, "<select"), 1);
    EXPECT_TRUE(Has(markup, "id=\"EDbackColorList\""));
    EXPECT_TRUE(Has(markup, "<tr style=\"\">\r<td style=\"width:100%;height:150px;\">\r"));
    // This switch overrides the separate flags: the background list is still enabled but is no
    // longer written.
    e.SetShowComboBoxes(false);
    EXPECT_EQ(CountOf(e.EditorMarkup(), "<select"), 0);
}

TEST(HTMLEdit, TypedTextIsEscapedWhereverItGoes) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    app.RenderPage();
    // Tries several ways out of the place it lands in: closing the text area, opening a script,
    // ending an attribute with either quote, and an image with an error handler.
    const std::string hostile = "x</textarea><script>alert(1)</script>\"'<img src=x onerror=alert(2)>";
    app.Submit("", "", {{"ED", hostile + "\r\nline two"}});
    TQorHTMLEdit& e = *form->Ed;
    ASSERT_EQ(e.Lines().Count(), 2);
    // The lines keep the typed text unescaped. Escaping belongs to rendering, and doing it here as
    // well would escape the text twice.
    EXPECT_EQ(e.Lines()[0], hostile);
    EXPECT_EQ(e.Lines()[1], "line two");
    const std::string page = app.RenderPage();
    EXPECT_FALSE(Has(page, "</textarea><script>alert(1)"));
    // The line break after the start tag is the one that browsers drop. It is written so that a
    // line break typed at the start of the text isn't lost in its place.
    EXPECT_TRUE(Has(page, "editorTextArea\">\nx&lt;/textarea&gt;&lt;script&gt;alert(1)&lt;/script&gt;")) << page;
    EXPECT_FALSE(Has(page, "<img src=x"));
    // The sandbox grants the same origin but not scripts, so the page can reach the frame's
    // document while script inside the frame doesn't run.
    EXPECT_TRUE(Has(page, "sandbox=\"allow-same-origin\""));
    for (const std::string& script : test::ScriptsOf(page)) EXPECT_TRUE(test::NodeAccepts(script)) << script;
}

// The hidden text area's value as a browser reads the page: one line break
// right after the start tag is dropped, the entities are decoded.
std::string TextAreaAsParsed(const std::string& page) {
    const std::string open = "id=\"EDeditorTextArea\">";
    const std::size_t at = page.find(open);
    // This text equals none of the expected contents, so a page without the text area fails the
    // comparison.
    if (at == std::string::npos) return "<none>";
    std::size_t start = at + open.size();
    // The pair has to be tested first; otherwise just the carriage return would be skipped and the
    // line feed would count as content.
    if (page.compare(start, 2, "\r\n") == 0)
        start += 2;
    else if (page[start] == '\n' || page[start] == '\r')
        ++start;
    // The first literal end tag closes the area. One typed by the user is escaped in the page and
    // can't cut the text short.
    return test::HTMLUnescape(page.substr(start, page.find("</textarea>", start) - start));
}

// What the editor shows goes back unchanged however often it is submitted:
// nothing is added in front (a blank, a line break), nothing dropped.
TEST(HTMLEdit, ContentRoundTripsThroughEverySubmit) {
    // The cases are texts whose edges are easily lost: leading blanks, a tab, a no-break space,
    // markup with a trailing blank, and nothing at all.
    for (const std::string start :
         {"plain text", "  two blanks first", "\ttab first", "\u00A0no-break space first", "<p>a</p> &amp; b ", ""}) {
        SCOPED_TRACE(start);
        test::TestApp app;
        auto* form = app.CreateForm<TEditForm>();
        app.RenderPage();
        // This submit brings in the text. Those in the loop post what the previous page showed, so
        // an error of one character would grow with each pass.
        std::string page = app.Submit("", "", {{"ED", start}});
        for (int submit = 0; submit < 5; ++submit) {
            const std::string shown = TextAreaAsParsed(page);
            EXPECT_EQ(shown, start) << "submit " << submit;
            page = app.Submit("", "", {{"ED", shown}});
        }
        // Empty content gives no lines rather than one empty line. The check is fatal because the
        // first line is read next.
        ASSERT_EQ(form->Ed->Lines().Count(), start.empty() ? 0 : 1);
        if (!start.empty()) {
            EXPECT_EQ(form->Ed->Lines()[0], start);
        }
    }
}

}  // namespace
}  // namespace qor::htmledit
