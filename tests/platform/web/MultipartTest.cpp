// The multipart reader: what browsers send is read into fields and files;
// anything malformed is refused.
#include <gtest/gtest.h>

#include "platform/web/IWMultipart.h"

namespace qor {
namespace {

// Feeds hand-built request bodies to the multipart reader and checks the boundary, the fields, the
// files and the refusals. Part writes one section for the fixed boundary B: delimiter, headers,
// blank line, content. Text passed as extra must end with its own line break, because the blank
// line follows at once. The closing delimiter is left to the caller, so a body can also be left
// unfinished.
std::string Part(const std::string& disposition, const std::string& content, const std::string& extra = {}) {
    return "--B\r\nContent-Disposition: " + disposition + "\r\n" + extra + "\r\n" + content + "\r\n";
}

// An unusable header gives an empty string instead of an error. Quotes allow a space or colon
// inside the value, and 71 characters is one over the standard's limit of 70.
TEST(Multipart, BoundaryComesFromTheContentType) {
    const std::pair<std::string, std::string> cases[] = {
        {"multipart/form-data; boundary=----WebKitFormBoundaryA1b2", "----WebKitFormBoundaryA1b2"},
        {"multipart/form-data; charset=utf-8; boundary=\"a b:c\"", "a b:c"},
        {"Multipart/Form-Data; BOUNDARY=x", "x"},
        {"multipart/form-data", ""},
        {"multipart/form-data; boundary=", ""},
        {"multipart/form-data; boundary=" + std::string(71, 'a'), ""},
        {"multipart/form-data; boundary=a<b", ""},
        {"multipart/form-data; boundary=\"open", ""},
    };
    for (const auto& [type, boundary] : cases) EXPECT_EQ(MultipartBoundary(type), boundary) << type;
}

TEST(Multipart, TextPartsAreFieldsFilePartsAreFilesWithTheirNames) {
    // The file content holds a line break and a single dash, which resembles a delimiter but is
    // not one. Its length of 7 is spelled out because the string would otherwise stop at the zero
    // byte.
    const std::string body =
        Part("form-data; name=\"a\"", "one\r\ntwo") + Part("form-data; name=\"q%22uote\"", "\xC3\xA9\xFF") +
        Part("form-data; name=\"up\"; filename=\"C:\\\\fake\\\\r\xC3\xA9port.txt\"", std::string("a\r\n-B\0b", 7),
             "Content-Type: text/plain\r\n") +
        Part("form-data; name=\"none\"; filename=\"\"", "", "Content-Type: application/octet-stream\r\n") + "--B--\r\n";
    std::vector<TIWField> fields;
    std::vector<TIWUploadedFile> files;
    ASSERT_TRUE(ParseMultipartFormData(body, "B", fields, files, 10));
    // The %22 is decoded to a quote, and the invalid byte FF becomes the three-byte replacement
    // character. A file part also leaves a field holding its name without the folders.
    const std::vector<TIWField> want = {
        {"a", "one\r\ntwo"}, {"q\"uote", "\xC3\xA9\xEF\xBF\xBD"}, {"up", "r\xC3\xA9port.txt"}, {"none", ""}};
    EXPECT_EQ(fields, want);
    // An empty file name, as sent when nothing was chosen, adds a field but no file.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fieldName, "up");
    EXPECT_EQ(files[0].fileName, "r\xC3\xA9port.txt");
    EXPECT_EQ(files[0].contentType, "text/plain");
    EXPECT_EQ(files[0].data, std::string("a\r\n-B\0b", 7));
}

TEST(Multipart, MalformedBodiesAreRefused) {
    const std::string ok = Part("form-data; name=\"a\"", "1");
    const std::pair<const char*, std::string> cases[] = {
        {"no closing delimiter", ok},
        {"preamble", "junk\r\n" + ok + "--B--"},
        {"no disposition", "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--"},
        {"not form-data", Part("attachment; name=\"a\"", "1") + "--B--"},
        {"no name", Part("form-data; filename=\"x\"", "1") + "--B--"},
        {"two names", Part("form-data; name=\"a\"; name=\"b\"", "1") + "--B--"},
        {"unclosed quote", Part("form-data; name=\"a", "1") + "--B--"},
        {"header line without colon", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\nbroken\r\n\r\n1\r\n--B--"},
        {"garbage after delimiter", ok + "--Bxx"},
        {"headers never end", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n" + std::string(9000, 'x')},
        {"too many parts", ok + ok + ok + "--B--"},
    };
    for (const auto& [what, body] : cases) {
        std::vector<TIWField> fields;
        std::vector<TIWUploadedFile> files;
        EXPECT_FALSE(ParseMultipartFormData(body, "B", fields, files, 2)) << what;
    }
    std::vector<TIWField> fields;
    std::vector<TIWUploadedFile> files;
    // Two parts under a limit of 2 pass even with equal names, so the row with three fails on the
    // count alone.
    EXPECT_TRUE(ParseMultipartFormData(ok + ok + "--B--", "B", fields, files, 2));
    // An empty boundary, which MultipartBoundary returns for an unusable header, refuses even a
    // well-formed body.
    EXPECT_FALSE(ParseMultipartFormData(ok + "--B--", "", fields, files, 2));
}

}  // namespace
}  // namespace qor
