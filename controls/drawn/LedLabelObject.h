/*
 * Declares the LED caption and the label that draws it. The caption holds a number and a time side
 * by side, and its value type tells which is shown. Its changes reach the caption's own handler
 * and then the drawing label, whose listener is the web control. Drawing goes through
 * DrawLedLabel, whether onto a given canvas or on the way to an image file.
 */
#pragma once
// The LED label drawing object: a number or a time in seven-segment
// characters over an optional fill. Its picture passes through an opaque
// component-library bitmap, so it keeps no transparency.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/drawn/Drawing.h"
#include "controls/drawn/LabelObjectBase.h"
#include "platform/graphics/Graphics.h"

namespace qor {

// The value to show, its formats and its colours. It owns its picture but not the drawing object
// it reports to.
class TIWAdvSmoothLedLabelCaption : public TPersistent {
public:
    static constexpr TColor kDefaultColorStart = 0x4080FF;

    explicit TIWAdvSmoothLedLabelCaption(TDrawnObject* AOwner);
    ~TIWAdvSmoothLedLabelCaption() override;
    std::string ClassName() const override { return "TIWAdvSmoothLedLabelCaption"; }
    void Assign(const TPersistent& Source) override;

// Makes a getter returning a copy and a setter that stays silent when the value is equal. The
// comparison is exact, so a Value of NaN, which never equals itself, reports each time it is set.
#define QOR_LED_PROPERTY(Type, Name, Field) \
    Type Name() const { return Field; }     \
    void Set##Name(const Type& value) {     \
        if (Field == value) return;         \
        Field = value;                      \
        Changed();                          \
    }
    QOR_LED_PROPERTY(TAdvGradientType, GradientType, FGradientType)
    QOR_LED_PROPERTY(TColor, ColorEnd, FEndColor)
    QOR_LED_PROPERTY(qor::HatchStyle, HatchStyle, FHatchStyle)
    QOR_LED_PROPERTY(std::uint8_t, OpacityStart, FStartOpacity)
    QOR_LED_PROPERTY(double, Value, FValue)
    QOR_LED_PROPERTY(int, Top, FTop)
    QOR_LED_PROPERTY(int, Left, FLeft)
    QOR_LED_PROPERTY(std::uint8_t, OpacityEnd, FEndOpacity)
    QOR_LED_PROPERTY(TColor, ColorStart, FStartColor)
    QOR_LED_PROPERTY(TColor, ColorOff, FColorOff)
    QOR_LED_PROPERTY(std::uint8_t, ColorOffOpacity, FColorOffOpacity)
    QOR_LED_PROPERTY(int, Angle, FAngle)
    QOR_LED_PROPERTY(std::string, Format, FFormat)
    QOR_LED_PROPERTY(std::string, TimeFormat, FTimeFormat)
    QOR_LED_PROPERTY(TDateTime, TimeValue, FTimeValue)
    QOR_LED_PROPERTY(TIWAdvSmoothLedLabelValueType, ValueType, FValueType)
#undef QOR_LED_PROPERTY

    TAdvGDIPPicture& Picture() const { return *FPicture; }
    // Copies into the held picture, whose hook then reports the change. Passing the held picture
    // itself does nothing.
    void SetPicture(const TAdvGDIPPicture& value);

    // Fired on every change, before the label hears of it.
    TDrawnNotifyEvent OnChange;

private:
    // The common end of the setters, the picture's hook and Assign.
    void Changed();

    // Not owned; when null, OnChange alone hears of a change.
    TDrawnObject* FOwner;
    TAdvGradientType FGradientType = gtVertical;
    std::unique_ptr<TAdvGDIPPicture> FPicture;
    TColor FEndColor = clRed;
    qor::HatchStyle FHatchStyle = HatchStyleHorizontal;
    std::uint8_t FStartOpacity = 255;
    double FValue = 0;
    int FTop = 0;
    int FLeft = 0;
    std::uint8_t FEndOpacity = 255;
    TColor FStartColor = kDefaultColorStart;
    TColor FColorOff = clGray;
    std::uint8_t FColorOffOpacity = 255;
    int FAngle = 0;
    // A FormatFloat pattern: 7.5 gives 007.50 in the web control's image text.
    std::string FFormat = "000.00";
    // In this notation nn stands for minutes, since mm is the month.
    std::string FTimeFormat = "hh:nn:ss";
    // The constructor replaces this zero with the current time.
    TDateTime FTimeValue = 0;
    // vtNormal shows FValue with FFormat; the web control's image text treats any other type as a
    // time.
    TIWAdvSmoothLedLabelValueType FValueType = vtNormal;
};

// The drawing label for LED values: size, caption, fill and transparency come from the base, the
// painting and the pass counter from here.
class TIWAdvSmoothLedLabel : public TSmoothLabelObject<TIWAdvSmoothLedLabelCaption> {
public:
    static constexpr std::uint32_t kVersionNr = 0x01010002;
    static constexpr int kDefaultWidth = 200, kDefaultHeight = 50;

    // Starts opaque, so the fill is painted behind the characters.
    TIWAdvSmoothLedLabel() : TSmoothLabelObject(kDefaultWidth, kDefaultHeight, false) {}
    std::string ClassName() const override { return "TIWAdvSmoothLedLabel"; }

    // Does nothing when either side is zero or less. Otherwise it raises the count by one.
    void DrawLedLabel(TCanvas& ACanvas);
    // Drawn on an opaque bitmap of the label's size, stretched to
    // ImageWidth x ImageHeight, then encoded.
    Status SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                       int ImageQualityPercentage);

    std::string Version() const { return VersionText(kVersionNr); }
    // Finished drawing passes.
    int Getcount() const { return FCount; }
    // True while DrawLedLabel is at work, so code called from within the drawing can tell.
    bool IsPainting() const { return FPainting; }

private:
    // Saving adds to it as well, because SaveToImage draws through DrawLedLabel.
    int FCount = 0;
    bool FPainting = false;
};

}  // namespace qor
