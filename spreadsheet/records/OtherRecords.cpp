/*
 * Reads and writes the fields of small workbook records straight in their data bytes, at fixed
 * offsets. Where a record has such fields, its constructor rejects data too short for them, and
 * the accessors then index without a further check, so a field added past that size needs a larger
 * minimum. Texts go through one pair of string helpers, and setting one replaces the whole data
 * block instead of patching it. Values kept beside the bytes, such as the string count or the
 * recalculation flag, do not follow later changes to the data by themselves.
 */
#include "spreadsheet/records/OtherRecords.h"

#include <cmath>
#include <cstring>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/RecordString.h"

namespace qor {

namespace {

// The low 32 bits come first, at pos, and the high ones at pos + 4: 0.5 is a low half of 0 and a
// high half of 0x3FE00000. The bits are moved with memcpy because reading them through a cast
// pointer would break the aliasing rules.
double GetDouble(const std::uint8_t* data, std::size_t pos) {
    const std::uint64_t bits = static_cast<std::uint64_t>(GetCardinal(data, pos)) |
                               (static_cast<std::uint64_t>(GetCardinal(data, pos + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void SetDouble(std::uint8_t* data, std::size_t pos, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    SetCardinal(data, pos, static_cast<std::uint32_t>(bits));
    SetCardinal(data, pos + 4, static_cast<std::uint32_t>(bits >> 32));
}

// Has to run before the value is narrowed to 16 bits: cast directly, 65546 would wrap to 10, while
// clamped it becomes 400. A negative zoom becomes 10.
std::int32_t ClampZoom(std::int32_t v) {
    return v < MinSheetZoom ? MinSheetZoom : (v > MaxSheetZoom ? MaxSheetZoom : v);
}

// ReadString must pass the same leading 2, or a text written here would be read back in another
// layout.
TRecordData StringData(std::u16string_view text) { return TExcelString(2, text, false).ToBytes(); }

std::u16string ReadString(const TBaseRecord& record, std::size_t pos) {
    const TBaseRecord* r = &record;
    return TExcelString(2, r, pos).GetValue();
}

}  // namespace

// This is a minimum, so longer records pass; setters that need an exact length test DataSize()
// themselves.
void CheckRecordSize(const TBaseRecord& aRecord, std::size_t aSize) {
    if (aRecord.DataSize() < aSize) RaiseExcel(ErrInvalidRecordId, aRecord.Id());
}

// ---- Section bounds ----

TBOFRecord::TBOFRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // Four bytes cover the version at 0 and the section type at 2, so BOFType() needs no check of
    // its own.
    CheckRecordSize(*this, 4);
    if (GetWord(Data(), 0) != xls_BIFF8Version) throw EExcelVersionException(ErrInvalidVersion);
}

// Writes a bare header, the id and a data length of 0, without building a record. GetSize(true)
// counts these 4 bytes, so the two must change together.
void TTemplateRecord::SaveNewRecord(TXlsStream& Workbook) {
    Workbook.Write16(0x0060);
    Workbook.Write16(0);
}

std::unique_ptr<TCodeNameRecord> TCodeNameRecord::CreateNew(std::u16string_view aName) {
    return std::make_unique<TCodeNameRecord>(0x01BA, StringData(aName));
}

std::u16string TCodeNameRecord::SheetName() const { return ReadString(*this, 0); }

void TCodeNameRecord::SetSheetName(std::u16string_view aName) { SetData(StringData(aName)); }

// ---- Window, zoom, panes, gutters ----

TWindow1Record::TWindow1Record(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // SetActiveSheet writes as far as the word at 14, which ends at byte 16.
    CheckRecordSize(*this, 16);
}

void TWindow1Record::SetActiveSheet(std::uint16_t value) {
    SetWord(Data(), 10, value);
    SetWord(Data(), 12, 0);
    SetWord(Data(), 14, 1);
}

TWindow2Record::TWindow2Record(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 10);
}

// A read-modify-write of the options word, so the other fifteen bits keep their values.
void TWindow2Record::SetBit(int bit, bool value) {
    const std::uint16_t o = Options();
    SetWord(Data(), 0, static_cast<std::uint16_t>(value ? (o | (1u << bit)) : (o & ~(1u << bit))));
}

void TWindow2Record::SetSelected(bool value) {
    SetBit(9, value);
    SetBit(10, value);
}

// The zoom word at 12 needs 14 bytes. A stored value is returned unclamped, so loaded data can
// report a zoom outside the limits.
std::int32_t TWindow2Record::SheetZoom() const { return DataSize() >= 14 ? GetWord(Data(), 12) : 100; }

void TWindow2Record::SetSheetZoom(std::int32_t value) {
    // A short record is not enlarged; the call then changes nothing.
    if (DataSize() >= 14) SetWord(Data(), 12, static_cast<std::uint16_t>(ClampZoom(value)));
}

std::unique_ptr<TBaseRecord> TWindow2Record::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = TBaseRecord::DoCopyTo();
    // Without this, the copy of a selected sheet's window would be selected and active along with
    // its source.
    static_cast<TWindow2Record&>(*copy).SetSelected(false);
    return copy;
}

TSCLRecord::TSCLRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 4);
}

