#include "spreadsheet/records/SharedStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/rtl/TextCodec.h"
#include "spreadsheet/records/OtherRecords.h"
#include "spreadsheet/records/RecordString.h"
#include "tests/spreadsheet/records/RecordsTestUtil.h"
#include "tests/testenv/Scratch.h"

namespace qor::testxls {
namespace {

Bytes SaveSST(TSST& sst) {
    TXlsMemoryStream s;
    sst.SaveToStream(s);
    EXPECT_EQ(static_cast<std::int64_t>(s.Bytes().size()), sst.TotalSize());
    return s.TakeBytes();
}

// Reads a written table back: the SST record (with its CONTINUE records) goes
// through the record loader into a new table whose entries all get one
// reference, in file order.
std::unique_ptr<TSST> Reload(const Bytes& written) {
    auto records = LoadAll(Cat({written, Rec(0x000A, {})}));
    auto sst = std::make_unique<TSST>();
    EXPECT_GE(records.size(), 2u);
    sst->Load(dynamic_cast<const TSSTRecord&>(*records.at(0)));
    for (std::size_t i = 0; i < sst->Count(); ++i) sst->AddRef(sst->EntryOffset(i));
    EXPECT_EQ(records.at(1)->Id(), 0x00FF);  // EXTSST, dropped on load
    return sst;
}

struct Record {
    std::uint16_t id;
    std::size_t offset;  // of the header in the stream
    Bytes data;
};
std::vector<Record> Split(const Bytes& b) {
    std::vector<Record> out;
    std::size_t p = 0;
    while (p + 4 <= b.size()) {
        const std::uint16_t size = GetWord(b.data(), p + 2);
        out.push_back({GetWord(b.data(), p), p, Bytes(b.begin() + p + 4, b.begin() + p + 4 + size)});
        p += 4 + size;
    }
    EXPECT_EQ(p, b.size());
    return out;
}

TEST(XlsSST, EmptyTable) {
    TSST sst;
    EXPECT_EQ(SaveSST(sst), Cat({Rec(0x00FC, Cat({Le32(0), Le32(0)})), Rec(0x00FF, Le16(8))}));
}

TEST(XlsSST, ExtSSTBucketsPointAtTheirStrings) {
    for (const auto& [n, perBucket, buckets] : {std::tuple{1000, 8, 125}, {2000, 16, 125}, {9, 8, 2}}) {
        SCOPED_TRACE(n);
        TSST sst;
        for (int i = 0; i < n; ++i)
            sst.AddString(u"text number " + std::u16string(static_cast<std::size_t>(i % 50), u'x') +
                          (i % 3 ? u"" : u"\u0416") + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                          std::u16string(1, static_cast<char16_t>(u'A' + i / 10 % 26)) +
                          std::u16string(1, static_cast<char16_t>(u'a' + i / 260)));
        ASSERT_EQ(sst.Count(), static_cast<std::size_t>(n));
        const Bytes b = SaveSST(sst);
        const auto records = Split(b);
        const Record& ext = records.back();
        ASSERT_EQ(ext.id, 0x00FF);
        EXPECT_EQ(GetWord(ext.data.data(), 0), perBucket);
        ASSERT_EQ(ext.data.size(), 2u + 8u * buckets);
        for (int k = 0; k < buckets; ++k) {
            const std::uint32_t pos = GetCardinal(ext.data.data(), 2 + 8 * k);
            const std::uint16_t ofs = GetWord(ext.data.data(), 2 + 8 * k + 4);
            // The string there is entry k * perBucket.
            const std::u16string expected = sst.EntryText(sst.EntryOffset(static_cast<std::size_t>(k * perBucket)));
            ASSERT_LT(pos + 2u, b.size());
            EXPECT_EQ(GetWord(b.data(), pos), expected.size());
            const auto rec =
                std::find_if(records.rbegin(), records.rend(), [&](const Record& r) { return r.offset <= pos; });
            EXPECT_EQ(pos - rec->offset, ofs);
        }
        // And the whole table reads back equal.
        auto back = Reload(b);
        ASSERT_EQ(back->Count(), sst.Count());
        for (std::size_t i = 0; i < sst.Count(); ++i)
            ASSERT_EQ(back->EntryText(back->EntryOffset(i)), sst.EntryText(sst.EntryOffset(i)));
        EXPECT_EQ(SaveSST(*back), b);
    }
}

// A 16-bit string whose first 5,000 characters are below 256: the first
// segment goes 8-bit, the record closes although room is left, and the rest
// continues 16-bit behind option byte 1.
TEST(XlsSST, WideStringIsWrittenEightBitWhereASegmentAllows) {
    std::u16string text(5000, u'a');
    text += std::u16string(1000, u'\u0416');
    TSST sst;
    sst.AddString(text);
    const auto records = Split(SaveSST(sst));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, 0x00FC);
    EXPECT_EQ(records[0].data.size(), 8u + 3u + 5000u);
    EXPECT_EQ(records[0].data[8 + 2], 0x00);  // the string's own option byte: 8-bit
    EXPECT_EQ(records[1].id, 0x003C);
    EXPECT_EQ(records[1].data.size(), 1u + 2000u);
    EXPECT_EQ(records[1].data[0], 0x01);
    EXPECT_EQ(GetWord(records[1].data.data(), 1), 0x0416);
    auto back = Reload(SaveSST(sst));
    EXPECT_EQ(back->EntryText(back->EntryOffset(0)), text);
}

TEST(XlsSST, StringHeaderNearTheRecordEndStartsANewRecord) {
    TSST sst;
    sst.AddString(std::u16string(8193, u'q'));  // leaves 20 bytes of room
    sst.AddString(std::u16string(8200, u'z'));  // a longer entry sorts after it
    const auto records = Split(SaveSST(sst));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].data.size(), 8u + 3u + 8193u);
    // No option byte of the CONTINUE record's own: the string header is first.
    EXPECT_EQ(records[1].data.size(), 3u + 8200u);
    EXPECT_EQ(Bytes(records[1].data.begin(), records[1].data.begin() + 4), (Bytes{0x08, 0x20, 0, 'z'}));
}

