/*
 * Builds, loads, edits, copies and writes the tree of Escher records behind a workbook's drawings.
 * Loading is driven by the containers: a container reads a child's header, has CreateEscherRecord
 * make the matching class, feeds it bytes and calls AfterCreate once the child is whole.
 * Constructors enter records in the shared sheet and workbook caches and destructors take them
 * out, so the caches hold plain pointers into the tree. Pictures are counted by the property
 * records that show them, and shape ids are handed out in clusters by the group record. Writing
 * takes two passes: SplitRecords plans where the BIFF headers fall, then SaveToStream must write
 * the same bytes in the same order.
 */
#include "spreadsheet/drawings/DrawingRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "spreadsheet/drawings/OtherDrawingRecords.h"
#include "spreadsheet/drawings/PictureStore.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

std::int32_t RoundHalfEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// Bytes left in a BIFF record from aPos, its CONTINUE records included.
std::int64_t BytesLeft(const TBaseRecord* aRecord, std::size_t aPos) {
    // A position past the end counts as nothing left; this also keeps the unsigned subtraction
    // below from wrapping.
    if (!aRecord || aPos > aRecord->DataSize()) return 0;
    std::int64_t left = static_cast<std::int64_t>(aRecord->DataSize() - aPos);
    // At position 60 of a 100-byte record followed by a 50-byte CONTINUE, 40 + 50 = 90 bytes are
    // left.
    for (const TContinueRecord* c = aRecord->Continue(); c; c = c->Continue()) left += c->DataSize();
    return left;
}

// Gives null when the parent is missing or of another class, so a record outside such a container
// just skips the link to it.
template <class T>
T* AsParent(TEscherContainerRecord* p) {
    return p ? dynamic_cast<T*>(p) : nullptr;
}

}  // namespace

// ---- Caches ----

void TEscherDwgCache::Reset(bool MakeLists) {
    // Dg, Solver and Patriarch are dropped, not freed: the records belong to the tree.
    MaxObjId = 0;
    Dg = nullptr;
    Solver = nullptr;
    Patriarch = nullptr;
    Anchor.reset();
    Shape.reset();
    Obj.reset();
    Blip.reset();
    // Without lists the four pointers stay null; the record constructors test for that and then
    // register nothing.
    if (MakeLists) {
        Anchor = std::make_unique<TEscherAnchorCache>();
        Shape = std::make_unique<TEscherShapeCache>();
        Obj = std::make_unique<TEscherObjCache>();
        Blip = std::make_unique<TEscherOPTCache>();
    }
}

// Walks the list of anchors instead of the tree, so the depth at which a shape is nested does not
// matter. Forced goes down as false, so an anchor moves as the low two bits of its own flag say.
void TEscherAnchorCache::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                  std::int32_t aColCount, const TDrawingSheet* DestSheet,
                                                  const TSheetInfo& SheetInfo) {
    // A note's box that moves with the cells has been moved by its note; one
    // placed absolutely is put back where it was.
    for (TEscherClientAnchorRecord* r : FList)
        if ((r->GetAnchor().Flag & 3) == 3 || !r->IsNoteBox())
            r->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, DestSheet, false, SheetInfo);
}

// The sort is stable, so records sharing a shape id keep their list order, which settles which of
// them Find returns.
void TEscherShapeCache::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TEscherSPRecord* a, const TEscherSPRecord* b) { return a->ShapeId() < b->ShapeId(); });
    FSorted = true;
}

// A shape enters the list in its constructor, before its id is read, so the order is worked out at
// lookup time and not when the shape is added.
TEscherSPRecord* TEscherShapeCache::Find(std::uint32_t aShapeId) {
    if (!FSorted) Sort();
    auto it = std::lower_bound(FList.begin(), FList.end(), aShapeId,
                               [](const TEscherSPRecord* a, std::uint32_t id) { return a->ShapeId() < id; });
    // lower_bound stops at the first id that is not smaller, so the id must still be compared; a
    // missing id gives null.
    return it != FList.end() && (*it)->ShapeId() == aShapeId ? *it : nullptr;
}

// A record is either filed under its id or still pending, and this undoes whichever applies. FIdOf
// remembers the id it was filed under, so the right bucket is found even if the record's data has
// changed or gone since.
void TEscherObjCache::Remove(TEscherClientDataRecord* r) {
    if (const auto it = FIdOf.find(r); it != FIdOf.end()) {
        if (const auto b = FById.find(it->second); b != FById.end()) {
            std::erase(b->second, r);
            // Drops the bucket with its last record, so ids no longer in use do not pile up in the
            // map.
            if (b->second.empty()) FById.erase(b);
        }
        FIdOf.erase(it);
    } else {
        // Searched from the end, where the records added last are, so freeing records in reverse
        // order finds them quickly.
        for (std::size_t i = FPending.size(); i-- > 0;)
            if (FPending[i] == r) {
                FPending.erase(FPending.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    // The base list holds the record in both cases, so this step runs whether it was indexed or
    // pending.
    TEscherCacheList::Remove(r);
}

// Files the records whose object data has arrived since the last lookup. A record without client
// data has no object id yet, so it goes on waiting.
void TEscherObjCache::IndexPending() {
    std::vector<TEscherClientDataRecord*> waiting;
    for (TEscherClientDataRecord* r : FPending) {
        if (!r->ClientData()) {
            waiting.push_back(r);
            continue;
        }
        // Text boxes share ids with their objects and are never found.
        if (dynamic_cast<TEscherClientTextBoxRecord*>(r)) continue;
        // Records sharing an id are kept in the order they were filed; Find returns the front one.
        // FIdOf is the way back that Remove needs.
        FById[r->ObjId()].push_back(r);
        FIdOf[r] = r->ObjId();
    }
    // Text boxes fall out of the pending list here without being indexed; Remove then finds them
    // in neither place and just takes them off the base list.
    FPending.swap(waiting);
}

// Indexing on lookup lets records be added before their ids are known. Gives null for an unknown
// id and the earliest filed record for a shared one.
TEscherClientDataRecord* TEscherObjCache::Find(std::int32_t ObjId) {
    IndexPending();
    const auto b = FById.find(ObjId);
    return b == FById.end() || b->second.empty() ? nullptr : b->second.front();
}

// Brackets a bulk removal for as long as the object lives. With a null cache, or one without
// lists, FCache is null and both ends do nothing.
TEscherCacheBatch::TEscherCacheBatch(TEscherDwgCache* aCache)
    : FCache(aCache && aCache->HasLists() ? aCache : nullptr) {
    if (!FCache) return;
    FCache->Anchor->BeginBatch();
    FCache->Shape->BeginBatch();
    FCache->Obj->BeginBatch();
    FCache->Blip->BeginBatch();
}

// Closing in the destructor ends the batch on early exits and exceptions too.
TEscherCacheBatch::~TEscherCacheBatch() {
    // The lists may have been made anew meanwhile (a drawing cleared).
    if (!FCache || !FCache->HasLists()) return;
    FCache->Anchor->EndBatch();
    FCache->Shape->EndBatch();
    FCache->Obj->EndBatch();
    FCache->Blip->EndBatch();
}

void TEscherObjCache::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                               std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    // A record whose object data has not been assigned has nothing to move and is passed over.
    for (TEscherClientDataRecord* r : FList)
        if (TBaseClientData* cd = r->ClientData())
            cd->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TEscherObjCache::RenumberNames(const TNameRenumbering& Names) {
    for (TEscherClientDataRecord* r : FList) r->RenumberNames(Names);
}

void TEscherObjCache::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    for (TEscherClientDataRecord* r : FList) r->ArrangeCopySheet(SheetInfo);
}

// Dry run of ArrangeInsertRowsAndCols: it visits the same records in the same order but calls the
// checking counterpart, so a failure shows up before any object has been changed.
void TEscherObjCache::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                    std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    for (TEscherClientDataRecord* r : FList)
        if (const TBaseClientData* cd = r->ClientData())
            cd->CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

// Dry run for ArrangeCopySheet in the same manner; records without object data are passed over.
void TEscherObjCache::CheckCopySheet(const TSheetInfo& SheetInfo) const {
    for (TEscherClientDataRecord* r : FList)
        if (const TBaseClientData* cd = r->ClientData()) cd->CheckCopySheet(SheetInfo);
}

// ---- Writing plan ----

void TEscherSplitState::Advance(std::int64_t n) {
    // NextPos is the fill of the current BIFF record and RealSize the running total with BIFF
    // headers. A fill already above the limit on entry means the plan has gone wrong.
    if (NextPos > static_cast<std::int64_t>(MaxRecordDataSize)) throw EExcelException(ErrInternal);
    NextPos += n;
    RealSize += n;
    // The comparison is strict: a record filled exactly to the limit stays open, and a CONTINUE
    // starts once a further byte comes. With a fill of twice the limit plus 5 the loop runs twice
    // and leaves 5 bytes in the last record.
    while (NextPos > static_cast<std::int64_t>(MaxRecordDataSize)) {
        NextPos -= MaxRecordDataSize;
        RealSize += RecordHeaderSize;
        // Passes the id of the record that opens and the size of the one just filled. Without a
        // break list the pass counts sizes alone.
        if (Breaks) Breaks->Add(xlr_CONTINUE, static_cast<std::int32_t>(MaxRecordDataSize));
    }
}

// Opens the BIFF record whose id waits in NextDwg. The id is then set to -1, so the Escher records
// that follow share this BIFF record until someone sets a new id.
void TEscherSplitState::StartRecord() {
    if (NextDwg > 0) {
        // NextPos is here the fill of the record that ends, so it must be handed over before it is
        // reset to 0.
        if (Breaks) Breaks->Add(NextDwg, static_cast<std::int32_t>(NextPos));
        RealSize += RecordHeaderSize;
        NextPos = 0;
        NextDwg = -1;
    }
}

// Copies data to the stream and puts in the planned BIFF headers where they fall due. Works only
// with breaks computed by SplitRecords over the same tree, unchanged since.
void WriteEscherBytes(TXlsStream& DataStream, TBreakList& Breaks, const void* aData, std::size_t aCount) {
    const auto* p = static_cast<const std::uint8_t*>(aData);
    while (aCount > 0) {
        const std::int64_t pos = DataStream.Position();
        const std::int64_t due = Breaks.AcumSize();
        // Having passed the due position means more was written than planned; a header put in now
        // would land in the wrong place.
        if (pos > due) throw EExcelException(ErrInternal);
        // A header consumes no data, so the loop starts over with the next due position. A header
        // due exactly at the end of the data is left to the next call, because the loop ends once
        // nothing is left to write.
        if (pos == due) {
            DataStream.Write16(static_cast<std::uint16_t>(Breaks.CurrentId()));
            DataStream.Write16(static_cast<std::uint16_t>(Breaks.CurrentSize()));
            Breaks.IncCurrent();
            continue;
        }
        // Writes up to the next header at most. At position 90 with a header due at 100, 25 bytes
        // go out as 10, then the header, then the other 15.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(aCount), due - pos));
        DataStream.WriteMem(p, n);
        p += n;
        aCount -= n;
    }
}

// ---- Record list ----

TEscherRecordList::~TEscherRecordList() { Clear(); }

// The new record may be out of order, so the sorted mark goes and the next Find sorts again.
void TEscherRecordList::Add(std::unique_ptr<TEscherRecord> r) {
    FList.push_back(std::move(r));
    FSorted = false;
}

// Leaves the sorted mark as it is: on a sorted list Index must be the place Find returned, or
// later binary searches miss entries. Index may equal the count, which appends.
void TEscherRecordList::Insert(std::size_t Index, std::unique_ptr<TEscherRecord> r) {
    if (Index > FList.size()) throw EExcelException(ErrInternal);
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(Index), std::move(r));
}

void TEscherRecordList::Delete(std::size_t Index) {
    // Out of the list first: the destructor's cache upkeep may look at it.
    std::unique_ptr<TEscherRecord> r = Extract(Index);
    r.reset();
}

// Hands the record to the caller and closes the gap. The order of the rest is kept, so a sorted
// list stays sorted.
std::unique_ptr<TEscherRecord> TEscherRecordList::Extract(std::size_t Index) {
    if (Index >= FList.size()) throw EExcelException(ErrInternal);
    std::unique_ptr<TEscherRecord> r = std::move(FList[Index]);
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(Index));
    return r;
}

