#pragma once
// Which pictures of a sheet start in which row: picture indexes by row, so
// that the file interface can reach a picture by (row, position in row).
#include <cstdint>
#include <memory>
#include <vector>

namespace qor {

// The picture indexes of one row.
class TCommentRowPos {
public:
    explicit TCommentRowPos(std::int32_t aRow) : Row(aRow) {}
    std::int32_t Row;
    std::size_t Count() const { return FItems.size(); }
    std::int32_t operator[](std::size_t i) const { return FItems[i]; }
    void Add(std::int32_t v) { FItems.push_back(v); }
    void Delete(std::size_t i) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i)); }
    std::vector<std::int32_t>& Items() { return FItems; }

private:
    std::vector<std::int32_t> FItems;
};

class TRowComments {
public:
    TRowComments() : FEmptySlot(-1) {}
    void Clear() { FRows.clear(); }
    // Appends a picture index to its row (made when missing).
    void Add(std::int32_t Row, std::int32_t PictureIndex);
    // The row's item, or an empty one for a row without pictures.
    const TCommentRowPos& RowItems(std::int32_t Row) const;
    // Bisection over the rows; Index is where the row is or would go.
    bool Find(std::int32_t Row, std::size_t& Index) const;
    // Takes the picture at Pos of the row out; every larger picture index
    // of every row moves down by one.
    void Delete(std::int32_t Row, std::size_t Pos);
    std::size_t Count() const { return FRows.size(); }

private:
    std::vector<std::unique_ptr<TCommentRowPos>> FRows;
    TCommentRowPos FEmptySlot;
};

}  // namespace qor
