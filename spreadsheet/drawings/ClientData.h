#pragma once
// The BIFF records that belong to a sheet object of the drawing: the OBJ
// record (with a picture's IMDATA or a chart's substream) and the TXO record
// that holds a text box's text and formatting runs.
#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/drawings/BaseClientData.h"
#include "spreadsheet/records/Chart.h"
#include "spreadsheet/records/OtherRecords.h"

namespace qor {

struct TNameRenumbering;

// OBJ templates of the objects the engine creates (object id 1, replaced).
inline constexpr std::uint8_t ObjTemplateImg[38] = {
    0x15, 0x00, 0x12, 0x00, 0x08, 0x00, 0x01, 0x00, 0x11, 0x60, 0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0x07, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x08, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint8_t ObjTemplateNote[52] = {
    0x15, 0x00, 0x12, 0x00, 0x19, 0x00, 0x01, 0x00, 0x11, 0x40, 0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0x0D, 0x00, 0x16, 0x00, 0x00, 0x12, 0x23, 0x8C, 0x6C, 0x50, 0x8B, 0x4D, 0xA8, 0xC5,
    0x7B, 0x64, 0xFF, 0xA8, 0xC5, 0xA3, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::uint8_t ObjTemplateAutoFilter[70] = {
    0x15, 0x00, 0x12, 0x00, 0x14, 0x00, 0x01, 0x00, 0x01, 0x21, 0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0x0C, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00,
    0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x13, 0x00, 0xEE, 0x1F, 0x00, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x01, 0x03, 0x00, 0x00, 0x02, 0x00, 0x08, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00};

// Object types of the common-object sub-record.
inline constexpr std::uint16_t ObjTypeChart = 5;
inline constexpr std::uint16_t ObjTypePicture = 8;
inline constexpr std::uint16_t ObjTypeNote = 0x19;

// The chart substream of an embedded chart: BOF to EOF, kept as read.
class TMsObjChart {
public:
    // Reads the records after the BOF (taken over) through the matching EOF.
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBaseRecord> First);
    void SaveToStream(TXlsStream& DataStream) const;
    std::int64_t TotalSize() const;
    std::unique_ptr<TMsObjChart> CopyTo() const;
    TChartRecordList& Records() { return FRecords; }
    // CONTINUE records that followed the EOF (the drawing goes on there).
    std::unique_ptr<TBaseRecord> RemainingData;

private:
    std::unique_ptr<TBaseRecord> FBOF;
    TChartRecordList FRecords;
};

class TMsObj : public TBaseClientData {
public:
    TMsObj() = default;
    ~TMsObj() override;

    // An object from a template with the next object id of the sheet.
    static std::unique_ptr<TMsObj> CreateEmpty(std::int32_t& MaxId, const std::uint8_t* Template,
                                               std::size_t TemplateSize);
    static std::unique_ptr<TMsObj> CreateEmptyImg(std::int32_t& MaxId);
    static std::unique_ptr<TMsObj> CreateEmptyNote(std::int32_t& MaxId);
    static std::unique_ptr<TMsObj> CreateEmptyAutoFilter(std::int32_t& MaxId);

    std::int32_t Id() const override;
    void SetId(std::int32_t aId) override;
    // The sheet's maximum grows by one and becomes this object's id; past
    // 65535 raises "Too many entries ...".
    void ArrangeId(std::int32_t& MaxId) override;
    bool GetIsAutoFilter() const;
    bool HasPictFmla() const { return FHasPictFmla; }

    void Clear() override;
    std::unique_ptr<TBaseClientData> CopyTo() const override;
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBaseRecord> First,
                        TSST* SST) override;
    void SaveToStream(TXlsStream& DataStream) const override;
    std::int64_t TotalSize() const override;
    void ArrangeCopyRowsAndCols(std::int32_t RowOfs, std::int32_t ColOfs) override;
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) override;
    void ArrangeCopySheet(const TSheetInfo& SheetInfo) override;
    void RenumberNames(const TNameRenumbering& Names) override;
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const override;
    void CheckCopySheet(const TSheetInfo& SheetInfo) const override;
    // "Can't copy OLE objects embedded on a sheet" for an embedded object.
    void CheckCopy() const override;
    bool IsNoteBox() const override {
        return FObjRecord && FObjRecord->CmoId() == 0x15 && FObjRecord->ObjId() == ObjTypeNote;
    }
    TBaseRecord* ObjRecord() const override { return FObjRecord.get(); }

    TMsObjChart* Chart() const { return FChart.get(); }
    TBaseRecord* ImData() const { return FImData.get(); }

private:
    std::unique_ptr<TObjRecord> FObjRecord;
    std::unique_ptr<TMsObjChart> FChart;
    std::unique_ptr<TBaseRecord> FImData;
    bool FHasPictFmla = false;
};

// Most characters of a text box (the TXO length field is 16-bit).
inline constexpr std::size_t MaxTextBoxChars = 0xFFFF;

class TTXO : public TBaseClientData {
public:
    TTXO() = default;
    ~TTXO() override;
    // A new TXO record (18 bytes, options 0x0212) and no text.
    static std::unique_ptr<TTXO> CreateFromData();

    std::u16string GetValue() const;
    void GetValue(std::u16string& Text, TRTFRunList& Runs) const;
    // The text into CONTINUE records of legal size, then two runs of font 0.
    // A text longer than the record can count is cut at 65535 characters.
    void SetValue(const std::u16string& Text);

    void Clear() override;
    std::unique_ptr<TBaseClientData> CopyTo() const override;
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBaseRecord> First,
                        TSST* SST) override;
    void SaveToStream(TXlsStream& DataStream) const override;
    std::int64_t TotalSize() const override;
    void ArrangeInsertRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const TSheetInfo&) override {}
    void ArrangeCopySheet(const TSheetInfo&) override {}
    TBaseRecord* ObjRecord() const override { return FTXO.get(); }

private:
    // Reads text and runs; with Detach the records after the runs become
    // RemainingData.
    void ReadValue(std::u16string& Text, TRTFRunList& Runs, bool Detach);
    std::unique_ptr<TBaseRecord> FTXO;
};

}  // namespace qor
