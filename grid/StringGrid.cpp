#include "grid/StringGrid.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWImageList.h"

namespace qor {

namespace {

// The number at the start of a text, as the platform's Val reads it: blanks,
// sign, digits, fraction and exponent; what follows is ignored, and a text
// without a number reads 0.
double ValFloat(std::string_view s) {
    // Most number cells are a few plain digits: read exactly without the
    // general parse (below 2^53 every such number is a double as it stands).
    constexpr size_t kExactDigits = 15;
    if (!s.empty() && s.size() <= kExactDigits) {
        std::uint64_t whole = 0;
        size_t k = 0;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') whole = whole * 10 + static_cast<unsigned>(s[k++] - '0');
        if (k == s.size()) return static_cast<double>(whole);
    }
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        size_t expDigits = 0;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++expDigits;
        if (expDigits) end = k;
    }
    std::string_view num = s.substr(start, end - start);
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    double value = 0;
    std::from_chars(num.data(), num.data() + num.size(), value);
    return value;
}

int CompareNumbers(double a, double b) {
    if (a > b) return 1;
    if (a == b) return 0;
    return -1;
}

std::string Financial(std::string text) {
    const TFormatSettings& fs = CurrentFormatSettings();
    text.erase(std::remove(text.begin(), text.end(), fs.ThousandSeparator), text.end());
    if (fs.DecimalSeparator != '.') {
        size_t p = text.find(fs.DecimalSeparator);
        if (p != std::string::npos) text[p] = '.';
    }
    return text;
}

}  // namespace

// ---- Columns ------------------------------------------------------------------------

void TQorAdvWebGridColumn::Assign(const TQorWebGridColumn& source) {
    TQorWebGridColumn::Assign(source);
    const auto& s = static_cast<const TQorAdvWebGridColumn&>(source);
    FSortFormat = s.FSortFormat;
    FSortPrefix = s.FSortPrefix;
    FSortSuffix = s.FSortSuffix;
}

// ---- Construction -------------------------------------------------------------------

TQorCustomAdvWebGrid::TQorCustomAdvWebGrid() {
    FColumns = CreateColumns();
    FGridState = gsBrowse;
    SetTotalRows(10);
}

TQorCustomAdvWebGrid::~TQorCustomAdvWebGrid() = default;

std::unique_ptr<TQorWebGridColumns> TQorCustomAdvWebGrid::CreateColumns() {
    return std::make_unique<TQorAdvWebGridColumns>(this);
}

// ---- Cells and rows -----------------------------------------------------------------------

std::string TQorCustomAdvWebGrid::Cells(int ACol, int ARow) const {
    if (FTotalRows == 0) return {};
    if (ARow < 0 || ARow >= FTotalRows)
        throw Exception("Row index out of bounds \r" + std::to_string(ARow) + " is not in range 0.." +
                        std::to_string(FTotalRows - 1));
    if (ACol < 0 || ACol >= FColumns->Count())
        throw Exception("Column index out of bounds \r" + std::to_string(ACol) + " is not in range 0.." +
                        std::to_string(FColumns->Count() - 1));
    const auto& row = FCellList[static_cast<size_t>(ARow)];
    if (static_cast<size_t>(ACol) >= row.size()) return {};
    return row[static_cast<size_t>(ACol)];
}

void TQorCustomAdvWebGrid::SetCells(int ACol, int ARow, const std::string& Value) {
    if (ARow < 0 || ARow >= FTotalRows) throw Exception("Row index out of bounds");
    if (ACol < 0 || ACol >= FColumns->Count()) throw Exception("Column index out of bounds");
    auto& row = FCellList[static_cast<size_t>(ARow)];
    if (row.size() <= static_cast<size_t>(ACol)) row.resize(static_cast<size_t>(ACol) + 1);
    row[static_cast<size_t>(ACol)] = Value;
    MarkTyped(ACol, ARow, false);
    Invalidate();
}

void TQorCustomAdvWebGrid::SetCellsAsText(int ACol, int ARow, const std::string& Text) {
    SetCells(ACol, ARow, Text);
    MarkTyped(ACol, ARow, true);
}

void TQorCustomAdvWebGrid::MarkTyped(int ACol, int ARow, bool Typed) {
    if (ACol < 0 || ARow < 0) return;
    const auto r = static_cast<size_t>(ARow), c = static_cast<size_t>(ACol);
    if (!Typed) {
        if (r < FTyped.size() && c < FTyped[r].size()) FTyped[r][c] = 0;
        return;
    }
    if (FTyped.size() <= r) FTyped.resize(r + 1);
    if (FTyped[r].size() <= c) FTyped[r].resize(c + 1, 0);
    FTyped[r][c] = 1;
}

bool TQorCustomAdvWebGrid::CellTyped(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0) return false;
    const auto r = static_cast<size_t>(ARow), c = static_cast<size_t>(ACol);
    return r < FTyped.size() && c < FTyped[r].size() && FTyped[r][c] != 0;
}

void TQorCustomAdvWebGrid::SetTotalRows(int Value) {
    if (Value < 0 || Value > kMaxTotalRows) RaiseListIndexError(Value);
    if (FGridState != gsBrowse && AbsoluteActiveRow() >= Value) EndEditOfRemovedRow();
    if (FTypedRow >= Value) DropTypedRow();
    FTotalRows = Value;
    if (FRowCount <= 0 || Value <= 0) {
        SetPage(0);
    } else {
        const int lastPage = (Value - 1) / FRowCount;
        if (lastPage < Page()) SetPage(lastPage);
    }
    FCellList.resize(static_cast<size_t>(Value));
    if (FTyped.size() > static_cast<size_t>(Value)) FTyped.resize(static_cast<size_t>(Value));
    Invalidate();
}

int TQorCustomAdvWebGrid::AbsoluteActiveRow() const { return ClampToInt(int64_t{FActiveRow} + FRowOffset); }

