/*
 * Pins down the built-in function table and the conversions around it: finding a function by name,
 * the argument limits, return type and volatility of its rows, the class of each argument, and
 * numbers and error codes as formula text. The tests address rows by position, which is sound
 * because one of them checks that position and Index agree. They share no mutable state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Functions.h"

namespace qor {
namespace {

TEST(qvoiwXlsFormulaMessages, FunctionLookupByName) {
    struct Case {
        const char16_t* name;
        bool found;
        std::int32_t index;
    };
    // Lookup is case-sensitive: "Sum" is not found, and a placeholder row answers to its exact
    // spelling, so "NotAFunction53" gives 53 while the upper-case form fails.
    for (const Case& c :
         {Case{u"SUM", true, 4}, Case{u"ERROR.TYPE", true, 261}, Case{u"TRUE", true, 34}, Case{u"COUNT", true, 0},
          Case{u"VARA", true, 367}, Case{u"IF", true, 1}, Case{u"Sum", false, 0}, Case{u"NOTAFUNCTION53", false, 0},
          Case{u"NotAFunction53", true, 53}, Case{u"", false, 0}}) {
        // No row has the number -1, so a lookup that reports success without setting index fails
        // the comparison below. After a miss the value is not checked.
        std::int32_t index = -1;
        EXPECT_EQ(c.found, FindFunction(c.name, index)) << Utf16ToUtf8(c.name);
        if (c.found) {
            EXPECT_EQ(c.index, index) << Utf16ToUtf8(c.name);
        }
    }
}

TEST(qvoiwXlsFormulaMessages, TableRowsMatchTheirNumbers) {
    int placeholders = 0;
    for (std::int32_t i = 0; i < FunctionCount; ++i) {
        const TCellFunctionData& row = FuncNameArray[i];
        EXPECT_EQ(i, row.Index);
        if (std::u16string_view(row.Name).starts_with(u"NotAFunction")) {
            ++placeholders;
            // Placeholders fill the unused numbers, so that a function number can serve directly
            // as an array position; row 53 must be named NotAFunction53.
            EXPECT_EQ(u"NotAFunction" + Utf8ToUtf16(std::to_string(i)), row.Name);
            EXPECT_EQ(0, row.MaxArgCount);
            EXPECT_TRUE(row.ParamType.empty());
        } else {
            EXPECT_LE(row.MinArgCount, row.MaxArgCount);
            // Holds for functions without arguments too, such as PI.
            EXPECT_FALSE(row.ParamType.empty()) << i;
        }
    }
    // Catches a real function lost to a placeholder, or the reverse, which the checks per row
    // would accept.
    EXPECT_EQ(121, placeholders);
    EXPECT_EQ(u"NotAFunction255", std::u16string(FuncNameArray[UserFunctionIndex].Name));
    EXPECT_EQ(u"SUM", std::u16string(FuncNameArray[SumFunctionIndex].Name));

    struct Row {
        std::int32_t i;
        std::int32_t min, max;
        TFmReturnType ret;
        bool vol;
    };
    // Row 1, for example, is IF: two or three arguments, returning a reference, not volatile.
    for (const Row& r :
         {Row{1, 2, 3, fmRef, false}, Row{29, 2, 4, fmRef, false}, Row{49, 1, 4, fmArray, false},
          Row{63, 0, 0, fmValue, true}, Row{78, 3, 5, fmRef, true}, Row{148, 1, 2, fmRef, true},
          Row{221, 0, 0, fmValue, true}, Row{252, 2, 2, fmArray, false}, Row{358, 2, 30, fmValue, false}}) {
        EXPECT_EQ(r.min, FuncNameArray[r.i].MinArgCount) << r.i;
        EXPECT_EQ(r.max, FuncNameArray[r.i].MaxArgCount) << r.i;
        EXPECT_EQ(r.ret, FuncNameArray[r.i].ReturnType) << r.i;
        EXPECT_EQ(r.vol, FuncNameArray[r.i].Volatile) << r.i;
    }
    for (std::int32_t i : {53, 55, 79, 96, 110, 166, 200, 236, 268, 333, 348, 357})
        EXPECT_TRUE(std::u16string_view(FuncNameArray[i].Name).starts_with(u"NotAFunction")) << i;
}

TEST(qvoiwXlsFormulaMessages, ArgumentClasses) {
    const auto& IF = FuncNameArray[1];
    const auto& CHOOSE = FuncNameArray[100];
    const auto& SUM = FuncNameArray[4];
    const auto& PI = FuncNameArray[19];
    const auto& MMULT = FuncNameArray[165];
    EXPECT_EQ(fmValue, ParamClass(IF, 0));
    EXPECT_EQ(fmRef, ParamClass(IF, 1));
    EXPECT_EQ(fmRef, ParamClass(IF, 2));
    EXPECT_EQ(fmValue, ParamClass(CHOOSE, 0));
    // The class of the second argument carries on for the rest, up to the thirtieth.
    for (int i = 1; i < 30; ++i) EXPECT_EQ(fmRef, ParamClass(CHOOSE, i));
    for (int i = 0; i < 30; ++i) EXPECT_EQ(fmRef, ParamClass(SUM, i));
    // PI takes no arguments, yet asking for its first one gives a class instead of throwing.
    EXPECT_EQ(fmValue, ParamClass(PI, 0));
    EXPECT_EQ(fmArray, ParamClass(MMULT, 1));
    // The class occupies bits 5 and 6 of a token id and leaves the low five alone: 0x02 becomes
    // 0x22 as a reference and 0x42 as a value.
    EXPECT_EQ(0x40, TokenClassBits(fmValue));
    EXPECT_EQ(0x20, TokenClassBits(fmRef));
    EXPECT_EQ(0x60, TokenClassBits(fmArray));
    // A row made by hand, because an unknown class letter must raise an error.
    const TCellFunctionData bad{0, u"X", 1, 1, false, fmValue, "Q"};
    try {
        ParamClass(bad, 0);
        // FAIL returns from the test, so a call that does not throw cannot pass unnoticed.
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ("Brivant: Logical Error", e.Message());
    }
}

TEST(qvoiwXlsFormulaMessages, NumbersInFormulaText) {
    struct Case {
        double v;
        const char16_t* text;
    };
    // The cases sit on both sides of the switch to exponents: fifteen digits stay plain and 1e15
    // does not, 0.0001 stays plain and 0.00001 does not. Exponents carry no plus sign or leading
    // zero, and 0.1 + 0.2 keeps all seventeen digits it needs to read back as the same double.
    for (const Case& c : {Case{0.5, u"0.5"}, Case{2500, u"2500"}, Case{-1.25, u"-1.25"}, Case{0, u"0"},
                          Case{1e15, u"1E15"}, Case{123456789012345.0, u"123456789012345"}, Case{0.00001, u"1E-5"},
                          Case{0.0001, u"0.0001"}, Case{1.5e-7, u"1.5E-7"}, Case{0.1 + 0.2, u"0.30000000000000004"},
                          Case{1.0 / 3, u"0.3333333333333333"}, Case{-2e100, u"-2E100"}})
        EXPECT_EQ(std::u16string(c.text), FormulaFloatToText(c.v)) << c.v;
    EXPECT_DOUBLE_EQ(2500, FormulaTextToFloat(u"2.5E3"));
    EXPECT_DOUBLE_EQ(0.5, FormulaTextToFloat(u"0.5"));
    try {
        // The decimal separator is a point, and a comma is refused, not cut off after the 1.
        FormulaTextToFloat(u"1,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ("'1,5' is not a valid floating point value", e.Message());
    }
}

TEST(qvoiwXlsFormulaMessages, ErrorLiterals) {
    struct Case {
        std::uint8_t code;
        const char16_t* text;
    };
    for (const Case& c : {Case{0x00, u"#NULL!"}, Case{0x07, u"#DIV/0!"}, Case{0x0F, u"#VALUE!"}, Case{0x17, u"#REF!"},
                          Case{0x1D, u"#NAME?"}, Case{0x24, u"#NUM!"}, Case{0x2A, u"#N/A"}}) {
        EXPECT_EQ(std::u16string(c.text), FormulaErrorText(c.code));
        // 0xFF is none of the codes listed, so an output left unset shows up.
        std::uint8_t code = 0xFF;
        EXPECT_TRUE(FormulaErrorCode(c.text, code));
        EXPECT_EQ(c.code, code);
    }
    // An unknown code gives a fallback text and does not throw.
    EXPECT_EQ(u"#BRIVANT_UNKNOWN", FormulaErrorText(0x99));
    std::uint8_t code = 0;
    // Error literals are matched by case as well.
    EXPECT_FALSE(FormulaErrorCode(u"#n/a", code));
}

}  // namespace
}  // namespace qor
