// The page arithmetic on its own, at the edges: empty grids, a last page
// that is full or holds one row, no page size, blocks of page numbers.
#include <gtest/gtest.h>

#include "grid/Paging.h"
#include "platform/rtl/Exception.h"

namespace qor {
namespace {

TEST(GridPaging, PagesAndMovesAtTheEdges) {
    struct Case {
        int64_t total, rowCount, offset;
        int64_t lastPage, currentPage, rowsOnPage, next, prev, last;
        bool hasPrev, hasNext, multi;
    };
    const Case cases[] = {
        // total rowCount offset | last cur rows next prev lastOff | prev next multi
        {0, 10, 0, 0, 0, 0, 0, 0, 0, false, false, false},
        {10, 10, 0, 0, 0, 10, 0, 0, 0, false, false, false},   // exactly one full page
        {11, 10, 0, 1, 0, 10, 10, 0, 10, false, true, true},   // one row on the last page
        {11, 10, 10, 1, 1, 1, 10, 0, 10, true, false, true},   // Next stays on the last page
        {20, 10, 10, 1, 1, 10, 10, 0, 10, true, false, true},  // a full last page
        {25, 10, 5, 2, 0, 10, 15, 0, 20, true, true, true},    // an offset between pages
        {25, 1, 24, 24, 24, 1, 24, 23, 24, true, false, true},
        {25, 0, 0, 0, 0, 25, 0, 0, 0, false, true, false},  // no page size: one page
    };
    for (const Case& c : cases) {
        const TGridPaging p(c.total, c.rowCount, c.offset);
        SCOPED_TRACE(testing::Message() << c.total << "/" << c.rowCount << "@" << c.offset);
        EXPECT_EQ(p.LastPage(), c.lastPage);
        EXPECT_EQ(p.CurrentPage(), c.currentPage);
        EXPECT_EQ(p.RowsOnPage(), c.rowsOnPage);
        EXPECT_EQ(p.NextOffset(), c.next);
        EXPECT_EQ(p.PrevOffset(), c.prev);
        EXPECT_EQ(p.LastOffset(), c.last);
        EXPECT_EQ(p.HasPrev(), c.hasPrev);
        EXPECT_EQ(p.HasNext(), c.hasNext);
        EXPECT_EQ(p.MultiPage(), c.multi);
    }
}

TEST(GridPaging, PageOffsetRefusesPagesOutsideTheGrid) {
    const TGridPaging p(95, 10, 0);
    EXPECT_EQ(p.PageOffset(0), 0);
    EXPECT_EQ(p.PageOffset(9), 90);
    EXPECT_THROW(p.PageOffset(10), EConvertError);
    EXPECT_THROW(p.PageOffset(-1), EConvertError);
    EXPECT_THROW(TGridPaging(0, 10, 0).PageOffset(1), EConvertError);
    EXPECT_EQ(TGridPaging(0, 10, 0).PageOffset(0), 0) << "an empty grid still has its first page";
    // Large totals stay in 64 bits.
    const TGridPaging big(int64_t{INT32_MAX} * 2, 1000, 0);
    EXPECT_EQ(big.PageOffset(big.LastPage()), big.LastPage() * 1000);
    EXPECT_GT(big.LastOffset(), INT32_MAX);
}

TEST(GridPaging, BlocksOfPageNumbers) {
    struct Case {
        int64_t total, offset, maxPages;
        int64_t first, last;
        bool before, after;
    };
    const Case cases[] = {
        {100, 0, 3, 0, 2, false, true},     // pages 1-3 of 10
        {100, 20, 3, 0, 2, false, true},    // the block's last page
        {100, 30, 3, 3, 5, true, true},     // the next block
        {100, 90, 3, 9, 9, true, false},    // a short last block
        {90, 60, 3, 6, 8, true, false},     // a last block that is full
        {100, 50, 0, 5, 5, true, true},     // no block size: one page a block
        {100, 40, 20, 0, 9, false, false},  // everything in one block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << "@" << c.offset << " max " << c.maxPages);
        const TGridPaging::TBlock b = TGridPaging(c.total, 10, c.offset).Block(c.maxPages);
        EXPECT_EQ(b.First, c.first);
        EXPECT_EQ(b.Last, c.last);
        EXPECT_EQ(b.HasBefore, c.before);
        EXPECT_EQ(b.HasAfter, c.after);
    }
}

}  // namespace
}  // namespace qor