int TQorCustomAdvWebGrid::ActiveRow() const { return AbsoluteActiveRow(); }

void TQorCustomAdvWebGrid::SetActiveRow(int Value) {
    if (Value < -1 || Value >= FTotalRows)
        throw Exception("Active row should be in range -1.." + std::to_string(FTotalRows - 1));
    // The row in edit is still there: its edit and what was typed into it
    // stay on it, and the move waits for the edit to end.
    if (FGridState != gsBrowse && Value != AbsoluteActiveRow()) {
        if (!FAlwaysEdit) {
            FPendingActiveRow = Value;
            return;
        }
        // An always-editing grid has no post to wait for (each request
        // stores what was typed): the edit moves with the row, and typed
        // values kept unstored (a refused post's) are said to be lost.
        const int row = AbsoluteActiveRow();
        const bool typed = TypedRowInEdit() >= 0;
        DropTypedRow();
        EditEndedUnsaved(row, typed);
        FPendingActiveRow = -2;
        MoveActiveRow(Value);
        Edit();
        return;
    }
    FPendingActiveRow = -2;
    MoveActiveRow(Value);
}

void TQorCustomAdvWebGrid::MovePendingActiveRow() {
    const int row = FPendingActiveRow;
    FPendingActiveRow = -2;
    if (row >= -1 && row < FTotalRows) MoveActiveRow(row);
}

void TQorCustomAdvWebGrid::MoveActiveRow(int Value) {
    if (FRowCount != 0) {
        FActiveRow = Value % FRowCount;
        FRowOffset = std::max(0, FRowCount * (Value / FRowCount));
    } else {
        FActiveRow = Value;
        FRowOffset = 0;
    }
}

void TQorCustomAdvWebGrid::InsertRows(int RowIndex, int RowCount) {
    if (RowIndex < 0 || RowIndex > static_cast<int>(FCellList.size())) RaiseListIndexError(RowIndex);
    if (RowCount <= 0) return;
    if (int64_t{FTotalRows} + RowCount > kMaxTotalRows) RaiseListIndexError(int64_t{FTotalRows} + RowCount);
    // The row in edit keeps its edit wherever the rows put it.
    const int editRow = FGridState != gsBrowse ? AbsoluteActiveRow() : -1;
    TQorCustomWebGrid::InsertRows(RowIndex, RowCount);
    FCellList.insert(FCellList.begin() + RowIndex, static_cast<size_t>(RowCount), std::vector<std::string>());
    if (static_cast<size_t>(RowIndex) < FTyped.size())
        FTyped.insert(FTyped.begin() + RowIndex, static_cast<size_t>(RowCount), std::vector<char>());
    if (RowIndex < FSelectList.Count())
        for (int k = 0; k < RowCount; ++k) FSelectList.Insert(RowIndex, 0);
    FTotalRows += RowCount;
    SetTotalRows(FTotalRows);
    if (editRow >= RowIndex) MoveActiveRow(editRow + RowCount);
    // A move waiting for the edit to end goes to the row it named.
    if (FPendingActiveRow >= RowIndex) FPendingActiveRow += RowCount;
    Invalidate();
}

void TQorCustomAdvWebGrid::DeleteRows(int RowIndex, int RowCount) {
    // A move waiting for the edit to end goes to the row it named, which
    // moves up with the rows below the removed ones; a removed row is no
    // move at all.
    if (FPendingActiveRow >= 0 && RowIndex >= 0 && RowCount > 0 && FPendingActiveRow >= RowIndex) {
        const int removing = std::min(RowCount, static_cast<int>(FCellList.size()) - RowIndex);
        FPendingActiveRow = FPendingActiveRow - RowIndex < RowCount ? -2 : FPendingActiveRow - std::max(removing, 0);
    }
    // The row in edit, removed, ends its edit; one below the removed rows
    // keeps it as it moves up.
    int editRow = FGridState != gsBrowse ? AbsoluteActiveRow() : -1;
    if (editRow >= 0 && RowIndex >= 0 && RowCount > 0 && editRow >= RowIndex && editRow - RowIndex < RowCount) {
        EndEditOfRemovedRow();
        editRow = -1;
    }
    TQorCustomWebGrid::DeleteRows(RowIndex, RowCount);
    int removed = 0;
    if (RowIndex >= 0) {
        for (int k = 0; k < RowCount && RowIndex < static_cast<int>(FCellList.size()); ++k) {
            FCellList.erase(FCellList.begin() + RowIndex);
            if (static_cast<size_t>(RowIndex) < FTyped.size()) FTyped.erase(FTyped.begin() + RowIndex);
            if (RowIndex < FSelectList.Count()) FSelectList.Delete(RowIndex);
            ++removed;
        }
    }
    if (editRow > RowIndex && removed > 0) MoveActiveRow(editRow - removed);
    SetTotalRows(FTotalRows - removed);
    if (Page() > 0 && int64_t{Page()} * FRowCount >= FTotalRows) SetPage(Page() - 1);
    Invalidate();
}

void TQorCustomAdvWebGrid::EndEditOfRemovedRow() {
    // Nothing to put back: the row is gone with what was typed into it.
    const int row = AbsoluteActiveRow();
    const bool typed = TypedRowInEdit() >= 0;
    FGridState = gsBrowse;
    FEditList.clear();
    FDrawnRow = -1;
    EditEndedUnder(FActiveRow);
    EditEndedUnsaved(row, typed, TEditEnd::Removed);
    MovePendingActiveRow();
}

void TQorCustomAdvWebGrid::DeleteSelectedRows() {
    int row = 0;
    while (row < FTotalRows) {
        if (GetRowSelect(row))
            DeleteRows(row, 1);
        else
            ++row;
    }
}

void TQorCustomAdvWebGrid::ClearCells() {
    for (auto& row : FCellList) row.clear();
    FTyped.clear();
    Invalidate();
}

