#pragma once
// The rows and cells of one worksheet, and the sheet's list of range
// entries (merged cells). TCells pairs the ROW records with the cell list;
// the cell list turns values of the file interface into cell records and
// back, assigns formulas, and copies, inserts and deletes rows and columns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"
#include "spreadsheet/formulas/FormulaContext.h"
#include "spreadsheet/records/RangeRecords.h"
#include "spreadsheet/records/RecordLists.h"

namespace qor {

struct TNameRenumbering;

class TWorkbookGlobals;
class TColInfoList;
class TShrFmlaRecord;
class TMultipleValueRecord;
class TArrayRecord;

inline constexpr std::uint16_t xlr_DIMENSIONS = 0x0200;
// Rows are written in blocks of this many.
inline constexpr std::int32_t RowBlockSize = 32;
// Longest text a cell holds, in 16-bit units.
inline constexpr std::size_t MaxCellTextLength = 32767;

// A cell value with its format index (-1 for none).
struct TXlsCellValue {
    Variant Value;
    std::int32_t XF = -1;
    bool IsFormula = false;
};

class TCellList : public TCellListFormulaContext {
public:
    TCellList(TWorkbookGlobals* aGlobals, TRowRecordList* aRowRecordList, TColInfoList* aColInfoList);
    ~TCellList() override;

    std::size_t Count() const { return FRows.size(); }
    // The cells of a row, or nullptr for a row without a list.
    TCellRecordList* RowCells(std::int32_t aRow) const {
        return aRow >= 0 && static_cast<std::size_t>(aRow) < FRows.size() ? FRows[aRow].get() : nullptr;
    }
    void Clear() { FRows.clear(); }
    // Appends empty rows until aRow exists, then the record to its row.
    void AddRecord(std::unique_ptr<TCellRecord> aRecord, std::int32_t aRow);
    void CopyFrom(const TCellList& aList);
    TCellRecord* Cell(std::int32_t aRow, std::int32_t aCol) const;

    void GetValueX2(std::int32_t Row, std::int32_t Col, TRTFRunList& RTFRuns, TXlsCellValue& V) const;
    TXlsCellValue GetValueX2(std::int32_t Row, std::int32_t Col) const;
    void SetValueX2(std::int32_t Row, std::int32_t Col, const TXlsCellValue& Value, const TRTFRunList& RTFRuns,
                    bool Options1904) {
        SetValue(Row, Col, Value.Value, Value.XF, RTFRuns, Options1904);
    }
    // The same without building a TXlsCellValue (XF -1: none given).
    void SetValue(std::int32_t Row, std::int32_t Col, const Variant& Value, std::int32_t XF, const TRTFRunList& RTFRuns,
                  bool Options1904);
    // A text cell from UTF-16 text, as SetValue stores a string value
    // (an empty text leaves a blank cell only where the format asks for one).
    void SetString(std::int32_t Row, std::int32_t Col, std::u16string_view Text, std::int32_t XF);
    void SetFormat(std::int32_t Row, std::int32_t Col, std::int32_t XF);
    // The format index of the cell, or -1 when there is no cell.
    std::int32_t CellXF(std::int32_t Row, std::int32_t Col) const;
    // FormulaSheet: the sheet of this list, whose local names the formula
    // may use (-1: the workbook's names only).
    void AssignFormulaX(std::int32_t Row, std::int32_t Col, const std::u16string& Formula, const Variant& Value,
                        bool Options1904, std::int32_t FormulaSheet = -1);
    void AssignFormula(std::int32_t Row, std::int32_t Col, const std::u16string& Formula) {
        AssignFormulaX(Row, Col, Formula, Variant(), false);
    }
    std::u16string GetFormula(std::int32_t Row, std::int32_t Col) const;

    // Expands references to shared formulas after loading; a reference
    // that names no shared formula (the cells of an array formula) stays.
    void FixFormulas(const std::vector<std::unique_ptr<TShrFmlaRecord>>& ShrFmlas);
    void ArrangeInsertSheet(const TSheetInfo& SheetInfo);
    void RenumberNames(const TNameRenumbering& Names);

