/*
 * Loads pictures through the image adapter into a GpImage, gives pixel access to bitmaps, and
 * encodes images back to files or streams. TGPImage owns the GpImage; a failed load or a refused
 * size leaves the pointer null, and methods test it before reading. Save runs Encode, which finds
 * the encoder by class id in a table, and writes bytes only after encoding succeeded. lastResult
 * carries the status between calls: errors go through Keep, and GetLastStatus hands the status out
 * and sets it back to Ok. TGPImageAttributes follows the same scheme for a colour key.
 */
#include "platform/graphics/IWAdvSmoothGDIPImage.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/graphics/GdipEngine.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace qor {

namespace {

// Quality of a JPEG saved without a quality parameter.
constexpr int kDefaultJpegQuality = 75;

// Class ids of our encoders: one family, the format in the first field.
constexpr TGUID EncoderClsid(std::uint8_t index) {
    // The index is or-ed into the low byte, which is zero in the base value, so EncoderClsid(2)
    // starts with 0x51C0DE02. Two table entries with the same index would share an id, and Encode
    // would find only the first.
    return TGUID{0x51C0DE00u | index, 0x7A3B, 0x4C1D, {0x8E, 0x2F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5}};
}

// Ties the codec description that callers see to the format Encode branches on; GetImageEncoders
// passes on Info alone.
struct TEncoderEntry {
    TImageCodecInfo Info;
    TImageFormat Format;
};

const std::vector<TEncoderEntry>& Encoders() {
    // Built once, on first use, then shared by Encode and GetImageEncoders. The order of the
    // entries is also the order in which callers of GetImageEncoders see them.
    static const std::vector<TEncoderEntry> encoders = {
        {{EncoderClsid(1), ImageFormatGuid(0xAB), "Built-in BMP encoder", "BMP", "*.BMP;*.DIB", "image/bmp"},
         TImageFormat::Bmp},
        {{EncoderClsid(2), ImageFormatGuid(0xAE), "Built-in JPEG encoder", "JPEG", "*.JPG;*.JPEG", "image/jpeg"},
         TImageFormat::Jpeg},
        {{EncoderClsid(3), ImageFormatGuid(0xB0), "Built-in GIF encoder", "GIF", "*.GIF", "image/gif"},
         TImageFormat::Gif},
        {{EncoderClsid(4), ImageFormatGuid(0xB1), "Built-in TIFF encoder", "TIFF", "*.TIF;*.TIFF", "image/tiff"},
         TImageFormat::Tiff},
        {{EncoderClsid(5), ImageFormatGuid(0xAF), "Built-in PNG encoder", "PNG", "*.PNG", "image/png"},
         TImageFormat::Png},
    };
    return encoders;
}

// Takes the first entry that has the quality id, the Long type and at least one value, and limits
// it to 0..100, so 150 becomes 100. Entries that match only in part are skipped.
int JpegQuality(const TEncoderParameters* params) {
    if (!params) return kDefaultJpegQuality;
    // Count is set by the caller and may be larger than the array in the structure; the smaller of
    // the two bounds the loop.
    const std::uint32_t count = std::min<std::uint32_t>(params->Count, std::uint32_t(params->Parameter.size()));
    for (std::uint32_t i = 0; i < count; ++i) {
        const TEncoderParameter& p = params->Parameter[i];
        if (p.Guid == EncoderQuality && p.Type == EncoderParameterValueTypeLong && p.NumberOfValues >= 1 && p.Value)
            return std::clamp(*static_cast<const std::int32_t*>(p.Value), 0, 100);
    }
    return kDefaultJpegQuality;
}

// The file of an image in the encoder's format; nothing for an unknown class
// id.
Status Encode(const gdip::GpImage& image, const TGUID& clsid, const TEncoderParameters* params, std::string& out) {
    // out is assigned only after an encoder has returned, so with a failure status it still holds
    // what the caller passed in. EInvalidGraphic and std::bad_alloc become a status; other
    // exceptions pass on to the caller of Save.
    const auto& encoders = Encoders();
    const auto it =
        std::find_if(encoders.begin(), encoders.end(), [&](const TEncoderEntry& e) { return e.Info.Clsid == clsid; });
    if (it == encoders.end()) return Status::UnknownImageFormat;
    try {
        // PNG takes the surface row by row: no copy of the whole image.
        if (it->Format == TImageFormat::Png) {
            out = EncodePngRows(image.Width(), image.Height(),
                                [&image](int y, std::uint8_t* rgba) { image.RowToRgba(y, rgba); });
            return Status::Ok;
        }
        // The other formats take the whole picture as one raster, so this copy is made only after
        // the PNG branch has been ruled out.
        const TRasterImage raster = image.ToRaster();
        switch (it->Format) {
            case TImageFormat::Jpeg:
                out = EncodeJpeg(raster, JpegQuality(params), 0x000000);
                break;
            case TImageFormat::Bmp:
                // The flag follows the pixel format, not the pixel values: an alpha bitmap whose
                // pixels all happen to be opaque still sets it.
                out = EncodeBmp(raster, (image.Format & PixelFormatAlpha) != 0);
                break;
            default:
                out = EncodeImage(raster, it->Format);
                break;
        }
    } catch (const EInvalidGraphic&) {
        return Status::GenericError;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    return Status::Ok;
}

// Unknown falls out of the switch and becomes ifMemoryBMP. That keeps an image without a known
// file format apart from a missing image, for which GetFormat answers ifUndefined.
TGPImageFormat FormatOf(TImageFormat source) {
    switch (source) {
        case TImageFormat::Bmp:
            return ifBMP;
        case TImageFormat::Jpeg:
            return ifJPEG;
        case TImageFormat::Png:
            return ifPNG;
        case TImageFormat::Gif:
            return ifGIF;
        case TImageFormat::Tiff:
            return ifTIFF;
        case TImageFormat::Unknown:
            break;
    }
    return ifMemoryBMP;
}

}  // namespace

const std::vector<TImageCodecInfo>& GetImageEncoders() {
    // The lambda copies the descriptions out of the table on the first call only; later calls
    // return a reference to the same vector.
    static const std::vector<TImageCodecInfo> infos = [] {
        std::vector<TImageCodecInfo> v;
        for (const TEncoderEntry& e : Encoders()) v.push_back(e.Info);
        return v;
    }();
    return infos;
}

// ---------------------------------------------------------------------------

void TGPImage::Load(TStream* stream) {
    // Common to the image and bitmap constructors. The exceptions caught below end as a status in
    // lastResult, and nativeImage then stays as it was, which is null during construction.
    if (!stream) {
        lastResult = Status::InvalidParameter;
        return;
    }
    try {
        // Size 100 at position 40 gives 60 bytes. A position past the end would make the
        // difference negative, so it is raised to 0.
        const std::string bytes = stream->ReadBytes(std::max<std::int64_t>(0, stream->Size() - stream->Position()));
        nativeImage = gdip::GpImage::Decode(bytes);
        // Decode can also refuse by returning null. That is reported as OutOfMemory, while an
        // EInvalidGraphic becomes UnknownImageFormat.
        lastResult = nativeImage ? Status::Ok : Status::OutOfMemory;
    } catch (const EInvalidGraphic&) {
        lastResult = Status::UnknownImageFormat;
    } catch (const EStreamError&) {
        lastResult = Status::Win32Error;
    } catch (const std::bad_alloc&) {
        lastResult = Status::OutOfMemory;
    }
}

TGPImage::TGPImage(const std::string& filename, bool) {
    try {
        // Load reads the bytes into memory before it decodes them, so the file can close at the
        // end of this block. Each open failure that arrives as EFOpenError is reported as
        // FileNotFound, whatever its cause.
        TFileStream file(filename, fmOpenRead | fmShareDenyWrite);
        Load(&file);
    } catch (const EFOpenError&) {
        lastResult = Status::FileNotFound;
    }
}

TGPImage::TGPImage(TStream* stream, bool) { Load(stream); }

// Takes ownership of an image built elsewhere, as TGPTextureBrush::GetImage does, along with the
// status to start from.
TGPImage::TGPImage(std::unique_ptr<gdip::GpImage> native, Status status)
    : nativeImage(std::move(native)), lastResult(status) {}

TGPImage::~TGPImage() = default;

// Encoding finishes in memory before the file is opened with fmCreate, so an unknown class id or a
// failing encoder leaves an existing file of that name untouched.
Status TGPImage::Save(const std::string& filename, const TGUID& clsidEncoder, const TEncoderParameters* encoderParams) {
    if (!nativeImage) return Keep(lastResult, Status::InvalidParameter);
    std::string bytes;
    if (const Status s = Encode(*nativeImage, clsidEncoder, encoderParams, bytes); s != Status::Ok)
        return Keep(lastResult, s);
    try {
        TFileStream file(filename, fmCreate);
        file.WriteBytes(bytes);
    } catch (const EStreamError&) {
        return Keep(lastResult, Status::Win32Error);
    }
    return Status::Ok;
}

Status TGPImage::Save(TStream* stream, const TGUID& clsidEncoder, const TEncoderParameters* encoderParams) {
    // As with the file version, nothing reaches the stream unless Encode returned Ok.
    if (!nativeImage || !stream) return Keep(lastResult, Status::InvalidParameter);
    std::string bytes;
    if (const Status s = Encode(*nativeImage, clsidEncoder, encoderParams, bytes); s != Status::Ok)
        return Keep(lastResult, s);
    try {
        stream->WriteBytes(bytes);
    } catch (const EStreamError&) {
        return Keep(lastResult, Status::Win32Error);
    }
    return Status::Ok;
}

Status TGPImage::SaveAdd(const TGPImage* newImage, const TEncoderParameters*) {
    if (!newImage) return Keep(lastResult, Status::InvalidParameter);
    return Keep(lastResult, Status::NotImplemented);
}

TGPImageFormat TGPImage::GetFormat() { return nativeImage ? FormatOf(nativeImage->Source) : ifUndefined; }

// Answers 0 without an image. The three queries below build on that and then give depth 0, no
// palette and no alpha.
PixelFormat TGPImage::GetPixelFormat() {
    if (!nativeImage) {
        Keep(lastResult, Status::InvalidParameter);
        return 0;
    }
    return nativeImage->Format;
}

// Bits 8 to 15 of a pixel format hold the bits per pixel: PixelFormat32bppARGB is 0x26200A,
// shifted 0x2620, masked 0x20, which is 32.
int TGPImage::GetPixelDepth() { return (GetPixelFormat() >> 8) & 0xFF; }
bool TGPImage::HasPalette() { return (GetPixelFormat() & PixelFormatIndexed) != 0; }
bool TGPImage::HasAlphaChannel() { return (GetPixelFormat() & PixelFormatAlpha) != 0; }

std::uint32_t TGPImage::GetWidth() {
    if (!nativeImage) {
        Keep(lastResult, Status::InvalidParameter);
        return 0;
    }
    return std::uint32_t(nativeImage->Width());
}

std::uint32_t TGPImage::GetHeight() {
    if (!nativeImage) {
        Keep(lastResult, Status::InvalidParameter);
        return 0;
    }
    return std::uint32_t(nativeImage->Height());
}

Status TGPImage::RotateFlip(RotateFlipType) { return Keep(lastResult, Status::NotImplemented); }
// Reading the status clears it, so a second call in a row returns Ok.
Status TGPImage::GetLastStatus() { return std::exchange(lastResult, Status::Ok); }

// ---------------------------------------------------------------------------

TGPBitmap::TGPBitmap(TStream* stream, bool) { Load(stream); }

// The pointer is set even when decoding fails; callers have to look at GetLastStatus or Native to
// learn the outcome.
std::unique_ptr<TGPBitmap> TGPBitmap::FromStream(TStream* stream, bool useEmbeddedColorManagement) {
    return std::make_unique<TGPBitmap>(stream, useEmbeddedColorManagement);
}

TGPBitmap::TGPBitmap(int width, int height, PixelFormat format) {
    // Negative sides are refused before the casts, which would turn them into huge unsigned
    // numbers. The product is taken in 64 bits because 70000 x 70000 is 4,900,000,000, more than
    // 32 bits hold.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels) {
        lastResult = Status::InvalidParameter;
        return;
    }
    auto image = std::make_unique<gdip::GpImage>();
    image->Surface = gdip::NewSurface(width, height);
    if (!image->Surface) {
        lastResult = Status::OutOfMemory;
        return;
    }
    image->Format = format;
    // A format without alpha needs opaque pixels, but a new surface starts transparent; painting
    // an opaque source over it sets each pixel's alpha to 255.
    if (!(format & PixelFormatAlpha)) {
        cairo_t* cr = cairo_create(image->Surface.get());
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // Handed over last, so each early return above leaves the bitmap without an image.
    nativeImage = std::move(image);
}

// The surface holds colours already multiplied by alpha; this returns them divided back. Alpha 128
// with a stored channel of 64 gives (64 * 255 + 64) / 128 = 128.
Status TGPBitmap::GetPixel(int x, int y, ARGB& color) {
    if (!nativeImage || x < 0 || y < 0 || x >= nativeImage->Width() || y >= nativeImage->Height())
        return Keep(lastResult, Status::InvalidParameter);
    cairo_surface_t* s = nativeImage->Surface.get();
    // cairo may still have drawing pending; it must be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(s);
    // The stride counts bytes, so the row offset is added to the byte pointer first; x then counts
    // whole 32-bit pixels.
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                                   y * cairo_image_surface_get_stride(s))[x];
    const std::uint32_t a = v >> 24;
    auto ch = [&](int shift) {
        const std::uint32_t c = (v >> shift) & 0xFF;
        // Alpha 0 would divide by zero and has no colour to recover, so the channel is 0. The
        // limit of 255 matters when a stored channel exceeds its alpha.
        return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0;
    };
    color = (nativeImage->Format & PixelFormatAlpha) ? (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0)
                                                     : 0xFF000000u | (v & 0xFFFFFF);
    return Status::Ok;
}

