#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "grid/IWAdvWebGrid.h"
#include "grid/IWAdvWebGridExcel.h"
#include "platform/web/IWApplication.h"

// A 10,000-row, 10-column string grid exported end to end: cells read from
// the grid, typed, formatted and written, the workbook saved to the session's
// cache folder. Cells per second is the figure to watch (the target is 2
// million a second).
static void BM_GridExport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    constexpr int cols = 10;
    qor::TQorAdvWebGrid grid;
    for (int c = 0; c < cols; ++c) grid.Columns().AddDefault()->SetTitle("Column " + std::to_string(c));
    grid.SetTotalRows(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) grid.SetCells(c, r, "cell " + std::to_string(r) + "/" + std::to_string(c));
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
    const double cells = static_cast<double>(state.iterations()) * rows * cols;
    state.SetItemsProcessed(static_cast<int64_t>(cells));
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridExport)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
