#pragma once
// The hyperlinks of a worksheet: HLINK records over a rectangle of cells,
// each optionally followed by a screen tip (HLINKTOOLTIP). The record stays
// in its file form; a link's properties are decoded from it on demand and
// encoded into it when set.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"

namespace qor {

enum class THyperLinkType : std::uint8_t { hl_URL, hl_LocalFile, hl_UNC, hl_CurrentWorkbook };

struct THyperLink {
    THyperLinkType LinkType = THyperLinkType::hl_URL;
    std::u16string Description;
    std::u16string TargetFrame;
    std::u16string TextMark;
    std::u16string Text;
    std::u16string Hint;
    bool operator==(const THyperLink&) const = default;
};

// Bytes of an HLINK record before its optional parts.
inline constexpr std::size_t HLinkFixedSize = 32;

// The screen tip: its own id again, the bounds, the text and a null.
class TScreenTipRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    QOR_XLS_RECORD_CLASS(TScreenTipRecord)
    static std::unique_ptr<TScreenTipRecord> CreateNew(std::u16string_view aDescription);
    std::u16string Text() const;
    void SetText(std::u16string_view aText);
    void SetBounds(const TXlsCellRange& r);
};

class THLinkRecord : public TBaseRecord {
public:
    // A loaded link; fewer than 32 data bytes raise "Record with ID 0x%x is
    // invalid".
    THLinkRecord(std::uint16_t aId, TRecordData aData);
    QOR_XLS_RECORD_CLASS(THLinkRecord)
    static std::unique_ptr<THLinkRecord> CreateNew(const TXlsCellRange& CellRange, const THyperLink& HLink);

    // Takes the screen tip that followed it (a previous one is freed).
    void AddHint(std::unique_ptr<TScreenTipRecord> aHint) { FHint = std::move(aHint); }
    TScreenTipRecord* Hint() const { return FHint.get(); }

    std::int32_t FirstRow() const { return GetWord(Data(), 0); }
    std::int32_t LastRow() const { return GetWord(Data(), 2); }
    std::int32_t FirstCol() const { return GetWord(Data(), 4); }
    std::int32_t LastCol() const { return GetWord(Data(), 6); }
    std::uint16_t OptionFlags() const { return GetWord(Data(), 28); }

    // Decodes the link; a length reaching past the data raises "Error
    // reading record".
    THyperLink GetProperties() const;
    void SetProperties(const THyperLink& value);
    TXlsCellRange GetCellRange() const { return TXlsCellRange{FirstCol(), FirstRow(), LastCol(), LastRow()}; }
    void SetCellRange(const TXlsCellRange& CellRange);

    void ArrangeInsertRange(const TXlsCellRange& CellRange, std::int32_t aRowCount, std::int32_t aColCount,
                            const TSheetInfo& SheetInfo);
    THLinkRecord& Offset(std::int32_t DeltaRow, std::int32_t DeltaCol);

    void SaveToStream(TXlsStream& Workbook) const override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalSizeNoHeaders() const override;
    bool Meets(const TXlsCellRange& CellRange) const;

    bool AdoptsFollower(std::uint16_t aFollowerId) const override { return aFollowerId == xlr_HLINKTOOLTIP; }
    void AdoptFollower(std::unique_ptr<TBaseRecord> aFollower) override;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    std::unique_ptr<TScreenTipRecord> FHint;
};

class THLinkList {
public:
    std::size_t Count() const { return FList.size(); }
    THLinkRecord* operator[](std::size_t i) const { return FList.at(i).get(); }
    void Add(std::unique_ptr<THLinkRecord> aRecord) {
        FList.push_back(std::move(aRecord));
        FSorted = false;
    }
    void Insert(std::size_t Index, std::unique_ptr<THLinkRecord> aRecord) {
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(Index), std::move(aRecord));
        FSorted = false;
    }
    void Delete(std::size_t Index) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(Index)); }
    void Clear() { FList.clear(); }
    // By first row, then first column.
    void Sort();
    void CopyFrom(const THLinkList& aHLinkList);
    void CopyObjectsFrom(const THLinkList* aHLinkList, const TXlsCellRange& CopyRange, std::int32_t RowOfs,
                         std::int32_t ColOfs);

    void SaveToStream(TXlsStream& DataStream) { SaveRangeToStream(DataStream, FullCellRange); }
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange);
    std::int64_t TotalSize() const { return TotalRangeSize(FullCellRange); }
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const;

    void InsertAndCopyRange(const TXlsCellRange& SourceRange, std::int32_t DestRow, std::int32_t DestCol,
                            std::int32_t aRowCount, std::int32_t aColCount, const TSheetInfo& SheetInfo);
    void DeleteRange(const TXlsCellRange& CellRange, std::int32_t aRowCount, std::int32_t aColCount,
                     const TSheetInfo& SheetInfo);
    // The last row and column a link covers, or -1.
    std::int32_t LastRow() const;
    std::int32_t LastCol() const;

private:
    std::vector<std::unique_ptr<THLinkRecord>> FList;
    bool FSorted = true;
};

}  // namespace qor
