// The workbook: sections read from a stream, sheet edits across sheets, the
// checks made before saving, and defined names of the globals.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

using test::MessageOf;

// The "Workbook" stream of a new file of n sheets.
std::vector<std::uint8_t> NumberedWorkbookStream(int n) {
    // Each sheet holds its own number in A1, so a test can tell which section was read into which
    // sheet.
    TXLSFile f;
    f.NewFile(n);
    for (int i = 1; i <= n; ++i) {
        f.SelectSheet(i);
        f.SetCellValue(1, 1, Variant(static_cast<double>(i)));
    }
    f.SelectSheet(1);
    TOle2MemoryStream mem(f.SaveToBytes());
    TOle2File ole(mem);
    ole.SelectStream(u"Workbook");
    return ole.ReadAll();
}

// Offset of the n-th BOF record of a stream.
std::size_t BOFAt(const std::vector<std::uint8_t>& s, int n) {
    // A record is a 2-byte id, a 2-byte length and then the data. n counts from zero, so 0 is the
    // BOF of the globals and 1 that of the first sheet; it goes down only on a BOF. With too few
    // of them the result is the stream's size.
    for (std::size_t p = 0; p + 4 <= s.size(); p += 4 + GetWord(s.data(), p + 2))
        if (GetWord(s.data(), p) == xlr_BOF && n-- == 0) return p;
    return s.size();
}

TEST(Workbook, SectionsOfAStream) {
    const std::vector<std::uint8_t> three = NumberedWorkbookStream(3);
    {
        TWorkbook wb;
        TXlsMemoryStream s(three);
        wb.LoadFromStream(s);
        EXPECT_EQ(wb.SheetCount(), 3);
        // Sheets and cells count from zero here: index 2 is the third sheet, whose A1 was given 3.
        EXPECT_DOUBLE_EQ(wb.WorkSheets(2).Cells().CellList().GetValueX2(0, 0).Value.AsDouble(), 3.0);
    }
    // Globals announcing two sheets before three sections: two are read.
    {
        std::vector<std::uint8_t> s = NumberedWorkbookStream(2);
        // The third sheet's section, from its BOF to the end of the stream, goes behind a complete
        // two-sheet stream.
        const std::vector<std::uint8_t> extra(three.begin() + static_cast<std::ptrdiff_t>(BOFAt(three, 3)),
                                              three.end());
        s.insert(s.end(), extra.begin(), extra.end());
        TWorkbook wb;
        TXlsMemoryStream m(s);
        wb.LoadFromStream(m);
        EXPECT_EQ(wb.SheetCount(), 2);
    }
    // A stray record between sections is refused.
    {
        std::vector<std::uint8_t> s = three;
        // Id 0x0FFF, length 2, then two data bytes. It is well formed, so it is its place before
        // the first sheet's BOF that is tested.
        const std::vector<std::uint8_t> stray = {0xFF, 0x0F, 0x02, 0x00, 0x01, 0x00};  // an unknown record
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(BOFAt(three, 1)), stray.begin(), stray.end());
        TWorkbook wb;
        TXlsMemoryStream m(s);
        EXPECT_EQ(MessageOf([&] { wb.LoadFromStream(m); }), "Error reading Excel records. File invalid");
    }
    // Encrypted files are refused with their own message.
    {
        std::vector<std::uint8_t> s = three;
        // The first position after the BOF of the globals: that record's 4-byte header plus the
        // length read from offset 2.
        const std::size_t at = BOFAt(three, 0) + 4 + GetWord(three.data(), 2);
        const std::vector<std::uint8_t> filepass = {0x2F, 0x00, 0x02, 0x00, 0x00, 0x00};
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), filepass.begin(), filepass.end());
        TWorkbook wb;
        TXlsMemoryStream m(s);
        EXPECT_EQ(MessageOf([&] { wb.LoadFromStream(m); }), "File is password protected");
    }
}

