#pragma once
// Picture bytes to a picture-store entry and back: the entry is identified by
// the MD5 digest of the bytes; metafiles are kept deflated, raster pictures
// as they are.
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/drawings/DrawingRecords.h"

namespace qor {

// Size of the entry header before the blip record, and of the metafile
// header inside a metafile blip.
inline constexpr std::size_t BSEHeaderSize = 36;
inline constexpr std::size_t MetafileHeaderSize = 34;

// What a picture-store entry of a picture holds: made first, as all that
// can refuse a picture is refused here, before the drawing changes.
struct TPictureBlip {
    TEscherRecordHeader Header;
    std::vector<std::uint8_t> EntryHeader;  // the entry's header and the blip's
    std::vector<std::uint8_t> Blip;
};
TPictureBlip MakePictureBlip(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType);
// A new, loaded entry whose parent is the workbook's picture store (not yet
// in its list).
std::unique_ptr<TEscherBSERecord> BlipToBSE(const TPictureBlip& Blip, TEscherDwgGroupCache* DwgGroupCache,
                                            TEscherDwgCache* DwgCache);
std::unique_ptr<TEscherBSERecord> GraphicToBSE(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType,
                                               TEscherDwgGroupCache* DwgGroupCache, TEscherDwgCache* DwgCache);

// The picture held by an entry's data: raster bytes as stored (a bitmap gets
// its file header back), metafiles inflated (a placeable metafile gets its
// header back). An entry too short for its blip raises "Error processing
// Escher record".
std::vector<std::uint8_t> BlipToGraphic(const std::vector<std::uint8_t>& BSEData, TXlsImgTypes& DataType);

// zlib deflate at level 9 of a metafile (a placeable WMF header is left out);
// a zlib failure raises "Wmf file is invalid".
std::vector<std::uint8_t> DeflateMetafile(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType);

}  // namespace qor
