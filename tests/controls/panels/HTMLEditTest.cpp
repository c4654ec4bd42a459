// The HTML editor: the start-up value, the toolbar and list rows by their
// flags, the editing row, hints, posted lines, and the escaping of what the
// user typed wherever it lands in the page.
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/IWHTMLEdit.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor::htmledit {
namespace {

using test::CountOf;
using test::Has;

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
    EXPECT_EQ(CountOf(page, " tabindex=\"0\" role=\"button\" class=\"EDToolBarButton"), 19);
    EXPECT_TRUE(Has(page,
                    "<td><img id=\"EDi1\" tabindex=\"0\" role=\"button\" class=\"EDToolBarButton qorPanelKey\" "
                    "onkeydown=\"if (QorPanelKeyPress(event)) EDOnClickToolBarButton('bold')\" alt=\"Bold\" "
                    "onclick=\"EDOnClickToolBarButton('bold')\" title=\"Bold\" src=\"/files/iwbold.gif\"></td>\r"));
    EXPECT_TRUE(Has(page, "alt=\"Unindent\"  onclick=\"EDOnClickToolBarButton('outdent')\""));
    EXPECT_TRUE(Has(page, "title=\"Strikethrough\""));
    EXPECT_TRUE(Has(page, "<option value=\"3\" selected=\"selected\">3</option>\r"));
    EXPECT_TRUE(Has(page, "<option value=\"white\" style=\"color:Black\">White</option>\r"));
    EXPECT_TRUE(Has(page, "<option value=\"navy\" style=\"color:white;background-color:Navy\">Navy</option>\r"));
    EXPECT_TRUE(Has(page, "<option value=\"Arial\">Arial</option><option value=\"Comic Sans MS\">"));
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
    for (int i = 0; i < kHTMLEdButtonCount; ++i) none.SetButton(static_cast<TQorHTMLEdButton>(i), false);
    none.SetButton(hbNew, true);
    e.SetGlyphs(none);
    TQorComboboxes back;
    back.SetParagraph(false);
    back.SetFontNames(false);
    back.SetFontSizes(false);
    back.SetFontColors(false);
    e.SetComboBoxes(back);
    e.SetBackgroundColor(clNone);
    e.SetHeight(200);
    e.Hints().SetHint(hbBold, "Say \"hi\"");
    EXPECT_EQ(e.Hints().Hint(hbBold), "Say &quot;hi&quot;");
    const std::string markup = e.EditorMarkup();
    EXPECT_FALSE(Has(markup, "OnClickToolBarButton('")) << "New alone makes no toolbar";
    EXPECT_EQ(CountOf(markup, "<select"), 1);
    EXPECT_TRUE(Has(markup, "id=\"EDbackColorList\""));
    EXPECT_TRUE(Has(markup, "<tr style=\"\">\r<td style=\"width:100%;height:150px;\">\r"));
    e.SetShowComboBoxes(false);
    EXPECT_EQ(CountOf(e.EditorMarkup(), "<select"), 0);
}

TEST(HTMLEdit, TypedTextIsEscapedWhereverItGoes) {
    test::TestApp app;
    auto* form = app.CreateForm<TEditForm>();
    app.RenderPage();
    const std::string hostile = "x</textarea><script>alert(1)</script>\"'<img src=x onerror=alert(2)>";
    app.Submit("", "", {{"ED", hostile + "\r\nline two"}});
    TQorHTMLEdit& e = *form->Ed;
    ASSERT_EQ(e.Lines().Count(), 2);
    EXPECT_EQ(e.Lines()[0], hostile);
    EXPECT_EQ(e.Lines()[1], "line two");
    const std::string page = app.RenderPage();
    EXPECT_FALSE(Has(page, "</textarea><script>alert(1)"));
    EXPECT_TRUE(Has(page, "> x&lt;/textarea&gt;&lt;script&gt;alert(1)&lt;/script&gt;")) << page;
    EXPECT_FALSE(Has(page, "<img src=x"));
    EXPECT_TRUE(Has(page, "sandbox=\"allow-same-origin\""));
    for (const std::string& script : test::ScriptsOf(page)) EXPECT_TRUE(test::NodeAccepts(script)) << script;
}

}  // namespace
}  // namespace qor::htmledit
