// The list links and the organizer: posted lists are decoded strictly and
// capped, refused posts leave the lists alone, buttons are wired once, and
// the page scripts parse; node runs the move scripts on stand-in lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/panels/ListLinks.h"
#include "platform/rtl/Exception.h"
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
    TIWButton *Up, *Move;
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
        {"a%7Cb|%25|<b>x</b>^|", {"a|b", "%", "<b>x</b>"}, {""}},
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
    const std::string refused[] = {"A|%zz^1", "A^%", many + "^", "^" + many};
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

TEST(ListLinks, ListsWithValuesPostTextEqualsValueAndKeepTheirValues) {
    test::TestApp app;
    auto* f = app.CreateForm<TValuesForm>();
    const std::string page = app.RenderPage();
    // The option shows the text and carries the value.
    EXPECT_THAT(page, ::testing::HasSubstr("<option value=\"0\" data-value=\"1\">Apple</option>"));

    // In the browser: Apple moves right; the posted value keeps its value.
    const std::string run = std::string(kSelectStandIns) + LinkScripts(page, "VLINK") +
                            "els.VL = new Sel('VL', [['*Apple', '1'], ['Pear', '2']]);\n"
                            "els.VR = new Sel('VR', [['Fig', '3']]);\n"
                            "VLINKMoveLR('move');\n"
                            "console.log(hidden.value);\n";
    const std::string posted = RunNode(run);
    ASSERT_EQ(posted, "Pear=2^Fig=3|Apple=1\n");
    f->Link->SetValue(posted.substr(0, posted.size() - 1));
    EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"Pear=2"}));
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"Fig=3", "Apple=1"}));

    // Text and value are encoded apart: "=" in a text does not divide it.
    f->Link->SetValue("a%3Db=x%7Cy^=");
    EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"a=b=x|y"}));
    EXPECT_EQ(Items(*f->R), (std::vector<std::string>{"="}));
    // An item without its value is refused, and nothing changes.
    for (const char* s : {"Pear^Fig=3", "Pear=2^Fig", "Pear=%zz^"}) {
        EXPECT_THROW(f->Link->SetValue(s), EConvertError) << s;
        EXPECT_EQ(Items(*f->L), (std::vector<std::string>{"a=b=x|y"})) << s;
    }
}

}  // namespace
}  // namespace qor
