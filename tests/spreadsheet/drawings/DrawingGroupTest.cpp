// Workbook and sheet drawings: pictures added, stored once, saved with their
// objects between drawing records, read back, and kept right when rows are
// inserted, copied and deleted and when a sheet is copied.
#include <gtest/gtest.h>

#include "spreadsheet/drawings/DrawingGroup.h"
#include "spreadsheet/drawings/Md5Stream.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "tests/spreadsheet/drawings/DrawingTestUtil.h"

namespace qor {
namespace {

using testxls::Bytes;
using testxls::JpegBytes;
using testxls::Props;
using testxls::TDrawingFixture;

// The picture indexes (property 0x4104) of the sheet's picture shapes, in
// file order.
std::vector<std::uint32_t> PictureIndexes(const Bytes& sheetDrawing) {
    // The scan steps through the bytes without following the record tree. A hit needs three words
    // to agree: the id 0xF00B at p, 0x0043 just before it (version 3, four properties), and 0x4104
    // as the first property id, which comes after the four-byte length, at p + 6. A table with
    // another property count, or one that lists 0x4104 later, is not found.
    std::vector<std::uint32_t> out;
    // Starting at 2 keeps p - 2 inside the buffer, and p + 12 leaves room for the four-byte value
    // at p + 8. A drawing shorter than 14 bytes gives an empty list.
    for (std::size_t p = 2; p + 12 <= sheetDrawing.size(); ++p)
        if (GetWord(sheetDrawing.data(), p) == 0xF00B && GetWord(sheetDrawing.data(), p - 2) == 0x0043 &&
            GetWord(sheetDrawing.data(), p + 6) == 0x4104)
            out.push_back(GetCardinal(sheetDrawing.data(), p + 8));
    return out;
}

TEST(TDrawing, FirstPictureBuildsGroupAndSheetTreesInOrder) {
    TDrawingFixture f;
    // Props takes row, column, row, column, while TClientAnchor lists its flag first and then
    // column before row for each corner. So Props(1, 1, 4, 3) has to come back as columns 1 to 3
    // and rows 1 to 4.
    f.Drawing->AddImage(JpegBytes(200, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(1, 1, 4, 3, u"Fish"));
    TEscherContainerRecord* g = f.Group->DggContainer();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->ContainedRecords().Count(), 4u);
    EXPECT_EQ(g->ContainedRecords()[0]->Id, EscherDgg);
    EXPECT_EQ(g->ContainedRecords()[1]->Id, EscherBStoreContainer);
    EXPECT_EQ(g->ContainedRecords()[2]->Id, EscherOPT);
    EXPECT_EQ(g->ContainedRecords()[3]->Id, EscherSplitMenuColors);
    TEscherDwgCache& c = f.Drawing->RecordCache();
    ASSERT_NE(c.Dg, nullptr);
    EXPECT_EQ(c.Dg->Instance(), 1);
    ASSERT_NE(c.Patriarch, nullptr);
    ASSERT_EQ(c.Shape->Count(), 2u);
    // Drawing 1 numbers its shapes from 1024. The first is the patriarch, whose flags are group
    // (1) plus patriarch (4), which makes 5.
    EXPECT_EQ(c.Shape->Find(1024)->Flags(), 5u);
    EXPECT_EQ(c.Shape->Find(1025)->Instance(), 75);  // picture frame
    // MaxShapeId is one above the last id in use: the picture has 1025, so 1026 is expected.
    EXPECT_EQ(f.Group->GetRecordCache()->Dgg->MaxShapeId(), 1026u);
    EXPECT_EQ(f.Drawing->DrawingCount(), 1);
    EXPECT_EQ(f.Drawing->DrawingName(0), u"Fish");
    EXPECT_EQ(f.Drawing->DrawingRow(0), 1);
    EXPECT_EQ(c.MaxObjId, 1);
    EXPECT_EQ(f.Drawing->GetAnchor(0), (TClientAnchor{0, 1, 0, 1, 0, 3, 0, 4, 0}));
}

TEST(TDrawing, SavedPicturesReadBackByteIdenticalWithTheirAnchors) {
    TDrawingFixture f;
    // The large picture forces the group over several records: a BIFF8 record holds at most 8224
    // data bytes, so about 20700 bytes of pictures need three. Both pictures come from the same
    // helper, so the type read back later follows the one given to AddImage.
    const Bytes jpeg = JpegBytes(20000, 3), png = JpegBytes(700, 9);
    f.Drawing->AddImage(jpeg, xli_Jpeg, &f.Sheet, at_MoveAndDontResize, Props(2, 1, 8, 4, u"a.jpg"));
    f.Drawing->AddImage(png, xli_Png, &f.Sheet, at_DontMoveAndDontResize, Props(10, 2, 12, 3, u"b.png"));
    const Bytes saved = f.Save();

    const auto recs = testxls::SplitRecords(saved);
    // The drawing group continues in CONTINUE records; the sheet drawing is
    // cut by each picture's OBJ record.
    std::vector<std::uint16_t> ids;
    for (const auto& r : recs) ids.push_back(r.Id);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{xlr_MSODRAWINGGROUP, xlr_CONTINUE, xlr_CONTINUE, xlr_MSODRAWING, xlr_OBJ,
                                               xlr_MSODRAWING, xlr_OBJ}));
    // The object id is the word at offset 6 of the OBJ data, after the sub-record's type, its
    // length and the object type. Records 4 and 6 are the two OBJ records in the list above.
    EXPECT_EQ(GetWord(recs[4].Data.data(), 6), 1);  // object ids 1 and 2
    EXPECT_EQ(GetWord(recs[6].Data.data(), 6), 2);

