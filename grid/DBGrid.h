#pragma once
// The data-bound grid: one row per record of a data set, one column per
// field named by the column's DataField. It keeps no copy of the data: every
// render reads the data set anew (through a read view while a record is in
// edit or insert, so drawing never posts or ends it), and editing goes
// through the data set's own edit, insert, post and cancel.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/Grid.h"
#include "platform/data/DB.h"
#include "platform/web/IWServerController.h"

namespace qor {

class TQorDBWebGridColumn : public TQorWebGridColumn {
public:
    using TQorWebGridColumn::TQorWebGridColumn;
    std::string ClassName() const override { return "TQorDBWebGridColumn"; }
    // The base copy, then the field names.
    void Assign(const TQorWebGridColumn& source) override;

    const std::string& DataField() const { return FDataField; }
    void SetDataField(std::string v) {
        FDataField = std::move(v);
        Changed();
    }
    // Field whose display text a link column shows.
    const std::string& URLTextField() const { return FURLTextField; }
    void SetURLTextField(std::string v) {
        FURLTextField = std::move(v);
        Changed();
    }

private:
    std::string FDataField, FURLTextField;
};

class TQorDBWebGridColumns : public TQorWebGridColumns {
public:
    using TQorWebGridColumns::TQorWebGridColumns;
    TQorDBWebGridColumn* Add() { return static_cast<TQorDBWebGridColumn*>(TQorWebGridColumns::Add()); }
    TQorDBWebGridColumn* AddDefault() { return static_cast<TQorDBWebGridColumn*>(TQorWebGridColumns::AddDefault()); }
    TQorDBWebGridColumn* Items(int index) const {
        return static_cast<TQorDBWebGridColumn*>(TQorWebGridColumns::Items(index));
    }
    TQorDBWebGridColumn& operator[](int index) const { return *Items(index); }

protected:
    std::unique_ptr<TQorWebGridColumn> NewItem() override { return std::make_unique<TQorDBWebGridColumn>(this); }
};

class TQorCustomDBAdvWebGrid;

// Marks the grid for the next reply when the data set scrolls, and for a
// reply with every visible cell when the record or the data changes.
class TQorQVOGridDataLink : public TDataLink {
public:
    explicit TQorQVOGridDataLink(TQorCustomDBAdvWebGrid* grid) : FIWControl(grid) {}
    bool IsRecordChanged() const { return FIsRecordChanged; }
    void SetRecordChanged(bool v) { FIsRecordChanged = v; }

protected:
    void ActiveChanged() override;
    void DataSetScrolled(int Distance) override;
    void DataSetChanged() override;
    void RecordChanged(TField* Field) override;
    void EditingChanged() override;
    void EditDropped(const std::string& Record) override;

private:
    TQorCustomDBAdvWebGrid* FIWControl;
    bool FIsRecordChanged = false;
};

class TQorCustomDBAdvWebGrid : public TQorCustomWebGrid {
public:
    using TIWDBGridTemplateEvent =
        std::function<void(TQorCustomWebGrid& Sender, int ColumnIndex, int RowIndex, std::string& DBField)>;

    TQorCustomDBAdvWebGrid();
    ~TQorCustomDBAdvWebGrid() override;

    TQorDBWebGridColumns& Columns() { return static_cast<TQorDBWebGridColumns&>(*FColumns); }
    const TQorDBWebGridColumns& Columns() const { return static_cast<const TQorDBWebGridColumns&>(*FColumns); }

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    // Stores the source and adds the field columns when AutoAddAllFields.
    void SetDataSource(TDataSource* v);
    // The source of the grid shown in detail rows.
    TDataSource* DetailSource() const { return FDetailLink.DataSource(); }
    void SetDetailSource(TDataSource* v) { FDetailLink.SetDataSource(v); }
    bool AutoAddAllFields() const { return FAutoAddAllFields; }
    void SetAutoAddAllFields(bool v) { FAutoAddAllFields = v; }
    // Show RowCount rows even when the data set holds fewer or is closed.
    bool ShowRowsAlways() const { return FShowRowsAlways; }
    void SetShowRowsAlways(bool v) {
        FShowRowsAlways = v;
        Invalidate();
    }
    TIWDBGridTemplateEvent OnTemplateData;

    // The source is set, has a data set, and the data set is open.
    bool IsDataSetActive() const;
    // The detail source's data set holds a record in edit or insert.
    bool DetailPending() const;
    // Keeps the row states (open detail rows, dynamic edits) with their
    // records while a new record is drawn among them: they move down one
    // when an insert starts, and back when it is cancelled (a posted record
    // stays where it was inserted).
    void FollowInsert();
    TDataSet* DataSet() const { return FDataLink.DataSet(); }
    // The display text of a column in record RowOffset + ARow; the cursor
    // does not move.
    std::string GetRecordCellData(int ACol, int ARow);
    // 0-based index of the current record (the new record's while inserting).
    int GetRecordIndex() const;
    // Adds or reuses a normal column for every field of the data set.
    void AddAllFieldColumns();

    // ---- What cells show -------------------------------------------------------
    // The template with every "(#name)" replaced by the field's value (field
    // names ignore case); "[name]" when no open data set is given.
    std::string ExpandTemplate(int ACol, int ARow, TDataSet* ADataSet, const std::string& ATemplate);
    // The picture of a graphic field written to a new file of the session's
    // cache: its bare file name (empty when none was written) and size (0
    // when not known). A picture the decoders refuse raises EInvalidGraphic.
    std::string BlobToImageFile(const TField& AField, int& AWidth, int& AHeight);
    std::string PopupImageTag(int ACol, const std::string& AFile, int AWidth, int AHeight);

