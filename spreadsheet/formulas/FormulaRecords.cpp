/*
 * Keeps formula cells, defined names and the records attached to them as raw record bytes, and
 * patches those bytes in place when rows, columns or sheets are inserted or copied. Records read
 * from a file enter through the factory at the end, and each constructor checks the lengths that
 * later code relies on when it uses fixed offsets. A formula cell owns its array and data table
 * records, so moving, copying, measuring and saving the cell carries them along. The Check methods
 * rehearse an edit without changing the record, so a caller can run them before the matching
 * Arrange methods. Token errors are caught where the cell or name is known and raised again with
 * its position or text.
 */
#include "spreadsheet/formulas/FormulaRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Encoder.h"
#include "spreadsheet/formulas/Functions.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "spreadsheet/records/Chart.h"
#include "spreadsheet/records/ConditionalFormats.h"
#include "spreadsheet/records/RecordString.h"
#include "spreadsheet/records/References.h"

namespace qor {

namespace {

// Stored in the last two of the eight result bytes. Read as part of a double, these bits give a
// NaN, so the mark cannot be confused with a finite number.
constexpr std::uint16_t TaggedResult = 0xFFFF;
// An empty text result has a kind of its own and no STRING record.
constexpr std::uint8_t ResultText = 0, ResultBoolean = 1, ResultError = 2, ResultEmptyText = 3;
// Upper limit of the 1-based sheet word at offset 8 of a name record. The check and the edit for
// inserted sheets share it, so they agree on what fits.
constexpr std::int32_t MaxNameSheet = 65001;

// Decides which stored codes become an error value; a cached error with some other code is read as
// no result at all.
bool KnownErrorCode(std::uint8_t code) {
    switch (code) {
        case fmErrNullCode:
        case fmErrDiv0Code:
        case fmErrValueCode:
        case fmErrRefCode:
        case fmErrNameCode:
        case fmErrNumCode:
        case fmErrNACode:
            return true;
        default:
            return false;
    }
}

// Reads bytes up to offset 13, so the record length must have been checked before the call.
TFormulaValue ReadCachedResult(const std::uint8_t* d) {
    if (GetWord(d, 12) != TaggedResult) {
        // The number is copied bytewise because the record data gives no guarantee of alignment
        // for a double.
        double v;
        std::memcpy(&v, d + FormulaResultPos, 8);
        return TFormulaValue::OfNumber(v);
    }
    switch (d[6]) {
        case ResultText:
            // The text comes later, from the STRING record behind the formula.
            return TFormulaValue::OfText(u"");
        case ResultBoolean:
            // Only the exact value 1 counts as true; another nonzero byte reads as false.
            return TFormulaValue::OfBoolean(d[8] == 1);
        case ResultError:
            return KnownErrorCode(d[8]) ? TFormulaValue::OfError(FormulaErrorText(d[8])) : TFormulaValue::Empty();
        // Gives the same empty text as the kind above. The difference stays in byte 6, which
        // SaveStringRecord tests to decide whether a STRING record is written.
        case ResultEmptyText:
            return TFormulaValue::OfText(u"");
        default:
            return TFormulaValue::Empty();
    }
}

// Sheet information for a copy that only shifts by offsets. Both sheet numbers are -1, which is no
// real sheet index, and the callers pass zero for the insert positions and counts.
TSheetInfo CopyInfo() {
    TSheetInfo info;
    info.InsSheet = -1;
    info.FormulaSheet = -1;
    return info;
}

}  // namespace

// ---- TFormulaValue ----

TFormulaValue TFormulaValue::FromVariant(const Variant& v) {
    switch (v.VarType()) {
        case TVarType::Integer:
        case TVarType::Double:
            // The file holds no NaN or infinity; a result that is one is
            // the number error, as other programs show it.
            return std::isfinite(v.AsDouble()) ? OfNumber(v.AsDouble()) : OfError(FormulaErrorText(fmErrNumCode));
        // A date keeps its own kind here because its serial number depends on the workbook's date
        // system, which is known only in CreateFromData.
        case TVarType::Date:
            return std::isfinite(v.AsDateTime()) ? OfDate(v.AsDateTime()) : OfError(FormulaErrorText(fmErrNumCode));
        case TVarType::String:
            return OfText(Utf8ToUtf16(v.AsString()));
        case TVarType::Boolean:
            return OfBoolean(v.AsBoolean());
        default:
            return Empty();
    }
}

// An error comes back as its text, so passing the result through FromVariant again yields a text
// value and not an error. Empty values give a default Variant.
Variant TFormulaValue::ToVariant() const {
    switch (Kind) {
        case fvNumber:
            return Variant(Number);
        case fvDate:
            return Variant::FromDate(Number);
        case fvText:
        case fvError:
            return Variant(Utf16ToUtf8(Text));
        case fvBoolean:
            return Variant(Boolean);
        default:
            return Variant();
    }
}

// ---- TTableRecord ----

TTableRecord::TTableRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // Sixteen bytes cover the whole fixed layout: row words at 0 and 2, column bytes at 4 and 5,
    // options at 6, and input cells at 8 and 12. The check has to come before byte 6 is changed,
    // and the methods below use these offsets without testing the size again.
    if (DataSize() < 16) RaiseExcel(ErrInvalidRecordId, Id());
    Data()[6] |= 0x03;
}

