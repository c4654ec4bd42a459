// The encoder's token bytes read by an independent decoder: python3-xlrd's
// formula decompiler. It writes numbers as floats ("2.0") and error
// literals in quotes, and it does not show parentheses, so the expected
// texts are in its notation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/Encoder.h"
#include "tests/spreadsheet/RunFolder.h"
#include "tests/spreadsheet/formulas/FormulaTestContext.h"

namespace qor {
namespace {

constexpr const char* DecompileScript = R"PY(
import sys
try:
    import xlrd.formula as f
    from xlrd.book import Book
except ImportError:
    print("NO-XLRD")
    sys.exit(0)
bk = Book()
bk.biff_version = 80
bk.name_obj_list = []
bk.logfile = open("/dev/null", "w")
for line in open(sys.argv[1]):
    b = bytes.fromhex(line.strip())
    try:
        print(f.decompile_formula(bk, b, len(b), f.FMLA_TYPE_CELL, browx=0, bcolx=0, blah=0))
    except Exception as e:
        print("ERROR %r" % e)
)PY";

std::vector<std::string> Decompile(const std::vector<std::string>& hexLines) {
    const std::string script = (test::RunFolder() / "xlrd_decompile.py").string();
    const std::string input = (test::RunFolder() / "xlrd_tokens.txt").string();
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(script) << DecompileScript;
    {
        // Lives in a block of its own so that the file is flushed and closed before the child
        // process reads it.
        std::ofstream in(input);
        for (const auto& h : hexLines) in << h << "\n";
    }
    const std::string cmd = "/usr/bin/python3 " + script + " " + input;
    // pclose runs on each way out and waits for the child; unique_ptr does not call it for a null
    // pipe.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::vector<std::string> out;
    // An empty result fails the test's size check instead of skipping the test.
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    // A line has to fit in 4095 characters, or it would take two entries and upset the matching by
    // index.
    while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) {
        std::string line(buf.data());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        out.push_back(line);
    }
    return out;
}

TEST(EncodeFormulaXlrdTest, AnIndependentDecompilerReadsTheSameFormulas) {
    struct Case {
        const char16_t* formula;
        const char* xlrd;
    };
    const Case cases[] = {
        {u"=SUM(A1:B2)*2", "SUM(A1:B2)*2.0"},
        {u"=$A$1+A$1-$A1*A1", "$A$1+A$1-$A1*A1"},
        {u"=IF(A1>0,\"pos\",\"neg\")", "IF(A1>0.0,\"pos\",\"neg\")"},
        {u"=ROUND(AVERAGE(A1:A10),2)", "ROUND(AVERAGE(A1:A10),2.0)"},
        {u"=VLOOKUP(A1,B1:C10,2,FALSE)", "VLOOKUP(A1,B1:C10,2.0,FALSE)"},
        {u"=1.5^2&\"x\"", "1.5^2.0&\"x\""},
        {u"=A1%", "A1%"},
        {u"=-A1", "-A1"},
        {u"=PI()", "PI()"},
        {u"=NOW()", "NOW()"},
        {u"=SUM(A1,B1,C1)", "SUM(A1,B1,C1)"},
        {u"=1<>2", "1.0<>2.0"},
        {u"=A1<=B1", "A1<=B1"},
        {u"=CONCATENATE(\"a\",B2)", "CONCATENATE(\"a\",B2)"},
        {u"=ISERROR(1/0)", "ISERROR(1.0/0.0)"},
        {u"=INDEX(A1:C3,2,2)", "INDEX(A1:C3,2.0,2.0)"},
        {u"=65536*IV65536", "65536.0*IV65536"},
        {u"=#N/A", "\"#N/A\""},
        {u"=TRUE", "TRUE"},
    };
    test::TFakeWorkbook book;
    TReferences refs;
    test::TFakeCellList cells(&book, &refs);
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        TParseString p(c.formula, &cells, fmValue);
        p.Parse();
        // Tokens alone, without the length word, because the script passes the whole line's length
        // as the formula's length.
        lines.push_back(test::Hex(p.ParsedData()));
        lines.back().erase(std::remove(lines.back().begin(), lines.back().end(), ' '), lines.back().end());
    }
    const std::vector<std::string> out = Decompile(lines);
    // Has to come before the size check, since this answer is a single line whatever the number of
    // cases.
    if (!out.empty() && out[0] == "NO-XLRD") GTEST_SKIP() << "python3-xlrd is not installed";
    ASSERT_EQ(out.size(), std::size(cases));
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], cases[i].xlrd) << Utf16ToUtf8(cases[i].formula);
}

}  // namespace
}  // namespace qor
