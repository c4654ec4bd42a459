/*
 * Keeps the grid's texts in memory, one vector of strings per row, and serves them to the
 * renderer, the row editor and the sort. A row's vector may be shorter than the column count, and
 * cells past its end read as empty. FTyped runs beside it with flags for text to be converted by
 * TypedTextToHTML instead of HTMLAdapt. Changes to the number of rows end in SetTotalRows, which
 * keeps count, storage and page in step. The active row is a position within the page plus
 * FRowOffset. Sorting moves whole rows, and FRowIndexList records where each came from.
 */
#include "grid/IWAdvWebGrid.h"

#include <algorithm>
#include <charconv>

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
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers, while
    // "." or a lone sign reads 0.
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0;
    size_t end = i;
    // The exponent is taken only if at least one digit follows it: "12e3" reads 12000, but "12em"
    // reads 12.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        size_t expDigits = 0;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++expDigits;
        if (expDigits) end = k;
    }
    std::string_view num = s.substr(start, end - start);
    // std::from_chars accepts a leading minus but not a plus. It also expects a point as the
    // decimal separator whatever the locale, which is why Financial converts its text first.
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
    // Thousand separators must go before the decimal separator is replaced. With '.' for thousands
    // and ',' for decimals, "1.234,50" becomes "1234,50" and then "1234.50"; in the other order
    // the new point would be deleted too.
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
    // The cast is unchecked, so source must really be a TQorAdvWebGridColumn.
    const auto& s = static_cast<const TQorAdvWebGridColumn&>(source);
    FSortFormat = s.FSortFormat;
    FSortPrefix = s.FSortPrefix;
    FSortSuffix = s.FSortSuffix;
}

// ---- Construction -------------------------------------------------------------------

TQorCustomAdvWebGrid::TQorCustomAdvWebGrid() {
    // Set here because a call made while the base class is being constructed cannot reach this
    // class's CreateColumns.
    FColumns = CreateColumns();
    FGridState = gsBrowse;
    // Going through the setter gives FCellList its ten rows together with the count.
    SetTotalRows(10);
}

TQorCustomAdvWebGrid::~TQorCustomAdvWebGrid() = default;

std::unique_ptr<TQorWebGridColumns> TQorCustomAdvWebGrid::CreateColumns() {
    return std::make_unique<TQorAdvWebGridColumns>(this);
}

// ---- Cells and rows -----------------------------------------------------------------------

std::string TQorCustomAdvWebGrid::Cells(int ACol, int ARow) const {
    // A grid without rows answers any index, even a wrong column, with an empty text instead of
    // raising.
    if (FTotalRows == 0) return {};
    if (ARow < 0 || ARow >= FTotalRows)
        throw Exception("Row index out of bounds \r" + std::to_string(ARow) + " is not in range 0.." +
                        std::to_string(FTotalRows - 1));
    if (ACol < 0 || ACol >= FColumns->Count())
        throw Exception("Column index out of bounds \r" + std::to_string(ACol) + " is not in range 0.." +
                        std::to_string(FColumns->Count() - 1));
    const auto& row = FCellList[static_cast<size_t>(ARow)];
    // Rows grow only as far as something was written, so a missing cell is an empty one and not an
    // error.
    if (static_cast<size_t>(ACol) >= row.size()) return {};
    return row[static_cast<size_t>(ACol)];
}

void TQorCustomAdvWebGrid::SetCells(int ACol, int ARow, const std::string& Value) {
    if (ARow < 0 || ARow >= FTotalRows) throw Exception("Row index out of bounds");
    if (ACol < 0 || ACol >= FColumns->Count()) throw Exception("Column index out of bounds");
    auto& row = FCellList[static_cast<size_t>(ARow)];
    if (row.size() <= static_cast<size_t>(ACol)) row.resize(static_cast<size_t>(ACol) + 1);
    row[static_cast<size_t>(ACol)] = Value;
    // Text set this way loses any earlier typed mark, so callers that want the mark must set it
    // after SetCells.
    MarkTyped(ACol, ARow, false);
    Invalidate();
}

