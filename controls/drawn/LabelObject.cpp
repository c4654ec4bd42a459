/*
 * Paints a label's text into a bitmap or onto a canvas and keeps the caption settings it is
 * painted with. A changed caption setting, font or picture goes to the owning drawing object,
 * which fires its own OnChange. SaveToImage hands DrawLabel to the shared image writer. DrawLabel
 * fills the background, measures the text, places it by the caption's location, picks a brush and
 * draws. It reads the settings afresh on each pass, so nothing has to be prepared beforehand.
 */
#include "controls/drawn/LabelObject.h"

#include "platform/rtl/Streams.h"

namespace qor {

// ---- Caption ------------------------------------------------------------------------

TIWAdvSmoothLabelCaption::TIWAdvSmoothLabelCaption(TDrawnObject* AOwner)
    : FOwner(AOwner), FPicture(std::make_unique<TAdvGDIPPicture>()), FFont(std::make_unique<TFont>()) {
    // The size is set before the hooks are attached, so giving the font its default does not count
    // as a change.
    FFont->SetSize(kDefaultFontSize);
    FFont->OnChange = [this](TFont&) { Changed(); };
    FPicture->OnChange = [this](TGraphic&) { Changed(); };
}

TIWAdvSmoothLabelCaption::~TIWAdvSmoothLabelCaption() = default;

// Font, picture and property setters all end here. With a null owner the report is dropped, which
// is how Assign keeps quiet while it copies.
void TIWAdvSmoothLabelCaption::Changed() {
    if (FOwner) FOwner->Changed();
}

// The copy is reported through the picture's own OnChange hook, so nothing more is called here.
// Assigning the held picture to itself does nothing.
void TIWAdvSmoothLabelCaption::SetPicture(const TAdvGDIPPicture& value) {
    if (&value != FPicture.get()) FPicture->Assign(value);
}

void TIWAdvSmoothLabelCaption::SetFont(const TFont& value) {
    if (&value != FFont.get()) FFont->Assign(value);
}

// A source of another type, or the caption itself, is ignored without a report. The owner and the
// OnChange handler stay those of this caption.
void TIWAdvSmoothLabelCaption::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothLabelCaption*>(&Source);
    if (!s || s == this) return;
    TDrawnObject* owner = FOwner;
    // One change for the whole copy.
    FOwner = nullptr;
    FLocation = s->FLocation;
    FLeft = s->FLeft;
    FTop = s->FTop;
    FStartColor = s->FStartColor;
    FEndColor = s->FEndColor;
    FGradientType = s->FGradientType;
    FHatchStyle = s->FHatchStyle;
    FStartOpacity = s->FStartOpacity;
    FEndOpacity = s->FEndOpacity;
    // The picture and font hooks may fire during these copies, and they find FOwner null until it
    // is put back below.
    FPicture->Assign(*s->FPicture);
    FText = s->FText;
    FFont->Assign(*s->FFont);
    FOwner = owner;
    // Reported even when every copied value equals the old one.
    Changed();
}

// ---- Label ----------------------------------------------------------------------------

void TIWAdvSmoothLabel::AssignOwn(const TSmoothLabelObject& Source) {
    // Written straight to the field, not through SetWordWrap, because the base's Assign fires the
    // one change after this returns.
    FWordWrap = static_cast<const TIWAdvSmoothLabel&>(Source).FWordWrap;
}

// The two unnamed sizes are not used: the image takes the label's own width and height, so a
// caller wanting another size must set it on the label first.
Status TIWAdvSmoothLabel::SaveToImage(const std::string& Filename, int, int, TImageType ImageType,
                                      int ImageQualityPercentage) {
    return SaveDrawingToImage(Filename, Width(), Height(), ImageType, ImageQualityPercentage,
                              [this](TGPBitmap& bitmap) { DrawLabel(nullptr, &bitmap, true); });
}

