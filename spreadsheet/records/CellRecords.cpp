/*
 * Reads, changes and packs cell values held in record bytes: blanks, booleans and errors, doubles
 * and 32-bit RK numbers. Values are patched in place at fixed offsets, which relies on the sizes
 * set or checked at construction. To save a run of neighbours as one record, CanJoinNext must hold
 * for each pair; then SaveFirstMul, SaveMidMul for each inner cell and SaveLastMul run in column
 * order. In the other direction, repeated ExtractOneRecord calls split such a record into single
 * cells, CurrentCol counting those already taken.
 */
#include "spreadsheet/records/CellRecords.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "platform/rtl/SysUtils.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

std::uint64_t DoubleBits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

double BitsDouble(std::uint64_t b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

// The signed 30-bit range, -2^29 to 2^29 - 1: two of the 32 bits are taken by flags.
constexpr double MinRKInt = -536870912.0;
constexpr double MaxRKInt = 536870911.0;

struct ErrorCode {
    std::uint8_t code;
    const char16_t* text;
};
constexpr ErrorCode ErrorCodes[] = {{0x00, ErrcNull}, {0x07, ErrcDiv0}, {0x0F, ErrcValue}, {0x17, ErrcRef},
                                    {0x1D, ErrcName}, {0x24, ErrcNum},  {0x2A, ErrcNA}};

}  // namespace

// Bit 1 set means a signed whole number in the upper 30 bits; clear means those bits are the top
// of a double whose other bits are zero. Bit 0 divides by 100. So 0x400006 is 1048577, and
// 0x405EC001 is 123.0 / 100 = 1.23. The cast to a signed type keeps negative numbers negative
// through the shift.
double DecodeRK(std::uint32_t rk) {
    double v;
    if (rk & 2)
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    else
        v = BitsDouble(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    return (rk & 1) ? v / 100 : v;
}

// Tries x itself, then x * 100 with bit 0 set, each first as the top of a double and then as a
// whole number. 1.23 fails as it is, but 123.0 has its low 34 bits clear and gives 0x405EC001.
// 1048577 needs one bit too many for the double form and becomes 1048577 * 4 + 2. On false, rk is
// left untouched.
bool EncodeRK(double x, std::uint32_t& rk) {
    for (std::uint32_t div100 = 0; div100 < 2; ++div100) {
        const double y = div100 ? x * 100 : x;
        std::uint32_t candidate;
        const std::uint64_t bits = DoubleBits(y);
        if ((bits & 0xFFFFFFFFu) == 0 && ((bits >> 32) & 3) == 0) {
            candidate = static_cast<std::uint32_t>(bits >> 32) | div100;
        } else if (std::floor(y) == y && y >= MinRKInt && y <= MaxRKInt) {
            candidate = static_cast<std::uint32_t>(static_cast<std::int64_t>(y) * 4 + 2) | div100;
        } else {
            continue;
        }
        // x * 100 may round to a whole number that divides back to another
        // value; such a form would change the number stored.
        if (DoubleBits(DecodeRK(candidate)) == DoubleBits(x)) {
            rk = candidate;
            return true;
        }
    }
    return false;
}

// A code outside the table reads as ErrcNull, so its text does not lead back to the same code.
std::u16string ErrorCodeToText(std::uint8_t code) {
    for (const auto& e : ErrorCodes)
        if (e.code == code) return e.text;
    return ErrcNull;
}

// The text must match exactly; on false, code is not set.
bool ErrorTextToCode(std::u16string_view text, std::uint8_t& code) {
    for (const auto& e : ErrorCodes)
        if (text == e.text) {
            code = e.code;
            return true;
        }
    return false;
}

namespace {

// A minimum, not an exact size: longer data passes here but is refused by Packable.
void RequireSize(const TBaseRecord& r, std::size_t size) {
    if (r.DataSize() < size) RaiseExcel(ErrInvalidRecordId, r.Id());
}

// A single record of canonical size without a chain can be packed.
bool Packable(const TCellRecord& r, std::size_t size) { return r.DataSize() == size && !r.Continue(); }

}  // namespace

// ---- BLANK ----

TBlankRecord::TBlankRecord(std::uint16_t aId, TRecordData aData) : TCellRecord(aId, std::move(aData)) {}

std::unique_ptr<TBlankRecord> TBlankRecord::CreateFromData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF) {
    return std::make_unique<TBlankRecord>(TNewCellData{xlr_BLANK, 6, aRow, aCol, aXF});
}

