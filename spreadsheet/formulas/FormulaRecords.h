#pragma once
// The records that carry formulas: the cell formula with its cached result
// and its companion STRING, TABLE and ARRAY records, the shared formula, and
// the NAME record of defined names. Each moves its own references when rows,
// columns or sheets change.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/Variant.h"
#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/RecordLists.h"

namespace qor {

class TFormulaContext;
class TWorkbookNames;
struct TNameRenumbering;

inline constexpr std::uint16_t xlr_NAME = 0x0018;

// Offsets inside a FORMULA record.
inline constexpr std::size_t FormulaResultPos = 6;
inline constexpr std::size_t FormulaOptionsPos = 14;
inline constexpr std::size_t FormulaChainPos = 16;
inline constexpr std::size_t FormulaLenPos = 20;
inline constexpr std::size_t FormulaTokensPos = 22;
// Bytes of a STRING record and of a CONTINUE record behind it (whose first
// byte repeats the string's option byte).
inline constexpr std::size_t MaxStringRecordData = 8219;
inline constexpr std::size_t MaxStringContinueChars = 8218;

// The cached result of a formula as the file interface sees it.
struct TFormulaValue {
    enum TKind { fvEmpty, fvNumber, fvDate, fvText, fvBoolean, fvError };
    TKind Kind = fvEmpty;
    double Number = 0;
    bool Boolean = false;
    std::u16string Text;  // the text, or the error literal ("#DIV/0!")

    static TFormulaValue Empty() { return {}; }
    static TFormulaValue OfNumber(double v) { return {fvNumber, v, false, {}}; }
    static TFormulaValue OfDate(double serial) { return {fvDate, serial, false, {}}; }
    static TFormulaValue OfText(std::u16string s) { return {fvText, 0, false, std::move(s)}; }
    static TFormulaValue OfBoolean(bool b) { return {fvBoolean, 0, b, {}}; }
    static TFormulaValue OfError(std::u16string s) { return {fvError, 0, false, std::move(s)}; }
    bool IsEmpty() const { return Kind == fvEmpty; }

    // From and to the engine's cell values: texts are UTF-8 there.
    static TFormulaValue FromVariant(const Variant& v);
    Variant ToVariant() const;
};

// TABLE record: the data table a formula cell belongs to.
class TTableRecord : public TBaseRecord {
public:
    // Sets the always-calculate and calculate-on-open bits. Fewer than 16
    // data bytes raise "Record with ID 0x%x is invalid".
    TTableRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TTableRecord)
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount);
    void ArrangeCopyRowsAndCols(std::int32_t DeltaRow, std::int32_t DeltaCol);

private:
    void MoveInputCell(std::size_t pos, std::int32_t aRowPos, std::int32_t dRow, std::int32_t aColPos,
                       std::int32_t dCol);
};

// Offsets inside an ARRAY record.
inline constexpr std::size_t ArrayLenPos = 12;
inline constexpr std::size_t ArrayTokensPos = 14;

// ARRAY record: the range and the tokens of an array formula, behind the
// FORMULA record of its top-left cell.
class TArrayRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TArrayRecord)
    // A record too short for its range and tokens is carried as read.
    bool HasRange() const { return DataSize() >= ArrayLenPos; }
    bool HasTokens() const {
        return DataSize() >= ArrayTokensPos && ArrayTokensPos + GetWord(Data(), ArrayLenPos) <= DataSize();
    }
    std::int32_t FirstRow() const { return GetWord(Data(), 0); }
    std::int32_t LastRow() const { return GetWord(Data(), 2); }
    std::int32_t FirstCol() const { return Data()[4]; }
    std::int32_t LastCol() const { return Data()[5]; }
    // The range starts at (aRow, aCol), its size kept.
    void MoveTo(std::int32_t aRow, std::int32_t aCol);
    // The tokens follow an edit or a copy as a cell formula's do; a token the
    // walk cannot step over raises ETokenException.
    void ArrangeTokens(const TSheetInfo& SheetInfo, std::int32_t aRowPos, std::int32_t aRowCount,
                       std::int32_t RowOffset, std::int32_t aColPos, std::int32_t aColCount, std::int32_t ColOffset,
                       bool InsertedCopy = false);
    void CheckTokens(const TSheetInfo& SheetInfo, std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                     std::int32_t aColCount) const;
};

