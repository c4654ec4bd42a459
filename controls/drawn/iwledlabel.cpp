/*
 * Shows an LED label as an image drawn on the server. ApplyAppearance has to bring size,
 * transparency, caption and fill into the drawing object before SaveDrawing runs, since that saves
 * from the drawing object and not from the appearance. The setters and the change handlers of the
 * fill and the drawing object meet in LEDLabelChanged.
 */
#include "controls/drawn/iwledlabel.h"

namespace qor {

TQorSmoothLEDLabelAppearance::TQorSmoothLEDLabelAppearance(TQorSmoothLEDLabel* AIWOwner, TIWAdvSmoothLedLabel* ADrawing)
    : FIWOwner(AIWOwner),
      FCaption(std::make_unique<TIWAdvSmoothLedLabelCaption>(ADrawing)),
      FFill(std::make_unique<TIWGDIPFILL>()) {
    // Changes made straight through Fill() are reported by this handler, without a call to
    // SetFill.
    FFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
}

TQorSmoothLEDLabelAppearance::~TQorSmoothLEDLabelAppearance() = default;

void TQorSmoothLEDLabelAppearance::Changed() {
    if (FIWOwner) FIWOwner->LEDLabelChanged();
}

void TQorSmoothLEDLabelAppearance::SetCaption(const TIWAdvSmoothLedLabelCaption& value) {
    if (&value != FCaption.get()) FCaption->Assign(value);
    Changed();
}

void TQorSmoothLEDLabelAppearance::SetFill(const TIWGDIPFILL& value) {
    if (&value != FFill.get()) FFill->Assign(value);
    Changed();
}

void TQorSmoothLEDLabelAppearance::SetTransparent(bool value) {
    // Setting the same value again reports no change, unlike the two setters above.
    if (value == FTransparent) return;
    FTransparent = value;
    Changed();
}

TQorSmoothLEDLabel::TQorSmoothLEDLabel() : FLEDLabel(std::make_unique<TIWAdvSmoothLedLabel>()) {
    FLEDLabel->OnChange = [this](TPersistent&) { LEDLabelChanged(); };
    // FLEDLabel must exist by now, because the appearance passes its raw pointer to the caption.
    FAppearance = std::make_unique<TQorSmoothLEDLabelAppearance>(this, FLEDLabel.get());
    TakeDrawingSize(FLEDLabel->Width(), FLEDLabel->Height());
}

TQorSmoothLEDLabel::~TQorSmoothLEDLabel() {
    FAppearance.reset();
    FLEDLabel.reset();
}

void TQorSmoothLEDLabel::SetAppearance(const TQorSmoothLEDLabelAppearance& value) {
    if (&value == FAppearance.get()) return;
    FAppearance->TPersistent::Assign(value);
    LEDLabelChanged();
}

void TQorSmoothLEDLabel::ApplyAppearance() {
    // The size comes from the web control and replaces the drawing's own, which the constructor
    // handed to TakeDrawingSize.
    FLEDLabel->SetWidth(Width());
    FLEDLabel->SetHeight(Height());
    FLEDLabel->SetTransparent(FAppearance->Transparent());
    FLEDLabel->Caption().Assign(FAppearance->Caption());
    FLEDLabel->Fill().Assign(FAppearance->Fill());
}

Status TQorSmoothLEDLabel::SaveDrawing(const std::string& path) {
    return FLEDLabel->SaveToImage(path, Width(), Height(), FImageType, FImageQuality);
}

std::unique_ptr<TIWHTMLTag> TQorSmoothLEDLabel::RenderHTML(TIWBaseHTMLComponentContext&) {
    return ImageTag(ImageURL(SaveImageToCache()), false);
}

}  // namespace qor
