// Workbooks written through the file interface, read by outside readers
// (python3-xlrd with formatting information, LibreOffice headless), and
// workbooks written by outside writers (python3-xlwt, LibreOffice from CSV)
// loaded, changed, saved and read back by them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include <unistd.h>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/NumberFormat.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/testenv/Command.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Standard and error output together.
using test::RunWithErrors;
using test::Soffice;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class XlsOutside : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = test::RunFolder() / "xls4_outside" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(Dir);
    }
    // Runs a python3 script (with the Debian modules) on the given files.
    std::string Python(const std::string& script, const std::string& args) {
        const fs::path p = Dir / "script.py";
        std::ofstream(p) << script;
        return RunWithErrors("/usr/bin/python3 " + p.string() + " " + args);
    }
    // The first sheet as UTF-8 CSV, as LibreOffice shows it (formulas
    // recalculated).
    std::string LibreOfficeCsv(const fs::path& xls) {
        const fs::path out = Dir / "lo";
        RunWithErrors(Soffice() + " -env:UserInstallation=file://" + (Dir / "lo-profile").string() +
                      " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + out.string() +
                      " " + xls.string());
        return ReadText(out / (xls.stem().string() + ".csv"));
    }
    fs::path LibreOfficeXls(const fs::path& csv) {
        RunWithErrors(Soffice() + " -env:UserInstallation=file://" + (Dir / "lo-profile").string() +
                      " --headless --convert-to xls --outdir " + Dir.string() + " " + csv.string());
        return Dir / (csv.stem().string() + ".xls");
    }
    fs::path Dir;
};

// A workbook with every kind of content the interface writes.
void FillRich(TXLSFile& f) {
    f.NewFile(2);
    f.SelectSheet(1);
    f.SetCellValue(1, 1, Variant(1.5));
    f.SetCellValue(1, 2, Variant(-1234567.891));
    f.SetCellValue(1, 3, Variant(1000000000));
    f.SetCellValue(2, 1, Variant(true));
    f.SetCellValue(2, 2, Variant(false));
    f.SetCellString(3, 1, u"25/12/2020", u"", u"");
    f.SetCellString(3, 2, u"01/02/2021 13:45", u"", u"");
    f.SetCellValue(4, 1, Variant(std::string("Grüße, \"quoted\"")));
    f.SetCellValue(4, 2, Variant(std::string("Καλημέρα κόσμε")));
    f.SetCellValue(4, 3, Variant(std::string("漢字テスト")));
    f.SetCellFormulaX(5, 1, u"=A1*2", Variant(3.0));
    f.SetCellFormula(5, 2, u"=SUM(A1:C1)");
    f.SetCellFormula(5, 3, u"=IF(A2,\"yes\",\"no\")");
    f.SetCellValue(6, 1, Variant(std::string("merged")));
    f.MergeCells(6, 1, 7, 3);
    THyperLink url;
    url.LinkType = THyperLinkType::hl_URL;
    url.Text = u"https://example.com/a?b=c";
    url.Description = u"Example";
    url.Hint = u"Opens the site";
    f.AddHyperLink(TXlsCellRange{2, 4, 2, 4}, url);
    THyperLink local;
    local.LinkType = THyperLinkType::hl_CurrentWorkbook;
    local.TextMark = u"Sheet2!A1";
    f.AddHyperLink(TXlsCellRange{3, 4, 3, 4}, local);
    f.SetColumnWidth(2, 6000);
    f.SetColumnWidth(3, 4000);
    f.SetRowHeight(4, 500);
    f.InsertHPageBreak(5);
    f.InsertVPageBreak(2);
    f.SelectSheet(2);
    f.SetCellValue(1, 1, Variant(std::string("second")));
    f.SelectSheet(1);
}

constexpr char XlrdRich[] = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
bad = []
def eq(what, got, want):
    if got != want:
        bad.append("%s: %r != %r" % (what, got, want))
eq("sheets", b.sheet_names(), ["Sheet1", "Sheet2"])
s = b.sheet_by_index(0)
v = lambda r, c: (s.cell(r, c).ctype, s.cell(r, c).value)
eq("A1", v(0, 0), (xlrd.XL_CELL_NUMBER, 1.5))
eq("B1", v(0, 1), (xlrd.XL_CELL_NUMBER, -1234567.891))
eq("C1", v(0, 2), (xlrd.XL_CELL_NUMBER, 1000000000.0))
eq("A2", v(1, 0), (xlrd.XL_CELL_BOOLEAN, 1))
eq("B2", v(1, 1), (xlrd.XL_CELL_BOOLEAN, 0))
eq("A3 type", s.cell(2, 0).ctype, xlrd.XL_CELL_DATE)
eq("A3", xlrd.xldate_as_tuple(s.cell(2, 0).value, b.datemode), (2020, 12, 25, 0, 0, 0))
eq("B3", xlrd.xldate_as_tuple(s.cell(2, 1).value, b.datemode), (2021, 2, 1, 13, 45, 0))
fmt = lambda r, c: b.format_map[b.xf_list[s.cell_xf_index(r, c)].format_key].format_str
eq("A3 format", fmt(2, 0), "dd/mm/yyyy")
eq("B3 format", fmt(2, 1), "dd/mm/yyyy hh:mm")
eq("A4", v(3, 0), (xlrd.XL_CELL_TEXT, 'Grüße, "quoted"'))
eq("B4", v(3, 1), (xlrd.XL_CELL_TEXT, "Καλημέρα κόσμε"))
eq("C4", v(3, 2), (xlrd.XL_CELL_TEXT, "漢字テスト"))
for c in range(3):
    eq("formula cell %d" % c, s.cell(4, c).ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_ERROR, xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY), True)
