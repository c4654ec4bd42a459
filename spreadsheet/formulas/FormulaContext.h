#pragma once
// What the formula encoder and decoder ask of the sheet they work on: names
// of sheets and defined names, sheet numbers, external-sheet entries, and the
// ARRAY and TABLE records of formula cells. The worksheet's cell list answers.
#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/References.h"

namespace qor {

class TFormulaContext {
public:
    virtual ~TFormulaContext() = default;
    // Text of a defined name (ExternSheet < 0) or external name.
    virtual std::u16string GetName(std::int32_t ExternSheet, std::int32_t NameId) const = 0;
    // A name reached through an external-sheet entry, with the prefix of
    // its sheet: a name local to a sheet reads with that sheet's prefix.
    virtual std::u16string GetNameX(std::int32_t ExternSheet, std::int32_t NameId) const = 0;
    // The defined name of that text (without regard to case) that a formula
    // on Sheet means: the one local to Sheet, else the workbook's (Sheet -1:
    // only the workbook's). NameId is 0-based.
    virtual bool FindName(std::u16string_view Name, std::int32_t Sheet, std::int32_t& NameId) const = 0;
    // An add-in function's external name: its external-sheet entry (made
    // when missing) and its 0-based index.
    virtual bool FindAddInFunction(std::u16string_view Name, std::int32_t& ExternSheet, std::int32_t& NameId) = 0;
    // Sheet prefix of an external-sheet entry ('Sheet1'!), or empty.
    virtual std::u16string GetSheetName(std::int32_t SheetNumber) const = 0;
    // Index of the first sheet whose name matches without regard to case.
    virtual bool FindSheet(std::u16string_view SheetName, std::int32_t& SheetIndex) const = 0;
    virtual std::int32_t AddExternSheet(std::int32_t FirstSheet, std::int32_t LastSheet) = 0;
    // The external-sheet entry of a sheet of another book, written as the
    // decoder writes it (C:\Data\[Book1.xls]Sheet1); false when unknown.
    virtual bool FindExternSheet(std::u16string_view /*Text*/, std::int32_t& /*ExternSheet*/) { return false; }
    // Data of the ARRAY (TABLE) record of the formula cell at (Row, Col).
    virtual TRecordData ArrayFormula(std::int32_t Row, std::int32_t Col) const = 0;
    virtual TRecordData TableFormula(std::int32_t Row, std::int32_t Col) const = 0;
};

// The cell list's answers, from the workbook globals, the references and the
// rows of the cell list. The cell list supplies its rows through the two
// protected operations.
class TCellListFormulaContext : public TFormulaContext {
public:
    TCellListFormulaContext(const TWorkbookNames* aGlobals, TReferences* aReferences)
        : FGlobals(aGlobals), FReferences(aReferences) {}

    std::u16string GetName(std::int32_t ExternSheet, std::int32_t NameId) const override;
    std::u16string GetNameX(std::int32_t ExternSheet, std::int32_t NameId) const override;
    bool FindName(std::u16string_view Name, std::int32_t Sheet, std::int32_t& NameId) const override;
    bool FindAddInFunction(std::u16string_view Name, std::int32_t& ExternSheet, std::int32_t& NameId) override;
    std::u16string GetSheetName(std::int32_t SheetNumber) const override;
    bool FindSheet(std::u16string_view SheetName, std::int32_t& SheetIndex) const override;
    std::int32_t AddExternSheet(std::int32_t FirstSheet, std::int32_t LastSheet) override;
    bool FindExternSheet(std::u16string_view Text, std::int32_t& ExternSheet) override;
    // "Invalid Row (%d)" for a row beyond the list; "Formula at Row %d, column
    // %d is not supported. Token Id: 0x%2x" (token 1) for a formula cell
    // without the record; "Can't find Shared Formula" for any other cell.
    TRecordData ArrayFormula(std::int32_t Row, std::int32_t Col) const override;
    TRecordData TableFormula(std::int32_t Row, std::int32_t Col) const override;

protected:
    // Number of rows the cell list holds.
    virtual std::int32_t FormulaRowCount() const = 0;
    // The cell record at (Row, Col), or nullptr.
    virtual const TBaseRecord* FormulaCellAt(std::int32_t Row, std::int32_t Col) const = 0;

private:
    TRecordData CompanionRecord(std::int32_t Row, std::int32_t Col, bool Table) const;

    const TWorkbookNames* FGlobals;
    TReferences* FReferences;
};

}  // namespace qor
