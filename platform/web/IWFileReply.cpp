/*
 * Fills a reply from a file on disk, either the one an application has pending for its user or one
 * asked for by name from a cache directory. Both paths read the whole file into the reply body
 * first and set status and headers only once that has worked, because the content type may have to
 * be told from the loaded bytes. They part on failure: the pending file throws, while the cache
 * lookup turns into a plain 404. No state is kept here between calls.
 */
#include "platform/web/IWFileReply.h"

#include <filesystem>
#include <fstream>

#include "platform/rtl/Exception.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWRequest.h"

namespace qor {
namespace {

// 256 shifted by 20 bits is 268,435,456 bytes; a file of exactly that size still loads. The whole
// body is held in memory, so this also bounds what one reply can take.
constexpr std::size_t kMaxReplyFileBytes = 256u << 20;
constexpr std::size_t kMaxCacheNameLength = 128;

// Letters, digits, dot, underscore and hyphen only: with no slash or backslash a name cannot point
// into another directory. The ban on a leading dot rules out "." and ".." as well as hidden files,
// so "a.b.png" passes and ".png" does not.
bool ValidCacheName(std::string_view name) {
    if (name.empty() || name.size() > kMaxCacheNameLength || name[0] == '.') return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool LoadFile(const std::string& path, std::string& body) {
    std::error_code ec;
    // symlink_status looks at the link itself and not its target, so a symbolic link is no regular
    // file here and is refused, as directories are.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxReplyFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    body.resize(static_cast<std::size_t>(size));
    in.read(body.data(), static_cast<std::streamsize>(size));
    // Cuts the body to the bytes really read, in case the file became shorter after its size was
    // taken.
    body.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// The name goes inside a quoted header value, so quotes, backslashes, control characters such as
// CR and LF, and non-ASCII bytes are dropped, not escaped: "a/b;c.txt" becomes "abc.txt". A name
// with nothing left becomes "download".
std::string SafeFileName(std::string_view name) {
    std::string r;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '"' && c != '\\' &&
            c != '/' && c != ';')
            r += c;
    return r.empty() ? "download" : r;
}

}  // namespace

void WriteNotFound(TIWReply& reply) {
    reply.status = 404;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = "Not found";
}

// Precondition: app has a pending file.
void WritePendingFile(TIWApplication& app, TIWReply& reply) {
    const TIWApplication::PendingFile* f = app.PendingSendFile();
    // Loading comes before the other fields are touched, so when this throws, the reply's status,
    // type and headers are as the caller left them.
    if (!LoadFile(f->path, reply.body)) throw EFOpenError("Cannot open file \"" + f->fileName + "\".");
    reply.status = 200;
    reply.contentType = f->contentType.empty() ? ContentTypeOfFile(f->fileName, reply.body) : f->contentType;
    reply.headers.clear();
    reply.headers.emplace_back("Content-Disposition", std::string(f->attachment ? "attachment" : "inline") +
                                                          "; filename=\"" + SafeFileName(f->fileName) + "\"");
    // Makes the browser keep to the declared type instead of guessing one from the content.
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Cache-Control", "no-store");
    // A submit answered by a file leaves its page in place; this marker (no
    // identity in it) tells a page locked on submit to unlock.
    reply.headers.emplace_back("Set-Cookie",
                               std::string(kDownloadCookie) + "=1; Path=" + app.SessionURL() + "; SameSite=Strict");
}

void ServeCacheFile(const std::string& dir, std::string_view name, TIWReply& reply) {
    // The name is checked before it is joined to the directory; a refused name and a missing file
    // give the same 404.
    if (dir.empty() || !ValidCacheName(name)) return WriteNotFound(reply);
    const std::string path = dir + "/" + std::string(name);
    if (!LoadFile(path, reply.body)) return WriteNotFound(reply);
    reply.status = 200;
    reply.contentType = ContentTypeOfFile(std::string(name), reply.body);
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Cache-Control", "no-store");
}

// The extension decides first, and the leading bytes count only when it is absent or not in the
// table: "photo.JPG" gives image/jpeg whatever its content.
std::string ContentTypeOfFile(const std::string& fileName, std::string_view b) {
    std::string ext;
    if (const auto dot = fileName.rfind('.'); dot != std::string::npos) ext = fileName.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const std::pair<const char*, const char*> kTypes[] = {{"gif", "image/gif"},
                                                                 {"jpg", "image/jpeg"},
                                                                 {"jpeg", "image/jpeg"},
                                                                 {"png", "image/png"},
                                                                 {"bmp", "image/bmp"},
                                                                 {"tif", "image/tiff"},
                                                                 {"tiff", "image/tiff"},
                                                                 {"ico", "image/x-icon"},
                                                                 {"svg", "image/svg+xml"},
                                                                 {"xls", "application/vnd.ms-excel"},
                                                                 {"css", "text/css; charset=utf-8"},
                                                                 {"js", "application/javascript; charset=utf-8"},
                                                                 {"html", "text/html; charset=utf-8"},
                                                                 {"htm", "text/html; charset=utf-8"},
                                                                 {"txt", "text/plain; charset=utf-8"},
                                                                 {"csv", "text/csv; charset=utf-8"},
                                                                 {"xml", "text/xml; charset=utf-8"},
                                                                 {"json", "application/json"}};
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    // substr shortens to what is there, so a body smaller than the signature, even an empty one,
    // just compares unequal.
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("GIF8")) return "image/gif";
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
    if (starts("BM")) return "image/bmp";
    // The explicit length 4 keeps the embedded zero byte; built from the bare literal, the second
    // view would end at "MM" and match any text starting so.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "image/tiff";
    if (starts("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return "application/vnd.ms-excel";
    return "application/octet-stream";
}

}  // namespace qor
