/*
 * Reads, keeps, copies and writes the records of an Excel binary workbook stream: a 4-byte header
 * of id and size, the data, and possibly a chain of CONTINUE records. LoadRecord is entered with a
 * header already read; it takes in that record's data, then reads the next header, which decides
 * whether a chain or a dependent record follows. On return the shared RecordHeader therefore
 * describes the next record to load. Small data sits inside the record object, while longer data
 * or a chain moves it to a separate heap block. Sizes and writing walk the same chain, so the two
 * have to stay in step. The read helpers carry a record and a position by reference, so that one
 * value can run across several links.
 */
#include "spreadsheet/records/BaseRecord.h"

#include <cstring>

#include "spreadsheet/file/Messages.h"

namespace qor {

// ---- TXlsMemoryStream ----

void TXlsMemoryStream::ReadMem(void* buffer, std::size_t count) {
    // Once writing has started there is nothing left to read: the first write drops the loaded
    // bytes.
    if (FWriting) RaiseExcel(ErrInvalidOleStreamOperation, "");
    const std::size_t left = FBytes.size() - FReadPos;
    // A read past the end fails as a whole, before the buffer or the position changes, and reports
    // how many bytes are lacking. With 10 bytes, position 8 and a count of 5, it reports 3.
    if (count > left) RaiseExcel(ErrEofReached, static_cast<std::int64_t>(count - left));
    // A null buffer skips: the position still advances by count.
    if (count != 0 && buffer) std::memcpy(buffer, FBytes.data() + FReadPos, count);
    FReadPos += count;
}

// True also when exactly count bytes are left, so the question is whether fewer than count + 1
// remain. NextEof(3) is thus the test for a whole 4-byte header: with 3 bytes left it is true,
// with 4 it is false.
bool TXlsMemoryStream::NextEof(std::int64_t count) {
    return static_cast<std::int64_t>(FReadPos) + count >= static_cast<std::int64_t>(FBytes.size());
}

void TXlsMemoryStream::WriteMem(const void* buffer, std::size_t count) {
    if (!FWriting) {
        // A stream that is written to starts empty, like a prepared container.
        FWriting = true;
        FBytes.clear();
        FReadPos = 0;
    }
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    FBytes.insert(FBytes.end(), p, p + count);
}

// Writes append, so while writing the position is the number of bytes written so far.
std::int64_t TXlsMemoryStream::Position() {
    return FWriting ? static_cast<std::int64_t>(FBytes.size()) : static_cast<std::int64_t>(FReadPos);
}

void TXlsMemoryStream::Reserve(std::size_t count) {
    // Bytes loaded for reading do not count, as they are dropped just below. The count comes on
    // top of what is written: after 100 bytes, Reserve(50) asks for room for 150. Reserving alone
    // already switches the stream to writing.
    const std::size_t used = FWriting ? FBytes.size() : 0;
    if (!FWriting) {
        FWriting = true;
        FBytes.clear();
        FReadPos = 0;
    }
    FBytes.reserve(used + count);
}

// ---- TBaseRecord ----

static_assert(sizeof(void*) != 8 || sizeof(TBaseRecord) == 32, "cell records are kept to 32 bytes");

TBaseRecord::TBaseRecord(std::uint16_t aId, TRecordData aData) : FId(aId) { StoreData(std::move(aData)); }

// Sets row, column and XF only. The bytes from offset 6 on are filled by others, as LoadPlainCell
// does by reading the whole data over them.
TBaseRecord::TBaseRecord(const TNewCellData& aCell) : FId(aCell.Id) {
    // Every cell record has row, column and XF, and all but formulas fit in
    // the object.
    if (aCell.Size < 6 || aCell.Size > InlineDataSize) throw EExcelException(ErrInternal);
    FDataSize = aCell.Size;
    SetWord(FStore.Inline, 0, aCell.Row);
    SetWord(FStore.Inline, 2, aCell.Col);
    SetWord(FStore.Inline, 4, aCell.XF);
}

void TBaseRecord::StoreData(TRecordData&& aData) {
    // The header counts data bytes in 16 bits; a longer block could never be
    // written as it is.
    if (aData.size() > 0xFFFF) throw EExcelException(ErrInternal);
    // Short data goes inline unless the record already has its TMore. From then on data of any
    // length stays in the heap block, because the same TMore also holds the chain.
    if (!FHasMore && aData.size() <= InlineDataSize) {
        FDataSize = static_cast<std::uint16_t>(aData.size());
        if (FDataSize != 0) std::memcpy(FStore.Inline, aData.data(), FDataSize);
        return;
    }
    FDataSize = 0;  // nothing to move into the new TMore
    More().Heap = std::move(aData);
    FDataSize = static_cast<std::uint16_t>(More().Heap.size());
}

// Turns an inline record into one with a heap block, or returns the block it has. Pointers to the
// inline bytes taken before the change no longer point at the record's data.
TBaseRecord::TMore& TBaseRecord::More() {
    if (!FHasMore) {
        auto more = std::make_unique<TMore>();
        more->Heap.assign(FStore.Inline, FStore.Inline + FDataSize);
        // The pointer is constructed in the storage that held the inline bytes, so these must have
        // been copied out first. FHasMore tells which of the two FStore holds and is set once the
        // pointer exists.
        std::construct_at(&FStore.More, std::move(more));
        FHasMore = true;
    }
    return *FStore.More;
}

TBaseRecord::~TBaseRecord() {
    // Unlink the chain iteratively so that a long chain cannot exhaust the
    // stack through nested destructors.
    std::unique_ptr<TContinueRecord> next = ReleaseContinue();
    while (next) next = next->ReleaseContinue();
    // The pointer was built by hand with construct_at, so it must be destroyed by hand, and only
    // if it was built: otherwise FStore holds plain data bytes.
    if (FHasMore) std::destroy_at(&FStore.More);
}

// Replaces this record's own bytes; a chain hanging on it stays attached.
void TBaseRecord::SetData(TRecordData aData) { StoreData(std::move(aData)); }

// A record takes one direct follower. Longer chains are built by adding to the last link, as
// ReadContinueChain and DoCopyTo do.
void TBaseRecord::AddContinue(std::unique_ptr<TContinueRecord> aContinue) {
    if (Continue()) throw EExcelException(ErrMoreThanOneContinue);
    More().Continue = std::move(aContinue);
}

// Hands the rest of the chain to the caller and leaves this record without one. Its own data is
// untouched and stays in the heap block.
std::unique_ptr<TContinueRecord> TBaseRecord::ReleaseContinue() {
    return FHasMore ? std::move(FStore.More->Continue) : nullptr;
}

std::unique_ptr<TBaseRecord> TBaseRecord::CopyTo(const TBaseRecord* aRecord) {
    return aRecord ? aRecord->DoCopyTo() : nullptr;
}

// DoCopyTo makes its copy through this method, so the class built here is the class of the copy.
std::unique_ptr<TBaseRecord> TBaseRecord::Create(std::uint16_t aId, TRecordData aData) const {
    return std::make_unique<TBaseRecord>(aId, std::move(aData));
}

std::unique_ptr<TBaseRecord> TBaseRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = Create(FId, DataBytes());
    // Copy the chain link by link (iteratively, see the destructor).
    TBaseRecord* tail = copy.get();
    // The tail moves along with each new link, because AddContinue refuses a second follower on
    // the same record.
    for (const TContinueRecord* c = Continue(); c; c = c->Continue()) {
        auto link = std::make_unique<TContinueRecord>(c->Id(), c->DataBytes());
        TContinueRecord* raw = link.get();
        tail->AddContinue(std::move(link));
        tail = raw;
    }
    return copy;
}

