// Formula, STRING, TABLE, SHRFMLA and NAME records: cached results, the
// STRING record a text result writes, copies, moves, and defined names.
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Decoder.h"
#include "spreadsheet/formulas/Encoder.h"
#include "spreadsheet/records/RecordString.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

using test::Hex;
using test::HexBytes;

// A FORMULA record at (row, col) with the given tokens and 8 result bytes.
TRecordData FormulaData(std::uint16_t row, std::uint16_t col, const std::vector<std::uint8_t>& result,
                        const std::vector<std::uint8_t>& tokens) {
    // The fixed part: row at 0, column at 2, format at 4, result at 6, options at 14, token length
    // at 20. Tokens start at 22, which is the offset the tests below slice from.
    TRecordData d(22, 0);
    SetWord(d.data(), 0, row);
    SetWord(d.data(), 2, col);
    SetWord(d.data(), 4, 15);
    // Copies eight bytes without looking at the size, so callers must pass a result of at least
    // that length.
    std::memcpy(d.data() + 6, result.data(), 8);
    // Has to match the bytes appended below; a length beyond the record is refused on loading.
    SetWord(d.data(), 20, static_cast<std::uint16_t>(tokens.size()));
    d.insert(d.end(), tokens.begin(), tokens.end());
    return d;
}

