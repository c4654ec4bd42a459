/*
 * Converts pictures between plain image bytes and the form a drawing stores: an entry header, a
 * blip header, an MD5 digest and the picture data. MakePictureBlip builds these parts, keeping
 * raster data as given and deflating metafiles behind a small header, and BlipToBSE puts them into
 * a record. BlipToGraphic goes the other way and rebuilds the file headers that the stored form
 * lacks. Both directions rely on the same fixed offsets, with the blip's content starting at byte
 * 44, so a layout change must be made in both.
 */
#include "spreadsheet/drawings/PictureStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

struct TBlipKind {
    std::uint8_t WinType;
    std::uint16_t BlipId;
    std::uint16_t Instance;
    bool Metafile;
};

// WinType goes into the entry header, BlipId and Instance into the blip header. A type not listed
// takes the default row and is therefore stored as a metafile, through the same branch as EMF.
TBlipKind KindOf(TXlsImgTypes t) {
    switch (t) {
        case xli_Emf:
            return {2, 0xF01A, 0x3D4, true};
        case xli_Wmf:
            return {3, 0xF01B, 0x216, true};
        case xli_Jpeg:
            return {5, 0xF01D, 0x46A, false};
        case xli_Png:
            return {6, 0xF01E, 0x6E0, false};
        case xli_Bmp:
            return {7, 0xF01F, 0x7A8, false};
        default:
            return {1, 0xF019, 0x000, true};
    }
}

constexpr std::uint8_t PlaceableKey[4] = {0xD7, 0xCD, 0xC6, 0x9A};
constexpr std::size_t PlaceableHeaderSize = 22;
// Written as both sizes of every stored WMF. BlipToGraphic recognises the value as no real size
// and then uses 1440 units per inch.
constexpr std::uint32_t WmfEmuSize = 0x00FFF018;
constexpr std::uint32_t EmuPerInch = 914400;
constexpr std::size_t DeflateChunk = 2048;

bool IsPlaceable(const std::vector<std::uint8_t>& d) {
    return d.size() >= PlaceableHeaderSize && std::memcmp(d.data(), PlaceableKey, 4) == 0;
}

// A read past the end gives 0, here and in U16At, so a metafile too short for its header gets zero
// bounds instead of an error.
std::int32_t I32At(const std::vector<std::uint8_t>& d, std::size_t pos) {
    return pos + 4 <= d.size() ? static_cast<std::int32_t>(GetCardinal(d.data(), pos)) : 0;
}

std::uint16_t U16At(const std::vector<std::uint8_t>& d, std::size_t pos) {
    return pos + 2 <= d.size() ? GetWord(d.data(), pos) : 0;
}

}  // namespace

std::vector<std::uint8_t> DeflateMetafile(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType) {
    // A placeable WMF header is left out of the compressed data; BlipToGraphic rebuilds it. EMF
    // data is compressed whole.
    const std::size_t start = DataType != xli_Emf && IsPlaceable(Data) ? PlaceableHeaderSize : 0;
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) throw EExcelException(ErrWmfInvalid);
    std::vector<std::uint8_t> out;
    std::uint8_t buf[DeflateChunk];
    z.next_in = const_cast<Bytef*>(Data.data() + start);
    z.avail_in = static_cast<uInt>(Data.size() - start);
    try {
        while (z.avail_in > 0) {
            z.next_out = buf;
            z.avail_out = sizeof buf;
            if (deflate(&z, Z_NO_FLUSH) != Z_OK) throw EExcelException(ErrWmfInvalid);
            out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        }
        // One Z_FINISH call may not be enough, as output comes in pieces of at most 2048 bytes.
        // With 5000 bytes pending the rounds give 2048, 2048 and 904, and only Z_STREAM_END closes
        // the stream.
        for (;;) {
            z.next_out = buf;
            z.avail_out = sizeof buf;
            const int rc = deflate(&z, Z_FINISH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw EExcelException(ErrWmfInvalid);
            out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
            if (rc == Z_STREAM_END) break;
        }
    } catch (...) {
        // zlib's state is not freed by leaving the function, so it is released here before the
        // error goes on.
        deflateEnd(&z);
        throw;
    }
    if (deflateEnd(&z) != Z_OK) throw EExcelException(ErrWmfInvalid);
    return out;
}

