/*
 * Keeps each distinct text as a packed byte entry in one growing store, and lets text cells refer
 * to entries by their byte offset. New text is built at the end of the store, looked up through a
 * hash index, and either listed or rolled back in favour of the equal entry, whose count rises. A
 * loaded table keeps file order until it is sorted, so cells must turn their file index into an
 * entry before that. Saving walks the list once, stamping each entry with its index and stream
 * position; EXTSST and the cells read those stamps, so the table has to be written before the
 * cells.
 */
#include "spreadsheet/records/SharedStrings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/RecordLists.h"
#include "spreadsheet/records/RecordString.h"

namespace qor {

namespace {

// Offsets inside an entry.
constexpr bool IsHighSurrogate(std::uint16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The string part starts at eCount. eRuns is only where the optional fields may start: an entry
// with neither runs nor far-east data has its characters there.
constexpr std::size_t eRefs = 0, ePos = 4, eRecOfs = 8, eIndex = 10, eCount = 14, eOptions = 16, eRuns = 17;

// The 3 is the 16-bit count plus the options byte. Five wide characters with two runs take 3 + 10
// + 2 + 8 = 23 bytes.
std::size_t StringPartSize(std::uint16_t count, std::uint8_t options, std::uint16_t runs, std::uint32_t ext) {
    std::size_t size = 3 + static_cast<std::size_t>(count) * ((options & xls_str_Wide) ? 2 : 1);
    if (options & xls_str_RichText) size += 2 + 4 * static_cast<std::size_t>(runs);
    if (options & xls_str_FarEast) size += 4 + static_cast<std::size_t>(ext);
    return size;
}

struct EntryView {
    std::uint16_t count;
    std::uint8_t options;
    std::uint16_t runs = 0;
    std::uint32_t ext = 0;
    std::size_t chars;  // offset of the characters from the entry's start
};

// Reads the optional sizes in stored order, run count before far-east size, so the characters
// start at 17, 19 (runs), 21 (far-east) or 23 (both). AddEntry and StringPartSize depend on the
// same layout.
EntryView View(const std::uint8_t* e) {
    EntryView v;
    v.count = GetWord(e, eCount);
    v.options = e[eOptions];
    std::size_t p = eRuns;
    if (v.options & xls_str_RichText) {
        v.runs = GetWord(e, p);
        p += 2;
    }
    if (v.options & xls_str_FarEast) {
        v.ext = GetCardinal(e, p);
        p += 4;
    }
    v.chars = p;
    return v;
}

}  // namespace

// ---- TSST ----

// The text store is allocated by the first text: a workbook without any
// costs no 8 MB block.
TSST::TSST() = default;

// The store's block and capacity stay for reuse. Offsets handed out earlier no longer name an
// entry afterwards.
void TSST::Clear() {
    FList.clear();
    FIndex.clear();
    FIndexed = 0;
    FIndexDropped = false;
    FHasTwins = false;
    FDamage = {};
    FSettled = 0;
    FInOrder = true;
    FMemSST.UsedSize = 0;
    Changed();
}

void TSST::ReserveEntries(std::size_t Count) {
    // Rebuilding comes first: a rebuild at the next insert would clear the index and lose the room
    // reserved here.
    if (FIndexDropped) RebuildIndex();
    FList.reserve(FList.size() + Count);
    IndexGrow(FIndexed + Count);
}

// Sorts only the tail behind FSettled, then merges it into the ordered front. For a list in file
// order FSettled equals the list size, so that list is left as it is.
void TSST::Settle() const {
    if (FSettled == FList.size()) return;
    const auto less = [this](std::int32_t a, std::int32_t b) { return CompareEntries(a, b) < 0; };
    const auto added = FList.begin() + static_cast<std::ptrdiff_t>(FSettled);
    if (!std::is_sorted(added, FList.end(), less)) std::sort(added, FList.end(), less);
    // New texts are distinct from every listed one, so the merged order is
    // the one inserting them one by one gives.
    if (FSettled > 0 && less(*added, *(added - 1))) std::inplace_merge(FList.begin(), added, FList.end(), less);
    FSettled = FList.size();
}

// Hashes only the string bytes behind the header. Reference counts and write stamps change during
// an entry's life and must not move it to another slot.
std::uint32_t TSST::EntryHash(std::int32_t aEntry) const {
    const std::int32_t size = EntrySize(aEntry);
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(GetEntry(aEntry)) + SSTEntryHeaderSize,
                         static_cast<std::size_t>(size) - SSTEntryHeaderSize)));
}

// Linear probing that wraps at the end: with 16 slots, hash 0x2F starts at slot 15 and goes on at
// 0. The table must not be empty, and the search ends only because IndexGrow keeps at least half
// the slots free.
std::size_t TSST::IndexSlot(std::int32_t aEntry, std::uint32_t Hash) const {
    const std::size_t mask = FIndex.size() - 1;
    for (std::size_t i = Hash & mask;; i = (i + 1) & mask) {
        const TIndexSlot& slot = FIndex[i];
        if (slot.Entry < 0 || (slot.Hash == Hash && CompareEntries(slot.Entry, aEntry) == 0)) return i;
    }
}

