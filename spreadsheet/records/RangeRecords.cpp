/*
 * Holds lists of cell rectangles for merged cells and conditional formats and carries them through
 * loading, row and column edits, copying and saving. TRangeValuesList works on the rectangles,
 * TRangeEntry turns an insert or delete into a shift of them, and TMergedCells and TCondFmt add
 * their own rules and record layout. An insert shifts first and copies afterwards, while a delete
 * removes what vanishes before it shifts the rest. PreAddNewRange relies on cached bounds and a
 * row index, so a change to the list has to clear FBoundsValid or keep both up to date.
 */
#include "spreadsheet/records/RangeRecords.h"

#include <algorithm>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/WorkbookGlobals.h"

namespace qor {

namespace {

// A rectangle that crosses the edge of Range fails the test, so a range save leaves it out and
// does not clip it.
bool InsideRange(const TExcelRange& r, const TXlsCellRange& Range) {
    return r.R1 >= Range.Top && r.R2 <= Range.Bottom && r.C1 >= Range.Left && r.C2 <= Range.Right;
}

// The line bounds of a rectangle in the direction of an edit.
std::uint16_t& First(TExcelRange& r, bool UseCols) { return UseCols ? r.C1 : r.R1; }
std::uint16_t& Last(TExcelRange& r, bool UseCols) { return UseCols ? r.C2 : r.R2; }
std::int32_t LineMax(bool UseCols) { return UseCols ? MaxRecordColumn : MaxRecordRow; }

}  // namespace

// Appends to the list, so callers clear it first. aPos is where the 2-byte count stands; the
// rectangles follow as 8 bytes each, rows before columns.
void TRangeValuesList::Load(const TBaseRecord& aRecord, std::size_t aPos) {
    FBoundsValid = false;
    const TBaseRecord* rec = &aRecord;
    std::uint8_t b[8];
    ReadRecordMem(rec, aPos, 2, b);
    const std::size_t n = GetWord(b, 0);
    for (std::size_t i = 0; i < n; ++i) {
        ReadRecordMem(rec, aPos, 8, b);
        FList.push_back(TExcelRange{GetWord(b, 0), GetWord(b, 2), GetWord(b, 4), GetWord(b, 6)});
    }
}

// Rounds up: if 1000 rectangles fitted in a record, 1000 would give 1 and 1001 would give 2. Zero
// also gives 1, so the callers here test for an empty list themselves.
std::int32_t TRangeValuesList::RepeatCountR(std::int32_t aCount) const {
    return aCount <= 0 ? 1 : (aCount - 1) / RectanglesPerRecord() + 1;
}

std::int32_t TRangeValuesList::RecordSizeR(std::int32_t Line, std::int32_t aCount) const {
    const std::int32_t k = RectanglesPerRecord();
    const std::int32_t n = aCount < k * (Line + 1) ? aCount - Line * k : k;
    return FOtherDataLen + 2 + 8 * n;
}

std::int64_t TRangeValuesList::TotalSizeR(std::int32_t aCount) const {
    return static_cast<std::int64_t>(RepeatCountR(aCount)) * (FOtherDataLen + 6) + 8LL * aCount;
}

void TRangeValuesList::SaveToStreamR(TXlsStream& DataStream, std::int32_t Line) const {
    const std::int32_t count = static_cast<std::int32_t>(FList.size());
    const std::int32_t k = RectanglesPerRecord();
    // Working n back from the record size keeps the count written here in step with the size the
    // caller puts in the header.
    const std::int32_t n = (RecordSizeR(Line, count) - FOtherDataLen - 2) / 8;
    DataStream.Write16(static_cast<std::uint16_t>(n));
    for (std::int32_t i = Line * k; i < Line * k + n; ++i) {
        const TExcelRange& r = FList[static_cast<std::size_t>(i)];
        DataStream.Write16(r.R1);
        DataStream.Write16(r.R2);
        DataStream.Write16(r.C1);
        DataStream.Write16(r.C2);
    }
}

// aCount must be what CountRangeRecords gives for the same Range, or the count written would not
// match the rectangles that follow.
void TRangeValuesList::SaveRangeToStreamR(TXlsStream& DataStream, std::int32_t Line, std::int32_t aCount,
                                          const TXlsCellRange& Range) const {
    const std::int32_t k = RectanglesPerRecord();
    const std::int32_t n = (RecordSizeR(Line, aCount) - FOtherDataLen - 2) / 8;
    DataStream.Write16(static_cast<std::uint16_t>(n));
    std::int32_t skip = Line * k, written = 0;
    for (const TExcelRange& r : FList) {
        if (written >= n) break;
        if (!InsideRange(r, Range)) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        DataStream.Write16(r.R1);
        DataStream.Write16(r.R2);
        DataStream.Write16(r.C1);
        DataStream.Write16(r.C2);
        ++written;
    }
}

std::int32_t TRangeValuesList::CountRangeRecords(const TXlsCellRange& Range) const {
    return static_cast<std::int32_t>(
        std::count_if(FList.begin(), FList.end(), [&](const TExcelRange& r) { return InsideRange(r, Range); }));
}

std::int32_t TRangeValuesList::FirstRecordSizeC() const {
    const std::int32_t e = RectanglesPerRecord();
    return FOtherDataLen + 2 + 8 * std::min<std::int32_t>(e, static_cast<std::int32_t>(FList.size()));
}

std::int64_t TRangeValuesList::TotalSizeC() const {
    const std::int32_t e = RectanglesPerRecord();
    const std::int32_t count = static_cast<std::int32_t>(FList.size());
    std::int64_t size = FOtherDataLen + 8LL * count + 6;
    // Each CONTINUE adds a 4-byte header. The - 1 keeps an exactly filled one from counting twice:
    // RangesPerContinue rectangles beyond e need one CONTINUE, one more needs two.
    if (count > e) size += 4LL * ((count - e - 1) / RangesPerContinue + 1);
    return size;
}

void TRangeValuesList::SaveToStreamC(TXlsStream& DataStream) const {
    const std::int32_t e = RectanglesPerRecord();
    const std::int32_t count = static_cast<std::int32_t>(FList.size());
    // This count covers the whole list, since the CONTINUE records carry rectangles without a
    // count of their own.
    DataStream.Write16(static_cast<std::uint16_t>(count));
    for (std::int32_t a = 0; a < count; ++a) {
        if (a >= e && (a - e) % RangesPerContinue == 0) {
            // The size of a full record, 8216, is 1027 rectangles of 8 bytes and has to agree with
            // RangesPerContinue; the last record gets the size of what is left.
            const std::int32_t left = count - a;
            DataStream.Write16(xlr_CONTINUE);
            DataStream.Write16(static_cast<std::uint16_t>(left >= RangesPerContinue + 1 ? 8216 : 8 * left));
        }
        const TExcelRange& r = FList[static_cast<std::size_t>(a)];
        DataStream.Write16(r.R1);
        DataStream.Write16(r.R2);
        DataStream.Write16(r.C1);
        DataStream.Write16(r.C2);
    }
}

// Moves the ends that lie at or after the edit; a negative count deletes. Inserting 2 rows at 5
// turns rows 3 to 6 into 3 to 8; deleting 3 at 5 turns 6 to 10 into 5 to 7. A position and count
// of 0 leave that direction as it is.
void TRangeValuesList::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                                std::int32_t aColCount) {
    FBoundsValid = false;
    // A deletion through a rectangle's end keeps the lines before the
    // deleted ones (aRowPos - 1), as a formula's area does.
    for (TExcelRange& r : FList) {
        // R1 is settled first because the lower limit for R2 uses its new value. With 3 rows
        // deleted at 5, rows 3 to 6 get R2 = 3, raised to 4. A rectangle wholly in the deleted
        // rows would survive as one row, so DeleteRows has to run before this.
        if (r.R1 >= aRowPos) r.R1 = static_cast<std::uint16_t>(std::clamp(r.R1 + aRowCount, aRowPos, MaxRecordRow));
        if (r.R2 >= aRowPos)
            r.R2 = static_cast<std::uint16_t>(
                std::clamp<std::int32_t>(r.R2 + aRowCount, std::max<std::int32_t>(r.R1, aRowPos - 1), MaxRecordRow));
        if (r.C1 >= aColPos) r.C1 = static_cast<std::uint16_t>(std::clamp(r.C1 + aColCount, aColPos, MaxRecordColumn));
        if (r.C2 >= aColPos)
            r.C2 = static_cast<std::uint16_t>(
                std::clamp<std::int32_t>(r.C2 + aColCount, std::max<std::int32_t>(r.C1, aColPos - 1), MaxRecordColumn));
    }
}

