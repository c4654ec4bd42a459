#pragma once
// The drawing records of a workbook (pictures, comment boxes, filter buttons,
// charts): a tree of small typed records carried inside the BIFF drawing
// records. Records keep their bytes as read; only the fields the engine
// maintains (sizes, ids, picture positions, anchors) are read or patched.
// Records register themselves in the caches of their sheet and workbook when
// they are made and leave them when they are freed.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "spreadsheet/drawings/BaseClientData.h"
#include "spreadsheet/drawings/Md5Stream.h"
#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/BreakList.h"

namespace qor {

struct TNameRenumbering;

// ---- Ids and limits ----

inline constexpr std::uint16_t EscherDggContainer = 0xF000;
inline constexpr std::uint16_t EscherBStoreContainer = 0xF001;
inline constexpr std::uint16_t EscherDgContainer = 0xF002;
inline constexpr std::uint16_t EscherSpgrContainer = 0xF003;
inline constexpr std::uint16_t EscherSpContainer = 0xF004;
inline constexpr std::uint16_t EscherSolverContainer = 0xF005;
inline constexpr std::uint16_t EscherDgg = 0xF006;
inline constexpr std::uint16_t EscherBSE = 0xF007;
inline constexpr std::uint16_t EscherDg = 0xF008;
inline constexpr std::uint16_t EscherSpgr = 0xF009;
inline constexpr std::uint16_t EscherSp = 0xF00A;
inline constexpr std::uint16_t EscherOPT = 0xF00B;
inline constexpr std::uint16_t EscherClientTextBox = 0xF00D;
inline constexpr std::uint16_t EscherClientAnchor = 0xF010;
inline constexpr std::uint16_t EscherClientData = 0xF011;
inline constexpr std::uint16_t EscherConnectorRule = 0xF012;
inline constexpr std::uint16_t EscherAlignRule = 0xF013;
inline constexpr std::uint16_t EscherArcRule = 0xF014;
inline constexpr std::uint16_t EscherCalloutRule = 0xF017;
inline constexpr std::uint16_t EscherSplitMenuColors = 0xF11E;

// BIFF records that carry drawings.
inline constexpr std::uint16_t xlr_MSODRAWINGGROUP = 0x00EB;
inline constexpr std::uint16_t xlr_MSODRAWING = 0x00EC;
inline constexpr std::uint16_t xlr_OBJ = 0x005D;
inline constexpr std::uint16_t xlr_TXO = 0x01B6;
inline constexpr std::uint16_t xlr_IMDATA = 0x007F;
inline constexpr std::uint16_t xlr_NOTE = 0x001C;

inline constexpr std::size_t EscherHeaderSize = 8;
// Most containers nested in one another that a drawing may hold.
inline constexpr std::size_t MaxEscherDepth = 64;
// Shape ids come in clusters of this many per drawing.
inline constexpr std::uint32_t ShapeIdsPerCluster = 1024;
// Object ids of a sheet run from 1 to this.
inline constexpr std::int32_t MaxObjId = 65535;
// Anchor offsets: a column is 1024 units wide, a row 255 units high.
inline constexpr std::int32_t AnchorColUnits = 1024;
inline constexpr std::int32_t AnchorRowUnits = 255;
inline constexpr std::size_t ClientAnchorSize = 18;

// Assertion texts of the drawing layer.
inline constexpr char ErrDrawingGroupNil[] = "DrawingGroup can't be nil";
inline constexpr char ErrBStoreNil[] = "BStore can't be nil";
inline constexpr char ErrIndexOutOfRange[] = "Index out of range";
inline constexpr char TxtAlignRule[] = "Align Rule";

// ---- Value types shared with the file interface ----

// Picture types of the bytes callers pass.
enum TXlsImgTypes { xli_Emf, xli_Wmf, xli_Jpeg, xli_Png, xli_Bmp, xli_Unknown };
// How an anchored object follows its cells.
enum TBrvAnchorType { at_MoveAndResize, at_MoveAndDontResize, at_DontMoveAndDontResize };

// A picture's or comment box's place: cells (0-based inside the engine) and
// offsets in 1/1024 of a column width and 1/255 of a row height.
struct TImageProperties {
    std::int32_t Col1 = 0;
    std::int32_t dx1 = 0;
    std::int32_t Row1 = 0;
    std::int32_t dy1 = 0;
    std::int32_t Col2 = 0;
    std::int32_t dx2 = 0;
    std::int32_t Row2 = 0;
    std::int32_t dy2 = 0;
    std::u16string FileName;
};

// The stored anchor (Flag: 0 moves and resizes, 2 moves only, 3 neither).
struct TClientAnchor {
    std::uint16_t Flag = 0;
    std::uint16_t Col1 = 0;
    std::uint16_t Dx1 = 0;
    std::uint16_t Row1 = 0;
    std::uint16_t Dy1 = 0;
    std::uint16_t Col2 = 0;
    std::uint16_t Dx2 = 0;
    std::uint16_t Row2 = 0;
    std::uint16_t Dy2 = 0;
    bool operator==(const TClientAnchor&) const = default;
};

// An object's absolute place: x in column-width units, y in row-height units.
struct TAbsoluteAnchorRect {
    std::int32_t x1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y1 = 0;
    std::int32_t y2 = 0;
};

// What the drawing asks of the sheet it lies on: 0-based column widths (1/256
// of a character) and row heights (twips), hidden ones counting 0. The
// running sums of widths and heights are kept from their first use on, as
// far as asked: an object of this kind lives for one step in which the
// sheet's sizes stay as they are. A sheet may keep the sums of its rows for
// longer (RowStarts), dropping them itself where its rows change.
class TDrawingSheet {
public:
    virtual ~TDrawingSheet() = default;
    virtual std::int32_t ColWidthHiddenIsZero(std::int32_t aCol) const = 0;
    virtual std::int32_t RowHeightHiddenIsZero(std::int32_t aRow) const = 0;

