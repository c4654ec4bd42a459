/*
 * Converts between text and integers, floats and booleans, and adds string, rounding, printf-style
 * formatting and path helpers around them. Parsers come as a Try function that reports success,
 * with wrappers that raise EConvertError or return a default. Float output first turns the double
 * into a Decimal, a string of digits plus an exponent, rounds that, and then lays it out as
 * general, exponent, fixed, currency or picture text. Separators and currency symbols come from a
 * TFormatSettings, and a per-thread pointer holds the current one, swapped by a scope object.
 * Strings are UTF-8: plain variants fold ASCII bytes, while most Ansi-named ones decode whole
 * characters.
 */
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/rtl/TextCodec.h"

namespace qor {

// ---------------------------------------------------------------------------
// Format settings

namespace {
// Null means no override on this thread, so CurrentFormatSettings falls back to the defaults. The
// pointer is borrowed and owns nothing.
thread_local const TFormatSettings* tCurrentSettings = nullptr;
}

// Built on first use, which the language makes thread-safe, and shared by all threads afterwards.
const TFormatSettings& DefaultFormatSettings() {
    static const TFormatSettings settings;
    return settings;
}

// The reference may point at the object given to the innermost ScopedFormatSettings, so don't keep
// it beyond that scope.
const TFormatSettings& CurrentFormatSettings() {
    return tCurrentSettings ? *tCurrentSettings : DefaultFormatSettings();
}

// Stores the address and makes no copy, so the settings object must outlive this scope.
// Remembering the previous pointer lets scopes nest.
ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings) : previous_(tCurrentSettings) {
    tCurrentSettings = &settings;
}

// Puts back what was current at construction. Scopes therefore have to end in reverse order and on
// the thread that opened them.
ScopedFormatSettings::~ScopedFormatSettings() { tCurrentSettings = previous_; }

// ---------------------------------------------------------------------------
// Strings

namespace {

// Space and every control character count as blank. The cast matters where char is signed: UTF-8
// bytes from 0x80 up would otherwise be negative and get trimmed away.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Bytes outside a-z pass through, so multi-byte UTF-8 sequences survive and the length never
// changes. SameText relies on that.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A private UTF-8 locale for full case mapping; never installed globally.
locale_t Utf8Locale() {
    // Created once and kept for the life of the program. newlocale returns null when the locale is
    // unavailable, and the callers then leave non-ASCII characters unchanged.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        return l;
    }();
    return loc;
}

