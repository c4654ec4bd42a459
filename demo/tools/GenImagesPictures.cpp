// Draws the images page's pictures and the HTML editor's toolbar at build
// time. Usage: gen_images_pictures RESOURCE_DIR FILES_DIR
//   RESOURCE_DIR receives IMAGESMAP.gif (the map with its nine states),
//   IMAGESFADE.jpg, IMAGESHOVER.gif, IMAGESHOVERHOT.gif and the button's
//   IMAGESBTN.gif, IMAGESBTNHOT.gif, IMAGESBTNDOWN.gif;
//   FILES_DIR receives the editor's 19 toolbar pictures (iwbold.gif ...).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "demo/ImagesMap.h"
#include "platform/graphics/ImageCodec.h"

namespace {

using qor::TRasterImage;

// A picture and the tools to draw on it. The shapes all end in Px, which drops points outside the
// picture, so they may reach over its edges. Colours are 0xRRGGBB. A drawn pixel is opaque and
// replaces what was there, with no blending, so later calls lie on top of earlier ones.
struct Painter {
    TRasterImage img;
    Painter(int w, int h) : img(w, h) {}

    void Px(int x, int y, std::uint32_t rgb) {
        if (x < 0 || y < 0 || x >= img.Width || y >= img.Height) return;
        std::uint8_t* p = img.Pixel(x, y);
        p[0] = static_cast<std::uint8_t>(rgb >> 16);
        // The cast keeps the low eight bits of the shifted value: 0xF39C12 >> 8 is 0xF39C, stored
        // as 0x9C.
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb);
        p[3] = 255;
    }
    void Fill(std::uint32_t rgb) { Rect(0, 0, img.Width, img.Height, rgb); }
    // [l, r) x [t, b)
    void Rect(int l, int t, int r, int b, std::uint32_t rgb) {
        // An empty range (r <= l or b <= t) draws nothing; the hill in iwimg.gif relies on this
        // where its height is 0.
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Px(x, y, rgb);
    }
    // The border is one pixel wide and lies inside the box, as r and b are excluded: Frame(3, 2,
    // 12, 13) draws columns 3 to 11 and rows 2 to 12.
    void Frame(int l, int t, int r, int b, std::uint32_t rgb) {
        Rect(l, t, r, t + 1, rgb);
        Rect(l, b - 1, r, b, rgb);
        Rect(l, t, l + 1, b, rgb);
        Rect(r - 1, t, r, b, rgb);
    }
    void Line(double x0, double y0, double x1, double y1, double width, std::uint32_t rgb) {
        // The box to search is the line's own, grown by the whole width on each side; half would
        // hold the stroke, and the rest leaves room for rounding.
        const int l = static_cast<int>(std::floor(std::min(x0, x1) - width)),
                  r = static_cast<int>(std::ceil(std::max(x0, x1) + width));
        const int t = static_cast<int>(std::floor(std::min(y0, y1) - width)),
                  b = static_cast<int>(std::ceil(std::max(y0, y1) + width));
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // u is how far along the line the point nearest to the pixel's centre lies, from 0
                // to 1. Clamping it gives the line round ends, and a line of length 0 becomes a
                // dot. For (2, 10) to (7, 10) with width 1.5, pixel (4, 10) has u = 0.5 and
                // distance 0.5, within 0.75, so it is painted.
                double u = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
                u = std::clamp(u, 0.0, 1.0);
                if (std::hypot(px - (x0 + u * dx), py - (y0 + u * dy)) <= width / 2) Px(x, y, rgb);
            }
    }
    void Disc(double cx, double cy, double r, std::uint32_t rgb) {
        for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Px(x, y, rgb);
    }
    // The width is taken inwards from r: radius 3 and width 1.4 paint the centres between 1.6 and
    // 3 away.
    void Ring(double cx, double cy, double r, double w, std::uint32_t rgb) {
        for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r && d >= r - w) Px(x, y, rgb);
            }
    }
    // Even-odd fill at pixel centres.
    void Polygon(const std::vector<qor::imagesmap::TMapPoint>& pts, std::uint32_t rgb) {
        // The limits start the wrong way round, so that the first point sets them and an empty
        // list leaves no row to scan.
        int t = img.Height, b = 0;
        for (const auto& p : pts) t = std::min(t, p.Y), b = std::max(b, p.Y);
        for (int y = std::max(t, 0); y <= std::min(b, img.Height - 1); ++y) {
            const double py = y + 0.5;
            std::vector<double> xs;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const auto& a = pts[i];
                const auto& c = pts[(i + 1) % pts.size()];
                // The corners lie on whole rows and py halfway between two, so no corner is hit
                // and a level edge never passes the test, which keeps the division from meeting 0.
                // An edge from Y 2 to Y 6 is crossed in rows 2 to 5.
                if ((a.Y <= py) != (c.Y <= py)) xs.push_back(a.X + (py - a.Y) * (c.X - a.X) / double(c.Y - a.Y));
            }
            // Crossings are found in the outline's order; sorted, they pair up as entering and
            // leaving the shape, and a hollow in the outline just adds a pair.
            std::sort(xs.begin(), xs.end());
            // Starts at the first pixel whose centre is not left of the crossing. Crossings at 3.2
            // and 6.5 fill pixels 3 to 6.
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) Px(x, y, rgb);
        }
    }
    // Joins each point to the next and the last to the first. The 0.5 moves the ends to pixel
    // centres, where a width of 1.2 gives a level or upright line one pixel thick.
    void Outline(const std::vector<qor::imagesmap::TMapPoint>& pts, std::uint32_t rgb) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& c = pts[(i + 1) % pts.size()];
            Line(a.X + 0.5, a.Y + 0.5, c.X + 0.5, c.Y + 0.5, 1.2, rgb);
        }
    }
    // A bitmap glyph: rows of '1', scaled, the top rows shifted right by skew.
    void Glyph(const std::vector<const char*>& rows, int x, int y, int scale, std::uint32_t rgb, double skew = 0) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The bottom row stays in place and each row above leans further, in pixels that scale
            // does not enlarge. With seven rows and a skew of 0.7, the top row moves by round(4.2)
            // = 4.
            const int shift = static_cast<int>(std::lround((rows.size() - 1 - r) * skew));
            for (std::size_t c = 0; rows[r][c]; ++c)
                if (rows[r][c] == '1')
                    Rect(x + shift + int(c) * scale, y + int(r) * scale, x + shift + int(c + 1) * scale,
                         y + int(r + 1) * scale, rgb);
        }
    }
    void VerticalGradient(std::uint32_t top, std::uint32_t bottom, int t, int b) {
        for (int y = t; y < b; ++y) {
            // The first row gets exactly the top colour and the last exactly the bottom one; a
            // band of one row would divide by 0, so it takes the top colour.
            const double f = b - t > 1 ? double(y - t) / (b - t - 1) : 0;
            auto mix = [&](int shift) {
                // Each channel is mixed by itself and shifted back, since mixing the packed number
                // would carry from one colour into the next.
                const int a = (top >> shift) & 0xFF, c = (bottom >> shift) & 0xFF;
                return static_cast<std::uint32_t>(std::lround(a + (c - a) * f)) << shift;
            };
            Rect(0, y, img.Width, y + 1, mix(16) | mix(8) | mix(0));
        }
    }
};

bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open is not tested apart: writing to the failed stream keeps it failed, so this
    // test reports that too.
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// Keeps the order of the points, which Polygon and Outline need because they join neighbours.
std::vector<qor::imagesmap::TMapPoint> Projected(const std::vector<qor::imagesmap::TGeoPoint>& g) {
    std::vector<qor::imagesmap::TMapPoint> out;
    out.reserve(g.size());
    for (const auto& p : g) out.push_back(qor::imagesmap::Project(p));
    return out;
}

// Painted from back to front: ground, country, the states over it and the frame last. Each outline
// follows its own fill, which would otherwise cover the inner part of the line.
std::string MapPicture() {
    using namespace qor::imagesmap;
    Painter p(kMapWidth, kMapHeight);
    p.Fill(0xD6EAF8);
    const auto country = Projected(Country());
    p.Polygon(country, 0xF2EBD3);
    p.Outline(country, 0x8C7B5A);
    for (const TMapState& s : States()) {
        const auto pts = Projected(s.Outline);
        p.Polygon(pts, s.Color);
        p.Outline(pts, 0x303030);
    }
    p.Frame(0, 0, kMapWidth, kMapHeight, 0x5D6D7E);
    return qor::EncodeGif(p.img);
}

std::string FadePicture() {
    Painter p(200, 130);
    p.VerticalGradient(0x2E86C1, 0xF5CBA7, 0, 90);
    p.Disc(150, 40, 16, 0xFDEBD0);
    for (int x = 0; x < 200; ++x) {
        // Two waves of different length make the hilltop uneven. At x = 0 only the second counts:
        // 80 + round(6 * sin 1) = 85.
        const int hill = 80 + static_cast<int>(std::lround(10 * std::sin(x / 23.0) + 6 * std::sin(x / 9.0 + 1)));
        p.Rect(x, hill, x + 1, 130, x % 7 == 0 ? 0x1D6F42 : 0x239B56);
    }
    p.Frame(0, 0, 200, 130, 0x1B2631);
    return qor::EncodeJpeg(p.img, 90);
}

