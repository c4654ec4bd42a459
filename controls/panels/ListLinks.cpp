/*
 * Connects list controls in the browser with their items on the server. Page scripts move, copy,
 * add, delete or reorder options and write the resulting items into a link's hidden input.
 * MakeScript attaches the handlers, Script defines the functions they call, and RenderHTML puts
 * script and input on the page. On a post, SetValue hands the text to ApplyState, which checks it
 * with ParseItems and stores it through AssignItems. The $NWriteState functions and ApplyState
 * hold the two ends of one text format and must change together. Links on the same list depend on
 * each other: an action in one makes the others rewrite the states they hold, and a rejected post
 * redraws them.
 */
#include "controls/panels/ListLinks.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "controls/panels/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/TextCodec.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// An item as its list shows it: the text and the value.
using TShownItem = std::pair<std::string, std::string>;

// Text as a browser gives an option's text back: malformed UTF-8 as U+FFFD,
// control characters dropped, each run of blanks, tabs and line ends one
// blank, none at either end.
std::string BrowserText(std::string_view s) {
    // Repairing the bytes first means the loop below can go byte by byte: what it drops or
    // collapses is ASCII, which never occurs inside a multi-byte sequence.
    const std::string valid = ValidUtf8(s);
    std::string out;
    bool blank = false;
    for (const char c : valid) {
        // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative, fall
        // below 0x20 and be dropped as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // A blank is only remembered here and written before the next kept character. Leading
            // blanks are forgotten because the output is still empty, and trailing ones because
            // nothing follows: "  a \t b " becomes "a b".
            blank = !out.empty();
            continue;
        }
        // A dropped control character leaves a pending blank pending, so blanks on both sides of
        // it still give one blank.
        if (u < 0x20) continue;
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TQorLinkBase

TQorLinkBase::TQorLinkBase() {
    SetBounds(0, 0, 20, 20);
    // Only a holder of the hidden input and the script.
    SetRenderSize(false);
}

// Replaces the button's onClick entry instead of adding beside it, so that calling MakeScript
// again does not pile up handlers. A button that is not assigned is skipped, which lets each
// MakeScript pass its buttons unchecked.
void TQorLinkBase::WireButton(TIWButton* button, const std::string& script) {
    if (!button) return;
    button->ScriptEvents().Delete("onClick");
    button->ScriptEvents().Add("onClick");
    button->ScriptEvents().HookEvent("onClick", script);
}

// The id the scripts pass to getElementById and by which links recognise a shared list. The suffix
// has seven characters, and $NItems cuts exactly that many to get back to the list's name, so both
// must change together.
std::string TQorLinkBase::SelectId(const TIWCustomListCombo& list) {
    // A multi-selection list keeps its SELECT apart from its hidden input.
    if (const auto* lb = dynamic_cast<const TIWCustomListbox*>(&list); lb && lb->MultiSelect())
        return list.HTMLName() + "_SELECT";
    return list.HTMLName();
}

// The exception type matters: SetValue catches EIWInvalidValue to have the lists drawn again, and
// another type would pass it by.
void TQorLinkBase::BadState() { throw EIWInvalidValue("The posted list state is not valid."); }

// Splits at "|" and decodes each piece after the split, so an encoded bar inside a text does not
// divide it. An empty part means no items at all; a single empty text looks the same here, and a
// caller that must tell them apart needs a count of its own.
std::vector<std::string> TQorLinkBase::ParseItems(std::string_view part, bool withValues) {
    std::vector<std::string> items;
    if (part.empty()) return items;
    std::string decoded, value;
    for (;;) {
        // Tested before an item is added, so exactly kMaxPostedItems items pass and one more is
        // refused.
        if (static_cast<int>(items.size()) >= kMaxPostedItems) BadState();
        const std::size_t bar = part.find('|');
        std::string_view item = part.substr(0, bar);
        if (withValues) {
            // Text "=" value, each encoded apart: the first "=" divides them.
            const std::size_t eq = item.find('=');
            // The value is decoded while the piece is still whole, because the next line cuts it
            // down to the text. A piece without "=" is refused, while further "=" signs belong to
            // the value.
            if (eq == std::string_view::npos || !DecodePanelValue(item.substr(eq + 1), value)) BadState();
            item = item.substr(0, eq);
        }
        if (!DecodePanelValue(item, decoded)) BadState();
        items.push_back(withValues ? TIWCustomListCombo::ValueItem(ValidUtf8(decoded), ValidUtf8(value))
                                   : ValidUtf8(decoded));
        // The end is judged by the bar and not by an empty rest: after "a|" the loop runs once
        // more with an empty piece, so a last item with an empty text is not lost.
        if (bar == std::string_view::npos) break;
        part.remove_prefix(bar + 1);
    }
    return items;
}

// Replaces the whole content and selects the first item, or nothing when the list is empty. The
// index is set after the items so that it refers to the new ones. A caller that wants to keep the
// earlier selection has to read it before and set it again afterwards.
void TQorLinkBase::AssignItems(TIWCustomListCombo& list, const std::vector<std::string>& items) {
    TStringList l;
    for (const std::string& s : items) l.Add(s);
    list.SetItems(l);
    list.SetItemIndex(items.empty() ? -1 : 0);
    list.Invalidate();
}

// Builds the functions the links' scripts have in common. $N marks the place of the link's HTML
// name, which keeps several links on one page apart. $NItems renumbers the option values from 0 as
// it collects, so the numbers that $NaddOption is given need not be unique. In a list with values,
// text "a=b" with value "c" is written as "a%3Db=c", and an option without data-value sends its
// text as its value.
std::string TQorLinkBase::OptionHelpers(bool sort) {
    // Options with the value -1 are a combo's "no selection" entry, never an
    // item. Option values are renumbered, so the lists' own posted indexes
    // match the posted items.
    std::string s =
        "function $NdeleteOption(object, index) {\n"
        "  object.options[index] = null;\n"
        "}\n"
        // An item's own value (a list with values) travels in data-value.
        "function $NaddOption(object, text, value, data) {\n"
        "  var o = new Option(text, value, false, false);\n"
        "  if (data !== null && data !== undefined) o.setAttribute(\"data-value\", data);\n"
        "  object.options[object.options.length] = o;\n"
        "  o.selected = false;\n"
        "}\n"
        "function $NdataOf(o) {\n"
        "  return o.getAttribute(\"data-value\");\n"
        "}\n"
        // The text as the list holds it: an option's text property gives
        // it with its blanks collapsed and trimmed.
        "function $NtextOf(o) {\n"
        "  return o.textContent;\n"
        "}\n"
        // A copy of option o at the end of lb, its own value kept.
        "function $NaddCopy(lb, o) {\n"
        "  $NaddOption(lb, $NtextOf(o), o.value, $NdataOf(o));\n"
        "}\n"
        "function $NisItem(o) {\n"
        "  return o.value != \"-1\";\n"
        "}\n"
        "function $NhasText(lb, text) {\n"
        "  for (var i = 0; i < lb.options.length; i++)\n"
        "    if ($NisItem(lb.options[i]) && $NtextOf(lb.options[i]) == text) return true;\n"
        "  return false;\n"
        "}\n"
        // A list with values posts text "=" value; "=" in the text is encoded.
        "function $NItems(lb, withValues) {\n"
        "  var s = [], k = 0;\n"
        "  for (var i = 0; i < lb.options.length; i++) {\n"
        "    var o = lb.options[i];\n"
        "    if (!$NisItem(o)) continue;\n"
        "    o.value = String(k++);\n"
        "    if (!withValues) { s.push(QorPanelEnc($NtextOf(o))); continue; }\n"
        "    var v = $NdataOf(o), t = $NtextOf(o);\n"
        "    s.push(QorPanelEnc(t).replace(/=/g, \"%3D\") + \"=\" + QorPanelEnc(v === null ? t : v));\n"
        "  }\n"
        "  if (window.IWStdListSync && lb.id.length > 7 && lb.id.substr(lb.id.length - 7) == \"_SELECT\")\n"
        "    IWStdListSync(lb.id.substr(0, lb.id.length - 7));\n"
        "  return s.join(\"|\");\n"
        "}\n";
    // Text, option value and own value are sorted as one triple, so they stay together. Texts that
    // the collator finds equal are ordered by plain comparison, which makes the result definite.
    // Removal runs from the end because each deletion shifts the later indexes; a "no selection"
    // entry is left in place and the sorted items follow it.
    if (sort)
        s += "function $NSortOptions(what) {\n"
             "  var a = [];\n"
             "  for (var i = 0; i < what.options.length; i++)\n"
             "    if ($NisItem(what.options[i]))\n"
             "      a.push([$NtextOf(what.options[i]), what.options[i].value, $NdataOf(what.options[i])]);\n"
             // Texts in the order a reader expects: "2" before "10".
             "  var cmp = typeof Intl != \"undefined\" && Intl.Collator ? new Intl.Collator(undefined, { numeric: true "
             "}).compare\n"
             "    : function (x, y) { return x < y ? -1 : x > y ? 1 : 0; };\n"
             "  a.sort(function (x, y) { return cmp(x[0], y[0]) || (x[0] < y[0] ? -1 : x[0] > y[0] ? 1 : 0); });\n"
             "  for (var i = what.options.length - 1; i >= 0; i--)\n"
             "    if ($NisItem(what.options[i])) $NdeleteOption(what, i);\n"
             "  for (var i = 0; i < a.length; i++) $NaddOption(what, a[i][0], a[i][1], a[i][2]);\n"
             "}\n";
    return s;
}

// Writes the two functions that tie a link to its neighbours. $NBuildLists stores the link's own
// state before it tells the others, and passes its own name so that QorListChanged does not call
// it a second time.
std::string TQorLinkBase::SyncScript() const {
    std::string ids = "[";
    for (const TIWCustomListCombo* l : Lists()) {
        // The text already holds the opening bracket, so a length above 1 means that an id has
        // been written and a comma is due.
        if (ids.size() > 1) ids += ", ";
        ids += JSQuoted(SelectId(*l));
    }
    ids += "]";
    return "function $NLists() {\n"
           "  return " +
           ids +
           ";\n"
           "}\n"
           // After an action the other links on these lists write their
           // states again: a state written before is stale now.
           "function $NBuildLists() {\n"
           "  $NWriteState();\n"
           "  if (typeof QorListChanged == \"function\") QorListChanged($NLists(), \"$N\");\n"
           "}\n";
}

std::unique_ptr<TIWHTMLTag> TQorLinkBase::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    // An empty script means that the link lacks a control it needs. Only the hidden input is
    // rendered then, and nothing is registered for the page.
    if (const std::string script = Script(); !script.empty()) {
        AddPanelEncodeScript(AContext);
        // The links of a page by the lists they write; a link that holds a
        // state writes it again when another changes one of its lists.
        AContext.AddToJavaScriptOnce(
            "var QorListWatchers = {};\n"
            "function QorListWatch(ids, name, write) {\n"
            "  for (var i = 0; i < ids.length; i++)\n"
            "    (QorListWatchers[ids[i]] = QorListWatchers[ids[i]] || []).push({ name: name, write: write });\n"
            "}\n"
            "function QorListChanged(ids, name) {\n"
            "  var done = {};\n"
            "  done[name] = true;\n"
            "  for (var i = 0; i < ids.length; i++) {\n"
            "    var w = QorListWatchers[ids[i]] || [];\n"
            "    for (var j = 0; j < w.length; j++) {\n"
            "      if (done[w[j].name]) continue;\n"
            "      done[w[j].name] = true;\n"
            "      var f = FindElem(w[j].name);\n"
            "      if (f && f.value != \"\") w[j].write();\n"
            "    }\n"
            "  }\n"
            "}\n");
        AContext.AddToJavaScriptOnce(InstanceScript(script + SyncScript(), n));
        // Registration comes before the link's own start code. A registered link is asked to write
        // only if its hidden input is not empty, so one that has not been used posts nothing, and
        // one that shares two lists with the sender still writes once.
        AContext.AddToInitProc(InstanceScript("QorListWatch($NLists(), \"$N\", $NWriteState);\n" + InitScript(), n));
    }
    auto div = TIWHTMLTag::CreateTag("DIV");
    TIWHTMLTag* input = div->Contents().AddTag("INPUT");
    input->AddStringParam("type", HiddenType());
    // The input starts without a value, which ApplyState takes as "nothing was changed in the
    // browser".
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    return div;
}

