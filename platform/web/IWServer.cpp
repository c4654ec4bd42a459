#include "platform/web/IWServer.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWBrowser.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWRequest.h"
#include "platform/web/IWServerController.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSessionIdBytes = 16;
constexpr std::size_t kMaxSessions = 20000;
constexpr std::size_t kMaxStaticFileBytes = 64u << 20;
constexpr time_t kKeepAliveSeconds = 2;
constexpr std::size_t kKeepAliveMaxRequests = 100000;
constexpr auto kTimeoutInterval = std::chrono::seconds(60);
constexpr auto kPurgeInterval = std::chrono::seconds(15);

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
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

void PlainReply(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace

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

struct TIWServer::Impl {
    explicit Impl(TIWServerControllerBase& c) : controller(c) {}

    TIWServerControllerBase& controller;
    httplib::Server http;
    std::thread listenThread, timeoutThread, purgeThread;
    std::mutex stopMutex;
    std::condition_variable stopCv;
    bool stopping = false;
    bool started = false;
    int port = 0;
    mutable std::shared_mutex sessionsMutex;
    std::unordered_map<std::string, std::shared_ptr<TIWApplication>> sessions;
    std::string filesDir;
    std::string cacheRoot;
    Clock clock = [] { return std::chrono::steady_clock::now(); };

    void Handle(const httplib::Request& req, const httplib::ContentReader* reader, httplib::Response& res);
    void NewSession(const httplib::Request& req, httplib::Response& res);
    void ServeStatic(std::string_view rawPath, httplib::Response& res);
    void ServeSession(const httplib::Request& req, const httplib::ContentReader* reader, std::string_view id,
                      std::string_view sub, std::string_view query, httplib::Response& res);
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

int TIWServer::Start(const std::string& host, int port) {
    Impl& s = *impl_;
    if (s.started) throw EInvalidOperation("The server is already running.");
    AddInternalFile("IW_JS_IWCORE", "/js/IWCore.js");

    std::string tmpl = (fs::temp_directory_path() / "qor-cache-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw EInvalidOperation("Cannot create the cache folder.");
    s.cacheRoot = tmpl;
    std::error_code ec;
    fs::create_directories(fs::path(s.cacheRoot) / "_server", ec);
    s.controller.SetCacheDir((fs::path(s.cacheRoot) / "_server").string());

    const auto threads = static_cast<std::size_t>(std::max(1, s.controller.ThreadPoolSize()));
    s.http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.http.set_tcp_nodelay(true);
    s.http.set_keep_alive_max_count(kKeepAliveMaxRequests);
    s.http.set_keep_alive_timeout(kKeepAliveSeconds);
    s.http.set_read_timeout(10, 0);
    s.http.set_write_timeout(10, 0);
    s.http.set_payload_max_length(kMaxRequestBodyBytes);
    s.http.set_default_headers({{"Referrer-Policy", "no-referrer"}});
    s.http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, nullptr, res); });
    s.http.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) { impl_->Handle(req, &reader, res); });

    if (port == 0) {
        s.port = s.http.bind_to_any_port(host);
        if (s.port <= 0) throw EInvalidOperation("Cannot bind " + host + ".");
    } else {
        if (!s.http.bind_to_port(host, port)) throw EInvalidOperation("Cannot bind " + host + ":" + std::to_string(port) + ".");
        s.port = port;
    }
    s.started = true;
    s.stopping = false;
    SetGServerController(&s.controller);
    s.listenThread = std::thread([this] { impl_->http.listen_after_bind(); });
    s.timeoutThread = std::thread([this] {
        std::unique_lock lock(impl_->stopMutex);
        while (!impl_->stopCv.wait_for(lock, kTimeoutInterval, [this] { return impl_->stopping; })) {
            lock.unlock();
            CheckSessionTimeouts();
            lock.lock();
        }
    });
    s.purgeThread = std::thread([this] {
        std::unique_lock lock(impl_->stopMutex);
        while (!impl_->stopCv.wait_for(lock, kPurgeInterval, [this] { return impl_->stopping; })) {
            lock.unlock();
            PurgeCache();
            lock.lock();
        }
    });
    return s.port;
}

void TIWServer::Stop() {
    Impl& s = *impl_;
    if (!s.started) return;
    s.http.stop();
    if (s.listenThread.joinable()) s.listenThread.join();
    {
        std::lock_guard lock(s.stopMutex);
        s.stopping = true;
    }
    s.stopCv.notify_all();
    if (s.timeoutThread.joinable()) s.timeoutThread.join();
    if (s.purgeThread.joinable()) s.purgeThread.join();
    std::unordered_map<std::string, std::shared_ptr<TIWApplication>> doomed;
    {
        std::unique_lock lock(s.sessionsMutex);
        doomed.swap(s.sessions);
    }
    doomed.clear();
    std::error_code ec;
    fs::remove_all(s.cacheRoot, ec);
    if (GServerController() == &s.controller) SetGServerController(nullptr);
    s.started = false;
}

