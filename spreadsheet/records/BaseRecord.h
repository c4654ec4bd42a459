#pragma once
// The record model of the workbook stream: every record is kept as the bytes
// it was read with, in an object whose class is chosen by the record id. A
// class reads or patches its bytes only where the programming interface asks;
// everything else is written back byte for byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"
#include "spreadsheet/records/RecordBytes.h"
#include "spreadsheet/records/RecordPool.h"

namespace qor {

// Record ids the record layer itself needs to know.
inline constexpr std::uint16_t xlr_FORMULA = 0x0006;
inline constexpr std::uint16_t xlr_FORMULA4 = 0x0406;  // the older id, read as xlr_FORMULA
inline constexpr std::uint16_t xlr_EOF = 0x000A;
inline constexpr std::uint16_t xlr_FILEPASS = 0x002F;
inline constexpr std::uint16_t xlr_CONTINUE = 0x003C;
inline constexpr std::uint16_t xlr_SHRFMLA = 0x04BC;
inline constexpr std::uint16_t xlr_HLINK = 0x01B8;
inline constexpr std::uint16_t xlr_HLINKTOOLTIP = 0x0800;
inline constexpr std::uint16_t xlr_ARRAY = 0x0221;
inline constexpr std::uint16_t xlr_TABLE = 0x0236;
inline constexpr std::uint16_t xlr_STRING = 0x0207;

// Most data bytes one record may hold; longer data continues in CONTINUE
// records.
inline constexpr std::size_t MaxRecordDataSize = 8224;
// Sheet limits inside records (0-based).
inline constexpr std::int32_t MaxRecordRow = 65535;
// A sheet past this many rows takes room for all its rows in its by-row
// lists at once: address space only, pages are touched as rows come, and
// the lists are not copied (nor their memory faulted in again) at every
// doubling.
inline constexpr std::size_t LargeSheetRows = 4096;
inline constexpr std::int32_t MaxRecordColumn = 255;

// ---- Value types of the file interface used by the record layer ----

// An inclusive cell rectangle (0-based inside the record layer).
struct TXlsCellRange {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};
// Every cell of a sheet: the range used where no range is given.
inline constexpr TXlsCellRange FullCellRange{0, 0, MaxRecordColumn, MaxRecordRow};

// A formatting run of a rich text: from FirstChar (0-based) on, FontIndex.
struct TRTFRun {
    std::uint16_t FirstChar = 0;
    std::uint16_t FontIndex = 0;
    bool operator==(const TRTFRun&) const = default;
};
using TRTFRunList = std::vector<TRTFRun>;

struct TRichString {
    std::u16string Value;
    TRTFRunList RTFRuns;
};

// ---- The workbook stream as the record layer sees it ----

// Sequential reading and writing of the "Workbook" stream. The compound
// document container is the file-backed implementation; TXlsMemoryStream
// serves tests, benchmarks and clipboard-style buffers.
class TXlsStream {
public:
    virtual ~TXlsStream() = default;
    // Copies count bytes from the read position and advances it; raises the
    // engine's error when fewer remain.
    virtual void ReadMem(void* buffer, std::size_t count) = 0;
    // True when the read position plus count reaches or passes the end.
    virtual bool NextEof(std::int64_t count) = 0;
    // Appends bytes at the write position.
    virtual void WriteMem(const void* buffer, std::size_t count) = 0;
    // Bytes written so far (while writing) or the read position.
    virtual std::int64_t Position() = 0;
    // A hint that count more bytes follow, so that memory is taken once.
    virtual void Reserve(std::size_t /*count*/) {}

    void Write16(std::uint16_t value) {
        std::uint8_t b[2];
        SetWord(b, 0, value);
        WriteMem(b, 2);
    }
    void Write32(std::uint32_t value) {
        std::uint8_t b[4];
        SetCardinal(b, 0, value);
        WriteMem(b, 4);
    }
};

// A stream over a byte vector: reads from the start, writes append.
class TXlsMemoryStream : public TXlsStream {
public:
    TXlsMemoryStream() = default;
    explicit TXlsMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