// Sends an empty value instead of the last posted state. That state was built on the items of an
// earlier drawing and must not be posted again over lists the server has since changed.
std::unique_ptr<TIWXMLTag> TQorLinkBase::RenderAsync(TIWBaseHTMLComponentContext&) {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", TypeName());
    tag->Contents().AddTag("value")->Contents().AddText(CData(""));
    return tag;
}

// Applies a posted state and has the link drawn again, whether the state is accepted or not. An
// empty value changes nothing and causes no redraw on the normal path.
void TQorLinkBase::SetValue(const std::string& AValue) {
    try {
        ApplyState(AValue);
        // The reply draws the lists as the server holds them, page code's
        // changes included; a state kept in the browser would be stale then.
        if (!AValue.empty()) Invalidate();
    } catch (const EIWInvalidValue&) {
        // Every link on these lists posts a state the browser built on
        // items the server does not hold: all of them are drawn again.
        const std::vector<TIWCustomListCombo*> mine = Lists();
        // True when the other link works on at least one of the same list objects; the comparison
        // is by pointer, not by name.
        const auto shares = [&mine](const TQorLinkBase& link) {
            for (TIWCustomListCombo* l : link.Lists())
                if (std::find(mine.begin(), mine.end(), l) != mine.end()) return true;
            return false;
        };
        // Links that share a list can sit anywhere on the page, so the search starts at the
        // topmost control and not at this link's parent.
        const TIWControl* root = this;
        while (root->Parent()) root = root->Parent();
        // Walks the control tree with a stack of its own instead of recursion. Each control is
        // pushed as a child of its parent, so the root itself is never tested as a link.
        std::vector<const TIWControl*> todo{root};
        while (!todo.empty()) {
            const TIWControl* c = todo.back();
            todo.pop_back();
            for (TIWControl* child : c->Controls()) {
                todo.push_back(child);
                auto* link = dynamic_cast<TQorLinkBase*>(child);
                if (!link || (link != this && !shares(*link))) continue;
                link->Invalidate();
                // Takes in the other link's remaining lists as well, since its state covers them
                // together with the shared one.
                for (TIWCustomListCombo* l : link->Lists()) l->Invalidate();
            }
        }
        // Done once more outside the walk, which sees only children and so would miss this link if
        // it were the root.
        Invalidate();
        for (TIWCustomListCombo* l : mine) l->Invalidate();
        // Passed on so that the caller still learns that the value was refused; the redraw only
        // brings the browser back in step.
        throw;
    }
}