void TSST::IndexGrow(std::size_t Entries) {
    if (2 * Entries <= FIndex.size()) return;
    // The size has to be a power of two for the masks to work. Nine entries need 18 slots and so
    // get 32.
    std::size_t size = 16;
    while (size < 2 * Entries) size *= 2;
    if (size <= FIndex.size()) return;
    std::vector<TIndexSlot> old(size);
    old.swap(FIndex);
    const std::size_t mask = size - 1;
    // Indexed texts are distinct, so the stored hash is enough to place each slot again and no
    // text is compared.
    for (const TIndexSlot& slot : old) {
        if (slot.Entry < 0) continue;
        std::size_t i = slot.Hash & mask;
        while (FIndex[i].Entry >= 0) i = (i + 1) & mask;
        FIndex[i] = slot;
    }
}

// Returning aEntry itself tells the caller that the text is new; another offset is the equal entry
// found. Growth comes before the lookup, since it would make the slot reference stale.
std::int32_t TSST::IndexInsert(std::int32_t aEntry) {
    if (FIndexDropped) RebuildIndex();
    if (2 * (FIndexed + 1) > FIndex.size()) IndexGrow(FIndexed + 1);
    const std::uint32_t hash = EntryHash(aEntry);
    TIndexSlot& slot = FIndex[IndexSlot(aEntry, hash)];
    if (slot.Entry < 0) {
        slot = TIndexSlot{hash, aEntry};
        ++FIndexed;
    }
    return slot.Entry;
}

void TSST::RebuildIndex() {
    FIndex.clear();
    FIndexed = 0;
    // Cleared before the loop, because IndexInsert would otherwise call back into this method.
    FIndexDropped = false;
    IndexGrow(FList.size());
    // Of two equal texts, the one nearer the front of the list gets indexed.
    for (const std::int32_t e : FList) IndexInsert(e);
}

// Growing may move the block, so a pointer from GetEntry or MutableEntry is stale after this call,
// while offsets stay good. The new bytes are not initialised.
std::int32_t TSST::Reserve(std::size_t aSize) {
    const std::size_t used = static_cast<std::size_t>(FMemSST.UsedSize);
    // Subtracting from the limit avoids forming a sum that could overflow.
    if (aSize > SSTMaxStore || used > SSTMaxStore - aSize) throw EExcelException(ErrInternal);
    if (used + aSize >= FMemSST.Capacity) {
        const std::size_t old = FMemSST.Capacity;
        // Capacity runs 4096, 8192 and so on up to 8388608, which is past SSTBufferStep, so the
        // next step adds half and gives 12582912. A single entry larger than the step gets exactly
        // its need plus one byte.
        const std::size_t growth = old < SSTBufferStep ? std::max(old, SSTFirstBlock) : old / 2;
        const std::size_t capacity = std::max(std::min(old + growth, SSTMaxStore + 1), used + aSize + 1);
        auto* block = static_cast<std::uint8_t*>(std::realloc(FMemSST.Buffer.get(), capacity));
        // A failed realloc leaves the old block valid and still owned by Buffer. After success the
        // old pointer must be released without freeing it, as realloc has already dealt with it.
        if (!block) throw std::bad_alloc();
        (void)FMemSST.Buffer.release();
        FMemSST.Buffer.reset(block);
        FMemSST.Capacity = capacity;
    }
    FMemSST.UsedSize = static_cast<std::int32_t>(used + aSize);
    return static_cast<std::int32_t>(used);
}

// The size is not stored but worked out from the string's own fields, so count, options and
// optional sizes must be in place before an entry is compared or hashed.
std::int32_t TSST::EntrySize(std::int32_t aEntry) const {
    const EntryView v = View(GetEntry(aEntry));
    return static_cast<std::int32_t>(SSTEntryHeaderSize + StringPartSize(v.count, v.options, v.runs, v.ext));
}

