// Formula text to tokens: the bytes of each construct, the round trip back
// through the decoder, and the parser's messages.
#include <gtest/gtest.h>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Decoder.h"
#include "spreadsheet/formulas/Encoder.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"

namespace qor {
namespace {

using test::Hex;

// Turns formula text into BIFF8 token bytes through TParseString and compares them with expected
// hex, with the text decoded from them, or with the message of the Exception thrown. Encode does
// the parsing and copying, and the other helpers wrap it. gtest builds a new fixture for each
// test, but within one test the formulas share Book, Refs and Cells. External sheet entries added
// by one formula therefore stay for the next, and the order of the statements decides the entry
// indexes expected later.
class EncodeFormulaTest : public ::testing::Test {
protected:
    test::TFakeWorkbook Book;
    TReferences Refs;
    // Declared last because members are built in declaration order and this one is handed the
    // addresses of the two above. A test may still change Book.Sheets or Book.Names later; the
    // next parse sees the change.
    test::TFakeCellList Cells{&Book, &Refs};

    // Gives the length word followed by the tokens, the layout the decoder is later given with
    // start position 2. The mode sets the operand class of the outermost result.
    std::vector<std::uint8_t> Encode(const std::u16string& text, TFmReturnType mode = fmValue) {
        TParseString p(text, &Cells, mode);
        p.Parse();
        // Read only after Parse, since the size comes from the tokens parsed. It includes the
        // length word: "=5" has three token bytes and gives 5.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(p.TotalSize()));
        p.CopyToPtr(out.data(), 0);
        return out;
    }
    // Tokens without the length word.
    std::string Tokens(const std::u16string& text, TFmReturnType mode = fmValue) {
        std::vector<std::uint8_t> all = Encode(text, mode);
        // Skipping two bytes stays within the vector because TotalSize counts the length word.
        return Hex(std::vector<std::uint8_t>(all.begin() + 2, all.end()));
    }
    // Encodes and decodes against the same Cells, so entry and name indexes written into the
    // tokens are looked up in the very tables that produced them.
    std::u16string RoundTrip(const std::u16string& text) {
        const std::vector<std::uint8_t> all = Encode(text);
        return RPNToString(all.data(), 2, all.size(), &Cells);
    }
    // Catches only Exception; anything else leaves the helper and fails the test. An accepted
    // formula returns "no failure", so it shows up as an ordinary mismatch against the expected
    // message.
    std::string Failure(const std::u16string& text) {
        try {
            Encode(text);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no failure";
    }
};

TEST_F(EncodeFormulaTest, SumOfAreaTimesTwoGivesTheDocumentedBytes) {
    // The length word 11 00 is 17: nine bytes for the area, four for the SUM call (one argument,
    // function 4), three for the integer 2 and one for the multiplication. Operands come before
    // their operator.
    EXPECT_EQ(Hex(Encode(u"=SUM(A1:B2)*2")), "11 00 25 00 00 01 00 00 C0 01 C0 42 01 04 00 1E 02 00 05");
}

// Numbers pick the shortest form: whole values up to 65535 take token 1E and a word, so 1E3
// becomes E8 03, while 65536 and 1.5 take 1F and an eight-byte double. Calls with a fixed number
// of arguments use 41, those with a variable number use 42 and a count; an argument left out still
// counts, as token 16.
TEST_F(EncodeFormulaTest, TokenTable) {
    struct Case {
        const char16_t* text;
        const char* tokens;
    };
    // A reference stores a zero-based row word, then a column word whose top bits mark the
    // relative parts: 80 for the row, 40 for the column. So A1 ends in C0, A$1 in 40, $A1 in 80
    // and $A$1 in 00. Blanks become 19 40, a place and a count. In "=A1 +B1" the blank stands
    // before the 03 of the plus, behind both operands, because it belongs to the operator.
    const Case cases[] = {
        {u"=A1", "44 00 00 00 C0"},
        {u"=$A$1", "44 00 00 00 00"},
        {u"=A$1", "44 00 00 00 40"},
        {u"=$A1", "44 00 00 00 80"},
        {u"=IV65536", "44 FF FF FF C0"},
        {u"=1:3", "45 00 00 02 00 00 80 FF 80"},
        {u"=A:C", "45 00 00 FF FF 00 40 02 40"},
        {u"=5", "1E 05 00"},
        {u"=65535", "1E FF FF"},
        {u"=1E3", "1E E8 03"},
        {u"=65536", "1F 00 00 00 00 00 00 F0 40"},
        {u"=1.5", "1F 00 00 00 00 00 00 F8 3F"},
        {u"=SUM(A1,B1)", "24 00 00 00 C0 24 00 00 01 C0 42 02 04 00"},
        {u"=SUM((A1,B1))", "24 00 00 00 C0 24 00 00 01 C0 10 15 42 01 04 00"},
        {u"=A1,B1", "24 00 00 00 C0 24 00 00 01 C0 10"},
        {u"=PI()", "41 13 00"},
        {u"=SUM(A1,)", "24 00 00 00 C0 16 42 02 04 00"},
        {u"=SUM(,A1)", "16 24 00 00 00 C0 42 02 04 00"},
        {u"=sum(a1)", "24 00 00 00 C0 42 01 04 00"},
        {u"=( A1 )", "19 40 00 01 44 00 00 00 C0 19 40 04 01 15"},
        {u"=#n/a", "1C 2A"},
        {u"=#DIV/0!", "1C 07"},
        {u"=TRUE", "1D 01"},
        {u"=false", "1D 00"},
        {u"=TRUE()", "41 22 00"},
        {u"=\"ab\"\"c\"", "17 04 00 61 62 22 63"},
        {u"=\"\u03A9\"", "17 01 01 A9 03"},
        {u"=-2^2", "1E 02 00 13 1E 02 00 07"},
        {u"=-+A1", "44 00 00 00 C0 13 12"},
        {u"=A1%%", "44 00 00 00 C0 14 14"},
        {u"=1<>2", "1E 01 00 1E 02 00 0E"},
        {u"=1<=2", "1E 01 00 1E 02 00 0A"},
        {u"=1>=2", "1E 01 00 1E 02 00 0C"},
        {u"=1=2", "1E 01 00 1E 02 00 0B"},
        {u"=1<2", "1E 01 00 1E 02 00 09"},
        {u"=1>2", "1E 01 00 1E 02 00 0D"},
        {u"=\"a\"&\"b\"", "17 01 00 61 17 01 00 62 08"},
        {u"=1-2/3", "1E 01 00 1E 02 00 1E 03 00 06 04"},
        {u"=IF(A1>0,A1,B1)", "44 00 00 00 C0 1E 00 00 0D 24 00 00 00 C0 24 00 00 01 C0 42 03 01 00"},
        {u"=A1 +B1", "44 00 00 00 C0 44 00 00 01 C0 19 40 00 01 03"},
        {u"=TRANSPOSE(A1:B2)", "65 00 00 01 00 00 C0 01 C0 61 53 00"},
        {u"=A1:B2:C3", "25 00 00 01 00 00 C0 01 C0 24 02 00 02 C0 11"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the text streamed
    // behind it tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << Utf16ToUtf8(c.text);
}

// Only the token's class changes, 25 for reference, 45 for value and 65 for array; the eight
// operand bytes stay the same. Inside a function the parameter decides instead, which is why SUM's
// area is 25 even in value mode.
TEST_F(EncodeFormulaTest, ReturnTypeSetsTheClassOfTheLastOperand) {
    EXPECT_EQ(Tokens(u"=A1:B2", fmRef), "25 00 00 01 00 00 C0 01 C0");
    EXPECT_EQ(Tokens(u"=A1:B2", fmArray), "65 00 00 01 00 00 C0 01 C0");
    EXPECT_EQ(Tokens(u"=A1:B2", fmValue), "45 00 00 01 00 00 C0 01 C0");
}

TEST_F(EncodeFormulaTest, EveryEncodedFormulaDecodesToTheSameText) {
    // The list holds spellings the decoder itself produces: upper-case functions and literals,
    // sheet names in quotes, no blank before a comma in an argument list. Other spellings encode
    // too but come back changed, so they belong in tests that state the decoded text separately.
    const char16_t* texts[] = {
        u"=SUM(A1:B2)*2",
        u"=A1",
        u"=$A$1",
        u"=A$1",
        u"=$A1",
        u"=IV65536",
        u"=A:C",
        u"=$A:$C",
        u"=5",
        u"=65535",
        u"=65536",
        u"=1.5",
        u"=0.001",
        u"=SUM(A1,B1)",
        u"=SUM((A1,B1))",
        u"=A1,B1",
        u"=PI()",
        u"=SUM(A1,)",
        u"=SUM(,A1)",
        u"=( A1 )",
        u"=#N/A",
        u"=#NULL!",
        u"=TRUE",
        u"=FALSE",
        u"=\"ab\"\"c\"",
        u"=\"\u03A9\"",
        u"=-2^2",
        u"=--A1",
        u"=A1%",
        u"=1<>2",
        u"=1<=2",
        u"=1>=2",
        u"=1=2",
        u"=\"a\"&\"b\"",
        u"=1-2/3",
        u"=IF(A1>0,A1,B1)",
        u"=A1  +  B1",
        u"=SUM( A1, B1)",
        u"=IF(ISERROR(A1),\"\",A1)",
        u"=VLOOKUP(A1,B1:C10,2,FALSE)",
        u"=ROUND(AVERAGE(A1:A10),2)",
        u"='Sheet2'!B3",
        u"='Sheet1:Sheet3'!A1:B2",
        u"=A1:B2:C3",
        u"=((1+2))*3",
        u"=TRANSPOSE(A1:B2)",
        u"=NOW()",
        u"=CONCATENATE(\"x\",A1,\"y\")",
        u"=-A1",
        u"=COUNTIF(A1:A9,\">3\")",
    };
    for (const char16_t* t : texts) EXPECT_EQ(Utf16ToUtf8(RoundTrip(t)), Utf16ToUtf8(t));
    // A mixed run of signs is written in text order, so the decoder, which
    // applies them inside out, shows them reversed; the value is the same.
    EXPECT_EQ(Utf16ToUtf8(RoundTrip(u"=-+A1")), "=+-A1");
}

// The statements depend on their order: Sheet2 takes external entry 0, Sheet1:Sheet3 takes entry 1
// and Bob's takes entry 2. A new sheet reference put in between would shift the later indexes.
TEST_F(EncodeFormulaTest, SheetReferencesFindOrAddTheirExternSheetEntry) {
    // After 5A come entry 0, row 2 and column 1 with both relative bits, which is B3 counted from
    // zero.
    EXPECT_EQ(Tokens(u"=Sheet2!B3"), "5A 00 00 02 00 01 C0");
    // The first 3-D reference made the local SUPBOOK: 3 sheets, 01 04.
    ASSERT_EQ(Refs.SupBookCount(), 1);
    EXPECT_EQ(Hex(Refs.SupBook(0).DataBytes()), "03 00 01 04");
    EXPECT_EQ(Tokens(u"='SHEET2'!C4"), "5A 00 00 03 00 02 C0");  // same entry, any case
    // The range of sheets is an entry of its own, hence 01 00, although Sheet2 lies inside it.
    EXPECT_EQ(Tokens(u"=sheet1:sheet3!A1:B2", fmRef), "3B 01 00 00 00 01 00 00 C0 01 C0");
    // Three references made two entries, since 'SHEET2' found the one of Sheet2.
    EXPECT_EQ(Refs.ExternRefs().Count(), 2);
    EXPECT_EQ(Utf16ToUtf8(RoundTrip(u"=Sheet2!B3")), "='Sheet2'!B3");
    // 3-D areas have no whole-column short form.
    EXPECT_EQ(Utf16ToUtf8(RoundTrip(u"=SUM(Sheet2!A:A)")), "=SUM('Sheet2'!A$1:A$65536)");
    // Blanks before "," in an argument list are not kept; those before ")"
    // are.
    EXPECT_EQ(Utf16ToUtf8(RoundTrip(u"=SUM( A1 , B1 )")), "=SUM( A1, B1 )");
    // Quoted names keep their apostrophes doubled inside.
    Book.Sheets.push_back(u"Bob's");
    // Bob's is the fourth sheet, yet the word behind 5A is 2: it holds the index of the external
    // entry, not that of the sheet. The two decodings of Sheet2 above reused entry 0 and added
    // none.
    EXPECT_EQ(Tokens(u"='Bob''s'!A1"), "5A 02 00 00 00 00 C0");
}

TEST_F(EncodeFormulaTest, NamedRangeDefinitionsAreAbsolute3dReferences) {
    // References without a sheet prefix are put on the sheet named here, and each part becomes
    // absolute whatever the text says: A1:B$2 is written with 00 where a cell formula would have
    // relative bits.
    auto p = TParseString::CreateExt(u"=A1:B$2", &Cells, true, u"Sheet2", fmRef);
    p->Parse();
    // CopyToPtrNoLen leaves out the length word that TotalSize counts, so the buffer is two bytes
    // shorter.
    std::vector<std::uint8_t> tokens(static_cast<std::size_t>(p->TotalSize() - 2));
    p->CopyToPtrNoLen(tokens.data(), 0);
    EXPECT_EQ(Hex(tokens), "3B 00 00 00 00 01 00 00 00 01 00");
    auto q = TParseString::CreateExt(u"=$C$3", &Cells, true, u"Sheet3", fmRef);
    q->Parse();
    // assign fills the buffer with zeros again and cuts it from 11 to 7 bytes, so nothing of the
    // first definition can pass for output of the second.
    tokens.assign(static_cast<std::size_t>(q->TotalSize() - 2), 0);
    q->CopyToPtrNoLen(tokens.data(), 0);
    // Sheet3 is new to Refs and gets entry 1 behind Sheet2's entry 0; C3 follows as row 2, column
    // 2.
    EXPECT_EQ(Hex(tokens), "3A 01 00 02 00 02 00");
}

TEST_F(EncodeFormulaTest, ErrorsGiveTheParsersMessages) {
    struct Case {
        // Held as a string, not a pointer as in the other tables, because the last row is
        // concatenated at run time and a pointer into that temporary would dangle.
        std::u16string text;
        const char* message;
    };
    // Positions count from 1 and include the equals sign: in "=A1 )" the parenthesis is character
    // 5. Identifiers appear in upper case, while the formula is quoted as typed. An error literal
    // is read for eight characters at most, so "#ABCDEFGHIJ" is reported as "#ABCDEFG". The last
    // row is one character over the 255 that the length byte of a string token can hold.
    const Case cases[] = {
        {u"=A1 )", "Unexpected char \")\" at pos 5 on formula: \"=A1 )\""},
        {u"=1 2", "Unexpected char \"2\" at pos 4 on formula: \"=1 2\""},
        {u"=NA(1)", "Invalid number of parameters to function \"NA\": Expected 0 and found 1"},
        {u"=SUM(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31)",
         "Invalid number of parameters to function \"SUM\": Expected 30 and found 31"},
        {u"=ROUND(1)", "Invalid number of parameters to function \"ROUND\": Expected 2 and found 1"},
        {u"A1", "Formula must start with \"=\": \"A1\""},
        {u"", "Formula must start with \"=\": \"\""},
        {u" =A1", "Formula must start with \"=\": \" =A1\""},
        {u"=IW1", "Unexpected Identifier: \"IW1\" on formula \"=IW1\""},
        {u"=A65537", "Unexpected Identifier: \"A65537\" on formula \"=A65537\""},
        {u"=MyName", "Unexpected Identifier: \"MYNAME\" on formula \"=MyName\""},
        {u"=Sheet1!MyName", "Unexpected Identifier: \"MYNAME\" on formula \"=Sheet1!MyName\""},
        {u"=Sheet1:Sheet2!Total", "External names are not supported: TOTAL"},
        {u"=A1!B2", "Unexpected char \"!\" at pos 4 on formula: \"=A1!B2\""},
        {u"=2010!A1", "Unexpected char \"!\" at pos 6 on formula: \"=2010!A1\""},
        {u"=#WRONG", "Unexpected Identifier: \"#WRONG\" on formula \"=#WRONG\""},
        {u"=#ABCDEFGHIJ", "Unexpected Identifier: \"#ABCDEFG\" on formula \"=#ABCDEFGHIJ\""},
        {u"=1+*2", "Formula can't be evaluated: \"=1+*2\""},
        {u"=()", "Brivant: Logical Error"},
        {u"=(-)", "Brivant: Logical Error"},
        {u"=FOO(1)", "Function not found: \"FOO\" on formula \"=FOO(1)\""},
        {u"=NotAFunction53()", "Function not found: \"NOTAFUNCTION53\" on formula \"=NotAFunction53()\""},
        {u"=\"abc", "Unterminated string on formula: \"=\"abc\""},
        {u"=(1", "Missing closing parentheses on formula: \"=(1\""},
        {u"=1+", "Unexpected end of formula: \"=1+\""},
        {u"=SUM(1,", "Unexpected end of formula: \"=SUM(1,\""},
        {u"=SUM(1;2)", "Unexpected char \";\" at pos 7 on formula: \"=SUM(1;2)\""},
        {u"={1,2}", "Writing array formulas is not yet supported"},
        {u"=Nowhere!A1", "Invalid sheet: NOWHERE"},
        {u"=Sheet1!B", "Unexpected Identifier: \"B\" on formula \"=Sheet1!B\""},
        {u"='Sheet1'", "Unexpected char \" \" at pos 10 on formula: \"='Sheet1'\""},
        {u"='Sheet1", "Unterminated string on formula: \"='Sheet1\""},
        {u"=.5", "Brivant: Logical Error"},
        {u"=\u0416", "Unexpected Identifier: \"\u0416\" on formula \"=\u0416\""},
        {u"=\u20AC", "Unexpected char \"\u20AC\" at pos 2 on formula: \"=\u20AC\""},
        {u"=1.2.3", "'1.2.3' is not a valid floating point value"},
        {u"=\"" + std::u16string(256, u'x') + u"\"", "Invalid String record"},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure(c.text), c.message) << Utf16ToUtf8(c.text);
}

TEST_F(EncodeFormulaTest, LongAndDeeplyNestedTextIsRefusedNotOverflowed) {
    // 1023 characters may be read; one more fails.
    std::u16string ok = u"=1";
    while (ok.size() < 1023) ok += u"+1";
    // Growing by two characters from "=1" takes the text from 1022 to 1024, so it is cut back by
    // one.
    ok.resize(1023);
    // The cut leaves a plus at the end, which would fail as an unfinished formula and hide what is
    // tested. A digit in its place makes the last number 11.
    if (ok.back() == u'+') ok.back() = u'1';
    EXPECT_NO_THROW(Encode(ok));
    std::u16string tooLong = ok + u"+1";
    // The message shows the formula's start only, however long it is.
    const std::string shown = Utf16ToUtf8(tooLong.substr(0, MaxFormulaShownInMessage)) + "...";
    EXPECT_EQ(Failure(tooLong), "Formula too long: \"" + shown + "\"");
    // Both refused texts begin with the same characters, so the one shortened form serves for both
    // messages.
    EXPECT_EQ(Failure(tooLong + std::u16string(200000, u'1')), "Formula too long: \"" + shown + "\"");

    // The nesting limit is inclusive: exactly MaxFormulaNesting pairs of parentheses parse, and
    // one pair more is refused with the message used for text that is too long.
    std::u16string deep =
        u"=" + std::u16string(MaxFormulaNesting, u'(') + u"1" + std::u16string(MaxFormulaNesting, u')');
    EXPECT_NO_THROW(Encode(deep));
    std::u16string deeper =
        u"=" + std::u16string(MaxFormulaNesting + 1, u'(') + u"1" + std::u16string(MaxFormulaNesting + 1, u')');
    EXPECT_EQ(Failure(deeper),
              "Formula too long: \"" + Utf16ToUtf8(deeper.substr(0, MaxFormulaShownInMessage)) + "...\"");
    std::u16string calls = u"=";
    for (int i = 0; i < 400; ++i) calls += u"ABS(";
    // 400 calls make 1601 characters, so this text is over the length limit as well as deeply
    // nested. rfind with position 0 can match only at the start, which makes this a test for the
    // prefix.
    EXPECT_EQ(Failure(calls).rfind("Formula too long", 0), 0u);
}

// Defined names: the workbook's as ptgName, one local to the formula's
// sheet before the workbook's of the same text, one of another sheet behind
// that sheet's prefix as ptgNameX; each decodes to the text it came from.
TEST_F(EncodeFormulaTest, DefinedNamesOfTheWorkbookAndOfASheetEncode) {
    // Tokens hold a name's position in this list counted from 1, so TaxRate is 1, Data is 2 and
    // the two Local are 3 and 4. Changing the order changes the expected bytes.
    Book.Names = {u"TaxRate", u"Data", u"Local", u"Local", u"B"};
    // Runs parallel to Names, with the zero-based sheet a name is local to, or -1 for the
    // workbook.
    Book.NameSheets = {-1, -1, 1, -1, 2};  // Local: of Sheet2 and of the workbook; B: of Sheet3
    struct Case {
        const char16_t* text;
        // Zero-based sheet the formula stands on, -1 for none. It decides which Local is meant: on
        // sheet 1 name 3, on sheet 0 name 4.
        std::int32_t sheet;
        // nullptr means that the parse must throw.
        const char* tokens;
        const char16_t* decoded;  // nullptr: the text itself
    } const cases[] = {
        {u"=F2*TaxRate", -1, "44 01 00 05 C0 43 01 00 00 00 05", nullptr},
        {u"=SUM(Data)", -1, "23 02 00 00 00 42 01 04 00", nullptr},
        {u"=taxrate", -1, "43 01 00 00 00", u"=TaxRate"},
        {u"=Local", 1, "43 03 00 00 00", nullptr},  // Sheet2's own
        {u"=Local", 0, "43 04 00 00 00", nullptr},  // the workbook's
        {u"=Sheet3!B*2", 0, "59 00 00 05 00 00 00 1E 02 00 05", u"='Sheet3'!B*2"},
        {u"='Sheet2'!Local", 0, "59 01 00 03 00 00 00", nullptr},
        {u"=Sheet1!TaxRate", 0, "59 02 00 01 00 00 00", u"='Sheet1'!TaxRate"},
        {u"=SUM(TaxRate:Data)", -1, "23 01 00 00 00 23 02 00 00 00 11 42 01 04 00", nullptr},
        {u"=Data1", -1, nullptr, nullptr},  // no such name: refused below
    };
    // The rows share Refs, so their order matters: the prefixes Sheet3, Sheet2 and Sheet1 take
    // entries 0, 1 and 2 in the order they first appear, and these are the words behind token 59.
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        TParseString p(c.text, &Cells, fmValue);
        // Must come before Parse, which looks the names up and needs the sheet to prefer a local
        // one.
        p.SetFormulaSheet(c.sheet);
        // Handled first, since a refused formula has no tokens to size, copy or decode.
        if (c.tokens == nullptr) {
            EXPECT_THROW(p.Parse(), Exception);
            continue;
        }
        p.Parse();
        std::vector<std::uint8_t> all(static_cast<std::size_t>(p.TotalSize()));
        p.CopyToPtr(all.data(), 0);
        EXPECT_EQ(Hex(std::vector<std::uint8_t>(all.begin() + 2, all.end())), c.tokens);
        EXPECT_EQ(Utf16ToUtf8(RPNToString(all.data(), 2, all.size(), &Cells)),
                  Utf16ToUtf8(c.decoded ? c.decoded : c.text));
    }
}

// What users type: blanks around operators and arguments and behind the
// formula, the intersection operator, unquoted sheet names of any script,
// names that go on after what looks like a cell.
TEST_F(EncodeFormulaTest, TextAsUsersTypeItEncodes) {
    Book.Sheets = {u"Sheet1", u"\u03A33", u"\u03A35", u"\u6F22\u5B57", u"it's"};
    Book.Names = {u"A1B", u"\u00DCbersicht"};
    struct Case {
        const char16_t* text;
        // What the decoder gives back, nullptr when it equals the input. It differs where a
        // trailing blank or one before a comma is dropped, or where a sheet name gains its quotes.
        const char16_t* decoded;
    } const cases[] = {
        {u"= A1 +  C1 ", u"= A1 +  C1"},
        {u"=SUM( A1 ,B1 )", u"=SUM( A1,B1 )"},
        {u"=A1:A3 A2:C2", nullptr},
        {u"=SUM(A1:A3  A2:C2)", nullptr},
        {u"=A1:B2 B1:C3,D4", nullptr},
        {u"=SUM(\u03A33:\u03A35!A1)", u"=SUM('\u03A33:\u03A35'!A1)"},
        {u"=\u6F22\u5B57!B2*2", u"='\u6F22\u5B57'!B2*2"},
        {u"='it''s'!B1*2", nullptr},
        {u"=A1B+1", nullptr},
        {u"=\u00DCbersicht", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(RoundTrip(c.text)), Utf16ToUtf8(c.decoded ? c.decoded : c.text)) << Utf16ToUtf8(c.text);
    // The intersection binds tighter than the union and looser than the range.
    EXPECT_EQ(Tokens(u"=A1 B1,C1", fmRef), "24 00 00 00 C0 24 00 00 01 C0 0F 24 00 00 02 C0 10");
    // The union is typed first but written last: its right operand is the whole intersection, so
    // 0F has to be finished before 10.
    EXPECT_EQ(Tokens(u"=A1,B1 C1", fmRef), "24 00 00 00 C0 24 00 00 01 C0 24 00 00 02 C0 0F 10");
    // B1:C1 between plain cells is folded into a single area token, which leaves 0F as the only
    // operator.
    EXPECT_EQ(Tokens(u"=A1 B1:C1", fmRef), "24 00 00 00 C0 25 00 00 00 00 01 C0 02 C0 0F");
    // Between names the range can't be folded into an area, so it stays an operator, 11, and is
    // applied before the intersection.
    EXPECT_EQ(Tokens(u"=A1B:\u00DCbersicht A1", fmRef), "23 01 00 00 00 23 02 00 00 00 11 24 00 00 00 C0 0F");
    // Extra blanks of an intersection stand in front of its token.
    EXPECT_EQ(Tokens(u"=A1   B1", fmRef), "24 00 00 00 C0 24 00 00 01 C0 19 40 00 02 0F");
    // A blank with no operand behind it is neither an intersection nor kept as a blank token.
    EXPECT_EQ(Tokens(u"=A1 "), "44 00 00 00 C0");
}

// Functions that are no built-in ones: a defined name (the names of newer
// functions another writer leaves, _xlfn.IFERROR) or an add-in's external
// name comes first, then the arguments, then a call of function 255.
TEST_F(EncodeFormulaTest, FunctionsOfNamesAndAddInsEncode) {
    Book.Names = {u"Total", u"_xlfn.IFERROR"};
    // The bytes 01 3A mark a book of add-in functions, where the workbook's own book ends in 01
    // 04.
    std::vector<std::uint8_t> addIn{1, 0, 0x01, 0x3A};
    // The book goes in before the name: EXTERNNAME records belong to the SUPBOOK they follow.
    Refs.AddSupBook(std::make_unique<TSupBookRecord>(xlr_SUPBOOK, addIn));
    // Six zero bytes, the name's length 5, an option byte, the letters, then a formula of two
    // bytes, which is an error literal.
    std::vector<std::uint8_t> edate{0, 0, 0, 0, 0, 0, 5, 0, 'E', 'D', 'A', 'T', 'E', 2, 0, 0x1C, 0x17};
    Refs.AddExternName(std::make_unique<TExternNameRecord>(xlr_EXTERNNAME, edate));
    // The call counts three arguments for two typed ones, because the name in front is the first
    // argument of function 255. The name token itself, 23, points at the second name.
    EXPECT_EQ(Tokens(u"=_xlfn.IFERROR(1/0,0)"), "23 02 00 00 00 1E 01 00 1E 00 00 06 1E 00 00 42 03 FF 00");
    EXPECT_EQ(Utf16ToUtf8(RoundTrip(u"=_xlfn.IFERROR(1/0,0)")), "=_xlfn.IFERROR(1/0,0)");
    // The add-in's book gets a book-level entry of its own.
    EXPECT_EQ(Tokens(u"=EDATE(A1,1)"), "39 00 00 01 00 00 00 24 00 00 00 C0 1E 01 00 42 03 FF 00");
    // Calls through the workbook's own names needed no external entry, so the add-in's is the only
    // one.
    ASSERT_EQ(Refs.ExternRefs().Count(), 1);
    EXPECT_EQ(Refs.ExternRefs()[0].FirstSheet, ExternSheetBookLevel);
    // Lower-case input finds the function, and the decoder shows the spelling stored in the
    // external name.
    EXPECT_EQ(Utf16ToUtf8(RoundTrip(u"=edate(A1,1)+1")), "=EDATE(A1,1)+1");
    EXPECT_EQ(Failure(u"=NOTHERE(1)"), "Function not found: \"NOTHERE\" on formula \"=NOTHERE(1)\"");
}

TEST_F(EncodeFormulaTest, AFailedParseLeavesNoBlanksOrMarksBehind) {
    // Each parser is used once; a failure must come from the parser, never
    // from its bookkeeping.
    const char16_t* bad[] = {u"=SUM(", u"=SUM( ", u"=( ", u"=-", u"=A1:", u"=SUM(A1 ", u"=IF(,", u"='x'!"};
    // Each text stops in the middle of a construct, some just behind a blank, when blanks read so
    // far have not yet been attached to a token.
    for (const char16_t* t : bad) {
        const std::string m = Failure(t);
        // Two checks are needed: the first rules out an error from the blank stack itself, the
        // second makes sure that the text was refused at all.
        EXPECT_NE(m, "WhiteSpace Stack is empty") << Utf16ToUtf8(t);
        EXPECT_NE(m, "no failure") << Utf16ToUtf8(t);
    }
}

}  // namespace
}  // namespace qor