TPictureBlip MakePictureBlip(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType) {
    const TBlipKind kind = KindOf(DataType);
    // The digest covers the data as given, including a placeable header that is later left out. It
    // opens the blip and is repeated in the entry header.
    const TMd5Digest digest = Md5Of(Data.data(), Data.size());

    std::vector<std::uint8_t> blip(digest.begin(), digest.end());
    if (!kind.Metafile) {
        // Raster data has one byte between digest and picture, which BlipToGraphic steps over.
        blip.push_back(0xFF);
        blip.insert(blip.end(), Data.begin(), Data.end());
    } else {
        std::uint8_t h[MetafileHeaderSize] = {};
        // This is the full size, with any placeable header counted. A WMF of 1022 bytes with such
        // a header inflates to 1000, and the missing 22 tell BlipToGraphic to rebuild it.
        SetCardinal(h, 0, static_cast<std::uint32_t>(Data.size()));
        if (DataType == xli_Wmf) {
            for (int i = 0; i < 4; ++i) SetCardinal(h, 4 + 4 * i, U16At(Data, 6 + 2 * i));
            SetCardinal(h, 20, WmfEmuSize);
            SetCardinal(h, 24, WmfEmuSize);
        } else {
            for (int i = 0; i < 4; ++i) SetCardinal(h, 4 + 4 * i, static_cast<std::uint32_t>(I32At(Data, 8 + 4 * i)));
            // The EMF frame is in hundredths of a millimetre, 360 EMU each: a width of 10000 gives
            // 3600000. The subtraction is done in 64 bits so that extreme bounds cannot overflow
            // it.
            const std::int64_t w = static_cast<std::int64_t>(I32At(Data, 32)) - I32At(Data, 24);
            const std::int64_t ht = static_cast<std::int64_t>(I32At(Data, 36)) - I32At(Data, 28);
            SetCardinal(h, 20, static_cast<std::uint32_t>(w * 360));
            SetCardinal(h, 24, static_cast<std::uint32_t>(ht * 360));
        }
        const std::vector<std::uint8_t> z = DeflateMetafile(Data, DataType);
        SetCardinal(h, 28, static_cast<std::uint32_t>(z.size()));
        // Zero marks the data as deflated; BlipToGraphic copies the bytes unchanged for any other
        // value.
        h[32] = 0;
        h[33] = 0xFE;
        blip.insert(blip.end(), h, h + MetafileHeaderSize);
        blip.insert(blip.end(), z.begin(), z.end());
    }
    // Keeps the record length, blip plus 44, within a signed 32-bit number.
    if (blip.size() > 0x7FFFFFFF - 44) throw EExcelException(ErrProcessingEscher);

    std::uint8_t bse[BSEHeaderSize] = {};
    bse[0] = kind.WinType;
    bse[1] = 4;
    std::memcpy(bse + 2, digest.data(), digest.size());
    SetWord(bse, 18, 0x00FF);
    // Each length covers a different span. For a 100-byte PNG the blip is 16 + 1 + 100 = 117: the
    // entry header states 125 with the 8-byte blip header, the blip header 117, and the record
    // header 161.
    SetCardinal(bse, 20, static_cast<std::uint32_t>(blip.size() + 8));
    std::uint8_t bh[8];
    SetWord(bh, 0, static_cast<std::uint16_t>(kind.Instance << 4));
    SetWord(bh, 2, kind.BlipId);
    SetCardinal(bh, 4, static_cast<std::uint32_t>(blip.size()));

    TPictureBlip p;
    p.Header = {static_cast<std::uint16_t>(kind.WinType * 16 + 2), EscherBSE,
                static_cast<std::int32_t>(blip.size() + 44)};
    p.EntryHeader.assign(bse, bse + BSEHeaderSize);
    p.EntryHeader.insert(p.EntryHeader.end(), bh, bh + sizeof bh);
    p.Blip = std::move(blip);
    return p;
}

