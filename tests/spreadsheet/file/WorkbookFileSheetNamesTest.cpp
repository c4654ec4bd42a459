// Defined names and sheet edits: the names of a deleted sheet leave the list
// while every formula keeps naming the names it named; a copied sheet gets
// its own local names and keeps its formulas' results; a count of sheets to
// delete past the sheets that are left is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Raised.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

using test::MessageOf;
using testxls::Reopen;

constexpr std::uint32_t BuiltInName = 0x20;
constexpr char16_t PrintAreaCode[] = u"\x06";

std::vector<std::string> NamesOf(TXLSFile& f) {
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= f.GetExcelNameCount(); ++i) names.push_back(Utf16ToUtf8(f.GetRangeName(i)));
    return names;
}

struct TDeleteCase {
    const char16_t* Formula;
    const char16_t* After;  // nullptr: the same text
};

// Three sheets; Sheet1 owns two local names that lie before and between the
// workbook's names, and the formulas of Sheet2 name the later ones.
TEST(XLSFileSheetNames, DeletingASheetKeepsEveryFormulasNames) {
    const TDeleteCase cases[] = {
        {u"=Glob*2", nullptr},
        {u"=Twice+Later", nullptr},
        // The jumps of IF stay right: the tokens keep their lengths.
        {u"=IF(A1>1,Later,Glob)", nullptr},
        {u"=SUM('Sheet3'!A1,Later)", nullptr},
        {u"=Sheet1!LocalA+1", u"=#REF!+1"},
        {u"=Sheet1!LocalB*Glob", u"=#REF!*Glob"},
        {u"=OfLocal", nullptr},
    };
    TXLSFile f;
    f.NewFile(3);
    f.SelectSheet(2);
    f.SetCellValue(1, 1, Variant(5.0));
    f.SelectSheet(3);
    f.SetCellValue(1, 1, Variant(7.0));
    f.SelectSheet(1);
    f.AddRange(TXlsNamedRange{u"LocalA", u"=Sheet1!$A$1", 0, 1});
    f.AddRange(TXlsNamedRange{u"Glob", u"=Sheet2!$A$1", 0, 0});
    f.AddRange(TXlsNamedRange{u"LocalB", u"=Sheet1!$B$1", 0, 1});
    f.AddRange(TXlsNamedRange{u"Twice", u"=Glob*2", 0, 0});
    f.AddRange(TXlsNamedRange{u"Later", u"=Sheet3!$A$1", 0, 0});
    f.AddRange(TXlsNamedRange{u"OfLocal", u"=Sheet1!LocalB+Later", 0, 0});
    f.SelectSheet(2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        f.SetCellFormula(static_cast<std::int32_t>(i) + 2, 1, cases[i].Formula);
    f.SelectSheet(1);
    f.DeleteSheet(1);

    auto check = [&](TXLSFile& g, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(NamesOf(g), (std::vector<std::string>{"Glob", "Twice", "Later", "OfLocal"}));
        g.SelectSheet(1);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::u16string want = cases[i].After ? cases[i].After : cases[i].Formula;
            EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(static_cast<std::int32_t>(i) + 2, 1)), Utf16ToUtf8(want));
        }
    };
    check(f, "after the edit");
    auto g = Reopen(f);
    check(*g, "after a save");
}

