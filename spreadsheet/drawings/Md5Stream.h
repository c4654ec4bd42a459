#pragma once
// A write-only stream that digests what is written to it: pictures are
// identified by the MD5 digest of their bytes, so that a picture placed twice
// is stored once.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/rtl/Streams.h"

namespace qor {

using TMd5Digest = std::array<std::uint8_t, 16>;

class TMd5Stream : public TStream {
public:
    TMd5Stream();
    ~TMd5Stream() override;

    // Digests the bytes; returns count.
    int64_t Write(const void* buffer, int64_t count) override;
    // Nothing can be read back.
    int64_t Read(void* buffer, int64_t count) override;
    // The position is the number of bytes digested; moving it is refused.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;

    // The digest of everything written since the start (or the last call);
    // the stream then starts over.
    TMd5Digest GetDigest();

private:
    void Start();
    struct Context;
    std::unique_ptr<Context> FContext;
    int64_t FCount = 0;
};

// The digest of a block of bytes.
TMd5Digest Md5Of(const void* data, std::size_t size);

}  // namespace qor