// Both states have the same size, so one can replace the other without moving the page around it.
std::string HoverPicture(bool hot) {
    Painter p(150, 100);
    p.VerticalGradient(hot ? 0xF39C12 : 0x5DADE2, hot ? 0xD35400 : 0x1F618D, 0, 100);
    const double r = hot ? 34 : 28;
    p.Disc(75, 50, r, 0xFFFFFF);
    // A play mark that grows under the pointer.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x) {
            // Dividing by s enlarges the mark about the centre (75, 50). In u and v it is a
            // triangle with its upright side at u = -8 and its tip at u = 14, so the tip lies at x
            // = 89, or at 92.5 when hot.
            const double s = hot ? 1.25 : 1.0, u = (x - 75) / s, v = (y - 50) / s;
            if (u > -8 && u < 14 && std::fabs(v) < (14 - u) * 0.6) p.Px(x, y, hot ? 0xD35400 : 0x1F618D);
        }
    p.Frame(0, 0, 150, 100, 0x17202A);
    return qor::EncodeGif(p.img);
}

// The state indexes the colour tables directly, so it must be 0, 1 or 2.
std::string ButtonPicture(int state) {
    // 0 normal, 1 hot, 2 down
    const std::uint32_t top[] = {0x85C1E9, 0xAED6F1, 0x21618C};
    const std::uint32_t bottom[] = {0x2874A6, 0x3498DB, 0x154360};
    Painter p(120, 36);
    p.VerticalGradient(top[state], bottom[state], 0, 36);
    p.Frame(0, 0, 120, 36, state == 2 ? 0x0B2F4A : 0x1B4F72);
    // Moves the label one pixel right and down in the down state, so the first letter starts at
    // (29, 9) instead of (28, 8).
    const int d = state == 2 ? 1 : 0;
    // "GO" and an arrow.
    p.Glyph({"01110", "10000", "10000", "10111", "10001", "10001", "01110"}, 28 + d, 8 + d, 3, 0xFFFFFF);
    p.Glyph({"01110", "10001", "10001", "10001", "10001", "10001", "01110"}, 48 + d, 8 + d, 3, 0xFFFFFF);
    p.Line(72 + d, 18 + d, 92 + d, 18 + d, 3, 0xFFFFFF);
    p.Line(84 + d, 11 + d, 92 + d, 18 + d, 3, 0xFFFFFF);
    p.Line(84 + d, 25 + d, 92 + d, 18 + d, 3, 0xFFFFFF);
    return qor::EncodeGif(p.img);
}

// The toolbar's pictures: 20 x 20 on a transparent ground.
constexpr std::uint32_t kInk = 0x1B2631;
constexpr std::uint32_t kBlue = 0x2471A3;