void TIWAdvSmoothLabel::DrawLabel(TCanvas* ACanvas, TGPImage* Image, bool UseImage) {
    // The drawing rectangle is one less than the label each way, so a side of 1 would leave it
    // nothing to draw in.
    if (Width() <= 1 || Height() <= 1) return;
    std::unique_ptr<TGPGraphics> g =
        UseImage ? std::make_unique<TGPGraphics>(Image) : std::make_unique<TGPGraphics>(ACanvas);
    // A 280 x 50 label gives a rectangle of 279 x 49.
    TGPRectF R{0, 0, float(Width() - 1), float(Height() - 1)};
    // The fill returns the rectangle that is left for the text, and the placement below uses its
    // width and height. A transparent label skips this and keeps the full rectangle.
    if (!Transparent()) R = Fill().Fill(g.get(), R, 255, 255, 255, 255, 255);
    const TIWAdvSmoothLabelCaption& c = Caption();
    const std::string& text = c.Text();
    if (text.empty()) return;

    const std::unique_ptr<TGPFont> font = g->MakeFont(c.Font());
    TGPStringFormat format(FWordWrap ? 0 : StringFormatFlagsNoWrap, 0);
    TGPRectF measured;
    // Measured with the same font, format and rectangle the label is drawn from, so the placement
    // and the gradients fit the text as it will appear.
    g->MeasureString(text, -1, font.get(), R, &format, measured);
    const double tw = measured.Width, th = measured.Height;
    const double W = R.Width, H = R.Height;
    double x = 0, y = 0;
    // With W 279, H 49 and a text of 100 x 29, the centre is x 89.5, y 10 and the bottom right is
    // x 179, y 20. A text wider than W gives a negative x when centred or right-aligned: 299 wide
    // and centred starts at -10.
    switch (c.Location()) {
        case plTopLeft:
            break;
        case plTopCenter:
            x = (W - tw) / 2;
            break;
        case plTopRight:
            x = W - tw;
            break;
        case plCenterLeft:
            y = (H - th) / 2;
            break;
        case plCenterCenter:
            x = (W - tw) / 2, y = (H - th) / 2;
            break;
        case plCenterRight:
            x = W - tw, y = (H - th) / 2;
            break;
        case plBottomLeft:
            y = H - th;
            break;
        case plBottomCenter:
            x = (W - tw) / 2, y = H - th;
            break;
        case plBottomRight:
            x = W - tw, y = H - th;
            break;
        case plCustom:
            x = c.Left(), y = c.Top();
            break;
    }
    const ARGB start = MakeColorWithAlpha(c.OpacityStart(), c.ColorStart());
    // An end colour of clNone turns a gradient into the plain start colour, with the start opacity
    // too.
    const ARGB end = c.ColorEnd() == clNone ? start : MakeColorWithAlpha(c.OpacityEnd(), c.ColorEnd());
    g->SetTextRenderingHint(TextRenderingHintAntiAlias);

    const TGPPointF topLeft{float(x), float(y)};
    // The stream and the texture are declared outside the switch so that they are still there when
    // DrawString uses the brush. Being declared after the stream, the texture is destroyed before
    // it.
    std::unique_ptr<TGPBrush> brush;
    std::unique_ptr<TMemoryStream> pictureStream;
    std::unique_ptr<TGPImage> texture;
    // The gradients run over the measured text, not the whole label. For a 100 x 29 text at 89.5,
    // 10, the forward diagonal goes from (89.5, 10) to (189.5, 39) and the backward one from
    // (189.5, 10) to (89.5, 39).
    switch (c.GradientType()) {
        case gtSolid:
            brush = std::make_unique<TGPSolidBrush>(start);
            break;
        case gtVertical:
            brush = std::make_unique<TGPLinearGradientBrush>(topLeft, TGPPointF{float(x), float(y + th)}, start, end);
            break;
        case gtHorizontal:
            brush = std::make_unique<TGPLinearGradientBrush>(topLeft, TGPPointF{float(x + tw), float(y)}, start, end);
            break;
        case gtForwardDiagonal:
            brush =
                std::make_unique<TGPLinearGradientBrush>(topLeft, TGPPointF{float(x + tw), float(y + th)}, start, end);
            break;
        case gtBackwardDiagonal:
            brush = std::make_unique<TGPLinearGradientBrush>(TGPPointF{float(x + tw), float(y)},
                                                             TGPPointF{float(x), float(y + th)}, start, end);
            break;
        case gtHatch:
            brush = std::make_unique<TGPHatchBrush>(c.HatchStyle(), start, end);
            break;
        case gtTexture:
            if (!c.Picture().Empty()) {
                pictureStream = std::make_unique<TMemoryStream>();
                c.Picture().SaveToStream(pictureStream.get());
                // Writing leaves the stream at its end, and the image has to read from the start.
                pictureStream->Seek(0, soBeginning);
                TFixedStreamAdapter adapter(*pictureStream);
                texture = std::make_unique<TGPImage>(&adapter);
                brush = std::make_unique<TGPTextureBrush>(texture.get(), WrapModeTile);
            }
            break;
        default:
            break;
    }
    // An empty picture under gtTexture, or a gradient type without a case above, leaves no brush:
    // the fill stays and no text is drawn.
    if (!brush) return;
    // The layout rectangle begins at the text and takes what is left of R: x 89.5 in a width of
    // 279 leaves 189.5.
    g->DrawString(text, -1, font.get(), TGPRectF{float(x), float(y), float(R.Width - x), float(R.Height - y)}, &format,
                  brush.get());
}

}  // namespace qor