    // The sum of the widths of the columns before aCol (heights of the rows
    // before aRow).
    std::int64_t ColLeft(std::int32_t aCol) const { return Start(FColStarts, aCol, true); }
    std::int64_t RowTop(std::int32_t aRow) const { return Start(RowStarts(), aRow, false); }
    // The last of the columns 0..Last (rows) that begins at or before Pos,
    // or -1 when Pos is before the first.
    std::int32_t ColAt(std::int64_t Pos, std::int32_t Last) const { return At(FColStarts, Pos, Last, true); }
    std::int32_t RowAt(std::int64_t Pos, std::int32_t Last) const { return At(RowStarts(), Pos, Last, false); }

protected:
    // Where the running sums of the row heights are kept.
    virtual std::vector<std::int64_t>& RowStarts() const { return FRowStarts; }

private:
    std::int64_t Start(std::vector<std::int64_t>& Starts, std::int32_t Index, bool Cols) const;
    std::int32_t At(std::vector<std::int64_t>& Starts, std::int64_t Pos, std::int32_t Last, bool Cols) const;
    mutable std::vector<std::int64_t> FColStarts, FRowStarts;
};

// Adapts any sheet class with GetColWidth(col, hiddenIsZero) and
// GetRowHeight(row, hiddenIsZero); one with KeptRowTops() keeps the sums of
// its row heights there.
template <class TSheetClass>
class TDrawingSheetOf : public TDrawingSheet {
public:
    explicit TDrawingSheetOf(TSheetClass* aSheet) : FSheet(aSheet) {}
    std::int32_t ColWidthHiddenIsZero(std::int32_t aCol) const override { return FSheet->GetColWidth(aCol, true); }
    std::int32_t RowHeightHiddenIsZero(std::int32_t aRow) const override { return FSheet->GetRowHeight(aRow, true); }

protected:
    std::vector<std::int64_t>& RowStarts() const override {
        if constexpr (requires(TSheetClass * s) { s->KeptRowTops(); })
            return FSheet->KeptRowTops();
        else
            return TDrawingSheet::RowStarts();
    }

private:
    TSheetClass* FSheet;
};

// ---- Header and base record ----

struct TEscherRecordHeader {
    std::uint16_t Pre = 0;
    std::uint16_t Id = 0;
    std::int32_t Size = 0;
};

class TEscherRecord;
class TEscherContainerRecord;
class TEscherSpgrContainerRecord;
class TEscherSpContainerRecord;
class TEscherSolverContainerRecord;
class TEscherBStoreRecord;
class TEscherBSERecord;
struct TPictureBlip;
class TEscherDggRecord;
class TEscherDgRecord;
class TEscherSPRecord;
class TEscherOPTRecord;
class TEscherClientAnchorRecord;
class TEscherClientDataRecord;

// Non-owning lists of the records of one kind on a sheet.
template <class T>
class TEscherCacheList {
public:
    std::size_t Count() const { return FList.size(); }
    T* operator[](std::size_t i) const { return FList[i]; }
    void Add(T* r) { FList.push_back(r); }
    void Insert(std::size_t Index, T* r) { FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(Index), r); }
    // Removes the last occurrence (records added late go first). While a
    // batch is open the record is only marked.
    void Remove(T* r) {
        if (FBatch > 0) {
            FGone.insert(r);
            return;
        }
        for (std::size_t i = FList.size(); i-- > 0;)
            if (FList[i] == r) {
                FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Freeing many shapes in a batch takes their records out in one pass
    // when the batch closes, not one search of the list per record. The
    // list is not read while a batch is open.
    void BeginBatch() { ++FBatch; }
    void EndBatch() noexcept {
        if (FBatch == 0 || --FBatch > 0 || FGone.empty()) return;
        std::erase_if(FList, [this](T* r) { return FGone.contains(r); });
        FGone.clear();
    }
    std::ptrdiff_t IndexOf(const T* r) const {
        for (std::size_t i = 0; i < FList.size(); ++i)
            if (FList[i] == r) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

protected:
    std::vector<T*> FList;

private:
    std::int32_t FBatch = 0;
    std::unordered_set<T*> FGone;
};

class TEscherAnchorCache : public TEscherCacheList<TEscherClientAnchorRecord> {
public:
    // Every anchor is moved; forced anchors move as move-but-don't-size.
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TDrawingSheet* DestSheet, const TSheetInfo& SheetInfo);
};

// Shape records, sorted by shape id on demand.
class TEscherShapeCache : public TEscherCacheList<TEscherSPRecord> {
public:
    void Add(TEscherSPRecord* r) {
        FList.push_back(r);
        FSorted = false;
    }
    void Sort();
    bool Sorted() const { return FSorted; }
    // Binary search by shape id (sorting first).
    TEscherSPRecord* Find(std::uint32_t ShapeId);

private:
    bool FSorted = true;
};

// Client-data records, with an index by object id: a sheet's notes look
// their boxes up by id at every edit.
class TEscherObjCache : public TEscherCacheList<TEscherClientDataRecord> {
public:
    void Add(TEscherClientDataRecord* r) {
        TEscherCacheList::Add(r);
        FPending.push_back(r);
    }
    void Remove(TEscherClientDataRecord* r);
    // The first object with the id that is not a text box, or none.
    TEscherClientDataRecord* Find(std::int32_t ObjId);
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void ArrangeCopySheet(const TSheetInfo& SheetInfo);
    void RenumberNames(const TNameRenumbering& Names);
    // Raise what the objects' formulas would raise in the two above.
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    void CheckCopySheet(const TSheetInfo& SheetInfo) const;

private:
    // Records take their id when their object is assigned, after they
    // joined: they wait here until a search indexes them.
    void IndexPending();
    std::vector<TEscherClientDataRecord*> FPending;
    std::unordered_map<std::int32_t, std::vector<TEscherClientDataRecord*>> FById;
    std::unordered_map<const TEscherClientDataRecord*, std::int32_t> FIdOf;
};

// Property records that show a picture: the sheet's pictures in order.
class TEscherOPTCache : public TEscherCacheList<TEscherOPTRecord> {};

// The caches of one sheet drawing.
struct TEscherDwgCache {
    // Set while the whole sheet drawing is being freed: records then skip
    // their cache upkeep.
    bool Destroying = false;
    std::int32_t MaxObjId = 0;
    TEscherDgRecord* Dg = nullptr;
    TEscherSolverContainerRecord* Solver = nullptr;
    TEscherSpgrContainerRecord* Patriarch = nullptr;
    std::unique_ptr<TEscherAnchorCache> Anchor;
    std::unique_ptr<TEscherShapeCache> Shape;
    std::unique_ptr<TEscherObjCache> Obj;
    std::unique_ptr<TEscherOPTCache> Blip;

    // Forgets everything; with MakeLists the four lists are new and empty.
    void Reset(bool MakeLists);
    bool HasLists() const { return Anchor != nullptr; }
};

// A batch open on every list of a sheet's caches for its lifetime.
class TEscherCacheBatch {
public:
    explicit TEscherCacheBatch(TEscherDwgCache* aCache);
    ~TEscherCacheBatch();
    TEscherCacheBatch(const TEscherCacheBatch&) = delete;
    TEscherCacheBatch& operator=(const TEscherCacheBatch&) = delete;

private:
    TEscherDwgCache* FCache;
};

// The caches of the workbook's drawing group.
struct TEscherDwgGroupCache {
    TEscherBStoreRecord* BStore = nullptr;
    TEscherDggRecord* Dgg = nullptr;
};

// Planning state of the first writing pass.
struct TEscherSplitState {
    // Bytes in the BIFF record being filled.
    std::int64_t NextPos = 0;
    // Bytes written in all, BIFF headers included.
    std::int64_t RealSize = 0;
    // Breaks are recorded only when there is a list.
    TBreakList* Breaks = nullptr;
    // A BIFF record that must begin before the next drawing record, or -1.
    std::int32_t NextDwg = -1;

    // Advances by n bytes, planning a CONTINUE record at each 8224 bytes.
    void Advance(std::int64_t n);
    // Starts the record of NextDwg when one is due.
    void StartRecord();
};

class TEscherRecordList {
public:
    TEscherRecordList() = default;
    ~TEscherRecordList();
    TEscherRecordList(const TEscherRecordList&) = delete;
    TEscherRecordList& operator=(const TEscherRecordList&) = delete;

    std::size_t Count() const { return FList.size(); }
    TEscherRecord* operator[](std::size_t i) const { return FList[i].get(); }
    void Add(std::unique_ptr<TEscherRecord> r);
    void Insert(std::size_t Index, std::unique_ptr<TEscherRecord> r);
    // Frees the record at Index.
    void Delete(std::size_t Index);
    std::unique_ptr<TEscherRecord> Extract(std::size_t Index);
    std::ptrdiff_t IndexOf(const TEscherRecord* r) const;
    // The same, searched from the end (a record is in a list once).
    std::ptrdiff_t LastIndexOf(const TEscherRecord* r) const;
    // Frees the records from the last to the first.
    void Clear();
    // Frees every record of the set, closing the gaps in one pass.
    void DeleteSet(const std::unordered_set<const TEscherRecord*>& Records);

    bool Sorted() const { return FSorted; }
    void Sort();
    // Sorts first when needed; true with Index at an equal record, else false
    // with Index where it would be inserted.
    bool Find(const TEscherRecord& r, std::size_t& Index);

    void SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const;
    std::int64_t TotalSizeNoSplit() const;
    // Appends a copy of every record of the source (nothing for none).
    void CopyFrom(const TEscherRecordList* Source, TEscherDwgCache* NewDwgCache, const TDrawingSheet* DestSheet,
                  std::int32_t ColOfs, std::int32_t RowOfs);

private:
    std::vector<std::unique_ptr<TEscherRecord>> FList;
    bool FSorted = true;
};

class TEscherRecord {
public:
    TEscherRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache,
                  TEscherContainerRecord* aParent);
    virtual ~TEscherRecord();
    TEscherRecord(const TEscherRecord&) = delete;
    TEscherRecord& operator=(const TEscherRecord&) = delete;

    // The virtual constructor: a record of this object's class.
    virtual std::unique_ptr<TEscherRecord> Create(const TEscherRecordHeader& aHeader,
                                                  TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache,
                                                  TEscherContainerRecord* aParent) const = 0;
    // Called once a record is complete (loaded or built).
    virtual void AfterCreate() {}
    // Continues reading at aPos of aRecord (a BIFF record or one of its
    // CONTINUE records); both advance as bytes are consumed.
    virtual void Load(const TBaseRecord*& aRecord, std::size_t& aPos) {
        (void)aRecord;
        (void)aPos;
    }
    virtual void SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const = 0;
    virtual std::int64_t TotalSizeNoSplit() const = 0;
    // A loaded size beyond the total raises "Brivant: Logical Error".
    bool Loaded() const;
    // The client-data record at the end of this record that waits for its
    // BIFF object record, or none.
    virtual TEscherClientDataRecord* WaitingClientData() { return nullptr; }
    virtual void AssignClientData(std::unique_ptr<TBaseClientData> aClientData);
    virtual void SplitRecords(TEscherSplitState& State) const;
    virtual void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                          std::int32_t aColCount, const TDrawingSheet* DestSheet, bool Forced,
                                          const TSheetInfo& SheetInfo) {
        (void)aRowPos, (void)aRowCount, (void)aColPos, (void)aColCount, (void)DestSheet, (void)Forced, (void)SheetInfo;
    }
    virtual void ClearCopiedTo() const { CopiedTo = nullptr; }
    // Ordering of sorted lists: id, then Pre, then data size.
    virtual int CompareRec(const TEscherRecord& aRecord) const;