// Characters outside the 16-bit plane (emoji) crossing CONTINUE records: no
// record ends between the two halves of a pair, whatever the string's
// parity at the boundary.
TEST(XlsSST, SurrogatePairsAreNeverSplitBetweenRecords) {
    std::u16string emoji;
    for (int i = 0; i < 4200; ++i) emoji += i % 2 ? u"\U0001F600" : u"\U0001F4A9";
    for (const std::u16string& lead : {std::u16string(), std::u16string(u"x"), std::u16string(u"yz")}) {
        SCOPED_TRACE(lead.size());
        TSST sst;
        sst.AddString(lead + emoji);
        const Bytes b = SaveSST(sst);
        const auto records = Split(b);
        ASSERT_GE(records.size(), 4u);  // SST, two CONTINUE records, EXTSST
        for (std::size_t i = 0; i + 2 < records.size(); ++i) {
            const Bytes& d = records[i].data;
            const std::uint16_t last = GetWord(d.data(), d.size() - 2);
            EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << "record " << i << " ends inside a pair";
            // Each continued segment starts with its option byte, then a whole pair.
            const std::uint16_t first = GetWord(records[i + 1].data.data(), 1);
            EXPECT_FALSE(first >= 0xDC00 && first <= 0xDFFF) << "record " << i + 1 << " starts inside a pair";
        }
        auto back = Reload(b);
        EXPECT_EQ(back->EntryText(back->EntryOffset(0)), lead + emoji);
        EXPECT_EQ(SaveSST(*back), b);
    }
}

TEST(XlsSST, FormattingRunsSplitOnlyBetweenRuns) {
    TRTFRunList runs;
    for (std::uint16_t i = 0; i < 3000; ++i) runs.push_back({i, static_cast<std::uint16_t>(i % 7)});
    TSST sst;
    sst.AddString(u"ab", runs);
    const Bytes b = SaveSST(sst);
    const auto records = Split(b);
    ASSERT_EQ(records.size(), 3u);
    // 8 + count, options, run count and "ab" = 15 bytes, then 8,208 bytes of runs.
    EXPECT_EQ(records[0].data.size(), 15u + 8208u);
    EXPECT_EQ(records[1].data.size(), 12000u - 8208u);
    auto back = Reload(b);
    const TRichString r = back->EntryRichString(back->EntryOffset(0));
    EXPECT_EQ(r.Value, u"ab");
    EXPECT_EQ(r.RTFRuns, runs);
    EXPECT_EQ(SaveSST(*back), b);
}

