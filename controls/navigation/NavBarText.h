#pragma once

// Text helpers the navigation bars share: colours, script arguments, client

// event code and the fields of their posted state.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWEscape.h"

namespace qor::navbartext {

// The bars' scripts take their server-form branches (state field, hosted
// controls) only when the bar object carries this.
inline constexpr std::string_view kGenerator = "QorServerForm";

inline std::string Html(TColor c) { return ColorToHTML(ColorToRGB(c)); }

inline std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

inline std::string QuoteToEntity(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A script argument: a text in double quotes.

inline std::string Arg(std::string_view s) { return "\"" + JSString(s) + "\""; }

inline std::string Lines(const TStringList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) out += "\r\n";
        out += list[i];
    }
    return out;
}

inline std::string_view AlignWord(TAlignment a) {
    switch (a) {
        case taRightJustify:
            return "right";
        case taCenter:
            return "center";
        default:
            return "left";
    }
}

// Strict: a whole, in-range decimal integer, else the conversion error.

inline int Entry(std::string_view s) { return StrToInt(s); }

// The text before the first `sep` (removed with it); false when none.

inline bool TakeField(std::string& text, char sep, std::string& field) {
    const std::size_t at = text.find(sep);
    if (at == std::string::npos) return false;
    field = text.substr(0, at);
    text.erase(0, at + 1);
    return true;
}

// Leading decimal number of a command part ("3#" reads as 3); -1 when none.

inline int LeadingInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1'000'000'000) v = v * 10 + (s[i++] - '0');
    if (i == digits) return -1;
    return static_cast<int>(negative ? -v : v);
}

}  // namespace qor::navbartext
