// Conditional-format rules move the references of their formulas.
#include <gtest/gtest.h>

#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/ConditionalFormats.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"

namespace qor {
namespace {

using test::Hex;
using test::HexBytes;

// A CF rule with a 4-byte formatting block and two formulas.
std::unique_ptr<TCFRecord> Rule(const std::string& f1, const std::string& f2) {
    // The two lengths go into bytes 2 and 4 with zero high bytes, so a formula must stay below 256
    // bytes. The formatting block lies between the six fixed bytes and the formulas.
    const std::vector<std::uint8_t> a = HexBytes(f1), b = HexBytes(f2);
    TRecordData d = {0x01, 0x05, static_cast<std::uint8_t>(a.size()), 0, static_cast<std::uint8_t>(b.size()), 0};
    d.insert(d.end(), {0xAA, 0xBB, 0xCC, 0xDD});
    d.insert(d.end(), a.begin(), a.end());
    d.insert(d.end(), b.begin(), b.end());
    return std::make_unique<TCFRecord>(xlr_CF, d);
}

TEST(CondFmtTest, RuleFormulasFollowInsertedRows) {
    TCFRecordList rules;
    // The first formula refers to row 9, which three rows inserted at row 2 move to 12 (0x0C). The
    // second is the constant 5 and must not change.
    rules.Add(Rule("44 09 00 00 C0", "1E 05 00"));
    // Row 1 lies above the insertion and stays; the empty second formula must be passed over.
    rules.Add(Rule("44 01 00 00 C0", ""));
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 0;
    rules.ArrangeInsertRowsAndCols(2, 3, 0, 0, info);
    const TCFRecord& r = *rules[0];
    EXPECT_EQ(r.CfType(), 1);
    EXPECT_EQ(r.Op(), 5);
    EXPECT_EQ(Hex(r.DataBytes()), "01 05 05 00 03 00 AA BB CC DD 44 0C 00 00 C0 1E 05 00");
    EXPECT_EQ(Hex(rules[1]->DataBytes()), "01 05 05 00 00 00 AA BB CC DD 44 01 00 00 C0");
    rules[0]->ArrangeCopyRowsAndCols(5, 5);  // rules do not move with copies
    EXPECT_EQ(Hex(r.DataBytes()), "01 05 05 00 03 00 AA BB CC DD 44 0C 00 00 C0 1E 05 00");
}

TEST(CondFmtTest, BrokenRulesAreRefused) {
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 0;
    // The first formula is valid, so the error shows that the second one is processed too.
    auto bad = Rule("1E 01 00", "18 00 00 00 00 00 00");
    try {
        bad->ArrangeInsertRowsAndCols(0, 1, 0, 0, info);
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "Bad Conditional format. Token Id: 0x18");
    }
    try {
        // The first formula claims nine bytes, but a single byte follows the six fixed ones.
        TCFRecord r(xlr_CF, TRecordData{0, 0, 9, 0, 0, 0, 1});
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "Record with ID 0x1b1 is invalid");
    }
}

}  // namespace
}  // namespace qor
