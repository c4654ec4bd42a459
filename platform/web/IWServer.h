#pragma once
#include <chrono>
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
    int Start(const std::string& host, int port);
    // Stops serving, frees every session and removes the cache folders.
    void Stop();
    int BoundPort() const;

    std::size_t SessionCount() const;
    // Ends sessions idle longer than the controller's time-out (the
    // time-out thread calls it every 60 s).
    void CheckSessionTimeouts();
    // Removes cache folders of sessions that no longer exist (every 15 s).
    void PurgeCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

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

// The program's entry: parses --port and --files-dir, starts the server with
// the registered controller, prints the URL it serves and runs until SIGINT
// or SIGTERM; answers the process exit code.
int RunStandalone(int argc, char** argv);

}  // namespace qor
