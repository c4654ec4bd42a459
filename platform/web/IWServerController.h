#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"

namespace qor {

// A SHA-256 digest, and the digest of bytes.
using TSha256Digest = std::array<std::uint8_t, 32>;
TSha256Digest Sha256Digest(std::string_view bytes);

class TIWApplication;

enum TIWExceptionDisplayMode { smAlert, smNewWindow, smSameWindow };
enum TIWSessionTrackingMethod { tmURL };

QOR_DECLARE_EXCEPTION(EIWCacheError, Exception);

// The settings that govern every session, and the new-session hook. The
// program registers its own class with SetServerControllerClass before the
// server starts.
class TIWServerControllerBase {
public:
    TIWServerControllerBase() = default;
    virtual ~TIWServerControllerBase() = default;

    int Port() const { return port_; }
    void SetPort(int v) { port_ = v; }
    const std::string& AppName() const { return appName_; }
    void SetAppName(std::string v) { appName_ = std::move(v); }
    // The application's title, as its pages show it: the heading of the
    // pages the server writes itself (an expired session's). AppName until
    // the program sets one.
    const std::string& Title() const { return title_.empty() ? appName_ : title_; }
    void SetTitle(std::string v) { title_ = std::move(v); }
    const std::string& Description() const { return description_; }
    void SetDescription(std::string v) { description_ = std::move(v); }
    TIWSessionTrackingMethod SessionTrackingMethod() const { return tmURL; }
    // Minutes without a request after which a session ends.
    int SessionTimeout() const { return sessionTimeout_; }
    void SetSessionTimeout(int minutes) { sessionTimeout_ = minutes; }
    // The name (host, and port unless the scheme's default) under which
    // browsers reach the server, with "https://" before it when they reach
    // it so (through a proxy): a POST's Origin must name it, scheme, host and
    // port. Empty: plain HTTP at the request's own Host.
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(std::string v) { serverName_ = std::move(v); }
    // A session answers only the client address that started it.
    bool RestrictIPs() const { return restrictIPs_; }
    void SetRestrictIPs(bool v) { restrictIPs_ = v; }
    TIWExceptionDisplayMode ExceptionDisplayMode() const { return exceptionDisplayMode_; }
    void SetExceptionDisplayMode(TIWExceptionDisplayMode v) { exceptionDisplayMode_ = v; }
    // Threads that run page and callback work (connections do not take one).
    int ThreadPoolSize() const { return threadPoolSize_; }
    void SetThreadPoolSize(int v) { threadPoolSize_ = v; }
    // Sessions one client address may hold at once.
    int MaxSessionsPerAddress() const { return maxSessionsPerAddress_; }
    void SetMaxSessionsPerAddress(int v) { maxSessionsPerAddress_ = v; }
    // Sessions one network may hold at once: the /24 of an IPv4 address,
    // the /64 of an IPv6 one.
    int MaxSessionsPerNetwork() const { return maxSessionsPerNetwork_; }
    void SetMaxSessionsPerNetwork(int v) { maxSessionsPerNetwork_ = v; }
    // Sessions in total. With the table full, a newcomer takes the place of
    // a first page shown some seconds ago and not used since, before a
    // session in use (see kFirstPageGrace); with none free to end, it is
    // refused.
    int MaxSessions() const { return maxSessions_; }
    void SetMaxSessions(int v) { maxSessions_ = v; }
    // Requests of one client address served at once (pages, submits,
    // callbacks); more wait their turn. Never all the server's threads.
    int MaxRendersPerAddress() const { return maxRendersPerAddress_; }
    void SetMaxRendersPerAddress(int v) { maxRendersPerAddress_ = v; }
    // Open connections in total and per client address.
    int MaxConnections() const { return maxConnections_; }
    void SetMaxConnections(int v) { maxConnections_ = v; }
    int MaxConnectionsPerAddress() const { return maxConnectionsPerAddress_; }
    void SetMaxConnectionsPerAddress(int v) { maxConnectionsPerAddress_ = v; }
    // A page (or callback reply) larger than this is answered with an error.
    std::size_t MaxPageBytes() const { return maxPageBytes_; }
    void SetMaxPageBytes(std::size_t v) { maxPageBytes_ = v; }
    // At the end of every window of this length a reply must have been
    // taken at MinReplyBytesPerSecond on average since it began, and a byte
    // of it within the last two windows, or its connection closes.
    std::chrono::milliseconds ReplyWindow() const { return replyWindow_; }
    void SetReplyWindow(std::chrono::milliseconds v) { replyWindow_ = v; }
    // How long a kept-alive connection waits for its next request.
    std::chrono::milliseconds KeepAliveTimeout() const { return keepAliveTimeout_; }
    void SetKeepAliveTimeout(std::chrono::milliseconds v) { keepAliveTimeout_ = v; }
    std::size_t MinReplyBytesPerSecond() const { return minReplyBytesPerSecond_; }
    void SetMinReplyBytesPerSecond(std::size_t v) { minReplyBytesPerSecond_ = v; }
    // Reply bytes held in memory for clients that have not taken them, in
    // total and per client address; a reply past either is dropped.
    std::size_t MaxHeldReplyBytes() const { return maxHeldReplyBytes_; }
    void SetMaxHeldReplyBytes(std::size_t v) { maxHeldReplyBytes_ = v; }
    std::size_t MaxHeldReplyBytesPerAddress() const { return maxHeldReplyBytesPerAddress_; }
    void SetMaxHeldReplyBytesPerAddress(std::size_t v) { maxHeldReplyBytesPerAddress_ = v; }
    // Request body bytes in memory, in total and per client address; a
    // request past either is refused with 503.
    std::size_t MaxBodyBytes() const { return maxBodyBytes_; }
    void SetMaxBodyBytes(std::size_t v) { maxBodyBytes_ = v; }
    std::size_t MaxBodyBytesPerAddress() const { return maxBodyBytesPerAddress_; }
    void SetMaxBodyBytesPerAddress(std::size_t v) { maxBodyBytesPerAddress_ = v; }
    // Bytes the cache files of every session may take together; past it new
    // uploads are refused.
    std::uint64_t CacheQuotaBytes() const { return cacheQuotaBytes_; }
    void SetCacheQuotaBytes(std::uint64_t v) { cacheQuotaBytes_ = v; }
    // Folder beside the program served under "/files/".
    const std::string& FilesDir() const { return filesDir_; }
    void SetFilesDir(std::string v) { filesDir_ = std::move(v); }
    bool CompressionEnabled() const { return compression_; }
    void SetCompressionEnabled(bool v) { compression_ = v; }
    // A request for an unknown session never makes a new one silently; the
    // setting is kept for the program's form settings.
    bool AutoCreateSession() const { return false; }

