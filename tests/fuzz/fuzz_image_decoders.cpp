// The picture decoders on arbitrary bytes: the image adapter must decode or
// raise EInvalidGraphic; the drawing layer's images, the picture type and the
// header size readers must never raise at all.
//
// The first byte chooses a format whose magic is put before the rest, so that
// every decoder sees forged and truncated files of its own kind (0: the bytes
// as they are).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/IWAdvSmoothGDIP.h"

namespace {

using namespace qor;

const std::array<std::string_view, 6> kMagic = {
    "", "GIF89a", "\x89PNG\r\n\x1a\n", "\xFF\xD8\xFF", "BM", std::string_view("II*\0", 4),
};

// Pictures up to this many pixels are also drawn scaled and encoded.
constexpr std::uint64_t kDrawnPixels = 256 * 256;

void Draw(TGPImage& image) {
    const std::uint64_t pixels = std::uint64_t(image.GetWidth()) * image.GetHeight();
    if (pixels == 0 || pixels > kDrawnPixels) return;
    TGPBitmap target(17, 13);
    TGPGraphics g(&target);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.DrawImageRect(&image, 1, 1, 15, 11);
    const TGPTextureBrush tiles(&image);
    g.FillEllipse(&tiles, 0.0f, 0.0f, 17.0f, 13.0f);
    TMemoryStream png;
    image.Save(&png, FindEncoderClsid(itGIF));
}

void ReadSizes(const std::string& bytes) {
    TStringStream stream(bytes);
    std::uint16_t w = 0, h = 0;
    ReadJpegImageSize(stream, w, h);
    ReadPngImageSize(stream, w, h);
    ReadGifImageSize(stream, w, h);
    ReadBmpImageSize(stream, w, h);
    ReadTiffImageSize(stream, w, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string bytes(kMagic[data[0] % kMagic.size()]);
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const TImageInfo info = ReadImageInfo(bytes);
        const TDecodedImage decoded = DecodeImage(bytes);
        if (decoded.Image.Width > kMaxImageSide || info.Width > kMaxImageSide) __builtin_trap();
    } catch (const EInvalidGraphic&) {
    }
    // From here on nothing may raise: failures are statuses and empty
    // pictures.
    TStringStream stream(bytes);
    TGPBitmap image(&stream);
    Draw(image);
    ReadSizes(bytes);
    TStringStream again(bytes);
    TAdvGDIPPicture picture;
    picture.LoadFromStream(&again);
    picture.GetImageSizesFromFileName("fuzz.tiff");
    picture.GetImageSizes();
    return 0;
}
