#pragma once
// The gauge drawing object: a circular dial with a scale, coloured sections,
// an arc and a threshold band, LED digits, a needle and a gloss, drawn into
// a bitmap; a point of the picture maps back to a step of the scale. Its
// settings live in small part objects, which also carry the colour styles.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/drawn/Drawing.h"
#include "foundation/ComponentStyle.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/IWAdvSmoothGDIP.h"
#include "platform/rtl/Classes.h"

namespace qor {

class TIWAdvSmoothGauge;

enum TIWAdvSmoothGaugeThresholdKind : std::uint8_t { tkAngle, tkValue };
enum TIWAdvSmoothGaugeNeedleType : std::uint8_t { ntPointer, ntSelector };

using TIWAdvSmoothGaugeValueChanged = std::function<void(TPersistent& Sender, double value)>;
using TIWAdvSmoothGaugeDisplayValue = std::function<void(TPersistent& Sender, double& value)>;
using TGaugeNotifyEvent = std::function<void(TPersistent& Sender)>;

// Base of the parts: the gauge that owns them and the change event.
class TGaugePart : public TPersistent {
public:
    explicit TGaugePart(TIWAdvSmoothGauge* AOwner) : FOwner(AOwner) {}
    TIWAdvSmoothGauge* Owner() const { return FOwner; }
    TGaugeNotifyEvent OnChange;

protected:
    void Changed() {
        if (OnChange) OnChange(*this);
    }
    // Stores a differing value and fires OnChange.
    template <class T>
    void Store(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    TIWAdvSmoothGauge* FOwner;
};

#define QOR_PART_PROPERTY(Type, Name, Field) \
    Type Name() const { return Field; }      \
    void Set##Name(const Type& value) { Store(Field, value); }

// An opacity property is 32 bits wide; only its low byte is the alpha.
inline std::uint8_t OpacityByte(int opacity) { return std::uint8_t(opacity & 0xFF); }

class TIWAdvSmoothGaugeDigit : public TGaugePart {
public:
    using TGaugePart::TGaugePart;
    std::string ClassName() const override { return "TIWAdvSmoothGaugeDigit"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, fColor)
    QOR_PART_PROPERTY(TColor, BackGroundColor, fBackgroundColor)
    QOR_PART_PROPERTY(int, BackGroundOpacity, fBackgroundOpacity)
    QOR_PART_PROPERTY(bool, Visible, FVisible)
    QOR_PART_PROPERTY(TAlignment, Alignment, FAlignment)

private:
    TColor fColor = 0x00FC7C;
    TColor fBackgroundColor = clGray;
    int fBackgroundOpacity = 30;
    bool FVisible = true;
    TAlignment FAlignment = taCenter;
};

class TIWAdvSmoothGaugeOuterCircle : public TGaugePart {
public:
    using TGaugePart::TGaugePart;
    std::string ClassName() const override { return "TIWAdvSmoothGaugeOuterCircle"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, FColor)
    // A fraction of the image width.
    QOR_PART_PROPERTY(double, Width, FWidth)
    QOR_PART_PROPERTY(int, Opacity, fOpacity)

private:
    TColor FColor = 0x908070;
    double FWidth = 0.03;
    int fOpacity = 100;
};

class TIWAdvSmoothGaugeGloss : public TGaugePart {
public:
    using TGaugePart::TGaugePart;
    std::string ClassName() const override { return "TIWAdvSmoothGaugeGloss"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, FColor)
    QOR_PART_PROPERTY(int, Opacity, FOpacity)

private:
    TColor FColor = clWhite;
    int FOpacity = 72;
};

class TIWAdvSmoothGaugeInnerCircle : public TGaugePart {
public:
    explicit TIWAdvSmoothGaugeInnerCircle(TIWAdvSmoothGauge* AOwner);
    std::string ClassName() const override { return "TIWAdvSmoothGaugeInnerCircle"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, FColor)
    QOR_PART_PROPERTY(int, Opacity, fOpacity)
    TIWAdvSmoothGaugeGloss& Gloss() const { return *FGloss; }
    void SetGloss(const TIWAdvSmoothGaugeGloss& value);

private:
    TColor FColor = clBlue;
    int fOpacity = 150;
    std::unique_ptr<TIWAdvSmoothGaugeGloss> FGloss;
};

class TIWAdvSmoothGaugeOuterRim : public TGaugePart {
public:
    using TGaugePart::TGaugePart;
    std::string ClassName() const override { return "TIWAdvSmoothGaugeOuterRim"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, FColor)
    // Pixels.
    QOR_PART_PROPERTY(int, Width, FWidth)
    QOR_PART_PROPERTY(int, Opacity, fOpacity)

private:
    TColor FColor = 0x908070;
    int FWidth = 2;
    int fOpacity = 255;
};

class TIWAdvSmoothGaugeNeedle : public TGaugePart {
public:
    using TGaugePart::TGaugePart;
    std::string ClassName() const override { return "TIWAdvSmoothGaugeNeedle"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, FColor)
    QOR_PART_PROPERTY(TColor, ShineColor, FShineColor)
    QOR_PART_PROPERTY(TColor, ShineColorTo, FShineColorTo)
    QOR_PART_PROPERTY(TColor, OuterCenterColor, FOuterCenterColor)
    QOR_PART_PROPERTY(TColor, OuterCenterColorTo, FOuterCenterColorTo)
    QOR_PART_PROPERTY(int, OuterCenterOpacity, FOuterCenterOpacity)
    QOR_PART_PROPERTY(TColor, InnerCenterColor, FInnerCenterColor)
    QOR_PART_PROPERTY(TColor, InnerCenterColorTo, FInnerCenterColorTo)
    QOR_PART_PROPERTY(int, InnerCenterOpacity, FInnerCenterOpacity)

private:
    TColor FColor = 0x00FC7C;
    TColor FShineColor = 0x00FC7C;
    TColor FShineColorTo = 0xD3D3D3;
    TColor FOuterCenterColor = clBlue;
    TColor FOuterCenterColorTo = clBlue;
    int FOuterCenterOpacity = 100;
    TColor FInnerCenterColor = 0x8B0000;
    TColor FInnerCenterColorTo = 0x8B0000;
    int FInnerCenterOpacity = 255;
};

class TIWAdvSmoothGaugeThreshold : public TGaugePart {
public:
    explicit TIWAdvSmoothGaugeThreshold(TIWAdvSmoothGauge* AOwner);
    std::string ClassName() const override { return "TIWAdvSmoothGaugeThreshold"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, FColor)
    QOR_PART_PROPERTY(int, Opacity, FOpacity)
    double StartAngle() const { return FStartAngle; }
    void SetStartAngle(double value);
    double SweepAngle() const { return FSweepAngle; }
    void SetSweepAngle(double value);
    // A value of the scale; outside the owner's range it is ignored.
    double Center() const { return FCenter; }
    void SetCenter(double value);
    // Percent of SweepAngle, 0 to 100.
    double Span() const { return FSpan; }
    void SetSpan(double value);
    double StartValue() const { return FStartValue; }
    void SetStartValue(double value);
    double EndValue() const { return FEndValue; }
    void SetEndValue(double value);
    TIWAdvSmoothGaugeThresholdKind ThresholdKind() const { return FThresHoldKind; }
    void SetThresholdKind(TIWAdvSmoothGaugeThresholdKind value);

private:
    // Stores a differing value, recomputes the owner's bands, fires OnChange.
    template <class T>
    void StoreGeometry(T& field, const T& value);
    void Recompute();