void TIWServer::CheckSessionTimeouts() {
    Impl& s = *impl_;
    const auto now = s.clock();
    const auto limit = std::chrono::minutes(s.controller.SessionTimeout());
    std::vector<std::shared_ptr<TIWApplication>> doomed;
    {
        std::unique_lock lock(s.sessionsMutex);
        for (auto it = s.sessions.begin(); it != s.sessions.end();) {
            TIWApplication& app = *it->second;
            std::unique_lock sessionLock(app.Lock(), std::try_to_lock);
            // A session busy with a request is not idle.
            if (sessionLock.owns_lock() && (app.Terminated() || now - app.LastAccess() > limit)) {
                app.Terminate();
                sessionLock.unlock();
                doomed.push_back(std::move(it->second));
                it = s.sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Freed outside the map lock; a request that still holds one sees it
    // terminated.
    doomed.clear();
}

void TIWServer::PurgeCache() {
    Impl& s = *impl_;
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
    std::shared_ptr<TIWApplication> doomed;
    std::unique_lock lock(sessionsMutex);
    const auto it = sessions.find(id);
    if (it == sessions.end()) return;
    doomed = std::move(it->second);
    sessions.erase(it);
    lock.unlock();
}

void TIWServer::Impl::Handle(const httplib::Request& req, const httplib::ContentReader* reader,
                             httplib::Response& res) {
    const std::string_view target = req.target;
    const std::size_t q = target.find('?');
    const std::string_view rawPath = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    if (rawPath.empty() || rawPath[0] != '/') return PlainReply(res, 400, "Bad request");

    if (rawPath == "/") {
        if (reader) return PlainReply(res, 405, "Method not allowed");
        return NewSession(req, res);
    }
    if (const std::string resource = InternalFileResource(rawPath); !resource.empty() && !reader) {
        if (!ResourceExists(resource)) return PlainReply(res, 404, "Not found");
        const std::string_view bytes = ResourceBytes(resource);
        res.status = 200;
        res.set_header("Cache-Control", "max-age=3600");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(bytes.data(), bytes.size(), ContentTypeOfFile(std::string(rawPath), bytes));
        return;
    }
    if (rawPath.substr(0, 7) == "/cache/") {
        // The server-wide cache (pictures shared by every session).
        if (reader) return PlainReply(res, 405, "Method not allowed");
        TIWReply reply;
        ServeCacheFile(controller.CacheDir(), rawPath.substr(7), reply);
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        res.set_content(reply.body, reply.contentType);
        return;
    }
    if (rawPath.substr(0, 7) == "/files/") {
        if (reader) return PlainReply(res, 405, "Method not allowed");
        return ServeStatic(rawPath.substr(7), res);
    }
    // "/<id>" or "/<id>/<sub>"
    if (TIWSessionPath sp; ParseSessionPath(rawPath, sp)) {
        // Only a well-formed id is echoed into a redirect: any other segment
        // (say one starting with a back slash) could send the browser to
        // another host.
        if (sp.bare && IsSessionId(sp.id)) {
            res.set_redirect("/" + std::string(sp.id) + "/");
            return;
        }
        return ServeSession(req, reader, sp.id, sp.subPath, query, res);
    }
    PlainReply(res, 404, "Not found");
}

void TIWServer::Impl::NewSession(const httplib::Request& req, httplib::Response& res) {
    std::string id = NewSessionId();
    auto app = std::make_shared<TIWApplication>(id, req.remote_addr,
                                                BrowserFromUserAgent(req.get_header_value("User-Agent")),
                                                (fs::path(cacheRoot) / id).string(), "/" + id + "/");
    app->SetLastAccess(clock());
    {
        std::unique_lock lock(sessionsMutex);
        if (sessions.size() >= kMaxSessions) return PlainReply(res, 503, "Too many sessions");
        sessions.emplace(id, std::move(app));
    }
    res.set_header("Cache-Control", "no-store");
    res.set_redirect("/" + id + "/");
}

void TIWServer::Impl::ServeStatic(std::string_view rawRest, httplib::Response& res) {
    fs::path dir = filesDir;
    std::error_code ec;
    const fs::path root = fs::canonical(dir, ec);
    if (ec) return PlainReply(res, 404, "Not found");
    fs::path cur = root;
    std::size_t start = 0;
    while (start <= rawRest.size()) {
        std::size_t end = rawRest.find('/', start);
        if (end == std::string_view::npos) end = rawRest.size();
        std::string seg;
        if (!URLDecode(rawRest.substr(start, end - start), seg, false)) return PlainReply(res, 400, "Bad request");
        if (seg.empty() || seg == "." || seg == ".." || seg.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            return PlainReply(res, 404, "Not found");
        // Names match without regard to case; an exact match wins.
        fs::path found;
        if (fs::exists(cur / seg, ec)) {
            found = cur / seg;
        } else {
            const std::string wanted = Lower(seg);
            for (const auto& entry : fs::directory_iterator(cur, ec))
                if (Lower(entry.path().filename().string()) == wanted) {
                    found = entry.path();
                    break;
                }
        }
        if (found.empty()) return PlainReply(res, 404, "Not found");
        cur = found;
        start = end + 1;
        if (end == rawRest.size()) break;
    }
    // Never outside the folder, symbolic links included.
    const fs::path real = fs::canonical(cur, ec);
    if (ec) return PlainReply(res, 404, "Not found");
    const std::string realStr = real.string(), rootStr = root.string() + "/";
    if (realStr.compare(0, rootStr.size(), rootStr) != 0 || !fs::is_regular_file(real, ec))
        return PlainReply(res, 404, "Not found");
    const auto size = fs::file_size(real, ec);
    if (ec || size > kMaxStaticFileBytes) return PlainReply(res, 404, "Not found");
    std::string body(static_cast<std::size_t>(size), '\0');
    std::ifstream in(real, std::ios::binary);
    in.read(body.data(), static_cast<std::streamsize>(size));
    body.resize(static_cast<std::size_t>(in.gcount()));
    res.status = 200;
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-cache");
    const std::string type = ContentTypeOfFile(real.filename().string(), body);
    res.set_content(std::move(body), type);
}

void TIWServer::Impl::ServeSession(const httplib::Request& req, const httplib::ContentReader* reader,
                                   std::string_view idView, std::string_view sub, std::string_view query,
                                   httplib::Response& res) {
    const std::string id(idView);
    std::shared_ptr<TIWApplication> app;
    if (IsSessionId(id)) {
        std::shared_lock lock(sessionsMutex);
        const auto it = sessions.find(id);
        if (it != sessions.end()) app = it->second;
    }
    auto expired = [&] {
        res.status = 404;
        res.set_header("Cache-Control", "no-store");
        res.set_content(SessionExpiredPage(controller.AppName()), "text/html; charset=utf-8");
    };
    if (!app) return expired();
    if (controller.RestrictIPs() && app->IP() != req.remote_addr)
        return PlainReply(res, 403, "This session belongs to another client address.");

    TIWRequest request;
    request.method = reader ? "POST" : "GET";
    request.subPath = std::string(sub);
    request.userAgent = req.get_header_value("User-Agent");
    if (!ParseURLEncoded(query, request.query, kMaxRequestFields)) return PlainReply(res, 400, "Bad request");
    if (reader) {
        const std::string type = Lower(req.get_header_value("Content-Type"));
        if (req.is_multipart_form_data()) return PlainReply(res, 415, "Unsupported media type");
        std::string body;
        bool tooLarge = false;
        if (req.get_header_value<uint64_t>("Content-Length") > kMaxRequestBodyBytes)
            return PlainReply(res, 413, "Request too large");
        const bool read = (*reader)([&](const char* data, std::size_t len) {
            if (body.size() + len > kMaxRequestBodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, len);
            return true;
        });
        if (tooLarge) return PlainReply(res, 413, "Request too large");
        if (!read) return PlainReply(res, 400, "Bad request");
        if (!ParseURLEncoded(body, request.fields, kMaxRequestFields))
            return PlainReply(res, 400, "Bad request");
    }

    // Each request thread keeps its reply buffer: a page is written into
    // memory that is already there and sent from it.
    thread_local TIWReply reply;
    reply.status = 200;
    reply.contentType = "text/html; charset=utf-8";
    reply.body.clear();
    reply.headers.clear();
    {
        std::unique_lock lock(app->Lock());
        if (app->Terminated()) return expired();
        app->SetLastAccess(clock());
        ServeSessionRequest(*app, controller, request, reply);
        app->SetLastAccess(clock());
    }
    if (app->Terminated()) Remove(id);
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    const std::string* body = &reply.body;
    res.set_content_provider(body->size(), reply.contentType,
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                             });
}

int RunStandalone(int argc, char** argv) {
    std::string host = "0.0.0.0";
    int port = -1;
    std::string filesDir;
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
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--files-dir DIR] [--host ADDR]\n", argv[0]);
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

    std::unique_ptr<TIWServerControllerBase> controller = TIWServerControllerBase::CreateServerController();
    TIWServer server(*controller);
    if (!filesDir.empty()) server.SetFilesDir(filesDir);
    int bound = 0;
    try {
        bound = server.Start(host, port < 0 ? controller->Port() : port);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    std::printf("%s serving http://%s:%d/\n", controller->AppName().c_str(),
                host == "0.0.0.0" ? "localhost" : host.c_str(), bound);
    std::fflush(stdout);
    int sig = 0;
    sigwait(&signals, &sig);
    server.Stop();
    std::printf("stopped\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace qor
