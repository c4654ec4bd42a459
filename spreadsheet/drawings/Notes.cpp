/*
 * Keeps a sheet's cell notes as NOTE records, one list per row with the row number as index, and
 * keeps the notes in step with their boxes in the drawing. A note holds no pointer to its box: it
 * looks it up by the object id at offset 6 of its data, so FDrawing must be set before its text or
 * shape can be reached. A copied note borrows its source's box until ArrangeCopyRowsAndCols gives
 * it one of its own. Row and column edits change both records and boxes, while the Check methods
 * raise on what an edit must refuse and change nothing.
 */
#include "spreadsheet/drawings/Notes.h"

#include <algorithm>
#include <string>

#include "platform/rtl/TextCodec.h"

#include "spreadsheet/file/Messages.h"

namespace qor {

// ---- NOTE record ----

TNoteRecord::TNoteRecord(std::uint16_t aId, TRecordData aData) : TBaseRowColRecord(aId, std::move(aData)) {}

// The box is looked up through FDrawing, so the drawing must still exist here unless FDrawing was
// cleared first, as RemoveShape does.
TNoteRecord::~TNoteRecord() {
    // The box goes with the note, unless it belongs to another note or its
    // drawing has no patriarch left.
    if (FBorrowedDwg) return;
    if (TEscherClientDataRecord* dwg = Dwg(); dwg && dwg->Patriarch())
        if (TEscherRecord* root = dwg->FindRoot()) dwg->Patriarch()->RemoveChild(root);
}

// The position is checked before the drawing is touched, so a refused row or column leaves no
// stray box behind. The text comes last because SetText finds the box through the object id and
// FDrawing, which have to be in place by then.
std::unique_ptr<TNoteRecord> TNoteRecord::CreateFromData(std::int32_t Row, const TDrawingSheet* Sheet,
                                                         const TImageProperties& Properties, TDrawing& Drawing,
                                                         const std::u16string& Text, std::int32_t Col) {
    if (Row < 0 || Row > MaxRecordRow) RaiseExcel(ErrIndexOutBounds, Row, "Row", 0, MaxRecordRow);
    if (Col < 0 || Col > MaxRecordColumn) RaiseExcel(ErrIndexOutBounds, Col, "Column", 0, MaxRecordColumn);
    TRecordData d(NoteDataSize, 0);
    SetWord(d.data(), 0, static_cast<std::uint16_t>(Row));
    SetWord(d.data(), 2, static_cast<std::uint16_t>(Col));
    auto note = std::make_unique<TNoteRecord>(xlr_NOTE, std::move(d));
    TEscherClientDataRecord* dwg = Drawing.AddNewComment(Properties, Sheet);
    SetWord(note->Data(), 6, static_cast<std::uint16_t>(dwg->ObjId()));
    note->FDrawing = &Drawing;
    note->SetText(Text);
    return note;
}

// The lookup runs afresh on each call, so it follows a change of the id or of FDrawing at once.
// Null means that the note has no drawing, that the id is not found, or that the object found is
// not a comment.
TEscherClientDataRecord* TNoteRecord::Dwg() const {
    if (!FDrawing) return nullptr;
    TEscherClientDataRecord* cd = FDrawing->FindObjId(ObjId());
    // Only a comment object is a note's box.
    auto* obj = cd ? dynamic_cast<TObjRecord*>(cd->ClientData() ? cd->ClientData()->ObjRecord() : nullptr) : nullptr;
    return obj && obj->CmoId() == 0x15 && obj->ObjId() == ObjTypeNote ? cd : nullptr;
}

TEscherClientTextBoxRecord* TNoteRecord::TextBox() const {
    TEscherClientDataRecord* dwg = Dwg();
    auto* root = dwg ? dynamic_cast<TEscherContainerRecord*>(dwg->FindRoot()) : nullptr;
    return root ? root->FindRec<TEscherClientTextBoxRecord>() : nullptr;
}

std::u16string TNoteRecord::GetText() const {
    TEscherClientTextBoxRecord* tb = TextBox();
    return tb ? tb->GetValue() : std::u16string();
}

void TNoteRecord::SetText(const std::u16string& Text) {
    if (TEscherClientTextBoxRecord* tb = TextBox()) tb->SetValue(Text);
}

// Binds the note to the drawing and makes it the owner of the box its id leads to, so from here on
// destroying the note removes that box.
void TNoteRecord::FixDwgIds(TDrawing& Drawing) {
    FDrawing = &Drawing;
    FBorrowedDwg = false;
}

// Null means there is nothing for this note to remove: the box is borrowed or absent. A box
// without a patriarch raises instead, since it has no parent to be taken out of; CheckDelete calls
// this just for that exception.
TEscherRecord* TNoteRecord::ShapeRoot() const {
    if (FBorrowedDwg) return nullptr;
    TEscherClientDataRecord* dwg = Dwg();
    if (!dwg) return nullptr;
    if (!dwg->Patriarch()) throw EExcelException(ErrLoadingEscher);
    return dwg->FindRoot();
}

void TNoteRecord::RemoveShape() {
    if (FBorrowedDwg) {
        FDrawing = nullptr;
        return;
    }
    TEscherClientDataRecord* dwg = Dwg();
    // Cleared after the lookup, which needs it, and before the removal, so that the destructor
    // does not search for the box again.
    FDrawing = nullptr;
    if (!dwg) return;
    TEscherSpgrContainerRecord* patriarch = dwg->Patriarch();
    if (!patriarch) throw EExcelException(ErrLoadingEscher);
    if (TEscherRecord* root = dwg->FindRoot()) patriarch->RemoveChild(root);
}

// The copy carries the same object id and so reaches the same box as its source. Marking it
// borrowed keeps the copy's destructor from removing a box that the source still uses.
std::unique_ptr<TBaseRecord> TNoteRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy = TBaseRowColRecord::DoCopyTo();
    auto& note = static_cast<TNoteRecord&>(*copy);
    note.FDrawing = FDrawing;
    note.FBorrowedDwg = FDrawing != nullptr;
    return copy;
}

