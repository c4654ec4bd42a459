// The record pool: blocks of each size reused, kept apart, handed between
// threads; and a sheet whose cells live in it, filled, overwritten, saved and
// read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/RecordPool.h"
#include "tests/spreadsheet/RunFolder.h"

namespace qor {
namespace {

namespace Pool = RecordPool;

TEST(RecordPool, BlocksOfEverySizeAreAlignedApartAndKeepTheirBytes) {
    struct Block {
        std::uint8_t* p;
        std::size_t size;
    };
    std::vector<Block> blocks;
    for (int round = 0; round < 50; ++round)
        for (std::size_t size :
             {std::size_t{1}, std::size_t{8}, std::size_t{40}, std::size_t{48}, std::size_t{64}, std::size_t{65},
              std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{5000}}) {
            auto* p = static_cast<std::uint8_t*>(Pool::Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u) << size;
            std::memset(p, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.push_back({p, size});
        }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t k = 0; k < blocks[i].size; ++k)
            ASSERT_EQ(blocks[i].p[k], static_cast<std::uint8_t>(i & 0xFF)) << "block " << i << " byte " << k;
    for (const Block& b : blocks) Pool::Free(b.p, b.size);
    Pool::Free(nullptr, 40);
}

TEST(RecordPool, AFreedBlockServesTheNextOfItsSize) {
    if (!Pool::Pooling) GTEST_SKIP() << "the address checker's build takes every block from the heap";
    void* a = Pool::Allocate(40);
    void* b = Pool::Allocate(40);
    Pool::Free(a, 40);
    // 33 to 40 bytes share a size; 48 is another.
    void* c = Pool::Allocate(48);
    EXPECT_NE(c, a);
    void* d = Pool::Allocate(33);
    EXPECT_EQ(d, a);
    Pool::Free(b, 40);
    Pool::Free(c, 48);
    Pool::Free(d, 33);
    // Larger objects come from the heap and leave the pool alone.
    const std::size_t slabs = Pool::SlabBytes();
    const std::size_t held = Pool::ThreadFreeBlocks(Pool::MaxPooledSize + 1);
    void* big = Pool::Allocate(Pool::MaxPooledSize + 1);
    Pool::Free(big, Pool::MaxPooledSize + 1);
    EXPECT_EQ(Pool::SlabBytes(), slabs);
    EXPECT_EQ(held, 0u);
}

// A freed block serves only the next block of its own kind.
TEST(RecordPool, KindsKeepTheirBlocksApart) {
    if (!Pool::Pooling) GTEST_SKIP() << "the address checker's build takes every block from the heap";
    using Pool::TKind;
    void* list = Pool::Allocate(40, TKind::Lists);
    const std::size_t lists = Pool::ThreadFreeBlocks(40, TKind::Lists);
    const std::size_t records = Pool::ThreadFreeBlocks(40, TKind::Records);
    Pool::Free(list, 40, TKind::Lists);
    EXPECT_EQ(Pool::ThreadFreeBlocks(40, TKind::Lists), lists + 1);
    EXPECT_EQ(Pool::ThreadFreeBlocks(40, TKind::Records), records);
    void* record = Pool::Allocate(40, TKind::Records);
    EXPECT_NE(record, list);
    void* again = Pool::Allocate(40, TKind::Lists);
    EXPECT_EQ(again, list);
    Pool::Free(record, 40, TKind::Records);
    Pool::Free(again, 40, TKind::Lists);
}

// Sheets built and freed over and over, each row a list block and five
// record blocks of one size, records freed row by row and lists after them:
// a row's records stay near each other however many sheets came before.
TEST(RecordPool, RowsKeepTheirRecordsTogetherSheetAfterSheet) {
    if (!Pool::Pooling) GTEST_SKIP() << "the address checker's build takes every block from the heap";
    using Pool::TKind;
    constexpr std::size_t Size = 200;  // a size no other test of this program uses
    constexpr std::size_t Rows = 3000, Cols = 5;
    std::size_t near = 0, pairs = 0;
    std::thread([&] {
        std::vector<std::byte*> lists(Rows), records(Rows * Cols);
        for (int sheet = 0; sheet < 8; ++sheet) {
            for (std::size_t r = 0; r < Rows; ++r) {
                lists[r] = static_cast<std::byte*>(Pool::Allocate(Size, TKind::Lists));
                for (std::size_t c = 0; c < Cols; ++c)
                    records[r * Cols + c] = static_cast<std::byte*>(Pool::Allocate(Size, TKind::Records));
            }
            if (sheet == 7)
                for (std::size_t r = 0; r < Rows; ++r)
                    for (std::size_t c = 0; c + 1 < Cols; ++c) {
                        const std::ptrdiff_t d = records[r * Cols + c + 1] - records[r * Cols + c];
                        ++pairs;
                        near += d > 0 && d <= static_cast<std::ptrdiff_t>(2 * Size);
                    }
            for (std::byte* p : records) Pool::Free(p, Size, TKind::Records);
            for (std::byte* p : lists) Pool::Free(p, Size, TKind::Lists);
        }
    }).join();
    EXPECT_GE(near, pairs * 99 / 100) << near << " of " << pairs;
}

// A workbook is freed in the order it was built: the next one takes the
// blocks again in that order (after the last one freed, still in the cache).
TEST(RecordPool, FreedBlocksAreServedInTheOrderTheyWereFreed) {
    if (!Pool::Pooling) GTEST_SKIP() << "the address checker's build takes every block from the heap";
    constexpr std::size_t Size = 216;  // a size no other test of this program uses
    constexpr std::size_t Many = 3000;
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < Many; ++i) blocks.push_back(Pool::Allocate(Size));
    for (void* p : blocks) Pool::Free(p, Size);
    std::vector<void*> again;
    for (std::size_t i = 0; i < Many; ++i) again.push_back(Pool::Allocate(Size));
    EXPECT_EQ(again[0], blocks[Many - 1]);
    for (std::size_t i = 1; i < Many; ++i) ASSERT_EQ(again[i], blocks[i - 1]) << i;
    for (void* p : again) Pool::Free(p, Size);
}

// New blocks of different sizes, as a row's records are, lie one after
// another in one slab: no size keeps a slab of its own partly used.
TEST(RecordPool, NewBlocksOfDifferentSizesAreCutOneAfterAnother) {
    if (!Pool::Pooling) GTEST_SKIP() << "the address checker's build takes every block from the heap";
    // Sizes no other test of this program frees, so none comes from a list.
    constexpr std::size_t Sizes[] = {136, 184, 248};
    constexpr std::size_t Rounds = 1000;
    std::size_t adjacent = 0, pairs = 0;
    std::vector<std::pair<void*, std::size_t>> blocks;
    // A thread of its own starts with no free blocks at all.
    std::thread([&] {
        for (std::size_t r = 0; r < Rounds; ++r)
            for (std::size_t size : Sizes) {
                auto* p = static_cast<std::byte*>(Pool::Allocate(size));
                if (!blocks.empty()) {
                    ++pairs;
                    adjacent += static_cast<std::byte*>(blocks.back().first) + blocks.back().second == p;
                }
                blocks.emplace_back(p, size);
            }
        for (const auto& [p, size] : blocks) Pool::Free(p, size);
    }).join();
    // Only where one slab ends and the next begins.
    EXPECT_GE(adjacent, pairs - 8) << adjacent << " of " << pairs;
}

// A list drawn from while it is refilled, as when cells are replaced: its
// array moves what is left to the front and grows, and no block is lost or
// served twice.
TEST(RecordPool, AListDrawnFromWhileItIsRefilledServesEachBlockOnce) {
    if (!Pool::Pooling) GTEST_SKIP() << "the address checker's build takes every block from the heap";
    constexpr std::size_t Size = 224;  // a size no other test of this program uses
    constexpr std::size_t Many = 5000;
    std::vector<void*> first;
    for (std::size_t i = 0; i < Many; ++i) first.push_back(Pool::Allocate(Size));
    for (void* p : first) Pool::Free(p, Size);
    const std::size_t slabs = Pool::SlabBytes();
    const std::set<void*> known(first.begin(), first.end());
    // Take three, give back the two oldest, until the live blocks reach the
    // number freed; then give back all.
    std::deque<void*> live;
    std::set<void*> liveSet;
    while (live.size() + 3 <= Many) {
        for (int k = 0; k < 3; ++k) {
            void* p = Pool::Allocate(Size);
            ASSERT_TRUE(known.count(p)) << "a block from outside the freed ones, " << live.size() << " live";
            ASSERT_TRUE(liveSet.insert(p).second) << "a block served twice, " << live.size() << " live";
            live.push_back(p);
        }
        for (int k = 0; k < 2; ++k) {
            liveSet.erase(live.front());
            Pool::Free(live.front(), Size);
            live.pop_front();
        }
    }
    EXPECT_EQ(Pool::SlabBytes(), slabs);
    EXPECT_EQ(Pool::ThreadFreeBlocks(Size), Many - live.size());
    for (void* p : live) Pool::Free(p, Size);
    EXPECT_EQ(Pool::ThreadFreeBlocks(Size), Many);
}

TEST(RecordPool, BlocksGoBackToTheSharedListPastTheThreadsShareAndWhenItEnds) {
    if (!Pool::Pooling) GTEST_SKIP() << "the address checker's build takes every block from the heap";
    constexpr std::size_t Size = 232;  // a size no other test of this program uses
    constexpr std::size_t Many = 40000;
    const std::size_t sharedBefore = Pool::SharedFreeBlocks(Size);
    std::vector<void*> blocks;
    std::thread filler([&] {
        for (std::size_t i = 0; i < Many; ++i) blocks.push_back(Pool::Allocate(Size));
    });
    filler.join();
    // Freed on another thread than the one that took them: this thread
    // keeps a bounded share and hands the rest on.
    std::thread freer([&] {
        for (void* p : blocks) Pool::Free(p, Size);
        EXPECT_LT(Pool::ThreadFreeBlocks(Size), Many / 2);
        EXPECT_GT(Pool::SharedFreeBlocks(Size), sharedBefore);
    });
    freer.join();
    EXPECT_GE(Pool::SharedFreeBlocks(Size), sharedBefore + Many);
    // A third thread draws them again without new slabs.
    const std::size_t slabs = Pool::SlabBytes();
    std::set<void*> freed(blocks.begin(), blocks.end());
    std::size_t reused = 0;
    std::thread user([&] {
        std::vector<void*> again;
        for (std::size_t i = 0; i < Many; ++i) {
            again.push_back(Pool::Allocate(Size));
            reused += freed.count(again.back());
        }
        for (void* p : again) Pool::Free(p, Size);
    });
    user.join();
    EXPECT_EQ(reused, Many);
    EXPECT_EQ(Pool::SlabBytes(), slabs);
}

TEST(RecordPool, AllocatorBacksAGrowingVector) {
    std::vector<std::uint64_t, Pool::TAllocator<std::uint64_t>> v;
    for (std::uint64_t i = 0; i < 1000; ++i) v.push_back(i * 3);
    for (std::uint64_t i = 0; i < 1000; ++i) ASSERT_EQ(v[i], i * 3);
    EXPECT_TRUE(Pool::TAllocator<int>() == Pool::TAllocator<std::uint64_t>());
}

// Cells whose records and row lists live in the pool: rows grown past
// their first slots, sparse rows up to the last row and column, cells
// overwritten with every kind of value and deleted, then saved, the workbook
// freed and the file read back.
TEST(RecordPool, SheetCellsSurviveGrowthOverwriteAndARoundTrip) {
    namespace fs = std::filesystem;
    const fs::path dir = test::RunFolder() / "xls_record_pool";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "cells.xls").string();

