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
    // A full submit made by the page script, which keeps the page's history
    // entry: it is told where to go in a header instead of by a redirect.
    bool inPlaceSubmit = false;
};

struct TIWReply {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the reply is this file's content (cache files, SendFile).
    std::string filePath;
};

// Limits on what a request may carry.
// A file of the file picker's default 4 MiB fits, with the form around it.
constexpr std::size_t kMaxRequestBodyBytes = (4u << 20) + (64u << 10);
constexpr std::size_t kMaxRequestFields = 4096;

// Serves one request of a locked session: the first page of a new session,
// a page, a full submit, a callback or a cache file. This is the request
// boundary: every exception raised by page code ends here and becomes an
// alert in the reply; the session goes on. A full submit answers "303 See
// Other" to the session URL (unless its answer is a file): the GET that
// follows renders the page with what the submit left for it, so Back and
// reload never repeat the action; a submit made in place gets "200" with
// the redirect's address in X-IW-Location. A page or reply larger than the
// controller's MaxPageBytes is answered with an error.
void ServeSessionRequest(TIWApplication& app, TIWServerControllerBase& controller, const TIWRequest& request,
                         TIWReply& reply);

// Ends a session (locked, taken out of the server's table): frees its pages
// inside the same boundary, so that what their teardown raises is logged and
// the rest are freed all the same. The session object may then be destroyed.
void EndSession(TIWApplication& app);

}  // namespace qor
