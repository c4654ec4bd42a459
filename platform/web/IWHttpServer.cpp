#include "platform/web/IWHttpServer.h"

#include <pthread.h>
#include <unistd.h>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/rtl/Exception.h"
#include "platform/web/IWHttpBudget.h"
#include "platform/web/IWHttpFraming.h"
#include "platform/web/IWHttpPacing.h"
#include "platform/web/IWHttpRange.h"

namespace qor {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// A reply buffer larger than this is given back after its reply.
constexpr std::size_t kNormalBufferBytes = 256u << 10;
// Reply buffers each thread keeps for the replies it renders.
constexpr std::size_t kPooledReplyBuffers = 4;
// Bytes asked of the socket while waiting for a request to begin.
constexpr std::size_t kFirstReadBytes = 4096;
// Of a refused request line, this much at most goes to the log.
constexpr std::size_t kLoggedLineBytes = 2048;
// How often a connection looks again at the bytes its socket holds.
constexpr auto kKernelCheck = std::chrono::seconds(1);
// Pause before accepting again when the process is out of descriptors.
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);
// A probe handler not run within this time means every thread is busy.
constexpr auto kStallTime = std::chrono::milliseconds(50);
// The core threads after the first are made when a second connection comes,
// or after this long.
constexpr auto kPoolDelay = std::chrono::seconds(1);
// Spare threads leave one by one after this long without a stall.
constexpr auto kCalmTime = std::chrono::seconds(2);
// A spare thread looks whether it is still wanted at least this often.
constexpr auto kSpareCheck = std::chrono::milliseconds(200);
// Empty lines before a request line that are passed over (a client may end
// a body with one more CRLF than its length); past them the request is
// refused.
constexpr int kIgnoredEmptyLines = 4;
// Every thread that serves requests, so that profiles and tools find them.
constexpr const char* kThreadName = "qor-http";

using FileBody = http::basic_file_body<THttpRangeFile>;

net::ip::address ClientAddress(const tcp::endpoint& ep) {
    net::ip::address a = ep.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6());
    return a;
}

}  // namespace

std::string_view THttpRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (HttpEqualNoCase(k, name)) return v;
    return {};
}

std::string LogSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto hex = [&out](unsigned char b) {
        static constexpr const char* kDigits = "0123456789abcdef";
        out += "\\x";
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t n = 0;
        if (c >= 0xC2 && c <= 0xDF)
            n = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 4;
        bool valid = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        const auto c1 = valid ? static_cast<unsigned char>(text[i + 1]) : 0;
        const auto c2 = valid && n > 2 ? static_cast<unsigned char>(text[i + 2]) : 0;
        // Overlong forms, surrogates and code points past U+10FFFF.
        if (valid && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
                      (c == 0xF4 && c1 >= 0x90)))
            valid = false;
        // C1 controls, line and paragraph separators and the direction
        // overrides and isolates change how a terminal or an editor shows
        // the rest of the line.
        const bool control =
            valid && ((c == 0xC2 && c1 < 0xA0) || (c == 0xE2 && c1 == 0x80 && c2 >= 0xA8 && c2 <= 0xAE) ||
                      (c == 0xE2 && c1 == 0x81 && c2 >= 0xA6 && c2 <= 0xA9));
        if (!valid) {
            hex(c);
            ++i;
        } else if (control) {
            for (std::size_t k = 0; k < n; ++k) hex(static_cast<unsigned char>(text[i + k]));
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string LogTime() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

int SystemMaxBacklog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int v = 0;
    if (in >> v && v > 0) return v;
    return net::socket_base::max_listen_connections;
}

class TConnection;

struct THttpServer::Impl : std::enable_shared_from_this<Impl> {
    Impl(THttpLimits l, Handler h)
        : limits(l),
          handler(std::move(h)),
          acceptor(net::make_strand(ioc)),
          retryTimer(acceptor.get_executor()),
          held(l.maxHeldReplyBytesPerAddress, l.maxHeldReplyBytesPerNetwork, l.maxHeldReplyBytes),
          bodies(l.maxBodyBytesPerAddress, l.maxBodyBytesPerNetwork, l.maxBodyBytes) {}

    THttpLimits limits;
    Handler handler;
    LogSink log;
    LogPath logPath;
    LogSink limitLog;
    net::io_context ioc;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> guard;
    tcp::acceptor acceptor;
    net::steady_timer retryTimer;
    // The core threads run the one context: I/O and request work alike.
    std::vector<std::thread> threads;
    // Threads added while requests block (a database, the disk): started
    // when the context stalls, they leave again once it runs freely. Kept
    // out otherwise, since every idle thread on the context is one more to
    // wake for each handler.
    struct TSpare {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        std::shared_ptr<std::atomic<pid_t>> tid;
    };
    // Kernel thread ids of the core threads, as they start.
    std::vector<std::shared_ptr<std::atomic<pid_t>>> coreTids;
    std::thread monitor;
    std::mutex spareMutex;
    std::condition_variable monitorCv;
    bool monitorStop = false;
    // Connections accepted so far, and whether the core threads after the
    // first are wanted yet.
    std::atomic<std::size_t> accepted{0};
    std::atomic<bool> poolWanted{false};
    std::vector<TSpare> spares;
    std::atomic<int> sparesWanted{0};
    std::atomic<int> sparesRunning{0};
    void Monitor();
    void StartSpare();

    mutable std::mutex mutex;
    std::size_t total = 0;
    std::size_t peak = 0;
    // Connections closed to make room that have not left yet.
    std::size_t closing = 0;
    std::unordered_map<std::string, std::size_t> perAddress;
    std::unordered_map<TConnection*, std::weak_ptr<TConnection>> live;
    // Connections waiting for a complete request, longest first, as the
    // last look found them: the first to go when the table is full.
    std::deque<std::weak_ptr<TConnection>> evictable;
    // Reply bytes held for clients that have not taken them (in memory and
    // in their sockets).
    THttpBudget held;
    // Request body bytes in memory.
    THttpBudget bodies;
    // The table is nearly full: headers get less time.
    std::atomic<bool> pressed{false};
    bool stopping = false;
    bool started = false;