// Entry order is by size first and bytes second, not alphabetical: plain "b" (18 bytes) comes
// before "aa" (19 bytes). Options and runs are part of the bytes, so the same characters with
// other formatting are a different entry.
int TSST::CompareEntries(std::int32_t a, std::int32_t b) const {
    const std::int32_t sa = EntrySize(a), sb = EntrySize(b);
    if (sa != sb) return sa < sb ? -1 : 1;
    const int c = std::memcmp(GetEntry(a) + SSTEntryHeaderSize, GetEntry(b) + SSTEntryHeaderSize,
                              static_cast<std::size_t>(sa) - SSTEntryHeaderSize);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The result means something only when the list is in entry order; Settle places the appended
// entries but does not sort a list in file order.
bool TSST::Find(std::int32_t aEntry, std::size_t& Index) const {
    Settle();
    const std::int32_t size = EntrySize(aEntry);
    const std::uint8_t* bytes = GetEntry(aEntry) + SSTEntryHeaderSize;
    std::size_t lo = 0, hi = FList.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::int32_t midSize = EntrySize(FList[mid]);
        int c = midSize < size ? -1 : (midSize > size ? 1 : 0);
        if (c == 0)
            c = std::memcmp(GetEntry(FList[mid]) + SSTEntryHeaderSize, bytes,
                            static_cast<std::size_t>(size) - SSTEntryHeaderSize);
        if (c == 0) {
            Index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return false;
}

// The position holds only until another text is placed in front of it or the list is sorted; the
// entry offset is the lasting reference.
std::size_t TSST::AddString(std::u16string_view s, const TRTFRunList& RTFRuns) {
    const std::int32_t entry = AddEntry(s, RTFRuns);
    std::size_t index = 0;
    Find(entry, index);
    return index;
}

// Writes the entry straight to the end of the store and lets AddBuiltEntry decide whether it
// stays. "abc" with one run takes 14 + 3 + 2 + 3 + 4 = 26 bytes: run count at 17, characters at
// 19, the run at 22. The size check comes first because both counts are stored in 16 bits.
std::int32_t TSST::AddEntry(std::u16string_view s, const TRTFRunList& RTFRuns) {
    if (s.size() > 0xFFFF || RTFRuns.size() > 0xFFFF) throw EExcelException(ErrInvalidStringRecord);
    const bool wide = IsWide(s);
    const bool rich = !RTFRuns.empty();
    std::uint8_t options = wide ? xls_str_Wide : 0;
    if (rich) options |= xls_str_RichText;
    const std::size_t size = SSTEntryHeaderSize + StringPartSize(static_cast<std::uint16_t>(s.size()), options,
                                                                 static_cast<std::uint16_t>(RTFRuns.size()), 0);
    const std::int32_t saved = FMemSST.UsedSize;
    const std::int32_t entry = Reserve(size);
    // Taken only after Reserve, which may have moved the block.
    std::uint8_t* e = MutableEntry(entry);
    std::memset(e, 0, SSTEntryHeaderSize);
    SetWord(e, eCount, static_cast<std::uint16_t>(s.size()));
    e[eOptions] = options;
    std::size_t p = eRuns;
    if (rich) {
        SetWord(e, p, static_cast<std::uint16_t>(RTFRuns.size()));
        p += 2;
    }
    if (wide) {
        for (char16_t c : s) {
            SetWord(e, p, c);
            p += 2;
        }
    } else {
        // The cast drops the high byte, so this branch relies on IsWide being true for any
        // character above 0xFF.
        for (char16_t c : s) e[p++] = static_cast<std::uint8_t>(c);
    }
    for (const TRTFRun& r : RTFRuns) {
        SetWord(e, p, r.FirstChar);
        SetWord(e, p + 2, r.FontIndex);
        p += 4;
    }

    return AddBuiltEntry(entry, saved);
}

// Produces the bytes of a narrow entry without runs, so equal text added through AddEntry in that
// form shares the entry. Each byte is one character, not UTF-8: 0xE9 stands for U+00E9.
std::int32_t TSST::AddEntry8(std::string_view Chars) {
    if (Chars.size() > 0xFFFF) throw EExcelException(ErrInvalidStringRecord);
    const std::size_t size = SSTEntryHeaderSize + StringPartSize(static_cast<std::uint16_t>(Chars.size()), 0, 0, 0);
    const std::int32_t saved = FMemSST.UsedSize;
    const std::int32_t entry = Reserve(size);
    std::uint8_t* e = MutableEntry(entry);
    std::memset(e, 0, SSTEntryHeaderSize);
    SetWord(e, eCount, static_cast<std::uint16_t>(Chars.size()));
    e[eOptions] = 0;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!Chars.empty()) std::memcpy(e + eRuns, Chars.data(), Chars.size());
    return AddBuiltEntry(entry, saved);
}

std::int32_t TSST::AddBuiltEntry(std::int32_t entry, std::int32_t saved) {
    if (const std::int32_t found = IndexInsert(entry); found != entry) {
        // The new entry is the last thing in the store, so putting UsedSize back is enough to
        // discard it. The written size stays valid, as it does not depend on how high a count is.
        FMemSST.UsedSize = saved;
        AddRef(found);
        return found;
    }
    if (FInOrder) {
        // FSettled is left behind on purpose, which marks the entry as still to be placed by
        // Settle.
        FList.push_back(entry);
    } else {
        std::size_t index;
        Find(entry, index);
        // Every position behind the insertion moves up by one, so cells that still hold a file
        // index must be attached before text is added to a loaded table.
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), entry);
        FSettled = FList.size();
    }
    SetCardinal(MutableEntry(entry), eRefs, 1);
    Changed();
    return entry;
}

