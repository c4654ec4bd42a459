#pragma once
// The HTTP layer under the server: a few I/O threads multiplex every
// connection, so an idle or slow client costs a socket and a timer, never a
// thread. Deadlines (the whole header, a minimum body rate, keep-alive idle
// time) and connection caps (in total and per client address) bound what a
// client can hold. Application work runs in the thread that read the request;
// threads are added, up to a bound, only while requests block. Every thread
// of the layer is named "qor-http", for profilers and tools.
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

// Limits of the HTTP layer.
struct THttpLimits {
    std::size_t maxConnections = 20000;
    std::size_t maxConnectionsPerAddress = 256;
    // The whole request header must arrive within this time of its first byte
    // (of the connection, for the first request).
    std::chrono::milliseconds headerTimeout{10000};
    // With the table nearly full (pressedShare of maxConnections), the header
    // time-out is this short, and a new connection at the cap closes the
    // connection that has waited longest for a complete header, or one whose
    // body, past this same time, arrives below minBodyBytesPerSecond.
    std::chrono::milliseconds pressedHeaderTimeout{2000};
    double pressedShare = 0.9;
    // A kept-alive connection waits this long for the next request.
    std::chrono::milliseconds idleTimeout{15000};
    // A body must arrive at minBodyBytesPerSecond on average after this
    // grace time, and bring that rate's worth of bytes within every
    // bodyStallTime as it goes (its end, when less is left): a body that
    // stops, or slows to a trickle, is cut within that time whatever its
    // average so far.
    std::chrono::milliseconds bodyGrace{10000};
    std::size_t minBodyBytesPerSecond = 4096;
    std::chrono::milliseconds bodyStallTime{5000};
    // A reply is judged at the end of each window of this length: its
    // client must have taken a byte in it or the window before (or within
    // the time minReplyBytesPerSecond takes to read its last step, three
    // windows at most), and since the reply began at least
    // minReplyBytesPerSecond on average (bytes that left the socket, not
    // bytes handed to it), or its connection closes and its buffers go. The
    // average spans the steps in which a slowly reading receiver opens its
    // window, which one window may not hold.
    std::chrono::milliseconds replyWindow{10000};
    std::size_t minReplyBytesPerSecond = 4096;
    // The socket's send buffer (the system doubles it for its own use); 0
    // leaves the system's, which grows with the connection: on loopback, or
    // any link of large segments, it grows to hold a whole page, and a reply
    // the socket takes at once is never judged nor held.
    int sendBufferBytes = 256 << 10;
    // Bytes of replies held for clients that have not taken them yet, per
    // client address, per network (a /24 for IPv4, a /48 for IPv6) and in
    // total: their content's bytes in memory, and the bytes their sockets
    // hold unacknowledged in the system (twice those, which is what the
    // system charges for them, up to the send buffer it allows). A reply
    // past a cap is dropped (its connection closes), never queued.
    std::size_t maxHeldReplyBytesPerAddress = 32u << 20;
    std::size_t maxHeldReplyBytesPerNetwork = 64u << 20;
    std::size_t maxHeldReplyBytes = 256u << 20;
    // Bytes of request bodies in memory, per client address, per network
    // and in total; a request past one is refused with 503 and its
    // connection closes. A network's share leaves the rest to every other.
    std::size_t maxBodyBytesPerAddress = 32u << 20;
    std::size_t maxBodyBytesPerNetwork = 64u << 20;
    std::size_t maxBodyBytes = 256u << 20;
    // A request's header; a chunked body's size line with its extensions,
    // and its trailer, are bound by it too.
    std::size_t headerLimit = 16 * 1024;
    std::size_t bodyLimit = 4u << 20;
    // A chunked body's framing (what its parser takes beside the payload:
    // size lines with their extensions, line ends, the trailer) may take
    // headerLimit bytes and this many per byte of its payload; past that
    // the request gets 413 and its connection closes.
    std::size_t chunkFramingPerByte = 8;
    // Requests one connection may send.
    std::size_t maxRequestsPerConnection = 100000;
    // 0: one per core.
    int ioThreads = 0;
    // Spare threads at most, added while requests block.
    int workerThreads = 32;
};

// One request as read from a connection.
struct THttpRequest {
    std::string method;
    // As sent: path and query.
    std::string target;
    std::string body;
    std::string remoteAddress;
    std::vector<std::pair<std::string, std::string>> headers;
    // The value of a header (name without regard to case), "" when absent.
    std::string_view Header(std::string_view name) const;
};

// What the application answers: bytes in memory, bytes that outlive the
// server (embedded resources), or a file.
struct THttpAnswer {
    unsigned status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When set, sent in place of body.
    std::string_view staticBody;
    bool useStaticBody = false;
    // When set, the file's content is sent in place of body.
    std::string filePath;
    // A single "Range" of the request is honoured (static and internal
    // files); several ranges get the whole content.
    bool acceptRanges = false;
};

class THttpServer;

// A request waiting for its answer. Answer exactly once, from any thread.
class THttpExchange {
public:
    virtual ~THttpExchange() = default;
    virtual const THttpRequest& Request() const = 0;
    virtual void Answer(THttpAnswer answer) = 0;
    // A reply buffer from the thread's pool (empty, with the capacity an
    // earlier reply left, up to a normal size): render into it and answer
    // with it.
    virtual std::string TakeBuffer() = 0;
};

class THttpServer {
public:
    // Called on an I/O thread for every request read. Work that may block
    // (the disk) goes to Workers(), the same threads; page work enters its
    // session's strand by dispatch and answers without waking another thread.
    using Handler = std::function<void(std::shared_ptr<THttpExchange>)>;
    // One log line per request (and per connection error) when set.
    using LogSink = std::function<void(std::string_view line)>;
    // The path as written to the log (to cut secrets out of it).
    using LogPath = std::function<std::string(std::string_view path)>;

    THttpServer(THttpLimits limits, Handler handler);
    ~THttpServer();
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    void SetLog(LogSink sink, LogPath path);
    // One line for every connection closed or refused on a limit (which
    // limit, and the client's address) when set.
    void SetLimitLog(LogSink sink);
    // Called with the bound port once the socket listens and the first
    // thread serves, before the other threads are made (they come when it
    // returns: it is for short work that the first requests may need).
    using Listening = std::function<void(int port)>;

    // Binds (port 0 picks a free one) and serves; answers the bound port.
    int Start(const std::string& host, int port, const Listening& listening = {});
    // Closes every connection, waits for the workers, stops the I/O threads.
    void Stop();

    boost::asio::io_context::executor_type Workers();
    std::size_t ConnectionCount() const;
    // The most connections open at once since the last call.
    std::size_t TakePeakConnections();
    // Bytes of replies waiting in memory for their clients.
    std::size_t HeldReplyBytes() const;
    // Bytes of request bodies in memory.
    std::size_t BodyBytes() const;
    // Bytes the open connections hold of their own (the connection, its read
    // buffer and texts kept for the log), as they last went idle or began a
    // request; replies and bodies are counted apart.
    std::size_t ConnectionBytes() const;
    const THttpLimits& Limits() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// The time as the log writes it (UTC, seconds).
std::string LogTime();

// Text a client sent, as the log writes it: printable ASCII and valid UTF-8
// as they stand, a backslash doubled, control characters (C1 included) and
// bytes of invalid UTF-8 as \xNN, so that no byte reaches a terminal or a
// log reader as anything but text.
std::string LogSafe(std::string_view text);

// The listen backlog the system allows at most.
int SystemMaxBacklog();

}  // namespace qor
