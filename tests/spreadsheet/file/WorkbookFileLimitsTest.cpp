// Structural edits at and past the sheet's limits: each edit is either
// applied in full or refused with the engine's error, the workbook then
// saving byte for byte as before. What sits at the edge is, in turn, a
// value, a row height, a column width, a note, a link, merged cells and a
// page break; a row's height and a column's width are formatting, which an
// insert pushes off the sheet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/RangeRecords.h"
#include "spreadsheet/records/Sheet.h"
#include "spreadsheet/records/WorkbookGlobals.h"
#include "spreadsheet/storage/Workbook.h"

namespace qor {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t LastRow = 65536;
constexpr std::int32_t LastCol = 256;

TImageProperties TopLeftBox() {
    TImageProperties p;
    p.Row1 = 1;
    p.Col1 = 1;
    p.Row2 = 3;
    p.Col2 = 3;
    return p;
}

// One kind of content at a cell (1-based): how to put it there, and whether
// it is there. Merged cells take the cell and the one before it (above for
// rows, to the left for columns); a page break comes before the cell's row
// or column.
struct TKind {
    const char* Name;
    std::function<void(TXLSFile&, std::int32_t, std::int32_t, bool)> Put;
    std::function<bool(TXLSFile&, std::int32_t, std::int32_t, bool)> IsAt;
    bool Formatting = false;  // pushed off the sheet rather than refusing the edit
};

std::vector<TKind> Kinds() {
    return {
        {"value", [](TXLSFile& f, std::int32_t r, std::int32_t c, bool) { f.SetCellValue(r, c, Variant(4.5)); },
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool) { return f.GetCellValue(r, c).IsNumeric(); }},
        {"row height", [](TXLSFile& f, std::int32_t r, std::int32_t, bool) { f.SetRowHeight(r, 700); },
         [](TXLSFile& f, std::int32_t r, std::int32_t, bool) { return f.GetRowHeight(r) == 700; }, true},
        {"column width", [](TXLSFile& f, std::int32_t, std::int32_t c, bool) { f.SetColumnWidth(c, 5000); },
         [](TXLSFile& f, std::int32_t, std::int32_t c, bool) { return f.GetColumnWidth(c) == 5000; }, true},
        {"note",
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool) { f.SetCellComment(r, c, u"edge", TopLeftBox()); },
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool) { return f.GetCellComment(r, c) == u"edge"; }},
        {"link",
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool) {
             THyperLink l;
             l.Text = u"https://example.com/";
             f.AddHyperLink(TXlsCellRange{c, r, c, r}, l);
         },
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool) {
             if (f.HyperLinkCount() != 1) return false;
             const TXlsCellRange l = f.GetHyperLinkCellRange(1);
             return l.Top == r && l.Left == c;
         }},
        {"merged cells",
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool cols) {
             f.MergeCells(cols ? r : r - 1, cols ? c - 1 : c, r, c);
         },
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool) {
             const TXlsCellRange m = f.CellMergedBounds(r, c);
             return m.Bottom == r && m.Right == c;
         }},
        {"page break",
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool cols) {
             if (cols)
                 f.InsertVPageBreak(c - 1);
             else
                 f.InsertHPageBreak(r - 1);
         },
         [](TXLSFile& f, std::int32_t r, std::int32_t c, bool cols) {
             return cols ? f.HasVPageBreak(c - 1) : f.HasHPageBreak(r - 1);
         }},
    };
}

// A sheet with a value in A1 (the row and column the edits copy) and the
// content at the cell.
Bytes Sample(const TKind& k, std::int32_t r, std::int32_t c, bool cols) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("source")));
    k.Put(f, r, c, cols);
    return f.SaveToBytes();
}

std::string Refusal(bool cols, std::int32_t from, std::int32_t to) {
    const char* what = cols ? "column" : "row";
    return std::string("Cells would leave the sheet: ") + what + " " + std::to_string(from) + " would move to " + what +
           " " + std::to_string(to) + ", past the last " + what + " (" + std::to_string(cols ? LastCol : LastRow) + ")";
}