    // What a cell read: its text and kind.
    struct Cell {
        int row, col;
        std::string text;
        TVarType type;
    };
    std::vector<Cell> expected;
    auto expect = [&](TXLSFile& f, int r, int c) {
        const Variant v = f.GetCellValue(r, c);
        expected.push_back({r, c, VarToStr(v), v.VarType()});
    };
    {
        TXLSFile f;
        f.NewFile(1);
        for (int c = 1; c <= 256; ++c)  // one row of every column
            f.SetCellValue(3, c, Variant(c * 1.25));
        for (int r : {1, 2, 1000, 40000, 65535, 65536})  // sparse rows
            f.SetCellValue(r, r % 256 + 1, Variant("row " + std::to_string(r)));
        f.SetCellValue(65536, 256, Variant(true));
        // Overwrites: number to text to large number to boolean, text to
        // number, and a deleted cell.
        f.SetCellValue(3, 10, Variant(std::string("was a number")));
        f.SetCellValue(3, 11, Variant(1e300));
        f.SetCellValue(3, 12, Variant(false));
        f.SetCellValue(1000, 1000 % 256 + 1, Variant(7.0));
        f.SetCellValue(3, 13, Variant());
        EXPECT_THROW(f.SetCellValue(65537, 1, Variant(1.0)), Exception);
        EXPECT_THROW(f.SetCellValue(1, 257, Variant(1.0)), Exception);
        for (int c = 1; c <= 256; ++c) expect(f, 3, c);
        for (int r : {1, 2, 1000, 40000, 65535, 65536}) expect(f, r, r % 256 + 1);
        expect(f, 65536, 256);
        EXPECT_TRUE(f.GetCellValue(65536, 256).AsBoolean());
        EXPECT_EQ(f.GetCellValue(3, 10).AsString(), "was a number");
        EXPECT_DOUBLE_EQ(f.GetCellValue(1000, 1000 % 256 + 1).AsDouble(), 7.0);
        EXPECT_TRUE(f.GetCellValue(3, 13).IsEmpty());
        f.Save(false, path, {}, {}, nullptr);
    }
    TXLSFile back;
    back.OpenFile(path);
    EXPECT_EQ(back.MaxRow(), 65536);
    EXPECT_EQ(back.MaxCol(), 256);
    for (const Cell& c : expected) {
        const Variant v = back.GetCellValue(c.row, c.col);
        EXPECT_EQ(VarToStr(v), c.text) << c.row << "," << c.col;
        EXPECT_EQ(v.VarType(), c.type) << c.row << "," << c.col;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qor
