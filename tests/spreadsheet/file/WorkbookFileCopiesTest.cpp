// Rows and columns inserted as copies: the copies' formulas keep the
// meaning of their source wherever the destination lies (before, onto,
// inside or after the source block), read back as formula text and
// computed by LibreOffice from the saved file; merged areas never overlap
// after a copy or a delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {
// Apart from the other files of the unity build, which use the same short
// names.
namespace file_copies {

using Bytes = std::vector<std::uint8_t>;

// A reference to line L along the edited direction (rows: column A or B
// of row L; columns: row 1 or 2 of column L). Kinds: r relative, a
// absolute, m relative line with the other part absolute, x relative on
// Sheet2, X absolute on Sheet2.
struct TRef {
    char Kind;
    std::int32_t Line;
};

// A source formula: text pieces between references.
struct TTemplate {
    std::vector<std::string> Text;  // one more than Refs
    std::vector<TRef> Refs;
};

const std::vector<TTemplate>& Templates() {
    static const std::vector<TTemplate> t = {
        {{"=", ""}, {{'r', 4}}},
        {{"=", ""}, {{'r', 12}}},
        {{"=", ""}, {{'a', 4}}},
        {{"=", ""}, {{'a', 12}}},
        {{"=", "+", ""}, {{'m', 12}, {'m', 3}}},
        {{"=", ""}, {{'x', 10}}},
        {{"=", ""}, {{'X', 3}}},
        {{"=SUM(", ":", ")"}, {{'r', 8}, {'r', 11}}},
        {{"=SUM(", ":", ")"}, {{'a', 1}, {'r', 10}}},
        {{"=SUM(", ")"}, {{'3', 10}}},
    };
    return t;
}

std::string Letters(std::int32_t col) { return Utf16ToUtf8(ColumnIndexToLetters(col)); }

// The text of a reference to line `line`.
std::string RefText(char kind, std::int32_t line, bool cols) {
    if (line < 1) return "#REF!";
    const bool lineAbs = kind == 'a' || kind == 'X';
    const bool otherAbs = kind == 'a' || kind == 'm' || kind == 'X';
    const std::string cell =
        cols ? (lineAbs ? "$" : "") + Letters(line) + (otherAbs ? "$" : "") + "2"
             : (otherAbs ? "$" : "") + std::string("B") + (lineAbs ? "$" : "") + std::to_string(line);
    if (kind == 'x' || kind == 'X') return "'Sheet2'!" + cell;
    if (kind == '3') return "'Sheet1:Sheet2'!" + cell;
    return cell;
}

// What a template reads in a cell that stands `d` lines from its source
// (a copy) after `n` lines were inserted at `pos`; with `insertOnly` the
// source itself, which the insert moves like any reference.
std::string Expand(const TTemplate& t, bool cols, std::int32_t pos, std::int32_t n, std::int32_t d, bool insertOnly) {
    std::string out = t.Text[0];
    for (std::size_t i = 0; i < t.Refs.size(); ++i) {
        const auto [kind, line] = t.Refs[i];
        const bool otherSheet = kind == 'x' || kind == 'X' || kind == '3';
        const bool relative = kind == 'r' || kind == 'm' || kind == 'x' || kind == '3';
        std::int32_t at = line;
        if (insertOnly || !relative) {
            if (!otherSheet && line >= pos) at += n;
        } else {
            at += d;
        }
        out += RefText(kind, at, cols) + t.Text[i + 1];
    }
    return out;
}

// The source line 10 holds every template (rows: columns C onwards of
// row 10; columns: rows 3 onwards of column J); Sheet2 holds 100 + line
// along the edited direction.
void FillSample(TXLSFile& f, bool cols) {
    f.NewFile(2);
    f.SetActiveSheet(2);
    for (std::int32_t line = 1; line <= 40; ++line)
        f.SetCellValue(cols ? 2 : line, cols ? line : 2, Variant(100.0 + line));
    f.SetActiveSheet(1);
    const auto& t = Templates();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto other = static_cast<std::int32_t>(3 + i);
        f.SetCellFormula(cols ? other : 10, cols ? 10 : other, Utf8ToUtf16(Expand(t[i], cols, 1000, 0, 0, true)));
    }
}

