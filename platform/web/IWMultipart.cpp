/*
 * Splits a multipart/form-data body held in memory into form fields and uploaded files.
 * MultipartBoundary takes the boundary out of a Content-Type value and answers an empty string
 * when it finds no usable one, which ParseMultipartFormData refuses. The parser walks from
 * delimiter to delimiter, reads a part's headers, then appends its content to the caller's
 * vectors. Parts read before an error stay there, so a caller must disregard them when the answer
 * is false.
 */
#include "platform/web/IWMultipart.h"

#include "platform/rtl/TextCodec.h"
#include "platform/web/IWEscape.h"

namespace qor {
namespace {

constexpr std::size_t kMaxBoundaryLength = 70;
// Headers of one part, all lines together.
constexpr std::size_t kMaxPartHeaderBytes = 8192;

bool BoundaryChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerChar(s[i]) != LowerChar(prefix[i])) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Browsers write '"', CR and LF of names as %22, %0D and %0A, and nothing
// else in percent form.
std::string DecodeName(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Two characters must follow the '%', so a trailing "%2" stays as text. "a%22b" becomes
        // a"b, while "50%25" is kept as it stands.
        if (s[i] == '%' && i + 2 < s.size()) {
            const std::string_view code = s.substr(i + 1, 2);
            const char c = code == "22"                     ? '"'
                           : (code == "0D" || code == "0d") ? '\r'
                           : (code == "0A" || code == "0a") ? '\n'
                                                            : 0;
            if (c) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return ValidUtf8(out);
}

// The parameters of a Content-Disposition value "form-data; name=...;
// filename=...". False when it is not form-data or a value is malformed.
bool ParseDisposition(std::string_view v, std::string& name, std::string& fileName, bool& isFile) {
    v = TrimBlanks(v);
    constexpr std::string_view kFormData = "form-data";
    if (!StartsNoCase(v, kFormData)) return false;
    v.remove_prefix(kFormData.size());
    bool haveName = false;
    isFile = false;
    // After "form-data" and after each value, the rest must be blank or start with ';', so
    // "form-datax" fails, as does text behind a closing quote. A trailing ';' fails too, because
    // no '=' follows it.
    while (!(v = TrimBlanks(v)).empty()) {
        if (v.front() != ';') return false;
        v = TrimBlanks(v.substr(1));
        const std::size_t eq = v.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view key = TrimBlanks(v.substr(0, eq));
        v = TrimBlanks(v.substr(eq + 1));
        std::string_view value;
        if (!v.empty() && v.front() == '"') {
            // Quotes let a value hold a ';'. A backslash is an ordinary character here, as in a
            // client's path, and does not escape a quote.
            const std::size_t close = v.find('"', 1);
            if (close == std::string_view::npos) return false;
            value = v.substr(1, close - 1);
            v = v.substr(close + 1);
        } else {
            const std::size_t end = v.find(';');
            value = TrimBlanks(v.substr(0, end));
            v = end == std::string_view::npos ? std::string_view() : v.substr(end);
        }
        // Prefix and length together make an exact match without regard to case; other parameters,
        // "filename*" among them, are read past and ignored.
        if (StartsNoCase(key, "name") && key.size() == 4) {
            if (haveName) return false;
            name = DecodeName(value);
            haveName = true;
        } else if (StartsNoCase(key, "filename") && key.size() == 8) {
            if (isFile) return false;
            // The parameter's presence makes the part a file, even when its value is empty.
            isFile = true;
            // Only the last segment: never a folder of the client.
            std::string n = DecodeName(value);
            // Both separators count, whatever the client's system: "C:\docs\a.txt" and
            // "/docs/a.txt" both give "a.txt".
            const std::size_t slash = n.find_last_of("/\\");
            fileName = slash == std::string::npos ? n : n.substr(slash + 1);
        }
    }
    return haveName;
}

}  // namespace

std::string MultipartBoundary(std::string_view contentType) {
    std::size_t pos = 0;
    // Stepping pos past each ';' moves the search on when a parameter is not the boundary. The
    // first boundary parameter decides: if it is malformed, the answer is empty.
    while ((pos = contentType.find(';', pos)) != std::string_view::npos) {
        std::string_view p = TrimBlanks(contentType.substr(pos + 1));
        ++pos;
        if (!StartsNoCase(p, "boundary=")) continue;
        p.remove_prefix(9);
        std::string_view b;
        if (!p.empty() && p.front() == '"') {
            const std::size_t close = p.find('"', 1);
            if (close == std::string_view::npos) return {};
            b = p.substr(1, close - 1);
        } else {
            b = TrimBlanks(p.substr(0, p.find(';')));
        }
        // A space may stand inside a quoted boundary but not end it.
        if (b.empty() || b.size() > kMaxBoundaryLength || b.back() == ' ') return {};
        for (const char c : b)
            if (!BoundaryChar(c)) return {};
        return std::string(b);
    }
    return {};
}

bool ParseMultipartFormData(std::string_view body, std::string_view boundary, std::vector<TIWField>& fields,
                            std::vector<TIWUploadedFile>& files, std::size_t maxParts) {
    if (boundary.empty() || boundary.size() > kMaxBoundaryLength) return false;
    const std::string dash = "--" + std::string(boundary);
    // The line end before the dashes belongs to the delimiter, not to the content, so a value "hi"
    // comes out as 2 bytes. The first delimiter has no line before it and is compared without the
    // CRLF.
    const std::string delimiter = "\r\n" + dash;
    if (body.substr(0, dash.size()) != dash) return false;
    std::size_t pos = dash.size();
    std::size_t parts = 0;
    // At the top of each pass, pos stands just behind a delimiter. Whatever follows the closing
    // "--" is not read.
    for (;;) {
        // After a delimiter: "--" closes the body, CRLF opens a part.
        if (body.substr(pos, 2) == "--") return true;
        if (body.substr(pos, 2) != "\r\n") return false;
        pos += 2;
        // Counted before the part is read: with maxParts 3, a fourth part fails before its content
        // is copied.
        if (++parts > maxParts) return false;
        const std::size_t headerEnd = body.find("\r\n\r\n", pos);
        // A part without headers has its blank line at once.
        const bool noHeaders = body.substr(pos, 2) == "\r\n";
        if (!noHeaders && (headerEnd == std::string_view::npos || headerEnd - pos > kMaxPartHeaderBytes)) return false;
        // Without the noHeaders case, the search for a blank line would run on into the content
        // and take part of it for headers.
        const std::string_view headers = noHeaders ? std::string_view() : body.substr(pos, headerEnd - pos);
        pos = noHeaders ? pos + 2 : headerEnd + 4;
        std::string name, fileName, contentType;
        bool isFile = false, haveDisposition = false;
        std::size_t lineStart = 0;
        while (lineStart < headers.size()) {
            std::size_t lineEnd = headers.find("\r\n", lineStart);
            // The last header line has no CRLF inside headers, because its line end is part of the
            // blank-line mark.
            if (lineEnd == std::string_view::npos) lineEnd = headers.size();
            const std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) return false;
            const std::string_view key = line.substr(0, colon), value = line.substr(colon + 1);
            if (StartsNoCase(key, "content-disposition") && key.size() == 19) {
                if (haveDisposition || !ParseDisposition(value, name, fileName, isFile)) return false;
                haveDisposition = true;
            } else if (StartsNoCase(key, "content-type") && key.size() == 12) {
                contentType = ValidUtf8(TrimBlanks(value));
            }
        }
        if (!haveDisposition) return false;
        const std::size_t end = body.find(delimiter, pos);
        // A body cut short has no further delimiter, so it is refused instead of yielding a
        // truncated file.
        if (end == std::string_view::npos) return false;
        const std::string_view content = body.substr(pos, end - pos);
        pos = end + delimiter.size();
        // A named file of zero bytes still counts as an upload, and so does content without a file
        // name; only a part lacking both becomes a plain empty field.
        if (isFile) {
            // An input left empty posts a part without a name or bytes.
            if (fileName.empty() && content.empty()) {
                fields.emplace_back(name, std::string());
                continue;
            }
            // A file's field carries the file name as its value. It must be added before the next
            // statement moves both strings away.
            fields.emplace_back(name, fileName);
            files.push_back({std::move(name), std::move(fileName), std::move(contentType), std::string(content)});
        } else {
            // Text goes through ValidUtf8, while the bytes of a file are copied unchanged.
            fields.emplace_back(std::move(name), ValidUtf8(content));
        }
    }
}

}  // namespace qor