void TBaseRecord::SaveDataToStream(TXlsStream& Workbook, const std::uint8_t* aData, std::uint16_t aDataSize) const {
    // Cell records are small and many: header and data go in one write.
    std::uint8_t header[4 + InlineDataSize];
    SetWord(header, 0, FId);
    SetWord(header, 2, aDataSize);
    // The local buffer has room for the header and InlineDataSize bytes. Larger data is written
    // straight from its own storage in a second call.
    if (aDataSize <= InlineDataSize) {
        if (aDataSize != 0) std::memcpy(header + 4, aData, aDataSize);
        Workbook.WriteMem(header, 4u + aDataSize);
        return;
    }
    Workbook.WriteMem(header, 4);
    Workbook.WriteMem(aData, aDataSize);
}

// Each link is written with its own header directly behind the record it continues. TotalSize
// counts exactly these bytes, so a change here needs the same change there.
void TBaseRecord::SaveToStream(TXlsStream& Workbook) const {
    SaveDataToStream(Workbook, Data(), DataSize());
    for (const TContinueRecord* c = Continue(); c; c = c->Continue())
        c->SaveDataToStream(Workbook, c->Data(), c->DataSize());
}

// Counts 4 header bytes for the record and for each link. Data of 10 bytes with one link of 6
// gives 14 + 10 = 24, where TotalSizeNoHeaders gives 16.
std::int64_t TBaseRecord::TotalSize() const {
    std::int64_t size = 4 + static_cast<std::int64_t>(DataSize());
    for (const TContinueRecord* c = Continue(); c; c = c->Continue())
        size += 4 + static_cast<std::int64_t>(c->DataSize());
    return size;
}

