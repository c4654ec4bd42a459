#include "controls/input/DBControls.h"

#include <cmath>

#include "foundation/DrawnValue.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"

namespace qor {

bool InEditMode(const TDataSet* DataSet) {
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

bool DataSourceActive(const TDataSource* DataSource) {
    return DataSource && DataSource->DataSet() && DataSource->DataSet()->Active();
}

bool GetDataField(const TDataSource* DataSource, const std::string& DataField, TField*& Field) {
    if (!DataSourceActive(DataSource) || DataField.empty()) return false;
    Field = &DataSource->DataSet()->FieldByName(DataField);
    return true;
}

bool TQorDBBinding::TakesPosted(bool Editable) const {
    return Editable && (!FAutoEditable || InEditMode(DataSet())) && OnDrawnRecord();
}

void TQorDBBinding::NoteDrawn(bool Async, std::string Shown) {
    const TDataSet* ds = DataSet();
    if (!Async) {
        FEnded = false;
    } else if (FDrawnEditing && !(InEditMode(ds) && OnDrawnRecord())) {
        FEnded = true;
        FEndedRecord = FDrawnRecord;
        FEndedShown = FDrawnShown;
    }
    FDrawnShown = std::move(Shown);
    FDrawn = ds && ds->Active();
    FDrawnInsert = FDrawn && ds->State() == dsInsert;
    FDrawnMark = FDrawn ? ds->GetBookmark() : TBookmark();
    FDrawnEditing = FDrawn && InEditMode(ds);
    FDrawnRecord = FDrawnEditing ? ds->RecordName() : std::string();
}

void TQorDBBinding::ReportTypedAfterEditEnded(bool Editable, bool Changed) const {
    if (!Changed || !FAutoEditable || TakesPosted(Editable)) return;
    if (Editable && FDrawnEditing)
        ReportUnsavedEdit(FDrawnRecord);
    else if (FEnded)
        ReportUnsavedEdit(FEndedRecord);
}

bool TQorDBBinding::OnDrawnRecord() const {
    const TDataSet* ds = DataSet();
    if (!FDrawn || !ds || !ds->Active()) return !FDrawn;
    if (FDrawnInsert || ds->State() == dsInsert) return FDrawnInsert && ds->State() == dsInsert;
    const TBookmark now = ds->GetBookmark();
    if (now.empty() || FDrawnMark.empty()) return now.empty() && FDrawnMark.empty();
    // A reopen or Refresh reads every record anew, as another one.
    return ds->BookmarkValid(FDrawnMark) && ds->CompareBookmarks(now, FDrawnMark) == 0;
}

bool TQorDBBinding::Untouched(bool Editable, const std::string& Drawn, const std::string& Posted) const {
    // Typed before a reply drew the control again, over an edit that ended:
    // as drawn in that edit, untouched too.
    if (!PostedAsDrawn(Drawn, Posted, true))
        return FEnded && !TakesPosted(Editable) && PostedAsDrawn(FEndedShown, Posted, true);
    // What another editor of the field took stands; a field that refused
    // what was typed, shown again with its value, holds one the user accepts.
    TField* f = nullptr;
    if (TakesPosted(Editable) && InEditMode(DataSet()) && Field(f)) DataSet()->AcceptField(*f);
    return true;
}

void TQorDBBinding::StoreText(bool Editable, const std::string& Drawn, const std::string& Text,
                              bool ByDisplayText) const {
    if (Untouched(Editable, Drawn, Text)) return;
    TField* f = nullptr;
    if (!TakesPosted(Editable)) {
        ReportTypedAfterEditEnded(Editable, true);
        return;
    }
    if (!Field(f)) return;
    if (!DataSet()->HasRefusedFields() && (ByDisplayText ? f->DisplayText() : f->AsString()) == Text) return;
    // A stored record keeps its key: emptied, the storage would give the
    // record another one or refuse it in its own words.
    if (f->PrimaryKey() && DataSet()->State() == dsEdit && Trim(Text).empty()) {
        DataSet()->RefuseField(*f);
        throw EConvertError("a value is required");
    }
    // Another control of the field (a grid's cell) brought another new
    // value in this request: neither is taken.
    const TIWApplication* app = WebApplication();
    const std::uint64_t round = app ? app->RequestNumber() : 0;
    if (std::optional<std::string> other = DataSet()->TypedElsewhere(*f, this, Text, round)) {
        DataSet()->UndoTyped(*f, round);
        throw EConvertError(TypedTwiceRefusal(Text, *other));
    }
    DataSource()->Edit();
    DataSet()->NoteTyped(*f, this, round);
    f->SetAsString(Text);
}

std::string TQorDBBinding::NameOf(bool Labelled, std::string Named) const {
    if (Labelled || FDataField.empty() || !DataSourceActive(DataSource())) return Named;
    const TField* f = DataSet()->FindField(FDataField);
    return f && !f->DisplayLabel().empty() ? f->DisplayLabel() : Named;
}

namespace {

// Whole days: a date picked in the browser carries no time of day.
double WholeDays(TDateTime Value) { return std::floor(Value); }

}  // namespace

// ---- Date picker ------------------------------------------------------------------

TQorDBDatePicker::TQorDBDatePicker() : FBinding(std::make_unique<TQorQVODatePickerDataLink>(this)) {}

void TQorDBDatePicker::ReadField() {
    FDateTime = 0;
    ShowUnreadText({});
    TField* f = nullptr;
    if (FBinding.Field(f)) {
        if (f->IsNull()) {
            SetDate(NullIsToday() ? qor::Date() : TDateTime{0});
        } else {
            try {
                FDateTime = f->AsDateTime();
                SetDate(FDateTime);
            } catch (const EConvertError&) {
                // Stored by someone else as no date: shown as it is, so that
                // the record stays viewable.
                SetDate(TDateTime{0});
                ShowUnreadText(f->AsString());
            }
        }
        const bool editable = AutoEditable() ? InEditMode(FBinding.DataSet()) : Enabled();
        if (Editable() != editable) SetEditable(editable);
    } else {
        if (Enabled()) SetEnabled(false);
        SetDate(qor::Date());
        if (AutoEditable() && Editable()) SetEditable(false);
    }
}

std::unique_ptr<TIWHTMLTag> TQorDBDatePicker::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    ReadField();
    FBinding.NoteDrawn(false, ShownText());
    return TQorDatePicker::RenderHTML(AContext);
}

std::unique_ptr<TIWXMLTag> TQorDBDatePicker::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    ReadField();
    FBinding.NoteDrawn(true, ShownText());
    return TQorDatePicker::RenderAsync(AContext);
}

