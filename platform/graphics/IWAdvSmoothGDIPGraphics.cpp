/*
 * Draws shapes, images and text through cairo for a surface that lies on a canvas or on an image.
 * The shape overloads convert their arguments, build a temporary path and meet in Fill or Stroke;
 * the image overloads meet in PaintImage, and measuring and drawing text share LayoutString, so
 * both use the same layout code. A constructor that fails leaves nativeGraphics null, and methods
 * test it before use. Failures pass through Keep into lastResult, which GetLastStatus hands out
 * and clears. Clip, hints and modes stay on the native surface between calls. Canvas access is a
 * pair: GetHDC, then ReleaseHDC before drawing here goes on.
 */
#include "platform/graphics/IWAdvSmoothGDIPGraphics.h"

#include <cmath>
#include <utility>

#include "platform/graphics/GdipEngine.h"

namespace qor {

using gdip::GpPath;

namespace {

// Component-library rectangles and text sizes round halves to even.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// DrawText keeps the measured width less this many pixels.
int DrawTextTrim(int fontSize) { return fontSize > 8 ? 2 + RoundEven((fontSize - 8) / 1.5) : 2; }

// Accepts a null brush, so callers can test the pointer and its native part in one step before
// they dereference either.
bool HasNative(const TGPBrush* brush) { return brush && brush->Native(); }

}  // namespace

// On a null canvas or a failed creation the object still exists, but with a null handle; the
// reason waits in lastResult for GetLastStatus.
TGPGraphics::TGPGraphics(TDeviceContext hdc) {
    if (!hdc) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativeGraphics = gdip::GpGraphics::OnCanvas(*hdc);
    if (!nativeGraphics) lastResult = Status::OutOfMemory;
}

// A null image is not recorded as an error: lastResult stays Ok and only the handle is null. An
// image without a native part, or with an indexed pixel format, does record InvalidParameter.
TGPGraphics::TGPGraphics(TGPImage* image) {
    if (!image) return;
    if (!image->Native() || (image->Native()->Format & PixelFormatIndexed)) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativeGraphics = gdip::GpGraphics::OnImage(*image->Native());
    if (!nativeGraphics) lastResult = Status::OutOfMemory;
}

// The result is an object even when the surface could not be made, so test GetLastStatus or a
// drawing call, not the pointer.
std::unique_ptr<TGPGraphics> TGPGraphics::FromImage(TGPImage* image) { return std::make_unique<TGPGraphics>(image); }

// Defined here because the header only declares GpGraphics; the unique_ptr needs the complete type
// to delete it.
TGPGraphics::~TGPGraphics() = default;

// Replaces pixels within the current clip. The colour is split from ARGB into fractions:
// 0x80FF0000 gives red 1.0, green and blue 0 and alpha 128/255, about 0.5.
Status TGPGraphics::Clear(ARGB color) {
    if (!nativeGraphics) return Keep(Status::InvalidParameter);
    cairo_t* cr = nativeGraphics->Cr();
    cairo_save(cr);
    // SOURCE overwrites colour and alpha together. With cairo's default operator a transparent
    // colour would leave the old pixels standing. The save and restore around it keep operator and
    // source from reaching later drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                          (color >> 24) / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
    return Status::Ok;
}

// Both intentions do the same, and a null handle is passed over without a recorded status.
void TGPGraphics::Flush(FlushIntention) {
    if (nativeGraphics) nativeGraphics->WriteBack();
}

// A surface on a canvas writes its drawing back and lends that very canvas. A surface on an image
// lends a separate canvas of the same size, filled from the surface. Either way the caller must
// not delete the pointer.
TDeviceContext TGPGraphics::GetHDC() {
    if (!nativeGraphics) {
        Keep(Status::InvalidParameter);
        return nullptr;
    }
    if (nativeGraphics->Canvas()) {
        nativeGraphics->WriteBack();
        return nativeGraphics->Canvas();
    }
    cairo_surface_t* s = nativeGraphics->Surface();
    // Each call for an image builds a new canvas and destroys the one lent before, so release the
    // old pointer before asking again.
    lentCanvas = std::make_unique<TCanvas>(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    gdip::SurfaceToRaster(s, lentCanvas->Bitmap());
    return lentCanvas.get();
}

// The pointer decides the way back: the surface's own canvas is read in again, while a lent one is
// copied to the image surface and destroyed. A pointer that matches neither is ignored.
void TGPGraphics::ReleaseHDC(TDeviceContext hdc) {
    if (!nativeGraphics || !hdc) return;
    if (hdc == nativeGraphics->Canvas()) {
        nativeGraphics->ReadBack();
    } else if (hdc == lentCanvas.get()) {
        // The copy has to come before the reset, which frees the bitmap and ends the life of the
        // caller's pointer.
        gdip::RasterToSurface(lentCanvas->Bitmap(), nativeGraphics->Surface());
        lentCanvas.reset();
    }
}

// The setters for quality, hint and modes share one pattern: a value outside the enumeration's
// range, or a null handle, records InvalidParameter and leaves the current setting as it was.
Status TGPGraphics::SetCompositingQuality(CompositingQuality compositingQuality) {
    if (!nativeGraphics || compositingQuality < CompositingQualityDefault ||
        compositingQuality > CompositingQualityAssumeLinear)
        return Keep(Status::InvalidParameter);
    nativeGraphics->Compositing = compositingQuality;
    return Status::Ok;
}

// Answers CompositingQualityInvalid on a null handle but leaves lastResult alone, unlike
// GetSmoothingMode.
CompositingQuality TGPGraphics::GetCompositingQuality() {
    return nativeGraphics ? nativeGraphics->Compositing : CompositingQualityInvalid;
}

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint newMode) {
    if (!nativeGraphics || newMode < TextRenderingHintSystemDefault || newMode > TextRenderingHintClearTypeGridFit)
        return Keep(Status::InvalidParameter);
    nativeGraphics->TextHint = newMode;
    return Status::Ok;
}

// SystemDefault is also a valid setting, so on a null handle only GetLastStatus tells the failure
// from a real answer.
TextRenderingHint TGPGraphics::GetTextRenderingHint() {
    if (!nativeGraphics) Keep(Status::InvalidParameter);
    return nativeGraphics ? nativeGraphics->TextHint : TextRenderingHintSystemDefault;
}

Status TGPGraphics::SetSmoothingMode(SmoothingMode smoothingMode) {
    if (!nativeGraphics || smoothingMode < SmoothingModeDefault || smoothingMode > SmoothingModeAntiAlias8x8)
        return Keep(Status::InvalidParameter);
    nativeGraphics->Smoothing = smoothingMode;
    return Status::Ok;
}

SmoothingMode TGPGraphics::GetSmoothingMode() {
    if (!nativeGraphics) {
        Keep(Status::InvalidParameter);
        return SmoothingModeInvalid;
    }
    return nativeGraphics->Smoothing;
}

// PaintImage singles out NearestNeighbor; the other modes accepted here share one smoother cairo
// filter when an image is scaled.
Status TGPGraphics::SetInterpolationMode(InterpolationMode interpolationMode) {
    if (!nativeGraphics || interpolationMode < InterpolationModeDefault ||
        interpolationMode > InterpolationModeHighQualityBicubic)
        return Keep(Status::InvalidParameter);
    nativeGraphics->Interpolation = interpolationMode;
    return Status::Ok;
}

// PaintImage takes no account of this setting: it removes the fixed kPixelOffset whatever mode is
// stored.
Status TGPGraphics::SetPixelOffsetMode(PixelOffsetMode pixelOffsetMode) {
    if (!nativeGraphics || pixelOffsetMode < PixelOffsetModeDefault || pixelOffsetMode > PixelOffsetModeHalf)
        return Keep(Status::InvalidParameter);
    nativeGraphics->PixelOffset = pixelOffsetMode;
    return Status::Ok;
}

PixelOffsetMode TGPGraphics::GetPixelOffsetMode() {
    if (!nativeGraphics) {
        Keep(Status::InvalidParameter);
        return PixelOffsetModeInvalid;
    }
    return nativeGraphics->PixelOffset;
}

// ---------------------------------------------------------------------------
// Shapes

Status TGPGraphics::Fill(const TGPBrush* brush, const GpPath& path) {
    // Common end of the filled shapes. The pattern is made before the context is touched, so a
    // brush that yields none leaves the cairo state unchanged.
    if (!nativeGraphics || !HasNative(brush)) return Keep(Status::InvalidParameter);
    gdip::TPatternPtr pattern = brush->Native()->MakePattern();
    if (!pattern) return Keep(Status::OutOfMemory);
    cairo_t* cr = nativeGraphics->Cr();
    // Drops any path still on the context, which would otherwise be filled along with this one.
    cairo_new_path(cr);
    path.Append(cr);
    // The path carries its own fill mode. In a five-pointed star drawn with crossing lines,
    // winding fills the centre and even-odd leaves it open.
    cairo_set_fill_rule(cr, path.Fill == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, nativeGraphics->ShapeAntialias());
    // cairo takes its own reference to the pattern, so the local one may be released on return
    // while the context still holds it as source.
    cairo_set_source(cr, pattern.get());
    cairo_fill(cr);
    return Status::Ok;
}

// Common end of the outlined shapes. The pen puts its own settings on the context through Apply;
// if that fails, nothing is stroked and OutOfMemory is recorded.
Status TGPGraphics::Stroke(const TGPPen* pen, const GpPath& path) {
    if (!nativeGraphics || !pen || !pen->Native()) return Keep(Status::InvalidParameter);
    cairo_t* cr = nativeGraphics->Cr();
    const cairo_antialias_t antialias = nativeGraphics->ShapeAntialias();
    if (!pen->Native()->Apply(cr, antialias)) return Keep(Status::OutOfMemory);
    // Comes after Apply, so that only the shape appended next is stroked, whatever path the
    // context held before.
    cairo_new_path(cr);
    path.Append(cr);
    cairo_set_antialias(cr, antialias);
    cairo_stroke(cr);
    return Status::Ok;
}

// The path is tested here because it is dereferenced in the call; the pen is left for Stroke to
// test.
Status TGPGraphics::DrawPath(const TGPPen* pen, const TGPGraphicsPath* path) {
    if (!path || !path->Native()) return Keep(Status::InvalidParameter);
    return Stroke(pen, *path->Native());
}

Status TGPGraphics::FillPath(const TGPBrush* brush, const TGPGraphicsPath* path) {
    if (!path || !path->Native()) return Keep(Status::InvalidParameter);
    return Fill(brush, *path->Native());
}

Status TGPGraphics::FillRectangle(const TGPBrush* brush, const TGPRectF& rect) {
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

// More lenient than Fill: a null handle or a missing brush answers Ok and records nothing. The
// negated comparisons also catch NaN, which a plain "width <= 0" would let through.
Status TGPGraphics::FillRectangle(const TGPBrush* brush, float x, float y, float width, float height) {
    // Nothing to fill, or nothing to fill with: done.
    if (!(width > 0) || !(height > 0) || !HasNative(brush) || !nativeGraphics) return Status::Ok;
    GpPath path;
    path.AddRectangle(x, y, width, height);
    return Fill(brush, path);
}

Status TGPGraphics::FillRectangle(const TGPBrush* brush, const TGPRect& rect) {
    return FillRectangle(brush, float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height));
}

// The casts choose the float overload; without them the call would come back to this one and never
// end.
Status TGPGraphics::FillRectangle(const TGPBrush* brush, int x, int y, int width, int height) {
    return FillRectangle(brush, float(x), float(y), float(width), float(height));
}

Status TGPGraphics::DrawRectangle(const TGPPen* pen, const TGPRectF& rect) {
    return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

// Has no size test of its own, unlike FillRectangle, and a missing pen or a null handle is
// reported by Stroke.
Status TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float width, float height) {
    GpPath path;
    path.AddRectangle(x, y, width, height);
    return Stroke(pen, path);
}

Status TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2) {
    GpPath path;
    path.AddLine(x1, y1, x2, y2);
    return Stroke(pen, path);
}