    void DeleteRows(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo);
    void DeleteCols(std::int32_t aCol, std::int32_t aCount, const TSheetInfo& SheetInfo);
    void InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                           const TSheetInfo& SheetInfo, bool OnlyFormulas);
    void InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aCount,
                           const TSheetInfo& SheetInfo, bool OnlyFormulas);
    void ArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                  std::int32_t InsColCount, const TSheetInfo& SheetInfo);
    // Raise what the formulas would raise in the edits above, changing
    // nothing. With OwnLines a negative count deletes this list's rows or
    // columns, whose cells go unmoved.
    void CheckArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                       std::int32_t InsColCount, const TSheetInfo& SheetInfo, bool OwnLines) const;
    void CheckInsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                                const TSheetInfo& SheetInfo) const;
    void CheckInsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aCount,
                                const TSheetInfo& SheetInfo) const;
    void CheckInsertSheet(const TSheetInfo& SheetInfo) const;
    // Raises what moving the cells' own rows and columns in such an edit
    // would raise, changing nothing; the cells of deleted rows or columns go
    // unmoved.
    void CheckCellPositions(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                            std::int32_t InsColCount, const TSheetInfo& SheetInfo) const;
    // Raises when the rows First to Last (columns with UseCols) hold part of
    // an array formula but not all of it: an edit there would split it.
    void CheckArraysWhole(std::int32_t First, std::int32_t Last, bool UseCols) const;
    // Raises when the cell Old at (Row, Col) is part of an array formula
    // over several cells: a new value there would leave the others pointing
    // at nothing, or the array with a hole. An array of one cell is its
    // cell's to replace.
    void CheckNotInArray(const TCellRecord* Old, std::int32_t Row, std::int32_t Col) const;
    // The array formula over several cells that the cell Old at (Row, Col)
    // is part of, or none.
    const TArrayRecord* ArrayOver(const TCellRecord* Old, std::int32_t Row, std::int32_t Col) const;
    // Raises when Written cells of a block are fewer than the array's: the
    // block would write into part of it.
    void CheckArrayWritten(const TArrayRecord& Array, std::size_t Written) const;
    // Leaves a blank in its format in every cell of the array: a block write
    // that covers it whole then writes its cells as any others.
    void DropArray(const TArrayRecord& Array);
    // The last row and column holding a cell, or -1.
    std::int32_t LastUsedRow() const;
    std::int32_t LastUsedCol() const;

    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const;
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const;

    // The default format of a cell position: a formatted row's XF, else the
    // column's, else 15; 15 too for an XF past the format list.
    std::uint16_t DefaultFormat(std::int32_t Row, std::int32_t Col) const;

protected:
    std::int32_t FormulaRowCount() const override { return static_cast<std::int32_t>(FRows.size()); }
    const TBaseRecord* FormulaCellAt(std::int32_t Row, std::int32_t Col) const override { return Cell(Row, Col); }

private:
    static void CheckRowCol(std::int32_t Row, std::int32_t Col);
    // A format index outside the XF list ("The index ..." naming "XF"); -1
    // stands for none where NoneAllowed.
    void CheckXF(std::int32_t XF, bool NoneAllowed) const;
    // A text past MaxCellTextLength, naming its cell (0-based here) and the
    // limit.
    static void CheckTextLength(std::int32_t Row, std::int32_t Col, std::size_t Length);
    // Steps after a cell was built (or not): delete the old cell, fix the
    // row's column bounds, trim empty trailing rows, insert the new cell.
    void ReplaceCell(std::int32_t Row, std::int32_t Col, std::unique_ptr<TCellRecord> NewRecord);
    // Slots for the list of a row whose first cell is being set.
    std::size_t RowCapacity(std::int32_t Row) const;
    void FixRowBounds(std::int32_t Row);
    // Drops the empty lists at the end: an edit leaves no row past the last
    // one with cells.
    void TrimEmptyRows();
    // A copy of Source taken before the insert that makes room for it,
    // moved by the offsets to its place.
    static std::unique_ptr<TCellRecord> InsertedCopy(const TCellRecord& Source, std::int32_t InsRowPos,
                                                     std::int32_t InsRowCount, std::int32_t InsColPos,
                                                     std::int32_t InsColCount, const TSheetInfo& SheetInfo,
                                                     std::int32_t RowOffset, std::int32_t ColOffset);
    // The cell list of aRow, made (with those before it) when missing.
    TCellRecordList& MakeRow(std::int32_t aRow);
    // The record of a plain text cell: none for an empty text in the
    // default format, a blank one for an empty text in another format.
    std::unique_ptr<TCellRecord> TextCell(std::uint16_t Row, std::uint16_t Col, std::uint16_t XF,
                                          std::uint16_t DefaultXF, std::u16string_view Text);

    // The text of a cell in UTF-16, in a buffer kept between calls: text
    // cells are written by the thousand.
    std::u16string_view Utf16Text(const std::string& s);

    TWorkbookGlobals* FGlobals;
    TRowRecordList* FRowRecordList;
    TColInfoList* FColInfoList;
    std::vector<std::unique_ptr<TCellRecordList>> FRows;
    std::u16string FTextBuffer;
};

