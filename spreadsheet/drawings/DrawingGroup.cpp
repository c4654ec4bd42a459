/*
 * Reads, builds, edits and writes the drawing layer of a workbook: one group tree, and for a sheet
 * a tree of shapes under a patriarch. New sheet drawings take their drawing id and first shape ids
 * from the group's cache, so the group must be set up first. FRecordCache keeps lists of anchors,
 * objects and pictures; edits search a list, climb from a hit to its root shape, and add or remove
 * roots under the patriarch. Saving and sizing share one planning walk. CalcImageCellsFromSizes
 * stands apart and turns pixel sizes into cell anchors.
 */
#include "spreadsheet/drawings/DrawingGroup.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "spreadsheet/drawings/ClientData.h"
#include "spreadsheet/drawings/PictureStore.h"
#include "spreadsheet/file/Messages.h"

namespace qor {

namespace {

// The low four bits hold the version, and the value 0xF there marks a container; the upper twelve
// bits hold the instance, 0 here.
constexpr std::uint16_t ContainerPre = 0x000F;
constexpr std::uint32_t ShapeFlagsGroupPatriarch = 0x00000005;
constexpr std::uint32_t ShapeFlagsAnchorType = 0x00000A00;
// For a shape record the instance bits carry the shape type: 0x04B2 is version 2 with type 0x4B,
// and the two below have types 0xC9 and 0xCA.
constexpr std::uint16_t PrePictureFrame = 0x04B2;
constexpr std::uint16_t PreFilterButton = 0x0C92;
constexpr std::uint16_t PreTextBox = 0x0CA2;

// A piece that still has a continuation is not exhausted even with pos at its end, because reading
// can go on in the continuation. A null piece counts as used up, which lets the sheet loader go on
// after an object that left no remaining data.
bool Exhausted(const TBaseRecord* piece, std::size_t pos) {
    return !piece || (piece->Continue() == nullptr && pos >= piece->DataSize());
}

std::unique_ptr<TEscherContainerRecord> NewContainer(std::uint16_t aId, TEscherDwgGroupCache* g, TEscherDwgCache* c,
                                                     TEscherContainerRecord* parent) {
    // The length starts at 0 because the container has no children yet.
    return std::make_unique<TEscherContainerRecord>(TEscherRecordHeader{ContainerPre, aId, 0}, g, c, parent);
}

// Plans and writes a tree whose first BIFF record is FirstId.
void SaveTree(const TEscherContainerRecord& Tree, TXlsStream& DataStream, std::uint16_t FirstId) {
    // Break positions are absolute, so the plan starts at the current stream position. Nothing may
    // be written between here and the save below, or the breaks would no longer match.
    TBreakList breaks(static_cast<std::int32_t>(DataStream.Position()));
    TEscherSplitState st;
    st.Breaks = &breaks;
    st.NextDwg = FirstId;
    Tree.SplitRecords(st);
    // The plan is closed with an entry at the position where the walk ended; it has to be in the
    // list before the writing starts.
    breaks.Add(0, static_cast<std::int32_t>(st.NextPos));
    Tree.SaveToStream(DataStream, breaks);
}

// Runs the same SplitRecords walk as SaveTree but without a break list, so the size counts the
// record splits too. A change to how SaveTree plans must be made here as well. A missing tree has
// size 0.
std::int64_t TreeSize(const TEscherContainerRecord* Tree, std::uint16_t FirstId) {
    if (!Tree) return 0;
    TEscherSplitState st;
    st.NextDwg = FirstId;
    Tree->SplitRecords(st);
    return st.RealSize;
}

// The values are narrowed to 16 bits without a check, so the caller must keep them between 0 and
// 65535; -1 would become 65535.
TClientAnchor AnchorOf(std::uint16_t Flag, const TImageProperties& p) {
    auto w = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    return {Flag, w(p.Col1), w(p.dx1), w(p.Row1), w(p.dy1), w(p.Col2), w(p.dx2), w(p.Row2), w(p.dy2)};
}

}  // namespace

namespace {

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// Sheet bounds of the file interface (1-based), and how far the walks may
// go past them before a picture is moved back inside.
constexpr std::int32_t LastSheetRow = MaxRecordRow + 1;
constexpr std::int32_t LastSheetCol = MaxRecordColumn + 1;

// Walks cells from First while Size exceeds what they add up to; gives the
// last cell and its offset in Units.
void FarEdge(const std::function<double(std::int32_t)>& CellSize, std::int32_t First, double Offset, double Size,
             std::int32_t Limit, std::int32_t Units, std::int32_t& Cell, std::int32_t& CellOfs) {
    // rest is the room from the starting offset to the end of cell c. With cells of 20, an offset
    // of 5 and a size of 50 it grows 15, 35, 55, so the edge falls in the third cell.
    std::int32_t c = First;
    double rest = CellSize(c) - Offset;
    // The cap ends the walk when cells have size 0 or the picture is huge. It lies at twice the
    // limit, so CellSize must also answer for cells past the end of the sheet.
    while (Size > RoundEven(rest) && c < 2 * Limit) {
        ++c;
        rest += CellSize(c);
    }
    Cell = c;
    const double size = CellSize(c);
    // rest - Size is what remains of the last cell after the edge. In the example above that is 5
    // of 20, so the offset is 15/20, or three quarters of Units. A cell of size 0 gets offset 0,
    // which avoids a division by zero.
    CellOfs = size > 0 ? RoundEven((size - (rest - Size)) / size * Units) : 0;
}

}  // namespace

// Works in three steps: moves the start cell forward until the offset falls inside it, walks from
// there to the far edges with FarEdge, then shifts the result back if it runs past the sheet.
void CalcImageCellsFromSizes(const std::function<double(std::int32_t)>& ColWidthPx,
                             const std::function<double(std::int32_t)>& RowHeightPx, std::int32_t Row, std::int32_t Col,
                             TImageProperties& Props, double Width, double Height, std::int32_t dx, std::int32_t dy) {
    // Props is replaced as a whole, so a FileName set before the call is lost and has to be set
    // afterwards.
    Props = TImageProperties();
    // An offset wider than its cell moves the start on: 70 pixels over columns of 64 leaves an
    // offset of 6 in the next column. The walk stops at the last column, and a column below 1 is
    // not passed to the callback.
    double fdx = dx, fdy = dy;
    // A column exactly as wide as the offset is kept.
    while (Col >= 1 && Col < LastSheetCol && ColWidthPx(Col) < fdx) {
        fdx -= ColWidthPx(Col);
        ++Col;
    }
    while (Row >= 1 && Row < LastSheetRow && RowHeightPx(Row) < fdy) {
        fdy -= RowHeightPx(Row);
        ++Row;
    }
    // A start before the first row is pinned to row 1 with no offset, so the callbacks below get a
    // valid index. Columns are treated the same way.
    if (Row < 1) {
        Row = 1;
        fdy = 0;
    }
    if (Col < 1) {
        Col = 1;
        fdx = 0;
    }
    Props.Row1 = Row;
    Props.Col1 = Col;
    const double w1 = ColWidthPx(Col), h1 = RowHeightPx(Row);
    // Pixels become fractions of the cell: 16 pixels into a column of 64 is a quarter of
    // AnchorColUnits. A hidden cell of size 0 gets 0 instead of a division by zero.
    Props.dx1 = w1 > 0 ? RoundEven(fdx * AnchorColUnits / w1) : 0;
    Props.dy1 = h1 > 0 ? RoundEven(fdy * AnchorRowUnits / h1) : 0;
    FarEdge(RowHeightPx, Row, fdy, Height, LastSheetRow, AnchorRowUnits, Props.Row2, Props.dy2);
    FarEdge(ColWidthPx, Col, fdx, Width, LastSheetCol, AnchorColUnits, Props.Col2, Props.dx2);
    // Both ends move back by the overshoot, which keeps the number of rows spanned: a picture from
    // the last row to three rows past it ends on the last row and starts three rows earlier. The
    // offsets inside the cells stay as they were.
    if (Props.Row2 > LastSheetRow) {
        Props.Row1 -= Props.Row2 - LastSheetRow;
        Props.Row2 = LastSheetRow;
    }
    if (Props.Col2 > LastSheetCol) {
        Props.Col1 -= Props.Col2 - LastSheetCol;
        Props.Col2 = LastSheetCol;
    }
    // A picture that spans more cells than the sheet has would now start before cell 1, so its
    // start is clipped.
    Props.Col1 = std::max(Props.Col1, 1);
    Props.Row1 = std::max(Props.Row1, 1);
}

// A bitmap of one white pixel without a file header: 40 bytes of info header, two palette entries
// of 4 bytes and one padded row of 4 bytes make 52.
std::vector<std::uint8_t> EmptyBitmap() {
    std::vector<std::uint8_t> b(52, 0);
    SetCardinal(b.data(), 0, 40);
    SetCardinal(b.data(), 4, 1);
    SetCardinal(b.data(), 8, 1);
    SetWord(b.data(), 12, 1);
    SetWord(b.data(), 14, 1);
    // Resolution in pixels per metre, about 72 dots per inch.
    SetCardinal(b.data(), 24, 2834);
    SetCardinal(b.data(), 28, 2834);
    // Palette entry 0 becomes white. The pixel bits stay 0 and so select that entry.
    b[40] = b[41] = b[42] = 0xFF;
    return b;
}

// ---- Drawing group ----

TDrawingGroup::~TDrawingGroup() { Clear(); }

void TDrawingGroup::Clear() { FDggContainer.reset(); }

// Does nothing while the group has no Dgg record to count the drawing in.
void TDrawingGroup::AddDwg() {
    if (FRecordCache.Dgg) FRecordCache.Dgg->AddDwg();
}

// Adds just the parts that are not found, so a group read from a file keeps its own records and a
// second call adds nothing. The Dgg record comes first because CreateBasicDrawing takes drawing
// ids from it.
void TDrawingGroup::EnsureDwgGroup() {
    if (!FDggContainer) FDggContainer = NewContainer(EscherDggContainer, &FRecordCache, &FEmptyCache, nullptr);
    TEscherContainerRecord* c = FDggContainer.get();
    if (!FRecordCache.Dgg) c->AddChild(TEscherDggRecord::CreateFromData(&FRecordCache, c));
    if (!FRecordCache.BStore)
        c->AddChild(std::make_unique<TEscherBStoreRecord>(TEscherRecordHeader{0x002F, EscherBStoreContainer, 0},
                                                          &FRecordCache, &FEmptyCache, c));
    if (!c->FindRec<TEscherOPTRecord>())
        c->AddChild(TEscherOPTRecord::GroupCreateFromData(c, &FRecordCache, &FEmptyCache));
    if (!c->FindRec<TEscherSplitMenuRecord>())
        c->AddChild(TEscherSplitMenuRecord::CreateFromData(c, &FRecordCache, &FEmptyCache));
}

// First is the group record already read, and RecordHeader describes the record after it. The tree
// may be spread over several group records, so they are read until it reports itself loaded.
void TDrawingGroup::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader,
                                   std::unique_ptr<TBaseRecord> First) {
    // A workbook has a single drawing group, so a second one is refused.
    if (FDggContainer) throw EExcelException(ErrExcelInvalid);
    const TBaseRecord* piece = First.get();
    std::size_t pos = 0;
    const TEscherRecordHeader h = ReadEscherHeader(piece, pos);
    if (!TEscherRecord::IsContainer(h.Pre)) throw EExcelException(ErrExcelInvalid);
    // The tree stays local until it is complete; if a read throws, FDggContainer is still null.
    auto tree = std::make_unique<TEscherContainerRecord>(h, &FRecordCache, &FEmptyCache, nullptr);
    std::unique_ptr<TBaseRecord> current;
    tree->Load(piece, pos);
    while (!tree->Loaded()) {
        // The tree wants more data, so the present piece must be used up. Going on with bytes left
        // over would drop them silently.
        if (!Exhausted(piece, pos)) throw EExcelException(ErrInternal);
        if (RecordHeader.Id != xlr_MSODRAWINGGROUP) throw EExcelException(ErrExcelInvalid);
        // current owns the record that piece points into, so the two are replaced together and pos
        // starts again at 0.
        current = LoadRecord(DataStream, RecordHeader);
        piece = current.get();
        pos = 0;
        tree->Load(piece, pos);
    }
    FDggContainer = std::move(tree);
}

