#pragma once
// The binary workbook file behind the abstract spreadsheet-file interface,
// and the adapter component that hands such file objects out with its
// settings: the save formats to write, an optional template store, and
// whether existing files may be overwritten.
#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Clipboard.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/drawings/RowComments.h"
#include "spreadsheet/file/FileInterface.h"
#include "spreadsheet/file/TemplateStore.h"
#include "spreadsheet/storage/ByteBuffer.h"
#include "spreadsheet/storage/Workbook.h"

namespace qor {

enum class TExcelSaveFormatNative : std::uint8_t { snXLS, snCSVComma, snCSVSemiColon, snTabDelimited };
using TExcelSaveFormatNativeSet = std::set<TExcelSaveFormatNative>;
// Highest save format number.
inline constexpr std::int32_t LastSaveFormat = 3;
// Widest column (1/256 of a character) and tallest row (twips) the records
// hold.
inline constexpr std::int32_t MaxColumnWidth = 0xFFFF;
inline constexpr std::int32_t MaxRowHeight = 0x7FFF;

class TXLSAdapter;
class TOle2Stream;

class TXLSFile : public TExcelFile {
public:
    explicit TXLSFile(TXLSAdapter* aAdapter = nullptr, bool aAllowOverwritingFiles = false);
    ~TXLSFile() override;

    // Texts are read and written with these settings (numbers, dates, the
    // list separator); the default is the caller's current settings.
    const TFormatSettings& FormatSettings() const { return FFormatSettings; }
    void SetFormatSettings(const TFormatSettings& fs);
    bool AllowOverwritingFiles() const { return FAllowOverwritingFiles; }
    void SetAllowOverwritingFiles(bool v) { FAllowOverwritingFiles = v; }
    bool IsFileModified() const { return FIsFileModified; }
    TWorkbook* GetTWorkbook() const { return FWorkbook.get(); }

    void Connect() override;
    void Disconnect() override;
    void OpenFile(const std::string& FileName) override { OpenFileAndOrSearch(FileName, false); }
    void OpenFileAndSearch(const std::string& FileName) override { OpenFileAndOrSearch(FileName, true); }
    void OpenFileAndOrSearch(const std::string& FileName, bool Search);
    void NewFile(std::int32_t SheetCount) override;
    void LoadFromStream(TStream& Stream) override;
    void LoadFromBytes(std::vector<std::uint8_t> Bytes);
    void CloseFile() override {}
    // Writes every selected format. "Can't write to file \"%s\". Check it
    // is not in use by another user" when the file exists and overwriting
    // is not allowed.
    void Save(bool AutoClose, const std::string& FileName, const TOnGetFileNameEvent& OnGetFileName,
              const TOnGetOutStreamEvent& OnGetOutStream, TStream* DataStream) override;
    // The binary file as bytes.
    std::vector<std::uint8_t> SaveToBytes();

    void InsertAndCopySheets(std::int32_t CopyFrom, std::int32_t InsertBefore, std::int32_t SheetCount) override;
    void ClearSheet() override;
    void DeleteSheet(std::int32_t aSheetCount) override;
    std::int32_t SheetCount() override;
    void SelectSheet(std::int32_t SheetNo) override;
    std::int32_t ActiveSheet() override { return FActiveSheet; }
    // A sheet number outside the workbook raises the sheet-number message.
    void SetActiveSheet(std::int32_t Value) override;
    std::u16string ActiveSheetName() override;
    void SetActiveSheetName(std::u16string_view Value) override;
    TXlsSheetVisible ActiveSheetVisible() override;
    void SetActiveSheetVisible(TXlsSheetVisible Value) override;
    bool IsWorksheet(std::int32_t index) override;

