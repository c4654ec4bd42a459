// GIF through giflib: decoding of the first image, a walk over all images for
// their count and rectangles, and encoding with a palette from libimagequant.

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/graphics/CodecDetail.h"
#include "platform/graphics/DrawingCodecs.h"

namespace qor::codec {
namespace {

constexpr std::string_view kGif = "GIF";

// The read cursor giflib gets as its user data. Pos never passes the end of Bytes, and the reader
// has to outlive the GifFileType that points to it.
struct TMemoryReader {
    std::string_view Bytes;
    std::size_t Pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* reader = static_cast<TMemoryReader*>(gif->UserData);
    if (wanted <= 0) return 0;
    // Near the end fewer bytes than wanted are returned, which giflib takes as a failed read: with
    // 10 bytes and Pos at 8, a request for 5 yields 2. Since Pos stays within the size, the
    // subtraction cannot wrap.
    const std::size_t n = std::min<std::size_t>(std::size_t(wanted), reader->Bytes.size() - reader->Pos);
    std::memcpy(out, reader->Bytes.data() + reader->Pos, n);
    reader->Pos += n;
    return int(n);
}

struct TGifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using TGifReader = std::unique_ptr<GifFileType, TGifCloser>;

[[noreturn]] void FailGif(int error) {
    const char* text = GifErrorString(error);
    Fail(kGif, text ? text : "unreadable data");
}

TGifReader OpenGif(TMemoryReader& reader) {
    int error = 0;
    // DGifOpen already reads the header and the screen descriptor, so the screen size can be
    // checked before any record is read or raster allocated.
    TGifReader gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif) FailGif(error);
    CheckImageSize(kGif, gif->SWidth, gif->SHeight);
    return gif;
}

// Reads one extension; a graphic control extension fills `frame`.
void ReadExtension(GifFileType* gif, TGifFrameInfo& frame) {
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) FailGif(gif->Error);
    // giflib puts the block's length in ext[0] and its data from ext[1] on. The delay is
    // little-endian: bytes 10 and 0 give 10 hundredths of a second. Bit 0 of the flags says
    // whether ext[4] is a transparent index at all.
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        frame.DelayCs = ext[2] | (ext[3] << 8);
        frame.TransparentIndex = (ext[1] & 0x01) ? ext[4] : -1;
    }
    // All sub-blocks have to be consumed, up to the null that marks the terminator, or the next
    // record type would be read from the middle of this extension.
    while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) FailGif(gif->Error);
    }
}

// Walks the compressed blocks without decompressing them, which is enough to reach the next
// record. ReadGifInfo uses it in place of DecodeFrame.
void SkipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) FailGif(gif->Error);
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) FailGif(gif->Error);
    }
}

// Completes the delay and transparency that ReadExtension gathered with the rectangle of the image
// that follows. The size is checked here, before DecodeFrame allocates by it.
TGifFrameInfo ReadImageDesc(GifFileType* gif, TGifFrameInfo pending) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) FailGif(gif->Error);
    const GifImageDesc& d = gif->Image;
    CheckImageSize(kGif, d.Width, d.Height);
    pending.Left = d.Left;
    pending.Top = d.Top;
    pending.Width = d.Width;
    pending.Height = d.Height;
    return pending;
}

void DecodeFrame(GifFileType* gif, const TGifFrameInfo& frame, TRasterImage& out) {
    // An image's own colour table takes precedence over the one shared by the whole screen.
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0) Fail(kGif, "no colour table");
    out = TRasterImage(frame.Width, frame.Height);
    std::vector<GifPixelType> line(std::size_t(frame.Width), 0);
    auto paintRow = [&](int y) {
        // Each call decodes the next row of the stream, whatever y is, so rows must be requested
        // in stored order and y only says where the row is painted.
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) FailGif(gif->Error);
        for (int x = 0; x < frame.Width; ++x) {
            std::uint8_t* p = out.Pixel(x, y);
            const int index = line[std::size_t(x)];
            // Indexes beyond the table are left transparent.
            if (index == frame.TransparentIndex || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            p[0] = c.Red;
            p[1] = c.Green;
            p[2] = c.Blue;
            p[3] = 255;
        }
    };
    if (gif->Image.Interlace) {
        // Interlaced rows are stored in four passes. For a height of 10 they arrive as 0, 8, then
        // 4, then 2, 6, then 1, 3, 5, 7, 9.
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) paintRow(y);
    } else {
        for (int y = 0; y < frame.Height; ++y) paintRow(y);
    }
}

}  // namespace