Status TGPGraphics::DrawLine(const TGPPen* pen, int x1, int y1, int x2, int y2) {
    return DrawLine(pen, float(x1), float(y1), float(x2), float(y2));
}

Status TGPGraphics::DrawEllipse(const TGPPen* pen, const TGPRectF& rect) {
    return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

// When AddEllipse refuses the measurements, InvalidParameter is recorded and the context is not
// touched. The arc and the filled ellipse below follow the same rule.
Status TGPGraphics::DrawEllipse(const TGPPen* pen, float x, float y, float width, float height) {
    GpPath path;
    if (!path.AddEllipse(x, y, width, height)) return Keep(Status::InvalidParameter);
    return Stroke(pen, path);
}

Status TGPGraphics::DrawEllipse(const TGPPen* pen, const TGPRect& rect) {
    return DrawEllipse(pen, float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height));
}

Status TGPGraphics::DrawEllipse(const TGPPen* pen, int x, int y, int width, int height) {
    return DrawEllipse(pen, float(x), float(y), float(width), float(height));
}

Status TGPGraphics::DrawArc(const TGPPen* pen, const TGPRectF& rect, float startAngle, float sweepAngle) {
    return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphics::DrawArc(const TGPPen* pen, float x, float y, float width, float height, float startAngle,
                            float sweepAngle) {
    GpPath path;
    if (!path.AddArc(x, y, width, height, startAngle, sweepAngle)) return Keep(Status::InvalidParameter);
    return Stroke(pen, path);
}

Status TGPGraphics::DrawArc(const TGPPen* pen, const TGPRect& rect, float startAngle, float sweepAngle) {
    return DrawArc(pen, float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height), startAngle, sweepAngle);
}

