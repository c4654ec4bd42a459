/*
 * Renders check lists in two forms, a read-only edit with a drop-down panel and a plain scrolling
 * box, and keeps the server's flags in step with the page. The page script gathers the ticked
 * indexes into a hidden field as text such as "0,2,", and SetValue parses that text back into the
 * flags. A second hidden field names the clicked box for the async check event. Markup and script
 * are built with "$N" marks, and InstanceScript puts in the control's name as the last step, so a
 * helper's text must pass through it before it reaches the page.
 */
#include "controls/panels/CheckList.h"

#include <algorithm>

#include "controls/panels/Common.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// Far beyond any real list; a forged index never grows the flags.
constexpr int kMaxItems = 100'000;

[[noreturn]] void BadCheckListState() { throw EIWInvalidValue("The posted check list state is not valid."); }

// Item texts go into markup whose "$N" marks become the control's name:
// their own "$" is written as an entity, so they stay as they are.
std::string ItemText(std::string_view s) { return StringReplace(HTMLText(s), "$", "&#36;", rfReplaceAll); }
// The browser decodes the entity when it reads the attribute, so the box's value in script is the
// item's original text.
std::string ItemAttr(std::string_view s) { return StringReplace(HTMLAttr(s), "$", "&#36;", rfReplaceAll); }

}  // namespace

// ---------------------------------------------------------------------------
// TQorCheckListBase

TQorCheckListBase::TQorCheckListBase() : FItems(std::make_unique<TStringList>()) {
    SetText("");
    Font().SetFontName("Arial");
    Font().SetSize(10);
    SetRenderSize(true);
    SetNeedsFormTag(true);
}

TQorCheckListBase::~TQorCheckListBase() = default;

// The flags are left alone and go by position: a flag set for index 2 now applies to the new third
// item.
void TQorCheckListBase::SetItems(const TStringList& v) {
    FItems->Assign(v);
    Invalidate();
}

// The flags may be shorter than the item list, and an index past their end counts as unticked.
// After "0,2," is posted for five items there are three flags, and Selected(4) is false.
bool TQorCheckListBase::Selected(int Index) const {
    return Index >= 0 && static_cast<std::size_t>(Index) < FSelected.size() && FSelected[Index];
}

// The index is checked against kMaxItems and not against the items, so flags can be set before the
// items are filled in. A gap left by growing is filled with false: setting index 4 on an empty
// vector makes five flags, the first four unticked.
void TQorCheckListBase::SetSelected(int Index, bool Value) {
    if (Index < 0 || Index >= kMaxItems) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    if (static_cast<std::size_t>(Index) >= FSelected.size()) FSelected.resize(Index + 1, false);
    FSelected[Index] = Value;
    Invalidate();
}

void TQorCheckListBase::CheckAll() {
    for (int i = 0; i < FItems->Count(); ++i) SetSelected(i, true);
}

// Fewer flags than items means that at least one item was never ticked, so the size is tested
// first. An empty list without flags counts as fully checked, because all_of is true for an empty
// range.
bool TQorCheckListBase::AllChecked() const {
    if (FSelected.size() < static_cast<std::size_t>(FItems->Count())) return false;
    return std::all_of(FSelected.begin(), FSelected.end(), [](bool b) { return b; });
}