// Moves one input cell, stored as a row word at pos and a column byte at pos + 2. A row of 0xFFFF
// or a column of 0xFF is a mark and stays put. With aRowPos 5 and dRow 3, row 7 becomes 10 and row
// 4 stays. The sums are made in 64 bits so that a large offset cannot wrap round before the range
// test.
void TTableRecord::MoveInputCell(std::size_t pos, std::int32_t aRowPos, std::int32_t dRow, std::int32_t aColPos,
                                 std::int32_t dCol) {
    std::int64_t row = GetWord(Data(), pos);
    std::int64_t col = Data()[pos + 2];
    if (row != 0xFFFF && row >= aRowPos) row += dRow;
    if (col != 0xFF && col >= aColPos) col += dCol;
    if (row < 0 || row > 0xFFFF || col < 0 || col > 0xFF) {
        // An input cell pushed off the sheet becomes "no input cell".
        SetWord(Data(), pos, 0xFFFF);
        // Written as a full word, so the column byte becomes 0xFF too. Later moves then recognise
        // both marks and leave the cell cleared.
        SetWord(Data(), pos + 2, 0xFFFF);
        return;
    }
    SetWord(Data(), pos, static_cast<std::uint16_t>(row));
    Data()[pos + 2] = static_cast<std::uint8_t>(col);
}

// Each edge of the range moves on its own when it lies at or after the insert position, so an
// insert inside the range makes it grow. With rows 4 to 9, two rows inserted at 6 give rows 4 to
// 11.
void TTableRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                            std::int32_t aColCount) {
    for (std::size_t pos : {0u, 2u}) {
        const std::int32_t row = GetWord(Data(), pos);
        if (row >= aRowPos && row != 0xFFFF) IncWord(Data(), pos, aRowCount, 0xFFFF);
    }
    for (std::size_t pos : {4u, 5u}) {
        const std::int32_t col = Data()[pos];
        if (col >= aColPos && col != 0xFF) IncByte(Data(), pos, aColCount, 0xFF);
    }
    MoveInputCell(8, aRowPos, aRowCount, aColPos, aColCount);
    MoveInputCell(12, aRowPos, aRowCount, aColPos, aColCount);
}

// Shifts the whole range by the same distance, with no insert position to compare against, so its
// size is kept.
void TTableRecord::ArrangeCopyRowsAndCols(std::int32_t DeltaRow, std::int32_t DeltaCol) {
    IncWord(Data(), 0, DeltaRow, 0xFFFF);
    IncWord(Data(), 2, DeltaRow, 0xFFFF);
    IncByte(Data(), 4, DeltaCol, 0xFF);
    IncByte(Data(), 5, DeltaCol, 0xFF);
    // INT32_MIN as the position makes each row and column pass the "at or after" test, so the
    // input cells shift wherever they lie unless they carry the "no input cell" marks.
    MoveInputCell(8, INT32_MIN, DeltaRow, INT32_MIN, DeltaCol);
    MoveInputCell(12, INT32_MIN, DeltaRow, INT32_MIN, DeltaCol);
}

// ---- TStringRecord ----

std::u16string TStringRecord::Value() const {
    const TBaseRecord* r = this;
    std::size_t pos = 0;
    return TExcelString(2, r, pos).GetValue();
}

// Writes nothing because the formula record produces the STRING record itself from its cached
// text; writing here as well would put the text in the file twice.
void TStringRecord::SaveToStream(TXlsStream&) const {}

// Has to agree with SaveToStream, which writes no bytes.
std::int64_t TStringRecord::TotalSize() const { return 0; }

// ---- TShrFmlaRecord ----

TShrFmlaRecord::TShrFmlaRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // The token length is the word at offset 8 and the tokens start at 10, so a length of 7 needs
    // at least 17 bytes. The size is tested first because reading the length already needs ten
    // bytes.
    if (DataSize() < 10 || 10u + GetWord(Data(), 8) > DataSize()) RaiseExcel(ErrInvalidRecordId, Id());
}

// Key is a field beside the record bytes, so it is carried over by hand after the base class has
// made the copy.
std::unique_ptr<TBaseRecord> TShrFmlaRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = TBaseRecord::DoCopyTo();
    static_cast<TShrFmlaRecord*>(copy.get())->Key = Key;
    return copy;
}

// ---- TFormulaRecord ----

TFormulaRecord::TFormulaRecord(std::uint16_t aId, TRecordData aData) : TCellRecord(aId, std::move(aData)) {
    // The first test must stay first: TokenSize reads the length word, which exists only when the
    // fixed part is complete.
    if (DataSize() < FormulaTokensPos || FormulaTokensPos + TokenSize() > DataSize())
        RaiseExcel(ErrInvalidRecordId, Id());
    FFormulaValue = ReadCachedResult(Data());
    Data()[FormulaOptionsPos] |= 0x02;  // calculate when opened
}

TFormulaRecord::~TFormulaRecord() = default;