    void Accept();
    void OnAccept(beast::error_code ec, tcp::socket socket);
    // Takes a place for a connection; false past a cap or while stopping.
    // At the cap, a connection that has waited longest for a complete
    // header, or whose body stalls, is closed to make room.
    bool Admit(const std::shared_ptr<TConnection>& c);
    void Leave(TConnection* c, const std::string& address);
    void UpdatePressed() { pressed = static_cast<double>(total) >= limits.pressedShare * limits.maxConnections; }
    // Under the mutex: closes the connection that has waited longest for a
    // complete header, or failing that one whose body stalls; false when
    // none does. The connections it looked at go to `release`, to be let go
    // outside the mutex (the last reference leaves the table).
    bool EvictOne(std::vector<std::shared_ptr<TConnection>>& release, Clock::time_point now);
    // Takes `bytes` of held reply for the client; false past a cap.
    bool Hold(const THttpClient& client, std::size_t bytes) {
        std::lock_guard lock(mutex);
        return held.Take(client, bytes);
    }
    void Unhold(const THttpClient& client, std::size_t bytes) {
        std::lock_guard lock(mutex);
        held.Give(client, bytes);
    }
    // The same for request bodies in memory.
    bool HoldBody(const THttpClient& client, std::size_t bytes) {
        std::lock_guard lock(mutex);
        return bodies.Take(client, bytes);
    }
    void UnholdBody(const THttpClient& client, std::size_t bytes) {
        std::lock_guard lock(mutex);
        bodies.Give(client, bytes);
    }
    // "TIME ADDRESS closed: WHAT" (or "refused: WHAT").
    void LogLimit(std::string_view address, std::string_view verb, std::string_view what) const {
        if (!limitLog) return;
        std::string line = LogTime();
        line += ' ';
        line += address;
        line += ' ';
        line += verb;
        line += ": ";
        line += what;
        limitLog(line);
    }
    void RunThread();
    void Log(std::string_view line) const {
        if (log) log(line);
    }
};

// Request body bytes taken from the server's budget, given back when the
// body is let go (with its request, or with its connection).
class TBodyHold {
public:
    TBodyHold() = default;
    TBodyHold(const TBodyHold&) = delete;
    TBodyHold& operator=(const TBodyHold&) = delete;
    TBodyHold(TBodyHold&& o) noexcept
        : server_(std::move(o.server_)), client_(std::move(o.client_)), bytes_(std::exchange(o.bytes_, 0)) {}
    TBodyHold& operator=(TBodyHold&&) = delete;
    ~TBodyHold() { Release(); }
    // Grows the hold to `bytes`; false past a cap (the hold stays as it was).
    bool GrowTo(const std::shared_ptr<THttpServer::Impl>& server, const THttpClient& client, std::size_t bytes) {
        if (bytes <= bytes_) return true;
        if (!server->HoldBody(client, bytes - bytes_)) return false;
        if (!server_) {
            server_ = server;
            client_ = client;
        }
        bytes_ = bytes;
        return true;
    }
    void Release() {
        if (bytes_ > 0) server_->UnholdBody(client_, bytes_);
        bytes_ = 0;
    }

private:
    std::shared_ptr<THttpServer::Impl> server_;
    THttpClient client_;
    std::size_t bytes_ = 0;
};

// What a connection waits for, which says which limit closes it.
enum class TConnectionPhase { Idle, Header, Body, Serving, Sending };

namespace {

// Reply buffers kept by each thread for the next reply rendered there, so
// that a connection between requests holds none.
std::vector<std::string>& ReplyBufferPool() {
    thread_local std::vector<std::string> pool;
    return pool;
}

std::string TakeReplyBuffer() {
    auto& pool = ReplyBufferPool();
    if (pool.empty()) return {};
    std::string b = std::move(pool.back());
    pool.pop_back();
    return b;
}

void GiveReplyBuffer(std::string b) {
    if (b.capacity() > kNormalBufferBytes || b.capacity() < kFirstReadBytes) return;
    auto& pool = ReplyBufferPool();
    if (pool.size() >= kPooledReplyBuffers) return;
    b.clear();
    pool.push_back(std::move(b));
}

}  // namespace

class TConnection : public std::enable_shared_from_this<TConnection> {
public:
    TConnection(std::shared_ptr<THttpServer::Impl> server, tcp::socket socket, THttpClient client)
        : server_(std::move(server)), stream_(std::move(socket)), client_(std::move(client)) {}
    ~TConnection() {
        ReleaseHeld();
        ReleaseKernel();
        bodyHold_.Release();
        if (admitted_) server_->Leave(this, client_.address);
    }
    const std::string& Address() const { return client_.address; }
    void SetAdmitted() { admitted_ = true; }

    // Since when the connection waits for a complete header (steady clock
    // ticks; 0 once it has one).
    std::atomic<Clock::rep> waitingSince{0};
    // Since when its body arrives (0 when none does), and bytes of it so far.
    std::atomic<Clock::rep> bodySince{0};
    std::atomic<std::size_t> bodyReceived{0};
    // Bytes the connection holds of its own, as it last went idle.
    std::atomic<std::size_t> footprint{0};
    // Closed to make room (under the server's mutex).
    bool evicted = false;

    // May make room at the cap: it waits for a header, or its body, past the
    // short header time, arrives below the minimum rate.
    bool Evictable(Clock::time_point now) const {
        if (evicted) return false;
        if (waitingSince.load(std::memory_order_relaxed) != 0) return true;
        const Clock::rep since = bodySince.load(std::memory_order_relaxed);
        if (since == 0) return false;
        const auto late = now - Clock::time_point(Clock::duration(since)) - Limits().pressedHeaderTimeout;
        if (late <= Clock::duration::zero()) return false;
        const double wanted = std::chrono::duration<double>(late).count() * Limits().minBodyBytesPerSecond;
        return static_cast<double>(bodyReceived.load(std::memory_order_relaxed)) < wanted;
    }

    const THttpLimits& Limits() const { return server_->limits; }

    void Start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
    }

    void Close() {
        beast::error_code ec;
        // What the client has not taken is dropped with the connection
        // (a reset), not left to the system to deliver after it: a closed
        // socket's queue would pin its memory where no cap counts it.
        if (stream_.socket().is_open() && SocketUnsentBytes(stream_.socket().native_handle()) > 0)
            stream_.socket().set_option(net::socket_base::linger(true, 0), ec);
        else
            stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
        ReleaseKernel();
        // Let go of after this call, which may be the last use.
        if (drainSelf_) net::post(stream_.get_executor(), [c = std::move(drainSelf_)] {});
        deadline_ = Clock::time_point::max();
        deadlineTimer_.cancel();
    }

    // On the connection's strand.
    void Write(THttpAnswer answer);

    net::any_io_executor Executor() { return stream_.get_executor(); }

