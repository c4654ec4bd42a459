// Manual page breaks: adding, limits, row edits, records on load and save.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "spreadsheet/records/PageBreaks.h"

namespace qor {
namespace {

// Reads the lines in list order without sorting them, so the comparisons also check that the list
// stays ascending.
std::vector<int> BreakLines(const THPageBreakList& l) {
    std::vector<int> v;
    for (std::size_t i = 0; i < l.Count(); ++i) v.push_back(l[i].Line);
    return v;
}

TEST(PageBreaks, AddingTwiceChangesNothingAndTheLimitHolds) {
    THPageBreakList l;
    l.AddBreak(7);
    l.AddBreak(3);
    l.AddBreak(7);
    EXPECT_EQ(BreakLines(l), (std::vector<int>{3, 7}));
    EXPECT_EQ(l[0].First, 0);
    EXPECT_EQ(l[0].Last, 255);
    // The lines from 100 up are all new, so each call adds one break and the loop ends with the
    // list exactly full.
    for (int i = 0; l.Count() < MaxPageBreaks; ++i) l.AddBreak(100 + i);
    try {
        l.AddBreak(7);  // even where a break already is
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Too many manual Page breaks for this sheet");
    }
    EXPECT_EQ(l.Count(), MaxPageBreaks);
    TVPageBreakList v;
    v.AddBreak(4);
    // A column break spans rows 0 to 65535, where a row break spans columns 0 to 255.
    EXPECT_EQ(v[0].Last, 65535);
}

TEST(PageBreaks, RowEdits) {
    THPageBreakList l;
    for (int r : {9, 10, 14, 20}) l.AddBreak(r);
    l.DeleteLines(10, 5);
    EXPECT_EQ(BreakLines(l), (std::vector<int>{9, 15}));
    // A break on the insertion line itself moves too: 9 becomes 11.
    l.InsertLines(9, 2);
    EXPECT_EQ(BreakLines(l), (std::vector<int>{11, 17}));
    try {
        // The last break is at 17, and 17 + 65530 = 65547 is the number that the message reports.
        l.InsertLines(0, 65530);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Too many entries for this kind of record (65547 out of a maximum of 65535)");
    }
    TVPageBreakList v;
    v.AddBreak(200);
    // Columns end at 255, so moving 200 by 56 to 256 is one too far.
    EXPECT_THROW(v.InsertLines(0, 56), Exception);
}

TEST(PageBreaks, RecordsOnLoadAndSave) {
    THPageBreakList l;
    // Two breaks at the same row in one record: one is kept.
    TRecordData d = {2, 0, 5, 0, 0, 0, 255, 0, 5, 0, 0, 0, 255, 0};
    l.AddRecord(THPageBreakRecord(xlr_HPAGEBREAKS, d));
    EXPECT_EQ(BreakLines(l), (std::vector<int>{5}));
    l.AddBreak(50);
    l.AddBreak(500);
    TXlsMemoryStream s;
    // Row 500 is outside the range, so two breaks are written: a 4-byte header, a 2-byte count and
    // 2 * 6 bytes, 18 in all.
    l.SaveRangeToStream(s, TXlsCellRange{0, 0, 255, 100});
    ASSERT_EQ(s.Bytes().size(), 18u);
    EXPECT_EQ(GetWord(s.Bytes().data(), 0), xlr_HPAGEBREAKS);
    EXPECT_EQ(GetWord(s.Bytes().data(), 2), 14);
    EXPECT_EQ(GetWord(s.Bytes().data(), 4), 2);
    EXPECT_EQ(l.TotalRangeSize(TXlsCellRange{0, 0, 255, 100}), 18);
    EXPECT_EQ(l.TotalSize(), 6 + 6 * 3);
    // An empty list writes no record at all, so not even a header is counted.
    EXPECT_EQ(THPageBreakList().TotalSize(), 0);
    // A record shorter than its count is refused.
    EXPECT_THROW(l.AddRecord(THPageBreakRecord(xlr_HPAGEBREAKS, TRecordData{3, 0, 1, 0})), Exception);
}

}  // namespace
}  // namespace qor
