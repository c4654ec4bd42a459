#include "platform/web/IWServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <jemalloc/jemalloc.h>
#include <malloc.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWBrowser.h"
#include "platform/web/IWCommandLine.h"
#include "platform/web/IWControl.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWFileReply.h"
#include "platform/web/IWHttpServer.h"
#include "platform/web/IWMultipart.h"
#include "platform/web/IWPageWriter.h"
#include "platform/web/IWRequest.h"
#include "platform/web/IWServerController.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;

constexpr std::size_t kSessionIdBytes = 16;
constexpr std::size_t kMaxStaticFileBytes = 64u << 20;
// The cache folder of a run: the prefix, six characters of mkdtemp, and a
// lock file held for the run's life, so that a later run knows a folder
// whose owner is gone.
constexpr std::string_view kCacheFolderPrefix = "qor-cache-";
constexpr std::size_t kCacheFolderNameChars = 16;
constexpr const char* kCacheLockName = ".lock";
// A folder of ours without its lock file (an older run's, or one starting
// right now) is left alone until it is this old.
constexpr auto kUnlockedFolderAge = std::chrono::hours(1);
// The allocator is asked to give memory back when the connections fell by
// this many from their peak, or sessions ended.
constexpr std::size_t kTrimConnectionDrop = 1000;
constexpr std::size_t kLogIdChars = 6;
constexpr auto kTimeoutInterval = std::chrono::seconds(60);
constexpr auto kPurgeInterval = std::chrono::seconds(15);

std::atomic<bool> gLogRequests{false}, gLogErrors{false};
std::mutex gLogMutex;

void WriteLogLine(std::string_view line) {
    // One write per line: standard error is unbuffered.
    thread_local std::string buffer;
    buffer.assign(line).push_back('\n');
    std::lock_guard lock(gLogMutex);
    std::fwrite(buffer.data(), 1, buffer.size(), stderr);
}

// Paths compare without regard to case; lookups take a view, no copy.
struct CaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char x = LowerChar(a[i]), y = LowerChar(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
    static char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
};

std::map<std::string, std::string, CaseLess>& InternalFiles() {
    static std::map<std::string, std::string, CaseLess> files;
    return files;
}
// Control units register from their static initialisers: both live in
// functions so that they exist whatever the order of initialisation.
std::shared_mutex& InternalMutex() {
    static std::shared_mutex m;
    return m;
}