// The name of a deleted sheet named in a name's own definition turns into
// #REF! there too, and a workbook name keeps its place in the formulas that
// name it when local names before it go.
TEST(XLSFileSheetNames, NameDefinitionsFollowTheNamesThatLeave) {
    TXLSFile f;
    f.NewFile(2);
    f.SelectSheet(1);
    f.AddRange(TXlsNamedRange{u"Gone", u"=Sheet1!$A$1", 0, 1});
    f.AddRange(TXlsNamedRange{u"Kept", u"=Sheet2!$A$1", 0, 0});
    f.AddRange(TXlsNamedRange{u"Both", u"=Sheet1!Gone+Kept", 0, 0});
    f.SelectSheet(2);
    f.SetCellFormula(1, 2, u"=Both");
    f.SetCellFormula(2, 2, u"=Kept*2");
    f.SelectSheet(1);
    f.DeleteSheet(1);
    auto g = Reopen(f);
    EXPECT_EQ(NamesOf(*g), (std::vector<std::string>{"Kept", "Both"}));
    g->SelectSheet(1);
    EXPECT_EQ(Utf16ToUtf8(g->GetCellFormula(1, 2)), "=Both");
    EXPECT_EQ(Utf16ToUtf8(g->GetCellFormula(2, 2)), "=Kept*2");
    // Both's own tokens: the gone name became #REF!, Kept is name 1.
    const TNameRecord& both = *g->GetTWorkbook()->Globals().Names()[1];
    const std::uint8_t* t = both.Data() + both.FormulaPos();
    ASSERT_EQ(both.FormulaSize(), 13);
    EXPECT_EQ(t[0] & 0x1F, 0x1C);  // a 3-D #REF! in place of the gone name
    EXPECT_EQ(t[7] & 0x1F, 0x03);
    EXPECT_EQ(GetWord(t, 8), 1);  // Kept, 1-based
}

struct TCountCase {
    std::int32_t Active, Count;
    const char* Refused;  // nullptr: done
    std::int32_t SheetsLeft, ActiveLeft;
};

TEST(XLSFileSheetNames, DeleteSheetCountsPastTheSheetsLeftAreRefusedWhole) {
    const TCountCase cases[] = {
        {4, 2, "The index \"2\" of the property \"aSheetCount\" is not in the range 0-1", 4, 4},
        {3, 3, "The index \"3\" of the property \"aSheetCount\" is not in the range 0-2", 4, 3},
        {2, 4, "The index \"4\" of the property \"aSheetCount\" is not in the range 0-3", 4, 2},
        {1, 10, "The index \"10\" of the property \"aSheetCount\" is not in the range 0-3", 4, 1},
        {1, 5, "The index \"5\" of the property \"aSheetCount\" is not in the range 0-3", 4, 1},
        // Every sheet, which would leave none.
        {1, 4, "There are not visible sheets on the file", 4, 1},
        {2, 3, nullptr, 1, 1},
        {4, 1, nullptr, 3, 3},
        {1, 3, nullptr, 1, 1},
    };
    for (const TCountCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Active) + " " + std::to_string(c.Count));
        TXLSFile f;
        f.NewFile(4);
        f.SelectSheet(c.Active);
        if (c.Refused)
            EXPECT_EQ(MessageOf([&] { f.DeleteSheet(c.Count); }), c.Refused);
        else
            f.DeleteSheet(c.Count);
        EXPECT_EQ(f.SheetCount(), c.SheetsLeft);
        EXPECT_EQ(f.ActiveSheet(), c.ActiveLeft);
    }
}

// Sheet1 owns Local, a print area and a filter range; the workbook's Glob
// points into it and Other into Sheet2.
std::unique_ptr<TXLSFile> SheetWithNames() {
    auto f = std::make_unique<TXLSFile>();
    f->NewFile(2);
    f->SelectSheet(1);
    for (std::int32_t r = 1; r <= 3; ++r) f->SetCellValue(r, 1, Variant(10.0 * r));
    f->AddRange(TXlsNamedRange{u"Local", u"=Sheet1!$A$1:$A$3", 0, 1});
    f->AddRange(TXlsNamedRange{PrintAreaCode, u"=Sheet1!$A$1:$B$3", BuiltInName, 1});
    f->AddRange(TXlsNamedRange{u"Glob", u"=Sheet1!$A$1", 0, 0});
    f->AddRange(TXlsNamedRange{u"Other", u"=Sheet2!$A$1", 0, 0});
    f->SetCellFormulaX(1, 2, u"=SUM(Local)", Variant(60.0));
    f->SetCellFormulaX(2, 2, u"=Glob*10", Variant(100.0));
    f->SetCellFormulaX(3, 2, u"=Other+1", Variant(1.0));
    f->SetCellFormulaX(4, 2, u"=\"t\"&A1", Variant(std::string("t10")));
    return f;
}

