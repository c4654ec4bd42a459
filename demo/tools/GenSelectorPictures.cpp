// Draws the selector page's pictures at build time into a folder: small
// toolbar-like glyphs (alignment, font, colour, picture), border-style
// samples and six textures. Usage: gen_selector_pictures FOLDER
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/graphics/ImageCodec.h"

namespace {

using Painter = std::function<std::uint32_t(int x, int y)>;  // 0xAARRGGBB

// Pictures are described as functions from a pixel position to a packed colour, which one loop
// evaluates over a whole raster image before it is encoded and saved. Factories return such
// functions for the alignment glyphs, border samples and textures, each choosing its variant by
// number, while three single glyphs are written inline. The entry point ties file names to
// variants by array position and gathers the results of all writes into one exit status.
bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// Painters return alpha in the top byte, but the image stores red, green, blue, alpha in that
// order. kInk, 0xFF202060, is therefore stored as 20, 20, 60, FF.
qor::TRasterImage Paint(int w, int h, const Painter& paint) {
    qor::TRasterImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = paint(x, y);
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
            p[3] = static_cast<std::uint8_t>(c >> 24);
        }
    return img;
}

constexpr std::uint32_t kInk = 0xFF202060;
constexpr std::uint32_t kNone = 0x00000000;

// Four text lines of a 16 x 16 alignment glyph; `kind` 0 left, 1 centre,
// 2 right, 3 justified.
Painter Align(int kind) {
    return [kind](int x, int y) -> std::uint32_t {
        // Lines fall on rows 2, 5, 8 and 11; without the upper limit row 14 would make a fifth.
        if (y < 2 || y > 13 || (y - 2) % 3 != 0) return kNone;
        const int line = (y - 2) / 3;
        // Odd lines are shortened to 8 pixels unless justified. They start at column 2 on the
        // left, 4 when centred and 6 on the right, while 12-pixel lines start at 2 in each case.
        const int len = kind == 3 ? 12 : (line % 2 ? 8 : 12);
        int from = 2;
        if (kind == 1) from = 2 + (12 - len) / 2;
        if (kind == 2) from = 14 - len;
        return x >= from && x < from + len ? kInk : kNone;
    };
}

// A horizontal line 90 x 3 in a border style.
Painter Border(int kind) {
    // The periods of 3 and 9 pixels both divide the width of 90, so the dotted and dashed samples
    // end on a full repeat.
    return [kind](int x, int y) -> std::uint32_t {
        switch (kind) {
            case 0:
                return (x % 3 == 0) ? 0xFF000000 : 0xFFFFFFFF;  // dotted
            case 1:
                return (x % 9 < 5) ? 0xFF000000 : 0xFFFFFFFF;  // dashed
            case 2:
                return 0xFF000000;  // solid
            default:
                return y == 1 ? 0xFFFFFFFF : 0xFF000000;  // double
        }
    };
}

