#pragma once
// The workbook's shared string table and the text cell records. Every text
// cell refers to one entry of the table; entries are kept once per distinct
// string with a reference count and written as one SST record (split into
// CONTINUE records) followed by an EXTSST record.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

class TSSTRecord;

inline constexpr std::uint16_t xlr_SST = 0x00FC;
inline constexpr std::uint16_t xlr_EXTSST = 0x00FF;
inline constexpr std::uint16_t xlr_LABELSST = 0x00FD;
inline constexpr std::uint16_t xlr_LABEL = 0x0204;
inline constexpr std::uint16_t xlr_RSTRING = 0x00D6;

// The entries' byte store doubles from its first block up to this size,
// then grows by half of its size at a time, each time in place when the
// allocator can (a large block is remapped, not copied): growing by fixed
// steps into new blocks copied the whole store once per step, so a large
// export cost more per text the more texts it had.
inline constexpr std::size_t SSTBufferStep = 8290304;
// The store is addressed with 32-bit signed offsets; it keeps this much
// below the largest one.
inline constexpr std::size_t SSTMaxStore = 0x7FFFFFFF - SSTBufferStep;
// The text store's first block.
inline constexpr std::size_t SSTFirstBlock = 4096;
// One written record: a 4-byte header and at most 8,224 data bytes.
inline constexpr std::size_t SSTRecordBufferSize = 4 + MaxRecordDataSize;
// A string header never starts within this many bytes of a record's end.
inline constexpr std::size_t SSTMinRoomForString = 32;

// Layout of one entry in the byte store:
//   0  32-bit reference count (32 bits, so that any number of cells may
//      share one text without the count wrapping)
//   4  32-bit stream position of the string (set while writing)
//   8  16-bit offset of the string in its record (set while writing)
//  10  32-bit index of the entry in the written table (set while writing)
//  14  the string as stored in the file with a 16-bit count
inline constexpr std::size_t SSTEntryHeaderSize = 14;

// Where a loaded table's data broke off before all the strings its SST
// record declares: the strings before At are whole, string At is kept cut
// (Cut) or is missing, and none follow.
struct TSSTDamage {
    bool Damaged = false;
    std::uint32_t Declared = 0;
    std::uint32_t At = 0;
    bool Cut = false;
};

struct TMemSST {
    // Frees a block of the C allocator, which can grow it in place.
    struct TFree {
        void operator()(std::uint8_t* p) const noexcept { std::free(p); }
    };
    std::int32_t UsedSize = 0;
    // Grows and is never cleared: only bytes below UsedSize count.
    std::unique_ptr<std::uint8_t, TFree> Buffer;
    std::size_t Capacity = 0;
};

class TSST {
public:
    TSST();
    TSST(const TSST&) = delete;
    TSST& operator=(const TSST&) = delete;

    void Clear();
    std::size_t Count() const { return FList.size(); }
    // Entry offset at a list position.
    std::int32_t EntryOffset(std::size_t Index) const {
        if (FSettled != FList.size()) Settle();
        return FList.at(Index);
    }
    // Room for about Count more distinct texts, so that a writer that knows
    // how many cells are coming does not grow the table step by step.
    void ReserveEntries(std::size_t Count);

    // The list position of the entry that now holds s with runs (a new one,
    // or an equal one whose count went up).
    std::size_t AddString(std::u16string_view s, const TRTFRunList& RTFRuns = {});
    // The same, giving the entry's offset: what cells keep.
    std::int32_t AddEntry(std::u16string_view s, const TRTFRunList& RTFRuns = {});
    // AddEntry of a plain text whose characters all lie below 256, one byte
    // each (ASCII text as it is): the same entry without widening the text
    // first.
    std::int32_t AddEntry8(std::string_view Chars);
    // Binary search in entry order for the entry at offset aEntry (which may
    // lie beyond the list, e.g. just built); Index gets the match or the
    // insertion position.
    bool Find(std::int32_t aEntry, std::size_t& Index) const;
    // Takes over the strings of a loaded SST record and its CONTINUE records
    // in file order (list position = index in the file), counts 0. Where the
    // records break off within the strings, it keeps what was there, as other
    // readers do, and notes the damage: only a cell that needs a string
    // beyond it refuses the file.
    void Load(const TSSTRecord& aSSTRecord);
    const TSSTDamage& Damage() const { return FDamage; }
    // Puts the list in entry order (once, after the workbook is read).
    void Sort();
    // Drops entries nobody refers to (before the sizes of a save).
    void FixRefs();