// Each name as (text, sheet it points into, 1-based).
std::vector<std::pair<std::string, std::int32_t>> NamesAndSheets(TXLSFile& f) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (std::int32_t i = 1; i <= f.GetExcelNameCount(); ++i)
        out.emplace_back(
            Utf16ToUtf8(f.GetTWorkbook()->Globals().Names()[static_cast<std::size_t>(i - 1)]->DisplayName()),
            f.GetRangeSheet(i));
    return out;
}

struct TCopyCase {
    const char* Name;
    std::int32_t InsertBefore, Copy;  // the copy's place after the edit, the source's
    std::vector<std::pair<std::string, std::int32_t>> Names;
};

TEST(XLSFileSheetNames, ACopiedSheetGetsItsOwnNamesAndKeepsItsResults) {
    const TCopyCase cases[] = {
        {"after the source",
         3,
         1,
         {{"Local", 1}, {"Print_Area", 1}, {"Glob", 1}, {"Other", 2}, {"Local", 3}, {"Print_Area", 3}, {"Glob", 3}}},
        {"before the source",
         1,
         2,
         {{"Local", 2}, {"Print_Area", 2}, {"Glob", 2}, {"Other", 3}, {"Local", 1}, {"Print_Area", 1}, {"Glob", 1}}},
    };
    for (const TCopyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = SheetWithNames();
        f->InsertAndCopySheets(1, c.InsertBefore, 1);
        auto g = Reopen(*f);
        for (TXLSFile* x : {f.get(), g.get()}) {
            EXPECT_EQ(NamesAndSheets(*x), c.Names);
            // The copy names its own names: the scope of each name it uses.
            x->SelectSheet(c.InsertBefore);
            EXPECT_EQ(Utf16ToUtf8(x->GetCellFormula(1, 2)), "=SUM(Local)");
            EXPECT_EQ(Utf16ToUtf8(x->GetCellFormula(2, 2)), "=Glob*10");
            EXPECT_EQ(x->GetCellValue(1, 2).AsDouble(), 60.0);
            EXPECT_EQ(x->GetCellValue(2, 2).AsDouble(), 100.0);
            EXPECT_EQ(x->GetCellValue(3, 2).AsDouble(), 1.0);
            EXPECT_EQ(x->GetCellValue(4, 2).AsString(), "t10");
        }
        const TWorkSheet& copy = g->GetTWorkbook()->WorkSheets(c.InsertBefore - 1);
        const TNameRecordList& names = g->GetTWorkbook()->Globals().Names();
        // The first token of both formulas is the name.
        auto nameOf = [&](std::int32_t row) {
            const auto* cell = dynamic_cast<const TFormulaRecord*>(copy.Cells().CellList().Cell(row, 1));
            const std::uint8_t* t = cell->Data() + FormulaTokensPos;
            EXPECT_EQ(t[0] & 0x1F, 0x03);
            return names[GetWord(t, 1) - 1u];
        };
        EXPECT_EQ(nameOf(0)->RangeSheet(), c.InsertBefore - 1);
        EXPECT_EQ(nameOf(1)->RangeSheet(), c.InsertBefore - 1);
        // The source keeps naming its own.
        g->SelectSheet(c.Copy);
        EXPECT_EQ(Utf16ToUtf8(g->GetCellFormula(1, 2)), "=SUM(Local)");
    }
}

// A saved file whose sheet names (8-bit in their BOUNDSHEET records) are
// given new ones of the same lengths, which the engine itself would refuse.
std::vector<std::uint8_t> WithSheetNames(std::vector<std::uint8_t> file,
                                         const std::vector<std::pair<std::string, std::string>>& names) {
    for (const auto& [from, to] : names) {
        std::vector<std::uint8_t> pattern{static_cast<std::uint8_t>(from.size()), 0};
        pattern.insert(pattern.end(), from.begin(), from.end());
        const auto at = std::search(file.begin(), file.end(), pattern.begin(), pattern.end());
        EXPECT_NE(at, file.end()) << from;
        if (at == file.end()) continue;
        EXPECT_EQ(std::search(at + 1, file.end(), pattern.begin(), pattern.end()), file.end()) << from;
        std::copy(to.begin(), to.end(), at + 2);
    }
    return file;
}

