// The list links and the organizer: posted lists are decoded strictly and
// capped, refused posts leave the lists alone, buttons are wired once, and
// the page scripts parse; node runs the move scripts on stand-in lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/panels/Common.h"
#include "controls/panels/ListLinks.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompEdit.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

using test::NodeAccepts;
using test::RunNode;
using test::ScriptsOf;

class TLinkForm : public TIWAppForm {
public:
    TLinkForm() {
        SetBounds(0, 0, 600, 400);
        Link = CreateComponent<TQorListLink>("Link");
        Edit = CreateComponent<TQorEditListLink>("EdLink");
        Org = CreateComponent<TQorListOrganizer>("Org");
        L = CreateComponent<TIWListbox>("L");
        L->SetMultiSelect(true);
        L->SetItems(TStringList{"A", "B"});
        R = CreateComponent<TIWListbox>("R");
        R->SetItems(TStringList{"1", "2", "3"});
        E = CreateComponent<TIWEdit>("E");
        Up = CreateComponent<TIWButton>("Up");
        Move = CreateComponent<TIWButton>("Move");
        Go = CreateComponent<TIWButton>("Go");
        Go->OnClick = [this](TIWControl&) { ++Clicks; };
        Go->OnAsyncClick = [this](TIWControl&, TStringList&) { ++Clicks; };
        Link->SetLList(L);
        Link->SetRList(R);
        Link->SetMoveLR(Move);
        Link->SetSort(true);
        Edit->SetLEdit(E);
        Edit->SetRList(R);
        Org->SetList(R);
        Org->SetMoveUp(Up);
        Link->Loaded();
        Edit->Loaded();
        Org->Loaded();
    }
    TQorListLink* Link;
    TQorEditListLink* Edit;
    TQorListOrganizer* Org;
    TIWListbox *L, *R;
    TIWEdit* E;
    TIWButton *Up, *Move, *Go;
    int Clicks = 0;
};

std::vector<std::string> Items(const TIWListbox& l) { return l.Items().Items(); }

TEST(ListLinks, PostedListsAreDecodedAndReplaceTheItems) {
    test::TestApp app;
    auto* f = app.CreateForm<TLinkForm>();
    const struct {
        const char* posted;
        std::vector<std::string> left, right;
    } cases[] = {
        {"", {"A", "B"}, {"1", "2", "3"}},           // no change in the browser
        {"A|B", {"A", "B"}, {"1", "2", "3"}},        // no "^": ignored
        {"^", {}, {}},                               // both emptied
        {"B|A|1^2|3", {"B", "A", "1"}, {"2", "3"}},  // moved
        // A trailing empty item stays, in either list.
        {"A||^1|2|", {"A", "", ""}, {"1", "2", ""}},
        {"a%7Cb|%25|<b>x</b>^|", {"a|b", "%", "<b>x</b>"}, {"", ""}},
    };
    for (const auto& c : cases) {
        f->Link->SetValue(c.posted);
        EXPECT_EQ(Items(*f->L), c.left) << c.posted;
        EXPECT_EQ(Items(*f->R), c.right) << c.posted;
    }
    // Item texts stay text in the lists' markup.
    EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr("&lt;b&gt;x&lt;/b&gt;"));
}

TEST(ListLinks, ForgedStatesAreRefusedAndChangeNothing) {
    test::TestApp app;
    auto* f = app.CreateForm<TLinkForm>();
    std::string many;
    for (int i = 0; i <= TQorLinkBase::kMaxPostedItems; ++i) many += "x|";
    const std::string refused[] = {"A|%zz^1", "A^%", many + "^", "^" + many, "A%00|B^1"};
    for (const std::string& s : refused) {
        EXPECT_THROW(f->Link->SetValue(s), EConvertError) << s.substr(0, 20);
        EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"1", "2", "3"}));
    }
    // The edit link's count must match its items.
    for (const char* s : {"L3#a|b", "Lx#a", "3#a|b|c", "L-1#", "L2"})
        EXPECT_THROW(f->Edit->SetValue(s), EConvertError) << s;
    f->Edit->SetValue("L1#");
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{""}));
    f->Edit->SetValue("L0#");
    EXPECT_TRUE(Items(*f->R).empty());
    f->Edit->SetValue("L2#b|a");
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"b", "a"}));
    // The organizer only reorders.
    for (const char* s : {"a", "a|b|c", "a|a", "x|y"}) EXPECT_THROW(f->Org->SetValue(s), EConvertError) << s;
    f->Org->SetValue("a|b");
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"a", "b"}));
    // Through a request: the error alert, and the session goes on.
    const std::string page = app.Submit("", "", {{"LINK", "A|%ZZ^1"}});
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("The posted list state is not valid."));
    EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"A", "B"}));
    app.Submit("", "", {{"LINK", "B^A"}});
    EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"B"}));
}

