// Chart series links follow rows, columns and sheet copies through the AI
// record cache of the chart's record list.
#include <gtest/gtest.h>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "spreadsheet/records/Chart.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"

namespace qor {
namespace {

using test::Hex;
using test::HexBytes;

// Builds the eight fixed bytes followed by the tokens. Bytes 6 and 7 hold the token length; only
// the low one is filled, so the tokens must stay below 256 bytes.
std::unique_ptr<TChartAIRecord> AI(const std::string& tokens) {
    const std::vector<std::uint8_t> t = HexBytes(tokens);
    TRecordData d = {0x01, 0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(t.size()), 0};
    d.insert(d.end(), t.begin(), t.end());
    return std::make_unique<TChartAIRecord>(xlr_ChartAI, d);
}

// Reads just as many bytes as the record's own length field states, starting behind the eight
// fixed bytes.
std::string Tokens(const TChartAIRecord& r) {
    return Hex(std::vector<std::uint8_t>(r.Data() + 8, r.Data() + 8 + r.FLen()));
}

TEST(ChartTest, TheCacheHoldsExactlyTheListsAIRecords) {
    TChartRecordList list;
    list.Add(std::make_unique<TBeginRecord>(xlr_ChartBEGIN, TRecordData{}));
    // Add returns the position of the new record, which is used to fetch a plain pointer; the list
    // keeps ownership.
    TChartAIRecord* first = static_cast<TChartAIRecord*>(list[list.Add(AI("3A 00 00 01 00 01 00"))]);
    list.Add(std::make_unique<TEndRecord>(xlr_ChartEND, TRecordData{}));
    TChartAIRecord* second = static_cast<TChartAIRecord*>(list[list.Add(AI(""))]);
    ASSERT_EQ(list.AICache().Count(), 2u);
    EXPECT_EQ(list.AICache()[0], first);
    EXPECT_EQ(list.AICache()[1], second);
    // The first two data bytes, 01 02, read as a little-endian word.
    EXPECT_EQ(first->Flags(), 0x0201);
    // Position 1 is the first AI record, behind BEGIN. The cache must drop its pointer together
    // with the record, or it would point at freed memory.
    list.Delete(1);
    ASSERT_EQ(list.AICache().Count(), 1u);
    EXPECT_EQ(list.AICache()[0], second);
    list.Clear();
    EXPECT_EQ(list.AICache().Count(), 0u);
}

TEST(ChartTest, SeriesLinksMoveLikeFormulasOnTheSameSheet) {
    TReferences refs;
    refs.AddSheet(2, 0, 0);
    TChartRecordList list;
    // The token names reference entry 0, rows 1 to 5 and column 0. Two rows inserted at row 3
    // leave the first row alone and move the last from 5 to 7.
    TChartAIRecord* link = static_cast<TChartAIRecord*>(list[list.Add(AI("3B 00 00 01 00 05 00 00 00 00 00"))]);
    TChartAIRecord* literal = static_cast<TChartAIRecord*>(list[list.Add(AI(""))]);
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 1;  // the chart sheet itself
    // The link carries an index into the reference table, not a sheet number, so the shifter needs
    // this lookup to see that it points at the sheet being changed.
    info.GetSheet = [&](std::uint16_t i) { return refs.GetSheet(i); };
    list.ArrangeInsertRowsAndCols(3, 2, 0, 0, info);
    // A formula on Sheet1 with the same area moves the same way.
    std::vector<std::uint8_t> formula = HexBytes("3B 00 00 01 00 05 00 00 00 00 00");
    ArrangeTokensInsertRowsAndCols(formula.data(), 0, 11, true, info, 3, 2, 0, 0, 0, 0);
    EXPECT_EQ(Tokens(*link), Hex(formula));
    EXPECT_EQ(Tokens(*link), "3B 00 00 01 00 07 00 00 00 00 00");
    EXPECT_EQ(literal->FLen(), 0);

    // Copies move absolute parts of a link as well.
    list.ArrangeCopyRowsAndCols(1, 0);
    EXPECT_EQ(Tokens(*link), "3B 00 00 02 00 08 00 00 00 00 00");

    // A copied chart sheet points its own references at the copy.
    TSheetInfo copy;
    copy.InsSheet = 1;
    copy.FormulaSheet = 0;
    copy.GetSheet = [&](std::uint16_t i) { return refs.GetSheet(i); };
    // Supplies the table entry for the new sheet. The link's index goes from 0 to 1 while its rows
    // stay 2 to 8.
    copy.SetSheet = [&](std::uint16_t s) { return refs.SetSheet(s); };
    list.ArrangeCopySheet(copy);
    EXPECT_EQ(Tokens(*link), "3B 01 00 02 00 08 00 00 00 00 00");
}

TEST(ChartTest, TokensTheShifterRefusesGiveTheChartMessage) {
    TChartRecordList list;
    // This reference has no sheet index, so the test can leave GetSheet unset.
    list.Add(AI("24 00 00 00 00"));
    list.Add(AI("18 00 00 00 00 00 00"));
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 0;
    try {
        // Records are shifted in list order without rollback: the first has moved from row 0 to 1
        // when token 0x18 of the second throws.
        list.ArrangeInsertRowsAndCols(0, 1, 0, 0, info);
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "Error in Chart formula. Token Id: 0x18");
    }
    // The record before the failing one stays moved.
    EXPECT_EQ(Tokens(*list.AICache()[0]), "24 01 00 00 00");

    // The length field claims nine token bytes but one follows, so the constructor already refuses
    // the record.
    TRecordData tooShort = {0, 0, 0, 0, 0, 0, 9, 0, 0x24};
    try {
        TChartAIRecord r(xlr_ChartAI, tooShort);
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "Record with ID 0x1051 is invalid");
    }
}

TEST(ChartTest, CopiesOfAIRecordsReadTheirOwnFields) {
    auto ai = AI("24 00 00 00 00");
    std::unique_ptr<TBaseRecord> copy = ai->CopyTo();
    auto* c = dynamic_cast<TChartAIRecord*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FLen(), 5);
    // Moving the copy must leave the source at row 0, which shows that the two do not share token
    // bytes.
    c->ArrangeCopyRowsAndCols(2, 0);
    EXPECT_EQ(Tokens(*c), "24 02 00 00 00");
    EXPECT_EQ(Tokens(*ai), "24 00 00 00 00");
}

}  // namespace
}  // namespace qor
