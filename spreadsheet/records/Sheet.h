#pragma once
// The sheet sections of the workbook stream. TWorkSheet holds cells,
// columns, merged cells, hyperlinks, page breaks, its drawing (pictures,
// comment boxes, embedded charts) and its notes; records it does not model
// (validations, view settings) are kept as they were read and written back
// in their places. Charts and other sheet kinds are kept as opaque record
// lists.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/drawings/Notes.h"
#include "spreadsheet/records/ColumnInfo.h"
#include "spreadsheet/records/HyperLinks.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/PageBreaks.h"
#include "spreadsheet/records/RecordLists.h"
#include "spreadsheet/records/RowColEntries.h"
#include "spreadsheet/records/Sections.h"

namespace qor {

struct TNameRenumbering;

inline constexpr std::uint16_t xlr_WINDOW2 = 0x023E;

class TWorkbookGlobals;

inline constexpr std::uint16_t DefaultRowHeightTwips = 255;
inline constexpr std::uint16_t DefaultColWidthUnits = 2930;
// Width units per character of a DEFCOLWIDTH record.
inline constexpr std::int32_t ColWidthPerChar = 293;

class TWorkSheet;

// Page margins in inches.
struct TXlsMargins {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    double Header = 0;
    double Footer = 0;
};
// Margins of a sheet without margin records: 1.9 cm left and right, 2.5 cm
// top and bottom.
inline constexpr double DefaultSideMargin = 0.7480314960629921;
inline constexpr double DefaultTopBottomMargin = 0.984251968503937;
// Longest page header or footer text the file format holds.
inline constexpr std::size_t MaxHeaderFooterLength = 255;

class TSheet : public TBaseSection {
public:
    explicit TSheet(TWorkbookGlobals* aWorkbookGlobals) : FWorkbookGlobals(aWorkbookGlobals) {}

    void Clear() override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const override;
    // The size the workbook uses to place the next sheet.
    virtual std::int64_t FixTotalSize(bool NeedsRecalc) {
        (void)NeedsRecalc;
        return TotalSize();
    }

    static std::unique_ptr<TSheet> CopyTo(const TSheet* aSheet) { return aSheet ? aSheet->DoCopyTo() : nullptr; }
    virtual std::unique_ptr<TSheet> DoCopyTo() const = 0;

    // Raise, before anything changes, what the edit would raise: of this
    // sheet's rows and columns, of another sheet's formulas as they follow,
    // of a copy of this sheet.
    virtual void CheckInsertRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        std::int32_t, std::int32_t, std::int32_t, const TSheetInfo&) const {}
    virtual void CheckDeleteRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        const TSheetInfo&) const {}
    virtual void CheckArrangeInsertRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                               const TSheetInfo&) const {}
    virtual void CheckCopySheet(const TSheetInfo&) const {}
    virtual void InsertAndCopyRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, std::int32_t, const TSheetInfo&, bool) {}
    virtual void DeleteRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const TSheetInfo&) {}
    virtual void ArrangeInsertRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const TSheetInfo&) {}
    virtual void ArrangeCopySheet(const TSheetInfo&) {}
    // Name tokens of the sheet's formulas follow names that left the list.
    virtual void RenumberNames(const TNameRenumbering&) {}
    virtual void FixRows() {}
    // Re-anchors the sheet's objects to the current row heights and column
    // widths.
    virtual void RestoreObjectCoords() {}
    // The sheet as a worksheet, or nullptr for any other kind.
    virtual TWorkSheet* AsWorkSheet() { return nullptr; }

    bool Selected() const { return FWindow2 && FWindow2->Selected(); }
    void SetSelected(bool v) {
        if (FWindow2) FWindow2->SetSelected(v);
    }
    bool ShowGridLines() const { return !FWindow2 || FWindow2->ShowGridLines(); }
    void SetShowGridLines(bool v) {
        if (FWindow2) FWindow2->SetShowGridLines(v);
    }
    std::u16string CodeName() const { return FCodeName ? FCodeName->SheetName() : std::u16string(); }
    void SetCodeName(std::u16string_view v) { FCodeName = TCodeNameRecord::CreateNew(v); }

    // View and page settings. A missing record reads as the default and
    // ignores writes, unless noted.
    bool ShowGridHeaders() const { return !FWindow2 || FWindow2->ShowGridHeaders(); }
    void SetShowGridHeaders(bool v) {
        if (FWindow2) FWindow2->SetShowGridHeaders(v);
    }
    bool PrintGridLines() const { return !FPrintGridLines || FPrintGridLines->Value(); }
    void SetPrintGridLines(bool v) {
        if (FPrintGridLines) FPrintGridLines->SetValue(v);
    }
    std::u16string PageHeader() const { return FPageHeader ? FPageHeader->Text() : std::u16string(); }
    std::u16string PageFooter() const { return FPageFooter ? FPageFooter->Text() : std::u16string(); }
    // A text longer than the format holds raises "Invalid String record".
    void SetPageHeader(std::u16string_view v) { SetHeaderFooter(FPageHeader, v); }
    void SetPageFooter(std::u16string_view v) { SetHeaderFooter(FPageFooter, v); }
    TXlsMargins Margins() const;
    // Missing margin records are added.
    void SetMargins(const TXlsMargins& v);
    std::int32_t SheetZoom() const { return FZoom ? FZoom->Zoom() : 100; }
    // Adds the zoom record when missing (where the sheet kind allows).
    void SetSheetZoom(std::int32_t v);
    bool IsR1C1() const { return FRefMode && FRefMode->IsR1C1(); }
    void SetIsR1C1(bool v) {
        if (FRefMode) FRefMode->SetIsR1C1(v);
    }

    TDimensionsRec OriginalDimensions;

