// The file object's sheet settings (page set-up, view, outline, panes,
// filter), fitting rows and columns to their contents, the clipboard, and
// the workbook's names, options and identity. Every sheet operation acts on
// the active sheet and, unless it is a worksheet, reads as the default and
// ignores writes.
#include <algorithm>
#include <cmath>

#include "platform/graphics/TextMeasure.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/DelimitedText.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/NumberFormat.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/formulas/FormulaRecords.h"

namespace qor {

namespace {

// The registered clipboard format of a copied workbook.
constexpr char ClipboardFormatBiff8[] = "Biff8";

// Width units (1/256 of a character) and the room a cell keeps beside its
// text, in characters of the default font.
constexpr double WidthUnitsPerChar = 256;
// The padding is added to the text's width before the caller's adjustment is applied, so it is
// scaled as well. At an adjustment of 1 it adds 0.72 * 256, about 184 units.
constexpr double CellPaddingChars = 0.72;
constexpr std::int32_t MaxColWidthUnits = 255 * 256;
constexpr std::int32_t TwipsPerPoint = 20;
// 409 points at 20 twips each gives 8180 twips. AutofitSheetRows clamps to this after applying the
// adjustment.
constexpr std::int32_t MaxRowHeightTwips = 409 * TwipsPerPoint;

// Active counts from 1, so sheet 1 is element 0 of the list. An index outside the workbook gives
// null, which callers must test. The sheet may be of any kind, so only members common to all
// sheets can be used on the result.
TSheet* AnySheet(TWorkbook& b, std::int32_t Active) {
    return Active >= 1 && Active <= b.SheetCount() ? b.Sheets()[static_cast<std::size_t>(Active - 1)] : nullptr;
}

// Turns a workbook font into one that can be measured. Sizes are stored in twentieths of a point,
// so 220 becomes 11 points. A size of zero or less is measured as 10 points and a nameless font as
// Arial, so measuring has a usable font even for an incomplete record. Only bold and italic are
// carried over from the style.
TTextFont MeasureFont(const TBrvFont& f) {
    TTextFont t;
    t.Name = Utf16ToUtf8(f.Name.empty() ? std::u16string(u"Arial") : f.Name);
    t.SizePt = f.Size20 > 0 ? f.Size20 / 20.0 : 10;
    t.Bold = f.Style.Contains(TBrvFontStyle::flsBold);
    t.Italic = f.Style.Contains(TBrvFontStyle::flsItalic);
    return t;
}

// The views point into the caller's text, so that text must outlive them. AutofitSheetRows passes
// a temporary, which works only because it takes the count within the same expression.
std::vector<std::u16string_view> Lines(std::u16string_view text) {
    std::vector<std::u16string_view> out;
    std::size_t start = 0;
    // The index runs one past the last character so that the final line, which has no break after
    // it, is added too. An empty text therefore gives one empty line, and "a\n" gives two lines,
    // "a" and an empty one.
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u'\n') {
            std::u16string_view l = text.substr(start, i - start);
            // A carriage return is dropped only at the end of a line, so "a\r\nb" yields "a" and
            // "b". One in the middle of a line stays there and does not split it.
            if (!l.empty() && l.back() == u'\r') l.remove_suffix(1);
            out.push_back(l);
            start = i + 1;
        }
    return out;
}

}  // namespace

// ---- Sheet identity, names, fonts, formats, workbook options ----

std::u16string TXLSFile::ActiveSheetCodeName() {
    TSheet* s = AnySheet(Book(), FActiveSheet);
    return s ? s->CodeName() : std::u16string();
}

// Code names must differ between sheets of every kind, ignoring case. The search runs before the
// write, so a clash raises the error with the old name still in place.
void TXLSFile::SetActiveSheetCodeName(std::u16string_view Value) {
    TWorkbook& b = Book();
    TSheet* s = AnySheet(b, FActiveSheet);
    if (!s) return;
    const std::u16string upper = UpperCaseWide(Value);
    for (std::int32_t i = 0; i < b.SheetCount(); ++i) {
        TSheet* other = b.Sheets()[static_cast<std::size_t>(i)];
        // Skipping the active sheet lets it take its own name again in different case. An empty
        // name is exempt from the test, so several sheets may have none.
        if (other != s && !upper.empty() && UpperCaseWide(other->CodeName()) == upper)
            RaiseExcel(ErrDuplicatedSheetName, Utf16ToUtf8(Value));
    }
    s->SetCodeName(Value);
    FIsFileModified = true;
}