// Compares addresses, not contents; -1 when the record is not in this list.
std::ptrdiff_t TEscherRecordList::IndexOf(const TEscherRecord* r) const {
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == r) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::ptrdiff_t TEscherRecordList::LastIndexOf(const TEscherRecord* r) const {
    for (std::size_t i = FList.size(); i-- > 0;)
        if (FList[i].get() == r) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Goes from the end, so no entries shift, and a destructor that looks at the list finds the
// remaining records in place.
void TEscherRecordList::Clear() {
    while (!FList.empty()) Delete(FList.size() - 1);
}

// Removes many records in one pass over the list, where single deletions would shift the tail once
// per record.
void TEscherRecordList::DeleteSet(const std::unordered_set<const TEscherRecord*>& Records) {
    if (Records.empty()) return;
    // Out of the list first, in their order, then freed.
    std::vector<std::unique_ptr<TEscherRecord>> gone;
    // Counts the records that stay and is also the slot for the next of them. With B removed from
    // A B C D, A stays put, C moves to slot 1 and D to slot 2, and the list is cut to 3.
    std::size_t kept = 0;
    for (auto& r : FList) {
        if (Records.contains(r.get()))
            gone.push_back(std::move(r));
        else if (&FList[kept++] != &r)
            FList[kept - 1] = std::move(r);
    }
    // Cuts off the emptied slots before a record is destroyed, so the destructors see a list
    // without null entries.
    FList.resize(kept);
    gone.clear();
}

// Sorting changes the positions of pictures in the store. Property records therefore hold pointers
// to their entries and work out the positions when they are written.
void TEscherRecordList::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const std::unique_ptr<TEscherRecord>& a, const std::unique_ptr<TEscherRecord>& b) {
                         return a->CompareRec(*b) < 0;
                     });
    FSorted = true;
}

// Binary search by CompareRec. True gives the position of a matching record, false the position
// where r has to be inserted to keep the order.
bool TEscherRecordList::Find(const TEscherRecord& r, std::size_t& Index) {
    // May reorder the list, so indices taken before this call can be stale.
    if (!FSorted) Sort();
    std::size_t lo = 0, hi = FList.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const int c = FList[mid]->CompareRec(r);
        if (c == 0) {
            Index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Searching 25 in 10, 20, 30, 40: 30 is too big, so hi = 2; 20 is too small, so lo = 2; the
    // insertion place is 2, between 20 and 30.
    Index = lo;
    return false;
}

void TEscherRecordList::SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const {
    for (const auto& r : FList) r->SaveToStream(DataStream, Breaks);
}

// The sum leaves out the BIFF headers that fall between the records; those are counted by the
// split pass.
std::int64_t TEscherRecordList::TotalSizeNoSplit() const {
    std::int64_t size = 0;
    for (const auto& r : FList) size += r->TotalSizeNoSplit();
    return size;
}

// Appends copies behind what the list already holds. Mind the order of the offsets: column first
// here, row first in CopyTo.
void TEscherRecordList::CopyFrom(const TEscherRecordList* Source, TEscherDwgCache* NewDwgCache,
                                 const TDrawingSheet* DestSheet, std::int32_t ColOfs, std::int32_t RowOfs) {
    if (!Source) return;
    for (const auto& r : Source->FList) Add(TEscherRecord::CopyTo(r.get(), NewDwgCache, RowOfs, ColOfs, DestSheet));
}

// ---- Base record ----

TEscherRecord::TEscherRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                             TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : FParent(aParent),
      DwgCache(aDwgCache),
      DwgGroupCache(aDwgGroupCache),
      Pre(aHeader.Pre),
      Id(aHeader.Id),
      TotalDataSize(aHeader.Size) {
    // The size is an unsigned 32-bit field cast to signed, so 0x80000000 and above arrive here as
    // negative numbers.
    if (aHeader.Size < 0) throw EExcelException(ErrLoadingEscher);
}

TEscherRecord::~TEscherRecord() = default;

bool TEscherRecord::Loaded() const {
    // Having read more than the header announced is a fault of the loader, not of the document,
    // hence the internal error.
    if (LoadedDataSize > TotalDataSize) throw EExcelException(ErrInternal);
    return LoadedDataSize == TotalDataSize;
}

// By default a record takes no object data, so an object that turns up behind an unsuitable record
// fails the load.
void TEscherRecord::AssignClientData(std::unique_ptr<TBaseClientData>) { throw EExcelException(ErrLoadingEscher); }

void TEscherRecord::SplitRecords(TEscherSplitState& State) const {
    // A waiting BIFF record has to open first, so that this record's header is counted inside it.
    State.StartRecord();
    State.Advance(EscherHeaderSize);
}

// Gives a fixed order by id, then the Pre word, then size. TEscherDataRecord goes on to compare
// the bytes when these tie.
int TEscherRecord::CompareRec(const TEscherRecord& aRecord) const {
    if (Id != aRecord.Id) return Id < aRecord.Id ? -1 : 1;
    if (Pre != aRecord.Pre) return Pre < aRecord.Pre ? -1 : 1;
    if (TotalDataSize != aRecord.TotalDataSize) return TotalDataSize < aRecord.TotalDataSize ? -1 : 1;
    return 0;
}

// Static so that a null record can be passed; its copy is null.
std::unique_ptr<TEscherRecord> TEscherRecord::CopyTo(const TEscherRecord* aRecord, TEscherDwgCache* NewDwgCache,
                                                     std::int32_t RowOfs, std::int32_t ColOfs,
                                                     const TDrawingSheet* DestSheet) {
    return aRecord ? aRecord->DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet) : nullptr;
}

std::unique_ptr<TEscherRecord> TEscherRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t, std::int32_t,
                                                       const TDrawingSheet*) const {
    // Makes an empty record with the same header; derived classes call this first and then fill in
    // their own contents.
    const TEscherRecordHeader h{Pre, Id, TotalDataSize};
    TEscherContainerRecord* parent = FParent;
    // If the parent has been copied too, the new record goes under that copy; otherwise it stays
    // under the original parent. A CopiedTo left over from an earlier copy would thus send it to
    // the wrong place.
    if (FParent && FParent->CopiedTo) parent = static_cast<TEscherContainerRecord*>(FParent->CopiedTo);
    std::unique_ptr<TEscherRecord> copy = Create(h, DwgGroupCache, NewDwgCache, parent);
    // Must be set before the children are copied, because they find their new parent through it.
    CopiedTo = copy.get();
    copy->LoadedDataSize = LoadedDataSize;
    return copy;
}

void TEscherRecord::SaveHeader(TXlsStream& DataStream, TBreakList& Breaks, std::uint16_t aPre) const {
    std::uint8_t h[EscherHeaderSize];
    SetWord(h, 0, aPre);
    SetWord(h, 2, Id);
    // The size is worked out from the present contents, less the header itself, so a container
    // whose children have changed still writes the right number.
    SetCardinal(h, 4, static_cast<std::uint32_t>(TotalSizeNoSplit() - static_cast<std::int64_t>(EscherHeaderSize)));
    WriteEscherBytes(DataStream, Breaks, h, sizeof h);
}

// Climbs to the ancestor that hangs directly under the patriarch, that is the top-level shape or
// group this record is part of. A record of the workbook tree has no sheet cache and is its own
// root. Null when there is no patriarch or the record does not lie below it, which includes the
// patriarch itself.
TEscherRecord* TEscherRecord::FindRoot() {
    if (!DwgCache) return this;
    TEscherSpgrContainerRecord* patriarch = DwgCache->Patriarch;
    if (!patriarch) return nullptr;
    for (TEscherRecord* r = this; r; r = r->FParent)
        if (r->FParent == patriarch) return r;
    return nullptr;
}

TEscherSpgrContainerRecord* TEscherRecord::Patriarch() const { return DwgCache ? DwgCache->Patriarch : nullptr; }

// Copies the whole top-level shape this record belongs to, within the same sheet, and returns the
// copy of this one record. That copy is known because copying the tree sets CopiedTo on the
// records it passes.
TEscherRecord* TEscherRecord::CopyDwg(std::int32_t RowOfs, std::int32_t ColOfs, const TDrawingSheet* DestSheet) {
    TEscherSpgrContainerRecord* patriarch = Patriarch();
    TEscherRecord* root = FindRoot();
    if (!patriarch || !root) throw EExcelException(ErrLoadingEscher);
    // The copy hangs in the patriarch itself, never in an old copy of it.
    patriarch->CopiedTo = nullptr;
    patriarch->AddChild(CopyTo(root, DwgCache, RowOfs, ColOfs, DestSheet));
    return CopiedTo;
}

// aRecord and aPos are references, so the caller goes on reading behind the header. A size above
// 0x7FFFFFFF turns negative in the cast and is refused by the callers' checks.
TEscherRecordHeader ReadEscherHeader(const TBaseRecord*& aRecord, std::size_t& aPos) {
    std::uint8_t h[EscherHeaderSize];
    ReadRecordMem(aRecord, aPos, sizeof h, h);
    return {GetWord(h, 0), GetWord(h, 2), static_cast<std::int32_t>(GetCardinal(h, 4))};
}

