/*
 * Implements pens, brushes, paths, regions and matrices as thin wrappers, each owning an engine
 * object that holds its settings. Constructors check their arguments and leave that pointer null
 * on bad input; methods test it before use and report errors through Keep and lastResult. Objects
 * built from others copy the engine data: a pen copies its brush, a region its path, a texture
 * brush the image's pixels. Integer overloads mostly convert to float or double and join the same
 * path. Matrices are kept as cairo matrices, and small helpers at the end convert colours between
 * TColor and ARGB.
 */
#include "platform/graphics/IWAdvSmoothGDIPObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/graphics/GdipEngine.h"
#include "platform/graphics/IWAdvSmoothGDIPImage.h"

namespace qor {

using gdip::GpBrush;
using gdip::GpPath;
using gdip::TPoint2;

namespace {

// Turns integer or float points into the engine's double points. A negative count gives an empty
// list: without the test, its cast to size_t would ask reserve for an enormous size. The pointer
// isn't checked here, so callers do that first.
template <class P>
std::vector<TPoint2> Points(const P* points, int count) {
    std::vector<TPoint2> out;
    out.reserve(count > 0 ? std::size_t(count) : 0);
    for (int i = 0; i < count; ++i) out.push_back({double(points[i].X), double(points[i].Y)});
    return out;
}

// Colours at positions: at least two, from 0 to 1, never going back.
Status ReadStops(const ARGB* colors, const float* positions, int count, std::vector<gdip::TColorStop>& stops) {
    // Checked before the ends are read, so positions[count - 1] below is a valid element and
    // differs from the first.
    if (count < 2 || !colors || !positions) return Status::InvalidParameter;
    // The exact comparison works because 0 and 1 have exact float values; 0.999 as the last
    // position is refused.
    if (positions[0] != 0 || positions[count - 1] != 1) return Status::InvalidParameter;
    // Stops are gathered in a local list and moved over at the end, so a table refused halfway
    // leaves the caller's old stops unchanged.
    std::vector<gdip::TColorStop> read;
    for (int i = 0; i < count; ++i) {
        // Equal neighbours pass and make a hard colour change: 0, 0.5, 0.5, 1 is accepted, while
        // 0, 0.6, 0.4, 1 fails at index 2.
        if (i > 0 && positions[i] < positions[i - 1]) return Status::InvalidParameter;
        read.push_back({positions[i], colors[i]});
    }
    stops = std::move(read);
    return Status::Ok;
}

// count is the room in both arrays, not a number to fetch. Three stops with count 2 give
// InsufficientBuffer before anything is written; with count 5 the last two elements stay
// untouched.
Status WriteStops(const std::vector<gdip::TColorStop>& stops, ARGB* colors, float* positions, int count) {
    if (count <= 0 || !colors || !positions) return Status::InvalidParameter;
    if (std::size_t(count) < stops.size()) return Status::InsufficientBuffer;
    for (std::size_t i = 0; i < stops.size(); ++i) colors[i] = stops[i].Color, positions[i] = float(stops[i].Position);
    return Status::Ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pens

TGPPen::TGPPen(ARGB color, float width) {
    // Brush stays null for a plain colour pen; GetPenType and GetBrush take that as the solid
    // colour case and use Color.
    nativePen = std::make_unique<gdip::GpPen>();
    nativePen->Color = color;
    nativePen->Width = width;
}

// The pen stores its own GpBrush, so the caller's brush may be destroyed afterwards and later
// setter calls on it don't change the pen's brush settings. A brush whose construction failed has
// no handle and is refused like a null pointer.
TGPPen::TGPPen(const TGPBrush* brush, float width) {
    if (!brush || !brush->Native()) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativePen = std::make_unique<gdip::GpPen>();
    nativePen->Brush = std::make_unique<GpBrush>(*brush->Native());
    nativePen->Width = width;
}

TGPPen::~TGPPen() = default;

// PenTypeUnknown stands for a pen without a handle; GetBrush uses that answer as its own null
// check.
PenType TGPPen::GetPenType() {
    if (!nativePen) {
        Keep(lastResult, Status::InvalidParameter);
        return PenTypeUnknown;
    }
    return nativePen->Brush ? nativePen->Brush->Kind : PenTypeSolidColor;
}

// Returns a new brush for the caller to own, filled with a copy of the pen's brush or, for a
// colour pen, with a solid brush made from its colour. Changing the result doesn't change the
// pen's brush settings.
std::unique_ptr<TGPBrush> TGPPen::GetBrush() {
    const PenType type = GetPenType();
    if (type == PenTypeUnknown) return nullptr;
    auto fill = std::make_unique<GpBrush>();
    if (nativePen->Brush) {
        *fill = *nativePen->Brush;
    } else {
        fill->Kind = PenTypeSolidColor;
        fill->Color = nativePen->Color;
    }
    // The wrapper class follows the kind; a path gradient gets a plain brush.
    std::unique_ptr<TGPBrush> brush;
    // Each wrapper is built with throwaway arguments only to get the right class; its handle is
    // replaced below. A new brush kind needs its own case here, or callers get a plain TGPBrush.
    switch (type) {
        case PenTypeSolidColor:
            brush = std::make_unique<TGPSolidBrush>(0);
            break;
        case PenTypeHatchFill:
            brush = std::make_unique<TGPHatchBrush>(HatchStyleHorizontal, 0);
            break;
        case PenTypeTextureFill:
            // The null image makes this constructor fail and record InvalidParameter, one reason
            // lastResult has to be set to Ok after the switch.
            brush = std::make_unique<TGPTextureBrush>(nullptr);
            break;
        case PenTypeLinearGradient:
            brush = std::make_unique<TGPLinearGradientBrush>(TGPPointF{0, 0}, TGPPointF{1, 0}, 0, 0);
            break;
        default:
            return std::make_unique<TGPBrush>(std::move(fill), Status::Ok);
    }
    brush->nativeBrush = std::move(fill);
    brush->lastResult = Status::Ok;
    return brush;
}

Status TGPPen::SetDashStyle(DashStyle dashStyle) {
    // The test relies on DashStyleSolid and DashStyleCustom being the lowest and highest values,
    // and stops numbers cast to the enum from outside that range.
    if (!nativePen || dashStyle < DashStyleSolid || dashStyle > DashStyleCustom)
        return Keep(lastResult, Status::InvalidParameter);
    nativePen->Dash = dashStyle;
    return Status::Ok;
}

DashStyle TGPPen::GetDashStyle() {
    if (!nativePen) {
        Keep(lastResult, Status::InvalidParameter);
        return DashStyleSolid;
    }
    return nativePen->Dash;
}

Status TGPPen::SetEndCap(LineCap endCap) {
    if (!nativePen) return Keep(lastResult, Status::InvalidParameter);
    nativePen->EndCap = endCap;
    return Status::Ok;
}

// ---------------------------------------------------------------------------
// Brushes

TGPBrush::TGPBrush() : lastResult(Status::NotImplemented) {}
// Adopts a ready engine brush with its status. GetBrush uses it for kinds that have no wrapper
// case of their own.
TGPBrush::TGPBrush(std::unique_ptr<GpBrush> native, Status status)
    : nativeBrush(std::move(native)), lastResult(status) {}
TGPBrush::~TGPBrush() = default;

// The default base constructor starts lastResult at NotImplemented, so a derived brush constructor
// must set its own status, as the last line does here.
TGPSolidBrush::TGPSolidBrush(ARGB color) {
    nativeBrush = std::make_unique<GpBrush>();
    nativeBrush->Kind = PenTypeSolidColor;
    nativeBrush->Color = color;
    lastResult = Status::Ok;
}

Status TGPSolidBrush::GetColor(ARGB& color) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    color = nativeBrush->Color;
    return Status::Ok;
}

TGPHatchBrush::TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor) {
    lastResult = Status::Ok;
    // HatchStyleTotal is an exclusive upper bound, one past the last accepted style. A refused
    // style leaves no handle, so the getters below report InvalidParameter.
    if (hatchStyle < HatchStyleHorizontal || hatchStyle >= HatchStyleTotal) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativeBrush = std::make_unique<GpBrush>();
    nativeBrush->Kind = PenTypeHatchFill;
    nativeBrush->Hatch = hatchStyle;
    nativeBrush->Fore = foreColor;
    nativeBrush->Back = backColor;
}

// The fallback HatchStyleHorizontal is also a real style; only the status tells a missing brush
// from a horizontal hatch.
HatchStyle TGPHatchBrush::GetHatchStyle() {
    if (!nativeBrush) {
        Keep(lastResult, Status::InvalidParameter);
        return HatchStyleHorizontal;
    }
    return nativeBrush->Hatch;
}

Status TGPHatchBrush::GetForegroundColor(ARGB& color) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    color = nativeBrush->Fore;
    return Status::Ok;
}

