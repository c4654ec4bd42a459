/*
 * Declares the caption settings and the label that paints them. A setter on the caption reports to
 * the drawing object given at construction, whose OnChange the web control listens to. The web
 * control's Appearance holds a second caption of this type with the same drawing label as owner,
 * and copies it into the label's own caption before drawing.
 */
#pragma once
// The smooth label drawing object: one line of text painted with a solid,
// gradient, hatch or picture brush over an optional fill.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/drawn/Drawing.h"
#include "controls/drawn/LabelObjectBase.h"
#include "platform/graphics/Graphics.h"

namespace qor {

// The first nine place the measured text within the label; plCustom takes the caption's Left and
// Top as they are.
enum TIWAdvSmoothLabelLocation : std::uint8_t {
    plTopLeft,
    plTopCenter,
    plTopRight,
    plCenterLeft,
    plCenterCenter,
    plCenterRight,
    plBottomLeft,
    plBottomCenter,
    plBottomRight,
    plCustom
};

// The text of a label and how it is painted. It owns its picture and font but not the drawing
// object it reports to, which must outlive it or at least its last change.
class TIWAdvSmoothLabelCaption : public TPersistent {
public:
    static constexpr TColor kDefaultColorStart = 0xFFE09F;
    static constexpr TColor kDefaultColorEnd = 0x754F00;
    static constexpr int kDefaultFontSize = 20;

    explicit TIWAdvSmoothLabelCaption(TDrawnObject* AOwner);
    ~TIWAdvSmoothLabelCaption() override;
    std::string ClassName() const override { return "TIWAdvSmoothLabelCaption"; }
    void Assign(const TPersistent& Source) override;

// Makes a getter returning a copy and a setter that reports only a real change: setting Left to 5
// twice reports once. Opacities are one byte wide, so an int of 256 arrives as 0.
#define QOR_CAPTION_PROPERTY(Type, Name, Field) \
    Type Name() const { return Field; }         \
    void Set##Name(const Type& value) {         \
        if (Field == value) return;             \
        Field = value;                          \
        Changed();                              \
    }
    QOR_CAPTION_PROPERTY(TAdvGradientType, GradientType, FGradientType)
    QOR_CAPTION_PROPERTY(TIWAdvSmoothLabelLocation, Location, FLocation)
    QOR_CAPTION_PROPERTY(TColor, ColorEnd, FEndColor)
    QOR_CAPTION_PROPERTY(qor::HatchStyle, HatchStyle, FHatchStyle)
    QOR_CAPTION_PROPERTY(std::uint8_t, OpacityStart, FStartOpacity)
    QOR_CAPTION_PROPERTY(std::string, Text, FText)
    QOR_CAPTION_PROPERTY(int, Top, FTop)
    QOR_CAPTION_PROPERTY(int, Left, FLeft)
    QOR_CAPTION_PROPERTY(std::uint8_t, OpacityEnd, FEndOpacity)
    QOR_CAPTION_PROPERTY(TColor, ColorStart, FStartColor)
#undef QOR_CAPTION_PROPERTY

    TAdvGDIPPicture& Picture() const { return *FPicture; }
    // Copies the content into the held picture, so a reference got from Picture() stays valid. The
    // same goes for SetFont and Font().
    void SetPicture(const TAdvGDIPPicture& value);
    TFont& Font() const { return *FFont; }
    void SetFont(const TFont& value);

    // Stored only: the caption reports its changes to its label.
    TDrawnNotifyEvent OnChange;

private:
    void Changed();

    // Not owned. Null while Assign copies, which mutes the reports.
    TDrawnObject* FOwner;
    TAdvGradientType FGradientType = gtVertical;
    TIWAdvSmoothLabelLocation FLocation = plCenterCenter;
    std::unique_ptr<TAdvGDIPPicture> FPicture;
    TColor FEndColor = kDefaultColorEnd;
    qor::HatchStyle FHatchStyle = HatchStyleHorizontal;
    std::unique_ptr<TFont> FFont;
    std::uint8_t FStartOpacity = 255;
    // With an empty text the label draws its fill at most.
    std::string FText;
    // FTop and FLeft place the text only when the location is plCustom.
    int FTop = 0;
    int FLeft = 0;
    std::uint8_t FEndOpacity = 255;
    TColor FStartColor = kDefaultColorStart;
};

// The drawing label itself: the base holds size, caption, fill and transparency, and this class
// adds word wrap and the painting.
class TIWAdvSmoothLabel : public TSmoothLabelObject<TIWAdvSmoothLabelCaption> {
public:
    static constexpr std::uint32_t kVersionNr = 0x01010001;
    static constexpr int kDefaultWidth = 280, kDefaultHeight = 50;

    // Starts transparent, so no fill is painted until SetTransparent(false). The web control
    // copies its Appearance's flag over this, and that one starts as false.
    TIWAdvSmoothLabel() : TSmoothLabelObject(kDefaultWidth, kDefaultHeight, true) {}
    std::string ClassName() const override { return "TIWAdvSmoothLabel"; }

    // On a canvas, or (UseImage) into the image.
    void DrawLabel(TCanvas* ACanvas, TGPImage* Image, bool UseImage);
    // ImageWidth and ImageHeight have no effect: the image has the label's own size.
    Status SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                       int ImageQualityPercentage);

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { Store(FWordWrap, value); }
    std::string Version() const { return VersionText(kVersionNr); }

protected:
    // Called by the base's Assign after the shared settings are copied and before the change is
    // reported.
    void AssignOwn(const TSmoothLabelObject& Source) override;

private:
    bool FWordWrap = false;
};

}  // namespace qor