// Copies the rectangles that lie wholly in the source lines, once per repetition, and skips one
// that sticks out. The new lines must already have been inserted at DestRow.
void TRangeValuesList::CopyRowsExclusive(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                         std::int32_t aCount, bool UseCols) {
    FBoundsValid = false;
    const std::int32_t h = LastRow - FirstRow + 1;
    const std::int32_t c = aCount * h;
    std::int32_t srcFirst = FirstRow, srcLast = LastRow;
    if (FirstRow >= DestRow) {
        srcFirst += c;
        srcLast += c;
    }
    // Taken before the loop so that new copies are not copied again. Each rectangle is then read
    // by value, because push_back can move the list's storage.
    const std::size_t existing = FList.size();
    for (std::size_t i = 0; i < existing; ++i) {
        TExcelRange r = FList[i];
        if (First(r, UseCols) < srcFirst || Last(r, UseCols) > srcLast) continue;
        for (std::int32_t k = 0; k < aCount; ++k) {
            TExcelRange copy = r;
            const std::int32_t delta = DestRow + k * h - srcFirst;
            const std::int32_t f = First(copy, UseCols) + delta, l = Last(copy, UseCols) + delta;
            if (f < 0 || l > LineMax(UseCols)) RaiseExcel(ErrTooManyEntries, l, LineMax(UseCols));
            First(copy, UseCols) = static_cast<std::uint16_t>(f);
            Last(copy, UseCols) = static_cast<std::uint16_t>(l);
            FList.push_back(copy);
        }
    }
}