// An edit link without sorting adds a text of blanks as an empty last item;
// the count tells it from a "|" too many.
TEST(ListLinks, TheEditLinkTakesAnEmptyLastItem) {
    test::TestApp app;
    auto* f = app.CreateForm<TLinkForm>();
    const struct {
        const char* posted;
        std::vector<std::string> items;  // empty with refused
        bool refused;
    } cases[] = {
        {"L4#1|2|3|", {"1", "2", "3", ""}, false}, {"L2#|", {"", ""}, false}, {"L3#a||", {"a", "", ""}, false},
        {"L3#|a|", {"", "a", ""}, false},          {"L3#1|2|3|", {}, true},   {"L1#|", {}, true},
    };
    for (const auto& c : cases) {
        f->R->SetItems(TStringList{"1", "2", "3"});
        if (c.refused) {
            EXPECT_THROW(f->Edit->SetValue(c.posted), EConvertError) << c.posted;
            EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"1", "2", "3"})) << c.posted;
        } else {
            EXPECT_NO_THROW(f->Edit->SetValue(c.posted)) << c.posted;
            EXPECT_EQ(Items(*f->R), c.items) << c.posted;
        }
    }
    // Through a request, the button's event runs.
    f->R->SetItems(TStringList{"1", "2", "3"});
    app.RenderPage();
    const std::string reply = app.CallBack("GO.DoOnAsyncClick", {{"EDLINK", "L4#1|2|3|"}});
    EXPECT_EQ(test::TestApp::AlertOf(reply), "");
    EXPECT_EQ(f->Clicks, 1);
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"1", "2", "3", ""}));
}

// An organizer is checked against its list as the request's links leave it,
// whichever field the browser posts first.
TEST(ListLinks, TheOrganizerFollowsTheLinksOfItsRequest) {
    struct Case {
        const char* what;
        std::vector<TIWField> fields;
        std::vector<std::string> right;
    };
    for (const Case& c : std::vector<Case>{
             {"moved in, then up", {{"ORG", "1|2|B|3"}, {"LINK", "A^1|2|3|B"}}, {"1", "2", "B", "3"}},
             {"moved in, then up; link first", {{"LINK", "A^1|2|3|B"}, {"ORG", "1|2|B|3"}}, {"1", "2", "B", "3"}},
             {"added, then to the top", {{"ORG", "x|1|2|3"}, {"EDLINK", "L4#1|2|3|x"}}, {"x", "1", "2", "3"}},
             {"blank added, then up", {{"ORG", "1|2||3"}, {"EDLINK", "L4#1|2|3|"}}, {"1", "2", "", "3"}},
             {"blank kept by the list link", {{"ORG", "1|2|3||B"}, {"LINK", "A^1|2|3|B|"}}, {"1", "2", "3", "", "B"}},
             {"organizer alone", {{"ORG", "3|1|2"}}, {"3", "1", "2"}},
         }) {
        SCOPED_TRACE(c.what);
        for (const bool callback : {false, true}) {
            test::TestApp app;
            auto* f = app.CreateForm<TLinkForm>();
            app.RenderPage();
            const std::string reply =
                callback ? app.CallBack("GO.DoOnAsyncClick", c.fields) : app.Submit("GO", "", c.fields);
            EXPECT_EQ(test::TestApp::AlertOf(reply), "") << callback;
            EXPECT_EQ(Items(*f->R), c.right) << callback;
            EXPECT_EQ(f->Clicks, 1) << callback;
        }
    }
}