// Turns a borrowed box into an owned one: the box is duplicated at the given offset and the
// duplicate's id overwrites the old one at offset 6. The source has to be looked up first, because
// Dwg() goes by the id that is about to be replaced.
void TNoteRecord::ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) {
    if (TEscherClientDataRecord* dwg = Dwg()) {
        auto* copy = static_cast<TEscherClientDataRecord*>(dwg->CopyDwg(RowOffset, ColOffset, nullptr));
        if (copy && DataSize() >= 8) SetWord(Data(), 6, static_cast<std::uint16_t>(copy->ObjId()));
    }
    FBorrowedDwg = false;
    TBaseRowColRecord::ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void TNoteRecord::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                           std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    TBaseRowColRecord::ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    // A borrowed box is moved by the note that owns it; moving it here too would shift it twice.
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
    Delete(Index);
}

// ---- Notes of a sheet ----

TNoteList::~TNoteList() { Clear(); }

void TNoteList::Clear() {
    while (!FRows.empty()) FRows.pop_back();
}

// Fills the gap with empty lists so that the index stays equal to the row number: asking for row 5
// of an empty list creates six lists, 0 to 5.
TNoteRecordList& TNoteList::EnsureRow(std::int32_t aRow) {
    if (aRow < 0 || aRow > MaxRecordRow) RaiseExcel(ErrInvalidRow, aRow);
    while (FRows.size() <= static_cast<std::size_t>(aRow)) FRows.push_back(std::make_unique<TNoteRecordList>());
    return *FRows[aRow];
}

TNoteRecord* TNoteList::Note(std::int32_t aRow, std::int32_t aCol) const {
    TNoteRecordList* row = RowNotes(aRow);
    std::size_t index = 0;
    return row && row->Find(aCol, index) ? (*row)[index] : nullptr;
}

void TNoteList::AddRecord(std::unique_ptr<TNoteRecord> aRecord, std::int32_t aRow) {
    EnsureRow(aRow).Add(std::move(aRecord));
}

// FSharedIds is not taken over from the other list; FixDwgIds rebuilds it from the notes.
void TNoteList::CopyFrom(const TNoteList& aList) {
    Clear();
    for (const auto& row : aList.FRows) {
        auto copy = std::make_unique<TNoteRecordList>();
        copy->CopyFrom(row.get());
        FRows.push_back(std::move(copy));
    }
}