// Unlike CopyRowsExclusive, also copies the part of a rectangle that overlaps the source. It too
// runs after the lines were inserted. MinR1 and MaxR2 come in as the bounds of the whole area and
// are widened by each rectangle added or stretched.
void TRangeValuesList::CopyRowsInclusive(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                         std::int32_t aCount, std::int32_t& MinR1, std::int32_t& MaxR2, bool UseCols) {
    FBoundsValid = false;
    const std::int32_t h = LastRow - FirstRow + 1;
    const std::int32_t c = aCount * h;
    std::int32_t srcFirst = FirstRow, srcLast = LastRow;
    if (FirstRow >= DestRow) {
        srcFirst += c;
        srcLast += c;
    }
    auto widen = [&](const TExcelRange& r) {
        TExcelRange t = r;
        MinR1 = std::min<std::int32_t>(MinR1, First(t, UseCols));
        MaxR2 = std::max<std::int32_t>(MaxR2, Last(t, UseCols));
    };
    auto addCopies = [&](TExcelRange r) {
        // A rectangle over the whole source needs one copy across all repetitions: source 2 to 3
        // copied 3 times to 10 becomes 10 to 15. Its end is cut at the last line, while the
        // clipped copies below raise an error.
        if (First(r, UseCols) <= srcFirst && Last(r, UseCols) >= srcLast) {
            TExcelRange copy = r;
            First(copy, UseCols) = static_cast<std::uint16_t>(DestRow);
            Last(copy, UseCols) = static_cast<std::uint16_t>(std::min(DestRow + c - 1, LineMax(UseCols)));
            FList.push_back(copy);
            widen(copy);
            return;
        }
        const std::int32_t pf = std::max<std::int32_t>(First(r, UseCols), srcFirst);
        const std::int32_t pl = std::min<std::int32_t>(Last(r, UseCols), srcLast);
        for (std::int32_t f = 0; f < aCount; ++f) {
            TExcelRange copy = r;
            const std::int32_t nf = pf - srcFirst + DestRow + f * h, nl = pl - srcFirst + DestRow + f * h;
            if (nf < 0 || nl > LineMax(UseCols)) RaiseExcel(ErrTooManyEntries, nl, LineMax(UseCols));
            First(copy, UseCols) = static_cast<std::uint16_t>(nf);
            Last(copy, UseCols) = static_cast<std::uint16_t>(nl);
            FList.push_back(copy);
            widen(copy);
        }
    };
    const std::size_t existing = FList.size();
    for (std::size_t i = 0; i < existing; ++i) {
        // addCopies can move the list's storage, so this reference must not be used after it.
        TExcelRange& r = FList[i];
        if (Last(r, UseCols) < srcFirst || First(r, UseCols) > srcLast) continue;
        if (FirstRow < DestRow) {
            // A rectangle that reaches DestRow was already stretched over the new lines by the
            // insert and needs no copy.
            if (Last(r, UseCols) < DestRow) {
                // It ends right before the new lines and covers the source, so stretching it
                // replaces the copies: source 2 to 3 copied twice to 4 turns 1 to 3 into 1 to 7.
                if (Last(r, UseCols) == DestRow - 1 && First(r, UseCols) <= srcFirst) {
                    Last(r, UseCols) = static_cast<std::uint16_t>(std::min(Last(r, UseCols) + c, LineMax(UseCols)));
                    widen(r);
                } else {
                    addCopies(FList[i]);
                }
            }
        } else if (First(r, UseCols) >= DestRow + c) {
            // The mirror case: the rectangle begins right behind the new lines and is extended
            // back over them. After copying 5 to 6 once to 5, a rectangle there has moved to 7 to
            // 8 and becomes 5 to 8.
            if (First(r, UseCols) == DestRow + c && Last(r, UseCols) >= srcLast) {
                First(r, UseCols) = static_cast<std::uint16_t>(First(r, UseCols) - c);
                widen(r);
            } else {
                addCopies(FList[i]);
            }
        }
    }
}

