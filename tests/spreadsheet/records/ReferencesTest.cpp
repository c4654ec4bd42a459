// The SUPBOOK / EXTERNNAME / EXTERNSHEET tables: entries made on demand,
// sheet prefixes of local and external books, saving with CONTINUE records
// and shifting when sheets are inserted or deleted.
#include <gtest/gtest.h>

#include "spreadsheet/file/Messages.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

using test::Hex;

using test::MessageOf;

// An external SUPBOOK: ctab, then strings with a 16-bit count.
std::unique_ptr<TSupBookRecord> ExternalBook(const std::u16string& book, const std::vector<std::u16string>& sheets) {
    // The two bytes reserved here receive the sheet count; the strings are appended behind them.
    TRecordData d(2);
    SetWord(d.data(), 0, static_cast<std::uint16_t>(sheets.size()));
    // Writes a count word, a zero flag byte and one byte per character, so "A" becomes 01 00 00
    // 41. It suits only strings under 256 characters with codes up to 0xFF, as the upper bytes are
    // dropped.
    auto add = [&](const std::u16string& s) {
        d.push_back(static_cast<std::uint8_t>(s.size()));
        d.push_back(0);
        d.push_back(0);
        for (char16_t c : s) d.push_back(static_cast<std::uint8_t>(c));
    };
    add(book);
    for (const auto& s : sheets) add(s);
    return std::make_unique<TSupBookRecord>(xlr_SUPBOOK, d);
}

TEST(ReferencesTest, TheFirst3dReferenceMakesTheLocalBook) {
    TReferences refs;
    // The arguments are the workbook's sheet count and the first and last sheet; the result is the
    // index of the table entry.
    EXPECT_EQ(refs.AddSheet(3, 1, 1), 0);
    ASSERT_EQ(refs.SupBookCount(), 1);
    // The sheet count 3, then the marker 01 04 that stands for the workbook itself in place of a
    // file name.
    EXPECT_EQ(Hex(refs.SupBook(0).DataBytes()), "03 00 01 04");
    EXPECT_TRUE(refs.SupBook(0).IsLocal());
    // An equal range gets its existing entry back; only a new range adds one.
    EXPECT_EQ(refs.AddSheet(3, 1, 1), 0);
    EXPECT_EQ(refs.AddSheet(3, 0, 2), 1);
    EXPECT_EQ(refs.GetSheet(0), 1);
    EXPECT_EQ(refs.GetSheet(1), -1);  // a range of sheets
    // SetSheet looks for a single-sheet entry and adds one if there is none: sheet 1 is found at
    // 0, sheet 2 becomes entry 2. That makes 0-2 the valid range in the message below.
    EXPECT_EQ(refs.SetSheet(1), 0);
    EXPECT_EQ(refs.SetSheet(2), 2);
    EXPECT_EQ(MessageOf([&] { refs.GetSheet(3); }),
              "The index \"3\" of the property \"Sheet Reference\" is not in the range 0-2");
}

