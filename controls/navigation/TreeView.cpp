/*
 * Draws a forest of nodes as nested HTML lists and takes the browser's changes back. A full render
 * puts out styles, scripts, the list markup and a hidden input holding the tree's state; a partial
 * one replaces the markup and the state. The scripts edit that state as the user clicks, SetValue
 * applies the posted text to the nodes, and the submit and async handlers then raise events for
 * the nodes it stored. What ties these together is the pre-order number from Walk: 0-based in the
 * state and one higher in element ids, so markup, scripts and SetValue must change together.
 */
#include "controls/navigation/TreeView.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>
#include <vector>

#include "controls/navigation/NavKeys.h"
#include "foundation/Common.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

// This is a char, so adding it to a bare string literal would be pointer arithmetic. That is why
// lines below wrap it in std::string(1, ...) when neither operand is already a std::string.
constexpr char kTreeLineEnd = '\r';
constexpr TColor kDefaultSelectedColor = 0xFFEAD9;
constexpr int kDefaultWidth = 200;
constexpr int kDefaultHeight = 250;
constexpr const char* kDefaultNodeImage = "/files/treeview-default.gif";
constexpr const char* kDefaultNodeLineImage = "/files/treeview-default-line.gif";

void RegisterTreeViewScripts() {
    AddInternalScript("IW_JS_QVOJQUERY", "/js/QVOJQUERY.js");
    AddInternalScript("IW_JS_QVOJQUERYTREEVIEW", "/js/QVOJQUERYTREEVIEW.js");
}
// The comma expression runs the registration during static initialisation and then yields true.
// The constant exists just for that side effect and is not read.
[[maybe_unused]] const bool kTreeScriptsRegistered = (RegisterTreeViewScripts(), true);

// Every node in pre-order with its 0-based number.
template <class F>
void Walk(TAdvTreeNode* first, int& number, F&& f) {
    // The number is taken by reference, so counting runs on through the levels: root A, its child
    // B and a second root C get 0, 1 and 2. The callback sees a node before its children, and the
    // node's links are read after the callback returns, so the callback must not delete it.
    for (TAdvTreeNode* n = first; n; n = n->getNextSibling()) {
        f(*n, number++);
        Walk(n->getFirstChild(), number, f);
    }
}

// The picture class of a node: its ImageURL with only letters and digits
// kept, so it is always a plain class name.
std::string PictureClass(const std::string& url) {
    std::string key;
    // The cast matters because std::isalnum is undefined for a negative char, which bytes above
    // 127 can be. For example "img/a1.gif" gives "imga1gif". An empty result is taken by the
    // callers as "no picture".
    for (char c : url)
        if (std::isalnum(static_cast<unsigned char>(c))) key += c;
    return key;
}

