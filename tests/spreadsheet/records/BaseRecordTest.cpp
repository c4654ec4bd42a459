#include "spreadsheet/records/BaseRecord.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/formulas/FormulaRecords.h"
#include "spreadsheet/records/CellRecords.h"
#include "spreadsheet/records/ColumnInfo.h"
#include "spreadsheet/records/ConditionalFormats.h"
#include "spreadsheet/records/Formats.h"
#include "spreadsheet/records/HyperLinks.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/PageBreaks.h"
#include "spreadsheet/records/References.h"
#include "spreadsheet/records/SharedStrings.h"
#include "spreadsheet/records/WorkbookGlobals.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"

namespace qor::testxls {
namespace {

const Bytes kEOF = Rec(0x000A, {});

Bytes Filled(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

TEST(XlsRecordLoader, ContinueChainsRoundTripByteForByte) {
    // An unknown record with three CONTINUE records, an unknown id kept as it
    // is, and an SST with one CONTINUE, in that order.
    const Bytes stream =
        Cat({Rec(0x00C1, Filled(8224, 1)), Rec(0x003C, Filled(100, 2)), Rec(0x003C, {}), Rec(0x003C, Filled(1, 3)),
             Rec(0x00C2, {1, 2, 3}), Rec(0x00FC, Cat({Le32(1), Le32(1), Le16(3), {0}, {'a'}})),
             Rec(0x003C, {0, 'b', 'c'}), kEOF});
    auto records = LoadAll(stream);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(ClassOf(records[0]), typeid(TBaseRecord));
    EXPECT_EQ(records[0]->TotalSize(), 4 + 8224 + 4 + 100 + 4 + 1 + 4 + 0);
    EXPECT_EQ(records[0]->TotalSizeNoHeaders(), 8224 + 100 + 1);
    ASSERT_NE(records[0]->Continue(), nullptr);
    ASSERT_NE(records[0]->Continue()->Continue(), nullptr);
    ASSERT_NE(records[0]->Continue()->Continue()->Continue(), nullptr);
    EXPECT_EQ(records[0]->Continue()->Continue()->Continue()->Continue(), nullptr);
    EXPECT_EQ(records[1]->Id(), 0x00C2);
    EXPECT_EQ(ClassOf(records[2]), typeid(TSSTRecord));
    EXPECT_EQ(SaveAll(records), stream);
}

// Empty CONTINUE records at the end of a chain hold nothing and are not
// kept; CONTINUE records behind a formula, which always fits in its record,
// are dropped, and what follows them is the formula's as usual.
TEST(XlsRecordLoader, EmptyChainEndsAndRecordsBehindAFormulaAreDropped) {
    const Bytes empty = Rec(0x003C, {});
    const Bytes formula = Rec(0x0006, Bytes(22, 0));
    const Bytes str = Rec(0x0207, Cat({Le16(1), {0, 'x'}}));
    const Bytes array = Rec(0x0221, Bytes(14, 0));
    Bytes manyEmpty = Rec(0x00C1, {1, 2});
    for (int i = 0; i < 60000; ++i) manyEmpty.insert(manyEmpty.end(), empty.begin(), empty.end());
    struct Case {
        const char* name;
        Bytes stream;
        Bytes same;  // the stream that loads and saves the same
    } cases[] = {
        {"empty records ending a chain", Cat({Rec(0x00C1, {1, 2}), empty, empty, Rec(0x00C2, {3}), kEOF}),
         Cat({Rec(0x00C1, {1, 2}), Rec(0x00C2, {3}), kEOF})},
        {"empty records between data stay", Cat({Rec(0x00C1, {1}), empty, empty, Rec(0x003C, {5}), empty, kEOF}),
         Cat({Rec(0x00C1, {1}), empty, empty, Rec(0x003C, {5}), kEOF})},
        {"60,000 empty records", Cat({manyEmpty, kEOF}), Cat({Rec(0x00C1, {1, 2}), kEOF})},
        {"CONTINUE behind a formula, then its STRING", Cat({formula, Rec(0x003C, {1, 2, 3}), empty, str, kEOF}),
         Cat({formula, str, kEOF})},
        {"CONTINUE behind a formula, then its ARRAY", Cat({formula, Rec(0x003C, {1, 2, 3}), array, kEOF}),
         Cat({formula, array, kEOF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = LoadAll(c.stream);
        const auto expected = LoadAll(c.same);
        ASSERT_EQ(records.size(), expected.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]->Id(), expected[i]->Id()) << i;
            EXPECT_EQ(records[i]->TotalSize(), expected[i]->TotalSize()) << i;
        }
        EXPECT_EQ(SaveAll(records), SaveAll(expected));
    }
    // The chain left behind the formula is none, and the ARRAY is its own.
    const auto loaded = LoadAll(cases[4].stream);
    EXPECT_EQ(loaded[0]->Continue(), nullptr);
    ASSERT_NE(dynamic_cast<const TFormulaRecord*>(loaded[0].get()), nullptr);
    EXPECT_NE(static_cast<const TFormulaRecord&>(*loaded[0]).ArrayRecord(), nullptr);
}

TEST(XlsRecordLoader, StreamEndingInsideAHeaderEndsAsIfEOFWasRead) {
    for (const Bytes& tail : {Bytes{}, Bytes{0x0A}, Bytes{0x0A, 0x00, 0x00}}) {
        const Bytes stream = Cat({Rec(0x00C1, {9, 9}), tail});
        TXlsMemoryStream s(stream);
        TRecordHeader h;
        ReadRecordHeader(s, h);
        auto r = LoadRecord(s, h);
        EXPECT_EQ(r->Id(), 0x00C1);
        EXPECT_EQ(h.Id, 0x000A);
        EXPECT_EQ(h.Size, 0);
    }
}

TEST(XlsRecordLoader, RecordLongerThanTheStreamFails) {
    const Bytes stream = Cat({Le16(0x00C1), Le16(10), {1, 2, 3}});
    TXlsMemoryStream s(stream);
    TRecordHeader h;
    ReadRecordHeader(s, h);
    EXPECT_THROW(LoadRecord(s, h), EExcelException);
}

TEST(XlsRecordLoader, FollowerRules) {
    const Bytes number = Rec(0x0203, Bytes(14, 0));
    const Bytes formula = Rec(0x0006, Bytes(22, 0));
    const Bytes str = Rec(0x0207, Cat({Le16(1), {0, 'x'}}));
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<std::uint16_t> ids;  // the records the loader returns; empty: fails
    } cases[] = {
        {"STRING after FORMULA", Cat({formula, str, kEOF}), {0x0006, 0x0207, 0x000A}},
        {"SHRFMLA after FORMULA, then STRING",
         Cat({formula, Rec(0x04BC, Bytes(10, 0)), str, kEOF}),
         {0x0006, 0x04BC, 0x0207, 0x000A}},
        // The formula keeps the TABLE or ARRAY record that follows it.
        {"TABLE after FORMULA", Cat({formula, Rec(0x0236, Bytes(16, 0)), kEOF}), {0x0006, 0x000A}},
        {"ARRAY after FORMULA", Cat({formula, Rec(0x0221, Bytes(14, 0)), kEOF}), {0x0006, 0x000A}},
        // ...and the link its screen tip.
        {"HLINKTOOLTIP after HLINK",
         Cat({Rec(0x01B8, Bytes(32, 0)), Rec(0x0800, Bytes(10, 0)), kEOF}),
         {0x01B8, 0x000A}},
        {"STRING after NUMBER", Cat({number, str, kEOF}), {}},
        {"TABLE after NUMBER", Cat({number, Rec(0x0236, Bytes(16, 0)), kEOF}), {}},
        {"ARRAY after NUMBER", Cat({number, Rec(0x0221, Bytes(14, 0)), kEOF}), {}},
        {"HLINKTOOLTIP after NUMBER", Cat({number, Rec(0x0800, Bytes(10, 0)), kEOF}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.ids.empty()) {
            std::vector<std::uint16_t> ids;
            for (const auto& r : LoadAll(c.stream)) ids.push_back(r->Id());
            EXPECT_EQ(ids, c.ids);
        } else {
            ExpectExcelError([&] { LoadAll(c.stream); }, "Error reading Excel records. File invalid");
        }
    }
}

TEST(XlsRecordLoader, PasswordProtectedFilesAreRefused) {
    const Bytes stream =
        Cat({Rec(0x0809, Cat({Le16(0x0600), Le16(0x0005), Bytes(12, 0)})), Rec(0x002F, Bytes(54, 0)), kEOF});
    ExpectExcelError([&] { LoadAll(stream); }, "File is password protected");
}

TEST(XlsRecordLoader, IdTableMakesTheRecordClasses) {
    struct Case {
        std::uint16_t id;
        Bytes data;
        const std::type_info& type;
    } cases[] = {
        {0x0809, Cat({Le16(0x0600), Le16(0x10), Bytes(12, 0)}), typeid(TBOFRecord)},
        {0x000A, {}, typeid(TEOFRecord)},
        {0x0201, Bytes(6, 0), typeid(TBlankRecord)},
        {0x0203, Bytes(14, 0), typeid(TNumberRecord)},
        {0x0205, Bytes(8, 0), typeid(TBoolErrRecord)},
        {0x027E, Bytes(10, 0), typeid(TRKRecord)},
        {0x00BD, Bytes(18, 0), typeid(TMulRKRecord)},
        {0x00BE, Bytes(10, 0), typeid(TMulBlankRecord)},
        {0x00FD, Bytes(10, 0), typeid(TLabelSSTRecord)},
        {0x0204, Cat({Bytes(6, 0), Le16(0), {0}}), typeid(TLabelRecord)},
        {0x00D6, Cat({Bytes(6, 0), Le16(0), {0}, Le16(0)}), typeid(TRStringRecord)},
        {0x0208, Bytes(16, 0), typeid(TRowRecord)},
        {0x00E0, Bytes(20, 0), typeid(TXFRecord)},
        {0x0031, Cat({Bytes(14, 0), {0, 0}}), typeid(TFontRecord)},
        {0x041E, Cat({Le16(164), Le16(0), {0}}), typeid(TFormatRecord)},
        {0x0092, Cat({Le16(1), Le32(0)}), typeid(TPaletteRecord)},
        {0x0293, Bytes(4, 0), typeid(TStyleRecord)},
        {0x023E, Bytes(18, 0), typeid(TWindow2Record)},
        {0x0027, Bytes(8, 0), typeid(TMarginRecord)},
        {0x0084, Bytes(2, 0), typeid(TPrintCenteredRecord)},
        {0x00E5, Bytes(10, 0), typeid(TCellMergingRecord)},
        {0x00FF, Bytes(10, 0), typeid(TIgnoreRecord)},
        {0x020B, Bytes(16, 0), typeid(TIgnoreRecord)},
        {0x1060, Bytes(10, 0), typeid(TIgnoreRecord)},
        {0x00C1, Bytes(2, 0), typeid(TBaseRecord)},
        // The formula layer's classes.
        {0x0006, Bytes(22, 0), typeid(TFormulaRecord)},
        {0x0018, Bytes(15, 0), typeid(TNameRecord)},
        {0x04BC, Bytes(10, 0), typeid(TShrFmlaRecord)},
        {0x0221, Bytes(14, 0), typeid(TArrayRecord)},
        {0x0236, Bytes(16, 0), typeid(TTableRecord)},
        {0x0207, Cat({Le16(1), {0, 'x'}}), typeid(TStringRecord)},
        {0x0017, Le16(0), typeid(TExternSheetRecord)},
        {0x01B0, Bytes(12, 0), typeid(TCondFmtRecord)},
        {0x01B1, Bytes(6, 0), typeid(TCFRecord)},
        // The sheet lists' and the globals' classes.
        {0x0085, Cat({Le32(0), Le16(0), {1, 0, 'S'}}), typeid(TBoundSheetRecord)},
        {0x001A, Le16(0), typeid(TVPageBreakRecord)},
        {0x001B, Le16(0), typeid(THPageBreakRecord)},
        {0x007D, Bytes(12, 0), typeid(TColInfoRecord)},
        {0x01B8, Bytes(32, 0), typeid(THLinkRecord)},
        {0x0800, Bytes(10, 0), typeid(TScreenTipRecord)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto r = CreateRecordOfId(c.id, c.data);
        EXPECT_EQ(ClassOf(r), c.type);
        EXPECT_EQ(r->Id(), c.id);
    }
}

// The loader builds the plain cells in place at their usual size; they come
// out as the id table makes them, at any size, and write back byte for byte,
// a CONTINUE record behind one included.
TEST(XlsRecordLoader, PlainCellsLoadAsTheIdTableMakesThem) {
    const auto data = [](std::size_t n) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(0x31 + i);
        return b;
    };
    const std::pair<std::uint16_t, std::size_t> cases[] = {
        {0x00FD, 10}, {0x00FD, 12}, {0x027E, 10}, {0x027E, 11}, {0x0203, 14},
        {0x0203, 16}, {0x0201, 6},  {0x0201, 7},  {0x0205, 8},  {0x0205, 9},
    };
    for (const auto& [id, size] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << id << " " << std::dec << size);
        for (const bool continued : {false, true}) {
            const Bytes stream = Cat({Rec(id, data(size)), continued ? Rec(0x003C, {7, 8}) : Bytes(), Rec(0x000A, {})});
            const auto loaded = LoadAll(stream);
            ASSERT_EQ(loaded.size(), 2u);
            const auto made = CreateRecordOfId(id, data(size));
            EXPECT_EQ(ClassOf(loaded[0]), ClassOf(made));
            EXPECT_EQ(loaded[0]->DataBytes(), data(size));
            EXPECT_EQ(loaded[0]->Continue() != nullptr, continued);
            EXPECT_EQ(SaveAll(loaded), stream);
        }
    }
    // Other records are left to the general way, nothing read.
    TXlsMemoryStream s(Cat({Rec(0x0208, Bytes(16, 0)), Rec(0x000A, {})}));
    TRecordHeader h;
    ReadRecordHeader(s, h);
    EXPECT_EQ(LoadPlainCell(s, h), nullptr);
    EXPECT_EQ(s.ReadPosition(), 4u);
    // Too short still fails as before.
    ExpectExcelError(
        [] {
            LoadAll(Cat({Rec(0x00FD, Bytes(8, 0)), Rec(0x000A, {})}));
        },
        "Record with ID 0xfd is invalid");
}

TEST(XlsRecordLoader, DroppedRecordsWriteNothing) {
    for (std::uint16_t id : {0x00D7, 0x00ED, 0x00FF, 0x01C1, 0x020B, 0x1060}) {
        auto r = CreateRecordOfId(id, Bytes(8, 1));
        EXPECT_EQ(r->TotalSize(), 0);
        EXPECT_TRUE(Written([&](TXlsStream& s) { r->SaveToStream(s); }).empty());
    }
    // Another book's cached values (XCT, CRN) are kept as read.
    for (std::uint16_t id : {0x0059, 0x005A}) {
        auto r = CreateRecordOfId(id, Bytes(8, 1));
        EXPECT_EQ(r->TotalSize(), 12);
        EXPECT_EQ(Written([&](TXlsStream& s) { r->SaveToStream(s); }).size(), 12u);
    }
}

TEST(XlsRecordLoader, RowColumnRecordsShorterThanTheirFieldsFail) {
    ExpectExcelError([] { CreateRecordOfId(0x0208, Bytes(3, 0)); }, "Record with ID 0x208 is invalid");
    ExpectExcelError([] { CreateRecordOfId(0x0203, Bytes(13, 0)); }, "Record with ID 0x203 is invalid");
    ExpectExcelError([] { CreateRecordOfId(0x00FD, Bytes(5, 0)); }, "Record with ID 0xfd is invalid");
}

TEST(XlsBaseRecord, AddContinueTwiceFails) {
    TBaseRecord r(0x00C1, {1});
    r.AddContinue(std::make_unique<TContinueRecord>(Bytes{2}));
    ExpectExcelError([&] { r.AddContinue(std::make_unique<TContinueRecord>(Bytes{3})); },
                     "Trying to add more than one CONTINUE record to the same record");
}

// A record keeps its bytes in the object until they outgrow it or a
// CONTINUE record joins it, then in memory of its own: its data and what it
// writes are the same whichever way, through every change between them.
TEST(XlsBaseRecord, DataSurvivesMovesBetweenObjectAndHeap) {
    const Bytes small = Filled(10, 1), edge = Filled(TBaseRecord::InlineDataSize, 2),
                large = Filled(TBaseRecord::InlineDataSize + 1, 3), empty;
    struct Step {
        const char* What;
        Bytes Data;
        bool Continue;  // a CONTINUE record joins before the data is set
    } const steps[] = {{"small", small, false},         {"edge", edge, false},        {"large", large, false},
                       {"small again", small, false},   {"empty", empty, false},      {"small, chained", small, true},
                       {"large, chained", large, true}, {"edge, chained", edge, true}};
    for (const Step& first : steps)
        for (const Step& then : steps) {
            TBaseRecord r(0x00C1, first.Data);
            Bytes continued;
            if (first.Continue || then.Continue) {
                continued = Filled(3, 9);
                r.AddContinue(std::make_unique<TContinueRecord>(continued));
            }
            EXPECT_EQ(Bytes(r.Data(), r.Data() + r.DataSize()), first.Data) << first.What;
            r.SetData(then.Data);
            const std::string what = std::string(first.What) + " then " + then.What;
            ASSERT_EQ(r.DataSize(), then.Data.size()) << what;
            EXPECT_EQ(r.DataBytes(), then.Data) << what;
            Bytes expected = Rec(0x00C1, then.Data);
            if (!continued.empty()) expected = Cat({expected, Rec(0x003C, continued)});
            EXPECT_EQ(Written([&](TXlsStream& s) { r.SaveToStream(s); }), expected) << what;
            EXPECT_EQ(r.TotalSize(), static_cast<std::int64_t>(expected.size())) << what;
            const std::unique_ptr<TBaseRecord> copy = r.CopyTo();
            EXPECT_EQ(Written([&](TXlsStream& s) { copy->SaveToStream(s); }), expected) << what;
        }
}

TEST(XlsBaseRecord, CopyIsIndependentOfItsSource) {
    auto source = std::make_unique<TNumberRecord>(0x0203, Bytes(14, 0));
    source->SetAsNumber(2.5);
    source->AddContinue(std::make_unique<TContinueRecord>(Bytes{1, 2, 3}));
    const Bytes before = Written([&](TXlsStream& s) { source->SaveToStream(s); });

    std::unique_ptr<TBaseRecord> copy = source->CopyTo();
    EXPECT_EQ(ClassOf(copy), typeid(TNumberRecord));
    EXPECT_NE(copy->Continue(), source->Continue());
    source->Data()[6] = 0xEE;
    source->Continue()->Data()[0] = 0xEE;
    source.reset();
    EXPECT_EQ(Written([&](TXlsStream& s) { copy->SaveToStream(s); }), before);
    EXPECT_EQ(static_cast<TNumberRecord&>(*copy).AsNumber(), 2.5);
    EXPECT_EQ(TBaseRecord::CopyTo(nullptr), nullptr);
}

TEST(XlsBaseRecord, LongContinueChainIsFreedWithoutRecursion) {
    auto r = std::make_unique<TBaseRecord>(0x00C1, Bytes{});
    TBaseRecord* tail = r.get();
    for (int i = 0; i < 200000; ++i) {
        auto c = std::make_unique<TContinueRecord>(Bytes{});
        TBaseRecord* next = c.get();
        tail->AddContinue(std::move(c));
        tail = next;
    }
    EXPECT_EQ(r->TotalSize(), 4 + 4 * 200000);
    auto copy = r->CopyTo();
    r.reset();
    copy.reset();
}

TEST(XlsBaseRecord, ReadRecordMemWalksTheChain) {
    TBaseRecord r(0x00C1, {1, 2, 3});
    r.AddContinue(std::make_unique<TContinueRecord>(Bytes{4, 5}));
    const TBaseRecord* cur = &r;
    std::size_t pos = 1;
    std::uint8_t out[4] = {};
    ReadRecordMem(cur, pos, 4, out);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{2, 3, 4, 5}));
    EXPECT_EQ(cur, r.Continue());
    EXPECT_EQ(pos, 2u);
    ExpectExcelError([&] { ReadRecordMem(cur, pos, 1, nullptr); }, "Error reading record");

