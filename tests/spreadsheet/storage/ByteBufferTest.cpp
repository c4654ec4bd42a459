// File image buffers: growth across the heap and mapped sizes keeps the
// bytes, a freed large buffer serves the next one, the container stream over
// one reads and writes like the vector one; files that cannot be opened.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Sanitizers.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/storage/ByteBuffer.h"
#include "spreadsheet/storage/CompoundDocument.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

// The factor 131 gives 256 different values in a row within a page, and i / 4096 shifts the
// pattern by one from page to page: ByteAt(0) is 0 and ByteAt(4096) is 1. So a page copied to the
// wrong place shows, which a pattern repeating every 256 bytes would hide.
std::uint8_t ByteAt(std::size_t i) { return static_cast<std::uint8_t>((i * 131 + i / 4096) & 0xFF); }

TEST(ByteBuffer, GrowingKeepsEveryByteAcrossHeapAndMappedSizes) {
    TByteBuffer b;
    std::vector<std::uint8_t> chunk;
    std::size_t written = 0;
    // Odd chunk sizes cross the heap limit and several huge-page multiples.
    for (std::size_t n : {std::size_t{1}, std::size_t{4095}, std::size_t{700000}, std::size_t{900001},
                          std::size_t{3 << 20}, std::size_t{5}}) {
        chunk.resize(n);
        // The pattern runs on from the bytes already appended, so the check after the loop can
        // compute each byte from its position alone; the chunks add up to 4749830 bytes.
        for (std::size_t i = 0; i < n; ++i) chunk[i] = ByteAt(written + i);
        b.Append(chunk.data(), n);
        written += n;
        ASSERT_EQ(b.Size(), written);
        ASSERT_GE(b.Capacity(), written);
    }
    for (std::size_t i = 0; i < written; ++i) ASSERT_EQ(b.Data()[i], ByteAt(i)) << i;

    TByteBuffer moved(std::move(b));
    EXPECT_EQ(b.Size(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(b.Data(), nullptr);
    ASSERT_EQ(moved.Size(), written);
    EXPECT_EQ(moved.Data()[written - 1], ByteAt(written - 1));
    moved.ResizeUninitialized(10);
    EXPECT_EQ(moved.Data()[9], ByteAt(9));
}

TEST(ByteBuffer, AFreedLargeBufferServesTheNextOne) {
    if (QOR_ADDRESS_SANITIZER) GTEST_SKIP() << "buffers come from the heap under the address checker";
    const std::uint8_t* first = nullptr;
    {
        TByteBuffer b;
        b.ResizeUninitialized(5 << 20);
        // Only the address is kept and compared below; the block itself is given up at the end of
        // this scope.
        first = b.Data();
    }
    EXPECT_GE(ByteBufferCachedBytes(), std::size_t{5} << 20);
    TByteBuffer again;
    // This asks for 1000 bytes less than before, so the freed block has to serve a smaller request
    // too, not just one of equal size.
    again.ResizeUninitialized((5 << 20) - 1000);
    EXPECT_EQ(again.Data(), first);
    // While it is in use, a second one is another block.
    TByteBuffer other;
    other.ResizeUninitialized(5 << 20);
    EXPECT_NE(other.Data(), first);
}

TEST(ByteBuffer, ContainerStreamWritesReadsAndZeroesGaps) {
    TOle2BufferStream s;
    s.Write("abcd", 4);
    // Moving past the end is allowed: the write at 8 makes bytes 4 to 7 a gap that reads as zeros.
    // The later write at 1 replaces two bytes and leaves the size at 10.
    s.SetPosition(8);
    s.Write("xy", 2);
    s.SetPosition(1);
    s.Write("ZZ", 2);
    EXPECT_EQ(s.Size(), 10);
    s.SetPosition(0);
    char got[16] = {};
    EXPECT_EQ(s.Read(got, sizeof got), 10u);
    EXPECT_EQ(std::string(got, 10), std::string("aZZd\0\0\0\0xy", 10));
    EXPECT_EQ(s.Read(got, 1), 0u);
    s.SetPosition(12);
    s.Write("q", 1);
    const TByteBuffer bytes = s.TakeBytes();
    // The explicit lengths matter on both sides, since a string built from a plain literal would
    // stop at the first zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()),
              std::string("aZZd\0\0\0\0xy\0\0q", 13));
    EXPECT_THROW(s.SetPosition(-1), Exception);
}

// Gives the message of the exception, or an empty string when the file opens, so a file wrongly
// accepted fails the comparison. An exception of an unrelated type passes through and fails the
// test.
std::string OpenMessage(const std::string& path) {
    TXLSFile f;
    try {
        f.OpenFile(path);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

// What cannot be read as a file is refused with a message, never a crash.
TEST(ByteBuffer, FilesThatCannotBeReadAreRefused) {
    const test::ScratchFolder dir("qor-bytebuffer");
    const std::string missing = (dir.Dir() / "missing.xls").string();
    const std::string empty = dir.Write("empty.xls", "");
    struct Case {
        std::string Path, Message;
    } const cases[] = {
        {missing, "Can't find the file \"" + missing + "\""},
        {empty, "The file \"" + empty + "\" is invalid"},
        {dir.Path(), "The file \"" + dir.Path() + "\" is invalid"},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenMessage(c.Path), c.Message) << c.Path;
}

TEST(ByteBuffer, ASavedWorkbookOpensFromItsFile) {
    const test::ScratchFolder dir("qor-bytebuffer");
    const std::string path = (dir.Dir() / "book.xls").string();
    TXLSFile f;
    f.NewFile(1);
    f.SetAllowOverwritingFiles(true);
    for (int r = 1; r <= 3000; ++r) {
        // Quarters are exact in a double, so the values can be compared for equality after the
        // round trip.
        f.SetCellValue(r, 1, Variant(r * 0.25));
        f.SetCellValue(r, 2, Variant("row " + std::to_string(r)));
    }
    f.Save(false, path, nullptr, nullptr, nullptr);
    f.Save(false, path, nullptr, nullptr, nullptr);
    TXLSFile g;
    g.OpenFile(path);
    for (int r = 1; r <= 3000; r += 149) {
        EXPECT_EQ(g.GetCellValue(r, 1).AsDouble(), r * 0.25);
        EXPECT_EQ(g.GetCellValue(r, 2).AsString(), "row " + std::to_string(r));
    }
    EXPECT_EQ(f.SaveToBytes().size(), std::filesystem::file_size(path));
}

}  // namespace
}  // namespace qor
