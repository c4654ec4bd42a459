/*
 * Lets regions of a picture react to the mouse, both in an editor-side model and on a web page.
 * THotSpotShape holds a spot's points and does the hit tests, THotSpot adds pictures, names and
 * stream records, and THotSpots owns the spots in list order. TQorHotSpotImageDE turns mouse calls
 * into hover, press and click events by spot index. TQorHotSpotImage shares that same spot list
 * and renders it as an image map with overlay pictures. A click on the page comes back through
 * SetValue as an index or through Submit as a name. A shape's points and its integer box are kept
 * in step, so code that writes points must refresh the box as well.
 */
#include "controls/panels/HotSpotImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>

#include "foundation/Common.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"
#include "platform/web/IWServerController.h"

namespace qor {

using namespace hotspot;

namespace {

// Half the quarter-circle Bezier constant: it multiplies the full width.
constexpr double kEllipseKappa = 0.2761423749154;
// Tolerance of NearSegment, measured straight along x or y and not at right angles to the line.
constexpr int kNearPixels = 4;
// Reach in x and in y around a corner, so BorderPolypos grabs within a square of 11 by 11 pixels.
constexpr int kPointGrab = 5;
// Widens the quick box test of EllipsePos so that points just outside the curve still reach the
// border test.
constexpr int kEllipseMargin = 5;
// Applies to the squared, scaled distance from the centre, where 1 is the curve. The band
// therefore runs from about 0.92 to 1.07 of the radius and grows with the ellipse.
constexpr double kEllipseBorder = 0.15;
// The x at which the horizontal test ray of PolygonPos ends.
constexpr int kRayEnd = 1000;
// ScaleEllipse refuses a drag that would shrink a diameter below this.
constexpr double kMinDragDiameter = 10;

double Distance(const TRealPoint& a, const TRealPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Tells on which side of the line a-b the point c lies. A point exactly on the line gives -1 and
// never 0: with a (0,0) and b (10,0), c (5,5) gives 1 but c (5,0) gives -1. PolygonPos relies on
// this tie rule for corners that lie on its ray.
int Orient(TIntPoint a, TIntPoint b, TIntPoint c) {
    // 64 bits: coordinates of a loaded file can be large.
    const std::int64_t l = std::int64_t(b.x - std::int64_t(a.x)) * (c.y - std::int64_t(a.y));
    const std::int64_t r = std::int64_t(b.y - std::int64_t(a.y)) * (c.x - std::int64_t(a.x));
    return l > r ? 1 : -1;
}

}  // namespace

// Rounds ties to the even neighbour under the default rounding mode, so 2.5 gives 2 and 3.5 gives
// 4. NaN becomes 0 and values beyond int stop at its limits, because casting such a double to int
// is undefined.
int RoundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

TIntPoint RoundPoint(const TRealPoint& p) { return TIntPoint{RoundHalfEven(p.x), RoundHalfEven(p.y)}; }

// Follows the longer axis of the segment, so the slope stays within -1 to 1 and the division
// cannot be by zero. From A (0,0) to B (10,5) the line is at y = 2 for x = 4, so P (4,6) is near
// and P (4,7) is not. The ends of that axis are exact: beyond them nothing is near.
bool NearSegment(TIntPoint P, TIntPoint A, TIntPoint B) {
    const double dx = double(B.x) - A.x, dy = double(B.y) - A.y;
    // A segment without length has no slope; in BorderPolypos its ends are still caught by the
    // corner test.
    if (dx == 0 && dy == 0) return false;
    if (std::fabs(dx) >= std::fabs(dy)) {
        const double s = dy / dx, c = A.y - A.x * s;
        if (P.x < std::min(A.x, B.x) || P.x > std::max(A.x, B.x)) return false;
        return std::fabs(double(RoundHalfEven(P.x * s + c)) - P.y) <= kNearPixels;
    }
    const double s = dx / dy, c = A.x - A.y * s;
    if (P.y < std::min(A.y, B.y) || P.y > std::max(A.y, B.y)) return false;
    return std::fabs(double(RoundHalfEven(P.y * s + c)) - P.x) <= kNearPixels;
}

// The segments cross when the ends of each lie on different sides of the other. Orient yields 1 or
// -1, so each product is 1 for the same side and -1 for different sides.
bool SegmentsIntersect(TIntPoint P1, TIntPoint P2, TIntPoint P3, TIntPoint P4) {
    return Orient(P1, P2, P3) * Orient(P1, P2, P4) <= 0 && Orient(P3, P4, P1) * Orient(P3, P4, P2) <= 0;
}

void WriteStreamInt(TStream& S, std::int32_t Value) { S.WriteI32(Value); }
std::int32_t ReadStreamInt(TStream& S) { return S.ReadI32(); }
void WriteStreamText(TStream& S, std::string_view Text) { S.WriteBytes(Text); }
std::string ReadStreamText(TStream& S, int Count) { return S.ReadBytes(Count); }

// ---------------------------------------------------------------------------
// THotSpotShape

void THotSpotShape::CalcMargins() {
    // With fewer than three points the box stays as it was, which lets a spot carry a box before
    // it has points.
    if (FPoints.size() < 3) return;
    const TRealPoint& p0 = FPoints[0];
    FEx1 = FEx2 = p0.x;
    FEy1 = FEy2 = p0.y;
    int left = RoundHalfEven(p0.x), right = left, top = RoundHalfEven(p0.y), bottom = top;
    for (std::size_t i = 1; i < FPoints.size(); ++i) {
        const TRealPoint& p = FPoints[i];
        // In the ellipse's Bezier layout the points 0, 3, 6, 9 and 12 lie on the curve and the
        // others are control points. FEx1 to FEy2 span the curve points alone, and their middle is
        // the ellipse's centre at any angle. EllipsePos, Resize and ScaleEllipse depend on that.
        if (i % 3 == 0) {
            if (p.x < FEx1) FEx1 = p.x;
            if (p.x > FEx2) FEx2 = p.x;
            if (p.y < FEy1) FEy1 = p.y;
            if (p.y > FEy2) FEy2 = p.y;
        }
        if (p.x < left) left = RoundHalfEven(p.x);
        if (p.x > right) right = RoundHalfEven(p.x);
        if (p.y < top) top = RoundHalfEven(p.y);
        if (p.y > bottom) bottom = RoundHalfEven(p.y);
    }
    FLeft = left;
    FTop = top;
    // Subtracted in 64 bits, since two far apart int coordinates can differ by more than an int
    // holds.
    FWidth = ClampToInt(std::int64_t(right) - left);
    FHeight = ClampToInt(std::int64_t(bottom) - top);
}

// A list of fewer than three points is ignored and the old shape stays.
void THotSpotShape::SetPoints(const TPoints& Value) {
    if (Value.size() < 3) return;
    FPoints = Value;
    CalcMargins();
}

// Turns the points by the difference between the stored and the new angle, about the middle of the
// box. With y pointing down, a growing angle turns counter-clockwise on the screen: going from 0
// to 90 sends a point right of the centre to above it. Points and FAngle must change together, or
// the next call would turn by the wrong amount.
void THotSpotShape::SetAngle(int Value) {
    if (Value == FAngle) return;
    const double t = (double(FAngle) - Value) * std::numbers::pi / 180.0;
    const double cx = FLeft + FWidth / 2.0, cy = FTop + FHeight / 2.0;
    const double c = std::cos(t), s = std::sin(t);
    for (TRealPoint& p : FPoints) {
        const double x = p.x - cx, y = p.y - cy;
        p = TRealPoint{cx + c * x - s * y, cy + s * x + c * y};
    }
    FAngle = Value;
    CalcMargins();
}

// Replaces the points with four Bezier curves running from the left end over the top, right and
// bottom, with the thirteenth point closing on the first. The box must be set before the call. For
// a box at 0 with width 100, the upper control points lie at x = 22.4 and 77.6, on either side of
// 50.
void THotSpotShape::EllipseToBezier() {
    const double L = FLeft, T = FTop, W = FWidth, H = FHeight;
    const double cx = L + W / 2, cy = T + H / 2, a = kEllipseKappa * W, b = kEllipseKappa * H;
    FPoints = {{L, cy},         {L, cy - b}, {cx - a, T},     {cx, T},         {cx + a, T},
               {L + W, cy - b}, {L + W, cy}, {L + W, cy + b}, {cx + a, T + H}, {cx, T + H},
               {cx - a, T + H}, {L, cy + b}, {L, cy}};
    // The new points are upright whatever FAngle says. It is set to 0 first so that SetAngle sees
    // a difference and turns them by the full angle; otherwise it would return at once.
    if (FAngle != 0) {
        const int angle = FAngle;
        FAngle = 0;
        SetAngle(angle);
    } else {
        CalcMargins();
    }
}

// Both edges count as inside: left 10 with width 20 accepts x from 10 to 30. The sums are done in
// 64 bits so that a box near the int limit cannot wrap.
bool THotSpotShape::RectPos(int X, int Y) const {
    return std::int64_t(X) >= FLeft && std::int64_t(X) <= std::int64_t(FLeft) + FWidth && std::int64_t(Y) >= FTop &&
           std::int64_t(Y) <= std::int64_t(FTop) + FHeight;
}

THoverPosition THotSpotShape::EllipsePos(int X, int Y) const {
    // Only a shape with its 13 Bezier points has the axes to test against.
    if (FWidth == 0 || FHeight == 0 || FPoints.size() < 13) return hpNone;
    const std::int64_t x = X, y = Y;
    if (x < std::int64_t(FLeft) - kEllipseMargin || x > std::int64_t(FLeft) + FWidth + kEllipseMargin ||
        y < std::int64_t(FTop) - kEllipseMargin || y > std::int64_t(FTop) + FHeight + kEllipseMargin)
        return hpNone;
    // Half the distance between opposite ends of the curve gives the radii, which holds for a
    // turned ellipse where the box sides would not.
    const double a = Distance(FPoints[0], FPoints[6]) / 2, b = Distance(FPoints[3], FPoints[9]) / 2;
    if (a == 0 || b == 0) return hpNone;
    const double cx = FEx1 + (FEx2 - FEx1) / 2, cy = FEy1 + (FEy2 - FEy1) / 2;
    const double dx = X - cx, dy = Y - cy, A = FAngle * std::numbers::pi / 180.0;
    // Turns the pointer back by the shape's angle, the inverse of SetAngle, so that the plain
    // ellipse equation applies.
    const double u = dx * std::cos(A) - dy * std::sin(A), v = dx * std::sin(A) + dy * std::cos(A);
    // The curve is where q is 1. With a radius of 50 along the axis, 53 gives 1.12 and is border,
    // 54 gives 1.17 and is outside, and 46 gives 0.85 (just under) and is inside.
    const double q = u * u / (a * a) + v * v / (b * b);
    if (std::fabs(q - 1) < kEllipseBorder) return hpBorder;
    return q < 1 ? hpInside : hpNone;
}

// Counts how many edges a horizontal ray from the pointer crosses; an odd count means inside. For
// a pointer left of the ray's end, Orient treats a corner exactly on the ray as lying above it. An
// outline passing through that corner is thus counted once, and one that merely touches it counts
// zero or two times.
THoverPosition THotSpotShape::PolygonPos(int X, int Y) const {
    if (FPoints.size() < 3 || !RectPos(X, Y)) return hpNone;
    const TIntPoint p{X, Y}, r{kRayEnd, Y};
    std::uint16_t crossings = 0;
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
        // The index wraps round, so the edge from the last point back to the first is tested too.
        const TIntPoint a = RoundPoint(FPoints[i]), b = RoundPoint(FPoints[(i + 1) % FPoints.size()]);
        if (SegmentsIntersect(p, r, a, b)) ++crossings;
    }
    return crossings % 2 ? hpInside : hpNone;
}

// The ellipse is the one kind that can answer hpBorder; rectangles and polygons know just inside
// and none.
THoverPosition THotSpotShape::GetHoverPos(int X, int Y) const {
    switch (FShapeType) {
        case stRectangle:
            return RectPos(X, Y) ? hpInside : hpNone;
        case stEllipse:
            return EllipsePos(X, Y);
        case stPolygon:
            return PolygonPos(X, Y);
    }
    return hpNone;
}

// Finds what part of an outline the pointer would grab. A corner sets P1, a line sets P1 and P2,
// and for bInside or bNone both are left untouched, so callers must look at the result first.
TBorderPoly THotSpotShape::BorderPolypos(int X, int Y, int& P1, int& P2) const {
    if (FPoints.empty() || !RectPos(X, Y)) return bNone;
    auto near = [&](const TRealPoint& q) {
        const TIntPoint r = RoundPoint(q);
        return std::llabs(std::int64_t(X) - r.x) <= kPointGrab && std::llabs(std::int64_t(Y) - r.y) <= kPointGrab;
    };
    const TIntPoint p{X, Y};
    if (near(FPoints[0])) {
        P1 = 0;
        return bPoint;
    }
    const int last = static_cast<int>(FPoints.size()) - 1;
    for (int i = 1; i <= last; ++i) {
        // The corner is tested before the line that ends in it; near a corner that line would
        // match as well and hide it.
        if (near(FPoints[i])) {
            P1 = i;
            return bPoint;
        }
        if (NearSegment(p, RoundPoint(FPoints[i - 1]), RoundPoint(FPoints[i]))) {
            P1 = i - 1;
            P2 = i;
            return bLine;
        }
    }
    // The loop covers the lines between neighbours in the list. This is the closing line, reported
    // with the lower index first.
    if (NearSegment(p, RoundPoint(FPoints[0]), RoundPoint(FPoints[last]))) {
        P1 = 0;
        P2 = last;
        return bLine;
    }
    return PolygonPos(X, Y) == hpInside ? bInside : bNone;
}

// ---------------------------------------------------------------------------
// THotSpot

THotSpot::THotSpot(THotSpots* Collection)
    : FHoverPicture(std::make_unique<TIPicture>()), FClickPicture(std::make_unique<TIPicture>()), FOwner(Collection) {}

THotSpot::~THotSpot() = default;

// Searched in the collection at each call, so it follows insertions and deletions. A spot without
// a collection, or not yet in its list, gives -1.
int THotSpot::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

// A spot that is not in a list shows as number 0, like the first one.
std::string THotSpot::DisplayName() const { return "HotSpot" + std::to_string(std::max(Index(), 0)); }

// Turning into an ellipse builds new points from the present box. Changing to another kind keeps
// the points that are there.
void THotSpot::SetShapeType(TSpotShapeType Value) {
    FShape.FShapeType = Value;
    if (Value == stEllipse) FShape.EllipseToBezier();
    UpdateClippedPictures();
}

void THotSpot::SetClipped(bool Value) {
    FClipped = Value;
    UpdateClippedPictures();
}

// Keeps the address and no copy, so the picture has to outlive the spot or be replaced before it
// goes.
void THotSpot::SetPicture(const TIPicture* Value) {
    FPicture = Value;
    UpdateClippedPictures();
}

// Refreshes the prepared hover and click pictures. Code that changes the outline, the clipping or
// the background picture has to call this, or the old cut-outs stay in use.
void THotSpot::UpdateClippedPictures() {
    UpdateClippedPicture(*FHoverPicture, FCHover);
    UpdateClippedPicture(*FClickPicture, FCClick);
}

// Moves the points by the same distance as the box. Without points just FLeft changes, which
// loading relies on while it fills a new spot.
void THotSpot::SetX(int Value) {
    if (Value == FShape.FLeft) return;
    const double d = double(Value) - FShape.FLeft;
    for (TRealPoint& p : FShape.FPoints) p.x += d;
    // An ellipse also needs its curve bounds moved, as its centre is taken from them.
    if (FShape.FShapeType == stEllipse) FShape.CalcMargins();
    // Set last, because CalcMargins may have rounded the left side to something other than the
    // value asked for.
    FShape.FLeft = Value;
}

void THotSpot::SetY(int Value) {
    if (Value == FShape.FTop) return;
    const double d = double(Value) - FShape.FTop;
    for (TRealPoint& p : FShape.FPoints) p.y += d;
    if (FShape.FShapeType == stEllipse) FShape.CalcMargins();
    FShape.FTop = Value;
}

void THotSpot::SetWidth(int Value) { Resize(true, Value); }

void THotSpot::SetHeight(int Value) { Resize(false, Value); }

// Scales the points along one screen axis; SetWidth and SetHeight differ just in the axis they
// pass.
void THotSpot::Resize(bool Horizontal, int Value) {
    THotSpotShape& sh = FShape;
    // A reference into the shape, so it follows the box when SetAngle recalculates it below.
    int& size = Horizontal ? sh.FWidth : sh.FHeight;
    // Without points or extent there is no factor to scale by, so the shape is built anew from its
    // box. SetRect does nothing for a polygon, which therefore stays as it is.
    if (sh.FPoints.empty() || size == 0) {
        const int far = ClampToInt(std::int64_t(Horizontal ? sh.FLeft : sh.FTop) + Value);
        if (Horizontal)
            SetRect(X(), Y(), far, Y2());
        else
            SetRect(X(), Y(), X2(), far);
        return;
    }
    const int angle = sh.FAngle;
    const bool ellipse = sh.FShapeType == stEllipse;
    // An ellipse scales about its centre, upright; other shapes about their near side.
    double fixed = Horizontal ? sh.FLeft : sh.FTop;
    // Stretching a turned ellipse along a screen axis would skew it, so it is first set upright.
    if (ellipse) {
        sh.SetAngle(0);
        fixed = Horizontal ? sh.FEx1 + (sh.FEx2 - sh.FEx1) / 2 : sh.FEy1 + (sh.FEy2 - sh.FEy1) / 2;
    }
    // Tested again, since setting the ellipse upright may have changed the size that the next line
    // divides by.
    if (size == 0) return;
    // Scaling keeps the fixed coordinate in place. A rectangle at 10 with width 20 set to 40 has f
    // = 2, so its right side goes from 30 to 2 * 30 + (10 - 20) = 50 and its left side stays at
    // 10.
    const double f = double(Value) / size;
    for (TRealPoint& p : sh.FPoints) {
        double& c = Horizontal ? p.x : p.y;
        c = f * c + (fixed - f * fixed);
    }
    size = Value;
    if (ellipse) {
        SetAngle(angle);
        sh.CalcMargins();
    }
    UpdateClippedPictures();
}

// The redraw goes through the collection to its editor; a spot lacking either just stores the
// flag.
void THotSpot::SetDown(bool Value) {
    FDown = Value;
    if (FOwner && FOwner->Owner()) FOwner->Owner()->Invalidate();
}

// An index outside the list gives (-1, -1) instead of an error.
TRealPoint THotSpot::GetPolyPoint(int Index) const {
    if (Index < 0 || Index >= static_cast<int>(FShape.FPoints.size())) return TRealPoint{-1.0, -1.0};
    return FShape.FPoints[static_cast<std::size_t>(Index)];
}

// Takes two opposite corners in any order. A polygon ignores the call, as a box does not determine
// its points.
void THotSpot::SetRect(int X1, int Y1, int X2, int Y2) {
    const double l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    switch (FShape.FShapeType) {
        case stRectangle:
            FShape.FPoints = {{l, t}, {r, t}, {r, b}, {l, b}};
            FShape.CalcMargins();
            break;
        case stEllipse:
            // EllipseToBezier reads the box, so it has to be complete before that call. A stored
            // angle is applied there as well.
            FShape.FLeft = static_cast<int>(l);
            FShape.FTop = static_cast<int>(t);
            FShape.FWidth = ClampToInt(std::int64_t(r) - std::int64_t(l));
            FShape.FHeight = ClampToInt(std::int64_t(b) - std::int64_t(t));
            FShape.EllipseToBezier();
            break;
        case stPolygon:
            break;
    }
}

// Resizes an ellipse about its centre by a drag from P2 to P1, with Ps telling which side was
// taken. Other kinds and incomplete ellipses are left alone.
void THotSpot::ScaleEllipse(TIntPoint P1, TIntPoint P2, TIntPoint Ps) {
    TPoints& pts = FShape.FPoints;
    if (FShape.FShapeType != stEllipse || pts.size() < 13) return;
    const double cx = FShape.FEx1 + (FShape.FEx2 - FShape.FEx1) / 2, cy = FShape.FEy1 + (FShape.FEy2 - FShape.FEy1) / 2;
    const double A = FShape.FAngle * std::numbers::pi / 180.0, C = std::cos(A), S = std::sin(A);
    // Gives a point relative to the centre along the ellipse's own axes, so that a drag is split
    // into a change of each diameter.
    auto axes = [&](TIntPoint p) {
        const double x = p.x - cx, y = p.y - cy;
        return TRealPoint{x * C - y * S, x * S + y * C};
    };
    const TRealPoint a1 = axes(P1), a2 = axes(P2), as = axes(Ps);
    // On the left or upper side a move away from the centre is negative; the sign makes it count
    // as growth there too.
    const double sx = as.x >= 0 ? 1 : -1, sy = as.y >= 0 ? 1 : -1;
    const double M = Distance(pts[0], pts[6]), N = Distance(pts[3], pts[9]);
    if (M == 0 || N == 0) return;
    // With a diameter of 100, dragging the right side outwards by 10 gives 1.1. Both sides then
    // move by 5, because the scaling is about the centre.
    double fx = (M + sx * (a1.x - a2.x)) / M, fy = (N + sy * (a1.y - a2.y)) / N;
    // Stops just a shrinking drag: a diameter of 12 dragged by -4 would become 8 and keeps its
    // size, while an ellipse already below the limit can still grow.
    if (M * fx < kMinDragDiameter && fx < 1) fx = 1;
    if (N * fy < kMinDragDiameter && fy < 1) fy = 1;
    // Turning to the ellipse's axes, scaling by fx and fy and turning back, combined in one
    // symmetric matrix. At angle 0 it reduces to m11 = fx, m22 = fy and m12 = 0.
    const double m11 = fx * C * C + fy * S * S, m12 = C * S * (fy - fx), m22 = fx * S * S + fy * C * C;
    for (TRealPoint& p : pts) {
        const double x = p.x - cx, y = p.y - cy;
        p = TRealPoint{cx + m11 * x + m12 * y, cy + m12 * x + m22 * y};
    }
    FShape.CalcMargins();
}

// Not const, since a spot without a usable picture first takes over the editor's, which also
// prepares its clipped pictures.
THoverPosition THotSpot::GetHoverPos(int X, int Y) {
    if ((!FPicture || FPicture->IsPictureEmpty()) && FOwner && FOwner->Owner()) SetPicture(&FOwner->Owner()->Picture());
    return FShape.GetHoverPos(X, Y);
}

// Writes corners, ID, kind and a name of fixed length, then for a polygon the count and its
// points, and last the angle and the clip flag. LoadFromStream reads the same order, so the two
// must change together.
void THotSpot::SaveToStream(TStream& S) const {
    WriteStreamInt(S, X());
    WriteStreamInt(S, Y());
    WriteStreamInt(S, X2());
    WriteStreamInt(S, Y2());
    WriteStreamInt(S, FID);
    WriteStreamInt(S, static_cast<std::int32_t>(FShape.FShapeType));
    // The cut counts bytes and may split a multi-byte character, so the loader passes the name
    // through ValidUtf8. Shorter names are filled up with zero bytes to keep the field's length
    // fixed.
    std::string name = FName.substr(0, kHotSpotNameBytes);
    name.resize(kHotSpotNameBytes, '\0');
    WriteStreamText(S, name);
    if (FShape.FShapeType == stPolygon) {
        WriteStreamInt(S, static_cast<std::int32_t>(FShape.FPoints.size()));
        for (const TRealPoint& p : FShape.FPoints) {
            // The file holds whole pixels; fractions left by turning or scaling are rounded away.
            WriteStreamInt(S, RoundHalfEven(p.x));
            WriteStreamInt(S, RoundHalfEven(p.y));
        }
    }
    WriteStreamInt(S, FShape.FAngle);
    WriteStreamInt(S, FClipped ? 1 : 0);
}

// Fills this spot as it reads and throws EHotSpotError on bad data, which can leave it half
// changed. THotSpots therefore loads into fresh spots and takes them over at the end.
void THotSpot::LoadFromStream(TStream& S) {
    auto fail = [] { throw EHotSpotError(std::string(kHotSpotLoadError)); };
    auto remaining = [&S] { return S.Size() - S.Position(); };
    // Checks the remaining length before the read and the range after it, so that an oversized
    // coordinate never reaches the geometry.
    auto coordinate = [&] {
        if (remaining() < 4) fail();
        const std::int32_t v = ReadStreamInt(S);
        if (v < -kMaxHotSpotCoordinate || v > kMaxHotSpotCoordinate) fail();
        return static_cast<int>(v);
    };
    if (remaining() < kHotSpotRecordBytes) fail();
    // Declarators in one declaration are evaluated from left to right, so the four reads follow
    // the order in the file.
    const int x = coordinate(), y = coordinate(), x2 = coordinate(), y2 = coordinate();
    SetX(x);
    SetY(y);
    SetX2(x2);
    SetY2(y2);
    SetID(ReadStreamInt(S));
    const std::int32_t kind = ReadStreamInt(S);
    // Tested before the cast, so that no value outside the three kinds gets into the shape.
    if (kind < stRectangle || kind > stPolygon) fail();
    // Comes after the corners, because an ellipse builds its points from the box at this moment.
    SetShapeType(static_cast<TSpotShapeType>(kind));
    std::string name = ReadStreamText(S, kHotSpotNameBytes);
    // Cuts the name at its first zero byte. A name filling the whole field has none, but c_str
    // supplies the end.
    name.resize(std::strlen(name.c_str()));
    SetName(ValidUtf8(name));
    if (kind == stPolygon) {
        if (remaining() < 4) fail();
        const std::int32_t count = ReadStreamInt(S);
        // Tested before memory is reserved. A point takes 8 bytes, and 8 more are needed for the
        // angle and the clip flag, so 3 points require 32 remaining bytes.
        if (count < 0 || count > kMaxHotSpotPoints || remaining() < std::int64_t(count) * 8 + 8) fail();
        TPoints pts;
        pts.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            const int px = coordinate(), py = coordinate();
            pts.push_back(TRealPoint{double(px), double(py)});
        }
        SetPolyPoints(pts);
    }
    // A polygon's points lie between the fixed part and these two values, so the length test at
    // the start does not cover them.
    if (remaining() < 8) fail();
    FShape.FAngle = ReadStreamInt(S);
    SetClipped(ReadStreamInt(S) != 0);
}

