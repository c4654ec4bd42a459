// The compound-document container on arbitrary bytes: opening, listing,
// reading every stream and rewriting must either work or raise the engine's
// error; a rewrite that works must read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/storage/CompoundDocument.h"

namespace {

void ReadEverything(qor::TOle2File& f) {
    for (const auto& e : f.Entries()) {
        if (e.Type != qor::STGTY_STREAM) continue;
        try {
            f.SelectStream(e.Name);
            std::uint8_t buf[300];
            while (!f.NextEof(0)) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::int64_t>(sizeof buf, f.Length() - f.Position()));
                f.ReadMem(buf, n);
            }
        } catch (const qor::Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<std::uint8_t> written;
    try {
        qor::TOle2MemoryStream in(data, size);
        qor::TOle2File f(in);
        ReadEverything(f);
        // Rewrite with the workbook replaced; the first storage found is
        // deleted when there is one, to run the tree surgery too.
        std::vector<std::u16string> deletes;
        for (const auto& e : f.Entries())
            if (e.Type == qor::STGTY_STORAGE) {
                deletes.push_back(e.Name);
                break;
            }
        qor::TOle2MemoryStream out;
        f.PrepareForWrite(out, u"Workbook", deletes);
        f.WriteMem(payload.data(), payload.size());
        f.Close();
        written = out.TakeBytes();
    } catch (const qor::Exception&) {
        return 0;
    }
    // What the rewrite produced must open and give the new stream back.
    qor::TOle2MemoryStream again(written);
    qor::TOle2File g(again);
    g.SelectStream(u"Workbook");
    const std::vector<std::uint8_t> back = g.ReadAll();
    if (back.size() != 4096 || !std::equal(payload.begin(), payload.end(), back.begin())) __builtin_trap();
    ReadEverything(g);
    return 0;
}