    // A copy (nullptr for none) into the sheet cache given, moved by the
    // offsets; DestSheet gives the geometry of the destination.
    static std::unique_ptr<TEscherRecord> CopyTo(const TEscherRecord* aRecord, TEscherDwgCache* NewDwgCache,
                                                 std::int32_t RowOfs, std::int32_t ColOfs,
                                                 const TDrawingSheet* DestSheet);

    static bool IsContainer(std::uint16_t aPre) { return (aPre & 0xF) == 0xF; }
    std::uint16_t Instance() const { return static_cast<std::uint16_t>(Pre >> 4); }
    // The top-level shape that holds this record (its parent is the sheet's
    // patriarch), or none; the record itself without a sheet cache.
    TEscherRecord* FindRoot();
    TEscherSpgrContainerRecord* Patriarch() const;
    // Copies the top-level shape of this record within the sheet and returns
    // the copy of this record.
    TEscherRecord* CopyDwg(std::int32_t RowOfs, std::int32_t ColOfs, const TDrawingSheet* DestSheet);

    TEscherContainerRecord* FParent;
    TEscherDwgCache* DwgCache;
    TEscherDwgGroupCache* DwgGroupCache;
    std::uint16_t Pre;
    std::uint16_t Id;
    std::int32_t TotalDataSize;
    std::int32_t LoadedDataSize = 0;
    mutable TEscherRecord* CopiedTo = nullptr;

protected:
    virtual std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs,
                                                    std::int32_t ColOfs, const TDrawingSheet* DestSheet) const;
    // Writes the 8-byte header, with Size from TotalSizeNoSplit.
    void SaveHeader(TXlsStream& DataStream, TBreakList& Breaks) const { SaveHeader(DataStream, Breaks, Pre); }
    void SaveHeader(TXlsStream& DataStream, TBreakList& Breaks, std::uint16_t aPre) const;
    // Whether the sheet caches are kept up to date.
    bool KeepsCaches() const { return DwgCache && !DwgCache->Destroying; }
};

