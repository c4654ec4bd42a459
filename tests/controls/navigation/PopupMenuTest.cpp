// The popup menu button: its button and settings, the "p_" calls it writes
// below one root level, the submit function that drops that level, client
// events by exact name, and clicks coming back, forged ones included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/navigation/PopupMenu.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"
#include "platform/web/Menus.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::RawAttrOf;
using test::StartTagWithId;

// "It is RAD" (menu1), "More" (menu2: "Deep", "Deeper"), "Flexible" (menu3),
// "Off" (menu4, disabled), shown by the button "Pop1" (HTML name POP1).
class TPopupForm : public TIWAppForm {
public:
    // Items take their one-based numbers from the order in which they are added. More is the
    // second root item and Deep its first child, so Deep is POP1_1_2_1 in the page and POP1_2_1 in
    // a submit. Adding an item before these shifts the expected ids of the items after it.
    TPopupForm() {
        SetBounds(0, 0, 600, 400);
        Source = CreateComponent<TPopupMenu>("PopupMenu1");
        TMenuItem& r = Source->Items();
        Rad = Add(r, "menu1", "It is RAD");
        More = Add(r, "menu2", "More");
        Deep = Add(*More, "deep", "Deep");
        Add(*More, "deeper", "Deeper");
        Flexible = Add(r, "menu3", "Flexible");
        Off = Add(r, "menu4", "Off");
        Off->SetEnabled(false);
        Button = CreateComponent<TQorPopupMenuButton>("Pop1");
        Button->SetBounds(20, 20, 150, 24);
        Button->SetCaption("Popup <menu>");
        Button->SetMenu(Source);
    }
    // The caption is what the menu shows, while the name is what client events are matched
    // against, so both are set. The returned pointer lets a test change the item later; nothing
    // here deletes it.
    static TMenuItem* Add(TMenuItem& parent, const char* name, const char* caption) {
        TMenuItem* i = parent.Add(caption);
        i->SetName(name);
        return i;
    }
    TPopupMenu* Source;
    TMenuItem *Rad, *More, *Deep, *Flexible, *Off;
    TQorPopupMenuButton* Button;
};

class PopupMenu : public ::testing::Test {
protected:
    // The controller is made global before the form is created, so the form's constructor already
    // runs with it in place. TearDown clears it again while app still exists, since googletest
    // destroys the fixture's members only afterwards; no pointer to a destroyed controller stays
    // behind for the next test.
    void SetUp() override {
        SetGServerController(&app.Controller());
        form = app.CreateForm<TPopupForm>();
    }
    void TearDown() override { SetGServerController(nullptr); }

    test::TestApp app;
    TPopupForm* form = nullptr;
};

// Stand-ins of the popup script and the page for running the button's and
// the menu's script in node; every call is logged.
const char* kPopupStubs = R"JS(
var log = [];
var els = { POP1_INPUT: { value: '' } };
var document = { getElementById: function (id) { return els[id] || null; } };
var event = {};
function stub(name) { return function () {
  var a = Array.prototype.slice.call(arguments).filter(function (x) { return typeof x !== 'object'; });
  log.push(name + JSON.stringify(a)); return false; }; }
['p_getBrowser', 'p_setProperties', 'p_setPropsTier', 'startPopupMenuBar', 'popupMenuLabel', 'endPopupMenuBar',
 'p_startMenu', 'p_menuItem', 'p_subMenuLabel', 'p_menuSpacer', 'p_endMenu', 'changeObjectVisibility',
 'popupShowMenu', 'p_hideAllMenus', 'SubmitClick', 'processAjaxEvent'].forEach(function (n) { this[n] = stub(n); });
)JS";

// These checks need no page, so the button is built without a form or an app.
TEST(PopupMenuSettings, Defaults) {
    TQorPopupMenuButton b;
    EXPECT_EQ(b.Width(), 150);
    EXPECT_EQ(b.Height(), 20);
    EXPECT_EQ(b.ZIndex(), 10);
    EXPECT_EQ(b.Open(), moClick);
    EXPECT_EQ(b.Opacity(), 100);
    EXPECT_EQ(b.ButtonColor(), clBtnFace);
    EXPECT_EQ(b.ButtonFont().FontName(), "Arial");
    EXPECT_EQ(b.ButtonFont().Size(), 10);
    EXPECT_EQ(b.ButtonFont().Color(), clBlack);
    EXPECT_EQ(b.Font().FontName(), "Verdana");
    // The popup's own order: vertical first.
    EXPECT_EQ(static_cast<int>(popup::TQorGradientDirection::gdVertical), 0);
    EXPECT_EQ(b.HoverGradientDirection(), popup::TQorGradientDirection::gdHorizontal);
    // One above the top of the range throws, and the next line shows that the refused value has
    // not replaced the old one.
    EXPECT_THROW(b.SetOpacity(101), EInvalidArgument);
    EXPECT_EQ(b.Opacity(), 100);

    // The mark is cleared before each change, so a true result can come only from the setter that
    // follows. The second round shows that the button also notices changes made inside its font
    // object.
    b.ClearInvalidation();
    b.SetCaption("Menu");
    EXPECT_TRUE(b.Invalidated());
    b.ClearInvalidation();
    b.ButtonFont().SetBold(true);
    EXPECT_TRUE(b.Invalidated());
}

