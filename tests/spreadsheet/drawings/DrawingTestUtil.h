#pragma once
// A sheet geometry, a workbook drawing group with one sheet drawing, and
// helpers that save, split and reload the BIFF records of drawings.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "spreadsheet/drawings/ClientData.h"
#include "spreadsheet/drawings/DrawingGroup.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor::testxls {

// Columns 2048 units wide and rows 255 twips high unless set otherwise.
class TFakeSheet : public TDrawingSheet {
public:
    std::int32_t ColWidthHiddenIsZero(std::int32_t aCol) const override {
        auto it = Cols.find(aCol);
        return it == Cols.end() ? 2048 : it->second;
    }
    std::int32_t RowHeightHiddenIsZero(std::int32_t aRow) const override {
        auto it = Rows.find(aRow);
        return it == Rows.end() ? 255 : it->second;
    }
    std::map<std::int32_t, std::int32_t> Cols, Rows;
};

// A BIFF record as written: id and data.
struct TWrittenRecord {
    std::uint16_t Id;
    Bytes Data;
};

inline std::vector<TWrittenRecord> SplitRecords(const Bytes& b) {
    std::vector<TWrittenRecord> out;
    std::size_t p = 0;
    while (p + 4 <= b.size()) {
        const std::uint16_t id = GetWord(b.data(), p), size = GetWord(b.data(), p + 2);
        EXPECT_LE(p + 4 + size, b.size());
        out.push_back({id, Bytes(b.begin() + p + 4, b.begin() + p + 4 + size)});
        p += 4 + size;
    }
    EXPECT_EQ(p, b.size());
    return out;
}

// The drawing bytes of MSODRAWING(GROUP) records and their CONTINUE records
// joined, skipping the records of objects between them.
inline Bytes JoinDrawing(const std::vector<TWrittenRecord>& recs, std::uint16_t DrawingId) {
    Bytes out;
    bool inDrawing = false;
    for (const auto& r : recs) {
        if (r.Id == DrawingId)
            inDrawing = true;
        else if (r.Id != xlr_CONTINUE)
            inDrawing = false;
        if (inDrawing && (r.Id == DrawingId || r.Id == xlr_CONTINUE))
            out.insert(out.end(), r.Data.begin(), r.Data.end());
    }
    return out;
}

inline Bytes JpegBytes(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    if (n >= 4) {
        b[0] = 0xFF;
        b[1] = 0xD8;
        b[n - 2] = 0xFF;
        b[n - 1] = 0xD9;
    }
    return b;
}

inline TImageProperties Props(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                              std::u16string name = u"") {
    TImageProperties p;
    p.Row1 = r1;
    p.Col1 = c1;
    p.Row2 = r2;
    p.Col2 = c2;
    p.FileName = std::move(name);
    return p;
}

// The workbook's drawing group and one sheet drawing, freed in the order a
// workbook frees them.
struct TDrawingFixture {
    TFakeSheet Sheet;
    std::unique_ptr<TDrawingGroup> Group = std::make_unique<TDrawingGroup>();
    std::unique_ptr<TDrawing> Drawing = std::make_unique<TDrawing>(Group.get());
    TSheetInfo Info{0, 0, nullptr, nullptr, nullptr};

    ~TDrawingFixture() {
        Drawing.reset();
        Group.reset();
    }

    // Group and sheet drawing as one stream; each writer's size must equal
    // what it wrote.
    Bytes Save() const {
        TXlsMemoryStream s;
        Group->SaveToStream(s);
        EXPECT_EQ(s.Position(), Group->TotalSize());
        const std::int64_t mid = s.Position();
        Drawing->SaveToStream(s);
        EXPECT_EQ(s.Position() - mid, Drawing->TotalSize());
        return s.TakeBytes();
    }

    // Reloads a stream written by Save into a new group and drawing.
    static std::unique_ptr<TDrawingFixture> Load(const Bytes& b) {
        auto f = std::make_unique<TDrawingFixture>();
        TXlsMemoryStream s(b);
        TRecordHeader h;
        ReadRecordHeader(s, h);
        if (h.Id == xlr_MSODRAWINGGROUP) f->Group->LoadFromStream(s, h, LoadRecord(s, h));
        if (h.Id == xlr_MSODRAWING) f->Drawing->LoadFromStream(s, h, nullptr, LoadRecord(s, h));
        EXPECT_EQ(h.Id, xlr_EOF) << "stream not used up";
        return f;
    }
};

}  // namespace qor::testxls