TDecodedImage DecodeGif(std::string_view bytes) {
    // Declared before the handle so that it is destroyed after it.
    TMemoryReader reader{bytes};
    TGifReader gif = OpenGif(reader);
    TDecodedImage result;
    result.Format = TImageFormat::Gif;
    result.ScreenWidth = gif->SWidth;
    result.ScreenHeight = gif->SHeight;
    // Carries the graphic control data from an extension to the image descriptor after it, since
    // they come as separate records.
    TGifFrameInfo pending;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) FailGif(gif->Error);
        switch (type) {
            case EXTENSION_RECORD_TYPE:
                ReadExtension(gif.get(), pending);
                break;
            case IMAGE_DESC_RECORD_TYPE: {
                const TGifFrameInfo frame = ReadImageDesc(gif.get(), pending);
                DecodeFrame(gif.get(), frame, result.Image);
                // The raster covers only the image's own rectangle; the offset tells where that
                // lies on the logical screen. Records after the first image are not read.
                result.Left = frame.Left;
                result.Top = frame.Top;
                return result;
            }
            case TERMINATE_RECORD_TYPE:
                Fail(kGif, "no image in the file");
            default:
                Fail(kGif, "unknown record");
        }
    }
}

TImageInfo ReadGifInfo(std::string_view bytes) {
    TMemoryReader reader{bytes};
    TGifReader gif = OpenGif(reader);
    TImageInfo info;
    info.Format = TImageFormat::Gif;
    info.Width = gif->SWidth;
    info.Height = gif->SHeight;
    TGifFrameInfo pending;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            // A missing trailer after complete images is common and harmless.
            if (!info.GifFrames.empty() && reader.Pos == bytes.size()) break;
            // An error with no image yet, or with unread bytes left, is a real failure and not
            // just a missing trailer.
            FailGif(gif->Error);
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            ReadExtension(gif.get(), pending);
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            // Checked before the push, so the list never grows past kMaxGifFrames.
            if (int(info.GifFrames.size()) >= kMaxGifFrames) Fail(kGif, "too many images");
            info.GifFrames.push_back(ReadImageDesc(gif.get(), pending));
            SkipImageData(gif.get());
            // A graphic control extension applies to one image only; without the reset its delay
            // and transparency would carry over to the next.
            pending = TGifFrameInfo();
        } else {
            Fail(kGif, "unknown record");
        }
    }
    if (info.GifFrames.empty()) Fail(kGif, "no image in the file");
    info.FrameCount = int(info.GifFrames.size());
    return info;
}

}  // namespace qor::codec

namespace qor {
namespace {

struct TGifWriterState {
    std::string Out;
};

int WriteToString(GifFileType* gif, const GifByteType* data, int length) {
    // Reporting the full length tells giflib that nothing was cut short.
    static_cast<TGifWriterState*>(gif->UserData)->Out.append(reinterpret_cast<const char*>(data), std::size_t(length));
    return length;
}

struct TLiqDeleter {
    void operator()(liq_attr* p) const {
        if (p) liq_attr_destroy(p);
    }
    void operator()(liq_image* p) const {
        if (p) liq_image_destroy(p);
    }
    void operator()(liq_result* p) const {
        if (p) liq_result_destroy(p);
    }
};
using TLiqAttr = std::unique_ptr<liq_attr, TLiqDeleter>;
using TLiqImage = std::unique_ptr<liq_image, TLiqDeleter>;
using TLiqResult = std::unique_ptr<liq_result, TLiqDeleter>;

// Closes the handle when encoding is abandoned by an exception; on success EncodeGif releases it
// first and closes it itself.
struct TGifWriterCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

[[noreturn]] void FailEncode(const char* what) { throw EInvalidGraphic(std::string("GIF encoding failed: ") + what); }

// One index per pixel, row after row without padding, into Colours. Transparent is the index of
// the see-through entry, or -1 when there is none.
struct TPalettedImage {
    std::vector<GifColorType> Colours;
    std::vector<std::uint8_t> Indexes;
    int Transparent = -1;
};

// Pictures of at most 256 colours (the usual drawn control) keep their exact
// colours; richer ones are reduced by libimagequant.
bool ExactPalette(const TRasterImage& image, TPalettedImage& out) {
    // Colours are numbered in order of first appearance. The transparent key lies outside the
    // 24-bit colour range, so it cannot meet opaque black, whose key is 0.
    std::vector<std::uint32_t> seen;
    out.Indexes.resize(std::size_t(image.Width) * std::size_t(image.Height));
    for (std::size_t i = 0; i < out.Indexes.size(); ++i) {
        const std::uint8_t* p = &image.Pixels[i * 4];
        // GIF has no partial alpha: below half is transparent.
        const std::uint32_t key = p[3] < 128 ? 0xFF000000u : (std::uint32_t(p[0]) << 16) | (p[1] << 8) | p[2];
        auto it = std::find(seen.begin(), seen.end(), key);
        if (it == seen.end()) {
            // The 257th distinct key ends the attempt, the transparent one counting as a colour.
            // `out` is then half filled, which is why the caller resets it.
            if (seen.size() == 256) return false;
            seen.push_back(key);
            // push_back may move the storage, so the iterator is taken anew.
            it = seen.end() - 1;
        }
        out.Indexes[i] = std::uint8_t(it - seen.begin());
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == 0xFF000000u) out.Transparent = int(i);
        out.Colours.push_back(
            GifColorType{GifByteType(seen[i] >> 16), GifByteType(seen[i] >> 8), GifByteType(seen[i])});
    }
    return true;
}

// GIF keeps a pixel or leaves it out: below half alpha a pixel becomes fully
// transparent, from half on opaque, before the colours are reduced, so the
// palette holds at most one transparent entry beside up to 255 colours.
TRasterImage TwoLevelAlpha(const TRasterImage& image) {
    TRasterImage out = image;
    for (std::size_t i = 0; i < out.Pixels.size(); i += 4) {
        std::uint8_t* p = &out.Pixels[i];
        // Clearing the colour too makes all transparent pixels identical, so they do not take up
        // several palette entries.
        if (p[3] < 128)
            std::memset(p, 0, 4);
        else
            p[3] = 255;
    }
    return out;
}

void QuantizedPalette(const TRasterImage& source, TPalettedImage& out) {
    // libimagequant reads these pixels in place through the pointer given below, so the copy is
    // declared first and outlives `input`.
    const TRasterImage image = TwoLevelAlpha(source);
    TLiqAttr attr(liq_attr_create());
    if (!attr) FailEncode("out of memory");
    liq_set_max_colors(attr.get(), 256);
    liq_set_speed(attr.get(), 8);
    TLiqImage input(liq_image_create_rgba(attr.get(), image.Pixels.data(), image.Width, image.Height, 0));
    if (!input) FailEncode("cannot read pixels");
    liq_result* raw = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK || !raw) FailEncode("colour reduction failed");
    TLiqResult result(raw);
    // Dithering takes effect while remapping, so it is set before the indexes are written.
    liq_set_dithering_level(result.get(), 1.0f);
    out.Indexes.resize(std::size_t(image.Width) * std::size_t(image.Height));
    if (liq_write_remapped_image(result.get(), input.get(), out.Indexes.data(), out.Indexes.size()) != LIQ_OK)
        FailEncode("remapping failed");
    // Fetched after remapping, which may still adjust the colours. The palette belongs to
    // `result`, so its entries are copied out.
    const liq_palette* palette = liq_get_palette(result.get());
    // The entry with the lowest alpha becomes the one transparent index when
    // that alpha is below half.
    unsigned lowest = 128;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        out.Colours.push_back(GifColorType{c.r, c.g, c.b});
        // Starting from 128, only an entry below half alpha can win: alphas 255, 0 give index 1,
        // while 255, 200 leave -1.
        if (c.a < lowest) lowest = c.a, out.Transparent = int(i);
    }
}

}  // namespace