// Copies look, shape and handlers. The collection and the background picture stay those of the
// target, so the cut-outs are prepared against its own background.
void THotSpot::Assign(const THotSpot& Source) {
    if (&Source == this) return;
    FHint = Source.FHint;
    SetRect(Source.X(), Source.Y(), Source.X2(), Source.Y2());
    CopyPicture(*FHoverPicture, *Source.FHoverPicture);
    CopyPicture(*FClickPicture, *Source.FClickPicture);
    FClipped = Source.FClipped;
    FName = Source.FName;
    FID = Source.FID;
    // The source's points, angle and box, whatever the kind built above.
    FShape.FShapeType = Source.FShape.FShapeType;
    FShape.FPoints = Source.FShape.FPoints;
    FShape.FLeft = Source.FShape.FLeft;
    FShape.FTop = Source.FShape.FTop;
    FShape.FWidth = Source.FShape.FWidth;
    FShape.FHeight = Source.FShape.FHeight;
    // The curve bounds are not copied above; this derives them from the copied points.
    FShape.CalcMargins();
    // Stored directly, since the copied points are already turned and SetAngle would turn them a
    // second time.
    FShape.FAngle = Source.FShape.FAngle;
    FDown = Source.FDown;
    FEnabled = Source.FEnabled;
    UpdateClippedPictures();
    FOnMouseDown = Source.FOnMouseDown;
    FOnMouseOver = Source.FOnMouseOver;
    FOnMouseOut = Source.FOnMouseOut;
}

