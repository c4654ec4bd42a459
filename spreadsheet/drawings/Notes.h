#pragma once
// Cell comments: the NOTE record (cell and object id) tied to its comment
// box in the sheet drawing, and the sheet's notes by row. A note owns its
// comment box: freeing the note removes the box, so a sheet frees its notes
// before its drawing (declare the note list after the drawing).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/drawings/ClientData.h"
#include "spreadsheet/drawings/DrawingGroup.h"
#include "spreadsheet/records/RecordLists.h"

namespace qor {

inline constexpr std::size_t NoteDataSize = 10;

class TNoteRecord : public TBaseRowColRecord {
public:
    TNoteRecord(std::uint16_t aId, TRecordData aData);
    ~TNoteRecord() override;
    QOR_XLS_RECORD_CLASS(TNoteRecord)

    // A new note at (Row, Col) with its comment box placed by Properties.
    // A row outside 0..65535 or a column outside 0..255 raises the index
    // message.
    static std::unique_ptr<TNoteRecord> CreateFromData(std::int32_t Row, const TDrawingSheet* Sheet,
                                                       const TImageProperties& Properties, TDrawing& Drawing,
                                                       const std::u16string& Text, std::int32_t Col);

    std::uint16_t ObjId() const { return DataSize() >= 8 ? GetWord(Data(), 6) : 0; }
    std::u16string GetText() const;
    // Sets the text of the note's box; a note without one changes nothing
    // (TNoteList::CheckEdit refuses it first).
    void SetText(const std::u16string& Text);
    bool HasTextBox() const { return TextBox() != nullptr; }
    // Ties the note to the drawing that holds its comment box (after loading
    // or a sheet copy); the box is the comment object of the note's id.
    void FixDwgIds(TDrawing& Drawing);
    // The comment box's client-data record, or none. It is looked up each
    // time, so a box the drawing removed (or another note with the same id
    // took away) is never reached.
    TEscherClientDataRecord* Dwg() const;
    // Removes the comment box from the drawing ("Error loading Escher record"
    // when the drawing has no patriarch).
    void RemoveShape();
    // The top-level shape of the note's own box, or none ("Error loading
    // Escher record" for a box in a drawing without a patriarch);
    // ForgetShape then unties the note, whose box its owner frees.
    TEscherRecord* ShapeRoot() const;
    void ForgetShape() {
        FDrawing = nullptr;
        FBorrowedDwg = false;
    }
    TDrawing* Drawing() const { return FDrawing; }

    void ArrangeCopyRowsAndCols(std::int32_t RowOffset, std::int32_t ColOffset) override;
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo) override;

protected:
    // The copy shows the same box until it gets its own.
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    TEscherClientTextBoxRecord* TextBox() const;
    TDrawing* FDrawing = nullptr;
    // Set while the box belongs to the note this one was copied from.
    bool FBorrowedDwg = false;
};

// The notes of one row, by column.
class TNoteRecordList : public TBaseRowColRecordList {
public:
    TNoteRecord* operator[](std::size_t i) const { return static_cast<TNoteRecord*>(TBaseRecordList::operator[](i)); }
    std::size_t Add(std::unique_ptr<TNoteRecord> aRecord) { return TBaseRowColRecordList::Add(std::move(aRecord)); }
    void Insert(std::size_t Index, std::unique_ptr<TNoteRecord> aRecord) {
        TBaseRowColRecordList::Insert(Index, std::move(aRecord));
    }
    void FixDwgIds(TDrawing& Drawing);
    // Removes the note's box, then the note.
    void DeleteNote(std::size_t Index);
};

// The notes of a sheet, one list per row.
class TNoteList {
public:
    TNoteList() = default;
    ~TNoteList();
    TNoteList(const TNoteList&) = delete;
    TNoteList& operator=(const TNoteList&) = delete;

    std::size_t Count() const { return FRows.size(); }
    TNoteRecordList* RowNotes(std::int32_t aRow) const {
        return aRow >= 0 && static_cast<std::size_t>(aRow) < FRows.size() ? FRows[aRow].get() : nullptr;
    }
    // The note of a cell, or none.
    TNoteRecord* Note(std::int32_t aRow, std::int32_t aCol) const;
    void Clear();
    void AddRecord(std::unique_ptr<TNoteRecord> aRecord, std::int32_t aRow);
    // Copies of every note (a sheet copy); FixDwgIds with the copied drawing
    // then gives them their boxes.
    void CopyFrom(const TNoteList& aList);
    void FixDwgIds(TDrawing& Drawing);
    TNoteRecord* AddNewComment(std::int32_t Row, std::int32_t Col, const TDrawingSheet* Sheet,
                               const TImageProperties& Properties, TDrawing& Drawing, const std::u16string& Text);
    void DeleteNote(std::int32_t aRow, std::size_t Index);

    void InsertAndCopyRows(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow, std::int32_t aCount,
                           const TSheetInfo& SheetInfo);
    void InsertAndCopyCols(std::int32_t FirstCol, std::int32_t LastCol, std::int32_t DestCol, std::int32_t aCount,
                           const TSheetInfo& SheetInfo);
    void DeleteRows(std::int32_t aRow, std::int32_t aCount, const TSheetInfo& SheetInfo);
    void DeleteCols(std::int32_t aCol, std::int32_t aCount, const TSheetInfo& SheetInfo);
    void ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                  std::int32_t aColCount, const TSheetInfo& SheetInfo);
    // The last row and column holding a note, or -1; the notes inside a
    // block of cells.
    std::int32_t LastUsedRow() const;
    std::int32_t LastUsedCol() const;
    std::int64_t NotesIn(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                         std::int32_t LastCol) const;
    // Raises what deleting the rows or columns would raise, before anything
    // changes.
    void CheckDelete(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount) const;
    // Raises what moving the notes' own cells by the insert (count > 0) or
    // delete (count < 0) would raise, changing nothing: a damaged NOTE (a
    // column past the last) refuses the edit before anything moves. The
    // notes of deleted rows or columns go unmoved.
    void CheckArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                       std::int32_t aColCount, const TSheetInfo& SheetInfo) const;
    // Raises what copying the notes inside a block of cells (their boxes
    // with them) would raise, changing nothing: a note without a box of its
    // own refuses.
    void CheckCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol, std::int32_t LastCol) const;
    // Raises, naming the note's cell, when the note cannot be edited alone:
    // another note of the sheet has its object id (a damaged file), so that
    // both would find one box; with NeedsBox, when its box cannot be found.
    void CheckEdit(const TNoteRecord& Note, bool NeedsBox) const;

    void SaveToStream(TXlsStream& DataStream) const;
    void SaveRangeToStream(TXlsStream& DataStream, const TXlsCellRange& CellRange) const;
    std::int64_t TotalSize() const;
    std::int64_t TotalRangeSize(const TXlsCellRange& CellRange) const;

private:
    TNoteRecordList& EnsureRow(std::int32_t aRow);
    // Frees the boxes of the notes in one pass over the drawing; the notes
    // stay, untied, for their owner to free.
    static void RemoveShapes(const std::vector<TNoteRecord*>& Notes);
    void TrimEmptyRows();
    void CheckShared(const TNoteRecord& Note) const;
    std::vector<std::unique_ptr<TNoteRecordList>> FRows;
    // The object ids that more than one note has, found when the notes are
    // tied to their drawing. Edits of these notes are refused, and every
    // other edit gives a note an id of its own, so the list stays true.
    std::vector<std::uint16_t> FSharedIds;
};

}  // namespace qor
