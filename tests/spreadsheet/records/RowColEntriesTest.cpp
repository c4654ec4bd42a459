// Row and cell storage of a worksheet: record kinds chosen for values,
// default formats, trimming of rows, copies of rows, and the written cell
// area.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/SharedStrings.h"

namespace qor {
namespace {

class CellStorage : public ::testing::Test {
protected:
    void SetUp() override { F.NewFile(1); }
    TWorkSheet& Sheet() { return F.GetTWorkbook()->WorkSheets(0); }
    TCellList& Cells() { return Sheet().Cells().CellList(); }
    void Set(int r, int c, const Variant& v, int xf = -1) {
        TXlsCellValue x;
        x.Value = v;
        x.XF = xf;
        Cells().SetValueX2(r, c, x, {}, false);
    }
    std::uint16_t IdAt(int r, int c) {
        const TCellRecord* rec = Cells().Cell(r, c);
        return rec ? rec->Id() : 0;
    }
    TXLSFile F;
};

TEST_F(CellStorage, RecordKindsForValues) {
    Set(0, 0, Variant(1.5));
    Set(0, 1, Variant(1000000000.5));
    Set(0, 2, Variant(true));
    Set(0, 3, Variant(std::string("text")));
    Set(0, 4, Variant(std::string("")));
    EXPECT_EQ(IdAt(0, 0), xlr_RK);
    EXPECT_EQ(IdAt(0, 1), xlr_NUMBER);
    EXPECT_EQ(IdAt(0, 2), xlr_BOOLERR);
    EXPECT_EQ(IdAt(0, 3), xlr_LABELSST);
    EXPECT_EQ(IdAt(0, 4), 0);
    // An empty value in the default format deletes; another format stays
    // as a blank cell.
    Set(0, 0, Variant());
    EXPECT_EQ(IdAt(0, 0), 0);
    Set(0, 0, Variant(), 16);
    EXPECT_EQ(IdAt(0, 0), xlr_BLANK);
    // A new value keeps the cell's format.
    Set(0, 0, Variant(2.0));
    EXPECT_EQ(Cells().GetValueX2(0, 0).XF, 16);
    EXPECT_THROW(Set(65536, 0, Variant(1.0)), Exception);
    EXPECT_THROW(Set(0, 256, Variant(1.0)), Exception);
}

// Text cells written from UTF-16 are the cells a string value makes: the
// same records, formats and saved bytes, and the same handling of empty
// texts and of a cell's format.
TEST_F(CellStorage, TextCellsFromUtf16AreTheCellsStringValuesMake) {
    struct Case {
        std::u16string text;
        int xf;      // given format, -1 for none
        int before;  // a number with this format is there first, -1 for no cell
        std::uint16_t id;
        int storedXF;  // -1: no cell
    } cases[] = {
        {u"text", -1, -1, xlr_LABELSST, StandardXF},
        {u"\u0416\u4e2d wide", -1, -1, xlr_LABELSST, StandardXF},
        {u"given", 17, -1, xlr_LABELSST, 17},
        {u"keeps", -1, 16, xlr_LABELSST, 16},
        {u"over", 18, 16, xlr_LABELSST, 18},
        {u"", -1, -1, 0, -1},
        {u"", -1, StandardXF, 0, -1},
        {u"", -1, 16, xlr_BLANK, 16},
        {u"", 19, -1, xlr_BLANK, 19},
    };
    TXLSFile other;
    other.NewFile(1);
    TCellList& otherCells = other.GetTWorkbook()->WorkSheets(0).Cells().CellList();
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        for (TCellList* list : {&Cells(), &otherCells})
            if (c.before >= 0) {
                TXlsCellValue v;
                v.Value = Variant(1.0);
                v.XF = c.before;
                list->SetValueX2(row, 1, v, {}, false);
            }
        Cells().SetString(row, 1, c.text, c.xf);
        TXlsCellValue v;
        v.Value = Variant(Utf16ToUtf8(c.text));
        v.XF = c.xf;
        otherCells.SetValueX2(row, 1, v, {}, false);
        EXPECT_EQ(IdAt(row, 1), c.id);
        EXPECT_EQ(Cells().CellXF(row, 1), c.storedXF);
        if (c.id == xlr_LABELSST) {
            EXPECT_EQ(static_cast<const TLabelSSTRecord*>(Cells().Cell(row, 1))->AsString(), c.text);
        }
        ++row;
    }
    // Both replace a text alike.
    Cells().SetString(0, 1, u"second", -1);
    otherCells.SetString(0, 1, u"second", -1);
    EXPECT_EQ(F.SaveToBytes(), other.SaveToBytes());
    EXPECT_EQ(Cells().CellXF(0, 0), -1);
    EXPECT_THROW(Cells().SetString(65536, 0, u"x", -1), Exception);
    EXPECT_THROW(Cells().SetString(0, 256, u"x", -1), Exception);
    EXPECT_THROW(Cells().CellXF(-1, 0), Exception);
}

TEST_F(CellStorage, DatesIn1904Workbooks) {
    TXlsCellValue v;
    v.Value = Variant::FromDate(44190.0);
    Cells().SetValueX2(1, 1, v, {}, true);
    EXPECT_DOUBLE_EQ(Cells().GetValueX2(1, 1).Value.AsDouble(), 44190.0 - 1462);
}

TEST_F(CellStorage, DefaultFormatFromRowThenColumn) {
    Sheet().SetColFormat(2, 20);
    EXPECT_EQ(Cells().DefaultFormat(0, 2), 20);
    Sheet().SetRowFormat(3, 19);
    EXPECT_EQ(Cells().DefaultFormat(3, 2), 19);
    EXPECT_EQ(Cells().DefaultFormat(0, 0), StandardXF);
    Set(5, 2, Variant(1.0));
    EXPECT_EQ(Cells().GetValueX2(5, 2).XF, 20);
    // A format past the list (a damaged file's) is no format for new cells.
    Sheet().SetColFormat(4, F.FormatListCount());
    Sheet().SetRowFormat(7, 0xFFFF);
    EXPECT_EQ(Cells().DefaultFormat(0, 4), StandardXF);
    EXPECT_EQ(Cells().DefaultFormat(7, 0), StandardXF);
    Set(6, 4, Variant(1.0));
    Set(7, 2, Variant(2.0));
    EXPECT_EQ(Cells().GetValueX2(6, 4).XF, StandardXF);
    EXPECT_EQ(Cells().GetValueX2(7, 2).XF, StandardXF);
}

TEST_F(CellStorage, TrailingRowsAreTrimmed) {
    Set(2, 0, Variant(1.0));
    Set(9, 3, Variant(2.0));
    EXPECT_EQ(F.MaxRow(), 10);
    Set(9, 3, Variant());
    EXPECT_EQ(F.MaxRow(), 3);
    EXPECT_FALSE(Sheet().Cells().RowList().HasRow(9));
    // A row with its own height is kept.
    Sheet().SetRowHeight(7, 400);
    Set(7, 1, Variant(3.0));
    Set(7, 1, Variant());
    EXPECT_TRUE(Sheet().Cells().RowList().HasRow(7));
    EXPECT_EQ(F.MaxRow(), 8);
}

TEST_F(CellStorage, CopyingRowsBeforeThemselves) {
    for (int r = 0; r < 4; ++r) Set(r, 0, Variant(static_cast<double>(r + 1)));
    // Rows 2 to 3 (1-based) copied twice to row 1.
    F.InsertAndCopyRows(2, 3, 1, 2, false);
    std::vector<double> col;
    for (int r = 1; r <= F.MaxRow(); ++r) col.push_back(F.GetCellValue(r, 1).AsDouble());
    EXPECT_EQ(col, (std::vector<double>{2, 3, 2, 3, 1, 2, 3, 4}));
    for (int r = 0; r < F.MaxRow(); ++r) EXPECT_EQ(Cells().Cell(r, 0)->Row(), r);
    // Formulas move with their rows; references below the insertion follow.
    F.SetCellFormula(9, 1, u"=A8+1");
    F.InsertAndCopyRows(1, 1, 1, 1, false);
    EXPECT_EQ(Utf16ToUtf8(F.GetCellFormula(10, 1)), "=A9+1");
    F.DeleteRows(1, 2);
    EXPECT_EQ(Utf16ToUtf8(F.GetCellFormula(8, 1)), "=A7+1");
}

TEST_F(CellStorage, WrittenCellArea) {
    Set(0, 7, Variant(1.0));
    for (int r = 0; r < 40; ++r) Set(r, 0, Variant(static_cast<double>(r)));
    const TXlsCellRange used = Sheet().Cells().UsedRange();
    EXPECT_EQ(used.Right, 7);
    TXlsMemoryStream s;
    Sheet().Cells().SaveToStream(s);
    EXPECT_EQ(static_cast<std::int64_t>(s.Bytes().size()), Sheet().Cells().TotalSize());
    const auto& b = s.Bytes();
    ASSERT_EQ(GetWord(b.data(), 0), xlr_DIMENSIONS);
    EXPECT_EQ(GetCardinal(b.data(), 8), 40u);
    EXPECT_EQ(GetWord(b.data(), 14), 8);  // last column + 1
    // 32 ROW records, the cells of those rows, then the other 8 rows.
    std::vector<std::uint16_t> ids;
    for (std::size_t p = 18; p + 4 <= b.size(); p += 4 + GetWord(b.data(), p + 2)) ids.push_back(GetWord(b.data(), p));
    ASSERT_GE(ids.size(), 41u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(ids[static_cast<std::size_t>(i)], xlr_ROW);
    EXPECT_NE(ids[32], xlr_ROW);
    const auto firstRowOfSecondBlock = std::find(ids.begin() + 32, ids.end(), xlr_ROW);
    EXPECT_EQ(std::count(firstRowOfSecondBlock, ids.end(), xlr_ROW), 8);
}

TEST_F(CellStorage, FormulasAndTheirErrors) {
    F.SetCellValue(1, 1, Variant(2.0));
    F.SetCellFormula(1, 2, u"=A1*3+SUM(A1:A4)");
    EXPECT_EQ(Utf16ToUtf8(F.GetCellFormula(1, 2)), "=A1*3+SUM(A1:A4)");
    EXPECT_TRUE(F.GetCellValueX(1, 2).IsFormula);
    EXPECT_THROW(F.SetCellFormula(1, 3, u"=SUM(A1"), Exception);
    EXPECT_EQ(IdAt(0, 2), 0);  // a refused formula leaves nothing
    F.SetCellFormula(1, 2, u"");
    EXPECT_EQ(IdAt(0, 1), 0);
    EXPECT_EQ(F.GetCellFormula(1, 1), u"");
}

}  // namespace
}  // namespace qor