// Must run before the shift, as it compares with the old line numbers. With Allow1Cell false it
// also drops what would shrink to one cell: deleting rows 5 to 6 takes a one-column area on rows 5
// to 7, of which just row 7 would stay.
void TRangeValuesList::DeleteRows(std::int32_t aRow, std::int32_t aCount, bool Allow1Cell, bool UseCols) {
    FBoundsValid = false;
    std::erase_if(FList, [&](TExcelRange r) {
        const std::int32_t f = First(r, UseCols), l = Last(r, UseCols);
        const bool singleOther = UseCols ? r.R1 == r.R2 : r.C1 == r.C2;
        return f >= aRow && (l < aRow + aCount || (!Allow1Cell && l == aRow + aCount && singleOther));
    });
}

void TRangeValuesList::DeleteSingleCells() {
    FBoundsValid = false;
    std::erase_if(FList, [](TExcelRange r) { return r.R1 == r.R2 && r.C1 == r.C2; });
}

std::int32_t TRangeValuesList::LastLine(bool UseCols) const {
    std::int32_t last = -1;
    for (TExcelRange r : FList) last = std::max<std::int32_t>(last, Last(r, UseCols));
    return last;
}

// A single cell is refused along with reversed or out-of-sheet corners. PreAddNewRange and
// AddNewRange ignore a refused area without an error.
bool TRangeValuesList::ValidArea(std::int32_t R1, std::int32_t C1, std::int32_t R2, std::int32_t C2) {
    return R1 >= 0 && R2 >= R1 && R2 <= MaxRecordRow && C1 >= 0 && C2 >= C1 && C2 <= MaxRecordColumn &&
           !(R1 == R2 && C1 == C2);
}