// Maps one code point to one code point, so a letter whose capital form takes two characters can't
// expand.
char32_t UnicodeUpper(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(AsciiUpper(static_cast<char>(c)));
    locale_t loc = Utf8Locale();
    return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

char32_t UnicodeLower(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(AsciiLower(static_cast<char>(c)));
    locale_t loc = Utf8Locale();
    return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

// DecodeUtf8 moves pos past the character it reads, which is what ends the loop. The result can
// differ from the input in bytes, because a mapped character may need a longer or shorter
// encoding.
template <typename Map>
std::string MapCodePoints(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) AppendUtf8(out, map(DecodeUtf8(s, pos)));
    return out;
}

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is C3 A9 and counts as 1.
size_t CodePointCount(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

// The second loop stops at i, so an all-blank string gives an empty result and n - i can't wrap.
std::string Trim(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    while (n > i && IsBlank(s[n - 1])) --n;
    return std::string(s.substr(i, n - i));
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string AnsiUpperCase(std::string_view s) { return MapCodePoints(s, UnicodeUpper); }
std::string AnsiLowerCase(std::string_view s) { return MapCodePoints(s, UnicodeLower); }

// Reduces the result to -1, 0 or 1, since string_view::compare promises no more than a sign.
int CompareStr(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

// Folds to upper case, which affects the order of the characters between 'Z' and 'a': '_' (95)
// sorts after "a", which is compared as 65. AnsiCompareText folds to lower case and puts '_'
// first.
int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With the common part equal, the shorter string sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
    // UTF-8 byte order is code point order.
    return CompareStr(a, b);
}

// Decodes both sides in step, each with its own position, so strings of different byte lengths can
// still compare equal.
int AnsiCompareText(std::string_view a, std::string_view b) {
    size_t pa = 0, pb = 0;
    while (pa < a.size() && pb < b.size()) {
        char32_t ca = UnicodeLower(DecodeUtf8(a, pa));
        char32_t cb = UnicodeLower(DecodeUtf8(b, pb));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // The loop ends once either side runs out. If both did, the strings are equal; otherwise the
    // exhausted one is a prefix and sorts first.
    bool aEnd = pa >= a.size(), bEnd = pb >= b.size();
    return aEnd && bEnd ? 0 : (aEnd ? -1 : 1);
}

bool SameStr(std::string_view a, std::string_view b) { return a == b; }
// The length test is a cheap early exit that holds because ASCII folding keeps lengths.
// AnsiSameText can't use it, as case variants may differ in bytes.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

bool StartsText(std::string_view sub, std::string_view text) {
    return sub.size() <= text.size() && SameText(sub, text.substr(0, sub.size()));
}
// The size test has to come first: with a longer sub the unsigned subtraction would wrap and
// substr would throw.
bool EndsText(std::string_view sub, std::string_view text) {
    return sub.size() <= text.size() && SameText(sub, text.substr(text.size() - sub.size()));
}
// An empty sub is found at position 0, so the result is then true.
bool ContainsText(std::string_view text, std::string_view sub) {
    return UpperCase(text).find(UpperCase(sub)) != std::string::npos;
}
// Needs no size test because substr shortens the count to what is there, and a shorter piece
// simply compares unequal.
bool StartsStr(std::string_view sub, std::string_view text) { return text.substr(0, sub.size()) == sub; }
bool EndsStr(std::string_view sub, std::string_view text) {
    return sub.size() <= text.size() && text.substr(text.size() - sub.size()) == sub;
}

// Searches in a folded copy but copies the kept text from s itself, so the original case survives.
// The offsets found in hay are used to index s.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags) {
    // An empty pattern would match at every position without moving forward, and with rfReplaceAll
    // the loop would never end.
    if (oldPattern.empty()) return std::string(s);
    const bool ignoreCase = flags & rfIgnoreCase;
    std::string hay = ignoreCase ? AnsiUpperCase(s) : std::string(s);
    std::string needle = ignoreCase ? AnsiUpperCase(oldPattern) : std::string(oldPattern);
    if (hay.size() != s.size()) {  // case mapping changed byte lengths; fall back to ASCII folding
        hay = UpperCase(s);
        needle = UpperCase(oldPattern);
    }
    std::string out;
    size_t from = 0;
    while (true) {
        size_t at = hay.find(needle, from);
        if (at == std::string::npos) break;
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        // Continues behind the match in the source, so inserted text is not searched again:
        // replacing every "a" with "aa" in "aba" gives "aabaa" and stops.
        from = at + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s.substr(from));
    return out;
}

// Positions count bytes from 1, which leaves 0 free for "not found". An offset below 1, an offset
// past the end or an empty sub also gives 0.
size_t Pos(std::string_view sub, std::string_view s, size_t offset) {
    if (offset < 1 || sub.empty()) return 0;
    size_t at = s.find(sub, offset - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

// index counts bytes from 1. An index below 1 becomes 1 without shortening count, so Copy("abcde",
// -1, 2) is "ab"; a count running past the end is cut by substr.
std::string Copy(std::string_view s, int64_t index, int64_t count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<int64_t>(s.size())) return "";
    return std::string(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

std::string StringOfChar(char c, int64_t count) { return count > 0 ? std::string(static_cast<size_t>(count), c) : ""; }

// Quotes inside the text are doubled so that AnsiExtractQuotedStr can tell them from the closing
// one: it's becomes 'it''s'.
std::string AnsiQuotedStr(std::string_view s, char quote) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back(quote);
    for (char c : s) {
        out.push_back(c);
        if (c == quote) out.push_back(quote);
    }
    out.push_back(quote);
    return out;
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

// Reads one quoted string at pos and leaves pos just behind its closing quote, so a caller can go
// on parsing there. For 'a''b',c from 0 it returns a'b and sets pos to 6. If s has no quote at
// pos, pos stays put and the result is empty.
std::string AnsiExtractQuotedStr(std::string_view s, size_t& pos, char quote) {
    std::string out;
    if (pos >= s.size() || s[pos] != quote) return out;
    ++pos;
    while (pos < s.size()) {
        if (s[pos] == quote) {
            // Two quotes in a row stand for one quote character. This test must precede the
            // closing-quote case, or the string would end at the first of the pair.
            if (pos + 1 < s.size() && s[pos + 1] == quote) {
                out.push_back(quote);
                pos += 2;
                continue;
            }
            ++pos;
            return out;
        }
        out.push_back(s[pos++]);
    }
    // Reached when the text ends without a closing quote: pos is then s.size() and the characters
    // gathered so far are returned.
    return out;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
    // Text that doesn't start with the quote comes back unchanged.
    if (s.empty() || s[0] != quote) return std::string(s);
    size_t pos = 0;
    std::string inner = AnsiExtractQuotedStr(s, pos, quote);
    // Without a closing quote the text is not a quoted string.
    if (pos == s.size() && (s.size() < 2 || s.back() != quote)) return std::string(s);
    // Anything behind the closing quote is dropped: 'a'bc gives a.
    return inner;
}

// ---------------------------------------------------------------------------
// Integers

std::string IntToStr(int64_t value) { return std::to_string(value); }

// digits is a minimum width filled with zeros and never shortens the number: 255 with 4 gives
// 00FF, with 1 gives FF. A 64-bit value needs at most 16 characters, so the buffer is ample.
std::string IntToHex(uint64_t value, int digits) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
    std::string hex(buf, res.ptr);
    for (char& c : hex) c = AsciiUpper(c);
    if (digits > static_cast<int>(hex.size())) hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
    return hex;
}
std::string IntToHex(uint32_t value, int digits) { return IntToHex(static_cast<uint64_t>(value), digits); }
// Goes through uint32_t first so that a negative value keeps 8 digits: -1 gives FFFFFFFF. Widening
// it directly would sign-extend to 16.
std::string IntToHex(int32_t value, int digits) {
    return IntToHex(static_cast<uint64_t>(static_cast<uint32_t>(value)), digits);
}
std::string IntToHex(int64_t value, int digits) { return IntToHex(static_cast<uint64_t>(value), digits); }

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal values must fit the signed range; hex values may use every bit of
// the width (so "$FFFFFFFF" is -1 as a 32-bit value).
bool ParseInteger(std::string_view s, int64_t& out, bool bits32) {
    // Leading blanks are skipped, but nothing may follow the digits: " 12" parses and "12 " fails.
    // out is written just before a true return, so a failed parse leaves it alone.
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    // The sign comes before the hex prefix, so "-$10" is -16.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Rejects empty input as well as a sign or prefix with no digits behind it.
    if (i >= s.size()) return false;
    uint64_t magnitude = 0;
    if (hex) {
        const uint64_t limit = bits32 ? 0xFFFFFFFFull : UINT64_MAX;
        for (; i < s.size(); ++i) {
            int d = HexDigit(s[i]);
            // Tested before the shift, so no bits can be pushed out of the width. For 32 bits the
            // bound is 0x0FFFFFFF: that value still takes one more digit and becomes 0xFFFFFFFF.
            // Leading zeros cost nothing.
            if (d < 0 || magnitude > (limit >> 4)) return false;
            magnitude = (magnitude << 4) | static_cast<uint64_t>(d);
        }
        // Negating in unsigned arithmetic wraps by definition, where signed overflow would be
        // undefined.
        uint64_t bits = negative ? (0 - magnitude) : magnitude;
        // The step through int32_t copies bit 31 into the upper half, giving the caller a
        // sign-extended value.
        out = bits32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(bits)))
                     : static_cast<int64_t>(bits);
        return true;
    }
    // The negative range reaches one further than the positive one, so the limit depends on the
    // sign.
    const uint64_t limit = bits32 ? (negative ? 0x80000000ull : 0x7FFFFFFFull)
                                  : (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return false;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Checks magnitude * 10 + d against the limit without computing it. With limit 2147483647
        // and magnitude 214748364, digit 7 gives a bound of 214748364 and passes; digit 8 gives
        // 214748363 and fails.
        if (magnitude > (limit - d) / 10) return false;
        magnitude = magnitude * 10 + d;
    }
    // Subtracting while unsigned makes the most negative value work, whose magnitude has no
    // positive int64_t.
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Being noreturn, it guarantees that the callers never go on to return their unset v.
[[noreturn]] void RaiseBadInteger(std::string_view s) {
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

}  // namespace

// value keeps its old content on failure. The narrowing loses nothing because ParseInteger was
// held to 32 bits.
bool TryStrToInt(std::string_view s, int32_t& value) {
    int64_t v;
    if (!ParseInteger(s, v, true)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::string_view s) {
    int32_t v;
    if (!TryStrToInt(s, v)) RaiseBadInteger(s);
    return v;
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(std::string_view s, int64_t& value) { return ParseInteger(s, value, false); }

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!ParseInteger(s, v, false)) RaiseBadInteger(s);
    return v;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return ParseInteger(s, v, false) ? v : def;
}

// ---------------------------------------------------------------------------
// Floating point parsing

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& fs) {
    size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    while (n > i && IsBlank(s[n - 1])) --n;
    // The number is rebuilt with '.' as its separator, because std::from_chars knows no other and
    // ignores the locale. The text is checked against the grammar on the way.
    std::string norm;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') norm.push_back('-');
        ++i;
    }
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        norm.push_back(s[i++]);
        ++digits;
    }
    if (i < n && s[i] == fs.DecimalSeparator) {
        norm.push_back('.');
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            norm.push_back(s[i++]);
            ++digits;
        }
    }
    // A digit on either side of the separator is enough: ".5" and "5." pass, a lone "." doesn't.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        norm.push_back('e');
        ++i;
        if (i < n && (s[i] == '-' || s[i] == '+')) norm.push_back(s[i++]);
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            norm.push_back(s[i++]);
            ++expDigits;
        }
        // "1e" and "1e+" are refused. This also guarantees that norm has a character after the
        // 'e', which the range check below reads.
        if (expDigits == 0) return false;
    }
    // Anything left over fails the parse, thousand separators included, since they are never
    // skipped.
    if (i != n) return false;
    double v = 0;
    const char* first = norm.data();
    if (*first == '-') ++first;  // from_chars takes no '+', and '-' we apply ourselves
    auto res = std::from_chars(first, norm.data() + norm.size(), v, std::chars_format::general);
    if (res.ptr != norm.data() + norm.size()) return false;
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is an error.
        size_t e = norm.find('e');
        // from_chars reports underflow and overflow alike, so the exponent's sign tells them
        // apart: "1e-400" becomes 0 and "1e400" fails. Without an exponent, a long run of digits
        // is treated as too large.
        if (e == std::string::npos || norm[e + 1] != '-') return false;
        v = 0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    // norm holds at least one digit here, so index 0 exists. Negating the double turns "-0" into
    // negative zero.
    value = norm[0] == '-' ? -v : v;
    return true;
}