void TSST::AddRef(std::int32_t aEntry) {
    const std::uint32_t refs = RefCount(aEntry);
    // More references than cells can exist would be a bookkeeping fault.
    if (refs == 0xFFFFFFFF) throw EExcelException(ErrInternal);
    SetCardinal(MutableEntry(aEntry), eRefs, refs + 1);
}

// At zero the entry stays listed and indexed, so adding the same text again revives it; only
// FixRefs removes it. A count already at zero stays there.
void TSST::Release(std::int32_t aEntry) {
    const std::uint32_t refs = RefCount(aEntry);
    if (refs > 0) SetCardinal(MutableEntry(aEntry), eRefs, refs - 1);
    // An entry nobody refers to cannot be written: the next walk says so.
    if (refs == 1) Changed();
}

// Reads string after string, with rec and ofs carried from one to the next across CONTINUE
// records. Entries start with a count of 0, which AttachToSST raises for each cell; those still at
// 0 are dropped by FixRefs.
void TSST::Load(const TSSTRecord& aSSTRecord) {
    const TBaseRecord* rec = &aSSTRecord;
    // Skips the two 32-bit counts in front of the strings, the same two WriteSST puts there.
    std::size_t ofs = 8;
    const std::uint32_t count = aSSTRecord.Count();
    // Settling first keeps earlier entries in front of listBefore, so that cutting the list back
    // removes exactly the loaded ones.
    Settle();
    if (FIndexDropped) RebuildIndex();
    const std::size_t listBefore = FList.size();
    const std::int32_t usedBefore = FMemSST.UsedSize;
    const bool inOrderBefore = FInOrder;
    Changed();
    try {
        // Every string takes at least 3 bytes: never reserve more than the
        // data can hold.
        const std::size_t most = std::min<std::uint64_t>(count, aSSTRecord.TotalSizeNoHeaders() / 3 + 1);
        // The declared count is not relied on for memory: a million strings declared over 300 data
        // bytes reserve room for 101.
        FList.reserve(FList.size() + most);
        IndexGrow(FIndexed + most);
        // Kept local until the loop is through, so a load that throws leaves the earlier damage
        // note alone.
        TSSTDamage damage;
        for (std::uint32_t i = 0; i < count; ++i) {
            TStringEnd end = TStringEnd::Whole;
            const TExcelString str(2, rec, ofs, end);
            if (end != TStringEnd::Missing) {
                const std::size_t size = SSTEntryHeaderSize + static_cast<std::size_t>(str.TotalSize());
                const std::int32_t entry = Reserve(size);
                std::uint8_t* e = MutableEntry(entry);
                std::memset(e, 0, SSTEntryHeaderSize);
                str.CopyToPtr(e, SSTEntryHeaderSize, true);
                // A repeated text is listed again as well, since leaving it out would shift the
                // file index of each string behind it.
                FList.push_back(entry);
                // A text the file holds twice is found as its first copy.
                if (IndexInsert(entry) != entry) FHasTwins = true;
            }
            if (end != TStringEnd::Whole) {
                // Nothing behind a break can be told apart from the rest of
                // the broken string: the strings stop here.
                damage = {true, count, i, end == TStringEnd::Cut};
                break;
            }
        }
        if (damage.Damaged) FDamage = damage;
        // File order (list position = index in the file) until Sort.
        FSettled = FList.size();
        if (count > 0) FInOrder = false;
    } catch (const Exception&) {
        // A broken table adds nothing.
        FList.resize(listBefore);
        FSettled = listBefore;
        FInOrder = inOrderBefore;
        FMemSST.UsedSize = usedBefore;
        // The index may already name entries beyond the restored UsedSize. It is rebuilt from the
        // list, so the list has to be cut back first.
        RebuildIndex();
        throw;
    }
}

// List positions stop being file indexes here, so every loaded cell must have gone through
// AttachToSST before. Entry offsets do not change.
void TSST::Sort() {
    std::sort(FList.begin(), FList.end(), [this](std::int32_t a, std::int32_t b) { return CompareEntries(a, b) < 0; });
    FSettled = FList.size();
    FInOrder = true;
    Changed();
}

// Takes entries off the list only; their bytes stay in the store until Clear.
void TSST::FixRefs() {
    Settle();
    const std::size_t before = FList.size();
    FList.erase(std::remove_if(FList.begin(), FList.end(), [this](std::int32_t e) { return RefCount(e) == 0; }),
                FList.end());
    FSettled = FList.size();
    if (FList.size() != before) {
        // Without this the index could still return a dropped entry for an equal text, and a cell
        // would then refer to something that is never written. Emptying single slots would break
        // the probe chains running through them.
        RebuildIndex();
        Changed();
    }
}