// Multiplies the colour by its alpha before storing, the reverse of GetPixel: 0x80FF0000 is stored
// as 0x80800000 and reads back as 0x80FF0000. Low alpha loses detail: a channel of 100 at alpha 1
// is stored as 0.
Status TGPBitmap::SetPixel(int x, int y, ARGB color) {
    if (!nativeImage || x < 0 || y < 0 || x >= nativeImage->Width() || y >= nativeImage->Height())
        return Keep(lastResult, Status::InvalidParameter);
    cairo_surface_t* s = nativeImage->Surface.get();
    cairo_surface_flush(s);
    // Without an alpha format the alpha in the argument is ignored, which keeps the surface
    // opaque.
    const std::uint32_t a = (nativeImage->Format & PixelFormatAlpha) ? color >> 24 : 255;
    auto ch = [&](int shift) { return (((color >> shift) & 0xFF) * a + 127) / 255; };
    reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] =
        (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    // Tells cairo that the memory changed behind its back; without it, later drawing could use
    // stale cached contents.
    cairo_surface_mark_dirty(s);
    return Status::Ok;
}

// Blends each channel as (p * a + bg * (255 - a) + 127) / 255, where 127 rounds to nearest. With p
// 200, a 128 and background 100 that is 38427 / 255 = 150. hbmReturn is replaced only on success.
Status TGPBitmap::GetHBITMAP(ARGB colorBackground, std::unique_ptr<TBitmap>& hbmReturn) {
    if (!nativeImage) return Keep(lastResult, Status::InvalidParameter);
    const TRasterImage pixels = nativeImage->ToRaster();
    auto bitmap = std::make_unique<TBitmap>(pixels.Width, pixels.Height);
    TRasterImage& out = bitmap->Canvas().Bitmap();
    // The alpha of the background colour is dropped; the result is opaque throughout.
    const std::uint8_t bg[3] = {std::uint8_t(colorBackground >> 16), std::uint8_t(colorBackground >> 8),
                                std::uint8_t(colorBackground)};
    // One index serves both pixel arrays, so it relies on the new bitmap having the same size and
    // four-byte layout as the raster.
    for (std::size_t i = 0; i < pixels.Pixels.size(); i += 4) {
        const unsigned a = pixels.Pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            out.Pixels[i + c] = std::uint8_t((pixels.Pixels[i + c] * a + bg[c] * (255 - a) + 127) / 255);
        out.Pixels[i + 3] = 255;
    }
    hbmReturn = std::move(bitmap);
    return Status::Ok;
}