std::unique_ptr<TSCLRecord> TSCLRecord::CreateFromData(std::int32_t aZoom) {
    auto r = std::make_unique<TSCLRecord>(0x00A0, TRecordData(4, 0));
    r->SetZoom(aZoom);
    return r;
}

// The zoom is the word at 0 over the word at 2: 3 over 4 gives 75. A zero denominator cannot be
// divided by and reads as 100. In the default rounding mode ties go to the even number, so 1 over
// 8, or 12.5, gives 12.
std::int32_t TSCLRecord::Zoom() const {
    const std::uint16_t den = GetWord(Data(), 2);
    if (den == 0) return 100;
    return static_cast<std::int32_t>(std::nearbyint(GetWord(Data(), 0) * 100.0 / den));
}

void TSCLRecord::SetZoom(std::int32_t value) {
    SetWord(Data(), 0, static_cast<std::uint16_t>(ClampZoom(value)));
    SetWord(Data(), 2, 100);
}

TPaneRecord::TPaneRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 9);
}

// Pane 0 needs both splits, pane 1 a column split and pane 2 a row split; pane 3 exists in any
// case and is the fallback. With ColSplit 0 and RowSplit 5, an active pane 0 becomes 2, while pane
// 1 becomes 3.
void TPaneRecord::EnsureSelectedVisible() {
    const bool v = ColSplit() != 0, h = RowSplit() != 0;
    switch (ActivePane()) {
        case 0:
            if (!(v && h)) SetActivePane(v ? 1 : (h ? 2 : 3));
            break;
        case 1:
            if (!v) SetActivePane(3);
            break;
        case 2:
            if (!h) SetActivePane(3);
            break;
        default:
            break;
    }
}

TGutsRecord::TGutsRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 8);
}

// Gutter width and level are stored together so that they agree. Level 1 gives width 41 and stored
// level 2; level 7 gives 29 + 84 = 113 and 8, which higher levels also get. Zero or less clears
// both words.
void TGutsRecord::SetLevel(std::size_t widthPos, std::size_t levelPos, std::int32_t level) {
    std::uint16_t width, stored;
    if (level <= 0) {
        width = 0;
        stored = 0;
    } else if (level <= 7) {
        width = static_cast<std::uint16_t>(29 + 12 * level);
        stored = static_cast<std::uint16_t>(level + 1);
    } else {
        width = 113;
        stored = 8;
    }
    SetWord(Data(), widthPos, width);
    SetWord(Data(), levelPos, stored);
}

std::unique_ptr<TBaseRecord> TGutsRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = TBaseRecord::DoCopyTo();
    // The flag is a member outside the data bytes, so the base copy cannot be relied on to carry
    // it.
    static_cast<TGutsRecord&>(*copy).FRecalcNeeded = FRecalcNeeded;
    return copy;
}

// ---- Single-field records ----

TWordRecord::TWordRecord(std::uint16_t aId, TRecordData aData, std::size_t aPos) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, aPos + 2);
}

TDefRowHeightRecord::TDefRowHeightRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 4);
}

std::u16string TPageHeaderFooterRecord::Text() const {
    return DataSize() == 0 ? std::u16string() : ReadString(*this, 0);
}

void TPageHeaderFooterRecord::SetText(std::u16string_view value) { SetData(StringData(value)); }

TMarginRecord::TMarginRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 8);
}

double TMarginRecord::Value() const { return GetDouble(Data(), 0); }

void TMarginRecord::SetValue(double v) {
    // The constructor also accepts longer data, which Value() can read but this setter refuses.
    if (DataSize() != 8) throw EExcelException("Error in Margin Record");
    SetDouble(Data(), 0, v);
}

// ---- Page setup and printer data ----

TSetupRecord::TSetupRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, SetupRecSize);
}

// Returns the stored words as they are, even while the printer fields are flagged invalid; the
// single-field getters substitute defaults then.
TSetupRec TSetupRecord::Value() const {
    const std::uint8_t* d = Data();
    TSetupRec r;
    r.PaperSize = GetWord(d, 0);
    r.Scale = GetWord(d, 2);
    r.PageStart = GetWord(d, 4);
    r.FitWidth = GetWord(d, 6);
    r.FitHeight = GetWord(d, 8);
    r.GrBit = GetWord(d, 10);
    r.Resolution = GetWord(d, 12);
    r.VResolution = GetWord(d, 14);
    r.HeaderMargin = GetDouble(d, 16);
    r.FooterMargin = GetDouble(d, 24);
    r.Copies = GetWord(d, 32);
    return r;
}

void TSetupRecord::SetValue(const TSetupRec& v) {
    if (DataSize() != SetupRecSize) throw EExcelException("Error in Setup Record");
    std::uint8_t* d = Data();
    SetWord(d, 0, v.PaperSize);
    SetWord(d, 2, v.Scale);
    SetWord(d, 4, v.PageStart);
    SetWord(d, 6, v.FitWidth);
    SetWord(d, 8, v.FitHeight);
    SetWord(d, 10, v.GrBit);
    SetWord(d, 12, v.Resolution);
    SetWord(d, 14, v.VResolution);
    SetDouble(d, 16, v.HeaderMargin);
    SetDouble(d, 24, v.FooterMargin);
    SetWord(d, 32, v.Copies);
}

