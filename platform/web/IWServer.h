#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

class TIWServerControllerBase;

// The HTTP server: sessions in the URL, internal files, the files folder,
// cache files, pages and callbacks.
class TIWServer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit TIWServer(TIWServerControllerBase& controller);
    ~TIWServer();
    TIWServer(const TIWServer&) = delete;
    TIWServer& operator=(const TIWServer&) = delete;

    // Serves an embedded resource at a URL path ("/js/QVOGRID.js"). Fill the
    // registry before any server starts; it is only read afterwards.
    static void AddInternalFile(std::string_view resourceName, std::string_view urlPath);
    // The resource name registered for a path ("" when none).
    static std::string InternalFileResource(std::string_view urlPath);

    // Folder of the static files (default: the controller's FilesDir beside
    // the program).
    void SetFilesDir(std::string dir);
    // Time source for session time-outs (tests move it forward).
    void SetClock(Clock clock);

    // Binds host:port (0 picks a free port) and serves on background
    // threads; answers the bound port. Raises when the port cannot be bound.
    // `listening` gets the port as soon as the socket listens and the first
    // thread serves, before the other threads are made.
    int Start(const std::string& host, int port, const std::function<void(int port)>& listening = {});
    // Stops serving, frees every session and removes the cache folders.
    void Stop();
    int BoundPort() const;

    std::size_t SessionCount() const;
    // Open HTTP connections.
    std::size_t ConnectionCount() const;
    // Bytes of replies waiting in memory for clients that have not taken
    // them.
    std::size_t HeldReplyBytes() const;
    // Ends sessions idle longer than the controller's time-out, and sessions
    // that served only their first page after kFirstPageTimeout (the
    // time-out thread calls it every 60 s).
    void CheckSessionTimeouts();
    // Removes cache folders of sessions that no longer exist (every 15 s).
    void PurgeCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A session that has served no more than its first page ends after this
// idle time, so that visitors who never come back hold little.
inline constexpr std::chrono::minutes kFirstPageTimeout{2};
// With the session table full, a newcomer takes the place of another
// session. A session earns its place by use at distinct moments: a page
// drawn, a submit or a callback at least kEarnedUse after its first page.
// The order: sessions that never drew a page (their first redirect not
// followed) and began more than kBareGrace ago; then sessions that have not
// earned theirs, used last more than kFirstPageGrace ago; then earned
// sessions idle for kLongIdle or more; then the other sessions that have
// not earned theirs; then the younger ones that drew no page; then the
// other earned sessions; each least recently used first. Within
// each, a network (EvictionNetwork) holding more than its fair share (the
// table shared out among the networks in it, never below kMinFairShare nor
// the sessions one address may hold) pays first, the one holding the most
// first.
inline constexpr std::chrono::seconds kEarnedUse{2};
inline constexpr std::chrono::seconds kBareGrace{1};
inline constexpr std::chrono::seconds kFirstPageGrace{10};
inline constexpr std::chrono::seconds kLongIdle{30};
inline constexpr std::size_t kMinFairShare = 32;
// What a 503 reply asks the client to wait, in seconds.
inline constexpr int kRetryAfterSeconds = 120;

// The server log on standard error: one line per request (time, client
// address, method, path with the session id cut to 6 characters, status,
// bytes, milliseconds) and one per error with its message. Off until a
// program turns it on; RunStandalone does, and its --quiet leaves the
// request lines off.
void SetServerLog(bool requests, bool errors);
void LogServerError(std::string_view address, std::string_view path, std::string_view message);
// A path as the log shows it: a session id cut to its first 6 characters.
std::string LogPath(std::string_view path);

// The network of a client address that the per-network session cap counts:
// "a.b.c.0/24" for IPv4 (an IPv4-mapped IPv6 address too), the first four
// groups and "::/64" for IPv6; any other text stands for itself.
std::string SessionNetwork(std::string_view address);
// The network a full table counts when it takes a place back: the /24 of
// an IPv4 address, the /48 of an IPv6 one, so that one host routing a /48
// (65,536 /64s, 256 /56s) counts as one network.
std::string EvictionNetwork(std::string_view address);

// A session id as it appears in URLs: 32 lower-case hex digits.
bool IsSessionId(std::string_view s);

// A path under a session URL: "/<id>" or "/<id>/<subPath>".
struct TIWSessionPath {
    // The first segment; only one that IsSessionId accepts names a session.
    std::string_view id;
    // What follows "/<id>/".
    std::string_view subPath;
    // "/<id>" without its closing slash.
    bool bare = false;
};
// True when the first segment of the path has the length of a session id.
bool ParseSessionPath(std::string_view rawPath, TIWSessionPath& out);

// The program's entry: parses --port, --host (default 0.0.0.0, every
// address), --files-dir and --quiet, starts the server with the registered
// controller, prints the URL it serves and runs until SIGINT or SIGTERM;
// answers the process exit code. `whileServing`, when given, runs on the
// calling thread once the URL is printed, beside the first requests and
// before the rest of the server's threads are made: short work that need
// not hold up the first request. If it raises, the server stops and the
// call answers 1.
int RunStandalone(int argc, char** argv, const std::function<void()>& whileServing = {});

}  // namespace qor
