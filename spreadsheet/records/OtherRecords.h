/*
 * Gives typed access to settings that stay in their file bytes, so an in-place setter leaves the
 * bytes around its field as they were. A record is built from an id and its data or by a static
 * factory, and its accessors then work on that data directly. Classes whose setting is one 16-bit
 * word share TWordRecord, with TFlagRecord above it for plain 0 or 1 values. Most setters keep the
 * data size, but those for sheet names, header and footer texts and printer data can change it.
 * Some setters touch shared or neighbouring fields, so the order of calls matters for the active
 * sheet, the panes and the print options.
 */
#pragma once
// Records holding one setting or a small group of them: section bounds,
// window, zoom, panes and gutters, default sizes, page header and footer,
// print settings, workbook options and the sheet dimensions. Each property
// reads or writes its field in place.
#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

// Raises "Record with ID 0x%x is invalid" when the record holds fewer than
// aSize data bytes (a record shorter than its fields).
void CheckRecordSize(const TBaseRecord& aRecord, std::size_t aSize);

// Section types of a BOF record.
inline constexpr std::uint16_t xlb_Globals = 0x0005;
// BOFType() returns the raw word, so callers can also meet values without a constant here.
inline constexpr std::uint16_t xlb_Worksheet = 0x0010;
inline constexpr std::uint16_t xlb_Chart = 0x0020;
// Compared with the first word of a BOF record; another value stops the construction.
inline constexpr std::uint16_t xls_BIFF8Version = 0x0600;

class TBOFRecord : public TBaseRecord {
public:
    // A version other than BIFF8 raises EExcelVersionException, "Template
    // file is saved with an invalid Excel version".
    TBOFRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TBOFRecord)
    std::uint16_t BOFType() const { return GetWord(Data(), 2); }
};

// Has no fields and sets no minimum size, so an empty record is valid.
class TEOFRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TEOFRecord)
};

// A marker whose presence is the whole information; its 4 bytes in the file are the header alone.
class TTemplateRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TTemplateRecord)
    static std::int64_t GetSize(bool HasTemplate) { return HasTemplate ? 4 : 0; }
    static void SaveNewRecord(TXlsStream& Workbook);
};

// Holds one encoded string at offset 0. The constructor does not check it, so data that is too
// short shows up only when SheetName() decodes it.
class TCodeNameRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TCodeNameRecord)
    static std::unique_ptr<TCodeNameRecord> CreateNew(std::u16string_view aName);
    std::u16string SheetName() const;
    // Replaces the data, so the record's size can change with the length of the name.
    void SetSheetName(std::u16string_view aName);
};

// Adds no accessors; the separate class lets code tell this record from others by type.
class TObProjRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TObProjRecord)
};

// The fields used here are the words at 10, 12 and 14: active sheet, first visible tab and number
// of selected tabs.
class TWindow1Record : public TBaseRecord {
public:
    TWindow1Record(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TWindow1Record)
    std::uint16_t ActiveSheet() const { return GetWord(Data(), 10); }
    // Also makes the first tab visible and one tab selected.
    void SetActiveSheet(std::uint16_t value);
    std::uint16_t FirstSheetVisible() const { return GetWord(Data(), 12); }
    // Call it after SetActiveSheet, which resets this word to 0.
    void SetFirstSheetVisible(std::uint16_t value) { SetWord(Data(), 12, value); }
};

// Both zoom setters, in TWindow2Record and TSCLRecord, clamp to these limits; the getters do not.
inline constexpr std::int32_t MinSheetZoom = 10;
inline constexpr std::int32_t MaxSheetZoom = 400;