// FTallest tells PreAddNewRange how far above an area a rectangle that reaches it can begin. It
// does not shrink on removal; too large a value only lengthens the scan.
void TRangeValuesList::Index(const TExcelRange& r) {
    FByRow.emplace(r.R1, r);
    FTallest = std::max<std::int32_t>(FTallest, r.R2 - r.R1);
}

void TRangeValuesList::IndexRanges() {
    FByRow.clear();
    FTallest = 0;
    for (const TExcelRange& r : FList) Index(r);
    FIndexed = true;
}

// Every rectangle that meets the area goes, the area growing to take it in,
// until none that is left meets it.
void TRangeValuesList::PreAddNewRange(std::int32_t& R1, std::int32_t& C1, std::int32_t& R2, std::int32_t& C2) {
    if (!ValidArea(R1, C1, R2, C2) || FList.empty()) return;
    if (!FBoundsValid) {
        FBounds = FList.front();
        for (const TExcelRange& r : FList)
            FBounds = {std::min(FBounds.R1, r.R1), std::max(FBounds.R2, r.R2), std::min(FBounds.C1, r.C1),
                       std::max(FBounds.C2, r.C2)};
        FBoundsValid = true;
        FIndexed = false;
    }
    // An area clear of the bounds meets nothing, so the index need not be built for it.
    if (FBounds.R1 > R2 || FBounds.R2 < R1 || FBounds.C1 > C2 || FBounds.C2 < C1) return;
    if (!FIndexed) IndexRanges();
    // Growth can bring in a rectangle already passed. For rows 1 to 2, columns 1 to 2, one at row
    // 1, columns 5 to 6 is skipped; another at row 2, columns 2 to 5 then widens the area to
    // column 5, and the second pass takes in the first.
    for (bool grew = true; grew;) {
        grew = false;
        // With R1 = 10 and FTallest = 4 the scan starts at row 6, since a rectangle that begins at
        // 5 ends at 9 at the latest.
        auto it = FByRow.lower_bound(static_cast<std::uint16_t>(std::max(R1 - FTallest, 0)));
        while (it != FByRow.end() && it->first <= R2) {
            const TExcelRange r = it->second;
            if (r.R2 < R1 || r.C1 > C2 || r.C2 < C1) {
                ++it;
                continue;
            }
            grew = grew || r.R1 < R1 || r.R2 > R2 || r.C1 < C1 || r.C2 > C2;
            R1 = std::min<std::int32_t>(R1, r.R1);
            R2 = std::max<std::int32_t>(R2, r.R2);
            C1 = std::min<std::int32_t>(C1, r.C1);
            C2 = std::max<std::int32_t>(C2, r.C2);
            // The index and FList have to lose the same rectangle. Equal ones are interchangeable,
            // so FList can be searched by value.
            it = FByRow.erase(it);
            // The bounds stay around what is left.
            FList.erase(std::find(FList.rbegin(), FList.rend(), r).base() - 1);
        }
    }
}

// Adds the area without an overlap test. To keep the list free of overlaps, call PreAddNewRange
// first and pass the grown area here.
void TRangeValuesList::AddNewRange(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow,
                                   std::int32_t LastCol) {
    if (!ValidArea(FirstRow, FirstCol, LastRow, LastCol)) return;
    const TExcelRange r{static_cast<std::uint16_t>(FirstRow), static_cast<std::uint16_t>(LastRow),
                        static_cast<std::uint16_t>(FirstCol), static_cast<std::uint16_t>(LastCol)};
    if (FBoundsValid)
        FBounds = {std::min(FBounds.R1, r.R1), std::max(FBounds.R2, r.R2), std::min(FBounds.C1, r.C1),
                   std::max(FBounds.C2, r.C2)};
    else if (FList.empty()) {
        FBounds = r;
        FBoundsValid = true;
        FIndexed = false;
    }
    // Both flags are tested because an edit clears only FBoundsValid and can leave FIndexed set
    // over an outdated index.
    if (FBoundsValid && FIndexed) Index(r);
    FList.push_back(r);
}