void TDrawingGroup::SaveToStream(TXlsStream& DataStream) const {
    if (FDggContainer) SaveTree(*FDggContainer, DataStream, xlr_MSODRAWINGGROUP);
}

std::int64_t TDrawingGroup::TotalSize() const { return TreeSize(FDggContainer.get(), xlr_MSODRAWINGGROUP); }

// ---- Sheet drawing ----

TDrawing::TDrawing(TDrawingGroup* aDrawingGroup) : FDrawingGroup(aDrawingGroup) {}

TDrawing::~TDrawing() {
    // Set before Clear so that the flag already holds while the records are being destroyed.
    FRecordCache.Destroying = true;
    Clear();
}

void TDrawing::Clear() {
    // The tree goes before the cache is reset, since its records were built with a pointer to that
    // cache.
    FDgContainer.reset();
    FRecordCache.Reset(false);
}

// A sheet's drawing data is interrupted by the OBJ and TXO records of its shapes. The loop
// therefore switches between feeding drawing data to the tree and reading the object a client-data
// record is waiting for, until the tree is loaded and nothing waits.
void TDrawing::LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, TSST* SST,
                              std::unique_ptr<TBaseRecord> First) {
    if (!FDrawingGroup) throw EExcelException(ErrDrawingGroupNil);
    if (FDgContainer) throw EExcelException(ErrExcelInvalid);
    TEscherDwgGroupCache* g = FDrawingGroup->GetRecordCache();
    // The lists must exist before the first record is built, because the code after the loop
    // relies on them being filled.
    FRecordCache.Reset(true);
    const TBaseRecord* piece = First.get();
    std::size_t pos = 0;
    TEscherRecordHeader h = ReadEscherHeader(piece, pos);
    // Some writers leave the version of the sheet's drawing container 0;
    // its type says what it is, and it is written back as a container.
    if (h.Id == EscherDgContainer && (h.Pre & 0xF) == 0) h.Pre = static_cast<std::uint16_t>(h.Pre | 0xF);
    if (!TEscherRecord::IsContainer(h.Pre)) throw EExcelException(ErrExcelInvalid);
    FDgContainer = std::make_unique<TEscherContainerRecord>(h, g, &FRecordCache, nullptr);
    std::unique_ptr<TBaseRecord> current;
    FDgContainer->Load(piece, pos);
    for (;;) {
        TEscherClientDataRecord* waiting = FDgContainer->WaitingClientData();
        if (!waiting && FDgContainer->Loaded()) break;
        // Whether an object or more drawing data comes next, the present piece must have been read
        // to its end; bytes left over mean a malformed drawing.
        if (!Exhausted(piece, pos)) throw EExcelException(ErrExcelInvalid);
        if (waiting) {
            // The next record must be the kind that the waiting record asks for. Another kind
            // cannot be matched to its shape, so the drawing is refused.
            if (RecordHeader.Id != waiting->ObjRecordId()) throw EExcelException(ErrUnsupportedDrawing);
            std::unique_ptr<TBaseRecord> objRecord = LoadRecord(DataStream, RecordHeader);
            std::unique_ptr<TBaseClientData> data = waiting->NewClientData();
            data->LoadFromStream(DataStream, RecordHeader, std::move(objRecord), SST);
            // An object may read on into records that belong to the drawing, such as the CONTINUE
            // records after a chart's EOF. They are taken out before the object is handed to the
            // tree, and loading resumes from them.
            std::unique_ptr<TBaseRecord> rest = std::move(data->RemainingData);
            FDgContainer->AssignClientData(std::move(data));
            current = std::move(rest);
            piece = current.get();
            pos = 0;
            // Without remaining data piece is null, which counts as exhausted, and the next turn
            // decides from the record that follows.
            if (piece) FDgContainer->Load(piece, pos);
            continue;
        }
        if (RecordHeader.Id != xlr_MSODRAWING) throw EExcelException(ErrExcelInvalid);
        current = LoadRecord(DataStream, RecordHeader);
        piece = current.get();
        pos = 0;
        FDgContainer->Load(piece, pos);
    }
    // The sort and the fixing of the rules' pointers wait for the whole tree, since shapes may
    // still arrive until then.
    FRecordCache.Shape->Sort();
    if (FRecordCache.Solver) FRecordCache.Solver->FixPointers();
}