    TColor FColor = 0x00FC7C;
    int FOpacity = 200;
    double FStartAngle = 135;
    double FSweepAngle = 270;
    double FCenter = 25;
    double FSpan = 25;
    double FStartValue = 0;
    double FEndValue = 0;
    TIWAdvSmoothGaugeThresholdKind FThresHoldKind = tkAngle;
};

class TIWAdvSmoothGaugeArc : public TGaugePart {
public:
    explicit TIWAdvSmoothGaugeArc(TIWAdvSmoothGauge* AOwner);
    std::string ClassName() const override { return "TIWAdvSmoothGaugeArc"; }
    void Assign(const TPersistent& Source) override;
    QOR_PART_PROPERTY(TColor, Color, FColor)
    QOR_PART_PROPERTY(int, Opacity, FOpacity)
    // A fraction of the control width.
    double Width() const { return FWidth; }
    void SetWidth(double value);
    // The ends of the scale in degrees.
    double StartAngle() const { return FStartAngle; }
    void SetStartAngle(double value);
    double StopAngle() const { return FStopAngle; }
    void SetStopAngle(double value);
    TIWAdvSmoothGaugeThreshold& Threshold() const { return *FThreshold; }
    void SetThreshold(const TIWAdvSmoothGaugeThreshold& value);

private:
    void SetAngle(double& field, double value);

