/*
 * Renders the radio group and takes its state back from the browser, together with the small
 * integer list that holds each item's enabled flag. RenderHTML builds a framed table of items, one
 * hidden input and a script; a click stores the index in that input, adds the custom texts behind
 * a bar and then calls back or submits. SetValue parses the same string on the server, and Submit
 * raises the click event. RenderAsync sends only a script that brings existing items up to date.
 * Element ids tie these together, so the markup, the click script and the callback script have to
 * change as one.
 */
#include "controls/panels/RadioGroup.h"

#include <algorithm>
#include <utility>

#include "controls/panels/Common.h"
#include "foundation/Common.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

// ---------------------------------------------------------------------------
// radiogroup::TIntList

namespace radiogroup {

void TIntList::Add(std::int32_t Value) {
    FItems.push_back(Value);
    if (OnChange) OnChange(*this);
}

void TIntList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FItems.erase(FItems.begin() + Index);
    if (OnChange) OnChange(*this);
}

// Reading can change the list: Items(2) on an empty list appends 1, 1, 1, fires OnChange three
// times and returns 1. The upper limit is tested before the loop, so a refused index appends
// nothing.
std::int32_t TIntList::Items(int Index) {
    if (Index < 0) return 0;
    if (Index >= kMaxCount) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    while (Index >= Count()) Add(1);
    return FItems[static_cast<std::size_t>(Index)];
}

std::string TIntList::StrValue() const {
    std::string s;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(FItems[i]);
    }
    return s;
}

void TIntList::SetStrValue(std::string_view Value) {
    TStringList parts;
    parts.SetCommaText(Value);
    // Cleared directly rather than through Delete, which is why emptying raises no OnChange; the
    // Add calls below raise one per item.
    FItems.clear();
    for (const std::string& part : parts) Add(StrToInt(part));
}

}  // namespace radiogroup

namespace {

// Used both to register the callback and to build the browser's call to it; the two have to carry
// the same name or a click would not reach the handler.
constexpr std::string_view kRadioGroupAsyncHandler = "DoOnAsyncClick";

// Replaces the first occurrence of `what`, in any case.
void ReplaceFirst(std::string& s, std::string_view what, std::string_view with) {
    // Without rfReplaceAll the replacement stops after the first match.
    s = StringReplace(s, what, with, rfIgnoreCase);
}

// SetValue calls this before it stores anything, so a rejected post leaves the index and the
// custom values as they were.
[[noreturn]] void BadRadioGroupState() { throw EIWInvalidValue("The posted radio group state is not valid."); }

}  // namespace

// ---------------------------------------------------------------------------
// TQorAdvRadioGroup

TQorAdvRadioGroup::TQorAdvRadioGroup()
    : FCaptionFont(std::make_unique<TIWFont>()),
      FItems(std::make_unique<TStringList>()),
      FValues(std::make_unique<TStringList>()),
      FEnabledItems(std::make_unique<radiogroup::TIntList>()) {
    SetWidth(120);
    // The frame sizes itself: width from Width, height from the items.
    SetRenderSize(false);
}

TQorAdvRadioGroup::~TQorAdvRadioGroup() = default;

// Copies into the font the group already owns, so references handed out by CaptionFont() stay
// valid.
void TQorAdvRadioGroup::SetCaptionFont(const TIWFont& v) {
    FCaptionFont->Assign(v);
    Invalidate();
}

bool TQorAdvRadioGroup::ImageMode() const {
    return !FRadioChecked.empty() && !FRadioCheckedDisabled.empty() && !FRadioUnchecked.empty() &&
           !FRadioUncheckedDisabled.empty();
}

// Not const, because reading a flag may grow FEnabledItems. Items without a flag yet read as 1 and
// so count as enabled. In a disabled or read-only group the test stops early and the list is not
// touched.
bool TQorAdvRadioGroup::ItemEnabled(int Index) { return Enabled() && FEditable && FEnabledItems->Items(Index) == 1; }

// Number of text fields the script collects. A non-empty FValues decides; otherwise there is one
// per item, so three items without values give three slots. SetValue accepts up to the larger of
// the two counts, so what the script sends fits.
int TQorAdvRadioGroup::CustomValueCount() const { return FValues->Count() > 0 ? FValues->Count() : FItems->Count(); }

