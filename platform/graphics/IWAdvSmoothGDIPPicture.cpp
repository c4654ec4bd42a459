/*
 * Keeps an image file as raw bytes in a memory stream and decodes them afresh whenever the picture
 * is drawn, used as a brush or measured by decoding. Loading fills FDatastream and FIsEmpty first
 * and then works out the size, by decoding or, for a file, with the header reader its extension
 * selects. The header readers share one pattern: zero the outputs, rewind, and set both values
 * only after the bytes they need have been read. Encoder lookup, the quality block and the bitmap
 * stream stand apart from the picture's state.
 */
#include "platform/graphics/IWAdvSmoothGDIPPicture.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

constexpr const char* kOutOfImageMemory = "Could not allocate memory for image";

// Reads up to n bytes; false when fewer were there.
bool ReadExact(TStream& s, void* buffer, std::int64_t n) { return s.Read(buffer, n) == n; }

bool ReadByte(TStream& s, std::uint8_t& b) { return ReadExact(s, &b, 1); }

// Checks the range before moving, so a length that points past the end fails here instead of
// leaving the stream beyond its data. Ending exactly at Size() is allowed; the next read then
// reports the end.
bool Skip(TStream& s, std::int64_t n) {
    if (n < 0 || s.Position() + n > s.Size()) return false;
    s.Seek(n, soCurrent);
    return true;
}

void Unknown(std::uint16_t& width, std::uint16_t& height) { width = height = 0; }

// The outputs are zeroed before the file is opened, so they hold 0 x 0 even when opening raises.
// Such an exception passes on to the caller.
template <class Reader>
void ReadFileSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height, Reader reader) {
    Unknown(width, height);
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    reader(file, width, height);
}

}  // namespace

std::string_view ImageTypeMimeType(TImageType type) {
    switch (type) {
        case itPNG:
            return "image/png";
        case itBMP:
            return "image/bmp";
        case itJPEG:
            return "image/jpeg";
        case itTIFF:
            return "image/tiff";
        case itGIF:
            return "image/gif";
    }
    return {};
}

TGUID FindEncoderClsid(TImageType type) {
    const std::string_view mime = ImageTypeMimeType(type);
    // The first listed encoder with the same MIME type wins.
    for (const TImageCodecInfo& info : GetImageEncoders())
        if (info.MimeType == mime) return info.Clsid;
    return TGUID{};
}

// The clamp turns 150 into 100 and -5 into 0. Parameter[0] keeps the address of this object's own
// FQuality, so the object must outlive every use of the block by an encoder.
TQualityEncoderParameters::TQualityEncoderParameters(int quality) : FQuality(std::clamp(quality, 0, 100)) {
    Count = 1;
    Parameter[0] = TEncoderParameter{EncoderQuality, 1, EncoderParameterValueTypeLong, &FQuality};
}

// The returned temporary is built directly in the caller's variable. Naming it in a local first
// would need the deleted copy constructor.
TQualityEncoderParameters MakeQualityEncoderParameters(int quality) { return TQualityEncoderParameters(quality); }

std::unique_ptr<TMemoryStream> BitmapToHGlobalStream(const TBitmap& bitmap) {
    // Only a failed allocation is reworded; other exceptions pass unchanged. In both cases the
    // unique_ptr frees the partly filled stream.
    try {
        auto stream = std::make_unique<TMemoryStream>();
        bitmap.SaveToStream(stream.get());
        return stream;
    } catch (const std::bad_alloc&) {
        throw Exception(kOutOfImageMemory);
    }
}

std::uint16_t ReadBigEndianWord(TStream& stream) {
    std::uint8_t b[2];
    // ReadBuffer raises on a short read, where the header readers use Read and give up quietly.
    // The bytes 0x01 0x2C give 300.
    stream.ReadBuffer(b, 2);
    return std::uint16_t((b[0] << 8) | b[1]);
}