Status TGPHatchBrush::GetBackgroundColor(ARGB& color) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    color = nativeBrush->Back;
    return Status::Ok;
}

// Paints the image onto a surface of the brush's own, so later drawing into the image, or its
// destruction, doesn't affect the texture.
TGPTextureBrush::TGPTextureBrush(const TGPImage* image, WrapMode wrapMode) {
    lastResult = Status::Ok;
    if (!image || !image->Native()) {
        lastResult = Status::InvalidParameter;
        return;
    }
    const gdip::GpImage& source = *image->Native();
    gdip::TSurfaceRef copy = gdip::NewSurface(source.Width(), source.Height());
    if (!copy) {
        lastResult = Status::OutOfMemory;
        return;
    }
    cairo_t* cr = cairo_create(copy.get());
    cairo_set_source_surface(cr, source.Surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Created only after the surface has been copied, so an out-of-memory brush has no handle at
    // all rather than one without a texture.
    nativeBrush = std::make_unique<GpBrush>();
    nativeBrush->Kind = PenTypeTextureFill;
    nativeBrush->Texture = std::move(copy);
    nativeBrush->Wrap = wrapMode;
}

TGPTextureBrush::TGPTextureBrush(const TGPImage*, WrapMode, const TGPRectF&) { lastResult = Status::NotImplemented; }
TGPTextureBrush::TGPTextureBrush(const TGPImage*, WrapMode, float, float, float, float) {
    lastResult = Status::NotImplemented;
}
Status TGPTextureBrush::SetTransform(const TGPMatrix*) { return Keep(lastResult, Status::NotImplemented); }
Status TGPTextureBrush::GetTransform(TGPMatrix*) { return Keep(lastResult, Status::NotImplemented); }
Status TGPTextureBrush::ResetTransform() { return Keep(lastResult, Status::NotImplemented); }
Status TGPTextureBrush::MultiplyTransform(const TGPMatrix*, MatrixOrder) {
    return Keep(lastResult, Status::NotImplemented);
}
Status TGPTextureBrush::TranslateTransform(float, float, MatrixOrder) {
    return Keep(lastResult, Status::NotImplemented);
}
Status TGPTextureBrush::ScaleTransform(float, float, MatrixOrder) { return Keep(lastResult, Status::NotImplemented); }
Status TGPTextureBrush::RotateTransform(float, MatrixOrder) { return Keep(lastResult, Status::NotImplemented); }

// Accepts the modes from WrapModeTile to WrapModeClamp and keeps the old mode when the value is
// outside them.
Status TGPTextureBrush::SetWrapMode(WrapMode wrapMode) {
    if (!nativeBrush || wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
        return Keep(lastResult, Status::InvalidParameter);
    nativeBrush->Wrap = wrapMode;
    return Status::Ok;
}

WrapMode TGPTextureBrush::GetWrapMode() {
    if (!nativeBrush) {
        Keep(lastResult, Status::InvalidParameter);
        return WrapModeTile;
    }
    return nativeBrush->Wrap;
}

// Wraps the texture in a new image that the caller owns. The brush's current status goes with it,
// so an unread error on the brush shows up as the image's first status.
std::unique_ptr<TGPImage> TGPTextureBrush::GetImage() {
    if (!nativeBrush || !nativeBrush->Texture) {
        Keep(lastResult, Status::InvalidParameter);
        return nullptr;
    }
    auto image = std::make_unique<gdip::GpImage>();
    image->Surface = nativeBrush->Texture;
    return std::make_unique<TGPImage>(std::move(image), lastResult);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1,
                                               ARGB color2) {
    lastResult = Status::Ok;
    // Two equal points give no direction for the gradient, so no brush is made.
    if (point1.X == point2.X && point1.Y == point2.Y) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativeBrush = std::make_unique<GpBrush>();
    nativeBrush->Kind = PenTypeLinearGradient;
    nativeBrush->X1 = point1.X, nativeBrush->Y1 = point1.Y, nativeBrush->X2 = point2.X, nativeBrush->Y2 = point2.Y;
    nativeBrush->Color1 = color1, nativeBrush->Color2 = color2;
}

// Goes through the float version, so the check for equal points is made on the converted values.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2)
    : TGPLinearGradientBrush(TGPPointF{float(point1.X), float(point1.Y)}, TGPPointF{float(point2.X), float(point2.Y)},
                             color1, color2) {}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2,
                                               LinearGradientMode mode) {
    // Indexed by the mode, so the order must match the enum: horizontal, vertical, forward
    // diagonal, backward diagonal. The range check has to come before the lookup.
    static constexpr double kModeAngles[] = {0, 90, 45, 135};
    if (mode < LinearGradientModeHorizontal || mode > LinearGradientModeBackwardDiagonal) {
        lastResult = Status::InvalidParameter;
        return;
    }
    // The angle is passed as scalable, so for a diagonal mode the halfway colour runs through the
    // two other corners whatever the shape of the rectangle.
    FromRect(rect, color1, color2, kModeAngles[mode], true);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode)
    : TGPLinearGradientBrush(TGPRectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)}, color1,
                             color2, mode) {}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, float angle,
                                               bool isAngleScalable) {
    FromRect(rect, color1, color2, angle, isAngleScalable);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, float angle,
                                               bool isAngleScalable)
    : TGPLinearGradientBrush(TGPRectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)}, color1,
                             color2, angle, isAngleScalable) {}

