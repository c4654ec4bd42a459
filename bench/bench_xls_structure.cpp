// Structural edits on a sheet that holds notes, hyperlinks and merged ranges:
// 60,000 rows inserted and copied (a block of 10 rows 6,000 times, and one
// row 60,000 times) above 2,000 rows of values, then the same rows deleted;
// a block of columns inserted, copied and deleted on 60,000 rows; and a row
// inserted and deleted above 60,000 formulas, each of which follows. Each
// run builds its sheet untimed. Last, notes added one at a time at 8,000
// and 64,000, merged ranges at 1,000 to 64,000, and sheets at 1,000, 4,000
// and 16,000. Rows and columns are 1-based, as the file interface takes
// them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "spreadsheet/file/WorkbookFile.h"

namespace {

constexpr int DataRows = 2000;
constexpr int DataCols = 5;
constexpr int CopiedRows = 60000;
// Every tenth row has a note, a link and a merged pair of cells.
constexpr int MarkEvery = 10;

std::unique_ptr<qor::TXLSFile> Build(int rows) {
    auto f = std::make_unique<qor::TXLSFile>();
    f->NewFile(1);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= DataCols; ++c) f->SetCellValue(r, c, qor::Variant(r * 0.5 + c));
        if (r % MarkEvery != 1) continue;
        f->SetCellComment(r, 1, u"note " + std::u16string(1, static_cast<char16_t>(u'a' + r % 26)),
                          qor::TImageProperties());
        qor::THyperLink link;
        link.Text = u"https://example.com/";
        f->AddHyperLink(qor::TXlsCellRange{2, r, 2, r}, link);
        f->MergeCells(r, 3, r, 4);
    }
    return f;
}

// InsertAndCopyRows(FirstRow, FirstRow + block - 1, FirstRow + block, count)
// with block * count = 60,000.
void BM_InsertAndCopyRows(benchmark::State& state) {
    const int block = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qor::TXLSFile> f = Build(DataRows);
        state.ResumeTiming();
        f->InsertAndCopyRows(1, block, block + 1, CopiedRows / block, false);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CopiedRows);
}
BENCHMARK(BM_InsertAndCopyRows)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The copies of the first benchmark deleted again in one call.
void BM_DeleteRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qor::TXLSFile> f = Build(DataRows);
        f->InsertAndCopyRows(1, MarkEvery, MarkEvery + 1, CopiedRows / MarkEvery, false);
        state.ResumeTiming();
        f->DeleteRows(MarkEvery + 1, CopiedRows);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CopiedRows);
}
BENCHMARK(BM_DeleteRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// Two columns (the links and the first merged cells) copied 10 times on a
// sheet of 60,000 rows, then deleted.
void BM_InsertAndDeleteCols(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qor::TXLSFile> f = Build(CopiedRows);
        state.ResumeTiming();
        f->InsertAndCopyCols(2, 3, 4, 10, false);
        f->DeleteCols(4, 20);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CopiedRows);
}
BENCHMARK(BM_InsertAndDeleteCols)->Unit(benchmark::kMillisecond)->Iterations(3);

// One row copied below the first and deleted again above 60,000 formulas
// (=A<row>*2 beside each value): every formula is checked and moved twice.
void BM_RowEditsAboveFormulas(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<qor::TXLSFile>();
        f->NewFile(1);
        for (int r = 1; r <= CopiedRows; ++r) {
            f->SetCellValue(r, 1, qor::Variant(r * 0.5));
            const std::string row = std::to_string(r);
            f->SetCellFormula(r, 2, u"=A" + std::u16string(row.begin(), row.end()) + u"*2");
        }
        state.ResumeTiming();
        f->InsertAndCopyRows(1, 1, 2, 1, false);
        f->DeleteRows(2, 1);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * CopiedRows);
}
BENCHMARK(BM_RowEditsAboveFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

// Notes and merged ranges added one at a time, one per row, to an empty
// sheet: at 8,000 and 64,000 the cost per item should stay the same.
void BM_AddNotesOneAtATime(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<qor::TXLSFile>();
        f->NewFile(1);
        state.ResumeTiming();
        for (int r = 1; r <= n; ++r) f->SetCellComment(r, 1, u"note", qor::TImageProperties());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddNotesOneAtATime)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MergeCellsOneAtATime(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<qor::TXLSFile>();
        f->NewFile(1);
        state.ResumeTiming();
        for (int r = 1; r <= n; ++r) f->MergeCells(r, 1, r, 2);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergeCellsOneAtATime)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Ranges of two cells, 16 to a row, added one column pair at a time down
// the rows: from the second pair on, each lies inside the rectangle around
// those before it, so none is placed by that rectangle alone.
void BM_MergeCellsColumnByColumn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int Pairs = 16;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<qor::TXLSFile>();
        f->NewFile(1);
        state.ResumeTiming();
        for (int p = 0; p < Pairs; ++p)
            for (int r = 1; r <= n / Pairs; ++r) f->MergeCells(r, 2 * p + 1, r, 2 * p + 2);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergeCellsColumnByColumn)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(5);

// Empty sheets added one at a time after the last, each taking the next
// free name ("Sheet2", "Sheet3", ...): at 1,000, 4,000 and 16,000 the cost
// per sheet should stay the same.
void BM_AddSheetsOneAtATime(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<qor::TXLSFile>();
        f->NewFile(1);
        state.ResumeTiming();
        for (int k = 0; k < n; ++k) f->InsertAndCopySheets(-1, f->SheetCount() + 1, 1);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddSheetsOneAtATime)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
