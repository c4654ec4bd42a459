/*
 * Keeps one entry per row, sorted by row number, so that lookup, insertion and removal all rest on
 * the same bisection.
 */
#include "spreadsheet/drawings/RowComments.h"

namespace qor {

bool TRowComments::Find(std::int32_t Row, std::size_t& Index) const {
    std::size_t lo = 0, hi = FRows.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (FRows[mid]->Row == Row) {
            Index = mid;
            return true;
        }
        if (FRows[mid]->Row < Row)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return false;
}

void TRowComments::Add(std::int32_t Row, std::int32_t PictureIndex) {
    std::size_t i = 0;
    // On a miss i is the first larger row, so inserting there keeps the order: 7 into rows 3, 9
    // goes to slot 1.
    if (!Find(Row, i))
        FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(i), std::make_unique<TCommentRowPos>(Row));
    FRows[i]->Add(PictureIndex);
}

const TCommentRowPos& TRowComments::RowItems(std::int32_t Row) const {
    std::size_t i = 0;
    return Find(Row, i) ? *FRows[i] : FEmptySlot;
}

void TRowComments::Delete(std::int32_t Row, std::size_t Pos) {
    std::size_t i = 0;
    if (!Find(Row, i) || Pos >= FRows[i]->Count()) return;
    const std::int32_t removed = (*FRows[i])[Pos];
    FRows[i]->Delete(Pos);
    // Indexes run across rows: taking 2 from {0, 2} and {1, 3} leaves {0} and {1, 2}. An emptied
    // row stays listed.
    for (auto& row : FRows)
        for (std::int32_t& v : row->Items())
            if (v > removed) --v;
}

}  // namespace qor