void TDrawing::SaveToStream(TXlsStream& DataStream) const {
    if (FDgContainer) SaveTree(*FDgContainer, DataStream, xlr_MSODRAWING);
}

std::int64_t TDrawing::TotalSize() const { return TreeSize(FDgContainer.get(), xlr_MSODRAWING); }

// Replaces this drawing with a copy of Source. An empty source leaves this one empty, but with
// lists if the source had them.
void TDrawing::CopyFrom(const TDrawing& Source, const TDrawingSheet* DestSheet) {
    Clear();
    // The copied objects belong to this sheet, so the count of object ids starts again from 0.
    FRecordCache.MaxObjId = 0;
    if (Source.FRecordCache.HasLists()) FRecordCache.Reset(true);
    if (!Source.FDgContainer) return;
    // Copying leaves CopiedTo marks on the source records. Marks from an earlier copy must go
    // first, or they would mix with those of this one.
    Source.FDgContainer->ClearCopiedTo();
    std::unique_ptr<TEscherRecord> copy =
        TEscherRecord::CopyTo(Source.FDgContainer.get(), &FRecordCache, 0, 0, DestSheet);
    // No record of the source may point into this sheet afterwards.
    Source.FDgContainer->ClearCopiedTo();
    // The copy of a container is itself a container, which makes the downcast valid; release hands
    // its ownership over.
    FDgContainer.reset(static_cast<TEscherContainerRecord*>(copy.release()));
    if (FRecordCache.Shape) FRecordCache.Shape->Sort();
    // Passes on the highest rule id of the source, so that the solver of the copy knows about ids
    // already in use.
    if (FRecordCache.Solver && Source.FRecordCache.Solver)
        FRecordCache.Solver->CheckMax(Source.FRecordCache.Solver->MaxRuleId);
}