Status TGPGraphics::DrawArc(const TGPPen* pen, int x, int y, int width, int height, float startAngle,
                            float sweepAngle) {
    return DrawArc(pen, float(x), float(y), float(width), float(height), startAngle, sweepAngle);
}

Status TGPGraphics::FillEllipse(const TGPBrush* brush, const TGPRectF& rect) {
    return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

// A missing brush is an error here, reported by Fill, while FillRectangle accepts it with Ok.
Status TGPGraphics::FillEllipse(const TGPBrush* brush, float x, float y, float width, float height) {
    GpPath path;
    if (!path.AddEllipse(x, y, width, height)) return Keep(Status::InvalidParameter);
    return Fill(brush, path);
}

Status TGPGraphics::FillEllipse(const TGPBrush* brush, const TGPRect& rect) {
    return FillEllipse(brush, float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height));
}

Status TGPGraphics::FillEllipse(const TGPBrush* brush, int x, int y, int width, int height) {
    return FillEllipse(brush, float(x), float(y), float(width), float(height));
}

// The count must be tested before the cast for reserve: a negative count would turn into a huge
// unsigned size. The fill mode travels on the path, where Fill reads it.
Status TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count, FillMode fillMode) {
    if (!points || count <= 0) return Keep(Status::InvalidParameter);
    GpPath path;
    path.Fill = fillMode;
    std::vector<gdip::TPoint2> pts;
    pts.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) pts.push_back({points[i].X, points[i].Y});
    path.AddPolygon(pts);
    return Fill(brush, path);
}