// The first colour lies on the line through the corner the direction meets
// first, the second on the line through the corner it meets last; lines of
// one colour cross the direction at right angles. A scalable angle is the
// angle in the rectangle squeezed to a square, so its lines of one colour are
// the square's lines stretched back.
void TGPLinearGradientBrush::FromRect(const TGPRectF& rect, ARGB color1, ARGB color2, double angle, bool scalable) {
    lastResult = Status::Ok;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    // The divisions below depend on both sides being positive.
    if (!(rect.Width > 0) || !(rect.Height > 0)) {
        lastResult = Status::InvalidParameter;
        return;
    }
    const double radians = angle * std::numbers::pi / 180;
    double dx = std::cos(radians), dy = std::sin(radians);
    // Dividing by the sides turns the square's direction into the one at right angles to the
    // stretched colour lines. For 200 x 100 at 45 degrees, (0.707, 0.707) becomes (0.0035,
    // 0.0071), and after normalizing (0.447, 0.894).
    if (scalable) dx /= rect.Width, dy /= rect.Height;
    const double length = std::hypot(dx, dy);
    dx /= length, dy /= length;
    const double xs[] = {rect.X, rect.X + rect.Width}, ys[] = {rect.Y, rect.Y + rect.Height};
    // The extreme start values lose against the first corner, so lo, hi and the start point come
    // from real corners.
    double lo = 1e300, hi = -1e300, startX = 0, startY = 0;
    for (double x : xs)
        for (double y : ys) {
            // The distance of the corner along the unit direction. With the 200 x 100 example at
            // the origin the corners give 0, 89.4, 89.4 and 178.9; the equal middle values are the
            // two corners that share the halfway colour.
            const double d = x * dx + y * dy;
            // The strict comparison keeps the first corner on a tie: at angle 0 both left corners
            // are equally far, and the upper one becomes the start.
            if (d < lo) lo = d, startX = x, startY = y;
            hi = std::max(hi, d);
        }
    nativeBrush = std::make_unique<GpBrush>();
    nativeBrush->Kind = PenTypeLinearGradient;
    nativeBrush->X1 = startX, nativeBrush->Y1 = startY;
    // The end is the start moved by the whole span along the direction, not a corner. In the
    // example it is (80, 160), below the rectangle, and the line at right angles through it meets
    // the corner (200, 100).
    nativeBrush->X2 = startX + dx * (hi - lo), nativeBrush->Y2 = startY + dy * (hi - lo);
    nativeBrush->Color1 = color1, nativeBrush->Color2 = color2;
}