// Finds a defined name by its 1-based index, and raises an error for an index outside 1 to the
// count; with no names, every index fails. The result is the workbook's own record, not a copy, so
// the setters below change the workbook directly.
TNameRecord& TXLSFile::RangeName(std::int32_t index) const {
    TNameRecordList& names = Book().Globals().Names();
    if (index < 1 || static_cast<std::size_t>(index) > names.Count())
        RaiseExcel(ErrIndexOutBounds, index, "RangeIndex", 1, static_cast<std::int64_t>(names.Count()));
    return *names[static_cast<std::size_t>(index - 1)];
}

// Records hold zero-based rows and columns while callers count from 1, so a stored row of 4 reads
// as 5. The setters below make the opposite shift.
std::int32_t TXLSFile::GetRangeR1(std::int32_t index) { return RangeName(index).GetR1() + 1; }
std::int32_t TXLSFile::GetRangeR2(std::int32_t index) { return RangeName(index).GetR2() + 1; }
std::int32_t TXLSFile::GetRangeC1(std::int32_t index) { return RangeName(index).GetC1() + 1; }
std::int32_t TXLSFile::GetRangeC2(std::int32_t index) { return RangeName(index).GetC2() + 1; }
// The name is looked up before the row is checked, so a bad index is reported first. The check is
// made on the caller's 1-based number, before 1 is taken off for the record.
void TXLSFile::SetRangeR1(std::int32_t index, std::int32_t Value) {
    TNameRecord& n = RangeName(index);
    CheckRow(Value);
    n.SetR1(Value - 1);
}
void TXLSFile::SetRangeR2(std::int32_t index, std::int32_t Value) {
    TNameRecord& n = RangeName(index);
    CheckRow(Value);
    n.SetR2(Value - 1);
}
void TXLSFile::SetRangeC1(std::int32_t index, std::int32_t Value) {
    TNameRecord& n = RangeName(index);
    CheckCol(Value);
    n.SetC1(Value - 1);
}
void TXLSFile::SetRangeC2(std::int32_t index, std::int32_t Value) {
    TNameRecord& n = RangeName(index);
    CheckCol(Value);
    n.SetC2(Value - 1);
}

// A name refers to its sheet through an entry in the workbook's reference table, which the lambda
// resolves to a zero-based sheet. The result counts from 1, so 0 is free to mean that the name
// leads to no single sheet number here.
std::int32_t TXLSFile::GetRangeSheet(std::int32_t index) {
    const TReferences& refs = Book().Globals().References();
    const std::int32_t sheet = RangeName(index).RefersToSheet([&](std::uint16_t ref) { return refs.GetSheet(ref); });
    return sheet < 0 ? 0 : sheet + 1;
}

void TXLSFile::SetFontList(std::int32_t index, const TBrvFont& Value) {
    TFontRecordList& fonts = Book().Globals().Fonts();
    // File font index 4 does not exist; indexes above it are one lower here,
    // and one outside the list stands for 0, as when reading.
    if (index == 4 || fonts.Count() == 0) return;
    // With six fonts in the list, file index 3 writes slot 3 and file index 6 writes slot 5. File
    // index 7 becomes 6, which is past the end, and so writes slot 0.
    std::int32_t i = index > 4 ? index - 1 : index;
    if (i < 0 || static_cast<std::size_t>(i) >= fonts.Count()) i = 0;
    fonts.SetItem(static_cast<std::size_t>(i), TFontRecord::CreateFromBrvFont(Value));
    FIsFileModified = true;
}

// An index outside the list overwrites format 0 rather than being ignored; only an empty list
// makes the call do nothing.
void TXLSFile::SetFormatList(std::int32_t index, const TBrvFormat& Value) {
    TWorkbookGlobals& g = Book().Globals();
    if (g.XF().Count() == 0) return;
    if (index < 0 || static_cast<std::size_t>(index) >= g.XF().Count()) index = 0;
    // The format list gets this file's settings before it is handed to CreateFromFormat, so they
    // are in place while the new record is built.
    g.Formats().SetFormatSettings(&FFormatSettings);
    g.XF().SetItem(static_cast<std::size_t>(index), TXFRecord::CreateFromFormat(Value, g.Fonts(), g.Formats()));
    FIsFileModified = true;
}