// Counts the entries of the picture list, not the shapes: notes and filter buttons are left out. A
// drawing without lists has 0.
std::int32_t TDrawing::DrawingCount() const {
    return FRecordCache.Blip ? static_cast<std::int32_t>(FRecordCache.Blip->Count()) : 0;
}

// The picture methods below go through here, so they share the 0-based index and the out-of-range
// exception.
TEscherOPTRecord* TDrawing::Picture(std::int32_t Index) const {
    if (Index < 0 || Index >= DrawingCount()) throw EExcelException(ErrIndexOutOfRange);
    return (*FRecordCache.Blip)[static_cast<std::size_t>(Index)];
}

TClientAnchor TDrawing::GetAnchor(std::int32_t Index) const { return Picture(Index)->GetAnchor(); }

void TDrawing::SetAnchor(std::int32_t Index, const TClientAnchor& aAnchor, const TDrawingSheet* Sheet) {
    Picture(Index)->SetAnchor(aAnchor, Sheet);
}

void TDrawing::GetDrawingFromStream(std::int32_t Index, TStream& Data, TXlsImgTypes& DataType) const {
    Picture(Index)->GetImageFromStream(Data, DataType);
}

std::vector<std::uint8_t> TDrawing::GetDrawing(std::int32_t Index, TXlsImgTypes& DataType) const {
    return Picture(Index)->GetImage(DataType);
}

std::u16string TDrawing::DrawingName(std::int32_t Index) const { return Picture(Index)->GetShapeName(); }

std::int32_t TDrawing::DrawingRow(std::int32_t Index) const { return Picture(Index)->Row(); }

// Empty data blanks the picture but keeps its shape, anchor and index; DeleteImage is the way to
// remove it.
void TDrawing::AssignDrawing(std::int32_t Index, const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType) {
    if (Data.empty())
        ClearImage(Index);
    else
        Picture(Index)->ReplaceImg(Data, DataType);
}

void TDrawing::ClearImage(std::int32_t Index) { Picture(Index)->ReplaceImg(EmptyBitmap(), xli_Bmp); }

void TDrawing::DeleteImage(std::int32_t Index) { RemoveRoot(Picture(Index)); }

// Children are removed from the patriarch by root, so a picture inside a group takes the whole
// group with it.
void TDrawing::RemoveRoot(TEscherRecord* aRecord) {
    TEscherSpgrContainerRecord* patriarch = FRecordCache.Patriarch;
    TEscherRecord* root = aRecord ? aRecord->FindRoot() : nullptr;
    if (!patriarch || !root) throw EExcelException(ErrLoadingEscher);
    patriarch->RemoveChild(root);
}

