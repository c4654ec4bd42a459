#pragma once
// Base of every BOF..EOF section of the workbook stream: the workbook
// globals and each sheet.
#include <cstdint>
#include <memory>

#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/OtherRecords.h"

namespace qor {

class TSST;

class TBaseSection {
public:
    TBaseSection() = default;
    virtual ~TBaseSection() = default;
    TBaseSection(const TBaseSection&) = delete;
    TBaseSection& operator=(const TBaseSection&) = delete;

    // Frees the BOF and EOF records.
    virtual void Clear();
    // BOF plus EOF; subclasses add their own records. A section without
    // them raises "A section of the workbook is not loaded".
    virtual std::int64_t TotalSize() const;
    virtual std::int64_t TotalRangeSize(std::int32_t SheetIndex, const TXlsCellRange& CellRange) const;
    // Reads the section's records after its BOF (First, taken over) up to
    // and including the EOF.
    virtual void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                                TSST* SST) = 0;
    virtual void SaveToStream(TXlsStream& DataStream) const = 0;
    virtual void SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex,
                                   const TXlsCellRange& CellRange) const = 0;

    TBOFRecord* BOF() const { return FBOF.get(); }
    TEOFRecord* EOFRecord() const { return FEOF.get(); }

protected:
    std::unique_ptr<TBOFRecord> FBOF;
    std::unique_ptr<TEOFRecord> FEOF;
};

}  // namespace qor
