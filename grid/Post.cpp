// The grid's side of full submits and of its hidden input: the command of a
// submit and the posted state text that every request carries.
//
// Posted text: fields separated by "|". The first ColCount + 4 are
// positional (selection flags, "R" radio, "scrollTop^scrollLeft", detail
// flags or "x", one edited value per column); then edit entries
// "E<row>C<col>^<value>" (direct edits) and "D<row>C<col>^<value>" (dynamic
// editors); then, with a callback only, one marker group ("find...",
// "cellr3", ...). Values typed by the user are percent-encoded by the client
// ("%", the separators, CR and LF), so none of them can shift a field or be
// taken for an entry or a marker.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DrawnValue.h"
#include "grid/Commands.h"
#include "grid/Grid.h"
#include "grid/Paging.h"
#include "grid/Render.h"
#include "grid/StateCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"

namespace qor {

using gridstate::StrictInt;

namespace {

// The posted text is echoed in messages; a forged one may be long.
std::string Shown(std::string_view s) {
    constexpr size_t kMax = 40;
    return s.size() <= kMax ? std::string(s) : std::string(s.substr(0, kMax)) + "...";
}

// Marks the values stored while it lives as typed by the user.
struct TypedScope {
    bool& flag;
    explicit TypedScope(bool& f) : flag(f) { flag = true; }
    ~TypedScope() { flag = false; }
};

}  // namespace

// ---- Encoding of typed values ---------------------------------------------------

std::string TQorCustomWebGrid::DecodeStateValue(std::string_view Value) { return gridstate::DecodeValue(Value); }

// ---- Range checks of posted numbers ------------------------------------------------

int TQorCustomWebGrid::DataRowsOnPage() const {
    return static_cast<int>(TGridPaging(DataRowCount(), FRowCount, FRowOffset).RowsOnPage());
}

void TQorCustomWebGrid::CheckPostedColumn(int64_t Col) const {
    if (Col < 0 || Col >= FColumns->Count())
        throw EConvertError("Column index out of bounds (" + std::to_string(Col) + ")");
}

void TQorCustomWebGrid::CheckPageRow(int64_t Row) const {
    if (Row < 0 || Row >= DataRowsOnPage())
        throw EConvertError("Row index out of bounds (" + std::to_string(Row) + ")");
}

void TQorCustomWebGrid::CheckAbsoluteRow(int64_t Row) const {
    if (Row < 0 || Row >= DataRowCount()) throw EConvertError("Row index out of bounds (" + std::to_string(Row) + ")");
}

// ---- What the user may post -------------------------------------------------------

TQorCustomWebGrid::TPostedCell TQorCustomWebGrid::PostedCellKind(int ACol, int APageRow) {
    const TQorWebGridColumn& col = *FColumns->Items(ACol);
    TPostedCell kind;
    kind.Type = col.ColumnType();
    kind.Editor = col.Editor();
    kind.DynEditor = col.DynEditor();
    kind.Enabled = col.Enabled();
    if (OnGetCellEditorEnabled) OnGetCellEditorEnabled(*this, APageRow, ACol, kind.Enabled);
    if (OnGetCellType) OnGetCellType(*this, APageRow, ACol, kind.Type, kind.Editor, kind.DynEditor);
    return kind;
}

bool TQorCustomWebGrid::RowEditable(int ACol, int APageRow) {
    const TPostedCell kind = PostedCellKind(ACol, APageRow);
    const TQorColumnType t = FColumns->Items(ACol)->ColumnType();
    bool allow = kind.Enabled && FColumns->Items(ACol)->Editor() != edNone && t != ctDataButton &&
                 !IsDynColumnType(t) && t != ctNode;
    if (OnCanEditCell) OnCanEditCell(*this, APageRow, ACol, allow);
    return allow && kind.Editor != edNone;
}

bool TQorCustomWebGrid::DirectEditable(int ACol, int APageRow) {
    if (FMouseSelect != msEdit) return false;
    const TPostedCell kind = PostedCellKind(ACol, APageRow);
    return kind.Enabled && kind.Editor != edNone && kind.Type != ctDynText && kind.Type != ctDynCombo &&
           kind.Type != ctDynCheckBox;
}

bool TQorCustomWebGrid::DynEditable(int ACol, int APageRow) {
    const TPostedCell kind = PostedCellKind(ACol, APageRow);
    return kind.Enabled && IsDynColumnType(kind.Type) && kind.Type != ctDynText;
}

void TQorCustomWebGrid::CheckPostedLength(const std::string& Value) const {
    if (Value.size() > static_cast<size_t>(FMaxPostedValue))
        throw EConvertError("Value too long (" + std::to_string(Value.size()) + " bytes, at most " +
                            std::to_string(FMaxPostedValue) + ")");
}

TCellValueRules TQorCustomWebGrid::CellValueRules(int ACol, int APageRow) {
    const TPostedCell kind = PostedCellKind(ACol, APageRow);
    TCellValueRules rules;
    rules.DecimalPoint = FDecimalPoint;
    rules.MonthFirst = FDateFormat == gdUS;
    rules.DateSeparator = FDateSeparator;
    if (kind.Type == ctDynEdit || kind.Type == ctDynMemo) {
        // The number kinds of a dynamic editor.
        switch (kind.DynEditor) {
            case deUnsigned:
                rules.Kind = TCellValueKind::UnsignedInteger;
                break;
            case deSigned:
                rules.Kind = TCellValueKind::Integer;
                break;
            case deFloatUnsigned:
                rules.Kind = TCellValueKind::UnsignedNumber;
                break;
            case deFloatSigned:
                rules.Kind = TCellValueKind::Number;
                break;
            case deText: {
                // A text editor whose footer sums, averages or bounds the
                // column holds numbers all the same (text would be counted
                // as its leading digits), with no more decimals than the
                // footer shows: its total is never one the cells do not
                // add up to.
                const TQorWebGridColumn& col = *FColumns->Items(ACol);
                switch (col.FooterType()) {
                    case ftDynSum:
                    case ftDynAvg:
                    case ftDynMin:
                    case ftDynMax:
                        if (col.DynPrecision() > 0) {
                            rules.Kind = TCellValueKind::Number;
                            rules.Decimals = col.DynPrecision();
                        } else {
                            rules.Kind = TCellValueKind::Integer;
                        }
                        break;
                    default:
                        break;
                }
                break;
            }
        }
        return rules;
    }
    if (IsDynColumnType(kind.Type)) return rules;
    switch (kind.Editor) {
        case edEditNumeric:
            rules.Kind = TCellValueKind::Integer;
            break;
        case edEditFloat:
            rules.Kind = TCellValueKind::Number;
            break;
        case edSpinEdit: {
            const TQorWebGridColumn& col = *FColumns->Items(ACol);
            rules.Kind = TCellValueKind::Integer;
            rules.Bounded = true;
            rules.Min = std::min(col.SpinEditMinValue(), col.SpinEditMaxValue());
            rules.Max = std::max(col.SpinEditMinValue(), col.SpinEditMaxValue());
            break;
        }
        case edDatePicker:
            rules.Kind = TCellValueKind::Date;
            break;
        default:
            break;
    }
    return rules;
}

std::string TQorCustomWebGrid::CellValueRefusal(int ACol, int APageRow, const std::string& Value) {
    return cellvalue::Refusal(Value, CellValueRules(ACol, APageRow));
}

std::string TQorCustomWebGrid::ColumnName(int ACol) {
    std::string title;
    if (ACol >= 0 && ACol < FColumns->Count()) {
        // Under a heading shared by several columns the sub-title is what
        // names this one ("Personal details" stands over two names).
        title = Trim(gridrender::PlainText(StripTags(FColumns->Items(ACol)->SubTitle())));
        if (title.find_first_not_of(" \xC2\xA0") == std::string::npos) {
            GetColumnTitle(ACol, title);
            title = Trim(gridrender::PlainText(StripTags(title)));
        }
    }
    // A title of blanks only (non-breaking ones too) names nothing.
    if (title.find_first_not_of(" \xC2\xA0") == std::string::npos) title = "Column " + std::to_string(ACol + 1);
    return title;
}

std::string TQorCustomWebGrid::CellName(int ACol, int AAbsRow) {
    return ColumnName(ACol) + ", row " + std::to_string(int64_t{AAbsRow} + 1);
}

bool TQorCustomWebGrid::IsRowPost(std::string_view Command) {
    return Command.find("PostRow") != std::string_view::npos;
}

std::vector<TQorCustomWebGrid::TPostedVerdict> TQorCustomWebGrid::CheckPostedRow(const std::vector<std::string>& Values,
                                                                                 bool AForce) {
    const int row = GetActiveRowInPage();
    const int absRow = ClampToInt(int64_t{row} + FRowOffset);
    const int n = std::min(static_cast<int>(Values.size()), FColumns->Count());
    std::vector<TPostedVerdict> verdict(static_cast<size_t>(std::max(n, 0)), TPostedVerdict::Keep);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (!AForce && !RowEditable(i, row)) continue;
        if (!AForce && PostedUntouched(i, Values[k])) {
            UntouchedCellPosted(i);
            continue;
        }
        verdict[k] = TPostedVerdict::Store;
        if (AForce) continue;
        CheckPostedLength(Values[k]);
        if (std::string why = CellValueRefusal(i, row, Values[k]); !why.empty()) {
            verdict[k] = TPostedVerdict::Refuse;
            RefuseCell(i, absRow, why);
        }
    }
    return verdict;
}

