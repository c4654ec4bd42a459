// The workbook file through its file interface: new files, cells of every
// kind, sheets, rows, merged cells, hyperlinks, page breaks, sizes, saving
// and reading back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/SharedStrings.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"
#include "tests/testenv/Raised.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

using testxls::Reopen;

TEST(XLSFile, NewFileNamesSheetsInOrder) {
    for (int n : {1, 3, 5}) {
        TXLSFile f;
        f.NewFile(n);
        ASSERT_EQ(f.SheetCount(), n);
        for (int i = 1; i <= n; ++i) {
            f.SetActiveSheet(i);
            EXPECT_EQ(Utf16ToUtf8(f.ActiveSheetName()), "Sheet" + std::to_string(i));
            EXPECT_TRUE(f.IsWorksheet(i));
        }
        auto g = Reopen(f);
        EXPECT_EQ(g->SheetCount(), n);
        g->SetActiveSheet(n);
        EXPECT_EQ(Utf16ToUtf8(g->ActiveSheetName()), "Sheet" + std::to_string(n));
    }
}

TEST(XLSFile, CellValuesReadBack) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(1.5));
    f.SetCellValue(1, 2, Variant(1000000000.25));
    f.SetCellValue(2, 1, Variant(true));
    f.SetCellValue(2, 2, Variant(std::string("Grüße Ελληνικά 漢字")));
    f.SetCellValue(3, 3, Variant(-42));
    auto g = Reopen(f);
    EXPECT_DOUBLE_EQ(g->GetCellValue(1, 1).AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(g->GetCellValue(1, 2).AsDouble(), 1000000000.25);
    EXPECT_TRUE(g->GetCellValue(2, 1).AsBoolean());
    EXPECT_EQ(g->GetCellValue(2, 2).AsString(), "Grüße Ελληνικά 漢字");
    EXPECT_DOUBLE_EQ(g->GetCellValue(3, 3).AsDouble(), -42);
    EXPECT_TRUE(g->GetCellValue(4, 4).IsEmpty());
    EXPECT_EQ(g->MaxRow(), 3);
    EXPECT_EQ(g->MaxCol(), 3);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

using test::MessageOf;

TEST(XLSFile, TypedCellStrings) {
    TXLSFile f;  // the process default: "," thousands, "." decimals, day/month/year
    f.NewFile(1);
    f.SetCellString(1, 1, u"1,234.5", u"", u"");
    f.SetCellString(1, 2, u"12,34", u"", u"");
    f.SetCellString(1, 3, u"  tRuE ", u"", u"");
    f.SetCellString(1, 4, u"2000-01-08", u"", u"");
    f.SetCellString(1, 5, u"10:30", u"", u"");
    f.SetCellString(1, 6, u"08/01/2000", u"yyyy-mm-dd", u"");
    f.SetCellString(1, 7, u" plain ", u"", u"");
    EXPECT_DOUBLE_EQ(f.GetCellValue(1, 1).AsDouble(), 1234.5);
    EXPECT_EQ(f.GetCellValue(1, 2).AsString(), "12,34");
    EXPECT_TRUE(f.GetCellValue(1, 3).AsBoolean());
    EXPECT_DOUBLE_EQ(f.GetCellValue(1, 4).AsDouble(), 36533);  // 8 January 2000
    EXPECT_EQ(Utf16ToUtf8(f.GetFormatList(f.GetCellFormat(1, 4)).Format), "dd/mm/yyyy");
    EXPECT_DOUBLE_EQ(f.GetCellValue(1, 5).AsDouble(), 10.5 / 24);
    EXPECT_EQ(Utf16ToUtf8(f.GetFormatList(f.GetCellFormat(1, 5)).Format), "hh:mm");
    EXPECT_EQ(Utf16ToUtf8(f.GetFormatList(f.GetCellFormat(1, 6)).Format), "yyyy-mm-dd");
    EXPECT_EQ(f.GetCellValue(1, 7).AsString(), " plain ");
    // Another caller's settings: day and month swap nothing here, but the
    // separators do.
    TFormatSettings de = DefaultFormatSettings();
    de.DecimalSeparator = ',';
    de.ThousandSeparator = '.';
    f.SetFormatSettings(de);
    f.SetCellString(2, 1, u"1.234,5", u"", u"");
    EXPECT_DOUBLE_EQ(f.GetCellValue(2, 1).AsDouble(), 1234.5);
    // Month names come from the settings too.
    de.ShortMonthNames[0] = "Qan";
    de.LongMonthNames[0] = "Qanuary";
    f.SetFormatSettings(de);
    f.SetCellString(2, 2, u"Qan/5/2020", u"", u"");
    f.SetCellString(2, 3, u"Jan/5/2020", u"", u"");
    EXPECT_FALSE(f.GetCellValue(2, 2).IsString());
    EXPECT_EQ(f.GetCellValue(2, 3).AsString(), "Jan/5/2020");
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, '.');  // nothing global changed
}