// Besides binding the notes, this records the ids held by more than one of them. Sorting brings
// equal ids together and leaves FSharedIds in the order that the binary search in CheckShared
// needs. Ids 3, 7, 7, 7, 9 give just 7: the second 7 adds it, and the third finds it already at
// the back.
void TNoteList::FixDwgIds(TDrawing& Drawing) {
    std::vector<std::uint16_t> ids;
    for (auto& row : FRows) {
        row->FixDwgIds(Drawing);
        for (std::size_t i = 0; i < row->Count(); ++i) ids.push_back((*row)[i]->ObjId());
    }
    std::sort(ids.begin(), ids.end());
    FSharedIds.clear();
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (ids[i] == ids[i - 1] && (FSharedIds.empty() || FSharedIds.back() != ids[i])) FSharedIds.push_back(ids[i]);
}

namespace {

// Rows and columns are stored from zero, so row 4, column 2 is reported as C5.
std::string CellText(const TNoteRecord& Note) {
    return Utf16ToUtf8(ColumnIndexToLetters(Note.Column() + 1)) + std::to_string(Note.Row() + 1);
}

}  // namespace

// FSharedIds dates from the last FixDwgIds and merely narrows the search. The scan then confirms
// that another note still has the id, so a note whose partner has since been deleted passes.
void TNoteList::CheckShared(const TNoteRecord& Note) const {
    if (FSharedIds.empty() || !std::binary_search(FSharedIds.begin(), FSharedIds.end(), Note.ObjId())) return;
    for (const auto& row : FRows)
        for (std::size_t i = 0; i < row->Count(); ++i)
            if (const TNoteRecord* other = (*row)[i]; other != &Note && other->ObjId() == Note.ObjId())
                RaiseExcel(ErrNoteSharesId, CellText(Note), Note.ObjId(), CellText(*other));
}

void TNoteList::CheckEdit(const TNoteRecord& Note, bool NeedsBox) const {
    CheckShared(Note);
    if (NeedsBox && !Note.HasTextBox()) RaiseExcel(ErrNoteWithoutBox, CellText(Note));
}

TNoteRecord* TNoteList::AddNewComment(std::int32_t Row, std::int32_t Col, const TDrawingSheet* Sheet,
                                      const TImageProperties& Properties, TDrawing& Drawing,
                                      const std::u16string& Text) {
    // Made before the old note is deleted, so that a refused position leaves the existing note
    // untouched.
    std::unique_ptr<TNoteRecord> note = TNoteRecord::CreateFromData(Row, Sheet, Properties, Drawing, Text, Col);
    TNoteRecord* raw = note.get();
    TNoteRecordList& row = EnsureRow(Row);
    std::size_t index = 0;
    // Find sets the index even when it finds nothing, to the place where the column belongs. After
    // a deletion the same index is where the replacement goes, so a cell keeps a single note.
    if (row.Find(Col, index)) row.DeleteNote(index);
    row.Insert(index, std::move(note));
    return raw;
}

void TNoteList::DeleteNote(std::int32_t aRow, std::size_t Index) {
    if (TNoteRecordList* row = RowNotes(aRow); row && Index < row->Count()) row->DeleteNote(Index);
}

