/*
 * Works out pages and offsets from three numbers, the total, the page size and the row offset,
 * without touching the grid. LastPage bounds the page check, Next and the block; pages count from
 * 0.
 */
#include "grid/Paging.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Exception.h"

namespace qor {

// 45 rows at 10 a page give (45 - 1) / 10 = 4, the fifth page; an empty grid gives 0, even at one
// row a page.
int64_t TGridPaging::LastPage() const { return FRowCount >= 1 ? std::max<int64_t>(0, (FTotal - 1) / FRowCount) : 0; }

int64_t TGridPaging::CurrentPage() const { return FRowCount >= 1 ? FOffset / FRowCount : 0; }

int64_t TGridPaging::RowsOnPage() const {
    if (FRowCount <= 0) return std::max<int64_t>(FTotal, 0);
    return std::clamp<int64_t>(FTotal - FOffset, 0, FRowCount);
}

int64_t TGridPaging::NextOffset() const {
    const int64_t next = FOffset + FRowCount;
    // From offset 37 of 45 rows at 10 a page, 47 is past the end, so the move lands on 40.
    if (FRowCount > 0 && next >= FTotal) return LastOffset();
    return next;
}

int64_t TGridPaging::PrevOffset() const { return FOffset < FRowCount ? 0 : FOffset - FRowCount; }

void TGridPaging::CheckPage(int64_t page) const {
    if (page < 0 || page > LastPage()) throw EConvertError("Page index out of bounds (" + std::to_string(page) + ")");
}

int64_t TGridPaging::PageOffset(int64_t page) const {
    CheckPage(page);
    return page * FRowCount;
}

TGridPaging::TBlock TGridPaging::Block(int64_t maxPages) const {
    // A block of fewer than one page would divide by zero.
    maxPages = std::max<int64_t>(maxPages, 1);
    TBlock block;
    block.First = CurrentPage() / maxPages * maxPages;
    block.Last = std::min(block.First + maxPages - 1, LastPage());
    block.HasBefore = block.First > 0;
    block.HasAfter = LastPage() >= block.First + maxPages;
    return block;
}

}  // namespace qor
