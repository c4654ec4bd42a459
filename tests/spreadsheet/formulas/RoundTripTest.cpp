// Every formula of workbooks written by outside writers (LibreOffice,
// python3-xlwt) and by the engine itself goes decode -> encode -> decode:
// the text comes back the same, and the tokens mean the same as the file's
// (the same tokens once the optional ones are set aside: operand classes,
// the if/skip/choose/volatile attributes, memory tokens, the one-argument
// SUM attribute, which of the tokens of a reference that is gone stands
// for a bare "#REF!"). LibreOffice computes the same values from the
// engine's tokens as from its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/formulas/Decoder.h"
#include "spreadsheet/formulas/Encoder.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "spreadsheet/storage/Workbook.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/testenv/Command.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t FormulaLengthPos = 20;

// A flat OpenDocument spreadsheet that LibreOffice saves as a workbook: 13
// sheets with Greek, Hebrew and CJK names and one with an apostrophe,
// workbook and sheet names, newer and add-in functions, the intersection,
// 3-D ranges, blanks, parentheses and every operator.
constexpr char FlatOds[] = R"PY(
import sys
from xml.sax.saxutils import escape, quoteattr
sheets = ["Data", "it's", "Σ3", "Σ4", "Σ5", "עברית", "漢字", "Ελληνικά", "S9", "S10", "S11", "S12", "Last"]
formulas = [
 "[.F2]*TaxRate", "SUM(Data)", "SUM([.A1:.C3])", "[.A1]+[.B1]", "SUM(['it''s'.A1:.B2])", "['Σ3'.A1]",
 "SUM(['Σ3'.A1:'Σ5'.A1])", "[.A1:.A3]![.A2:.C2]", "IF([.A1]>1;\"big\";\"small\")", "IFERROR(1/0;0)",
 "COUNTIFS([.A1:.A3];\">1\")", "['עברית'.A1]&['漢字'.B2]", "-[.A1]^2", "([.A1]+[.B1])*3%",
 "SUM([.A1:.A3];[.B1:.B3])", "ROUND(PI();2)", "[$Data.$A$1]+[.$B2]+[.C$3]", "SUM([.A:.A])", "SUM([.A1:.A3]~[.C1:.C3])",
 "EDATE([.A1];1)+EOMONTH([.A1];0)", "VLOOKUP(2;[.A1:.C3];2;0)", "SUMPRODUCT([.A1:.A3]*[.B1:.B3])",
 "INDEX([.A1:.C3];2;2)", "OFFSET([.A1];1;1)", "\"a\"\"b\"&\"c\"", "AND(TRUE();FALSE())", "$'it''s'.LocalName*2",
 "SUM([.A1:.B2]:[.C3])", "[.A1] + [.B1]", "IF(ISNA(MATCH(1;[.A1:.A3];0));0;1)", "CHOOSE(2;[.A1];[.B1];[.C1])",
 "SUM(([.A1];[.B1]))", "-(-[.A1])", "[.A1]<>[.B1]", "1.5E+20*2", "0.1+1E-5", "MAX([.A1:.C3])-MIN([.A1:.C3])",
 "SUMIF([.A1:.A3];\">1\";[.B1:.B3])", "TEXT([.A1];\"0.00\")", "LEN(\"Σ漢\")", "[.A1]*-1", "['Ελληνικά'.B2]/TaxRate",
 "SUM(['S9'.A1:'Last'.C3])", "( [.A1] + 2 ) * [.B1]",
]
def cell(f=None, v=None):
    if f is not None:
        return '<table:table-cell table:formula=%s/>' % quoteattr("of:=" + f)
    return '<table:table-cell office:value-type="float" office:value="%s"/>' % v
out = ['<?xml version="1.0" encoding="UTF-8"?>',
 '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
 'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
 'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
 'office:version="1.2" '
 'office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>']
for i, s in enumerate(sheets):
    out.append('<table:table table:name=%s>' % quoteattr(s))
    for r in range(3):
        out.append('<table:table-row>' + ''.join(cell(v=r * 3 + c + 1 + i) for c in range(3)) + '</table:table-row>')
    if i == 0:
        for f in formulas:
            out.append('<table:table-row>' + cell(f=f) + '</table:table-row>')
    if i == 1:
        out.append('<table:named-expressions><table:named-range table:name="LocalName" '
                   'table:base-cell-address="$\'it\'\'s\'.$A$1" table:cell-range-address="$\'it\'\'s\'.$A$1"/>'
                   '</table:named-expressions>')
        out.append('<table:table-row>' + cell(f="LocalName*2") + cell(f="TaxRate+1") + '</table:table-row>')
    out.append('</table:table>')