bool TQorCustomWebGrid::PostedUntouched(int ACol, const std::string& AValue) const {
    if (ACol < 0 || ACol >= FColumns->Count()) return false;
    // The drawn value is what the editor gives back (CellStateValue): only
    // the form of its line breaks may differ.
    const std::string* drawn = DrawnStateValue(ACol);
    return drawn && PostedAsDrawn(*drawn, AValue, false);
}

bool TQorCustomWebGrid::StorePostedRow(const std::vector<std::string>& Values, bool AForce) {
    const std::vector<TPostedVerdict> verdict = CheckPostedRow(Values, AForce);
    if (std::find(verdict.begin(), verdict.end(), TPostedVerdict::Refuse) != verdict.end()) {
        // A refused row changes no cell: what was typed stays in the
        // editors only, and Cancel finds the row as it was stored.
        for (size_t i = 0; i < verdict.size(); ++i)
            if (verdict[i] == TPostedVerdict::Refuse) EditedCellRefused(static_cast<int>(i));
        KeepTypedRow(Values, &verdict);
        FRowRefused = true;
        return true;
    }
    for (size_t i = 0; i < verdict.size(); ++i)
        if (verdict[i] == TPostedVerdict::Store) SetCellData(static_cast<int>(i), 0, Values[i], AForce);
    return false;
}

