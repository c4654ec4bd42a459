#pragma once
// Helpers of the menu tests: a page with menus, pieces of rendered markup,
// and outside checks by node (scripts) and Python's XML parser (replies).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "tests/testenv/Command.h"

namespace qor::test {

// Writes text to a new temporary file; removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& text, const char* suffix = "") {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-menu-XXXXXX").string() + suffix;
        const int fd = mkstemps(tmpl.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
        if (fd >= 0) close(fd);
        path_ = tmpl;
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};


// Runs a script under node; answers what it printed ("<rc=N>" on failure).
inline std::string RunNode(const std::string& script) {
    TempFile f(script, ".js");
    int rc = 0;
    std::string out = RunCommand("node " + f.Path() + " 2>&1", rc);
    return rc == 0 ? out : "<rc=" + std::to_string(rc) + ">" + out;
}

// True when node accepts the script's syntax.
inline bool NodeAccepts(const std::string& script) {
    TempFile f(script, ".js");
    int rc = 0;
    RunCommand("node --check " + f.Path() + " 2>&1", rc);
    return rc == 0;
}

// Parses an asynchronous reply with Python's XML parser and answers the
// text of its "execute" element; "<invalid>" when it does not parse.
inline std::string ExecuteTextOf(const std::string& reply) {
    TempFile f(reply, ".xml");
    int rc = 0;
    std::string out = RunCommand(
        "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "assert r.tag == 'response'; sys.stdout.write(r.find('execute').text or '')\" " +
            f.Path() + " 2>/dev/null",
        rc);
    return rc == 0 ? out : "<invalid>";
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

// The value of attribute `name` in a start tag, as written.
inline std::string AttrOf(const std::string& startTag, std::string_view name) {
    const std::string needle = " " + std::string(name) + "=\"";
    const std::size_t at = startTag.find(needle);
    if (at == std::string::npos) return {};
    const std::size_t start = at + needle.size();
    return startTag.substr(start, startTag.find('"', start) - start);
}

// Number of times `needle` occurs in `text`.
inline int CountOf(std::string_view text, std::string_view needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
    return n;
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
    std::string harness = "var calls = [];\n"
                          "var numMenus = 14;\n"
                          "var document = { getElementById: function () { return { value: '' }; } };\n";
    for (const char* fn : {"getBrowser", "setProperties", "startMenuBar", "menuLabel", "menuLabelBlank", "endMenuBar",
                           "startMenu", "menuItem", "subMenuLabel", "menuSpacer", "endMenu", "changeObjectVisibility",
                           "p_getBrowser", "p_setProperties", "startPopupMenuBar", "popupMenuLabel", "endPopupMenuBar",
                           "p_startMenu", "p_menuItem", "p_subMenuLabel", "p_menuSpacer", "p_endMenu"}) {
        harness += "function " + std::string(fn) + "() { var a = Array.prototype.slice.call(arguments); ";
        harness += "calls.push('" + std::string(fn) + "' + JSON.stringify(a.filter(function (x) { ";
        harness += "return typeof x !== 'object' || x === null; }))); }\n";
    }
    harness += script;
    harness += "\nprocess.stdout.write(calls.join('\\n'));\n";
    return RunNode(harness);
}

}  // namespace qor::test
