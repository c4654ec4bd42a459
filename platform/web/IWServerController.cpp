/*
 * Holds the process-wide server controller and its factory, and creates the cache files that
 * replies are written to. A registered factory decides which controller class gets built; the
 * built object is published separately through an atomic pointer. Cache files come into being
 * empty under a random name, either in the current session's folder or in the controller's own.
 * Content-based files add a lookup by digest on top, so that a session asking again for the same
 * bytes gets the path it already has. The session is the one WebApplication() answers, so the
 * per-session calls fail when there is none.
 */
#include "platform/web/IWServerController.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

#include <sha2.h>

#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"

namespace qor {
namespace {

std::mutex gClassMutex;
// Callers hold gClassMutex while they use the slot. Being a local static, it is built on first
// use, so a factory can be registered during another source file's static initialisation.
std::function<std::unique_ptr<TIWServerControllerBase>()>& ClassSlot() {
    static std::function<std::unique_ptr<TIWServerControllerBase>()> f;
    return f;
}
// Not an owner: storing a new pointer does not delete the previous controller.
std::atomic<TIWServerControllerBase*> gController{nullptr};

const char* kCacheError =
    "An error occurred while writing to the Cache Directory, please make sure the permissions are set correctly.";

// The cache error, with what the system said for the log: a lack of
// descriptors or disk is not a matter of permissions.
[[noreturn]] void RaiseCacheError(int error) {
    EIWCacheError e(kCacheError);
    if (error != 0) e.SetDetail("cannot create a cache file: " + std::system_category().message(error));
    throw e;
}

// The extension a cache file gets for a prefix ("png", "QVOGridExport.xls").
std::string CacheExtension(std::string_view prefix) {
    // "photo.JPEG" becomes "jpeg", then "jpg", and gives ".jpg"; "png" has no dot and is taken
    // whole; "report.pdf" is not in the list and gives ".TMP".
    std::string kind = LowerCase(prefix);
    if (const auto dot = kind.rfind('.'); dot != std::string::npos) kind = kind.substr(dot + 1);
    if (kind == "jpeg") kind = "jpg";
    if (kind == "tiff") kind = "tif";
    static constexpr std::array<std::string_view, 6> kKnown = {"gif", "jpg", "png", "bmp", "tif", "xls"};
    for (const auto k : kKnown)
        if (kind == k) return "." + kind;
    return ".TMP";
}

}  // namespace

TIWServerControllerBase* GServerController() { return gController.load(); }
void SetGServerController(TIWServerControllerBase* c) { gController.store(c); }

void TIWServerControllerBase::SetServerControllerClass(
    std::function<std::unique_ptr<TIWServerControllerBase>()> factory) {
    std::lock_guard<std::mutex> lock(gClassMutex);
    ClassSlot() = std::move(factory);
}

std::unique_ptr<TIWServerControllerBase> TIWServerControllerBase::CreateServerController() {
    std::lock_guard<std::mutex> lock(gClassMutex);
    // The factory runs with gClassMutex held, so it must not call SetServerControllerClass or
    // CreateServerController itself.
    if (ClassSlot()) return ClassSlot()();
    return std::make_unique<TIWServerControllerBase>();
}

std::string TIWServerControllerBase::NewCacheFile(std::string_view prefix, bool userCache) {
    std::string dir;
    if (userCache) {
        TIWApplication* app = WebApplication();
        if (!app) throw EIWCacheError(kCacheError);
        dir = app->UserCacheDir();
    } else {
        dir = cacheDir_;
    }
    // Also keeps path.back() below valid, which is undefined on an empty string.
    if (dir.empty()) throw EIWCacheError(kCacheError);
    // Only letters and digits of the prefix reach the file name.
    std::string stem;
    // "a-b1.png" gives the stem "AB1": the dash is skipped and the dot ends the loop. A prefix
    // without letters or digits leaves the stem empty, and the random part alone names the file.
    for (const char c : prefix) {
        if (stem.size() == 3 || c == '.') break;
        if ((c >= 'a' && c <= 'z'))
            stem += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            stem += c;
    }
    const std::string ext = CacheExtension(prefix);
    static const char* hex = "0123456789ABCDEF";
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Five bytes make ten hex digits, so "QVOGridExport.xls" yields "QVO", ten digits and
        // ".xls".
        unsigned char rnd[5];
        if (getrandom(rnd, sizeof rnd, 0) != static_cast<ssize_t>(sizeof rnd)) throw EIWCacheError(kCacheError);
        std::string name = stem;
        for (const unsigned char b : rnd) {
            name += hex[b >> 4];
            name += hex[b & 15];
        }
        name += ext;
        std::string path = dir;
        if (path.back() != '/') path += '/';
        path += name;
        // O_EXCL makes the existence test and the creation one step, so two threads drawing the
        // same name cannot both get it. The empty file stays behind to reserve the name.
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            if (userCache) WebApplication()->NoteCacheFile(path);
            return path;
        }
        // Only a name clash is worth another draw; other errors end the call at once.
        if (errno != EEXIST) RaiseCacheError(errno);
    }
    throw EIWCacheError(kCacheError);
}

TSha256Digest Sha256Digest(std::string_view bytes) {
    // SHA256Final writes SHA256_DIGEST_LENGTH bytes into the array, so the sizes must agree.
    static_assert(std::tuple_size_v<TSha256Digest> == SHA256_DIGEST_LENGTH);
    TSha256Digest digest{};
    SHA2_CTX context;
    SHA256Init(&context);
    SHA256Update(&context, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    SHA256Final(digest.data(), &context);
    return digest;
}

std::string TIWServerControllerBase::CacheFileWithContent(std::string_view prefix, std::string_view bytes) {
    // Checked before hashing, so a call without a session does not pay for the digest.
    if (!WebApplication()) throw EIWCacheError(kCacheError);
    return CacheFileWithContent(prefix, bytes, Sha256Digest(bytes));
}

// The digest must belong to these bytes; it is not checked here, and a wrong one could return a
// file with other content.
std::string TIWServerControllerBase::CacheFileWithContent(std::string_view prefix, std::string_view bytes,
                                                          const TSha256Digest& digest) {
    TIWApplication* app = WebApplication();
    if (!app) throw EIWCacheError(kCacheError);
    static const char* hex = "0123456789abcdef";
    // For "png" the key is ".png:png:" and 64 hex digits. Extension and prefix are part of it, so
    // equal bytes asked for under another type get a file of their own.
    std::string key = CacheExtension(prefix) + ":" + std::string(prefix.substr(0, 3)) + ":";
    for (const std::uint8_t b : digest) {
        key += hex[b >> 4];
        key += hex[b & 15];
    }
    if (std::string found = app->CacheFileOfContent(key); !found.empty()) return found;
    std::string path = NewCacheFile(prefix, true);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close, so a failed open, write or final flush all end here.
    if (!out) throw EIWCacheError(kCacheError);
    // The key is handed over only once the content is complete, so a failed write never registers
    // a partial file for reuse.
    app->NoteCacheFile(path, std::move(key));
    return path;
}

std::string TIWServerControllerBase::GetUserCacheURL() const {
    TIWApplication* app = WebApplication();
    if (!app) throw EInvalidOperation("No session is current on this thread.");
    return app->GetUserCacheURL();
}

}  // namespace qor
