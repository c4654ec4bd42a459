// Delimited text into a sheet: quoting, line ends, column kinds, decoding.
#include <gtest/gtest.h>

#include <algorithm>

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
    // Text behind a closing quote belongs to the same field.
    EXPECT_EQ(Cell(3, 1), "abcd");
    // A lone CR ends a row as LF and CR LF do.
    EXPECT_EQ(Cell(3, 2), "e");
    EXPECT_EQ(Cell(4, 1), "f");
    EXPECT_EQ(Cell(5, 1), "<empty>");
}

// Malformed quoting keeps every character of the source: a quoted field
// reads as its text (doubled quotes as one) followed by whatever stands
// between its closing quote and the next delimiter or line end; a quote
// inside an unquoted field is text; a quote left open runs to the end of
// the source. The same holds for a paste, which is tab-separated.
TEST_F(TextDelim, MalformedQuotingLosesNoCharacter) {
    struct TCase {
        const char* Source;
        std::vector<std::pair<std::pair<int, int>, std::string>> Cells;  // (row, column) -> cell
    } const cases[] = {
        {"\"Smith, John\" ,42", {{{1, 1}, "Smith, John "}, {{1, 2}, "#42"}, {{1, 3}, "<empty>"}}},
        {"\"5\" long,x", {{{1, 1}, "5 long"}, {{1, 2}, "x"}}},
        {"\"ab\"cd\"ef\",y", {{{1, 1}, "abcd\"ef\""}, {{1, 2}, "y"}}},
        {"\"ab\"cd,x\n\"e\"  \r\nz", {{{1, 1}, "abcd"}, {{1, 2}, "x"}, {{2, 1}, "e  "}, {{3, 1}, "z"}}},
        {"ab\"cd,x\"y,\"", {{{1, 1}, "ab\"cd"}, {{1, 2}, "x\"y"}, {{1, 3}, "<empty>"}}},
        {"a,\"bc", {{{1, 1}, "a"}, {{1, 2}, "bc"}}},
        {"a,\"b,c\nd", {{{1, 1}, "a"}, {{1, 2}, "b,c\nd"}, {{2, 1}, "<empty>"}}},
        {"\"a\"\"b\",\"\"\"\",\"\",\"x\"\"\"y",
         {{{1, 1}, "a\"b"}, {{1, 2}, "\""}, {{1, 3}, "<empty>"}, {{1, 4}, "x\"y"}}},
        {"\"two\r\nlines\",x\r\ny", {{{1, 1}, "two\r\nlines"}, {{1, 2}, "x"}, {{2, 1}, "y"}, {{3, 1}, "<empty>"}}},
        {"e\rf\r\rg", {{{1, 1}, "e"}, {{2, 1}, "f"}, {{3, 1}, "<empty>"}, {{4, 1}, "g"}}},
    };
    const auto tabbed = [](std::string t) {
        std::replace(t.begin(), t.end(), ',', '\t');
        return t;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        Import(c.Source);
        for (const auto& [at, text] : c.Cells)
            EXPECT_EQ(Cell(at.first, at.second), text) << at.first << "," << at.second;
        F.NewFile(1);
        F.PasteFromTextClipboardFormat(1, 1, Utf8ToUtf16(tabbed(c.Source)));
        for (const auto& [at, text] : c.Cells)
            EXPECT_EQ(Cell(at.first, at.second), tabbed(text)) << "paste " << at.first << "," << at.second;
    }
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

// Fields are typed as the typed cell writer types them, quoted or not, in
// comma, semicolon and tab files and in a paste: a separator out of the
// settings' place keeps the field as text, as written.
TEST_F(TextDelim, FieldsBecomeNumbersOnlyWhereEverySeparatorStands) {
    const char* const fields[] = {"2,5", "0,1", "-2,5", "1,5,0", "5,", "1,234", "1.5", "1.2.3", "7.8.99", "08/01/2000"};
    const char* const cells[] = {"2,5", "0,1", "-2,5", "1,5,0", "5,", "#1234", "#1.5", "1.2.3", "7.8.99", "#36533"};
    for (const char16_t delim : {u',', u';', u'\t'}) {
        for (const bool paste : {false, true}) {
            if (paste && delim != u'\t') continue;
            SCOPED_TRACE(std::string(paste ? "paste" : "import") + " delimiter " +
                         std::to_string(static_cast<int>(delim)));
            // Every field quoted in the first row, as it stands in the second.
            std::string quoted, plain;
            for (const char* field : fields) {
                if (!quoted.empty()) quoted += static_cast<char>(delim);
                quoted += std::string("\"") + field + "\"";
                const std::string_view fv(field);
                if (!plain.empty()) plain += static_cast<char>(delim);
                plain +=
                    fv.find(static_cast<char>(delim)) == std::string_view::npos ? field : "\"" + std::string(fv) + "\"";
            }
            const std::string text = quoted + "\r\n" + plain + "\r\n";
            if (paste) {
                F.NewFile(1);
                F.PasteFromTextClipboardFormat(1, 1, Utf8ToUtf16(text));
            } else {
                Import(text, delim);
            }
            for (int row = 1; row <= 2; ++row)
                for (std::size_t k = 0; k < std::size(cells); ++k)
                    EXPECT_EQ(Cell(row, static_cast<int>(k) + 1), cells[k]) << row << "," << k + 1;
        }
    }
    // A semicolon file with decimal commas under settings with a decimal
    // point: text, never ten times the number.
    Import("price;qty\n2,5;1,5\n12,75;0,25\n", u';');
    EXPECT_EQ(Cell(2, 1), "2,5");
    EXPECT_EQ(Cell(2, 2), "1,5");
    EXPECT_EQ(Cell(3, 1), "12,75");
    EXPECT_EQ(Cell(3, 2), "0,25");
}

// A field past the cell's limit refuses the whole import or paste, naming
// its row, its column and the limit, before any cell is written.
TEST_F(TextDelim, AFieldPastTheCellLimitIsRefusedNamingItsCell) {
    const std::string over(32768, 'x');
    const std::string text = "a,b,c\nd,e," + over + "\n";
    const char* const message = "The text for row 2, column 3 has 32768 characters; a cell holds at most 32767";
    F.NewFile(1);
    TMemoryStream s;
    s.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    s.SetPosition(0);
    try {
        LoadFromTextDelim(s, F, u',', 1, 1, {});
        ADD_FAILURE() << "no refusal";
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(Cell(1, 1), "<empty>");
    // A paste at (3, 2): the field lands in row 4, column 4; a text column
    // is refused as a typed one is.
    std::string tabbed = text;
    std::replace(tabbed.begin(), tabbed.end(), ',', '\t');
    try {
        F.PasteFromTextClipboardFormat(3, 2, Utf8ToUtf16(tabbed));
        ADD_FAILURE() << "no refusal";
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "The text for row 4, column 4 has 32768 characters; a cell holds at most 32767");
    }
    EXPECT_EQ(Cell(3, 2), "<empty>");
    s.SetPosition(0);
    EXPECT_THROW(LoadFromTextDelim(s, F, u',', 1, 1,
                                   {TColumnImportKind::ciText, TColumnImportKind::ciText, TColumnImportKind::ciText}),
                 EExcelException);
    EXPECT_EQ(Cell(1, 1), "<empty>");
    // One character fewer fits.
    Import("a,b,c\nd,e," + std::string(32767, 'x') + "\n");
    EXPECT_EQ(Cell(2, 3).size(), 32767u);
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

// Every 16-bit unit of the decoded text comes back into its cell as it
// was, from 8-bit and 16-bit sources alike: characters of one to three
// UTF-8 bytes, a pair of surrogates, a lone surrogate, quoted fields with
// doubled quotes around them, a delimiter outside ASCII. A field's length
// is counted in 16-bit units: 32767 two-byte characters fill a cell, one
// more refuses the import before any cell is written.
TEST_F(TextDelim, UnitsComeBackWhateverTheSourceEncoding) {
    const std::u16string fields[] = {u"plain",
                                     u"caf\u00E9",
                                     u"\u20AC x",
                                     u"\U0001F600!",
                                     u"\"q\u00E9\"",
                                     u"a\xD800"
                                     u"b"};
    const auto utf16 = [](const std::u16string& t, bool be) {
        std::string b = be ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t c : t) {
            const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
            b += be ? std::string{hi, lo} : std::string{lo, hi};
        }
        return b;
    };
    for (const char16_t delim : {u',', u'\u00A7'}) {
        std::u16string line;
        for (const std::u16string& f : fields) {
            if (!line.empty()) line += delim;
            // Quotes inside a field are doubled in a quoted field.
            std::u16string quoted = u"\"";
            for (const char16_t c : f) quoted += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
            line += f.find(u'"') != std::u16string::npos ? quoted + u"\"" : f;
        }
        line += u"\r\nlast\n";
        struct {
            const char* Name;
            std::string Bytes;
            TEncoding Encoding;
        } const sources[] = {
            {"UTF-8", Utf16ToUtf8(line), TEncoding::UTF8},
            {"UTF-16LE", utf16(line, false), TEncoding::ASCII},
            {"UTF-16BE", utf16(line, true), TEncoding::ASCII},
        };
        for (const auto& src : sources) {
            SCOPED_TRACE(std::string(src.Name) + (delim == u',' ? " ," : " \u00A7"));
            Import(src.Bytes, delim, {TColumnImportKind::ciGeneral, TColumnImportKind::ciText}, src.Encoding, true);
            // Cells read back as UTF-8 (a lone surrogate as the replacement
            // character, which UTF-8 sources hold in its place).
            for (std::size_t k = 0; k < std::size(fields); ++k)
                EXPECT_EQ(Cell(1, static_cast<int>(k) + 1), Utf16ToUtf8(fields[k])) << k;
            EXPECT_EQ(Cell(2, 1), "last");
        }
    }
    // ANSI: bytes past ASCII are two or three bytes once decoded.
    Import("\xE9t\xE9,\x80\n", u',', {}, TEncoding::ANSI);
    EXPECT_EQ(Cell(1, 1), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Cell(1, 2), "\xE2\x82\xAC");

    std::string full;
    for (int i = 0; i < 32767; ++i) full += "\xC3\xA9";
    Import("x,y\n" + full + "\n", u',', {}, TEncoding::UTF8);
    EXPECT_EQ(Utf8ToUtf16(Cell(2, 1)).size(), 32767u);
    F.NewFile(1);
    TMemoryStream s;
    const std::string over = "x,y\n" + full + "\xC3\xA9\n";
    s.WriteBuffer(over.data(), static_cast<std::int64_t>(over.size()));
    s.SetPosition(0);
    EXPECT_THROW(LoadFromTextDelim(s, F, u',', 1, 1, {}, TEncoding::UTF8, false), EExcelException);
    EXPECT_EQ(Cell(1, 1), "<empty>");
}

}  // namespace
}  // namespace qor
