#pragma once
// The abstract spreadsheet-file interface the grid's export and import and
// the delimited-text import are written against, and the component base
// that hands out such file objects. Sheets, rows and columns count from 1.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Variant.h"
#include "spreadsheet/drawings/DrawingGroup.h"
#include "spreadsheet/drawings/DrawingRecords.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/Formats.h"
#include "spreadsheet/records/HyperLinks.h"
#include "spreadsheet/records/RowColEntries.h"
#include "spreadsheet/records/Sheet.h"
#include "spreadsheet/records/WorkbookGlobals.h"

namespace qor {

class TExcelFile;

// A cell a block write writes, with the length of its text where it is one.
struct TBlockCell {
    std::int32_t Row = 0;
    std::int32_t Col = 0;
    std::size_t TextLength = 0;
};
// Calls its argument for every cell of a block, in order: a block of
// thousands of cells is walked where it lies, not copied.
using TBlockCells = std::function<void(const std::function<void(const TBlockCell&)>&)>;

// A picture's stored anchor as the interface gives it back: its cells count
// from 1, which a 16-bit field cannot hold for the last row or column.
struct TPictureAnchor {
    std::uint16_t Flag = 0;
    std::int32_t Col1 = 0;
    std::int32_t Dx1 = 0;
    std::int32_t Row1 = 0;
    std::int32_t Dy1 = 0;
    std::int32_t Col2 = 0;
    std::int32_t Dx2 = 0;
    std::int32_t Row2 = 0;
    std::int32_t Dy2 = 0;
    bool operator==(const TPictureAnchor&) const = default;
};

// (Sender, FileFormat, in-out Filename) and (Sender, FileFormat, in-out
// OutStream).
using TOnGetFileNameEvent = std::function<void(TExcelFile& Sender, std::int32_t FileFormat, std::string& Filename)>;
using TOnGetOutStreamEvent = std::function<void(TExcelFile& Sender, std::int32_t FileFormat, TStream*& OutStream)>;

class TExcelFile {
public:
    virtual ~TExcelFile() = default;

    // Life cycle.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void OpenFile(const std::string& FileName) = 0;
    virtual void OpenFileAndSearch(const std::string& FileName) = 0;
    virtual void NewFile(std::int32_t SheetCount) = 0;
    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void CloseFile() = 0;
    virtual void Save(bool AutoClose, const std::string& FileName, const TOnGetFileNameEvent& OnGetFileName,
                      const TOnGetOutStreamEvent& OnGetOutStream, TStream* DataStream) = 0;

    // Sheets.
    virtual void InsertAndCopySheets(std::int32_t CopyFrom, std::int32_t InsertBefore, std::int32_t SheetCount) = 0;
    virtual void ClearSheet() = 0;
    virtual void DeleteSheet(std::int32_t aSheetCount) = 0;
    virtual std::int32_t SheetCount() = 0;
    virtual void SelectSheet(std::int32_t SheetNo) = 0;
    virtual std::int32_t ActiveSheet() = 0;
    virtual void SetActiveSheet(std::int32_t Value) = 0;
    virtual std::u16string ActiveSheetName() = 0;
    virtual void SetActiveSheetName(std::u16string_view Value) = 0;
    virtual TXlsSheetVisible ActiveSheetVisible() = 0;
    virtual void SetActiveSheetVisible(TXlsSheetVisible Value) = 0;
    virtual bool IsWorksheet(std::int32_t index) = 0;

