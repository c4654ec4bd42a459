#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/web/IWEscape.h"
#include "platform/web/IWMultipart.h"

namespace qor {

class TIWApplication;
class TIWServerControllerBase;

// A request to one session, as the server (or a test) hands it over after
// the session was found, checked and locked. No HTTP types here.
struct TIWRequest {
    std::string method = "GET";
    // The path below the session URL: "", "callback" or "cache/NAME".
    std::string subPath;
    std::vector<TIWField> query;
    std::vector<TIWField> fields;
    // Files of a multipart body.
    std::vector<TIWUploadedFile> files;
    // The browser's User-Agent header.
    std::string userAgent;
};

struct TIWReply {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the reply is this file's content (cache files, SendFile).
    std::string filePath;
};

// Cookie set on a reply that is a file (SendFile), for the page lock.
inline constexpr std::string_view kDownloadCookie = "IW_DOWNLOAD";

// Limits on what a request may carry.
constexpr std::size_t kMaxRequestBodyBytes = 4u << 20;
constexpr std::size_t kMaxRequestFields = 4096;

// Serves one request of a locked session: the first page of a new session,
// a page, a full submit, a callback or a cache file. This is the request
// boundary: every exception raised by page code ends here and becomes an
// alert in the reply; the session goes on. A full submit answers "303 See
// Other" to the session URL (unless its answer is a file): the GET that
// follows renders the page with what the submit left for it, so Back and
// reload never repeat the action. A page or reply larger than the
// controller's MaxPageBytes is answered with an error.
void ServeSessionRequest(TIWApplication& app, TIWServerControllerBase& controller, const TIWRequest& request,
                         TIWReply& reply);

// A file of a cache folder by its bare name (letters, digits, ".", "_", "-";
// nothing else, so no other folder is reachable), or 404.
void ServeCacheFile(const std::string& dir, std::string_view name, TIWReply& reply);

// The page shown when a page with BrowserSecurityCheck is asked for by
// another browser family than the session's.
std::string BrowserChangedPage();
inline constexpr std::string_view kBrowserChangedMessage =
    "This session was started in another browser. Please start a new session.";

// The page shown for an unknown or expired session: it says so and links to
// a new session.
std::string SessionExpiredPage(const std::string& appName);

// Content-Type of a file by its extension, or for ".TMP" (and unknown
// extensions) by the first bytes of the file.
std::string ContentTypeOfFile(const std::string& fileName, std::string_view firstBytes);

}  // namespace qor