    void ReadMem(void* buffer, std::size_t count) override;
    bool NextEof(std::int64_t count) override;
    void WriteMem(const void* buffer, std::size_t count) override;
    std::int64_t Position() override;
    void Reserve(std::size_t count) override;

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(FBytes); }
    std::size_t ReadPosition() const { return FReadPos; }
    bool Writing() const { return FWriting; }

private:
    std::vector<std::uint8_t> FBytes;
    std::size_t FReadPos = 0;
    bool FWriting = false;
};

// ---- Records ----

using TRecordData = std::vector<std::uint8_t>;

class TContinueRecord;
class TBaseRecordList;

// One record: id, data bytes and the CONTINUE records that followed it.
// A new cell record: Size data bytes, zero but for row, column and XF.
// Built straight into the record, which needs no buffer of its own for it.
struct TNewCellData {
    std::uint16_t Id;
    std::uint16_t Size;
    std::uint16_t Row;
    std::uint16_t Col;
    std::uint16_t XF;
};

class TBaseRecord {
public:
    TBaseRecord(std::uint16_t aId, TRecordData aData);
    // aCell.Size from 6 to InlineDataSize.
    explicit TBaseRecord(const TNewCellData& aCell);
    virtual ~TBaseRecord();
    TBaseRecord(const TBaseRecord&) = delete;
    TBaseRecord& operator=(const TBaseRecord&) = delete;

    // Cell records, the bulk of a sheet, keep their few bytes inside the
    // object: one allocation per record instead of two.
    static constexpr std::size_t InlineDataSize = 16;

    // Records come from the record pool.
    static void* operator new(std::size_t aSize) { return RecordPool::Allocate(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { RecordPool::Free(aBlock, aSize); }

    std::uint16_t Id() const { return FId; }
    std::uint16_t DataSize() const { return FDataSize; }
    std::uint8_t* Data() { return FHasMore ? FStore.More->Heap.data() : FStore.Inline; }
    const std::uint8_t* Data() const { return FHasMore ? FStore.More->Heap.data() : FStore.Inline; }
    // A copy of the data bytes.
    TRecordData DataBytes() const { return TRecordData(Data(), Data() + FDataSize); }
    // Replaces the data (a setter that changes the record's length). Owners
    // that keep a running size must be told the difference.
    void SetData(TRecordData aData);

    TContinueRecord* Continue() const { return FHasMore ? FStore.More->Continue.get() : nullptr; }
    // Hangs a CONTINUE record on this one; a second one raises "Trying to add
    // more than one CONTINUE record to the same record".
    void AddContinue(std::unique_ptr<TContinueRecord> aContinue);
    std::unique_ptr<TContinueRecord> ReleaseContinue();

    // An independent copy of the same class, built through Create like a
    // loaded record, with a copy of the CONTINUE chain. CopyTo of nullptr is
    // nullptr.
    static std::unique_ptr<TBaseRecord> CopyTo(const TBaseRecord* aRecord);
    std::unique_ptr<TBaseRecord> CopyTo() const { return DoCopyTo(); }

    // The virtual constructor: a new record of this object's class over
    // (aId, aData), parsed exactly as a loaded record.
    virtual std::unique_ptr<TBaseRecord> Create(std::uint16_t aId, TRecordData aData) const;

    // Writes id, size, data, then the CONTINUE chain as it was read.
    virtual void SaveToStream(TXlsStream& Workbook) const;
    // Bytes SaveToStream writes: 4 + DataSize plus the chain's sizes.
    virtual std::int64_t TotalSize() const;
    virtual std::int64_t TotalSizeNoHeaders() const;
    // Bytes SaveToStream writes beyond TotalSize: those of a list the record
    // stands for, which its owner counts on its own.
    virtual std::int64_t SubListSize() const { return 0; }

    // The loader hands a TABLE, ARRAY or HLINKTOOLTIP record that directly
    // follows this one to the record. Classes that keep such a record (the
    // formula and hyperlink classes) answer true and take it; every other
    // class leaves it in the stream as a record of its own.
    virtual bool AdoptsFollower(std::uint16_t aFollowerId) const;
    virtual void AdoptFollower(std::unique_ptr<TBaseRecord> aFollower);

protected:
    virtual std::unique_ptr<TBaseRecord> DoCopyTo() const;
    // Writes the header and aDataSize bytes of aData.
    void SaveDataToStream(TXlsStream& Workbook, const std::uint8_t* aData, std::uint16_t aDataSize) const;

private:
    void StoreData(TRecordData&& aData);

    // What few records have: data past InlineDataSize or a CONTINUE chain.
    // Its data is then all kept here, and the object keeps the address in
    // place of the data bytes: a cell record is 32 bytes. A sheet holds them
    // by the hundred thousand, and each byte is memory first touched.
    struct TMore {
        TRecordData Heap;
        std::unique_ptr<TContinueRecord> Continue;
    };
    // The record's TMore, made (with the data moved into it) when missing.
    TMore& More();
    union TStore {
        std::uint8_t Inline[InlineDataSize];
        std::unique_ptr<TMore> More;  // while FHasMore
        TStore() : Inline{} {}
        ~TStore() {}
        TStore(const TStore&) = delete;
        TStore& operator=(const TStore&) = delete;
    };
    TStore FStore;
    std::uint16_t FId;
    std::uint16_t FDataSize = 0;
    bool FHasMore = false;
};

// Declares the virtual constructor of a record class.
#define QOR_XLS_RECORD_CLASS(Class)                                                                          \
    std::unique_ptr<::qor::TBaseRecord> Create(std::uint16_t aId, ::qor::TRecordData aData) const override { \
        return std::make_unique<Class>(aId, std::move(aData));                                               \
    }

// A CONTINUE record (id 0x003C) kept in a chain.
class TContinueRecord : public TBaseRecord {
public:
    explicit TContinueRecord(TRecordData aData) : TBaseRecord(xlr_CONTINUE, std::move(aData)) {}
    TContinueRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {}
    QOR_XLS_RECORD_CLASS(TContinueRecord)
};

// A record that is read but never written (its section drops it).
class TIgnoreRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TIgnoreRecord)
    void SaveToStream(TXlsStream& Workbook) const override;
    std::int64_t TotalSize() const override;
};