    // Cells.
    virtual Variant GetCellValue(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellValue(std::int32_t aRow, std::int32_t aCol, const Variant& Value) = 0;
    virtual TXlsCellValue GetCellValueX(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellValueX(std::int32_t aRow, std::int32_t aCol, const TXlsCellValue& Value) = 0;
    virtual Variant GetCellData(std::int32_t aRow, std::int32_t aColOffset) = 0;
    virtual TXlsCellValue GetCellDataX(std::int32_t aRow, std::int32_t aColOffset) = 0;
    virtual void AssignCellData(std::int32_t aRow, std::int32_t aColOffset, const Variant& Value) = 0;
    virtual void AssignCellDataX(std::int32_t aRow, std::int32_t aColOffset, const TXlsCellValue& Value) = 0;
    virtual void GetCellValueX2(std::int32_t aRow, std::int32_t aCol, TXlsCellValue& v, TRTFRunList& RTFRuns) = 0;
    virtual void AssignCellValueX2(std::int32_t aRow, std::int32_t aCol, const TXlsCellValue& Value,
                                   const TRTFRunList& RTFRuns) = 0;
    virtual std::u16string GetCellFormula(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellFormula(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula) = 0;
    virtual void SetCellFormulaX(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula,
                                 const Variant& Value) = 0;
    virtual void SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text,
                               std::u16string_view DateFormat, std::u16string_view TimeFormat) = 0;
    virtual void SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text, const TBrvFormat& Fm,
                               std::u16string_view DateFormat, std::u16string_view TimeFormat) = 0;
    // A block write (a paste, an import) gives here every cell it will write
    // before it writes the first. Raises what writing them in turn would
    // raise, changing nothing, so that a refused block leaves the workbook
    // as it was: a block that writes into an array formula over several
    // cells but not into all of them is refused. An array the block covers
    // whole is then taken off, and the block writes its cells as any others.
    virtual void BeginBlockWrite(const TBlockCells& Cells) { (void)Cells; }
    virtual std::int32_t GetCellFormat(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual void SetCellFormat(std::int32_t aRow, std::int32_t aCol, std::int32_t Value) = 0;
    virtual std::int32_t MaxRow() = 0;
    virtual std::int32_t MaxCol() = 0;
    virtual bool IsEmptyRow(std::int32_t aRow) = 0;
    virtual std::int32_t CellCount(std::int32_t aRow) = 0;
    virtual std::int32_t ColByIndex(std::int32_t Row, std::int32_t ColIndex) = 0;
    virtual std::int32_t ColIndexCount(std::int32_t Row) = 0;
    virtual std::int32_t ColIndex(std::int32_t Row, std::int32_t Col) = 0;
    virtual void SetBounds(std::int32_t aRangePos) = 0;
    virtual std::int32_t GetFirstColumn() = 0;

    // Rows and columns.
    virtual std::int32_t GetColumnWidth(std::int32_t aCol) = 0;
    virtual std::int32_t GetColumnWidthHiddenIsZero(std::int32_t aCol) = 0;
    virtual void SetColumnWidth(std::int32_t aCol, std::int32_t Value) = 0;
    virtual std::int32_t GetRowHeight(std::int32_t aRow) = 0;
    virtual std::int32_t GetRowHeightHiddenIsZero(std::int32_t aRow) = 0;
    virtual void SetRowHeight(std::int32_t aRow, std::int32_t Value) = 0;
    virtual bool GetColumnHidden(std::int32_t aCol) = 0;
    virtual void SetColumnHidden(std::int32_t aCol, bool Value) = 0;
    virtual bool GetRowHidden(std::int32_t aRow) = 0;
    virtual void SetRowHidden(std::int32_t aRow, bool Value) = 0;
    virtual std::int32_t GetColumnFormat(std::int32_t aCol) = 0;
    virtual void SetColumnFormat(std::int32_t aCol, std::int32_t Value) = 0;
    virtual std::int32_t GetRowFormat(std::int32_t aRow) = 0;
    virtual void SetRowFormat(std::int32_t aRow, std::int32_t Value) = 0;
    virtual std::int32_t DefaultColWidth() = 0;
    virtual std::int32_t DefaultRowHeight() = 0;
    virtual bool GetAutoRowHeight(std::int32_t aRow) = 0;
    virtual void SetAutoRowHeight(std::int32_t aRow, bool Value) = 0;
    virtual void InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                   std::int32_t aCount, bool OnlyFormulas) = 0;
    virtual void InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol,
                                   std::int32_t aCount, bool OnlyFormulas) = 0;
    virtual void DeleteRows(std::int32_t aRow, std::int32_t aCount) = 0;
    virtual void DeleteCols(std::int32_t aCol, std::int32_t aCount) = 0;
    virtual void DeleteMarkedRows(std::u16string_view Mark) = 0;
    virtual void MakePageBreaks(std::u16string_view Mark) = 0;