double StrToFloat(std::string_view s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

// ---------------------------------------------------------------------------
// Booleans

std::string BoolToStr(bool value, bool useBoolStrs) {
    // TryStrToBool reads both forms back: the words by name, "-1" and "0" as numbers.
    if (useBoolStrs) return value ? "True" : "False";
    return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view s, bool& value) {
    std::string t = Trim(s);
    if (SameText(t, "True") || SameText(t, "T") || SameText(t, "Yes") || SameText(t, "Y")) {
        value = true;
        return true;
    }
    if (SameText(t, "False") || SameText(t, "F") || SameText(t, "No") || SameText(t, "N")) {
        value = false;
        return true;
    }
    double d;
    // Any number is accepted and nonzero means true. The default settings are used, so the answer
    // doesn't depend on the settings current on the thread.
    if (TryStrToFloat(t, d, DefaultFormatSettings())) {
        value = d != 0;
        return true;
    }
    return false;
}

bool StrToBool(std::string_view s) {
    bool v;
    if (!TryStrToBool(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid boolean value");
    return v;
}

bool StrToBoolDef(std::string_view s, bool def) {
    bool v;
    return TryStrToBool(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Floating point formatting

namespace {

constexpr int kDoublePrecision = 15;  // significant digits shown for a double
// 17 significant digits are enough to tell any two doubles apart.
constexpr int kMaxPrecision = 17;
constexpr int kMaxDecimals = 18;

// value = sign * 0.d1d2d3... * 10^exponent; no trailing zeros in digits;
// zero has no digits.
struct Decimal {
    // Taken from the sign bit, so it can be true for a zero. Code that prints a sign tests IsZero
    // too.
    bool negative = false;
    std::string digits;
    // Also the number of digits before the decimal point: 123.45 is digits 12345 with exponent 3,
    // and 0.05 is digit 5 with exponent -1.
    int exponent = 0;
    bool IsZero() const { return digits.empty(); }
};

// Decimal form of a double rounded to `precision` significant digits. The
// value is first taken to 15 digits (what a double can be trusted to), then
// rounded half away from zero, so 2.675 shows as 2.68 as users expect.
void RoundDigits(struct Decimal& d, int keep);

// Rounds twice: to_chars gives at least 15 digits, then RoundDigits cuts to the wanted precision.
// 2.675 is stored slightly below that value, but at 15 digits it reads 2.67500000000000, so the
// second step sees a true half. NaN and infinity must be filtered out before, since their text has
// no exponent to parse.
Decimal ToDecimal(double value, int precision) {
    Decimal d;
    d.negative = std::signbit(value);
    double a = std::fabs(value);
    if (a == 0) return d;
    precision = std::clamp(precision, 1, kMaxPrecision);
    char buf[64];
    int basis = std::max(precision, kDoublePrecision);
    // In scientific form the precision counts the digits behind the point, hence one less than the
    // significant digits.
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, basis - 1);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    int exp10 = 0;
    // Starts two characters after the 'e' to jump over the sign, because from_chars accepts no
    // '+'. The sign is applied separately.
    std::from_chars(text.data() + e + 2, text.data() + text.size(), exp10);
    if (text[e + 1] == '-') exp10 = -exp10;
    // to_chars writes d.ddd but Decimal means 0.dddd, which moves the point one place.
    d.exponent = exp10 + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    RoundDigits(d, precision);
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundDigits(Decimal& d, int keep) {
    // Nothing to round when there are no more digits than asked for. DigitAt supplies the missing
    // zeros later.
    if (d.IsZero() || keep >= static_cast<int>(d.digits.size())) return;
    // The value lies more than one place below the last kept position, so it can't round up: 0.004
    // (exponent -2) at one decimal gives keep -1 and becomes zero. A keep of 0 goes on, since 0.6
    // at no decimals must become 1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Carries through trailing nines. For 9.99 kept to 2 digits, "99" turns into "00", a 1 is
        // put in front and the exponent rises from 1 to 2, so the result is 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent++;
        } else {
            d.digits[static_cast<size_t>(i)]++;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Keeps the rule that zero has no digits and exponent 0, which callers depend on when they
    // index from the exponent.
    if (d.IsZero()) d.exponent = 0;
}

// The exponent counts the integer digits, so adding the decimals gives the significant digits to
// keep: 12.345 (exponent 2) at 2 decimals keeps 4 and gives 12.35.
void RoundDecimals(Decimal& d, int decimals) { RoundDigits(d, d.exponent + decimals); }

// Positions before the first or past the last digit read as '0', which lets callers walk by place
// value without bounds checks.
char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

// Restores the zeros that Decimal strips: 1200 is held as digits 12 with exponent 4. Values below
// 1 give a single "0".
std::string IntegerDigits(const Decimal& d) {
    if (d.exponent <= 0) return "0";
    std::string out;
    for (int i = 0; i < d.exponent; ++i) out.push_back(DigitAt(d, i));
    return out;
}

// A separator of 0 switches grouping off. Otherwise one follows each digit that has a multiple of
// three digits left: 1234567 is split after the 1 and after the 4.
std::string Group(const std::string& intDigits, char separator) {
    if (separator == 0) return intDigits;
    std::string out;
    size_t n = intDigits.size();
    for (size_t i = 0; i < n; ++i) {
        out.push_back(intDigits[i]);
        size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out.push_back(separator);
    }
    return out;
}

// Fixed notation of |d| with `decimals` decimals (d already rounded).
std::string FixedBody(const Decimal& d, int decimals, bool thousands, const TFormatSettings& fs) {
    std::string out = IntegerDigits(d);
    if (thousands) out = Group(out, fs.ThousandSeparator);
    if (decimals > 0) {
        out.push_back(fs.DecimalSeparator);
        // Starts at the first place behind the point. For 0.05 with two decimals the indexes are
        // -1 and 0, giving "05".
        for (int i = 0; i < decimals; ++i) out.push_back(DigitAt(d, d.exponent + i));
    }
    return out;
}

// minDigits pads and never cuts: 5 with a forced sign and 3 digits gives +005.
std::string ExponentText(int exp, bool alwaysSign, int minDigits) {
    std::string out;
    if (exp < 0)
        out.push_back('-');
    else if (alwaysSign)
        out.push_back('+');
    std::string digits = std::to_string(std::abs(exp));
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return out + digits;
}

// NaN and infinity have no digits, so the public formatters ask here before building a Decimal.
std::optional<std::string> SpecialValue(double value) {
    if (std::isnan(value)) return std::string("NAN");
    if (std::isinf(value)) return std::string(value < 0 ? "-INF" : "INF");
    return std::nullopt;
}

std::string FormatGeneral(double value, int precision, int expDigits, const TFormatSettings& fs) {
    precision = std::clamp(precision, 1, kMaxPrecision);
    Decimal d = ToDecimal(value, precision);
    if (d.IsZero()) return "0";
    std::string out = d.negative ? "-" : "";
    int n = static_cast<int>(d.digits.size());
    // Plain notation covers exponents from -3 up to the precision: 0.0001 has exponent -3 and
    // prints as such, 0.00001 becomes 1E-5. At precision 15, 1E15 has exponent 16 and turns
    // scientific.
    if (d.exponent > precision || d.exponent < -3) {
        out.push_back(d.digits[0]);
        if (n > 1) {
            out.push_back(fs.DecimalSeparator);
            out.append(d.digits, 1, std::string::npos);
        }
        out.push_back('E');
        out += ExponentText(d.exponent - 1, false, std::clamp(expDigits, 0, 4));
        return out;
    }
    out += IntegerDigits(d);
    // True just when digits remain behind the point. As trailing zeros were stripped, whole
    // numbers print without a separator.
    if (n > d.exponent) {
        out.push_back(fs.DecimalSeparator);
        for (int i = d.exponent; i < n; ++i) out.push_back(DigitAt(d, i));
    }
    return out;
}

// Unlike FormatGeneral this prints exactly `precision` digits, padding with zeros: 1234.5 with 15
// and 3 gives 1.23450000000000E+003.
std::string FormatExponent(double value, int precision, int expDigits, const TFormatSettings& fs) {
    precision = std::clamp(precision, 1, kMaxPrecision);
    Decimal d = ToDecimal(value, precision);
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    out.push_back(DigitAt(d, 0));
    if (precision > 1) {
        out.push_back(fs.DecimalSeparator);
        for (int i = 1; i < precision; ++i) out.push_back(DigitAt(d, i));
    }
    out.push_back('E');
    // One digit stands before the separator, so the shown exponent is one below Decimal's. Zero
    // has no meaningful exponent and shows 0.
    out += ExponentText(d.IsZero() ? 0 : d.exponent - 1, true, std::clamp(expDigits, 0, 4));
    return out;
}

// Fixed, number and currency without falling back to scientific notation.
std::string FormatFixedKind(double value, TFloatFormat kind, int decimals, const TFormatSettings& fs) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    Decimal d = ToDecimal(value, kDoublePrecision);
    RoundDecimals(d, decimals);
    std::string body = FixedBody(d, decimals, kind != ffFixed, fs);
    // The sign is dropped when rounding leaves zero, so -0.001 at two decimals prints 0.00.
    bool negative = d.negative && !d.IsZero();
    if (kind != ffCurrency) return negative ? "-" + body : body;
    const std::string& cur = fs.CurrencyString;
    if (!negative) {
        // Picks the side of the symbol and whether a space parts it from the number. Format 0 and
        // unknown values share the default.
        switch (fs.CurrencyFormat) {
            case 1:
                return body + cur;
            case 2:
                return cur + " " + body;
            case 3:
                return body + " " + cur;
            default:
                return cur + body;
        }
    }
    // body carries no sign, so each case places the minus or the parentheses itself. Format 0 and
    // unknown values use parentheses.
    switch (fs.NegCurrFormat) {
        case 1:
            return "-" + cur + body;
        case 2:
            return cur + "-" + body;
        case 3:
            return cur + body + "-";
        case 4:
            return "(" + body + cur + ")";
        case 5:
            return "-" + body + cur;
        case 6:
            return body + "-" + cur;
        case 7:
            return body + cur + "-";
        case 8:
            return "-" + body + " " + cur;
        case 9:
            return "-" + cur + " " + body;
        case 10:
            return body + " " + cur + "-";
        case 11:
            return cur + " " + body + "-";
        case 12:
            return cur + " -" + body;
        case 13:
            return body + "- " + cur;
        case 14:
            return "(" + cur + " " + body + ")";
        case 15:
            return "(" + body + " " + cur + ")";
        default:
            return "(" + cur + body + ")";
    }
}

}  // namespace

// The meaning of digits depends on the format: the minimum exponent digits for ffGeneral and
// ffExponent, the decimals for the others.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    if (auto special = SpecialValue(value)) return *special;
    switch (format) {
        case ffGeneral:
            return FormatGeneral(value, precision, digits, fs);
        case ffExponent:
            return FormatExponent(value, precision, digits, fs);
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            // More integer digits than the precision can show: general form.
            Decimal d = ToDecimal(value, std::clamp(precision, 1, kMaxPrecision));
            // 1234567 at precision 6 has exponent 7 and prints as 1.23457E6. It passes 0 exponent
            // digits because digits counts decimals for these formats.
            if (d.exponent > std::clamp(precision, 1, kMaxPrecision)) return FormatGeneral(value, precision, 0, fs);
            return FormatFixedKind(value, format, digits, fs);
        }
    }
    // Catches a format value outside the cases above.
    return FormatGeneral(value, precision, digits, fs);
}

// Fifteen digits hide binary noise: 0.1 + 0.2 prints as 0.3.
std::string FloatToStr(double value, const TFormatSettings& fs) {
    return FloatToStrF(value, ffGeneral, kDoublePrecision, 0, fs);
}

// Gives the same text as FloatToStr, without a currency symbol or fixed decimals.
std::string CurrToStr(double value, const TFormatSettings& fs) {
    return FloatToStrF(value, ffGeneral, kDoublePrecision, 0, fs);
}

// ---------------------------------------------------------------------------
// FormatFloat

namespace {

// Splits at semicolons outside quotes and returns at least one section, possibly empty. The
// sections are views into format, which must outlive them.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // quote holds the character that opened the literal, so the other kind of quote inside it
        // is plain text.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

struct PictureInfo {
    int intPlaceholders = 0;
    // Integer digits to show at least, counted from the leftmost '0' to the point: "#,##0" gives
    // 1, "0##" gives 3.
    int minInt = 0;
    int fracPlaceholders = 0;
    // Decimals that stay even when zero, up to the last '0' of the fraction: "0.0#0#" gives 3 of 4
    // placeholders.
    int minFrac = 0;
    bool thousands = false;
    bool scientific = false;
};

// Where the literal opened by the quote at `i` ends: at its closing quote,
// or at the end of the text when it is left open.
size_t QuotedEnd(std::string_view s, size_t i) {
    size_t close = s.find(s[i], i + 1);
    return close == std::string_view::npos ? s.size() : close;
}

// An E without a following sign is ordinary text, so a literal containing the letter doesn't
// switch to scientific notation.
bool IsExponentAt(std::string_view s, size_t i) {
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Counts the placeholders before anything is printed, since the first digits written depend on the
// total. It has to recognise quotes, points and exponents just as FormatSection does, or the
// counts and the output would disagree.
PictureInfo AnalysePicture(std::string_view s) {
    PictureInfo info;
    bool inFrac = false;
    int firstIntZero = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            // Lands on the closing quote, and the loop's own increment then steps over it.
            i = QuotedEnd(s, i);
        } else if (c == '0' || c == '#') {
            if (inFrac) {
                ++info.fracPlaceholders;
                if (c == '0') info.minFrac = info.fracPlaceholders;
            } else {
                if (c == '0' && firstIntZero < 0) firstIntZero = info.intPlaceholders;
                ++info.intPlaceholders;
            }
        } else if (c == '.' && !inFrac) {
            inFrac = true;
        } else if (c == ',') {
            info.thousands = true;
        } else if (IsExponentAt(s, i)) {
            info.scientific = true;
            // The zeros behind the exponent sign set its width and must not be counted as fraction
            // placeholders.
            break;
        }
    }
    if (firstIntZero >= 0) info.minInt = info.intPlaceholders - firstIntZero;
    return info;
}

// Formats |value| by one section; `isZero` tells whether it rounded to zero.
std::string FormatSection(std::string_view s, double value, const TFormatSettings& fs, bool& isZero) {
    PictureInfo info = AnalysePicture(s);
    // Works on the absolute value; FormatFloat decides whether and where a sign appears.
    Decimal d = ToDecimal(std::fabs(value), kDoublePrecision);
    std::string intDigits, fracDigits;
    int exponent = 0;
    if (info.scientific) {
        // Scientific notation fills all integer placeholders: 1234 gives 1.23E+03 with "0.00E+00"
        // and 12.3E+2 with "00.0E+0".
        int intCount = std::max(info.intPlaceholders, 1);
        RoundDigits(d, intCount + info.fracPlaceholders);
        // Read after rounding because a carry can raise it: 9.996 with "0.00E+00" becomes
        // 1.00E+01.
        if (!d.IsZero()) exponent = d.exponent - intCount;
        for (int i = 0; i < intCount; ++i) intDigits.push_back(DigitAt(d, i));
        for (int i = 0; i < info.fracPlaceholders; ++i) fracDigits.push_back(DigitAt(d, intCount + i));
        if (d.IsZero()) intDigits = std::string(static_cast<size_t>(std::max(info.minInt, 1)), '0');
    } else {
        RoundDecimals(d, info.fracPlaceholders);
        // Below 1 there are no integer digits, so "#.##" shows 0.5 as .5. A '0' placeholder brings
        // the zero back through the padding below.
        if (d.exponent > 0) intDigits = IntegerDigits(d);
        for (int i = 0; i < info.fracPlaceholders; ++i) fracDigits.push_back(DigitAt(d, d.exponent + i));
    }
    // Reports the rounded value, so FormatFloat can switch to the zero section for an input that
    // merely rounds to zero.
    isZero = d.IsZero();
    while (static_cast<int>(fracDigits.size()) > info.minFrac && fracDigits.back() == '0') fracDigits.pop_back();
    if (static_cast<int>(intDigits.size()) < info.minInt)
        intDigits.insert(0, static_cast<size_t>(info.minInt) - intDigits.size(), '0');

    const int intLen = static_cast<int>(intDigits.size());
    // Positive when the number is longer than the picture, negative when it is shorter: 1234 in
    // "0" gives 3, 5 in "#,##0" gives -3.
    const int offset = intLen - info.intPlaceholders;  // digits beyond the placeholders
    const bool group = info.thousands && !info.scientific;
    std::string out;
    // Writes one digit and, if due, a thousand separator. Grouping follows the digits left, so
    // where the comma stands in the picture doesn't matter.
    auto emitInt = [&](int idx) {
        out.push_back(intDigits[static_cast<size_t>(idx)]);
        int left = intLen - 1 - idx;
        if (group && left > 0 && left % 3 == 0) out.push_back(fs.ThousandSeparator);
    };
    int intSeen = 0, fracSeen = 0;
    bool inFrac = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            size_t end = QuotedEnd(s, i);
            out.append(s.substr(i + 1, end - i - 1));
            i = end;
        } else if ((c == '0' || c == '#') && !inFrac) {
            // Surplus leading digits go in front of the first placeholder, so a short picture
            // never truncates the number.
            if (intSeen == 0)
                for (int k = 0; k < offset; ++k) emitInt(k);
            // Each placeholder owns one digit, which keeps literals between them in place: 1234 in
            // "00-00" gives 12-34. A negative index means there is no digit for this place and
            // nothing is written.
            int idx = offset + intSeen++;
            if (idx >= 0) emitInt(idx);
        } else if ((c == '0' || c == '#') && inFrac) {
            // Trimmed trailing zeros leave their placeholders silent.
            if (fracSeen < static_cast<int>(fracDigits.size()))
                out.push_back(fracDigits[static_cast<size_t>(fracSeen)]);
            ++fracSeen;
        } else if (c == '.' && !inFrac) {
            inFrac = true;
            // With no integer placeholder the digits would otherwise be lost: 12.5 in ".00" prints
            // 12.50.
            if (info.intPlaceholders == 0)
                for (int k = 0; k < intLen; ++k) emitInt(k);
            // The separator goes away together with the decimals, so 5 in "0.##" prints 5.
            if (!fracDigits.empty()) out.push_back(fs.DecimalSeparator);
        } else if (c == ',') {
            // grouping flag only
        } else if (info.scientific && IsExponentAt(s, i)) {
            out.push_back(c);
            // "E+" shows the sign in both directions, "E-" just for negative exponents.
            bool alwaysSign = s[i + 1] == '+';
            i += 2;
            int minDigits = 0;
            while (i < s.size() && s[i] == '0') {
                ++minDigits;
                ++i;
            }
            // Steps back to the last character consumed, as the loop below starts at i + 1.
            --i;
            out += ExponentText(exponent, alwaysSign, minDigits);
            // what follows the exponent is literal text
            for (size_t j = i + 1; j < s.size(); ++j) {
                char t = s[j];
                if (t == '"' || t == '\'') {
                    size_t end = QuotedEnd(s, j);
                    out.append(s.substr(j + 1, end - j - 1));
                    j = end;
                } else {
                    out.push_back(t);
                }
            }
            break;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// The sections apply to positive, negative and zero values in that order. The choice is made on
// the value first and corrected if the rounded result turns out to be zero.
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& fs) {
    if (auto special = SpecialValue(value)) return *special;
    if (format.empty()) return FloatToStr(value, fs);
    std::vector<std::string_view> sections = SplitSections(format);
    // An empty section counts as absent, so "0.00;;none" formats negative numbers with the first
    // section.
    auto has = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };
    bool isZero = false;
    if (value == 0 && has(2)) return FormatSection(sections[2], 0, fs, isZero);
    if (value < 0 && has(1)) {
        // No minus is added here because the section supplies its own marking: -1.5 with
        // "0.00;(0.00)" gives (1.50).
        std::string out = FormatSection(sections[1], value, fs, isZero);
        if (isZero && has(2)) return FormatSection(sections[2], 0, fs, isZero);
        return out;
    }
    std::string out = FormatSection(sections[0], value, fs, isZero);
    if (isZero && has(2)) return FormatSection(sections[2], 0, fs, isZero);
    // The minus goes before any literal, so -5 with "$0" gives -$5. A value rounded to zero gets
    // none.
    if (value < 0 && !isZero) out.insert(out.begin(), '-');
    return out;
}

// ---------------------------------------------------------------------------
// Rounding

int64_t Round(double value) {
    // The largest int64_t has no exact double, so the upper bound is 2^63 itself, excluded; -2^63
    // is exact and allowed. NaN and infinity fail the first test.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    double f = std::floor(value);
    double diff = value - f;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which
    // is odd, so the result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
    if (f >= 9223372036854775808.0) throw EInvalidOp("Invalid floating point operation");
    return static_cast<int64_t>(f);
}

// The cast drops the fraction toward zero, so -2.7 gives -2. The range test precedes it because
// casting an out-of-range double is undefined.
int64_t Trunc(double value) {
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw EInvalidOp("Invalid floating point operation");
    return static_cast<int64_t>(value);
}

double Int(double value) { return std::trunc(value); }
// Keeps the sign of the value: -2.5 gives -0.5.
double Frac(double value) { return value - std::trunc(value); }

// ---------------------------------------------------------------------------
// Format

namespace {

// Also caps precisions and argument indexes, since ReadNumber reads those too.
constexpr int kMaxFormatWidth = 1 << 20;  // guards against runaway widths

// Runs one format string from left to right. next_ is the shared argument cursor: values and "*"
// both take from it, and an explicit index moves it. The format, arguments and settings are
// borrowed, so an instance must not outlive the call that supplied them.
class Formatter {
public:
    Formatter(std::string_view format, std::initializer_list<FormatArg> args, const TFormatSettings& fs)
        : format_(format), args_(args.begin()), count_(args.size()), fs_(fs) {}

    std::string Run() {
        std::string out;
        size_t i = 0;
        while (i < format_.size()) {
            size_t pct = format_.find('%', i);
            if (pct == std::string_view::npos) {
                out.append(format_.substr(i));
                break;
            }
            out.append(format_.substr(i, pct - i));
            i = pct + 1;
            if (i < format_.size() && format_[i] == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
            // Spec moves i past the whole specifier. A lone '%' at the end also gets here and is
            // refused for lacking a type letter.
            out += Spec(i);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '" + std::string(format_) + "' invalid or incompatible with argument");
    }

    const FormatArg& NextArg() {
        // The sole bounds check on arguments, so it also catches an explicit index that is too
        // high.
        if (next_ >= count_) throw EConvertError("No argument for format '" + std::string(format_) + "'");
        return args_[next_++];
    }

    // Digits or "*"; -1 when neither is there.
    int ReadNumber(size_t& i) {
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            // "*" consumes an argument ahead of the value: "%*d" with 5 and 42 prints 42 padded to
            // width 5.
            const FormatArg& a = NextArg();
            if (a.GetKind() != FormatArg::Kind::Int && a.GetKind() != FormatArg::Kind::UInt) Invalid();
            int64_t v = a.IntValue();
            if (v > kMaxFormatWidth) Invalid();
            // A negative argument becomes 0, as -1 is reserved for "no number given".
            return v < 0 ? 0 : static_cast<int>(v);
        }
        if (i >= format_.size() || format_[i] < '0' || format_[i] > '9') return -1;
        int64_t v = 0;
        while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
            v = v * 10 + (format_[i++] - '0');
            // Checked at every digit, so v can't overflow however long the number is.
            if (v > kMaxFormatWidth) Invalid();
        }
        return static_cast<int>(v);
    }

    std::string Spec(size_t& i) {
        int width = -1, precision = -1;
        bool left = false;
        // This number may be an argument index or a width; the ':' behind it decides. In "%1:5d"
        // the 1 is an index counted from 0 and the 5 is the width.
        int first = ReadNumber(i);
        if (i < format_.size() && format_[i] == ':') {
            if (first < 0) Invalid();
            // Later specifiers go on from here: "%1:s %s" uses arguments 1 and 2.
            next_ = static_cast<size_t>(first);
            ++i;
            first = -1;
        }
        if (first < 0) {
            if (i < format_.size() && format_[i] == '-') {
                left = true;
                ++i;
            }
            width = ReadNumber(i);
        } else {
            width = first;
        }
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            precision = ReadNumber(i);
            // A bare '.' means precision 0, which differs from no precision at all.
            if (precision < 0) precision = 0;
        }
        if (i >= format_.size()) Invalid();
        char type = AsciiLower(format_[i++]);
        std::string body = Convert(type, precision);
        // Width is measured in characters, so accented text lines up; counting bytes would pad it
        // too little.
        size_t len = CodePointCount(body);
        if (width > 0 && len < static_cast<size_t>(width)) {
            std::string pad(static_cast<size_t>(width) - len, ' ');
            body = left ? body + pad : pad + body;
        }
        return body;
    }

    // Gives the bits that 'u' and 'x' print: -1 shows as FFFFFFFF in hex for a narrow argument and
    // as sixteen F for a wide one. Kinds other than integers raise.
    uint64_t UnsignedValue(const FormatArg& a) {
        if (a.GetKind() == FormatArg::Kind::UInt) return static_cast<uint64_t>(a.IntValue());
        if (a.GetKind() != FormatArg::Kind::Int) Invalid();
        // Negative values show their two's complement at the argument's width.
        if (!a.Wide()) return static_cast<uint32_t>(static_cast<int32_t>(a.IntValue()));
        return static_cast<uint64_t>(a.IntValue());
    }

    // For integers the precision is a minimum digit count: 7 at 3 gives 007. An absent precision
    // is -1 and changes nothing.
    static void PadDigits(std::string& digits, int precision) {
        if (precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    }

    std::string Convert(char type, int precision) {
        switch (type) {
            case 'd': {
                const FormatArg& a = NextArg();
                std::string digits;
                bool negative = false;
                if (a.GetKind() == FormatArg::Kind::UInt) {
                    digits = std::to_string(static_cast<uint64_t>(a.IntValue()));
                } else if (a.GetKind() == FormatArg::Kind::Int) {
                    int64_t v = a.IntValue();
                    negative = v < 0;
                    // Negates in unsigned arithmetic so the most negative value has a valid
                    // magnitude.
                    digits = std::to_string(negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
                } else {
                    Invalid();
                }
                // Zeros are added before the sign, so -7 with "%.3d" gives -007.
                PadDigits(digits, precision);
                return negative ? "-" + digits : digits;
            }
            case 'u': {
                std::string digits = std::to_string(UnsignedValue(NextArg()));
                PadDigits(digits, precision);
                return digits;
            }
            case 'x': {
                std::string digits = IntToHex(UnsignedValue(NextArg()), 0);
                PadDigits(digits, precision);
                return digits;
            }
            case 'p': {
                const FormatArg& a = NextArg();
                if (a.GetKind() != FormatArg::Kind::Pointer) Invalid();
                // Pads to the full pointer size, two digits per byte, and ignores any precision.
                return IntToHex(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a.PointerValue())),
                                static_cast<int>(sizeof(void*) * 2));
            }
            case 's': {
                const FormatArg& a = NextArg();
                if (a.GetKind() != FormatArg::Kind::String && a.GetKind() != FormatArg::Kind::Char) Invalid();
                std::string_view s = a.StringValue();
                if (precision >= 0) {
                    // Cut at a character boundary.
                    size_t pos = 0;
                    // For strings the precision is a maximum number of characters. DecodeUtf8 is
                    // called just to move pos; its result isn't needed.
                    for (int n = 0; n < precision && pos < s.size(); ++n) DecodeUtf8(s, pos);
                    s = s.substr(0, pos);
                }
                return std::string(s);
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                const FormatArg& a = NextArg();
                if (a.GetKind() != FormatArg::Kind::Float) Invalid();
                double v = a.FloatValue();
                // NAN and INF ignore the precision, though Spec still pads them to the width.
                if (auto special = SpecialValue(v)) return *special;
                switch (type) {
                    case 'e':
                        return FormatExponent(v, precision < 0 ? kDoublePrecision : precision, 3, fs_);
                    case 'g':
                        return FormatGeneral(v, precision < 0 ? kDoublePrecision : precision, 0, fs_);
                    case 'f':
                        return FormatFixedKind(v, ffFixed, precision < 0 ? 2 : precision, fs_);
                    case 'n':
                        return FormatFixedKind(v, ffNumber, precision < 0 ? 2 : precision, fs_);
                    default:
                        // Without a precision, currency takes its decimals from the settings,
                        // where 'f' and 'n' use 2.
                        return FormatFixedKind(v, ffCurrency, precision < 0 ? fs_.CurrencyDecimals : precision, fs_);
                }
            }
            default:
                Invalid();
        }
    }

    std::string_view format_;
    const FormatArg* args_;
    size_t count_;
    size_t next_ = 0;
    const TFormatSettings& fs_;
};

}  // namespace