    TColor FColor = 0x8B0000;
    double FWidth = 0.03;
    int FOpacity = 200;
    double FStartAngle = 135;
    double FStopAngle = 405;
    std::unique_ptr<TIWAdvSmoothGaugeThreshold> FThreshold;
};

class TIWAdvSmoothGaugeSection : public TGaugePart {
public:
    explicit TIWAdvSmoothGaugeSection(TIWAdvSmoothGauge* AOwner);
    ~TIWAdvSmoothGaugeSection() override;
    std::string ClassName() const override { return "TIWAdvSmoothGaugeSection"; }
    void Assign(const TPersistent& Source) override;
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { StoreSection(FColor, value); }
    int Opacity() const { return fOpacity; }
    void SetOpacity(int value) { StoreSection(fOpacity, value); }
    double StartValue() const { return FStartValue; }
    void SetStartValue(double value) { StoreSection(FStartValue, value); }
    double EndValue() const { return FEndValue; }
    void SetEndValue(double value) { StoreSection(FEndValue, value); }
    int InnerMargin() const { return FInnerMargin; }
    void SetInnerMargin(int value) { StoreSection(FInnerMargin, value); }
    int OuterMargin() const { return FOuterMargin; }
    void SetOuterMargin(int value) { StoreSection(FOuterMargin, value); }
    TIWAdvSmoothGaugeGloss& Gloss() const { return *FGloss; }
    void SetGloss(const TIWAdvSmoothGaugeGloss& value);

private:
    // Sections report to the gauge itself, not through their collection.
    void OwnerChanged();
    template <class T>
    void StoreSection(T& field, const T& value) {
        if (field == value) return;
        field = value;
        OwnerChanged();
    }

    TColor FColor = clBlue;
    int fOpacity = 150;
    std::unique_ptr<TIWAdvSmoothGaugeGloss> FGloss;
    double FStartValue = 0;
    double FEndValue = 100;
    int FInnerMargin = 0;
    int FOuterMargin = 20;
};

class TIWAdvSmoothGaugeSections : public TPersistent {
public:
    explicit TIWAdvSmoothGaugeSections(TIWAdvSmoothGauge* AOwner) : FOwner(AOwner) {}
    std::string ClassName() const override { return "TIWAdvSmoothGaugeSections"; }
    // Clears, then adds a copy of each of the other collection's sections.
    void Assign(const TPersistent& Source) override;
    TIWAdvSmoothGaugeSection& Add();
    TIWAdvSmoothGaugeSection& Insert(int Index);
    // Raises EListError for an index out of range.
    void Delete(int Index);
    void Clear();
    int Count() const { return int(FItems.size()); }
    TIWAdvSmoothGaugeSection& Items(int Index) const;
    TIWAdvSmoothGauge* GetOwner() const { return FOwner; }
    // Published; never fired.
    TGaugeNotifyEvent OnChange;

private:
    TIWAdvSmoothGauge* FOwner;
    std::vector<std::unique_ptr<TIWAdvSmoothGaugeSection>> FItems;
};

#undef QOR_PART_PROPERTY

// One step of the scale: outer and inner end of its tick, where its label
// goes, its kind (0 none, 1 sub-division, 2 division) and label value.
struct TCalibrationEntry {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
    std::uint8_t Kind = 0;
    double Value = 0;
};

// The animation clock: kept as settings only. Nothing runs it while pages
// are served; tests call the tick themselves.
struct TInertTimer {
    int Interval = 1;
    bool Enabled = true;
};

class TIWAdvSmoothGauge : public TPersistent, public IComponentStyle {
public:
    static constexpr int kCalibrationEntries = 1001;
    static constexpr int kMinDivisions = 2, kMaxDivisions = 24;
    static constexpr int kMinSubDivisions = 1, kMaxSubDivisions = 10;
    static constexpr std::uint32_t kVersionNr = 0x01030300;