// Walks the marker segments after the start-of-image marker until a frame header gives the size.
// Running out of data on the way leaves 0 x 0.
void ReadJpegImageSize(TStream& s, std::uint16_t& width, std::uint16_t& height) {
    Unknown(width, height);
    s.SetPosition(0);
    std::uint8_t soi[2], m = 0, b = 0;
    if (!ReadExact(s, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8 || !ReadByte(s, m)) return;
    auto word = [&](std::uint16_t& v) {
        std::uint8_t w[2];
        if (!ReadExact(s, w, 2)) return false;
        v = std::uint16_t((w[0] << 8) | w[1]);
        return true;
    };
    // m holds the 0xFF that must open a marker and b the code after it. Any other value in m means
    // the walk is no longer at a segment boundary, so it stops.
    while (m == 0xFF && ReadByte(s, b)) {
        // Extra 0xFF bytes may pad a marker. m is still 0xFF, so the loop simply reads on until
        // the code comes.
        if (b == 0xFF) continue;
        // Baseline, extended and progressive frame headers. The skip passes the two length bytes
        // and the precision byte; height is stored before width.
        if (b == 0xC0 || b == 0xC1 || b == 0xC2) {
            std::uint16_t h = 0, w = 0;
            if (Skip(s, 3) && word(h) && word(w)) width = w, height = h;
            return;
        }
        // These markers have no length field. m stays 0xFF, so the 0xFF of the following marker is
        // then passed over as if it were padding.
        if (b == 0x01 || (b >= 0xD0 && b <= 0xD7)) continue;
        std::uint16_t length = 0;
        // The length counts its own two bytes, so 16 leaves 14 to skip and anything below 2 is
        // invalid. The byte read after the segment should be the next marker's 0xFF.
        if (!word(length) || length < 2 || !Skip(s, length - 2) || !ReadByte(s, m)) return;
    }
}

void ReadPngImageSize(TStream& s, std::uint16_t& width, std::uint16_t& height) {
    Unknown(width, height);
    static constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::uint8_t head[24];
    s.SetPosition(0);
    // The 24 bytes cover the signature, the first chunk's length and type, then width at 16 and
    // height at 20, each four bytes with the high one first.
    if (!ReadExact(s, head, 24) || !std::equal(kSignature, kSignature + 8, head)) return;
    // Only the low two bytes of each value are kept, so a width of 70000 comes out as 4464.
    width = std::uint16_t((head[18] << 8) | head[19]);
    height = std::uint16_t((head[22] << 8) | head[23]);
}

void ReadGifImageSize(TStream& s, std::uint16_t& width, std::uint16_t& height) {
    Unknown(width, height);
    std::uint8_t head[13];
    s.SetPosition(0);
    if (!ReadExact(s, head, 13) || head[0] != 'G' || head[1] != 'I' || head[2] != 'F') return;
    // The top bit announces a global colour table, and the low three bits give its size. With 0xF7
    // they are 7, so 3 * 256 = 768 bytes are skipped.
    if ((head[10] & 0x80) && !Skip(s, 3 * (std::int64_t(1) << ((head[10] & 0x07) + 1)))) return;
    // The first image separator after the colour table; extensions are not
    // walked.
    std::uint8_t b = 0;
    while (ReadByte(s, b)) {
        if (b != 0x2C) continue;
        // Left and top fill the first four bytes, then come width and height, low byte first. The
        // result is the first image's size, not that of the logical screen in the header.
        std::uint8_t d[10];
        if (!ReadExact(s, d, 10)) return;
        width = std::uint16_t(d[4] | (d[5] << 8));
        height = std::uint16_t(d[6] | (d[7] << 8));
        return;
    }
}

void ReadBmpImageSize(TStream& s, std::uint16_t& width, std::uint16_t& height) {
    Unknown(width, height);
    std::uint8_t head[26];
    s.SetPosition(0);
    if (!ReadExact(s, head, 26) || head[0] != 'B' || head[1] != 'M') return;
    // Built from unsigned parts, low byte first, so the top byte can reach the sign bit before the
    // cast makes the value signed.
    auto i32 = [&](int at) {
        return std::int32_t(std::uint32_t(head[at]) | (std::uint32_t(head[at + 1]) << 8) |
                            (std::uint32_t(head[at + 2]) << 16) | (std::uint32_t(head[at + 3]) << 24));
    };
    width = std::uint16_t(i32(18));
    // A negative height marks rows stored top-down; the size is its magnitude.
    height = std::uint16_t(std::abs(std::int64_t(i32(22))));
}

// Follows the offset at byte 4 to the first directory and scans its 12-byte entries for tag 256,
// the width, and tag 257, the height.
void ReadTiffImageSize(TStream& s, std::uint16_t& width, std::uint16_t& height) {
    Unknown(width, height);
    std::uint8_t head[8];
    s.SetPosition(0);
    if (!ReadExact(s, head, 8)) return;
    // The byte order the file declares ("II" little-endian, "MM" big-endian).
    const bool big = head[0] == 'M' && head[1] == 'M';
    auto u16 = [&](const std::uint8_t* p) { return std::uint32_t(big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8)); };
    auto u32 = [&](const std::uint8_t* p) { return big ? (u16(p) << 16) | u16(p + 2) : u16(p) | (u16(p + 2) << 16); };
    // Held in 64 bits so that an offset of 2 GB or more stays positive for the comparison with the
    // stream's size.
    const std::int64_t directory = u32(head + 4);
    if (directory >= s.Size()) return;
    s.SetPosition(directory);
    std::uint8_t countBytes[2];
    if (!ReadExact(s, countBytes, 2)) return;
    const std::uint32_t count = u16(countBytes);
    // -1 marks a tag not yet seen; found values are magnitudes and cannot collide with it. A
    // directory with only one of the two tags leaves 0 x 0.
    std::int64_t w = -1, h = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t e[12];
        if (!ReadExact(s, e, 12)) return;
        const std::uint32_t tag = u16(e), type = u16(e + 2);
        // A SHORT value sits in the first two bytes of the value field.
        const std::int32_t value = std::int32_t(type == 3 ? u16(e + 8) : u32(e + 8));
        if (tag == 256) w = std::abs(std::int64_t(value));
        if (tag == 257) h = std::abs(std::int64_t(value));
        if (w >= 0 && h >= 0) {
            width = std::uint16_t(w), height = std::uint16_t(h);
            return;
        }
    }
}