TEST(XlsCopies, CopiedFormulasKeepTheirReferencesWhereverTheCopyGoes) {
    struct Case {
        const char* Name;
        std::int32_t First, Last, Dest, Count;
        std::vector<std::int32_t> Copies;  // lines of the copies of line 10
    };
    const Case cases[] = {
        {"copied two lines before itself", 10, 10, 8, 1, {8}},
        {"copied before itself twice", 10, 10, 7, 2, {7, 8}},
        {"copied onto itself", 10, 10, 10, 1, {10}},
        {"copied right behind itself", 10, 10, 11, 1, {11}},
        {"its block copied onto itself", 9, 11, 9, 1, {10}},
        {"its block copied before itself", 9, 11, 5, 1, {6}},
        {"copied after itself", 10, 10, 15, 1, {15}},
        {"its block copied after itself twice", 9, 11, 20, 2, {21, 24}},
    };
    const auto& t = Templates();
    const test::ScratchFolder dir("qor-copies-lo");
    std::string files;
    std::vector<std::map<std::string, std::string>> wantValues;
    for (const bool cols : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(cols ? "columns: " : "rows: ") + c.Name);
            TXLSFile f;
            FillSample(f, cols);
            if (cols)
                f.InsertAndCopyCols(c.First, c.Last, c.Dest, c.Count, false);
            else
                f.InsertAndCopyRows(c.First, c.Last, c.Dest, c.Count, false);
            const std::int32_t n = (c.Last - c.First + 1) * c.Count;
            const std::int32_t source = 10 >= c.Dest ? 10 + n : 10;
            auto formula = [&](std::int32_t line, std::size_t i) {
                const auto other = static_cast<std::int32_t>(3 + i);
                return Utf16ToUtf8(f.GetCellFormula(cols ? other : line, cols ? line : other));
            };
            std::map<std::string, std::string> values;
            for (std::size_t i = 0; i < t.size(); ++i) {
                EXPECT_EQ(formula(source, i), Expand(t[i], cols, c.Dest, n, 0, true)) << "source, formula " << i;
                for (std::int32_t copy : c.Copies)
                    EXPECT_EQ(formula(copy, i), Expand(t[i], cols, c.Dest, n, copy - 10, false))
                        << "copy at " << copy << ", formula " << i;
            }
            // LibreOffice computes the references to Sheet2 of each copy
            // from the saved file: 100 + the line each one names.
            for (std::int32_t copy : c.Copies) {
                const std::string at = cols ? Letters(copy) + "8" : "H" + std::to_string(copy);
                const std::string at3d = cols ? Letters(copy) + "12" : "L" + std::to_string(copy);
                values[at] = std::to_string(100 + copy);
                values[at3d] = std::to_string(100 + copy);
            }
            const Bytes saved = f.SaveToBytes();
            files += " " + dir.Write("copy" + std::to_string(wantValues.size()) + ".xls",
                                     std::string(saved.begin(), saved.end()));
            wantValues.push_back(values);
        }
    }
    test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + dir.File("profile") +
                        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + dir.Path() +
                        files);
    for (std::size_t k = 0; k < wantValues.size(); ++k) {
        std::vector<std::vector<std::string>> grid;
        std::istringstream lines(dir.Read("copy" + std::to_string(k) + ".csv"));
        for (std::string line; std::getline(lines, line);) {
            grid.emplace_back();
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, ',');) grid.back().push_back(field);
        }
        for (const auto& [cell, want] : wantValues[k]) {
            std::size_t p = 0;
            std::int32_t col = 0;
            while (p < cell.size() && cell[p] >= 'A' && cell[p] <= 'Z') col = col * 26 + (cell[p++] - 'A' + 1);
            const auto row = static_cast<std::size_t>(std::stoi(cell.substr(p)));
            const std::string got = row <= grid.size() && static_cast<std::size_t>(col) <= grid[row - 1].size()
                                        ? grid[row - 1][static_cast<std::size_t>(col - 1)]
                                        : "";
            EXPECT_EQ(got, want) << "file " << k << ", cell " << cell;
        }
    }
}

// The issue's own cases: a copy above its source reads the lines its
// source read, at the same distance, also on another sheet, which the
// insert leaves alone; a block duplicated over itself keeps them too.
TEST(XlsCopies, CopiesAboveTheirSourceKeepTheirOtherSheetReferences) {
    TXLSFile f;
    f.NewFile(2);
    f.SetActiveSheet(1);
    f.SetCellFormula(1, 1, u"='Sheet2'!A1");
    f.SetCellFormula(2, 1, u"='Sheet2'!A1+'Sheet2'!A2");
    f.SetCellFormula(5, 2, u"='Sheet2'!A10");
    f.SetCellFormula(10, 3, u"=B4");
    f.InsertAndCopyRows(10, 10, 8, 1, false);
    EXPECT_EQ(f.GetCellFormula(8, 3), u"=B2");
    EXPECT_EQ(f.GetCellFormula(11, 3), u"=B4");
    f.InsertAndCopyRows(5, 5, 1, 1, false);
    EXPECT_EQ(f.GetCellFormula(1, 2), u"='Sheet2'!A6");
    EXPECT_EQ(f.GetCellFormula(6, 2), u"='Sheet2'!A10");
    f.InsertAndCopyRows(2, 3, 2, 1, false);  // the first two rows as they now stand
    EXPECT_EQ(f.GetCellFormula(2, 1), u"='Sheet2'!A1");
    EXPECT_EQ(f.GetCellFormula(3, 1), u"='Sheet2'!A1+'Sheet2'!A2");
    EXPECT_EQ(f.GetCellFormula(4, 1), u"='Sheet2'!A1");
    EXPECT_EQ(f.GetCellFormula(5, 1), u"='Sheet2'!A1+'Sheet2'!A2");
    EXPECT_EQ(f.GetCellFormula(8, 2), u"='Sheet2'!A10");
}

std::string AreaText(const TXlsCellRange& r) {
    return Letters(r.Left) + std::to_string(r.Top) + ":" + Letters(r.Right) + std::to_string(r.Bottom);
}