std::string EncodeGif(const TRasterImage& image) {
    codec::CheckRaster("GIF", image);
    TPalettedImage paletted;
    if (!ExactPalette(image, paletted)) {
        paletted = TPalettedImage();
        QuantizedPalette(image, paletted);
    }
    const int transparent = paletted.Transparent;
    // GIF colour tables hold a power of two of entries, at least two: 5 colours give a table of 8
    // and 3 bits, 1 colour gives 2 and 1 bit. The entries left over are black and no pixel uses
    // them.
    int colours = 2;
    int bits = 1;
    while (colours < int(paletted.Colours.size())) {
        colours *= 2;
        ++bits;
    }
    std::vector<GifColorType> table(std::size_t(colours), GifColorType{0, 0, 0});
    std::copy(paletted.Colours.begin(), paletted.Colours.end(), table.begin());
    std::vector<std::uint8_t>& indexes = paletted.Indexes;

    TGifWriterState state;
    int error = 0;
    std::unique_ptr<GifFileType, TGifWriterCloser> gif(EGifOpen(&state, WriteToString, &error));
    if (!gif) FailEncode(GifErrorString(error));
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    if (!map) FailEncode("out of memory");
    // Graphic control extensions belong to GIF89a. The version goes out with the screen
    // descriptor, so it is chosen before that.
    EGifSetGifVersion(gif.get(), true);
    const int screen = EGifPutScreenDesc(gif.get(), image.Width, image.Height, bits, 0, map);
    // giflib has made its own copy of the map, so ours is freed before the result is checked and
    // does not leak on failure.
    GifFreeMapObject(map);
    if (screen == GIF_ERROR) FailEncode(GifErrorString(gif->Error));
    // The extension governs the image after it, so it is written ahead of the image descriptor.
    // Opaque pictures go without one.
    if (transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        const std::size_t len = EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_ERROR)
            FailEncode(GifErrorString(gif->Error));
    }
    // Not interlaced, so the rows below go out top to bottom; the null map makes the image use the
    // screen's colour table.
    if (EGifPutImageDesc(gif.get(), 0, 0, image.Width, image.Height, false, nullptr) == GIF_ERROR)
        FailEncode(GifErrorString(gif->Error));
    for (int y = 0; y < image.Height; ++y)
        if (EGifPutLine(gif.get(), indexes.data() + std::size_t(y) * image.Width, image.Width) == GIF_ERROR)
            FailEncode(GifErrorString(gif->Error));
    // Closing writes the trailer and frees the handle. Ownership is given up first so that the
    // deleter does not close it again, and the output is complete only after this call succeeds.
    GifFileType* done = gif.release();
    if (EGifCloseFile(done, &error) == GIF_ERROR) FailEncode(GifErrorString(error));
    return std::move(state.Out);
}

}  // namespace qor