bool TBlankRecord::CanJoinNext(const TCellRecord* NextRecord, std::int32_t MaxCol) const {
    // Only records of exactly this class join.
    if (!NextRecord || NextRecord->Id() != Id() || typeid(*NextRecord) != typeid(TBlankRecord)) return false;
    // The rows are not compared, so the caller must offer a neighbour from the same row.
    const auto* next = static_cast<const TBlankRecord*>(NextRecord);
    return Packable(*this, 6) && Packable(*next, 6) && next->Column() == Column() + 1 && next->Column() <= MaxCol;
}

// JoinedRecordSize counts the 4-byte header, which the size word leaves out. Three blanks take 10
// + 2 + 4 = 16 bytes, so the word holds 12.
void TBlankRecord::SaveFirstMul(TXlsStream& Workbook, std::int64_t JoinedRecordSize) const {
    std::uint8_t b[10];
    SetWord(b, 0, xlr_MULBLANK);
    SetWord(b, 2, static_cast<std::uint16_t>(JoinedRecordSize - 4));
    std::memcpy(b + 4, Data(), 6);
    Workbook.WriteMem(b, sizeof b);
}

void TBlankRecord::SaveMidMul(TXlsStream& Workbook) const { Workbook.WriteMem(Data() + 4, 2); }

// The last cell's column closes the record, after its own XF.
void TBlankRecord::SaveLastMul(TXlsStream& Workbook) const {
    std::uint8_t b[4];
    std::memcpy(b, Data() + 4, 2);
    SetWord(b, 2, Column());
    Workbook.WriteMem(b, sizeof b);
}

// ---- BOOLERR ----

TBoolErrRecord::TBoolErrRecord(std::uint16_t aId, TRecordData aData) : TCellRecord(aId, std::move(aData)) {
    RequireSize(*this, 8);
}

std::unique_ptr<TBoolErrRecord> TBoolErrRecord::CreateFromData(std::uint16_t aRow, std::uint16_t aCol,
                                                               std::uint16_t aXF) {
    // Bytes 6 and 7 start as zero, so a new cell is FALSE until a setter runs.
    return std::make_unique<TBoolErrRecord>(TNewCellData{xlr_BOOLERR, 8, aRow, aCol, aXF});
}

void TBoolErrRecord::SetAsBoolean(bool v) {
    Data()[6] = v ? 1 : 0;
    // Byte 7 tells an error code (1) from a boolean (0), so both setters must write it along with
    // the value.
    Data()[7] = 0;
}

void TBoolErrRecord::SetAsErrorText(std::u16string_view v) {
    std::uint8_t code;
    // Raises before any byte is changed, so the cell keeps its old value.
    if (!ErrorTextToCode(v, code)) RaiseExcel(ErrInvalidCellErrorCode, v);
    Data()[6] = code;
    Data()[7] = 1;
}

Variant TBoolErrRecord::GetValue() const {
    if (IsError()) return Variant(Utf16ToUtf8(ErrorText()));
    return Variant(AsBoolean());
}

// A string is taken as error text, the form GetValue returns for errors; "TRUE" as a string
// therefore raises instead of becoming a boolean.
void TBoolErrRecord::SetValue(const Variant& aValue) {
    if (aValue.IsString())
        SetAsErrorText(Utf8ToUtf16(aValue.AsString()));
    else if (aValue.IsBoolean())
        SetAsBoolean(aValue.AsBoolean());
    else
        RaiseExcel(ErrInvalidCellValue, VarToStr(aValue));
}

// ---- NUMBER ----

TNumberRecord::TNumberRecord(std::uint16_t aId, TRecordData aData) : TCellRecord(aId, std::move(aData)) {
    RequireSize(*this, 14);
}

std::unique_ptr<TNumberRecord> TNumberRecord::CreateFromData(std::uint16_t aRow, std::uint16_t aCol,
                                                             std::uint16_t aXF) {
    return std::make_unique<TNumberRecord>(TNewCellData{xlr_NUMBER, 14, aRow, aCol, aXF});
}

// The double is kept as two 32-bit halves, the low one at offset 6 and the high one at 10.
double TNumberRecord::AsNumber() const {
    return BitsDouble(static_cast<std::uint64_t>(GetCardinal(Data(), 6)) |
                      (static_cast<std::uint64_t>(GetCardinal(Data(), 10)) << 32));
}

