/*
 * Checks the helpers that turn engine values into text and back: column letters, error messages,
 * numbers, dates, file paths and cell ranges. Most tests run a table of inputs through one
 * function and print the input when a case fails. The tests share no state: those that need format
 * settings build their own, and the file lookup test works in its own scratch folder. The date
 * tests depend on two scales, the date values made by EncodeDate and the serials stored in a file,
 * which differ only for early 1900 or under the 1904 calendar.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/BaseRecord.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

// Letters count in base 26 without a zero digit, so the width grows right after Z and ZZ: 26 is Z
// and 27 is AA, 702 (26 * 26 + 26) is ZZ and 703 is AAA. 256 is 9 * 26 + 22, hence IV. Zero and
// negative columns give an empty text and no error.
TEST(qvoiwUBrvMessages, ColumnLetters) {
    struct Case {
        std::int32_t col;
        const char16_t* letters;
    };
    for (const Case& c : {Case{1, u"A"}, Case{26, u"Z"}, Case{27, u"AA"}, Case{52, u"AZ"}, Case{53, u"BA"},
                          Case{256, u"IV"}, Case{702, u"ZZ"}, Case{703, u"AAA"}, Case{0, u""}, Case{-3, u""}})
        EXPECT_EQ(std::u16string(c.letters), ColumnIndexToLetters(c.col)) << c.col;
}

TEST(qvoiwUBrvMessages, MessagesAreFormattedWithTheirArguments) {
    EXPECT_EQ("Sheet number \"7\" invalid. Must be between 1 and 3", FormatMessage(ErrInvalidSheetNo, 7, 1, 3));
    // The token is padded to two places with a blank, not a zero, so 5 reads "0x 5" while 0x3B
    // fills both places.
    EXPECT_EQ("Error reading formula, Token Id: 0x 5 is not supported", FormatMessage(ErrBadToken, 5));
    EXPECT_EQ("Error reading formula, Token Id: 0x3b is not supported", FormatMessage(ErrBadToken, 0x3B));
    EXPECT_EQ("Record with ID 0xffff is invalid", FormatMessage(ErrInvalidRecordId, 0xFFFF));
    // A UTF-16 argument is converted to UTF-8 within the message.
    EXPECT_EQ("Sheet name already exists: F\xC3\xBC\xE2\x82\xAC",
              FormatMessage(ErrDuplicatedSheetName, u"F\u00FC\u20AC"));
    EXPECT_EQ("100% ok x", FormatMessage("100%% ok %s", "x"));
    // Missing or mistyped arguments never read beyond the list.
    EXPECT_EQ("Invalid Row (?)", FormatMessage(ErrInvalidRow));
    // An argument of the wrong kind is treated like a missing one: text where a number belongs
    // prints as "?".
    EXPECT_EQ("Invalid Row (?)", FormatMessage(ErrInvalidRow, "x"));
    try {
        RaiseExcel(ErrMissingRow, 12);
    } catch (const Exception& e) {  // the engine's errors are the system's exceptions
        EXPECT_EQ("Missing ROW Record for row 12", e.Message());
    }
}

// The decimal sign is a point whatever the user's settings. Blanks around the number and a leading
// plus are accepted. The whole text must be a plain number: a comma, an inner blank, trailing
// letters, "inf", an empty text or a digit outside ASCII (U+0661 is the Arabic-Indic one) is
// refused.
TEST(qvoiwUBrvMessages, InvariantFloatParsing) {
    struct Case {
        const char16_t* text;
        bool ok;
        double value;
    };
    for (const Case& c : {Case{u"2.5", true, 2.5}, Case{u" -1e3 ", true, -1000}, Case{u"+.5", true, 0.5},
                          Case{u"2,5", false, 0}, Case{u"", false, 0}, Case{u"inf", false, 0}, Case{u"1.5x", false, 0},
                          Case{u"1 000", false, 0}, Case{u"\u0661", false, 0}}) {
        double v = 0;
        EXPECT_EQ(c.ok, ParseInvariantFloat(c.text, v)) << Utf16ToUtf8(c.text);
        // The value is compared only after success; nothing is required of it when parsing fails.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(c.value, v);
        }
    }
}

TEST(qvoiwUBrvMessages, CaseAndQuoteAwareText) {
    EXPECT_EQ(u"SHEET \u00C9T\u00C9 \u0416", UpperCaseWide(u"sheet \u00E9t\u00E9 \u0436"));
    // Positions count from 1, so "bc" stands at 2 in "abcd". At 4 only one character is left for
    // "cd", and 0 lies before the text; both give false and must not read outside the string.
    EXPECT_TRUE(MatchesAt(u"bc", u"abcd", 2));
    EXPECT_FALSE(MatchesAt(u"bc", u"abcd", 1));
    EXPECT_FALSE(MatchesAt(u"cd", u"abcd", 4));
    EXPECT_FALSE(MatchesAt(u"x", u"abcd", 0));
    // The search ignores case, so "ampm" and "AmPm" are both replaced, while the quoted AMPM is
    // literal text and stays.
    EXPECT_EQ(u"h:mm AM/PM \"AMPM\" AM/PM", ReplaceOutsideQuotes(u"h:mm ampm \"AMPM\" AmPm", u"AMPM", u"AM/PM"));
    // An empty search text would match everywhere, so the source comes back unchanged.
    EXPECT_EQ(u"abc", ReplaceOutsideQuotes(u"abc", u"", u"x"));
}

TEST(qvoiwUBrvMessages, LocateFile) {
    namespace fs = std::filesystem;
    const test::ScratchFolder scratch("qor-locate");
    const fs::path& dir = scratch.Dir();
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the first lookup.
    std::ofstream(dir / "book.xls") << "x";
    const std::string abs = (dir / "book.xls").string();
    // Drive letters and backslash roots are recognised by their form alone; the paths needn't
    // exist.
    EXPECT_TRUE(HasDriveOrRoot("C:\\x"));
    EXPECT_TRUE(HasDriveOrRoot("\\x"));
    EXPECT_FALSE(HasDriveOrRoot("x\\y"));
    // LocateFile takes a folder and a file name. A full path is found with an empty folder, blanks
    // around the folder are dropped, and a trailing slash is not doubled.
    EXPECT_EQ(abs, LocateFile("", abs));
    EXPECT_EQ(abs, LocateFile("  " + dir.string() + "  ", "book.xls"));
    EXPECT_EQ(abs, LocateFile(dir.string() + "/", "book.xls"));
    try {
        LocateFile(dir.string(), "none.xls");
        FAIL();
    } catch (const EExcelException& e) {
        // The error names the joined path that was looked for, with "/" between folder and name.
        EXPECT_EQ("Can't find the file \"" + dir.string() + "/none.xls\"", e.Message());
    }
    EXPECT_THROW(LocateFile("", "no-such-file-beside-the-program.xls"), EExcelException);
}

TEST(qvoiwUBrvMessages, DatesAndTimesInText) {
    TFormatSettings fs;  // dd/mm/yyyy, hh:nn
    // The "ampm" marker comes out as "AM/PM" in the returned format, which is why the expected
    // formats below differ from this setting.
    fs.ShortTimeFormat = "h:nn ampm";
    struct Case {
        const char16_t* text;
        bool ok, date, time;
        const char16_t* format;
        double value;
    };
    // A date with a time is the sum of whole days and a fraction of a day: 10:30 is 10.5 / 24 =
    // 0.4375, so 25/12/2024 10:30 is 45651.4375. Dates that don't exist, such as 31/02/2024 or
    // month 13, are refused and not rolled over into the next month.
    const double xmas = EncodeDate(2024, 12, 25);
    for (const Case& c : {
             Case{u"10:30", true, false, true, u"h:nn AM/PM", EncodeTime(10, 30, 0, 0)},
             Case{u"25/12/2024", true, true, false, u"dd/mm/yyyy", xmas},
             Case{u" 25/12/2024 10:30 ", true, true, true, u"dd/mm/yyyy h:nn AM/PM", xmas + EncodeTime(10, 30, 0, 0)},
             // Only the settings' date separator makes a date (and the
             // international year-first form).
             Case{u"25-12-2024", false, false, false, u"", 0},
             Case{u"25.12.2024", false, false, false, u"", 0},
             Case{u"1.2.3", false, false, false, u"", 0},
             Case{u"10.1.5", false, false, false, u"", 0},
             Case{u"7.8.99", false, false, false, u"", 0},
             Case{u"7/8/99", true, true, false, u"dd/mm/yyyy", EncodeDate(1999, 8, 7)},
             // Year first, whatever the settings' order.
             Case{u"2000-01-08", true, true, false, u"dd/mm/yyyy", EncodeDate(2000, 1, 8)},
             Case{u"2000-01-08 10:30", true, true, true, u"dd/mm/yyyy h:nn AM/PM",
                  EncodeDate(2000, 1, 8) + EncodeTime(10, 30, 0, 0)},
             Case{u"2024/12/25 10:30", true, true, true, u"dd/mm/yyyy h:nn AM/PM", xmas + EncodeTime(10, 30, 0, 0)},
             Case{u"2000.1.8", false, false, false, u"", 0},
             Case{u"2000-1-8", false, false, false, u"", 0},
             Case{u"2000-01-08x", false, false, false, u"", 0},
             Case{u"2000-13-08", false, false, false, u"", 0},
             Case{u"31/02/2024", false, false, false, u"", 0},
             Case{u"0/1/2024", false, false, false, u"", 0},
             Case{u"1/2/3/4", false, false, false, u"", 0},
             Case{u"2000-02-30", false, false, false, u"", 0},
             Case{u"1.5", false, false, false, u"", 0},
             Case{u"hello", false, false, false, u"", 0},
             Case{u"12", false, false, false, u"", 0},
             Case{u"", false, false, false, u"", 0},
         }) {
        // The outputs start with values that no accepted case expects in full, so a success that
        // leaves them unset is noticed. With d and t both true, a text holding only a date must
        // clear t, and one holding only a time must clear d.
        double v = -1;
        std::u16string fmt = u"unchanged";
        bool d = true, t = true;
        // The two empty texts are the caller's date and time formats; when they are empty the
        // formats come from the settings.
        const bool ok = TryParseDateTimeText(c.text, v, fmt, d, t, u"", u"", fs);
        EXPECT_EQ(c.ok, ok) << Utf16ToUtf8(c.text);
        if (ok) {
            EXPECT_EQ(c.date, d) << Utf16ToUtf8(c.text);
            EXPECT_EQ(c.time, t) << Utf16ToUtf8(c.text);
            EXPECT_EQ(std::u16string(c.format), fmt) << Utf16ToUtf8(c.text);
            EXPECT_NEAR(c.value, v, 1e-9) << Utf16ToUtf8(c.text);
        }
    }
    // Formats given by the caller; "AMPM" inside quotes stays.
    double v;
    std::u16string fmt;
    bool d, t;
    // The caller's formats replace those of the settings in the result, joined by one blank.
    // ASSERT stops the test on failure, because fmt would then mean nothing.
    ASSERT_TRUE(TryParseDateTimeText(u"1/2/2003 4:05", v, fmt, d, t, u"yyyy-mm-dd", u"h:mm ampm \"AMPM\"", fs));
    EXPECT_EQ(u"yyyy-mm-dd h:mm AM/PM \"AMPM\"", fmt);
}

// Serials of January and February 1900 are one below the date values of
// those days (the file's calendar has a 29 February 1900).
TEST(qvoiwUBrvMessages, SerialsBeforeMarch1900) {
    // Date values count from 30/12/1899, so 1 January 1900 is 2 but its serial is 1, and 28
    // February is 60 against 59. From 1 March both are 61. Serial 60 would be the day that never
    // existed. A bare time such as 0.25 is not shifted, and the 1904 calendar simply counts from
    // its first day as 0.
    struct Case {
        double date, serial;
        bool d1904;
    } cases[] = {{EncodeDate(1900, 1, 1), 1, false},
                 {EncodeDate(1900, 2, 28), 59, false},
                 {EncodeDate(1900, 3, 1), 61, false},
                 {EncodeDate(2024, 12, 25), 45651, false},
                 {EncodeDate(1900, 1, 15) + 0.5, 15.5, false},
                 {0.25, 0.25, false},
                 {EncodeDate(1904, 1, 1), 0, true},
                 {EncodeDate(1904, 1, 2) + 0.5, 1.5, true}};
    // Each pair is checked in both directions. Exact comparison works because the fractions used,
    // a half and a quarter, have exact binary forms.
    for (const Case& c : cases) {
        EXPECT_EQ(DateToSerial(c.date, c.d1904), c.serial) << c.serial;
        EXPECT_EQ(SerialToDate(c.serial, c.d1904), c.date) << c.serial;
    }
    TFormatSettings fs;
    // The number passed in is a serial, not a date value: as a date value, 1 would be 31/12/1899.
    EXPECT_EQ(u"01/01/1900", FormatDateTimeSafe(u"dd/mm/yyyy", false, fs, 1));
    EXPECT_EQ(u"28/02/1900", FormatDateTimeSafe(u"dd/mm/yyyy", false, fs, 59));
    EXPECT_EQ(u"01/03/1900", FormatDateTimeSafe(u"dd/mm/yyyy", false, fs, 61));
}

TEST(qvoiwUBrvMessages, SafeDateFormatting) {
    TFormatSettings fs;
    EXPECT_EQ(u"01/01/1904", FormatDateTimeSafe(u"dd/mm/yyyy", true, fs, 0));
    // Serial 0 lies below the shifted range and gives the zero date itself, not 31/12/1899.
    EXPECT_EQ(u"30/12/1899", FormatDateTimeSafe(u"dd/mm/yyyy", false, fs, 0));
    EXPECT_EQ(u"25/12/2024 10:30",
              FormatDateTimeSafe(u"dd/mm/yyyy hh:nn", false, fs, EncodeDate(2024, 12, 25) + EncodeTime(10, 30, 0, 0)));
    // The "/" in a format stands for the settings' date separator. DateTimeToTextSafe takes no
    // settings, so the change made here doesn't reach it.
    fs.DateSeparator = '.';
    EXPECT_EQ(u"25.12.2024", FormatDateTimeSafe(u"dd/mm/yyyy", false, fs, EncodeDate(2024, 12, 25)));
    EXPECT_EQ(u"25/12/2024", DateTimeToTextSafe(u"dd/mm/yyyy", false, EncodeDate(2024, 12, 25)));
    // Values that are no date give "##" and no exception. 3e6 is the near miss: 31/12/9999 is
    // 2958465.
    for (double bad : {1e300, -1e300, std::nan(""), 3e6})
        EXPECT_EQ(u"##", FormatDateTimeSafe(u"dd/mm/yyyy", false, fs, bad)) << bad;
    TFormatSettings empty;
    // Only the empty marker is filled in; the one already set keeps its own spelling.
    empty.TimeAMString.clear();
    empty.TimePMString = "pm";
    EnsureAmPm(empty);
    EXPECT_EQ("AM", empty.TimeAMString);
    EXPECT_EQ("pm", empty.TimePMString);
}

TEST(qvoiwUBrvMessages, RangesAndValues) {
    // The fields are given as left, top, right, bottom, while OffsetCellRange takes the row offset
    // before the column offset. So +10 moves top and bottom from 3 and 5 to 13 and 15, and -1
    // moves left and right from 2 and 4 to 1 and 3.
    const TXlsCellRange r{2, 3, 4, 5};
    const TXlsCellRange m = OffsetCellRange(r, 10, -1);
    EXPECT_EQ(1, m.Left);
    EXPECT_EQ(13, m.Top);
    EXPECT_EQ(3, m.Right);
    EXPECT_EQ(15, m.Bottom);
    EXPECT_EQ(u"abc", VariantToText(Variant(std::string("abc"))));
    EXPECT_EQ(u"", VariantToText(Variant()));
}

}  // namespace
}  // namespace qor