bool TXLSFile::IsXltTemplate() { return Book().Globals().IsXltTemplate(); }
void TXLSFile::SetIsXltTemplate(bool Value) { Book().Globals().SetIsXltTemplate(Value); }

// The first worksheet answers for the whole workbook, and a workbook without worksheets reads as
// false. The setter writes the same value to every worksheet, which keeps that answer true of the
// others.
bool TXLSFile::OptionsR1C1() {
    TWorkbook& b = Book();
    for (std::int32_t i = 0; i < b.SheetCount(); ++i)
        if (TWorkSheet* s = b.Sheets()[static_cast<std::size_t>(i)]->AsWorkSheet()) return s->IsR1C1();
    return false;
}

void TXLSFile::SetOptionsR1C1(bool Value) {
    TWorkbook& b = Book();
    for (std::int32_t i = 0; i < b.SheetCount(); ++i)
        if (TWorkSheet* s = b.Sheets()[static_cast<std::size_t>(i)]->AsWorkSheet()) s->SetIsR1C1(Value);
}

bool TXLSFile::OptionsSaveExternalLinkValues() { return Book().Globals().SaveExternalLinkValues(); }
void TXLSFile::SetOptionsSaveExternalLinkValues(bool Value) { Book().Globals().SetSaveExternalLinkValues(Value); }
bool TXLSFile::OptionsPrecisionAsDisplayed() { return Book().Globals().PrecisionAsDisplayed(); }
void TXLSFile::SetOptionsPrecisionAsDisplayed(bool Value) { Book().Globals().SetPrecisionAsDisplayed(Value); }

// ---- Page header, footer, view and print settings ----

// Header, footer and margins belong to every kind of sheet.
std::u16string TXLSFile::PageHeader() {
    TSheet* s = AnySheet(Book(), FActiveSheet);
    return s ? s->PageHeader() : std::u16string();
}

void TXLSFile::SetPageHeader(std::u16string_view Value) {
    if (TSheet* s = AnySheet(Book(), FActiveSheet)) s->SetPageHeader(Value);
}

std::u16string TXLSFile::PageFooter() {
    TSheet* s = AnySheet(Book(), FActiveSheet);
    return s ? s->PageFooter() : std::u16string();
}

void TXLSFile::SetPageFooter(std::u16string_view Value) {
    if (TSheet* s = AnySheet(Book(), FActiveSheet)) s->SetPageFooter(Value);
}

TXlsMargins TXLSFile::Margins() {
    TSheet* s = AnySheet(Book(), FActiveSheet);
    return s ? s->Margins() : TXlsMargins();
}

void TXLSFile::SetMargins(const TXlsMargins& Value) {
    if (TSheet* s = AnySheet(Book(), FActiveSheet)) s->SetMargins(Value);
}

// The zoom is read from any kind of sheet, with 100 only when there is no active sheet, while the
// setter below acts on worksheets alone.
std::int32_t TXLSFile::SheetZoom() {
    TSheet* s = AnySheet(Book(), FActiveSheet);
    return s ? s->SheetZoom() : 100;
}

void TXLSFile::SetSheetZoom(std::int32_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetSheetZoom(Value);
}

// In these getters "!s ||" makes the answer true when there is no worksheet, and "s &&" makes it
// false. Swapping one for the other changes the default, not the value read from a worksheet.
bool TXLSFile::ShowGridHeaders() {
    TWorkSheet* s = Sheet();
    return !s || s->ShowGridHeaders();
}

void TXLSFile::SetShowGridHeaders(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetShowGridHeaders(Value);
}

bool TXLSFile::PrintGridLines() {
    TWorkSheet* s = Sheet();
    return !s || s->PrintGridLines();
}

void TXLSFile::SetPrintGridLines(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintGridLines(Value);
}

std::uint16_t TXLSFile::PrintNumberOfHorizontalPages() {
    TWorkSheet* s = Sheet();
    return static_cast<std::uint16_t>(s ? s->PrintNumberOfHorizontalPages() : 1);
}

std::uint16_t TXLSFile::PrintNumberOfVerticalPages() {
    TWorkSheet* s = Sheet();
    return static_cast<std::uint16_t>(s ? s->PrintNumberOfVerticalPages() : 1);
}