    Variant GetCellValue(std::int32_t aRow, std::int32_t aCol) override { return GetCellData(aRow, ColOffset(aCol)); }
    void SetCellValue(std::int32_t aRow, std::int32_t aCol, const Variant& Value) override {
        AssignCellData(aRow, ColOffset(aCol), Value);
    }
    TXlsCellValue GetCellValueX(std::int32_t aRow, std::int32_t aCol) override {
        return GetCellDataX(aRow, ColOffset(aCol));
    }
    void SetCellValueX(std::int32_t aRow, std::int32_t aCol, const TXlsCellValue& Value) override {
        AssignCellDataX(aRow, ColOffset(aCol), Value);
    }
    Variant GetCellData(std::int32_t aRow, std::int32_t aColOffset) override {
        return GetCellDataX(aRow, aColOffset).Value;
    }
    TXlsCellValue GetCellDataX(std::int32_t aRow, std::int32_t aColOffset) override;
    void AssignCellData(std::int32_t aRow, std::int32_t aColOffset, const Variant& Value) override;
    void AssignCellDataX(std::int32_t aRow, std::int32_t aColOffset, const TXlsCellValue& Value) override;
    void GetCellValueX2(std::int32_t aRow, std::int32_t aCol, TXlsCellValue& v, TRTFRunList& RTFRuns) override;
    void AssignCellValueX2(std::int32_t aRow, std::int32_t aCol, const TXlsCellValue& Value,
                           const TRTFRunList& RTFRuns) override;
    std::u16string GetCellFormula(std::int32_t aRow, std::int32_t aCol) override;
    void SetCellFormula(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula) override;
    void SetCellFormulaX(std::int32_t aRow, std::int32_t aCol, const std::u16string& Formula,
                         const Variant& Value) override;
    void SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text, std::u16string_view DateFormat,
                       std::u16string_view TimeFormat) override;
    void SetCellString(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text, const TBrvFormat& Fm,
                       std::u16string_view DateFormat, std::u16string_view TimeFormat) override;
    // Every cell on the sheet with a text short enough for a cell (a longer
    // field is refused even where it would read as a number), and every
    // array formula over several cells written whole or not at all; those
    // written whole leave blanks in their formats for the block to fill.
    void BeginBlockWrite(const TBlockCells& Cells) override;
    std::int32_t GetCellFormat(std::int32_t aRow, std::int32_t aCol) override;
    void SetCellFormat(std::int32_t aRow, std::int32_t aCol, std::int32_t Value) override;
    std::int32_t MaxRow() override;
    std::int32_t MaxCol() override;
    bool IsEmptyRow(std::int32_t aRow) override;
    std::int32_t CellCount(std::int32_t aRow) override;
    std::int32_t ColByIndex(std::int32_t Row, std::int32_t ColIndex) override;
    std::int32_t ColIndexCount(std::int32_t Row) override;
    std::int32_t ColIndex(std::int32_t Row, std::int32_t Col) override;
    void SetBounds(std::int32_t aRangePos) override;
    std::int32_t GetFirstColumn() override { return FirstColumn + 1; }