Status TGPLinearGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    nativeBrush->Gamma = useGammaCorrection;
    return Status::Ok;
}

// Without a handle the answer is false and no status is recorded, unlike in the setter.
bool TGPLinearGradientBrush::GetGammaCorrection() { return nativeBrush && nativeBrush->Gamma; }
int TGPLinearGradientBrush::GetBlendCount() {
    Keep(lastResult, Status::NotImplemented);
    return 0;
}
Status TGPLinearGradientBrush::SetBlend(const float*, const float*, int) {
    return Keep(lastResult, Status::NotImplemented);
}
Status TGPLinearGradientBrush::GetBlend(float* blendFactors, float* blendPositions, int count) {
    if (count <= 0 || !blendFactors || !blendPositions) return Keep(lastResult, Status::InvalidParameter);
    return Keep(lastResult, Status::NotImplemented);
}

// 0 means either that no preset colours are set or that the brush has no handle; no status is
// recorded.
int TGPLinearGradientBrush::GetInterpolationColorCount() { return nativeBrush ? int(nativeBrush->Preset.size()) : 0; }

Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* presetColors, const float* blendPositions,
                                                      int count) {
    if (!nativeBrush || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    // The result of ReadStops goes through Keep whether it is Ok or an error. A refused table
    // leaves the earlier preset colours in force.
    return Keep(lastResult, ReadStops(presetColors, blendPositions, count, nativeBrush->Preset));
}

Status TGPLinearGradientBrush::GetInterpolationColors(ARGB* presetColors, float* blendPositions, int count) {
    if (!nativeBrush || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    // Callers can size both arrays with GetInterpolationColorCount; with no presets set, valid
    // arguments give Ok and write nothing.
    return Keep(lastResult, WriteStops(nativeBrush->Preset, presetColors, blendPositions, count));
}

Status TGPLinearGradientBrush::SetBlendBellShape(float, float) { return Keep(lastResult, Status::NotImplemented); }
Status TGPLinearGradientBrush::SetBlendTriangularShape(float, float) {
    return Keep(lastResult, Status::NotImplemented);
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPPointF* points, int count, WrapMode wrapMode) {
    // Two points are enough here, while AddPolygon on a TGPGraphicsPath asks for three; the
    // boundary goes straight to the engine path without that check.
    if (!points || count < 2) {
        lastResult = Status::InvalidParameter;
        return;
    }
    GpPath boundary;
    boundary.AddPolygon(Points(points, count));
    FromPath(std::move(boundary), wrapMode);
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPPoint* points, int count, WrapMode wrapMode) {
    if (!points || count < 2) {
        lastResult = Status::InvalidParameter;
        return;
    }
    GpPath boundary;
    boundary.AddPolygon(Points(points, count));
    FromPath(std::move(boundary), wrapMode);
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath* path) {
    // A path that exists but has no points is told apart by its status: OutOfMemory, against
    // InvalidParameter for a null path or one without a handle.
    if (!path || !path->Native() || path->Native()->Points.empty()) {
        lastResult = path && path->Native() ? Status::OutOfMemory : Status::InvalidParameter;
        return;
    }
    // FromPath takes its boundary by value, so the brush gets a copy and the caller's path can
    // change later. This constructor has no wrap mode argument and uses WrapModeClamp.
    FromPath(*path->Native(), WrapModeClamp);
}

// The centre point starts in the middle of the boundary's bounds.
void TGPPathGradientBrush::FromPath(GpPath boundary, WrapMode wrapMode) {
    lastResult = Status::Ok;
    // Reversed limits that the first point replaces. If flattening gives no points they cancel
    // out, and the centre becomes (0, 0).
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // The bounds are taken from the flattened outline. For the points (0, 0), (10, 0), (0, 20) the
    // centre is (5, 10), the middle of the box and not the triangle's centre of gravity.
    for (const auto& figure : boundary.Flatten())
        for (const TPoint2& p : figure)
            x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
    nativeBrush = std::make_unique<GpBrush>();
    nativeBrush->Kind = PenTypePathGradient;
    nativeBrush->Boundary = std::move(boundary);
    nativeBrush->CenterX = (x0 + x1) / 2;
    nativeBrush->CenterY = (y0 + y1) / 2;
    nativeBrush->Wrap = wrapMode;
}

// Returns lastResult and not a plain Ok, so an earlier error still held there comes back even
// though the colour has been written.
Status TGPPathGradientBrush::GetCenterColor(ARGB& Color) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    Color = nativeBrush->CenterColor;
    return lastResult;
}

Status TGPPathGradientBrush::SetCenterColor(ARGB color) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    nativeBrush->CenterColor = color;
    return lastResult;
}