    TIWAdvSmoothGauge();
    ~TIWAdvSmoothGauge() override;
    std::string ClassName() const override { return "TIWAdvSmoothGauge"; }
    void Assign(const TPersistent& Source) override;

    // Size; a differing value resizes (margins, scale and bands follow).
    int Width() const { return FWidthPx; }
    void SetWidth(int value);
    int Height() const { return FHeightPx; }
    void SetHeight(int value);

    // Draws the whole gauge into Image (UseImage) or on ACanvas.
    void DrawGauge(TCanvas* ACanvas, TGPImage* Image, bool UseImage);
    // A 32-bit ARGB bitmap of the gauge's own size, encoded into Filename.
    Status SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                       int ImageQualityPercentage);
    // Sets Value to the step of the scale under (X, Y); a point under no
    // step changes nothing.
    void XYToScale(int X, int Y);
    // One tick of the animation clock.
    void AnimationTimerTick();

    // What a window would hand the gauge; nothing calls these while pages
    // are served. Keys are virtual-key codes.
    void KeyDown(std::uint16_t Key);
    // The value a key (virtual-key code: Page Up, Page Down, End, Home and
    // the arrows) moves Value to: one unit, one division or to an end of the
    // scale; any other key leaves it. Unclamped.
    static double KeyedValue(std::uint16_t Key, double Value, int Minimum, int Maximum, int Divisions);
    void MouseUp(int X, int Y) { XYToScale(X, Y); }
    void DoEnter() { SetFocused(true); }
    void DoExit() { SetFocused(false); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { Store(FEnabled, value); }

    void SetComponentStyle(TQVOStyle AStyle) override;

    int MinimumValue() const { return fminValue; }
    void SetMinimumValue(int value);
    int MaximumValue() const { return fmaxValue; }
    void SetMaximumValue(int value);
    double Value() const { return fcurrentValue; }
    void SetValue(double value);
    double ValueTo() const { return FcurrentValueTo; }
    int DivisionCount() const { return fnoOfDivisions; }
    void SetDivisionCount(int value);
    int SubDivisionCount() const { return fnoOfSubDivisions; }
    void SetSubDivisionCount(int value);
    TColor DivisionColor() const { return fDivColor; }
    void SetDivisionColor(TColor value) { Store(fDivColor, value); }
    TColor SubDivisionColor() const { return fSubDivColor; }
    void SetSubDivisionColor(TColor value) { Store(fSubDivColor, value); }
    int DivisionWidth() const { return FDivWidth; }
    void SetDivisionWidth(int value) { Store(FDivWidth, value); }
    int SubDivisionWidth() const { return FSubDivWidth; }
    void SetSubDivisionWidth(int value) { Store(FSubDivWidth, value); }
    const std::string& DialText() const { return fdialText; }
    void SetDialText(const std::string& value) { Store(fdialText, value); }
    const std::string& ValueFormat() const { return FValueFormat; }
    void SetValueFormat(const std::string& value) { Store(FValueFormat, value); }
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool value) { Store(FAnimation, value); }
    int AnimationFactor() const { return FAnimationFactor; }
    void SetAnimationFactor(int value) { Store(FAnimationFactor, value); }
    TIWAdvSmoothGaugeNeedleType NeedleType() const { return FNeedleType; }
    void SetNeedleType(TIWAdvSmoothGaugeNeedleType value) { Store(FNeedleType, value); }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { Store(FTabStop, value); }
    // Window-only focus, kept as state.
    bool Focused() const { return FFocused; }
    void SetFocused(bool value) { Store(FFocused, value); }
    std::string Version() const { return VersionText(kVersionNr); }
    const TInertTimer& AnimationTimer() const { return FanimationTimer; }

