#pragma once
// The string-cell grid: keeps its own cell texts (one list of strings per
// row), implements the cell interface over them, and sorts its rows in place
// when a column header is clicked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/Grid.h"

namespace qor {

class TQorAdvWebGridColumn : public TQorWebGridColumn {
public:
    using TQorWebGridColumn::TQorWebGridColumn;
    std::string ClassName() const override { return "TQorAdvWebGridColumn"; }
    // The base copy, then the sort settings.
    void Assign(const TQorWebGridColumn& source) override;

    TQorSortFormat SortFormat() const { return FSortFormat; }
    void SetSortFormat(TQorSortFormat v) { FSortFormat = v; }
    const std::string& SortPrefix() const { return FSortPrefix; }
    void SetSortPrefix(std::string v) { FSortPrefix = std::move(v); }
    const std::string& SortSuffix() const { return FSortSuffix; }
    void SetSortSuffix(std::string v) { FSortSuffix = std::move(v); }

private:
    TQorSortFormat FSortFormat = sfAlphabetic;
    std::string FSortPrefix, FSortSuffix;
};

class TQorAdvWebGridColumns : public TQorWebGridColumns {
public:
    using TQorWebGridColumns::TQorWebGridColumns;
    TQorAdvWebGridColumn* Add() { return static_cast<TQorAdvWebGridColumn*>(TQorWebGridColumns::Add()); }
    TQorAdvWebGridColumn* AddDefault() { return static_cast<TQorAdvWebGridColumn*>(TQorWebGridColumns::AddDefault()); }
    TQorAdvWebGridColumn* Insert(int index) {
        return static_cast<TQorAdvWebGridColumn*>(TQorWebGridColumns::Insert(index));
    }
    TQorAdvWebGridColumn* Items(int index) const {
        return static_cast<TQorAdvWebGridColumn*>(TQorWebGridColumns::Items(index));
    }
    TQorAdvWebGridColumn& operator[](int index) const { return *Items(index); }

protected:
    std::unique_ptr<TQorWebGridColumn> NewItem() override { return std::make_unique<TQorAdvWebGridColumn>(this); }
};

class TQorCustomAdvWebGrid : public TQorCustomWebGrid {
public:
    using TQorCustomCompare =
        std::function<void(TQorCustomWebGrid& Sender, int ACol, int ARow1, int ARow2, const std::string& Text1,
                           const std::string& Text2, int& CompareResult)>;

    // Upper bound of TotalRows: every row is an allocation of its own.
    static constexpr int kMaxTotalRows = 1 << 22;

    TQorCustomAdvWebGrid();
    ~TQorCustomAdvWebGrid() override;

    TQorAdvWebGridColumns& Columns() { return static_cast<TQorAdvWebGridColumns&>(*FColumns); }
    const TQorAdvWebGridColumns& Columns() const { return static_cast<const TQorAdvWebGridColumns&>(*FColumns); }

    // ---- Cells and rows (absolute rows) -----------------------------------
    std::string Cells(int ACol, int ARow) const;
    // Text set by code is markup: it is written into the page as it stands.
    void SetCells(int ACol, int ARow, const std::string& Value);
    // Plain text (read from a file, typed by a user): shown literally, its
    // markup characters escaped. Cells() gives it back unchanged.
    void SetCellsAsText(int ACol, int ARow, const std::string& Text);
    // Whether the cell holds plain text rather than markup (see GetCellData).
    bool CellTyped(int ACol, int ARow) const;
    int TotalRows() const { return FTotalRows; }
    // Moves back to the last page that still exists, then frees or appends
    // rows at the end. Negative counts and counts above kMaxTotalRows raise
    // the list-index error and change nothing.
    void SetTotalRows(int Value);
    int ActiveRow() const;
    // While a row is in edit the edit keeps its row: a move asked meanwhile
    // is made once the row is posted or cancelled (ActiveRow still reads
    // the row in edit until then).
    void SetActiveRow(int Value);
    TQorGridState State() { return GetGridState(); }
    bool AlwaysEdit() const { return FAlwaysEdit; }
    void SetAlwaysEdit(bool v) { FAlwaysEdit = v; }
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char v) { FDelimiter = v; }
    bool OemConvert() const { return FOemConvert; }
    void SetOemConvert(bool v) { FOemConvert = v; }
    bool QuoteEmptyCells() const { return FQuoteEmptyCells; }
    void SetQuoteEmptyCells(bool v) { FQuoteEmptyCells = v; }
    int DataRowCount() const override { return FTotalRows; }

    void DeleteSelectedRows();
    void ClearRows(int RowIndex, int RowCount);
    void ClearColumns(int ColIndex, int ColCount);
    // Cell positions in every row; the Columns collection is not changed.
    void InsertColumns(int ColIndex, int ColCount);
    void DeleteColumns(int ColIndex, int ColCount);

    // ---- Editing ----------------------------------------------------------------
    void Cancel();
    void Post() { PostEditRow(false); }