// A 45 x 45 texture from two colours and a pattern.
Painter Texture(std::uint32_t a, std::uint32_t b, int kind) {
    return [a, b, kind](int x, int y) -> std::uint32_t {
        // t is the weight of colour b and must stay within 0 to 1: beyond that a blended channel
        // could leave its 8 bits and disturb its neighbours.
        double t = 0;
        switch (kind) {
            case 0:
                t = 0.5 + 0.5 * std::sin(x * 0.7) * std::cos(y * 0.7);
                break;
            case 1:
                // The remainder runs from 0 to 16, so dividing by 16.0 uses the full range, and
                // the floating-point divisor prevents integer division.
                t = ((x * 7 + y * 13) % 17) / 16.0;
                break;
            case 2:
                t = (x % 9 < 2 || y % 9 < 2) ? 1.0 : 0.2;
                break;
            case 3:
                // The remainder less 7 gives offsets of -7 to 7 from the middle of a 15-pixel
                // cell, so rings repeat three times each way.
                t = 0.5 + 0.5 * std::sin(std::hypot(x % 15 - 7, y % 15 - 7) * 0.6);
                break;
            case 4:
                t = std::hypot(x % 11 - 5, y % 11 - 5) < 4 ? 1.0 : 0.0;
                break;
            default:
                // Integer division numbers the 5-pixel squares, and the parity of the sum
                // alternates them.
                t = ((x / 5 + y / 5) % 2) ? 0.8 : 0.3;
                break;
        }
        // Blends one channel and puts it back at its own position, dropping the fraction. For 0x40
        // and 0xB0 with t = 0.2 this is 51.2 + 35.2 = 86.4, stored as 86.
        auto mix = [t](std::uint32_t p, std::uint32_t q, int shift) {
            const double v = ((p >> shift) & 0xFF) * (1 - t) + ((q >> shift) & 0xFF) * t;
            return static_cast<std::uint32_t>(v) << shift;
        };
        return 0xFF000000 | mix(a, b, 16) | mix(a, b, 8) | mix(a, b, 0);
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = true;
    // The position in this list is the kind passed to Align, so names and kinds must be reordered
    // together. The border list below depends on Border in the same way.
    const char* aligns[] = {"align_left16_d.gif", "align_centre16_d.gif", "align_right16_d.gif",
                            "align_justify16_d.gif"};
    // The compound assignment does not short-circuit: after a failed write the remaining files are
    // still attempted, and ok stays false.
    for (int i = 0; i < 4; ++i) ok &= Write(dir + aligns[i], qor::EncodeGif(Paint(16, 16, Align(i))));
    const char* borders[] = {"dotted.gif", "dashed.gif", "solid.gif", "double.gif"};
    for (int i = 0; i < 4; ++i) ok &= Write(dir + borders[i], qor::EncodeGif(Paint(90, 3, Border(i))));
    // A letter A, a pen under a bar, a framed landscape.
    ok &= Write(dir + "font.gif", qor::EncodeGif(Paint(16, 16, [](int x, int y) -> std::uint32_t {
                    // The legs move out one column every two rows, from columns 7 and 8 on row 2
                    // to 1 and 14 on row 14. On row 9 half is 5, so the crossbar fills columns 4
                    // to 11 between them.
                    const int half = (y + 1) / 2;
                    const bool legs = y >= 2 && y <= 14 && (x == 8 - half || x == 7 + half);
                    const bool bar = y == 9 && x > 8 - half && x < 7 + half;
                    return legs || bar ? kInk : kNone;
                })));
    ok &= Write(dir + "doc_fonts_16_h.gif", qor::EncodeGif(Paint(16, 16, [](int x, int y) -> std::uint32_t {
                    if (y >= 13) return 0xFFE00000;
                    // The strokes close in from columns 4 and 11 on row 2 to 7 and 8 on row 11,
                    // above the red strip on rows 13 to 15.
                    return (y >= 2 && y <= 11 && (x == 4 + y / 3 || x == 11 - y / 3 || (y == 8 && x > 4 && x < 11)))
                               ? kInk
                               : kNone;
                })));
    ok &= Write(dir + "image_16_h.gif", qor::EncodeGif(Paint(16, 16, [](int x, int y) -> std::uint32_t {
                    if (x == 1 || x == 14 || y == 2 || y == 13) return kInk;
                    if (x < 1 || x > 14 || y < 2 || y > 13) return kNone;
                    // The remainder gives the green a sawtooth top: it starts at row 6 in column 4
                    // but at row 10 in column 5.
                    return y > 9 - (x % 5) ? 0xFF30A030 : 0xFF80C0FF;
                })));
    const struct {
        const char* name;
        // Plain RGB values without alpha; Texture sets the alpha byte itself.
        std::uint32_t a, b;
    } textures[] = {{"ice_scales.jpg", 0xC0E0FF, 0x6090C0},     {"intense_frost.jpg", 0xFFFFFF, 0x90B0D0},
                    {"grate_shadows.jpg", 0x404040, 0xB0B0B0},  {"bluebump_prison.jpg", 0x2040A0, 0x90B0FF},
                    {"bubble_dropper.jpg", 0x60A0E0, 0xF0F8FF}, {"harms32.jpg", 0xA06030, 0xF0D090}};
    // The index is also the pattern number, so moving an entry changes its pattern as well as its
    // place.
    for (int i = 0; i < 6; ++i)
        ok &= Write(dir + textures[i].name, qor::EncodeJpeg(Paint(45, 45, Texture(textures[i].a, textures[i].b, i))));
    return ok ? 0 : 1;
}
