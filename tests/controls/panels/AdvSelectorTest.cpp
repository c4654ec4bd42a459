// The selector: posted state (index, floating position) parsed strictly and
// clamped, an index outside the items selecting nothing, glyph paths with
// slashes, the item grid's rows, the events, and the client script's syntax.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "controls/panels/Selector.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"

namespace qor::selector {
namespace {

using test::NodeAccepts;
using test::ScriptsOf;

// The form behind the tests: one selector whose item i carries the text "T" plus i, the value "v"
// plus i and its own glyph, so an expected string names its item. The tests reach it directly
// through SetValue, or by a posted field named SEL, the component name in capitals, which also
// starts the ids in the markup.
class TSelForm : public TIWAppForm {
public:
    explicit TSelForm(int items = 4) {
        SetBounds(0, 0, 600, 400);
        Sel = CreateComponent<TQorAdvSelector>("Sel");
        for (int i = 0; i < items; ++i) {
            TAdvSelectorItem& it = *Sel->Items().Add();
            it.SetItemType(itCustom);
            it.SetText("T" + std::to_string(i));
            it.SetValue("v" + std::to_string(i));
            // The backslashes matter: the render test expects this path with forward slashes and
            // no "\files" left in the page.
            it.Glyph().SetFileName("\\files\\g" + std::to_string(i) + ".gif");
        }
    }
    TQorAdvSelector* Sel;
};

TEST(AdvSelector, ClientScriptParses) {
    const std::string_view js = ResourceBytes("IW_JS_QVOIWADVSELECTOR");
    // An empty resource would parse as a script too, so it has to be ruled out first.
    ASSERT_FALSE(js.empty());
    EXPECT_TRUE(NodeAccepts(std::string(js)));
}

TEST(AdvSelector, PostedStateIsStrictAndClamped) {
    test::TestApp app;
    auto* f = app.CreateForm<TSelForm>();
    TQorAdvSelector& s = *f->Sel;
    // A posted state is index^top^left^, and the two positions read back as text. In the fifth row
    // 99999999 is cut to 100000 and -99999999 to -10000.
    const struct {
        const char* posted;
        int index;
        const char *top, *left;
    } accepted[] = {
        {"", -1, "", ""},                 // nothing posted: no change
        {"2^^^", 2, "", ""},              // drag not allowed
        {"3^120^300^", 3, "120", "300"},  // floating
        {"9^^^", -1, "", ""},             // outside the items: nothing
        {"1^99999999^-99999999^", 1, "100000", "-10000"},
        {"-1^^^", -1, "", ""},
    };
    // One selector goes through the rows in order, so each row starts from the state the last one
    // left. The empty post comes first, while the index is still -1, and "9^^^" after the floating
    // row shows that empty positions clear 120 and 300.
    for (const auto& c : accepted) {
        s.SetValue(c.posted);
        EXPECT_EQ(s.SelectedIndex(), c.index) << c.posted;
        EXPECT_EQ(s.FloatTop(), c.top) << c.posted;
        EXPECT_EQ(s.FloatLeft(), c.left) << c.posted;
    }
    // A known good state, against which each refused string below must leave the index at 1 and
    // the top at "5".
    s.SetValue("1^5^6^");
    // The faults in turn: a letter as index, a letter as top, markup as left, an exponent, an
    // index too large for 32 bits, and a leading blank.
    for (const char* bad : {"x^^^", "1^a^^", "1^5^<b>^", "1^1e3^^", "99999999999^^^", " 1^^^"}) {
        EXPECT_THROW(s.SetValue(bad), EConvertError) << bad;
        EXPECT_EQ(s.SelectedIndex(), 1) << bad;
        EXPECT_EQ(s.FloatTop(), "5") << bad;
    }
    // Sent through a whole submit, the refused state ends as an alert on the page instead of an
    // exception in the test.
    const std::string page = app.Submit("", "", {{"SEL", "1^<script>^^"}});
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("The posted selector state is not valid."));
}

TEST(AdvSelector, RenderSelectionGlyphsAndFloatingPosition) {
    test::TestApp app;
    auto* f = app.CreateForm<TSelForm>();
    TQorAdvSelector& s = *f->Sel;
    s.SetShowSelectedText(true);
    s.SetShowSelectedItem(true);
    // An index set by code outside the items renders no selection.
    s.SetSelectedIndex(7);
    std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("id=\"SELSI\" name=\"SELSI\" value=\"-1\""));
    s.SetSelectedIndex(3);
    // The position comes only by way of a posted state; its top of 40 must turn up in the page's
    // script as "40px".
    s.SetValue("3^40^50^");
    page = app.RenderPage();
    EXPECT_EQ(s.Text(), "T3");
    EXPECT_THAT(page, ::testing::HasSubstr("id=\"SELCV\" name=\"SELCV\" value=\"v3\""));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("\\files")));
    EXPECT_THAT(page, ::testing::HasSubstr("/files/g3.gif"));
    EXPECT_THAT(page, ::testing::HasSubstr("p.style.top = \"40px\";"));
    EXPECT_THAT(page, ::testing::HasSubstr("/js/QVOIWADVSELECTOR.js"));
    for (const std::string& script : ScriptsOf(page)) EXPECT_TRUE(NodeAccepts(script)) << script.substr(0, 200);
}