    // ---- Sorting -------------------------------------------------------------------
    // -1, 0 or 1 by the column's sort format (prefix and suffix removed).
    int CompareRows(int ACol, int ARow1, int ARow2);
    virtual void QSort();
    void AsyncQSort() override;
    int SortedToRowIndex(int RowIndex) const;
    int RowToSortedIndex(int RowIndex) const;
    void InitSortedIndexes() { FRowIndexList.clear(); }
    const std::vector<int>& SortedIndexes() const { return FRowIndexList; }

    // Compares two rows of an sfCustom column; the rows are numbered as they
    // stood when the sort began (nothing moves until the order is known).
    TQorCustomCompare OnCustomCompare;

    // ---- The cell interface ----------------------------------------------------------
    void ClearCells() override;
    void DeleteRows(int RowIndex, int RowCount) override;
    void InsertRows(int RowIndex, int RowCount) override;
    void RowCountChanged(int Value) override;
    void UpdateTotalRows(int Value) override { SetTotalRows(Value); }
    void GetCellData(int ACol, int ARow, std::string& AValue) override;
    void SetCellData(int ACol, int ARow, const std::string& AValue, bool AForce) override;
    std::unique_ptr<TIPicture> GetCellPicture(int ACol, int ARow) override;
    void GetCellEditValue(int ACol, const std::string& AValue, std::string& AResult) override;
    void StateValueDrawn(int ACol, const std::string& AValue) override;
    const std::string* DrawnStateValue(int ACol) const override;
    bool SetCellKeepingEdit(int ACol, int AAbsRow, const std::string& Value) override;
    void GetComboOptions(int ACol, const std::string& AValue, std::string& AResult, std::string* ADrawn) override;
    void GetColumnTitle(int ACol, std::string& AResult) override;
    TQorGridState GetGridState() override { return FGridState; }
    void GetPagingInfo(int& ATotalRows, int& ARowOffset, int& AActiveRowInPage) override;
    int GetActiveRowInPage() override { return FActiveRow; }
    bool RowExists(int ARow) override;
    bool BeginRender() override;
    void EndRender() override {}
    void BeginEditRow() override;
    void CancelEditRow() override;
    bool PostEditRow(bool AForce) override;
    void InsertRow() override {}
    void GotoRow(int ARow) override;
    void SetActiveRowInPage(int ARow) override;
    bool NextRecord() override { return false; }
    bool DirectEditUpdate(int ACol, int ARow, std::string& AValue) override;
    void Edit() override;
    void ColumnHeaderClick(int AColumn) override;
    std::unique_ptr<TQorWebGridColumns> CreateColumns() override;
    int GetVersionNr() override { return kGridVersionNr; }
    std::string GetVersionString() override { return GridVersionString(kGridVersionNr); }

protected:
    // Row storage for the loaders; a row may be shorter than the columns.
    std::vector<std::vector<std::string>>& CellList() { return FCellList; }

    std::vector<std::vector<std::string>> FCellList;
    // Per cell: the text came from the browser (typed by the user), so it is
    // shown as text, never as markup. Rows and cells beyond its end are
    // not typed; it moves with the rows and columns of FCellList.
    std::vector<std::vector<char>> FTyped;
    void MarkTyped(int ACol, int ARow, bool Typed);
    // Ends the edit of the active row as page code removes it.
    void EndEditOfRemovedRow();
    int FTotalRows = 0;
    int FActiveRow = 0;
    TQorGridState FGridState = gsBrowse;
    std::vector<std::string> FEditList;
    int FSortDir = 1;
    std::vector<int> FRowIndexList;
    char FDelimiter = '\0';
    bool FOemConvert = false;
    bool FQuoteEmptyCells = false;
    bool FAlwaysEdit = false;

private:
    // The text a comparison reads for a cell.
    std::string SortText(const TQorAdvWebGridColumn& column, int ACol, int ARow) const;
    // Those texts for every row (views into the cells, or into Held for the
    // texts of dynamic editors).
    std::vector<std::string_view> SortTexts(int ACol, std::vector<std::string>& Held) const;
    // Position p of the sorted grid takes the row now at Order[p]; nothing
    // moves while the order is found.
    std::vector<int> SortedRowOrder(int ACol);
    // Moves the rows, their typed marks, sorted-index entries, row checks
    // and dynamic-edit texts into that order.
    void ApplyRowOrder(const std::vector<int>& Order);
    int AbsoluteActiveRow() const;
    // Makes the row active, on its page.
    void MoveActiveRow(int Value);
    // After the edit ended by a post or cancel: the move page code asked
    // for meanwhile.
    void MovePendingActiveRow();
    int FPendingActiveRow = -2;  // -2 none

    // The values the last render drew into the page state for the row in
    // edit (none before it is drawn): a posted value that is one of them was
    // not changed by the user.
    std::vector<std::optional<std::string>> FDrawn;
    int FDrawnRow = -1;  // absolute; -1 none
};

class TQorAdvWebGrid : public TQorCustomAdvWebGrid {
public:
    TQorAdvWebGrid() = default;
};

// The string-cell grid used inside another grid's detail rows.
class TQorAdvDetailWebGrid : public TQorCustomAdvWebGrid {
public:
    TQorAdvDetailWebGrid() { FIsDetail = true; }
    int FullHeight() const { return FFullHeight; }
    void SetFullHeight(int v) { FFullHeight = v; }
};

}  // namespace qor