void TQorCustomAdvWebGrid::ClearRows(int RowIndex, int RowCount) {
    const int64_t end = std::min<int64_t>(int64_t{RowIndex} + RowCount, static_cast<int64_t>(FCellList.size()));
    for (int64_t r = std::max(0, RowIndex); r < end; ++r) {
        FCellList[static_cast<size_t>(r)].clear();
        if (static_cast<size_t>(r) < FTyped.size()) FTyped[static_cast<size_t>(r)].clear();
    }
    Invalidate();
}

void TQorCustomAdvWebGrid::ClearColumns(int ColIndex, int ColCount) {
    const int64_t end = int64_t{ColIndex} + std::max(0, ColCount);
    for (int r = 0; r < FTotalRows; ++r)
        for (int64_t c = ColIndex; c < end; ++c) SetCells(static_cast<int>(c), r, {});
    Invalidate();
}

void TQorCustomAdvWebGrid::InsertColumns(int ColIndex, int ColCount) {
    if (ColIndex < 0) RaiseListIndexError(ColIndex);
    if (ColCount <= 0) return;
    for (auto& row : FCellList) {
        // A row that ends before the position holds only empty cells there;
        // inserting more empty cells would not change it.
        if (static_cast<size_t>(ColIndex) > row.size()) continue;
        row.insert(row.begin() + ColIndex, static_cast<size_t>(ColCount), std::string());
    }
    for (auto& flags : FTyped)
        if (static_cast<size_t>(ColIndex) < flags.size())
            flags.insert(flags.begin() + ColIndex, static_cast<size_t>(ColCount), 0);
    Invalidate();
}

void TQorCustomAdvWebGrid::DeleteColumns(int ColIndex, int ColCount) {
    if (ColIndex < 0) RaiseListIndexError(ColIndex);
    if (ColCount <= 0) return;
    for (auto& row : FCellList) {
        if (static_cast<size_t>(ColIndex) >= row.size()) continue;
        const size_t end = std::min(row.size(), static_cast<size_t>(ColIndex) + static_cast<size_t>(ColCount));
        row.erase(row.begin() + ColIndex, row.begin() + static_cast<ptrdiff_t>(end));
    }
    for (auto& flags : FTyped) {
        if (static_cast<size_t>(ColIndex) >= flags.size()) continue;
        const size_t end = std::min(flags.size(), static_cast<size_t>(ColIndex) + static_cast<size_t>(ColCount));
        flags.erase(flags.begin() + ColIndex, flags.begin() + static_cast<ptrdiff_t>(end));
    }
    Invalidate();
}

// ---- Editing ----------------------------------------------------------------------------------

void TQorCustomAdvWebGrid::Edit() {
    const int row = AbsoluteActiveRow();
    // Nothing of the row is drawn into the page state yet: the render that
    // draws its editors notes what it gives each (StateValueDrawn).
    if (FGridState == gsBrowse || FDrawnRow != row) {
        FDrawnRow = row;
        FDrawn.assign(static_cast<size_t>(FColumns->Count()), std::nullopt);
    }
    FGridState = gsEdit;
    FUnsavedRow = -1;
    if (row >= 0 && row < FTotalRows)
        FEditList = FCellList[static_cast<size_t>(row)];
    else
        FEditList.clear();
}

void TQorCustomAdvWebGrid::StateValueDrawn(int ACol, const std::string& AValue) {
    const int row = AbsoluteActiveRow();
    if (FGridState == gsBrowse || ACol < 0) return;
    if (FDrawnRow != row) {
        FDrawnRow = row;
        FDrawn.clear();
    }
    if (FDrawn.size() <= static_cast<size_t>(ACol)) FDrawn.resize(static_cast<size_t>(ACol) + 1);
    FDrawn[static_cast<size_t>(ACol)] = AValue;
}

const std::string* TQorCustomAdvWebGrid::DrawnStateValue(int ACol) const {
    if (FGridState == gsBrowse || FDrawnRow != AbsoluteActiveRow() || ACol < 0 ||
        static_cast<size_t>(ACol) >= FDrawn.size())
        return nullptr;
    const std::optional<std::string>& drawn = FDrawn[static_cast<size_t>(ACol)];
    return drawn ? &*drawn : nullptr;
}

bool TQorCustomAdvWebGrid::SetCellKeepingEdit(int ACol, int AAbsRow, const std::string& Value) {
    if (FGridState == gsBrowse) return false;
    SetCells(ACol, AAbsRow, Value);
    MarkTyped(ACol, AAbsRow, false);
    // Cancel undoes the user's typing, not what page code wrote.
    if (AAbsRow == AbsoluteActiveRow() && static_cast<size_t>(ACol) < FEditList.size())
        FEditList[static_cast<size_t>(ACol)] = Value;
    return true;
}

void TQorCustomAdvWebGrid::Cancel() {
    DropTypedRow();
    if (FGridState == gsBrowse) return;
    FGridState = gsBrowse;
    FDrawnRow = -1;
    const int row = AbsoluteActiveRow();
    if (row >= 0 && row < FTotalRows) {
        if (FEditList.size() < FCellList[static_cast<size_t>(row)].size())
            FEditList.resize(FCellList[static_cast<size_t>(row)].size());
        FCellList[static_cast<size_t>(row)] = FEditList;
        Invalidate();
    }
    MovePendingActiveRow();
}

void TQorCustomAdvWebGrid::BeginEditRow() {
    TQorCustomWebGrid::BeginEditRow();
    Edit();
}

void TQorCustomAdvWebGrid::CancelEditRow() {
    TQorCustomWebGrid::CancelEditRow();
    Cancel();
}

