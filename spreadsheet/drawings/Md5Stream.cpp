#include "spreadsheet/drawings/Md5Stream.h"

#include <openssl/evp.h>

#include "spreadsheet/file/Messages.h"

namespace qor {

struct TMd5Stream::Context {
    EVP_MD_CTX* Ctx = nullptr;
};

TMd5Stream::TMd5Stream() : FContext(new Context) {
    FContext->Ctx = EVP_MD_CTX_new();
    if (!FContext->Ctx) {
        delete FContext;
        throw EExcelException(ErrInternal);
    }
    Start();
}

TMd5Stream::~TMd5Stream() {
    EVP_MD_CTX_free(FContext->Ctx);
    delete FContext;
}

void TMd5Stream::Start() {
    if (EVP_DigestInit_ex(FContext->Ctx, EVP_md5(), nullptr) != 1) throw EExcelException(ErrInternal);
    FCount = 0;
}

int64_t TMd5Stream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    if (EVP_DigestUpdate(FContext->Ctx, buffer, static_cast<std::size_t>(count)) != 1)
        throw EExcelException(ErrInternal);
    FCount += count;
    return count;
}

int64_t TMd5Stream::Read(void*, int64_t) { return 0; }

int64_t TMd5Stream::Seek(int64_t offset, TSeekOrigin origin) {
    // Only asking where the stream stands is allowed.
    const int64_t target = origin == soBeginning ? offset : FCount + offset;
    if (target != FCount) throw EStreamError("Invalid stream operation");
    return FCount;
}

void TMd5Stream::SetSize(int64_t) { throw EStreamError("Invalid stream operation"); }

TMd5Digest TMd5Stream::GetDigest() {
    TMd5Digest digest{};
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(FContext->Ctx, digest.data(), &len) != 1 || len != digest.size())
        throw EExcelException(ErrInternal);
    Start();
    return digest;
}

TMd5Digest Md5Of(const void* data, std::size_t size) {
    TMd5Stream s;
    s.Write(data, static_cast<int64_t>(size));
    return s.GetDigest();
}

}  // namespace qor