// The item's text, its embedded text field (if any) turned into the field
// that carries the item's custom value.
std::string TQorAdvRadioGroup::ItemText(int Index) const {
    std::string t = (*FItems)[Index];
    // The search is case-sensitive: only an upper-case tag is turned into a value field, other
    // text goes out unchanged.
    if (t.find("<INPUT") == std::string::npos) return t;
    if (t.find("width=") != std::string::npos) {
        // Width and colour attributes are merged into one style. For example, width="50px"
        // color="red" first becomes style="width:50px" color="red", then
        // style="width:50px;background-color:red". The second step relies on colour directly
        // following the width's closing quote.
        ReplaceFirst(t, "width=\"", "style=\"width:");
        if (t.find("\" color=") != std::string::npos) ReplaceFirst(t, "\" color=\"", ";background-color:");
    } else if (t.find("color=") != std::string::npos) {
        ReplaceFirst(t, "color=\"", "style=\"background-color:");
    }
    // Values come back from the browser: escaped, never markup.
    const std::string value = Index < FValues->Count() ? (*FValues)[Index] : std::string();
    const std::string& n = HTMLName();
    // The id, name plus VAL plus the zero-based index, is what the script looks up when it
    // collects the values, and leaving the field collects them again. Stopping the click from
    // bubbling keeps a click into the field from also choosing the item through the surrounding
    // SPAN.
    std::string field = "<INPUT onclick=\"event.cancelBubble = true;\" VALUE=\"" + HTMLAttr(value) + "\" ONBLUR=\"" +
                        n + "SetCustomValues()\" TYPE=\"TEXT\" ID=\"" + n + "VAL" + std::to_string(Index) + "\"";
    // Put in last, so that a custom value containing width= or color= is not mistaken for an
    // attribute by the tests above. The tag's remaining attributes follow the inserted ones.
    ReplaceFirst(t, "<INPUT", field);
    return t;
}

std::string TQorAdvRadioGroup::ItemHTML(int Index) {
    const std::string& n = HTMLName();
    const std::string i = std::to_string(Index);
    // Element ids count from 1 while RadioClick takes the index from 0: item 0 is _CHK_1. The
    // click script and RenderAsync add the same 1.
    const std::string id = n + "_CHK_" + std::to_string(Index + 1);
    const bool enabled = ItemEnabled(Index);
    const bool checked = Index == FItemIndex;
    std::string s;
    std::string click;
    if (ImageMode()) {
        const std::string& url = enabled ? (checked ? FRadioChecked : FRadioUnchecked)
                                         : (checked ? FRadioCheckedDisabled : FRadioUncheckedDisabled);
        click = enabled ? " onClick=\"" + n + "RadioClick(" + i + ");\"" : "";
        // A picture item is a radio button to the keyboard too.
        std::string keys = std::string(" role=\"radio\" aria-checked=\"") + (checked ? "true" : "false") + "\"";
        if (enabled)
            keys += " tabindex=\"0\" class=\"" + std::string(kPanelKeyClass) + "\" onkeydown=\"" +
                    std::string(kPanelKeyTest) + n + "RadioClick(" + i + ")\"";
        // Named by the caption beside it, which the picture does not repeat.
        keys += " aria-labelledby=\"" + id + "_TXT\"";
        s = "<IMG SRC=\"" + HTMLAttr(url) + "\" ALT=\"\" NAME=\"" + n + "_CHK\" id=\"" + id + "\"" + click + keys + ">";
    } else {
        s = "<INPUT TYPE=\"RADIO\"";
        if (checked) s += " CHECKED";
        // The shared name makes the browser treat the buttons as one exclusive group. It differs
        // from the hidden input's name, which is the plain control name and carries the state
        // SetValue reads.
        s += " NAME=\"" + n + "CHK\" id=\"" + id + "\" VALUE=\"" + i + "\"";
        if (!enabled) s += " DISABLED";
        // The second argument tells the script whether the browser has already checked the button.
        // A click on the button itself passes true; a click on the text passes false, and the
        // script then checks the button.
        s += " onClick=\"" + n + "RadioClick(" + i + ",true);\">";
        if (enabled) click = " OnClick=\"" + n + "RadioClick(" + i + ",false);\"";
    }
    s += "<SPAN" + (ImageMode() ? " id=\"" + id + "_TXT\"" : std::string()) + click + ">" + ItemText(Index) + "</SPAN>";
    return s;
}