// The field label wins; otherwise the lists' names are joined, as in "Colours and Sizes". With no
// list assigned the control's general name is used.
std::string TQorLinkBase::DisplayName() const {
    if (!FieldLabel().empty()) return FieldLabel();
    std::string names;
    for (const TIWCustomListCombo* l : Lists()) {
        if (!names.empty()) names += " and ";
        names += l->DisplayName();
    }
    return names.empty() ? TIWControl::DisplayName() : names;
}

// ---------------------------------------------------------------------------
// TQorListLink

TIWCustomListCombo* TQorListLink::Left() const {
    // The rules decide which control counts as the left one, even if only the other is assigned.
    // The result may therefore be null, and the callers test it.
    if (ComboRules()) return FLCombo;
    return FLList;
}

// The names after the HTML name must match the functions that Script defines after $N. Move and
// copy share a function in each direction and differ only in the argument.
void TQorListLink::MakeScript() {
    const std::string& n = HTMLName();
    WireButton(FMoveLR, n + "MoveLR(\"move\")");
    WireButton(FMoveAllLR, n + "MoveAllLR()");
    WireButton(FMoveRL, n + "MoveRL(\"move\")");
    WireButton(FMoveAllRL, n + "MoveAllRL()");
    WireButton(FCopyLR, n + "MoveLR(\"copy\")");
    WireButton(FCopyRL, n + "MoveRL(\"copy\")");
}