// Takes the bytes as they lie in memory, which is the file's order on a little-endian machine.
std::vector<std::uint8_t> DoubleBytes(double v) {
    std::vector<std::uint8_t> b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

using test::MessageOf;

// Returns what the record writes, headers and accompanying records included, so the size can be
// held against TotalSize.
std::vector<std::uint8_t> Saved(const TBaseRecord& r) {
    TXlsMemoryStream s;
    r.SaveToStream(s);
    return s.Bytes();
}

TEST(FormulaRecordTest, CachedResultsAsLoaded) {
    TFormulaRecord number(xlr_FORMULA, FormulaData(0, 0, DoubleBytes(3.5), HexBytes("1E 01 00")));
    EXPECT_EQ(number.FormulaValue().Kind, TFormulaValue::fvNumber);
    EXPECT_EQ(number.FormulaValue().Number, 3.5);
    // FormulaData leaves the options at zero, so the bit was set while loading.
    EXPECT_EQ(number.Data()[14] & 0x02, 0x02);  // calculate when opened

    struct Case {
        const char* result;
        TFormulaValue::TKind kind;
        const char* text;
    };
    // FF FF in the last two bytes marks a result that is no number. The first byte then gives the
    // kind, 0 text, 1 boolean, 2 error and 3 empty text, and the third the value. Error code 63
    // has no text here and is read as empty.
    const Case cases[] = {{"02 00 07 00 00 00 FF FF", TFormulaValue::fvError, "#DIV/0!"},
                          {"02 00 2A 00 00 00 FF FF", TFormulaValue::fvError, "#N/A"},
                          {"02 00 63 00 00 00 FF FF", TFormulaValue::fvEmpty, ""},
                          {"01 00 01 00 00 00 FF FF", TFormulaValue::fvBoolean, ""},
                          {"00 00 00 00 00 00 FF FF", TFormulaValue::fvText, ""},
                          {"03 00 00 00 00 00 FF FF", TFormulaValue::fvText, ""}};  // an empty text
    for (const Case& c : cases) {
        TFormulaRecord f(xlr_FORMULA, FormulaData(0, 0, HexBytes(c.result), HexBytes("1E 01 00")));
        EXPECT_EQ(f.FormulaValue().Kind, c.kind) << c.result;
        EXPECT_EQ(Utf16ToUtf8(f.FormulaValue().Text), c.text) << c.result;
    }
    TFormulaRecord boolean(xlr_FORMULA, FormulaData(0, 0, HexBytes("01 00 01 00 00 00 FF FF"), HexBytes("1E 01 00")));
    EXPECT_TRUE(boolean.FormulaValue().Boolean);

    // As cell values.
    EXPECT_EQ(number.GetValue(), Variant(3.5));
    EXPECT_EQ(boolean.GetValue(), Variant(true));
    TFormulaRecord error(xlr_FORMULA, FormulaData(0, 0, HexBytes("02 00 07 00 00 00 FF FF"), HexBytes("1E 01 00")));
    EXPECT_EQ(error.GetValue().AsString(), "#DIV/0!");

    // Too short for its own token length.
    TRecordData bad = FormulaData(0, 0, DoubleBytes(0), HexBytes("1E 01 00"));
    // Claims 9 token bytes where 3 follow, so the record would have to be 31 bytes long instead of
    // 25.
    SetWord(bad.data(), 20, 9);
    EXPECT_EQ(MessageOf([&] { TFormulaRecord f(xlr_FORMULA, bad); }), "Record with ID 0x6 is invalid");
}

TEST(FormulaRecordTest, ATextResultWritesItsStringRecord) {
    TFormulaRecord f(xlr_FORMULA, FormulaData(1, 2, HexBytes("00 00 00 00 00 00 FF FF"), HexBytes("1E 01 00")));
    // The result bytes say only that there is a text; the text itself is supplied here, as the
    // STRING record would do in a file.
    f.SetFormulaValue(TFormulaValue::OfText(u"abc"));
    const std::vector<std::uint8_t> bytes = Saved(f);
    // ASSERT, because the next line skips 29 bytes and needs them to be there.
    ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), f.TotalSize());
    // Behind the FORMULA record's 4 header and 25 data bytes come the STRING id, the size 6, the
    // length 3, an option byte and the letters.
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(bytes.begin() + 4 + 25, bytes.end())), "07 02 06 00 03 00 00 61 62 63");
    EXPECT_EQ(f.TotalSizeNoHeaders(), 25 + 6);

    // An empty text is a result kind of its own, with no STRING record.
    auto empty = TFormulaRecord::CreateFromData(xlr_FORMULA, 25, 0, 0, 15, TFormulaValue::OfText(u""), false);
    // The first byte is 3 instead of 0, which is what tells an empty text from one that has a
    // STRING record.
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(empty->Data() + 6, empty->Data() + 14)), "03 00 00 00 00 00 FF FF");
    EXPECT_EQ(empty->TotalSize(), 4 + 25);
    EXPECT_EQ(empty->GetValue(), Variant(std::string()));

    // A number whose byte 6 happens to be 0 writes no STRING record.
    std::vector<std::uint8_t> odd = DoubleBytes(1.0);
    // 1.0 ends in F0 3F; clearing byte 6 leaves 00 3F. The mark of a non-number is FF FF, so this
    // is still a number, and the text set below must not be written.
    odd[6] = 0;
    TFormulaRecord n(xlr_FORMULA, FormulaData(1, 2, odd, HexBytes("1E 01 00")));
    n.SetFormulaValue(TFormulaValue::OfText(u"stale"));
    EXPECT_EQ(Saved(n).size(), 4u + 25u);
}