// ---------------------------------------------------------------------------
// THotSpots

THotSpot* THotSpots::Add() {
    // Held by pointer, so the address returned stays valid when the list grows.
    FItems.push_back(std::make_unique<THotSpot>(this));
    return FItems.back().get();
}

// Throws EListError for an index outside the list.
THotSpot& THotSpots::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FItems[static_cast<std::size_t>(Index)];
}

// Compares addresses and not contents; a null or foreign spot gives -1.
int THotSpots::IndexOf(const THotSpot* Spot) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Spot) return static_cast<int>(i);
    return -1;
}

void THotSpots::Delete(int Index) {
    // Called for its range check, which throws before erase could be given a bad position.
    Items(Index);
    FItems.erase(FItems.begin() + Index);
}

// Builds the copies aside and moves them in at the end, so an exception while copying leaves the
// old spots in place. The old spots are destroyed then, and pointers to them end with it.
void THotSpots::Assign(const THotSpots& Source) {
    if (&Source == this) return;
    std::vector<std::unique_ptr<THotSpot>> copies;
    copies.reserve(Source.FItems.size());
    for (const auto& s : Source.FItems) {
        copies.push_back(std::make_unique<THotSpot>(this));
        copies.back()->Assign(*s);
    }
    FItems = std::move(copies);
}