    // Called for every new session before its first page is created; may
    // set the session's Data and choose another first page.
    std::function<void(TIWApplication& ASession, TIWAppFormClass& VMainForm)> OnNewSession;

    // A new, empty, uniquely named file in the current session's cache folder
    // (userCache) or the server-wide cache; answers its full path. The name
    // is the prefix's first three letters in capitals, a unique part and the
    // prefix's extension when it is a known kind (gif, jpg, png, bmp, tif,
    // xls), else ".TMP".
    std::string NewCacheFile(std::string_view prefix, bool userCache = true);
    // A file of the current session's cache folder that holds `bytes`: the
    // one written before for the same prefix and bytes while it exists, else
    // a new one (as NewCacheFile) with them written. A control that renders
    // the same picture again so reuses its file. Answers the full path.
    std::string CacheFileWithContent(std::string_view prefix, std::string_view bytes);
    // The same for bytes whose SHA-256 digest is known (a static picture's,
    // taken once for the process): they are not digested again.
    std::string CacheFileWithContent(std::string_view prefix, std::string_view bytes, const TSha256Digest& digest);
    // URL of the current session's cache folder, ending in "/".
    std::string GetUserCacheURL() const;
    // Server-wide cache folder (set by the server when it starts), served
    // under "/cache/" to every session.
    const std::string& CacheDir() const { return cacheDir_; }
    void SetCacheDir(std::string v) { cacheDir_ = std::move(v); }

    // The controller class of the program and its one instance.
    static void SetServerControllerClass(std::function<std::unique_ptr<TIWServerControllerBase>()> factory);
    template <class T>
    static void SetServerControllerClass() {
        SetServerControllerClass([] { return std::unique_ptr<TIWServerControllerBase>(std::make_unique<T>()); });
    }
    static std::unique_ptr<TIWServerControllerBase> CreateServerController();

private:
    int port_ = 8888;
    std::string appName_ = "MyApp";
    std::string title_;
    std::string serverName_;
    std::string description_ = "My Web Application";
    int sessionTimeout_ = 10;
    bool restrictIPs_ = true;
    TIWExceptionDisplayMode exceptionDisplayMode_ = smAlert;
    int threadPoolSize_ = 32;
    int maxSessionsPerAddress_ = 50;
    int maxSessionsPerNetwork_ = 1000;
    int maxSessions_ = 20000;
    int maxRendersPerAddress_ = 4;
    int maxConnections_ = 20000;
    int maxConnectionsPerAddress_ = 256;
    std::size_t maxPageBytes_ = 16u << 20;
    std::chrono::milliseconds replyWindow_{10000};
    std::chrono::milliseconds keepAliveTimeout_{15000};
    std::size_t minReplyBytesPerSecond_ = 4096;
    std::size_t maxHeldReplyBytes_ = 256u << 20;
    std::size_t maxHeldReplyBytesPerAddress_ = 32u << 20;
    std::size_t maxBodyBytes_ = 256u << 20;
    std::size_t maxBodyBytesPerAddress_ = 32u << 20;
    std::uint64_t cacheQuotaBytes_ = std::uint64_t{1} << 30;
    std::string filesDir_ = "Files";
    bool compression_ = false;
    std::string cacheDir_;
};

// The controller of the running server (nullptr before it starts).
TIWServerControllerBase* GServerController();
void SetGServerController(TIWServerControllerBase* controller);

}  // namespace qor
