/*
 * Connects a web gauge to the drawing gauge that renders it and turns clicks and keys posted by
 * the page into values. The Appearance holds the published state; ApplyAppearance copies it into
 * the drawing gauge. Input runs the other way: the page script writes a click or key into a hidden
 * input, SetValue passes it to the drawing gauge, and the value that gauge reports is copied back
 * into the Appearance. FInternal marks that return path, and FHoldChanges holds back redraw
 * requests until the old and new values have been compared.
 */
#include "controls/drawn/Gauge.h"

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

// ---- Appearance ------------------------------------------------------------------------

TQorSmoothGaugeAppearance::TQorSmoothGaugeAppearance(TQorSmoothGauge* AIWOwner, TIWAdvSmoothGauge* ADrawing)
    : FIWOwner(AIWOwner),
      FOuterCircle(std::make_unique<TIWAdvSmoothGaugeOuterCircle>(ADrawing)),
      FOuterRim(std::make_unique<TIWAdvSmoothGaugeOuterRim>(ADrawing)),
      FValueFont(std::make_unique<TFont>()),
      FArc(std::make_unique<TIWAdvSmoothGaugeArc>(ADrawing)),
      FInnerCircle(std::make_unique<TIWAdvSmoothGaugeInnerCircle>(ADrawing)),
      FSections(std::make_unique<TIWAdvSmoothGaugeSections>(ADrawing)),
      fFont(std::make_unique<TFont>()),
      FDigit(std::make_unique<TIWAdvSmoothGaugeDigit>(ADrawing)),
      FNeedle(std::make_unique<TIWAdvSmoothGaugeNeedle>(ADrawing)) {
    // Font defaults are set before the hooks below exist, so they report nothing to the owner,
    // whose own constructor is still creating this object.
    FValueFont->SetColor(0x00FC7C);
    FValueFont->SetSize(11);
    fFont->SetColor(0x00FC7C);
    fFont->SetSize(14);
    // With these hooks, a part edited in place through an accessor such as Needle() reaches
    // Changed just as a setter does. They capture this, which stays valid because the parts are
    // owned here.
    auto hook = [this](TGaugePart& part) { part.OnChange = [this](TPersistent&) { Changed(); }; };
    hook(*FOuterCircle);
    hook(*FOuterRim);
    hook(*FArc);
    hook(*FInnerCircle);
    hook(*FDigit);
    hook(*FNeedle);
    FValueFont->OnChange = [this](TFont&) { Changed(); };
    fFont->OnChange = [this](TFont&) { Changed(); };
}

TQorSmoothGaugeAppearance::~TQorSmoothGaugeAppearance() = default;

// Without an owner, changes are stored but reported to nobody.
void TQorSmoothGaugeAppearance::Changed() {
    if (FIWOwner) FIWOwner->GaugeChanged();
}

// CopyPart skips the copy when given the part itself but still reports a change, so assigning a
// part to itself also asks for a new picture.
void TQorSmoothGaugeAppearance::SetOuterCircle(const TIWAdvSmoothGaugeOuterCircle& value) {
    CopyPart(*FOuterCircle, value);
}
void TQorSmoothGaugeAppearance::SetOuterRim(const TIWAdvSmoothGaugeOuterRim& value) { CopyPart(*FOuterRim, value); }
void TQorSmoothGaugeAppearance::SetValueFont(const TFont& value) { CopyPart(*FValueFont, value); }
void TQorSmoothGaugeAppearance::SetArc(const TIWAdvSmoothGaugeArc& value) { CopyPart(*FArc, value); }
void TQorSmoothGaugeAppearance::SetInnerCircle(const TIWAdvSmoothGaugeInnerCircle& value) {
    CopyPart(*FInnerCircle, value);
}
void TQorSmoothGaugeAppearance::SetSections(const TIWAdvSmoothGaugeSections& value) { CopyPart(*FSections, value); }
void TQorSmoothGaugeAppearance::SetFont(const TFont& value) { CopyPart(*fFont, value); }
void TQorSmoothGaugeAppearance::SetDigit(const TIWAdvSmoothGaugeDigit& value) { CopyPart(*FDigit, value); }
void TQorSmoothGaugeAppearance::SetNeedle(const TIWAdvSmoothGaugeNeedle& value) { CopyPart(*FNeedle, value); }