private:
    // The time by which the client must have done its part, or the
    // connection closes; max while the server has the turn. Moving it is a
    // store: the timer, armed for an earlier or equal time, looks again when
    // it fires, so a request costs no timer call of its own.
    void SetDeadline(Clock::time_point at) {
        deadline_ = at;
        const Clock::time_point wake = NextWake();
        if (wake != Clock::time_point::max() && (!deadlineArmed_ || wake < deadlineArmedAt_)) ArmDeadline(wake);
    }

    // The deadline, or sooner the next look at the bytes the socket holds.
    Clock::time_point NextWake() const { return kernelHeld_ > 0 ? std::min(deadline_, kernelCheckAt_) : deadline_; }

    void ArmDeadline(Clock::time_point at) {
        deadlineArmed_ = true;
        deadlineArmedAt_ = at;
        deadlineTimer_.expires_at(at);
        deadlineTimer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
            // Cancelled: re-armed, closed or gone.
            if (ec) return;
            if (auto self = weak.lock()) self->OnDeadline();
        });
    }

    void OnDeadline() {
        deadlineArmed_ = false;
        const auto now = Clock::now();
        if (kernelHeld_ > 0 && now >= kernelCheckAt_) {
            if (!RecountKernel(now)) return CloseOnHeldBytes();
            // A reply that was let go of, written whole, ends once its
            // client has taken it all.
            if (draining_ && kernelHeld_ == 0) return Close();
            if (tail_ && kernelHeld_ == 0) {
                tail_ = false;
                if (phase_ == TConnectionPhase::Sending) {
                    phase_ = TConnectionPhase::Idle;
                    waitingSince.store(now.time_since_epoch().count(), std::memory_order_relaxed);
                    WaitIdle();
                }
            }
        }
        if (NextWake() == Clock::time_point::max()) return;
        if (now < deadline_) return ArmDeadline(NextWake());
        if (phase_ == TConnectionPhase::Sending && ReplyWindowKept(now)) return;
        switch (phase_) {
            case TConnectionPhase::Header:
                server_->LogLimit(client_.address, "closed", "header time-out");
                break;
            case TConnectionPhase::Body:
                server_->LogLimit(client_.address, "closed",
                                  now >= BodyStallDeadline() ? "request body stall" : "request body rate");
                break;
            case TConnectionPhase::Sending:
                server_->LogLimit(client_.address, "closed", "reply rate");
                break;
            // The end of a kept-alive connection's wait is no limit struck.
            case TConnectionPhase::Idle:
            case TConnectionPhase::Serving:
                break;
        }
        // What waits on the client ends with an error and closes.
        Close();
    }

    // At the end of a reply's window: the next begins when its client kept
    // the pace.
    bool ReplyWindowKept(Clock::time_point now) {
        if (!pace_.WindowKept(now, SocketUnsentBytes(stream_.socket().native_handle()))) return false;
        if (!RecountKernel(now)) {
            CloseOnHeldBytes();
            return true;
        }
        SetDeadline(now + pace_.Window());
        return true;
    }

    // What the socket holds unacknowledged pins the system's memory for
    // this client: twice those bytes, as the system charges them, up to the
    // send buffer it allows. Counted with the held replies of the client's
    // address and network, looked at again every second while any is held;
    // false when more no longer fits the caps (the count stays as it was).
    bool RecountKernel(Clock::time_point now) {
        std::size_t bytes = 0;
        if (stream_.socket().is_open()) {
            const int fd = stream_.socket().native_handle();
            bytes = 2 * SocketUnsentBytes(fd);
            int allowed = 0;
            socklen_t size = sizeof allowed;
            if (bytes > 0 && getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &allowed, &size) == 0 && allowed > 0)
                bytes = std::min(bytes, static_cast<std::size_t>(allowed));
        }
        if (bytes > kernelHeld_ && !server_->Hold(client_, bytes - kernelHeld_)) return false;
        if (bytes < kernelHeld_) server_->Unhold(client_, kernelHeld_ - bytes);
        kernelHeld_ = bytes;
        kernelCheckAt_ = now + kKernelCheck;
        if (kernelHeld_ > 0) SetDeadline(deadline_);
        return true;
    }
    // Whether the client has yet to take bytes of its last reply, as the
    // socket says now.
    bool StillTaking() { return kernelHeld_ > 0 && RecountKernel(Clock::now()) && kernelHeld_ > 0; }
    void ReleaseKernel() {
        if (kernelHeld_ > 0) server_->Unhold(client_, kernelHeld_);
        kernelHeld_ = 0;
    }
    void CloseOnHeldBytes() {
        server_->LogLimit(client_.address, "closed", "held reply bytes");
        Close();
    }

    void StartReply(Clock::time_point began, std::size_t unsentBefore, std::size_t firstWritten) {
        pace_.Start(began, unsentBefore, firstWritten);
        SetDeadline(began + pace_.Window());
    }

    // The header time-out, shorter while the table is nearly full.
    std::chrono::milliseconds HeaderTimeout() const {
        return server_->pressed ? std::min(Limits().headerTimeout, Limits().pressedHeaderTimeout)
                                : Limits().headerTimeout;
    }

    void WaitForRequest() {
        if (served_ >= Limits().maxRequestsPerConnection) return Close();
        const TConnectionPhase was = phase_;
        // A connection whose client is still taking its last reply waits
        // for nothing of its own yet.
        if (waitingSince.load(std::memory_order_relaxed) == 0 && !tail_)
            waitingSince.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        phase_ = served_ == 0 ? TConnectionPhase::Header : TConnectionPhase::Idle;
        // Bytes of the next request may already be here (pipelined): posted,
        // so that a reply written at once does not nest the next request in
        // its call.
        if (buffer_.size() > 0)
            return net::post(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
        // Between requests a connection keeps a small read buffer only.
        if (buffer_.capacity() > kFirstReadBytes) buffer_.shrink_to_fit();
        buffer_.prepare(kFirstReadBytes);
        footprint.store(
            sizeof(TConnection) + buffer_.capacity() + method_.capacity() + path_.capacity() + range_.capacity(),
            std::memory_order_relaxed);
        if (tail_) {
            // The last reply's bytes that wait in the socket are judged as
            // the reply was, and the idle time begins once they are taken.
            if (was != TConnectionPhase::Sending)
                StartReply(Clock::now(), SocketUnsentBytes(stream_.socket().native_handle()), 0);
            phase_ = TConnectionPhase::Sending;
        } else {
            WaitIdle();
        }
        stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    // A client that has sent all it will may
                                    // still be taking the last reply.
                                    if (ec == net::error::eof && self->StillTaking()) return self->Drain(true);
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void WaitIdle() {
        const auto wait = served_ == 0 ? HeaderTimeout() : Limits().idleTimeout;
        SetDeadline(Clock::now() + (server_->pressed ? std::min(wait, HeaderTimeout()) : wait));
    }

    void ReadHeader() {
        tail_ = false;
        started_ = Clock::now();
        phase_ = TConnectionPhase::Header;
        emptyLines_ = 0;
        ParseHeader();
    }

    void ParseHeader() {
        if (!PassEmptyLines()) {
            // Only empty lines so far: the request line is still to come,
            // within the header's time.
            SetDeadline(started_ + HeaderTimeout());
            return stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                                           [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                               if (ec) return self->Close();
                                               self->buffer_.commit(n);
                                               self->ParseHeader();
                                           });
        }
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(Limits().headerLimit));
        parser_->body_limit(Limits().bodyLimit);
        chunkFraming_.Reset(Limits().headerLimit, Limits().chunkFramingPerByte);
        // A request that arrived whole is parsed here and goes on in this
        // call, without another turn through the scheduler.
        beast::error_code ec;
        ParseBuffered(ec);
        if (ec || parser_->is_header_done()) return OnHeader(ec);
        SetDeadline(started_ + HeaderTimeout());
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    // Drops the empty lines (CRLF, or a bare LF) that come before a request
    // line, a few at most; false while the buffer holds nothing else yet.
    bool PassEmptyLines() {
        while (emptyLines_ < kIgnoredEmptyLines && buffer_.size() > 0) {
            const auto* p = static_cast<const char*>(buffer_.data().data());
            std::size_t n = 0;
            if (p[0] == '\n')
                n = 1;
            else if (p[0] == '\r' && buffer_.size() == 1)
                return false;
            else if (p[0] == '\r' && p[1] == '\n')
                n = 2;
            else
                return true;
            buffer_.consume(n);
            ++emptyLines_;
        }
        return buffer_.size() > 0 || emptyLines_ >= kIgnoredEmptyLines;
    }

    // Feeds the parser what the buffer holds, header and body.
    void ParseBuffered(beast::error_code& ec) {
        while (buffer_.size() > 0 && !parser_->is_done()) {
            const bool inBody = parser_->is_header_done();
            const std::size_t n = parser_->put(buffer_.data(), ec);
            buffer_.consume(n);
            // The parser takes one part at a time: the header, a chunk's
            // line, its data.
            if (inBody && !ec && !TookBody(n)) {
                ec = http::error::body_limit;
                return;
            }
            if (ec == http::error::need_more) {
                ec = {};
                return;
            }
            if (ec || n == 0) return;
        }
    }

    void OnHeader(beast::error_code ec) {
        if (ec == http::error::header_limit) return Fail(431, "Request header too large");
        if (ec == http::error::body_limit) return TooLarge();
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset)
            return Close();
        if (ec) return Fail(400, "Bad request");
        const auto& h = parser_->get();
        if (const unsigned status = HttpFramingFault(h)) {
            // Where its body ends is not known: the connection reads no
            // further request.
            return Fail(status, status == 501 ? "Transfer coding not supported" : "Bad request");
        }
        if (const auto length = parser_->content_length(); length && *length > Limits().bodyLimit)
            return Fail(413, "Request too large");
        // The body's memory is taken from the server's budget as it grows
        // with what arrives, never for what its length announces: a trickle
        // holds what it sent.
        if (!HoldBody()) return RefuseBody();
        waitingSince.store(0, std::memory_order_relaxed);
        bodyStart_ = Clock::now();
        received_ = 0;
        MarkBodyProgress(bodyStart_);
        phase_ = TConnectionPhase::Body;
        if (!parser_->is_done()) {
            bodyReceived.store(0, std::memory_order_relaxed);
            bodySince.store(bodyStart_.time_since_epoch().count(), std::memory_order_relaxed);
        }
        if (!parser_->is_done() && HttpEqualNoCase(h[http::field::expect], "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            SetDeadline(Clock::now() + HeaderTimeout());
            return net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                                    [self = shared_from_this()](beast::error_code e, std::size_t) {
                                        if (e) return self->Close();
                                        // The body's time runs once its client was told to send it.
                                        self->MarkBodyProgress(Clock::now());
                                        self->ReadBody();
                                    });
        }
        ReadBody();
    }

    void ReadBody() {
        if (parser_->is_done()) return Dispatch();
        // A chunked body's framing (a chunk's size line with its extensions,
        // the trailer fields) waits in the read buffer until its line or
        // section ends: it may hold no more than a header.
        if (parser_->chunked()) {
            if (buffer_.size() >= Limits().headerLimit) return FramingTooLong();
            buffer_.max_size(Limits().headerLimit);
        }
        SetDeadline(std::min(BodyRateDeadline(), BodyStallDeadline()));
        http::async_read_some(stream_, buffer_, *parser_,
                              [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                  self->received_ += n;
                                  self->bodyReceived.store(self->received_, std::memory_order_relaxed);
                                  if (self->received_ - self->bodyMarkReceived_ >= self->BodyStep())
                                      self->MarkBodyProgress(Clock::now());
                                  if (ec == http::error::body_limit || (!ec && !self->TookBody(n)))
                                      return self->TooLarge();
                                  if (ec == http::error::buffer_overflow) return self->FramingTooLong();
                                  if (!ec && !self->HoldBody()) return self->RefuseBody();
                                  if (ec == beast::error::timeout || ec == net::error::eof ||
                                      ec == http::error::end_of_stream || ec == net::error::operation_aborted ||
                                      ec == net::error::connection_reset || ec == http::error::partial_message)
                                      return self->Close();
                                  if (ec) return self->Fail(400, "Bad request");
                                  self->ReadBody();
                              });
    }

    void Dispatch();

    // The body keeps a minimum average rate after a grace time.
    Clock::time_point BodyRateDeadline() const {
        return bodyStart_ + Limits().bodyGrace +
               std::chrono::milliseconds(received_ * 1000 / std::max<std::size_t>(1, Limits().minBodyBytesPerSecond));
    }
    // And it brings a step, the minimum rate's bytes over the stall time,
    // within that time of the last step: a body that stopped, or trickles
    // a byte now and then, goes whatever it sent before.
    std::size_t BodyStep() const {
        return std::max<std::size_t>(
            1, static_cast<std::size_t>(static_cast<double>(Limits().minBodyBytesPerSecond) *
                                        std::chrono::duration<double>(Limits().bodyStallTime).count()));
    }
    Clock::time_point BodyStallDeadline() const { return bodyMark_ + Limits().bodyStallTime; }
    void MarkBodyProgress(Clock::time_point now) {
        bodyMark_ = now;
        bodyMarkReceived_ = received_;
    }

    // The body, and for a chunked one the read buffer that holds its framing
    // (the most that may take, see ReadBody).
    bool HoldBody() {
        const std::string& body = parser_->get().body();
        const std::size_t bytes = (body.empty() ? 0 : body.capacity()) +
                                  (parser_->chunked() ? std::max(buffer_.capacity(), Limits().headerLimit) : 0);
        return bytes == 0 || bodyHold_.GrowTo(server_, client_, bytes);
    }

    // A chunked body's framing past its bound: a trailer section (the last
    // chunk's line has ended) is a header too large, a size line bad.
    void FramingTooLong() {
        std::string_view rest(static_cast<const char*>(buffer_.data().data()), buffer_.size());
        if (rest.substr(0, 2) == "\r\n") rest.remove_prefix(2);
        if (rest.find("\r\n") != std::string_view::npos) return Fail(431, "Request header too large");
        Fail(400, "Bad request");
    }

    // Counts `n` bytes of the body the parser took; false once a chunked
    // body's framing passed its bound.
    bool TookBody(std::size_t n) { return !parser_->chunked() || chunkFraming_.Took(n, parser_->get().body().size()); }

    // Past the body limit, or a chunked body whose framing outgrew its
    // payload.
    void TooLarge() {
        if (chunkFraming_.Past()) server_->LogLimit(client_.address, "closed", "chunk framing");
        Fail(413, "Request too large");
    }

    void RefuseBody() {
        server_->LogLimit(client_.address, "refused", "request body budget");
        Fail(503, "Server busy", {{"Retry-After", "10"}});
    }

    void Fail(unsigned status, std::string text, std::vector<std::pair<std::string, std::string>> headers = {}) {
        keepAlive_ = false;
        if (!parser_ || !parser_->is_header_done()) {
            // The request line as sent (the log escapes it), so that the
            // operator sees what was refused.
            const std::size_t n = std::min(buffer_.size(), kLoggedLineBytes);
            std::string_view line(static_cast<const char*>(buffer_.data().data()), n);
            line = line.substr(0, line.find_first_of("\r\n"));
            const std::size_t space = line.find(' ');
            const std::string_view target =
                space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
            method_ = space == std::string_view::npos || space == 0 ? "-" : std::string(line.substr(0, space));
            const std::string_view path = target.substr(0, target.find_first_of(" ?"));
            path_ = path.empty() ? "-" : std::string(path);
        } else {
            method_ = std::string(parser_->get().method_string());
            const std::string_view target = parser_->get().target();
            path_ = std::string(target.substr(0, target.find('?')));
        }
        THttpAnswer a;
        a.status = status;
        a.body = std::move(text);
        a.headers = std::move(headers);
        Write(std::move(a));
    }

    // Sends a reply; `inMemory` is the part of it held in memory (its body
    // unless that is a file or outlives the server).
    template <class Body>
    void Send(std::shared_ptr<http::response<Body>> res, std::uint64_t bytes, unsigned status,
              std::size_t inMemory = 0);
    // Writes what the socket takes now, without waiting; answers the bytes
    // written. A full socket is no error: the reply is then not done.
    template <class Body>
    std::size_t WriteWhatFits(http::serializer<false, Body>& sr, beast::error_code& ec) {
        std::size_t written = 0;
        while (!ec && !sr.is_done()) written += http::write_some(stream_.socket(), sr, ec);
        if (ec == net::error::would_block || ec == net::error::try_again) ec = {};
        return written;
    }
    // Writes what the client did not take at once; the deadline closes the
    // connection when a window passes with less than the minimum rate taken.
    template <class Body>
    void SendRest(std::shared_ptr<http::response<Body>> res, std::shared_ptr<http::serializer<false, Body>> sr,
                  std::uint64_t bytes, unsigned status);
    void Done(unsigned status, std::uint64_t bytes, beast::error_code ec);
    // Waits for the client to take the last reply before the connection
    // closes (`clientDone`: it has sent all it will).
    void Drain(bool clientDone);
    void DrainRead();
    void ReleaseHeld() {
        if (held_ > 0) server_->Unhold(client_, held_);
        held_ = 0;
    }

    std::shared_ptr<THttpServer::Impl> server_;
    beast::tcp_stream stream_;
    THttpClient client_;
    beast::flat_buffer buffer_;
    // What the buffer may hold when nothing bounds it (see ReadBody).
    const std::size_t bufferMax_ = buffer_.max_size();
    THttpChunkFraming chunkFraming_;
    std::optional<http::request_parser<THttpArrivingBody>> parser_;
    Clock::time_point started_, bodyStart_;
    std::size_t received_ = 0;
    // When the body last brought a step, and its bytes then.
    Clock::time_point bodyMark_;
    std::size_t bodyMarkReceived_ = 0;
    std::size_t served_ = 0;
    int emptyLines_ = 0;
    bool keepAlive_ = true;
    std::string method_, path_, range_;
    TConnectionPhase phase_ = TConnectionPhase::Header;
    // The body being read, counted against the server's budget.
    TBodyHold bodyHold_;
    std::shared_ptr<http::response<http::string_body>> stringReply_;
    bool admitted_ = false;
    // Reply bytes this connection holds for its client in memory and in its
    // socket (when to look at those again), and the pace it keeps taking
    // them.
    std::size_t held_ = 0;
    std::size_t kernelHeld_ = 0;
    Clock::time_point kernelCheckAt_;
    // Its last reply written whole, the connection waits for its client to
    // take it before it closes (draining_) or before its idle time begins
    // (tail_).
    bool draining_ = false, tail_ = false;
    std::shared_ptr<TConnection> drainSelf_;
    THttpReplyPace pace_{Limits().replyWindow, Limits().minReplyBytesPerSecond};
    // One timer for every wait on the client (see SetDeadline).
    net::steady_timer deadlineTimer_{stream_.get_executor()};
    Clock::time_point deadline_ = Clock::time_point::max();
    Clock::time_point deadlineArmedAt_;
    bool deadlineArmed_ = false;
};