// Builds the smallest drawing that can take shapes: a Dg record and a patriarch holding its own
// group shape. The group's Dgg record must exist already, which AddShape ensures by calling
// EnsureDwgGroup first.
void TDrawing::CreateBasicDrawing() {
    if (!FDrawingGroup) throw EExcelException(ErrDrawingGroupNil);
    TEscherDwgGroupCache* g = FDrawingGroup->GetRecordCache();
    if (!g->Dgg) throw EExcelException(ErrDrawingGroupNil);
    FDgContainer.reset();
    FRecordCache.Reset(true);
    auto tree = NewContainer(EscherDgContainer, g, &FRecordCache, nullptr);
    std::uint32_t dgId = 0, first = 0;
    g->Dgg->GetNewDgIdAndCluster(dgId, first);
    // The Dg record has to be made before the shape below, whose id is drawn from it through
    // FRecordCache.Dg.
    tree->AddChild(TEscherDgRecord::CreateFromData(0, tree.get(), g, &FRecordCache, first, dgId));
    auto patriarch = std::make_unique<TEscherSpgrContainerRecord>(
        TEscherRecordHeader{ContainerPre, EscherSpgrContainer, 0}, g, &FRecordCache, tree.get());
    auto sp = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader{ContainerPre, EscherSpContainer, 0}, g,
                                                         &FRecordCache, patriarch.get());
    auto coords =
        std::make_unique<TEscherDataRecord>(TEscherRecordHeader{0x0001, EscherSpgr, 16}, g, &FRecordCache, sp.get());
    coords->MarkBuilt();
    sp->AddChild(std::move(coords));
    const std::uint32_t id = FRecordCache.Dg->IncMaxShapeId();
    sp->AddChild(TEscherSPRecord::CreateFromData(0x0002, sp.get(), g, &FRecordCache, ShapeFlagsGroupPatriarch, id));
    patriarch->AddChild(std::move(sp));
    tree->AddChild(std::move(patriarch));
    // The tree is taken over when it is whole, so an exception midway leaves the sheet without a
    // container.
    FDgContainer = std::move(tree);
}

// Checks that Count more shapes can be added, without changing anything. With 10 object ids in use
// and 3 shapes to add, 13 is compared with the limit; the 64-bit sum cannot wrap for 32-bit column
// ranges.
void TDrawing::CheckAddShapes(std::int64_t Count) const {
    if (Count <= 0) return;
    if (!FDrawingGroup) throw EExcelException(ErrDrawingGroupNil);
    // Without a tree or lists AddShape starts a new drawing, so the patriarch test does not apply
    // and ids count from 0.
    const bool drawn = FDgContainer && FRecordCache.HasLists();
    // Shape ids come from the sheet's drawing record, and shapes hang in the
    // patriarch: a drawing of a file without them takes none.
    if (drawn && (!FRecordCache.Patriarch || !FRecordCache.Dg)) throw EExcelException(ErrLoadingEscher);
    const std::int64_t ids = (drawn ? FRecordCache.MaxObjId : 0) + Count;
    if (ids > MaxObjId) RaiseExcel(ErrTooManyEntries, ids, MaxObjId);
}

// Shared frame for adding a shape: checks the limits, makes sure the group and the sheet drawing
// exist, lets Fill add the records, then hangs the shape in the patriarch. The returned pointer
// stays owned by the tree.
template <class F>
TEscherSpContainerRecord* TDrawing::AddShape(F&& Fill) {
    CheckAddShapes(1);
    FDrawingGroup->EnsureDwgGroup();
    if (!FDgContainer || !FRecordCache.HasLists()) CreateBasicDrawing();
    TEscherSpgrContainerRecord* patriarch = FRecordCache.Patriarch;
    if (!patriarch || !FRecordCache.Dg) throw EExcelException(ErrLoadingEscher);
    TEscherDwgGroupCache* g = FDrawingGroup->GetRecordCache();
    auto sp = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader{ContainerPre, EscherSpContainer, 0}, g,
                                                         &FRecordCache, patriarch);
    // The shape joins the patriarch after Fill has returned, so if Fill throws, no half-filled
    // shape is left in the tree.
    Fill(*sp, g);
    TEscherSpContainerRecord* raw = sp.get();
    patriarch->AddChild(std::move(sp));
    return raw;
}

void TDrawing::AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType, const TDrawingSheet* Sheet,
                        TBrvAnchorType AnchorType, const TImageProperties& Properties) {
    const bool empty = Data.empty();
    // The picture is made ready before the drawing changes.
    const TPictureBlip blip = MakePictureBlip(empty ? EmptyBitmap() : Data, empty ? xli_Bmp : DataType);
    // The anchor flag is 0 for move and resize, 2 for move without resizing, and 3 for the
    // remaining types.
    const std::uint16_t flag = AnchorType == at_MoveAndResize ? 0 : AnchorType == at_MoveAndDontResize ? 2 : 3;
    AddShape([&](TEscherSpContainerRecord& sp, TEscherDwgGroupCache* g) {
        // Two counters are at work: the shape id comes from the sheet's Dg record, while
        // CreateEmptyImg raises MaxObjId for the object id.
        const std::uint32_t id = FRecordCache.Dg->IncMaxShapeId();
        sp.AddChild(TEscherSPRecord::CreateFromData(PrePictureFrame, &sp, g, &FRecordCache, ShapeFlagsAnchorType, id));
        sp.AddChild(TEscherOPTRecord::CreateFromDataImg(blip, &sp, g, &FRecordCache, Properties.FileName));
        sp.AddChild(
            TEscherClientAnchorRecord::CreateFromData(AnchorOf(flag, Properties), Sheet, &sp, g, &FRecordCache));
        auto cd = TEscherClientDataRecord::CreateFromData(g, &sp, &FRecordCache);
        cd->AssignClientData(TMsObj::CreateEmptyImg(FRecordCache.MaxObjId));
        sp.AddChild(std::move(cd));
    });
}