// The array is read here before the float overload sees it, so pointer and count need their own
// test.
Status TGPGraphics::FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count, FillMode fillMode) {
    if (!points || count <= 0) return Keep(Status::InvalidParameter);
    std::vector<TGPPointF> pts;
    pts.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) pts.push_back({float(points[i].X), float(points[i].Y)});
    return FillPolygon(brush, pts.data(), count, fillMode);
}

// ---------------------------------------------------------------------------
// Images

Status TGPGraphics::PaintImage(TGPImage* image, double dx, double dy, double dw, double dh, double sx, double sy,
                               double sw, double sh, const TGPImageAttributes* attributes) {
    // Common end of the image overloads: maps the source rectangle, in image pixels, onto the
    // destination rectangle.
    if (!nativeGraphics || !image || !image->Native()) return Keep(Status::InvalidParameter);
    // Nothing to draw counts as success. The test also protects the scale below, since a zero
    // source size would divide by zero and a zero destination size would put the cairo context
    // into a lasting error state. A negative destination size passes and mirrors the image.
    if (dw == 0 || dh == 0 || !(sw > 0) || !(sh > 0)) return Status::Ok;
    // Null attributes are allowed and handed on as a null pointer; the surface answered is what
    // gets painted.
    const gdip::TSurfaceRef source = gdip::KeyedSurface(*image->Native(), attributes ? attributes->Native() : nullptr);
    if (!source) return Keep(Status::OutOfMemory);
    cairo_t* cr = nativeGraphics->Cr();
    // Transform, source and antialiasing set below are undone by the restore at the end, so later
    // shapes are not scaled or shifted.
    cairo_save(cr);
    // Image pixels lie on device pixels: no half-pixel offset here.
    cairo_translate(cr, -gdip::kPixelOffset, -gdip::kPixelOffset);
    cairo_new_path(cr);
    // cairo fixes path points with the transform in force when they are added. The rectangle must
    // therefore come before the scaling below, which is meant for the image alone.
    cairo_rectangle(cr, dx, dy, dw, dh);
    // cairo applies these three steps to the image in reverse order. With sx 10, sw 20, dx 100 and
    // dw 40, source x 10 goes to 0, 0 and then 100, and source x 30 goes to 20, 40 and then 140,
    // the right edge of the destination.
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_translate(cr, -sx, -sy);
    // Must follow the transforms, because the source is fixed to the transform in force at this
    // moment.
    cairo_set_source_surface(cr, source.get(), 0, 0);
    // This pattern belongs to the context, so it is not released here.
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // An unscaled image at a whole point needs no blending, so nearest sampling copies its pixels
    // unchanged. A 32 by 32 image at (5, 7) qualifies; at (5.5, 7), or stretched to 64 wide, it
    // gets the smoother filter unless NearestNeighbor is set.
    const bool exact = dw == sw && dh == sh && dx == std::floor(dx) && dy == std::floor(dy);
    cairo_pattern_set_filter(pattern, exact || nativeGraphics->Interpolation == InterpolationModeNearestNeighbor
                                          ? CAIRO_FILTER_NEAREST
                                          : CAIRO_FILTER_GOOD);
    // Scaled edges keep the edge pixels' colour instead of fading out.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_antialias(cr, nativeGraphics->ShapeAntialias());
    cairo_fill(cr);
    cairo_restore(cr);
    return Status::Ok;
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPointF& point) { return DrawImage(image, point.X, point.Y); }

