/*
 * Checks the lists that hold a sheet's records: plain lists, lists searched by column, cell lists,
 * the row list and the list searched by a 32-bit key. A list keeps a running total of the bytes
 * its records take, 4 for each header plus the data, and many tests compare that total with what
 * is really written. The expected bytes are built by hand with Rec, Le16 and Le32. Cell lists join
 * neighbouring cells into one record when saving, so their sizes must follow the joined form.
 * Lists own their records, which is why tests that change a record later keep a raw pointer to it.
 */
#include "spreadsheet/records/RecordLists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/OtherRecords.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor::testxls {
namespace {

std::unique_ptr<TRKRecord> RK(std::uint16_t row, std::uint16_t col, double v, std::uint16_t xf = 15) {
    auto r = TRKRecord::CreateFromData(row, col, xf);
    r->SetAsNumber(v);
    return r;
}

// A record whose size changes behind its list's back.
class TGrowingRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    // The new size is taken from the current one, so each call leaves the total of a list holding
    // this record one byte short.
    void Grow() { SetData(TRecordData(DataSize() + 1, 0)); }
};

TEST(XlsRecordList, RunningSizeFollowsEveryChange) {
    TBaseRecordList l;
    l.Add(std::make_unique<TBaseRecord>(0x00C1, Bytes(16, 0)));
    EXPECT_EQ(l.TotalSize(), 20);
    // A null item is allowed: it takes a place in the list but adds nothing to the size.
    l.Add(nullptr);
    EXPECT_EQ(l.TotalSize(), 20);
    l.Insert(0, std::make_unique<TBaseRecord>(0x00C2, Bytes(2, 0)));
    EXPECT_EQ(l.TotalSize(), 26);
    // Replacing takes off the old 20 bytes and adds the new 10: 26 - 20 + 10 = 16.
    l.SetItem(1, std::make_unique<TBaseRecord>(0x00C1, Bytes(6, 0)));
    EXPECT_EQ(l.TotalSize(), 16);
    // Extract hands the record to the caller and takes its 6 bytes off the total; the later items
    // move down, so Delete(0) below hits the 0x00C1 record.
    auto taken = l.Extract(0);
    EXPECT_EQ(l.TotalSize(), 10);
    l.Delete(0);
    EXPECT_EQ(l.TotalSize(), 0);
    EXPECT_EQ(l.Count(), 1u);  // the null item

    TBaseRecordList copy;
    l.Add(std::move(taken));
    copy.CopyFrom(&l);
    // Copying from a null list adds nothing and keeps what was copied before.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.TotalSize(), 6);
    EXPECT_EQ(Written([&](TXlsStream& s) { copy.SaveToStream(s); }), Rec(0x00C2, Bytes(2, 0)));
    copy.Clear();
    EXPECT_EQ(copy.TotalSize(), 0);
}

TEST(XlsRecordList, SavingChecksTheReportedSize) {
    TBaseRecordList l;
    auto r = std::make_unique<TGrowingRecord>(0x00C1, Bytes(4, 0));
    TGrowingRecord* raw = r.get();
    l.Add(std::move(r));
    // The list still counts 4 + 4 = 8 bytes while the record now writes 9, and saving compares the
    // two.
    raw->Grow();  // nobody told the list
    ExpectExcelError([&] { Written([&](TXlsStream& s) { l.SaveToStream(s); }); }, "Brivant: Logical Error");
    // AdaptSize takes the difference, not the new size, and brings the total from 8 to 9.
    l.AdaptSize(1);
    EXPECT_EQ(Written([&](TXlsStream& s) { l.SaveToStream(s); }).size(), 9u);
}

