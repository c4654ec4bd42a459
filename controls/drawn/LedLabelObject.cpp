/*
 * Draws a number or a time as LED characters and saves the picture through a bitmap. Caption
 * setters report first to the caption's own handler and then to the drawing object. DrawLedLabel
 * passes the caption's settings to the shared LED text routine, while SaveToImage has it paint at
 * the label's size, then stretches and encodes the result. A counter and a painting flag follow
 * the drawing passes.
 */
#include "controls/drawn/LedLabelObject.h"

#include "platform/rtl/DateUtils.h"

namespace qor {

// ---- Caption --------------------------------------------------------------------------

TIWAdvSmoothLedLabelCaption::TIWAdvSmoothLedLabelCaption(TDrawnObject* AOwner)
    : FOwner(AOwner), FPicture(std::make_unique<TAdvGDIPPicture>()), FTimeValue(Now()) {
    // The time value starts at the moment of creation, not at the zero given in the class.
    FPicture->OnChange = [this](TGraphic&) { Changed(); };
}

TIWAdvSmoothLedLabelCaption::~TIWAdvSmoothLedLabelCaption() = default;

// The caption's handler runs before the owner is told, so it sees the new value before the label's
// listener does.
void TIWAdvSmoothLedLabelCaption::Changed() {
    if (OnChange) OnChange(*this);
    if (FOwner) FOwner->Changed();
}

void TIWAdvSmoothLedLabelCaption::SetPicture(const TAdvGDIPPicture& value) {
    if (&value != FPicture.get()) FPicture->Assign(value);
}

// A source of another type, or the caption itself, changes and reports nothing. Owner and OnChange
// are not copied.
void TIWAdvSmoothLedLabelCaption::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothLedLabelCaption*>(&Source);
    if (!s || s == this) return;
    FLeft = s->FLeft;
    FTop = s->FTop;
    FStartColor = s->FStartColor;
    FEndColor = s->FEndColor;
    FGradientType = s->FGradientType;
    FHatchStyle = s->FHatchStyle;
    FStartOpacity = s->FStartOpacity;
    FEndOpacity = s->FEndOpacity;
    {
        // The copy reports one change, at its end.
        auto hook = std::move(FPicture->OnChange);
        // A moved-from std::function may still hold something, so the hook is cleared explicitly
        // before the picture is copied.
        FPicture->OnChange = nullptr;
        FPicture->Assign(*s->FPicture);
        FPicture->OnChange = std::move(hook);
    }
    FValue = s->FValue;
    FColorOff = s->FColorOff;
    FColorOffOpacity = s->FColorOffOpacity;
    FAngle = s->FAngle;
    FFormat = s->FFormat;
    FTimeFormat = s->FTimeFormat;
    FTimeValue = s->FTimeValue;
    FValueType = s->FValueType;
    Changed();
}

// ---- Label ---------------------------------------------------------------------------------

void TIWAdvSmoothLedLabel::DrawLedLabel(TCanvas& ACanvas) {
    // An empty label returns before the flag and the counter are touched, so it does not count as
    // a pass.
    if (Height() <= 0 || Width() <= 0) return;
    FPainting = true;
    {
        // The inner block ends the graphics object's life before the pass is marked as finished
        // and counted.
        TGPGraphics g(&ACanvas);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        if (!Transparent())
            Fill().Fill(&g, TGPRectF{0, 0, float(Width() - 1), float(Height() - 1)}, 255, 255, 255, 255, 255);
        const TIWAdvSmoothLedLabelCaption& c = Caption();
        // For a 200 x 50 label the characters get the full 200 x 50, while the fill gets 199 x 49.
        // Number and time are both handed over, together with the value type.
        DrawLedText(g, TGPRectF{0, 0, float(Width()), float(Height())}, c.ValueType(), c.Format(), c.TimeFormat(),
                    c.Value(), c.TimeValue(), c.ColorOff(), c.ColorOffOpacity(), c.ColorStart(), c.ColorEnd(),
                    c.OpacityStart(), c.OpacityEnd(), c.GradientType(), c.Angle(), c.HatchStyle(), &c.Picture());
    }
    FPainting = false;
    ++FCount;
}

Status TIWAdvSmoothLedLabel::SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight,
                                         TImageType ImageType, int ImageQualityPercentage) {
    // Refused before anything is drawn or written.
    if (Width() <= 0 || Height() <= 0 || ImageWidth <= 0 || ImageHeight <= 0) return Status::InvalidParameter;
    TBitmap drawn(Width(), Height());
    DrawLedLabel(drawn.Canvas());
    // Enlarging scales the finished pixels and does not redraw the characters: a 200 x 50 label
    // saved at 400 x 100 is drawn once and doubled.
    TBitmap stretched(ImageWidth, ImageHeight);
    stretched.Canvas().StretchDraw(Rect(0, 0, ImageWidth, ImageHeight), drawn);
    const std::unique_ptr<TMemoryStream> stream = BitmapToHGlobalStream(stretched);
    // The image reads from the stream's current position, so it is rewound first. The stream is
    // declared before the image and so outlives it.
    stream->Seek(0, soBeginning);
    TGPImage image(stream.get());
    const TQualityEncoderParameters params(ImageQualityPercentage);
    return image.Save(Filename, FindEncoderClsid(ImageType), &params);
}

}  // namespace qor
