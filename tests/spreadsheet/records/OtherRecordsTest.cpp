/*
 * Builds setting records of workbooks and sheets from raw little-endian bytes, changes them
 * through their setters, and compares the result with expected bytes or values read back. Data too
 * short for a record's fields must fail at creation with a message naming the record id, while
 * zoom and outline levels outside their range are pulled to the nearest limit. Several cases pin
 * down flags whose stored bit means the opposite of the getter. The tests share no state, so each
 * can run alone; the byte builders and the error check come from the shared test helpers.
 */
#include "spreadsheet/records/OtherRecords.h"

#include <gtest/gtest.h>

#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor::testxls {
namespace {

TEST(XlsSettingRecords, BOFVersionAndType) {
    // The version word comes first, then the type word, then 12 more bytes. Version 0x0600 is
    // accepted, while 0x0500 below is refused in the constructor.
    TBOFRecord ok(0x0809, Cat({Le16(0x0600), Le16(0x0010), Bytes(12, 0)}));
    EXPECT_EQ(ok.BOFType(), xlb_Worksheet);
    ExpectExcelError(
        [] {
            TBOFRecord(0x0809, Cat({Le16(0x0500), Le16(0x0010), Bytes(12, 0)}));
        },
        "Template file is saved with an invalid Excel version");
}

TEST(XlsSettingRecords, RecordsShorterThanTheirFieldsFail) {
    // Pairs a record id with a size too small for it. For 0x023E the limit is exact: 9 bytes fail
    // here, and the 10-byte record at the end of this test loads.
    struct Case {
        std::uint16_t id;
        std::size_t size;
    } cases[] = {{0x0809, 3}, {0x003D, 15}, {0x023E, 9},  {0x00A0, 3}, {0x0041, 8},  {0x0080, 7}, {0x0055, 1},
                 {0x0225, 3}, {0x0026, 7},  {0x00A1, 33}, {0x004D, 1}, {0x0200, 13}, {0x00FC, 7}, {0x0081, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ExpectExcelError([&] { CreateRecordOfId(c.id, Bytes(c.size, 0)); }, "Record with ID 0x" +
                                                                                [&] {
                                                                                    char b[8];
                                                                                    // The id appears in lower-case hex without leading
                                                                                    // zeros, so 0x003D gives "Record with ID 0x3d is
                                                                                    // invalid".
                                                                                    std::snprintf(b, sizeof b, "%x",
                                                                                                  c.id);
                                                                                    return std::string(b);
                                                                                }() +
                                                                                " is invalid");
    }
    // A chart sheet's short WINDOW2 loads; its zoom reads 100.
    TWindow2Record chart(0x023E, Bytes(10, 0));
    EXPECT_EQ(chart.SheetZoom(), 100);
    // The short form has no room for a zoom, so setting one must not make the record grow.
    chart.SetSheetZoom(50);
    EXPECT_EQ(chart.DataSize(), 10);
}

TEST(XlsSettingRecords, ZoomIsKeptWithinItsRange) {
    TWindow2Record w(0x023E, Bytes(18, 0));
    // Zoom is held between 10 and 400: 5 becomes 10, 1000 becomes 400, and 75 passes unchanged.
    for (auto [set, read] : {std::pair{5, 10}, {1000, 400}, {75, 75}}) {
        w.SetSheetZoom(set);
        EXPECT_EQ(w.SheetZoom(), read);
    }
    struct Scl {
        std::uint16_t num, den;
        std::int32_t zoom;
    } scl[] = {{3, 4, 75}, {1, 0, 100}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62}};
    for (const auto& c : scl) {
        TSCLRecord r(0x00A0, Cat({Le16(c.num), Le16(c.den)}));
        EXPECT_EQ(r.Zoom(), c.zoom) << c.num << "/" << c.den;
    }
    // The limit also holds on creation: 1000 is stored as 400 over 100.
    auto r = TSCLRecord::CreateFromData(1000);
    EXPECT_EQ(r->DataBytes(), Cat({Le16(400), Le16(100)}));
}

TEST(XlsSettingRecords, Window2SelectionAndCopy) {
    TWindow2Record w(0x023E, Bytes(18, 0));
    // Selecting sets two bits together, 0x0600. A copy must clear both, so that copying a sheet
    // does not leave two selected; the grid line bit 0x0002 is kept.
    w.SetSelected(true);
    EXPECT_EQ(w.Options(), 0x0600);
    w.SetShowGridLines(true);
    auto copy = w.CopyTo();
    EXPECT_FALSE(static_cast<TWindow2Record&>(*copy).Selected());
    EXPECT_EQ(static_cast<TWindow2Record&>(*copy).Options(), 0x0002);
    EXPECT_TRUE(w.Selected());

    // The 0xFF fill shows which bytes are touched: the three words at offsets 10 to 15 are
    // written, and the bytes around them stay as they were.
    TWindow1Record w1(0x003D, Bytes(18, 0xFF));
    w1.SetActiveSheet(3);
    EXPECT_EQ(w1.DataBytes(), Cat({Bytes(10, 0xFF), Le16(3), Le16(0), Le16(1), Bytes(2, 0xFF)}));
}

TEST(XlsSettingRecords, SetupPrinterFieldsWhileNotValid) {
    TSetupRec rec;
    rec.PaperSize = 9;
    rec.Scale = 55;
    rec.Copies = 4;
    // With this bit set the printer fields count as not valid. The getters then return defaults,
    // such as scale 100 and one copy, although 55 and 4 are stored.
    rec.GrBit = 0x04;
    rec.HeaderMargin = 0.5;
    TSetupRecord s(0x00A1, Bytes(34, 0));
    s.SetValue(rec);
    EXPECT_EQ(s.Scale(), 100);
    EXPECT_EQ(s.PrintCopies(), 1);
    EXPECT_EQ(s.PrintPaperSize(), 0);
    EXPECT_EQ(s.PrintXResolution(), 100);
    // Setting the scale also clears the not-valid bit, so the stored paper size 9 and copies 4
    // become visible.
    s.SetScale(75);
    EXPECT_EQ(s.Scale(), 75);
    EXPECT_EQ(s.PrintPaperSize(), 9);
    EXPECT_EQ(s.PrintCopies(), 4);
    EXPECT_EQ(s.HeaderMargin(), 0.5);
    // Just the low byte of the options is kept, so 0x1234 reads back as 0x34.
    s.SetPrintOptions(0x1234);
    EXPECT_EQ(s.PrintOptions(), 0x34);

    TSetupRecord longer(0x00A1, Bytes(40, 0));
    // A record longer than 34 bytes can be built, but SetValue insists on the exact size. The
    // margin record below does the same with 9 bytes instead of 8.
    ExpectExcelError([&] { longer.SetValue(rec); }, "Error in Setup Record");
    TMarginRecord m(0x0026, Bytes(8, 0));
    m.SetValue(0.75);
    EXPECT_EQ(m.Value(), 0.75);
    TMarginRecord mlong(0x0026, Bytes(9, 0));
    ExpectExcelError([&] { mlong.SetValue(1); }, "Error in Margin Record");
}

TEST(XlsSettingRecords, GutsLevels) {
    TGutsRecord g(0x0080, Bytes(8, 0));
    struct Case {
        std::int32_t level;
        std::uint16_t width, stored;
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {1, 41, 2}, {3, 65, 4}, {7, 113, 8}, {9, 113, 8}};
    for (const auto& c : cases) {
        g.SetRowLevel(c.level);
        g.SetColLevel(c.level);
        EXPECT_EQ(g.DataBytes(), Cat({Le16(c.width), Le16(c.width), Le16(c.stored), Le16(c.stored)})) << c.level;
        EXPECT_EQ(g.RowLevel(), c.stored);
    }
    g.SetRecalcNeeded(true);
    EXPECT_TRUE(static_cast<TGutsRecord&>(*g.CopyTo()).RecalcNeeded());
}

TEST(XlsSettingRecords, FlagsAndOptions) {
    TWsBoolRecord ws(0x0081, Le16(0x04C1));
    // Clearing a bit that is already clear must leave the value alone; a setter that toggled it
    // would fail here.
    ws.SetFitToPage(false);  // already clear
    EXPECT_EQ(ws.Value(), 0x04C1);
    // Fit to page is bit 0x0100, so 0x04C1 becomes 0x05C1. Summary rows below detail is bit
    // 0x0040, and clearing it leaves 0x0581.
    ws.SetFitToPage(true);
    EXPECT_EQ(ws.Value(), 0x05C1);
    EXPECT_TRUE(ws.OutlineSummaryRowsBelowDetail());
    ws.SetOutlineSummaryRowsBelowDetail(false);
    EXPECT_EQ(ws.Value(), 0x0581);

    // The stored word is inverted here: 1 means not R1C1, and 0 means R1C1. The precision and
    // external link flags below are inverted too, while the 1904 flag is read directly.
    TRefModeRecord ref(0x000F, Le16(1));
    EXPECT_FALSE(ref.IsR1C1());
    ref.SetIsR1C1(true);
    EXPECT_EQ(ref.DataBytes(), Le16(0));
    TPrecisionRecord prec(0x000E, Le16(1));
    EXPECT_FALSE(prec.PrecisionAsDisplayed());
    T1904Record d1904(0x0022, Le16(1));
    EXPECT_TRUE(d1904.Is1904());
    TBookBoolRecord book(0x00DA, Le16(0));
    EXPECT_TRUE(book.SaveExternalLinkValues());
}

TEST(XlsSettingRecords, PrinterDataResizesTheRecord) {
    TPlsRecord pls(0x004D, Cat({Le16(0), Bytes(18, 7)}));
    TPrinterDriverSettings s;
    s.OperatingEnviroment = 1;
    s.Data = Bytes(10, 3);
    // The data is replaced as a whole: 20 bytes shrink to a 2-byte environment word plus 10 bytes
    // of settings.
    pls.SetPrinterData(s);
    EXPECT_EQ(pls.DataSize(), 12);
    EXPECT_EQ(pls.PrinterData().Data, s.Data);
    EXPECT_EQ(pls.PrinterData().OperatingEnviroment, 1);
    EXPECT_EQ(TPlsRecord::CreateFromData(s)->DataBytes(), pls.DataBytes());
}

TEST(XlsSettingRecords, ActivePaneFollowsTheSplits) {
    struct Case {
        std::uint16_t colSplit, rowSplit;
        std::uint8_t active, expected;
    } cases[] = {{5, 3, 0, 0}, {5, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 0, 3}, {0, 3, 1, 3},
                 {5, 0, 1, 1}, {5, 0, 2, 3}, {0, 3, 2, 2}, {0, 0, 3, 3}};
    for (const auto& c : cases) {
        TPaneRecord p(0x0041, Cat({Le16(c.colSplit), Le16(c.rowSplit), Le16(0), Le16(0), {c.active, 0}}));
        p.EnsureSelectedVisible();
        EXPECT_EQ(p.ActivePane(), c.expected) << int(c.colSplit) << "," << int(c.rowSplit) << "," << int(c.active);
    }
}

TEST(XlsSettingRecords, TextRecords) {
    // A header record without any data is valid and reads as empty text.
    TPageHeaderRecord h(0x0014, {});
    EXPECT_EQ(h.Text(), u"");
    h.SetText(u"&LPage &P \u20AC");
    EXPECT_EQ(h.Text(), u"&LPage &P \u20AC");
    // The euro sign does not fit in one byte, so all 11 characters take two. With the 2-byte
    // length and the flag byte that makes 25.
    EXPECT_EQ(h.DataSize(), 2 + 1 + 2 * 11);
    auto code = TCodeNameRecord::CreateNew(u"Sheet1");
    // Plain text is stored with flag 0 and one byte for each character.
    EXPECT_EQ(code->DataBytes(), Cat({Le16(6), {0}, {'S', 'h', 'e', 'e', 't', '1'}}));
    code->SetSheetName(u"ThisWorkbook");
    EXPECT_EQ(code->SheetName(), u"ThisWorkbook");
    EXPECT_EQ(TTXORecord::CreateFromData()->DataBytes(), Cat({Le16(0x0212), Bytes(16, 0)}));
    // The template record is a bare 4-byte header with no data, which is why its size is 4.
    EXPECT_EQ(Written([](TXlsStream& s) { TTemplateRecord::SaveNewRecord(s); }), Rec(0x0060, {}));
    EXPECT_EQ(TTemplateRecord::GetSize(true), 4);
}

TEST(XlsSettingRecords, DimensionsAndCounts) {
    TDimensionsRecord d(0x0200, Bytes(14, 0));
    // Rows are stored in 32 bits and columns in 16. Row 70000 would be cut if it were written as a
    // 16-bit word.
    d.SetDim({1, 70000, 2, 256, 0});
    EXPECT_EQ(d.DataBytes(), Cat({Le32(1), Le32(70000), Le16(2), Le16(256), Le16(0)}));
    EXPECT_EQ(d.Dim().LastRow, 70000u);
    TSSTRecord sst(0x00FC, Cat({Le32(10), Le32(4)}));
    // Count reads the second number, 4, and not the first, 10.
    EXPECT_EQ(sst.Count(), 4u);
    TObjRecord obj(0x005D, Cat({Le16(0x15), Le16(0x12), Le16(8), Le16(1)}));
    EXPECT_EQ(obj.CmoId(), 0x15);
    // The object id is the third word, after the type and the word 0x12.
    EXPECT_EQ(obj.ObjId(), 8);
}

}  // namespace
}  // namespace qor::testxls