    auto back = TDrawingFixture::Load(saved);
    ASSERT_EQ(back->Drawing->DrawingCount(), 2);
    // Starting from xli_Unknown makes sure that the type compared below was really set by
    // GetDrawing.
    TXlsImgTypes t = xli_Unknown;
    EXPECT_EQ(back->Drawing->GetDrawing(0, t), jpeg);
    EXPECT_EQ(t, xli_Jpeg);
    EXPECT_EQ(back->Drawing->GetDrawing(1, t), png);
    EXPECT_EQ(t, xli_Png);
    EXPECT_EQ(back->Drawing->GetAnchor(0), (TClientAnchor{2, 1, 0, 2, 0, 4, 0, 8, 0}));
    EXPECT_EQ(back->Drawing->DrawingName(1), u"b.png");
    EXPECT_EQ(back->Drawing->RecordCache().MaxObjId, 2);
    // Written again, record for record the same bytes.
    EXPECT_EQ(back->Save(), saved);
}

TEST(TDrawing, IdenticalPicturesAreStoredOnceAndCounted) {
    TDrawingFixture f;
    const Bytes jpeg = JpegBytes(500, 5);
    f.Drawing->AddImage(jpeg, xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(0, 0, 1, 1));
    f.Drawing->AddImage(jpeg, xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(3, 0, 4, 1));
    TEscherBStoreRecord* store = f.Group->GetRecordCache()->BStore;
    ASSERT_EQ(store->ContainedRecords().Count(), 1u);
    auto* entry = static_cast<TEscherBSERecord*>(store->ContainedRecords()[0]);
    EXPECT_EQ(entry->References(), 2u);
    const TMd5Digest md5 = Md5Of(jpeg.data(), jpeg.size());
    // A store entry begins with two type bytes, followed by the 16-byte digest of the picture,
    // hence the offset of 2.
    EXPECT_TRUE(std::equal(md5.begin(), md5.end(), entry->Data.begin() + 2));
    const Bytes saved = f.Save();
    const auto recs = testxls::SplitRecords(saved);
    // Picture indexes in the file count from 1, so two shapes that share the single entry both
    // hold 1.
    EXPECT_EQ(PictureIndexes(testxls::JoinDrawing(recs, xlr_MSODRAWING)), (std::vector<std::uint32_t>{1, 1}));
    // The count survives a reload.
    auto back = TDrawingFixture::Load(saved);
    auto* e2 = static_cast<TEscherBSERecord*>(back->Group->GetRecordCache()->BStore->ContainedRecords()[0]);
    EXPECT_EQ(e2->References(), 2u);
}