// ---------------------------------------------------------------------------

TGPImageAttributes::TGPImageAttributes() : nativeImageAttr(std::make_unique<gdip::GpImageAttributes>()) {}
TGPImageAttributes::TGPImageAttributes(std::unique_ptr<gdip::GpImageAttributes> native, Status status)
    : nativeImageAttr(std::move(native)), lastResult(status) {}
TGPImageAttributes::~TGPImageAttributes() = default;

// The copy gets its own settings object and also inherits the current status, including an error
// nobody has read yet.
std::unique_ptr<TGPImageAttributes> TGPImageAttributes::Clone() {
    if (!nativeImageAttr) return nullptr;
    return std::unique_ptr<TGPImageAttributes>(
        new TGPImageAttributes(std::make_unique<gdip::GpImageAttributes>(*nativeImageAttr), lastResult));
}

Status TGPImageAttributes::SetToIdentity(ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }

Status TGPImageAttributes::Reset(ColorAdjustType) {
    if (!nativeImageAttr) return Keep(lastResult, Status::InvalidParameter);
    *nativeImageAttr = gdip::GpImageAttributes();
    return Status::Ok;
}

Status TGPImageAttributes::SetColorMatrix(const TColorMatrix&, ColorMatrixFlags, ColorAdjustType) {
    return Keep(lastResult, Status::NotImplemented);
}
Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::SetThreshold(float, ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::ClearThreshold(ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::SetGamma(float, ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::ClearGamma(ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::SetNoOp(ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::ClearNoOp(ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }

Status TGPImageAttributes::SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType) {
    if (!nativeImageAttr) return Keep(lastResult, Status::InvalidParameter);
    nativeImageAttr->ColorKey = true;
    nativeImageAttr->KeyLow = colorLow;
    nativeImageAttr->KeyHigh = colorHigh;
    return Status::Ok;
}

Status TGPImageAttributes::ClearColorKey(ColorAdjustType) {
    if (!nativeImageAttr) return Keep(lastResult, Status::InvalidParameter);
    // The two limits stay stored; only the flag says whether the key is in force.
    nativeImageAttr->ColorKey = false;
    return Status::Ok;
}

Status TGPImageAttributes::SetRemapTable(int, const TColorMap*, ColorAdjustType) {
    return Keep(lastResult, Status::NotImplemented);
}
Status TGPImageAttributes::ClearRemapTable(ColorAdjustType) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::SetWrapMode(WrapMode, ARGB, bool) { return Keep(lastResult, Status::NotImplemented); }
Status TGPImageAttributes::GetLastStatus() { return std::exchange(lastResult, Status::Ok); }

}  // namespace qor
