// Merged cells: records split by size, row edits, merging over areas.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "spreadsheet/records/RangeRecords.h"

namespace qor {
namespace {

std::vector<std::array<int, 4>> Areas(const TMergedCells& m) {
    std::vector<std::array<int, 4>> v;
    for (int i = 0; i < m.MergedCount(); ++i) {
        const TXlsCellRange r = m.MergedCell(i);
        v.push_back({r.Top, r.Bottom, r.Left, r.Right});
    }
    return v;
}

// Data sizes of the MERGECELLS records written.
std::vector<int> RecordSizes(const TXlsMemoryStream& s) {
    std::vector<int> v;
    for (std::size_t p = 0; p + 4 <= s.Bytes().size(); p += 4 + GetWord(s.Bytes().data(), p + 2)) {
        EXPECT_EQ(GetWord(s.Bytes().data(), p), xlr_MERGECELLS);
        v.push_back(GetWord(s.Bytes().data(), p + 2));
    }
    return v;
}

TEST(MergedCells, RecordsSplitAt1027Areas) {
    TMergedCells m;
    for (int i = 0; i < 1028; ++i) m.MergeCells(i, 0, i, 1);
    TXlsMemoryStream s;
    m.SaveToStream(s);
    EXPECT_EQ(RecordSizes(s), (std::vector<int>{8218, 10}));
    EXPECT_EQ(static_cast<std::int64_t>(s.Bytes().size()), m.TotalSize());

    TMergedCells big;
    for (int i = 0; i < 3000; ++i) big.MergeCells(i, 0, i, 1);
    TXlsMemoryStream r;
    const TXlsCellRange half{0, 0, 255, 1499};
    big.SaveRangeToStream(r, half);
    EXPECT_EQ(RecordSizes(r), (std::vector<int>{8218, 2 + 8 * 473}));
    EXPECT_EQ(static_cast<std::int64_t>(r.Bytes().size()), big.TotalRangeSize(half));
    // The second record goes on with area 1027, not from the start again.
    EXPECT_EQ(GetWord(r.Bytes().data(), 4 + 8218 + 4 + 2), 1027);

    TMergedCells loaded;
    loaded.LoadFromStream(
        TBaseRecord(xlr_MERGECELLS, TRecordData(s.Bytes().begin() + 4, s.Bytes().begin() + 4 + 8218)));
    EXPECT_EQ(loaded.MergedCount(), 1027);
    EXPECT_EQ(TMergedCells().TotalSize(), 0);
}

TEST(MergedCells, RowEdits) {
    TSheetInfo info;
    TMergedCells m;
    m.MergeCells(5, 0, 6, 3);  // two rows: goes
    m.MergeCells(5, 4, 7, 4);  // one column, one cell would stay: goes
    m.MergeCells(5, 5, 7, 6);  // two columns: stays as row 5
    m.MergeCells(1, 0, 2, 0);  // before: stays
    m.DeleteRowsOrCols(5, 2, info, false);
    EXPECT_EQ(Areas(m), (std::vector<std::array<int, 4>>{{5, 5, 5, 6}, {1, 2, 0, 0}}));

    // Deleting rows through an area's end keeps its rows before them; so
    // for columns.
    TMergedCells cut;
    cut.MergeCells(1, 0, 199, 1);
    cut.MergeCells(0, 10, 1, 30);
    cut.DeleteRowsOrCols(149, 100, info, false);
    cut.DeleteRowsOrCols(20, 50, info, true);
    EXPECT_EQ(Areas(cut), (std::vector<std::array<int, 4>>{{1, 148, 0, 1}, {0, 1, 10, 19}}));

    TMergedCells n;
    n.MergeCells(12, 0, 14, 1);
    n.MergeCells(8, 0, 11, 1);
    n.ArrangeInsertRowsAndCols(10, 3, 0, 0, info);
    EXPECT_EQ(Areas(n), (std::vector<std::array<int, 4>>{{15, 17, 0, 1}, {8, 14, 0, 1}}));

    // Copying rows duplicates only areas wholly inside them.
    TMergedCells c;
    c.MergeCells(2, 0, 3, 1);
    c.MergeCells(1, 3, 2, 4);
    c.InsertAndCopyRowsOrCols(2, 3, 6, 2, info, false);
    EXPECT_EQ(Areas(c), (std::vector<std::array<int, 4>>{{2, 3, 0, 1}, {1, 2, 3, 4}, {6, 7, 0, 1}, {8, 9, 0, 1}}));
    TMergedCells edge;
    edge.MergeCells(65530, 0, 65531, 1);
    EXPECT_THROW(edge.InsertAndCopyRowsOrCols(65530, 65531, 65535, 1, info, false), Exception);
}

TEST(MergedCells, MergingAndLookup) {
    TMergedCells m;
    m.MergeCells(0, 0, 1, 1);
    m.MergeCells(3, 3, 4, 4);
    std::int32_t r1 = 1, c1 = 1, r2 = 3, c2 = 3;
    m.PreMerge(r1, c1, r2, c2);
    EXPECT_EQ((std::array<int, 4>{r1, c1, r2, c2}), (std::array<int, 4>{0, 0, 4, 4}));
    EXPECT_EQ(m.MergedCount(), 0);
    m.MergeCells(r1, c1, r2, c2);
    m.MergeCells(7, 7, 7, 7);  // a single cell is no merge
    EXPECT_EQ(m.MergedCount(), 1);
    TXlsCellRange b;
    EXPECT_TRUE(m.CheckCell(2, 3, b));
    EXPECT_EQ((std::array<int, 4>{b.Left, b.Top, b.Right, b.Bottom}), (std::array<int, 4>{0, 0, 4, 4}));
    EXPECT_FALSE(m.CheckCell(5, 0, b));
    m.UnMergeCells(0, 0, 4, 3);
    EXPECT_EQ(m.MergedCount(), 1);
    m.UnMergeCells(0, 0, 4, 4);
    EXPECT_EQ(m.MergedCount(), 0);
}

TEST(RangeValuesList, ContinuedFormAndInclusiveCopies) {
    TRangeValuesList l(12);
    for (int i = 0; i < 1100; ++i) l.AddNewRange(i, 0, i, 1);
    TXlsMemoryStream s;
    l.SaveToStreamC(s);
    EXPECT_EQ(static_cast<std::int64_t>(s.Bytes().size()) + 4 + 12, l.TotalSizeC());
    EXPECT_EQ(l.FirstRecordSizeC(), 12 + 2 + 8 * 1026);

    TRangeValuesList c(12);
    c.AddNewRange(2, 0, 3, 0);  // covers the source block
    std::int32_t minR = 100, maxR = 0;
    c.ArrangeInsertRowsAndCols(6, 4, 0, 0);
    c.CopyRowsInclusive(2, 3, 6, 2, minR, maxR, false);
    ASSERT_EQ(c.Count(), 2u);
    EXPECT_EQ(c[1].R1, 6);
    EXPECT_EQ(c[1].R2, 9);
    EXPECT_EQ(minR, 6);
    EXPECT_EQ(maxR, 9);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A CONDFMT record over rows 2-9 and 20-21 of column A with one rule whose
// formula is a reference to A3 (relative), then the CF record.
std::vector<std::uint8_t> CondFmtGroup() {
    std::vector<std::uint8_t> s;
    auto put16 = [&](int v) {
        s.push_back(static_cast<std::uint8_t>(v));
        s.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(xlr_CONDFMT);
    put16(12 + 2 + 16);
    put16(1);  // one rule
    put16(1);  // flags
    put16(2);
    put16(21);
    put16(0);
    put16(0);  // enclosing range
    put16(2);
    put16(2);
    put16(9);
    put16(0);
    put16(0);
    put16(20);
    put16(21);
    put16(0);
    put16(0);
    const std::vector<std::uint8_t> formula = {0x44, 2, 0, 0, 0xC0};  // A3, relative
    put16(xlr_CF);
    put16(12 + static_cast<int>(formula.size()));
    s.push_back(2);  // formula rule
    s.push_back(0);
    put16(static_cast<int>(formula.size()));
    put16(0);
    for (int i = 0; i < 6; ++i) s.push_back(0);
    s.insert(s.end(), formula.begin(), formula.end());
    return s;
}

TEST(CondFmt, LoadsMovesAndSavesItsGroup) {
    const std::vector<std::uint8_t> bytes = CondFmtGroup();
    TXlsMemoryStream in(bytes);
    TRecordHeader h;
    ReadRecordHeader(in, h);
    std::unique_ptr<TBaseRecord> first = LoadRecord(in, h);
    TCondFmt cf;
    cf.LoadFromStream(in, h, *first);
    ASSERT_EQ(cf.RangeValuesList().Count(), 2u);
    ASSERT_EQ(cf.CFs().Count(), 1u);

    TXlsMemoryStream out;
    cf.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), bytes);  // unchanged, written as read
    EXPECT_EQ(cf.TotalSize(), static_cast<std::int64_t>(bytes.size()));

    TSheetInfo info;
    info.InsSheet = info.FormulaSheet = 0;
    cf.ArrangeInsertRowsAndCols(5, 3, 0, 0, info);
    EXPECT_EQ(cf.RangeValuesList()[0].R2, 12);
    EXPECT_EQ(cf.RangeValuesList()[1].R1, 23);
    EXPECT_EQ(cf.AllRange.R2, 24);
    cf.DeleteRowsOrCols(23, 2, info, false);  // removes the second area
    EXPECT_EQ(cf.RangeValuesList().Count(), 1u);
    cf.DeleteRowsOrCols(0, 30, info, false);
    TXlsMemoryStream none;
    cf.SaveToStream(none);
    EXPECT_TRUE(none.Bytes().empty());
    EXPECT_EQ(cf.TotalSize(), 0);

    // A group that announces more rules than follow is refused.
    std::vector<std::uint8_t> bad(bytes.begin(), bytes.begin() + 4 + 30);
    TXlsMemoryStream badIn(bad);
    ReadRecordHeader(badIn, h);
    first = LoadRecord(badIn, h);
    TCondFmt broken;
    EXPECT_THROW(broken.LoadFromStream(badIn, h, *first), Exception);
}

}  // namespace
}  // namespace qor
