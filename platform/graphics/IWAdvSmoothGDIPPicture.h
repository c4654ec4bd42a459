#pragma once
// The picture type of the server-drawn controls, which keeps an image file's
// bytes as loaded and decodes them at every drawing; image sizes read from
// file headers; and what turns a drawn bitmap into an image file (encoder
// lookup by image type, the quality parameter, bitmap streams).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/IWAdvSmoothGDIPGraphics.h"
#include "platform/rtl/Streams.h"

namespace qor {

// Format of the files the drawn controls write.
enum TImageType : std::uint8_t { itPNG, itBMP, itJPEG, itTIFF, itGIF };

// "image/png", "image/bmp", "image/jpeg", "image/tiff", "image/gif".
std::string_view ImageTypeMimeType(TImageType type);

// The class id of the encoder of the type's MIME type; all zero when none.
TGUID FindEncoderClsid(TImageType type);

// The one-parameter block of the encoder quality, clamped to 0..100. The
// parameter points at the value the block holds, so it is never copied.
class TQualityEncoderParameters : public TEncoderParameters {
public:
    explicit TQualityEncoderParameters(int quality);
    TQualityEncoderParameters(const TQualityEncoderParameters&) = delete;
    TQualityEncoderParameters& operator=(const TQualityEncoderParameters&) = delete;
    std::int32_t Quality() const { return FQuality; }

private:
    std::int32_t FQuality;
};
TQualityEncoderParameters MakeQualityEncoderParameters(int quality);

// A new memory stream holding the bitmap as a BMP file, positioned after it.
std::unique_ptr<TMemoryStream> BitmapToHGlobalStream(const TBitmap& bitmap);

// Sizes from the header of an image file, 0 x 0 when the header is not
// recognised; each value is cut to 16 bits. The stream forms read from the
// stream's start.
void ReadJpegImageSize(TStream& stream, std::uint16_t& width, std::uint16_t& height);
void ReadPngImageSize(TStream& stream, std::uint16_t& width, std::uint16_t& height);
void ReadGifImageSize(TStream& stream, std::uint16_t& width, std::uint16_t& height);
void ReadBmpImageSize(TStream& stream, std::uint16_t& width, std::uint16_t& height);
void ReadTiffImageSize(TStream& stream, std::uint16_t& width, std::uint16_t& height);
void ReadJpegImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height);
void ReadPngImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height);
void ReadGifImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height);
void ReadBmpImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height);
void ReadTiffImageSize(const std::string& FileName, std::uint16_t& width, std::uint16_t& height);
// Two bytes, the first the high one; raises EReadError at the end.
std::uint16_t ReadBigEndianWord(TStream& stream);

// Statistics of a stream as handed to the decoders.
struct TStatStg {
    const char16_t* pwcsName = nullptr;
    std::int64_t cbSize = 0;
};

// Hands a component-library stream to the decoders without owning it; its
// statistics never carry a name.
class TFixedStreamAdapter : public TStream {
public:
    explicit TFixedStreamAdapter(TStream& stream) : FStream(stream) {}
    std::int64_t Read(void* buffer, std::int64_t count) override { return FStream.Read(buffer, count); }
    std::int64_t Write(const void* buffer, std::int64_t count) override { return FStream.Write(buffer, count); }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return FStream.Seek(offset, origin); }
    std::int64_t Size() override { return FStream.Size(); }
    void SetSize(std::int64_t size) override { FStream.SetSize(size); }
    TStatStg Stat() { return TStatStg{nullptr, FStream.Size()}; }

private:
    TStream& FStream;
};

class TAdvGDIPPicture : public TGraphic {
public:
    TAdvGDIPPicture();
    std::string ClassName() const override { return "TAdvGDIPPicture"; }

    // Another picture's bytes, a bitmap or another graphic saved as its
    // file; null clears (OnChange, then OnClear); anything else leaves the
    // picture empty.
    void Assign(const TPersistent& Source) override { Assign(&Source); }
    void Assign(const TPersistent* Source);

    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    // Errors are swallowed: the picture is then empty.
    void LoadFromFile(const std::string& FileName) override;
    // The stream's whole content; an empty or null stream changes nothing.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) const override;
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) const override { SaveToStream(Stream); }
    void LoadFromClipboardFormat() {}
    void SaveToClipboardFormat() const {}

    // Decodes the bytes for their size; false when there is nothing to decode.
    bool GetImageSizes();
    void GetImageSizesFromFileName(const std::string& FileName);
    // On a drawing surface: scaled into Rect, or for a transparent BMP at its
    // own size without the pixels of its key colour.
    void GDIPDraw(TGPGraphics& Graphics, const TRect& Rect);
    // Tiles the image, aligned to the surface's origin.
    void FillRect(TGPGraphics& graphics, const TGPRectF& R);
    void FillPath(TGPGraphics& graphics, const TGPGraphicsPath& Path);
    void LoadFromResourceName(std::string_view ResName);
    // Raises EResNotFound when there is no such resource.
    void LoadFromResourceID(int ResID);
    // "res://name" or "file://path", prefix in any case; others are ignored.
    void LoadFromURL(std::string_view url);

    // The image file as held.
    std::string_view Bytes() const { return FDatastream.Bytes(); }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
    TTransparentMode TransparentMode() const { return FBitmapTransparentMode; }
    void SetTransparentMode(TTransparentMode value) { FBitmapTransparentMode = value; }
    TColor TransparentColor() const { return FBitmapTransparentColor; }
    void SetTransparentColor(TColor value) { FBitmapTransparentColor = value; }
    int PixelDepth() const { return FPixelDepth; }
    bool HasAlpha() const { return FHasAlpha; }
    bool HasPalette() const { return FHasPalette; }
    int PixelFormat() const { return FPixelFormat; }

    std::function<void(TGraphic& Sender)> OnClear;

protected:
    bool GetEmpty() const override { return FIsEmpty; }
    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    void SetGraphicWidth(int) override {}
    void SetGraphicHeight(int) override {}

private:
    // The held bytes decoded; null when there are none. Raises "Could not
    // allocate memory for image" when memory runs out.
    std::unique_ptr<TGPBitmap> Decode();
    void Cleared();

    TMemoryStream FDatastream;
    bool FIsEmpty = true;
    int FWidth = 0;
    int FHeight = 0;
    bool FDoubleBuffered = false;
    TTransparentMode FBitmapTransparentMode = tmAuto;
    TColor FBitmapTransparentColor = 0xFFFFFF;
    int FPixelDepth = 0;
    bool FHasAlpha = false;
    bool FHasPalette = false;
    int FPixelFormat = 0;
};

}  // namespace qor