eq("A6", v(5, 0), (xlrd.XL_CELL_TEXT, "merged"))
eq("merged", s.merged_cells, [(5, 7, 0, 3)])
links = sorted((h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type, h.url_or_path, h.desc, h.quicktip, h.textmark) for h in s.hyperlink_list)
eq("links", links, [(3, 3, 1, 1, "url", "https://example.com/a?b=c", "Example", "Opens the site", None),
                    (3, 3, 2, 2, "workbook", None, None, None, "Sheet2!A1")])
eq("width B", s.colinfo_map[1].width, 6000)
eq("width C", s.colinfo_map[2].width, 4000)
eq("height 4", s.rowinfo_map[3].height, 500)
eq("hbreaks", s.horizontal_page_breaks, [(5, 0, 255)])
eq("vbreaks", s.vertical_page_breaks, [(2, 0, 65535)])
eq("Sheet2 A1", b.sheet_by_index(1).cell_value(0, 0), "second")
print("\n".join(bad) if bad else "OK")
)PY";

TEST_F(XlsOutside, NewFileReadBackByXlrdLibreOfficeAndOurReader) {
    TXLSFile f;
    FillRich(f);
    const fs::path xls = Dir / "rich.xls";
    f.Save(false, xls.string(), {}, {}, nullptr);

    EXPECT_EQ(Python(XlrdRich, xls.string()), "OK\n");

    const std::string csv = LibreOfficeCsv(xls);
    std::istringstream lines(csv);
    std::vector<std::string> row;
    for (std::string line; std::getline(lines, line);) row.push_back(line);
    ASSERT_GE(row.size(), 6u) << csv;
    EXPECT_EQ(row[0], "1.5,-1234567.891,1000000000");
    EXPECT_TRUE(row[1] == "TRUE,FALSE," || row[1] == "1,0,") << row[1];
    EXPECT_EQ(row[2], "25/12/2020,01/02/2021 13:45,");
    // LibreOffice quotes every text cell.
    EXPECT_EQ(row[3], "\"Grüße, \"\"quoted\"\"\",\"Καλημέρα κόσμε\",\"漢字テスト\"");
    EXPECT_EQ(row[4], "3,998765433.609,\"yes\"");
    EXPECT_EQ(row[5], "\"merged\",,");

    TXLSFile g;
    g.OpenFile(xls.string());
    EXPECT_EQ(g.SheetCount(), 2);
    EXPECT_DOUBLE_EQ(g.GetCellValue(1, 2).AsDouble(), -1234567.891);
    EXPECT_TRUE(g.GetCellValue(2, 1).AsBoolean());
    EXPECT_FALSE(g.GetCellValue(2, 2).AsBoolean());
    EXPECT_DOUBLE_EQ(g.GetCellValue(3, 1).AsDouble(), 44190);
    EXPECT_EQ(Utf16ToUtf8(g.GetFormatList(g.GetCellFormat(3, 1)).Format), "dd/mm/yyyy");
    EXPECT_EQ(g.GetCellValue(4, 3).AsString(), "漢字テスト");
    EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(5, 2)), "=SUM(A1:C1)");
    EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(5, 3)), "=IF(A2,\"yes\",\"no\")");
    ASSERT_EQ(g.CellMergedListCount(), 1);
    const TXlsCellRange m = g.CellMergedList(0);
    EXPECT_EQ((std::vector<int>{m.Left, m.Top, m.Right, m.Bottom}), (std::vector<int>{1, 6, 3, 7}));
    ASSERT_EQ(g.HyperLinkCount(), 2);
    THyperLink l = g.GetHyperLink(1);
    EXPECT_EQ(l.LinkType, THyperLinkType::hl_URL);
    EXPECT_EQ(Utf16ToUtf8(l.Text), "https://example.com/a?b=c");
    EXPECT_EQ(Utf16ToUtf8(l.Hint), "Opens the site");
    EXPECT_EQ(g.GetHyperLink(2).LinkType, THyperLinkType::hl_CurrentWorkbook);
    EXPECT_EQ(g.GetColumnWidth(2), 6000);
    EXPECT_EQ(g.GetRowHeight(4), 500);
    EXPECT_TRUE(g.HasHPageBreak(5));
    EXPECT_TRUE(g.HasVPageBreak(2));
    // Saved again unchanged, the bytes stay the same.
    EXPECT_EQ(g.SaveToBytes(), g.SaveToBytes());
}

