/*
 * Builds BMP files byte by byte in memory and checks what DecodeImage makes of them. The Put
 * helpers append little-endian numbers, Palette lays out colour tables, and MakeBmp joins headers,
 * tables and pixel bytes into one file string. Well-formed files are decoded twice, by DecodeImage
 * and by gdk-pixbuf, and both results are held against hand-written colours, so a wrong
 * expectation shows up as well as a wrong reader. The other tests cover input that must raise
 * EInvalidGraphic, palettes shorter than the bit depth allows, and RLE data that leaves pixels
 * unwritten.
 */
#include <gtest/gtest.h>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TestImages.h"

namespace qor {
namespace {

void Put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
// Low half first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A BMP with a 40-byte header (or the 12-byte OS/2 one), an optional palette
// or mask block, and the given pixel bytes.
std::string MakeBmp(int width, int height, int bits, unsigned compression, const std::string& extra,
                    const std::string& pixels, bool core = false, unsigned paletteCount = 0) {
    std::string info;
    if (core) {
        // This header has no compression or palette count field, so those two arguments have no
        // effect here.
        Put32(info, 12);
        Put16(info, unsigned(width));
        Put16(info, unsigned(height));
        Put16(info, 1);
        Put16(info, unsigned(bits));
    } else {
        Put32(info, 40);
        Put32(info, unsigned(width));
        // A negative height keeps its two's complement bits: -2 is stored as 0xFFFFFFFE, which
        // marks rows stored top to bottom.
        Put32(info, unsigned(height));
        Put16(info, 1);
        Put16(info, unsigned(bits));
        Put32(info, compression);
        Put32(info, unsigned(pixels.size()));
        Put32(info, 2835);
        Put32(info, 2835);
        // Zero stands for the full table of the bit depth, 256 entries at 8 bits, however few
        // `extra` really holds.
        Put32(info, paletteCount);
        Put32(info, 0);
    }
    // Counted from the start of the file, with 14 for the file header. Four palette entries after
    // a 40-byte header give 14 + 40 + 16 = 70. The parts must be joined below in this same order
    // or the offset points elsewhere.
    const unsigned offset = unsigned(14 + info.size() + extra.size());
    std::string file = "BM";
    Put32(file, unsigned(offset + pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + info + extra + pixels;
}

// Entries are stored blue, green, red and a zero byte, so 0xFF0000 becomes 00 00 FF 00. The
// 12-byte header's table has no fourth byte, hence `threeBytes`.
std::string Palette(std::initializer_list<unsigned> rgbs, bool threeBytes = false) {
    std::string s;
    for (unsigned rgb : rgbs) {
        s += char(rgb & 0xFF), s += char((rgb >> 8) & 0xFF), s += char((rgb >> 16) & 0xFF);
        if (!threeBytes) s += '\0';
    }
    return s;
}

using testimg::Bytes;

// `width` and `height` are the decoded size, so a file with height -2 expects 2 here; `rgb` needs
// width * height entries.
struct Case {
    const char* name;
    std::string file;
    // Expected RGB per pixel, rows top to bottom.
    std::vector<unsigned> rgb;
    int width, height;
};

// Palettes: 0 black, 1 red, 2 green, 3 blue.
const unsigned R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x000000, W = 0xFFFFFF;

TEST(BmpReader, ReadsEveryLayoutLikeAnOutsideDecoder) {
    const std::string pal4 = Palette({K, R, G, B});
    // In the 1-bit case 0xA0 starts with bits 101, white black white, and 0x40 with 010, the row
    // shown on top. In the 555 case the bytes 00 7C form 0x7C00, a full five-bit red that must
    // widen to 255.
    const Case cases[] = {
        // 1 bit, bottom-up: file row 0 is the bottom row. Rows padded to 4 bytes.
        {"1-bit",
         MakeBmp(3, 2, 1, 0, Palette({K, W}), Bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0})),
         {K, W, K, W, K, W},
         3,
         2},
        {"4-bit",
         MakeBmp(3, 2, 4, 0, pal4, Bytes({0x12, 0x30, 0, 0, 0x32, 0x10, 0, 0}), false, 4),
         {B, G, R, R, G, B},
         3,
         2},
        {"8-bit top-down", MakeBmp(2, -2, 8, 0, pal4, Bytes({1, 2, 0, 0, 3, 0, 0, 0}), false, 4), {R, G, B, K}, 2, 2},
        {"8-bit declared palette", MakeBmp(2, 1, 8, 0, Palette({R, G}), Bytes({1, 0, 0, 0}), false, 2), {G, R}, 2, 1},
        {"24-bit", MakeBmp(2, 1, 24, 0, "", Bytes({0, 0, 255, 255, 0, 0, 0, 0})), {R, B}, 2, 1},
        {"16-bit 555", MakeBmp(2, 1, 16, 0, "", Bytes({0x00, 0x7C, 0x1F, 0x00})), {R, B}, 2, 1},
        {"16-bit 565 fields",
         MakeBmp(2, 1, 16, 3, Bytes({0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}), Bytes({0xE0, 0x07, 0x00, 0xF8})),
         {G, R},
         2,
         1},
        {"32-bit zero alpha is opaque", MakeBmp(2, 1, 32, 0, "", Bytes({255, 0, 0, 0, 0, 255, 0, 0})), {B, G}, 2, 1},
        {"OS/2 core header", MakeBmp(2, 1, 1, 0, Palette({G, R}, true), Bytes({0x40, 0, 0, 0}), true), {G, R}, 2, 1},
        // RLE8: a run of 3 red, end of line, an absolute run 2,3 (padded), end of bitmap.
        {"RLE8",
         MakeBmp(3, 2, 8, 1, pal4, Bytes({3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1}), false, 4),
         {G, B, R, R, R, R},
         3,
         2},
        // RLE4: a run of 3 alternating 1/2, end of line, absolute 3 nibbles 3,2,1, end of bitmap.
        {"RLE4",
         MakeBmp(3, 2, 4, 2, pal4, Bytes({3, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 1}), false, 4),
         {B, G, R, R, G, R},
         3,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDecodedImage ours;
        ASSERT_NO_THROW(ours = DecodeImage(c.file));
        const testimg::TPixbuf theirs = testimg::DecodeWithPixbuf(c.file, "case.bmp");
        // A wrong size ends the test here, because the loop below indexes both buffers by the
        // expected pixel count and could run past a smaller image.
        ASSERT_EQ(ours.Image.Width, c.width);
        ASSERT_EQ(ours.Image.Height, c.height);
        ASSERT_EQ(theirs.Width, c.width);
        ASSERT_EQ(theirs.Height, c.height);
        for (std::size_t i = 0; i < c.rgb.size(); ++i) {
            // Pixels are four bytes in the order R, G, B, A; the first three are packed to compare
            // with 0xRRGGBB.
            const unsigned got = (unsigned(ours.Image.Pixels[i * 4]) << 16) | (ours.Image.Pixels[i * 4 + 1] << 8) |
                                 ours.Image.Pixels[i * 4 + 2];
            const unsigned outside =
                (unsigned(theirs.Rgba[i * 4]) << 16) | (theirs.Rgba[i * 4 + 1] << 8) | theirs.Rgba[i * 4 + 2];
            EXPECT_EQ(got, c.rgb[i]) << "pixel " << i;
            EXPECT_EQ(outside, c.rgb[i]) << "gdk-pixbuf, pixel " << i;
            // Holds for the 32-bit case too, whose stored fourth bytes are all 0.
            EXPECT_EQ(ours.Image.Pixels[i * 4 + 3], 255) << "pixel " << i;
        }
    }
}

TEST(BmpReader, MalformedHeadersAndDataRaise) {
    const std::string pal = Palette({K, R});
    // Each file breaks in one place. For example, 4 x 4 at 24 bits needs 48 bytes and gets 8, and
    // the absolute run announces 200 pixels with one byte left.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"rows beyond the data", MakeBmp(4, 4, 24, 0, "", std::string(8, '\0'))},
        {"zero width", MakeBmp(0, 4, 24, 0, "", std::string(8, '\0'))},
        {"height of INT_MIN", MakeBmp(1, int(0x80000000u), 24, 0, "", std::string(8, '\0'))},
        {"unknown bit depth", MakeBmp(1, 1, 7, 0, "", std::string(8, '\0'))},
        {"unknown compression", MakeBmp(1, 1, 8, 9, pal, std::string(8, '\0'))},
        {"RLE with 24 bits", MakeBmp(1, 1, 24, 1, "", std::string(8, '\0'))},
        {"RLE absolute run beyond the data", MakeBmp(4, 1, 8, 1, pal, Bytes({0, 200, 1}))},
        {"RLE without end", MakeBmp(4, 4, 8, 1, pal, Bytes({2, 1}))},
        {"bit fields without masks", MakeBmp(1, 1, 16, 3, "", "").substr(0, 54)},
        {"unknown header size", "BM" + std::string(12, '\0') + Bytes({99, 0, 0, 0}) + std::string(40, '\0')},
        {"header only", MakeBmp(1, 1, 24, 0, "", "").substr(0, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DecodeImage(c.file), EInvalidGraphic);
    }
}

// The table starts at byte 54 and the pixels at 62, which leaves room for two entries. Reading on
// for a third would take the pixel bytes 1, 0, 2, 0 as a colour with red 2, which the check on
// index 2 would catch.
TEST(BmpReader, ShortPaletteEndsWhereThePixelsBegin) {
    // Count 0 on an 8-bit file with only two entries stored.
    const TDecodedImage d = DecodeImage(MakeBmp(3, 1, 8, 0, Palette({R, G}), Bytes({1, 0, 2, 0})));
    EXPECT_EQ(d.Image.Pixel(0, 0)[1], 255);  // green
    EXPECT_EQ(d.Image.Pixel(1, 0)[0], 255);  // red
    EXPECT_EQ(d.Image.Pixel(2, 0)[0], 0);    // index 2 is beyond the table: black
    EXPECT_EQ(d.Image.Pixel(2, 0)[3], 255);
}

TEST(BmpReader, RleSkipsLeaveTransparentPixelsAndIndexesBeyondThePaletteShowBlack) {
    // Delta (2,0) then one pixel of index 7 (beyond a 2-entry palette).
    const std::string file = MakeBmp(4, 1, 8, 1, Palette({K, R}), Bytes({0, 2, 2, 0, 1, 7, 0, 1}), false, 2);
    const TDecodedImage d = DecodeImage(file);
    EXPECT_EQ(d.Image.Pixel(0, 0)[3], 0);
    EXPECT_EQ(d.Image.Pixel(1, 0)[3], 0);
    // Alpha tells a written black pixel from a skipped one.
    EXPECT_EQ(d.Image.Pixel(2, 0)[3], 255);
    EXPECT_EQ(d.Image.Pixel(2, 0)[0], 0);
    // The end-of-bitmap code comes before this pixel is reached, so it stays unwritten.
    EXPECT_EQ(d.Image.Pixel(3, 0)[3], 0);
}

}  // namespace
}  // namespace qor