TEST(TDrawing, AFileCountAtItsTopNeitherWrapsNorFreesAPictureInUse) {
    TDrawingFixture f;
    f.Drawing->AddImage(JpegBytes(500, 5), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(0, 0, 1, 1));
    TEscherBStoreRecord* store = f.Group->GetRecordCache()->BStore;
    auto* entry = static_cast<TEscherBSERecord*>(store->ContainedRecords()[0]);
    // The reference count is the four-byte value at offset 24 of the entry's data. Writing it
    // there and calling AfterCreate gives the entry the count it would have after being read from
    // a file.
    SetCardinal(entry->Data.data(), 24, 0xFFFFFFFFu);
    entry->AfterCreate();
    // Adding one to 0xFFFFFFFF would wrap to 0 and make a used picture look unused. The count has
    // to stay at its top instead, and the Release that follows must not drop the entry, because
    // the shape still needs its picture.
    entry->AddRef();
    EXPECT_EQ(entry->References(), 0xFFFFFFFFu);
    entry->Release();
    ASSERT_EQ(store->ContainedRecords().Count(), 1u);
    TXlsImgTypes t = xli_Unknown;
    EXPECT_EQ(f.Drawing->GetDrawing(0, t), JpegBytes(500, 5));
}

TEST(TDrawing, PicturesOfEqualLengthAreOrderedByDigestAndDeletedEntriesLeaveNoGap) {
    TDrawingFixture f;
    const Bytes a = JpegBytes(300, 1), b = JpegBytes(300, 2), c = JpegBytes(310, 3);
    // Which of the two equally long pictures comes first depends on their digests, so the expected
    // order is worked out here and not assumed.
    const bool aFirst = Md5Of(a.data(), a.size()) < Md5Of(b.data(), b.size());
    f.Drawing->AddImage(a, xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(0, 0, 1, 1));
    f.Drawing->AddImage(b, xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(2, 0, 3, 1));
    f.Drawing->AddImage(c, xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(4, 0, 5, 1));
    auto indexes = PictureIndexes(testxls::JoinDrawing(testxls::SplitRecords(f.Save()), xlr_MSODRAWING));
    // The shapes stay in the order they were added, so the list reads a, b, c. The longer c is
    // always third in the store; a and b hold 1 and 2, or 2 and 1, as their digests decide.
    EXPECT_EQ(indexes, (std::vector<std::uint32_t>{aFirst ? 1u : 2u, aFirst ? 2u : 1u, 3u}));
    // The only user of the first picture goes: its entry leaves the store,
    // the later picture becomes picture 0, and positions close up.
    f.Drawing->DeleteImage(0);
    EXPECT_EQ(f.Group->GetRecordCache()->BStore->ContainedRecords().Count(), 2u);
    ASSERT_EQ(f.Drawing->DrawingCount(), 2);
    EXPECT_EQ(f.Drawing->DrawingRow(0), 2);
    indexes = PictureIndexes(testxls::JoinDrawing(testxls::SplitRecords(f.Save()), xlr_MSODRAWING));
    // No digest matters now: b is shorter than c, so the two that remain are 1 and 2 in either
    // case.
    EXPECT_EQ(indexes, (std::vector<std::uint32_t>{1u, 2u}));
    // Two pictures are left, so 2 is the first index past the end and must be refused.
    EXPECT_THROW(f.Drawing->DeleteImage(2), EExcelException);
}

TEST(TDrawing, EmptyPictureAndReplacement) {
    TDrawingFixture f;
    f.Drawing->AddImage({}, xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(0, 0, 1, 1));
    TXlsImgTypes t = xli_Unknown;
    Bytes got = f.Drawing->GetDrawing(0, t);
    EXPECT_EQ(t, xli_Bmp);
    // GetDrawing puts the 14-byte bitmap file header in front of the picture, while EmptyBitmap
    // has none, so the comparison skips it.
    EXPECT_EQ(Bytes(got.begin() + 14, got.end()), EmptyBitmap());
    const Bytes jpeg = JpegBytes(100, 4);
    f.Drawing->AssignDrawing(0, jpeg, xli_Jpeg);
    // Only the picture changes: index 0 is still the same shape, and t now has to report xli_Jpeg
    // again, though the argument still held xli_Bmp from the earlier call.
    EXPECT_EQ(f.Drawing->GetDrawing(0, t), jpeg);
    // The bitmap lost its last user and left the store.
    EXPECT_EQ(f.Group->GetRecordCache()->BStore->ContainedRecords().Count(), 1u);
    // Clearing keeps the shape and gives it the empty bitmap again, so the drawing can still be
    // read afterwards.
    f.Drawing->ClearImage(0);
    f.Drawing->GetDrawing(0, t);
    EXPECT_EQ(t, xli_Bmp);
}

