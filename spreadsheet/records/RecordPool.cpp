#include "spreadsheet/records/RecordPool.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace qor::RecordPool {

namespace {

// Classes: the sizes of one kind, then those of the other.
constexpr std::size_t SizeCount = MaxPooledSize / Granularity;
constexpr std::size_t ClassCount = SizeCount * KindCount;
constexpr std::size_t MinSlabSize = 64 * 1024;
constexpr std::size_t MaxSlabSize = 2 * 1024 * 1024;
// Free blocks of one size a thread keeps before the shared list takes them,
// as one batch that another thread takes whole.
constexpr std::size_t ThreadLimit = 16384;

constexpr std::size_t ClassOf(std::size_t Size, TKind Kind) {
    return static_cast<std::size_t>(Kind) * SizeCount + (Size == 0 ? 0 : (Size - 1) / Granularity);
}
constexpr std::size_t BlockSize(std::size_t Class) { return (Class % SizeCount + 1) * Granularity; }

// Blocks are served in the order they were freed. A workbook is freed in
// the order it was built, so the next one built takes its blocks in the same
// ascending order as from a fresh slab: records that are walked together
// stay together, and the memory is swept forward. (Served newest first, the
// order turned around at each reuse and mixed at every batch.)
//
// The list is an array of the blocks' addresses, not a chain through the
// blocks: taking one reads the array in order, never the freed block, so a
// run of allocations does not wait on one cache miss after another (a chain
// made filling a sheet from freed memory spend a sixth of its time there).
// Plain data: the array is the list's own and moves with it.
struct TFreeList {
    static constexpr std::size_t PrefetchAhead = 8;
    void** Slots = nullptr;
    std::size_t First = 0;  // next served
    std::size_t End = 0;
    std::size_t Capacity = 0;

    std::size_t Count() const { return End - First; }
    bool Empty() const { return First == End; }
    // False when no memory is left to record the block: it is then not
    // reused (only in a process that has run out).
    bool Push(void* p) noexcept {
        if (End == Capacity && !MakeRoom()) return false;
        Slots[End++] = p;
        return true;
    }
    void* Pop() noexcept {
        // The block taken a few calls from now is about to be written.
        if (First + PrefetchAhead < End) __builtin_prefetch(Slots[First + PrefetchAhead], 1);
        void* p = Slots[First++];
        if (First == End) First = End = 0;
        return p;
    }
    void Release() noexcept {
        std::free(static_cast<void*>(Slots));
        *this = TFreeList();
    }

private:
    bool MakeRoom() noexcept {
        if (First >= Capacity / 2 && First > 0) {
            // Mostly served: move the rest to the front.
            std::memmove(static_cast<void*>(Slots), static_cast<void*>(Slots + First), Count() * sizeof(void*));
            End -= First;
            First = 0;
            return true;
        }
        const std::size_t grown = Capacity ? Capacity * 2 : 256;
        void* p = std::realloc(static_cast<void*>(Slots), grown * sizeof(void*));
        if (!p) return false;
        Slots = static_cast<void**>(p);
        Capacity = grown;
        return true;
    }
};

// Unused room at the end of a thread's newest slab. Blocks of every size
// are cut from the one slab, in the order they are asked for: the records
// of a row lie together, and no size holds a slab of its own only partly
// used (a slab is a huge page, all of it first touched at once).
struct TBump {
    std::byte* Next = nullptr;
    std::size_t Left = 0;
};

// Slabs of memory aligned to their size, freed with the same alignment (the
// unsized forms: clang declares the sized ones only with -fsized-deallocation).
struct TSlabDelete {
    std::size_t Size;
    void operator()(std::byte* p) const { ::operator delete(p, std::align_val_t(Size)); }
};
using TSlab = std::unique_ptr<std::byte, TSlabDelete>;

struct TShared {
    std::mutex Mutex;
    // Per size, batches of free blocks, oldest first: moved whole, never
    // walked.
    std::array<std::vector<TFreeList>, ClassCount> Free;
    // The unused ends of slabs of threads that ended.
    std::vector<TBump> Spare;
    std::vector<TSlab> Slabs;
    std::size_t SlabBytes = 0;