// Inserting copies of the first row (column) before the second, count
// times, with the content at line `at`: applied when it still fits.
void InsertBeforeContent(bool cols, std::int32_t at, std::int32_t count) {
    for (const TKind& k : Kinds()) {
        // A row's height stays with its row when columns move, a column's
        // width with its column when rows move.
        if (cols && std::string(k.Name) == "row height") continue;
        if (!cols && std::string(k.Name) == "column width") continue;
        const std::int32_t r = cols ? 5 : at, c = cols ? at : 5;
        SCOPED_TRACE(std::string(k.Name) + (cols ? " at column " : " at row ") + std::to_string(at) + ", " +
                     std::to_string(count) + " inserted");
        const Bytes before = Sample(k, r, c, cols);
        TXLSFile f;
        f.LoadFromBytes(before);
        const std::int32_t limit = cols ? LastCol : LastRow;
        if (at + count <= limit) {
            if (cols)
                f.InsertAndCopyCols(1, 1, 2, count, false);
            else
                f.InsertAndCopyRows(1, 1, 2, count, false);
            TXLSFile back;
            back.LoadFromBytes(f.SaveToBytes());
            EXPECT_TRUE(k.IsAt(back, cols ? r : r + count, cols ? c + count : c, cols));
            EXPECT_EQ(back.GetCellValue(cols ? 1 : 1 + count, cols ? 1 + count : 1).AsString(), "source");
        } else if (k.Formatting) {
            if (cols)
                f.InsertAndCopyCols(1, 1, 2, count, false);
            else
                f.InsertAndCopyRows(1, 1, 2, count, false);
            TXLSFile back;
            back.LoadFromBytes(f.SaveToBytes());
            EXPECT_FALSE(k.IsAt(back, r, c, cols));
            EXPECT_FALSE(k.IsAt(back, cols ? r : limit, cols ? limit : c, cols));
            EXPECT_EQ(back.GetCellValue(cols ? 1 : 1 + count, cols ? 1 + count : 1).AsString(), "source");
        } else {
            try {
                if (cols)
                    f.InsertAndCopyCols(1, 1, 2, count, false);
                else
                    f.InsertAndCopyRows(1, 1, 2, count, false);
                ADD_FAILURE() << "nothing raised";
            } catch (const EExcelException& e) {
                EXPECT_EQ(e.Message(), Refusal(cols, at, at + count));
            }
            EXPECT_EQ(f.SaveToBytes(), before);
        }
    }
}

TEST(XLSFileLimits, RowInsertsAtAndPastTheLastRow) {
    InsertBeforeContent(false, LastRow - 1, 1);
    InsertBeforeContent(false, LastRow, 1);
    InsertBeforeContent(false, LastRow - 3, 3);
    InsertBeforeContent(false, LastRow - 3, 4);
    InsertBeforeContent(false, 100, 65436);
    InsertBeforeContent(false, 100, 65437);
}

TEST(XLSFileLimits, ColumnInsertsAtAndPastTheLastColumn) {
    InsertBeforeContent(true, LastCol - 1, 1);
    InsertBeforeContent(true, LastCol, 1);
    InsertBeforeContent(true, 10, 246);
    InsertBeforeContent(true, 10, 247);
}

// The case as reported: 1..256 along row 1, two copies of column 3 inserted
// before it. Nothing moves, and the row keeps its 256 values.
TEST(XLSFileLimits, AFullRowRefusesAColumnInsertAndKeepsEveryValue) {
    TXLSFile f;
    f.NewFile(1);
    for (std::int32_t c = 1; c <= LastCol; ++c) f.SetCellValue(1, c, Variant(static_cast<double>(c)));
    const Bytes before = f.SaveToBytes();
    try {
        f.InsertAndCopyCols(3, 3, 3, 2, false);
        ADD_FAILURE() << "nothing raised";
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), Refusal(true, 256, 258));
    }
    EXPECT_EQ(f.SaveToBytes(), before);
    for (std::int32_t c = 1; c <= LastCol; ++c) EXPECT_EQ(f.GetCellValue(1, c).AsDouble(), c);
    // With the last column free the same insert is applied.
    f.SetCellValue(1, 255, Variant());
    f.SetCellValue(1, 256, Variant());
    f.InsertAndCopyCols(3, 3, 3, 2, false);
    for (std::int32_t c : {3, 4, 5}) EXPECT_EQ(f.GetCellValue(1, c).AsDouble(), 3.0) << c;
    EXPECT_EQ(f.GetCellValue(1, 256).AsDouble(), 254.0);
}