void TQorCustomAdvWebGrid::SetCellsAsText(int ACol, int ARow, const std::string& Text) {
    SetCells(ACol, ARow, Text);
    // Has to come second, because SetCells has just cleared the mark.
    MarkTyped(ACol, ARow, true);
}

void TQorCustomAdvWebGrid::MarkTyped(int ACol, int ARow, bool Typed) {
    if (ACol < 0 || ARow < 0) return;
    const auto r = static_cast<size_t>(ARow), c = static_cast<size_t>(ACol);
    // Clearing never enlarges the flags, since a missing flag already counts as not typed; only
    // setting one grows them.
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
    FTotalRows = Value;
    if (FRowCount <= 0 || Value <= 0) {
        SetPage(0);
    } else {
        // Shrinking may leave the current page past the end. With 25 rows left and 10 per page the
        // last page is (25 - 1) / 10 = 2, so a grid showing page 4 moves to page 2.
        const int lastPage = (Value - 1) / FRowCount;
        if (lastPage < Page()) SetPage(lastPage);
    }
    FCellList.resize(static_cast<size_t>(Value));
    // FTyped is only ever cut here, never grown, because missing flags read as not typed. Cutting
    // matters: otherwise rows added later would inherit old flags.
    if (FTyped.size() > static_cast<size_t>(Value)) FTyped.resize(static_cast<size_t>(Value));
    Invalidate();
}

int TQorCustomAdvWebGrid::AbsoluteActiveRow() const { return ClampToInt(int64_t{FActiveRow} + FRowOffset); }

int TQorCustomAdvWebGrid::ActiveRow() const { return AbsoluteActiveRow(); }

// Splits an absolute row into page offset and position: with 10 rows per page, row 23 becomes
// offset 20 and position 3. With the same page size, -1 stays -1 at offset 0. It is the one value
// an empty grid accepts.
void TQorCustomAdvWebGrid::SetActiveRow(int Value) {
    if (Value < -1 || Value >= FTotalRows)
        throw Exception("Active row should be in range -1.." + std::to_string(FTotalRows - 1));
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
    // Checked before anything is changed, and in 64 bits so that the sum cannot overflow. A
    // RowIndex equal to the current size is allowed and appends.
    if (int64_t{FTotalRows} + RowCount > kMaxTotalRows) RaiseListIndexError(int64_t{FTotalRows} + RowCount);
    TQorCustomWebGrid::InsertRows(RowIndex, RowCount);
    FCellList.insert(FCellList.begin() + RowIndex, static_cast<size_t>(RowCount), std::vector<std::string>());
    // Behind the last flag nothing has to be shifted, as absent flags already mean not typed.
    if (static_cast<size_t>(RowIndex) < FTyped.size())
        FTyped.insert(FTyped.begin() + RowIndex, static_cast<size_t>(RowCount), std::vector<char>());
    // The new rows enter unselected, and the entries behind them move along so that each stays
    // with its row.
    if (RowIndex < FSelectList.Count())
        for (int k = 0; k < RowCount; ++k) FSelectList.Insert(RowIndex, 0);
    FTotalRows += RowCount;
    SetTotalRows(FTotalRows);
    Invalidate();
}

void TQorCustomAdvWebGrid::DeleteRows(int RowIndex, int RowCount) {
    TQorCustomWebGrid::DeleteRows(RowIndex, RowCount);
    // Counts the rows really erased, since a range may run past the end: in a grid of 5 rows,
    // deleting 10 from row 3 removes 2 and leaves 3. Erasing stays at RowIndex because the
    // following rows move up into it.
    int removed = 0;
    if (RowIndex >= 0) {
        for (int k = 0; k < RowCount && RowIndex < static_cast<int>(FCellList.size()); ++k) {
            FCellList.erase(FCellList.begin() + RowIndex);
            if (static_cast<size_t>(RowIndex) < FTyped.size()) FTyped.erase(FTyped.begin() + RowIndex);
            if (RowIndex < FSelectList.Count()) FSelectList.Delete(RowIndex);
            ++removed;
        }
    }
    SetTotalRows(FTotalRows - removed);
    if (Page() > 0 && int64_t{Page()} * FRowCount >= FTotalRows) SetPage(Page() - 1);
    Invalidate();
}

