/*
 * Carries typed text through the separator-delimited state of hidden inputs, and prepares script
 * text for single controls. The page function and EncodePanelValue escape the same eight
 * characters and DecodePanelValue reverses both, so the two lists must stay equal.
 */
#include "controls/panels/IWPanelsCommon.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

void AddPanelEncodeScript(TIWPageContext& AContext) {
    // The "^" must not come first inside the brackets, where it would negate the class. A line
    // feed gives "A", padded to "%0A" because decoding needs two digits.
    AContext.AddToJavaScriptOnce(
        "function QorPanelEnc(s) {\n"
        "  return String(s === undefined || s === null ? '' : s).replace(/[%^|~,;\\r\\n]/g, function (ch) {\n"
        "    var h = ch.charCodeAt(0).toString(16).toUpperCase();\n"
        "    return '%' + (h.length < 2 ? '0' + h : h);\n"
        "  });\n"
        "}");
}

bool DecodePanelValue(std::string_view encoded, std::string& out) { return URLDecode(encoded, out, false); }

std::string EncodePanelValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '%' || c == '^' || c == '|' || c == '~' || c == ',' || c == ';' || c == '\r' || c == '\n') {
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string JSQuoted(std::string_view s) {
    std::string out = "\"";
    AppendJSString(out, s);
    out += '"';
    return out;
}

std::string InstanceScript(std::string_view tmpl, std::string_view htmlName) {
    std::string out;
    out.reserve(tmpl.size() + tmpl.size() / 8);
    // A "$" not followed by "N" is copied as it is: "$N.x=$1" for a control named "A" gives
    // "A.x=$1".
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        const char c = tmpl[i];
        if (c == '$' && i + 1 < tmpl.size() && tmpl[i + 1] == 'N') {
            out += htmlName;
            ++i;
        } else if (c == '\n') {
            out += '\r';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace qor