TEST(FormulaRecordTest, LongTextResultsContinueWithTheOptionByte) {
    struct Case {
        std::u16string text;
        std::vector<std::size_t> sizes;  // data sizes of STRING, then CONTINUE records
    };
    // The first record spends 3 bytes on length and option and each CONTINUE 1 byte on the option.
    // For 20000 narrow letters that is 8216, then 8218, then the remaining 3566 plus 1. Wide
    // letters take two bytes: 4108 fit in the first record, and the other 892 give 1784 plus 1.
    const Case cases[] = {
        {std::u16string(20000, u'x'), {8219, 8219, 3567}},
        {std::u16string(5000, u'\u03A9'), {8219, 1785}},
    };
    for (const Case& c : cases) {
        TFormulaRecord f(xlr_FORMULA, FormulaData(0, 0, HexBytes("00 00 00 00 00 00 FF FF"), HexBytes("1E 01 00")));
        f.SetFormulaValue(TFormulaValue::OfText(c.text));
        TXlsMemoryStream s;
        f.SaveStringRecord(&s, true);
        const auto& b = s.Bytes();
        // Without a stream the call writes nothing and only returns the size, which has to agree
        // with the bytes written.
        EXPECT_EQ(static_cast<std::int64_t>(b.size()), f.SaveStringRecord(nullptr, true));
        std::size_t pos = 0;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            // Keeps the header reads below inside the buffer when fewer records were written than
            // expected.
            ASSERT_LT(pos + 4, b.size());
            EXPECT_EQ(GetWord(b.data(), pos), i == 0 ? xlr_STRING : xlr_CONTINUE);
            EXPECT_EQ(GetWord(b.data(), pos + 2), c.sizes[i]);
            pos += 4 + c.sizes[i];
        }
        EXPECT_EQ(pos, b.size());
        // Read back across the CONTINUE records, the text is whole.
        TXlsMemoryStream in(b);
        TRecordHeader h;
        ReadRecordHeader(in, h);
        std::unique_ptr<TBaseRecord> rec = LoadRecord(in, h);
        // A separate pointer from the owner: the string reader takes it and the offset along as it
        // crosses into CONTINUE records, while rec keeps them alive.
        const TBaseRecord* r = rec.get();
        std::size_t ofs = 0;
        EXPECT_EQ(TExcelString(2, r, ofs).GetValue(), c.text);
    }
}

TEST(FormulaRecordTest, NewCellsAndCopies) {
    auto date = TFormulaRecord::CreateFromData(xlr_FORMULA, 25, 3, 4, 17, TFormulaValue::OfDate(40000), true);
    double stored;
    std::memcpy(&stored, date->Data() + 6, 8);
    // The flag asks for the 1904 date system, whose day numbers are 1462 lower: 40000 - 1462 =
    // 38538.
    EXPECT_EQ(stored, 38538);
    EXPECT_EQ(date->FormulaValue().Number, 38538);
    EXPECT_EQ(date->Row(), 3);
    EXPECT_EQ(date->XF(), 17);

    auto fromVariant = TFormulaRecord::CreateFromData(xlr_FORMULA, 25, 0, 0, 15, Variant::FromDate(40000), true);
    // A date given as Variant is converted in the same way and reads back as a plain number.
    EXPECT_EQ(fromVariant->GetValue(), Variant(38538.0));
    auto text = TFormulaRecord::CreateFromData(xlr_FORMULA, 25, 0, 0, 15, Variant("hi"), false);
    EXPECT_EQ(text->GetValue().AsString(), "hi");
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(text->Data() + 6, text->Data() + 14)), "00 00 00 00 00 00 FF FF");
    auto boolean = TFormulaRecord::CreateFromData(xlr_FORMULA, 25, 0, 0, 15, TFormulaValue::OfBoolean(true), false);
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(boolean->Data() + 6, boolean->Data() + 14)), "01 00 01 00 00 00 FF FF");

    // A copy keeps the cached result, its text included, and writes the
    // same records (the STRING record of the text among them); its TABLE
    // record is its own.
    TFormulaRecord f(xlr_FORMULA, FormulaData(0, 0, HexBytes("00 00 00 00 00 00 FF FF"), HexBytes("1E 01 00")));
    f.SetFormulaValue(TFormulaValue::OfText(u"abc"));
    // A recognisable value in the four bytes before the token length, so that comparing the saved
    // bytes shows whether a copy carries them over.
    SetCardinal(f.Data(), 16, 0x12345678);
    f.AdoptFollower(std::make_unique<TBaseRecord>(xlr_TABLE, TRecordData(16, 0)));
    std::unique_ptr<TBaseRecord> copy = f.CopyTo();
    auto* fc = dynamic_cast<TFormulaRecord*>(copy.get());
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(fc->FormulaValue().Text, u"abc");
    ASSERT_NE(fc->TableRecord(), nullptr);
    // Two records, not one shared: each formula owns the TABLE record it adopted.
    EXPECT_NE(fc->TableRecord(), f.TableRecord());
    EXPECT_EQ(Saved(*fc), Saved(f));
    EXPECT_EQ(static_cast<std::int64_t>(Saved(*fc).size()), fc->TotalSize());
    // FORMULA with 25 data bytes, TABLE with 16 and STRING with 6, each behind a header of 4.
    EXPECT_EQ(fc->TotalSize(), 4 + 25 + 4 + 16 + 4 + 6);

    // A save that asks for recalculation keeps the cached result: the
    // formula is marked to be calculated when the file is opened.
    EXPECT_EQ(f.FixTotalSize(true), 4 + 25 + 4 + 16 + 4 + 6);
    EXPECT_EQ(f.FormulaValue().Text, u"abc");
    EXPECT_EQ(f.Data()[FormulaOptionsPos] & 0x02, 0x02);
}