void TDrawing::AddAutoFilter(std::int32_t Row, std::int32_t Col1, const TDrawingSheet* Sheet, std::int32_t Col2) {
    // The range is checked as a whole before the first button is added, so reaching the id limit
    // cannot leave half a row of buttons. Columns 3 to 5 need 3 ids; with Col2 below Col1 nothing
    // is checked or added.
    CheckAddShapes(static_cast<std::int64_t>(Col2) - Col1 + 1);
    for (std::int32_t c = Col1; c <= Col2; ++c) AddAutoFilter(Row, c, Sheet);
}

void TDrawing::AddAutoFilter(std::int32_t Row, std::int32_t Col, const TDrawingSheet* Sheet) {
    AddShape([&](TEscherSpContainerRecord& sp, TEscherDwgGroupCache* g) {
        const std::uint32_t id = FRecordCache.Dg->IncMaxShapeId();
        sp.AddChild(TEscherSPRecord::CreateFromData(PreFilterButton, &sp, g, &FRecordCache, ShapeFlagsAnchorType, id));
        sp.AddChild(TEscherOPTRecord::CreateFromDataAutoFilter(&sp, g, &FRecordCache));
        // The button covers one cell: for row 4 and column 2 the anchor runs from there to row 5
        // and column 3.
        TImageProperties p;
        p.Col1 = Col;
        p.Row1 = Row;
        p.Col2 = Col + 1;
        p.Row2 = Row + 1;
        sp.AddChild(TEscherClientAnchorRecord::CreateFromData(AnchorOf(1, p), Sheet, &sp, g, &FRecordCache));
        auto cd = TEscherClientDataRecord::CreateFromData(g, &sp, &FRecordCache);
        cd->AssignClientData(TMsObj::CreateEmptyAutoFilter(FRecordCache.MaxObjId));
        sp.AddChild(std::move(cd));
    });
}

void TDrawing::RemoveAutoFilter() {
    if (!FRecordCache.Obj) return;
    if (!FRecordCache.Patriarch) throw EExcelException(ErrLoadingEscher);
    // Roots are gathered first and removed afterwards, because removing a shape would change the
    // object list during the walk.
    std::vector<TEscherRecord*> roots;
    for (std::size_t i = FRecordCache.Obj->Count(); i-- > 0;) {
        TEscherClientDataRecord* cd = (*FRecordCache.Obj)[i];
        // The cast gives null for a record without data or with data of another kind, and those
        // are skipped.
        auto* obj = dynamic_cast<TMsObj*>(cd->ClientData());
        if (obj && obj->GetIsAutoFilter())
            if (TEscherRecord* root = cd->FindRoot()) roots.push_back(root);
    }
    for (TEscherRecord* root : roots) FRecordCache.Patriarch->RemoveChild(root);
}

// Adds a hidden-text-free note box: the returned record belongs to the drawing and is valid as
// long as its shape is. The text box starts without text.
TEscherClientDataRecord* TDrawing::AddNewComment(const TImageProperties& Properties, const TDrawingSheet* Sheet) {
    TEscherClientDataRecord* result = nullptr;
    AddShape([&](TEscherSpContainerRecord& sp, TEscherDwgGroupCache* g) {
        const std::uint32_t id = FRecordCache.Dg->IncMaxShapeId();
        sp.AddChild(TEscherSPRecord::CreateFromData(PreTextBox, &sp, g, &FRecordCache, ShapeFlagsAnchorType, id));
        sp.AddChild(TEscherOPTRecord::CreateFromDataNote(&sp, g, &FRecordCache));
        sp.AddChild(TEscherClientAnchorRecord::CreateFromData(AnchorOf(3, Properties), Sheet, &sp, g, &FRecordCache));
        auto cd = TEscherClientDataRecord::CreateFromData(g, &sp, &FRecordCache);
        cd->AssignClientData(TMsObj::CreateEmptyNote(FRecordCache.MaxObjId));
        // The pointer is taken before the move below, after which cd is empty.
        result = cd.get();
        sp.AddChild(std::move(cd));
        auto tb = TEscherClientTextBoxRecord::CreateFromData(g, &sp, &FRecordCache);
        tb->AssignClientData(TTXO::CreateFromData());
        sp.AddChild(std::move(tb));
    });
    return result;
}

TEscherClientDataRecord* TDrawing::FindObjId(std::int32_t ObjId) const {
    return FRecordCache.Obj ? FRecordCache.Obj->Find(ObjId) : nullptr;
}

// Moves the anchors and the references in the objects together, so both follow the cells.
// DeleteRows and DeleteCols pass negative counts.
void TDrawing::ArrangeInsertRowsAndCols(std::int32_t aRowPos, std::int32_t aRowCount, std::int32_t aColPos,
                                        std::int32_t aColCount, const TDrawingSheet* DestSheet,
                                        const TSheetInfo& SheetInfo) {
    if (FRecordCache.Anchor)
        FRecordCache.Anchor->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, DestSheet, SheetInfo);
    if (FRecordCache.Obj) FRecordCache.Obj->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TDrawing::RenumberNames(const TNameRenumbering& Names) {
    if (FRecordCache.Obj) FRecordCache.Obj->RenumberNames(Names);
}

void TDrawing::CheckCopySheet(const TSheetInfo& SheetInfo) const {
    if (FRecordCache.Obj) FRecordCache.Obj->CheckCopySheet(SheetInfo);
    if (!FDgContainer) return;
    // The copy takes a drawing id of the group and new shape ids from its
    // drawing record: a file without either copies no drawing.
    const TEscherDwgGroupCache* g = FDrawingGroup ? FDrawingGroup->GetRecordCache() : nullptr;
    if (!g || !g->Dgg || (FRecordCache.HasLists() && !FRecordCache.Dg)) throw EExcelException(ErrLoadingEscher);
}