#define QOR_ESCHER_RECORD_CLASS(Class)                                                              \
    std::unique_ptr<::qor::TEscherRecord> Create(                                                   \
        const ::qor::TEscherRecordHeader& aHeader, ::qor::TEscherDwgGroupCache* aDwgGroupCache,     \
        ::qor::TEscherDwgCache* aDwgCache, ::qor::TEscherContainerRecord* aParent) const override { \
        return std::make_unique<Class>(aHeader, aDwgGroupCache, aDwgCache, aParent);                \
    }

// Writes bytes through the break list: a BIFF header is put wherever one is
// due. A stream already past a due position raises "Brivant: Logical Error".
void WriteEscherBytes(TXlsStream& DataStream, TBreakList& Breaks, const void* aData, std::size_t aCount);

// The record of the class its header asks for.
std::unique_ptr<TEscherRecord> CreateEscherRecord(const TEscherRecordHeader& aHeader,
                                                  TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache,
                                                  TEscherContainerRecord* aParent);
// Reads an 8-byte header across CONTINUE records.
TEscherRecordHeader ReadEscherHeader(const TBaseRecord*& aRecord, std::size_t& aPos);

// ---- Atoms and containers ----

class TEscherDataRecord : public TEscherRecord {
public:
    TEscherDataRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                      TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    QOR_ESCHER_RECORD_CLASS(TEscherDataRecord)