std::string TQorAdvRadioGroup::TableHTML() {
    const TIWFont& f = Font();
    std::string s = "<TABLE cellspacing=0 cellpadding=4 style=\"font-size:" + std::to_string(f.Size()) + "pt;";
    if (f.Bold()) s += "font-weight:bold;";
    if (f.Italic()) s += "font-style:italic;";
    if (const std::string color = ColorToHTML(f.Color()); !color.empty()) s += "color:" + color + ";";
    s += "width:100%;height:auto;\">";

    const int count = FItems->Count();
    // Keeps the divisions by the column count below from dividing by zero.
    const int columns = std::max(1, FColumns);
    const bool columnLines = FColumnBorderColor != clNone && FColumnBorderWidth != 0;
    const std::string line =
        "border-right:" + std::to_string(FColumnBorderWidth) + "px solid " + ColorToHTML(FColumnBorderColor) + ";";
    // Integer division: three columns get 33% each.
    const std::string width = "vertical-align:top;width:" + std::to_string(100 / columns) + "%";
    int column = 0;
    // Writes one cell and keeps track of the column, opening a row at the first and closing it at
    // the last. An item index past the end gives an empty cell, which the vertical layout uses to
    // fill its rows. The last column gets no separator line.
    auto cell = [&](int item) {
        if (column == 0) s += "<TR>";
        s += "<TD style=\"";
        if (columnLines && column + 1 < columns) s += line;
        s += width + "\">";
        if (item >= 0 && item < count) s += ItemHTML(item);
        s += "</TD>";
        if (column + 1 == columns) {
            s += "</TR>";
            column = 0;
        } else {
            ++column;
        }
    };
    if (FLayout == glHorizontal) {
        for (int i = 0; i < count; ++i) cell(i);
    } else {
        // Down the first column, then down the second, ...
        const int rows = (count + columns - 1) / columns;
        // The row count is rounded up. Seven items in three columns give (7 + 2) / 3 = 3 rows:
        // items 0, 3, 6, then 1, 4 and a blank, then 2, 5 and a blank.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) cell(c * rows + r);
    }
    s += "</TABLE>";
    return s;
}

