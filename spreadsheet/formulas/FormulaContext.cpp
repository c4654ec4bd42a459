/*
 * Answers what formulas need to know about their workbook: names, sheets, add-in functions, and
 * the array or table record behind a formula cell. Lookups by an extern sheet index go through
 * FReferences, which must be set, and most of them hand it FGlobals to work with. The searches by
 * text for defined names and sheets walk FGlobals directly, ignoring case; without globals they
 * find nothing.
 */
#include "spreadsheet/formulas/FormulaContext.h"

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/FormulaRecords.h"

namespace qor {

std::u16string TCellListFormulaContext::GetName(std::int32_t ExternSheet, std::int32_t NameId) const {
    return FReferences->GetName(ExternSheet, NameId, FGlobals);
}

std::u16string TCellListFormulaContext::GetNameX(std::int32_t ExternSheet, std::int32_t NameId) const {
    std::u16string prefix = GetSheetName(ExternSheet);
    const std::u16string name = GetName(ExternSheet, NameId);
    // A book-level entry of this workbook: the name's own sheet tells which
    // sheet's name it is.
    if (prefix.empty() && FGlobals && FReferences->IsLocalEntry(ExternSheet)) {
        const std::int32_t sheet = FGlobals->DefinedNameSheet(NameId);
        // A global name has a negative sheet and stays without a prefix, as does one whose sheet
        // index lies past the last sheet.
        if (sheet >= 0 && sheet < FGlobals->GetSheetCount()) prefix = QuotedSheetPrefix(FGlobals->GetSheetName(sheet));
    }
    return prefix + name;
}

// A name local to Sheet wins wherever it stands in the list: it returns at once, while a global
// match is only held until the loop ends. With a global match at 2 and one local to sheet 1 at 5,
// sheet 1 gets 5 and sheet 0 gets 2. NameId is left as it was when nothing matches.
bool TCellListFormulaContext::FindName(std::u16string_view Name, std::int32_t Sheet, std::int32_t& NameId) const {
    if (!FGlobals) return false;
    const std::u16string wanted = UpperCaseWide(Name);
    std::int32_t global = -1;
    for (std::int32_t i = 0; i < FGlobals->DefinedNameCount(); ++i) {
        if (UpperCaseWide(FGlobals->DefinedName(i)) != wanted) continue;
        const std::int32_t scope = FGlobals->DefinedNameSheet(i);
        if (scope >= 0 && scope == Sheet) {
            NameId = i;
            return true;
        }
        // Keeps the first global match; names local to other sheets fail both tests and are passed
        // over.
        if (scope < 0 && global < 0) global = i;
    }
    if (global < 0) return false;
    NameId = global;
    return true;
}

bool TCellListFormulaContext::FindAddInFunction(std::u16string_view Name, std::int32_t& ExternSheet,
                                                std::int32_t& NameId) {
    return FReferences->FindAddInName(Name, ExternSheet, NameId);
}

std::u16string TCellListFormulaContext::GetSheetName(std::int32_t SheetNumber) const {
    return FReferences->GetSheetName(SheetNumber, FGlobals);
}

bool TCellListFormulaContext::FindSheet(std::u16string_view SheetName, std::int32_t& SheetIndex) const {
    const std::u16string wanted = UpperCaseWide(SheetName);
    const std::int32_t count = FGlobals ? FGlobals->GetSheetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (UpperCaseWide(FGlobals->GetSheetName(i)) == wanted) {
            SheetIndex = i;
            return true;
        }
    }
    // Unlike FindName, a failed search overwrites the result, so the caller's earlier index is
    // lost.
    SheetIndex = -1;
    return false;
}

std::int32_t TCellListFormulaContext::AddExternSheet(std::int32_t FirstSheet, std::int32_t LastSheet) {
    return FReferences->AddSheet(FGlobals ? FGlobals->GetSheetCount() : 0, FirstSheet, LastSheet);
}

bool TCellListFormulaContext::FindExternSheet(std::u16string_view Text, std::int32_t& ExternSheet) {
    return FReferences->FindExternSheet(Text, FGlobals, ExternSheet);
}

TRecordData TCellListFormulaContext::CompanionRecord(std::int32_t Row, std::int32_t Col, bool Table) const {
    if (Row < 0 || Row >= FormulaRowCount()) RaiseExcel(ErrInvalidRow, Row);
    const auto* formula = dynamic_cast<const TFormulaRecord*>(FormulaCellAt(Row, Col));
    // The cast yields null both for a null cell and for a record that is no formula, so one test
    // covers both.
    if (formula == nullptr) RaiseExcel(ErrShrFmlaNotFound);
    const TBaseRecord* companion = Table ? static_cast<const TBaseRecord*>(formula->TableRecord())
                                         : static_cast<const TBaseRecord*>(formula->ArrayRecord());
    if (companion == nullptr) RaiseExcel(ErrBadFormula, Row, Col, 1);
    return companion->DataBytes();
}

TRecordData TCellListFormulaContext::ArrayFormula(std::int32_t Row, std::int32_t Col) const {
    return CompanionRecord(Row, Col, false);
}

TRecordData TCellListFormulaContext::TableFormula(std::int32_t Row, std::int32_t Col) const {
    return CompanionRecord(Row, Col, true);
}

}  // namespace qor
