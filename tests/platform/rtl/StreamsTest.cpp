/*
 * Checks the stream classes from the bytes they hold up to the text decoded from them. The first
 * tests work on memory, string and resource streams, and the FileStreams fixture adds real files
 * in a scratch folder to cover open modes and sharing. The last part wraps a string stream in
 * TStreamReader and compares the decoded characters and lines. The tests lean on the stream
 * position: a read or write moves it, so the order of the calls decides which bytes the next line
 * sees.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

TEST(Streams, LittleEndianNumbersRoundTrip) {
    TMemoryStream m;
    m.WriteU8(0xAB);
    m.WriteU16(0x1234);
    m.WriteI16(-2);
    m.WriteU32(0xDEADBEEF);
    m.WriteI32(-100000);
    m.WriteU64(0x0102030405060708ull);
    m.WriteI64(INT64_MIN);
    m.WriteDouble(-1.5);
    EXPECT_EQ(m.Size(), 1 + 2 + 2 + 4 + 4 + 8 + 8 + 8);
    // Byte order on the wire is little-endian whatever the machine.
    EXPECT_EQ(m.Bytes().substr(0, 7), std::string_view("\xAB\x34\x12\xFE\xFF\xEF\xBE", 7));
    m.SetPosition(0);
    EXPECT_EQ(m.ReadU8(), 0xAB);
    EXPECT_EQ(m.ReadU16(), 0x1234);
    EXPECT_EQ(m.ReadI16(), -2);
    EXPECT_EQ(m.ReadU32(), 0xDEADBEEFu);
    EXPECT_EQ(m.ReadI32(), -100000);
    EXPECT_EQ(m.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(m.ReadI64(), INT64_MIN);
    EXPECT_EQ(m.ReadDouble(), -1.5);
    // All 37 bytes have been read by now, so even one more byte must raise.
    EXPECT_THROW(m.ReadU8(), EReadError);
}

TEST(Streams, MemoryStreamPositionSizeAndErrors) {
    TMemoryStream m;
    m.WriteBytes("hello");
    EXPECT_EQ(m.Position(), 5);
    EXPECT_EQ(m.Seek(-2, soEnd), 3);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 2);  // reads what is there
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.SetPosition(7);  // past the end: a write fills the gap with zeros
    m.WriteBytes("!");
    // The length 8 is given because the literal holds zero bytes, which would otherwise end the
    // string after "hello".
    EXPECT_EQ(m.Bytes(), std::string_view("hello\0\0!", 8));
    // Shrinking below the current position, 8 at this point, pulls the position back to the new
    // end.
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    EXPECT_EQ(m.Bytes(), "he");
    EXPECT_THROW(m.Seek(-1, soBeginning), EStreamError);
    EXPECT_THROW(m.SetSize(-1), EStreamError);
    m.SetPosition(0);
    try {
        // ReadBuffer wants the full count: with 2 bytes left and 3 asked for it raises, where Read
        // above returned a short count.
        m.ReadBuffer(buf, 3);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // A length read from damaged data never allocates past the stream.
    m.SetPosition(0);
    EXPECT_THROW(m.ReadBytes(int64_t{1} << 40), EReadError);
}

TEST(Streams, CopyFromAndStringStream) {
    TStringStream src("abcdef");
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(src), 6);  // 0 copies everything from the start
    EXPECT_EQ(dst.Bytes(), "abcdef");
    src.SetPosition(2);
    // An explicit count copies from the current position instead: from 2 it takes "cde" and leaves
    // the source at 5. One byte remains, so asking for 5 more below raises.
    EXPECT_EQ(dst.CopyFrom(src, 3), 3);
    EXPECT_EQ(dst.Bytes(), "abcdefcde");
    EXPECT_THROW(dst.CopyFrom(src, 5), EReadError);
    TMemoryStream whole;
    // A negative count acts like 0 and takes the whole source, wherever its position stands.
    EXPECT_EQ(whole.CopyFrom(src, -1), 6);
    TStringStream s;
    s.WriteString("xyz");
    s.SetPosition(1);
    // ReadString stops at the end of the data without raising, and DataString returns the full
    // text whatever the position.
    EXPECT_EQ(s.ReadString(10), "yz");
    EXPECT_EQ(s.DataString(), "xyz");
}

TEST(Streams, ResourceStreamReadsEmbeddedBytes) {
    TResourceStream r("IW_JS_QVOJQUERY");
    EXPECT_GT(r.Size(), 1000);
    std::string head = r.ReadBytes(r.Size());
    EXPECT_THAT(head, ::testing::HasSubstr("jQuery v1.12.4"));
    // A resource stream is read-only, so both writing and resizing raise.
    EXPECT_THROW(r.WriteU8(1), EStreamError);
    EXPECT_THROW(r.SetSize(0), EStreamError);
    EXPECT_THROW(TResourceStream("NO_SUCH_RESOURCE"), EResNotFound);
}

class FileStreams : public ::testing::Test {
protected:
    void SetUp() override { path_ = scratch_.File("data.bin"); }
    test::ScratchFolder scratch_{"qor-streams"};
    // Bound to the folder owned by scratch_, so scratch_ must stay declared before it.
    const std::filesystem::path& dir_ = scratch_.Dir();
    std::string path_;
};

TEST_F(FileStreams, CreateWriteReopenAndRead) {
    {
        // The blocks close each stream before the file is opened again.
        TFileStream f(path_, fmCreate);
        f.WriteU32(7);
        f.WriteBytes("tail");
        EXPECT_EQ(f.Size(), 8);
    }
    {
        TFileStream f(path_, fmOpenReadWrite);
        EXPECT_EQ(f.ReadU32(), 7u);
        // Keeps the 4 bytes of the number and 2 of "tail". The position stays at 4, so the next
        // read gives "ta" and then the data ends.
        f.SetSize(6);
        EXPECT_EQ(f.ReadBytes(2), "ta");
        EXPECT_THROW(f.ReadU8(), EReadError);
    }
    TFileStream again(path_, fmCreate);  // create truncates
    EXPECT_EQ(again.Size(), 0);
}

TEST_F(FileStreams, SharingRules) {
    {
        TFileStream writer(path_, fmCreate | fmShareExclusive);
        writer.WriteBytes("x");
        EXPECT_THROW(TFileStream(path_, fmOpenRead), EFOpenError);
        EXPECT_THROW(TFileStream(path_, fmCreate), EFCreateError);
        EXPECT_EQ(writer.Size(), 1);  // the refused create did not truncate the file
        try {
            TFileStream second(path_, fmOpenReadWrite | fmShareExclusive);
            FAIL();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + path_ + "\". The file is in use by another process");
        }
    }
    {
        // Readers share; a writer waits for them to close.
        TFileStream r1(path_, fmOpenRead | fmShareDenyWrite);
        TFileStream r2(path_, fmOpenRead);
        EXPECT_THROW(TFileStream(path_, fmOpenWrite), EFOpenError);
        // A further reader can still join while r1 denies writing, since it only reads.
        TFileStream free(path_, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(free.ReadU8(), 'x');
    }
    TFileStream writer(path_, fmOpenWrite);  // the readers are gone
    try {
        // When the file cannot be opened for another reason, the message ends with the system's
        // own error text.
        TFileStream missing((dir_ / "missing").string(), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + (dir_ / "missing").string() + "\". No such file or directory");
    }
    // A folder is refused at open, not at the first read.
    EXPECT_THROW(TFileStream(dir_.string(), fmOpenRead), EFOpenError);
}

TEST_F(FileStreams, MemoryStreamAndStringListThroughFiles) {
    TMemoryStream m;
    m.WriteBytes("a,b\r\nc");
    m.SaveToFile(path_);
    TMemoryStream back;
    back.LoadFromFile(path_);
    EXPECT_EQ(back.Bytes(), "a,b\r\nc");
    TStringList list;
    // Rewinds so that the list is loaded from the first byte.
    back.SetPosition(0);
    list.LoadFromStream(back);
    EXPECT_EQ(list.Count(), 2);
    TMemoryStream out;
    // Saving ends each line with CR LF, so "c" gains a line break that the loaded text lacked, and
    // the byte order mark comes first.
    list.SaveToStream(out, TEncoding::UTF8WithBOM);
    EXPECT_EQ(out.Bytes(),
              "\xEF\xBB\xBF"
              "a,b\r\nc\r\n");
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Collects UTF-16 units until Read returns -1. The result is held in an int so that the end mark
// stays distinct from the unit 0xFFFF. A character above U+FFFF arrives as two units, as the
// U+1F600 case shows.
std::u16string ReadAll(TStreamReader& r) {
    std::u16string out;
    for (int c; (c = r.Read()) >= 0;) out.push_back(static_cast<char16_t>(c));
    return out;
}

TEST(StreamReader, DecodesEachEncoding) {
    struct Case {
        std::string bytes;
        TEncoding encoding;
        bool detect;
        std::u16string chars;
    } cases[] = {
        {"a\xC3\xA9z", TEncoding::ASCII, false, u"a??z"},  // 7-bit: nothing else survives
        {"a\xC3\xA9z", TEncoding::UTF8, false, u"a\u00E9z"},
        {"\xF0\x9F\x98\x80", TEncoding::UTF8, false, u"\U0001F600"},
        {"a\xE9\x80", TEncoding::ANSI, false, u"a\u00E9\u20AC"},
        {"\xC9\xCD", TEncoding::OEM, false, u"\u2554\u2550"},
        {std::string("a\0\xE9\0", 4), TEncoding::UTF16LE, false, u"a\u00E9"},
        {std::string("\0a\0\xE9", 4), TEncoding::UTF16BE, false, u"a\u00E9"},
        {"\xEF\xBB\xBFx", TEncoding::ASCII, true, u"x"},  // the mark chooses UTF-8
        {std::string("\xFF\xFEx\0", 4), TEncoding::ASCII, true, u"x"},
        {std::string("\xFE\xFF\0x", 4), TEncoding::ASCII, true, u"x"},
        {"\xEF\xBB\xBFx", TEncoding::UTF8, false, u"\uFEFFx"},  // no detection: the mark is a character
        {"a\xC3", TEncoding::UTF8, false, u"a\uFFFD"},          // cut short at the end
        {std::string("a\0b", 3), TEncoding::UTF16LE, false, u"a\uFFFD"},
        {"", TEncoding::UTF8, true, u""},
    };
    for (const auto& c : cases) {
        TStringStream s(c.bytes);
        TStreamReader r(s, c.encoding, c.detect);
        EXPECT_EQ(ReadAll(r), c.chars);
        // Reading past the end is harmless and repeatable: Read keeps returning -1 after ReadAll
        // has already met it.
        EXPECT_TRUE(r.EndOfStream());
        EXPECT_EQ(r.Read(), -1);
    }
}

TEST(StreamReader, PeekLinesAndSmallBuffers) {
    // A buffer smaller than a multibyte sequence and than the text.
    std::string text = "ab\r\nc\xC3\xA9\rd\n\ne";
    TStringStream s(text);
    // With a buffer of one byte, the CR LF pair and the two bytes of \xC3\xA9 arrive in separate
    // fills, so the reader has to carry its state from one to the next.
    TStreamReader r(s, TEncoding::UTF8, false, 1);
    // Peeking twice shows that it consumes nothing; ReadLine still starts at 'a'.
    EXPECT_EQ(r.Peek(), 'a');
    EXPECT_EQ(r.Peek(), 'a');
    EXPECT_EQ(r.ReadLine(), "ab");
    EXPECT_EQ(r.ReadLine(), "c\xC3\xA9");
    EXPECT_EQ(r.ReadLine(), "d");
    // CR LF, a lone CR and a lone LF each end one line. The second LF after "d" therefore gives an
    // empty line.
    EXPECT_EQ(r.ReadLine(), "");
    EXPECT_EQ(r.ReadToEnd(), "e");
    EXPECT_TRUE(r.EndOfStream());
    // Larger than one read chunk of the stream.
    std::string big(10000, 'x');
    // The two-byte character comes last, at offset 10000, so lost or split trailing bytes would
    // show in the size or the final comparison.
    big += "\xC3\xA9";
    TStringStream bs(big);
    TStreamReader br(bs, TEncoding::UTF8);
    std::string all = br.ReadToEnd();
    EXPECT_EQ(all.size(), big.size());
    EXPECT_EQ(all.substr(all.size() - 2), "\xC3\xA9");
}

}  // namespace
}  // namespace qor
