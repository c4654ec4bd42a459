// The bare reference server of the serving benchmarks: Boost.Beast alone,
// with as many I/O threads as the framework's server, answering every GET
// with one stored reply and every POST with another. The benchmarks hand it
// the bytes the framework sent, so both servers answer the same bytes to the
// same client and the difference is what the framework adds.
//
//   bare_server [--port N] [--get FILE] [--post FILE] [--built]
//
// By default the server is lean: each reply's bytes are made once at start
// and written as they are, and a connection has no strand (its reads and
// writes follow one another). --built makes a response per request with a
// copy of the body, on a strand per connection, as a first server written
// with the library's examples at hand would.
//
// A FILE holds header lines ("Name: value"), an empty line, then the body;
// the length and connection headers are set per reply. Prints
// "bare serving http://127.0.0.1:PORT/" once it listens, and stops on
// SIGINT or SIGTERM.
#include <csignal>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// What the server answers to one method.
struct Reply {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Reads a reply file; an empty reply (no file) is a plain "ok".
Reply ReadReply(const std::string& path) {
    Reply r;
    if (path.empty()) {
        r.headers.emplace_back("Content-Type", "text/plain");
        r.body = "ok";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? all.size() : end + 1;
        if (line.empty()) break;
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    r.body = all.substr(at);
    return r;
}

// The whole reply as it goes on the wire.
std::string WireBytes(const Reply& r, bool keepAlive) {
    http::response<http::string_body> res;
    res.version(11);
    res.result(http::status::ok);
    for (const auto& [k, v] : r.headers) res.set(k, v);
    res.body() = r.body;
    res.keep_alive(keepAlive);
    res.prepare_payload();
    std::ostringstream out;
    out << res;
    return out.str();
}

class Server {
public:
    Server(int port, Reply get, Reply post, bool built)
        : get_(std::move(get)), post_(std::move(post)), built_(built), acceptor_(ioc_) {
        for (const bool keepAlive : {false, true}) {
            wire_[0][keepAlive] = WireBytes(get_, keepAlive);
            wire_[1][keepAlive] = WireBytes(post_, keepAlive);
        }
        const tcp::endpoint ep(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
        acceptor_.open(ep.protocol());
        acceptor_.set_option(net::socket_base::reuse_address(true));
        acceptor_.bind(ep);
        acceptor_.listen(net::socket_base::max_listen_connections);
    }
    int Port() const { return acceptor_.local_endpoint().port(); }
    void Run() {
        Accept();
        net::signal_set signals(ioc_, SIGINT, SIGTERM);
        signals.async_wait([this](beast::error_code, int) { ioc_.stop(); });
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < n; ++i) threads.emplace_back([this] { ioc_.run(); });
        ioc_.run();
        for (auto& t : threads) t.join();
    }

private:
    struct Conn : std::enable_shared_from_this<Conn> {
        Conn(Server& s, tcp::socket sock) : server(s), stream(std::move(sock)) {}
        Server& server;
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        http::request<http::string_body> req;
        http::response<http::string_body> res;
        void Read() {
            req = {};
            http::async_read(stream, buffer, req, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return;
                if (!self->server.built_) {
                    const bool keepAlive = self->req.keep_alive();
                    const std::string& wire = self->server.wire_[self->req.method() == http::verb::post][keepAlive];
                    return net::async_write(self->stream.socket(), net::buffer(wire),
                                            [self, keepAlive](beast::error_code e, std::size_t) {
                                                if (!e && keepAlive) self->Read();
                                            });
                }
                const Reply& r = self->req.method() == http::verb::post ? self->server.post_ : self->server.get_;
                self->res = {};
                self->res.version(11);
                self->res.result(http::status::ok);
                for (const auto& [k, v] : r.headers) self->res.set(k, v);
                self->res.body() = r.body;
                self->res.keep_alive(self->req.keep_alive());
                self->res.prepare_payload();
                http::async_write(self->stream, self->res, [self](beast::error_code e, std::size_t) {
                    if (!e && self->res.keep_alive()) self->Read();
                });
            });
        }
    };
    void Accept() {
        auto accepted = [this](beast::error_code ec, tcp::socket s) {
            if (!ec) {
                s.set_option(tcp::no_delay(true));
                std::make_shared<Conn>(*this, std::move(s))->Read();
            }
            Accept();
        };
        if (built_)
            acceptor_.async_accept(net::make_strand(ioc_), accepted);
        else
            acceptor_.async_accept(ioc_, accepted);
    }
    Reply get_, post_;
    bool built_;
    // Lean replies: [POST][keep-alive].
    std::string wire_[2][2];
    net::io_context ioc_;
    tcp::acceptor acceptor_;
};

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    bool built = false;
    std::string getFile, postFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--built")
            built = true;
        else if (i + 1 >= argc)
            break;
        else if (a == "--port")
            port = std::atoi(argv[++i]);
        else if (a == "--get")
            getFile = argv[++i];
        else if (a == "--post")
            postFile = argv[++i];
    }
    // A peer gone mid-reply is no error.
    std::signal(SIGPIPE, SIG_IGN);
    Server server(port, ReadReply(getFile), ReadReply(postFile), built);
    std::printf("bare serving http://127.0.0.1:%d/\n", server.Port());
    std::fflush(stdout);
    server.Run();
    return 0;
}
