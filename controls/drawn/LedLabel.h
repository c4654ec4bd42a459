#pragma once
// The LED label web control: a server-drawn LED number or time shown as one
// IMG.
#include "controls/drawn/LabelControl.h"
#include "controls/drawn/LedLabelObject.h"

namespace qor {

class TQorSmoothLEDLabelAppearance : public TQorSmoothLabelAppearanceT<TIWAdvSmoothLedLabel> {
public:
    using TQorSmoothLabelAppearanceT::TQorSmoothLabelAppearanceT;
    std::string ClassName() const override { return "TQorSmoothLEDLabelAppearance"; }
};

class TQorSmoothLEDLabel : public TQorSmoothLabelControlT<TIWAdvSmoothLedLabel, TQorSmoothLEDLabelAppearance> {
public:
    void LEDLabelChanged() { ControlChanged(); }

protected:
    std::string AsyncTypeName() const override { return "TQorSmoothLEDLabel"; }
};

}  // namespace qor
