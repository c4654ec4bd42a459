/*
 * Renders check boxes and radio buttons as a SPAN holding the visible box, its label and a hidden
 * input that posts the state. In the page, a click first copies the box into the hidden input and
 * then runs the control's events; SetValue later reads the posted state back. RenderHTML keeps the
 * click script in lastEvents_, and RenderAsync reuses it, so a full rendering has to come first
 * for the events to survive an update. Radio buttons override the input name, the copying script
 * and the storing of the state to treat the group as one.
 */
#include "platform/web/IWCompCheckbox.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// Writes every radio button of a group into its hidden input.
constexpr std::string_view kRadioSyncScript =
    "function IWStdRadioSync(group) {\r"
    "  var list = document.getElementsByName(group);\r"
    "  for (var i = 0; i < list.length; i++) {\r"
    "    var id = list[i].id, h = document.getElementById(id.substring(0, id.length - 6) + '_INPUT');\r"
    "    if (h) h.value = list[i].checked ? 'on' : 'off';\r"
    "  }\r"
    "}\r";

}  // namespace

// ---------------------------------------------------------------------------
// TIWCustomCheckBox

TIWCustomCheckBox::TIWCustomCheckBox() {
    SetBounds(0, 0, 121, 21);
    SetRenderSize(false);
}

void TIWCustomCheckBox::SetCaption(std::string v) {
    if (caption_ == v) return;
    caption_ = std::move(v);
    Invalidate();
}

void TIWCustomCheckBox::SetRawText(bool v) {
    if (rawText_ == v) return;
    rawText_ = v;
    Invalidate();
}

void TIWCustomCheckBox::SetChecked(bool v) {
    if (checked_ == v) return;
    checked_ = v;
    Invalidate();
}

// Runs in the box's onclick, so "this" is the box.
std::string TIWCustomCheckBox::SyncScript() const {
    return "document.getElementById('" + JSString(HTMLName()) + "_INPUT').value = this.checked ? 'on' : 'off';";
}

// The box (id N_CHECK), its caption and the hidden state input.
void TIWCustomCheckBox::AddContents(TIWHTMLTag& span) const {
    const std::string& n = HTMLName();
    auto* box = span.Contents().AddTag("INPUT");
    box->AddStringParam("type", InputType());
    box->AddStringParam("id", n + "_CHECK");
    // A radio button passes its group's name here, by which the browser keeps one button of the
    // group chosen. The state itself is posted by the hidden input below, under the control's own
    // name.
    box->AddStringParam("name", InputName());
    box->AddBoolParam("checked", checked_);
    box->AddBoolParam("disabled", !Enabled());
    // The copying comes first, so that the submit or callback after it already posts the new
    // state.
    box->AddStringParam("onclick", SyncScript() + lastEvents_);
    auto* label = span.Contents().AddTag("LABEL");
    label->AddStringParam("for", n + "_CHECK");
    if (rawText_)
        label->Contents().AddText(caption_);
    else
        label->Contents().AddEscapedText(caption_);
    auto* hidden = span.Contents().AddTag("INPUT");
    hidden->AddStringParam("type", "hidden");
    hidden->AddStringParam("name", n);
    hidden->AddStringParam("id", n + "_INPUT");
    hidden->AddStringParam("value", checked_ ? "on" : "off");
}

std::unique_ptr<TIWHTMLTag> TIWCustomCheckBox::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    if (InputType() == std::string_view("radio")) AContext.AddToJavaScriptOnce(kRadioSyncScript);
    std::string events = AsyncClickCall(AContext, OnAsyncClick);
    // A full submit is used only when there is no asynchronous call for the click.
    if (events.empty() && OnClick) events = SubmitCall("", DoSubmitValidation());
    lastEvents_ = events;
    auto span = TIWHTMLTag::CreateTag("SPAN");
    span->AddStringParam("style", FontStyle(AContext) + "white-space:nowrap;");
    span->AddStringParam("class", Css());
    AddContents(*span);
    return span;
}

std::unique_ptr<TIWXMLTag> TIWCustomCheckBox::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, AsyncTypeName());
    TIWHTMLTag span("SPAN");
    AddContents(span);
    std::string all = span.Render();
    // Keeps the contents without their wrapper: "<SPAN>" is 6 characters and "</SPAN>" is 7. This
    // holds only while the span has no attributes.
    AddAsyncHTML(*tag, all.substr(6, all.size() - 6 - 7));
    return tag;
}

void TIWCustomCheckBox::SetValue(const std::string& AValue) {
    // The hidden input is not disabled along with the box, so a state can arrive for a disabled
    // control; it is dropped without an error.
    if (!Enabled()) return;
    if (AValue == "on")
        ApplyPosted(true);
    else if (AValue == "off")
        ApplyPosted(false);
    else
        throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a valid check state.");
}

void TIWCustomCheckBox::Submit(const std::string&) {
    if (CanFire() && OnClick) OnClick(*this);
}

// ---------------------------------------------------------------------------
// TIWRadioButton

void TIWRadioButton::SetGroup(std::string v) {
    if (group_ == v) return;
    group_ = std::move(v);
    Invalidate();
}

// A button without a group uses its own HTML name and so stands alone. The group "size" gives
// "IWRG_size".
std::string TIWRadioButton::InputName() const { return "IWRG_" + (group_.empty() ? HTMLName() : group_); }

// The browser unchecks the other buttons of a group without a click on them, so the script
// rewrites the hidden input of each. It finds them by id, cutting the 6 characters of "_CHECK":
// "A_CHECK" leads to "A_INPUT".
std::string TIWRadioButton::SyncScript() const { return "IWStdRadioSync(this.name);"; }

// Looks through the components of the same owner for buttons of the same non-empty group. Pass
// false for a posted change, which the browser already shows.
void TIWRadioButton::UncheckOthers(bool invalidate) {
    const TIWComponent* owner = Owner();
    if (!owner) return;
    for (const auto& c : owner->Components()) {
        auto* other = dynamic_cast<TIWRadioButton*>(c.get());
        if (!other || other == this || other->group_ != group_ || group_.empty()) continue;
        if (!other->checked_) continue;
        // Set directly, because SetChecked would invalidate the button whatever the flag says.
        other->checked_ = false;
        if (invalidate) other->Invalidate();
    }
}

void TIWRadioButton::SetChecked(bool v) {
    // Runs even when this button is checked already, so the rest of the group is cleared either
    // way.
    if (v) UncheckOthers(true);
    TIWCustomCheckBox::SetChecked(v);
}

void TIWRadioButton::ApplyPosted(bool v) {
    // A posted "off" changes this button alone; only "on" clears the others.
    if (v) UncheckOthers(false);
    checked_ = v;
}

}  // namespace qor
