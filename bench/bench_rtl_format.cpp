/*
 * Times one formatting call per iteration, handing each result to DoNotOptimize so the compiler
 * cannot discard the work. The Format case repeats fixed arguments; the others step their value.
 */
#include <benchmark/benchmark.h>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

// Number and date formatting runs for every rendered grid cell and every
// spreadsheet cell written.
static void BM_Format(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qor::Format("%s: %5d %.2f %x", {"row", 42, 3.14159, 255}));
}
BENCHMARK(BM_Format);

static void BM_FloatToStr(benchmark::State& state) {
    double v = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qor::FloatToStr(v));
        // Inputs run 0.1, 1.47, 2.84, so no single value decides the timing.
        v += 1.37;
    }
}
BENCHMARK(BM_FloatToStr);

static void BM_FormatFloat(benchmark::State& state) {
    double v = -1234.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qor::FormatFloat("#,##0.00", v));
        // Starting at -1234.5, the value turns positive after 1604 steps, so longer runs cover
        // both signs.
        v += 0.77;
    }
}
BENCHMARK(BM_FormatFloat);

static void BM_FormatDateTime(benchmark::State& state) {
    qor::TDateTime v = qor::EncodeDateTime(2024, 1, 5, 13, 7, 9, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(qor::FormatDateTime("dddd d mmmm yyyy hh:nn", v));
        v += 0.1;
    }
}
BENCHMARK(BM_FormatDateTime);

BENCHMARK_MAIN();