std::u16string TSST::EntryText(std::int32_t aEntry) const {
    const std::uint8_t* e = GetEntry(aEntry);
    const EntryView v = View(e);
    std::u16string out(v.count, u'\0');
    if (v.options & xls_str_Wide) {
        for (std::size_t i = 0; i < v.count; ++i) out[i] = static_cast<char16_t>(GetWord(e, v.chars + 2 * i));
    } else {
        for (std::size_t i = 0; i < v.count; ++i) out[i] = e[v.chars + i];
    }
    return out;
}

TRichString TSST::EntryRichString(std::int32_t aEntry) const { return {EntryText(aEntry), EntryRuns(aEntry)}; }

std::string TSST::EntryUtf8(std::int32_t aEntry) const {
    const std::uint8_t* e = GetEntry(aEntry);
    const EntryView v = View(e);
    if (v.options & xls_str_Wide) return Utf16ToUtf8(EntryText(aEntry));
    // 8-bit characters are the first 256 code points: one or two bytes each.
    const std::uint8_t* chars = e + v.chars;
    // Counts the bytes from 0x80 up, each of which needs two bytes in UTF-8. 63 61 66 E9 gives 1,
    // so 5 bytes are reserved; with none, the bytes are already UTF-8 and are copied whole.
    std::size_t high = 0;
    for (std::size_t i = 0; i < v.count; ++i) high += chars[i] >> 7;
    if (high == 0) return {reinterpret_cast<const char*>(chars), v.count};
    std::string out;
    out.reserve(v.count + high);
    for (std::size_t i = 0; i < v.count; ++i) AppendUtf8(out, chars[i]);
    return out;
}

TRTFRunList TSST::EntryRuns(std::int32_t aEntry) const {
    const std::uint8_t* e = GetEntry(aEntry);
    const EntryView v = View(e);
    TRTFRunList runs;
    if (!(v.options & xls_str_RichText)) return runs;
    // The runs lie right behind the characters, so the character width decides where they start.
    std::size_t p = v.chars + static_cast<std::size_t>(v.count) * ((v.options & xls_str_Wide) ? 2 : 1);
    runs.resize(v.runs);
    for (auto& run : runs) {
        run.FirstChar = GetWord(e, p);
        run.FontIndex = GetWord(e, p + 2);
        p += 4;
    }
    return runs;
}

// ---- Writing ----

namespace {

// Fills one record buffer at a time; with no stream it only counts.
class TSSTWriter {
public:
    // FHeld includes the 4-byte record header, whose length field Flush fills in. Without a
    // stream, positions count from 0.
    explicit TSSTWriter(TXlsStream* s) : FStream(s) {
        SetWord(FBuf, 0, xlr_SST);
        FHeld = 4;
        FRecordStart = s ? s->Position() : 0;
    }

    // The Put methods do not check for space: callers compare with this first and call Close when
    // the record is full.
    std::size_t Room() const { return SSTRecordBufferSize - FHeld; }
    std::size_t Held() const { return FHeld; }
    std::int64_t RecordStart() const { return FRecordStart; }
    std::uint8_t* At(std::size_t pos) { return FBuf + pos; }
    void Put8(std::uint8_t v) { FBuf[FHeld++] = v; }
    void Put16(std::uint16_t v) {
        SetWord(FBuf, FHeld, v);
        FHeld += 2;
    }
    void Put32(std::uint32_t v) {
        SetCardinal(FBuf, FHeld, v);
        FHeld += 4;
    }
    void PutBytes(const std::uint8_t* p, std::size_t n) {
        std::memcpy(FBuf + FHeld, p, n);
        FHeld += n;
    }

    // Leaves FHeld as it is; Close starts the next record. The total grows with or without a
    // stream, which lets a counting walk give the same size as a writing one.
    void Flush() {
        SetWord(FBuf, 2, static_cast<std::uint16_t>(FHeld - 4));
        if (FStream) FStream->WriteMem(FBuf, FHeld);
        FTotal += static_cast<std::int64_t>(FHeld);
    }
    // Writes the held record and starts a CONTINUE record.
    void Close() {
        Flush();
        // Must come before FHeld is reset, since the counting case adds the length of the record
        // just finished.
        FRecordStart = FStream ? FStream->Position() : FRecordStart + static_cast<std::int64_t>(FHeld);
        SetWord(FBuf, 0, xlr_CONTINUE);
        SetWord(FBuf, 2, 0);
        FHeld = 4;
    }
    std::int64_t Total() const { return FTotal; }

    // Runs and far-east data: split only at multiples of 4 bytes.
    void Block(const std::uint8_t* p, std::size_t n) {
        // With 12 bytes to go and room for 10, it writes 8, starts a CONTINUE record and writes
        // the last 4. With room for fewer than 4 it writes nothing and closes at once.
        while (true) {
            const std::size_t k = std::min(n, (Room() / 4) * 4);
            PutBytes(p, k);
            p += k;
            n -= k;
            if (n == 0) return;
            Close();
        }
    }

private:
    TXlsStream* FStream;
    std::uint8_t FBuf[SSTRecordBufferSize];
    std::size_t FHeld = 0;
    std::int64_t FRecordStart = 0;
    std::int64_t FTotal = 0;
};

}  // namespace

