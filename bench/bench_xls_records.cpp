// The record layer's share of loading and saving a sheet of 655,350 cells
// (65,535 rows x 10 columns, half numbers, half texts from 5,000 distinct
// strings): building cell records and the shared-string table, writing them
// (joined MULRK runs, SST with CONTINUE and EXTSST), and reading the stream
// back into per-row cell lists. The worksheet and workbook add their records
// on top once they exist. For scale: python's xlwt writes such a sheet at about
// 0.3 million cells/s and xlrd reads it at about 1.1 million cells/s here.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/RecordLists.h"
#include "spreadsheet/records/SharedStrings.h"

namespace {

using namespace qor;

constexpr int kRows = 65535;
constexpr int kCols = 10;
constexpr int kTexts = 5000;
constexpr std::int64_t kCells = static_cast<std::int64_t>(kRows) * kCols;

const std::vector<std::u16string>& Texts() {
    static const std::vector<std::u16string> texts = [] {
        std::vector<std::u16string> t;
        for (int i = 0; i < kTexts; ++i) {
            std::string s = "Text value " + std::to_string(i * 7919 % 100003);
            t.emplace_back(s.begin(), s.end());
        }
        return t;
    }();
    return texts;
}

struct TSheetRecords {
    TSST sst;
    std::vector<std::unique_ptr<TCellRecordList>> rows;
};

// Columns 0-4 numbers (RK where the value has an RK form, else NUMBER),
// columns 5-9 texts.
std::unique_ptr<TSheetRecords> Build() {
    auto sheet = std::make_unique<TSheetRecords>();
    const auto& texts = Texts();
    sheet->rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        auto row = std::make_unique<TCellRecordList>();
        for (int c = 0; c < kCols; ++c) {
            const auto row16 = static_cast<std::uint16_t>(r), col16 = static_cast<std::uint16_t>(c);
            if (c < kCols / 2) {
                const double v = c % 2 ? r * 0.25 + c : r * 1.1 + c / 3.0;
                std::uint32_t rk;
                if (EncodeRK(v, rk)) {
                    auto cell = TRKRecord::CreateFromData(row16, col16, 15);
                    cell->SetAsNumber(v);
                    row->Add(std::move(cell));
                } else {
                    auto cell = TNumberRecord::CreateFromData(row16, col16, 15);
                    cell->SetAsNumber(v);
                    row->Add(std::move(cell));
                }
            } else {
                auto cell = TLabelSSTRecord::CreateFromData(row16, col16, 15, &sheet->sst);
                cell->SetAsString(texts[static_cast<std::size_t>(r * kCols + c) % kTexts]);
                row->Add(std::unique_ptr<TCellRecord>(cell.release()));
            }
        }
        sheet->rows.push_back(std::move(row));
    }
    return sheet;
}

std::vector<std::uint8_t> Save(TSheetRecords& sheet) {
    sheet.sst.FixRefs();
    std::int64_t size = sheet.sst.TotalSize() + 4;
    for (const auto& row : sheet.rows) size += row->TotalSize();
    TXlsMemoryStream s;
    sheet.sst.SaveToStream(s);
    for (const auto& row : sheet.rows) row->SaveToStream(s);
    TEOFRecord(xlr_EOF, {}).SaveToStream(s);
    if (s.Position() != size) throw EExcelException("size mismatch");
    return s.TakeBytes();
}

// Reads the stream back: the SST into a table, every cell into its row's
// list, MULRK runs split into single cells.
std::int64_t Load(const std::vector<std::uint8_t>& bytes) {
    TXlsMemoryStream s(bytes);
    TSST sst;
    std::vector<std::unique_ptr<TCellRecordList>> rows(kRows);
    std::int64_t cells = 0;
    TRecordHeader h;
    ReadRecordHeader(s, h);
    while (true) {
        std::unique_ptr<TBaseRecord> r = LoadRecord(s, h);
        const std::uint16_t id = r->Id();
        if (id == xlr_EOF) break;
        if (id == xlr_SST) {
            sst.Load(static_cast<TSSTRecord&>(*r));
            continue;
        }
        if (id == xlr_MULRK || id == xlr_MULBLANK) {
            auto& mul = static_cast<TMultipleValueRecord&>(*r);
            auto& row = rows[mul.Row()];
            if (!row) row = std::make_unique<TCellRecordList>();
            while (!mul.Eof()) {
                row->Add(mul.ExtractOneRecord());
                ++cells;
            }
            continue;
        }
        if (auto* cell = dynamic_cast<TCellRecord*>(r.get())) {
            if (id == xlr_LABELSST) static_cast<TLabelSSTRecord*>(cell)->AttachToSST(&sst);
            auto& row = rows[cell->Row()];
            if (!row) row = std::make_unique<TCellRecordList>();
            r.release();
            row->Add(std::unique_ptr<TCellRecord>(cell));
            ++cells;
        }
    }
    rows.clear();
    return cells;
}

void BM_BuildAndSaveCells(benchmark::State& state) {
    Texts();
    for (auto _ : state) {
        auto sheet = Build();
        auto bytes = Save(*sheet);
        benchmark::DoNotOptimize(bytes.data());
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_BuildAndSaveCells)->Unit(benchmark::kMillisecond);

void BM_SaveCells(benchmark::State& state) {
    auto sheet = Build();
    for (auto _ : state) {
        auto bytes = Save(*sheet);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_SaveCells)->Unit(benchmark::kMillisecond);

void BM_LoadCells(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    {
        auto sheet = Build();
        bytes = Save(*sheet);
    }
    for (auto _ : state) {
        const std::int64_t cells = Load(bytes);
        if (cells != kCells) state.SkipWithError("cell count differs");
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_LoadCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