std::int32_t TXLSFile::PrintScale() {
    TWorkSheet* s = Sheet();
    return s ? s->PrintScale() : 100;
}

std::uint8_t TXLSFile::PrintOptions() {
    TWorkSheet* s = Sheet();
    return static_cast<std::uint8_t>(s ? s->PrintOptions() : 0);
}

bool TXLSFile::PrintToFit() {
    TWorkSheet* s = Sheet();
    return s && s->PrintToFit();
}

void TXLSFile::SetPrintNumberOfHorizontalPages(std::uint16_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintNumberOfHorizontalPages(Value);
}

void TXLSFile::SetPrintNumberOfVerticalPages(std::uint16_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintNumberOfVerticalPages(Value);
}

void TXLSFile::SetPrintScale(std::int32_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintScale(Value);
}

void TXLSFile::SetPrintOptions(std::uint8_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintOptions(Value);
}

void TXLSFile::SetPrintToFit(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintToFit(Value);
}

bool TXLSFile::PrintHCentered() {
    TWorkSheet* s = Sheet();
    return s && s->PrintHCentered();
}

bool TXLSFile::PrintVCentered() {
    TWorkSheet* s = Sheet();
    return s && s->PrintVCentered();
}

void TXLSFile::SetPrintHCentered(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintHCentered(Value);
}

void TXLSFile::SetPrintVCentered(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintVCentered(Value);
}

std::int32_t TXLSFile::PrintCopies() {
    TWorkSheet* s = Sheet();
    return s ? s->PrintCopies() : 1;
}

TPrinterDriverSettings TXLSFile::PrinterDriverSettings() {
    TWorkSheet* s = Sheet();
    return s ? s->PrinterDriverSettings() : TPrinterDriverSettings();
}

std::int32_t TXLSFile::PrintPaperSize() {
    TWorkSheet* s = Sheet();
    return s ? s->PrintPaperSize() : 0;
}

std::int32_t TXLSFile::PrintXResolution() {
    TWorkSheet* s = Sheet();
    return s ? s->PrintXResolution() : 600;
}

std::int32_t TXLSFile::PrintYResolution() {
    TWorkSheet* s = Sheet();
    return s ? s->PrintYResolution() : 600;
}

void TXLSFile::SetPrintCopies(std::int32_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintCopies(Value);
}

void TXLSFile::SetPrinterDriverSettings(const TPrinterDriverSettings& Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrinterDriverSettings(Value);
}

void TXLSFile::SetPrintPaperSize(std::int32_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintPaperSize(Value);
}

void TXLSFile::SetPrintXResolution(std::int32_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintXResolution(Value);
}

void TXLSFile::SetPrintYResolution(std::int32_t Value) {
    if (TWorkSheet* s = Sheet()) s->SetPrintYResolution(Value);
}

// ---- Outlines ----

bool TXLSFile::OutlineSummaryColsRightOfDetail() {
    TWorkSheet* s = Sheet();
    return !s || s->OutlineSummaryColsRightOfDetail();
}

bool TXLSFile::OutlineSummaryRowsBelowDetail() {
    TWorkSheet* s = Sheet();
    return !s || s->OutlineSummaryRowsBelowDetail();
}

bool TXLSFile::OutlineAutomaticStyles() {
    TWorkSheet* s = Sheet();
    return s && s->OutlineAutomaticStyles();
}

void TXLSFile::SetOutlineSummaryColsRightOfDetail(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetOutlineSummaryColsRightOfDetail(Value);
}

void TXLSFile::SetOutlineSummaryRowsBelowDetail(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetOutlineSummaryRowsBelowDetail(Value);
}

void TXLSFile::SetOutlineAutomaticStyles(bool Value) {
    if (TWorkSheet* s = Sheet()) s->SetOutlineAutomaticStyles(Value);
}

std::int32_t TXLSFile::GetRowOutlineLevel(std::int32_t aRow) {
    TWorkSheet* s = SheetAtRow(aRow);
    return s ? s->GetRowOutlineLevel(aRow - 1) : 0;
}

