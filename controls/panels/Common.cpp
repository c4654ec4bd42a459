/*
 * Carries text between the page and the server without letting it be mistaken for the separators
 * of a panel's hidden-input state, and writes the page pieces that panel controls share. The
 * client function and EncodePanelValue escape the same characters and DecodePanelValue undoes
 * either one, so the two character sets must change together. The remaining functions build
 * markup, style or script text from their arguments and keep no state of their own.
 */
#include "controls/panels/Common.h"

#include <cctype>

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

void AddPanelEncodeScript(TIWPageContext& AContext) {
    AContext.AddToJavaScriptOnce(
        "function QorPanelEnc(s) {\n"
        "  return String(s === undefined || s === null ? '' : s).replace(/[%^|~,;\\r\\n]/g, function (ch) {\n"
        "    var h = ch.charCodeAt(0).toString(16).toUpperCase();\n"
        "    return '%' + (h.length < 2 ? '0' + h : h);\n"
        "  });\n"
        "}");
}

void AddPanelKeyboardSupport(TIWPageContext& AContext) {
    AContext.AddToJavaScriptOnce(
        "function QorPanelKeyPress(e) {\n"
        "  e = e || window.event;\n"
        "  var k = e.key;\n"
        "  if (k != 'Enter' && k != ' ' && k != 'Spacebar') return false;\n"
        "  if (e.preventDefault) e.preventDefault();\n"
        "  return true;\n"
        "}");
    // A blue ring just outside the element, clear of its text, and a white
    // one around it: seen beside light and dark looks alike.
    static constexpr std::string_view kStyle =
        "<style id=\"qorPanelKeyStyle\">.qorPanelKey:focus-visible { outline: 2px solid #1A5FB4; outline-offset: 1px;"
        " box-shadow: 0 0 0 5px #FFFFFF; }</style>\n";
    // The header is a plain string, so searching it for the whole rule keeps a second control on
    // the page from adding the style again.
    std::string& head = AContext.ExtraHeader();
    if (head.find(kStyle) == std::string::npos) head += kStyle;
}

std::string PanelKeyAttributes(std::string_view call, std::string_view ownClasses) {
    std::string s = " tabindex=\"0\" role=\"button\" class=\"";
    if (!ownClasses.empty()) {
        AppendQuotedAttr(s, ownClasses);
        s += ' ';
    }
    s += kPanelKeyClass;
    s += "\" onkeydown=\"";
    std::string handler(kPanelKeyTest);
    handler += call;
    AppendQuotedAttr(s, handler);
    s += '"';
    return s;
}

// Text never holds U+0000 and the page script never writes it: a state
// holding one is refused like any other malformed state.
bool DecodePanelValue(std::string_view encoded, std::string& out) {
    // A value refused for its zero character has already been written to out, so a caller must not
    // use out after false.
    return URLDecode(encoded, out, false) && out.find('\0') == std::string::npos;
}

std::string EncodePanelValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '%' || c == '^' || c == '|' || c == '~' || c == ',' || c == ';' || c == '\r' || c == '\n') {
            out += '%';
            // Each escaped character is a single byte below 0x80, so two digits are enough: a
            // comma, 0x2C, becomes %2C. The bytes of multi-byte UTF-8 text pass through as they
            // are.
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

std::string CssFontNames(std::string_view names) {
    std::string out;
    for (const char c : names)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == ',' || c == '_') out += c;
    return out;
}

std::string InstanceScript(std::string_view tmpl, std::string_view htmlName) {
    std::string out;
    out.reserve(tmpl.size() + tmpl.size() / 8);
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        const char c = tmpl[i];
        // Only these two characters are matched, whatever follows them: with the name LIST1,
        // $NScroll becomes LIST1Scroll. Other placeholders such as $AS stay for the caller to fill
        // in.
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