// Text cells keep their characters; half of a surrogate pair, which no
// text can hold, becomes U+FFFD.
TEST(XLSFile, TypedTextCellsKeepTheirCharacters) {
    const struct {
        std::u16string text;
        std::u16string stored;
    } cases[] = {
        {u"plain", u"plain"},
        {u"\u00e9t\u00e9 \u0416 \u4e2d", u"\u00e9t\u00e9 \u0416 \u4e2d"},
        {u"smile \U0001F600", u"smile \U0001F600"},
        {std::u16string(u"lone ") + char16_t(0xD83D) + u"!", u"lone \uFFFD!"},
        {std::u16string(u"low ") + char16_t(0xDE00), u"low \uFFFD"},
        {std::u16string(3000, u'x') + u"\u0416", std::u16string(3000, u'x') + u"\u0416"},
    };
    TXLSFile f;
    f.NewFile(1);
    std::int32_t row = 1;
    for (const auto& c : cases) f.SetCellString(row++, 1, c.text, u"", u"");
    const auto g = Reopen(f);
    row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(row);
        for (const TXLSFile* file : {&f, g.get()}) {
            const auto* cell = dynamic_cast<const TLabelSSTRecord*>(
                file->GetTWorkbook()->WorkSheets(0).Cells().CellList().Cell(row - 1, 0));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->AsString(), c.stored);
        }
        ++row;
    }
}

// Texts at the edges of the writer's quick rejections: each must still reach
// the parser that reads it, and plain text must stay text.
TEST(XLSFile, TypedCellStringsAtTheEdges) {
    enum Kind { Number, Boolean, Date, Text };
    struct Case {
        std::u16string text;
        Kind kind;
        double value;
    };
    const Case cases[] = {
        {u".5", Number, 0.5},         {u"+7", Number, 7},
        {u" -1,234 ", Number, -1234}, {u"1e3", Number, 1000},
        {u"FALSE", Boolean, 0},       {u"\tfalse", Boolean, 0},
        {u"True", Boolean, 1},        {u"TRUE1", Text, 0},
        {u"Falsey", Text, 0},         {u"Jan/5/2020", Date, 43835},
        {u"5 January", Text, 0},      {u"cell 1/2", Text, 0},
        {u"Aug 1:2", Text, 0},        {u"12/3 10:30", Date, 0},
        {u"no digits/here", Text, 0}, {u"\u00e9t\u00e9 1/2", Text, 0},
    };
    TXLSFile f;
    f.NewFile(1);
    std::int32_t col = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        f.SetCellString(1, col, c.text, u"", u"");
        const Variant v = f.GetCellValue(1, col++);
        switch (c.kind) {
            case Number:
                EXPECT_DOUBLE_EQ(v.AsDouble(), c.value);
                break;
            case Boolean:
                ASSERT_EQ(v.VarType(), TVarType::Boolean);
                EXPECT_EQ(v.AsBoolean(), c.value != 0);
                break;
            case Date:
                ASSERT_FALSE(v.IsString());
                if (c.value != 0) {
                    EXPECT_DOUBLE_EQ(v.AsDouble(), c.value);
                }
                break;
            case Text:
                EXPECT_EQ(v.AsString(), Utf16ToUtf8(c.text));
                break;
        }
    }
}

// The separators the typed writer may be given: both pairs in use, a blank,
// an apostrophe and a character outside ASCII for thousands, no thousands
// separator, and the same character for both.
enum class TSeps { En, De, Fr, Ch, Nbsp, NoGroups, Same };