    void Load(const TBaseRecord*& aRecord, std::size_t& aPos) override;
    void SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const override;
    std::int64_t TotalSizeNoSplit() const override { return EscherHeaderSize + TotalDataSize; }
    void SplitRecords(TEscherSplitState& State) const override;
    int CompareRec(const TEscherRecord& aRecord) const override;

    // The data bytes: all TotalDataSize of them once loaded.
    std::vector<std::uint8_t> Data;
    // For records built in code: zero-filled data of the full size, loaded.
    void MarkBuilt();

protected:
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;
    // Raises "Error loading Escher record" unless the data has n bytes.
    void NeedData(std::size_t n) const;
};

class TEscherContainerRecord : public TEscherRecord {
public:
    TEscherContainerRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                           TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherContainerRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherContainerRecord)

    void Load(const TBaseRecord*& aRecord, std::size_t& aPos) override;
    void SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const override;
    std::int64_t TotalSizeNoSplit() const override;
    void SplitRecords(TEscherSplitState& State) const override;
    TEscherClientDataRecord* WaitingClientData() override;
    void AssignClientData(std::unique_ptr<TBaseClientData> aClientData) override;
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TDrawingSheet* DestSheet, bool Forced,
                                  const TSheetInfo& SheetInfo) override;
    void ClearCopiedTo() const override;

    TEscherRecordList& ContainedRecords() { return FContainedRecords; }
    const TEscherRecordList& ContainedRecords() const { return FContainedRecords; }
    // The last child; "Error loading Escher record" when empty.
    TEscherRecord* LastRecord() const;
    // The first direct child of the class, or none.
    template <class T>
    T* FindRec() const {
        for (std::size_t i = 0; i < FContainedRecords.Count(); ++i)
            if (T* r = dynamic_cast<T*>(FContainedRecords[i])) return r;
        return nullptr;
    }
    // Appends a complete child built in code (its parent must be this).
    void AddChild(std::unique_ptr<TEscherRecord> aRecord) { FContainedRecords.Add(std::move(aRecord)); }
    // Frees a direct child (and with it its caches).
    void RemoveChild(const TEscherRecord* aRecord);
    // Frees the direct children given, in one pass over the children and
    // over each cache list.
    void RemoveChildren(const std::vector<TEscherRecord*>& Records);