// Edits whose own range leaves the sheet and deletes at the edge: refused
// unchanged, or applied.
TEST(XLSFileLimits, CopiesAndDeletesAtTheirLimits) {
    TXLSFile sample;
    sample.NewFile(2);
    sample.SetCellValue(1, 1, Variant(1.0));
    sample.SetCellValue(LastRow, LastCol, Variant(2.0));
    const Bytes before = sample.SaveToBytes();
    struct TEdit {
        const char* Name;
        std::function<void(TXLSFile&)> Call;
        const char* Refused;  // nullptr: applied
    };
    const std::vector<TEdit> edits = {
        {"copies ending past the last row", [](TXLSFile& f) { f.InsertAndCopyRows(1, 1, 65535, 3, false); },
         "Ivalid arguments to call InsertAndCopyRows"},
        {"copies ending past the last column", [](TXLSFile& f) { f.InsertAndCopyCols(1, 1, 255, 3, false); },
         "Ivalid arguments to call InsertAndCopyRows"},
        {"the last row deleted", [](TXLSFile& f) { f.DeleteRows(LastRow, 1); }, nullptr},
        {"the last column deleted", [](TXLSFile& f) { f.DeleteCols(LastCol, 1); }, nullptr},
        {"past the last row deleted", [](TXLSFile& f) { f.DeleteRows(LastRow, 2); },
         "The index \"2\" of the property \"aCount\" is not in the range 0-1"},
        {"every row deleted", [](TXLSFile& f) { f.DeleteRows(1, LastRow); }, nullptr},
        {"every column deleted", [](TXLSFile& f) { f.DeleteCols(1, LastCol); }, nullptr},
        {"every sheet deleted", [](TXLSFile& f) { f.DeleteSheet(2); }, "There are not visible sheets on the file"},
        {"past the last sheet", [](TXLSFile& f) { f.InsertAndCopySheets(1, 1, 64999); },
         "The index \"64999\" of the property \"SheetCount\" is not in the range 0-64998"},
    };
    for (const TEdit& e : edits) {
        SCOPED_TRACE(e.Name);
        TXLSFile f;
        f.LoadFromBytes(before);
        if (!e.Refused) {
            e.Call(f);
            TXLSFile back;
            back.LoadFromBytes(f.SaveToBytes());
            EXPECT_TRUE(back.GetCellValue(LastRow, LastCol).IsEmpty());
            continue;
        }
        try {
            e.Call(f);
            ADD_FAILURE() << "nothing raised";
        } catch (const EExcelException& x) {
            EXPECT_EQ(x.Message(), e.Refused);
        }
        EXPECT_EQ(f.SaveToBytes(), before);
    }
}