std::unique_ptr<TEscherRecord> CreateEscherRecord(const TEscherRecordHeader& h, TEscherDwgGroupCache* g,
                                                  TEscherDwgCache* c, TEscherContainerRecord* p) {
    // The Pre word settles container or atom before the id is looked at, so an atom carrying a
    // container's id is not taken for a container.
    if (TEscherRecord::IsContainer(h.Pre)) {
        switch (h.Id) {
            case EscherBStoreContainer:
                return std::make_unique<TEscherBStoreRecord>(h, g, c, p);
            case EscherSpgrContainer:
                return std::make_unique<TEscherSpgrContainerRecord>(h, g, c, p);
            case EscherSpContainer:
                return std::make_unique<TEscherSpContainerRecord>(h, g, c, p);
            case EscherSolverContainer:
                return std::make_unique<TEscherSolverContainerRecord>(h, g, c, p);
            default:
                // An unknown container still loads its children, so it can be written back with
                // its contents.
                return std::make_unique<TEscherContainerRecord>(h, g, c, p);
        }
    }
    switch (h.Id) {
        case EscherDgg:
            return std::make_unique<TEscherDggRecord>(h, g, c, p);
        case EscherBSE:
            return std::make_unique<TEscherBSERecord>(h, g, c, p);
        case EscherDg:
            return std::make_unique<TEscherDgRecord>(h, g, c, p);
        case EscherSp:
            return std::make_unique<TEscherSPRecord>(h, g, c, p);
        case EscherOPT:
            return std::make_unique<TEscherOPTRecord>(h, g, c, p);
        case EscherClientTextBox:
            return std::make_unique<TEscherClientTextBoxRecord>(h, g, c, p);
        case EscherClientAnchor:
            return std::make_unique<TEscherClientAnchorRecord>(h, g, c, p);
        case EscherClientData:
            return std::make_unique<TEscherClientDataRecord>(h, g, c, p);
        case EscherConnectorRule:
            return std::make_unique<TEscherConnectorRuleRecord>(h, g, c, p);
        case EscherAlignRule:
            return std::make_unique<TEscherAlignRuleRecord>(h, g, c, p);
        case EscherArcRule:
            return std::make_unique<TEscherArcRuleRecord>(h, g, c, p);
        case EscherCalloutRule:
            return std::make_unique<TEscherCalloutRuleRecord>(h, g, c, p);
        case EscherSplitMenuColors:
            return std::make_unique<TEscherSplitMenuRecord>(h, g, c, p);
        default:
            // An unknown atom is kept as raw bytes and written back as read.
            return std::make_unique<TEscherDataRecord>(h, g, c, p);
    }
}

// ---- Atoms ----

TEscherDataRecord::TEscherDataRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                     TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {}

// For records made in code: zeroed data of the size named in the header, counted as loaded, so
// SaveToStream accepts it.
void TEscherDataRecord::MarkBuilt() {
    Data.assign(static_cast<std::size_t>(TotalDataSize), 0);
    LoadedDataSize = TotalDataSize;
}

// Guards reads and writes at fixed offsets: data that is too short raises an error before it is
// touched.
void TEscherDataRecord::NeedData(std::size_t n) const {
    if (Data.size() < n) throw EExcelException(ErrLoadingEscher);
}

void TEscherDataRecord::Load(const TBaseRecord*& aRecord, std::size_t& aPos) {
    // Must come before the check for bytes left: an empty record may be the last thing in the
    // stream, where nothing is left to read.
    if (TotalDataSize == 0) return;
    const std::int64_t left = BytesLeft(aRecord, aPos);
    // Bytes are still owed but the input is used up.
    if (left <= 0) throw EExcelException(ErrLoadingEscher);
    // The data grows with what is read, so a size that the drawing does not
    // hold never turns into an allocation.
    const std::int64_t n = std::min<std::int64_t>(left, TotalDataSize - LoadedDataSize);
    // A record may take several calls. With a size of 100 and 60 bytes left, this call loads 60
    // and Loaded stays false; the next call appends the other 40 behind them.
    const std::size_t old = Data.size();
    Data.resize(old + static_cast<std::size_t>(n));
    ReadRecordMem(aRecord, aPos, static_cast<std::size_t>(n), Data.data() + old);
    LoadedDataSize += static_cast<std::int32_t>(n);
}

void TEscherDataRecord::SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const {
    // A half-loaded record has fewer bytes than its header would announce.
    if (!Loaded()) throw EExcelException(ErrEscherNotLoaded);
    SaveHeader(DataStream, Breaks);
    WriteEscherBytes(DataStream, Breaks, Data.data(), Data.size());
}

// Must count exactly what SaveToStream writes; a difference shows up there as a misplaced BIFF
// header.
void TEscherDataRecord::SplitRecords(TEscherSplitState& State) const {
    TEscherRecord::SplitRecords(State);
    State.Advance(TotalDataSize);
}

// With equal headers the bytes decide in lexicographic order. A record that is no data record
// counts as equal once its header matches.
int TEscherDataRecord::CompareRec(const TEscherRecord& aRecord) const {
    const int c = TEscherRecord::CompareRec(aRecord);
    if (c != 0) return c;
    const auto* other = dynamic_cast<const TEscherDataRecord*>(&aRecord);
    if (!other) return 0;
    if (Data < other->Data) return -1;
    return Data == other->Data ? 0 : 1;
}

// Copies the bytes as they are. Derived classes then overwrite what must differ in the copy, such
// as ids or cell positions.
std::unique_ptr<TEscherRecord> TEscherDataRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                           std::int32_t ColOfs, const TDrawingSheet* DestSheet) const {
    std::unique_ptr<TEscherRecord> copy = TEscherRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    static_cast<TEscherDataRecord&>(*copy).Data = Data;
    return copy;
}

// ---- Containers ----

TEscherContainerRecord::TEscherContainerRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                               TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {}

// The children's destructors reach back into their parent, so they run while the container is
// still whole.
TEscherContainerRecord::~TEscherContainerRecord() { FreeChildren(); }

// Can be resumed: when the input ends before the container is full it returns with Loaded false,
// and a later call with the next record goes on at the unfinished child.
void TEscherContainerRecord::Load(const TBaseRecord*& aRecord, std::size_t& aPos) {
    if (!aRecord || aPos > aRecord->DataSize()) throw EExcelException(ErrExcelInvalid);
    while (!Loaded() && !(aRecord->Continue() == nullptr && aPos == aRecord->DataSize())) {
        // A new child starts once the previous one is complete; otherwise the bytes at hand belong
        // to the last child.
        if (FContainedRecords.Count() == 0 || LastRecord()->Loaded()) {
            const TEscherRecordHeader h = ReadEscherHeader(aRecord, aPos);
            // A child never holds more than what is left of its container.
            const std::int64_t room =
                static_cast<std::int64_t>(TotalDataSize) - LoadedDataSize - static_cast<std::int64_t>(EscherHeaderSize);
            // A container with 40 bytes still to fill has room for a child of 32, because the
            // child's header takes 8. A larger child would run into the records behind the
            // container.
            if (h.Size < 0 || h.Size > room) throw EExcelException(ErrLoadingEscher);
            // Drawings nest a few levels; a deeper tree is not a drawing.
            if (IsContainer(h.Pre)) {
                // Starts at 1 for the new child and adds one for this container and for its
                // ancestors up to the top. The limit also bounds the recursion of loading, copying
                // and freeing.
                std::size_t depth = 1;
                for (const TEscherRecord* r = this; r; r = r->FParent)
                    if (++depth > MaxEscherDepth) throw EExcelException(ErrLoadingEscher);
            }
            // The child joins the list before its data is read, so a resumed call finds it as the
            // last record.
            FContainedRecords.Add(CreateEscherRecord(h, DwgGroupCache, DwgCache, this));
        }
        TEscherRecord* last = LastRecord();
        last->Load(aRecord, aPos);
        if (last->Loaded()) {
            // A child is counted, header included, when it is complete and not piece by piece.
            // AfterCreate comes after that, so it can check and read the full data.
            LoadedDataSize += static_cast<std::int32_t>(last->TotalSizeNoSplit());
            last->AfterCreate();
        }
    }
}

void TEscherContainerRecord::SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const {
    if (!Loaded()) throw EExcelException(ErrEscherNotLoaded);
    SaveHeader(DataStream, Breaks);
    FContainedRecords.SaveToStream(DataStream, Breaks);
}

// Summed from the children on demand, so a change deep in the tree needs no size upkeep on the way
// up.
std::int64_t TEscherContainerRecord::TotalSizeNoSplit() const {
    return EscherHeaderSize + FContainedRecords.TotalSizeNoSplit();
}

void TEscherContainerRecord::SplitRecords(TEscherSplitState& State) const {
    TEscherRecord::SplitRecords(State);
    // Keeps the order of SaveToStream: this header first, then the children one after another.
    for (std::size_t i = 0; i < FContainedRecords.Count(); ++i) FContainedRecords[i]->SplitRecords(State);
}

// The object that follows in the stream belongs to the shape read last, so the search goes down
// along the last children.
TEscherClientDataRecord* TEscherContainerRecord::WaitingClientData() {
    return FContainedRecords.Count() == 0 ? nullptr : LastRecord()->WaitingClientData();
}

// Takes the same path down as WaitingClientData. An empty container, or a last record that takes
// no object data, raises an error.
void TEscherContainerRecord::AssignClientData(std::unique_ptr<TBaseClientData> aClientData) {
    LastRecord()->AssignClientData(std::move(aClientData));
}

void TEscherContainerRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount,
                                                      std::int32_t aColPos, std::int32_t aColCount,
                                                      const TDrawingSheet* DestSheet, bool Forced,
                                                      const TSheetInfo& SheetInfo) {
    for (std::size_t i = 0; i < FContainedRecords.Count(); ++i)
        FContainedRecords[i]->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, DestSheet, Forced,
                                                       SheetInfo);
}

// CopiedTo has a meaning only around a copy. Left standing it could name a copy freed since, and
// DoCopyTo would hang new records under it.
void TEscherContainerRecord::ClearCopiedTo() const {
    CopiedTo = nullptr;
    for (std::size_t i = 0; i < FContainedRecords.Count(); ++i) FContainedRecords[i]->ClearCopiedTo();
}

// Raises on an empty container instead of returning null, so callers need no test.
TEscherRecord* TEscherContainerRecord::LastRecord() const {
    if (FContainedRecords.Count() == 0) throw EExcelException(ErrLoadingEscher);
    return FContainedRecords[FContainedRecords.Count() - 1];
}

void TEscherContainerRecord::RemoveChild(const TEscherRecord* aRecord) {
    // From the end: a sheet frees its notes last first, and their boxes lie
    // at the end, so freeing many notes stays linear.
    const std::ptrdiff_t i = FContainedRecords.LastIndexOf(aRecord);
    // A record that is not a direct child of this container is left alone.
    if (i >= 0) FContainedRecords.Delete(static_cast<std::size_t>(i));
}

// The records given must be direct children; others are passed over. Frees many shapes without
// searching the list for each.
void TEscherContainerRecord::RemoveChildren(const std::vector<TEscherRecord*>& Records) {
    if (Records.empty()) return;
    const std::unordered_set<const TEscherRecord*> gone(Records.begin(), Records.end());
    // Has to stay alive across DeleteSet, because the destructors take the records out of the
    // caches during that call.
    const TEscherCacheBatch batch(DwgCache);
    FContainedRecords.DeleteSet(gone);
}