protected:
    // Keeps a reference to the records the sheet's properties read.
    void RegisterRecord(TBaseRecord* r);
    void CopyBaseTo(TSheet& dest) const;
    // The list new page-setup records go into, and the list holding a record
    // (whose running size must follow the record's size); nullptr for none.
    virtual TBaseRecordList* PrintRecords() { return nullptr; }
    virtual TBaseRecordList* ListOf(const TBaseRecord* r);
    virtual void AddZoomRecord() {}
    // Runs change on r and tells the list holding r how its size changed.
    template <class F>
    void ResizeRecord(TBaseRecord* r, F&& change) {
        const std::int64_t before = r->TotalSize();
        change();
        if (TBaseRecordList* l = ListOf(r)) l->AdaptSize(r->TotalSize() - before);
    }
    static std::size_t IndexIn(const TBaseRecordList& l, const TBaseRecord* r);
    void SetHeaderFooter(TPageHeaderFooterRecord* r, std::u16string_view v);

    TWorkbookGlobals* FWorkbookGlobals;
    TWindow2Record* FWindow2 = nullptr;
    TSCLRecord* FZoom = nullptr;
    TGutsRecord* FGuts = nullptr;
    TPaneRecord* FPane = nullptr;
    TRefModeRecord* FRefMode = nullptr;
    TWsBoolRecord* FWSBool = nullptr;
    TSetupRecord* FSetup = nullptr;
    TPageHeaderRecord* FPageHeader = nullptr;
    TPageFooterRecord* FPageFooter = nullptr;
    TPrintGridLinesRecord* FPrintGridLines = nullptr;
    TMarginRecord* FLeftMargin = nullptr;
    TMarginRecord* FRightMargin = nullptr;
    TMarginRecord* FTopMargin = nullptr;
    TMarginRecord* FBottomMargin = nullptr;
    TPlsRecord* FPrinterDriverSettings = nullptr;
    TPrintCenteredRecord* FHCenter = nullptr;
    TPrintCenteredRecord* FVCenter = nullptr;
    TAutoFilterInfoRecord* FAutoFilterInfo = nullptr;
    std::unique_ptr<TCodeNameRecord> FCodeName;
};

class TWorkSheet : public TSheet {
public:
    explicit TWorkSheet(TWorkbookGlobals* aWorkbookGlobals);
    ~TWorkSheet() override;

    // An empty worksheet: the worksheet section of the empty-workbook
    // template.
    static std::unique_ptr<TWorkSheet> CreateFromData(TWorkbookGlobals* aWorkbookGlobals);

