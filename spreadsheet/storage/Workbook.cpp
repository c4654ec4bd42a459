/*
 * Reads a workbook stream into one globals section and a list of sheets, writes the pair back, and
 * runs the edits that cross sheet boundaries. The globals' sheet count and the sheet list have to
 * agree: loading and saving raise when they differ, and sheet inserts and deletes change both.
 * Edits to sheets, rows and columns ask for refusals first and change things afterwards. Saving
 * settles rows and strings, then takes sizes, then sets offsets, then writes, because the globals
 * come first in the stream yet hold the position of the sheets behind them.
 */
#include "spreadsheet/storage/Workbook.h"

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/TokenArray.h"

namespace qor {

namespace {

// Takes what is written and keeps only its count: the globals' first write,
// which only numbers the shared strings, needs no bytes (holding them grew
// a buffer as large as the string table).
class TXlsCountingStream : public TXlsStream {
public:
    // There are no bytes to hand back, so a read raises instead of leaving the caller's buffer
    // unfilled.
    void ReadMem(void*, std::size_t) override { throw EExcelException(ErrInternal); }
    bool NextEof(std::int64_t) override { return true; }
    void WriteMem(const void*, std::size_t count) override { FWritten += static_cast<std::int64_t>(count); }
    // The count doubles as the position, so a size taken as the difference of two positions comes
    // out right here too.
    std::int64_t Position() override { return FWritten; }

private:
    std::int64_t FWritten = 0;
};

}  // namespace

// Made once and kept until destruction: a load clears this object and does not replace it, so the
// raw pointer given to new sheets stays valid.
TWorkbook::TWorkbook() : FGlobals(std::make_unique<TWorkbookGlobals>()) {}

TWorkbook::~TWorkbook() {
    // The sheets were made with a raw pointer to the globals, so they go while the globals still
    // exist.
    FSheets.Clear();
    FGlobals.reset();
}

// h carries the next record's header from call to call. Outside the version error path the loop
// reads no header itself, so it relies on LoadRecord and the section loaders to move h on.
void TWorkbook::LoadFromStream(TXlsStream& DataStream) {
    // The old content goes before the first record is read, so a load that throws does not bring
    // it back.
    FSheets.Clear();
    FGlobals->Clear();
    TRecordHeader h;
    ReadRecordHeader(DataStream, h);
    bool globalsLoaded = false;
    bool first = true;
    while (h.Id != 0) {
        std::unique_ptr<TBaseRecord> r;
        try {
            r = LoadRecord(DataStream, h);
        } catch (const EExcelVersionException&) {
            // An older version that is encrypted is named as protected.
            if (first) {
                // The header after the failed BOF tells the cases apart: FILEPASS means a
                // protected file, and with another id the version error goes on unchanged.
                ReadRecordHeader(DataStream, h);
                if (h.Id == xlr_FILEPASS) throw EExcelException(ErrFileIsPasswordProtected);
            }
            throw;
        }
        first = false;
        if (auto* bof = dynamic_cast<TBOFRecord*>(r.get())) {
            (void)r.release();  // ownership moves to the typed pointer
            // This first is the BOF record and hides the bool of the same name until the block
            // ends.
            std::unique_ptr<TBOFRecord> first(bof);
            // Read out now, because the record is moved into the section loader below.
            const std::uint16_t type = first->BOFType();
            if (type == BOFTypeGlobals) {
                FGlobals->LoadFromStream(DataStream, h, std::move(first), &FGlobals->SST());
                globalsLoaded = true;
            } else {
                // A BOF type that is neither worksheet nor chart still gets a sheet object, so the
                // list keeps the file's order and its length can match the count in the globals.
                std::unique_ptr<TSheet> sheet;
                if (type == BOFTypeWorksheet)
                    sheet = std::make_unique<TWorkSheet>(FGlobals.get());
                else if (type == BOFTypeChart)
                    sheet = std::make_unique<TBrvChart>(FGlobals.get());
                else
                    sheet = std::make_unique<TBrvUnsupportedSheet>(FGlobals.get());
                // The raw pointer is taken before the move. The list owns the sheet before it
                // loads, so a throwing load does not leak it.
                TSheet* s = sheet.get();
                FSheets.Add(std::move(sheet));
                s->LoadFromStream(DataStream, h, std::move(first), &FGlobals->SST());
            }
        } else if (r->Id() == xlr_EOF) {
            if (DataStream.NextEof(3)) break;
        } else {
            throw EExcelException(ErrExcelInvalid);
        }
        // Ends the load as soon as the list is as long as the globals announce: with 3 sheets
        // announced, nothing after the third section is read.
        if (globalsLoaded && FGlobals->SheetCount() > 0 &&
            static_cast<std::int32_t>(FSheets.Count()) == FGlobals->SheetCount())
            break;
    }
    // Reached also through a header id of 0 or the end of the stream, so a file that announces 3
    // sheets but holds 2 is refused here.
    if (!globalsLoaded || static_cast<std::int32_t>(FSheets.Count()) != FGlobals->SheetCount())
        throw EExcelException(ErrExcelInvalid);
    // Text cells in the file name a shared string by its position in the table, so the file's
    // order must hold until the last sheet is loaded.
    FGlobals->SST().Sort();
}

void TWorkbook::SaveToStream(TXlsStream& DataStream, bool) {
    // Rows and string references are settled before any size is taken: the offsets below are only
    // right if nothing changes size between the walk and the write.
    for (std::size_t i = 0; i < FSheets.Count(); ++i) FSheets[i]->FixRows();
    FGlobals->SST().FixRefs();
    if (FGlobals->SheetCount() != static_cast<std::int32_t>(FSheets.Count())) throw EExcelException(ErrExcelInvalid);
    std::int32_t firstVisible = -1;
    // Runs from last to first, so the lowest visible index is the one that remains: with sheet 0
    // hidden and 1 and 2 visible, firstVisible becomes 2, then 1. A sheet that is selected but not
    // visible stops the save.
    for (std::int32_t i = static_cast<std::int32_t>(FSheets.Count()) - 1; i >= 0; --i) {
        if (FGlobals->SheetVisible(i) == TXlsSheetVisible::sv_Visible)
            firstVisible = i;
        else if (FSheets[static_cast<std::size_t>(i)]->Selected())
            throw EExcelException(ErrNoSheetVisible);
    }
    // Still -1 when no sheet is visible, and also for a workbook without sheets, where the loop
    // does not run.
    if (firstVisible < 0) throw EExcelException(ErrNoVisibleSheets);
    FGlobals->SetFirstSheetVisible(firstVisible);

    // Each sheet's place comes from a size walk over its records (no
    // writing, so nothing is touched but the records), and then every
    // record goes straight into the stream, its room taken once: a sheet
    // is not built in memory of its own and copied.
    // Text cells write the index their string gets when the shared strings
    // are written, so the globals are written once to scratch first.
    {
        TXlsCountingStream scratch;
        FGlobals->SaveToStream(scratch);
    }
    // Kept so that the check after each sheet's write uses the very number its successors' offsets
    // were built on.
    std::vector<std::int64_t> sizes(FSheets.Count());
    const std::int64_t start = DataStream.Position();
    // With start 0, globals of 1000 bytes and sheets of 300 and 200, the offsets are 1000 and 1300
    // and pos ends at 1500, which is the room reserved.
    std::int64_t pos = start + FGlobals->TotalSize();
    for (std::size_t i = 0; i < FSheets.Count(); ++i) {
        FGlobals->SheetSetOffset(static_cast<std::int32_t>(i), static_cast<std::uint32_t>(pos));
        sizes[i] = FSheets[i]->TotalSize();
        pos += sizes[i];
    }
    DataStream.Reserve(static_cast<std::size_t>(pos - start));
    const std::int64_t globalsStart = DataStream.Position();
    FGlobals->SaveToStream(DataStream);
    // A section longer or shorter than its computed size would push the later sheets away from the
    // offsets already stored in the globals.
    CheckWrittenSize(DataStream, globalsStart, FGlobals->TotalSize());
    for (std::size_t i = 0; i < FSheets.Count(); ++i) {
        const std::int64_t sheetStart = DataStream.Position();
        FSheets[i]->SaveToStream(DataStream);
        CheckWrittenSize(DataStream, sheetStart, sizes[i]);
    }
}

// Writes a cut-down globals section followed by the one sheet. The visibility checks of a full
// save are not made here.
void TWorkbook::SaveRangeToStream(TXlsStream& DataStream, std::int32_t SheetIndex, const TXlsCellRange& CellRange,
                                  bool NeedsRecalc) {
    if (SheetIndex < 0 || SheetIndex >= SheetCount()) RaiseExcel(ErrInvalidSheetNo, SheetIndex, 0, SheetCount() - 1);
    for (std::size_t i = 0; i < FSheets.Count(); ++i) FSheets[i]->FixRows();
    FGlobals->SST().FixRefs();
    (void)NeedsRecalc;
    const std::int64_t start = DataStream.Position();
    // Set before the globals are written, since they carry it. The stored offset is replaced for
    // this sheet, and a later full save computes it afresh.
    FGlobals->SheetSetOffset(SheetIndex,
                             static_cast<std::uint32_t>(start + FGlobals->TotalRangeSize(SheetIndex, CellRange)));
    FGlobals->SaveRangeToStream(DataStream, SheetIndex, CellRange);
    FSheets[static_cast<std::size_t>(SheetIndex)]->SaveRangeToStream(DataStream, SheetIndex, CellRange);
}

// An index out of range answers false and does not raise, so callers can probe freely.
bool TWorkbook::IsWorksheet(std::int32_t Index) const {
    return Index >= 0 && Index < SheetCount() && FSheets[static_cast<std::size_t>(Index)]->AsWorkSheet();
}

TWorkSheet& TWorkbook::WorkSheets(std::int32_t Index) const {
    // One error serves both an index out of range and a sheet of another kind, such as a chart.
    if (!IsWorksheet(Index)) RaiseExcel(ErrInvalidSheetNo, Index, 0, SheetCount() - 1);
    return *FSheets[static_cast<std::size_t>(Index)]->AsWorkSheet();
}

void TWorkbook::SetActiveSheet(std::int32_t value) {
    if (value < 0 || value >= SheetCount()) RaiseExcel(ErrInvalidSheetNo, value, 0, SheetCount() - 1);
    // Every sheet is deselected first, so the new active sheet ends up as the only selected one.
    for (std::size_t i = 0; i < FSheets.Count(); ++i) FSheets[i]->SetSelected(false);
    FGlobals->SetActiveSheet(value);
    FSheets[static_cast<std::size_t>(value)]->SetSelected(true);
}

void TWorkbook::InsertSheets(std::int32_t CopyFrom, std::int32_t InsertBefore, std::int32_t SheetCount) {
    const std::int32_t count = this->SheetCount();
    // Any negative CopyFrom passes and means new worksheets without a source; InsertBefore may
    // equal the count, which appends.
    if (CopyFrom >= count) RaiseExcel(ErrInvalidSheetNo, CopyFrom, -1, count - 1);
    if (InsertBefore < 0 || InsertBefore > count) RaiseExcel(ErrInvalidSheetNo, InsertBefore, 0, count);
    // The limit is on the total after the insert, so the room left shrinks with the sheets already
    // there.
    if (SheetCount < 0 || SheetCount > MaxExternSheets - count)
        RaiseExcel(ErrIndexOutBounds, SheetCount, "SheetCount", 0, MaxExternSheets - count);
    if (SheetCount == 0) return;
    const std::uint16_t flags = CopyFrom >= 0 ? FGlobals->SheetOptionFlags(CopyFrom) : 0;
    // Copies are made before the list changes, from the source as it is.
    const TSheet* source = CopyFrom >= 0 ? FSheets[static_cast<std::size_t>(CopyFrom)] : nullptr;
    // What the references, names and the copied formulas would refuse is
    // asked before anything changes: making a copy already changes the
    // workbook (its drawing takes an id cluster of the drawing group).
    FGlobals->CheckInsertSheets(InsertBefore, SheetCount);
    if (source) {
        source->CheckCopySheet(FGlobals->MakeSheetInfo(InsertBefore, CopyFrom));
        FGlobals->CheckCopyNames(CopyFrom);
    }
    // The new sheets are owned here until all of them exist, so a copy that throws leaves the
    // sheet list at its old length.
    std::vector<std::unique_ptr<TSheet>> made;
    for (std::int32_t k = 0; k < SheetCount; ++k) {
        std::unique_ptr<TSheet> s = source ? TSheet::CopyTo(source) : TWorkSheet::CreateFromData(FGlobals.get());
        // A copy of a selected sheet must not join the selection.
        s->SetSelected(false);
        made.push_back(std::move(s));
    }
    // From here until InsertRange the globals count more sheets than the list holds.
    FGlobals->InsertSheets(CopyFrom, InsertBefore, flags, u"Sheet", SheetCount);
    // The source's index after the insert. With 2 new sheets, copying 1 to before 3 leaves it at
    // 1, while copying 3 to before 1 moves it to 5.
    const std::int32_t formulaSheet = CopyFrom < InsertBefore ? CopyFrom : CopyFrom + SheetCount;
    std::vector<TSheet*> inserted;
    inserted.reserve(made.size());
    // The pointers stay good after made is moved from, because moving a unique_ptr does not move
    // the sheet it owns.
    for (const auto& s : made) inserted.push_back(s.get());
    FSheets.InsertRange(static_cast<std::size_t>(InsertBefore), std::move(made));
    if (source)
        for (std::int32_t k = 0; k < SheetCount; ++k)
            inserted[static_cast<std::size_t>(k)]->ArrangeCopySheet(
                FGlobals->MakeSheetInfo(InsertBefore + k, formulaSheet));
    // The active index follows its sheet: with 2 active, two sheets inserted before 1 make it 4.
    if (FGlobals->ActiveSheet() >= InsertBefore) FGlobals->SetActiveSheet(FGlobals->ActiveSheet() + SheetCount);
}

void TWorkbook::DeleteSheets(std::int32_t SheetPos, std::int32_t SheetCount) {
    const std::int32_t count = this->SheetCount();
    if (SheetPos < 0 || SheetPos >= count) RaiseExcel(ErrInvalidSheetNo, SheetPos, 0, count);
    if (SheetCount < 0) RaiseExcel(ErrIndexOutBounds, SheetCount, "SheetCount", 0, count - SheetPos);
    // A count past the end is cut to what is there: from position 3 of 5 sheets, 10 becomes 2. A
    // negative count has already raised.
    SheetCount = std::min(SheetCount, count - SheetPos);
    if (SheetCount <= 0) return;
    // A deletion is asked about as an insertion of a negative count.
    FGlobals->CheckInsertSheets(SheetPos, -SheetCount);
    // The names of the deleted sheets leave the list: every name token of
    // the sheets that stay follows, tried first without writing.
    TNameRenumbering names = FGlobals->NamesLeaving(SheetPos, SheetCount);
    // Goes by the old indexes, so it may only run while the deleted sheets are still in FSheets.
    const auto staying = [&](auto&& f) {
        for (std::int32_t i = 0; i < count; ++i)
            if (i < SheetPos || i >= SheetPos + SheetCount) f(*FSheets[static_cast<std::size_t>(i)]);
    };
    if (!names.NewIndex.empty()) {
        names.DryRun = true;
        // The trial covers the staying sheets and the globals before either changes, so a refusal
        // comes before the first deletion.
        staying([&](TSheet& s) { s.RenumberNames(names); });
        FGlobals->RenumberNames(names);
        names.DryRun = false;
    }
    FGlobals->DeleteSheets(SheetPos, SheetCount);
    if (!names.NewIndex.empty()) staying([&](TSheet& s) { s.RenumberNames(names); });
    // Cleared first: a cleared drawing gives its pictures back to the
    // workbook's picture store, a freed one does not.
    for (std::size_t k = 0; k < static_cast<std::size_t>(SheetCount); ++k)
        FSheets[static_cast<std::size_t>(SheetPos) + k]->Clear();
    FSheets.DeleteRange(static_cast<std::size_t>(SheetPos), static_cast<std::size_t>(SheetCount));
}

void TWorkbook::InsertAndCopyRowsAndCols(std::int32_t SheetNo, std::int32_t FirstRow, std::int32_t LastRow,
                                         std::int32_t DestRow, std::int32_t aRowCount, std::int32_t FirstCol,
                                         std::int32_t LastCol, std::int32_t DestCol, std::int32_t aColCount,
                                         bool OnlyFormulas) {
    // A count of 0 switches its axis off and leaves that axis's positions unchecked. For a block
    // of rows 2 to 5, a destination of 2 or 6 is accepted but 3 to 5 is refused, as it would split
    // the block being copied.
    if (aRowCount < 0 || aColCount < 0) throw EExcelException(ErrBadCopyRows);
    // The copies may end on the last row or column, not past it.
    if (aRowCount > 0 &&
        (LastRow < FirstRow || FirstRow < 0 || LastRow > MaxRecordRow || (FirstRow < DestRow && DestRow <= LastRow) ||
         static_cast<std::int64_t>(DestRow) + static_cast<std::int64_t>(aRowCount) * (LastRow - FirstRow + 1) >
             MaxRecordRow + 1 ||
         DestRow < 0))
        throw EExcelException(ErrBadCopyRows);
    // The product is taken in 64 bits so that a huge count cannot wrap around and slip under the
    // limit.
    if (aColCount > 0 &&
        (LastCol < FirstCol || FirstCol < 0 || LastCol > MaxRecordColumn ||
         (FirstCol < DestCol && DestCol <= LastCol) ||
         static_cast<std::int64_t>(DestCol) + static_cast<std::int64_t>(aColCount) * (LastCol - FirstCol + 1) >
             MaxRecordColumn + 1 ||
         DestCol < 0))
        throw EExcelException(ErrBadCopyRows);
    if (SheetNo < 0 || SheetNo >= SheetCount()) RaiseExcel(ErrInvalidSheetNo, SheetNo, 0, SheetCount() - 1);
    // The rows inserted in all: rows 2 to 4 copied twice give 6. The limits above keep the product
    // within 32 bits.
    const std::int32_t rows = aRowCount > 0 ? (LastRow - FirstRow + 1) * aRowCount : 0;
    const std::int32_t cols = aColCount > 0 ? (LastCol - FirstCol + 1) * aColCount : 0;
    // Every limit is checked before anything changes: a refused edit leaves
    // the workbook as it was.
    FSheets[static_cast<std::size_t>(SheetNo)]->CheckInsertRowsAndCols(FirstRow, LastRow, DestRow, aRowCount, FirstCol,
                                                                       LastCol, DestCol, aColCount,
                                                                       FGlobals->MakeSheetInfo(SheetNo, SheetNo));
    CheckFormulasFollow(SheetNo, DestRow, rows, DestCol, cols);
    FSheets[static_cast<std::size_t>(SheetNo)]->InsertAndCopyRowsAndCols(
        FirstRow, LastRow, DestRow, aRowCount, FirstCol, LastCol, DestCol, aColCount,
        FGlobals->MakeSheetInfo(SheetNo, SheetNo), OnlyFormulas);
    // The other sheets gain no cells; they are only told how many rows and columns moved, and
    // where.
    for (std::int32_t i = 0; i < SheetCount(); ++i)
        if (i != SheetNo)
            FSheets[static_cast<std::size_t>(i)]->ArrangeInsertRowsAndCols(DestRow, rows, DestCol, cols,
                                                                           FGlobals->MakeSheetInfo(SheetNo, i));
    // The globals get the block and the number of copies, not the totals passed to the other
    // sheets.
    FGlobals->InsertAndCopyRowsAndCols(FirstRow, LastRow, DestRow, aRowCount > 0 ? aRowCount : 0, FirstCol, LastCol,
                                       DestCol, aColCount > 0 ? aColCount : 0, FGlobals->MakeSheetInfo(SheetNo, -1));
}

// The formulas of the other sheets and the names follow rows or columns
// moved on sheet SheetNo: what they would refuse is asked first.
void TWorkbook::CheckFormulasFollow(std::int32_t SheetNo, std::int32_t aRowPos, std::int32_t aRowCount,
                                    std::int32_t aColPos, std::int32_t aColCount) const {
    // Sheet SheetNo is skipped, so callers must run its own check themselves. Negative counts
    // stand for deleted rows or columns.
    for (std::int32_t i = 0; i < SheetCount(); ++i)
        if (i != SheetNo)
            FSheets[static_cast<std::size_t>(i)]->CheckArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount,
                                                                                FGlobals->MakeSheetInfo(SheetNo, i));
    FGlobals->CheckArrangeNames(aRowPos, aRowCount, aColPos, aColCount, FGlobals->MakeSheetInfo(SheetNo, -1));
}

