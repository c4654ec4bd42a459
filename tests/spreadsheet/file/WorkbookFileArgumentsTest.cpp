// Arguments of the file interface outside their ranges: every public
// operation that takes a row, column, sheet, count, index or format raises
// the engine's error naming the value given, and leaves the workbook as it
// was. The few ranges the interface itself defines (hidden columns past the
// sheet, fonts and formats out of the list, a row's pictures for row 0) keep
// their answers.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/rtl/Exception.h"
#include "spreadsheet/file/WorkbookFile.h"

namespace qor {
namespace {

// The extremes catch range checks that add or subtract before they compare: a sum such as row plus
// count could overflow and let the value through.
constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

// Filler bytes between the JPEG start marker FF D8 and the end marker FF D9. There is no image to
// decode in between, so it serves only calls that store or refuse the bytes.
std::vector<std::uint8_t> Picture() {
    std::vector<std::uint8_t> b(64, 0x11);
    b[0] = 0xFF;
    b[1] = 0xD8;
    b[62] = 0xFF;
    b[63] = 0xD9;
    return b;
}

// Takes row before column for each corner, while TXlsCellRange in this file is filled column
// first. The offsets inside the cells keep their defaults, so a case that needs a bad offset sets
// it afterwards.
TImageProperties Place(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
    TImageProperties p;
    p.Row1 = r1;
    p.Col1 = c1;
    p.Row2 = r2;
    p.Col2 = c2;
    return p;
}

// Two sheets; the first holds a value, a formula, a merged area, a link, a
// comment in row 2, a picture in row 3 and a name.
std::unique_ptr<TXLSFile> Sample() {
    // The tables below depend on these exact contents: one merged area, one link, one picture, one
    // comment and one name fix the ranges quoted in the expected messages. Adding a second of any
    // of them changes those ranges, for example "1-1" for links to "1-2".
    auto f = std::make_unique<TXLSFile>();
    f->NewFile(2);
    // The calls that follow name no sheet and work on the selected one, so the second sheet stays
    // empty.
    f->SelectSheet(1);
    f->SetCellValue(1, 1, Variant(1.5));
    f->SetCellFormula(1, 2, u"=A1*2");
    f->MergeCells(5, 1, 6, 2);
    THyperLink link;
    link.Text = u"https://example.com/";
    // The range is column first: {3, 1, 3, 1} is the single cell C1, not A3.
    f->AddHyperLink(TXlsCellRange{3, 1, 3, 1}, link);
    f->SetCellComment(2, 2, u"note", TImageProperties());
    f->AddImage(Picture(), xli_Jpeg, Place(3, 3, 5, 5), at_MoveAndResize);
    // The last field is the sheet of the name. 0 is accepted here, while the case
    // "AddRange(sheet)" passes 3 and expects the sheet error.
    f->AddRange(TXlsNamedRange{u"Block", u"=Sheet1!$A$1:$B$2", 0, 0});
    return f;
}

// One call that has to fail. Message is compared as a whole with the text of the exception, and
// Name only labels the failure. Call owns copies of what it needs, because it runs after the
// function that built the table has returned.
struct TCase {
    const char* Name;
    std::function<void(TXLSFile&)> Call;
    std::string Message;
};

// These builders repeat the engine's wording letter for letter, so a change of wording there has
// to be made here as well.
std::string Row(std::int64_t r) { return "Invalid Row (" + std::to_string(r) + ")"; }
std::string Col(std::int64_t c) { return "Invalid Column (" + std::to_string(c) + ")"; }
// The range is passed in because it depends on the operation: with two sheets, selecting allows 1
// to 2, but inserting allows 1 to 3, since a new sheet may also go after the last.
std::string Sheet(std::int64_t n, std::int64_t first, std::int64_t last) {
    return "Sheet number \"" + std::to_string(n) + "\" invalid. Must be between " + std::to_string(first) + " and " +
           std::to_string(last);
}
// For an empty list the last index is -1, and the text then has two dashes: Index(0, "aPos", 0,
// -1) ends in "is not in the range 0--1". Such cases are meant that way.
std::string Index(std::int64_t v, const char* name, std::int64_t first, std::int64_t last) {
    return "The index \"" + std::to_string(v) + "\" of the property \"" + name + "\" is not in the range " +
           std::to_string(first) + "-" + std::to_string(last);
}

// Each operation on a cell with a row or column outside the sheet.
std::vector<TCase> CellCases() {
    using F = std::function<void(TXLSFile&, std::int32_t, std::int32_t)>;
    // Every other argument is kept acceptable, so the error can come only from the row or column.
    // Where an operation takes an area, either corner can be the bad one: MergeCells(r, c, 1, 1)
    // tries the first, MergeCells(1, 1, r, c) the last. The check has to come before anything else
    // the operation could complain about, such as the contents of the clipboard.
    const std::vector<std::pair<const char*, F>> ops = {
        {"GetCellValue", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.GetCellValue(r, c); }},
        {"SetCellValue", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellValue(r, c, Variant(1.0)); }},
        {"GetCellValueX", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.GetCellValueX(r, c); }},
        {"SetCellValueX", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellValueX(r, c, {}); }},
        {"GetCellValueX2",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) {
             TXlsCellValue v;
             TRTFRunList runs;
             f.GetCellValueX2(r, c, v, runs);
         }},
        {"AssignCellValueX2", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.AssignCellValueX2(r, c, {}, {}); }},
        {"GetCellFormula", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.GetCellFormula(r, c); }},
        {"SetCellFormula", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellFormula(r, c, u"=1"); }},
        {"SetCellFormulaX",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellFormulaX(r, c, u"=1", Variant(1.0)); }},
        {"SetCellString", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellString(r, c, u"1", u"", u""); }},
        {"SetCellString(Fm)",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellString(r, c, u"x", TBrvFormat(), u"", u""); }},
        {"GetCellFormat", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.GetCellFormat(r, c); }},
        {"SetCellFormat", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellFormat(r, c, 15); }},
        {"ColIndex", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.ColIndex(r, c); }},
        {"CellMergedBounds", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.CellMergedBounds(r, c); }},
        {"MergeCells", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.MergeCells(r, c, 1, 1); }},
        {"MergeCells(last)", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.MergeCells(1, 1, r, c); }},
        {"UnMergeCells", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.UnMergeCells(r, c, 1, 1); }},
        {"GetCellComment", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.GetCellComment(r, c); }},
        {"SetCellComment",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellComment(r, c, u"x", TImageProperties()); }},
        {"FreezePanes", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.FreezePanes(r, c); }},
        {"SetAutoFilter", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetAutoFilter(r, c, c); }},
        {"HasAutoFilter", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.HasAutoFilter(r, c); }},
        {"PasteFromClipboard", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.PasteFromClipboard(r, c); }},
        {"PasteFromTextClipboardFormat",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.PasteFromTextClipboardFormat(r, c, u"1"); }},
        {"AssignBlockData", [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.AssignBlockData(r, c, Variant(1)); }},
        {"CopyToClipboard",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.CopyToClipboard(TXlsCellRange{c, r, c, r}); }},
        {"AddHyperLink",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.AddHyperLink(TXlsCellRange{c, r, c, r}, {}); }},
        {"SetHyperLinkCellRange",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetHyperLinkCellRange(1, TXlsCellRange{c, r, c, r}); }},
        {"AddImage", [](TXLSFile& f, std::int32_t r,
                        std::int32_t c) { f.AddImage(Picture(), xli_Jpeg, Place(r, c, r, c), at_MoveAndResize); }},
        {"AssignPictureProperties",
         [](TXLSFile& f, std::int32_t r,
            std::int32_t c) { f.AssignPictureProperties(0, 0, Place(r, c, r, c), at_MoveAndResize); }},
        {"SetCellComment(place)",
         [](TXLSFile& f, std::int32_t r, std::int32_t c) { f.SetCellComment(1, 1, u"x", Place(r, c, r, c)); }},
    };
    // The sheet has 65536 rows and 256 columns, so 65537 and 257 are the first values past the
    // end. In each pair just one number is bad and the other is 1, which leaves no doubt about
    // which error is due.
    const std::pair<std::int32_t, std::int32_t> bad[] = {{0, 1}, {-1, 1},  {65537, 1},  {IntMin, 1},
                                                         {1, 0}, {1, 257}, {1, IntMax}, {1, -5}};
    std::vector<TCase> cases;
    for (const auto& [name, op] : ops)
        for (const auto& [r, c] : bad) {
            // The lambda outlives ops, so it needs its own copy of the function and not a
            // reference into the vector. The named copies also avoid capturing structured
            // bindings, which C++17 does not allow.
            const F call = op;
            const std::int32_t row = r, col = c;
            // The expected text follows from the pairs above: a row other than 1 is the bad one,
            // otherwise the column is. {65537, 1} gives "Invalid Row (65537)" and {1, 257} gives
            // "Invalid Column (257)". A new pair such as {2, 257} would break this choice.
            cases.push_back(
                {name, [call, row, col](TXLSFile& f) { call(f, row, col); }, row != 1 ? Row(row) : Col(col)});
        }
    return cases;
}

