#pragma once
// Lists of cell rectangles that move with row and column edits and are
// written as records whose size limit splits them: the merged cells of a
// sheet, and the rectangle list that conditional formats share.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

struct TNameRenumbering;

inline constexpr std::uint16_t xlr_MERGECELLS = 0x00E5;
// Record data available to the rectangles of one record.
inline constexpr std::int32_t RangeRecordRoom = 8221;
// Rectangles per CONTINUE record in the continued form.
inline constexpr std::int32_t RangesPerContinue = 1027;

// One rectangle as records store it.
struct TExcelRange {
    std::uint16_t R1 = 0, R2 = 0, C1 = 0, C2 = 0;
    bool operator==(const TExcelRange&) const = default;
};

class TRangeValuesList {
public:
    explicit TRangeValuesList(std::int32_t aOtherDataLen) : FOtherDataLen(aOtherDataLen) {}

    std::size_t Count() const { return FList.size(); }
    const TExcelRange& operator[](std::size_t i) const { return FList.at(i); }
    void Delete(std::size_t i) {
        FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
        FBoundsValid = false;
    }
    void Clear() {
        FList.clear();
        FBoundsValid = false;
    }
    void CopyFrom(const TRangeValuesList& RVL) {
        FList.insert(FList.end(), RVL.FList.begin(), RVL.FList.end());
        FBoundsValid = false;
    }

    // The 16-bit count at aPos and that many rectangles, across CONTINUE
    // records ("Error reading record" when they end first).
    void Load(const TBaseRecord& aRecord, std::size_t aPos);

    // One record per block of k = (8221 - other data) / 8 rectangles.
    std::int32_t RectanglesPerRecord() const { return (RangeRecordRoom - FOtherDataLen) / 8; }
    std::int32_t RepeatCountR(std::int32_t aCount) const;
    std::int32_t RecordSizeR(std::int32_t Line, std::int32_t aCount) const;
    std::int64_t TotalSizeR(std::int32_t aCount) const;
    void SaveToStreamR(TXlsStream& DataStream, std::int32_t Line) const;
    void SaveRangeToStreamR(TXlsStream& DataStream, std::int32_t Line, std::int32_t aCount,
                            const TXlsCellRange& Range) const;
    std::int32_t CountRangeRecords(const TXlsCellRange& Range) const;

    // One record followed by CONTINUE records.
    std::int32_t FirstRecordSizeC() const;
    std::int64_t TotalSizeC() const;
    void SaveToStreamC(TXlsStream& DataStream) const;

    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount);
    void CopyRowsInclusive(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                           std::int32_t& MinR1, std::int32_t& MaxR2, bool UseCols);
    void CopyRowsExclusive(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                           bool UseCols);
    void DeleteRows(std::int32_t aRow, std::int32_t aCount, bool Allow1Cell, bool UseCols);
    // Drops every rectangle of a single cell.
    void DeleteSingleCells();
    // The last row (column) a rectangle covers, or -1.
    std::int32_t LastLine(bool UseCols) const;
    void PreAddNewRange(std::int32_t& R1, std::int32_t& C1, std::int32_t& R2, std::int32_t& C2);
    void AddNewRange(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow, std::int32_t LastCol);

private:
    static bool ValidArea(std::int32_t R1, std::int32_t C1, std::int32_t R2, std::int32_t C2);
    void IndexRanges();
    void Index(const TExcelRange& r);
    std::vector<TExcelRange> FList;
    // The rectangle around every rectangle of the list, kept while ranges
    // are only added or merged (any other change makes them again at the
    // next merge): an area added outside it meets none of them. Once an area
    // falls inside it, the rectangles by first row too, with the most rows
    // one spans: the area can meet only those that start at most that many
    // rows above it. Adding ranges one at a time costs the same at any count.
    TExcelRange FBounds;
    bool FBoundsValid = false;
    std::multimap<std::uint16_t, TExcelRange> FByRow;
    std::int32_t FTallest = 0;
    bool FIndexed = false;
    std::int32_t FOtherDataLen;
};