std::string TQorAdvRadioGroup::ScriptText(const std::string& asyncCall, const std::string& submitCall) const {
    std::string s = "<script>\nvar $NIndex = " + std::to_string(FItemIndex) + ";\n";
    if (ImageMode()) {
        // A picture is swapped only if it currently shows the expected enabled one, so disabled
        // pictures keep theirs. The old item is reset before $NIndex takes the new index, since
        // $NIndex is what finds it. Writing the bare index drops the values behind the bar, and
        // $NSetCustomValues then adds them afresh.
        s += "function $NRadioClick(index) {\n"
             "  if (!containsName(\"$N\")) window.ChangedControls += \"$N,\";\n"
             "  if (index != $NIndex) {\n"
             "    var e = FindElem(\"$N_CHK_\" + (index + 1));\n"
             "    if (e && e.getAttribute(\"src\") == " +
             JSQuoted(FRadioUnchecked) + ") e.src = " + JSQuoted(FRadioChecked) +
             ";\n"
             "    if (e) e.setAttribute(\"aria-checked\", \"true\");\n"
             "    if ($NIndex > -1) {\n"
             "      var o = FindElem(\"$N_CHK_\" + ($NIndex + 1));\n"
             "      if (o && o.getAttribute(\"src\") == " +
             JSQuoted(FRadioChecked) + ") o.src = " + JSQuoted(FRadioUnchecked) +
             ";\n"
             "      if (o) o.setAttribute(\"aria-checked\", \"false\");\n"
             "    }\n"
             "    $NIndex = index;\n"
             "    FindElem(\"$N_INPUT\").value = $NIndex;\n"
             "  }\n"
             "  $NSetCustomValues();\n";
    } else {
        s += "function $NRadioClick(index, chk) {\n"
             "  if (!containsName(\"$N\")) window.ChangedControls += \"$N,\";\n"
             "  var e = FindElem(\"$N_CHK_\" + (index + 1));\n"
             "  if (!chk && e) e.checked = true;\n"
             "  $NIndex = index;\n"
             "  FindElem(\"$N_INPUT\").value = $NIndex;\n"
             "  $NSetCustomValues();\n";
    }
    // The click posts the custom values with the index, so that values
    // typed since the last blur are not lost.
    s += "  " + asyncCall + "\n  " + submitCall + "\n}\n</script>\n";
    // Typed values are encoded, so that they cannot shift the fields.
    const std::string k = std::to_string(CustomValueCount());
    // Keeps the index in front of the bar and rebuilds the rest. With three slots, "2|old" is cut
    // to "2", gets its bar back and becomes "2|red^^blue" when the middle item has no field or an
    // empty one. The carets are written for missing fields too, so each value stays at its item's
    // position.
    s += "<script>\n"
         "function $NSetCustomValues() {\n"
         "  var h = FindElem(\"$N_INPUT\");\n"
         "  if (!h) return;\n"
         "  var v = String(h.value);\n"
         "  if (v.indexOf(\"|\") > 0) v = v.substring(0, v.indexOf(\"|\"));\n"
         "  v += \"|\";\n"
         "  for (var i = 0; i < " +
         k +
         "; i++) {\n"
         "    var f = document.getElementById(\"$NVAL\" + i);\n"
         "    if (f) v += QorPanelEnc(f.value);\n"
         "    if (i < " +
         k +
         " - 1) v += \"^\";\n"
         "  }\n"
         "  h.value = v;\n"
         "}\n"
         "</script>\n";
    // Puts the control's name in place of $N, giving each group on a page its own variables and
    // functions.
    return InstanceScript(s, HTMLName());
}

std::unique_ptr<TIWHTMLTag> TQorAdvRadioGroup::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    if (ImageMode()) AddPanelKeyboardSupport(AContext);
    const std::string& n = HTMLName();
    // Registered even when no handler is set; the lambda looks at OnAsyncClick when the callback
    // arrives.
    RegisterAsync(AContext, kRadioGroupAsyncHandler, [this](TStringList& params) {
        if (OnAsyncClick) OnAsyncClick(*this, params);
    });
    std::string submitCall = OnClick ? "SubmitClick('" + JSString(n) + "','',false);" : "";
    std::string asyncCall;
    // The callback wins: with both events assigned, a click does not submit the page.
    if (OnAsyncClick) {
        asyncCall = AsyncCall("onClick", kRadioGroupAsyncHandler);
        submitCall.clear();
    }
    AddPanelEncodeScript(AContext);

    auto div = TIWHTMLTag::CreateTag("DIV");
    TIWHTMLTag* fieldset = div->Contents().AddTag("FIELDSET");
    std::string style = "border:" + std::to_string(FBorderWidth) + "px solid " + ColorToHTML(FBorderColor) +
                        ";width:" + std::to_string(Width()) + "px;height:auto;";
    if (FBackGroundColor != clNone) style += "background-color:" + ColorToHTML(FBackGroundColor) + ";";
    fieldset->AddStringParam("style", style);
    if (!FCaption.empty()) {
        TIWHTMLTag* legend = fieldset->Contents().AddTag("LEGEND");
        const TIWFont& f = *FCaptionFont;
        const std::string& family = f.FontFamily().empty() ? f.FontName() : f.FontFamily();
        std::string ls;
        if (!family.empty()) ls += "font-family:" + family + ";";
        if (const std::string color = ColorToHTML(f.Color()); !color.empty()) ls += "color:" + color + ";";
        ls += "font-size:" + std::to_string(f.Size()) + "pt;";
        ls += f.Bold() ? "font-weight:bold;" : "font-weight:normal;";
        ls += f.Italic() ? "font-style:italic;" : "font-style:normal;";
        legend->AddStringParam("style", ls);
        legend->Contents().AddText(FCaption);
    }
    fieldset->Contents().AddText(TableHTML());
    TIWHTMLTag* hidden = div->Contents().AddTag("INPUT");
    hidden->AddStringParam("type", "hidden");
    hidden->AddStringParam("name", n);
    hidden->AddStringParam("id", n + "_INPUT");
    // Starts as the bare index; the call added to the init procedure below appends the custom
    // values, so they are posted even if no item is clicked.
    hidden->AddIntegerParam("value", FItemIndex);
    div->Contents().AddText(ScriptText(asyncCall, submitCall));
    AContext.AddToInitProc(n + "SetCustomValues();\r\n");
    return div;
}

