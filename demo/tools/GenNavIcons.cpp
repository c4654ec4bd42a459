// Draws the navigation bar pages' pictures at build time: GIF files for the
// files folder (panel glyphs, item pictures, expand and collapse marks, the
// splitter grip) and PNG entries of the outlook bar's image list.
// Usage: gen_nav_icons FILES_FOLDER IMAGELIST_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/graphics/ImageCodec.h"

namespace {

using qor::TRasterImage;

// Each picture is painted from flat shapes into a raster image and saved as an encoded file. The
// helpers build on one another: the filled shapes set pixels through one clipped write, and the
// composite figures combine those shapes. A table pairs file names with small drawing functions,
// while the outlook bar's entries are computed from their index. Later shapes cover earlier ones,
// so the order of calls inside a drawing decides what lies in front.
struct TRGB {
    std::uint8_t r, g, b;
};

// Several colours serve more than one figure: kFolder also fills the padlock's body and the small
// disc of folder_image.gif, and kLock also rims the printer. Changing one alters all of those
// pictures.
constexpr TRGB kFolder{0xF2, 0xC2, 0x4B}, kFolderRim{0xA8, 0x7A, 0x12}, kPaper{0xFF, 0xFF, 0xFF};
constexpr TRGB kInk{0x2B, 0x4F, 0x9E}, kLock{0x70, 0x70, 0x78}, kSkin{0xE8, 0xB4, 0x8C};
constexpr TRGB kGreen{0x3C, 0xA0, 0x3C}, kRed{0xC8, 0x32, 0x32}, kGrey{0x90, 0x90, 0x90};

// Points outside the image are dropped, so shapes may run past an edge without bounds checks of
// their own. A pixel that is written becomes fully opaque; one that is not keeps the value the
// image started with.
void Put(TRasterImage& img, int x, int y, TRGB c) {
    if (x < 0 || y < 0 || x >= img.Width || y >= img.Height) return;
    std::uint8_t* p = img.Pixel(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
}

// Both corners are included: 2 to 6 covers five pixels. A range whose end lies before its start
// draws nothing.
void Rect(TRasterImage& img, int x0, int y0, int x1, int y1, TRGB c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Put(img, x, y, c);
}

// The whole box is filled with the rim colour first, then the inside is painted over one pixel in
// from each side, which leaves a rim one pixel wide.
void Frame(TRasterImage& img, int x0, int y0, int x1, int y1, TRGB fill, TRGB rim) {
    Rect(img, x0, y0, x1, y1, rim);
    Rect(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
}

// Distances are taken from pixel centres, so cx and cy are edge coordinates, unlike the pixel
// indices of Rect. A disc at (11, 9) with radius 1.2 covers the four pixels 10 to 11 by 8 to 9,
// whose centres are about 0.71 away.
void Disc(TRasterImage& img, double cx, double cy, double r, TRGB c) {
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Put(img, x, y, c);
}

void Folder(TRasterImage& img) {
    Frame(img, 1, 3, 6, 5, kFolder, kFolderRim);
    // The body comes second so that its top rim covers the bottom row of the tab, which shares row
    // 5.
    Frame(img, 1, 5, 14, 13, kFolder, kFolderRim);
}

void Document(TRasterImage& img, int x0, int y0) {
    Frame(img, x0, y0, x0 + 7, y0 + 9, kPaper, kInk);
    // The step of 2 gives three text lines, at y0 + 2, y0 + 4 and y0 + 6.
    for (int y = y0 + 2; y <= y0 + 7; y += 2) Rect(img, x0 + 2, y, x0 + 5, y, kInk);
}

// The figure spans x0 - 1 to x0 + 6 and y0 to y0 + 8, so x0 is the left side of the shackle and
// not of the body. At (9, 6) it reaches column 15, the last of a 16-pixel picture.
void Padlock(TRasterImage& img, int x0, int y0) {
    Rect(img, x0 + 1, y0, x0 + 4, y0, kLock);
    Rect(img, x0, y0 + 1, x0, y0 + 3, kLock);
    Rect(img, x0 + 5, y0 + 1, x0 + 5, y0 + 3, kLock);
    Frame(img, x0 - 1, y0 + 3, x0 + 6, y0 + 8, kFolder, kLock);
}

void Person(TRasterImage& img, double cx, double top, double scale, TRGB shirt) {
    Disc(img, cx, top + 2.5 * scale, 2.3 * scale, kSkin);
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            // dy is measured up from the bottom of the body, which is a plain block 4 * scale high
            // and 8.4 * scale wide. With top 5, scale 1.5 and cx 12 it fills rows 13 to 18 and
            // columns 6 to 17.
            const double dy = y + 0.5 - (top + 9 * scale);
            const double dx = x + 0.5 - cx;
            if (dy <= 0 && dy > -4 * scale && std::abs(dx) <= 4.2 * scale) Put(img, x, y, shirt);
        }
}

struct TPicture {
    const char* name;
    // Side of the square image in pixels; the coordinates in draw are fixed for this size and do
    // not scale with it.
    int size;
    std::function<void(TRasterImage&)> draw;
};

const TPicture kFiles[] = {
    {"folder_doc.gif", 16,
     [](TRasterImage& i) {
         Folder(i);
         Document(i, 7, 5);
     }},
    {"folder_image.gif", 16,
     [](TRasterImage& i) {
         Folder(i);
         Frame(i, 6, 7, 13, 12, kGreen, kInk);
         Disc(i, 11, 9, 1.2, kFolder);
     }},
    {"folder_lock.gif", 16,
     [](TRasterImage& i) {
         Folder(i);
         Padlock(i, 8, 5);
     }},
    {"doc_lock.gif", 16,
     [](TRasterImage& i) {
         Document(i, 2, 1);
         Padlock(i, 9, 6);
     }},
    {"doc_users.gif", 16,
     [](TRasterImage& i) {
         Document(i, 1, 1);
         Person(i, 11, 6, 0.9, kGreen);
     }},
    {"users.gif", 16,
     [](TRasterImage& i) {
         Person(i, 5, 3, 1.0, kInk);
         Person(i, 11, 4, 1.0, kGreen);
     }},
    {"contacts24b.gif", 24,
     [](TRasterImage& i) {
         Frame(i, 2, 2, 21, 21, kPaper, kInk);
         Person(i, 12, 5, 1.5, kInk);
     }},
    {"iwnew.gif", 16,
     [](TRasterImage& i) {
         Document(i, 2, 3);
         Disc(i, 12, 4, 3, kRed);
     }},
    {"printer.gif", 16,
     [](TRasterImage& i) {
         Frame(i, 4, 1, 11, 6, kPaper, kInk);
         Frame(i, 1, 6, 14, 12, kGrey, kLock);
         Frame(i, 4, 10, 11, 14, kPaper, kInk);
     }},
    // Expand and collapse marks of panel buttons and tree nodes. The panel
    // marks sit on the bar's dark caption strips: light, with a dark edge.
    {"snb_expanded.gif", 16,
     [](TRasterImage& i) {
         // Each step moves up one row and trims a pixel at both ends: 3 to 13 on row 10 down to
         // the single pixel 8 on row 5, an upward triangle. The lighter one below is inset so that
         // a dark edge remains.
         for (int k = 0; k < 6; ++k) Rect(i, 3 + k, 10 - k, 13 - k, 10 - k, kInk);
         for (int k = 0; k < 4; ++k) Rect(i, 5 + k, 9 - k, 11 - k, 9 - k, kPaper);
     }},
    {"snb_collapsed.gif", 16,
     [](TRasterImage& i) {
         for (int k = 0; k < 6; ++k) Rect(i, 3 + k, 5 + k, 13 - k, 5 + k, kInk);
         for (int k = 0; k < 4; ++k) Rect(i, 5 + k, 6 + k, 11 - k, 6 + k, kPaper);
     }},
    {"node_expanded.gif", 9,
     [](TRasterImage& i) {
         Frame(i, 0, 0, 8, 8, kPaper, kGrey);
         Rect(i, 2, 4, 6, 4, kInk);
     }},
    {"node_collapsed.gif", 9,
     [](TRasterImage& i) {
         Frame(i, 0, 0, 8, 8, kPaper, kGrey);
         Rect(i, 2, 4, 6, 4, kInk);
         // The upright stroke turns the minus of the expanded mark into a plus; the rest must
         // match node_expanded.gif so that the two swap without a jump.
         Rect(i, 4, 2, 4, 6, kInk);
     }},
    {"splitter.gif", 16,
     [](TRasterImage& i) {
         for (int x = 3; x <= 12; x += 3) {
             Rect(i, x, 6, x + 1, 7, kPaper);
             Rect(i, x, 9, x + 1, 10, kPaper);
         }
     }},
};

// A stream that failed to open ignores the write and stays failed, so one test covers both steps.
// The target folder must already exist.
bool Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// The outlook bar's 24 x 24 entries: a coloured tile with a different mark
// each, so every item shows its own picture.
TRasterImage OutlookEntry(int k) {
    static constexpr TRGB kTiles[] = {{0x2B, 0x4F, 0x9E}, {0x3C, 0xA0, 0x3C}, {0xC8, 0x32, 0x32}, {0xE0, 0x90, 0x20},
                                      {0x70, 0x40, 0xA0}, {0x20, 0x90, 0x90}, {0x80, 0x80, 0x30}, {0x50, 0x50, 0x50}};
    TRasterImage img(24, 24);
    // Colours repeat after eight entries, so 0 and 8 share a tile and differ only in their dots,
    // one against nine.
    const TRGB tile = kTiles[k % 8];
    Frame(img, 1, 1, 22, 22, tile, {0x20, 0x20, 0x20});
    // k + 1 dots in rows of four mark the entry.
    for (int d = 0; d <= k; ++d) {
        // Entry 14 puts its last dot, d = 14, in column 2 of row 3, centred at (14.1, 18.4). Four
        // rows, or 16 dots, fit the tile; a fifth would run into its bottom rim.
        const int column = d % 4, row = d / 4;
        Disc(img, 5.5 + column * 4.3, 5.5 + row * 4.3, 1.5, kPaper);
    }
    return img;
}

}  // namespace

constexpr int kOutlookEntries = 15;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILES_FOLDER IMAGELIST_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string files = argv[1], list = argv[2];
    // The first failed write ends the run with status 1; files already written stay in place.
    for (const TPicture& p : kFiles) {
        TRasterImage img(p.size, p.size);
        p.draw(img);
        if (!Write(files + "/" + p.name, qor::EncodeGif(img))) return 1;
    }
    for (int k = 0; k < kOutlookEntries; ++k)
        if (!Write(list + "/OUTLOOKICON" + std::to_string(k) + ".png", qor::EncodePng(OutlookEntry(k)))) return 1;
    return 0;
}
