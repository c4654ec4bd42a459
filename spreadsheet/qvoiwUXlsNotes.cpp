/*
 * Keeps the notes of a sheet and the drawing boxes that show their text in step through edits,
 * copies and saving. TNoteList holds one TNoteRecordList per row, indexed by the row number from
 * 0, and a note finds its box by the object id in its record, looked up in the shared TDrawing. A
 * note therefore needs its drawing set, by CreateFromData or FixDwgIds, before its text can be
 * reached. A copied note borrows the box of its source until ArrangeCopyRowsAndCols gives it one
 * of its own. Row edits have to change both the row numbers in the records and the positions of
 * the row lists.
 */
#include "spreadsheet/qvoiwUXlsNotes.h"

#include <algorithm>

#include "spreadsheet/qvoiwUBrvMessages.h"

namespace qor {

// ---- NOTE record ----

TNoteRecord::TNoteRecord(std::uint16_t aId, TRecordData aData) : TBaseRowColRecord(aId, std::move(aData)) {}

// Looks the box up in the drawing, so the TDrawing must outlive its notes. After RemoveShape the
// drawing pointer is null and nothing is removed twice. A missing patriarch is passed over here,
// while RemoveShape throws for it, since an exception leaving a destructor ends the program.
TNoteRecord::~TNoteRecord() {
    // The box goes with the note, unless it belongs to another note or its
    // drawing has no patriarch left.
    if (FBorrowedDwg) return;
    if (TEscherClientDataRecord* dwg = Dwg(); dwg && dwg->Patriarch())
        if (TEscherRecord* root = dwg->FindRoot()) dwg->Patriarch()->RemoveChild(root);
}

std::unique_ptr<TNoteRecord> TNoteRecord::CreateFromData(std::int32_t Row, const TDrawingSheet* Sheet,
                                                         const TImageProperties& Properties, TDrawing& Drawing,
                                                         const std::u16string& Text, std::int32_t Col) {
    // Both range checks come before AddNewComment, so a bad cell raises without leaving a stray
    // box in the drawing.
    if (Row < 0 || Row > MaxRecordRow) RaiseExcel(ErrIndexOutBounds, Row, "Row", 0, MaxRecordRow);
    if (Col < 0 || Col > MaxRecordColumn) RaiseExcel(ErrIndexOutBounds, Col, "Column", 0, MaxRecordColumn);
    TRecordData d(NoteDataSize, 0);
    // Row goes to bytes 0-1 and column to bytes 2-3; the object id follows at bytes 6-7 once the
    // box exists. The rest stays zero.
    SetWord(d.data(), 0, static_cast<std::uint16_t>(Row));
    SetWord(d.data(), 2, static_cast<std::uint16_t>(Col));
    auto note = std::make_unique<TNoteRecord>(xlr_NOTE, std::move(d));
    TEscherClientDataRecord* dwg = Drawing.AddNewComment(Properties, Sheet);
    SetWord(note->Data(), 6, static_cast<std::uint16_t>(dwg->ObjId()));
    // Must precede SetText, which reaches the text box through this pointer and would otherwise
    // drop the text silently.
    note->FDrawing = &Drawing;
    note->SetText(Text);
    return note;
}

// Searches anew on each call instead of caching a pointer, so a box that has left the drawing
// gives null and not a dangling pointer. Callers treat null as a note without a box.
TEscherClientDataRecord* TNoteRecord::Dwg() const {
    if (!FDrawing) return nullptr;
    TEscherClientDataRecord* cd = FDrawing->FindObjId(ObjId());
    // Only a comment object is a note's box.
    auto* obj = cd ? dynamic_cast<TObjRecord*>(cd->ClientData() ? cd->ClientData()->ObjRecord() : nullptr) : nullptr;
    return obj && obj->CmoId() == 0x15 && obj->ObjId() == ObjTypeNote ? cd : nullptr;
}

// The text box is not in the client data itself: the search climbs to the root of the shape and
// looks for it inside that container.
TEscherClientTextBoxRecord* TNoteRecord::TextBox() const {
    TEscherClientDataRecord* dwg = Dwg();
    auto* root = dwg ? dynamic_cast<TEscherContainerRecord*>(dwg->FindRoot()) : nullptr;
    return root ? root->FindRec<TEscherClientTextBoxRecord>() : nullptr;
}

// A note without a box gives the same empty string as a box with empty text.
std::u16string TNoteRecord::GetText() const {
    TEscherClientTextBoxRecord* tb = TextBox();
    return tb ? tb->GetValue() : std::u16string();
}

void TNoteRecord::SetText(const std::u16string& Text) {
    if (TEscherClientTextBoxRecord* tb = TextBox()) tb->SetValue(Text);
}

// Makes the note the owner of its box, which its destructor will then remove. The object id is
// left as it is, so Drawing must hold the box under that same id.
void TNoteRecord::FixDwgIds(TDrawing& Drawing) {
    FDrawing = &Drawing;
    FBorrowedDwg = false;
}

void TNoteRecord::RemoveShape() {
    // A borrowed box still belongs to the source note, so the link is dropped and the shape stays.
    if (FBorrowedDwg) {
        FDrawing = nullptr;
        return;
    }
    // The lookup needs FDrawing, so it comes before the pointer is cleared. Clearing it before the
    // removal keeps the destructor from trying again, even if the throw below is taken.
    TEscherClientDataRecord* dwg = Dwg();
    FDrawing = nullptr;
    if (!dwg) return;
    TEscherSpgrContainerRecord* patriarch = dwg->Patriarch();
    if (!patriarch) throw EExcelException(ErrLoadingEscher);
    if (TEscherRecord* root = dwg->FindRoot()) patriarch->RemoveChild(root);
}

std::unique_ptr<TBaseRecord> TNoteRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = TBaseRowColRecord::DoCopyTo();
    auto& note = static_cast<TNoteRecord&>(*copy);
    note.FDrawing = FDrawing;
    // Until it is placed, the copy carries the object id of its source. The flag keeps a copy that
    // is destroyed early from taking the source's box with it.
    note.FBorrowedDwg = FDrawing != nullptr;
    return copy;
}