// The whole menu hangs below one label, POP1_1, which the button opens. Root items therefore have
// ids with two numbers, such as POP1_1_1 for "It is RAD", and the children of More have three.
TEST_F(PopupMenu, ButtonAndMenuBelowOneRootLevel) {
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("<script src=\"/js/QVOPOPUPMENU.js\"></script>\n"
                                           "<script src=\"/js/QVOPOPUPMENUUTIL.js\"></script>"));
    const std::string button = StartTagWithId(html, "buttonPOP1");
    EXPECT_EQ(RawAttrOf(button, "type"), "button");
    EXPECT_EQ(RawAttrOf(button, "value"), "Popup &lt;menu&gt;");
    // The two property calls come before popupShowMenu, so the popup script has this button's
    // arrays by the time it shows the menu.
    EXPECT_EQ(RawAttrOf(button, "onclick"),
              "p_setPropsTier(POP1arProp); p_setProperties(POP1array, 'POP1');popupShowMenu(1, event, 'Left', "
              "'POP1_1');");
    EXPECT_EQ(RawAttrOf(button, "style"),
              "width:150px;background-color: #F0F0F0;; height:24px;font-family:Arial, sans-serif;color:#000000;"
              "font-size:10pt;");
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "POP1"), "class"), "POP1CSS");
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "POP1_INPUT"), "type"), "hidden");
    EXPECT_THAT(html, ::testing::HasSubstr(
                          ".POP1checked { background:#A6CAF0; border:1px solid darkblue; font-family: webdings;"));
    EXPECT_THAT(html,
                ::testing::HasSubstr(".POP1textItem { text-align:left; font-family:Verdana, sans-serif;color:#000000;"
                                     "font-size:11pt; }"));

    // The page's own scripts are run and the calls they make are compared, so the test depends on
    // what the script does and not on how its text is laid out.
    const std::string calls = test::RecordMenuCalls(test::ScriptElements(html));
    // These arguments are the same for each p_menuItem call. The first argument after them
    // differs: it is "False" for the disabled item Off and "True" for the others.
    const std::string item = ",\"\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\",\"3\",\"False\",";
    // Order matters here. The root level is started, filled, ended and hidden before the level of
    // More starts, so menus are written one after another and not nested. More appears in the root
    // level as a p_subMenuLabel, whose id POP1_1_2 is then the id of the second p_startMenu.
    const std::vector<std::string> want = {
        "p_getBrowser[]",
        "p_setProperties[\"POP1\"]",
        "startPopupMenuBar[150,\"POP1arProp\",\"POP1array\",\"%isunicode%\"]",
        "popupMenuLabel[\"\",1,150,\"Left\",\"POP1_1\",\"0\",\"POP1array\",\"False\"]",
        "endPopupMenuBar[]",
        "p_startMenu[1,150,0,\"#F0F0F0\",\"POP1_1\",\"110\",\"\",\"100\"]",
        "p_menuItem[\"It is RAD\",\"1_1\",0,\"POP1_1_1\"" + item + "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "p_subMenuLabel[\"More\",2,\"1_2\",0,\"Left\",\"POP1_1_2\",\"\",\"True\",\"#F0F0F0\",\"20\",\"100\",\"False\","
        "\"3\",\"True\",\"\"]",
        "p_menuItem[\"Flexible\",\"1_3\",0,\"POP1_1_3\"" + item + "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "p_menuItem[\"Off\",\"1_4\",0,\"POP1_1_4\"" + item + "\"False\",\"False\",\"\",\"%isunicode%\"]",
        "p_endMenu[]",
        "changeObjectVisibility[\"POP1_1\",\"hidden\"]",
        "p_startMenu[2,150,1,\"#F0F0F0\",\"POP1_1_2\",\"110\",\"\",\"100\"]",
        "p_menuItem[\"Deep\",\"1_2_1\",1,\"POP1_1_2_1\"" + item + "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "p_menuItem[\"Deeper\",\"1_2_2\",1,\"POP1_1_2_2\"" + item + "\"True\",\"False\",\"\",\"%isunicode%\"]",
        "p_endMenu[]",
        "changeObjectVisibility[\"POP1_1_2\",\"hidden\"]",
    };
    std::string joined;
    // The line break goes between entries only, so one comparison catches a call that is missing,
    // added or out of order.
    for (const std::string& w : want) joined += (joined.empty() ? "" : "\n") + w;
    EXPECT_EQ(calls, joined);
    // The array holds the depth of each menu by its number: menu 1 is the root at depth 0, menu 2
    // is the one below More at depth 1. The same pairs appear in the p_startMenu calls above.
    EXPECT_THAT(html, ::testing::HasSubstr("POP1arProp[1] = 0;"));
    EXPECT_THAT(html, ::testing::HasSubstr("POP1arProp[2] = 1;"));
}

TEST_F(PopupMenu, SubmitValueDropsTheRootLevel) {
    const std::string script = test::ScriptElements(app.RenderPage());
    // The stubs stand before the page's script because that script calls them while it loads. The
    // log is then emptied, which leaves only what POP1SubmitValue does.
    const std::string out = test::RunNode(std::string(kPopupStubs) + script + R"JS(
log = [];
POP1SubmitValue('POP1_1_2_1');
log.push(els.POP1_INPUT.value);
POP1SubmitValue('POP1_1_3');
log.push(els.POP1_INPUT.value);
process.stdout.write(log.join('|'));
)JS");
    // The first number after the HTML name is dropped: POP1_1_2_1 becomes POP1_2_1 and POP1_1_3
    // becomes POP1_3. The hidden input receives the same shortened value that is submitted.
    EXPECT_EQ(
        out, "SubmitClick[\"POP1\",\"POP1_2_1\",\"false\"]|POP1_2_1|SubmitClick[\"POP1\",\"POP1_3\",\"false\"]|POP1_3");
}

// The event for "Menu3" must not reach the item named "menu3", since case counts. Of the two that
// match, menu1 has only a client script, while deep also has a server handler.
TEST_F(PopupMenu, ClientEventsMatchNamesExactlyAndPostOnlyWithOnClick) {
    auto add = [&](const char* name, const char* script) {
        TMenuClientEvent* e = form->Button->ClientEvents().Add();
        e->SetItemName(name);
        e->SetItemScript(script);
    };
    add("menu1", "log.push('rad');");
    add("Menu3", "log.push('wrong case');");
    add("deep", "log.push('deep');");
    // An empty handler is enough, because the assignment itself makes the page write the submit
    // call for this item.
    form->Deep->OnClick = [](TMenuItem&) {};
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("function POP1_1_1(el) {\rp_hideAllMenus();\rlog.push('rad');\r}"));
    EXPECT_THAT(html, ::testing::HasSubstr("function POP1_1_2_1(el) {\rp_hideAllMenus();\rlog.push('deep');\r"
                                           "POP1SubmitValue('POP1_1_2_1');\r}"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("wrong case")));
    const std::string out = test::RunNode(std::string(kPopupStubs) + test::ScriptElements(html) + R"JS(
log = [];
POP1_1_1(null);
POP1_1_2_1(null);
process.stdout.write(log.join('|'));
)JS");
    // The menus are hidden first, then the client script runs, and the submit comes last. The rad
    // item ends after its client script because it has no OnClick.
    EXPECT_EQ(out, "p_hideAllMenus[]|rad|p_hideAllMenus[]|deep|SubmitClick[\"POP1\",\"POP1_2_1\",\"false\"]");
}

TEST_F(PopupMenu, SubmitRunsOnClickOfReachableItemsOnly) {
    std::vector<std::string> clicks;
    // Off gets a handler although it is disabled, so a click that wrongly got through would show
    // up in the list.
    for (TMenuItem* i : {form->Rad, form->Deep, form->Off})
        i->OnClick = [&](TMenuItem& s) { clicks.push_back(s.Caption()); };
    form->Rad->SetAutoCheck(true);
    app.RenderPage();
    app.Submit("POP1", "POP1_1");
    app.Submit("POP1", "POP1_2_1");
    EXPECT_EQ(clicks, (std::vector<std::string>{"It is RAD", "Deep"}));
    EXPECT_FALSE(form->Rad->Checked()) << "the popup leaves the check mark alone";
    // Each value fails in its own way: Off is disabled, More only opens a submenu, 5 and 2_3 lie
    // past the last item, 1_1 asks for a child of an item without children, and numbering starts
    // at 1, so 0 names nothing. The rest are no number, empty, or carry another control's name.
    // They are ignored without an alert.
    for (const char* forged :
         {"POP1_4", "POP1_2", "POP1_5", "POP1_2_3", "POP1_1_1", "POP1_0", "POP1_x", "", "POP2_1"}) {
        const std::string page = app.Submit("POP1", forged);
        EXPECT_EQ(test::TestApp::AlertOf(page), "") << forged;
        EXPECT_EQ(clicks.size(), 2u) << forged;
    }
    // POP1_1 was accepted above, so only the disabled button can stop it now.
    form->Button->SetEnabled(false);
    app.Submit("POP1", "POP1_1");
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(PopupMenu, WithoutAMenuTheButtonStillWorks) {
    form->Button->SetMenu(nullptr);
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("p_startMenu")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("POP1array[0]")));
    EXPECT_THAT(html, ::testing::HasSubstr("function POP1SubmitValue(name)"));
    EXPECT_NE(StartTagWithId(html, "buttonPOP1"), "");
    // The button's click finds its variables, then no menu to show.
    const std::string onclick = RawAttrOf(StartTagWithId(html, "buttonPOP1"), "onclick");
    // The log is not emptied here, so the expected text also shows that loading the script makes
    // no popup calls without a menu. Arrays and the event object are left out by the stubs, which
    // is why p_setPropsTier has no arguments; an undeclared array would stop the run instead.
    const std::string out = test::RunNode(std::string(kPopupStubs) + test::ScriptElements(html) + onclick +
                                          "\nprocess.stdout.write(log.join('|'));");
    EXPECT_EQ(out, "p_setPropsTier[]|p_setProperties[\"POP1\"]|popupShowMenu[1,\"Left\",\"POP1_1\"]");
}