    std::int32_t GetColumnWidth(std::int32_t aCol) override;
    std::int32_t GetColumnWidthHiddenIsZero(std::int32_t aCol) override;
    void SetColumnWidth(std::int32_t aCol, std::int32_t Value) override;
    std::int32_t GetRowHeight(std::int32_t aRow) override;
    std::int32_t GetRowHeightHiddenIsZero(std::int32_t aRow) override;
    void SetRowHeight(std::int32_t aRow, std::int32_t Value) override;
    bool GetColumnHidden(std::int32_t aCol) override;
    void SetColumnHidden(std::int32_t aCol, bool Value) override;
    bool GetRowHidden(std::int32_t aRow) override;
    void SetRowHidden(std::int32_t aRow, bool Value) override;
    std::int32_t GetColumnFormat(std::int32_t aCol) override;
    void SetColumnFormat(std::int32_t aCol, std::int32_t Value) override;
    std::int32_t GetRowFormat(std::int32_t aRow) override;
    void SetRowFormat(std::int32_t aRow, std::int32_t Value) override;
    std::int32_t DefaultColWidth() override;
    std::int32_t DefaultRowHeight() override;
    bool GetAutoRowHeight(std::int32_t aRow) override;
    void SetAutoRowHeight(std::int32_t aRow, bool Value) override;
    void InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                           bool OnlyFormulas) override;
    void InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aCount,
                           bool OnlyFormulas) override;
    void DeleteRows(std::int32_t aRow, std::int32_t aCount) override;
    void DeleteCols(std::int32_t aCol, std::int32_t aCount) override;
    void DeleteMarkedRows(std::u16string_view Mark) override;
    void MakePageBreaks(std::u16string_view Mark) override;

    void MergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow, std::int32_t LastCol) override;
    void UnMergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow,
                      std::int32_t LastCol) override;
    TXlsCellRange CellMergedBounds(std::int32_t aRow, std::int32_t aCol) override;
    TXlsCellRange CellMergedList(std::int32_t index) override;
    std::int32_t CellMergedListCount() override;
    void InsertHPageBreak(std::int32_t Row) override;
    void InsertVPageBreak(std::int32_t Col) override;
    void DeleteHPageBreak(std::int32_t Row) override;
    void DeleteVPageBreak(std::int32_t Col) override;
    bool HasHPageBreak(std::int32_t Row) override;
    bool HasVPageBreak(std::int32_t Col) override;
    std::int32_t HyperLinkCount() override;
    THyperLink GetHyperLink(std::int32_t HyperLinkIndex) override;
    void SetHyperLink(std::int32_t HyperLinkIndex, const THyperLink& value) override;
    TXlsCellRange GetHyperLinkCellRange(std::int32_t HyperLinkIndex) override;
    void SetHyperLinkCellRange(std::int32_t HyperLinkIndex, const TXlsCellRange& CellRange) override;
    void AddHyperLink(const TXlsCellRange& CellRange, const THyperLink& value) override;
    void DeleteHyperLink(std::int32_t HyperLinkIndex) override;

    std::int32_t AddFormat(const TBrvFormat& Fmt) override;
    std::int32_t FormatListCount() override;
    TBrvFormat GetFormatList(std::int32_t index) override;
    std::int32_t AddFont(const TBrvFont& Fmt) override;
    std::int32_t FontListCount() override;
    TBrvFont GetFontList(std::int32_t index) override;
    std::uint32_t GetColorPalette(std::int32_t index) override;
    void SetColorPalette(std::int32_t index, std::uint32_t Value) override;
    std::int32_t GetExcelNameCount() override;
    std::u16string GetRangeName(std::int32_t index) override;
    void AddRange(const TXlsNamedRange& NamedRange) override;
    bool Options1904Dates() override;
    void SetOptions1904Dates(bool Value) override;
    bool ShowGridLines() override;
    void SetShowGridLines(bool Value) override;
    bool CanOptimizeRead() override { return true; }
    std::vector<bool> GetUsedPaletteColors() override;
    void ParseComments() override {}
    void PrepareBlockData(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void AssignBlockData(std::int32_t Row, std::int32_t Col, const Variant& v) override { SetCellValue(Row, Col, v); }
    void PasteBlockData() override {}

    void BeginSheet() override;
    void EndSheet(std::int32_t) override {}
    std::int32_t GetPicturesCount(std::int32_t Row) override;
    std::u16string GetPictureName(std::int32_t Row, std::int32_t aPos) override;
    void AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic,
                       TXlsImgTypes PicType) override;
    void AssignPicture(std::int32_t Row, std::int32_t aPos, const std::vector<std::uint8_t>& Pic, TXlsImgTypes PicType,
                       const TImageProperties& Props, TBrvAnchorType Anchor) override;
    void AssignPictureProperties(std::int32_t Row, std::int32_t aPos, const TImageProperties& Props,
                                 TBrvAnchorType Anchor) override;
    void GetPicture(std::int32_t Row, std::int32_t aPos, TStream* Pic, TXlsImgTypes& PicType,
                    TPictureAnchor& Anchor) override;
    void DeleteImage(std::int32_t Index) override;
    void ClearImage(std::int32_t Index) override;
    void AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType, const TImageProperties& Properties,
                  TBrvAnchorType Anchor) override;

    std::int32_t GetCommentsCount(std::int32_t Row) override;
    std::u16string GetComment(std::int32_t Row, std::int32_t aPos) override;
    std::int32_t GetCommentColumn(std::int32_t Row, std::int32_t aPos) override;
    void AssignComment(std::int32_t Row, std::int32_t aPos, const std::u16string& Comment) override;
    std::u16string GetCellComment(std::int32_t Row, std::int32_t Col) override;
    void SetCellComment(std::int32_t Row, std::int32_t Col, const std::u16string& Value,
                        const TImageProperties& Properties) override;

    // Declared in the order of the interface; bodies in the sheet set-up
    // source.
    std::u16string ActiveSheetCodeName() override;
    void SetActiveSheetCodeName(std::u16string_view Value) override;
    std::int32_t GetRangeR1(std::int32_t index) override;
    std::int32_t GetRangeR2(std::int32_t index) override;
    std::int32_t GetRangeC1(std::int32_t index) override;
    std::int32_t GetRangeC2(std::int32_t index) override;
    void SetRangeR1(std::int32_t index, std::int32_t Value) override;
    void SetRangeR2(std::int32_t index, std::int32_t Value) override;
    void SetRangeC1(std::int32_t index, std::int32_t Value) override;
    void SetRangeC2(std::int32_t index, std::int32_t Value) override;
    std::int32_t GetRangeSheet(std::int32_t index) override;
    void SetFontList(std::int32_t index, const TBrvFont& Value) override;
    void SetFormatList(std::int32_t index, const TBrvFormat& Value) override;
    bool InvalidateFormulas() override { return FIsFileModified; }
    void SetInvalidateFormulas(bool Value) override { FIsFileModified = Value; }
    bool IsXltTemplate() override;
    void SetIsXltTemplate(bool Value) override;
    bool OptionsR1C1() override;
    void SetOptionsR1C1(bool Value) override;
    bool OptionsSaveExternalLinkValues() override;
    void SetOptionsSaveExternalLinkValues(bool Value) override;
    bool OptionsPrecisionAsDisplayed() override;
    void SetOptionsPrecisionAsDisplayed(bool Value) override;
    void RefreshPivotTables() override {}
    void RefreshChartRanges(const Variant&) override {}
    void GetCellDataX2(std::int32_t aRow, std::int32_t aColOffset, TXlsCellValue& v, TRTFRunList& RTFRuns) override {
        GetCellValueX2(aRow, OffsetCol(aColOffset), v, RTFRuns);
    }
    void AssignCellDataX2(std::int32_t aRow, std::int32_t aColOffset, const TXlsCellValue& Value,
                          const TRTFRunList& RTFRuns) override {
        AssignCellValueX2(aRow, OffsetCol(aColOffset), Value, RTFRuns);
    }

    std::u16string PageHeader() override;
    void SetPageHeader(std::u16string_view Value) override;
    std::u16string PageFooter() override;
    void SetPageFooter(std::u16string_view Value) override;
    bool ShowGridHeaders() override;
    void SetShowGridHeaders(bool Value) override;
    bool PrintGridLines() override;
    void SetPrintGridLines(bool Value) override;
    std::int32_t SheetZoom() override;
    void SetSheetZoom(std::int32_t Value) override;
    TXlsMargins Margins() override;
    void SetMargins(const TXlsMargins& Value) override;
    std::uint16_t PrintNumberOfHorizontalPages() override;
    std::uint16_t PrintNumberOfVerticalPages() override;
    std::int32_t PrintScale() override;
    std::uint8_t PrintOptions() override;
    bool PrintToFit() override;
    void SetPrintNumberOfHorizontalPages(std::uint16_t Value) override;
    void SetPrintNumberOfVerticalPages(std::uint16_t Value) override;
    void SetPrintScale(std::int32_t Value) override;
    void SetPrintOptions(std::uint8_t Value) override;
    void SetPrintToFit(bool Value) override;
    bool PrintHCentered() override;
    bool PrintVCentered() override;
    void SetPrintHCentered(bool Value) override;
    void SetPrintVCentered(bool Value) override;
    std::int32_t PrintCopies() override;
    TPrinterDriverSettings PrinterDriverSettings() override;
    std::int32_t PrintPaperSize() override;
    std::int32_t PrintXResolution() override;
    std::int32_t PrintYResolution() override;
    void SetPrintCopies(std::int32_t Value) override;
    void SetPrinterDriverSettings(const TPrinterDriverSettings& Value) override;
    void SetPrintPaperSize(std::int32_t Value) override;
    void SetPrintXResolution(std::int32_t Value) override;
    void SetPrintYResolution(std::int32_t Value) override;

    bool OutlineSummaryColsRightOfDetail() override;
    bool OutlineSummaryRowsBelowDetail() override;
    bool OutlineAutomaticStyles() override;
    void SetOutlineSummaryColsRightOfDetail(bool Value) override;
    void SetOutlineSummaryRowsBelowDetail(bool Value) override;
    void SetOutlineAutomaticStyles(bool Value) override;
    std::int32_t GetRowOutlineLevel(std::int32_t aRow) override;
    void SetRowOutlineLevel(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t Value) override;
    std::int32_t GetColOutlineLevel(std::int32_t aCol) override;
    void SetColOutlineLevel(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t Level) override;

    void FreezePanes(std::int32_t Row, std::int32_t Col) override;
    void GetFrozenPanes(std::int32_t& Row, std::int32_t& Col) override;
    void SplitWindow(std::int32_t xOffset, std::int32_t yOffset) override;
    void GetSplitWindow(std::int32_t& xOffset, std::int32_t& yOffset) override;

    void AutofitRow(std::int32_t row1, std::int32_t row2, bool AutofitNotAutofittingRows, bool keepHeightAutomatic,
                    double adjustment) override;
    void AutofitCol(std::int32_t Col1, std::int32_t Col2, bool IgnoreStrings, double Adjustment) override;
    void AutofitRowsOnWorkbook(bool AutofitNotAutofittingRows, bool KeepSizesAutomatic, double Adjustment) override;

    void SetAutoFilter(std::int32_t row, std::int32_t col1, std::int32_t col2) override;
    void RemoveAutoFilter() override;
    bool HasAutoFilter() override;
    bool HasAutoFilter(std::int32_t row, std::int32_t col) override;
    TXlsCellRange GetAutoFilterRange() override;

    // The binary file copies nothing. Pasting takes the clipboard's "Biff8"
    // workbook when it holds one, else its text as tab-delimited rows.
    void CopyToClipboard() override;
    void CopyToClipboard(const TXlsCellRange& Range) override;
    void PasteFromClipboard(std::int32_t Row, std::int32_t Col) override;
    // Pastes the first sheet of a workbook with its top-left cell at (Row,
    // Col), carrying cell formats and rich-text fonts over.
    void PasteFromXlsClipboardFormat(std::int32_t Row, std::int32_t Col, TStream& Stream);
    void PasteFromTextClipboardFormat(std::int32_t Row, std::int32_t Col, std::u16string_view Text);
    // The clipboard used; the process's one unless set.
    TClipboard& Clipboard() const { return FClipboard ? *FClipboard : qor::Clipboard(); }
    void SetClipboard(TClipboard* v) { FClipboard = v; }

    // The delimited-text form of the active sheet (formats 1 to 3).
    void SaveAsTextDelim(TStream& Stream, char16_t Delim);

