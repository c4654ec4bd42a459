#pragma once
// Data sets, fields, data sources and data links: the record cursor that
// grids, edits and navigators read and write through. A data set keeps the
// records of its last open in memory (a static cursor), so moving to any
// record costs the same wherever it lies; writes go to the storage through
// the hooks a concrete data set implements.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"

namespace qor {

QOR_DECLARE_EXCEPTION(EDatabaseError, Exception);
// An update found a column it changes no longer holding the value it was
// read with: someone else saved the record since. Nothing was written.
QOR_DECLARE_EXCEPTION(EUpdateConflict, EDatabaseError);

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftLargeint,
    ftMemo,
    ftFmtMemo,
    ftBlob,
    ftGraphic
};

enum TFieldKind { fkData, fkLookup };

enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateState,
    deCheckBrowseMode,
    deUpdateRecord,
    // An edit holding changed values ended without being written (the data
    // set closed, dropped its records or deleted the record); info points
    // at the record's name.
    deEditDropped
};

// A position in a data set; empty when none.
using TBookmark = std::vector<std::uint8_t>;

// Bytes of a BLOB, kept apart from text so that both survive a round trip.
// The bytes never change once made; copies share them, and Shared gives
// equal bytes read by many sessions (a table's pictures) one copy.
class TBlobData {
public:
    TBlobData() = default;
    explicit TBlobData(std::string bytes);
    // The one copy of these bytes the process holds while any value uses it.
    static TBlobData Shared(std::string_view bytes);

    const std::string& Bytes() const;
    // Names these bytes without holding them: equal owners are the same
    // bytes, which never change.
    std::weak_ptr<const std::string> Identity() const { return bytes_; }
    bool operator==(const TBlobData& other) const { return Bytes() == other.Bytes(); }

private:
    std::shared_ptr<const std::string> bytes_;
};
// A stored value: null, integer, real, text or BLOB.
using TCellValue = std::variant<std::monostate, std::int64_t, double, std::string, TBlobData>;
// A stored value read where it lies, in the same order of kinds: text and
// BLOB point into the record and live as long as it is unchanged.
using TCellView = std::variant<std::monostate, std::int64_t, double, std::string_view, const TBlobData*>;

TCellView CellView(const TCellValue& value);
TCellValue CellValue(const TCellView& view);
// Same kind and same value (BLOBs by their bytes).
bool SameCell(const TCellView& a, const TCellView& b);

// The values of one record in one block of memory: a slot per value, then
// the bytes of its texts. A table of many rows is read with one allocation
// per row rather than one per text (BLOBs, rare, are held beside).
class TRecordValues {
public:
    TRecordValues() = default;
    // Nulls.
    explicit TRecordValues(std::size_t count) { Assign(std::vector<TCellView>(count)); }
    explicit TRecordValues(const std::vector<TCellView>& values) { Assign(values); }
    TRecordValues(const TRecordValues& other) { *this = other; }
    TRecordValues& operator=(const TRecordValues& other);
    TRecordValues(TRecordValues&&) noexcept = default;
    TRecordValues& operator=(TRecordValues&&) noexcept = default;

    std::size_t size() const { return count_; }
    TCellView operator[](std::size_t index) const;
    // Replaces one value: the record is written again in a new block.
    void Set(std::size_t index, const TCellView& value);
    void Set(std::size_t index, const TCellValue& value) { Set(index, CellView(value)); }
    // Keeps the first count values, adding nulls when there are fewer.
    void Resize(std::size_t count);
    // Replaces every value; the views may point into this record.
    void Assign(const std::vector<TCellView>& values);

private:
    enum TKind : std::uint32_t { kNull, kInt, kReal, kText, kBlob };
    struct TSlot {
        TKind Kind;
        std::uint32_t Size;  // of a text
        union {
            std::int64_t Int;
            double Real;
            std::uint64_t At;  // a text's offset after the slots; a BLOB's index
        };
    };
    const char* Texts() const { return reinterpret_cast<const char*>(block_.get() + count_); }

    std::unique_ptr<TSlot[]> block_;
    std::size_t count_ = 0, units_ = 0;  // values, and slots allocated
    std::vector<TBlobData> blobs_;
};