TEST(FormulaRecordTest, MovingAFormulaMovesItsReferences) {
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 0;
    // =A1+B6 in C8: two rows inserted at row 3.
    TFormulaRecord f(xlr_FORMULA, FormulaData(7, 2, DoubleBytes(0), HexBytes("44 00 00 00 C0 44 05 00 01 C0 03")));
    // Rows count from zero here. The cell itself moves from row 7 to 9 and B6 from row 5 to 7,
    // while A1 lies above the insertion and stays.
    f.ArrangeInsertRowsAndCols(3, 2, 0, 0, info);
    EXPECT_EQ(f.Row(), 9);
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(f.Data() + 22, f.Data() + 33)), "44 00 00 00 C0 44 07 00 01 C0 03");
    // Copied one row down and one column right: relative parts follow.
    f.ArrangeCopyRowsAndCols(1, 1);
    EXPECT_EQ(f.Row(), 10);
    EXPECT_EQ(f.Column(), 3);
    // Both references carry relative bits, so A1 becomes B2 and B8 becomes C9.
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(f.Data() + 22, f.Data() + 33)), "44 01 00 01 C0 44 08 00 02 C0 03");

    // Token 18 is one the move can't handle. The message counts from 1 and after the move: row 4
    // goes to 5 and is shown as 6, column 1 as 2.
    TFormulaRecord bad(xlr_FORMULA, FormulaData(4, 1, DoubleBytes(0), HexBytes("18 00 00 00 00 00 00")));
    EXPECT_EQ(MessageOf([&] { bad.ArrangeInsertRowsAndCols(0, 1, 0, 0, info); }),
              "Formula at Row 6, column 2 is not supported. Token Id: 0x18");
}

TEST(FormulaRecordTest, SharedFormulasExpandForTheirCell) {
    // A cell that points at the shared formula of B3.
    TRecordData exp = FormulaData(9, 2, DoubleBytes(0), HexBytes("01 02 00 01 00"));
    TFormulaRecord f(xlr_FORMULA, exp);
    std::uint32_t key = 0;
    ASSERT_TRUE(f.IsExp(key));
    // The key packs the column into the upper half and the row into the lower, here column 1 and
    // row 2.
    EXPECT_EQ(key, 65536u * 1 + 2);
    // SHRFMLA: rows 2-20, columns 1-3, tokens refN(-1, 0) + 1.
    TRecordData shr = {2, 0, 20, 0, 1, 3, 0, 5, 9, 0};
    // FF FF is a row offset of -1. For the cell in row 9, column 2 it has to turn into row 8 of
    // the same column.
    const std::vector<std::uint8_t> tokens = HexBytes("2C FF FF 00 C0 1E 01 00 03");
    shr.insert(shr.end(), tokens.begin(), tokens.end());
    TShrFmlaRecord s(xlr_SHRFMLA, shr);
    // The key is set from outside, and copies have to keep it, since it is what ties a cell to its
    // shared formula.
    s.Key = key;
    EXPECT_EQ(s.FirstRow(), 2);
    EXPECT_EQ(s.LastCol(), 3);
    auto copy = s.CopyTo();
    EXPECT_EQ(static_cast<TShrFmlaRecord*>(copy.get())->Key, key);
    f.MixShared(s.Data(), s.DataSize());
    // The 10 bytes ahead of the shared tokens give way to the 22 of a FORMULA record, hence 12
    // more: 19 becomes 31.
    EXPECT_EQ(f.DataSize(), s.DataSize() + 12);
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(f.Data() + 20, f.Data() + f.DataSize())),
              "09 00 24 08 00 02 C0 1E 01 00 03");
    // The pointing token is gone, so expanding is done once for a cell.
    EXPECT_FALSE(f.IsExp(key));

    // The length word claims 9 token bytes where only one follows.
    EXPECT_EQ(MessageOf([&] {
                  TShrFmlaRecord t(xlr_SHRFMLA, TRecordData{0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1});
              }),
              "Record with ID 0x4bc is invalid");
}

