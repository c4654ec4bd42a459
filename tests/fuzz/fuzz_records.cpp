// Fuzz target for the record loader: any byte sequence read as a workbook
// stream either loads or raises the engine's error; every record that loads
// writes exactly the bytes its size reports, and so do the lists, the shared
// string table and the joined cell runs built from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/Formats.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/RecordLists.h"
#include "spreadsheet/records/SharedStrings.h"

namespace {

using namespace qor;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckSize(const TBaseRecord& r) {
    TXlsMemoryStream s;
    r.SaveToStream(s);
    Check(s.Position() == r.TotalSize());
}

// Reads what the classes interpret; failures must be the engine's errors.
void Touch(TBaseRecord& r, const TFontRecordList& fonts, const TFormatRecordList& formats) {
    try {
        if (auto* c = dynamic_cast<TCellRecord*>(&r)) c->GetValue();
        if (auto* f = dynamic_cast<TFontRecord*>(&r)) f->BrvFont();
        if (auto* f = dynamic_cast<TFormatRecord*>(&r)) f->Value();
        if (auto* x = dynamic_cast<TXFRecord*>(&r)) x->BrvFormat(fonts, formats);
        if (auto* p = dynamic_cast<TPaletteRecord*>(&r))
            for (std::int32_t i = 0; i < p->Count(); ++i) p->GetColor(i);
        if (auto* h = dynamic_cast<TPageHeaderFooterRecord*>(&r)) h->Text();
        if (auto* c = dynamic_cast<TCodeNameRecord*>(&r)) c->SheetName();
        if (auto* l = dynamic_cast<TRStringRecord*>(&r)) l->AsRichString();
        if (auto* s = dynamic_cast<TSCLRecord*>(&r)) s->Zoom();
        if (auto* w = dynamic_cast<TWindow2Record*>(&r)) w->SetSheetZoom(w->SheetZoom());
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TSST* sst = new TSST();
    sst->Clear();
    TFontRecordList fonts;
    TFormatRecordList formats;
    std::vector<std::unique_ptr<TBaseRecord>> records;
    std::map<std::uint16_t, TCellRecordList> rows;
    try {
        TXlsMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
        TRecordHeader header;
        ReadRecordHeader(stream, header);
        for (int n = 0; n < 100000; ++n) {
            std::unique_ptr<TBaseRecord> r = LoadRecord(stream, header);
            CheckSize(*r);
            const std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(r.get());
            CheckSize(*copy);
            // A copied formula drops its cached result, and with a text result
            // the string record after it; any other copy is the same size.
            if (!dynamic_cast<TFormulaRecord*>(r.get())) Check(copy->TotalSize() == r->TotalSize());
            if (auto* s = dynamic_cast<TSSTRecord*>(r.get())) {
                try {
                    sst->Load(*s);
                } catch (const Exception&) {
                }
            } else if (auto* f = dynamic_cast<TFontRecord*>(r.get())) {
                fonts.Add(std::unique_ptr<TFontRecord>(static_cast<TFontRecord*>(r.release())));
                continue;
            } else if (auto* f = dynamic_cast<TFormatRecord*>(r.get())) {
                formats.Add(std::unique_ptr<TFormatRecord>(static_cast<TFormatRecord*>(r.release())));
                continue;
            } else if (auto* l = dynamic_cast<TLabelSSTRecord*>(r.get())) {
                try {
                    l->AttachToSST(sst);
                } catch (const Exception&) {
                }
            } else if (auto* m = dynamic_cast<TMultipleValueRecord*>(r.get())) {
                try {
                    while (!m->Eof()) {
                        auto cell = m->ExtractOneRecord();
                        rows[cell->Row()].Add(std::move(cell));
                    }
                } catch (const Exception&) {
                }
                continue;
            }
            Touch(*r, fonts, formats);
            if (dynamic_cast<TCellRecord*>(r.get())) {
                const std::uint16_t row = static_cast<TCellRecord&>(*r).Row();
                rows[row].Add(std::unique_ptr<TCellRecord>(static_cast<TCellRecord*>(r.release())));
                continue;
            }
            const bool eof = r->Id() == xlr_EOF && stream.NextEof(3);
            records.push_back(std::move(r));
            if (eof) break;
        }
    } catch (const Exception&) {
    }

    // Lists and tables write exactly what they report (their own checks
    // raise the logical error otherwise, which must not happen).
    try {
        for (auto& [row, cells] : rows) {
            TXlsMemoryStream s;
            cells.SaveToStream(s);
            Check(s.Position() == cells.TotalSize());
        }
        TXlsMemoryStream s;
        fonts.SaveToStream(s);
        formats.SaveToStream(s);
        sst->Sort();
        sst->FixRefs();
        const std::int64_t before = s.Position();
        sst->SaveToStream(s);
        Check(s.Position() - before == sst->TotalSize());
    } catch (const Exception& e) {
        std::fprintf(stderr, "size check failed: %s\n", e.Message().c_str());
        __builtin_trap();
    }
    rows.clear();  // the text cells let go of the table before it is cleared
    return 0;
}
