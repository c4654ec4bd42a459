/*
 * Encodes and decodes hyperlink records and keeps a sheet's links in step with row and column
 * changes. A link record is a fixed part (cell range, GUID, flags) followed by optional parts that
 * carry no tag of their own, so SetProperties and GetProperties must handle them in the same
 * order, guided by the flags word. The hint text is held in a separate screen tip record owned by
 * the link, which is written directly after it. The list copies, shifts, trims and saves links by
 * comparing their inclusive cell ranges with a given range.
 */
#include "spreadsheet/records/HyperLinks.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

// Copied to byte 8 of each record made by CreateNew; GetProperties does not compare it.
constexpr std::uint8_t StdLinkGuid[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
// Written before the URL text and compared on reading, so that it selects the URL branch there.
constexpr std::uint8_t URLMonikerGuid[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                             0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::uint8_t FileMonikerGuid[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bits of the flags word at byte 28. They tell the reader which optional parts are present, so a
// part written without its bit would shift the reading of what follows.
constexpr std::uint32_t hlHasMoniker = 0x01;
constexpr std::uint32_t hlAbsolute = 0x02;
// Two bits, written together; the reader takes a description as present only when both are set.
constexpr std::uint32_t hlDescription = 0x14;
constexpr std::uint32_t hlTextMark = 0x08;
// This bit and hlTime are tested on reading but not set by SetProperties.
constexpr std::uint32_t hlGuid = 0x20;
constexpr std::uint32_t hlTime = 0x40;
constexpr std::uint32_t hlFrame = 0x80;
constexpr std::uint32_t hlStringMoniker = 0x100;
// One leading step up in a relative path, three units long; the file branch stores a count of
// these in place of the text.
constexpr char16_t ParentLevel[] = u"..\\";

// Appends the low byte first, whatever the byte order of the machine: 0x1234 becomes 34 12.
void Put16(TRecordData& d, std::uint16_t v) {
    d.push_back(static_cast<std::uint8_t>(v));
    d.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low word goes first, so the four bytes are little-endian too.
void Put32(TRecordData& d, std::uint32_t v) {
    Put16(d, static_cast<std::uint16_t>(v));
    Put16(d, static_cast<std::uint16_t>(v >> 16));
}
void PutUnits(TRecordData& d, std::u16string_view s) {
    for (char16_t c : s) Put16(d, c);
}
// Count of units with the null, the units, the null.
void PutHLinkString(TRecordData& d, std::u16string_view s) {
    // The count includes the null: "abc" stores 4, then four units, 12 bytes in all.
    Put32(d, static_cast<std::uint32_t>(s.size() + 1));
    PutUnits(d, s);
    Put16(d, 0);
}
// Stored counts include the null, so strings read by count must be cut here; text without a null
// is returned whole.
std::u16string CutAtNull(std::u16string s) {
    const auto p = s.find(u'\0');
    if (p != std::u16string::npos) s.resize(p);
    return s;
}

// Reads fields of the record's data without passing its end.
class TLinkReader {
public:
    TLinkReader(const std::uint8_t* d, std::size_t size, std::size_t pos) : FD(d), FSize(size), FPos(pos) {}
    void Need(std::size_t n) const {
        // n is compared with FSize first because FSize - n is unsigned and would wrap to a huge
        // value for a larger n.
        if (n > FSize || FPos > FSize - n) throw EExcelException(ErrReadingRecord);
    }
    std::uint16_t U16() {
        Need(2);
        FPos += 2;
        return GetWord(FD, FPos - 2);
    }
    std::uint32_t U32() {
        Need(4);
        FPos += 4;
        return GetCardinal(FD, FPos - 4);
    }
    std::u16string Units(std::size_t n) {
        // Rejects a huge count before 2 * n is formed, which could wrap where size_t has 32 bits,
        // and before the string is allocated.
        if (n > FSize) throw EExcelException(ErrReadingRecord);
        Need(2 * n);
        std::u16string s(n, u'\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = GetWord(FD, FPos + 2 * i);
        FPos += 2 * n;
        return s;
    }
    std::u16string HLinkString() { return CutAtNull(Units(U32())); }
    // Only peeks: the position stays, so several GUIDs can be tried and the caller must skip the
    // 16 bytes after a match. With fewer than 16 bytes left the answer is false, not an exception.
    bool GuidIs(const std::uint8_t* g) const { return FPos + 16 <= FSize && std::memcmp(FD + FPos, g, 16) == 0; }
    void Skip(std::size_t n) {
        Need(n);
        FPos += n;
    }
    const std::uint8_t* Here() const { return FD + FPos; }

private:
    const std::uint8_t* FD;
    std::size_t FSize;
    std::size_t FPos;
};

}  // namespace

// ---- TScreenTipRecord ----

std::unique_ptr<TScreenTipRecord> TScreenTipRecord::CreateNew(std::u16string_view aDescription) {
    // The ten zero bytes are the header that must exist before the id is written into it; the
    // range in bytes 2 to 9 stays zero until SetBounds fills it.
    auto r = std::make_unique<TScreenTipRecord>(xlr_HLINKTOOLTIP, TRecordData(10, 0));
    SetWord(r->Data(), 0, xlr_HLINKTOOLTIP);
    r->SetText(aDescription);
    return r;
}

std::u16string TScreenTipRecord::Text() const {
    std::u16string s;
    // Text starts after the ten-byte header; the p + 1 test leaves out an odd last byte.
    for (std::size_t p = 10; p + 1 < DataSize(); p += 2) s += static_cast<char16_t>(GetWord(Data(), p));
    return CutAtNull(std::move(s));
}

void TScreenTipRecord::SetText(std::u16string_view aText) {
    // Keeps the header with its id and range and replaces only the text; a shorter header is
    // padded with zeros.
    TRecordData d(Data(), Data() + std::min<std::size_t>(10, DataSize()));
    d.resize(10, 0);
    // Longer text is cut without an error. The 12 bytes held back are the ten of the header and
    // the two of the closing null.
    PutUnits(d, aText.substr(0, (MaxRecordDataSize - 12) / 2));
    Put16(d, 0);
    SetData(std::move(d));
}

void TScreenTipRecord::SetBounds(const TXlsCellRange& r) {
    // Word 0 holds the record id, so the bounds start at byte 2, rows before columns.
    SetWord(Data(), 2, static_cast<std::uint16_t>(r.Top));
    SetWord(Data(), 4, static_cast<std::uint16_t>(r.Bottom));
    SetWord(Data(), 6, static_cast<std::uint16_t>(r.Left));
    SetWord(Data(), 8, static_cast<std::uint16_t>(r.Right));
}

// ---- THLinkRecord ----

THLinkRecord::THLinkRecord(std::uint16_t aId, TRecordData aData) : TBaseRecord(aId, std::move(aData)) {
    // The range and flags are later read at fixed offsets with no further check, so a shorter
    // record must not get past this point.
    if (DataSize() < HLinkFixedSize) RaiseExcel(ErrInvalidRecordId, aId);
}

std::unique_ptr<THLinkRecord> THLinkRecord::CreateNew(const TXlsCellRange& CellRange, const THyperLink& HLink) {
    // The zero fill gives the range and flags a defined value until the two setters below write
    // them.
    TRecordData d(HLinkFixedSize, 0);
    std::memcpy(d.data() + 8, StdLinkGuid, 16);
    SetCardinal(d.data(), 24, 2);
    auto r = std::make_unique<THLinkRecord>(xlr_HLINK, std::move(d));
    r->SetCellRange(CellRange);
    r->SetProperties(HLink);
    return r;
}

void THLinkRecord::SetCellRange(const TXlsCellRange& CellRange) {
    SetWord(Data(), 0, static_cast<std::uint16_t>(CellRange.Top));
    SetWord(Data(), 2, static_cast<std::uint16_t>(CellRange.Bottom));
    SetWord(Data(), 4, static_cast<std::uint16_t>(CellRange.Left));
    SetWord(Data(), 6, static_cast<std::uint16_t>(CellRange.Right));
}

// Rebuilds the variable part from scratch behind a copy of the fixed part, so the cell range and
// GUID survive a change of properties. The flags are collected along the way and stored last.
void THLinkRecord::SetProperties(const THyperLink& value) {
    TRecordData d(Data(), Data() + HLinkFixedSize);
    std::uint32_t flags = 0;
    if (!value.Description.empty()) {
        PutHLinkString(d, value.Description);
        flags |= hlDescription;
    }
    if (!value.TargetFrame.empty()) {
        PutHLinkString(d, value.TargetFrame);
        flags |= hlFrame;
    }
    switch (value.LinkType) {
        case THyperLinkType::hl_URL:
            flags |= hlHasMoniker | hlAbsolute;
            d.insert(d.end(), URLMonikerGuid, URLMonikerGuid + 16);
            // This length is in bytes, unlike the unit count of PutHLinkString: "abc" gives 2 * (3
            // + 1) = 8, which the reader halves again.
            Put32(d, static_cast<std::uint32_t>(2 * (value.Text.size() + 1)));
            PutUnits(d, value.Text);
            Put16(d, 0);
            break;
        case THyperLinkType::hl_LocalFile: {
            flags |= hlHasMoniker;
            d.insert(d.end(), FileMonikerGuid, FileMonikerGuid + 16);
            std::u16string_view path = value.Text;
            std::uint16_t levels = 0;
            // Moves leading parent steps into the counter: "..\..\a.xls" gives levels 2 and path
            // "a.xls". Steps further inside the path stay in the text.
            while (path.substr(0, 3) == ParentLevel) {
                ++levels;
                path.remove_prefix(3);
            }
            Put16(d, levels);
            Put32(d, static_cast<std::uint32_t>(path.size() + 1));
            bool wide = false;
            for (char16_t c : path) {
                // The 8-bit path can hold only units up to 255; others become '?', and wide then
                // makes the exact path follow in 16-bit form.
                d.push_back(c > 255 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(c));
                wide = wide || c > 255;
            }
            d.push_back(0);
            Put16(d, 0xFFFF);
            Put16(d, 0xDEAD);
            d.insert(d.end(), 20, 0);
            if (!wide) {
                // A zero size tells the reader that no 16-bit path follows and the 8-bit one is
                // complete.
                Put32(d, 0);
            } else {
                // The outer size counts the 4-byte length, the 2-byte word and the units; the
                // inner length counts the units alone. A path of 5 units gives 16 and 10. No null
                // is written here.
                Put32(d, static_cast<std::uint32_t>(6 + 2 * path.size()));
                Put32(d, static_cast<std::uint32_t>(2 * path.size()));
                Put16(d, 3);
                PutUnits(d, path);
            }
            break;
        }
        case THyperLinkType::hl_UNC:
            flags |= hlHasMoniker | hlAbsolute | hlStringMoniker;
            PutHLinkString(d, value.Text);
            break;
        case THyperLinkType::hl_CurrentWorkbook:
            // A link within the workbook has no moniker; its target is carried by the text mark
            // below.
            break;
    }
    if (!value.TextMark.empty()) {
        PutHLinkString(d, value.TextMark);
        flags |= hlTextMark;
    }
    // Checked before SetData and before the hint is touched, so a link that is too long does not
    // leave the record half changed.
    if (d.size() > MaxRecordDataSize)
        RaiseExcel(ErrTooManyEntries, static_cast<std::int64_t>(d.size()),
                   static_cast<std::int64_t>(MaxRecordDataSize));
    SetCardinal(d.data(), 28, flags);
    SetData(std::move(d));
    // An empty hint drops the tip record, so none is saved; an existing one is reused, which keeps
    // its header.
    if (value.Hint.empty())
        FHint.reset();
    else if (FHint)
        FHint->SetText(value.Hint);
    else
        FHint = TScreenTipRecord::CreateNew(value.Hint);
}

// Reads the parts in the order SetProperties writes them, each read moving the shared position on.
// Data that ends too early raises an exception from the reader.
THyperLink THLinkRecord::GetProperties() const {
    THyperLink r;
    const std::uint32_t flags = GetCardinal(Data(), 28);
    TLinkReader rd(Data(), DataSize(), HLinkFixedSize);
    if ((flags & hlDescription) == hlDescription) r.Description = rd.HLinkString();
    if (flags & hlFrame) r.TargetFrame = rd.HLinkString();
    // With either of these bits set, only the description and frame are decoded, and the link is
    // returned as hl_CurrentWorkbook with its hint.
    const bool plain = (flags & (hlGuid | hlTime)) == 0;
    if (plain && (flags & hlHasMoniker) && (flags & hlAbsolute) && !(flags & hlStringMoniker) &&
        rd.GuidIs(URLMonikerGuid)) {
        rd.Skip(16);
        const std::uint32_t bytes = rd.U32();
        r.LinkType = THyperLinkType::hl_URL;
        r.Text = CutAtNull(rd.Units(bytes / 2));
    } else if (plain && (flags & hlHasMoniker) && !(flags & hlStringMoniker) && rd.GuidIs(FileMonikerGuid)) {
        rd.Skip(16);
        const std::uint16_t levels = rd.U16();
        const std::uint32_t len8 = rd.U32();
        // Here() gives a raw pointer without a check, so the whole length must be verified before
        // the loop reads through it.
        rd.Need(len8);
        std::u16string path8;
        for (std::uint32_t i = 0; i < len8; ++i) path8 += static_cast<char16_t>(rd.Here()[i]);
        rd.Skip(len8);
        rd.Skip(24);  // 0xFFFF, 0xDEAD and 20 reserved bytes
        const std::uint32_t uniSize = rd.U32();
        std::u16string path = CutAtNull(path8);
        // The 16-bit path, when present, replaces the 8-bit one, in which units above 255 were
        // lost.
        if (uniSize != 0) {
            const std::uint32_t bytes = rd.U32();
            rd.U16();
            path = rd.Units(bytes / 2);
        }
        r.LinkType = THyperLinkType::hl_LocalFile;
        // Puts back the parent steps that were stored as a count: levels 2 and "a.xls" give
        // "..\..\a.xls".
        for (std::uint16_t i = 0; i < levels; ++i) r.Text += ParentLevel;
        r.Text += path;
    } else if (plain && (flags & hlHasMoniker) && (flags & hlAbsolute) && (flags & hlStringMoniker)) {
        r.LinkType = THyperLinkType::hl_UNC;
        r.Text = rd.HLinkString();
    } else {
        r.LinkType = THyperLinkType::hl_CurrentWorkbook;
        if (!plain) {
            // Links with a GUID or a time are not decoded past the moniker.
            r.Hint = FHint ? FHint->Text() : std::u16string();
            return r;
        }
    }
    if (flags & hlTextMark) r.TextMark = rd.HLinkString();
    r.Hint = FHint ? FHint->Text() : std::u16string();
    return r;
}

// Shifts the link for inserted rows or columns. Rows move only if the link lies within the columns
// of the range, and columns only if it lies within its rows. Nothing happens unless the change is
// on the sheet this link belongs to.
void THLinkRecord::ArrangeInsertRange(const TXlsCellRange& CellRange, std::int32_t aRowCount, std::int32_t aColCount,
                                      const TSheetInfo& SheetInfo) {
    if (SheetInfo.InsSheet < 0 || SheetInfo.InsSheet != SheetInfo.FormulaSheet) return;
    auto move = [](std::int32_t v, std::int32_t from, std::int32_t n, std::int32_t max) {
        // Each bound is moved on its own, so a link that starts before the insert point and ends
        // at or after it grows. With rows 4 to 5 inserted 3 times, n is 6 and a link on rows 2 to
        // 6 becomes 2 to 12.
        if (v < from) return v;
        const std::int32_t r = v + n;
        if (r < 0 || r > max) RaiseExcel(ErrTooManyEntries, r, max);
        return r;
    };
    if (aRowCount != 0 && FirstCol() >= CellRange.Left && LastCol() <= CellRange.Right) {
        const std::int32_t n = aRowCount * (CellRange.Bottom - CellRange.Top + 1);
        // Both new bounds are computed before either is stored, so a limit error on the second
        // does not leave the rows half moved.
        const std::int32_t r1 = move(FirstRow(), CellRange.Top, n, MaxRecordRow);
        const std::int32_t r2 = move(LastRow(), CellRange.Top, n, MaxRecordRow);
        SetWord(Data(), 0, static_cast<std::uint16_t>(r1));
        SetWord(Data(), 2, static_cast<std::uint16_t>(r2));
    }
    if (aColCount != 0 && FirstRow() >= CellRange.Top && LastRow() <= CellRange.Bottom) {
        const std::int32_t n = aColCount * (CellRange.Right - CellRange.Left + 1);
        const std::int32_t c1 = move(FirstCol(), CellRange.Left, n, MaxRecordColumn);
        const std::int32_t c2 = move(LastCol(), CellRange.Left, n, MaxRecordColumn);
        SetWord(Data(), 4, static_cast<std::uint16_t>(c1));
        SetWord(Data(), 6, static_cast<std::uint16_t>(c2));
    }
}

THLinkRecord& THLinkRecord::Offset(std::int32_t DeltaRow, std::int32_t DeltaCol) {
    SetCellRange(OffsetCellRange(GetCellRange(), DeltaRow, DeltaCol));
    return *this;
}

void THLinkRecord::SaveToStream(TXlsStream& Workbook) const {
    TBaseRecord::SaveToStream(Workbook);
    if (FHint) {
        // The tip has its own copy of the range, which is refreshed only here; moving the link
        // does not update it.
        FHint->SetBounds(GetCellRange());
        FHint->SaveToStream(Workbook);
    }
}

// Must count the same records as SaveToStream writes, the tip included.
std::int64_t THLinkRecord::TotalSize() const { return TBaseRecord::TotalSize() + (FHint ? FHint->TotalSize() : 0); }

std::int64_t THLinkRecord::TotalSizeNoHeaders() const {
    return TBaseRecord::TotalSizeNoHeaders() + (FHint ? FHint->TotalSizeNoHeaders() : 0);
}

// True when the two ranges share at least one cell; all bounds are inclusive, so touching at a
// single row and column counts.
bool THLinkRecord::Meets(const TXlsCellRange& r) const {
    return FirstRow() <= r.Bottom && LastRow() >= r.Top && FirstCol() <= r.Right && LastCol() >= r.Left;
}

void THLinkRecord::AdoptFollower(std::unique_ptr<TBaseRecord> aFollower) {
    // Ten bytes is the tip's header, which SetBounds later writes to without checking the size.
    if (!aFollower || aFollower->DataSize() < 10) throw EExcelException(ErrExcelInvalid);
    if (auto* tip = dynamic_cast<TScreenTipRecord*>(aFollower.get())) {
        (void)aFollower.release();  // ownership moves to the typed pointer
        FHint.reset(tip);
    } else {
        // A follower of another class is rebuilt as a tip from its id and bytes, so FHint can be
        // used as one throughout.
        FHint = std::make_unique<TScreenTipRecord>(aFollower->Id(), aFollower->DataBytes());
    }
}

std::unique_ptr<TBaseRecord> THLinkRecord::DoCopyTo() const {
    // Through the base copy, so the CONTINUE chains come along and the copy
    // writes the same bytes.
    std::unique_ptr<TBaseRecord> r = TBaseRecord::DoCopyTo();
    // The tip is owned by a single link, so the copy needs its own; sharing the pointer would free
    // it twice.
    if (FHint) static_cast<THLinkRecord&>(*r).FHint.reset(static_cast<TScreenTipRecord*>(FHint->CopyTo().release()));
    return r;
}

// ---- THLinkList ----

void THLinkList::Sort() {
    // Orders by first row, then first column; links starting at the same cell keep their order in
    // the list.
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        return a->FirstRow() != b->FirstRow() ? a->FirstRow() < b->FirstRow() : a->FirstCol() < b->FirstCol();
    });
    FSorted = true;
}

void THLinkList::CopyFrom(const THLinkList& aHLinkList) {
    for (const auto& l : aHLinkList.FList)
        Add(std::unique_ptr<THLinkRecord>(static_cast<THLinkRecord*>(l->CopyTo().release())));
}

void THLinkList::CopyObjectsFrom(const THLinkList* aHLinkList, const TXlsCellRange& CopyRange, std::int32_t RowOfs,
                                 std::int32_t ColOfs) {
    if (!aHLinkList) return;
    // The count is taken before the loop so that copies added when source and target are the same
    // list are not copied again.
    const std::size_t n = aHLinkList->FList.size();
    for (std::size_t i = 0; i < n; ++i) {
        const THLinkRecord& l = *aHLinkList->FList[i];
        // Only links wholly inside the range are copied; one that merely reaches into it is left
        // out.
        if (l.FirstRow() >= CopyRange.Top && l.LastRow() <= CopyRange.Bottom && l.FirstCol() >= CopyRange.Left &&
            l.LastCol() <= CopyRange.Right) {
            auto copy = std::unique_ptr<THLinkRecord>(static_cast<THLinkRecord*>(l.CopyTo().release()));
            copy->Offset(RowOfs, ColOfs);
            Add(std::move(copy));
        }
    }
}

void THLinkList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) {
    if (!FSorted) Sort();
    for (const auto& l : FList)
        if (l->Meets(CellRange)) l->SaveToStream(DataStream);
}

// Uses the same test as SaveRangeToStream, so the size agrees with the links written there.
std::int64_t THLinkList::TotalRangeSize(const TXlsCellRange& CellRange) const {
    std::int64_t size = 0;
    for (const auto& l : FList)
        if (l->Meets(CellRange)) size += l->TotalSize();
    return size;
}

std::int32_t THLinkList::LastRow() const {
    // An empty list gives -1. Both bounds are compared, so a record with its rows reversed still
    // counts fully.
    std::int32_t last = -1;
    for (const auto& l : FList) last = std::max<std::int32_t>(last, std::max(l->FirstRow(), l->LastRow()));
    return last;
}

std::int32_t THLinkList::LastCol() const {
    std::int32_t last = -1;
    for (const auto& l : FList) last = std::max<std::int32_t>(last, std::max(l->FirstCol(), l->LastCol()));
    return last;
}

// First shifts the existing links to make room, then fills the room with copies of the links in
// the source range.
void THLinkList::InsertAndCopyRange(const TXlsCellRange& SourceRange, std::int32_t DestRow, std::int32_t DestCol,
                                    std::int32_t aRowCount, std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    const std::int32_t h = SourceRange.Bottom - SourceRange.Top + 1;
    const std::int32_t w = SourceRange.Right - SourceRange.Left + 1;
    const TXlsCellRange atDest = OffsetCellRange(SourceRange, DestRow - SourceRange.Top, DestCol - SourceRange.Left);
    for (auto& l : FList) l->ArrangeInsertRange(atDest, aRowCount, aColCount, SheetInfo);
    // The source itself may have been shifted by the insert, so its links must be looked up at the
    // new place. Source rows 5 to 6 inserted twice at row 3 now lie at 9 to 10.
    TXlsCellRange moved = SourceRange;
    if (moved.Top >= DestRow) moved = OffsetCellRange(moved, aRowCount * h, 0);
    if (moved.Left >= DestCol) moved = OffsetCellRange(moved, 0, aColCount * w);
    if (aRowCount <= 0 && aColCount <= 0) return;
    // Copies are appended to the same list; the fixed count keeps them from being copied in turn.
    const std::size_t existing = FList.size();
    for (std::size_t i = 0; i < existing; ++i) {
        const THLinkRecord& l = *FList[i];
        if (l.FirstRow() < moved.Top || l.LastRow() > moved.Bottom || l.FirstCol() < moved.Left ||
            l.LastCol() > moved.Right)
            continue;
        for (std::int32_t k = 0; k < aRowCount; ++k) {
            auto copy = std::unique_ptr<THLinkRecord>(static_cast<THLinkRecord*>(l.CopyTo().release()));
            // Offsets run from the shifted source. With moved.Top 9, DestRow 3 and h 2, the copies
            // move by -6 and -4 and land on rows 3 to 4 and 5 to 6.
            copy->Offset(DestRow + k * h - moved.Top, DestCol - moved.Left);
            Add(std::move(copy));
        }
        for (std::int32_t k = 0; k < aColCount; ++k) {
            auto copy = std::unique_ptr<THLinkRecord>(static_cast<THLinkRecord*>(l.CopyTo().release()));
            copy->Offset(DestRow - moved.Top, DestCol + k * w - moved.Left);
            Add(std::move(copy));
        }
    }
}

// Removes the links inside the deleted block, then trims or moves back those that reach past it.
void THLinkList::DeleteRange(const TXlsCellRange& CellRange, std::int32_t aRowCount, std::int32_t aColCount,
                             const TSheetInfo& SheetInfo) {
    const std::int32_t h = CellRange.Bottom - CellRange.Top + 1;
    const std::int32_t w = CellRange.Right - CellRange.Left + 1;
    TXlsCellRange block = CellRange;
    // The block covers all repetitions of the range: rows 4 to 5 with aRowCount 3 give rows 4 to
    // 9.
    if (aRowCount > 0) block.Bottom = CellRange.Top + aRowCount * h - 1;
    if (aColCount > 0) block.Right = CellRange.Left + aColCount * w - 1;
    // Links wholly inside the block go in one pass over the list.
    std::erase_if(FList, [&](const std::unique_ptr<THLinkRecord>& l) {
        return l->FirstRow() >= block.Top && l->LastRow() <= block.Bottom && l->FirstCol() >= block.Left &&
               l->LastCol() <= block.Right;
    });
    for (std::size_t i = FList.size(); i-- > 0;) {
        THLinkRecord& l = *FList[i];
        // A link reaching into the block keeps its part outside: bounds
        // inside the block are pulled to its first line before moving back.
        TXlsCellRange r = l.GetCellRange();
        // Rows close up only within the columns of the range, so a link that sticks out sideways
        // keeps its rows.
        if (aRowCount > 0 && r.Left >= CellRange.Left && r.Right <= CellRange.Right) {
            const std::int32_t n = block.Bottom - block.Top + 1;
            auto fix = [&](std::int32_t v) {
                if (v > block.Bottom) return v - n;
                return v >= block.Top ? block.Top : v;
            };
            r.Top = fix(r.Top);
            // A last row inside the block falls back to the row above it. Deleting rows 4 to 5
            // turns a link on rows 5 to 8 into 4 to 6, and one on rows 2 to 5 into 2 to 3.
            r.Bottom = std::max(r.Top, r.Bottom > block.Bottom ? r.Bottom - n : std::min(r.Bottom, block.Top - 1));
        }
        // The same trimming for columns, for links that lie within the rows of the range.
        if (aColCount > 0 && r.Top >= CellRange.Top && r.Bottom <= CellRange.Bottom) {
            const std::int32_t n = block.Right - block.Left + 1;
            auto fix = [&](std::int32_t v) {
                if (v > block.Right) return v - n;
                return v >= block.Left ? block.Left : v;
            };
            r.Left = fix(r.Left);
            r.Right = std::max(r.Left, r.Right > block.Right ? r.Right - n : std::min(r.Right, block.Left - 1));
        }
        if (SheetInfo.InsSheet >= 0 && SheetInfo.InsSheet == SheetInfo.FormulaSheet) l.SetCellRange(r);
    }
}

}  // namespace qor