std::unique_ptr<TEscherRecord> TEscherContainerRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                                std::int32_t ColOfs,
                                                                const TDrawingSheet* DestSheet) const {
    std::unique_ptr<TEscherRecord> copy = TEscherRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    auto& c = static_cast<TEscherContainerRecord&>(*copy);
    // The base call has set CopiedTo to the new container, so the copied children are built with
    // it as parent and link themselves to it. They are copied in order, which lets later records
    // rely on earlier ones, as shapes do on the drawing record.
    for (std::size_t i = 0; i < FContainedRecords.Count(); ++i)
        c.FContainedRecords.Add(CopyTo(FContainedRecords[i], NewDwgCache, RowOfs, ColOfs, DestSheet));
    return copy;
}

// ---- Group shapes and shapes ----

TEscherSpgrContainerRecord::TEscherSpgrContainerRecord(const TEscherRecordHeader& aHeader,
                                                       TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache,
                                                       TEscherContainerRecord* aParent)
    : TEscherContainerRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // The first group container made for a sheet becomes its patriarch. Containers are built
    // before their children, so nested groups come later and do not replace it.
    if (DwgCache && DwgCache->HasLists() && !DwgCache->Patriarch) DwgCache->Patriarch = this;
}

// The children go first, while the patriarch is still registered. Nested groups run this
// destructor too, hence the test before the pointer is cleared.
TEscherSpgrContainerRecord::~TEscherSpgrContainerRecord() {
    FreeChildren();
    if (DwgCache && DwgCache->Patriarch == this) DwgCache->Patriarch = nullptr;
}

// The children must go here and not in the base destructor: they clear SP, Opt and ClientAnchor,
// which are gone by then, and AsParent would no longer recognise the object's class.
TEscherSpContainerRecord::~TEscherSpContainerRecord() { FreeChildren(); }

// A shape without an anchor reports 0, the same as one in the first row.
std::int32_t TEscherSpContainerRecord::Row() const { return ClientAnchor ? ClientAnchor->Row() : 0; }
std::int32_t TEscherSpContainerRecord::Col() const { return ClientAnchor ? ClientAnchor->Col() : 0; }

// ---- Picture store ----

TEscherBStoreRecord::TEscherBStoreRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                         TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherContainerRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // A workbook has one picture store, reached by the sheets' property records through the group
    // cache. A second one would leave picture positions ambiguous.
    if (DwgGroupCache) {
        if (DwgGroupCache->BStore) throw EExcelException(ErrBStoreDuplicated);
        DwgGroupCache->BStore = this;
    }
}

TEscherBStoreRecord::~TEscherBStoreRecord() {
    // The entries are freed while the store is still registered in the group cache.
    FreeChildren();
    if (DwgGroupCache && DwgGroupCache->BStore == this) DwgGroupCache->BStore = nullptr;
}

// Positions count from 1, since 0 in a picture property stands for no picture. Property records
// fall back on this number for an entry that is in no store.
void TEscherBStoreRecord::NumberEntries() const {
    for (std::size_t i = 0; i < FContainedRecords.Count(); ++i)
        if (auto* e = dynamic_cast<TEscherBSERecord*>(FContainedRecords[i]))
            e->BStorePos = static_cast<std::int32_t>(i + 1);
}

void TEscherBStoreRecord::SplitRecords(TEscherSplitState& State) const {
    NumberEntries();
    TEscherContainerRecord::SplitRecords(State);
}

// Writes the number of entries into the upper 12 bits of the Pre word and keeps the low four: 3
// entries with low bits F give (3 << 4) | 0xF = 0x3F.
void TEscherBStoreRecord::SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const {
    if (!Loaded()) throw EExcelException(ErrEscherNotLoaded);
    NumberEntries();
    // The instance tells readers how many entries follow.
    SaveHeader(DataStream, Breaks, static_cast<std::uint16_t>((FContainedRecords.Count() << 4) | (Pre & 0xF)));
    FContainedRecords.SaveToStream(DataStream, Breaks);
}

// BlipPos counts from 1, so entry 1 is the child at index 0. Zero, a position past the end and a
// child that is no picture entry raise an error.
TEscherBSERecord* TEscherBStoreRecord::Entry(std::int32_t BlipPos) const {
    if (BlipPos < 1 || static_cast<std::size_t>(BlipPos) > FContainedRecords.Count())
        throw EExcelException(ErrExcelInvalid);
    auto* e = dynamic_cast<TEscherBSERecord*>(FContainedRecords[static_cast<std::size_t>(BlipPos - 1)]);
    if (!e) throw EExcelException(ErrExcelInvalid);
    return e;
}

void TEscherBStoreRecord::AddRef(std::int32_t BlipPos) { Entry(BlipPos)->AddRef(); }
// May remove the entry when its last user goes; the entries behind it then move down by one
// position.
void TEscherBStoreRecord::Release(std::int32_t BlipPos) { Entry(BlipPos)->Release(); }

// Takes the stored reference count from offset 24, or 0 when the data is too short to hold it.
// FLoadedUsers starts anew, to be counted up as the sheets load.
void TEscherBSERecord::AfterCreate() {
    FReferences = Data.size() >= 28 ? GetCardinal(Data.data(), 24) : 0;
    FLoadedUsers = 0;
}

