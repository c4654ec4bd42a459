// The scroll panel, the ticker and the smart panel: their markup and
// scripts, and the smart panel's state posted back.
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/ScrollPanel.h"
#include "controls/panels/TickerPanel.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor {
namespace {

// One form with all three panels, filled with lines that hold markup, an apostrophe and double
// quotes, so that each panel's way of writing them can be told apart. The tests render it, change
// settings on the same controls and render again; ids and script names carry the component's name
// in capitals.
class TBarsForm : public TIWAppForm {
public:
    TBarsForm() {
        Scroll = CreateComponent<TQorScrollPanel>("Scroll");
        Ticker = CreateComponent<TQorTickerPanel>("Ticker");
        Smart = CreateComponent<TQorSmartPanel>("Smart");
        Scroll->SetText(TStringList{"one", "<b>two</b>"});
        Ticker->SetLines(TStringList{"first", "it's second"});
        Smart->SetLines(TStringList{"a line", "it's \"quoted\""});
        Smart->SetCaption("Caption's <text>");
    }
    TQorScrollPanel* Scroll;
    TQorTickerPanel* Ticker;
    TQorSmartPanel* Smart;
};

using test::Has;

// Checks the syntax of those scripts on the page that mention the name. The count guards against a
// page with no such script, where the loop would check nothing and still pass.
void ExpectScriptsParse(const std::string& page, const std::string& name) {
    int n = 0;
    for (const std::string& s : test::ScriptsOf(page)) {
        if (!Has(s, name)) continue;
        ++n;
        EXPECT_TRUE(test::NodeAccepts(s)) << s;
    }
    EXPECT_GT(n, 0) << name;
}

TEST(ScrollPanel, MarkupFollowsTheSettings) {
    test::TestApp app;
    auto* f = app.CreateForm<TBarsForm>();
    std::string page = app.RenderPage();
    ExpectScriptsParse(page, "SCROLL");
    // Without glyphs the box is the height less the buttons' allowance.
    EXPECT_TRUE(Has(page, "id=\"SCROLLcontainer\" style=\"position:relative;width:200px;height:142px;"));
    // The lines are written as markup, each followed by a break; the button texts further down are
    // escaped instead.
    EXPECT_TRUE(Has(page, "one<BR><b>two</b><BR>"));
    EXPECT_TRUE(Has(page, "OnClick=\"SCROLLmoveup()\""));
    EXPECT_TRUE(Has(page, "OnClick=\"SCROLLmovedown()\""));
    EXPECT_TRUE(Has(page, "var speedSCROLL = 4;"));
    EXPECT_TRUE(Has(page, "if (true) { IsMovingSCROLL = 1;"));

    // Without word wrap the lines are parted by line ends in place of BR tags.
    f->Scroll->SetWordWrap(false);
    // Hovering moves the scroll call from OnClick to OnMouseMove.
    f->Scroll->SetScrollStyle(ssHover);
    f->Scroll->SetAutoScroll(false);
    f->Scroll->SetScrollButtonGlyphUpURL("/files/up.gif");
    f->Scroll->SetScrollButtonTextDown("<Down>");
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "one\r\n<b>two</b>"));
    EXPECT_FALSE(Has(page, "one<BR>"));
    EXPECT_TRUE(Has(page, "OnMouseMove=\"SCROLLmovedown()\""));
    // Beside its caption the picture is decoration; alone it names the button.
    EXPECT_TRUE(Has(page, "<IMG SRC=\"/files/up.gif\" ALT=\"\" BORDER=\"0\">"));
    EXPECT_TRUE(Has(page, "&lt;Down&gt;"));
    EXPECT_TRUE(Has(page, "if (false) { IsMovingSCROLL = 1;"));
    ExpectScriptsParse(page, "SCROLL");
    // With its caption gone, the up button has only the picture, so the ALT text has to name it.
    f->Scroll->SetScrollButtonTextUp("");
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "<IMG SRC=\"/files/up.gif\" ALT=\"Scroll up\" BORDER=\"0\">"));
}