// ---- TRangeEntry ----

void TRangeEntry::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                           std::int32_t aColCount, const TSheetInfo&) {
    FRangeValuesList->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount);
}

void TRangeEntry::InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                          std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    const std::int32_t n = (LastRow - FirstRow + 1) * aCount;
    if (UseCols)
        ArrangeInsertRowsAndCols(0, 0, DestRow, n, SheetInfo);
    else
        ArrangeInsertRowsAndCols(DestRow, n, 0, 0, SheetInfo);
}

void TRangeEntry::DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    if (UseCols)
        ArrangeInsertRowsAndCols(0, 0, aRow, -aCount, SheetInfo);
    else
        ArrangeInsertRowsAndCols(aRow, -aCount, 0, 0, SheetInfo);
}

// ---- TMergedCells ----

std::unique_ptr<TRangeEntry> TMergedCells::DuplicateEntry() const {
    auto copy = std::make_unique<TMergedCells>();
    copy->FRangeValuesList->CopyFrom(*FRangeValuesList);
    return copy;
}

void TMergedCells::LoadFromStream(const TBaseRecord& First) {
    Clear();
    FRangeValuesList->Load(First, 0);
}

// count must be the whole list for a null Range, or else what CountRangeRecords gives for it.
// Without the test for 0 an empty record would be written, as RepeatCountR(0) is 1.
void TMergedCells::Write(TXlsStream& DataStream, std::int32_t count, const TXlsCellRange* Range) const {
    if (count == 0) return;
    for (std::int32_t line = 0; line < FRangeValuesList->RepeatCountR(count); ++line) {
        DataStream.Write16(xlr_MERGECELLS);
        DataStream.Write16(static_cast<std::uint16_t>(FRangeValuesList->RecordSizeR(line, count)));
        if (Range)
            FRangeValuesList->SaveRangeToStreamR(DataStream, line, count, *Range);
        else
            FRangeValuesList->SaveToStreamR(DataStream, line);
    }
}

void TMergedCells::SaveToStream(TXlsStream& DataStream) const { Write(DataStream, MergedCount(), nullptr); }

void TMergedCells::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    Write(DataStream, FRangeValuesList->CountRangeRecords(CellRange), &CellRange);
}

std::int64_t TMergedCells::TotalSize() const {
    return MergedCount() == 0 ? 0 : FRangeValuesList->TotalSizeR(MergedCount());
}

std::int64_t TMergedCells::TotalRangeSize(const TXlsCellRange& CellRange) const {
    const std::int32_t n = FRangeValuesList->CountRangeRecords(CellRange);
    return n == 0 ? 0 : FRangeValuesList->TotalSizeR(n);
}

void TMergedCells::InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                           std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    // The shift comes first because CopyRowsExclusive expects the new lines in place. A merge only
    // partly in the source is not copied.
    TRangeEntry::InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aCount, SheetInfo, UseCols);
    FRangeValuesList->CopyRowsExclusive(FirstRow, LastRow, DestRow, aCount, UseCols);
}

void TMergedCells::DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    // Works on the old line numbers, so it has to come before the shift.
    FRangeValuesList->DeleteRows(aRow, aCount, false, UseCols);
    TRangeEntry::DeleteRowsOrCols(aRow, aCount, SheetInfo, UseCols);
    // An area the delete cut to one cell (its end, or one line after
    // another) merges nothing any more.
    FRangeValuesList->DeleteSingleCells();
}