TEST(ReferencesTest, SavingWritesBooksThenTheTableInChunks) {
    TReferences empty;
    TXlsMemoryStream s;
    // With no references there is no SUPBOOK, just an EXTERNSHEET whose data is a zero count: 4 +
    // 2 = 6 bytes.
    empty.SaveToStream(s);
    EXPECT_EQ(Hex(s.Bytes()), "17 00 02 00 00 00");
    EXPECT_EQ(empty.TotalSize(), 6);

    // 1370 entries fill the first record exactly, 1371 push one into a CONTINUE, and 2745 need one
    // full CONTINUE and another with 5.
    for (std::int32_t count : {1370, 1371, 2 * 1370 + 5}) {
        TReferences refs;
        // Each pair is different, so no entry is reused and the table really reaches count
        // entries.
        for (std::int32_t i = 0; i < count; ++i) refs.AddSheet(3, i, i + 1);
        TXlsMemoryStream out;
        refs.SaveToStream(out);
        const auto& b = out.Bytes();
        ASSERT_EQ(static_cast<std::int64_t>(b.size()), refs.TotalSize()) << count;
        // SUPBOOK (8 bytes), then EXTERNSHEET.
        std::size_t pos = 8;
        EXPECT_EQ(GetWord(b.data(), pos), xlr_EXTERNSHEET);
        const std::size_t first = std::min(count, 1370);
        // Six bytes an entry plus the count word: 6 * 1370 + 2 = 8222. One more entry would pass
        // BIFF8's limit of 8224 data bytes.
        EXPECT_EQ(GetWord(b.data(), pos + 2), 6 * first + 2);
        // The count covers the whole table, not just the entries in this record; the CONTINUE
        // records below carry entries alone.
        EXPECT_EQ(GetWord(b.data(), pos + 4), count);
        pos += 4 + 6 * first + 2;
        std::int32_t left = count - static_cast<std::int32_t>(first);
        while (left > 0) {
            const std::int32_t n = std::min(left, 1370);
            EXPECT_EQ(GetWord(b.data(), pos), xlr_CONTINUE);
            EXPECT_EQ(GetWord(b.data(), pos + 2), 6 * n);
            pos += 4 + 6 * static_cast<std::size_t>(n);
            left -= n;
        }
        EXPECT_EQ(pos, b.size());

        // The saved table loads back entry for entry across its CONTINUEs.
        TXlsMemoryStream in(b);
        TRecordHeader h;
        ReadRecordHeader(in, h);
        // Called to move on: afterwards h holds the EXTERNSHEET header for the next call.
        LoadRecord(in, h);  // the SUPBOOK
        std::unique_ptr<TBaseRecord> sheet = LoadRecord(in, h);
        TExternRefList loaded;
        loaded.Load(*sheet);
        ASSERT_EQ(loaded.Count(), count);
        // The last entry lies furthest along the chain, so a slip at any record boundary would
        // show here.
        EXPECT_EQ(loaded[count - 1].FirstSheet, count - 1);
        EXPECT_EQ(loaded[count - 1].LastSheet, count);
    }
}

TEST(ReferencesTest, ATableShorterThanItsCountIsRefused) {
    // Two entries need 2 + 2 * 6 = 14 bytes; there are 8.
    TRecordData d = {0x02, 0x00, 0, 0, 1, 0, 1, 0};  // two entries promised, one given
    EXPECT_EQ(MessageOf([&] { TExternRefList().Load(TBaseRecord(xlr_EXTERNSHEET, d)); }), "Error reading record");
}

TEST(ReferencesTest, DeletingAndInsertingSheetsShiftsLocalEntries) {
    TReferences refs;
    refs.AddSheet(3, 0, 0);
    refs.AddSheet(3, 1, 1);
    refs.AddSheet(3, 2, 2);
    refs.AddSheet(3, 0, 2);
    // A negative count deletes. Sheet 2 becomes 1, the range 0 to 2 shrinks to 0 to 1, and the
    // entry for the deleted sheet is marked 0xFFFF at both ends.
    refs.InsertSheets(1, -1);  // delete sheet 1 of three
    // A reference, not a copy, so the checks after the second InsertSheets see the shifted values.
    const TExternRefList& e = refs.ExternRefs();
    EXPECT_EQ(e[0].FirstSheet, 0);
    EXPECT_EQ(e[1].FirstSheet, 0xFFFF);
    EXPECT_EQ(e[1].LastSheet, 0xFFFF);
    EXPECT_EQ(e[2].FirstSheet, 1);
    EXPECT_EQ(e[3].LastSheet, 1);
    EXPECT_EQ(refs.SupBook(0).SheetCountInBook(), 2);
    refs.InsertSheets(0, 2);
    EXPECT_EQ(e[0].FirstSheet, 2);
    EXPECT_EQ(e[1].FirstSheet, 0xFFFF);  // never shifted
    EXPECT_EQ(refs.SupBook(0).SheetCountInBook(), 4);
    // The 65002 in the message is a shifted sheet index, 2 + 65000, and not the book's new sheet
    // count, which would be 65004.
    EXPECT_EQ(MessageOf([&] { refs.InsertSheets(0, 65000); }),
              "Too many entries for this kind of record (65002 out of a maximum of 65000)");
}