void THotSpots::SaveToStream(TStream& S) const {
    WriteStreamText(S, kHotSpotFileMagic);
    WriteStreamInt(S, Count());
    for (const auto& s : FItems) s->SaveToStream(S);
}

void THotSpots::LoadFromStream(TStream& S) {
    auto fail = [] { throw EHotSpotError(std::string(kHotSpotLoadError)); };
    // Four bytes of file mark and four for the count.
    if (S.Size() - S.Position() < 8) fail();
    if (ReadStreamText(S, 4) != kHotSpotFileMagic) fail();
    const std::int32_t n = ReadStreamInt(S);
    // Compares the count with the bytes left, at the least size a record can have, before creating
    // a spot. A count of zero or less adds nothing.
    if (n > kMaxHotSpotsInFile || (n > 0 && S.Size() - S.Position() < std::int64_t(n) * kHotSpotRecordBytes)) fail();
    // Read into new spots first: a bad record leaves the collection as it was.
    std::vector<std::unique_ptr<THotSpot>> loaded;
    for (std::int32_t i = 0; i < n; ++i) {
        loaded.push_back(std::make_unique<THotSpot>(this));
        loaded.back()->LoadFromStream(S);
    }
    // Loaded spots are appended; those already in the list stay.
    for (auto& s : loaded) FItems.push_back(std::move(s));
}

