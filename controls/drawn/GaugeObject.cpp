/*
 * Turns a value, a range and a pixel size into a round gauge, and turns keys and clicks back into
 * values. Size changes recompute margins, then the image rectangle, then the tick table and band
 * angles, each step reading the one before it. Drawing puts down a cached dial bitmap, adds the
 * digits on a second bitmap, and paints the needle on top. The dial is redrawn when the bytes of
 * the settings it depends on differ from the last ones, so value moves stay cheap. With animation
 * on, setters move a target and timer ticks carry the shown value towards it.
 */
#include "controls/drawn/GaugeObject.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "controls/drawn/Fill.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {
constexpr double kDegToRad = 0.017453292519943295;
double DegToRad(double degrees) { return degrees * kDegToRad; }
double RoundD(double v) { return double(Round(v)); }
// The needle's reach as a share of the width, and the half-width of its base.
constexpr double kNeedleInset = 0.12;
constexpr double kNeedleBase = 0.09;
// Degrees from the needle's direction to each of its two base corners.
constexpr double kNeedleHalfAngle = 20;
constexpr std::uint8_t kUnlitDigitAlpha = 40;
// Negative, so they can share a parameter with the digits 0 to 9.
constexpr int kLedMinusCode = -1, kLedPointCode = -3;
}  // namespace

TIWAdvSmoothGauge::TIWAdvSmoothGauge()
    : fFont(std::make_unique<TFont>()),
      FValueFont(std::make_unique<TFont>()),
      FDigit(std::make_unique<TIWAdvSmoothGaugeDigit>(this)),
      FOuterCircle(std::make_unique<TIWAdvSmoothGaugeOuterCircle>(this)),
      FInnerCircle(std::make_unique<TIWAdvSmoothGaugeInnerCircle>(this)),
      FOuterRim(std::make_unique<TIWAdvSmoothGaugeOuterRim>(this)),
      FNeedle(std::make_unique<TIWAdvSmoothGaugeNeedle>(this)),
      FArc(std::make_unique<TIWAdvSmoothGaugeArc>(this)),
      FSections(std::make_unique<TIWAdvSmoothGaugeSections>(this)) {
    fFont->SetColor(0x00FC7C);
    fFont->SetSize(14);
    FValueFont->SetColor(0x00FC7C);
    FValueFont->SetSize(11);
    // Hooked parts pass their change events on to the gauge's own OnChange. The sections are not
    // hooked here because they report to the gauge directly.
    HookPart(*FDigit);
    HookPart(*FOuterCircle);
    HookPart(*FInnerCircle);
    HookPart(*FOuterRim);
    HookPart(*FNeedle);
    HookPart(*FArc);
    // The image rectangle comes first, since the tick table and the bands are both measured from
    // it.
    UpdateImageRect();
    BuildCalibration();
    // What loading a definition would do next: the bands are drawable from
    // the start.
    UpdateArcGeometry();
}

TIWAdvSmoothGauge::~TIWAdvSmoothGauge() {
    // Sections report to the gauge as they go; nobody listens any more.
    OnChange = nullptr;
    // Done in the destructor body, while the gauge's other members still exist for a section that
    // calls back.
    FSections.reset();
}

void TIWAdvSmoothGauge::Changed() {
    if (OnChange) OnChange(*this);
}

