/*
 * Holds records in owning lists that keep a running total of their sizes, and writes them out
 * whole or cut to a cell range. Changes to the slots go through Notify, which adjusts the total,
 * and then SlotsChanged, which gets the first index affected. After writing, the stream's advance
 * is compared with the size worked out for it. Cell and shared formula lists are sorted on demand
 * and searched by halves, while the row list uses the row number as the slot index and keeps null
 * slots for rows without a record.
 */
#include "spreadsheet/records/RecordLists.h"

#include <algorithm>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/OtherRecords.h"

namespace qor {

// Sizes are computed apart from the writing, so a record whose TotalSize disagrees with what it
// writes is caught here. The bytes are already in the stream when this raises.
void CheckWrittenSize(TXlsStream& DataStream, std::int64_t StartPos, std::int64_t Expected) {
    if (DataStream.Position() - StartPos != Expected) throw EExcelException(ErrInternal);
}

// ---- TSubListRecord (writes the list it stands for) ----

void TSubListRecord::SaveToStream(TXlsStream& Workbook) const {
    if (FSubList) FSubList->SaveToStream(Workbook);
}

// Reported apart from the record's own size: TBaseRecordList::SaveToStream adds it for its check,
// since the placeholder writes a whole other list in its place.
std::int64_t TSubListRecord::SubListSize() const { return FSubList ? FSubList->TotalSize() : 0; }

// ---- TBaseRecordList ----

TBaseRecordList::~TBaseRecordList() = default;

// Null items count as nothing. A record must have the same size when it leaves as the total holds
// for it, so code that changes a record's size inside the list has to report the difference with
// AdaptSize.
void TBaseRecordList::Notify(TBaseRecord* aRecord, bool Added) {
    if (!aRecord) return;
    const std::int64_t size = aRecord->TotalSize();
    FTotalSize += Added ? size : -size;
}

std::size_t TBaseRecordList::Add(std::unique_ptr<TBaseRecord> aRecord) {
    // The plain pointer is taken before the move empties aRecord, because Notify still has to ask
    // the record for its size.
    TBaseRecord* raw = aRecord.get();
    FList.push_back(std::move(aRecord));
    Notify(raw, true);
    SlotsChanged(FList.size() - 1);
    return FList.size() - 1;
}

void TBaseRecordList::Insert(std::size_t Index, std::unique_ptr<TBaseRecord> aRecord) {
    if (Index > FList.size()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    TBaseRecord* raw = aRecord.get();
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(Index), std::move(aRecord));
    Notify(raw, true);
    SlotsChanged(Index);
}

// Ownership passes to the caller, and the record's size leaves the total while the record is still
// alive. Delete uses this and drops the result.
std::unique_ptr<TBaseRecord> TBaseRecordList::Extract(std::size_t Index) {
    if (Index >= FList.size()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    std::unique_ptr<TBaseRecord> r = std::move(FList[Index]);
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(Index));
    Notify(r.get(), false);
    SlotsChanged(Index);
    return r;
}

void TBaseRecordList::Delete(std::size_t Index) { Extract(Index); }

void TBaseRecordList::InsertRange(std::size_t Index, std::vector<std::unique_ptr<TBaseRecord>> Records) {
    if (Index > FList.size()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    // Sizes are added before the move, after which the pointers in Records would be null and count
    // as nothing.
    for (const auto& r : Records) Notify(r.get(), true);
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(Index), std::make_move_iterator(Records.begin()),
                 std::make_move_iterator(Records.end()));
    SlotsChanged(Index);
}

void TBaseRecordList::DeleteRange(std::size_t Index, std::size_t aCount) {
    // Comparing aCount with the room after Index avoids the overflow that Index + aCount could
    // have.
    if (Index > FList.size() || aCount > FList.size() - Index)
        throw EListError("List index out of bounds (" + std::to_string(Index + aCount) + ")");
    // Out of the list before they are freed, as Delete does.
    std::vector<std::unique_ptr<TBaseRecord>> gone;
    gone.reserve(aCount);
    const auto first = FList.begin() + static_cast<std::ptrdiff_t>(Index);
    for (auto it = first; it != first + static_cast<std::ptrdiff_t>(aCount); ++it) {
        Notify(it->get(), false);
        gone.push_back(std::move(*it));
    }
    FList.erase(first, first + static_cast<std::ptrdiff_t>(aCount));
    SlotsChanged(Index);
}

void TBaseRecordList::SetItem(std::size_t Index, std::unique_ptr<TBaseRecord> aRecord) {
    if (Index >= FList.size()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    // The old record's size is taken off before it is freed. The slot is null until the new record
    // is stored, so the old one is gone before its successor is in place.
    std::unique_ptr<TBaseRecord> old = std::move(FList[Index]);
    Notify(old.get(), false);
    old.reset();
    TBaseRecord* raw = aRecord.get();
    FList[Index] = std::move(aRecord);
    Notify(raw, true);
    SlotsChanged(Index);
}

void TBaseRecordList::Clear() {
    for (auto& r : FList) Notify(r.get(), false);
    FList.clear();
    FTotalSize = 0;
    SlotsChanged(0);
}

void TBaseRecordList::CopyFrom(const TBaseRecordList* aBaseRecordList) {
    if (!aBaseRecordList) return;
    // Copy first, then append: copying a list into itself stays bounded.
    std::vector<std::unique_ptr<TBaseRecord>> copies;
    copies.reserve(aBaseRecordList->Count());
    for (const auto& r : aBaseRecordList->FList) copies.push_back(TBaseRecord::CopyTo(r.get()));
    for (auto& c : copies) Add(std::move(c));
}

void TBaseRecordList::SaveToStream(TXlsStream& DataStream) const {
    const std::int64_t start = DataStream.Position();
    // The list's size leaves out the lists its placeholders write.
    std::int64_t subLists = 0;
    for (const auto& r : FList)
        if (r) {
            r->SaveToStream(DataStream);
            subLists += r->SubListSize();
        }
    CheckWrittenSize(DataStream, start, GetTotalSize() + subLists);
}

// ---- TBaseRowColRecordList ----

std::size_t TBaseRowColRecordList::Add(std::unique_ptr<TBaseRowColRecord> aRecord) {
    // The new record goes to the end whatever its column, so the order is no longer known; the
    // next Find sorts again.
    FSorted = false;
    return TBaseRecordList::Add(std::move(aRecord));
}

// FSorted stays as it is, so on a sorted list Index must be a place that keeps column order, such
// as the one Find gives for a column that is absent.
void TBaseRowColRecordList::Insert(std::size_t Index, std::unique_ptr<TBaseRowColRecord> aRecord) {
    TBaseRecordList::Insert(Index, std::move(aRecord));
}

void TBaseRowColRecordList::Sort() {
    auto& l = List();
    // The stable sort keeps records of equal column in the order they were added. For two nulls
    // the comparison gives false, as a strict ordering requires.
    std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) {
        // Null items sort last.
        if (!a || !b) return a && !b;
        return static_cast<const TBaseRowColRecord&>(*a).Column() < static_cast<const TBaseRowColRecord&>(*b).Column();
    });
    FSorted = true;
}