void TQorCustomWebGrid::KeepTypedRow(const std::vector<std::string>& Values,
                                     const std::vector<TPostedVerdict>* Verdict) {
    if (GetGridState() == gsBrowse || Values.empty()) return;
    const int row = GetActiveRowInPage();
    FTypedRow = ClampToInt(int64_t{row} + FRowOffset);
    const int n = std::min(static_cast<int>(Values.size()), FColumns->Count());
    FTypedValues.assign(static_cast<size_t>(std::max(n, 0)), std::nullopt);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool typed =
            Verdict ? k < Verdict->size() && (*Verdict)[k] == TPostedVerdict::Store : RowEditable(i, row);
        if (typed) FTypedValues[k] = Values[k];
    }
}

void TQorCustomWebGrid::DropTypedRow() {
    FTypedRow = -1;
    FTypedValues.clear();
}

std::string TQorCustomWebGrid::UnsavedRowMessage(int AAbsRow, TEditEnd AEnd) {
    // Says what ended the edit: the user's own move, or the row going.
    return "The typed values of row " + std::to_string(int64_t{AAbsRow} + 1) + " were not saved: " +
           (AEnd == TEditEnd::Removed ? "the row was removed." : "leaving the row ended its edit.");
}

void TQorCustomWebGrid::ShowGridMessage(const std::string& AText) {
    // Shown on whatever comes next, a callback's reply or a page.
    ExecuteOnce("IWShowError(\"" + JSString(AText) + "\");");
}

void TQorCustomWebGrid::EditEndedUnsaved(int AAbsRow, bool Typed, TEditEnd AEnd) {
    if (AAbsRow < 0) return;
    FUnsavedRow = AAbsRow;
    if (Typed) ShowGridMessage(UnsavedRowMessage(AAbsRow, AEnd));
}

void TQorCustomWebGrid::PostOfEndedEdit(bool AForce) {
    // Page code posting with no edit says nothing, unless an edit ended
    // under the user; then once: a later post is no post of that row.
    const bool told = !AForce && (FStoringTyped || FUnsavedRow >= 0);
    FUnsavedRow = -1;
    if (told) ShowGridMessage(kPostAfterEditEnded);
}

void TQorCustomWebGrid::EditEndedUnder(int APageRow) {
    DropTypedRow();
    FEndedEditRow = std::max(APageRow, 0);
    FEditRow = -1;
    Invalidate();
}

void TQorCustomWebGrid::DropTypedRowIfLeft() {
    if (FTypedRow < 0) return;
    if (GetGridState() == gsBrowse || ClampToInt(int64_t{GetActiveRowInPage()} + FRowOffset) != FTypedRow)
        DropTypedRow();
}

bool TQorCustomWebGrid::TypedCellText(int ACol, int AAbsRow, std::string& AText) const {
    if (FTypedRow < 0 || AAbsRow != FTypedRow || ACol < 0 || static_cast<size_t>(ACol) >= FTypedValues.size())
        return false;
    const std::optional<std::string>& typed = FTypedValues[static_cast<size_t>(ACol)];
    if (!typed) return false;
    const TQorWebGridColumn& column = *FColumns->Items(ACol);
    std::string value = *typed;
    // A check box shows the column's own texts, as it would store them.
    if (column.Editor() == edCheckbox) value = column.CheckText(value);
    AText = TypedTextToHTML(value);
    return true;
}

