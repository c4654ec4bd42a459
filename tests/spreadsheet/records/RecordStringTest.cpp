/*
 * Checks TExcelString, the stored form of a text: a count of 1 or 2 bytes, option flags, the
 * characters in 8 or 16 bits, and optional formatting runs and a far-east block. A string is built
 * from a text, or read from a record and its CONTINUE records through a record pointer and a
 * position that the constructor moves forward. Expected bytes are written out by hand and compared
 * with what the string gives back.
 */
#include "spreadsheet/records/RecordString.h"

#include <gtest/gtest.h>

#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor::testxls {
namespace {

TEST(XlsExcelString, StoredFormOfTexts) {
    struct Case {
        TStrLenLength width;
        std::u16string text;
        bool forceWide;
        Bytes expected;
    } cases[] = {
        {2, u"abc", false, {0x03, 0x00, 0x00, 'a', 'b', 'c'}},
        {1, u"abc", true, {0x03, 0x01, 'a', 0, 'b', 0, 'c', 0}},
        {2, u"\u20AC1", false, {0x02, 0x00, 0x01, 0xAC, 0x20, '1', 0}},
        {1, u"\u00e9", false, {0x01, 0x00, 0xE9}},  // below 256: still 8-bit
        {2, u"", false, {0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // Without forceWide the characters decide: one above 255 makes the whole text 16-bit, so
        // the '1' after U+20AC takes two bytes as well.
        const TExcelString s(c.width, c.text, c.forceWide);
        EXPECT_EQ(s.ToBytes(), c.expected);
        EXPECT_EQ(s.TotalSize(), static_cast<std::int64_t>(c.expected.size()));
        EXPECT_EQ(Written([&](TXlsStream& st) { s.SaveToStream(st); }), c.expected);
        // Without the count.
        EXPECT_EQ(s.ToBytes(false), Bytes(c.expected.begin() + c.width, c.expected.end()));
        EXPECT_EQ(s.GetValue(), c.text);
    }
}

TEST(XlsExcelString, LengthLimits) {
    // 255 is the largest length a 1-byte count can hold, as 65535 is for 2 bytes; one character
    // more must be refused, not cut.
    const std::u16string t255(255, u'x'), t256(256, u'x');
    EXPECT_NO_THROW(TExcelString(1, t255, false));
    ExpectExcelError([&] { TExcelString(1, t256, false); }, "Invalid String record");
    EXPECT_EQ(TExcelString(2, t256, false).TotalSize(), 2 + 1 + 256);
    ExpectExcelError([&] { TExcelString(2, std::u16string(65536, u'x'), false); }, "Invalid String record");
    ExpectExcelError([&] { TExcelString(3, u"a", false).ToBytes(); }, "StrLenLength should be 1 or 2");
}

// A string with two runs and a far-east block, its characters split by a
// CONTINUE record that switches to 16-bit characters, and its runs and
// far-east block continued without option bytes.
TEST(XlsExcelString, ReadsRunsAndFarEastBlockAcrossContinueAndWritesThemBack) {
    // 0x0C announces runs (0x08) and a far-east block (0x04): 2 runs of 4 bytes and 3 far-east
    // bytes follow the 5 characters, of which two are here.
    const Bytes head = Cat({Le16(5), {0x0C}, Le16(2), Le32(3), {'a', 'b'}});
    // The leading 0x01 is the new option byte for the remaining characters. After them come 6 of
    // the 8 run bytes; the other 2 open the next record.
    const Bytes tail1 = Cat({{0x01}, {'c', 0, 0x3B, 0x04, 'e', 0}, {0, 0, 1, 0, 2, 0}});
    const Bytes tail2 = {5, 0, 0xF0, 0xF1, 0xF2};
    TBaseRecord r(0x00C1, head);
    r.AddContinue(std::make_unique<TContinueRecord>(tail1));
    r.Continue()->AddContinue(std::make_unique<TContinueRecord>(tail2));

    const TBaseRecord* cur = &r;
    std::size_t pos = 0;
    const TExcelString s(2, cur, pos);
    EXPECT_EQ(s.GetValue(), u"abc\u043Be");
    EXPECT_EQ(s.OptionFlags(), 0x0D);  // turned 16-bit on the way
    EXPECT_TRUE(s.HasRichText());
    EXPECT_TRUE(s.HasFarInfo());
    EXPECT_EQ(s.NumberRichTextFormats(), 2);
    EXPECT_EQ(s.RichTextFormats(), (Bytes{0, 0, 1, 0, 2, 0, 5, 0}));
    EXPECT_EQ(s.FarEastData(), (Bytes{0xF0, 0xF1, 0xF2}));
    // Both references end just after the string, in the second CONTINUE record, where a next
    // string would be read from.
    EXPECT_EQ(cur, r.Continue()->Continue());
    EXPECT_EQ(pos, tail2.size());
    // Written back in one piece, without the splits, and with 'a' and 'b' widened to match the
    // 16-bit flag.
    EXPECT_EQ(s.ToBytes(), Cat({Le16(5),
                                {0x0D},
                                Le16(2),
                                Le32(3),
                                {'a', 0, 'b', 0, 'c', 0, 0x3B, 0x04, 'e', 0},
                                {0, 0, 1, 0, 2, 0, 5, 0},
                                {0xF0, 0xF1, 0xF2}}));
    EXPECT_EQ(s.TotalSize(), 2 + 1 + 2 + 4 + 10 + 8 + 3);
}

TEST(XlsExcelString, ReadingPastTheRecordsFails) {
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"count cut", {0x05}},
        {"characters cut", {0x05, 0x00, 0x00, 'a', 'b'}},
        {"runs cut", Cat({Le16(1), {0x08}, Le16(3), {'a'}, Bytes(8, 0)})},
        {"far-east block larger than the data", Cat({Le16(1), {0x04}, Le32(0xFFFFFFF0), {'a'}})},
        {"16-bit character split", {0x02, 0x00, 0x01, 'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No CONTINUE record is attached, so data that runs out cannot go on elsewhere: three runs
        // need 12 bytes, for instance, and 8 are there.
        TBaseRecord r(0x00C1, c.data);
        const TBaseRecord* cur = &r;
        std::size_t pos = 0;
        ExpectExcelError([&] { TExcelString(2, cur, pos); }, "Error reading record");
    }
}

TEST(XlsExcelString, CompareOrdersByWidthOptionsThenCharacters) {
    const TExcelString a1(1, u"b", false), a2(2, u"a", false);
    // The width of the count decides before the characters do, although 'b' comes after 'a'.
    EXPECT_LT(a1.Compare(a2), 0);
    EXPECT_GT(TExcelString(2, u"a", true).Compare(TExcelString(2, u"b", false)), 0);      // options first
    EXPECT_LT(TExcelString(2, u"zz", false).Compare(TExcelString(2, u"aaa", false)), 0);  // shorter first
    EXPECT_EQ(TExcelString(2, u"abc", false).Compare(TExcelString(2, u"abc", false)), 0);
    // As a signed byte 0xFF would be -1 and sort before 'a'.
    EXPECT_GT(TExcelString(2, u"\u00ff", false).Compare(TExcelString(2, u"a", false)), 0);  // unsigned bytes
    EXPECT_LT(TExcelString(2, u"\u0100", false).Compare(TExcelString(2, u"\u0101", false)), 0);
}

}  // namespace
}  // namespace qor::testxls