void THotSpots::SaveToFile(const std::string& FName) const {
    TFileStream f(FName, fmCreate | fmShareExclusive);
    SaveToStream(f);
}

void THotSpots::LoadFromFile(const std::string& FName) {
    TFileStream f(FName, fmOpenRead | fmShareExclusive);
    LoadFromStream(f);
}

// ---------------------------------------------------------------------------
// TQorHotSpotImageDE

TQorHotSpotImageDE::TQorHotSpotImageDE(TIWControl* AOwner)
    : FOwner(AOwner), FHotSpots(std::make_unique<THotSpots>(this)), FPicture(std::make_unique<TIPicture>()) {
    // Runs when the picture changes and lets the control follow its size. An empty picture leaves
    // the size alone.
    FPicture->OnChange = [this](TGraphic&) {
        if (FAutoSize && !FPicture->IsPictureEmpty()) SetSize(FPicture->Width(), FPicture->Height());
    };
}

TQorHotSpotImageDE::~TQorHotSpotImageDE() = default;

void TQorHotSpotImageDE::SetHotSpots(const THotSpots& Value) {
    FHotSpots->Assign(Value);
    // Both are indexes into the list just replaced and would point at unrelated spots.
    FHoveredItem = FClickedItem = -1;
    Invalidate();
}

void TQorHotSpotImageDE::SetPicture(const TIPicture& Value) {
    CopyPicture(*FPicture, Value);
    // The spots are given the picture's address again even though it is the same object, because
    // that call also redoes their clipping for the new content.
    for (int i = 0; i < FHotSpots->Count(); ++i) FHotSpots->Items(i).SetPicture(FPicture.get());
    Invalidate();
}

void TQorHotSpotImageDE::SetColor(TColor Value) {
    FColor = Value;
    Invalidate();
}

void TQorHotSpotImageDE::SetTransparent(bool Value) {
    FTransparent = Value;
    Invalidate();
}

void TQorHotSpotImageDE::SetAutoSize(bool Value) {
    FAutoSize = Value;
    if (Value && !FPicture->IsPictureEmpty()) SetSize(FPicture->Width(), FPicture->Height());
}