std::string TQorCustomWebGrid::PostedRowRefusal() {
    const int row = GetActiveRowInPage();
    const int absRow = ClampToInt(int64_t{row} + FRowOffset);
    const std::vector<std::string>& values = FPostData.Items();
    std::string lines;
    const int n = std::min(static_cast<int>(values.size()), FColumns->Count());
    for (int i = 0; i < n; ++i) {
        if (!RowEditable(i, row) || PostedUntouched(i, values[static_cast<size_t>(i)])) continue;
        if (values[static_cast<size_t>(i)].size() > static_cast<size_t>(FMaxPostedValue))
            return "Value too long (" + std::to_string(values[static_cast<size_t>(i)].size()) + " bytes, at most " +
                   std::to_string(FMaxPostedValue) + ")";
        const std::string why = CellValueRefusal(i, row, values[static_cast<size_t>(i)]);
        if (why.empty()) continue;
        if (!lines.empty()) lines += '\n';
        lines += CellName(i, absRow) + ": " + why;
    }
    return lines;
}

// ---- Refused values -------------------------------------------------------------------

void TQorCustomWebGrid::RefuseCell(int ACol, int AAbsRow, const std::string& Reason) {
    for (const TCellRefusal& r : FRefusals)
        if (r.Col == ACol && r.Row == AAbsRow) return;
    FRefusals.push_back({ACol, AAbsRow, CellName(ACol, AAbsRow), Reason, false});
}

std::string TQorCustomWebGrid::Refusals() const {
    std::string lines;
    for (const TCellRefusal& r : FRefusals) {
        if (!lines.empty()) lines += '\n';
        lines += r.Part + ": " + r.Reason;
    }
    return lines;
}

void TQorCustomWebGrid::ShowKeptValue(int ACol, int AAbsRow) {
    const int64_t pageRow = int64_t{AAbsRow} - FRowOffset;
    if (pageRow < 0 || pageRow >= DataRowsOnPage()) return;
    const int r = static_cast<int>(pageRow);
    if (IsDynColumnType(FColumns->Items(ACol)->ColumnType())) {
        // The dynamic editor is the cell.
        AppendAsyncCell(ACol, r, GetDynEditText(ACol, AAbsRow));
        FlushAsyncSetCell();
        return;
    }
    // A data-bound grid reads the record under its cursor: the row in edit.
    if (IsDataBound() && r != GetActiveRowInPage()) return;
    std::string text;
    GetCellData(ACol, r, text);
    AppendAsyncCell(ACol, r, text);
    FlushAsyncSetCell();
    const bool editedRow = GetGridState() != gsBrowse && r == GetActiveRowInPage();
    SendAsync("GAKeepCell(" + HTMLName() + "Obj, " + Str(ACol) + ", " + Str(r) +
              (editedRow ? ", true);" : ", false);"));
}

void TQorCustomWebGrid::ReportRefusals() {
    // One message naming each refused cell as the page shows it; the cells
    // keep their values.
    std::string lines;
    for (TCellRefusal& r : FRefusals) {
        if (r.Reported) continue;
        r.Reported = true;
        if (!lines.empty()) lines += '\n';
        lines += r.Part + ": " + r.Reason;
    }
    // Shown on whatever page comes next: the user leaving the page still
    // learns what was not taken.
    if (TIWApplication* app = WebApplication(); app && !lines.empty())
        app->CallBackResponse().AddJavaScriptToExecute("IWShowError(\"" + JSString(lines) + "\");");
}

void TQorCustomWebGrid::EndRefusals() {
    FRefusals.clear();
    FKeptCells.clear();
    FRowRefused = false;
}

// ---- Posted state --------------------------------------------------------------------

TQorCustomWebGrid::TEditEntry TQorCustomWebGrid::ParseEditEntry(std::string_view Field) {
    const gridstate::TRawEntry raw = gridstate::DecodeEntry(Field);
    TEditEntry entry;
    entry.Row = ClampToInt(raw.PageRow + FRowOffset);
    entry.Value = raw.Value;
    entry.Kind = Field.empty() ? 'E' : Field[0];
    if (raw.Col < 0 || raw.Col >= FColumns->Count()) RaiseListIndexError(raw.Col);
    entry.Col = static_cast<int>(raw.Col);
    if (FColumns->Items(entry.Col)->ColumnType() == ctDynCheckBox) {
        const std::string upper = UpperCase(entry.Value);
        entry.Value = (upper == "ON" || upper == "TRUE" || upper == "1") ? "1" : "0";
    }
    return entry;
}

