// Cell comments: NOTE records with their comment boxes, the text in TXO and
// CONTINUE records, copies and deletions of rows, the row index of pictures.
#include <gtest/gtest.h>

#include "spreadsheet/drawings/Notes.h"
#include "spreadsheet/drawings/RowComments.h"
#include "spreadsheet/file/Messages.h"
#include "tests/spreadsheet/drawings/DrawingTestUtil.h"

namespace qor {
namespace {

using testxls::BOFId;

using testxls::Bytes;
using testxls::Props;
using testxls::TDrawingFixture;

// Drawing, objects and notes of a sheet, as a worksheet writes them.
Bytes SaveSheet(TDrawingFixture& f, const TNoteList& notes) {
    TXlsMemoryStream s;
    f.Group->SaveToStream(s);
    f.Drawing->SaveToStream(s);
    // Marks where the notes begin, so that their TotalSize is compared with their own bytes and
    // not with the drawing's.
    const std::int64_t at = s.Position();
    notes.SaveToStream(s);
    EXPECT_EQ(s.Position() - at, notes.TotalSize());
    return s.TakeBytes();
}

// Loads what SaveSheet wrote, notes found by their object ids.
void LoadSheet(const Bytes& b, TDrawingFixture& f, TNoteList& notes) {
    TXlsMemoryStream s(b);
    TRecordHeader h;
    // h always holds the header of the next unread record. Each loader takes it over and leaves it
    // at the record it does not use, so the calls must follow the order in which SaveSheet wrote.
    ReadRecordHeader(s, h);
    f.Group->LoadFromStream(s, h, LoadRecord(s, h));
    f.Drawing->LoadFromStream(s, h, nullptr, LoadRecord(s, h));
    while (h.Id == xlr_NOTE) {
        // LoadRecord also moves h on to the following header, which is what ends this loop.
        std::unique_ptr<TBaseRecord> r = LoadRecord(s, h);
        auto note = std::make_unique<TNoteRecord>(r->Id(), r->DataBytes());
        // Read before the move, since note is empty once it has been handed over.
        const std::int32_t row = note->Row();
        notes.AddRecord(std::move(note), row);
    }
    // Must come last: it matches notes to boxes by object id, so both the drawing and the notes
    // have to be loaded.
    notes.FixDwgIds(*f.Drawing);
}

TEST(TNoteRecord, NewCommentDataAndTextRoundTrip) {
    TDrawingFixture f;
    TNoteList notes;
    notes.AddNewComment(0, 0, &f.Sheet, Props(0, 1, 4, 3), *f.Drawing, u"Plain text é");
    TNoteRecord* n = notes.AddNewComment(3, 2, &f.Sheet, Props(2, 3, 6, 5), *f.Drawing, u"Wide \u20AC text");
    const Bytes data = notes.Note(0, 0)->DataBytes();
    // Little-endian words: row 0, column 0, options 0, then object id 1 at offset 6. Tests below
    // patch saved NOTE records at these offsets.
    EXPECT_EQ(data, (Bytes{0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(n->ObjId(), 2);
    EXPECT_EQ(n->GetText(), u"Wide \u20AC text");
    // Replaces text that needed 16-bit characters, before saving, so the file must show the new
    // text and its narrower form.
    n->SetText(u"Changed");
    EXPECT_EQ(n->GetText(), u"Changed");

    const Bytes saved = SaveSheet(f, notes);
    const auto recs = testxls::SplitRecords(saved);
    // Per comment: OBJ, then a drawing record for the text box, then TXO with
    // the text and the runs; the NOTE records come last.
    std::vector<std::uint16_t> ids;
    for (const auto& r : recs) ids.push_back(r.Id);
    const std::vector<std::uint16_t> expected{
        xlr_MSODRAWINGGROUP, xlr_MSODRAWING, xlr_OBJ, xlr_MSODRAWING, xlr_TXO, xlr_CONTINUE,
        xlr_CONTINUE,        xlr_MSODRAWING, xlr_OBJ, xlr_MSODRAWING, xlr_TXO, xlr_CONTINUE,
        xlr_CONTINUE,        xlr_NOTE,       xlr_NOTE};
    EXPECT_EQ(ids, expected);
    // Latin-1 text one byte a character; runs (0, font 0) and (length, font 0).
    EXPECT_EQ(recs[5].Data, (Bytes{0, 'P', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't', ' ', 0xE9}));
    // The word at offset 10 of the TXO is the text length in characters, 12 here, without the flag
    // byte that leads the CONTINUE data. The word at 12 is the size of the runs in bytes: 2 runs
    // of 8.
    EXPECT_EQ(GetWord(recs[4].Data.data(), 10), 12);
    EXPECT_EQ(GetWord(recs[4].Data.data(), 12), 16);
    EXPECT_EQ(recs[6].Data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(recs[11].Data[0], 0);  // "Changed": 8-bit again

    TDrawingFixture back;
    TNoteList notes2;
    LoadSheet(saved, back, notes2);
    EXPECT_EQ(notes2.Note(0, 0)->GetText(), u"Plain text é");
    EXPECT_EQ(notes2.Note(3, 2)->GetText(), u"Changed");
    // Writing the reloaded sheet must give the same bytes, so loading loses nothing and renumbers
    // nothing.
    EXPECT_EQ(SaveSheet(back, notes2), saved);
    // Clearing the notes also removes their boxes from the drawing, so it is done while that
    // drawing is still alive.
    notes2.Clear();
    notes.Clear();
}

TEST(TNoteRecord, WideTextAndEmptyTextInTheTxoRecord) {
    TDrawingFixture f;
    TNoteList notes;
    TNoteRecord* n = notes.AddNewComment(1, 1, &f.Sheet, Props(1, 2, 3, 4), *f.Drawing, u"\u4E2D\u6587");
    // The text hangs below the note's shape: root container, then its text box record, whose
    // client data is the TTXO. A missing root gives null here and stops the test at the assertion.
    auto* tb = n->Dwg()->FindRoot()
                   ? static_cast<TEscherContainerRecord*>(n->Dwg()->FindRoot())->FindRec<TEscherClientTextBoxRecord>()
                   : nullptr;
    ASSERT_NE(tb, nullptr);
    auto* txo = static_cast<TTXO*>(tb->ClientData());
    const TBaseRecord* rec = txo->ObjRecord();
    ASSERT_NE(rec->Continue(), nullptr);
    // Flag 1 means 16-bit characters, low byte first: U+4E2D is stored as 2D 4E.
    EXPECT_EQ(rec->Continue()->DataBytes(), (Bytes{1, 0x2D, 0x4E, 0x87, 0x65}));
    std::u16string text;
    TRTFRunList runs;
    txo->GetValue(text, runs);
    // The closing run stands at the text length, 2.
    EXPECT_EQ(runs, (TRTFRunList{{0, 0}, {2, 0}}));
    // rec is still used after this call, so SetText has to change the record in place. Empty text
    // needs neither characters nor runs: both lengths become 0 and the CONTINUE records go.
    n->SetText(u"");
    EXPECT_EQ(GetWord(rec->Data(), 10), 0);
    EXPECT_EQ(GetWord(rec->Data(), 12), 0);
    EXPECT_EQ(rec->Continue(), nullptr);
    EXPECT_EQ(n->GetText(), u"");
}

TEST(TNoteRecord, LongCommentsAreSplitIntoContinueRecordsOfLegalSize) {
    TDrawingFixture f;
    TNoteList notes;
    // 20000 characters at one byte each, and 9000 Cyrillic ones at two bytes, 18000 in all. Each
    // text is longer than two full records of 8224 bytes, so it needs at least three, in both
    // character widths.
    const std::u16string latin(20000, u'x');
    std::u16string wide(9000, u'\u0416');
    TNoteRecord* a = notes.AddNewComment(0, 0, &f.Sheet, Props(0, 1, 2, 2), *f.Drawing, latin);
    TNoteRecord* b = notes.AddNewComment(1, 0, &f.Sheet, Props(1, 1, 3, 2), *f.Drawing, wide);
    // Read back before saving, so that joining the pieces in memory is tested apart from loading
    // them.
    EXPECT_EQ(a->GetText(), latin);
    EXPECT_EQ(b->GetText(), wide);
    const Bytes saved = SaveSheet(f, notes);
    for (const auto& r : testxls::SplitRecords(saved)) EXPECT_LE(r.Data.size(), MaxRecordDataSize);
    TDrawingFixture back;
    TNoteList notes2;
    LoadSheet(saved, back, notes2);
    EXPECT_EQ(notes2.Note(0, 0)->GetText(), latin);
    EXPECT_EQ(notes2.Note(1, 0)->GetText(), wide);
    notes2.Clear();
    notes.Clear();
}

TEST(TNoteRecord, RowAndColumnOutsideTheSheetAreRefused) {
    TDrawingFixture f;
    TNoteList notes;
    try {
        // The first row past the end; 65535 is the last that is valid.
        notes.AddNewComment(65536, 0, &f.Sheet, Props(0, 0, 1, 1), *f.Drawing, u"x");
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "The index \"65536\" of the property \"Row\" is not in the range 0-65535");
    }
    EXPECT_THROW(notes.AddNewComment(0, 256, &f.Sheet, Props(0, 0, 1, 1), *f.Drawing, u"x"), EExcelException);
    // Both calls must fail before they touch the drawing, or a box without a note would stay
    // behind.
    EXPECT_EQ(f.Drawing->DrawingCount(), 0);
}

TEST(TNoteList, CopiedRowsGiveEachNoteItsOwnBox) {
    TDrawingFixture f;
    TNoteList notes;
    notes.AddNewComment(2, 1, &f.Sheet, Props(1, 2, 4, 4), *f.Drawing, u"first");
    // Copies row 2 to row 5 twice, so the note at row 2 gets copies at rows 5 and 6.
    notes.InsertAndCopyRows(2, 2, 5, 2, f.Info);
    TNoteRecord* src = notes.Note(2, 1);
    TNoteRecord* c1 = notes.Note(5, 1);
    TNoteRecord* c2 = notes.Note(6, 1);
    ASSERT_TRUE(src && c1 && c2);
    EXPECT_EQ(src->ObjId(), 1);
    // Object ids are what ties a saved NOTE to its box, so each copy needs a new one.
    EXPECT_EQ(c1->ObjId(), 2);
    EXPECT_EQ(c2->ObjId(), 3);
    EXPECT_NE(c1->Dwg(), src->Dwg());
    EXPECT_EQ(c1->GetText(), u"first");
    // Each box moved with its note.
    auto anchorOf = [](TNoteRecord* n) {
        auto* root = static_cast<TEscherSpContainerRecord*>(n->Dwg()->FindRoot());
        return root->ClientAnchor->GetAnchor();
    };
    // The source box starts at row 1, one above its note. The copies keep that distance: the shift
    // is 5 - 2 = 3 for the first and 6 - 2 = 4 for the second.
    EXPECT_EQ(anchorOf(c1).Row1, 1 + 3);
    EXPECT_EQ(anchorOf(c2).Row1, 1 + 4);
    // Changing one copy must not show in the source, which proves that the text was copied and is
    // not shared.
    c2->SetText(u"second");
    EXPECT_EQ(src->GetText(), u"first");
    // Deleting the rows of a note deletes its box; the rest move up.
    const std::size_t shapes = f.Drawing->RecordCache().Shape->Count();
    // One row is removed at 5, so the note from row 6 moves to row 5 and row 6 is left without
    // one.
    notes.DeleteRows(5, 1, f.Info);
    EXPECT_EQ(f.Drawing->RecordCache().Shape->Count(), shapes - 1);
    ASSERT_NE(notes.Note(5, 1), nullptr);
    EXPECT_EQ(notes.Note(5, 1)->GetText(), u"second");
    EXPECT_EQ(notes.Note(6, 1), nullptr);
    notes.Clear();
    EXPECT_EQ(f.Drawing->RecordCache().Shape->Count(), 1u);  // the group shape only
}

TEST(TNoteList, NoteWhoseBoxIsMissingReadsEmpty) {
    TDrawingFixture f;
    TNoteList notes;
    notes.AddNewComment(0, 0, &f.Sheet, Props(0, 1, 2, 2), *f.Drawing, u"text");
    Bytes saved = SaveSheet(f, notes);
    // The NOTE's object id changed to one no object has.
    saved[saved.size() - 4] = 9;
    TDrawingFixture back;
    TNoteList notes2;
    LoadSheet(saved, back, notes2);
    // A note without a box is kept, with a null drawing, and reading its text gives an empty
    // string instead of an error.
    EXPECT_EQ(notes2.Note(0, 0)->Dwg(), nullptr);
    EXPECT_EQ(notes2.Note(0, 0)->GetText(), u"");
    notes2.Clear();
    notes.Clear();
}

TEST(TNoteList, NotesNeverReachBoxesThatAreGone) {
    TDrawingFixture f;
    TNoteList notes;
    // Added before the comment, so the picture gets object id 1 and the comment's box id 2.
    f.Drawing->AddImage(testxls::JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(5, 0, 6, 1));
    notes.AddNewComment(0, 0, &f.Sheet, Props(0, 1, 2, 2), *f.Drawing, u"text");
    Bytes saved = SaveSheet(f, notes);
    // A second NOTE with the first one's object id, and a third naming the
    // picture's object.
    const Bytes note = Bytes(saved.end() - 14, saved.end());
    // The 14 bytes are a 4-byte record header and 10 of data. Index 4 is thus the low byte of the
    // row, and index 10 the low byte of the object id.
    Bytes second = note, third = note;
    second[4] = 3;  // row 3
    third[4] = 4;
    third[10] = 1;  // object 1: the picture
    saved.insert(saved.end(), second.begin(), second.end());
    saved.insert(saved.end(), third.begin(), third.end());
    TDrawingFixture back;
    TNoteList notes2;
    LoadSheet(saved, back, notes2);
    EXPECT_EQ(notes2.Note(3, 0)->GetText(), u"text");
    // Object 1 exists but is a picture without comment text, so the note reads as empty.
    EXPECT_EQ(notes2.Note(4, 0)->GetText(), u"");
    // The first note takes the shared box with it; the others find none.
    notes2.DeleteNote(0, 0);
    // This note pointed to the same box. It must notice that the box is gone and not follow its
    // old pointer.
    EXPECT_EQ(notes2.Note(3, 0)->GetText(), u"");
    notes2.Clear();
    // Clearing the notes leaves the picture in place, although the third note named its object.
    EXPECT_EQ(back.Drawing->DrawingCount(), 1);
    notes.Clear();
}

TEST(TTXO, TextOfLengthZeroHandsItsContinueRecordsToTheDrawing) {
    // 18 zero bytes make both the text length and the run size 0.
    auto txo = std::make_unique<TTXORecord>(xlr_TXO, Bytes(18, 0));
    txo->AddContinue(std::make_unique<TContinueRecord>(Bytes{1, 2, 3}));
    TTXO t;
    TXlsMemoryStream s;
    TRecordHeader h{};
    t.LoadFromStream(s, h, std::move(txo), nullptr);
    // With a text length of 0 the CONTINUE cannot be text, so it is kept for the caller to go on
    // reading as drawing data.
    ASSERT_NE(t.RemainingData, nullptr);
    EXPECT_EQ(t.RemainingData->DataBytes(), (Bytes{1, 2, 3}));
    EXPECT_EQ(t.GetValue(), u"");
    // Just the TXO itself, 22 bytes; the CONTINUE handed over is not counted.
    EXPECT_EQ(t.TotalSize(), 4 + 18);
}

TEST(TMsObj, SubRecordsObjectIdsAndCopies) {
    std::int32_t maxId = 6;
    // The new object takes maxId + 1, and maxId is raised with it, so successive calls give
    // different ids.
    auto img = TMsObj::CreateEmptyImg(maxId);
    EXPECT_EQ(img->Id(), 7);
    EXPECT_EQ(maxId, 7);
    EXPECT_FALSE(img->GetIsAutoFilter());
    EXPECT_TRUE(TMsObj::CreateEmptyAutoFilter(maxId)->GetIsAutoFilter());
    // At the upper limit no id is left, and creation throws.
    maxId = MaxObjId;
    EXPECT_THROW(TMsObj::CreateEmptyNote(maxId), EExcelException);

    // An OLE object (picture formula sub-record) refuses to be copied; an
    // OBJ whose sub-records run past its data stops the walk at its end.
    Bytes ole(ObjTemplateImg, ObjTemplateImg + sizeof ObjTemplateImg);
    // Six bytes go in ahead of the 4-byte end marker: sub-record id 9, size 2 and two data bytes.
    // Put behind the marker, they would not belong to the walk over sub-records.
    ole.insert(ole.end() - 4, {0x09, 0x00, 0x02, 0x00, 0x00, 0x00});
    Bytes runaway(ObjTemplateImg, ObjTemplateImg + 22);
    // After the first sub-record of 4 + 18 bytes comes one that declares 0x40 bytes but has a
    // single one.
    runaway.insert(runaway.end(), {0x07, 0x00, 0x40, 0x00, 0x01});
    struct Case {
        Bytes data;
        bool ole;
    } cases[] = {{ole, true}, {runaway, false}};
    for (const Case& c : cases) {
        TMsObj o;
        TXlsMemoryStream s;
        TRecordHeader h{xlr_EOF, 0};
        o.LoadFromStream(s, h, std::make_unique<TObjRecord>(xlr_OBJ, c.data), nullptr);
        EXPECT_EQ(o.HasPictFmla(), c.ole);
        if (c.ole) {
            try {
                o.CopyTo();
                FAIL();
            } catch (const EExcelException& e) {
                EXPECT_EQ(e.Message(), ErrCantCopyOleObjects);
            }
        } else {
            EXPECT_EQ(o.CopyTo()->Id(), 1);
        }
    }
}

TEST(TMsObj, ChartObjectKeepsItsSubstream) {
    using testxls::Rec;
    Bytes chartObj(ObjTemplateImg, ObjTemplateImg + sizeof ObjTemplateImg);
    // The object type is the first word after the 4-byte header of the first sub-record.
    chartObj[4] = ObjTypeChart;
    const Bytes bofData = testxls::Cat({testxls::Le16(0x0600), testxls::Le16(0x0020), Bytes(12, 0)});
    const Bytes bof = Rec(BOFId, bofData);
    // A second BOF and EOF pair lies inside the chart, so the loader has to count the nesting;
    // stopping at the first EOF would leave record 0x1003 behind. The last record, 0x0203, is not
    // part of the chart.
    const Bytes stream = testxls::Cat({bof, Rec(0x1002, Bytes(16, 1)), Rec(BOFId, bofData), Rec(xlr_EOF, {}),
                                       Rec(0x1003, Bytes(4, 2)), Rec(xlr_EOF, {}), Rec(0x0203, Bytes(14, 0))});
    TXlsMemoryStream s(stream);
    TRecordHeader h;
    ReadRecordHeader(s, h);
    TMsObj o;
    o.LoadFromStream(s, h, std::make_unique<TObjRecord>(xlr_OBJ, chartObj), nullptr);
    EXPECT_EQ(h.Id, 0x0203);  // the record after the chart's own EOF
    ASSERT_NE(o.Chart(), nullptr);
    // The 18 subtracted are the 4 + 14 bytes of that trailing record; the 4 added is the header of
    // the OBJ record.
    EXPECT_EQ(o.TotalSize(), static_cast<std::int64_t>(4 + chartObj.size() + stream.size() - 18));
    TXlsMemoryStream out;
    o.SaveToStream(out);
    EXPECT_EQ(out.Position(), o.TotalSize());
    // Without a BOF behind it the chart object is refused.
    TXlsMemoryStream s2(Rec(0x0203, Bytes(14, 0)));
    ReadRecordHeader(s2, h);
    TMsObj o2;
    EXPECT_THROW(o2.LoadFromStream(s2, h, std::make_unique<TObjRecord>(xlr_OBJ, chartObj), nullptr), EExcelException);
}

TEST(TRowComments, PicturesByRow) {
    TRowComments rc;
    // The second argument is the picture's index in the drawing. Rows may come in any order and
    // repeat.
    rc.Add(5, 0);
    rc.Add(2, 1);
    rc.Add(5, 2);
    rc.Add(9, 3);
    EXPECT_EQ(rc.RowItems(5).Count(), 2u);
    EXPECT_EQ(rc.RowItems(3).Count(), 0u);
    std::size_t i = 0;
    EXPECT_FALSE(rc.Find(3, i));
    // On a miss i is the place where the row would go: the rows are kept sorted as 2, 5, 9, so row
    // 3 belongs at 1.
    EXPECT_EQ(i, 1u);
    // The second picture of row 5 goes: every larger index moves down.
    rc.Delete(5, 1);
    EXPECT_EQ(rc.RowItems(5).Count(), 1u);
    // Picture 2 was deleted, so index 3 in row 9 becomes 2, while index 1 in row 2 is smaller and
    // stays.
    EXPECT_EQ(rc.RowItems(9)[0], 2);
    EXPECT_EQ(rc.RowItems(2)[0], 1);
    rc.Delete(5, 0);
    EXPECT_TRUE(rc.Find(5, i));  // the row keeps its (empty) item
    EXPECT_EQ(rc.RowItems(5).Count(), 0u);
}

}  // namespace
}  // namespace qor