std::string NewSessionId() {
    unsigned char bytes[kSessionIdBytes];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EOutOfResources("The system's random generator failed.");
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

THttpAnswer Plain(unsigned status, std::string text) {
    THttpAnswer a;
    a.status = status;
    a.body = std::move(text);
    return a;
}

THttpAnswer Redirect(unsigned status, std::string location) {
    THttpAnswer a;
    a.status = status;
    a.headers.emplace_back("Location", std::move(location));
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
}

THttpAnswer BusyPage() {
    THttpAnswer a;
    a.status = 503;
    a.contentType = "text/html; charset=utf-8";
    a.headers.emplace_back("Retry-After", std::to_string(kRetryAfterSeconds));
    a.headers.emplace_back("Cache-Control", "no-store");
    a.body =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"><title>Server "
        "busy</title></head><body>\n"
        "<p id=\"IW_BUSY\">The server has too many sessions right now. Please try again in a few minutes.</p>\n"
        "<p><a href=\"/\">Try again</a></p>\n</body></html>\n";
    return a;
}

// Whether a POST comes from one of our own pages: its Origin names this
// server, scheme, host and port (the configured name when one is set, else
// plain HTTP at the request's Host), or, without one, Sec-Fetch-Site does
// not say another site. Our pages forbid referrers, so a browser's form post
// from them says "Origin: null", like one from an opaque page: that is taken
// only when Sec-Fetch-Site says the same origin, or says nothing (browsers
// send it only to secure origins, so a plain-HTTP page of ours posts without
// it). Requests with neither header (scripts, old browsers) are taken.
bool SameSite(const THttpRequest& req, const std::string& serverName) {
    const std::string origin = LowerCase(req.Header("Origin"));
    const std::string fetchSite = LowerCase(req.Header("Sec-Fetch-Site"));
    if (origin.empty()) return fetchSite != "cross-site";
    if (origin == "null") return fetchSite.empty() || fetchSite == "same-origin";
    // "scheme://host[:port]", the scheme's own port written or not.
    const auto normalized = [](std::string_view url) -> std::string {
        std::string_view defaultPort;
        std::string text;
        if (url.rfind("http://", 0) == 0) {
            defaultPort = ":80";
            text = "http://";
        } else if (url.rfind("https://", 0) == 0) {
            defaultPort = ":443";
            text = "https://";
        } else {
            return {};
        }
        std::string_view authority = url.substr(text.size());
        if (authority.empty() || authority.find('/') != std::string_view::npos) return {};
        if (authority.size() > defaultPort.size() &&
            authority.substr(authority.size() - defaultPort.size()) == defaultPort)
            authority.remove_suffix(defaultPort.size());
        return text.append(authority);
    };
    // The server itself speaks plain HTTP; a configured name may say how
    // browsers reach it in front of a proxy ("https://app.example").
    std::string own = LowerCase(serverName.empty() ? req.Header("Host") : std::string_view(serverName));
    if (own.find("://") == std::string::npos) own.insert(0, "http://");
    const std::string ours = normalized(own);
    return !ours.empty() && normalized(origin) == ours;
}

// Removes the cache folders of earlier runs whose owner is gone: ours by
// name and owner, with a lock file that nobody holds (or, without one,
// older than kUnlockedFolderAge).
void RemoveLeftCacheFolders(const fs::path& tempDir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tempDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != kCacheFolderNameChars || name.rfind(kCacheFolderPrefix, 0) != 0) continue;
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        const int fd = open((entry.path() / kCacheLockName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
            if (errno == ENOENT && age > kUnlockedFolderAge) fs::remove_all(entry.path(), ec);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(entry.path(), ec);
        close(fd);
    }
}

// A stop with more sessions than this moves the cache folder aside and has
// it removed in the background.
constexpr std::size_t kStopSessionsInline = 200;

// Moves a cache folder to a new name of ours beside it (one that a later
// run removes once no run holds its lock); answers the new path, or "" when
// it could not.
std::string MoveAside(const std::string& folder) {
    std::string tmpl = (fs::path(folder).parent_path() / (std::string(kCacheFolderPrefix) + "XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    // Over the empty folder just made.
    if (std::rename(folder.c_str(), tmpl.c_str()) != 0) {
        rmdir(tmpl.c_str());
        return {};
    }
    return tmpl;
}

// Removes a folder in a process that outlives this one; false when none
// could start.
bool RemoveInBackground(const std::string& folder) {
    // The shell leaves at once; its "rm" goes on alone.
    const char* argv[] = {"sh", "-c", "rm -rf -- \"$1\" </dev/null >/dev/null 2>&1 &", "sh", folder.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

THttpAnswer FromReply(TIWReply& reply) {
    THttpAnswer a;
    a.status = static_cast<unsigned>(reply.status);
    a.contentType = std::move(reply.contentType);
    a.headers = std::move(reply.headers);
    a.body = std::move(reply.body);
    a.filePath = std::move(reply.filePath);
    return a;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Parses the query and the body of a session request; 0 when both are
// well-formed, else the status to answer.
unsigned ParseRequest(const THttpRequest& http, std::string_view query, TIWRequest& out) {
    if (!ParseURLEncoded(query, out.query, kMaxRequestFields)) return 400;
    if (http.method != "POST" || http.body.empty()) return 0;
    const std::string type = LowerCase(http.Header("Content-Type"));
    if (type.rfind("multipart/form-data", 0) == 0) {
        const std::string boundary = MultipartBoundary(http.Header("Content-Type"));
        if (boundary.empty()) return 400;
        return ParseMultipartFormData(http.body, boundary, out.fields, out.files, kMaxRequestFields) ? 0 : 400;
    }
    // Only what a form sends is read as one: a body a page of another site
    // may post without asking (text/plain) is not.
    if (type.rfind("application/x-www-form-urlencoded", 0) != 0) return 415;
    return ParseURLEncoded(http.body, out.fields, kMaxRequestFields) ? 0 : 400;
}

// Whether a request for the session's page draws a page or runs an action:
// a GET draws it, a POST brings the first page or names a control of the
// page shown as its action (one that names none draws and runs nothing: it
// only redirects).
bool DrawsOrActs(const TIWApplication& app, const TIWRequest& request) {
    if (request.method != "POST" || app.Forms().empty()) return true;
    const auto action = std::find_if(request.fields.begin(), request.fields.end(),
                                     [](const TIWField& f) { return f.first == "IW_Action"; });
    const TIWAppForm* form = app.ActiveForm();
    if (action == request.fields.end() || action->second.empty() || !form) return false;
    const std::vector<TIWControl*> controls = form->AllControls();
    return std::any_of(controls.begin(), controls.end(),
                       [&](const TIWControl* c) { return c->HTMLName() == action->second; });
}

}  // namespace

void SetServerLog(bool requests, bool errors) {
    gLogRequests = requests;
    gLogErrors = errors;
}

void LogServerError(std::string_view address, std::string_view path, std::string_view message) {
    if (!gLogErrors) return;
    std::string line = LogTime();
    line += ' ';
    line += address;
    line += " error ";
    line += LogSafe(LogPath(path));
    line += ": ";
    line += LogSafe(message);
    WriteLogLine(line);
}

std::string LogPath(std::string_view path) {
    TIWSessionPath sp;
    if (!ParseSessionPath(path, sp)) return std::string(path);
    std::string r = "/";
    r += sp.id.substr(0, kLogIdChars);
    if (!sp.bare) {
        r += '/';
        r += sp.subPath;
    }
    return r;
}

namespace {

// "a.b.c.0/24" for IPv4 (an IPv4-mapped IPv6 address too), the IPv6
// address cut to its first `v6Bits` bits and "/bits"; any other text stands
// for itself.
std::string NetworkOf(std::string_view address, int v6Bits) {
    std::string text(address);
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    const auto v4 = [&](const unsigned char* b) {
        return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + ".0/24";
    };
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return v4(bytes);
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return text;
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(std::begin(kMapped), std::end(kMapped), bytes)) return v4(bytes + 12);
    std::fill(bytes + v6Bits / 8, bytes + 16, 0);
    if (!inet_ntop(AF_INET6, bytes, out, sizeof out)) return text;
    return std::string(out) + "/" + std::to_string(v6Bits);
}

}  // namespace

std::string SessionNetwork(std::string_view address) { return NetworkOf(address, 64); }
std::string EvictionNetwork(std::string_view address) { return NetworkOf(address, 48); }

bool IsSessionId(std::string_view s) {
    if (s.size() != kSessionIdBytes * 2) return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ParseSessionPath(std::string_view rawPath, TIWSessionPath& out) {
    if (rawPath.empty() || rawPath[0] != '/') return false;
    const std::string_view rest = rawPath.substr(1);
    const std::size_t slash = rest.find('/');
    const std::string_view first = rest.substr(0, slash);
    if (first.size() != kSessionIdBytes * 2) return false;
    out.id = first;
    out.bare = slash == std::string_view::npos;
    out.subPath = out.bare ? std::string_view() : rest.substr(slash + 1);
    return true;
}

struct TNetworkSessions;
struct TSessionSlot;

using TimePoint = std::chrono::steady_clock::time_point;
using Ticks = TimePoint::rep;
constexpr Ticks kNoUse = std::numeric_limits<Ticks>::min();

// The orders of the eviction index: sessions that never drew a page (a
// bare "/" whose redirect was not followed) by when they began, the others
// that have not earned their place and earned ones by their last use.
enum TEvictionOrder { kBare, kFirstPages, kEarned, kOrders };

// A session's place in an order. Its time is its last use when it was
// filed: the use recorded since may be later, and it is filed again when
// the order reaches it.
struct TEvictionKey {
    Ticks at = 0;
    std::uint64_t serial = 0;
    TSessionSlot* slot = nullptr;
    bool operator<(const TEvictionKey& o) const { return at != o.at ? at < o.at : serial < o.serial; }
};
using TEvictionSet = std::set<TEvictionKey>;

// A session and what the server keeps beside it. Its requests run one at a
// time on its strand of the worker pool; other sessions run in parallel.
struct TSessionSlot {
    TSessionSlot(std::shared_ptr<TIWApplication> a, const net::io_context::executor_type& workers, TimePoint began)
        : app(std::move(a)), strand(net::make_strand(workers)), created(began) {}
    std::shared_ptr<TIWApplication> app;
    net::strand<net::io_context::executor_type> strand;
    // When it began (the server's clock).
    const TimePoint created;
    // Requests of its own page that drew a page or ran an action (its first
    // page, pages, submits naming a control, callbacks its page offered; not
    // 404s, cache files, nor a post that names no action); a session at 1 or
    // less has shown only its first page.
    std::atomic<unsigned> served{0};
    // Its uses as its requests record them (under the session's lock, with
    // no lock of the server): the first, the last, and whether one came
    // kEarnedUse or more after the first.
    std::atomic<Ticks> firstUse{kNoUse}, lastUse{kNoUse};
    std::atomic<bool> earned{false};
    // Under the server's sessionsMutex: its network (none once it has left
    // the table), the network its cap counts, and where it is filed.
    TNetworkSessions* network = nullptr;
    std::string capNetwork;
    TEvictionOrder filedIn = kBare;
    TEvictionKey key;
    // One request of the session at a time holds or waits for a place of
    // its address; the others wait here, so that one busy session cannot
    // take every place of an address that other users share.
    std::mutex turnMutex;
    bool inTurn = false;
    std::deque<std::function<void()>> turns;
};

// The sessions of one network (EvictionNetwork) in each order.
struct TNetworkSessions {
    std::string name;
    std::size_t count = 0;
    TEvictionSet orders[kOrders];
};

// Networks holding more than kMinFairShare, the one holding the most first.
struct TBigNetworkLess {
    bool operator()(const std::pair<std::size_t, TNetworkSessions*>& a,
                    const std::pair<std::size_t, TNetworkSessions*>& b) const {
        return a.first != b.first ? a.first > b.first : std::less<>()(a.second, b.second);
    }
};

struct TIWServer::Impl {
    explicit Impl(TIWServerControllerBase& c) : controller(c) {}
    ~Impl() {
        if (cacheLock >= 0) close(cacheLock);
    }

    TIWServerControllerBase& controller;
    std::unique_ptr<THttpServer> http;
    // Session time-outs and the cache purge.
    std::thread serviceThread;
    std::mutex stopMutex;
    std::condition_variable stopCv;
    bool stopping = false;
    bool started = false;
    int port = 0;
    mutable std::shared_mutex sessionsMutex;
    std::unordered_map<std::string, std::shared_ptr<TSessionSlot>> sessions;
    std::unordered_map<std::string, int> sessionsPerAddress;
    // What a full table takes a place back from (see kFirstPageGrace):
    // every session in each order and each network's, the networks holding
    // more than kMinFairShare, and the sessions the per-network cap counts.
    // Every change and every choice is a few steps of an ordered set, never
    // a scan; all under sessionsMutex. A request records its use in its
    // session alone: the orders catch up when a place is needed.
    std::unordered_map<std::string, TNetworkSessions> networks;
    TEvictionSet orders[kOrders];
    std::set<std::pair<std::size_t, TNetworkSessions*>, TBigNetworkLess> bigNetworks;
    std::unordered_map<std::string, std::size_t> capCounts;
    std::uint64_t serials = 0;
    // Off only in a benchmark that measures what recording uses costs.
    const bool recordUses = std::getenv("QOR_BENCH_NO_USE_RECORD") == nullptr;
    std::string filesDir;
    std::string cacheRoot;
    int cacheLock = -1;
    Clock clock = [] { return std::chrono::steady_clock::now(); };
    // Sessions ended since the allocator was last asked for memory back.
    std::atomic<bool> sessionsEnded{false};

    // Requests of one client address under way, and those waiting for a
    // place (each holds a connection, so they are bounded by its cap).
    struct TAddressGate {
        int running = 0;
        std::deque<std::function<void()>> waiting;
    };
    // Every request passes a gate twice; the gates are spread over shards by
    // address so that the I/O threads do not queue on one lock.
    struct TGateShard {
        std::mutex mutex;
        std::unordered_map<std::string, TAddressGate> gates;
    };
    static constexpr std::size_t kGateShards = 64;
    std::array<TGateShard, kGateShards> gateShards;
    TGateShard& GateShard(const std::string& address) {
        return gateShards[std::hash<std::string>{}(address) % kGateShards];
    }
    int rendersPerAddress = 1;
    // Runs work now when its address has a place, else queues it.
    void Gated(const std::string& address, std::function<void()> work);
    // Gives the place to the address's next waiting request.
    void GateDone(const std::string& address);

    // Runs a session's request when no other of its requests holds or waits
    // for an address place, else queues it behind them.
    // The slot is let go before the work runs (it finds it again by its
    // weak reference), so that a session that ends with this request goes
    // with it.
    static void TakeTurn(std::shared_ptr<TSessionSlot> slot, std::function<void()> work);
    // Passes the session's turn to its next request.
    void TurnDone(TSessionSlot& slot);

    // Under sessionsMutex: the sessions a network holds (the cap's count);
    // a new session joins its network's, one leaving the table leaves them.
    std::size_t NetworkCountLocked(const std::string& network);
    void JoinLocked(TSessionSlot& slot, const std::string& address);
    void LeaveLocked(TSessionSlot& slot);
    // Under sessionsMutex: files the session where its recorded uses put
    // it; false when it is there already.
    bool Refile(TSessionSlot& slot);
    // Under sessionsMutex: the first session of `order` filed at or before
    // `bound` that is not busy with a request, with its lock taken; the
    // sessions it passes are filed again as they stand, and one filed into
    // `alsoMovedTo` so is taken too. nullptr when none.
    TSessionSlot* FirstFree(TEvictionSet& order, Ticks bound, TEvictionOrder alsoMovedTo = kOrders);
    // Under sessionsMutex: takes a place back for a newcomer (see
    // kFirstPageGrace), never from a session busy with a request. nullptr
    // when every session is busy.
    std::shared_ptr<TSessionSlot> EvictLocked();
    // The session drew a page or ran an action at `now` (under its lock).
    static void RecordUse(TSessionSlot& slot, TimePoint now);
    // Ends sessions taken out of the table: their pages are freed under the
    // request boundary.
    void End(std::vector<std::shared_ptr<TSessionSlot>>& doomed);
    // The same for many at once (the server stopping), on several threads.
    void EndInParallel(std::vector<std::shared_ptr<TSessionSlot>>& doomed);

    void Handle(const std::shared_ptr<THttpExchange>& exchange);
    void NewSession(const THttpRequest& req, THttpExchange& exchange);
    THttpAnswer ServeStatic(std::string_view rawPath);
    void ServeSession(const std::shared_ptr<THttpExchange>& exchange, std::string_view id, std::string_view sub,
                      std::string_view query);
    // A session request on its strand: parsed and served under the
    // session's lock; answers the reply (the caller sends it once it has let
    // go of the session).
    THttpAnswer Serve(const std::shared_ptr<THttpExchange>& exchange, std::shared_ptr<TSessionSlot> held,
                      const std::string& id, const std::string& sub, const std::string& query);
    THttpAnswer ExpiredPage() const;
    // Takes the session out of the table (under sessionsMutex).
    std::shared_ptr<TSessionSlot> EraseLocked(
        std::unordered_map<std::string, std::shared_ptr<TSessionSlot>>::iterator it);
    void Remove(const std::string& id);
};

void TIWServer::AddInternalFile(std::string_view resourceName, std::string_view urlPath) {
    std::unique_lock lock(InternalMutex());
    InternalFiles().insert_or_assign(std::string(urlPath), std::string(resourceName));
}

std::string TIWServer::InternalFileResource(std::string_view urlPath) {
    std::shared_lock lock(InternalMutex());
    const auto it = InternalFiles().find(urlPath);
    return it == InternalFiles().end() ? std::string() : it->second;
}

TIWServer::TIWServer(TIWServerControllerBase& controller) : impl_(std::make_unique<Impl>(controller)) {
    impl_->filesDir = (ProgramFolder() / controller.FilesDir()).string();
}

TIWServer::~TIWServer() { Stop(); }

void TIWServer::SetFilesDir(std::string dir) { impl_->filesDir = std::move(dir); }
void TIWServer::SetClock(Clock clock) { impl_->clock = std::move(clock); }
int TIWServer::BoundPort() const { return impl_->port; }

std::size_t TIWServer::SessionCount() const {
    std::shared_lock lock(impl_->sessionsMutex);
    return impl_->sessions.size();
}

std::size_t TIWServer::ConnectionCount() const { return impl_->http ? impl_->http->ConnectionCount() : 0; }
std::size_t TIWServer::HeldReplyBytes() const { return impl_->http ? impl_->http->HeldReplyBytes() : 0; }

int TIWServer::Start(const std::string& host, int port, const std::function<void(int port)>& listening) {
    Impl& s = *impl_;
    if (s.started) throw EInvalidOperation("The server is already running.");
    AddInternalFile("IW_JS_IWCORE", "/js/IWCore.js");

    const fs::path tempDir = fs::temp_directory_path();
    RemoveLeftCacheFolders(tempDir);
    std::string tmpl = (tempDir / (std::string(kCacheFolderPrefix) + "XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw EInvalidOperation("Cannot create the cache folder.");
    s.cacheRoot = tmpl;
    s.cacheLock = open((fs::path(s.cacheRoot) / kCacheLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (s.cacheLock >= 0) flock(s.cacheLock, LOCK_EX | LOCK_NB);
    std::error_code ec;
    fs::create_directories(fs::path(s.cacheRoot) / "_server", ec);
    s.controller.SetCacheDir((fs::path(s.cacheRoot) / "_server").string());

    THttpLimits limits;
    limits.workerThreads = std::max(1, s.controller.ThreadPoolSize());
    limits.maxConnections = static_cast<std::size_t>(std::max(1, s.controller.MaxConnections()));
    limits.maxConnectionsPerAddress = static_cast<std::size_t>(std::max(1, s.controller.MaxConnectionsPerAddress()));
    limits.bodyLimit = kMaxRequestBodyBytes;
    limits.replyWindow = std::max(std::chrono::milliseconds(1), s.controller.ReplyWindow());
    limits.minReplyBytesPerSecond = s.controller.MinReplyBytesPerSecond();
    limits.idleTimeout = std::max(std::chrono::milliseconds(1), s.controller.KeepAliveTimeout());
    limits.maxHeldReplyBytes = s.controller.MaxHeldReplyBytes();
    limits.maxHeldReplyBytesPerAddress = s.controller.MaxHeldReplyBytesPerAddress();
    limits.maxBodyBytes = s.controller.MaxBodyBytes();
    limits.maxBodyBytesPerAddress = s.controller.MaxBodyBytesPerAddress();
    // One address never takes every thread: one is left for the others.
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    s.rendersPerAddress = std::max(1, std::min(s.controller.MaxRendersPerAddress(), threads - 1));
    // A connection holds a descriptor: stay below the process limit, with
    // room for files and databases.
    constexpr rlim_t kSpareDescriptors = 256;
    if (rlimit rl{}; getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limits.maxConnections = std::min<std::size_t>(limits.maxConnections, rl.rlim_cur > 2 * kSpareDescriptors
                                                                                 ? rl.rlim_cur - kSpareDescriptors
                                                                                 : rl.rlim_cur / 2);
    s.http =
        std::make_unique<THttpServer>(limits, [this](const std::shared_ptr<THttpExchange>& e) { impl_->Handle(e); });
    if (gLogRequests)
        s.http->SetLog([](std::string_view line) { WriteLogLine(line); },
                       [](std::string_view p) { return LogPath(p); });
    if (gLogErrors) s.http->SetLimitLog([](std::string_view line) { WriteLogLine(line); });
    // Requests may come as soon as the socket listens (`listening` is
    // called while the first thread serves): what they use is set first.
    s.stopping = false;
    TIWServerControllerBase* const previous = GServerController();
    SetGServerController(&s.controller);
    try {
        s.port = s.http->Start(host, port, listening);
    } catch (...) {
        s.http.reset();
        if (GServerController() == &s.controller) SetGServerController(previous);
        fs::remove_all(s.cacheRoot, ec);
        if (s.cacheLock >= 0) close(s.cacheLock);
        s.cacheLock = -1;
        throw;
    }
    s.started = true;
    // One service thread runs both periodic tasks, each at its own
    // interval: one thread fewer to create before the first request.
    s.serviceThread = std::thread([this] {
        using SteadyClock = std::chrono::steady_clock;
        auto nextTimeouts = SteadyClock::now() + kTimeoutInterval;
        auto nextPurge = SteadyClock::now() + kPurgeInterval;
        std::unique_lock lock(impl_->stopMutex);
        for (;;) {
            if (impl_->stopCv.wait_until(lock, std::min(nextTimeouts, nextPurge), [this] { return impl_->stopping; }))
                return;
            const auto now = SteadyClock::now();
            lock.unlock();
            if (now >= nextTimeouts) {
                CheckSessionTimeouts();
                nextTimeouts = now + kTimeoutInterval;
            }
            if (now >= nextPurge) {
                PurgeCache();
                nextPurge = now + kPurgeInterval;
            }
            lock.lock();
        }
    });
    return s.port;
}

void TIWServer::Stop() {
    Impl& s = *impl_;
    if (!s.started) return;
    s.http->Stop();
    // Requests that waited for their address's turn are dropped with the
    // connections.
    for (Impl::TGateShard& shard : s.gateShards) {
        std::unordered_map<std::string, Impl::TAddressGate> waiting;
        {
            std::lock_guard lock(shard.mutex);
            waiting.swap(shard.gates);
        }
    }
    {
        std::lock_guard lock(s.stopMutex);
        s.stopping = true;
    }
    s.stopCv.notify_all();
    if (s.serviceThread.joinable()) s.serviceThread.join();
    std::vector<std::shared_ptr<TSessionSlot>> doomed;
    {
        std::unique_lock lock(s.sessionsMutex);
        doomed.reserve(s.sessions.size());
        for (auto& [id, slot] : s.sessions) {
            slot->network = nullptr;
            doomed.push_back(std::move(slot));
        }
        s.sessions.clear();
        s.sessionsPerAddress.clear();
        s.networks.clear();
        for (TEvictionSet& order : s.orders) order.clear();
        s.bigNetworks.clear();
        s.capCounts.clear();
    }
    // Removing a session's files costs the disk a few milliseconds (more
    // where every freed block is discarded at once): with many sessions the
    // cache folder is first moved aside, so that each session's end finds
    // its files gone, and a process of its own removes it after this one.
    std::error_code ec;
    std::string aside;
    if (doomed.size() > kStopSessionsInline) aside = MoveAside(s.cacheRoot);
    s.EndInParallel(doomed);
    s.http.reset();
    if (aside.empty() || !RemoveInBackground(aside)) fs::remove_all(aside.empty() ? s.cacheRoot : aside, ec);
    if (s.cacheLock >= 0) close(s.cacheLock);
    s.cacheLock = -1;
    if (GServerController() == &s.controller) SetGServerController(nullptr);
    s.started = false;
}

std::shared_ptr<TSessionSlot> TIWServer::Impl::EraseLocked(
    std::unordered_map<std::string, std::shared_ptr<TSessionSlot>>::iterator it) {
    std::shared_ptr<TSessionSlot> slot = std::move(it->second);
    sessions.erase(it);
    const auto n = sessionsPerAddress.find(slot->app->IP());
    if (n != sessionsPerAddress.end() && --n->second <= 0) sessionsPerAddress.erase(n);
    LeaveLocked(*slot);
    return slot;
}

std::size_t TIWServer::Impl::NetworkCountLocked(const std::string& network) {
    const auto it = capCounts.find(network);
    return it == capCounts.end() ? 0 : it->second;
}

void TIWServer::Impl::JoinLocked(TSessionSlot& slot, const std::string& address) {
    const std::string group = EvictionNetwork(address);
    TNetworkSessions& n = networks[group];
    n.name = group;
    if (n.count > kMinFairShare) bigNetworks.erase({n.count, &n});
    if (++n.count > kMinFairShare) bigNetworks.insert({n.count, &n});
    slot.network = &n;
    slot.capNetwork = SessionNetwork(address);
    ++capCounts[slot.capNetwork];
    slot.filedIn = kBare;
    slot.key = {slot.created.time_since_epoch().count(), ++serials, &slot};
    orders[kBare].insert(slot.key);
    n.orders[kBare].insert(slot.key);
}

void TIWServer::Impl::LeaveLocked(TSessionSlot& slot) {
    TNetworkSessions* n = slot.network;
    if (!n) return;
    orders[slot.filedIn].erase(slot.key);
    n->orders[slot.filedIn].erase(slot.key);
    slot.network = nullptr;
    if (const auto c = capCounts.find(slot.capNetwork); c != capCounts.end() && --c->second == 0) capCounts.erase(c);
    if (n->count > kMinFairShare) bigNetworks.erase({n->count, n});
    if (--n->count > kMinFairShare) bigNetworks.insert({n->count, n});
    if (n->count == 0) networks.erase(networks.find(n->name));
}

void TIWServer::Impl::RecordUse(TSessionSlot& slot, TimePoint now) {
    // Only this session's requests write these, one at a time.
    const Ticks at = now.time_since_epoch().count();
    const Ticks first = slot.firstUse.load(std::memory_order_relaxed);
    if (first == kNoUse)
        slot.firstUse.store(at, std::memory_order_relaxed);
    else if (!slot.earned.load(std::memory_order_relaxed) && now - TimePoint(TimePoint::duration(first)) >= kEarnedUse)
        slot.earned.store(true, std::memory_order_relaxed);
    slot.lastUse.store(at, std::memory_order_relaxed);
}

bool TIWServer::Impl::Refile(TSessionSlot& slot) {
    const bool earned = slot.earned.load(std::memory_order_relaxed);
    const Ticks lastUse = slot.lastUse.load(std::memory_order_relaxed);
    const bool drew = slot.served.load(std::memory_order_relaxed) > 0;
    const TEvictionOrder order = earned ? kEarned : drew ? kFirstPages : kBare;
    const Ticks at = lastUse != kNoUse ? lastUse : slot.created.time_since_epoch().count();
    if (order == slot.filedIn && slot.key.at == at) return false;
    TNetworkSessions& n = *slot.network;
    orders[slot.filedIn].erase(slot.key);
    n.orders[slot.filedIn].erase(slot.key);
    slot.filedIn = order;
    slot.key.at = at;
    orders[order].insert(slot.key);
    n.orders[order].insert(slot.key);
    return true;
}

TSessionSlot* TIWServer::Impl::FirstFree(TEvictionSet& order, Ticks bound, TEvictionOrder alsoMovedTo) {
    for (auto it = order.begin(); it != order.end() && it->at <= bound;) {
        TSessionSlot& slot = *it->slot;
        const TEvictionKey was = *it;
        // Filed again, it moved later or to another order: go on from where
        // it stood, unless it moved to the order also taken here.
        const bool moved = Refile(slot);
        if (moved && slot.filedIn != alsoMovedTo) {
            it = order.lower_bound(was);
            continue;
        }
        // One busy with a request is in use right now: passed over. A
        // request may have recorded a use between the look above and the
        // lock: with the lock held none can, and what it recorded counts.
        if (slot.app->Lock().try_lock()) {
            if (!Refile(slot)) return &slot;
            slot.app->Lock().unlock();
            it = order.lower_bound(was);
            continue;
        }
        if (moved)
            it = order.lower_bound(was);
        else
            ++it;
    }
    return nullptr;
}

void TIWServer::CheckSessionTimeouts() {
    Impl& s = *impl_;
    const auto now = s.clock();
    const auto limit = std::chrono::minutes(s.controller.SessionTimeout());
    std::vector<std::shared_ptr<TSessionSlot>> doomed;
    {
        std::unique_lock lock(s.sessionsMutex);
        for (auto it = s.sessions.begin(); it != s.sessions.end();) {
            TIWApplication& app = *it->second->app;
            std::unique_lock sessionLock(app.Lock(), std::try_to_lock);
            // A session busy with a request is not idle (and its last access
            // is read only under its lock).
            const auto idle = sessionLock.owns_lock() ? now - app.LastAccess() : std::chrono::steady_clock::duration{};
            const bool unused = it->second->served.load() <= 1;
            if (sessionLock.owns_lock() && (app.Terminated() || idle > limit || (unused && idle > kFirstPageTimeout))) {
                app.Terminate();
                sessionLock.unlock();
                doomed.push_back(s.EraseLocked(it++));
            } else {
                ++it;
            }
        }
    }
    // Ended outside the map lock; a request that still holds one sees it
    // terminated.
    s.End(doomed);
}

void TIWServer::Impl::End(std::vector<std::shared_ptr<TSessionSlot>>& doomed) {
    if (doomed.empty()) return;
    for (const auto& slot : doomed) {
        std::lock_guard lock(slot->app->Lock());
        slot->app->Terminate();
        EndSession(*slot->app);
    }
    doomed.clear();
    sessionsEnded = true;
}

void TIWServer::Impl::EndInParallel(std::vector<std::shared_ptr<TSessionSlot>>& doomed) {
    constexpr std::size_t kPerThread = 64;
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), doomed.size() / kPerThread);
    if (threads <= 1) return End(doomed);
    // Sessions are independent: their pages are freed each under its own
    // lock, as their requests run.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < doomed.size();) {
            std::shared_ptr<TSessionSlot> slot = std::move(doomed[i]);
            std::lock_guard lock(slot->app->Lock());
            slot->app->Terminate();
            EndSession(*slot->app);
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    doomed.clear();
    sessionsEnded = true;
}

std::shared_ptr<TSessionSlot> TIWServer::Impl::EvictLocked() {
    const Ticks now = clock().time_since_epoch().count();
    const auto ticks = [](std::chrono::seconds d) {
        return std::chrono::duration_cast<TimePoint::duration>(d).count();
    };
    // Sessions that never drew a page, idle first pages, long idle earned
    // sessions, young first pages, redirects just sent (their page may be
    // on its way; those whose page came since, found filed there still,
    // are young first pages too), the other earned sessions.
    constexpr Ticks kAny = std::numeric_limits<Ticks>::max();
    struct TStep {
        TEvictionOrder order;
        Ticks bound;
        TEvictionOrder alsoMovedTo = kOrders;
    };
    const TStep steps[] = {{kBare, now - ticks(kBareGrace)},  {kFirstPages, now - ticks(kFirstPageGrace)},
                           {kEarned, now - ticks(kLongIdle)}, {kFirstPages, kAny},
                           {kBare, kAny, kFirstPages},        {kEarned, kAny}};
    // An office behind one address may hold as many as the address cap
    // lets it before it counts as big.
    const std::size_t floor =
        std::max<std::size_t>(kMinFairShare, static_cast<std::size_t>(std::max(0, controller.MaxSessionsPerAddress())));
    const std::size_t share =
        std::max<std::size_t>(floor, static_cast<std::size_t>(std::max(1, controller.MaxSessions())) /
                                         std::max<std::size_t>(1, networks.size()));
    TSessionSlot* victim = nullptr;
    for (const TStep& step : steps) {
        for (const auto& [count, network] : bigNetworks) {
            if (count <= share) break;
            if ((victim = FirstFree(network->orders[step.order], step.bound, step.alsoMovedTo))) break;
        }
        if (!victim) victim = FirstFree(orders[step.order], step.bound, step.alsoMovedTo);
        if (victim) break;
    }
    if (!victim) return nullptr;
    victim->app->Terminate();
    victim->app->Lock().unlock();
    const auto it = sessions.find(victim->app->AppID());
    return it == sessions.end() ? nullptr : EraseLocked(it);
}

void TIWServer::Impl::TakeTurn(std::shared_ptr<TSessionSlot> slot, std::function<void()> work) {
    {
        std::lock_guard lock(slot->turnMutex);
        if (slot->inTurn) {
            slot->turns.push_back(std::move(work));
            return;
        }
        slot->inTurn = true;
    }
    slot.reset();
    work();
}

void TIWServer::Impl::TurnDone(TSessionSlot& slot) {
    std::function<void()> next;
    {
        std::lock_guard lock(slot.turnMutex);
        if (slot.turns.empty()) {
            slot.inTurn = false;
            return;
        }
        next = std::move(slot.turns.front());
        slot.turns.pop_front();
    }
    if (http) net::post(http->Workers(), std::move(next));
}

void TIWServer::Impl::Gated(const std::string& address, std::function<void()> work) {
    {
        TGateShard& shard = GateShard(address);
        std::lock_guard lock(shard.mutex);
        TAddressGate& gate = shard.gates[address];
        if (gate.running >= rendersPerAddress) {
            gate.waiting.push_back(std::move(work));
            return;
        }
        ++gate.running;
    }
    work();
}

void TIWServer::Impl::GateDone(const std::string& address) {
    std::function<void()> next;
    {
        TGateShard& shard = GateShard(address);
        std::lock_guard lock(shard.mutex);
        const auto it = shard.gates.find(address);
        if (it == shard.gates.end()) return;
        TAddressGate& gate = it->second;
        if (gate.waiting.empty()) {
            if (--gate.running <= 0) shard.gates.erase(it);
            return;
        }
        next = std::move(gate.waiting.front());
        gate.waiting.pop_front();
    }
    // The place passes on; the waiting request runs on another turn, not
    // inside this one's answer.
    if (http) net::post(http->Workers(), std::move(next));
}

namespace {

// The servers allocate with jemalloc; programs built without it (sanitized
// builds, the tests) have the C library's heap, and the weak reference is
// null there.
#pragma weak mallctl

void GiveFreedMemoryBack() {
    if (&mallctl != nullptr) {
        const std::string purge = "arena." + std::to_string(MALLCTL_ARENAS_ALL) + ".purge";
        mallctl(purge.c_str(), nullptr, nullptr, nullptr, 0);
        return;
    }
    malloc_trim(0);
}

}  // namespace

void TIWServer::PurgeCache() {
    Impl& s = *impl_;
    // After a peak (sessions ended, many connections closed) the allocator
    // is asked to give the freed memory back, so that the process shrinks.
    const std::size_t peak = s.http ? s.http->TakePeakConnections() : 0;
    if (s.sessionsEnded.exchange(false) || peak > ConnectionCount() + kTrimConnectionDrop) GiveFreedMemoryBack();
    std::error_code ec;
    std::vector<fs::path> orphans;
    for (const auto& entry : fs::directory_iterator(s.cacheRoot, ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsSessionId(name)) continue;
        std::shared_lock lock(s.sessionsMutex);
        if (!s.sessions.count(name)) orphans.push_back(entry.path());
    }
    for (const auto& p : orphans) fs::remove_all(p, ec);
}

void TIWServer::Impl::Remove(const std::string& id) {
    std::shared_ptr<TSessionSlot> doomed;
    std::unique_lock lock(sessionsMutex);
    const auto it = sessions.find(id);
    if (it == sessions.end()) return;
    doomed = EraseLocked(it);
    lock.unlock();
    sessionsEnded = true;
}

THttpAnswer TIWServer::Impl::ExpiredPage() const {
    THttpAnswer a;
    a.status = 404;
    a.contentType = "text/html; charset=utf-8";
    a.headers.emplace_back("Cache-Control", "no-store");
    a.body = SessionExpiredPage(controller.Title());
    return a;
}

void TIWServer::Impl::Handle(const std::shared_ptr<THttpExchange>& exchange) {
    const THttpRequest& req = exchange->Request();
    const std::string_view target = req.target;
    const std::size_t q = target.find('?');
    const std::string_view rawPath = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    if (rawPath.empty() || rawPath[0] != '/') return exchange->Answer(Plain(400, "Bad request"));
    const bool get = req.method == "GET";
    if (!get && req.method != "POST") {
        THttpAnswer a = Plain(405, "Method not allowed");
        a.headers.emplace_back("Allow", "GET, POST");
        return exchange->Answer(std::move(a));
    }
    if (!get && !SameSite(req, controller.ServerName()))
        return exchange->Answer(Plain(403, "A form of another site cannot post here."));

    if (rawPath == "/") {
        if (!get) return exchange->Answer(Plain(405, "Method not allowed"));
        return NewSession(req, *exchange);
    }
    if (const std::string resource = InternalFileResource(rawPath); !resource.empty() && get) {
        if (!ResourceExists(resource)) return exchange->Answer(Plain(404, "Not found"));
        THttpAnswer a;
        a.staticBody = ResourceBytes(resource);
        a.useStaticBody = true;
        a.acceptRanges = true;
        a.contentType = ContentTypeOfFile(std::string(rawPath), a.staticBody);
        a.headers.emplace_back("Cache-Control", "max-age=3600");
        return exchange->Answer(std::move(a));
    }
    if (rawPath.substr(0, 7) == "/cache/" || rawPath.substr(0, 7) == "/files/") {
        if (!get) return exchange->Answer(Plain(405, "Method not allowed"));
        // The disk is read on a worker, never on an I/O thread.
        return net::post(http->Workers(), [this, exchange] {
            const std::string_view path = exchange->Request().target;
            const std::string_view raw = path.substr(0, path.find('?'));
            if (raw.substr(0, 7) == "/files/") return exchange->Answer(ServeStatic(raw.substr(7)));
            // The server-wide cache: pictures shared by every session.
            TIWReply reply;
            ServeCacheFile(controller.CacheDir(), raw.substr(7), reply);
            exchange->Answer(FromReply(reply));
        });
    }
    // "/<id>" or "/<id>/<sub>"
    if (TIWSessionPath sp; ParseSessionPath(rawPath, sp)) {
        // Only a well-formed id is echoed into a redirect: any other segment
        // (say one starting with a back slash) could send the browser to
        // another host.
        if (sp.bare && IsSessionId(sp.id)) return exchange->Answer(Redirect(302, "/" + std::string(sp.id) + "/"));
        return ServeSession(exchange, sp.id, sp.subPath, query);
    }
    exchange->Answer(Plain(404, "Not found"));
}

void TIWServer::Impl::NewSession(const THttpRequest& req, THttpExchange& exchange) {
    std::string id = NewSessionId();
    auto app = std::make_shared<TIWApplication>(id, req.remoteAddress, BrowserFromUserAgent(req.Header("User-Agent")),
                                                (fs::path(cacheRoot) / id).string(), "/" + id + "/");
    const auto now = clock();
    app->SetLastAccess(now);
    auto slot = std::make_shared<TSessionSlot>(std::move(app), http->Workers(), now);
    const std::string network = SessionNetwork(req.remoteAddress);
    std::vector<std::shared_ptr<TSessionSlot>> evicted;
    {
        std::unique_lock lock(sessionsMutex);
        const auto perAddress = sessionsPerAddress.find(req.remoteAddress);
        const std::size_t inNetwork = NetworkCountLocked(network);
        if ((perAddress != sessionsPerAddress.end() && perAddress->second >= controller.MaxSessionsPerAddress()) ||
            (inNetwork > 0 && static_cast<int>(inNetwork) >= controller.MaxSessionsPerNetwork()))
            return exchange.Answer(BusyPage());
        if (sessions.size() >= static_cast<std::size_t>(std::max(1, controller.MaxSessions()))) {
            std::shared_ptr<TSessionSlot> old = EvictLocked();
            if (!old) return exchange.Answer(BusyPage());
            evicted.push_back(std::move(old));
        }
        ++sessionsPerAddress[req.remoteAddress];
        JoinLocked(*slot, req.remoteAddress);
        sessions.emplace(id, std::move(slot));
    }
    End(evicted);
    exchange.Answer(Redirect(302, "/" + id + "/"));
}

THttpAnswer TIWServer::Impl::ServeStatic(std::string_view rawRest) {
    fs::path dir = filesDir;
    std::error_code ec;
    const fs::path root = fs::canonical(dir, ec);
    if (ec) return Plain(404, "Not found");
    fs::path cur = root;
    std::size_t start = 0;
    while (start <= rawRest.size()) {
        std::size_t end = rawRest.find('/', start);
        if (end == std::string_view::npos) end = rawRest.size();
        std::string seg;
        if (!URLDecode(rawRest.substr(start, end - start), seg, false)) return Plain(400, "Bad request");
        if (seg.empty() || seg == "." || seg == ".." ||
            seg.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            return Plain(404, "Not found");
        // Names match without regard to case; an exact match wins.
        fs::path found;
        if (fs::exists(cur / seg, ec)) {
            found = cur / seg;
        } else {
            const std::string wanted = LowerCase(seg);
            for (const auto& entry : fs::directory_iterator(cur, ec))
                if (LowerCase(entry.path().filename().string()) == wanted) {
                    found = entry.path();
                    break;
                }
        }
        if (found.empty()) return Plain(404, "Not found");
        cur = found;
        start = end + 1;
        if (end == rawRest.size()) break;
    }
    // Never outside the folder, symbolic links included.
    const fs::path real = fs::canonical(cur, ec);
    if (ec) return Plain(404, "Not found");
    const std::string realStr = real.string(), rootStr = root.string() + "/";
    if (realStr.compare(0, rootStr.size(), rootStr) != 0 || !fs::is_regular_file(real, ec))
        return Plain(404, "Not found");
    const auto size = fs::file_size(real, ec);
    if (ec || size > kMaxStaticFileBytes) return Plain(404, "Not found");
    // The first bytes tell the type of a file without a known extension.
    std::string head(16, '\0');
    if (FILE* f = std::fopen(realStr.c_str(), "rb")) {
        head.resize(std::fread(head.data(), 1, head.size(), f));
        std::fclose(f);
    } else {
        return Plain(404, "Not found");
    }
    THttpAnswer a;
    a.filePath = realStr;
    a.acceptRanges = true;
    a.contentType = ContentTypeOfFile(real.filename().string(), head);
    a.headers.emplace_back("Cache-Control", "no-cache");
    return a;
}

void TIWServer::Impl::ServeSession(const std::shared_ptr<THttpExchange>& exchange, std::string_view idView,
                                   std::string_view sub, std::string_view query) {
    const THttpRequest& req = exchange->Request();
    const std::string id(idView);
    std::shared_ptr<TSessionSlot> slot;
    if (IsSessionId(id)) {
        std::shared_lock lock(sessionsMutex);
        const auto it = sessions.find(id);
        if (it != sessions.end()) slot = it->second;
    }
    if (!slot) return exchange->Answer(ExpiredPage());
    if (controller.RestrictIPs() && slot->app->IP() != req.remoteAddress)
        return exchange->Answer(Plain(403, "This session belongs to another client address."));
    // A callback changes page state: never by a link or a prefetch.
    if (sub == "callback" && req.method != "POST") {
        THttpAnswer a = Plain(405, "Method not allowed");
        a.headers.emplace_back("Allow", "POST");
        return exchange->Answer(std::move(a));
    }
    // Cache files (pictures of a page) render nothing and take no place.
    if (sub.rfind("cache/", 0) == 0) {
        auto& strand = slot->strand;
        return net::dispatch(strand, [this, exchange, held = std::move(slot), id = id, sub = std::string(sub),
                                      query = std::string(query)]() mutable {
            THttpAnswer answer = Serve(exchange, std::move(held), id, sub, query);
            exchange->Answer(std::move(answer));
        });
    }
    // The address's place is given back, and the session's turn passed on,
    // when the request is done, or when its handler is dropped unrun (the
    // server stopping).
    struct TPlace {
        TPlace(Impl* s, std::string a, std::shared_ptr<TSessionSlot> h)
            : server(s), address(std::move(a)), slot(std::move(h)) {}
        ~TPlace() {
            server->GateDone(address);
            server->TurnDone(*slot);
        }
        TPlace(const TPlace&) = delete;
        TPlace& operator=(const TPlace&) = delete;
        Impl* server;
        std::string address;
        std::shared_ptr<TSessionSlot> slot;
    };
    // When the session's turn comes, the request asks for a place of its
    // address; with one, it runs in this thread, else it waits for one. A
    // queued turn does not keep an ended session.
    auto turn = [this, exchange, weak = std::weak_ptr<TSessionSlot>(slot), id = id, sub = std::string(sub),
                 query = std::string(query)]() mutable {
        std::shared_ptr<TSessionSlot> held = weak.lock();
        if (!held) return exchange->Answer(ExpiredPage());
        const std::string& address = exchange->Request().remoteAddress;
        Gated(address, [this, exchange, held = std::move(held), id = std::move(id), sub = std::move(sub),
                        query = std::move(query)]() mutable {
            auto place = std::make_shared<TPlace>(this, exchange->Request().remoteAddress, held);
            auto& strand = held->strand;
            net::dispatch(strand, [this, exchange, place = std::move(place), held = std::move(held), id = std::move(id),
                                   sub = std::move(sub), query = std::move(query)]() mutable {
                THttpAnswer answer = Serve(exchange, std::move(held), id, sub, query);
                // The place, the session's turn and the session itself go
                // before the client hears back.
                place.reset();
                exchange->Answer(std::move(answer));
            });
        });
    };
    TakeTurn(std::move(slot), std::move(turn));
}

THttpAnswer TIWServer::Impl::Serve(const std::shared_ptr<THttpExchange>& exchange, std::shared_ptr<TSessionSlot> held,
                                   const std::string& id, const std::string& sub, const std::string& query) {
    {
        // Not kept past the request: a session that ends goes with its last
        // request, not with this handler.
        std::shared_ptr<TSessionSlot> slot = std::move(held);
        const THttpRequest& http = exchange->Request();
        TIWRequest request;
        request.method = http.method;
        request.subPath = sub;
        request.userAgent = std::string(http.Header("User-Agent"));
        request.inPlaceSubmit = http.Header("X-IW-Submit") == "in-place";
        if (const unsigned status = ParseRequest(http, query, request))
            return Plain(status, status == 415 ? "Unsupported media type" : "Bad request");

        TIWApplication& app = *slot->app;
        TIWReply reply;
        reply.body = exchange->TakeBuffer();
        bool ended = false;
        {
            std::unique_lock lock(app.Lock());
            if (app.Terminated()) return ExpiredPage();
            app.SetLastAccess(clock());
            // Only what draws the session's own page or runs one of its
            // actions shows that it is in use.
            bool ownPage = sub.empty() && DrawsOrActs(app, request);
            if (sub == "callback") {
                const auto named = [](const std::vector<TIWField>& fields) -> std::string_view {
                    for (const auto& [name, value] : fields)
                        if (name == "callback") return value;
                    return {};
                };
                std::string_view name = named(request.query);
                if (name.empty()) name = named(request.fields);
                ownPage = app.HasCallBack(name);
            }
            ServeSessionRequest(app, controller, request, reply);
            const TimePoint done = clock();
            if (ownPage && reply.status < 400) {
                ++slot->served;
                if (recordUses) RecordUse(*slot, done);
            }
            app.SetLastAccess(done);
            ended = app.Terminated();
            if (ended) EndSession(app);
        }
        if (ended) Remove(id);
        return FromReply(reply);
    }
}

int RunStandalone(int argc, char** argv, const std::function<void()>& whileServing) {
    std::string host = "0.0.0.0";
    int port = -1;
    std::string filesDir;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") {
            const std::string v = value("--port");
            char* end = nullptr;
            const long p = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "invalid port: %s\n", v.c_str());
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--files-dir") {
            filesDir = value("--files-dir");
        } else if (a == "--host") {
            host = value("--host");
        } else if (a == "--quiet") {
            quiet = true;
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--host ADDR] [--files-dir DIR] [--quiet]\n", argv[0]);
            return 2;
        }
    }
    // Signals are taken by one thread with sigwait; every other thread
    // inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A peer that goes away mid-reply must not end the process.
    signal(SIGPIPE, SIG_IGN);
    // Every connection holds a descriptor: take all the system allows.
    if (rlimit rl{}; getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    SetServerLog(!quiet, true);

    std::unique_ptr<TIWServerControllerBase> controller = TIWServerControllerBase::CreateServerController();
    TIWServer server(*controller);
    if (!filesDir.empty()) server.SetFilesDir(filesDir);
    // The address is printed as soon as the first thread serves; the other
    // threads are made while the first client connects.
    const auto listening = [&](int bound) {
        std::printf("%s serving %s\n", controller->AppName().c_str(), ServingURL(host, bound).c_str());
        std::fflush(stdout);
        if (whileServing) whileServing();
    };
    try {
        server.Start(host, port < 0 ? controller->Port() : port, listening);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    } catch (const std::exception& e) {
        // From `whileServing`: the server is stopped, and the start fails.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    int sig = 0;
    sigwait(&signals, &sig);
    server.Stop();
    std::printf("stopped\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace qor