// Page code that changes a linked list in a callback: the reply draws the
// list as it is now and empties the states the links posted, so that none
// posts the list as it was before.
TEST(ListLinks, ACallbackDrawsTheListsItsLinksPosted) {
    test::TestApp app;
    auto* f = app.CreateForm<TLinkForm>();
    f->Go->OnAsyncClick = [f](TIWControl&, TStringList&) { f->R->SetItems(TStringList{"1", "2", "3", "4"}); };
    app.RenderPage();
    const std::string reply = app.CallBack("GO.DoOnAsyncClick", {{"LINK", "A|B^3|2|1"}, {"ORG", "3|2|1"}});
    EXPECT_EQ(test::TestApp::AlertOf(reply), "");
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"1", "2", "3", "4"}));
    for (const char* link : {"LINK", "ORG"})
        EXPECT_THAT(reply, ::testing::HasSubstr(std::string("<control id=\"") + link + "\" type=\"")) << link;
    // A link that posted nothing holds nothing to empty.
    EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<control id=\"EDLINK\"")));
    EXPECT_THAT(reply, ::testing::HasSubstr(">4</option>"));
}

// A move the user makes while a callback is on its way is written into the
// link's state after the callback took its copy of the fields. The reply
// empties the state it took; it then draws every list of that link as the
// server holds it, so that such a move is undone on screen, never shown but
// left unposted.
TEST(ListLinks, AReplyThatEmptiesALinksStateDrawsEachOfItsLists) {
    struct Case {
        const char* what;
        TIWField posted;  // the lists as the server holds them
        std::vector<const char*> lists;
    };
    for (const Case& c : std::vector<Case>{
             {"list link", {"LINK", "A|B^1|2|3"}, {"L", "R"}},
             {"edit link", {"EDLINK", "L3#1|2|3"}, {"R"}},
             {"organizer", {"ORG", "1|2|3"}, {"R"}},
         }) {
        SCOPED_TRACE(c.what);
        test::TestApp app;
        auto* f = app.CreateForm<TLinkForm>();
        app.RenderPage();
        const std::string reply = app.CallBack("GO.DoOnAsyncClick", {c.posted});
        EXPECT_EQ(test::TestApp::AlertOf(reply), "");
        EXPECT_EQ(f->Clicks, 1);
        EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"" + std::string(c.posted.first) + "\" type=\""));
        for (const char* list : c.lists)
            EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"" + std::string(list) + "\"")) << list;
        // A callback that brought no state leaves the browser's alone.
        const std::string next = app.CallBack("GO.DoOnAsyncClick", {{c.posted.first, ""}});
        EXPECT_THAT(next, ::testing::Not(::testing::HasSubstr("<control id=\"" + std::string(c.posted.first) + "\"")));
    }
}

// A refused state: no event, no list changes, and the reply draws the lists
// and empties the states of every link on them, so that the next action
// goes through. The refusal names the lists by their labels.
TEST(ListLinks, ARefusedStateIsDrawnBackAndTheNextActionGoesThrough) {
    struct Case {
        const char* what;
        TIWField refused;
        const char* named;
    };
    for (const Case& c : std::vector<Case>{
             {"list link", {"LINK", "A|%ZZ^1"}, "Names and Chosen: The posted list state is not valid."},
             {"edit link", {"EDLINK", "L5#a|b"}, "Chosen: The posted list state is not valid."},
             {"organizer", {"ORG", "x|y|z"}, "Chosen: The posted list state is not valid."},
         }) {
        SCOPED_TRACE(c.what);
        test::TestApp app;
        auto* f = app.CreateForm<TLinkForm>();
        f->L->SetFieldLabel("Names");
        f->R->SetFieldLabel("Chosen");
        app.RenderPage();
        const std::string reply = app.CallBack("GO.DoOnAsyncClick", {c.refused});
        EXPECT_EQ(test::TestApp::AlertOf(reply), c.named);
        EXPECT_EQ(f->Clicks, 0);
        EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"1", "2", "3"}));
        // Every link on the list empties its state; the list shows its items.
        for (const std::string link :
             {"EDLINK\" type=\"TQOREDITLISTLINK", "ORG\" type=\"TQORLISTORGANIZER", "LINK\" type=\"TQORLISTLINK"})
            EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"" + link + "\"><value><![CDATA[]]></value>"))
                << link;
        EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"R\""));
        EXPECT_THAT(reply, ::testing::HasSubstr(">3</option>"));
        // The browser posts what the reply left: the next action goes through.
        app.CallBack("GO.DoOnAsyncClick", {{c.refused.first, ""}});
        EXPECT_EQ(f->Clicks, 1);
        const std::string page = app.Submit("GO", "", {{"LINK", "B^1|2|3|A"}});
        EXPECT_EQ(test::TestApp::AlertOf(page), "");
        EXPECT_EQ(f->Clicks, 2);
        EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"1", "2", "3", "A"}));
    }
}

