/*
 * Checks how TOle2File reads the streams of a compound document and writes a new document with one
 * stream replaced. The sources are documents built in memory from entry lists, the resource
 * template and files of the fuzz corpus; outputs are opened again with a new TOle2File. A rewrite
 * runs in a fixed order: open the source, PrepareForWrite, WriteMem, then Close or the destructor,
 * and only then is the output complete. Where the layout itself matters, the tests read or change
 * header fields, FAT entries and directory entries at their byte offsets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/Resources.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/spreadsheet/storage/CompoundDocumentTestDoc.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

using testdoc::Entry;
using testdoc::Pattern;
using Bytes = std::vector<std::uint8_t>;

// The document starts where the stream stands when the TOle2File is constructed, so the position
// is set first; at is the number of bytes in front of the document.
Bytes ReadStream(const Bytes& doc, std::u16string_view name, std::int64_t at = 0) {
    TOle2MemoryStream s(doc);
    s.SetPosition(at);
    TOle2File f(s);
    f.SelectStream(name);
    return f.ReadAll();
}

// Copies doc with the stream name replaced by data and the storages in deletes left out. Close has
// to come before TakeBytes, since it finishes the document in out.
Bytes Rewrite(const Bytes& doc, std::u16string_view name, const Bytes& data,
              const std::vector<std::u16string>& deletes = {}) {
    TOle2MemoryStream in(doc), out;
    TOle2File f(in);
    f.PrepareForWrite(out, name, deletes);
    f.WriteMem(data.data(), data.size());
    f.Close();
    return out.TakeBytes();
}

// Only EExcelException is turned into text; an exception of another kind leaves the function and
// fails the test. The text for no error is not empty, so it can stand in a table of expected
// messages.
std::string ExcelErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EExcelException& e) {
        return e.Message();
    }
    return "(no error)";
}

// A document like one another program writes: storages, small streams in
// the mini stream, big streams, a workbook.
std::vector<Entry> ForeignEntries() {
    // Each entry is name, type (1 storage, 2 stream), parent and contents. Parents count directory
    // entries, where the root is 0, so they are one more than the index in this list: dir is
    // element 5 here but entry 6 in the directory, and its parent 5 is Code. The sizes lie on both
    // sides of the 4096-byte limit below which a stream goes to the mini stream: exactly 4096
    // bytes use ordinary sectors, 700 do not.
    return {
        {u"Workbook", 2, 0, Pattern(9000, 1)},
        {u"\x05SummaryInformation", 2, 0, Pattern(300, 2)},
        {u"\x05"
         u"DocumentSummaryInformation",
         2, 0, Pattern(4096, 3)},
        {u"_MACROS", 1, 0, {}},
        {u"Code", 1, 4, {}},
        {u"dir", 2, 5, Pattern(700, 4)},
        {u"Module1", 2, 5, Pattern(5000, 5)},
        {u"PROJECT", 2, 4, Pattern(64, 6)},
        {u"DataStore", 1, 0, {}},
        {u"Item", 2, 9, Pattern(1, 7)},
        {u"Empty", 2, 0, {}},
    };
}

TEST(qvoiwUOle2Impl, ReadsEveryStreamOfAForeignDocument) {
    const auto entries = ForeignEntries();
    // Shifts 9 and 12 stand for sectors of 512 and 4096 bytes. Storages have no contents to read
    // and are passed over.
    for (unsigned shift : {9u, 12u}) {
        const Bytes doc = testdoc::Build(entries, shift);
        for (const Entry& e : entries) {
            if (e.type == 2) {
                EXPECT_EQ(e.data, ReadStream(doc, e.name)) << Utf16ToUtf8(e.name) << " shift " << shift;
            }
        }
    }
    // Sequential reading across sector and mini-sector boundaries.
    const Bytes doc = testdoc::Build(entries);
    TOle2MemoryStream s(doc);
    TOle2File f(s);
    f.SelectStream(u"dir");
    Bytes part(100);
    f.ReadMem(part.data(), 60);
    f.ReadMem(part.data() + 60, 40);
    EXPECT_EQ(Bytes(entries[5].data.begin(), entries[5].data.begin() + 100), part);
    EXPECT_EQ(100, f.Position());
    EXPECT_EQ(700, f.Length());
    // From position 100 of 700, 599 bytes more lead to 699, while 600 lead exactly to the end,
    // which already counts.
    EXPECT_FALSE(f.NextEof(599));
    EXPECT_TRUE(f.NextEof(600));
    // SeekForward takes a position in the stream, not a distance: from 100 it goes to 698. Two
    // bytes are left there, so reading 3 reports 1 missing, and a seek to 10 would go back and is
    // refused.
    f.SeekForward(698);
    EXPECT_EQ("End of stream reached with 1 bytes left to read", ExcelErrorOf([&] { f.ReadMem(part.data(), 3); }));
    EXPECT_EQ("Brivant can't read the properties of this file.", ExcelErrorOf([&] { f.SeekForward(10); }));
    // Names compare without regard to case, as other readers compare them.
    f.SelectStream(u"DIR");
    EXPECT_EQ(700, f.Length());
    EXPECT_EQ("The file \"\" is invalid", ExcelErrorOf([&] { f.SelectStream(u"dirs"); }));
    EXPECT_EQ("The file \"\" is invalid", ExcelErrorOf([&] { f.SelectStream(u"Code"); }));  // a storage
}

TEST(qvoiwUOle2Impl, RewriteKeepsEveryOtherStreamByteForByte) {
    const auto entries = ForeignEntries();
    for (unsigned shift : {9u, 12u}) {
        const Bytes doc = testdoc::Build(entries, shift);
        // The sizes cover an empty stream, one under the 4096-byte limit, the limit, one byte over
        // it and many sectors. 3000 bytes come back as 4096, the last 1096 of them zero.
        for (std::size_t newSize :
             {std::size_t(0), std::size_t(3000), std::size_t(4096), std::size_t(4097), std::size_t(20000)}) {
            const Bytes data = Pattern(newSize, 99);
            const Bytes out = Rewrite(doc, u"Workbook", data);
            Bytes expect = data;
            if (expect.size() < 4096) expect.resize(4096, 0);  // a rewritten stream is never small
            EXPECT_EQ(expect, ReadStream(out, u"Workbook")) << newSize;
            for (const Entry& e : entries) {
                if (e.type == 2 && e.name != u"Workbook") {
                    EXPECT_EQ(e.data, ReadStream(out, e.name)) << Utf16ToUtf8(e.name);
                }
            }
            // The output is a whole number of sectors.
            EXPECT_EQ(0u, out.size() % (1u << shift));
        }
    }
    // A small stream may be the replaced one; it moves out of the mini stream.
    const Bytes doc = testdoc::Build(entries);
    const Bytes out = Rewrite(doc, u"dir", Pattern(5000, 8));
    EXPECT_EQ(Pattern(5000, 8), ReadStream(out, u"dir"));
    EXPECT_EQ(entries[1].data, ReadStream(out, u"\x05SummaryInformation"));
    EXPECT_EQ(entries[0].data, ReadStream(out, u"Workbook"));
}

TEST(qvoiwUOle2Impl, SavingThroughTheEmptyWorkbook) {
    const std::string_view res = ResourceBytes("ZUDORORIDODAZEROZO");
    const Bytes tmpl(res.begin(), res.end());
    // 13824 bytes are the header and 26 sectors of 512. The sector numbers below hold for a
    // template of this size and layout.
    ASSERT_EQ(13824u, tmpl.size());
    const Bytes out = Rewrite(tmpl, u"Workbook", Pattern(3000, 5));
    // The result has 27 sectors: the summary streams start at 0 and 8, the directory is 16,
    // Workbook takes 17 to 24 for its 4096 bytes, 25 is the free sector and 26 the FAT. With the
    // header that is 28 * 512 = 14336.
    ASSERT_EQ(14336u, out.size());
    TOle2MemoryStream s(out);
    TOle2File f(s);
    const auto e = f.Entries();
    EXPECT_EQ(ENDOFCHAIN, e[0].SectStart);  // no mini stream
    EXPECT_EQ(17u, e[1].SectStart);         // Workbook
    EXPECT_EQ(4096u, e[1].Size);
    EXPECT_EQ(0u, e[2].SectStart);                // summary
    EXPECT_EQ(8u, e[3].SectStart);                // document summary
    EXPECT_EQ(16u, GetCardinal(out.data(), 48));  // sectDirStart
    EXPECT_EQ(1u, GetCardinal(out.data(), 44));   // csectFat
    EXPECT_EQ(26u, GetCardinal(out.data(), 76));
    EXPECT_EQ(FREESECT, GetCardinal(out.data(), 80));
    EXPECT_EQ(ENDOFCHAIN, GetCardinal(out.data(), 68));
    // The template's summary streams come through unchanged.
    for (std::u16string_view name :
         {std::u16string_view(u"\x05SummaryInformation"), std::u16string_view(u"\x05"
                                                                              u"DocumentSummaryInformation")})
        EXPECT_EQ(ReadStream(tmpl, name), ReadStream(out, name));
    Bytes expect = Pattern(3000, 5);
    expect.resize(4096, 0);
    EXPECT_EQ(expect, ReadStream(out, u"Workbook"));
}

TEST(qvoiwUOle2Impl, WorksOnTheRunTimeLibraryStreams) {
    namespace fs = std::filesystem;
    const Bytes doc = testdoc::Build(ForeignEntries());
    TResourceStream tmpl("ZUDORORIDODAZEROZO");
    TOle2RtlStream in(tmpl);
    const test::ScratchFolder dir("qor-ole2");
    const fs::path path = dir.File("rtl.xls");
    {
        // The file is opened in a scope of its own so that it is closed before LoadFromFile reads
        // it back.
        TFileStream file(path.string(), fmCreate);
        TOle2RtlStream out(file);
        TOle2File f(in);
        f.PrepareForWrite(out, u"Workbook");
        const Bytes data = Pattern(5000, 3);
        f.WriteMem(data.data(), data.size());
        f.Close();
    }
    TMemoryStream mem;
    mem.LoadFromFile(path.string());
    TOle2RtlStream back(mem);
    TOle2File g(back);
    g.SelectStream(u"Workbook");
    EXPECT_EQ(Pattern(5000, 3), g.ReadAll());
}

TEST(qvoiwUOle2Impl, PaddingAndTheFreeSectorAfterTheStream) {
    const Bytes doc = testdoc::Build({{u"Workbook", 2, 0, Pattern(4096, 1)}});
    struct Case {
        std::size_t written;
        std::uint32_t recorded;
        std::size_t sectors;
    };
    // 4096 bytes fill 8 sectors, one more byte needs a ninth, and 100 bytes are padded and
    // recorded as 4096, so they take 8 as well.
    for (const Case& c : {Case{4096, 4096, 8}, Case{4097, 4097, 9}, Case{100, 4096, 8}}) {
        const Bytes out = Rewrite(doc, u"Workbook", Pattern(c.written, 2));
        TOle2MemoryStream s(out);
        TOle2File f(s);
        const auto entries = f.Entries();
        ASSERT_EQ(u"Workbook", entries[1].Name);
        EXPECT_EQ(c.recorded, entries[1].Size);
        const std::uint32_t C = entries[1].SectStart;
        // FAT: the chain ends at the last data sector; the next one is free
        // and zero-filled.
        const std::uint32_t fatSect = GetCardinal(out.data(), 76);
        // Sector n starts at 512 + n * 512, because the header takes the first 512 bytes. A FAT
        // entry has 4 bytes, so this single FAT sector covers sectors 0 to 127.
        auto fatEntry = [&](std::uint32_t n) { return GetCardinal(out.data(), 512 + fatSect * 512 + 4 * n); };
        for (std::size_t i = 0; i + 1 < c.sectors; ++i)
            EXPECT_EQ(C + i + 1, fatEntry(static_cast<std::uint32_t>(C + i)));
        EXPECT_EQ(ENDOFCHAIN, fatEntry(static_cast<std::uint32_t>(C + c.sectors - 1)));
        EXPECT_EQ(FREESECT, fatEntry(static_cast<std::uint32_t>(C + c.sectors)));
        const std::size_t spare = 512 + (C + c.sectors) * 512;
        EXPECT_EQ(Bytes(512, 0), Bytes(out.begin() + spare, out.begin() + spare + 512));
        // The order at the end is data, free sector, FAT: with 8 data sectors from C, the free one
        // is C + 8 and the FAT C + 9, and the file stops right after it.
        EXPECT_EQ(fatSect, C + c.sectors + 1);
        EXPECT_EQ(512 + (fatSect + 1) * 512, out.size());
    }
}

TEST(qvoiwUOle2Impl, DocumentsAtAnOffsetOfTheirStream) {
    const Bytes doc = testdoc::Build(ForeignEntries());
    Bytes shifted(333 + doc.size(), 0x5A);
    std::copy(doc.begin(), doc.end(), shifted.begin() + 333);
    EXPECT_EQ(ForeignEntries()[5].data, ReadStream(shifted, u"dir", 333));

    TOle2MemoryStream in(shifted), out;
    in.SetPosition(333);
    const Bytes prefix(77, 0x11);
    // Writing the prefix moves out to position 77, and the new document begins there.
    out.Write(prefix.data(), prefix.size());
    {
        TOle2File f(in);
        f.PrepareForWrite(out, u"Workbook");
        const Bytes data = Pattern(6000, 4);
        f.WriteMem(data.data(), data.size());
        EXPECT_EQ(6000, f.Position());
    }  // finished by the destructor
    const Bytes written = out.TakeBytes();
    EXPECT_EQ(prefix, Bytes(written.begin(), written.begin() + 77));
    EXPECT_EQ(Pattern(6000, 4), ReadStream(written, u"Workbook", 77));
    EXPECT_EQ(ForeignEntries()[6].data, ReadStream(written, u"Module1", 77));
}

TEST(qvoiwUOle2Impl, LargeStreamNeedsDifatSectorsAndRoundTrips) {
    const Bytes doc = testdoc::Build({{u"Workbook", 2, 0, Pattern(5000, 1)}, {u"Other", 2, 0, Pattern(10, 2)}});
    // 8 MiB are 16384 sectors of 512 bytes, and with 128 entries in a FAT sector they need at
    // least 128 FAT sectors. The header has room for 109, so the others are listed in one DIFAT
    // sector.
    const Bytes big = Pattern(8u << 20, 3);
    const Bytes out = Rewrite(doc, u"Workbook", big);
    EXPECT_GT(GetCardinal(out.data(), 44), 109u);  // csectFat
    EXPECT_EQ(1u, GetCardinal(out.data(), 72));    // csectDif
    EXPECT_EQ(big, ReadStream(out, u"Workbook"));
    EXPECT_EQ(Pattern(10, 2), ReadStream(out, u"Other"));
    // And once more through the rewritten document.
    const Bytes again = Rewrite(out, u"Workbook", Pattern(100, 4));
    EXPECT_EQ(Pattern(10, 2), ReadStream(again, u"Other"));
    // The short stream brings the FAT back under 109 sectors, so the DIFAT sector must be gone.
    EXPECT_EQ(0u, GetCardinal(again.data(), 72));
}

TEST(qvoiwUOle2Impl, DeletedStoragesGoWithTheirContents) {
    const auto entries = ForeignEntries();
    const Bytes doc = testdoc::Build(entries);
    // Only _MACROS is named, yet Code, dir, Module1 and PROJECT have to go with it, since they lie
    // inside it at one or two levels.
    const Bytes out = Rewrite(doc, u"Workbook", Pattern(5000, 9), {u"_MACROS"});
    TOle2MemoryStream s(out);
    TOle2File f(s);
    std::vector<std::u16string> names;
    for (const auto& e : f.Entries())
        if (e.Type != STGTY_INVALID) names.push_back(e.Name);
    EXPECT_EQ((std::vector<std::u16string>{u"Root Entry", u"Workbook", u"\x05SummaryInformation",
                                           u"\x05"
                                           u"DocumentSummaryInformation",
                                           u"DataStore", u"Item", u"Empty"}),
              names);
    for (const Entry& e : entries) {
        if (e.type == 2 && e.name != u"Workbook" && e.parent != 4 && e.parent != 5) {
            EXPECT_EQ(e.data, ReadStream(out, e.name)) << Utf16ToUtf8(e.name);
        }
    }
    // The tree still reaches every live entry from the root.
    const auto all = f.Entries();
    std::vector<bool> reached(all.size(), false);
    std::vector<std::int32_t> todo{0};
    while (!todo.empty()) {
        const std::int32_t k = todo.back();
        todo.pop_back();
        // A negative link means no neighbour or child. The check of reached ends the walk even if
        // links form a loop.
        if (k < 0 || reached[k]) continue;
        reached[k] = true;
        todo.insert(todo.end(), {all[k].LeftSid, all[k].RightSid, all[k].ChildSid});
    }
    // Both directions count: a live entry must be reached, and an unused one must not be linked
    // from the tree.
    for (const auto& e : all) EXPECT_EQ(e.Type != STGTY_INVALID, reached[e.Index]) << Utf16ToUtf8(e.Name);
}

TEST(qvoiwUOle2Impl, EntryNamesHoldAtMost31Characters) {
    TOle2Directory d;
    d.SetName(std::u16string(31, u'x'));
    EXPECT_EQ(std::u16string(31, u'x'), d.Name());
    // The size counts bytes with the closing zero: 31 characters and the zero are 32 units of 2
    // bytes, and Workbook gives 9 * 2 = 18.
    EXPECT_EQ(64u, d.NameSize());
    d.SetName(u"Workbook");
    EXPECT_EQ(u"Workbook", d.Name());
    EXPECT_EQ(18u, d.NameSize());
    // The message counts bytes without the closing zero, 32 * 2 = 64 against 31 * 2 = 62. The name
    // set before stays after the refusal.
    EXPECT_EQ("Too many entries for this kind of record (64 out of a maximum of 62)",
              ExcelErrorOf([&] { d.SetName(std::u16string(32, u'x')); }));
    EXPECT_EQ(u"Workbook", d.Name());
}

TEST(qvoiwUOle2Impl, OperationsInTheWrongStateFail) {
    const Bytes doc = testdoc::Build(ForeignEntries());
    // out stands before f so that it lives longer: f is prepared for writing below and not closed,
    // and its destructor still finishes the document in out.
    TOle2MemoryStream in(doc), out;
    TOle2File f(in);
    const std::uint8_t b[2] = {1, 2};
    f.WriteMem(b, 2);  // no stream selected: nothing happens
    f.SelectStream(u"dir");
    EXPECT_EQ("Invalid OLE Stream operation on stream: \"dir\"", ExcelErrorOf([&] { f.WriteMem(b, 2); }));
    EXPECT_EQ("Invalid OLE Stream operation on stream: \"\"", ExcelErrorOf([&] {
                  TOle2MemoryStream in2(doc), o;
                  TOle2File g(in2);
                  g.PrepareForWrite(o, u"Nothing");
              }));
    // From here on f only writes: reading, testing for the end, selecting a stream and preparing a
    // second time are refused.
    f.PrepareForWrite(out, u"Workbook");
    Bytes buf(4);
    EXPECT_EQ("Invalid OLE Stream operation on stream: \"\"", ExcelErrorOf([&] { f.ReadMem(buf.data(), 1); }));
    EXPECT_EQ("Invalid OLE Stream operation on stream: \"\"", ExcelErrorOf([&] { f.NextEof(1); }));
    EXPECT_EQ("Invalid OLE Stream operation on stream: \"Workbook\"",
              ExcelErrorOf([&] { f.SelectStream(u"Workbook"); }));
    EXPECT_EQ("Invalid OLE Stream operation on stream: \"\"",
              ExcelErrorOf([&] { f.PrepareForWrite(out, u"Workbook"); }));
    // No compound document at all.
    TOle2MemoryStream junk(Bytes(600, 7));
    EXPECT_EQ("The file \"\" is invalid", ExcelErrorOf([&] { TOle2File g(junk); }));
    junk.SetPosition(10);
    // With true as second argument, data that is not a compound document raises nothing; NotXls97
    // reports it, and the stream is left at 10, where it stood.
    TOle2File lenient(junk, true);
    EXPECT_TRUE(lenient.NotXls97());
    EXPECT_EQ(10, junk.Position());
}

// Damaged documents: each raises the engine's message, never crashes.
TEST(qvoiwUOle2Impl, DamagedDocumentsRaiseTheEngineMessages) {
    const Bytes good = testdoc::Build(ForeignEntries());
    const std::uint32_t fatSect = GetCardinal(good.data(), 76);
    const std::uint32_t dirSect = GetCardinal(good.data(), 48);
    // Where the FAT entry of sector n lies. It serves only documents with a single FAT sector,
    // such as this one, where n stays below 128.
    auto fatPos = [&](std::uint32_t n) { return 512 + fatSect * 512 + 4 * n; };
    // The directory's sectors follow each other in these documents.
    auto entryPos = [&](std::size_t k) { return 512 + dirSect * 512 + 128 * k; };
    TOle2MemoryStream probe(good);
    TOle2File pf(probe);
    const auto entries = pf.Entries();
    // The 9000 bytes of Workbook take 18 sectors, so the link of sector wbStart + 3, which three
    // cases change, lies inside its chain.
    const std::uint32_t wbStart = entries[1].SectStart;
    const std::string invalidFile = "The file \"\" is invalid";
    const std::string invalidRecords = "Error reading Excel records. File invalid";

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::string message;
    };
    // A header cut short, or one with a wrong signature, byte-order mark, sector shift or mini
    // cutoff, makes the file invalid; damage to the tables, chains and directory gives the record
    // error.
    const std::vector<Case> cases = {
        {"truncated header", [](Bytes& d) { d.resize(70); }, invalidFile},
        {"wrong signature", [](Bytes& d) { d[3] ^= 1; }, invalidFile},
        {"sector shift 10", [](Bytes& d) { SetWord(d.data(), 30, 10); }, invalidFile},
        {"mini cutoff huge", [](Bytes& d) { SetCardinal(d.data(), 56, 0x7FFFFFFF); }, invalidFile},
        {"FAT cycle in the workbook chain", [&](Bytes& d) { SetCardinal(d.data(), fatPos(wbStart + 3), wbStart + 1); },
         invalidRecords},
        {"chain ends early", [&](Bytes& d) { SetCardinal(d.data(), fatPos(wbStart + 3), ENDOFCHAIN); }, invalidRecords},
        {"chain leaves the document", [&](Bytes& d) { SetCardinal(d.data(), fatPos(wbStart + 3), 0x00FFFFFF); },
         invalidRecords},
        {"FAT sector beyond the end", [](Bytes& d) { SetCardinal(d.data(), 76, 0x10000); }, invalidRecords},
        {"directory beyond the end", [](Bytes& d) { SetCardinal(d.data(), 48, 5000); }, invalidRecords},
        {"directory chain loops", [&](Bytes& d) { SetCardinal(d.data(), fatPos(dirSect), dirSect); }, invalidRecords},
        {"stream size beyond the file",
         [&](Bytes& d) { SetCardinal(d.data(), 512 + dirSect * 512 + 128 + 120, 0x7FFFFFF0); }, invalidRecords},
        {"huge DIFAT count", [](Bytes& d) { SetCardinal(d.data(), 72, 0xFFFFFFF0); }, invalidRecords},
        {"DIFAT chain ends", [](Bytes& d) { SetCardinal(d.data(), 72, 1); }, invalidRecords},
        // A header counting more mini-FAT sectors than the chain holds is
        // read as far as the chain goes; a stream that needs the table
        // where it is missing is refused.
        {"mini FAT count beyond the file", [](Bytes& d) { SetCardinal(d.data(), 64, 100000); }, "(no error)"},
        {"mini FAT missing under a small stream", [](Bytes& d) { SetCardinal(d.data(), 60, ENDOFCHAIN); },
         invalidRecords},
        {"truncated body", [](Bytes& d) { d.resize(512 + 3 * 512); }, invalidRecords},
        // A rewrite of such a document used to be written out unreadable.
        {"first entry is not the root", [&](Bytes& d) { d[512 + dirSect * 512 + 66] = 0; }, invalidRecords},
        // A directory the document ends inside of, or whose links name entries
        // it does not hold, used to load with entries missing, and a rewrite
        // dropped their streams.
        {"document ends inside the directory",
         [&](Bytes& d) {
             // The directory's last sector moves to the end of the file,
             // of which only 300 of its 512 bytes are left.
             const std::uint32_t last = dirSect + 2, moved = static_cast<std::uint32_t>((d.size() - 512) / 512);
             // The 300 bytes hold entries 8 and 9 and only 44 bytes of entry 10, so the directory
             // breaks off inside an entry.
             const Bytes tail(d.begin() + 512 + last * 512, d.begin() + 512 + last * 512 + 300);
             SetCardinal(d.data(), fatPos(dirSect + 1), moved);
             SetCardinal(d.data(), fatPos(moved), ENDOFCHAIN);
             d.insert(d.end(), tail.begin(), tail.end());
         },
         invalidRecords},
        {"root links past the directory", [&](Bytes& d) { SetCardinal(d.data(), 512 + dirSect * 512 + 76, 40); },
         invalidRecords},
        {"entry links past the directory",
         [&](Bytes& d) { SetCardinal(d.data(), 512 + dirSect * 512 + 128 + 72, 0x7FFFFFF0); }, invalidRecords},
        // Other readers walk the tree: a rewrite of these was refused by them.
        {"wrong byte-order mark", [](Bytes& d) { SetWord(d.data(), 28, 0xFEFF); }, invalidFile},
        {"entry is its own sibling", [&](Bytes& d) { SetCardinal(d.data(), entryPos(1) + 72, 1); }, invalidRecords},
        {"root is a storage's child", [&](Bytes& d) { SetCardinal(d.data(), entryPos(4) + 76, 0); }, invalidRecords},
        {"storage within itself", [&](Bytes& d) { SetCardinal(d.data(), entryPos(5) + 68, 4); }, invalidRecords},
        {"tree holds an unused entry", [&](Bytes& d) { d[entryPos(11) + 66] = STGTY_INVALID; }, invalidRecords},
    };
    for (const Case& c : cases) {
        Bytes d = good;
        c.damage(d);
        // The steps go from opening through reading to a full rewrite, because damage can show at
        // different points. dir is read as well as Workbook because its 700 bytes need the mini
        // FAT, which Workbook does not. The first EExcelException ends the run and gives the
        // message.
        const std::string msg = ExcelErrorOf([&] {
            TOle2MemoryStream s(d), out;
            TOle2File f(s);
            f.SelectStream(u"Workbook");
            f.ReadAll();
            f.SelectStream(u"dir");
            f.ReadAll();
            f.PrepareForWrite(out, u"Workbook");
            f.Close();
        });
        EXPECT_EQ(c.message, msg) << c.what;
    }
}

// A header counting more mini-FAT sectors than the chain holds: the small
// streams read back, and a rewrite keeps them and counts the sectors it
// copied.
TEST(qvoiwUOle2Impl, AMiniFatCountPastItsChainIsReadAsFarAsTheChainGoes) {
    Bytes doc = testdoc::Build(ForeignEntries());
    const std::uint32_t count = GetCardinal(doc.data(), 64);
    ASSERT_GE(count, 1u);
    // The header now claims 40 sectors more than the chain has. The rewrite must record the number
    // it really copied, not the claim.
    SetCardinal(doc.data(), 64, count + 40);
    EXPECT_EQ(Pattern(700, 4), ReadStream(doc, u"dir"));
    const Bytes out = Rewrite(doc, u"Workbook", Pattern(5000, 9));
    EXPECT_EQ(count, GetCardinal(out.data(), 64));
    EXPECT_EQ(Pattern(700, 4), ReadStream(out, u"dir"));
    EXPECT_EQ(Pattern(300, 2), ReadStream(out, u"\x05SummaryInformation"));
    EXPECT_EQ(Pattern(5000, 9), ReadStream(out, u"Workbook"));
}

// A stream of the same name inside a storage, listed first: the one in the
// root storage is read and replaced, the inner one kept.
TEST(qvoiwUOle2Impl, StreamsAreLookedUpInTheRootStorageFirst) {
    // The inner Workbook is entry 2 and comes first in the directory; the root's is entry 3. Their
    // sizes differ, 5000 and 6000, so a mix-up shows.
    const std::vector<Entry> entries = {
        {u"Inner", 1, 0, {}}, {u"Workbook", 2, 1, Pattern(5000, 1)}, {u"Workbook", 2, 0, Pattern(6000, 2)}};
    const Bytes doc = testdoc::Build(entries);
    EXPECT_EQ(Pattern(6000, 2), ReadStream(doc, u"Workbook"));
    const Bytes out = Rewrite(doc, u"Workbook", Pattern(7000, 3));
    EXPECT_EQ(Pattern(7000, 3), ReadStream(out, u"Workbook"));
    TOle2MemoryStream s(out);
    TOle2File f(s);
    const auto e = f.Entries();
    EXPECT_EQ(5000u, e[2].Size);  // the inner stream, as it was
}

// The fuzz corpus keeps hand-made broken documents; each is refused with one
// of the engine's messages.
TEST(qvoiwUOle2Impl, BrokenFilesOfTheFuzzCorpusRaiseTheEngineMessages) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(QOR_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_ole2";
    const std::vector<std::string> known = {"The file \"\" is invalid", "Error reading Excel records. File invalid"};
    int broken = 0;
    for (const auto& file : fs::directory_iterator(dir)) {
        const std::string name = file.path().filename().string();
        if (name == "template.xls" || name == "foreign.xls") continue;
        std::ifstream in(file.path(), std::ios::binary);
        const Bytes doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string msg = ExcelErrorOf([&] {
            TOle2MemoryStream s(doc), out;
            TOle2File f(s);
            f.SelectStream(u"Workbook");
            f.ReadAll();
            f.PrepareForWrite(out, u"Workbook");
            f.Close();
        });
        if (name == "minifat_count.xls") {
            // It counts more mini-FAT sectors than its chain holds, and no
            // stream needs the missing part.
            EXPECT_EQ("(no error)", msg);
            continue;
        }
        EXPECT_NE(known.end(), std::find(known.begin(), known.end(), msg)) << name << ": " << msg;
        ++broken;
    }
    // Without a lower bound the test would pass on a folder that lost its files.
    EXPECT_GE(broken, 6);
}

// Directory links that loop or point outside the directory do not hang
// or crash the storage deletion.
TEST(qvoiwUOle2Impl, DeletionSurvivesDamagedDirectoryLinks) {
    const Bytes good = testdoc::Build(ForeignEntries());
    const std::uint32_t dirSect = GetCardinal(good.data(), 48);
    auto entryPos = [&](std::size_t k) { return 512 + dirSect * 512 + 128 * k; };
    struct Case {
        std::size_t entry;
        std::size_t field;
        std::uint32_t value;
    };
    // Entry 4 is _MACROS, 5 Code and 6 dir; fields 68, 72 and 76 are the left, right and child
    // links. In order: Code has its parent as child, _MACROS is its own sibling, Code's sibling is
    // the root, the child of _MACROS lies outside the directory, and dir links back to Code.
    for (const Case& c : {Case{5, 76, 4}, Case{4, 68, 4}, Case{5, 72, 0}, Case{4, 76, 0x7FFFFFFF}, Case{6, 68, 5}}) {
        Bytes d = good;
        SetCardinal(d.data(), entryPos(c.entry) + c.field, c.value);
        std::string msg = ExcelErrorOf([&] { Rewrite(d, u"Workbook", Pattern(10, 1), {u"_MACROS", u"Code"}); });
        // More than one outcome is accepted; what is tested is that the call returns and raises
        // nothing but an EExcelException with one of these texts.
        EXPECT_TRUE(msg == "(no error)" || msg == "Can't delete root" ||
                    msg == "Error reading Excel records. File invalid" ||
                    msg == "Invalid OLE Stream operation on stream: \"\"")
            << msg;
    }
}

}  // namespace
}  // namespace qor
