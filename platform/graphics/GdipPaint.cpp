// What brushes and pens paint with: Cairo sources for solid colours, hatches,
// tiled images, linear gradients and path gradients.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/GdipEngine.h"

namespace qor::gdip {
namespace {

using THatchRows = std::array<std::uint8_t, 8>;  // leftmost pixel in the high bit

// Ordered-dither threshold of a cell of an 8 x 8 tile, 0 to 63; the dotted
// hatches light the cells below their share of 64.
constexpr int DitherRank(int r, int c) {
    auto level = [](int rb, int cb) { return 2 * (rb ^ cb) + rb; };
    return 16 * level(r & 1, c & 1) + 4 * level((r >> 1) & 1, (c >> 1) & 1) + level((r >> 2) & 1, (c >> 2) & 1);
}
constexpr THatchRows Dots(int percent) {
    THatchRows rows{};
    const int lit = (percent * 64 + 50) / 100;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (DitherRank(r, c) < lit) rows[r] |= std::uint8_t(0x80 >> c);
    return rows;
}
// Diagonal lines `thickness` pixels wide every `period` pixels, falling to
// the right (down) or rising to the right (up).
constexpr THatchRows Diagonal(bool down, int period, int thickness) {
    THatchRows rows{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int k = ((down ? c - r : c + r) % period + period) % period;
            if (k < thickness) rows[r] |= std::uint8_t(0x80 >> c);
        }
    return rows;
}
constexpr THatchRows Repeat(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return {a, b, c, d, a, b, c, d};
}

// One tile per hatch style, in the order of HatchStyle.
constexpr std::array<THatchRows, HatchStyleTotal> kHatches = {{
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                       // Horizontal
    Repeat(0x80, 0x80, 0x80, 0x80),                    // Vertical
    Diagonal(true, 8, 1),                              // ForwardDiagonal
    Diagonal(false, 8, 1),                             // BackwardDiagonal
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // Cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // DiagonalCross
    Dots(5),                                           // 05Percent
    Dots(10),                                          // 10Percent
    Dots(20),                                          // 20Percent
    Dots(25),                                          // 25Percent
    Dots(30),                                          // 30Percent
    Dots(40),                                          // 40Percent
    Dots(50),                                          // 50Percent
    Dots(60),                                          // 60Percent
    Dots(70),                                          // 70Percent
    Dots(75),                                          // 75Percent
    Dots(80),                                          // 80Percent
    Dots(90),                                          // 90Percent
    Diagonal(true, 4, 1),                              // LightDownwardDiagonal
    Diagonal(false, 4, 1),                             // LightUpwardDiagonal
    Diagonal(true, 4, 2),                              // DarkDownwardDiagonal
    Diagonal(false, 4, 2),                             // DarkUpwardDiagonal
    Diagonal(true, 8, 3),                              // WideDownwardDiagonal
    Diagonal(false, 8, 3),                             // WideUpwardDiagonal
    Repeat(0x88, 0x88, 0x88, 0x88),                    // LightVertical
    Repeat(0xFF, 0, 0, 0),                             // LightHorizontal
    Repeat(0xAA, 0xAA, 0xAA, 0xAA),                    // NarrowVertical
    Repeat(0xFF, 0, 0xFF, 0),                          // NarrowHorizontal
    Repeat(0xCC, 0xCC, 0xCC, 0xCC),                    // DarkVertical
    Repeat(0xFF, 0xFF, 0, 0),                          // DarkHorizontal
    {0x88, 0x44, 0x22, 0x11, 0, 0, 0, 0},              // DashedDownwardDiagonal
    {0x11, 0x22, 0x44, 0x88, 0, 0, 0, 0},              // DashedUpwardDiagonal
    {0xF0, 0, 0, 0, 0x0F, 0, 0, 0},                    // DashedHorizontal
    {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08},  // DashedVertical
    {0x80, 0x04, 0x40, 0x02, 0x10, 0x01, 0x20, 0x08},  // SmallConfetti
    {0xC0, 0xC6, 0x06, 0x30, 0x31, 0x01, 0x18, 0x18},  // LargeConfetti
    {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18},  // ZigZag
    {0x00, 0x18, 0x24, 0xC3, 0x00, 0x18, 0x24, 0xC3},  // Wave
    {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81},  // DiagonalBrick
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},  // HorizontalBrick
    {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51},  // Weave
    {0xFF, 0xFF, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // Plaid
    {0x80, 0x40, 0x80, 0x00, 0x08, 0x04, 0x08, 0x00},  // Divot
    {0xAA, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80},  // DottedGrid
    {0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00},  // DottedDiamond
    {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01},  // Shingle
    {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99},  // Trellis
    {0x3C, 0x42, 0x99, 0xA1, 0xA1, 0x81, 0x42, 0x3C},  // Sphere
    Repeat(0xFF, 0x88, 0x88, 0x88),                    // SmallGrid
    Repeat(0xCC, 0xCC, 0x33, 0x33),                    // SmallCheckerBoard
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},  // LargeCheckerBoard
    {0x18, 0x24, 0x42, 0x81, 0x81, 0x42, 0x24, 0x18},  // OutlinedDiamond
    {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18},  // SolidDiamond
}};

// Extra stops of a gamma-corrected gradient: its colours are mixed in linear
// light at this many points, and Cairo mixes between them.
constexpr int kGammaStops = 8;

double Channel(ARGB c, int shift) { return double((c >> shift) & 0xFF) / 255; }

void AddStop(cairo_pattern_t* p, double offset, ARGB c) {
    cairo_pattern_add_color_stop_rgba(p, offset, Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
}

double ToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double FromLinear(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

void AddGammaStops(cairo_pattern_t* p, double from, ARGB a, double to, ARGB b) {
    for (int i = 0; i <= kGammaStops; ++i) {
        const double t = double(i) / kGammaStops;
        double rgb[3];
        for (int k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * k;
            rgb[k] = FromLinear(ToLinear(Channel(a, shift)) * (1 - t) + ToLinear(Channel(b, shift)) * t);
        }
        cairo_pattern_add_color_stop_rgba(p, from + (to - from) * t, rgb[0], rgb[1], rgb[2],
                                          Channel(a, 24) * (1 - t) + Channel(b, 24) * t);
    }
}

void SetStops(cairo_pattern_t* p, const std::vector<TColorStop>& stops, bool gamma) {
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (gamma && i + 1 < stops.size())
            AddGammaStops(p, stops[i].Position, stops[i].Color, stops[i + 1].Position, stops[i + 1].Color);
        else
            AddStop(p, stops[i].Position, stops[i].Color);
    }
}

// Hatch and texture tiles sit on whole device pixels from the surface's
// origin: pattern space is device space.
void AlignToPixels(cairo_pattern_t* p) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, kPixelOffset, kPixelOffset);
    cairo_pattern_set_matrix(p, &m);
}

