/*
 * Draws a label on the server and shows it as an image. The look set by callers is held in a
 * separate appearance object; ApplyAppearance copies it, with the control's current size, into the
 * drawing label, and SaveDrawing writes that label to an image file. Changes to the fill, the
 * appearance's setters and the drawing label all lead to LabelChanged.
 */
#include "controls/drawn/iwLabel.h"

namespace qor {

TQorSmoothLabelAppearance::TQorSmoothLabelAppearance(TQorSmoothLabel* AIWOwner, TIWAdvSmoothLabel* ADrawing)
    : FIWOwner(AIWOwner),
      FCaption(std::make_unique<TIWAdvSmoothLabelCaption>(ADrawing)),
      FFill(std::make_unique<TIWGDIPFILL>()) {
    FFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
}

TQorSmoothLabelAppearance::~TQorSmoothLabelAppearance() = default;

void TQorSmoothLabelAppearance::Changed() {
    if (FIWOwner) FIWOwner->LabelChanged();
}

void TQorSmoothLabelAppearance::SetCaption(const TIWAdvSmoothLabelCaption& value) {
    // Assigning the caption to itself skips the copy but still reports a change.
    if (&value != FCaption.get()) FCaption->Assign(value);
    Changed();
}

void TQorSmoothLabelAppearance::SetFill(const TIWGDIPFILL& value) {
    if (&value != FFill.get()) FFill->Assign(value);
    Changed();
}

void TQorSmoothLabelAppearance::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    Changed();
}

TQorSmoothLabel::TQorSmoothLabel() : FLabel(std::make_unique<TIWAdvSmoothLabel>()) {
    FLabel->OnChange = [this](TPersistent&) { LabelChanged(); };
    FAppearance = std::make_unique<TQorSmoothLabelAppearance>(this, FLabel.get());
    TakeDrawingSize(FLabel->Width(), FLabel->Height());
}

TQorSmoothLabel::~TQorSmoothLabel() {
    // The appearance goes first, as its caption was built with a pointer to FLabel.
    FAppearance.reset();
    FLabel.reset();
}

void TQorSmoothLabel::SetAppearance(const TQorSmoothLabelAppearance& value) {
    if (&value == FAppearance.get()) return;
    // The qualified name runs the base class's Assign directly, without virtual dispatch.
    FAppearance->TPersistent::Assign(value);
    LabelChanged();
}

void TQorSmoothLabel::ApplyAppearance() {
    FLabel->SetWidth(Width());
    FLabel->SetHeight(Height());
    FLabel->SetTransparent(FAppearance->Transparent());
    FLabel->Caption().Assign(FAppearance->Caption());
    FLabel->Fill().Assign(FAppearance->Fill());
}

Status TQorSmoothLabel::SaveDrawing(const std::string& path) {
    return FLabel->SaveToImage(path, Width(), Height(), FImageType, FImageQuality);
}

std::unique_ptr<TIWHTMLTag> TQorSmoothLabel::RenderHTML(TIWBaseHTMLComponentContext&) {
    return ImageTag(ImageURL(SaveImageToCache()), false);
}

}  // namespace qor