// A CSS url() argument in double quotes.
std::string CssURL(std::string_view url) {
    // The result goes into a style element, so characters that could end the string or the element
    // are written as CSS hex escapes. A quote in a"b, for example, gives a\22 b.
    std::string out = "url(\"";
    for (char c : url) {
        switch (c) {
            case '"':
                // The space belongs to the escape: it ends the hex digits, so a following letter
                // such as "b" is not read as part of the code.
                out += "\\22 ";
                break;
            case '\\':
                out += "\\5C ";
                break;
            // Without this, a URL holding a closing style tag would end the style element early,
            // because HTML looks for that tag even inside a CSS string.
            case '<':
                out += "\\3C ";
                break;
            // A raw line break ends a quoted CSS string and spoils the rule, so these are dropped.
            case '\r':
            case '\n':
            case '\f':
                break;
            default:
                out += c;
        }
    }
    out += "\")";
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TAdvTreeViewClientEvents

void TAdvTreeViewClientEvents::Assign(const TPersistent& Source) {
    // A source of another type goes to the base class, which decides what to do with it.
    if (const auto* src = dynamic_cast<const TAdvTreeViewClientEvents*>(&Source)) {
        itemClick_.Assign(src->itemClick_);
        return;
    }
    TPersistent::Assign(Source);
}

std::string TAdvTreeViewClientEvents::GetJSFunction(std::string_view PropName) {
    // The two names match the variables that the generated toggleNode function has in scope when
    // the client code runs, so a rename must be made in both places.
    if (PropName == "ItemClick") return "ItemClick(el, value) // el = item object, value = item value";
    return {};
}

// ---------------------------------------------------------------------------
// TQorAdvTreeView

TQorAdvTreeView::TQorAdvTreeView()
    : items_(this),
      bgColor_(clWhite),
      hotColor_(clRed),
      selectedColor_(kDefaultSelectedColor),
      selectedFontColor_(clRed) {
    SetWidth(kDefaultWidth);
    SetHeight(kDefaultHeight);
    SetRenderSize(true);
    SetNeedsFormTag(true);
    // Both callbacks capture this, so they are valid just as long as the view; the destructor
    // takes them off again.
    items_.OnChange = [this](TAdvTreeNodes&) { Invalidate(); };
    items_.OnDeletion = [this](TAdvTreeNode& n) { NodeDeleting(n); };
}

TQorAdvTreeView::~TQorAdvTreeView() {
    // items_ is destroyed after this body has run. With the callbacks cleared, nothing in its
    // teardown can call into a view that is already partly gone.
    items_.OnChange = nullptr;
    items_.OnDeletion = nullptr;
}

// Runs before the subtree is freed, while the parent links still stand, so HasAsParent can tell
// whether a stored node lies below the one being deleted.
void TQorAdvTreeView::NodeDeleting(TAdvTreeNode& Node) {
    // No reference into a freed subtree survives.
    if (selectedNode_ && (selectedNode_ == &Node || selectedNode_->HasAsParent(&Node))) selectedNode_ = nullptr;
    if (checkedNode_ && (checkedNode_ == &Node || checkedNode_->HasAsParent(&Node))) checkedNode_ = nullptr;
}

void TQorAdvTreeView::SetSelectedNode(TAdvTreeNode* v) {
    // A node of another collection is treated as no selection, since its number could not be found
    // in this forest. The owner is read through the pointer, so v must be null or a live node.
    if (v && v->Owner() != &items_) v = nullptr;
    selectedNode_ = v;
    Invalidate();
}

// Finds the number by walking the forest and comparing addresses, so each call costs a full pass.
// The result is -1 for null and for a node that is not in this forest.
int TQorAdvTreeView::NodeNumber(const TAdvTreeNode* Node) const {
    if (!Node) return -1;
    int number = 0, found = -1;
    Walk(items_.GetFirstNode(), number, [&](TAdvTreeNode& n, int i) {
        if (&n == Node) found = i;
    });
    return found;
}

// Writes two flags per node, expanded then checked, each pair closed by a caret, then a bar and
// the selected number. An open, unticked root that is selected, with a closed, ticked child, gives
// "10^01^|0"; with no selection the end is "|-1". SetValue accepts the closing caret, and the
// scripts keep it when they split and join.
std::string TQorAdvTreeView::StateText() const {
    std::string state;
    int number = 0;
    Walk(items_.GetFirstNode(), number, [&](TAdvTreeNode& n, int) {
        state += n.IsExpanded() ? '1' : '0';
        state += n.Checked() ? "1^" : "0^";
    });
    return state + "|" + std::to_string(NodeNumber(selectedNode_));
}

std::string TQorAdvTreeView::TreeMarkup() const {
    const std::string& name = HTMLName();
    const std::string selStyle =
        "color:" + ColorToHTML(selectedFontColor_) + ";background-color:" + ColorToHTML(selectedColor_);
    const std::string hot = JSString(ColorToHTML(hotColor_));
    std::string h = "<ul id=\"" + name + "tv\" class=\"filetree\">";
    // level is the depth of the innermost list now open, with 0 for the outer one. Walk hands over
    // a flat sequence, so nesting is rebuilt by comparing each node's depth with it.
    int level = 0, number = 0;
    Walk(items_.GetFirstNode(), number, [&](TAdvTreeNode& node, int i) {
        // Element ids and script arguments count from 1, while the state and the posted index
        // count from 0; the scripts subtract the 1.
        const std::string n = std::to_string(i + 1);
        const int depth = node.Level();
        // Going back up can leave several levels at once, so this is a loop. Going down is a
        // single step, because in pre-order a node is at most one level deeper than the one before
        // it. The li elements are left unclosed, which HTML allows, so a nested list falls inside
        // its parent's item.
        for (; level > depth; --level) h += "</ul>";
        if (depth > level) {
            h += "<ul>";
            level = depth;
        }
        h += "<li";
        if (!node.IsExpanded()) h += " class=\"closed\"";
        h += " onClick=\"" + name + "toggleNode(event, " + n + ")\">";
        const bool link = !node.URL().empty();
        // The tree is one Tab stop, the selected node's name at first; the
        // keys move it between the nodes.
        const std::string stop = &node == selectedNode_ ? " tabindex=\"0\"" : " tabindex=\"-1\"";
        if (link) {
            h += "<a href=\"";
            AppendHTMLAttr(h, node.URL());
            h += "\"" + stop + ">";
        }
        h += "<span id=\"" + name + n + "\"";
        if (&node == selectedNode_) h += " style=\"" + selStyle + "\"";
        if (!node.Hint().empty()) {
            h += " title=\"";
            AppendHTMLAttr(h, node.Hint());
            h += "\"";
        }
        // The class must come from the same function as the selectors in NodeStyles, or the
        // picture rules would not match.
        const std::string key = PictureClass(node.ImageURL());
        if (!key.empty()) h += " class=\"" + key + "\"";
        // The li around this span has the same handler. toggleNode stops propagation first, as a
        // second call for the same click would undo the toggle.
        h += " onClick=\"" + name + "toggleNode(event, " + n + ")\"";
        // A linked node's link takes the focus instead.
        if (!link) h += stop + " role=\"treeitem\" data-qvofocus=\"1\"";
        h += " onMouseOver=\"this.style.color='" + hot + "';\"";
        h += " onMouseOut=\"" + name + "hoveredNode(this," + n + ");\">";
        if (node.NodeType() == ntCheckbox) {
            // Space on the node ticks its box: no stop of its own.
            h += "<input type=\"checkbox\" tabindex=\"-1\" id=\"" + name + n + "cb\"";
            if (node.Checked()) h += " checked";
            // toggleCheckBox also stops propagation, so ticking the box does not select or toggle
            // the node around it.
            h += " onclick=\"" + name + "toggleCheckBox(event," + n + ", this)\">";
        } else if (node.NodeType() == ntRadioButton) {
            std::string group = name + "radiogroup";
            for (const TAdvTreeNode* p = node.Parent(); p; p = p->Parent()) group += std::to_string(p->Index());
            h += "<input type=\"radio\" tabindex=\"-1\" id=\"" + name + "radio" + n + "\" name=\"" + group + "\"";
            if (node.Checked()) h += " checked";
            h += " onclick=\"" + name + "toggleRadio(event, this," + n + ")\">";
        }
        AppendHTMLText(h, node.Text());
        h += "</span>";
        if (link) h += "</a>";
    });
    // Closes the lists still open plus the outer one: if the last node is at depth 2, three are
    // closed; for an empty forest, just one.
    for (int i = 0; i <= level; ++i) h += "</ul>";
    return h;
}

std::string TQorAdvTreeView::NodeStyles() const {
    const std::string scope = "." + HTMLName() + "CSS ";
    std::string out;
    std::set<std::string> seen;
    auto rule = [&](const std::string& r) {
        // Nodes often share a picture, so a rule is put out the first time its exact text appears
        // and skipped after that.
        if (seen.insert(r).second) out += r + kTreeLineEnd;
    };
    int number = 0;
    Walk(items_.GetFirstNode(), number, [&](TAdvTreeNode& n, int) {
        const std::string key = PictureClass(n.ImageURL());
        // Without a usable ImageURL the span has no class to select, so a collapsed picture alone
        // has no effect.
        if (key.empty()) return;
        // The extra li.expandable makes this selector more specific than the plain one below, so
        // it wins while the item carries that class, whatever their order.
        if (!n.ImageCollapsedURL().empty())
            rule(scope + ".filetree li.expandable span." + key + " { background: " + CssURL(n.ImageCollapsedURL()) +
                 " 0 0 no-repeat; padding: 1px 3px 1px 19px;}");
        rule(scope + ".filetree span." + key + " { background: " + CssURL(n.ImageURL()) +
             " 0 0 no-repeat; padding: 1px 3px 1px 19px;}");
    });
    return out;
}

std::string TQorAdvTreeView::StyleBlock() const {
    // This prefix, with its trailing space, limits a rule to the DIV made by RenderHTML, so
    // several trees on one page can have different looks. In a selector list it has to be repeated
    // for each part.
    const std::string c = "." + HTMLName() + "CSS ";
    const std::string node = CssURL(nodeImageURL_.empty() ? kDefaultNodeImage : nodeImageURL_);
    const std::string line = CssURL(nodeLineImageURL_.empty() ? kDefaultNodeLineImage : nodeLineImageURL_);
    std::string font = Font().FontToStringStyle();
    const std::string fontColor = ColorToHTML(Font().Color());
    std::string s = "<style type=\"text/css\">";
    s += kTreeLineEnd;
    s += c + ".treeview, " + c + ".treeview ul { padding: 0; margin: 0; list-style: none;";
    if (!fontColor.empty()) s += " color: " + fontColor + ";";
    if (Font().Bold()) s += " font-weight:bold;";
    s += " " + font + " }" + kTreeLineEnd;
    s += c + ".treeview ul { background-color: " + ColorToHTML(bgColor_) + "; margin-top: 4px; }" + kTreeLineEnd;
    s += c + ".treeview .hitarea { background: " + node +
         " -64px -25px no-repeat; height: 16px; width: 16px; margin-left: -16px; float: left; cursor: pointer; }" +
         kTreeLineEnd;
    // The "* html" prefix matches in old Internet Explorer alone; other browsers ignore the rule.
    s += "* html " + c + ".hitarea { display: inline; float:none; }" + kTreeLineEnd;
    s += c + ".treeview li { margin: 0; padding: 3px 0pt 3px 16px; }" + kTreeLineEnd;
    s += c + ".treeview a.selected { background-color: #eee; }" + kTreeLineEnd;
    s += c + "#treecontrol { margin: 1em 0; display: none; }" + kTreeLineEnd;
    s += c + ".treeview .hover { color: " + ColorToHTML(hotColor_) + "; cursor: pointer; }" + kTreeLineEnd;
    s += c + ".treeview li { background: " + line + " 0 0 no-repeat; }" + kTreeLineEnd;
    s += c + ".treeview li.collapsable, " + c + ".treeview li.expandable { background-position: 0 -176px; }" +
         kTreeLineEnd;
    // This has the same specificity as the .hitarea rule, whose background shorthand also sets a
    // position, so it must come after that rule to take effect.
    s += c + ".treeview .expandable-hitarea { background-position: -80px -3px; }" + kTreeLineEnd;
    s += c + ".treeview li.last { background-position: 0 -1766px }" + kTreeLineEnd;
    // Swaps just the image; the next two rules move it to the right part of the picture.
    s += c + ".treeview li.lastCollapsable, " + c + ".treeview li.lastExpandable { background-image: " + node + "; }" +
         kTreeLineEnd;
    s += c + ".treeview li.lastCollapsable { background-position: 0 -111px }" + kTreeLineEnd;
    s += c + ".treeview li.lastExpandable { background-position: -32px -67px }" + kTreeLineEnd;
    s += c + ".treeview div.lastCollapsable-hitarea, " + c +
         ".treeview div.lastExpandable-hitarea { background-position: 0; }" + kTreeLineEnd;
    s += c + ".filetree li { padding: 3px 0 2px 16px; }" + kTreeLineEnd;
    s += c + ".filetree span { padding: 1px 3px 1px 3px; cursor:pointer; }" + kTreeLineEnd;
    s += NodeStyles();
    s += "</style>";
    return s;
}

// The function names start with the component's name so that several trees can share a page;
// stopPropagation is the same text for each tree, so defining it again does no harm. The functions
// keep the hidden input in the form SetValue reads: flags, a bar, an index and a suffix naming the
// action. itemCall and checkCall are JavaScript statements placed last, after the state is up to
// date, and are empty when no server event is set.
std::string TQorAdvTreeView::ScriptBlock(const std::string& itemCall, const std::string& checkCall) const {
    const std::string& n = HTMLName();
    const std::string input = "document.getElementById(\"" + n + "_INPUT\")";
    const std::string fontColor = JSString(ColorToHTML(Font().Color()));
    const std::string selFont = JSString(ColorToHTML(selectedFontColor_));
    const std::string selBack = JSString(ColorToHTML(selectedColor_));
    std::string s = "<script type=\"text/javascript\">";
    s += kTreeLineEnd;
    // Radio buttons: the clicked one's entry is checked, the others of its
    // group are not; the selection stays.
    s += "function " + n + "toggleRadio(e, ctrl,index) {" + kTreeLineEnd;
    s += "  stopPropagation(e);" + std::string(1, kTreeLineEnd);
    s += "  var hi = " + input + ";" + kTreeLineEnd;
    s += "  var parts = hi.value.split(\"|\");" + std::string(1, kTreeLineEnd);
    s += "  var entries = parts[0].split(\"^\");" + std::string(1, kTreeLineEnd);
    s += "  var radios = document.getElementsByName(ctrl.name);" + std::string(1, kTreeLineEnd);
    s += "  for (var i = 0; i < radios.length; i++) {" + std::string(1, kTreeLineEnd);
    // Skips the component's name and the five letters of "radio", then goes from the 1-based id to
    // a 0-based entry: for the name TREE, "TREEradio3" is cut at 9, which gives 3 and so entry 2.
    s += "    var k = parseInt(radios[i].id.substring(" + std::to_string(n.size() + 5) + "), 10) - 1;" + kTreeLineEnd;
    s += "    var v = entries[k];" + std::string(1, kTreeLineEnd);
    // Changes the second flag and keeps the first, so the node stays open or closed: "10" becomes
    // "11".
    s += "    if (radios[i] == ctrl) entries[k] = v == \"00\" ? \"01\" : v == \"10\" ? \"11\" : v;" +
         std::string(1, kTreeLineEnd);
    s += "    else entries[k] = v == \"01\" ? \"00\" : v == \"11\" ? \"10\" : v;" + std::string(1, kTreeLineEnd);
    s += "  }" + std::string(1, kTreeLineEnd);
    // parseInt drops a suffix left by an earlier action, so "2~IT" becomes "2~RB".
    s += "  hi.value = entries.join(\"^\") + \"|\" + parseInt(parts[1], 10) + \"~RB\";" + std::string(1, kTreeLineEnd);
    s += "}" + std::string(1, kTreeLineEnd);
    s += "function " + n + "updateVal(index, val) {" + kTreeLineEnd;
    s += "  var hi = " + input + ";" + kTreeLineEnd;
    s += "  var entries = hi.value.split(\"|\")[0].split(\"^\");" + std::string(1, kTreeLineEnd);
    // Keeps the expanded flag and replaces the checked flag; index is 1-based.
    s += "  entries[index - 1] = entries[index - 1].charAt(0) + val;" + std::string(1, kTreeLineEnd);
    // The bar and what follows it are dropped here, so a caller has to append a new index
    // afterwards, as toggleCheckBox does. Repeated calls are fine, because a value without a bar
    // still splits into its entries.
    s += "  hi.value = entries.join(\"^\");" + std::string(1, kTreeLineEnd);
    s += "}" + std::string(1, kTreeLineEnd);
    s += "function " + n + "toggleCheckBox(e, index, ctrl) {" + kTreeLineEnd;
    s += "  var val = ctrl.checked ? 1 : 0;" + std::string(1, kTreeLineEnd);
    if (autoChildCheck_) {
        // The search starts at the li around the box, so it finds the clicked box itself along
        // with those of its descendants.
        s +=
            "  var boxes = jQuery(ctrl).closest(\"li\").find(\"input[type=checkbox]\");" + std::string(1, kTreeLineEnd);
        s += "  for (var i = 0; i < boxes.length; i++) {" + std::string(1, kTreeLineEnd);
        s += "    boxes[i].checked = ctrl.checked;" + std::string(1, kTreeLineEnd);
        // The ids end in "cb", which parseInt ignores: for the name TREE, "TREE3cb" is cut to
        // "3cb" and read as 3.
        s += "    " + n + "updateVal(parseInt(boxes[i].id.substring(" + std::to_string(n.size()) + "), 10), val);" +
             kTreeLineEnd;
        s += "  }" + std::string(1, kTreeLineEnd);
    } else {
        s += "  " + n + "updateVal(index, val);" + kTreeLineEnd;
    }
    // Must follow the updateVal calls, which removed the old index. Ticking the second of two open
    // nodes gives "10^11^|1~CB".
    s += "  " + input + ".value += \"|\" + (index - 1) + \"~CB\";" + kTreeLineEnd;
    s += "  stopPropagation(e);" + std::string(1, kTreeLineEnd);
    s += "  " + checkCall + kTreeLineEnd;
    s += "}" + std::string(1, kTreeLineEnd);
    s += "function stopPropagation(e) {" + std::string(1, kTreeLineEnd);
    s += "  if (!e) e = window.event;" + std::string(1, kTreeLineEnd);
    s += "  if (e.stopPropagation) e.stopPropagation(); else e.cancelBubble = true;" + std::string(1, kTreeLineEnd);
    s += "}" + std::string(1, kTreeLineEnd);
    s += "function " + n + "hoveredNode(ctrl, index) {" + kTreeLineEnd;
    s += "  var sel = parseInt(" + input + ".value.split(\"|\")[1], 10);" + kTreeLineEnd;
    s += "  ctrl.style.color = (index - 1 == sel) ? \"" + selFont + "\" : \"" + fontColor + "\";" + kTreeLineEnd;
    s += "}" + std::string(1, kTreeLineEnd);
    s += "function " + n + "toggleNode(e, index, ctrl) {" + kTreeLineEnd;
    s += "  stopPropagation(e);" + std::string(1, kTreeLineEnd);
    s += "  var hi = " + input + ";" + kTreeLineEnd;
    s += "  var parts = hi.value.split(\"|\");" + std::string(1, kTreeLineEnd);
    s += "  var entries = parts[0].split(\"^\");" + std::string(1, kTreeLineEnd);
    s += "  var v = entries[index - 1];" + std::string(1, kTreeLineEnd);
    // Flips the first flag and keeps the second: "01" becomes "11" and "00" becomes "10"; the last
    // branch turns "10" into "00".
    s += "  entries[index - 1] = v == \"01\" ? \"11\" : v == \"11\" ? \"01\" : v == \"00\" ? \"10\" : \"00\";" +
         std::string(1, kTreeLineEnd);
    // With no selection the index is -1, which leads to an id ending in 0. No node has that id, so
    // old is null and the next line skips it.
    s += "  var old = document.getElementById(\"" + n + "\" + (parseInt(parts[1], 10) + 1));" + kTreeLineEnd;
    s += "  if (old) { old.style.backgroundColor = \"\"; old.style.color = \"" + fontColor + "\"; }" + kTreeLineEnd;
    s += "  var el = document.getElementById(\"" + n + "\" + index);" + kTreeLineEnd;
    s += "  if (el) { el.style.color = \"" + selFont + "\"; el.style.backgroundColor = \"" + selBack + "\"; }" +
         kTreeLineEnd;
    s += "  hi.value = entries.join(\"^\") + \"|\" + (index - 1) + \"~IT\";" + std::string(1, kTreeLineEnd);
    // The client code runs after the state is written and before the server call, so a return in
    // it keeps the server call from being reached. value is the span's inner HTML, which includes
    // the input element of a check box or radio node.
    const std::string clientClick = clientEvents_.ItemClick().Text();
    if (!clientClick.empty()) {
        s += "  var value = el ? el.innerHTML : \"\";" + std::string(1, kTreeLineEnd);
        s += clientClick;
        s += kTreeLineEnd;
    }
    s += "  " + itemCall + kTreeLineEnd;
    s += "}" + std::string(1, kTreeLineEnd);
    s += "</script>";
    return s;
}

// The typeof test lets the page go on without an error when the key script has not defined the
// function.
std::string TQorAdvTreeView::KeyedHitAreas() const {
    // The plug-in's open and close boxes are made after the markup; the keys
    // open and close nodes on their names instead.
    return "if (typeof qvoTreeKeys === \"function\") qvoTreeKeys(document.getElementById(\"" + HTMLName() + "tv\"));";
}

std::unique_ptr<TIWHTMLTag> TQorAdvTreeView::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    std::string itemCall, checkCall;
    // index is the parameter of the generated function that will hold this call, not a C++ value.
    // Submit looks just for the word before the #; the node itself comes from the posted state.
    if (OnItemClick) itemCall = "return SubmitClick('" + n + "','ITEMCLICK#' + (index - 1),false);";
    if (OnCheckBoxClick) checkCall = "return SubmitClick('" + n + "','CHECKBOXCLICK#' + (index - 1),false);";
    // An async handler replaces the submit call set above, so when both events are assigned a
    // click goes out as an async call alone.
    if (OnAsyncItemClick) {
        RegisterAsync(AContext, "DoAsyncItemClick", [this](TStringList& p) { DoAsyncItemClick(p); });
        itemCall = AsyncCall("onClick", "DoAsyncItemClick");
    }
    if (OnAsyncCheckBoxClick) {
        RegisterAsync(AContext, "DoAsyncCheckBoxClick", [this](TStringList& p) { DoAsyncCheckBoxClick(p); });
        checkCall = AsyncCall("onCheckBoxClick", "DoAsyncCheckBoxClick");
    }

    // The plug-in and the init code use jQuery, so it has to be loaded before them. With
    // includeJQueryLibrary_ off, the page must supply it in some other way.
    if (includeJQueryLibrary_) AContext.AddScriptFile("/js/QVOJQUERY.js");
    AContext.AddScriptFile("/js/QVOJQUERYTREEVIEW.js");
    AddNavigationKeys(AContext);
    AContext.AddToInitProc("$(\"#" + n + "tv\").treeview({});" + KeyedHitAreas());
    const int selected = NodeNumber(selectedNode_);
    if (scrollToSelectedNode_ && selected >= 0)
        AContext.AddToInitProc("var " + n + "el = document.getElementById(\"" + n + std::to_string(selected + 1) +
                               "\"); if (" + n + "el) " + n + "el.scrollIntoView();");

    auto div = TIWHTMLTag::CreateTag("DIV");
    div->AddStringParam("class", n + "CSS");
    div->AddStringParam("style", "background:" + ColorToHTML(bgColor_) + ";overflow:auto;width:" +
                                     std::to_string(Width()) + "px;height:" + std::to_string(Height()) + "px;");
    // The class name here is the scope of the style rules, and the inner element ending in "tvdiv"
    // is the one whose content RenderAsync replaces.
    std::string body = StyleBlock();
    body += ScriptBlock(itemCall, checkCall);
    body += "<div id=\"" + n + "tvdiv\">" + TreeMarkup() + "</div>";
    div->Contents().AddText(body);
    auto input = TIWHTMLTag::CreateTag("INPUT");
    input->AddStringParam("type", "hidden");
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    // The state starts without a suffix; the scripts add one when the user acts.
    input->AddStringParam("value", StateText());
    div->Contents().AddTagAsObject(std::move(input));
    return div;
}