TEST_F(PopupMenu, SettingsArrayOfThePopup) {
    TQorPopupMenuButton& b = *form->Button;
    app.RenderPage();
    EXPECT_EQ(b.HoverColorTo(), b.HoverColor());
    b.SetHoverColorTo(clWhite);
    std::vector<std::string> a = b.SettingsArray(false);
    // The size is asserted because the lines below read fixed positions up to 20.
    ASSERT_EQ(a.size(), 25u);
    EXPECT_EQ((std::vector<std::string>{a[3], a[4], a[5], a[6], a[16], a[17], a[18]}),
              (std::vector<std::string>{"", "", "", "1", "0", "", ""}));
    EXPECT_EQ(a[10], "1");
    EXPECT_EQ(a[8], "#AFCFF2");
    // Position 10 holds the direction's number, 1 for horizontal and 0 for vertical. With
    // vertical, positions 8 and 9 turn from colours into "none".
    b.SetHoverGradientDirection(popup::TQorGradientDirection::gdVertical);
    a = b.SettingsArray(false);
    EXPECT_EQ((std::vector<std::string>{a[8], a[9], a[10]}), (std::vector<std::string>{"none", "none", "0"}));
    b.SetFade(fdFast);
    // The fade reaches position 20 only when the argument is true; with false it stays "0" even
    // though a fade is set.
    EXPECT_EQ(b.SettingsArray(true)[20], "4");
    EXPECT_EQ(b.SettingsArray(false)[20], "0");
}

