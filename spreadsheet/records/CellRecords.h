#pragma once
// Records carrying one constant cell value (BLANK, BOOLERR, NUMBER, RK) and
// the two records that pack a run of neighbouring cells of a row (MULBLANK,
// MULRK): split into single cells on load, packed again on save.
#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

inline constexpr std::uint16_t xlr_BLANK = 0x0201;
inline constexpr std::uint16_t xlr_NUMBER = 0x0203;
inline constexpr std::uint16_t xlr_BOOLERR = 0x0205;
inline constexpr std::uint16_t xlr_RK = 0x027E;
inline constexpr std::uint16_t xlr_MULRK = 0x00BD;
inline constexpr std::uint16_t xlr_MULBLANK = 0x00BE;

// RK form of x: bit 0 = divided by 100, bit 1 = 30-bit integer, else the top
// 30 bits of a double. Tries the floating form, then the integer form, with
// multiplier 1 and then 100. A form is taken only when it reads back as
// exactly x, so no value is changed by storing it.
bool EncodeRK(double x, std::uint32_t& rk);
double DecodeRK(std::uint32_t rk);

// Error codes of BOOLERR and their texts; an unknown code reads "#NULL!".
std::u16string ErrorCodeToText(std::uint8_t code);
// False for a text that is not exactly one of the error texts.
bool ErrorTextToCode(std::u16string_view text, std::uint8_t& code);

class TBlankRecord : public TCellRecord {
public:
    TBlankRecord(std::uint16_t aId, TRecordData aData);
    explicit TBlankRecord(const TNewCellData& aCell) : TCellRecord(aCell) {}
    QOR_XLS_RECORD_CLASS(TBlankRecord)
    static std::unique_ptr<TBlankRecord> CreateFromData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF);

    bool CanJoinNext(const TCellRecord* NextRecord, std::int32_t MaxCol) const override;
    void SaveFirstMul(TXlsStream& Workbook, std::int64_t JoinedRecordSize) const override;
    void SaveMidMul(TXlsStream& Workbook) const override;
    void SaveLastMul(TXlsStream& Workbook) const override;
    std::int64_t TotalSizeFirst() const override { return 10; }
    std::int64_t TotalSizeMid() const override { return 2; }
    std::int64_t TotalSizeLast() const override { return 4; }
};

class TBoolErrRecord : public TCellRecord {
public:
    TBoolErrRecord(std::uint16_t aId, TRecordData aData);
    explicit TBoolErrRecord(const TNewCellData& aCell) : TCellRecord(aCell) {}
    QOR_XLS_RECORD_CLASS(TBoolErrRecord)
    static std::unique_ptr<TBoolErrRecord> CreateFromData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF);

    bool IsError() const { return Data()[7] != 0; }
    bool AsBoolean() const { return Data()[6] != 0; }
    void SetAsBoolean(bool v);
    std::u16string ErrorText() const { return ErrorCodeToText(Data()[6]); }
    // "Invalid cell error code: \"%s\"" for any text but the error texts
    // (compared with case).
    void SetAsErrorText(std::u16string_view v);

    // An error text or a boolean; text sets an error, a boolean a boolean,
    // anything else raises "Invalid cell value: \"%s\"".
    Variant GetValue() const override;
    void SetValue(const Variant& aValue) override;
};

class TNumberRecord : public TCellRecord {
public:
    TNumberRecord(std::uint16_t aId, TRecordData aData);
    explicit TNumberRecord(const TNewCellData& aCell) : TCellRecord(aCell) {}
    QOR_XLS_RECORD_CLASS(TNumberRecord)
    static std::unique_ptr<TNumberRecord> CreateFromData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF);

    double AsNumber() const;
    void SetAsNumber(double v);

    Variant GetValue() const override { return Variant(AsNumber()); }
    void SetValue(const Variant& aValue) override { SetAsNumber(aValue.AsDouble()); }
};

class TRKRecord : public TCellRecord {
public:
    TRKRecord(std::uint16_t aId, TRecordData aData);
    explicit TRKRecord(const TNewCellData& aCell) : TCellRecord(aCell) {}
    QOR_XLS_RECORD_CLASS(TRKRecord)
    static std::unique_ptr<TRKRecord> CreateFromData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF);

    std::uint32_t RK() const { return GetCardinal(Data(), 6); }
    double AsNumber() const { return DecodeRK(RK()); }
    // A number without RK form raises "Invalid cell value: \"%s\"".
    void SetAsNumber(double v);

    Variant GetValue() const override { return Variant(AsNumber()); }
    void SetValue(const Variant& aValue) override { SetAsNumber(aValue.AsDouble()); }

    bool CanJoinNext(const TCellRecord* NextRecord, std::int32_t MaxCol) const override;
    void SaveFirstMul(TXlsStream& Workbook, std::int64_t JoinedRecordSize) const override;
    void SaveMidMul(TXlsStream& Workbook) const override;
    void SaveLastMul(TXlsStream& Workbook) const override;
    std::int64_t TotalSizeFirst() const override { return 14; }
    std::int64_t TotalSizeMid() const override { return 6; }
    std::int64_t TotalSizeLast() const override { return 8; }
};

// A packed run of cells: row, first column, per-cell data, last column.
class TMultipleValueRecord : public TBaseRecord {
public:
    TMultipleValueRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TMultipleValueRecord)
    std::uint16_t Row() const { return GetWord(Data(), 0); }
    std::uint16_t FirstCol() const { return GetWord(Data(), 2); }
    virtual bool Eof() const { return true; }
    // The next cell as a new single-cell record owned by the caller.
    virtual std::unique_ptr<TCellRecord> ExtractOneRecord();

protected:
    // The column of the current cell; a run reaching past the last column
    // of a sheet raises "Error reading Excel records. File invalid".
    std::uint16_t CurrentColumn() const;
    std::int32_t CurrentCol = 0;
};

class TMulBlankRecord : public TMultipleValueRecord {
public:
    using TMultipleValueRecord::TMultipleValueRecord;
    QOR_XLS_RECORD_CLASS(TMulBlankRecord)
    bool Eof() const override { return CurrentCol * 2 + 6 >= DataSize(); }
    std::unique_ptr<TCellRecord> ExtractOneRecord() override;
};

class TMulRKRecord : public TMultipleValueRecord {
public:
    using TMultipleValueRecord::TMultipleValueRecord;
    QOR_XLS_RECORD_CLASS(TMulRKRecord)
    bool Eof() const override { return CurrentCol * 6 + 10 >= DataSize(); }
    std::unique_ptr<TCellRecord> ExtractOneRecord() override;
};

}  // namespace qor