TEST(ListLinks, ButtonsAreWiredOnceAndScriptsParse) {
    test::TestApp app;
    auto* f = app.CreateForm<TLinkForm>();
    f->Link->Loaded();
    EXPECT_EQ(f->Move->ScriptEvents().Script("onclick"), "LINKMoveLR(\"move\")");
    EXPECT_EQ(f->Up->ScriptEvents().Script("onclick"), "ORGMoveUp()");
    const std::vector<std::string>& extra = f->E->ExtraTagParams();
    EXPECT_NE(std::find(extra.begin(), extra.end(), "ondragstart=EDLINKsetRange()"), extra.end());
    const std::string page = app.RenderPage();
    for (const std::string& s : ScriptsOf(page)) EXPECT_TRUE(NodeAccepts(s)) << s.substr(0, 200);
    // The links write no value: a submit without changes keeps the lists.
    const std::size_t at = page.find("id=\"LINK_INPUT\"");
    ASSERT_NE(at, std::string::npos);
    const std::string tag = page.substr(page.rfind('<', at), page.find('>', at) - page.rfind('<', at));
    EXPECT_THAT(tag, ::testing::HasSubstr("name=\"LINK\"")) << tag;
    EXPECT_THAT(tag, ::testing::Not(::testing::HasSubstr("value"))) << tag;
}

// Plain stand-ins for the SELECTs of the lists, for node: options with
// text, value, selection and data-value; a null stored at an index removes.
constexpr const char* kSelectStandIns = R"(
function Option(t, v) {
  this.text = t; this.value = v; this.selected = false; this.attrs = {};
}
Object.defineProperty(Option.prototype, 'textContent', {
  get: function () { return this.text; }, set: function (v) { this.text = v; } });
Option.prototype.getAttribute = function (n) { return n in this.attrs ? this.attrs[n] : null; };
Option.prototype.setAttribute = function (n, v) { this.attrs[n] = String(v); };
// texts: "text" or ["text", "data-value"]; a "*" in front selects.
function Sel(id, texts) {
  this.id = id; var arr = [];
  texts.forEach(function (t, i) {
    var text = Array.isArray(t) ? t[0] : t, o = new Option(text.replace(/^\*/, ''), String(i));
    o.selected = text.charAt(0) == '*';
    if (Array.isArray(t)) o.setAttribute('data-value', t[1]);
    arr.push(o);
  });
  this.options = new Proxy(arr, { set: function (o, k, v) {
    if (v === null) { o.splice(Number(k), 1); return true; } o[k] = v; return true; } });
}
Sel.prototype = { set selectedIndex(v) { this.options.forEach(function (o) { o.selected = false; }); } };
function texts(sel) { return sel.options.map(function (o) { return o.text; }).join(','); }
var els = {};
var hidden = { value: '' };
var document = { getElementById: function (id) { return els[id]; } };
function FindElem() { return hidden; }
var window = {};
)";

// The page's scripts that define what a link named `name` runs.
std::string LinkScripts(const std::string& page, const std::string& name) {
    std::string script;
    for (const std::string& s : ScriptsOf(page))
        if (s.find("function " + name + "MoveAll(") != std::string::npos ||
            s.find("function QorPanelEnc") != std::string::npos)
            script += s + "\n";
    return script;
}

