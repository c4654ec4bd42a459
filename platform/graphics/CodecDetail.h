#pragma once
// Helpers shared by the codec sources of the image adapter; not for callers.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/graphics/ImageCodec.h"

namespace qor::codec {

// Raises EInvalidGraphic when a size read from a file is not a picture we
// accept (zero, negative or beyond the caps).
void CheckImageSize(std::string_view format, std::int64_t width, std::int64_t height);

[[noreturn]] void Fail(std::string_view format, std::string_view what);

// Straight-alpha pixel laid over an opaque background (0xRRGGBB).
inline void OverBackground(const std::uint8_t* rgba, std::uint32_t background, std::uint8_t out[3]) {
    const unsigned a = rgba[3];
    const unsigned bg[3] = {(background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF};
    for (int c = 0; c < 3; ++c) out[c] = std::uint8_t((rgba[c] * a + bg[c] * (255 - a) + 127) / 255);
}

// The result of a format that holds one image and no screen of its own:
// the screen is the image.
inline TDecodedImage SingleImage(TImageFormat format, TRasterImage image) {
    TDecodedImage result;
    result.Format = format;
    result.Image = std::move(image);
    result.ScreenWidth = result.Image.Width;
    result.ScreenHeight = result.Image.Height;
    return result;
}
inline TImageInfo SingleImageInfo(TImageFormat format, int width, int height) {
    TImageInfo info;
    info.Format = format;
    info.Width = width;
    info.Height = height;
    info.FrameCount = 1;
    return info;
}

TDecodedImage DecodeGif(std::string_view bytes);
TImageInfo ReadGifInfo(std::string_view bytes);
TDecodedImage DecodePng(std::string_view bytes);
TImageInfo ReadPngInfo(std::string_view bytes);
TDecodedImage DecodeJpeg(std::string_view bytes);
TImageInfo ReadJpegInfo(std::string_view bytes);
TDecodedImage DecodeBmp(std::string_view bytes);
TImageInfo ReadBmpInfo(std::string_view bytes);
TDecodedImage DecodeTiff(std::string_view bytes);
TImageInfo ReadTiffInfo(std::string_view bytes);

}  // namespace qor::codec

namespace qor::codec {
// Raises EInvalidGraphic when a raster handed to an encoder is inconsistent.
void CheckRaster(std::string_view format, const TRasterImage& image);
}  // namespace qor::codec
