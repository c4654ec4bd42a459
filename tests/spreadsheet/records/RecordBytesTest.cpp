/*
 * Exercises the helpers that read and write little-endian fields in raw record bytes, the counters
 * kept in such fields, and the decoding of text structures. The tests work on small local buffers,
 * so the expected offsets and bytes can be worked out by hand. A counter change that is refused
 * must throw and leave the field as it was. Text structures that run past the size given for their
 * block must throw instead of being read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/RecordBytes.h"

namespace qor {
namespace {

TEST(qvoiwXlsMessages, WordsAndCardinalsAreLittleEndianAtAnyPosition) {
    std::vector<std::uint8_t> b(9, 0xEE);
    SetWord(b.data(), 1, 0x1234);
    SetCardinal(b.data(), 3, 0xA1B2C3D4);
    EXPECT_EQ(std::vector<std::uint8_t>({0xEE, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xEE, 0xEE}), b);
    EXPECT_EQ(0x1234, GetWord(b.data(), 1));
    EXPECT_EQ(0xA1B2C3D4u, GetCardinal(b.data(), 3));
    // Offset 2 straddles the two fields: 0x12 from the word is the low byte and 0xD4 from the
    // cardinal the high one.
    EXPECT_EQ(0xD412, GetWord(b.data(), 2));
}

TEST(qvoiwXlsMessages, BoundedCountersStopAtTheirLimitAndKeepTheField) {
    std::uint8_t b[4] = {0xFF, 0xFF, 250, 0};
    try {
        IncWord(b, 0, 1, 65535);
        FAIL();
    } catch (const EExcelException& e) {
        // The message gives the count that would have been reached, 65535 + 1, not the one in the
        // field.
        EXPECT_EQ("Too many entries for this kind of record (65536 out of a maximum of 65535)", e.Message());
    }
    EXPECT_EQ(65535, GetWord(b, 0));
    // Both limits are inclusive: this step lands exactly on 0 and is accepted.
    IncWord(b, 0, -65535, 65535);
    EXPECT_EQ(0, GetWord(b, 0));
    EXPECT_THROW(IncWord(b, 0, -1, 65535), EExcelException);  // below 0
    EXPECT_EQ(0, GetWord(b, 0));

    IncByte(b, 2, 5, 255);
    EXPECT_EQ(255, b[2]);
    EXPECT_THROW(IncByte(b, 2, 1, 255), EExcelException);
    EXPECT_EQ(255, b[2]);
    EXPECT_EQ(0, b[3]);  // neighbour untouched

    std::uint16_t w = 10;
    IncWordLimited(w, 5, 20);
    EXPECT_EQ(15, w);
    EXPECT_THROW(IncWordLimited(w, 6, 20), EExcelException);
    EXPECT_EQ(15, w);
}

TEST(qvoiwXlsMessages, ClampedAndUnboundedCounters) {
    struct Case {
        std::uint16_t start;
        std::int32_t delta, max, min;
        std::uint16_t expect;
    };
    // 90 + 20 = 110 is cut to 100 and 5 - 10 = -5 is raised to 2, without an exception.
    for (const Case& c : {Case{10, 5, 100, 0, 15}, Case{90, 20, 100, 0, 100}, Case{5, -10, 100, 2, 2},
                          Case{5, -3, 100, 2, 2}, Case{5, -2, 100, 2, 3}}) {
        std::uint16_t v = c.start;
        IncWordClamped(v, c.delta, c.max, c.min);
        EXPECT_EQ(c.expect, v) << c.start << " + " << c.delta;
    }
    std::uint8_t b[4];
    SetCardinal(b, 0, 0xFFFFFFFF);
    // This counter has no limit and wraps at 32 bits: 0xFFFFFFFF + 2 gives 1.
    IncCardinal(b, 0, 2);
    EXPECT_EQ(1u, GetCardinal(b, 0));
    IncCardinal(b, 0, -1);
    EXPECT_EQ(0u, GetCardinal(b, 0));
}

TEST(qvoiwXlsMessages, TextStructureSizesAndDecoding) {
    // 16-bit count 3, flags 0x09 (16-bit characters with runs), 2 runs.
    const std::vector<std::uint8_t> rich = {3, 0, 0x09, 2, 0, 'a', 0, 0x3B, 0x04, 'c', 0, 0, 0, 1, 0, 2, 0, 3, 0};
    // 2 bytes of count, 1 of flags, 2 of run count, 3 * 2 of characters and 2 * 4 of runs make 19.
    EXPECT_EQ(19u, GetStrLen(true, rich.data(), 0, false, 0));
    std::uint64_t n = 0;
    std::u16string s;
    ReadStr(true, rich.data(), 0, n, s, 0, false, rich.size());
    EXPECT_EQ(19u, n);
    EXPECT_EQ(std::u16string(u"a\u043Bc"), s);

    // 8-bit count, compressed characters above 127, extension block.
    const std::vector<std::uint8_t> ext = {2, 0x04, 3, 0, 0, 0, 0xE9, 0xFF, 9, 9, 9};
    ReadStr(false, ext.data(), 0, n, s, 0, false, ext.size());
    // 1 + 1 + 4 + 2 + 3: the extension bytes count in the size but do not reach the text.
    EXPECT_EQ(11u, n);
    EXPECT_EQ(std::u16string(u"\u00E9\u00FF"), s);

    // Count given by the caller: the position is at the flags byte.
    const std::vector<std::uint8_t> given = {0x00, 'x', 'y', 'z'};
    ReadStr(false, given.data(), 0, n, s, 3, true, given.size());
    EXPECT_EQ(4u, n);
    EXPECT_EQ(u"xyz", s);
}

TEST(qvoiwXlsMessages, TextStructureBeyondItsBlockIsRejected) {
    const std::vector<std::uint8_t> cut = {5, 0, 0x01, 'a', 0};  // 5 wide chars announced, 1 present
    std::uint64_t n = 0;
    std::u16string s;
    EXPECT_THROW(ReadStr(true, cut.data(), 0, n, s, 0, false, cut.size()), EExcelException);
    EXPECT_THROW(GetStrLen(true, cut.data(), 0, false, 0, cut.size()), EExcelException);
    const std::vector<std::uint8_t> hugeExt = {1, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'a'};
    // The sum must not be taken in 32 bits: 7 + 0xFFFFFFFF would wrap to 6 and seem to fit the 7
    // bytes.
    EXPECT_THROW(GetStrLen(false, hugeExt.data(), 0, false, 0, hugeExt.size()), EExcelException);
    EXPECT_THROW(GetStrLen(false, hugeExt.data(), 7, false, 0, hugeExt.size()), EExcelException);
}

TEST(qvoiwXlsMessages, EightAndSixteenBitConversions) {
    const std::u16string t = u"A\u00E9\u20AC";
    EXPECT_TRUE(IsWide(t));
    EXPECT_FALSE(IsWide(u"A\u00FF"));
    EXPECT_FALSE(IsWide(u""));
    EXPECT_EQ(std::string("A\xE9\xAC"), WideToCompressed(t));  // low bytes kept
    std::uint8_t b[4] = {0, 0, 0, 0};
    CompressStr(t, b, 1);
    EXPECT_EQ(0, b[0]);
    EXPECT_EQ('A', b[1]);
    EXPECT_EQ(0xE9, b[2]);
    // Unlike WideToCompressed, which keeps the low byte 0xAC of U+20AC, CompressStr puts a
    // question mark.
    EXPECT_EQ('?', b[3]);  // above 255
    EXPECT_EQ(std::u16string(u"\u00E9\u0000z", 3), CompressedToWide(std::string("\xE9\0z", 3)));
}

}  // namespace
}  // namespace qor