TEST(Workbook, RowCopiesAreChecked) {
    TXLSFile f;
    f.NewFile(1);
    TWorkbook& wb = *f.GetTWorkbook();
    // Destination 3 lies within the copied rows 2 to 4 and is refused; 5, the first row after
    // them, is accepted below.
    EXPECT_EQ(MessageOf([&] { wb.InsertAndCopyRowsAndCols(0, 2, 4, 3, 1, 0, 0, 0, 0, false); }),
              "Ivalid arguments to call InsertAndCopyRows");
    EXPECT_NO_THROW(wb.InsertAndCopyRowsAndCols(0, 2, 4, 5, 1, 0, 0, 0, 0, false));
    // A copy may land on the last row, not past it.
    EXPECT_EQ(MessageOf([&] { wb.InsertAndCopyRowsAndCols(0, 0, 0, 65535, 2, 0, 0, 0, 0, false); }),
              "Ivalid arguments to call InsertAndCopyRows");
    // Rows count from zero, so 65535 is the last of 65536. One copy of row 0 fits there; the
    // second copy asked for above would need row 65536.
    EXPECT_NO_THROW(wb.InsertAndCopyRowsAndCols(0, 0, 0, 65535, 1, 0, 0, 0, 0, false));
    EXPECT_EQ(MessageOf([&] { wb.InsertAndCopyRowsAndCols(3, 0, 0, 1, 1, 0, 0, 0, 0, false); }),
              "Sheet number \"3\" invalid. Must be between 0 and 0");
}

TEST(Workbook, FormulasOfOtherSheetsFollowRowEdits) {
    TXLSFile f;
    f.NewFile(2);
    f.SelectSheet(2);
    // The same cell address on both sheets, so the result shows whether only the references to the
    // edited sheet move.
    f.SetCellFormula(1, 1, u"=Sheet1!A5+Sheet2!A5");
    f.SelectSheet(1);
    // Two rows come in above row 5 of Sheet1, which turns its A5 into A7. Sheet2 is not edited and
    // its A5 stays.
    f.InsertAndCopyRows(1, 1, 1, 2, false);
    f.SelectSheet(2);
    EXPECT_EQ(Utf16ToUtf8(f.GetCellFormula(1, 1)), "='Sheet1'!A7+'Sheet2'!A5");
}

TEST(Workbook, VisibleSheetsAreNeededToSave) {
    TXLSFile f;
    f.NewFile(1);
    // The only sheet is now hidden but still selected. Both complaints could apply, and the one
    // about the selection is expected first.
    f.SetActiveSheetVisible(TXlsSheetVisible::sv_Hidden);
    EXPECT_EQ(MessageOf([&] { f.SaveToBytes(); }), "To save this file, you must select a visible sheet");
    // With the selection gone as well, the check for a visible sheet is the one left to raise.
    f.GetTWorkbook()->Sheets()[0]->SetSelected(false);
    EXPECT_EQ(MessageOf([&] { f.SaveToBytes(); }), "There are not visible sheets on the file");
}