protected:
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;
    // Derived destructors free the children while they are still whole.
    void FreeChildren() { FContainedRecords.Clear(); }

    TEscherRecordList FContainedRecords;
};

// ---- Shapes, drawings and pictures ----

// 0xF003. The first one of a sheet is the patriarch.
class TEscherSpgrContainerRecord : public TEscherContainerRecord {
public:
    TEscherSpgrContainerRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                               TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherSpgrContainerRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherSpgrContainerRecord)
};

// 0xF004: one shape.
class TEscherSpContainerRecord : public TEscherContainerRecord {
public:
    using TEscherContainerRecord::TEscherContainerRecord;
    ~TEscherSpContainerRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherSpContainerRecord)

    TEscherSPRecord* SP = nullptr;
    TEscherOPTRecord* Opt = nullptr;
    TEscherClientAnchorRecord* ClientAnchor = nullptr;
    std::int32_t Row() const;
    std::int32_t Col() const;
};

// 0xF001: the workbook's pictures.
class TEscherBStoreRecord : public TEscherContainerRecord {
public:
    TEscherBStoreRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                        TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherBStoreRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherBStoreRecord)

    void SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const override;
    void SplitRecords(TEscherSplitState& State) const override;
    // 1-based positions; outside the store "Error reading Excel records.
    // File invalid".
    void AddRef(std::int32_t BlipPos);
    void Release(std::int32_t BlipPos);
    TEscherBSERecord* Entry(std::int32_t BlipPos) const;
    // Numbers the entries 1, 2, ... in list order.
    void NumberEntries() const;
};

// 0xF007: one picture of the store.
class TEscherBSERecord : public TEscherDataRecord {
public:
    using TEscherDataRecord::TEscherDataRecord;
    QOR_ESCHER_RECORD_CLASS(TEscherBSERecord)

    void AfterCreate() override;
    // Orders by data size, then by the digest.
    int CompareRec(const TEscherRecord& aRecord) const override;

    void AddRef();
    // Down by one; at 0 the entry leaves the store and is freed.
    void Release();
    std::uint32_t References() const { return FReferences; }
    // A picture loaded with a count below its real users is lifted.
    void NoteLoadedReference();
    // Fills the record from the entry header, blip header and blip data.
    void CopyFromData(const std::uint8_t* BSEHeader36, const std::uint8_t* BlipHeader8,
                      const std::vector<std::uint8_t>& BlipData);
    // The picture's bytes and type.
    void SaveGraphicToStream(TStream& DataStream, TXlsImgTypes& DataType) const;
    std::vector<std::uint8_t> GraphicBytes(TXlsImgTypes& DataType) const;
    std::uint8_t BlipType() const { return Data.empty() ? 0 : Data[0]; }

    mutable std::int32_t BStorePos = 0;

private:
    void StoreReferences();
    std::uint32_t FReferences = 0;
    std::uint32_t FLoadedUsers = 0;
};

