// Draws the data-set navigator's button images: for each of the ten buttons
// an enabled and a disabled glyph, 24 x 24 with a transparent background,
// written as GIF files DBNAV_<Button>.gif and DBNAV_<Button>Disabled.gif
// into the folder given on the command line.
// With "--files" it draws the asynchronous navigator page's pictures
// instead: 30 x 30 PNG files <button>.png and <button>d.png in lower case,
// on a rounded tile, with a search and a help picture besides.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/graphics/ImageCodec.h"

namespace {

constexpr int kSide = 24;

struct P {
    double x, y;
};

double SegmentDistance(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool InTriangle(P p, P a, P b, P c) {
    auto side = [](P p, P a, P b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    const double d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

bool InRect(P p, double l, double t, double r, double b) { return p.x >= l && p.x <= r && p.y >= t && p.y <= b; }

using Shape = std::function<bool(P)>;

const struct Glyph {
    const char* name;
    Shape shape;
} kGlyphs[] = {
    {"First",
     [](P p) {
         return InRect(p, 6, 6, 8, 18) || InTriangle(p, {9, 12}, {18, 6}, {18, 18});
     }},
    {"Prior",
     [](P p) {
         return InTriangle(p, {7, 12}, {16, 6}, {16, 18});
     }},
    {"Next",
     [](P p) {
         return InTriangle(p, {17, 12}, {8, 6}, {8, 18});
     }},
    {"Last",
     [](P p) {
         return InRect(p, 16, 6, 18, 18) || InTriangle(p, {15, 12}, {6, 6}, {6, 18});
     }},
    {"Insert", [](P p) { return InRect(p, 5, 11, 19, 13) || InRect(p, 11, 5, 13, 19); }},
    {"Delete", [](P p) { return InRect(p, 5, 11, 19, 13); }},
    {"Edit",
     [](P p) {
         return InTriangle(p, {12, 6}, {5, 17}, {19, 17});
     }},
    {"Post",
     [](P p) {
         return SegmentDistance(p, {5, 12}, {10, 17}) < 1.6 || SegmentDistance(p, {10, 17}, {19, 6}) < 1.6;
     }},
    {"Cancel",
     [](P p) {
         return SegmentDistance(p, {6, 6}, {18, 18}) < 1.6 || SegmentDistance(p, {18, 6}, {6, 18}) < 1.6;
     }},
    {"Refresh",
     [](P p) {
         const double r = std::hypot(p.x - 12, p.y - 12.5);
         const double a = std::atan2(p.y - 12.5, p.x - 12);  // 0 points right, grows downwards
         const bool ring = r >= 4.5 && r <= 6.8 && !(a < -0.35 && a > -1.6);
         return ring || InTriangle(p, {14.5, 2.5}, {20.5, 7}, {14, 9.5});
     }},
};

const Glyph kPageGlyphs[] = {
    {"Search",
     [](P p) {
         const double r = std::hypot(p.x - 10, p.y - 10);
         return (r >= 3.6 && r <= 5.6) || SegmentDistance(p, {14, 14}, {19, 19}) < 1.7;
     }},
    {"Help",
     [](P p) {
         const double r = std::hypot(p.x - 12, p.y - 9);
         const double a = std::atan2(p.y - 9, p.x - 12);
         const bool hook = r >= 2.6 && r <= 4.6 && !(a > 0.3 && a < 2.2);
         return hook || InRect(p, 11, 12.5, 13, 15.5) || std::hypot(p.x - 12, p.y - 18.5) <= 1.4;
     }},
};

void Write(const std::string& bytes, const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file);
}

constexpr int kPageSide = 30;

// A glyph scaled onto a rounded tile; the disabled picture is grey.
void DrawTile(const Glyph& g, bool disabled, const std::string& file) {
    qor::TRasterImage img(kPageSide, kPageSide);
    const std::uint32_t tile = disabled ? 0xE4E4E4 : 0xDCE8F6, edge = disabled ? 0xB8B8B8 : 0x7798C4,
                        ink = disabled ? 0xA8A8A8 : 0x1F3A5F;
    const double scale = double(kSide) / kPageSide, radius = 5;
    for (int y = 0; y < kPageSide; ++y)
        for (int x = 0; x < kPageSide; ++x) {
            const double cx = std::fmax(radius, std::fmin(kPageSide - radius, x + 0.5));
            const double cy = std::fmax(radius, std::fmin(kPageSide - radius, y + 0.5));
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > radius) continue;
            std::uint32_t rgb =
                d > radius - 1.2 || x == 0 || y == 0 || x == kPageSide - 1 || y == kPageSide - 1 ? edge : tile;
            if (g.shape({(x + 0.5) * scale, (y + 0.5) * scale})) rgb = ink;
            std::uint8_t* px = img.Pixel(x, y);
            px[0] = rgb >> 16, px[1] = (rgb >> 8) & 255, px[2] = rgb & 255, px[3] = 255;
        }
    Write(qor::EncodePng(img), file);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Draw(const Glyph& g, std::uint32_t rgb, const std::string& file) {
    qor::TRasterImage img(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (!g.shape({x + 0.5, y + 0.5})) continue;
            std::uint8_t* px = img.Pixel(x, y);
            px[0] = rgb >> 16, px[1] = (rgb >> 8) & 255, px[2] = rgb & 255, px[3] = 255;
        }
    Write(qor::EncodeGif(img), file);
}

}  // namespace

int main(int argc, char** argv) {
    const bool files = argc == 3 && std::string(argv[1]) == "--files";
    if (argc != 2 && !files) {
        std::fprintf(stderr, "usage: %s [--files] <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::string dir = argv[argc - 1];
        if (files) {
            const auto tiles = [&](const auto& list) {
                for (const Glyph& g : list) {
                    DrawTile(g, false, dir + "/" + Lower(g.name) + ".png");
                    DrawTile(g, true, dir + "/" + Lower(g.name) + "d.png");
                }
            };
            tiles(kGlyphs);
            tiles(kPageGlyphs);
            return 0;
        }
        for (const Glyph& g : kGlyphs) {
            Draw(g, 0x1F3A5F, dir + "/DBNAV_" + g.name + ".gif");
            Draw(g, 0xA8A8A8, dir + "/DBNAV_" + g.name + "Disabled.gif");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