// Replaces the list markup and the hidden state through a script in the response; the style and
// script blocks stay as the full render left them.
std::unique_ptr<TIWXMLTag> TQorAdvTreeView::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", "TQORADVTREEVIEW");
    RenderAsyncCommonProperties(AContext, *tag, acpAll);
    std::string s = "var myel = document.getElementById(\"" + n + "tvdiv\");";
    s += "if (myel)";
    s += "  myel.innerHTML = \"";
    AppendJSString(s, TreeMarkup());
    s += "\";";
    // The replaced list is a new element, so the plug-in and the key handling have to be attached
    // again.
    s += "$(\"#" + n + "tv\").treeview();" + KeyedHitAreas();
    s += "var myhi = FindElem(\"" + n + "_INPUT\");";
    s += "if (myhi)";
    s += " myhi.value = \"";
    AppendJSString(s, StateText());
    s += "\";";
    // The response is XML, so the script is wrapped in CDATA to let the markup's angle brackets
    // and ampersands through. Without an application the script is not sent, but the tag is still
    // returned.
    if (TIWApplication* app = AContext.WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute("<![CDATA[" + s + "]]>");
    return tag;
}

// Applies the text kept by the scripts. "10^11^|1~IT" gives the entries "10" and "11", opens both
// nodes, ticks the second unless it is a text node, and selects it. Text without a bar changes no
// node.
void TQorAdvTreeView::SetValue(const std::string& AValue) {
    TIWControl::SetValue(AValue);
    const std::size_t bar = AValue.find('|');
    if (bar == std::string::npos) return;
    // The views made from here on point into AValue and are used just within this call.
    const std::string_view flags = std::string_view(AValue).substr(0, bar);
    const std::string_view rest = std::string_view(AValue).substr(bar + 1);
    const std::size_t tilde = rest.find('~');
    const std::string_view indexText = rest.substr(0, tilde);
    const std::string_view suffix = tilde == std::string_view::npos ? std::string_view{} : rest.substr(tilde);

    // Everything is checked before anything changes.
    std::vector<std::string_view> entries;
    // A closing caret ends the loop without adding an empty entry, so "10^" is one entry. An empty
    // entry in the middle, as in "10^^10", has the wrong size and raises the error.
    for (std::size_t at = 0; at < flags.size();) {
        const std::size_t caret = flags.find('^', at);
        const std::string_view e = flags.substr(at, caret == std::string_view::npos ? caret : caret - at);
        if (e.size() != 2 || (e[0] != '0' && e[0] != '1') || (e[1] != '0' && e[1] != '1'))
            throw EConvertError("Invalid tree state.");
        entries.push_back(e);
        if (caret == std::string_view::npos) break;
        at = caret + 1;
    }
    if (suffix.size() > 3 || (!suffix.empty() && suffix != "~IT" && suffix != "~CB" && suffix != "~RB"))
        throw EConvertError("Invalid tree state.");
    std::int64_t index = -1;
    const bool hasIndex = !indexText.empty();
    // An index past the nodes matches none, as when the tree changed since
    // the browser's copy was drawn.
    if (hasIndex && !ParsePostedInt(indexText, -1, INT32_MAX, index)) throw EConvertError("Invalid tree state.");

    // Starting from the present number means that a post without an index selects the same node
    // again. An index of -1 matches no node and leaves selectedNode_ as it was.
    int selectedIndex = NodeNumber(selectedNode_), checkedIndex = -1;
    // For a ticked box the index names the box's node, so the selection is left alone.
    // checkedNode_ is cleared first so that an index matching no node cannot leave an earlier one
    // to be reported.
    if (suffix == "~CB") {
        checkedNode_ = nullptr;
        checkedIndex = static_cast<int>(index);
        selectedIndex = -1;
    } else if (hasIndex) {
        selectedIndex = static_cast<int>(index);
    }
    int number = 0;
    Walk(items_.GetFirstNode(), number, [&](TAdvTreeNode& node, int i) {
        if (i == selectedIndex) selectedNode_ = &node;
        if (i == checkedIndex) checkedNode_ = &node;
        // With fewer entries than nodes, the rest keep their flags. The test comes after the two
        // index matches so that a node without an entry can still be selected or reported.
        if (static_cast<std::size_t>(i) >= entries.size()) return;
        const std::string_view e = entries[static_cast<std::size_t>(i)];
        node.SetIsExpanded(e[0] == '1');
        // A text node has no box to tick, so its second flag is ignored.
        if (node.NodeType() != ntText) node.SetChecked(e[1] == '1');
    });
}

