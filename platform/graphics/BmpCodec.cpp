// Our own BMP reader and writer. The reader takes the Windows and OS/2
// headers, 1/4/8-bit palettes, RLE4/RLE8, 16/24/32-bit pixels and bit-field
// masks; every offset and count read from the file is checked first.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/graphics/CodecDetail.h"

namespace qor::codec {
namespace {

// Decodes a BMP held in memory into an RGBA raster, and encodes such a raster as a BMP. ReadHeader
// condenses the header variants into one TBmpHeader; ReadBmpInfo stops there, while DecodeBmp
// passes it to TBmpDecoder, which loads the palette and then walks either plain rows or an RLE
// stream. Both walks write through Row, which turns file row order into top-down raster order.
// EncodeBmp shares nothing with the reader: it appends header fields to a string, then the rows
// from the bottom up.
constexpr std::string_view kBmp = "BMP";
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Little-endian: bytes 34 12 (hex) give 0x1234. The uint8_t casts keep bytes above 0x7F from being
// sign-extended. There is no bounds check here, so callers compare against the size first.
std::uint32_t U16(std::string_view b, std::size_t at) {
    return std::uint8_t(b[at]) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8);
}
std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// One colour channel cut out of a pixel by its mask and scaled to 0..255. Mask 0x03E0 gives Shift
// 5 and Max 31; a field value of 16 becomes (16 * 255 + 15) / 31 = 132.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;
    explicit TChannel(std::uint32_t mask = 0) : Mask(mask) {
        // A zero mask leaves Max at 0; Get returns its absent value before it would divide by
        // that.
        if (!mask) return;
        Shift = std::countr_zero(mask);
        const int bits = std::min(std::popcount(mask >> Shift), 32);
        // Shifting a 32-bit one by 32 is undefined, so a full mask has its own case.
        Max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    }
    std::uint8_t Get(std::uint32_t pixel, std::uint8_t absent) const {
        if (!Mask) return absent;
        // 64 bits, because a wide mask times 255 does not fit in 32.
        const std::uint64_t v = (pixel & Mask) >> Shift;
        return std::uint8_t((v * 255 + Max / 2) / Max);
    }
};

struct TBmpHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // always positive; TopDown says the row order
    bool TopDown = false;
    int Bits = 0;
    std::uint32_t Compression = kBiRgb;
    std::size_t PixelOffset = 0;
    std::size_t PaletteOffset = 0;
    std::size_t PaletteEntrySize = 4;
    std::size_t PaletteCount = 0;
    TChannel Red, Green, Blue, Alpha;
};