void TQorCustomAdvWebGrid::DeleteSelectedRows() {
    int row = 0;
    while (row < FTotalRows) {
        // After a deletion the next row has taken this number, so the index must not advance;
        // otherwise the second of two adjacent selected rows would be missed.
        if (GetRowSelect(row))
            DeleteRows(row, 1);
        else
            ++row;
    }
}

void TQorCustomAdvWebGrid::ClearCells() {
    // The rows themselves stay, so FCellList keeps the size that FTotalRows promises.
    for (auto& row : FCellList) row.clear();
    FTyped.clear();
    Invalidate();
}

void TQorCustomAdvWebGrid::ClearRows(int RowIndex, int RowCount) {
    // The range is clipped instead of raising, and the end is computed in 64 bits. A negative
    // start counts too: from -2, a count of 5 clears rows 0 to 2.
    const int64_t end = std::min<int64_t>(int64_t{RowIndex} + RowCount, static_cast<int64_t>(FCellList.size()));
    for (int64_t r = std::max(0, RowIndex); r < end; ++r) {
        FCellList[static_cast<size_t>(r)].clear();
        if (static_cast<size_t>(r) < FTyped.size()) FTyped[static_cast<size_t>(r)].clear();
    }
    Invalidate();
}

void TQorCustomAdvWebGrid::ClearColumns(int ColIndex, int ColCount) {
    // Unlike ClearRows this does not clip: SetCells raises on a column out of range, and cells
    // handled before that stay cleared. Going through SetCells also removes the typed marks.
    const int64_t end = int64_t{ColIndex} + std::max(0, ColCount);
    for (int r = 0; r < FTotalRows; ++r)
        for (int64_t c = ColIndex; c < end; ++c) SetCells(static_cast<int>(c), r, {});
    Invalidate();
}

// Shifts the stored texts and their flags only; FColumns is not changed here, so the caller has to
// keep the column definitions in step.
void TQorCustomAdvWebGrid::InsertColumns(int ColIndex, int ColCount) {
    if (ColIndex < 0) RaiseListIndexError(ColIndex);
    if (ColCount <= 0) return;
    for (auto& row : FCellList) {
        // A row that ends before the position holds only empty cells there;
        // inserting more empty cells would not change it.
        if (static_cast<size_t>(ColIndex) > row.size()) continue;
        row.insert(row.begin() + ColIndex, static_cast<size_t>(ColCount), std::string());
    }
    // The flags need the same shift as the texts, or a mark would end up on its neighbour's cell.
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
        // Clipped to what the row holds: a row of 4 cells loses one cell when 5 columns are
        // deleted from column 3. The sum is made in size_t so that two large ints do not overflow.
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
    FGridState = gsEdit;
    // The copy taken here is what Cancel puts back. Without a valid active row it is emptied, so
    // that no earlier row's texts remain in it.
    const int row = AbsoluteActiveRow();
    if (row >= 0 && row < FTotalRows)
        FEditList = FCellList[static_cast<size_t>(row)];
    else
        FEditList.clear();
}

void TQorCustomAdvWebGrid::Cancel() {
    // Without this test, a Cancel outside editing would write an old FEditList over the active
    // row.
    if (FGridState == gsBrowse) return;
    FGridState = gsBrowse;
    // The row is worked out again and not remembered from Edit, so the active row must not move
    // between the two calls. GotoRow and SetActiveRowInPage return to gsBrowse, after which Cancel
    // does nothing.
    const int row = AbsoluteActiveRow();
    if (row >= 0 && row < FTotalRows) {
        FCellList[static_cast<size_t>(row)] = FEditList;
        Invalidate();
    }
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
    // A refused row stays in edit with what it held.
    const bool accepted = TQorCustomWebGrid::PostEditRow(AForce);
    if (accepted) FGridState = gsBrowse;
    return accepted;
}

