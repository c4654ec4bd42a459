#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "grid/StringGrid.h"

// A header click on a large string grid sorts every row on the request
// thread. This measures a numeric and an alphabetic sort of N rows and, for
// scale, std::sort of the same keys: the texts as strings, the numbers read
// from the same texts as doubles (the reading timed with the sort, as the
// grid's is). At the end it prints the grid's time
// against std::sort's (target at most 2) and the cost per n log n against
// that at 1,000 rows, beside the same figure for std::sort (the growth both
// share is the memory's: more rows fit less of the caches).
namespace {

constexpr int kSmall = 1000, kMedium = 10000, kLarge = 100000;
constexpr unsigned kSeed = 42;
constexpr unsigned kKeyRange = 100000;

// Column 0 holds the sort keys (random numbers as text), column 1 a label.
std::vector<std::string> Keys(int rows) {
    std::mt19937 rng(kSeed);
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) keys.push_back(std::to_string(rng() % kKeyRange));
    return keys;
}

// Column 0 takes the keys in their random order, column 1 a label; the
// grid is made once and only its texts are written again for each sort, as
// a page's grid is sorted again after its data changed.
void FillGrid(qor::TQorAdvWebGrid& grid, const std::vector<std::string>& keys) {
    for (size_t r = 0; r < keys.size(); ++r) {
        grid.SetCells(0, static_cast<int>(r), keys[r]);
        grid.SetCells(1, static_cast<int>(r), "row " + std::to_string(r));
    }
}

void BM_GridSort(benchmark::State& state, qor::TQorSortFormat format) {
    const std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
    qor::TQorAdvWebGrid grid;
    grid.Columns().Add()->SetSortFormat(format);
    grid.Columns().Add();
    grid.SetTotalRows(static_cast<int>(keys.size()));
    for (auto _ : state) {
        state.PauseTiming();
        FillGrid(grid, keys);
        state.ResumeTiming();
        grid.QSort();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortStrings(benchmark::State& state) {
    const std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> v = keys;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortNumbers(benchmark::State& state) {
    const std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
    std::vector<double> numbers(keys.size());
    for (auto _ : state) {
        for (size_t i = 0; i < keys.size(); ++i)
            std::from_chars(keys[i].data(), keys[i].data() + keys[i].size(), numbers[i]);
        std::sort(numbers.begin(), numbers.end());
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Three repetitions each; the summary takes the fastest.
constexpr int kRepetitions = 3;
BENCHMARK_CAPTURE(BM_GridSort, Numeric, qor::sfNumeric)
    ->Arg(kSmall)
    ->Arg(kMedium)
    ->Arg(kLarge)
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(BM_GridSort, Alphabetic, qor::sfAlphabetic)
    ->Arg(kSmall)
    ->Arg(kMedium)
    ->Arg(kLarge)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_StdSortNumbers)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge)->Repetitions(kRepetitions);
BENCHMARK(BM_StdSortStrings)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge)->Repetitions(kRepetitions);

// Keeps every benchmark's processor time per iteration, the least over its
// repetitions (steadier than wall time on a shared machine), by its name
// ("BM_GridSort/Numeric/1000").
class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
            const double t = r.cpu_accumulated_time / double(r.iterations);
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const auto it = seconds.find(name);
            if (it == seconds.end() || t < it->second) seconds[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const std::string& name, int n) {
        const auto it = reporter.seconds.find(name + "/" + std::to_string(n));
        return it == reporter.seconds.end() ? 0.0 : it->second;
    };
    auto perNLogN = [&](const std::string& name, int n) { return time(name, n) / (n * std::log2(double(n))); };
    const struct {
        const char* label;
        const char* grid;
        const char* base;
    } kinds[] = {{"numbers", "BM_GridSort/Numeric", "BM_StdSortNumbers"},
                 {"texts", "BM_GridSort/Alphabetic", "BM_StdSortStrings"}};
    for (const auto& k : kinds) {
        for (int n : {kSmall, kMedium, kLarge}) {
            const double grid = time(k.grid, n), base = time(k.base, n);
            if (grid <= 0 || base <= 0) continue;
            const double small = perNLogN(k.grid, kSmall), baseSmall = perNLogN(k.base, kSmall);
            std::printf(
                "%-7s %6d rows: %.2f x std::sort (target <= 2); cost per n log n %.2f x that at %d rows (std::sort's "
                "%.2f x)\n",
                k.label, n, grid / base, small > 0 ? perNLogN(k.grid, n) / small : 0.0, kSmall,
                baseSmall > 0 ? perNLogN(k.base, n) / baseSmall : 0.0);
        }
    }
    benchmark::Shutdown();
    return 0;
}
