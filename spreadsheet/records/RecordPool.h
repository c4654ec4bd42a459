#pragma once
// Memory for record objects. A sheet holds its cells as one small object
// each, by the hundred thousand: taking them from the general heap one at a
// time made loading and filling a sheet spend most of its time in the heap's
// bookkeeping. Blocks of a few fixed sizes are cut from large slabs instead
// and kept on per-thread free lists, so that a record costs reading one
// address from an array.
//
// Slabs are never given back to the system; freed blocks serve the next
// records. A thread keeps a bounded number of free blocks; the rest, and all
// of them when the thread ends, go to a shared list that any thread draws
// from, so a workbook may be freed on another thread than the one that
// filled it.
#include <cstddef>
#include <cstdint>

#include "platform/rtl/Sanitizers.h"

namespace qor::RecordPool {

// The address checker keeps the heap's blocks, so that it still sees every
// record's use after free and every overrun.
#if QOR_ADDRESS_SANITIZER
inline constexpr bool Pooling = false;
#else
inline constexpr bool Pooling = true;
#endif

// Largest object served from the pool; larger ones come from the heap.
inline constexpr std::size_t MaxPooledSize = 256;
// Pooled sizes are rounded up to this.
inline constexpr std::size_t Granularity = 8;

// Blocks of the two kinds never serve each other. A sheet frees its cells
// row by row and its rows' lists and ROW records apart: sharing a size, the
// next workbook got its cells in an order that wandered further from the
// order of its rows with each workbook (a sheet read over and over got a
// fifth slower in 14 rounds).
enum class TKind : std::uint8_t { Records, Lists };
inline constexpr std::size_t KindCount = 2;

// Memory for an object of Size bytes (alignment 8 below MaxPooledSize, the
// heap's otherwise). Raises std::bad_alloc when none is left.
void* Allocate(std::size_t Size, TKind Kind = TKind::Records);
// Gives back what Allocate returned for the same Size and Kind.
void Free(void* Block, std::size_t Size, TKind Kind = TKind::Records) noexcept;

// For the short lists of a sheet's rows.
template <class T>
struct TAllocator {
    using value_type = T;
    TAllocator() = default;
    template <class U>
    explicit(false) TAllocator(const TAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T), TKind::Lists)); }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T), TKind::Lists); }
    template <class U>
    bool operator==(const TAllocator<U>& /*other*/) const noexcept {
        return true;
    }
};

// Figures for tests: bytes of slab taken so far, and free blocks of Size's
// class held by the calling thread and by the shared list.
std::size_t SlabBytes();
std::size_t ThreadFreeBlocks(std::size_t Size, TKind Kind = TKind::Records);
std::size_t SharedFreeBlocks(std::size_t Size, TKind Kind = TKind::Records);

}  // namespace qor::RecordPool
