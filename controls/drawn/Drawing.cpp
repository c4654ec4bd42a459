/*
 * Prints packed version numbers and encodes a bitmap, once a caller's callback has drawn it, into
 * an image file.
 */
#include "controls/drawn/Drawing.h"

namespace qor {

std::string VersionText(std::uint32_t versionNr) {
    return std::to_string(versionNr >> 24) + "." + std::to_string((versionNr >> 16) & 0xFF) + "." +
           std::to_string((versionNr >> 8) & 0xFF) + "." + std::to_string(versionNr & 0xFF);
}

Status SaveDrawingToImage(const std::string& Filename, int width, int height, TImageType ImageType,
                          int ImageQualityPercentage, const std::function<void(TGPBitmap& bitmap)>& draw) {
    TGPBitmap bitmap(width, height, PixelFormat32bppARGB);
    // Drawing has to finish before Save, which encodes the bitmap as it stands.
    draw(bitmap);
    const TQualityEncoderParameters params(ImageQualityPercentage);
    const TGUID clsid = FindEncoderClsid(ImageType);
    return bitmap.Save(Filename, clsid, &params);
}

}  // namespace qor