int TGPPathGradientBrush::GetPointCount() {
    if (!nativeBrush) {
        Keep(lastResult, Status::InvalidParameter);
        return 0;
    }
    return nativeBrush->PointCount();
}

// The number of colours currently stored, which after SetSurroundColors is the count passed there
// and can be less than the point count.
int TGPPathGradientBrush::GetSurroundColorCount() {
    if (!nativeBrush) {
        Keep(lastResult, Status::InvalidParameter);
        return 0;
    }
    return int(nativeBrush->Surround.size());
}

// count goes in as the room in the array and comes out as the number written; on failure it keeps
// its value. With three stored colours, a count of 2 gives InsufficientBuffer.
Status TGPPathGradientBrush::GetSurroundColors(ARGB* colors, int& count) {
    if (!colors) return Keep(lastResult, Status::InvalidParameter);
    const int n = GetSurroundColorCount();
    // Catches the missing handle that GetSurroundColorCount has just reported, before nativeBrush
    // is used below. An older error in lastResult stops the copy as well.
    if (lastResult != Status::Ok) return lastResult;
    if (count < n || n <= 0) return Keep(lastResult, Status::InsufficientBuffer);
    std::copy(nativeBrush->Surround.begin(), nativeBrush->Surround.end(), colors);
    count = n;
    return lastResult;
}

Status TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, int& count) {
    // Gives 0 for a missing handle, so the test below also protects the use of nativeBrush. Fewer
    // colours than points are accepted, more are refused: a four-point boundary takes one to four.
    const int points = GetPointCount();
    if (!colors || points <= 0 || points < count || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    nativeBrush->Surround.assign(colors, colors + count);
    return lastResult;
}

Status TGPPathGradientBrush::GetCenterPoint(TGPPointF& point) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    point = TGPPointF{float(nativeBrush->CenterX), float(nativeBrush->CenterY)};
    return Status::Ok;
}

// Rounds to the nearest integer with halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
// point is left alone when the float version fails.
Status TGPPathGradientBrush::GetCenterPoint(TGPPoint& point) {
    TGPPointF p;
    const Status s = GetCenterPoint(p);
    if (s == Status::Ok) point = TGPPoint{std::int32_t(std::lround(p.X)), std::int32_t(std::lround(p.Y))};
    return s;
}

// The point isn't tested against the boundary, so a centre outside it is stored as given.
Status TGPPathGradientBrush::SetCenterPoint(const TGPPointF& point) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    nativeBrush->CenterX = point.X, nativeBrush->CenterY = point.Y;
    return Status::Ok;
}

Status TGPPathGradientBrush::SetCenterPoint(const TGPPoint& point) {
    return SetCenterPoint(TGPPointF{float(point.X), float(point.Y)});
}

Status TGPPathGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
    if (!nativeBrush) return Keep(lastResult, Status::InvalidParameter);
    nativeBrush->Gamma = useGammaCorrection;
    return Status::Ok;
}

bool TGPPathGradientBrush::GetGammaCorrection() { return nativeBrush && nativeBrush->Gamma; }

Status TGPPathGradientBrush::SetWrapMode(WrapMode wrapMode) {
    if (!nativeBrush || wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
        return Keep(lastResult, Status::InvalidParameter);
    nativeBrush->Wrap = wrapMode;
    return Status::Ok;
}

// The fallback is WrapModeClamp here, whereas the texture brush answers WrapModeTile; in both the
// status has to show that the brush is missing.
WrapMode TGPPathGradientBrush::GetWrapMode() {
    if (!nativeBrush) {
        Keep(lastResult, Status::InvalidParameter);
        return WrapModeClamp;
    }
    return nativeBrush->Wrap;
}

int TGPPathGradientBrush::GetBlendCount() {
    Keep(lastResult, Status::NotImplemented);
    return 0;
}
Status TGPPathGradientBrush::GetBlend(float*, float*, int) { return Keep(lastResult, Status::NotImplemented); }
Status TGPPathGradientBrush::SetBlend(const float*, const float*, int) {
    return Keep(lastResult, Status::NotImplemented);
}

int TGPPathGradientBrush::GetInterpolationColorCount() { return nativeBrush ? int(nativeBrush->Preset.size()) : 0; }

Status TGPPathGradientBrush::SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count) {
    if (!nativeBrush || count <= 0 || !presetColors) return Keep(lastResult, Status::InvalidParameter);
    return Keep(lastResult, ReadStops(presetColors, blendPositions, count, nativeBrush->Preset));
}

Status TGPPathGradientBrush::GetInterpolationColors(ARGB* presetColors, float* blendPositions, int count) {
    if (!nativeBrush || count <= 0 || !presetColors) return Keep(lastResult, Status::InvalidParameter);
    return Keep(lastResult, WriteStops(nativeBrush->Preset, presetColors, blendPositions, count));
}

Status TGPPathGradientBrush::SetBlendBellShape(float, float) { return Keep(lastResult, Status::NotImplemented); }
Status TGPPathGradientBrush::SetBlendTriangularShape(float, float) { return Keep(lastResult, Status::NotImplemented); }