// View options of a sheet, mostly single bits of the word at 0, plus a zoom that is present only
// from 14 data bytes on. Copies come out unselected, so a caller that wants a copied sheet
// selected has to set that again.
class TWindow2Record : public TBaseRecord {
public:
    // Chart sheets write a 10-byte WINDOW2 without the zoom field.
    TWindow2Record(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TWindow2Record)
    std::uint16_t Options() const { return GetWord(Data(), 0); }
    // Reads bit 9 alone, although the setter writes bits 9 and 10, a mask of 0x0600.
    bool Selected() const { return GetBit(9); }
    // Sets or clears "selected" and "active" together.
    void SetSelected(bool value);
    bool ShowGridLines() const { return GetBit(1); }
    void SetShowGridLines(bool value) { SetBit(1, value); }
    bool ShowGridHeaders() const { return GetBit(2); }
    void SetShowGridHeaders(bool value) { SetBit(2, value); }
    bool IsFrozen() const { return GetBit(3); }
    // Bits 3 and 8 are independent: setting or clearing one leaves the other as it was, so a
    // caller changing the frozen state has to consider both.
    void SetIsFrozen(bool value) { SetBit(3, value); }
    bool IsFrozenButNoSplit() const { return GetBit(8); }
    void SetIsFrozenButNoSplit(bool value) { SetBit(8, value); }
    // 100 for a record without the field; stored within 10..400.
    std::int32_t SheetZoom() const;
    void SetSheetZoom(std::int32_t value);

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    // Takes a bit number, not a mask: bit 3 tests 0x0008.
    bool GetBit(int bit) const { return (Options() >> bit) & 1; }
    void SetBit(int bit, bool value);
};

// A zoom kept as a numerator and a denominator. Loaded fractions can have any denominator, but
// setting a zoom rewrites both words over 100, so 3 over 4 set to 75 becomes 75 over 100.
class TSCLRecord : public TBaseRecord {
public:
    TSCLRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TSCLRecord)
    static std::unique_ptr<TSCLRecord> CreateFromData(std::int32_t aZoom);
    std::int32_t Zoom() const;
    void SetZoom(std::int32_t value);
};

// Split positions, the first visible cell and the active pane of a divided window. The split
// setters do not touch the active pane, so call EnsureSelectedVisible after changing them;
// otherwise the record can name a pane that is gone.
class TPaneRecord : public TBaseRecord {
public:
    TPaneRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TPaneRecord)
    std::uint16_t ColSplit() const { return GetWord(Data(), 0); }
    void SetColSplit(std::uint16_t v) { SetWord(Data(), 0, v); }
    std::uint16_t RowSplit() const { return GetWord(Data(), 2); }
    void SetRowSplit(std::uint16_t v) { SetWord(Data(), 2, v); }
    std::uint16_t FirstVisibleRow() const { return GetWord(Data(), 4); }
    void SetFirstVisibleRow(std::uint16_t v) { SetWord(Data(), 4, v); }
    std::uint16_t FirstVisibleCol() const { return GetWord(Data(), 6); }
    void SetFirstVisibleCol(std::uint16_t v) { SetWord(Data(), 6, v); }
    // A single byte at offset 8, unlike the words before it, which is why the minimum size is 9.
    std::uint8_t ActivePane() const { return Data()[8]; }
    void SetActivePane(std::uint8_t v) { Data()[8] = v; }
    // Makes the active pane one that exists with the current splits.
    void EnsureSelectedVisible();
};

// Outline gutters in four words: row width at 0, column width at 2, row level at 4 and column
// level at 6. The widths have no accessors because SetLevel derives them from the level.
class TGutsRecord : public TBaseRecord {
public:
    TGutsRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TGutsRecord)
    std::int32_t RowLevel() const { return GetWord(Data(), 4); }
    // The getter returns the stored word, which is one more than a level from 1 to 7: after
    // SetRowLevel(3), RowLevel() is 4. Passing a getter's result back to the setter would
    // therefore raise the level.
    void SetRowLevel(std::int32_t value) { SetLevel(0, 4, value); }
    std::int32_t ColLevel() const { return GetWord(Data(), 6); }
    void SetColLevel(std::int32_t value) { SetLevel(2, 6, value); }
    bool RecalcNeeded() const { return FRecalcNeeded; }
    void SetRecalcNeeded(bool value) { FRecalcNeeded = value; }

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    void SetLevel(std::size_t widthPos, std::size_t levelPos, std::int32_t level);
    // Kept in memory and not in the data bytes, so a record built from data starts with false.
    bool FRecalcNeeded = false;
};