// Parses the posted indexes into a local vector and replaces FSelected at the very end, so a
// rejected post leaves the old flags untouched. With three items, "0,2," gives true, false, true,
// and an empty string unticks everything.
void TQorCheckListBase::SetValue(const std::string& AValue) {
    // The posted text is the control's own list of indexes, not typed text.
    const int count = FItems->Count();
    std::vector<bool> flags;
    std::string_view rest = AValue;
    int tokens = 0;
    while (!rest.empty()) {
        // Valid indexes do not repeat, so there can be no more entries than items. The count stops
        // an overlong post early, and for an empty list it rejects any text at all.
        if (++tokens > count) BadCheckListState();
        const std::size_t comma = rest.find(',');
        std::int64_t v = 0;
        if (!ParsePostedInt(rest.substr(0, comma), 0, count - 1, v)) BadCheckListState();
        // The vector grows just to the highest index seen, which the range check above keeps below
        // the item count. A repeated index is refused, since the page script writes an index once.
        if (flags.size() <= static_cast<std::size_t>(v)) flags.resize(v + 1, false);
        if (flags[v]) BadCheckListState();
        flags[v] = true;
        // The last entry may end with or without a comma. The script writes one after each index,
        // and then removing it leaves rest empty and ends the loop.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    FSelected = std::move(flags);
}

// The caption names what the next click will do: with everything ticked it is the uncheck text.
// The help mode decides whether that text appears here or as the tooltip from CheckAllHint; the
// other one stays empty.
std::string TQorCheckListBase::CheckAllLabel() const {
    if (!FCheckAllBox || FCheckAllHelp != htLabel) return {};
    return AllChecked() ? FUnCheckAllText : FCheckAllText;
}

std::string TQorCheckListBase::CheckAllHint() const {
    if (!FCheckAllBox || FCheckAllHelp != htHint) return {};
    return AllChecked() ? FUnCheckAllText : FCheckAllText;
}

std::string TQorCheckListBase::ChangedControl() const {
    return "  if (!containsName(\"$N\")) window.ChangedControls += \"$N,\";\n";
}

// Script for the end of the update function, empty when no async handler is set at render time. It
// cuts the index out of the box's id by skipping the control's name and "box": for LIST1 the
// offset is 5 + 3 = 8, so "LIST1box4" gives "4". The index has to be in the click field before the
// call, and it is cleared afterwards so that it does not linger as a stale click.
std::string TQorCheckListBase::AsyncCheckCall() const {
    if (!OnAsyncCheckClick) return {};
    return "  if (doasync) {\n"
           "    var c = document.getElementById(\"$NCLICK\");\n"
           "    if (c) c.value = ctrl ? String(ctrl.id).substring(" +
           std::to_string(HTMLName().size() + 3) +
           ") : \"\";\n"
           "    " +
           AsyncCall("onCheckClick", "DoOnAsyncCheckClick") +
           "\n"
           "    if (c) c.value = \"\";\n"
           "  }\n";
}

std::string TQorCheckListBase::ClickFieldHTML() const {
    return "<input type=\"hidden\" name=\"$NCLICK\" id=\"$NCLICK\" value=\"\">";
}

// The callback names must match those given to AsyncCall in AsyncCheckCall and CheckAllScript. The
// handler is tested again when a callback runs, since it may have been removed after the render.
// The state passed on comes from the flags, so it reflects the click once SetValue has taken the
// posted list.
void TQorCheckListBase::RegisterCheckCallbacks(TIWBaseHTMLComponentContext& AContext, bool withCheckAll) {
    RegisterAsync(AContext, "DoOnAsyncCheckClick", [this](TStringList& params) {
        // The clicked box comes in a field of its own: one of the items.
        std::int64_t index = 0;
        if (!ParsePostedInt(params.Values(ClickFieldName()), 0, FItems->Count() - 1, index)) BadCheckListState();
        FCheckClick = static_cast<int>(index);
        if (OnAsyncCheckClick) OnAsyncCheckClick(*this, params, FCheckClick, Selected(FCheckClick));
    });
    if (withCheckAll)
        RegisterAsync(AContext, "DoOnAsyncCheckAllClick", [this](TStringList& params) {
            // Index -1 tells the handler that the check-all box was clicked and not a single item.
            if (OnAsyncCheckClick) OnAsyncCheckClick(*this, params, -1, AllChecked());
        });
}

// Writes the item count and the check-all state as page globals, plus the function behind the
// check-all box. The update functions of both controls loop up to that count, so this script has
// to accompany them even when no check-all box is shown.
std::string TQorCheckListBase::CheckAllScript(bool withAsync) const {
    const bool all = AllChecked();
    const bool label = FCheckAllBox && FCheckAllHelp == htLabel, hint = FCheckAllBox && FCheckAllHelp == htHint;
    // Texts for the help mode not in use are empty, so the script can set both the caption and the
    // tooltip without knowing the mode. After ticking everything it shows the uncheck text, and
    // the other way round.
    const std::string checkLabel = JSQuoted(label ? ItemText(FCheckAllText) : "");
    const std::string uncheckLabel = JSQuoted(label ? ItemText(FUnCheckAllText) : "");
    const std::string checkHint = JSQuoted(hint ? ItemText(FCheckAllText) : "");
    const std::string uncheckHint = JSQuoted(hint ? ItemText(FUnCheckAllText) : "");
    std::string s =
        "<script language=\"JavaScript\">\n"
        "var $NItemCount = " +
        std::to_string(FItems->Count()) +
        ";\n"
        "var $Nallchecked = " +
        (all ? "true" : "false") +
        ";\n"
        "function $NCheckAll() {\n"
        "  var check = !$Nallchecked;\n"
        "  for (var i = 0; i < $NItemCount; i++) {\n"
        "    var b = document.getElementById(\"$Nbox\" + i);\n"
        "    if (b) b.checked = check;\n"
        "  }\n"
        "  $Nallchecked = check;\n"
        "  var l = document.getElementById(\"$Nlabeltext\");\n"
        "  if (l) l.innerHTML = check ? " +
        uncheckLabel + " : " + checkLabel +
        ";\n"
        "  var c = document.getElementById(\"$NboxCA\");\n"
        "  if (c) c.title = check ? " +
        uncheckHint + " : " + checkHint +
        ";\n"
        "  $NUpdateList(false);\n";
    // Comes after the update call, so the hidden field already holds the new indexes when the
    // event is sent. That update passes false, which keeps the single-item event from firing as
    // well.
    if (withAsync && OnAsyncCheckClick) s += "  " + AsyncCall("onCheckClick", "DoOnAsyncCheckAllClick") + "\n";
    s += "}\n</script>\n";
    return s;
}

std::string TQorCheckListBase::CheckAllHTML(bool withTabIndex) const {
    if (!FCheckAllBox || FItems->Count() == 0) return {};
    // The caption is the box's label: a click on it ticks the box.
    std::string s = "<div><label><input type=\"checkbox\" id=\"$NboxCA\" value=\"checkall\"";
    if (withTabIndex) s += " tabindex=\"0\"";
    s += " title=\"" + ItemAttr(CheckAllHint()) + "\"";
    if (!BoxesEnabled()) s += " disabled";
    if (AllChecked()) s += " checked ";
    s += " onClick=\"$NCheckAll();\"><span id=\"$Nlabeltext\">" + ItemText(CheckAllLabel()) +
         "</span></label><br></div>\n";
    return s;
}

// The tag carries the common properties, while the items travel as script to run in the browser.
// The order in that script matters: the new boxes and the new count must be in place before the
// update function reads them to rebuild the hidden field.
std::unique_ptr<TIWXMLTag> TQorCheckListBase::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", TypeName());
    RenderAsyncCommonProperties(AContext, *tag);
    // The items' markup gets the control's name before it is quoted into the script. The second
    // InstanceScript pass, over the whole script, then finds no marks left in it, because a "$" in
    // an item's text is already an entity.
    std::string js =
        "(function () {\n"
        "  var ca = document.getElementById(\"$NboxCA\");\n"
        "  if (ca) ca.disabled = " +
        std::string(BoxesEnabled() ? "false" : "true") +
        ";\n"
        "  var c = document.getElementById(\"$N" +
        std::string(ContainerId()) +
        "\");\n"
        "  if (c) c.innerHTML = " +
        JSQuoted(InstanceScript(ItemsHTML(true), n)) +
        ";\n"
        "  $NItemCount = " +
        std::to_string(FItems->Count()) +
        ";\n"
        "  $NUpdateList(false);\n";
    if (TypeName() == "TQORCHECKLIST") {
        js += std::string("  var e = document.getElementById(\"$N\");\n  if (e) e.style.visibility = \"") +
              (Visible() ? "" : "hidden") + "\";\n";
    }
    js += "})();\n";
    // Without an application from the context or the control there is no response to add to, and
    // the script is dropped.
    if (TIWApplication* app = AContext.WebApplication() ? AContext.WebApplication() : WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute(InstanceScript(js, n));
    return tag;
}

// ---------------------------------------------------------------------------
// TQorCheckList

TQorCheckList::TQorCheckList() : FDropDownFont(std::make_unique<TIWFont>()) {}

void TQorCheckList::SetAlignment(TAlignment v) {
    FAlignment = v;
    Invalidate();
}
void TQorCheckList::SetBorderColor(TColor v) {
    FBorderColor = v;
    Invalidate();
}
void TQorCheckList::SetBorderWidth(int v) {
    FBorderWidth = v;
    Invalidate();
}
void TQorCheckList::SetColor(TColor v) {
    FColor = v;
    Invalidate();
}
void TQorCheckList::SetFlat(bool v) {
    FFlat = v;
    Invalidate();
}

// The markup is the same for a page and for an async update, so the flag is ignored. The box's
// value holds the item's text because the update function joins these values into the edit.
std::string TQorCheckList::ItemsHTML(bool) const {
    std::string s;
    for (int i = 0; i < FItems->Count(); ++i) {
        const std::string& t = (*FItems)[i];
        const std::string id = std::to_string(i);
        s += "<label><input type=\"checkbox\" id=\"$Nbox" + id + "\" value=\"" + ItemAttr(t) + "\"";
        if (Selected(i)) s += " CHECKED";
        if (!BoxesEnabled()) s += " disabled";
        s += " onMouseDown=\"$Nresetdoc();\" onClick=\"$NUpdateList(true,this);\"> " + ItemText(t) + "</label><br>";
    }
    return s;
}

// Builds the scripts, the edit with its button, and the hidden panel as one string. The edit has
// an id but no name, so the browser does not submit it; the ticks travel in the hidden field named
// after the control. With Red, Green and Blue and the first and last ticked, the edit reads "Red,
// Blue" (the final comma and space are cut off) and the hidden field holds "0,2,".
std::unique_ptr<TIWHTMLTag> TQorCheckList::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    RegisterCheckCallbacks(AContext, false);
    // Check-all raises no async event in this control, so neither its callback nor its call is
    // written. In the script below, a click event whose detail is 0 came from the keyboard and not
    // from a pointer, which is how the opening code knows to move the focus.
    std::string s = CheckAllScript(false);
    // The windowed-element hiding of old browsers is left out: current
    // browsers draw the panel above every element.
    // The panel closes on Escape (the focus back on the button), on a press
    // anywhere outside the control and when the focus leaves the control.
    // Opened from the keyboard, it takes the focus onto its first box.
    s += "<script language=\"JavaScript\">\n"
         "var dohide = 0;\n"
         "function $NOpen() {\n"
         "  var d = document.getElementById(\"$Nchecklist\");\n"
         "  return !!d && d.style.visibility != \"hidden\";\n"
         "}\n"
         "function $NSetOpen(open) {\n"
         "  var d = document.getElementById(\"$Nchecklist\"), b = document.getElementById(\"$Nbtn\");\n"
         "  if (!d) return;\n"
         "  d.style.visibility = open ? \"visible\" : \"hidden\";\n"
         "  if (b) b.setAttribute(\"aria-expanded\", open ? \"true\" : \"false\");\n"
         "}\n"
         "function $Nshowdiv(e) {\n"
         "  $NSetOpen(!$NOpen());\n"
         "  if ($NOpen() && e && e.detail === 0) {\n"
         "    var first = document.querySelector(\"#$Nchecklist input:not([disabled])\");\n"
         "    if (first) first.focus();\n"
         "  }\n"
         "}\n"
         "function $NdocMouseUp() {\n"
         "  if (dohide == 0) $NSetOpen(false);\n"
         "  else dohide = 0;\n"
         "}\n"
         "function $Nresetdoc() {\n"
         "  dohide = 1;\n"
         "}\n"
         "(function () {\n"
         "  var inside = function (n) { var root = document.getElementById(\"$N\"); return !!root && !!n && "
         "root.contains(n); };\n"
         "  document.addEventListener(\"mousedown\", function (e) {\n"
         "    if ($NOpen() && !inside(e.target)) $NSetOpen(false);\n"
         "  }, true);\n"
         "  document.addEventListener(\"keydown\", function (e) {\n"
         "    if ((e.key == \"Escape\" || e.key == \"Esc\") && $NOpen() && (inside(document.activeElement) || "
         "!inside(e.target))) {\n"
         "      var back = inside(document.activeElement);\n"
         "      $NSetOpen(false);\n"
         "      if (back) { var b = document.getElementById(\"$Nbtn\"); if (b) b.focus(); }\n"
         "      e.preventDefault();\n"
         "    }\n"
         "  });\n"
         "  document.addEventListener(\"focusin\", function (e) {\n"
         "    if ($NOpen() && !inside(e.target)) $NSetOpen(false);\n"
         "  });\n"
         "})();\n"
         "function $NUpdateList(doasync, ctrl) {\n" +
         ChangedControl() +
         "  var ed = document.getElementById(\"$NED\"), h = FindElem(\"$N\"), t = \"\", v = \"\";\n"
         "  for (var i = 0; i < $NItemCount; i++) {\n"
         "    var b = document.getElementById(\"$Nbox\" + i);\n"
         "    if (b && b.checked) { t += b.value + \", \"; v += i + \",\"; }\n"
         "  }\n"
         "  if (t.length > 1) t = t.substring(0, t.length - 2);\n"
         "  if (ed) ed.value = t;\n"
         "  if (h) h.value = v;\n" +
         AsyncCheckCall() +
         "}\n"
         "function $NFocus(ctrl) {\n";
    // The same comparison guards the onBlur attribute further down; the two belong together, or
    // the focus colour would stay after the edit is left.
    if (FFocusColor != FColor) s += "  ctrl.style.backgroundColor = " + JSQuoted(ColorToHTML(FFocusColor)) + ";\n";
    if (FSelectAll) s += "  ctrl.select();\n";
    s += "}\n</script>\n";

    s += "<style>.testmystyle { font-family: Verdana; font-size: 15pt; }</style>\n"
         "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" style=\"border-collapse: collapse\"><tr>"
         "<td rowspan=\"2\" style=\"white-space:nowrap\"><input type=\"hidden\" name=\"$N\" id=\"$N_INPUT\">" +
         ClickFieldHTML();
    // The 24 pixels make room for the 18 pixel button beside the edit, and max keeps a narrow
    // control from getting a negative width. At a Width of 200 the edit is 176 pixels wide.
    std::string style = FontStyle(AContext) + " width:" + std::to_string(std::max(0, Width() - 24)) + "px;";
    if (FFlat)
        style += " border-style:solid;border-width:" + std::to_string(FBorderWidth) +
                 "px;border-color:" + ColorToHTML(FBorderColor) + ";";
    // For clWindow and clNone no colour is written, so the page's or browser's own background
    // shows.
    if (FColor != clWindow && FColor != clNone) style += " background-color:" + ColorToHTML(FColor) + ";";
    if (FAlignment == taRightJustify)
        style += "text-align:right;";
    else if (FAlignment == taCenter)
        style += "text-align:center;";
    s += std::string("<input type=\"") + (PasswordPrompt() ? "password" : "text") + "\" id=\"$NED\"";
    if (MaxLength() > 0) s += " maxlength=\"" + std::to_string(MaxLength()) + "\"";
    // The size attribute is a rough character count and at least 1: a Width of 200 gives 200 / 7 -
    // 5 = 23. The style is escaped as a whole, since quotes within it would end the attribute.
    s += " style=\"" + HTMLAttr(style) + "\" size=\"" + std::to_string(std::max(1, Width() / 7 - 5)) + "\" value=\"" +
         HTMLAttr(Text()) + "\" readonly onKeyPress=\"return false;\" onFocus=\"$NFocus(this)\"";
    if (FColor != FFocusColor) s += " onBlur=\"this.style.backgroundColor = '" + ColorToHTML(FColor) + "';\"";
    s += ">";
    // The explicit button type matters: a plain button inside a form would submit it.
    s += "<button type=\"button\" id=\"$Nbtn\" aria-haspopup=\"true\" aria-expanded=\"false\" title=\"Open the "
         "list\" onclick=\"$Nshowdiv(event)\" style=\"cursor:default;width:18px;height:22px;"
         "vertical-align:middle;text-align:center;padding:0px;top:-3px;position:relative;\">"
         "<div style=\"font-size:9pt;margin:0px;padding:0px;border:0px;margin-top:-0.2em;margin-right:-0.1em;\">"
         "<span style=\"font-size:7pt;\">&#9660;</span></div></button><br></td></tr></table>\n";

    // The panel is hidden through visibility, the property the open and close functions set and
    // test. Its absolute position keeps it from taking up room in the page while closed.
    std::string panel =
        "z-index:1000;visibility:hidden; position:absolute; " +
        GetGradientStyle(FPopUpColor, FPopUpColor, FPopUpColorTo, clNone, FPopUpDirection, AContext, true) +
        "border-color:#000000;border-width:1px;border-bottom:2px outset;border-right:2px outset;"
        "border-style:solid;padding:2px;";
    // A width or height of 0 lets the content set the size; the panel scrolls just when a height
    // is given.
    if (FPopUpWidth > 0) panel += " width:" + std::to_string(FPopUpWidth) + "px;";
    if (FPopUpHeight > 0) panel += " height:" + std::to_string(FPopUpHeight) + "px;overflow:auto;";
    panel += FDropDownFont->FontToStringStyle(AContext.Browser());
    // The items have a DIV of their own, so replacing them leaves the check-all box beside them in
    // place.
    s += "<div id=\"$Nchecklist\" onMouseDown=\"$Nresetdoc();\" style=\"" + HTMLAttr(panel) + "\">" +
         CheckAllHTML(false) + "<div id=\"$NchecklistCB\">" + ItemsHTML(false) + "</div></div>\n";

    // The update function writes an empty string when nothing is ticked, so a length of 0 means no
    // choice was made.
    if (FRequired)
        AContext.AddValidation("getSubmitForm()." + n + ".value.length==0",
                               (FFriendlyName.empty() ? n : FFriendlyName) + " is a required field.");
    // The hidden field is rendered without a value, so this first update fills it from the boxes
    // that start out ticked. This text does not go through InstanceScript, hence the real name in
    // place of the mark.
    AContext.AddToInitProc(n + "UpdateList(false);\r\n");

    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(InstanceScript(s, n));
    return div;
}

