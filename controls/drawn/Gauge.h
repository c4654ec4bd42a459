#pragma once
// The gauge web control: a server-drawn gauge whose value the user sets by
// clicking on its picture. The click position (x;y) travels in a hidden
// input, is turned into a step of the scale and reported by a full submit
// (OnValueChanged) or a callback (OnAsyncValueChanged).
#include <functional>
#include <memory>
#include <string>

#include "controls/drawn/DrawnControl.h"
#include "controls/drawn/GaugeObject.h"

namespace qor {

class TQorSmoothGauge;

// The published look and value of a web gauge, copied into its drawing
// gauge before every render. Its setters store any differing value; the
// drawing gauge checks ranges when the Appearance is applied.
class TQorSmoothGaugeAppearance : public TPersistent {
public:
    TQorSmoothGaugeAppearance(TQorSmoothGauge* AIWOwner, TIWAdvSmoothGauge* ADrawing);
    ~TQorSmoothGaugeAppearance() override;
    std::string ClassName() const override { return "TQorSmoothGaugeAppearance"; }

#define QOR_APPEARANCE_PROPERTY(Type, Name, Field) \
    Type Name() const { return Field; }            \
    void Set##Name(const Type& value) {            \
        if (Field == value) return;                \
        Field = value;                             \
        Changed();                                 \
    }
    QOR_APPEARANCE_PROPERTY(int, MaximumValue, fmaxvalue)
    QOR_APPEARANCE_PROPERTY(int, MinimumValue, fminvalue)
    QOR_APPEARANCE_PROPERTY(std::string, ValueFormat, FValueFormat)
    QOR_APPEARANCE_PROPERTY(int, SubDivisionWidth, FSubDivWidth)
    QOR_APPEARANCE_PROPERTY(int, SubDivisionCount, fnoOfSubDivisions)
    QOR_APPEARANCE_PROPERTY(TIWAdvSmoothGaugeNeedleType, NeedleType, FNeedleType)
    QOR_APPEARANCE_PROPERTY(int, DivisionWidth, FDivWidth)
    QOR_APPEARANCE_PROPERTY(TColor, SubDivisionColor, fSubDivColor)
    QOR_APPEARANCE_PROPERTY(double, Value, FCurrentValue)
    QOR_APPEARANCE_PROPERTY(std::string, DialText, fdialText)
    QOR_APPEARANCE_PROPERTY(int, DivisionCount, fnoOfDivisions)
    QOR_APPEARANCE_PROPERTY(TColor, DivisionColor, fDivColor)
#undef QOR_APPEARANCE_PROPERTY

    TIWAdvSmoothGaugeOuterCircle& OuterCircle() const { return *FOuterCircle; }
    void SetOuterCircle(const TIWAdvSmoothGaugeOuterCircle& value);
    TIWAdvSmoothGaugeOuterRim& OuterRim() const { return *FOuterRim; }
    void SetOuterRim(const TIWAdvSmoothGaugeOuterRim& value);
    TFont& ValueFont() const { return *FValueFont; }
    void SetValueFont(const TFont& value);
    TIWAdvSmoothGaugeArc& Arc() const { return *FArc; }
    void SetArc(const TIWAdvSmoothGaugeArc& value);
    TIWAdvSmoothGaugeInnerCircle& InnerCircle() const { return *FInnerCircle; }
    void SetInnerCircle(const TIWAdvSmoothGaugeInnerCircle& value);
    TIWAdvSmoothGaugeSections& Sections() const { return *FSections; }
    void SetSections(const TIWAdvSmoothGaugeSections& value);
    TFont& Font() const { return *fFont; }
    void SetFont(const TFont& value);
    TIWAdvSmoothGaugeDigit& Digit() const { return *FDigit; }
    void SetDigit(const TIWAdvSmoothGaugeDigit& value);
    TIWAdvSmoothGaugeNeedle& Needle() const { return *FNeedle; }
    void SetNeedle(const TIWAdvSmoothGaugeNeedle& value);

private:
    void Changed();
    // Copies value into part unless it is part itself, then reports.
    template <class T>
    void CopyPart(T& part, const T& value) {
        if (&value != &part) part.Assign(value);
        Changed();
    }