// Copies may end on the last row or column; one further is refused with the
// sheet unchanged.
TEST(XLSFileLimits, CopiesEndingOnTheLastRowOrColumnAreApplied) {
    TXLSFile sample;
    sample.NewFile(1);
    sample.SetCellValue(1, 1, Variant(std::string("source")));
    sample.SetCellValue(2, 2, Variant(std::string("below")));
    const Bytes before = sample.SaveToBytes();
    struct TCopy {
        bool Cols;
        std::int32_t First, Last, Dest, Count;
        bool Applied;
    };
    const TCopy copies[] = {
        {false, 1, 1, LastRow - 1, 2, true},  {false, 1, 1, LastRow, 1, true},  {false, 1, 2, LastRow - 1, 1, true},
        {false, 1, 1, LastRow - 1, 3, false}, {false, 1, 1, LastRow, 2, false}, {false, 1, 2, LastRow, 1, false},
        {true, 1, 1, LastCol - 1, 2, true},   {true, 1, 1, LastCol, 1, true},   {true, 1, 2, LastCol - 1, 1, true},
        {true, 1, 1, LastCol - 1, 3, false},  {true, 1, 1, LastCol, 2, false},  {true, 1, 2, LastCol, 1, false},
    };
    for (const TCopy& c : copies) {
        SCOPED_TRACE(std::string(c.Cols ? "columns " : "rows ") + std::to_string(c.First) + "-" +
                     std::to_string(c.Last) + " copied " + std::to_string(c.Count) + " times to " +
                     std::to_string(c.Dest));
        TXLSFile f;
        f.LoadFromBytes(before);
        const auto call = [&] {
            if (c.Cols)
                f.InsertAndCopyCols(c.First, c.Last, c.Dest, c.Count, false);
            else
                f.InsertAndCopyRows(c.First, c.Last, c.Dest, c.Count, false);
        };
        if (!c.Applied) {
            try {
                call();
                ADD_FAILURE() << "nothing raised";
            } catch (const EExcelException& e) {
                EXPECT_EQ(e.Message(), "Ivalid arguments to call InsertAndCopyRows");
            }
            EXPECT_EQ(f.SaveToBytes(), before);
            continue;
        }
        call();
        TXLSFile back;
        back.LoadFromBytes(f.SaveToBytes());
        // The last copy's first line lands on the last line but w - 1; its
        // last line on the last line itself.
        const std::int32_t w = c.Last - c.First + 1;
        const std::int32_t limit = c.Cols ? LastCol : LastRow;
        EXPECT_EQ(back.GetCellValue(c.Cols ? 1 : limit - w + 1, c.Cols ? limit - w + 1 : 1).AsString(), "source");
        if (w == 2) {
            EXPECT_EQ(back.GetCellValue(c.Cols ? 2 : limit, c.Cols ? limit : 2).AsString(), "below");
        }
        EXPECT_EQ(back.GetCellValue(1, 1).AsString(), "source");
        EXPECT_EQ(back.GetCellValue(2, 2).AsString(), "below");
    }
}

// Every copied note takes an object id of its own: copies that would need
// more than a sheet has are refused before the first one is made.
TEST(XLSFileLimits, CopiedNotesPastTheLastObjectIdAreRefused) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellComment(1, 1, u"one", TopLeftBox());
    f.SetCellComment(1, 2, u"two", TopLeftBox());
    const Bytes before = f.SaveToBytes();
    try {
        f.InsertAndCopyRows(1, 1, 2, 32767, false);
        ADD_FAILURE() << "nothing raised";
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "Too many entries for this kind of record (65536 out of a maximum of 65535)");
    }
    EXPECT_EQ(f.SaveToBytes(), before);
    f.InsertAndCopyRows(1, 1, 2, 100, false);
    EXPECT_EQ(f.GetCellComment(101, 2), u"two");
}

// A formula cell (1-based row and column) of sheet `sheet` (0-based) with
// these tokens, as a damaged file or one of another writer may hold them.
void PutTokens(TXLSFile& f, std::int32_t sheet, std::int32_t row, std::int32_t col, const Bytes& tokens) {
    f.SelectSheet(sheet + 1);
    f.SetCellFormula(row, col, u"=1");
    TCellRecord& cell = *f.GetTWorkbook()->WorkSheets(sheet).Cells().CellList().Cell(row - 1, col - 1);
    TRecordData d(cell.Data(), cell.Data() + FormulaTokensPos);
    SetWord(d.data(), FormulaLenPos, static_cast<std::uint16_t>(tokens.size()));
    d.insert(d.end(), tokens.begin(), tokens.end());
    cell.SetData(std::move(d));
    f.SelectSheet(1);
}

