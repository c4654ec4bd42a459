// The HTTP layer's defences against what honest clients do too: a slow
// reader, an upload during a connection flood, a connection left open
// between requests, and request bodies that together pass the server's
// memory budget. Loopback only; limits made small so each case is short.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/IWHttpBudget.h"
#include "platform/web/IWHttpServer.h"

namespace qor {
namespace {

using std::chrono::milliseconds;

// A client connection from a given loopback source address, with an
// optional small receive buffer and maximum segment (set before connecting).
class TPeer {
public:
    TPeer(const std::string& source, int port, int receiveBuffer = 0, int maxSegment = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (maxSegment > 0) setsockopt(fd_, IPPROTO_TCP, TCP_MAXSEG, &maxSegment, sizeof maxSegment);
        sockaddr_in src{};
        src.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &src.sin_addr);
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
            connect(fd_, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        // A test never waits for ever.
        timeval tv{20, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~TPeer() {
        if (fd_ >= 0) close(fd_);
    }
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;
    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    bool Send(std::string_view s) {
        return fd_ >= 0 && send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }
    // Reads at most `n` bytes (0 when the peer closed).
    std::string Read(std::size_t n) {
        std::string got(n, '\0');
        const ssize_t r = read(fd_, got.data(), n);
        got.resize(r > 0 ? static_cast<std::size_t>(r) : 0);
        return got;
    }
    // Reads until `marker` arrived or the peer closed.
    std::string ReadUntil(std::string_view marker) {
        std::string got;
        while (got.find(marker) == std::string::npos) {
            const std::string part = Read(4096);
            if (part.empty()) break;
            got += part;
        }
        return got;
    }
    // Reads until the peer closes.
    std::string ReadAll() { return ReadUntil(std::string_view("\0\0never\0\0", 10)); }

private:
    int fd_ = -1;
};

// Waits up to a few seconds for `condition`.
template <class F>
bool SoonTrue(F&& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return condition();
}

// The limit lines a server wrote.
class TLimitLines {
public:
    THttpServer::LogSink Sink() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        };
    }
    std::vector<std::string> With(std::string_view text) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> r;
        for (const auto& l : lines_)
            if (l.find(text) != std::string::npos) r.push_back(l);
        return r;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A body of `n` bytes: the reply's length of its content is told in full.
std::string BodyOf(std::size_t n) {
    std::string b(n, 'r');
    for (std::size_t i = 0; i < n; i += 997) b[i] = static_cast<char>('a' + i % 26);
    return b;
}

// A server's handler that answers every request with `body`, which outlives
// the server.
THttpServer::Handler Answering(const std::string& body) {
    return [&body](const std::shared_ptr<THttpExchange>& x) {
        THttpAnswer a;
        a.body = body;
        x->Answer(std::move(a));
    };
}

// A reply is judged by what its client took in each window: a reader well
// above the minimum rate gets a reply that takes it many windows, one that
// stops reading loses the connection within a window or two, with a line
// saying why. The send buffer is small, so most of the reply waits in the
// server.
TEST(HttpReplyRate, ASlowButSteadyReaderGetsItAllAStalledOneIsClosed) {
    THttpLimits limits;
    limits.replyWindow = milliseconds(1000);
    limits.minReplyBytesPerSecond = 4096;
    limits.sendBufferBytes = 32 << 10;
    limits.ioThreads = 2;
    // Five times the send buffer asked for (twice what the system makes of it
    // and more): at 50 KB/s, over three windows.
    const std::string reply = BodyOf(5 * (32u << 10));
    THttpServer server(limits, Answering(reply));
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);

