// Tokens to formula text, including tokens the encoder never writes, and the
// decoder's refusal of broken token arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/SysUtils.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Decoder.h"
#include "spreadsheet/formulas/Encoder.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"

namespace qor {
namespace {

using test::HexBytes;
using test::WithLength;

// Feeds hand-built token arrays to RPNToString and compares the text, or the message of the
// exception, with what is expected. Decode puts a length word before the tokens and any trailing
// data behind them, while Failure turns a refusal into its message. Some tests run the encoder
// first, in the order Parse, TotalSize, CopyToPtr, to obtain tokens or to check a round trip.
// Sheet prefixes, names and companion records are looked up through Cells and Refs; gtest builds a
// new fixture for each test, so what one test adds to them is gone in the next.
class FormulaParserTest : public ::testing::Test {
protected:
    test::TFakeWorkbook Book;
    TReferences Refs;
    // Holds pointers to the two members above, so it stays declared after them: they are then
    // constructed before it and destroyed after it.
    test::TFakeCellList Cells{&Book, &Refs};

    // Decoding starts at offset 2, just behind the length word, but the size passed is that of the
    // whole block, so that array constants and memory areas can reach the trailing data.
    // Exceptions leave this overload; the hex one catches them.
    std::string Decode(const std::vector<std::uint8_t>& tokens, const std::vector<std::uint8_t>& trailing = {}) {
        const std::vector<std::uint8_t> block = WithLength(tokens, trailing);
        return Utf16ToUtf8(RPNToString(block.data(), 2, block.size(), &Cells));
    }
    // A refusal comes back as text, so a bad row in a table of cases shows up as a mismatch with
    // its message and the loop goes on to the next row.
    std::string Decode(const std::string& hex) {
        try {
            return Decode(HexBytes(hex));
        } catch (const Exception& e) {
            return "raised: " + e.Message();
        }
    }
    // Takes the block as it stands, length word included, so that a test can pass a length that
    // does not match the data. The hex overload adds a correct length word first.
    std::string Failure(const std::vector<std::uint8_t>& block) {
        try {
            RPNToString(block.data(), 2, block.size(), &Cells);
        } catch (const Exception& e) {
            return e.Message();
        }
        // Differs from the messages the tests expect, so a broken array that decodes without
        // complaint fails the comparison.
        return "no failure";
    }
    std::string Failure(const std::string& hex) { return Failure(WithLength(HexBytes(hex))); }
};

TEST_F(FormulaParserTest, TokenTable) {
    struct Case {
        const char* tokens;
        const char* text;
    };
    // References hold a zero-based row word, a column byte and a flag byte: 44 09 00 1B C0 is row
    // 9 and column 27, hence AB10. In the flag byte 0x40 makes the column relative and 0x80 the
    // row; a clear bit gives a dollar sign. Function tokens end in a function number, preceded in
    // the 22 and 42 forms by an argument count. The literal with the omega is split in two because
    // an A straight after \xA9 would be read as a further hex digit.
    const Case cases[] = {
        {"24 00 00 00 C0", "=A1"},
        {"24 00 00 00 00", "=$A$1"},
        {"44 09 00 1B C0", "=AB10"},
        {"64 FF FF FF 00", "=$IV$65536"},
        {"25 00 00 FF FF 00 C0 02 C0", "=A:C"},
        {"25 00 00 FF FF 00 00 02 40", "=$A:C"},
        {"25 00 00 02 00 00 00 FF 00", "=$A$1:$IV$3"},
        {"2C 00 00 00 C0", "=A1"},
        {"2A 00 00 00 C0", "=#REF!"},
        {"2B 00 00 00 00 00 00 00 00", "=#REF!"},
        {"3C 00 00 00 00 00 00", "=#REF!"},
        {"3D 00 00 00 00 00 00 00 00 00 00", "=#REF!"},
        {"17 05 00 61 22 62 22 63", "=\"a\"\"b\"\"c\""},
        {"17 02 01 A9 03 41 00",
         "=\"\xCE\xA9"
         "A\""},
        {"1C 07", "=#DIV/0!"},
        {"1C 63", "=#BRIVANT_UNKNOWN"},
        {"1D 01", "=TRUE"},
        {"1D 00", "=FALSE"},
        {"1E 39 30", "=12345"},
        {"1F 00 00 00 00 00 00 E0 3F", "=0.5"},
        {"24 00 00 00 C0 24 00 00 01 C0 24 00 00 02 C0 22 03 04 00", "=SUM(A1,B1,C1)"},
        {"21 13 00", "=PI()"},
        {"1E 01 00 1E 02 00 03 15 1E 03 00 05", "=(1+2)*3"},
        {"1E 01 00 13 12", "=+-1"},
        {"1E 01 00 14", "=1%"},
        {"24 00 00 00 C0 24 00 00 01 C0 0F", "=A1 B1"},
        {"24 00 00 00 C0 24 00 00 01 C0 19 40 00 02 03", "=A1  +B1"},
        {"19 40 01 01 24 00 00 00 C0", "=\rA1"},
        {"1E 01 00 19 40 05 01 19 40 02 01 15", "= (1\r)"},
        {"24 00 00 00 C0 19 10 00 00", "=SUM(A1)"},
        {"19 01 00 00 21 22 00", "=TRUE()"},
        {"1E 01 00 19 04 01 00 08 00 0C 00 1E 02 00 1E 03 00 42 03 64 00", "=CHOOSE(1,2,3)"},
        {"16 1E 01 00 22 02 04 00", "=SUM(,1)"},
        {"1A 1B 1E 01 00", "=1"},
        {"1E 01 00 1E 02 00", "=2"},  // more operands than operators: the last one
        {"27 00 00 00 00 00 00 24 00 00 00 C0", "=A1"},
        {"29 05 00 24 00 00 00 C0", "=A1"},
    };
    for (const Case& c : cases) {
        // Adds the token bytes to a failure's output, since the comparison itself shows nothing
        // but the two texts.
        SCOPED_TRACE(c.tokens);
        EXPECT_EQ(Decode(c.tokens), c.text);
    }
}

TEST_F(FormulaParserTest, NumbersAreWrittenWithAPointWhateverTheSettings) {
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = '.';
    ScopedFormatSettings scope(comma);
    EXPECT_EQ(Decode("1F 00 00 00 00 00 00 E0 3F"), "=0.5");
    // Seven digits before the point and a fraction after it, so either separator from the settings
    // would show in the text if it were used.
    EXPECT_EQ(Decode("1F 00 00 00 80 80 4F 32 41"), "=1200000.5");
}

// A number's text is the shortest that reads back to the same double, and
// the encoder reads it back to the same value: as a number token (a short
// integer token for a whole number up to 65535), for a negative number that
// of its magnitude and a unary minus; an array constant's value reads the
// same way.
TEST_F(FormulaParserTest, NumbersReadBackToTheSameDouble) {
    struct Case {
        double v;
        const char* text;
    };
    // The rows sit on both sides of the change of notation: 15 digits before the point are written
    // out, 16 take an exponent, and 0.0001 is written out where 1E-5 is not. 65535.5 and 65536 are
    // just past what the short integer token can hold, one by its fraction and the other by its
    // size.
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {9007199254740993.0, "9.007199254740992E15"},  // 2^53 + 1 is not a double: its neighbour
        {9007199254740991.0, "9.007199254740991E15"},
        {123456789.12345678, "123456789.12345678"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.234567890123456E15"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {-std::numeric_limits<double>::denorm_min(), "-5E-324"},
        {1e20, "1E20"},
        {1.5e20, "1.5E20"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {1.0 / 3, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {65535.5, "65535.5"},
        {65536, "65536"},
        {-7, "-7"},
        {0.1, "0.1"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> tokens{0x1F};
        // The bytes are copied in host order, which matches the token format on a little-endian
        // machine.
        const auto* bits = reinterpret_cast<const std::uint8_t*>(&c.v);
        tokens.insert(tokens.end(), bits, bits + 8);
        const std::string text = Decode(tokens);
        EXPECT_EQ(text, std::string("=") + c.text);

        TParseString p(Utf8ToUtf16(text), &Cells, fmValue);
        p.Parse();
        // TotalSize counts the length word as well as the tokens, which is why the comparison
        // below starts at back.begin() + 2.
        std::vector<std::uint8_t> back(static_cast<std::size_t>(p.TotalSize()));
        p.CopyToPtr(back.data(), 0);
        std::vector<std::uint8_t> want;
        // The sign never reaches the number token: -7 is expected as 1E 07 00 13, and -2.5 as 1F,
        // the eight bytes of 2.5, then 13.
        const double magnitude = std::fabs(c.v);
        if (magnitude <= 65535 && magnitude == std::floor(magnitude)) {
            const auto i = static_cast<std::uint16_t>(magnitude);
            want = {0x1E, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
        } else {
            const auto* mbits = reinterpret_cast<const std::uint8_t*>(&magnitude);
            want = {0x1F};
            want.insert(want.end(), mbits, mbits + 8);
        }
        if (c.v < 0) want.push_back(0x13);  // unary minus
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin() + 2, back.end()), want) << c.text;

        // The header is a column byte and a row word, both stored one less than the count, so
        // three zeros mean one by one. The 0x01 marks a number, and its eight bytes follow with
        // their sign, as no unary minus token exists inside an array.
        std::vector<std::uint8_t> trailing{0x00, 0x00, 0x00, 0x01};  // one value
        trailing.insert(trailing.end(), bits, bits + 8);
        EXPECT_EQ(Decode(HexBytes("20 00 00 00 00 00 00 00"), trailing), std::string("={") + c.text + "}");
    }
    // Zero of either sign is "0", read back as the short integer token.
    for (const double zero : {0.0, -0.0}) {
        // The two zeros differ in the sign bit of their last byte, 00 against 80, and both have to
        // come out without a minus.
        std::vector<std::uint8_t> tokens{0x1F};
        tokens.insert(tokens.end(), reinterpret_cast<const std::uint8_t*>(&zero),
                      reinterpret_cast<const std::uint8_t*>(&zero) + 8);
        EXPECT_EQ(Decode(tokens), "=0");
    }
}

TEST_F(FormulaParserTest, ArrayConstantsAndMemoryAreasReadTheTrailingData) {
    std::vector<std::uint8_t> trailing = {0x01, 0x01, 0x00};  // 2 columns, 2 rows
    double one = 1, two = 2.5;
    trailing.push_back(0x01);
    trailing.insert(trailing.end(), reinterpret_cast<std::uint8_t*>(&one), reinterpret_cast<std::uint8_t*>(&one) + 8);
    trailing.push_back(0x01);
    trailing.insert(trailing.end(), reinterpret_cast<std::uint8_t*>(&two), reinterpret_cast<std::uint8_t*>(&two) + 8);
    // A text value: type 0x02, a length word of 2, an option byte and two characters. The quote is
    // doubled on output, which gives "a""" in the formula.
    const std::vector<std::uint8_t> text = {0x02, 0x02, 0x00, 0x00, 'a', '"'};
    trailing.insert(trailing.end(), text.begin(), text.end());
    // Booleans and errors fill nine bytes like numbers do: the type, the value and seven bytes of
    // padding. The 0x10 entry is the surplus fifth value.
    const std::vector<std::uint8_t> rest = {0x04, 1, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0};
    trailing.insert(trailing.end(), rest.begin(), rest.end());
    // A 2 x 2 array holds four values; the fifth value behind them is not read.
    EXPECT_EQ(Decode(HexBytes("60 00 00 00 00 00 00 00"), trailing), "={1,2.5;\"a\"\"\",TRUE}");

    // A memory area's list is stepped over before the array that follows it.
    std::vector<std::uint8_t> trail2 = {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};  // one area
    // A one by one array holding an error value. If the ten bytes of the area list were not
    // skipped, the array would start at their 01 00 00, take itself for two columns by one row and
    // then meet the value type 0, which is refused.
    trail2.insert(trail2.end(), {0x00, 0x00, 0x00, 0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Decode(HexBytes("26 00 00 00 00 04 00 24 00 00 00 C0 20 00 00 00 00 00 00 00 0F"), trail2), "=A1 {#N/A}");

    // Unknown value types and a list running past the data are refused.
    EXPECT_EQ(Failure(WithLength(HexBytes("20 00 00 00 00 00 00 00"), {0, 0, 0, 0x00})),
              "Error reading formula, Token Id: 0x 0 is not supported");
    // A number needs eight bytes after its type and two are left. In the next check the list
    // announces 65535 areas and has no data behind it.
    EXPECT_EQ(Failure(WithLength(HexBytes("20 00 00 00 00 00 00 00"), {0, 0, 0, 0x01, 1, 2})), "Error reading record");
    EXPECT_EQ(Failure(WithLength(HexBytes("26 00 00 00 00 00 00"), {0xFF, 0xFF})), "Error reading record");
}

TEST_F(FormulaParserTest, SheetPrefixesAndNamesComeFromTheReferences) {
    // Parsing also enters the two sheet prefixes in Refs, as references 0 and 1. The checks
    // further down rely on this: the range 0-1 in the sheet reference message and the token that
    // uses reference 0.
    TParseString p(u"=Sheet2!A1+Sheet1:Sheet3!B2", &Cells, fmValue);
    p.Parse();
    std::vector<std::uint8_t> block(static_cast<std::size_t>(p.TotalSize()));
    p.CopyToPtr(block.data(), 0);
    // The prefixes come back in quotes although the source text had none, and a sheet range is
    // quoted as a whole.
    EXPECT_EQ(Utf16ToUtf8(RPNToString(block.data(), 2, block.size(), &Cells)), "='Sheet2'!A1+'Sheet1:Sheet3'!B2");

    // Defined names are 1-based in the token.
    EXPECT_EQ(Decode("23 02 00 00 00"), "=Rates");
    // The message gives the zero-based index, so token value 3 is reported as 2. Sheet references
    // are zero-based in the token already, and 7 is reported as 7.
    EXPECT_EQ(Failure("23 03 00 00 00"), "The index \"2\" of the property \"Name Index\" is not in the range 0-1");
    EXPECT_EQ(Failure("3A 07 00 00 00 00 C0"),
              "The index \"7\" of the property \"Sheet Reference\" is not in the range 0-1");
    // A reference to a deleted sheet reads as the error it is, never as a
    // reference to the formula's own sheet.
    Refs.InsertSheets(1, -1);
    // Reference 0 was Sheet2, the sheet just removed. The error replaces the sheet prefix alone;
    // the cell address behind it stays.
    EXPECT_EQ(Decode("3A 00 00 00 00 00 C0"), "=#REF!A1");
}

TEST_F(FormulaParserTest, UserFunctionsTakeTheirNameFromTheExternalName) {
    TRecordData addIn = {0x01, 0x00, 0x01, 0x3A};
    Refs.AddSupBook(std::make_unique<TSupBookRecord>(xlr_SUPBOOK, addIn));
    // Six bytes of zeros, the name's length 6, an option byte, the six characters, then a two-byte
    // token array with its length word.
    TRecordData ext = {0, 0, 0, 0, 0, 0, 6, 0, 'M', 'Y', 'F', 'U', 'N', 'C', 0x02, 0x00, 0x1C, 0x17};
    Refs.AddExternName(std::make_unique<TExternNameRecord>(xlr_EXTERNNAME, ext));
    TRecordData sheet = {0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFE, 0xFF};
    Refs.AddExternRef(TExternSheetRecord(xlr_EXTERNSHEET, sheet));
    // The count in the 42 token includes the name itself: 3 stands for MYFUNC, 5 and A1, so two
    // arguments are written. With a count of 1, as below, the parentheses stay empty.
    EXPECT_EQ(Decode("39 00 00 01 00 00 00 1E 05 00 24 00 00 00 C0 42 03 FF 00"), "=MYFUNC(5,A1)");
    EXPECT_EQ(Decode("39 00 00 01 00 00 00 42 01 FF 00"), "=MYFUNC()");
    // Without a context the decoder refuses the external name.
    const std::vector<std::uint8_t> block = WithLength(HexBytes("39 00 00 01 00 00 00"));
    // Failure always passes Cells, so the call with a null context has to be made by hand here.
    try {
        RPNToString(block.data(), 2, block.size(), nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "References must not be nil");
    }
}

TEST_F(FormulaParserTest, ArrayAndTableFormulasReadTheirCompanionRecords) {
    // An array formula at C5 whose ARRAY record holds SUM(A1:B2*C1:D2).
    TParseString p(u"=SUM(A1:B2*C1:D2)", &Cells, fmArray);
    p.Parse();
    TRecordData array(14, 0);
    // The record has 12 bytes ahead of the length word and tokens from offset 14. TotalSize
    // already includes that word, hence the minus 2; CopyToPtr then writes word and tokens
    // together from offset 12.
    array.resize(14 + static_cast<std::size_t>(p.TotalSize()) - 2);
    p.CopyToPtr(array.data(), 12);
    TRecordData formula(27, 0);
    SetWord(formula.data(), 0, 4);
    SetWord(formula.data(), 2, 2);
    // The five token bytes at offset 22 are 01 followed by row 4 and column 2, pointing the cell
    // at itself. The decoder goes from such a token to the cell in Cells and on to the ARRAY
    // record it has adopted.
    SetWord(formula.data(), 20, 5);
    formula[22] = 0x01;
    SetWord(formula.data(), 23, 4);
    SetWord(formula.data(), 25, 2);
    auto cell = std::make_unique<TFormulaRecord>(xlr_FORMULA, formula);
    cell->AdoptFollower(std::make_unique<TBaseRecord>(xlr_ARRAY, array));
    Cells.Cells[{4, 2}] = std::move(cell);
    EXPECT_EQ(Decode("01 04 00 02 00"), "{=SUM(A1:B2*C1:D2)}");

    // A data table with two input cells (option bit 3).
    TRecordData table(16, 0);
    // After the options come two row and column pairs, zero-based: 0,0 is written as $A$1 and 1,1
    // as $B$2.
    SetWord(table.data(), 6, 0x08);
    SetWord(table.data(), 8, 0);
    SetWord(table.data(), 10, 0);
    SetWord(table.data(), 12, 1);
    SetWord(table.data(), 14, 1);
    TRecordData f2(27, 0);
    SetWord(f2.data(), 20, 5);
    auto tcell = std::make_unique<TFormulaRecord>(xlr_FORMULA, f2);
    tcell->AdoptFollower(std::make_unique<TBaseRecord>(xlr_TABLE, table));
    Cells.Cells[{7, 7}] = std::move(tcell);
    EXPECT_EQ(Decode("02 07 00 07 00"), "{=TABLE($A$1,$B$2)}");

    // The cell list's failures pass through.
    EXPECT_EQ(Failure("01 09 00 09 00"), "Can't find Shared Formula");
    // The cell exists but its follower is a TABLE record, so an array token that points to it is
    // refused. The row in the next check is 0x03E8, which is 1000.
    EXPECT_EQ(Failure("01 07 00 07 00"), "Formula at Row 7, column 7 is not supported. Token Id: 0x 1");
    EXPECT_EQ(Failure("01 E8 03 00 00"), "Invalid Row (1000)");
}

TEST_F(FormulaParserTest, AnArrayFormulaThatLeadsToItselfIsRefused) {
    TRecordData array(14 + 5, 0);
    SetWord(array.data(), 12, 5);
    // The remaining four bytes are zero, meaning row 0 and column 0, the very cell this record
    // belongs to. Without a check the decoder would go round from token to record to token without
    // end.
    array[14] = 0x01;  // ptgExp to the same cell
    TRecordData formula(27, 0);
    SetWord(formula.data(), 20, 5);
    formula[22] = 0x01;
    auto cell = std::make_unique<TFormulaRecord>(xlr_FORMULA, formula);
    cell->AdoptFollower(std::make_unique<TBaseRecord>(xlr_ARRAY, array));
    Cells.Cells[{0, 0}] = std::move(cell);
    EXPECT_EQ(Failure("01 00 00 00 00"), "Error reading formula, Token Id: 0x 1 is not supported");
}

TEST_F(FormulaParserTest, BrokenTokenArraysAreRefused) {
    EXPECT_EQ(Failure("18 00"), "Error reading formula, Token Id: 0x18 is not supported");
    EXPECT_EQ(Failure("80"), "Error reading formula, Token Id: 0x80 is not supported");
    EXPECT_EQ(Failure("24 00 00"), "Error reading record");
    EXPECT_EQ(Failure("17 05 00 61"), "Error reading record");
    // A jump table with count 5 takes six words, one more than its count, and a single word
    // follows.
    EXPECT_EQ(Failure("19 04 05 00 00 00"), "Error reading record");
    // An operator finds no operands on the stack; an empty array, as below, leaves no result to
    // return.
    EXPECT_EQ(Failure("03"), "String Stack is empty");
    EXPECT_EQ(Failure(""), "String Stack is empty");
    EXPECT_EQ(Failure("22 01 90 01"), "The index \"400\" of the property \"Function name\" is not in the range 0-367");
    // The length word promises more than the block holds.
    EXPECT_EQ(Failure(std::vector<std::uint8_t>{0x09, 0x00, 0x24, 0x00, 0x00, 0x00, 0xC0}), "Error reading record");
    // The block ends inside its own length word, so the start offset 2 already lies beyond the
    // data.
    EXPECT_EQ(Failure(std::vector<std::uint8_t>{0x01}), "Error reading record");
}

}  // namespace
}  // namespace qor
