/*
 * Sums data sizes as breaks are added, then tells, for the break FCurrentPos stands at, where its
 * header falls and what it holds; asking beyond the entries raises ErrInternal.
 */
#include "spreadsheet/records/BreakList.h"

#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

void CheckIndex(std::int64_t i, std::size_t count) {
    if (i < 0 || static_cast<std::size_t>(i) >= count) throw EExcelException(ErrInternal);
}

}  // namespace

void TBreakList::Add(std::int32_t aId, std::int32_t aSize) {
    const std::int64_t before = FEntries.empty() ? 0 : FEntries.back().AcumSize;
    FEntries.push_back({aId, aSize, before + aSize});
}

std::int64_t TBreakList::AcumSize() const {
    CheckIndex(FCurrentPos, FEntries.size());
    return FEntries[FCurrentPos].AcumSize + FZeroPos + 4 * static_cast<std::int64_t>(FCurrentPos);
}

std::int32_t TBreakList::CurrentId() const {
    CheckIndex(FCurrentPos, FEntries.size());
    return FEntries[FCurrentPos].Id;
}

std::int32_t TBreakList::CurrentSize() const {
    // Add got this size with the following break, so the last break has none and raises here.
    CheckIndex(static_cast<std::int64_t>(FCurrentPos) + 1, FEntries.size());
    return FEntries[FCurrentPos + 1].Size;
}

}  // namespace qor