void TNoteList::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                         std::int32_t aColCount, const TSheetInfo& SheetInfo) {
    for (auto& row : FRows) row->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

namespace {

std::unique_ptr<TNoteRecord> CopyNote(const TNoteRecord& aNote) {
    std::unique_ptr<TBaseRecord> c = aNote.CopyTo();
    return std::unique_ptr<TNoteRecord>(static_cast<TNoteRecord*>(c.release()));
}

}  // namespace

void TNoteList::RemoveShapes(const std::vector<TNoteRecord*>& Notes) {
    // Every box is found before anything changes, then they go in one pass.
    std::vector<TEscherRecord*> roots;
    // The notes are taken to lie in one drawing: the last one seen is given all the roots.
    TDrawing* drawing = nullptr;
    for (TNoteRecord* n : Notes)
        if (TEscherRecord* root = n->ShapeRoot()) {
            roots.push_back(root);
            drawing = n->Drawing();
        }
    // ShapeRoot may raise, so this waits until the loop above has passed for all the notes. It
    // precedes the removal so that no note is left tied to a box that has gone.
    for (TNoteRecord* n : Notes) n->ForgetShape();
    if (drawing) drawing->RemoveRoots(roots);
}

void TNoteList::InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                  std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (aCount <= 0) return;
    const std::int32_t h = LastRow - FirstRow + 1;
    // This changes the positions inside the notes but not their places in FRows, which move only
    // with the insert at the end. Until then RowNotes(r) takes the old row number while Row() may
    // already give the new one.
    ArrangeInsertRowsAndCols(DestRow, h * aCount, 0, 0, SheetInfo);
    // The copies are made from the source rows where the lists still are,
    // then go in with one move of the rows after them.
    std::vector<std::unique_ptr<TNoteRecordList>> made;
    made.reserve(static_cast<std::size_t>(h) * static_cast<std::size_t>(aCount));
    for (std::int32_t k = 0; k < aCount; ++k)
        for (std::int32_t r = FirstRow; r <= LastRow; ++r) {
            // One list is made per destination row, empty ones included, so the number made so far
            // gives the row. Copying rows 2 and 3 twice to row 5 fills 5, 6, 7 and 8.
            const std::int32_t dest = DestRow + static_cast<std::int32_t>(made.size());
            auto target = std::make_unique<TNoteRecordList>();
            if (TNoteRecordList* src = RowNotes(r); src && src->Count() > 0) {
                src->Sort();
                target->Reserve(src->Count());
                for (std::size_t i = 0; i < src->Count(); ++i) {
                    std::unique_ptr<TNoteRecord> note = CopyNote(*(*src)[i]);
                    // The offset starts from the note's present row, which may have moved. When
                    // row 4 is copied once to row 2, the source note already says 5, so the offset
                    // is 2 - 5 = -3.
                    note->ArrangeCopyRowsAndCols(dest - note->Row(), 0);
                    target->Add(std::move(note));
                }
            }
            made.push_back(std::move(target));
        }
    // The insert needs DestRow to lie within the vector or at its end. With three lists and
    // DestRow 5, two empty ones are added first.
    if (FRows.size() < static_cast<std::size_t>(DestRow)) {
        FRows.reserve(static_cast<std::size_t>(DestRow) + made.size());
        while (FRows.size() < static_cast<std::size_t>(DestRow)) FRows.push_back(std::make_unique<TNoteRecordList>());
    }
    FRows.insert(FRows.begin() + DestRow, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    TrimEmptyRows();
}

void TNoteList::InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol,
                                  std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (aCount <= 0) return;
    const std::int32_t w = LastCol - FirstCol + 1;
    const std::int32_t n = w * aCount;
    ArrangeInsertRowsAndCols(0, 0, DestCol, n, SheetInfo);
    // A source at or after the destination has just been pushed right by the n new columns.
    // Copying columns 4 to 5 twice to column 2 gives n = 4, so the source now stands at 8 to 9.
    const std::int32_t shift = FirstCol >= DestCol ? n : 0;
    std::vector<std::unique_ptr<TBaseRecord>> copies;
    for (auto& row : FRows) {
        if (row->Count() == 0) continue;
        std::size_t from = 0, to = 0;
        // The results of Find are ignored because just the indexes matter: from is the first note
        // at or after the first column, to the first one past the last. With notes in columns 2, 4
        // and 7, a source of 4 to 6 gives 1 and 2, a single note.
        row->Find(FirstCol + shift, from);
        row->Find(LastCol + shift + 1, to);
        if (to <= from) continue;
        copies.clear();
        for (std::int32_t k = 0; k < aCount; ++k)
            for (std::size_t i = from; i < to; ++i) {
                std::unique_ptr<TNoteRecord> note = CopyNote(*(*row)[i]);
                // In the example above, the first copy moves by 2 - 4 - 4 = -6, from 8 to 2, and
                // the second by -4, from 8 to 4.
                note->ArrangeCopyRowsAndCols(0, DestCol + k * w - FirstCol - shift);
                copies.push_back(std::move(note));
            }
        // Notes standing in the columns to be filled give way, boxes first, or a cell would end up
        // with two notes. The copies are already made by now, so nothing they depend on is lost.
        std::size_t at = 0, end = 0;
        row->Find(DestCol, at);
        row->Find(DestCol + n, end);
        if (end > at) {
            std::vector<TNoteRecord*> old;
            for (std::size_t i = at; i < end; ++i) old.push_back((*row)[i]);
            RemoveShapes(old);
            row->DeleteRange(at, end - at);
        }
        // The copies were made block by block from left to right, so their columns rise and one
        // insertion keeps the row in order.
        row->InsertRange(at, std::move(copies));
        copies.clear();
    }
}

