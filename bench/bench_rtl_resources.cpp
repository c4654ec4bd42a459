#include <benchmark/benchmark.h>

#include "platform/rtl/Resources.h"

// Resource lookup sits on every internal-file request.
static void BM_ResourceLookup(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qor::ResourceBytes("IW_JS_QVOJQUERY"));
}
BENCHMARK(BM_ResourceLookup);

BENCHMARK_MAIN();
