#pragma once
// Where a long record written in one pass is cut into a record and its
// CONTINUE records: the writer adds one break per cut while it measures,
// then writes each record header when the stream reaches its break.
#include <cstdint>
#include <vector>

namespace qor {

class TBreakList {
public:
    explicit TBreakList(std::int32_t aZeroPos) : FZeroPos(aZeroPos) {}

    // A break for a record aId; aSize data bytes since the previous break.
    void Add(std::int32_t aId, std::int32_t aSize);
    void AddToZeroPos(std::int32_t Delta) { FZeroPos += Delta; }
    // Stream position of the current break: the data before it, the zero
    // position, and the 4-byte header of every earlier break.
    std::int64_t AcumSize() const;
    // Record id and data size of the record that begins at the current break.
    std::int32_t CurrentId() const;
    std::int32_t CurrentSize() const;
    void IncCurrent() { ++FCurrentPos; }

    std::int32_t CurrentPos() const { return FCurrentPos; }
    std::int32_t ZeroPos() const { return FZeroPos; }
    std::size_t Count() const { return FEntries.size(); }

private:
    struct TEntry {
        std::int32_t Id;
        std::int32_t Size;
        std::int64_t AcumSize;
    };
    std::vector<TEntry> FEntries;
    std::int32_t FCurrentPos = 0;
    std::int32_t FZeroPos;
};

}  // namespace qor