// A first pass checks the counts and numbers the entries before any byte reaches the stream; the
// second writes the strings. With a null stream no entry is changed, only the cached size.
std::int64_t TSST::WriteSST(TXlsStream* DataStream) {
    Settle();
    TSSTWriter w(DataStream);
    std::uint64_t refs = 0;
    for (std::size_t i = 0; i < FList.size(); ++i) {
        const std::uint32_t r = RefCount(FList[i]);
        if (r == 0) throw EExcelException("Refs should be >0");
        // Text cells fetch this number through WrittenIndex when they are saved.
        if (DataStream) SetCardinal(MutableEntry(FList[i]), eIndex, static_cast<std::uint32_t>(i));
        refs += r;
    }
    // The sum is 64 bits wide because many counts together can pass the 32-bit field, which is
    // then capped.
    w.Put32(static_cast<std::uint32_t>(std::min<std::uint64_t>(refs, 0xFFFFFFFF)));
    w.Put32(static_cast<std::uint32_t>(FList.size()));

    for (const std::int32_t entry : FList) {
        // The longest string header is 2 + 1 + 2 + 4 = 9 bytes, so it fits in one piece and leaves
        // at least 23 bytes for characters.
        if (w.Room() < SSTMinRoomForString) w.Close();
        const std::uint8_t* e = GetEntry(entry);
        const EntryView v = View(e);
        if (DataStream) {
            std::uint8_t* me = MutableEntry(entry);
            // Points at the string's count field, not at the record; WriteExtSST reads this stamp
            // and the next one.
            SetCardinal(me, ePos, static_cast<std::uint32_t>(w.RecordStart() + static_cast<std::int64_t>(w.Held())));
            SetWord(me, eRecOfs, static_cast<std::uint16_t>(w.Held()));
        }
        w.Put16(v.count);
        // Remembered because the width flag is settled only once the characters of this record
        // have been looked at.
        std::size_t optionPos = w.Held();
        w.Put8(v.options);
        if (v.options & xls_str_RichText) w.Put16(v.runs);
        if (v.options & xls_str_FarEast) w.Put32(v.ext);

        const bool wide = (v.options & xls_str_Wide) != 0;
        const std::uint8_t* chars = e + v.chars;
        std::size_t next = 0;
        while (next < v.count) {
            const std::size_t left = v.count - next;
            const std::size_t room = w.Room();
            const std::size_t fit8 = std::min(left, room);
            const std::size_t fit16 = std::min(left, room / 2);
            std::size_t k = fit8;
            if (wide) {
                k = 0;
                while (k < fit8 && GetWord(chars, 2 * (next + k)) <= 0xFF) ++k;
            }
            // One byte per character is used when that gets at least as many characters into the
            // record as two bytes would. With 80 left and room for 100, fit16 is 50: a stretch of
            // 60 low characters goes out narrow, while one of 40 loses to 50 wide ones.
            if (k >= fit16) {
                *w.At(optionPos) &= static_cast<std::uint8_t>(~xls_str_Wide);
                if (wide) {
                    for (std::size_t i = 0; i < k; ++i)
                        w.Put8(static_cast<std::uint8_t>(GetWord(chars, 2 * (next + i))));
                } else {
                    w.PutBytes(chars + next, k);
                }
                next += k;
            } else {
                // A surrogate pair stays in one record: readers decode each
                // record's characters on their own. A split leaves room for
                // at least a few characters, so the segment never ends empty.
                std::size_t n = fit16;
                if (wide && n < left && n > 1 && IsHighSurrogate(GetWord(chars, 2 * (next + n - 1)))) --n;
                *w.At(optionPos) |= xls_str_Wide;
                for (std::size_t i = 0; i < n; ++i) w.Put16(wide ? GetWord(chars, 2 * (next + i)) : chars[next + i]);
                next += n;
            }
            if (next < v.count) {
                w.Close();
                // A CONTINUE record that splits characters opens with its own options byte. Only
                // the width flag is set in it, on the next turn of the loop; the runs and far-east
                // flags stay in the string's first byte.
                optionPos = w.Held();
                w.Put8(0);
            }
        }
        // Uses the width in the store, which may differ from the width just written.
        const std::size_t charBytes = static_cast<std::size_t>(v.count) * (wide ? 2 : 1);
        if (v.options & xls_str_RichText) w.Block(chars + charBytes, 4 * static_cast<std::size_t>(v.runs));
        if (v.options & xls_str_FarEast)
            w.Block(chars + charBytes + ((v.options & xls_str_RichText) ? 4 * static_cast<std::size_t>(v.runs) : 0),
                    v.ext);
    }
    w.Flush();
    std::int64_t ext = 0;
    WriteExtSST(DataStream, &ext);
    // Covers SST, CONTINUE and EXTSST records together, the figure TotalSize returns until the
    // list changes.
    FWrittenSize = w.Total() + ext;
    return FWrittenSize;
}