// The deleted rows and columns lie on the sheet; a count of 0 leaves its
// position unused.
void TWorkbook::DeleteRowsAndCols(std::int32_t SheetNo, std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol,
                                  std::int32_t aColCount) {
    if (SheetNo < 0 || SheetNo >= SheetCount()) RaiseExcel(ErrInvalidSheetNo, SheetNo, 0, SheetCount() - 1);
    if (aRowCount != 0) {
        if (aRow < 0 || aRow > MaxRecordRow) RaiseExcel(ErrInvalidRow, aRow);
        // The position is checked first, which keeps this subtraction in range; starting at the
        // last row, only a count of 1 is accepted.
        if (aRowCount < 0 || aRowCount > MaxRecordRow + 1 - aRow)
            RaiseExcel(ErrIndexOutBounds, aRowCount, "aRowCount", 0, MaxRecordRow + 1 - aRow);
    }
    if (aColCount != 0) {
        if (aCol < 0 || aCol > MaxRecordColumn) RaiseExcel(ErrInvalidCol, aCol);
        if (aColCount < 0 || aColCount > MaxRecordColumn + 1 - aCol)
            RaiseExcel(ErrIndexOutBounds, aColCount, "aColCount", 0, MaxRecordColumn + 1 - aCol);
    }
    FSheets[static_cast<std::size_t>(SheetNo)]->CheckDeleteRowsAndCols(aRow, aRowCount, aCol, aColCount,
                                                                       FGlobals->MakeSheetInfo(SheetNo, SheetNo));
    // Deleting 3 rows at row 10 is passed on as position 10 with count -3. The loop below uses the
    // same arguments, so what was checked is what gets applied.
    CheckFormulasFollow(SheetNo, aRow, -aRowCount, aCol, -aColCount);
    FSheets[static_cast<std::size_t>(SheetNo)]->DeleteRowsAndCols(aRow, aRowCount, aCol, aColCount,
                                                                  FGlobals->MakeSheetInfo(SheetNo, SheetNo));
    for (std::int32_t i = 0; i < SheetCount(); ++i)
        if (i != SheetNo)
            FSheets[static_cast<std::size_t>(i)]->ArrangeInsertRowsAndCols(aRow, -aRowCount, aCol, -aColCount,
                                                                           FGlobals->MakeSheetInfo(SheetNo, i));
    // The globals' own delete takes the counts as positive numbers again.
    FGlobals->DeleteRowsAndCols(aRow, aRowCount, aCol, aColCount, FGlobals->MakeSheetInfo(SheetNo, -1));
}

}  // namespace qor