// STRING record: the text result of the formula before it. The formula
// writes its own STRING record, so this one writes nothing.
class TStringRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TStringRecord)
    std::u16string Value() const;
    void SaveToStream(TXlsStream& Workbook) const override;
    std::int64_t TotalSize() const override;
};

// SHRFMLA record: tokens shared by a block of formula cells.
class TShrFmlaRecord : public TBaseRecord {
public:
    // Fewer than 10 data bytes, or tokens past the data, raise "Record with
    // ID 0x%x is invalid".
    TShrFmlaRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TShrFmlaRecord)
    std::uint16_t FirstRow() const { return GetWord(Data(), 0); }
    std::uint16_t LastRow() const { return GetWord(Data(), 2); }
    std::uint8_t FirstCol() const { return Data()[4]; }
    std::uint8_t LastCol() const { return Data()[5]; }
    // column * 65536 + row of the FORMULA record before it (set by the loader).
    std::uint32_t Key = 0;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// FORMULA record.
class TFormulaRecord : public TCellRecord {
public:
    // Loading: reads the cached result and sets calculate-on-open. A record
    // too short for its tokens raises "Record with ID 0x%x is invalid".
    TFormulaRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TFormulaRecord)
    ~TFormulaRecord() override;

    // A new formula cell of aDataSize zero bytes with the cached result from
    // aValue (dates in the 1904 system when Options1904); the caller fills
    // the tokens in.
    static std::unique_ptr<TFormulaRecord> CreateFromData(std::uint16_t aId, std::uint16_t aDataSize,
                                                          std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                          const TFormulaValue& aValue, bool Options1904);

    static std::unique_ptr<TFormulaRecord> CreateFromData(std::uint16_t aId, std::uint16_t aDataSize,
                                                          std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                          const Variant& aValue, bool Options1904) {
        return CreateFromData(aId, aDataSize, aRow, aCol, aXF, TFormulaValue::FromVariant(aValue), Options1904);
    }

    // The cached result as a cell value.
    Variant GetValue() const override { return FFormulaValue.ToVariant(); }
    const TFormulaValue& FormulaValue() const { return FFormulaValue; }
    void SetFormulaValue(const TFormulaValue& v) { FFormulaValue = v; }
    std::uint16_t TokenSize() const { return GetWord(Data(), FormulaLenPos); }

    TTableRecord* TableRecord() const { return FTableRecord.get(); }
    void SetTableRecord(std::unique_ptr<TTableRecord> r) { FTableRecord = std::move(r); }
    TArrayRecord* ArrayRecord() const { return FArrayRecord.get(); }
    void SetArrayRecord(std::unique_ptr<TArrayRecord> r) { FArrayRecord = std::move(r); }

    // True for a formula that only points at a shared or array formula;
    // Key = column * 65536 + row of the cell it points at.
    bool IsExp(std::uint32_t& Key) const;
    // Takes the tokens of a shared formula (the SHRFMLA data) and makes them
    // absolute for this cell.
    void MixShared(const std::uint8_t* PData, std::size_t aDataSize);

    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) override;
    void ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) override;
    // Raise what ArrangeInsertRowsAndCols with these arguments would raise,
    // changing nothing. The first returns whether a copy of the record could
    // still fail for some offsets (an array-formula or table token, a data
    // table); CheckCopy tries the copy that follows such a move.
    bool CheckInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    void CheckCopy(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos, std::int32_t aColCount,
                   const TSheetInfo& SheetInfo, std::int32_t RowOffset, std::int32_t ColOffset) const;
    // This record is a copy of a source cell made before rows or columns
    // were inserted to take it, and goes RowOffset rows and ColOffset
    // columns from where the source stood before the insert. Its relative
    // references keep the distances the source's had then; its absolute ones
    // follow the insert, as the source's do.
    void ArrangeInsertedCopy(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos, std::int32_t aColCount,
                             const TSheetInfo& SheetInfo, std::int32_t RowOffset, std::int32_t ColOffset);
    std::int64_t FixTotalSize(bool NeedsRecalc) override;
    // Name tokens of the formula and of its array formula follow names that
    // left the list.
    void RenumberNames(const TNameRenumbering& Names);

    void SaveToStream(TXlsStream& Workbook) const override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalSizeNoHeaders() const override;

    // The STRING record of a text result: writes it when Workbook is given;
    // returns its size (with the headers when IncludeHeaders).
    std::int64_t SaveStringRecord(TXlsStream* Workbook, bool IncludeHeaders) const;

    bool AdoptsFollower(std::uint16_t aFollowerId) const override;
    void AdoptFollower(std::unique_ptr<TBaseRecord> aFollower) override;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    [[noreturn]] void BadToken(std::int32_t token) const;

    TFormulaValue FFormulaValue;
    std::unique_ptr<TTableRecord> FTableRecord;
    std::unique_ptr<TArrayRecord> FArrayRecord;
};