void TNumberRecord::SetAsNumber(double v) {
    const std::uint64_t b = DoubleBits(v);
    SetCardinal(Data(), 6, static_cast<std::uint32_t>(b));
    SetCardinal(Data(), 10, static_cast<std::uint32_t>(b >> 32));
}

// ---- RK ----

TRKRecord::TRKRecord(std::uint16_t aId, TRecordData aData) : TCellRecord(aId, std::move(aData)) {
    RequireSize(*this, 10);
}

std::unique_ptr<TRKRecord> TRKRecord::CreateFromData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF) {
    return std::make_unique<TRKRecord>(TNewCellData{xlr_RK, 10, aRow, aCol, aXF});
}

void TRKRecord::SetAsNumber(double v) {
    std::uint32_t rk;
    // A number with no exact RK form, such as 1.0 / 3, raises and leaves the record as it was.
    if (!EncodeRK(v, rk)) RaiseExcel(ErrInvalidCellValue, FloatToStr(v));
    SetCardinal(Data(), 6, rk);
}

bool TRKRecord::CanJoinNext(const TCellRecord* NextRecord, std::int32_t MaxCol) const {
    // The id first: a cheap answer for the neighbour of another kind.
    if (!NextRecord || NextRecord->Id() != Id() || typeid(*NextRecord) != typeid(TRKRecord)) return false;
    const auto* next = static_cast<const TRKRecord*>(NextRecord);
    return Packable(*this, 10) && Packable(*next, 10) && next->Column() == Column() + 1 && next->Column() <= MaxCol;
}

// Three cells take 14 + 6 + 8 = 28 bytes, so the size word holds 24.
void TRKRecord::SaveFirstMul(TXlsStream& Workbook, std::int64_t JoinedRecordSize) const {
    std::uint8_t b[14];
    SetWord(b, 0, xlr_MULRK);
    SetWord(b, 2, static_cast<std::uint16_t>(JoinedRecordSize - 4));
    std::memcpy(b + 4, Data(), 10);
    Workbook.WriteMem(b, sizeof b);
}

void TRKRecord::SaveMidMul(TXlsStream& Workbook) const { Workbook.WriteMem(Data() + 4, 6); }

void TRKRecord::SaveLastMul(TXlsStream& Workbook) const {
    std::uint8_t b[8];
    std::memcpy(b, Data() + 4, 6);
    SetWord(b, 6, Column());
    Workbook.WriteMem(b, sizeof b);
}

// ---- MULBLANK, MULRK ----

TMultipleValueRecord::TMultipleValueRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // The least such a record needs: row, first column and last column, two bytes each, around the
    // cells.
    RequireSize(*this, 6);
}

// The base knows no cell layout, so it can only raise.
std::unique_ptr<TCellRecord> TMultipleValueRecord::ExtractOneRecord() { throw EExcelException(ErrInternal); }

std::uint16_t TMultipleValueRecord::CurrentColumn() const {
    // Added in 32 bits so that a damaged first column cannot wrap: 250 with CurrentCol 6 gives 256
    // and raises.
    const std::int32_t col = FirstCol() + CurrentCol;
    if (col > MaxRecordColumn) throw EExcelException(ErrExcelInvalid);
    return static_cast<std::uint16_t>(col);
}

std::unique_ptr<TCellRecord> TMulBlankRecord::ExtractOneRecord() {
    if (Eof()) throw EExcelException(ErrReadingRecord);
    // The XFs follow row and first column, two bytes each: the third cell's is at offset 8.
    // CurrentCol moves on only once the record is made, so a raise does not skip a cell.
    auto r = TBlankRecord::CreateFromData(Row(), CurrentColumn(), GetWord(Data(), 4 + 2 * CurrentCol));
    ++CurrentCol;
    return r;
}

std::unique_ptr<TCellRecord> TMulRKRecord::ExtractOneRecord() {
    if (Eof()) throw EExcelException(ErrReadingRecord);
    // The XF of 0 is a filler that the copy below overwrites. Cells are 6 bytes apart, so the
    // third begins at offset 16; copying the RK bits undecoded keeps the number's stored form.
    auto r = TRKRecord::CreateFromData(Row(), CurrentColumn(), 0);
    // The XF and the number as they are.
    std::memcpy(r->Data() + 4, Data() + 4 + 6 * CurrentCol, 6);
    ++CurrentCol;
    return r;
}

}  // namespace qor