// Returns whether a record of column aItem exists. Index is then the first such record, and
// otherwise the place where one can be inserted without breaking the order.
bool TBaseRowColRecordList::Find(std::int32_t aItem, std::size_t& Index) {
    if (!FSorted) Sort();
    // Rows are mostly filled left to right: a column past the last one
    // needs no search.
    const std::size_t n = Count();
    // Nulls sort last, so a null in the last slot rules out this shortcut and the search below
    // decides.
    if (n > 0 && (*this)[n - 1] && (*this)[n - 1]->Column() < aItem) {
        Index = n;
        return false;
    }
    // Most rows have no gaps: a column's cell is then as far from the first
    // cell as the column is from the first one's.
    if (n > 0 && (*this)[0]) {
        const std::int64_t guess = static_cast<std::int64_t>(aItem) - (*this)[0]->Column();
        // The column lies before the first cell, so its place is the front of the list.
        if (guess < 0) {
            Index = 0;
            return false;
        }
        if (static_cast<std::uint64_t>(guess) < n) {
            const std::size_t g = static_cast<std::size_t>(guess);
            const TBaseRowColRecord* r = (*this)[g];
            const TBaseRowColRecord* before = g > 0 ? (*this)[g - 1] : nullptr;
            // With columns 2, 3, 4, 7, column 4 gives guess 2 and is found at once, while column 7
            // gives guess 5, past the end, and goes to the search. The slot before must hold a
            // smaller column so that the first of equal ones is returned: with 0, 2, 2, guess 2
            // holds column 2, but slot 1 does too.
            if (r && r->Column() == aItem && (g == 0 || (before && before->Column() < aItem))) {
                Index = g;
                return true;
            }
        }
    }
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const TBaseRowColRecord* r = (*this)[mid];
        // Nulls count as greater than any column, which agrees with Sort placing them last.
        if (!r || r->Column() >= aItem)
            hi = mid;
        else
            lo = mid + 1;
    }
    Index = lo;
    // lo can equal the count, so the bound is tested before the slot is read.
    return lo < Count() && (*this)[lo] && (*this)[lo]->Column() == aItem;
}

