// Column information: one entry per column in memory, runs in the file.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "spreadsheet/records/ColumnInfo.h"

namespace qor {
namespace {

// Lays out five little-endian words in twelve bytes; the last word is reserved and stays zero.
TRecordData ColInfo(int first, int last, int width, int xf, int options) {
    TRecordData d(12, 0);
    SetWord(d.data(), 0, static_cast<std::uint16_t>(first));
    SetWord(d.data(), 2, static_cast<std::uint16_t>(last));
    SetWord(d.data(), 4, static_cast<std::uint16_t>(width));
    SetWord(d.data(), 6, static_cast<std::uint16_t>(xf));
    SetWord(d.data(), 8, static_cast<std::uint16_t>(options));
    return d;
}

// (first, last, width) of every record written.
std::vector<std::array<int, 3>> Runs(TColInfoList& l) {
    // Each record takes 16 bytes, a four-byte header and twelve of data, so first, last and width
    // lie at offsets 4, 6 and 8. Every call also checks that TotalSize predicts the bytes really
    // written.
    TXlsMemoryStream s;
    l.SaveToStream(s);
    EXPECT_EQ(static_cast<std::int64_t>(s.Bytes().size()), l.TotalSize());
    std::vector<std::array<int, 3>> v;
    for (std::size_t p = 0; p + 16 <= s.Bytes().size(); p += 16)
        v.push_back(
            {GetWord(s.Bytes().data(), p + 4), GetWord(s.Bytes().data(), p + 6), GetWord(s.Bytes().data(), p + 8)});
    return v;
}

TEST(ColInfo, RecordsBecomeEntriesAndRunsAgain) {
    TColInfoList l;
    l.AddRecord(TColInfoRecord(xlr_COLINFO, ColInfo(2, 5, 3000, 15, 0)));
    EXPECT_EQ(l.Count(), 4u);
    EXPECT_EQ(Runs(l), (std::vector<std::array<int, 3>>{{2, 5, 3000}}));
    std::size_t i = 0;
    // Find returns the position in the list, not the column: column 4 is the third entry of 2 to
    // 5. Changing its width splits the run into three.
    ASSERT_TRUE(l.Find(4, i));
    l[i].Width = 500;
    EXPECT_EQ(Runs(l), (std::vector<std::array<int, 3>>{{2, 3, 3000}, {4, 4, 500}, {5, 5, 3000}}));
    TColInfoList gap;
    // Both entries have the same attributes, but column 2 has none, so one run from 1 to 3 would
    // invent an entry for it.
    gap.Add(TColInfo{1, 100, 15, 0});
    gap.Add(TColInfo{3, 100, 15, 0});
    EXPECT_EQ(Runs(gap).size(), 2u);
}

// Other writers leave the reserved word short (11 bytes) or out (10): the
// record is read all the same and written back whole.
TEST(ColInfo, RecordsWithAShortReservedWordAreRead) {
    for (const std::size_t size : {std::size_t{10}, std::size_t{11}}) {
        TRecordData d = ColInfo(1, 2, 2500, 17, 0x0001);
        // The options end at byte 10, so both sizes keep every field that is read.
        d.resize(size);
        TColInfoList l;
        l.AddRecord(TColInfoRecord(xlr_COLINFO, std::move(d)));
        ASSERT_EQ(l.Count(), 2u) << size;
        EXPECT_EQ(l[0].XF, 17);
        EXPECT_EQ(l[1].Options, 0x0001);
        EXPECT_EQ(Runs(l), (std::vector<std::array<int, 3>>{{1, 2, 2500}})) << size;
    }
}

TEST(ColInfo, BadRecordsAreRefused) {
    TColInfoList l;
    // Eight bytes end before the options word. The next two records have their last column before
    // the first, and a last column far beyond the sheet.
    EXPECT_THROW(l.AddRecord(TColInfoRecord(xlr_COLINFO, TRecordData(8, 0))), Exception);
    EXPECT_THROW(l.AddRecord(TColInfoRecord(xlr_COLINFO, ColInfo(5, 2, 1, 1, 0))), Exception);
    EXPECT_THROW(l.AddRecord(TColInfoRecord(xlr_COLINFO, ColInfo(0, 9000, 1, 1, 0))), Exception);
    // The refused ranges must not leave some of their columns behind.
    EXPECT_EQ(l.Count(), 0u);
}

TEST(ColInfo, InsertAndCopyColumns) {
    TSheetInfo same;
    same.InsSheet = same.FormulaSheet = 0;
    TColInfoList l;
    l.Add(TColInfo{0, 1000, 15, 0});
    l.Add(TColInfo{1, 2000, 16, 0});
    l.Add(TColInfo{250, 3000, 15, 0});
    // Copies columns 0 and 1 twice, starting at column 10, which fills 10 to 13 with the widths in
    // turn.
    l.CopyCols(0, 1, 10, 2, same);
    std::vector<int> widths;
    for (int c = 10; c <= 13; ++c) {
        std::size_t i = 0;
        ASSERT_TRUE(l.Find(c, i));
        widths.push_back(l[i].Width);
    }
    EXPECT_EQ(widths, (std::vector<int>{1000, 2000, 1000, 2000}));
    // Column 250 pushed to 256 is kept in memory but never written.
    l.ArrangeInsertCols(20, 6, same);
    for (const auto& r : Runs(l)) EXPECT_LE(r[0], 255);
    TSheetInfo other = same;
    // The insertion now happens on sheet 0 while this list belongs to sheet 1, so column 0 must
    // stay where it is instead of moving to 1.
    other.FormulaSheet = 1;
    l.ArrangeInsertCols(0, 1, other);
    std::size_t i = 0;
    EXPECT_TRUE(l.Find(0, i));
}

TEST(ColInfo, OutlineLevel) {
    TColInfo c{3, 100, 15, 0x0001};
    c.SetColOutlineLevel(5);
    EXPECT_EQ(c.GetColOutlineLevel(), 5);
    // The level sits in bits 8 to 10 of the options: 5 * 256 + 1 = 0x0501, with the low flag kept.
    EXPECT_EQ(c.Options, 0x0501);
    c.SetColOutlineLevel(9);
    // Three bits hold levels 0 to 7, so 9 reads back as 9 & 7 = 1.
    EXPECT_EQ(c.GetColOutlineLevel(), 1);
}

}  // namespace
}  // namespace qor