private:
    TWorkbook& Book() const;
    // Loads a compound file; FileName names it in error messages.
    // A section of another file-format version is the template's fault only
    // when Template is set; otherwise the file (FileName) is invalid.
    void LoadNamed(TOle2Stream& Source, const std::string& FileName, bool Template);
    // The active worksheet, or nullptr when the active sheet is no worksheet.
    TWorkSheet* Sheet() const;
    // The active worksheet as Sheet() gives it; when there is one, the
    // 1-based row and column are checked first ("Invalid Row (%d)",
    // "Invalid Column (%d)" with the value given).
    TWorkSheet* SheetAt(std::int32_t Row, std::int32_t Col) const;
    TWorkSheet* SheetAtRow(std::int32_t Row) const;
    TWorkSheet* SheetAtCol(std::int32_t Col) const;
    // Column offsets of the named range's accessors: the offset of a
    // 1-based column, and the 1-based column of an offset; either raises
    // "Invalid Column (%d)" outside the sheet.
    std::int32_t ColOffset(std::int32_t aCol) const;
    std::int32_t OffsetCol(std::int32_t aColOffset) const;
    void CheckSheetNo(std::int32_t SheetNo) const;
    // Checks of 1-based rows and columns, ranges and places given by the
    // caller, and of any other argument against First..Last (the index
    // message naming it).
    static void CheckRow(std::int64_t Row);
    static void CheckCol(std::int64_t Col);
    static void CheckRange(const TXlsCellRange& Range);
    static void CheckPlace(const TImageProperties& Place);
    static void CheckArg(std::int64_t Value, const char* Name, std::int64_t First, std::int64_t Last);
    THLinkRecord& Link(std::int32_t HyperLinkIndex) const;
    void WriteFormat(std::int32_t Format, const std::string& FileName, const TOnGetFileNameEvent& OnGetFileName,
                     const TOnGetOutStreamEvent& OnGetOutStream, TStream* DataStream);
    // The compound file into Out; as a vector, or as a file image buffer
    // (what a save to a file or stream writes).
    void WriteXlsTo(TOle2Stream& Out);
    std::vector<std::uint8_t> WriteXls();
    TByteBuffer WriteXlsBuffer();
    // The sheet index of the aPos-th picture of a row (of the sheet for a row
    // of 0 or less), or -1.
    std::int32_t PictureIndex(TWorkSheet& s, std::int32_t Row, std::int32_t aPos);
    TNoteRecord* RowNote(std::int32_t Row, std::int32_t aPos) const;
    // The defined name of a 1-based index; "The index ..." outside the list.
    TNameRecord& RangeName(std::int32_t index) const;
    void AutofitSheetRows(TWorkSheet& s, std::int32_t row1, std::int32_t row2, bool AutofitNotAutofittingRows,
                          bool keepHeightAutomatic, double adjustment);
    void StoreTyped(std::int32_t aRow, std::int32_t aCol, std::u16string_view Text, const TBrvFormat* Fm,
                    std::u16string_view DateFormat, std::u16string_view TimeFormat);

    TXLSAdapter* FAdapter;
    std::int32_t FActiveSheet = 1;
    std::unique_ptr<TWorkbook> FWorkbook;
    std::vector<std::uint8_t> FOtherStreams;
    std::int32_t FirstColumn = -1;
    std::int32_t LastColumn = -1;
    bool FAllowOverwritingFiles;
    bool FIsFileModified = false;
    TFormatSettings FFormatSettings;
    // The upper-cased ASCII first letters of the month names of
    // FFormatSettings: a text the typed writer gets that opens with another
    // letter is no date by name.
    std::bitset<128> FMonthInitials;
    // Pictures by their 1-based first row.
    TRowComments RowPictures;
    TClipboard* FClipboard = nullptr;
};

class TXLSAdapter : public TExcelAdapter {
public:
    TXlsBaseTemplateStore* TemplateStore() const { return FTemplateStore; }
    void SetTemplateStore(TXlsBaseTemplateStore* v) { FTemplateStore = v; }
    const TExcelSaveFormatNativeSet& SaveFormat() const { return FSaveFormat; }
    void SetSaveFormat(TExcelSaveFormatNativeSet v) { FSaveFormat = std::move(v); }
    bool AllowOverwritingFiles() const { return FAllowOverwritingFiles; }
    void SetAllowOverwritingFiles(bool v) { FAllowOverwritingFiles = v; }

    std::unique_ptr<TExcelFile> GetWorkbook() override {
        return std::make_unique<TXLSFile>(this, FAllowOverwritingFiles);
    }

private:
    TXlsBaseTemplateStore* FTemplateStore = nullptr;
    TExcelSaveFormatNativeSet FSaveFormat{TExcelSaveFormatNative::snXLS};
    bool FAllowOverwritingFiles = false;
};

}  // namespace qor