// The order matters: the header size selects the field layout, the compression then sets the masks
// and may move afterHeader, and only then can the palette be located. Fail does not return, so
// each step relies on the checks before it.
TBmpHeader ReadHeader(std::string_view b) {
    if (b.size() < kFileHeaderSize + 12) Fail(kBmp, "data ends too early");
    TBmpHeader h;
    h.PixelOffset = U32(b, 10);
    const std::uint32_t infoSize = U32(b, kFileHeaderSize);
    const std::size_t info = kFileHeaderSize;
    // The 12-byte header has unsigned 16-bit sizes, no compression field and 3-byte palette
    // entries.
    if (infoSize == 12) {
        h.Width = U16(b, info + 4);
        h.Height = U16(b, info + 6);
        h.Bits = int(U16(b, info + 10));
        h.PaletteEntrySize = 3;
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108 ||
               infoSize == 124) {
        // The check at the top covers only the 12-byte header; the fields below reach further.
        if (b.size() < info + infoSize) Fail(kBmp, "data ends too early");
        h.Width = std::int32_t(U32(b, info + 4));
        const std::int32_t height = std::int32_t(U32(b, info + 8));
        h.TopDown = height < 0;
        // Widened before negating, since -2147483648 has no positive 32-bit counterpart.
        h.Height = height < 0 ? -std::int64_t(height) : height;
        h.Bits = int(U16(b, info + 14));
        h.Compression = infoSize == 64 ? kBiRgb : U32(b, info + 16);
        if (infoSize == 64 && U32(b, info + 16) != kBiRgb) Fail(kBmp, "unsupported OS/2 compression");
        h.PaletteCount = U32(b, info + 32);
    } else {
        Fail(kBmp, "unknown header");
    }
    if (U16(b, info + (infoSize == 12 ? 8 : 12)) != 1) Fail(kBmp, "planes must be 1");
    // Must precede the narrowing to int in TBmpDecoder and ReadBmpInfo, and the stride arithmetic.
    CheckImageSize(kBmp, h.Width, h.Height);

    std::size_t afterHeader = info + infoSize;
    switch (h.Compression) {
        case kBiRgb:
            if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 16 && h.Bits != 24 && h.Bits != 32)
                Fail(kBmp, "unsupported bit depth");
            if (h.Bits == 16) {
                // Without explicit masks, 16-bit pixels are 5-5-5 and the top bit is ignored.
                h.Red = TChannel(0x7C00), h.Green = TChannel(0x03E0), h.Blue = TChannel(0x001F);
            } else if (h.Bits == 32) {
                h.Red = TChannel(0x00FF0000), h.Green = TChannel(0x0000FF00), h.Blue = TChannel(0x000000FF);
                h.Alpha = TChannel(0xFF000000);
            }
            break;
        case kBiRle8:
        case kBiRle4:
            if (h.Bits != (h.Compression == kBiRle8 ? 8 : 4)) Fail(kBmp, "bit depth does not match compression");
            if (h.TopDown) Fail(kBmp, "top-down rows cannot be compressed");
            break;
        case kBiBitfields:
        case kBiAlphaBitfields: {
            if (h.Bits != 16 && h.Bits != 32) Fail(kBmp, "bit fields need 16 or 32 bits");
            // Masks follow a 40-byte header; longer headers hold them.
            const std::size_t masks = info + 40;
            const bool alpha = h.Compression == kBiAlphaBitfields || infoSize >= 56;
            if (b.size() < masks + (alpha ? 16 : 12)) Fail(kBmp, "data ends too early");
            h.Red = TChannel(U32(b, masks)), h.Green = TChannel(U32(b, masks + 4)),
            h.Blue = TChannel(U32(b, masks + 8));
            if (alpha) h.Alpha = TChannel(U32(b, masks + 12));
            // With a 40-byte header the masks lie outside it, so what follows starts at 66 or 70
            // instead of 54.
            if (infoSize == 40) afterHeader += h.Compression == kBiAlphaBitfields ? 16 : 12;
            break;
        }
        default:
            Fail(kBmp, "unsupported compression");
    }
    if (h.Bits <= 8) {
        const std::size_t full = std::size_t(1) << h.Bits;
        // A count of 0 means the full table. For 8-bit pixels with 4-byte entries at 54 and pixels
        // at 118, 0 becomes 256 here and the next step cuts it to (118 - 54) / 4 = 16.
        if (h.PaletteCount == 0 || h.PaletteCount > full) h.PaletteCount = full;
        h.PaletteOffset = afterHeader;
        // Writers that leave the count 0 sometimes store fewer entries than
        // the depth allows; only what lies before the pixels is the table.
        if (h.PixelOffset > h.PaletteOffset)
            h.PaletteCount = std::min(h.PaletteCount, (h.PixelOffset - h.PaletteOffset) / h.PaletteEntrySize);
        // The TBmpDecoder constructor reads the entries without checks of its own and depends on
        // this one.
        if (h.PaletteOffset + h.PaletteCount * h.PaletteEntrySize > b.size()) Fail(kBmp, "data ends too early");
    } else {
        h.PaletteCount = 0;  // a colour table beside true-colour pixels is not used
    }
    if (h.PixelOffset < afterHeader || h.PixelOffset >= b.size()) Fail(kBmp, "pixel data offset out of range");
    return h;
}

// Decodes one image. It keeps a reference to the header and a view of the bytes, so both must
// outlive it. Decode moves the raster out and is therefore good for one call.
class TBmpDecoder {
public:
    TBmpDecoder(std::string_view bytes, const TBmpHeader& h) : b_(bytes), h_(h), image_(int(h.Width), int(h.Height)) {
        for (std::size_t i = 0; i < h.PaletteCount; ++i) {
            const std::size_t at = h.PaletteOffset + i * h.PaletteEntrySize;
            // Entries are stored blue, green, red; a fourth byte, where present, is ignored and
            // the colour is opaque.
            palette_.push_back({std::uint8_t(b_[at + 2]), std::uint8_t(b_[at + 1]), std::uint8_t(b_[at]), 255});
        }
    }