// The size comes from the image's pixel count alone, one pixel to one unit. The image is tested
// here because its width and height are read before PaintImage runs.
Status TGPGraphics::DrawImage(TGPImage* image, float x, float y) {
    if (!image || !image->Native()) return Keep(Status::InvalidParameter);
    const double w = image->Native()->Width(), h = image->Native()->Height();
    return PaintImage(image, x, y, w, h, 0, 0, w, h, nullptr);
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPoint& point) { return DrawImage(image, point.X, point.Y); }
Status TGPGraphics::DrawImage(TGPImage* image, int x, int y) { return DrawImage(image, float(x), float(y)); }

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& rect) {
    return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}

// Stretches the whole image over the rectangle without keeping its proportions: 20 by 10 pixels
// drawn into 40 by 40 are scaled by 2 across and 4 down.
Status TGPGraphics::DrawImage(TGPImage* image, float x, float y, float width, float height) {
    if (!image || !image->Native()) return Keep(Status::InvalidParameter);
    const double w = image->Native()->Width(), h = image->Native()->Height();
    return PaintImage(image, x, y, width, height, 0, 0, w, h, nullptr);
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRect& rect) {
    return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawImage(TGPImage* image, int x, int y, int width, int height) {
    return DrawImage(image, float(x), float(y), float(width), float(height));
}

Status TGPGraphics::DrawImageRect(TGPImage* image, int x, int y, int w, int h) {
    return DrawImage(image, float(x), float(y), float(w), float(h));
}

// Rounds each of the four values by itself, halves going to the even number: an X of 2.5 becomes 2
// and a width of 3.5 becomes 4.
Status TGPGraphics::DrawImageRect(TGPImage* image, const TGPRectF& ARect) {
    return DrawImageRect(image, RoundEven(ARect.X), RoundEven(ARect.Y), RoundEven(ARect.Width),
                         RoundEven(ARect.Height));
}

// The unit is ignored: the source rectangle is taken as image pixels whatever srcUnit says.
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& destRect, float srcx, float srcy, float srcwidth,
                              float srcheight, Unit_, const TGPImageAttributes* imageAttributes, DrawImageAbort,
                              void*) {
    return PaintImage(image, destRect.X, destRect.Y, destRect.Width, destRect.Height, srcx, srcy, srcwidth, srcheight,
                      imageAttributes);
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRect& destRect, int srcx, int srcy, int srcwidth, int srcheight,
                              Unit_ srcUnit, const TGPImageAttributes* imageAttributes, DrawImageAbort callback,
                              void* callbackData) {
    return DrawImage(
        image, TGPRectF{float(destRect.X), float(destRect.Y), float(destRect.Width), float(destRect.Height)},
        float(srcx), float(srcy), float(srcwidth), float(srcheight), srcUnit, imageAttributes, callback, callbackData);
}

