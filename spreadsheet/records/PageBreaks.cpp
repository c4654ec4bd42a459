/*
 * Keeps the manual breaks of one direction in a vector sorted by line and turns them into one
 * record and back. Additions and lookups go through Find, whose index on a miss is the place that
 * keeps the order. Row and column edits change the lines in place, and the size and save methods
 * share CountInRange, so the size reported matches the bytes written.
 */
#include "spreadsheet/records/PageBreaks.h"

#include "spreadsheet/file/Messages.h"

namespace qor {

template <bool H>
bool TPageBreakList<H>::Find(std::int32_t aItem, std::size_t& Index) const {
    std::size_t lo = 0, hi = FList.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (FList[mid].Line < aItem)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return lo < FList.size() && FList[lo].Line == aItem;
}

template <bool H>
void TPageBreakList<H>::AddRecord(const TPageBreakRecord<H>& aRecord) {
    if (aRecord.DataSize() < 2) throw EExcelException(ErrExcelInvalid);
    const std::size_t n = aRecord.Count();
    // Checked before the loop, since BreakData reads 6 bytes per break without a bounds test of
    // its own.
    if (2 + 6 * n > aRecord.DataSize()) throw EExcelException(ErrExcelInvalid);
    for (std::size_t i = 0; i < n; ++i) {
        const TBreakData b = aRecord.BreakData(i);
        std::size_t index = 0;
        if (!Find(b.Line, index)) FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), b);
    }
}

template <bool H>
void TPageBreakList<H>::AddBreak(std::int32_t aLine) {
    if (FList.size() >= MaxPageBreaks) throw EExcelException(ErrTooManyPageBreaks);
    if (aLine < 0 || aLine > LineLimit) RaiseExcel(ErrTooManyEntries, aLine, LineLimit);
    std::size_t index = 0;
    if (!Find(aLine, index))
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index),
                     TBreakData{static_cast<std::uint16_t>(aLine), 0, SpanLast});
}

template <bool H>
void TPageBreakList<H>::DeleteBreak(std::int32_t aLine) {
    std::size_t index = 0;
    if (Find(aLine, index)) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
}

template <bool H>
bool TPageBreakList<H>::HasPageBreak(std::int32_t aLine) const {
    std::size_t index = 0;
    return Find(aLine, index);
}

template <bool H>
void TPageBreakList<H>::InsertLines(std::int32_t DestLine, std::int32_t aCount) {
    // Going down from the last break tests the largest line first, so with a positive aCount an
    // overflow raises before a line has changed.
    for (std::size_t i = FList.size(); i-- > 0;) {
        if (FList[i].Line < DestLine) break;
        const std::int32_t moved = FList[i].Line + aCount;
        if (moved < 0 || moved > LineLimit) RaiseExcel(ErrTooManyEntries, moved, LineLimit);
        FList[i].Line = static_cast<std::uint16_t>(moved);
    }
}

template <bool H>
void TPageBreakList<H>::DeleteLines(std::int32_t DestLine, std::int32_t aCount) {
    // The deleted lines go before the rest move, or two breaks could share a line: deleting 3
    // lines at 5 drops 5 to 7, and 8 becomes 5.
    std::erase_if(FList, [&](const TBreakData& b) { return b.Line >= DestLine && b.Line < DestLine + aCount; });
    for (TBreakData& b : FList)
        if (b.Line >= DestLine + aCount) b.Line = static_cast<std::uint16_t>(b.Line - aCount);
}

template <bool H>
void TPageBreakList<H>::CopyFrom(const TPageBreakList* aBreakList) {
    if (!aBreakList) return;
    for (const TBreakData& b : aBreakList->FList) {
        std::size_t index = 0;
        if (!Find(b.Line, index)) FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), b);
    }
}

template <bool H>
std::size_t TPageBreakList<H>::CountInRange(const TXlsCellRange& CellRange) const {
    std::size_t n = 0;
    for (const TBreakData& b : FList)
        if (InRange(b, CellRange)) ++n;
    return n;
}

template <bool H>
void TPageBreakList<H>::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    const std::size_t n = CountInRange(CellRange);
    if (n == 0) return;
    DataStream.Write16(RecordId);
    DataStream.Write16(static_cast<std::uint16_t>(2 + 6 * n));
    DataStream.Write16(static_cast<std::uint16_t>(n));
    for (const TBreakData& b : FList) {
        if (!InRange(b, CellRange)) continue;
        DataStream.Write16(b.Line);
        DataStream.Write16(b.First);
        DataStream.Write16(b.Last);
    }
}

template <bool H>
std::int64_t TPageBreakList<H>::TotalRangeSize(const TXlsCellRange& CellRange) const {
    const std::size_t n = CountInRange(CellRange);
    // 4 bytes of record header, 2 of count and 6 per break: 3 breaks take 24.
    return n == 0 ? 0 : static_cast<std::int64_t>(6 + 6 * n);
}

template class TPageBreakList<true>;
template class TPageBreakList<false>;

}  // namespace qor