// A placeholder writes its list where it stands; the list that holds it counts
// it as 0 bytes and still saves in one call, and a stale size inside the
// placeholder's list is caught as well.
TEST(XlsRecordList, PlaceholdersWriteTheirListInPlace) {
    TBaseRecordList inner;
    inner.Add(std::make_unique<TBaseRecord>(0x00E0, Bytes(2, 1)));
    auto grow = std::make_unique<TGrowingRecord>(0x00E0, Bytes(2, 2));
    TGrowingRecord* raw = grow.get();
    inner.Add(std::move(grow));
    TBaseRecordList outer;
    outer.Add(std::make_unique<TBaseRecord>(0x00C1, Bytes(1, 3)));
    outer.Add(TSubListRecord::CreateAndAssign(&inner));
    outer.Add(std::make_unique<TBaseRecord>(0x00C2, Bytes(1, 4)));
    // Two records of 4 + 1 bytes each. The 12 bytes of the inner list are written as well but
    // belong to that list's own total.
    EXPECT_EQ(outer.TotalSize(), 10);
    EXPECT_EQ(
        Written([&](TXlsStream& s) { outer.SaveToStream(s); }),
        Cat({Rec(0x00C1, Bytes(1, 3)), Rec(0x00E0, Bytes(2, 1)), Rec(0x00E0, Bytes(2, 2)), Rec(0x00C2, Bytes(1, 4))}));
    // Only the inner total becomes stale, 12 against 13 bytes; the records held directly by outer
    // still have their counted sizes.
    raw->Grow();
    ExpectExcelError([&] { Written([&](TXlsStream& s) { outer.SaveToStream(s); }); }, "Brivant: Logical Error");
    // A placeholder copied without its list writes nothing.
    TBaseRecordList copy;
    copy.CopyFrom(&outer);
    EXPECT_EQ(Written([&](TXlsStream& s) { copy.SaveToStream(s); }),
              Cat({Rec(0x00C1, Bytes(1, 3)), Rec(0x00C2, Bytes(1, 4))}));
}

TEST(XlsRowColList, FindSortsFirst) {
    TBaseRowColRecordList l;
    // Add keeps the order of the calls, so the list starts unsorted and the first Find has to sort
    // it.
    for (std::uint16_t c : {7, 2, 9, 4}) l.Add(TBlankRecord::CreateFromData(0, c, 15));
    EXPECT_FALSE(l.Sorted());
    std::size_t i;
    EXPECT_TRUE(l.Find(4, i));
    EXPECT_EQ(i, 1u);
    EXPECT_TRUE(l.Sorted());
    // On a miss the index is where the item would have to go: column 5 belongs at 2, between 4 and
    // 7, and column 10 at the end, 4.
    EXPECT_FALSE(l.Find(5, i));
    EXPECT_EQ(i, 2u);
    EXPECT_FALSE(l.Find(10, i));
    EXPECT_EQ(i, 4u);

    // The range reads left, top, right, bottom, with both ends included: columns 4 and 7 are
    // inside, at 4 + 6 bytes each.
    const TXlsCellRange cols{3, 0, 7, 0};
    EXPECT_EQ(l.TotalRangeSize(cols, false), 20);
    EXPECT_EQ(Written([&](TXlsStream& s) { l.SaveRangeToStream(s, cols); }),
              Cat({Rec(0x0201, Cat({Le16(0), Le16(4), Le16(15)})), Rec(0x0201, Cat({Le16(0), Le16(7), Le16(15)}))}));
}

// Find answers as a search from the left would, whether the row is dense
// (where it goes straight to the column) or has gaps before or after.
TEST(XlsRowColList, FindMatchesASearchOnRowsWithAndWithoutGaps) {
    // Rows with gaps catch a wrong jump: in {1, 3, 4, 5} column 4 is three away from the first
    // column, but index 3 holds column 5 and the right answer is 2.
    const std::vector<std::vector<std::uint16_t>> rows = {
        {}, {0}, {5}, {0, 1, 2, 3}, {3, 4, 5, 6, 7}, {1, 3, 4, 5}, {2, 3, 7, 8, 9}, {0, 2, 4, 6, 8}, {10, 200, 255}};
    for (const auto& cols : rows) {
        TBaseRowColRecordList l;
        for (std::uint16_t c : cols) l.Add(TBlankRecord::CreateFromData(0, c, 15));
        // Starts below the first column and goes past 255, so misses on either side of the row are
        // covered too.
        for (std::int32_t item = -1; item <= 257; ++item) {
            const auto at = std::lower_bound(cols.begin(), cols.end(), item);
            // 999 is no valid result, so a Find that fails to set the index on a miss is noticed.
            std::size_t i = 999;
            EXPECT_EQ(l.Find(item, i), at != cols.end() && *at == item) << cols.size() << " cells, column " << item;
            EXPECT_EQ(i, static_cast<std::size_t>(at - cols.begin())) << cols.size() << " cells, column " << item;
        }
    }
}

