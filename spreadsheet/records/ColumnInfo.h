#pragma once
// Width, default format, options and outline level of the columns of a
// worksheet. The file stores them as COLINFO records covering runs of
// columns; in memory each column has its own entry and runs are formed again
// when saving.
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

class TGutsRecord;

inline constexpr std::uint16_t xlr_COLINFO = 0x007D;
inline constexpr std::size_t ColInfoRecordSize = 12;
// Other writers leave out part of the reserved word (11 bytes) or all of it.
inline constexpr std::size_t ColInfoMinRecordSize = 10;
// Hidden flag of a column's options.
inline constexpr std::uint16_t ColInfoHidden = 0x0001;
// Entries may reach one past the last column (a copy may put one there);
// such an entry is never written.
inline constexpr std::int32_t MaxColInfoColumn = 256;

struct TColInfo {
    std::uint16_t Column = 0;
    std::uint16_t Width = 0;
    std::uint16_t XF = 0;
    std::uint16_t Options = 0;

    bool IsEqual(const TColInfo& o) const { return Width == o.Width && XF == o.XF && Options == o.Options; }
    std::int32_t GetColOutlineLevel() const { return (Options >> 8) & 7; }
    void SetColOutlineLevel(std::int32_t Level) {
        Options = static_cast<std::uint16_t>((Options & ~0x0700) | ((Level & 7) << 8));
    }
};

// The data of a COLINFO record (12 bytes; the reserved word may be short).
struct TColInfoDat {
    std::uint16_t FirstColumn = 0;
    std::uint16_t LastColumn = 0;
    std::uint16_t Width = 0;
    std::uint16_t XF = 0;
    std::uint16_t Options = 0;
    std::uint16_t Reserved = 0;
};

// A loaded COLINFO record; the list checks its size and bounds when it takes
// it.
class TColInfoRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TColInfoRecord)
    TColInfoDat D() const {
        const std::uint8_t* d = Data();
        const std::uint16_t reserved = DataSize() >= ColInfoRecordSize ? GetWord(d, 10) : 0;
        return TColInfoDat{GetWord(d, 0), GetWord(d, 2), GetWord(d, 4), GetWord(d, 6), GetWord(d, 8), reserved};
    }
};

class TColInfoList {
public:
    std::size_t Count() const { return FList.size(); }
    TColInfo& operator[](std::size_t i) { return FList.at(i); }
    const TColInfo& operator[](std::size_t i) const { return FList.at(i); }
    void Clear() { FList.clear(); }

    void Add(const TColInfo& aRecord) {
        FList.push_back(aRecord);
        FSorted = false;
    }
    void Insert(std::size_t Index, const TColInfo& aRecord) {
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(Index), aRecord);
    }
    void Delete(std::size_t Index) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(Index)); }
    void Sort();
    // Sorts first when needed; true with the entry of column aItem, else
    // false with the insertion place.
    bool Find(std::int32_t aItem, std::size_t& Index);
    // One entry per column of a loaded COLINFO record (appended unsorted).
    // A record shorter than 12 bytes, or whose run is reversed or passes the
    // sheet, raises "Error reading Excel records. File invalid".
    void AddRecord(const TColInfoRecord& aRecord);
    void CopyFrom(const TColInfoList& aColInfoList);

    void SaveToStream(TXlsStream& DataStream) { SaveRangeToStream(DataStream, FullCellRange); }
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange);
    std::int64_t TotalSize() { return TotalRangeSize(FullCellRange); }
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange);

    void CalcGuts(TGutsRecord& Guts) const;
    void ArrangeInsertCols(std::int32_t DestCol, std::int32_t aColCount, const TSheetInfo& SheetInfo);
    // The entries of the deleted columns go; later ones move back, so widths,
    // formats and hidden flags stay with their columns.
    void DeleteCols(std::int32_t aCol, std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void CopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aColCount,
                  const TSheetInfo& SheetInfo);

private:
    // One walk for writing and counting.
    std::int64_t Walk(TXlsStream* DataStream, const TXlsCellRange& CellRange);
    std::vector<TColInfo> FList;
    bool FSorted = true;
};

}  // namespace qor
