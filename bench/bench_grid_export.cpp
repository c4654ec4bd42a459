#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "grid/StringGrid.h"
#include "grid/WorkbookIO.h"
#include "platform/web/IWApplication.h"

// A 10-column string grid of 1,000 to 60,000 rows, of short or long texts,
// exported end to end: cells read from the grid, typed, formatted and
// written, the workbook saved to the session's cache folder. Cells per second
// is the figure to watch (the target is 2 million a second); at the end the
// cost per cell at each size is printed against that at 1,000 rows (target:
// within 1.5).
namespace {

constexpr int kCols = 10;
constexpr int kSmall = 1000, kMedium = 10000, kLarge = 60000;
constexpr const char* kLongTail = " was ordered for the north warehouse and is to be delivered before the end of May";

void BM_GridExport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    qor::TQorAdvWebGrid grid;
    for (int c = 0; c < kCols; ++c) grid.Columns().AddDefault()->SetTitle("Column " + std::to_string(c));
    grid.SetTotalRows(rows);
    // Short texts ("cell 12/3") or texts of about 90 characters, whose
    // string table runs to tens of megabytes at 60,000 rows.
    const std::string tail = state.range(1) ? std::string(kLongTail) : std::string();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.SetCells(c, r, "cell " + std::to_string(r) + "/" + std::to_string(c) + tail);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qor-bench-export-" + std::to_string(::getpid()));
    qor::TIWApplication session("0123456789abcdef0123456789abcdef", "127.0.0.1", qor::TIWBrowser::brChrome,
                                dir.string(), "/0123456789abcdef0123456789abcdef/");
    qor::TQorAdvWebGridExcelIO io;
    io.SetAdvWebGrid(&grid);
    for (auto _ : state) {
        std::string path = io.XLSExport("bench.xls", &session);
        benchmark::DoNotOptimize(path.data());
    }
    std::filesystem::remove_all(dir);
    const double cells = static_cast<double>(state.iterations()) * rows * kCols;
    state.SetItemsProcessed(static_cast<int64_t>(cells));
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsRate);
}
// Three repetitions each; the summary takes the fastest.
constexpr int kRepetitions = 3;
BENCHMARK(BM_GridExport)
    ->ArgsProduct({{kSmall, kMedium, kLarge}, {0, 1}})
    ->ArgNames({"rows", "long"})
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// Keeps every size's processor time per cell, the least over its
// repetitions (steadier than wall time on a shared machine).
class CellCostReporter : public benchmark::ConsoleReporter {
public:
    // By whether the texts are long, then by the row count.
    std::map<std::pair<bool, long>, double> perCell;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
            // The arguments read "rows:1000/long:0".
            const std::string& args = r.run_name.args;
            const long rows = std::stol(args.substr(args.find(':') + 1));
            const bool longTexts = args.back() == '1';
            const double cost = r.cpu_accumulated_time / double(r.iterations) / double(rows * kCols);
            const auto key = std::make_pair(longTexts, rows);
            const auto it = perCell.find(key);
            if (it == perCell.end() || cost < it->second) perCell[key] = cost;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CellCostReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [key, cost] : reporter.perCell) {
        const double small = reporter.perCell[{key.first, kSmall}];
        std::printf("%s texts, %6ld rows: %.0f ns per cell, %.2f x the cost at %d rows (target <= 1.5)\n",
                    key.first ? "long " : "short", key.second, cost * 1e9, small > 0 ? cost / small : 0.0, kSmall);
    }
    benchmark::Shutdown();
    return 0;
}
