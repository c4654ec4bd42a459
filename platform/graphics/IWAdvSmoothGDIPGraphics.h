#pragma once
// The drawing surface of the drawing-object layer, on an image or on a
// component-library canvas, with the text operations that take a
// component-library font. A surface belongs to one drawing pass on one
// thread. Text lengths count characters of the UTF-8 text; -1 is all of it.
#include <memory>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/IWAdvSmoothGDIPImage.h"
#include "platform/graphics/IWAdvSmoothGDIPObjects.h"
#include "platform/graphics/IWAdvSmoothGDIPText.h"

namespace qor {

namespace gdip {
class GpGraphics;
}

// The device context of a surface: the component-library canvas it draws
// on or lends.
using TDeviceContext = TCanvas*;
// Asked between the bands of a long image drawing; never called here.
using DrawImageAbort = bool (*)(void* data);

// DrawText flag: measure, draw nothing.
constexpr unsigned DrawTextMeasureOnly = 0x400;

class TGPGraphics : public TGdiplusBase {
public:
    explicit TGPGraphics(TDeviceContext hdc);
    explicit TGPGraphics(TGPImage* image);
    // Null image: a surface with a null handle.
    static std::unique_ptr<TGPGraphics> FromImage(TGPImage* image);
    ~TGPGraphics() override;

    Status Clear(ARGB color);
    void Flush(FlushIntention intention = FlushIntentionFlush);
    // Lends the canvas with everything drawn so far; ReleaseHDC takes it
    // back with what was drawn on it meanwhile.
    TDeviceContext GetHDC();
    void ReleaseHDC(TDeviceContext hdc);
    Status SetCompositingQuality(CompositingQuality compositingQuality);
    CompositingQuality GetCompositingQuality();
    Status SetTextRenderingHint(TextRenderingHint newMode);
    TextRenderingHint GetTextRenderingHint();
    Status SetSmoothingMode(SmoothingMode smoothingMode);
    SmoothingMode GetSmoothingMode();
    Status SetInterpolationMode(InterpolationMode interpolationMode);
    Status SetPixelOffsetMode(PixelOffsetMode pixelOffsetMode);
    PixelOffsetMode GetPixelOffsetMode();