// A 3-D range that loses one end to a deletion keeps the sheets left
// between its ends; one that loses every sheet refers to none.
TEST(ReferencesTest, DeletedSheetsShrinkThreeDRanges) {
    // Once sheets 1 and 2 are gone, higher sheets move down by two: 1 to 3 keeps only old sheet 3,
    // now 1; 3 to 4 becomes 1 to 2; 0 to 2 is left with sheet 0.
    struct Case {
        std::uint16_t first, last, wantFirst, wantLast;
    } cases[] = {{1, 3, 1, 1},           {1, 1, 0xFFFF, 0xFFFF}, {3, 3, 1, 1}, {2, 2, 0xFFFF, 0xFFFF}, {0, 5, 0, 3},
                 {1, 2, 0xFFFF, 0xFFFF}, {3, 4, 1, 2},           {0, 2, 0, 0}, {0, 0, 0, 0},           {5, 5, 3, 3}};
    TReferences refs;
    // No two ranges are equal, so the entry index is the same as the case index used below.
    for (const Case& c : cases) refs.AddSheet(6, c.first, c.last);
    refs.InsertSheets(1, -2);  // sheets 1 and 2 of six
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(refs.ExternRefs()[static_cast<std::int32_t>(i)].FirstSheet, cases[i].wantFirst) << i;
        EXPECT_EQ(refs.ExternRefs()[static_cast<std::int32_t>(i)].LastSheet, cases[i].wantLast) << i;
    }
    test::TFakeWorkbook book;
    EXPECT_EQ(Utf16ToUtf8(refs.GetSheetName(1, &book)), "#REF!");
    // GetSheet gives -1 for a deleted sheet as well as for a range of several, so a caller can't
    // tell the two apart by it.
    EXPECT_EQ(refs.GetSheet(1), -1);
    EXPECT_EQ(refs.GetSheet(2), 1);
}

TEST(ReferencesTest, SheetPrefixesOfLocalAndExternalBooks) {
    test::TFakeWorkbook book;
    TReferences refs;
    refs.AddSheet(3, 0, 2);  // entry 0
    refs.AddSheet(3, 1, 1);  // entry 1
    EXPECT_EQ(Utf16ToUtf8(refs.GetSheetName(0, &book)), "'Sheet1:Sheet3'!");
    EXPECT_EQ(Utf16ToUtf8(refs.GetSheetName(1, &book)), "'Sheet2'!");

    // C:\Data\Book1.xls stored encoded as 01 01 C Data 03 Book1.xls.
    std::u16string encoded =
        u"\x01\x01"
        u"CData\x03"
        u"Book1.xls";
    refs.AddSupBook(ExternalBook(encoded, {u"Sheet1", u"Sheet2"}));
    // A count of 3, then book, first and last sheet for each entry. The book numbers follow the
    // order of adding: 0 local, 1 external, 2 add-in. 0xFFFE in place of a sheet means the entry
    // is for the book as a whole.
    TRecordData table = {0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                         0xFE, 0xFF, 0xFE, 0xFF, 0x02, 0x00, 0xFE, 0xFF, 0xFE, 0xFF};
    // Entries 2..4: external sheet 0, external book level, add-in book.
    refs.AddSupBook(std::make_unique<TSupBookRecord>(xlr_SUPBOOK, TRecordData{0x01, 0x00, 0x01, 0x3A}));
    refs.AddExternRef(TExternSheetRecord(xlr_EXTERNSHEET, table));
    EXPECT_EQ(Utf16ToUtf8(refs.SupBook(1).BookName()), "C:\\Data\\Book1.xls");
    // The file name is bracketed only when a sheet name follows; the book-level entry below has no
    // brackets, and the add-in entry gives no prefix at all.
    EXPECT_EQ(Utf16ToUtf8(refs.GetSheetName(2, &book)), "'C:\\Data\\[Book1.xls]Sheet1'!");
    EXPECT_EQ(Utf16ToUtf8(refs.GetSheetName(3, &book)), "'C:\\Data\\Book1.xls'!");
    EXPECT_EQ(Utf16ToUtf8(refs.GetSheetName(4, &book)), "");
    // The local book stays the one found first; its entries ignore others.
    EXPECT_EQ(refs.LocalSupBook(), 0);
    // Entry 2 belongs to book 1, so inserting a sheet in the local book must leave its sheet 0
    // alone.
    refs.InsertSheets(0, 1);
    EXPECT_EQ(refs.ExternRefs()[2].FirstSheet, 0);

    // 01 @ opens a server path and 03 separates folders. The literal is split before a.xls because
    // the hex escape would otherwise swallow the letter a.
    EXPECT_EQ(Utf16ToUtf8(DecodeFileName(u"\x01@server\x03share\x03"
                                         u"a.xls")),
              "\\\\server\\share\\a.xls");
    // Each 04 is one step up to the parent folder.
    EXPECT_EQ(Utf16ToUtf8(DecodeFileName(u"\x04\x04"
                                         u"a.xls")),
              "..\\..\\a.xls");
}