// Rows of the first sheet as xlrd reads them, as one text per row.
constexpr char XlrdRows[] = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for s in b.sheets():
    out.append("[%s] merged=%s" % (s.name, sorted(s.merged_cells)))
    for r in range(s.nrows):
        out.append("|".join(repr(c.value) if c.ctype != xlrd.XL_CELL_ERROR else "#err" for c in s.row(r)))
    out.append("widths=%s" % sorted((k, v.width) for k, v in s.colinfo_map.items() if v.width != 2560 and k < 5))
print("\n".join(out))
)PY";

constexpr char XlwtWrite[] = R"PY(
import sys, xlwt
w = xlwt.Workbook()
s = w.add_sheet("Data")
s.write(0, 0, "Name"); s.write(0, 1, "Value"); s.write(0, 2, "Double")
for i, (n, v) in enumerate([("alpha", 1), ("beta", 2.5), ("gamma", -3), ("delta", 4)]):
    s.write(i + 1, 0, n); s.write(i + 1, 1, v)
    s.write(i + 1, 2, xlwt.Formula("B%d*2" % (i + 2)))
s.write_merge(6, 6, 0, 1, "Total")
s.col(1).width = 5000
o = w.add_sheet("Other")
o.write(0, 0, "keep")
o.write(1, 0, 12.25)
w.save(sys.argv[1])
print("OK")
)PY";

// Loads, sets B2, inserts a copy of row 3 at row 3, saves.
void ModifyForeign(const fs::path& in, const fs::path& out) {
    TXLSFile f;
    f.OpenFile(in.string());
    f.SelectSheet(1);
    f.SetCellValue(2, 2, Variant(99));
    f.InsertAndCopyRows(3, 3, 3, 1, false);
    f.Save(false, out.string(), {}, {}, nullptr);
}

// The expected rows after ModifyForeign, from the rows before it.
std::vector<std::string> Modified(const std::vector<std::string>& before, const std::string& b2) {
    std::vector<std::string> after = before;
    // before[0] is the sheet line; data rows start at 1.
    std::string& r2 = after[2];
    const std::size_t p = r2.find('|');
    const std::size_t q = r2.find('|', p + 1);
    r2 = r2.substr(0, p + 1) + b2 + (q == std::string::npos ? "" : r2.substr(q));
    after.insert(after.begin() + 3, after[3]);
    return after;
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
}

TEST_F(XlsOutside, WorkbookFromXlwtLoadsChangesAndSaves) {
    const fs::path src = Dir / "xlwt.xls", dst = Dir / "xlwt-changed.xls";
    ASSERT_EQ(Python(XlwtWrite, src.string()), "OK\n");
    ModifyForeign(src, dst);

    std::vector<std::string> before = Lines(Python(XlrdRows, src.string()));
    std::vector<std::string> after = Lines(Python(XlrdRows, dst.string()));
    ASSERT_GE(before.size(), 8u);
    std::vector<std::string> want = Modified(before, "99.0");
    want[0] = "[Data] merged=[(7, 8, 0, 2)]";
    // The copied row's formula shows what its source stored, as every
    // formula keeps what xlwt stored.
    EXPECT_EQ(after, want);
    EXPECT_EQ(after.back(), before.back());  // the other sheet and its widths

    const std::string csv = LibreOfficeCsv(dst);
    EXPECT_EQ(csv,
              "\"Name\",\"Value\",\"Double\"\n\"alpha\",99,198\n\"beta\",2.5,5\n\"beta\",2.5,5\n\"gamma\",-3,-6\n"
              "\"delta\",4,8\n,,\n\"Total\",,\n")
        << csv;
}

TEST_F(XlsOutside, WorkbookFromLibreOfficeCsvLoadsChangesAndSaves) {
    const fs::path csv = Dir / "fromcsv.csv", dst = Dir / "fromcsv-changed.xls";
    std::ofstream(csv) << "city,count,share\nOslo,12,0.5\nLyon,7,0.25\nKyiv,3,0.125\n";
    const fs::path src = LibreOfficeXls(csv);
    ASSERT_TRUE(fs::exists(src));
    ModifyForeign(src, dst);

    const std::vector<std::string> before = Lines(Python(XlrdRows, src.string()));
    const std::vector<std::string> after = Lines(Python(XlrdRows, dst.string()));
    EXPECT_EQ(after, Modified(before, "99.0"));
    EXPECT_EQ(LibreOfficeCsv(dst),
              "\"city\",\"count\",\"share\"\n\"Oslo\",99,0.5\n\"Lyon\",7,0.25\n\"Lyon\",7,0.25\n\"Kyiv\",3,0.125\n");
}