    TRasterImage Decode() {
        if (h_.Compression == kBiRle8 || h_.Compression == kBiRle4)
            DecodeRle();
        else
            DecodeRows();
        return std::move(image_);
    }

private:
    struct TEntry {
        std::uint8_t R, G, B, A;
    };

    // Raster row for a row counted in file order: in a bottom-up image of height 10, file row 0 is
    // raster row 9.
    std::uint8_t* Row(std::int64_t fileRow) {
        return image_.Pixel(0, int(h_.TopDown ? fileRow : h_.Height - 1 - fileRow));
    }

    void PutIndex(std::uint8_t* p, std::size_t index) {
        // An index beyond the palette shows black.
        const TEntry e = index < palette_.size() ? palette_[index] : TEntry{0, 0, 0, 255};
        p[0] = e.R, p[1] = e.G, p[2] = e.B, p[3] = e.A;
    }

    void DecodeRows() {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
        // so 16 bytes.
        const std::uint64_t stride = ((std::uint64_t(h_.Width) * h_.Bits + 31) / 32) * 4;
        if (h_.PixelOffset + stride * std::uint64_t(h_.Height) > b_.size()) Fail(kBmp, "data ends too early");
        bool anyAlpha = false;
        for (std::int64_t y = 0; y < h_.Height; ++y) {
            const auto* src = reinterpret_cast<const std::uint8_t*>(b_.data() + h_.PixelOffset + stride * y);
            std::uint8_t* out = Row(y);
            for (std::int64_t x = 0; x < h_.Width; ++x, out += 4) {
                switch (h_.Bits) {
                    case 1:
                        // The leftmost pixel is the highest bit; likewise the high nibble comes
                        // first at 4 bits.
                        PutIndex(out, (src[x / 8] >> (7 - x % 8)) & 1);
                        break;
                    case 4:
                        PutIndex(out, (src[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
                        break;
                    case 8:
                        PutIndex(out, src[x]);
                        break;
                    case 24:
                        out[0] = src[x * 3 + 2], out[1] = src[x * 3 + 1], out[2] = src[x * 3], out[3] = 255;
                        break;
                    default: {
                        const std::uint32_t v = h_.Bits == 16
                                                    ? (src[x * 2] | (src[x * 2 + 1] << 8))
                                                    : (src[x * 4] | (src[x * 4 + 1] << 8) | (src[x * 4 + 2] << 16) |
                                                       (std::uint32_t(src[x * 4 + 3]) << 24));
                        out[0] = h_.Red.Get(v, 0), out[1] = h_.Green.Get(v, 0), out[2] = h_.Blue.Get(v, 0);
                        // A missing alpha mask means opaque, while a missing colour mask means 0.
                        out[3] = h_.Alpha.Get(v, 255);
                        // A single non-zero alpha is enough to keep the alpha of the whole image
                        // as stored.
                        anyAlpha = anyAlpha || out[3] != 0;
                    }
                }
            }
        }
        // Many writers leave the fourth byte of 32-bit pixels 0: opaque then.
        if (h_.Alpha.Mask && !anyAlpha)
            for (std::size_t i = 3; i < image_.Pixels.size(); i += 4) image_.Pixels[i] = 255;
    }

    // Reads byte pairs: a non-zero count repeats a value; a zero count makes the second byte an
    // end of row (0), end of image (1), move (2) or the length of a literal run.
    void DecodeRle() {
        const bool four = h_.Compression == kBiRle4;
        std::size_t at = h_.PixelOffset;
        std::int64_t x = 0, y = 0;
        auto need = [&](std::size_t n) {
            if (at + n > b_.size()) Fail(kBmp, "data ends too early");
        };
        // Pixels the stream skips or never reaches stay transparent.
        auto put = [&](std::size_t index) {
            // Pixels past the right edge are dropped but still counted; a run does not wrap to the
            // next row.
            if (x < h_.Width && y < h_.Height) PutIndex(Row(y) + x * 4, index);
            ++x;
        };
        // Ends once all rows are passed, so a stream without an end marker is accepted if it
        // finishes its last row.
        while (y < h_.Height) {
            need(2);
            const std::uint8_t count = std::uint8_t(b_[at]), value = std::uint8_t(b_[at + 1]);
            at += 2;
            if (count > 0) {
                // In RLE4 the two nibbles alternate: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
                for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            } else if (value == 0) {
                x = 0, ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                need(2);
                // Both offsets are unsigned, so the position moves only right and onward in file
                // order.
                x += std::uint8_t(b_[at]), y += std::uint8_t(b_[at + 1]);
                at += 2;
            } else {
                // Five RLE4 pixels take 3 bytes, and the position then advances by 4. The pad byte
                // is not demanded here; the next need(2) notices if the data ended.
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                need(bytes);
                for (int i = 0; i < value; ++i) {
                    const std::uint8_t v = std::uint8_t(b_[at + (four ? i / 2 : i)]);
                    put(four ? (i % 2 ? v & 0x0F : v >> 4) : v);
                }
                at += bytes + (bytes % 2);  // runs are padded to 16 bits
            }
        }
    }

    std::string_view b_;
    const TBmpHeader& h_;
    TRasterImage image_;
    std::vector<TEntry> palette_;
};

}  // namespace

TDecodedImage DecodeBmp(std::string_view bytes) {
    const TBmpHeader h = ReadHeader(bytes);
    return SingleImage(TImageFormat::Bmp, TBmpDecoder(bytes, h).Decode());
}

// Checks the headers only, so a file with cut-off pixel data still reports its size here but fails
// in DecodeBmp.
TImageInfo ReadBmpInfo(std::string_view bytes) {
    const TBmpHeader h = ReadHeader(bytes);
    return SingleImageInfo(TImageFormat::Bmp, int(h.Width), int(h.Height));
}

}  // namespace qor::codec

namespace qor {
namespace {

void Put16(std::string& s, std::uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

// With alpha, writes 32-bit pixels behind a 108-byte header; otherwise blends each pixel over the
// background and writes 24-bit pixels behind a 40-byte one.
std::string EncodeBmp(const TRasterImage& image, bool withAlpha, std::uint32_t background) {
    codec::CheckRaster("BMP", image);
    const std::uint32_t infoSize = withAlpha ? 108 : 40;
    const std::uint32_t bits = withAlpha ? 32 : 24;
    const std::uint64_t stride = ((std::uint64_t(image.Width) * bits + 31) / 32) * 4;
    const std::uint64_t pixelBytes = stride * std::uint64_t(image.Height);
    // Pixels start at 122 or 54; the fields written below must add up to exactly that.
    const std::uint64_t offset = 14 + infoSize;
    std::string out;
    out.reserve(std::size_t(offset + pixelBytes));
    out += "BM";
    Put32(out, std::uint32_t(offset + pixelBytes));
    Put32(out, 0);
    Put32(out, std::uint32_t(offset));
    Put32(out, infoSize);
    Put32(out, std::uint32_t(image.Width));
    Put32(out, std::uint32_t(image.Height));  // bottom-up
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, withAlpha ? 3 : 0);  // bit fields carry the alpha mask
    Put32(out, std::uint32_t(pixelBytes));
    Put32(out, 3780);  // 96 DPI in pixels per metre
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    if (withAlpha) {
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000);
        Put32(out, 0x73524742);  // "sRGB"
        out.append(48, '\0');    // end points and gamma, unused with sRGB
    }
    for (int y = image.Height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            if (withAlpha) {
                out += char(p[2]), out += char(p[1]), out += char(p[0]), out += char(p[3]);
            } else {
                std::uint8_t rgb[3];
                codec::OverBackground(p, background, rgb);
                out += char(rgb[2]), out += char(rgb[1]), out += char(rgb[0]);
            }
        }
        // Pads to the stride: three 24-bit pixels are 9 bytes in a stride of 12, so 3 zeros
        // follow. Rows of 32-bit pixels need none.
        out.append(std::size_t(stride - (out.size() - rowStart)), '\0');
    }
    return out;
}

}  // namespace qor
