// TIFF through libtiff, read from and written to memory. Errors are collected
// by a per-handle handler (nothing global is changed) and raised afterwards.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/graphics/CodecDetail.h"
#include "platform/graphics/DrawingCodecs.h"

namespace qor::codec {
namespace {

constexpr std::string_view kTiff = "TIFF";
// 256 MiB for a single libtiff allocation; MemWrite lets an output file grow to twice that.
constexpr tmsize_t kMaxTiffAlloc = tmsize_t(256) << 20;
constexpr int kMaxTiffDirectories = 1000;

// A file in memory: read-only over given bytes, or growing when written.
struct TTiffMemory {
    // In is used only while Out is null. Neither buffer is owned here, so both must outlive the
    // libtiff handle. Pos may lie beyond the end after a seek.
    std::string_view In;
    std::string* Out = nullptr;
    std::uint64_t Pos = 0;
    std::string Error;

    std::uint64_t Size() const { return Out ? Out->size() : In.size(); }
    const char* Data() const { return Out ? Out->data() : In.data(); }
};

// Reads are cut short at the end: with 100 bytes and Pos at 90, a request for 20 returns 10, and
// the next returns 0. Testing Pos against the size first keeps the subtraction from wrapping.
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size) {
    auto* m = static_cast<TTiffMemory*>(h);
    if (size <= 0 || m->Pos >= m->Size()) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), m->Size() - m->Pos);
    std::memcpy(buf, m->Data() + m->Pos, std::size_t(n));
    m->Pos += n;
    return tmsize_t(n);
}

// Overwrites from Pos and grows the string as needed, filling any gap with zeros: with 8 bytes
// present and Pos at 20, writing 4 gives 24 bytes, of which 8 to 19 are zero. Returns -1 for
// read-only memory or when the size limit would be passed.
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size) {
    auto* m = static_cast<TTiffMemory*>(h);
    if (!m->Out || size < 0) return -1;
    const std::uint64_t end = m->Pos + std::uint64_t(size);
    if (end > std::uint64_t(kMaxTiffAlloc) * 2) return -1;
    if (end > m->Out->size()) m->Out->resize(std::size_t(end), '\0');
    std::memcpy(m->Out->data() + m->Pos, buf, std::size_t(size));
    m->Pos = end;
    return size;
}

toff_t MemSeek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<TTiffMemory*>(h);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = m->Pos;
    else if (whence == SEEK_END)
        base = m->Size();
    const std::uint64_t target = base + offset;
    // The first test catches a sum that wrapped round; the 2^40 cap keeps later additions to Pos
    // far from overflow. Positions past the end are accepted, and MemRead and MemWrite deal with
    // them.
    if (target < base || target > (std::uint64_t(1) << 40)) return toff_t(-1);
    m->Pos = target;
    return m->Pos;
}

// Nothing to release, because the buffers belong to the caller.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<TTiffMemory*>(h)->Size(); }
// Zero tells libtiff that mapping is unavailable, so it reads through MemRead instead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// Keeps only the first message, cut to 511 characters, so follow-on errors do not hide the cause.
// Returning 1 marks the error as handled, which stops libtiff from passing it on to the global
// handlers.
int CollectError(TIFF*, void* user, const char*, const char* fmt, va_list args) {
    auto* m = static_cast<TTiffMemory*>(user);
    if (m->Error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, args);
        m->Error = text;
    }
    return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closing a handle opened for writing can still flush data through MemWrite, so the TTiffMemory
// must be declared before the handle and outlive it.
struct TTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiffHandle = std::unique_ptr<TIFF, TTiffCloser>;

struct TOptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// The handle keeps the address of mem both as its file and as its error target, so mem must not
// move while the handle lives. The options are needed only during the open call and are freed on
// return.
TTiffHandle OpenTiff(TTiffMemory& mem, const char* mode) {
    std::unique_ptr<TIFFOpenOptions, TOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) Fail(kTiff, "out of memory");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), CollectError, &mem);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, &mem);
    TTiffHandle tif(TIFFClientOpenExt("memory", mode, &mem, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                                      MemUnmap, options.get()));
    if (!tif) Fail(kTiff, mem.Error.empty() ? "cannot open" : mem.Error);
    return tif;
}

[[noreturn]] void FailTiff(const TTiffMemory& mem, std::string_view fallback) {
    Fail(kTiff, mem.Error.empty() ? fallback : std::string_view(mem.Error));
}

