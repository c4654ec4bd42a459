#include <benchmark/benchmark.h>

#include <string>

#include "grid/StringGrid.h"
#include "platform/web/IWPageContext.h"

// A full render of one page of a string grid: the table text, the start-up
// statements and the per-grid script. Rows per second is the figure to
// watch (the target is 50,000 rows a second on one core).
static void BM_GridRenderPage(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    qor::TQorAdvWebGrid grid;
    grid.SetName("Grid1");
    grid.Columns().Clear();
    for (int c = 0; c < 10; ++c) {
        auto* col = grid.Columns().AddDefault();
        col->SetTitle("Column " + std::to_string(c));
        col->SetWidth(90);
        if (c == 3) col->SetAlignment(qor::taRightJustify);
    }
    grid.SetTotalRows(rows);
    grid.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 10; ++c) grid.SetCells(c, r, "cell " + std::to_string(r) + "/" + std::to_string(c));
    grid.Controller().SetPager(qor::cpPageList);
    size_t bytes = 0;
    for (auto _ : state) {
        qor::TIWPageContext ctx(nullptr, qor::TIWBrowser::brChrome, false);
        std::string html = grid.RenderGridTable(true, ctx);
        bytes += html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * rows, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_GridRenderPage)->Arg(100);

BENCHMARK_MAIN();