// Both lists must be present, because each function reads one and writes the other. With "a" and
// "b" on the left and nothing on the right, the state reads "a|b^".
std::string TQorListLink::Script() const {
    const TIWCustomListCombo* left = Left();
    if (!left || !FRList) return {};
    const std::string l = JSQuoted(SelectId(*left));
    const std::string r = JSQuoted(SelectId(*FRList));
    // Sorting touches the target of an action only. The right-to-left functions swap lbF and lbT,
    // so the same line serves both directions. It stands before $NBuildLists so that the posted
    // order is the one shown.
    const std::string sortL = FSort ? "  $NSortOptions(lbT);\n" : "";
    // These flags choose whether $NItems writes text with value or text alone. ApplyState asks the
    // same ItemsHaveValues when reading; if the two disagreed, items would be refused or misread.
    const std::string valuesL = left->ItemsHaveValues() ? "true" : "false";
    const std::string valuesR = FRList->ItemsHaveValues() ? "true" : "false";
    std::string s = OptionHelpers(FSort);
    s += "function $NWriteState() {\n"
         "  var lbF = document.getElementById(" +
         l + "), lbT = document.getElementById(" + r +
         ");\n"
         "  if (!lbF || !lbT) return;\n"
         "  FindElem(\"$N\").value = $NItems(lbF, " +
         valuesL + ") + \"^\" + $NItems(lbT, " + valuesR +
         ");\n"
         "}\n";
    // With "a" and "b" selected and "a" already in the target, the first version leaves both lists
    // as they are; the second takes both out of the source and adds only "b". In both, the indexes
    // are collected first and deleted from the highest down, so that earlier deletions do not
    // shift the later ones.
    if (ComboRules()) {
        // Nothing moves when a selected text already stands in the target.
        s += "function $NMove(lb1, lb2) {\n"
             "  var i, dup = false, rec = [];\n"
             "  for (i = 0; i < lb1.options.length; i++) {\n"
             "    var o = lb1.options[i];\n"
             "    if (o.selected && $NisItem(o) && $NhasText(lb2, $NtextOf(o))) { dup = true; break; }\n"
             "  }\n"
             "  if (!dup) {\n"
             "    for (i = 0; i < lb1.options.length; i++) {\n"
             "      var o = lb1.options[i];\n"
             "      if (o.selected && $NisItem(o)) { $NaddCopy(lb2, o); rec.push(i); }\n"
             "    }\n"
             "    for (i = rec.length - 1; i >= 0; i--) $NdeleteOption(lb1, rec[i]);\n"
             "  }\n"
             "  lb1.selectedIndex = -1;\n"
             "  lb2.selectedIndex = -1;\n"
             "}\n";
    } else {
        // Every selected item leaves the source; one whose text the target
        // already holds is not added again, the others are.
        s += "function $NMove(lb1, lb2) {\n"
             "  var i, rec = [];\n"
             "  for (i = 0; i < lb1.options.length; i++) {\n"
             "    var o = lb1.options[i];\n"
             "    if (!o.selected || !$NisItem(o)) continue;\n"
             "    if (!$NhasText(lb2, $NtextOf(o))) $NaddCopy(lb2, o);\n"
             "    rec.push(i);\n"
             "  }\n"
             "  for (i = rec.length - 1; i >= 0; i--) $NdeleteOption(lb1, rec[i]);\n"
             "  lb1.selectedIndex = -1;\n"
             "  lb2.selectedIndex = -1;\n"
             "}\n";
    }
    // Copying is all or nothing under either set of rules: the first loop looks for a selected
    // text that the target already holds, and one hit ends the function before anything is added.
    // Moving all ignores the selection and has no such stop.
    s += "function $NCopy(lb1, lb2) {\n"
         "  var i;\n"
         "  for (i = 0; i < lb1.options.length; i++) {\n"
         "    var o = lb1.options[i];\n"
         "    if (o.selected && $NisItem(o) && $NhasText(lb2, $NtextOf(o))) {\n"
         "      lb1.selectedIndex = -1;\n"
         "      lb2.selectedIndex = -1;\n"
         "      return;\n"
         "    }\n"
         "  }\n"
         "  for (i = 0; i < lb1.options.length; i++) {\n"
         "    var o = lb1.options[i];\n"
         "    if (o.selected && $NisItem(o)) $NaddCopy(lb2, o);\n"
         "  }\n"
         "  lb1.selectedIndex = -1;\n"
         "  lb2.selectedIndex = -1;\n"
         "}\n"
         // The source empties; an item whose text the target already holds
         // is not added again.
         "function $NMoveAll(lb1, lb2) {\n"
         "  var i, rec = [];\n"
         "  for (i = 0; i < lb1.options.length; i++) {\n"
         "    var o = lb1.options[i];\n"
         "    if (!$NisItem(o)) continue;\n"
         "    if (!$NhasText(lb2, $NtextOf(o))) $NaddCopy(lb2, o);\n"
         "    rec.push(i);\n"
         "  }\n"
         "  for (i = rec.length - 1; i >= 0; i--) $NdeleteOption(lb1, rec[i]);\n"
         "  lb1.selectedIndex = -1;\n"
         "  lb2.selectedIndex = -1;\n"
         "}\n"
         "function $NMoveLR(state) {\n"
         "  var lbF = document.getElementById(" +
         l + "), lbT = document.getElementById(" + r +
         ");\n"
         "  if (!lbF || !lbT) return;\n"
         "  if (state == \"move\") $NMove(lbF, lbT); else $NCopy(lbF, lbT);\n" +
         sortL +
         "  $NBuildLists();\n"
         "}\n"
         "function $NMoveAllLR() {\n"
         "  var lbF = document.getElementById(" +
         l + "), lbT = document.getElementById(" + r +
         ");\n"
         "  if (!lbF || !lbT) return;\n"
         "  $NMoveAll(lbF, lbT);\n" +
         sortL +
         "  $NBuildLists();\n"
         "}\n"
         "function $NMoveRL(state) {\n"
         "  var lbF = document.getElementById(" +
         r + "), lbT = document.getElementById(" + l +
         ");\n"
         "  if (!lbF || !lbT) return;\n"
         "  if (state == \"move\") $NMove(lbF, lbT); else $NCopy(lbF, lbT);\n" +
         sortL +
         "  $NBuildLists();\n"
         "}\n"
         "function $NMoveAllRL() {\n"
         "  var lbF = document.getElementById(" +
         r + "), lbT = document.getElementById(" + l +
         ");\n"
         "  if (!lbF || !lbT) return;\n"
         "  $NMoveAll(lbF, lbT);\n" +
         sortL +
         "  $NBuildLists();\n"
         "}\n";
    return s;
}

