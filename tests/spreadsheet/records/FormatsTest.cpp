/*
 * Checks the font, number format, XF and palette records behind a cell's appearance. An XF record
 * stores indexes rather than whole fonts and format strings, so building one from a format first
 * adds both to their lists, and reading it back needs those same lists. Fonts and formats already
 * present are reused, which lets two XF records built from equal formats match. Colours run
 * through the tests in three numberings: the interface number, the palette entry and the index
 * stored in records.
 */
#include "spreadsheet/records/Formats.h"

#include <gtest/gtest.h>

#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor::testxls {
namespace {

// Size20 counts twentieths of a point, so the default 200 is 10 points.
TBrvFont Font(std::u16string name, std::int32_t size20 = 200) {
    TBrvFont f;
    f.Name = std::move(name);
    f.Size20 = size20;
    f.ColorIndex = 1;
    return f;
}

// In this file format font index 4 is never used, so the fifth font gets index 5 and positions in
// the list run one behind the indexes from there on.
TEST(XlsFonts, AddFontReusesEqualFontsAndSkipsIndexFour) {
    TFontRecordList fonts;
    EXPECT_EQ(fonts.AddFont(Font(u"Arial")), 0);
    EXPECT_EQ(fonts.AddFont(Font(u"Arial")), 0);
    EXPECT_EQ(fonts.AddFont(Font(u"Arial", 240)), 1);
    EXPECT_EQ(fonts.AddFont(Font(u"Times")), 2);
    EXPECT_EQ(fonts.AddFont(Font(u"Courier")), 3);
    EXPECT_EQ(fonts.Count(), 4u);
    EXPECT_EQ(fonts.AddFont(Font(u"Verdana")), 5);  // not 4
    EXPECT_EQ(fonts.AddFont(Font(u"Verdana")), 5);
    EXPECT_EQ(fonts.Count(), 5u);
    // Each record has a four-byte header, 14 fixed bytes and two for name length and flag. Names
    // take two bytes per character even when they are plain Latin: 100 + 2 * 29 = 158.
    EXPECT_EQ(fonts.TotalSize(), 5 * (4 + 14 + 2) + 2 * (5 + 5 + 5 + 7 + 7));
}

TEST(XlsFonts, RecordFieldsBothWays) {
    TBrvFont f = Font(u"Caf\u00e9 \u6F22", 280);
    f.ColorIndex = 3;  // red, stored as 10
    f.Style = {TBrvFontStyle::flsBold, TBrvFontStyle::flsItalic, TBrvFontStyle::flsStrikeOut,
               TBrvFontStyle::flsSubscript};
    f.Underline = TBrvUnderline::fu_DoubleAccounting;
    f.Family = 2;
    f.CharSet = 0xA1;
    auto r = TFontRecord::CreateFromBrvFont(f);
    // The words are the size, the options (italic 2 + strikeout 8 = 0x0A), the colour, the weight
    // 700 for bold and 2 for subscript. Then come underline, family, character set and a zero
    // byte, and the name with its length of 6 and flag 1 for 16-bit characters.
    EXPECT_EQ(r->DataBytes(), Cat({Le16(280),
                                   Le16(0x0A),
                                   Le16(10),
                                   Le16(700),
                                   Le16(2),
                                   {0x22, 2, 0xA1, 0},
                                   {6, 1},
                                   {'C', 0, 'a', 0, 'f', 0, 0xE9, 0, ' ', 0, 0x22, 0x6F}}));
    // The record reports the zero-based palette entry, one less than colour number 3.
    EXPECT_EQ(r->ColorIndex(), 2);
    EXPECT_EQ(r->BrvFont(), f);

    // Superscript wins only without subscript; weights other than 700 are not bold.
    TFontRecord loaded(0x0031,
                       Cat({Le16(200), Le16(0), Le16(0x7FFF), Le16(690), Le16(1), {0x21, 0, 0, 0}, {1, 0, 'x'}}));
    EXPECT_TRUE(loaded.Style() == TBrvFontStyles{TBrvFontStyle::flsSuperscript});
    EXPECT_EQ(loaded.Underline(), TBrvUnderline::fu_SingleAccounting);
    // Flag 0 means one byte per character, a form that must be readable although new records use
    // two.
    EXPECT_EQ(loaded.Name(), u"x");
    // Fourteen bytes are accepted by the constructor; the missing name shows only when it is asked
    // for.
    TFontRecord noName(0x0031, Bytes(14, 0));
    ExpectExcelError([&] { noName.Name(); }, "Error reading record");
    // The name length is a single byte, so 255 characters are the limit.
    ExpectExcelError([] { TFontRecord::CreateFromBrvFont(Font(std::u16string(256, u'a'))); }, "Invalid String record");
}

TEST(XlsNumberFormats, AddFormatIds) {
    TFormatRecordList formats;
    // Built-in formats are found without adding a record; own formats start at 164.
    EXPECT_EQ(formats.AddFormat(u"0.00"), 2);
    EXPECT_EQ(formats.AddFormat(u""), 0);
    EXPECT_EQ(formats.AddFormat(u"@"), 49);
    EXPECT_EQ(formats.AddFormat(u"0.000"), 164);  // empty list
    EXPECT_EQ(formats.AddFormat(u"0.000"), 164);

    TFormatRecordList high;
    high.Add(TFormatRecord::CreateFromData(u"a", 170));
    high.Add(TFormatRecord::CreateFromData(u"b", 165));
    // The new id is one above the highest in the list, 170, and not one above the last added, 165.
    EXPECT_EQ(high.AddFormat(u"new"), 171);
    EXPECT_EQ(high.GetFormat(165), u"b");
    std::size_t index;
    EXPECT_TRUE(high.Find(171, index));
    EXPECT_EQ(index, 2u);

    TFormatRecordList low;
    low.Add(TFormatRecord::CreateFromData(u"x", 5));
    low.Add(TFormatRecord::CreateFromData(u"y", 6));
    // The highest id here is 6, but new ids never go below 164.
    EXPECT_EQ(low.AddFormat(u"z"), 164);
    EXPECT_EQ(low.GetFormat(5), u"x");  // a record overrides the built-in id
    EXPECT_EQ(low.GetFormat(3), u"#,##0");
    EXPECT_EQ(low.GetFormat(300), u"");
    // Each record takes four header bytes, two for the id, three for string length and flag, and
    // one for its single Latin character: 30 in all.
    EXPECT_EQ(low.TotalSize(), 3 * (4 + 2 + 3 + 1));

    auto fmt = TFormatRecord::CreateFromData(u"0.0\u20AC", 200);
    // The euro sign does not fit in one byte, so the flag is 1 and all four characters take two
    // bytes.
    EXPECT_EQ(fmt->DataBytes(), Cat({Le16(200), Le16(4), {1}, {'0', 0, '.', 0, '0', 0, 0xAC, 0x20}}));
    EXPECT_EQ(fmt->Value(), u"0.0\u20AC");
}

TEST(XlsNumberFormats, LocaleDerivedBuiltIns) {
    TFormatSettings dotted;
    dotted.ShortDateFormat = "dd.MM.yyyy";
    dotted.DateSeparator = '.';
    dotted.TimeSeparator = ':';
    // Format 14 is the short date and 22 the same date with the time. Months come out in lower
    // case and years in upper case, whatever the settings use.
    EXPECT_EQ(GetBuiltInFormat(14, dotted), u"dd.mm.YYYY");
    EXPECT_EQ(GetBuiltInFormat(22, dotted), u"dd.mm.YYYY hh:mm");
    TFormatSettings iso;
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = '-';
    EXPECT_EQ(GetBuiltInFormat(14, iso), u"YYYY-mm-dd");
    TFormatSettings us;
    us.ShortDateFormat = "M/d/yy";
    // Short parts are widened: M and d become two digits and yy becomes four.
    EXPECT_EQ(GetBuiltInFormat(14, us), u"mm/dd/YYYY");
    TFormatSettings none;
    none.ShortDateFormat = "";
    // Without a date pattern the month/day/year order is the fallback.
    EXPECT_EQ(GetBuiltInFormat(14, none), u"mm/dd/YYYY");
    EXPECT_EQ(GetBuiltInFormat(22, none), u"mm/dd/YYYY hh:mm");
    // The process default is day/month/year.
    EXPECT_EQ(GetBuiltInFormat(14, DefaultFormatSettings()), u"dd/mm/YYYY");
    // The backslashes keep the compiler from reading two question marks and a slash as a trigraph;
    // the string itself holds plain question marks.
    EXPECT_EQ(GetBuiltInFormat(13), u"# ?\?/?\?");
    EXPECT_EQ(GetBuiltInFormat(50), u"");

    // A list uses the settings it is given.
    TFormatRecordList list;
    list.SetFormatSettings(&dotted);
    // The text equals built-in 14 only under the dotted settings. With the default slashes it
    // would count as a new format.
    EXPECT_EQ(list.AddFormat(u"dd.mm.YYYY"), 14);
    EXPECT_EQ(list.GetFormat(22), u"dd.mm.YYYY hh:mm");
}

// Gives the fields values that differ from one another, so that a swapped or dropped field shows
// in the round trip. The colours include both ends of the range, 1 and 56.
TBrvFormat RichFormat() {
    TBrvFormat f;
    f.Font = Font(u"Arial");
    f.Borders.Left = {TBrvBorderStyle::fbs_Thin, 3};
    f.Borders.Right = {TBrvBorderStyle::fbs_Medium_dash_dot, 56};
    f.Borders.Top = {TBrvBorderStyle::fbs_Double, 10};
    f.Borders.Bottom = {TBrvBorderStyle::fbs_Slanted_dash_dot, 1};
    f.Borders.Diagonal = {TBrvBorderStyle::fbs_Hair, 12};
    f.Borders.DiagonalStyle = TBrvDiagonalBorder::fdb_Both;
    f.Format = u"0.00%";
    f.FillPattern = {2, 5, 6};
    f.HAlignment = THBrvAlignment::fha_center_across_selection;
    f.VAlignment = TVBrvAlignment::fva_distributed;
    f.Locked = true;
    f.Hidden = true;
    f.WrapText = true;
    f.ShrinkToFit = true;
    f.Rotation = 90;
    f.Indent = 3;
    return f;
}

TEST(XlsXF, FormatRoundTripsThroughTheRecord) {
    TFontRecordList fonts;
    TFormatRecordList formats;
    const TBrvFormat f = RichFormat();
    auto xf = TXFRecord::CreateFromFormat(f, fonts, formats);
    EXPECT_EQ(xf->DataSize(), 20);
    // The format 0.00% is built-in number 10, so the formats list stays empty.
    EXPECT_EQ(xf->FormatIndex(), 10);
    // The upper six bits of this byte are the attribute-used flags, and all are set.
    EXPECT_EQ(xf->Data()[9], 0xFC);
    EXPECT_EQ(xf->BrvFormat(fonts, formats), f);

    TXFRecordList xfs;
    xfs.Add(TXFRecord::CreateFromFormat(TBrvFormat{}, fonts, formats));
    xfs.Add(std::move(xf));
    std::int32_t index;
    // Building the format again reuses the same font and format indexes, which is what makes the
    // two records equal.
    EXPECT_TRUE(xfs.FindFormat(*TXFRecord::CreateFromFormat(f, fonts, formats), index));
    EXPECT_EQ(index, 1);
    TBrvFormat other = f;
    other.Indent = 4;
    EXPECT_FALSE(xfs.FindFormat(*TXFRecord::CreateFromFormat(other, fonts, formats), index));
    EXPECT_EQ(index, -1);
}

TEST(XlsXF, BorderColoursAreKeptInsideThePalette) {
    TFontRecordList fonts;
    TFormatRecordList formats;
    TBrvFormat f;
    f.Borders.Left = {TBrvBorderStyle::fbs_Thin, 0};
    f.Borders.Right = {TBrvBorderStyle::fbs_Thin, 80};
    auto xf = TXFRecord::CreateFromFormat(f, fonts, formats);
    // Left and right colours share this word, seven bits each. Number 0 would give index 7 and is
    // raised to 8; number 80 would give 87 and is lowered to 64.
    EXPECT_EQ(GetWord(xf->Data(), 12) & 0x7F, 8);
    EXPECT_EQ((GetWord(xf->Data(), 12) >> 7) & 0x7F, 64);

    // A stored index of 5 (a system colour below the palette) reports 1.
    SetWord(xf->Data(), 12, 5);
    EXPECT_EQ(xf->BrvFormat(fonts, formats).Borders.Left.ColorIndex, 1);
}

TEST(XlsXF, ActualFontIndexSkipsFour) {
    TFontRecordList fonts;
    // Different sizes keep the fonts from being merged. The six records then have indexes 0, 1, 2,
    // 3, 5 and 6.
    for (int i = 0; i < 6; ++i) fonts.AddFont(Font(u"F", 100 + 20 * i));
    TXFRecord xf(0x00E0, Bytes(20, 0));
    struct Case {
        std::uint16_t stored;
        std::int32_t actual;
    } cases[] = {{0, 0}, {3, 3}, {4, 3}, {5, 4}, {6, 5}, {7, 0}, {900, 0}};
    for (const auto& c : cases) {
        xf.SetFontIndex(c.stored);
        EXPECT_EQ(xf.GetActualFontIndex(fonts), c.actual) << c.stored;
    }
}

TEST(XlsXF, UsedColours) {
    TFontRecordList fonts;
    TFormatRecordList formats;
    TXFRecordList xfs;
    TBrvFormat a;
    a.Font = Font(u"Arial");
    a.Font.ColorIndex = 9;
    a.Borders.Left = {TBrvBorderStyle::fbs_Thin, 3};
    a.Borders.Right = {TBrvBorderStyle::fbs_None, 4};  // no line: colour unused
    a.FillPattern = {2, 5, 6};                         // solid: background unused
    xfs.Add(TXFRecord::CreateFromFormat(a, fonts, formats));
    TBrvFormat b;
    b.Font = Font(u"Arial");
    b.Borders.Diagonal = {TBrvBorderStyle::fbs_Thin, 11};
    b.Borders.DiagonalStyle = TBrvDiagonalBorder::fdb_DiagUp;
    // This pattern is not solid, so its background would count as well; 60 has to be dropped
    // rather than written past the end.
    b.FillPattern = {4, 7, 60};  // 60 lies outside an array of 57
    xfs.Add(TXFRecord::CreateFromFormat(b, fonts, formats));
    // The result is indexed by colour number, so 57 elements cover 1 to 56 and leave element 0
    // unused. The 1 in the expected list is the font colour of the second format.
    const std::vector<bool> used = xfs.GetUsedColors(57, fonts);
    std::vector<int> numbers;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i]) numbers.push_back(static_cast<int>(i));
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 5, 7, 9, 11}));
}

