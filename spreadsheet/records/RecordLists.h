#pragma once
// Owning record lists that know the bytes they will take on the stream
// without writing them, and write themselves in order; the lists of row- and
// cell-addressed records; the ROW record.
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

class TGutsRecord;
class TShrFmlaRecord;

// The slots of a record list; a sheet has one list per row, so they come
// from the record pool as the records do.
using TRecordVector = std::vector<std::unique_ptr<TBaseRecord>, RecordPool::TAllocator<std::unique_ptr<TBaseRecord>>>;

// An owning list of records (null items allowed, counting 0 bytes) with a
// running total of their sizes kept on every addition and removal.
class TBaseRecordList {
public:
    TBaseRecordList() = default;
    virtual ~TBaseRecordList();
    TBaseRecordList(const TBaseRecordList&) = delete;
    TBaseRecordList& operator=(const TBaseRecordList&) = delete;
    static void* operator new(std::size_t aSize) { return RecordPool::Allocate(aSize, RecordPool::TKind::Lists); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept {
        RecordPool::Free(aBlock, aSize, RecordPool::TKind::Lists);
    }

    std::size_t Count() const { return FList.size(); }
    TBaseRecord* operator[](std::size_t i) const { return FList[i].get(); }
    TBaseRecord* Items(std::size_t i) const { return FList.at(i).get(); }

    std::size_t Add(std::unique_ptr<TBaseRecord> aRecord);
    void Insert(std::size_t Index, std::unique_ptr<TBaseRecord> aRecord);
    // Room for aCount records in all, taken at once.
    void Reserve(std::size_t aCount) { FList.reserve(aCount); }
    // Frees the record at Index and closes the gap.
    void Delete(std::size_t Index);
    // Inserts the records (null ones too) at Index in their order, moving
    // the records after them once.
    void InsertRange(std::size_t Index, std::vector<std::unique_ptr<TBaseRecord>> Records);
    // Frees the aCount records from Index on and closes the gap once.
    void DeleteRange(std::size_t Index, std::size_t aCount);
    // Takes the record out without freeing it (the slot is removed).
    std::unique_ptr<TBaseRecord> Extract(std::size_t Index);
    // Replaces the item at Index, freeing the old one (null stores nothing).
    void SetItem(std::size_t Index, std::unique_ptr<TBaseRecord> aRecord);
    void Clear();
    // Appends copies of every record of another list (nothing for null).
    void CopyFrom(const TBaseRecordList* aBaseRecordList);

    // Adds Delta to the running size: for owners that changed the size of a
    // record already in the list.
    void AdaptSize(std::int64_t Delta) { FTotalSize += Delta; }
    virtual std::int64_t GetTotalSize() const { return FTotalSize; }
    std::int64_t TotalSize() const { return GetTotalSize(); }
    // Writes every record in order; the bytes written must equal TotalSize
    // plus the sizes of the lists its placeholders write, otherwise
    // "Brivant: Logical Error" is raised.
    virtual void SaveToStream(TXlsStream& DataStream) const;

protected:
    // Called for every record that enters (Added true) or leaves the list;
    // descendants extend it and call the inherited one.
    virtual void Notify(TBaseRecord* aRecord, bool Added);
    // Called on every addition, removal or replacement with the first slot
    // whose record may now differ (the slots after it may have moved).
    virtual void SlotsChanged(std::size_t /*From*/) {}
    TRecordVector& List() { return FList; }
    const TRecordVector& List() const { return FList; }

private:
    TRecordVector FList;
    std::int64_t FTotalSize = 0;
};

// Raises "Brivant: Logical Error" unless the stream advanced by exactly
// Expected bytes since StartPos: every size reported must be what is written.
void CheckWrittenSize(TXlsStream& DataStream, std::int64_t StartPos, std::int64_t Expected);

// Records that begin with a row and a column, kept ordered by column.
class TBaseRowColRecordList : public TBaseRecordList {
public:
    TBaseRowColRecord* operator[](std::size_t i) const {
        return static_cast<TBaseRowColRecord*>(TBaseRecordList::operator[](i));
    }
    std::size_t Add(std::unique_ptr<TBaseRowColRecord> aRecord);
    void Insert(std::size_t Index, std::unique_ptr<TBaseRowColRecord> aRecord);
    bool Sorted() const { return FSorted; }
    // Orders by column (stable) and marks the list sorted.
    void Sort();
    // Sorts first when needed; true with Index at the record of column aItem,
    // else false with Index at the insertion position.
    bool Find(std::int32_t aItem, std::size_t& Index);

    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset);

