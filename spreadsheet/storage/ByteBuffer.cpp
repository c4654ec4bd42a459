#include "spreadsheet/storage/ByteBuffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "platform/rtl/Sanitizers.h"

namespace qor {

namespace {

constexpr std::size_t HugePage = 2 * 1024 * 1024;
// Below this a buffer comes from the heap.
constexpr std::size_t MappedFrom = 1024 * 1024;
// Freed mappings kept, and the largest one kept: a server that once saved a
// huge workbook should not hold its memory for good.
constexpr std::size_t CacheSlots = 2;
constexpr std::size_t MaxCachedSize = 64 * 1024 * 1024;
// The address checker sees overruns only in the heap's blocks.
constexpr bool Mapping = !QOR_ADDRESS_SANITIZER;

struct TBlock {
    std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
};

struct TCache {
    std::mutex Mutex;
    std::array<TBlock, CacheSlots> Blocks;
};

// Never destroyed: buffers may be freed by destructors of other statics.
TCache& Cache() {
    alignas(TCache) static std::byte storage[sizeof(TCache)];
    static TCache* const cache = ::new (storage) TCache();
    return *cache;
}

bool IsMapped(std::size_t Capacity) { return Mapping && Capacity >= HugePage; }

// A mapping of Size bytes (a multiple of HugePage) aligned to HugePage, so
// that all of it can be huge pages.
std::uint8_t* MapBlock(std::size_t Size) {
    void* p = ::mmap(nullptr, Size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    auto* raw = static_cast<std::uint8_t*>(p);
    const std::size_t lead = (HugePage - reinterpret_cast<std::uintptr_t>(raw) % HugePage) % HugePage;
    if (lead > 0) ::munmap(raw, lead);
    ::munmap(raw + lead + Size, HugePage - lead);
#if defined(MADV_HUGEPAGE)
    ::madvise(raw + lead, Size, MADV_HUGEPAGE);
#endif
    return raw + lead;
}

// The smallest kept block of at least Size bytes, else a new mapping.
TBlock TakeBlock(std::size_t Size) {
    TCache& c = Cache();
    {
        const std::lock_guard lock(c.Mutex);
        TBlock* best = nullptr;
        for (TBlock& b : c.Blocks)
            if (b.Data && b.Size >= Size && (!best || b.Size < best->Size)) best = &b;
        if (best) return std::exchange(*best, TBlock());
    }
    return {MapBlock(Size), Size};
}

// Keeps a freed block in place of the smallest kept one (or an empty slot).
void GiveBlock(TBlock Block) noexcept {
    if (Block.Size <= MaxCachedSize) {
        TCache& c = Cache();
        const std::lock_guard lock(c.Mutex);
        TBlock* slot = &c.Blocks[0];
        for (TBlock& b : c.Blocks)
            if (!b.Data || b.Size < slot->Size) slot = &b;
        if (!slot->Data || slot->Size < Block.Size) std::swap(*slot, Block);
    }
    if (Block.Data) ::munmap(Block.Data, Block.Size);
}

}  // namespace

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)) {}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
    }
    return *this;
}

void TByteBuffer::Release() noexcept {
    if (!FData) return;
    if (IsMapped(FCapacity))
        GiveBlock({FData, FCapacity});
    else
        ::operator delete(FData);
    FData = nullptr;
    FSize = FCapacity = 0;
}

void TByteBuffer::Reserve(std::size_t aCapacity) {
    if (aCapacity <= FCapacity) return;
    std::uint8_t* data = nullptr;
    std::size_t capacity = aCapacity;
    if (Mapping && aCapacity >= MappedFrom) {
        capacity = (aCapacity + HugePage - 1) / HugePage * HugePage;
        const TBlock b = TakeBlock(capacity);
        data = b.Data;
        capacity = b.Size;
    } else {
        data = static_cast<std::uint8_t*>(::operator new(capacity));
    }
    if (FSize > 0) std::memcpy(data, FData, FSize);
    const std::size_t size = FSize;
    Release();
    FData = data;
    FSize = size;
    FCapacity = capacity;
}

void TByteBuffer::ResizeUninitialized(std::size_t aSize) {
    if (aSize > FCapacity) Reserve(std::max(aSize, FCapacity * 2));
    FSize = aSize;
}

void TByteBuffer::Append(const void* aBytes, std::size_t aCount) {
    if (aCount == 0) return;
    const std::size_t at = FSize;
    ResizeUninitialized(FSize + aCount);
    std::memcpy(FData + at, aBytes, aCount);
}

std::size_t ByteBufferCachedBytes() {
    TCache& c = Cache();
    const std::lock_guard lock(c.Mutex);
    std::size_t n = 0;
    for (const TBlock& b : c.Blocks) n += b.Data ? b.Size : 0;
    return n;
}

}  // namespace qor