// Draws nothing and records NotImplemented, even when the arguments are valid.
Status TGPGraphics::DrawImage(TGPImage*, const TGPPointF*, int, float, float, float, float, Unit_,
                              const TGPImageAttributes*, DrawImageAbort, void*) {
    return Keep(Status::NotImplemented);
}

// ---------------------------------------------------------------------------
// Text

Status TGPGraphics::LayoutString(std::string_view text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                                 const TGPStringFormat* format, const TGPBrush* brush, TGPRectF* boundingBox,
                                 int* codepointsFitted, int* linesFilled) {
    // Serves both measuring and drawing. A non-null boundingBox selects measuring, and the brush
    // may then be null; otherwise a usable brush is required.
    if (!nativeGraphics || !font || !font->Native()) return Keep(Status::InvalidParameter);
    if (!boundingBox && !HasNative(brush)) return Keep(Status::InvalidParameter);
    // The text is cut to the requested number of characters before layout, so what lies beyond the
    // length affects neither the size nor the line count.
    const gdip::TTextLayout layout(*nativeGraphics, *font->Native(), format ? format->Native() : nullptr,
                                   gdip::TextPrefix(text, length), layoutRect);
    if (boundingBox) *boundingBox = layout.Box();
    if (codepointsFitted) *codepointsFitted = layout.Codepoints();
    if (linesFilled) *linesFilled = layout.Lines();
    // Measuring must end here, as the lines below dereference the brush.
    if (boundingBox) return Status::Ok;
    gdip::TPatternPtr pattern = brush->Native()->MakePattern();
    if (!pattern) return Keep(Status::OutOfMemory);
    layout.Draw(nativeGraphics->Cr(), pattern.get(), nativeGraphics->TextAntialias());
    return Status::Ok;
}

// The null boundingBox passed on is what makes LayoutString draw.
Status TGPGraphics::DrawString(std::string_view string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
                               const TGPStringFormat* stringFormat, const TGPBrush* brush) {
    if (!HasNative(brush)) return Keep(Status::InvalidParameter);
    return LayoutString(string_, length, font, layoutRect, stringFormat, brush, nullptr, nullptr, nullptr);
}

// An origin becomes a layout rectangle of zero width and height. The MeasureString overloads with
// an origin build the same one, so with equal format both describe the same layout.
Status TGPGraphics::DrawString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                               const TGPBrush* brush) {
    return DrawString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, nullptr, brush);
}