// The link's script run by node on stand-ins for the two SELECTs.
TEST(ListLinks, MovesEmptyTheSourceAndAddNoTextTwice) {
    test::TestApp app;
    app.CreateForm<TLinkForm>();
    const std::string script = LinkScripts(app.RenderPage(), "LINK");
    ASSERT_THAT(script, ::testing::HasSubstr("LINKMoveAll"));
    struct Case {
        const char* what;
        const char* left;  // the stand-ins, as node arrays
        const char* call;
        const char* out;  // left texts, right texts, the posted value
    };
    for (const Case& c : std::vector<Case>{
             // The target holds "2" already: it leaves the source all the same.
             {"all, one text in both", "['A', 'B', '2']", "LINKMoveAllLR()", "\n1,2,3,A,B\n^1|2|3|A|B\n"},
             {"all, none shared", "['B', 'A']", "LINKMoveAllLR()", "\n1,2,3,A,B\n^1|2|3|A|B\n"},
             {"selection, one text in both", "['A', '*B', '*2']", "LINKMoveLR('move')", "A\n1,2,3,B\nA^1|2|3|B\n"},
             {"selection, none shared", "['*A', 'B']", "LINKMoveLR('move')", "B\n1,2,3,A\nB^1|2|3|A\n"},
             // Copy never takes from the source, and adds nothing when a text
             // would be there twice.
             {"copy, one text in both", "['*A', '*2']", "LINKMoveLR('copy')", "A,2\n1,2,3\nA|2^1|2|3\n"},
             {"copy, none shared", "['*A', 'B']", "LINKMoveLR('copy')", "A,B\n1,2,3,A\nA|B^1|2|3|A\n"},
         }) {
        SCOPED_TRACE(c.what);
        const std::string run = std::string(kSelectStandIns) + script + "els.L_SELECT = new Sel('L_SELECT', " + c.left +
                                ");\nels.R = new Sel('R', ['1', '2', '3']);\n" + c.call +
                                ";\nconsole.log(texts(els.L_SELECT));\nconsole.log(texts(els.R));\n"
                                "console.log(hidden.value);\n";
        EXPECT_EQ(RunNode(run), c.out);
    }

    // The sorted list takes numbers by their value: 2 before 10.
    const std::string numbers = std::string(kSelectStandIns) + script +
                                "els.L_SELECT = new Sel('L_SELECT', ['10', 'b', '21', 'A']);\n"
                                "els.R = new Sel('R', ['1', '2', '3']);\n"
                                "LINKMoveAllLR();\n"
                                "console.log(texts(els.R));\n";
    EXPECT_EQ(RunNode(numbers), "1,2,3,10,21,A,b\n");
}

class TValuesForm : public TIWAppForm {
public:
    TValuesForm() {
        SetBounds(0, 0, 600, 400);
        Link = CreateComponent<TQorListLink>("VLink");
        L = CreateComponent<TIWListbox>("VL");
        L->SetItemsHaveValues(true);
        L->SetItems(TStringList{"Apple=1", "Pear=2"});
        R = CreateComponent<TIWListbox>("VR");
        R->SetItemsHaveValues(true);
        R->SetItems(TStringList{"Fig=3"});
        Move = CreateComponent<TIWButton>("VMove");
        Link->SetLList(L);
        Link->SetRList(R);
        Link->SetMoveLR(Move);
        Link->Loaded();
    }
    TQorListLink* Link;
    TIWListbox *L, *R;
    TIWButton* Move;
};

// What the values form's link posts once the browser has moved the selected
// ("*") options of `left` (stand-ins as a node array) to its right list,
// which holds Fig with the value 3.
std::string PostedAfterMove(const std::string& page, const std::string& left) {
    std::string posted =
        RunNode(std::string(kSelectStandIns) + LinkScripts(page, "VLINK") + "els.VL = new Sel('VL', " + left +
                ");\n"
                "els.VR = new Sel('VR', [['Fig', '3']]);\n"
                "VLINKMoveLR('move');\n"
                "console.log(hidden.value);\n");
    if (!posted.empty() && posted.back() == '\n') posted.pop_back();
    return posted;
}