// Builds a formula record with its header and cached result set from aValue. The bytes hold the
// result as the file stores it, while the value kept in the object also holds the text, for which
// the fixed part has no room.
std::unique_ptr<TFormulaRecord> TFormulaRecord::CreateFromData(std::uint16_t aId, std::uint16_t aDataSize,
                                                               std::uint16_t aRow, std::uint16_t aCol,
                                                               std::uint16_t aXF, const TFormulaValue& aValue,
                                                               bool Options1904) {
    // The size is raised to at least the fixed part, so the result bytes written below exist even
    // when a smaller size is requested.
    TRecordData d = NewCellData(std::max<std::uint16_t>(aDataSize, FormulaTokensPos), aRow, aCol, aXF);
    TFormulaValue kept;
    switch (aValue.Kind) {
        case TFormulaValue::fvNumber:
        case TFormulaValue::fvDate: {
            double v = aValue.Number;
            // The serial number is what the file can hold, so the record remembers a plain number
            // from here on and the date kind is lost.
            if (aValue.Kind == TFormulaValue::fvDate) v = DateToSerial(v, Options1904);
            std::memcpy(d.data() + FormulaResultPos, &v, 8);
            kept = TFormulaValue::OfNumber(v);
            break;
        }
        case TFormulaValue::fvText:
            d[6] = aValue.Text.empty() ? ResultEmptyText : ResultText;
            SetWord(d.data(), 12, TaggedResult);
            kept = aValue;
            break;
        case TFormulaValue::fvBoolean:
            d[6] = ResultBoolean;
            d[7] = 0;
            d[8] = aValue.Boolean ? 1 : 0;
            SetWord(d.data(), 12, TaggedResult);
            kept = aValue;
            break;
        case TFormulaValue::fvError: {
            std::uint8_t code = 0;
            // An error text without a code leaves the result bytes as they were built and the kept
            // value empty.
            if (!FormulaErrorCode(aValue.Text, code)) break;
            d[6] = ResultError;
            d[7] = 0;
            d[8] = code;
            SetWord(d.data(), 12, TaggedResult);
            kept = aValue;
            break;
        }
        default:
            break;
    }
    auto r = std::make_unique<TFormulaRecord>(aId, std::move(d));
    // The constructor has just read the value back from the bytes, where a text result appears
    // empty. Putting the kept value in its place restores the text that SaveStringRecord writes
    // later.
    r->FFormulaValue = kept;
    return r;
}

// Turns a token error into one that names the cell, with row and column counted from 1 as users
// see them.
[[noreturn]] void TFormulaRecord::BadToken(std::int32_t token) const {
    RaiseExcel(ErrBadFormula, Row() + 1, Column() + 1, token);
}

// Recognises a cell whose formula is a single token 0x01 pointing at the cell that holds the real
// formula. The 27 bytes are 22 of fixed part and 5 of token: the id, a row word at 23 and a column
// word at 25. Key is the column times 65536 plus the row, so row 3 and column 2 give 131075. Key
// is left untouched when the answer is false.
bool TFormulaRecord::IsExp(std::uint32_t& Key) const {
    if (DataSize() != 27 || TokenSize() != 5 || Data()[FormulaTokensPos] != 0x01) return false;
    Key = static_cast<std::uint32_t>(GetWord(Data(), 25)) * 65536u + GetWord(Data(), 23);
    return true;
}

// ---- TArrayRecord ----

void TArrayRecord::MoveTo(std::int32_t aRow, std::int32_t aCol) {
    if (!HasRange()) return;
    // The spans are read before the corners they come from are overwritten. A range on rows 2 to 5
    // moved to row 10 ends at row 13, or at the last row of the sheet if that comes first.
    const std::int32_t rows = LastRow() - FirstRow(), cols = LastCol() - FirstCol();
    SetWord(Data(), 0, static_cast<std::uint16_t>(aRow));
    SetWord(Data(), 2, static_cast<std::uint16_t>(std::min(aRow + rows, MaxRecordRow)));
    Data()[4] = static_cast<std::uint8_t>(aCol);
    Data()[5] = static_cast<std::uint8_t>(std::min(aCol + cols, MaxRecordColumn));
}

// Adjusts the array's own tokens, which end where the length word says. Token errors are let
// through on purpose to the formula record, which knows the cell to name in the message.
void TArrayRecord::ArrangeTokens(const TSheetInfo& SheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
                                 std::int32_t RowOffset, std::int32_t aColPos, std::int32_t aColCount,
                                 std::int32_t ColOffset, bool InsertedCopy) {
    if (!HasTokens()) return;
    const auto end = static_cast<std::int32_t>(ArrayTokensPos + GetWord(Data(), ArrayLenPos));
    if (InsertedCopy)
        ArrangeTokensInsertedCopy(Data(), ArrayTokensPos, end, SheetInfo, aRowPos, aRowCount, RowOffset, aColPos,
                                  aColCount, ColOffset);
    else
        ArrangeTokensInsertRowsAndCols(Data(), ArrayTokensPos, end, true, SheetInfo, aRowPos, aRowCount, RowOffset,
                                       aColPos, aColCount, ColOffset);
}

// The rehearsal of ArrangeTokens for an insert: same token range, zero offsets, and no change to
// the bytes.
void TArrayRecord::CheckTokens(const TSheetInfo& SheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
                               std::int32_t aColPos, std::int32_t aColCount) const {
    if (!HasTokens()) return;
    const auto end = static_cast<std::int32_t>(ArrayTokensPos + GetWord(Data(), ArrayLenPos));
    CheckTokensInsertRowsAndCols(Data(), ArrayTokensPos, end, true, SheetInfo, aRowPos, aRowCount, 0, aColPos,
                                 aColCount, 0);
}