class TCells {
public:
    TCells(TWorkbookGlobals* aGlobals, TColInfoList* aColInfoList);
    ~TCells();
    TCells(const TCells&) = delete;
    TCells& operator=(const TCells&) = delete;

    TRowRecordList& RowList() { return *FRowList; }
    const TRowRecordList& RowList() const { return *FRowList; }
    TCellList& CellList() { return *FCellList; }
    const TCellList& CellList() const { return *FCellList; }

    void Clear();
    void CopyFrom(const TCells& aList);
    void AddRow(std::unique_ptr<TRowRecord> aRecord) { FRowList->AddRecord(std::move(aRecord)); }
    void AddCell(std::unique_ptr<TCellRecord> aRecord, std::int32_t aRow) {
        FCellList->AddRecord(std::move(aRecord), aRow);
    }
    void AddMultipleCells(TMultipleValueRecord& aRecord);
    // After loading: a standard ROW record for every row with cells that has
    // none, and for the last row of the cell list.
    void FixRows();

    void InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                           const TSheetInfo& SheetInfo, bool OnlyFormulas);
    void InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aCount,
                           const TSheetInfo& SheetInfo, bool OnlyFormulas);
    void DeleteRows(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo);
    void DeleteCols(std::int32_t aCol, std::int32_t aCount, const TSheetInfo& SheetInfo);
    void ArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                  std::int32_t InsColCount, const TSheetInfo& SheetInfo);
    // Raises what the records' own rows and columns would raise when rows or
    // columns of this sheet are inserted (count > 0) or deleted (count < 0):
    // the ROW records that move and every cell that stays. A damaged record
    // (a column past the last) refuses the edit before anything has moved.
    void CheckArrangeInsertRowsAndCols(std::int32_t InsRowPos, std::int32_t InsRowCount, std::int32_t InsColPos,
                                       std::int32_t InsColCount, const TSheetInfo& SheetInfo) const;
    void ArrangeInsertSheet(const TSheetInfo& SheetInfo) { FCellList->ArrangeInsertSheet(SheetInfo); }
    void RenumberNames(const TNameRenumbering& Names) { FCellList->RenumberNames(Names); }

    // The used area: rows from the first with a ROW record or cells to the
    // last, columns from 0 to the largest MaxCol - 1.
    TXlsCellRange UsedRange() const;
    void SaveToStream(TXlsStream& DataStream) const { SaveRangeToStream(DataStream, UsedRange()); }
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const;
    std::int64_t TotalSize() const { return FixTotalSize(false); }
    std::int64_t FixTotalSize(bool NeedsRecalc) const { return TotalRangeSize(UsedRange(), NeedsRecalc); }
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc = false) const;

private:
    void RecalcColBounds();
    std::unique_ptr<TRowRecordList> FRowList;
    std::unique_ptr<TCellList> FCellList;
};

// The sheet's range entries in load order.
class TRangeList {
public:
    std::size_t Count() const { return FList.size(); }
    TRangeEntry* operator[](std::size_t i) const { return FList.at(i).get(); }
    void Add(std::unique_ptr<TRangeEntry> aEntry) { FList.push_back(std::move(aEntry)); }
    void Clear() { FList.clear(); }
    void CopyFrom(const TRangeList& aRangeList);
    void InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                                 const TSheetInfo& SheetInfo, bool UseCols);
    void DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols);
    // Raises what the formulas of the entries would raise when rows or
    // columns move so, changing nothing.
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    void RenumberNames(const TNameRenumbering& Names) {
        for (const auto& e : FList) e->RenumberNames(Names);
    }
    void SaveToStream(TXlsStream& DataStream) const;
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const;
    std::int64_t TotalSize() const;
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const;

private:
    std::vector<std::unique_ptr<TRangeEntry>> FList;
};

}  // namespace qor