void TQorDBDatePicker::SetValue(const std::string& AValue) {
    // Untouched by the user: not read as a date, nothing stored.
    if (FBinding.Untouched(Enabled() && Editable(), ShownText(), AValue)) return;
    const TDateTime drawn = Date();
    // Drawn as a stored text that names no day: whatever else was posted,
    // a picked day or an empty box, replaces it.
    const bool drawnUnread = drawn == 0 && !ShownText().empty();
    TQorDatePicker::SetValue(AValue);
    // A picker the page did not offer for editing posts what it was given
    // (or a stale text); nothing of it goes into the record.
    if (!Enabled()) return;
    if (!FBinding.TakesPosted(Editable())) {
        FBinding.ReportTypedAfterEditEnded(Editable(), WholeDays(Date()) != WholeDays(drawn));
        return;
    }
    TField* f = nullptr;
    if (!FBinding.Field(f)) return;
    TDataSource& source = *DataSource();
    if (!source.AutoEdit() && !InEditMode(source.DataSet())) return;
    const TDateTime picked = Date();
    // The day it was drawn with, unchanged by the user, leaves the field to
    // any other editor of it (a null shown as today writes no date either).
    if (!drawnUnread) {
        if (WholeDays(picked) == WholeDays(drawn)) return;
        if (!f->IsNull() && WholeDays(picked) == WholeDays(f->AsDateTime())) return;
    }
    source.Edit();
    if (picked == 0)
        f->Clear();
    else
        f->SetAsDateTime(WholeDays(picked) + (FDateTime - WholeDays(FDateTime)));
}

// ---- Advanced edit ----------------------------------------------------------------

TQorDBAdvEdit::TQorDBAdvEdit() : FBinding(std::make_unique<TQorQVODataLink>(this)) {}

bool TQorDBAdvEdit::ReadField() {
    TField* f = nullptr;
    if (!FBinding.Field(f)) return false;
    const bool editing = InEditMode(FBinding.DataSet());
    if (AutoEditable() && Editable() != editing) SetEditable(editing);
    SetText(editing ? f->AsString() : f->DisplayText());
    return true;
}

std::unique_ptr<TIWHTMLTag> TQorDBAdvEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    if (!ReadField()) {
        SetText("");
        if (AutoEditable() && Editable()) SetEditable(false);
    }
    FBinding.NoteDrawn(false, Text());
    return TQorAdvEdit::RenderHTML(AContext);
}

std::unique_ptr<TIWXMLTag> TQorDBAdvEdit::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    ReadField();
    FBinding.NoteDrawn(true, Text());
    return TQorAdvEdit::RenderAsync(AContext);
}

void TQorDBAdvEdit::SetValue(const std::string& AValue) {
    if (FBinding.Untouched(Editable(), Text(), AValue)) return;
    std::string previous = Text();
    TQorAdvEdit::SetValue(AValue);
    try {
        FBinding.StoreText(Editable(), previous, Text(), true);
    } catch (const Exception&) {
        // A value the field refuses leaves the edit as it was.
        SetText(std::move(previous));
        throw;
    }
}

}  // namespace qor