bool TQorCustomAdvWebGrid::PostEditRow(bool AForce) {
    // No row in edit, nothing to post: a state from before the edit ended
    // holds values of no row.
    if (PostFindsNoEdit()) {
        PostOfEndedEdit(AForce);
        return false;
    }
    // A refused row stays in edit with what it held.
    const bool accepted = TQorCustomWebGrid::PostEditRow(AForce);
    if (accepted) {
        FGridState = gsBrowse;
        FDrawnRow = -1;
        FUnsavedRow = -1;
        MovePendingActiveRow();
    }
    return accepted;
}

bool TQorCustomAdvWebGrid::BeginRender() {
    if (FAlwaysEdit) FGridState = gsEdit;
    return true;
}

void TQorCustomAdvWebGrid::SetCellData(int ACol, int /*ARow*/, const std::string& AValue, bool AForce) {
    if (FGridState == gsBrowse) return;
    const TQorWebGridColumn& column = *FColumns->Items(ACol);
    std::string value = column.Editor() == edCheckbox ? column.CheckText(AValue) : AValue;
    if (column.Editor() != edNone || AForce) {
        const int row = AbsoluteActiveRow();
        if (OnSetCellData) OnSetCellData(*this, row, ACol, value);
        SetCells(ACol, row, value);
        // A check box stores the column's own texts, not what was posted.
        MarkTyped(ACol, row, FStoringTyped && column.Editor() != edCheckbox);
    }
}

bool TQorCustomAdvWebGrid::DirectEditUpdate(int ACol, int ARow, std::string& AValue) {
    const bool allowed = TQorCustomWebGrid::DirectEditUpdate(ACol, ARow, AValue);
    if (allowed) {
        SetCells(ACol, ARow, AValue);
        MarkTyped(ACol, ARow, FStoringTyped);
    }
    return allowed;
}

// ---- Reading for the renderer -------------------------------------------------------------------

void TQorCustomAdvWebGrid::GetCellData(int ACol, int ARow, std::string& AValue) {
    const int64_t row = int64_t{ARow} + FRowOffset;
    if (row >= FTotalRows)
        AValue.clear();
    else if (CellTyped(ACol, static_cast<int>(row)))
        AValue = TypedTextToHTML(Cells(ACol, static_cast<int>(row)));
    else
        AValue = HTMLAdapt(Cells(ACol, static_cast<int>(row)));
    if (OnGetCellData) OnGetCellData(*this, ARow, ACol, AValue);
    if (AValue.empty()) AValue = "&nbsp;";
}

std::unique_ptr<TIPicture> TQorCustomAdvWebGrid::GetCellPicture(int ACol, int ARow) {
    const TQorWebGridColumn& column = *FColumns->Items(ACol);
    if (!FImages) return nullptr;
    int index = -1;
    if (column.ColumnType() == ctImage) {
        index = column.ImageIndex();
    } else if (column.ColumnType() == ctDataImage) {
        std::string text;
        GetCellData(ACol, ARow, text);
        if (!TryStrToInt(text, index)) return nullptr;
    } else {
        return nullptr;
    }
    if (index < 0 || index >= FImages->Count()) return nullptr;
    // The entry as PNG keeps its transparency and decodes everywhere.
    auto picture = std::make_unique<TIPicture>();
    TStringStream stream(EncodePng(FImages->GetBitmap(index)));
    picture->LoadFromStream(&stream);
    return picture;
}

void TQorCustomAdvWebGrid::GetCellEditValue(int ACol, const std::string& AValue, std::string& AResult) {
    AResult = AValue;
    // A cell shown as its stored text gives that text, line breaks as they
    // are, so posted back unchanged it stores the same bytes.
    const int row = AbsoluteActiveRow();
    if (!FAutoHTMLAdapt || row < 0 || row >= FTotalRows || CellTyped(ACol, row)) return;
    const std::string& stored = Cells(ACol, row);
    if (HTMLAdapt(stored) == AValue) AResult = HTMLText(stored);
}

void TQorCustomAdvWebGrid::GetColumnTitle(int ACol, std::string& AResult) {
    AResult = HTMLAdapt(FColumns->Items(ACol)->Title());
}

void TQorCustomAdvWebGrid::GetComboOptions(int ACol, const std::string& AValue, std::string& AResult,
                                           std::string* ADrawn) {
    AResult.clear();
    const TQorWebGridColumn& column = *FColumns->Items(ACol);
    const TStringList& items = column.ComboItems();
    const TStringList& values = column.ComboValues();
    auto optionValue = [&](int i) -> const std::string& { return values.Count() > i ? values[i] : items[i]; };
    int selected = -1;
    for (int i = 0; i < items.Count(); ++i)
        if (optionValue(i) == AValue || items[i] == AValue) selected = i + 1;
    if (selected == -1 && column.ComboEditorPromptIndex() >= 0 && AValue.empty())
        selected = column.ComboEditorPromptIndex() + 1;
    for (int i = 0; i < items.Count(); ++i) {
        // Values and texts may come from data; escaped so that a quote or a
        // tag in them cannot change the markup.
        AResult += "<OPTION VALUE=\"" + HTMLAttr(optionValue(i)) + "\"";
        if (selected == i + 1) AResult += " SELECTED";
        AResult += ">" + HTMLText(items[i]);
    }
    if (!ADrawn) return;
    if (selected == -1 || selected > items.Count())
        AppendUnlistedOption(AResult, AValue, ADrawn);
    else
        *ADrawn = AttrValueAsRead(optionValue(selected - 1));
}

void TQorCustomAdvWebGrid::GetPagingInfo(int& ATotalRows, int& ARowOffset, int& AActiveRowInPage) {
    ATotalRows = FTotalRows;
    if (FRowCount <= 0) {
        ARowOffset = 0;
        AActiveRowInPage = 0;
    } else {
        ARowOffset = FRowCount * (FRowOffset / FRowCount);
        AActiveRowInPage = FActiveRow % FRowCount;
    }
}

