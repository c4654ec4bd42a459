/*
 * Renders a data set navigator whose buttons the browser builds from script, and carries out their
 * clicks on the server. PageScript defines an object with images and hints, a click function and a
 * function that appends one button; ButtonLines writes the calls that build the visible buttons,
 * for the full page as well as for an asynchronous update. A click puts the action name into a
 * hidden input and then submits the form or raises a callback. On the server SetValue or Submit
 * turns a custom action name into FCustomIndex, and the handlers test again whether the button is
 * usable before they act.
 */
#include "controls/navigation/DBAsyncNavigator.h"

#include <algorithm>

#include "controls/navigation/NavKeys.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

constexpr int kMaxImageMargin = 100;
// Custom buttons go by this prefix and their index, such as Custom0. The page script spells out
// the same word and cuts off its 6 characters, so a change here must be made there too.
constexpr std::string_view kCustom = "Custom";

// The order of the image and hint lines of the page script, and the order of
// the buttons on the page.
constexpr TNavigateBtn kImageOrder[] = {nbFirst,  nbLast,   nbNext, nbPrior,  nbEdit,
                                        nbInsert, nbDelete, nbPost, nbCancel, nbRefresh};
constexpr TNavigateBtn kPageOrder[] = {nbFirst,  nbPrior,  nbNext, nbLast,   nbEdit,
                                       nbInsert, nbDelete, nbPost, nbCancel, nbRefresh};

// The one source of action names: element ids, image and hint fields, the switch cases and the
// callback names are all built from it and have to agree.
std::string BtnName(TNavigateBtn B) { return std::string(TIWDBNavigator::ButtonName(B)); }

// A text for a script string that the button script puts into an attribute
// quoted with "'".
std::string AttrInScript(std::string_view s) { return JSString(HTMLAttr(s)); }

}  // namespace

// A hint is the button's own name until another text is set; the enum value is the index.
TIWDBAsyncNavHints::TIWDBAsyncNavHints() {
    for (int i = 0; i < kNavigateButtonCount; ++i) FTexts[i] = BtnName(static_cast<TNavigateBtn>(i));
}

// ---- Custom buttons ---------------------------------------------------------------

int TIWNavCustomButton::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

// A button without a caption is named by its place, counted from 0, so the name changes when
// buttons before it come or go. Outside a collection the index is -1.
std::string TIWNavCustomButton::DisplayName() const {
    return FCaption.empty() ? "CustomButton" + std::to_string(Index()) : FCaption;
}

// Leaves FCollection alone, so the target stays in its own collection. The fields are written
// directly to give one change notice for the whole copy.
void TIWNavCustomButton::Assign(const TIWNavCustomButton& Source) {
    FAsyncAction = Source.FAsyncAction;
    FCaption = Source.FCaption;
    FConfirmation = Source.FConfirmation;
    FEnabled = Source.FEnabled;
    FHint = Source.FHint;
    FImage = Source.FImage;
    FImageDisabled = Source.FImageDisabled;
    FTag = Source.FTag;
    FVisible = Source.FVisible;
    Changed();
}

void TIWNavCustomButton::Changed() {
    if (FCollection) FCollection->Changed();
}

TIWNavCustomButton& TIWNavCustomButtons::Add() { return Insert(Count()); }

// An index out of range is moved to the nearest end: with 3 buttons, -5 inserts at 0 and 99 at 3.
// The items are held by pointer, so the returned reference outlives later insertions, but the
// indexes of the buttons behind the new one go up by one.
TIWNavCustomButton& TIWNavCustomButtons::Insert(int Index) {
    Index = std::clamp(Index, 0, Count());
    auto it = FItems.insert(FItems.begin() + Index, std::make_unique<TIWNavCustomButton>(this));
    Changed();
    return **it;
}

void TIWNavCustomButtons::Delete(int Index) {
    (void)Items(Index);  // raises for an index out of range
    // Destroys the button, and those behind it move down by one, which also changes their action
    // names.
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TIWNavCustomButtons::Clear() {
    FItems.clear();
    Changed();
}

// Compares addresses, not contents, so an equal copy of a button is not found.
int TIWNavCustomButtons::IndexOf(const TIWNavCustomButton* Item) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].get() == Item) return i;
    return -1;
}

