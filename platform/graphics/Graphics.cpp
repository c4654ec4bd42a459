/*
 * Draws, loads and saves pictures on an RGBA raster, and tells listeners when a bitmap or font
 * changes. Every drawing path ends in the raster StretchDraw, which scales, clips and blends; a
 * TBitmap reaches it through its virtual Draw, with its key colour made transparent first. File
 * loading and saving open a stream and hand it to the graphic's stream methods. A bitmap without
 * pixels has no canvas, and the code here tests for that before touching pixels.
 */
#include "platform/graphics/Graphics.h"

#include <algorithm>

#include "platform/rtl/Streams.h"

namespace qor {

// Clipping limits the loops, but source positions are still measured from the unclipped rectangle,
// so a partly hidden picture keeps its scale. Two source columns over four pixels are read as 0,
// 0, 1, 1.
void TCanvas::StretchDraw(const TRect& rect, const TRasterImage& image) {
    if (image.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
    const int x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, bitmap_.Width);
    const int y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, bitmap_.Height);
    for (int y = y0; y < y1; ++y) {
        const int sy = int(std::int64_t(y - rect.Top) * image.Height / rect.Height());
        for (int x = x0; x < x1; ++x) {
            const int sx = int(std::int64_t(x - rect.Left) * image.Width / rect.Width());
            const std::uint8_t* s = image.Pixel(sx, sy);
            std::uint8_t* d = bitmap_.Pixel(x, y);
            const unsigned a = s[3];
            // Adding 127 rounds the division: 200 at alpha 128 over 100 gives 38427 / 255 = 150.
            for (int c = 0; c < 3; ++c) d[c] = std::uint8_t((s[c] * a + d[c] * (255 - a) + 127) / 255);
            d[3] = std::uint8_t(a + (d[3] * (255 - a) + 127) / 255);
        }
    }
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
    graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) { graphic.Draw(*this, rect); }

void TGraphic::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const std::string& FileName) const {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TGraphic::Changed() {
    if (OnChange) OnChange(*this);
}

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

void TBitmap::Assign(const TPersistent& Source) {
    const auto* other = dynamic_cast<const TBitmap*>(&Source);
    if (!other) return TGraphic::Assign(Source);
    // The pixels are copied, not shared. OnChange is not taken over; this bitmap's own handler is
    // called.
    FCanvas = other->FCanvas ? std::make_unique<TCanvas>(*other->FCanvas) : nullptr;
    FTransparent = other->FTransparent;
    FTransparentMode = other->FTransparentMode;
    FTransparentColor = other->FTransparentColor;
    Changed();
}

TCanvas& TBitmap::Canvas() {
    if (!FCanvas) throw EInvalidGraphic("Bitmap image has no pixels");
    return *FCanvas;
}

void TBitmap::SetSize(int width, int height) {
    // Setting the present size is no change and fires no event.
    if (width == Width() && height == Height()) return;
    if (width <= 0 || height <= 0) {
        FCanvas.reset();
    } else {
        // The new canvas is filled before it replaces the old one. Going from 10x10 to 6x20 keeps
        // the left 6 pixels of the first 10 rows and leaves rows 10 to 19 white.
        auto canvas = std::make_unique<TCanvas>(width, height);
        std::fill(canvas->Bitmap().Pixels.begin(), canvas->Bitmap().Pixels.end(), std::uint8_t(255));
        // What the old pixels cover stays.
        if (FCanvas) {
            const TRasterImage& old = FCanvas->Bitmap();
            for (int y = 0; y < std::min(height, old.Height); ++y)
                std::copy_n(old.Pixel(0, y), std::size_t(std::min(width, old.Width)) * 4, canvas->Bitmap().Pixel(0, y));
        }
        FCanvas = std::move(canvas);
    }
    Changed();
}

TColor TBitmap::TransparentColor() const {
    // Without pixels there is no corner to sample, so the stored colour is returned in automatic
    // mode too.
    if (FTransparentMode == tmFixed || !FCanvas) return FTransparentColor;
    const TRasterImage& b = FCanvas->Bitmap();
    const std::uint8_t* p = b.Pixel(0, b.Height - 1);
    return RGB(p[0], p[1], p[2]);
}

void TBitmap::SetTransparentColor(TColor value) {
    FTransparentColor = value;
    FTransparentMode = tmFixed;
}

void TBitmap::Draw(TCanvas& ACanvas, const TRect& Rect) {
    if (!FCanvas) return;
    if (!FTransparent) return ACanvas.StretchDraw(Rect, FCanvas->Bitmap());
    // Keying works on a copy, so the bitmap's own pixels stay opaque.
    TRasterImage keyed = FCanvas->Bitmap();
    const TColor key = ColorToRGB(TransparentColor());
    for (std::size_t i = 0; i < keyed.Pixels.size(); i += 4) {
        std::uint8_t* p = &keyed.Pixels[i];
        if (RGB(p[0], p[1], p[2]) == key) p[3] = 0;
    }
    ACanvas.StretchDraw(Rect, keyed);
}

void TBitmap::LoadFromStream(TStream* Stream) {
    if (!Stream) return;
    Stream->SetPosition(0);
    // Decoding comes first: if it throws, the old picture is still in place and no event has
    // fired.
    const TDecodedImage decoded = DecodeImage(Stream->ReadBytes(Stream->Size()));
    auto canvas = std::make_unique<TCanvas>(decoded.Image.Width, decoded.Image.Height);
    canvas->Bitmap() = decoded.Image;
    // A bitmap's pixels are opaque: what was transparent lies on white.
    for (std::size_t i = 0; i < canvas->Bitmap().Pixels.size(); i += 4) {
        std::uint8_t* p = &canvas->Bitmap().Pixels[i];
        const unsigned a = p[3];
        // Black at alpha 128 becomes 127, a mid grey.
        for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((p[c] * a + 255 * (255 - a) + 127) / 255);
        p[3] = 255;
    }
    FCanvas = std::move(canvas);
    Changed();
}

void TBitmap::SaveToStream(TStream* Stream) const {
    if (!Stream || !FCanvas) return;
    Stream->WriteBytes(EncodeBmp(FCanvas->Bitmap()));
}

void TFont::Assign(const TPersistent& Source) {
    const auto* other = dynamic_cast<const TFont*>(&Source);
    if (!other) return TPersistent::Assign(Source);
    // The fields are set directly, since each setter would fire OnChange by itself.
    FName = other->FName;
    FSize = other->FSize;
    FColor = other->FColor;
    FStyle = other->FStyle;
    if (OnChange) OnChange(*this);
}

}  // namespace qor