TEST(FormulaRecordTest, TableRecordsMoveTheirRangeAndInputCells) {
    TRecordData d(16, 0);
    // Words 0 and 2 hold the first and last row, bytes 4 and 5 the first and last column. The two
    // input cells follow as row and column words at 8 and 12.
    SetWord(d.data(), 0, 4);
    SetWord(d.data(), 2, 8);
    d[4] = 2;
    d[5] = 3;
    SetWord(d.data(), 8, 65534);
    SetWord(d.data(), 10, 1);
    SetWord(d.data(), 12, 0xFFFF);
    SetWord(d.data(), 14, 0xFF);
    TTableRecord t(xlr_TABLE, d);
    // The options byte was zero in the data, so loading sets these bits.
    EXPECT_EQ(t.Data()[6] & 0x03, 0x03);
    t.ArrangeCopyRowsAndCols(0, 1);
    EXPECT_EQ(t.Data()[4], 3);
    EXPECT_EQ(t.Data()[5], 4);
    EXPECT_EQ(GetWord(t.Data(), 10), 2);
    // Inserting 3 rows at row 5 pushes the first input cell off the sheet.
    t.ArrangeInsertRowsAndCols(5, 3, 0, 0);
    // Row 4 lies above the insertion and stays, while the last row goes from 8 to 11.
    EXPECT_EQ(GetWord(t.Data(), 0), 4);
    EXPECT_EQ(GetWord(t.Data(), 2), 11);
    // 65534 + 3 is past the last row, 65535, so row and column both become 0xFFFF, the mark for no
    // cell.
    EXPECT_EQ(GetWord(t.Data(), 8), 0xFFFF);
    EXPECT_EQ(GetWord(t.Data(), 10), 0xFFFF);
    EXPECT_EQ(GetWord(t.Data(), 12), 0xFFFF);  // "none" stays none
    // Columns are single bytes: the first one, now 3, would become 303.
    EXPECT_EQ(MessageOf([&] { t.ArrangeCopyRowsAndCols(0, 300); }),
              "Too many entries for this kind of record (303 out of a maximum of 255)");
}

// Builds NAME records from text and reads their formulas back. Both directions use the same Refs,
// so the sheet entries that creating a name adds are there when its formula is decoded.
class NameRecordTest : public ::testing::Test {
protected:
    test::TFakeWorkbook Book;
    TReferences Refs;
    test::TFakeCellList Cells{&Book, &Refs};