// The lambda passes a TStream, which selects the stream overload, so this does not call itself.
// The four functions below work the same way.
void ReadJpegImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height) {
    ReadFileSize(FileName, width, height, [](TStream& s, auto& w, auto& h) { ReadJpegImageSize(s, w, h); });
}
void ReadPngImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height) {
    ReadFileSize(FileName, width, height, [](TStream& s, auto& w, auto& h) { ReadPngImageSize(s, w, h); });
}
void ReadGifImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height) {
    ReadFileSize(FileName, width, height, [](TStream& s, auto& w, auto& h) { ReadGifImageSize(s, w, h); });
}
void ReadBmpImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height) {
    ReadFileSize(FileName, width, height, [](TStream& s, auto& w, auto& h) { ReadBmpImageSize(s, w, h); });
}
void ReadTiffImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height) {
    ReadFileSize(FileName, width, height, [](TStream& s, auto& w, auto& h) { ReadTiffImageSize(s, w, h); });
}

// ---------------------------------------------------------------------------

TAdvGDIPPicture::TAdvGDIPPicture() { FTransparent = false; }

// The caller owns the result, and nothing is cached. The rewind is needed because loading, saving
// and earlier decodes move the shared stream position.
std::unique_ptr<TGPBitmap> TAdvGDIPPicture::Decode() {
    if (FIsEmpty || FDatastream.Size() == 0) return nullptr;
    FDatastream.SetPosition(0);
    auto image = std::make_unique<TGPBitmap>(&FDatastream);
    if (image->GetLastStatus() == Status::OutOfMemory) throw Exception(kOutOfImageMemory);
    return image;
}