void TDrawing::ArrangeCopySheet(const TSheetInfo& SheetInfo) {
    if (FRecordCache.Obj) FRecordCache.Obj->ArrangeCopySheet(SheetInfo);
}

// Collects the root shapes whose anchors pass Allowed. If several accepted anchors lead to the
// same root, the set lets it through once, so callers do not remove or copy it twice.
template <class F>
std::vector<TEscherRecord*> TDrawing::Roots(F&& Allowed) const {
    std::vector<TEscherRecord*> roots;
    if (!FRecordCache.HasLists()) return roots;
    std::unordered_set<const TEscherRecord*> seen;
    for (std::size_t i = 0; i < FRecordCache.Anchor->Count(); ++i) {
        TEscherClientAnchorRecord* a = (*FRecordCache.Anchor)[i];
        // A note's box goes with its note.
        if (!Allowed(*a) || a->IsNoteBox()) continue;
        if (TEscherRecord* root = a->FindRoot(); root && seen.insert(root).second) roots.push_back(root);
    }
    return roots;
}

void TDrawing::RemoveRoots(const std::vector<TEscherRecord*>& Roots) {
    // With nothing to remove, a missing patriarch is no error.
    if (Roots.empty()) return;
    if (!FRecordCache.Patriarch) throw EExcelException(ErrLoadingEscher);
    FRecordCache.Patriarch->RemoveChildren(Roots);
}

// Finds out beforehand whether DeleteRows or DeleteCols would fail in RemoveRoots. That happens
// when there is no patriarch, so a drawing with one passes at once.
void TDrawing::CheckDelete(std::int32_t aRow, std::int32_t aRowCount, std::int32_t aCol, std::int32_t aColCount) const {
    if (!FRecordCache.HasLists() || FRecordCache.Patriarch) return;
    for (std::size_t i = 0; i < FRecordCache.Anchor->Count(); ++i) {
        const TEscherClientAnchorRecord* a = (*FRecordCache.Anchor)[i];
        // The last row is inclusive: 3 rows from row 5 are tested as 5 to 7. A count of 0 leaves
        // that direction out.
        if ((aRowCount > 0 && a->AllowDelete(aRow, aRow + aRowCount - 1, 0, MaxRecordRow + 1)) ||
            (aColCount > 0 && a->AllowDelete(0, MaxRecordRow + 1, aCol, aCol + aColCount - 1)))
            throw EExcelException(ErrLoadingEscher);
    }
}

namespace {

// Client-data records of a shape tree that take an object id when copied.
std::int64_t CountObjects(const TEscherRecord* r) {
    // A text box record is also a client-data record, but its TXO carries no object id, so it must
    // be ruled out here.
    if (const auto* cd = dynamic_cast<const TEscherClientDataRecord*>(r))
        return !dynamic_cast<const TEscherClientTextBoxRecord*>(cd) && cd->ClientData() ? 1 : 0;
    const auto* c = dynamic_cast<const TEscherContainerRecord*>(r);
    if (!c) return 0;
    std::int64_t n = 0;
    for (std::size_t i = 0; i < c->ContainedRecords().Count(); ++i) n += CountObjects(c->ContainedRecords()[i]);
    return n;
}

// Visits the shapes as CountObjects does, but lets each object with data refuse the copy by
// throwing, as an embedded OLE object does.
void CheckCopyObjects(const TEscherRecord* r) {
    if (const auto* cd = dynamic_cast<const TEscherClientDataRecord*>(r)) {
        if (cd->ClientData()) cd->ClientData()->CheckCopy();
        return;
    }
    if (const auto* c = dynamic_cast<const TEscherContainerRecord*>(r))
        for (std::size_t i = 0; i < c->ContainedRecords().Count(); ++i) CheckCopyObjects(c->ContainedRecords()[i]);
}

}  // namespace

void TDrawing::CheckObjectsToCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                                  std::int32_t LastCol) const {
    if (!FDgContainer) return;
    // Uses the same test as InsertAndCopyRowsAndCols, so the objects checked are the ones a copy
    // of this range would take.
    const std::vector<TEscherRecord*> roots =
        Roots([&](const TEscherClientAnchorRecord& a) { return a.AllowCopy(FirstRow, LastRow, FirstCol, LastCol); });
    if (!roots.empty() && !FRecordCache.Patriarch) throw EExcelException(ErrLoadingEscher);
    for (const TEscherRecord* root : roots) CheckCopyObjects(root);
}

// Gives the object ids needed for one copy of the range; for several copies the caller has to
// multiply.
std::int64_t TDrawing::ObjectsToCopy(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t FirstCol,
                                     std::int32_t LastCol) const {
    if (!FDgContainer) return 0;
    std::int64_t n = 0;
    for (const TEscherRecord* root :
         Roots([&](const TEscherClientAnchorRecord& a) { return a.AllowCopy(FirstRow, LastRow, FirstCol, LastCol); }))
        n += CountObjects(root);
    return n;
}