// ---- Navigator --------------------------------------------------------------------

TQorDBAsyncNavigator::TQorDBAsyncNavigator() : FCustomButtons([this] { Invalidate(); }) { SetWidth(360); }

TQorDBAsyncNavigator::~TQorDBAsyncNavigator() = default;

void TQorDBAsyncNavigator::SetButtonType(TQorButtonType Value) {
    FButtonType = Value;
    Invalidate();
}

void TQorDBAsyncNavigator::SetImageMargin(int Value) {
    FImageMargin = std::clamp(Value, 0, kMaxImageMargin);
    Invalidate();
}

void TQorDBAsyncNavigator::SetShowHint(bool Value) {
    FShowHint = Value;
    Invalidate();
}

// Gives the index for a custom action name, or -1 for a name without the prefix, the bare prefix
// or an index outside the list. With 3 buttons, Custom2 gives 2 and Custom3 gives -1.
int TQorDBAsyncNavigator::CustomIndexOf(const std::string& Action) const {
    if (Action.find(kCustom) == std::string::npos || Action.size() < kCustom.size() + 1) return -1;
    std::int64_t v = 0;
    // The bounds are far wider than the list, so an index that is merely too large ends as -1
    // below instead of raising.
    if (!ParsePostedInt(std::string_view(Action).substr(kCustom.size()), INT64_MIN / 2, INT64_MAX / 2, v))
        throw EIWInvalidValue("Not a custom button.");
    return v >= 0 && v < FCustomButtons.Count() ? static_cast<int>(v) : -1;
}

bool TQorDBAsyncNavigator::NavButtonEnabled(TNavigateBtn B) const {
    // Must come first: the next line dereferences the data source and the data set without a test
    // of its own.
    if (!ButtonEnabled(B)) return false;
    const TDataSet& ds = *DataSource()->DataSet();
    // While a record is being inserted the cursor position does not count, so the four moves stay
    // enabled even at the ends.
    if (ds.State() == dsInsert) return true;
    switch (B) {
        case nbFirst:
        case nbPrior:
            return ds.CursorIndex() > 0;
        case nbNext:
        case nbLast:
            // With 5 records the last cursor index is 4, and 4 < 4 turns Next and Last off there.
            return ds.CursorIndex() < ds.RecordCount() - 1;
        default:
            return true;
    }
}

// The test a callback must pass. ButtonLines applies the same three conditions, but there
// visibility decides whether the button is written and the other two whether it is disabled.
bool TQorDBAsyncNavigator::ButtonUsable(TNavigateBtn B) const {
    return (VisibleButtons() & NavButton(B)) && Enabled() && NavButtonEnabled(B);
}

bool TQorDBAsyncNavigator::CustomButtonUsable(int Index) const {
    // The range test comes before Items, which raises for a bad index; so the -1 of CustomIndexOf
    // can be passed in as it is.
    if (Index < 0 || Index >= FCustomButtons.Count() || !Enabled()) return false;
    const TIWNavCustomButton& b = FCustomButtons.Items(Index);
    return b.Visible() && b.Enabled();
}

const TIWAsyncEvent& TQorDBAsyncNavigator::AsyncEventOf(TNavigateBtn B) const {
    // Indexed by the enum value, so the entries must stand in the order of TNavigateBtn, which
    // differs from the page order: Insert comes before Edit here. Only the pointers are local; the
    // returned reference is to a member.
    const TIWAsyncEvent* events[kNavigateButtonCount] = {&OnAsyncFirst,  &OnAsyncPrior,  &OnAsyncNext, &OnAsyncLast,
                                                         &OnAsyncInsert, &OnAsyncDelete, &OnAsyncEdit, &OnAsyncPost,
                                                         &OnAsyncCancel, &OnAsyncRefresh};
    return *events[B];
}

// Only notes which custom button the hidden input names; the callback takes no index and reads
// FCustomIndex, so the value has to be set before it runs. A standard action stores -1.
void TQorDBAsyncNavigator::SetValue(const std::string& AValue) { FCustomIndex = CustomIndexOf(AValue); }