    // Every record whose row and column lie inside the range.
    virtual void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const;
    virtual std::int64_t TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const;

private:
    bool FSorted = true;
};

// The cell records of one row in column order. Neighbouring cells that can
// join are written as one multiple-cell record, so sizes come from walking
// the cells, not from the running total.
class TCellRecordList : public TBaseRowColRecordList {
public:
    TCellRecord* operator[](std::size_t i) const { return static_cast<TCellRecord*>(TBaseRecordList::operator[](i)); }
    std::size_t Add(std::unique_ptr<TCellRecord> aRecord) { return TBaseRowColRecordList::Add(std::move(aRecord)); }
    void Insert(std::size_t Index, std::unique_ptr<TCellRecord> aRecord) {
        TBaseRowColRecordList::Insert(Index, std::move(aRecord));
    }

    std::int64_t GetTotalSize() const override { return FixTotalSize(false); }
    void SaveToStream(TXlsStream& DataStream) const override;
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const override;
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const override;
    std::int64_t FixTotalSize(bool NeedsRecalc) const { return TotalRangeSize(FullCellRange, NeedsRecalc); }

private:
    // One walk for both: writes when DataStream is given, and returns the size.
    std::int64_t Walk(TXlsStream* DataStream, const TXlsCellRange& CellRange, bool NeedsRecalc) const;
};

inline constexpr std::uint16_t xlr_ROW = 0x0208;
inline constexpr std::size_t RowRecordSize = 16;
inline constexpr std::uint16_t StandardRowHeight = 255;
inline constexpr std::uint16_t StandardXF = 15;

// The ROW record of one row (16 data bytes).
class TRowRecord : public TBaseRowColRecord {
public:
    // Kept with the row lists, apart from the cells.
    static void* operator new(std::size_t aSize) { return RecordPool::Allocate(aSize, RecordPool::TKind::Lists); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept {
        RecordPool::Free(aBlock, aSize, RecordPool::TKind::Lists);
    }
    // Loading: the reserved field at offset 8 is set to 0.
    TRowRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TRowRecord)
    // A default row: height 255, XF 15, automatic height, not formatted.
    static std::unique_ptr<TRowRecord> CreateStandard(std::uint16_t Row);

    std::uint16_t GetRow() const { return Row(); }
    std::uint16_t MinCol() const { return GetWord(Data(), 2); }
    void SetMinCol(std::uint16_t v) { SetWord(Data(), 2, v); }
    std::uint16_t MaxCol() const { return GetWord(Data(), 4); }
    void SetMaxCol(std::uint16_t v) { SetWord(Data(), 4, v); }
    std::uint16_t Height() const { return GetWord(Data(), 6); }
    void SetHeight(std::uint16_t v) { SetWord(Data(), 6, v); }
    std::uint16_t Options() const { return GetWord(Data(), 12); }
    void SetOptions(std::uint16_t v) { SetWord(Data(), 12, v); }
    // The row's own XF when formatted, else 15. Setting marks it formatted.
    std::uint16_t XF() const;
    void SetXF(std::uint16_t v);