bool TQorCustomAdvWebGrid::BeginRender() {
    // SetCellData ignores values in the browse state, so a grid that is always editable is put
    // back into edit state with each rendering.
    if (FAlwaysEdit) FGridState = gsEdit;
    return true;
}

void TQorCustomAdvWebGrid::SetCellData(int ACol, int /*ARow*/, const std::string& AValue, bool AForce) {
    // Posted values count only while editing. They go to the active row, not to the row passed in,
    // and SetCells raises if there is no active row.
    if (FGridState == gsBrowse) return;
    const TQorWebGridColumn& column = *FColumns->Items(ACol);
    std::string value = AValue;
    // Any value other than "true" or the column's CheckTrue text is stored as CheckFalse, so the
    // cell ends up with one of the column's two texts.
    if (column.Editor() == edCheckbox)
        value = (AValue == "true" || AValue == column.CheckTrue()) ? column.CheckTrue() : column.CheckFalse();
    // A column without an editor takes a value only when AForce is set.
    if (column.Editor() != edNone || AForce) {
        const int row = AbsoluteActiveRow();
        if (OnSetCellData) OnSetCellData(*this, row, ACol, value);
        SetCells(ACol, row, value);
        // A check box stores the column's own texts, not what was posted.
        MarkTyped(ACol, row, FStoringTyped && column.Editor() != edCheckbox);
    }
}

bool TQorCustomAdvWebGrid::DirectEditUpdate(int ACol, int ARow, std::string& AValue) {
    // The base class decides first and receives AValue by reference, so what is stored is the
    // value as it stands after that call. ARow is used as an absolute row here, without adding
    // FRowOffset.
    const bool allowed = TQorCustomWebGrid::DirectEditUpdate(ACol, ARow, AValue);
    if (allowed) {
        SetCells(ACol, ARow, AValue);
        MarkTyped(ACol, ARow, FStoringTyped);
    }
    return allowed;
}

// ---- Reading for the renderer -------------------------------------------------------------------