// Gives the lists that are assigned, left before right. There may be only one, although Script
// needs both.
std::vector<TIWCustomListCombo*> TQorListLink::Lists() const {
    std::vector<TIWCustomListCombo*> lists;
    if (TIWCustomListCombo* left = Left()) lists.push_back(left);
    if (FRList) lists.push_back(FRList);
    return lists;
}

// A value without "^" is ignored and not refused. "a|b^c" puts two items on the left and one on
// the right, while "^" alone empties both lists.
void TQorListLink::ApplyState(const std::string& AValue) {
    TIWCustomListCombo* left = Left();
    if (AValue.empty() || !left || !FRList) return;
    const std::size_t caret = AValue.find('^');
    if (caret == std::string::npos) return;
    const std::string_view v = AValue;
    // Both lists are checked before either changes.
    const std::vector<std::string> l = ParseItems(v.substr(0, caret), left->ItemsHaveValues());
    const std::vector<std::string> r = ParseItems(v.substr(caret + 1), FRList->ItemsHaveValues());
    // Nothing from here on can reject the state, so a refused post never leaves one list new and
    // the other old.
    AssignItems(*left, l);
    AssignItems(*FRList, r);
}

// ---------------------------------------------------------------------------
// TQorEditListLink

void TQorEditListLink::MakeScript() {
    const std::string& n = HTMLName();
    WireButton(FMoveEditList, n + "MoveEditList()");
    WireButton(FDeleteSelectedItem, n + "DeleteSelectedItem()");
    if (FLEdit) {
        // The start of a drag records the selected text while the edit still has it;
        // $NMoveEditList uses it when the drop arrives.
        auto& p = FLEdit->ExtraTagParams();
        p.push_back("ondragstart=" + n + "setRange()");
        p.push_back("ondragleave=" + n + "cancelEvent()");
        p.push_back("onblur=" + n + "setCaretToBegin(this)");
    }
    if (FRList) {
        // A browser allows a drop on an element only if the default action of dragenter or
        // dragover is cancelled there. Without these handlers ondrop would not fire.
        auto& p = FRList->ExtraTagParams();
        p.push_back("ondragenter=" + n + "cancelEvent()");
        p.push_back("ondragover=" + n + "cancelEvent()");
        p.push_back("ondragleave=" + n + "cancelEvent()");
        p.push_back("ondrop=" + n + "MoveEditList()");
    }
}