std::int64_t TBaseRecord::TotalSizeNoHeaders() const {
    std::int64_t size = DataSize();
    for (const TContinueRecord* c = Continue(); c; c = c->Continue()) size += c->DataSize();
    return size;
}

// With this answer LoadRecord leaves the follower alone, and its header stays in RecordHeader for
// the caller to load as a record of its own.
bool TBaseRecord::AdoptsFollower(std::uint16_t) const { return false; }

// LoadRecord calls this after AdoptsFollower has said yes, so a class that overrides one must
// override the other.
void TBaseRecord::AdoptFollower(std::unique_ptr<TBaseRecord>) { throw EExcelException(ErrInternal); }

// ---- TIgnoreRecord, TSubListRecord ----

void TIgnoreRecord::SaveToStream(TXlsStream&) const {}
// Must stay zero as long as SaveToStream writes nothing, or the computed sizes would no longer
// match the stream.
std::int64_t TIgnoreRecord::TotalSize() const { return 0; }

// The record has id 0 and no data; what it contributes to the stream is the list it points to.
std::unique_ptr<TSubListRecord> TSubListRecord::CreateAndAssign(TBaseRecordList* aSubList) {
    auto r = std::make_unique<TSubListRecord>(0, TRecordData());
    r->FSubList = aSubList;
    return r;
}

// Leaves out the list that SaveToStream writes, so whoever adds up sizes has to count that list
// separately.
std::int64_t TSubListRecord::TotalSize() const { return 0; }

// SaveToStream lives with the record lists (it writes one).

// ---- TBaseRowColRecord ----

TBaseRowColRecord::TBaseRowColRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // StoreData accepts data of any length up to the 16-bit limit, including none, so the four
    // bytes of row and column are checked here.
    CheckRowCol();
}

void TBaseRowColRecord::CheckRowCol() const {
    if (DataSize() < 4) RaiseExcel(ErrInvalidRecordId, Id());
}

void TBaseRowColRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                 std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    // Both moves are checked before anything changes, so a failure leaves
    // the record as it was.
    CheckArrangePosition(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    // The record moves only if its own sheet is the one being changed; a negative InsSheet stands
    // for no sheet.
    if (SheetInfo.InsSheet < 0 || SheetInfo.FormulaSheet != SheetInfo.InsSheet) return;
    // Positions at or behind the insertion point shift, earlier ones stay: with aRowPos 5 and
    // aRowCount 3, row 5 becomes 8 and row 4 is unchanged. A negative count moves the record back.
    if (Row() >= aRowPos) SetRow(static_cast<std::uint16_t>(Row() + aRowCount));
    if (Column() >= aColPos) SetColumn(static_cast<std::uint16_t>(Column() + aColCount));
}

void TBaseRowColRecord::CheckArrangePosition(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                             std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    CheckRowCol();
    if (SheetInfo.InsSheet < 0 || SheetInfo.FormulaSheet != SheetInfo.InsSheet) return;
    // The sum is taken in 64 bits so that a large count cannot overflow before the range test.
    const std::int64_t newRow = Row() >= aRowPos ? static_cast<std::int64_t>(Row()) + aRowCount : Row();
    const std::int64_t newCol = Column() >= aColPos ? static_cast<std::int64_t>(Column()) + aColCount : Column();
    // The move stores its result in 16 bits, so without this test row 65530 plus 10 would come out
    // as row 4. The lower bound matters for negative counts.
    if (newRow < 0 || newRow > MaxRecordRow) RaiseExcel(ErrTooManyEntries, newRow, MaxRecordRow);
    if (newCol < 0 || newCol > MaxRecordColumn) RaiseExcel(ErrTooManyEntries, newCol, MaxRecordColumn);
}