// RK cells in columns 1, 2 and 3 and a NUMBER in 7: one MULRK and the NUMBER;
// from column 2 on the run covers columns 2-3.
TEST(XlsCellList, JoinsRunsWithinTheRange) {
    TCellRecordList row;
    row.Add(RK(4, 1, 1));
    row.Add(RK(4, 2, 0.5, 16));
    row.Add(RK(4, 3, 1234567));
    auto number = TNumberRecord::CreateFromData(4, 7, 15);
    // The sum differs from 0.3 in its last bit, so this value needs all 8 bytes of a NUMBER
    // record.
    number->SetAsNumber(0.1 + 0.2);
    row.Add(std::move(number));

    const Bytes numberRec =
        Cat({Le16(0x0203), Le16(14), Le16(4), Le16(7), Le16(15), {0x34, 0x33, 0x33, 0x33, 0x33, 0x33, 0xD3, 0x3F}});
    // A joined record holds the row, the first column, a format and value for each cell, and the
    // last column. The value 1 is stored as the high half of its double, while 1234567 is stored
    // as an integer: 1234567 * 4 + 2 = 0x004B5A1E.
    const Bytes all = Cat({Rec(0x00BD, Cat({Le16(4), Le16(1), Le16(15), Le32(0x3FF00000), Le16(16), Le32(0x3FE00000),
                                            Le16(15), Le32(0x004B5A1E), Le16(3)})),
                           numberRec});
    EXPECT_EQ(Written([&](TXlsStream& s) { row.SaveToStream(s); }), all);
    // The joined record takes 4 + 24 bytes and the NUMBER 4 + 14, 46 in all; three separate RK
    // records would have made the first part 42 instead of 28.
    EXPECT_EQ(row.TotalSize(), static_cast<std::int64_t>(all.size()));

    // The range cuts into the run, so the joined record must be built anew with 2 as its first
    // column.
    const TXlsCellRange from2{2, 0, 255, 65535};
    const Bytes part =
        Cat({Rec(0x00BD, Cat({Le16(4), Le16(2), Le16(16), Le32(0x3FE00000), Le16(15), Le32(0x004B5A1E), Le16(3)})),
             numberRec});
    EXPECT_EQ(Written([&](TXlsStream& s) { row.SaveRangeToStream(s, from2); }), part);
    EXPECT_EQ(row.TotalRangeSize(from2, false), static_cast<std::int64_t>(part.size()));

    // Up to column 2 only: a run of two, then nothing.
    const TXlsCellRange to2{0, 0, 2, 65535};
    EXPECT_EQ(Written([&](TXlsStream& s) { row.SaveRangeToStream(s, to2); }),
              Rec(0x00BD, Cat({Le16(4), Le16(1), Le16(15), Le32(0x3FF00000), Le16(16), Le32(0x3FE00000), Le16(2)})));
    // A row outside the range writes nothing.
    EXPECT_EQ(row.TotalRangeSize({0, 5, 255, 9}, false), 0);
}

TEST(XlsCellList, BlanksAndNumbersNeverMix) {
    TCellRecordList row;
    row.Add(TBlankRecord::CreateFromData(0, 0, 20));
    row.Add(RK(0, 1, 2));
    row.Add(TBlankRecord::CreateFromData(0, 2, 21));
    row.Add(TBlankRecord::CreateFromData(0, 3, 22));
    row.Add(TBlankRecord::CreateFromData(0, 4, 23));
    row.Add(TBlankRecord::CreateFromData(0, 6, 24));  // a gap ends the run
    // A run of one cell stays an ordinary record, as in columns 0, 1 and 6; just the blanks in 2
    // to 4 are joined.
    const Bytes expected = Cat({Rec(0x0201, Cat({Le16(0), Le16(0), Le16(20)})),
                                Rec(0x027E, Cat({Le16(0), Le16(1), Le16(15), Le32(0x40000000)})),
                                Rec(0x00BE, Cat({Le16(0), Le16(2), Le16(21), Le16(22), Le16(23), Le16(4)})),
                                Rec(0x0201, Cat({Le16(0), Le16(6), Le16(24)}))});
    EXPECT_EQ(Written([&](TXlsStream& s) { row.SaveToStream(s); }), expected);
    EXPECT_EQ(row.TotalSize(), static_cast<std::int64_t>(expected.size()));
    // The run of three blanks takes 10 + 2 + 4 bytes.
    EXPECT_EQ(Rec(0x00BE, Cat({Le16(0), Le16(2), Le16(21), Le16(22), Le16(23), Le16(4)})).size(), 16u);
}