// Relies on SetValue having stored the nodes from the same post. The two words cannot be confused,
// as "CHECKBOXCLICK" does not contain "ITEMCLICK". Without a stored node, no event is raised.
void TQorAdvTreeView::Submit(const std::string& AValue) {
    TIWControl::Submit(AValue);
    if (AValue.find("ITEMCLICK") != std::string::npos && OnItemClick && selectedNode_)
        OnItemClick(*this, selectedNode_);
    if (AValue.find("CHECKBOXCLICK") != std::string::npos && OnCheckBoxClick && checkedNode_)
        OnCheckBoxClick(*this, checkedNode_);
}

// The node comes from selectedNode_ and not from the parameters, which are passed on to the
// handler.
void TQorAdvTreeView::DoAsyncItemClick(TStringList& EventParams) {
    if (OnAsyncItemClick && selectedNode_) OnAsyncItemClick(*this, EventParams, selectedNode_);
}

// Uses checkedNode_, which is set by a post ending in "~CB" and may be null, for instance after
// its node was deleted; then nothing is raised.
void TQorAdvTreeView::DoAsyncCheckBoxClick(TStringList& EventParams) {
    if (OnAsyncCheckBoxClick && checkedNode_) OnAsyncCheckBoxClick(*this, EventParams, checkedNode_);
}

}  // namespace qor