    // The SST record with its CONTINUE records, then the EXTSST record.
    // Every entry must be referenced ("Refs should be >0"). The text index
    // is let go when it can be built again as it was (no text twice): a
    // saved workbook mostly gets no more texts, and freeing a large index
    // last, after all the cells, made the allocator sweep every freed cell.
    void SaveToStream(TXlsStream& DataStream);
    void WriteExtSST(TXlsStream* DataStream, std::int64_t* Size) const;
    // Exactly the bytes SaveToStream writes.
    std::int64_t TotalSize() const;

    // Entry access by offset in the byte store.
    const std::uint8_t* GetEntry(std::int32_t aEntry) const { return FMemSST.Buffer.get() + aEntry; }
    std::uint32_t RefCount(std::int32_t aEntry) const { return GetCardinal(GetEntry(aEntry), 0); }
    void AddRef(std::int32_t aEntry);
    void Release(std::int32_t aEntry);
    std::uint32_t WrittenIndex(std::int32_t aEntry) const { return GetCardinal(GetEntry(aEntry), 10); }
    std::uint32_t StreamPosition(std::int32_t aEntry) const { return GetCardinal(GetEntry(aEntry), 4); }
    std::uint16_t RecordOffset(std::int32_t aEntry) const { return GetWord(GetEntry(aEntry), 8); }
    // The entry's text and runs.
    std::u16string EntryText(std::int32_t aEntry) const;
    TRichString EntryRichString(std::int32_t aEntry) const;
    // The entry's text in UTF-8, as cell values hold it, and its runs alone.
    std::string EntryUtf8(std::int32_t aEntry) const;
    TRTFRunList EntryRuns(std::int32_t aEntry) const;
    std::int32_t EntrySize(std::int32_t aEntry) const;

private:
    std::uint8_t* MutableEntry(std::int32_t aEntry) { return FMemSST.Buffer.get() + aEntry; }
    // Room for aSize more bytes at UsedSize; returns the new entry's offset.
    std::int32_t Reserve(std::size_t aSize);
    int CompareEntries(std::int32_t a, std::int32_t b) const;
    // Finishes an entry just written at the end of the store: the equal
    // entry indexed already (its count raised, the new one dropped), or the
    // new one listed with a count of 1. Saved: UsedSize before the entry.
    std::int32_t AddBuiltEntry(std::int32_t aEntry, std::int32_t Saved);
    // One walk for writing and for counting: writes when DataStream is given.
    std::int64_t WriteSST(TXlsStream* DataStream);
    void RebuildIndex();
    // Puts entries added since the list was last in order into their places.
    void Settle() const;
    // The list changed: its written size must be walked again.
    void Changed() { FWrittenSize = -1; }

    // Entries by their string, so that a text already in the table is found
    // without a search per cell: open addressing over a power-of-two table
    // at most half full, each slot keeping its entry's hash, so that a
    // lookup mostly reads one slot and compares texts only on equal hashes
    // (a table of nodes cost a quarter of a large export).
    struct TIndexSlot {
        std::uint32_t Hash = 0;
        std::int32_t Entry = -1;  // -1: free
    };
    std::uint32_t EntryHash(std::int32_t aEntry) const;
    // The slot holding the text of aEntry, or the free slot where it goes.
    std::size_t IndexSlot(std::int32_t aEntry, std::uint32_t Hash) const;
    // Indexes aEntry unless an equal text is indexed already; the indexed entry.
    std::int32_t IndexInsert(std::int32_t aEntry);
    // Room for Entries indexed entries.
    void IndexGrow(std::size_t Entries);