// The values of one record; Id stays with the record while the data set is
// open and makes bookmarks survive inserts and deletes elsewhere.
struct TDataRecord {
    TRecordValues Values;
    std::uint64_t Id = 0;
};

class TDataSet;
class TDataSource;

// Marks this thread as tearing data sets, sources and links down while one
// lives (their destructors open one). Teardown never writes: a pending edit
// is cancelled, never posted, and a detail table reads nothing.
class TDataTeardown {
public:
    TDataTeardown() noexcept { ++depth_; }
    ~TDataTeardown() { --depth_; }
    TDataTeardown(const TDataTeardown&) = delete;
    TDataTeardown& operator=(const TDataTeardown&) = delete;
    static bool Active() noexcept { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

// Notes the data sets that go into edit or insert on this thread while one
// lives, so that work that failed after opening an edit can cancel what it
// opened and leave no edit that nobody was shown.
class TEditWatch {
public:
    TEditWatch() noexcept : outer_(current_) { current_ = this; }
    ~TEditWatch() { current_ = outer_; }
    TEditWatch(const TEditWatch&) = delete;
    TEditWatch& operator=(const TEditWatch&) = delete;
    // Cancels each noted data set that is still in edit or insert (what a
    // cancel raises is swallowed, so that every one is tried); answers how
    // many were cancelled.
    std::size_t CancelOpened() noexcept;

private:
    friend class TDataSet;
    static void Note(TDataSet* dataSet);
    static void Forget(const TDataSet* dataSet) noexcept;
    std::vector<TDataSet*> opened_;
    TEditWatch* outer_;
    static inline thread_local TEditWatch* current_ = nullptr;
};

class TField {
public:
    TField(std::string fieldName, TFieldType dataType, int size = 0);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    const std::string& FieldName() const { return fieldName_; }
    // The column title; the field name unless set.
    const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(std::string v) { displayLabel_ = std::move(v); }
    const std::string& DisplayName() const { return DisplayLabel(); }
    TFieldType DataType() const { return dataType_; }
    // Characters of a text field; 0 for other types.
    int Size() const { return size_; }
    // Position among the data set's fields, from 0.
    int Index() const { return index_; }
    int FieldNo() const { return index_ + 1; }
    TFieldKind FieldKind() const { return kind_; }
    void SetFieldKind(TFieldKind v) { kind_ = v; }
    bool ReadOnly() const { return readOnly_ || kind_ == fkLookup; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    // Part of its table's primary key.
    bool PrimaryKey() const { return primaryKey_; }
    void SetPrimaryKey(bool v) { primaryKey_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }

    // Memo, formatted memo, BLOB and graphic fields.
    bool IsBlob() const;
    bool IsNumeric() const;

    // Values of the current record (the edited copy while editing); a closed
    // or empty data set reads as null.
    bool IsNull() const;
    std::string AsString() const;
    int AsInteger() const;
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    Variant AsVariant() const;
    // Text for display: dates and numbers by the current format settings;
    // BLOB types show their kind ("(MEMO)", "(GRAPHIC)", "(BLOB)"; in mixed
    // case when null).
    std::string DisplayText() const;
    std::string Text() const { return AsString(); }
    // The BLOB's bytes (the text of a memo).
    std::string BlobBytes() const;

    // Writing needs the data set in edit or insert state; text converts by
    // the field's type and the current format settings, and text that does
    // not convert raises EConvertError.
    void SetAsString(std::string_view v);
    void SetText(std::string_view v) { SetAsString(v); }
    void SetAsInteger(int v) { SetAsLargeInt(v); }
    void SetAsLargeInt(std::int64_t v);
    void SetAsFloat(double v);
    void SetAsDateTime(TDateTime v);
    void SetAsBoolean(bool v);
    void SetAsVariant(const Variant& v);
    void SetBlobBytes(std::string bytes);
    void Clear();

    // Lookup fields: the value of LookupResultField in the record of
    // LookupDataSet whose LookupKeyFields equal this data set's KeyFields.
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* v) { lookupDataSet_ = v; }
    const std::string& LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(std::string v) { lookupKeyFields_ = std::move(v); }
    const std::string& LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(std::string v) { lookupResultField_ = std::move(v); }
    const std::string& KeyFields() const { return keyFields_; }
    void SetKeyFields(std::string v) { keyFields_ = std::move(v); }

    // The stored value as it is (lookup fields: the looked-up value).
    TCellValue Value() const;

private:
    friend class TDataSet;
    TCellView Stored() const;
    TCellValue LookedUp() const;
    template <class Read>
    auto ReadValue(const Read& read) const;
    void Store(const TCellValue& v);
    // Stores what make converts; a value that does not convert marks the
    // field refused in the record being edited.
    template <class Make>
    void StoreConverted(const Make& make);
    [[noreturn]] void CannotConvert(std::string_view what) const;

    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    std::string displayLabel_;
    TFieldType dataType_;
    int size_;
    int index_ = -1;
    int column_ = -1;  // slot in the record, -1 for lookup fields
    TFieldKind kind_ = fkData;
    bool readOnly_ = false, required_ = false, visible_ = true, primaryKey_ = false;
    TDataSet* lookupDataSet_ = nullptr;
    std::string lookupKeyFields_, lookupResultField_, keyFields_;
};

// Describes one column the storage delivers.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool PrimaryKey = false;
};

// Why a typed value is refused when another control of its field brought
// a different one in the same request.
std::string TypedTwiceRefusal(std::string_view typed, std::string_view other);
// What the user is told when an edit holding typed values ended without
// them being written; record as TDataSet::RecordName gives it.
std::string UnsavedEditMessage(std::string_view record);

class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet& DataSet)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }

    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool v);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    // Fields of the open data set. Data fields added before opening are kept
    // across Close and are the only ones bound (persistent fields); lookup
    // fields are kept beside whatever data fields there are.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const;
    TField* FindField(std::string_view name) const;  // ignores case
    TField& FieldByName(std::string_view name) const;
    TField& AddField(std::string name, TFieldType dataType, int size = 0);
    TField& AddLookupField(std::string name, TFieldType dataType, int size, std::string keyFields,
                           TDataSet* lookupDataSet, std::string lookupKeyFields, std::string lookupResultField);

    // Navigation. Moving out of edit or insert state posts a modified record
    // first (and cancels an unmodified one).
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to distance records; answers how many it moved.
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    // While a read view is set, Eof tells whether the view lies past the
    // last shown record.
    bool Eof() const { return viewRow_ >= 0 ? viewRow_ >= ShownCount() : eof_; }
    bool IsEmpty() const { return rows_.empty(); }
    // 1-based; 0 while inserting or when empty.
    int RecNo() const;
    void SetRecNo(int value);
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // 0-based position of the current record; while inserting, the position
    // the new record takes; -1 when empty and not inserting.
    int CursorIndex() const { return state_ == dsInsert ? static_cast<int>(insertPos_) : cur_; }

    // A read view lets a control read another record's fields without moving
    // the cursor, so nothing is posted or cancelled on the way. Row counts
    // the records as shown: the record being inserted at its position, the
    // record in edit with its edited values. -1 ends the view; any move or
    // state change ends it too.
    void SetViewRow(int row) { viewRow_ = row < 0 ? -1 : row; }
    int ViewRow() const { return viewRow_; }
    // Records as shown: the stored ones and the one being inserted.
    int ShownCount() const { return RecordCount() + (state_ == dsInsert ? 1 : 0); }

    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;
    // 0 when both name the same record of this open (a record read again by
    // a reopen or Refresh is another one), else their order by position.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    void FreeBookmark(TBookmark& bookmark) const { bookmark.clear(); }
    // Moves to the first record whose fields (names joined by ';') equal the
    // value; answers whether one was found.
    bool Locate(std::string_view keyFields, const Variant& keyValue, bool caseInsensitive = false);
    // The result field of the first matching record, without moving; null
    // when none matches.
    Variant Lookup(std::string_view keyFields, const Variant& keyValue, std::string_view resultField) const;

    // Editing. Edit starts from the record as it is stored now (a change
    // saved since it was read is taken in and shown).
    void Edit();
    void Insert();
    void Append();
    // Writes the record to the storage. A failure raises EDatabaseError and
    // leaves the record in edit or insert state with its values; an update
    // that meets a change saved by someone else since the record was read
    // (EUpdateConflict) ends the edit instead, the record showing what is
    // stored now; one that finds the record deleted since (EUpdateConflict
    // too) ends the edit and drops the record, the cursor on the nearest
    // one that remains. A record holding a refused field is not written.
    void Post();
    void Cancel();
    void Delete();
    // Reads the records again; the cursor stays on its record, found by its
    // key (every plain field of a table without one), else on the nearest
    // one that remains: the next, or the last before it.
    void Refresh();
    // The current record as messages name it: its key fields' labels and
    // values ("OrderNo 5001"), else its record number ("number 3"); empty
    // for a record being inserted.
    std::string RecordName() const;
    // Ends an edit or insert: posts a modified record, cancels an unmodified
    // one (during teardown, cancels either).
    void CheckBrowseMode();
    bool Modified() const { return modified_; }
    // A control that could not take what the user typed for a field of the
    // record in edit or insert marks it (a text that does not convert marks
    // its field itself): the record is not written until the field takes a
    // value or the edit ends.
    void RefuseField(const TField& field);
    bool HasRefusedFields() const { return !refused_.empty(); }
    // The user left a refused field as the page shows it again: it holds a
    // value the user accepts, and nothing is stored.
    void AcceptField(const TField& field) { std::erase(refused_, &field); }
    // What the user typed, a round (one request) at a time: a control about
    // to store a typed value for a field of the record in edit or insert
    // notes it (`by` names the control; round 0 notes nothing). Two
    // controls of one field bringing two different values in a round leave
    // it unknown which was meant. TypedElsewhere gives what another control
    // typed for the field in the round when `value` would store something
    // else; UndoTyped puts back what the field held before the round's
    // first typed value.
    void NoteTyped(const TField& field, const void* by, std::uint64_t round);
    std::optional<std::string> TypedElsewhere(const TField& field, const void* by, std::string_view value,
                                              std::uint64_t round) const;
    void UndoTyped(TField& field, std::uint64_t round);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    virtual bool CanModify() const { return !readOnly_; }

    // While disabled, data sources hear nothing; enabling again reports one
    // data-set change when anything happened in between.
    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    TDataSetNotifyEvent AfterOpen, BeforeClose, AfterScroll, BeforePost, AfterPost, AfterCancel, AfterDelete,
        OnNewRecord;