Status TGPGraphics::DrawString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                               const TGPStringFormat* stringFormat, const TGPBrush* brush) {
    return DrawString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, brush);
}

// Needs no brush. On failure boundingBox and the two counts keep whatever the caller had in them,
// so check the status before using them.
Status TGPGraphics::MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
                                  const TGPStringFormat* stringFormat, TGPRectF& boundingBox, int* codepointsFitted,
                                  int* linesFilled) {
    return LayoutString(string_, length, font, layoutRect, stringFormat, nullptr, &boundingBox, codepointsFitted,
                        linesFilled);
}

Status TGPGraphics::MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                                  const TGPStringFormat* stringFormat, TGPRectF& boundingBox) {
    return MeasureString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, boundingBox);
}

Status TGPGraphics::MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
                                  TGPRectF& boundingBox) {
    return MeasureString(string_, length, font, layoutRect, nullptr, boundingBox);
}

Status TGPGraphics::MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                                  TGPRectF& boundingBox) {
    return MeasureString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, nullptr, boundingBox);
}

// ---------------------------------------------------------------------------
// Clipping

Status TGPGraphics::ExcludeClip(const TGPRectF&) { return Keep(Status::NotImplemented); }
// Neither overload changes the clip; each just records NotImplemented, whatever its argument.
Status TGPGraphics::ExcludeClip(const TGPRegion*) { return Keep(Status::NotImplemented); }

// The clip set here stays in force for later drawing, Clear included, until another SetClip or
// ResetClip.
Status TGPGraphics::SetClip(const TGPRegion* region, CombineMode combineMode) {
    if (!nativeGraphics || !region || !region->Native()) return Keep(Status::InvalidParameter);
    // Refused before the context is touched, so an unsupported mode leaves the present clip in
    // place.
    if (combineMode != CombineModeReplace && combineMode != CombineModeIntersect) return Keep(Status::NotImplemented);
    cairo_t* cr = nativeGraphics->Cr();
    // cairo_clip can only narrow the clip. Without this reset, replacing a clip from 0 to 10 by
    // one from 5 to 20 would leave 5 to 10.
    if (combineMode == CombineModeReplace) cairo_reset_clip(cr);
    const gdip::GpRegion& r = *region->Native();
    // An infinite region limits nothing: after Replace the clip is fully open, and with Intersect
    // it stays as it was.
    if (r.Infinite) return Status::Ok;
    cairo_new_path(cr);
    r.Shape.Append(cr);
    cairo_set_fill_rule(cr, r.Shape.Fill == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cr, nativeGraphics->ShapeAntialias());
    cairo_clip(cr);
    return Status::Ok;
}

Status TGPGraphics::ResetClip() {
    if (!nativeGraphics) return Keep(Status::InvalidParameter);
    cairo_reset_clip(nativeGraphics->Cr());
    return Status::Ok;
}

// Reading the status resets it to Ok, so a second call in a row answers Ok; keep the result if it
// is needed twice.
Status TGPGraphics::GetLastStatus() { return std::exchange(lastResult, Status::Ok); }

// ---------------------------------------------------------------------------
// Component-library fonts

std::unique_ptr<TGPFont> TGPGraphics::MakeFont(const TFont& AFont) {
    // Tries the requested family first. Only the two not-found answers bring in the replacement;
    // another status keeps the family as created.
    auto family = std::make_unique<TGPFontFamily>(AFont.Name());
    const Status found = family->GetLastStatus();
    if (found == Status::FontFamilyNotFound || found == Status::FontStyleNotFound)
        family = std::make_unique<TGPFontFamily>("Arial");
    // Style bits are combined, so a bold italic font carries both flags.
    std::int32_t style = FontStyleRegular;
    if (AFont.Style().Contains(fsBold)) style |= FontStyleBold;
    if (AFont.Style().Contains(fsItalic)) style |= FontStyleItalic;
    if (AFont.Style().Contains(fsUnderline)) style |= FontStyleUnderline;
    // The family is destroyed when this method returns, so the font can use the pointer only
    // during its construction. The size is passed on in points.
    return std::make_unique<TGPFont>(family.get(), float(AFont.Size()), style, UnitPoint);
}