std::uint16_t TSetupRecord::PrintCopies() const { return PrinterFieldsInvalid() ? 1 : GetWord(Data(), 32); }
std::uint16_t TSetupRecord::PrintPaperSize() const { return PrinterFieldsInvalid() ? 0 : GetWord(Data(), 0); }
std::uint16_t TSetupRecord::PrintXResolution() const { return PrinterFieldsInvalid() ? 100 : GetWord(Data(), 12); }
std::uint16_t TSetupRecord::PrintYResolution() const { return PrinterFieldsInvalid() ? 100 : GetWord(Data(), 14); }
std::uint16_t TSetupRecord::Scale() const { return PrinterFieldsInvalid() ? 100 : GetWord(Data(), 2); }

// The flag must be cleared or the getter would go on returning its default instead of v. It is
// shared, so the other printer fields also start to read from their stored words.
void TSetupRecord::SetPrinterField(std::size_t pos, std::uint16_t v) {
    SetWord(Data(), 10, static_cast<std::uint16_t>(GetWord(Data(), 10) & ~0x04u));
    SetWord(Data(), pos, v);
}

double TSetupRecord::HeaderMargin() const { return GetDouble(Data(), 16); }
void TSetupRecord::SetHeaderMargin(double v) { SetDouble(Data(), 16, v); }
double TSetupRecord::FooterMargin() const { return GetDouble(Data(), 24); }
void TSetupRecord::SetFooterMargin(double v) { SetDouble(Data(), 24, v); }

TPlsRecord::TPlsRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 2);
}

std::unique_ptr<TPlsRecord> TPlsRecord::CreateFromData(const TPrinterDriverSettings& aPrinterData) {
    // Two bytes satisfy the constructor's minimum; SetPrinterData then grows the block to fit.
    auto r = std::make_unique<TPlsRecord>(0x004D, TRecordData(2, 0));
    r->SetPrinterData(aPrinterData);
    return r;
}

TPrinterDriverSettings TPlsRecord::PrinterData() const {
    TPrinterDriverSettings s;
    s.OperatingEnviroment = GetWord(Data(), 0);
    // The constructor guarantees 2 bytes, so the range is valid; exactly 2 give an empty Data.
    s.Data.assign(Data() + 2, Data() + DataSize());
    return s;
}

void TPlsRecord::SetPrinterData(const TPrinterDriverSettings& v) {
    // The whole block must fit a 16-bit length, which leaves at most 65533 bytes for the driver
    // data.
    if (v.Data.size() + 2 > 0xFFFF) throw EExcelException(ErrInvalidStringRecord);
    if (v.Data.size() + 2 != DataSize()) SetData(TRecordData(v.Data.size() + 2, 0));
    SetWord(Data(), 0, v.OperatingEnviroment);
    // An empty vector may return a null pointer, which memcpy must not receive even for a size of
    // 0.
    if (!v.Data.empty()) std::memcpy(Data() + 2, v.Data.data(), v.Data.size());
}

// ---- Dimensions, SST header, objects ----

TDimensionsRecord::TDimensionsRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, DimensionsRecSize);
}

TDimensionsRec TDimensionsRecord::Dim() const {
    TDimensionsRec d;
    d.FirstRow = GetCardinal(Data(), 0);
    d.LastRow = GetCardinal(Data(), 4);
    d.FirstCol = GetWord(Data(), 8);
    d.LastCol = GetWord(Data(), 10);
    d.Extra = GetWord(Data(), 12);
    return d;
}

void TDimensionsRecord::SetDim(const TDimensionsRec& v) {
    SetCardinal(Data(), 0, v.FirstRow);
    SetCardinal(Data(), 4, v.LastRow);
    SetWord(Data(), 8, v.FirstCol);
    SetWord(Data(), 10, v.LastCol);
    SetWord(Data(), 12, v.Extra);
}

TSSTRecord::TSSTRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 8);
    FCount = GetCardinal(Data(), 4);
}

TObjRecord::TObjRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 2);
    FCmoId = GetWord(Data(), 0);
    // Bytes 4 and 5 hold an object type only in common object data. Other first sub-records may be
    // as short as 2 bytes, so the larger minimum applies just here.
    if (FCmoId == 0x15) {
        CheckRecordSize(*this, 6);
        FObjId = GetWord(Data(), 4);
    }
}

TTXORecord::TTXORecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    CheckRecordSize(*this, 2);
}

std::unique_ptr<TTXORecord> TTXORecord::CreateFromData() {
    TRecordData d(18, 0);
    // 0x0212 is 0x0200 for locked, 0x0010 for top and 0x0002 for left alignment; the remaining 16
    // bytes stay zero.
    SetWord(d.data(), 0, 0x0212);
    return std::make_unique<TTXORecord>(0x01B6, std::move(d));
}

}  // namespace qor
