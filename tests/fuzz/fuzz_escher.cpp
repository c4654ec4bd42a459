// Fuzz target for the drawing loader: any byte sequence read as the drawing
// records of a workbook (a drawing group, then a sheet drawing with its
// objects and notes) either loads or raises the engine's error. What loads
// writes exactly the bytes its size reports, reads back as it was written,
// and survives the row, copy and picture operations of the drawing layer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "spreadsheet/drawings/DrawingGroup.h"
#include "spreadsheet/drawings/Notes.h"

namespace {

using namespace qor;

// A trap is not a C++ exception, so a failed check ends the process even inside the try blocks
// below, whose handlers swallow Exception.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Columns 3, 10, 17 and rows 4, 9, 14 and so on report size zero, so the coordinate work also
// meets cells without width or height.
class TSheet : public TDrawingSheet {
public:
    std::int32_t ColWidthHiddenIsZero(std::int32_t aCol) const override { return aCol % 7 == 3 ? 0 : 2048; }
    std::int32_t RowHeightHiddenIsZero(std::int32_t aRow) const override { return aRow % 5 == 4 ? 0 : 255; }
};

// Both parts share one stream, so the drawing's size is checked as the distance from mid, not from
// the start.
std::vector<std::uint8_t> Save(const TDrawingGroup& g, const TDrawing& d) {
    TXlsMemoryStream s;
    g.SaveToStream(s);
    Check(s.Position() == g.TotalSize());
    const std::int64_t mid = s.Position();
    d.SaveToStream(s);
    Check(s.Position() - mid == d.TotalSize());
    return s.TakeBytes();
}

// Changes d in place, so it must run after the caller has compared the saved bytes.
void Exercise(TDrawingGroup& g, TDrawing& d, TNoteList& notes) {
    // Anchors walk the sheet's rows: many of them only cost time.
    if (d.RecordCache().Anchor && d.RecordCache().Anchor->Count() > 100) return;
    TSheet sheet;
    TSheetInfo info{0, 0, nullptr, nullptr, nullptr};
    const std::vector<std::uint8_t> first = Save(g, d);
    for (std::int32_t i = 0; i < d.DrawingCount(); ++i) {
        // A picture that raises is skipped on its own; a throw from the name or row calls below
        // leaves the whole function.
        try {
            TXlsImgTypes t;
            d.GetDrawing(i, t);
        } catch (const Exception&) {
        }
        d.DrawingName(i);
        d.DrawingRow(i);
    }
    for (std::size_t r = 0; r < notes.Count() && r < 8; ++r)
        if (TNoteRecordList* row = notes.RowNotes(static_cast<std::int32_t>(r)))
            for (std::size_t i = 0; i < row->Count(); ++i) (*row)[i]->GetText();
    // The steps build on each other: the first one to raise skips the rest.
    try {
        d.SaveObjectCoords(&sheet);
        d.InsertAndCopyRowsAndCols(0, 3, 5, 1, 0, 2, 4, 1, &sheet, info);
        d.DeleteRows(1, 2, &sheet, info);
        d.DeleteCols(0, 1, &sheet, info);
        d.RestoreObjectCoords(&sheet);
        TDrawing copy(&g);
        copy.CopyFrom(d, &sheet);
        Save(g, copy);
        // The deletions above may have left no drawing, so index 0 needs the count check.
        if (d.DrawingCount() > 0) d.DeleteImage(0);
        // These four bytes are only the JPEG start and end markers, with no image data between
        // them.
        d.AddImage({0xFF, 0xD8, 0xFF, 0xD9}, xli_Jpeg, &sheet, at_MoveAndDontResize, TImageProperties{});
        d.RemoveAutoFilter();
        Save(g, d);
    } catch (const Exception&) {
    }
    (void)first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qor;
    auto group = std::make_unique<TDrawingGroup>();
    auto drawing = std::make_unique<TDrawing>(group.get());
    auto notes = std::make_unique<TNoteList>();
    bool loaded = false;
    try {
        TXlsMemoryStream s(std::vector<std::uint8_t>(data, data + size));
        TRecordHeader h;
        ReadRecordHeader(s, h);
        // No branch reads a header itself: the loading calls must move h on to the next record.
        // The cap bounds the loop when no EOF record turns up.
        for (int n = 0; n < 10000 && h.Id != xlr_EOF; ++n) {
            // Once a container exists, a further group record falls through to the last branch,
            // which reads and drops it.
            if (h.Id == xlr_MSODRAWINGGROUP && !group->DggContainer()) {
                group->LoadFromStream(s, h, LoadRecord(s, h));
            } else if (h.Id == xlr_MSODRAWING && !drawing->DgContainer()) {
                drawing->LoadFromStream(s, h, nullptr, LoadRecord(s, h));
            } else if (h.Id == xlr_NOTE) {
                std::unique_ptr<TBaseRecord> r = LoadRecord(s, h);
                auto note = std::make_unique<TNoteRecord>(r->Id(), r->DataBytes());
                // Taken before the move, which leaves note null.
                const std::int32_t row = note->Row();
                notes->AddRecord(std::move(note), row);
            } else {
                LoadRecord(s, h);
            }
        }
        // Waits for the end of the loop because a note may come before the drawing in the input.
        notes->FixDwgIds(*drawing);
        loaded = true;
    } catch (const Exception&) {
    }
    if (loaded) {
        try {
            // What loaded reads back as the same bytes.
            const std::vector<std::uint8_t> saved = Save(*group, *drawing);
            auto g2 = std::make_unique<TDrawingGroup>();
            auto d2 = std::make_unique<TDrawing>(g2.get());
            TXlsMemoryStream s(saved);
            TRecordHeader h;
            ReadRecordHeader(s, h);
            // Relies on Save writing the group first, and on this load leaving h at the drawing's
            // record for the next test.
            if (h.Id == xlr_MSODRAWINGGROUP) g2->LoadFromStream(s, h, LoadRecord(s, h));
            if (h.Id == xlr_MSODRAWING) d2->LoadFromStream(s, h, nullptr, LoadRecord(s, h));
            Check(Save(*g2, *d2) == saved);
            d2.reset();
            g2.reset();
        } catch (const Exception&) {
        }
        try {
            Exercise(*group, *drawing, *notes);
        } catch (const Exception&) {
        }
    }
    // Users go before what they use: the notes were matched to the drawing, and the drawing holds
    // the group's raw pointer.
    notes.reset();
    drawing.reset();
    group.reset();
    return 0;
}