    // Merged cells, page breaks, hyperlinks.
    virtual void MergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow,
                            std::int32_t LastCol) = 0;
    virtual void UnMergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow,
                              std::int32_t LastCol) = 0;
    virtual TXlsCellRange CellMergedBounds(std::int32_t aRow, std::int32_t aCol) = 0;
    virtual TXlsCellRange CellMergedList(std::int32_t index) = 0;
    virtual std::int32_t CellMergedListCount() = 0;
    virtual void InsertHPageBreak(std::int32_t Row) = 0;
    virtual void InsertVPageBreak(std::int32_t Col) = 0;
    virtual void DeleteHPageBreak(std::int32_t Row) = 0;
    virtual void DeleteVPageBreak(std::int32_t Col) = 0;
    virtual bool HasHPageBreak(std::int32_t Row) = 0;
    virtual bool HasVPageBreak(std::int32_t Col) = 0;
    virtual std::int32_t HyperLinkCount() = 0;
    virtual THyperLink GetHyperLink(std::int32_t HyperLinkIndex) = 0;
    virtual void SetHyperLink(std::int32_t HyperLinkIndex, const THyperLink& value) = 0;
    virtual TXlsCellRange GetHyperLinkCellRange(std::int32_t HyperLinkIndex) = 0;
    virtual void SetHyperLinkCellRange(std::int32_t HyperLinkIndex, const TXlsCellRange& CellRange) = 0;
    virtual void AddHyperLink(const TXlsCellRange& CellRange, const THyperLink& value) = 0;
    virtual void DeleteHyperLink(std::int32_t HyperLinkIndex) = 0;

    // Formats, fonts, palette, names, options.
    virtual std::int32_t AddFormat(const TBrvFormat& Fmt) = 0;
    virtual std::int32_t FormatListCount() = 0;
    virtual TBrvFormat GetFormatList(std::int32_t index) = 0;
    virtual std::int32_t AddFont(const TBrvFont& Fmt) = 0;
    virtual std::int32_t FontListCount() = 0;
    virtual TBrvFont GetFontList(std::int32_t index) = 0;
    virtual std::uint32_t GetColorPalette(std::int32_t index) = 0;
    virtual void SetColorPalette(std::int32_t index, std::uint32_t Value) = 0;
    virtual std::int32_t GetExcelNameCount() = 0;
    virtual std::u16string GetRangeName(std::int32_t index) = 0;
    virtual void AddRange(const TXlsNamedRange& NamedRange) = 0;
    virtual bool Options1904Dates() = 0;
    virtual void SetOptions1904Dates(bool Value) = 0;
    virtual bool ShowGridLines() = 0;
    virtual void SetShowGridLines(bool Value) = 0;
    virtual bool CanOptimizeRead() = 0;
    // One flag per palette position: whether a cell format or font uses it.
    virtual std::vector<bool> GetUsedPaletteColors() = 0;
    // A request to index comments before reading them.
    virtual void ParseComments() = 0;
    // Block writing: the binary file writes each value at once.
    virtual void PrepareBlockData(std::int32_t R1, std::int32_t C1, std::int32_t R2, std::int32_t C2) = 0;
    virtual void AssignBlockData(std::int32_t Row, std::int32_t Col, const Variant& v) = 0;
    virtual void PasteBlockData() = 0;

    // Pictures of the active sheet. aPos counts from 0 within the pictures
    // anchored in row Row, or within the sheet when Row is 0 or less; Index
    // counts from 0. The cells of TImageProperties count from 1.
    virtual void BeginSheet() = 0;
    virtual void EndSheet(std::int32_t RowOffset) = 0;
    virtual std::int32_t GetPicturesCount(std::int32_t Row) = 0;
    virtual std::u16string GetPictureName(std::int32_t Row, std::int32_t aPos) = 0;
    virtual void AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic,
                               TXlsImgTypes PicType) = 0;
    virtual void AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic,
                               TXlsImgTypes PicType, const TImageProperties& Props, TBrvAnchorType Anchor) = 0;
    virtual void AssignPictureProperties(std::int32_t Row, std::int32_t aPos, const TImageProperties& Props,
                                         TBrvAnchorType Anchor) = 0;
    // Copies the picture into Pic when given; the anchor's cells count from 1.
    virtual void GetPicture(std::int32_t Row, std::int32_t aPos, TStream* Pic, TXlsImgTypes& PicType,
                            TPictureAnchor& Anchor) = 0;
    virtual void DeleteImage(std::int32_t Index) = 0;
    virtual void ClearImage(std::int32_t Index) = 0;
    virtual void AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType,
                          const TImageProperties& Properties, TBrvAnchorType Anchor) = 0;

    // Comments of the active sheet; aPos counts from 0 within the row. An
    // empty text deletes the comment.
    virtual std::int32_t GetCommentsCount(std::int32_t Row) = 0;
    virtual std::u16string GetComment(std::int32_t Row, std::int32_t aPos) = 0;
    virtual std::int32_t GetCommentColumn(std::int32_t Row, std::int32_t aPos) = 0;
    virtual void AssignComment(std::int32_t Row, std::int32_t aPos, const std::u16string& Comment) = 0;
    virtual std::u16string GetCellComment(std::int32_t Row, std::int32_t Col) = 0;
    virtual void SetCellComment(std::int32_t Row, std::int32_t Col, const std::u16string& Value,
                                const TImageProperties& Properties) = 0;

    // Sheet identity, defined names by index from 1 (bounds from 1), fonts and
    // cell formats by index, workbook flags and options.
    virtual std::u16string ActiveSheetCodeName() = 0;
    // A code name another sheet already has raises "Sheet name already
    // exists: %s".
    virtual void SetActiveSheetCodeName(std::u16string_view Value) = 0;
    virtual std::int32_t GetRangeR1(std::int32_t index) = 0;
    virtual std::int32_t GetRangeR2(std::int32_t index) = 0;
    virtual std::int32_t GetRangeC1(std::int32_t index) = 0;
    virtual std::int32_t GetRangeC2(std::int32_t index) = 0;
    virtual void SetRangeR1(std::int32_t index, std::int32_t Value) = 0;
    virtual void SetRangeR2(std::int32_t index, std::int32_t Value) = 0;
    virtual void SetRangeC1(std::int32_t index, std::int32_t Value) = 0;
    virtual void SetRangeC2(std::int32_t index, std::int32_t Value) = 0;
    // The sheet (from 1) the name refers to, 0 when none.
    virtual std::int32_t GetRangeSheet(std::int32_t index) = 0;
    virtual void SetFontList(std::int32_t index, const TBrvFont& Value) = 0;
    virtual void SetFormatList(std::int32_t index, const TBrvFormat& Value) = 0;
    virtual bool InvalidateFormulas() = 0;
    virtual void SetInvalidateFormulas(bool Value) = 0;
    virtual bool IsXltTemplate() = 0;
    virtual void SetIsXltTemplate(bool Value) = 0;
    virtual bool OptionsR1C1() = 0;
    virtual void SetOptionsR1C1(bool Value) = 0;
    virtual bool OptionsSaveExternalLinkValues() = 0;
    virtual void SetOptionsSaveExternalLinkValues(bool Value) = 0;
    virtual bool OptionsPrecisionAsDisplayed() = 0;
    virtual void SetOptionsPrecisionAsDisplayed(bool Value) = 0;
    virtual void RefreshPivotTables() = 0;
    virtual void RefreshChartRanges(const Variant& VarStr) = 0;
    // The cell value with its rich-text runs (run characters from 1).
    virtual void GetCellDataX2(std::int32_t aRow, std::int32_t aColOffset, TXlsCellValue& v, TRTFRunList& RTFRuns) = 0;
    virtual void AssignCellDataX2(std::int32_t aRow, std::int32_t aColOffset, const TXlsCellValue& Value,
                                  const TRTFRunList& RTFRuns) = 0;

    // Page header and footer, view and print settings of the active sheet.
    virtual std::u16string PageHeader() = 0;
    virtual void SetPageHeader(std::u16string_view Value) = 0;
    virtual std::u16string PageFooter() = 0;
    virtual void SetPageFooter(std::u16string_view Value) = 0;
    virtual bool ShowGridHeaders() = 0;
    virtual void SetShowGridHeaders(bool Value) = 0;
    virtual bool PrintGridLines() = 0;
    virtual void SetPrintGridLines(bool Value) = 0;
    virtual std::int32_t SheetZoom() = 0;
    virtual void SetSheetZoom(std::int32_t Value) = 0;
    virtual TXlsMargins Margins() = 0;
    virtual void SetMargins(const TXlsMargins& Value) = 0;
    virtual std::uint16_t PrintNumberOfHorizontalPages() = 0;
    virtual std::uint16_t PrintNumberOfVerticalPages() = 0;
    virtual std::int32_t PrintScale() = 0;
    // The options bits of the page set-up, passed through unchanged.
    virtual std::uint8_t PrintOptions() = 0;
    virtual bool PrintToFit() = 0;
    virtual void SetPrintNumberOfHorizontalPages(std::uint16_t Value) = 0;
    virtual void SetPrintNumberOfVerticalPages(std::uint16_t Value) = 0;
    virtual void SetPrintScale(std::int32_t Value) = 0;
    virtual void SetPrintOptions(std::uint8_t Value) = 0;
    virtual void SetPrintToFit(bool Value) = 0;
    virtual bool PrintHCentered() = 0;
    virtual bool PrintVCentered() = 0;
    virtual void SetPrintHCentered(bool Value) = 0;
    virtual void SetPrintVCentered(bool Value) = 0;
    virtual std::int32_t PrintCopies() = 0;
    virtual TPrinterDriverSettings PrinterDriverSettings() = 0;
    virtual std::int32_t PrintPaperSize() = 0;
    virtual std::int32_t PrintXResolution() = 0;
    virtual std::int32_t PrintYResolution() = 0;
    virtual void SetPrintCopies(std::int32_t Value) = 0;
    virtual void SetPrinterDriverSettings(const TPrinterDriverSettings& Value) = 0;
    virtual void SetPrintPaperSize(std::int32_t Value) = 0;
    virtual void SetPrintXResolution(std::int32_t Value) = 0;
    virtual void SetPrintYResolution(std::int32_t Value) = 0;

    // Outlines of the active sheet.
    virtual bool OutlineSummaryColsRightOfDetail() = 0;
    virtual bool OutlineSummaryRowsBelowDetail() = 0;
    virtual bool OutlineAutomaticStyles() = 0;
    virtual void SetOutlineSummaryColsRightOfDetail(bool Value) = 0;
    virtual void SetOutlineSummaryRowsBelowDetail(bool Value) = 0;
    virtual void SetOutlineAutomaticStyles(bool Value) = 0;
    virtual std::int32_t GetRowOutlineLevel(std::int32_t aRow) = 0;
    virtual void SetRowOutlineLevel(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t Value) = 0;
    virtual std::int32_t GetColOutlineLevel(std::int32_t aCol) = 0;
    virtual void SetColOutlineLevel(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t Level) = 0;

    // Panes: FreezePanes(Row, Col) keeps the rows above Row and the columns
    // left of Col in view ((1, 1) for none); a split is given in the window's
    // units.
    virtual void FreezePanes(std::int32_t Row, std::int32_t Col) = 0;
    virtual void GetFrozenPanes(std::int32_t& Row, std::int32_t& Col) = 0;
    virtual void SplitWindow(std::int32_t xOffset, std::int32_t yOffset) = 0;
    virtual void GetSplitWindow(std::int32_t& xOffset, std::int32_t& yOffset) = 0;

    // Fit row heights and column widths to the cells' contents, scaled by
    // the adjustment factor.
    virtual void AutofitRow(std::int32_t row1, std::int32_t row2, bool AutofitNotAutofittingRows,
                            bool keepHeightAutomatic, double adjustment) = 0;
    virtual void AutofitCol(std::int32_t Col1, std::int32_t Col2, bool IgnoreStrings, double Adjustment) = 0;
    virtual void AutofitRowsOnWorkbook(bool AutofitNotAutofittingRows, bool KeepSizesAutomatic, double Adjustment) = 0;

    // The automatic filter of the active sheet; the range is -1 in every
    // field when there is none.
    virtual void SetAutoFilter(std::int32_t row, std::int32_t col1, std::int32_t col2) = 0;
    virtual void RemoveAutoFilter() = 0;
    virtual bool HasAutoFilter() = 0;
    virtual bool HasAutoFilter(std::int32_t row, std::int32_t col) = 0;
    virtual TXlsCellRange GetAutoFilterRange() = 0;

    // Clipboard: copying the whole used area or a range, and pasting at a
    // cell.
    virtual void CopyToClipboard() = 0;
    virtual void CopyToClipboard(const TXlsCellRange& Range) = 0;
    virtual void PasteFromClipboard(std::int32_t Row, std::int32_t Col) = 0;
};

