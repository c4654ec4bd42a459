// The multipart reader: any body with any Content-Type is parsed or
// refused; nothing crashes or reads past the body, texts come out as valid
// UTF-8, every file's bytes are a part of the body, and the number of parts
// stays under the cap.
//
// Input: the Content-Type value, a line feed, then the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/TextCodec.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWMultipart.h"

namespace {

constexpr std::size_t kMaxParts = 16;

void Check(bool ok) {
    if (!ok) std::abort();
}

bool ValidText(const std::string& s) { return qor::ValidUtf8(s) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = input.find('\n');
    const std::string type = input.substr(0, nl);
    const std::string body = nl == std::string::npos ? std::string() : input.substr(nl + 1);
    const std::string boundary = qor::MultipartBoundary(type);
    Check(boundary.size() <= 70);
    std::vector<qor::TIWField> fields;
    std::vector<qor::TIWUploadedFile> files;
    const bool ok = qor::ParseMultipartFormData(body, boundary, fields, files, kMaxParts);
    Check(fields.size() <= kMaxParts && files.size() <= fields.size());
    if (boundary.empty()) Check(!ok && fields.empty());
    for (const auto& [name, value] : fields) {
        Check(ValidText(name));
        Check(value.size() <= body.size() * 3);
    }
    for (const auto& f : files) {
        Check(ValidText(f.fieldName) && ValidText(f.fileName) && ValidText(f.contentType));
        Check(f.fileName.find_first_of("/\\") == std::string::npos);
        Check(body.find(f.data) != std::string::npos);
    }
    return 0;
}