// The last row is checked before the loop, so a bad one stops the call before any level changes.
// Rows 3 to 5 are written as zero-based 2, 3 and 4. A last row below the first changes no level.
void TXLSFile::SetRowOutlineLevel(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t Value) {
    TWorkSheet* s = SheetAtRow(FirstRow);
    if (!s) return;
    CheckRow(LastRow);
    for (std::int32_t r = FirstRow; r <= LastRow; ++r) s->SetRowOutlineLevel(r - 1, Value);
    FIsFileModified = true;
}

std::int32_t TXLSFile::GetColOutlineLevel(std::int32_t aCol) {
    TWorkSheet* s = SheetAtCol(aCol);
    return s ? s->GetColOutlineLevel(aCol - 1) : 0;
}

// Works as SetRowOutlineLevel does, with both ends of the column range included and the last one
// checked before the first write.
void TXLSFile::SetColOutlineLevel(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t Level) {
    TWorkSheet* s = SheetAtCol(FirstCol);
    if (!s) return;
    CheckCol(LastCol);
    for (std::int32_t c = FirstCol; c <= LastCol; ++c) s->SetColOutlineLevel(c - 1, Level);
    FIsFileModified = true;
}

// ---- Panes ----

void TXLSFile::FreezePanes(std::int32_t Row, std::int32_t Col) {
    // The caller names a cell counted from 1, and the worksheet takes zero-based positions: row 2,
    // column 1 is passed on as 1, 0.
    if (TWorkSheet* s = SheetAt(Row, Col)) s->FreezePanes(Row - 1, Col - 1);
}

// Both results are shifted to count from 1 only when a worksheet supplied them. A result of 0, 0
// is therefore left for the case where the active sheet is not a worksheet.
void TXLSFile::GetFrozenPanes(std::int32_t& Row, std::int32_t& Col) {
    Row = Col = 0;
    if (TWorkSheet* s = Sheet()) {
        s->GetFrozenPanes(Row, Col);
        ++Row;
        ++Col;
    }
}

// The offsets are distances rather than cell numbers, so unlike the frozen panes they are passed
// through without a shift of 1.
void TXLSFile::SplitWindow(std::int32_t xOffset, std::int32_t yOffset) {
    if (TWorkSheet* s = Sheet()) s->SplitWindow(xOffset, yOffset);
}

void TXLSFile::GetSplitWindow(std::int32_t& xOffset, std::int32_t& yOffset) {
    xOffset = yOffset = 0;
    if (TWorkSheet* s = Sheet()) s->GetSplitWindow(xOffset, yOffset);
}

// ---- Automatic filter ----

void TXLSFile::SetAutoFilter(std::int32_t row, std::int32_t col1, std::int32_t col2) {
    // The second column is checked on its own before the filter is set. The worksheet is also told
    // its own zero-based index in the workbook, and the queries below must pass the same
    // FActiveSheet - 1.
    if (TWorkSheet* s = SheetAt(row, col1)) {
        CheckCol(col2);
        s->SetAutoFilter(FActiveSheet - 1, row - 1, col1 - 1, col2 - 1);
        FIsFileModified = true;
    }
}

void TXLSFile::RemoveAutoFilter() {
    if (TWorkSheet* s = Sheet()) {
        s->RemoveAutoFilter();
        FIsFileModified = true;
    }
}

bool TXLSFile::HasAutoFilter() {
    TWorkSheet* s = Sheet();
    return s && s->HasAutoFilter(FActiveSheet - 1);
}

bool TXLSFile::HasAutoFilter(std::int32_t row, std::int32_t col) {
    TWorkSheet* s = SheetAt(row, col);
    return s && s->HasAutoFilter(FActiveSheet - 1, row - 1, col - 1);
}

TXlsCellRange TXLSFile::GetAutoFilterRange() {
    TWorkSheet* s = Sheet();
    if (!s) return TXlsCellRange{-1, -1, -1, -1};
    const TXlsCellRange r = s->GetAutoFilterRange(FActiveSheet - 1);
    // A negative left edge means there is no filter. Such a range is returned unshifted, since
    // adding 1 would turn its -1 into 0 and hide that meaning from the caller.
    return r.Left < 0 ? r : OffsetCellRange(r, 1, 1);
}

// ---- Fitting rows and columns to their contents ----

