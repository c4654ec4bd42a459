#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "grid/IWAdvWebGrid.h"

// A header click on a large string grid sorts every row on the request
// thread; this measures a numeric and an alphabetic sort of N rows.
static void FillGrid(qor::TQorAdvWebGrid& grid, int rows, qor::TQorSortFormat format) {
    grid.Columns().Add()->SetSortFormat(format);
    grid.Columns().Add();
    grid.SetTotalRows(rows);
    std::mt19937 rng(42);
    for (int r = 0; r < rows; ++r) {
        grid.SetCells(0, r, std::to_string(rng() % 100000));
        grid.SetCells(1, r, "row " + std::to_string(r));
    }
}

static void BM_GridSort(benchmark::State& state, qor::TQorSortFormat format) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        qor::TQorAdvWebGrid grid;
        FillGrid(grid, rows, format);
        state.ResumeTiming();
        grid.QSort();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK_CAPTURE(BM_GridSort, Numeric, qor::sfNumeric)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_GridSort, Alphabetic, qor::sfAlphabetic)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
