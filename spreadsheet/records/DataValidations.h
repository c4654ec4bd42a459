#pragma once
// The data validations of a sheet: the DVAL record and the DV rules behind
// it. Each rule's ranges move, shrink and go with row and column edits as
// cell ranges do, and its formulas follow the edit.
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/records/RangeRecords.h"

namespace qor {

inline constexpr std::uint16_t xlr_DVAL = 0x01B2;
inline constexpr std::uint16_t xlr_DV = 0x01BE;
// Offset of the rule count in a DVAL record.
inline constexpr std::size_t DValCountPos = 14;
inline constexpr std::size_t DValMinSize = 18;

// One DV record: everything before its range list, and the ranges.
class TDvRule {
public:
    // Null when the record does not hold whole strings, formulas and ranges.
    static std::unique_ptr<TDvRule> FromRecord(const TBaseRecord& aRecord);
    std::unique_ptr<TDvRule> Copy() const;

    TRangeValuesList& Ranges() { return *FRanges; }
    const TRangeValuesList& Ranges() const { return *FRanges; }
    // Records the rule takes for the ranges inside CellRange (all with none),
    // at most one rule's worth of ranges each.
    std::int32_t RecordCount(const TXlsCellRange* CellRange) const;
    std::int64_t Size(const TXlsCellRange* CellRange) const;
    void Write(TXlsStream& DataStream, const TXlsCellRange* CellRange) const;

    // Raise "Bad data validation. Token Id: 0x%2x" for a token the walk
    // cannot step over.
    void ArrangeFormulas(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos, std::int32_t aColCount,
                         const TSheetInfo& SheetInfo);
    void CheckFormulas(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos, std::int32_t aColCount,
                       const TSheetInfo& SheetInfo) const;
    // Names that leave with a deleted sheet: the formulas keep naming theirs.
    void RenumberNames(const TNameRenumbering& Names);

private:
    explicit TDvRule(TRecordData aHead);
    std::int32_t RangesIn(const TXlsCellRange* CellRange) const;
    TRecordData FHead;  // options, texts and formulas
    std::size_t FFormula1 = 0, FLen1 = 0, FFormula2 = 0, FLen2 = 0;
    std::unique_ptr<TRangeValuesList> FRanges;
};

class TDataValidations : public TRangeEntry {
public:
    explicit TDataValidations(const TBaseRecord& aDVal);
    // False when the record is no rule this list can move; the caller keeps
    // it as it was read.
    bool AddRule(const TBaseRecord& aDV);
    std::size_t RuleCount() const { return FRules.size(); }
    const TDvRule& Rule(std::size_t i) const { return *FRules[i]; }

    std::unique_ptr<TRangeEntry> DuplicateEntry() const override;
    void SaveToStream(TXlsStream& DataStream) const override { Write(DataStream, nullptr); }
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const override {
        Write(DataStream, &CellRange);
    }
    std::int64_t TotalSize() const override { return Size(nullptr); }
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const override { return Size(&CellRange); }
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) override;
    // Rows or columns copied from inside a rule's ranges are validated as
    // their sources are: the ranges take the copies in, as a conditional
    // format's do.
    void InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                                 const TSheetInfo& SheetInfo, bool UseCols) override;
    void DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) override;
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const override;
    void RenumberNames(const TNameRenumbering& Names) override;

private:
    TDataValidations() : TRangeEntry(0) {}
    void Write(TXlsStream& DataStream, const TXlsCellRange* CellRange) const;
    std::int64_t Size(const TXlsCellRange* CellRange) const;
    // The DVAL record goes when every rule it counted has gone.
    bool Written(const TXlsCellRange* CellRange) const;
    TRecordData FDVal;
    bool FHadRules = false;
    std::vector<std::unique_ptr<TDvRule>> FRules;
};

}  // namespace qor