// Each call builds a new Formatter, so the argument cursor starts at 0.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args, const TFormatSettings& fs) {
    return Formatter(format, args, fs).Run();
}

// ---------------------------------------------------------------------------
// Files and paths

namespace {
// Both slashes are recognised, so paths written in either style can be split.
bool IsDelim(char c) { return c == '/' || c == '\\'; }
// Runs i from size down to 1 and looks at i - 1, which avoids wrapping the unsigned index below
// zero.
size_t LastDelim(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsDelim(path[i - 1])) return i - 1;
    return std::string_view::npos;
}
}  // namespace

// An empty path becomes the delimiter alone.
std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    if (out.empty() || !IsDelim(out.back())) out.push_back(PathDelim);
    return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    // The size test keeps a lone root delimiter. Just one delimiter is removed, so "a//" becomes
    // "a/".
    if (out.size() > 1 && IsDelim(out.back())) out.pop_back();
    return out;
}

// A path ending in a delimiter has an empty file name.
std::string ExtractFileName(std::string_view path) {
    size_t d = LastDelim(path);
    return std::string(d == std::string_view::npos ? path : path.substr(d + 1));
}

// Keeps the last delimiter, so this plus ExtractFileName gives the path back.
std::string ExtractFilePath(std::string_view path) {
    size_t d = LastDelim(path);
    return d == std::string_view::npos ? "" : std::string(path.substr(0, d + 1));
}