    TFont& Font() const { return *fFont; }
    void SetFont(const TFont& value);
    TFont& ValueFont() const { return *FValueFont; }
    void SetValueFont(const TFont& value);
    TIWAdvSmoothGaugeDigit& Digit() const { return *FDigit; }
    void SetDigit(const TIWAdvSmoothGaugeDigit& value);
    TIWAdvSmoothGaugeOuterCircle& OuterCircle() const { return *FOuterCircle; }
    void SetOuterCircle(const TIWAdvSmoothGaugeOuterCircle& value);
    TIWAdvSmoothGaugeInnerCircle& InnerCircle() const { return *FInnerCircle; }
    void SetInnerCircle(const TIWAdvSmoothGaugeInnerCircle& value);
    TIWAdvSmoothGaugeOuterRim& OuterRim() const { return *FOuterRim; }
    void SetOuterRim(const TIWAdvSmoothGaugeOuterRim& value);
    TIWAdvSmoothGaugeNeedle& Needle() const { return *FNeedle; }
    void SetNeedle(const TIWAdvSmoothGaugeNeedle& value);
    TIWAdvSmoothGaugeArc& Arc() const { return *FArc; }
    void SetArc(const TIWAdvSmoothGaugeArc& value);
    TIWAdvSmoothGaugeSections& Sections() const { return *FSections; }
    void SetSections(const TIWAdvSmoothGaugeSections& value);

    // The scale, the band geometry and the image rectangle as computed.
    const std::array<TCalibrationEntry, kCalibrationEntries>& CalibrationValues() const { return FCalibrationValues; }
    double ThresholdStartAngle() const { return FSta; }
    double ThresholdSweepAngle() const { return FSwpa; }
    const TGPRectF& BandRect() const { return Frg; }
    const TGPRectF& ImageRect() const { return frectImg; }
    double ValueToAngle(double value) const;

    // Rebuilds the scale; recomputes the arc and threshold bands.
    void BuildCalibration();
    void UpdateArcGeometry();
    // Fires OnChange (the drawing object has no window to invalidate).
    void Changed();

