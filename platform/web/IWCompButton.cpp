/*
 * Renders a push button as an INPUT element, sends its caption in asynchronous replies and runs
 * OnClick when a full submit arrives. The setters mark the control for the next reply only when a
 * value really changes. A click makes one kind of call: the asynchronous one if there is one,
 * otherwise a submit for OnClick.
 */
#include "platform/web/IWCompButton.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

TIWButton::TIWButton() { SetBounds(0, 0, 75, 25); }

void TIWButton::SetCaption(std::string v) {
    if (caption_ == v) return;
    caption_ = std::move(v);
    Invalidate();
}

void TIWButton::SetConfirmation(std::string v) {
    if (confirmation_ == v) return;
    confirmation_ = std::move(v);
    Invalidate();
}

void TIWButton::SetColor(TColor v) {
    if (color_ == v) return;
    color_ = v;
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TIWButton::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWHTMLTag::CreateTag("INPUT");
    tag->AddStringParam("type", "button");
    tag->AddStringParam("name", HTMLName());
    tag->AddStringParam("value", caption_);
    std::string style = FontStyle(AContext);
    if (const std::string bg = ColorToHTML(color_); !bg.empty()) style += "background-color:" + bg + ";";
    tag->AddStringParam("style", style);
    tag->AddStringParam("class", Css());
    tag->AddBoolParam("disabled", !Enabled());
    std::string click;
    // An empty call means there is nothing asynchronous to run. The question is put in front by
    // hand in this branch, while SubmitCallConfirm takes it as an argument.
    if (const std::string async = AsyncClickCall(AContext, OnAsyncClick); !async.empty()) {
        if (!confirmation_.empty()) {
            // Declining returns before the call that follows, so the server hears nothing. The
            // text sits in a quoted JavaScript string and is escaped for it.
            click = "if (!window.confirm('";
            AppendJSString(click, confirmation_);
            click += "')) return false;";
        }
        click += async;
        click += "return false;";
    } else if (OnClick) {
        click = SubmitCallConfirm("", DoSubmitValidation(), confirmation_);
    }
    tag->AddStringParam("onclick", click);
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWButton::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TIWBUTTON");
    // The caption of an INPUT button is its value, so the child meant for form values carries it.
    AddAsyncValue(*tag, caption_);
    return tag;
}

// The posted value is not used. Enabled is checked here as well, so a submit for a disabled button
// runs no handler.
void TIWButton::Submit(const std::string&) {
    if (CanFire() && OnClick) OnClick(*this);
}

}  // namespace qor