void TNoteRecord::ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
    if (TEscherClientDataRecord* dwg = Dwg()) {
        auto* copy = static_cast<TEscherClientDataRecord*>(dwg->CopyDwg(RowOffset, ColOffset, nullptr));
        // The word at offset 6 takes bytes 6 and 7, hence the minimum size of 8. From here on the
        // copy refers to its own box.
        if (copy && DataSize() >= 8) SetWord(Data(), 6, static_cast<std::uint16_t>(copy->ObjId()));
    }
    FBorrowedDwg = false;
    TBaseRowColRecord::ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void TNoteRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                           std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    TBaseRowColRecord::ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    // The source note moves the shared box; moving it for the borrower too would shift it twice.
    if (FBorrowedDwg) return;
    if (TEscherClientDataRecord* dwg = Dwg())
        if (TEscherRecord* root = dwg->FindRoot())
            root->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, nullptr, true, SheetInfo);
}

// ---- Notes of a row ----

void TNoteRecordList::FixDwgIds(TDrawing& Drawing) {
    for (std::size_t i = 0; i < Count(); ++i) (*this)[i]->FixDwgIds(Drawing);
}

void TNoteRecordList::DeleteNote(std::size_t Index) {
    (*this)[Index]->RemoveShape();
    // Destroys the record after RemoveShape has cut its link to the drawing. Index is not checked
    // here; TNoteList::DeleteNote does that.
    Delete(Index);
}

// ---- Notes of a sheet ----

TNoteList::~TNoteList() { Clear(); }

void TNoteList::Clear() {
    while (!FRows.empty()) FRows.pop_back();
}

TNoteRecordList& TNoteList::EnsureRow(std::int32_t aRow) {
    // Checked before the cast to size_t below, where a negative row would become a huge count.
    // Missing rows are filled with empty lists: row 4 in an empty sheet creates lists 0 to 4.
    if (aRow < 0 || aRow > MaxRecordRow) RaiseExcel(ErrInvalidRow, aRow);
    while (FRows.size() <= static_cast<std::size_t>(aRow)) FRows.push_back(std::make_unique<TNoteRecordList>());
    return *FRows[aRow];
}