void TNoteList::DeleteRows(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (aCount <= 0) return;
    if (static_cast<std::size_t>(aRow) < FRows.size()) {
        // Rows past the end have no lists, so the range is cut: with ten lists, deleting five rows
        // from row 8 erases just lists 8 and 9.
        const std::size_t last =
            std::min(FRows.size(), static_cast<std::size_t>(aRow) + static_cast<std::size_t>(aCount));
        std::vector<TNoteRecord*> gone;
        for (std::size_t r = static_cast<std::size_t>(aRow); r < last; ++r)
            for (std::size_t i = 0; i < FRows[r]->Count(); ++i) gone.push_back((*FRows[r])[i]);
        // Taking the boxes out before the erase lets them go in one pass instead of one by one in
        // the note destructors.
        RemoveShapes(gone);
        FRows.erase(FRows.begin() + aRow, FRows.begin() + static_cast<std::ptrdiff_t>(last));
    }
    // Erasing has already moved the later lists up; this brings the positions in their notes and
    // boxes into line. It also runs when the deleted rows lie beyond the lists.
    ArrangeInsertRowsAndCols(aRow, -aCount, 0, 0, SheetInfo);
    TrimEmptyRows();
}

// The doomed notes are gathered from all rows before any list is changed, so an exception from
// ShapeRoot leaves the lists as they were. The shift comes last and so meets surviving notes
// alone: deleting two columns from column 3 removes 3 and 4 and brings 5 to 3.
void TNoteList::DeleteCols(std::int32_t aCol, std::int32_t aCount, const TSheetInfo& SheetInfo) {
    if (aCount <= 0) return;
    std::vector<TNoteRecord*> gone;
    for (auto& row : FRows) {
        std::size_t first = 0, last = 0;
        row->Find(aCol, first);
        row->Find(aCol + aCount, last);
        for (std::size_t i = first; i < last; ++i) gone.push_back((*row)[i]);
    }
    RemoveShapes(gone);
    for (auto& row : FRows) {
        std::size_t first = 0, last = 0;
        row->Find(aCol, first);
        row->Find(aCol + aCount, last);
        if (last > first) row->DeleteRange(first, last - first);
    }
    ArrangeInsertRowsAndCols(0, 0, aCol, -aCount, SheetInfo);
    TrimEmptyRows();
}

// Raises for a note in the deleted rows or columns that shares its object id, even if its partner
// would go too, or whose box has no patriarch. The row test is done in 64 bits so that a large
// count cannot overflow the sum.
void TNoteList::CheckDelete(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol,
                            std::int32_t aColCount) const {
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        const bool rowGoes = aRowCount > 0 && static_cast<std::int64_t>(r) >= aRow &&
                             static_cast<std::int64_t>(r) < static_cast<std::int64_t>(aRow) + aRowCount;
        for (std::size_t i = 0; i < FRows[r]->Count(); ++i) {
            const TNoteRecord* n = (*FRows[r])[i];
            if (rowGoes || (aColCount > 0 && n->Column() >= aCol && n->Column() < aCol + aColCount)) {
                CheckShared(*n);
                n->ShapeRoot();
            }
        }
    }
}

