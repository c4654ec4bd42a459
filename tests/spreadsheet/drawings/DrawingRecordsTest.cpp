// The drawing record tree: loading across BIFF records, the two writing
// passes, copies, drawing and shape ids, anchors, and malformed trees.
#include <gtest/gtest.h>

#include "spreadsheet/drawings/DrawingRecords.h"
#include "spreadsheet/drawings/OtherDrawingRecords.h"
#include "spreadsheet/file/Messages.h"
#include "tests/spreadsheet/drawings/DrawingTestUtil.h"

namespace qor {
namespace {

using testxls::Bytes;
using testxls::Cat;
using testxls::Le16;
using testxls::Le32;
using testxls::Rec;

// The size is a parameter of its own and not taken from any data, so the malformed cases can
// declare sizes that their bytes do not bear out.
Bytes EscherHeader(std::uint16_t pre, std::uint16_t id, std::uint32_t size) {
    return Cat({Le16(pre), Le16(id), Le32(size)});
}
Bytes Atom(std::uint16_t pre, std::uint16_t id, const Bytes& data) {
    return Cat({EscherHeader(pre, id, static_cast<std::uint32_t>(data.size())), data});
}
Bytes Container(std::uint16_t id, const Bytes& children) {
    // In this format the low four bits 0xF of the first word mark a container. The size counts the
    // children with their headers, but not the container's own 8 header bytes.
    return Cat({EscherHeader(0x000F, id, static_cast<std::uint32_t>(children.size())), children});
}

// A tree of raw records of ids the engine does not model, inside a
// container of an unknown id.
Bytes RawTree() {
    // 83 bytes in all: 8 for the outer header, 11 for the first atom, 8 for the empty atom and 56
    // for the inner container with its 40-byte atom. Tests that cut the tree depend on these
    // sizes.
    return Container(0xF0F0, Cat({Atom(0x0010, 0xF0F1, Bytes{1, 2, 3}), Atom(0x0020, 0xF0F2, Bytes{}),
                                  Container(0xF0F3, Atom(0x0000, 0xF0F4, Bytes(40, 0xAB)))}));
}

// Loads a tree from BIFF pieces: the first is the record, the rest its
// CONTINUE records.
std::unique_ptr<TEscherContainerRecord> LoadPieces(const std::vector<Bytes>& pieces, TEscherDwgCache* cache,
                                                   TEscherDwgGroupCache* group) {
    auto first = std::make_unique<TBaseRecord>(xlr_MSODRAWING, pieces[0]);
    TBaseRecord* last = first.get();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        auto c = std::make_unique<TContinueRecord>(pieces[i]);
        // Taken before the move, which leaves c empty. Each CONTINUE hangs on the piece before it,
        // so the pieces form a chain in reading order.
        TBaseRecord* next = c.get();
        last->AddContinue(std::move(c));
        last = next;
    }
    // piece and pos are one cursor: reading the header moves it past those 8 bytes, possibly into
    // a later piece, and Load goes on from there. The pieces are freed on return while the tree
    // lives on, so the tree must not depend on them.
    const TBaseRecord* piece = first.get();
    std::size_t pos = 0;
    const TEscherRecordHeader h = ReadEscherHeader(piece, pos);
    auto tree = std::make_unique<TEscherContainerRecord>(h, group, cache, nullptr);
    tree->Load(piece, pos);
    EXPECT_TRUE(tree->Loaded());
    return tree;
}

// Plans first, then writes: SplitRecords fills the break list that SaveToStream reads, so the two
// cannot change places. A second plan without a list must reach the same size. That size includes
// the 4-byte BIFF headers, so the 83-byte raw tree gives 87.
Bytes SaveTreeBytes(const TEscherContainerRecord& tree, std::uint16_t firstId, std::int64_t* plannedSize = nullptr) {
    TXlsMemoryStream s;
    TBreakList breaks(0);
    TEscherSplitState st;
    st.Breaks = &breaks;
    st.NextDwg = firstId;
    tree.SplitRecords(st);
    // The closing entry, with id 0, stands at the position where planning ended.
    breaks.Add(0, static_cast<std::int32_t>(st.NextPos));
    tree.SaveToStream(s, breaks);
    TEscherSplitState sizeOnly;
    sizeOnly.NextDwg = firstId;
    tree.SplitRecords(sizeOnly);
    EXPECT_EQ(sizeOnly.RealSize, st.RealSize) << "planning with and without a break list";
    EXPECT_EQ(s.Position(), st.RealSize) << "size equals the bytes written";
    if (plannedSize) *plannedSize = st.RealSize;
    return s.TakeBytes();
}

TEST(TEscherRecord, UnknownRecordsStayRawAndAreWrittenBackUnchanged) {
    TEscherDwgCache cache;
    TEscherDwgGroupCache group;
    const Bytes tree = RawTree();
    auto t = LoadPieces({tree}, &cache, &group);
    ASSERT_EQ(t->ContainedRecords().Count(), 3u);
    EXPECT_EQ(t->ContainedRecords()[1]->TotalDataSize, 0);  // loaded at once, written as a bare header
    // The inner container's id is unknown too; it still becomes a container because its first word
    // is 0x000F.
    EXPECT_NE(dynamic_cast<TEscherContainerRecord*>(t->ContainedRecords()[2]), nullptr);
    EXPECT_EQ(SaveTreeBytes(*t, xlr_MSODRAWING), Rec(xlr_MSODRAWING, tree));
}

TEST(TEscherRecord, HeadersSplitAcrossContinueRecordsLoadAsInOnePiece) {
    TEscherDwgCache cache;
    TEscherDwgGroupCache group;
    const Bytes tree = RawTree();
    // Every cut position, a header or data split at each byte.
    for (std::size_t cut = 1; cut < tree.size(); ++cut) {
        // For the 83-byte tree cut runs from 1 to 82, so neither piece is empty. Cut 3 splits the
        // id in the outer header, cut 8 falls exactly between that header and the first child.
        auto t = LoadPieces({Bytes(tree.begin(), tree.begin() + cut), Bytes(tree.begin() + cut, tree.end())}, &cache,
                            &group);
        // The cut leaves no trace: the tree is written as one record wherever the input was split.
        EXPECT_EQ(SaveTreeBytes(*t, xlr_MSODRAWING), Rec(xlr_MSODRAWING, tree)) << "cut " << cut;
    }
}

TEST(TEscherRecord, LongTreesAreWrittenInRecordsOf8224Bytes) {
    TEscherDwgCache cache;
    TEscherDwgGroupCache group;
    // 8224 - 8 - 5 bytes of data put the second header across the first
    // boundary.
    const Bytes tree = Container(0xF0F0, Cat({Atom(0, 0xF0F1, Bytes(8224 - 16 - 5, 1)), Atom(0, 0xF0F2, Bytes(9000, 2)),
                                              Atom(0, 0xF0F3, Bytes(100, 3))}));
    // The whole tree, 17335 bytes, is loaded from a single piece, so the splits found below come
    // from the writer alone. The second header starts at offset 8219: 5 of its bytes end the first
    // record and 3 begin the next.
    auto t = LoadPieces({tree}, &cache, &group);
    std::int64_t planned = 0;
    const Bytes out = SaveTreeBytes(*t, xlr_MSODRAWINGGROUP, &planned);
    const auto recs = testxls::SplitRecords(out);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].Id, xlr_MSODRAWINGGROUP);
    EXPECT_EQ(recs[0].Data.size(), 8224u);
    EXPECT_EQ(recs[1].Id, xlr_CONTINUE);
    EXPECT_EQ(recs[1].Data.size(), 8224u);
    EXPECT_EQ(recs[2].Id, xlr_CONTINUE);
    // 17335 - 16448 = 887 bytes are left for the last record.
    EXPECT_EQ(recs[2].Data.size(), tree.size() - 2 * 8224);
    EXPECT_EQ(testxls::JoinDrawing(recs, xlr_MSODRAWINGGROUP), tree);
    // Three records add three 4-byte headers: 17335 + 12 = 17347.
    EXPECT_EQ(planned, static_cast<std::int64_t>(tree.size() + 3 * 4));
}