// A string with formatting runs and phonetic (far-east) data, both crossing
// CONTINUE records, read from a table another writer split differently.
TEST(XlsSST, RichAndPhoneticStringsCrossingContinueRoundTrip) {
    std::u16string text;
    for (int i = 0; i < 6000; ++i) text += static_cast<char16_t>(i % 2 ? 0x3042 + i % 80 : 'a' + i % 26);
    Bytes farEast(9000);
    for (std::size_t i = 0; i < farEast.size(); ++i) farEast[i] = static_cast<std::uint8_t>(i * 13);
    // The first 4,000 characters in the SST record, the rest 16-bit in a
    // CONTINUE record together with the runs, the far-east block split once more.
    Bytes first = Cat({Le32(2), Le32(2), Le16(6000), {0x0D}, Le16(2), Le32(9000)});
    for (int i = 0; i < 4000; ++i) {
        const Bytes c = Le16(text[i]);
        first.insert(first.end(), c.begin(), c.end());
    }
    Bytes second{0x01};
    for (int i = 4000; i < 6000; ++i) {
        const Bytes c = Le16(text[i]);
        second.insert(second.end(), c.begin(), c.end());
    }
    second = Cat({second, Le16(0), Le16(1), Le16(3000), Le16(2), Bytes(farEast.begin(), farEast.begin() + 1000)});
    const Bytes third = Cat({Bytes(farEast.begin() + 1000, farEast.end()), Le16(1), {0}, {'z'}});
    const Bytes file = Cat({Rec(0x00FC, first), Rec(0x003C, second), Rec(0x003C, third), Rec(0x000A, {})});

    auto records = LoadAll(file);
    TSST sst;
    sst.Load(dynamic_cast<const TSSTRecord&>(*records[0]));
    ASSERT_EQ(sst.Count(), 2u);
    const TRichString r = sst.EntryRichString(sst.EntryOffset(0));
    EXPECT_EQ(r.Value, text);
    EXPECT_EQ(r.RTFRuns, (TRTFRunList{{0, 1}, {3000, 2}}));
    EXPECT_EQ(sst.EntryText(sst.EntryOffset(1)), u"z");
    for (std::size_t i = 0; i < 2; ++i) sst.AddRef(sst.EntryOffset(i));

    // Our writer splits it its own way; reading that back gives the same
    // entries byte for byte, and writing again gives the same file.
    const Bytes once = SaveSST(sst);
    auto back = Reload(once);
    ASSERT_EQ(back->Count(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::int32_t a = sst.EntryOffset(i), b = back->EntryOffset(i);
        ASSERT_EQ(sst.EntrySize(a), back->EntrySize(b));
        EXPECT_EQ(Bytes(sst.GetEntry(a) + SSTEntryHeaderSize, sst.GetEntry(a) + sst.EntrySize(a)),
                  Bytes(back->GetEntry(b) + SSTEntryHeaderSize, back->GetEntry(b) + back->EntrySize(b)));
    }
    EXPECT_EQ(SaveSST(*back), once);
    // The phonetic block itself survived.
    const TBaseRecord* cur = nullptr;
    auto again = LoadAll(Cat({once, Rec(0x000A, {})}));
    cur = again[0].get();
    std::size_t pos = 8;
    const TExcelString s(2, cur, pos);
    EXPECT_EQ(s.FarEastData(), farEast);
}

// Where the SST record and its CONTINUE records break off within the strings
// they declare, the strings before stay whole, the broken one keeps what was
// there and nothing after it is read; the damage is noted for the cells.
TEST(XlsSST, DamagedTableKeepsWhatIsThere) {
    const Bytes two = Cat({Le32(2), Le32(2)});
    struct Case {
        const char* what;
        Bytes records;  // the SST record and its CONTINUE records
        std::vector<std::u16string> texts;
        bool damaged;
        std::uint32_t at;
        bool cut;
        std::uint8_t lastOptions;  // of the last entry read
        TRTFRunList lastRuns;
    };
    const std::vector<Case> cases = {
        {"declares fewer than it holds",
         Rec(0x00FC, Cat({Le32(1), Le32(1), Le16(1), {0, 'a'}, Le16(1), {0, 'b'}})),
         {u"a"},
         false,
         0,
         false,
         0,
         {}},
        {"ends before a string",
         Rec(0x00FC, Cat({Le32(3), Le32(3), Le16(1), {0, 'a'}, Le16(2), {0, 'b', 'c'}})),
         {u"a", u"bc"},
         true,
         2,
         false,
         0,
         {}},
        {"declares strings, holds none", Rec(0x00FC, Cat({Le32(0), Le32(1761)})), {}, true, 0, false, 0, {}},
        {"a count without its option byte",
         Rec(0x00FC, Cat({two, Le16(1), {0, 'a'}, Le16(4)})),
         {u"a"},
         true,
         1,
         false,
         0,
         {}},
        {"8-bit characters end", Rec(0x00FC, Cat({two, Le16(5), {0, 'a', 'b'}})), {u"ab"}, true, 0, true, 0, {}},
        {"characters go on 16-bit in a CONTINUE record, then end",
         Cat({Rec(0x00FC, Cat({two, Le16(1), {0, 'x'}, Le16(6), {0, 'a', 'b'}})),
              Rec(0x003C, {1, 'c', 0, 0x16, 0x04})}),
         {u"x", u"abc\u0416"},
         true,
         1,
         true,
         xls_str_Wide,
         {}},
        {"a 16-bit character split between records",
         Cat({Rec(0x00FC, Cat({two, Le16(3), {xls_str_Wide, 'a', 0, 'b'}})),
              Rec(0x003C, Cat({{1, 0, 'c', 0}, Le16(1), {0, 'z'}}))}),
         {u"a"},
         true,
         0,
         true,
         xls_str_Wide,
         {}},
        {"runs cut",
         Rec(0x00FC, Cat({two, Le16(2), {xls_str_RichText}, Le16(2), {'a', 'b'}, Le16(0), Le16(5), {1}})),
         {u"ab"},
         true,
         0,
         true,
         0,
         {}},
        {"far-east block cut",
         Rec(0x00FC, Cat({two,
                          Le16(2),
                          {xls_str_RichText | xls_str_FarEast},
                          Le16(1),
                          Le32(6),
                          {'a', 'b'},
                          Le16(0),
                          Le16(5),
                          {1, 2, 3}})),
         {u"ab"},
         true,
         0,
         true,
         xls_str_RichText,
         {{0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto records = LoadAll(Cat({c.records, Rec(0x000A, {})}));
        TSST sst;
        sst.Load(dynamic_cast<const TSSTRecord&>(*records.at(0)));
        ASSERT_EQ(sst.Count(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(sst.EntryText(sst.EntryOffset(i)), c.texts[i]);
        const TSSTDamage& d = sst.Damage();
        EXPECT_EQ(d.Damaged, c.damaged);
        if (c.damaged) {
            EXPECT_EQ(d.At, c.at);
            EXPECT_EQ(d.Cut, c.cut);
            EXPECT_EQ(d.Declared, GetCardinal(records.at(0)->Data(), 4));
        }
        if (c.texts.empty()) continue;
        const std::int32_t last = sst.EntryOffset(c.texts.size() - 1);
        EXPECT_EQ(sst.GetEntry(last)[SSTEntryHeaderSize + 2], c.lastOptions);
        EXPECT_EQ(sst.EntryRuns(last), c.lastRuns);
        // What was kept is a table like any other: it saves and reads back.
        for (std::size_t i = 0; i < sst.Count(); ++i) sst.AddRef(sst.EntryOffset(i));
        auto back = Reload(SaveSST(sst));
        ASSERT_EQ(back->Count(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(back->EntryText(back->EntryOffset(i)), c.texts[i]);
            EXPECT_EQ(back->EntryRuns(back->EntryOffset(i)), sst.EntryRuns(sst.EntryOffset(i)));
        }
        EXPECT_FALSE(back->Damage().Damaged);
    }
}

// Cells that use the strings before the damage (and the cut one) read them;
// a cell that needs a string the table lost refuses the load, naming the
// damage and the cell.
TEST(XlsSST, CellsPastTheDamageNameIt) {
    const auto label = [](std::uint16_t row, std::uint16_t col, std::uint32_t index) {
        return TLabelSSTRecord(0x00FD, Cat({Le16(row), Le16(col), Le16(15), Le32(index)}));
    };
    auto cutRecords = LoadAll(
        Cat({Rec(0x00FC, Cat({Le32(9), Le32(5), Le16(1), {0, 'a'}, Le16(4), {0, 'b', 'c'}})), Rec(0x000A, {})}));
    TSST cut;
    cut.Load(dynamic_cast<const TSSTRecord&>(*cutRecords.at(0)));
    TLabelSSTRecord before = label(0, 0, 0), broken = label(1, 0, 1);
    before.AttachToSST(&cut);
    broken.AttachToSST(&cut);
    EXPECT_EQ(before.AsString(), u"a");
    EXPECT_EQ(broken.AsString(), u"bc");
    TLabelSSTRecord beyond = label(2, 1, 4);
    ExpectExcelError([&] { beyond.AttachToSST(&cut); },
                     "The shared string table is damaged: its SST record and CONTINUE records break off within string "
                     "index 1 (of 5 declared); the text cell at row 3, column 2 uses string index 4");

    TSST missing;
    missing.Load(TSSTRecord(0x00FC, Cat({Le32(3), Le32(3), Le16(1), {0, 'a'}})));
    TLabelSSTRecord next = label(0, 7, 1);
    ExpectExcelError([&] { next.AttachToSST(&missing); },
                     "The shared string table is damaged: its SST record and CONTINUE records end before string "
                     "index 1 (of 3 declared); the text cell at row 1, column 8 uses string index 1");

    // A whole table: an index past it is as invalid as ever.
    TSST whole;
    whole.Load(TSSTRecord(0x00FC, Cat({Le32(1), Le32(1), Le16(1), {0, 'a'}})));
    TLabelSSTRecord past = label(0, 0, 1);
    ExpectExcelError([&] { past.AttachToSST(&whole); }, "Error reading Excel records. File invalid");
}

// A whole workbook whose table breaks off: it opens while its cells use the
// strings that are there, and is refused, naming the file, the damage and
// the cell, when one needs a string the table lost.
TEST(XlsSST, AWorkbookWhoseTableBreaksOff) {
    TXLSFile f;
    f.NewFile(1);
    f.SetCellValue(1, 1, Variant(std::string("first")));
    f.SetCellValue(2, 1, Variant(std::string("second")));
    const Bytes saved = f.SaveToBytes();
    // The table as written: both texts, in entry order (the shorter first).
    const Bytes first = {0, 'f', 'i', 'r', 's', 't'}, second = {0, 's', 'e', 'c', 'o', 'n', 'd'};
    const Bytes table = Cat({Le16(0x00FC), Le16(25), Le32(2), Le32(2), Le16(5), first, Le16(6), second});
    const auto at = std::search(saved.begin(), saved.end(), table.begin(), table.end());
    ASSERT_NE(at, saved.end());
    const std::size_t sst = static_cast<std::size_t>(at - saved.begin());
    // Offsets in the table: 8 the unique count, 12 and 20 the two counts.
    const auto patched = [&](std::size_t offset, std::uint16_t value) {
        Bytes b = saved;
        SetWord(b.data(), sst + offset, value);
        return b;
    };
    const test::ScratchFolder scratch("qor-sst");
    struct Case {
        const char* what;
        Bytes file;
        std::string second;  // cell A2, or empty for a refusal
    };
    const std::vector<Case> cases = {
        {"declares a third string", patched(8, 3), "second"},
        {"the last string is one character short", patched(20, 7), "second"},
        {"the first string runs over the second", patched(12, 40), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch.File("damaged.xls");
        WriteFile(path, c.file);
        TXLSFile g;
        if (c.second.empty()) {
            ExpectExcelError([&] { g.OpenFile(path); },
                             "The shared string table is damaged: its SST record and CONTINUE records break off within "
                             "string index 0 (of 2 declared); the text cell at row 2, column 1 uses string index 1 "
                             "(file \"" +
                                 path + "\")");
            continue;
        }
        g.OpenFile(path);
        EXPECT_EQ(VarToStr(g.GetCellValue(1, 1)), "first");
        EXPECT_EQ(VarToStr(g.GetCellValue(2, 1)), c.second);
        const auto again = Reopen(g);
        EXPECT_EQ(VarToStr(again->GetCellValue(2, 1)), c.second);
    }
}

// A text given as 8-bit characters makes the entry its UTF-16 form makes,
// so either finds the other's; entries read back as UTF-8 and runs as the
// UTF-16 text and the rich string give them.
TEST(XlsSST, EightBitTextsAndUtf8Reading) {
    const std::string latin1 = "caf\xE9 \xFF";
    const std::u16string latin1Wide = u"caf\u00e9 \u00ff";
    struct Case {
        std::string chars;
        std::u16string wide;
    } eightBit[] = {{"", u""}, {"a", u"a"}, {"text number 4999", u"text number 4999"}, {latin1, latin1Wide}};
    TSST sst;
    for (const auto& c : eightBit) {
        const std::int32_t e = sst.AddEntry8(c.chars);
        EXPECT_EQ(sst.AddEntry(c.wide), e);
        EXPECT_EQ(sst.AddEntry8(c.chars), e);
        EXPECT_EQ(sst.RefCount(e), 3u);
        EXPECT_EQ(sst.EntryText(e), c.wide);
        EXPECT_EQ(sst.EntryUtf8(e), Utf16ToUtf8(c.wide));
        EXPECT_TRUE(sst.EntryRuns(e).empty());
    }
    EXPECT_EQ(sst.EntryUtf8(sst.AddEntry8(latin1)), "caf\xC3\xA9 \xC3\xBF");

    // Wide and rich entries, and a lone surrogate, as the UTF-16 conversion gives them.
    const std::u16string wide[] = {u"\u20ac 5", std::u16string{u'a', 0xD800, u'b'}, u"caf\u00e9"};
    const TRTFRunList runs{{0, 1}, {2, 5}};
    for (const auto& w : wide) {
        for (const TRTFRunList& r : {TRTFRunList{}, runs}) {
            const std::int32_t e = sst.AddEntry(w, r);
            EXPECT_EQ(sst.EntryUtf8(e), Utf16ToUtf8(w));
            EXPECT_EQ(sst.EntryRuns(e), r);
            EXPECT_EQ(sst.EntryRichString(e).RTFRuns, r);
        }
    }

    // The same limit as for UTF-16 texts; a text at it is taken.
    ExpectExcelError([&] { sst.AddEntry8(std::string(0x10000, 'x')); }, "Invalid String record");
    const std::int32_t longest = sst.AddEntry8(std::string(0xFFFF, 'x'));
    EXPECT_EQ(sst.AddEntry(std::u16string(0xFFFF, u'x')), longest);

    // Written and read back, every entry is there once.
    const std::size_t count = sst.Count();
    const auto back = Reload(SaveSST(sst));
    ASSERT_EQ(back->Count(), count);
    EXPECT_EQ(back->AddEntry8("text number 4999"), back->AddEntry(u"text number 4999"));
    EXPECT_EQ(back->Count(), count);
}

TEST(XlsSST, EntryOrderAndDuplicates) {
    TSST sst;
    EXPECT_EQ(sst.AddString(u"abcd"), 0u);
    EXPECT_EQ(sst.AddString(u"abc"), 0u);  // shorter entries sort first
    EXPECT_EQ(sst.AddString(u"abcd"), 1u);
    EXPECT_EQ(sst.AddString(u"abc", {{0, 5}}), 2u);  // runs make another entry
    EXPECT_EQ(sst.Count(), 3u);
    EXPECT_EQ(sst.RefCount(sst.EntryOffset(1)), 2u);
    EXPECT_EQ(sst.EntryText(sst.EntryOffset(0)), u"abc");
}

// Texts already in the table are found again after a load (a text the file
// holds twice is found as its first copy), after unreferenced entries were
// dropped, and after a broken load was undone; a dropped text comes back as a
// new entry.
TEST(XlsSST, TextsAreFoundAgainAfterLoadsAndCleanups) {
    TSST sst;
    TSSTRecord rec(0x00FC, Cat({Le32(3), Le32(3), Le16(1), {0}, {'a'}, Le16(2), {0}, {'b', 'c'}, Le16(1), {0}, {'a'}}));
    sst.Load(rec);
    ASSERT_EQ(sst.Count(), 3u);
    const std::int32_t firstA = sst.EntryOffset(0), secondA = sst.EntryOffset(2), bc = sst.EntryOffset(1);
    EXPECT_EQ(sst.AddEntry(u"a"), firstA);
    EXPECT_EQ(sst.AddEntry(u"bc"), bc);
    EXPECT_EQ(sst.RefCount(firstA), 1u);
    EXPECT_EQ(sst.RefCount(secondA), 0u);
    sst.AddRef(secondA);
    sst.Release(firstA);
    sst.FixRefs();  // drops the first "a": the second one is found from now on
    ASSERT_EQ(sst.Count(), 2u);
    EXPECT_EQ(sst.AddEntry(u"a"), secondA);
    EXPECT_EQ(sst.RefCount(secondA), 2u);

    // A table that breaks off keeps the text it holds, found like any other.
    sst.Load(TSSTRecord(0x00FC, Cat({Le32(2), Le32(2), Le16(1), {0}, {'z'}})));
    EXPECT_TRUE(sst.Damage().Damaged);
    ASSERT_EQ(sst.Count(), 3u);
    const std::int32_t z = sst.AddEntry(u"z");
    EXPECT_EQ(z, sst.EntryOffset(2));
    EXPECT_EQ(sst.Count(), 3u);
    EXPECT_EQ(sst.RefCount(z), 1u);

    sst.Release(bc);
    sst.FixRefs();
    const std::int32_t bcAgain = sst.AddEntry(u"bc");
    EXPECT_NE(bcAgain, bc);
    EXPECT_EQ(sst.EntryText(bcAgain), u"bc");
    EXPECT_EQ(sst.AddEntry(u"bc", {{0, 1}}), sst.AddEntry(u"bc", {{0, 1}}));  // rich texts have their own entry
    EXPECT_EQ(sst.Count(), 4u);
    const auto back = Reload(SaveSST(sst));
    EXPECT_EQ(back->Count(), 4u);
}

// The bytes an entry is ordered by: count, option byte and characters.
Bytes EntryKey(const std::u16string& text) {
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    Bytes key = Cat({Le16(static_cast<std::uint16_t>(text.size())), {static_cast<std::uint8_t>(wide ? 1 : 0)}});
    for (const char16_t c : text) {
        key.push_back(static_cast<std::uint8_t>(c));
        if (wide) key.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return key;
}

// Entry order: shorter entries first, then by their bytes.
bool EntryLess(const std::u16string& a, const std::u16string& b) {
    const Bytes ka = EntryKey(a), kb = EntryKey(b);
    return ka.size() != kb.size() ? ka.size() < kb.size() : ka < kb;
}

// The table is written in entry order whatever order the texts came in, and
// a position asked for in between is the one the text has in that order
// among the texts added so far.
TEST(XlsSST, TextsAreWrittenInEntryOrderWhateverOrderTheyCameIn) {
    std::vector<std::u16string> sorted;
    for (int i = 0; i < 3000; ++i) {
        std::u16string t = u"t" + std::u16string(static_cast<std::size_t>(i % 7), u'x');
        for (const char ch : std::to_string(i * 7919 % 3001)) t += static_cast<char16_t>(ch);
        if (i % 5 == 0) t += u'\u0416';
        sorted.push_back(t);
    }
    std::sort(sorted.begin(), sorted.end(), EntryLess);
    std::vector<std::u16string> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

    const auto build = [](const std::vector<std::u16string>& order, bool askPositions) {
        auto sst = std::make_unique<TSST>();
        std::vector<std::u16string> added;
        for (const std::u16string& t : order) {
            if (!askPositions) {
                sst->AddEntry(t);
                continue;
            }
            const auto at = std::lower_bound(added.begin(), added.end(), t, EntryLess);
            const std::size_t expected = static_cast<std::size_t>(at - added.begin());
            added.insert(at, t);
            EXPECT_EQ(sst->AddString(t), expected);
        }
        return sst;
    };
    const Bytes inOrder = SaveSST(*build(sorted, false));
    std::vector<std::u16string> reversed(sorted.rbegin(), sorted.rend());
    for (const auto& [order, ask] : {std::pair{&reversed, false}, {&shuffled, false}, {&shuffled, true}}) {
        auto sst = build(*order, ask);
        ASSERT_EQ(sst->Count(), sorted.size());
        for (std::size_t i = 0; i < sorted.size(); i += 97) EXPECT_EQ(sst->EntryText(sst->EntryOffset(i)), sorted[i]);
        EXPECT_EQ(SaveSST(*sst), inOrder);
    }
}

// The written size is walked again after any change that can alter it.
TEST(XlsSST, WrittenSizeFollowsEveryChange) {
    TSST sst;
    sst.AddString(u"one");
    const std::int64_t small = sst.TotalSize();
    sst.AddString(std::u16string(9000, u'z'));  // splits into a CONTINUE record
    EXPECT_GT(sst.TotalSize(), small + 9000);
    SaveSST(sst);  // checks the size against the bytes
    sst.Release(sst.EntryOffset(1));
    ExpectExcelError([&] { sst.TotalSize(); }, "Refs should be >0");
    sst.FixRefs();
    EXPECT_EQ(sst.TotalSize(), small);
    // A table read from a file, then added to.
    auto back = Reload(SaveSST(sst));
    EXPECT_EQ(back->TotalSize(), small);
    back->AddString(u"two");
    SaveSST(*back);
    back->Sort();
    SaveSST(*back);
    back->Clear();
    EXPECT_EQ(SaveSST(*back), SaveSST(*std::make_unique<TSST>()));
}

// Saving lets the text index go; texts are still found afterwards, the same
// way as in a table never saved in between, and a text a loaded table held
// twice is still found as its first copy.
TEST(XlsSST, TextsAreFoundAgainAfterASave) {
    TSST saved, unsaved;
    std::vector<std::int32_t> first;
    for (int i = 0; i < 500; ++i) {
        const std::u16string t = u"text " + std::u16string(static_cast<std::size_t>(i % 9), u'-') +
                                 static_cast<char16_t>(u'A' + i % 26) + static_cast<char16_t>(u'a' + i / 26);
        first.push_back(saved.AddEntry(t));
        unsaved.AddEntry(t);
    }
    SaveSST(saved);
    saved.ReserveEntries(10);
    for (int i = 0; i < 500; i += 7) {
        const std::u16string again = saved.EntryText(first[static_cast<std::size_t>(i)]);
        EXPECT_EQ(saved.AddEntry(again), first[static_cast<std::size_t>(i)]);
        EXPECT_EQ(saved.RefCount(first[static_cast<std::size_t>(i)]), 2u);
        unsaved.AddEntry(again);
    }
    SaveSST(saved);
    for (const std::u16string t : {u"new one", u"text A", u"\u0416 wide"}) {
        saved.AddEntry(t);
        unsaved.AddEntry(t);
    }
    EXPECT_EQ(SaveSST(saved), SaveSST(unsaved));

    TSST twins;
    twins.Load(
        TSSTRecord(0x00FC, Cat({Le32(3), Le32(3), Le16(1), {0}, {'a'}, Le16(1), {0}, {'b'}, Le16(1), {0}, {'a'}})));
    const std::int32_t firstA = twins.EntryOffset(0);
    for (std::size_t i = 0; i < twins.Count(); ++i) twins.AddRef(twins.EntryOffset(i));
    twins.Sort();
    SaveSST(twins);
    EXPECT_EQ(twins.AddEntry(u"a"), firstA);
    EXPECT_EQ(twins.RefCount(firstA), 2u);
}

// Many distinct texts, each found again by its text, before and after the
// unreferenced ones were dropped.
TEST(XlsSST, ManyDistinctTextsAreFoundAgain) {
    constexpr int n = 120000;
    const auto text = [](int i) {
        return u"value " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
               std::u16string(static_cast<std::size_t>(i % 3), u'\u0416') +
               std::u16string(1, static_cast<char16_t>(0x100 + i / 26));
    };
    TSST sst;
    sst.ReserveEntries(n / 4);  // a hint: more may come
    std::vector<std::int32_t> first(n);
    for (int i = 0; i < n; ++i) first[static_cast<std::size_t>(i)] = sst.AddEntry(text(i));
    int mismatches = 0;
    for (int i = 0; i < n; ++i) mismatches += sst.AddEntry(text(i)) != first[static_cast<std::size_t>(i)];
    EXPECT_EQ(mismatches, 0);
    ASSERT_EQ(sst.Count(), static_cast<std::size_t>(n));
    for (int i = 1; i < n; i += 2) {
        sst.Release(first[static_cast<std::size_t>(i)]);
        sst.Release(first[static_cast<std::size_t>(i)]);
    }
    sst.FixRefs();
    ASSERT_EQ(sst.Count(), static_cast<std::size_t>(n / 2));
    for (int i = 0; i < n; ++i) {
        const std::int32_t again = sst.AddEntry(text(i));
        if (i % 2 == 0) {
            ASSERT_EQ(again, first[static_cast<std::size_t>(i)]) << i;
            ASSERT_EQ(sst.RefCount(again), 3u);
        } else {
            ASSERT_NE(again, first[static_cast<std::size_t>(i)]) << i;
            ASSERT_EQ(sst.EntryText(again), text(i));
        }
    }
    EXPECT_EQ(sst.Count(), static_cast<std::size_t>(n));
}

TEST(XlsSST, ManyCellsSharingOneTextKeepTheirCount) {
    TSST sst;
    std::vector<std::unique_ptr<TLabelSSTRecord>> cells;
    constexpr int n = 70000;
    for (int i = 0; i < n; ++i) {
        cells.push_back(TLabelSSTRecord::CreateFromData(static_cast<std::uint16_t>(i), 0, 15, &sst));
        cells.back()->SetAsString(u"shared");
    }
    ASSERT_EQ(sst.Count(), 1u);
    EXPECT_EQ(sst.RefCount(sst.EntryOffset(0)), static_cast<std::uint32_t>(n));
    sst.FixRefs();
    ASSERT_EQ(sst.Count(), 1u);
    const auto records = Split(SaveSST(sst));
    EXPECT_EQ(GetCardinal(records[0].data.data(), 0), static_cast<std::uint32_t>(n));  // total references
    EXPECT_EQ(cells[n - 1]->AsString(), u"shared");
    cells.clear();
    EXPECT_EQ(sst.RefCount(sst.EntryOffset(0)), 0u);
    sst.FixRefs();
    EXPECT_EQ(sst.Count(), 0u);
}

TEST(XlsSST, UnreferencedEntriesCannotBeSaved) {
    TSST sst;
    const std::int32_t e = sst.EntryOffset(sst.AddString(u"gone"));
    sst.Release(e);
    ExpectExcelError([&] { SaveSST(sst); }, "Refs should be >0");
    sst.FixRefs();
    EXPECT_EQ(sst.Count(), 0u);
}

TEST(XlsLabelSST, TextCellsShareEntries) {
    TSST sst;
    auto a = TLabelSSTRecord::CreateFromData(1, 2, 17, &sst);
    a->SetAsString(u"one");
    a->SetAsString(u"one");  // the same text again keeps its entry
    ASSERT_EQ(sst.Count(), 1u);
    EXPECT_EQ(sst.RefCount(a->SSTEntry()), 1u);
    {
        auto copy = a->CopyTo();
        EXPECT_EQ(sst.RefCount(a->SSTEntry()), 2u);
        EXPECT_EQ(static_cast<TLabelSSTRecord&>(*copy).AsString(), u"one");
    }
    EXPECT_EQ(sst.RefCount(a->SSTEntry()), 1u);
    const std::int32_t old = a->SSTEntry();
    a->SetAsRichString({u"two \u0416", {{0, 6}, {2, 7}}});
    EXPECT_EQ(sst.RefCount(old), 0u);
    EXPECT_EQ(a->AsRichString().RTFRuns, (TRTFRunList{{0, 6}, {2, 7}}));
    EXPECT_EQ(a->AsString(), u"two \u0416");
    EXPECT_EQ(a->AsRTF(), u"");

    auto b = TLabelSSTRecord::CreateFromData(3, 4, 15, &sst);
    b->SetAsString(u"aaa");
    sst.FixRefs();
    const Bytes table = SaveSST(sst);  // sets each entry's index
    EXPECT_EQ(Written([&](TXlsStream& s) { a->SaveToStream(s); }),
              Rec(0x00FD, Cat({Le16(1), Le16(2), Le16(17), Le32(sst.WrittenIndex(a->SSTEntry()))})));
    EXPECT_EQ(a->TotalSize(), 14);

    // Loaded records attach by index.
    auto back = Reload(table);
    TLabelSSTRecord loaded(0x00FD, Cat({Le16(0), Le16(0), Le16(15), Le32(1)}));
    loaded.AttachToSST(back.get());
    EXPECT_EQ(loaded.AsString(), sst.EntryText(sst.EntryOffset(1)));
    EXPECT_EQ(back->RefCount(loaded.SSTEntry()), 2u);
    // A loaded record longer than usual keeps its extra bytes and its chain.
    TLabelSSTRecord odd(0x00FD, Cat({Le16(0), Le16(0), Le16(15), Le32(0), {7, 7}}));
    odd.AddContinue(std::make_unique<TContinueRecord>(Bytes{9}));
    odd.AttachToSST(back.get());
    back->FixRefs();
    SaveSST(*back);
    const Bytes oddWritten = Written([&](TXlsStream& s) { odd.SaveToStream(s); });
    EXPECT_EQ(oddWritten,
              Cat({Rec(0x00FD, Cat({Le16(0), Le16(0), Le16(15), Le32(back->WrittenIndex(odd.SSTEntry())), {7, 7}})),
                   Rec(0x003C, {9})}));
    EXPECT_EQ(odd.TotalSize(), static_cast<std::int64_t>(oddWritten.size()));
    TLabelSSTRecord bad(0x00FD, Cat({Le16(0), Le16(0), Le16(15), Le32(2)}));
    ExpectExcelError([&] { bad.AttachToSST(back.get()); }, "Error reading Excel records. File invalid");
}

TEST(XlsLabelRecords, LabelAndRStringReadInPlace) {
    TLabelRecord label(0x0204, Cat({Le16(0), Le16(0), Le16(15), Le16(3), {0}, {'a', 'b'}}));
    label.AddContinue(std::make_unique<TContinueRecord>(Bytes{1, 0x16, 0x04}));
    EXPECT_EQ(label.AsString(), u"ab\u0416");

    TRStringRecord rs(0x00D6, Cat({Le16(0), Le16(0), Le16(15), Le16(2), {0}, {'h', 'i'}, Le16(2), Le16(0), Le16(4)}));
    rs.AddContinue(std::make_unique<TContinueRecord>(Cat({Le16(1), Le16(5)})));
    const TRichString r = rs.AsRichString();
    EXPECT_EQ(r.Value, u"hi");
    EXPECT_EQ(r.RTFRuns, (TRTFRunList{{0, 4}, {1, 5}}));
    TRStringRecord cut(0x00D6, Cat({Le16(0), Le16(0), Le16(15), Le16(2), {0}, {'h', 'i'}, Le16(2), Le16(0)}));
    ExpectExcelError([&] { cut.AsRichString(); }, "Error reading record");
}

}  // namespace
}  // namespace qor::testxls
