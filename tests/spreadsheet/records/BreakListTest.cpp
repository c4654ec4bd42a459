#include <gtest/gtest.h>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/BreakList.h"

namespace qor {
namespace {

TEST(qvoiwUBreakList, DuePositionsOfTheBreaks) {
    TBreakList b(1000);
    b.Add(0x00EB, 100);
    b.Add(0x003C, 8224);
    EXPECT_EQ(1100, b.AcumSize());
    EXPECT_EQ(0x00EB, b.CurrentId());
    EXPECT_EQ(8224, b.CurrentSize());
    b.IncCurrent();
    EXPECT_EQ(9328, b.AcumSize());
    EXPECT_EQ(0x003C, b.CurrentId());
    EXPECT_THROW(b.CurrentSize(), EExcelException);
    b.AddToZeroPos(-1000);
    EXPECT_EQ(8328, b.AcumSize());
    b.IncCurrent();
    try {
        b.AcumSize();
        FAIL();
    } catch (const EExcelException& e) {
        EXPECT_EQ("Brivant: Logical Error", e.Message());
    }
    EXPECT_THROW(b.CurrentId(), EExcelException);
    EXPECT_THROW(TBreakList(0).AcumSize(), EExcelException);
}

// The way a writer uses it: measure the pieces first, then stream the data
// and put a record header wherever the stream reaches a break.
TEST(qvoiwUBreakList, WriterCutsOneLongRecordIntoContinueRecords) {
    TXlsMemoryStream out;
    const std::uint8_t lead[6] = {9, 9, 9, 9, 9, 9};
    out.WriteMem(lead, sizeof lead);
    const std::int32_t total = 20000, first = 8224;
    out.Write16(0x00EB);
    out.Write16(static_cast<std::uint16_t>(first));
    // Data bytes count from just behind the first header; the first break
    // lies one full record in, and each entry's size is the data before it.
    TBreakList plan(static_cast<std::int32_t>(out.Position()));
    plan.Add(xlr_CONTINUE, first);
    for (std::int32_t left = total - first; left > 0; left -= 8224)
        plan.Add(left > 8224 ? xlr_CONTINUE : 0, std::min(left, 8224));
    std::int32_t written = 0;
    while (written < total) {
        if (plan.CurrentPos() + 1 < static_cast<std::int32_t>(plan.Count()) && out.Position() == plan.AcumSize()) {
            out.Write16(static_cast<std::uint16_t>(plan.CurrentId()));
            out.Write16(static_cast<std::uint16_t>(plan.CurrentSize()));
            plan.IncCurrent();
        }
        const std::uint8_t b = static_cast<std::uint8_t>(written);
        out.WriteMem(&b, 1);
        ++written;
    }
    // Read it back as records: 0x00EB 8224, CONTINUE 8224, CONTINUE 3552.
    const auto& bytes = out.Bytes();
    std::size_t pos = sizeof lead;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> headers;
    std::int32_t value = 0;
    while (pos < bytes.size()) {
        const std::uint16_t id = GetWord(bytes.data(), pos), size = GetWord(bytes.data(), pos + 2);
        headers.push_back({id, size});
        for (std::size_t i = 0; i < size; ++i, ++value) ASSERT_EQ(static_cast<std::uint8_t>(value), bytes[pos + 4 + i]);
        pos += 4 + size;
    }
    EXPECT_EQ(total, value);
    EXPECT_EQ((std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x00EB, 8224}, {0x003C, 8224}, {0x003C, 3552}}),
              headers);
}

}  // namespace
}  // namespace qor
