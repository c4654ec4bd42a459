/*
 * Renders a web button by emitting JavaScript: RenderHTML builds a focusable DIV with two inline
 * scripts, the CreateCall call that draws the button and the ClickScript function that handles a
 * click. That function tests a page-level enabled flag, runs the client lines, then calls back or
 * submits, which ends in DoOnAsyncButtonClick or Submit on the server. RenderAsync later patches
 * the same button through names built from HTMLName, so both renders must agree on them.
 * DrawGradient is separate and paints straight into a canvas bitmap.
 */
#include "controls/navigation/ToolButton.h"

#include <algorithm>
#include <mutex>

#include "controls/navigation/NavKeys.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

namespace {

constexpr std::string_view kToolButtonScript = "/js/atbtn.js";
constexpr std::string_view kToolButtonAsyncHandler = "DoOnAsyncButtonClick";
// A carriage return ends a line in JavaScript, so a client line that closes with a // comment does
// not swallow the code after it.
constexpr char kButtonLineEnd = '\r';

[[maybe_unused]] const bool kScriptRegistered = (RegisterToolButtonScript(), true);

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    AppendJSString(out, s);
    out += '"';
    return out;
}

const char* GradientType(TQorGradientDirection d) { return d == gdHorizontal ? "1" : "0"; }

}  // namespace

void RegisterToolButtonScript() {
    static std::once_flag once;
    std::call_once(once, [] { AddInternalScript("IW_JS_ATBTN", kToolButtonScript); });
}

TQorAdvToolButton::TQorAdvToolButton()
    : glyph_(std::make_unique<TIPicture>()),
      backColor_(RGB(0xE0, 0xFF, 0xFF)),
      backColorTo_(RGB(0xB0, 0xC4, 0xDE)),
      borderColor_(RGB(0xE0, 0xFF, 0xFF)),
      hotColor_(RGB(0xF0, 0xFF, 0xFF)),
      downColor_(RGB(0xB0, 0xC4, 0xDE)),
      clientEvent_(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 100, 24);
    SetRenderSize(true);
    Font().SetFontName("Arial");
    Font().SetSize(10);
    Font().SetColor(clBlack);
}

TQorAdvToolButton::~TQorAdvToolButton() = default;

void TQorAdvToolButton::SetText(std::string v) {
    if (text_ == v) return;
    text_ = std::move(v);
    Invalidate();
}

void TQorAdvToolButton::SetGlyph(const TIPicture& v) {
    // Copies into the picture already owned, so references handed out by Glyph() stay valid.
    CopyPicture(*glyph_, v);
    Invalidate();
}

void TQorAdvToolButton::SetGlyphURL(std::string v) {
    if (glyphURL_ == v) return;
    glyphURL_ = std::move(v);
    Invalidate();
}

void TQorAdvToolButton::SetClientEvent(const TStringList& v) {
    clientEvent_->Assign(v);
    Invalidate();
}

std::string TQorAdvToolButton::RenderGlyphURL() const {
    if (!glyphURL_.empty()) return glyphURL_;
    return PublishPicture(*glyph_);
}

std::string TQorAdvToolButton::FontText() const {
    const TIWFont& f = Font();
    // The family list wins over the single font name. Bold Arial of size 10 with no family set
    // gives font-family:Arial;font-weight:bold; then the colour and font-size:10pt.
    std::string s = "font-family:" + (f.FontFamily().empty() ? f.FontName() : f.FontFamily()) + ";";
    if (f.Bold()) s += "font-weight:bold;";
    if (f.Italic()) s += "font-style:italic;";
    s += "color:" + ColorToHTML(f.Color()) + ";font-size:" + std::to_string(f.Size()) + "pt";
    return s;
}

