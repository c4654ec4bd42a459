#include "platform/web/IWEscape.h"

#include <algorithm>
#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdint>

#include "platform/rtl/TextCodec.h"

namespace qor {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at s[i] (1..4), or 0 when the
// bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
        if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogates
        // U+FFFE and U+FFFF: not characters, and forbidden in XML.
        if (b0 == 0xEF && b1 == 0xBF && static_cast<unsigned char>(s[i + 2]) >= 0xBE) return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b0 == 0xF0 && b1 < 0x90) return 0;
        if (b0 == 0xF4 && b1 >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// Bytes that one U+FFFD stands for where Utf8SequenceLength found no
// character: the maximal bad prefix, as every decoder of the system counts
// it (or a whole U+FFFE or U+FFFF).
std::size_t BadSequenceLength(std::string_view s, std::size_t i) {
    std::size_t pos = i;
    DecodeUtf8(s, pos);
    return pos > i ? pos - i : 1;
}

// Replacements of the ASCII bytes (nullptr: the byte stands as it is;
// otherwise its replacement, "" drops it), and for every byte whether it
// may need work, so that plain text is passed over one lookup a byte.
struct EscapeTable {
    std::array<const char*, 128> rep{};
    std::array<bool, 256> stop{};
    constexpr const char* operator[](std::size_t c) const { return rep[c]; }
    constexpr void MarkStops() {
        for (std::size_t c = 0; c < stop.size(); ++c) stop[c] = c < 0x20 || c >= 0x80 || rep[c] != nullptr;
    }
};

constexpr EscapeTable MakeTable(bool markup, bool quotes, bool single) {
    EscapeTable t{};
    for (int c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r') t.rep[c] = "";
    if (markup) {
        t.rep['&'] = "&amp;";
        t.rep['<'] = "&lt;";
        t.rep['>'] = "&gt;";
    }
    if (quotes) t.rep['"'] = "&quot;";
    if (single) t.rep['\''] = "&#39;";
    t.MarkStops();
    return t;
}
constexpr EscapeTable kXMLSafe = MakeTable(false, false, false);
constexpr EscapeTable kHTMLText = MakeTable(true, false, false);
constexpr EscapeTable kHTMLAttr = MakeTable(true, true, true);
constexpr EscapeTable kQuotedAttr = MakeTable(true, true, false);

// Replaces what XML forbids (C0 controls but tab, CR and LF) with U+FFFD.
constexpr EscapeTable MakeRepairTable() {
    EscapeTable t{};
    for (int c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r') t.rep[c] = "\xEF\xBF\xBD";
    t.MarkStops();
    return t;
}
constexpr EscapeTable kXMLRepair = MakeRepairTable();

// Index of the first byte at or after i that may need work: a C0 control,
// a non-ASCII byte or one of the specials. Sixteen bytes at a time where
// the CPU allows; the caller looks at that byte exactly.
std::size_t SkipPlain(std::string_view s, std::size_t i, const EscapeTable& table) {
    const std::size_t n = s.size();
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
    const __m128i dq = _mm_set1_epi8('"'), sq = _mm_set1_epi8('\'');
    const bool markup = table['&'] != nullptr, quotes = table['"'] != nullptr, single = table['\''] != nullptr;
    auto special = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
        // Signed compare: bytes 0x80..0xFF are negative, so they count too.
        __m128i m = _mm_cmplt_epi8(v, space);
        if (markup)
            m = _mm_or_si128(
                m, _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt))));
        if (quotes) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, dq));
        if (single) m = _mm_or_si128(m, _mm_cmpeq_epi8(v, sq));
        return static_cast<unsigned>(_mm_movemask_epi8(m));
    };
    for (; i + 16 <= n; i += 16)
        if (const unsigned mask = special(i)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    // The last bytes of a longer text: the final sixteen, less those
    // already looked at.
    if (i < n && n >= 16) {
        const std::size_t at = n - 16;
        const unsigned mask = special(at) & ~((1u << (i - at)) - 1u);
        return mask ? at + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
#endif
    for (; i < n; ++i)
        if (table.stop[static_cast<unsigned char>(s[i])]) return i;
    return n;
}

// Appends s with the table's replacements, copying unchanged runs whole;
// malformed UTF-8 becomes U+FFFD.
void Escape(std::string& out, std::string_view s, const EscapeTable& table) {
    const std::size_t n = s.size();
    std::size_t run = 0, i = 0;
    while (i < n) {
        i = SkipPlain(s, i, table);
        if (i >= n) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            const char* rep = table[c];
            if (!rep) {
                ++i;
                continue;
            }
            out.append(s.data() + run, i - run);
            out += rep;
            run = ++i;
            continue;
        }
        const std::size_t len = Utf8SequenceLength(s, i);
        if (len) {
            i += len;
            continue;
        }
        out.append(s.data() + run, i - run);
        out += kReplacement;
        i += BadSequenceLength(s, i);
        run = i;
    }
    out.append(s.data() + run, n - run);
}

// A byte a JavaScript string literal takes as it is.
bool JSPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '\\' && c != '"' && c != '\'' && c != '<'; }

