// The formula decoder and the reference shifter on arbitrary token arrays,
// and the formula layer's records on arbitrary record data:
// each either works or raises the engine's error; nothing reads outside the
// block, recurses without bound or hangs. The input is a block whose first
// two bytes are the token length, as a FORMULA record stores it. The same
// bytes, read as text, also go through the encoder.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/formulas/Decoder.h"
#include "spreadsheet/formulas/Encoder.h"
#include "spreadsheet/formulas/FormulaContext.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/formulas/TokenArray.h"
#include "spreadsheet/records/Chart.h"
#include "spreadsheet/records/ConditionalFormats.h"
#include "spreadsheet/records/References.h"

namespace {

using namespace qor;

class Book : public TWorkbookNames {
public:
    std::int32_t GetSheetCount() const override { return 3; }
    std::u16string GetSheetName(std::int32_t i) const override { return u"Sheet" + std::u16string(1, u'1' + i); }
    std::int32_t DefinedNameCount() const override { return 2; }
    std::u16string DefinedName(std::int32_t i) const override { return i ? u"Rates" : u"Total"; }
};

class Cells : public TCellListFormulaContext {
public:
    Cells(const TWorkbookNames* b, TReferences* r) : TCellListFormulaContext(b, r) {}
    std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<TFormulaRecord>> Formulas;

protected:
    std::int32_t FormulaRowCount() const override { return 16; }
    const TBaseRecord* FormulaCellAt(std::int32_t Row, std::int32_t Col) const override {
        auto it = Formulas.find({Row, Col});
        return it == Formulas.end() ? nullptr : it->second.get();
    }
};

struct World {
    Book book;
    TReferences refs;
    Cells cells{&book, &refs};

    World() {
        refs.AddSheet(3, 0, 0);
        refs.AddSheet(3, 0, 2);
        refs.InsertSheets(1, 0);
        refs.AddSupBook(std::make_unique<TSupBookRecord>(xlr_SUPBOOK, TRecordData{0x01, 0x00, 0x01, 0x3A}));
        refs.AddExternName(
            std::make_unique<TExternNameRecord>(xlr_EXTERNNAME, TRecordData{0, 0, 0, 0, 0, 0, 2, 0, 'F', 'N'}));
        // A cell whose array formula points back at itself, and a data table.
        TRecordData formula(27, 0);
        SetWord(formula.data(), 20, 5);
        formula[22] = 0x01;
        auto self = std::make_unique<TFormulaRecord>(xlr_FORMULA, formula);
        TRecordData array(19, 0);
        SetWord(array.data(), 12, 5);
        array[14] = 0x01;
        self->AdoptFollower(std::make_unique<TArrayRecord>(xlr_ARRAY, array));
        cells.Formulas[{0, 0}] = std::move(self);
        auto table = std::make_unique<TFormulaRecord>(xlr_FORMULA, formula);
        TRecordData t(16, 0);
        t[6] = 0x08;
        table->AdoptFollower(std::make_unique<TTableRecord>(xlr_TABLE, t));
        cells.Formulas[{1, 1}] = std::move(table);
    }
};

// Every record class of the formula layer built from the bytes, then asked
// what its callers ask of it.
void Records(const std::uint8_t* data, std::size_t size, World& world) {
    static const std::uint16_t ids[] = {0x0006, 0x0018, 0x0207, 0x0236, 0x04BC, 0x0017, 0x0023, 0x01AE, 0x01B1, 0x1051};
    TSheetInfo info;
    info.InsSheet = 0;
    info.FormulaSheet = 0;
    info.GetSheet = [&](std::uint16_t i) { return world.refs.GetSheet(i); };
    for (std::uint16_t id : ids) {
        TRecordData bytes(data, data + size);
        try {
            std::unique_ptr<TBaseRecord> r = CreateFormulaRecordOfId(id, bytes);
            if (auto* f = dynamic_cast<TFormulaRecord*>(r.get())) {
                std::uint32_t key;
                f->IsExp(key);
                f->TotalSize();
                f->CopyTo();
                f->ArrangeInsertRowsAndCols(1, -2, 1, 3, info);
                f->MixShared(data, size);
            } else if (auto* n = dynamic_cast<TNameRecord*>(r.get())) {
                n->Name();
                n->RefersToSheet(info.GetSheet);
                n->SetR1(n->GetR2());
                n->ArrangeInsertRowsAndCols(2, -1, 0, 0, info);
            } else if (auto* s = dynamic_cast<TStringRecord*>(r.get())) {
                s->Value();
            } else if (auto* t = dynamic_cast<TTableRecord*>(r.get())) {
                t->ArrangeInsertRowsAndCols(3, 2, 1, -1);
            } else if (auto* b = dynamic_cast<TSupBookRecord*>(r.get())) {
                b->BookName();
                b->SheetName(0, &world.book);
                b->SheetName(2, &world.book);
            } else if (auto* x = dynamic_cast<TExternNameRecord*>(r.get())) {
                x->Name();
            } else if (auto* c = dynamic_cast<TCFRecord*>(r.get())) {
                c->ArrangeInsertRowsAndCols(0, 1, 0, 1, info);
            } else if (auto* a = dynamic_cast<TChartAIRecord*>(r.get())) {
                a->ArrangeCopyRowsAndCols(1, 1);
            } else if (r && r->Id() == 0x0017) {
                TExternRefList().Load(*r);
            }
        } catch (const Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 0x10000) return 0;
    static World* world = new World();  // shared, never freed: the fuzzer ends the process
    try {
        RPNToString(data, 2, size, &world->cells);
    } catch (const Exception&) {
    }
    // The shifter works in place: give it a copy whose tokens end where the
    // length says, or at the end of the input.
    std::vector<std::uint8_t> tokens(data, data + size);
    const std::size_t cce = GetWord(data, 0);
    const std::int32_t end = static_cast<std::int32_t>(std::min(size, 2 + cce));
    TSheetInfo info;
    info.InsSheet = data[size - 1] & 1;
    info.FormulaSheet = 0;
    info.GetSheet = [](std::uint16_t i) { return world->refs.GetSheet(i); };
    const std::int32_t count = static_cast<std::int8_t>(data[size / 2]);
    try {
        ArrangeTokensInsertRowsAndCols(tokens.data(), 2, end, (count & 1) != 0, info, data[1], count, 0, data[1], count,
                                       0);
    } catch (const Exception&) {
    }
    try {
        ArrangeTokensInsertRowsAndCols(tokens.data(), 2, end, false, info, 0, 0, count, 0, 0, -count);
    } catch (const Exception&) {
    }
    try {
        ArrangeSharedTokens(tokens.data(), 2, end, data[0], data[1]);
    } catch (const Exception&) {
    }

    Records(data, size, *world);

    // The bytes as formula text (each byte one character, at most 1100).
    std::u16string text = u"=";
    for (std::size_t i = 2; i < size && i < 1100; ++i) text += static_cast<char16_t>(data[i]);
    try {
        TParseString p(text, &world->cells, fmValue);
        p.Parse();
    } catch (const Exception&) {
    }
    return 0;
}
