// Draws the demonstration's banner picture (a PNG) at build time: a blue
// band with rounded corners and a small mosaic of tiles in the menu's
// colours. Usage: gen_demo_banner OUTPUT.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/graphics/ImageCodec.h"

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 85;
// Samples per pixel side for smooth edges.
constexpr int kSamples = 4;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Coverage of a rounded rectangle at a sample point.
bool InRoundRect(double x, double y, double l, double t, double w, double h, double radius) {
    if (x < l || y < t || x >= l + w || y >= t + h) return false;
    const double cx = std::clamp(x, l + radius, l + w - radius);
    const double cy = std::clamp(y, t + radius, t + h - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

void Blend(qor::TRasterImage& img, int x, int y, Rgb c, double alpha) {
    if (alpha <= 0) return;
    std::uint8_t* p = img.Pixel(x, y);
    const double a0 = p[3] / 255.0;
    const double a = alpha + a0 * (1 - alpha);
    auto ch = [&](int i, double v) {
        const double mixed = (v * alpha + p[i] * a0 * (1 - alpha)) / (a > 0 ? a : 1);
        p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(mixed, 0.0, 255.0)));
    };
    ch(0, c.r);
    ch(1, c.g);
    ch(2, c.b);
    p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
}

// Fills a rounded rectangle with a colour given per pixel.
template <class ColorAt>
void FillRoundRect(qor::TRasterImage& img, double l, double t, double w, double h, double radius, ColorAt colorAt,
                   double opacity = 1.0) {
    const int x0 = std::max(0, static_cast<int>(l)), y0 = std::max(0, static_cast<int>(t));
    const int x1 = std::min(img.Width, static_cast<int>(std::ceil(l + w)));
    const int y1 = std::min(img.Height, static_cast<int>(std::ceil(t + h)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    inside += InRoundRect(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, l, t, w, h, radius);
            Blend(img, x, y, colorAt(x, y), opacity * inside / (kSamples * kSamples));
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    qor::TRasterImage img(kWidth, kHeight);
    // White ground, as the top frame.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) Blend(img, x, y, {255, 255, 255}, 1.0);

    const Rgb deep{0x2B, 0x4C, 0x7E}, menuBlue{0x77, 0x98, 0xC4}, pale{0xC9, 0xDE, 0xF9};
    // The band: deep blue fading to the menu's blue.
    FillRoundRect(img, 2, 6, kWidth - 4, kHeight - 12, 12,
                  [&](int x, int y) { return Mix(Mix(deep, menuBlue, double(x) / kWidth), pale, 0.15 * y / kHeight); });
    // A soft highlight over the upper half.
    FillRoundRect(
        img, 8, 10, kWidth - 16, (kHeight - 12) / 2.0 - 4, 9,
        [&](int, int) {
            return Rgb{255, 255, 255};
        },
        0.12);

    // Mosaic of 3 x 3 tiles at the left, in the menu's hover, header and
    // page colours.
    const Rgb tiles[] = {{0xFE, 0xDC, 0x92}, {0xB4, 0xCE, 0xF2}, {0xFF, 0xFF, 0xFF}};
    const double tile = 17, gap = 5, left = 22, top = (kHeight - (3 * tile + 2 * gap)) / 2.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const Rgb colour = tiles[(r + c) % 3];
            FillRoundRect(
                img, left + c * (tile + gap), top + r * (tile + gap), tile, tile, 4, [&](int, int) { return colour; },
                (r == 1 && c == 1) ? 1.0 : 0.85);
        }

    // Three bars, like lines of a page, to the right of the mosaic.
    const double barLeft = left + 3 * tile + 2 * gap + 18;
    const double widths[] = {150, 110, 130};
    for (int i = 0; i < 3; ++i)
        FillRoundRect(
            img, barLeft, top + 6 + i * (tile + gap), widths[i], 6, 3,
            [&](int, int) {
                return Rgb{255, 255, 255};
            },
            0.55 - 0.1 * i);

    const std::string png = qor::EncodePng(img);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