void TQorCustomAdvWebGrid::GetCellData(int ACol, int ARow, std::string& AValue) {
    // ARow counts within the page: with an offset of 20, row 3 reads stored row 23. Rows past the
    // last one read as empty, so a page that is not full still renders.
    const int64_t row = int64_t{ARow} + FRowOffset;
    if (row >= FTotalRows)
        AValue.clear();
    else if (CellTyped(ACol, static_cast<int>(row)))
        AValue = TypedTextToHTML(Cells(ACol, static_cast<int>(row)));
    else
        AValue = HTMLAdapt(Cells(ACol, static_cast<int>(row)));
    // The handler runs after the conversion, so it gets finished markup, and it is given the row
    // within the page and not the absolute one.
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
        // An empty cell arrives here as "&nbsp;", which is no number, so it has no picture.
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

void TQorCustomAdvWebGrid::GetCellEditValue(int /*ACol*/, const std::string& AValue, std::string& AResult) {
    AResult = AValue;
}

void TQorCustomAdvWebGrid::GetColumnTitle(int ACol, std::string& AResult) {
    AResult = HTMLAdapt(FColumns->Items(ACol)->Title());
}

void TQorCustomAdvWebGrid::GetComboOptions(int ACol, const std::string& AValue, std::string& AResult) {
    AResult.clear();
    const TQorWebGridColumn& column = *FColumns->Items(ACol);
    const TStringList& items = column.ComboItems();
    const TStringList& values = column.ComboValues();
    // Values may be fewer than items; an item without a value uses its own text as the value.
    auto optionValue = [&](int i) -> const std::string& { return values.Count() > i ? values[i] : items[i]; };
    // Holds the one-based position, -1 for none. The search has no early exit, so of several
    // matches the last one is selected, and a match on either value or text counts.
    int selected = -1;
    for (int i = 0; i < items.Count(); ++i)
        if (optionValue(i) == AValue || items[i] == AValue) selected = i + 1;
    // The prompt entry is chosen only for an empty value that matched nothing; an unknown value
    // leaves all options unselected.
    if (selected == -1 && column.ComboEditorPromptIndex() >= 0 && AValue.empty())
        selected = column.ComboEditorPromptIndex() + 1;
    for (int i = 0; i < items.Count(); ++i) {
        // Values and texts may come from data; escaped so that a quote or a
        // tag in them cannot change the markup.
        AResult += "<OPTION VALUE=\"" + HTMLAttr(optionValue(i)) + "\"";
        if (selected == i + 1) AResult += " SELECTED";
        AResult += ">" + HTMLText(items[i]);
    }
}

void TQorCustomAdvWebGrid::GetPagingInfo(int& ATotalRows, int& ARowOffset, int& AActiveRowInPage) {
    ATotalRows = FTotalRows;
    if (FRowCount <= 0) {
        ARowOffset = 0;
        AActiveRowInPage = 0;
    } else {
        // Rounds the offset down to the start of its page: with 10 rows per page, 23 becomes 20. A
        // row count of 0 or less takes the other branch, which avoids dividing by zero.
        ARowOffset = FRowCount * (FRowOffset / FRowCount);
        AActiveRowInPage = FActiveRow % FRowCount;
    }
}

// ARow counts within the page: with 25 rows and an offset of 20, row 4 exists and row 5 does not.
bool TQorCustomAdvWebGrid::RowExists(int ARow) { return int64_t{ARow} + FRowOffset < FTotalRows; }

void TQorCustomAdvWebGrid::GotoRow(int ARow) {
    // Keeps only the position within the page, 3 for row 23 at 10 per page; FRowOffset is not
    // changed, so the page has to be set separately.
    FActiveRow = FRowCount <= 0 ? ARow : ARow % FRowCount;
    // Leaves editing without Cancel, so values already stored in the row stay.
    FGridState = gsBrowse;
}

void TQorCustomAdvWebGrid::SetActiveRowInPage(int ARow) {
    FActiveRow = ARow;
    FGridState = gsBrowse;
}

void TQorCustomAdvWebGrid::RowCountChanged(int Value) {
    // Only ever adds rows, so a smaller page size does not cost any data.
    if (FTotalRows < Value) SetTotalRows(Value);
}

// ---- Sorting ------------------------------------------------------------------------------------

std::string TQorCustomAdvWebGrid::SortText(const TQorAdvWebGridColumn& column, int ACol, int ARow) const {
    // Dynamic columns hold their current text in the dynamic edits, so the stored cell would be
    // the wrong sort key.
    std::string text = IsDynColumnType(column.ColumnType()) ? GetDynEditText(ACol, ARow) : Cells(ACol, ARow);
    const std::string& prefix = column.SortPrefix();
    // The prefix goes first and the suffix is tested on what is left, each removed at most once.
    // With "$" and " USD", "$12 USD" sorts as "12".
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
            // Reduced to 1, 0 or -1, because QuickSortRows compares the result for equality with
            // FSortDir and would not recognise other values.
            return r > 0 ? 1 : (r < 0 ? -1 : 0);
        }
        case sfNumeric:
            return CompareNumbers(ValFloat(t1), ValFloat(t2));
        case sfDate: {
            // Text that is no date sorts before every date, in text order;
            // a comparison never raises, so a sort always completes.
            TDateTime d1 = 0, d2 = 0;
            // An empty text counts as a date with value 0, so it sorts behind texts that are no
            // dates.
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
            // Without the conversion ValFloat would stop at the first separator and read
            // "1,234.50" as 1.
            return CompareNumbers(ValFloat(Financial(t1)), ValFloat(Financial(t2)));
        case sfCustom: {
            int result = 0;
            // The handler has to set exactly 1, 0 or -1, since QuickSortRows tests for equality
            // with FSortDir. Without a handler all rows compare equal and keep their order.
            if (OnCustomCompare) OnCustomCompare(*this, ACol, ARow1, ARow2, t1, t2, result);
            return result;
        }
    }
    return 0;
}