TNoteRecord* TNoteList::Note(std::int32_t aRow, std::int32_t aCol) const {
    TNoteRecordList* row = RowNotes(aRow);
    std::size_t index = 0;
    return row && row->Find(aCol, index) ? (*row)[index] : nullptr;
}

// Unlike AddNewComment, this does not look for a note already in that column, nor compare aRow
// with the row stored in the record.
void TNoteList::AddRecord(std::unique_ptr<TNoteRecord> aRecord, std::int32_t aRow) {
    EnsureRow(aRow).Add(std::move(aRecord));
}

void TNoteList::CopyFrom(const TNoteList& aList) {
    // Empties this list first, so aList has to be a different object.
    Clear();
    for (const auto& row : aList.FRows) {
        auto copy = std::make_unique<TNoteRecordList>();
        copy->CopyFrom(row.get());
        FRows.push_back(std::move(copy));
    }
}

void TNoteList::FixDwgIds(TDrawing& Drawing) {
    for (auto& row : FRows) row->FixDwgIds(Drawing);
}

TNoteRecord* TNoteList::AddNewComment(std::int32_t Row, std::int32_t Col, const TDrawingSheet* Sheet,
                                      const TImageProperties& Properties, TDrawing& Drawing,
                                      const std::u16string& Text) {
    // The new note is built before the old one is deleted, so a failure here leaves the existing
    // note in place.
    std::unique_ptr<TNoteRecord> note = TNoteRecord::CreateFromData(Row, Sheet, Properties, Drawing, Text, Col);
    TNoteRecord* raw = note.get();
    TNoteRecordList& row = EnsureRow(Row);
    std::size_t index = 0;
    if (row.Find(Col, index)) row.DeleteNote(index);
    // Find leaves the place to insert in index, both when it finds a note, whose slot has just
    // been freed, and when it does not.
    row.Insert(index, std::move(note));
    return raw;
}

void TNoteList::DeleteNote(std::int32_t aRow, std::size_t Index) {
    if (TNoteRecordList* row = RowNotes(aRow); row && Index < row->Count()) row->DeleteNote(Index);
}

// Changes the numbers in the records and moves the boxes, but not the positions in FRows; the row
// edits below shift those themselves.
void TNoteList::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                         std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    for (auto& row : FRows) row->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TNoteList::InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                  std::int32_t aCount, const TSheetInfo& SheetInfo) {
    // A negative count would act as a deletion in ArrangeInsertRowsAndCols.
    if (aCount <= 0) return;
    const std::int32_t h = LastRow - FirstRow + 1;
    ArrangeInsertRowsAndCols(DestRow, h * aCount, 0, 0, SheetInfo);
    // Shifting the rows of lists follows the records.
    if (static_cast<std::size_t>(DestRow) < FRows.size())
        for (std::int32_t i = 0; i < h * aCount; ++i)
            FRows.insert(FRows.begin() + DestRow, std::make_unique<TNoteRecordList>());
    // A source at or below the insertion point has moved down. Rows 5-6 copied twice to row 2 give
    // h = 2 and shift = 4, so the sources are read at 9 and 10 and the copies land in 2-3 and 4-5.
    const std::int32_t shift = FirstRow >= DestRow ? h * aCount : 0;
    for (std::int32_t k = 0; k < aCount; ++k)
        for (std::int32_t r = FirstRow; r <= LastRow; ++r) {
            TNoteRecordList* src = RowNotes(r + shift);
            if (!src || src->Count() == 0) continue;
            const std::int32_t dest = DestRow + k * h + (r - FirstRow);
            // May grow FRows, yet src stays valid because the vector holds pointers to the lists.
            TNoteRecordList& target = EnsureRow(dest);
            for (std::size_t i = 0; i < src->Count(); ++i) {
                std::unique_ptr<TBaseRecord> c = (*src)[i]->CopyTo();
                std::unique_ptr<TNoteRecord> note(static_cast<TNoteRecord*>(c.release()));
                // The copy still has the row of its source, so the difference is the distance to
                // move: from row 9 to row 2 it is -7.
                note->ArrangeCopyRowsAndCols(dest - note->Row(), 0);
                std::size_t at = 0;
                if (target.Find(note->Column(), at)) target.DeleteNote(at);
                target.Insert(at, std::move(note));
            }
        }
}