TEST(WorkbookGlobals, DefinedNames) {
    TXLSFile f;
    f.NewFile(1);
    TXlsNamedRange r;
    r.Name = u"Prices";
    r.RangeFormula = u"=Sheet1!$A$1:$B$4";
    r.NameSheetIndex = 1;
    f.AddRange(r);
    r.RangeFormula = u"=Sheet1!$A$1:$C$9";
    f.AddRange(r);  // the same name on the same sheet replaces it
    EXPECT_EQ(f.GetExcelNameCount(), 1);
    EXPECT_EQ(f.GetRangeName(1), u"Prices");
    // Takes the bounds from the first name, which starts in column A. No cell was ever filled, so
    // the count is 0.
    f.SetBounds(1);
    EXPECT_EQ(f.GetFirstColumn(), 1);
    EXPECT_EQ(f.CellCount(1), 0);
    r.Name = u"A1";
    EXPECT_EQ(MessageOf([&] { f.AddRange(r); }), "Invalid named range: \"A1\"");
    // Letters, digits and then another letter do not form a cell address, unlike A1, so this
    // becomes the second name.
    r.Name = u"AB1C";
    EXPECT_NO_THROW(f.AddRange(r));
    std::uint32_t flags = 0;
    // Refused are the lone R in either case, cell addresses up to IV65536, a space, a leading
    // digit and the empty name. An underscore inside A_1 is enough to make it a name.
    const struct {
        std::u16string name;
        bool valid;
    } cases[] = {{u"R", false},    {u"r", false},     {u"x", true},   {u"_x", true},
                 {u"A1", false},   {u"AB12", false},  {u"A_1", true}, {u"My Name", false},
                 {u"1abc", false}, {u"\\path", true}, {u"", false},   {u"IV65536", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TWorkbookGlobals::IsValidRangeName(c.name, flags), c.valid) << Utf16ToUtf8(c.name);
    // Cleared so that the flag checked below can come only from the next call.
    flags = 0;
    EXPECT_TRUE(TWorkbookGlobals::IsValidRangeName(std::u16string(1, char16_t(6)), flags));
    EXPECT_EQ(flags, NameBuiltIn);
    // A round trip through the file bytes: Prices and AB1C must come back, and the refused A1 must
    // have left nothing behind.
    auto g = std::make_unique<TXLSFile>();
    g->LoadFromBytes(f.SaveToBytes());
    EXPECT_EQ(g->GetExcelNameCount(), 2);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Broken streams either load or raise the engine's errors: cut at every
// record boundary and with bytes changed at random.
TEST(Workbook, BrokenStreamsRaiseOrLoad) {
    // Text, a number, a formula, merged cells, a link, a column width and a page break are mixed
    // to get many kinds of records to damage.
    TXLSFile f;
    f.NewFile(2);
    f.SetCellValue(1, 1, Variant(std::string("text")));
    f.SetCellValue(2, 2, Variant(2.5));
    f.SetCellFormula(3, 1, u"=A1&B2");
    f.MergeCells(4, 1, 5, 2);
    THyperLink l;
    l.Text = u"http://example.com/";
    l.Description = u"d";
    f.AddHyperLink(TXlsCellRange{1, 1, 1, 1}, l);
    f.SetColumnWidth(2, 3000);
    f.InsertHPageBreak(3);
    TOle2MemoryStream mem(f.SaveToBytes());
    TOle2File ole(mem);
    ole.SelectStream(u"Workbook");
    const std::vector<std::uint8_t> good = ole.ReadAll();

    // Starts from a new workbook each time. Only Exception is caught, so an error of an unrelated
    // type leaves the lambda and fails the test.
    auto tryLoad = [](const std::vector<std::uint8_t>& bytes) {
        TWorkbook wb;
        TXlsMemoryStream s(bytes);
        try {
            wb.LoadFromStream(s);
            // What loads must also save.
            TXlsMemoryStream out;
            wb.SaveToStream(out, true);
        } catch (const Exception&) {
        }
    };
    // Keeps p + 3 bytes: the records before p stay whole, and the one at p has three of its four
    // header bytes.
    for (std::size_t p = 0; p + 4 <= good.size(); p += 4 + GetWord(good.data(), p + 2))
        tryLoad(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(p) + 3));
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 400; ++round) {
        // Damage is done to a new copy, so it does not add up over the rounds.
        std::vector<std::uint8_t> bad = good;
        // One to four bytes are overwritten, by round: round 0 changes one, round 3 four, round 4
        // one again. Draws may hit the same place twice or write the value already there.
        for (int k = 0; k < 1 + round % 4; ++k) bad[next() % bad.size()] = static_cast<std::uint8_t>(next());
        tryLoad(bad);
    }
}

}  // namespace
}  // namespace qor
