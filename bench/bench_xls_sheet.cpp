// Writing and reading a full-height worksheet through the file interface:
// 65,535 rows of 10 columns, half numbers and half strings drawn from 5,000
// distinct texts. When python3-xlwt and python3-xlrd are installed, the same
// workload is timed with them in the same run and the ratios are printed.
// As in the python runs, freeing the workbook afterwards is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/qvoiwXLSAdapter.h"

namespace {

constexpr int Rows = 65535;
constexpr int Cols = 10;
constexpr int DistinctTexts = 5000;
constexpr double Cells = static_cast<double>(Rows) * Cols;

const std::vector<qor::Variant>& Texts() {
    static const std::vector<qor::Variant> texts = [] {
        std::vector<qor::Variant> v;
        for (int i = 0; i < DistinctTexts; ++i)
            v.emplace_back("text number " + std::to_string(i));
        return v;
    }();
    return texts;
}

std::vector<std::uint8_t> Write(std::unique_ptr<qor::TXLSFile>& keep) {
    keep = std::make_unique<qor::TXLSFile>();
    qor::TXLSFile& f = *keep;
    f.NewFile(1);
    const auto& texts = Texts();
    for (int r = 1; r <= Rows; ++r) {
        for (int c = 1; c <= Cols / 2; ++c)
            f.SetCellValue(r, c, qor::Variant(r * 0.5 + c));
        for (int c = Cols / 2 + 1; c <= Cols; ++c)
            f.SetCellValue(r, c, texts[static_cast<std::size_t>((r * Cols + c) % DistinctTexts)]);
    }
    return f.SaveToBytes();
}

double Read(const std::vector<std::uint8_t>& bytes, std::unique_ptr<qor::TXLSFile>& keep) {
    keep = std::make_unique<qor::TXLSFile>();
    qor::TXLSFile& f = *keep;
    f.LoadFromBytes(bytes);
    double sum = 0;
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Cols; ++c) {
            const qor::Variant v = f.GetCellValue(r, c);
            sum += v.IsString() ? static_cast<double>(v.AsString().size()) : v.AsDouble();
        }
    return sum;
}

void BM_XlsWrite(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<qor::TXLSFile> keep;
        benchmark::DoNotOptimize(Write(keep));
        state.PauseTiming();
        keep.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_XlsWrite)->Unit(benchmark::kMillisecond);

// The save alone, of a sheet filled beforehand.
void BM_XlsSaveOnly(benchmark::State& state) {
    std::unique_ptr<qor::TXLSFile> keep;
    Write(keep);
    for (auto _ : state)
        benchmark::DoNotOptimize(keep->SaveToBytes());
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_XlsSaveOnly)->Unit(benchmark::kMillisecond);

void BM_XlsRead(benchmark::State& state) {
    std::unique_ptr<qor::TXLSFile> keep;
    const std::vector<std::uint8_t> bytes = Write(keep);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Read(bytes, keep));
        state.PauseTiming();
        keep.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_XlsRead)->Unit(benchmark::kMillisecond);

constexpr char PythonWorkload[] = R"PY(
import sys, time
try:
    import xlwt, xlrd
except ImportError:
    print("missing"); sys.exit(0)
R, C, T = 65535, 10, ["text number %d" % i for i in range(5000)]
t = time.perf_counter()
w = xlwt.Workbook(); s = w.add_sheet("Sheet1")
for r in range(1, R + 1):
    row = s.row(r - 1)
    for c in range(1, C // 2 + 1):
        row.write(c - 1, r * 0.5 + c)
    for c in range(C // 2 + 1, C + 1):
        row.write(c - 1, T[(r * C + c) % 5000])
w.save(sys.argv[1])
tw = time.perf_counter() - t
t = time.perf_counter()
b = xlrd.open_workbook(sys.argv[1]); sh = b.sheet_by_index(0); n = 0
for r in range(sh.nrows):
    for v in sh.row_values(r):
        n += len(v) if isinstance(v, str) else v
tr = time.perf_counter() - t
print(tw, tr)
)PY";

template <class F>
double Seconds(F&& f) {
    const auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void CompareWithPython() {
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<qor::TXLSFile> keep;
    const double ourWrite = Seconds([&] { bytes = Write(keep); });
    keep.reset();
    const double ourRead = Seconds([&] { benchmark::DoNotOptimize(Read(bytes, keep)); });
    keep.reset();
    std::printf("\nour write: %.2f M cells/s, our read: %.2f M cells/s (target 5 M each way)\n",
                Cells / ourWrite / 1e6, Cells / ourRead / 1e6);
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string script = (dir / "bench_xls_sheet.py").string(), xls = (dir / "bench_xls_sheet.xls").string();
    std::ofstream(script) << PythonWorkload;
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + script + " " + xls + " 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    std::filesystem::remove(script);
    std::filesystem::remove(xls);
    double pyWrite = 0, pyRead = 0;
    if (std::sscanf(out.c_str(), "%lf %lf", &pyWrite, &pyRead) != 2 || pyWrite <= 0 || pyRead <= 0) {
        std::printf("python3-xlwt/xlrd not available: %s\n", out.c_str());
        return;
    }
    std::printf("xlwt write: %.2f M cells/s, xlrd read: %.2f M cells/s\n", Cells / pyWrite / 1e6,
                Cells / pyRead / 1e6);
    std::printf("ratio write ours/xlwt: %.1f, read ours/xlrd: %.1f\n", pyWrite / ourWrite, pyRead / ourRead);
}

}  // namespace

int main(int argc, char** argv) {
    // A filtered run measures only what it names.
    bool filtered = false;
    for (int i = 1; i < argc; ++i)
        filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!filtered)
        CompareWithPython();
    return 0;
}