TEST(TickerPanel, LinesRotationAndButton) {
    test::TestApp app;
    auto* f = app.CreateForm<TBarsForm>();
    std::string page = app.RenderPage();
    ExpectScriptsParse(page, "TICKER");
    // The apostrophe becomes an entity, as a bare one would end the single-quoted script string.
    EXPECT_TRUE(Has(page, "tickercontentsTICKER[1]='it&lsquo;s second'"));
    EXPECT_TRUE(Has(page, "var tickdelayTICKER=2000"));
    EXPECT_TRUE(Has(page, "#tpbtnTICKER{"));
    EXPECT_TRUE(Has(page, "Expand"));

    // Zero is written as 2147483647, the largest signed 32-bit number. The -5 that follows must
    // leave that as it is.
    f->Ticker->SetRotateTime(0);
    f->Ticker->SetRotateTime(-5);  // ignored
    f->Ticker->SetShowButton(false);
    f->Ticker->SetState(stExpanded);
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "var tickdelayTICKER=2147483647"));
    EXPECT_TRUE(Has(page, "var buttonwidthTICKER=0"));
    EXPECT_TRUE(Has(page, "expandlistTICKER();"));
    // The backslashes are part of the text sought: the button's markup sits inside a quoted string
    // of the script.
    EXPECT_FALSE(Has(page, "onClick=\\\"expandlistTICKER()\\\">Expand"));

    // A ticker without lines writes nothing.
    f->Ticker->Lines().Clear();
    page = app.RenderPage();
    EXPECT_FALSE(Has(page, "tickercontentsTICKER"));
    EXPECT_FALSE(Has(page, "expandlistTICKER();"));
}

TEST(SmartPanel, StatePostedBackAndRendered) {
    test::TestApp app;
    auto* f = app.CreateForm<TBarsForm>();
    TQorSmartPanel& s = *f->Smart;
    std::string page = app.RenderPage();
    ExpectScriptsParse(page, "SMART");
    // The hidden field carries the state as a word, COLLAPS or EXPAND, and the same words are
    // accepted when posted back.
    EXPECT_TRUE(Has(page, "FindElem('SMART').value='COLLAPS';"));
    EXPECT_FALSE(Has(page, "expandlistSMART();"));
    EXPECT_TRUE(Has(page, "<input type=\"hidden\" name=\"SMART\" id=\"SMART_INPUT\""));
    // Lines keep their quotes; the caption is text.
    EXPECT_TRUE(Has(page, "tickercontentsSMART[1]='it\\'s \\\"quoted\\\"\\u003CBR>'"));
    EXPECT_TRUE(Has(page, "Caption&#39;s &lt;text&gt;"));
    EXPECT_TRUE(Has(page, "#799DDF"));

    // Only the two exact words change the state. Another case, a trailing blank, an unknown word
    // or an empty post keeps what was there, which is why those rows have the same state before
    // and after.
    const struct {
        const char* posted;
        IWTickerPanelState before, after;
    } cases[] = {
        {"EXPAND", stCollapsed, stExpanded},   {"COLLAPS", stExpanded, stCollapsed},
        {"expand", stCollapsed, stCollapsed},  {"", stExpanded, stExpanded},
        {"EXPAND ", stCollapsed, stCollapsed}, {"OPEN", stExpanded, stExpanded},
    };
    for (const auto& c : cases) {
        // Each row sets its own starting state, so the order of the rows does not matter.
        s.SetState(c.before);
        app.InSession([&] { s.SetValue(c.posted); });
        EXPECT_EQ(s.State(), c.after) << c.posted;
    }
    // A submit carries the state into the next render.
    page = app.Submit("SMART", "", {{"SMART", "EXPAND"}});
    EXPECT_EQ(s.State(), stExpanded);
    // The first render had COLLAPS here and no expand call; for an expanded panel the page must
    // have both the other word and the call.
    EXPECT_TRUE(Has(page, "FindElem('SMART').value='EXPAND';"));
    EXPECT_TRUE(Has(page, "expandlistSMART();"));
}

}  // namespace
}  // namespace qor
