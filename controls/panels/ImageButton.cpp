/*
 * Renders a button as an image inside a link, or inside a DIV while disabled, and swaps image
 * sources as the pointer moves. RenderHTML first saves the author's click script, then picks a URL
 * for each of the four states, hooks the body from ClickFunction as the "onclick" event and wraps
 * the image markup. The order matters: the saved script becomes part of the click body, and the
 * event's old content is deleted before the new body is hooked.
 */
#include "controls/panels/ImageButton.h"

#include "controls/panels/HotSpotImage.h"
#include "controls/panels/ImageControls.h"
#include "foundation/Common.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

TQorAdvImageButton::TQorAdvImageButton()
    : FIPicture(std::make_unique<TIPicture>()),
      FHotIPicture(std::make_unique<TIPicture>()),
      FDownIPicture(std::make_unique<TIPicture>()),
      FDisabledIPicture(std::make_unique<TIPicture>()) {
    FIPicture->OnChange = [this](TGraphic&) { Invalidate(); };
    SetBounds(0, 0, 100, 100);
}

TQorAdvImageButton::~TQorAdvImageButton() = default;

void TQorAdvImageButton::SetPicture(const TIPicture& Value) {
    CopyPicture(*FIPicture, Value);
    Invalidate();
}
void TQorAdvImageButton::SetHotPicture(const TIPicture& Value) {
    CopyPicture(*FHotIPicture, Value);
    Invalidate();
}
void TQorAdvImageButton::SetDownPicture(const TIPicture& Value) {
    CopyPicture(*FDownIPicture, Value);
    Invalidate();
}
void TQorAdvImageButton::SetDisabledPicture(const TIPicture& Value) {
    CopyPicture(*FDisabledIPicture, Value);
    Invalidate();
}
void TQorAdvImageButton::SetFilePicture(std::string Value) { FFilePicture = std::move(Value); }
void TQorAdvImageButton::SetFileHotPicture(std::string Value) { FFileHotPicture = std::move(Value); }
void TQorAdvImageButton::SetFileDownPicture(std::string Value) { FFileDownPicture = std::move(Value); }
void TQorAdvImageButton::SetFileDisabledPicture(std::string Value) { FFileDisabledPicture = std::move(Value); }
void TQorAdvImageButton::SetUseBorder(bool Value) {
    FUseBorder = Value;
    Invalidate();
}
void TQorAdvImageButton::SetUseSize(bool Value) {
    FUseSize = Value;
    Invalidate();
}

void TQorAdvImageButton::MakeScript() {
    // Both Loaded and RenderHTML call this. A second run would overwrite the saved script with
    // whatever the events hold by then, so later changes to the author's script are not picked up.
    if (FScriptMade) return;
    FScriptMade = true;
    FOnClickEvent = ScriptEvents().Script("OnClick");
    ScriptEvents().Delete("onClick");
}

std::string TQorAdvImageButton::ClickFunction(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    std::string s;
    // The author's script shares the function with the lines below, so a return in it ends the
    // click before any submit or callback. OnAsyncClick wins when both handlers are set.
    if (!FOnClickEvent.empty()) s += FOnClickEvent + "\r\n";
    if (Enabled()) {
        if (OnAsyncClick)
            s += AsyncCall("onClick", "DoOnAsyncClick");
        else if (OnClick)
            s += " return SubmitClickConfirm(\"" + JSString(N) + "\",'', true, '');";
        s += "\r\n";
        // Registered whether or not OnAsyncClick is set; the event is tested when the call
        // arrives.
        RegisterAsync(AContext, "DoOnAsyncClick", [this](TStringList& params) {
            if (OnAsyncClick) OnAsyncClick(*this, params);
        });
    }
    return s;
}

std::string TQorAdvImageButton::BuildImageButtonTag(const std::string& Normal, const std::string& Hot,
                                                    const std::string& Down, const std::string& Disabled) const {
    const bool enabled = Enabled();
    std::string s = "<IMG id=\"" + HTMLAttr(HTMLName() + "_IMG") + "\" SRC=\"" + HTMLAttr(enabled ? Normal : Disabled) +
                    "\" alt=\"" + HTMLAttr(FAltText.empty() ? Hint() : FAltText) +
                    "\" style=\"border:" + (FUseBorder ? "1px solid black" : "0") + "\" ";
    if (FUseSize) s += "width=\"" + std::to_string(Width()) + "\" height=\"" + std::to_string(Height()) + "\" ";
    if (enabled) {
        // The URL is escaped as a JavaScript string first and the whole statement as an attribute
        // second, since the browser undoes them in the opposite order.
        auto swap = [](const std::string& url) { return HTMLAttr("this.src='" + JSString(url) + "';"); };
        s += "OnMouseOut=\"" + swap(Normal) + "\" ";
        if (!FHotIPicture->IsPictureEmpty() || !Hot.empty()) s += "OnMouseOver=\"" + swap(Hot) + "\" ";
        if (!FDownIPicture->IsPictureEmpty() || !Down.empty()) {
            s += "OnMouseDown=\"" + swap(Down) + "\" ";
            // On release the pointer is still over the image, so the hot picture returns, or the
            // normal one where there is no hot picture.
            s += "OnMouseUp=\"" + swap(Hot.empty() ? Normal : Hot) + "\" ";
        }
    }
    s += ">";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorAdvImageButton::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // A button built in code has no loader to arrange its script events.
    MakeScript();
    // A URL wins over a picture. With neither, the normal and disabled states still get
    // GetCacheURL() for the SRC, while hot and down get an empty string, which makes
    // BuildImageButtonTag leave out their handlers.
    auto source = [](const std::string& url, const TIPicture& pic, bool emptyName) -> std::string {
        if (!url.empty()) return url;
        if (!pic.IsPictureEmpty()) return PictureCacheURL(pic);
        return emptyName ? GetCacheURL() : std::string();
    };
    const std::string normal = source(FFilePicture, *FIPicture, true);
    const std::string hot = source(FFileHotPicture, *FHotIPicture, false);
    const std::string down = source(FFileDownPicture, *FDownIPicture, false);
    const std::string disabled = source(FFileDisabledPicture, *FDisabledIPicture, true);
    // The page turns the "onclick" script event into the function
    // N + "_onclick", hooked on the button: that is the click function.
    ScriptEvents().Delete("onclick");
    // The event was emptied just above, as it outlives a render and would otherwise keep the
    // previous body. The final "return false;" stops the browser from following the "#" link.
    ScriptEvents().HookEvent("onclick", ClickFunction(AContext) + "return false;");
    auto tag = TIWHTMLTag::CreateTag(Enabled() ? "A" : "DIV");
    tag->AddStringParam("name", HTMLName());
    tag->AddStringParam("href", "#");
    tag->Contents().AddText(BuildImageButtonTag(normal, hot, down, disabled));
    return tag;
}

std::unique_ptr<TIWXMLTag> TQorAdvImageButton::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return NewAsyncTag(AContext, "TQORADVTIMAGEBUTTON");
}

void TQorAdvImageButton::Submit(const std::string& AValue) { TIWStdControl::Submit(AValue); }

}  // namespace qor