void TAdvGDIPPicture::Cleared() {
    if (OnClear) OnClear(*this);
}

void TAdvGDIPPicture::Assign(const TPersistent* Source) {
    // Set first, so a source that matches no branch below leaves the picture empty.
    FIsEmpty = true;
    if (!Source) {
        FDatastream.Clear();
        Changed();
        Cleared();
        return;
    }
    if (const auto* picture = dynamic_cast<const TAdvGDIPPicture*>(Source)) {
        // On self-assignment the bytes must stay, since clearing them would destroy the source
        // too. FIsEmpty is then worked out again from the size.
        if (picture != this) {
            FDatastream.Clear();
            FDatastream.WriteBytes(picture->Bytes());
        }
        FIsEmpty = FDatastream.Size() == 0;
        Changed();
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
        // A bitmap saves itself as a BMP file, any other graphic as its own.
        FDatastream.Clear();
        graphic->SaveToStream(&FDatastream);
        FIsEmpty = false;
        Changed();
    }
    GetImageSizes();
}

bool TAdvGDIPPicture::GetImageSizes() {
    const std::unique_ptr<TGPBitmap> image = Decode();
    if (!image) return false;
    FWidth = int(image->GetWidth());
    FHeight = int(image->GetHeight());
    return true;
}

void TAdvGDIPPicture::LoadFromStream(TStream* Stream) {
    if (!Stream || Stream->Size() == 0) return;
    FDatastream.LoadFromStream(*Stream);
    FIsEmpty = false;
    // The size is taken before Changed(), so a change handler already sees the new one.
    GetImageSizes();
    Changed();
}

// Loads as LoadFromStream does but without calling Changed().
void TAdvGDIPPicture::ReadData(TStream* Stream) {
    if (!Stream || Stream->Size() == 0) return;
    FDatastream.LoadFromStream(*Stream);
    FIsEmpty = false;
    GetImageSizes();
}

void TAdvGDIPPicture::SaveToStream(TStream* Stream) const {
    if (Stream) Stream->WriteBytes(Bytes());
}

void TAdvGDIPPicture::LoadFromFile(const std::string& FileName) {
    try {
        FDatastream.LoadFromFile(FileName);
    } catch (const EStreamError&) {
        FIsEmpty = true;
        return;
    }
    FIsEmpty = false;
    Cleared();
    GetImageSizesFromFileName(FileName);
    Changed();
}

// The extension alone picks the reader, in any case. An unlisted extension, or bytes that do not
// fit it, gives 0 x 0 until GetImageSizes or GDIPDraw takes the size from a decoded image.
void TAdvGDIPPicture::GetImageSizesFromFileName(const std::string& FileName) {
    if (FIsEmpty || FDatastream.Size() == 0) return;
    // The file just loaded is the held bytes: its header is read there.
    const std::string ext = UpperCase(ExtractFileExt(FileName));
    std::uint16_t w = 0, h = 0;
    if (ext == ".JPG" || ext == ".JPEG")
        ReadJpegImageSize(FDatastream, w, h);
    else if (ext == ".PNG")
        ReadPngImageSize(FDatastream, w, h);
    else if (ext == ".BMP")
        ReadBmpImageSize(FDatastream, w, h);
    else if (ext == ".TIFF")
        ReadTiffImageSize(FDatastream, w, h);
    else if (ext == ".GIF")
        ReadGifImageSize(FDatastream, w, h);
    FWidth = w;
    FHeight = h;
}