void TQorCustomWebGrid::SetValue(const std::string& AValue) {
    EndRefusals();
    DropTypedRowIfLeft();
    const gridstate::TPostedState posted(AValue, FColumns->Count());
    // 1. Markers; every edit entry is checked before anything is applied.
    // A page jump is the paging callback's to make, once every posted value
    // of the page being left is applied with the offset it was rendered with.
    FPostedPage = ApplyStateMarkers(posted);
    std::vector<TEditEntry> entries = CheckEditEntries(posted);
    // 2.-3. Positional fields.
    TypedScope typed(FStoringTyped);
    ApplyPositionalFields(posted);
    // 4. Edit entries.
    ApplyEditEntries(posted, entries);
    // A value a cell cannot take keeps the cell as it was and ends the
    // request before any event; a callback's reply shows the kept values
    // again (a full render shows them anyway).
    for (TCellRefusal& r : FRefusals) {
        if (r.Reported) continue;
        r.Reported = true;
        RefusePart(r.Part, r.Reason);
        FKeptCells.emplace_back(r.Col, r.Row);
    }
}

int TQorCustomWebGrid::ApplyStateMarkers(const gridstate::TPostedState& State) {
    // In a fixed order; a later one overwrites what an earlier one wrote.
    if (State.Has("find")) FSearch = gridstate::DecodeValue(State.Arg("find"));
    if (State.Has("chclick")) {
        const int c = State.IntArg("chclick");
        CheckPostedColumn(c);
        FSortSettings->SetColumn(c);
    }
    int gotoPage = -1;
    if (State.Has("gotop")) {
        const int p = State.IntArg("gotop");
        TGridPaging(DataRowCount(), FRowCount, FRowOffset).CheckPage(p);
        gotoPage = p;
    }
    if (State.Has("gotor")) {
        const int r = State.IntArg("gotor");
        CheckPageRow(r);
        FCellRow = r;
    }
    if (State.Has("editrow")) {
        const int r = State.IntArg("editrow");
        CheckPageRow(r);
        FEditRow = ClampToInt(int64_t{r} + FRowOffset);
        FCellRow = r;
    }
    if (State.Has("cellval")) FCellValue = gridstate::DecodeValue(State.Arg("cellval"));
    if (State.Has("rselr")) {
        FCellRow = State.IntArg("rselr");
        const std::string_view flag = State.Arg("rselc");
        if (flag != "true" && flag != "false") throw EConvertError("'" + Shown(flag) + "' is not a valid boolean");
        FChecked = flag == "true";
    }
    if (State.Has("cellr")) {
        FCellRow = State.IntArg("cellr");
        if (State.Has("cellc")) {
            const int c = State.IntArg("cellc");
            CheckPostedColumn(c);
            FCellCol = c;
        }
    }
    if (State.Has("ccellval")) {
        FCellValue = gridstate::DecodeValue(State.Arg("ccellval"));
        FCellRow = State.IntArg("ccellr");
        const int c = State.IntArg("ccellc");
        CheckPostedColumn(c);
        FCellCol = c;
        const int k = State.IntArg("cindex");
        if (k < -1 || k >= std::max(ComboOptionCount(c), 1))
            throw EConvertError("Combo index out of bounds (" + std::to_string(k) + ")");
        FComboIndex = k;
    }
    return gotoPage;
}

std::vector<TQorCustomWebGrid::TEditEntry> TQorCustomWebGrid::CheckEditEntries(const gridstate::TPostedState& State) {
    // Only cells the page lets the user edit, each value within its
    // editor's form.
    const std::vector<std::string_view>& fields = State.Entries();
    if (fields.size() > static_cast<size_t>(kMaxEditEntries) ||
        static_cast<int64_t>(fields.size()) > int64_t{DataRowsOnPage()} * FColumns->Count())
        throw EConvertError("Too many edit entries (" + std::to_string(fields.size()) + ")");
    std::vector<TEditEntry> parsed;
    parsed.reserve(fields.size());
    for (const std::string_view field : fields) {
        TEditEntry e = ParseEditEntry(field);
        const int64_t pageRow = int64_t{e.Row} - FRowOffset;
        CheckPageRow(pageRow);
        const int r = static_cast<int>(pageRow);
        const bool direct = field[0] == 'E';
        if (direct ? !DirectEditable(e.Col, r) : !DynEditable(e.Col, r))
            throw EConvertError("Cell " + std::to_string(e.Col) + ":" + std::to_string(r) + " cannot be edited");
        CheckPostedLength(e.Value);
        e.Refusal = CellValueRefusal(e.Col, r, e.Value);
        parsed.push_back(std::move(e));
    }
    return parsed;
}