TEST(TEscherRecord, MalformedTreesRaiseTheEngineError) {
    struct Case {
        const char* what;
        Bytes data;
    };
    // Some of the numbers: the first child takes 8 + 30 bytes where its container declares 20;
    // 0xFFFFFFF0 is -16 as a signed size; the huge atom does fit its declared container, but just
    // 10 bytes follow; 0x0053 announces 5 properties of 6 bytes, 30 in all, where 12 are present.
    std::vector<Case> cases = {
        {"child larger than its container", Cat({EscherHeader(0x000F, 0xF0F0, 20), Atom(0, 0xF0F1, Bytes(30, 0))})},
        {"negative size", Cat({EscherHeader(0x000F, 0xF0F0, 16), EscherHeader(0, 0xF0F1, 0xFFFFFFF0)})},
        {"huge atom in a huge container",
         Cat({EscherHeader(0x000F, 0xF0F0, 0x7FFFFFF0), EscherHeader(0, 0xF0F1, 0x7FFFFFE0), Bytes(10, 0)})},
        {"header cut short", Cat({EscherHeader(0x000F, 0xF0F0, 16), Bytes{1, 2, 3}})},
        {"property table longer than the record", Container(0xF0F0, Atom(0x0053, EscherOPT, Bytes(12, 0)))},
        {"align rule", Container(0xF0F0, Atom(0, EscherAlignRule, Bytes(12, 0)))},
        {"short shape record", Container(0xF0F0, Atom(2, EscherSp, Bytes(4, 0)))},
        {"two drawing group records",
         Container(0xF0F0, Cat({Atom(0, EscherDgg, Bytes(16, 0)), Atom(0, EscherDgg, Bytes(16, 0))}))},
    };
    // The sizes at every level agree with the bytes, so depth is the one ground for refusing this
    // tree.
    Bytes deep = Atom(0, 0xF0F1, Bytes{});
    for (int i = 0; i < 70; ++i) deep = Container(0xF0F0, deep);
    cases.push_back({"containers nested 70 deep", deep});
    for (const Case& c : cases) {
        // New caches for each case, so that nothing a half-loaded tree registered can affect the
        // next one. They are declared before the tree and therefore outlive it, also when an
        // exception unwinds the block.
        TEscherDwgCache cache;
        cache.Reset(true);
        TEscherDwgGroupCache group;
        auto first = std::make_unique<TBaseRecord>(xlr_MSODRAWING, c.data);
        const TBaseRecord* piece = first.get();
        std::size_t pos = 0;
        // Input that ends too early may make Load return with the tree incomplete instead of
        // throwing. The block turns that into the same exception, so either way of refusing
        // passes.
        EXPECT_THROW(
            {
                const TEscherRecordHeader h = ReadEscherHeader(piece, pos);
                TEscherContainerRecord tree(h, &group, &cache, nullptr);
                tree.Load(piece, pos);
                if (!tree.Loaded()) throw EExcelException(ErrLoadingEscher);
            },
            EExcelException)
            << c.what;
    }
}