void TBaseRowColRecordList::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                     std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    for (std::size_t i = 0; i < Count(); ++i)
        if (TBaseRowColRecord* r = (*this)[i]) {
            // A move can change a record's size, so it is measured before and after, and the
            // difference keeps the list's total true.
            const std::int64_t before = r->TotalSize();
            r->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
            AdaptSize(r->TotalSize() - before);
        }
}

void TBaseRowColRecordList::ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
    for (std::size_t i = 0; i < Count(); ++i)
        if (TBaseRowColRecord* r = (*this)[i]) {
            // As with an insert, the total follows a size change made by moving the copied
            // references.
            const std::int64_t before = r->TotalSize();
            r->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
            AdaptSize(r->TotalSize() - before);
        }
}

namespace {

bool InRange(const TBaseRowColRecord& r, const TXlsCellRange& range) {
    return r.Row() >= range.Top && r.Row() <= range.Bottom && r.Column() >= range.Left && r.Column() <= range.Right;
}

}  // namespace

void TBaseRowColRecordList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    const std::int64_t start = DataStream.Position();
    for (std::size_t i = 0; i < Count(); ++i)
        if (const TBaseRowColRecord* r = (*this)[i]; r && InRange(*r, CellRange)) r->SaveToStream(DataStream);
    // The expected size applies the same InRange test as the loop above, so both cover the same
    // records.
    CheckWrittenSize(DataStream, start, TotalRangeSize(CellRange, false));
}

std::int64_t TBaseRowColRecordList::TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const {
    std::int64_t size = 0;
    for (std::size_t i = 0; i < Count(); ++i)
        if (TBaseRowColRecord* r = (*this)[i]; r && InRange(*r, CellRange)) size += r->FixTotalSize(NeedsRecalc);
    return size;
}

// ---- TCellRecordList ----

std::int64_t TCellRecordList::Walk(TXlsStream* DataStream, const TXlsCellRange& CellRange, bool NeedsRecalc) const {
    const std::size_t n = Count();
    if (n == 0) return 0;
    const TCellRecord* first = (*this)[0];
    // Just the first cell's row is tested, so the list must hold cells of a single row.
    if (first && (first->Row() < CellRange.Top || first->Row() > CellRange.Bottom)) return 0;
    // Gives null after the last cell. The loops here rely on CanJoinNext refusing a null
    // neighbour, which ends a run at the end of the list.
    auto next = [&](std::size_t i) -> const TCellRecord* { return i + 1 < n ? (*this)[i + 1] : nullptr; };

    std::int64_t total = 0;
    std::size_t i = 0;
    while (i < n) {
        TCellRecord* r = (*this)[i];
        if (!r || r->Column() < CellRange.Left || r->Column() > CellRange.Right) {
            ++i;
            continue;
        }
        // CellRange.Right is passed along so that a run can stop at the range's edge even when the
        // next cell in the list could join.
        if (!r->CanJoinNext(next(i), CellRange.Right)) {
            if (DataStream) r->SaveToStream(*DataStream);
            total += r->FixTotalSize(NeedsRecalc);
            ++i;
            continue;
        }
        // A run: i .. last, each joining the one after it.
        std::size_t last = i + 1;
        while ((*this)[last]->CanJoinNext(next(last), CellRange.Right)) ++last;
        // A run of four cells counts one first part, two middle parts and one last part. The sum
        // is complete before writing starts, because SaveFirstMul is given the size of the whole
        // run.
        std::int64_t size = r->TotalSizeFirst();
        for (std::size_t k = i + 1; k < last; ++k) size += (*this)[k]->TotalSizeMid();
        size += (*this)[last]->TotalSizeLast();
        if (DataStream) {
            r->SaveFirstMul(*DataStream, size);
            for (std::size_t k = i + 1; k < last; ++k) (*this)[k]->SaveMidMul(*DataStream);
            (*this)[last]->SaveLastMul(*DataStream);
        }
        total += size;
        // The run's cells are all accounted for, so the walk goes on after its last one.
        i = last + 1;
    }
    return total;
}

