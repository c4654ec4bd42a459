#pragma once
// A small blocking HTTP/1.1 client for tests that talk to a server on a
// loopback port: keep-alive by default, an optional source address (any
// 127.x.y.z), no redirects followed. As a browser posts from the page it
// shows, a form post to a session ("/<id>/...") that names no page state
// carries the state of the last page of that session any client was sent.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor::test {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    int status = 0;
    std::string body;
    HttpHeaders headers;
    // The first header of that name (without regard to case), "" when none.
    std::string get_header_value(const std::string& name) const;
    bool has_header(const std::string& name) const;
};

// A response, or nothing when the exchange failed (refused, closed, timed out).
class HttpResult {
public:
    HttpResult() = default;
    explicit HttpResult(HttpResponse r) : r_(std::move(r)) {}
    explicit operator bool() const { return r_.has_value(); }
    HttpResponse* operator->() { return &*r_; }
    const HttpResponse* operator->() const { return &*r_; }
    HttpResponse& operator*() { return *r_; }

private:
    std::optional<HttpResponse> r_;
};

class HttpClient {
public:
    HttpClient(std::string host, int port);
    ~HttpClient();
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    void set_keep_alive(bool on) { keepAlive_ = on; }
    // Connects from this local address (say "127.0.0.2").
    void SetSourceAddress(std::string address) { source_ = std::move(address); }

    HttpResult Get(const std::string& target, const HttpHeaders& headers = {});
    HttpResult Post(const std::string& target, const std::string& body, const std::string& contentType,
                    const HttpHeaders& headers = {});
    HttpResult Request(const std::string& method, const std::string& target, const std::string& body,
                       const HttpHeaders& headers);
    // The state of the last page of the session at that path ("" when none
    // was sent), for a body a test writes itself.
    static std::string PageStateOf(const std::string& session);

private:
    struct Connection;
    std::string host_, source_;
    int port_;
    bool keepAlive_ = true;
    std::unique_ptr<Connection> connection_;
};

}  // namespace qor::test