// Operations on one row or one column.
std::vector<TCase> LineCases() {
    using F = std::function<void(TXLSFile&, std::int32_t)>;
    // An operation with several rows appears once for each of them, with the others in range. The
    // row error is expected even where the arguments would also be out of order:
    // InsertAndCopyRows(65537, 1, ...) has its first row after its last, yet has to name row
    // 65537. SetRangeR1 and SetRangeR2 change name 1, the sample's only one.
    const std::vector<std::pair<const char*, F>> rowOps = {
        {"IsEmptyRow", [](TXLSFile& f, std::int32_t r) { f.IsEmptyRow(r); }},
        {"CellCount", [](TXLSFile& f, std::int32_t r) { f.CellCount(r); }},
        {"ColIndexCount", [](TXLSFile& f, std::int32_t r) { f.ColIndexCount(r); }},
        {"ColByIndex", [](TXLSFile& f, std::int32_t r) { f.ColByIndex(r, 1); }},
        {"GetRowHeight", [](TXLSFile& f, std::int32_t r) { f.GetRowHeight(r); }},
        {"GetRowHeightHiddenIsZero", [](TXLSFile& f, std::int32_t r) { f.GetRowHeightHiddenIsZero(r); }},
        {"SetRowHeight", [](TXLSFile& f, std::int32_t r) { f.SetRowHeight(r, 300); }},
        {"GetRowHidden", [](TXLSFile& f, std::int32_t r) { f.GetRowHidden(r); }},
        {"SetRowHidden", [](TXLSFile& f, std::int32_t r) { f.SetRowHidden(r, true); }},
        {"GetRowFormat", [](TXLSFile& f, std::int32_t r) { f.GetRowFormat(r); }},
        {"SetRowFormat", [](TXLSFile& f, std::int32_t r) { f.SetRowFormat(r, 15); }},
        {"GetAutoRowHeight", [](TXLSFile& f, std::int32_t r) { f.GetAutoRowHeight(r); }},
        {"SetAutoRowHeight", [](TXLSFile& f, std::int32_t r) { f.SetAutoRowHeight(r, false); }},
        {"GetRowOutlineLevel", [](TXLSFile& f, std::int32_t r) { f.GetRowOutlineLevel(r); }},
        {"SetRowOutlineLevel", [](TXLSFile& f, std::int32_t r) { f.SetRowOutlineLevel(r, 1, 1); }},
        {"SetRowOutlineLevel(last)", [](TXLSFile& f, std::int32_t r) { f.SetRowOutlineLevel(1, r, 1); }},
        {"InsertHPageBreak", [](TXLSFile& f, std::int32_t r) { f.InsertHPageBreak(r); }},
        {"DeleteHPageBreak", [](TXLSFile& f, std::int32_t r) { f.DeleteHPageBreak(r); }},
        {"HasHPageBreak", [](TXLSFile& f, std::int32_t r) { f.HasHPageBreak(r); }},
        {"GetCommentsCount", [](TXLSFile& f, std::int32_t r) { f.GetCommentsCount(r); }},
        {"GetComment", [](TXLSFile& f, std::int32_t r) { f.GetComment(r, 0); }},
        {"AssignComment", [](TXLSFile& f, std::int32_t r) { f.AssignComment(r, 0, u"x"); }},
        {"DeleteRows", [](TXLSFile& f, std::int32_t r) { f.DeleteRows(r, 1); }},
        {"InsertAndCopyRows(first)", [](TXLSFile& f, std::int32_t r) { f.InsertAndCopyRows(r, 1, 3, 1, false); }},
        {"InsertAndCopyRows(last)", [](TXLSFile& f, std::int32_t r) { f.InsertAndCopyRows(1, r, 3, 1, false); }},
        {"InsertAndCopyRows(dest)", [](TXLSFile& f, std::int32_t r) { f.InsertAndCopyRows(1, 1, r, 1, false); }},
        {"AutofitRow", [](TXLSFile& f, std::int32_t r) { f.AutofitRow(r, 2, true, false, 1); }},
        {"AutofitRow(last)", [](TXLSFile& f, std::int32_t r) { f.AutofitRow(1, r, true, false, 1); }},
        {"SetRangeR1", [](TXLSFile& f, std::int32_t r) { f.SetRangeR1(1, r); }},
        {"SetRangeR2", [](TXLSFile& f, std::int32_t r) { f.SetRangeR2(1, r); }},
    };
    // The last four operations take the column counted from 0, hence c - 1, but the error still
    // gives it counted from 1: for c = 257 the call receives 256 and the message says "Invalid
    // Column (257)".
    const std::vector<std::pair<const char*, F>> colOps = {
        {"GetColumnWidth", [](TXLSFile& f, std::int32_t c) { f.GetColumnWidth(c); }},
        {"GetColumnWidthHiddenIsZero", [](TXLSFile& f, std::int32_t c) { f.GetColumnWidthHiddenIsZero(c); }},
        {"SetColumnWidth", [](TXLSFile& f, std::int32_t c) { f.SetColumnWidth(c, 3000); }},
        {"GetColumnFormat", [](TXLSFile& f, std::int32_t c) { f.GetColumnFormat(c); }},
        {"SetColumnFormat", [](TXLSFile& f, std::int32_t c) { f.SetColumnFormat(c, 15); }},
        {"GetColOutlineLevel", [](TXLSFile& f, std::int32_t c) { f.GetColOutlineLevel(c); }},
        {"SetColOutlineLevel", [](TXLSFile& f, std::int32_t c) { f.SetColOutlineLevel(c, 1, 1); }},
        {"SetColOutlineLevel(last)", [](TXLSFile& f, std::int32_t c) { f.SetColOutlineLevel(1, c, 1); }},
        {"InsertVPageBreak", [](TXLSFile& f, std::int32_t c) { f.InsertVPageBreak(c); }},
        {"DeleteVPageBreak", [](TXLSFile& f, std::int32_t c) { f.DeleteVPageBreak(c); }},
        {"HasVPageBreak", [](TXLSFile& f, std::int32_t c) { f.HasVPageBreak(c); }},
        {"DeleteCols", [](TXLSFile& f, std::int32_t c) { f.DeleteCols(c, 1); }},
        {"InsertAndCopyCols(first)", [](TXLSFile& f, std::int32_t c) { f.InsertAndCopyCols(c, 1, 3, 1, false); }},
        {"InsertAndCopyCols(last)", [](TXLSFile& f, std::int32_t c) { f.InsertAndCopyCols(1, c, 3, 1, false); }},
        {"InsertAndCopyCols(dest)", [](TXLSFile& f, std::int32_t c) { f.InsertAndCopyCols(1, 1, c, 1, false); }},
        {"AutofitCol", [](TXLSFile& f, std::int32_t c) { f.AutofitCol(c, 2, false, 1); }},
        {"AutofitCol(last)", [](TXLSFile& f, std::int32_t c) { f.AutofitCol(1, c, false, 1); }},
        {"SetAutoFilter(last)", [](TXLSFile& f, std::int32_t c) { f.SetAutoFilter(1, 1, c); }},
        {"SetRangeC1", [](TXLSFile& f, std::int32_t c) { f.SetRangeC1(1, c); }},
        {"SetRangeC2", [](TXLSFile& f, std::int32_t c) { f.SetRangeC2(1, c); }},
        {"GetCellData", [](TXLSFile& f, std::int32_t c) { f.GetCellData(1, c - 1); }},
        {"AssignCellData", [](TXLSFile& f, std::int32_t c) { f.AssignCellData(1, c - 1, Variant(1)); }},
        {"GetCellDataX", [](TXLSFile& f, std::int32_t c) { f.GetCellDataX(1, c - 1); }},
        {"AssignCellDataX", [](TXLSFile& f, std::int32_t c) { f.AssignCellDataX(1, c - 1, {}); }},
    };
    std::vector<TCase> cases;
    // Each operation meets the two values just below the first row, the one just past the last,
    // and the lowest integer.
    for (const auto& [name, op] : rowOps)
        for (std::int32_t r : {0, -1, 65537, IntMin}) {
            const F call = op;
            const std::int32_t row = r;
            cases.push_back({name, [call, row](TXLSFile& f) { call(f, row); }, Row(row)});
        }
    // The lowest value is IntMin + 1 here and not IntMin, because some of the operations compute c
    // - 1. That gives exactly IntMin, while starting from IntMin would overflow in the test
    // itself.
    for (const auto& [name, op] : colOps)
        for (std::int32_t c : {0, -1, 257, IntMin + 1}) {
            const F call = op;
            const std::int32_t col = c;
            cases.push_back({name, [call, col](TXLSFile& f) { call(f, col); }, Col(col)});
        }
    return cases;
}