bool TQorCustomAdvWebGrid::RowExists(int ARow) { return int64_t{ARow} + FRowOffset < FTotalRows; }

void TQorCustomAdvWebGrid::GotoRow(int ARow) {
    FActiveRow = FRowCount <= 0 ? ARow : ARow % FRowCount;
    FGridState = gsBrowse;
    FDrawnRow = -1;
    FPendingActiveRow = -2;
}

void TQorCustomAdvWebGrid::SetActiveRowInPage(int ARow) {
    FActiveRow = ARow;
    FGridState = gsBrowse;
    FDrawnRow = -1;
    FPendingActiveRow = -2;
}

void TQorCustomAdvWebGrid::RowCountChanged(int Value) {
    if (FTotalRows < Value) SetTotalRows(Value);
}

// ---- Sorting ------------------------------------------------------------------------------------

std::string TQorCustomAdvWebGrid::SortText(const TQorAdvWebGridColumn& column, int ACol, int ARow) const {
    std::string text = IsDynColumnType(column.ColumnType()) ? GetDynEditText(ACol, ARow) : Cells(ACol, ARow);
    const std::string& prefix = column.SortPrefix();
    if (!prefix.empty() && text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    const std::string& suffix = column.SortSuffix();
    if (!suffix.empty() && text.size() >= suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.erase(text.size() - suffix.size());
    return text;
}

int TQorCustomAdvWebGrid::CompareRows(int ACol, int ARow1, int ARow2) {
    const TQorAdvWebGridColumn& column = *Columns().Items(ACol);
    const std::string t1 = SortText(column, ACol, ARow1);
    const std::string t2 = SortText(column, ACol, ARow2);
    switch (column.SortFormat()) {
        case sfAlphabetic: {
            const int r = AnsiCompareStr(t1, t2);
            return r > 0 ? 1 : (r < 0 ? -1 : 0);
        }
        case sfNumeric:
            return CompareNumbers(ValFloat(t1), ValFloat(t2));
        case sfDate: {
            // Text that is no date sorts before every date, in text order;
            // a comparison never raises, so a sort always completes.
            TDateTime d1 = 0, d2 = 0;
            const bool ok1 = t1.empty() || TryCellTextToDate(t1, d1);
            const bool ok2 = t2.empty() || TryCellTextToDate(t2, d2);
            if (ok1 != ok2) return ok1 ? 1 : -1;
            if (!ok1) {
                const int r = AnsiCompareStr(t1, t2);
                return r > 0 ? 1 : (r < 0 ? -1 : 0);
            }
            return CompareNumbers(d1, d2);
        }
        case sfFinancial:
            return CompareNumbers(ValFloat(Financial(t1)), ValFloat(Financial(t2)));
        case sfCustom: {
            int result = 0;
            if (OnCustomCompare) OnCustomCompare(*this, ACol, ARow1, ARow2, t1, t2, result);
            return result;
        }
    }
    return 0;
}

namespace {

// A part of at most this many keys is first tried by insertion sort.
constexpr int kSmallPart = 16;

// Sorts keys[L..R] (fewer than kSmallPart) by insertion when no two of them
// compare equal: the sorted order of distinct keys is the only one, so it is
// what the quicksort would give. False, with nothing changed, when two are
// equal: where they end up is the quicksort's to say.
template <int Dir, class Key, class Compare>
bool SortDistinctPart(std::vector<Key>& keys, int L, int R, const Compare& compare) {
    Key part[kSmallPart];
    const int n = R - L + 1;
    for (int k = 0; k < n; ++k) {
        const Key key = keys[static_cast<size_t>(L) + static_cast<size_t>(k)];
        int m = k, order = 0;
        for (; m > 0 && (order = compare(part[m - 1], key)) == Dir; --m) part[m] = part[m - 1];
        // The walk stops at the nearest key that does not go after this one:
        // an equal key, if there is one, is met here, so a part with two
        // equal keys is given up on as soon as the second comes.
        if (m > 0 && order == 0) return false;
        part[m] = key;
    }
    std::copy(part, part + n, keys.begin() + L);
    return true;
}

// Keys one walk of the partition below looks at in one go.
constexpr int kWalkBlock = 32;

// The first swaps of the partition below, found a block of keys at a time:
// on each side, the places where that side's walk would stop (a key that
// does not go before the pivot, on the left; after it, on the right) are
// noted without a branch per key, and the k-th stop on the left is paired
// with the k-th on the right, as the walks pair them. With a strict order
// the walks stop at the same places whether or not the blocks look ahead,
// as long as the two sides' blocks do not meet; the keys left in between
// are walked as before, from where this leaves i and j. A large sort then
// costs far fewer mispredicted branches, with the same result.
template <int Dir, class Key, class Compare>
void WalkByBlocks(std::vector<Key>& keys, const Key& pivot, int& i, int& j, const Compare& compare) {
    Key* const k = keys.data();
    int left[kWalkBlock], right[kWalkBlock];
    int leftFound = 0, rightFound = 0, leftUsed = 0, rightUsed = 0;
    int leftNext = i, rightNext = j;  // the next keys to look at
    for (;;) {
        if (leftUsed == leftFound) {
            if (leftNext + kWalkBlock - 1 > rightNext) break;
            leftFound = leftUsed = 0;
            for (int t = 0; t < kWalkBlock; ++t) {
                left[leftFound] = leftNext + t;
                leftFound += compare(pivot, k[leftNext + t]) != Dir;
            }
            leftNext += kWalkBlock;
        }
        if (rightUsed == rightFound) {
            if (rightNext - kWalkBlock + 1 < leftNext) break;
            rightFound = rightUsed = 0;
            for (int t = 0; t < kWalkBlock; ++t) {
                right[rightFound] = rightNext - t;
                rightFound += compare(k[rightNext - t], pivot) != Dir;
            }
            rightNext -= kWalkBlock;
        }
        const int pairs = std::min(leftFound - leftUsed, rightFound - rightUsed);
        for (int t = 0; t < pairs; ++t) {
            Key& a = k[left[leftUsed + t]];
            Key& b = k[right[rightUsed + t]];
            if (compare(a, b) != 0) std::swap(a, b);
        }
        leftUsed += pairs;
        rightUsed += pairs;
    }
    i = leftUsed < leftFound ? left[leftUsed] : leftNext;
    j = rightUsed < rightFound ? right[rightUsed] : rightNext;
}

// The quicksort the grid has always used, now on sort keys that carry their
// row: the pivot's key is set aside, each side is walked while it compares
// as the direction Dir (1 ascending, -1 descending) wants, and two keys that
// compare equal are never swapped with each other, so rows of equal keys
// keep the order they always got. The smaller part is sorted by recursion
// and the larger one by the loop, so the depth stays logarithmic.
// Consistent: the comparison is a strict order of the keys (not a page's
// own), so small parts of distinct keys may be sorted by insertion, and the
// walks of a large part may be taken a block at a time.
template <int Dir, bool Consistent, class Key, class Compare>
void QuickSortKeys(std::vector<Key>& keys, int L, int R, const Compare& compare) {
    while (L < R) {
        if constexpr (Consistent) {
            if (R - L < kSmallPart && SortDistinctPart<Dir>(keys, L, R, compare)) return;
        }
        const Key pivot = keys[static_cast<size_t>(L) + static_cast<size_t>((R - L) / 2)];
        int i = L, j = R;
        // In a small part the keys a block looked at past the last pair are
        // looked at again by the walks: not worth it.
        if constexpr (Consistent)
            if (R - L >= 4 * kWalkBlock) WalkByBlocks<Dir>(keys, pivot, i, j, compare);
        do {
            while (compare(pivot, keys[static_cast<size_t>(i)]) == Dir && i < R) ++i;
            while (compare(keys[static_cast<size_t>(j)], pivot) == Dir && L < j) --j;
            if (i <= j) {
                if (i != j && compare(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]) != 0)
                    std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - L < R - i) {
            if (L < j) QuickSortKeys<Dir, Consistent>(keys, L, j, compare);
            L = i;
        } else {
            if (i < R) QuickSortKeys<Dir, Consistent>(keys, i, R, compare);
            R = j;
        }
    }
}

int CompareTexts(std::string_view a, std::string_view b) {
    const int r = AnsiCompareStr(a, b);
    return r > 0 ? 1 : (r < 0 ? -1 : 0);
}

// A number key and its row.
struct TNumberKey {
    double Value;
    int Row;
};

// A text key and its row: the text's first eight bytes as a big-endian
// number decide most comparisons without reading the text. Sixteen bytes,
// so that a sort moves little; the text itself is the row's.
struct TTextKey {
    std::uint64_t Head;
    std::uint32_t Size;
    int Row;
};

std::uint64_t TextHead(std::string_view text) {
    unsigned char bytes[8] = {};
    if (!text.empty()) std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes));
    std::uint64_t head = 0;
    for (const unsigned char b : bytes) head = (head << 8) | b;
    return head;
}

// Compares text keys of the given rows' texts.
class TTextKeyCompare {
public:
    explicit TTextKeyCompare(const std::vector<std::string_view>& texts) : FTexts(texts) {}
    int operator()(const TTextKey& a, const TTextKey& b) const {
        if (a.Head != b.Head) return a.Head < b.Head ? -1 : 1;
        // Two texts that fit in their heads can differ only in length (a
        // head pads with zero bytes): the texts themselves need not be read.
        constexpr size_t kHeadBytes = sizeof a.Head;
        if (a.Size <= kHeadBytes && b.Size <= kHeadBytes) return a.Size == b.Size ? 0 : (a.Size < b.Size ? -1 : 1);
        return CompareTexts(FTexts[static_cast<size_t>(a.Row)], FTexts[static_cast<size_t>(b.Row)]);
    }

private:
    const std::vector<std::string_view>& FTexts;
};

// A date key: texts that are no dates sort before every date, in text order.
struct TDateKey {
    bool IsDate;
    double Date;
    std::string_view Text;
    int Row;
};

int CompareDateKeys(const TDateKey& a, const TDateKey& b) {
    if (a.IsDate != b.IsDate) return a.IsDate ? 1 : -1;
    if (!a.IsDate) return CompareTexts(a.Text, b.Text);
    return CompareNumbers(a.Date, b.Date);
}

// The dynamic-edit entries ("E<row>C<col>^text") by row and column, the
// first of each as GetDynEditText finds it. Entries in any other form (one
// that GetDynEditText would never match) are left out.
class TDynEditIndex {
public:
    explicit TDynEditIndex(const std::vector<std::string>& entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            int64_t row = 0, col = 0;
            if (Parse(entries[i], row, col)) FEntries.emplace(Key(row, col), i);
        }
    }
    // Position of the entry of (row, col), or npos.
    size_t Find(int64_t row, int64_t col) const {
        const auto it = FEntries.find(Key(row, col));
        return it == FEntries.end() ? std::string::npos : it->second;
    }
    void Add(int64_t row, int64_t col, size_t position) { FEntries.emplace(Key(row, col), position); }

private:
    static std::uint64_t Key(int64_t row, int64_t col) {
        return (static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint32_t>(col);
    }
    // Digits as std::to_string writes a number that is not negative.
    static bool Number(std::string_view digits, int64_t& value) {
        if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return false;
        value = 0;
        for (const char ch : digits) {
            if (ch < '0' || ch > '9') return false;
            value = value * 10 + (ch - '0');
        }
        return value <= INT32_MAX;
    }
    static bool Parse(std::string_view entry, int64_t& row, int64_t& col) {
        if (entry.empty() || entry[0] != 'E') return false;
        const size_t c = entry.find('C', 1);
        if (c == std::string_view::npos) return false;
        const size_t caret = entry.find('^', c + 1);
        if (caret == std::string_view::npos) return false;
        return Number(entry.substr(1, c - 1), row) && Number(entry.substr(c + 1, caret - c - 1), col);
    }
    std::unordered_map<std::uint64_t, size_t> FEntries;
};

std::string_view DynEditEntryText(const std::string& entry) {
    return std::string_view(entry).substr(entry.find('^') + 1);
}

}  // namespace