TEST(XlsRowRecord, StandardRowAndFields) {
    auto r = TRowRecord::CreateStandard(7);
    EXPECT_EQ(r->DataBytes(), Cat({Le16(7), Le16(0), Le16(0), Le16(255), Le16(0), Le16(0), Le16(0x0100), Le16(15)}));
    EXPECT_FALSE(r->IsModified());
    EXPECT_FALSE(r->IsFormatted());
    EXPECT_TRUE(r->IsAutoHeight());
    EXPECT_EQ(r->XF(), 15);
    r->SetXF(0x1020);
    EXPECT_TRUE(r->IsFormatted());
    // The upper 4 bits of 0x1020 are not part of the format number, so 0x020 comes back.
    EXPECT_EQ(r->XF(), 0x020);  // low 12 bits
    EXPECT_TRUE(r->IsModified());
    r->Hide(true);
    EXPECT_TRUE(r->IsHidden());
    r->SetRowOutlineLevel(9);
    // The level is cut to its low three bits: 9 & 7 = 1.
    EXPECT_EQ(r->OutlineLevel(), 1);

    // Loading clears the reserved field at offset 8.
    TRowRecord loaded(0x0208,
                      Cat({Le16(1), Le16(0), Le16(3), Le16(300), Le16(0xABCD), Le16(0), Le16(0x0100), Le16(15)}));
    EXPECT_EQ(GetWord(loaded.Data(), 8), 0);
}

TEST(XlsRowRecord, SaveRangeClipsColumnsOnTheStreamOnly) {
    auto r = TRowRecord::CreateStandard(2);
    r->SetMinCol(0);
    r->SetMaxCol(10);
    // The clipped columns go to the stream while the record keeps its own. The last column is
    // stored as one past the end, so a range ending at 5 writes 6.
    const Bytes written = Written([&](TXlsStream& s) { r->SaveRangeToStream(s, 3, 5); });
    // The written bytes begin with the 4-byte record header, hence the 4 added to the offsets
    // within the data.
    EXPECT_EQ(GetWord(written.data(), 4 + 2), 3);
    EXPECT_EQ(GetWord(written.data(), 4 + 4), 6);
    EXPECT_EQ(r->MinCol(), 0);
    EXPECT_EQ(r->MaxCol(), 10);
    EXPECT_EQ(static_cast<std::int64_t>(written.size()), r->TotalSize());
}