// Shifts without regard to any insertion point, and offsets may be negative. The results are cast
// to 16 bits, so the caller must pass offsets that keep row and column in range.
void TBaseRowColRecord::ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
    CheckRowCol();
    SetRow(static_cast<std::uint16_t>(Row() + RowOffset));
    SetColumn(static_cast<std::uint16_t>(Column() + ColOffset));
}

// The recalculation flag makes no difference here; it is there for records whose size depends on
// it.
std::int64_t TBaseRowColRecord::FixTotalSize(bool) { return TotalSize(); }

// ---- TCellRecord ----

TCellRecord::TCellRecord(std::uint16_t aId, TRecordData aData) : TBaseRowColRecord(aId, std::move(aData)) {
    // Every cell record carries its XF at offset 4.
    if (DataSize() < 6) RaiseExcel(ErrInvalidRecordId, Id());
}

TRecordData TCellRecord::NewCellData(std::uint16_t aDataSize, std::uint16_t aRow, std::uint16_t aCol,
                                     std::uint16_t aXF) {
    // Sizes below 6 are raised to 6 so that row, column and XF fit. Whatever follows them is zero.
    TRecordData d(aDataSize < 6 ? 6 : aDataSize, 0);
    SetWord(d.data(), 0, aRow);
    SetWord(d.data(), 2, aCol);
    SetWord(d.data(), 4, aXF);
    return d;
}

std::unique_ptr<TCellRecord> TCellRecord::CreateFromData(std::uint16_t aId, std::uint16_t aDataSize, std::uint16_t aRow,
                                                         std::uint16_t aCol, std::uint16_t aXF) {
    // Sizes the object can hold are built in place without a temporary buffer. The others must go
    // through NewCellData, since the in-place constructor throws for them, while NewCellData
    // raises a size below 6.
    if (aDataSize >= 6 && aDataSize <= InlineDataSize)
        return std::make_unique<TCellRecord>(TNewCellData{aId, aDataSize, aRow, aCol, aXF});
    return std::make_unique<TCellRecord>(aId, NewCellData(aDataSize, aRow, aCol, aXF));
}

Variant TCellRecord::GetValue() const { return Variant(); }
void TCellRecord::SetValue(const Variant&) {}
// A plain cell refuses to join a run with its neighbour. SaveFirstMul then writes it as an
// ordinary record, and the middle and last steps add nothing.
bool TCellRecord::CanJoinNext(const TCellRecord*, std::int32_t) const { return false; }
void TCellRecord::SaveFirstMul(TXlsStream& Workbook, std::int64_t) const { SaveToStream(Workbook); }
void TCellRecord::SaveMidMul(TXlsStream&) const {}
void TCellRecord::SaveLastMul(TXlsStream&) const {}
std::int64_t TCellRecord::TotalSizeFirst() const { return TotalSize(); }
std::int64_t TCellRecord::TotalSizeMid() const { return TotalSize(); }
std::int64_t TCellRecord::TotalSizeLast() const { return TotalSize(); }

// ---- Reading across CONTINUE records ----

void ReadRecordMem(const TBaseRecord*& aRecord, std::size_t& aPos, std::size_t aSize, void* Dest) {
    auto* dest = static_cast<std::uint8_t*>(Dest);
    while (true) {
        // A position equal to the data size is valid and means the record is used up. Moving to
        // the next link waits until more bytes are wanted, so a value ending exactly at the end of
        // the last record needs no CONTINUE.
        if (!aRecord || aPos > aRecord->DataSize()) throw EExcelException(ErrReadingRecord);
        if (aSize == 0) return;
        if (aPos == aRecord->DataSize()) {
            aRecord = aRecord->Continue();
            if (!aRecord) throw EExcelException(ErrReadingRecord);
            aPos = 0;
            // Going round again instead of reading at once lets an empty link be passed over, as
            // its end is also at position 0.
            continue;
        }
        // Takes what this record still has and gets the rest from the next link: for 10 bytes with
        // 4 left, the first pass copies 4 and the second 6. A null Dest skips the bytes.
        const std::size_t n = std::min<std::size_t>(aSize, aRecord->DataSize() - aPos);
        if (dest) {
            std::memcpy(dest, aRecord->Data() + aPos, n);
            dest += n;
        }
        aPos += n;
        aSize -= n;
    }
}