    // In entry order, except that new entries are appended and only put in
    // their places when an order is asked for (Settle): texts mostly come
    // in order or repeat, and inserting each one in a long list moves all
    // the entries behind it. FSettled entries at the front are in place.
    // A list read from a file is in file order until Sort: new entries then
    // go straight to their places as before (FInOrder false).
    mutable std::vector<std::int32_t> FList;
    mutable std::size_t FSettled = 0;
    bool FInOrder = true;
    // The bytes SaveToStream writes, known from the last walk, or -1.
    mutable std::int64_t FWrittenSize = -1;
    TMemSST FMemSST;
    std::vector<TIndexSlot> FIndex;
    std::size_t FIndexed = 0;
    // The index was let go and is built again for the next text.
    bool FIndexDropped = false;
    // A loaded table held a text twice: only the first copy is indexed.
    bool FHasTwins = false;
    TSSTDamage FDamage;
};

// LABELSST: row, column, XF and the 32-bit index of its shared string.
// Once bound to the table, the record keeps its entry in place of that index
// (written as the string's index in the table when saved): a text cell is
// 40 bytes.
class TLabelSSTRecord : public TCellRecord {
public:
    // Read from a file: it has no entry until AttachToSST.
    TLabelSSTRecord(std::uint16_t aId, TRecordData aData);
    explicit TLabelSSTRecord(const TNewCellData& aCell) : TCellRecord(aCell) {}
    ~TLabelSSTRecord() override;
    QOR_XLS_RECORD_CLASS(TLabelSSTRecord)
    static std::unique_ptr<TLabelSSTRecord> CreateFromData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                           TSST* aSST);

    // Binds the record to the entry its index names ("Error reading Excel
    // records. File invalid" for an index beyond the table, or the table's
    // damage and this cell when the table broke off before that string).
    void AttachToSST(TSST* aSST);
    TSST* SST() const { return FSST; }
    std::int32_t SSTEntry() const { return FSST ? static_cast<std::int32_t>(GetCardinal(Data(), 6)) : -1; }

    std::u16string AsString() const;
    void SetAsString(std::u16string_view s);
    // SetAsString of a text of 8-bit characters (TSST::AddEntry8).
    void SetAsString8(std::string_view s);
    // The text in UTF-8 and the runs alone, without building a TRichString.
    std::string AsUtf8() const;
    TRTFRunList RTFRuns() const;
    TRichString AsRichString() const;
    void SetAsRichString(const TRichString& s);
    std::u16string AsRTF() const { return {}; }
    void SetAsRTF(std::u16string_view) {}

    // The text; writing converts the value to text.
    Variant GetValue() const override;
    void SetValue(const Variant& aValue) override;

    // Writes the entry's written index at offset 6.
    void SaveToStream(TXlsStream& Workbook) const override;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    void SetEntry(std::int32_t aNewEntry);
    void StoreEntry(std::int32_t aEntry) { SetCardinal(Data(), 6, static_cast<std::uint32_t>(aEntry)); }
    // Set once bound: the data then holds the entry (-1 for none yet).
    TSST* FSST = nullptr;
};

// LABEL: row, column, XF and a string with a 16-bit count, read in place.
class TLabelRecord : public TCellRecord {
public:
    using TCellRecord::TCellRecord;
    QOR_XLS_RECORD_CLASS(TLabelRecord)
    Variant GetValue() const override;
    std::u16string AsString() const;
};

// RSTRING: a LABEL followed by a 16-bit run count and the runs.
class TRStringRecord : public TCellRecord {
public:
    using TCellRecord::TCellRecord;
    QOR_XLS_RECORD_CLASS(TRStringRecord)
    Variant GetValue() const override;
    TRichString AsRichString() const;
};

}  // namespace qor