// NAME record of a defined name.
// Bit of a built-in defined name.
inline constexpr std::uint32_t NameBuiltIn = 0x20;

class TNameRecord : public TBaseRecord {
public:
    // Fewer than 15 data bytes, or a name or formula past the data, raise
    // "Record with ID 0x%x is invalid".
    TNameRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TNameRecord)
    // A new NAME record; the formula text is parsed with every reference made
    // 3-D on sheet NameSheetIndex (sheet 0 when negative). An empty formula
    // text gives the name with an empty formula.
    static std::unique_ptr<TNameRecord> CreateFromData(const std::u16string& Name, const std::u16string& RangeFormula,
                                                       std::uint16_t OptionFlags, std::int32_t NameSheetIndex,
                                                       const TWorkbookNames& Globals, TFormulaContext* CellList);

    std::u16string Name() const;
    std::uint16_t OptionFlags() const { return GetWord(Data(), 0); }
    // The name as readers show it: a built-in name, stored as one character
    // code, by its text ("_FilterDatabase" for 13, "Print_Area" for 6).
    std::u16string DisplayName() const;
    // Sheet of a local name, -1 for a global one.
    std::int32_t RangeSheet() const { return static_cast<std::int32_t>(GetWord(Data(), 8)) - 1; }
    std::size_t FormulaPos() const;
    std::uint16_t FormulaSize() const { return GetWord(Data(), 4); }
    // The sheet of the first 3-D token through GetSheet, else -1.
    std::int32_t RefersToSheet(const TGetSheet& GetSheet) const;

    std::int32_t GetR1() const;
    std::int32_t GetR2() const;
    std::int32_t GetC1() const;
    std::int32_t GetC2() const;
    void SetR1(std::int32_t value);
    void SetR2(std::int32_t value);
    void SetC1(std::int32_t value);
    void SetC2(std::int32_t value);

    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    // Raises what ArrangeInsertRowsAndCols would raise, changing nothing.
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    void ArrangeInsertSheets(std::int32_t FirstSheet, std::int32_t SheetCount);
    // Raises what ArrangeInsertSheets would raise, changing nothing.
    // Sheets: the sheets the workbook has now; an index past the last refuses.
    void CheckInsertSheets(std::int32_t FirstSheet, std::int32_t SheetCount, std::int32_t Sheets) const;
    TNameRecord* ArrangeCopySheet(const TSheetInfo& SheetInfo);
    // Raises what ArrangeCopySheet would raise, changing nothing.
    void CheckCopySheet(const TSheetInfo& SheetInfo) const;
    void RenumberNames(const TNameRenumbering& Names);

private:
    // Offset of the first token's fields (behind its id) and its kind:
    // 0 none, 1 3-D reference, 2 3-D area.
    int FirstTokenKind(std::size_t& fields) const;
    void MakeArea();
    void SetField(int which, std::int32_t value);
    [[noreturn]] void BadToken(std::int32_t token) const;
};

// The defined names of a workbook.
class TNameRecordList : public TBaseRecordList {
public:
    TNameRecord* operator[](std::size_t i) const { return static_cast<TNameRecord*>(TBaseRecordList::operator[](i)); }
};

// The record object of a formula-layer record id, or nullptr when the id
// belongs to another layer. The record factory calls it for its ids.
std::unique_ptr<TBaseRecord> CreateFormulaRecordOfId(std::uint16_t aId, TRecordData& aData);

}  // namespace qor
