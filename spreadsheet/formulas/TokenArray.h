#pragma once
// Moving the references inside formula token arrays when rows, columns or
// sheets change, and expanding shared-formula tokens for one cell. The
// routines work in place on the token bytes [startPos, endPos) of a buffer.
#include <cstdint>
#include <functional>
#include <vector>

#include "spreadsheet/records/RecordBytes.h"

namespace qor {

// A token the walk cannot step over. Callers replace the message by their
// own, naming Token().
class ETokenException : public EExcelException {
public:
    explicit ETokenException(std::int32_t aToken);
    std::int32_t Token() const { return token_; }

private:
    std::int32_t token_;
};

// Rows aRowCount (> 0 inserted, < 0 deleted) at aRowPos and columns aColCount
// at aColPos on sheet SheetInfo.InsSheet, plus the copy offsets RowOffset and
// ColOffset. With relativeOnly the offsets move only fields whose relative
// flag is set. A token running past endPos raises "Error reading record".
void ArrangeTokensInsertRowsAndCols(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos, bool relativeOnly,
                                    const TSheetInfo& sheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
                                    std::int32_t rowOffset, std::int32_t aColPos, std::int32_t aColCount,
                                    std::int32_t colOffset);

// A copy of formula tokens made before rows (aRowCount > 0) or columns were
// inserted at aRowPos / aColPos to take it, moved by the offsets from its
// source to its place: the absolute parts of its references name the same
// cells as the source's after the insert, the relative parts keep the
// distances they had in the source before it, wherever the copy lands.
void ArrangeTokensInsertedCopy(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                               const TSheetInfo& sheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
                               std::int32_t rowOffset, std::int32_t aColPos, std::int32_t aColCount,
                               std::int32_t colOffset);

// A sheet was copied from SheetInfo.FormulaSheet to SheetInfo.InsSheet:
// references of the old sheet to itself and its local names are redirected.
void ArrangeTokensCopySheet(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                            const TSheetInfo& sheetInfo);

// Turns the relative tokens of a shared formula into plain references for
// the cell at (row, col).
void ArrangeSharedTokens(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos, std::int32_t row,
                         std::int32_t col);

// What the two walks above would raise with the same arguments, found
// before an edit changes anything, without writing to the tokens (a sheet
// copy adds no reference). CheckTokensInsertRowsAndCols tells whether
// the tokens hold an array-formula or table token, the one kind whose move
// can fail for some copy offsets and not for others.
bool CheckTokensInsertRowsAndCols(const std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                                  bool relativeOnly, const TSheetInfo& sheetInfo, std::int32_t aRowPos,
                                  std::int32_t aRowCount, std::int32_t rowOffset, std::int32_t aColPos,
                                  std::int32_t aColCount, std::int32_t colOffset);
void CheckTokensCopySheet(const std::uint8_t* data, std::int32_t startPos, std::int32_t endPos,
                          const TSheetInfo& sheetInfo);

// Names left the name list (their sheet was deleted): the tokens that name
// a defined name follow the new indexes.
struct TNameRenumbering {
    // New 0-based index of each old one, -1 for a name that is gone.
    std::vector<std::int32_t> NewIndex;
    // Whether an external-sheet entry points into this workbook: only then
    // does an external-name token name one of its defined names.
    std::function<bool(std::uint16_t)> IsLocalSheetRef;
    // Walks without writing, raising what the walk would raise.
    bool DryRun = false;
};

// A name token (tName, or tNameX of this workbook) of a name that is gone
// becomes a #REF! token of the same length (tRefErr, tRef3dErr), so the
// jumps of IF and CHOOSE stay right.
void RenumberNameTokens(std::uint8_t* data, std::int32_t startPos, std::int32_t endPos, const TNameRenumbering& Names);

// Byte length of the token at pos for the walk above (id included); raises
// ETokenException for an id it does not know and "Error reading record" when
// the token's own length field runs past endPos.
std::int32_t TokenLength(const std::uint8_t* data, std::int32_t pos, std::int32_t endPos);

// When a sheet is copied, the 0-based index of the name that takes the place
// of name `index` in the copy's formulas: the first name local to insSheet
// with the same text, when name `index` is global or local to formulaSheet;
// otherwise `index` itself. Implemented beside the name records.
std::int32_t NameForCopiedSheet(const TNameRecordList& names, std::int32_t index, std::int32_t formulaSheet,
                                std::int32_t insSheet);

}  // namespace qor