TEST(TEscherRecord, WritingAnIncompleteRecordIsRefused) {
    TEscherDwgCache cache;
    TEscherDwgGroupCache group;
    const Bytes tree = RawTree();
    // 19 bytes are the outer header and the whole first atom. The cut falls between two children,
    // so what is missing shows just in the size the container declared.
    auto first = std::make_unique<TBaseRecord>(xlr_MSODRAWING, Bytes(tree.begin(), tree.begin() + 19));
    const TBaseRecord* piece = first.get();
    std::size_t pos = 0;
    TEscherContainerRecord t(ReadEscherHeader(piece, pos), &group, &cache, nullptr);
    t.Load(piece, pos);
    ASSERT_FALSE(t.Loaded());
    TXlsMemoryStream s;
    TBreakList breaks(0);
    // SplitRecords is not run here, so the list gets its entry by hand.
    breaks.Add(xlr_MSODRAWING, 0);
    try {
        t.SaveToStream(s, breaks);
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), ErrEscherNotLoaded);
    }
}

TEST(TEscherRecord, CopyOfAContainerWhoseParentIsNotCopiedKeepsThatParent) {
    TEscherDwgCache cache;
    TEscherDwgGroupCache group;
    auto t = LoadPieces({RawTree()}, &cache, &group);
    TEscherRecord* inner = t->ContainedRecords()[2];
    // Clears the links from sources to copies, so that t counts as not copied when its child is.
    t->ClearCopiedTo();
    auto copy = TEscherRecord::CopyTo(inner, &cache, 0, 0, nullptr);
    EXPECT_EQ(copy->FParent, t.get());
    EXPECT_EQ(inner->CopiedTo, copy.get());
    // The child's own parent was copied, so it points to the copy and not to the source container.
    EXPECT_EQ(static_cast<TEscherContainerRecord&>(*copy).ContainedRecords()[0]->FParent, copy.get());
    EXPECT_EQ(TEscherRecord::CopyTo(nullptr, &cache, 0, 0, nullptr), nullptr);
    // A list copy holds the same records, written as the same bytes.
    TEscherContainerRecord other(TEscherRecordHeader{0x000F, 0xF0F0, 0}, &group, &cache, nullptr);
    // inner still links to the copy made above; the list copy has to start without such links.
    t->ClearCopiedTo();
    // other was built with a declared size of 0, yet it must be written with the same header as t,
    // so its size has to follow the children added.
    other.ContainedRecords().CopyFrom(&t->ContainedRecords(), &cache, nullptr, 0, 0);
    other.ContainedRecords().CopyFrom(nullptr, &cache, nullptr, 0, 0);
    EXPECT_EQ(SaveTreeBytes(other, xlr_MSODRAWING), SaveTreeBytes(*t, xlr_MSODRAWING));
}