// Bitmaps for Painter::Glyph, where '1' is ink. The letters B, I, U and S are 5 by 7 cells, the
// cross 3 by 3 and the digits 3 by 5.
const std::vector<const char*> kB = {"11110", "10001", "10001", "11110", "10001", "10001", "11110"};
const std::vector<const char*> kI = {"11111", "00100", "00100", "00100", "00100", "00100", "11111"};
const std::vector<const char*> kU = {"10001", "10001", "10001", "10001", "10001", "10001", "01110"};
const std::vector<const char*> kS = {"01111", "10000", "10000", "01110", "00001", "00001", "11110"};
const std::vector<const char*> kX = {"101", "010", "101"};
const std::vector<const char*> k1 = {"010", "110", "010", "010", "111"};
const std::vector<const char*> k2 = {"111", "001", "111", "100", "111"};
const std::vector<const char*> k3 = {"111", "001", "111", "001", "111"};

// Four lines of text, two pixels high and four apart; align is 0 for left, 1 for centre and 2 for
// right. The second bar, 10 long, starts at 3, 5 or 7. Despite its name, firstIndent shortens all
// four bars: with 6 the first runs from 9 to 17, so its right end stays.
void Bars(Painter& p, int align, int firstIndent = 0) {
    const int lens[] = {14, 10, 14, 8};
    for (int i = 0; i < 4; ++i) {
        const int len = lens[i] - firstIndent;
        int l = 3 + firstIndent;
        if (align == 1) l = 10 - len / 2;
        if (align == 2) l = 17 - len;
        p.Rect(l, 4 + i * 4, l + len, 6 + i * 4, kInk);
    }
}

// Chooses the drawing by file name, letter case included. A name without a branch still gives a
// valid 20 x 20 GIF, but with nothing drawn on it, so a new entry in kToolFiles needs a branch
// here.
std::string Tool(const std::string& name) {
    Painter p(20, 20);
    if (name == "iwbold.gif") {
        p.Glyph(kB, 5, 3, 2, kInk);
        // The same letter again, one pixel to the right, thickens its upright strokes from two
        // pixels to three.
        p.Glyph(kB, 6, 3, 2, kInk);
    } else if (name == "iwItalic.gif") {
        p.Glyph(kI, 4, 3, 2, kInk, 0.7);
    } else if (name == "iwUnderline.gif") {
        p.Glyph(kU, 5, 2, 2, kInk);
        p.Rect(4, 17, 16, 18, kBlue);
    } else if (name == "iwstrikeout.gif") {
        p.Glyph(kS, 5, 3, 2, kInk);
        p.Rect(3, 9, 17, 10, 0xC0392B);
    } else if (name == "subscript.gif") {
        p.Glyph(kX, 2, 3, 3, kInk);
        p.Glyph(k2, 13, 11, 2, kBlue);
    } else if (name == "superscript.gif") {
        p.Glyph(kX, 2, 9, 3, kInk);
        p.Glyph(k2, 13, 1, 2, kBlue);
    } else if (name == "iwalignleft.gif") {
        Bars(p, 0);
    } else if (name == "iwaligncentre.gif") {
        Bars(p, 1);
    } else if (name == "iwalignright.gif") {
        Bars(p, 2);
    } else if (name == "iwbullets.gif") {
        for (int i = 0; i < 3; ++i) {
            // With radius 1.8 the corner pixels, 1.41 away, are in and those 2 away are out, so
            // each bullet is a block of 3 by 3 pixels.
            p.Disc(4.5, 5.5 + i * 5, 1.8, kBlue);
            p.Rect(8, 4 + i * 5, 17, 6 + i * 5, kInk);
        }
    } else if (name == "iwnumberedlist.gif") {
        const std::vector<const char*>* digits[] = {&k1, &k2, &k3};
        for (int i = 0; i < 3; ++i) {
            // The digit is five rows high and starts two rows above its bar, so the bar begins
            // level with the digit's middle row.
            p.Glyph(*digits[i], 2, 2 + i * 6, 1, kBlue);
            p.Rect(8, 4 + i * 6, 17, 6 + i * 6, kInk);
        }
    } else if (name == "iwindentincrease.gif" || name == "iwindentdecrease.gif") {
        Bars(p, 0, 6);
        const bool in = name == "iwindentincrease.gif";
        p.Line(2, 10, 7, 10, 1.5, kBlue);
        // Both strokes of the arrowhead start at the tip, x = 7 for increase and x = 2 for
        // decrease, and spread back to 4.5. The shaft is the same for both, left of the bars that
        // start at 9.
        p.Line(in ? 7 : 2, 10, 4.5, 7.5, 1.5, kBlue);
        p.Line(in ? 7 : 2, 10, 4.5, 12.5, 1.5, kBlue);
    } else if (name == "iwcut.gif") {
        p.Line(6, 2, 12, 12, 1.5, kInk);
        p.Line(14, 2, 8, 12, 1.5, kInk);
        p.Ring(6, 15, 3, 1.4, kBlue);
        p.Ring(14, 15, 3, 1.4, kBlue);
    } else if (name == "iwcopy.gif") {
        p.Rect(3, 2, 12, 13, 0xFFFFFF);
        p.Frame(3, 2, 12, 13, kInk);
        // The front sheet's white fill must come after the back sheet, to hide the lines that run
        // behind it.
        p.Rect(8, 7, 17, 18, 0xFFFFFF);
        p.Frame(8, 7, 17, 18, kBlue);
    } else if (name == "iwpaste.gif") {
        p.Rect(3, 3, 15, 18, 0xB9770E);
        p.Rect(6, 2, 12, 5, kInk);
        p.Rect(9, 8, 18, 19, 0xFFFFFF);
        p.Frame(9, 8, 18, 19, kInk);
    } else if (name == "iwlink.gif") {
        p.Ring(7, 12, 4.5, 1.6, kBlue);
        p.Ring(13, 8, 4.5, 1.6, kInk);
    } else if (name == "iwimg.gif") {
        p.Rect(2, 4, 18, 16, 0xD6EAF8);
        p.Frame(2, 4, 18, 16, kInk);
        p.Disc(13, 8, 2, 0xF4D03F);
        for (int x = 3; x < 17; ++x) {
            // A hill with its peak at x = 8, where h is 9, sinking one row per column: h is 14 at
            // x = 3 and 15, nothing to draw, from x = 14 on. It stops at row 14 and leaves the
            // frame's bottom row 15 alone.
            const int h = 15 - std::max(0, 6 - std::abs(x - 8));
            p.Rect(x, h, x + 1, 15, 0x239B56);
        }
    } else if (name == "iwruler.gif") {
        p.Rect(2, 9, 18, 11, kInk);
        for (int x = 3; x < 18; x += 3) p.Rect(x, 6, x + 1, 9, kBlue);
    }
    return qor::EncodeGif(p.img);
}

