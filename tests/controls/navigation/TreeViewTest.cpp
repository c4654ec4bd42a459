/*
 * Checks the tree view on the server, in the rendered page and in its client script. Typical tests
 * build a tree, render it, then feed back a state string through a submit, a callback or SetValue.
 * That string holds one two-digit entry per node in pre-order, expanded flag then checked flag,
 * each closed by ^, then | and the zero-based selected index, optionally followed by ~IT, ~CB or
 * ~RB for the kind of click. Element ids and script arguments count the same nodes from one. The
 * last two tests run the client functions under node.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/navigation/TreeView.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServer.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::RawAttrOf;
using test::StartTagWithId;

// Two roots A (children A1, A2) and B on a page; HTML name TREE1.
class TTreeForm : public TIWAppForm {
public:
    // The order of these calls fixes the numbers the tests rely on: A is index 0, A1 is 1, A2 is 2
    // and B is 3 in the state string, while their elements are TREE11, TREE12, TREE13 and TREE14.
    TTreeForm() {
        SetBounds(0, 0, 600, 600);
        Tree = CreateComponent<TQorAdvTreeView>("Tree1");
        A = Tree->Items().Add("A");
        A1 = A->AddChild("A1");
        A2 = A->AddChild("A2");
        B = Tree->Items().Add("B");
    }
    TQorAdvTreeView* Tree;
    TAdvTreeNode *A, *A1, *A2, *B;
};

// The page carries the state in the value of the input whose id is the HTML name plus _INPUT. This
// is the same text the browser posts back under the bare HTML name.
std::string StateOf(const std::string& html, const std::string& name = "TREE1") {
    return RawAttrOf(StartTagWithId(html, name + "_INPUT"), "value");
}

TEST(TreeView, DefaultsAndTheRenderedPage) {
    TQorAdvTreeView view;
    EXPECT_EQ(view.Width(), 200);
    EXPECT_EQ(view.Height(), 250);
    EXPECT_EQ(view.BGColor(), clWhite);
    EXPECT_EQ(view.HotColor(), clRed);
    // TColor keeps blue in the high byte and red in the low one, so 0xFFEAD9 appears in the page
    // as #D9EAFF, as the style check on TREE13 below shows.
    EXPECT_EQ(view.SelectedColor(), TColor(0xFFEAD9));
    EXPECT_EQ(view.SelectedFontColor(), clRed);
    EXPECT_TRUE(view.IncludeJQueryLibrary());
    EXPECT_FALSE(view.AutoChildCheck());
    EXPECT_EQ(view.SelectedNode(), nullptr);
    EXPECT_EQ(TAdvTreeViewClientEvents::GetJSFunction("ItemClick"),
              "ItemClick(el, value) // el = item object, value = item value");

    test::TestApp app;
    auto* form = app.CreateForm<TTreeForm>();
    const std::string html = app.RenderPage();
    // Pre-order numbers 1 to 4; everything expanded, nothing checked or selected.
    EXPECT_EQ(StateOf(html), "10^10^10^10^|-1");
    // The digit after TREE1 is the one-based node number. TREE1tv is the element the jQuery plugin
    // is applied to, and TREE1tvdiv is the container whose content a callback reply replaces.
    for (const char* id : {"TREE11", "TREE12", "TREE13", "TREE14", "TREE1tv", "TREE1tvdiv"})
        EXPECT_FALSE(StartTagWithId(html, id).empty()) << id;
    // A1 has index 1 but its script argument is 2. The list of children must open inside the item
    // of A, directly after its span, or the nesting is lost.
    EXPECT_THAT(html,
                ::testing::HasSubstr("A</span><ul><li onClick=\"TREE1toggleNode(event, 2)\"><span id=\"TREE12\""));
    EXPECT_THAT(html, ::testing::HasSubstr("A2</span></ul><li onClick=\"TREE1toggleNode(event, 4)\">"));
    EXPECT_THAT(html, ::testing::HasSubstr("url(\"/files/treeview-default.gif\") -64px -25px"));
    EXPECT_THAT(html, ::testing::HasSubstr("url(\"/files/treeview-default-line.gif\") 0 0"));
    EXPECT_THAT(html, ::testing::HasSubstr("src=\"/js/QVOJQUERY.js\""));
    EXPECT_THAT(html, ::testing::HasSubstr("src=\"/js/QVOJQUERYTREEVIEW.js\""));
    EXPECT_THAT(html, ::testing::HasSubstr("$(\"#TREE1tv\").treeview({});"));
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "TREE1"), "class"), "TREE1CSS");
    // Node only has to parse each script here; what the functions do is covered by the
    // TreeViewClient tests.
    for (const std::string& script : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(script)) << script;
    EXPECT_EQ(TIWServer::InternalFileResource("/js/QVOJQUERYTREEVIEW.js"), "IW_JS_QVOJQUERYTREEVIEW");

    // Collapsed nodes, the selection and pictures show in the markup.
    app.InSession([&] {
        form->Tree->SetSelectedNode(form->A2);
        form->B->SetIsExpanded(false);
        // The picture's URL doubles as a CSS class name once everything but letters and digits is
        // dropped: /files/my_folder-1.gif becomes filesmyfolder1gif. The collapsed picture gets no
        // class of its own but a rule under li.expandable for the same class.
        form->A->SetImageURL("/files/my_folder-1.gif");
        form->A->SetImageCollapsedURL("/files/closed.gif");
        form->Tree->SetNodeImageURL("/img/nodes.gif");
        form->Tree->SetScrollToSelectedNode(true);
    });
    const std::string again = app.RenderPage();
    // Collapsing B clears the first digit of the fourth entry, giving 00, and A2 is selected as
    // index 2. Its span is therefore TREE13 in the next check.
    EXPECT_EQ(StateOf(again), "10^10^10^00^|2");
    EXPECT_THAT(StartTagWithId(again, "TREE13"),
                ::testing::HasSubstr("style=\"color:#FF0000;background-color:#D9EAFF\""));
    EXPECT_THAT(again, ::testing::HasSubstr("<li class=\"closed\" onClick=\"TREE1toggleNode(event, 4)\">"));
    EXPECT_EQ(RawAttrOf(StartTagWithId(again, "TREE11"), "class"), "filesmyfolder1gif");
    EXPECT_THAT(again, ::testing::HasSubstr(
                           ".filetree li.expandable span.filesmyfolder1gif { background: url(\"/files/closed.gif\")"));
    EXPECT_THAT(again, ::testing::HasSubstr("url(\"/img/nodes.gif\") -64px"));
    EXPECT_THAT(again,
                ::testing::HasSubstr(
                    "var TREE1el = document.getElementById(\"TREE13\"); if (TREE1el) TREE1el.scrollIntoView();"));
}

TEST(TreeView, PostedStateSelectsChecksAndSubmits) {
    test::TestApp app;
    auto* form = app.CreateForm<TTreeForm>();
    std::vector<std::string> clicks;
    form->Tree->OnItemClick = [&](TIWControl&, TAdvTreeNode* n) { clicks.push_back("item " + n->Text()); };
    form->Tree->OnCheckBoxClick = [&](TIWControl&, TAdvTreeNode* n) { clicks.push_back("check " + n->Text()); };
    // B has to be a check box for the posted check mark to stick; the other three nodes remain
    // text nodes and serve as the counterexample.
    form->B->SetNodeType(ntCheckbox);
    const std::string html = app.RenderPage();
    // The script numbers nodes from one and the server from zero, hence the index - 1 in the
    // submitted parameter.
    EXPECT_THAT(html, ::testing::HasSubstr("return SubmitClick('TREE1','ITEMCLICK#' + (index - 1),false);"));
    EXPECT_THAT(html, ::testing::HasSubstr("return SubmitClick('TREE1','CHECKBOXCLICK#' + (index - 1),false);"));

    // The posted state does three things at once: 11 tries to check the text node A, 00 collapses
    // B, and 2~IT selects A2. Only the last two take effect, so the page rendered afterwards
    // starts with 10 again.
    const std::string page = app.Submit("TREE1", "ITEMCLICK#2", {{"TREE1", "11^10^10^00^|2~IT"}});
    EXPECT_EQ(form->Tree->SelectedNode(), form->A2);
    EXPECT_FALSE(form->B->IsExpanded());
    EXPECT_EQ(clicks, (std::vector<std::string>{"item A2"}));
    // A text node takes no check mark.
    EXPECT_EQ(StateOf(page), "10^10^10^00^|2");

    // A check-box click keeps the selection and names its own node.
    app.Submit("TREE1", "CHECKBOXCLICK#3", {{"TREE1", "10^10^10^11^|3~CB"}});
    // With ~CB the index 3 names the node whose box was clicked, not a new selection. A2 stays
    // selected and B is reported through CheckedNode instead.
    EXPECT_EQ(form->Tree->SelectedNode(), form->A2);
    EXPECT_EQ(form->Tree->CheckedNode(), form->B);
    EXPECT_TRUE(form->B->Checked());
    EXPECT_EQ(clicks.back(), "check B");
    // Text nodes take no check mark.
    EXPECT_FALSE(form->A->Checked());

    app.InSession([&] {
        // A radio click and the rendered value keep the selection.
        form->Tree->SetValue("10^10^10^10^|2~RB");
        EXPECT_EQ(form->Tree->SelectedNode(), form->A2);
        // Without a ~ suffix the index is read as the selection, so 1 moves it from A2 to A1.
        form->Tree->SetValue("10^10^10^10^|1");
        EXPECT_EQ(form->Tree->SelectedNode(), form->A1);
        // No "|": nothing changes; an index past the nodes matches none.
        form->Tree->SetValue("00^00^00^00^");
        // The entries asked for every node to be collapsed, so A still being expanded shows that
        // the whole value was skipped.
        EXPECT_TRUE(form->A->IsExpanded());
        form->Tree->SetValue("10^10^10^10^|99~IT");
        EXPECT_EQ(form->Tree->SelectedNode(), form->A1);
        // Fewer entries than nodes: the rest keep their state.
        form->Tree->SetValue("00^|");
        // The single entry 00 reaches A alone. The index after | is empty, which leaves the
        // selection on A1; the loop below depends on that.
        EXPECT_FALSE(form->A->IsExpanded());
        EXPECT_TRUE(form->A1->IsExpanded());
    });
    // Forged values are refused with an alert and change nothing.
    for (const char* bad : {"1x^|0", "10^^|0", "10^|abc", "10^|1~XX", "10^|-2", "101^|0", "10^|99999999999"}) {
        // The value "00^|" above left A collapsed, so it is expanded again to give the checks
        // after the post a known starting point.
        app.InSession([&] { form->A->SetIsExpanded(true); });
        const std::string reply = app.Submit("", "", {{"TREE1", bad}});
        // The refused values cover a bad flag, an empty entry, a three-digit entry, a non-numeric
        // index, an unknown suffix, an index below -1 and one too large for a 32-bit integer. An
        // index that is merely past the last node, such as 99, is accepted and matches nothing.
        EXPECT_EQ(test::TestApp::AlertOf(reply), "TREE1: Invalid tree state.") << bad;
        EXPECT_TRUE(form->A->IsExpanded()) << bad;
        EXPECT_EQ(form->Tree->SelectedNode(), form->A1) << bad;
    }
}

TEST(TreeView, DeletingANodeClearsSelectionsIntoItsSubtree) {
    test::TestApp app;
    auto* form = app.CreateForm<TTreeForm>();
    app.InSession([&] {
        form->Tree->SetSelectedNode(form->A2);
        // This sets CheckedNode to B while A2 remains selected, so the two references can be seen
        // to clear independently.
        form->Tree->SetValue("10^10^10^10^|3~CB");
        ASSERT_EQ(form->Tree->CheckedNode(), form->B);
        form->B->Delete();
        EXPECT_EQ(form->Tree->CheckedNode(), nullptr);
        EXPECT_EQ(form->Tree->SelectedNode(), form->A2);
        // The selected node is A2, not A itself. Deleting a parent must also drop references to
        // its descendants, or the tree would keep pointing at a node that is gone.
        form->A->Delete();
        EXPECT_EQ(form->Tree->SelectedNode(), nullptr);
        form->Tree->Items().Add("C");
        // Both original roots are deleted by now, so the first node is C, and Clear has a
        // selection to reset.
        form->Tree->SetSelectedNode(form->Tree->Items().GetFirstNode());
        form->Tree->Items().Clear();
        EXPECT_EQ(form->Tree->SelectedNode(), nullptr);
        // A node of another tree is never taken.
        TAdvTreeNodes other;
        form->Tree->SetSelectedNode(other.Add("x"));
        EXPECT_EQ(form->Tree->SelectedNode(), nullptr);
    });
    // A tree without nodes has no entries at all, just the separator and -1 for no selection.
    EXPECT_EQ(StateOf(app.RenderPage()), "|-1");
}

TEST(TreeView, AsyncClickRepliesWithTheTreeAndEscapesTexts) {
    test::TestApp app;
    auto* form = app.CreateForm<TTreeForm>();
    // Each piece threatens a different layer: the quote and backslash end or alter a script
    // string, ]]> closes a CDATA section, </script> closes the script element, the three bytes are
    // U+2028, which older JavaScript treats as a line end inside a string, and &amp; must not be
    // mistaken for an entity already escaped.
    const std::string hostile = "a\"b\\c]]></script><b>d</b>\xE2\x80\xA8'&amp;";
    std::vector<std::string> seen;
    // The handler changes the tree while the callback is running, and Invalidate makes the reply
    // carry the new markup. The hostile text goes into both a caption and a hint because the two
    // are escaped by different rules.
    form->Tree->OnAsyncItemClick = [&](TIWControl&, TStringList&, TAdvTreeNode* n) {
        seen.push_back(n->Text());
        n->SetText(hostile);
        form->Tree->Items().Add(hostile)->SetHint(hostile);
        form->Tree->Invalidate();
    };
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "processAjaxEvent('onClick', TREE1IWCL,'TREE1.DoAsyncItemClick',true, null, true);"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("ITEMCLICK#")));
    // Callbacks exist only for the handlers that are assigned, so the check box name is absent
    // here.
    EXPECT_TRUE(app.Session().HasCallBack("TREE1.DoAsyncItemClick"));
    EXPECT_FALSE(app.Session().HasCallBack("TREE1.DoAsyncCheckBoxClick"));

    // No node selected: no event.
    app.CallBack("TREE1.DoAsyncItemClick", {{"TREE1", "10^10^10^10^|-1~IT"}});
    EXPECT_TRUE(seen.empty());
    const std::string reply = app.CallBack("TREE1.DoAsyncItemClick", {{"TREE1", "10^10^10^10^|1~IT"}});
    EXPECT_EQ(seen, (std::vector<std::string>{"A1"}));
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"TREE1\" type=\"TQORADVTREEVIEW\"")) << reply;
    const std::string execute = test::ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>") << reply;
    // The reply's script, run against a stand-in page, puts markup whose
    // texts read back literally.
    const std::string out = test::RunNode(R"JS(
var els = { TREE1tvdiv: { innerHTML: '' }, TREE1_INPUT: { value: '' } };
var document = { getElementById: function (id) { return els[id] || null; } };
function FindElem(id) { return els[id] || null; }
var treeviewCalls = 0;
function $(sel) { return { treeview: function () { treeviewCalls++; }, each: function () {} }; }
)JS" + execute + R"JS(
process.stdout.write(JSON.stringify([els.TREE1tvdiv.innerHTML, els.TREE1_INPUT.value, treeviewCalls]));
)JS");
    // The script prints a JSON array. Anything else means it failed to run, and the output is then
    // shown as the message.
    ASSERT_EQ(out.rfind("[", 0), 0u) << out;
    // Five entries, because the handler added a root behind the original four, and the selection
    // is still A1 at index 1.
    EXPECT_THAT(out, ::testing::HasSubstr("10^10^10^10^10^|1")) << out;
    // The last array element counts the plugin calls: the new markup has to be turned into a tree
    // once, not zero times or twice.
    EXPECT_THAT(out, ::testing::HasSubstr(",1]")) << out;
    // In the markup: HTML text in the span, an attribute in the title.
    const std::string escapedText = "a\\\"b\\\\c]]&gt;&lt;/script&gt;&lt;b&gt;d&lt;/b&gt;\xE2\x80\xA8'&amp;amp;";
    // Quotes and backslashes appear with an extra backslash here because JSON.stringify escapes
    // them, not because the markup contains it.
    EXPECT_THAT(out, ::testing::HasSubstr("id=\\\"TREE12\\\"")) << out;
    EXPECT_THAT(out, ::testing::HasSubstr(escapedText + "</span>")) << out;
    // Inside the attribute the double quote and apostrophe become &quot; and &#39;, while the span
    // text leaves both as they are. The existing &amp; turns into &amp;amp; in both places, so it
    // reads back literally.
    EXPECT_THAT(out,
                ::testing::HasSubstr(
                    "title=\\\"a&quot;b\\\\c]]&gt;&lt;/script&gt;&lt;b&gt;d&lt;/b&gt;\xE2\x80\xA8&#39;&amp;amp;\\\""))
        << out;
    // The full page escapes them the same way.
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("</script><b>d")));
    for (const std::string& script : test::ScriptsOf(page)) EXPECT_TRUE(test::NodeAccepts(script));
}

TEST(TreeView, AsyncCheckBoxClickNamesTheCheckedNode) {
    test::TestApp app;
    auto* form = app.CreateForm<TTreeForm>();
    form->A1->SetNodeType(ntCheckbox);
    std::vector<std::string> seen;
    form->Tree->OnAsyncCheckBoxClick = [&](TIWControl&, TStringList&, TAdvTreeNode* n) {
        // Reading Checked inside the handler shows that the posted flags are applied before the
        // event runs.
        seen.push_back(n->Text() + (n->Checked() ? " on" : " off"));
    };
    const std::string html = app.RenderPage();
    EXPECT_THAT(html,
                ::testing::HasSubstr(
                    "processAjaxEvent('onCheckBoxClick', TREE1IWCL,'TREE1.DoAsyncCheckBoxClick',true, null, true);"));
    EXPECT_THAT(StartTagWithId(html, "TREE12cb"), ::testing::HasSubstr("type=\"checkbox\""));
    // Both posts name index 1; only the second digit of A1's entry differs, 11 for on and 10 for
    // off.
    app.CallBack("TREE1.DoAsyncCheckBoxClick", {{"TREE1", "10^11^10^10^|1~CB"}});
    app.CallBack("TREE1.DoAsyncCheckBoxClick", {{"TREE1", "10^10^10^10^|1~CB"}});
    EXPECT_EQ(seen, (std::vector<std::string>{"A1 on", "A1 off"}));
}

TEST(TreeView, TwoTreesOnOnePageShareNoElementIdAndRadioGroupsFollowTheirParents) {
    // The second tree numbers its nodes R 1, x 2, g 3, r1 4 and r2 5, so it repeats the numbers of
    // the first. Only the HTML name in front keeps the ids apart.
    struct TwoTrees : TTreeForm {
        TwoTrees() {
            Other = CreateComponent<TQorAdvTreeView>("Tree2");
            TAdvTreeNode* root = Other->Items().Add("R");
            root->AddChild("x");
            TAdvTreeNode* group = root->AddChild("g");
            for (const char* t : {"r1", "r2"}) group->AddChild(t)->SetNodeType(ntRadioButton);
            for (TQorAdvTreeView* v : {Tree, Other})
                for (TAdvTreeNode* n = v->Items().GetFirstNode(); n; n = n->getNextSibling())
                    if (n->HasChildren()) n->getFirstChild()->SetNodeType(ntCheckbox);
        }
        TQorAdvTreeView* Other;
    };
    test::TestApp app;
    app.CreateForm<TwoTrees>();
    const std::string html = app.RenderPage();
    const std::vector<std::string> duplicates = test::DuplicateIds(html);
    EXPECT_TRUE(duplicates.empty()) << duplicates.front();
    for (const char* id : {"TREE12cb", "TREE22cb"}) EXPECT_FALSE(StartTagWithId(html, id).empty()) << id;
    // r1 and r2: children of g (index 1) under R (index 0).
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "TREE2radio4"), "name"), "TREE2radiogroup10");
    // A shared name is what makes a browser treat r1 and r2 as one group. The suffix 10 is the
    // index of g followed by the index of R.
    EXPECT_EQ(RawAttrOf(StartTagWithId(html, "TREE2radio5"), "name"), "TREE2radiogroup10");
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Runs the view's client functions under node against a stand-in page:
// `setup` builds the elements, `steps` calls the functions; answers what
// `steps` prints.
std::string RunClient(TQorAdvTreeView& view, const std::string& steps) {
    test::TestApp app;
    const std::string script = test::ScriptsOf(app.InSession([&] {
        TIWPageContext context(&app.Session(), TIWBrowser::brChrome, false);
        auto tag = view.RenderHTML(context);
        return tag->Render();
    }))[0];
    return test::RunNode(R"JS(
var calls = [];
function SubmitClick(n, p, v) { calls.push('submit ' + p); return false; }
function processAjaxEvent(e, o, name) { calls.push('ajax ' + name); }
var TREE1IWCL = {};
var els = { TREE1_INPUT: { value: '' } };
function el(id) { return els[id] || (els[id] = { id: id, style: {} }); }
var document = {
  getElementById: function (id) { return els[id] || null; },
  getElementsByName: function (n) { return Object.keys(els).map(function (k) { return els[k]; })
    .filter(function (e) { return e.name === n; }); }
};
var ev = { stopPropagation: function () {} };
)JS" + script + steps);
}

TEST(TreeViewClient, NodeCheckBoxAndRadioClicksWriteTheState) {
    TQorAdvTreeView view;
    view.SetName("Tree1");
    TAdvTreeNode* a = view.Items().Add("A");
    a->AddChild("A1")->SetNodeType(ntCheckbox);
    TAdvTreeNode* r1 = a->AddChild("R1");
    r1->SetNodeType(ntRadioButton);
    // R1 starts checked so that choosing R2 has something to clear.
    r1->SetChecked(true);
    a->AddChild("R2")->SetNodeType(ntRadioButton);
    // The handlers differ on purpose: an item click goes out as a submit, a check box click as a
    // callback, and radio buttons have no handler, so they change the state without sending
    // anything.
    view.OnItemClick = [](TIWControl&, TAdvTreeNode*) {};
    view.OnAsyncCheckBoxClick = [](TIWControl&, TStringList&, TAdvTreeNode*) {};
    view.ClientEvents().ItemClick().Add("calls.push('client ' + value);");
    const std::string out = RunClient(view, R"JS(
var hi = els.TREE1_INPUT;
hi.value = '10^10^11^10^|-1';
el('TREE12').innerHTML = 'A1';
TREE1toggleNode(ev, 2);
calls.push(hi.value + ' ' + els.TREE12.style.color);
TREE1toggleNode(ev, 1);
calls.push(hi.value + ' [' + els.TREE12.style.backgroundColor + ']');
TREE1toggleCheckBox(ev, 2, { checked: true });
calls.push(hi.value);
var r1 = el('TREE1radio3'), r2 = el('TREE1radio4');
r1.name = r2.name = 'TREE1radiogroup0';
TREE1toggleRadio(ev, r2, 4);
calls.push(hi.value);
process.stdout.write(calls.join('\n'));
)JS");
    // Clicking A1 runs the client event before the submit, flips its expanded flag to 0 and
    // colours it. Clicking A does the same for entry 0 and clears A1's colours. The box sets A1's
    // checked flag. The radio click moves the mark from entry 2 to entry 3, yet the index stays 1
    // and only the suffix becomes ~RB.
    EXPECT_EQ(out,
              "client A1\n"
              "submit ITEMCLICK#1\n"
              "10^00^11^10^|1~IT #FF0000\n"
              "client \n"
              "submit ITEMCLICK#0\n"
              "00^00^11^10^|0~IT []\n"
              "ajax TREE1.DoAsyncCheckBoxClick\n"
              "00^01^11^10^|1~CB\n"
              "00^01^10^11^|1~RB")
        << out;
}

TEST(TreeViewClient, AutoChildCheckMarksEveryBoxBelow) {
    TQorAdvTreeView view;
    view.SetName("Tree1");
    view.SetAutoChildCheck(true);
    TAdvTreeNode* a = view.Items().Add("A");
    a->SetNodeType(ntCheckbox);
    a->AddChild("A1")->SetNodeType(ntCheckbox);
    a->AddChild("A2")->SetNodeType(ntCheckbox);
    view.Items().Add("B")->SetNodeType(ntCheckbox);
    const std::string out = RunClient(view, R"JS(
var hi = els.TREE1_INPUT;
hi.value = '10^10^10^10^|-1';
var below = [el('TREE11cb'), el('TREE12cb'), el('TREE13cb')];
function jQuery(c) { return { closest: function () { return { find: function () { return below; } }; } }; }
TREE1toggleCheckBox(ev, 1, { checked: true });
process.stdout.write(hi.value + ' ' + below.map(function (b) { return b.checked; }).join(','));
)JS");
    // Entries 0 to 2 gain the check mark, and B, a separate root whose box was not returned, keeps
    // 10.
    EXPECT_EQ(out, "11^11^11^10^|0~CB true,true,true") << out;
}

}  // namespace
}  // namespace qor
