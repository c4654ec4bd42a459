/*
 * Converts text between UTF-8, UTF-16, Windows-1252 and code page 437, with the Unicode code point
 * as the common form. A decoder reads one code point and moves the caller's position on; an
 * encoder or append function then writes it out. The string conversions are loops over these two
 * steps, and they end because every decode consumes at least one byte or unit. Malformed input
 * leaves the decoders as U+FFFD, which the single-byte encoders in turn write as '?'. The constant
 * tables are the only data shared between calls.
 */
#include "platform/rtl/TextCodec.h"

#include <array>
#include <cstdint>

namespace qor {
namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 control
// of the same value so that every byte round-trips.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437 0x80..0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Only 0x80..0x9F needs the table, since the other bytes equal their code points: 0x80 gives
// U+20AC, 0xE9 gives U+00E9.
char16_t Cp1252Decode(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}
char16_t Cp437Decode(unsigned char b) { return b < 0x80 ? static_cast<char16_t>(b) : kCp437High[b - 0x80]; }

char Cp1252Encode(char32_t cp) {
    // U+0080..U+009F is left to the table search, because only the five unassigned bytes stand for
    // themselves there: U+0081 gives 0x81, but U+0080 gives '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}
char Cp437Encode(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    // The index found is the offset from 0x80: U+00E9 sits at index 2 and gives 0x82. Look-alikes
    // are not folded, so Greek U+03B2 gives '?' although U+00DF has a byte.
    for (size_t i = 0; i < kCp437High.size(); ++i)
        if (kCp437High[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

// Needs pos < s.size(). An unpaired surrogate uses up one unit only, so the unit after a lone high
// surrogate is decoded in its own right.
char32_t DecodeUtf16(std::u16string_view s, size_t& pos) {
    char16_t u = s[pos++];
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (pos < s.size() && s[pos] >= 0xDC00 && s[pos] <= 0xDFFF) {
            char32_t lo = s[pos++];
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (lo - 0xDC00);
        }
        return kReplacementChar;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return kReplacementChar;
    return u;
}

template <typename Encode>
std::string EncodeSingleByte(std::string_view utf8, Encode encode) {
    std::string out;
    // Each code point takes at least one input byte and leaves as one byte, so this capacity is
    // never outgrown.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) out.push_back(encode(DecodeUtf8(utf8, pos)));
    return out;
}

// A surrogate pair is one code point, so it becomes a single '?' rather than two.
template <typename Encode>
std::string EncodeSingleByte16(std::u16string_view utf16, Encode encode) {
    std::string out;
    out.reserve(utf16.size());
    size_t pos = 0;
    while (pos < utf16.size()) out.push_back(encode(DecodeUtf16(utf16, pos)));
    return out;
}

template <typename Decode>
std::string DecodeSingleByte(std::string_view bytes, Decode decode) {
    std::string out;
    // Only a starting size: a byte above 0x7F grows to two or three UTF-8 bytes.
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, decode(static_cast<unsigned char>(c)));
    return out;
}

template <typename Decode>
std::u16string DecodeSingleByte16(std::string_view bytes, Decode decode) {
    std::u16string out;
    // Exact, because every table entry fits in one UTF-16 unit.
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(decode(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// The caller must ensure pos < s.size(), as the first byte is read without a check.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        ++pos;
        return kReplacementChar;
    }
    ++pos;
    for (int i = 0; i < need; ++i) {
        if (pos >= s.size()) return kReplacementChar;
        auto b = static_cast<unsigned char>(s[pos]);
        // The offending byte is not consumed, so it starts the next decode: E2 82 41 gives U+FFFD
        // and then 'A'.
        if (i == 0 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return kReplacementChar;
        // Six bits join per byte: E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    return cp;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600 here; its upper bits (0x3D) give D83D and its low ten (0x200) give
        // DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

char16_t Cp1252Char(unsigned char byte) { return Cp1252Decode(byte); }
char16_t Cp437Char(unsigned char byte) { return Cp437Decode(byte); }

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates have no valid UTF-8 form, so they are replaced before the length is chosen.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Most texts are ASCII: their leading ASCII run is copied unit by unit
// instead of being decoded and appended a character at a time.
std::u16string Utf8ToUtf16(std::string_view utf8) {
    size_t pos = 0;
    while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) < 0x80) ++pos;
    // Widening char by char is right only because the scan stopped before the first byte of 0x80
    // or more.
    std::u16string out(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(pos));
    if (pos == utf8.size()) return out;
    // An upper bound: UTF-8 of one to three bytes gives one unit, and four bytes give two.
    out.reserve(utf8.size());
    while (pos < utf8.size()) AppendUtf16(out, DecodeUtf8(utf8, pos));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    size_t pos = 0;
    while (pos < utf16.size() && utf16[pos] < 0x80) ++pos;
    std::string out(pos, '\0');
    for (size_t i = 0; i < pos; ++i) out[i] = static_cast<char>(utf16[i]);
    if (pos == utf16.size()) return out;
    // Room for the ASCII run plus three bytes for each remaining unit, the worst case: 10 units
    // with 4 ASCII in front reserve 10 + 12 = 22. A surrogate pair needs only four bytes for its
    // two units.
    out.reserve(utf16.size() + (utf16.size() - pos) * 2);
    while (pos < utf16.size()) AppendUtf8(out, DecodeUtf16(utf16, pos));
    return out;
}

bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        char32_t cp = DecodeUtf8(text, pos);
        // A genuine U+FFFD in the input is three bytes long.
        if (cp == kReplacementChar && pos - start != 3) return false;
        // The length alone does not settle it: F0 9F 98 followed by 'A' is a cut-off sequence that
        // also consumes three bytes.
        if (cp == kReplacementChar && text.substr(start, 3) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    // Repair can lengthen the text, as one bad byte becomes the three bytes of U+FFFD; the spare 8
    // bytes cover a few of these before the string has to grow.
    out.reserve(text.size() + 8);
    size_t pos = 0;
    while (pos < text.size()) AppendUtf8(out, DecodeUtf8(text, pos));
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) { return DecodeSingleByte(bytes, Cp1252Decode); }
std::u16string Cp1252ToUtf16(std::string_view bytes) { return DecodeSingleByte16(bytes, Cp1252Decode); }

std::string Utf8ToCp1252(std::string_view utf8) { return EncodeSingleByte(utf8, Cp1252Encode); }
std::string Utf16ToCp1252(std::u16string_view utf16) { return EncodeSingleByte16(utf16, Cp1252Encode); }

std::string Cp437ToUtf8(std::string_view bytes) { return DecodeSingleByte(bytes, Cp437Decode); }
std::u16string Cp437ToUtf16(std::string_view bytes) { return DecodeSingleByte16(bytes, Cp437Decode); }

std::string Utf8ToCp437(std::string_view utf8) { return EncodeSingleByte(utf8, Cp437Encode); }
std::string Utf16ToCp437(std::u16string_view utf16) { return EncodeSingleByte16(utf16, Cp437Encode); }

}  // namespace qor