void TDrawing::DeleteRows(std::int32_t aRow, std::int32_t aCount, const TDrawingSheet* DestSheet,
                          const TSheetInfo& SheetInfo) {
    if (!FRecordCache.HasLists()) return;
    // Shapes are removed before the rest move up, since the shift changes the row numbers that
    // AllowDelete compares.
    RemoveRoots(Roots([&](const TEscherClientAnchorRecord& a) {
        return a.AllowDelete(aRow, aRow + aCount - 1, 0, MaxRecordRow + 1);
    }));
    ArrangeInsertRowsAndCols(aRow, -aCount, 0, 0, DestSheet, SheetInfo);
}

void TDrawing::DeleteCols(std::int32_t aCol, std::int32_t aCount, const TDrawingSheet* DestSheet,
                          const TSheetInfo& SheetInfo) {
    if (!FRecordCache.HasLists()) return;
    RemoveRoots(Roots([&](const TEscherClientAnchorRecord& a) {
        return a.AllowDelete(0, MaxRecordRow + 1, aCol, aCol + aCount - 1);
    }));
    ArrangeInsertRowsAndCols(0, 0, aCol, -aCount, DestSheet, SheetInfo);
}

// Inserts the space first, then copies the source shapes into it, rows before columns. Copying
// rows 2 to 3 three times inserts 3 * 2 = 6 rows.
void TDrawing::InsertAndCopyRowsAndCols(std::int32_t FirstRow, std::int32_t LastRow, std::int32_t DestRow,
                                        std::int32_t RowCount, std::int32_t FirstCol, std::int32_t LastCol,
                                        std::int32_t DestCol, std::int32_t ColCount, const TDrawingSheet* DestSheet,
                                        const TSheetInfo& SheetInfo) {
    if (!FDgContainer || !FRecordCache.HasLists()) return;
    const std::int32_t h = LastRow - FirstRow + 1, w = LastCol - FirstCol + 1;
    const std::int32_t R = std::max(RowCount, 0) * h, C = std::max(ColCount, 0) * w;
    if (R > 0 || C > 0) ArrangeInsertRowsAndCols(DestRow, R, DestCol, C, DestSheet, SheetInfo);

    // The shapes to copy are picked once; each copy of them marks the
    // copies on the source records (CopiedTo), which the rules between
    // shapes follow. Only the rules there before are copied.
    auto copyAll = [&](std::int32_t r1, std::int32_t r2, std::int32_t c1, std::int32_t c2, std::int32_t count,
                       std::int32_t RowStep, std::int32_t ColStep) {
        if (count <= 0) return;
        // Picked before the loop because the copies add anchors of their own, which could match
        // the range as well.
        const std::vector<TEscherRecord*> roots =
            Roots([&](const TEscherClientAnchorRecord& a) { return a.AllowCopy(r1, r2, c1, c2); });
        if (roots.empty()) return;
        TEscherSpgrContainerRecord* patriarch = FRecordCache.Patriarch;
        if (!patriarch) throw EExcelException(ErrLoadingEscher);
        // Taken before the first copy, so rules made by one copy are not copied again by the next.
        const std::size_t rules = FRecordCache.Solver ? FRecordCache.Solver->ContainedRecords().Count() : 0;
        FDgContainer->ClearCopiedTo();
        for (std::int32_t k = 0; k < count; ++k) {
            // Offsets count from where the source lies now. A step of 0 means that this pass
            // leaves the direction alone.
            const std::int32_t rowOfs = RowStep == 0 ? 0 : DestRow + k * RowStep - r1;
            const std::int32_t colOfs = ColStep == 0 ? 0 : DestCol + k * ColStep - c1;
            for (TEscherRecord* root : roots) {
                patriarch->CopiedTo = nullptr;
                patriarch->AddChild(TEscherRecord::CopyTo(root, &FRecordCache, rowOfs, colOfs, DestSheet));
            }
            // Runs after all roots of this copy are done, so a rule between two shapes finds the
            // marks of both.
            if (FRecordCache.Solver) FRecordCache.Solver->ArrangeCopyRowsAndCols(DestSheet, rules);
        }
        FDgContainer->ClearCopiedTo();
    };
    // The insertion pushed a source at or below DestRow down by R. Rows 10 to 11 copied three
    // times to row 5 now lie at 16 to 17; the second copy gets the offset 5 + 2 - 16 = -9 and
    // lands on rows 7 to 8.
    const std::int32_t rowShift = FirstRow >= DestRow ? R : 0;
    copyAll(FirstRow + rowShift, LastRow + rowShift, 0, MaxRecordColumn + 1, RowCount, h, 0);
    const std::int32_t colShift = FirstCol >= DestCol ? C : 0;
    // The column pass picks its roots afresh, so it can also take shapes that the row pass has
    // just added.
    copyAll(0, MaxRecordRow + 1, FirstCol + colShift, LastCol + colShift, ColCount, 0, w);
}

// Uses the same condition as RestoreObjectCoords, so a drawing skipped here is skipped there too.
void TDrawing::SaveObjectCoords(const TDrawingSheet* Sheet) {
    if (!FRecordCache.Patriarch || !FRecordCache.Anchor) return;
    for (std::size_t i = FRecordCache.Anchor->Count(); i-- > 0;) (*FRecordCache.Anchor)[i]->SaveObjectCoords(Sheet);
}

void TDrawing::RestoreObjectCoords(const TDrawingSheet* Sheet) {
    if (!FRecordCache.Patriarch || !FRecordCache.Anchor) return;
    for (std::size_t i = FRecordCache.Anchor->Count(); i-- > 0;) (*FRecordCache.Anchor)[i]->RestoreObjectCoords(Sheet);
}

}  // namespace qor