bool THttpServer::Impl::Admit(const std::shared_ptr<TConnection>& c) {
    std::vector<std::shared_ptr<TConnection>> release;
    std::string_view refused;
    bool evictedOne = false;
    {
        std::lock_guard lock(mutex);
        if (stopping) return false;
        const auto it = perAddress.try_emplace(c->Address(), 0).first;
        const auto now = Clock::now();
        if (it->second >= limits.maxConnectionsPerAddress) {
            refused = "connections per address";
        } else if (total - closing >= limits.maxConnections) {
            // A new visitor is taken when a connection that waits for its
            // header, or whose body stalls, makes room.
            evictedOne = EvictOne(release, now);
            if (!evictedOne) refused = "connection cap";
        }
        if (!refused.empty()) {
            if (it->second == 0) perAddress.erase(it);
        } else {
            ++it->second;
            ++total;
            peak = std::max(peak, total);
            UpdatePressed();
            live.emplace(c.get(), c);
            c->SetAdmitted();
        }
    }
    // The one evicted is the last looked at.
    if (evictedOne) LogLimit(release.back()->Address(), "closed", "connection cap");
    if (refused.empty()) return true;
    LogLimit(c->Address(), "refused", refused);
    return false;
}

bool THttpServer::Impl::EvictOne(std::vector<std::shared_ptr<TConnection>>& release, Clock::time_point now) {
    for (int look = 0; look < 2; ++look) {
        while (!evictable.empty()) {
            std::shared_ptr<TConnection> c = evictable.front().lock();
            evictable.pop_front();
            if (!c) continue;
            if (!c->Evictable(now)) {
                release.insert(release.begin(), std::move(c));
                continue;
            }
            c->evicted = true;
            ++closing;
            net::post(c->Executor(), [c] { c->Close(); });
            release.push_back(std::move(c));
            return true;
        }
        if (look > 0) break;
        // One look at the table finds the longest waiting hundredth of it,
        // so that a flood of new visitors does not scan it each time.
        std::vector<std::pair<Clock::rep, std::weak_ptr<TConnection>>> found;
        for (const auto& [raw, weak] : live) {
            if (!raw->Evictable(now)) continue;
            const Clock::rep since = raw->waitingSince.load(std::memory_order_relaxed);
            found.emplace_back(since != 0 ? since : raw->bodySince.load(std::memory_order_relaxed), weak);
        }
        const std::size_t take = std::min(found.size(), std::max<std::size_t>(1, limits.maxConnections / 100));
        std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(take), found.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < take; ++i) evictable.push_back(std::move(found[i].second));
    }
    return false;
}