TFormatSettings SettingsOf(TSeps s) {
    TFormatSettings fs = DefaultFormatSettings();  // "." decimals, "," thousands, "/" dates
    switch (s) {
        case TSeps::En:
            break;
        case TSeps::De:
            fs.DecimalSeparator = ',';
            fs.ThousandSeparator = '.';
            fs.DateSeparator = '.';
            fs.ShortDateFormat = "dd.mm.yyyy";
            break;
        case TSeps::Fr:
            fs.DecimalSeparator = ',';
            fs.ThousandSeparator = ' ';
            break;
        case TSeps::Ch:
            fs.ThousandSeparator = '\'';
            break;
        case TSeps::Nbsp:
            fs.DecimalSeparator = ',';
            fs.ThousandSeparator = '\xA0';
            break;
        case TSeps::NoGroups:
            fs.ThousandSeparator = '\0';
            break;
        case TSeps::Same:
            fs.DecimalSeparator = ',';
            fs.ThousandSeparator = ',';
            break;
    }
    return fs;
}

// A text becomes a number only when every separator stands where the
// settings put it, a date only with the settings' date separator (or year
// first as "2000-01-08") and a real day; anything else stays text as it
// was written. Both typed setters, every setting of the separators.
TEST(XLSFile, TypedTextBecomesANumberOrADateOnlyAsTheSettingsWriteThem) {
    enum Kind { Number, Date, Text };
    struct Case {
        TSeps seps;
        std::u16string text;
        Kind kind;
        double value;  // a date of 0: any day
    };
    const double jan8 = EncodeDate(2000, 1, 8);
    const Case cases[] = {
        // Thousands separators only between groups of three digits.
        {TSeps::En, u"2,5", Text, 0},
        {TSeps::En, u"0,1", Text, 0},
        {TSeps::En, u"-2,5", Text, 0},
        {TSeps::En, u"1,5,0", Text, 0},
        {TSeps::En, u"5,", Text, 0},
        {TSeps::En, u",5", Text, 0},
        {TSeps::En, u",123", Text, 0},
        {TSeps::En, u"12,34", Text, 0},
        {TSeps::En, u"1,2345", Text, 0},
        {TSeps::En, u"1234,567", Text, 0},
        {TSeps::En, u"1,234,56", Text, 0},
        {TSeps::En, u"1,,234", Text, 0},
        {TSeps::En, u"1,234,", Text, 0},
        {TSeps::En, u"-,123", Text, 0},
        {TSeps::En, u"0,123", Text, 0},
        {TSeps::En, u"01,234", Text, 0},
        {TSeps::En, u"1.234,5", Text, 0},
        {TSeps::En, u"1,234.5,6", Text, 0},
        {TSeps::En, u"1,234", Number, 1234},
        {TSeps::En, u" -1,234 ", Number, -1234},
        {TSeps::En, u"+1,234.5", Number, 1234.5},
        {TSeps::En, u"1,234,567.25", Number, 1234567.25},
        {TSeps::En, u"999,999,999", Number, 999999999},
        {TSeps::En, u"1,234e2", Number, 123400},
        // The decimal separator once, digits on at least one side.
        {TSeps::En, u"1.5", Number, 1.5},
        {TSeps::En, u".5", Number, 0.5},
        {TSeps::En, u"-.5", Number, -0.5},
        {TSeps::En, u"5.", Number, 5},
        {TSeps::En, u"0", Number, 0},
        {TSeps::En, u"007", Number, 7},
        {TSeps::En, u"1..5", Text, 0},
        {TSeps::En, u"1.2.3", Text, 0},
        {TSeps::En, u"1.234.567", Text, 0},
        {TSeps::En, u".", Text, 0},
        {TSeps::En, u"-", Text, 0},
        {TSeps::En, u"+", Text, 0},
        {TSeps::En, u"--5", Text, 0},
        {TSeps::En, u"+-5", Text, 0},
        {TSeps::En, u"5-", Text, 0},
        {TSeps::En, u"(5)", Text, 0},
        // Exponents; signs, currency and percent are text.
        {TSeps::En, u"1e3", Number, 1000},
        {TSeps::En, u"1.5E-2", Number, 0.015},
        {TSeps::En, u"-2e+2", Number, -200},
        {TSeps::En, u"1e", Text, 0},
        {TSeps::En, u"e5", Text, 0},
        {TSeps::En, u"1e5.5", Text, 0},
        {TSeps::En, u"1e999", Text, 0},
        {TSeps::En, u"$5", Text, 0},
        {TSeps::En, u"5$", Text, 0},
        {TSeps::En, u"5%", Text, 0},
        {TSeps::En, u"1 234", Text, 0},
        {TSeps::En, u"+49 170 1234", Text, 0},
        {TSeps::En, u"0x1F", Text, 0},
        {TSeps::En, u"inf", Text, 0},
        {TSeps::En, u"nan", Text, 0},
        {TSeps::En, u"\uFF11", Text, 0},  // a full-width digit
        // Dates: the settings' separator and a real day.
        {TSeps::En, u"1.2.3", Text, 0},
        {TSeps::En, u"10.1.5", Text, 0},
        {TSeps::En, u"7.8.99", Text, 0},
        {TSeps::En, u"25.12.2024", Text, 0},
        {TSeps::En, u"08-01-2000", Text, 0},
        {TSeps::En, u"2000.01.08", Text, 0},
        {TSeps::En, u"2000-1-8", Text, 0},
        {TSeps::En, u"31/02/2024", Text, 0},
        {TSeps::En, u"32/1/2024", Text, 0},
        {TSeps::En, u"1/13/2024", Text, 0},
        {TSeps::En, u"08/01/2000", Date, jan8},
        {TSeps::En, u"8/1/2000", Date, jan8},
        {TSeps::En, u"7/8/99", Date, EncodeDate(1999, 8, 7)},
        {TSeps::En, u"2000-01-08", Date, jan8},
        {TSeps::En, u"2000/01/08", Date, jan8},
        {TSeps::En, u"29/02/2024 10:30", Date, EncodeDate(2024, 2, 29) + EncodeTime(10, 30, 0, 0)},
        {TSeps::En, u"10:30", Date, EncodeTime(10, 30, 0, 0)},
        {TSeps::En, u"10.30", Number, 10.3},
        // Decimal comma, thousands point, dates with points.
        {TSeps::De, u"2,5", Number, 2.5},
        {TSeps::De, u"-0,1", Number, -0.1},
        {TSeps::De, u"5,", Number, 5},
        {TSeps::De, u"1.234", Number, 1234},
        {TSeps::De, u"1.234,5", Number, 1234.5},
        {TSeps::De, u"1.234.567,89", Number, 1234567.89},
        {TSeps::De, u"1,5,0", Text, 0},
        {TSeps::De, u"1,234.5", Text, 0},
        {TSeps::De, u"12.34", Text, 0},
        {TSeps::De, u"1.2.3", Date, EncodeDate(2003, 2, 1)},
        {TSeps::De, u"7.8.99", Date, EncodeDate(1999, 8, 7)},
        {TSeps::De, u"31.02.2024", Text, 0},
        {TSeps::De, u"08/01/2000", Text, 0},
        {TSeps::De, u"2000-01-08", Date, jan8},
        // A blank for thousands.
        {TSeps::Fr, u"1 234,5", Number, 1234.5},
        {TSeps::Fr, u"-1 234 567", Number, -1234567},
        {TSeps::Fr, u"12 34", Text, 0},
        {TSeps::Fr, u"+49 170 1234", Text, 0},
        {TSeps::Fr, u"1,234.5", Text, 0},
        // An apostrophe.
        {TSeps::Ch, u"1'234.5", Number, 1234.5},
        {TSeps::Ch, u"1'23", Text, 0},
        {TSeps::Ch, u"1,234", Text, 0},
        // A character outside ASCII.
        {TSeps::Nbsp, u"1\u00A0234,5", Number, 1234.5},
        {TSeps::Nbsp, u"1\u00A023", Text, 0},
        {TSeps::Nbsp, u"1\uFFA0234", Text, 0},
        // No thousands separator.
        {TSeps::NoGroups, u"1234.5", Number, 1234.5},
        {TSeps::NoGroups, u"1,234", Text, 0},
        // One character for both: decimals only.
        {TSeps::Same, u"2,5", Number, 2.5},
        {TSeps::Same, u"1,234", Number, 1.234},
        {TSeps::Same, u"1,234,5", Text, 0},
    };
    TXLSFile f;
    f.NewFile(1);
    TBrvFormat fm = f.GetFormatList(15);
    std::int32_t row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text) + " under settings " + std::to_string(static_cast<int>(c.seps)));
        f.SetFormatSettings(SettingsOf(c.seps));
        f.SetCellString(row, 1, c.text, u"", u"");
        f.SetCellString(row, 2, c.text, fm, u"", u"");
        for (std::int32_t col = 1; col <= 2; ++col) {
            const Variant v = f.GetCellValue(row, col);
            switch (c.kind) {
                case Number:
                    ASSERT_FALSE(v.IsString()) << col;
                    EXPECT_DOUBLE_EQ(v.AsDouble(), c.value) << col;
                    break;
                case Date:
                    ASSERT_FALSE(v.IsString()) << col;
                    EXPECT_NEAR(v.AsDouble(), c.value, 1e-9) << col;
                    break;
                case Text:
                    EXPECT_EQ(v.AsString(), Utf16ToUtf8(c.text)) << col;
                    break;
            }
        }
        ++row;
    }
}