// A sheet-level entry made of rectangles.
class TRangeEntry {
public:
    virtual ~TRangeEntry() = default;
    TRangeValuesList& RangeValuesList() { return *FRangeValuesList; }
    const TRangeValuesList& RangeValuesList() const { return *FRangeValuesList; }

    static std::unique_ptr<TRangeEntry> CopyTo(const TRangeEntry* aEntry) {
        return aEntry ? aEntry->DuplicateEntry() : nullptr;
    }
    virtual std::unique_ptr<TRangeEntry> DuplicateEntry() const = 0;
    virtual void SaveToStream(TXlsStream& DataStream) const = 0;
    virtual void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const = 0;
    virtual std::int64_t TotalSize() const = 0;
    virtual std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const = 0;
    virtual void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                          std::int32_t aColCount, const TSheetInfo& SheetInfo);
    virtual void InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                         std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols);
    virtual void DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols);
    // Raises what the entry's formulas would raise in such a move.
    virtual void CheckArrangeInsertRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                               const TSheetInfo&) const {}
    // Name tokens of the entry's formulas follow names that left the list.
    virtual void RenumberNames(const TNameRenumbering&) {}

protected:
    explicit TRangeEntry(std::int32_t aOtherDataLen)
        : FRangeValuesList(std::make_unique<TRangeValuesList>(aOtherDataLen)) {}
    std::unique_ptr<TRangeValuesList> FRangeValuesList;
};

// The merged areas of a MERGECELLS record (or of several).
class TMergedCells : public TRangeEntry {
public:
    TMergedCells() : TRangeEntry(0) {}

    std::unique_ptr<TRangeEntry> DuplicateEntry() const override;
    // Clear, then the rectangles of the record.
    void LoadFromStream(const TBaseRecord& First);
    void SaveToStream(TXlsStream& DataStream) const override;
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const override;
    void InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                                 const TSheetInfo& SheetInfo, bool UseCols) override;
    void DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) override;

    void Clear() { FRangeValuesList->Clear(); }
    bool CheckCell(std::int32_t aRow, std::int32_t aCol, TXlsCellRange& CellBounds) const;
    std::int32_t MergedCount() const { return static_cast<std::int32_t>(FRangeValuesList->Count()); }
    TXlsCellRange MergedCell(std::int32_t i) const;
    void PreMerge(std::int32_t& R1, std::int32_t& C1, std::int32_t& R2, std::int32_t& C2) {
        FRangeValuesList->PreAddNewRange(R1, C1, R2, C2);
    }
    void MergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow, std::int32_t LastCol) {
        FRangeValuesList->AddNewRange(FirstRow, FirstCol, LastRow, LastCol);
    }
    void UnMergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow, std::int32_t LastCol);

private:
    void Write(TXlsStream& DataStream, std::int32_t count, const TXlsCellRange* Range) const;
};

}  // namespace qor

#include "spreadsheet/records/ConditionalFormats.h"

namespace qor {

// One group of conditional formats: the ranges of a CONDFMT record and the
// CF rules that follow it.
class TCondFmt : public TRangeEntry {
public:
    TCondFmt() : TRangeEntry(CondFmtOtherDataLen) {}

    std::unique_ptr<TRangeEntry> DuplicateEntry() const override;
    // The ranges of First (a CONDFMT record); then the records that follow,
    // each of which must be a CF record ("Invalid conditional format
    // record" otherwise).
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, const TBaseRecord& First);
    void SaveToStream(TXlsStream& DataStream) const override;
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const override;
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) override;
    void InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                                 const TSheetInfo& SheetInfo, bool UseCols) override;
    void DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) override;
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const override {
        FCFs.CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    }
    void RenumberNames(const TNameRenumbering& Names) override { FCFs.RenumberNames(Names); }

    std::uint16_t Flag = 0;
    TExcelRange AllRange;
    const TCFRecordList& CFs() const { return FCFs; }

private:
    void Write(TXlsStream& DataStream, std::int32_t count, const TXlsCellRange* Range) const;
    TCFRecordList FCFs;
};

}  // namespace qor