void THttpServer::Impl::Leave(TConnection* c, const std::string& address) {
    std::lock_guard lock(mutex);
    live.erase(c);
    if (c->evicted) --closing;
    --total;
    UpdatePressed();
    const auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
}

namespace {

class TExchange : public THttpExchange {
public:
    TExchange(std::shared_ptr<TConnection> c, THttpRequest r, TBodyHold body)
        : connection_(std::move(c)), request_(std::move(r)), body_(std::move(body)) {}
    ~TExchange() override {
        // A request nobody answered still gets a reply.
        if (connection_) {
            THttpAnswer a;
            a.status = 500;
            a.body = "Internal error";
            Answer(std::move(a));
        }
    }
    const THttpRequest& Request() const override { return request_; }
    void Answer(THttpAnswer answer) override {
        std::shared_ptr<TConnection> c = std::move(connection_);
        if (!c) return;
        // In the thread that rendered it when the connection's strand is
        // free (it waits for this answer): no other thread is woken for it.
        net::dispatch(c->Executor(), [c, a = std::move(answer)]() mutable { c->Write(std::move(a)); });
    }
    std::string TakeBuffer() override { return std::move(buffer_); }
    void SetBuffer(std::string b) { buffer_ = std::move(b); }

private:
    std::shared_ptr<TConnection> connection_;
    THttpRequest request_;
    // Given back with the request, which holds the body.
    TBodyHold body_;
    std::string buffer_;
};

}  // namespace

