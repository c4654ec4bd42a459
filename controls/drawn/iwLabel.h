#pragma once
// The smooth label web control: a server-drawn label shown as one IMG.
#include <memory>
#include <string>

#include "controls/drawn/IWAdvSmoothLabel.h"
#include "controls/drawn/IWSmoothControl.h"

namespace qor {

class TQorSmoothLabel;

// The published look of a web label, copied into its drawing label before
// every render.
class TQorSmoothLabelAppearance : public TPersistent {
public:
    TQorSmoothLabelAppearance(TQorSmoothLabel* AIWOwner, TIWAdvSmoothLabel* ADrawing);
    ~TQorSmoothLabelAppearance() override;
    std::string ClassName() const override { return "TQorSmoothLabelAppearance"; }

    TIWAdvSmoothLabelCaption& Caption() const { return *FCaption; }
    void SetCaption(const TIWAdvSmoothLabelCaption& value);
    TIWGDIPFILL& Fill() const { return *FFill; }
    void SetFill(const TIWGDIPFILL& value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

private:
    void Changed();

    TQorSmoothLabel* FIWOwner;
    bool FTransparent = false;
    std::unique_ptr<TIWAdvSmoothLabelCaption> FCaption;
    std::unique_ptr<TIWGDIPFILL> FFill;
};

class TQorSmoothLabel : public TQorSmoothControl {
public:
    TQorSmoothLabel();
    ~TQorSmoothLabel() override;

    TQorSmoothLabelAppearance& Appearance() const { return *FAppearance; }
    // The Appearance defines no copy of its own: another one is refused.
    void SetAppearance(const TQorSmoothLabelAppearance& value);
    TIWAdvSmoothLabel& Drawing() const { return *FLabel; }

    void ApplyAppearance() override;
    void LabelChanged() { ControlChanged(); }
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

protected:
    Status SaveDrawing(const std::string& path) override;
    std::string AsyncTypeName() const override { return "TQorSmoothLabel"; }

private:
    std::unique_ptr<TIWAdvSmoothLabel> FLabel;
    std::unique_ptr<TQorSmoothLabelAppearance> FAppearance;
};

}  // namespace qor
