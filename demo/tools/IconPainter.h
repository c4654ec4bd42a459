#pragma once
// Small pictures drawn at build time from layered shapes: each pixel is
// sampled several times, the topmost layer covering a sample colours it, and
// uncovered samples stay transparent.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/ImageCodec.h"

namespace qor::icons {

// Samples per pixel side for smooth edges.
constexpr int kSamples = 4;

struct P {
    double x, y;
};
struct Rgb {
    int r, g, b;
};
using Shape = std::function<bool(P)>;
struct Layer {
    Shape shape;
    Rgb color;
};

inline bool InRect(P p, double l, double t, double r, double b) { return p.x >= l && p.x < r && p.y >= t && p.y < b; }

inline bool InRing(P p, P c, double inner, double outer) {
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    return d >= inner && d <= outer;
}

inline bool InDisc(P p, P c, double r) { return std::hypot(p.x - c.x, p.y - c.y) <= r; }

inline bool NearSegment(P p, P a, P b, double halfWidth) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= halfWidth;
}

// A framed rectangle: the frame in one layer, the face in the next.
inline void Page(std::vector<Layer>& layers, double l, double t, double r, double b, Rgb frame, Rgb face) {
    layers.push_back({[=](P p) { return InRect(p, l, t, r, b); }, frame});
    layers.push_back({[=](P p) { return InRect(p, l + 1, t + 1, r - 1, b - 1); }, face});
}

inline TRasterImage Draw(const std::vector<Layer>& layers, int side) {
    TRasterImage img(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const P p{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples};
                    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                        if (!it->shape(p)) continue;
                        r += it->color.r;
                        g += it->color.g;
                        b += it->color.b;
                        a += 1;
                        break;
                    }
                }
            }
            std::uint8_t* px = img.Pixel(x, y);
            if (a == 0) continue;
            px[0] = static_cast<std::uint8_t>(std::lround(r / a));
            px[1] = static_cast<std::uint8_t>(std::lround(g / a));
            px[2] = static_cast<std::uint8_t>(std::lround(b / a));
            px[3] = static_cast<std::uint8_t>(std::lround(255.0 * a / (kSamples * kSamples)));
        }
    }
    return img;
}

}  // namespace qor::icons
