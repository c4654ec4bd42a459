#pragma once
// The one image adapter of the system: every decode and encode of GIF, JPEG,
// PNG, BMP and TIFF bytes goes through here. Decoders check every size they
// read, cap the picture size, and report failures as EInvalidGraphic; none of
// them leaves the process or reads past the given bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"

namespace qor {

QOR_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

enum class TImageFormat { Unknown, Gif, Jpeg, Png, Bmp, Tiff };

// Caps on what a decoder accepts: no side longer than kMaxImageSide and no
// more than kMaxImagePixels pixels (100 MB of RGBA).
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 25'000'000;
// A GIF with more images than this is refused rather than walked.
inline constexpr int kMaxGifFrames = 10000;

// The format named by the leading magic bytes.
TImageFormat DetectImageFormat(std::string_view bytes);
// File extension without dot ("gif", "jpg", "png", "bmp", "tif"); empty for
// Unknown.
std::string_view ImageFormatExtension(TImageFormat format);
// Content type ("image/gif", ...); "application/octet-stream" for Unknown.
std::string_view ImageFormatMimeType(TImageFormat format);

// 8-bit RGBA with straight alpha, rows top to bottom, no padding.
struct TRasterImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;

    TRasterImage() = default;
    // Fully transparent black; the size is checked against the caps.
    TRasterImage(int width, int height);
    bool Empty() const { return Width <= 0 || Height <= 0; }
    std::uint8_t* Pixel(int x, int y) { return &Pixels[(std::size_t(y) * Width + x) * 4]; }
    const std::uint8_t* Pixel(int x, int y) const { return &Pixels[(std::size_t(y) * Width + x) * 4]; }
};

struct TDecodedImage {
    TImageFormat Format = TImageFormat::Unknown;
    // The first image of the file. For a GIF this is the first image's own
    // rectangle, which sits at (Left, Top) on a screen of ScreenWidth x
    // ScreenHeight; for every other format the screen is the image.
    TRasterImage Image;
    int Left = 0;
    int Top = 0;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
};

struct TGifFrameInfo {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int DelayCs = 0;            // hundredths of a second, from the control extension
    int TransparentIndex = -1;  // -1 when none
};

struct TImageInfo {
    TImageFormat Format = TImageFormat::Unknown;
    int Width = 0;  // GIF: the logical screen
    int Height = 0;
    int FrameCount = 0;  // images in the file; 1 for single-image formats
    std::vector<TGifFrameInfo> GifFrames;
};

// Decodes the first image; raises EInvalidGraphic for unknown, corrupt,
// truncated or oversized data.
TDecodedImage DecodeImage(std::string_view bytes);
// Size and image count without decoding pixels (GIF image data is skipped,
// not decompressed); raises EInvalidGraphic like DecodeImage.
TImageInfo ReadImageInfo(std::string_view bytes);

// Encoders return the whole file. JPEG and 24-bit BMP have no alpha: pixels
// are laid over `background` (0xRRGGBB) first. GIF reduces colours to a
// palette of at most 256 entries; fully transparent pixels stay transparent.
std::string EncodePng(const TRasterImage& image);
// The same from rows that `row` writes (straight RGBA, width pixels) one at
// a time, so no raster of the whole image is needed.
std::string EncodePngRows(int width, int height, const std::function<void(int y, std::uint8_t* rgba)>& row);
std::string EncodeJpeg(const TRasterImage& image, int quality = 90, std::uint32_t background = 0xFFFFFF);
std::string EncodeBmp(const TRasterImage& image, bool withAlpha = false, std::uint32_t background = 0xFFFFFF);
std::string EncodeTiff(const TRasterImage& image);
std::string EncodeGif(const TRasterImage& image);
std::string EncodeImage(const TRasterImage& image, TImageFormat format, int jpegQuality = 90);

}  // namespace qor