// Gives a cell its own copy of a shared formula. PData has the layout of a shared formula record,
// so its bytes from offset 8 on, the token length and the tokens, replace everything in this
// record from the length word on.
void TFormulaRecord::MixShared(const std::uint8_t* PData, std::size_t aDataSize) {
    // The new record has 20 bytes from the cell and aDataSize - 8 from the shared formula, which
    // is aDataSize + 12, and that must fit the 16-bit size of a record. Shared data of 17 bytes
    // gives a record of 29.
    if (aDataSize < 10 || 10u + GetWord(PData, 8) > aDataSize || aDataSize + 12 > 0xFFFF) RaiseExcel(ErrReadingRecord);
    TRecordData d(Data(), Data() + FormulaLenPos);
    d.insert(d.end(), PData + 8, PData + aDataSize);
    const std::int32_t end = static_cast<std::int32_t>(FormulaTokensPos) + GetWord(d.data(), FormulaLenPos);
    try {
        // The shared tokens are adapted to this cell's row and column in the local buffer. The
        // record takes the buffer only afterwards, so a token that cannot be handled leaves the
        // record as it was.
        ArrangeSharedTokens(d.data(), FormulaTokensPos, end, Row(), Column());
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
    SetData(std::move(d));
}

// Names can occur both in the cell's tokens and in those of its array formula, so both are
// renumbered. A data table record has no tokens and is left alone.
void TFormulaRecord::RenumberNames(const TNameRenumbering& Names) {
    try {
        RenumberNameTokens(Data(), FormulaTokensPos, static_cast<std::int32_t>(FormulaTokensPos) + TokenSize(), Names);
        // The tokens of an array formula follow its header and token size.
        constexpr std::int32_t arrayLenPos = 12, arrayTokensPos = 14;
        if (FArrayRecord && FArrayRecord->DataSize() >= static_cast<std::size_t>(arrayTokensPos)) {
            const std::int32_t end = arrayTokensPos + GetWord(FArrayRecord->Data(), arrayLenPos);
            // The length word comes from the record itself, so the end is compared with the real
            // size before the tokens are walked.
            if (static_cast<std::size_t>(end) > FArrayRecord->DataSize()) RaiseExcel(ErrReadingRecord);
            RenumberNameTokens(FArrayRecord->Data(), arrayTokensPos, end, Names);
        }
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
}

void TFormulaRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                              std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    // The base class goes first because MoveTo further down places the array at the cell's new row
    // and column.
    TCellRecord::ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    try {
        ArrangeTokensInsertRowsAndCols(Data(), FormulaTokensPos, FormulaTokensPos + TokenSize(), true, SheetInfo,
                                       aRowPos, aRowCount, 0, aColPos, aColCount, 0);
        // The array's own formula follows the edit as the cell's does; its
        // range stays on its top-left cell.
        if (FArrayRecord) FArrayRecord->ArrangeTokens(SheetInfo, aRowPos, aRowCount, 0, aColPos, aColCount, 0);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
    if (FArrayRecord) FArrayRecord->MoveTo(Row(), Column());
    // Tokens can refer to the edited sheet from another one, so they are adjusted in either case.
    // The table's range lies on the formula's own sheet and moves only when that sheet is the
    // edited one.
    if (SheetInfo.FormulaSheet == SheetInfo.InsSheet && FTableRecord)
        FTableRecord->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount);
}

// Shifts a copied formula by offsets alone: the insert positions and counts passed on are zero.
void TFormulaRecord::ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
    try {
        ArrangeTokensInsertRowsAndCols(Data(), FormulaTokensPos, FormulaTokensPos + TokenSize(), true, CopyInfo(), 0, 0,
                                       RowOffset, 0, 0, ColOffset);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
    if (FTableRecord) FTableRecord->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    // The cell moves after its tokens are done, so an error in them still names the source cell,
    // and before the array's MoveTo, which needs the new position.
    TCellRecord::ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    if (FArrayRecord) {
        try {
            FArrayRecord->ArrangeTokens(CopyInfo(), 0, 0, RowOffset, 0, 0, ColOffset);
        } catch (const ETokenException& e) {
            BadToken(e.Token());
        }
        FArrayRecord->MoveTo(Row(), Column());
    }
}

// Rehearses ArrangeInsertRowsAndCols and raises the same kind of token errors without touching the
// record. The result is true when the token check reports it or when the cell has a data table.
bool TFormulaRecord::CheckInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                            std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    bool exp = false;
    try {
        exp = CheckTokensInsertRowsAndCols(Data(), FormulaTokensPos, FormulaTokensPos + TokenSize(), true, SheetInfo,
                                           aRowPos, aRowCount, 0, aColPos, aColCount, 0);
        if (FArrayRecord) FArrayRecord->CheckTokens(SheetInfo, aRowPos, aRowCount, aColPos, aColCount);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
    if (FTableRecord && SheetInfo.FormulaSheet == SheetInfo.InsSheet) {
        // The table has no separate check, so the edit is run on a throwaway copy; an error raised
        // there leaves the real table unchanged.
        TTableRecord trial(FTableRecord->Id(),
                           TRecordData(FTableRecord->Data(), FTableRecord->Data() + FTableRecord->DataSize()));
        trial.ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount);
    }
    return exp || FTableRecord != nullptr;
}

