// Delimited text into a sheet: quoting, line ends, column kinds, decoding.
#include <gtest/gtest.h>

#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/DelimitedText.h"
#include "spreadsheet/file/WorkbookFile.h"

namespace qor {
namespace {

class TextDelim : public ::testing::Test {
protected:
    void Import(const std::string& text, char16_t delim = u',', std::vector<TColumnImportKind> kinds = {},
                TEncoding enc = TEncoding::ASCII, bool bom = false) {
        F.NewFile(3);
        TMemoryStream s;
        s.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        s.SetPosition(0);
        if (enc == TEncoding::ASCII && !bom)
            LoadFromTextDelim(s, F, delim, 1, 1, kinds);
        else
            LoadFromTextDelim(s, F, delim, 1, 1, kinds, enc, bom);
    }
    std::string Cell(int r, int c) {
        const Variant v = F.GetCellValue(r, c);
        if (v.IsEmpty()) return "<empty>";
        if (v.IsBoolean()) return v.AsBoolean() ? "<true>" : "<false>";
        if (v.IsString()) return v.AsString();
        return "#" + FloatToStr(v.AsDouble(), DefaultFormatSettings());
    }
    TXLSFile F;
};

TEST_F(TextDelim, QuotesDelimitersAndEmptyFields) {
    Import("a,\"b,c\",d\nx,,z\n\"say \"\"hi\"\"\",\"two\nlines\",e\n");
    EXPECT_EQ(Cell(1, 1), "a");
    EXPECT_EQ(Cell(1, 2), "b,c");
    EXPECT_EQ(Cell(1, 3), "d");
    EXPECT_EQ(Cell(2, 1), "x");
    EXPECT_EQ(Cell(2, 2), "<empty>");
    EXPECT_EQ(Cell(2, 3), "z");
    EXPECT_EQ(Cell(3, 1), "say \"hi\"");
    EXPECT_EQ(Cell(3, 2), "two\nlines");
    EXPECT_EQ(Cell(3, 3), "e");
    EXPECT_EQ(Cell(4, 1), "<empty>");
}

TEST_F(TextDelim, LineEnds) {
    Import("a,b\r\nc,d\r\n\"ab\"cd,e\rf\n");
    EXPECT_EQ(Cell(1, 2), "b");
    EXPECT_EQ(Cell(2, 1), "c");
    // Text behind a closing quote is a second field of the same column.
    EXPECT_EQ(Cell(3, 1), "cd");
    // A lone CR does not start a row: f replaces e in the same cell.
    EXPECT_EQ(Cell(3, 2), "f");
    EXPECT_EQ(Cell(4, 1), "<empty>");
}

TEST_F(TextDelim, TypedFieldsAndColumnKinds) {
    Import("1.5;true;FALSE;1,234.5;12,34; padded ;25/12/2020;007\n", u';',
           {TColumnImportKind::ciGeneral, TColumnImportKind::ciGeneral, TColumnImportKind::ciGeneral,
            TColumnImportKind::ciGeneral, TColumnImportKind::ciGeneral, TColumnImportKind::ciGeneral,
            TColumnImportKind::ciGeneral, TColumnImportKind::ciText});
    EXPECT_EQ(Cell(1, 1), "#1.5");
    EXPECT_EQ(Cell(1, 2), "<true>");
    EXPECT_EQ(Cell(1, 3), "<false>");
    EXPECT_EQ(Cell(1, 4), "#1234.5");
    EXPECT_EQ(Cell(1, 5), "12,34");
    EXPECT_EQ(Cell(1, 6), " padded ");  // text is stored as it came
    EXPECT_EQ(Cell(1, 7), "#44190");
    EXPECT_EQ(Utf16ToUtf8(F.GetFormatList(F.GetCellFormat(1, 7)).Format), "dd/mm/yyyy");
    EXPECT_EQ(Cell(1, 8), "007");

    Import("keep\tskip\tafter\n", u'\t', {TColumnImportKind::ciText, TColumnImportKind::ciSkip});
    EXPECT_EQ(Cell(1, 1), "keep");
    EXPECT_EQ(Cell(1, 2), "<empty>");
    EXPECT_EQ(Cell(1, 3), "after");
}

TEST_F(TextDelim, NumbersFollowTheCallersSettings) {
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    F.SetFormatSettings(fs);
    TMemoryStream s;
    const std::string text = "1,5;1.234,5\n";
    s.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    s.SetPosition(0);
    F.NewFile(1);
    LoadFromTextDelim(s, F, u';', 1, 1, {});
    EXPECT_EQ(Cell(1, 1), "#1.5");
    EXPECT_EQ(Cell(1, 2), "#1234.5");
}

TEST_F(TextDelim, Decoding) {
    Import("caf\xC3\xA9,x\n");
    EXPECT_NE(Cell(1, 1), "café");  // plain ASCII decoding drops it
    Import(
        "\xEF\xBB\xBF"
        "caf\xC3\xA9,\xCE\xB1\n",
        u',', {}, TEncoding::ASCII, true);
    EXPECT_EQ(Cell(1, 1), "café");
    EXPECT_EQ(Cell(1, 2), "α");
}

}  // namespace
}  // namespace qor