void ReadRecordStr(const TBaseRecord*& aRecord, std::size_t& aPos, std::string& ShortChars, std::size_t CharCount,
                   std::size_t& CharsRead, std::uint8_t& SegmentOptions, std::uint8_t& StringOptions,
                   std::u16string& WideChars) {
    // Both strings get the full length, but one of them holds the result: WideChars if bit 0 of
    // StringOptions is set on return, else ShortChars. SegmentOptions describes just the current
    // run of characters, whose width can change at each link.
    ShortChars.resize(CharCount);
    WideChars.resize(CharCount);
    while (CharsRead < CharCount) {
        if (!aRecord || aPos > aRecord->DataSize()) throw EExcelException(ErrReadingRecord);
        if (aPos == aRecord->DataSize()) {
            aRecord = aRecord->Continue();
            // Unlike ReadRecordMem, this cannot pass over an empty link, because the option byte
            // has to be there.
            if (!aRecord || aRecord->DataSize() < 1) throw EExcelException(ErrReadingRecord);
            // Every continued run of characters starts with its own option byte.
            SegmentOptions = aRecord->Data()[0];
            aPos = 1;
            // The string turns from 8-bit to 16-bit characters midway, so those read so far are
            // moved to WideChars. The unsigned cast keeps byte 0xE9 at U+00E9 instead of
            // sign-extending it to U+FFE9.
            if ((SegmentOptions & 1) && !(StringOptions & 1)) {
                for (std::size_t i = 0; i < CharsRead; ++i) WideChars[i] = static_cast<unsigned char>(ShortChars[i]);
                StringOptions |= 1;
            }
        }
        const std::uint8_t* p = aRecord->Data() + aPos;
        const std::size_t avail = aRecord->DataSize() - aPos;
        const std::size_t missing = CharCount - CharsRead;
        if (SegmentOptions & 1) {
            // Whole characters only: with 5 bytes available and more than 2 characters missing, 2
            // are read, and the odd byte makes the next pass fail.
            std::size_t n = std::min(missing, avail / 2);
            if (n == 0) {
                // A 16-bit character split across records: the file is broken.
                throw EExcelException(ErrReadingRecord);
            }
            for (std::size_t i = 0; i < n; ++i) WideChars[CharsRead + i] = static_cast<char16_t>(GetWord(p, 2 * i));
            aPos += 2 * n;
            CharsRead += n;
        } else {
            const std::size_t n = std::min(missing, avail);
            // Once the string is wide it stays wide, so a later 8-bit run is widened character by
            // character.
            if (StringOptions & 1) {
                for (std::size_t i = 0; i < n; ++i) WideChars[CharsRead + i] = p[i];
            } else {
                std::memcpy(ShortChars.data() + CharsRead, p, n);
            }
            aPos += n;
            CharsRead += n;
        }
    }
}

// ---- The record factory ----

void ReadRecordHeader(TXlsStream& DataStream, TRecordHeader& RecordHeader) {
    // Fewer than four bytes cannot hold a header. The end of the stream is reported as an EOF
    // record without data, so callers need no separate test for it.
    if (DataStream.NextEof(3)) {
        RecordHeader.Id = xlr_EOF;
        RecordHeader.Size = 0;
        return;
    }
    std::uint8_t h[4];
    DataStream.ReadMem(h, 4);
    RecordHeader.Id = GetWord(h, 0);
    RecordHeader.Size = GetWord(h, 2);
    // Some writers give formula cells the older id; the record is the same.
    if (RecordHeader.Id == xlr_FORMULA4) RecordHeader.Id = xlr_FORMULA;
}

namespace {

TRecordData ReadData(TXlsStream& DataStream, std::uint16_t size) {
    TRecordData data(size);
    if (size != 0) DataStream.ReadMem(data.data(), size);
    return data;
}

}  // namespace

