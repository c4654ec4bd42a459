// A delimited import of 100,000 cells and a text paste of 10,000 cells, each
// against one pass that decodes the same text and writes the same cells
// (target: within 1.10x of that pass). Each run gets a new workbook untimed.
// First, a 100 MB file imported once in a fresh process, and once in one
// pass: the time and the process's largest memory beside the file's size;
// then the same for 100 MB of delimiters alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/DelimitedText.h"
#include "spreadsheet/file/WorkbookFile.h"

namespace {

constexpr int Cols = 10;

// Rows of numbers, decimals, words and dates, tab- or comma-separated.
std::string Sample(int rows, char delim, int cols = Cols, int first = 1) {
    std::string s;
    for (int r = first; r < first + rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            if (c > 1) s += delim;
            switch (c % 4) {
                case 0:
                    s += std::to_string(r * cols + c);
                    break;
                case 1:
                    s += std::to_string(r) + ".25";
                    break;
                case 2:
                    s += "word" + std::to_string(c);
                    break;
                default:
                    s += "2021-03-" + std::to_string(1 + r % 28);
            }
        }
        s += "\r\n";
    }
    return s;
}

std::unique_ptr<qor::TXLSFile> NewBook() {
    auto f = std::make_unique<qor::TXLSFile>();
    f->NewFile(1);
    return f;
}

void Fill(qor::TMemoryStream& m, const std::string& text) {
    m.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    m.SetPosition(0);
}

// The yardstick: the text decoded once and every field written as it comes.
void WriteInOnePass(qor::TStream& stream, qor::TXLSFile& f, char16_t delim, qor::TEncoding encoding) {
    qor::TStreamReader reader(stream, encoding, false);
    std::int32_t row = 1, col = 1;
    std::u16string field;
    for (int ch = reader.Read();; ch = reader.Read()) {
        if (ch < 0 || ch == delim || ch == '\n') {
            if (!field.empty()) f.SetCellString(row, col, field, u"", u"");
            field.clear();
            if (ch < 0) break;
            if (ch == '\n') {
                ++row;
                col = 1;
            } else {
                ++col;
            }
        } else if (ch != '\r') {
            field += static_cast<char16_t>(ch);
        }
    }
}

void BM_ImportDelimited(benchmark::State& state) {
    const bool onePass = state.range(0) != 0;
    const std::string text = Sample(10000, ',');
    for (auto _ : state) {
        state.PauseTiming();
        auto f = NewBook();
        qor::TMemoryStream m;
        Fill(m, text);
        state.ResumeTiming();
        if (onePass)
            WriteInOnePass(m, *f, u',', qor::TEncoding::ASCII);
        else
            qor::LoadFromTextDelim(m, *f, u',', 1, 1, {});
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000 * Cols);
}
BENCHMARK(BM_ImportDelimited)->ArgName("one_pass")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

// The paste is handed UTF-16 text, which it reads as UTF-8 bytes.
void BM_PasteText(benchmark::State& state) {
    const bool onePass = state.range(0) != 0;
    const std::u16string text = qor::Utf8ToUtf16(Sample(1000, '\t'));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = NewBook();
        state.ResumeTiming();
        if (onePass) {
            qor::TMemoryStream m;
            Fill(m, qor::Utf16ToUtf8(text));
            WriteInOnePass(m, *f, u'\t', qor::TEncoding::UTF8);
        } else {
            f->PasteFromTextClipboardFormat(1, 1, text);
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000 * Cols);
}
BENCHMARK(BM_PasteText)->ArgName("one_pass")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(50);

// ---- The 100 MB import ----

constexpr std::int64_t BigBytes = 100'000'000;
constexpr int BigCols = 200;

std::string BigPath() { return (std::filesystem::temp_directory_path() / "bench_xls_import.csv").string(); }

// Rows of the sample until the file holds 100 MB (about 55,000 rows).
void WriteBigFile() {
    std::ofstream out(BigPath(), std::ios::binary);
    const int block = 1000;
    std::int64_t written = 0;
    for (int first = 1; written < BigBytes; first += block) {
        const std::string rows = Sample(block, ',', BigCols, first);
        out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
        written += static_cast<std::int64_t>(rows.size());
    }
}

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

// The fresh process's side: imports the file (or writes it in one pass)
// into a new workbook and prints the seconds (wall and processor) and the
// process's largest memory.
int ImportOnce(const std::string& path, bool onePass) {
    auto f = NewBook();
    const auto t = std::chrono::steady_clock::now();
    const double cpu = CpuNow();
    {
        qor::TFileStream in(path, qor::fmOpenRead | qor::fmShareDenyNone);
        if (onePass)
            WriteInOnePass(in, *f, u',', qor::TEncoding::ASCII);
        else
            qor::LoadFromTextDelim(in, *f, u',', 1, 1, {});
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    std::printf("%.6f %.6f %.3f\n", seconds, CpuNow() - cpu, PeakMb());
    return 0;
}

struct TBigRun {
    double Seconds = 0, Cpu = 0, Peak = 0;
};

TBigRun RunFresh(const char* mode) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    TBigRun r;
    if (n <= 0) return r;
    self.resize(static_cast<std::size_t>(n));
    std::string out;
    if (FILE* p = popen(("'" + self + "' " + mode + " '" + BigPath() + "'").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    if (std::sscanf(out.c_str(), "%lf %lf %lf", &r.Seconds, &r.Cpu, &r.Peak) != 3) r = {};
    return r;
}

// 100 MB of delimiters alone, 1,000 to a line: no cell is written, so what
// the import holds beyond the one pass is its text alone.
void WriteDelimitersFile() {
    std::ofstream out(BigPath(), std::ios::binary);
    const std::string line = std::string(1000, ',') + "\r\n";
    for (std::int64_t written = 0; written < BigBytes; written += static_cast<std::int64_t>(line.size()))
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void BigImport(const char* What, void (*Write)()) {
    Write();
    const double mb = static_cast<double>(std::filesystem::file_size(BigPath())) / (1024.0 * 1024.0);
    const TBigRun import = RunFresh("--import-once"), onePass = RunFresh("--one-pass-once");
    std::filesystem::remove(BigPath());
    if (import.Peak <= 0 || onePass.Peak <= 0) {
        std::printf("100 MB import: the importing process failed\n");
        return;
    }
    // What the import holds beyond the one pass is its decoded text.
    std::printf(
        "100 MB import (a file of %.1f MB, %s): import %.2f s (%.2f s processor time), largest "
        "memory %.1f MB; one pass %.2f s (%.2f s), %.1f MB; the import holds %.1f MB more (%.2fx the file)\n\n",
        mb, What, import.Seconds, import.Cpu, import.Peak, onePass.Seconds, onePass.Cpu, onePass.Peak,
        import.Peak - onePass.Peak, (import.Peak - onePass.Peak) / mb);
}

}  // namespace

int main(int argc, char** argv) {
    // A filtered run measures only what it names.
    bool filtered = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--import-once" || a == "--one-pass-once") && i + 1 < argc)
            return ImportOnce(argv[i + 1], a == "--one-pass-once");
        filtered = filtered || a.rfind("--benchmark_filter", 0) == 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!filtered) {
        BigImport("200 columns", WriteBigFile);
        BigImport("delimiters only", WriteDelimitersFile);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