std::unique_ptr<TIWXMLTag> TQorAdvRadioGroup::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", "TQORADVRADIOGROUP");
    RenderAsyncCommonProperties(AContext, *tag);

    const bool images = ImageMode();
    // The function wrapper keeps e out of the page's globals. $NIndex, set further down without
    // var, is the global that the click script declared.
    std::string js = "(function () {\n  var e;\n";
    for (int i = 0; i < FItems->Count(); ++i) {
        const bool enabled = ItemEnabled(i);
        const bool checked = i == FItemIndex;
        js += "  e = document.getElementById(\"$N_CHK_" + std::to_string(i + 1) + "\");\n";
        js += "  if (e) { e.checked = " + std::string(checked ? "true" : "false") +
              "; e.disabled = " + (enabled ? "false" : "true") + ";";
        if (images) {
            const std::string& url = enabled ? (checked ? FRadioChecked : FRadioUnchecked)
                                             : (checked ? FRadioCheckedDisabled : FRadioUncheckedDisabled);
            js += " e.src = " + JSQuoted(url) + ";";
        }
        js += " }\n";
    }
    js += "  e = FindElem(\"$N\");\n  if (e) e.value = \"" + std::to_string(FItemIndex) + "\";\n";
    // The click script compares against this index in picture mode and resets the picture it
    // points to, so it has to follow a selection changed on the server.
    js += "  $NIndex = " + std::to_string(FItemIndex) + ";\n";
    js += "  e = document.getElementById(\"$N\");\n";
    js += std::string("  if (e) e.style.visibility = \"") + (Visible() ? "" : "hidden") + "\";\n})();\n";
    // The context's application is preferred, then the current one; with neither, the script is
    // not sent.
    if (TIWApplication* app = AContext.WebApplication() ? AContext.WebApplication() : WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute(InstanceScript(js, n));
    return tag;
}

void TQorAdvRadioGroup::SetValue(const std::string& AValue) {
    if (AValue.empty()) return;
    // Nobody can choose in a group that is not enabled or editable.
    if (!Enabled() || !FEditable) return;
    const std::string_view v = AValue;
    const std::size_t bar = v.find('|');
    const std::string_view head = v.substr(0, bar);
    // Starts from the current index, so a post with nothing before the bar, such as "|red",
    // changes the values and keeps the selection.
    std::int64_t index = FItemIndex;
    if (!head.empty() && !ParsePostedInt(head, -1, FItems->Count() - 1, index)) BadRadioGroupState();
    // Without a bar the post carries no custom values, and the stored ones stay.
    if (bar == std::string_view::npos) {
        FItemIndex = static_cast<int>(index);
        return;
    }
    // Every part is checked before the list changes.
    TStringList parts;
    SplitToList('^', v.substr(bar + 1), &parts);
    // The 1 leaves room for a single part when the group has neither items nor values.
    if (parts.Count() > std::max({FItems->Count(), FValues->Count(), 1})) BadRadioGroupState();
    TStringList values;
    std::string decoded;
    for (const std::string& part : parts) {
        if (!DecodePanelValue(part, decoded)) BadRadioGroupState();
        values.Add(decoded);
    }
    // Reached only when the index and every part are valid. With four items, "3|red^^blue" sets
    // the index to 3 and replaces the whole value list with red, an empty text and blue.
    FItemIndex = static_cast<int>(index);
    FValues->Assign(values);
}

// The argument is not used; a handler reads the choice from ItemIndex(). The enabled and editable
// test matches SetValue's, so a group that ignores posted values does not raise a click either.
void TQorAdvRadioGroup::Submit(const std::string&) {
    if (OnClick && Enabled() && FEditable) OnClick(*this);
}

}  // namespace qor