// The state carries a count before the items: "a" and "b" give "L2#a|b". The count separates an
// empty list, "L0#", from a list without values that holds one empty text, "L1#". $NMoveEditList
// prefers the dragged selection to the whole edit, and afterwards removes only what it used: the
// first occurrence of the selection, or everything.
std::string TQorEditListLink::Script() const {
    if (!FLEdit || !FRList) return {};
    const std::string e = JSQuoted(FLEdit->HTMLName());
    const std::string r = JSQuoted(SelectId(*FRList));
    std::string s = "var $NselectedText = \"\";\nvar $NdropExecuted;\n";
    s += OptionHelpers(FSort);
    s += "function $NcancelEvent() {\n"
         "  var ev = window.event;\n"
         "  if (ev) { if (ev.preventDefault) ev.preventDefault(); ev.returnValue = false; }\n"
         "  return false;\n"
         "}\n"
         "function $NremoveBlanksBefore(s) {\n"
         "  return s.replace(/^ +/, \"\");\n"
         "}\n"
         "function $NremoveBlanksAfter(s) {\n"
         "  return s.replace(/ +$/, \"\");\n"
         "}\n"
         "function $NWriteState() {\n"
         "  var lbT = document.getElementById(" +
         r +
         ");\n"
         "  if (!lbT) return;\n"
         "  var items = $NItems(lbT, " +
         std::string(FRList->ItemsHaveValues() ? "true" : "false") +
         "), count = 0;\n"
         "  for (var i = 0; i < lbT.options.length; i++) if ($NisItem(lbT.options[i])) count++;\n"
         "  FindElem(\"$N\").value = \"L\" + count + \"#\" + items;\n"
         "}\n"
         "function $NMoveEditList() {\n"
         "  var editF = document.getElementById(" +
         e + "), lbT = document.getElementById(" + r +
         ");\n"
         "  if (!editF || !lbT) return false;\n"
         "  var sel = $NselectedText;\n"
         "  if (editF.value != \"\") {\n"
         "    var val = sel != \"\" ? sel : editF.value;\n"
         "    val = $NremoveBlanksAfter($NremoveBlanksBefore(val));\n"
         "    if (!$NhasText(lbT, val)) $NaddOption(lbT, val, String(lbT.options.length), val);\n"
         "  }\n"
         "  lbT.selectedIndex = -1;\n"
         "  if (sel == \"\") editF.value = \"\";\n"
         "  else {\n"
         "    var p = editF.value.indexOf(sel);\n"
         "    if (p >= 0) editF.value = editF.value.substring(0, p) + editF.value.substring(p + sel.length);\n"
         "  }\n"
         "  $NselectedText = \"\";\n";
    // Sorted before $NBuildLists, which stands in the next block, so that the state records the
    // sorted order.
    if (FSort) s += "  $NSortOptions(lbT);\n";
    s += "  lbT.focus();\n"
         "  $NBuildLists();\n"
         "  $NdropExecuted = true;\n"
         "  return $NcancelEvent();\n"
         "}\n"
         "function $NDeleteSelectedItem() {\n"
         "  var lbT = document.getElementById(" +
         r +
         ");\n"
         "  if (!lbT) return;\n"
         "  for (var i = lbT.options.length - 1; i >= 0; i--)\n"
         "    if (lbT.options[i].selected && $NisItem(lbT.options[i])) $NdeleteOption(lbT, i);\n"
         "  lbT.selectedIndex = lbT.options.length > 0 ? 0 : -1;\n"
         "  $NBuildLists();\n"
         "}\n"
         "function $NsetCaretToBegin(editF) {\n"
         "  if (!$NdropExecuted) return;\n"
         "  if (editF.createTextRange) { var r = editF.createTextRange(); r.collapse(true); r.select(); }\n"
         "  else if (editF.setSelectionRange) editF.setSelectionRange(0, 0);\n"
         "  editF.focus();\n"
         "  $NdropExecuted = false;\n"
         "}\n"
         // Text dragged out of the edit: the selection at the drag's start.
         "function $NsetRange() {\n"
         "  var editF = document.getElementById(" +
         e +
         ");\n"
         "  if (document.selection && document.selection.createRange) $NselectedText = "
         "document.selection.createRange().text;\n"
         "  else if (editF && typeof editF.selectionStart == \"number\")\n"
         "    $NselectedText = editF.value.substring(editF.selectionStart, editF.selectionEnd);\n"
         "}\n";
    return s;
}

