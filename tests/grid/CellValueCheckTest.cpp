// The one check of what a grid cell takes, apart from the grid: numbers as a
// whole (never their leading digits), dates that exist in the grid's order,
// spin bounds, and the message that quotes the refused text.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Common.h"
#include "grid/ValueCheck.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

TCellValueRules Rules(TCellValueKind kind, char decimalPoint = '.', bool monthFirst = false, int decimals = -1) {
    TCellValueRules r;
    r.Kind = kind;
    r.DecimalPoint = decimalPoint;
    r.MonthFirst = monthFirst;
    r.Decimals = decimals;
    return r;
}

TEST(CellValueCheck, EachKindTakesItsOwnTextsAndRefusesTheRestWithTheTextQuoted) {
    using K = TCellValueKind;
    struct Case {
        K kind;
        const char* text;
        const char* refusal;  // "" when taken
    } cases[] = {
        // Anything is text, and an empty value clears any cell.
        {K::Text, "99x1 <b>", ""},
        {K::Integer, "", ""},
        {K::Date, "", ""},
        // Whole integers: an optional minus when signed, nothing else.
        {K::Integer, "-12", ""},
        {K::Integer, "0", ""},
        {K::Integer, "99x1", "'99x1' is not a valid integer value"},
        {K::Integer, "-", "'-' is not a valid integer value"},
        {K::Integer, "5-", "'5-' is not a valid integer value"},
        {K::Integer, "+4", "'+4' is not a valid integer value"},
        {K::Integer, " 8", "' 8' is not a valid integer value"},
        {K::Integer, "1.5", "'1.5' is not a valid integer value"},
        {K::Integer, "99999999999999999999", "'99999999999999999999' is not a valid integer value"},
        {K::UnsignedInteger, "12", ""},
        {K::UnsignedInteger, "-5", "'-5' is not a valid unsigned integer value"},
        // Numbers: one decimal point (the grid's) after a digit.
        {K::Number, "-3.25", ""},
        {K::Number, "3.", ""},
        {K::Number, ".5", "'.5' is not a valid number"},
        {K::Number, "1.2.3", "'1.2.3' is not a valid number"},
        {K::Number, "1e5", "'1e5' is not a valid number"},
        {K::Number, "x", "'x' is not a valid number"},
        {K::UnsignedNumber, "-1", "'-1' is not a valid unsigned number"},
        // Dates that exist, day first.
        {K::Date, "29/2/2020", ""},
        {K::Date, "31/12/1999", ""},
        {K::Date, "31/02/2004", "'31/02/2004' is not a valid date"},
        {K::Date, "29/2/2021", "'29/2/2021' is not a valid date"},
        {K::Date, "1/13/2020", "'1/13/2020' is not a valid date"},
        {K::Date, "1/1/0", "'1/1/0' is not a valid date"},
        {K::Date, "1/1/2020x", "'1/1/2020x' is not a valid date"},
        {K::Date, "1-1-2020", "'1-1-2020' is not a valid date"},
        // A date field reads its stored form and the session's formats.
        {K::DateTime, "2024-02-29 10:30:00", ""},
        {K::DateTime, "2024-02-30", "'2024-02-30' is not a valid date and time"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellvalue::Refusal(c.text, Rules(c.kind)), c.refusal) << static_cast<int>(c.kind) << " " << c.text;
}

TEST(CellValueCheck, TheGridsDecimalPointDateOrderAndSpinBoundsApply) {
    EXPECT_EQ(cellvalue::Refusal("3,5", Rules(TCellValueKind::Number, ',')), "");
    EXPECT_EQ(cellvalue::Refusal("3.5", Rules(TCellValueKind::Number, ',')), "'3.5' is not a valid number");
    EXPECT_EQ(cellvalue::Refusal("2/29/2020", Rules(TCellValueKind::Date, '.', true)), "");
    EXPECT_EQ(cellvalue::Refusal("29/2/2020", Rules(TCellValueKind::Date, '.', true)),
              "'29/2/2020' is not a valid date");
    TCellValueRules spin = Rules(TCellValueKind::Integer);
    spin.Bounded = true;
    spin.Min = -5;
    spin.Max = 100;
    EXPECT_EQ(cellvalue::Refusal("100", spin), "");
    EXPECT_EQ(cellvalue::Refusal("-5", spin), "");
    EXPECT_EQ(cellvalue::Refusal("101", spin), "'101' is not between -5 and 100");
    EXPECT_EQ(cellvalue::Refusal("-6", spin), "'-6' is not between -5 and 100");
    // A number that takes 2 decimals at most.
    for (const char* taken : {"12", "1,5", "-0,25", "3,"})
        EXPECT_EQ(cellvalue::Refusal(taken, Rules(TCellValueKind::Number, ',', false, 2)), "") << taken;
    EXPECT_EQ(cellvalue::Refusal("0,125", Rules(TCellValueKind::Number, ',', false, 2)),
              "'0,125' has more than 2 decimals");
    // An empty text clears a cell, but for one that requires a value.
    EXPECT_EQ(cellvalue::Refusal("", spin), "");
    for (const TCellValueKind kind : {TCellValueKind::Integer, TCellValueKind::Text}) {
        TCellValueRules key = Rules(kind);
        key.Required = true;
        EXPECT_EQ(cellvalue::Refusal("", key), "a value is required");
        EXPECT_EQ(cellvalue::Refusal("7", key), "");
    }
    // A long pasted text is quoted in part.
    const std::string pasted(200, 'z');
    EXPECT_EQ(cellvalue::Refusal(pasted, Rules(TCellValueKind::Integer)),
              "'" + std::string(40, 'z') + "...' is not a valid integer value");
}

// The browser's check on leaving a cell (the grid's client script, run by
// node) gives the server's verdict word for word: whole numbers past 64 bits
// are refused there too, before a footer counts them.
TEST(CellValueCheck, TheClientScriptGivesTheServersVerdict) {
    using K = TCellValueKind;
    struct Case {
        K kind;
        const char* text;
        int decimals = -1;
    } cases[] = {
        {K::Integer, "-12"},
        {K::Integer, "99x1"},
        {K::Integer, "9223372036854775807"},
        {K::Integer, "9223372036854775808"},
        {K::Integer, "-9223372036854775808"},
        {K::Integer, "-9223372036854775809"},
        {K::Integer, "000000000000000000000012"},
        {K::UnsignedInteger, "99999999999999999999"},
        {K::UnsignedInteger, "12"},
        {K::UnsignedInteger, "-5"},
        {K::Number, "3x"},
        {K::Number, "-3.25"},
        {K::Number, "3."},
        {K::Number, "99999999999999999999"},
        {K::UnsignedNumber, "-1"},
        {K::Number, "-0.25", 2},
        {K::Number, "0.125", 2},
        {K::UnsignedNumber, "1.5", 0},
        {K::UnsignedNumber, "7.", 0},
        {K::Date, "31/02/2004"},
        {K::Date, "29/2/2020"},
    };
    std::string script = "var window = {}, document = {}, navigator = { appName: '', userAgent: '' };\n" +
                         LoadResourceText("IW_JS_QVOGRID") + "\nvar out = [];\n";
    std::string expected;
    for (const Case& c : cases) {
        const TCellValueRules rules = Rules(c.kind, '.', false, c.decimals);
        script += "out.push(GACheckValue({ colcheck: ['" + cellvalue::ClientName(rules) +
                  "'], decimalpoint: 46, datesep: '/' }, 0, '" + c.text + "'));\n";
        expected += cellvalue::Refusal(c.text, rules) + "\n";
    }
    script += "process.stdout.write(out.join('\\n') + '\\n');\n";
    EXPECT_EQ(test::RunNode(script), expected);
}

TEST(CellValueCheck, ParsedValuesAreTheWholeText) {
    int64_t i = 0;
    ASSERT_TRUE(cellvalue::TryInteger("-9223372036854775808", true, i));
    EXPECT_EQ(i, INT64_MIN);
    EXPECT_FALSE(cellvalue::TryInteger("-1", false, i));
    double d = 0;
    ASSERT_TRUE(cellvalue::TryNumber("-12,5", true, ',', d));
    EXPECT_DOUBLE_EQ(d, -12.5);
    int y = 0, m = 0, day = 0;
    ASSERT_TRUE(cellvalue::TryDate("3/4/2012", false, '/', y, m, day));
    EXPECT_EQ(y * 10000 + m * 100 + day, 20120403);
    ASSERT_TRUE(cellvalue::TryDate("3-4-2012", true, '-', y, m, day));
    EXPECT_EQ(y * 10000 + m * 100 + day, 20120304);
}

}  // namespace
}  // namespace qor
