// Draws the smooth-controls page's two caption textures (PNG) at build
// time: texture1.png, blue diagonal bands; texture2.png, a warm checker of
// soft squares. Usage: gen_demo_textures FOLDER
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/graphics/ImageCodec.h"

namespace {

constexpr int kSize = 64;

bool Write(const std::string& path, const qor::TRasterImage& img) {
    const std::string png = qor::EncodePng(img);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return bool(out);
}

void Put(qor::TRasterImage& img, int x, int y, double r, double g, double b) {
    std::uint8_t* p = img.Pixel(x, y);
    p[0] = static_cast<std::uint8_t>(std::lround(r));
    p[1] = static_cast<std::uint8_t>(std::lround(g));
    p[2] = static_cast<std::uint8_t>(std::lround(b));
    p[3] = 255;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    qor::TRasterImage bands(kSize, kSize), checker(kSize, kSize);
    const double pi = std::acos(-1.0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Diagonal bands, four per tile so that the tile repeats seamlessly.
            const double t = 0.5 + 0.5 * std::sin(2 * pi * 4 * (x + y) / kSize);
            Put(bands, x, y, 20 + 40 * t, 70 + 90 * t, 160 + 80 * t);
            const bool odd = ((x / 16) + (y / 16)) % 2 == 1;
            const double dx = (x % 16) - 7.5, dy = (y % 16) - 7.5;
            const double glow = 1 - std::sqrt(dx * dx + dy * dy) / 11;
            Put(checker, x, y, odd ? 200 + 40 * glow : 150 + 60 * glow, odd ? 80 + 50 * glow : 40 + 40 * glow,
                odd ? 20 : 60 + 20 * glow);
        }
    return Write(dir + "/texture1.png", bands) && Write(dir + "/texture2.png", checker) ? 0 : 1;
}