TEST(TDrawing, DeletingRowsRemovesPicturesInsideAndShrinksOverlappingOnes) {
    TDrawingFixture f;
    f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(5, 0, 7, 1));
    f.Drawing->AddImage(JpegBytes(50, 2), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(4, 0, 6, 1));
    f.Drawing->AddImage(JpegBytes(50, 3), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(9, 0, 10, 1));
    // Rows 5 to 7 go. The picture on 5..7 lies wholly inside and is removed, the one on 4..6 loses
    // its lower part, and the one on 9..10 moves up by three to 6..7. With the first gone, the
    // other two become drawings 0 and 1.
    f.Drawing->DeleteRows(5, 3, &f.Sheet, f.Info);
    ASSERT_EQ(f.Drawing->DrawingCount(), 2);
    // 4..6 keeps row 4; its bottom corner was deleted: first row after, offset 0.
    EXPECT_EQ(f.Drawing->GetAnchor(0), (TClientAnchor{0, 0, 0, 4, 0, 1, 0, 5, 0}));
    EXPECT_EQ(f.Drawing->GetAnchor(1), (TClientAnchor{0, 0, 0, 6, 0, 1, 0, 7, 0}));
    // Another sheet's change moves nothing.
    TSheetInfo other{1, 0, nullptr, nullptr, nullptr};
    f.Drawing->ArrangeInsertRowsAndCols(0, 5, 0, 0, &f.Sheet, other);
    EXPECT_EQ(f.Drawing->GetAnchor(1).Row1, 6);
}

TEST(TDrawing, InsertedRowsMoveOrKeepPicturesByAnchorType) {
    TDrawingFixture f;
    f.Sheet.Rows[6] = 510;
    TImageProperties p = Props(4, 0, 6, 1);
    // The bottom corner lies part way into row 6, which is taller than the others, so a wrong row
    // height used while moving the picture would show up in the expected offset.
    p.dy2 = 100;
    f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndDontResize, p);
    f.Drawing->AddImage(JpegBytes(50, 2), xli_Jpeg, &f.Sheet, at_DontMoveAndDontResize, p);
    // Two rows inserted at row 2; the tall row 6 is now row 8.
    f.Sheet.Rows.clear();
    // The row heights are brought to their state after the insertion before the drawing is told of
    // it, since the drawing measures the new corners with the sheet it is given.
    f.Sheet.Rows[8] = 510;
    f.Drawing->ArrangeInsertRowsAndCols(2, 2, 0, 0, &f.Sheet, f.Info);
    // Moves with its cells and keeps its height: same corners two rows down.
    EXPECT_EQ(f.Drawing->GetAnchor(0), (TClientAnchor{2, 0, 0, 6, 0, 1, 0, 8, 100}));
    // Stays where it was on the page: rows 4..6 of the old geometry.
    const TClientAnchor fixed = f.Drawing->GetAnchor(1);
    // Only the rows are checked. Row 6 is no longer 510 high, so the same place on the page may
    // need another offset within it.
    EXPECT_EQ(fixed.Row1, 4);
    EXPECT_EQ(fixed.Row2, 6);
}