// 0xF006: the workbook's shape-id bookkeeping.
class TEscherDggRecord : public TEscherDataRecord {
public:
    TEscherDggRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                     TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherDggRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherDggRecord)
    static std::unique_ptr<TEscherDggRecord> CreateFromData(TEscherDwgGroupCache* aDwgGroupCache,
                                                            TEscherContainerRecord* aParent);
    void AfterCreate() override;

    std::uint32_t MaxShapeId() const;
    std::uint32_t FIDclCount() const;
    std::uint32_t ShapesSaved() const;
    std::uint32_t DwgSaved() const;
    std::size_t ClusterCount() const { return Data.size() < 16 ? 0 : (Data.size() - 16) / 8; }
    std::uint32_t ClusterDg(std::size_t k) const { return GetCardinal(Data.data(), 16 + 8 * k); }
    std::uint32_t ClusterUsed(std::size_t k) const { return GetCardinal(Data.data(), 20 + 8 * k); }

    void GetNewDgIdAndCluster(std::uint32_t& DgId, std::uint32_t& FirstShapeId);
    void AddNewCluster(std::uint32_t DgId, std::uint32_t& FirstShapeId, std::uint32_t ShapeCount);
    void DestroyClusters(std::uint32_t DgId);
    std::uint32_t AddImage(std::uint32_t DgId, std::uint32_t LastShapeId);
    void RemoveImage();
    void AddDwg();

private:
    std::size_t AppendCluster();
    void SetField(std::size_t Pos, std::uint32_t v) { SetCardinal(Data.data(), Pos, v); }
};

// 0xF008: one sheet's drawing; the instance is the drawing id.
class TEscherDgRecord : public TEscherDataRecord {
public:
    TEscherDgRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                    TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherDgRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherDgRecord)
    static std::unique_ptr<TEscherDgRecord> CreateFromData(std::uint32_t ShapeCount, TEscherContainerRecord* aParent,
                                                           TEscherDwgGroupCache* aDwgGroupCache,
                                                           TEscherDwgCache* aDwgCache, std::uint32_t FirstShapeId,
                                                           std::uint32_t DgId);
    void AfterCreate() override;

    std::uint32_t ShapeCount() const { return Data.size() >= 8 ? GetCardinal(Data.data(), 0) : 0; }
    std::uint32_t MaxSpId() const { return Data.size() >= 8 ? GetCardinal(Data.data(), 4) : 0; }
    std::uint32_t IncMaxShapeId();
    void DecShapeCount();

protected:
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;
};

// 0xF00A: shape id and flags.
class TEscherSPRecord : public TEscherDataRecord {
public:
    TEscherSPRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                    TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherSPRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherSPRecord)
    static std::unique_ptr<TEscherSPRecord> CreateFromData(std::uint16_t aPre, TEscherContainerRecord* aParent,
                                                           TEscherDwgGroupCache* aDwgGroupCache,
                                                           TEscherDwgCache* aDwgCache, std::uint32_t Flags,
                                                           std::uint32_t aShapeId);
    void AfterCreate() override;

    std::uint32_t ShapeId() const { return Data.size() >= 4 ? GetCardinal(Data.data(), 0) : 0; }
    std::uint32_t Flags() const { return Data.size() >= 8 ? GetCardinal(Data.data(), 4) : 0; }

protected:
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;
};

// 0xF00B: shape properties; some name a picture of the store.
class TEscherOPTRecord : public TEscherDataRecord {
public:
    TEscherOPTRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                     TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherOPTRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherOPTRecord)

    static std::unique_ptr<TEscherOPTRecord> CreateFromDataImg(const TPictureBlip& Pic, TEscherContainerRecord* aParent,
                                                               TEscherDwgGroupCache* aDwgGroupCache,
                                                               TEscherDwgCache* aDwgCache,
                                                               const std::u16string& PicName);
    static std::unique_ptr<TEscherOPTRecord> CreateFromDataNote(TEscherContainerRecord* aParent,
                                                                TEscherDwgGroupCache* aDwgGroupCache,
                                                                TEscherDwgCache* aDwgCache);
    static std::unique_ptr<TEscherOPTRecord> CreateFromDataAutoFilter(TEscherContainerRecord* aParent,
                                                                      TEscherDwgGroupCache* aDwgGroupCache,
                                                                      TEscherDwgCache* aDwgCache);
    static std::unique_ptr<TEscherOPTRecord> GroupCreateFromData(TEscherContainerRecord* aParent,
                                                                 TEscherDwgGroupCache* aDwgGroupCache,
                                                                 TEscherDwgCache* aDwgCache);

    // Reads the property table: picture references and the shape name.
    void AfterCreate() override;
    void SaveToStream(TXlsStream& DataStream, TBreakList& Breaks) const override;

    // The 0-based store position of the picture entry used (added or found).
    std::int32_t AddBlip(const TPictureBlip& Pic);
    void ReplaceImg(const std::vector<std::uint8_t>& Pic, TXlsImgTypes PicType);
    void ChangeRef(TEscherBSERecord* aBSE);
    void GetImageFromStream(TStream& DataStream, TXlsImgTypes& DataType) const;
    std::vector<std::uint8_t> GetImage(TXlsImgTypes& DataType) const;

    std::int32_t Row() const;
    std::int32_t Col() const;
    TClientAnchor GetAnchor() const;
    void SetAnchor(const TClientAnchor& aAnchor, const TDrawingSheet* Sheet);
    const std::u16string& GetShapeName() const { return FShapeName; }
    const std::vector<TEscherBSERecord*>& BlipPtr() const { return FBlipPtr; }