    // The sheet is the zero-based one the name is local to, or -1 for a name of the whole
    // workbook.
    std::unique_ptr<TNameRecord> Make(const std::u16string& name, const std::u16string& formula, std::int32_t sheet) {
        return TNameRecord::CreateFromData(name, formula, 0, sheet, Book, &Cells);
    }
    std::string Formula(const TNameRecord& n) {
        // The record keeps the size apart from the tokens, so they are put behind a length word
        // here, the layout in which decoding starts at position 2.
        TRecordData block(2);
        SetWord(block.data(), 0, n.FormulaSize());
        block.insert(block.end(), n.Data() + n.FormulaPos(), n.Data() + n.FormulaPos() + n.FormulaSize());
        return Utf16ToUtf8(RPNToString(block.data(), 2, block.size(), &Cells));
    }
};

TEST_F(NameRecordTest, NamedRangesAreStoredAs3dReferencesOnTheirSheet) {
    auto n = Make(u"Prices", u"=$B$2:C9", 1);
    EXPECT_EQ(Utf16ToUtf8(n->Name()), "Prices");
    EXPECT_EQ(n->RangeSheet(), 1);
    // The word at offset 6 holds the sheet plus one.
    EXPECT_EQ(GetWord(n->Data(), 6), 2);
    EXPECT_EQ(n->FormulaSize(), 11);
    // The typed C9 was relative and comes back absolute, on the sheet passed to Make since the
    // text named none.
    EXPECT_EQ(Formula(*n), "='Sheet2'!$B$2:$C$9");
    // The tokens hold an index into the external entries, and the callback turns it into a sheet.
    EXPECT_EQ(n->RefersToSheet([&](std::uint16_t i) { return Refs.GetSheet(i); }), 1);
    EXPECT_EQ(n->GetR1(), 1);
    EXPECT_EQ(n->GetR2(), 8);
    EXPECT_EQ(n->GetC1(), 1);
    EXPECT_EQ(n->GetC2(), 2);

    auto global = Make(u"\u03A9mega", u"=A1", -1);
    EXPECT_EQ(global->RangeSheet(), -1);
    EXPECT_EQ(Utf16ToUtf8(global->Name()), "\xCE\xA9mega");
    EXPECT_EQ(Formula(*global), "='Sheet1'!$A$1");

    // A name without a formula keeps its name part and an empty formula.
    auto empty = Make(u"Later", u"  ", 0);
    EXPECT_EQ(empty->FormulaSize(), 0);
    // -1 tells callers that there is no range to read a bound from.
    EXPECT_EQ(empty->GetR1(), -1);
    EXPECT_EQ(Utf16ToUtf8(empty->Name()), "Later");

    EXPECT_EQ(MessageOf([&] { Make(u"Bad", u"=NoSheet!A1", 0); }), "Invalid sheet: NOSHEET");
}

TEST_F(NameRecordTest, SettingABoundTurnsACellIntoAnArea) {
    auto n = Make(u"One", u"=D5", 0);
    EXPECT_EQ(n->FormulaSize(), 7);
    // A single cell has no separate last row, so its 7 bytes are rewritten as an area of 11; the
    // bounds not set keep the cell's row 4 and column 3.
    n->SetR1(300);
    EXPECT_EQ(n->FormulaSize(), 11);
    EXPECT_EQ(n->GetR1(), 300);
    EXPECT_EQ(n->GetR2(), 4);
    EXPECT_EQ(n->GetC1(), 3);
    EXPECT_EQ(n->GetC2(), 3);
    // 14 bytes of fixed fields, an option byte with the three letters of the name, and the new
    // formula.
    EXPECT_EQ(n->DataSize(), 14 + 4 + 11);
    n->SetC2(7);
    // The bounds are stored as given and not put in order: row 301 stands before row 5.
    EXPECT_EQ(Formula(*n), "='Sheet1'!$D$301:$H$5");
}