std::vector<std::string_view> TQorCustomAdvWebGrid::SortTexts(int ACol, std::vector<std::string>& Held) const {
    const TQorAdvWebGridColumn& column = *Columns().Items(ACol);
    const auto rows = static_cast<size_t>(FTotalRows);
    std::vector<std::string_view> texts(rows);
    if (IsDynColumnType(column.ColumnType())) {
        // The rows' dynamic-edit texts, found through one index rather than
        // a search of the list per row.
        const TDynEditIndex index(FDynEdits);
        Held.assign(rows, std::string());
        for (size_t r = 0; r < rows; ++r) {
            const size_t at = index.Find(static_cast<int64_t>(r), ACol);
            Held[r] = at == std::string::npos ? column.DefaultDynEdit() : std::string(DynEditEntryText(FDynEdits[at]));
            texts[r] = Held[r];
        }
    } else {
        // Each row's cells are an allocation of their own: the ones a few
        // rows ahead are fetched while this one is read.
        constexpr size_t kAhead = 16;
        for (size_t r = 0; r < rows; ++r) {
            if (r + kAhead < rows) __builtin_prefetch(FCellList[r + kAhead].data());
            const auto& row = FCellList[r];
            if (static_cast<size_t>(ACol) < row.size()) texts[r] = row[static_cast<size_t>(ACol)];
        }
    }
    const std::string& prefix = column.SortPrefix();
    const std::string& suffix = column.SortSuffix();
    for (std::string_view& t : texts) {
        if (!prefix.empty() && t.substr(0, prefix.size()) == prefix) t.remove_prefix(prefix.size());
        if (!suffix.empty() && t.size() >= suffix.size() && t.substr(t.size() - suffix.size()) == suffix)
            t.remove_suffix(suffix.size());
    }
    return texts;
}