TEST(XLSFile, FormatsFontsAndPalette) {
    TXLSFile f;
    f.NewFile(1);
    TBrvFormat fmt = f.GetFormatList(15);
    fmt.Format = u"0.000";
    fmt.Font.Style.Include(TBrvFontStyle::flsBold);
    const std::int32_t a = f.AddFormat(fmt);
    EXPECT_EQ(f.AddFormat(fmt), a);
    EXPECT_EQ(f.FormatListCount(), a + 1);
    EXPECT_EQ(f.GetFormatList(a).Format, u"0.000");
    EXPECT_EQ(f.GetFormatList(9999), f.GetFormatList(0));
    EXPECT_EQ(f.GetFontList(4), f.GetFontList(0));
    EXPECT_TRUE(f.GetFontList(5).Style.Contains(TBrvFontStyle::flsBold));
    std::vector<bool> used = f.GetUsedPaletteColors();
    ASSERT_EQ(used.size(), 57u);
    EXPECT_FALSE(used[20]);
    TBrvFormat coloured = fmt;
    coloured.FillPattern = {2, 20, 1};
    f.AddFormat(coloured);
    EXPECT_TRUE(f.GetUsedPaletteColors()[20]);
    f.SetColorPalette(3, 0x00123456);
    EXPECT_EQ(f.GetColorPalette(3), 0x00123456u);
    auto g = Reopen(f);
    EXPECT_EQ(g->GetColorPalette(3), 0x00123456u);
    EXPECT_EQ(g->GetFormatList(a).Format, u"0.000");
}