// Makes Enter in the edit act like the move button. The default is prevented because Enter would
// otherwise submit a form, and an Enter that only ends an input method's composition is left
// alone. The focus returns to the edit because $NMoveEditList gives it to the list.
std::string TQorEditListLink::InitScript() const {
    if (!FLEdit || !FRList) return {};
    return "(function () {\n"
           "  var e = document.getElementById(" +
           JSQuoted(FLEdit->HTMLName()) +
           ");\n"
           "  if (e) e.addEventListener(\"keydown\", function (ev) {\n"
           "    if (ev.key != \"Enter\" || ev.isComposing) return;\n"
           "    ev.preventDefault();\n"
           "    $NMoveEditList();\n"
           "    e.focus();\n"
           "  });\n"
           "})();\n";
}

std::vector<TIWCustomListCombo*> TQorEditListLink::Lists() const {
    if (!FRList) return {};
    return {FRList};
}

// Checks the whole state before the list changes. For "L2#a|b" the "#" is at 2, so the count is
// the one character between "L" and "#", and the items begin at 3.
void TQorEditListLink::ApplyState(const std::string& AValue) {
    if (AValue.empty()) return;
    const std::string_view v = AValue;
    const std::size_t hash = v.find('#');
    if (v[0] != 'L' || hash == std::string_view::npos) BadState();
    std::int64_t count = 0;
    if (!ParsePostedInt(v.substr(1, hash - 1), 0, kMaxPostedItems, count)) BadState();
    // Parsed even when no list is assigned, so a malformed state is refused in that case too.
    const std::vector<std::string> items = ParseItems(v.substr(hash + 1), FRList && FRList->ItemsHaveValues());
    // An empty rest is one empty item when the count says so.
    if (count == 1 && items.empty()) {
        if (FRList && FLEdit) AssignItems(*FRList, {std::string()});
        return;
    }
    // A count that does not fit the items means a cut or altered state, and it is refused as a
    // whole.
    if (static_cast<std::int64_t>(items.size()) != count) BadState();
    if (!FRList) return;
    // An emptied list is accepted without the edit, while a state with items is taken only when
    // the edit is assigned as well.
    if (items.empty()) {
        AssignItems(*FRList, items);
        return;
    }
    if (FLEdit) AssignItems(*FRList, items);
}

// ---------------------------------------------------------------------------
// TQorListOrganizer

void TQorListOrganizer::MakeScript() {
    const std::string& n = HTMLName();
    WireButton(FMoveUp, n + "MoveUp()");
    WireButton(FMoveDown, n + "MoveDown()");
}