// Stored results of formulas, as xlrd reads them: row, column, kind, value.
constexpr char XlrdResults[] = R"PY(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(";".join("%s:%r" % (xlrd.cellname(r, c), s.cell_value(r, c)) for r in range(s.nrows) for c in range(s.ncols)))
)PY";

// A workbook with formulas is opened, edited elsewhere and saved: readers
// that do not calculate see every formula's last result, and LibreOffice
// calculates them again (a stale stored result shows the new value).
TEST_F(XlsOutside, FormulaResultsSurviveAnEditAndLibreOfficeRecalculates) {
    const fs::path first = Dir / "results.xls", edited = Dir / "results-edited.xls";
    {
        TXLSFile f;
        f.NewFile(1);
        f.SetCellValue(1, 1, Variant(1.5));
        f.SetCellFormulaX(1, 2, u"=A1*2", Variant(3.0));
        f.SetCellFormulaX(1, 3, u"=A1&\"x\"", Variant(std::string("1.5x")));
        f.SetCellFormulaX(1, 4, u"=A1>1", Variant(true));
        f.SetCellFormulaX(1, 5, u"=A1*3", Variant(999.0));  // stale on purpose
        f.SetCellFormulaX(1, 6, u"=IF(A1>5,\"big\",\"\")", Variant(std::string()));
        f.Save(false, first.string(), {}, {}, nullptr);
    }
    TXLSFile g;
    g.OpenFile(first.string());
    EXPECT_EQ(g.GetCellValue(1, 6), Variant(std::string()));  // an empty text, not a blank
    g.SetCellValue(2, 1, Variant(5.0));
    g.Save(false, edited.string(), {}, {}, nullptr);

    EXPECT_EQ(Python(XlrdResults, edited.string()),
              "A1:1.5;B1:3.0;C1:'1.5x';D1:1;E1:999.0;F1:'';A2:5.0;B2:'';C2:'';D2:'';E2:'';F2:''\n");
    const std::vector<std::string> rows = Lines(LibreOfficeCsv(edited));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0] == "1.5,3,\"1.5x\",TRUE,4.5,\"\"" || rows[0] == "1.5,3,\"1.5x\",1,4.5,\"\"") << rows[0];

    TXLSFile h;
    h.OpenFile(edited.string());
    EXPECT_EQ(h.GetCellValue(1, 2).AsDouble(), 3.0);
    EXPECT_EQ(h.GetCellValue(1, 3).AsString(), "1.5x");
    EXPECT_EQ(h.GetCellValue(1, 6), Variant(std::string()));
}

// Dates of January and February 1900 get the serials the file format
// gives them (its calendar counts a 29 February 1900, so they are one below
// the days counted from 30 December 1899), typed as text or given as date
// values; xlrd reads the serials, and from 1 March 1900 on the dates.
// (xlrd refuses to turn serials below 61 into dates, and LibreOffice shows
// them a day earlier, as it does for any file.)
TEST_F(XlsOutside, DatesBeforeMarch1900GetTheFormatsSerials) {
    TXLSFile f;
    f.NewFile(1);
    const char16_t* typed[] = {u"01/01/1900", u"15/01/1900 12:00", u"28/02/1900", u"01/03/1900", u"31/12/2020"};
    for (std::int32_t r = 0; r < 5; ++r) f.SetCellString(r + 1, 1, typed[r], u"", u"");
    TXlsCellValue v;
    v.Value = Variant::FromDate(EncodeDate(1900, 2, 10));
    v.XF = f.GetCellFormat(1, 1);
    f.SetCellValueX(6, 1, v);
    const fs::path xls = Dir / "dates.xls";
    f.Save(false, xls.string(), {}, {}, nullptr);
    EXPECT_EQ(Python(R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
s = b.sheet_by_index(0)
v = [s.cell_value(r, 0) for r in range(6)]
print(v, [xlrd.xldate_as_tuple(x, b.datemode)[:3] for x in v if x >= 61])
)PY",
                     xls.string()),
              "[1.0, 15.5, 59.0, 61.0, 44196.0, 41.0] [(1900, 3, 1), (2020, 12, 31)]\n");
    TXLSFile g;
    g.OpenFile(xls.string());
    std::uint32_t colour = 0;
    const char* shown[] = {"01/01/1900", "15/01/1900 12:00", "28/02/1900", "01/03/1900", "31/12/2020", "10/02/1900"};
    for (std::int32_t r = 1; r <= 6; ++r)
        EXPECT_EQ(Utf16ToUtf8(FormatValueText(g.GetCellValue(r, 1), g.GetFormatList(g.GetCellFormat(r, 1)).Format,
                                              false, colour, g.FormatSettings())),
                  shown[r - 1]);
}