// ---------------------------------------------------------------------------
// TQorCheckListBox

TQorCheckListBox::TQorCheckListBox() { SetBGColor(clWhite); }

// In an async update the click passes the item count as a third argument, which the update
// function prefers to the page's global count. With four items the call ends in "(true,this,4)".
// The tab index is written for the full page render alone.
std::string TQorCheckListBox::ItemsHTML(bool async) const {
    std::string s;
    const std::string count = std::to_string(FItems->Count());
    for (int i = 0; i < FItems->Count(); ++i) {
        const std::string& t = (*FItems)[i];
        s += "<label><input type=\"checkbox\"";
        if (!async) s += " tabindex=\"" + std::to_string(FTabOrder) + "\"";
        if (!BoxesEnabled()) s += " disabled";
        s += " id=\"$Nbox" + std::to_string(i) + "\" value=\"" + ItemAttr(t) + "\"";
        if (Selected(i)) s += " CHECKED";
        s += " onClick=\"$NUpdateList(true,this" + (async ? "," + count : std::string()) + ");\"> " + ItemText(t) +
             "</label><br>\n";
    }
    return s;
}

// There is no edit here, so the id ending in "ED" belongs to the hidden field that is posted under
// the control's name. Unlike the drop-down, this control also reports check-all clicks, so the
// callback and the script are both asked for with true.
std::unique_ptr<TIWHTMLTag> TQorCheckListBox::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    RegisterCheckCallbacks(AContext, true);
    std::string s = CheckAllScript(true);
    s += "<script language=\"JavaScript\">\n"
         "function $NUpdateList(doasync, ctrl, cbCount) {\n" +
         ChangedControl() +
         "  var h = document.getElementById(\"$NED\"), v = \"\";\n"
         "  var count = cbCount ? cbCount : $NItemCount;\n"
         "  for (var i = 0; i < count; i++) {\n"
         "    var b = document.getElementById(\"$Nbox\" + i);\n"
         "    if (b && b.checked) v += i + \",\";\n"
         "  }\n"
         "  if (h) h.value = v;\n" +
         AsyncCheckCall() + "}\n</script>\n";
    s += CheckAllHTML(true);
    s += "<style>.testmystyle { font-family: Verdana; font-size: 15pt; }</style>\n"
         "<input type=\"hidden\" name=\"$N\" id=\"$NED\" value=\"" +
         HTMLAttr(Text()) + "\">" + ClickFieldHTML() + "\n";
    // Width and height are fixed, and a list too long for the box scrolls inside it.
    const std::string box = " position:absolute; " +
                            GetGradientStyle(BGColor(), BGColor(), FBGColorTo, clNone, FBGDirection, AContext, true) +
                            "border-color:" + ColorToHTML(FBorderColor) +
                            ";border-width:" + std::to_string(FBorderWidth) +
                            "px;border-style:solid;padding:2px; width:" + std::to_string(Width()) +
                            "px; height:" + std::to_string(Height()) + "px;overflow:auto; " + FontStyle(AContext) + ";";
    s += "<div id=\"$Nchecklist\" style=\"" + HTMLAttr(box) + "\">" + ItemsHTML(false) + "</div>\n";
    // Replaces the hidden field's initial Text with the indexes of the ticked boxes, so that a
    // submit without any click still posts a list SetValue can parse.
    AContext.AddToInitProc(n + "UpdateList(false);\r\n");

    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(InstanceScript(s, n));
    return div;
}

}  // namespace qor