    cur = &r;
    pos = 4;  // beyond the record's end
    ExpectExcelError([&] { ReadRecordMem(cur, pos, 1, out); }, "Error reading record");
}

// A string of 300 8-bit characters split after 200 into a CONTINUE record
// whose option byte says 16-bit (or 8-bit) characters.
TEST(XlsBaseRecord, ReadRecordStrAcrossContinue) {
    for (const bool wideTail : {true, false}) {
        SCOPED_TRACE(wideTail);
        Bytes head(200), tail{static_cast<std::uint8_t>(wideTail ? 1 : 0)};
        for (int i = 0; i < 200; ++i) head[i] = static_cast<std::uint8_t>('a' + i % 26);
        for (int i = 0; i < 100; ++i) {
            tail.push_back(static_cast<std::uint8_t>('A' + i % 26));
            if (wideTail) tail.push_back(i == 50 ? 0x20 : 0);  // one character U+2041
        }
        TBaseRecord r(0x00C1, head);
        r.AddContinue(std::make_unique<TContinueRecord>(tail));
        const TBaseRecord* cur = &r;
        std::size_t pos = 0, read = 0;
        std::uint8_t segment = 0, options = 0;
        std::string shortChars;
        std::u16string wideChars;
        ReadRecordStr(cur, pos, shortChars, 300, read, segment, options, wideChars);
        EXPECT_EQ(read, 300u);
        EXPECT_EQ((options & 1) != 0, wideTail);
        if (wideTail) {
            EXPECT_EQ(wideChars[0], u'a');
            EXPECT_EQ(wideChars[199], static_cast<char16_t>('a' + 199 % 26));
            EXPECT_EQ(wideChars[250], static_cast<char16_t>(0x2000 + 'A' + 50 % 26));
        } else {
            EXPECT_EQ(shortChars.substr(198, 4),
                      std::string(1, 'a' + 198 % 26) + std::string(1, 'a' + 199 % 26) + "AB");
        }
    }
}

TEST(XlsRowColRecord, ArrangeMovesOnlyRecordsOfTheChangedSheet) {
    TSheetInfo same;
    same.InsSheet = 2;
    same.FormulaSheet = 2;
    TSheetInfo other = same;
    other.FormulaSheet = 1;

    TBlankRecord r(0x0201, TCellRecord::NewCellData(6, 10, 5, 15));
    r.ArrangeInsertRowsAndCols(10, 3, 6, 2, other);
    EXPECT_EQ(r.Row(), 10);
    r.ArrangeInsertRowsAndCols(10, 3, 6, 2, same);  // row moves, column is left of 6
    EXPECT_EQ(r.Row(), 13);
    EXPECT_EQ(r.Column(), 5);
    r.ArrangeInsertRowsAndCols(0, -13, 0, -5, same);
    EXPECT_EQ(r.Row(), 0);
    EXPECT_EQ(r.Column(), 0);

    // Moving beyond the sheet fails and leaves the record where it was.
    TBlankRecord edge(0x0201, TCellRecord::NewCellData(6, 65535, 255, 15));
    ExpectExcelError([&] { edge.ArrangeInsertRowsAndCols(0, 1, 300, 0, same); },
                     "Too many entries for this kind of record (65536 out of a maximum of 65535)");
    ExpectExcelError([&] { edge.ArrangeInsertRowsAndCols(70000, 0, 0, 1, same); },
                     "Too many entries for this kind of record (256 out of a maximum of 255)");
    EXPECT_EQ(edge.Row(), 65535);
    EXPECT_EQ(edge.Column(), 255);

    edge.ArrangeCopyRowsAndCols(-65535, -250);
    EXPECT_EQ(edge.Row(), 0);
    EXPECT_EQ(edge.Column(), 5);
}

}  // namespace
}  // namespace qor::testxls