void TQorCustomWebGrid::ApplyPositionalFields(const gridstate::TPostedState& State) {
    FPostData.Clear();
    const gridstate::THead head = State.Head();
    const int64_t dataRows = DataRowCount();
    auto setFlags = [&](TIntList& list, std::string_view flags) {
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(flags.size()), dataRows - FRowOffset);
        for (int64_t k = 0; k < n; ++k)
            list.Set(static_cast<int>(FRowOffset + k), flags[static_cast<size_t>(k)] == '1' ? 1 : 0);
    };
    setFlags(FSelectList, head.Selection);
    FRadioSelection = head.Radio;
    FScrollPos = head.ScrollTop;
    FScrollLeft = head.ScrollLeft;
    if (head.Details != "x") {
        // A node whose detail holds an edit closes only once that edit is
        // saved (the close command's), never by a request refused before.
        const bool detailEditing = FDetailGrid && FDetailGrid != this && FDetailGrid->GetGridState() != gsBrowse;
        const std::vector<int32_t> open = detailEditing ? FDetailStates.Items() : std::vector<int32_t>();
        setFlags(FDetailStates, head.Details);
        for (size_t k = 0; k < open.size(); ++k)
            if (open[k] != 0) FDetailStates.Set(static_cast<int>(k), 1);
    }
    for (int i = 0; i < FColumns->Count(); ++i) FPostData.Add(State.Value(i));
    if (GetGridState() == gsBrowse) return;
    // The row in edit takes its values now (posting only on a post), unless
    // one of them is refused: then none is stored, all are kept as typed.
    const bool kept = FTypedRow >= 0;
    if (!FDirectPost || !PostedRowRefusal().empty()) {
        if (StorePostedRow(FPostData.Items(), false)) return;
        if (!FDirectPost) {
            DropTypedRow();
            return;
        }
    }
    // Values of a refused post still in the editors: what the user sees now.
    if (kept) {
        KeepTypedRow(FPostData.Items(), nullptr);
        return;
    }
    // What the user changed stays in the editors until the row is posted or
    // its edit ends, whatever the page draws or page code writes meanwhile.
    const int row = GetActiveRowInPage();
    const std::vector<std::string>& values = FPostData.Items();
    std::vector<TPostedVerdict> verdict(values.size(), TPostedVerdict::Keep);
    bool changed = false;
    for (size_t i = 0; i < values.size() && i < static_cast<size_t>(FColumns->Count()); ++i) {
        const int c = static_cast<int>(i);
        if (!RowEditable(c, row) || PostedUntouched(c, values[i])) continue;
        verdict[i] = TPostedVerdict::Store;
        changed = true;
    }
    if (changed) KeepTypedRow(values, &verdict);
}

void TQorCustomWebGrid::ApplyEditEntries(const gridstate::TPostedState& State, std::vector<TEditEntry>& Entries) {
    const std::vector<std::string_view>& fields = State.Entries();
    std::string taken;
    for (size_t k = 0; k < Entries.size(); ++k) {
        TEditEntry& e = Entries[k];
        if (!e.Refusal.empty())
            RefuseCell(e.Col, e.Row, e.Refusal);
        else if (e.Kind == 'E')
            DirectEditUpdate(e.Col, e.Row, e.Value);
        else
            SetDynEditText(e.Col, e.Row, e.Value);
        if (!taken.empty()) taken += '|';
        taken += fields[k];
    }
    // The entries are one-shot input, refused ones too: in a callback's
    // reply the client drops exactly those it sent, so that a later request
    // cannot apply them again (to rows that may have moved or cells that
    // code has set since) nor refuse them again. A full submit renders a
    // fresh state anyway.
    if (!taken.empty()) SendAsync("GAClearEntries(" + HTMLName() + "Obj, \"" + JSString(taken) + "\");");
}

// ---- Full-submit commands --------------------------------------------------------

void TQorCustomWebGrid::Submit(const std::string& AValue) {
    TIWControl::Submit(AValue);
    SubmitCommands().Dispatch(AValue);
}