// The sample's format and font lists end here.
std::int32_t LastXF() { return Sample()->FormatListCount() - 1; }
// Reads the length from a new sample, so the expected text follows the engine's default lists. The
// cases run on a copy that was saved and loaded, so the lists have to keep their length through
// that.
std::int32_t LastFont() { return Sample()->FontListCount() - 1; }

// Sheets, counts, positions, formats and other values.
std::vector<TCase> OtherCases() {
    // Indexes run from 0, so xf + 1 equals the number of formats and is the first index that has
    // to be refused.
    const std::int32_t xf = LastXF();
    // A count may reach only as far as the sheet does: deleting from row 2 leaves 65536 - 2 + 1 =
    // 65535 rows, from row 65536 just 1, and from column 255 just 2. Deleting both sheets has an
    // error of its own, though the range given for -1 ends at 1. Pictures, comments and merged
    // areas are numbered from 0, links, names and palette colours from 1. A picture or comment
    // position with a row counts within that row, so row 4, which has no picture, has the range 0
    // to -1.
    return {
        {"SetCellFormat(count)", [xf](TXLSFile& f) { f.SetCellFormat(1, 1, xf + 1); }, Index(xf + 1, "XF", 0, xf)},
        {"SetCellFormat(-1)", [](TXLSFile& f) { f.SetCellFormat(1, 1, -1); }, Index(-1, "XF", 0, LastXF())},
        {"SetCellFormat(100000)", [](TXLSFile& f) { f.SetCellFormat(2, 2, 100000); }, Index(100000, "XF", 0, LastXF())},
        {"SetCellValueX(XF)",
         [](TXLSFile& f) {
             // The value is good and only the format is past the list. If the value were stored
             // before the format is checked, A1 would change from 1.5 to 2 and the comparison of
             // the saved files would show it.
             TXlsCellValue v;
             v.Value = Variant(2.0);
             v.XF = 500;
             f.SetCellValueX(1, 1, v);
         },
         Index(500, "XF", 0, LastXF())},
        {"SetColumnFormat", [](TXLSFile& f) { f.SetColumnFormat(1, 100000); },
         Index(100000, "ColumnFormat", 0, LastXF())},
        {"SetRowFormat", [](TXLSFile& f) { f.SetRowFormat(1, -1); }, Index(-1, "RowFormat", 0, LastXF())},
        {"GetPicturesCount(65537)", [](TXLSFile& f) { f.GetPicturesCount(65537); }, Row(65537)},
        {"SelectSheet(0)", [](TXLSFile& f) { f.SelectSheet(0); }, Sheet(0, 1, 2)},
        {"SelectSheet(3)", [](TXLSFile& f) { f.SelectSheet(3); }, Sheet(3, 1, 2)},
        {"SetActiveSheet", [](TXLSFile& f) { f.SetActiveSheet(-1); }, Sheet(-1, 1, 2)},
        {"IsWorksheet", [](TXLSFile& f) { f.IsWorksheet(0); }, Sheet(0, 1, 2)},
        {"InsertAndCopySheets(from)", [](TXLSFile& f) { f.InsertAndCopySheets(3, 1, 1); }, Sheet(3, 1, 2)},
        {"InsertAndCopySheets(before 0)", [](TXLSFile& f) { f.InsertAndCopySheets(0, 0, 1); }, Sheet(0, 1, 3)},
        {"InsertAndCopySheets(before 4)", [](TXLSFile& f) { f.InsertAndCopySheets(1, 4, 1); }, Sheet(4, 1, 3)},
        {"InsertAndCopySheets(count)", [](TXLSFile& f) { f.InsertAndCopySheets(1, 1, -1); },
         Index(-1, "SheetCount", 0, 64998)},
        {"InsertAndCopySheets(too many)", [](TXLSFile& f) { f.InsertAndCopySheets(0, 1, IntMax); },
         Index(IntMax, "SheetCount", 0, 64998)},
        {"DeleteSheet(-1)", [](TXLSFile& f) { f.DeleteSheet(-1); }, Index(-1, "aSheetCount", 0, 1)},
        {"DeleteSheet(all)", [](TXLSFile& f) { f.DeleteSheet(2); }, "There are not visible sheets on the file"},
        {"DeleteRows(count -1)", [](TXLSFile& f) { f.DeleteRows(1, -1); }, Index(-1, "aCount", 0, 65536)},
        {"DeleteRows(past the end)", [](TXLSFile& f) { f.DeleteRows(65536, 2); }, Index(2, "aCount", 0, 1)},
        {"DeleteRows(IntMin)", [](TXLSFile& f) { f.DeleteRows(2, IntMin); }, Index(IntMin, "aCount", 0, 65535)},
        {"DeleteCols(count -3)", [](TXLSFile& f) { f.DeleteCols(1, -3); }, Index(-3, "aCount", 0, 256)},
        {"DeleteCols(past the end)", [](TXLSFile& f) { f.DeleteCols(255, 3); }, Index(3, "aCount", 0, 2)},
        {"InsertAndCopyRows(count)", [](TXLSFile& f) { f.InsertAndCopyRows(1, 1, 3, -1, false); },
         Index(-1, "aCount", 0, 65536)},
        {"InsertAndCopyCols(count)", [](TXLSFile& f) { f.InsertAndCopyCols(1, 1, 3, -2, false); },
         Index(-2, "aCount", 0, 256)},
        {"InsertAndCopyRows(off the sheet)", [](TXLSFile& f) { f.InsertAndCopyRows(1, 1, 65536, 2, false); },
         "Ivalid arguments to call InsertAndCopyRows"},
        {"CellMergedList(-1)", [](TXLSFile& f) { f.CellMergedList(-1); }, Index(-1, "CellMergedList", 0, 0)},
        {"CellMergedList(1)", [](TXLSFile& f) { f.CellMergedList(1); }, Index(1, "CellMergedList", 0, 0)},
        {"GetHyperLink(0)", [](TXLSFile& f) { f.GetHyperLink(0); }, Index(0, "HyperLinkIndex", 1, 1)},
        {"SetHyperLink(2)", [](TXLSFile& f) { f.SetHyperLink(2, {}); }, Index(2, "HyperLinkIndex", 1, 1)},
        {"DeleteHyperLink(-1)", [](TXLSFile& f) { f.DeleteHyperLink(-1); }, Index(-1, "HyperLinkIndex", 1, 1)},
        {"GetHyperLinkCellRange(5)", [](TXLSFile& f) { f.GetHyperLinkCellRange(5); }, Index(5, "HyperLinkIndex", 1, 1)},
        {"AddHyperLink(reversed)",
         [](TXLSFile& f) {
             // Column first again: both corners are in column 2, but the top row 5 lies below the
             // bottom row 4. Each row is inside the sheet, and the error names the bottom one.
             f.AddHyperLink(TXlsCellRange{2, 5, 2, 4}, {});
         },
         Row(4)},
        {"AddHyperLink(kind)",
         [](TXLSFile& f) {
             // The cast makes a kind outside the accepted 0 to 3. The cell itself is valid, so the
             // kind is all that can be refused.
             THyperLink l;
             l.LinkType = static_cast<THyperLinkType>(9);
             f.AddHyperLink(TXlsCellRange{1, 1, 1, 1}, l);
         },
         Index(9, "LinkType", 0, 3)},
        {"DeleteImage(1)", [](TXLSFile& f) { f.DeleteImage(1); }, Index(1, "ImageIndex", 0, 0)},
        {"ClearImage(-1)", [](TXLSFile& f) { f.ClearImage(-1); }, Index(-1, "ImageIndex", 0, 0)},
        {"GetPictureName(sheet, 1)", [](TXLSFile& f) { f.GetPictureName(0, 1); }, Index(1, "aPos", 0, 0)},
        {"GetPictureName(row 3, -1)", [](TXLSFile& f) { f.GetPictureName(3, -1); }, Index(-1, "aPos", 0, 0)},
        {"GetPictureName(row 4, 0)", [](TXLSFile& f) { f.GetPictureName(4, 0); }, Index(0, "aPos", 0, -1)},
        {"AssignPicture(1)", [](TXLSFile& f) { f.AssignPicture(0, 1, Picture(), xli_Jpeg); }, Index(1, "aPos", 0, 0)},
        {"GetPicture(2)",
         [](TXLSFile& f) {
             // Row 0 addresses the pictures of the whole sheet, of which there is one, at position
             // 0. The bad position has to be refused before the null third argument or the two
             // results come into use.
             TXlsImgTypes t;
             TPictureAnchor a;
             f.GetPicture(0, 2, nullptr, t, a);
         },
         Index(2, "aPos", 0, 0)},
        {"AssignPictureProperties(dx)",
         [](TXLSFile& f) {
             // The corners are valid and dx1 is one past its highest value, 1023. The sample's
             // picture has to keep its old place, so all of the new one is checked before any is
             // applied.
             TImageProperties p = Place(1, 1, 2, 2);
             p.dx1 = 1024;
             f.AssignPictureProperties(0, 0, p, at_MoveAndResize);
         },
         Index(1024, "dx1", 0, 1023)},
        {"AddImage(dy)",
         [](TXLSFile& f) {
             // Here the offset is one below the lowest value, 0. A picture added before this check
             // would stay behind in the saved file.
             TImageProperties p = Place(1, 1, 2, 2);
             p.dy2 = -1;
             f.AddImage(Picture(), xli_Jpeg, p, at_MoveAndResize);
         },
         Index(-1, "dy2", 0, 255)},
        {"AddImage(kind)", [](TXLSFile& f) { f.AddImage(Picture(), xli_Unknown, Place(1, 1, 2, 2), at_MoveAndResize); },
         Index(xli_Unknown, "DataType", 0, 4)},
        {"AddImage(reversed)",
         [](TXLSFile& f) { f.AddImage(Picture(), xli_Jpeg, Place(1, 3, 2, 2), at_MoveAndResize); }, Col(2)},
        {"GetComment(1)", [](TXLSFile& f) { f.GetComment(2, 1); }, Index(1, "aPos", 0, 0)},
        {"GetComment(no comments)", [](TXLSFile& f) { f.GetComment(3, 0); }, Index(0, "aPos", 0, -1)},
        {"AssignComment(-1)", [](TXLSFile& f) { f.AssignComment(2, -1, u"x"); }, Index(-1, "aPos", 0, 0)},
        {"GetCommentColumn(3)", [](TXLSFile& f) { f.GetCommentColumn(2, 3); }, Index(3, "aPos", 0, 0)},
        {"GetColorPalette(0)", [](TXLSFile& f) { f.GetColorPalette(0); }, Index(0, "ColorPalette", 1, 56)},
        {"SetColorPalette(57)", [](TXLSFile& f) { f.SetColorPalette(57, 0); }, Index(57, "ColorPalette", 1, 56)},
        {"GetRangeName(0)", [](TXLSFile& f) { f.GetRangeName(0); }, Index(0, "RangeIndex", 1, 1)},
        {"GetRangeR1(2)", [](TXLSFile& f) { f.GetRangeR1(2); }, Index(2, "RangeIndex", 1, 1)},
        {"SetRangeC2(0)", [](TXLSFile& f) { f.SetRangeC2(0, 1); }, Index(0, "RangeIndex", 1, 1)},
        {"GetRangeSheet(-1)", [](TXLSFile& f) { f.GetRangeSheet(-1); }, Index(-1, "RangeIndex", 1, 1)},
        {"SetBounds(0)", [](TXLSFile& f) { f.SetBounds(0); }, Index(0, "RangePos", 1, 1)},
        {"AddRange(sheet)",
         [](TXLSFile& f) {
             // The formula refers to a sheet that exists; only the sheet in the last field, 3 out
             // of 2, is wrong.
             f.AddRange(TXlsNamedRange{u"Other", u"=Sheet1!$A$1", 0, 3});
         },
         Sheet(3, 1, 2)},
        {"ColByIndex(0)", [](TXLSFile& f) { f.ColByIndex(1, 0); }, Index(0, "ColIndex", 1, 256)},
        {"ColByIndex(257)", [](TXLSFile& f) { f.ColByIndex(1, 257); }, Index(257, "ColIndex", 1, 256)},
        {"SetColumnWidth(-1)", [](TXLSFile& f) { f.SetColumnWidth(1, -1); }, Index(-1, "ColumnWidth", 0, 65535)},
        {"SetColumnWidth(65536)", [](TXLSFile& f) { f.SetColumnWidth(1, 65536); },
         Index(65536, "ColumnWidth", 0, 65535)},
        {"SetRowHeight(32768)", [](TXLSFile& f) { f.SetRowHeight(1, 32768); }, Index(32768, "RowHeight", 0, 32767)},
        {"SetRowHeight(-20)", [](TXLSFile& f) { f.SetRowHeight(1, -20); }, Index(-20, "RowHeight", 0, 32767)},
        {"SetActiveSheetVisible", [](TXLSFile& f) { f.SetActiveSheetVisible(static_cast<TXlsSheetVisible>(3)); },
         Index(3, "ActiveSheetVisible", 0, 2)},
        {"AssignCellValueX2(font)",
         [](TXLSFile& f) {
             // The second field of the run is its font, and 500 lies past the sample's list. The
             // text "rich" must not replace the value in A1 when the run is refused.
             TXlsCellValue v;
             v.Value = Variant(std::string("rich"));
             f.AssignCellValueX2(1, 1, v, TRTFRunList{TRTFRun{1, 500}});
         },
         Index(500, "FontIndex", 0, LastFont())},
    };
}