TEST(XLSFile, SheetsInsertDeleteAndRename) {
    TXLSFile f;
    f.NewFile(3);
    f.SelectSheet(3);
    f.DeleteSheet(1);
    EXPECT_EQ(f.SheetCount(), 2);
    EXPECT_EQ(f.ActiveSheet(), 2);
    EXPECT_EQ(MessageOf([&] { f.DeleteSheet(2); }),
              "The index \"2\" of the property \"aSheetCount\" is not in the range 0-1");
    f.SelectSheet(1);
    EXPECT_EQ(MessageOf([&] { f.DeleteSheet(2); }), "There are not visible sheets on the file");
    f.SetCellValue(1, 1, Variant(std::string("copied")));
    f.SetActiveSheetName(u"Data/2024:*");
    EXPECT_EQ(f.ActiveSheetName(), u"Data_2024._");
    f.InsertAndCopySheets(1, 3, 1);
    EXPECT_EQ(f.SheetCount(), 3);
    f.SelectSheet(3);
    EXPECT_EQ(f.GetCellValue(1, 1).AsString(), "copied");
    auto g = Reopen(f);
    g->SelectSheet(3);
    EXPECT_EQ(g->GetCellValue(1, 1).AsString(), "copied");
    // A sheet the workbook does not have cannot become active.
    EXPECT_EQ(MessageOf([&] { g->SetActiveSheet(7); }), "Sheet number \"7\" invalid. Must be between 1 and 3");
    EXPECT_EQ(g->ActiveSheet(), 3);
    EXPECT_FALSE(g->GetColumnHidden(257));
}

TEST(XLSFile, SizesHiddenAndMarkedRows) {
    TXLSFile f;
    f.NewFile(1);
    EXPECT_FALSE(f.GetColumnHidden(257));
    f.SetColumnHidden(2, true);
    EXPECT_EQ(f.GetColumnWidthHiddenIsZero(2), 0);
    EXPECT_EQ(f.GetColumnWidth(2), f.DefaultColWidth());
    f.SetRowHidden(3, true);
    EXPECT_EQ(f.GetRowHeightHiddenIsZero(3), 0);
    for (int r = 1; r <= 5; ++r) f.SetCellValue(r, 1, Variant(std::string(r % 2 ? "keep" : "#del")));
    f.DeleteMarkedRows(u"#del");
    EXPECT_EQ(f.MaxRow(), 3);
    f.SetCellValue(2, 1, Variant(std::string("#page")));
    f.MakePageBreaks(u"#page");
    EXPECT_TRUE(f.GetCellValue(2, 1).IsEmpty());
    EXPECT_TRUE(f.HasHPageBreak(2));
}