    // ---- The cell interface ------------------------------------------------------
    void GetCellData(int ACol, int ARow, std::string& AValue) override;
    void SetCellData(int ACol, int ARow, const std::string& AValue, bool AForce) override;
    // The editor's rules, with the field's type deciding numbers and dates.
    TCellValueRules CellValueRules(int ACol, int APageRow) override;
    void EditedCellRefused(int ACol) override;
    std::string CellValueRefusal(int ACol, int APageRow, const std::string& Value) override;
    std::unique_ptr<TIPicture> GetCellPicture(int ACol, int ARow) override;
    void GetURLText(int ACol, int ARow, const std::string& AText, std::string& AResult) override;
    void GetCellDetail(int ACol, int ARow, std::string& AValue) override;
    void GetCellEditValue(int ACol, const std::string& AValue, std::string& AResult) override;
    void StateValueDrawn(int ACol, const std::string& AValue) override;
    const std::string* DrawnStateValue(int ACol) const override;
    void UntouchedCellPosted(int ACol) override;
    bool EditRowUnsaved() const override;
    // The record in edit or insert no longer holds what its row was drawn
    // with once its edit ends.
    void ForgetDrawnRow() { FDrawnRow = {}; }
    void GetComboOptions(int ACol, const std::string& AValue, std::string& AResult, std::string* ADrawn) override;
    int ComboOptionCount(int ACol) override;
    void GetColumnTitle(int ACol, std::string& AResult) override;
    TQorGridState GetGridState() override;
    void GetPagingInfo(int& ATotalRows, int& ARowOffset, int& AActiveRowInPage) override;
    int GetActiveRowInPage() override;
    void SaveRenderPosition() override;
    void RestoreRenderPosition() override;
    void PrepareDetailGrid(TQorCustomWebGrid* AGrid) override;
    bool BeginRender() override;
    void EndRender() override;
    void BeginEditRow() override;
    void CancelEditRow() override;
    bool PostEditRow(bool AForce) override;
    bool PostFindsNoEdit() override;
    void PostHiddenEdit() override;
    void InsertRow() override;
    void OpenNode(int ARow) override;
    void CloseNode(int ARow) override { TQorCustomWebGrid::CloseNode(ARow); }
    void GotoRow(int ARow) override;
    void ViewRecord(int ARow) override;
    bool NextRecord() override;
    bool IsDataBound() override { return true; }
    int DataRowCount() const override;
    std::unique_ptr<TQorWebGridColumns> CreateColumns() override;
    int GetVersionNr() override { return kGridVersionNr; }
    std::string GetVersionString() override { return GridVersionString(kGridVersionNr); }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;

private:
    // The lookup field whose data set lists a combo column's options, or
    // nullptr when the column's own items do.
    const TField* LookupComboField(int ACol);
    // Calls Option(key, result) for each complete record of the lookup data
    // set, leaving its position as it was.
    void ForEachLookupOption(const TField& Field,
                             const std::function<void(const std::string&, const std::string&)>& Option);

    // The field a column stores into (a lookup column's key field), or
    // nullptr.
    TField* StoredField(int ACol);

    // The values the row of the current record gave the hidden state when
    // last drawn, and which record in which state that was.
    struct TDrawnRow {
        TDataSetState State = dsInactive;
        int Index = -1;
        TBookmark Mark;
        std::vector<std::string> Values;
        std::vector<bool> Known;
    };
    TDrawnRow FDrawnRow;
    // Picture files (in the session's cache folder) made from graphic
    // fields' bytes, by the bytes' digest, the latest last: a grid drawn
    // again with the same bytes decodes and encodes nothing. The bytes last
    // seen with a file are known by their identity too, so that a record
    // drawn again costs no pass over its bytes.
    struct TPictureFile {
        TSha256Digest Digest{};
        std::weak_ptr<const std::string> Bytes;
        std::string File;
        int Width = 0, Height = 0;
    };
    std::deque<TPictureFile> FPictureFiles;
    // The record the browser's edit of the grid belongs to, from when the
    // grid starts or draws it: what is typed there goes into that record or
    // nowhere. A close, reopen, re-query or move of the data set under the
    // edit (by a callback, page code or another control) ends it.
    struct TEditOwner {
        bool Held = false;
        bool Insert = false;
        TBookmark Mark;
        int PageRow = 0;
        std::string Record;  // as messages name it
    };
    TEditOwner FEditOwner;
    void HoldEdit();
    bool EditLeftUnder() const;
    void EndEditLeftUnder();
    TQorQVOGridDataLink FDataLink{this};
    TDataLink FDetailLink;
    TBookmark FBookMark, FDetailBookMark;
    TDataSetState FDetailState = dsBrowse;
    int FDetailRow = 0;
    // Where the record being inserted is drawn and how many records there
    // were before it; -1 when no insert is under way.
    int FInsertRow = -1;
    int FCountBeforeInsert = 0;
    bool FAutoAddAllFields = false;
    bool FShowRowsAlways = false;
    bool FControlsDisabled = false;
};

class TQorDBAdvWebGrid : public TQorCustomDBAdvWebGrid {
public:
    TQorDBAdvWebGrid() = default;
};

// The data-bound grid used inside another grid's detail rows.
class TQorDBAdvDetailWebGrid : public TQorCustomDBAdvWebGrid {
public:
    TQorDBAdvDetailWebGrid() { FIsDetail = true; }
    int FullHeight() const { return FFullHeight; }
    void SetFullHeight(int v) { FFullHeight = v; }
};

}  // namespace qor
