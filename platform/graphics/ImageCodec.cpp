/*
 * Routes image bytes to the codec of their format and holds the checks the codecs share. Decoding
 * and reading of image facts both start with DetectImageFormat, which looks at leading bytes
 * alone, and then pass the untouched input to one codec; encoding switches on the format the
 * caller asks for. Size limits and raster consistency are tested by the helpers in the codec
 * namespace, which report through Fail as EInvalidGraphic. Nothing is kept between calls.
 */
#include "platform/graphics/ImageCodec.h"

#include <cstring>

#include "platform/graphics/CodecDetail.h"

namespace qor {

namespace codec {

// Takes 64-bit sizes so that a 32-bit header field arrives without wrapping into a negative
// number. Both limits apply: 16384 x 1525 is 24,985,600 pixels and passes, 16384 x 1526 is
// 25,001,984 and fails.
void CheckImageSize(std::string_view format, std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) Fail(format, "image has no pixels");
    if (width > kMaxImageSide || height > kMaxImageSide ||
        std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels)
        Fail(format, "image is larger than " + std::to_string(kMaxImageSide) + " pixels a side or " +
                         std::to_string(kMaxImagePixels) + " pixels in all");
}

// Always throws, and callers rely on that to stop. The text reads like "JPEG image: too many
// scans".
void Fail(std::string_view format, std::string_view what) {
    std::string message(format);
    message += " image: ";
    message += what;
    throw EInvalidGraphic(std::move(message));
}

// The raster's fields are public, so size and buffer can drift apart. Encoders index by Width and
// Height, hence the exact match: 2 x 3 pixels need 24 bytes.
void CheckRaster(std::string_view format, const TRasterImage& image) {
    CheckImageSize(format, image.Width, image.Height);
    if (image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height) * 4)
        Fail(format, "pixel buffer does not match the image size");
}

}  // namespace codec

// The check runs before the allocation, because a negative size cast to size_t would ask for a
// huge buffer.
TRasterImage::TRasterImage(int width, int height) {
    codec::CheckImageSize("Raster", width, height);
    Width = width;
    Height = height;
    Pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
}

TImageFormat DetectImageFormat(std::string_view b) {
    auto starts = [&](std::string_view magic) {
        return b.size() >= magic.size() && b.substr(0, magic.size()) == magic;
    };
    if (starts("GIF87a") || starts("GIF89a")) return TImageFormat::Gif;
    if (starts("\x89PNG\r\n\x1a\n")) return TImageFormat::Png;
    if (starts("\xFF\xD8\xFF")) return TImageFormat::Jpeg;
    // Two letters are a weak signature, so the 14 bytes of a BMP file header must be there as
    // well.
    if (starts("BM") && b.size() >= 14) return TImageFormat::Bmp;
    // The explicit length 4 keeps the zero byte in the signature. Without it the view would stop
    // there, and plain text starting with "MM" would pass as TIFF.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return TImageFormat::Tiff;
    return TImageFormat::Unknown;
}

std::string_view ImageFormatExtension(TImageFormat format) {
    switch (format) {
        case TImageFormat::Gif:
            return "gif";
        case TImageFormat::Jpeg:
            return "jpg";
        case TImageFormat::Png:
            return "png";
        case TImageFormat::Bmp:
            return "bmp";
        case TImageFormat::Tiff:
            return "tif";
        case TImageFormat::Unknown:
            break;
    }
    // Also reached by a value outside the enumeration, as the switch has no default.
    return {};
}

std::string_view ImageFormatMimeType(TImageFormat format) {
    switch (format) {
        case TImageFormat::Gif:
            return "image/gif";
        case TImageFormat::Jpeg:
            return "image/jpeg";
        case TImageFormat::Png:
            return "image/png";
        case TImageFormat::Bmp:
            return "image/bmp";
        case TImageFormat::Tiff:
            return "image/tiff";
        case TImageFormat::Unknown:
            break;
    }
    return "application/octet-stream";
}

TDecodedImage DecodeImage(std::string_view bytes) {
    switch (DetectImageFormat(bytes)) {
        case TImageFormat::Gif:
            return codec::DecodeGif(bytes);
        case TImageFormat::Png:
            return codec::DecodePng(bytes);
        case TImageFormat::Jpeg:
            return codec::DecodeJpeg(bytes);
        case TImageFormat::Bmp:
            return codec::DecodeBmp(bytes);
        case TImageFormat::Tiff:
            return codec::DecodeTiff(bytes);
        case TImageFormat::Unknown:
            break;
    }
    // Empty input ends here too, since no signature matches it.
    throw EInvalidGraphic("Unknown image format");
}

TImageInfo ReadImageInfo(std::string_view bytes) {
    switch (DetectImageFormat(bytes)) {
        case TImageFormat::Gif:
            return codec::ReadGifInfo(bytes);
        case TImageFormat::Png:
            return codec::ReadPngInfo(bytes);
        case TImageFormat::Jpeg:
            return codec::ReadJpegInfo(bytes);
        case TImageFormat::Bmp:
            return codec::ReadBmpInfo(bytes);
        case TImageFormat::Tiff:
            return codec::ReadTiffInfo(bytes);
        case TImageFormat::Unknown:
            break;
    }
    throw EInvalidGraphic("Unknown image format");
}

std::string EncodeImage(const TRasterImage& image, TImageFormat format, int jpegQuality) {
    switch (format) {
        case TImageFormat::Gif:
            return EncodeGif(image);
        case TImageFormat::Png:
            return EncodePng(image);
        case TImageFormat::Jpeg:
            return EncodeJpeg(image, jpegQuality);
        case TImageFormat::Bmp:
            // Uses the defaults of EncodeBmp: 24 bits without alpha, laid over white. Call
            // EncodeBmp directly to keep alpha.
            return EncodeBmp(image);
        case TImageFormat::Tiff:
            return EncodeTiff(image);
        case TImageFormat::Unknown:
            break;
    }
    throw EInvalidGraphic("Cannot encode an image of unknown format");
}

}  // namespace qor