// Each call on a fresh sample: the engine's error with the expected text,
// and the same file saved afterwards.
void RunCases(const std::vector<TCase>& cases) {
    // All cases start from one set of bytes. The comparison at the end of the loop therefore needs
    // more than a refused call: loading these bytes and saving them again has to give the same
    // bytes, or every case fails.
    std::unique_ptr<TXLSFile> sample = Sample();
    const std::vector<std::uint8_t> before = sample->SaveToBytes();
    for (const TCase& c : cases) {
        // A new workbook for each case keeps a call that did change something from spoiling the
        // cases after it.
        TXLSFile f;
        f.LoadFromBytes(before);
        // Only the engine's own exception counts as the right answer. Any other type leaves the
        // loop and fails the whole test, and the cases after it do not run.
        try {
            c.Call(f);
            // Records the failure and goes on, so the comparison below still tells whether the
            // accepted call altered the workbook.
            ADD_FAILURE() << c.Name << ": nothing raised, expected " << c.Message;
        } catch (const EExcelException& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Name;
        }
        // Comparing whole files covers parts that no single getter would show, such as a format or
        // picture added before the error was raised.
        EXPECT_EQ(f.SaveToBytes(), before) << c.Name << " changed the workbook";
    }
}

// A whole table runs as one test, which is why each failure message carries the name of its case.
TEST(XLSFileArguments, CellsOutsideTheSheet) { RunCases(CellCases()); }
TEST(XLSFileArguments, RowsAndColumnsOutsideTheSheet) { RunCases(LineCases()); }
TEST(XLSFileArguments, SheetsCountsIndexesAndFormats) { RunCases(OtherCases()); }