// Placing a picture of a size in pixels over a workbook of the file
// interface (see CalcImageCellsFromSizes): column widths (hidden as
// 0) in 1/256 of a character at 256/7 units a pixel, row heights in twips at
// 15 a pixel (the default height for a row without cells). Without a
// workbook "There is no open file" is raised.
template <class TWorkbookClass>
void CalcImageCells(TWorkbookClass* Workbook, std::int32_t Row, std::int32_t Col, TImageProperties& Props, double Width,
                    double Height, std::int32_t dx, std::int32_t dy) {
    if (!Workbook) throw EExcelException(ErrNoOpenFile);
    CalcImageCellsFromSizes(
        [&](std::int32_t c) { return Workbook->GetColumnWidthHiddenIsZero(c) / (256.0 / 7.0); },
        [&](std::int32_t r) {
            return (Workbook->IsEmptyRow(r) ? Workbook->DefaultRowHeight() : Workbook->GetRowHeight(r)) / 15.0;
        },
        Row, Col, Props, Width, Height, dx, dy);
}

// The component that hands out file objects; BasePathToOpen is the folder
// OpenFileAndSearch looks in first.
class TExcelAdapter {
public:
    virtual ~TExcelAdapter() = default;
    const std::string& BasePathToOpen() const { return FBasePathToOpen; }
    void SetBasePathToOpen(std::string v) { FBasePathToOpen = std::move(v); }
    virtual std::unique_ptr<TExcelFile> GetWorkbook() = 0;

private:
    std::string FBasePathToOpen;
};

}  // namespace qor