// Goes through the range version so that neighbouring cells are joined here too; the base list
// would write them one by one.
void TCellRecordList::SaveToStream(TXlsStream& DataStream) const { SaveRangeToStream(DataStream, FullCellRange); }

void TCellRecordList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    const std::int64_t start = DataStream.Position();
    const std::int64_t size = Walk(&DataStream, CellRange, false);
    CheckWrittenSize(DataStream, start, size);
}

std::int64_t TCellRecordList::TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const {
    // A null stream makes Walk measure without writing.
    return Walk(nullptr, CellRange, NeedsRecalc);
}

// ---- TRowRecord ----

TRowRecord::TRowRecord(std::uint16_t aId, TRecordData aData) : TBaseRowColRecord(aId, std::move(aData)) {
    // The methods below read and write at fixed offsets with no check of their own, so data that
    // is too short is refused here.
    if (DataSize() < RowRecordSize) RaiseExcel(ErrInvalidRecordId, Id());
    // The word at 8 is cleared whatever the given data held there.
    SetWord(Data(), 8, 0);
}

std::unique_ptr<TRowRecord> TRowRecord::CreateStandard(std::uint16_t Row) {
    // Starting from zeros leaves the column bounds at 2 and 4 and the option byte at 12 empty; the
    // fields that need another value are set below.
    TRecordData d(RowRecordSize, 0);
    SetWord(d.data(), 0, Row);
    SetWord(d.data(), 6, StandardRowHeight);
    d[13] = 1;
    d[14] = StandardXF;
    return std::make_unique<TRowRecord>(xlr_ROW, std::move(d));
}

// The low 12 bits of the word are the format index, so a stored 0xF00F gives 0x000F. A row that is
// not marked as formatted answers StandardXF whatever its word holds.
std::uint16_t TRowRecord::XF() const { return IsFormatted() ? (GetWord(Data(), 14) & 0x0FFF) : StandardXF; }

void TRowRecord::SetXF(std::uint16_t v) {
    // The flags are set along with the index, since XF ignores the stored index in a row that
    // IsFormatted denies. The whole word is replaced, including the top four bits that XF masks
    // off.
    Data()[12] |= 0x80;
    Data()[13] |= 0x01;
    SetWord(Data(), 14, v);
}

void TRowRecord::Hide(bool value) {
    if (value)
        Data()[12] |= 0x20;
    else
        Data()[12] &= static_cast<std::uint8_t>(~0x20);
}

void TRowRecord::SetRowOutlineLevel(std::int32_t Level) {
    // The level takes the low three bits and the other flags stay: byte 0xA3 with level 2 becomes
    // 0xA2. A level above 7 is not limited but loses its higher bits, so 8 becomes 0.
    Data()[12] = static_cast<std::uint8_t>((Data()[12] & ~0x07) | (Level & 7));
}

