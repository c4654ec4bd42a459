#pragma once
// Strict reader of "multipart/form-data" bodies (forms with a file input):
// text parts become fields, file parts become uploaded files.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

using TIWField = std::pair<std::string, std::string>;

// A file posted by a form's file input.
struct TIWUploadedFile {
    // The input's name.
    std::string fieldName;
    // The name the browser gave (no folder), as UTF-8.
    std::string fileName;
    std::string contentType;
    std::string data;
};

// The boundary parameter of a multipart Content-Type ("" when absent or not
// 1 to 70 characters of those the standard allows).
std::string MultipartBoundary(std::string_view contentType);

// Parses a body. A text part adds a field; a file part adds a file and a
// field with the file's name under the input's name (what the browser shows
// as the input's value). False when the body is malformed or has more than
// maxParts parts; the outputs then hold what came before the fault.
bool ParseMultipartFormData(std::string_view body, std::string_view boundary, std::vector<TIWField>& fields,
                            std::vector<TIWUploadedFile>& files, std::size_t maxParts);

}  // namespace qor