    void Clear() override;
    std::int64_t TotalSize() const override { return Sizes(nullptr, false); }
    std::int64_t TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const override;
    std::int64_t FixTotalSize(bool NeedsRecalc) override { return Sizes(nullptr, NeedsRecalc); }
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                        TSST* SST) override;
    void SaveToStream(TXlsStream& DataStream) const override;
    void SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex,
                           const TXlsCellRange& CellRange) const override;
    std::unique_ptr<TSheet> DoCopyTo() const override;

    // A refusal leaves the sheet as it was: cells, row records, notes, links,
    // merged cells or page breaks that the insert would push past the last
    // row or column ("Cells would leave the sheet..."), or copies that would
    // need more object ids than a sheet has, or a formula whose references
    // cannot be moved (of the cells, conditional formats and charts).
    void CheckInsertRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                std::int32_t aRowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                std::int32_t DestCol, std::int32_t aColCount,
                                const TSheetInfo& SheetInfo) const override;
    void CheckDeleteRowsAndCols(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount,
                                const TSheetInfo& SheetInfo) const override;
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const override;
    void CheckCopySheet(const TSheetInfo& SheetInfo) const override;
    void InsertAndCopyRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                  std::int32_t aRowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                  std::int32_t DestCol, std::int32_t aColCount, const TSheetInfo& SheetInfo,
                                  bool OnlyFormulas) override;
    void DeleteRowsAndCols(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount,
                           const TSheetInfo& SheetInfo) override;
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) override;
    void ArrangeCopySheet(const TSheetInfo& SheetInfo) override;
    void RenumberNames(const TNameRenumbering& Names) override;
    void RestoreObjectCoords() override;
    void FixRows() override { FCells->FixRows(); }
    TWorkSheet* AsWorkSheet() override { return this; }

    TCells& Cells() { return *FCells; }
    const TCells& Cells() const { return *FCells; }
    TColInfoList& Columns() { return FColumns; }
    THLinkList& HLinks() { return FHLinks; }
    TRangeList& Ranges() { return FRanges; }
    THPageBreakList& HPageBreaks() { return FHPageBreaks; }
    TVPageBreakList& VPageBreaks() { return FVPageBreaks; }
    TDrawing& Drawing() { return FDrawing; }
    TNoteList& Notes() { return FNotes; }

    // Pictures, 0-based indexes and cells.
    std::int32_t DrawingCount() const { return FDrawing.DrawingCount(); }
    void AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType, const TImageProperties& Properties,
                  TBrvAnchorType Anchor);
    void SetAnchor(std::int32_t Index, const TClientAnchor& aAnchor);
    // A comment at a cell, its box placed by Properties; an existing comment
    // there is replaced.
    TNoteRecord* AddNewComment(std::int32_t Row, std::int32_t Col, const std::u16string& Text,
                               const TImageProperties& Properties);

    std::int32_t DefColWidth() const { return FDefColWidth; }
    std::int32_t DefRowHeight() const { return FDefRowHeight; }

    // Rows and columns 0-based; widths in 1/256 of a character, heights in
    // twips.
    std::int32_t GetColWidth(std::int32_t aCol, bool HiddenIsZero = false);
    void SetColWidth(std::int32_t aCol, std::int32_t Width);
    bool GetColHidden(std::int32_t aCol);
    void SetColHidden(std::int32_t aCol, bool Value);
    std::int32_t GetColFormat(std::int32_t aCol);
    void SetColFormat(std::int32_t aCol, std::int32_t XF);
    std::int32_t GetRowHeight(std::int32_t aRow, bool HiddenIsZero = false) const;
    // The sums of GetRowHeight(row, true) the drawing keeps between edits.
    std::vector<std::int64_t>& KeptRowTops() const;
    void SetRowHeight(std::int32_t aRow, std::int32_t Height);
    bool GetRowHidden(std::int32_t aRow) const;
    void SetRowHidden(std::int32_t aRow, bool Value);
    std::int32_t GetRowFormat(std::int32_t aRow) const;
    void SetRowFormat(std::int32_t aRow, std::int32_t XF);

    void MergeCells(std::int32_t aRow1, std::int32_t aCol1, std::int32_t aRow2, std::int32_t aCol2);
    void UnMergeCells(std::int32_t aRow1, std::int32_t aCol1, std::int32_t aRow2, std::int32_t aCol2);
    TXlsCellRange CellMergedBounds(std::int32_t aRow, std::int32_t aCol) const;
    TXlsCellRange CellMergedList(std::int32_t index) const;
    std::int32_t CellMergedListCount() const;

    void InsertHPageBreak(std::int32_t aRow) { FHPageBreaks.AddBreak(aRow); }
    void InsertVPageBreak(std::int32_t aCol) { FVPageBreaks.AddBreak(aCol); }
    void DeleteHPageBreak(std::int32_t aRow) { FHPageBreaks.DeleteBreak(aRow); }
    void DeleteVPageBreak(std::int32_t aCol) { FVPageBreaks.DeleteBreak(aCol); }
    bool HasHPageBreak(std::int32_t aRow) const { return FHPageBreaks.HasPageBreak(aRow); }
    bool HasVPageBreak(std::int32_t aCol) const { return FVPageBreaks.HasPageBreak(aCol); }

    // Clears the sheet and loads the template's empty sheet again.
    void ClearValues();

    // Page set-up; writes are ignored when the record is missing. The
    // 16-bit fields raise "The index ..." outside 0..65535.
    std::int32_t PrintNumberOfHorizontalPages() const { return FSetup ? FSetup->FitWidth() : 1; }
    void SetPrintNumberOfHorizontalPages(std::int32_t v);
    std::int32_t PrintNumberOfVerticalPages() const { return FSetup ? FSetup->FitHeight() : 1; }
    void SetPrintNumberOfVerticalPages(std::int32_t v);
    std::int32_t PrintScale() const { return FSetup ? FSetup->Scale() : 100; }
    void SetPrintScale(std::int32_t v);
    std::int32_t PrintOptions() const { return FSetup ? FSetup->PrintOptions() : 0; }
    void SetPrintOptions(std::int32_t v) {
        if (FSetup) FSetup->SetPrintOptions(static_cast<std::uint16_t>(v));
    }
    std::int32_t PrintPaperSize() const { return FSetup ? FSetup->PrintPaperSize() : 1; }
    void SetPrintPaperSize(std::int32_t v);
    std::int32_t PrintCopies() const { return FSetup ? FSetup->PrintCopies() : 1; }
    void SetPrintCopies(std::int32_t v);
    std::int32_t PrintXResolution() const { return FSetup ? FSetup->PrintXResolution() : 600; }
    void SetPrintXResolution(std::int32_t v);
    std::int32_t PrintYResolution() const { return FSetup ? FSetup->PrintYResolution() : 600; }
    void SetPrintYResolution(std::int32_t v);
    bool PrintToFit() const { return FWSBool && FWSBool->FitToPage(); }
    void SetPrintToFit(bool v) {
        if (FWSBool) FWSBool->SetFitToPage(v);
    }
    bool PrintHCentered() const { return FHCenter && FHCenter->Centered(); }
    void SetPrintHCentered(bool v) {
        if (FHCenter) FHCenter->SetCentered(v);
    }
    bool PrintVCentered() const { return FVCenter && FVCenter->Centered(); }
    void SetPrintVCentered(bool v) {
        if (FVCenter) FVCenter->SetCentered(v);
    }
    TPrinterDriverSettings PrinterDriverSettings() const {
        return FPrinterDriverSettings ? FPrinterDriverSettings->PrinterData() : TPrinterDriverSettings();
    }
    // Empty data removes the printer record; other data replaces it (data
    // longer than one record holds raises "Invalid String record").
    void SetPrinterDriverSettings(const TPrinterDriverSettings& v);

    bool OutlineSummaryRowsBelowDetail() const { return !FWSBool || FWSBool->OutlineSummaryRowsBelowDetail(); }
    void SetOutlineSummaryRowsBelowDetail(bool v) {
        if (FWSBool) FWSBool->SetOutlineSummaryRowsBelowDetail(v);
    }
    bool OutlineSummaryColsRightOfDetail() const { return !FWSBool || FWSBool->OutlineSummaryColsRightOfDetail(); }
    void SetOutlineSummaryColsRightOfDetail(bool v) {
        if (FWSBool) FWSBool->SetOutlineSummaryColsRightOfDetail(v);
    }
    bool OutlineAutomaticStyles() const { return FWSBool && FWSBool->OutlineAutomaticStyles(); }
    void SetOutlineAutomaticStyles(bool v) {
        if (FWSBool) FWSBool->SetOutlineAutomaticStyles(v);
    }

    // Outline levels 0..7 (0-based rows and columns); setting one adds the
    // gutter record when missing and has it recalculated on saving.
    std::int32_t GetRowOutlineLevel(std::int32_t aRow) const;
    void SetRowOutlineLevel(std::int32_t aRow, std::int32_t Level);
    std::int32_t GetColOutlineLevel(std::int32_t aCol);
    void SetColOutlineLevel(std::int32_t aCol, std::int32_t Level);

    // Panes: frozen rows above and columns left of (row, col), or a split at
    // offsets in the window's units. Reading gives 0 when the sheet has no
    // pane of that kind.
    void FreezePanes(std::int32_t Row, std::int32_t Col);
    void GetFrozenPanes(std::int32_t& Row, std::int32_t& Col) const;
    void SplitWindow(std::int32_t xOffset, std::int32_t yOffset);
    void GetSplitWindow(std::int32_t& xOffset, std::int32_t& yOffset) const;

    // The automatic filter over columns Col1..Col2 of Row (0-based); the sheet
    // is the sheet's index in the workbook, under which the filter's name is
    // kept. Col2 below Col1 removes the filter.
    void SetAutoFilter(std::int32_t SheetIndex, std::int32_t Row, std::int32_t Col1, std::int32_t Col2);
    void RemoveAutoFilter();
    bool HasAutoFilter(std::int32_t SheetIndex) const;
    bool HasAutoFilter(std::int32_t SheetIndex, std::int32_t Row, std::int32_t Col) const;
    // -1 in every field without a filter.
    TXlsCellRange GetAutoFilterRange(std::int32_t SheetIndex) const;

