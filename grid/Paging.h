#pragma once
// The grid's page arithmetic, apart from the grid: which page a row offset
// is on, where each pager move lands, which page numbers a pager block
// shows. All in 64 bits; callers clamp the offsets they store. A page size
// (RowCount) below 1 means one page of everything.

#include <cstdint>

namespace qor {

class TGridPaging {
public:
    TGridPaging(int64_t totalRows, int64_t rowCount, int64_t rowOffset)
        : FTotal(totalRows), FRowCount(rowCount), FOffset(rowOffset) {}

    int64_t LastPage() const;
    int64_t CurrentPage() const;
    bool HasPrev() const { return FOffset > 0; }
    bool HasNext() const { return FOffset + FRowCount < FTotal; }
    bool MultiPage() const { return FRowCount >= 1 && LastPage() > 0; }
    // Rows on the current page that hold data.
    int64_t RowsOnPage() const;
    // The last row number (1-based) the page shows, for the record indicator.
    int64_t LastRowShown() const { return HasNext() ? FOffset + FRowCount : FTotal; }

    // Offsets the pager moves go to. Next goes no further than the start of
    // the last page; Prev no further back than 0.
    int64_t NextOffset() const;
    int64_t PrevOffset() const;
    int64_t LastOffset() const { return FRowCount > 0 ? FRowCount * LastPage() : 0; }
    // The offset of a page; raises EConvertError for a page outside 0..LastPage.
    int64_t PageOffset(int64_t page) const;
    void CheckPage(int64_t page) const;

    // The block of page numbers a page list shows around the current page,
    // MaxPages (at least 1) at a time: pages First..Last, with a "<" link
    // to the block before and a ">" link to the block after when there is one.
    struct TBlock {
        int64_t First = 0, Last = 0;
        bool HasBefore = false, HasAfter = false;
    };
    TBlock Block(int64_t maxPages) const;

private:
    int64_t FTotal, FRowCount, FOffset;
};

}  // namespace qor
