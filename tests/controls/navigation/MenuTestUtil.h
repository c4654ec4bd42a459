#pragma once
// Helpers of the menu tests: a page with menus, pieces of rendered markup,
// and outside checks by node (scripts) and Python's XML parser (replies).

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/web/CompTestUtil.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor::test {

// The value of attribute `name` in a start tag, as written.
inline std::string RawAttrOf(const std::string& startTag, std::string_view name) {
    const std::string needle = " " + std::string(name) + "=\"";
    const std::size_t at = startTag.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t start = at + needle.size();
    return startTag.substr(start, startTag.find('"', start) - start);
}

// The value attribute of the element with that id, as written.
inline std::string ValueOfId(const std::string& html, std::string_view id) {
    return RawAttrOf(StartTagWithId(html, id), "value");
}

// Number of times `needle` occurs in `text`.
inline int CountOf(std::string_view text, std::string_view needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The element ids that occur more than once in a page, in order.
inline std::vector<std::string> DuplicateIds(const std::string& html) {
    std::set<std::string> ids;
    std::vector<std::string> duplicates;
    const std::regex idAttr("\\sid=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), idAttr); it != std::sregex_iterator(); ++it)
        if (!ids.insert((*it)[1]).second) duplicates.push_back((*it)[1]);
    return duplicates;
}

// The text between "<script language=\"javascript\"><!--" and "//-->" of
// the first menu script block after `from`.
inline std::string MenuScript(const std::string& html, std::size_t from = 0) {
    const std::string open = "<script language=\"javascript\"><!--";
    const std::size_t at = html.find(open, from);
    if (at == std::string::npos) return {};
    const std::size_t start = at + open.size();
    return html.substr(start, html.find("//-->", start) - start);
}

// The contents of every <SCRIPT>...</SCRIPT> element in capitals (the
// menus' own; the page's script elements are in lower case), in order, each
// followed by a line break.
inline std::string ScriptElements(const std::string& html) {
    std::string out;
    for (std::size_t at = html.find("<SCRIPT>"); at != std::string::npos; at = html.find("<SCRIPT>", at)) {
        const std::size_t start = at + 8;
        const std::size_t close = html.find("</SCRIPT>", start);
        if (close == std::string::npos) break;
        out += html.substr(start, close - start);
        out += '\n';
        at = close;
    }
    return out;
}

// Runs the menu script text in node with every menu client function
// replaced by one that records its name and arguments; answers the calls
// as JSON lines, one per call ("<rc=N>..." when the script fails).
inline std::string RecordMenuCalls(const std::string& script) {
    std::string harness =
        "var calls = [];\n"
        "var numMenus = 14;\n"
        "var document = { getElementById: function () { return { value: '' }; } };\n";
    for (const char* fn : {"getBrowser",      "setProperties",   "startMenuBar",      "menuLabel",
                           "menuLabelBlank",  "endMenuBar",      "startMenu",         "menuItem",
                           "subMenuLabel",    "menuSpacer",      "endMenu",           "changeObjectVisibility",
                           "p_getBrowser",    "p_setProperties", "startPopupMenuBar", "popupMenuLabel",
                           "endPopupMenuBar", "p_startMenu",     "p_menuItem",        "p_subMenuLabel",
                           "p_menuSpacer",    "p_endMenu"}) {
        harness += "function " + std::string(fn) + "() { var a = Array.prototype.slice.call(arguments); ";
        harness += "calls.push('" + std::string(fn) + "' + JSON.stringify(a.filter(function (x) { ";
        harness += "return typeof x !== 'object' || x === null; }))); }\n";
    }
    harness += script;
    harness += "\nprocess.stdout.write(calls.join('\\n'));\n";
    return RunNode(harness);
}

}  // namespace qor::test