TEST(XLSFile, SavingToFilesAndStreams) {
    namespace fs = std::filesystem;
    const fs::path dir = test::RunFolder() / "xls4_save";
    fs::remove_all(dir);
    fs::create_directories(dir);
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("a,b")));
    f.SetCellValue(1, 2, Variant(2.5));
    const std::string xls = (dir / "out.xls").string();
    f.Save(false, xls, {}, {}, nullptr);
    EXPECT_EQ(MessageOf([&] { f.Save(false, xls, {}, {}, nullptr); }),
              "Can't write to file \"" + xls + "\". Check it is not in use by another user");
    TMemoryStream m;
    EXPECT_NO_THROW(f.Save(false, xls, {}, {}, &m));  // a target stream needs no file check
    EXPECT_GT(m.Size(), 0);
    // Without an adapter only the binary form is written, whatever the name.
    const std::string csvName = (dir / "plain.csv").string();
    f.Save(false, csvName, {}, {}, nullptr);
    std::ifstream in(csvName, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xD0);

    TXLSAdapter adapter;
    adapter.SetSaveFormat({TExcelSaveFormatNative::snXLS, TExcelSaveFormatNative::snCSVSemiColon});
    adapter.SetAllowOverwritingFiles(true);
    auto file = adapter.GetWorkbook();
    file->NewFile(1);
    file->SetCellValue(1, 1, Variant(std::string("x;y")));
    file->SetCellValue(1, 2, Variant(2.5));
    std::vector<std::int32_t> formats;
    file->Save(
        false, "",
        [&](TExcelFile&, std::int32_t format, std::string& name) {
            formats.push_back(format);
            name = (dir / (format == 0 ? "both.xls" : "both.csv")).string();
        },
        {}, nullptr);
    EXPECT_EQ(formats, (std::vector<std::int32_t>{0, 2}));
    std::ifstream csv(dir / "both.csv", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "\"x;y\";2.5\r\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Deleting columns takes their widths, formats and hidden flags with them,
// and moves those of the columns after them.
TEST(XLSFile, DeletedColumnsTakeTheirWidthsAndHiddenFlags) {
    TXLSFile f;
    f.NewFile(1);
    f.SetColumnWidth(3, 3000);
    f.SetColumnHidden(4, true);
    f.SetColumnWidth(5, 5000);
    f.SetColumnWidth(7, 7000);
    f.SetCellValue(1, 5, Variant(5.0));
    f.DeleteCols(3, 1);
    EXPECT_TRUE(f.GetColumnHidden(3));
    EXPECT_EQ(f.GetColumnWidth(4), 5000);
    EXPECT_EQ(f.GetColumnWidth(6), 7000);
    EXPECT_EQ(f.GetColumnWidth(7), f.DefaultColWidth());
    EXPECT_EQ(f.GetCellValue(1, 4).AsDouble(), 5.0);
    auto g = std::make_unique<TXLSFile>();
    g->LoadFromBytes(f.SaveToBytes());
    EXPECT_TRUE(g->GetColumnHidden(3));
    EXPECT_FALSE(g->GetColumnHidden(4));
    EXPECT_EQ(g->GetColumnWidth(4), 5000);
    g->DeleteCols(1, 256);
    EXPECT_EQ(g->GetColumnWidth(4), g->DefaultColWidth());
    EXPECT_FALSE(g->GetColumnHidden(3));
}

// Values the file cannot hold as they are: NaN and infinity become the
// number error, as other programs show such results; a text past 32,767
// characters is refused, naming its cell and the limit, and leaves the cell
// as it was.
TEST(XLSFile, NumbersAndTextsTheFileCannotHold) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::numeric_limits<double>::quiet_NaN()));
    f.SetCellValue(1, 2, Variant(-std::numeric_limits<double>::infinity()));
    f.SetCellValue(1, 3, Variant::FromDate(std::numeric_limits<double>::infinity()));
    f.SetCellFormulaX(1, 4, u"=1/0", Variant(std::numeric_limits<double>::quiet_NaN()));
    f.SetCellValue(2, 1, Variant(std::string("kept")));
    EXPECT_EQ(MessageOf([&] { f.SetCellValue(2, 1, Variant(std::string(40000, 'x'))); }),
              "The text for row 2, column 1 has 40000 characters; a cell holds at most 32767");
    EXPECT_EQ(MessageOf([&] { f.SetCellString(2, 1, std::u16string(32768, u'y'), u"", u""); }),
              "The text for row 2, column 1 has 32768 characters; a cell holds at most 32767");
    // Refused whatever it would read as, as an import refuses it.
    EXPECT_EQ(MessageOf([&] { f.SetCellString(2, 1, std::u16string(32768, u'7'), u"", u""); }),
              "The text for row 2, column 1 has 32768 characters; a cell holds at most 32767");
    EXPECT_EQ(MessageOf([&] { f.SetCellFormulaX(2, 1, u"=1", Variant(std::string(32768, 'v'))); }),
              "The text for row 2, column 1 has 32768 characters; a cell holds at most 32767");
    f.SetCellValue(2, 2, Variant(std::string(32767, 'z')));
    // Three bytes of UTF-8 per character but one unit each: 20,000 fit.
    std::string euros;
    for (int i = 0; i < 20000; ++i) euros += "\xE2\x82\xAC";
    f.SetCellValue(2, 3, Variant(euros));
    auto g = Reopen(f);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(g->GetCellValue(1, c).AsString(), "#NUM!") << c;
    EXPECT_EQ(g->GetCellValue(2, 1).AsString(), "kept");
    EXPECT_EQ(g->GetCellValue(2, 2).AsString().size(), 32767u);
    EXPECT_EQ(g->GetCellValue(2, 3).AsString(), euros);
}

