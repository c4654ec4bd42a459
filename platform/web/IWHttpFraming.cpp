/*
 * Decides from the header alone whether it is clear where a request's body ends and which host it
 * names, and meters the overhead of a chunked body as it arrives. HttpFramingFault applies the
 * host and target checks and the rules on Transfer-Encoding. THttpChunkFraming holds the state of
 * one body: Reset sets its bounds, then Took follows each read.
 */
#include "platform/web/IWHttpFraming.h"

#include <algorithm>

namespace qor {

bool HttpEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

namespace {

bool Unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The sub-delimiters a URI's host may hold, but the comma: in a Host field
// it would make a list.
constexpr std::string_view kHostDelimiters = "!$&'()*+;=";

}  // namespace

bool HttpValidHost(std::string_view text) {
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        // Colons belong to the address inside brackets, so the port is looked for only after the
        // closing one; close == 1 is an empty literal.
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (const char c : text.substr(1, close - 1))
            if (!Unreserved(c) && c != ':' && kHostDelimiters.find(c) == std::string_view::npos) return false;
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        // The first colon starts the port, so in a:1:2 the port is 1:2 and fails the digit check.
        // An empty text passes; HttpFramingFault refuses an empty authority itself.
        const std::size_t colon = text.find(':');
        const std::string_view name = text.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            if (c == '%') {
                // An escape needs both digits within the name: in a%2 the index i + 2 is 3, the
                // size, and the host is refused.
                if (i + 2 >= name.size() || !HexDigit(name[i + 1]) || !HexDigit(name[i + 2])) return false;
                i += 2;
            } else if (!Unreserved(c) && kHostDelimiters.find(c) == std::string_view::npos) {
                return false;
            }
        }
    }
    return std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// authority is a view into target and must not outlive it; path is a copy. A target with only ?x=1
// after its host gets the path /?x=1.
std::optional<THttpAbsoluteTarget> HttpAbsoluteTarget(std::string_view target) {
    if (target.empty() || target.front() == '/') return std::nullopt;
    const std::size_t scheme = target.find("://");
    if (scheme == std::string_view::npos ||
        (!HttpEqualNoCase(target.substr(0, scheme), "http") && !HttpEqualNoCase(target.substr(0, scheme), "https")))
        return std::nullopt;
    const std::string_view rest = target.substr(scheme + 3);
    const std::size_t end = rest.find_first_of("/?");
    THttpAbsoluteTarget t{rest.substr(0, end), end == std::string_view::npos ? "/" : std::string(rest.substr(end))};
    if (t.path.front() == '?') t.path.insert(0, 1, '/');
    return t;
}

unsigned HttpFramingFault(const boost::beast::http::request_header<>& h) {
    std::size_t hosts = 0, chunked = 0, codings = 0;
    bool transfer = false, length = false;
    std::string_view last;
    if (const auto t = HttpAbsoluteTarget(h.target()); t && (t->authority.empty() || !HttpValidHost(t->authority)))
        return 400;
    for (const auto& f : h) {
        if (f.name() == boost::beast::http::field::host) {
            ++hosts;
            if (!HttpValidHost(f.value())) return 400;
        } else if (f.name() == boost::beast::http::field::content_length) {
            length = true;
        } else if (f.name() == boost::beast::http::field::transfer_encoding) {
            transfer = true;
            // Codings are counted across repeated fields as one list, so gzip in one field and
            // chunked in the next read like "gzip, chunked".
            std::string_view list = f.value();
            while (!list.empty()) {
                const std::size_t comma = list.find(',');
                std::string_view coding = list.substr(0, comma);
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
                while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t')) coding.remove_prefix(1);
                while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t')) coding.remove_suffix(1);
                if (coding.empty()) continue;
                last = coding;
                ++codings;
                chunked += HttpEqualNoCase(coding, "chunked");
            }
        }
    }
    if (hosts > 1 || (h.version() >= 11 && hosts == 0)) return 400;
    if (!transfer) return 0;
    // Refuses what leaves the body's end in doubt: a Content-Length beside the chunks, chunked
    // given twice, or another coding after it. A field that lists no coding leaves chunked at 0
    // and fails too.
    if (length || h.version() < 11 || chunked != 1 || !HttpEqualNoCase(last, "chunked")) return 400;
    // "gzip, chunked": a coding under the chunks that is not undone here.
    return codings > 1 ? 501 : 0;
}

void THttpChunkFraming::Reset(std::size_t allowance, std::size_t perPayloadByte) {
    *this = THttpChunkFraming();
    allowance_ = allowance;
    perPayloadByte_ = perPayloadByte;
}

// bytes is an increment, payload the running total. With an allowance of 100 and 2 per payload
// byte, 400 bytes taken for 100 of payload are 300 of framing and just pass; one more without
// payload sets past_ until Reset.
bool THttpChunkFraming::Took(std::size_t bytes, std::size_t payload) {
    taken_ += bytes;
    const std::uint64_t framing = taken_ > payload ? taken_ - payload : 0;
    if (framing > allowance_ + static_cast<std::uint64_t>(perPayloadByte_) * payload) past_ = true;
    return !past_;
}

}  // namespace qor