// ---- Web gauge ----------------------------------------------------------------------------

TQorSmoothGauge::TQorSmoothGauge() : FGauge(std::make_unique<TIWAdvSmoothGauge>()) {
    // Reports that arrive before FAppearance exists do no harm: GaugeValueChanged touches it only
    // while FInternal is set, and that starts false.
    FGauge->OnChange = [this](TPersistent&) { GaugeChanged(); };
    FGauge->OnValueChanged = [this](TPersistent& Sender, double value) { GaugeValueChanged(Sender, value); };
    // A request has no timer ticks: every value takes effect at once.
    FGauge->SetAnimation(false);
    FAppearance = std::make_unique<TQorSmoothGaugeAppearance>(this, FGauge.get());
    TakeDrawingSize(FGauge->Width(), FGauge->Height());
}

TQorSmoothGauge::~TQorSmoothGauge() {
    // The appearance goes first because its parts were built with a pointer to the drawing gauge.
    FAppearance.reset();
    FGauge.reset();
}

void TQorSmoothGauge::SetAppearance(const TQorSmoothGaugeAppearance& value) {
    // Handing the control its own appearance returns before the base Assign, so it is neither
    // refused nor marked as a change.
    if (&value == FAppearance.get()) return;
    FAppearance->TPersistent::Assign(value);
    GaugeChanged();
}

void TQorSmoothGauge::SetComponentStyle(TQVOStyle AStyle) { ApplyGaugeStyle(*FAppearance, AStyle); }

void TQorSmoothGauge::ApplyAppearance() {
    TIWAdvSmoothGauge& G = *FGauge;
    const TQorSmoothGaugeAppearance& A = *FAppearance;
    G.SetWidth(Width());
    G.SetHeight(Height());
    // A range that lies wholly above the current one needs its maximum
    // first, or the minimum would be refused for one render.
    if (A.MinimumValue() >= G.MaximumValue()) {
        // Going from 0..100 to 200..300, 200 >= 100 holds: 300 goes in first, and 200 then lies
        // below it.
        G.SetMaximumValue(A.MaximumValue());
        G.SetMinimumValue(A.MinimumValue());
    } else {
        // Going from 200..300 to 0..100, the minimum drops to 0 first; lowering the maximum to 100
        // first would put it under the old minimum of 200.
        G.SetMinimumValue(A.MinimumValue());
        G.SetMaximumValue(A.MaximumValue());
    }
    // The value follows the range so that it meets the new bounds, not those of the previous
    // render.
    G.SetValue(A.Value());
    G.Digit().Assign(A.Digit());
    G.OuterCircle().Assign(A.OuterCircle());
    G.InnerCircle().Assign(A.InnerCircle());
    G.OuterRim().Assign(A.OuterRim());
    G.Needle().Assign(A.Needle());
    G.Arc().Assign(A.Arc());
    G.SetDivisionCount(A.DivisionCount());
    G.SetSubDivisionCount(A.SubDivisionCount());
    G.SetDivisionColor(A.DivisionColor());
    G.SetSubDivisionColor(A.SubDivisionColor());
    G.SetDivisionWidth(A.DivisionWidth());
    G.SetSubDivisionWidth(A.SubDivisionWidth());
    G.SetDialText(A.DialText());
    G.Font().Assign(A.Font());
    G.ValueFont().Assign(A.ValueFont());
    G.SetValueFormat(A.ValueFormat());
    G.SetNeedleType(A.NeedleType());
    G.Sections().Assign(A.Sections());
}

Status TQorSmoothGauge::SaveDrawing(const std::string& path) {
    return FGauge->SaveToImage(path, Width(), Height(), FImageType, FImageQuality);
}

void TQorSmoothGauge::GaugeValueChanged(TPersistent& Sender, double value) {
    // Only a posted click or key may write back to the Appearance. At other times the Appearance
    // is the source, and a report from the drawing gauge must not overwrite it.
    if (FInternal) FAppearance->SetValue(FGauge->Value());
    if (OnValueChanged) OnValueChanged(Sender, value);
}

