/*
 * Shifts the formulas of conditional format records when rows or columns are inserted, and
 * renumbers the names they use. Each TCFRecord carries up to two token arrays at the end of its
 * data, whose lengths are read once by the constructor. Its methods work out both positions from
 * those lengths and pass each non-empty array to the token functions. TCFRecordList repeats the
 * same calls over its records.
 */
#include "spreadsheet/records/ConditionalFormats.h"

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/TokenArray.h"

namespace qor {

// The six header bytes must be present before the two length words are read. The second test
// guarantees that both arrays fit behind the header, so offsets counted back from the end cannot
// fall below 6.
TCFRecord::TCFRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    if (DataSize() < 6) RaiseExcel(ErrInvalidRecordId, Id());
    FCfType = Data()[0];
    FOp = Data()[1];
    FCce1 = GetWord(Data(), 2);
    FCce2 = GetWord(Data(), 4);
    if (6u + FCce1 + FCce2 > DataSize()) RaiseExcel(ErrInvalidRecordId, Id());
}

void TCFRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                         std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    const std::int32_t size = DataSize();
    // The arrays are found from the end because the part between header and formulas may vary in
    // length. With 40 bytes of data and lengths 5 and 3, the first starts at 32 and the second at
    // 37.
    const std::int32_t first = size - FCce1 - FCce2;
    const std::int32_t second = size - FCce2;
    try {
        if (FCce1 > 0)
            ArrangeTokensInsertRowsAndCols(Data(), first, first + FCce1, true, SheetInfo, aRowPos, aRowCount, 0,
                                           aColPos, aColCount, 0);
        if (FCce2 > 0)
            ArrangeTokensInsertRowsAndCols(Data(), second, second + FCce2, true, SheetInfo, aRowPos, aRowCount, 0,
                                           aColPos, aColCount, 0);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadCondFmt, e.Token());
    }
}

// Uses the same offsets and arguments as ArrangeInsertRowsAndCols, and the two must stay in step
// for the check to foretell the move. Run it beforehand when a refused token must leave the record
// as it was.
void TCFRecord::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                              std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    const std::int32_t size = DataSize();
    const std::int32_t first = size - FCce1 - FCce2;
    const std::int32_t second = size - FCce2;
    try {
        if (FCce1 > 0)
            CheckTokensInsertRowsAndCols(Data(), first, first + FCce1, true, SheetInfo, aRowPos, aRowCount, 0, aColPos,
                                         aColCount, 0);
        if (FCce2 > 0)
            CheckTokensInsertRowsAndCols(Data(), second, second + FCce2, true, SheetInfo, aRowPos, aRowCount, 0,
                                         aColPos, aColCount, 0);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadCondFmt, e.Token());
    }
}

void TCFRecord::RenumberNames(const TNameRenumbering& Names) {
    const std::int32_t size = DataSize();
    const std::int32_t first = size - FCce1 - FCce2;
    const std::int32_t second = size - FCce2;
    try {
        // An absent formula has length 0 and is skipped, so a record with one formula or none
        // passes through here without an error.
        if (FCce1 > 0) RenumberNameTokens(Data(), first, first + FCce1, Names);
        if (FCce2 > 0) RenumberNameTokens(Data(), second, second + FCce2, Names);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadCondFmt, e.Token());
    }
}

void TCFRecordList::RenumberNames(const TNameRenumbering& Names) {
    for (std::size_t i = 0; i < Count(); ++i)
        if (TCFRecord* r = (*this)[i]) r->RenumberNames(Names);
}

// Null entries are passed over. The first record that refuses the move raises, and the records
// after it are not looked at.
void TCFRecordList::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    for (std::size_t i = 0; i < Count(); ++i)
        if (const TCFRecord* r = (*this)[i])
            r->CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TCFRecordList::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                             std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    for (std::size_t i = 0; i < Count(); ++i)
        if (TCFRecord* r = (*this)[i]) r->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

}  // namespace qor