TEST(XlsRowList, SparseRowsByNumber) {
    TRowRecordList rows;
    // A record's place in the list is its row number, so adding row 5 leaves empty places before
    // it and Count gives 6 with three records present.
    for (std::uint16_t r : {0, 5, 2}) EXPECT_EQ(rows.AddRecord(TRowRecord::CreateStandard(r)), r);
    EXPECT_EQ(rows.Count(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rows.HasRow(i), i == 0 || i == 2 || i == 5) << i;
    EXPECT_FALSE(rows.HasRow(-1));
    EXPECT_FALSE(rows.HasRow(6));
    ExpectExcelError([&] { rows.AddRecord(TRowRecord::CreateStandard(5)); }, "Duplicated ROW record");
    ExpectExcelError([&] { rows.Row(3); }, "Missing ROW Record for row 3");
    EXPECT_EQ(rows.TotalSize(), 3 * 20);
    // A bottom row beyond the last one is allowed and counts rows 2 and 5; a range with its top
    // below its bottom, as in the next check, gives 0.
    EXPECT_EQ(rows.TotalRangeSize({0, 1, 255, 70000}, false), 2 * 20);
    EXPECT_EQ(rows.TotalRangeSize({0, 3, 255, 1}, false), 0);

    // Reading a missing row does not fail or create it: it reports automatic height and a height
    // of 0.
    EXPECT_TRUE(rows.IsAutoRowHeight(4));
    EXPECT_EQ(rows.RowHeight(4), 0);
    rows.AutoRowHeight(4, false);  // no row: nothing happens
    EXPECT_FALSE(rows.HasRow(4));
    // Setting a height, unlike changing the automatic flag above, creates the missing row as a
    // standard one and turns automatic height off.
    rows.SetRowHeight(4, 600);
    EXPECT_EQ(rows.Row(4).Height(), 600);
    EXPECT_EQ(rows.Row(4).XF(), 15);
    EXPECT_FALSE(rows.IsAutoRowHeight(4));
    EXPECT_EQ(rows.TotalSize(), 4 * 20);
    rows.SetRow(4, nullptr);
    EXPECT_FALSE(rows.HasRow(4));
    EXPECT_EQ(rows.TotalSize(), 3 * 20);

    rows.EditRow(2).SetRowOutlineLevel(3);
    TGutsRecord guts(0x0080, Bytes(8, 0));
    rows.CalcGuts(guts);
    // The stored value is one more than the deepest outline level in use, here 3 + 1.
    EXPECT_EQ(guts.RowLevel(), 4);
}

// Gives the row number held inside the record at each place, or -1 for an empty one. After a move
// the number must equal the place, so this shows records that were shifted without being
// renumbered.
std::vector<int> RowNumbers(const TRowRecordList& rows) {
    std::vector<int> out;
    for (std::size_t i = 0; i < rows.Count(); ++i)
        out.push_back(rows.HasRow(static_cast<std::int32_t>(i)) ? rows.Row(static_cast<std::int32_t>(i)).Row() : -1);
    return out;
}

TEST(XlsRowList, InsertCopyAndDeleteRows) {
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 0;
    TRowRecordList rows;
    for (std::uint16_t r : {0, 1, 3}) rows.AddRecord(TRowRecord::CreateStandard(r));
    rows.EditRow(1).SetHeight(400);

    // Rows 0-1 copied twice before row 3: four new rows at 3..6, row 3 moves to 7.
    rows.InsertAndCopyRows(0, 1, 3, 2, info);
    EXPECT_EQ(RowNumbers(rows), (std::vector<int>{0, 1, -1, 3, 4, 5, 6, 7}));
    // The copies alternate, rows 3 and 5 from row 0, rows 4 and 6 from row 1, so the height of 400
    // shows up in 4 and 6.
    EXPECT_EQ(rows.Row(4).Height(), 400);
    EXPECT_EQ(rows.Row(6).Height(), 400);
    EXPECT_EQ(rows.TotalSize(), 7 * 20);

    // Copy a row in front of itself: the source moves down while copying.
    TRowRecordList front;
    front.AddRecord(TRowRecord::CreateStandard(2));
    front.EditRow(2).SetHeight(500);
    front.InsertAndCopyRows(2, 2, 0, 1, info);
    EXPECT_EQ(RowNumbers(front), (std::vector<int>{0, -1, -1, 3}));
    EXPECT_EQ(front.Row(0).Height(), 500);

    // Places 1 to 3 go, one of them empty, so two of the seven records are freed and the others
    // move up by three and are renumbered.
    rows.DeleteRows(1, 3, info);
    EXPECT_EQ(RowNumbers(rows), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rows.Row(4).Height(), 255);  // old row 7
    EXPECT_EQ(rows.TotalSize(), 5 * 20);
    // A first row after the last row is refused.
    ExpectExcelError([&] { rows.InsertAndCopyRows(3, 2, 0, 1, info); }, "Ivalid arguments to call InsertAndCopyRows");
}

TEST(XlsShrFmlaList, FindByKey) {
    TShrFmlaRecordList list;
    // In ascending order these are 0x00010009, 0x00050001, 0x00050003 and 0xFFFF0000. As signed
    // numbers the last would come first.
    for (std::uint32_t key : {0x00050003u, 0x00010009u, 0xFFFF0000u, 0x00050001u}) {
        auto f = std::make_unique<TShrFmlaRecord>(0x04BC, Bytes(10, 0));
        f->Key = key;
        list.Add(std::move(f));
    }
    EXPECT_FALSE(list.Sorted());
    std::size_t i;
    EXPECT_TRUE(list.Find(0x00050001u, i));
    EXPECT_EQ(i, 1u);
    EXPECT_TRUE(list.Sorted());
    EXPECT_TRUE(list.Find(0xFFFF0000u, i));  // unsigned order
    EXPECT_EQ(i, 3u);
    EXPECT_FALSE(list.Find(0x00050002u, i));
    // The missing key would go between 0x00050001 and 0x00050003.
    EXPECT_EQ(i, 2u);
    EXPECT_EQ(list.TotalSize(), 4 * 14);
}

}  // namespace
}  // namespace qor::testxls