TPatternPtr HatchPattern(HatchStyle style, ARGB fore, ARGB back) {
    TSurfaceRef tile = NewSurface(8, 8);
    if (!tile) return nullptr;
    const THatchRows& rows = kHatches[std::size_t(std::clamp<int>(style, 0, HatchStyleTotal - 1))];
    auto premultiplied = [](ARGB c) {
        const std::uint32_t a = c >> 24;
        auto ch = [&](int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255; };
        return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    };
    cairo_surface_flush(tile.get());
    unsigned char* data = cairo_image_surface_get_data(tile.get());
    const int stride = cairo_image_surface_get_stride(tile.get());
    for (int r = 0; r < 8; ++r) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + r * stride);
        for (int c = 0; c < 8; ++c) row[c] = premultiplied((rows[r] & (0x80 >> c)) ? fore : back);
    }
    cairo_surface_mark_dirty(tile.get());
    TPatternPtr p(cairo_pattern_create_for_surface(tile.get()));
    cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p.get(), CAIRO_FILTER_NEAREST);
    AlignToPixels(p.get());
    return p;
}

// A tile twice as wide and/or high, with the image mirrored in the added
// half, for wrap modes that flip one way only.
TSurfaceRef MirroredTile(cairo_surface_t* image, bool flipX, bool flipY) {
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    TSurfaceRef tile = NewSurface(flipX ? 2 * w : w, flipY ? 2 * h : h);
    if (!tile) return tile;
    cairo_t* cr = cairo_create(tile.get());
    for (int i = 0; i < (flipX ? 2 : 1); ++i)
        for (int j = 0; j < (flipY ? 2 : 1); ++j) {
            cairo_save(cr);
            cairo_translate(cr, i ? 2.0 * w : 0, j ? 2.0 * h : 0);
            cairo_scale(cr, i ? -1 : 1, j ? -1 : 1);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    cairo_destroy(cr);
    return tile;
}

TPatternPtr TexturePattern(const TSurfaceRef& texture, WrapMode wrap) {
    if (!texture) return nullptr;
    TSurfaceRef tile = texture;
    cairo_extend_t extend = CAIRO_EXTEND_REPEAT;
    switch (wrap) {
        case WrapModeTileFlipX:
            tile = MirroredTile(texture.get(), true, false);
            break;
        case WrapModeTileFlipY:
            tile = MirroredTile(texture.get(), false, true);
            break;
        case WrapModeTileFlipXY:
            extend = CAIRO_EXTEND_REFLECT;
            break;
        case WrapModeClamp:
            extend = CAIRO_EXTEND_NONE;
            break;
        default:
            break;
    }
    if (!tile) return nullptr;
    TPatternPtr p(cairo_pattern_create_for_surface(tile.get()));
    cairo_pattern_set_extend(p.get(), extend);
    cairo_pattern_set_filter(p.get(), CAIRO_FILTER_NEAREST);
    AlignToPixels(p.get());
    return p;
}

TPatternPtr LinearPattern(const GpBrush& b) {
    TPatternPtr p(cairo_pattern_create_linear(b.X1, b.Y1, b.X2, b.Y2));
    if (!b.Preset.empty())
        SetStops(p.get(), b.Preset, b.Gamma);
    else
        SetStops(p.get(), {{0, b.Color1}, {1, b.Color2}}, b.Gamma);
    cairo_pattern_set_extend(p.get(), b.Wrap == WrapModeTile    ? CAIRO_EXTEND_REPEAT
                                      : b.Wrap == WrapModeClamp ? CAIRO_EXTEND_PAD
                                                                : CAIRO_EXTEND_REFLECT);
    return p;
}

// Colour runs of a path gradient from the boundary (position 0) to the
// centre (1); without preset colours, from the surround colour of a boundary
// point to the centre colour.
std::vector<TColorStop> PathStops(const GpBrush& b, ARGB surround) {
    if (!b.Preset.empty()) return b.Preset;
    return {{0, surround}, {1, b.CenterColor}};
}

bool OneSurroundColour(const GpBrush& b) {
    return std::all_of(b.Surround.begin(), b.Surround.end(), [&](ARGB c) { return c == b.Surround.front(); });
}

// A gradient over an ellipse: a radial pattern in the ellipse's own circle,
// with the centre point as its focus.
TPatternPtr EllipsePattern(const GpBrush& b, double x, double y, double w, double h) {
    const double rx = w / 2, ry = h / 2;
    const double fx = (b.CenterX - (x + rx)) / rx, fy = (b.CenterY - (y + ry)) / ry;
    TPatternPtr p(cairo_pattern_create_radial(fx, fy, 0, 0, 0, 1));
    // Cairo runs a radial gradient from the focus (0) out to the circle (1).
    std::vector<TColorStop> stops = PathStops(b, b.Surround.front());
    std::reverse(stops.begin(), stops.end());
    for (TColorStop& s : stops) s.Position = 1 - s.Position;
    SetStops(p.get(), stops, false);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1 / rx, 1 / ry);
    cairo_matrix_translate(&m, -(x + rx), -(y + ry));
    cairo_pattern_set_matrix(p.get(), &m);
    cairo_pattern_set_extend(p.get(), b.Wrap == WrapModeClamp ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    return p;
}

void SetCorner(cairo_pattern_t* p, unsigned corner, ARGB c) {
    cairo_mesh_pattern_set_corner_color_rgba(p, corner, Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
}

// Any other boundary: rings of the boundary shrunk towards the centre, one
// per colour position, joined by patches of a mesh, so every ray from the
// centre to the boundary runs through the colours as they are placed.
TPatternPtr MeshPattern(const GpBrush& b) {
    TPatternPtr p(cairo_pattern_create_mesh());
    const std::size_t colours = b.Surround.size();
    std::size_t vertex = 0;
    for (const std::vector<TPoint2>& figure : b.Boundary.Flatten()) {
        const std::size_t n = figure.size();
        if (n < 2) continue;
        for (std::size_t i = 0; i < n; ++i, ++vertex) {
            const TPoint2 a = figure[i], c = figure[(i + 1) % n];
            const std::vector<TColorStop> sa = PathStops(b, b.Surround[vertex % colours]);
            const std::vector<TColorStop> sc = PathStops(b, b.Surround[(vertex + 1) % colours]);
            for (std::size_t k = 0; k + 1 < sa.size(); ++k) {
                const double outer = 1 - sa[k].Position, inner = 1 - sa[k + 1].Position;
                auto ring = [&](const TPoint2& q, double scale) {
                    return TPoint2{b.CenterX + (q.X - b.CenterX) * scale, b.CenterY + (q.Y - b.CenterY) * scale};
                };
                const TPoint2 p0 = ring(a, outer), p1 = ring(c, outer), p2 = ring(c, inner), p3 = ring(a, inner);
                cairo_mesh_pattern_begin_patch(p.get());
                cairo_mesh_pattern_move_to(p.get(), p0.X, p0.Y);
                cairo_mesh_pattern_line_to(p.get(), p1.X, p1.Y);
                cairo_mesh_pattern_line_to(p.get(), p2.X, p2.Y);
                cairo_mesh_pattern_line_to(p.get(), p3.X, p3.Y);
                SetCorner(p.get(), 0, sa[k].Color);
                SetCorner(p.get(), 1, sc[k].Color);
                SetCorner(p.get(), 2, sc[k + 1].Color);
                SetCorner(p.get(), 3, sa[k + 1].Color);
                cairo_mesh_pattern_end_patch(p.get());
            }
        }
    }
    return p;
}

TPatternPtr PathPattern(const GpBrush& b) {
    double x, y, w, h;
    if (b.Boundary.IsEllipse(x, y, w, h) && OneSurroundColour(b)) return EllipsePattern(b, x, y, w, h);
    return MeshPattern(b);
}

void SetSourceColour(cairo_t* cr, ARGB c) {
    cairo_set_source_rgba(cr, Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
}

}  // namespace

TSurfaceRef NewSurface(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return TSurfaceRef();
    }
    return TSurfaceRef(s);
}

TPatternPtr GpBrush::MakePattern() const {
    TPatternPtr p;
    switch (Kind) {
        case PenTypeSolidColor:
            p.reset(cairo_pattern_create_rgba(Channel(Color, 16), Channel(Color, 8), Channel(Color, 0),
                                              Channel(Color, 24)));
            break;
        case PenTypeHatchFill:
            p = HatchPattern(Hatch, Fore, Back);
            break;
        case PenTypeTextureFill:
            p = TexturePattern(Texture, Wrap);
            break;
        case PenTypeLinearGradient:
            p = LinearPattern(*this);
            break;
        case PenTypePathGradient:
            p = PathPattern(*this);
            break;
        default:
            break;
    }
    if (p && cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS) p.reset();
    return p;
}

bool GpPen::Apply(cairo_t* cr, cairo_antialias_t antialias) const {
    // A pen never draws thinner than a pixel without anti-aliasing, and a
    // width of 0 is one pixel.
    double width = Width > 0 ? Width : 1;
    if (antialias == CAIRO_ANTIALIAS_NONE) width = std::max(width, 1.0);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10);
    cairo_set_line_cap(cr, EndCap == LineCapRound    ? CAIRO_LINE_CAP_ROUND
                           : EndCap == LineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
    // Dash and gap lengths in pen widths.
    static const std::vector<double> kDash = {3, 1}, kDot = {1, 1}, kDashDot = {3, 1, 1, 1},
                                     kDashDotDot = {3, 1, 1, 1, 1, 1};
    const std::vector<double>* pattern = nullptr;
    switch (Dash) {
        case DashStyleDash:
            pattern = &kDash;
            break;
        case DashStyleDot:
            pattern = &kDot;
            break;
        case DashStyleDashDot:
            pattern = &kDashDot;
            break;
        case DashStyleDashDotDot:
            pattern = &kDashDotDot;
            break;
        default:
            break;
    }
    if (pattern) {
        std::vector<double> scaled(*pattern);
        for (double& d : scaled) d *= std::max(width, 1.0);
        cairo_set_dash(cr, scaled.data(), int(scaled.size()), 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    if (!Brush) {
        SetSourceColour(cr, Color);
        return true;
    }
    TPatternPtr p = Brush->MakePattern();
    if (!p) return false;
    cairo_set_source(cr, p.get());
    return true;
}

}  // namespace qor::gdip
