#pragma once
// A drawing surface with the classic canvas model: a brush, a pen and a
// font as current state, rectangles, lines, polygons, text runs and
// pictures, all on whole pixels. The design view of the controls paints on
// it; served pages never do.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphics.h"

typedef struct _cairo cairo_t;                  // NOLINT(bugprone-reserved-identifier): the library's own names
typedef struct _cairo_surface cairo_surface_t;  // NOLINT(bugprone-reserved-identifier)

namespace qor {

struct TPaintPoint {
    int X = 0;
    int Y = 0;
};

enum class TBrushStyle { bsSolid, bsClear };
enum class TPenStyle { psSolid, psDot, psClear };
// pmNotXor inverts what lies under a black pen, so an outline shows on any
// picture and a second stroke takes it away again.
enum class TPenMode { pmCopy, pmNotXor };

struct TPaintBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPaintPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
    TPenMode Mode = TPenMode::pmCopy;
};

// The arrows of the system's scroll and combo buttons.
enum class TArrowKind { akUp, akDown, akLeft, akRight };

class TPaintCanvas {
public:
    // An opaque canvas filled with the background colour.
    TPaintCanvas(int width, int height, TColor background = clWhite);
    ~TPaintCanvas();
    TPaintCanvas(const TPaintCanvas&) = delete;
    TPaintCanvas& operator=(const TPaintCanvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    TPaintBrush Brush;
    TPaintPen Pen;
    TFont Font;
    // Degrees anticlockwise of text runs.
    int FontRotation = 0;

    // The resolution the canvas stands for; pictures laid out for 96 scale
    // by it.
    int PixelsPerInch = 96;

    // Every coordinate below is relative to the origin, so a control paints
    // from (0, 0) wherever it sits.
    void SetOrigin(int x, int y) { originX_ = x, originY_ = y; }
    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }
    // Drawing stays inside the rectangle (origin-relative) until cleared.
    void SetClipRect(const TRect& rect);
    void ClearClipRect();

    // Brush over the rectangle (right and bottom excluded); nothing when the
    // brush is clear or clNone.
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect, TColor color);
    // Filled with the brush, outlined with the pen.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int radius);
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y) { penX_ = x, penY_ = y; }
    // A pen line from the current position; the end pixel is left out.
    void LineTo(int x, int y);
    void Polygon(const std::vector<TPaintPoint>& points);
    void Polyline(const std::vector<TPaintPoint>& points);
    // Cubic Bezier segments with the pen: the start point, then three
    // points (two controls and the end) per segment; a tail short of a
    // whole segment is left out.
    void PolyBezier(const std::vector<TPaintPoint>& points);
    // The closed area of the same segments filled with the brush.
    void FillBezier(const std::vector<TPaintPoint>& points);
    // A dotted frame, one pixel wide.
    void DrawFocusRect(const TRect& rect);
    // Top and left lines in one colour, bottom and right in the other.
    void Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight);
    // A raised button face in the button-face colour.
    void ButtonFace(const TRect& rect);
    // The two-line frame of a sunken edit box.
    void SunkenFrame(const TRect& rect);
    // A button with an arrow, as the system draws scroll and combo buttons.
    void ArrowButton(const TRect& rect, TArrowKind kind);
    // `steps` bands from one colour to the other, left to right, or top to
    // bottom when vertical.
    void GradientFill(const TRect& rect, TColor from, TColor to, int steps, bool vertical);

    // A single line of text with its top left at (x, y), in the font's
    // colour, the background left as it is.
    void TextOut(int x, int y, std::string_view text);
    // The same, clipped to the rectangle.
    void TextRect(const TRect& rect, int x, int y, std::string_view text);
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);
    // Distance from a line's top to its baseline.
    int TextAscent();

    void Draw(int x, int y, const TRasterImage& image);
    void StretchDraw(const TRect& rect, const TRasterImage& image);

    // The pixels so far, straight alpha.
    TRasterImage ToRaster() const;
    std::string EncodePng() const { return qor::EncodePng(ToRaster()); }
    // The colour (0xBBGGRR) at a pixel of the whole canvas, origin ignored;
    // clNone outside.
    TColor PixelAt(int x, int y) const;

private:
    bool SetSource(TColor color);
    bool ApplyPen();
    // Strokes the path with the applied pen, then back to plain painting.
    void StrokePen();
    void LayoutText(std::string_view text, int& width, int& height, int& ascent, bool draw, double x, double y);

    int width_, height_;
    int originX_ = 0, originY_ = 0;
    int penX_ = 0, penY_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace qor
