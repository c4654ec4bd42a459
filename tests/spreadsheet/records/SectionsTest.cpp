/*
 * Checks that a section's reported size matches the bytes it writes, using a minimal section that
 * is loaded from memory, sized, saved and cleared.
 */
#include <gtest/gtest.h>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/Sections.h"

namespace qor {
namespace {

// The smallest section: its BOF and EOF, nothing between.
class TBareSection : public TBaseSection {
public:
    // The BOF arrives already parsed, and RecordHeader must already hold the header of the record
    // after it.
    void LoadFromStream(TXlsStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                        TSST*) override {
        FBOF = std::move(First);
        auto rec = LoadRecord(DataStream, RecordHeader);
        // The cast is unchecked, so the record after the BOF has to be an EOF; release() hands its
        // ownership to FEOF.
        FEOF.reset(static_cast<TEOFRecord*>(rec.release()));
    }
    void SaveToStream(TXlsStream& DataStream) const override {
        FBOF->SaveToStream(DataStream);
        FEOF->SaveToStream(DataStream);
    }
    // Ignores the range, which is why the test expects the range size to equal the full size.
    void SaveRangeToStream(TXlsStream& DataStream, std::int32_t, const TXlsCellRange&) const override {
        SaveToStream(DataStream);
    }
};

TRecordData BofData(std::uint16_t type) {
    TRecordData d(16, 0);
    SetWord(d.data(), 0, 0x0600);
    SetWord(d.data(), 2, type);
    return d;
}

TEST(qvoiwUXlsSections, SizeIsWhatTheSectionWrites) {
    TBareSection s;
    EXPECT_THROW(s.TotalSize(), EExcelException);  // nothing loaded yet
    TXlsMemoryStream in;
    // The stream holds just the EOF, id and zero length, since the BOF is passed in separately.
    in.Write16(0x000A);
    in.Write16(0);
    TXlsMemoryStream reader(in.Bytes());
    TRecordHeader h;
    ReadRecordHeader(reader, h);
    s.LoadFromStream(reader, h, std::make_unique<TBOFRecord>(0x0809, BofData(0x10)), nullptr);
    ASSERT_NE(nullptr, s.BOF());
    ASSERT_NE(nullptr, s.EOFRecord());
    // BOF 4 + 16 bytes, EOF 4 + 0, giving 24.
    EXPECT_EQ(24, s.TotalSize());
    EXPECT_EQ(24, s.TotalRangeSize(0, FullCellRange));
    TXlsMemoryStream out;
    s.SaveToStream(out);
    EXPECT_EQ(24u, out.Bytes().size());
    s.Clear();
    EXPECT_EQ(nullptr, s.BOF());
    try {
        s.TotalSize();
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ("A section of the workbook is not loaded", e.Message());
    }
}

}  // namespace
}  // namespace qor
