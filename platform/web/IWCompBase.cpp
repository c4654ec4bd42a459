/*
 * Parses integers and click positions strictly, counts UTF-8 code points, and builds the "control"
 * element that standard controls answer a callback with. A control calls NewAsyncTag for the
 * element with its id, type and common properties, then adds its new markup or value as a child.
 * The parsers write their results only on success.
 */
#include "platform/web/IWCompBase.h"

#include "platform/rtl/Classes.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

bool ParsePostedInt(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& value) {
    std::size_t i = 0;
    // A lone "-" leaves no digits after the sign and is refused by the check below.
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) i = 1;
    // 18 digits always fit in 64 bits; longer numbers are out of any range.
    if (i == s.size() || s.size() - i > 18) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    // The sign is applied before the range check, so lo and hi compare with the final number; "-0"
    // becomes 0 and passes a lower bound of 0.
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

bool ParseClickPosition(std::string_view s, int& x, int& y) {
    const std::size_t sep = s.find_first_of(",;");
    if (sep == std::string_view::npos) return false;
    // Both parts are parsed into locals first, so x and y stay untouched if either fails. "12,7"
    // gives 12 and 7; in "1,2,3" the second part is "2,3" and is refused.
    std::int64_t px = 0, py = 0;
    if (!ParsePostedInt(s.substr(0, sep), 0, kMaxPostedCoordinate, px) ||
        !ParsePostedInt(s.substr(sep + 1), 0, kMaxPostedCoordinate, py))
        return false;
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    return true;
}

// Counts the bytes that are not continuation bytes (binary 10xxxxxx): "é" is C3 A9, and only C3
// counts. The text is not checked for being valid UTF-8.
std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

TIWStdControl::TIWStdControl() = default;

std::unique_ptr<TIWXMLTag> TIWStdControl::NewAsyncTag(TIWBaseHTMLComponentContext& AContext, std::string_view type,
                                                      TIWAsyncCommonProps props) const {
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", HTMLName());
    tag->AddStringParam("type", type);
    RenderAsyncCommonProperties(AContext, *tag, props);
    return tag;
}

// The CDATA section carries the markup through the XML as plain character data, so its tags do not
// become elements of the reply.
void TIWStdControl::AddAsyncHTML(TIWXMLTag& tag, const std::string& innerHTML) {
    tag.Contents().AddTag("html")->Contents().AddText(CData(innerHTML));
}

void TIWStdControl::AddAsyncValue(TIWXMLTag& tag, const std::string& value) {
    tag.Contents().AddTag("value")->Contents().AddText(CData(value));
}

std::string TIWStdControl::FontStyle(TIWBaseHTMLComponentContext& AContext) const {
    return Font().FontToStringStyle(AContext.Browser());
}

}  // namespace qor