// Typed text as xlrd reads it back: separators out of the settings' place
// and dots under a "/" date separator stay text as written; numbers and
// dates written as the settings write them become numbers and dates.
TEST_F(XlsOutside, TypedTextReadsBackAsWrittenInXlrd) {
    TXLSFile f;
    f.NewFile(1);
    const char16_t* typed[] = {u"2,5",   u"0,1",        u"-2,5",       u"1,5,0",   u"5,",
                               u"1.2.3", u"10.1.5",     u"7.8.99",     u"1,234.5", u"-0.25",
                               u"1e3",   u"08/01/2000", u"2000-01-08", u" 12,34 ", u"5%"};
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(std::size(typed)); ++r)
        f.SetCellString(r + 1, 1, typed[r], u"", u"");
    const fs::path xls = Dir / "typed.xls";
    f.Save(false, xls.string(), {}, {}, nullptr);
    EXPECT_EQ(Python(R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
for r in range(s.nrows):
    c = s.cell(r, 0)
    if c.ctype == xlrd.XL_CELL_TEXT:
        print('text', repr(c.value))
    elif c.ctype == xlrd.XL_CELL_DATE:
        print('date', xlrd.xldate_as_tuple(c.value, b.datemode)[:3])
    else:
        print(xlrd.sheet.ctype_text[c.ctype], c.value)
)PY",
                     xls.string()),
              "text '2,5'\ntext '0,1'\ntext '-2,5'\ntext '1,5,0'\ntext '5,'\n"
              "text '1.2.3'\ntext '10.1.5'\ntext '7.8.99'\nnumber 1234.5\nnumber -0.25\n"
              "number 1000.0\ndate (2000, 1, 8)\ndate (2000, 1, 8)\ntext ' 12,34 '\ntext '5%'\n");
}

// NaN and infinity are written as the number error and the longest text
// as it is; xlrd opens the file and reads them so.
TEST_F(XlsOutside, NumberErrorsAndTheLongestTextOpenInXlrd) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::numeric_limits<double>::quiet_NaN()));
    f.SetCellFormulaX(1, 2, u"=A1*2", Variant(std::numeric_limits<double>::infinity()));
    f.SetCellValue(1, 3, Variant(std::string(32767, 'w')));
    const fs::path xls = Dir / "limits.xls";
    f.Save(false, xls.string(), {}, {}, nullptr);
    EXPECT_EQ(Python(R"PY(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(s.cell(0, 0).ctype == xlrd.XL_CELL_ERROR, xlrd.error_text_from_code[s.cell_value(0, 0)],
      xlrd.error_text_from_code[s.cell_value(0, 1)], len(s.cell_value(0, 2)))
)PY",
                     xls.string()),
              "True #NUM! #NUM! 32767\n");
}

// Texts of 4,200 emoji (two UTF-16 units each) cross CONTINUE records at
// both parities of the boundary; xlrd reads every one of them whole.
TEST_F(XlsOutside, EmojiTextsAcrossContinueRecordsOpenInXlrd) {
    std::string emoji;
    for (int i = 0; i < 4200; ++i) emoji += i % 2 ? "\xF0\x9F\x98\x80" : "\xF0\x9F\x92\xA9";
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(emoji));
    f.SetCellValue(2, 1, Variant("x" + emoji));
    f.SetCellValue(3, 1, Variant("short"));
    f.SetCellValue(4, 1, Variant("yz" + emoji));
    const fs::path xls = Dir / "emoji.xls";
    f.Save(false, xls.string(), {}, {}, nullptr);
    const fs::path want = Dir / "want.txt";
    std::ofstream(want, std::ios::binary) << emoji;
    EXPECT_EQ(Python(R"PY(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
e = open(sys.argv[2], encoding="utf-8").read()
print([s.cell_value(0, 0) == e, s.cell_value(1, 0) == "x" + e, s.cell_value(2, 0), s.cell_value(3, 0) == "yz" + e])
)PY",
                     xls.string() + " " + want.string()),
              "[True, True, 'short', True]\n");
}

// Opens workbooks in LibreOffice (through its own scripting bridge), applies
// LibreOffice's own edits to them ("path|delete-sheet:Name|delete-cols:Sheet:
// first:count", also insert-cols, insert-rows and delete-rows), and prints
// what each sheet then shows: every cell of the first rows and columns, the
// array formulas, validations and conditional formats among them, and the
// width and visibility of the first columns. A job "make-rules:path" first
// writes a workbook with an array formula, a validation and a conditional
// format with mixed references there.
constexpr char LibreOfficeEdits[] = R"PY(
import os, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue

soffice, profile, pipe = sys.argv[1], sys.argv[2], sys.argv[3]
office = subprocess.Popen([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
                           "--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % pipe],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    ctx = None
    for _ in range(240):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.5)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    hidden = PropertyValue()
    hidden.Name, hidden.Value = "Hidden", True
    for job in sys.argv[4:]:
        if job.startswith("make-rules:"):
            doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (hidden,))
            sheet = doc.Sheets.getByIndex(0)
            sheet.getCellByPosition(3, 0).Value = 10
            for r in range(1, 6):
                for c in (1, 2):
                    sheet.getCellByPosition(c, r).Value = r * 10 + c
                sheet.getCellByPosition(0, r).Value = r
            sheet.getCellRangeByName("H2:I6").setArrayFormula("B2:C6*2")
            cells = sheet.getCellRangeByName("B2:B7")
            rule = cells.Validation
            rule.Type = uno.Enum("com.sun.star.sheet.ValidationType", "WHOLE")
            rule.setOperator(uno.Enum("com.sun.star.sheet.ConditionOperator", "BETWEEN"))
            rule.setFormula1("0")
            rule.setFormula2("$D$1")
            cells.Validation = rule
            cells = sheet.getCellRangeByName("A2:A7")
            formats = cells.ConditionalFormat
            for formula in ("$B2>25", "B$1>0"):
                entry = []
                for name, value in (("Operator", uno.Enum("com.sun.star.sheet.ConditionOperator", "FORMULA")),
                                    ("Formula1", formula), ("StyleName", "Accent")):
                    p = PropertyValue()
                    p.Name, p.Value = name, value
                    entry.append(p)
                formats.addNew(tuple(entry))
            cells.ConditionalFormat = formats
            kind = PropertyValue()
            kind.Name, kind.Value = "FilterName", "MS Excel 97"
            doc.storeToURL(uno.systemPathToFileUrl(job[len("make-rules:"):]), (kind,))
            doc.close(True)
            continue
        path, *edits = job.split("|")
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (hidden,))
        for edit in edits:
            kind, *args = edit.split(":")
            if kind == "delete-sheet":
                doc.Sheets.removeByName(args[0])
            elif kind == "delete-cols":
                doc.Sheets.getByName(args[0]).Columns.removeByIndex(int(args[1]), int(args[2]))
            elif kind == "insert-cols":
                doc.Sheets.getByName(args[0]).Columns.insertByIndex(int(args[1]), int(args[2]))
            elif kind == "insert-rows":
                doc.Sheets.getByName(args[0]).Rows.insertByIndex(int(args[1]), int(args[2]))
            elif kind == "delete-rows":
                doc.Sheets.getByName(args[0]).Rows.removeByIndex(int(args[1]), int(args[2]))
        doc.calculateAll()
        for i in range(doc.Sheets.Count):
            sheet = doc.Sheets.getByIndex(i)
            print("[%s]" % sheet.Name)
            for r in range(8):
                print(" ".join(sheet.getCellByPosition(c, r).getString() or "." for c in range(8)))
            for r in range(10):
                for c in range(10):
                    cell = sheet.getCellByPosition(c, r)
                    at = "%s%d" % (chr(65 + c), r + 1)
                    if cell.Formula.startswith("{"):
                        print(at, "array", cell.Formula, cell.getString())
                    rule = cell.Validation
                    if rule.Type.value != "ANY":
                        print(at, "valid", rule.Type.value, rule.getFormula1(), rule.getFormula2())
                    formats = cell.ConditionalFormat
                    for i in range(formats.Count):
                        print(at, "format", formats.getByIndex(i).getFormula1())
            cols = sheet.Columns
            print("widths", [(cols.getByIndex(c).Width, cols.getByIndex(c).IsVisible) for c in range(8)])
        print("----")
        doc.close(True)
    desktop.terminate()
finally:
    try:
        office.wait(timeout=60)
    except subprocess.TimeoutExpired:
        office.kill()
)PY";

// Four sheets whose first holds 3-D ranges over the others, and columns of
// different widths, one hidden, with formulas over them.
void WriteEditSample(const fs::path& xls) {
    TXLSFile f;
    f.NewFile(4);
    const char16_t* names[] = {u"One", u"Two", u"Three", u"Four"};
    for (std::int32_t i = 1; i <= 4; ++i) {
        f.SelectSheet(i);
        f.SetActiveSheetName(names[i - 1]);
        f.SetCellValue(1, 1, Variant(static_cast<double>(i)));
    }
    f.SelectSheet(3);
    f.SetCellFormula(2, 1, u"=Two!A1*10");
    f.SelectSheet(1);
    const char16_t* formulas[] = {u"=SUM(Two:Three!A1)",  u"=SUM(Two:Four!A1)", u"=SUM(One:Two!A1)", u"=Two!A1",
                                  u"=SUM(Three:Four!A1)", u"=Three!A1*2",       u"=SUM(Two:Two!A1)"};
    for (std::int32_t r = 0; r < 7; ++r) f.SetCellFormula(r + 1, 2, formulas[r]);
    for (std::int32_t c = 3; c <= 6; ++c) {
        f.SetCellValue(1, c, Variant(10.0 * c));
        f.SetColumnWidth(c, 2000 + 1000 * c);
    }
    f.SetColumnHidden(4, true);
    f.SetCellFormula(1, 7, u"=SUM(C1:F1)");
    f.SetCellFormula(2, 7, u"=E1");
    f.SetCellFormula(3, 7, u"=D1+1");
    f.SetCellFormula(4, 7, u"=SUM(D1:D3)");
    f.Save(false, xls.string(), {}, {}, nullptr);
}