// Two entries are the same picture when their sizes and the bytes 2 to 17 agree. The reference
// count at offset 24 must stay out of it, or a newly built entry would not match the stored one
// that is already in use.
int TEscherBSERecord::CompareRec(const TEscherRecord& aRecord) const {
    const auto* other = dynamic_cast<const TEscherBSERecord*>(&aRecord);
    if (!other) return TEscherDataRecord::CompareRec(aRecord);
    if (TotalDataSize != other->TotalDataSize) return TotalDataSize < other->TotalDataSize ? -1 : 1;
    for (std::size_t i = 2; i < 18; ++i) {
        // Bytes missing from a short entry count as 0, so short entries compare without reading
        // past their end.
        const std::uint8_t a = i < Data.size() ? Data[i] : 0;
        const std::uint8_t b = i < other->Data.size() ? other->Data[i] : 0;
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// SaveToStream writes Data as it stands, so the count kept in FReferences has to be put back after
// a change.
void TEscherBSERecord::StoreReferences() {
    if (Data.size() >= 28) SetCardinal(Data.data(), 24, FReferences);
}

void TEscherBSERecord::AddRef() {
    // A count read from a file can sit at the top: wrapping to 0 would free
    // the picture while shapes still show it, so it stays there.
    if (FReferences < std::numeric_limits<std::uint32_t>::max()) ++FReferences;
    StoreReferences();
}

// Raises the count to the users seen so far: a stored 1 with three shapes goes 1, 2, 3, while a
// stored 5 with three shapes stays 5.
void TEscherBSERecord::NoteLoadedReference() {
    // A stored count below the shapes that use the picture would free it
    // while shapes still show it.
    ++FLoadedUsers;
    if (FLoadedUsers > FReferences) {
        FReferences = FLoadedUsers;
        StoreReferences();
    }
}

// At 0 the entry removes itself from the store and is destroyed, so a caller must not touch it
// after this call. The search by IndexOf makes sure it is still in the list, as it has already
// been taken out when the store itself is being freed.
void TEscherBSERecord::Release() {
    // Stays at 0 instead of wrapping round to a huge count.
    if (FReferences > 0) --FReferences;
    StoreReferences();
    if (FReferences == 0 && FParent && FParent->ContainedRecords().IndexOf(this) >= 0)
        FParent->RemoveChild(this);  // frees this record
}

void TEscherBSERecord::CopyFromData(const std::uint8_t* BSEHeader36, const std::uint8_t* BlipHeader8,
                                    const std::vector<std::uint8_t>& BlipData) {
    // 44 is the 36 bytes of entry header plus the 8 of the picture's own header. The size was
    // fixed when the record was made and must match what is put together here.
    if (static_cast<std::int64_t>(TotalDataSize) != static_cast<std::int64_t>(BlipData.size()) + 44)
        throw EExcelException(ErrInternal);
    Data.assign(BSEHeader36, BSEHeader36 + 36);
    Data.insert(Data.end(), BlipHeader8, BlipHeader8 + 8);
    Data.insert(Data.end(), BlipData.begin(), BlipData.end());
    LoadedDataSize = TotalDataSize;
    // Takes the reference count over from the header bytes just copied.
    AfterCreate();
}

std::vector<std::uint8_t> TEscherBSERecord::GraphicBytes(TXlsImgTypes& DataType) const {
    return BlipToGraphic(Data, DataType);
}

void TEscherBSERecord::SaveGraphicToStream(TStream& DataStream, TXlsImgTypes& DataType) const {
    const std::vector<std::uint8_t> bytes = GraphicBytes(DataType);
    if (!bytes.empty()) DataStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// ---- Drawing group record ----

TEscherDggRecord::TEscherDggRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                   TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherDataRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // One per workbook: the sheets' drawing records get their shape ids from it through the group
    // cache, and two of them could give out the same id.
    if (DwgGroupCache) {
        if (DwgGroupCache->Dgg) throw EExcelException(ErrDggDuplicated);
        DwgGroupCache->Dgg = this;
    }
}

TEscherDggRecord::~TEscherDggRecord() {
    if (DwgGroupCache && DwgGroupCache->Dgg == this) DwgGroupCache->Dgg = nullptr;
}

std::unique_ptr<TEscherDggRecord> TEscherDggRecord::CreateFromData(TEscherDwgGroupCache* aDwgGroupCache,
                                                                   TEscherContainerRecord* aParent) {
    auto r =
        std::make_unique<TEscherDggRecord>(TEscherRecordHeader{0, EscherDgg, 16}, aDwgGroupCache, nullptr, aParent);
    r->MarkBuilt();
    r->SetField(0, 2);
    // The cluster count field starts at 1 though no cluster follows the 16-byte head: it runs one
    // ahead of the real number, and AppendCluster raises both together.
    r->SetField(4, 1);
    return r;
}

// The fixed head takes 16 bytes; the cluster table behind it has 8 bytes per cluster, first the
// owning drawing's id, then the number of ids used.
void TEscherDggRecord::AfterCreate() { NeedData(16); }

// These four read the fixed head and give 0 when it is incomplete, so they can be called where
// raising is not wanted.
std::uint32_t TEscherDggRecord::MaxShapeId() const { return Data.size() >= 16 ? GetCardinal(Data.data(), 0) : 0; }
std::uint32_t TEscherDggRecord::FIDclCount() const { return Data.size() >= 16 ? GetCardinal(Data.data(), 4) : 0; }
std::uint32_t TEscherDggRecord::ShapesSaved() const { return Data.size() >= 16 ? GetCardinal(Data.data(), 8) : 0; }
std::uint32_t TEscherDggRecord::DwgSaved() const { return Data.size() >= 16 ? GetCardinal(Data.data(), 12) : 0; }

// Adds a cluster without an owner and returns its index; the caller has to fill in both fields.
std::size_t TEscherDggRecord::AppendCluster() {
    NeedData(16);
    Data.resize(Data.size() + 8, 0);
    // Both sizes grow with the data, so the record still counts as loaded and can be saved.
    TotalDataSize += 8;
    LoadedDataSize += 8;
    SetField(4, FIDclCount() + 1);
    return ClusterCount() - 1;
}

// Gives a new drawing an id and a first cluster. The id is one above the highest owner in the
// table, so it clashes with none there; 0 is kept for clusters without an owner.
void TEscherDggRecord::GetNewDgIdAndCluster(std::uint32_t& DgId, std::uint32_t& FirstShapeId) {
    NeedData(16);
    std::uint32_t maxId = 0;
    for (std::size_t k = 0; k < ClusterCount(); ++k) maxId = std::max(maxId, ClusterDg(k));
    DgId = maxId + 1;
    std::size_t k = 0;
    while (k < ClusterCount() && ClusterDg(k) != 0) ++k;
    // Reuses the first cluster given back by a freed drawing, and makes the table longer only when
    // there is none.
    if (k == ClusterCount()) k = AppendCluster();
    SetField(16 + 8 * k, DgId);
    SetField(20 + 8 * k, 0);
    // The cluster at index k holds the ids from (k + 1) * ShapeIdsPerCluster on. Ids below
    // ShapeIdsPerCluster therefore belong to no cluster.
    FirstShapeId = static_cast<std::uint32_t>(k + 1) * ShapeIdsPerCluster;
    SetField(12, DwgSaved() + 1);
}

// Gives a drawing a further cluster, with ShapeCount ids already counted as used, and returns the
// cluster's first id.
void TEscherDggRecord::AddNewCluster(std::uint32_t DgId, std::uint32_t& FirstShapeId, std::uint32_t ShapeCount) {
    NeedData(16);
    std::ptrdiff_t freeOne = -1;
    for (std::size_t k = ClusterCount(); k-- > 0;) {
        // Stops at the drawing's last cluster, so a free one is taken only from behind it and the
        // drawing's ids go on rising. With owners 5, 0, 5, 0, 7 drawing 5 gets index 3 and not
        // index 1.
        if (ClusterDg(k) == DgId) break;
        if (ClusterDg(k) == 0 && freeOne < 0) freeOne = static_cast<std::ptrdiff_t>(k);
    }
    const std::size_t k = freeOne >= 0 ? static_cast<std::size_t>(freeOne) : AppendCluster();
    SetField(16 + 8 * k, DgId);
    SetField(20 + 8 * k, ShapeCount);
    FirstShapeId = static_cast<std::uint32_t>(k + 1) * ShapeIdsPerCluster;
}

// Owner 0 marks a cluster as free. Its used count can stay as it is, since both methods that take
// a free cluster overwrite it.
void TEscherDggRecord::DestroyClusters(std::uint32_t DgId) {
    if (Data.size() < 16) return;
    for (std::size_t k = 0; k < ClusterCount(); ++k)
        if (ClusterDg(k) == DgId) SetField(16 + 8 * k, 0);
    if (DwgSaved() > 0) SetField(12, DwgSaved() - 1);
}

std::uint32_t TEscherDggRecord::AddImage(std::uint32_t DgId, std::uint32_t LastShapeId) {
    NeedData(16);
    // Turns an id back into its cluster index: with N ids per cluster, id 2N + 5 gives 2 - 1 = 1.
    // Ids below N give -1, hence the signed type.
    const std::int64_t k = static_cast<std::int64_t>(LastShapeId / ShapeIdsPerCluster) - 1;
    std::uint32_t newId = 0;
    // Goes on in the cluster of the last shape only if it exists, still belongs to this drawing
    // and has an id left.
    if (k >= 0 && static_cast<std::size_t>(k) < ClusterCount() && ClusterDg(static_cast<std::size_t>(k)) == DgId &&
        ClusterUsed(static_cast<std::size_t>(k)) < ShapeIdsPerCluster) {
        const std::size_t kk = static_cast<std::size_t>(k);
        // With 6 ids used in the cluster at index 1 the new id is 2N + 6; the used count is then
        // raised to 7.
        newId = static_cast<std::uint32_t>(kk + 1) * ShapeIdsPerCluster + ClusterUsed(kk);
        SetField(20 + 8 * kk, ClusterUsed(kk) + 1);
    } else {
        // The new shape takes the cluster's first id, so the cluster starts with one id used.
        AddNewCluster(DgId, newId, 1);
    }
    SetField(8, ShapesSaved() + 1);
    // The field stays at least one above the highest id given out, so it moves only when the new
    // id goes beyond it.
    if (newId + 1 > MaxShapeId()) SetField(0, newId + 1);
    return newId;
}

// Lowers the number of shapes but not the cluster's used count, so the id of a deleted shape is
// not given out again while the drawing keeps the cluster.
void TEscherDggRecord::RemoveImage() {
    if (Data.size() >= 16 && ShapesSaved() > 0) SetField(8, ShapesSaved() - 1);
}

void TEscherDggRecord::AddDwg() {
    if (Data.size() >= 16) SetField(12, DwgSaved() + 1);
}

// ---- Drawing record ----

TEscherDgRecord::TEscherDgRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                 TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherDataRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // One drawing record per sheet; the shapes count themselves in and out through this pointer.
    // Without lists, nothing is registered.
    if (DwgCache && DwgCache->HasLists()) {
        if (DwgCache->Dg) throw EExcelException(ErrDgDuplicated);
        DwgCache->Dg = this;
    }
}

// The record's instance is the drawing id that marks its clusters in the workbook's table. The
// group cache must therefore outlive the sheet's tree.
TEscherDgRecord::~TEscherDgRecord() {
    // The clusters go back to the workbook even when the sheet is freed.
    if (DwgGroupCache && DwgGroupCache->Dgg && DwgCache && DwgCache->HasLists())
        DwgGroupCache->Dgg->DestroyClusters(Instance());
    if (DwgCache && DwgCache->Dg == this) DwgCache->Dg = nullptr;
}

std::unique_ptr<TEscherDgRecord> TEscherDgRecord::CreateFromData(std::uint32_t ShapeCount,
                                                                 TEscherContainerRecord* aParent,
                                                                 TEscherDwgGroupCache* aDwgGroupCache,
                                                                 TEscherDwgCache* aDwgCache, std::uint32_t FirstShapeId,
                                                                 std::uint32_t DgId) {
    // The drawing id goes into the upper 12 bits of the Pre word: id 3 gives 0x30.
    auto r = std::make_unique<TEscherDgRecord>(TEscherRecordHeader{static_cast<std::uint16_t>(DgId << 4), EscherDg, 8},
                                               aDwgGroupCache, aDwgCache, aParent);
    r->MarkBuilt();
    SetCardinal(r->Data.data(), 0, ShapeCount);
    // AddImage finds the cluster to go on with from this last id, so it has to lie inside the
    // drawing's own cluster.
    SetCardinal(r->Data.data(), 4, FirstShapeId + 1);
    return r;
}

void TEscherDgRecord::AfterCreate() { NeedData(8); }

// Takes a new shape id from the workbook, counts the shape here and remembers the id as the last
// one given. The group record is checked first, so a failure there leaves the count unchanged.
std::uint32_t TEscherDgRecord::IncMaxShapeId() {
    NeedData(8);
    if (!DwgGroupCache || !DwgGroupCache->Dgg) throw EExcelException(ErrLoadingEscher);
    SetCardinal(Data.data(), 0, ShapeCount() + 1);
    const std::uint32_t id = DwgGroupCache->Dgg->AddImage(Instance(), MaxSpId());
    SetCardinal(Data.data(), 4, id);
    return id;
}

// Called from the destructor of shapes, so short data is passed over in silence where other
// methods raise an error. The last shape id is left as it is.
void TEscherDgRecord::DecShapeCount() {
    if (Data.size() < 8) return;
    if (ShapeCount() > 0) SetCardinal(Data.data(), 0, ShapeCount() - 1);
    if (DwgGroupCache && DwgGroupCache->Dgg) DwgGroupCache->Dgg->RemoveImage();
}

// A copied sheet needs its own drawing id and cluster, or its shapes would share ids with those of
// the source.
std::unique_ptr<TEscherRecord> TEscherDgRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                         std::int32_t ColOfs, const TDrawingSheet* DestSheet) const {
    if (!DwgGroupCache || !DwgGroupCache->Dgg) throw EExcelException(ErrLoadingEscher);
    std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    auto& dg = static_cast<TEscherDgRecord&>(*copy);
    dg.NeedData(8);
    std::uint32_t id = 0, first = 0;
    DwgGroupCache->Dgg->GetNewDgIdAndCluster(id, first);
    // Replaces the instance by the new drawing id and keeps the low four bits.
    dg.Pre = static_cast<std::uint16_t>((id << 4) | (Pre & 0xF));
    // The count starts at 0 because the shapes copied after this record add themselves through
    // IncMaxShapeId.
    SetCardinal(dg.Data.data(), 0, 0);
    SetCardinal(dg.Data.data(), 4, first + 1);
    return copy;
}

// ---- Shape record ----

TEscherSPRecord::TEscherSPRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                 TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherDataRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // Registered while the data is still empty; the id comes with loading or with CreateFromData.
    if (DwgCache && DwgCache->Shape) DwgCache->Shape->Add(this);
    if (auto* sp = AsParent<TEscherSpContainerRecord>(FParent)) sp->SP = this;
}

TEscherSPRecord::~TEscherSPRecord() {
    // The steps run while this shape's data is still there. Dg and Solver are tested one by one,
    // as the sheet may have neither.
    if (KeepsCaches() && DwgCache->HasLists()) {
        if (DwgCache->Dg) DwgCache->Dg->DecShapeCount();
        if (DwgCache->Solver) DwgCache->Solver->DeleteRef(this);
        DwgCache->Shape->Remove(this);
    }
    // Cleared only if the container still points to this record; a later shape record may have
    // taken the place.
    if (auto* sp = AsParent<TEscherSpContainerRecord>(FParent); sp && sp->SP == this) sp->SP = nullptr;
}

// Stores the id as given and touches no counts: the caller has to fetch aShapeId beforehand, with
// IncMaxShapeId where the shape is to be counted.
std::unique_ptr<TEscherSPRecord> TEscherSPRecord::CreateFromData(std::uint16_t aPre, TEscherContainerRecord* aParent,
                                                                 TEscherDwgGroupCache* aDwgGroupCache,
                                                                 TEscherDwgCache* aDwgCache, std::uint32_t Flags,
                                                                 std::uint32_t aShapeId) {
    auto r =
        std::make_unique<TEscherSPRecord>(TEscherRecordHeader{aPre, EscherSp, 8}, aDwgGroupCache, aDwgCache, aParent);
    r->MarkBuilt();
    SetCardinal(r->Data.data(), 0, aShapeId);
    SetCardinal(r->Data.data(), 4, Flags);
    return r;
}

void TEscherSPRecord::AfterCreate() { NeedData(8); }

