#pragma once
// What the drawing objects of the server-drawn controls share: the version
// text of a packed version number and the encoding of a drawn bitmap.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/IWAdvSmoothGDIP.h"

namespace qor {

// The four bytes of the number, most significant first, joined by ".".
std::string VersionText(std::uint32_t versionNr);

// Draws into a new, fully transparent 32-bit ARGB bitmap of width x height
// and encodes it into the file with the encoder of the type. A type without
// an encoder leaves the file as it was and answers the failing status.
Status SaveDrawingToImage(const std::string& Filename, int width, int height, TImageType ImageType,
                          int ImageQualityPercentage, const std::function<void(TGPBitmap& bitmap)>& draw);

}  // namespace qor