// Copies settings but not the pixel size, so the tick table is rebuilt for this gauge's own
// dimensions. Range and value are written straight to the fields, without the setters' checks and
// value events.
void TIWAdvSmoothGauge::Assign(const TPersistent& Source) {
    // The cast gives null for a source of another class, which the base class then deals with.
    const auto* s = dynamic_cast<const TIWAdvSmoothGauge*>(&Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FAnimationFactor = s->FAnimationFactor;
    fminValue = s->fminValue;
    fmaxValue = s->fmaxValue;
    fcurrentValue = s->fcurrentValue;
    FDigit->Assign(*s->FDigit);
    FOuterCircle->Assign(*s->FOuterCircle);
    FInnerCircle->Assign(*s->FInnerCircle);
    FOuterRim->Assign(*s->FOuterRim);
    FNeedle->Assign(*s->FNeedle);
    FArc->Assign(*s->FArc);
    fnoOfDivisions = s->fnoOfDivisions;
    fnoOfSubDivisions = s->fnoOfSubDivisions;
    fDivColor = s->fDivColor;
    fSubDivColor = s->fSubDivColor;
    FDivWidth = s->FDivWidth;
    FSubDivWidth = s->FSubDivWidth;
    fdialText = s->fdialText;
    fFont->Assign(*s->fFont);
    FValueFont->Assign(*s->FValueFont);
    FAnimation = s->FAnimation;
    FNeedleType = s->FNeedleType;
    FSections->Assign(*s->FSections);
    // Has to follow the copying of the range, the divisions and the arc, whose angles place the
    // ticks.
    BuildCalibration();
    Changed();
}

// ---- Size ---------------------------------------------------------------------------

void TIWAdvSmoothGauge::SetWidth(int value) {
    // An unchanged size returns early, which spares a rebuild of the scale and a change event.
    if (value == FWidthPx) return;
    FWidthPx = value;
    Resize();
}

void TIWAdvSmoothGauge::SetHeight(int value) {
    if (value == FHeightPx) return;
    FHeightPx = value;
    Resize();
}

// Margins are a fiftieth of each side by integer division, so a side under 50 pixels has none. At
// 400 by 300 they are 8 and 6, and the image rectangle becomes 384 by 288. The order of the calls
// matters, as each reads what the earlier ones stored.
void TIWAdvSmoothGauge::Resize() {
    fxp = FWidthPx / 50;
    fyp = FHeightPx / 50;
    UpdateImageRect();
    BuildCalibration();
    UpdateArcGeometry();
    Changed();
}

void TIWAdvSmoothGauge::UpdateImageRect() {
    fwidth = FWidthPx - 2 * fxp;
    fheight = FHeightPx - 2 * fyp;
    frectImg = TGPRectF{float(fxp), float(fyp), float(fwidth), float(fheight)};
}

// ---- Value and range ------------------------------------------------------------------

void TIWAdvSmoothGauge::SetValue(double value) {
    // Clamping relies on the minimum not exceeding the maximum, which the range setters keep by
    // refusing values that would cross or meet.
    const double v = std::clamp(value, double(fminValue), double(fmaxValue));
    if (!FAnimation) {
        fcurrentValue = v;
        FcurrentValueTo = v;
        FireValueChanged(v);
    } else {
        // Under animation only the target moves here. AnimationTimerTick moves the shown value and
        // raises OnValueChanged as it goes.
        FcurrentValueTo = v;
    }
    Changed();
}

void TIWAdvSmoothGauge::SetMinimumValue(int value) {
    // Equal ends are refused too: the angle calculations divide by maximum minus minimum.
    if (value >= fmaxValue) return;
    fminValue = value;
    if (!FAnimation) {
        if (value > fcurrentValue) fcurrentValue = value;
        FcurrentValueTo = fcurrentValue;
        FireValueChanged(fcurrentValue);
    } else if (value > FcurrentValueTo) {
        // The shown value is left where it is and reaches the new minimum through later ticks.
        FcurrentValueTo = value;
    }
    TIWAdvSmoothGaugeThreshold& t = FArc->Threshold();
    // Keeps the threshold band on the scale. With the default centre of 25, a new minimum of 40
    // moves the centre to 40.
    if (value > t.Center()) t.SetCenter(value);
    BuildCalibration();
    UpdateArcGeometry();
    Changed();
}

void TIWAdvSmoothGauge::SetMaximumValue(int value) {
    // The same rule as for the minimum: the range may not become empty or reversed.
    if (value <= fminValue) return;
    fmaxValue = value;
    if (!FAnimation) {
        if (value < fcurrentValue) fcurrentValue = value;
        FcurrentValueTo = fcurrentValue;
        FireValueChanged(fcurrentValue);
    } else if (value < FcurrentValueTo) {
        FcurrentValueTo = value;
    }
    TIWAdvSmoothGaugeThreshold& t = FArc->Threshold();
    // A maximum of 20 would pull the default centre of 25 down to 20.
    if (value < t.Center()) t.SetCenter(value);
    BuildCalibration();
    UpdateArcGeometry();
    Changed();
}

// Each tick covers a fixed share of the remaining distance, so the needle slows as it nears the
// target. From 0 to 100 with a factor of 5 the value goes to 20, 36, 48.8 and so on.
void TIWAdvSmoothGauge::AnimationTimerTick() {
    if (!FAnimation) return;
    const double target = FcurrentValueTo;
    // Within a thousandth the value is set to the target exactly, with no event or redraw for so
    // small a move.
    if (fcurrentValue > target - 0.001 && fcurrentValue < target + 0.001) {
        fcurrentValue = target;
        return;
    }
    // The floor of 0.001 makes the approach end, where shrinking steps alone would drag on. It
    // cannot overshoot, because the distance is at least that much here. A factor below 1 counts
    // as 1, which arrives in one tick.
    const double step = std::max(0.001, std::abs(target - fcurrentValue) / std::max(1, FAnimationFactor));
    fcurrentValue += target > fcurrentValue ? step : -step;
    FireValueChanged(fcurrentValue);
    Changed();
}

double TIWAdvSmoothGauge::KeyedValue(std::uint16_t Key, double Value, int Minimum, int Maximum, int Divisions) {
    // The enumerators count up from 0x21 to 0x28, so their order is what gives each key its code.
    enum : std::uint16_t { kPageUp = 0x21, kPageDown, kEnd, kHome, kLeft, kUp, kRight, kDown };
    // A page is one division: 10 for a range of 0 to 100 in 10 divisions. Without divisions it
    // falls back to one unit, which avoids dividing by zero.
    const double page = Divisions > 0 ? double(Maximum - Minimum) / Divisions : 1;
    switch (Key) {
        case kPageUp:
            return Value + page;
        case kPageDown:
            return Value - page;
        case kEnd:
            return Maximum;
        case kHome:
            return Minimum;
        case kUp:
        case kRight:
            return Value + 1;
        case kLeft:
        case kDown:
            return Value - 1;
        default:
            return Value;
    }
}

void TIWAdvSmoothGauge::KeyDown(std::uint16_t Key) {
    // Other keys must stop here. KeyedValue would return the shown value for them, and setting
    // that would halt a running animation by making it the target.
    if (!FEnabled || !FTabStop || Key < 0x21 || Key > 0x28) return;
    // Counts from the shown value, not the target, so a key pressed in mid-animation steps from
    // where the needle is. SetValue clamps the result.
    SetValue(KeyedValue(Key, fcurrentValue, fminValue, fmaxValue, fnoOfDivisions));
}

void TIWAdvSmoothGauge::SetDivisionCount(int value) {
    // A count out of range is ignored, not clamped. The limits keep the divisor in
    // BuildCalibration above zero and the table large enough: 24 divisions with 10 sub-divisions
    // need 25 + 24 * 11 = 289 of its 1001 entries.
    if (value < kMinDivisions || value > kMaxDivisions) return;
    fnoOfDivisions = value;
    BuildCalibration();
    Changed();
}

void TIWAdvSmoothGauge::SetSubDivisionCount(int value) {
    if (value < kMinSubDivisions || value > kMaxSubDivisions) return;
    fnoOfSubDivisions = value;
    BuildCalibration();
    Changed();
}

// ---- Object setters ---------------------------------------------------------------------

void TIWAdvSmoothGauge::SetFont(const TFont& value) {
    // Passing the gauge's own font back in skips the copy but still raises the change event, which
    // suits a caller that edited the font in place. The setters for digit, circles, rim, needle
    // and sections work alike.
    if (&value != fFont.get()) fFont->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetValueFont(const TFont& value) {
    if (&value != FValueFont.get()) FValueFont->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetDigit(const TIWAdvSmoothGaugeDigit& value) {
    if (&value != FDigit.get()) FDigit->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetOuterCircle(const TIWAdvSmoothGaugeOuterCircle& value) {
    if (&value != FOuterCircle.get()) FOuterCircle->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetInnerCircle(const TIWAdvSmoothGaugeInnerCircle& value) {
    if (&value != FInnerCircle.get()) FInnerCircle->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetOuterRim(const TIWAdvSmoothGaugeOuterRim& value) {
    if (&value != FOuterRim.get()) FOuterRim->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetNeedle(const TIWAdvSmoothGaugeNeedle& value) {
    if (&value != FNeedle.get()) FNeedle->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetArc(const TIWAdvSmoothGaugeArc& value) {
    FArc->Assign(value);
    Changed();
}
void TIWAdvSmoothGauge::SetSections(const TIWAdvSmoothGaugeSections& value) {
    if (&value != FSections.get()) FSections->Assign(value);
    Changed();
}

// Colours go through the ordinary setters, so one style may raise OnChange several times. A style
// without a colour table still gives the dial font the value font's colour.
void TIWAdvSmoothGauge::SetComponentStyle(TQVOStyle AStyle) { ApplyGaugeStyle(*this, AStyle); }

// ---- Scale and bands ----------------------------------------------------------------------

double TIWAdvSmoothGauge::ValueToAngle(double value) const {
    // A straight line from the range onto the arc's degrees, which run clockwise from three
    // o'clock. By default 25 maps to 135 + 25 * 270 / 100 = 202.5. Nothing is clamped, so a value
    // off the scale gives an angle beyond its ends.
    return FArc->StartAngle() +
           (value - fminValue) * (FArc->StopAngle() - FArc->StartAngle()) / (fmaxValue - fminValue);
}

void TIWAdvSmoothGauge::BuildCalibration() {
    // Clearing first keeps ticks of an earlier, denser scale from being drawn after the new ones.
    for (TCalibrationEntry& e : FCalibrationValues) e.Kind = 0;
    const double W = FWidthPx;
    const double cx = RoundD(fwidth / 2.0) + fxp, cy = RoundD(fheight / 2.0) + fyp;
    const double m = RoundD(W * 0.01);
    // Radius of the outer tick ends. A new 200 pixel gauge has an image width of 190 and m = 2, so
    // R = 188 / 2 - 10 = 84. The width sets the radius on both axes, which keeps the scale
    // circular in a gauge that is not square.
    const double R = (frectImg.Width - m) / 2 - 5 * m;
    const int D = fnoOfDivisions, S = fnoOfSubDivisions;
    double t = DegToRad(FArc->StartAngle());
    // Radians per entry: 270 degrees over 10 * (3 + 1) steps is 6.75 degrees by default.
    const double step = DegToRad(FArc->StopAngle() - FArc->StartAngle()) / (D * (S + 1));
    double v = fminValue;
    std::size_t i = 0;
    for (int j = 0; j <= D; ++j) {
        TCalibrationEntry& e = FCalibrationValues[i];
        e.X1 = cx + R * std::cos(t);
        e.Y1 = cy + R * std::sin(t);
        e.X2 = cx + (R - W / 20) * std::cos(t);
        e.Y2 = cy + (R - W / 20) * std::sin(t);
        e.X3 = cx + (R - W / 10) * std::cos(t);
        // Raised by a twenty-fifth of the width because text hangs down from its drawing point,
        // and the label should sit about level with its tick.
        e.Y3 = cy - W / 25 + (R - W / 10) * std::sin(t);
        e.Kind = 2;
        e.Value = v;
        ++i;
        // Labels are whole numbers, each counted on from the rounded one before. The tick
        // positions come from t and are not touched by this rounding.
        v = RoundD(v + double(fmaxValue - fminValue) / D);
        if (j == D) break;
        // Runs S + 1 times so that t arrives at the next division. The last small tick therefore
        // shares that division's angle, and the division, next in the table, is drawn over it.
        for (int k = 0; k <= S; ++k) {
            t += step;
            TCalibrationEntry& s = FCalibrationValues[i];
            s.X1 = cx + R * std::cos(t);
            s.Y1 = cy + R * std::sin(t);
            s.X2 = cx + (R - W / 50) * std::cos(t);
            s.Y2 = cy + (R - W / 50) * std::sin(t);
            s.Kind = 1;
            ++i;
        }
    }
}

// Must run again whenever the size, the range, the arc's angles or width, or the threshold's
// centre, span or sweep changes, because DrawDial uses the stored results.
void TIWAdvSmoothGauge::UpdateArcGeometry() {
    const float a = float(Round(FWidthPx * FArc->Width()));
    Frg = TGPRectF{frectImg.X + a, frectImg.Y + a, frectImg.Width - 2 * a, frectImg.Height - 2 * a};
    const TIWAdvSmoothGaugeThreshold& t = FArc->Threshold();
    const double start = FArc->StartAngle(), stop = FArc->StopAngle();
    // The centre's angle less half the band. With the defaults that is 202.5 - 270 * 25 / 200 =
    // 168.75, and the sweep below is 67.5, so the band ends at 236.25.
    FSta = start + (stop - start) * ((t.Center() - fminValue) * 100 / (fmaxValue - fminValue)) / 100 -
           t.SweepAngle() * t.Span() / 200;
    // A band reaching below the scale is moved up to its start and keeps its sweep.
    if (start >= FSta) FSta = start;
    FSwpa = t.SweepAngle() * t.Span() / 100;
    // A band reaching past the end is cut short. Centred on 100 it starts at 371.25 and keeps
    // 33.75 of its 67.5 degrees.
    if (stop < FSta + FSwpa) FSwpa = stop - FSta;
}

// ---- Drawing ------------------------------------------------------------------------------

Status TIWAdvSmoothGauge::SaveToImage(const std::string& Filename, int, int, TImageType ImageType,
                                      int ImageQualityPercentage) {
    return SaveDrawingToImage(Filename, FWidthPx, FHeightPx, ImageType, ImageQualityPercentage,
                              [this](TGPBitmap& bitmap) { DrawGauge(nullptr, &bitmap, true); });
}

void TIWAdvSmoothGauge::DrawGauge(TCanvas* ACanvas, TGPImage* Image, bool UseImage) {
    // Nothing is drawn below two pixels either way, which also keeps empty bitmaps from being
    // created.
    if (FWidthPx < 2 || FHeightPx < 2) return;
    // Just the destination chosen by UseImage is used, so the other argument may be null, as it is
    // in SaveToImage.
    std::unique_ptr<TGPGraphics> g =
        UseImage ? std::make_unique<TGPGraphics>(Image) : std::make_unique<TGPGraphics>(ACanvas);
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    g->SetTextRenderingHint(TextRenderingHintAntiAlias);
    DrawGaugeBackground(*g);
    DrawNeedle(*g);
}

namespace {
// Appends settings to a key as raw bytes; texts end with a zero byte.
class TKeyWriter {
public:
    explicit TKeyWriter(std::string& key) : FKey(key) {}
    template <class T>
    TKeyWriter& operator<<(const T& value) {
        // Structures are kept out because their padding bytes may differ between equal values.
        // They get overloads that write field by field.
        static_assert(std::is_scalar_v<T>);
        FKey.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    TKeyWriter& operator<<(const std::string& text) {
        // The end mark keeps neighbouring texts apart: "ab" and "c" would otherwise give the same
        // bytes as "a" and "bc".
        FKey.append(text).push_back('\0');
        return *this;
    }
    TKeyWriter& operator<<(const TFont& font) {
        *this << font.Name() << font.Size() << font.Color();
        for (const TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) *this << font.Style().Contains(s);
        return *this;
    }
    TKeyWriter& operator<<(const TGPRectF& r) { return *this << r.X << r.Y << r.Width << r.Height; }

private:
    // A reference, so the string must outlive the writer.
    std::string& FKey;
};
}  // namespace

std::string TIWAdvSmoothGauge::DialKey() const {
    std::string key;
    TKeyWriter k(key);
    // Any setting that DrawDial starts to read has to be added to this key, or a change to it
    // would leave the old dial on show. The tick table itself is not needed, as it follows from
    // the size, image rectangle, range, divisions and arc angles. Value, needle, gloss and digit
    // colour are left out because they are painted outside the dial.
    k << FWidthPx << FHeightPx << frectImg << Frg << FSta << FSwpa << fminValue << fmaxValue;
    k << FInnerCircle->Color() << FInnerCircle->Opacity();
    k << FOuterCircle->Color() << FOuterCircle->Opacity() << FOuterCircle->Width();
    k << FOuterRim->Color() << FOuterRim->Opacity() << FOuterRim->Width();
    k << FSections->Count();
    for (int i = 0; i < FSections->Count(); ++i) {
        const TIWAdvSmoothGaugeSection& s = FSections->Items(i);
        k << s.Color() << s.Opacity() << s.StartValue() << s.EndValue() << s.InnerMargin() << s.OuterMargin();
    }
    k << fnoOfDivisions << fnoOfSubDivisions << fDivColor << fSubDivColor << FDivWidth << FSubDivWidth << *FValueFont;
    k << FArc->Color() << FArc->Opacity() << FArc->Width() << FArc->StartAngle() << FArc->StopAngle();
    const TIWAdvSmoothGaugeThreshold& t = FArc->Threshold();
    k << t.Color() << t.Opacity() << t.ThresholdKind() << t.StartAngle() << t.SweepAngle() << t.StartValue()
      << t.EndValue();
    k << FDigit->Visible() << FDigit->BackGroundColor() << FDigit->BackGroundOpacity() << fdialText << *fFont;
    return key;
}

void TIWAdvSmoothGauge::DrawGaugeBackground(TGPGraphics& target) {
    const float W = float(FWidthPx), H = float(FHeightPx);
    std::string key = DialKey();
    if (!FDial || key != FDialKey) {
        FDial = std::make_unique<TGPBitmap>(FWidthPx, FHeightPx, PixelFormat32bppARGB);
        // The layer has the dial's size, which may just have changed, so it is made afresh when
        // next needed.
        FLayer.reset();
        TGPGraphics g(FDial.get());
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        DrawDial(g);
        // Stored after the drawing, so a dial that failed halfway is not taken for a finished one
        // on the next try with the same settings.
        FDialKey = std::move(key);
    }
    // Clearing the digits' background colour turns off the digits as well as their box.
    const bool digits = FDigit->Visible() && FDigit->BackGroundColor() != clNone;
    // True when DrawDial left the text out because it might touch the digits. It then has to be
    // painted after them.
    const bool dialText = FDigit->Visible() && !FDialHasText;
    const bool focus = FTabStop && FFocused;
    if (!digits && !dialText && !focus) {
        // The dial is drawn at full size and shrunk into the image rectangle here, 200 to 190
        // pixels on a new gauge. DrawNeedle paints on the target unscaled.
        target.DrawImage(FDial.get(), frectImg);
        return;
    }
    // The value's part goes on a copy of the dial, drawn in the order of a
    // whole drawing, and the copy is scaled into place as one picture.
    if (!FLayer) FLayer = std::make_unique<TGPBitmap>(FWidthPx, FHeightPx, PixelFormat32bppARGB);
    {
        TGPGraphics g(FLayer.get());
        // The layer is reused between draws, so the previous digits must be wiped to transparent
        // first.
        g.Clear(0);
        g.DrawImage(FDial.get(), 0, 0);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        if (digits) DrawValueDigits(g, TGPRectF{W / 2 - W / 5, float(H / 1.21), float(W / 2.5), H / 12});
        if (dialText) DrawGaugeText(g);
        if (focus) {
            TGPPen p(MakeColorWithAlpha(255, clBlack), 1);
            p.SetDashStyle(DashStyleDot);
            g.DrawEllipse(&p, frectImg.X - 3, frectImg.Y - 3, frectImg.Width + 6, frectImg.Height + 6);
        }
    }
    target.DrawImage(FLayer.get(), frectImg);
}

// Compares heights only. On a 200 pixel gauge the text starts at 133.3 and the digits at 165.3, so
// with the bleed on both sides a text up to about 26 pixels high is clear. The row positions here
// must match those used by DrawGaugeText and DrawGaugeBackground.
bool TIWAdvSmoothGauge::DialTextClearOfDigits(TGPGraphics& g) const {
    if (fdialText.empty() || !FDigit->Visible() || FDigit->BackGroundColor() == clNone) return true;
    const std::unique_ptr<TGPFont> font = g.MakeFont(*fFont);
    TGPRectF bounds;
    g.MeasureString(fdialText, -1, font.get(), TGPPointF{0, 0}, nullptr, bounds);
    // The digits stay in their row, however wide the text; anti-aliasing
    // reaches a pixel or two beyond either shape.
    constexpr float kBleed = 3;
    const float H = float(FHeightPx);
    const float textTop = H / 1.5f + bounds.Y - kBleed, textBottom = H / 1.5f + bounds.Y + bounds.Height + kBleed;
    const float digitsTop = float(H / 1.21), digitsBottom = digitsTop + float(Round(H / 12));
    return textBottom <= digitsTop - kBleed || textTop >= digitsBottom + kBleed;
}

// Paints from back to front: face, rims, sections, ticks, arc, threshold band, digit box. A colour
// of clNone leaves its layer out.
void TIWAdvSmoothGauge::DrawDial(TGPGraphics& g) {
    const float W = float(FWidthPx), H = float(FHeightPx);
    const float fw = float(fwidth), fh = float(fheight), xp = float(fxp), yp = float(fyp);
    if (FInnerCircle->Color() != clNone) {
        const TGPSolidBrush b(MakeColorWithAlpha(OpacityByte(FInnerCircle->Opacity()), FInnerCircle->Color()));
        g.FillEllipse(&b, xp, yp, fw, fh);
    }
    if (FOuterCircle->Color() != clNone) {
        const TGPSolidBrush b(MakeColorWithAlpha(OpacityByte(FOuterCircle->Opacity()), FOuterCircle->Color()));
        const TGPPen p(&b, float(fw * FOuterCircle->Width()));
        g.DrawEllipse(&p, frectImg);
    }
    if (FOuterRim->Color() != clNone) {
        const TGPPen p(MakeColorWithAlpha(OpacityByte(FOuterRim->Opacity()), FOuterRim->Color()),
                       float(FOuterRim->Width()));
        g.DrawEllipse(&p, xp, yp, fw, fh);
    }
    DrawSections(g);
    DrawTicks(g);
    const TIWAdvSmoothGaugeThreshold& t = FArc->Threshold();
    if (FArc->Color() != clNone) {
        double start = t.StartAngle(), sweep = t.SweepAngle();
        // The arc takes its extent from the threshold: either the stored angles, or two scale
        // values turned into angles.
        if (t.ThresholdKind() == tkValue) {
            start = ValueToAngle(t.StartValue());
            sweep = ValueToAngle(t.EndValue()) - start;
        }
        const TGPPen p(MakeColorWithAlpha(OpacityByte(FArc->Opacity()), FArc->Color()), W / 40);
        g.DrawArc(&p, Frg, float(start), float(sweep));
    }
    if (t.Color() != clNone) {
        // Follows the arc on the same rectangle with a thinner pen, 4 pixels against 5 at a width
        // of 200, so the arc shows along both edges.
        const TGPPen p(MakeColorWithAlpha(OpacityByte(t.Opacity()), t.Color()), W / 50);
        g.DrawArc(&p, Frg, float(FSta), float(FSwpa));
    }
    // Reset before the early return, so the flag never describes an earlier dial. Hiding the
    // digits hides the dial text too.
    FDialHasText = false;
    if (!FDigit->Visible()) return;
    if (FDigit->BackGroundColor() != clNone) {
        // Slightly larger than the digit row: at a height of 200 it spans 162.6 to 184.8, and the
        // digits 165.3 to 182.
        const TGPRectF box{W / 2 - W / 5, float(H / 1.23), float(W / 2.5), H / 9};
        const TGPSolidBrush b(MakeColorWithAlpha(OpacityByte(FDigit->BackGroundOpacity()), FDigit->BackGroundColor()));
        g.FillRectangle(&b, box);
    }
    // Text drawn apart from the digits may come before them.
    if (DialTextClearOfDigits(g)) {
        DrawGaugeText(g);
        FDialHasText = true;
    }
}

void TIWAdvSmoothGauge::DrawSections(TGPGraphics& g) {
    const float W = float(FWidthPx), H = float(FHeightPx);
    // Sections are painted in list order, so where two overlap the later one lies on top.
    for (int i = 0; i < FSections->Count(); ++i) {
        const TIWAdvSmoothGaugeSection& s = FSections->Items(i);
        if (s.Color() == clNone) continue;
        const float start = float(ValueToAngle(s.StartValue()));
        const float sweep = float(ValueToAngle(s.EndValue()) - start);
        const float om = float(s.OuterMargin()), im = float(s.InnerMargin());
        // The two margins are measured differently: the outer one inwards from the picture's edge,
        // the inner one outwards from the centre. At 200 pixels, margins of 20 and 50 give a ring
        // between radius 80 and radius 50.
        const TGPRectF outer{om, om, W - 2 * om, H - 2 * om};
        const TGPRectF inner{W / 2 - im, H / 2 - im, 2 * im, 2 * im};
        TGPGraphicsPath path(FillModeAlternate);
        if (s.InnerMargin() <= 0) {
            path.AddPie(outer, start, sweep);
        } else {
            // The outer arc runs backwards and the inner one forwards, so the straight joins
            // between them close a ring segment. With both in the same direction the joins would
            // cross.
            path.AddArc(outer, start + sweep, -sweep);
            path.AddArc(inner, start, sweep);
        }
        const TGPSolidBrush b(MakeColorWithAlpha(OpacityByte(s.Opacity()), s.Color()));
        g.FillPath(&b, &path);
    }
}

void TIWAdvSmoothGauge::DrawTicks(TGPGraphics& g) {
    const std::unique_ptr<TGPFont> font = g.MakeFont(*FValueFont);
    TGPStringFormat format(StringFormatFlagsNoClip);
    format.SetAlignment(StringAlignmentCenter);
    const TGPSolidBrush labelBrush(MakeColorWithAlpha(255, FValueFont->Color()));
    std::unique_ptr<TGPPen> subPen, divPen;
    // A colour of clNone leaves the pen null, which drops those ticks while the division labels
    // are still drawn.
    if (fSubDivColor != clNone)
        subPen = std::make_unique<TGPPen>(MakeColorWithAlpha(255, fSubDivColor), float(FSubDivWidth));
    if (fDivColor != clNone) divPen = std::make_unique<TGPPen>(MakeColorWithAlpha(255, fDivColor), float(FDivWidth));
    for (const TCalibrationEntry& e : FCalibrationValues) {
        if (e.Kind == 0) continue;
        const TGPPen* pen = e.Kind == 1 ? subPen.get() : divPen.get();
        if (pen) g.DrawLine(pen, float(e.X1), float(e.Y1), float(e.X2), float(e.Y2));
        if (e.Kind == 2)
            g.DrawString(FloatToStr(e.Value), -1, font.get(), TGPPointF{float(e.X3), float(e.Y3)}, &format,
                         &labelBrush);
    }
}

void TIWAdvSmoothGauge::DrawGaugeText(TGPGraphics& g) {
    if (fdialText.empty()) return;
    const std::unique_ptr<TGPFont> font = g.MakeFont(*fFont);
    TGPRectF bounds;
    // Measured to centre the text by its width: 60 pixels of text on a 200 pixel gauge start at
    // 70.
    g.MeasureString(fdialText, -1, font.get(), TGPPointF{0, 0}, nullptr, bounds);
    const TGPSolidBrush brush(MakeColorWithAlpha(255, fFont->Color()));
    g.DrawString(fdialText, -1, font.get(), TGPPointF{float(FWidthPx / 2.0 - bounds.Width / 2), float(FHeightPx / 1.5)},
                 &brush);
}

void TIWAdvSmoothGauge::DrawValueDigits(TGPGraphics& g, const TGPRectF& R) {
    if (FDigit->Color() == clNone) return;
    double value = fcurrentValue;
    // The handler may replace the number shown. It works on a local copy, so the gauge's value and
    // needle do not change.
    if (OnDisplayValue) OnDisplayValue(*this, value);
    const std::string text = FormatFloat(FValueFormat, value);
    const char decimal = CurrentFormatSettings().DecimalSeparator;
    const int h = int(Round(R.Height));
    const int cellWidth = h * 10 / 13;
    // A point takes far less room than a digit. On a new 200 pixel gauge these are 1.52 and 12, so
    // "000.00" is 5 * 12 + 1.52 = 61.52 wide and starts 9.24 into its 80 pixel row when centred.
    const double pointAdvance = fwidth / 250.0 * 2, digitAdvance = FWidthPx / 250.0 * 15;
    auto isDigit = [](char c) { return c == '-' || (c >= '0' && c <= '9'); };
    double total = 0;
    for (const char c : text) {
        if (c == ',' || c == '.')
            total += pointAdvance;
        else if (isDigit(c))
            total += digitAdvance;
    }
    double x = R.X;
    if (FDigit->Alignment() == taRightJustify)
        x = R.X + R.Width - total;
    else if (FDigit->Alignment() == taCenter)
        x = R.X + (R.Width - total) / 2;
    const TGPSolidBrush lit(MakeColorWithAlpha(255, FDigit->Color()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == '.') {
            x += pointAdvance;
            continue;
        }
        // Characters without an LED shape are skipped and take no room, which agrees with the
        // width summed above.
        if (!isDigit(c)) continue;
        const TGPPointF origin{float(x), R.Y};
        DrawLedCharacter(g, c == '-' ? kLedMinusCode : c - '0', origin, cellWidth, h, &lit, 1, FInnerCircle->Color(),
                         kUnlitDigitAlpha);
        // The point belongs to the digit before it, unless it ends the text.
        if (i + 2 < text.size() && text[i + 1] == decimal)
            DrawLedCharacter(g, kLedPointCode, TGPPointF{float(x + cellWidth), R.Y}, cellWidth, h, &lit, 1, clNone, 0);
        x += digitAdvance;
    }
}

// Repeats the tip calculation of DrawNeedle for any value, so click zones follow the drawn needle;
// change both together. On a new 200 pixel gauge the reach is 76, and 50 points straight up to
// (100, 24).
TGPPointF TIWAdvSmoothGauge::NeedleTip(double value) const {
    const double cx = fwidth / 2.0 + fxp, cy = fheight / 2.0 + fyp;
    const double r = FWidthPx / 2.0 - FWidthPx * kNeedleInset;
    const double theta = DegToRad(ValueToAngle(value));
    return TGPPointF{float(cx + r * std::cos(theta)), float(cy + r * std::sin(theta))};
}

void TIWAdvSmoothGauge::DrawNeedle(TGPGraphics& g) {
    const double W = FWidthPx;
    const double fw = fwidth, fh = fheight;
    // Straight onto the picture: painting over is associative, so a layer of
    // its own would only cost a picture's worth of memory and a blend.
    const SmoothingMode smoothing = g.GetSmoothingMode();
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    {
        const double cx = fw / 2 + fxp, cy = fh / 2 + fyp;
        const double theta = DegToRad(ValueToAngle(fcurrentValue));
        const double r = W / 2 - W * kNeedleInset, b = W * kNeedleBase;
        const double plus = theta + DegToRad(kNeedleHalfAngle), minus = theta - DegToRad(kNeedleHalfAngle);
        auto at = [&](double radius, double angle) {
            return TGPPointF{float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle))};
        };
        const TGPPointF tip = at(r, theta), side1 = at(b, plus), centre{float(cx), float(cy)};
        // The last point lies 0.02 radians short of the tip, which makes the end slightly blunt.
        const TGPPointF polygon[5] = {tip, side1, centre, at(b, minus), at(r, theta - 0.02)};
        if (FNeedle->Color() != clNone) {
            const TGPSolidBrush brush(MakeColorWithAlpha(255, FNeedle->Color()));
            g.FillPolygon(&brush, polygon, 5);
        }
        // Shines on one half of the needle, between its axis and one base corner, fading from tip
        // to centre. Both colours are needed.
        if (FNeedle->ShineColor() != clNone && FNeedle->ShineColorTo() != clNone) {
            const TGPPointF shine[3] = {tip, side1, centre};
            const TGPLinearGradientBrush brush(tip, centre, MakeColorWithAlpha(255, FNeedle->ShineColor()),
                                               MakeColorWithAlpha(255, FNeedle->ShineColorTo()));
            g.FillPolygon(&brush, shine, 3);
        }
        // Centre caps.
        const double ccx = RoundD(fw / 2) + fxp, ccy = RoundD(fh / 2) + fyp;
        auto cap = [&](double diameter, TColor from, TColor to, int opacity, LinearGradientMode mode) {
            if (from == clNone || to == clNone) return;
            const TGPRectF r{float(ccx - diameter / 2), float(ccy - diameter / 2), float(diameter), float(diameter)};
            // The brush area is a little larger than the cap, since a gradient repeats at its edge
            // and would leave a stray line there.
            const TGPLinearGradientBrush brush(TGPRectF{r.X - 1, r.Y - 2, r.Width + 2, r.Height + 2},
                                               MakeColorWithAlpha(OpacityByte(opacity), from),
                                               MakeColorWithAlpha(OpacityByte(opacity), to), mode);
            g.FillEllipse(&brush, r);
        };
        cap(fw / 5, FNeedle->OuterCenterColor(), FNeedle->OuterCenterColorTo(), FNeedle->OuterCenterOpacity(),
            LinearGradientModeVertical);
        // The smaller cap comes second so that it lies on the larger one.
        cap(fw / 7, FNeedle->InnerCenterColor(), FNeedle->InnerCenterColorTo(), FNeedle->InnerCenterOpacity(),
            LinearGradientModeForwardDiagonal);
        // Gloss over the needle.
        const TIWAdvSmoothGaugeGloss& gloss = FInnerCircle->Gloss();
        // Belongs to the face's settings but is painted here, because it has to cover the needle.
        // One glow fades downwards from the top, the other upwards from the bottom.
        if (gloss.Color() != clNone) {
            const ARGB glossColor = MakeColorWithAlpha(OpacityByte(gloss.Opacity()), gloss.Color());
            const ARGB clear = 0;
            auto glow = [&](const TGPRectF& e, ARGB top, ARGB bottom) {
                const TGPLinearGradientBrush brush(TGPRectF{e.X - 1, e.Y - 1, e.Width + 2, e.Height + 2}, top, bottom,
                                                   LinearGradientModeVertical);
                g.FillEllipse(&brush, e);
            };
            glow(TGPRectF{float(fxp + 0.1 * fw), float(fyp + 0.07 * fh), float(0.8 * fw), float(0.7 * fh)}, glossColor,
                 clear);
            glow(TGPRectF{float(fxp + 0.25 * fw), float(fyp + 0.77 * fh), float(0.5 * fw), float(0.2 * fh)}, clear,
                 glossColor);
        }
    }
    // The graphics object belongs to the caller, so its smoothing mode is put back.
    g.SetSmoothingMode(smoothing);
}

// ---- Click to value ------------------------------------------------------------------------

namespace {
// Even-odd crossing test.
bool PointInPolygon(const TGPPointF* points, int count, double x, double y) {
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const double xi = points[i].X, yi = points[i].Y, xj = points[j].X, yj = points[j].Y;
        // Each edge includes its lower y and excludes its upper one, so a corner shared by two
        // edges is not counted twice. A horizontal edge fails both comparisons, and the division
        // by yj - yi is never reached with zero.
        if (((yi <= y && y < yj) || (yj <= y && y < yi)) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}
}  // namespace

// Tests one thin triangle per step, from the centre to the needle tip half a step either side of
// the value. By default there are 40 steps of 2.5, and a click straight above the centre gives 50.
// Points beyond the needle's reach or in the gap between the ends of the scale match no triangle.
void TIWAdvSmoothGauge::XYToScale(int X, int Y) {
    const int n = (fnoOfSubDivisions + 1) * fnoOfDivisions;
    const double step = double(fmaxValue - fminValue) / n;
    double v = fminValue;
    for (int k = 0; k <= n; ++k, v += step) {
        const TGPPointF triangle[3] = {NeedleTip(v + step / 2), TGPPointF{FWidthPx / 2.0f, FHeightPx / 2.0f},
                                       NeedleTip(v - step / 2)};
        if (PointInPolygon(triangle, 3, X, Y)) {
            // The first match wins. SetValue clamps any small excess from adding up the steps, and
            // under animation the click sets the target.
            SetValue(v);
            return;
        }
    }
}

}  // namespace qor