void TQorDBAsyncNavigator::DoOnAsyncAction(TNavigateBtn B, TStringList& EventParams) {
    // The page offers only the usable buttons; a callback for any other one
    // was not raised by it.
    if (!ButtonUsable(B)) return;
    // The action runs before the handler, so the handler meets the data set as the action left it,
    // and is not called if the action raises.
    DoAction(B);
    Invalidate();
    if (const TIWAsyncEvent& ev = AsyncEventOf(B)) ev(*this, EventParams);
}

void TQorDBAsyncNavigator::DoOnAsyncCustomButtonClick(TStringList& EventParams) {
    // Tested at the time of the call, as the button may have been disabled or removed since the
    // page was written.
    if (!CustomButtonUsable(FCustomIndex)) return;
    if (OnAsyncCustomButtonClick) OnAsyncCustomButtonClick(*this, EventParams, FCustomIndex);
}

// The inherited Submit gets the action first. A standard name then gives index -1, which
// CustomButtonUsable refuses, so the custom handler stays silent.
void TQorDBAsyncNavigator::Submit(const std::string& AValue) {
    TIWDBNavigator::Submit(AValue);
    FCustomIndex = CustomIndexOf(AValue);
    if (CustomButtonUsable(FCustomIndex) && OnCustomButtonClick) OnCustomButtonClick(*this, FCustomIndex);
}

// The script of one switch case. A synchronous button leaves the question to SubmitClickConfirm;
// an asynchronous one has to wrap its call in a confirm of its own, and only if there is a text to
// ask.
std::string TQorDBAsyncNavigator::ClickScript(TNavigateBtn B) const {
    const std::string& confirmation = Confirmations().Text(B);
    if (!FAsyncActions.Async(B)) {
        return "return SubmitClickConfirm('" + JSString(HTMLName()) + "', '" + BtnName(B) + "', false, '" +
               JSString(confirmation) + "');\r";
    }
    // The callback name must match the one RenderHTML registers for this button.
    std::string call = AsyncCall("on" + BtnName(B), "DoOnAsync" + BtnName(B)) + "\r";
    if (confirmation.empty()) return call;
    return "if (confirm('" + JSString(confirmation) + "')) { \r" + call + "}\r";
}

std::string TQorDBAsyncNavigator::ButtonLines() const {
    const std::string& N = HTMLName();
    std::string s;
    // For a disabled Custom0 the line passes "disabled " and the field iCustom0d; for an enabled
    // one an empty text and iCustom0. The empty text is what the page script tests for.
    const auto line = [&](const std::string& action, bool disabled, const std::string& caption) {
        s += N + "GetButton(" + N + "Obj, \"" + action + "\", \"" + (disabled ? "disabled " : "") + "\", " + N +
             "Obj.i" + action + (disabled ? "d" : "") + ", " + N + "Obj.h" + action + ", \"" + JSString(caption) +
             "\");\r";
    };
    for (const TNavigateBtn b : kPageOrder)
        if (VisibleButtons() & NavButton(b)) line(BtnName(b), !(Enabled() && NavButtonEnabled(b)), FCaptions.Text(b));
    // A hidden button is skipped but keeps its number: with Custom0 hidden the next one is still
    // Custom1, as the server counts them.
    for (int i = 0; i < FCustomButtons.Count(); ++i) {
        const TIWNavCustomButton& c = FCustomButtons.Items(i);
        if (c.Visible()) line(std::string(kCustom) + std::to_string(i), !(Enabled() && c.Enabled()), c.Caption());
    }
    return s;
}