TEST(TDrawing, CopiedRowsDuplicatePicturesAtEachCopy) {
    TDrawingFixture f;
    f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(2, 0, 3, 1));
    f.Drawing->AddImage(JpegBytes(50, 2), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(2, 0, 4, 1));  // too tall
    // Rows 2 to 3 are copied twice from row 10 on, so the copies start at rows 10 and 12. The
    // first picture fits in the block and lands on 10..11 and 12..13. The second reaches row 4,
    // outside the block, and is not copied, which makes 2 + 2 = 4 drawings.
    f.Drawing->InsertAndCopyRowsAndCols(2, 3, 10, 2, 0, 0, 0, 0, &f.Sheet, f.Info);
    ASSERT_EQ(f.Drawing->DrawingCount(), 4);
    EXPECT_EQ(f.Drawing->GetAnchor(2).Row1, 10);
    EXPECT_EQ(f.Drawing->GetAnchor(2).Row2, 11);
    EXPECT_EQ(f.Drawing->GetAnchor(3).Row1, 12);
    // New shape and object ids; one picture entry with three users.
    TEscherDwgCache& c = f.Drawing->RecordCache();
    // Four pictures and the patriarch make five shapes.
    EXPECT_EQ(c.Shape->Count(), 5u);
    EXPECT_EQ(c.MaxObjId, 4);
    auto* entry = static_cast<TEscherBSERecord*>(f.Group->GetRecordCache()->BStore->ContainedRecords()[0]);
    auto* other = static_cast<TEscherBSERecord*>(f.Group->GetRecordCache()->BStore->ContainedRecords()[1]);
    // The two pictures are equally long, so their digests decide which entry comes first. Adding
    // the counts, 3 + 1, holds for either order.
    EXPECT_EQ(entry->References() + other->References(), 4u);
    auto back = TDrawingFixture::Load(f.Save());
    EXPECT_EQ(back->Drawing->DrawingCount(), 4);
}

TEST(TDrawing, SheetCopyGetsNewDrawingIdAndKeepsObjectIds) {
    TDrawingFixture f;
    f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(2, 0, 3, 1, u"x"));
    // The copy shares the fixture's drawing group. Being declared after the fixture, it is
    // destroyed first, while that group still exists.
    TDrawing copy(f.Group.get());
    copy.CopyFrom(*f.Drawing, &f.Sheet);
    EXPECT_EQ(copy.RecordCache().Dg->Instance(), 2);
    // Shape ids belong to a block of 1024 per drawing, so drawing 2 has its patriarch at 2048 and
    // its picture at 2049. Object ids start again on each sheet, which is why MaxObjId stays 1.
    EXPECT_EQ(copy.RecordCache().Shape->Find(2048)->Flags(), 5u);
    EXPECT_NE(copy.RecordCache().Shape->Find(2049), nullptr);
    EXPECT_EQ(copy.RecordCache().MaxObjId, 1);
    EXPECT_EQ(copy.DrawingName(0), u"x");
    auto* entry = static_cast<TEscherBSERecord*>(f.Group->GetRecordCache()->BStore->ContainedRecords()[0]);
    // Both sheets use the same store entry, so copying the sheet raises the count from 1 to 2
    // without storing the picture again.
    EXPECT_EQ(entry->References(), 2u);
    // The source still works on its own after the copy.
    f.Drawing->InsertAndCopyRowsAndCols(2, 3, 5, 1, 0, 0, 0, 0, &f.Sheet, f.Info);
    EXPECT_EQ(f.Drawing->DrawingCount(), 2);
    EXPECT_EQ(copy.DrawingCount(), 1);
    TXlsMemoryStream s;
    copy.SaveToStream(s);
    // TotalSize has to agree with the number of bytes SaveToStream really writes.
    EXPECT_EQ(s.Position(), copy.TotalSize());
}

TEST(TDrawing, FilterButtonsAreAddedPerColumnAndRemovedTogether) {
    TDrawingFixture f;
    f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(2, 0, 3, 1));
    // Columns 1 to 3, both included, get a button each. With the picture's object that makes four;
    // the next call has its first column after its last and adds none.
    f.Drawing->AddAutoFilter(0, 1, &f.Sheet, 3);
    f.Drawing->AddAutoFilter(0, 3, &f.Sheet, 1);  // nothing
    EXPECT_EQ(f.Drawing->RecordCache().Obj->Count(), 4u);
    auto back = TDrawingFixture::Load(f.Save());
    // Removing after a reload shows that the buttons are recognised from the saved records, and
    // that the picture's object is not taken for one of them.
    back->Drawing->RemoveAutoFilter();
    EXPECT_EQ(back->Drawing->RecordCache().Obj->Count(), 1u);
    EXPECT_EQ(back->Drawing->DrawingCount(), 1);
}