void TQorSmoothGauge::DoAsyncValueChanged(TStringList&) {
    if (FInternal) FAppearance->SetValue(FGauge->Value());
    // The event gets the Appearance's value, into which GaugeValueChanged has copied a posted
    // click or key.
    if (OnAsyncValueChanged) OnAsyncValueChanged(*this, FAppearance->Value());
}

void TQorSmoothGauge::GaugeChanged() {
    if (!FHoldChanges) ControlChanged();
}

void TQorSmoothGauge::SetValue(const std::string& AValue) {
    const double before = FAppearance->Value();
    {
        // While held, the Appearance's own change report is swallowed by GaugeChanged; the
        // comparison below decides instead. A click that lands on 40 when the value is already 40
        // asks for no picture.
        const TFlagScope hold(FHoldChanges, true);
        ApplyPosted(AValue);
    }
    if (FAppearance->Value() != before) ControlChanged();
}

void TQorSmoothGauge::ApplyPosted(const std::string& AValue) {
    if (AValue.rfind(kKeyPrefix, 0) == 0) {
        // A key pressed on the focused picture: its virtual-key code.
        const int key = ClickCoordinate(AValue.substr(std::string_view(kKeyPrefix).size()));
        // Codes 33 to 40 pass, the same eight the page script can send, so "key:38" is accepted
        // and "key:13" is ignored.
        if (key < 0x21 || key > 0x28) return;
        const TQorSmoothGaugeAppearance& a = *FAppearance;
        const double v = TIWAdvSmoothGauge::KeyedValue(static_cast<std::uint16_t>(key), a.Value(), a.MinimumValue(),
                                                       a.MaximumValue(), a.DivisionCount());
        // The flag must be up before the drawing gauge is given the value, because
        // GaugeValueChanged copies it back only then. The guard lowers it on every way out,
        // exceptions included.
        FInternal = true;
        struct TReset {
            bool& flag;
            ~TReset() { flag = false; }
        } reset{FInternal};
        FGauge->SetValue(std::clamp(v, double(a.MinimumValue()), double(a.MaximumValue())));
        return;
    }
    const std::size_t sep = AValue.find(kClickSeparator);
    // The page script empties the input after a callback, so a later post may carry no click; such
    // text changes nothing.
    if (AValue.empty() || sep == std::string::npos) return;
    // Any point of the posted text lies on the picture.
    const int x = std::clamp(ClickCoordinate(AValue.substr(0, sep)), 0, std::max(0, Width() - 1));
    // The bound is the last pixel: with a height of 200, 250 becomes 199. The inner max keeps the
    // bound at 0 for a control without height, as std::clamp needs a lower bound no greater than
    // the upper.
    const int y = std::clamp(ClickCoordinate(AValue.substr(sep + 1)), 0, std::max(0, Height() - 1));
    FInternal = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{FInternal};
    // No result is taken here; the new value comes back through GaugeValueChanged while FInternal
    // is up.
    FGauge->XYToScale(x, y);
}

