#pragma once
// The sheet sections of the workbook stream. TWorkSheet holds cells,
// columns, merged cells, hyperlinks, page breaks, its drawing (pictures,
// comment boxes, embedded charts) and its notes; records it does not model
// (validations, view settings) are kept as they were read and written back
// in their places. Charts and other sheet kinds are kept as opaque record
// lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/qvoiwUXlsBaseRecordLists.h"
#include "spreadsheet/qvoiwUXlsColInfo.h"
#include "spreadsheet/qvoiwUXlsHyperLink.h"
#include "spreadsheet/qvoiwUXlsNotes.h"
#include "spreadsheet/qvoiwUXlsOtherRecords.h"
#include "spreadsheet/qvoiwUXlsPageBreaks.h"
#include "spreadsheet/qvoiwUXlsRowColEntries.h"
#include "spreadsheet/qvoiwUXlsSections.h"

namespace qor {

class TWorkbookGlobals;

inline constexpr std::uint16_t DefaultRowHeightTwips = 255;
inline constexpr std::uint16_t DefaultColWidthUnits = 2930;
// Width units per character of a DEFCOLWIDTH record.
inline constexpr std::int32_t ColWidthPerChar = 293;

class TWorkSheet;

class TSheet : public TBaseSection {
public:
    explicit TSheet(TWorkbookGlobals* aWorkbookGlobals) : FWorkbookGlobals(aWorkbookGlobals) {}

    void Clear() override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const override;
    // The size the workbook uses to place the next sheet.
    virtual std::int64_t FixTotalSize(bool NeedsRecalc) { (void)NeedsRecalc; return TotalSize(); }

    static std::unique_ptr<TSheet> CopyTo(const TSheet* aSheet) { return aSheet ? aSheet->DoCopyTo() : nullptr; }
    virtual std::unique_ptr<TSheet> DoCopyTo() const = 0;

    virtual void InsertAndCopyRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, std::int32_t, const TSheetInfo&, bool) {}
    virtual void DeleteRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const TSheetInfo&) {}
    virtual void ArrangeInsertRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          const TSheetInfo&) {}
    virtual void ArrangeCopySheet(const TSheetInfo&) {}
    virtual void FixRows() {}
    // Re-anchors the sheet's objects to the current row heights and column
    // widths.
    virtual void RestoreObjectCoords() {}
    // Formulas drop their cached results so that readers recalculate them.
    virtual void PrepareRecalc() {}
    // The sheet as a worksheet, or nullptr for any other kind.
    virtual TWorkSheet* AsWorkSheet() { return nullptr; }

    bool Selected() const { return FWindow2 && FWindow2->Selected(); }
    void SetSelected(bool v) {
        if (FWindow2)
            FWindow2->SetSelected(v);
    }
    bool ShowGridLines() const { return !FWindow2 || FWindow2->ShowGridLines(); }
    void SetShowGridLines(bool v) {
        if (FWindow2)
            FWindow2->SetShowGridLines(v);
    }
    std::u16string CodeName() const { return FCodeName ? FCodeName->SheetName() : std::u16string(); }
    void SetCodeName(std::u16string_view v) { FCodeName = TCodeNameRecord::CreateNew(v); }

    TDimensionsRec OriginalDimensions;

protected:
    // Keeps a reference to the records the sheet's properties read.
    void RegisterRecord(TBaseRecord* r);
    void CopyBaseTo(TSheet& dest) const;

    TWorkbookGlobals* FWorkbookGlobals;
    TWindow2Record* FWindow2 = nullptr;
    TSCLRecord* FZoom = nullptr;
    TGutsRecord* FGuts = nullptr;
    TPaneRecord* FPane = nullptr;
    TRefModeRecord* FRefMode = nullptr;
    TWsBoolRecord* FWSBool = nullptr;
    TSetupRecord* FSetup = nullptr;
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

    void InsertAndCopyRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                  std::int32_t aRowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                  std::int32_t DestCol, std::int32_t aColCount, const TSheetInfo& SheetInfo,
                                  bool OnlyFormulas) override;
    void DeleteRowsAndCols(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount,
                           const TSheetInfo& SheetInfo) override;
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) override;
    void ArrangeCopySheet(const TSheetInfo& SheetInfo) override;
    void RestoreObjectCoords() override;
    void FixRows() override { FCells->FixRows(); }
    void PrepareRecalc() override { FCells->CellList().PrepareRecalc(); }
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

private:
    // One walk for sizes and writing (writes when DataStream is given).
    std::int64_t Sizes(TXlsStream* DataStream, bool NeedsRecalc) const;

    TBaseRecordList FMiscRecords1;
    TBaseRecordList FMiscRecords2;
    // Notes are declared after the drawing: they are freed first, taking
    // their comment boxes out of it.
    TDrawing FDrawing;
    THPageBreakList FHPageBreaks;
    TVPageBreakList FVPageBreaks;
    mutable TColInfoList FColumns;
    std::unique_ptr<TCells> FCells;
    TRangeList FRanges;
    TNoteList FNotes;
    mutable THLinkList FHLinks;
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
    TBaseRecordList FSheetRecords;
};

class TBrvChart : public TBrvUnsupportedSheet {
public:
    using TBrvUnsupportedSheet::TBrvUnsupportedSheet;
    std::unique_ptr<TSheet> DoCopyTo() const override;
};

}  // namespace qor