TEST(TDrawing, LoadingChecksTheRecordsBetweenDrawingRecords) {
    TDrawingFixture f;
    f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(2, 0, 3, 1));
    const Bytes saved = f.Save();
    auto recs = testxls::SplitRecords(saved);
    // Each record is written anew from its id and data, so its header fits the changed data. The
    // errors below then come from the drawing's content and not from a broken record stream.
    auto rebuild = [&](const std::vector<testxls::TWrittenRecord>& rs) {
        Bytes out;
        for (const auto& r : rs) {
            const Bytes one = testxls::Rec(r.Id, r.Data);
            out.insert(out.end(), one.begin(), one.end());
        }
        return out;
    };
    // The OBJ record replaced by a TXO: not what the drawing waits for.
    auto bad = recs;
    bad.back().Id = xlr_TXO;
    bad.back().Data = Bytes(18, 0);
    EXPECT_THROW(TDrawingFixture::Load(rebuild(bad)), EExcelException);
    // The drawing cut before its end, followed by a record of another kind.
    bad = recs;
    // The OBJ record is taken off so that the sheet's drawing record is last. It then loses its
    // final 10 bytes, and the record added behind it is not one that could continue the drawing.
    bad.pop_back();
    bad.back().Data.resize(bad.back().Data.size() - 10);
    bad.push_back({0x0203, Bytes(14, 0)});
    EXPECT_THROW(TDrawingFixture::Load(rebuild(bad)), EExcelException);
    // A second drawing tree in one sheet.
    auto back = TDrawingFixture::Load(saved);
    TXlsMemoryStream s(saved);
    TRecordHeader h;
    ReadRecordHeader(s, h);
    // The first record of the saved stream is the drawing group, and this workbook has already
    // loaded one, so a further one is refused.
    EXPECT_THROW(back->Group->LoadFromStream(s, h, LoadRecord(s, h)), EExcelException);
}

TEST(TDrawing, ASheetTreeWithoutDrawingRecordTakesNoNewShapes) {
    using testxls::Cat;
    using testxls::Le16;
    using testxls::Le32;
    // The low four bits 0xF mark a record as a container; its length covers the whole body, so
    // nested calls build the tree from the inside out.
    auto container = [](std::uint16_t id, const Bytes& body) {
        return Cat({Le16(0x000F), Le16(id), Le32(static_cast<std::uint32_t>(body.size())), body});
    };
    // This is a well-formed patriarch, id 1024 with flags 5. The tree has a shape but no drawing
    // record, and that is the only thing it lacks.
    const Bytes sp = Cat({Le16(0x0002), Le16(EscherSp), Le32(8), Le32(1024), Le32(5)});
    const Bytes tree = container(EscherDgContainer, container(EscherSpgrContainer, container(EscherSpContainer, sp)));
    TDrawingFixture f;
    // The stream holds no group record, so the group is set up by hand before the sheet's drawing
    // is loaded.
    f.Group->EnsureDwgGroup();
    TXlsMemoryStream s(testxls::Rec(xlr_MSODRAWING, tree));
    TRecordHeader h;
    ReadRecordHeader(s, h);
    // Loading such a tree succeeds; the refusal comes only when a shape is to be added.
    f.Drawing->LoadFromStream(s, h, nullptr, LoadRecord(s, h));
    EXPECT_THROW(f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(0, 0, 1, 1)),
                 EExcelException);
    // The failed call must not leave a half-added picture behind.
    EXPECT_EQ(f.Drawing->DrawingCount(), 0);
}

