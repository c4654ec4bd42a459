// The grid's posted state and full-submit command: whatever a browser (or
// anyone else) posts is applied or refused with an error message; nothing
// crashes, overflows, or grows the row lists beyond the grid's data.
//
// Input: the posted state text, then optionally a NUL byte and a command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grid/StringGrid.h"
#include "platform/rtl/Exception.h"

namespace {

struct Grid : qor::TQorAdvWebGrid {
    Grid() {
        for (int c = 0; c < 4; ++c) Columns().AddDefault();
        Columns()[1].SetColumnType(qor::ctDynCheckBox);
        Columns()[2].SetEditor(qor::edEdit);
        Columns()[3].SetColumnType(qor::ctDynEdit);
        SetRowCount(7);
        SetTotalRows(40);
        FNumRows = 40;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string state = input.substr(0, nul);
    const std::string command = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    Grid g;
    for (int round = 0; round < 2; ++round) {
        try {
            g.SetValue(state);
        } catch (const qor::Exception&) {
        }
        try {
            g.Submit(command);
        } catch (const qor::Exception&) {
        }
    }
    if (g.SelectList().Count() > 40 || g.DetailStates().Count() > 40 || g.RowOffset() < 0 ||
        g.DynEdits().size() > 40u * 4u || g.RowCount() < 0 || g.RowCount() > 40)
        std::abort();
    return 0;
}