TEST(TEscherDggRecord, DrawingIdsAndShapeIdClusters) {
    TEscherDwgGroupCache group;
    auto dgg = TEscherDggRecord::CreateFromData(&group, nullptr);
    std::uint32_t dg1 = 0, first1 = 0;
    dgg->GetNewDgIdAndCluster(dg1, first1);
    EXPECT_EQ(dg1, 1u);
    EXPECT_EQ(first1, 1024u);
    // A drawing's shapes: 1024, 1025, ... and the 1025th opens a cluster.
    std::uint32_t last = first1 + 1, id = 0;
    for (int i = 0; i < 1024; ++i) {
        id = dgg->AddImage(dg1, last);
        EXPECT_EQ(id, 1024u + static_cast<std::uint32_t>(i));
        last = id;
    }
    // One above the largest id given out, 2047. The cluster of 1024 ids is now full, and the next
    // image gets 2 * 1024.
    EXPECT_EQ(dgg->MaxShapeId(), 2048u);
    id = dgg->AddImage(dg1, last);
    EXPECT_EQ(id, 2048u);
    EXPECT_EQ(dgg->ClusterCount(), 2u);
    // One more than the number of clusters.
    EXPECT_EQ(dgg->FIDclCount(), 3u);
    EXPECT_EQ(dgg->ShapesSaved(), 1025u);

    std::uint32_t dg2 = 0, first2 = 0;
    dgg->GetNewDgIdAndCluster(dg2, first2);
    EXPECT_EQ(dg2, 2u);
    // Clusters 1 and 2 belong to the first drawing, so this one starts at 3 * 1024.
    EXPECT_EQ(first2, 3072u);
    EXPECT_EQ(dgg->DwgSaved(), 2u);
    // A deleted drawing frees its clusters; the next drawing takes the first
    // free one, with an id one above the largest still in use.
    dgg->DestroyClusters(dg1);
    EXPECT_EQ(dgg->DwgSaved(), 1u);
    std::uint32_t dg3 = 0, first3 = 0;
    dgg->GetNewDgIdAndCluster(dg3, first3);
    EXPECT_EQ(dg3, 3u);
    EXPECT_EQ(first3, 1024u);
    // Adding clusters lengthens the data, and the size used for writing must keep step with it.
    EXPECT_EQ(dgg->TotalDataSize, static_cast<std::int32_t>(dgg->Data.size()));
}

TEST(TEscherClientAnchorRecord, AbsolutePositionsOfCorners) {
    testxls::TFakeSheet sheet;
    sheet.Cols[1] = 0;  // hidden
    // Column offsets are 1024ths of the column width: 512 of 1024 in a column of 2048 units is
    // 1024. The hidden column 1 adds nothing, so column 2 starts at 2048.
    EXPECT_EQ(AnchorColToX(sheet, 0, 512), 1024);
    EXPECT_EQ(AnchorColToX(sheet, 2, 0), 2048);
    // Offset 255 is the full height of row 3, which ends where four rows of 255 end.
    EXPECT_EQ(AnchorRowToY(sheet, 3, 255), 4 * 255);
    std::uint16_t c = 0, o = 0;
    // 3072 less the 2048 of column 0 and the 0 of column 1 leaves 1024, half of column 2, hence
    // offset 512.
    AnchorXToCol(sheet, 2048 + 1024, c, o);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(o, 512);
    // Beyond the last column: column 255 with an offset of at most 1024.
    AnchorXToCol(sheet, 255 * 2048 + 100000, c, o);
    EXPECT_EQ(c, 255);
    EXPECT_EQ(o, 1024);
    // 1000 twips below the end of the last row: clamped to the bottom edge of row 65535.
    AnchorYToRow(sheet, 65536 * 255 + 1000, c, o);
    EXPECT_EQ(c, 65535);
    EXPECT_EQ(o, 255);
    AnchorXToCol(sheet, -5, c, o);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(o, 0);
}

}  // namespace
}  // namespace qor