void TNoteList::InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol,
                                  std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (aCount <= 0) return;
    const std::int32_t w = LastCol - FirstCol + 1;
    ArrangeInsertRowsAndCols(0, 0, DestCol, w * aCount, SheetInfo);
    const std::int32_t shift = FirstCol >= DestCol ? w * aCount : 0;
    for (auto& row : FRows) {
        // Collected before copies are inserted, since inserting into the same list changes the
        // positions and would mix copies with sources.
        std::vector<TNoteRecord*> sources;
        for (std::size_t i = 0; i < row->Count(); ++i)
            if ((*row)[i]->Column() >= FirstCol + shift && (*row)[i]->Column() <= LastCol + shift)
                sources.push_back((*row)[i]);
        for (std::int32_t k = 0; k < aCount; ++k)
            for (TNoteRecord* src : sources) {
                std::unique_ptr<TBaseRecord> c = src->CopyTo();
                std::unique_ptr<TNoteRecord> note(static_cast<TNoteRecord*>(c.release()));
                // Columns 1-2 copied twice to column 4 give w = 2 and shift = 0: a note in column
                // 2 gets copies in columns 5 and 7.
                const std::int32_t dest = DestCol + k * w + (src->Column() - FirstCol - shift);
                note->ArrangeCopyRowsAndCols(0, dest - note->Column());
                std::size_t at = 0;
                if (row->Find(note->Column(), at)) row->DeleteNote(at);
                row->Insert(at, std::move(note));
            }
    }
}

void TNoteList::DeleteRows(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (aCount <= 0) return;
    // Goes from the last row up, so an erase does not renumber rows still to be handled: row 3
    // with count 2 takes 4, then 3. The 64-bit counter keeps the sum from overflowing.
    for (std::int64_t r = static_cast<std::int64_t>(aRow) + aCount - 1; r >= aRow; --r)
        if (r < static_cast<std::int64_t>(FRows.size())) {
            TNoteRecordList& row = *FRows[static_cast<std::size_t>(r)];
            while (row.Count() > 0) row.DeleteNote(row.Count() - 1);
            FRows.erase(FRows.begin() + r);
        }
    // The lists have closed up already; this brings the row numbers in the remaining records and
    // their boxes in line.
    ArrangeInsertRowsAndCols(aRow, -aCount, 0, 0, SheetInfo);
}

void TNoteList::DeleteCols(std::int32_t aCol, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (aCount <= 0) return;
    // Walks a row backwards because a deletion shifts the notes after it. The range excludes aCol
    // + aCount.
    for (auto& row : FRows)
        for (std::size_t i = row->Count(); i-- > 0;)
            if ((*row)[i]->Column() >= aCol && (*row)[i]->Column() < aCol + aCount) row->DeleteNote(i);
    ArrangeInsertRowsAndCols(0, 0, aCol, -aCount, SheetInfo);
}

void TNoteList::SaveToStream(TXlsStream& DataStream) const {
    for (const auto& row : FRows) {
        // Sorting works in a const method because FRows holds pointers, and constness does not
        // reach the lists behind them.
        row->Sort();
        row->SaveToStream(DataStream);
    }
}

void TNoteList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
    // A negative top is cut to 0, and rows without a list are passed over. The column limits are
    // left to the row list, which gets the whole range.
    for (std::int32_t r = std::max(CellRange.Top, 0); r <= CellRange.Bottom; ++r)
        if (TNoteRecordList* row = RowNotes(r)) {
            row->Sort();
            row->SaveRangeToStream(DataStream, CellRange);
        }
}

std::int64_t TNoteList::TotalSize() const {
    std::int64_t size = 0;
    for (const auto& row : FRows) size += row->TotalSize();
    return size;
}

std::int64_t TNoteList::TotalRangeSize(const TXlsCellRange& CellRange) const {
    std::int64_t size = 0;
    // Visits the same rows as SaveRangeToStream; the two loops have to stay alike for the size to
    // match what is written.
    for (std::int32_t r = std::max(CellRange.Top, 0); r <= CellRange.Bottom; ++r)
        if (TNoteRecordList* row = RowNotes(r)) size += row->TotalRangeSize(CellRange, false);
    return size;
}

}  // namespace qor