// Index of the first byte at or after i that a JavaScript string literal
// cannot take as it is; sixteen bytes at a time where the CPU allows.
std::size_t SkipJSPlain(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(0x20), bs = _mm_set1_epi8('\\'), dq = _mm_set1_epi8('"'),
                  sq = _mm_set1_epi8('\''), lt = _mm_set1_epi8('<');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        // Signed compare: bytes 0x80..0xFF are negative, so they stop too.
        const __m128i m = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, bs)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, dq), _mm_cmpeq_epi8(v, sq)), _mm_cmpeq_epi8(v, lt)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(m)))
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    while (i < n && JSPlain(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void AppendXMLSafe(std::string& out, std::string_view s) { Escape(out, s, kXMLSafe); }

void RepairXML(std::string& s) {
    // Most replies need nothing: look before copying.
    std::size_t i = 0;
    const std::string_view v = s;
    for (;;) {
        i = SkipPlain(v, i, kXMLRepair);
        if (i >= v.size()) return;
        const auto c = static_cast<unsigned char>(v[i]);
        if (c < 0x80) break;
        const std::size_t len = Utf8SequenceLength(v, i);
        if (!len) break;
        i += len;
    }
    std::string out;
    out.reserve(s.size() + 16);
    out.append(s, 0, i);
    Escape(out, v.substr(i), kXMLRepair);
    s.swap(out);
}

void AppendHTMLText(std::string& out, std::string_view s) { Escape(out, s, kHTMLText); }

std::string HTMLText(std::string_view s) {
    std::string out;
    AppendHTMLText(out, s);
    return out;
}

void AppendHTMLAttr(std::string& out, std::string_view s) { Escape(out, s, kHTMLAttr); }
void AppendQuotedAttr(std::string& out, std::string_view s) { Escape(out, s, kQuotedAttr); }

std::string HTMLAttr(std::string_view s) {
    std::string out;
    AppendHTMLAttr(out, s);
    return out;
}

void AppendJSString(std::string& out, std::string_view s) {
    out.reserve(out.size() + s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        // Runs that need nothing (names, most text) go in whole.
        const std::size_t from = i;
        i = SkipJSPlain(s, i);
        if (i > from) {
            out.append(s.data() + from, i - from);
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '\\':
                    out += "\\\\";
                    break;
                case '"':
                    out += "\\\"";
                    break;
                case '\'':
                    out += "\\'";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '<':
                    // Neither "</script" nor "<!--" may reach an inline
                    // script element: either would end or change it.
                    out += "\\u003C";
                    break;
                default:
                    if (c < 0x20) {
                        static const char* hex = "0123456789abcdef";
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0) {
            out += kReplacement;
            i += BadSequenceLength(s, i);
            continue;
        }
        const std::string_view seq = s.substr(i, n);
        if (seq == "\xE2\x80\xA8")
            out += "\\u2028";
        else if (seq == "\xE2\x80\xA9")
            out += "\\u2029";
        else
            out += seq;
        i += n;
    }
}

std::string JSString(std::string_view s) {
    std::string out;
    AppendJSString(out, s);
    return out;
}

void AppendCData(std::string& out, std::string_view s) {
    out += "<![CDATA[";
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = s.find("]]>", start);
        if (pos == std::string_view::npos) {
            AppendXMLSafe(out, s.substr(start));
            break;
        }
        // "]]" ends this section, ">" starts the next one.
        AppendXMLSafe(out, s.substr(start, pos + 2 - start));
        out += "]]><![CDATA[";
        start = pos + 2;
    }
    out += "]]>";
}

std::string CData(std::string_view s) {
    std::string out;
    AppendCData(out, s);
    return out;
}

bool URLDecode(std::string_view s, std::string& out, bool plusIsSpace) {
    // Most names and values are plain ASCII with nothing encoded: copied
    // whole, without a scratch copy.
    bool plain = true;
    for (const char c : s)
        if (c == '%' || (c == '+' && plusIsSpace) || static_cast<unsigned char>(c) >= 0x80) {
            plain = false;
            break;
        }
    if (plain) {
        out.assign(s);
        return true;
    }
    std::string raw;
    raw.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size()) return false;
            const int hi = HexValue(s[i + 1]);
            const int lo = HexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            raw += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            raw += ' ';
        } else {
            raw += c;
        }
    }
    // Keep C0 controls (a textarea may post CR LF); only repair the encoding.
    out = ValidUtf8(raw);
    return true;
}

std::string URLEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3 / 2);
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool ParseURLEncoded(std::string_view s, std::vector<TIWField>& out, std::size_t maxFields) {
    // Room for every pair at once (up to the cap), not a regrowth per few.
    const auto pairs = static_cast<std::size_t>(std::count(s.begin(), s.end(), '&')) + 1;
    out.reserve(out.size() + std::min(pairs, maxFields + 1));
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find('&', start);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view pair = s.substr(start, end - start);
        if (!pair.empty()) {
            if (out.size() >= maxFields) return false;
            const std::size_t eq = pair.find('=');
            TIWField& field = out.emplace_back();
            if (!URLDecode(pair.substr(0, eq), field.first, true) ||
                (eq != std::string_view::npos && !URLDecode(pair.substr(eq + 1), field.second, true))) {
                out.pop_back();
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

}  // namespace qor
