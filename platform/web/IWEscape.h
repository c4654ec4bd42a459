#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

// The one set of escaping helpers of the web layer. Every Append* form
// appends to the caller's buffer, so rendering never builds temporaries.
// All of them drop bytes that XML 1.0 forbids (C0 controls other than tab,
// CR and LF) and replace malformed UTF-8 with U+FFFD, so that any reply that
// carries outside text stays well-formed. One U+FFFD stands for each maximal
// bad prefix, as ValidUtf8 (platform/rtl/TextCodec.h) and browsers count.

// Text between tags: & < > escaped.
void AppendHTMLText(std::string& out, std::string_view s);
std::string HTMLText(std::string_view s);
// The framework's name for the same conversion.
inline std::string TextToHTML(std::string_view s) { return HTMLText(s); }

// Attribute value inside double or single quotes: & < > " ' escaped.
void AppendHTMLAttr(std::string& out, std::string_view s);
std::string HTMLAttr(std::string_view s);
// For values inside double quotes only (the tag builder's): & < > " escaped.
void AppendQuotedAttr(std::string& out, std::string_view s);

// Body of a JavaScript string literal (either quote): backslash, both
// quotes, CR, LF, U+2028, U+2029 escaped and every "<" written as
// "\u003C", so that no "</script" or "<!--" reaches an inline script.
void AppendJSString(std::string& out, std::string_view s);
std::string JSString(std::string_view s);

// A complete CDATA section; a "]]>" inside is split over two sections.
void AppendCData(std::string& out, std::string_view s);
std::string CData(std::string_view s);

// Text made safe for XML and UTF-8 as described above, nothing escaped.
void AppendXMLSafe(std::string& out, std::string_view s);
// A whole XML document made well-formed in its characters: C0 controls but
// tab, CR and LF, U+FFFE, U+FFFF and malformed UTF-8 become U+FFFD.
void RepairXML(std::string& xml);

// Strict percent-decoding: a '%' must be followed by two hex digits, else
// false. With plusIsSpace, '+' decodes to a blank (form encoding). The
// result is UTF-8 checked (malformed sequences become U+FFFD).
bool URLDecode(std::string_view s, std::string& out, bool plusIsSpace);
// Percent-encodes everything but unreserved characters.
std::string URLEncode(std::string_view s);

// One name=value pair of a form body or a query.
using TIWField = std::pair<std::string, std::string>;

// Parses "a=1&b=2" strictly. False on malformed encoding or when more than
// maxFields pairs are present.
bool ParseURLEncoded(std::string_view s, std::vector<TIWField>& out, std::size_t maxFields);

}  // namespace qor
