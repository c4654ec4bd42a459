#include "controls/input/DBControls.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"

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

std::string TQorDBBinding::AsBoxPosts(std::string_view Shown) {
    // The page never holds what XML cannot carry (C0 controls), and a
    // one-line box drops line breaks.
    std::string safe;
    AppendXMLSafe(safe, Shown);
    std::erase_if(safe, [](char c) { return c == '\r' || c == '\n'; });
    return safe;
}

void TQorDBBinding::NoteDrawn(bool Async, std::string_view Shown) {
    const TDataSet* ds = DataSet();
    const bool active = ds && ds->Active();
    FDrawnAnew = !(FDrawn && active && OnDrawnRecord() && FDrawnEditing == InEditMode(ds));
    if (!Async) {
        FEnded = false;
    } else if (FDrawnEditing && !(InEditMode(ds) && OnDrawnRecord())) {
        FEnded = true;
        FEndedRecord = FDrawnRecord;
        FEndedShown = FDrawnShown;
    }
    FDrawnShown = AsBoxPosts(Shown);
    if (FDrawnAnew) FSavedShown = FDrawnShown;
    FEverDrawn = true;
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
    // Compared with what the box was drawn with as it posts it back: a
    // stored text the page could not hold as it is comes back without what
    // it dropped, and is no change.
    const std::string drawn = FEverDrawn ? FDrawnShown : AsBoxPosts(Drawn);
    // Typed before a reply drew the control again, over an edit that ended:
    // as drawn in that edit, untouched too.
    if (Posted != drawn) return FEnded && !TakesPosted(Editable) && Posted == FEndedShown;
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

std::string TQorDBBinding::DrawnScript(std::string_view Id, bool Async) const {
    std::string js;
    const std::string id = "\"" + JSString(Id) + "\"";
    if (Async && FDrawnAnew) js += "IWDrawnOver(" + id + ");";
    if (FDrawnEditing && FSavedShown != FDrawnShown)
        js += "IWDrawnSaved(" + id + ", \"" + JSString(FSavedShown) + "\");";
    else if (Async)
        js += "IWDrawnSaved(" + id + ", null);";
    return js;
}

void AddDrawnScript(TIWBaseHTMLComponentContext& AContext, const TQorDBBinding& Binding, std::string_view Id,
                    bool Async) {
    const std::string js = Binding.DrawnScript(Id, Async);
    if (js.empty()) return;
    if (!Async)
        AContext.AddToInitProc(js);
    else if (TIWApplication* app = AContext.WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute(js);
}

std::string TQorDBBinding::NameOf(bool Labelled, std::string Named) const {
    if (Labelled || FDataField.empty() || !DataSourceActive(DataSource())) return Named;
    const TField* f = DataSet()->FindField(FDataField);
    return f && !f->DisplayLabel().empty() ? f->DisplayLabel() : Named;
}

// ---- Date picker ------------------------------------------------------------------

TQorDBDatePicker::TQorDBDatePicker() : FBinding(std::make_unique<TQorQVODatePickerDataLink>(this)) {}

void TQorDBDatePicker::ReadField() {
    FDateTime = 0;
    FNull = false;
    ShowUnreadText({});
    TField* f = nullptr;
    if (FBinding.Field(f)) {
        if (f->IsNull()) {
            FNull = true;
            SetDate(NullIsToday() ? qor::Date() : TDateTime{0});
        } else {
            try {
                FDateTime = f->AsDateTime();
                SetDate(FDateTime);
                // The picker shows its zero date as no date: the stored day
                // 0 shows as its text, which no null does.
                if (Date() == 0) ShowUnreadText(DateText());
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
    AddDrawnScript(AContext, FBinding, HTMLName() + "calvalue", false);
    return TQorDatePicker::RenderHTML(AContext);
}

std::unique_ptr<TIWXMLTag> TQorDBDatePicker::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    ReadField();
    FBinding.NoteDrawn(true, ShownText());
    AddDrawnScript(AContext, FBinding, HTMLName() + "calvalue", true);
    return TQorDatePicker::RenderAsync(AContext);
}

void TQorDBDatePicker::SetValue(const std::string& AValue) {
    TakePosted(AValue);
    FBinding.NoteHeld(AValue);
}

void TQorDBDatePicker::TakePosted(const std::string& AValue) {
    // Untouched by the user: not read as a date, nothing stored.
    if (FBinding.Untouched(Enabled() && Editable(), ShownText(), AValue)) return;
    const TDateTime drawn = Date();
    // Drawn as no day of its own (a null, a stored text that names no day,
    // the stored day 0): whatever else was posted replaces it.
    const bool drawnNoDay = drawn == 0 || FNull;
    TQorDatePicker::SetValue(AValue);
    // A picker the page did not offer for editing posts what it was given
    // (or a stale text); nothing of it goes into the record.
    if (!Enabled()) return;
    // An emptied box is no date; any day typed, the zero day included, is one.
    const bool none = Trim(AValue).empty() && Date() == 0;
    if (!FBinding.TakesPosted(Editable())) {
        FBinding.ReportTypedAfterEditEnded(Editable(), none || DateOf(Date()) != DateOf(drawn));
        return;
    }
    TField* f = nullptr;
    if (!FBinding.Field(f)) return;
    TDataSource& source = *DataSource();
    if (!source.AutoEdit() && !InEditMode(source.DataSet())) return;
    const TDateTime picked = Date();
    // The day it was drawn with, unchanged by the user, leaves the field to
    // any other editor of it.
    if (!drawnNoDay && !none) {
        if (DateOf(picked) == DateOf(drawn)) return;
        if (!f->IsNull() && DateOf(picked) == DateOf(f->AsDateTime())) return;
    }
    source.Edit();
    if (none)
        f->Clear();
    else
        // The day as typed, before 1900 too, with the time of day it had.
        f->SetAsDateTime(ComposeDateTime(DateOf(picked), TimeOf(FDateTime)));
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
    AddDrawnScript(AContext, FBinding, HTMLName(), false);
    return TQorAdvEdit::RenderHTML(AContext);
}

std::unique_ptr<TIWXMLTag> TQorDBAdvEdit::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    ReadField();
    FBinding.NoteDrawn(true, Text());
    AddDrawnScript(AContext, FBinding, HTMLName(), true);
    return TQorAdvEdit::RenderAsync(AContext);
}

void TQorDBAdvEdit::SetValue(const std::string& AValue) {
    TakePosted(AValue);
    FBinding.NoteHeld(AValue);
}

void TQorDBAdvEdit::TakePosted(const std::string& AValue) {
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
