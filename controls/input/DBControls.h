#pragma once
// Data-aware date picker and advanced edit: each shows one field of the
// current record of a data source and writes the posted value back into it.
// The helpers here are shared with the data-aware spin edit.
#include <memory>
#include <string>

#include "controls/input/Calendar.h"
#include "controls/input/SmallControls.h"
#include "foundation/Common.h"
#include "platform/data/DB.h"

namespace qor {

// The data set is in edit or insert state.
bool InEditMode(const TDataSet* DataSet);
// A data source with an open data set.
bool DataSourceActive(const TDataSource* DataSource);
// With an active data source and a field name, Field becomes the data set's
// field of that name (an unknown name raises the data set's error) and the
// answer is true; otherwise false and Field is left alone.
bool GetDataField(const TDataSource* DataSource, const std::string& DataField, TField*& Field);

// The date picker's data link: scrolling or a record change invalidates the
// picker.
class TQorQVODatePickerDataLink : public TQorQVODataLink {
public:
    explicit TQorQVODatePickerDataLink(TIWControl* ADatePicker) : TQorQVODataLink(ADatePicker) {}
};

// What the data-aware controls hold beside their base: the data link (owned;
// it points at the data source, which is not), the field name and whether
// editing follows the data set's state.
class TQorDBBinding {
public:
    explicit TQorDBBinding(std::unique_ptr<TQorQVODataLink> Link) : FDataLink(std::move(Link)) {}

    bool AutoEditable() const { return FAutoEditable; }
    void SetAutoEditable(bool Value) { FAutoEditable = Value; }
    const std::string& DataField() const { return FDataField; }
    void SetDataField(std::string Value) { FDataField = std::move(Value); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
    TQorQVODataLink& DataLink() const { return *FDataLink; }
    TDataSet* DataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }
    bool Field(TField*& F) const { return GetDataField(DataSource(), FDataField, F); }
    // Whether what the control posts may go into the field: it was shown
    // editable and, when editing follows the data set, that edit still runs.
    // Otherwise the text is stale or forged: an edit that ended since
    // (posted, cancelled, or ended by an update another session's change
    // refused, the record taking the stored values) takes nothing typed
    // into it afterwards, before the control shows the record again.
    bool TakesPosted(bool Editable) const;
    // Notes the record the control shows as it is drawn, with Shown, its
    // text as its box posts it back: what is typed into it belongs to that
    // record, and goes into no other (the data set closed, reopened or moved
    // since takes none of it). Async: drawn into a callback's reply; a
    // request the page queued before taking it still carries the fields
    // drawn before, so an edit drawn then and ended since is kept for them.
    void NoteDrawn(bool Async, std::string_view Shown);
    // A text as the control's one-line box posts it back untouched: without
    // what the page cannot hold (C0 controls but tab) and without line
    // breaks.
    static std::string AsBoxPosts(std::string_view Shown);
    // The box holds what it posted, taken or not, until it is drawn again:
    // posted again, it is no new change.
    void NoteHeld(std::string_view Posted) { FDrawnShown = Posted; }
    // Writes a posted text into the field when it may (TakesPosted), the
    // user changed it (it is not the text the control was drawn with as a
    // one-line box gives it back, AsBoxPosts: another control of the same
    // field may have taken what was typed there) and the field shows another
    // one (its display text, or its edit text): the data source is asked to
    // edit first. An emptied key of a stored record
    // is refused ("a value is required"), the field marked.
    void StoreText(bool Editable, const std::string& Drawn, const std::string& Text, bool ByDisplayText) const;
    // Tells the user that what was typed into the control was not saved:
    // it was drawn editable in an edit that has ended since (the record
    // posted, cancelled, left, closed or read again under it). Changed
    // tells whether the posted value is not the one it was drawn with.
    void ReportTypedAfterEditEnded(bool Editable, bool Changed) const;
    // Whether a control posted back what it was last drawn with (Drawn
    // before its first draw) as its one-line box gives it (AsBoxPosts):
    // untouched by the user, so nothing is
    // converted, checked or stored, and a field of the record in edit that
    // refused a value holds one the user accepts. Each data-aware control
    // asks this first, before reading the posted text.
    bool Untouched(bool Editable, const std::string& Drawn, const std::string& Posted) const;
    // The script that tells the page, as the control is drawn with its box
    // of id Id, what the field holds saved: while an edit holds a value the
    // box was not first drawn with in that edit, the box counts as typed
    // against that first value (the edit is lost if the page is left). In a
    // reply (Async), a box drawn over another record or another state than
    // before shows what the server holds over keys typed since the request
    // left. Empty when there is nothing to tell.
    std::string DrawnScript(std::string_view Id, bool Async) const;
    // How messages name the control: Named when the page labelled it
    // (Labelled), else the bound field's display label as the data set
    // gives it ("Species No"), else Named.
    std::string NameOf(bool Labelled, std::string Named) const;

private:
    bool OnDrawnRecord() const;
    std::unique_ptr<TQorQVODataLink> FDataLink;
    std::string FDataField;
    bool FAutoEditable = true;
    // The record last drawn (none before the first draw).
    bool FEverDrawn = false, FDrawn = false, FDrawnInsert = false, FDrawnEditing = false;
    TBookmark FDrawnMark;
    std::string FDrawnRecord;  // as messages name it
    // As the box posts it back untouched (AsBoxPosts).
    std::string FDrawnShown;
    // As it was first drawn in the edit (or browse) that the last draw
    // showed, and whether that draw showed another record or state.
    std::string FSavedShown;
    bool FDrawnAnew = true;
    // The last edit drawn that a callback's reply found ended, until the
    // page is drawn anew.
    bool FEnded = false;
    std::string FEndedRecord, FEndedShown;
};

// Adds the binding's DrawnScript for the box of id Id to the page's start-up
// code, or to a reply's scripts (Async).
void AddDrawnScript(TIWBaseHTMLComponentContext& AContext, const TQorDBBinding& Binding, std::string_view Id,
                    bool Async);

// The binding's properties, as a data-aware control publishes them.
#define QOR_DB_BINDING_PROPERTIES                                                     \
    bool AutoEditable() const { return FBinding.AutoEditable(); }                     \
    void SetAutoEditable(bool Value) { FBinding.SetAutoEditable(Value); }             \
    const std::string& DataField() const { return FBinding.DataField(); }             \
    void SetDataField(std::string Value) { FBinding.SetDataField(std::move(Value)); } \
    TDataSource* DataSource() const { return FBinding.DataSource(); }                 \
    void SetDataSource(TDataSource* Value) { FBinding.SetDataSource(Value); }

// A date picker bound to a date field. A null field shows no date (today
// with NullIsToday); the time of day of the stored value survives a change
// of the date. Without an active data set the picker turns disabled and
// stays so until Enabled is set again.
class TQorDBDatePicker : public TQorDatePicker {
public:
    TQorDBDatePicker();
    QOR_DB_BINDING_PROPERTIES