out.append('<table:named-expressions><table:named-range table:name="TaxRate" table:base-cell-address="$Data.$A$1" '
           'table:cell-range-address="$Data.$B$1"/><table:named-range table:name="Data" '
           'table:base-cell-address="$Data.$A$1" table:cell-range-address="$Data.$A$1:.$C$3"/></table:named-expressions>')
out.append('</office:spreadsheet></office:body></office:document>')
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(out))
print("OK")
)PY";

constexpr char XlwtBook[] = R"PY(
import sys, xlwt
w = xlwt.Workbook()
s = w.add_sheet("Data"); o = w.add_sheet("Other's"); g = w.add_sheet("Ελληνικά")
for r in range(3):
    for c in range(3):
        s.write(r, c, r * 3 + c + 1); o.write(r, c, r + c); g.write(r, c, 2 * r + c)
for i, f in enumerate(["A1+B1*2", "SUM(A1:C3)", "IF(A1>1,\"big\",\"small\")", "'Other''s'!A1*2", "Ελληνικά!B2+1",
      "AVERAGE(A1:A3)-MIN(B1:B3)", "ROUND(PI(),2)", "\"a\"&\"b\"&A1", "A1<>B1", "-A1^2", "(A1+B1)*3%",
      "VLOOKUP(2,A1:C3,2,FALSE)", "COUNTIF(A1:C3,\">5\")", "AND(TRUE,FALSE)", "NOW()>0", "A1 + B1", "SUM(A1,B1,C1)",
      "ABS(-3.5)", "1.5E+20*2", "$A$1+A$2+$B3", "INDEX(A1:C3,2,2)", "OFFSET(A1,1,1)", "ISERROR(1/0)", "LEN(\"Σ漢\")",
      "SUMPRODUCT(A1:A3,B1:B3)", "MAX(A1:C3)", "MIN(A1,'Other''s'!B1:C3)"]):
    s.write(5 + i, 0, xlwt.Formula(f))
w.save(sys.argv[1])
print("OK")
)PY";

// One token as the comparison sees it; empty for the optional ones.
std::string NormalToken(const std::uint8_t* d, std::int32_t p, std::int32_t len, const TFormulaContext& cells) {
    const std::uint8_t id = d[p];
    const std::uint8_t base = id >= 0x20 ? static_cast<std::uint8_t>((id & 0x1F) | 0x20) : id;
    std::ostringstream o;
    if (id == 0x19) {
        const std::uint8_t flags = d[p + 1];
        if (flags & 0x10) return "func 1 4";  // SUM of one argument
        if (flags & 0x40) {
            o << "blank " << int(d[p + 2]) << " " << int(d[p + 3]);
            return o.str();
        }
        return {};  // if, skip, choose, volatile: evaluation hints
    }
    // A reference that is gone and the error literal read alike ("#REF!").
    if (base == 0x2A || base == 0x2B || base == 0x3C || base == 0x3D || (id == 0x1C && d[p + 1] == 0x17))
        return "#REF!";
    switch (base) {
        case 0x26:
        case 0x27:
        case 0x28:
        case 0x29:
        case 0x2E:
        case 0x2F:
            return {};  // memory tokens: the sub-expression follows anyway
        case 0x21:
            o << "func " << FuncNameArray[GetWord(d, p + 1)].MaxArgCount << " " << GetWord(d, p + 1);
            return o.str();
        case 0x22:
            o << "func " << (d[p + 1] & 0x7F) << " " << GetWord(d, p + 2);
            return o.str();
        case 0x23:
            o << "name " << GetWord(d, p + 1);
            return o.str();
        case 0x39:
            o << "name " << Utf16ToUtf8(cells.GetName(GetWord(d, p + 1), GetWord(d, p + 3) - 1));
            return o.str();
        default:
            break;
    }
    o << std::hex << int(base);
    for (std::int32_t i = 1; i < len; ++i) o << " " << int(d[p + i]);
    return o.str();
}

// The tokens at d[pos..pos+size) as the comparison sees them.
std::string Normal(const std::uint8_t* d, std::int32_t pos, std::int32_t size, const TFormulaContext& cells) {
    std::string out;
    for (std::int32_t p = pos; p < pos + size;) {
        const std::int32_t len = TokenLength(d, p, pos + size);
        const std::string t = NormalToken(d, p, len, cells);
        if (!t.empty()) out += (out.empty() ? "" : " | ") + t;
        p += len;
    }
    return out;
}

