// Path figures: lines, elliptical arcs as Bezier curves, and their flattening.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/GdipEngine.h"

namespace qor::gdip {
namespace {

// Collects shapes as one list of typed points and hands them out as Cairo path commands or as
// polygons. Continue opens a figure or joins the next shape to the open one by a line, and
// figureOpen_ carries that state between calls. A curve is three Bezier points after the current
// point, so both readers step through them in threes. ellipse_ notes that the path is a single
// ellipse, which lets a path gradient use a radial pattern instead of a mesh.
constexpr double kPi = std::numbers::pi;
// Sweeps beyond a full turn draw the full turn.
constexpr double kMaxSweep = 360;
// Flattening: the longest line a curve is cut into, in pixels.
constexpr double kFlatStep = 2.0;
constexpr int kMaxFlatSegments = 64;

double Radians(double degrees) { return degrees * kPi / 180; }

// The parameter of the point of an ellipse seen from its centre at `angle`
// (radians): the angle as the drawn controls measure it is where the ray
// meets the ellipse, not the parameter of the ellipse's equation. Whole turns
// are kept so that sweeps stay monotonic.
double EllipseParameter(double angle, double rx, double ry) {
    // Brings the angle into -180 to 180 degrees for atan2 and adds the turns back afterwards: 270
    // degrees becomes -90 plus one turn. With rx 2 and ry 1, an angle of 45 degrees gives a
    // parameter of about 63.4.
    const double turns = std::floor((angle + kPi) / (2 * kPi));
    const double a = angle - turns * 2 * kPi;
    return std::atan2(rx * std::sin(a), ry * std::cos(a)) + turns * 2 * kPi;
}

}  // namespace

void GpPath::Continue(double x, double y) {
    if (!figureOpen_) {
        Points.push_back({x, y, PointStart});
        figureOpen_ = true;
        return;
    }
    // An open figure has a last point, since figureOpen_ is set right after a push. A point equal
    // to it is dropped, so an arc starting where the figure ends adds no empty line.
    const TPathPoint& last = Points.back();
    if (last.X == x && last.Y == y) return;
    Points.push_back({x, y, PointLine});
}

void GpPath::CloseFigure() {
    if (figureOpen_ && !Points.empty()) Points.back().Type |= PointCloseFlag;
    figureOpen_ = false;
}

void GpPath::AddLine(double x1, double y1, double x2, double y2) {
    ellipse_ = false;
    Continue(x1, y1);
    Points.push_back({x2, y2, PointLine});
}

void GpPath::AddLines(const std::vector<TPoint2>& points) {
    ellipse_ = false;
    for (const TPoint2& p : points) Continue(p.X, p.Y);
}

void GpPath::ArcPoints(double x, double y, double w, double h, double startAngle, double sweepAngle) {
    const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    sweepAngle = std::clamp(sweepAngle, -kMaxSweep, kMaxSweep);
    const double t0 = EllipseParameter(Radians(startAngle), rx, ry);
    double t1 = EllipseParameter(Radians(startAngle + sweepAngle), rx, ry);
    // Derives a full turn from t0 itself, so rounding in the two conversions cannot leave a gap.
    if (std::abs(sweepAngle) >= kMaxSweep) t1 = t0 + (sweepAngle > 0 ? 2 * kPi : -2 * kPi);
    auto at = [&](double t) { return TPoint2{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
    const TPoint2 start = at(t0);
    Continue(start.X, start.Y);
    // A piece spans at most a quarter turn; the 1e-9 keeps rounding from adding a fifth piece to a
    // full turn. A sweep of 100 degrees on a circle takes two pieces of 50, and a sweep of 0 still
    // counts as one, which avoids dividing by zero.
    const int pieces = std::max(1, int(std::ceil(std::abs(t1 - t0) / (kPi / 2) - 1e-9)));
    const double dt = (t1 - t0) / pieces;
    if (dt == 0) return;
    // Control points of a Bezier that follows a short elliptical arc.
    const double k = 4.0 / 3.0 * std::tan(dt / 4);
    for (int i = 0; i < pieces; ++i) {
        const double a = t0 + i * dt, b = a + dt;
        const TPoint2 p0 = at(a), p3 = at(b);
        // The inner points lie on the tangents at both ends; for a quarter turn k is about 0.552.
        // k has the sign of dt, so negative sweeps need no separate case.
        Points.push_back({p0.X - k * rx * std::sin(a), p0.Y + k * ry * std::cos(a), PointBezier});
        Points.push_back({p3.X + k * rx * std::sin(b), p3.Y - k * ry * std::cos(b), PointBezier});
        Points.push_back({p3.X, p3.Y, PointBezier});
    }
}

bool GpPath::AddArc(double x, double y, double w, double h, double startAngle, double sweepAngle) {
    // The negated test refuses NaN as well as zero and negative sizes, and leaves the path as it
    // was.
    if (!(w > 0) || !(h > 0)) return false;
    ellipse_ = false;
    ArcPoints(x, y, w, h, startAngle, sweepAngle);
    return true;
}

void GpPath::AddBezier(TPoint2 p1, TPoint2 p2, TPoint2 p3, TPoint2 p4) {
    ellipse_ = false;
    Continue(p1.X, p1.Y);
    Points.push_back({p2.X, p2.Y, PointBezier});
    Points.push_back({p3.X, p3.Y, PointBezier});
    Points.push_back({p4.X, p4.Y, PointBezier});
}

bool GpPath::AddEllipse(double x, double y, double w, double h) {
    if (!(w > 0) || !(h > 0)) return false;
    // Has to be read before ArcPoints adds its points; an ellipse added to a path that already has
    // points is not reported by IsEllipse.
    const bool alone = Points.empty();
    CloseFigure();
    ArcPoints(x, y, w, h, 0, kMaxSweep);
    CloseFigure();
    ellipse_ = alone;
    ex_ = x, ey_ = y, ew_ = w, eh_ = h;
    return true;
}

bool GpPath::AddPie(double x, double y, double w, double h, double startAngle, double sweepAngle) {
    if (!(w > 0) || !(h > 0)) return false;
    ellipse_ = false;
    CloseFigure();
    // The centre opens the figure, Continue inside ArcPoints draws the first radius, and closing
    // draws the second.
    Continue(x + w / 2, y + h / 2);
    ArcPoints(x, y, w, h, startAngle, sweepAngle);
    CloseFigure();
    return true;
}

void GpPath::AddPolygon(const std::vector<TPoint2>& points) {
    if (points.empty()) return;
    ellipse_ = false;
    CloseFigure();
    for (const TPoint2& p : points) {
        if (!figureOpen_) {
            Points.push_back({p.X, p.Y, PointStart});
            figureOpen_ = true;
        } else {
            Points.push_back({p.X, p.Y, PointLine});
        }
    }
    CloseFigure();
}

void GpPath::AddRectangle(double x, double y, double w, double h) {
    AddPolygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

void GpPath::Append(cairo_t* cr) const {
    for (std::size_t i = 0; i < Points.size(); ++i) {
        const TPathPoint& p = Points[i];
        switch (p.Type & PointTypeMask) {
            case PointStart:
                cairo_move_to(cr, p.X, p.Y);
                break;
            case PointBezier:
                if (i + 2 < Points.size()) {
                    cairo_curve_to(cr, p.X, p.Y, Points[i + 1].X, Points[i + 1].Y, Points[i + 2].X, Points[i + 2].Y);
                    i += 2;
                }
                break;
            default:
                cairo_line_to(cr, p.X, p.Y);
        }
        // Tests Points[i] rather than p: after a curve i has moved on to its end point, which is
        // where CloseFigure puts the flag.
        if (Points[i].Type & PointCloseFlag) cairo_close_path(cr);
    }
}

std::vector<std::vector<TPoint2>> GpPath::Flatten() const {
    std::vector<std::vector<TPoint2>> figures;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        const TPathPoint& p = Points[i];
        const int type = p.Type & PointTypeMask;
        if (type == PointStart || figures.empty()) figures.emplace_back();
        std::vector<TPoint2>& poly = figures.back();
        if (type == PointBezier && i + 2 < Points.size() && !poly.empty()) {
            const TPoint2 a = poly.back(), b{p.X, p.Y}, c{Points[i + 1].X, Points[i + 1].Y},
                          d{Points[i + 2].X, Points[i + 2].Y};
            // The control polygon is never shorter than the curve, so its length is a cautious
            // measure: 30 pixels give 15 lines, while 200 give 64 instead of 100 because of the
            // cap.
            const double length =
                std::hypot(b.X - a.X, b.Y - a.Y) + std::hypot(c.X - b.X, c.Y - b.Y) + std::hypot(d.X - c.X, d.Y - c.Y);
            const int steps = std::clamp(int(std::ceil(length / kFlatStep)), 1, kMaxFlatSegments);
            for (int s = 1; s <= steps; ++s) {
                const double t = double(s) / steps, u = 1 - t;
                poly.push_back({u * u * u * a.X + 3 * u * u * t * b.X + 3 * u * t * t * c.X + t * t * t * d.X,
                                u * u * u * a.Y + 3 * u * u * t * b.Y + 3 * u * t * t * c.Y + t * t * t * d.Y});
            }
            i += 2;
        } else {
            poly.push_back({p.X, p.Y});
        }
    }
    return figures;
}

bool GpPath::IsEllipse(double& x, double& y, double& w, double& h) const {
    if (!ellipse_) return false;
    x = ex_, y = ey_, w = ew_, h = eh_;
    return true;
}

}  // namespace qor::gdip