// A record whose first 16-bit field is its whole content.
class TWordRecord : public TBaseRecord {
public:
    // aPos is the offset of the word the record must contain; the default of 0 asks for at least 2
    // bytes.
    TWordRecord(std::uint16_t aId, TRecordData aData, std::size_t aPos = 0);
    QOR_XLS_RECORD_CLASS(TWordRecord)

protected:
    // Offsets are not checked here. A derived class that reads another position has to pass it to
    // the constructor as aPos.
    std::uint16_t Word(std::size_t pos) const { return GetWord(Data(), pos); }
    void SetWordAt(std::size_t pos, std::uint16_t v) { SetWord(Data(), pos, v); }
};

class TDefColWidthRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TDefColWidthRecord)
    std::uint16_t Width() const { return Word(0); }
    void SetWidth(std::uint16_t v) { SetWordAt(0, v); }
};

class TStandardWidthRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TStandardWidthRecord)
    std::uint16_t Width() const { return Word(0); }
    void SetWidth(std::uint16_t v) { SetWordAt(0, v); }
};

// The height is the second word; the word at 0 before it is left as loaded, and SetHeight does not
// change it.
class TDefRowHeightRecord : public TBaseRecord {
public:
    TDefRowHeightRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TDefRowHeightRecord)
    std::uint16_t Height() const { return GetWord(Data(), 2); }
    void SetHeight(std::uint16_t v) { SetWord(Data(), 2, v); }
};

// Shared by the header and footer records, which differ just in type. Data of length 0 is valid
// and means no text, so the constructor asks for no minimum.
class TPageHeaderFooterRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TPageHeaderFooterRecord)
    // Empty for a record without data.
    std::u16string Text() const;
    // Replaces the whole data block, so the record's size can change.
    void SetText(std::u16string_view value);
};

class TPageHeaderRecord : public TPageHeaderFooterRecord {
public:
    using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
    QOR_XLS_RECORD_CLASS(TPageHeaderRecord)
};

class TPageFooterRecord : public TPageHeaderFooterRecord {
public:
    using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
    QOR_XLS_RECORD_CLASS(TPageFooterRecord)
};

// Field is 1 when set.
class TFlagRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TFlagRecord)

protected:
    // Strictly 1: a stored 2 reads as false, and SetOne(false) writes 0.
    bool IsOne() const { return Word(0) == 1; }
    void SetOne(bool value) { SetWordAt(0, value ? 1 : 0); }
};

class TPrintGridLinesRecord : public TFlagRecord {
public:
    using TFlagRecord::TFlagRecord;
    QOR_XLS_RECORD_CLASS(TPrintGridLinesRecord)
    bool Value() const { return IsOne(); }
    void SetValue(bool v) { SetOne(v); }
};

class TPrintCenteredRecord : public TFlagRecord {
public:
    using TFlagRecord::TFlagRecord;
    QOR_XLS_RECORD_CLASS(TPrintCenteredRecord)
    bool Centered() const { return IsOne(); }
    void SetCentered(bool v) { SetOne(v); }
};

class T1904Record : public TFlagRecord {
public:
    using TFlagRecord::TFlagRecord;
    QOR_XLS_RECORD_CLASS(T1904Record)
    bool Is1904() const { return IsOne(); }
    void SetIs1904(bool v) { SetOne(v); }
};

// The word is inverted against the property: 1 means A1 references, and other values read as R1C1.
// Setting true therefore stores 0.
class TRefModeRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TRefModeRecord)
    bool IsR1C1() const { return Word(0) != 1; }
    void SetIsR1C1(bool v) { SetWordAt(0, v ? 0 : 1); }
};

// Also inverted: 0 means that precision follows the display. Any other value reads as full
// precision, and setting false stores 1.
class TPrecisionRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TPrecisionRecord)
    bool PrecisionAsDisplayed() const { return Word(0) == 0; }
    void SetPrecisionAsDisplayed(bool v) { SetWordAt(0, v ? 0 : 1); }
};

// A stored 1 means that external link values are not saved. The test is for 1, so other nonzero
// values still read as true, unlike in TPrecisionRecord, which tests for 0.
class TBookBoolRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TBookBoolRecord)
    bool SaveExternalLinkValues() const { return Word(0) != 1; }
    void SetSaveExternalLinkValues(bool v) { SetWordAt(0, v ? 0 : 1); }
};

class TAutoFilterInfoRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TAutoFilterInfoRecord)
    std::uint16_t DropDownCount() const { return Word(0); }
    void SetDropDownCount(std::uint16_t v) { SetWordAt(0, v); }
};