    // A fresh slab (caller holds the lock). Slabs grow with the pool, so a
    // small workbook takes little; the largest are huge pages, which a
    // large sheet's memory is first touched in far fewer faults.
    TBump NewSlab() {
        std::size_t size = MinSlabSize;
        while (size < MaxSlabSize && size < SlabBytes / 2) size *= 2;
        auto* p = static_cast<std::byte*>(::operator new(size, std::align_val_t(size)));
        Slabs.push_back(TSlab(p, TSlabDelete{size}));
#if defined(MADV_HUGEPAGE)
        if (size == MaxSlabSize) ::madvise(p, size, MADV_HUGEPAGE);
#endif
        SlabBytes += size;
        return {p, size};
    }
};

// Built in static storage and never destroyed: records may be freed by the
// destructors of other static objects, in any order.
TShared& Shared() {
    alignas(TShared) static std::byte storage[sizeof(TShared)];
    static TShared* const shared = ::new (storage) TShared();
    return *shared;
}

// Plain data, so that it is usable at any time on its thread; TThreadEnd
// hands its blocks to the shared list when the thread ends.
struct TThreadCache {
    // Per size, the block freed last, served first while it is still in the
    // cache (a list that grows frees one block and takes another).
    std::array<void*, ClassCount> Hot{};
    std::array<TFreeList, ClassCount> Free;
    TBump Bump;
    bool Ended = false;
};
thread_local constinit TThreadCache Cache;

// Hands a list to the shared batches (caller holds the lock).
void GiveBatch(TShared& s, std::size_t c, TFreeList& List) {
    if (List.Empty()) return;
    s.Free[c].push_back(List);
    List = TFreeList();
}

void ReturnAll(TThreadCache& t, TShared& s) {
    if (t.Bump.Left >= Granularity) s.Spare.push_back(t.Bump);
    t.Bump = TBump();
    for (std::size_t c = 0; c < ClassCount; ++c) {
        if (t.Hot[c]) t.Free[c].Push(std::exchange(t.Hot[c], nullptr));
        GiveBatch(s, c, t.Free[c]);
    }
}

struct TThreadEnd {
    TThreadEnd() = default;
    TThreadEnd(const TThreadEnd&) = delete;
    TThreadEnd& operator=(const TThreadEnd&) = delete;
    ~TThreadEnd() {
        TShared& s = Shared();
        const std::lock_guard lock(s.Mutex);
        ReturnAll(Cache, s);
        Cache.Ended = true;
    }
};

// Makes sure the calling thread's blocks go back when it ends.
void WatchThreadEnd() {
    thread_local TThreadEnd end;
    (void)end;
}

void* Cut(TBump& b, std::size_t Size) {
    void* p = b.Next;
    b.Next += Size;
    b.Left -= Size;
    return p;
}

// Room for a block of Size bytes: a spare slab end, else a new slab
// (caller holds the lock). What is left at the end of the slab given up
// is less than the largest block.
TBump TakeRoom(TShared& s, std::size_t Size) {
    for (std::size_t i = s.Spare.size(); i-- > 0;)
        if (s.Spare[i].Left >= Size) {
            const TBump b = s.Spare[i];
            s.Spare.erase(s.Spare.begin() + static_cast<std::ptrdiff_t>(i));
            return b;
        }
    return s.NewSlab();
}

// Past the thread's free list and its slab: draw a batch from the shared
// list, or start a new slab.
[[gnu::noinline]] void* Refill(std::size_t c) {
    TThreadCache& t = Cache;
    TShared& s = Shared();
    if (t.Ended) {
        // Called from destructors after the thread's end: use the shared list.
        const std::lock_guard lock(s.Mutex);
        if (s.Free[c].empty()) {
            TBump b = TakeRoom(s, BlockSize(c));
            void* p = Cut(b, BlockSize(c));
            if (b.Left >= Granularity) s.Spare.push_back(b);
            return p;
        }
        TFreeList& last = s.Free[c].back();
        void* p = last.Pop();
        if (last.Empty()) {
            last.Release();
            s.Free[c].pop_back();
        }
        return p;
    }
    WatchThreadEnd();
    const std::lock_guard lock(s.Mutex);
    if (!s.Free[c].empty()) {
        t.Free[c].Release();
        t.Free[c] = s.Free[c].front();
        s.Free[c].erase(s.Free[c].begin());
        return t.Free[c].Pop();
    }
    t.Bump = TakeRoom(s, BlockSize(c));
    return Cut(t.Bump, BlockSize(c));
}

[[gnu::noinline]] void HandOver(std::size_t c, void* Block) {
    TThreadCache& t = Cache;
    TShared& s = Shared();
    if (t.Ended) {
        const std::lock_guard lock(s.Mutex);
        if (s.Free[c].empty() || s.Free[c].back().Count() >= ThreadLimit) s.Free[c].emplace_back();
        // A batch on the shared list is never empty.
        if (!s.Free[c].back().Push(Block) && s.Free[c].back().Empty()) s.Free[c].pop_back();
        return;
    }
    WatchThreadEnd();
    if (void* older = std::exchange(t.Hot[c], Block)) t.Free[c].Push(older);
    if (t.Free[c].Count() >= ThreadLimit) {
        const std::lock_guard lock(s.Mutex);
        GiveBatch(s, c, t.Free[c]);
    }
}

}  // namespace

void* Allocate(std::size_t Size, TKind Kind) {
    if (!Pooling || Size > MaxPooledSize) return ::operator new(Size);
    const std::size_t c = ClassOf(Size, Kind);
    TThreadCache& t = Cache;
    if (t.Hot[c] && !t.Ended) return std::exchange(t.Hot[c], nullptr);
    if (!t.Free[c].Empty() && !t.Ended) return t.Free[c].Pop();
    if (t.Bump.Left >= BlockSize(c) && !t.Ended) return Cut(t.Bump, BlockSize(c));
    return Refill(c);
}

void Free(void* Block, std::size_t Size, TKind Kind) noexcept {
    if (!Block) return;
    if (!Pooling || Size > MaxPooledSize) {
        ::operator delete(Block);
        return;
    }
    const std::size_t c = ClassOf(Size, Kind);
    TThreadCache& t = Cache;
    // The first blocks of a list, or one past the limit, take the slow way.
    if (t.Hot[c] && !t.Free[c].Empty() && t.Free[c].Count() < ThreadLimit && !t.Ended) {
        t.Free[c].Push(std::exchange(t.Hot[c], Block));
        return;
    }
    HandOver(c, Block);
}

std::size_t SlabBytes() {
    TShared& s = Shared();
    const std::lock_guard lock(s.Mutex);
    return s.SlabBytes;
}

std::size_t ThreadFreeBlocks(std::size_t Size, TKind Kind) {
    if (Size > MaxPooledSize) return 0;
    const std::size_t c = ClassOf(Size, Kind);
    return Cache.Free[c].Count() + (Cache.Hot[c] ? 1 : 0);
}

std::size_t SharedFreeBlocks(std::size_t Size, TKind Kind) {
    if (Size > MaxPooledSize) return 0;
    TShared& s = Shared();
    const std::lock_guard lock(s.Mutex);
    std::size_t n = 0;
    for (const TFreeList& l : s.Free[ClassOf(Size, Kind)]) n += l.Count();
    return n;
}

}  // namespace qor::RecordPool