// Stands in a record list for another list that it does not own; its owner
// counts the sub-list's size separately.
class TSubListRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    static std::unique_ptr<TSubListRecord> CreateAndAssign(TBaseRecordList* aSubList);
    QOR_XLS_RECORD_CLASS(TSubListRecord)
    void SaveToStream(TXlsStream& Workbook) const override;
    std::int64_t TotalSize() const override;
    std::int64_t SubListSize() const override;
    TBaseRecordList* SubList() const { return FSubList; }

private:
    TBaseRecordList* FSubList = nullptr;
};

// A record whose data begins with a 16-bit row and a 16-bit column.
class TBaseRowColRecord : public TBaseRecord {
public:
    // Fewer than 4 data bytes raise "Record with ID 0x%x is invalid".
    TBaseRowColRecord(std::uint16_t aId, TRecordData aData);
    explicit TBaseRowColRecord(const TNewCellData& aCell) : TBaseRecord(aCell) {}
    QOR_XLS_RECORD_CLASS(TBaseRowColRecord)

    std::uint16_t Row() const { return GetWord(Data(), 0); }
    void SetRow(std::uint16_t value) { SetWord(Data(), 0, value); }
    std::uint16_t Column() const { return GetWord(Data(), 2); }
    void SetColumn(std::uint16_t value) { SetWord(Data(), 2, value); }

    // Rows or columns inserted (count > 0) or deleted (count < 0) on sheet
    // SheetInfo.InsSheet; the record moves only when it lives on that sheet.
    virtual void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                          std::int32_t aColCount, const TSheetInfo& SheetInfo);
    // Raises what that move of the record's own row and column would raise
    // (a row or column past the sheet's last, as a damaged file may hold),
    // changing nothing.
    void CheckArrangePosition(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                              std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    // The record is a copy moved by the offsets (16-bit, unchecked).
    virtual void ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset);
    // Size for saving; NeedsRecalc matters only to formulas.
    virtual std::int64_t FixTotalSize(bool NeedsRecalc);