struct TRoundTrips {
    int Formulas = 0;
    int Errors = 0;  // formulas that are an error literal alone: the writer did not understand them
    std::vector<std::string> Failures;
};

// Every formula cell of every worksheet of f.
TRoundTrips RoundTripAll(TXLSFile& f) {
    TRoundTrips out;
    TWorkbook& book = *f.GetTWorkbook();
    for (std::int32_t s = 0; s < book.SheetCount(); ++s) {
        if (!f.IsWorksheet(s + 1)) continue;
        TCellList& cells = book.WorkSheets(s).Cells().CellList();
        f.SetActiveSheet(s + 1);
        for (std::int32_t r = 0; r < f.MaxRow(); ++r) {
            for (std::int32_t c = 0; c < f.MaxCol(); ++c) {
                const TCellRecord* rec = cells.Cell(r, c);
                if (!rec || rec->Id() != xlr_FORMULA) continue;
                ++out.Formulas;
                const std::string where =
                    std::to_string(s + 1) + "!" + std::to_string(r + 1) + "," + std::to_string(c + 1) + " ";
                try {
                    const std::u16string text = cells.GetFormula(r, c);
                    if (text.size() > 1 && text[1] == u'#' && text.find(u'(') == std::u16string::npos) ++out.Errors;
                    TParseString p(text, &cells, fmValue);
                    p.SetFormulaSheet(s);
                    p.Parse();
                    std::vector<std::uint8_t> ours(static_cast<std::size_t>(p.TotalSize()));
                    p.CopyToPtr(ours.data(), 0);
                    const std::u16string again = RPNToString(ours.data(), 2, ours.size(), &cells);
                    if (again != text)
                        out.Failures.push_back(where + Utf16ToUtf8(text) + " came back as " + Utf16ToUtf8(again));
                    const std::string theirs =
                        Normal(rec->Data(), FormulaTokensPos, GetWord(rec->Data(), FormulaLengthPos), cells);
                    const std::string mine = Normal(ours.data(), 2, static_cast<std::int32_t>(ours.size()) - 2, cells);
                    if (theirs != mine)
                        out.Failures.push_back(where + Utf16ToUtf8(text) + ": tokens " + theirs + " became " + mine);
                } catch (const Exception& e) {
                    out.Failures.push_back(where + e.Message());
                }
            }
        }
    }
    return out;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

class FormulaRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = test::RunFolder() / "formula_roundtrip" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(Dir);
    }
    std::string Python(const char* script, const fs::path& arg) {
        const fs::path p = Dir / "script.py";
        std::ofstream(p) << script;
        return test::RunWithErrors("/usr/bin/python3 " + p.string() + " " + arg.string());
    }
    void Office(const std::string& args) {
        test::RunWithErrors(test::Soffice() + " -env:UserInstallation=file://" + (Dir / "lo-profile").string() +
                            " --headless " + args);
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path Dir;
};

TEST_F(FormulaRoundTrip, EveryFormulaOfALibreOfficeWorkbook) {
    const fs::path fods = Dir / "names.fods";
    ASSERT_EQ(Python(FlatOds, fods), "OK\n");
    Office("--convert-to xls --outdir " + Dir.string() + " " + fods.string());
    const fs::path theirs = Dir / "names.xls";
    ASSERT_TRUE(fs::exists(theirs));

    TXLSFile f;
    f.OpenFile(theirs.string());
    ASSERT_EQ(f.SheetCount(), 13);
    const TRoundTrips r = RoundTripAll(f);
    EXPECT_GE(r.Formulas, 46);
    EXPECT_EQ(r.Errors, 0);
    EXPECT_TRUE(r.Failures.empty()) << Joined(r.Failures);

    // Every formula set again from its text: LibreOffice computes the same
    // values from these tokens as from its own.
    f.SetActiveSheet(1);
    for (std::int32_t row = 1; row <= f.MaxRow(); ++row) {
        const std::u16string text = f.GetCellFormula(row, 1);
        if (!text.empty()) f.SetCellFormula(row, 1, text);
    }
    const fs::path ours = Dir / "ours.xls";
    f.Save(false, ours.string(), {}, {}, nullptr);
    const fs::path csv = Dir / "csv";
    Office("--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + csv.string() + " " +
           theirs.string() + " " + ours.string());
    const std::string want = Read(csv / "names.csv"), got = Read(csv / "ours.csv");
    EXPECT_GT(std::count(want.begin(), want.end(), '\n'), 45);
    EXPECT_NE(want.find("\n45,"), std::string::npos) << want;  // SUM(A1:C3), computed
    EXPECT_EQ(got, want);
}