// Deleting sheets and columns through the file interface gives, in
// LibreOffice, what LibreOffice's own deletion of them gives: 3-D ranges
// shrink, references to a deleted sheet become #REF!, and column widths and
// hidden flags move with their columns.
TEST_F(XlsOutside, DeletionsShowInLibreOfficeAsItsOwnDeletionsDo) {
    const fs::path sample = Dir / "sample.xls";
    WriteEditSample(sample);
    struct Edit {
        const char* name;
        std::function<void(TXLSFile&)> ours;
        std::string theirs;
    } edits[] = {
        {"sheet Two",
         [](TXLSFile& f) {
             f.SelectSheet(2);
             f.DeleteSheet(1);
         },
         "delete-sheet:Two"},
        {"sheet Four",
         [](TXLSFile& f) {
             f.SelectSheet(4);
             f.DeleteSheet(1);
         },
         "delete-sheet:Four"},
        {"sheets Two and Three",
         [](TXLSFile& f) {
             f.SelectSheet(2);
             f.DeleteSheet(2);
         },
         "delete-sheet:Two|delete-sheet:Three"},
        {"column D",
         [](TXLSFile& f) {
             f.SelectSheet(1);
             f.DeleteCols(4, 1);
         },
         "delete-cols:One:3:1"},
        {"columns C to D",
         [](TXLSFile& f) {
             f.SelectSheet(1);
             f.DeleteCols(3, 2);
         },
         "delete-cols:One:2:2"},
    };
    std::string args;
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        const fs::path mine = Dir / ("ours" + std::to_string(i) + ".xls");
        TXLSFile f;
        f.OpenFile(sample.string());
        edits[i].ours(f);
        f.Save(false, mine.string(), {}, {}, nullptr);
        args += " '" + mine.string() + "' '" + sample.string() + "|" + edits[i].theirs + "'";
    }
    const std::string out = Python(LibreOfficeEdits, Soffice() + " " + (Dir / "lo-uno").string() + " qor-uno-" +
                                                         std::to_string(::getpid()) + args);
    std::vector<std::string> shown;
    for (std::size_t at = 0, next; (next = out.find("----\n", at)) != std::string::npos; at = next + 5)
        shown.push_back(out.substr(at, next - at));
    ASSERT_EQ(shown.size(), 2 * std::size(edits)) << out;
    for (std::size_t i = 0; i < std::size(edits); ++i) EXPECT_EQ(shown[2 * i], shown[2 * i + 1]) << edits[i].name;
    EXPECT_THAT(shown[0], ::testing::HasSubstr("#REF!")) << shown[0];
}

// A workbook LibreOffice wrote with an array formula (H2:I6 {=B2:C6*2}), a
// validation (whole numbers from 0 to $D$1 on B2:B7) and conditional
// formats with mixed references (=$B2>25 and =B$1>0 on A2:A7): each row
// and column edit through the file interface shows in LibreOffice as its
// own edit of the same workbook does, values, arrays and rules alike; xlrd
// opens every edited file. (A column inserted between a rule's cells and
// the cells its relative parts name is left out: LibreOffice then also
// widens the rule's range and moves the relative parts.)
TEST_F(XlsOutside, ArraysValidationsAndRuleFormulasFollowEditsAsInLibreOffice) {
    const fs::path sample = Dir / "rules.xls";
    const std::string office = Soffice() + " " + (Dir / "lo-uno").string() + " qor-uno-" + std::to_string(::getpid());
    Python(LibreOfficeEdits, office + " 'make-rules:" + sample.string() + "'");
    ASSERT_TRUE(fs::exists(sample));
    struct Edit {
        const char* name;
        std::function<void(TXLSFile&)> ours;
        std::string theirs;
    } edits[] = {
        {"a row inserted at the top", [](TXLSFile& f) { f.InsertAndCopyRows(900, 900, 1, 1, false); },
         "insert-rows:Sheet1:0:1"},
        {"a column inserted before A", [](TXLSFile& f) { f.InsertAndCopyCols(200, 200, 1, 1, false); },
         "insert-cols:Sheet1:0:1"},
        {"column A deleted", [](TXLSFile& f) { f.DeleteCols(1, 1); }, "delete-cols:Sheet1:0:1"},
        {"row 7 deleted", [](TXLSFile& f) { f.DeleteRows(7, 1); }, "delete-rows:Sheet1:6:1"},
    };
    std::string args, files;
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        const fs::path mine = Dir / ("ours" + std::to_string(i) + ".xls");
        TXLSFile f;
        f.OpenFile(sample.string());
        edits[i].ours(f);
        f.Save(false, mine.string(), {}, {}, nullptr);
        // LibreOffice edits a copy of its own each time.
        const fs::path theirs = Dir / ("theirs" + std::to_string(i) + ".xls");
        fs::copy_file(sample, theirs);
        args += " '" + mine.string() + "' '" + theirs.string() + "|" + edits[i].theirs + "'";
        files += " " + mine.string();
    }
    const std::string out = Python(LibreOfficeEdits, office + args);
    std::vector<std::string> shown;
    for (std::size_t at = 0, next; (next = out.find("----\n", at)) != std::string::npos; at = next + 5)
        shown.push_back(out.substr(at, next - at));
    ASSERT_EQ(shown.size(), 2 * std::size(edits)) << out;
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        EXPECT_EQ(shown[2 * i], shown[2 * i + 1]) << edits[i].name;
        for (const char* kind : {" array ", " valid "})
            EXPECT_THAT(shown[2 * i], ::testing::HasSubstr(kind)) << edits[i].name;
    }
    const std::string xlrd = Python(
        "import sys, xlrd\nfor p in sys.argv[1:]:\n    print(xlrd.open_workbook(p).sheet_by_index(0).nrows)\n", files);
    EXPECT_EQ(std::count(xlrd.begin(), xlrd.end(), '\n'), static_cast<long>(std::size(edits))) << xlrd;
}