// CellBounds is set only on a match, and takes its values as column, row, column, row, unlike the
// rectangle.
bool TMergedCells::CheckCell(std::int32_t aRow, std::int32_t aCol, TXlsCellRange& CellBounds) const {
    for (std::size_t i = 0; i < FRangeValuesList->Count(); ++i) {
        const TExcelRange& r = (*FRangeValuesList)[i];
        if (r.R1 <= aRow && aRow <= r.R2 && r.C1 <= aCol && aCol <= r.C2) {
            CellBounds = TXlsCellRange{r.C1, r.R1, r.C2, r.R2};
            return true;
        }
    }
    return false;
}

TXlsCellRange TMergedCells::MergedCell(std::int32_t i) const {
    const TExcelRange& r = (*FRangeValuesList)[static_cast<std::size_t>(i)];
    return TXlsCellRange{r.C1, r.R1, r.C2, r.R2};
}

void TMergedCells::UnMergeCells(std::int32_t FirstRow, std::int32_t FirstCol, std::int32_t LastRow,
                                std::int32_t LastCol) {
    // Only a match of all four corners is removed, not an overlap. Walking backwards keeps the
    // indexes still to be visited valid after a Delete.
    for (std::size_t i = FRangeValuesList->Count(); i-- > 0;) {
        const TExcelRange& r = (*FRangeValuesList)[i];
        if (r.R1 == FirstRow && r.C1 == FirstCol && r.R2 == LastRow && r.C2 == LastCol) FRangeValuesList->Delete(i);
    }
}

}  // namespace qor

// ---- TCondFmt ----

namespace qor {

std::unique_ptr<TRangeEntry> TCondFmt::DuplicateEntry() const {
    auto copy = std::make_unique<TCondFmt>();
    copy->FRangeValuesList->CopyFrom(*FRangeValuesList);
    copy->Flag = Flag;
    copy->AllRange = AllRange;
    copy->FCFs.CopyFrom(&FCFs);
    return copy;
}

// RecordHeader must describe the record after First on entry. The 12 leading bytes give the number
// of CF records, Flag and AllRange; the rectangles come from First and the CF records from the
// stream.
void TCondFmt::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, const TBaseRecord& First) {
    FRangeValuesList->Clear();
    FCFs.Clear();
    const TBaseRecord* rec = &First;
    std::size_t pos = 0;
    std::uint8_t head[12];
    ReadRecordMem(rec, pos, sizeof head, head);
    const std::size_t count = GetWord(head, 0);
    Flag = GetWord(head, 2);
    AllRange = TExcelRange{GetWord(head, 4), GetWord(head, 6), GetWord(head, 8), GetWord(head, 10)};
    FRangeValuesList->Load(First, CondFmtOtherDataLen);
    for (std::size_t i = 0; i < count; ++i) {
        // Tested before each load, so a count larger than the run of CF records raises an error
        // before a record of another kind is taken in.
        if (RecordHeader.Id != xlr_CF) throw EExcelException(ErrInvalidCondFmt);
        FCFs.Add(LoadRecord(DataStream, RecordHeader));
    }
}

// When the rectangles need several records, each repeats Flag, AllRange and all CF records, which
// is why TotalSize multiplies FCFs.TotalSize() by RepeatCountR. A range save writes AllRange
// uncut.
void TCondFmt::Write(TXlsStream& DataStream, std::int32_t count, const TXlsCellRange* Range) const {
    if (count == 0) return;
    for (std::int32_t line = 0; line < FRangeValuesList->RepeatCountR(count); ++line) {
        DataStream.Write16(xlr_CONDFMT);
        DataStream.Write16(static_cast<std::uint16_t>(FRangeValuesList->RecordSizeR(line, count)));
        DataStream.Write16(static_cast<std::uint16_t>(FCFs.Count()));
        DataStream.Write16(Flag);
        DataStream.Write16(AllRange.R1);
        DataStream.Write16(AllRange.R2);
        DataStream.Write16(AllRange.C1);
        DataStream.Write16(AllRange.C2);
        if (Range)
            FRangeValuesList->SaveRangeToStreamR(DataStream, line, count, *Range);
        else
            FRangeValuesList->SaveToStreamR(DataStream, line);
        for (std::size_t i = 0; i < FCFs.Count(); ++i) FCFs.Items(i)->SaveToStream(DataStream);
    }
}

