#pragma once
// Helpers of the standard-control tests: pieces of rendered pages and
// replies, and the reverse of HTML escaping as a browser applies it.
#include <string>
#include <string_view>

namespace qor::test {

// Whether `text` contains `part`.
inline bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Decodes the entities our escaping writes (&amp; &lt; &gt; &quot; &#39;).
inline std::string HTMLUnescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        static const std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&#x27;", '\''}};
        bool done = false;
        for (const auto& [e, c] : kEntities)
            if (s.substr(i, e.size()) == e) {
                out += c;
                i += e.size() - 1;
                done = true;
                break;
            }
        if (!done) out += '&';
    }
    return out;
}

// The start tag whose id attribute is `id` ("" when none).
inline std::string StartTagWithId(const std::string& html, std::string_view id) {
    const std::string needle = "id=\"" + std::string(id) + "\"";
    const std::size_t at = html.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t open = html.rfind('<', at);
    const std::size_t close = html.find('>', at);
    return html.substr(open, close - open + 1);
}

// The text between the start tag with that id and the next "</".
inline std::string ContentOfId(const std::string& html, std::string_view id) {
    const std::string needle = "id=\"" + std::string(id) + "\"";
    const std::size_t at = html.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t start = html.find('>', at) + 1;
    return html.substr(start, html.find("</", start) - start);
}

// The value of attribute `name` in a start tag, unescaped.
inline std::string AttrOf(const std::string& startTag, std::string_view name) {
    const std::string needle = " " + std::string(name) + "=\"";
    const std::size_t at = startTag.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t start = at + needle.size();
    return HTMLUnescape(std::string_view(startTag).substr(start, startTag.find('"', start) - start));
}

// The "control" element of a reply for that id ("" when none).
inline std::string ControlOf(const std::string& xml, std::string_view id) {
    const std::string needle = "<control id=\"" + std::string(id) + "\"";
    const std::size_t at = xml.find(needle);
    if (at == std::string::npos) return {};
    return xml.substr(at, xml.find("</control>", at) + 10 - at);
}

// The CDATA text of the first child element `name` of an element.
inline std::string ChildCData(const std::string& element, std::string_view name) {
    const std::string open = "<" + std::string(name) + "><![CDATA[";
    const std::size_t at = element.find(open);
    if (at == std::string::npos) return {};
    const std::size_t start = at + open.size();
    return element.substr(start, element.find("]]></" + std::string(name) + ">", start) - start);
}

}  // namespace qor::test