std::unique_ptr<TEscherBSERecord> BlipToBSE(const TPictureBlip& Blip, TEscherDwgGroupCache* DwgGroupCache,
                                            TEscherDwgCache* DwgCache) {
    // The picture store becomes the record's parent when there is one, otherwise the parent is
    // null. The caller owns the record returned.
    TEscherContainerRecord* store = DwgGroupCache ? DwgGroupCache->BStore : nullptr;
    auto r = std::make_unique<TEscherBSERecord>(Blip.Header, DwgGroupCache, DwgCache, store);
    r->CopyFromData(Blip.EntryHeader.data(), Blip.EntryHeader.data() + BSEHeaderSize, Blip.Blip);
    return r;
}

std::unique_ptr<TEscherBSERecord> GraphicToBSE(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType,
                                               TEscherDwgGroupCache* DwgGroupCache, TEscherDwgCache* DwgCache) {
    return BlipToBSE(MakePictureBlip(Data, DataType), DwgGroupCache, DwgCache);
}

namespace {

TXlsImgTypes TypeOfBlip(std::uint8_t winType) {
    switch (winType) {
        case 2:
            return xli_Emf;
        case 3:
            return xli_Wmf;
        case 5:
            return xli_Jpeg;
        case 6:
            return xli_Png;
        case 7:
            return xli_Bmp;
        default:
            return xli_Unknown;
    }
}

std::vector<std::uint8_t> Inflate(const std::uint8_t* p, std::size_t n, std::size_t expected) {
    // No deflate stream grows more than about 1032 times; a larger stated
    // size is not believed.
    std::vector<std::uint8_t> out(std::min<std::size_t>(expected, n * 1032 + 64));
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EExcelException(ErrProcessingEscher);
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // All output must fit in this single call. Data that ends early or needs more room than the
    // buffer does not reach Z_STREAM_END and raises, while a shorter result is trimmed to what was
    // produced.
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw EExcelException(ErrProcessingEscher);
    out.resize(produced);
    return out;
}

}  // namespace

