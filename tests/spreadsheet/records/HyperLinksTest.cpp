// Hyperlink records: properties written and read back, screen tips, bad
// lengths, and links following row edits.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/records/HyperLinks.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor {
namespace {

// Sets just the type and the text. The other fields keep their defaults, so a test fills in the
// ones it needs.
THyperLink Link(THyperLinkType t, std::u16string text) {
    THyperLink l;
    l.LinkType = t;
    l.Text = std::move(text);
    return l;
}

TEST(HyperLink, PropertiesRoundTrip) {
    THyperLink url = Link(THyperLinkType::hl_URL, u"http://example.com/x");
    url.Description = u"desc";
    url.TargetFrame = u"_blank";
    url.TextMark = u"part";
    url.Hint = u"hint";
    const std::vector<THyperLink> cases = {
        url,
        Link(THyperLinkType::hl_LocalFile, u"..\\..\\docs\\a.txt"),
        Link(THyperLinkType::hl_LocalFile, u"..\\Ελληνικά\\b.txt"),
        Link(THyperLinkType::hl_UNC, u"\\\\server\\share\\c.doc"),
        [] {
            THyperLink l = Link(THyperLinkType::hl_CurrentWorkbook, u"");
            // A link inside the workbook carries its target in TextMark and leaves Text empty.
            l.TextMark = u"Sheet2!B3";
            return l;
        }(),
    };
    for (const THyperLink& want : cases) {
        // The range is given as left, top, right, bottom, so {1, 2, 3, 4} starts at row 2 and ends
        // at column 3, as checked below.
        auto r = THLinkRecord::CreateNew(TXlsCellRange{1, 2, 3, 4}, want);
        // Saved and loaded again through the record's bytes.
        THLinkRecord loaded(xlr_HLINK, r->DataBytes());
        // The hint lives in a follower record and not in the link's own bytes. Without handing
        // over a copy, the first case would come back with an empty hint and compare unequal.
        if (r->Hint()) loaded.AdoptFollower(r->Hint()->CopyTo());
        EXPECT_EQ(loaded.GetProperties(), want) << Utf16ToUtf8(want.Text);
        EXPECT_EQ(loaded.FirstRow(), 2);
        EXPECT_EQ(loaded.LastCol(), 3);
    }
    // Two parent levels are stored as a count, the rest as the path.
    auto f = THLinkRecord::CreateNew(TXlsCellRange{}, cases[1]);
    // The flags are at offset 28, so the variable part starts at 32. The count of parent levels is
    // the word 16 bytes into it, and the two leading "..\" of this path give 2.
    EXPECT_EQ(GetWord(f->Data(), 32 + 16), 2);
}

TEST(HyperLink, ScreenTipAndFlagsWithAGuid) {
    THyperLink l = Link(THyperLinkType::hl_URL, u"http://a/");
    l.Hint = u"tip";
    auto r = THLinkRecord::CreateNew(TXlsCellRange{0, 5, 0, 5}, l);
    TXlsMemoryStream s;
    r->SaveToStream(s);
    // TotalSize covers the link and its tip, each with a 4-byte header, because saving the link
    // writes both.
    EXPECT_EQ(static_cast<std::int64_t>(s.Bytes().size()), r->TotalSize());
    const std::size_t tip = 4 + r->DataSize();
    EXPECT_EQ(GetWord(s.Bytes().data(), tip), xlr_HLINKTOOLTIP);
    // Past the tip's 4-byte header, a 2-byte word comes before the row.
    EXPECT_EQ(GetWord(s.Bytes().data(), tip + 4 + 2), 5);  // the tip's first row
    l.Hint.clear();
    // An empty hint drops the follower record, so the total falls back to one header plus the
    // link's data.
    r->SetProperties(l);
    EXPECT_EQ(r->Hint(), nullptr);
    EXPECT_EQ(r->TotalSize(), 4 + r->DataSize());

    TRecordData d = r->DataBytes();
    // Turning on bit 0x20 in the flags changes how the same bytes are read: the URL is no longer
    // reported, and the link comes back as a current-workbook link with empty text.
    SetCardinal(d.data(), 28, GetCardinal(d.data(), 28) | 0x20);
    THLinkRecord guid(xlr_HLINK, d);
    EXPECT_EQ(guid.GetProperties().LinkType, THyperLinkType::hl_CurrentWorkbook);
    EXPECT_EQ(guid.GetProperties().Text, u"");
}

TEST(HyperLink, LengthsPastTheRecordAreRefused) {
    THyperLink l = Link(THyperLinkType::hl_URL, u"http://example.com/");
    l.Description = u"d";
    auto r = THLinkRecord::CreateNew(TXlsCellRange{}, l);
    TRecordData d = r->DataBytes();
    SetCardinal(d.data(), 32, 0x7FFFFFFF);  // the description's count
    // Construction accepts the oversized count, since the lengths are checked when the properties
    // are read. The 20-byte record below fails earlier, in the constructor, as it ends before the
    // flags at offset 28.
    THLinkRecord bad(xlr_HLINK, d);
    EXPECT_THROW(bad.GetProperties(), Exception);
    EXPECT_THROW(THLinkRecord(xlr_HLINK, TRecordData(20, 0)), Exception);
}

TEST(HyperLink, CopyKeepsTheContinueChainsOfLinkAndTip) {
    using namespace testxls;
    THyperLink l = Link(THyperLinkType::hl_URL, u"http://example.com/");
    l.Hint = u"tip";
    auto made = THLinkRecord::CreateNew(TXlsCellRange{1, 2, 1, 2}, l);
    Written([&](TXlsStream& s) { made->SaveToStream(s); });  // sets the tip's bounds
    const Bytes link = Rec(xlr_HLINK, made->DataBytes());
    // Read after the save above, because saving fills in the tip's bounds. Bytes taken earlier
    // could differ from those that SaveAll writes later.
    const Bytes tip = Rec(xlr_HLINKTOOLTIP, made->Hint()->DataBytes());
    // A link followed by CONTINUE records, and a link whose tip has one.
    const std::vector<Bytes> cases = {Cat({link, Rec(xlr_CONTINUE, {}), Rec(xlr_CONTINUE, {9})}),
                                      Cat({link, Rec(xlr_CONTINUE, {1, 2, 3}), Rec(xlr_CONTINUE, {4})}),
                                      Cat({link, tip, Rec(xlr_CONTINUE, {4, 5})})};
    for (const Bytes& stored : cases) {
        // The 0x000A record ends the stream. Two records are expected because the tip and the
        // CONTINUE records hang on the link instead of standing in the list themselves.
        auto records = LoadAll(Cat({stored, Rec(0x000A, {})}));
        ASSERT_EQ(records.size(), 2u);
        records.pop_back();
        ASSERT_EQ(SaveAll(records), stored);
        // The original is erased once its copy is in the list, so the save below writes the copy
        // alone and shows that it owns its whole chain.
        records.push_back(records[0]->CopyTo());
        records.erase(records.begin());
        EXPECT_EQ(SaveAll(records), stored) << Hex(stored);
    }
}

TEST(HyperLink, ListFollowsRowEditsAndSavesSorted) {
    TSheetInfo info;
    // Both sheet indexes are the same, so the edits apply to the sheet that the links are on.
    info.InsSheet = info.FormulaSheet = 0;
    THLinkList list;
    auto add = [&](int r1, int r2, int c) {
        list.Add(THLinkRecord::CreateNew(TXlsCellRange{c, r1, c, r2}, Link(THyperLinkType::hl_URL, u"http://x/")));
    };
    add(7, 8, 0);
    add(2, 3, 1);
    add(20, 21, 2);
    // Copies rows 20-21 once to row 5, which inserts two rows there. Link 2-3 stays, 7-8 moves to
    // 9-10, 20-21 moves to 22-23, and the copy lands on 5-6.
    list.InsertAndCopyRange(TXlsCellRange{0, 20, 255, 21}, 5, 0, 1, 0, info);
    std::vector<std::array<int, 2>> rows;
    // Sorting first keeps the check independent of where the copied link was added in the list.
    list.Sort();
    for (std::size_t i = 0; i < list.Count(); ++i) rows.push_back({list[i]->FirstRow(), list[i]->LastRow()});
    EXPECT_EQ(rows, (std::vector<std::array<int, 2>>{{2, 3}, {5, 6}, {9, 10}, {22, 23}}));

    // Rows 9-10 hold one whole link, which goes. The link at 22-23 moves up two rows to 20-21.
    list.DeleteRange(TXlsCellRange{0, 9, 255, 10}, 1, 0, info);
    rows.clear();
    for (std::size_t i = 0; i < list.Count(); ++i) rows.push_back({list[i]->FirstRow(), list[i]->LastRow()});
    EXPECT_EQ(rows, (std::vector<std::array<int, 2>>{{2, 3}, {5, 6}, {20, 21}}));

    THLinkList unordered;
    unordered.Add(THLinkRecord::CreateNew(TXlsCellRange{5, 3, 5, 3}, Link(THyperLinkType::hl_URL, u"b")));
    unordered.Add(THLinkRecord::CreateNew(TXlsCellRange{1, 3, 1, 3}, Link(THyperLinkType::hl_URL, u"a")));
    TXlsMemoryStream s;
    // Both links are on row 3, so the column decides: the one in column 1 is written first
    // although it was added second.
    unordered.SaveToStream(s);
    EXPECT_EQ(GetWord(s.Bytes().data(), 4 + 4), 1);  // first column of the first link written
    EXPECT_EQ(static_cast<std::int64_t>(s.Bytes().size()), unordered.TotalSize());
    THLinkList edge;
    edge.Add(THLinkRecord::CreateNew(TXlsCellRange{0, 65535, 0, 65535}, Link(THyperLinkType::hl_URL, u"z")));
    // The link is already on the last row, 65535, so inserting one row above it would push it off
    // the sheet. That raises an error and does not clip the link.
    EXPECT_THROW(edge.InsertAndCopyRange(TXlsCellRange{0, 0, 255, 0}, 0, 0, 1, 0, info), Exception);
}

}  // namespace
}  // namespace qor
