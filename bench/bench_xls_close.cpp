// Closing a workbook whose sheet has a note on row 1 copied 4,000 and 16,000
// times, as the copies left it and after a save and an open, and one whose
// notes were added one per row from the last row up (their boxes in the
// order opposite to their rows'): the cost per note should stay the same (at
// most 5x the time for 4x the notes). Each run builds its workbook untimed.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "spreadsheet/file/WorkbookFile.h"

namespace {

// Saved and opened again first when asked; only the close is timed.
void CloseTimed(benchmark::State& state, std::unique_ptr<qor::TXLSFile> f, bool reopened) {
    if (reopened) {
        const auto saved = f->SaveToBytes();
        f = std::make_unique<qor::TXLSFile>();
        f->LoadFromBytes(saved);
    }
    state.ResumeTiming();
    f.reset();
}

void BM_CloseCopiedNotes(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<qor::TXLSFile>();
        f->NewFile(1);
        f->SetCellComment(1, 1, u"note", qor::TImageProperties());
        f->InsertAndCopyRows(1, 1, 1, n, false);
        CloseTimed(state, std::move(f), state.range(1) != 0);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CloseCopiedNotes)
    ->ArgNames({"notes", "reopened"})
    ->Args({4000, 0})
    ->Args({16000, 0})
    ->Args({4000, 1})
    ->Args({16000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_CloseNotesAddedUpwards(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<qor::TXLSFile>();
        f->NewFile(1);
        for (std::int32_t r = n; r >= 1; --r) f->SetCellComment(r, 1, u"note", qor::TImageProperties());
        CloseTimed(state, std::move(f), false);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CloseNotesAddedUpwards)
    ->ArgName("notes")
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
