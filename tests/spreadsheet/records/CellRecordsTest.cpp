/*
 * Checks how cell values turn into record bytes and back: compact RK numbers, full doubles,
 * booleans and error codes, and blanks. Single records are built from row, column and XF index,
 * changed through their setters and compared with the expected bytes or values. Run records go the
 * other way: they are split cell by cell into single records, which a row list joins again when it
 * saves. The RK and error code tests also expect a refused value to leave the stored one in place.
 */
#include "spreadsheet/records/CellRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "spreadsheet/records/RecordLists.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor::testxls {
namespace {

// The low two bits of an RK choose its form: bit 0 means the number was multiplied by 100, bit 1
// means a 30-bit signed integer instead of the top 30 bits of a double. The double form is
// preferred, so 123.45 becomes the double 12345 with bit 0 set. 1234567 needs more mantissa bits
// than that form keeps and is stored as 1234567 * 4 + 2 = 0x004B5A1E.
TEST(XlsRK, EncodingTable) {
    struct Case {
        double x;
        bool rk;
        std::uint32_t value;
    } cases[] = {
        {1, true, 0x3FF00000},
        {0.5, true, 0x3FE00000},
        {0.01, true, 0x3FF00001},
        {123.45, true, 0x40C81C81},
        {1234567, true, 0x004B5A1E},
        {12345.67, true, 0x004B5A1F},
        {536870911, true, 0x7FFFFFFE},
        {-536870911, true, 0x80000006},
        {0, true, 0x00000000},
        {-1, true, 0xBFF00000},
        {65536, true, 0x40F00000},
        {-123, true, 0xC05EC000},
        {-536870912, true, 0xC1C00000},
        {0.3, true, 0x403E0001},
        {-1234567, true, 0xFFB4A5E6},
        // 0.1 × 100 is exactly 10, and 10 / 100 reads back as 0.1.
        {0.1, true, 0x40240001},
        {1e9, false, 0},
        {536870912.5, false, 0},
        {-536870913, false, 0},
        {0.123456789, false, 0},
        {1.0 / 3, false, 0},
        // x × 100 rounds to a whole number that divides back to a different
        // double: storing it as RK would change the value.
        {26577.100000000002, false, 0},
        {6031.400000000001, false, 0},
        {std::numeric_limits<double>::infinity(), true, 0x7FF00000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        std::uint32_t rk = 0;
        ASSERT_EQ(EncodeRK(c.x, rk), c.rk);
        if (c.rk) {
            EXPECT_EQ(rk, c.value);
            // The comparison is exact, because an RK may stand in for a double only if it reads
            // back as the same one.
            EXPECT_EQ(DecodeRK(rk), c.x);
        }
    }
}

TEST(XlsRK, SetterRefusesNumbersWithoutRKForm) {
    auto r = TRKRecord::CreateFromData(0, 0, 15);
    r->SetAsNumber(123.45);
    EXPECT_EQ(r->RK(), 0x40C81C81u);
    // 1e9 is above the integer limit of 536870911 and its double has bits set below the top 30, so
    // neither form fits, with or without the factor 100.
    ExpectExcelError([&] { r->SetAsNumber(1e9); }, "Invalid cell value: \"1000000000\"");
    EXPECT_EQ(r->RK(), 0x40C81C81u);  // unchanged
    r->SetValue(Variant(7));
    EXPECT_EQ(r->GetValue(), Variant(7.0));
    // Text fails in the variant conversion, before the RK check, hence the other exception type.
    EXPECT_THROW(r->SetValue(Variant("seven")), EVariantError);
}

TEST(XlsNumber, StoresTheDouble) {
    auto n = TNumberRecord::CreateFromData(3, 4, 21);
    n->SetValue(Variant(1e9));
    // The value follows row, column and XF as eight little-endian bytes; 1e9 is
    // 0x41CDCD6500000000.
    EXPECT_EQ(n->DataBytes(), Cat({Le16(3), Le16(4), Le16(21), {0, 0, 0, 0, 0x65, 0xCD, 0xCD, 0x41}}));
    EXPECT_EQ(n->GetValue().AsDouble(), 1e9);
    n->SetAsNumber(-0.0);
    // -0.0 compares equal to 0.0, so the sign bit has to be tested directly.
    EXPECT_TRUE(std::signbit(n->AsNumber()));
}

TEST(XlsBoolErr, ValuesAndErrorTexts) {
    auto b = TBoolErrRecord::CreateFromData(0, 0, 15);
    struct Case {
        std::uint8_t code;
        const char* text;
    } codes[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
                 {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};
    for (const auto& c : codes) {
        b->SetValue(Variant(c.text));
        // Byte 6 holds the error code or the boolean, and byte 7 tells which: 1 for an error, 0
        // for a boolean.
        EXPECT_EQ(b->Data()[6], c.code);
        EXPECT_EQ(b->Data()[7], 1);
        EXPECT_EQ(b->GetValue(), Variant(c.text));
    }
    // Error texts are matched with case, so the lower-case spelling is refused.
    ExpectExcelError([&] { b->SetValue(Variant("#n/a")); }, "Invalid cell error code: \"#n/a\"");
    EXPECT_EQ(b->ErrorText(), u"#N/A");  // unchanged
    b->SetValue(Variant(true));
    EXPECT_EQ(b->GetValue(), Variant(true));
    EXPECT_EQ(b->Data()[7], 0);
    ExpectExcelError([&] { b->SetValue(Variant(2.5)); }, "Invalid cell value: \"2.5\"");
    ExpectExcelError([&] { b->SetValue(Null()); }, "Invalid cell value: \"\"");
    b->Data()[6] = 0x99;
    b->Data()[7] = 1;
    EXPECT_EQ(b->GetValue(), Variant("#NULL!"));  // an unknown code
}

TEST(XlsBlank, HasNoValue) {
    auto b = TBlankRecord::CreateFromData(1, 2, 30);
    EXPECT_TRUE(b->GetValue().IsEmpty());
    // Setting a value on a blank neither throws nor changes its six data bytes.
    b->SetValue(Variant(5));
    EXPECT_EQ(b->DataBytes(), Cat({Le16(1), Le16(2), Le16(30)}));
}

TEST(XlsMulRecords, SplitIntoSingleCells) {
    // A run holds the row, the first column, one XF and RK pair per cell and the last column. Here
    // columns 3 to 6 carry XF 15 to 18.
    TMulRKRecord mulrk(0x00BD, Cat({Le16(9), Le16(3), Le16(15), Le32(0x3FF00000), Le16(16), Le32(0x004B5A1E), Le16(17),
                                    Le32(0x3FF00001), Le16(18), Le32(0x40000000), Le16(6)}));
    std::vector<std::unique_ptr<TCellRecord>> cells;
    while (!mulrk.Eof()) cells.push_back(mulrk.ExtractOneRecord());
    ASSERT_EQ(cells.size(), 4u);
    const double values[] = {1, 1234567, 0.01, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ClassOf(cells[i]), typeid(TRKRecord));
        EXPECT_EQ(cells[i]->Row(), 9);
        EXPECT_EQ(cells[i]->Column(), 3 + i);
        EXPECT_EQ(cells[i]->XF(), 15 + i);
        EXPECT_EQ(cells[i]->GetValue().AsDouble(), values[i]);
    }
    ExpectExcelError([&] { mulrk.ExtractOneRecord(); }, "Error reading record");

    TMulBlankRecord mulblank(0x00BE, Cat({Le16(2), Le16(0), Le16(20), Le16(21), Le16(22), Le16(2)}));
    std::vector<std::uint16_t> xfs;
    while (!mulblank.Eof()) {
        auto c = mulblank.ExtractOneRecord();
        EXPECT_EQ(ClassOf(c), typeid(TBlankRecord));
        // The XF is pushed after this check, so the size of the list is still the column expected
        // next.
        EXPECT_EQ(c->Column(), xfs.size());
        xfs.push_back(c->XF());
    }
    EXPECT_EQ(xfs, (std::vector<std::uint16_t>{20, 21, 22}));

    // A run reaching past the last column of a sheet is a broken file.
    TMulBlankRecord past(0x00BE, Cat({Le16(2), Le16(255), Le16(20), Le16(21), Le16(256)}));
    // Column 255 is the last valid one and is still extracted; the next cell would be column 256.
    past.ExtractOneRecord();
    ExpectExcelError([&] { past.ExtractOneRecord(); }, "Error reading Excel records. File invalid");
}

// MULRK and MULBLANK runs read from a file, split into cells, kept in a row
// list and written again give the same bytes.
TEST(XlsMulRecords, RoundTripThroughARowList) {
    // The blanks in columns 0 and 1 and the RK numbers in 2 to 4 and 10 to 11 form runs. The gaps
    // at 5 and 7 and the full double in column 9 keep the other cells single.
    const Bytes row = Cat({
        Rec(0x00BE, Cat({Le16(7), Le16(0), Le16(20), Le16(21), Le16(1)})),
        Rec(0x00BD, Cat({Le16(7), Le16(2), Le16(15), Le32(0x3FF00000), Le16(15), Le32(0x40C81C81), Le16(15),
                         Le32(0x004B5A1F), Le16(4)})),
        Rec(0x0201, Cat({Le16(7), Le16(6), Le16(15)})),
        Rec(0x027E, Cat({Le16(7), Le16(8), Le16(15), Le32(0x3FE00000)})),
        Rec(0x0203, Cat({Le16(7), Le16(9), Le16(15), Le32(0), Le32(0x41CDCD65)})),
        Rec(0x00BD, Cat({Le16(7), Le16(10), Le16(15), Le32(0x3FF00000), Le16(15), Le32(0x3FF00000), Le16(11)})),
        Rec(0x000A, {}),
    });
    auto records = LoadAll(row);
    TCellRecordList cells;
    for (auto& r : records) {
        if (auto* mul = dynamic_cast<TMultipleValueRecord*>(r.get())) {
            while (!mul->Eof()) cells.Add(mul->ExtractOneRecord());
        } else if (dynamic_cast<TCellRecord*>(r.get())) {
            // Ownership moves to the list; release is reached only after the cast test has
            // succeeded, so no record is lost.
            cells.Add(std::unique_ptr<TCellRecord>(static_cast<TCellRecord*>(r.release())));
        }
    }
    ASSERT_EQ(cells.Count(), 10u);
    // The closing 0x000A record is a bare four-byte header and not a cell, so it is cut off.
    const Bytes expected(row.begin(), row.end() - 4);
    EXPECT_EQ(Written([&](TXlsStream& s) { cells.SaveToStream(s); }), expected);
    EXPECT_EQ(cells.TotalSize(), static_cast<std::int64_t>(expected.size()));
}

TEST(XlsMulRecords, CellsOfUnusualSizeAreWrittenAlone) {
    TCellRecordList row;
    row.Add(TBlankRecord::CreateFromData(0, 0, 15));
    // The two extra bytes have no place in a run. Three plain blanks would join into 16 bytes, but
    // this one forces three records of 10, 12 and 10 bytes.
    row.Add(std::make_unique<TBlankRecord>(0x0201, Cat({Le16(0), Le16(1), Le16(15), {9, 9}})));
    row.Add(TBlankRecord::CreateFromData(0, 2, 15));
    const Bytes written = Written([&](TXlsStream& s) { row.SaveToStream(s); });
    EXPECT_EQ(written.size(), 10u + 12u + 10u);
    EXPECT_EQ(row.TotalSize(), 32);
}

}  // namespace
}  // namespace qor::testxls
