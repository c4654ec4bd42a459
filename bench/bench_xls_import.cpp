// A delimited import of 100,000 cells and a text paste of 10,000 cells, each
// against one pass that decodes the same text and writes the same cells
// (target: within 1.10x of that pass). Each run gets a new workbook untimed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"
#include "spreadsheet/file/DelimitedText.h"
#include "spreadsheet/file/WorkbookFile.h"

namespace {

constexpr int Cols = 10;

// Rows of numbers, decimals, words and dates, tab- or comma-separated.
std::string Sample(int rows, char delim) {
    std::string s;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= Cols; ++c) {
            if (c > 1) s += delim;
            switch (c % 4) {
                case 0:
                    s += std::to_string(r * Cols + c);
                    break;
                case 1:
                    s += std::to_string(r) + ".25";
                    break;
                case 2:
                    s += "word" + std::to_string(c);
                    break;
                default:
                    s += "2021-03-" + std::to_string(1 + r % 28);
            }
        }
        s += "\r\n";
    }
    return s;
}

std::unique_ptr<qor::TXLSFile> NewBook() {
    auto f = std::make_unique<qor::TXLSFile>();
    f->NewFile(1);
    return f;
}

void Fill(qor::TMemoryStream& m, const std::string& text) {
    m.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    m.SetPosition(0);
}

// The yardstick: the text decoded once and every field written as it comes.
void WriteInOnePass(qor::TStream& stream, qor::TXLSFile& f, char16_t delim, qor::TEncoding encoding) {
    qor::TStreamReader reader(stream, encoding, false);
    std::int32_t row = 1, col = 1;
    std::u16string field;
    for (int ch = reader.Read();; ch = reader.Read()) {
        if (ch < 0 || ch == delim || ch == '\n') {
            if (!field.empty()) f.SetCellString(row, col, field, u"", u"");
            field.clear();
            if (ch < 0) break;
            if (ch == '\n') {
                ++row;
                col = 1;
            } else {
                ++col;
            }
        } else if (ch != '\r') {
            field += static_cast<char16_t>(ch);
        }
    }
}

void BM_ImportDelimited(benchmark::State& state) {
    const bool onePass = state.range(0) != 0;
    const std::string text = Sample(10000, ',');
    for (auto _ : state) {
        state.PauseTiming();
        auto f = NewBook();
        qor::TMemoryStream m;
        Fill(m, text);
        state.ResumeTiming();
        if (onePass)
            WriteInOnePass(m, *f, u',', qor::TEncoding::ASCII);
        else
            qor::LoadFromTextDelim(m, *f, u',', 1, 1, {});
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000 * Cols);
}
BENCHMARK(BM_ImportDelimited)->ArgName("one_pass")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

// The paste is handed UTF-16 text, which it reads as UTF-8 bytes.
void BM_PasteText(benchmark::State& state) {
    const bool onePass = state.range(0) != 0;
    const std::u16string text = qor::Utf8ToUtf16(Sample(1000, '\t'));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = NewBook();
        state.ResumeTiming();
        if (onePass) {
            qor::TMemoryStream m;
            Fill(m, qor::Utf16ToUtf8(text));
            WriteInOnePass(m, *f, u'\t', qor::TEncoding::UTF8);
        } else {
            f->PasteFromTextClipboardFormat(1, 1, text);
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000 * Cols);
}
BENCHMARK(BM_PasteText)->ArgName("one_pass")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