TEST_F(NameRecordTest, NamesFollowRowsAndSheets) {
    auto n = Make(u"Block", u"=A5:B6", 0);
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 0;
    // Tokens carry entry indexes, so the move needs this callback to tell whether a reference lies
    // on the sheet that changes.
    info.GetSheet = [&](std::uint16_t i) { return Refs.GetSheet(i); };
    n->ArrangeInsertRowsAndCols(2, 3, 0, 0, info);
    EXPECT_EQ(Formula(*n), "='Sheet1'!$A$8:$B$9");
    // Two sheets inserted in front shift the name's sheet from 0 to 2; the insertion at 5 below
    // lies behind it and changes nothing.
    n->ArrangeInsertSheets(0, 2);
    EXPECT_EQ(n->RangeSheet(), 2);
    n->ArrangeInsertSheets(5, 2);
    EXPECT_EQ(n->RangeSheet(), 2);

    // A name copied with its sheet becomes local to the copy.
    auto local = Make(u"Here", u"=C3", 0);
    TSheetInfo copy;
    copy.InsSheet = 2;
    copy.FormulaSheet = 0;
    copy.GetSheet = [&](std::uint16_t i) { return Refs.GetSheet(i); };
    // Copying has to point the tokens at the new sheet, so a way from a sheet to its entry is
    // needed as well.
    copy.SetSheet = [&](std::uint16_t s) { return Refs.SetSheet(s); };
    // The record is changed in place and returned, with no second record made.
    EXPECT_EQ(local->ArrangeCopySheet(copy), local.get());
    EXPECT_EQ(local->RangeSheet(), 2);
    EXPECT_EQ(Formula(*local), "='Sheet3'!$C$3");

    TRecordData d(14, 0);
    // Name length 1 here and formula size 7 below, then an option byte, the letter and the seven
    // token bytes: 23 in all.
    d[3] = 1;
    SetWord(d.data(), 4, 7);
    d.push_back(0);
    d.push_back('x');
    const std::vector<std::uint8_t> t = HexBytes("18 00 00 00 00 00 00");
    d.insert(d.end(), t.begin(), t.end());
    TNameRecord bad(xlr_NAME, d);
    EXPECT_EQ(MessageOf([&] { bad.ArrangeInsertRowsAndCols(0, 1, 0, 0, info); }),
              "Error in Worksheet name: \"x\". Token Id: 0x18");
    // A formula size beyond the record is refused when loading.
    SetWord(d.data(), 4, 9);
    EXPECT_EQ(MessageOf([&] { TNameRecord r(xlr_NAME, d); }), "Record with ID 0x18 is invalid");
}

TEST(FormulaRecordTest, TheFormulaLayerMakesItsOwnRecordClasses) {
    struct Case {
        std::uint16_t id;
        std::size_t size;
    };
    // Each size is enough for its class to accept data of zeros: 22 is a FORMULA record without
    // tokens, 15 a NAME record with an empty name.
    const Case cases[] = {{0x0006, 22}, {0x0018, 15}, {0x0207, 3}, {0x0221, 14}, {0x0236, 16},
                          {0x04BC, 10}, {0x0017, 2},  {0x0023, 8}, {0x0223, 8},  {0x01AE, 4},
                          {0x01B0, 14}, {0x01B1, 6},  {0x1033, 0}, {0x1034, 0},  {0x1051, 8}};
    for (const Case& c : cases) {
        TRecordData d(c.size, 0);
        std::unique_ptr<TBaseRecord> r = CreateFormulaRecordOfId(c.id, d);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->Id(), c.id);
        EXPECT_EQ(r->DataSize(), c.size);
        // Copies keep their class.
        const std::unique_ptr<TBaseRecord> copy = r->CopyTo();
        // typeid on references to the objects gives their real classes; on the pointers it would
        // compare only the declared type.
        const TBaseRecord &copied = *copy, &original = *r;
        EXPECT_EQ(typeid(copied), typeid(original)) << c.id;
    }
    TRecordData other(4, 0);
    // An id of another layer gives no record, and the caller can go on to build one from the same
    // data.
    EXPECT_EQ(CreateFormulaRecordOfId(0x0203, other), nullptr);
    EXPECT_EQ(other.size(), 4u);  // left for the caller
}

}  // namespace
}  // namespace qor
