// Opening a formula-heavy workbook from a file path, side by side with xlrd
// on the same file: 65,535 rows of a number and five formulas that each row
// repeats with its own row number. When LibreOffice is installed the file is
// the one it writes from ours (it stores such columns as shared formulas,
// which the loader must match to their cells); otherwise it is our own.
// Prints a table of both sides, best of five each: the open alone, and the
// open followed by reading every cell's value (GetCellValue; xlrd's
// cell_value), with their ratios (the aim: under 2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/storage/CompoundDocument.h"

namespace {

namespace fs = std::filesystem;

constexpr int Rows = 65535;
constexpr int Runs = 5;

std::string Run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

void WriteOurs(const fs::path& path) {
    qor::TXLSFile f(nullptr, true);
    f.NewFile(1);
    for (int r = 1; r <= Rows; ++r) {
        const std::u16string n = qor::Utf8ToUtf16(std::to_string(r));
        f.SetCellValue(r, 1, qor::Variant(r * 0.5));
        f.SetCellFormula(r, 2, u"=A" + n + u"*2");
        f.SetCellFormula(r, 3, u"=B" + n + u"+A" + n);
        f.SetCellFormula(r, 4, u"=SUM(A" + n + u":C" + n + u")");
        f.SetCellFormula(r, 5, u"=IF(D" + n + u">100,\"big\",\"small\")");
        f.SetCellFormula(r, 6, u"=ROUND(D" + n + u"/3,2)");
    }
    f.Save(false, path.string(), nullptr, nullptr, nullptr);
}

// LibreOffice's copy of ours, or ours when it is not installed.
fs::path Workbook(const fs::path& dir) {
    const fs::path ours = dir / "formulas.xls";
    WriteOurs(ours);
    const fs::path lo = dir / "lo";
    Run("soffice -env:UserInstallation=file://" + (dir / "lo-profile").string() +
        " --headless --convert-to xls --outdir " + lo.string() + " " + ours.string());
    if (fs::exists(lo / "formulas.xls")) {
        std::printf("file: written by LibreOffice from ours\n");
        return lo / "formulas.xls";
    }
    std::printf("file: ours (LibreOffice not available)\n");
    return ours;
}

constexpr char XlrdOpen[] = R"PY(
import sys, time
try:
    import xlrd
except ImportError:
    print("missing"); sys.exit(0)
def read_all(book):
    n = 0
    for s in book.sheets():
        for r in range(s.nrows):
            for c in range(s.ncols):
                s.cell_value(r, c)
                n += 1
    return n
best, best_all = None, None
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    xlrd.open_workbook(sys.argv[1])
    d = time.perf_counter() - t
    best = d if best is None else min(best, d)
for _ in range(int(sys.argv[2])):
    t = time.perf_counter()
    read_all(xlrd.open_workbook(sys.argv[1]))
    d = time.perf_counter() - t
    best_all = d if best_all is None else min(best_all, d)
print(best, best_all)
)PY";

// Opens the file and reads every cell's value; answers the cells read.
long OpenAndReadAll(const fs::path& xls) {
    auto f = std::make_unique<qor::TXLSFile>();
    f->OpenFile(xls.string());
    long n = 0;
    for (int s = 1; s <= f->SheetCount(); ++s) {
        f->SetActiveSheet(s);
        const int rows = f->MaxRow(), cols = f->MaxCol();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                const qor::Variant v = f->GetCellValue(r, c);
                n += v.IsEmpty() ? 0 : 1;
            }
    }
    return n;
}

// How many shared-formula records the workbook stream holds.
int SharedFormulas(const fs::path& xls) {
    std::ifstream in(xls, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qor::TOle2MemoryStream mem(bytes);
    qor::TOle2File ole(mem);
    ole.SelectStream(u"Workbook");
    const std::vector<std::uint8_t> s = ole.ReadAll();
    int n = 0;
    for (std::size_t p = 0; p + 4 <= s.size(); p += 4 + qor::GetWord(s.data(), p + 2))
        n += qor::GetWord(s.data(), p) == qor::xlr_SHRFMLA;
    return n;
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("bench_xls_open." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path xls = Workbook(dir);
    std::printf("size: %.1f MB, shared-formula records: %d\n", static_cast<double>(fs::file_size(xls)) / 1e6,
                SharedFormulas(xls));

    double ours = 1e9;
    for (int i = 0; i < Runs; ++i) {
        const auto t = std::chrono::steady_clock::now();
        auto f = std::make_unique<qor::TXLSFile>();
        f->OpenFile(xls.string());
        ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    double oursAll = 1e9;
    long cells = 0;
    for (int i = 0; i < Runs; ++i) {
        const auto t = std::chrono::steady_clock::now();
        cells = OpenAndReadAll(xls);
        oursAll = std::min(oursAll, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }

    const fs::path script = dir / "open.py";
    std::ofstream(script) << XlrdOpen;
    const std::string out =
        Run("/usr/bin/python3 " + script.string() + " " + xls.string() + " " + std::to_string(Runs));
    double theirs = 0, theirsAll = 0;
    const bool xlrd = std::sscanf(out.c_str(), "%lf %lf", &theirs, &theirsAll) == 2 && theirs > 0 && theirsAll > 0;
    std::printf("%-32s %10s %10s %16s\n", "best of 5", "ours", "xlrd", "ratio ours/xlrd");
    auto row = [&](const char* what, double a, double b) {
        if (xlrd)
            std::printf("%-32s %8.3f s %8.3f s %16.2f\n", what, a, b, a / b);
        else
            std::printf("%-32s %8.3f s %10s %16s\n", what, a, "-", "-");
    };
    row("open", ours, theirs);
    row("open and read every cell", oursAll, theirsAll);
    std::printf("cells read: %ld (%.2f M cells/s ours); aim: ratios under 2\n", cells, cells / oursAll / 1e6);
    if (!xlrd) std::printf("python3-xlrd not available: %s\n", out.c_str());
    fs::remove_all(dir);
    return 0;
}