    Status DrawPath(const TGPPen* pen, const TGPGraphicsPath* path);
    Status FillPath(const TGPBrush* brush, const TGPGraphicsPath* path);
    Status FillRectangle(const TGPBrush* brush, const TGPRectF& rect);
    Status FillRectangle(const TGPBrush* brush, float x, float y, float width, float height);
    Status FillRectangle(const TGPBrush* brush, const TGPRect& rect);
    Status FillRectangle(const TGPBrush* brush, int x, int y, int width, int height);
    Status DrawRectangle(const TGPPen* pen, const TGPRectF& rect);
    Status DrawRectangle(const TGPPen* pen, float x, float y, float width, float height);
    Status DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2);
    Status DrawLine(const TGPPen* pen, int x1, int y1, int x2, int y2);
    Status DrawEllipse(const TGPPen* pen, const TGPRectF& rect);
    Status DrawEllipse(const TGPPen* pen, float x, float y, float width, float height);
    Status DrawEllipse(const TGPPen* pen, const TGPRect& rect);
    Status DrawEllipse(const TGPPen* pen, int x, int y, int width, int height);
    Status DrawArc(const TGPPen* pen, const TGPRectF& rect, float startAngle, float sweepAngle);
    Status DrawArc(const TGPPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status DrawArc(const TGPPen* pen, const TGPRect& rect, float startAngle, float sweepAngle);
    Status DrawArc(const TGPPen* pen, int x, int y, int width, int height, float startAngle, float sweepAngle);
    Status FillEllipse(const TGPBrush* brush, const TGPRectF& rect);
    Status FillEllipse(const TGPBrush* brush, float x, float y, float width, float height);
    Status FillEllipse(const TGPBrush* brush, const TGPRect& rect);
    Status FillEllipse(const TGPBrush* brush, int x, int y, int width, int height);
    Status FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count,
                       FillMode fillMode = FillModeAlternate);
    Status FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count, FillMode fillMode = FillModeAlternate);

    // Images sit on whole pixels: drawn unscaled at a whole point, each of
    // their pixels covers one pixel of the surface.
    Status DrawImage(TGPImage* image, const TGPPointF& point);
    Status DrawImage(TGPImage* image, float x, float y);
    Status DrawImage(TGPImage* image, const TGPPoint& point);
    Status DrawImage(TGPImage* image, int x, int y);
    Status DrawImage(TGPImage* image, const TGPRectF& rect);
    Status DrawImage(TGPImage* image, float x, float y, float width, float height);
    Status DrawImage(TGPImage* image, const TGPRect& rect);
    Status DrawImage(TGPImage* image, int x, int y, int width, int height);
    Status DrawImageRect(TGPImage* image, int x, int y, int w, int h);
    Status DrawImageRect(TGPImage* image, const TGPRectF& ARect);
    Status DrawImage(TGPImage* image, const TGPRectF& destRect, float srcx, float srcy, float srcwidth, float srcheight,
                     Unit_ srcUnit, const TGPImageAttributes* imageAttributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr);
    Status DrawImage(TGPImage* image, const TGPRect& destRect, int srcx, int srcy, int srcwidth, int srcheight,
                     Unit_ srcUnit, const TGPImageAttributes* imageAttributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr);
    Status DrawImage(TGPImage* image, const TGPPointF* destPoints, int count, float srcx, float srcy, float srcwidth,
                     float srcheight, Unit_ srcUnit, const TGPImageAttributes* imageAttributes = nullptr,
                     DrawImageAbort callback = nullptr, void* callbackData = nullptr);

    Status DrawString(std::string_view string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
                      const TGPStringFormat* stringFormat, const TGPBrush* brush);
    Status DrawString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                      const TGPBrush* brush);
    Status DrawString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                      const TGPStringFormat* stringFormat, const TGPBrush* brush);
    Status MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
                         const TGPStringFormat* stringFormat, TGPRectF& boundingBox, int* codepointsFitted = nullptr,
                         int* linesFilled = nullptr);
    Status MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                         const TGPStringFormat* stringFormat, TGPRectF& boundingBox);
    Status MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPRectF& layoutRect,
                         TGPRectF& boundingBox);
    Status MeasureString(std::string_view string_, int length, const TGPFont* font, const TGPPointF& origin,
                         TGPRectF& boundingBox);

    Status ExcludeClip(const TGPRectF& rect);
    Status ExcludeClip(const TGPRegion* region);
    // Replace and Intersect are the combinations supported.
    Status SetClip(const TGPRegion* region, CombineMode combineMode = CombineModeReplace);
    Status ResetClip();
    Status GetLastStatus();

    // A font of the family named by AFont, or Arial when that family is not
    // installed; bold, italic and underline kept; the caller owns it.
    std::unique_ptr<TGPFont> MakeFont(const TFont& AFont);
    int TextWidth(std::string_view string_, const TFont& font);
    int TextHeight(std::string_view string_, const TFont& font);
    // Draws (with DrawTextMeasureOnly: only measures) the first len
    // characters at rect's top-left; measuring or a background colour (not
    // clNone) fits rect to the text. Answers rect's height.
    int DrawText(std::string_view string_, int len, TRect& rect, const TFont& font, unsigned style, TColor bkColor);

private:
    Status Keep(Status status) { return TGdiplusBase::Keep(lastResult, status); }
    Status Fill(const TGPBrush* brush, const gdip::GpPath& path);
    Status Stroke(const TGPPen* pen, const gdip::GpPath& path);
    Status PaintImage(TGPImage* image, double dx, double dy, double dw, double dh, double sx, double sy, double sw,
                      double sh, const TGPImageAttributes* attributes);
    Status LayoutString(std::string_view text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                        const TGPStringFormat* format, const TGPBrush* brush, TGPRectF* boundingBox,
                        int* codepointsFitted, int* linesFilled);

    std::unique_ptr<gdip::GpGraphics> nativeGraphics;
    Status lastResult = Status::Ok;
    // The canvas GetHDC lends for a surface on an image.
    std::unique_ptr<TCanvas> lentCanvas;
};

}  // namespace qor