void TConnection::Dispatch() {
    SetDeadline(Clock::time_point::max());
    phase_ = TConnectionPhase::Serving;
    waitingSince.store(0, std::memory_order_relaxed);
    bodySince.store(0, std::memory_order_relaxed);
    ++served_;
    http::request<THttpArrivingBody> msg = parser_->release();
    parser_.reset();
    buffer_.max_size(bufferMax_);
    // The last request a connection may send is told so in its reply.
    keepAlive_ = msg.keep_alive() && served_ < Limits().maxRequestsPerConnection;
    THttpRequest r;
    r.method = std::string(msg.method_string());
    r.target = std::string(msg.target());
    r.body = std::move(msg.body());
    r.remoteAddress = client_.address;
    r.headers.reserve(16);
    for (const auto& f : msg) r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    // An absolute-form target is read as its path, and its host stands for
    // the Host field.
    if (auto t = HttpAbsoluteTarget(msg.target())) {
        r.target = std::move(t->path);
        const auto host = std::find_if(r.headers.begin(), r.headers.end(),
                                       [](const auto& f) { return HttpEqualNoCase(f.first, "Host"); });
        if (host == r.headers.end())
            r.headers.emplace_back("Host", t->authority);
        else
            host->second = t->authority;
    }
    method_ = r.method;
    path_ = r.target.substr(0, r.target.find('?'));
    range_ = std::string(msg[http::field::range]);
    // A large request does not keep its buffer.
    if (buffer_.size() == 0 && buffer_.capacity() > kNormalBufferBytes) buffer_.shrink_to_fit();
    auto exchange = std::make_shared<TExchange>(shared_from_this(), std::move(r), std::move(bodyHold_));
    exchange->SetBuffer(TakeReplyBuffer());
    try {
        server_->handler(exchange);
    } catch (const std::exception& e) {
        server_->Log(LogTime() + " " + client_.address + " error: " + LogSafe(e.what()));
        THttpAnswer a;
        a.status = 500;
        a.body = "Internal error";
        exchange->Answer(std::move(a));
    }
}

namespace {

template <class Body>
void PrepareReply(http::response<Body>& res, const THttpAnswer& a, bool keepAlive) {
    res.version(11);
    res.result(a.status);
    res.set(http::field::content_type, a.contentType);
    res.set("Referrer-Policy", "no-referrer");
    res.set(http::field::x_frame_options, "SAMEORIGIN");
    res.set("Content-Security-Policy", "frame-ancestors 'self'");
    res.set("X-Content-Type-Options", "nosniff");
    for (const auto& [k, v] : a.headers) {
        if (HttpEqualNoCase(k, "Set-Cookie"))
            res.insert(k, v);
        else
            res.set(k, v);
    }
    if (a.acceptRanges) res.set(http::field::accept_ranges, "bytes");
    res.keep_alive(keepAlive);
}

}  // namespace

void TConnection::Write(THttpAnswer a) {
    path_ = server_->logPath ? server_->logPath(path_) : path_;
    // Content from a file or from memory that outlives the server may be
    // sent in part.
    std::string_view whole;
    std::optional<THttpRangeFile> file;
    std::uint64_t size = 0;
    if (!a.filePath.empty()) {
        beast::error_code ec;
        file.emplace();
        file->open(a.filePath.c_str(), beast::file_mode::scan, ec);
        if (!ec) size = file->FileSize(ec);
        if (ec) {
            file.reset();
            a.filePath.clear();
            a.status = 404;
            a.contentType = "text/plain; charset=utf-8";
            a.body = "Not found";
            a.acceptRanges = false;
        }
    } else if (a.useStaticBody) {
        whole = a.staticBody;
        size = whole.size();
    }
    std::uint64_t start = 0, length = size;
    if ((file || a.useStaticBody) && a.acceptRanges && a.status == 200 && !range_.empty()) {
        bool satisfiable = true;
        if (HttpSingleRange(range_, size, start, length, satisfiable)) {
            if (!satisfiable) {
                auto res = std::make_shared<http::response<http::string_body>>();
                a.contentType = "text/plain; charset=utf-8";
                a.status = 416;
                PrepareReply(*res, a, keepAlive_);
                res->set(http::field::content_range, "bytes */" + std::to_string(size));
                res->body() = "Range not satisfiable";
                res->prepare_payload();
                const std::size_t bytes = res->body().size();
                return Send(std::move(res), bytes, 416, bytes);
            }
            a.status = 206;
        }
    }
    auto contentRange = [&](auto& res) {
        if (a.status == 206)
            res.set(http::field::content_range, "bytes " + std::to_string(start) + "-" +
                                                    std::to_string(start + length - 1) + "/" + std::to_string(size));
    };
    if (file) {
        beast::error_code ec;
        file->Select(start, length, ec);
        auto res = std::make_shared<http::response<FileBody>>();
        PrepareReply(*res, a, keepAlive_);
        contentRange(*res);
        res->body().reset(std::move(*file), ec);
        res->prepare_payload();
        return Send(std::move(res), length, a.status);
    }
    if (a.useStaticBody) {
        auto res = std::make_shared<http::response<http::span_body<const char>>>();
        PrepareReply(*res, a, keepAlive_);
        contentRange(*res);
        res->body() = http::span_body<const char>::value_type(whole.data() + start, static_cast<std::size_t>(length));
        res->prepare_payload();
        return Send(std::move(res), length, a.status);
    }
    auto res = std::make_shared<http::response<http::string_body>>();
    PrepareReply(*res, a, keepAlive_);
    res->body() = std::move(a.body);
    res->prepare_payload();
    stringReply_ = res;
    // Held replies count their bytes: a pooled buffer's spare room is no
    // client's doing.
    const std::size_t bytes = res->body().size();
    Send(std::move(res), bytes, a.status, bytes);
}