TEST(ListLinks, ListsWithValuesPostTextEqualsValueAndKeepTheirValues) {
    test::TestApp app;
    auto* f = app.CreateForm<TValuesForm>();
    const std::string page = app.RenderPage();
    // The option shows the text and carries the value.
    EXPECT_THAT(page, ::testing::HasSubstr("<option value=\"0\" data-value=\"1\">Apple</option>"));

    // In the browser: Apple moves right; the posted value keeps its value.
    const std::string posted = PostedAfterMove(page, "[['*Apple', '1'], ['Pear', '2']]");
    ASSERT_EQ(posted, "Pear=2^Fig=3|Apple=1");
    f->Link->SetValue(posted);
    EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"Pear=2"}));
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"Fig=3", "Apple=1"}));

    // Text and value are encoded apart: "=" in a text does not divide it,
    // and the list keeps both whole.
    f->Link->SetValue("a%3Db=x%7Cy^=");
    ASSERT_EQ(f->L->Items().Count(), 1);
    EXPECT_EQ(f->L->ItemText(0), "a=b");
    EXPECT_EQ(f->L->ItemValue(0), "x|y");
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"="}));
    // An item without its value is refused, and nothing changes.
    for (const char* s : {"Pear^Fig=3", "Pear=2^Fig", "Pear=%zz^"}) {
        EXPECT_THROW(f->Link->SetValue(s), EConvertError) << s;
        EXPECT_EQ(f->L->ItemText(0), "a=b") << s;
    }
}

// The text "x=y" with the value 7, from the page to the browser and back.
TEST(ListLinks, ATextHoldingEqualsComesBackWholeWithItsValue) {
    test::TestApp app;
    auto* f = app.CreateForm<TValuesForm>();
    f->Link->SetValue("x%3Dy=7|Pear=2^Fig=3");
    ASSERT_EQ(f->L->Items().Count(), 2);
    EXPECT_EQ(f->L->ItemText(0), "x=y");
    EXPECT_EQ(f->L->ItemValue(0), "7");
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("data-value=\"7\" selected>x=y</option>"));
    // The browser moves it right; the server reads it back as it was.
    const std::string posted = PostedAfterMove(page, "[['*x=y', '7'], ['Pear', '2']]");
    ASSERT_EQ(posted, "Pear=2^Fig=3|x%3Dy=7");
    f->Link->SetValue(posted);
    ASSERT_EQ(f->R->Items().Count(), 2);
    EXPECT_EQ(f->R->ItemText(1), "x=y");
    EXPECT_EQ(f->R->ItemValue(1), "7");
}

// An organizer over a list with values and one over a plain list, with
// items whose texts the browser gives back otherwise than they are held.
class TOrganizerForm : public TIWAppForm {
public:
    static inline const std::vector<std::string> kValueItems = {"two  blanks=1",
                                                                "NoValue",
                                                                "  lead=2",
                                                                "trail  =3",
                                                                "Dup=4",
                                                                "Dup=4",
                                                                "=5",
                                                                "\xC3\x9Cml\xC3\xA4ut  \xE2\x82\xAC=6",
                                                                TIWCustomListCombo::ValueItem("x=y", "7")};
    static inline const std::vector<std::string> kPlainItems = {
        "a  b", " lead", "trail ", "dup", "dup", "", "\xC3\xA9  \xC3\xBC", "x=y"};
    TOrganizerForm() {
        SetBounds(0, 0, 600, 400);
        VOrg = CreateComponent<TQorListOrganizer>("VOrg");
        POrg = CreateComponent<TQorListOrganizer>("POrg");
        V = CreateComponent<TIWListbox>("V");
        V->SetItemsHaveValues(true);
        V->SetItems(TStringList{});
        for (const std::string& s : kValueItems) V->Items().Add(s);
        P = CreateComponent<TIWListbox>("P");
        for (const std::string& s : kPlainItems) P->Items().Add(s);
        VOrg->SetList(V);
        POrg->SetList(P);
    }
    TQorListOrganizer *VOrg, *POrg;
    TIWListbox *V, *P;
};