void TAdvGDIPPicture::Draw(TCanvas& ACanvas, const TRect& Rect) {
    const std::unique_ptr<TGPBitmap> image = Decode();
    if (!image || !image->Native()) return;
    // A BMP goes through TBitmap instead, at its own size from Rect's top left corner; Rect's
    // width and height are not used. Decoding moved the stream, hence the second rewind.
    if (image->GetFormat() == ifBMP) {
        TBitmap bitmap;
        FDatastream.SetPosition(0);
        bitmap.LoadFromStream(&FDatastream);
        bitmap.SetTransparent(true);
        bitmap.SetTransparentMode(tmAuto);
        ACanvas.Draw(Rect.Left, Rect.Top, bitmap);
        return;
    }
    FWidth = int(image->GetWidth());
    FHeight = int(image->GetHeight());
    TGPGraphics graphics(&ACanvas);
    graphics.DrawImageRect(image.get(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

// Also refreshes the alpha, palette, depth and format properties, which keep their initial values
// until the first call that decodes an image.
void TAdvGDIPPicture::GDIPDraw(TGPGraphics& Graphics, const TRect& Rect) {
    const std::unique_ptr<TGPBitmap> image = Decode();
    if (!image) return;
    FHasAlpha = image->HasAlphaChannel();
    FHasPalette = image->HasPalette();
    FPixelDepth = image->GetPixelDepth();
    FPixelFormat = image->GetPixelFormat();
    FWidth = int(image->GetWidth());
    FHeight = int(image->GetHeight());
    if (image->GetFormat() == ifBMP && Transparent()) {
        // The key is the chosen colour in tmFixed mode, otherwise the bottom left pixel: (0, 15)
        // for an image 16 high. FHeight must therefore be set before this point.
        ARGB key = 0;
        if (FBitmapTransparentMode == tmFixed)
            key = MakeColorWithAlpha(255, FBitmapTransparentColor);
        else
            image->GetPixel(0, FHeight - 1, key);
        TGPImageAttributes attributes;
        // With equal low and high bounds, only pixels of exactly this colour drop out.
        attributes.SetColorKey(key, key, ColorAdjustTypeDefault);
        Graphics.DrawImage(image.get(), TGPRectF{float(Rect.Left), float(Rect.Top), float(FWidth), float(FHeight)}, 0,
                           0, float(FWidth), float(FHeight), UnitPixel, &attributes);
        return;
    }
    Graphics.DrawImageRect(image.get(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

void TAdvGDIPPicture::FillRect(TGPGraphics& graphics, const TGPRectF& R) {
    const std::unique_ptr<TGPBitmap> image = Decode();
    if (!image) return;
    // The image is declared before the brush and so outlives it.
    const TGPTextureBrush brush(image.get(), WrapModeTile);
    graphics.FillRectangle(&brush, R);
}

void TAdvGDIPPicture::FillPath(TGPGraphics& graphics, const TGPGraphicsPath& Path) {
    const std::unique_ptr<TGPBitmap> image = Decode();
    if (!image) return;
    const TGPTextureBrush brush(image.get(), WrapModeTile);
    graphics.FillPath(&brush, &Path);
}

// A missing resource leaves the picture as it was.
void TAdvGDIPPicture::LoadFromResourceName(std::string_view ResName) {
    if (!ResourceExists(ResName)) return;
    TResourceStream stream(ResName);
    LoadFromStream(&stream);
}

void TAdvGDIPPicture::LoadFromResourceID(int ResID) {
    // The number is looked up as decimal text, so 101 becomes "101".
    TResourceStream stream(std::to_string(ResID));
    LoadFromStream(&stream);
}

void TAdvGDIPPicture::LoadFromURL(std::string_view url) {
    const std::string upper = UpperCase(url);
    if (upper.starts_with("RES://")) {
        if (url.size() > 6) LoadFromResourceName(url.substr(6));
    } else if (upper.starts_with("FILE://")) {
        if (url.size() > 7) LoadFromFile(std::string(url.substr(7)));
    }
}

}  // namespace qor