    TQorSmoothGauge* FIWOwner;
    std::unique_ptr<TIWAdvSmoothGaugeOuterCircle> FOuterCircle;
    std::unique_ptr<TIWAdvSmoothGaugeOuterRim> FOuterRim;
    int fmaxvalue = 100;
    std::unique_ptr<TFont> FValueFont;
    std::string FValueFormat = "000.00";
    std::unique_ptr<TIWAdvSmoothGaugeArc> FArc;
    std::unique_ptr<TIWAdvSmoothGaugeInnerCircle> FInnerCircle;
    std::unique_ptr<TIWAdvSmoothGaugeSections> FSections;
    int fminvalue = 0;
    std::unique_ptr<TFont> fFont;
    int FSubDivWidth = 2;
    int fnoOfSubDivisions = 3;
    TIWAdvSmoothGaugeNeedleType FNeedleType = ntPointer;
    int FDivWidth = 5;
    TColor fSubDivColor = 0x00FC7C;
    double FCurrentValue = 0;
    std::string fdialText;
    int fnoOfDivisions = 10;
    TColor fDivColor = 0x00FC7C;
    std::unique_ptr<TIWAdvSmoothGaugeDigit> FDigit;
    std::unique_ptr<TIWAdvSmoothGaugeNeedle> FNeedle;
};

class TQorSmoothGauge : public TQorSmoothControl, public IComponentStyle {
public:
    // The posted click is "x;y", two decimal integers.
    static constexpr char kClickSeparator = ';';
    // Or a key pressed on the focused picture: "key:" and its virtual-key
    // code (Page Up, Page Down, End, Home, the arrows).
    static constexpr const char* kKeyPrefix = "key:";
    static constexpr const char* kAsyncHandler = "DoAsyncValueChanged";

    TQorSmoothGauge();
    ~TQorSmoothGauge() override;

    TQorSmoothGaugeAppearance& Appearance() const { return *FAppearance; }
    // The Appearance defines no copy of its own: another one is refused.
    void SetAppearance(const TQorSmoothGaugeAppearance& value);
    TIWAdvSmoothGauge& Drawing() const { return *FGauge; }

    void ApplyAppearance() override;
    void SetComponentStyle(TQVOStyle AStyle) override;
    // Marks the control for a new picture; while a posted click or key is
    // applied, only once it is known that the value changed.
    void GaugeChanged();
    // Handler of the drawing gauge's value reports.
    void GaugeValueChanged(TPersistent& Sender, double value);
    void DoAsyncValueChanged(TStringList& EventParams);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The hidden input: a click position, applied once. A click or key that
    // leaves the value as it was draws no new picture.
    void SetValue(const std::string& AValue) override;

    // The mouse script of the picture, as the page gets it.
    std::string MouseScript() const;

    // Full submit after a click when assigned; also hears every value the
    // drawing gauge reports, with the drawing gauge as Sender.
    TIWAdvSmoothGaugeValueChanged OnValueChanged;
    // The callback after a click, with this control and Appearance.Value.
    std::function<void(TQorSmoothGauge& Sender, double value)> OnAsyncValueChanged;

protected:
    Status SaveDrawing(const std::string& path) override;
    bool DrawDesign(TCanvas& canvas) override;
    std::string AsyncTypeName() const override { return "TQorSmoothGauge"; }
    std::string ImageElementId() const override { return HTMLName() + "_IMG"; }
    std::string AsyncScript() const override;
    // The gauge's name (its hint, else "Gauge") and the value it points at.
    std::string ImageText() const override;
    // Appearance.Value as the picture's value attribute shows it.
    std::string ValueText() const;

private:
    // Applies a posted click or key to the drawing gauge.
    void ApplyPosted(const std::string& AValue);

    bool FInternal = false;
    bool FHoldChanges = false;
    std::unique_ptr<TIWAdvSmoothGauge> FGauge;
    std::unique_ptr<TQorSmoothGaugeAppearance> FAppearance;
};

}  // namespace qor
