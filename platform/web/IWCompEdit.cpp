/*
 * Renders a single-line text field, ties its browser events to asynchronous callbacks and takes in
 * the posted text. Changes made by the program go through setters that mark the control for the
 * next reply, while posted text goes through SetValue, which checks and stores it without marking.
 * RenderHTML adds the asynchronous events before the Enter key's submit, because the submit script
 * is built on what onkeydown already holds.
 */
#include "platform/web/IWCompEdit.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

TIWCustomEdit::TIWCustomEdit() { SetBounds(0, 0, 121, 21); }

void TIWCustomEdit::SetText(std::string v) {
    if (text_ == v) return;
    text_ = std::move(v);
    Invalidate();
}

void TIWCustomEdit::SetPasswordPrompt(bool v) {
    if (passwordPrompt_ == v) return;
    passwordPrompt_ = v;
    Invalidate();
}

void TIWCustomEdit::SetReadOnly(bool v) {
    if (readOnly_ == v) return;
    readOnly_ = v;
    Invalidate();
}

void TIWCustomEdit::SetMaxLength(int v) {
    // A negative length counts as 0, which means no limit: neither the attribute nor the check in
    // SetValue applies then.
    if (v < 0) v = 0;
    if (maxLength_ == v) return;
    maxLength_ = v;
    Invalidate();
}

void TIWCustomEdit::SetBGColor(TColor v) {
    if (bgColor_ == v) return;
    bgColor_ = v;
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TIWCustomEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWHTMLTag::CreateTag("INPUT");
    tag->AddStringParam("type", passwordPrompt_ ? "password" : "text");
    tag->AddStringParam("name", HTMLName());
    // Password text is not written into the page, where the source would show it; RenderAsync
    // leaves it out too.
    if (!passwordPrompt_) tag->AddStringParam("value", text_);
    if (maxLength_ > 0) tag->AddIntegerParam("maxlength", maxLength_);
    tag->AddBoolParam("readonly", readOnly_);
    tag->AddBoolParam("disabled", !Enabled());
    std::string style = FontStyle(AContext);
    if (const std::string bg = ColorToHTML(bgColor_); !bg.empty()) style += "background-color:" + bg + ";";
    tag->AddStringParam("style", style);
    tag->AddStringParam("class", Css());
    AddAsyncEvents(AContext, *tag);
    if (OnSubmit) {
        // Enter submits; the key's own asynchronous event runs first.
        std::string key = tag->Param("onkeydown");
        // 13 is the key code of Enter; for other keys only the script that was there before runs.
        key += "if (event.keyCode == 13) { ";
        key += SubmitCall("", DoSubmitValidation());
        key += " }";
        tag->AddStringParam("onkeydown", key);
    }
    return tag;
}

void TIWCustomEdit::AddAsyncEvents(TIWBaseHTMLComponentContext& AContext, TIWHTMLTag& Input) {
    // Attribute, event, callback handler and the page's event name.
    const struct {
        const char* attribute;
        // A reference, so the handlers are not copied; the table lives only for this call, and the
        // control outlives it.
        const TIWAsyncEvent& event;
        const char* handler;
        const char* jsEvent;
    } events[] = {{"onchange", OnAsyncChange, "DoOnAsyncChange", "onChange"},
                  {"onfocus", OnAsyncEnter, "DoOnAsyncEnter", "onFocus"},
                  {"onblur", OnAsyncExit, "DoOnAsyncExit", "onBlur"},
                  {"onclick", OnAsyncClick, "DoOnAsyncClick", "onClick"},
                  {"ondblclick", OnAsyncDoubleClick, "DoOnAsyncDoubleClick", "onDblClick"},
                  {"onkeydown", OnAsyncKeyDown, "DoOnAsyncKeyDown", "onKeyDown"},
                  {"onkeyup", OnAsyncKeyUp, "DoOnAsyncKeyUp", "onKeyUp"},
                  {"onmousedown", OnAsyncMouseDown, "DoOnAsyncMouseDown", "onMouseDown"},
                  {"onmouseup", OnAsyncMouseUp, "DoOnAsyncMouseUp", "onMouseUp"}};
    for (const auto& e : events) {
        const std::string call = AsyncClickCall(AContext, e.event, e.handler, e.jsEvent);
        // The call goes in front of any script the attribute already has. With no call for an
        // event, its attribute is left alone.
        if (!call.empty()) Input.AddStringParam(e.attribute, call + Input.Param(e.attribute));
    }
}

std::unique_ptr<TIWXMLTag> TIWCustomEdit::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, AsyncTypeName());
    if (!passwordPrompt_) AddAsyncValue(*tag, text_);
    return tag;
}

void TIWCustomEdit::SetValue(const std::string& AValue) {
    // Posted text for a read-only or disabled field is ignored without an error, whatever its
    // length.
    if (readOnly_ || !Enabled()) return;
    // Counts code points, not bytes: with a limit of 3, "äöü" passes although it takes 6 bytes.
    // The check is repeated here because a request need not come from a field that kept to
    // maxlength.
    if (maxLength_ > 0 && Utf8Length(AValue) > static_cast<std::size_t>(maxLength_))
        throw EIWInvalidValue("The text is longer than " + std::to_string(maxLength_) + " characters.");
    // Posted text is the browser's own: stored without marking the control
    // for the reply.
    text_ = AValue;
}

void TIWCustomEdit::Submit(const std::string&) {
    // OnSubmit runs only while the control is enabled; the posted value is not used, as the text
    // comes in through SetValue.
    if (CanFire() && OnSubmit) OnSubmit(*this);
}

}  // namespace qor