    TIWAdvSmoothGaugeValueChanged OnValueChanged;
    TIWAdvSmoothGaugeDisplayValue OnDisplayValue;
    TGaugeNotifyEvent OnChange;

private:
    template <class T>
    void Store(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Resize();
    void UpdateImageRect();
    void FireValueChanged(double value) {
        if (OnValueChanged) OnValueChanged(*this, value);
    }
    template <class T>
    void HookPart(T& part) {
        part.OnChange = [this](TPersistent&) { Changed(); };
    }
    void DrawGaugeBackground(TGPGraphics& target);
    // What the value does not move: rims, face, sections, scale, bands and
    // the digits' box; the dial text too where it is clear of the digits.
    void DrawDial(TGPGraphics& g);
    // Every setting the dial is drawn from, as bytes: a dial drawn from the
    // same key is the same picture.
    std::string DialKey() const;
    bool DialTextClearOfDigits(TGPGraphics& g) const;
    void DrawSections(TGPGraphics& g);
    void DrawTicks(TGPGraphics& g);
    void DrawValueDigits(TGPGraphics& g, const TGPRectF& R);
    void DrawGaugeText(TGPGraphics& g);
    void DrawNeedle(TGPGraphics& g);
    TGPPointF NeedleTip(double value) const;

    bool FFocused = false;
    double FSta = 0, FSwpa = 0;
    TGPRectF Frg;
    std::array<TCalibrationEntry, kCalibrationEntries> FCalibrationValues{};
    TInertTimer FanimationTimer;
    int fminValue = 0, fmaxValue = 100;
    double fcurrentValue = 0, FcurrentValueTo = 0;
    std::string FValueFormat = "000.00";
    int fnoOfDivisions = 10, fnoOfSubDivisions = 3;
    std::string fdialText;
    int fxp = 5, fyp = 5;
    int fwidth = 0, fheight = 0;
    TGPRectF frectImg;
    std::unique_ptr<TFont> fFont, FValueFont;
    std::unique_ptr<TIWAdvSmoothGaugeDigit> FDigit;
    std::unique_ptr<TIWAdvSmoothGaugeOuterCircle> FOuterCircle;
    std::unique_ptr<TIWAdvSmoothGaugeInnerCircle> FInnerCircle;
    std::unique_ptr<TIWAdvSmoothGaugeOuterRim> FOuterRim;
    std::unique_ptr<TIWAdvSmoothGaugeNeedle> FNeedle;
    std::unique_ptr<TIWAdvSmoothGaugeArc> FArc;
    int FSubDivWidth = 2, FDivWidth = 5;
    TColor fSubDivColor = 0x00FC7C, fDivColor = 0x00FC7C;
    bool FAnimation = true;
    int FAnimationFactor = 5;
    TIWAdvSmoothGaugeNeedleType FNeedleType = ntPointer;
    std::unique_ptr<TIWAdvSmoothGaugeSections> FSections;
    int FWidthPx = 200, FHeightPx = 200;
    bool FTabStop = true;
    bool FEnabled = true;
    // The dial as last drawn and its key, and the picture the digits are
    // drawn on, kept between draws: most redraws only move the value.
    std::unique_ptr<TGPBitmap> FDial, FLayer;
    std::string FDialKey;
    bool FDialHasText = false;
};

// The colour styles, applied through the setters of any settings object
// that has the gauge's colour properties (the drawing gauge or a web
// gauge's Appearance). A table cell of kStyleKeep leaves that property.
inline constexpr TColor kStyleKeep = -2;
struct TGaugeStyleColors {
    TColor Arc, Inner, Outer, Threshold, DigitBack, Digit, Div, Sub, Needle, InnerCenter, InnerCenterTo, OuterCenter,
        Shine, ValueFont;
};
// Nullptr for tsCustom.
const TGaugeStyleColors* GaugeStyleColors(TQVOStyle AStyle);

template <class T>
void ApplyGaugeStyle(T& target, TQVOStyle AStyle) {
    if (const TGaugeStyleColors* c = GaugeStyleColors(AStyle)) {
        auto set = [](auto&& setter, TColor value) {
            if (value != kStyleKeep) setter(value);
        };
        set([&](TColor v) { target.Arc().SetColor(v); }, c->Arc);
        set([&](TColor v) { target.InnerCircle().SetColor(v); }, c->Inner);
        set([&](TColor v) { target.OuterCircle().SetColor(v); }, c->Outer);
        set([&](TColor v) { target.Arc().Threshold().SetColor(v); }, c->Threshold);
        set([&](TColor v) { target.Digit().SetBackGroundColor(v); }, c->DigitBack);
        set([&](TColor v) { target.Digit().SetColor(v); }, c->Digit);
        set([&](TColor v) { target.SetDivisionColor(v); }, c->Div);
        set([&](TColor v) { target.SetSubDivisionColor(v); }, c->Sub);
        set([&](TColor v) { target.Needle().SetColor(v); }, c->Needle);
        set([&](TColor v) { target.Needle().SetInnerCenterColor(v); }, c->InnerCenter);
        set([&](TColor v) { target.Needle().SetInnerCenterColorTo(v); }, c->InnerCenterTo);
        set([&](TColor v) { target.Needle().SetOuterCenterColor(v); }, c->OuterCenter);
        set([&](TColor v) { target.Needle().SetShineColor(v); }, c->Shine);
        set([&](TColor v) { target.ValueFont().SetColor(v); }, c->ValueFont);
    }
    target.Font().SetColor(target.ValueFont().Color());
}

}  // namespace qor