void TFormulaRecord::CheckCopy(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                               std::int32_t aColCount, const TSheetInfo& SheetInfo, std::int32_t RowOffset,
                               std::int32_t ColOffset) const {
    // Only the tokens are copied out, so they start at offset 0 here and end at their own length,
    // unlike in the record.
    TRecordData tokens(Data() + FormulaTokensPos, Data() + FormulaTokensPos + TokenSize());
    TSheetInfo info = SheetInfo;
    // The rehearsal works with its own sheet information without SetSheet, so nothing is done
    // through it for a copy that may still be refused.
    info.SetSheet = nullptr;
    const auto end = static_cast<std::int32_t>(tokens.size());
    try {
        ArrangeTokensInsertedCopy(tokens.data(), 0, end, info, aRowPos, aRowCount, RowOffset, aColPos, aColCount,
                                  ColOffset);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
    if (FTableRecord) {
        TTableRecord trial(FTableRecord->Id(),
                           TRecordData(FTableRecord->Data(), FTableRecord->Data() + FTableRecord->DataSize()));
        trial.ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    }
}

// For a copy placed in newly inserted rows or columns: the tokens need both the insert position
// and the offsets, while the cell itself needs only the offsets.
void TFormulaRecord::ArrangeInsertedCopy(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                         std::int32_t aColCount, const TSheetInfo& SheetInfo, std::int32_t RowOffset,
                                         std::int32_t ColOffset) {
    try {
        ArrangeTokensInsertedCopy(Data(), FormulaTokensPos, FormulaTokensPos + TokenSize(), SheetInfo, aRowPos,
                                  aRowCount, RowOffset, aColPos, aColCount, ColOffset);
        if (FArrayRecord)
            FArrayRecord->ArrangeTokens(SheetInfo, aRowPos, aRowCount, RowOffset, aColPos, aColCount, ColOffset, true);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
    // A data table's range and input cells go with the copy as its
    // relative references do.
    if (FTableRecord) FTableRecord->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    TCellRecord::ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    // Comes after the base class has moved the cell, so the array range starts at the new
    // position.
    if (FArrayRecord) FArrayRecord->MoveTo(Row(), Column());
}

// Every formula carries the calculate-when-opened mark (set when it is made
// or read), so a save keeps its last result for readers that do not
// calculate, while programs that do calculate it again.
std::int64_t TFormulaRecord::FixTotalSize(bool) { return TotalSize(); }

// Writes the text result as a STRING record with CONTINUE records behind it, or only measures it
// when Workbook is null. One loop serves both uses, so the announced sizes match the bytes
// written. IncludeHeaders affects only the returned size, as the headers are written regardless.
std::int64_t TFormulaRecord::SaveStringRecord(TXlsStream* Workbook, bool IncludeHeaders) const {
    // A text result of this kind always has its STRING record, even empty.
    if (GetWord(Data(), 12) != TaggedResult || Data()[6] != ResultText || FFormulaValue.Kind != TFormulaValue::fvText)
        return 0;
    const std::vector<std::uint8_t> bytes = TExcelString(2, FFormulaValue.Text, false).ToBytes(true);
    // The option byte follows the two length bytes, so three bytes precede the characters. With
    // two-byte characters the first part therefore has to have an odd size for the split to fall
    // between characters.
    const std::uint8_t options = bytes[2];
    std::size_t done = std::min(bytes.size(), MaxStringRecordData);
    std::int64_t size = static_cast<std::int64_t>(done) + (IncludeHeaders ? 4 : 0);
    if (Workbook) {
        Workbook->Write16(xlr_STRING);
        Workbook->Write16(static_cast<std::uint16_t>(done));
        Workbook->WriteMem(bytes.data(), done);
    }
    while (done < bytes.size()) {
        // Each CONTINUE record repeats the option byte so the reader knows the
        // character size.
        const std::size_t chunk = std::min(bytes.size() - done, MaxStringContinueChars);
        if (Workbook) {
            Workbook->Write16(xlr_CONTINUE);
            Workbook->Write16(static_cast<std::uint16_t>(chunk + 1));
            Workbook->WriteMem(&options, 1);
            Workbook->WriteMem(bytes.data() + done, chunk);
        }
        // A part of 100 bytes adds 101 for the repeated option byte, or 105 with the four bytes of
        // record id and size.
        size += static_cast<std::int64_t>(chunk) + 1 + (IncludeHeaders ? 4 : 0);
        done += chunk;
    }
    return size;
}

// The order is part of the file format: the ARRAY or TABLE record stands directly behind its
// formula, and the STRING record with the text comes last.
void TFormulaRecord::SaveToStream(TXlsStream& Workbook) const {
    TCellRecord::SaveToStream(Workbook);
    if (FArrayRecord) FArrayRecord->SaveToStream(Workbook);
    if (FTableRecord) FTableRecord->SaveToStream(Workbook);
    SaveStringRecord(&Workbook, true);
}

// Has to add up the same parts that SaveToStream writes; a new attached record must be added in
// both places and in TotalSizeNoHeaders.
std::int64_t TFormulaRecord::TotalSize() const {
    std::int64_t size = TCellRecord::TotalSize();
    if (FArrayRecord) size += FArrayRecord->TotalSize();
    if (FTableRecord) size += FTableRecord->TotalSize();
    return size + SaveStringRecord(nullptr, true);
}

std::int64_t TFormulaRecord::TotalSizeNoHeaders() const {
    std::int64_t size = TCellRecord::TotalSizeNoHeaders();
    if (FArrayRecord) size += FArrayRecord->TotalSizeNoHeaders();
    if (FTableRecord) size += FTableRecord->TotalSizeNoHeaders();
    return size + SaveStringRecord(nullptr, false);
}

// Tells the reader which following records belong to this cell and should be handed to
// AdoptFollower.
bool TFormulaRecord::AdoptsFollower(std::uint16_t aFollowerId) const {
    return aFollowerId == xlr_TABLE || aFollowerId == xlr_ARRAY;
}

// Takes ownership of the follower. A second record of the same kind replaces the first, and one of
// another kind is destroyed on return.
void TFormulaRecord::AdoptFollower(std::unique_ptr<TBaseRecord> aFollower) {
    if (!aFollower) return;
    const std::uint16_t id = aFollower->Id();
    if (id == xlr_TABLE) {
        // A record already of the right class is taken over as it is. A plain one is rebuilt from
        // its bytes, so that the constructor's checks and the class's own methods apply to it.
        if (dynamic_cast<TTableRecord*>(aFollower.get()))
            FTableRecord.reset(static_cast<TTableRecord*>(aFollower.release()));
        else
            FTableRecord = std::make_unique<TTableRecord>(id, aFollower->DataBytes());
    } else if (id == xlr_ARRAY) {
        if (dynamic_cast<TArrayRecord*>(aFollower.get()))
            FArrayRecord.reset(static_cast<TArrayRecord*>(aFollower.release()));
        else
            FArrayRecord = std::make_unique<TArrayRecord>(id, aFollower->DataBytes());
    }
}

std::unique_ptr<TBaseRecord> TFormulaRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = TCellRecord::DoCopyTo();
    auto* f = static_cast<TFormulaRecord*>(copy.get());
    // The attached records are copied and not shared, because moving the copy later changes their
    // bytes.
    if (FTableRecord) f->FTableRecord.reset(static_cast<TTableRecord*>(FTableRecord->CopyTo().release()));
    if (FArrayRecord) f->FArrayRecord.reset(static_cast<TArrayRecord*>(FArrayRecord->CopyTo().release()));
    // The copy shows what its source showed (the text of a text result
    // comes from the STRING record, not from the record's bytes) until a
    // reader computes it again: it is marked to be calculated when opened.
    f->FFormulaValue = FFormulaValue;
    return copy;
}

// ---- TNameRecord ----

TNameRecord::TNameRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // Fourteen bytes of fixed fields and at least the option byte of the name, which FormulaPos
    // needs to measure the name.
    if (DataSize() < 15) RaiseExcel(ErrInvalidRecordId, Id());
    // Measuring a damaged name can raise an error of its own; it is turned into the invalid record
    // error so that the reader sees one kind of failure.
    try {
        if (FormulaPos() + FormulaSize() > DataSize()) RaiseExcel(ErrInvalidRecordId, Id());
    } catch (const EExcelException&) {
        RaiseExcel(ErrInvalidRecordId, Id());
    }
}