TEST(ReferencesTest, NamesOfTheLocalBookAndOfExternalBooks) {
    test::TFakeWorkbook book;
    TReferences refs;
    // Reference -1 means the workbook's own names, which the fake book supplies.
    EXPECT_EQ(Utf16ToUtf8(refs.GetName(-1, 1, &book)), "Rates");
    EXPECT_EQ(MessageOf([&] { refs.GetName(-1, 2, &book); }),
              "The index \"2\" of the property \"Name Index\" is not in the range 0-1");
    // An EXTERNNAME belongs to the book added before it, and there is none yet.
    EXPECT_EQ(
        MessageOf([&] { refs.AddExternName(std::make_unique<TExternNameRecord>(xlr_EXTERNNAME, TRecordData(8))); }),
        "Error reading Excel records. File invalid");
    refs.AddSupBook(
        ExternalBook(u"\x01\x01"
                     u"CBook.xls",
                     {u"S"}));
    // Six leading bytes, length 2, flag 1 for 16-bit characters, then 03A9 and 0078. As UTF-8 that
    // is CE A9 followed by x.
    TRecordData wide = {0, 0, 0, 0, 0, 0, 2, 1, 0xA9, 0x03, 'x', 0};
    refs.AddExternName(std::make_unique<TExternNameRecord>(xlr_EXTERNNAME, wide));
    refs.AddExternRef(TExternSheetRecord(xlr_EXTERNSHEET, TRecordData{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Utf16ToUtf8(refs.GetName(0, 0, &book)), "\xCE\xA9x");
    EXPECT_EQ(MessageOf([&] { refs.GetName(0, 1, &book); }),
              "The index \"1\" of the property \"Name Index\" is not in the range 0-0");
    // A name longer than its record is refused, not read past the data.
    TExternNameRecord broken(xlr_EXTERNNAME, TRecordData{0, 0, 0, 0, 0, 0, 9, 0, 'a'});
    // The length is checked when the name is read, not when the record is built: it claims nine
    // characters and one is there.
    EXPECT_EQ(MessageOf([&] { broken.Name(); }), "Error reading record");

    // Copies carry their EXTERNNAME records along; sizes count them.
    const TSupBookRecord& original = refs.SupBook(0);
    std::unique_ptr<TBaseRecord> copy = original.CopyTo();
    auto* copied = dynamic_cast<TSupBookRecord*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->ExternNameCount(), 1);
    EXPECT_EQ(copied->TotalSize(), original.TotalSize());
    // The book's header and data, then the name's header and its 12 data bytes; TotalSizeNoHeaders
    // leaves out both headers.
    EXPECT_EQ(original.TotalSize(), 4 + original.DataSize() + 4 + 12);
    EXPECT_EQ(original.TotalSizeNoHeaders(), original.DataSize() + 12);
    TXlsMemoryStream out;
    original.SaveToStream(out);
    EXPECT_EQ(static_cast<std::int64_t>(out.Bytes().size()), original.TotalSize());
}

TEST(ReferencesTest, OnlyTheLocalBookTakesSheetInsertions) {
    auto external = ExternalBook(u"x", {u"A"});
    EXPECT_EQ(MessageOf([&] { external->InsertSheets(1); }), "Error reading Excel records. File invalid");
    // A book truncated inside its sheet names reads as no name, not past it.
    TRecordData cut = {0x02, 0x00, 0x01, 0x00, 0x00, 'b', 0x05, 0x00, 0x00, 'a'};
    // The count says two sheets, but the first name claims five characters and holds one, so
    // reading it raises the error. Index 5 is past the count and gives an empty name instead.
    TSupBookRecord book(xlr_SUPBOOK, cut);
    EXPECT_EQ(MessageOf([&] { book.SheetName(0, nullptr); }), "Error reading record");
    EXPECT_EQ(Utf16ToUtf8(book.SheetName(5, nullptr)), "");
}

}  // namespace
}  // namespace qor