void TRowRecord::SaveRangeToStream(TXlsStream& DataStream, std::int32_t aMinCol, std::int32_t aMaxCol) const {
    // Write a patched copy; the record itself keeps its columns.
    TRecordData d = DataBytes();
    // The bounds are only narrowed, and the upper one is stored as one past the last column: a row
    // with bounds 0 and 10 saved for columns 2 to 5 is written with 2 and 6. The size does not
    // change.
    if (MinCol() < aMinCol) SetWord(d.data(), 2, static_cast<std::uint16_t>(aMinCol));
    if (MaxCol() > aMaxCol + 1) SetWord(d.data(), 4, static_cast<std::uint16_t>(aMaxCol + 1));
    SaveDataToStream(DataStream, d.data(), DataSize());
    if (Continue()) Continue()->SaveToStream(DataStream);
}

// ---- TRowRecordList ----

std::int32_t TRowRecordList::AddRecord(std::unique_ptr<TRowRecord> aRecord) {
    const std::int32_t row = aRecord->Row();
    if (HasRow(row)) throw EExcelException(ErrDupRow);
    if (static_cast<std::size_t>(row) >= Count()) {
        // Once a sheet reaches LargeSheetRows, room for the highest row is reserved in one go,
        // which spares repeated growth of the list.
        if (static_cast<std::size_t>(row) >= LargeSheetRows) Reserve(MaxRecordRow + 1);
        while (Count() < static_cast<std::size_t>(row)) TBaseRecordList::Add(nullptr);
        TBaseRecordList::Add(std::move(aRecord));
    } else {
        SetItem(static_cast<std::size_t>(row), std::move(aRecord));
    }
    return row;
}

bool TRowRecordList::HasRow(std::int32_t Index) const {
    // A slot inside the list may still be null, which means that the row has no record of its own.
    return Index >= 0 && static_cast<std::size_t>(Index) < Count() && TBaseRecordList::operator[](Index) != nullptr;
}

const TRowRecord& TRowRecordList::Row(std::int32_t aRow) const {
    if (!HasRow(aRow)) RaiseExcel(ErrMissingRow, aRow);
    return static_cast<const TRowRecord&>(*TBaseRecordList::operator[](static_cast<std::size_t>(aRow)));
}

TRowRecord& TRowRecordList::EditRow(std::int32_t aRow) {
    if (!HasRow(aRow)) RaiseExcel(ErrMissingRow, aRow);
    // The caller may change the height through this reference, so the kept row tops from this row
    // on are dropped first. A reference held for later changes would bypass that; call EditRow
    // again instead.
    DropKeptRowTops(static_cast<std::size_t>(aRow));
    return static_cast<TRowRecord&>(*TBaseRecordList::operator[](static_cast<std::size_t>(aRow)));
}

std::vector<std::int64_t>& TRowRecordList::KeptRowTops(std::int32_t DefHeight) const {
    // The kept tops hold for one default height, since rows without a record take theirs from it.
    // Another default height empties them, and the caller gets the vector itself to fill.
    if (DefHeight != FKeptDefHeight) {
        FKeptRowTops.clear();
        FKeptDefHeight = DefHeight;
    }
    return FKeptRowTops;
}

void TRowRecordList::SetRow(std::int32_t aRow, std::unique_ptr<TRowRecord> aRecord) {
    // Unlike AddRecord, this replaces a record already in the slot. The row number is checked
    // before the list is extended with nulls to reach it.
    if (aRow < 0 || aRow > MaxRecordRow) RaiseExcel(ErrInvalidRow, aRow);
    if (static_cast<std::size_t>(aRow) >= LargeSheetRows) Reserve(MaxRecordRow + 1);
    while (Count() <= static_cast<std::size_t>(aRow)) TBaseRecordList::Add(nullptr);
    SetItem(static_cast<std::size_t>(aRow), std::move(aRecord));
}

void TRowRecordList::AddRow(std::int32_t Index) {
    // An existing row stays untouched, so callers can use this to make sure that a row exists.
    if (!HasRow(Index)) {
        if (Index < 0 || Index > MaxRecordRow) RaiseExcel(ErrInvalidRow, Index);
        SetRow(Index, TRowRecord::CreateStandard(static_cast<std::uint16_t>(Index)));
    }
}

