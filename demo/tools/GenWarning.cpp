// Draws the message dialog page's warning sign (a GIF) at build time: a
// yellow triangle with a dark rim and an exclamation mark, on a transparent
// ground. Usage: gen_demo_warning OUTPUT.gif
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/graphics/ImageCodec.h"

namespace {

constexpr int kSize = 16;
constexpr int kSamples = 4;

// Inside the triangle with corners (8, 0.5), (15.8, 15), (0.2, 15), scaled
// by `scale` about its centre (1 for the whole sign, less for its face).
bool InTriangle(double x, double y, double scale) {
    const double mx = 8, my = 10.17;
    auto at = [&](double px, double py, double& ox, double& oy) {
        ox = mx + (px - mx) * scale;
        oy = my + (py - my) * scale;
    };
    double ax, ay, bx, by, cx, cy;
    at(8, 0.5, ax, ay);
    at(15.8, 15, bx, by);
    at(0.2, 15, cx, cy);
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

bool InMark(double x, double y) {
    const bool bar = x >= 7 && x < 9 && y >= 5.5 && y < 11;
    const bool dot = x >= 7 && x < 9 && y >= 12 && y < 14;
    return bar || dot;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.gif\n", argv[0]);
        return 2;
    }
    qor::TRasterImage img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int rim = 0, fill = 0, mark = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
                    if (!InTriangle(px, py, 1.0)) continue;
                    if (!InTriangle(px, py, 0.7))
                        ++rim;
                    else if (InMark(px, py))
                        ++mark;
                    else
                        ++fill;
                }
            const int all = rim + fill + mark;
            // GIF keeps one transparent colour: a pixel is either ground or
            // fully drawn.
            if (all * 2 < kSamples * kSamples) continue;
            std::uint8_t* p = img.Pixel(x, y);
            const int yellow = fill * 255 / all;
            p[0] = static_cast<std::uint8_t>(std::clamp(0x40 + yellow * (0xFF - 0x40) / 255, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(0x30 + yellow * (0xC8 - 0x30) / 255, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(0x10 + yellow * (0x20 - 0x10) / 255, 0, 255));
            p[3] = 255;
        }
    const std::string gif = qor::EncodeGif(img);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(gif.data(), static_cast<std::streamsize>(gif.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
