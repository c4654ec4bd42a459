#pragma once
// Manual page breaks of a worksheet: horizontal ones (before a row) and
// vertical ones (before a column). The two kinds differ only in their record
// id and limits, so one template serves both.
#include <cstdint>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

inline constexpr std::uint16_t xlr_HPAGEBREAKS = 0x001B;
inline constexpr std::uint16_t xlr_VPAGEBREAKS = 0x001A;
// A sheet holds at most this many manual breaks of one kind.
inline constexpr std::size_t MaxPageBreaks = 1026;

// One break: the line before which the page breaks and the span it covers.
struct TBreakData {
    std::uint16_t Line = 0;
    std::uint16_t First = 0;
    std::uint16_t Last = 0;
};

// A loaded HORIZONTALPAGEBREAKS or VERTICALPAGEBREAKS record: a count and
// that many breaks of 6 bytes. The list checks the count against the data
// when it takes the record.
template <bool Horizontal>
class TPageBreakRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TPageBreakRecord)
    std::size_t Count() const { return DataSize() < 2 ? 0 : GetWord(Data(), 0); }
    TBreakData BreakData(std::size_t index) const {
        const std::uint8_t* p = Data() + 2 + 6 * index;
        return TBreakData{GetWord(p, 0), GetWord(p, 2), GetWord(p, 4)};
    }
};

using THPageBreakRecord = TPageBreakRecord<true>;
using TVPageBreakRecord = TPageBreakRecord<false>;

template <bool Horizontal>
class TPageBreakList {
public:
    static constexpr std::uint16_t RecordId = Horizontal ? xlr_HPAGEBREAKS : xlr_VPAGEBREAKS;
    static constexpr std::int32_t LineLimit = Horizontal ? MaxRecordRow : MaxRecordColumn;
    static constexpr std::uint16_t SpanLast = Horizontal ? MaxRecordColumn : MaxRecordRow;

    std::size_t Count() const { return FList.size(); }
    const TBreakData& operator[](std::size_t i) const { return FList.at(i); }
    void Clear() { FList.clear(); }

    // Binary search by line; Index gets the match or the insertion place.
    bool Find(std::int32_t aItem, std::size_t& Index) const;
    // Takes the breaks of a loaded record, keeping one per line. A record
    // shorter than its count says raises "Error reading Excel records. File
    // invalid".
    void AddRecord(const TPageBreakRecord<Horizontal>& aRecord);
    // "Too many manual Page breaks for this sheet" with 1,026 or more.
    void AddBreak(std::int32_t aLine);
    void DeleteBreak(std::int32_t aLine);
    bool HasPageBreak(std::int32_t aLine) const;
    // Lines at or after DestLine move by aCount; a line past the sheet
    // raises "Too many entries for this kind of record (%d out of a maximum
    // of %d)".
    void InsertLines(std::int32_t DestLine, std::int32_t aCount);
    // Breaks in the deleted lines go; later ones move back.
    void DeleteLines(std::int32_t DestLine, std::int32_t aCount);
    void CopyFrom(const TPageBreakList* aBreakList);

    void SaveToStream(TXlsStream& DataStream) const { SaveRangeToStream(DataStream, FullCellRange); }
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const;
    std::int64_t TotalSize() const { return TotalRangeSize(FullCellRange); }
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const;

private:
    std::size_t CountInRange(const TXlsCellRange& CellRange) const;
    bool InRange(const TBreakData& b, const TXlsCellRange& r) const {
        return Horizontal ? b.Line >= r.Top && b.Line <= r.Bottom : b.Line >= r.Left && b.Line <= r.Right;
    }
    // Kept ordered by line at all times.
    std::vector<TBreakData> FList;
};

using THPageBreakList = TPageBreakList<true>;
using TVPageBreakList = TPageBreakList<false>;

extern template class TPageBreakList<true>;
extern template class TPageBreakList<false>;

}  // namespace qor
