#pragma once
// The LED label web control: a server-drawn label shown as one IMG.
#include <memory>
#include <string>

#include "controls/drawn/IWAdvSmoothLedLabel.h"
#include "controls/drawn/IWSmoothControl.h"

namespace qor {

class TQorSmoothLEDLabel;

// The published look of a web label, copied into its drawing LED label before
// every render.
class TQorSmoothLEDLabelAppearance : public TPersistent {
public:
    TQorSmoothLEDLabelAppearance(TQorSmoothLEDLabel* AIWOwner, TIWAdvSmoothLedLabel* ADrawing);
    ~TQorSmoothLEDLabelAppearance() override;
    std::string ClassName() const override { return "TQorSmoothLEDLabelAppearance"; }

    TIWAdvSmoothLedLabelCaption& Caption() const { return *FCaption; }
    void SetCaption(const TIWAdvSmoothLedLabelCaption& value);
    TIWGDIPFILL& Fill() const { return *FFill; }
    void SetFill(const TIWGDIPFILL& value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

private:
    void Changed();

    TQorSmoothLEDLabel* FIWOwner;
    bool FTransparent = false;
    std::unique_ptr<TIWAdvSmoothLedLabelCaption> FCaption;
    std::unique_ptr<TIWGDIPFILL> FFill;
};

class TQorSmoothLEDLabel : public TQorSmoothControl {
public:
    TQorSmoothLEDLabel();
    ~TQorSmoothLEDLabel() override;

    TQorSmoothLEDLabelAppearance& Appearance() const { return *FAppearance; }
    // The Appearance defines no copy of its own: another one is refused.
    void SetAppearance(const TQorSmoothLEDLabelAppearance& value);
    TIWAdvSmoothLedLabel& Drawing() const { return *FLEDLabel; }

    void ApplyAppearance() override;
    void LEDLabelChanged() { ControlChanged(); }
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

protected:
    Status SaveDrawing(const std::string& path) override;
    std::string AsyncTypeName() const override { return "TQorSmoothLEDLabel"; }

private:
    std::unique_ptr<TIWAdvSmoothLedLabel> FLEDLabel;
    std::unique_ptr<TQorSmoothLEDLabelAppearance> FAppearance;
};

}  // namespace qor