protected:
    TBaseRecordList* PrintRecords() override { return &FMiscRecords1; }
    TBaseRecordList* ListOf(const TBaseRecord* r) override;
    void AddZoomRecord() override;

private:
    // Runs Copy (the copies of the range lists) and takes the merged areas
    // it added in as merges.
    void CopyRanges(const std::function<void()>& Copy);
    // The last row (column) that a cell, row record, note, link, merged cell
    // or page break uses, or -1.
    std::int32_t LastUsedLine(bool UseCols) const;
    // Runs Edit on copies of the rectangle, validation, link and page-break
    // lists: what it raises, the edit of the real lists would raise.
    void TryListsOnCopies(const std::function<void(TRangeList&, TRangeList&, THLinkList&, THPageBreakList&,
                                                   TVPageBreakList&)>& Edit) const;
    // Adds the PANE record (after WINDOW2 and its zoom) or removes it.
    void SetPaneRecord(bool On);
    void EnsureGuts();

    // One walk for sizes and writing (writes when DataStream is given).
    std::int64_t Sizes(TXlsStream* DataStream, bool NeedsRecalc) const;

    TBaseRecordList FMiscRecords1;
    TBaseRecordList FMiscRecords2;
    // An edit that frees notes takes their comment boxes out of the drawing;
    // a closing sheet frees the drawing first, whole.
    TDrawing FDrawing;
    THPageBreakList FHPageBreaks;
    TVPageBreakList FVPageBreaks;
    mutable TColInfoList FColumns;
    std::unique_ptr<TCells> FCells;
    TRangeList FRanges;
    TNoteList FNotes;
    mutable THLinkList FHLinks;
    // Data validations: written after the hyperlinks, where other writers
    // put them.
    TRangeList FValidations;
    std::int32_t FDefRowHeight = DefaultRowHeightTwips;
    std::int32_t FDefColWidth = DefaultColWidthUnits;
};