void TSST::WriteExtSST(TXlsStream* DataStream, std::int64_t* Size) const {
    Settle();
    const std::size_t n = FList.size();
    // One EXTSST item stands for d strings, at least 8 and at most what the 16-bit field holds.
    // For 100 strings d is 8, giving 13 items and 106 data bytes; for 10,000 it is 79, giving 127
    // items and 1,018 bytes.
    const std::size_t d = std::min<std::size_t>(std::max<std::size_t>(n / 128 + 1, 8), 0xFFFF);
    const std::size_t b = n == 0 ? 0 : (n - 1) / d + 1;
    const std::size_t dataSize = 2 + 8 * b;
    if (Size) *Size = 4 + static_cast<std::int64_t>(dataSize);
    if (!DataStream) return;
    std::vector<std::uint8_t> buf(4 + dataSize, 0);
    SetWord(buf.data(), 0, xlr_EXTSST);
    SetWord(buf.data(), 2, static_cast<std::uint16_t>(dataSize));
    SetWord(buf.data(), 4, static_cast<std::uint16_t>(d));
    std::size_t p = 6;
    for (std::size_t i = 0; i < n; i += d) {
        // Reads the stamps left by a WriteSST walk with a stream, so that walk must have come
        // first.
        SetCardinal(buf.data(), p, StreamPosition(FList[i]));
        SetWord(buf.data(), p + 4, RecordOffset(FList[i]));
        p += 8;
    }
    DataStream->WriteMem(buf.data(), buf.size());
}

void TSST::SaveToStream(TXlsStream& DataStream) {
    const std::int64_t start = DataStream.Position();
    const std::int64_t size = WriteSST(&DataStream);
    CheckWrittenSize(DataStream, start, size);
    if (!FHasTwins) {
        // Swapping with an empty vector gives the memory back, where clear would keep it.
        std::vector<TIndexSlot>().swap(FIndex);
        FIndexed = 0;
        FIndexDropped = true;
    }
}

// The cast is needed because the walk is shared with writing; given no stream it changes only the
// cached size. It throws on an entry with a count of 0, so FixRefs belongs before it.
std::int64_t TSST::TotalSize() const {
    // Saving asks for the size more than once with nothing changed between.
    return FWrittenSize >= 0 ? FWrittenSize : const_cast<TSST*>(this)->WriteSST(nullptr);
}

// ---- LABELSST ----

static_assert(sizeof(void*) != 8 || sizeof(TLabelSSTRecord) == 40, "text cells are kept to 40 bytes");

TLabelSSTRecord::TLabelSSTRecord(std::uint16_t aId, TRecordData aData) : TCellRecord(aId, std::move(aData)) {
    // Row, column and XF take 6 bytes and the index 4; SSTEntry and StoreEntry reach up to the
    // tenth.
    CheckRecordSize(*this, 10);
}

// A bound cell calls into its table here, so the table must outlive its cells.
TLabelSSTRecord::~TLabelSSTRecord() {
    if (const std::int32_t entry = SSTEntry(); entry >= 0) FSST->Release(entry);
}

std::unique_ptr<TLabelSSTRecord> TLabelSSTRecord::CreateFromData(std::uint16_t aRow, std::uint16_t aCol,
                                                                 std::uint16_t aXF, TSST* aSST) {
    auto r = std::make_unique<TLabelSSTRecord>(TNewCellData{xlr_LABELSST, 10, aRow, aCol, aXF});
    // Stored before the table is set, so the new cell reads as having no entry and releases
    // nothing until it is given a text.
    r->StoreEntry(-1);
    r->FSST = aSST;
    return r;
}

void TLabelSSTRecord::AttachToSST(TSST* aSST) {
    // Bound once, as loaded: the data holds the file's index until then.
    if (FSST) throw EExcelException(ErrInternal);
    const std::uint32_t index = GetCardinal(Data(), 6);
    if (aSST && index >= aSST->Count() && aSST->Damage().Damaged) {
        const TSSTDamage& d = aSST->Damage();
        RaiseExcel(d.Cut ? ErrSSTBreaksWithinString : ErrSSTEndsBeforeString, d.At, d.Declared, Row() + 1, Column() + 1,
                   index);
    }
    if (!aSST || index >= aSST->Count()) throw EExcelException(ErrExcelInvalid);
    // The index is used as a list position, which matches the file only until Sort or an
    // insertion.
    const std::int32_t entry = aSST->EntryOffset(index);
    // Raising the count can throw; coming before the binding, it then leaves the cell unbound with
    // its file index intact.
    aSST->AddRef(entry);
    FSST = aSST;
    StoreEntry(entry);
}