// The names are both the key for Tool and the names of the files written, so a change of spelling
// must be made in both places.
const char* const kToolFiles[] = {
    "iwbold.gif",           "iwItalic.gif",    "iwUnderline.gif",    "iwstrikeout.gif",
    "subscript.gif",        "superscript.gif", "iwalignleft.gif",    "iwaligncentre.gif",
    "iwalignright.gif",     "iwbullets.gif",   "iwnumberedlist.gif", "iwindentincrease.gif",
    "iwindentdecrease.gif", "iwcut.gif",       "iwcopy.gif",         "iwpaste.gif",
    "iwlink.gif",           "iwimg.gif",       "iwruler.gif"};

}  // namespace

// Returns 0 when all went well, 1 after a failed write and 2 for a wrong number of arguments. Both
// folders must exist already, as opening a file does not create them.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCE_DIR FILES_DIR\n", argv[0]);
        return 2;
    }
    const std::string res = argv[1], files = argv[2];
    // The chain stops at the first failure: later pictures are neither drawn nor written, while
    // files already written stay.
    bool ok = Write(res + "/IMAGESMAP.gif", MapPicture()) && Write(res + "/IMAGESFADE.jpg", FadePicture()) &&
              Write(res + "/IMAGESHOVER.gif", HoverPicture(false)) &&
              Write(res + "/IMAGESHOVERHOT.gif", HoverPicture(true)) &&
              Write(res + "/IMAGESBTN.gif", ButtonPicture(0)) && Write(res + "/IMAGESBTNHOT.gif", ButtonPicture(1)) &&
              Write(res + "/IMAGESBTNDOWN.gif", ButtonPicture(2));
    for (const char* f : kToolFiles) ok = ok && Write(files + "/" + f, Tool(f));
    return ok ? 0 : 1;
}