TEST(TDrawing, DrawingContinuedInContinueRecordsAfterAnObject) {
    // Some writers continue the drawing in CONTINUE records behind the OBJ
    // record instead of a new MSODRAWING record.
    TDrawingFixture f;
    f.Drawing->AddImage(JpegBytes(50, 1), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(2, 0, 3, 1));
    f.Drawing->AddImage(JpegBytes(50, 2), xli_Jpeg, &f.Sheet, at_MoveAndResize, Props(5, 0, 6, 1));
    const Bytes saved = f.Save();
    auto recs = testxls::SplitRecords(saved);
    // Both pictures fit in one group record, so recs[1] is the sheet's first drawing record and
    // keeps its id. The loop goes by reference, both to change the ids in place and to compare
    // addresses.
    for (auto& r : recs)
        if (r.Id == xlr_MSODRAWING && &r != &recs[1]) r.Id = xlr_CONTINUE;
    Bytes changed;
    for (const auto& r : recs) {
        const Bytes one = testxls::Rec(r.Id, r.Data);
        changed.insert(changed.end(), one.begin(), one.end());
    }
    auto back = TDrawingFixture::Load(changed);
    EXPECT_EQ(back->Drawing->DrawingCount(), 2);
    // The drawing is written in the usual form whichever way it was read, so the CONTINUE record
    // becomes MSODRAWING again.
    EXPECT_EQ(back->Save(), saved);
}

TEST(CalcImageCells, PlacesPicturesBySizeInPixels) {
    // Columns 2048 units (56 pixels), rows 255 twips (17 pixels), 1-based.
    auto col = [](std::int32_t) { return 2048 / (256.0 / 7.0); };
    auto row = [](std::int32_t) { return 255 / 15.0; };
    TImageProperties p;
    // The picture starts 1 pixel into column 2: 1 * 1024 / 56 is about 18. Its right edge is at 1
    // + 100 = 101 pixels, which is 45 into column 3, and 45 * 1024 / 56 is about 823.
    CalcImageCellsFromSizes(col, row, 3, 2, p, 100, 30, 1, 0);
    EXPECT_EQ(p.Col1, 2);
    EXPECT_EQ(p.dx1, 18);
    EXPECT_EQ(p.Col2, 3);
    EXPECT_EQ(p.dx2, 823);
    EXPECT_EQ(p.Row1, 3);
    EXPECT_EQ(p.Row2, 4);
    EXPECT_EQ(p.dy2, 195);  // 13 of 17 pixels
    // An offset beyond the cell walks on to the next ones.
    CalcImageCellsFromSizes(col, row, 1, 1, p, 10, 10, 120, 40);
    // 120 pixels are two columns of 56 and 8 more, and 40 pixels are two rows of 17 and 6 more, so
    // the top corner moves from cell 1, 1 to 3, 3.
    EXPECT_EQ(p.Col1, 3);
    EXPECT_EQ(p.Row1, 3);
    // Near the last row the picture keeps its height and ends at 65536.
    CalcImageCellsFromSizes(col, row, 65535, 1, p, 10, 60, 0, 0);
    EXPECT_EQ(p.Row2, 65536);
    // 60 pixels need four rows of 17, and from row 65535 they would run past the end of the sheet.
    // With the bottom held at 65536, the top moves up to 65533.
    EXPECT_EQ(p.Row1, 65533);
    struct TNoFile {
        double GetColumnWidthHiddenIsZero(int) { return 0; }
        double DefaultRowHeight() { return 0; }
        bool IsEmptyRow(int) { return true; }
        double GetRowHeight(int) { return 0; }
    };
    EXPECT_THROW(CalcImageCells(static_cast<TNoFile*>(nullptr), 1, 1, p, 1, 1, 0, 0), EExcelException);
    // Over the file interface: a new workbook's first sheet.
    TXLSFile f;
    f.NewFile(1);
    // A picture of one pixel stays within its cell, so both corners name row 2 and column 2, and
    // only the offset dx2 shows that it has a width.
    CalcImageCells(&f, 2, 2, p, 1, 1, 0, 0);
    EXPECT_EQ(p.Row1, 2);
    EXPECT_EQ(p.Col1, 2);
    EXPECT_EQ(p.Row2, 2);
    EXPECT_EQ(p.Col2, 2);
    EXPECT_GT(p.dx2, 0);
    EXPECT_THROW(CalcImageCells(static_cast<TXLSFile*>(nullptr), 1, 1, p, 1, 1, 0, 0), EExcelException);
}

}  // namespace
}  // namespace qor
