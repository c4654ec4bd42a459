/*
 * Feeds written bytes into a running MD5 context and counts them, the count doubling as the stream
 * position. Taking the digest finishes the context and restarts both, so one stream can digest
 * several blocks in turn.
 */
#include "spreadsheet/drawings/Md5Stream.h"

#include <md5.h>

#include <memory>

#include "platform/rtl/Exception.h"

namespace qor {

struct TMd5Stream::Context {
    MD5_CTX Ctx;
};

TMd5Stream::TMd5Stream() : FContext(std::make_unique<Context>()) { Start(); }

TMd5Stream::~TMd5Stream() = default;

void TMd5Stream::Start() {
    MD5Init(&FContext->Ctx);
    FCount = 0;
}

int64_t TMd5Stream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    MD5Update(&FContext->Ctx, static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(count));
    FCount += count;
    return count;
}

int64_t TMd5Stream::Read(void*, int64_t) { return 0; }

// An origin other than soBeginning is measured from FCount, because the current position and the
// end coincide. After 10 bytes, offset 10 from soBeginning and offset 0 from elsewhere both return
// 10.
int64_t TMd5Stream::Seek(int64_t offset, TSeekOrigin origin) {
    // Only asking where the stream stands is allowed.
    const int64_t target = origin == soBeginning ? offset : FCount + offset;
    if (target != FCount) throw EStreamError("Invalid stream operation");
    return FCount;
}

void TMd5Stream::SetSize(int64_t) { throw EStreamError("Invalid stream operation"); }

TMd5Digest TMd5Stream::GetDigest() {
    static_assert(std::tuple_size_v<TMd5Digest> == MD5_DIGEST_LENGTH);
    TMd5Digest digest{};
    MD5Final(digest.data(), &FContext->Ctx);
    Start();
    return digest;
}

TMd5Digest Md5Of(const void* data, std::size_t size) {
    TMd5Stream s;
    s.Write(data, static_cast<int64_t>(size));
    return s.GetDigest();
}

}  // namespace qor
