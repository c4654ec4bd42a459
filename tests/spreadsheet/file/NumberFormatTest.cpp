// Number formats: the text and colour a value shows through a format.
#include <gtest/gtest.h>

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
    // The caller's settings give the separators.
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    std::uint32_t c = 0;
    EXPECT_EQ(Utf16ToUtf8(FormatValueText(Variant(1234.5), u"#,##0.00", false, c, fs)), "1.234,50");
}

}  // namespace
}  // namespace qor
