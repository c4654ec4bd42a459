#pragma once
// Conditional-format rules: the CF records behind a CONDFMT record, each
// with up to two formulas at the end of its data.
#include <cstdint>

#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/RecordLists.h"

namespace qor {

struct TNameRenumbering;

inline constexpr std::uint16_t xlr_CONDFMT = 0x01B0;
inline constexpr std::uint16_t xlr_CF = 0x01B1;
// Bytes of a CONDFMT record before its range count.
inline constexpr std::int32_t CondFmtOtherDataLen = 12;

// The CONDFMT record as read; the group is rebuilt when saved.
class TCondFmtRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TCondFmtRecord)
};

// One rule; its formatting block is carried along unread.
class TCFRecord : public TBaseRecord {
public:
    // Fewer than 6 data bytes, or formulas longer than the data, raise
    // "Record with ID 0x%x is invalid".
    TCFRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TCFRecord)

    std::uint8_t CfType() const { return FCfType; }
    std::uint8_t Op() const { return FOp; }
    std::uint16_t Cce1() const { return FCce1; }
    std::uint16_t Cce2() const { return FCce2; }

    // A token the shifter refuses raises "Bad Conditional format. Token Id:
    // 0x%2x".
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void ArrangeCopyRowsAndCols(std::int32_t, std::int32_t) {}
    // Raises what ArrangeInsertRowsAndCols would raise, changing nothing.
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    void RenumberNames(const TNameRenumbering& Names);

private:
    std::uint8_t FCfType = 0;
    std::uint8_t FOp = 0;
    std::uint16_t FCce1 = 0;
    std::uint16_t FCce2 = 0;
};

class TCFRecordList : public TBaseRecordList {
public:
    // Null for an item that is not a CF record.
    TCFRecord* operator[](std::size_t i) const { return dynamic_cast<TCFRecord*>(TBaseRecordList::operator[](i)); }
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    void RenumberNames(const TNameRenumbering& Names);
};

}  // namespace qor