// No sort function is requested, since the order is what the user sets here. $NSwap exchanges the
// contents of two neighbouring options and moves the selection along: from a, b, c with c
// selected, one step up gives a, c, b with c still selected, so repeated clicks carry the same
// item on. At either end the move functions return without writing a state.
std::string TQorListOrganizer::Script() const {
    if (!FList) return {};
    const std::string id = JSQuoted(SelectId(*FList));
    return OptionHelpers(false) +
           "function $NWriteState() {\n"
           "  var lbF = document.getElementById(" +
           id +
           ");\n"
           "  if (lbF) FindElem(\"$N\").value = $NItems(lbF, " +
           std::string(FList->ItemsHaveValues() ? "true" : "false") +
           ");\n"
           "}\n"
           // Texts and own values change places; values stay the positions.
           "function $NSwap(lb, a, b) {\n"
           "  var t = $NtextOf(lb.options[a]), d = $NdataOf(lb.options[a]), e = $NdataOf(lb.options[b]);\n"
           "  lb.options[a].textContent = $NtextOf(lb.options[b]);\n"
           "  lb.options[b].textContent = t;\n"
           "  if (e !== null) lb.options[a].setAttribute(\"data-value\", e);\n"
           "  if (d !== null) lb.options[b].setAttribute(\"data-value\", d);\n"
           "  lb.options[a].selected = false;\n"
           "  lb.options[b].selected = true;\n"
           "  lb.selectedIndex = b;\n"
           "}\n"
           "function $NMoveUp() {\n"
           "  var lb = document.getElementById(" +
           id +
           ");\n"
           "  if (!lb || lb.selectedIndex <= 0) return;\n"
           "  $NSwap(lb, lb.selectedIndex, lb.selectedIndex - 1);\n"
           "  $NBuildLists();\n"
           "}\n"
           "function $NMoveDown() {\n"
           "  var lb = document.getElementById(" +
           id +
           ");\n"
           "  if (!lb || lb.selectedIndex < 0 || lb.selectedIndex >= lb.options.length - 1) return;\n"
           "  $NSwap(lb, lb.selectedIndex, lb.selectedIndex + 1);\n"
           "  $NBuildLists();\n"
           "}\n";
}

std::vector<TIWCustomListCombo*> TQorListOrganizer::Lists() const {
    if (!FList) return {};
    return {FList};
}

// Turns the posted order into a rearrangement of the items the server already holds, so a post can
// neither add, drop nor reword one. The list stays untouched until each posted item has found its
// place.
void TQorListOrganizer::ApplyState(const std::string& AValue) {
    if (AValue.empty() || !FList) return;
    const bool withValues = FList->ItemsHaveValues();
    const std::vector<std::string> posted = ParseItems(AValue, withValues);
    const std::vector<std::string>& own = FList->Items().Items();
    // Equal counts, together with each own item being used at most once, ensure that a complete
    // match uses up the whole list.
    if (posted.size() != own.size()) BadState();
    // The organizer only reorders: each posted item is one of the list's
    // own, known by the text and value it shows, and the list keeps its own
    // items (the browser's blanks need not be theirs). Exact matches first,
    // so that items told apart only by their blanks keep their places.
    const auto shown = [withValues](const std::string& item) {
        // Items without values get an empty second part, so one key type serves both kinds of
        // list.
        return withValues ? TIWCustomListCombo::SplitValueItem(item) : TShownItem{item, {}};
    };
    // For each posted place, the index of the own item that goes there. The list's size, one past
    // the last valid index, means "not found yet".
    std::vector<std::size_t> from(posted.size(), own.size());
    std::vector<bool> taken(own.size(), false);
    // One matching pass under a given key. Own items not yet taken are queued by key in list
    // order, so equal items are handed out first to last: own a, b, a and posted b, a, a give 1,
    // 0, 2.
    const auto match = [&](const auto& key) {
        std::map<TShownItem, std::deque<std::size_t>> free;
        for (std::size_t j = 0; j < own.size(); ++j)
            if (!taken[j]) free[key(shown(own[j]))].push_back(j);
        for (std::size_t i = 0; i < posted.size(); ++i) {
            // Already settled by the earlier pass, and its own item is no longer in the queues.
            if (from[i] < own.size()) continue;
            const auto it = free.find(key(shown(posted[i])));
            if (it == free.end() || it->second.empty()) continue;
            from[i] = it->second.front();
            taken[from[i]] = true;
            it->second.pop_front();
        }
    };
    // Take own items "x  y" (two blanks) and "x y", posted in reverse. The exact pass finds 1 and
    // 0. If the blank-collapsing pass ran first, both would share the key "x y", be matched as 0
    // and 1, and the user's swap would be lost.
    match([](const TShownItem& item) { return item; });
    match([](const TShownItem& item) { return TShownItem{BrowserText(item.first), BrowserText(item.second)}; });
    std::vector<std::string> items;
    items.reserve(own.size());
    for (const std::size_t j : from) {
        // A place that neither pass could fill means the post names an item the list does not
        // hold.
        if (j >= own.size()) BadState();
        items.push_back(own[j]);
    }
    // The list's own posted selection, applied before, is in the new order.
    const int selected = FList->ItemIndex();
    // This selects the first item, which is why the index was read beforehand and is put back
    // below. With nothing selected before, the first item stays selected.
    AssignItems(*FList, items);
    if (selected >= 0 && selected < static_cast<int>(items.size())) FList->SetItemIndex(selected);
}

}  // namespace qor
