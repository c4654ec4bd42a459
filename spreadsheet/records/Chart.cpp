/*
 * Keeps the cell references in chart series links in step with changes to the sheet. A
 * TChartAIRecord reads the length of its token array once, on construction, and each move then
 * hands that span of bytes to the token functions. TChartRecordList learns through Notify which AI
 * records enter or leave it and mirrors them in the cache, which passes a row, column or sheet
 * change on to the records it holds.
 */
#include "spreadsheet/records/Chart.h"

#include <algorithm>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/TokenArray.h"

namespace qor {

namespace {
constexpr std::size_t AITokensPos = 8;
}

// The size test comes before the reads because the length word sits at bytes 6 and 7. The second
// test sets the rule the later calls rely on: a token length of 7 needs at least 15 bytes of data.
TChartAIRecord::TChartAIRecord(std::uint16_t aId, TRecordData aData) : TChartRecord(aId, std::move(aData)) {
    if (DataSize() < AITokensPos) RaiseExcel(ErrInvalidRecordId, Id());
    FFlags = GetWord(Data(), 0);
    FFLen = GetWord(Data(), 6);
    if (AITokensPos + FFLen > DataSize()) RaiseExcel(ErrInvalidRecordId, Id());
}

// Hands f the data with the start and one-past-the-end offsets of the tokens, such as 8 and 15 for
// a length of 7. Turning ETokenException into the chart error here makes each move report a
// refused token in the same way.
template <typename F>
void TChartAIRecord::Arrange(F&& f) {
    if (FFLen == 0) return;
    try {
        f(Data(), static_cast<std::int32_t>(AITokensPos), static_cast<std::int32_t>(AITokensPos + FFLen));
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadChartFormula, e.Token());
    }
}

void TChartAIRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                              std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    Arrange([&](std::uint8_t* d, std::int32_t start, std::int32_t end) {
        ArrangeTokensInsertRowsAndCols(d, start, end, false, SheetInfo, aRowPos, aRowCount, 0, aColPos, aColCount, 0);
    });
}

void TChartAIRecord::ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
    TSheetInfo info;
    info.InsSheet = -1;
    info.FormulaSheet = -1;
    // Series links move as a whole, absolute parts included.
    Arrange([&](std::uint8_t* d, std::int32_t start, std::int32_t end) {
        // The insert counts are 0, so the two offsets alone describe the move.
        ArrangeTokensInsertRowsAndCols(d, start, end, false, info, 0, 0, RowOffset, 0, 0, ColOffset);
    });
}

void TChartAIRecord::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    Arrange([&](std::uint8_t* d, std::int32_t start, std::int32_t end) {
        ArrangeTokensCopySheet(d, start, end, SheetInfo);
    });
}

void TChartAIRecord::RenumberNames(const TNameRenumbering& Names) {
    Arrange([&](std::uint8_t* d, std::int32_t start, std::int32_t end) { RenumberNameTokens(d, start, end, Names); });
}

// Repeats the frame of Arrange, which is not const and passes writable data. The arguments must
// match those of ArrangeInsertRowsAndCols, or the check would answer for a different move.
void TChartAIRecord::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                   std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    if (FFLen == 0) return;
    try {
        CheckTokensInsertRowsAndCols(Data(), static_cast<std::int32_t>(AITokensPos),
                                     static_cast<std::int32_t>(AITokensPos + FFLen), false, SheetInfo, aRowPos,
                                     aRowCount, 0, aColPos, aColCount, 0);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadChartFormula, e.Token());
    }
}

void TChartAIRecord::CheckCopySheet(const TSheetInfo& SheetInfo) const {
    if (FFLen == 0) return;
    try {
        CheckTokensCopySheet(Data(), static_cast<std::int32_t>(AITokensPos),
                             static_cast<std::int32_t>(AITokensPos + FFLen), SheetInfo);
    } catch (const ETokenException& e) {
        RaiseExcel(ErrBadChartFormula, e.Token());
    }
}

// An unknown pointer is ignored, and the other entries keep their order.
void TChartAIRecordCache::Remove(TChartAIRecord* r) {
    auto it = std::find(FList.begin(), FList.end(), r);
    if (it != FList.end()) FList.erase(it);
}

void TChartAIRecordCache::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                   std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    for (TChartAIRecord* r : FList) r->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TChartAIRecordCache::ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
    for (TChartAIRecord* r : FList) r->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void TChartAIRecordCache::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    for (TChartAIRecord* r : FList) r->ArrangeCopySheet(SheetInfo);
}

TChartRecordList::~TChartRecordList() {
    // The records go with the base list; the cache must not point at them
    // while they are freed.
    FAICache = TChartAIRecordCache();
}

void TChartRecordList::Notify(TBaseRecord* aRecord, bool Added) {
    // The cast reads the type of the live object, so a record being removed must not be freed
    // before this call.
    if (auto* ai = dynamic_cast<TChartAIRecord*>(aRecord)) {
        if (Added)
            FAICache.Add(ai);
        else
            FAICache.Remove(ai);
    }
    TBaseRecordList::Notify(aRecord, Added);
}

}  // namespace qor