void TQorCustomAdvWebGrid::SwapRows(int a, int b) {
    std::swap(FCellList[static_cast<size_t>(a)], FCellList[static_cast<size_t>(b)]);
    // If only the lower row has flags, the list is extended first so that both can be swapped; if
    // neither has any, there is nothing to move.
    if (static_cast<size_t>(std::min(a, b)) < FTyped.size()) {
        if (FTyped.size() <= static_cast<size_t>(std::max(a, b)))
            FTyped.resize(static_cast<size_t>(std::max(a, b)) + 1);
        std::swap(FTyped[static_cast<size_t>(a)], FTyped[static_cast<size_t>(b)]);
    }
    if (static_cast<size_t>(std::max(a, b)) < FRowIndexList.size())
        std::swap(FRowIndexList[static_cast<size_t>(a)], FRowIndexList[static_cast<size_t>(b)]);
    // In these two modes the selection follows its row; in the others it is left where it is. Both
    // states are read before either is written.
    if (FMouseSelect == msRowCheck || FMouseSelect == msSingleRowCheck) {
        const bool sa = GetRowSelect(a), sb = GetRowSelect(b);
        SetRowSelect(a, sb);
        SetRowSelect(b, sa);
    }
    for (int c = 0; c < FColumns->Count(); ++c) {
        if (!IsDynColumnType(FColumns->Items(c)->ColumnType())) continue;
        const std::string ta = GetDynEditText(c, a), tb = GetDynEditText(c, b);
        SetDynEditText(c, a, tb);
        SetDynEditText(c, b, ta);
    }
}