// ---------------------------------------------------------------------------
// Paths

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) {
    // Accepts only the two known fill modes; any other value leaves the path without a handle, and
    // each later call that adds to it fails with InvalidParameter.
    if (fillMode != FillModeAlternate && fillMode != FillModeWinding) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativePath = std::make_unique<GpPath>();
    nativePath->Fill = fillMode;
}

// Takes ownership of a ready engine path. A null pointer is possible and then acts like a failed
// construction.
TGPGraphicsPath::TGPGraphicsPath(std::unique_ptr<GpPath> native) : nativePath(std::move(native)) {}
TGPGraphicsPath::~TGPGraphicsPath() = default;

Status TGPGraphicsPath::CloseFigure() {
    if (!nativePath) return Keep(lastResult, Status::InvalidParameter);
    nativePath->CloseFigure();
    return Status::Ok;
}

Status TGPGraphicsPath::AddLine(const TGPPointF& pt1, const TGPPointF& pt2) {
    return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
    if (!nativePath) return Keep(lastResult, Status::InvalidParameter);
    nativePath->AddLine(x1, y1, x2, y2);
    return Status::Ok;
}

// A single point is accepted; the engine path decides what it adds for it.
Status TGPGraphicsPath::AddLines(const TGPPoint* points, int count) {
    if (!nativePath || !points || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    nativePath->AddLines(Points(points, count));
    return Status::Ok;
}

Status TGPGraphicsPath::AddArc(const TGPRectF& rect, float startAngle, float sweepAngle) {
    return AddArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphicsPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle) {
    // The handle is tested first, so the engine is called only on an existing path. Its false
    // answer for an arc it won't take is reported like a missing handle; ellipses and pies work
    // the same way.
    if (!nativePath || !nativePath->AddArc(x, y, width, height, startAngle, sweepAngle))
        return Keep(lastResult, Status::InvalidParameter);
    return Status::Ok;
}

Status TGPGraphicsPath::AddEllipse(const TGPRectF& rect) { return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height); }

Status TGPGraphicsPath::AddEllipse(float x, float y, float width, float height) {
    if (!nativePath || !nativePath->AddEllipse(x, y, width, height)) return Keep(lastResult, Status::InvalidParameter);
    return Status::Ok;
}

Status TGPGraphicsPath::AddRectangle(const TGPRectF& rect) {
    if (!nativePath) return Keep(lastResult, Status::InvalidParameter);
    nativePath->AddRectangle(rect.X, rect.Y, rect.Width, rect.Height);
    return Status::Ok;
}

Status TGPGraphicsPath::AddRectangle(const TGPRect& rect) {
    return AddRectangle(TGPRectF{float(rect.X), float(rect.Y), float(rect.Width), float(rect.Height)});
}

Status TGPGraphicsPath::AddPie(const TGPRectF& rect, float startAngle, float sweepAngle) {
    return AddPie(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphicsPath::AddPie(float x, float y, float width, float height, float startAngle, float sweepAngle) {
    if (!nativePath || !nativePath->AddPie(x, y, width, height, startAngle, sweepAngle))
        return Keep(lastResult, Status::InvalidParameter);
    return Status::Ok;
}

Status TGPGraphicsPath::AddPolygon(const TGPPointF* points, int count) {
    // Fewer than three points enclose no area and are refused before the path is changed.
    if (!nativePath || !points || count < 3) return Keep(lastResult, Status::InvalidParameter);
    nativePath->AddPolygon(Points(points, count));
    return Status::Ok;
}

Status TGPGraphicsPath::AddPolygon(const TGPPoint* points, int count) {
    if (!nativePath || !points || count < 3) return Keep(lastResult, Status::InvalidParameter);
    nativePath->AddPolygon(Points(points, count));
    return Status::Ok;
}

Status TGPGraphicsPath::AddCurve(const TGPPointF*, int) { return Keep(lastResult, Status::NotImplemented); }
Status TGPGraphicsPath::AddCurve(const TGPPoint*, int) { return Keep(lastResult, Status::NotImplemented); }
Status TGPGraphicsPath::AddCurve(const TGPPoint*, int, float) { return Keep(lastResult, Status::NotImplemented); }

Status TGPGraphicsPath::AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                                  const TGPPointF& pt4) {
    return AddBezier(pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

// Coordinates become float on the way to the shared version; whole numbers up to 16,777,216 in
// size survive that exactly.
Status TGPGraphicsPath::AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4) {
    return AddBezier(float(pt1.X), float(pt1.Y), float(pt2.X), float(pt2.Y), float(pt3.X), float(pt3.Y), float(pt4.X),
                     float(pt4.Y));
}

Status TGPGraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    if (!nativePath) return Keep(lastResult, Status::InvalidParameter);
    nativePath->AddBezier({x1, y1}, {x2, y2}, {x3, y3}, {x4, y4});
    return Status::Ok;
}

// Counts the points as stored in the path, not those of its flattened outline.
int TGPGraphicsPath::GetPointCount() {
    if (!nativePath) {
        Keep(lastResult, Status::InvalidParameter);
        return 0;
    }
    return int(nativePath->Points.size());
}

// ---------------------------------------------------------------------------
// Regions

TGPRegion::TGPRegion(const TGPRectF& rect) {
    // A region is held as a path, so a rectangle and a path lead to the same kind of engine
    // object.
    nativeRegion = std::make_unique<gdip::GpRegion>();
    nativeRegion->Shape.AddRectangle(rect.X, rect.Y, rect.Width, rect.Height);
}

TGPRegion::TGPRegion(const TGPGraphicsPath* path) {
    if (!path || !path->Native()) {
        lastResult = Status::InvalidParameter;
        return;
    }
    nativeRegion = std::make_unique<gdip::GpRegion>();
    // Copies the path, so figures added to the caller's path afterwards don't enlarge the region.
    nativeRegion->Shape = *path->Native();
}

TGPRegion::~TGPRegion() = default;

Status TGPRegion::Exclude(const TGPGraphicsPath*) { return Keep(lastResult, Status::NotImplemented); }
Status TGPRegion::Union(const TGPRegion*) { return Keep(lastResult, Status::NotImplemented); }

// ---------------------------------------------------------------------------
// Matrices: elements as m11, m12, m21, m22, dx, dy; a point (x, y) becomes
// (m11 x + m21 y + dx, m12 x + m22 y + dy).

TGPMatrix::TGPMatrix() : nativeMatrix(std::make_unique<gdip::GpMatrix>()) {}

// Delegates to the default constructor first, because SetElements fails without a handle.
TGPMatrix::TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy) : TGPMatrix() {
    SetElements(m11, m12, m21, m22, dx, dy);
}