TEST_F(FormulaRoundTrip, EveryFormulaOfAnXlwtWorkbook) {
    const fs::path xls = Dir / "xlwt.xls";
    ASSERT_EQ(Python(XlwtBook, xls), "OK\n");
    TXLSFile f;
    f.OpenFile(xls.string());
    const TRoundTrips r = RoundTripAll(f);
    EXPECT_EQ(r.Formulas, 27);
    EXPECT_TRUE(r.Failures.empty()) << Joined(r.Failures);
}

// The engine's own formulas, names set through the file interface and used
// right after, saved and read back.
TEST_F(FormulaRoundTrip, EveryFormulaOfTheEnginesOwnWorkbook) {
    TXLSFile f;
    f.NewFile(3);
    f.SelectSheet(2);
    f.SetActiveSheetName(u"it's");
    f.SelectSheet(3);
    f.SetActiveSheetName(u"\u03A33");
    f.SelectSheet(1);
    for (std::int32_t r = 1; r <= 3; ++r)
        for (std::int32_t c = 1; c <= 3; ++c) f.SetCellValue(r, c, Variant(r * 3.0 + c));
    TXlsNamedRange rate;
    rate.Name = u"TaxRate";
    rate.RangeFormula = u"=$B$1";
    f.AddRange(rate);
    TXlsNamedRange local;
    local.Name = u"Local";
    local.RangeFormula = u"=$A$1:$A$3";
    local.NameSheetIndex = 2;
    f.AddRange(local);
    const char16_t* formulas[] = {
        u"=F2*TaxRate",
        u"=SUM( A1:A3 , B1 )",
        u"= A1 +  C1 ",
        u"=A1:A3 A2:C2",
        u"=SUM(\u03A33!A1:B2)",
        u"='it''s'!B1*2",
        u"='it''s'!Local",
        u"=IF(A1>1,\"big\",\"small\")",
        u"=-A1^2+(B1-C1)*3%",
        u"=SUM(A1:A3,B1:B3)/COUNT(A:A)",
        u"=ROUND(PI(),2)&\"x\"",
        u"=$A$1+A$2+$B3",
        u"=VLOOKUP(2,A1:C3,2,FALSE)",
        u"=AND(TRUE,NOT(FALSE))",
        u"=1.5E+20*2",
        u"=SUM(TaxRate,1)",
    };
    std::int32_t row = 5;
    for (const char16_t* t : formulas) f.SetCellFormula(row++, 1, t);
    f.SelectSheet(2);
    f.SetCellFormula(1, 1, u"=Local*2+TaxRate");
    const fs::path xls = Dir / "own.xls";
    f.Save(false, xls.string(), {}, {}, nullptr);

    TXLSFile g;
    g.OpenFile(xls.string());
    const TRoundTrips r = RoundTripAll(g);
    EXPECT_EQ(r.Formulas, static_cast<int>(std::size(formulas)) + 1);
    EXPECT_TRUE(r.Failures.empty()) << Joined(r.Failures);
    g.SetActiveSheet(1);
    EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(10, 1)), "='it''s'!B1*2");
    EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(5, 1)), "=F2*TaxRate");
}