// Enter with RecordHeader on the first CONTINUE, its data still unread. On return it holds the
// first header that is not one. Record must not have a chain yet, or AddContinue throws.
void ReadContinueChain(TXlsStream& DataStream, TBaseRecord& Record, TRecordHeader& RecordHeader) {
    TBaseRecord* current = &Record;
    // Empty records at the end of a chain hold nothing any reader can take,
    // so they are not kept; between records that hold data they stay, as a
    // string read across them depends on where each record starts.
    std::size_t emptyRun = 0;
    while (RecordHeader.Id == xlr_CONTINUE) {
        // Empty links are merely counted until one with data arrives. Sizes 8, 0, 0, 5, 0 give a
        // chain of 8, 0, 0, 5: the two in the middle are added late, the last one is dropped.
        if (RecordHeader.Size == 0) {
            ++emptyRun;
        } else {
            for (; emptyRun > 0; --emptyRun) {
                auto empty = std::make_unique<TContinueRecord>(TRecordData());
                TContinueRecord* raw = empty.get();
                current->AddContinue(std::move(empty));
                current = raw;
            }
            auto link = std::make_unique<TContinueRecord>(ReadData(DataStream, RecordHeader.Size));
            TContinueRecord* raw = link.get();
            current->AddContinue(std::move(link));
            current = raw;
        }
        ReadRecordHeader(DataStream, RecordHeader);
    }
}

std::unique_ptr<TBaseRecord> LoadRecord(TXlsStream& DataStream, TRecordHeader& RecordHeader) {
    // FILEPASS marks an encrypted workbook, so loading stops here before any data is taken from
    // the stream.
    if (RecordHeader.Id == xlr_FILEPASS) throw EExcelException(ErrFileIsPasswordProtected);
    // When LoadPlainCell returns nothing it has read nothing either, so the general way below
    // still finds the stream at the start of the data.
    std::unique_ptr<TBaseRecord> record = LoadPlainCell(DataStream, RecordHeader);
    if (!record) record = CreateRecordOfId(RecordHeader.Id, ReadData(DataStream, RecordHeader.Size));
    // Can be read only now that the data has been consumed. From here on RecordHeader speaks of
    // the follower, and the record itself is known by record->Id().
    ReadRecordHeader(DataStream, RecordHeader);

    if (RecordHeader.Id == xlr_CONTINUE) {
        ReadContinueChain(DataStream, *record, RecordHeader);
        if (record->Id() != xlr_FORMULA) return record;
        // A formula always fits in its record: CONTINUE records behind it
        // belong to nothing, and other readers refuse a file that has them.
        record->ReleaseContinue();
    }

    switch (RecordHeader.Id) {
        case xlr_TABLE:
        case xlr_ARRAY:
        case xlr_HLINKTOOLTIP: {
            // An array or table record must come behind a formula, a tooltip behind a hyperlink;
            // anything else is refused as an invalid file.
            const std::uint16_t owner = RecordHeader.Id == xlr_HLINKTOOLTIP ? xlr_HLINK : xlr_FORMULA;
            if (record->Id() != owner) throw EExcelException(ErrExcelInvalid);
            // The recursive call loads the follower with its own chain and leaves RecordHeader on
            // what comes behind it. A record that does not adopt leaves the follower's header in
            // place for the caller.
            if (record->AdoptsFollower(RecordHeader.Id)) record->AdoptFollower(LoadRecord(DataStream, RecordHeader));
            break;
        }
        case xlr_STRING: {
            // The string is checked but not loaded: its header stays in RecordHeader. Shared
            // formula, array and table records are accepted as well as formulas, since they can
            // stand between a formula and its string result.
            const std::uint16_t id = record->Id();
            if (id != xlr_FORMULA && id != xlr_SHRFMLA && id != xlr_ARRAY && id != xlr_TABLE)
                throw EExcelException(ErrExcelInvalid);
            break;
        }
        default:
            break;
    }
    return record;
}

}  // namespace qor

// ---- The id table ----

#include "spreadsheet/drawings/Notes.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/ColumnInfo.h"
#include "spreadsheet/records/Formats.h"
#include "spreadsheet/records/HyperLinks.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/PageBreaks.h"
#include "spreadsheet/records/RecordLists.h"
#include "spreadsheet/records/SharedStrings.h"
#include "spreadsheet/records/WorkbookGlobals.h"