template <class Body>
void TConnection::Send(std::shared_ptr<http::response<Body>> res, std::uint64_t bytes, unsigned status,
                       std::size_t inMemory) {
    // Most replies fit the socket's send buffer: written here (the socket
    // does not block), they need no further turn through the scheduler.
    auto sr = std::make_shared<http::serializer<false, Body>>(*res);
    beast::error_code ec;
    const auto began = Clock::now();
    const std::size_t firstWritten = WriteWhatFits(*sr, ec);
    if (ec || sr->is_done()) return Done(status, bytes, ec);
    // The socket is asked only for a reply whose rate is to be judged. What
    // it held before the first write is what it holds now less that write
    // (a connection's first reply follows nothing still queued): exact when
    // the client had taken its earlier replies, as one that waits for them
    // has, and short of the truth by what it took during the write at most.
    std::size_t unsentBefore = 0;
    if (served_ > 1) {
        const std::size_t unsentNow = SocketUnsentBytes(stream_.socket().native_handle());
        unsentBefore = unsentNow > firstWritten ? unsentNow - firstWritten : 0;
    }
    // The rest waits for the client, in memory only within the caps: what
    // does not fit them is dropped.
    if (inMemory > 0) {
        if (!server_->Hold(client_, inMemory)) {
            server_->LogLimit(client_.address, "closed", "held reply bytes");
            return Done(status, bytes, net::error::no_buffer_space);
        }
        held_ = inMemory;
    }
    if (!RecountKernel(began)) {
        server_->LogLimit(client_.address, "closed", "held reply bytes");
        return Done(status, bytes, net::error::no_buffer_space);
    }
    phase_ = TConnectionPhase::Sending;
    StartReply(began, unsentBefore, firstWritten);
    SendRest(std::move(res), std::move(sr), bytes, status);
}

template <class Body>
void TConnection::SendRest(std::shared_ptr<http::response<Body>> res, std::shared_ptr<http::serializer<false, Body>> sr,
                           std::uint64_t bytes, unsigned status) {
    // Written here, on the connection's strand, once the socket takes more:
    // the window counts each byte as the socket takes it, never later than
    // the deadline that judges the window.
    stream_.socket().async_wait(tcp::socket::wait_write,
                                [self = shared_from_this(), res = std::move(res), sr = std::move(sr), bytes,
                                 status](beast::error_code ec) mutable {
                                    if (!ec) self->pace_.Wrote(self->WriteWhatFits(*sr, ec));
                                    if (ec || sr->is_done()) {
                                        self->ReleaseHeld();
                                        return self->Done(status, bytes, ec);
                                    }
                                    self->SendRest(std::move(res), std::move(sr), bytes, status);
                                });
}

void TConnection::Done(unsigned status, std::uint64_t bytes, beast::error_code ec) {
    if (server_->log) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
        std::string line = LogTime();
        line += ' ';
        line += client_.address;
        line += ' ';
        line += LogSafe(method_);
        line += ' ';
        line += LogSafe(path_);
        line += ' ';
        line += std::to_string(status);
        line += ' ';
        line += std::to_string(bytes);
        line += ' ';
        line += std::to_string(ms);
        line += "ms";
        if (ec) line += " (not delivered)";
        server_->Log(line);
    }
    if (stringReply_) {
        // The buffer serves a later reply rendered on this thread, unless it
        // grew past normal: the connection keeps none while idle.
        GiveReplyBuffer(std::move(stringReply_->body()));
        stringReply_.reset();
    }
    if (ec) return Close();
    // The reply's last bytes may wait in the socket for a client that does
    // not take them: they count until it has.
    if (!RecountKernel(Clock::now())) return CloseOnHeldBytes();
    if (keepAlive_) {
        tail_ = kernelHeld_ > 0;
        return WaitForRequest();
    }
    if (kernelHeld_ == 0) return Close();
    Drain(false);
}

void TConnection::Drain(bool clientDone) {
    // Closed now, the socket would leave its queue to the system: the
    // connection stays, judged as the reply was, until the client has taken
    // it all or closes.
    draining_ = true;
    tail_ = false;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (phase_ != TConnectionPhase::Sending) {
        phase_ = TConnectionPhase::Sending;
        StartReply(Clock::now(), SocketUnsentBytes(stream_.socket().native_handle()), 0);
    }
    if (!clientDone) return DrainRead();
    // Nothing more to read: the connection keeps itself until it closes.
    drainSelf_ = shared_from_this();
}

void TConnection::DrainRead() {
    // What the client still sends is read and dropped until it closes.
    buffer_.consume(buffer_.size());
    stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                if (ec == net::error::eof && self->StillTaking()) return self->Drain(true);
                                if (ec) return self->Close();
                                self->DrainRead();
                            });
}

void THttpServer::Impl::Accept() {
    acceptor.async_accept(net::make_strand(ioc), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        self->OnAccept(ec, std::move(socket));
    });
}

void THttpServer::Impl::OnAccept(beast::error_code ec, tcp::socket socket) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
    }
    if (ec) {
        if (ec == net::error::operation_aborted) return;
        // Out of descriptors or a client gone before it was taken: try again
        // shortly, without spinning.
        retryTimer.expires_after(kAcceptRetry);
        retryTimer.async_wait([self = shared_from_this()](beast::error_code e) {
            if (!e) self->Accept();
        });
        return;
    }
    beast::error_code ignored;
    const tcp::endpoint remote = socket.remote_endpoint(ignored);
    THttpClient client{"?", "?"};
    if (!ignored) {
        const net::ip::address a = ClientAddress(remote);
        client = {a.to_string(), HttpNetworkOf(a)};
    }
    socket.set_option(tcp::no_delay(true), ignored);
    if (limits.sendBufferBytes > 0)
        socket.set_option(net::socket_base::send_buffer_size(limits.sendBufferBytes), ignored);
    // Replies are first written without waiting (see Send).
    socket.non_blocking(true, ignored);
    // One connection is served by one thread at a time: the second brings
    // the rest of the pool. Once it has, accepting counts nothing more.
    if (!poolWanted.load(std::memory_order_relaxed) && accepted.fetch_add(1) + 1 >= 2 && !poolWanted.exchange(true)) {
        std::lock_guard lock(spareMutex);
        monitorCv.notify_all();
    }
    auto c = std::make_shared<TConnection>(shared_from_this(), std::move(socket), std::move(client));
    if (Admit(c))
        c->Start();
    else
        c->Close();
    Accept();
}

THttpServer::THttpServer(THttpLimits limits, Handler handler)
    : impl_(std::make_shared<Impl>(limits, std::move(handler))) {}

THttpServer::~THttpServer() { Stop(); }

void THttpServer::SetLog(LogSink sink, LogPath path) {
    impl_->log = std::move(sink);
    impl_->logPath = std::move(path);
}

void THttpServer::SetLimitLog(LogSink sink) { impl_->limitLog = std::move(sink); }

net::io_context::executor_type THttpServer::Workers() { return impl_->ioc.get_executor(); }
const THttpLimits& THttpServer::Limits() const { return impl_->limits; }

std::size_t THttpServer::ConnectionCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->total;
}

std::size_t THttpServer::TakePeakConnections() {
    std::lock_guard lock(impl_->mutex);
    const std::size_t r = impl_->peak;
    impl_->peak = impl_->total;
    return r;
}

std::size_t THttpServer::HeldReplyBytes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->held.Total();
}

std::size_t THttpServer::BodyBytes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->bodies.Total();
}