protected:
    // Storage hooks. InternalOpen delivers the column list and the records;
    // InternalPost writes `edited` (original is null for a new record) and may
    // fill in values the storage assigned; InternalDelete removes a record.
    virtual void InternalOpen(std::vector<TFieldDef>& defs, std::vector<TDataRecord>& rows) = 0;
    virtual void InternalClose() {}
    virtual void InternalPost(const TDataRecord* original, TDataRecord& edited) = 0;
    virtual void InternalDelete(const TDataRecord& record) = 0;
    // Reads the stored values of the record again into it; false when the
    // storage no longer holds it. By default the record stays as read.
    virtual bool InternalRefetch(TDataRecord& record) {
        (void)record;
        return true;
    }

    // Forgets the records read, without a word to the storage; a pending
    // edit or insert is cancelled.
    void DropRecords();
    // Column slot of a field definition, by name; -1 when none.
    int ColumnIndex(std::string_view name) const;
    const std::vector<TFieldDef>& FieldDefs() const { return defs_; }
    void DataEvent(TDataEvent event, std::intptr_t info = 0);

private:
    friend class TField;
    friend class TDataSource;
    void DoOpen();
    void DoClose();
    void CheckActive() const;
    void CheckEditing() const;
    void CheckCanModify() const;
    void BindFields();
    int IndexOfId(std::uint64_t id, std::int64_t hint) const;
    const TDataRecord* CurrentRecord() const;
    void FieldChanged(TField& field);
    void Scrolled(int oldCur);
    void SetState(TDataSetState s);
    // Edit; reread takes in what is stored now, else the record stays as it
    // was shown (a control writing what the user typed over it).
    void BeginEdit(bool reread);
    void BeginInsert(std::size_t position);
    // The record in the cursor takes the stored values; false, the record
    // left as read, when the storage no longer holds it.
    bool Refetch();
    // Forgets the record in the cursor (the storage is not asked); the
    // cursor stays at its place, on the last record past the end.
    void DropCurrent();
    // Tells the links that an edit with changed values is about to be
    // dropped unwritten (nothing during teardown).
    void NoteEditDropped();
    // Whether two records hold the same key (every plain column without one).
    bool SameKey(const TDataRecord& a, const TDataRecord& b) const;
    bool MatchRecord(const TDataRecord& rec, const std::vector<TField*>& keys, const Variant& value,
                     bool caseInsensitive) const;
    std::vector<TField*> KeyList(std::string_view keyFields) const;

    std::string name_;
    TDataSetState state_ = dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    bool persistentFields_ = false;
    std::vector<TFieldDef> defs_;
    std::vector<TDataRecord> rows_;
    std::uint64_t nextId_ = 1;
    int cur_ = -1;
    int viewRow_ = -1;
    bool bof_ = true, eof_ = true;
    TDataRecord editBuf_;
    std::size_t insertPos_ = 0;
    bool modified_ = false;
    std::vector<const TField*> refused_;
    struct TTypedNote {
        const TField* field;
        const void* by;
        std::uint64_t round;
        TCellValue before;
    };
    std::vector<TTypedNote> typed_;
    bool readOnly_ = false;
    int disableCount_ = 0;
    bool eventWhileDisabled_ = false;
    std::vector<TDataSource*> sources_;
};