std::uint16_t TRowRecordList::RowHeight(std::int32_t aRow) const { return HasRow(aRow) ? Row(aRow).Height() : 0; }

void TRowRecordList::SetRowHeight(std::int32_t aRow, std::uint16_t Height) {
    // The row must exist before EditRow, which raises for a missing one. Setting a height also
    // marks it as manual.
    AddRow(aRow);
    TRowRecord& row = EditRow(aRow);
    row.SetHeight(Height);
    row.ManualHeight();
}

void TRowRecordList::AutoRowHeight(std::int32_t aRow, bool Value) {
    // A missing row is not created, even to turn automatic height off; IsAutoRowHeight goes on
    // answering true for it.
    if (!HasRow(aRow)) return;
    if (Value)
        EditRow(aRow).AutoHeight();
    else
        EditRow(aRow).ManualHeight();
}

bool TRowRecordList::IsAutoRowHeight(std::int32_t aRow) const { return HasRow(aRow) ? Row(aRow).IsAutoHeight() : true; }

void TRowRecordList::TrimEmptyRows() {
    std::size_t n = Count();
    while (n > 0 && !TBaseRecordList::operator[](n - 1)) --n;
    // Null slots between rows stay, because removing one would shift the rows after it away from
    // their slot numbers.
    if (n < Count()) DeleteRange(n, Count() - n);
}

std::int32_t TRowRecordList::LastRow() const {
    // Counting down with the test before the decrement ends properly at 0 with an unsigned index,
    // and an empty list goes straight to -1.
    for (std::size_t i = Count(); i-- > 0;)
        if (TBaseRecordList::operator[](i)) return static_cast<std::int32_t>(i);
    return -1;
}

void TRowRecordList::DeleteRows(std::int32_t aRow, std::int32_t aRowCount, const TSheetInfo& SheetInfo) {
    if (aRow < 0 || aRowCount <= 0) return;
    // The count is cut to the rows the list holds, so a deletion may reach past the last one.
    if (static_cast<std::size_t>(aRow) < Count())
        DeleteRange(static_cast<std::size_t>(aRow),
                    std::min(Count() - static_cast<std::size_t>(aRow), static_cast<std::size_t>(aRowCount)));
    // The rows that moved up still carry their old numbers. After deleting rows 3 and 4, old row 5
    // sits in slot 3 and is moved by -2 to match it.
    for (std::size_t i = static_cast<std::size_t>(aRow); i < Count(); ++i)
        if (TBaseRowColRecord* r = TBaseRowColRecordList::operator[](i))
            r->ArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo);
    // If the last rows were deleted, the gap before them is now a tail of nulls.
    TrimEmptyRows();
}

void TRowRecordList::InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                       std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (FirstRow < 0 || LastRow < FirstRow || DestRow < 0 || aCount <= 0) throw EExcelException(ErrBadCopyRows);
    const std::int32_t n = LastRow - FirstRow + 1;
    // Copies of the source rows first, where they still are.
    std::vector<std::unique_ptr<TBaseRecord>> made;
    made.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(aCount));
    for (std::int32_t k = 0; k < aCount; ++k) {
        for (std::int32_t r = FirstRow; r <= LastRow; ++r) {
            // The number of copies made so far is the offset from DestRow: rows 2 to 3 copied
            // twice to row 10 give 10, 11, 12 and 13. Empty source rows add a null and so still
            // take their place.
            const std::int32_t dest = DestRow + static_cast<std::int32_t>(made.size());
            std::unique_ptr<TBaseRecord> copy;
            if (HasRow(r)) {
                copy = Row(r).CopyTo();
                auto& row = static_cast<TRowRecord&>(*copy);
                // The copy gets its final row number here, before it enters the list.
                row.ArrangeCopyRowsAndCols(dest - row.Row(), 0);
            }
            made.push_back(std::move(copy));
        }
    }
    // A row's own height and format pushed past the last row go, as a
    // column's width pushed past the last column does (cells there keep the
    // insert from happening at all); then one move of the rows after the
    // destination.
    const std::int64_t kept = std::max<std::int64_t>(
        DestRow, static_cast<std::int64_t>(MaxRecordRow) + 1 - static_cast<std::int64_t>(n) * aCount);
    if (static_cast<std::uint64_t>(kept) < Count())
        DeleteRange(static_cast<std::size_t>(kept), Count() - static_cast<std::size_t>(kept));
    // Renumbering comes before InsertRange, so that it reaches the old rows alone; the copies
    // already have their final numbers and would otherwise be moved twice.
    for (std::size_t i = static_cast<std::size_t>(DestRow); i < Count(); ++i)
        if (TBaseRowColRecord* r = TBaseRowColRecordList::operator[](i))
            r->ArrangeInsertRowsAndCols(DestRow, n * aCount, 0, 0, SheetInfo);
    // InsertRange refuses an index past the end, so a destination below the last row needs null
    // slots up to it.
    if (Count() < static_cast<std::size_t>(DestRow)) {
        Reserve(static_cast<std::size_t>(DestRow) + made.size());
        while (Count() < static_cast<std::size_t>(DestRow)) TBaseRecordList::Add(nullptr);
    }
    InsertRange(static_cast<std::size_t>(DestRow), std::move(made));
    // Copies of empty rows may have left nulls at the end.
    TrimEmptyRows();
}

