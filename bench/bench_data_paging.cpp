// Paging a 100,000-row table 20 rows at a time, as a data-bound grid does on
// every page change: remember the position, count the records by moving,
// go to the first record of the page, read its 20 rows, come back. A page
// near the end must cost no more than about twice a page at the start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "grid/DBGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWApplication.h"

// Every heap allocation of the program is counted, so that a benchmark can
// tell how many its work made.
namespace {
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The compiler cannot see that the replaced operator new allocates with malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kRows = 100'000;
constexpr int kPageRows = 20;

struct PagingData {
    std::string dir;
    qor::TADOConnection conn;
    qor::TADOQuery query;

    PagingData() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-bench-data-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        const std::string file = dir + "/big.db";
        // An empty file is a valid empty database.
        {
            std::FILE* f = std::fopen(file.c_str(), "wb");
            if (f) std::fclose(f);
        }
        conn.SetConnectionString("Data Source=" + file);
        conn.Execute("CREATE TABLE big (Id INTEGER PRIMARY KEY, Name VARCHAR(30), Amount REAL, Day DATETIME)");
        conn.Execute(
            "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?1) "
            "INSERT INTO big SELECT n, 'Row ' || n, n * 1.25, datetime('2020-01-01', '+' || (n % 1000) || ' days') "
            "FROM s",
            {qor::Variant(kRows)});
        query.SetConnection(&conn);
        query.SQL().SetText("select * from big order by Id");
        query.Open();
    }
    ~PagingData() {
        query.Close();
        conn.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

PagingData& Data() {
    static PagingData data;
    return data;
}

void BM_PageAtOffset(benchmark::State& state) {
    qor::TADOQuery& q = Data().query;
    const int offset = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const qor::TBookmark mark = q.GetBookmark();
        q.First();
        const int total = q.MoveBy(65535) + 1;
        q.First();
        q.MoveBy(offset);
        for (int r = 0; r < kPageRows && !q.Eof(); ++r) {
            for (int f = 0; f < q.FieldCount(); ++f) bytes += q.Fields(f).AsString().size();
            q.Next();
        }
        q.GotoBookmark(mark);
        benchmark::DoNotOptimize(total);
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageAtOffset)->Arg(0)->Arg(50'000)->Arg(kRows - kPageRows);

// The grid's page change by callback: move to the page, then build the
// reply that re-sends the page's cells.
void BM_GridPageByCallback(benchmark::State& state) {
    PagingData& d = Data();
    qor::TIWApplication app("0123456789abcdef0123456789abcdef", "127.0.0.1", qor::TIWBrowser::brChrome,
                            d.dir + "/session", "/0123456789abcdef0123456789abcdef/");
    qor::TIWSessionScope scope(&app);
    qor::TDataSource source;
    source.SetDataSet(&d.query);
    qor::TQorDBAdvWebGrid grid;
    grid.SetName("Grid1");
    grid.SetRowCount(kPageRows);
    for (const char* f : {"Id", "Name", "Amount", "Day"}) grid.Columns().Add()->SetDataField(f);
    grid.SetDataSource(&source);
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        app.CallBackResponse().Clear();
        grid.SetPage(page);
        grid.AsyncUpdateAllCells();
        benchmark::DoNotOptimize(app.CallBackResponse().Scripts().size());
    }
    grid.SetDataSource(nullptr);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridPageByCallback)->Arg(0)->Arg(kRows / kPageRows / 2)->Arg(kRows / kPageRows - 1);

void BM_OpenWholeTable(benchmark::State& state) {
    qor::TADOQuery q;
    q.SetConnection(&Data().conn);
    q.SQL().SetText("select * from big order by Id");
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = gAllocations.load(std::memory_order_relaxed);
        q.Open();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(q.RecordCount());
        q.Close();
    }
    // Heap allocations an open makes per record read (a record's four
    // fields: an integer, a short text, a real and a date as text).
    state.counters["allocs/row"] = static_cast<double>(allocations) / static_cast<double>(state.iterations()) / kRows;
}
BENCHMARK(BM_OpenWholeTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