TEST(AdvSelector, CaptionAndItemsServeTheKeyboard) {
    test::TestApp app;
    auto* f = app.CreateForm<TSelForm>();
    TQorAdvSelector& s = *f->Sel;
    s.DropDown().CaptionText = "Pick <one>";
    // The form already holds items 0 to 3, so the swatch is item 4 and is looked for as SEL4
    // below.
    TAdvSelectorItem& swatch = *s.Items().Add();
    swatch.SetColor(clRed);
    std::string page = app.RenderPage();
    // The docked bar shows the caption beside its grip, not only the
    // floating one.
    const std::size_t docked = page.find("id=\"SELdragdiv1\"");
    ASSERT_NE(docked, std::string::npos);
    // The search starts at the docked bar, and the caption must come before the floating one
    // begins. A missing caption gives npos, the largest size_t, so the comparison fails then as
    // well.
    EXPECT_LT(page.find("&nbsp;Pick &lt;one&gt;</td>", docked), page.find("id=\"SELdragdiv2\""));
    // Items are buttons to the keyboard; a swatch without text is named by
    // its colour.
    EXPECT_THAT(page,
                ::testing::HasSubstr("<div class=\"SELborder qorPanelKey\" title=\"\" id=\"SEL0\" tabindex=\"0\" "
                                     "role=\"button\" onkeydown=\"return asi_itemkey(event,this,&quot;SEL&quot;);\""));
    EXPECT_THAT(page, ::testing::HasSubstr("id=\"SEL4\" tabindex=\"0\" role=\"button\" aria-label=\"#FF0000\""));
    EXPECT_THAT(page, ::testing::HasSubstr("id=\"SELclose\" aria-label=\"Close\" tabindex=\"0\" role=\"button\""));
    // Without a caption the docked bar is the grip alone.
    s.DropDown().CaptionText.clear();
    page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("cursor:move;height:7px;"));
    for (const std::string& script : ScriptsOf(page)) EXPECT_TRUE(NodeAccepts(script)) << script.substr(0, 200);
}

TEST(AdvSelector, FullItemsTakeARowOfTheirOwn) {
    test::TestApp app;
    auto* f = app.CreateForm<TSelForm>(5);
    TQorAdvSelector& s = *f->Sel;
    s.DropDown().Columns = 2;
    s.Items()[2].SetSize(isFull);
    const std::string page = app.RenderPage();
    // The grid is cut out from its own table tag to the first table end after the last item, so
    // that row breaks elsewhere in the page are not counted.
    const std::size_t start = page.find("cellspacing=\"2\""), end = page.find("</table>", page.find("SEL4\""));
    std::string grid = page.substr(start, end - start);
    // Starts with one empty row, because a break is only met between rows and the first items come
    // before any.
    std::vector<std::vector<int>> rows(1);
    // Group 1 matches a row break, group 2 an item's number; one digit is enough for items 0 to 4.
    const std::regex token("(</tr><tr>)|id=\"SEL(\\d)\"");
    // The iterator refers to both the string and the regex, so both are named variables that
    // outlive the loop.
    for (auto it = std::sregex_iterator(grid.begin(), grid.end(), token); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched)
            rows.emplace_back();
        else
            rows.back().push_back(std::stoi((*it)[2]));
    }
    // The last break may leave an empty row behind.
    if (rows.back().empty()) rows.pop_back();
    // With two columns, items 0 and 1 fill a row, the full item 2 stands alone, and 3 and 4 start
    // afresh.
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{0, 1}, {2}, {3, 4}}));
}

TEST(AdvSelector, EventsGetTheSelectedIndex) {
    test::TestApp app;
    auto* f = app.CreateForm<TSelForm>();
    TQorAdvSelector& s = *f->Sel;
    // -2 is neither an item nor the -1 of no selection, so a handler that was not called shows up.
    int clicked = -2, asyncClicked = -2;
    s.OnClick = [&](TIWControl&, int index) { clicked = index; };
    s.OnAsyncClick = [&](TIWControl&, TStringList&, int index) { asyncClicked = index; };
    app.RenderPage();
    // The handler gets the index posted in the same request, so the state must be taken in before
    // the event fires.
    const std::string reply = app.CallBack("SEL.DoAsyncClick", {{"SEL", "2^^^"}});
    EXPECT_EQ(asyncClicked, 2);
    app.Submit("SEL", "btnclick", {{"SEL", "1^^^"}});
    EXPECT_EQ(clicked, 1);
}

}  // namespace
}  // namespace qor::selector