protected:
    void CheckRowCol() const;
};

// A cell value record: row, column and a 16-bit XF index at offset 4.
class TCellRecord : public TBaseRowColRecord {
public:
    TCellRecord(std::uint16_t aId, TRecordData aData);
    explicit TCellRecord(const TNewCellData& aCell) : TBaseRowColRecord(aCell) {}
    QOR_XLS_RECORD_CLASS(TCellRecord)

    std::uint16_t XF() const { return GetWord(Data(), 4); }
    void SetXF(std::uint16_t value) { SetWord(Data(), 4, value); }

    // Zero-filled data of aDataSize bytes with row, column and XF set.
    static TRecordData NewCellData(std::uint16_t aDataSize, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF);
    static std::unique_ptr<TCellRecord> CreateFromData(std::uint16_t aId, std::uint16_t aDataSize, std::uint16_t aRow,
                                                       std::uint16_t aCol, std::uint16_t aXF);

    // The cell's value: empty in the base, where writing does nothing.
    virtual Variant GetValue() const;
    virtual void SetValue(const Variant& aValue);

    // Packing a run of neighbouring cells into one multiple-cell record.
    virtual bool CanJoinNext(const TCellRecord* NextRecord, std::int32_t MaxCol) const;
    virtual void SaveFirstMul(TXlsStream& Workbook, std::int64_t JoinedRecordSize) const;
    virtual void SaveMidMul(TXlsStream& Workbook) const;
    virtual void SaveLastMul(TXlsStream& Workbook) const;
    virtual std::int64_t TotalSizeFirst() const;
    virtual std::int64_t TotalSizeMid() const;
    virtual std::int64_t TotalSizeLast() const;
};

// ---- Reading across CONTINUE records ----

// Copies aSize bytes of record data from aPos into Dest (skips them when Dest
// is null), stepping into the CONTINUE chain; aRecord and aPos end behind the
// bytes. Raises "Error reading record" when the chain ends first.
void ReadRecordMem(const TBaseRecord*& aRecord, std::size_t& aPos, std::size_t aSize, void* Dest);

// Reads CharCount characters of a string. SegmentOptions and StringOptions
// start as the string's option byte; ShortChars/WideChars are filled (a
// string that turns 16-bit on the way is widened into WideChars and gets bit
// 0 of StringOptions).
void ReadRecordStr(const TBaseRecord*& aRecord, std::size_t& aPos, std::string& ShortChars, std::size_t CharCount,
                   std::size_t& CharsRead, std::uint8_t& SegmentOptions, std::uint8_t& StringOptions,
                   std::u16string& WideChars);

// ---- The record factory ----

// Reads the record whose header is in RecordHeader (already consumed), makes
// the object of its class and leaves the next header in RecordHeader (a
// synthetic EOF header when fewer than 4 bytes remain). CONTINUE records
// behind a FORMULA record are dropped.
std::unique_ptr<TBaseRecord> LoadRecord(TXlsStream& DataStream, TRecordHeader& RecordHeader);
// LoadRecord's way for the plain cell records (LABELSST, RK, NUMBER, BLANK,
// BOOLERR) at their usual size: the record with its data read, or nullptr
// (nothing read) for any other record.
std::unique_ptr<TBaseRecord> LoadPlainCell(TXlsStream& DataStream, const TRecordHeader& RecordHeader);
// Reads the next header, or the synthetic EOF header at the end.
void ReadRecordHeader(TXlsStream& DataStream, TRecordHeader& RecordHeader);
// Hangs every following CONTINUE record on Record, but for empty ones that
// end the chain.
void ReadContinueChain(TXlsStream& DataStream, TBaseRecord& Record, TRecordHeader& RecordHeader);

// Makes the record object for an id without reading anything (the factory's
// id table). A class of another layer that is not written yet stays a plain
// TBaseRecord here.
std::unique_ptr<TBaseRecord> CreateRecordOfId(std::uint16_t aId, TRecordData aData);

}  // namespace qor