void ReadSize(TIFF* tif, const TTiffMemory& mem, std::uint32_t& width, std::uint32_t& height) {
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        FailTiff(mem, "no image size");
    // Runs before callers size buffers from width times height, as both numbers come straight from
    // the file.
    CheckImageSize(kTiff, width, height);
}

}  // namespace

TDecodedImage DecodeTiff(std::string_view bytes) {
    TTiffMemory mem;
    mem.In = bytes;
    // The "m" turns off memory mapping, in line with MemMap.
    TTiffHandle tif = OpenTiff(mem, "rm");
    std::uint32_t width = 0, height = 0;
    ReadSize(tif.get(), mem, width, height);
    // libtiff expects room for 1024 characters here.
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), why)) Fail(kTiff, why);
    std::vector<std::uint32_t> raster(std::size_t(width) * height, 0);
    // Top-left orientation makes raster[i] the pixel at Pixels[i * 4], without a row flip. The
    // final 1 makes libtiff stop at the first read error instead of carrying on with a partial
    // picture.
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        FailTiff(mem, "unreadable image data");
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    const bool associated = TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 &&
                            extra[0] == EXTRASAMPLE_ASSOCALPHA;
    TDecodedImage result;
    result.Format = TImageFormat::Tiff;
    result.Image = TRasterImage(int(width), int(height));
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint8_t* p = &result.Image.Pixels[i * 4];
        const std::uint32_t v = raster[i];
        p[0] = std::uint8_t(TIFFGetR(v));
        p[1] = std::uint8_t(TIFFGetG(v));
        p[2] = std::uint8_t(TIFFGetB(v));
        p[3] = std::uint8_t(TIFFGetA(v));
        // Divides premultiplied colour by alpha with rounding: colour 64 at alpha 128 gives (64 *
        // 255 + 64) / 128 = 128. Alpha 0 would divide by zero and 255 changes nothing, so both are
        // skipped; min caps a colour larger than its alpha.
        if (associated && p[3] != 0 && p[3] != 255)
            for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::min(255u, (p[c] * 255u + p[3] / 2) / p[3]));
    }
    result.ScreenWidth = int(width);
    result.ScreenHeight = int(height);
    return result;
}

TImageInfo ReadTiffInfo(std::string_view bytes) {
    TTiffMemory mem;
    mem.In = bytes;
    TTiffHandle tif = OpenTiff(mem, "rm");
    std::uint32_t width = 0, height = 0;
    ReadSize(tif.get(), mem, width, height);
    TImageInfo info;
    info.Format = TImageFormat::Tiff;
    info.Width = int(width);
    info.Height = int(height);
    // Opening has already read the first directory, so counting starts at 1. The loop ends at the
    // last directory, at one that cannot be read, or at the limit; a failure here only ends the
    // count and is not raised.
    int directories = 1;
    while (directories < kMaxTiffDirectories && TIFFReadDirectory(tif.get())) ++directories;
    info.FrameCount = directories;
    return info;
}

}  // namespace qor::codec

namespace qor {

std::string EncodeTiff(const TRasterImage& image) {
    codec::CheckRaster(codec::kTiff, image);
    std::string out;
    codec::TTiffMemory mem;
    mem.Out = &out;
    {
        // The inner block closes the handle before the error check and the return, because closing
        // may still write to out.
        codec::TTiffHandle tif = codec::OpenTiff(mem, "wm");
        TIFF* t = tif.get();
        const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.Width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(image.Height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
        // RGB accounts for three of the four samples; this declares the fourth as alpha that is
        // not multiplied into the colours.
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The predictor tag belongs to the LZW codec, so it can be set only after the compression.
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        // The default is worked out from the bytes in a row, so width, sample depth and sample
        // count must be set before it.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        std::vector<std::uint8_t> row(std::size_t(image.Width) * 4);
        for (int y = 0; y < image.Height; ++y) {
            // libtiff may encode the row in place, so it gets a copy.
            std::memcpy(row.data(), image.Pixel(0, y), row.size());
            if (TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) < 0) codec::FailTiff(mem, "cannot write");
        }
        // Flushes the last strip and writes the tags. It is called explicitly because TIFFClose
        // returns no result to check.
        if (!TIFFWriteDirectory(t)) codec::FailTiff(mem, "cannot write");
    }
    // Catches errors raised while closing, which are visible only through the collected message.
    if (!mem.Error.empty()) codec::Fail(codec::kTiff, mem.Error);
    return out;
}

}  // namespace qor