// The tokens have no fixed offset: they start behind the name, which begins at 14 and has its
// character count in byte 3. Changing the name's length therefore moves them.
std::size_t TNameRecord::FormulaPos() const {
    return 14 + static_cast<std::size_t>(GetStrLen(false, Data(), 14, true, Data()[3], DataSize()));
}

std::u16string TNameRecord::Name() const {
    std::uint64_t size = 0;
    std::u16string text;
    ReadStr(false, Data(), 14, size, text, Data()[3], true, DataSize());
    return text;
}

std::u16string TNameRecord::DisplayName() const {
    // The file format's built-in names, by their one-character codes.
    static constexpr const char16_t* BuiltIn[] = {
        u"Consolidate_Area", u"Auto_Open",       u"Auto_Close",   u"Extract",        u"Database",
        u"Criteria",         u"Print_Area",      u"Print_Titles", u"Recorder",       u"Data_Form",
        u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",  u"_FilterDatabase"};
    std::u16string name = Name();
    // A built-in name is stored as one character whose code is the index into the table, so code 6
    // reads as Print_Area. Codes beyond the table and names without the flag come back as stored.
    if ((OptionFlags() & NameBuiltIn) && name.size() == 1 && name[0] < std::size(BuiltIn)) return BuiltIn[name[0]];
    return name;
}

// Classifies the first token: 2 for an area on a sheet, 1 for a single cell, 0 for something else
// or no formula. The three ids of each kind are its reference, value and array classes. On 1 or 2,
// fields is the offset just behind the id, where the external-sheet index starts. Later tokens are
// not looked at, so a longer formula that begins with such a reference counts too.
int TNameRecord::FirstTokenKind(std::size_t& fields) const {
    if (FormulaSize() == 0) return 0;
    const std::size_t pos = FormulaPos();
    const std::uint8_t id = Data()[pos];
    fields = pos + 1;
    if ((id == 0x3B || id == 0x5B || id == 0x7B) && FormulaSize() >= 11) return 2;
    if ((id == 0x3A || id == 0x5A || id == 0x7A) && FormulaSize() >= 7) return 1;
    return 0;
}

// The token holds an external-sheet index and not a sheet number, so GetSheet translates it; -1
// means there is no reference or no translator.
std::int32_t TNameRecord::RefersToSheet(const TGetSheet& GetSheet) const {
    std::size_t f = 0;
    if (FirstTokenKind(f) == 0 || !GetSheet) return -1;
    return GetSheet(GetWord(Data(), f));
}

// The first row follows the sheet index in both kinds of token, so no case is needed here as in
// the other getters.
std::int32_t TNameRecord::GetR1() const {
    std::size_t f = 0;
    return FirstTokenKind(f) == 0 ? -1 : GetWord(Data(), f + 2);
}

// An area has its last row in a second word. For a single cell the first row is also the last.
std::int32_t TNameRecord::GetR2() const {
    std::size_t f = 0;
    const int kind = FirstTokenKind(f);
    return kind == 0 ? -1 : GetWord(Data(), kind == 2 ? f + 4 : f + 2);
}

// An area has two row words before its columns, a single cell has one, hence 6 against 4. Only the
// low byte is the column; the top bits of that word mark relative references.
std::int32_t TNameRecord::GetC1() const {
    std::size_t f = 0;
    const int kind = FirstTokenKind(f);
    return kind == 0 ? -1 : Data()[kind == 2 ? f + 6 : f + 4];
}

std::int32_t TNameRecord::GetC2() const {
    std::size_t f = 0;
    const int kind = FirstTokenKind(f);
    return kind == 0 ? -1 : Data()[kind == 2 ? f + 8 : f + 4];
}

// Widens a single-cell reference to an area of that one cell, so that its corners can be set apart
// from each other. Row 5 and column 2 become rows 5, 5 and columns 2, 2, and the token grows from
// 7 to 11 bytes. Other formulas are left as they are.
void TNameRecord::MakeArea() {
    std::size_t f = 0;
    if (FirstTokenKind(f) != 1) return;
    const std::size_t tokenPos = f - 1;
    const std::uint16_t row = GetWord(Data(), f + 2);
    const std::uint16_t col = GetWord(Data(), f + 4);
    TRecordData d(Data(), Data() + f + 2);
    for (std::uint16_t v : {row, row, col, col}) {
        d.push_back(static_cast<std::uint8_t>(v));
        d.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Skips the four bytes of the old row and column and keeps what follows the token.
    d.insert(d.end(), Data() + f + 6, Data() + DataSize());
    // Each area id is one above the cell id of the same class, for example 0x3A and 0x3B, so
    // adding 1 keeps the class.
    d[tokenPos] = static_cast<std::uint8_t>(d[tokenPos] + 1);
    // FormulaSize still reads the old bytes here, so the four added bytes are counted once;
    // SetData has to stay last.
    SetWord(d.data(), 4, static_cast<std::uint16_t>(FormulaSize() + 4));
    SetData(std::move(d));
}

// Sets one corner value of the reference and does nothing when the name does not begin with one. A
// single cell is widened first, so setting the first row to 2 on a name for row 5 gives rows 2 to
// 5. Values are cut to the width of their field without a range check.
void TNameRecord::SetField(int which, std::int32_t value) {
    std::size_t f = 0;
    if (FirstTokenKind(f) == 0) return;
    MakeArea();
    if (FirstTokenKind(f) != 2) return;
    switch (which) {
        case 0:
            SetWord(Data(), f + 2, static_cast<std::uint16_t>(value));
            break;
        case 1:
            SetWord(Data(), f + 4, static_cast<std::uint16_t>(value));
            break;
        case 2:
            // Only the low byte changes, which keeps the relative marks in the high byte of the
            // column word.
            Data()[f + 6] = static_cast<std::uint8_t>(value);
            break;
        default:
            Data()[f + 8] = static_cast<std::uint8_t>(value);
            break;
    }
}

void TNameRecord::SetR1(std::int32_t value) { SetField(0, value); }
void TNameRecord::SetR2(std::int32_t value) { SetField(1, value); }
void TNameRecord::SetC1(std::int32_t value) { SetField(2, value); }
void TNameRecord::SetC2(std::int32_t value) { SetField(3, value); }

[[noreturn]] void TNameRecord::BadToken(std::int32_t token) const { RaiseExcel(ErrBadName, Name(), token); }

// Adjusts the references in the name's formula. The name has no cell of its own to move, so the
// offsets passed are zero.
void TNameRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                           std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    const std::int32_t pos = static_cast<std::int32_t>(FormulaPos());
    try {
        ArrangeTokensInsertRowsAndCols(Data(), pos, pos + FormulaSize(), true, SheetInfo, aRowPos, aRowCount, 0,
                                       aColPos, aColCount, 0);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
}

void TNameRecord::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    const std::int32_t pos = static_cast<std::int32_t>(FormulaPos());
    try {
        CheckTokensInsertRowsAndCols(Data(), pos, pos + FormulaSize(), true, SheetInfo, aRowPos, aRowCount, 0, aColPos,
                                     aColCount, 0);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
}

// Moves the sheet a local name belongs to; a name of the whole workbook has RangeSheet -1 and
// stays. The stored word is 1-based, so with two sheets inserted at index 1, a name on sheet index
// 2 goes from word 3 to 5.
void TNameRecord::ArrangeInsertSheets(std::int32_t FirstSheet, std::int32_t SheetCount) {
    if (RangeSheet() >= 0 && RangeSheet() >= FirstSheet) IncWord(Data(), 8, SheetCount, MaxNameSheet);
}

void TNameRecord::CheckInsertSheets(std::int32_t FirstSheet, std::int32_t SheetCount, std::int32_t Sheets) const {
    if (RangeSheet() < 0) return;
    const std::int32_t sheet = GetWord(Data(), 8);
    // Only a damaged index names a sheet past the last: it cannot follow.
    if (RangeSheet() >= Sheets) RaiseExcel(ErrBadNameSheet, Name(), sheet);
    if (RangeSheet() < FirstSheet) return;
    // Added in 64 bits so the sum cannot overflow before the test. A word of 65000 with two more
    // sheets gives 65002, above the limit, and is refused.
    const std::int64_t v = static_cast<std::int64_t>(sheet) + SheetCount;
    if (v < 0 || v > MaxNameSheet) RaiseExcel(ErrBadNameSheet, Name(), sheet);
}

// Adapts a name already copied for a new sheet: first its references, then its owner, stored
// 1-based, so InsSheet 4 is written as 5. The returned pointer is this same record and passes no
// ownership.
TNameRecord* TNameRecord::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    const std::int32_t pos = static_cast<std::int32_t>(FormulaPos());
    try {
        ArrangeTokensCopySheet(Data(), pos, pos + FormulaSize(), SheetInfo);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
    SetWord(Data(), 8, static_cast<std::uint16_t>(SheetInfo.InsSheet + 1));
    return this;
}

void TNameRecord::CheckCopySheet(const TSheetInfo& SheetInfo) const {
    const std::int32_t pos = static_cast<std::int32_t>(FormulaPos());
    try {
        CheckTokensCopySheet(Data(), pos, pos + FormulaSize(), SheetInfo);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
}

void TNameRecord::RenumberNames(const TNameRenumbering& Names) {
    const std::int32_t pos = static_cast<std::int32_t>(FormulaPos());
    try {
        RenumberNameTokens(Data(), pos, pos + FormulaSize(), Names);
    } catch (const ETokenException& e) {
        BadToken(e.Token());
    }
}

// Builds a name record from its text and formula. Parsing comes before the record is put together,
// so a formula that cannot be parsed raises its error with nothing made.
std::unique_ptr<TNameRecord> TNameRecord::CreateFromData(const std::u16string& Name, const std::u16string& RangeFormula,
                                                         std::uint16_t OptionFlags, std::int32_t NameSheetIndex,
                                                         const TWorkbookNames& Globals, TFormulaContext* CellList) {
    const TExcelString name(1, Name, false);
    std::vector<std::uint8_t> tokens;
    // The trimmed text only decides whether there is a formula at all; the parser receives the
    // original. A blank formula gives a name with a token length of zero.
    std::u16string trimmed = RangeFormula;
    while (!trimmed.empty() && trimmed.back() <= u' ') trimmed.pop_back();
    std::size_t lead = 0;
    while (lead < trimmed.size() && trimmed[lead] <= u' ') ++lead;
    trimmed.erase(0, lead);
    if (!trimmed.empty()) {
        // The parser needs a sheet name even for a name of the whole workbook, which uses the
        // first sheet.
        const std::u16string sheet = Globals.GetSheetName(NameSheetIndex < 0 ? 0 : NameSheetIndex);
        auto parser = TParseString::CreateExt(RangeFormula, CellList, true, sheet, fmRef);
        parser->SetFormulaSheet(NameSheetIndex);
        parser->Parse();
        // TotalSize counts the two-byte length in front of the tokens. A name record keeps that
        // length at offset 4 of its fixed part, so it is left out here.
        tokens.resize(static_cast<std::size_t>(parser->TotalSize() - 2));
        if (!tokens.empty()) parser->CopyToPtrNoLen(tokens.data(), 0);
    }
    const std::vector<std::uint8_t> nameBytes = name.ToBytes(false);
    TRecordData d(14, 0);
    SetWord(d.data(), 0, OptionFlags);
    // The character count sits in the fixed part, which is why the name's bytes were made without
    // their own length prefix.
    d[3] = static_cast<std::uint8_t>(name.StrLen());
    SetWord(d.data(), 4, static_cast<std::uint16_t>(tokens.size()));
    // Sheet indexes are stored from 1, so sheet 0 is written as 1, and the zeros left by a
    // negative index mean the whole workbook.
    if (NameSheetIndex >= 0) {
        SetWord(d.data(), 6, static_cast<std::uint16_t>(NameSheetIndex + 1));
        SetWord(d.data(), 8, static_cast<std::uint16_t>(NameSheetIndex + 1));
    }
    d.insert(d.end(), nameBytes.begin(), nameBytes.end());
    d.insert(d.end(), tokens.begin(), tokens.end());
    return std::make_unique<TNameRecord>(xlr_NAME, std::move(d));
}

// Finds the name that a formula on a copied sheet should use: the one local to the new sheet with
// the same text, if there is one. Otherwise the index comes back unchanged, also when it is out of
// range or its entry is empty.
std::int32_t NameForCopiedSheet(const TNameRecordList& names, std::int32_t index, std::int32_t formulaSheet,
                                std::int32_t insSheet) {
    if (index < 0 || static_cast<std::size_t>(index) >= names.Count() || names[index] == nullptr) return index;
    const TNameRecord& name = *names[static_cast<std::size_t>(index)];
    // A name local to some third sheet means the same thing from the copy, so it is kept even if
    // the new sheet has a name with equal text.
    if (name.RangeSheet() != formulaSheet && name.RangeSheet() != -1) return index;
    // Compares the stored text without regard to case. Built-in names are compared by their
    // one-character codes, since Name does not translate them.
    const std::u16string text = UpperCaseWide(name.Name());
    for (std::size_t i = 0; i < names.Count(); ++i) {
        const TNameRecord* other = names[i];
        if (other && other->RangeSheet() == insSheet && UpperCaseWide(other->Name()) == text)
            return static_cast<std::int32_t>(i);
    }
    return index;
}

// Picks the class for a record id. The data is moved away only in a matching case, so after a
// nullptr the caller still has it and can make another kind of record. An invalid record raises
// the error of its constructor.
std::unique_ptr<TBaseRecord> CreateFormulaRecordOfId(std::uint16_t aId, TRecordData& aData) {
    switch (aId) {
        case xlr_FORMULA:
            return std::make_unique<TFormulaRecord>(aId, std::move(aData));
        case xlr_NAME:
            return std::make_unique<TNameRecord>(aId, std::move(aData));
        case xlr_STRING:
            return std::make_unique<TStringRecord>(aId, std::move(aData));
        case xlr_ARRAY:
            return std::make_unique<TArrayRecord>(aId, std::move(aData));
        case xlr_TABLE:
            return std::make_unique<TTableRecord>(aId, std::move(aData));
        case xlr_SHRFMLA:
            return std::make_unique<TShrFmlaRecord>(aId, std::move(aData));
        case xlr_EXTERNSHEET:
            return std::make_unique<TExternSheetRecord>(aId, std::move(aData));
        case xlr_EXTERNNAME:
        case xlr_EXTERNNAME2:
            return std::make_unique<TExternNameRecord>(aId, std::move(aData));
        case xlr_SUPBOOK:
            return std::make_unique<TSupBookRecord>(aId, std::move(aData));
        case xlr_XCT:
        case xlr_CRN:
            return std::make_unique<TExternCacheRecord>(aId, std::move(aData));
        case xlr_CONDFMT:
            return std::make_unique<TCondFmtRecord>(aId, std::move(aData));
        case xlr_CF:
            return std::make_unique<TCFRecord>(aId, std::move(aData));
        case xlr_ChartBEGIN:
            return std::make_unique<TBeginRecord>(aId, std::move(aData));
        case xlr_ChartEND:
            return std::make_unique<TEndRecord>(aId, std::move(aData));
        case xlr_ChartAI:
            return std::make_unique<TChartAIRecord>(aId, std::move(aData));
        default:
            return nullptr;
    }
}

}  // namespace qor