namespace qor {

namespace {

// Moves the data out of the caller's buffer, so aData is spent after the call. Each case of the
// table below returns at once and uses it a single time.
template <class T>
std::unique_ptr<TBaseRecord> Make(std::uint16_t aId, TRecordData& aData) {
    return std::make_unique<T>(aId, std::move(aData));
}

// Row, column and format: the part every cell record starts with.
constexpr std::uint16_t CellHeadSize = 6;

// The plain cell of this header when it has the size its class reads, else
// nullptr: other sizes take the general way and its checks.
template <class T>
std::unique_ptr<TBaseRecord> PlainCell(const TRecordHeader& RecordHeader, std::uint16_t Size) {
    if (RecordHeader.Size != Size) return nullptr;
    // The zeros hold the place of row, column and XF until LoadPlainCell reads the real values
    // over them.
    return std::make_unique<T>(TNewCellData{RecordHeader.Id, RecordHeader.Size, 0, 0, 0});
}

}  // namespace

// A sheet is mostly these, each read by the hundred thousand: built in
// place instead of through a data buffer of their own.
std::unique_ptr<TBaseRecord> LoadPlainCell(TXlsStream& DataStream, const TRecordHeader& RecordHeader) {
    std::unique_ptr<TBaseRecord> record;
    switch (RecordHeader.Id) {
        case xlr_LABELSST:  // the string's index
            // The size is the full data length, here 6 + 4 = 10. A LABELSST of any other length
            // yields nullptr and goes through CreateRecordOfId.
            record = PlainCell<TLabelSSTRecord>(RecordHeader, CellHeadSize + 4);
            break;
        case xlr_RK:  // the packed number
            record = PlainCell<TRKRecord>(RecordHeader, CellHeadSize + 4);
            break;
        case xlr_NUMBER:  // the double
            record = PlainCell<TNumberRecord>(RecordHeader, CellHeadSize + 8);
            break;
        case xlr_BLANK:
            record = PlainCell<TBlankRecord>(RecordHeader, CellHeadSize);
            break;
        case xlr_BOOLERR:  // the value and its kind
            record = PlainCell<TBoolErrRecord>(RecordHeader, CellHeadSize + 2);
            break;
        default:
            break;
    }
    // Reads straight into the record, row, column and XF included. The constructor has already set
    // the data size and made sure that this many bytes fit inline.
    if (record) DataStream.ReadMem(record->Data(), RecordHeader.Size);
    return record;
}

// Chooses the class by id, with just the record's own data at hand. LoadRecord attaches CONTINUE
// records afterwards, so a constructor called from here cannot read across them.
std::unique_ptr<TBaseRecord> CreateRecordOfId(std::uint16_t aId, TRecordData aData) {
    switch (aId) {
        // Section bounds and workbook settings.
        case 0x0809:
            return Make<TBOFRecord>(aId, aData);
        case 0x000A:
            return Make<TEOFRecord>(aId, aData);
        case 0x000E:
            return Make<TPrecisionRecord>(aId, aData);
        case 0x000F:
            return Make<TRefModeRecord>(aId, aData);
        case 0x0022:
            return Make<T1904Record>(aId, aData);
        case 0x003D:
            return Make<TWindow1Record>(aId, aData);
        case 0x0060:
            return Make<TTemplateRecord>(aId, aData);
        case 0x00D3:
            return Make<TObProjRecord>(aId, aData);
        case 0x00DA:
            return Make<TBookBoolRecord>(aId, aData);
        case 0x01BA:
            return Make<TCodeNameRecord>(aId, aData);
        // Sheet settings.
        case 0x0014:
            return Make<TPageHeaderRecord>(aId, aData);
        case 0x0015:
            return Make<TPageFooterRecord>(aId, aData);
        // The four margins share one class and differ by the id the record keeps.
        case 0x0026:
        case 0x0027:
        case 0x0028:
        case 0x0029:
            return Make<TMarginRecord>(aId, aData);
        case 0x002B:
            return Make<TPrintGridLinesRecord>(aId, aData);
        case 0x0041:
            return Make<TPaneRecord>(aId, aData);
        case 0x004D:
            return Make<TPlsRecord>(aId, aData);
        case 0x0055:
            return Make<TDefColWidthRecord>(aId, aData);
        case 0x0080:
            return Make<TGutsRecord>(aId, aData);
        case 0x0081:
            return Make<TWsBoolRecord>(aId, aData);
        case 0x0083:
        case 0x0084:
            return Make<TPrintCenteredRecord>(aId, aData);
        case 0x0099:
            return Make<TStandardWidthRecord>(aId, aData);
        case 0x009D:
            return Make<TAutoFilterInfoRecord>(aId, aData);
        case 0x00A0:
            return Make<TSCLRecord>(aId, aData);
        case 0x00A1:
            return Make<TSetupRecord>(aId, aData);
        case 0x0200:
            return Make<TDimensionsRecord>(aId, aData);
        case 0x0225:
            return Make<TDefRowHeightRecord>(aId, aData);
        case 0x023E:
            return Make<TWindow2Record>(aId, aData);
        case 0x005D:
            return Make<TObjRecord>(aId, aData);
        case 0x01B6:
            return Make<TTXORecord>(aId, aData);
        case 0x00E5:
            return Make<TCellMergingRecord>(aId, aData);
        case 0x01B2:
            return Make<TDValRecord>(aId, aData);
        // Formats.
        case 0x0031:
            return Make<TFontRecord>(aId, aData);
        case 0x00E0:
            return Make<TXFRecord>(aId, aData);
        case 0x0092:
            return Make<TPaletteRecord>(aId, aData);
        case 0x0293:
            return Make<TStyleRecord>(aId, aData);
        case 0x041E:
            return Make<TFormatRecord>(aId, aData);
        // Strings and cells.
        case 0x00FC:
            return Make<TSSTRecord>(aId, aData);
        // The cell kinds of LoadPlainCell appear here again for data of other sizes and for
        // callers that bring their own buffer.
        case 0x00FD:
            return Make<TLabelSSTRecord>(aId, aData);
        case 0x0204:
            return Make<TLabelRecord>(aId, aData);
        case 0x00D6:
            return Make<TRStringRecord>(aId, aData);
        case 0x0201:
            return Make<TBlankRecord>(aId, aData);
        case 0x0203:
            return Make<TNumberRecord>(aId, aData);
        case 0x0205:
            return Make<TBoolErrRecord>(aId, aData);
        case 0x027E:
            return Make<TRKRecord>(aId, aData);
        case 0x00BD:
            return Make<TMulRKRecord>(aId, aData);
        case 0x00BE:
            return Make<TMulBlankRecord>(aId, aData);
        case 0x0208:
            return Make<TRowRecord>(aId, aData);
        // Sheet lists and the globals' sheet table.
        case 0x0085:
            return Make<TBoundSheetRecord>(aId, aData);
        case 0x001A:
            return Make<TVPageBreakRecord>(aId, aData);
        case 0x001B:
            return Make<THPageBreakRecord>(aId, aData);
        case 0x007D:
            return Make<TColInfoRecord>(aId, aData);
        case 0x01B8:
            return Make<THLinkRecord>(aId, aData);
        case 0x0800:
            return Make<TScreenTipRecord>(aId, aData);
        // The drawing layer: notes and the drawing trees' carrier records.
        case 0x001C:
            return Make<TNoteRecord>(aId, aData);
        case 0x00EB:
            return Make<TDrawingGroupRecord>(aId, aData);
        case 0x00EC:
            return Make<TDrawingRecord>(aId, aData);
        // Read but never written: the section loaders drop them, and EXTSST is
        // written anew behind the shared-string table.
        case 0x00D7:  // DBCELL
        case 0x00ED:  // MSODRAWINGSELECTION
        case 0x00FF:  // EXTSST
        case 0x01C1:  // RECALCID
        case 0x020B:  // INDEX
        case 0x1060:  // FONTX
            return Make<TIgnoreRecord>(aId, aData);
        // LoadRecord hangs CONTINUE records on the record before them, so through it this case is
        // reached just when a CONTINUE is itself the record to load.
        case xlr_CONTINUE:
            return Make<TContinueRecord>(aId, aData);

        default:
            break;
    }
    // Formula, name, reference, conditional-format and chart records.
    if (std::unique_ptr<TBaseRecord> r = CreateFormulaRecordOfId(aId, aData)) return r;
    // An id without a class of its own is kept as plain bytes, so that SaveToStream can write it
    // back with the same id and data.
    return Make<TBaseRecord>(aId, aData);
}

}  // namespace qor