std::vector<std::uint8_t> BlipToGraphic(const std::vector<std::uint8_t>& BSEData, TXlsImgTypes& DataType) {
    // The shortest entry holds both headers and one digest, which makes the fixed reads at 0, 36
    // and 40 valid.
    if (BSEData.size() < 44 + 16) throw EExcelException(ErrProcessingEscher);
    DataType = TypeOfBlip(BSEData[0]);
    const std::uint16_t instance = static_cast<std::uint16_t>(GetWord(BSEData.data(), 36) >> 4);
    // The stated blip length is cut to the bytes present, so a damaged length cannot lead past the
    // end.
    const std::size_t blipEnd =
        std::min<std::size_t>(BSEData.size(), 44 + static_cast<std::size_t>(GetCardinal(BSEData.data(), 40)));
    // An odd instance carries a second identifier.
    std::size_t pos = 44 + 16 + ((instance & 1) ? 16 : 0);
    const bool raster = DataType == xli_Jpeg || DataType == xli_Png || DataType == xli_Bmp;
    if (raster) ++pos;
    // Without this check the unsigned subtraction for n would wrap to a huge length.
    if (pos > blipEnd) throw EExcelException(ErrProcessingEscher);
    const std::uint8_t* p = BSEData.data() + pos;
    const std::size_t n = blipEnd - pos;

    std::vector<std::uint8_t> out;
    if (raster) {
        if (DataType == xli_Bmp) {
            // Readers need the file header's size and pixel offset.
            std::uint8_t fh[14] = {'B', 'M'};
            std::uint32_t offBits = 14;
            // The pixel offset is the file header, info header, masks and palette together. An
            // 8-bit bitmap with a 40-byte header and a colour count of 0 has 256 entries of 4
            // bytes: 14 + 40 + 1024 = 1078. Compression 3 adds three 4-byte masks.
            if (n >= 16) {
                const std::uint32_t biSize = GetCardinal(p, 0);
                const std::uint16_t bits = n >= 16 ? GetWord(p, 14) : 0;
                std::uint32_t colors = n >= 36 ? GetCardinal(p, 32) : 0;
                if (colors == 0 && bits <= 8 && biSize >= 40) colors = 1u << bits;
                const std::uint32_t masks = biSize == 40 && n >= 20 && GetCardinal(p, 16) == 3 ? 12 : 0;
                offBits += biSize + masks + colors * (biSize >= 40 ? 4 : 3);
            }
            SetCardinal(fh, 2, static_cast<std::uint32_t>(14 + n));
            SetCardinal(fh, 10, offBits);
            out.assign(fh, fh + 14);
        }
        const std::size_t head = out.size();
        out.resize(head + n);
        if (n > 0) std::memcpy(out.data() + head, p, n);
        return out;
    }
    if (n < MetafileHeaderSize) throw EExcelException(ErrProcessingEscher);
    const std::uint32_t size = GetCardinal(p, 0);
    const std::uint32_t zsize =
        std::min<std::uint32_t>(GetCardinal(p, 28), static_cast<std::uint32_t>(n - MetafileHeaderSize));
    std::vector<std::uint8_t> pic;
    if (p[32] == 0)
        pic = Inflate(p + MetafileHeaderSize, zsize, size);
    else
        pic.assign(p + MetafileHeaderSize, p + MetafileHeaderSize + zsize);
    // Holds when the inflated data is at least 22 bytes short of the stated size, which is the
    // mark of a left-out header.
    if (DataType == xli_Wmf && pic.size() + PlaceableHeaderSize <= size) {
        // The placeable header left out when it was stored, rebuilt from
        // the bounds and the size.
        std::uint8_t h[PlaceableHeaderSize] = {};
        std::memcpy(h, PlaceableKey, 4);
        // Only the low 16 bits of each bound are kept, which restores negative values that were
        // widened without their sign.
        for (int i = 0; i < 4; ++i) SetWord(h, 6 + 2 * i, static_cast<std::uint16_t>(GetCardinal(p, 4 + 4 * i)));
        const std::int32_t width = static_cast<std::int16_t>(GetWord(h, 10)) - static_cast<std::int16_t>(GetWord(h, 6));
        const std::uint32_t cx = GetCardinal(p, 20);
        std::uint32_t inch = 1440;
        // Units per inch follow from the width in units and in EMU: 2880 units over 1828800 EMU
        // give 1440. A result that does not fit a nonzero 16-bit word leaves the default.
        if (cx != WmfEmuSize && cx != 0 && width > 0) {
            const std::uint64_t v = static_cast<std::uint64_t>(width) * EmuPerInch / cx;
            if (v >= 1 && v <= 0xFFFF) inch = static_cast<std::uint32_t>(v);
        }
        SetWord(h, 14, static_cast<std::uint16_t>(inch));
        // The header's last word is the XOR of the ten words before it, so it must be worked out
        // after the bounds and the inch value are set.
        std::uint16_t sum = 0;
        for (int i = 0; i < 10; ++i) sum ^= GetWord(h, 2 * i);
        SetWord(h, 20, sum);
        out.assign(h, h + PlaceableHeaderSize);
    }
    // For a metafile without a rebuilt header, out is still empty and the result is the picture
    // data alone.
    out.insert(out.end(), pic.begin(), pic.end());
    return out;
}

}  // namespace qor