// The merged areas of the active sheet, sorted, each checked against the
// merged-bounds query of every cell in it and around it.
std::string MergedAreas(TXLSFile& f) {
    std::vector<std::string> areas;
    std::vector<TXlsCellRange> all;
    for (std::int32_t i = 0; i < f.CellMergedListCount(); ++i) all.push_back(f.CellMergedList(i));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TXlsCellRange& r = all[i];
        areas.push_back(AreaText(r));
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const TXlsCellRange& o = all[j];
            EXPECT_TRUE(o.Left > r.Right || o.Right < r.Left || o.Top > r.Bottom || o.Bottom < r.Top)
                << AreaText(r) << " meets " << AreaText(o);
        }
        EXPECT_FALSE(r.Left == r.Right && r.Top == r.Bottom) << AreaText(r);
        for (std::int32_t row = r.Top; row <= r.Bottom; ++row)
            for (std::int32_t col = r.Left; col <= r.Right; ++col)
                EXPECT_EQ(AreaText(f.CellMergedBounds(row, col)), AreaText(r)) << row << "," << col;
    }
    std::sort(areas.begin(), areas.end());
    std::string out;
    for (const std::string& a : areas) out += a + " ";
    return out;
}

// Merged areas after copies into areas an insert stretches, and after
// deletes that leave one cell; the saved file's areas as xlrd reads them.
TEST(XlsCopies, MergedAreasNeverOverlapAndOneCellAreasGo) {
    struct Case {
        const char* Name;
        std::vector<TXlsCellRange> Merged;  // Left, Top, Right, Bottom, from 1
        std::function<void(TXLSFile&)> Edit;
        std::string Want;
    };
    const Case cases[] = {
        {"a row copied into a column's area the insert stretches",
         {{8, 10, 8, 11}, {7, 12, 9, 12}},
         [](TXLSFile& f) { f.InsertAndCopyRows(12, 12, 11, 1, false); },
         "G10:I12 G13:I13 "},
        {"a column copied into a row's area the insert stretches",
         {{10, 8, 11, 8}, {12, 7, 12, 9}},
         [](TXLSFile& f) { f.InsertAndCopyCols(12, 12, 11, 1, false); },
         "J7:L9 M7:M9 "},
        {"rows copied twice into an area that then meets both copies",
         {{2, 3, 2, 6}, {1, 8, 3, 8}},
         [](TXLSFile& f) { f.InsertAndCopyRows(8, 8, 4, 2, false); },
         "A10:C10 A3:C8 "},
        {"rows copied where nothing is merged",
         {{2, 2, 3, 3}},
         [](TXLSFile& f) { f.InsertAndCopyRows(2, 3, 10, 1, false); },
         "B10:C11 B2:C3 "},
        {"rows copied above an area of their own",
         {{2, 5, 3, 6}},
         [](TXLSFile& f) { f.InsertAndCopyRows(5, 6, 1, 1, false); },
         "B1:C2 B7:C8 "},
        {"a column's area cut to its first cell", {{1, 5, 1, 7}}, [](TXLSFile& f) { f.DeleteRows(6, 2); }, ""},
        {"a column's area cut to its last cell", {{1, 5, 1, 7}}, [](TXLSFile& f) { f.DeleteRows(5, 2); }, ""},
        {"a row's area cut to one cell", {{2, 4, 4, 4}}, [](TXLSFile& f) { f.DeleteCols(3, 2); }, ""},
        {"an area cut to one cell by two deletes",
         {{2, 5, 3, 6}},
         [](TXLSFile& f) {
             f.DeleteRows(6, 1);
             f.DeleteCols(3, 1);
         },
         ""},
        {"an area cut to two cells stays", {{2, 2, 4, 2}}, [](TXLSFile& f) { f.DeleteCols(3, 1); }, "B2:C2 "},
    };
    const test::ScratchFolder dir("qor-copies-merged");
    std::string paths, want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TXLSFile f;
        f.NewFile(1);
        for (const TXlsCellRange& r : c.Merged) f.MergeCells(r.Top, r.Left, r.Bottom, r.Right);
        c.Edit(f);
        EXPECT_EQ(MergedAreas(f), c.Want);
        const Bytes saved = f.SaveToBytes();
        paths +=
            " " + dir.Write("merged" + std::to_string(&c - cases) + ".xls", std::string(saved.begin(), saved.end()));
        want += c.Want + "\n";
    }
    const std::string got = test::RunWithErrors(
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "def name(c):\n s = ''\n c += 1\n while c:\n  c, m = divmod(c - 1, 26)\n  s = chr(65 + m) + s\n return s\n"
        "for p in sys.argv[1:]:\n"
        " s = xlrd.open_workbook(p, formatting_info=True).sheet_by_index(0)\n"
        " print(''.join(sorted('%s%d:%s%d ' % (name(c1), r1 + 1, name(c2 - 1), r2) for r1, r2, c1, c2 in "
        "s.merged_cells)))\"" +
        paths);
    EXPECT_EQ(got, want);
}

}  // namespace file_copies
}  // namespace
}  // namespace qor
