#pragma once
// The HTML character references a cell's text may hold, as the standard
// lists them: generated at build time (tools/gen_html_entities.py).
#include <cstddef>
#include <string_view>

namespace qor {

struct THtmlEntity {
    std::string_view Name;  // without '&' and ';'
    std::string_view Text;  // UTF-8, one or two characters
};

// Sorted by name (byte order); names are case-sensitive.
extern const THtmlEntity kHtmlEntities[];
extern const std::size_t kHtmlEntityCount;
// What the numeric references 128 to 159 stand for (Windows-1252's
// characters; the five it leaves out stand for themselves).
extern const char32_t kHtmlC1Characters[32];

}  // namespace qor