std::unique_ptr<TEscherRecord> TEscherSPRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                         std::int32_t ColOfs, const TDrawingSheet* DestSheet) const {
    // The target sheet's drawing record must be there already, because it gives out the id. In a
    // sheet copy it has to be copied before the shapes.
    if (!NewDwgCache || !NewDwgCache->Dg) throw EExcelException(ErrLoadingEscher);
    std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    auto& sp = static_cast<TEscherSPRecord&>(*copy);
    sp.NeedData(8);
    // Replaces the source's id by a new one and counts the shape in the target drawing in the same
    // step.
    SetCardinal(sp.Data.data(), 0, NewDwgCache->Dg->IncMaxShapeId());
    return copy;
}

// ---- Property record ----

TEscherOPTRecord::TEscherOPTRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                                   TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent)
    : TEscherDataRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // The record does not join the Blip list here; AfterCreate adds it once it has found a
    // picture.
    if (auto* sp = AsParent<TEscherSpContainerRecord>(FParent)) sp->Opt = this;
}

// Gives back the picture references before leaving the list, which can free pictures that no other
// shape shows.
TEscherOPTRecord::~TEscherOPTRecord() {
    if (KeepsCaches() && DwgCache->HasLists()) {
        ReleaseBlips();
        DwgCache->Blip->Remove(this);
    }
    if (auto* sp = AsParent<TEscherSpContainerRecord>(FParent); sp && sp->Opt == this) sp->Opt = nullptr;
}

// The members are emptied before the first Release, since Release may destroy the entry and no
// pointer to it may stay behind.
void TEscherOPTRecord::ReleaseBlips() {
    std::vector<TEscherBSERecord*> blips;
    blips.swap(FBlipPtr);
    FBlipPos.clear();
    for (TEscherBSERecord* b : blips) b->Release();
}

// Reads the property table: Instance entries of 6 bytes, a 2-byte id word and a 4-byte value,
// followed by the data of the complex properties in the same order. Collects the pictures used and
// the shape's name.
void TEscherOPTRecord::AfterCreate() {
    // Without a Blip list, as in the workbook's tree, the properties are kept as plain bytes.
    if (!DwgCache || !DwgCache->Blip) return;
    FBlipPtr.clear();
    FBlipPos.clear();
    FShapeName.clear();
    const std::size_t count = Instance();
    if (6 * count > Data.size()) throw EExcelException(ErrLoadingEscher);
    // The data of complex properties starts right behind the table: with 4 properties, at offset
    // 24.
    std::size_t extra = 6 * count;
    bool listed = false, hasShapeName = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t w = GetWord(Data.data(), 6 * i);
        const std::uint32_t v = GetCardinal(Data.data(), 6 * i + 2);
        const bool isBlip = (w & 0x4000) != 0, complex = (w & 0x8000) != 0;
        // Bit 0x4000 marks a picture position and bit 0x8000 a value that is a byte length. With
        // both set, as in 0xC105, the value is a length and not a position; position 0 means no
        // picture.
        if (isBlip && !complex && v != 0) {
            if (!DwgGroupCache || !DwgGroupCache->BStore) throw EExcelException(ErrLoadingEscher);
            // Values above 0x7FFFFFFF are cut to that, so the cast cannot turn them negative;
            // Entry then refuses a position outside the store.
            TEscherBSERecord* entry =
                DwgGroupCache->BStore->Entry(static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF)));
            // A record built in code has counted its picture in AddBlip already; counting it here
            // too would keep the picture alive for good.
            if (!FBuilt) entry->NoteLoadedReference();
            FBlipPtr.push_back(entry);
            // Remembers where the value lies in Data, so SaveToStream can put in the position
            // valid at that time.
            FBlipPos.push_back(6 * i + 2);
            // The record joins the list once, even when it shows several pictures.
            if (!listed) {
                DwgCache->Blip->Add(this);
                listed = true;
            }
        }
        if (complex) {
            // extra does not exceed Data.size() at this point, so the subtraction cannot wrap.
            if (v > Data.size() - extra) throw EExcelException(ErrLoadingEscher);
            // The shape's name; a picture built here carries its file name
            // in the picture-name property instead.
            const std::uint16_t id = w & 0x3FFF;
            // Property 0x380 wins over 0x105 in either order: found first, it blocks the other;
            // found second, it overwrites it.
            if ((id == 0x380 || (id == 0x105 && !hasShapeName)) && v >= 2) {
                // The length covers 16-bit characters and a closing zero: 10 bytes make 10 / 2 - 1
                // = 4 characters.
                const std::size_t chars = v / 2 - 1;
                FShapeName.resize(chars);
                for (std::size_t c = 0; c < chars; ++c)
                    FShapeName[c] = static_cast<char16_t>(GetWord(Data.data(), extra + 2 * c));
                hasShapeName = id == 0x380;
            }
            // Moves on for every complex property, used or not, as their data lies one behind
            // another.
            extra += v;
        }
    }
}

void TEscherOPTRecord::SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const {
    if (!Loaded()) throw EExcelException(ErrEscherNotLoaded);
    // Pointers and offsets are filled side by side; the loop below pairs them by index.
    if (FBlipPtr.size() != FBlipPos.size()) throw EExcelException(ErrInternal);
    // The positions are patched in a copy because saving must not change the record. Those in Data
    // itself may be out of date.
    std::vector<std::uint8_t> data = Data;
    // Picture positions change as the store changes: they are written anew.
    for (std::size_t i = 0; i < FBlipPtr.size(); ++i) {
        const TEscherBSERecord* e = FBlipPtr[i];
        // Looks up the entry's present index, which is written one higher, as positions count from
        // 1. An entry in no store uses the number from the last NumberEntries.
        const std::ptrdiff_t pos = e->FParent ? e->FParent->ContainedRecords().IndexOf(e) : -1;
        SetCardinal(data.data(), FBlipPos[i], static_cast<std::uint32_t>(pos >= 0 ? pos + 1 : e->BStorePos));
    }
    SaveHeader(DataStream, Breaks);
    WriteEscherBytes(DataStream, Breaks, data.data(), data.size());
}

// Sets FBuilt but leaves AfterCreate to the caller, who may have to patch the data first.
std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::Build(std::uint16_t aPre, std::vector<std::uint8_t> aData,
                                                          TEscherContainerRecord* aParent,
                                                          TEscherDwgGroupCache* aDwgGroupCache,
                                                          TEscherDwgCache* aDwgCache) {
    auto r = std::make_unique<TEscherOPTRecord>(
        TEscherRecordHeader{aPre, EscherOPT, static_cast<std::int32_t>(aData.size())}, aDwgGroupCache, aDwgCache,
        aParent);
    r->Data = std::move(aData);
    r->LoadedDataSize = r->TotalDataSize;
    r->FBuilt = true;
    return r;
}