std::string TQorAdvToolButton::CreateCall(TIWBaseHTMLComponentContext& AContext) const {
    const std::string& n = HTMLName();
    const bool enabled = Enabled();
    const TIWColor from = enabled ? backColor_ : disabledColor_;
    const TIWColor to = enabled ? backColorTo_ : disabledColorTo_;
    const TQorGradientDirection direction = enabled ? backDirection_ : disabledDirection_;
    // Both stay empty only for an enabled button whose backColor_ is clNone; a disabled one passes
    // its disabled colours whatever backColor_ holds.
    std::string color, colorTo;
    if (!enabled || backColor_ != clNone) {
        color = ColorToHTML(from);
        colorTo = ColorToHTML(to);
    }
    const TQVOBrowser browser = GetBrowserKind(AContext);
    auto gradient = [&](TIWColor a, TIWColor b, TQorGradientDirection d) {
        return GetGradientStyle(a, a, b, clNone, d, browser, false);
    };
    const bool clickable =
        static_cast<bool>(OnClick) || !clientEvent_->Text().empty() || static_cast<bool>(OnAsyncClick);
    const TIWColor border = borderColor_ == clNone ? backColor_ : borderColor_;

    // The order is the positional signature of atb_Create, so an entry moved, added or dropped
    // shifts all later ones. Each entry goes out as a quoted, escaped string, sizes included.
    const std::string args[] = {
        std::string(QVOBrowserName(browser)),
        gradient(from, to, direction),
        gradient(hotColor_, hotColorTo_, hotDirection_),
        gradient(downColor_, downColorTo_, downDirection_),
        text_,
        RenderGlyphURL(),
        FontText(),
        color,
        colorTo,
        GradientType(direction),
        ColorToHTML(hotColor_),
        ColorToHTML(hotColorTo_),
        GradientType(hotDirection_),
        ColorToHTML(hotBorderColor_),
        ColorToHTML(downColor_),
        ColorToHTML(downColorTo_),
        GradientType(downDirection_),
        ColorToHTML(downBorderColor_),
        "center",
        std::to_string(Width()),
        std::to_string(Height()),
        clickable ? n : std::string(),
        n,
    };
    std::string s = "atb_Create(";
    for (const std::string& a : args) {
        s += Quoted(a);
        s += ',';
    }
    // Two arguments follow the loop: enabled is sent as a bare number, the only unquoted argument,
    // and the border colour comes last.
    s += enabled ? "-1" : "0";
    s += ',';
    s += Quoted(ColorToHTML(border));
    s += ");";
    return s;
}

// For a control named B this yields the variable BEnabled and the function Bcef(clk). The client
// lines are pasted into the function body, so a return in one of them ends the click before any
// callback or submit.
std::string TQorAdvToolButton::ClickScript() const {
    const std::string& n = HTMLName();
    std::string s = "var submitdone = false;";
    s += kButtonLineEnd;
    s += "var " + n + "Enabled = " + (Enabled() ? "true" : "false") + ";";
    s += kButtonLineEnd;
    s += "function " + n + "cef(clk) {";
    s += kButtonLineEnd;
    s += "  if (" + n + "Enabled) {";
    s += kButtonLineEnd;
    for (const std::string& line : *clientEvent_) {
        s += "    " + line;
        s += kButtonLineEnd;
    }
    if (OnAsyncClick) {
        s += "    " + AsyncCall("onClick", kToolButtonAsyncHandler);
        s += kButtonLineEnd;
    } else if (OnClick) {
        // The submit needs a non-empty clk, so a bare Bcef() runs the client lines without posting
        // the page. The key handler in RenderHTML passes the control's name and so meets this
        // test.
        s += "    if ( (clk != '') && (clk != undefined) && (! submitdone) ) return SubmitClickConfirm('" +
             JSString(n) + "','',true,'');";
        s += kButtonLineEnd;
    }
    s += "  }";
    s += kButtonLineEnd;
    s += "}";
    s += kButtonLineEnd;
    return s;
}

std::unique_ptr<TIWHTMLTag> TQorAdvToolButton::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    AContext.AddScriptFile(kToolButtonScript);
    AddNavigationKeys(AContext);
    // The name must equal the one ClickScript puts into AsyncCall, hence the shared constant. The
    // lambda holds this, so the button must outlive any call of it.
    RegisterAsync(AContext, kToolButtonAsyncHandler, [this](TStringList& params) { DoOnAsyncButtonClick(params); });

    auto div = TIWHTMLTag::CreateTag("DIV");
    div->AddStringParam("onkeyup",
                        "if ((event.keyCode == 13) || (event.keyCode == 32)) " + n + "cef('" + JSString(n) + "')");
    // The key's own default would scroll the page (Space) while the button
    // acts on its release.
    div->AddStringParam("onkeydown", "if ((event.keyCode == 13) || (event.keyCode == 32)) event.preventDefault();");
    // Order 3 gives tabindex 4, and every negative order, not just -1, gives 0.
    div->AddStringParam("tabindex", std::to_string(tabOrder_ < 0 ? 0 : tabOrder_ + 1));
    div->AddStringParam("role", "button");
    div->AddStringParam("data-qvofocus", "1");
    TIWHTMLTag* create = div->Contents().AddTag("SCRIPT");
    create->Contents().AddText(CreateCall(AContext));
    TIWHTMLTag* click = div->Contents().AddTag("SCRIPT");
    click->Contents().AddText(ClickScript());
    return div;
}