// A conditional format over A2:A9 whose rule's formula holds the tokens.
std::unique_ptr<TCondFmt> CondFmt(const Bytes& formula) {
    Bytes s;
    auto put16 = [&](std::size_t v) {
        s.push_back(static_cast<std::uint8_t>(v));
        s.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (std::size_t v : {std::size_t{xlr_CONDFMT}, std::size_t{22}, std::size_t{1}, std::size_t{1}, std::size_t{1},
                          std::size_t{8}, std::size_t{0}, std::size_t{0}, std::size_t{1}, std::size_t{1},
                          std::size_t{8}, std::size_t{0}, std::size_t{0}})
        put16(v);
    for (std::size_t v : {std::size_t{xlr_CF}, 12 + formula.size(), std::size_t{2} /* formula rule */, formula.size(),
                          std::size_t{0}, std::size_t{0}, std::size_t{0}, std::size_t{0}})
        put16(v);
    s.insert(s.end(), formula.begin(), formula.end());
    TXlsMemoryStream in(s);
    TRecordHeader h;
    ReadRecordHeader(in, h);
    const std::unique_ptr<TBaseRecord> first = LoadRecord(in, h);
    auto cf = std::make_unique<TCondFmt>();
    cf->LoadFromStream(in, h, *first);
    return cf;
}

const Bytes UnknownToken = {0x24, 0x01, 0x00, 0x00, 0xC0, 0x18};  // A2, then a token of no kind

// Two sheets: values in A1:C5, formulas in D1:D5 that the edits move before
// they reach what the scenario adds.
Bytes Damaged(const std::function<void(TXLSFile&)>& add) {
    TXLSFile f;
    f.NewFile(2);
    for (std::int32_t r = 1; r <= 5; ++r) {
        for (std::int32_t c = 1; c <= 3; ++c) f.SetCellValue(r, c, Variant(r * 10.0 + c));
        f.SetCellFormula(r, 4, u"=A" + Utf8ToUtf16(std::to_string(r)) + u"*2");
    }
    add(f);
    return f.SaveToBytes();
}

// A formula the engine cannot move refuses the edit before anything changes,
// wherever it stands and whatever the edit: the workbook saves byte for
// byte as before. Edits that would leave it unmoved are applied.
TEST(XLSFileLimits, AFormulaThatCannotMoveRefusesTheEditUnchanged) {
    using TCall = std::function<void(TXLSFile&)>;
    const TCall rowsInserted = [](TXLSFile& f) { f.InsertAndCopyRows(100, 100, 2, 3, false); };
    const TCall rowDeleted = [](TXLSFile& f) { f.DeleteRows(2, 1); };
    const TCall rowsCopied = [](TXLSFile& f) { f.InsertAndCopyRows(1, 5, 6, 2, false); };
    const TCall colsInserted = [](TXLSFile& f) { f.InsertAndCopyCols(20, 20, 1, 2, false); };
    const TCall colDeleted = [](TXLSFile& f) { f.DeleteCols(2, 1); };
    const TCall sheetCopied = [](TXLSFile& f) { f.InsertAndCopySheets(1, 3, 1); };
    const std::string lastCell = "Formula at Row 60, column 1 is not supported. Token Id: 0x18";
    const std::string otherSheet = "Formula at Row 3, column 2 is not supported. Token Id: 0x18";
    const std::string name = "Error in Worksheet name: \"Damaged\". Token Id: 0x18";
    const std::string condFmt = "Bad Conditional format. Token Id: 0x18";
    const std::string array = "Formula at Row 8, column 5 is not supported. Token Id: 0x 1";
    const std::string copied = "Error reading formula, Token Id: 0x18 is not supported";
    struct TEdit {
        const char* Name;
        TCall Call;
        std::string Refused;  // empty: applied
    };
    struct TScenario {
        const char* Name;
        TCall Add;
        std::vector<TEdit> Edits;
    };
    const std::vector<TScenario> scenarios = {
        {"the last formula of the edited sheet",
         [](TXLSFile& f) { PutTokens(f, 0, 60, 1, UnknownToken); },
         {{"rows inserted", rowsInserted, lastCell},
          {"row deleted", rowDeleted, lastCell},
          {"rows copied", rowsCopied, lastCell},
          {"columns inserted", colsInserted, lastCell},
          {"column deleted", colDeleted, lastCell},
          {"sheet copied", sheetCopied, copied},
          {"its own row deleted", [](TXLSFile& f) { f.DeleteRows(60, 1); }, ""},
          {"its own column deleted", [](TXLSFile& f) { f.DeleteCols(1, 1); }, ""}}},
        {"a formula of another sheet",
         [](TXLSFile& f) { PutTokens(f, 1, 3, 2, UnknownToken); },
         {{"rows inserted", rowsInserted, otherSheet},
          {"row deleted", rowDeleted, otherSheet},
          {"columns inserted", colsInserted, otherSheet},
          {"column deleted", colDeleted, otherSheet},
          {"sheet copied", sheetCopied, ""}}},
        {"a name",
         [](TXLSFile& f) {
             TXlsNamedRange n;
             n.Name = u"Damaged";
             n.RangeFormula = u"=Sheet1!$A$1:$B$2";
             f.AddRange(n);
             TNameRecordList& names = f.GetTWorkbook()->Globals().Names();
             TNameRecord& r = *names[names.Count() - 1];
             r.Data()[r.FormulaPos()] = 0x18;
         },
         {{"rows inserted", rowsInserted, name},
          {"row deleted", rowDeleted, name},
          {"columns inserted", colsInserted, name},
          {"column deleted", colDeleted, name}}},
        {"a conditional format",
         [](TXLSFile& f) { f.GetTWorkbook()->WorkSheets(0).Ranges().Add(CondFmt(UnknownToken)); },
         {{"rows inserted", rowsInserted, condFmt},
          {"row deleted", rowDeleted, condFmt},
          {"rows copied", rowsCopied, condFmt},
          {"columns inserted", colsInserted, condFmt},
          {"column deleted", colDeleted, condFmt}}},
        // A cell of an array formula (E8) whose anchor, E7, the edit would
        // delete or copy above the first row.
        {"an array-formula cell",
         [](TXLSFile& f) {
             PutTokens(f, 0, 8, 5, {0x01, 0x06, 0x00, 0x04, 0x00});
         },
         {{"its anchor's row deleted", [](TXLSFile& f) { f.DeleteRows(7, 1); }, array},
          {"copied to the first row", [](TXLSFile& f) { f.InsertAndCopyRows(8, 8, 1, 1, false); }, array},
          {"rows inserted", rowsInserted, ""},
          {"its own row deleted", [](TXLSFile& f) { f.DeleteRows(8, 1); }, ""},
          {"copied below", [](TXLSFile& f) { f.InsertAndCopyRows(8, 8, 9, 1, false); }, ""}}},
    };
    for (const TScenario& s : scenarios) {
        const Bytes before = Damaged(s.Add);
        for (const TEdit& e : s.Edits) {
            SCOPED_TRACE(std::string(s.Name) + ", " + e.Name);
            TXLSFile f;
            f.LoadFromBytes(before);
            if (e.Refused.empty()) {
                e.Call(f);
                EXPECT_NE(f.SaveToBytes(), before);
                continue;
            }
            try {
                e.Call(f);
                ADD_FAILURE() << "nothing raised";
            } catch (const EExcelException& x) {
                EXPECT_EQ(x.Message(), e.Refused);
            }
            EXPECT_EQ(f.SaveToBytes(), before);
        }
    }
}

// A formula holding an extended token (a natural-language reference, as
// other writers leave them) follows row inserts and column deletes: the
// references around the token move, the token keeps its bytes.
TEST(XLSFileLimits, AFormulaWithAnExtendedTokenFollowsRowAndColumnEdits) {
    TXLSFile f;
    f.NewFile(1);
    // B5, the extended token, an addition.
    PutTokens(f, 0, 60, 3, {0x24, 0x04, 0x00, 0x01, 0xC0, 0x18, 0x02, 0x07, 0x00, 0x02, 0xC0, 0x03});
    f.InsertAndCopyRows(20, 20, 1, 2, false);
    f.DeleteCols(1, 1);
    const TCellRecord& cell = *f.GetTWorkbook()->WorkSheets(0).Cells().CellList().Cell(61, 1);
    const Bytes tokens(cell.Data() + FormulaTokensPos, cell.Data() + cell.DataSize());
    EXPECT_EQ(tokens, (Bytes{0x24, 0x06, 0x00, 0x00, 0xC0, 0x18, 0x02, 0x07, 0x00, 0x02, 0xC0, 0x03}));
}

}  // namespace
}  // namespace qor