std::vector<int> TQorCustomAdvWebGrid::SortedRowOrder(int ACol) {
    const TQorAdvWebGridColumn& column = *Columns().Items(ACol);
    std::vector<std::string> held;
    const std::vector<std::string_view> texts = SortTexts(ACol, held);
    const int n = FTotalRows, dir = FSortDir;
    std::vector<int> order(static_cast<size_t>(n));
    // The rows' texts lie where their rows do, all over the heap: the ones a
    // few rows ahead are fetched while one is read.
    constexpr int kAhead = 16;
    auto fetchAhead = [&](int r) {
        if (r + kAhead < n) __builtin_prefetch(texts[static_cast<size_t>(r) + kAhead].data());
    };
    auto sortBy = [&](auto keys, const auto& compare) {
        if (dir > 0)
            QuickSortKeys<1, true>(keys, 0, n - 1, compare);
        else
            QuickSortKeys<-1, true>(keys, 0, n - 1, compare);
        for (int p = 0; p < n; ++p) order[static_cast<size_t>(p)] = keys[static_cast<size_t>(p)].Row;
    };
    switch (column.SortFormat()) {
        case sfAlphabetic: {
            std::vector<TTextKey> keys(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r) {
                fetchAhead(r);
                const std::string_view t = texts[static_cast<size_t>(r)];
                // A text of 4 GB or more counts as that long, which only
                // matters beside another of the same first eight bytes, and
                // then the texts themselves are compared.
                keys[static_cast<size_t>(r)] = {TextHead(t),
                                                static_cast<std::uint32_t>(std::min<size_t>(t.size(), UINT32_MAX)), r};
            }
            sortBy(std::move(keys), TTextKeyCompare(texts));
            break;
        }
        case sfNumeric:
        case sfFinancial: {
            const bool financial = column.SortFormat() == sfFinancial;
            std::vector<TNumberKey> keys(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r) {
                fetchAhead(r);
                const std::string_view t = texts[static_cast<size_t>(r)];
                keys[static_cast<size_t>(r)] = {financial ? ValFloat(Financial(std::string(t))) : ValFloat(t), r};
            }
            sortBy(std::move(keys),
                   [](const TNumberKey& a, const TNumberKey& b) { return CompareNumbers(a.Value, b.Value); });
            break;
        }
        case sfDate: {
            // An empty text counts as the date 0.
            std::vector<TDateKey> keys(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r) {
                const std::string_view t = texts[static_cast<size_t>(r)];
                TDateKey& k = keys[static_cast<size_t>(r)];
                k = {true, 0, t, r};
                if (!t.empty()) k.IsDate = TryCellTextToDate(std::string(t), k.Date);
            }
            sortBy(std::move(keys), CompareDateKeys);
            break;
        }
        case sfCustom: {
            // The handler gets the rows where they stand: nothing moves until
            // the order is known.
            std::vector<std::string> copies(texts.begin(), texts.end());
            std::vector<TNumberKey> keys(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r) keys[static_cast<size_t>(r)] = {0, r};
            const auto compare = [&](const TNumberKey& a, const TNumberKey& b) {
                int result = 0;
                if (OnCustomCompare)
                    OnCustomCompare(*this, ACol, a.Row, b.Row, copies[static_cast<size_t>(a.Row)],
                                    copies[static_cast<size_t>(b.Row)], result);
                return result;
            };
            if (dir > 0)
                QuickSortKeys<1, false>(keys, 0, n - 1, compare);
            else
                QuickSortKeys<-1, false>(keys, 0, n - 1, compare);
            for (int p = 0; p < n; ++p) order[static_cast<size_t>(p)] = keys[static_cast<size_t>(p)].Row;
            break;
        }
    }
    return order;
}

