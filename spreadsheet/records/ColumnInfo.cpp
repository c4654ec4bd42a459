/*
 * Holds one entry per column in memory and turns runs of equal neighbours back into COLINFO
 * records on saving. AddRecord spreads a loaded record over its columns and leaves the list
 * unsorted; methods that depend on column order sort it first when FSorted is false. Writing and
 * size counting share Walk, so the announced size and the written bytes come from the same
 * grouping. Column inserts, deletes and copies edit the entries directly and keep a sorted list
 * sorted.
 */
#include "spreadsheet/records/ColumnInfo.h"

#include <algorithm>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/OtherRecords.h"

namespace qor {

// The sort is stable, so entries for the same column keep the order in which they were added, and
// Find then returns the earliest.
void TColInfoList::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TColInfo& a, const TColInfo& b) { return a.Column < b.Column; });
    FSorted = true;
}

bool TColInfoList::Find(std::int32_t aItem, std::size_t& Index) {
    if (!FSorted) Sort();
    auto it = std::lower_bound(FList.begin(), FList.end(), aItem,
                               [](const TColInfo& a, std::int32_t c) { return a.Column < c; });
    // On a miss this is the place of the first higher column, so an Insert there keeps the order
    // and FSorted can stay true.
    Index = static_cast<std::size_t>(it - FList.begin());
    return it != FList.end() && it->Column == aItem;
}

void TColInfoList::AddRecord(const TColInfoRecord& aRecord) {
    if (aRecord.DataSize() < ColInfoMinRecordSize) throw EExcelException(ErrExcelInvalid);
    const TColInfoDat d = aRecord.D();
    if (d.FirstColumn > d.LastColumn || d.LastColumn > MaxColInfoColumn) throw EExcelException(ErrExcelInvalid);
    // A record for columns 2 to 4 becomes three entries with the same width, format and options.
    // The bounds were tested above, so the narrowing cast loses nothing.
    for (std::int32_t c = d.FirstColumn; c <= d.LastColumn; ++c)
        Add(TColInfo{static_cast<std::uint16_t>(c), d.Width, d.XF, d.Options});
}

void TColInfoList::CopyFrom(const TColInfoList& aColInfoList) {
    FList = aColInfoList.FList;
    FSorted = aColInfoList.FSorted;
}

// With a null DataStream nothing is written and just the size is returned. Equal entries for
// columns 3, 4, 5 and 7 give two records, 3-5 and 7, of 16 bytes each with their headers, so 32 in
// all.
std::int64_t TColInfoList::Walk(TXlsStream* DataStream, const TXlsCellRange& CellRange) {
    if (!FSorted) Sort();
    auto inRange = [&](const TColInfo& c) { return c.Column >= CellRange.Left && c.Column <= CellRange.Right; };
    std::int64_t size = 0;
    std::size_t i = 0;
    while (i < FList.size()) {
        if (!inRange(FList[i])) {
            ++i;
            continue;
        }
        const TColInfo& first = FList[i];
        std::size_t j = i + 1;
        // A run ends at a gap, at a differing entry or at the edge of the range. A second entry
        // for the same column also ends it, as its column is not one higher.
        while (j < FList.size() && inRange(FList[j]) && FList[j].IsEqual(first) &&
               FList[j].Column == FList[j - 1].Column + 1)
            ++j;
        if (first.Column > MaxRecordColumn) break;
        const std::uint16_t lastCol =
            static_cast<std::uint16_t>(std::min<std::int32_t>(FList[j - 1].Column, MaxColInfoColumn));
        if (DataStream) {
            DataStream->Write16(xlr_COLINFO);
            DataStream->Write16(ColInfoRecordSize);
            DataStream->Write16(first.Column);
            DataStream->Write16(lastCol);
            DataStream->Write16(first.Width);
            DataStream->Write16(first.XF);
            DataStream->Write16(first.Options);
            DataStream->Write16(0);
        }
        size += 4 + ColInfoRecordSize;
        i = j;
    }
    return size;
}

void TColInfoList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) {
    Walk(&DataStream, CellRange);
}

std::int64_t TColInfoList::TotalRangeSize(const TXlsCellRange& CellRange) { return Walk(nullptr, CellRange); }

// An empty list gives level 0.
void TColInfoList::CalcGuts(TGutsRecord& Guts) const {
    std::int32_t level = 0;
    for (const TColInfo& c : FList) level = std::max(level, c.GetColOutlineLevel());
    Guts.SetColLevel(level);
}

void TColInfoList::ArrangeInsertCols(std::int32_t DestCol, std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    if (SheetInfo.FormulaSheet != SheetInfo.InsSheet) return;
    if (!FSorted) Sort();
    // Going from the end lets an erase shift just those entries already handled, and the sorted
    // order lets the loop stop at the first column before DestCol. Inserting 3 columns moves 253
    // to 256, which is kept, while 254 would become 257 and is dropped.
    for (std::size_t i = FList.size(); i-- > 0;) {
        if (FList[i].Column < DestCol) break;
        const std::int32_t moved = FList[i].Column + aColCount;
        if (moved > MaxColInfoColumn) {
            // Pushed off the sheet: the column no longer exists.
            FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        FList[i].Column = static_cast<std::uint16_t>(moved);
    }
}

void TColInfoList::DeleteCols(std::int32_t aCol, std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    if (SheetInfo.FormulaSheet != SheetInfo.InsSheet || aColCount <= 0) return;
    // The erase must come first: deleting 2 columns at 3 drops 3 and 4, then 5 becomes 3. Moved
    // first, that entry would fall into the range to be erased.
    std::erase_if(FList, [&](const TColInfo& c) { return c.Column >= aCol && c.Column < aCol + aColCount; });
    for (TColInfo& c : FList)
        if (c.Column >= aCol + aColCount) c.Column = static_cast<std::uint16_t>(c.Column - aColCount);
}

void TColInfoList::CopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aColCount,
                            const TSheetInfo&) {
    const std::int32_t w = LastCol - FirstCol + 1;
    if (!FSorted) Sort();
    for (std::int32_t k = 0; k < aColCount; ++k) {
        std::size_t i = 0;
        while (i < FList.size()) {
            // Taken by value, because the Insert below may reallocate the list.
            const TColInfo src = FList[i];
            if (src.Column > LastCol) break;
            if (src.Column < FirstCol) {
                ++i;
                continue;
            }
            // Copy k lands k widths further on: columns 2 to 3 copied twice to 5 give 5 and 6,
            // then 7 and 8.
            const std::int32_t target = src.Column + DestCol + k * w - FirstCol;
            if (target >= 0 && target <= MaxColInfoColumn && target != src.Column) {
                std::size_t at = 0;
                TColInfo entry = src;
                entry.Column = static_cast<std::uint16_t>(target);
                if (Find(target, at)) {
                    FList[at] = entry;
                } else {
                    Insert(at, entry);
                    // An entry inserted at or before i pushes the source one place up; the extra
                    // step keeps it from being read again.
                    if (at <= i) ++i;
                }
            }
            ++i;
        }
    }
}

}  // namespace qor
