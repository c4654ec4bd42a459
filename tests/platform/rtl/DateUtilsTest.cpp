/*
 * Checks the date functions, which hold a moment as a floating-point number with whole days before
 * the point and the time of day after it. Encoding and decoding are tested against known serial
 * numbers first, then month arithmetic, formatting and parsing are tested with tables built on
 * them. Results that depend on today run under FixedClock, and those that depend on regional
 * settings pass a TFormatSettings or install one for a scope.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/DateUtils.h"

namespace qor {
namespace {

// Pins the clock for a test and puts the real one back afterwards.
class FixedClock {
public:
    // The moment is captured by value, so the clock function stays valid after the constructor
    // returns.
    explicit FixedClock(TDateTime at) {
        SetClock([at] { return at; });
    }
    // This returns to the real clock, not to one set before, so a FixedClock nested in another
    // would end the outer one's effect too.
    ~FixedClock() { ResetClock(); }
};

TEST(DateUtils, SerialNumbersOfKnownDates) {
    // Day 0 is 30 December 1899, and weekdays run from 1 for Sunday to 7 for Saturday. 1 March
    // 1900 is 61 because 1 January is 2, January adds 31 and February adds 28, as 1900 is not a
    // leap year.
    struct Case {
        int y, m, d;
        double serial;
        int dow;
    } cases[] = {
        {1899, 12, 30, 0, 7},   {1899, 12, 31, 1, 1},       {1900, 1, 1, 2, 2},     {1900, 3, 1, 61, 5},
        {1970, 1, 1, 25569, 5}, {2000, 2, 29, 36585, 3},    {2024, 1, 5, 45296, 6}, {1899, 12, 29, -1, 6},
        {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(DayOfWeek(c.serial), c.dow) << c.serial;
    }
}

TEST(DateUtils, CalendarRulesAndInvalidEncodings) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    // An impossible month gives zero days rather than an exception.
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
    TDateTime d;
    // The Try form reports a bad date by returning false where EncodeDate raises. Years run from 1
    // to 9999.
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, d));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, d));
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    int y, m, dd;
    DecodeDate(1e12, y, m, dd);  // far outside the calendar: zeros, no crash
    EXPECT_EQ(y, 0);
    // NaN compares false with any bound, so a simple check for being below or above the range
    // would not catch it.
    DecodeDate(std::nan(""), y, m, dd);
    EXPECT_EQ(y, 0);
}

TEST(DateUtils, TimeFractionAndEarlyDates) {
    TDateTime t = EncodeTime(6, 0, 0, 0);
    EXPECT_DOUBLE_EQ(t, 0.25);
    TDateTime v = EncodeDateTime(2024, 1, 5, 13, 45, 30, 250);
    int h, n, s, ms;
    DecodeTime(v, h, n, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(ms, 250);
    // Before 30 December 1899 the time follows the minus sign.
    TDateTime early = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    // Day -1 and a quarter of a day give -1.25; adding the time instead would give -0.75. Decoding
    // has to use the size of the fraction to get 6 o'clock on the 29th.
    EXPECT_DOUBLE_EQ(early, -1.25);
    EXPECT_EQ(DayOf(early), 29);
    EXPECT_EQ(HourOf(early), 6);
    // Just short of midnight rounds to the next day, not to 24:00.
    TDateTime late = 45296 + (MSecsPerDay - 0.2) / static_cast<double>(MSecsPerDay);
    // The value is 0.2 ms before the end of 5 January. Day and hour must round the same way, or
    // the result would be midnight at the start of the 5th, almost a day off.
    EXPECT_EQ(DayOf(late), 6);
    EXPECT_EQ(HourOf(late), 0);
    uint16_t yy, mm, dd;
    DecodeDate(v, yy, mm, dd);
    EXPECT_EQ(yy, 2024);
}

TEST(DateUtils, IncMonthClampsTheDay) {
    struct Case {
        int y, m, d, by, ey, em, ed;
    } cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},   {2023, 1, 31, 1, 2023, 2, 28},   {2024, 12, 15, 1, 2025, 1, 15},
        {2024, 1, 15, -1, 2023, 12, 15}, {2024, 3, 31, -13, 2023, 2, 28}, {2024, 5, 10, 24, 2026, 5, 10},
    };
    for (const auto& c : cases) {
        // The added half day checks that the time survives the move, hence hour 12 below. Going
        // back 13 months from 31 March 2024 lands in February 2023, where the day is cut to 28.
        TDateTime r = IncMonth(EncodeDate(c.y, c.m, c.d) + 0.5, c.by);
        EXPECT_EQ(YearOf(r), c.ey);
        EXPECT_EQ(MonthOf(r), c.em);
        EXPECT_EQ(DayOf(r), c.ed);
        EXPECT_EQ(HourOf(r), 12);
    }
    // One month after December 9999 lies outside the calendar, so it raises instead of wrapping.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateUtils, InjectableClock) {
    {
        FixedClock clock(EncodeDateTime(2024, 1, 5, 13, 45, 0, 0));
        EXPECT_EQ(Date(), EncodeDate(2024, 1, 5));
        // Taking the day number off a large serial loses some low bits of the fraction, so the
        // time is compared with a tolerance.
        EXPECT_NEAR(Time(), EncodeTime(13, 45, 0, 0), 1e-9);
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Now()), "2024-01-05 13:45");
    }
    // The real clock is back.
    EXPECT_GT(YearOf(Now()), 2000);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1700000000)), 1700000000);
}

TEST(DateUtils, FormatDateTimeTable) {
    const TDateTime v = EncodeDateTime(2024, 1, 5, 13, 7, 9, 42);    // a Friday
    const TDateTime am = EncodeDateTime(2024, 11, 25, 0, 30, 0, 0);  // a Monday
    // Repeating a letter changes the width or form: z gives 42 and zzz gives 042. An empty format
    // acts like "c", which leaves out the time when the value is exactly midnight.
    struct Case {
        const char* format;
        TDateTime value;
        const char* text;
    } cases[] = {
        {"dddd d mmmm yyyy hh:nn", v, "Friday 5 January 2024 13:07"},
        {"ddd dd mmm yy", v, "Fri 05 Jan 24"},
        {"d/m/yyyy", v, "5/1/2024"},
        {"h:n:s.z", v, "13:7:9.42"},
        {"hh:nn:ss.zzz", v, "13:07:09.042"},
        {"hh:mm", v, "13:07"},          // m after h is minutes
        {"hh:mm mmm", v, "13:07 Jan"},  // mmm is always the month
        {"mm/dd", v, "01/05"},
        {"h:nn am/pm", v, "1:07 pm"},
        {"h:nn AM/PM", am, "12:30 AM"},
        {"hh a/p", v, "01 p"},
        {"hh:nn ampm", am, "12:30 AM"},
        {"\"Day\" d 'of' mmmm", v, "Day 5 of January"},
        {"ddddd", v, "05/01/2024"},
        {"dddddd", v, "Friday, 5 January 2024"},
        {"c", v, "05/01/2024 13:07:09"},
        {"c", EncodeDate(2024, 1, 5), "05/01/2024"},
        {"t|tt", v, "13:07|13:07:09"},
        {"yyyy", EncodeDate(987, 6, 1), "0987"},
        {"", v, "05/01/2024 13:07:09"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, c.value), c.text) << c.format;
}

TEST(DateUtils, SettingsDriveFormattingAndParsing) {
    TFormatSettings us;
    // The slash and colon in a format stand for the configured separators, so with these settings
    // "m/d/yyyy" produces 1-5-2024 and "hh:nn" produces 13.07.
    us.ShortDateFormat = "m/d/yyyy";
    us.DateSeparator = '-';
    us.TimeSeparator = '.';
    us.LongMonthNames[0] = "Janvier";
    const TDateTime v = EncodeDateTime(2024, 1, 5, 13, 7, 9, 0);
    EXPECT_EQ(FormatDateTime("mmmm d/m hh:nn", v, us), "Janvier 5-1 13.07");
    EXPECT_EQ(DateToStr(v, us), "1-5-2024");
    EXPECT_EQ(StrToDate("1-5-2024", us), EncodeDate(2024, 1, 5));
    // Parsing expects the configured separator as well, so a real slash is refused here.
    EXPECT_THROW(StrToDate("1/5/2024", us), EConvertError);
    EXPECT_EQ(StrToDateTime("1-5-2024 13.07", us), EncodeDateTime(2024, 1, 5, 13, 7, 0, 0));
    {
        // Within this block, calls without a settings argument use these settings; the check after
        // it shows the former ones are back.
        ScopedFormatSettings scope(us);
        EXPECT_EQ(DateToStr(v), "1-5-2024");
    }
    EXPECT_EQ(DateToStr(v), "05/01/2024");
}

TEST(DateUtils, ParsingTable) {
    // A missing or two-digit year is completed from the current date, so the clock is fixed to
    // keep the expected years stable.
    FixedClock clock(EncodeDate(2024, 6, 1));
    struct Case {
        const char* text;
        bool ok;
        TDateTime value;
    } cases[] = {
        {"05/01/2024", true, EncodeDate(2024, 1, 5)},
        {" 5/1/2024 ", true, EncodeDate(2024, 1, 5)},
        {"5/1", true, EncodeDate(2024, 1, 5)},  // current year
        {"5/1/24", true, EncodeDate(2024, 1, 5)},
        {"5/1/80", true, EncodeDate(1980, 1, 5)},  // century window
        {"5/1/0024", true, EncodeDate(24, 1, 5)},  // four digits are taken as written
        {"29/2/2023", false, 0},
        {"31/4/2024", false, 0},
        {"abc", false, 0},
        {"5/1/2024x", false, 0},
        {"5//2024", false, 0},
        {"1/2/3/4", false, 0},
        {"", false, 0},
        {"5/1/20245", false, 0},
    };
    for (const auto& c : cases) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToDate(c.text, v), c.ok) << c.text;
        // The output is compared only on success; for refused text just the returned flag is
        // checked.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    try {
        StrToDate("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid date");
    }
    TFormatSettings ymd;
    ymd.ShortDateFormat = "yyyy/mm/dd";
    EXPECT_EQ(StrToDate("2024/01/05", ymd), EncodeDate(2024, 1, 5));
    // With no year, the two numbers follow the order of the format. Month comes first here, so
    // this is 5 January, where the day-first default would read 1 May.
    EXPECT_EQ(StrToDate("01/05", ymd), EncodeDate(2024, 1, 5));
}

TEST(DateUtils, MonthNamesInDates) {
    FixedClock clock(EncodeDate(2024, 6, 1));
    TFormatSettings named;
    named.ShortDateFormat = "dd-mmm-yyyy";
    named.DateSeparator = '-';
    // Short and full month names are accepted in any letter case, but a second name or extra
    // letters are refused. A valid name does not excuse a bad day, so 31 February still fails.
    struct Case {
        const char* text;
        bool ok;
        TDateTime value;
    } cases[] = {
        {"05-Jan-2024", true, EncodeDate(2024, 1, 5)},
        {"5-january-2024", true, EncodeDate(2024, 1, 5)},
        {"30-June-24", true, EncodeDate(2024, 6, 30)},
        {"Jun-30-2024", true, EncodeDate(2024, 6, 30)},  // a name is the month wherever it stands
        {"7-Mar", true, EncodeDate(2024, 3, 7)},
        {"05-Jan-Feb", false, 0},
        {"05-Janx-2024", false, 0},
        {"31-Feb-2024", false, 0},
    };
    for (const auto& c : cases) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToDate(c.text, v, named), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // A date written in the named format must be readable with the same settings.
    EXPECT_EQ(StrToDate(FormatDateTime(named.ShortDateFormat, EncodeDate(2023, 12, 25), named), named),
              EncodeDate(2023, 12, 25));
}

TEST(DateUtils, TimeAndDateTimeParsing) {
    // Digits after the point are a fraction of a second, so .5 is 500 ms. A lone hour counts as a
    // time only with an am or pm marker, 12 am is hour 0, and 13 with PM is refused as
    // contradictory.
    struct Case {
        const char* text;
        bool ok;
        TDateTime value;
    } cases[] = {
        {"13:07", true, EncodeTime(13, 7, 0, 0)},
        {"13:07:09", true, EncodeTime(13, 7, 9, 0)},
        {"13:07:09.5", true, EncodeTime(13, 7, 9, 500)},
        {"1:07 PM", true, EncodeTime(13, 7, 0, 0)},
        {"12:00 am", true, EncodeTime(0, 0, 0, 0)},
        {"12 pm", true, EncodeTime(12, 0, 0, 0)},
        {"24:00", false, 0},
        {"13:60", false, 0},
        {"13:07 PM", false, 0},
        {"13", false, 0},
        {"x", false, 0},
    };
    for (const auto& c : cases) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToTime(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(v, c.value, 1e-12) << c.text;
        }
    }
    EXPECT_NEAR(StrToDateTime("05/01/2024 13:07:09"), EncodeDateTime(2024, 1, 5, 13, 7, 9, 0), 1e-9);
    EXPECT_EQ(StrToDateTime("05/01/2024"), EncodeDate(2024, 1, 5));
    // A time alone is accepted and gives a value with day 0.
    EXPECT_NEAR(StrToDateTime("13:07"), EncodeTime(13, 7, 0, 0), 1e-12);
    EXPECT_THROW(StrToTime("25:00"), EConvertError);
    // A lone number after the date is not a time, so the whole text is refused rather than just
    // the date being kept.
    EXPECT_THROW(StrToDateTime("05/01/2024 99"), EConvertError);
    EXPECT_EQ(DateTimeToStr(StrToDateTime(DateTimeToStr(45296.5))), "05/01/2024 12:00:00");
    EXPECT_EQ(TimeToStr(0.75), "18:00:00");
}

}  // namespace
}  // namespace qor