// A file that is no workbook is refused with its name in the message, and
// the workbook open before stays as it was.
TEST(XLSFile, ARefusedFileIsNamedAndChangesNothing) {
    const test::ScratchFolder dir("qor-xlsfile");
    const std::filesystem::path bad =
        dir.Write("not-a-workbook.xls", "just text, no compound document at all, long enough for a header to be read");
    TXLSFile f;
    f.NewFile(2);
    f.SetCellValue(1, 1, Variant(4.0));
    EXPECT_EQ(MessageOf([&] { f.OpenFile(bad.string()); }), "The file \"" + bad.string() + "\" is invalid");
    EXPECT_EQ(f.SheetCount(), 2);
    EXPECT_EQ(f.GetCellValue(1, 1).AsDouble(), 4.0);
}

// Built-in names read by their names, not by their one-character codes.
TEST(XLSFile, TheFilterNameReadsByItsName) {
    TXLSFile f;
    f.NewFile(1);
    f.SetAutoFilter(1, 1, 3);
    f.AddRange(TXlsNamedRange{u"Mine", u"=Sheet1!$A$1", 0, 0});
    auto g = Reopen(f);
    std::vector<std::u16string> names;
    for (std::int32_t i = 1; i <= g->GetExcelNameCount(); ++i) names.push_back(g->GetRangeName(i));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"_FilterDatabase", u"Mine"}));
    EXPECT_EQ(g->GetAutoFilterRange().Right, 3);
}

// Sheet names are the same in any case, as formulas see them: a new name
// that differs from another sheet's only in case is refused, and a file
// holding two such names loads with the second made unique.
// A new sheet takes the lowest free "SheetN", counting from 1: numbers
// freed by a delete or a rename are taken again, names given by hand in
// any case are passed over, one at a time or several at once.
TEST(XLSFile, NewSheetsTakeTheLowestFreeNumber) {
    TXLSFile f;
    f.NewFile(1);
    const auto add = [&](std::int32_t n) { f.InsertAndCopySheets(-1, f.SheetCount() + 1, n); };
    const auto names = [&] {
        std::string all;
        for (std::int32_t s = 1; s <= f.SheetCount(); ++s) {
            f.SelectSheet(s);
            all += (s > 1 ? " " : "") + Utf16ToUtf8(f.ActiveSheetName());
        }
        return all;
    };
    for (int k = 0; k < 5; ++k) add(1);
    EXPECT_EQ(names(), "Sheet1 Sheet2 Sheet3 Sheet4 Sheet5 Sheet6");
    f.SelectSheet(3);
    f.DeleteSheet(1);
    f.SelectSheet(4);
    f.SetActiveSheetName(u"SHEET8");
    f.SelectSheet(3);
    f.SetActiveSheetName(u"Totals");
    add(1);
    add(1);
    EXPECT_EQ(names(), "Sheet1 Sheet2 Totals SHEET8 Sheet6 Sheet3 Sheet4");
    add(2);
    add(1);
    EXPECT_EQ(names(), "Sheet1 Sheet2 Totals SHEET8 Sheet6 Sheet3 Sheet4 Sheet5 Sheet7 Sheet9");
}