void TLabelSSTRecord::SetEntry(std::int32_t aNewEntry) {
    // The new entry's count went up first, so taking the same text again
    // keeps the entry alive.
    const std::int32_t old = SSTEntry();
    StoreEntry(aNewEntry);
    if (old >= 0) FSST->Release(old);
}

std::u16string TLabelSSTRecord::AsString() const {
    return SSTEntry() >= 0 ? FSST->EntryText(SSTEntry()) : std::u16string();
}

void TLabelSSTRecord::SetAsString(std::u16string_view s) {
    if (!FSST) throw EExcelException(ErrInternal);
    // If adding the text throws, SetEntry is not reached and the cell keeps its old text.
    SetEntry(FSST->AddEntry(s));
}

TRichString TLabelSSTRecord::AsRichString() const {
    return SSTEntry() >= 0 ? FSST->EntryRichString(SSTEntry()) : TRichString();
}

void TLabelSSTRecord::SetAsString8(std::string_view s) {
    if (!FSST) throw EExcelException(ErrInternal);
    SetEntry(FSST->AddEntry8(s));
}

std::string TLabelSSTRecord::AsUtf8() const { return SSTEntry() >= 0 ? FSST->EntryUtf8(SSTEntry()) : std::string(); }

TRTFRunList TLabelSSTRecord::RTFRuns() const { return SSTEntry() >= 0 ? FSST->EntryRuns(SSTEntry()) : TRTFRunList(); }

void TLabelSSTRecord::SetAsRichString(const TRichString& s) {
    if (!FSST) throw EExcelException(ErrInternal);
    SetEntry(FSST->AddEntry(s.Value, s.RTFRuns));
}

Variant TLabelSSTRecord::GetValue() const { return Variant(AsUtf8()); }

void TLabelSSTRecord::SetValue(const Variant& aValue) { SetAsString(Utf8ToUtf16(VarToStr(aValue))); }

// The table must already be saved, as the entry's written index is read here. A cell without an
// entry is written with its data unchanged.
void TLabelSSTRecord::SaveToStream(TXlsStream& Workbook) const {
    const std::int32_t entry = SSTEntry();
    if (entry < 0) {
        TCellRecord::SaveToStream(Workbook);
        return;
    }
    // The index is known only once the table was written: patch a copy.
    std::uint8_t fixed[10];
    // The usual 10-byte record is patched on the stack; only a longer one needs a heap copy.
    TRecordData longer;
    std::uint8_t* d = fixed;
    if (DataSize() == 10) {
        std::memcpy(fixed, Data(), 10);
    } else {
        longer = DataBytes();
        d = longer.data();
    }
    SetCardinal(d, 6, FSST->WrittenIndex(entry));
    SaveDataToStream(Workbook, d, DataSize());
    if (Continue()) Continue()->SaveToStream(Workbook);
}

std::unique_ptr<TBaseRecord> TLabelSSTRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = TCellRecord::DoCopyTo();
    auto& c = static_cast<TLabelSSTRecord&>(*copy);
    // The copy's data holds the same entry.
    if (const std::int32_t entry = SSTEntry(); entry >= 0) FSST->AddRef(entry);
    // Set after the count went up, so the copy's destructor never gives back a reference it did
    // not take.
    c.FSST = FSST;
    return copy;
}

// ---- LABEL, RSTRING ----

std::u16string TLabelRecord::AsString() const {
    const TBaseRecord* r = this;
    // The string follows the 6 bytes of row, column and XF. A local pointer is passed because
    // reading may move on to a CONTINUE record.
    std::size_t pos = 6;
    return TExcelString(2, r, pos).GetValue();
}

Variant TLabelRecord::GetValue() const { return Variant(Utf16ToUtf8(AsString())); }

Variant TRStringRecord::GetValue() const {
    const TBaseRecord* r = this;
    std::size_t pos = 6;
    return Variant(Utf16ToUtf8(TExcelString(2, r, pos).GetValue()));
}

TRichString TRStringRecord::AsRichString() const {
    const TBaseRecord* r = this;
    std::size_t pos = 6;
    TRichString out;
    out.Value = TExcelString(2, r, pos).GetValue();
    std::uint8_t b[4];
    // Reading the string has left r and pos just behind it, where the run count stands, so the
    // order of these reads matters.
    ReadRecordMem(r, pos, 2, b);
    const std::uint16_t runs = GetWord(b, 0);
    out.RTFRuns.resize(runs);
    for (auto& run : out.RTFRuns) {
        ReadRecordMem(r, pos, 4, b);
        run.FirstChar = GetWord(b, 0);
        run.FontIndex = GetWord(b, 2);
    }
    return out;
}

}  // namespace qor