void TCondFmt::SaveToStream(TXlsStream& DataStream) const {
    Write(DataStream, static_cast<std::int32_t>(FRangeValuesList->Count()), nullptr);
}

void TCondFmt::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    Write(DataStream, FRangeValuesList->CountRangeRecords(CellRange), &CellRange);
}

std::int64_t TCondFmt::TotalSize() const {
    const std::int32_t n = static_cast<std::int32_t>(FRangeValuesList->Count());
    return n == 0 ? 0 : FRangeValuesList->TotalSizeR(n) + FRangeValuesList->RepeatCountR(n) * FCFs.TotalSize();
}

std::int64_t TCondFmt::TotalRangeSize(const TXlsCellRange& CellRange) const {
    const std::int32_t n = FRangeValuesList->CountRangeRecords(CellRange);
    return n == 0 ? 0 : FRangeValuesList->TotalSizeR(n) + FRangeValuesList->RepeatCountR(n) * FCFs.TotalSize();
}

void TCondFmt::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                        std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    // The test needs AllRange as it was before the edit, so the rectangles are moved before it
    // changes.
    if (AllRange.R2 >= aRowPos || AllRange.C2 >= aColPos)
        FRangeValuesList->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount);
    if (AllRange.R2 >= aRowPos) {
        if (AllRange.R1 >= aRowPos)
            AllRange.R1 = static_cast<std::uint16_t>(std::clamp(AllRange.R1 + aRowCount, aRowPos, MaxRecordRow));
        AllRange.R2 =
            static_cast<std::uint16_t>(std::clamp<std::int32_t>(AllRange.R2 + aRowCount, AllRange.R1, MaxRecordRow));
    }
    if (AllRange.C2 >= aColPos) {
        if (AllRange.C1 >= aColPos)
            AllRange.C1 = static_cast<std::uint16_t>(std::clamp(AllRange.C1 + aColCount, aColPos, MaxRecordColumn));
        AllRange.C2 =
            static_cast<std::uint16_t>(std::clamp<std::int32_t>(AllRange.C2 + aColCount, AllRange.C1, MaxRecordColumn));
    }
    FCFs.ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TCondFmt::InsertAndCopyRowsOrCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                       std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    // Whether the source meets the area is settled on the old bounds, because the shift below
    // changes AllRange.
    const std::int32_t lo = UseCols ? AllRange.C1 : AllRange.R1, hi = UseCols ? AllRange.C2 : AllRange.R2;
    const bool meets = FirstRow <= hi && LastRow >= lo;
    TRangeEntry::InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aCount, SheetInfo, UseCols);
    if (!meets) return;
    // Read again after the shift, so that the copies widen the moved bounds and not the old ones.
    std::int32_t minR = UseCols ? AllRange.C1 : AllRange.R1, maxR = UseCols ? AllRange.C2 : AllRange.R2;
    FRangeValuesList->CopyRowsInclusive(FirstRow, LastRow, DestRow, aCount, minR, maxR, UseCols);
    (UseCols ? AllRange.C1 : AllRange.R1) = static_cast<std::uint16_t>(minR);
    (UseCols ? AllRange.C2 : AllRange.R2) = static_cast<std::uint16_t>(maxR);
}

// Passes true for Allow1Cell, since a conditional format may cover a single cell; a merge may not.
// As there, vanished rectangles go before the shift.
void TCondFmt::DeleteRowsOrCols(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo, bool UseCols) {
    FRangeValuesList->DeleteRows(aRow, aCount, true, UseCols);
    TRangeEntry::DeleteRowsOrCols(aRow, aCount, SheetInfo, UseCols);
}

}  // namespace qor