// Measures in a 10000 by 10000 box, roomy enough that ordinary text is not squeezed by the layout
// rectangle. A failed measurement shows only in GetLastStatus. A width of 42.5 rounds to 42.
int TGPGraphics::TextWidth(std::string_view string_, const TFont& font) {
    const std::unique_ptr<TGPFont> f = MakeFont(font);
    TGPRectF box;
    MeasureString(string_, -1, f.get(), TGPRectF{0, 0, 10000, 10000}, box);
    return RoundEven(box.Width);
}

// Makes its own font and layout just as TextWidth does, so asking for both measures the text
// twice.
int TGPGraphics::TextHeight(std::string_view string_, const TFont& font) {
    const std::unique_ptr<TGPFont> f = MakeFont(font);
    TGPRectF box;
    MeasureString(string_, -1, f.get(), TGPRectF{0, 0, 10000, 10000}, box);
    return RoundEven(box.Height);
}

// Works in two stages: measure and fit rect, with the background if one is given, then draw the
// text. Without the flag and with clNone the first stage is skipped, and rect stays as the caller
// passed it.
int TGPGraphics::DrawText(std::string_view string_, int len, TRect& rect, const TFont& font, unsigned style,
                          TColor bkColor) {
    const std::unique_ptr<TGPFont> f = MakeFont(font);
    const bool measureOnly = (style & DrawTextMeasureOnly) != 0;
    if (measureOnly || bkColor != clNone) {
        // The copy exists so its last character can be changed for measuring; the drawing below
        // uses the original text.
        std::string copy(string_);
        // Counts characters, not bytes. More than one character also means the copy is not empty,
        // so back() may be read; a lone space is left as it is.
        const int n = gdip::CharacterCount(copy);
        // The trim grows with the font: 2 at size 8, 4 at size 11 (3 / 1.5 = 2, plus 2) and 5 at
        // size 12 (4 / 1.5 rounds to 3).
        const int trim = DrawTextTrim(font.Size());
        // Set before measuring so that size and drawing rest on the same hint. It remains set on
        // the surface after the call.
        SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        // A last space is measured as an "i", so that it takes room.
        if (n > 1 && copy.back() == ' ') copy.back() = 'i';
        TGPRectF box;
        // The layout is 1000 wider than rect, so a rect that comes in narrow does not by itself
        // force the text into a narrow column.
        MeasureString(copy, len, f.get(),
                      TGPRectF{float(rect.Left), float(rect.Top), float(rect.Right - rect.Left + 1000),
                               float(rect.Bottom - rect.Top)},
                      box);
        // With Left 10, a measured width of 57.3 and a trim of 4, 53.3 rounds to 53 and Right
        // becomes 63.
        rect.Right = rect.Left + RoundEven(box.Width - trim);
        rect.Bottom = rect.Top + RoundEven(box.Height);
        if (bkColor != clNone) {
            const TGPSolidBrush background(ColorToOpaqueARGB(bkColor));
            // Uses the unrounded width and starts one pixel in: with the numbers above it runs
            // from 11 to 65.3. It is painted before the text, which would otherwise be covered.
            FillRectangle(&background, float(rect.Left + 1), float(rect.Top), box.Width - trim + 1, box.Height);
        }
    }
    if (!measureOnly) {
        // Repeated because the measuring stage may have been skipped.
        SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        const TGPSolidBrush text(ColorToOpaqueARGB(font.Color()));
        // Draws from the top-left corner only; rect's right and bottom do not bound the text.
        DrawString(string_, len, f.get(), TGPPointF{float(rect.Left), float(rect.Top)}, &text);
    }
    // The fitted height after measuring, otherwise the height of the rect passed in.
    return rect.Bottom - rect.Top;
}

}  // namespace qor