// Colour number n of the interface is palette entry n - 1 and is stored in
// records as index n + 7.
TEST(XlsPalette, ColourNumbersMapToPaletteEntries) {
    TFontRecordList fonts;
    TFormatRecordList formats;
    // Covers both ends of the palette: number 1 is stored as 8 and number 56 as 63.
    for (const std::int32_t n : {1, 2, 8, 56}) {
        TBrvFormat f;
        f.FillPattern = {2, n, n};
        f.Borders.Top = {TBrvBorderStyle::fbs_Thin, n};
        f.Font.ColorIndex = n;
        auto xf = TXFRecord::CreateFromFormat(f, fonts, formats);
        EXPECT_EQ(GetWord(xf->Data(), 18) & 0x7F, n + 7);
        EXPECT_EQ(GetCardinal(xf->Data(), 14) & 0x7F, static_cast<std::uint32_t>(n + 7));
        const TBrvFormat back = xf->BrvFormat(fonts, formats);
        EXPECT_EQ(back.FillPattern.FgColorIndex, n);
        EXPECT_EQ(back.Borders.Top.ColorIndex, n);
        EXPECT_EQ(back.Font.ColorIndex, n);
        // The fonts list grows with each pass, so the font has to be looked up through the XF
        // record and not at a fixed position.
        const TFontRecord& font = *fonts[static_cast<std::size_t>(xf->GetActualFontIndex(fonts))];
        EXPECT_EQ(GetWord(font.Data(), 4), n + 7);
        EXPECT_EQ(font.ColorIndex(), n - 1);  // the palette entry
    }
    EXPECT_EQ(TPaletteRecord::StandardPalette(1 - 1), 0x000000u);  // colour 1: black
    // Red is in the lowest byte of a colour value, with green and blue above it.
    EXPECT_EQ(TPaletteRecord::StandardPalette(3 - 1), 0x0000FFu);  // colour 3: red
}