TGPMatrix::TGPMatrix(const TGPRectF&, const TGPPointF*) : lastResult(Status::NotImplemented) {}
TGPMatrix::TGPMatrix(const TGPRect&, const TGPPoint*) : lastResult(Status::NotImplemented) {}
TGPMatrix::TGPMatrix(std::unique_ptr<gdip::GpMatrix> native, Status status)
    : nativeMatrix(std::move(native)), lastResult(status) {}
TGPMatrix::~TGPMatrix() = default;

std::unique_ptr<TGPMatrix> TGPMatrix::Clone() {
    // The next check is what keeps a null handle from being dereferenced, so it depends on Keep
    // having left an error in lastResult. An earlier unread error also makes Clone return null.
    if (!nativeMatrix) Keep(lastResult, Status::InvalidParameter);
    if (lastResult != Status::Ok) return nullptr;
    return std::unique_ptr<TGPMatrix>(new TGPMatrix(std::make_unique<gdip::GpMatrix>(*nativeMatrix), lastResult));
}

Status TGPMatrix::GetElements(TMatrixArray& m) {
    if (!nativeMatrix) return Keep(lastResult, Status::InvalidParameter);
    const cairo_matrix_t& c = nativeMatrix->M;
    // cairo names its fields by target and source axis, so m12 is yx and m21 is xy; swapping them
    // would turn a rotation the other way. The doubles are narrowed to float.
    m = {float(c.xx), float(c.yx), float(c.xy), float(c.yy), float(c.x0), float(c.y0)};
    return Status::Ok;
}

Status TGPMatrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy) {
    if (!nativeMatrix) return Keep(lastResult, Status::InvalidParameter);
    // cairo_matrix_init takes xx, yx, xy, yy, x0, y0, the same order as the parameters here, so
    // nothing is rearranged.
    cairo_matrix_init(&nativeMatrix->M, m11, m12, m21, m22, dx, dy);
    return Status::Ok;
}

// Reads element 4 of the array, dx. Without a handle it answers 0, which looks like a matrix
// without an offset.
float TGPMatrix::OffsetX() {
    TMatrixArray m{};
    return GetElements(m) == Status::Ok ? m[4] : 0;
}

float TGPMatrix::OffsetY() {
    TMatrixArray m{};
    return GetElements(m) == Status::Ok ? m[5] : 0;
}

Status TGPMatrix::Reset() { return SetElements(1, 0, 0, 1, 0, 0); }

namespace {
// Prepend: the new transformation applies first; append: last.
void Combine(cairo_matrix_t& m, const cairo_matrix_t& other, MatrixOrder order) {
    cairo_matrix_t result;
    // cairo_matrix_multiply applies its first matrix before its second. For a scale by 2 combined
    // with a move by 10, x = 1 becomes (1 + 10) * 2 = 22 when the move is prepended and 1 * 2 + 10
    // = 12 when it is appended.
    if (order == MatrixOrderAppend)
        cairo_matrix_multiply(&result, &m, &other);
    else
        cairo_matrix_multiply(&result, &other, &m);
    // Stored only after the product is complete, so a matrix can be multiplied by itself.
    m = result;
}
}  // namespace

Status TGPMatrix::Multiply(const TGPMatrix* matrix, MatrixOrder order) {
    if (!nativeMatrix || !matrix || !matrix->Native()) return Keep(lastResult, Status::InvalidParameter);
    Combine(nativeMatrix->M, matrix->Native()->M, order);
    return Status::Ok;
}

Status TGPMatrix::Translate(float offsetX, float offsetY, MatrixOrder order) {
    if (!nativeMatrix) return Keep(lastResult, Status::InvalidParameter);
    cairo_matrix_t t;
    cairo_matrix_init_translate(&t, offsetX, offsetY);
    Combine(nativeMatrix->M, t, order);
    return Status::Ok;
}

