/*
 * Renders two picture controls, one that swaps to a hot picture and one that fades, over a shared
 * base. The derived class builds an IMG with NewImageTag, adds its own mouse attributes and hands
 * it to Finish, which turns it into text and wires OnClick; RenderHTML then puts that text in a
 * DIV. Through the setters a control answers either a plain click or a press with its position,
 * and Submit reads the posted value accordingly. For fading, one script shared by the page runs
 * the timers, and a small one per control supplies its targets.
 */
#include "controls/panels/ImageControls.h"

#include <algorithm>

#include "foundation/Common.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

using namespace fade;

// Does not test the picture for emptiness, so BuildImageTag checks that a hot URL or picture
// exists before it asks for one.
std::string PictureSource(const std::string& URL, const TIPicture& Picture) {
    if (!URL.empty()) return URL;
    return PictureCacheURL(Picture);
}

// ---------------------------------------------------------------------------
// TQorCustomPictureControl

TQorCustomPictureControl::TQorCustomPictureControl() : FIPicture(std::make_unique<TIPicture>()) {
    FIPicture->OnChange = [this](TGraphic&) { Invalidate(); };
    SetBounds(0, 0, 100, 100);
}

TQorCustomPictureControl::~TQorCustomPictureControl() = default;

void TQorCustomPictureControl::SetAltText(std::string Value) {
    FAltText = std::move(Value);
    Invalidate();
}

void TQorCustomPictureControl::SetPicture(const TIPicture& Value) {
    CopyPicture(*FIPicture, Value);
    Invalidate();
}

void TQorCustomPictureControl::SetUseBorder(bool Value) {
    FUseBorder = Value;
    Invalidate();
}

void TQorCustomPictureControl::SetUseSize(bool Value) {
    FUseSize = Value;
    Invalidate();
}

void TQorCustomPictureControl::SetOnClick(TIWNotifyEvent Value) {
    OnClick = std::move(Value);
    // The two click handlers exclude each other, as Submit can read the posted value only one way.
    // Clearing one leaves the other as it is.
    if (OnClick) FOnMouseDown = nullptr;
}

void TQorCustomPictureControl::SetOnMouseDown(TIWImageOnMouseDown Value) {
    FOnMouseDown = std::move(Value);
    if (FOnMouseDown) OnClick = nullptr;
}

void TQorCustomPictureControl::Submit(const std::string& AValue) {
    if (!FOnMouseDown) {
        TIWStdControl::Submit(AValue);
        return;
    }
    int x = 0, y = 0;
    // The value is parsed before CanFire is asked, so a malformed position throws even when the
    // handler would not run. The message quotes at most 32 characters of it.
    if (!ParseClickPosition(AValue, x, y))
        throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a valid click position.");
    if (CanFire()) FOnMouseDown(*this, x, y);
}

std::unique_ptr<TIWHTMLTag> TQorCustomPictureControl::NewImageTag(const std::string& Src) const {
    auto img = TIWHTMLTag::CreateTag("IMG");
    img->AddStringParam("src", Src);
    // ImageClickCall reads this back as this.name, so it must stay the control's HTML name.
    img->AddStringParam("name", HTMLName());
    img->AddStringParam("id", HTMLName() + "_IMG");
    img->AddStringParam("border", FUseBorder ? "1" : "0");
    img->AddAltText(FAltText);
    if (FUseSize) {
        img->AddStringParam("width", std::to_string(Width()));
        img->AddStringParam("height", std::to_string(Height()));
    }
    return img;
}

std::string TQorCustomPictureControl::ImageClickCall() const {
    return "return ImageClick(this.name,event," + std::string(DoSubmitValidation() ? "true" : "false") + ", '" +
           JSString(FConfirmation) + "');";
}

std::string TQorCustomPictureControl::ImageSetEventCall() const {
    return "return ImageSetEvent(this,'" + JSString(HTMLName()) + "'," + (DoSubmitValidation() ? "true" : "false") +
           ",'" + JSString(FConfirmation) + "');";
}

void TQorCustomPictureControl::AddMouseDown(TIWBaseHTMLComponentContext& AContext, TIWHTMLTag& Img) const {
    if (!FOnMouseDown) return;
    if (IsIEBrowser(AContext))
        Img.AddStringParam("onmousedown", ImageClickCall());
    else
        Img.AddStringParam("onmouseover", ImageSetEventCall());
}

std::string TQorCustomPictureControl::Finish(TIWHTMLTag& Img) {
    // The tag becomes text here, so attributes must be added before Finish is called; later ones
    // would be lost.
    std::string text = Img.Render();
    if (OnClick) {
        // The control's DIV takes the hooked click; the link keeps the hand cursor.
        // Once: the script events outlive the render.
        if (ScriptEvents().Script("onclick").find(SubmitCall("")) == std::string::npos)
            ScriptEvents().HookEvent("onclick", SubmitCall(""));
        text = ClickLink(text)->Render();
    }
    return text;
}

// ---------------------------------------------------------------------------
// TQorAdvImage

TQorAdvImage::TQorAdvImage() : FHotIPicture(std::make_unique<TIPicture>()) {}

void TQorAdvImage::SetPicturURL(std::string Value) {
    FPictureURL = std::move(Value);
    Invalidate();
}

void TQorAdvImage::SetHotPicture(const TIPicture& Value) {
    CopyPicture(*FHotIPicture, Value);
    Invalidate();
}

void TQorAdvImage::SetHotPictureURL(std::string Value) {
    FHotPictureURL = std::move(Value);
    Invalidate();
}