class TDataLink;

// Connects data-aware controls (through their data links) to a data set.
class TDataSource {
public:
    TDataSource();
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // Whether a control's change puts the data set into edit state.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool v) { autoEdit_ = v; }
    TDataSetState State() const { return dataSet_ && enabled_ ? dataSet_->State() : dsInactive; }
    // Puts the data set into edit state when AutoEdit allows and it browses.
    void Edit();

    std::function<void(TDataSource& Sender, TField* Field)> OnDataChange;
    std::function<void(TDataSource& Sender)> OnStateChange;

private:
    friend class TDataSet;
    friend class TDataLink;
    void Notify(TDataEvent event, std::intptr_t info);

    std::string name_;
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true, autoEdit_ = true;
    std::vector<TDataLink*> links_;
    TDataSetState lastState_ = dsInactive;
};

// The link of one data-aware control to a data source; the control derives
// from it and overrides the notifications it cares about.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* v);
    TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    // The source is enabled and its data set open.
    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // Asks the data source to enter edit state; answers whether it is editing.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    // The whole data set changed; by default a record change without field.
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // The cursor moved by distance records; by default a data-set change.
    virtual void DataSetScrolled(int Distance) {
        (void)Distance;
        DataSetChanged();
    }
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    // A field of the current record changed (Field null: the whole record).
    virtual void RecordChanged(TField* Field) { (void)Field; }
    virtual void UpdateData() {}
    // The data set ended an edit whose changed values were never written:
    // it closed, forgot its records or deleted the record. Record names it
    // (TDataSet::RecordName, as it was).
    virtual void EditDropped(const std::string& Record) { (void)Record; }

private:
    friend class TDataSource;
    void Event(TDataEvent event, std::intptr_t info);
    void UpdateState();

    TDataSource* dataSource_ = nullptr;
    bool active_ = false, editing_ = false, readOnly_ = false;
};

// Quotes an SQL identifier: double quotes around it, inner quotes doubled.
std::string QuoteIdentifier(std::string_view name);
// Field type of a declared column type ("VARCHAR(30)", "DATETIME", ...);
// size receives the character count of a text type.
TFieldType FieldTypeFromDeclared(std::string_view declared, int& size);
// Dates are stored as text "yyyy-mm-dd hh:nn:ss" (date fields without the
// time); these convert both ways.
std::string DateTimeToStorage(TDateTime value, TFieldType type);
bool TryStorageToDateTime(std::string_view text, TDateTime& value);

}  // namespace qor