void TQorHotSpotImageDE::SetSize(int W, int H) {
    FWidth = W;
    FHeight = H;
    Invalidate();
}

// Where spots overlap, the first in the list wins. An ellipse's border counts as a hit too, and
// points outside the control give -1.
int TQorHotSpotImageDE::HotSpotAt(int X, int Y) {
    if (X < 0 || Y < 0 || X > FWidth || Y > FHeight) return -1;
    for (int i = 0; i < FHotSpots->Count(); ++i)
        if (FHotSpots->Items(i).GetHoverPos(X, Y) != hpNone) return i;
    return -1;
}

// A hovered spot with an empty hint gives the empty text, not the control's hint. The upper bound
// matters when spots were deleted after the pointer entered one.
std::string TQorHotSpotImageDE::HintAt(const std::string& ControlHint) const {
    return FHoveredItem >= 0 && FHoveredItem < FHotSpots->Count() ? FHotSpots->Items(FHoveredItem).Hint() : ControlHint;
}

// Does nothing without a handler or for an index that is no longer in the list.
void TQorHotSpotImageDE::Fire(const THotSpotEvent& E, int Index) {
    if (!E || Index < 0 || Index >= FHotSpots->Count()) return;
    E(FOwner ? *FOwner : FSender, FHotSpots->Items(Index));
}

// Fires the exit of the old spot before the enter of the new one. While a spot is pressed the
// index still changes but no event is fired; MouseUp settles the matter.
void TQorHotSpotImageDE::SetHoveredItem(int Value) {
    if (Value == FHoveredItem) return;
    const int old = FHoveredItem;
    FHoveredItem = Value;
    if (old >= 0 && FClickedItem < 0) {
        Invalidate();
        Fire(OnHotSpotExit, old);
    }
    if (Value >= 0 && FClickedItem < 0) {
        Invalidate();
        Fire(OnHotSpotEnter, Value);
    }
}

void TQorHotSpotImageDE::MouseMove(int X, int Y) { SetHoveredItem(HotSpotAt(X, Y)); }

// Clearing IsMouseUp is what lets the next MouseUp through.
void TQorHotSpotImageDE::Press(int Index) {
    IsMouseUp = false;
    FClickedItem = Index;
    Invalidate();
}

void TQorHotSpotImageDE::MouseDown(bool LeftButton, int X, int Y) {
    // A press can arrive without a move before it, so the spot is looked up here. One already
    // hovered is taken without a new test.
    if (FHoveredItem < 0) {
        SetHoveredItem(HotSpotAt(X, Y));
        if (FHoveredItem < 0) return;
    }
    if (!LeftButton) {
        Fire(OnHotSpotRightClick, FHoveredItem);
        return;
    }
    Press(FHoveredItem);
}

void TQorHotSpotImageDE::MouseUp(int X, int Y) {
    // A release without a press before it, or a second one for the same press, is ignored.
    if (IsMouseUp) return;
    IsMouseUp = true;
    if (FClickedItem < 0) return;
    const int pressed = FClickedItem;
    Invalidate();
    // Released over the spot that was pressed, it is a click; anywhere else it is an exit.
    if (HotSpotAt(X, Y) == pressed) {
        // Cleared before the event, so the handler already sees the spot as released.
        FClickedItem = -1;
        Fire(OnHotSpotClick, pressed);
    } else {
        // Forgetting the hovered spot as well makes the next move enter whatever lies under the
        // pointer, with its event.
        FClickedItem = FHoveredItem = -1;
        Fire(OnHotSpotExit, pressed);
    }
}

// Counts as a press too, so a release over the same spot afterwards also fires OnHotSpotClick.
void TQorHotSpotImageDE::DblClick(int X, int Y) {
    if (FHoveredItem < 0) {
        SetHoveredItem(HotSpotAt(X, Y));
        if (FHoveredItem < 0) return;
    }
    Press(FHoveredItem);
    Fire(OnHotSpotDblClick, FHoveredItem);
}

void TQorHotSpotImageDE::MouseLeave() {
    if (FHoveredItem < 0) return;
    const int old = FHoveredItem;
    // Set directly and not by SetHoveredItem, which would hold back the exit event during a press.
    FHoveredItem = -1;
    Invalidate();
    Fire(OnHotSpotExit, old);
}

// ---------------------------------------------------------------------------
// TQorHotSpotImage

std::string PictureCacheURL(const TIPicture& Picture) {
    // Without picture data the result is the bare cache address with no file name.
    if (Picture.IsPictureEmpty() || Picture.Data().empty()) return GetCacheURL();
    // Without a running server controller a temporary one writes the cache file.
    TIWServerControllerBase* controller = GServerController();
    TIWServerControllerBase local;
    TIWServerControllerBase& c = controller ? *controller : local;
    std::string path;
    switch (Picture.Format()) {
        case TImageFormat::Gif:
            path = c.CacheFileWithContent("gif", Picture.Data());
            break;
        case TImageFormat::Png:
            path = c.CacheFileWithContent("png", Picture.Data());
            break;
        case TImageFormat::Jpeg:
            path = c.CacheFileWithContent("jpg", Picture.Data());
            break;
        default:
            // BMP and TIFF are no web formats: the decoded picture goes as PNG.
            path = c.CacheFileWithContent("png", EncodePng(DecodeImage(Picture.Data()).Image));
            break;
    }
    // The file's directory belongs to the server, so just its name is added to the address.
    return GetCacheURL() + std::filesystem::path(path).filename().string();
}

TQorHotSpotImage::TQorHotSpotImage()
    : FIPicture(std::make_unique<TIPicture>()), FHotSpotDE(std::make_unique<TQorHotSpotImageDE>(this)) {
    // Points at the editor's collection and owns nothing: the page and the editor work on the same
    // spots.
    FHotSpots = &FHotSpotDE->HotSpots();
    FIPicture->OnChange = [this](TGraphic&) { Invalidate(); };
    SetBounds(0, 0, 100, 100);
}

TQorHotSpotImage::~TQorHotSpotImage() = default;

void TQorHotSpotImage::SetAltText(std::string Value) {
    FAltText = std::move(Value);
    Invalidate();
}

void TQorHotSpotImage::SetPicture(const TIPicture& Value) {
    CopyPicture(*FIPicture, Value);
    // The editor keeps its own copy, which serves as the spots' background picture.
    FHotSpotDE->SetPicture(Value);
    Invalidate();
}

void TQorHotSpotImage::SetUseBorder(bool Value) {
    FUseBorder = Value;
    Invalidate();
}