void TNoteList::CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                              std::int32_t aColCount, const TSheetInfo& SheetInfo) const {
    // A negative count deletes from pos onwards: pos 3 with count -2 covers 3 and 4, while 5
    // survives and moves. Notes that go are skipped, as they have no new position to check.
    const auto goes = [](std::int64_t v, std::int32_t pos, std::int32_t count) {
        return count < 0 && v >= pos && v < static_cast<std::int64_t>(pos) - count;
    };
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        if (goes(static_cast<std::int64_t>(r), aRowPos, aRowCount)) continue;
        for (std::size_t i = 0; i < FRows[r]->Count(); ++i) {
            const TNoteRecord* n = (*FRows[r])[i];
            if (goes(n->Column(), aColPos, aColCount)) continue;
            // A note that moves moves its box: one that shares it refuses.
            if ((aRowCount != 0 && static_cast<std::int64_t>(r) >= aRowPos) ||
                (aColCount != 0 && n->Column() >= aColPos))
                CheckShared(*n);
            // Asked for each surviving note, including those before the insertion point.
            n->CheckArrangePosition(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
        }
    }
}

// The bounds are inclusive. A negative first row starts at 0, and rows past the last list hold no
// notes to check.
void TNoteList::CheckCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                          std::int32_t LastCol) const {
    for (std::int32_t r = std::max(FirstRow, 0); r <= LastRow && static_cast<std::size_t>(r) < FRows.size(); ++r)
        for (std::size_t i = 0; i < FRows[static_cast<std::size_t>(r)]->Count(); ++i) {
            const TNoteRecord* n = (*FRows[static_cast<std::size_t>(r)])[i];
            if (n->Column() < FirstCol || n->Column() > LastCol) continue;
            CheckShared(*n);
            // A copy of a note without a box would keep its object id.
            const TEscherClientDataRecord* dwg = n->Dwg();
            if (!dwg) RaiseExcel(ErrNoteWithoutBox, CellText(*n));
            if (dwg->ClientData()) dwg->ClientData()->CheckCopy();
        }
}

// Empty lists between used rows have to stay, because the index is the row number; those at the
// end can go, since EnsureRow makes them again on demand.
void TNoteList::TrimEmptyRows() {
    while (!FRows.empty() && FRows.back()->Count() == 0) FRows.pop_back();
}

std::int32_t TNoteList::LastUsedRow() const {
    // The test comes before the decrement, so the unsigned index runs from the last list down to 0
    // without wrapping. A sheet without notes gives -1.
    for (std::size_t r = FRows.size(); r-- > 0;)
        if (FRows[r]->Count() > 0) return static_cast<std::int32_t>(r);
    return -1;
}

std::int32_t TNoteList::LastUsedCol() const {
    std::int32_t last = -1;
    // Looks at each note instead of the last in each row, so the answer does not depend on the
    // rows being sorted.
    for (const auto& row : FRows)
        for (std::size_t i = 0; i < row->Count(); ++i) last = std::max<std::int32_t>(last, (*row)[i]->Column());
    return last;
}

// Counts with both ends of the range included, so equal first and last values cover a single row
// or column.
std::int64_t TNoteList::NotesIn(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                                std::int32_t LastCol) const {
    std::int64_t n = 0;
    for (std::int32_t r = std::max(FirstRow, 0); r <= LastRow && static_cast<std::size_t>(r) < FRows.size(); ++r)
        for (std::size_t i = 0; i < FRows[static_cast<std::size_t>(r)]->Count(); ++i) {
            const std::int32_t c = (*FRows[static_cast<std::size_t>(r)])[i]->Column();
            if (c >= FirstCol && c <= LastCol) ++n;
        }
    return n;
}

// Walking FRows in order and sorting each row first writes the notes by row, then by column. The
// method is const, yet the sort may reorder the row lists.
void TNoteList::SaveToStream(TXlsStream& DataStream) const {
    for (const auto& row : FRows) {
        row->Sort();
        row->SaveToStream(DataStream);
    }
}

void TNoteList::SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const {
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

// Walks the same rows as SaveRangeToStream, so a change to the row bounds in one has to be made in
// the other.
std::int64_t TNoteList::TotalRangeSize(const TXlsCellRange& CellRange) const {
    std::int64_t size = 0;
    for (std::int32_t r = std::max(CellRange.Top, 0); r <= CellRange.Bottom; ++r)
        if (TNoteRecordList* row = RowNotes(r)) size += row->TotalRangeSize(CellRange, false);
    return size;
}

}  // namespace qor