std::unique_ptr<TIWXMLTag> TQorAdvToolButton::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", "TQORADVTOOLBUTTON");
    RenderAsyncCommonProperties(AContext, *tag);

    // The wrapper function keeps e out of the page's globals, and each test skips an element the
    // page does not hold.
    std::string js = "(function () {";
    js += kButtonLineEnd;
    js += "  var e = document.getElementById(" + Quoted(n + "value") + ");";
    js += kButtonLineEnd;
    js += "  if (e) e.innerHTML = " + Quoted(text_) + ";";
    js += kButtonLineEnd;
    js += "  e = document.getElementById(" + Quoted(n + "glyph") + ");";
    js += kButtonLineEnd;
    js += "  if (e) e.src = " + Quoted(RenderGlyphURL()) + ";";
    js += kButtonLineEnd;
    js += "})();";
    js += kButtonLineEnd;
    // Assigned outside the wrapper so that it overwrites the global that ClickScript declared; the
    // click function reads it on each click and need not be sent again.
    js += n + "Enabled = " + (Enabled() ? "true" : "false") + ";";
    js += kButtonLineEnd;
    TIWApplication* app = AContext.WebApplication() ? AContext.WebApplication() : WebApplication();
    // CDATA keeps angle brackets and ampersands in the script from being read as XML markup.
    if (app) app->CallBackResponse().AddJavaScriptToExecute("<![CDATA[" + js + "]]>");
    return tag;
}

void TQorAdvToolButton::Submit(const std::string&) {
    if (!Enabled() || !Visible()) return;
    if (OnClick) OnClick(*this);
}

void TQorAdvToolButton::DoOnAsyncButtonClick(TStringList& EventParams) {
    if (!Enabled() || !Visible()) return;
    if (OnAsyncClick) OnAsyncClick(*this, EventParams);
}

void TQorAdvToolButton::DrawGradient(TCanvas& Canvas, TColor FromColor, bool Horizontal, const TRect& Rect, int Steps,
                                     TColor ToColor) {
    TRasterImage& image = Canvas.Bitmap();
    const TColor from = ColorToRGB(FromColor);
    const TColor to = ColorToRGB(ToColor);
    const int steps = std::max(1, Steps);
    const int length = Horizontal ? Rect.Width() : Rect.Height();
    if (length <= 0 || Rect.Width() <= 0 || Rect.Height() <= 0) return;
    // A single band takes the start colour, which avoids a division by zero. Running from 0 to 200
    // in five bands gives 0, 50, 100, 150 and 200, so both ends are exact.
    auto channel = [&](int a, int b, int band) { return steps == 1 ? a : a + (b - a) * band / (steps - 1); };
    for (int band = 0; band < steps; ++band) {
        // Neighbouring bands share an edge, so they leave no gap or overlap: length 10 in 4 steps
        // cuts at 0, 2, 5, 7 and 10. With more steps than pixels some bands are empty.
        const int start = static_cast<int>(static_cast<long long>(length) * band / steps);
        const int end = static_cast<int>(static_cast<long long>(length) * (band + 1) / steps);
        const int r = channel(GetRValue(from), GetRValue(to), band);
        const int g = channel(GetGValue(from), GetGValue(to), band);
        const int b = channel(GetBValue(from), GetBValue(to), band);
        const int x0 = Horizontal ? Rect.Left + start : Rect.Left;
        const int x1 = Horizontal ? Rect.Left + end : Rect.Right;
        const int y0 = Horizontal ? Rect.Top : Rect.Top + start;
        const int y1 = Horizontal ? Rect.Bottom : Rect.Top + end;
        for (int y = std::max(0, y0); y < std::min(image.Height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(image.Width, x1); ++x) {
                std::uint8_t* p = image.Pixel(x, y);
                p[0] = static_cast<std::uint8_t>(r);
                p[1] = static_cast<std::uint8_t>(g);
                p[2] = static_cast<std::uint8_t>(b);
                p[3] = 255;
            }
    }
}

}  // namespace qor