std::size_t THttpServer::ConnectionBytes() const {
    std::lock_guard lock(impl_->mutex);
    std::size_t sum = 0;
    for (const auto& [raw, weak] : impl_->live) sum += raw->footprint.load(std::memory_order_relaxed);
    return sum;
}

void THttpServer::Impl::RunThread() {
    pthread_setname_np(pthread_self(), kThreadName);
    // A handler that raises leaves the thread serving: the failure is
    // logged and the context goes on.
    for (;;) {
        try {
            ioc.run();
            return;
        } catch (const std::exception& e) {
            Log(LogTime() + " error: " + LogSafe(e.what()));
        }
    }
}

int THttpServer::Start(const std::string& host, int port, const Listening& listening) {
    Impl& s = *impl_;
    if (s.started) throw EInvalidOperation("The server is already running.");
    beast::error_code ec;
    const net::ip::address address = net::ip::make_address(host, ec);
    if (ec) throw EInvalidOperation("Cannot bind " + host + ": not an address.");
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    const std::string where = host + ":" + std::to_string(port);
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(endpoint, ec);
    if (!ec) s.acceptor.listen(SystemMaxBacklog(), ec);
    if (ec) {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        throw EInvalidOperation("Cannot bind " + where + ": " + ec.message() + ".");
    }
    const int bound = s.acceptor.local_endpoint(ec).port();
    s.started = true;
    s.guard.emplace(s.ioc.get_executor());
    s.accepted = 0;
    s.poolWanted = false;
    s.Accept();
    int threads = s.limits.ioThreads;
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i) s.coreTids.push_back(std::make_shared<std::atomic<pid_t>>(0));
    s.threads.resize(static_cast<std::size_t>(threads));
    // The first thread serves at once; the monitor makes the others once a
    // second connection comes (or a moment later), so that neither the
    // caller nor a first visitor waits for their creation: on a virtual
    // machine a thread costs a few hundred microseconds to make, and more to
    // the threads already running. Stop joins the monitor before the others:
    // by then it has made them or never will.
    s.threads[0] = std::thread([this] {
        impl_->coreTids[0]->store(gettid());
        impl_->RunThread();
    });
    if (listening) listening(bound);
    s.monitorStop = false;
    s.monitor = std::thread([self = impl_, threads] {
        {
            std::unique_lock lock(self->spareMutex);
            self->monitorCv.wait_for(lock, kPoolDelay,
                                     [&self] { return self->monitorStop || self->poolWanted.load(); });
            if (self->monitorStop) return;
        }
        for (int i = 1; i < threads; ++i) {
            const std::shared_ptr<std::atomic<pid_t>> tid = self->coreTids[static_cast<std::size_t>(i)];
            try {
                self->threads[static_cast<std::size_t>(i)] = std::thread([raw = self.get(), tid] {
                    tid->store(gettid());
                    raw->RunThread();
                });
            } catch (const std::system_error& e) {
                // Out of threads: the ones made serve.
                self->Log(LogTime() + " error: " + LogSafe(e.what()));
                break;
            }
        }
        self->Monitor();
    });
    return bound;
}

void THttpServer::Impl::StartSpare() {
    // Threads that have left are joined here, so that they do not pile up.
    std::erase_if(spares, [](TSpare& t) {
        if (!t.done->load()) return false;
        t.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto tid = std::make_shared<std::atomic<pid_t>>(0);
    ++sparesRunning;
    spares.push_back({std::thread([this, done, tid] {
                          tid->store(gettid());
                          pthread_setname_np(pthread_self(), kThreadName);
                          for (;;) {
                              try {
                                  ioc.run_one_for(kSpareCheck);
                              } catch (const std::exception& e) {
                                  Log(LogTime() + " error: " + LogSafe(e.what()));
                              }
                              if (ioc.stopped()) break;
                              // One surplus thread leaves at a time.
                              int running = sparesRunning.load();
                              if (running > sparesWanted.load() &&
                                  sparesRunning.compare_exchange_strong(running, running - 1)) {
                                  done->store(true);
                                  return;
                              }
                          }
                          --sparesRunning;
                          done->store(true);
                      }),
                      done, tid});
}

// A thread asleep in the kernel (not running nor waiting for a processor).
static bool Asleep(pid_t tid) {
    if (tid == 0) return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char buf[512];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // "tid (name) S ...": the state follows the last parenthesis.
    const char* close = std::strrchr(buf, ')');
    return close && close[1] == ' ' && (close[2] == 'S' || close[2] == 'D');
}

void THttpServer::Impl::Monitor() {
    const int most = std::max(1, limits.workerThreads);
    auto calmSince = Clock::now();
    std::unique_lock lock(spareMutex);
    // Threads asleep now; one asleep at two looks in a row waits on
    // something.
    auto asleep = [this] {
        std::vector<pid_t> r;
        for (auto& t : coreTids)
            if (Asleep(t->load())) r.push_back(t->load());
        for (auto& t : spares)
            if (!t.done->load() && Asleep(t.tid->load())) r.push_back(t.tid->load());
        return r;
    };
    while (!monitorStop) {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        net::post(ioc, [ran] { ran->store(true); });
        // A probe that waits means every thread is held. Threads held
        // asleep wait on something (a database, the disk): one more thread
        // per stall time, up to the pool's size. Threads merely short of
        // processor time get none: more would not help.
        bool stalled = false;
        std::vector<pid_t> before;
        for (;;) {
            if (monitorCv.wait_for(lock, kStallTime, [this] { return monitorStop; })) return;
            if (ran->load()) break;
            std::vector<pid_t> now = asleep();
            bool waiting = false;
            for (const pid_t t : now) waiting = waiting || std::find(before.begin(), before.end(), t) != before.end();
            before = std::move(now);
            if (!waiting) continue;
            stalled = true;
            calmSince = Clock::now();
            if (sparesWanted.load() < most) {
                ++sparesWanted;
                StartSpare();
            }
        }
        if (!stalled && sparesWanted.load() > 0 && Clock::now() - calmSince > kCalmTime) {
            --sparesWanted;
            calmSince = Clock::now();
        }
    }
}

void THttpServer::Stop() {
    Impl& s = *impl_;
    if (!s.started) return;
    std::vector<std::shared_ptr<TConnection>> open;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        for (auto& [raw, weak] : s.live)
            if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    net::post(s.acceptor.get_executor(), [self = impl_] {
        beast::error_code ignored;
        self->acceptor.close(ignored);
        self->retryTimer.cancel();
    });
    for (auto& c : open) net::post(c->Executor(), [c] { c->Close(); });
    open.clear();
    {
        std::lock_guard lock(s.spareMutex);
        s.monitorStop = true;
    }
    s.monitorCv.notify_all();
    if (s.monitor.joinable()) s.monitor.join();
    // Requests under way finish, their answers find their connections
    // closed, and with every connection closed the threads run out of work.
    s.guard.reset();
    for (auto& t : s.threads)
        if (t.joinable()) t.join();
    s.threads.clear();
    for (auto& t : s.spares) t.thread.join();
    s.spares.clear();
    s.sparesWanted = 0;
    s.sparesRunning = 0;
    s.coreTids.clear();
    s.started = false;
}

}  // namespace qor
