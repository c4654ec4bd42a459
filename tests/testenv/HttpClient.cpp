/*
 * A blocking HTTP client that keeps one connection per object and plays the browser's part in
 * carrying page state. A GET answered with 200 leaves the page's state in a table keyed by session
 * path, and a later form POST to that session gets it put in front of its body. The table is
 * shared by all clients of the process and guarded by a mutex. Network errors do not reach the
 * caller as exceptions: Request turns them into an empty result.
 */
#include "HttpClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>

namespace qor::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr auto kTimeout = std::chrono::seconds(60);
// One GiB, set in place of Beast's much lower default, which would make large downloads fail.
constexpr std::uint64_t kMaxBody = 1ull << 30;

bool SameName(const std::string& a, const std::string& b) { return beast::iequals(a, b); }

// The page state of the last page each session sent, by session path.
std::mutex gStatesMutex;
std::map<std::string, std::string> gStates;

std::string SessionOf(const std::string& target) {
    // A session path is a slash, 32 hex digits and a slash, 34 characters in all, and is returned
    // with both slashes. Other targets give an empty string.
    if (target.size() < 34 || target[0] != '/' || target[33] != '/') return {};
    for (std::size_t i = 1; i < 33; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(target[i]))) return {};
    return target.substr(0, 34);
}

void NotePageState(const std::string& target, const std::string& body) {
    static const std::string mark = "name=\"IW_PageState\" id=\"IW_PageState\" autocomplete=\"off\" value=\"";
    const std::string session = SessionOf(target);
    const std::size_t at = session.empty() ? std::string::npos : body.find(mark);
    // Without a session or a state field the table keeps what it had, so an empty key is never
    // stored.
    if (at == std::string::npos) return;
    const std::size_t start = at + mark.size(), end = body.find('"', start);
    if (end == std::string::npos) return;
    const std::lock_guard lock(gStatesMutex);
    gStates[session] = body.substr(start, end - start);
}

std::string WithPageState(const std::string& target, const std::string& body) {
    // A state the caller supplies wins. Looking for it at the start or after & avoids matching a
    // field whose name merely ends the same way.
    if (body.rfind("IW_PageState=", 0) == 0 || body.find("&IW_PageState=") != std::string::npos) return body;
    const std::lock_guard lock(gStatesMutex);
    const auto it = gStates.find(SessionOf(target));
    if (it == gStates.end()) return body;
    // A stored state abc and the body x=1 give IW_PageState=abc&x=1; an empty body gets no
    // trailing &.
    return "IW_PageState=" + it->second + (body.empty() ? "" : "&") + body;
}

}  // namespace

// Case of the name is ignored and the first match wins. An absent header looks like an empty one
// here; has_header tells them apart.
std::string HttpResponse::get_header_value(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (SameName(k, name)) return v;
    return {};
}

bool HttpResponse::has_header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (SameName(k, name)) return true;
    return false;
}

// The stream is built on ioc, so ioc must be declared first. The buffer lives as long as the
// connection because a read may take in bytes beyond the current response.
struct HttpClient::Connection {
    net::io_context ioc;
    beast::tcp_stream stream{ioc};
    beast::flat_buffer buffer;
};

HttpClient::HttpClient(std::string host, int port) : host_(std::move(host)), port_(port) {}
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

std::string HttpClient::PageStateOf(const std::string& session) {
    const std::lock_guard lock(gStatesMutex);
    const auto it = gStates.find(SessionOf(session));
    return it == gStates.end() ? std::string() : it->second;
}

HttpResult HttpClient::Get(const std::string& target, const HttpHeaders& headers) {
    return Request("GET", target, {}, headers);
}

HttpResult HttpClient::Post(const std::string& target, const std::string& body, const std::string& contentType,
                            const HttpHeaders& headers) {
    HttpHeaders all = headers;
    all.emplace_back("Content-Type", contentType);
    // The match is exact, so a content type with a charset added is sent without the state.
    if (contentType == "application/x-www-form-urlencoded")
        return Request("POST", target, WithPageState(target, body), all);
    return Request("POST", target, body, all);
}

HttpResult HttpClient::Request(const std::string& method, const std::string& target, const std::string& body,
                               const HttpHeaders& headers) {
    // A kept connection the server closed meanwhile is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Must be read before connecting, since afterwards a new connection looks like a kept one.
        const bool reused = connection_ != nullptr;
        try {
            if (!connection_) {
                auto c = std::make_unique<Connection>();
                // Opened by hand so that it can be bound to a source address before connecting;
                // port 0 lets the system choose. Both addresses must be numeric, as make_address
                // resolves no names.
                c->stream.socket().open(tcp::v4());
                if (!source_.empty()) c->stream.socket().bind(tcp::endpoint(net::ip::make_address(source_), 0));
                c->stream.expires_after(kTimeout);
                c->stream.connect(tcp::endpoint(net::ip::make_address(host_), static_cast<unsigned short>(port_)));
                // Stored only once connected, so a failed attempt leaves no half-open connection
                // behind.
                connection_ = std::move(c);
            }
            Connection& c = *connection_;
            http::request<http::string_body> req{http::string_to_verb(method), target, 11};
            req.set(http::field::host, host_ + ":" + std::to_string(port_));
            for (const auto& [k, v] : headers) req.set(k, v);
            req.keep_alive(keepAlive_);
            req.body() = body;
            // Sets Content-Length from the body, so it has to come after the body is assigned.
            req.prepare_payload();
            c.stream.expires_after(kTimeout);
            http::write(c.stream, req);
            http::response_parser<http::string_body> parser;
            parser.body_limit(kMaxBody);
            // The answer to HEAD may announce a length without sending a body; the parser would
            // otherwise wait for it.
            if (method == "HEAD") parser.skip(true);
            http::read(c.stream, c.buffer, parser);
            const auto& res = parser.get();
            HttpResponse out;
            out.status = static_cast<int>(res.result_int());
            out.body = res.body();
            for (const auto& f : res) out.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
            if (!keepAlive_ || !res.keep_alive()) connection_.reset();
            if (method == "GET" && out.status == 200) NotePageState(target, out.body);
            return HttpResult(std::move(out));
        } catch (const std::exception&) {
            connection_.reset();
            // Only a kept connection earns a second try; a failure on a new one is final.
            if (!reused) return {};
        }
    }
    return {};
}

}  // namespace qor::test