std::string TQorSmoothGauge::MouseScript() const {
    const std::string& n = HTMLName();
    const std::string crlf = "\r\n";
    std::string s;
    auto line = [&](const std::string& text) { s += text + crlf; };
    line("<Script Language=\"JavaScript\">");
    // The control's name prefixes the function so that several gauges can share a page. RenderHTML
    // builds the same names for the event attributes, so both must change together.
    line("function " + n + "DoMouseUp(e)");
    line("{");
    line("var isIE = navigator.appName.indexOf(\"Microsoft\") != -1;");
    for (const char* l : {"var x;", "var y;", "var cx;", "var cy;", "if (isIE)", "{", "x = event.clientX;",
                          "y = event.clientY;", "}", "else", "{", "x = e.clientX;", "y = e.clientY;", "}"})
        line(l);
    // Window coordinates become picture coordinates: clientX 150, Left 100 and a page scrolled by
    // 20 give 150 - 100 + 20 = 70.
    line("x = x - " + std::to_string(Left()));
    line("y = y - " + std::to_string(Top()));
    for (const char* l :
         {"if (document.compatMode && document.compatMode != \"BackCompat\")", "{",
          "  x = x + document.documentElement.scrollLeft;", "  y = y + document.documentElement.scrollTop;", "}",
          "else", "{", "  x = x + document.body.scrollLeft;", "  y = y + document.body.scrollTop;", "}"})
        line(l);
    // The semicolon is written out here and must match kClickSeparator, at which ApplyPosted
    // splits the text.
    line(" FindElem('" + n + "_INPUT').value = \"\"+x+\";\"+y");
    // The full submit returns from the script function at once, so the line that empties the input
    // after it runs only on the callback path.
    const std::string send =
        OnValueChanged ? "return SubmitClick('" + n + "', 0, 'false');\r" : AsyncCall("onValueChanged", kAsyncHandler);
    line(send);
    // The callback took its copy of the form: the click is not sent twice.
    line("FindElem('" + n + "_INPUT').value = \"\";");
    line("}");
    // The arrows move the needle a unit, Page Up and Page Down a division,
    // Home and End to the ends of the scale.
    line("function " + n + "DoKey(e)");
    line("{");
    line(
        "var k = {PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, "
        "ArrowDown: 40}[e.key];");
    // A key outside the table gives undefined and keeps its normal browser action; the listed ones
    // have theirs suppressed, so the arrows do not scroll the page.
    line("if (!k) return true;");
    line("e.preventDefault();");
    // At an end of the scale, a key towards it would change nothing: it
    // sends nothing.
    line("var img = document.getElementById('" + n + "_IMG'), v = Number(img.getAttribute('aria-valuenow'));");
    // Keys that lower the value are tested against the minimum here, those that raise it against
    // the maximum below. At 100 of 0..100, ArrowUp sends nothing while ArrowDown still does.
    line(
        "if ((k == 34 || k == 36 || k == 37 || k == 40) && v <= Number(img.getAttribute('aria-valuemin'))) "
        "return false;");
    line(
        "if ((k == 33 || k == 35 || k == 38 || k == 39) && v >= Number(img.getAttribute('aria-valuemax'))) "
        "return false;");
    line("FindElem('" + n + "_INPUT').value = \"" + std::string(kKeyPrefix) + "\" + k;");
    line(send);
    line("FindElem('" + n + "_INPUT').value = \"\";");
    line("return false;");
    line("}");
    line("</script>");
    return s;
}

std::string TQorSmoothGauge::AsyncScript() const {
    // After a callback the key script reads aria-valuenow to see whether an end of the scale is
    // reached, so the attribute must follow the new value. Emptying the input keeps the same click
    // from being posted again.
    return "FindElem(\"" + HTMLName() + "_INPUT\").value = \"\";\rdocument.getElementById(\"" + HTMLName() +
           "_IMG\").setAttribute(\"aria-valuenow\", \"" + ValueText() + "\");\r";
}

std::string TQorSmoothGauge::ValueText() const { return FloatToStr(FAppearance->Value()); }

// Without a hint, a value of 42 reads "Gauge: 42".
std::string TQorSmoothGauge::ImageText() const { return (Hint().empty() ? "Gauge" : Hint()) + ": " + ValueText(); }

std::unique_ptr<TIWHTMLTag> TQorSmoothGauge::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    // The name registered here is the one MouseScript puts into the callback; if they differed,
    // the page's call would not find this handler.
    RegisterAsync(AContext, kAsyncHandler, [this](TStringList& params) { DoAsyncValueChanged(params); });
    const std::string url = ImageURL(SaveImageToCache());
    const TQorSmoothGaugeAppearance& a = *FAppearance;
    // The three aria-value attributes also serve the key script, which reads them to detect the
    // ends of the scale.
    return ClickableImage(url, MouseScript(), n + "DoMouseUp(event)", "return " + n + "DoKey(event)",
                          {{"role", "slider"},
                           {"aria-label", Hint().empty() ? std::string("Gauge") : Hint()},
                           {"aria-valuemin", IntToStr(a.MinimumValue())},
                           {"aria-valuemax", IntToStr(a.MaximumValue())},
                           {"aria-valuenow", ValueText()}});
}

}  // namespace qor