// A sheet of any other kind (or a chart), kept as it was read.
class TBrvUnsupportedSheet : public TSheet {
public:
    using TSheet::TSheet;
    void Clear() override;
    std::int64_t TotalSize() const override { return TSheet::TotalSize() + FSheetRecords.TotalSize(); }
    std::int64_t TotalRangeSize(std::int32_t, const TXlsCellRange&) const override { return TotalSize(); }
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                        TSST* SST) override;
    void SaveToStream(TXlsStream& DataStream) const override;
    void SaveRangeToStream(TXlsStream& DataStream, std::int32_t, const TXlsCellRange&) const override {
        SaveToStream(DataStream);
    }
    std::unique_ptr<TSheet> DoCopyTo() const override;

protected:
    TBaseRecordList* PrintRecords() override { return &FSheetRecords; }
    TBaseRecordList* ListOf(const TBaseRecord* r) override {
        return IndexIn(FSheetRecords, r) < FSheetRecords.Count() ? &FSheetRecords : nullptr;
    }
    TBaseRecordList FSheetRecords;
};

class TBrvChart : public TBrvUnsupportedSheet {
public:
    using TBrvUnsupportedSheet::TBrvUnsupportedSheet;
    std::unique_ptr<TSheet> DoCopyTo() const override;
    void RenumberNames(const TNameRenumbering& Names) override;
};

}  // namespace qor