// Slots are row numbers, so the range is cut to the list and walked directly. Its columns play no
// part, since a row saved with narrower bounds keeps its size. An empty list gives bottom -1 and a
// size of 0.
std::int64_t TRowRecordList::TotalRangeSize(const TXlsCellRange& CellRange, bool NeedsRecalc) const {
    if (CellRange.Bottom < CellRange.Top) return 0;
    std::int64_t size = 0;
    const std::int64_t top = std::max<std::int32_t>(CellRange.Top, 0);
    const std::int64_t bottom = std::min<std::int64_t>(CellRange.Bottom, static_cast<std::int64_t>(Count()) - 1);
    for (std::int64_t r = top; r <= bottom; ++r)
        if (TBaseRowColRecord* rec = TBaseRowColRecordList::operator[](static_cast<std::size_t>(r)))
            size += rec->FixTotalSize(NeedsRecalc);
    return size;
}

// Takes the deepest outline level among the rows, or 0 when no row has one, and stores it in Guts.
void TRowRecordList::CalcGuts(TGutsRecord& Guts) const {
    std::int32_t level = 0;
    for (std::size_t i = 0; i < Count(); ++i)
        if (const auto* r = static_cast<const TRowRecord*>(TBaseRecordList::operator[](i)))
            level = std::max(level, r->OutlineLevel());
    Guts.SetRowLevel(level);
}

// ---- TShrFmlaRecordList ----

TShrFmlaRecord* TShrFmlaRecordList::operator[](std::size_t i) const {
    return static_cast<TShrFmlaRecord*>(TBaseRecordList::operator[](i));
}

std::size_t TShrFmlaRecordList::Add(std::unique_ptr<TShrFmlaRecord> aRecord) {
    // Records are appended in whatever order they come, and the next Find puts them in order by
    // Key.
    FSorted = false;
    return TBaseRecordList::Add(std::move(aRecord));
}

void TShrFmlaRecordList::Sort() {
    auto& l = List();
    std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) {
        // Null items go last, as in the column lists, and Find relies on that.
        if (!a || !b) return a && !b;
        return static_cast<const TShrFmlaRecord&>(*a).Key < static_cast<const TShrFmlaRecord&>(*b).Key;
    });
    FSorted = true;
}

// Finds the first record whose Key is not below aItem. Index is that place even when the result is
// false, and equals the count when all keys are smaller.
bool TShrFmlaRecordList::Find(std::uint32_t aItem, std::size_t& Index) {
    if (!FSorted) Sort();
    std::size_t lo = 0, hi = Count();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const TShrFmlaRecord* r = (*this)[mid];
        // A null counts as past every key, so the search moves left of it.
        if (!r || r->Key >= aItem)
            hi = mid;
        else
            lo = mid + 1;
    }
    Index = lo;
    return lo < Count() && (*this)[lo] && (*this)[lo]->Key == aItem;
}

}  // namespace qor
