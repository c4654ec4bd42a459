// Writing and reading a full-height worksheet the way a program using the
// file interface does: 65,535 rows of 10 columns, half numbers and half texts
// drawn from 5,000 distinct strings, each value made afresh for its call;
// written with SetCellValue and Save to a file path, read back with OpenFile
// and GetCellValue on every cell. Before the repeated runs, one run of each
// is timed on its own, as a program that does it once meets it: the write
// in this process, the read in a fresh one, each with its memory still to
// be taken from the system (on a virtual machine that can cost as much as
// the work); when python3-xlwt and python3-xlrd are installed the same
// workload is timed with them and the ratios printed. As in the python runs,
// freeing the workbook afterwards is not timed. The repeated runs are warm.
// "--once" runs only the one run (to profile a fresh process); "--read-once
// FILE" is the fresh process's read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "spreadsheet/file/WorkbookFile.h"

namespace {

constexpr int Rows = 65535;
constexpr int Cols = 10;
constexpr int DistinctTexts = 5000;
constexpr double Cells = static_cast<double>(Rows) * Cols;

const std::string& FilePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_xls_sheet." + std::to_string(::getpid()) + ".xls")).string();
    return path;
}

void Fill(qor::TXLSFile& f) {
    f.NewFile(1);
    for (int r = 1; r <= Rows; ++r) {
        for (int c = 1; c <= Cols / 2; ++c) f.SetCellValue(r, c, qor::Variant(r * 0.5 + c));
        for (int c = Cols / 2 + 1; c <= Cols; ++c)
            f.SetCellValue(r, c, qor::Variant("text number " + std::to_string((r * Cols + c) % DistinctTexts)));
    }
}

void Write(std::unique_ptr<qor::TXLSFile>& keep) {
    keep = std::make_unique<qor::TXLSFile>(nullptr, true);
    Fill(*keep);
    keep->Save(false, FilePath(), nullptr, nullptr, nullptr);
}

double Read(std::unique_ptr<qor::TXLSFile>& keep, const std::string& path = FilePath()) {
    keep = std::make_unique<qor::TXLSFile>();
    qor::TXLSFile& f = *keep;
    f.OpenFile(path);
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
        Write(keep);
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
    for (auto _ : state) keep->Save(false, FilePath(), nullptr, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_XlsSaveOnly)->Unit(benchmark::kMillisecond);

void BM_XlsRead(benchmark::State& state) {
    std::unique_ptr<qor::TXLSFile> keep;
    Write(keep);
    keep.reset();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Read(keep));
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

// Wall and processor seconds: on a shared machine the second shows the
// work without the waits for a processor.
struct TTimes {
    double Wall, Cpu;
    double PeakMb;  // the process's largest resident size so far
};

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

template <class F>
TTimes Seconds(F&& f) {
    const auto t = std::chrono::steady_clock::now();
    const double c = CpuNow();
    f();
    const double cpu = CpuNow() - c;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count(), cpu, PeakMb()};
}

// The fresh process's side: reads FILE and prints its times.
int ReadOnce(const std::string& path) {
    std::unique_ptr<qor::TXLSFile> keep;
    const TTimes t = Seconds([&] { benchmark::DoNotOptimize(Read(keep, path)); });
    std::printf("%.9f %.9f %.3f\n", t.Wall, t.Cpu, t.PeakMb);
    return 0;
}

// Runs this program with "--read-once" on the file just written.
TTimes ReadInFreshProcess() {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    TTimes t{0, 0, 0};
    if (n <= 0) return t;
    self.resize(static_cast<std::size_t>(n));
    std::string out;
    if (FILE* p = popen(("'" + self + "' --read-once '" + FilePath() + "'").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    if (std::sscanf(out.c_str(), "%lf %lf %lf", &t.Wall, &t.Cpu, &t.PeakMb) != 3) t = {0, 0, 0};
    return t;
}

struct TOneRun {
    TTimes Write, Read;
};

// One run each way: the write first in this process, the read in a fresh
// one.
TOneRun OneRun() {
    std::unique_ptr<qor::TXLSFile> keep;
    const TTimes ourWrite = Seconds([&] { Write(keep); });
    keep.reset();
    const TTimes ourRead = ReadInFreshProcess();
    if (ourRead.Wall <= 0) {
        std::printf("one run: the reading process failed\n");
        return {ourWrite, ourRead};
    }
    std::printf(
        "one run: our write: %.2f M cells/s (%.2f by processor time), our read: %.2f M cells/s (%.2f) "
        "(target 5 M each way)\n",
        Cells / ourWrite.Wall / 1e6, Cells / ourWrite.Cpu / 1e6, Cells / ourRead.Wall / 1e6, Cells / ourRead.Cpu / 1e6);
    std::printf("largest memory: writing %.1f MB, reading %.1f MB\n", ourWrite.PeakMb, ourRead.PeakMb);
    return {ourWrite, ourRead};
}

void CompareWithPython() {
    const auto [ourWrite, ourRead] = OneRun();
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string script = (dir / "bench_xls_sheet.py").string(), xls = (dir / "bench_xls_sheet.xls").string();
    std::ofstream(script) << PythonWorkload;
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + script + " " + xls + " 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    std::filesystem::remove(script);
    std::filesystem::remove(xls);
    double pyWrite = 0, pyRead = 0;
    if (std::sscanf(out.c_str(), "%lf %lf", &pyWrite, &pyRead) != 2 || pyWrite <= 0 || pyRead <= 0) {
        std::printf("python3-xlwt/xlrd not available: %s\n", out.c_str());
        return;
    }
    std::printf("xlwt write: %.2f M cells/s, xlrd read: %.2f M cells/s\n", Cells / pyWrite / 1e6, Cells / pyRead / 1e6);
    if (ourRead.Wall > 0)
        std::printf("ratio write ours/xlwt: %.1f, read ours/xlrd: %.1f\n\n", pyWrite / ourWrite.Wall,
                    pyRead / ourRead.Wall);
}

}  // namespace

int main(int argc, char** argv) {
    // A filtered run measures only what it names; --once runs the first
    // run alone (for profiling a fresh process).
    bool filtered = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--read-once" && i + 1 < argc) return ReadOnce(argv[i + 1]);
        if (std::string(argv[i]) == "--once") {
            OneRun();
            std::filesystem::remove(FilePath());
            return 0;
        }
        filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!filtered) CompareWithPython();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(FilePath());
    return 0;
}