// Click and mouse-down handlers exclude each other, and setting one drops the other. Setting an
// empty handler leaves the other in place.
void TQorHotSpotImage::SetOnClick(TIWNotifyEvent Value) {
    OnClick = std::move(Value);
    if (OnClick) FOnMouseDown = nullptr;
}

void TQorHotSpotImage::SetOnMouseDown(TIWImageOnMouseDown Value) {
    FOnMouseDown = std::move(Value);
    if (FOnMouseDown) OnClick = nullptr;
}

// Goes through the spots twice: first for the script functions, then for the areas that call them.
// Without spots there is no map at all.
std::string TQorHotSpotImage::BuildImageMap() const {
    if (FHotSpots->Count() == 0) return {};
    const std::string& N = HTMLName();
    std::string s = "<SCRIPT>";
    for (int i = 0; i < FHotSpots->Count(); ++i) {
        const THotSpot& spot = FHotSpots->Items(i);
        if (!spot.Enabled()) continue;
        // Numbered by place in the full list, counted from 1, so disabled spots leave gaps. The
        // loop below must build the same names.
        const std::string fn = N + std::to_string(i + 1);
        // The scripts are the page author's own code.
        if (!spot.OnMouseDown().empty()) s += "function " + fn + "MouseDown() {\r" + spot.OnMouseDown() + "\r}\r";
        if (!spot.OnMouseOut().empty()) s += "function " + fn + "MouseOut() {\r" + spot.OnMouseOut() + "\r}\r";
        if (!spot.OnMouseOver().empty()) s += "function " + fn + "MouseOver() {\r" + spot.OnMouseOver() + "\r}\r";
    }
    s += "</SCRIPT><MAP NAME=\"" + N + "\">";
    for (int i = 0; i < FHotSpots->Count(); ++i) {
        const THotSpot& spot = FHotSpots->Items(i);
        if (!spot.Enabled()) continue;
        const std::string fn = N + std::to_string(i + 1);
        // Names and hints may come from a hot-spot file: escaped.
        s += "<AREA NAME=\"" + HTMLAttr(spot.Name()) + "\"";
        switch (spot.ShapeType()) {
            case stRectangle:
                s += " SHAPE=\"rectangle\" COORDS=\"" + std::to_string(spot.X()) + "," + std::to_string(spot.Y()) +
                     "," + std::to_string(std::int64_t(spot.X()) + spot.Width()) + "," +
                     std::to_string(std::int64_t(spot.Y()) + spot.Height()) + "\"";
                break;
            case stEllipse: {
                // The circle of the box's centre through the nearer sides.
                const std::int64_t r = std::min(spot.Width(), spot.Height()) / 2;
                // A box at 10,20 of 100 by 60 gives "60,50,30".
                s += " SHAPE=\"circle\" COORDS=\"" + std::to_string(std::int64_t(spot.X()) + spot.Width() / 2) + "," +
                     std::to_string(std::int64_t(spot.Y()) + spot.Height() / 2) + "," + std::to_string(r) + "\"";
                break;
            }
            case stPolygon: {
                s += " SHAPE=\"polygon\" COORDS=\"";
                bool first = true;
                for (const TRealPoint& p : spot.PolyPoints()) {
                    if (!first) s += ',';
                    first = false;
                    const TIntPoint q = RoundPoint(p);
                    s += std::to_string(q.x) + "," + std::to_string(q.y);
                }
                s += "\"";
                break;
            }
        }
        if (!spot.Hint().empty()) {
            const std::string hint = HTMLAttr(spot.Hint());
            s += " ALT=\"" + hint + "\" TITLE=\"" + hint + "\"";
        }
        if (!spot.OnMouseDown().empty()) s += " onMouseDown=\"" + fn + "MouseDown()\"";
        if (!spot.OnMouseOut().empty()) s += " onMouseOut=\"" + fn + "MouseOut()\"";
        if (!spot.OnMouseOver().empty()) s += " onMouseOver=\"" + fn + "MouseOver()\"";
        std::string click;
        if (OnAsyncHotSpotClick) {
            // The hidden field carries the place in the full list, counted from 0, which is what
            // SetValue expects.
            click = "document.getElementById('" + JSString(N) + "_INPUT').value = " + std::to_string(i) + ";" +
                    "processAjaxEvent('onHotSpotClick', " + IWCLName() + ",'" + JSString(N) + "." +
                    "DoAsyncHotSpotClick" + "'," + "true" + ", null, " + "true" + ");" +
                    // One-shot: the index goes with this callback only.
                    "document.getElementById('" + JSString(N) + "_INPUT').value = '';return false;";
        } else if (OnHotSpotClick) {
            // Here the spot's name is sent, and Submit finds the spot by it.
            click =
                " SubmitClick('" + JSString(N) + "','" + JSString(spot.Name()) + "'" + "," + "'false');return false;";
        }
        // The script is already escaped for its strings and is escaped once more for the attribute
        // around it.
        s += " onClick=\"" + HTMLAttr(click) + "\"";
        s += "HREF=\"#\">";
    }
    s += "</MAP>";
    return s;
}

std::string TQorHotSpotImage::BuildHotSpotImageTag(TIWBaseHTMLComponentContext& AContext, const std::string& URL) {
    const std::string& N = HTMLName();
    auto img = TIWHTMLTag::CreateTag("IMG");
    img->AddStringParam("src", URL);
    img->AddStringParam("name", N);
    img->AddStringParam("id", N + "_IMG");
    img->AddStringParam("border", FUseBorder ? "1" : "0");
    img->AddAltText(FAltText);
    // Has to match the NAME that BuildImageMap gives the map.
    img->AddStringParam("usemap", "#" + N);
    const std::string validate = DoSubmitValidation() ? "true" : "false";
    const std::string confirm = JSString(FConfirmation);
    if (FOnMouseDown) {
        if (IsIEBrowser(AContext)) {
            img->AddStringParam("onmousedown",
                                "return ImageClick(this.name,event," + validate + ", '" + confirm + "');");
        } else {
            // Other browsers take the position from the event of the press.
            img->AddStringParam("onmouseover",
                                "return ImageSetEvent(this,'" + JSString(N) + "'," + validate + ",'" + confirm + "');");
        }
    }
    std::string text = img->Render();
    if (OnClick && !FOnMouseDown) {
        // Once: the script events outlive the render.
        if (ScriptEvents().Script("onclick").find(SubmitCall("")) == std::string::npos)
            ScriptEvents().HookEvent("onclick", SubmitCall(""));
        text = ClickLink(text)->Render();
    }
    return text;
}