    bool IsFormatted() const { return (Data()[12] & 0x80) != 0; }
    bool IsModified() const { return Data()[12] != 0 || Data()[13] != 1; }
    void ManualHeight() { Data()[12] |= 0x40; }
    void AutoHeight() { Data()[12] &= static_cast<std::uint8_t>(~0x40); }
    bool IsAutoHeight() const { return (Data()[12] & 0x40) == 0; }
    void Hide(bool value);
    bool IsHidden() const { return (Data()[12] & 0x20) != 0; }
    std::int32_t OutlineLevel() const { return Data()[12] & 0x07; }
    void SetRowOutlineLevel(std::int32_t Level);

    // Writes the record with MinCol raised to aMinCol and MaxCol lowered to
    // aMaxCol + 1 where needed; memory keeps the stored values.
    void SaveRangeToStream(TXlsStream& DataStream, std::int32_t aMinCol, std::int32_t aMaxCol) const;
};

// The ROW records of a sheet by row number; a row without one is empty.
class TRowRecordList : public TBaseRowColRecordList {
public:
    // Places a loaded row at its row number ("Duplicated ROW record" when the
    // slot is taken) and returns the row.
    std::int32_t AddRecord(std::unique_ptr<TRowRecord> aRecord);
    // The row's record; "Missing ROW Record for row %d" when it has none.
    const TRowRecord& Row(std::int32_t aRow) const;
    // The same, to change: the kept row tops from that row on are dropped.
    TRowRecord& EditRow(std::int32_t aRow);
    // Stores a row's record (null frees it).
    void SetRow(std::int32_t aRow, std::unique_ptr<TRowRecord> aRecord);
    bool HasRow(std::int32_t Index) const;
    void AddRow(std::int32_t Index);

    std::uint16_t RowHeight(std::int32_t aRow) const;
    void SetRowHeight(std::int32_t aRow, std::uint16_t Height);
    void AutoRowHeight(std::int32_t aRow, bool Value);
    bool IsAutoRowHeight(std::int32_t aRow) const;

    // Each edit moves the list once, however many rows it spans; it leaves
    // no empty slot at the end.
    void DeleteRows(std::int32_t aRow, std::int32_t aRowCount, const TSheetInfo& SheetInfo);
    void InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                           const TSheetInfo& SheetInfo);
    // The last row with a record, or -1.
    std::int32_t LastRow() const;

    // The ROW records of rows Top..Bottom (rows without one count 0).
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const override;
    // Highest outline level of all rows into the GUTS record.
    void CalcGuts(TGutsRecord& Guts) const;

    // The tops of the rows as the drawing sums them (rows without a record
    // DefHeight high, hidden ones 0), kept between edits so that objects
    // added one at a time do not sum the rows above them again: an edit of
    // a row drops the tops below it, another DefHeight drops them all.
    std::vector<std::int64_t>& KeptRowTops(std::int32_t DefHeight) const;

protected:
    void SlotsChanged(std::size_t From) override { DropKeptRowTops(From); }

private:
    void TrimEmptyRows();
    // The top of row Row depends only on the rows above it.
    void DropKeptRowTops(std::size_t Row) {
        if (FKeptRowTops.size() > Row + 1) FKeptRowTops.resize(Row + 1);
    }
    mutable std::vector<std::int64_t> FKeptRowTops;
    mutable std::int32_t FKeptDefHeight = -1;
};

// The shared formulas of a sheet, searched by the key a formula's reference
// to them gives.
class TShrFmlaRecordList : public TBaseRecordList {
public:
    TShrFmlaRecord* operator[](std::size_t i) const;
    std::size_t Add(std::unique_ptr<TShrFmlaRecord> aRecord);
    bool Sorted() const { return FSorted; }
    // Orders by Key (unsigned, ascending).
    void Sort();
    // Sorts first when needed; true with Index at the formula with key aItem,
    // else false with Index at the insertion position.
    bool Find(std::uint32_t aItem, std::size_t& Index);

private:
    bool FSorted = true;
};

}  // namespace qor