TGridCommandTable TQorCustomWebGrid::SubmitCommands() {
    using A = const TGridCommandArgs&;
    TGridCommandTable table;
    // The pager's moves. The pager offers Next only before the last page; a
    // forged one goes no further than the last page. Last takes the total as
    // the paging query sees it now.
    table.Command(
        "Next", [this](A) { SubmitPage(TGridPaging(DataRowCount(), FRowCount, FRowOffset).NextOffset(), OnNextPage); });
    table.Command("First", [this](A) { SubmitPage(0, OnFirstPage); });
    table.Command("Last", [this](A) {
        int total = FNumRows, offset = FRowOffset, active = FPageOffset;
        GetPagingInfo(total, offset, active);
        FNumRows = total;
        SubmitPage(TGridPaging(FNumRows, FRowCount, FRowOffset).LastOffset(), OnLastPage);
    });
    table.Command(
        "Prev", [this](A) { SubmitPage(TGridPaging(DataRowCount(), FRowCount, FRowOffset).PrevOffset(), OnPrevPage); });
    // Keywords in the order they are recognised.
    table.Keyword("Goto", [this](A args) {
        const int p = args.Int(0);
        const int64_t offset = TGridPaging(DataRowCount(), FRowCount, FRowOffset).PageOffset(p);
        SubmitPage(offset, [p](TQorCustomWebGrid& g) {
            if (g.OnGotoPage) g.OnGotoPage(g, p + 1);
        });
    });
    table.Keyword("Move", [this](A args) { SubmitMove(args); });
    table.Keyword("EditRow", [this](A args) { SubmitEditRow(args); });
    table.Keyword("PostRow", [this](A) {
        // A row holding a value this request refused is not posted; it
        // stays in edit for the user to mend.
        if (FRowRefused) return;
        PostTypedRow();
    });
    table.Keyword("CancelRow", [this](A) { CancelEditRow(); });
    table.Keyword("ColClick", [this](A args) {
        const int c = args.Int(0);
        CheckPostedColumn(c);
        // The user's click: a sort it cannot make while a row is in edit
        // (it would move the row from under its editors) is said.
        if (GetGridState() != gsBrowse && FSortSettings->Show()) ShowGridMessage(kNoSortInEdit);
        ColumnHeaderClick(c);
        SortClick(c);
    });
    table.Keyword("BtnClick", [this](A args) { SubmitCellEvent(args); });
    table.Keyword("LnkClick", [this](A args) { SubmitCellEvent(args); });
    table.Keyword("ComboChange", [this](A args) { SubmitCombo(args); });
    table.Keyword("ComboPromptSetValue", [this](A args) { SubmitCombo(args); });
    table.Keyword("RowCount", [this](A args) { SubmitRowCount(args); });
    table.Keyword("Filter", [this](A args) {
        if (!args.HasColons(1)) return;
        const int c = args.Int(0);
        CheckPostedColumn(c);
        const std::string text(args.After(1));
        TQorWebGridColumn& column = *FColumns->Items(c);
        column.SetFilterIndex(column.FilterList().IndexOf(text));
        if (OnFilterSelect) OnFilterSelect(*this, c, text);
    });
    for (const char* word : {"ImgClick", "CheckClick", "CellClick", "ValClick"})
        table.Keyword(word, [this](A args) { SubmitCellEvent(args); });
    table.Keyword("NodeOpen", [this](A args) { SubmitNode(args); });
    table.Keyword("NodeClose", [this](A args) { SubmitNode(args); });
    table.Keyword("EditClick", [this](A args) {
        if (!args.HasColons(1)) return;
        const int r = args.Int(0), c = args.Int(1);
        CheckPageRow(int64_t{r} - 1);
        CheckPostedColumn(int64_t{c} - 1);
        const TEndedByMove ended(*this);
        GotoRow(ClampToInt(int64_t{r} + FRowOffset - 1));
        Edit();
        BeginEditRow();
    });
    table.Keyword("Find", [this](A args) {
        if (args.HasColons(1) && OnFind) OnFind(*this, std::string(args.After(1)));
    });
    return table;
}

void TQorCustomWebGrid::SubmitPage(int64_t Offset, const TNotifyEvent& Event) {
    const TEndedByMove ended(*this);
    SetRowOffset(ClampToInt(std::clamp<int64_t>(Offset, 0, kGridMaxRowOffset)));
    if (Event) Event(*this);
    GotoRow(FRowOffset);
}

int TQorCustomWebGrid::RowInEditBeforeMove() {
    // Only the string-cell grid ends its edit by a page move; a data-bound
    // grid's data set decides what a move does with its record.
    if (IsDataBound() || GetGridState() == gsBrowse) return -1;
    return ClampToInt(int64_t{GetActiveRowInPage()} + FRowOffset);
}

int TQorCustomWebGrid::TypedRowInEdit() {
    const int row = RowInEditBeforeMove();
    if (row < 0 || FTypedRow != row) return -1;
    for (const std::optional<std::string>& v : FTypedValues)
        if (v) return FTypedRow;
    return -1;
}

void TQorCustomWebGrid::SubmitMove(const TGridCommandArgs& Args) {
    if (!Args.HasColons(1)) return;
    const int r = Args.Int(0), c = Args.Int(1);
    CheckPageRow(r);
    CheckPostedColumn(c);
    const TEndedByMove ended(*this);
    const int64_t offset = FRowCount < 1 ? 0 : int64_t{FRowCount} * ((int64_t{r} + FRowOffset) / FRowCount);
    SetRowOffset(ClampToInt(std::clamp<int64_t>(offset, 0, kGridMaxRowOffset)));
    if (OnGotoRow) OnGotoRow(*this, r);
    bool allow = true;
    if (OnBeforeGotoLink) OnBeforeGotoLink(*this, r, c, allow);
    if (allow) {
        GotoRow(ClampToInt(int64_t{r} + FRowOffset));
        if (OnAfterGotoLink) OnAfterGotoLink(*this, r, c);
    }
}