void TQorCustomAdvWebGrid::ApplyRowOrder(const std::vector<int>& Order) {
    const size_t n = Order.size();
    auto from = [&](size_t p) { return static_cast<size_t>(Order[p]); };
    // Everything that may fail is prepared first; then the rows move.
    std::vector<std::vector<std::string>> cells(n);
    std::vector<std::vector<char>> typed(FTyped.empty() ? 0 : n);
    std::vector<int> indexes(FRowIndexList.size());
    for (size_t p = 0; p < indexes.size() && p < n; ++p) indexes[p] = FRowIndexList[from(p)];
    // Row checks move with their rows.
    std::vector<char> selected;
    if (FMouseSelect == msRowCheck || FMouseSelect == msSingleRowCheck) {
        selected.resize(n);
        for (size_t p = 0; p < n; ++p) selected[p] = GetRowSelect(static_cast<int>(from(p))) ? 1 : 0;
        if (n > 0) SetRowSelect(static_cast<int>(n - 1), GetRowSelect(static_cast<int>(n - 1)));
    }
    // So do the texts of dynamic editors: a row takes the text of the row
    // that comes to its place, written only where it differs.
    std::vector<std::string> dynEdits;
    bool dynChanged = false;
    if (!FDynEdits.empty()) {
        dynEdits = FDynEdits;
        // Texts are read from the entries as they stood; the written list
        // has an index of its own, which grows as entries are added.
        const TDynEditIndex original(FDynEdits);
        TDynEditIndex written(FDynEdits);
        for (int c = 0; c < FColumns->Count(); ++c) {
            if (!IsDynColumnType(FColumns->Items(c)->ColumnType())) continue;
            const std::string& fallback = FColumns->Items(c)->DefaultDynEdit();
            auto text = [&](size_t row) -> std::string_view {
                const size_t at = original.Find(static_cast<int64_t>(row), c);
                return at == std::string::npos ? std::string_view(fallback) : DynEditEntryText(FDynEdits[at]);
            };
            for (size_t p = 0; p < n; ++p) {
                if (from(p) == p) continue;
                const std::string_view moved = text(from(p));
                if (moved == text(p)) continue;
                dynChanged = true;
                const size_t at = written.Find(static_cast<int64_t>(p), c);
                const std::string entry = "E" + std::to_string(p) + "C" + std::to_string(c) + "^" + std::string(moved);
                if (at == std::string::npos) {
                    written.Add(static_cast<int64_t>(p), c, dynEdits.size());
                    dynEdits.push_back(entry);
                } else {
                    dynEdits[at] = entry;
                }
            }
        }
    }

    // Rows come from all over the list: the ones a few places ahead are
    // fetched while one moves.
    constexpr size_t kAhead = 16;
    for (size_t p = 0; p < n; ++p) {
        if (p + kAhead < n) __builtin_prefetch(&FCellList[from(p + kAhead)]);
        cells[p] = std::move(FCellList[from(p)]);
        if (!typed.empty() && from(p) < FTyped.size()) typed[p] = std::move(FTyped[from(p)]);
    }
    FCellList.swap(cells);
    FTyped.swap(typed);
    FRowIndexList.swap(indexes);
    for (size_t p = 0; p < selected.size(); ++p) SetRowSelect(static_cast<int>(p), selected[p] != 0);
    if (dynChanged) FDynEdits.swap(dynEdits);
}

void TQorCustomAdvWebGrid::QSort() {
    if (FTotalRows < 2) return;
    if (FRowIndexList.size() != static_cast<size_t>(FTotalRows)) {
        FRowIndexList.resize(static_cast<size_t>(FTotalRows));
        for (int i = 0; i < FTotalRows; ++i) FRowIndexList[static_cast<size_t>(i)] = i;
    }
    FSortDir = SortSettings().Direction() == sdDescending ? -1 : 1;
    // The order is found on keys taken from the rows once; a comparison that
    // raises (a custom one) leaves the rows as they were.
    ApplyRowOrder(SortedRowOrder(SortSettings().Column()));
    SetActiveRow(0);
    Invalidate();
}

void TQorCustomAdvWebGrid::AsyncQSort() {
    QSort();
    AsyncUpdateAllCells();
}

int TQorCustomAdvWebGrid::SortedToRowIndex(int RowIndex) const {
    if (RowIndex >= 0 && static_cast<size_t>(RowIndex) < FRowIndexList.size())
        return FRowIndexList[static_cast<size_t>(RowIndex)];
    return RowIndex;
}

int TQorCustomAdvWebGrid::RowToSortedIndex(int RowIndex) const {
    auto it = std::find(FRowIndexList.begin(), FRowIndexList.end(), RowIndex);
    return it == FRowIndexList.end() ? -1 : static_cast<int>(it - FRowIndexList.begin());
}

void TQorCustomAdvWebGrid::ColumnHeaderClick(int AColumn) {
    // The direction follows the column the click found sorted, not one the
    // page's own handler has just sorted on (that would turn a first click
    // into a second).
    const int sortedBefore = SortSettings().Column();
    TQorCustomWebGrid::ColumnHeaderClick(AColumn);
    if (!SortSettings().Show() || FGridState != gsBrowse) return;
    // A posted column number is checked before it reaches the settings.
    if (AColumn < 0 || AColumn >= FColumns->Count()) throw Exception("Column index out of bounds");
    TQorRGSortSettings& sort = SortSettings();
    if (AColumn == sortedBefore)
        sort.SetDirection(sort.Direction() == sdAscending ? sdDescending : sdAscending);
    else
        sort.SetDirection(sort.InitSortDir());
    sort.SetColumn(AColumn);
    QSort();
}

}  // namespace qor
