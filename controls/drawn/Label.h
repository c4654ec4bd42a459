#pragma once
// The smooth label web control: a server-drawn line of text shown as one IMG.
#include "controls/drawn/LabelControl.h"
#include "controls/drawn/LabelObject.h"

namespace qor {

class TQorSmoothLabelAppearance : public TQorSmoothLabelAppearanceT<TIWAdvSmoothLabel> {
public:
    using TQorSmoothLabelAppearanceT::TQorSmoothLabelAppearanceT;
    std::string ClassName() const override { return "TQorSmoothLabelAppearance"; }
};

class TQorSmoothLabel : public TQorSmoothLabelControlT<TIWAdvSmoothLabel, TQorSmoothLabelAppearance> {
public:
    void LabelChanged() { ControlChanged(); }

protected:
    std::string AsyncTypeName() const override { return "TQorSmoothLabel"; }
};

}  // namespace qor