    TPeer steady("127.0.30.1", port, 4096);
    ASSERT_TRUE(steady.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string got;
    // At most 5,000 bytes every 100 ms.
    for (int i = 0; i < 400 && got.find(reply) == std::string::npos; ++i) {
        const std::string part = steady.Read(5000);
        if (part.empty()) break;
        got += part;
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_THAT(got, ::testing::HasSubstr("200 OK"));
    EXPECT_NE(got.find(reply), std::string::npos) << got.size() << " bytes came";
    EXPECT_TRUE(log.With("reply rate").empty());

    // Reads a little, then nothing for three windows: closed, its held reply
    // given back.
    TPeer stalled("127.0.30.2", port, 4096);
    ASSERT_TRUE(stalled.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_FALSE(stalled.Read(1000).empty());
    std::this_thread::sleep_for(3 * limits.replyWindow);
    EXPECT_EQ(server.HeldReplyBytes(), 0u);
    EXPECT_LT(stalled.ReadAll().size(), reply.size());
    const auto lines = log.With("reply rate");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("127.0.30.2 closed: reply rate"));
    server.Stop();
}

// A client whose receive buffer took a big step of the reply at once and
// then nothing is closed once the minimum rate would have read that step
// (a slow reader with that buffer reads it before it takes more), and what
// it held is given back.
TEST(HttpReplyRate, AStallAfterABigStepIsClosedOnceTheMinimumRateWouldHaveReadIt) {
    THttpLimits limits;
    limits.replyWindow = milliseconds(1000);
    limits.minReplyBytesPerSecond = 256 << 10;
    limits.sendBufferBytes = 32 << 10;
    limits.ioThreads = 2;
    const std::string reply = BodyOf(4u << 20);
    THttpServer server(limits, Answering(reply));
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);
    TPeer stalled("127.0.30.3", port);
    ASSERT_TRUE(stalled.Send("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(SoonTrue([&] { return server.HeldReplyBytes() > 0; }));
    int step = 0;
    ASSERT_TRUE(SoonTrue([&] { return ioctl(stalled.Fd(), FIONREAD, &step) == 0 && step >= (32 << 10); })) << step;
    const auto cut = [&] { return !log.With("reply rate").empty(); };
    for (int i = 0; i < 6 && !cut(); ++i) SoonTrue(cut);
    EXPECT_TRUE(SoonTrue([&] { return server.HeldReplyBytes() == 0; }));
    EXPECT_THAT(log.With("reply rate"), ::testing::ElementsAre(::testing::HasSubstr("127.0.30.3 closed: reply rate")));
    EXPECT_LT(stalled.ReadAll().size(), reply.size());
    server.Stop();
}

// A reader taking a reply at a steady rate, as a browser at the end of an
// Ethernet link: segments of 1,400 bytes, a receive buffer of 64 KiB.
// Once `closed` says the server let the connection go, it takes what is
// left at once. Answers the body's bytes that came and whether all did; it
// gives up after a minute.
struct TPacedReply {
    std::size_t body = 0;
    bool whole = false;
};
TPacedReply ReadPaced(const std::string& source, int port, std::size_t bytesPerSecond,
                      const std::function<bool()>& closed, int receiveBuffer = 64 << 10) {
    using Clock = std::chrono::steady_clock;
    TPacedReply out;
    TPeer peer(source, port, receiveBuffer, 1400);
    if (!peer.Send("GET /reply HTTP/1.1\r\nHost: x\r\n\r\n")) return out;
    const auto start = Clock::now();
    std::string head;
    std::size_t expected = 0, got = 0;
    while (Clock::now() - start < std::chrono::minutes(1)) {
        std::size_t want = 64 << 10;
        if (!closed()) {
            const auto due = static_cast<std::size_t>(std::chrono::duration<double>(Clock::now() - start).count() *
                                                      static_cast<double>(bytesPerSecond));
            if (got >= due) {
                std::this_thread::sleep_for(milliseconds(20));
                continue;
            }
            want = std::min(want, due - got);
        }
        const std::string part = peer.Read(want);
        if (part.empty()) break;
        got += part.size();
        if (expected > 0) {
            out.body += part.size();
        } else {
            head += part;
            const std::size_t end = head.find("\r\n\r\n"), length = head.find("Content-Length: ");
            if (end == std::string::npos || length == std::string::npos) continue;
            expected = std::strtoull(head.c_str() + length + 16, nullptr, 10);
            out.body = head.size() - end - 4;
        }
        if (expected > 0 && out.body >= expected) {
            out.whole = true;
            break;
        }
    }
    return out;
}

// Two dozen readers taking a long reply at a steady 48 KB/s, ten times the
// minimum, keep their connections to the end, though a window may pass
// without the socket taking a byte more from the server (the system wakes a
// writer only once a third of the queue has gone): what left the queue
// counts. A reader at 2 KB/s is still closed. For a short test the window
// is 4 s instead of 10 s and the send buffer fixed at what a long reply
// grows it to, so that the queue drains for longer than a window; the count
// is the same.
TEST(HttpReplyRate, SteadyReadersAtEthernetSegmentsTakeAllASlowOneIsClosed) {
    constexpr std::size_t kReplyBytes = 1'200'000;
    constexpr std::size_t kSteadyRate = 48'000, kSlowRate = 2'000;
    constexpr int kReaders = 24;
    THttpLimits limits;
    limits.replyWindow = milliseconds(4000);
    limits.sendBufferBytes = 384 << 10;
    const std::string reply = BodyOf(kReplyBytes);
    THttpServer server(limits, Answering(reply));
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const auto cut = [&log](const std::string& address) {
        return !log.With(" " + address + " closed: reply rate").empty();
    };
    const int port = server.Start("127.0.0.1", 0);
    std::vector<std::future<TPacedReply>> steady;
    for (int i = 1; i <= kReaders; ++i)
        steady.push_back(std::async(std::launch::async, [port, i] {
            return ReadPaced("127.0.31." + std::to_string(i), port, kSteadyRate, [] { return false; });
        }));
    const std::string slowAddress = "127.0.31.100";
    auto slow = std::async(std::launch::async,
                           [&] { return ReadPaced(slowAddress, port, kSlowRate, [&] { return cut(slowAddress); }); });
    for (int i = 1; i <= kReaders; ++i) {
        const TPacedReply r = steady[static_cast<std::size_t>(i - 1)].get();
        EXPECT_TRUE(r.whole) << i << ": " << r.body << " bytes came";
        EXPECT_FALSE(cut("127.0.31." + std::to_string(i))) << i;
    }
    const TPacedReply s = slow.get();
    EXPECT_TRUE(cut(slowAddress));
    EXPECT_LT(s.body, kReplyBytes);
    server.Stop();
}

// Readers just above the minimum rate, whose receive window opens in steps
// of half their buffer (a step may take longer than a window at 5 KB/s),
// take a reply that lasts the real 10 s window twice and more: judged by
// what they took since the reply began, they keep their connections. A
// reader at 2 KB/s is closed within about 20 s (its buffer small, so that
// the whole reply cannot wait in buffers before then). Each reader takes what is
// left at once when the server has written its last byte (or closed), so
// that only the part judged takes time; all run at once.
TEST(HttpReplyRate, ReadersJustAboveTheMinimumTakeAllASlowOneIsClosed) {
    constexpr std::size_t kReplyBytes = 240'000;
    THttpLimits limits;
    // Fixed, so that what waits in the server does not depend on how the
    // system grows a send buffer.
    limits.sendBufferBytes = 32 << 10;
    const std::string reply = BodyOf(kReplyBytes);
    THttpServer server(limits, Answering(reply));
    TLimitLines log, done;
    server.SetLimitLog(log.Sink());
    server.SetLog(done.Sink(), [](std::string_view p) { return std::string(p); });
    const auto cut = [&log](const std::string& address) {
        return !log.With(" " + address + " closed: reply rate").empty();
    };
    const auto finished = [&](const std::string& address) {
        return cut(address) || !done.With(" " + address + " GET /reply").empty();
    };
    const int port = server.Start("127.0.0.1", 0);
    struct Case {
        const char* source;
        std::size_t rate;
        int receiveBuffer;
        bool whole;
    };
    const Case cases[] = {
        {"127.0.36.1", 5000, 0, true},        {"127.0.36.2", 6000, 0, true},
        {"127.0.36.3", 5000, 16 << 10, true}, {"127.0.36.4", 6000, 16 << 10, true},
        {"127.0.36.5", 4500, 16 << 10, true}, {"127.0.36.6", 2000, 16 << 10, false},
    };
    std::vector<std::future<TPacedReply>> readers;
    for (const Case& k : cases)
        readers.push_back(std::async(std::launch::async, [&, k] {
            return ReadPaced(
                k.source, port, k.rate, [&] { return finished(k.source); }, k.receiveBuffer);
        }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        const TPacedReply r = readers[i].get();
        SCOPED_TRACE(std::string(k.source) + " at " + std::to_string(k.rate) + " B/s");
        EXPECT_EQ(r.whole, k.whole) << r.body << " bytes came";
        EXPECT_EQ(cut(k.source), !k.whole);
    }
    server.Stop();
}

// On loopback the system would take a whole page into the socket at once,
// where no rule sees it: the send buffer is held on every link, so a reader
// at 2 KB/s with a small receive window is judged and closed within a few
// windows, and stalled readers of one address hold no more than its cap.
TEST(HttpReplyRate, OnLoopbackASlowReaderIsClosedAndHeldBytesStayUnderTheCap) {
    using Clock = std::chrono::steady_clock;
    const std::string page = BodyOf(1'270'000);
    {
        THttpLimits limits;
        limits.replyWindow = milliseconds(1000);
        limits.ioThreads = 2;
        THttpServer server(limits, Answering(page));
        TLimitLines log;
        server.SetLimitLog(log.Sink());
        const int port = server.Start("127.0.0.1", 0);
        const auto cut = [&log] { return !log.With("127.0.39.1 closed: reply rate").empty(); };
        TPeer slow("127.0.39.1", port, 4096);
        ASSERT_TRUE(slow.Send("GET /page HTTP/1.1\r\nHost: x\r\n\r\n"));
        const auto start = Clock::now();
        std::size_t got = 0;
        // 200 bytes every 100 ms until the server lets the connection go (a
        // minute at most), then what is left at once.
        while (!cut() && Clock::now() - start < std::chrono::minutes(1)) {
            const std::string part = slow.Read(200);
            if (part.empty()) break;
            got += part.size();
            std::this_thread::sleep_for(milliseconds(100));
        }
        const auto cutAfter = Clock::now() - start;
        ASSERT_TRUE(cut()) << got << " bytes came";
        // README: within two to four windows; bound generously.
        EXPECT_LT(cutAfter, 15 * limits.replyWindow);
        got += slow.ReadAll().size();
        EXPECT_LT(got, page.size());
        EXPECT_TRUE(SoonTrue([&] { return server.HeldReplyBytes() == 0; }));
        server.Stop();
    }
    {
        THttpLimits limits;
        // No reader is judged while the replies are counted.
        limits.replyWindow = milliseconds(60000);
        limits.ioThreads = 2;
        THttpServer server(limits, Answering(page));
        TLimitLines log;
        server.SetLimitLog(log.Sink());
        const int port = server.Start("127.0.0.1", 0);
        // Forty stalled readers of one address ask for 50 MB together.
        constexpr std::size_t kStalled = 40;
        std::vector<std::unique_ptr<TPeer>> peers;
        for (std::size_t i = 0; i < kStalled; ++i) {
            peers.push_back(std::make_unique<TPeer>("127.0.39.2", port, 4096));
            ASSERT_TRUE(peers.back()->Send("GET /page HTTP/1.1\r\nHost: x\r\n\r\n"));
        }
        const auto dropped = [&] { return log.With("127.0.39.2 closed: held reply bytes").size(); };
        // Every reply is either held, counted in full with what its socket
        // holds, or dropped.
        const auto counted = [&] {
            const std::size_t held = server.HeldReplyBytes(), kept = kStalled - dropped();
            return held > kept * page.size() && held < kept * (page.size() + (1u << 20));
        };
        ASSERT_TRUE(SoonTrue(counted)) << server.HeldReplyBytes() << " bytes held, " << dropped() << " dropped";
        EXPECT_LE(server.HeldReplyBytes(), limits.maxHeldReplyBytesPerAddress);
        EXPECT_GE(dropped(), 1u);
        peers.clear();
        server.Stop();
    }
}

// A reply waiting for its client counts its bytes against the caps, not
// the room its buffer happens to have: replies that together stay under an
// address's cap are all held, though their buffers together pass it.
TEST(HttpReplyRate, HeldRepliesCountTheirBytesNotTheirBuffers) {
    THttpLimits limits;
    limits.sendBufferBytes = 16 << 10;
    limits.maxHeldReplyBytesPerAddress = 2u << 20;
    limits.ioThreads = 2;
    const std::string body = BodyOf(300'000) + "<end>";
    THttpServer server(limits, [&body](const std::shared_ptr<THttpExchange>& x) {
        THttpAnswer a;
        a.body.reserve(1u << 20);
        a.body = body;
        x->Answer(std::move(a));
    });
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);
    constexpr int kReaders = 4;
    std::vector<std::unique_ptr<TPeer>> peers;
    for (int i = 0; i < kReaders; ++i) {
        peers.push_back(std::make_unique<TPeer>("127.0.37.1", port, 4096));
        ASSERT_TRUE(peers.back()->Send("GET /r HTTP/1.1\r\nHost: x\r\n\r\n"));
    }
    ASSERT_TRUE(SoonTrue([&] { return server.HeldReplyBytes() >= kReaders * (body.size() / 2); }))
        << server.HeldReplyBytes();
    // With what their sockets hold, up to the send buffer the system allows.
    EXPECT_LE(server.HeldReplyBytes(), kReaders * (body.size() + 2 * limits.sendBufferBytes));
    for (auto& p : peers) EXPECT_NE(p->ReadUntil("<end>").find(body), std::string::npos);
    EXPECT_TRUE(log.With("held reply bytes").empty());
    server.Stop();
}

// What a socket holds that its client has not taken pins the system's
// memory: it counts against the held bytes of the client's address and
// network. Stalled readers of a page the socket takes whole, from one
// address and then from eight addresses of one /24, hold no more than
// those caps, in the system as in the server, the readers past them
// closed; a reader from elsewhere gets the page, and the bytes come back
// when the readers go.
TEST(HttpReplyRate, BytesStalledReadersPinInTheirSocketsCountAgainstTheCaps) {
    THttpLimits limits;
    // No reader is judged while the bytes are counted.
    limits.replyWindow = milliseconds(60000);
    limits.idleTimeout = milliseconds(60000);
    limits.maxHeldReplyBytesPerAddress = 4u << 20;
    limits.maxHeldReplyBytesPerNetwork = 8u << 20;
    limits.ioThreads = 2;
    const std::string page = BodyOf(200'000) + "<end>";
    THttpServer server(limits, Answering(page));
    TLimitLines log, requests;
    server.SetLimitLog(log.Sink());
    server.SetLog(requests.Sink(), [](std::string_view p) { return std::string(p); });
    const int port = server.Start("127.0.0.1", 0);
    struct Case {
        const char* what;
        const char* network;
        int addresses, perAddress;
        std::size_t cap;
    };
    const Case cases[] = {
        {"one address", "127.0.43.", 1, 32, limits.maxHeldReplyBytesPerAddress},
        {"eight addresses of one /24", "127.0.44.", 8, 8, limits.maxHeldReplyBytesPerNetwork},
    };
    std::vector<std::unique_ptr<TPeer>> peers;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::size_t heldBefore = server.HeldReplyBytes();
        const std::size_t readers = static_cast<std::size_t>(k.addresses * k.perAddress);
        for (int a = 1; a <= k.addresses; ++a)
            for (int i = 0; i < k.perAddress; ++i) {
                peers.push_back(std::make_unique<TPeer>(k.network + std::to_string(a), port, 4096));
                ASSERT_TRUE(peers.back()->Send("GET /page HTTP/1.1\r\nHost: x\r\n\r\n"));
            }
        const auto dropped = [&] { return log.With(std::string(" ") + k.network).size(); };
        ASSERT_TRUE(SoonTrue([&] { return requests.With(std::string(" ") + k.network).size() == readers; }));
        const std::size_t held = server.HeldReplyBytes() - heldBefore, kept = readers - dropped();
        // Each reply kept is in its socket, written whole; what the
        // system holds of it counts, twice its bytes as it charges them.
        EXPECT_GE(held, kept * page.size());
        EXPECT_LE(held, k.cap);
        EXPECT_GE(dropped(), 1u);
        for (const auto& line : log.With(std::string(" ") + k.network))
            EXPECT_THAT(line, ::testing::HasSubstr("closed: held reply bytes"));
    }
    TPeer other("127.0.45.1", port);
    ASSERT_TRUE(other.Send("GET /page HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(other.ReadUntil("<end>").find(page), std::string::npos);
    peers.clear();
    EXPECT_TRUE(SoonTrue([&] { return server.HeldReplyBytes() == 0; })) << server.HeldReplyBytes();
    server.Stop();
}

// A reply the socket took whole stays counted until its client has taken
// it, and is delivered in full, never reset, to a client that asked for the
// connection to close or shut its sending side after its request and reads
// only later.
TEST(HttpReplyRate, AReplyWrittenWholeReachesAClientThatReadsLateWhateverItsClose) {
    THttpLimits limits;
    limits.replyWindow = milliseconds(60000);
    limits.ioThreads = 2;
    const std::string page = BodyOf(200'000) + "<end>";
    THttpServer server(limits, Answering(page));
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);
    struct Case {
        const char* what;
        std::string request;
        bool shutSending;
    };
    const Case cases[] = {
        {"Connection: close", "GET /page HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", false},
        {"sending side shut", "GET /page HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"HTTP/1.0", "GET /page HTTP/1.0\r\n\r\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TPeer peer("127.0.46.1", port, 4096);
        ASSERT_TRUE(peer.Send(k.request));
        if (k.shutSending) shutdown(peer.Fd(), SHUT_WR);
        ASSERT_TRUE(SoonTrue([&] { return server.HeldReplyBytes() >= page.size(); })) << server.HeldReplyBytes();
        // A few looks at the socket's queue pass before the client reads.
        std::this_thread::sleep_for(milliseconds(2500));
        const std::string got = peer.ReadAll();
        EXPECT_NE(got.find(page), std::string::npos) << got.size() << " bytes came";
        EXPECT_TRUE(SoonTrue([&] { return server.HeldReplyBytes() == 0 && server.ConnectionCount() == 0; }));
    }
    EXPECT_THAT(log.With("closed"), ::testing::IsEmpty());
    server.Stop();
}

// A network is a /24 for IPv4 and a /48 for IPv6 (every /64 and /56 a site
// routes); each of the three caps holds on its own, and what is given back
// may be taken again.
TEST(HttpBudget, ANetworkIsA24OrA48AndEachCapHolds) {
    const auto network = [](const char* text) { return HttpNetworkOf(boost::asio::ip::make_address(text)); };
    EXPECT_EQ(network("192.0.2.77"), "192.0.2.0/24");
    EXPECT_EQ(network("2001:db8:1:2:3::9"), "2001:db8:1::/48");
    EXPECT_EQ(network("2001:db8:1:ffff::1"), "2001:db8:1::/48");
    EXPECT_EQ(network("::1"), "::/48");

    THttpBudget budget(/*perAddress=*/100, /*perNetwork=*/150, /*total=*/250);
    const THttpClient a1{"192.0.2.1", "192.0.2.0/24"}, a2{"192.0.2.2", "192.0.2.0/24"};
    const THttpClient b1{"198.51.100.1", "198.51.100.0/24"}, b2{"198.51.100.2", "198.51.100.0/24"};
    const THttpClient c1{"203.0.113.1", "203.0.113.0/24"};
    EXPECT_TRUE(budget.Take(a1, 100));
    EXPECT_FALSE(budget.Take(a1, 1));  // its address's cap
    EXPECT_TRUE(budget.Take(a2, 50));
    EXPECT_FALSE(budget.Take(a2, 1));  // its network's cap, though its address has room
    EXPECT_TRUE(budget.Take(b1, 100));
    EXPECT_FALSE(budget.Take(b2, 1));  // the total
    EXPECT_FALSE(budget.Take(c1, 1));
    EXPECT_EQ(budget.Total(), 250u);
    budget.Give(a1, 100);
    EXPECT_TRUE(budget.Take(c1, 100));  // another network takes what came back
    EXPECT_EQ(budget.Total(), 250u);
}

// Answers every request with the size of its body.
void AnswerBodySize(const std::shared_ptr<THttpExchange>& x) {
    THttpAnswer a;
    a.body = "size " + std::to_string(x->Request().body.size());
    x->Answer(std::move(a));
}

// At the connection cap, connections that wait for their header make room,
// and so does a body that stalls; an upload arriving at a fair rate is
// never closed, however long the flood goes on.
TEST(HttpConnectionCap, AnUploadAtAFairRateOutlivesAFloodAtTheCap) {
    THttpLimits limits;
    limits.maxConnections = 16;
    limits.pressedHeaderTimeout = milliseconds(500);
    limits.ioThreads = 2;
    THttpServer server(limits, AnswerBodySize);
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);

    // The oldest connections: an upload of 60,000 bytes at 20 KB/s, and a
    // body that stops after its first bytes.
    constexpr std::size_t kUpload = 60000, kPiece = 2000;
    TPeer upload("127.0.31.1", port);
    ASSERT_TRUE(upload.Send("POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(kUpload) + "\r\n\r\n"));
    TPeer stalled("127.0.31.2", port);
    ASSERT_TRUE(stalled.Send("POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\nfirst bytes"));
    ASSERT_TRUE(SoonTrue([&] { return server.ConnectionCount() == 2; }));

    // A flood of silent connections from other addresses, new ones all the
    // while the upload goes on.
    std::atomic<bool> done{false};
    std::thread flood([&] {
        std::deque<TPeer> open;
        for (int i = 0; !done.load() && i < 2000; ++i) {
            open.emplace_back("127.0.32." + std::to_string(i % 8 + 1), port);
            if (open.size() > 2 * limits.maxConnections) open.pop_front();
            std::this_thread::sleep_for(milliseconds(10));
        }
    });
    const std::string piece(kPiece, 'u');
    bool sent = true;
    for (std::size_t at = 0; at < kUpload && sent; at += kPiece) {
        sent = upload.Send(piece);
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_TRUE(sent);
    const std::string answer = upload.ReadUntil("size " + std::to_string(kUpload));
    EXPECT_THAT(answer, ::testing::HasSubstr("200 OK"));
    EXPECT_THAT(answer, ::testing::HasSubstr("size " + std::to_string(kUpload)));
    done = true;
    flood.join();

    EXPECT_TRUE(stalled.ReadAll().empty());
    EXPECT_THAT(log.With("127.0.31.1 "), ::testing::IsEmpty());
    EXPECT_EQ(log.With("127.0.31.2 closed: connection cap").size(), 1u);
    EXPECT_FALSE(log.With("127.0.32.").empty());
    for (const auto& line : log.With("127.0.32."))
        EXPECT_THAT(line, ::testing::AnyOf(::testing::HasSubstr("closed: connection cap"),
                                           ::testing::HasSubstr("closed: header time-out"),
                                           ::testing::HasSubstr("refused: connection cap")));
    server.Stop();
}

// Between requests a kept-alive connection holds a few KiB: neither the
// buffer of its last reply nor the one its last upload grew is kept.
TEST(HttpKeepAlive, AnIdleConnectionHoldsAFewKiBWhateverItsLastRequest) {
    THttpLimits limits;
    limits.ioThreads = 2;
    const std::string big = BodyOf(150000);
    THttpServer server(limits, [&big](const std::shared_ptr<THttpExchange>& x) {
        THttpAnswer a;
        std::string out = x->TakeBuffer();
        out += x->Request().method == "GET" ? big : "ok";
        a.body = std::move(out);
        x->Answer(std::move(a));
    });
    const int port = server.Start("127.0.0.1", 0);
    struct Case {
        const char* what;
        std::string request;
        std::string last;
    };
    const std::string upload(1u << 20, 'p');
    const Case cases[] = {
        {"a 150 KB reply", "GET /big HTTP/1.1\r\nHost: x\r\n\r\n", big.substr(big.size() - 64)},
        {"a 1 MB upload",
         "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(upload.size()) + "\r\n\r\n" + upload,
         "ok"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TPeer c("127.0.33.1", port);
        ASSERT_TRUE(c.Send(k.request));
        ASSERT_THAT(c.ReadUntil(k.last), ::testing::HasSubstr(k.last));
        // The server has gone back to waiting once it wrote the last byte.
        std::this_thread::sleep_for(milliseconds(200));
        ASSERT_EQ(server.ConnectionCount(), 1u);
        EXPECT_GT(server.ConnectionBytes(), 0u);
        EXPECT_LE(server.ConnectionBytes(), 16u << 10);
        EXPECT_EQ(server.BodyBytes(), 0u);
    }
    server.Stop();
}

// Sends `data` in pieces, a moment apart, until the server answers: a
// refused body is not sent on into a closing connection.
void SendUntilAnswered(TPeer& peer, std::string_view data) {
    constexpr std::size_t kPiece = 65536;
    for (std::size_t at = 0; at < data.size(); at += kPiece) {
        if (!peer.Send(data.substr(at, kPiece))) return;
        pollfd p{peer.Fd(), POLLIN, 0};
        if (poll(&p, 1, 200) > 0) return;
    }
}

// Bodies in memory have a budget per address and in total: a request past
// it as its body arrives (what has arrived counts, not the announced length)
// is refused with 503 and its connection closed, with a line saying why;
// what was held is given back when its request is done.
TEST(HttpBodyBudget, BodiesPastTheBudgetAreRefusedPolitelyUntilMemoryIsBack) {
    THttpLimits limits;
    limits.maxBodyBytesPerAddress = 1u << 20;
    limits.maxBodyBytes = 2u << 20;
    limits.ioThreads = 2;
    // Requests to /hold wait for their answer until released.
    std::mutex mutex;
    std::vector<std::shared_ptr<THttpExchange>> waiting;
    THttpServer server(limits, [&](const std::shared_ptr<THttpExchange>& x) {
        if (x->Request().target != "/hold") return AnswerBodySize(x);
        std::lock_guard lock(mutex);
        waiting.push_back(x);
    });
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);
    constexpr std::size_t kBody = 600000;
    const auto head = [](const std::string& target, std::size_t n) {
        return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n";
    };
    std::string chunked = "POST /hold HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < kBody; at += 65536) {
        const std::size_t len = std::min<std::size_t>(65536, kBody - at);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", len);
        chunked += size + std::string(len, 'c') + "\r\n";
    }
    chunked += "0\r\n\r\n";
    const std::string body(kBody, 'b');
    struct Case {
        const char* what;
        const char* source;
        std::string request;
        bool refused;
    };
    const Case cases[] = {
        {"first of its address", "127.0.34.1", head("/hold", kBody) + body, false},
        // Refused once what arrived passes the budget.
        {"past its address's budget", "127.0.34.1", head("/hold", kBody) + body, true},
        {"chunked, past its address's budget as it grows", "127.0.34.1", chunked, true},
        {"another address", "127.0.34.2", head("/hold", kBody) + body, false},
        {"a third, within the total", "127.0.34.3", head("/hold", kBody) + body, false},
        {"a fourth, past the total", "127.0.34.4", head("/hold", kBody) + body, true},
    };
    std::vector<std::unique_ptr<TPeer>> held;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto peer = std::make_unique<TPeer>(k.source, port);
        ASSERT_TRUE(peer->Ok());
        if (k.refused) {
            SendUntilAnswered(*peer, k.request);
            const std::string reply = peer->ReadAll();
            EXPECT_THAT(reply, ::testing::HasSubstr("503 Service Unavailable"));
            EXPECT_THAT(reply, ::testing::HasSubstr("Retry-After: 10"));
            EXPECT_THAT(reply, ::testing::HasSubstr("Connection: close"));
        } else {
            ASSERT_TRUE(peer->Send(k.request));
            ASSERT_TRUE(SoonTrue([&] {
                std::lock_guard lock(mutex);
                return waiting.size() == held.size() + 1;
            }));
            EXPECT_GE(server.BodyBytes(), kBody * (held.size() + 1));
            held.push_back(std::move(peer));
        }
    }
    EXPECT_EQ(log.With("refused: request body budget").size(), 3u);
    EXPECT_LE(server.BodyBytes(), limits.maxBodyBytes);
    {
        std::lock_guard lock(mutex);
        for (auto& x : waiting) AnswerBodySize(x);
        waiting.clear();
    }
    for (auto& p : held) EXPECT_THAT(p->ReadUntil("size 600000"), ::testing::HasSubstr("200 OK"));
    EXPECT_TRUE(SoonTrue([&] { return server.BodyBytes() == 0; })) << server.BodyBytes();
    // With the memory back, the address is served again.
    TPeer again("127.0.34.1", port);
    ASSERT_TRUE(again.Send(head("/echo", kBody) + body));
    EXPECT_THAT(again.ReadUntil("size 600000"), ::testing::HasSubstr("200 OK"));
    server.Stop();
}

// A body holds what its client sent, not what it announced: bodies that
// announce the largest size and trickle in just above the minimum rate, more
// than the budget could hold at their announced lengths, each hold about
// what came, and an honest upload of 2 MB from another address goes through
// beside them.
TEST(HttpBodyBudget, TrickledBodiesHoldWhatTheySentAndAnUploadGoesThrough) {
    THttpLimits limits;
    limits.bodyLimit = (4u << 20) + (64u << 10);
    // Three of the trickles' announced lengths.
    limits.maxBodyBytes = 13u << 20;
    limits.bodyGrace = milliseconds(500);
    limits.ioThreads = 2;
    THttpServer server(limits, AnswerBodySize);
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);
    const std::string head =
        "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(limits.bodyLimit) + "\r\n\r\n";
    constexpr int kAddresses = 4, kPerAddress = 4, kBodies = kAddresses * kPerAddress;
    std::vector<std::unique_ptr<TPeer>> trickles;
    for (int i = 0; i < kBodies; ++i) {
        trickles.push_back(std::make_unique<TPeer>("127.0.38." + std::to_string(i % kAddresses + 1), port));
        ASSERT_TRUE(trickles.back()->Send(head));
    }
    // 5,000 B/s each (the minimum is 4,096): 500 bytes every 100 ms, a late
    // step catching up.
    constexpr std::size_t kPiece = 500;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> sent{0};
    std::thread trickle([&] {
        const std::string piece(kPiece, 't');
        const auto start = std::chrono::steady_clock::now();
        for (int step = 1; !stop.load(); ++step) {
            for (auto& t : trickles) t->Send(piece);
            sent += kPiece;
            std::this_thread::sleep_until(start + step * milliseconds(100));
        }
    });
    std::this_thread::sleep_for(milliseconds(1500));
    const std::size_t held = server.BodyBytes(), sentThen = sent.load();
    // Each holds what came, twice that at most while its room grows.
    EXPECT_LE(held, kBodies * 2 * sentThen) << sentThen << " bytes sent per body";
    EXPECT_GT(held, 0u);

    constexpr std::size_t kUpload = 2'000'000;
    TPeer upload("127.0.38.100", port);
    ASSERT_TRUE(upload.Send("POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(kUpload) + "\r\n\r\n" +
                            BodyOf(kUpload)));
    const std::string answer = upload.ReadUntil("size " + std::to_string(kUpload));
    EXPECT_THAT(answer, ::testing::HasSubstr("200 OK"));
    EXPECT_THAT(answer, ::testing::HasSubstr("size " + std::to_string(kUpload)));
    // The trickles are all still read: none answered, none refused or cut.
    for (auto& t : trickles) {
        pollfd p{t->Fd(), POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 0), 0);
    }
    stop = true;
    trickle.join();
    EXPECT_THAT(log.With("127.0.38."), ::testing::IsEmpty());
    trickles.clear();
    EXPECT_TRUE(SoonTrue([&] { return server.BodyBytes() == 0; })) << server.BodyBytes();
    server.Stop();
}

// Bodies are judged by their progress: bodies sent whole at once but for
// their last bytes and then kept alive by a byte now and then, plain and
// chunked, from eight addresses of one /24, hold no more
// than that network's share of the budget, and each is cut within the stall
// time whatever its average so far, with a line saying why; meanwhile a
// short form post, a 2 MB upload and an upload at a fair pace from another
// network are all taken.
TEST(HttpBodyBudget, StalledBodiesFromOneNetworkLeaveTheBudgetToOthersAndAreCut) {
    THttpLimits limits;
    // The budget as the defaults share it (a quarter to a network), at a
    // sixteenth of its size.
    limits.maxBodyBytes = 16u << 20;
    limits.maxBodyBytesPerNetwork = 4u << 20;
    limits.bodyStallTime = milliseconds(3000);
    limits.ioThreads = 2;
    THttpServer server(limits, AnswerBodySize);
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);
    constexpr std::size_t kAnnounced = 1'000'000, kSent = kAnnounced - 1000;
    const std::string plain = "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(kAnnounced) +
                              "\r\n\r\n" + std::string(kSent, 's');
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", kAnnounced);
    const std::string chunked = "POST /up HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                std::string(size) + std::string(kSent, 'c');
    // Two bodies from each address, one of each framing: about the whole
    // budget, four times the network's share.
    std::vector<std::unique_ptr<TPeer>> stalled;
    for (int i = 1; i <= 8; ++i)
        for (const std::string* request : {&plain, &chunked}) {
            stalled.push_back(std::make_unique<TPeer>("127.0.41." + std::to_string(i), port));
            ASSERT_TRUE(stalled.back()->Ok());
            // A refused one is answered and its connection closed while
            // it is sent.
            stalled.back()->Send(*request);
        }
    // What the sockets took is read on: refused once the share is full.
    ASSERT_TRUE(SoonTrue([&] { return !log.With("refused: request body budget").empty(); }));
    EXPECT_LE(server.BodyBytes(), limits.maxBodyBytesPerNetwork);
    EXPECT_GT(server.BodyBytes(), 0u);
    // The first may have stalled long enough already on a slow machine.
    for (const auto& line : log.With("127.0.41."))
        EXPECT_THAT(line, ::testing::AnyOf(::testing::HasSubstr("refused: request body budget"),
                                           ::testing::HasSubstr("closed: request body stall")));
    // They keep their bodies alive with a byte now and then (those refused
    // are closed).
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        for (int i = 0; i < 100 && !stop.load(); ++i) {
            for (auto& p : stalled) p->Send("t");
            std::this_thread::sleep_for(milliseconds(100));
        }
    });

    struct Case {
        const char* what;
        std::size_t bytes;
        std::size_t piece;
        milliseconds pause;
    };
    // The last at 20 KB/s over six seconds, twice the stall time.
    const Case honest[] = {
        {"a form post", 30, 30, milliseconds(0)},
        {"a 2 MB upload", 2'000'000, 2'000'000, milliseconds(0)},
        {"an upload at a fair pace", 120'000, 2'000, milliseconds(100)},
    };
    for (const Case& k : honest) {
        SCOPED_TRACE(k.what);
        TPeer peer("127.0.42.1", port);
        ASSERT_TRUE(
            peer.Send("POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(k.bytes) + "\r\n\r\n"));
        const std::string body = BodyOf(k.bytes);
        for (std::size_t at = 0; at < k.bytes; at += k.piece) {
            ASSERT_TRUE(peer.Send(std::string_view(body).substr(at, k.piece)));
            std::this_thread::sleep_for(k.pause);
        }
        EXPECT_THAT(peer.ReadUntil("size " + std::to_string(k.bytes)),
                    ::testing::HasSubstr("size " + std::to_string(k.bytes)));
    }

    // Every body held is cut though it trickles: the budget is back, and
    // each body was refused or cut.
    EXPECT_TRUE(SoonTrue([&] { return server.BodyBytes() == 0; })) << server.BodyBytes();
    stop = true;
    trickle.join();
    EXPECT_TRUE(SoonTrue([&] { return log.With("127.0.41.").size() == stalled.size(); }))
        << ::testing::PrintToString(log.With("127.0.41."));
    EXPECT_FALSE(log.With("closed: request body stall").empty());
    EXPECT_THAT(log.With("127.0.42."), ::testing::IsEmpty());
    server.Stop();
}

// A request whose body's end is in doubt (a Transfer-Encoding that does not
// end with "chunked", one beside Content-Length) or that names no Host or
// two is answered 400 and its connection closed: what follows it, which may
// be a request hidden in its body, is never served. Well-framed requests on
// one connection are all served.
TEST(HttpFraming, ARequestWhoseFramingIsInDoubtGets400AndNothingAfterIt) {
    THttpLimits limits;
    limits.ioThreads = 2;
    std::mutex mutex;
    std::vector<std::string> served;
    THttpServer server(limits, [&](const std::shared_ptr<THttpExchange>& x) {
        {
            std::lock_guard lock(mutex);
            served.push_back(x->Request().target);
        }
        AnswerBodySize(x);
    });
    const int port = server.Start("127.0.0.1", 0);
    const std::string hidden = "GET /hidden HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string length = "Content-Length: " + std::to_string(hidden.size()) + "\r\n";
    const std::string after = "GET /after HTTP/1.1\r\nHost: x\r\n\r\n";
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    const Case cases[] = {
        {"gzip", "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + hidden, "400"},
        {"xchunked", "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n\r\n" + hidden, "400"},
        {"identity", "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n" + hidden, "400"},
        {"chunked, then gzip",
         "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n" + hidden,
         "400"},
        {"chunked twice", "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", "400"},
        {"gzip and a length", "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n" + length + "\r\n" + hidden,
         "400"},
        {"a length and chunked",
         "POST /f HTTP/1.1\r\nHost: x\r\n" + length + "Transfer-Encoding: chunked\r\n\r\n" + hidden, "400"},
        {"chunked and a length",
         "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n" + length + "\r\n0\r\n\r\n" + hidden, "400"},
        {"chunked in HTTP/1.0", "POST /f HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden, "400"},
        {"no Host", "GET /f HTTP/1.1\r\n\r\n", "400"},
        {"two Hosts", "GET /f HTTP/1.1\r\nHost: x\r\nHost: evil.example\r\n\r\n", "400"},
        {"a list of Hosts", "GET /f HTTP/1.1\r\nHost: a.example, b.example\r\n\r\n", "400"},
        {"a Host with a user", "GET /f HTTP/1.1\r\nHost: u@127.0.0.1\r\n\r\n", "400"},
        {"a Host with a path", "GET /f HTTP/1.1\r\nHost: x/y\r\n\r\n", "400"},
        {"a Host with a bad port", "GET /f HTTP/1.1\r\nHost: x:8o\r\n\r\n", "400"},
        {"an absolute target with a user", "GET http://u@x/f HTTP/1.1\r\nHost: x\r\n\r\n", "400"},
        {"an absolute target without a host", "GET http:///f HTTP/1.1\r\nHost: x\r\n\r\n", "400"},
        // A few empty lines before a request are passed over, not many.
        {"many empty lines first", "\r\n\r\n\r\n\r\n\r\nGET /f HTTP/1.1\r\nHost: x\r\n\r\n", "400"},
        // A coding under the chunks that the server does not undo.
        {"gzip under chunked", "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
         "501"},
        // Well framed: served, and so is the request after it.
        {"chunked", "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "200"},
        {"chunked, in capitals and spaced",
         "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: Chunked \r\n\r\n3\r\nabc\r\n0\r\n\r\n", "200"},
        {"HTTP/1.0 without Host", "POST /f HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 3\r\n\r\nabc", "200"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        {
            std::lock_guard lock(mutex);
            served.clear();
        }
        TPeer peer("127.0.38.1", port);
        ASSERT_TRUE(peer.Send(k.request + after));
        const bool good = std::string_view(k.status) == "200";
        std::string got;
        if (good) {
            // Both replies.
            for (std::string part; got.find("size ", got.find("size ") + 1) == std::string::npos; got += part)
                if ((part = peer.Read(4096)).empty()) break;
        } else {
            got = peer.ReadAll();
        }
        EXPECT_EQ(got.rfind(std::string("HTTP/1.1 ") + k.status, 0), 0u) << got;
        std::lock_guard lock(mutex);
        if (good) {
            EXPECT_THAT(served, ::testing::ElementsAre("/f", "/after"));
            EXPECT_THAT(got, ::testing::HasSubstr("size 3")) << got;
        } else {
            // One reply, and the connection closed after it.
            EXPECT_EQ(got.find("HTTP/1.1", 1), std::string::npos) << got;
            EXPECT_THAT(got, ::testing::HasSubstr("Connection: close"));
            EXPECT_THAT(served, ::testing::IsEmpty());
        }
    }
    server.Stop();
}

// Reads two replies of AnswerBodySize.
std::string ReadTwoReplies(TPeer& peer) {
    std::string got;
    for (std::string part; got.find("size ", got.find("size ") + 1) == std::string::npos; got += part)
        if ((part = peer.Read(4096)).empty()) break;
    return got;
}

// Before a request line a client may send an empty line or a few (one CRLF
// more after a body), and a target may come in absolute form, as to a
// proxy: both are served, the absolute one as its path, the host it names
// standing for the Host field.
TEST(HttpFraming, EmptyLinesBeforeARequestAndAnAbsoluteTargetAreServed) {
    THttpLimits limits;
    limits.ioThreads = 2;
    std::mutex mutex;
    std::vector<std::string> served;
    THttpServer server(limits, [&](const std::shared_ptr<THttpExchange>& x) {
        {
            std::lock_guard lock(mutex);
            served.push_back(x->Request().target + " at " + std::string(x->Request().Header("Host")));
        }
        AnswerBodySize(x);
    });
    const int port = server.Start("127.0.0.1", 0);
    // After a body, with one CRLF too many.
    const std::string after = "\r\nGET /after HTTP/1.1\r\nHost: y\r\n\r\n";
    struct Case {
        const char* what;
        std::string request;
        const char* seen;
    };
    const Case cases[] = {
        {"an empty line first", "\r\nGET /f HTTP/1.1\r\nHost: x\r\n\r\n", "/f at x"},
        {"four, one a bare LF", "\r\n\n\r\n\r\nPOST /f HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "/f at x"},
        {"an absolute target", "GET http://h.example:8080/files/banner.png HTTP/1.1\r\nHost: h.example:8080\r\n\r\n",
         "/files/banner.png at h.example:8080"},
        {"its host in place of Host", "GET HTTP://other.example/f?q=1 HTTP/1.1\r\nHost: x\r\n\r\n",
         "/f?q=1 at other.example"},
        {"no path", "GET https://x:443?q HTTP/1.1\r\nHost: x\r\n\r\n", "/?q at x:443"},
        {"HTTP/1.0 without Host", "GET http://x/f HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "/f at x"},
        {"an IPv6 Host", "GET /f HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", "/f at [::1]:8080"},
        {"an escaped Host", "GET /f HTTP/1.1\r\nHost: caf%C3%A9.example\r\n\r\n", "/f at caf%C3%A9.example"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        {
            std::lock_guard lock(mutex);
            served.clear();
        }
        TPeer peer("127.0.38.2", port);
        // The empty lines may come apart from what follows them.
        const std::size_t lines = k.request.find_first_not_of("\r\n");
        ASSERT_TRUE(peer.Send(k.request.substr(0, lines)));
        std::this_thread::sleep_for(milliseconds(lines > 0 ? 50 : 0));
        ASSERT_TRUE(peer.Send(k.request.substr(lines) + after));
        const std::string got = ReadTwoReplies(peer);
        EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u) << got;
        std::lock_guard lock(mutex);
        EXPECT_THAT(served, ::testing::ElementsAre(k.seen, "/after at y"));
    }
    server.Stop();
}

// A chunked body's framing is read a line at a time: a chunk's size line,
// its extensions, a trailer field or a trailer of many fields that never
// ends is refused once it passes what a header may hold (431 for the
// trailer, 400 for a size line) and its connection closed, long before the
// client has sent all it would; meanwhile the request counts the most its
// framing may hold in its address's budget, and gives it back. Lines that
// each end, one-byte chunks with extensions or leading zeros of nearly a
// header's size, are bound by their sum against the payload (413), while a body in one-byte
// chunks without extensions is served. The bytes each client sent before
// its reply came are in the test's report.
TEST(HttpFraming, AChunkedBodysFramingThatNeverEndsIsRefusedWithinABound) {
    THttpLimits limits;
    limits.ioThreads = 2;
    THttpServer server(limits, AnswerBodySize);
    TLimitLines lines;
    server.SetLimitLog(lines.Sink());
    const int port = server.Start("127.0.0.1", 0);
    const std::string head = "POST /f HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // What a client sends at most: far more than any bound of the server's.
    constexpr std::size_t kSent = 64u << 20;
    struct Case {
        const char* what;
        std::string start, repeated;
        const char* status;
        std::size_t framingLines = 0;
    };
    const std::string bigExtension = "1;x=" + std::string(limits.headerLimit - 400, 'v') + "\r\nz\r\n";
    const Case cases[] = {
        {"a size line", "", "f", "400"},
        {"a size line after a chunk", "3\r\nabc\r\n", "0", "400"},
        {"an extension", "3;name=", "v", "400"},
        {"a last chunk's extension", "3\r\nabc\r\n0;name=\"", "v", "400"},
        {"a trailer field", "0\r\nX-Trailer: ", "v", "431"},
        {"many trailer fields", "3\r\nabc\r\n0\r\n", "X-Trailer: v\r\n", "431"},
        {"one-byte chunks with big extensions", "", bigExtension, "413", 1},
        {"one-byte chunks with long sizes", "", std::string(limits.headerLimit - 400, '0') + "1\r\nz\r\n", "413", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::size_t framingLinesBefore = lines.With("chunk framing").size();
        TPeer peer("127.0.38.3", port);
        ASSERT_TRUE(peer.Send(head + k.start));
        // The request holds what its framing may take until it goes.
        EXPECT_TRUE(SoonTrue([&] { return server.BodyBytes() >= limits.headerLimit; })) << server.BodyBytes();
        std::string piece;
        while (piece.size() < 65536) piece += k.repeated;
        std::size_t sent = 0;
        for (pollfd p{peer.Fd(), POLLIN, 0}; sent < kSent && poll(&p, 1, 0) == 0; sent += piece.size())
            if (!peer.Send(piece)) break;
        const std::string got = peer.ReadAll();
        EXPECT_EQ(got.rfind(std::string("HTTP/1.1 ") + k.status, 0), 0u) << got.substr(0, 200);
        EXPECT_THAT(got, ::testing::HasSubstr("Connection: close"));
        EXPECT_LT(sent, kSent);
        ::testing::Test::RecordProperty(k.what, std::to_string(sent) + " bytes sent before the reply");
        std::printf("%s: %zu bytes sent before the reply\n", k.what, sent);
        EXPECT_TRUE(
            SoonTrue([&] { return lines.With("chunk framing").size() == framingLinesBefore + k.framingLines; }));
        EXPECT_TRUE(SoonTrue([&] { return server.BodyBytes() == 0; })) << server.BodyBytes();
    }
    // Five bytes of framing per byte of payload: within the bound.
    TPeer peer("127.0.38.3", port);
    std::string request = head;
    for (int i = 0; i < 65536; ++i) request += "1\r\nz\r\n";
    ASSERT_TRUE(peer.Send(request + "0\r\n\r\n"));
    EXPECT_THAT(peer.ReadUntil("size 65536"), ::testing::HasSubstr("HTTP/1.1 200"));
    server.Stop();
}

// A reader at 6,000 B/s of a 3 MB page, with the system's own receive
// buffer (which the system grows, so that its window opens in steps of a
// hundred KB and more, in pieces that checks may fall between) keeps its
// connection to the end: it reads what a step brought before the next
// opens, and the minimum rate would take longer. Times and rates are made
// twenty times faster than the real ones (a 500 ms window, a minimum of 80
// KiB/s, a reader at 120 KB/s): the steps are the system's, the same.
TEST(HttpReplyRate, ASteadyReaderOfALargePageKeepsItWhateverItsReceiveWindowsSteps) {
    constexpr int kScale = 20;
    THttpLimits limits;
    limits.replyWindow = milliseconds(10000 / kScale);
    limits.minReplyBytesPerSecond = 4096 * kScale;
    limits.ioThreads = 2;
    const std::string page = BodyOf(3'000'000);
    THttpServer server(limits, Answering(page));
    TLimitLines log;
    server.SetLimitLog(log.Sink());
    const int port = server.Start("127.0.0.1", 0);
    const auto cut = [&log] { return !log.With("reply rate").empty(); };
    const TPacedReply r = ReadPaced("127.0.40.1", port, 6000 * kScale, cut, 0);
    EXPECT_TRUE(r.whole) << r.body << " bytes came";
    EXPECT_FALSE(cut());
    server.Stop();
}

}  // namespace
}  // namespace qor