// Sheets whose names equal others but for case open under names no other
// sheet has, only the later ones renamed, and every formula still names the
// sheet it named (by its index) under its new name; the saved file as
// xlrd reads its names and LibreOffice computes its formulas.
TEST(XLSFileSheetNames, ALoadedFileGetsUniqueSheetNamesAndItsFormulasFollow) {
    const std::string x31(30, 'A');
    struct Case {
        const char* Name;
        std::vector<std::string> Made;  // names the file is made with
        std::vector<std::pair<std::string, std::string>> Given;
        std::vector<std::string> Opened;
        std::string Formula1, Formula2;  // B1 of the first two sheets as opened
    };
    const Case cases[] = {
        {"a later sheet has the number the load would give",
         {"Dat1", "Dat2", "Dat3x"},
         {{"Dat1", "Data"}, {"Dat2", "DATA"}, {"Dat3x", "DATA1"}},
         {"Data", "DATA2", "DATA1"},
         "='DATA2'!A1+10*'DATA1'!A1",
         "='Data'!A1*100+'DATA1'!A1"},
        {"31 characters equal but for case",
         {x31 + "x", x31 + "y", "Last"},
         {{x31 + "x", x31 + "A"}, {x31 + "y", std::string(31, 'a')}},
         {x31 + "A", std::string(30, 'a') + "1", "Last"},
         "='" + std::string(30, 'a') + "1'!A1+10*'Last'!A1",
         "='" + x31 + "A'!A1*100+'Last'!A1"},
    };
    const test::ScratchFolder dir("qor-sheet-names-load");
    std::string paths, want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TXLSFile f;
        f.NewFile(3);
        for (std::int32_t i = 1; i <= 3; ++i) {
            f.SelectSheet(i);
            f.SetActiveSheetName(Utf8ToUtf16(c.Made[static_cast<std::size_t>(i - 1)]));
            f.SetCellValue(1, 1, Variant(static_cast<double>(i)));
        }
        const auto q = [&](std::size_t i) { return "'" + c.Made[i] + "'!A1"; };
        f.SelectSheet(1);
        f.SetCellFormula(1, 2, Utf8ToUtf16("=" + q(1) + "+10*" + q(2)));
        f.SelectSheet(2);
        f.SetCellFormula(1, 2, Utf8ToUtf16("=" + q(0) + "*100+" + q(2)));
        TXLSFile g;
        g.LoadFromBytes(WithSheetNames(f.SaveToBytes(), c.Given));
        ASSERT_EQ(g.SheetCount(), 3);
        for (std::int32_t i = 1; i <= 3; ++i) {
            g.SelectSheet(i);
            EXPECT_EQ(Utf16ToUtf8(g.ActiveSheetName()), c.Opened[static_cast<std::size_t>(i - 1)]);
        }
        g.SelectSheet(1);
        EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(1, 2)), c.Formula1);
        g.SelectSheet(2);
        EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(1, 2)), c.Formula2);
        // Renaming a sheet to a name another has is refused as ever.
        EXPECT_EQ(MessageOf([&] { g.SetActiveSheetName(Utf8ToUtf16(c.Opened[0])); }),
                  "Sheet name already exists: " + c.Opened[0]);
        const std::vector<std::uint8_t> saved = g.SaveToBytes();
        paths +=
            " " + dir.Write("names" + std::to_string(&c - cases) + ".xls", std::string(saved.begin(), saved.end()));
        want += c.Opened[0] + "|" + c.Opened[1] + "|" + c.Opened[2] + "\n";
    }
    const std::string names = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, xlrd\nfor p in sys.argv[1:]:\n"
        " print('|'.join(xlrd.open_workbook(p).sheet_names()))\"" +
        paths);
    EXPECT_EQ(names, want);
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + dir.File("profile") +
                        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + dir.Path() +
                        paths);
    // Sheet 1: 2 + 10 * 3.
    EXPECT_EQ(dir.Read("names0.csv"), "1,32\n");
    EXPECT_EQ(dir.Read("names1.csv"), "1,32\n");
}

}  // namespace
}  // namespace qor