namespace {

struct TProp {
    std::uint16_t Id;
    std::uint32_t Value;
};

// Lays the properties out in the order given, 6 bytes each. Their number must match the upper 12
// bits of the Pre word passed to Build: four properties go with 0x43, nine with 0x93, three with
// 0x33.
std::vector<std::uint8_t> PropTable(std::initializer_list<TProp> props) {
    std::vector<std::uint8_t> d(6 * props.size());
    std::size_t i = 0;
    for (const TProp& p : props) {
        SetWord(d.data(), 6 * i, p.Id);
        SetCardinal(d.data(), 6 * i + 2, p.Value);
        ++i;
    }
    return d;
}

}  // namespace

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataImg(const TPictureBlip& Pic,
                                                                      TEscherContainerRecord* aParent,
                                                                      TEscherDwgGroupCache* aDwgGroupCache,
                                                                      TEscherDwgCache* aDwgCache,
                                                                      const std::u16string& PicName) {
    // Two bytes per character and two for the closing zero: a name of 3 characters takes 8 bytes.
    const std::uint32_t nameBytes = static_cast<std::uint32_t>(2 * PicName.size() + 2);
    std::vector<std::uint8_t> d =
        PropTable({{0x4104, 0}, {0xC105, nameBytes}, {0x01BF, 0x00010000}, {0x03BF, 0x00080000}});
    const std::size_t at = d.size();
    // The zero fill also supplies the closing zero, which the loop does not write.
    d.resize(at + nameBytes, 0);
    for (std::size_t c = 0; c < PicName.size(); ++c)
        SetWord(d.data(), at + 2 * c, static_cast<std::uint16_t>(PicName[c]));
    auto r = Build(0x43, std::move(d), aParent, aDwgGroupCache, aDwgCache);
    const std::int32_t pos = r->AddBlip(Pic);
    // Offset 2 is the value of the first property, 0x4104. AddBlip counts from 0, the property
    // from 1. This has to precede AfterCreate, which would take the 0 put there at first for no
    // picture.
    SetCardinal(r->Data.data(), 2, static_cast<std::uint32_t>(pos + 1));
    r->AfterCreate();
    return r;
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataNote(TEscherContainerRecord* aParent,
                                                                       TEscherDwgGroupCache* aDwgGroupCache,
                                                                       TEscherDwgCache* aDwgCache) {
    auto r = Build(0x93,
                   PropTable({{0x0080, 0},
                              {0x00BF, 0x00080008},
                              {0x0158, 0},
                              {0x0181, 0x08000050},
                              {0x0183, 0x08000050},
                              {0x01BF, 0x00110010},
                              {0x0201, 0},
                              {0x023F, 0x00030003},
                              {0x03BF, 0x000A0002}}),
                   aParent, aDwgGroupCache, aDwgCache);
    // No property here has the picture or complex bit, so AfterCreate checks the table and
    // registers nothing.
    r->AfterCreate();
    return r;
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::CreateFromDataAutoFilter(TEscherContainerRecord* aParent,
                                                                             TEscherDwgGroupCache* aDwgGroupCache,
                                                                             TEscherDwgCache* aDwgCache) {
    auto r =
        Build(0x43, PropTable({{0x007F, 0x01040104}, {0x00BF, 0x00080008}, {0x01FF, 0x00080000}, {0x03BF, 0x00020000}}),
              aParent, aDwgGroupCache, aDwgCache);
    r->AfterCreate();
    return r;
}

std::unique_ptr<TEscherOPTRecord> TEscherOPTRecord::GroupCreateFromData(TEscherContainerRecord* aParent,
                                                                        TEscherDwgGroupCache* aDwgGroupCache,
                                                                        TEscherDwgCache* aDwgCache) {
    auto r = Build(0x33, PropTable({{0x00BF, 0x00080008}, {0x0181, 0x08000009}, {0x01C0, 0x08000040}}), aParent,
                   aDwgGroupCache, aDwgCache);
    r->AfterCreate();
    return r;
}

// Puts the picture into the store, or finds the same one there, and counts one more user. Returns
// the index from 0, valid until the store changes.
std::int32_t TEscherOPTRecord::AddBlip(const TPictureBlip& Pic) {
    if (!DwgGroupCache || !DwgGroupCache->BStore) throw EExcelException(ErrBStoreNil);
    TEscherBStoreRecord* store = DwgGroupCache->BStore;
    std::unique_ptr<TEscherBSERecord> bse = BlipToBSE(Pic, DwgGroupCache, DwgCache);
    std::size_t index = 0;
    // Inserting at the place Find returned keeps the store sorted. If the picture is there
    // already, the new entry is not needed and is freed on return.
    if (!store->ContainedRecords().Find(*bse, index)) store->ContainedRecords().Insert(index, std::move(bse));
    static_cast<TEscherBSERecord*>(store->ContainedRecords()[index])->AddRef();
    return static_cast<std::int32_t>(index);
}

void TEscherOPTRecord::ReplaceImg(const std::vector<std::uint8_t>& Pic, TXlsImgTypes PicType) {
    if (!DwgGroupCache || !DwgGroupCache->BStore) throw EExcelException(ErrBStoreNil);
    // Works on shapes with exactly one picture; with none or several it would not be clear which
    // to replace.
    if (FBlipPtr.size() != 1) throw EExcelException(ErrProcessingEscher);
    TEscherBStoreRecord* store = DwgGroupCache->BStore;
    std::unique_ptr<TEscherBSERecord> bse = GraphicToBSE(Pic, PicType, DwgGroupCache, DwgCache);
    std::size_t index = 0;
    if (!store->ContainedRecords().Find(*bse, index)) store->ContainedRecords().Insert(index, std::move(bse));
    ChangeRef(static_cast<TEscherBSERecord*>(store->ContainedRecords()[index]));
}

// Moves this record's reference to another entry of the store. Data still holds the old position,
// which SaveToStream replaces.
void TEscherOPTRecord::ChangeRef(TEscherBSERecord* aBSE) {
    if (FBlipPtr.size() != 1) throw EExcelException(ErrProcessingEscher);
    TEscherBSERecord* old = FBlipPtr[0];
    // The same picture was set again: the reference this record holds already covers it.
    if (aBSE == old) return;
    // The new entry is counted and stored before the old one is released, because Release may
    // destroy the old entry and move the others.
    aBSE->AddRef();
    FBlipPtr[0] = aBSE;
    old->Release();
}

std::vector<std::uint8_t> TEscherOPTRecord::GetImage(TXlsImgTypes& DataType) const {
    if (FBlipPtr.size() != 1) throw EExcelException(ErrProcessingEscher);
    return FBlipPtr[0]->GraphicBytes(DataType);
}

void TEscherOPTRecord::GetImageFromStream(TStream& DataStream, TXlsImgTypes& DataType) const {
    if (FBlipPtr.size() != 1) throw EExcelException(ErrProcessingEscher);
    FBlipPtr[0]->SaveGraphicToStream(DataStream, DataType);
}

// The anchor of the top-level shape this record lies in. Null when the root is a group and not a
// single shape, or the sheet has no patriarch. The const_cast is there because FindRoot is not
// const; it changes nothing.
TEscherClientAnchorRecord* TEscherOPTRecord::RootAnchor() const {
    auto* self = const_cast<TEscherOPTRecord*>(this);
    if (!Patriarch()) return nullptr;
    auto* root = dynamic_cast<TEscherSpContainerRecord*>(self->FindRoot());
    return root ? root->ClientAnchor : nullptr;
}

// Without an anchor the answer is 0, which cannot be told from the first row.
std::int32_t TEscherOPTRecord::Row() const {
    TEscherClientAnchorRecord* a = RootAnchor();
    return a ? a->Row() : 0;
}

std::int32_t TEscherOPTRecord::Col() const {
    TEscherClientAnchorRecord* a = RootAnchor();
    return a ? a->Col() : 0;
}

TClientAnchor TEscherOPTRecord::GetAnchor() const {
    TEscherClientAnchorRecord* a = RootAnchor();
    return a ? a->GetAnchor() : TClientAnchor{};
}

// Does nothing when there is no root anchor, as for a picture inside a group.
void TEscherOPTRecord::SetAnchor(const TClientAnchor& aAnchor, const TDrawingSheet* Sheet) {
    if (TEscherClientAnchorRecord* a = RootAnchor()) a->SetAnchor(aAnchor, Sheet);
}

// AfterCreate is not run for a copy, so the name, the picture pointers and their offsets are
// carried over here.
std::unique_ptr<TEscherRecord> TEscherOPTRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                          std::int32_t ColOfs, const TDrawingSheet* DestSheet) const {
    std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    auto& opt = static_cast<TEscherOPTRecord&>(*copy);
    opt.FShapeName = FShapeName;
    for (std::size_t i = 0; i < FBlipPtr.size(); ++i) {
        // The copy is one more user, and its destructor will release the entry again.
        FBlipPtr[i]->AddRef();
        opt.FBlipPtr.push_back(FBlipPtr[i]);
        opt.FBlipPos.push_back(FBlipPos[i]);
    }
    if (!FBlipPtr.empty() && DwgCache && DwgCache->Blip && NewDwgCache && NewDwgCache->Blip)
        NewDwgCache->Blip->Add(&opt);
    return copy;
}

// ---- Client anchor ----

TEscherClientAnchorRecord::TEscherClientAnchorRecord(const TEscherRecordHeader& aHeader,
                                                     TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache,
                                                     TEscherContainerRecord* aParent)
    : TEscherDataRecord(aHeader, aDwgGroupCache, aDwgCache, aParent) {
    // Entering the sheet's list lets row and column changes reach the anchor without walking the
    // tree.
    if (DwgCache && DwgCache->Anchor) DwgCache->Anchor->Add(this);
    if (auto* sp = AsParent<TEscherSpContainerRecord>(FParent)) sp->ClientAnchor = this;
}

TEscherClientAnchorRecord::~TEscherClientAnchorRecord() {
    if (KeepsCaches() && DwgCache->Anchor) DwgCache->Anchor->Remove(this);
    if (auto* sp = AsParent<TEscherSpContainerRecord>(FParent); sp && sp->ClientAnchor == this)
        sp->ClientAnchor = nullptr;
}

std::unique_ptr<TEscherClientAnchorRecord> TEscherClientAnchorRecord::CreateFromData(
    const TClientAnchor& aAnchor, const TDrawingSheet* Sheet, TEscherContainerRecord* aParent,
    TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache) {
    auto r = std::make_unique<TEscherClientAnchorRecord>(
        TEscherRecordHeader{0, EscherClientAnchor, static_cast<std::int32_t>(ClientAnchorSize)}, aDwgGroupCache,
        aDwgCache, aParent);
    r->MarkBuilt();
    // Besides the cells this saves the rectangle in pixels, when a sheet is given and the flag
    // calls for it.
    r->SetAnchor(aAnchor, Sheet);
    return r;
}

void TEscherClientAnchorRecord::AfterCreate() { NeedData(ClientAnchorSize); }

// Nine 16-bit words, 18 bytes. Data that is too short gives a default anchor instead of an error.
TClientAnchor TEscherClientAnchorRecord::GetAnchor() const {
    TClientAnchor a;
    if (Data.size() < ClientAnchorSize) return a;
    const std::uint8_t* d = Data.data();
    a.Flag = GetWord(d, 0);
    a.Col1 = GetWord(d, 2);
    a.Dx1 = GetWord(d, 4);
    a.Row1 = GetWord(d, 6);
    a.Dy1 = GetWord(d, 8);
    a.Col2 = GetWord(d, 10);
    a.Dx2 = GetWord(d, 12);
    a.Row2 = GetWord(d, 14);
    a.Dy2 = GetWord(d, 16);
    return a;
}

// Uses the same offsets as GetAnchor, so the two must be changed together. Here short data raises
// an error.
void TEscherClientAnchorRecord::Store(const TClientAnchor& a) {
    NeedData(ClientAnchorSize);
    std::uint8_t* d = Data.data();
    SetWord(d, 0, a.Flag);
    SetWord(d, 2, a.Col1);
    SetWord(d, 4, a.Dx1);
    SetWord(d, 6, a.Row1);
    SetWord(d, 8, a.Dy1);
    SetWord(d, 10, a.Col2);
    SetWord(d, 12, a.Dx2);
    SetWord(d, 14, a.Row2);
    SetWord(d, 16, a.Dy2);
}

// The saved rectangle must follow the new anchor; otherwise the next RestoreObjectCoords would
// bring back the old place or size. With a null sheet it stays as it was.
void TEscherClientAnchorRecord::SetAnchor(const TClientAnchor& aAnchor, const TDrawingSheet* Sheet) {
    Store(aAnchor);
    SaveObjectCoords(Sheet);
}

// A shape is copied with the cells if it lies wholly inside the range, ends included, and its flag
// is 0 or 2. For rows 5 to 9, an anchor from 5 to 9 qualifies and one from 5 to 10 does not.
bool TEscherClientAnchorRecord::AllowCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                                          std::int32_t LastCol) const {
    const TClientAnchor a = GetAnchor();
    const int flag = a.Flag & 3;
    return (flag == 0 || flag == 2) && a.Row1 >= FirstRow && a.Row2 <= LastRow && a.Col1 >= FirstCol &&
           a.Col2 <= LastCol;
}

bool TEscherClientAnchorRecord::IsNoteBox() const {
    // The object data sits in a sibling record of the same shape container. Until it has been
    // assigned the answer is false.
    const auto* cd = FParent ? FParent->FindRec<TEscherClientDataRecord>() : nullptr;
    return cd && cd->ClientData() && cd->ClientData()->IsNoteBox();
}

// Stricter than AllowCopy: only a shape with flag 0, whose two corners follow the cells
// separately, goes with the deleted cells. The others stay and are moved.
bool TEscherClientAnchorRecord::AllowDelete(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                                            std::int32_t LastCol) const {
    const TClientAnchor a = GetAnchor();
    return (a.Flag & 3) == 0 && a.Row1 >= FirstRow && a.Row2 <= LastRow && a.Col1 >= FirstCol && a.Col2 <= LastCol;
}

// ---- Sheet geometry ----

std::int64_t TDrawingSheet::Start(std::vector<std::int64_t>& Starts, std::int32_t Index, bool Cols) const {
    // Entry i is the left or top edge of cell i, and the list grows as far as it is asked for.
    // Sizes 64, 64, 0, 50 give 0, 64, 128, 128, 178. The sums are not computed again, so they hold
    // only while the sizes stay the same.
    if (Starts.empty()) Starts.push_back(0);
    if (Index <= 0) return 0;
    while (Starts.size() <= static_cast<std::size_t>(Index)) {
        const auto i = static_cast<std::int32_t>(Starts.size() - 1);
        // The edge of the next cell is this edge plus this cell's size; a hidden cell adds 0.
        Starts.push_back(Starts.back() + (Cols ? ColWidthHiddenIsZero(i) : RowHeightHiddenIsZero(i)));
    }
    return Starts[static_cast<std::size_t>(Index)];
}