std::string ExtractFileDir(std::string_view path) {
    size_t d = LastDelim(path);
    if (d == std::string_view::npos) return "";
    // Drops the delimiter except at the root: "a/b" gives "a", while "/x" gives "/".
    return std::string(path.substr(0, d == 0 ? 1 : d));
}

std::string ExtractFileExt(std::string_view path) {
    size_t d = LastDelim(path);
    size_t dot = path.rfind('.');
    // A dot before the last delimiter belongs to a directory name, so "a.b/c" has no extension.
    // The returned extension includes its dot.
    if (dot == std::string_view::npos || (d != std::string_view::npos && dot < d)) return "";
    return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    size_t d = LastDelim(path);
    size_t dot = path.rfind('.');
    // Without an extension the new one is appended. ext has to bring its own dot, as none is
    // added.
    if (dot == std::string_view::npos || (d != std::string_view::npos && dot < d)) dot = path.size();
    return std::string(path.substr(0, dot)) + std::string(ext);
}

// Directories don't count as files. The error_code overload turns a failed lookup into false
// instead of an exception.
bool FileExists(const std::string& path) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(ExcludeTrailingPathDelimiter(path), ec);
    // Judges by the outcome and not by ec, so a directory that already existed counts as success.
    return DirectoryExists(path);
}

bool DeleteFile(const std::string& path) {
    // std::filesystem::remove would also delete an empty directory; this test keeps directories
    // out.
    if (!FileExists(path)) return false;
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

}  // namespace qor