// Writes the hover and click pictures as hidden images above the main one, and a script that shows
// them. The result is empty when no enabled spot has such a picture.
std::string TQorHotSpotImage::BuildSpotPictures() {
    const std::string& N = HTMLName();
    // The picture's border shifts it within the frame.
    const int border = FUseBorder ? 1 : 0;
    std::string pictures, table;
    // Counts enabled spots, as the map has areas for those alone. With the second of three spots
    // disabled, the third has picture ids ending in 3 but area 1.
    int area = 0;
    auto write = [&](const THotSpot& spot, const TIPicture& picture, const std::string& id) -> std::string {
        TRasterImage prepared;
        // Prepared afresh: a picture set alone waits for the spot's next change.
        spot.UpdateClippedPicture(picture, prepared);
        // An empty id stands for no picture; the script's show function skips it.
        if (prepared.Empty()) return {};
        TIWServerControllerBase* controller = GServerController();
        TIWServerControllerBase local;
        TIWServerControllerBase& c = controller ? *controller : local;
        const std::string url =
            GetCacheURL() +
            std::filesystem::path(c.CacheFileWithContent("png", EncodePng(prepared))).filename().string();
        // Under the pointer's events: the map's areas keep receiving them.
        pictures += "<IMG ID=\"" + HTMLAttr(id) + "\" SRC=\"" + HTMLAttr(url) +
                    "\" ALT=\"\" STYLE=\"position:absolute;left:" + std::to_string(std::int64_t(spot.X()) + border) +
                    "px;top:" + std::to_string(std::int64_t(spot.Y()) + border) +
                    "px;display:none;pointer-events:none\">";
        return id;
    };
    for (int i = 0; i < FHotSpots->Count(); ++i) {
        THotSpot& spot = FHotSpots->Items(i);
        if (!spot.Enabled()) continue;
        // A spot added after the picture takes it here, as the editor's hit
        // test does, so that its shape clips its pictures.
        if (!spot.Picture()) spot.SetPicture(&FHotSpotDE->Picture());
        const std::string n = std::to_string(i + 1);
        const std::string hover = write(spot, spot.HoverImage(), N + "_HOVER" + n);
        const std::string click = write(spot, spot.ClickImage(), N + "_CLICK" + n);
        if (!hover.empty() || !click.empty())
            table += std::string(table.empty() ? "" : ",") + "[" + std::to_string(area) + ",'" + JSString(hover) +
                     "','" + JSString(click) + "']";
        // Advances for a spot without pictures too, because it still has an area in the map.
        ++area;
    }
    if (table.empty()) return {};
    // Area k of the map is the k-th enabled spot. Hover shows the hover
    // picture; a press swaps in the click picture until release; leaving
    // (or losing the focus) hides both.
    const std::string script =
        "<SCRIPT>(function(){var m=null,e=document.getElementsByName('" + JSString(N) +
        "');for(var i=0;i<e.length;i++)if(e[i].tagName=='MAP')m=e[i];if(!m)return;"
        "var a=m.getElementsByTagName('AREA');"
        "function show(id,on){var p=id&&document.getElementById(id);if(p)p.style.display=on?'block':'none';}"
        "[" +
        table +
        "].forEach(function(t){var r=a[t[0]],down=false;if(!r)return;"
        "function over(){if(!down)show(t[1],1);}"
        "function out(){down=false;show(t[1],0);show(t[2],0);}"
        "r.addEventListener('mouseover',over);r.addEventListener('focus',over);"
        // A press may take the focus away at once (Firefox): that blur is no leave.
        "r.addEventListener('mouseout',out);r.addEventListener('blur',function(){if(!down)out();});"
        "r.addEventListener('mousedown',function(){down=true;if(t[2]){show(t[1],0);show(t[2],1);}});"
        "r.addEventListener('mouseup',function(){down=false;show(t[2],0);show(t[1],1);});"
        "});})();</SCRIPT>";
    return pictures + script;
}

std::unique_ptr<TIWHTMLTag> TQorHotSpotImage::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    if (OnAsyncHotSpotClick)
        RegisterAsync(AContext, "DoAsyncHotSpotClick", [this](TStringList& params) { DoAsyncHotSpotClick(params); });
    const std::string url = PictureCacheURL(*FIPicture);
    const std::string tag = BuildHotSpotImageTag(AContext, url);
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(BuildImageMap());
    if (const std::string spotPictures = BuildSpotPictures(); !spotPictures.empty()) {
        // A frame of the picture's own size that the spots' pictures are placed in.
        div->Contents().AddText("<SPAN STYLE=\"position:relative;display:inline-block\">" + tag + spotPictures +
                                "</SPAN>");
    } else {
        div->Contents().AddText(tag);
    }
    auto* hidden = div->Contents().AddTag("INPUT");
    // This field brings the clicked spot's index back; its id is the one the areas' click scripts
    // write to.
    hidden->AddStringParam("type", "hidden");
    hidden->AddStringParam("name", HTMLName());
    hidden->AddStringParam("id", HTMLName() + "_INPUT");
    return div;
}

std::unique_ptr<TIWXMLTag> TQorHotSpotImage::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return NewAsyncTag(AContext, "TQORHOTSPOTIMAGE");
}

void TQorHotSpotImage::SetValue(const std::string& AValue) {
    // The field is empty unless an area's script has filled it, so an empty value is no click and
    // keeps the stored spot.
    if (AValue.empty()) return;
    std::int64_t index = 0;
    // With no spots the upper limit is -1 and no index is accepted.
    if (!ParsePostedInt(AValue, 0, std::int64_t(FHotSpots->Count()) - 1, index))
        throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a hot spot of " + HTMLName() + ".");
    FClickedHotSpot = &FHotSpots->Items(static_cast<int>(index));
}

void TQorHotSpotImage::Submit(const std::string& AValue) {
    // Names are tried before positions, and the first spot of that name takes the click. A match
    // ends the call even if no handler is set.
    for (int i = 0; i < FHotSpots->Count(); ++i) {
        THotSpot& spot = FHotSpots->Items(i);
        if (spot.Name() == AValue) {
            if (OnHotSpotClick && CanFire()) OnHotSpotClick(*this, spot);
            return;
        }
    }
    if (FOnMouseDown) {
        int x = 0, y = 0;
        if (!ParseClickPosition(AValue, x, y))
            throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a valid click position.");
        if (CanFire()) FOnMouseDown(*this, x, y);
        return;
    }
    TIWStdControl::Submit(AValue);
}

void TQorHotSpotImage::DoAsyncHotSpotClick(TStringList& EventParams) {
    // Relies on SetValue having stored the spot from the posted index; with a null spot nothing is
    // fired.
    THotSpot* spot = FClickedHotSpot;
    if (OnAsyncHotSpotClick && spot) OnAsyncHotSpotClick(*this, EventParams, *spot);
}

}  // namespace qor