// What the decoder writes for references that are gone, read back: a cell,
// an area or a workbook name of a deleted sheet ("#REF!" where the sheet's
// name stood), a name that left with its sheet, cells of deleted rows (a
// bare "#REF!", in an intersection too). Set again from that text they come
// back as the same tokens, and typed into a workbook that never had the
// sheet they are taken too; LibreOffice reads them as the errors they are.
TEST_F(FormulaRoundTrip, ReferencesThatAreGone) {
    TXLSFile f;
    f.NewFile(3);
    f.SelectSheet(2);
    f.SetActiveSheetName(u"Gone");
    f.SelectSheet(3);
    f.SetActiveSheetName(u"Kept");
    f.SetCellValue(2, 2, Variant(5.0));
    f.SelectSheet(1);
    f.SetCellValue(2, 2, Variant(3.0));
    f.AddRange(TXlsNamedRange{u"Glob", u"=Kept!$B$2", 0, 0});
    f.AddRange(TXlsNamedRange{u"Local", u"=Gone!$A$1", 0, 2});
    const std::pair<const char16_t*, const char*> formulas[] = {
        {u"=Gone!B2+1", "=#REF!B2+1"},
        {u"=SUM(Gone!B2:C3)", "=SUM(#REF!B2:C3)"},
        {u"=Gone!$B$2*Gone!B$3", "=#REF!$B$2*#REF!B$3"},
        {u"=SUM(Gone!$A$1:$A$65536)", "=SUM(#REF!$A$1:$A$65536)"},
        {u"=Gone!Glob+1", "=#REF!Glob+1"},
        {u"=SUM(Kept!B2)+IF(ISERROR(Gone!B2),1,0)", "=SUM('Kept'!B2)+IF(ISERROR(#REF!B2),1,0)"},
        {u"=B2+Gone!B2", "=B2+#REF!B2"},
        {u"=IF(Gone!A1>1,Gone!A1:B2,0)", "=IF(#REF!A1>1,#REF!A1:B2,0)"},
        {u"=SUM(Gone!B2:C3 Gone!C2:C5)", "=SUM(#REF!B2:C3 #REF!C2:C5)"},
        {u"=Gone!Local*2", "=#REF!*2"},
        {u"=A30+1", "=#REF!+1"},
        {u"=SUM(A30:C32 B31:B40)", "=SUM(#REF! B30:B37)"},
        {u"=SUM(B31:B40 A30:C32)", "=SUM(B30:B37 #REF!)"},
    };
    std::int32_t row = 1;
    for (const auto& [text, gone] : formulas) f.SetCellFormula(row++, 3, text);
    f.DeleteRows(30, 3);
    f.SelectSheet(2);
    f.DeleteSheet(1);
    f.SelectSheet(1);
    row = 1;
    for (const auto& [text, gone] : formulas) EXPECT_EQ(Utf16ToUtf8(f.GetCellFormula(row++, 3)), gone);
    const TRoundTrips r = RoundTripAll(f);
    EXPECT_EQ(r.Formulas, static_cast<int>(std::size(formulas)));
    EXPECT_TRUE(r.Failures.empty()) << Joined(r.Failures);

    // Set again through the file interface, a column to the right, and
    // typed into a workbook that never had the sheet.
    f.SetActiveSheet(1);
    TXLSFile fresh;
    fresh.NewFile(2);
    fresh.SelectSheet(2);
    fresh.SetActiveSheetName(u"Kept");
    fresh.SetCellValue(2, 2, Variant(5.0));
    fresh.SelectSheet(1);
    fresh.SetCellValue(2, 2, Variant(3.0));
    fresh.AddRange(TXlsNamedRange{u"Glob", u"=Kept!$B$2", 0, 0});
    row = 1;
    for (const auto& [text, gone] : formulas) {
        f.SetCellFormula(row, 4, f.GetCellFormula(row, 3));
        EXPECT_EQ(Utf16ToUtf8(f.GetCellFormula(row, 4)), gone);
        fresh.SetCellFormula(row, 3, Utf8ToUtf16(gone));
        EXPECT_EQ(Utf16ToUtf8(fresh.GetCellFormula(row, 3)), gone);
        ++row;
    }
    // A name the workbook does not have is refused as any unknown name is.
    EXPECT_THROW(fresh.SetCellFormula(row, 3, u"=#REF!Nowhere"), EExcelException);

    const fs::path ours = Dir / "gone.xls", typed = Dir / "typed.xls";
    f.Save(false, ours.string(), {}, {}, nullptr);
    fresh.Save(false, typed.string(), {}, {}, nullptr);
    TXLSFile g;
    g.OpenFile(ours.string());
    EXPECT_TRUE(RoundTripAll(g).Failures.empty());
    g.SetActiveSheet(1);
    EXPECT_EQ(Utf16ToUtf8(g.GetCellFormula(1, 4)), "=#REF!B2+1");
    // LibreOffice computes the error from the tokens the edits left and from
    // those read back from the text, but for the name, which it looks up
    // whatever sheet stands before it, and for an area that is gone in an
    // intersection: the edit leaves an area's error token, which it takes as
    // empty, and the text gives a cell's, which it takes as the error.
    const fs::path csv = Dir / "csv";
    Office("--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir " + csv.string() + " " + ours.string() +
           " " + typed.string());
    const std::string error = "\"#REF!\"";
    std::string want, wantTyped;
    for (std::size_t i = 0; i < std::size(formulas); ++i) {
        const std::string v = i == 4 || i == 5 ? "6" : error, front = i == 1 ? ",3," : ",,";
        want += front + (i >= 11 ? "0" : v) + "," + v + "\n";
        wantTyped += front + v + "\n";
    }
    EXPECT_EQ(Read(csv / "gone.csv"), want);
    EXPECT_EQ(Read(csv / "typed.csv"), wantTyped);
}

}  // namespace
}  // namespace qor
