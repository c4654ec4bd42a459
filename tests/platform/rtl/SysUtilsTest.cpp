/*
 * Pins down the exact results of the string, number, format, settings and file helpers. Much of it
 * is tables: a row holds an input and the expected text or value, and a loop runs the call and
 * prints the input on failure in many of them. Calls without explicit settings use the current
 * format settings, which start as the process default and can be replaced for one thread by
 * ScopedFormatSettings. The tables therefore expect a decimal point and a thousands comma unless a
 * test passes or installs other settings.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "platform/rtl/SysUtils.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

TEST(SysUtilsStrings, TrimDropsEveryControlCharacter) {
    // Trimming drops bytes up to 32 from both ends. 0x7F is above that, so it stops the trim and
    // protects the 0x1F and the space before it.
    EXPECT_EQ(Trim(" \t\r\n\x01 abc d\x1F \x7F\x1F"), "abc d\x1F \x7F");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \n"), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\xC3\xA9 "), "\xC3\xA9");  // bytes of a multibyte char are > 32
}

TEST(SysUtilsStrings, CaseAndComparison) {
    EXPECT_EQ(UpperCase("abc\xC3\xA9z"), "ABC\xC3\xA9Z");  // ASCII only
    EXPECT_EQ(LowerCase("ABC"), "abc");
    // The sharp s stays as it is, while the accented letters change. The literal is split because
    // the "e" would otherwise be read as a further hex digit of \x9F.
    EXPECT_EQ(AnsiUpperCase("stra\xC3\x9F"
                            "e \xC3\xA9t\xC3\xA9"),
              "STRA\xC3\x9F"
              "E \xC3\x89T\xC3\x89");
    EXPECT_EQ(AnsiLowerCase("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "abd"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    // 'A' is 65, '_' is 95 and 'a' is 97, so folding to lower case would turn this result around.
    EXPECT_LT(CompareText("A", "_"), 0);  // compared as upper case, like the platform
    EXPECT_EQ(AnsiCompareText("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"), 0);
    EXPECT_TRUE(SameText("Hello", "hELLO"));
    EXPECT_FALSE(SameText("Hello", "Hell"));
    EXPECT_TRUE(StartsText("he", "Hello"));
    EXPECT_TRUE(EndsText("LO", "Hello"));
    EXPECT_TRUE(ContainsText("Hello", "ELL"));
}

// The search goes left to right and never rescans what it has put in. "aaa" gives "ba" because the
// first two letters are used up together, and "xx" with x replaced by xx ends at four letters
// instead of growing forever. An empty search text leaves the input as it is.
TEST(SysUtilsStrings, StringReplaceFlags) {
    struct Case {
        const char *s, *from, *to;
        TReplaceFlags flags;
        const char* result;
    } cases[] = {
        {"a-b-c", "-", "+", 0, "a+b-c"},
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"aXbxc", "x", "_", rfReplaceAll, "aXb_c"},
        {"aXbxc", "x", "_", rfReplaceAll | rfIgnoreCase, "a_b_c"},
        {"aaa", "aa", "b", rfReplaceAll, "ba"},
        {"abc", "", "z", rfReplaceAll, "abc"},
        {"xx", "x", "xx", rfReplaceAll, "xxxx"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.result) << c.s;
}

TEST(SysUtilsStrings, PosCopyAndQuoting) {
    // Positions count from 1 and 0 means not found. The optional third argument is where the
    // search starts, and the result still counts from the start of the string.
    EXPECT_EQ(Pos("b", "abcb"), 2u);
    EXPECT_EQ(Pos("b", "abcb", 3), 4u);
    EXPECT_EQ(Pos("z", "abc"), 0u);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    // An index of 0 is taken as 1 and the count is kept whole, so two characters come back. A
    // count past the end is cut off, and an index past the end gives an empty string.
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 3), "cdef");
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
    // Quotes are removed only when they open and close the text; otherwise the input comes back
    // unchanged.
    EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
    EXPECT_EQ(AnsiDequotedStr("'unterminated", '\''), "'unterminated");
    EXPECT_EQ(AnsiDequotedStr("''", '\''), "");
}

TEST(SysUtilsNumbers, IntegerTextTable) {
    // Decimal text must fit the signed range, but hex text may fill all 32 bits, so $FFFFFFFF is
    // -1 while 2147483648 is refused. $100000000 needs a 33rd bit and fails. Spaces are accepted
    // before the number and not after it, and a sign or hex prefix without digits is no number.
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"-45", true, -45},
        {"+7", true, 7},
        {"  12", true, 12},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"12 ", false, 0},
        {"1.5", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 99;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            // The default is used for overflow as well as for text that is no number.
            EXPECT_EQ(StrToIntDef(c.text, -9), -9) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
    // Ten hex digits take 40 bits, too many for StrToInt but a plain positive value here.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFF"), 0xFFFFFFFFFFll);
}

TEST(SysUtilsNumbers, BadNumberTextRaisesWithMessage) {
    try {
        StrToInt("x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
    }
    try {
        // A number out of range raises with the same message as text that is no number at all.
        StrToInt("99999999999");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'99999999999' is not a valid integer value");
    }
    try {
        StrToFloat("1,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
    }
    EXPECT_THROW(StrToInt64("1e3"), EConvertError);
    // Overflow raises, while underflow does not: the table below turns 1e-400 into 0.
    EXPECT_THROW(StrToFloat("1e999"), EConvertError);
}

TEST(SysUtilsNumbers, FloatTextTable) {
    // Unlike integers, floats may have spaces on both sides. Digits may be missing before or after
    // the point but not on both sides, and an exponent mark needs digits. Thousands separators and
    // the words inf and nan are refused.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},  {" -2.25 ", true, -2.25}, {"+3", true, 3},     {".5", true, 0.5},   {"5.", true, 5},
        {"1e3", true, 1000}, {"1.5E-2", true, 0.015},  {"1e-400", true, 0}, {"", false, 0},      {".", false, 0},
        {"1e", false, 0},    {"1,000", false, 0},      {"abc", false, 0},   {"1.2.3", false, 0}, {"inf", false, 0},
        {"nan", false, 0},   {"--1", false, 0},        {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(StrToFloat("1,5", comma), 1.5);
    // The settings replace the decimal separator and do not add a second one, so the point is now
    // an error.
    EXPECT_THROW(StrToFloat("1.5", comma), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 7.5), 7.5);
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as about 0.30000000000000004
// and prints as 0.3. Exponent form starts at 1E15 for large values and is used at 1E-5 but not yet
// at 0.0001 for small ones. Negative zero loses its sign.
TEST(SysUtilsNumbers, FloatToStrShowsFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, "0.3"},
        {1e15, "1E15"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0, "0"},
        {-0.0, "0"},
        {-1.5, "-1.5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100, "100"},
        {1e100, "1E100"},
        {-1e-10, "-1E-10"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(1.25, comma), "1,25");
}

TEST(SysUtilsNumbers, FloatToStrFKinds) {
    EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57");
    EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 2), "1,234.57");
    // For ffExponent the two numbers are significant digits and minimum exponent digits: 1.2345
    // rounds to 1.235 and the exponent is padded to 03.
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2), "1.235E+03");
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "($1,234.50)");
    EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2), "$1,234.50");
    EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2), "1E20");   // more integer digits than the precision
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67.
    EXPECT_EQ(FloatToStrF(2.675, ffFixed, 15, 2), "2.68");  // rounds the 15-digit decimal form
    // The minus sign goes when the rounded digits are all zero.
    EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0.00");
}

// Semicolons split a picture into sections for positive, negative and zero values. The zero
// section is chosen after rounding, so 0.001 under "0.00" prints as "zero". An empty negative
// section falls back to the first one with a minus sign, as -3 shows, while a filled one must
// supply its own sign or brackets.
TEST(SysUtilsNumbers, FormatFloatPictures) {
    // A 0 forces a digit and a # shows one only where needed, so 0 under "#" is empty and 0.5
    // under "#.##" has no leading zero. Integer digits beyond the placeholders are kept: 12.5
    // under ".00" is "12.50". Literals may sit between digits, as 1234 under "00-00" shows, and a
    // percent sign is plain text that scales nothing. An empty picture gives the same text as
    // FloatToStr.
    struct Case {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 0.5, "0.50"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 0.125, "0.13"},
        {"#.##", 1, "1"},
        {"#.##", 0.5, ".5"},
        {"0.###", 1.5, "1.5"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0", 1234.5, "1235"},  // pictures round half away from zero, unlike Round
        {"0", 1235.5, "1236"},
        {"00-00", 1234, "12-34"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"0.00E-00", 0.0012345, "1.23E-03"},
        {"0.0e+0", 0, "0.0e+0"},
        {"\"$\"#,##0.00", 5, "$5.00"},
        {"'#'0", 5, "#5"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0.00;(0.00);\"zero\"", 0.001, "zero"},
        {"0.00;;\"zero\"", -3, "-3.00"},
        {"0;-0", -0.4, "-0"},
        {"0.00", -0.001, "0.00"},
        {".00", 12.5, "12.50"},
        {"", 0.1 + 0.2, "0.3"},
        {"#,##0", 999999.5, "1,000,000"},
        {"0%", 5, "5%"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
    TFormatSettings de;
    de.DecimalSeparator = ',';
    de.ThousandSeparator = '.';
    // The picture itself keeps ',' and '.' as its symbols whatever the settings; only the output
    // changes.
    EXPECT_EQ(FormatFloat("#,##0.00", -1234.5, de), "-1.234,50");
}

// Round sends ties to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Trunc cuts toward zero,
// so -1.7 gives -1. A value that has no int64_t result, such as 1e30 or NaN, raises.
TEST(SysUtilsNumbers, BankersRoundingAndTruncation) {
    struct Case {
        double value;
        int64_t rounded, truncated;
    } cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3},    {-2.5, -2, -2}, {-3.5, -4, -3}, {0.5, 0, 0},
        {1.5, 2, 1}, {2.4999, 2, 2}, {2.51, 3, 2},   {-0.5, 0, 0},   {-1.7, -2, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.value), c.rounded) << c.value;
        EXPECT_EQ(Trunc(c.value), c.truncated) << c.value;
    }
    EXPECT_THROW(Round(1e30), EInvalidOp);
    EXPECT_THROW(Trunc(std::nan("")), EInvalidOp);
    EXPECT_DOUBLE_EQ(Frac(-2.25), -0.25);
}

TEST(SysUtilsNumbers, IntToHexAndBool) {
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is a minimum. A negative number shows all the bits of its type, 8 digits for
    // 32 bits and 16 for 64.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToStr(-42), "-42");
    // The second argument asks for words; without it the result is a number, and StrToBool reads
    // both forms.
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false), "0");
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_THROW(StrToBool("maybe"), EConvertError);
}

TEST(SysUtilsFormat, DirectivesTable) {
    // Exists so that %p has an address to print. The address differs between runs, so only its
    // length is checked, two hex digits for each byte of a pointer.
    int n = 42;
    // The calls run while the table is built, so an unexpected exception ends the test before any
    // row is compared. An explicit index also moves the running one: after %0:s the plain %s takes
    // argument 1, "b". Width and precision of %s count characters, not bytes, so a two-byte letter
    // is padded or kept as one. A star takes its number from the arguments, ahead of the value.
    // The precision of %d pads with zeros after the sign.
    struct Case {
        std::string result, expected;
    } cases[] = {
        {Format("%2x", {10}), " A"},
        {Format("%x", {255}), "FF"},
        {Format("%.4x", {255}), "00FF"},
        {Format("%x", {-1}), "FFFFFFFF"},
        {Format("%x", {int64_t{-1}}), "FFFFFFFFFFFFFFFF"},
        {Format("%d", {-42}), "-42"},
        {Format("%5d|", {42}), "   42|"},
        {Format("%-5d|", {42}), "42   |"},
        {Format("%.4d", {-42}), "-0042"},
        {Format("%u", {-1}), "4294967295"},
        {Format("%u", {42u}), "42"},
        {Format("%s and %s", {"a", std::string("b")}), "a and b"},
        {Format("%.2s", {"abc"}), "ab"},
        {Format("%.1s", {"\xC3\xA9t\xC3\xA9"}), "\xC3\xA9"},
        {Format("%3s|", {"\xC3\xA9"}), "  \xC3\xA9|"},
        {Format("%s", {'c'}), "c"},
        {Format("%*d", {4, 7}), "   7"},
        {Format("%-*d|", {4, 7}), "7   |"},
        {Format("%.*f", {3, 1.0}), "1.000"},
        {Format("%1:s %0:s %s", {"a", "b", "c"}), "b a b"},
        {Format("100%%", {}), "100%"},
        {Format("%f", {1.005}), "1.01"},
        {Format("%.1f", {-0.04}), "0.0"},
        {Format("%8.2f|", {3.14159}), "    3.14|"},
        {Format("%g", {0.1 + 0.2}), "0.3"},
        {Format("%g", {1e15}), "1E15"},
        {Format("%.3g", {1234.5}), "1.23E3"},
        {Format("%e", {1000.0}), "1.00000000000000E+003"},
        {Format("%.3e", {-0.00012345}), "-1.23E-004"},
        {Format("%n", {1234567.891}), "1,234,567.89"},
        {Format("%.0n", {1234.5}), "1,235"},
        {Format("%m", {-5.0}), "($5.00)"},
        {Format("%D|%S|%X", {1, "s", 26}), "1|s|1A"},
        {Format("%p", {static_cast<const void*>(&n)}).size() == sizeof(void*) * 2 ? "ok" : "bad", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(SysUtilsFormat, SettingsReachFloatDirectives) {
    TFormatSettings de;
    de.DecimalSeparator = ',';
    de.ThousandSeparator = '.';
    de.CurrencyString = "EUR";
    // Puts the currency text after the amount with a space between, as in "2,00 EUR".
    de.CurrencyFormat = 3;
    EXPECT_EQ(Format("%.2f %n %m", {1.5, 1234.5, 2.0}, de), "1,50 1.234,50 2,00 EUR");
}

// Argument types are strict: an integer is not accepted for %f, nor a float for %d. The message
// quotes the whole format string and not just the directive at fault. An absurd width is refused
// instead of being padded out.
TEST(SysUtilsFormat, MismatchedOrMissingArgumentsRaise) {
    struct Case {
        const char* format;
        // Wrapped in a function so that the exception comes up inside the try block in the loop
        // and not while the table is being built.
        std::function<std::string()> call;
        const char* message;
    };
    const Case cases[] = {
        {"%d", [] { return Format("%d", {"x"}); }, "Format '%d' invalid or incompatible with argument"},
        {"%d", [] { return Format("%d", {1.5}); }, "Format '%d' invalid or incompatible with argument"},
        {"%f", [] { return Format("%f", {1}); }, "Format '%f' invalid or incompatible with argument"},
        {"%s", [] { return Format("%s", {3}); }, "Format '%s' invalid or incompatible with argument"},
        {"%x", [] { return Format("%x", {true}); }, "Format '%x' invalid or incompatible with argument"},
        {"%p", [] { return Format("%p", {3}); }, "Format '%p' invalid or incompatible with argument"},
        {"%d %d", [] { return Format("%d %d", {1}); }, "No argument for format '%d %d'"},
        {"%s", [] { return Format("%s", {}); }, "No argument for format '%s'"},
        {"%3:s", [] { return Format("%3:s", {"a"}); }, "No argument for format '%3:s'"},
        {"%q", [] { return Format("%q", {1}); }, "Format '%q' invalid or incompatible with argument"},
        {"abc%", [] { return Format("abc%", {1}); }, "Format 'abc%' invalid or incompatible with argument"},
        {"%*d",
         [] {
             return Format("%*d", {"w", 1});
         },
         "Format '%*d' invalid or incompatible with argument"},
        {"%99999999d", [] { return Format("%99999999d", {1}); },
         "Format '%99999999d' invalid or incompatible with argument"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure and goes on to the remaining rows, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.format << " did not raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(SysUtilsSettings, DefaultIsImmutableAndScopedCopyIsPerThread) {
    const TFormatSettings& def = DefaultFormatSettings();
    EXPECT_EQ(def.DecimalSeparator, '.');
    EXPECT_EQ(def.ThousandSeparator, ',');
    EXPECT_EQ(def.DateSeparator, '/');
    EXPECT_EQ(def.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(def.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(def.LongMonthNames[0], "January");
    EXPECT_EQ(def.ShortDayNames[0], "Sun");
    // Compares addresses: with no scope active, the current settings are the default object itself
    // and not a copy.
    EXPECT_EQ(&CurrentFormatSettings(), &def);

    TFormatSettings session = def;
    session.DecimalSeparator = ',';
    {
        ScopedFormatSettings scope(session);
        EXPECT_EQ(FloatToStr(1.5), "1,5");
        EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
        // Another thread still sees the process default.
        std::string other;
        std::thread t([&] { other = FloatToStr(1.5); });
        // The thread must be joined before other is read, as it writes that string by reference.
        t.join();
        EXPECT_EQ(other, "1.5");
        TFormatSettings nested = def;
        nested.DecimalSeparator = ';';
        {
            // Scopes nest: leaving the inner one brings back the outer settings, and leaving the
            // outer one brings back the default.
            ScopedFormatSettings inner(nested);
            EXPECT_EQ(FloatToStr(1.5), "1;5");
        }
        EXPECT_EQ(FloatToStr(1.5), "1,5");
    }
    EXPECT_EQ(FloatToStr(1.5), "1.5");
}

TEST(SysUtilsFiles, PathHelpers) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b"), "/a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b/"), "/a/b/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/b/"), "/a/b");
    EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
    // A backslash separates folders too, so names sent with Windows paths are cut correctly.
    EXPECT_EQ(ExtractFileName("C:\\dir\\pic.gif"), "pic.gif");
    EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(ExtractFilePath("c.txt"), "");
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(ExtractFileExt("/a/b.d/c.tar.gz"), ".gz");
    // Only the last path part is searched, so the dot in the folder "b.d" does not count.
    // ChangeFileExt below follows the same rule and appends the extension when there is none.
    EXPECT_EQ(ExtractFileExt("/a/b.d/c"), "");
    EXPECT_EQ(ChangeFileExt("/a/b.d/c.xls", ".csv"), "/a/b.d/c.csv");
    EXPECT_EQ(ChangeFileExt("/a/b.d/c", ".csv"), "/a/b.d/c.csv");
}

TEST(SysUtilsFiles, CreateCheckAndDelete) {
    const test::ScratchFolder root("qor-sysutils");
    std::string deep = root.File("x/y");
    EXPECT_FALSE(DirectoryExists(deep));
    // Creates the missing parent "x" as well as "y".
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    std::string file = deep + "/f.txt";
    EXPECT_FALSE(FileExists(file));
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the checks and the delete.
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(deep));  // a folder is not a file
    EXPECT_TRUE(DeleteFile(file));
    // Deleting a file that is gone reports false and does not raise.
    EXPECT_FALSE(DeleteFile(file));
}

}  // namespace
}  // namespace qor