std::string TQorDBAsyncNavigator::PageScript() const {
    const std::string& N = HTMLName();
    const int customs = FCustomButtons.Count();
    std::string s = "function " + N + "Obj(){\r";
    s += "this.orientation = \"horizontal\";\r";
    s += "this.margin = " + std::to_string(FImageMargin) + ";\r";
    s += FButtonType == btImageButton ? "this.buttontype = \"button\";\r" : "this.buttontype = \"image\";\r";
    s += FShowHint ? "this.showhint = true;\r" : "this.showhint = false;\r";
    for (const TNavigateBtn b : kImageOrder) {
        const std::string& on = CustomImages().Enabled(b).URL();
        const std::string& off = CustomImages().Disabled(b).URL();
        // An empty URL falls back to the default picture of the same state. Custom buttons have no
        // such default and show their action name instead.
        s += "this.i" + BtnName(b) + " = \"" + AttrInScript(on.empty() ? DefaultImageURL(b, false) : on) + "\";\r";
        s += "this.i" + BtnName(b) + "d = \"" + AttrInScript(off.empty() ? DefaultImageURL(b, true) : off) + "\";\r";
    }
    for (const TNavigateBtn b : kImageOrder)
        s += "this.h" + BtnName(b) + " = \"" + AttrInScript(FHints.Text(b)) + "\";\r";
    for (int i = 0; i < customs; ++i) {
        const TIWNavCustomButton& c = FCustomButtons.Items(i);
        const std::string B = std::string(kCustom) + std::to_string(i);
        s += "this.i" + B + " = \"" + AttrInScript(c.Image().URL()) + "\";\r";
        s += "this.i" + B + "d = \"" + AttrInScript(c.ImageDisabled().URL()) + "\";\r";
        s += "this.h" + B + " = \"" + AttrInScript(c.Hint()) + "\";\r";
    }
    if (customs > 0) s += " this.caction = new Array();\r this.cconf = new Array();\r";
    // The object must exist before the lines below and those of ButtonLines, which read and write
    // its fields.
    s += "}\r" + N + "Obj = new " + N + "Obj();\r";
    s += N + "Obj.orientation = \"" + (Orientation() == orVertical ? "vertical" : "horizontal") + "\";\r";
    for (int i = 0; i < customs; ++i) {
        const TIWNavCustomButton& c = FCustomButtons.Items(i);
        // Both arrays go by the custom index, which the click function reads back from the action
        // name.
        s += N + "Obj.caction[" + std::to_string(i) + "] = " + (c.AsyncAction() ? "true" : "false") + ";\r";
        s += N + "Obj.cconf[" + std::to_string(i) + "] = \"" + JSString(c.Confirmation()) + "\";\r";
    }

    s += "function " + N + "Click(obj, action){\r";
    // The action goes into the hidden input and the control onto the list of changed ones before a
    // request starts, so that the name can travel with it.
    s += "var hi = document.getElementById(\"" + N + "_INPUT\");\rif (hi) hi.value = action;\r";
    s += "if (!containsName(\"" + N + "\")) window.ChangedControls += \"" + N + ",\";\r";
    s += "if (action.indexOf(\"Custom\") != -1) {\r";
    s += "  var idx = parseInt(action.substr(6), 10);\r";
    s += "  if (obj.cconf[idx] != \"\" && !confirm(obj.cconf[idx])) return false;\r";
    s += "  if (obj.caction[idx]) {\r  " + AsyncCall("onCustomButtonClick", "DoOnAsyncCustomButtonClick") +
         "\r  return false;\r  }\r";
    // The confirmation passed on is empty because the question was already asked above; otherwise
    // the user would see it twice.
    s += "  return SubmitClickConfirm('" + JSString(N) + "', action, false, '');\r}\r";
    s += "switch (action) {\r";
    // Has a case for hidden buttons as well, since an asynchronous update may show them later
    // without writing this function again.
    for (const TNavigateBtn b : kPageOrder) s += "case \"" + BtnName(b) + "\":\r" + ClickScript(b) + "break;\r";
    s += "}\rreturn false;\r}\r";

    // Buttons are built as markup text: every text in it was escaped for
    // its attribute when the script was written.
    s += "function " + N + "GetButton(obj, action, disabled, img, hint, caption){\r";
    s += "var nav = document.getElementById(\"" + N + "NAV\");\rif (!nav) return;\r";
    s += "var tip = obj.showhint ? \"title='\" + hint + \"' \" : \"\";\r";
    // The attribute is quoted with single quotes, so the action inside needs double ones, escaped
    // once for C++ and once for the script. The browser ends up with onclick='...Click(...Obj,
    // "Custom0");'.
    s += "var click = disabled == \"\" ? \"onclick='" + N + "Click(" + N +
         "Obj, \\\"\" + action + \"\\\");' \" : \"\";\r";
    // A picture button is a keyboard button too while it is enabled.
    s += "var key = disabled == \"\" ? \"tabindex='0' role='button' data-qvokey='1' \" : \"\";\r";
    s += "var h;\r";
    s += "if (obj.buttontype == \"button\") {\r";
    // Without a caption the picture names the button.
    s += "  var content = img == \"\" ? action : \"<img class='" + N +
         "img' src='\" + img + \"' alt='\" + (caption != \"\" ? \"\" : action) + \"'>\" + "
         "(caption != \"\" ? \"<br>\" + caption : \"\");\r";
    s += "  h = \"<button type='button' class='" + N + "bt' id='" + N +
         "\" + action + \"' \" + tip + click + disabled + \">\" + content + \"</button>\";\r";
    s += "} else if (img == \"\") {\r";
    // A span or picture has no disabled state of its own; leaving out the click and key attributes
    // is what turns it off.
    s += "  h = \"<span class='" + N + "imgb' id='" + N +
         "\" + action + \"' \" + tip + key + click + \">\" + action + "
         "\"</span>\";\r";
    s += "} else {\r";
    s += "  h = \"<img class='" + N + "imgb' id='" + N +
         "\" + action + \"' src='\" + img + \"' alt='\" + action + \"' \" + tip + key + click + "
         "\">\";\r";
    s += "}\r";
    s += "if (obj.orientation == \"vertical\") h += \"<br>\";\r";
    // Appends to what is there, so the order of the calls is the order on the page, and the
    // container must be emptied before a rebuild.
    s += "nav.innerHTML += h;\r}\r";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorDBAsyncNavigator::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // Registers the callbacks of hidden and disabled buttons too; DoOnAsyncAction turns away those
    // not usable at the time. The button is captured by value because the callback runs after the
    // loop has ended.
    for (const TNavigateBtn b : kPageOrder)
        RegisterAsync(AContext, "DoOnAsync" + BtnName(b), [this, b](TStringList& p) { DoOnAsyncAction(b, p); });
    RegisterAsync(AContext, "DoOnAsyncCustomButtonClick", [this](TStringList& p) { DoOnAsyncCustomButtonClick(p); });
    AContext.AddToJavaScriptOnce(PageScript());
    AddNavigationKeys(AContext);
    // The buttons are built in the init script because they need both the page script's functions
    // and the empty NAV span written below.
    AContext.AddToInitProc(ButtonLines());

    const std::string& N = HTMLName();
    const std::string W = std::to_string(ImageWidth()), H = std::to_string(ImageHeight());
    const std::string M = std::to_string(FImageMargin);
    std::string html = "<style>\r." + N + "img, ." + N + "imgb {width:" + W + "px;height:" + H + "px;}\r." + N +
                       "imgb {cursor:pointer;margin-right:" + M + "px;margin-bottom:" + M + "px;}\r</style>\r";
    html += "<span id=\"" + N + "NAV\"></span>";
    // Holds -1 until a click, which CustomIndexOf reads as no custom button.
    html += "<input type=\"hidden\" name=\"" + N + "\" id=\"" + N + "_INPUT\" value=\"-1\">";
    auto tag = TIWHTMLTag::CreateTag("DIV");
    tag->Contents().AddText(html);
    return tag;
}

std::unique_ptr<TIWXMLTag> TQorDBAsyncNavigator::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TQORDBASYNCNAVIGATOR");
    const std::string& N = HTMLName();
    std::string js = N + "Obj.orientation = \"" + (Orientation() == orVertical ? "vertical" : "horizontal") + "\";\r";
    js += N + (FButtonType == btImage ? "Obj.buttontype = \"image\";" : "Obj.buttontype = \"button\";");
    js += N + (FShowHint ? "Obj.showhint = true;\r" : "Obj.showhint = false;\r");
    // Empties the container before ButtonLines fills it again; without this the new buttons would
    // be added behind the old ones.
    js += "document.getElementById(\"" + N + "NAV\").innerHTML = \"\";\r";
    js += ButtonLines();
    // Without an application there is nowhere to queue the script, and the tag is returned alone.
    if (TIWApplication* app = AContext.WebApplication()) app->CallBackResponse().AddJavaScriptToExecute(js);
    return tag;
}

}  // namespace qor