void TQorCustomAdvWebGrid::QuickSortRows(int ACol, int L, int R) {
    FSortDir = SortSettings().Direction() == sdDescending ? -1 : 1;
    // The last row serves as scratch space for the pivot, so it must lie outside L to R; QSort
    // adds it before calling.
    const int s = FTotalRows - 1;
    // The smaller part is sorted by recursion and the larger one by the
    // loop, so the depth stays logarithmic.
    while (L < R) {
        const int p = L + (R - L) / 2;
        // The pivot is copied because rows are compared by number and a swap may move row p during
        // the pass.
        FCellList[static_cast<size_t>(s)] = FCellList[static_cast<size_t>(p)];
        for (int c = 0; c < FColumns->Count(); ++c)
            if (IsDynColumnType(FColumns->Items(c)->ColumnType())) SetDynEditText(c, s, GetDynEditText(c, p));
        int i = L, j = R;
        // Both scans stop at rows equal to the pivot, and FSortDir of -1 reverses both tests. For
        // 3, 1, 2 ascending the pivot is 1: i stops at 3, j passes 2 and stops at 1, and the swap
        // gives 1, 3, 2. The loop then goes on with rows 1 and 2 and ends at 1, 2, 3.
        do {
            while (CompareRows(ACol, s, i) == FSortDir && i < R) ++i;
            while (CompareRows(ACol, j, s) == FSortDir && L < j) --j;
            if (i <= j) {
                // Equal rows are left in place, which saves moving their flags, selection and
                // dynamic edits for nothing.
                if (i != j && CompareRows(ACol, i, j) != 0) SwapRows(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - L < R - i) {
            if (L < j) QuickSortRows(ACol, L, j);
            L = i;
        } else {
            if (i < R) QuickSortRows(ACol, i, R);
            R = j;
        }
    }
}

void TQorCustomAdvWebGrid::RemoveDynEditsOfRow(int row) {
    // The closing "C" keeps rows apart: "E5C" does not match entries of row 50, which begin with
    // "E50C".
    const std::string prefix = "E" + std::to_string(row) + "C";
    std::erase_if(FDynEdits, [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
}

void TQorCustomAdvWebGrid::QSort() {
    if (FTotalRows < 2) return;
    // The list is reset to 0, 1, 2 and so on only if its size no longer fits. Otherwise it is
    // kept, so repeated sorts still lead back to the first order.
    if (FRowIndexList.size() != static_cast<size_t>(FTotalRows)) {
        FRowIndexList.resize(static_cast<size_t>(FTotalRows));
        for (int i = 0; i < FTotalRows; ++i) FRowIndexList[static_cast<size_t>(i)] = i;
    }
    // A comparison that raises (a custom one) leaves the rows as they were.
    struct Rollback {
        TQorCustomAdvWebGrid& grid;
        std::vector<std::vector<std::string>> cells;
        std::vector<std::vector<char>> typed;
        std::vector<int> indexes;
        TIntList selection;
        std::vector<std::string> dynEdits;
        bool done = false;
        ~Rollback() {
            if (done) return;
            grid.FCellList = std::move(cells);
            grid.FTyped = std::move(typed);
            grid.FRowIndexList = std::move(indexes);
            grid.FSelectList.Assign(selection);
            grid.FDynEdits = std::move(dynEdits);
        }
    } rollback{*this, FCellList, FTyped, FRowIndexList, {}, FDynEdits};
    rollback.selection.Assign(FSelectList);
    // The copies above are taken before this row is added. If a comparison raises, the scratch row
    // is removed first, as the inner object, and then Rollback restores lists of the matching
    // size.
    SetTotalRows(FTotalRows + 1);
    {
        // The scratch row (and any dynamic edits copied into it) goes again
        // whether the sort finishes or a comparison raises.
        struct ScratchRow {
            TQorCustomAdvWebGrid& grid;
            ~ScratchRow() {
                // The edits go while FTotalRows still counts the scratch row, because its number
                // is taken from the count.
                grid.RemoveDynEditsOfRow(grid.FTotalRows - 1);
                grid.SetTotalRows(grid.FTotalRows - 1);
            }
        } scratch{*this};
        // Five rows have become six here, so rows 0 to 4 are sorted and row 5 holds the pivot.
        QuickSortRows(SortSettings().Column(), 0, FTotalRows - 2);
    }
    rollback.done = true;
    SetActiveRow(0);
    Invalidate();
}

void TQorCustomAdvWebGrid::AsyncQSort() {
    QSort();
    AsyncUpdateAllCells();
}

int TQorCustomAdvWebGrid::SortedToRowIndex(int RowIndex) const {
    // Before the first sort, or for a row outside the list, the number is returned unchanged.
    if (RowIndex >= 0 && static_cast<size_t>(RowIndex) < FRowIndexList.size())
        return FRowIndexList[static_cast<size_t>(RowIndex)];
    return RowIndex;
}

int TQorCustomAdvWebGrid::RowToSortedIndex(int RowIndex) const {
    // Searches the whole list, so the cost grows with the number of rows; a row that is not listed
    // gives -1, also before the first sort.
    auto it = std::find(FRowIndexList.begin(), FRowIndexList.end(), RowIndex);
    return it == FRowIndexList.end() ? -1 : static_cast<int>(it - FRowIndexList.begin());
}

void TQorCustomAdvWebGrid::ColumnHeaderClick(int AColumn) {
    TQorCustomWebGrid::ColumnHeaderClick(AColumn);
    // No sorting while a row is being edited: Cancel writes its copy back by position, and after a
    // sort another row would stand there.
    if (!SortSettings().Show() || FGridState != gsBrowse) return;
    // A posted column number is checked before it reaches the settings.
    if (AColumn < 0 || AColumn >= FColumns->Count()) throw Exception("Column index out of bounds");
    TQorRGSortSettings& sort = SortSettings();
    // The clicked column is compared with the old sort column, so SetColumn has to come
    // afterwards. The first click on a column uses InitSortDir, and a second one reverses it.
    if (AColumn == sort.Column())
        sort.SetDirection(sort.Direction() == sdAscending ? sdDescending : sdAscending);
    else
        sort.SetDirection(sort.InitSortDir());
    sort.SetColumn(AColumn);
    QSort();
}

}  // namespace qor