// Heights follow the tallest cell: its font's line height times its lines.
// Widths follow the widest text as displayed, in characters of the default
// font's digit zero. Text is not wrapped at the column's width; only its own
// line breaks count.
void TXLSFile::AutofitSheetRows(TWorkSheet& s, std::int32_t row1, std::int32_t row2, bool AutofitNotAutofittingRows,
                                bool keepHeightAutomatic, double adjustment) {
    TCellList& cells = s.Cells().CellList();
    row1 = std::max(row1, 1);
    // MaxRecordRow is zero-based, so adding 1 gives the last row as callers count. The limit by
    // the cell list lets AutofitRowsOnWorkbook ask for every possible row and still walk only
    // those the list holds.
    row2 = std::min({row2, MaxRecordRow + 1, static_cast<std::int32_t>(cells.Count())});
    for (std::int32_t r = row1; r <= row2; ++r) {
        TCellRecordList* rowCells = cells.RowCells(r - 1);
        // A row without cells has nothing to measure and keeps its height.
        if (!rowCells || rowCells->Count() == 0) continue;
        TRowRecordList& rows = s.Cells().RowList();
        // Unless the caller asks for all rows, one whose height was fixed is left alone. A row
        // with no record of its own counts as automatic and is fitted.
        if (!AutofitNotAutofittingRows && rows.HasRow(r - 1) && !rows.IsAutoRowHeight(r - 1)) continue;
        double tallest = 0;
        for (std::size_t i = 0; i < rowCells->Count(); ++i) {
            const TCellRecord* c = (*rowCells)[i];
            const TXlsCellValue v = cells.GetValueX2(r - 1, c->Column());
            const TBrvFormat fmt = GetFormatList(v.XF);
            // Only strings can hold line breaks, so other values count as one line. A cell that is
            // present but blank also counts as one, so its font alone can set the height of the
            // row.
            const std::size_t lines = v.Value.IsString() ? Lines(Utf8ToUtf16(v.Value.AsString())).size() : 1;
            tallest = std::max(tallest, LineHeightPt(MeasureFont(fmt.Font)) * static_cast<double>(lines));
        }
        // Two lines of 15 points give 30 * 20 = 600 twips, or 660 with an adjustment of 1.1. The
        // clamp then keeps the result between 0 and the highest row allowed.
        const auto twips = static_cast<std::int32_t>(std::lround(tallest * TwipsPerPoint * adjustment));
        s.SetRowHeight(r - 1, std::clamp(twips, 0, MaxRowHeightTwips));
        // The automatic flag is set after the height, so it holds whatever setting the height did
        // to it.
        if (keepHeightAutomatic) rows.AutoRowHeight(r - 1, true);
    }
}

void TXLSFile::AutofitRow(std::int32_t row1, std::int32_t row2, bool AutofitNotAutofittingRows,
                          bool keepHeightAutomatic, double adjustment) {
    TWorkSheet* s = SheetAtRow(row1);
    if (!s) return;
    CheckRow(row2);
    AutofitSheetRows(*s, row1, row2, AutofitNotAutofittingRows, keepHeightAutomatic, adjustment);
    // Called once, after the last height is set, instead of after each row. AutofitCol and
    // AutofitRowsOnWorkbook keep the same order.
    s->RestoreObjectCoords();
    FIsFileModified = true;
}

