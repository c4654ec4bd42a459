#pragma once
// Checks of a request's framing before its body is read: the fields that
// say where the body ends and which host it is for, a bound on the framing
// a chunked body may carry beside its payload, and the body as it arrives.
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional/optional.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// ASCII letters compared without regard to case.
bool HttpEqualNoCase(std::string_view a, std::string_view b);

// Whether `text` is a host with an optional port, as a URI writes them: a
// name or address of unreserved characters, escapes and sub-delimiters, or
// an IP literal in brackets; never a user part ("u@host") and never a list
// ("a.example, b.example", which names two hosts).
bool HttpValidHost(std::string_view text);

// An absolute-form target ("http://host:port/path?query"): its authority,
// and its path with its query as the server reads a target ("/" when it
// names none).
struct THttpAbsoluteTarget {
    std::string_view authority;
    std::string path;
};
std::optional<THttpAbsoluteTarget> HttpAbsoluteTarget(std::string_view target);

// Whether a request's framing can be read: a Transfer-Encoding ends with
// "chunked", applied once, and comes without Content-Length; an HTTP/1.1
// request names one Host, an older one at most one, and the host it names
// (and an absolute-form target's) is a valid one. 0 when it can, else the
// status to answer before the connection closes: 501 for a coding the
// server does not undo under "chunked", else 400.
unsigned HttpFramingFault(const boost::beast::http::request_header<>& h);

// The framing of one chunked body (its size lines with their extensions,
// the line ends around its chunks, its trailer): what the parser took of
// the body less its payload. It may take `allowance` bytes and
// `perPayloadByte` for every byte of payload so far.
class THttpChunkFraming {
public:
    void Reset(std::size_t allowance, std::size_t perPayloadByte);
    // The parser took `bytes` more of the body, which now holds `payload`
    // bytes; false once the framing is past its bound (and from then on).
    bool Took(std::size_t bytes, std::size_t payload);
    bool Past() const { return past_; }

private:
    std::uint64_t taken_ = 0;
    std::size_t allowance_ = 0, perPayloadByte_ = 0;
    bool past_ = false;
};

// A request body read into a string that grows with what arrives: the
// length a request announces reserves nothing, so that a body holds the
// bytes its client sent (twice that at most, and never more than the
// announced length once that is reached), not the bytes it promised.
struct THttpArrivingBody {
    using value_type = std::string;
    static std::uint64_t size(const value_type& body) { return body.size(); }

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}
        void init(const boost::optional<std::uint64_t>& length, boost::beast::error_code& ec) {
            if (length) announced_ = static_cast<std::size_t>(*length);
            ec = {};
        }
        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& ec) {
            const std::size_t n = boost::asio::buffer_size(buffers);
            const std::size_t at = body_.size();
            if (at + n > body_.capacity()) {
                // Doubled, but never past the announced length: the string's
                // own growth would double that too.
                const std::size_t room = std::max(at + n, std::min(2 * body_.capacity(), std::max(at + n, announced_)));
                std::string grown;
                grown.reserve(room);
                grown.append(body_);
                body_.swap(grown);
            }
            body_.resize(at + n);
            boost::asio::buffer_copy(boost::asio::buffer(body_.data() + at, n), buffers);
            ec = {};
            return n;
        }
        void finish(boost::beast::error_code& ec) { ec = {}; }

    private:
        value_type& body_;
        std::size_t announced_ = SIZE_MAX;
    };
};

}  // namespace qor
