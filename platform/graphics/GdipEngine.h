#pragma once
// The lower drawing layer behind the drawing-object wrappers: native objects
// over Cairo (shapes, fills, images) and Pango with fontconfig (text). Only
// the wrappers of platform/graphics use it.
//
// Coordinates follow the drawn controls' convention: the centre of pixel
// (i, j) is the point (i, j), so every surface draws with a half-pixel offset
// and a one-pixel line on a whole coordinate covers exactly one pixel row.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/DrawingCairo.h"
#include "platform/graphics/IWAdvSmoothGDIPTypes.h"
#include "platform/graphics/ImageCodec.h"

typedef struct _PangoLayout PangoLayout;  // NOLINT(bugprone-reserved-identifier): the library's own name

namespace qor {
class TCanvas;
}

namespace qor::gdip {

// World to device: the half-pixel offset of every surface.
inline constexpr double kPixelOffset = 0.5;

// A counted reference to a Cairo surface; copies share the surface.
class TSurfaceRef {
public:
    TSurfaceRef() = default;
    explicit TSurfaceRef(cairo_surface_t* adopted) : p_(adopted) {}
    TSurfaceRef(const TSurfaceRef& o) : p_(o.p_ ? cairo_surface_reference(o.p_) : nullptr) {}
    TSurfaceRef(TSurfaceRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    TSurfaceRef& operator=(TSurfaceRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~TSurfaceRef() {
        if (p_) cairo_surface_destroy(p_);
    }
    cairo_surface_t* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    cairo_surface_t* p_ = nullptr;
};

struct TPatternFree {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using TPatternPtr = std::unique_ptr<cairo_pattern_t, TPatternFree>;

// A new transparent ARGB surface, or nothing when Cairo cannot make one.
TSurfaceRef NewSurface(int width, int height);

// ---------------------------------------------------------------------------
// Paths

enum : std::uint8_t { PointStart = 0, PointLine = 1, PointBezier = 3, PointTypeMask = 0x07, PointCloseFlag = 0x80 };

struct TPathPoint {
    double X = 0;
    double Y = 0;
    std::uint8_t Type = PointStart;
};

struct TPoint2 {
    double X = 0;
    double Y = 0;
};

// Figures of lines and Bezier curves. A figure stays open for the next
// segment, which is joined to it by a straight line, until it is closed.
class GpPath {
public:
    FillMode Fill = FillModeAlternate;
    std::vector<TPathPoint> Points;

    void CloseFigure();
    void AddLine(double x1, double y1, double x2, double y2);
    void AddLines(const std::vector<TPoint2>& points);
    // Angles in degrees, clockwise from the positive x axis, measured at the
    // centre of the ellipse; false for an empty rectangle.
    bool AddArc(double x, double y, double w, double h, double startAngle, double sweepAngle);
    void AddBezier(TPoint2 p1, TPoint2 p2, TPoint2 p3, TPoint2 p4);
    bool AddEllipse(double x, double y, double w, double h);
    bool AddPie(double x, double y, double w, double h, double startAngle, double sweepAngle);
    void AddPolygon(const std::vector<TPoint2>& points);
    void AddRectangle(double x, double y, double w, double h);

    // Adds the figures to the context's current path.
    void Append(cairo_t* cr) const;
    // Every figure as a polygon, curves cut into short lines.
    std::vector<std::vector<TPoint2>> Flatten() const;
    // The path is one ellipse: its rectangle.
    bool IsEllipse(double& x, double& y, double& w, double& h) const;

private:
    void Continue(double x, double y);
    void ArcPoints(double x, double y, double w, double h, double startAngle, double sweepAngle);
    bool figureOpen_ = false;
    // The rectangle of the path's one figure when AddEllipse made it.
    bool ellipse_ = false;
    double ex_ = 0, ey_ = 0, ew_ = 0, eh_ = 0;
};

// ---------------------------------------------------------------------------
// Brushes and pens

struct TColorStop {
    double Position = 0;  // path gradients: 0 the boundary, 1 the centre
    ARGB Color = 0;
};

struct GpBrush {
    PenType Kind = PenTypeSolidColor;
    ARGB Color = 0;
    // Hatch
    HatchStyle Hatch = HatchStyleHorizontal;
    ARGB Fore = 0, Back = 0;
    // Texture: its own copy of the image
    TSurfaceRef Texture;
    WrapMode Wrap = WrapModeTile;
    // Linear gradient: from (X1, Y1) in Color1 to (X2, Y2) in Color2
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    ARGB Color1 = 0, Color2 = 0;
    bool Gamma = false;
    // Linear and path gradients: colours at positions, when set
    std::vector<TColorStop> Preset;
    // Path gradient
    GpPath Boundary;
    double CenterX = 0, CenterY = 0;
    ARGB CenterColor = 0xFF000000;
    std::vector<ARGB> Surround = {0xFFFFFFFF};

    // A Cairo source in world coordinates; null when Cairo cannot make one.
    TPatternPtr MakePattern() const;
    // Number of points of a path gradient's boundary.
    int PointCount() const { return int(Boundary.Points.size()); }
};

struct GpPen {
    ARGB Color = 0;
    std::unique_ptr<GpBrush> Brush;  // set for pens that paint with a brush
    float Width = 1;
    DashStyle Dash = DashStyleSolid;
    LineCap EndCap = LineCapFlat;

    // Sets width, dashes, caps and source on the context; false when the
    // pen's brush cannot paint.
    bool Apply(cairo_t* cr, cairo_antialias_t antialias) const;
};

// ---------------------------------------------------------------------------
// Images

struct GpImage {
    TSurfaceRef Surface;                          // premultiplied ARGB
    TImageFormat Source = TImageFormat::Unknown;  // Unknown: made in memory
    PixelFormat Format = PixelFormat32bppARGB;

    int Width() const { return cairo_image_surface_get_width(Surface.get()); }
    int Height() const { return cairo_image_surface_get_height(Surface.get()); }
    static std::unique_ptr<GpImage> FromRaster(const TRasterImage& raster, TImageFormat source, PixelFormat format);
    // Decodes a picture file; raises EInvalidGraphic as the decoders do.
    static std::unique_ptr<GpImage> Decode(std::string_view bytes);
    // Straight-alpha pixels; formats without alpha come out opaque.
    TRasterImage ToRaster() const;
    // One row as ToRaster has it (straight RGBA, Width() pixels), without
    // a raster of the whole image.
    void RowToRgba(int y, std::uint8_t* out) const;
};

// Copies between straight RGBA rasters and premultiplied Cairo surfaces of
// the same size.
void RasterToSurface(const TRasterImage& raster, cairo_surface_t* surface);
void SurfaceToRaster(cairo_surface_t* surface, TRasterImage& raster);

struct GpImageAttributes {
    bool ColorKey = false;
    ARGB KeyLow = 0, KeyHigh = 0;
};

// The image with the colour key applied: pixels whose red, green and blue
// all lie within the key become transparent.
TSurfaceRef KeyedSurface(const GpImage& image, const GpImageAttributes* attributes);

// ---------------------------------------------------------------------------
// Drawing surfaces

class GpGraphics {
public:
    // On an image: draws into its pixels.
    static std::unique_ptr<GpGraphics> OnImage(GpImage& image);
    // On a component-library canvas: draws into a copy that goes back to the
    // canvas when the surface is flushed, lends its canvas, or ends.
    static std::unique_ptr<GpGraphics> OnCanvas(TCanvas& canvas);
    ~GpGraphics();
    GpGraphics(const GpGraphics&) = delete;
    GpGraphics& operator=(const GpGraphics&) = delete;

    cairo_t* Cr() const { return cr_; }
    cairo_surface_t* Surface() const { return surface_.get(); }
    TCanvas* Canvas() const { return canvas_; }
    void WriteBack();
    void ReadBack();

    // Anti-aliasing of shapes and of text under the current settings.
    cairo_antialias_t ShapeAntialias() const;
    cairo_antialias_t TextAntialias() const;

    SmoothingMode Smoothing = SmoothingModeDefault;
    TextRenderingHint TextHint = TextRenderingHintSystemDefault;
    PixelOffsetMode PixelOffset = PixelOffsetModeDefault;
    CompositingQuality Compositing = CompositingQualityDefault;
    InterpolationMode Interpolation = InterpolationModeBilinear;

private:
    GpGraphics(TSurfaceRef surface, TCanvas* canvas);
    TSurfaceRef surface_;
    cairo_t* cr_ = nullptr;
    TCanvas* canvas_ = nullptr;
};

// A clipping area: everything, or the inside of a path.
struct GpRegion {
    bool Infinite = false;
    GpPath Shape;
};

// ---------------------------------------------------------------------------
// Text

struct GpFontFamily {
    std::string Name;  // as asked for
    std::string Face;  // installed family that draws it
};

// The installed family for a name, case ignored, with the metric-compatible
// faces standing in for the classic Windows ones; empty when there is none.
std::string InstalledFamily(std::string_view name);

struct GpFont {
    std::string Face;
    std::string FamilyName;
    float Size = 0;
    std::int32_t Style = FontStyleRegular;
    Unit_ SizeUnit = UnitPoint;

    // Em size in pixels: points and other units at 96 dots per inch.
    double Pixels() const;
};

struct GpStringFormat {
    std::int32_t Flags = 0;
    std::int32_t Language = 0;
    StringAlignment Align = StringAlignmentNear;
    StringAlignment LineAlign = StringAlignmentNear;
    StringTrimming Trimming = StringTrimmingCharacter;
    HotkeyPrefix Hotkey = HotkeyPrefixNone;
};

// Characters (code points) of UTF-8 text.
int CharacterCount(std::string_view text);
// The first `length` characters of UTF-8 text (all for a negative length).
std::string_view TextPrefix(std::string_view text, int length);

// One text laid out in a layout rectangle as the drawn controls expect: an
// empty width or height means no bound that way; the bounding box has a
// padding of a sixth of the em at each end and leaves out trailing spaces.
class TTextLayout {
public:
    TTextLayout(const GpGraphics& graphics, const GpFont& font, const GpStringFormat* format, std::string_view text,
                const TGPRectF& rect);
    ~TTextLayout();
    TTextLayout(const TTextLayout&) = delete;
    TTextLayout& operator=(const TTextLayout&) = delete;

    const TGPRectF& Box() const { return box_; }
    int Codepoints() const { return codepoints_; }
    int Lines() const { return lines_; }
    void Draw(cairo_t* cr, cairo_pattern_t* source, cairo_antialias_t antialias) const;

private:
    PangoLayout* layout_ = nullptr;
    double originX_ = 0, originY_ = 0;
    bool clip_ = false;
    TGPRectF rect_;
    TGPRectF box_;
    int codepoints_ = 0;
    int lines_ = 0;
    bool empty_ = false;
};

// ---------------------------------------------------------------------------

struct GpMatrix {
    cairo_matrix_t M;
    GpMatrix() { cairo_matrix_init_identity(&M); }
};

}  // namespace qor::gdip