// What a browser posts for a list's items in a given order: each option's
// text as the page script reads it (with `collapse`, as the option's text
// property gives it: blanks collapsed and trimmed), "=" and its value for
// a list with values.
std::string Posted(const TIWListbox& list, const std::vector<int>& order, bool collapse) {
    std::string out;
    for (const int i : order) {
        std::string text = list.ItemText(i);
        if (collapse) {
            std::string c;
            for (const char ch : text)
                if (ch != ' ' || (!c.empty() && c.back() != ' ')) c += ch;
            if (!c.empty() && c.back() == ' ') c.pop_back();
            text = c;
        }
        if (!out.empty() || i != order.front()) out += '|';
        out += list.ItemsHaveValues() ? StringReplace(EncodePanelValue(text), "=", "%3D", rfReplaceAll) + "=" +
                                            EncodePanelValue(list.ItemValue(i))
                                      : EncodePanelValue(text);
    }
    return out;
}

TEST(ListLinks, TheOrganizerTakesEveryOrderItsButtonsMake) {
    test::TestApp app;
    auto* f = app.CreateForm<TOrganizerForm>();
    const auto orderOf = [](const std::vector<std::string>& own, const std::vector<int>& order) {
        std::vector<std::string> out;
        for (const int i : order) out.push_back(own[static_cast<std::size_t>(i)]);
        return out;
    };
    struct Case {
        const char* what;
        std::vector<int> values, plain;
    };
    for (const Case& c : std::vector<Case>{
             {"last up to the top", {8, 0, 1, 2, 3, 4, 5, 6, 7}, {7, 0, 1, 2, 3, 4, 5, 6}},
             {"reversed", {8, 7, 6, 5, 4, 3, 2, 1, 0}, {7, 6, 5, 4, 3, 2, 1, 0}},
             // The empty text last: the post ends in "|".
             {"empty text last", {0, 1, 2, 3, 4, 5, 7, 8, 6}, {0, 1, 2, 3, 4, 6, 7, 5}},
         }) {
        for (const bool collapse : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (collapse ? ", blanks collapsed" : ""));
            f->V->SetItems(TStringList{});
            for (const std::string& s : TOrganizerForm::kValueItems) f->V->Items().Add(s);
            f->P->SetItems(TStringList{});
            for (const std::string& s : TOrganizerForm::kPlainItems) f->P->Items().Add(s);
            const std::string v = Posted(*f->V, c.values, collapse), p = Posted(*f->P, c.plain, collapse);
            EXPECT_NO_THROW(f->VOrg->SetValue(v)) << v;
            EXPECT_NO_THROW(f->POrg->SetValue(p)) << p;
            // The lists keep their own items, in the new order.
            EXPECT_EQ(Items(*f->V), orderOf(TOrganizerForm::kValueItems, c.values)) << v;
            EXPECT_EQ(Items(*f->P), orderOf(TOrganizerForm::kPlainItems, c.plain)) << p;
        }
    }
    // The browser's list of an item without "=": "text=" with an empty value.
    f->V->SetItems(TStringList{"NoValue", "Fig=3"});
    f->VOrg->SetValue("Fig=3|NoValue=");
    EXPECT_EQ(Items(*f->V), (std::vector<std::string>{"Fig=3", "NoValue"}));

    // A list that adds, drops or changes an item is refused, and the list
    // stays as it was.
    f->P->SetItems(TStringList{"a", "b", "b"});
    for (const char* s : {"a|b", "a|b|b|c", "a|a|b", "b|b|c", "a|b|b|"}) {
        EXPECT_THROW(f->POrg->SetValue(s), EConvertError) << s;
        EXPECT_EQ(Items(*f->P), (std::vector<std::string>{"a", "b", "b"})) << s;
    }
    f->V->SetItems(TStringList{"a=1", "b=2"});
    for (const char* s : {"b=1|a=2", "b=2|a=1|c=3", "b=2", "b=2|a"}) {
        EXPECT_THROW(f->VOrg->SetValue(s), EConvertError) << s;
        EXPECT_EQ(Items(*f->V), (std::vector<std::string>{"a=1", "b=2"})) << s;
    }
}

}  // namespace
}  // namespace qor
