#pragma once
// The records of a chart sheet. Most stay raw; the AI records hold the
// formulas that tie a series to cell ranges, and the list keeps a cache of
// them so that row, column and sheet changes visit only those.
#include <cstdint>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/RecordLists.h"

namespace qor {

struct TNameRenumbering;

inline constexpr std::uint16_t xlr_ChartBEGIN = 0x1033;
inline constexpr std::uint16_t xlr_ChartEND = 0x1034;
inline constexpr std::uint16_t xlr_ChartAI = 0x1051;

class TChartRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TChartRecord)
};

class TBeginRecord : public TChartRecord {
public:
    using TChartRecord::TChartRecord;
    QOR_XLS_RECORD_CLASS(TBeginRecord)
};

class TEndRecord : public TChartRecord {
public:
    using TChartRecord::TChartRecord;
    QOR_XLS_RECORD_CLASS(TEndRecord)
};

// AI record: a series' link to its data; the tokens start at offset 8.
class TChartAIRecord : public TChartRecord {
public:
    // Fewer than 8 data bytes, or tokens past the data, raise "Record with
    // ID 0x%x is invalid".
    TChartAIRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(TChartAIRecord)

    std::uint16_t Flags() const { return FFlags; }
    std::uint16_t FLen() const { return FFLen; }

    // A token the shifter refuses raises "Error in Chart formula. Token Id:
    // 0x%2x". Nothing happens for a link to literal data (no tokens).
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset);
    void ArrangeCopySheet(const TSheetInfo& SheetInfo);
    // Raise what the moves above would raise, changing nothing.
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    void CheckCopySheet(const TSheetInfo& SheetInfo) const;
    void RenumberNames(const TNameRenumbering& Names);

private:
    template <typename F>
    void Arrange(F&& f);

    std::uint16_t FFlags = 0;
    std::uint16_t FFLen = 0;
};

// The AI records of a chart, in the order they were added; not owned.
class TChartAIRecordCache {
public:
    void Add(TChartAIRecord* r) { FList.push_back(r); }
    void Remove(TChartAIRecord* r);
    std::size_t Count() const { return FList.size(); }
    TChartAIRecord* operator[](std::size_t i) const { return FList[i]; }

    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset);
    void ArrangeCopySheet(const TSheetInfo& SheetInfo);

private:
    std::vector<TChartAIRecord*> FList;
};

class TChartRecordList : public TBaseRecordList {
public:
    ~TChartRecordList() override;
    const TChartAIRecordCache& AICache() const { return FAICache; }

    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) {
        FAICache.ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    }
    void ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
        FAICache.ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    }
    void ArrangeCopySheet(const TSheetInfo& SheetInfo) { FAICache.ArrangeCopySheet(SheetInfo); }

protected:
    void Notify(TBaseRecord* aRecord, bool Added) override;

private:
    TChartAIRecordCache FAICache;
};

}  // namespace qor
