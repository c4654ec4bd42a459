#pragma once
// The workbook held in memory: the globals section and the sheet sections in
// file order. It reads the records of a "Workbook" stream into them, writes
// them back (sizes first, so every BOUNDSHEET knows where its sheet starts),
// and carries out the edits that span sheets.
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/records/Sheet.h"
#include "spreadsheet/records/WorkbookGlobals.h"

namespace qor {

class TSheetList {
public:
    std::size_t Count() const { return FList.size(); }
    TSheet* operator[](std::size_t i) const { return FList.at(i).get(); }
    void Add(std::unique_ptr<TSheet> s) { FList.push_back(std::move(s)); }
    void Insert(std::size_t i, std::unique_ptr<TSheet> s) {
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(i), std::move(s));
    }
    void Delete(std::size_t i) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i)); }
    // Several sheets in or out with one move of the sheets after them.
    void InsertRange(std::size_t i, std::vector<std::unique_ptr<TSheet>> s) {
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(s.begin()),
                     std::make_move_iterator(s.end()));
    }
    void DeleteRange(std::size_t i, std::size_t n) {
        FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i), FList.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    void Clear() { FList.clear(); }

private:
    std::vector<std::unique_ptr<TSheet>> FList;
};

class TWorkbook {
public:
    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    TWorkbookGlobals& Globals() { return *FGlobals; }
    const TWorkbookGlobals& Globals() const { return *FGlobals; }
    TSheetList& Sheets() { return FSheets; }
    std::int32_t SheetCount() const { return static_cast<std::int32_t>(FSheets.Count()); }

    // Reads every section; a record other than BOF or EOF between sections
    // raises "Error reading Excel records. File invalid".
    void LoadFromStream(TXlsStream& DataStream);
    // NeedsRecalc changes nothing: every formula is marked to be calculated
    // when the file is opened and keeps its last result.
    void SaveToStream(TXlsStream& DataStream, bool NeedsRecalc);
    void SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex, const TXlsCellRange& CellRange,
                           bool NeedsRecalc);

    bool IsWorksheet(std::int32_t Index) const;
    // The worksheet at Index (the caller checks IsWorksheet first).
    TWorkSheet& WorkSheets(std::int32_t Index) const;
    std::int32_t ActiveSheet() const { return FGlobals->ActiveSheet(); }
    void SetActiveSheet(std::int32_t value);

    void InsertSheets(std::int32_t CopyFrom, std::int32_t InsertBefore, std::int32_t SheetCount);
    void DeleteSheets(std::int32_t SheetPos, std::int32_t SheetCount);
    void InsertAndCopyRowsAndCols(std::int32_t SheetNo, std::int32_t FirstRow, std::int32_t LastRow,
                                  std::int32_t DestRow, std::int32_t aRowCount, std::int32_t FirstCol,
                                  std::int32_t LastCol, std::int32_t DestCol, std::int32_t aColCount,
                                  bool OnlyFormulas);
    void DeleteRowsAndCols(std::int32_t SheetNo, std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol,
                           std::int32_t aColCount);

private:
    void CheckFormulasFollow(std::int32_t SheetNo, std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                             std::int32_t aColCount) const;

    std::unique_ptr<TWorkbookGlobals> FGlobals;
    TSheetList FSheets;
};

}  // namespace qor