    // The field's value read at the last render (0 before any).
    TDateTime FieldDateTime() const { return FDateTime; }
    std::string DisplayName() const override {
        return FBinding.NameOf(!FieldLabel().empty(), TQorDatePicker::DisplayName());
    }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // Writes the posted date into the field when the picker is enabled and
    // editable and the date differs by day from the one it was drawn with
    // and from the field's: the day as typed (before 1900 and the zero day
    // too) with the stored time of day; an emptied box clears the field.
    void SetValue(const std::string& AValue) override;

private:
    void ReadField();
    void TakePosted(const std::string& AValue);
    TQorDBBinding FBinding;
    TDateTime FDateTime = 0;
    // The field was null at the last render.
    bool FNull = false;
};

// An advanced edit bound to any field: the display text while browsing, the
// edit text while editing. Posted text that differs from the text it was
// drawn with and from the field's display text goes into the field, while
// the edit is editable.
class TQorDBAdvEdit : public TQorAdvEdit {
public:
    TQorDBAdvEdit();
    QOR_DB_BINDING_PROPERTIES

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    std::string DisplayName() const override {
        return FBinding.NameOf(!FieldLabel().empty() || !FriendlyName().empty(), TQorAdvEdit::DisplayName());
    }

    // Unlike the plain advanced edit, Return keeps the framework's submit.
    bool KeepsReturnSubmit() const override { return true; }

private:
    // Reads the field; false without one.
    bool ReadField();
    void TakePosted(const std::string& AValue);
    TQorDBBinding FBinding;
};

}  // namespace qor