// Every FORMULA record of the first sheet, decompiled by xlrd's formula
// decompiler over the workbook xlrd opened (its references and sheet names):
// "row col text" per line.
constexpr char XlrdFormulas[] = R"PY(
import sys, struct
import xlrd
from xlrd import formula
bk = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=True)
bk.logfile = open("/dev/null", "w")
pos = bk._sh_abs_posn[0]
data = bk.mem
while pos + 4 <= len(data):
    rid, size = struct.unpack("<HH", data[pos:pos + 4])
    body = data[pos + 4:pos + 4 + size]
    pos += 4 + size
    if rid == 0x000A:
        break
    if rid == 0x0006:
        row, col = struct.unpack("<HH", body[:4])
        cce = struct.unpack("<H", body[20:22])[0]
        text = formula.decompile_formula(bk, body[22:22 + cce], cce, formula.FMLA_TYPE_CELL,
                                         browx=row, bcolx=col, blah=0)
        print(row, col, text)
)PY";

// Formulas written through the file interface: xlrd reads the same formula
// texts back (in its notation: numbers as floats, a reference to another
// sheet as a range), and
// LibreOffice computes the expected values from them.
TEST_F(XlsOutside, FormulasReadByXlrdAndComputedByLibreOffice) {
    TXLSFile f;
    f.NewFile(2);
    f.SelectSheet(2);
    f.SetCellValue(1, 1, Variant(7.0));
    f.SelectSheet(1);
    f.SetCellValue(1, 1, Variant(2.0));
    f.SetCellValue(1, 2, Variant(3.0));
    f.SetCellValue(2, 1, Variant(std::string("ab")));
    struct Case {
        const char16_t* formula;
        const char* xlrd;
        const char* value;  // as LibreOffice's CSV shows it
    } cases[] = {
        {u"=A1+B1*2", "A1+B1*2.0", "8"},
        {u"=(A1+B1)*2", "(A1+B1)*2.0", "10"},
        {u"=SUM(A1:B1)", "SUM(A1:B1)", "5"},
        {u"=IF(A1>1,\"big\",\"small\")", "IF(A1>1.0,\"big\",\"small\")", "\"big\""},
        {u"=A2&\"c\"", "A2&\"c\"", "\"abc\""},
        {u"=Sheet2!A1*3", "Sheet2!A1:A1*3.0", "21"},
        {u"=ROUND(10/3,2)", "ROUND(10.0/3.0,2.0)", "3.33"},
        {u"=$A$1^3-B$1", "$A$1^3.0-B$1", "5"},
        {u"=MAX(A1,B1,4)", "MAX(A1,B1,4.0)", "4"},
        {u"=-A1%", "-A1%", "-0.02"},
    };
    std::int32_t row = 4;
    for (const Case& c : cases) f.SetCellFormula(row++, 1, c.formula);
    const fs::path xls = Dir / "formulas.xls";
    f.Save(false, xls.string(), {}, {}, nullptr);

    std::vector<std::string> got;
    {
        std::istringstream lines(Python(XlrdFormulas, xls.string()));
        for (std::string line; std::getline(lines, line);) got.push_back(line);
    }
    ASSERT_EQ(got.size(), std::size(cases)) << (got.empty() ? "" : got[0]);
    row = 3;
    for (std::size_t i = 0; i < std::size(cases); ++i, ++row) {
        EXPECT_EQ(got[i], std::to_string(row) + " 0 " + cases[i].xlrd) << Utf16ToUtf8(cases[i].formula);
    }

    const std::string csv = LibreOfficeCsv(xls);
    std::vector<std::string> lines;
    {
        std::istringstream in(csv);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 3 + std::size(cases)) << csv;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[3 + i].substr(0, lines[3 + i].find(',')), cases[i].value) << Utf16ToUtf8(cases[i].formula);
}

}  // namespace
}  // namespace qor