void TQorCustomWebGrid::SubmitEditRow(const TGridCommandArgs& Args) {
    const std::string_view args = Args.Text();
    const size_t g = args.find('G');
    if (g == std::string_view::npos) return;
    const int r = StrictInt(args.substr(0, g));
    CheckPageRow(r);
    const TEndedByMove ended(*this);
    FEditID = std::string(args.substr(g + 1));
    FEditRow = ClampToInt(int64_t{r} + FRowOffset);
    GotoRow(FEditRow);
    BeginEditRow();
}

void TQorCustomWebGrid::SubmitCellEvent(const TGridCommandArgs& Args) {
    if (!Args.HasColons(1)) return;
    const std::string_view keyword = Args.Keyword();
    const int r = Args.Int(0), c = Args.Int(1);
    if (keyword == "BtnClick" || keyword == "LnkClick") {
        // The client has added the page offset.
        CheckAbsoluteRow(r);
        CheckPostedColumn(c);
        TIWRGButtonClick& ev = keyword == "BtnClick" ? OnButtonClick : OnLinkClick;
        if (ev) ev(*this, r, c);
    } else if (keyword == "ImgClick") {
        CheckPageRow(r);
        CheckPostedColumn(c);
        if (OnImageClick) OnImageClick(*this, r, c);
    } else if (keyword == "CheckClick") {
        // The row within the page, or -1 for the header box of the column;
        // the event gets the absolute row, as the callback does.
        if (r != -1) CheckPageRow(r);
        CheckPostedColumn(c);
        if (OnCheckClick) OnCheckClick(*this, r == -1 ? -1 : ClampToInt(int64_t{r} + FRowOffset), c);
    } else {
        // CellClick and ValClick count from 1.
        CheckPageRow(int64_t{r} - 1);
        CheckPostedColumn(int64_t{c} - 1);
        if (keyword == "CellClick") {
            if (OnCellClick) OnCellClick(*this, r - 1, c - 1);
        } else {
            const std::string value(Args.After(2));
            if (OnValueClick) OnValueClick(*this, r - 1, c - 1, value);
        }
    }
}

void TQorCustomWebGrid::SubmitCombo(const TGridCommandArgs& Args) {
    const bool prompt = Args.Keyword() == "ComboPromptSetValue";
    int c = -1;
    if (Args.HasColons(prompt ? 3 : 2)) {
        const int r = Args.Int(0);
        c = Args.Int(1);
        CheckPageRow(r);
        CheckPostedColumn(c);
        if (prompt) {
            const int k = Args.Int(2);
            const std::string value(Args.After(3));
            if (OnComboPromptSetValue) OnComboPromptSetValue(*this, r, c, k, value);
        } else {
            const std::string value(Args.After(2));
            if (OnComboChange) OnComboChange(*this, r, c, value);
        }
    }
    // The edited row takes its posted values (the prompted value in the
    // prompt's own column when that column saves it).
    TypedScope typed(FStoringTyped);
    std::vector<std::string> values = FPostData.Items();
    if (prompt && c >= 0 && static_cast<size_t>(c) < values.size() && FColumns->Items(c)->ComboEditorPromptSave())
        values[static_cast<size_t>(c)] = std::string(Args.After(3));
    StorePostedRow(values, false);
    ReportRefusals();
}

void TQorCustomWebGrid::SubmitRowCount(const TGridCommandArgs& Args) {
    const int n = Args.Int(0);
    // Rows per page beyond the data and the offered choices would only
    // make every later render loop over empty rows.
    int64_t limit = std::max<int64_t>(DataRowCount(), FRowCount);
    for (int i = 0; i < FController->RowCountValues().Count(); ++i) {
        int32_t v;
        if (TryStrToInt(FController->RowCountValues()[i], v)) limit = std::max<int64_t>(limit, v);
    }
    if (n < 0 || n > limit) throw EConvertError("Row count out of bounds (" + std::to_string(n) + ")");
    FRowCount = n;
    if (OnRowCountChange) OnRowCountChange(*this, n);
}

void TQorCustomWebGrid::SubmitNode(const TGridCommandArgs& Args) {
    const int r = Args.Int(0);
    CheckPageRow(int64_t{r} - 1);
    if (Args.Keyword() == "NodeOpen") {
        OpenNode(r - 1);
        if (FDetailGrid && FDetailRowShow == dsServerOneOpen) FDetailGrid->SetRowOffset(0);
    } else {
        // The detail drawn in the node goes with it: its edit is saved as a
        // move to another master saves it. A refusal leaves the node open.
        if (FDetailGrid && FDetailGrid != this) FDetailGrid->PostHiddenEdit();
        SetDetailState(ClampRow(int64_t{FRowOffset} + r - 1), false);
        CloseNode(r - 1);
    }
}

}  // namespace qor