protected:
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;

private:
    static std::unique_ptr<TEscherOPTRecord> Build(std::uint16_t aPre, std::vector<std::uint8_t> aData,
                                                   TEscherContainerRecord* aParent,
                                                   TEscherDwgGroupCache* aDwgGroupCache, TEscherDwgCache* aDwgCache);
    TEscherClientAnchorRecord* RootAnchor() const;
    void ReleaseBlips();

    std::vector<TEscherBSERecord*> FBlipPtr;
    std::vector<std::size_t> FBlipPos;
    std::u16string FShapeName;
    // Built in code: its references were counted when they were made.
    bool FBuilt = false;
};

// 0xF010: where a shape lies on the cells.
class TEscherClientAnchorRecord : public TEscherDataRecord {
public:
    TEscherClientAnchorRecord(const TEscherRecordHeader& aHeader, TEscherDwgGroupCache* aDwgGroupCache,
                              TEscherDwgCache* aDwgCache, TEscherContainerRecord* aParent);
    ~TEscherClientAnchorRecord() override;
    QOR_ESCHER_RECORD_CLASS(TEscherClientAnchorRecord)
    static std::unique_ptr<TEscherClientAnchorRecord> CreateFromData(const TClientAnchor& aAnchor,
                                                                     const TDrawingSheet* Sheet,
                                                                     TEscherContainerRecord* aParent,
                                                                     TEscherDwgGroupCache* aDwgGroupCache,
                                                                     TEscherDwgCache* aDwgCache);
    void AfterCreate() override;

    TClientAnchor GetAnchor() const;
    void SetAnchor(const TClientAnchor& aAnchor, const TDrawingSheet* Sheet);
    std::int32_t Row() const { return GetAnchor().Row1; }
    std::int32_t Col() const { return GetAnchor().Col1; }
    bool AllowCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol, std::int32_t LastCol) const;
    bool AllowDelete(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol, std::int32_t LastCol) const;
    // The anchor of a note's comment box, which its note moves, copies and
    // deletes: the drawing's own row and column edits leave it alone.
    bool IsNoteBox() const;
    void SaveObjectCoords(const TDrawingSheet* Sheet);
    void RestoreObjectCoords(const TDrawingSheet* Sheet);
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TDrawingSheet* DestSheet, bool Forced,
                                  const TSheetInfo& SheetInfo) override;

    TAbsoluteAnchorRect SaveRect;

protected:
    std::unique_ptr<TEscherRecord> DoCopyTo(TEscherDwgCache* NewDwgCache, std::int32_t RowOfs, std::int32_t ColOfs,
                                            const TDrawingSheet* DestSheet) const override;

private:
    void Store(const TClientAnchor& a);
};

// Absolute positions of anchor corners (exposed for the sheet and tests).
std::int32_t AnchorColToX(const TDrawingSheet& Sheet, std::int32_t Col, std::int32_t Dx);
std::int32_t AnchorRowToY(const TDrawingSheet& Sheet, std::int32_t Row, std::int32_t Dy);
void AnchorXToCol(const TDrawingSheet& Sheet, std::int32_t x, std::uint16_t& Col, std::uint16_t& Dx);
void AnchorYToRow(const TDrawingSheet& Sheet, std::int32_t y, std::uint16_t& Row, std::uint16_t& Dy);

}  // namespace qor