// A factor of 0 is accepted; the matrix then flattens an axis and IsInvertible answers false.
Status TGPMatrix::Scale(float scaleX, float scaleY, MatrixOrder order) {
    if (!nativeMatrix) return Keep(lastResult, Status::InvalidParameter);
    cairo_matrix_t s;
    cairo_matrix_init_scale(&s, scaleX, scaleY);
    Combine(nativeMatrix->M, s, order);
    return Status::Ok;
}

Status TGPMatrix::Rotate(float, MatrixOrder) { return Keep(lastResult, Status::NotImplemented); }
Status TGPMatrix::RotateAt(float, const TGPPointF&, MatrixOrder) { return Keep(lastResult, Status::NotImplemented); }
Status TGPMatrix::Shear(float, float, MatrixOrder) { return Keep(lastResult, Status::NotImplemented); }
Status TGPMatrix::Invert() { return Keep(lastResult, Status::NotImplemented); }

namespace {
// TransformAll picks one of these two by point type: float points are narrowed, integer points
// rounded to nearest with halves away from zero, so 2.5 becomes 3.
void StorePoint(TGPPointF& p, double x, double y) { p = TGPPointF{float(x), float(y)}; }
void StorePoint(TGPPoint& p, double x, double y) {
    p = TGPPoint{std::int32_t(std::lround(x)), std::int32_t(std::lround(y))};
}

// Points move by the whole matrix, vectors by all but its offset.
template <class P>
void TransformAll(const cairo_matrix_t& m, P* pts, int count, bool vectors) {
    for (int i = 0; i < count; ++i) {
        // Both coordinates are copied out before the call, since cairo overwrites x and y in place
        // and each result needs both old values. With an offset of (10, 0) alone, the point (1, 2)
        // becomes (11, 2) and the vector (1, 2) stays.
        double x = pts[i].X, y = pts[i].Y;
        if (vectors)
            cairo_matrix_transform_distance(&m, &x, &y);
        else
            cairo_matrix_transform_point(&m, &x, &y);
        StorePoint(pts[i], x, y);
    }
}
}  // namespace

// Replaces the caller's points in place. An empty or negative count is an error, not a call
// without effect.
Status TGPMatrix::TransformPoints(TGPPointF* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    TransformAll(nativeMatrix->M, pts, count, false);
    return Status::Ok;
}

Status TGPMatrix::TransformPoints(TGPPoint* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    TransformAll(nativeMatrix->M, pts, count, false);
    return Status::Ok;
}

Status TGPMatrix::TransformVectors(TGPPointF* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    TransformAll(nativeMatrix->M, pts, count, true);
    return Status::Ok;
}

// Integer results are rounded at each call, so several transformations in a row drift; multiplying
// the matrices first rounds only once.
Status TGPMatrix::TransformVectors(TGPPoint* pts, int count) {
    if (!nativeMatrix || !pts || count <= 0) return Keep(lastResult, Status::InvalidParameter);
    TransformAll(nativeMatrix->M, pts, count, true);
    return Status::Ok;
}

bool TGPMatrix::IsInvertible() {
    if (!nativeMatrix) return false;
    // cairo_matrix_invert overwrites its argument, so the test works on a copy and the matrix
    // keeps its value.
    cairo_matrix_t copy = nativeMatrix->M;
    return cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

bool TGPMatrix::IsIdentity() {
    if (!nativeMatrix) return false;
    const cairo_matrix_t& m = nativeMatrix->M;
    // Exact comparison without tolerance: scaling by 3 and then by the float nearest to 1/3 leaves
    // about 1.00000003, which isn't an identity.
    return m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0;
}

// Compares all six elements exactly. A missing handle on either side gives false, even when both
// are missing, and records no status.
bool TGPMatrix::EqualMatrix(const TGPMatrix* matrix) {
    if (!nativeMatrix || !matrix || !matrix->Native()) return false;
    const cairo_matrix_t &a = nativeMatrix->M, &b = matrix->Native()->M;
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// Hands out the status and resets it to Ok, which also lets Clone work again after an earlier
// error.
Status TGPMatrix::GetLastStatus() { return std::exchange(lastResult, Status::Ok); }

// ---------------------------------------------------------------------------

TGPPointF MakePointF(float X, float Y) { return TGPPointF{X, Y}; }
TGPRectF MakeRectF(float x, float y, float width, float height) { return TGPRectF{x, y, width, height}; }

// Each byte is widened to ARGB before the shift; an alpha of 128 or more shifted by 24 as a signed
// int would run into the sign bit. The bytes 0x80, 0x11, 0x22, 0x33 give 0x80112233.
ARGB PackARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return ARGB(b) | (ARGB(g) << 8) | (ARGB(r) << 16) | (ARGB(a) << 24);
}

// TColor keeps red in the lowest byte and ARGB keeps blue there, so the outer bytes trade places
// and green stays. 0x00FF8000 becomes 0xFF0080FF.
ARGB ColorToOpaqueARGB(TColor color) {
    const std::uint32_t c = std::uint32_t(ColorToRGB(color));
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Makes the same red and blue exchange with a chosen alpha: alpha 0x40 and the TColor 0x0000FF,
// pure red, give 0x40FF0000. The colour isn't multiplied by alpha here.
ARGB MakeColorWithAlpha(std::uint8_t alpha, TColor color) {
    const std::uint32_t c = std::uint32_t(ColorToRGB(color));
    return PackARGB(alpha, std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF));
}

}  // namespace qor
