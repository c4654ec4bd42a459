/*
 * Checks date arithmetic and date text reading without any control or page. Month lengths, month
 * steps and part parsing run as tables, where a new rule is a new row. Splitting yields text
 * pieces, parsing turns a piece into a number, and the checked constructor turns three numbers
 * into a date or raises a conversion error. The last group covers the name lists, which read the
 * format settings in force at the time of the call.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "controls/input/DateParts.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace qor {
namespace {

// A year divisible by 100 is a leap year only when 400 divides it too, so 1900 and 2100 give 28
// while 2000 and 2400 give 29. A month outside 1 to 12 gives 0 days.
TEST(DateParts, DaysOfMonthFollowsTheGregorianLeapRules) {
    const struct {
        int month, year, days;
    } cases[] = {
        {1, 2011, 31}, {4, 2011, 30}, {12, 2011, 31}, {2, 2011, 28}, {2, 2008, 29}, {2, 1900, 28}, {2, 2000, 29},
        {2, 2100, 28}, {2, 2400, 29}, {2, 4, 29},     {0, 2008, 0},  {13, 2008, 0}, {-1, 2008, 0}, {9, 9999, 30},
    };
    for (const auto& c : cases) EXPECT_EQ(DaysOfMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// The step may span several years: 3/2012 less 27 months goes back two years to 3/2010, then three
// months to 12/2009. The year has no lower bound here, as 1/1 less one month gives year 0.
TEST(DateParts, StepMonthWrapsTheYearBothWays) {
    const struct {
        int month, year, step, month2, year2;
    } cases[] = {
        {12, 2011, 1, 1, 2012},   {1, 2012, -1, 12, 2011}, {6, 2012, 12, 6, 2013},  {6, 2012, -12, 6, 2011},
        {3, 2012, -27, 12, 2009}, {1, 1, -1, 12, 0},       {11, 2012, 1, 12, 2012},
    };
    for (const auto& c : cases) {
        int m = c.month, y = c.year;
        StepMonth(m, y, c.step);
        EXPECT_EQ(m, c.month2) << c.month << "/" << c.year << " " << c.step;
        EXPECT_EQ(y, c.year2) << c.month << "/" << c.year << " " << c.step;
    }
}

TEST(DateParts, ShiftingKeepsTheDayWhenTheTargetMonthHasIt) {
    EXPECT_EQ(ShiftMonth(1, EncodeDate(2011, 12, 15)), EncodeDate(2012, 1, 15));
    EXPECT_EQ(ShiftMonth(-1, EncodeDate(2012, 1, 31)), EncodeDate(2011, 12, 31));
    // 31 July two months on: September has no 31st.
    EXPECT_EQ(ShiftMonth(2, EncodeDate(2012, 7, 31)), EncodeDate(2012, 9, 30));
    EXPECT_EQ(ShiftMonth(1, EncodeDate(2008, 1, 31)), EncodeDate(2008, 2, 29));
    EXPECT_EQ(ShiftYear(1, EncodeDate(2008, 2, 29)), EncodeDate(2009, 2, 28));
    EXPECT_EQ(ShiftYear(-4, EncodeDate(2008, 2, 29)), EncodeDate(2004, 2, 29));
    // The time of day stays.
    EXPECT_DOUBLE_EQ(ShiftMonth(1, EncodeDate(2012, 3, 5) + 0.25), EncodeDate(2012, 4, 5) + 0.25);
    // The arguments run day, month, year. A day too small is raised to 1, just as one too large
    // drops to the month's last day.
    EXPECT_EQ(ClampDay(31, 9, 2012), 30);
    EXPECT_EQ(ClampDay(0, 9, 2012), 1);
    EXPECT_EQ(ClampDay(29, 2, 2009), 28);
}

// Only plain ASCII digits count: no sign, blank, hex prefix, exponent or decimal point. Leading
// zeros are allowed, and 99999 passes where 100000 does not.
TEST(DateParts, PartsAreWholeNumbersOfFewDigits) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},       {"7", true, 7},     {"007", true, 7},  {"99999", true, 99999}, {"", false, 0},
        {"100000", false, 0}, {"+7", false, 0},   {"-7", false, 0},  {" 7", false, 0},       {"7 ", false, 0},
        {"7a", false, 0},     {"0x1F", false, 0}, {"1e3", false, 0}, {"\xd9\xa3", false, 0}, {"3.0", false, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1, which no row expects, exposes a success that never wrote its result.
        // After a failure the value is not checked.
        int v = -1;
        EXPECT_EQ(TryParseDatePart(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DateParts, SplitCutsAtTheFirstTwoSeparators) {
    // The pieces are views that own no characters, so the text they were cut from must outlive
    // them.
    std::array<std::string_view, 3> p;
    ASSERT_TRUE(SplitDateText("5.3.12", '.', p));
    EXPECT_EQ(p[0], "5");
    EXPECT_EQ(p[1], "3");
    EXPECT_EQ(p[2], "12");
    ASSERT_TRUE(SplitDateText("1/2/3/4", '/', p));
    // Further separators stay in the third piece, where digit parsing then rejects them.
    EXPECT_EQ(p[2], "3/4");
    ASSERT_TRUE(SplitDateText("//", '/', p));
    EXPECT_EQ(p[0], "");
    EXPECT_EQ(p[2], "");
    EXPECT_FALSE(SplitDateText("5/2011", '/', p));
    EXPECT_FALSE(SplitDateText("5.3.2012", '/', p));
    EXPECT_FALSE(SplitDateText("", '/', p));
}

TEST(DateParts, CheckedDateTakesOnlyDaysThatExist) {
    EXPECT_EQ(CheckedDate(2008, 2, 29, "x"), EncodeDate(2008, 2, 29));
    EXPECT_EQ(CheckedDate(1, 1, 1, "x"), EncodeDate(1, 1, 1));
    EXPECT_EQ(CheckedDate(9999, 12, 31, "x"), EncodeDate(9999, 12, 31));
    const struct {
        int y, m, d;
    } bad[] = {{2008, 0, 1}, {2008, 13, 1}, {2008, 1, 0}, {2009, 2, 29}, {2012, 4, 31}, {0, 1, 1}, {10000, 1, 1}};
    for (const auto& b : bad) EXPECT_FALSE(IsValidDateParts(b.y, b.m, b.d)) << b.y << "-" << b.m << "-" << b.d;
    try {
        // The message quotes the text argument and not the numbers, so the two differ here.
        CheckedDate(2009, 2, 31, "31/1/2009");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'31/1/2009' is not a valid date");
    }
    // A long forged text is shown shortened.
    try {
        RaiseInvalidDate(std::string(10240, '9'));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + std::string(40, '9') + "...' is not a valid date");
    }
}

TEST(DateParts, DefaultNamesComeFromTheCurrentFormatSettings) {
    TStringList days, months;
    CompleteDayNames(days);
    CompleteMonthNames(months);
    ASSERT_EQ(days.Count(), 7);
    ASSERT_EQ(months.Count(), 12);
    EXPECT_EQ(days[0], "Sun");
    EXPECT_EQ(days[6], "Sat");
    EXPECT_EQ(months[0], "January");
    EXPECT_EQ(months[11], "December");
    // Long enough lists stay as they are.
    CompleteDayNames(days);
    CompleteMonthNames(months);
    EXPECT_EQ(days.Count(), 7);
    EXPECT_EQ(months.Count(), 12);

    TFormatSettings german = DefaultFormatSettings();
    german.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    german.LongMonthNames[2] = "März";
    ScopedFormatSettings scope(german);
    // Defaults are appended as a whole set, not used to fill gaps: 3 names plus 7 make 10, with
    // the first default at index 3.
    TStringList short3{"A", "B", "C"};
    CompleteDayNames(short3);
    ASSERT_EQ(short3.Count(), 10);
    EXPECT_EQ(short3[3], "So");
    TStringList m;
    AddDefaultMonthNames(m);
    EXPECT_EQ(m[2], "März");
}

}  // namespace
}  // namespace qor