void TXLSFile::AutofitCol(std::int32_t Col1, std::int32_t Col2, bool IgnoreStrings, double Adjustment) {
    TWorkSheet* s = SheetAtCol(Col1);
    if (!s) return;
    CheckCol(Col2);
    TCellList& cells = s->Cells().CellList();
    const bool d1904 = Options1904Dates();
    const TTextFont normal = MeasureFont(GetFontList(0));
    // The width of the digit zero is a divisor below, so it is kept at 0.1 points or more.
    const double zero = std::max(TextWidthPt(normal, u"0"), 0.1);
    Col1 = std::max(Col1, 1);
    Col2 = std::min(Col2, MaxRecordColumn + 1);
    // One slot per column, with column Col1 in slot 0. The -1 marks a column where nothing was
    // measured, as distinct from a measured width of 0. A reversed range gives an empty list, and
    // the loops below then do nothing.
    std::vector<double> widest(static_cast<std::size_t>(std::max(Col2 - Col1 + 1, 0)), -1);
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(cells.Count()); ++r) {
        TCellRecordList* rowCells = cells.RowCells(r);
        if (!rowCells) continue;
        for (std::size_t i = 0; i < rowCells->Count(); ++i) {
            const std::int32_t col = (*rowCells)[i]->Column() + 1;
            if (col < Col1 || col > Col2) continue;
            const TXlsCellValue v = cells.GetValueX2(r, col - 1);
            // Blank cells do not count towards a width, though they do towards a row's height.
            // With IgnoreStrings, a long heading cannot widen a column of numbers.
            if (v.Value.IsEmptyOrNull() || (IgnoreStrings && v.Value.IsString())) continue;
            const TBrvFormat fmt = GetFormatList(v.XF);
            std::u16string text;
            if (v.Value.IsString()) {
                text = Utf8ToUtf16(v.Value.AsString());
            } else {
                std::uint32_t colour = 0;
                // Numbers are measured as they are displayed, through the cell's number format and
                // the workbook's date system. The colour is an argument the call needs and is not
                // used here.
                text = FormatValueText(v.Value, fmt.Format, d1904, colour, FFormatSettings);
            }
            const TTextFont font = MeasureFont(fmt.Font);
            double& w = widest[static_cast<std::size_t>(col - Col1)];
            for (std::u16string_view line : Lines(text)) w = std::max(w, TextWidthPt(font, line));
        }
    }
    for (std::int32_t col = Col1; col <= Col2; ++col) {
        const double w = widest[static_cast<std::size_t>(col - Col1)];
        // A column with no measured cell keeps its present width instead of shrinking to the
        // padding.
        if (w < 0) continue;
        // Text 60 points wide, with a zero 6 points wide, is 10 characters. Adding 0.72 and
        // multiplying by 256 gives 2744.32, which is stored as 2744 when the adjustment is 1.
        const double units = (w / zero + CellPaddingChars) * WidthUnitsPerChar * Adjustment;
        s->SetColWidth(col - 1, std::clamp(static_cast<std::int32_t>(std::lround(units)), 0, MaxColWidthUnits));
    }
    s->RestoreObjectCoords();
    FIsFileModified = true;
}

// Visits every worksheet directly, so the active sheet does not change and plays no part. Sheets
// of other kinds are skipped.
void TXLSFile::AutofitRowsOnWorkbook(bool AutofitNotAutofittingRows, bool KeepSizesAutomatic, double Adjustment) {
    TWorkbook& b = Book();
    for (std::int32_t i = 0; i < b.SheetCount(); ++i) {
        TWorkSheet* s = b.Sheets()[static_cast<std::size_t>(i)]->AsWorkSheet();
        if (!s) continue;
        AutofitSheetRows(*s, 1, MaxRecordRow + 1, AutofitNotAutofittingRows, KeepSizesAutomatic, Adjustment);
        s->RestoreObjectCoords();
    }
    FIsFileModified = true;
}

// ---- Clipboard ----

// An empty sheet has no range to copy.
void TXLSFile::CopyToClipboard() {
    if (MaxRow() > 0 && MaxCol() > 0) CopyToClipboard(TXlsCellRange{1, 1, MaxCol(), MaxRow()});
}

void TXLSFile::CopyToClipboard(const TXlsCellRange& Range) {
    if (Sheet()) CheckRange(Range);
}

void TXLSFile::PasteFromClipboard(std::int32_t Row, std::int32_t Col) {
    if (!SheetAt(Row, Col)) return;
    TClipboard& clip = Clipboard();
    // The workbook format is preferred because it carries formats and fonts as well as values.
    // Text is used only when that format is absent, not when loading it fails.
    if (clip.HasFormat(ClipboardFormatBiff8)) {
        TMemoryStream m;
        const std::vector<std::uint8_t> bytes = clip.GetFormat(ClipboardFormatBiff8);
        if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        // Writing leaves the position at the end of the stream, so it must go back to the start
        // before the file is read.
        m.SetPosition(0);
        PasteFromXlsClipboardFormat(Row, Col, m);
    } else if (clip.HasText()) {
        PasteFromTextClipboardFormat(Row, Col, clip.AsText());
    }
}

