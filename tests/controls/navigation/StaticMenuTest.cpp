/*
 * Checks a static menu from its item collection through the page it renders to the requests that
 * come back. Most tests build a form with one menu, change its settings, render the page and
 * compare attributes, or run the page's script in node to see what clicks and pointer moves do.
 * Submits, posted values and callbacks are then sent through the test app, with fixed items, bad
 * indexes and malformed text among them. The selection ties these together: it is written into a
 * hidden input, changed there by the script, and parsed again on the server. Callbacks are
 * registered by rendering, so a page must be rendered before one is sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/navigation/Menus.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::RawAttrOf;
using test::StartTagWithId;

// A page with one menu "Menu1" (HTML name MENU1) of `count` items named
// "Item 0", "Item 1", ...
class TMenuForm : public TIWAppForm {
public:
    // Captions count from 0, as do the ids in the page, so "Item 2" is the item in MENU1cell2 and
    // MENU1it2. A count of 0 gives an empty menu.
    explicit TMenuForm(int count = 4) {
        SetBounds(0, 0, 400, 400);
        Menu = CreateComponent<TQorStaticMenu>("Menu1");
        for (int i = 0; i < count; ++i) Menu->Items().Add()->SetCaption("Item " + std::to_string(i));
    }
    TQorStaticMenu* Menu;
};

// The menu is used without a form or an app, so these rules hold for the object alone.
TEST(StaticMenuItems, DefaultsCollectionAndAssign) {
    TQorStaticMenu menu;
    EXPECT_EQ(menu.Width(), 200);
    EXPECT_EQ(menu.Height(), 150);
    EXPECT_TRUE(menu.RenderSize());
    EXPECT_EQ(menu.Layout(), smlVertical);
    EXPECT_EQ(menu.SelectedIndex(), -1);
    EXPECT_EQ(menu.Color(), clWhite);
    EXPECT_EQ(menu.HoverColor(), clInfoBk);
    EXPECT_EQ(menu.HoverBorderColor(), clBlack);
    EXPECT_EQ(menu.BorderColor(), clNone);
    EXPECT_EQ(menu.Font().Color(), clBlack);

    TQorStaticMenuItems& items = menu.Items();
    items.Add()->SetCaption("b");
    // Inserting at 0 moves "b" to position 1, and the later Add puts "c" at the end, giving a, b,
    // c.
    items.Insert(0)->SetCaption("a");
    items.Add()->SetCaption("c");
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[0]->Caption(), "a");
    EXPECT_EQ(items[2]->Caption(), "c");
    EXPECT_FALSE(items[1]->Fixed());
    // With three items the usable indexes are 0 to 2. 3 is the first one past the end and -1 the
    // first one below.
    EXPECT_THROW(items.Items(3), EListError);
    EXPECT_THROW(items.Items(-1), EListError);
    EXPECT_THROW(items.Insert(5), EListError);

    // A caption change marks the menu for the next asynchronous reply.
    menu.ClearInvalidation();
    items[1]->SetCaption("B");
    EXPECT_TRUE(menu.Invalidated());

    TQorStaticMenuItem source;
    source.SetCaption("x");
    source.SetClientClick("go()");
    source.SetFixed(true);
    // Source and target get different tags before the copy, so the last check can tell that Assign
    // takes over caption, client click and the fixed flag but leaves the target's own tag.
    source.SetTag("not copied");
    items[0]->SetTag("kept");
    items[0]->Assign(source);
    EXPECT_EQ(items[0]->Caption(), "x");
    EXPECT_EQ(items[0]->ClientClick(), "go()");
    EXPECT_TRUE(items[0]->Fixed());
    EXPECT_EQ(items[0]->Tag(), "kept");
}

TEST(StaticMenu, ServedCaptionDropsTheColourPrefix) {
    // The prefix is a quote, a number sign and everything up to the next quote, so "#255" in
    // quotes before Hello leaves Hello, and a caption made of the prefix alone becomes empty. If
    // the opening quote, the number sign or the closing quote is missing, the caption stays whole.
    const std::pair<std::string, std::string> cases[] = {
        {"\"#255\"Hello", "Hello"},
        {"\"#16711680\"<b>Red</b>", "<b>Red</b>"},
        {"\"#12\"", ""},
        {"\"#no closing quote", "\"#no closing quote"},
        {"\"plain quote\"", "\"plain quote\""},
        {"#123\"x", "#123\"x"},
        {"Hello", "Hello"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TQorStaticMenu::ServedCaption(in), out) << in;

    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(1);
    // The same rule is checked in a rendered page. The tags inside the caption arrive in the cell
    // as markup, not as escaped text.
    form->Menu->Items()[0]->SetCaption("\"#255\"<i>Shown</i>");
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("valign=\"middle\"><i>Shown</i></td>"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("#255")));
}

// Item 1 is fixed, item 2 is selected, and items 0 and 3 are ordinary, so one page shows all three
// kinds side by side.
TEST(StaticMenu, MarkupOfNormalFixedAndSelectedItems) {
    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(4);
    TQorStaticMenu& m = *form->Menu;
    m.SetItemHeight(20);
    m.Font().SetFontName("Helvetica");
    m.Font().SetSize(10);
    m.SetBorderColor(RGB(0xF1, 0xF1, 0xF1));
    m.SetShowSelected(true);
    m.SetSelectedIndex(2);
    m.SetFixedColor(RGB(0xB4, 0xCE, 0xF2));
    m.SetFixedColorTo(RGB(0xC9, 0xDE, 0xF9));
    m.SetFixedColorGradientDirection(gdVertical);
    m.Items()[1]->SetFixed(true);
    // What the handler does is of no interest here. Its presence turns the second argument of the
    // ordinary items' click call to true.
    m.OnClick = [](TIWControl&, int) {};
    const std::string html = app.RenderPage();

    // The hidden input carries the selection.
    const std::string input = StartTagWithId(html, "MENU1_INPUT");
    EXPECT_EQ(RawAttrOf(input, "type"), "hidden");
    EXPECT_EQ(RawAttrOf(input, "name"), "MENU1");
    EXPECT_EQ(RawAttrOf(input, "value"), "2");

    // Style block of the menu's class.
    EXPECT_THAT(html, ::testing::HasSubstr(".MENU1menu {font-family:Helvetica; font-size:10pt; }\r"));
    EXPECT_THAT(html, ::testing::HasSubstr(".MENU1menu a {text-decoration:none;color:#000000;}\r"));

    // Outer cells: prefixed ids, row height, class; the style by kind.
    for (int i = 0; i < 4; ++i) {
        const std::string outer = StartTagWithId(html, "MENU1cell" + std::to_string(i));
        ASSERT_FALSE(outer.empty()) << i;
        EXPECT_EQ(RawAttrOf(outer, "height"), "20px");
        EXPECT_EQ(RawAttrOf(outer, "class"), "MENU1menu");
    }
    // The outer cell carries the look and the inner cell the events, so the styles are compared on
    // the cell ids here and on the it ids further down.
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "MENU1cell0"), "style"),
              "cursor:pointer; background-color:transparent; border:1px solid #F1F1F1");
    // A fixed item with a second colour gets a gradient filter and also the plain first colour as
    // its background. The vertical direction gives GradientType=0, and the pointer stays the
    // default one.
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "MENU1cell1"), "style"),
              " filter:progid:DXImageTransform.Microsoft.Gradient(GradientType=0,StartColorStr=#B4CEF2, "
              "EndColorStr=#C9DEF9); background-color:#B4CEF2; border-color:transparent; color:#000000;cursor:default");
    // This test sets no selected colour, so the selected cell shows the default, which is
    // clInfoBk.
    const std::string infoBk = ColorToHTML(clInfoBk);
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "MENU1cell2"), "style"),
              "cursor:pointer; background-color:" + infoBk + "; color:#000000;");

    // Inner cells: the events of each kind.
    const std::string normal = StartTagWithId(html, "MENU1it0");
    EXPECT_EQ(RawAttrOf(normal, "onmouseover"), "MENU1movein(this)");
    // The arguments carry what the script has to restore when the pointer leaves. The last one is
    // the item's own index: 0 here and 2 for the selected item below.
    EXPECT_EQ(RawAttrOf(normal, "onmouseout"), "MENU1moveout(this,'transparent',0,'#000000',0)");
    // The arguments are the index, whether to go to the server, whether the item is fixed, and the
    // element. The fixed item below passes false for the server although the menu has a handler.
    EXPECT_EQ(RawAttrOf(normal, "onclick"), "MENU1ClientCode0(0,true,false ,this);");
    EXPECT_EQ(RawAttrOf(normal, "style"), "overflow:hidden;width:100%;height:100%;text-indent:3px;");
    const std::string fixed = StartTagWithId(html, "MENU1it1");
    // A fixed item has no hover effect, so both pointer attributes are absent and read as empty.
    EXPECT_EQ(RawAttrOf(fixed, "onmouseover"), "");
    EXPECT_EQ(RawAttrOf(fixed, "onmouseout"), "");
    EXPECT_EQ(RawAttrOf(fixed, "onclick"), "MENU1ClientCode1(1,false,true ,this);");
    const std::string selected = StartTagWithId(html, "MENU1it2");
    EXPECT_EQ(RawAttrOf(selected, "onmouseout"), "MENU1moveout(this,'" + infoBk + "',0,'#000000',2)");
    EXPECT_EQ(RawAttrOf(selected, "style"),
              "overflow:hidden;width:100%;height:100%;text-indent:3px;border:1px solid black;");

    // One client function per item; the block is valid script.
    const std::string script = test::MenuScript(html);
    for (int i = 0; i < 4; ++i)
        EXPECT_THAT(script,
                    ::testing::HasSubstr("function MENU1ClientCode" + std::to_string(i) + "(idx,server,fixed,which)"));
    EXPECT_TRUE(test::NodeAccepts(script)) << script;
    EXPECT_THAT(script, ::testing::Not(::testing::HasSubstr("\n"))) << "script lines end with CR alone";
}

// One form is rendered three times, so the later pages also show that added items and a new layout
// replace what was written before.
TEST(StaticMenu, EmptyMenuAndHorizontalLayout) {
    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(0);
    std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr(".MENU1menu {font-family:Arial;"));
    EXPECT_TRUE(test::NodeAccepts(test::MenuScript(html)));
    // With no items the table closes right after its opening tag. The script must still parse, and
    // the hidden input holds -1 for no selection.
    EXPECT_THAT(html, ::testing::HasSubstr("background-color:#FFFFFF;\">\r</table>"));
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "MENU1_INPUT"), "value"), "-1");

    form->Menu->Items().Add()->SetCaption("A");
    form->Menu->Items().Add()->SetCaption("B");
    form->Menu->SetItemHeight(30);
    html = app.RenderPage();
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "MENU1cell0"), "height"), "30px");
    // Each cell that starts its own row matches this text. The vertical layout gives 2 matches for
    // two items, and the horizontal one gives 1, since the second cell follows in the same row.
    EXPECT_EQ(CountOf(html, "<tr><td id=\"MENU1cell"), 2) << "one row per item";

    form->Menu->SetLayout(smlHorizontal);
    html = app.RenderPage();
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "MENU1cell0"), "height"), "") << "no height in the horizontal layout";
    EXPECT_EQ(CountOf(html, "<tr><td id=\"MENU1cell"), 1) << "all items in one row";
    EXPECT_THAT(html, ::testing::HasSubstr("</td></tr></table></div></td>\r</tr></table>"));
}

TEST(StaticMenu, WithoutOnClickNothingSubmits) {
    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(2);
    const std::string html = app.RenderPage();
    // The click call is still written, so an item's client script could run, but its server
    // argument is false.
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "MENU1it0"), "onclick"), "MENU1ClientCode0(0,false,false ,this);");
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("processAjaxEvent")));
    // A submit may arrive even though the page offers none; with no handler assigned it must pass
    // quietly.
    EXPECT_NO_THROW(app.InSession([&] { form->Menu->Submit("1"); }));
}

// Runs the menu's script in node over a stand-in document and reports
// what the clicks and pointer moves did.
TEST(StaticMenu, ClientScriptsSelectHoverAndSubmitInOrder) {
    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(3);
    TQorStaticMenu& m = *form->Menu;
    m.SetShowSelected(true);
    m.SetSelectedColor(RGB(0x11, 0x22, 0x33));
    m.SetHoverColor(RGB(0xFE, 0xDC, 0x92));
    m.SetHoverBorderColor(RGB(0x77, 0x98, 0xC4));
    m.SetBorderColor(RGB(0xF1, 0xF1, 0xF1));
    // Item 0 is ordinary, item 1 is fixed and item 2 has a client script, so the three clicks
    // below take different paths. Both server events are assigned to show the order between them.
    m.Items()[1]->SetFixed(true);
    m.Items()[2]->SetClientClick("log.push('client');");
    m.OnClick = [](TIWControl&, int) {};
    m.OnAsyncItemClick = [](TIWControl&, TStringList&, int) {};
    const std::string script = test::MenuScript(app.RenderPage());

    // The page's elements and functions are declared before the menu's script and the clicks
    // follow it. MENU1IWCL has to exist because the script passes it to processAjaxEvent. The
    // input starts at -1, so the first click has no earlier selection to clear.
    const std::string harness = R"JS(
var log = [];
function El(id) { this.id = id; this.style = {}; this.value = ''; }
var els = { MENU1_INPUT: new El('MENU1_INPUT') };
els.MENU1_INPUT.value = '-1';
for (var i = 0; i < 3; i++) els['MENU1it' + i] = new El('MENU1it' + i);
var document = { getElementById: function (id) { return els[id] || null; } };
var MENU1IWCL = {};
function SubmitClick(name, idx, validate) { log.push('submit:' + name + ':' + idx + ':' + validate); return false; }
function processAjaxEvent(ev, obj, name) { log.push('ajax:' + ev + ':' + name); }
)JS" + script + R"JS(
var out = {};
MENU1movein(els.MENU1it0);
out.hover = [els.MENU1it0.style.backgroundColor, els.MENU1it0.style.borderColor, els.MENU1it0.style.borderStyle];
MENU1moveout(els.MENU1it0, 'transparent', 0, '#000000', 0);
out.left = [els.MENU1it0.style.backgroundColor, els.MENU1it0.style.borderColor, els.MENU1it0.style.color];
MENU1ClientCode2(2, true, false, els.MENU1it2);
out.afterFirst = [String(els.MENU1_INPUT.value), els.MENU1it2.style.backgroundColor];
MENU1moveout(els.MENU1it2, '', 0, '#000000', 2);
out.selectedKept = els.MENU1it2.style.backgroundColor;
MENU1ClientCode0(0, true, false, els.MENU1it0);
out.afterSecond = [String(els.MENU1_INPUT.value), els.MENU1it0.style.backgroundColor, els.MENU1it2.style.backgroundColor];
MENU1ClientCode1(1, false, true, els.MENU1it1);
out.afterFixed = String(els.MENU1_INPUT.value);
out.log = log;
process.stdout.write(JSON.stringify(out));
)JS";
    const std::string out = test::RunNode(harness);
    // Leaving item 0 turns 'transparent' into an empty colour. Clicking item 2 stores 2 and
    // colours it, and it keeps that colour when the pointer leaves. Clicking item 0 then stores 0
    // and clears item 2, while the fixed item changes neither value nor log. For each click the
    // client script comes first, then the asynchronous event, then the submit.
    EXPECT_EQ(out,
              "{\"hover\":[\"#FEDC92\",\"#7798C4\",\"solid\"],"
              "\"left\":[\"\",\"#F1F1F1\",\"#000000\"],"
              "\"afterFirst\":[\"2\",\"#112233\"],"
              "\"selectedKept\":\"#112233\","
              "\"afterSecond\":[\"0\",\"#112233\",\"\"],"
              "\"afterFixed\":\"0\","
              "\"log\":[\"client\",\"ajax:onItemClick:MENU1.DoAsyncItemClick\",\"submit:MENU1:2:false\","
              "\"ajax:onItemClick:MENU1.DoAsyncItemClick\",\"submit:MENU1:0:false\"]}");
}

TEST(StaticMenu, SubmitReachesOnClickOnlyForClickableItems) {
    test::TestApp app;
    // Thirty items make two-digit indexes possible, so 29 is the last good one and 30 the first
    // bad one.
    auto* form = app.CreateForm<TMenuForm>(30);
    form->Menu->Items()[27]->SetFixed(true);
    std::vector<int> clicks;
    form->Menu->OnClick = [&](TIWControl& sender, int idx) {
        // The sender must be the menu itself, compared by address.
        EXPECT_EQ(&sender, form->Menu);
        clicks.push_back(idx);
    };
    app.RenderPage();
    app.Submit("MENU1", "3");
    app.Submit("MENU1", "29");
    EXPECT_EQ(clicks, (std::vector<int>{3, 29}));

    // A fixed item, indexes outside the items and text that is no number.
    for (const char* forged : {"27", "30", "40", "-1", "abc", "3abc", " 3", "+3", "", "99999999999999999999"}) {
        const std::string page = app.Submit("MENU1", forged);
        EXPECT_EQ(clicks.size(), 2u) << forged;
        EXPECT_THAT(page, ::testing::HasSubstr("id=\"MENU1_INPUT\"")) << forged;
    }
    // A disabled menu cannot be clicked.
    form->Menu->SetEnabled(false);
    // Index 4 is an ordinary item, so only the disabled state can hold the click back.
    app.Submit("MENU1", "4");
    EXPECT_EQ(clicks.size(), 2u);
}

TEST(StaticMenu, PostedSelectionIsParsedStrictly) {
    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(5);
    app.RenderPage();
    app.InSession([&] {
        form->Menu->SetValue("4");
        EXPECT_EQ(form->Menu->SelectedIndex(), 4);
        // An empty value leaves the selection at 4, while -1 is a real value that removes it.
        form->Menu->SetValue("");
        EXPECT_EQ(form->Menu->SelectedIndex(), 4);
        form->Menu->SetValue("-1");
        EXPECT_EQ(form->Menu->SelectedIndex(), -1);
        // With five items, 5 is the first index past the end, and -2 lies below the -1 that means
        // no selection. The check after each throw shows that the selection is not touched before
        // the text has been accepted.
        for (const char* bad : {"abc", "5", "-2", "1.5", " 1", "0x1"}) {
            EXPECT_THROW(form->Menu->SetValue(bad), EConvertError) << bad;
            EXPECT_EQ(form->Menu->SelectedIndex(), -1) << bad;
        }
    });
    // Over the wire a rejected value is an alert; the page goes on.
    const std::string page = app.Submit("", "", {{"MENU1", "abc"}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "MENU1: Invalid menu item index.");
    // A good value sent right after the refused one is taken over and written back into the hidden
    // input.
    EXPECT_EQ(RawAttrOf(StartTagWithId(app.Submit("", "", {{"MENU1", "2"}}), "MENU1_INPUT"), "value"), "2");
}

TEST(StaticMenu, AsyncItemClickFiresWithTheSelectedIndex) {
    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(4);
    form->Menu->Items()[1]->SetFixed(true);
    std::vector<int> seen;
    std::string sawParam;
    // The parameters are kept as well as the index, to show that the handler can read the other
    // fields of the request.
    form->Menu->OnAsyncItemClick = [&](TIWControl&, TStringList& params, int idx) {
        seen.push_back(idx);
        sawParam = params.Values("IW_Event");
    };
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "processAjaxEvent('onItemClick', MENU1IWCL,'MENU1.DoAsyncItemClick',true, null, true);"));
    // Rendering with the event assigned has registered this name; the calls below depend on it.
    EXPECT_TRUE(app.Session().HasCallBack("MENU1.DoAsyncItemClick"));

    // The posted field sets the selection first, and the handler then receives that selection as
    // its index, here 3.
    app.CallBack("MENU1.DoAsyncItemClick", {{"MENU1", "3"}, {"IW_Event", "onItemClick"}});
    EXPECT_EQ(seen, (std::vector<int>{3}));
    EXPECT_EQ(sawParam, "onItemClick");
    // A fixed item or no selection is never called back.
    app.CallBack("MENU1.DoAsyncItemClick", {{"MENU1", "1"}});
    app.CallBack("MENU1.DoAsyncItemClick", {{"MENU1", "-1"}});
    EXPECT_EQ(seen.size(), 1u);
    // A forged value is an error in the reply; the session answers on.
    EXPECT_EQ(test::TestApp::AlertOf(app.CallBack("MENU1.DoAsyncItemClick", {{"MENU1", "40"}})),
              "MENU1: Invalid menu item index.");
    app.CallBack("MENU1.DoAsyncItemClick", {{"MENU1", "2"}});
    EXPECT_EQ(seen, (std::vector<int>{3, 2}));

    // Without the event nothing is registered, so the name is ignored.
    form->Menu->OnAsyncItemClick = nullptr;
    // The page is rendered again because registration follows rendering; clearing the handler is
    // checked only after that.
    app.RenderPage();
    EXPECT_FALSE(app.Session().HasCallBack("MENU1.DoAsyncItemClick"));
}

TEST(StaticMenu, RenderAsyncEscapesCaptionsForScriptAndCData) {
    test::TestApp app;
    auto* form = app.CreateForm<TMenuForm>(3);
    // Each caption carries text that could break one layer of the reply: quotes and backslashes
    // for the script string, line breaks and U+2028 for script lines, "]]>" for the CDATA section,
    // and a closing script tag. The last one also has the colour prefix, which must be dropped
    // here too.
    const std::vector<std::string> captions = {
        "<b>say \"hi\"</b> \\ 'quoted'",
        "line one\r\nline two \xE2\x80\xA8 sep ]]> end",
        "\"#255\"</script><script>x()</script>",
    };
    // The captions change inside the callback, after the page was rendered, so they can reach the
    // browser only through the asynchronous reply.
    form->Menu->OnAsyncItemClick = [&](TIWControl&, TStringList&, int) {
        for (int i = 0; i < 3; ++i) form->Menu->Items()[i]->SetCaption(captions[static_cast<std::size_t>(i)]);
    };
    app.RenderPage();
    const std::string reply = app.CallBack("MENU1.DoAsyncItemClick", {{"MENU1", "0"}});
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"MENU1\" type=\"TQORSTATICMENU\"")) << reply;

    // The script is taken out of the reply before it is run. The assertion stops the test if that
    // fails, as node would otherwise be given the marker text.
    const std::string execute = test::ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>") << reply;
    const std::string out = test::RunNode(R"JS(
var els = {};
['MENU1it0', 'MENU1it1', 'MENU1it2'].forEach(function (id) { els[id] = { innerHTML: '' }; });
var document = { getElementById: function (id) { return els[id] || null; } };
)JS" + execute + R"JS(
process.stdout.write(JSON.stringify([els.MENU1it0.innerHTML, els.MENU1it1.innerHTML, els.MENU1it2.innerHTML]));
)JS");
    // JSON.stringify escapes the text once more, so the doubled backslashes here belong to the
    // output. Each element holds its caption exactly as set, apart from the prefix dropped from
    // the third.
    EXPECT_EQ(out,
              "[\"<b>say \\\"hi\\\"</b> \\\\ 'quoted'\",\"line one\\r\\nline two \xE2\x80\xA8 sep ]]> end\","
              "\"</script><script>x()</script>\"]");
}

TEST(StaticMenu, TwoMenusOnOnePageShareNoElementId) {
    // The base class already creates Menu1 with three items, and this adds Menu2 with as many, so
    // each index occurs in both menus and only the name in front can keep the ids apart.
    struct TwoMenus : TMenuForm {
        TwoMenus() : TMenuForm(3) {
            Other = CreateComponent<TQorStaticMenu>("Menu2");
            for (int i = 0; i < 3; ++i) Other->Items().Add()->SetCaption("Other " + std::to_string(i));
        }
        TQorStaticMenu* Other;
    };
    test::TestApp app;
    app.CreateForm<TwoMenus>();
    const std::string html = app.RenderPage();
    const std::vector<std::string> duplicates = test::DuplicateIds(html);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(duplicates.empty()) << duplicates.front();
    // The ids are also looked up by name, since a page without them would have no duplicates
    // either.
    for (const char* id : {"MENU1cell0", "MENU2cell0", "MENU1it2", "MENU2it2"})
        EXPECT_FALSE(StartTagWithId(html, id).empty()) << id;
}

// The menu's markup is kept and shared across sessions; every setting it
// shows must still reach the page the moment it changes, and a menu in
// another session with other settings must never get this one's markup.
TEST(StaticMenu, KeptMarkupFollowsEveryChangeOfItemsStyleAndSelection) {
    // Cuts the page from the menu's first style rule to the last mention of its hidden input, so
    // that only the menu's part is compared. If either mark is missing the result is empty, which
    // the caller checks for.
    const auto menuPart = [](const std::string& html) {
        const std::size_t from = html.find(".MENU1menu {");
        const std::size_t to = html.rfind("MENU1_INPUT");
        return from == std::string::npos || to == std::string::npos ? std::string() : html.substr(from, to - from);
    };
    struct Change {
        const char* what;
        std::function<void(TQorStaticMenu&)> make;
    };
    const Change changes[] = {
        {"caption", [](TQorStaticMenu& m) { m.Items()[1]->SetCaption("Other"); }},
        {"client click", [](TQorStaticMenu& m) { m.Items()[2]->SetClientClick("go()"); }},
        {"fixed item", [](TQorStaticMenu& m) { m.Items()[0]->SetFixed(true); }},
        {"item assigned with its caption",
         [](TQorStaticMenu& m) {
             // The source takes the target's present caption, so the assignment changes nothing
             // but the client click. Markup that was renewed only on a new caption would stay
             // stale here.
             TQorStaticMenuItem source;
             source.SetCaption(m.Items()[2]->Caption());
             source.SetClientClick("go()");
             m.Items()[2]->Assign(source);
         }},
        {"item added", [](TQorStaticMenu& m) { m.Items().Add()->SetCaption("Item 4"); }},
        {"item deleted", [](TQorStaticMenu& m) { m.Items().Delete(3); }},
        {"font size", [](TQorStaticMenu& m) { m.Font().SetSize(14); }},
        {"font colour", [](TQorStaticMenu& m) { m.Font().SetColor(clRed); }},
        {"colour", [](TQorStaticMenu& m) { m.SetColor(clYellow); }},
        {"hover colour", [](TQorStaticMenu& m) { m.SetHoverColor(clLime); }},
        {"hover shadow", [](TQorStaticMenu& m) { m.SetHoverBorderShadow(true); }},
        {"hover font colour", [](TQorStaticMenu& m) { m.SetHoverFontColor(clRed); }},
        {"selected colour", [](TQorStaticMenu& m) { m.SetSelectedColor(clAqua); }},
        {"selected gradient", [](TQorStaticMenu& m) { m.SetSelectedColorTo(clBlue); }},
        {"fixed font colour", [](TQorStaticMenu& m) { m.SetFixedFontColor(clRed); }},
        {"layout", [](TQorStaticMenu& m) { m.SetLayout(smlHorizontal); }},
        {"item height", [](TQorStaticMenu& m) { m.SetItemHeight(33); }},
        {"selection", [](TQorStaticMenu& m) { m.SetSelectedIndex(2); }},
        {"show selected", [](TQorStaticMenu& m) { m.SetShowSelected(false); }},
        {"click handler", [](TQorStaticMenu& m) { m.OnClick = nullptr; }},
    };
    // The starting state gives the changes something to alter: a shown selection that can be moved
    // or hidden, a fixed item for the fixed font colour, and a handler that can be taken away.
    const auto setUp = [](TQorStaticMenu& m) {
        m.SetShowSelected(true);
        m.SetSelectedIndex(1);
        m.Items()[1]->SetFixed(true);
        m.OnClick = [](TIWControl&, int) {};
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Each change starts from a new app and form, so changes do not add up and a failure
        // belongs to the one named in the trace.
        test::TestApp app;
        auto* form = app.CreateForm<TMenuForm>(4);
        setUp(*form->Menu);
        const std::string before = menuPart(app.RenderPage());
        // Without this, two empty cuts would count as equal in the next check.
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(menuPart(app.RenderPage()), before) << "the same settings give the same markup";
        c.make(*form->Menu);
        const std::string after = menuPart(app.RenderPage());
        EXPECT_NE(after, before);

        // Another session's menu: the old settings give the old markup, the
        // new ones the new, whichever was served first.
        test::TestApp other;
        // The first session has by now been served both versions. The old settings are asked for
        // after the new ones, so markup kept under the menu's name alone, without its settings,
        // would come back wrong here.
        auto* same = other.CreateForm<TMenuForm>(4);
        setUp(*same->Menu);
        EXPECT_EQ(menuPart(other.RenderPage()), before);
        c.make(*same->Menu);
        EXPECT_EQ(menuPart(other.RenderPage()), after);
    }
}

}  // namespace
}  // namespace qor