// Sheet options packed into one word. The named properties change one bit each, while SetValue
// overwrites the whole word, so set a raw value before the single options.
class TWsBoolRecord : public TWordRecord {
public:
    using TWordRecord::TWordRecord;
    QOR_XLS_RECORD_CLASS(TWsBoolRecord)
    std::uint16_t Value() const { return Word(0); }
    void SetValue(std::uint16_t v) { SetWordAt(0, v); }
    bool OutlineAutomaticStyles() const { return Bit(5); }
    void SetOutlineAutomaticStyles(bool v) { SetBit(5, v); }
    bool OutlineSummaryRowsBelowDetail() const { return Bit(6); }
    void SetOutlineSummaryRowsBelowDetail(bool v) { SetBit(6, v); }
    bool OutlineSummaryColsRightOfDetail() const { return Bit(7); }
    void SetOutlineSummaryColsRightOfDetail(bool v) { SetBit(7, v); }
    bool FitToPage() const { return Bit(8); }
    void SetFitToPage(bool v) { SetBit(8, v); }

private:
    bool Bit(int b) const { return (Value() >> b) & 1; }
    // Goes through SetValue with the other bits kept: setting bit 8 in 0x04C1 stores 0x05C1, and
    // clearing it gives 0x04C1 back.
    void SetBit(int b, bool v) {
        SetValue(static_cast<std::uint16_t>(v ? (Value() | (1u << b)) : (Value() & ~(1u << b))));
    }
};

// One page margin as an 8-byte floating-point number at offset 0.
class TMarginRecord : public TBaseRecord {
public:
    TMarginRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TMarginRecord)
    double Value() const;
    // A record whose data is not 8 bytes raises "Error in Margin Record".
    void SetValue(double v);
};

// The decoded form of the setup data. The members follow the file order, but the compiler may pad
// the struct beyond 34 bytes, so it has to be converted field by field and not copied as a block.
struct TSetupRec {
    std::uint16_t PaperSize = 0;
    std::uint16_t Scale = 0;
    std::uint16_t PageStart = 0;
    std::uint16_t FitWidth = 0;
    std::uint16_t FitHeight = 0;
    // Option bits; bit 2 marks the printer-dependent fields as not valid.
    std::uint16_t GrBit = 0;
    std::uint16_t Resolution = 0;
    std::uint16_t VResolution = 0;
    double HeaderMargin = 0;
    double FooterMargin = 0;
    std::uint16_t Copies = 0;
};
// Eight words end at 16, two doubles at 32, and the copy count brings the total to 34.
inline constexpr std::size_t SetupRecSize = 34;

// Offers the print settings as a whole through Value and SetValue, or field by field. The whole
// form moves raw values, GrBit included; the single printer fields look at bit 2 when read and
// clear it when written.
class TSetupRecord : public TBaseRecord {
public:
    TSetupRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TSetupRecord)
    TSetupRec Value() const;
    // A record whose data is not 34 bytes raises "Error in Setup Record".
    void SetValue(const TSetupRec& v);

    // While GrBit bit 2 is set the printer-dependent fields are not valid and
    // read as their defaults.
    std::uint16_t PrintCopies() const;
    void SetPrintCopies(std::uint16_t v) { SetPrinterField(32, v); }
    std::uint16_t PrintPaperSize() const;
    void SetPrintPaperSize(std::uint16_t v) { SetPrinterField(0, v); }
    std::uint16_t PrintXResolution() const;
    void SetPrintXResolution(std::uint16_t v) { SetPrinterField(12, v); }
    std::uint16_t PrintYResolution() const;
    void SetPrintYResolution(std::uint16_t v) { SetPrinterField(14, v); }
    std::uint16_t Scale() const;
    void SetScale(std::uint16_t v) { SetPrinterField(2, v); }
    // Includes bit 2, so writing back a word with 0x04 set makes the printer getters return
    // defaults again. Set the options before the printer fields, whose setters clear that bit.
    std::uint16_t PrintOptions() const { return GetWord(Data(), 10); }
    // Only the low 8 bits are stored.
    void SetPrintOptions(std::uint16_t v) { SetWord(Data(), 10, v & 0xFF); }
    // Page counts to fit do not depend on bit 2 and are read as stored.
    std::uint16_t FitWidth() const { return GetWord(Data(), 6); }
    void SetFitWidth(std::uint16_t v) { SetWord(Data(), 6, v); }
    std::uint16_t FitHeight() const { return GetWord(Data(), 8); }
    void SetFitHeight(std::uint16_t v) { SetWord(Data(), 8, v); }
    double HeaderMargin() const;
    void SetHeaderMargin(double v);
    double FooterMargin() const;
    void SetFooterMargin(double v);