// Loads the pasted workbook into a separate file object, then copies the cells of its first sheet
// so that the top left of its used range lands on the given cell. The target is checked first, so
// nothing is loaded when there is no worksheet to paste into.
void TXLSFile::PasteFromXlsClipboardFormat(std::int32_t Row, std::int32_t Col, TStream& Stream) {
    if (!SheetAt(Row, Col)) return;
    TXLSFile source;
    source.SetFormatSettings(FFormatSettings);
    source.Connect();
    source.LoadFromStream(Stream);
    source.SelectSheet(1);
    TWorkSheet* from = source.Sheet();
    if (!from) return;
    const TDimensionsRec& dim = from->OriginalDimensions;
    // The sheet's dimensions are zero-based. Pasting at row 5 a range that starts at zero-based
    // row 2 gives an offset of 2, so that row lands on zero-based 4, which is row 5.
    const std::int32_t rowOffset = Row - 1 - static_cast<std::int32_t>(dim.FirstRow);
    const std::int32_t colOffset = Col - 1 - static_cast<std::int32_t>(dim.FirstCol);
    // The bounds come from the pasted file: only cells the sheet can hold
    // are walked.
    const std::int64_t lastRow = std::min<std::int64_t>(dim.LastRow, MaxRecordRow + 1);
    // The last row and column of the dimensions are exclusive, which is why the loops stop before
    // them: a first column of 1 and a last of 4 cover 1, 2 and 3.
    const std::int32_t lastCol = std::min<std::int32_t>(dim.LastCol, MaxRecordColumn + 1);
    // Each pasted cell: its 1-based place in the source and on this sheet.
    const auto eachCell = [&](const auto& f) {
        for (std::int64_t r = dim.FirstRow; r < lastRow; ++r) {
            if (!from->Cells().CellList().RowCells(static_cast<std::int32_t>(r))) continue;
            for (std::int32_t c = dim.FirstCol; c < lastCol; ++c) {
                const std::int64_t destRow = r + rowOffset;
                const std::int32_t destCol = c + colOffset;
                // Cells that would land beyond the edge of the sheet are left out one by one, and
                // the rest of the paste goes on.
                if (destRow < 0 || destRow > MaxRecordRow || destCol < 0 || destCol > MaxRecordColumn) continue;
                // Gaps in the source are skipped, so the cells under them on this sheet keep their
                // contents.
                if (!from->Cells().CellList().Cell(static_cast<std::int32_t>(r), c)) continue;
                f(static_cast<std::int32_t>(r) + 1, c + 1, static_cast<std::int32_t>(destRow) + 1, destCol + 1);
            }
        }
    };
    // Every cell is checked before the first is written (or a format or a
    // font added): a paste over part of an array formula is refused whole.
    BeginBlockWrite([&](const std::function<void(const TBlockCell&)>& cell) {
        eachCell([&](std::int32_t, std::int32_t, std::int32_t row, std::int32_t col) { cell({row, col, 0}); });
    });
    // The second walk uses the same filter as the check above, so exactly the checked cells are
    // written. A change to which cells are visited belongs in eachCell, where it reaches both.
    eachCell([&](std::int32_t fromRow, std::int32_t fromCol, std::int32_t row, std::int32_t col) {
        TXlsCellValue v;
        TRTFRunList runs;
        source.GetCellValueX2(fromRow, fromCol, v, runs);
        // A format index has meaning only in its own workbook. The format itself is read from the
        // source and added here, and the cell takes the index it gets in this one. A negative
        // index is kept as it is.
        if (v.XF >= 0) v.XF = AddFormat(source.GetFormatList(v.XF));
        // The fonts of rich text runs are numbered per workbook too, so each run is pointed at the
        // matching font added to this one.
        for (TRTFRun& run : runs)
            run.FontIndex = static_cast<std::uint16_t>(AddFont(source.GetFontList(run.FontIndex)));
        AssignCellValueX2(row, col, v, runs);
    });
    FIsFileModified = true;
}

// Rows of tab-separated fields, each typed as the typed cell writer does.
void TXLSFile::PasteFromTextClipboardFormat(std::int32_t Row, std::int32_t Col, std::u16string_view Text) {
    if (!SheetAt(Row, Col) || Text.empty()) return;
    // The text is encoded as UTF-8 to match the encoding named in the LoadFromTextDelim call
    // below; the two must change together.
    const std::string utf8 = Utf16ToUtf8(Text);
    TMemoryStream m;
    m.WriteBuffer(utf8.data(), static_cast<std::int64_t>(utf8.size()));
    m.SetPosition(0);
    LoadFromTextDelim(m, *this, u'\t', Row, Col, {}, TEncoding::UTF8, false);
    FIsFileModified = true;
}

}  // namespace qor