// Ranges merged one at a time, over others or beside them, against a
// plain model: a range takes in every range it meets, growing until it
// meets no other, and the ranges it took in go; the others stay in their
// order.
TEST(XLSFile, MergedRangesTakeInTheRangesTheyMeet) {
    struct TArea {
        std::int32_t R1, C1, R2, C2;
        bool operator==(const TArea&) const = default;
    };
    std::vector<TArea> model;
    const auto merge = [&](TArea a) {
        if (a.R1 == a.R2 && a.C1 == a.C2) return;  // one cell is no merge
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t i = model.size(); i-- > 0;) {
                const TArea& m = model[i];
                if (m.R1 > a.R2 || m.R2 < a.R1 || m.C1 > a.C2 || m.C2 < a.C1) continue;
                a = {std::min(a.R1, m.R1), std::min(a.C1, m.C1), std::max(a.R2, m.R2), std::max(a.C2, m.C2)};
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                grew = true;
            }
        }
        model.push_back(a);
    };
    TXLSFile f;
    f.NewFile(1);
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 8) % n);
    };
    for (int k = 0; k < 3000; ++k) {
        SCOPED_TRACE(k);
        // Mostly small ranges down a band of rows, now and then a tall or a
        // wide one, and an unmerge of a range that is there.
        if (k % 97 == 96 && !model.empty()) {
            const TArea a = model[static_cast<std::size_t>(next(static_cast<std::uint32_t>(model.size())))];
            f.UnMergeCells(a.R1 + 1, a.C1 + 1, a.R2 + 1, a.C2 + 1);
            model.erase(std::find(model.begin(), model.end(), a));
        } else {
            const std::int32_t r = next(400), c = next(20);
            const std::int32_t h = k % 50 == 0 ? next(100) : next(2), w = k % 70 == 0 ? 30 : next(3);
            const TArea a{r, c, r + h, c + w};
            f.MergeCells(a.R1 + 1, a.C1 + 1, a.R2 + 1, a.C2 + 1);
            merge(a);
        }
        if (k % 100 != 99) continue;
        std::vector<TArea> got;
        for (std::int32_t i = 0; i < f.CellMergedListCount(); ++i) {
            const TXlsCellRange r = f.CellMergedList(i);
            got.push_back({r.Top - 1, r.Left - 1, r.Bottom - 1, r.Right - 1});
        }
        ASSERT_TRUE(got == model);
    }
    EXPECT_GT(model.size(), 20u);
}

TEST(XLSFile, SheetNamesAreUniqueWithoutRegardToCase) {
    TXLSFile f;
    f.NewFile(2);
    f.SelectSheet(2);
    EXPECT_EQ(MessageOf([&] { f.SetActiveSheetName(u"SHEET1"); }), "Sheet name already exists: SHEET1");
    f.SetActiveSheetName(u"SHEET2");  // its own name in another case
    EXPECT_EQ(f.ActiveSheetName(), u"SHEET2");
    f.SelectSheet(1);
    f.SetActiveSheetName(u"Data");
    f.SelectSheet(2);
    f.SetActiveSheetName(u"Datx");
    // Another program wrote the second name as "DATA".
    std::vector<std::uint8_t> bytes = f.SaveToBytes();
    const std::string written = "Datx", clash = "DATA";
    auto at = std::search(bytes.begin(), bytes.end(), written.begin(), written.end());
    ASSERT_NE(at, bytes.end());
    std::copy(clash.begin(), clash.end(), at);
    TXLSFile g;
    g.LoadFromBytes(bytes);
    g.SelectSheet(2);
    EXPECT_EQ(g.ActiveSheetName(), u"DATA1");
    g.SelectSheet(1);
    EXPECT_EQ(g.ActiveSheetName(), u"Data");
}

}  // namespace
}  // namespace qor
