#pragma once
// The bytes of a whole file image: a workbook saved into a stream (a save
// to a file path writes the file directly, and an open reads it through a
// window). Such a buffer is megabytes that are written once and read once,
// so what costs is the memory itself: a fresh page is a fault and a clear,
// and faults are slow under virtualisation. Large buffers are therefore
// taken in huge pages, their bytes are never zeroed before use, and a freed
// one is kept for the next save.
#include <cstddef>
#include <cstdint>

namespace qor {

class TByteBuffer {
public:
    TByteBuffer() = default;
    ~TByteBuffer() { Release(); }
    TByteBuffer(TByteBuffer&& other) noexcept;
    TByteBuffer& operator=(TByteBuffer&& other) noexcept;
    TByteBuffer(const TByteBuffer&) = delete;
    TByteBuffer& operator=(const TByteBuffer&) = delete;

    std::uint8_t* Data() { return FData; }
    const std::uint8_t* Data() const { return FData; }
    std::size_t Size() const { return FSize; }
    std::size_t Capacity() const { return FCapacity; }

    // Room for aCapacity bytes; the contents stay.
    void Reserve(std::size_t aCapacity);
    // Sets the size; bytes added are not initialised (the caller fills them).
    void ResizeUninitialized(std::size_t aSize);
    void Append(const void* aBytes, std::size_t aCount);

private:
    void Release() noexcept;

    std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

// Bytes kept for reuse by freed buffers (for tests).
std::size_t ByteBufferCachedBytes();

}  // namespace qor
