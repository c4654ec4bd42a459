#include "foundation/DrawnValue.h"

#include <string>

namespace qor {

namespace {

// A text's line breaks as an editor gives them back.
std::string BreaksAsPosted(std::string_view text, bool oneLine) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (!oneLine) out += '\n';
    }
    return out;
}

}  // namespace

bool PostedAsDrawn(std::string_view Drawn, std::string_view Posted, bool OneLine) {
    if (Drawn == Posted) return true;
    // Only a drawn value with breaks comes back otherwise.
    if (Drawn.find_first_of("\r\n") == std::string_view::npos) return false;
    return BreaksAsPosted(Drawn, OneLine) == BreaksAsPosted(Posted, false);
}

}  // namespace qor
