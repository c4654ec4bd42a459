#pragma once
#include <string>
#include <string_view>

namespace qor {

// Text is UTF-8 in std::string; UTF-16 where a file format counts 16-bit
// units. None of these conversions throws: malformed input becomes U+FFFD,
// and characters a single-byte code page cannot hold become '?'.

constexpr char16_t kReplacementChar = 0xFFFD;

// Encodings of text files and streams. ASCII is 7-bit (other bytes read as
// '?'), ANSI is Windows-1252, OEM is code page 437.
enum class TEncoding { Default, UTF8, UTF8WithBOM, ANSI, UTF16LE, ASCII, OEM, UTF16BE };

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
bool IsValidUtf8(std::string_view text);
// The text itself when it is valid UTF-8, else with U+FFFD in place of
// each malformed sequence.
std::string ValidUtf8(std::string_view text);

// Decodes one code point at `pos` (advancing it); malformed sequences give
// U+FFFD and advance past the maximal bad prefix.
char32_t DecodeUtf8(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);
void AppendUtf16(std::u16string& out, char32_t codePoint);
char16_t Cp1252Char(unsigned char byte);
char16_t Cp437Char(unsigned char byte);

// "ANSI": Windows-1252.
std::string Cp1252ToUtf8(std::string_view bytes);
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);
std::string Utf16ToCp1252(std::u16string_view utf16);

// "OEM": code page 437.
std::string Cp437ToUtf8(std::string_view bytes);
std::u16string Cp437ToUtf16(std::string_view bytes);
std::string Utf8ToCp437(std::string_view utf8);
std::string Utf16ToCp437(std::u16string_view utf16);

// Short names used by callers that think in terms of the platform.
inline std::string AnsiToUtf8(std::string_view bytes) { return Cp1252ToUtf8(bytes); }
inline std::string Utf8ToAnsi(std::string_view utf8) { return Utf8ToCp1252(utf8); }

}  // namespace qor
