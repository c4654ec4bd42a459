// Number formats: the text and colour a value shows through a format.
#include <gtest/gtest.h>

#include <array>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/NumberFormat.h"

namespace qor {
namespace {

std::string Show(const Variant& v, std::u16string_view fmt, bool use1904 = false) {
    std::uint32_t colour = 0x123456;
    return Utf16ToUtf8(FormatValueText(v, fmt, use1904, colour, DefaultFormatSettings()));
}

TEST(NumberFormat, TableOfFormats) {
    struct Case {
        Variant value;
        std::u16string format;
        std::string text;
    };
    const Case cases[] = {
        // Sections and the sign.
        {Variant(0.0), u"0.00;-0.00;\"zero\"", "zero"},
        {Variant(-1.5), u"0.00;-0.00;\"zero\"", "-1.50"},
        {Variant(2.0), u"0.00;-0.00;\"zero\"", "2.00"},
        {Variant(-1.5), u"0.00", "-1.50"},
        {Variant(-2.0), u"0.0;(0.0)", "(2.0)"},
        // Conditions.
        {Variant(150.0), u"[>100]\"big\";[<=-100]\"neg\";0", "big"},
        {Variant(-150.0), u"[>100]\"big\";[<=-100]\"neg\";0", "neg"},
        {Variant(50.0), u"[>100]\"big\";[<=-100]\"neg\";0", "50"},
        // Digits, grouping, percent, scientific.
        {Variant(1234567.891), u"#,##0.00", "1,234,567.89"},
        {Variant(0.5), u"0.00%", "50.00%"},
        {Variant(0.5), u"0.00 %", "0.50 %"},
        {Variant(12345.678), u"0.00E+00", "1.23E+04"},
        {Variant(3.0), u"???", "3"},
        {Variant(7.0), u"\"No. \"0", "No. 7"},
        {Variant(7.0), u"0_);(0)", "7 "},
        // Dates and times (serial 44190.5 is 25 December 2020, noon).
        {Variant::FromDate(44190.5), u"dd/mm/yyyy", "25/12/2020"},
        {Variant::FromDate(44190.5), u"yyyy-mm-dd hh:mm", "2020-12-25 12:00"},
        {Variant::FromDate(44190.75), u"h:mm:ss", "18:00:00"},
        {Variant::FromDate(44190.0), u"d mmm yy", "25 Dec 20"},
        {Variant(44190.0), u"[h]:mm", ":12"},  // the block is skipped; mm is the month
        {Variant::FromDate(-1.0), u"dd/mm/yyyy", "###################"},
        // Text.
        {Variant(std::string("abc")), u"0.00", "abc"},
        {Variant(std::string("abc")), u"@\" units\"", "abc units"},
        {Variant(std::string("abc")), u"0;0;0;\"<\"@\">\"", "<abc>"},
        {Variant(true), u"0.00", "TRUE"},
        {Variant(), u"0.00", ""},
        {Variant(2.5), u"", "2.5"},
        {Variant(2.5), u"General", "2.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.value, c.format), c.text) << Utf16ToUtf8(c.format);
}

TEST(NumberFormat, Colours) {
    std::uint32_t colour = 7;
    FormatValueText(Variant(1.0), u"[Red]0.00", false, colour, DefaultFormatSettings());
    EXPECT_EQ(colour, 0x0000FFu);
    colour = 7;
    EXPECT_EQ(Utf16ToUtf8(FormatValueText(Variant(1.0), u"[red]0.00", false, colour, DefaultFormatSettings())), "1.00");
    EXPECT_EQ(colour, 7u);
    colour = 7;
    FormatValueText(Variant(-1.0), u"0.00;[Blue]0.00", false, colour, DefaultFormatSettings());
    EXPECT_EQ(colour, 0xFF0000u);
    colour = 7;
    FormatValueText(Variant(std::string("t")), u"[Green]General", false, colour, DefaultFormatSettings());
    EXPECT_EQ(colour, 0x008000u);
}

TEST(NumberFormat, DatesFlagsLocaleBlocksAnd1904) {
    std::uint32_t colour = 0;
    bool hasDate = false, hasTime = false;
    FormatValueTextEx(Variant(44190.5), u"dd/mm/yyyy hh:mm", false, colour, hasDate, hasTime, DefaultFormatSettings());
    EXPECT_TRUE(hasDate);
    EXPECT_TRUE(hasTime);
    EXPECT_EQ(Utf16ToUtf8(FormatValueTextEx(Variant(44190.0), u"[$-F800]dddd", false, colour, hasDate, hasTime,
                                            DefaultFormatSettings())),
              "Friday, 25 December 2020");
    EXPECT_TRUE(hasDate);
    EXPECT_FALSE(hasTime);
    EXPECT_EQ(Utf16ToUtf8(FormatValueTextEx(Variant(0.75), u"[$-F400]h:mm", false, colour, hasDate, hasTime,
                                            DefaultFormatSettings())),
              "18:00:00");
    EXPECT_TRUE(hasTime);
    // A currency block shows its symbol; its locale number changes nothing.
    EXPECT_EQ(Show(Variant(3.0), u"[$€-407] 0.00"), "€ 3.00");
    EXPECT_EQ(Show(Variant(3.0), u"0.00"), "3.00");
    EXPECT_EQ(Show(Variant::FromDate(0.0), u"dd/mm/yyyy", true), "01/01/1904");
    EXPECT_EQ(Show(Variant::FromDate(0.75), u"h AM/PM mmmmm", true), "6 PM J");
    // The caller's settings give the separators.
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    std::uint32_t c = 0;
    EXPECT_EQ(Utf16ToUtf8(FormatValueText(Variant(1234.5), u"#,##0.00", false, c, fs)), "1.234,50");
    EXPECT_EQ(Utf16ToUtf8(FormatValueText(Variant(9.25 / 86400), u"ss.0", false, c, fs)), "09,3");
}

// Every date and time code the formatter knows, in both cases, on one day at
// four times: afternoon, the hour after midnight, noon and morning.
TEST(NumberFormat, DateAndTimeCodes) {
    const double day = EncodeDate(2026, 3, 4);  // a Wednesday
    const double times[] = {day + (13 * 3600 + 5 * 60 + 9.25) / 86400.0, day + (5 * 60 + 9) / 86400.0,
                            day + (12 * 3600 + 7 * 60) / 86400.0, day + (9 * 3600 + 7 * 60 + 3.96) / 86400.0};
    struct Case {
        std::u16string format;
        std::array<std::string, 4> text;
    };
    const Case cases[] = {
        // Days: one d without a leading zero, then names, then the short date.
        {u"d", {"4", "4", "4", "4"}},
        {u"D", {"4", "4", "4", "4"}},
        {u"dd", {"04", "04", "04", "04"}},
        {u"DD", {"04", "04", "04", "04"}},
        {u"ddd", {"Wed", "Wed", "Wed", "Wed"}},
        {u"DDD", {"Wed", "Wed", "Wed", "Wed"}},
        {u"dddd", {"Wednesday", "Wednesday", "Wednesday", "Wednesday"}},
        {u"DDDD", {"Wednesday", "Wednesday", "Wednesday", "Wednesday"}},
        {u"D-MMM-YY", {"4-Mar-26", "4-Mar-26", "4-Mar-26", "4-Mar-26"}},
        {u"d-mmm-yy", {"4-Mar-26", "4-Mar-26", "4-Mar-26", "4-Mar-26"}},
        // Months: numbers, names, and the initial for five.
        {u"m", {"3", "3", "3", "3"}},
        {u"M", {"3", "3", "3", "3"}},
        {u"mm", {"03", "03", "03", "03"}},
        {u"MM", {"03", "03", "03", "03"}},
        {u"mmm", {"Mar", "Mar", "Mar", "Mar"}},
        {u"MMM", {"Mar", "Mar", "Mar", "Mar"}},
        {u"mmmm", {"March", "March", "March", "March"}},
        {u"MMMM", {"March", "March", "March", "March"}},
        {u"mmmmm", {"M", "M", "M", "M"}},
        {u"MMMMM-yy", {"M-26", "M-26", "M-26", "M-26"}},
        // Years: one or two y give two digits, three or four give four.
        {u"y", {"26", "26", "26", "26"}},
        {u"yy", {"26", "26", "26", "26"}},
        {u"YY", {"26", "26", "26", "26"}},
        {u"yyy", {"2026", "2026", "2026", "2026"}},
        {u"yyyy", {"2026", "2026", "2026", "2026"}},
        {u"YYYY", {"2026", "2026", "2026", "2026"}},
        // Hours on the 24-hour clock without a marker.
        {u"h", {"13", "0", "12", "9"}},
        {u"HH", {"13", "00", "12", "09"}},
        {u"h:mm", {"13:05", "0:05", "12:07", "9:07"}},
        {u"H:M", {"13:5", "0:5", "12:7", "9:7"}},
        {u"hh:mm:ss", {"13:05:09", "00:05:09", "12:07:00", "09:07:03"}},
        {u"HH:MM:SS", {"13:05:09", "00:05:09", "12:07:00", "09:07:03"}},
        // A marker anywhere in the section puts every hour on the 12-hour clock.
        {u"h:mm AM/PM", {"1:05 PM", "12:05 AM", "12:07 PM", "9:07 AM"}},
        {u"h:mm am/pm", {"1:05 PM", "12:05 AM", "12:07 PM", "9:07 AM"}},
        {u"hh:mm:ss AM/PM", {"01:05:09 PM", "12:05:09 AM", "12:07:00 PM", "09:07:03 AM"}},
        {u"h:mm A/P", {"1:05 P", "12:05 A", "12:07 P", "9:07 A"}},
        {u"h:mm a/p", {"1:05 p", "12:05 a", "12:07 p", "9:07 a"}},
        {u"h AM/PM", {"1 PM", "12 AM", "12 PM", "9 AM"}},
        {u"HH am/pm", {"01 PM", "12 AM", "12 PM", "09 AM"}},
        {u"AM/PM h:mm", {"PM 1:05", "AM 12:05", "PM 12:07", "AM 9:07"}},
        {u"AM/PM", {"PM", "AM", "PM", "AM"}},
        {u"a/p", {"p", "a", "p", "a"}},
        {u"d/m/yy h:mm AM/PM", {"4/3/26 1:05 PM", "4/3/26 12:05 AM", "4/3/26 12:07 PM", "4/3/26 9:07 AM"}},
        {u"h:mm \"AM/PM\"", {"13:05 AM/PM", "0:05 AM/PM", "12:07 AM/PM", "9:07 AM/PM"}},
        // Minutes: m after an hour or before seconds; a month otherwise.
        {u"mm:ss", {"05:09", "05:09", "07:00", "07:03"}},
        {u"M:S", {"5:9", "5:9", "7:0", "7:3"}},
        {u"h:mmm", {"13:Mar", "0:Mar", "12:Mar", "9:Mar"}},
        {u"s", {"9", "9", "0", "3"}},
        {u"SS", {"09", "09", "00", "03"}},
        // Fractions of a second, rounded without carrying into the second.
        {u"h:mm:ss.0", {"13:05:09.3", "0:05:09.0", "12:07:00.0", "9:07:03.9"}},
        {u"ss.00", {"09.25", "09.00", "00.00", "03.96"}},
        {u"MM:SS.000", {"05:09.250", "05:09.000", "07:00.000", "07:03.960"}},
        {u"ss.0000", {"09.2500", "09.0000", "00.0000", "03.9600"}},
        // Elapsed-time blocks are skipped: the codes after them read alone.
        {u"[h]:mm", {":03", ":03", ":03", ":03"}},
        {u"[h]:mm:ss", {":05:09", ":05:09", ":07:00", ":07:03"}},
        {u"[mm]:ss", {":09", ":09", ":00", ":03"}},
        {u"[ss]", {"", "", "", ""}},
        // The date formatter's own codes: n minutes, t and tt the short and
        // long time, ddddd the short date, c date and time.
        {u"n", {"5", "5", "7", "7"}},
        {u"NN", {"05", "05", "07", "07"}},
        {u"t", {"13:05", "00:05", "12:07", "09:07"}},
        {u"ddddd", {"04/03/2026", "04/03/2026", "04/03/2026", "04/03/2026"}},
        {u"c", {"04/03/2026 13:05:09", "04/03/2026 00:05:09", "04/03/2026 12:07:00", "04/03/2026 09:07:03"}},
        // Escaped and quoted letters stay letters.
        {u"\\d\\m dd", {"dm 04", "dm 04", "dm 04", "dm 04"}},
        {u"\"h\"h", {"h13", "h0", "h12", "h9"}},
    };
    for (const Case& c : cases)
        for (std::size_t i = 0; i < std::size(times); ++i)
            EXPECT_EQ(Show(Variant::FromDate(times[i]), c.format), c.text[i]) << Utf16ToUtf8(c.format) << " at " << i;
}

TEST(NumberFormat, DateAndTimeFlags) {
    struct Case {
        std::u16string format;
        bool date, time;
    };
    const Case cases[] = {
        {u"mm:ss", false, true},    {u"mmm", true, false},          {u"h AM/PM", false, true}, {u"A/P", false, true},
        {u"d-mmm-yy", true, false}, {u"mm/dd/yy h:mm", true, true}, {u"ss.00", false, true},   {u"0.00", false, false},
    };
    for (const Case& c : cases) {
        std::uint32_t colour = 0;
        bool hasDate = true, hasTime = true;
        FormatValueTextEx(Variant(46085.5), c.format, false, colour, hasDate, hasTime, DefaultFormatSettings());
        EXPECT_EQ(hasDate, c.date) << Utf16ToUtf8(c.format);
        EXPECT_EQ(hasTime, c.time) << Utf16ToUtf8(c.format);
    }
}

}  // namespace
}  // namespace qor