private:
    bool PrinterFieldsInvalid() const { return (GetWord(Data(), 10) & 0x04) != 0; }
    void SetPrinterField(std::size_t pos, std::uint16_t v);
};

// The first word of the record and the bytes after it, which are carried along without being
// interpreted.
struct TPrinterDriverSettings {
    std::uint16_t OperatingEnviroment = 0;
    std::vector<std::uint8_t> Data;
};

class TPlsRecord : public TBaseRecord {
public:
    TPlsRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TPlsRecord)
    static std::unique_ptr<TPlsRecord> CreateFromData(const TPrinterDriverSettings& aPrinterData);
    // Returns a copy of the bytes; changing it has no effect on the record until SetPrinterData is
    // called.
    TPrinterDriverSettings PrinterData() const;
    // Resizes the data when the byte count differs; owners keeping a running
    // size must account for the change.
    void SetPrinterData(const TPrinterDriverSettings& v);
};

// The used area of a sheet with exclusive ends: rows 0 to 9 are FirstRow 0 and LastRow 10, so the
// difference is the row count. Equal ends describe an empty area.
struct TDimensionsRec {
    std::uint32_t FirstRow = 0;
    std::uint32_t LastRow = 0;  // one past the last row
    std::uint16_t FirstCol = 0;
    std::uint16_t LastCol = 0;  // one past the last column
    // Read and written with the rest, so a Dim() and SetDim() round trip keeps it.
    std::uint16_t Extra = 0;
};
// Two 32-bit rows, two 16-bit columns and the extra word: 8 + 4 + 2. sizeof(TDimensionsRec) can be
// larger because of alignment.
inline constexpr std::size_t DimensionsRecSize = 14;

class TDimensionsRecord : public TBaseRecord {
public:
    TDimensionsRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TDimensionsRecord)
    TDimensionsRec Dim() const;
    // Writes all five fields; to change one, start from Dim().
    void SetDim(const TDimensionsRec& v);
};

class TSSTRecord : public TBaseRecord {
public:
    TSSTRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TSSTRecord)
    // Unique strings the record declares, read when built.
    std::uint32_t Count() const { return FCount; }

private:
    // Taken from offset 4 in the constructor; later changes to the data do not update it.
    std::uint32_t FCount = 0;
};

// Decodes just the start of the object data, once, in the constructor. ObjId() is meaningful when
// CmoId() is 0x15.
class TObjRecord : public TBaseRecord {
public:
    TObjRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TObjRecord)
    // Type of the first sub-record (0x15: common object data).
    std::uint16_t CmoId() const { return FCmoId; }
    // Object type from the common object data, 0 without it.
    std::uint16_t ObjId() const { return FObjId; }

private:
    std::uint16_t FCmoId = 0;
    std::uint16_t FObjId = 0;
};

class TTXORecord : public TBaseRecord {
public:
    // Asks for the 2 option bytes alone, so a loaded record may be shorter than the 18 bytes
    // CreateFromData makes.
    TTXORecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TTXORecord)
    // An 18-byte TXO: left-aligned, top-aligned, locked text.
    static std::unique_ptr<TTXORecord> CreateFromData();
    std::uint16_t Options() const { return GetWord(Data(), 0); }
};

// Records whose ranges the range entries read; no fields of their own.
class TRangeRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TRangeRecord)
};

// Adds nothing to its base; the type alone tells merged cells from other range records.
class TCellMergingRecord : public TRangeRecord {
public:
    using TRangeRecord::TRangeRecord;
    QOR_XLS_RECORD_CLASS(TCellMergingRecord)
};

class TDValRecord : public TRangeRecord {
public:
    using TRangeRecord::TRangeRecord;
    QOR_XLS_RECORD_CLASS(TDValRecord)
};

}  // namespace qor