// Ranges the interface gives answers for, and arguments at the edges.
TEST(XLSFileArguments, DefinedAnswersAndEdgesStillWork) {
    // One workbook serves all the checks, so their order matters: the first group relies on the
    // sample's own contents, and the edits come after it.
    std::unique_ptr<TXLSFile> f = Sample();
    EXPECT_FALSE(f->GetColumnHidden(257));
    // Hiding a column outside the sheet is quietly accepted, whereas SetColumnWidth and
    // SetColumnFormat raise for column 0.
    EXPECT_NO_THROW(f->SetColumnHidden(0, true));
    // An index outside the font or format list reads entry 0 instead of raising. The setters are
    // stricter: SetCellFormat refuses -1. The sample has to have fewer than 100 fonts for 99 to be
    // outside.
    EXPECT_EQ(f->GetFontList(99).Name, f->GetFontList(0).Name);
    EXPECT_EQ(f->GetFormatList(-3).Format, f->GetFormatList(0).Format);
    // Row 0 or below counts the pictures of the whole sheet, row 3 only those placed there. All
    // three give 1 because the single picture starts in row 3.
    EXPECT_EQ(f->GetPicturesCount(0), 1);
    EXPECT_EQ(f->GetPicturesCount(-4), 1);
    EXPECT_EQ(f->GetPicturesCount(3), 1);
    // The same position is an error in a row that has comments: GetCommentColumn(2, 3) raises.
    EXPECT_EQ(f->GetCommentColumn(7, 5), 1);  // a row without comments
    // 200 is a possible index, as a row can hold 256 cells, so the answer is 0, which is no
    // column. Index 257 raises.
    EXPECT_EQ(f->ColByIndex(1, 200), 0);      // past the row's cells
    // The last cell of the sheet. Filling it lets the deletion below show that the last row can
    // really be removed.
    f->SetCellValue(65536, 256, Variant(7.0));
    EXPECT_EQ(f->GetCellValue(65536, 256).AsDouble(), 7.0);
    // At row 65536 the largest count allowed is 65536 - 65536 + 1 = 1, so this is the limit; a
    // count of 2 raises.
    f->DeleteRows(65536, 1);
    EXPECT_TRUE(f->GetCellValue(65536, 256).IsEmpty());
    f->DeleteCols(256, 1);
    // A count of 0 is valid for rows and for sheets. Position 3 is one past the two sheets, the
    // furthest place to insert, and the number of sheets stays 2.
    f->DeleteRows(3, 0);
    f->InsertAndCopySheets(0, 3, 0);
    EXPECT_EQ(f->SheetCount(), 2);
    // The highest width and height accepted; one more of either raises.
    f->SetColumnWidth(1, 65535);
    f->SetRowHeight(1, 32767);
    // Reading the values from a second workbook shows that the file holds them in full: 65535 must
    // not come back as a negative number.
    auto g = std::make_unique<TXLSFile>();
    g->LoadFromBytes(f->SaveToBytes());
    EXPECT_EQ(g->GetColumnWidth(1), 65535);
    EXPECT_EQ(g->GetRowHeight(1), 32767);
}

// A comment whose corners are none past 0 has no place of its own, however
// low they are: it goes beside its cell.
TEST(XLSFileArguments, ACommentWithoutAPlaceGoesBesideItsCell) {
    // What matters is that no corner number is above 0. One positive number is enough to make it a
    // place that gets checked: in CellCases, Place(0, 1, 0, 1) raises the error for row 0.
    for (const TImageProperties& place :
         {Place(IntMin, 0, 0, 0), Place(0, IntMin, IntMin, IntMin), Place(-1, -1, 0, 0)}) {
        TXLSFile f;
        f.NewFile(1);
        // The cell itself is valid, row 3 and column 2, so an error here could come only from the
        // place.
        f.SetCellComment(3, 2, u"beside", place);
        EXPECT_EQ(f.GetCellComment(3, 2), u"beside");
        // The comment has to survive saving as well, since a very low corner number could also do
        // harm when the place is written to the file.
        auto g = std::make_unique<TXLSFile>();
        g->LoadFromBytes(f.SaveToBytes());
        EXPECT_EQ(g->GetCellComment(3, 2), u"beside");
    }
}

}  // namespace
}  // namespace qor
