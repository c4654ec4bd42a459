// Pictures into store entries and back: digests, entry layout, deflated
// metafiles, and the digest stream itself.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

#include "spreadsheet/drawings/Md5Stream.h"
#include "spreadsheet/drawings/PictureStore.h"
#include "tests/spreadsheet/drawings/DrawingTestUtil.h"

namespace qor {
namespace {

using testxls::Bytes;

// The high half of each byte is written first, so 0xD4 becomes "d4", and the result can be
// compared with the usual printed form of an MD5 digest.
std::string HexOf(const TMd5Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : d) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// One stream object serves all four cases, so a case passes only if the digest before it left a
// clean start. The empty text makes no Write call at all and must still give a digest.
TEST(TMd5Stream, DigestsOfKnownTextsAndRestartAfterEachDigest) {
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                 {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"}};
    TMd5Stream s;
    for (const Case& c : cases) {
        // Written in uneven pieces: the digest does not depend on them.
        for (std::size_t i = 0; i < c.text.size(); i += 37)
            s.Write(c.text.data() + i, static_cast<int64_t>(std::min<std::size_t>(37, c.text.size() - i)));
        // Position counts the bytes written since the last digest. It has to be checked before
        // GetDigest, which sets it back to 0.
        EXPECT_EQ(s.Position(), static_cast<int64_t>(c.text.size()));
        EXPECT_EQ(HexOf(s.GetDigest()), c.digest) << c.text.substr(0, 20);
        EXPECT_EQ(s.Position(), 0);
    }
    char buf[4];
    // The stream takes data but gives none back: a read returns 0 bytes, and a seek to an offset
    // other than the current one raises an error.
    EXPECT_EQ(s.Read(buf, 4), 0);
    EXPECT_THROW(s.Seek(3, soBeginning), EStreamError);
}

TEST(GraphicToBSE, RasterEntryLayoutAndByteIdenticalReadBack) {
    struct Case {
        TXlsImgTypes type;
        std::uint8_t winType;
        std::uint16_t blipId, instance;
    } cases[] = {{xli_Jpeg, 5, 0xF01D, 0x46A}, {xli_Png, 6, 0xF01E, 0x6E0}};
    for (const Case& c : cases) {
        // Both cases get their bytes from the same helper, so the type in the entry has to follow
        // the type argument.
        const Bytes pic = testxls::JpegBytes(300, static_cast<std::uint8_t>(c.winType));
        auto bse = GraphicToBSE(pic, c.type, nullptr, nullptr);
        ASSERT_TRUE(bse->Loaded());
        EXPECT_EQ(bse->Pre, c.winType * 16 + 2);
        // Layout for a picture of n bytes: 36 bytes of entry, an 8-byte picture header, a 16-byte
        // digest, one tag byte, then the picture. The total is n + 61.
        EXPECT_EQ(bse->TotalDataSize, static_cast<std::int32_t>(44 + 16 + 1 + pic.size()));
        const Bytes& d = bse->Data;
        EXPECT_EQ(d[0], c.winType);
        EXPECT_EQ(d[1], 4);
        // The digest covers the picture bytes alone, without headers or tag. It is stored twice,
        // in the entry at offset 2 and in front of the picture at offset 44, and the two must
        // agree.
        const TMd5Digest md5 = Md5Of(pic.data(), pic.size());
        EXPECT_EQ(0, std::memcmp(d.data() + 2, md5.data(), 16));
        EXPECT_EQ(GetWord(d.data(), 18), 0x00FF);
        // This length includes the 8-byte picture header, while the one at offset 40 counts only
        // what follows that header. For n picture bytes they are n + 25 and n + 17.
        EXPECT_EQ(GetCardinal(d.data(), 20), 16 + 1 + pic.size() + 8);
        EXPECT_EQ(GetCardinal(d.data(), 24), 0u);  // no user yet
        // The instance fills the upper 12 bits and the low four stay zero: 0x46A is stored as
        // 0x46A0.
        EXPECT_EQ(GetWord(d.data(), 36), c.instance << 4);
        EXPECT_EQ(GetWord(d.data(), 38), c.blipId);
        EXPECT_EQ(GetCardinal(d.data(), 40), 16 + 1 + pic.size());
        EXPECT_EQ(0, std::memcmp(d.data() + 44, md5.data(), 16));
        EXPECT_EQ(d[60], 0xFF);
        TXlsImgTypes back = xli_Unknown;
        EXPECT_EQ(bse->GraphicBytes(back), pic);
        EXPECT_EQ(back, c.type);
    }
}

// The bitmap goes in without a file header, and GraphicBytes puts a 14-byte one in front of the
// unchanged data when it is read back.
TEST(GraphicToBSE, BitmapGetsAFileHeaderReadersCanUse) {
    const Bytes dib = EmptyBitmap();
    auto bse = GraphicToBSE(dib, xli_Bmp, nullptr, nullptr);
    TXlsImgTypes t = xli_Unknown;
    const Bytes file = bse->GraphicBytes(t);
    EXPECT_EQ(t, xli_Bmp);
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(GetCardinal(file.data(), 2), file.size());
    // 40-byte header and two palette entries before the pixels.
    EXPECT_EQ(GetCardinal(file.data(), 10), 14u + 40 + 8);
    EXPECT_EQ(Bytes(file.begin() + 14, file.end()), dib);
}

// Builds a 62-byte picture: the 22-byte placeable header and 40 bytes of filler. The filler is not
// made of real metafile records, so these tests rely on the body being carried through without
// being parsed.
Bytes PlaceableWmf() {
    Bytes b(22 + 40, 0);
    const std::uint8_t key[4] = {0xD7, 0xCD, 0xC6, 0x9A};
    std::memcpy(b.data(), key, 4);
    SetWord(b.data(), 6, 0xFFF6);  // left -10: stored as its low 16 bits
    SetWord(b.data(), 8, 20);
    SetWord(b.data(), 10, 1000);
    SetWord(b.data(), 12, 500);
    // Units per inch. The entry doesn't keep this value and the rebuilt header assumes 1440, so
    // any other number here would break the byte-for-byte comparison after reading back.
    SetWord(b.data(), 14, 1440);
    // The checksum is the XOR of the ten words at offsets 0 to 18, so it must be computed after
    // all of them are set. It goes into the word right behind them.
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= GetWord(b.data(), 2 * i);
    SetWord(b.data(), 20, sum);
    for (std::size_t i = 22; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i % 5);
    return b;
}

TEST(GraphicToBSE, PlaceableWmfIsDeflatedWithoutItsHeader) {
    const Bytes wmf = PlaceableWmf();
    auto bse = GraphicToBSE(wmf, xli_Wmf, nullptr, nullptr);
    const Bytes& d = bse->Data;
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(GetWord(d.data(), 38), 0xF01B);
    // The metafile header starts behind the digest, at offset 60, with no tag byte between them as
    // raster pictures have. It is 34 bytes long, and the deflated data follows.
    const std::uint8_t* mh = d.data() + 44 + 16;
    // The stated size is that of the whole picture, 62 bytes, although the deflated stream holds
    // only the 40 bytes behind the placeable header.
    EXPECT_EQ(GetCardinal(mh, 0), wmf.size());
    // The 16-bit left edge of -10 is widened without its sign, giving 0x0000FFF6 and not
    // 0xFFFFFFF6.
    EXPECT_EQ(GetCardinal(mh, 4), 0xFFF6u);
    EXPECT_EQ(GetCardinal(mh, 8), 20u);
    EXPECT_EQ(GetCardinal(mh, 12), 1000u);
    EXPECT_EQ(GetCardinal(mh, 16), 500u);
    EXPECT_EQ(GetCardinal(mh, 20), 0x00FFF018u);
    EXPECT_EQ(GetCardinal(mh, 24), 0x00FFF018u);
    EXPECT_EQ(mh[32], 0);
    EXPECT_EQ(mh[33], 0xFE);
    const std::uint32_t zsize = GetCardinal(mh, 28);
    EXPECT_EQ(44 + 16 + 34 + zsize, d.size());
    // zlib itself inflates the stored stream to the picture after byte 22.
    Bytes inflated(wmf.size());
    // On entry n is the room in the buffer; uncompress changes it to the number of bytes produced.
    // The buffer has 62 bytes and 40 are used, so it is cut to n before the comparison.
    uLongf n = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &n, mh + 34, zsize), Z_OK);
    inflated.resize(n);
    EXPECT_EQ(inflated, Bytes(wmf.begin() + 22, wmf.end()));
    // Read back: the placeable header rebuilt (inch unknown: 1440).
    TXlsImgTypes t = xli_Unknown;
    EXPECT_EQ(bse->GraphicBytes(t), wmf);
    EXPECT_EQ(t, xli_Wmf);
}

// An EMF keeps its own header inside the stored data, so reading back needs nothing rebuilt. Its
// bounds are copied as they are, and its size comes from the frame: 2100 - 100 = 2000 hundredths
// of a millimetre wide, times 360 is 720000 EMU.
TEST(GraphicToBSE, EmfSizeInEmuIsItsFrameTimes360) {
    Bytes emf(88, 0);
    SetCardinal(emf.data(), 0, 1);
    for (int i = 0; i < 4; ++i) SetCardinal(emf.data(), 8 + 4 * i, static_cast<std::uint32_t>(i * 10));
    SetCardinal(emf.data(), 24, 100);  // frame in 0.01 mm
    SetCardinal(emf.data(), 28, 200);
    SetCardinal(emf.data(), 32, 2100);
    SetCardinal(emf.data(), 36, 1200);
    auto bse = GraphicToBSE(emf, xli_Emf, nullptr, nullptr);
    const std::uint8_t* mh = bse->Data.data() + 60;
    EXPECT_EQ(GetCardinal(mh, 4), 0u);
    EXPECT_EQ(GetCardinal(mh, 16), 30u);
    EXPECT_EQ(GetCardinal(mh, 20), 2000u * 360);
    EXPECT_EQ(GetCardinal(mh, 24), 1000u * 360);
    TXlsImgTypes t = xli_Unknown;
    EXPECT_EQ(bse->GraphicBytes(t), emf);
    EXPECT_EQ(t, xli_Emf);
}

TEST(GraphicToBSE, ShortOrDamagedEntriesRaiseTheEngineError) {
    TXlsImgTypes t;
    // Fifty zero bytes reach past the picture header at 36 to 43 but end inside the digest at 44
    // to 59, so no picture data is there to read.
    EXPECT_THROW(BlipToGraphic(Bytes(50, 0), t), EExcelException);
    // A metafile whose deflated data is damaged.
    auto bse = GraphicToBSE(PlaceableWmf(), xli_Wmf, nullptr, nullptr);
    // Works on a copy, because the intact entry is needed again for the size case below.
    Bytes d = bse->Data;
    // Damage starts at offset 94, behind the metafile header, so all the headers stay valid and
    // the failure has to come from inflating.
    for (std::size_t i = 44 + 16 + 34; i < d.size(); ++i) d[i] ^= 0x5A;
    EXPECT_THROW(BlipToGraphic(d, t), EExcelException);
    // A stated size far beyond what the data can inflate to is not believed.
    d = bse->Data;
    // Offset 60 holds the uncompressed size, 62 for this picture. The call must still succeed, so
    // the value can't be a reason to refuse the entry.
    SetCardinal(d.data(), 60, 0xFFFFFFF0u);
    EXPECT_NO_THROW(BlipToGraphic(d, t));
}

}  // namespace
}  // namespace qor