TEST(XlsPalette, StandardColoursAndIndexChecks) {
    auto p = TPaletteRecord::CreateStandard();
    // The data is a two-byte count followed by 56 entries of four bytes: 2 + 56 * 4 = 226.
    EXPECT_EQ(p->DataSize(), 226);
    EXPECT_EQ(p->Count(), 56);
    const std::uint32_t firstEight[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p->GetColor(i), firstEight[i]);
        EXPECT_EQ(TPaletteRecord::StandardPalette(i), firstEight[i]);
    }
    EXPECT_EQ(p->GetColor(55), 0x333333u);
    ExpectExcelError([&] { p->GetColor(56); },
                     "The index \"56\" of the property \"Palette Color Index\" is not in the range 0-55");
    // Writing outside the range gives a different message from reading, although both accept 0 to
    // 55.
    ExpectExcelError([&] { p->SetColor(-1, 0); },
                     "Too many entries for this kind of record (-1 out of a maximum of 55)");
    ExpectExcelError([] { TPaletteRecord::StandardPalette(56); },
                     "The index \"56\" of the property \"Palette index\" is not in the range 0-55");
    p->SetColor(2, 0x123456);
    EXPECT_EQ(p->GetColor(2), 0x123456u);
    // A palette whose count claims more entries than it holds is refused.
    ExpectExcelError([] { TPaletteRecord(0x0092, Cat({Le16(56), Bytes(8, 0)})); }, "Record with ID 0x92 is invalid");
}

}  // namespace
}  // namespace qor::testxls