TEST_F(PopupMenu, AsyncClickFiresWithTheItem) {
    std::vector<std::string> seen;
    form->Button->OnAsyncMenuClick = [&](TIWControl&, TStringList&, TMenuItem& item) {
        seen.push_back(item.Caption());
    };
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "  processAjaxEvent('onMenuClick', POP1IWCL,'POP1.DoAsyncMenuClick',true, null, true);\r"));
    // POP1_2_2 is Deeper. The next two calls name the disabled Off and a child of an item that has
    // none, so neither adds to the list.
    app.CallBack("POP1.DoAsyncMenuClick", {{"POP1", "POP1_2_2"}});
    app.CallBack("POP1.DoAsyncMenuClick", {{"POP1", "POP1_4"}});
    app.CallBack("POP1.DoAsyncMenuClick", {{"POP1", "POP1_1_1"}});
    const std::string reply = app.CallBack("POP1.DoAsyncMenuClick", {{"POP1", "POP1_3"}});
    EXPECT_EQ(seen, (std::vector<std::string>{"Deeper", "Flexible"}));
    // The handler changed nothing, so the update is empty. The handler assigned next invalidates
    // the button, and the same click then brings the control back in the reply.
    EXPECT_THAT(reply, ::testing::HasSubstr("<update></update>"));
    form->Button->OnAsyncMenuClick = [&](TIWControl&, TStringList&, TMenuItem&) { form->Button->Invalidate(); };
    EXPECT_THAT(app.CallBack("POP1.DoAsyncMenuClick", {{"POP1", "POP1_3"}}),
                ::testing::HasSubstr("<control id=\"POP1\" type=\"TQORCUSTOMPOPUPMENU\""));
}

}  // namespace
}  // namespace qor
