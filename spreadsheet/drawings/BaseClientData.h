#pragma once
// Base of the data a drawing object carries beside its drawing record (the
// OBJ and TXO kinds).
#include <cstdint>
#include <memory>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

struct TNameRenumbering;

class TSST;

class TBaseClientData {
public:
    TBaseClientData() = default;
    virtual ~TBaseClientData() = default;
    TBaseClientData(const TBaseClientData&) = delete;
    TBaseClientData& operator=(const TBaseClientData&) = delete;

    // The object id: 0 here, and writes are ignored.
    virtual std::int32_t Id() const { return 0; }
    virtual void SetId(std::int32_t) {}
    virtual void ArrangeId(std::int32_t& MaxId) { (void)MaxId; }
    virtual void Clear() = 0;
    virtual std::unique_ptr<TBaseClientData> CopyTo() const = 0;
    virtual void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBaseRecord> First,
                                TSST* SST) = 0;
    virtual void SaveToStream(TXlsStream& DataStream) const = 0;
    virtual std::int64_t TotalSize() const = 0;
    virtual void ArrangeCopyRowsAndCols(std::int32_t RowOfs, std::int32_t ColOfs) {
        (void)RowOfs;
        (void)ColOfs;
    }
    virtual void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                          std::int32_t aColCount, const TSheetInfo& SheetInfo) = 0;
    virtual void ArrangeCopySheet(const TSheetInfo& SheetInfo) = 0;
    // Raise what the two above would raise, changing nothing.
    virtual void CheckArrangeInsertRowsAndCols(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                               const TSheetInfo&) const {}
    virtual void CheckCopySheet(const TSheetInfo&) const {}
    // Raises when the object cannot be copied at all, changing nothing.
    virtual void CheckCopy() const {}
    // A note's comment box: the note moves, copies and deletes it.
    virtual bool IsNoteBox() const { return false; }
    // Name tokens of an embedded chart's series links follow names that
    // left the list.
    virtual void RenumberNames(const TNameRenumbering&) {}
    // The record that starts the client data; none here.
    virtual TBaseRecord* ObjRecord() const { return nullptr; }

    // What followed the client data's records (a CONTINUE chain), or none.
    std::unique_ptr<TBaseRecord> RemainingData;
};

}  // namespace qor