std::int32_t TDrawingSheet::At(std::vector<std::int64_t>& Starts, std::int64_t Pos, std::int32_t Last,
                               bool Cols) const {
    // A position before the first cell gives -1, which PlaceInCell turns into the first cell.
    if (Pos < 0 || Last < 0) return -1;
    // The sums go as far as Pos or the last line, whichever comes first.
    while ((Starts.empty() || Starts.back() <= Pos) && Starts.size() <= static_cast<std::size_t>(Last))
        Start(Starts, static_cast<std::int32_t>(Starts.size()), Cols);
    // Entries beyond Last are left out, so a position past the end gives Last. Hidden cells are
    // skipped, as the last start not above Pos wins: with starts 0, 64, 128, 128, 178 position 128
    // gives cell 3, not the hidden cell 2.
    const auto end =
        Starts.begin() + static_cast<std::ptrdiff_t>(std::min(Starts.size(), static_cast<std::size_t>(Last) + 1));
    return static_cast<std::int32_t>(std::upper_bound(Starts.begin(), end, Pos) - Starts.begin()) - 1;
}

// The offset is a share of the column's width and not a pixel count: half of AnchorColUnits in a
// column 64 wide that starts at 128 gives 160. In a hidden column the offset adds nothing.
std::int32_t AnchorColToX(const TDrawingSheet& Sheet, std::int32_t Col, std::int32_t Dx) {
    std::int64_t x = Sheet.ColLeft(Col);
    x += RoundHalfEven(static_cast<double>(Dx) * Sheet.ColWidthHiddenIsZero(Col) / AnchorColUnits);
    return static_cast<std::int32_t>(x);
}

std::int32_t AnchorRowToY(const TDrawingSheet& Sheet, std::int32_t Row, std::int32_t Dy) {
    std::int64_t y = Sheet.RowTop(Row);
    y += RoundHalfEven(static_cast<double>(Dy) * Sheet.RowHeightHiddenIsZero(Row) / AnchorRowUnits);
    return static_cast<std::int32_t>(y);
}

namespace {

// The cell found for a position and the offset inside it in units.
void PlaceInCell(std::int64_t pos, std::int32_t cell, std::int64_t cellStart, std::int32_t cellSize, std::int32_t units,
                 std::uint16_t& Cell, std::uint16_t& Ofs) {
    // The position lies before the sheet: it is pulled to the start of the first cell.
    if (cell < 0) {
        Cell = 0;
        Ofs = 0;
        return;
    }
    Cell = static_cast<std::uint16_t>(cell);
    // A cell of size 0 would mean a division by zero. Otherwise the offset is the share of the
    // cell in units, capped at the full cell for positions beyond its end.
    if (cellSize == 0)
        Ofs = 0;
    else
        Ofs = static_cast<std::uint16_t>(
            std::min<std::int32_t>(RoundHalfEven(static_cast<double>(pos - cellStart) / cellSize * units), units));
}

}  // namespace

// The reverse of AnchorColToX, up to rounding. With c below 0 the sheet is not asked for a column
// that does not exist.
void AnchorXToCol(const TDrawingSheet& Sheet, std::int32_t x, std::uint16_t& Col, std::uint16_t& Dx) {
    const std::int32_t c = Sheet.ColAt(x, MaxRecordColumn);
    PlaceInCell(x, c, c < 0 ? 0 : Sheet.ColLeft(c), c < 0 ? 0 : Sheet.ColWidthHiddenIsZero(c), AnchorColUnits, Col, Dx);
}

void AnchorYToRow(const TDrawingSheet& Sheet, std::int32_t y, std::uint16_t& Row, std::uint16_t& Dy) {
    const std::int32_t r = Sheet.RowAt(y, MaxRecordRow);
    PlaceInCell(y, r, r < 0 ? 0 : Sheet.RowTop(r), r < 0 ? 0 : Sheet.RowHeightHiddenIsZero(r), AnchorRowUnits, Row, Dy);
}

// Notes the rectangle in pixels so that RestoreObjectCoords can bring it back; call it before the
// cell sizes change. Flag 0 is left out, because such a shape takes its size from the cells.
void TEscherClientAnchorRecord::SaveObjectCoords(const TDrawingSheet* Sheet) {
    if (!Sheet) return;
    const TClientAnchor a = GetAnchor();
    if ((a.Flag & 3) == 0) return;
    SaveRect.x1 = AnchorColToX(*Sheet, a.Col1, a.Dx1);
    SaveRect.x2 = AnchorColToX(*Sheet, a.Col2, a.Dx2);
    SaveRect.y1 = AnchorRowToY(*Sheet, a.Row1, a.Dy1);
    SaveRect.y2 = AnchorRowToY(*Sheet, a.Row2, a.Dy2);
}

// Works the anchor out again from the saved pixels after cells have changed. It trusts SaveRect,
// so SaveObjectCoords must have run with the earlier sizes.
void TEscherClientAnchorRecord::RestoreObjectCoords(const TDrawingSheet* Sheet) {
    if (!Sheet || Data.size() < ClientAnchorSize) return;
    TClientAnchor a = GetAnchor();
    const int flag = a.Flag & 3;
    // These flags keep the first corner in its cell and restore the size. Saved from 100 to 300,
    // with the first corner now at 120, the second goes to 320.
    if (flag == 1 || flag == 2) {
        const std::int32_t x1 = AnchorColToX(*Sheet, a.Col1, a.Dx1);
        const std::int32_t y1 = AnchorRowToY(*Sheet, a.Row1, a.Dy1);
        AnchorXToCol(*Sheet, x1 + (SaveRect.x2 - SaveRect.x1), a.Col2, a.Dx2);
        AnchorYToRow(*Sheet, y1 + (SaveRect.y2 - SaveRect.y1), a.Row2, a.Dy2);
    } else if (flag == 3) {
        // Flag 3 is fixed on the sheet: both corners go back to the saved pixels, whatever cells
        // now lie there.
        AnchorXToCol(*Sheet, SaveRect.x1, a.Col1, a.Dx1);
        AnchorXToCol(*Sheet, SaveRect.x2, a.Col2, a.Dx2);
        AnchorYToRow(*Sheet, SaveRect.y1, a.Row1, a.Dy1);
        AnchorYToRow(*Sheet, SaveRect.y2, a.Row2, a.Dy2);
    } else {
        return;
    }
    Store(a);
}

namespace {

// Moves v by c from position p, kept between p and the limit; true when the
// value fell below p (its row or column was deleted).
bool MoveValue(std::uint16_t& v, std::int32_t c, std::int32_t p, std::int32_t limit) {
    // Lines before the change stay. With p = 5 and c = -3, 10 becomes 7, 4 stays 4, and 6 would
    // become 3, so it is held at 5 and reported as deleted.
    if (v < p) return false;
    std::int32_t nv = v + c;
    bool deleted = false;
    if (nv < p) {
        nv = p;
        deleted = true;
    }
    // An insertion can push the value past the end of the grid; it stops at the last line.
    if (nv > limit) nv = limit;
    v = static_cast<std::uint16_t>(nv);
    return deleted;
}

// Moves a first and second corner together, keeping the size.
void MovePair(std::uint16_t& v1, std::uint16_t& v2, std::int32_t c, std::int32_t p, std::int32_t limit) {
    // The first corner decides for both: if it lies before the change the shape stays, even when
    // the change falls inside it.
    if (v1 < p) return;
    const std::int32_t n1 = std::clamp<std::int32_t>(v1 + c, p, limit);
    const std::int32_t delta = n1 - v1;
    // The second corner moves by what the first really moved. With p = 5 and c = -3, the pair 6
    // and 9 becomes 5 and 8, still 3 apart; the distance shrinks only when the second corner meets
    // the limit.
    v2 = static_cast<std::uint16_t>(std::clamp<std::int32_t>(v2 + delta, n1, limit));
    v1 = static_cast<std::uint16_t>(n1);
}

}  // namespace

void TEscherClientAnchorRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount,
                                                         std::int32_t aColPos, std::int32_t aColCount,
                                                         const TDrawingSheet* DestSheet, bool Forced,
                                                         const TSheetInfo& SheetInfo) {
    // The change concerns this drawing only when the sheet it happens on is the drawing's own.
    if (SheetInfo.FormulaSheet != SheetInfo.InsSheet || Data.size() < ClientAnchorSize) return;
    TClientAnchor a = GetAnchor();
    // Forced moves the shape as a whole, whatever its flag says. RestoreObjectCoords below still
    // goes by the stored flag, so a forced shape with flag 0 is left as MovePair placed it.
    const int type = Forced ? 2 : (a.Flag & 3);
    if (type == 0) {
        if (aRowCount != 0) {
            // A corner whose row was deleted moves to the first row behind the gap; its old offset
            // meant the lost row, so it starts at that row's top. The two corners move
            // independently, which stretches or shrinks the shape.
            if (MoveValue(a.Row1, aRowCount, aRowPos, MaxRecordRow)) a.Dy1 = 0;
            if (MoveValue(a.Row2, aRowCount, aRowPos, MaxRecordRow)) a.Dy2 = 0;
        }
        if (aColCount != 0) {
            if (MoveValue(a.Col1, aColCount, aColPos, MaxRecordColumn)) a.Dx1 = 0;
            if (MoveValue(a.Col2, aColCount, aColPos, MaxRecordColumn)) a.Dx2 = 0;
        }
        Store(a);
    } else if (type == 1 || type == 2) {
        if (aRowCount != 0) MovePair(a.Row1, a.Row2, aRowCount, aRowPos, MaxRecordRow);
        if (aColCount != 0) MovePair(a.Col1, a.Col2, aColCount, aColPos, MaxRecordColumn);
        // Has to come before RestoreObjectCoords, which reads the anchor from Data again.
        Store(a);
        RestoreObjectCoords(DestSheet);
    } else {
        // The cells are not shifted; the anchor is recomputed from the saved pixels. With a null
        // sheet it stays as it is.
        RestoreObjectCoords(DestSheet);
    }
}

std::unique_ptr<TEscherRecord> TEscherClientAnchorRecord::DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                                   std::int32_t ColOfs,
                                                                   const TDrawingSheet* DestSheet) const {
    std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, ColOfs, DestSheet);
    auto& anchor = static_cast<TEscherClientAnchorRecord&>(*copy);
    // The copy keeps the source's pixel rectangle. For flags 1 and 2 only its width and height
    // matter later, so the shift below does not spoil it.
    anchor.SaveRect = SaveRect;
    if (anchor.Data.size() >= ClientAnchorSize) {
        TClientAnchor a = anchor.GetAnchor();
        // The sums are cut to 16 bits, so the caller has to choose offsets that keep the copy on
        // the grid. The offsets inside the cells stay as they were.
        a.Row1 = static_cast<std::uint16_t>(a.Row1 + RowOfs);
        a.Row2 = static_cast<std::uint16_t>(a.Row2 + RowOfs);
        a.Col1 = static_cast<std::uint16_t>(a.Col1 + ColOfs);
        a.Col2 = static_cast<std::uint16_t>(a.Col2 + ColOfs);
        anchor.Store(a);
    }
    return copy;
}

}  // namespace qor