std::string TQorAdvImage::BuildImageTag(TIWBaseHTMLComponentContext& AContext) {
    const std::string src = PictureSource(FPictureURL, *FIPicture);
    auto img = NewImageTag(src);
    if (!FHotPictureURL.empty() || !FHotIPicture->IsPictureEmpty()) {
        const std::string hot = PictureSource(FHotPictureURL, *FHotIPicture);
        // Both handlers are needed: the second puts the normal source back when the pointer
        // leaves.
        img->AddStringParam("onmouseover", "this.src='" + JSString(hot) + "';");
        img->AddStringParam("onmouseout", "this.src='" + JSString(src) + "';");
    }
    AddMouseDown(AContext, *img);
    return Finish(*img);
}

std::unique_ptr<TIWHTMLTag> TQorAdvImage::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(BuildImageTag(AContext));
    return div;
}

std::unique_ptr<TIWXMLTag> TQorAdvImage::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return NewAsyncTag(AContext, "TQORADVTIMAGE");
}

// ---------------------------------------------------------------------------
// TQorFadeImage

namespace {

// Other browsers than IE fade through CSS opacity; the IE family keeps its
// alpha filter. The timers belong to each picture, and a new fade stops the
// running one, so quick moves in and out never leave a timer behind.
constexpr std::string_view kFadeScript = R"(function QorFadeGet(o) {
  if (o.filters && o.filters.alpha) return o.filters.alpha.opacity;
  var v = parseFloat(o.style.opacity);
  return isNaN(v) ? 100 : Math.round(v * 100);
}
function QorFadeSet(o, v) {
  v = Math.max(0, Math.min(100, v));
  if (o.filters && o.filters.alpha) o.filters.alpha.opacity = v; else o.style.opacity = String(v / 100);
}
function QorFadeTo(o, target, step, speed) {
  if (o.qorFade) clearInterval(o.qorFade);
  o.qorFade = 0;
  if (step <= 0) { QorFadeSet(o, target); return; }
  o.qorFade = setInterval(function () {
    var v = QorFadeGet(o);
    if (v === target) { clearInterval(o.qorFade); o.qorFade = 0; return; }
    QorFadeSet(o, v < target ? Math.min(target, v + step) : Math.max(target, v - step));
  }, speed);
})";

}  // namespace

// The picture shows at its own size unless UseSize is turned on, as no width and height are
// written.
TQorFadeImage::TQorFadeImage() { FUseSize = false; }

void TQorFadeImage::SetFadeType(TIWFadeType Value) {
    FFadeType = Value;
    Invalidate();
}

void TQorFadeImage::SetOpacity(int Value) {
    // The range is relied on twice: as a percentage in the fade script and, divided by 100, as CSS
    // opacity.
    FOpacity = std::clamp(Value, 0, 100);
    Invalidate();
}

void TQorFadeImage::SetSpeed(int Value) {
    // The delay in milliseconds between fade steps, as setInterval takes it; at least 1.
    FSpeed = std::max(Value, 1);
    Invalidate();
}

void TQorFadeImage::SetPictureURL(std::string Value) {
    FPictureURL = std::move(Value);
    Invalidate();
}

std::string TQorFadeImage::BuildFadeImageTag(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    auto img = NewImageTag(PictureSource(FPictureURL, *FIPicture));
    const std::string op = std::to_string(FOpacity);
    // The IE filter takes 0 to 100 and CSS opacity 0 to 1. Four characters keep two decimals,
    // enough for whole percents: 5 gives "0.05", 50 gives "0.50" and 100 gives "1.00".
    if (IsIEBrowser(AContext))
        img->AddStringParam("style", "filter:alpha(opacity=" + op + ")");
    else
        img->AddStringParam("style", "opacity:" + std::to_string(FOpacity / 100.0).substr(0, 4));
    // These names must match the functions that FadeScript writes for this control.
    img->AddStringParam("onmouseover", N + "high(this);");
    img->AddStringParam("onmouseout", N + "low(this);");
    if (FOnMouseDown) {
        if (IsIEBrowser(AContext)) {
            img->AddStringParam("onmousedown", ImageClickCall());
        } else {
            // The press reports the position; the fade still runs.
            img->AddStringParam("onmouseover", N + "high(this);" + ImageSetEventCall());
        }
    }
    return Finish(*img);
}

std::string TQorFadeImage::FadeScript() const {
    const std::string& N = HTMLName();
    const std::string S = std::to_string(FSpeed), O = std::to_string(FOpacity), step = std::to_string(kFadeStep);
    std::string s = "function " + N + "high(which2) {\r";
    // A step of 0 makes QorFadeTo set the target at once. Fade-out therefore jumps to full on
    // entry and fades on leaving, and fade-in does the reverse; any other type fades both ways.
    // With ftFadeOut, speed 20 and opacity 40, entry calls QorFadeTo(which2, 100, 0, 20) and
    // leaving aims at 40 in steps of kFadeStep.
    s += FFadeType == ftFadeOut ? " QorFadeTo(which2, 100, 0, " + S + ");\r"
                                : " QorFadeTo(which2, 100, " + step + ", " + S + ");\r";
    s += "}\rfunction " + N + "low(which2) {\r";
    s += FFadeType == ftFadeIn ? " QorFadeTo(which2, " + O + ", 0, " + S + ");\r"
                               : " QorFadeTo(which2, " + O + ", " + step + ", " + S + ");\r";
    s += "}\r";
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorFadeImage::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    // The first script is the same for each fade image, so the page needs one copy; the second
    // carries the HTML name in its function names, so several images can fade with settings of
    // their own.
    AContext.AddToJavaScriptOnce(kFadeScript);
    AContext.AddToJavaScriptOnce(FadeScript());
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(BuildFadeImageTag(AContext));
    return div;
}

std::unique_ptr<TIWXMLTag> TQorFadeImage::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return NewAsyncTag(AContext, "TQORFADEIMAGE");
}

}  // namespace qor
