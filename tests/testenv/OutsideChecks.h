#pragma once
// Checks by outside parties: node runs or checks scripts, Python's XML
// parser reads asynchronous replies; the script elements of a page.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor::test {
// Apart from any helper of the same name a test folder keeps.
inline namespace outside {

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

// A picture of a page as Python's HTML parser reads it: the IMG's (or
// image INPUT's) source and alternative text, entities decoded.
struct PictureTag {
    std::string src;
    std::string alt;
    bool hasAlt = false;
};

// Every IMG and image INPUT of some markup, in order; markup inside
// script elements is not read (as a browser does not).
inline std::vector<PictureTag> PicturesOf(const std::string& html) {
    static const char* const kLister =
        "import sys\n"
        "from html.parser import HTMLParser\n"
        "def flat(v):\n"
        "    return (v or '').replace('\\t', ' ').replace('\\n', ' ')\n"
        "class Lister(HTMLParser):\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        a = dict(attrs)\n"
        "        if tag == 'img' or (tag == 'input' and (a.get('type') or '').lower() == 'image'):\n"
        "            line = ('1' if 'alt' in a else '0') + '\\t' + flat(a.get('src')) + '\\t' + flat(a.get('alt'))\n"
        "            sys.stdout.buffer.write((line + '\\n').encode('utf-8'))\n"
        "    handle_startendtag = handle_starttag\n"
        "p = Lister(convert_charrefs=True)\n"
        "p.feed(open(sys.argv[1], encoding='utf-8', errors='replace').read())\n"
        "p.close()\n";
    TempFile lister(kLister, ".py");
    TempFile page(html, ".html");
    int rc = 0;
    const std::string out = RunCommand("/usr/bin/python3 " + lister.Path() + " " + page.Path() + " 2>&1", rc);
    std::vector<PictureTag> pictures;
    if (rc != 0) {
        pictures.push_back({"<parser failed> " + out, "", false});
        return pictures;
    }
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        pictures.push_back({line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1), line[0] == '1'});
    }
    return pictures;
}

// The bodies of every script element of a page.
inline std::vector<std::string> ScriptsOf(const std::string& html) {
    std::string lower = html;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> out;
    for (std::size_t at = lower.find("<script"); at != std::string::npos; at = lower.find("<script", at)) {
        const std::size_t body = lower.find('>', at) + 1;
        const std::size_t end = lower.find("</script", body);
        if (end == std::string::npos) break;
        out.push_back(html.substr(body, end - body));
        at = end;
    }
    return out;
}

}  // namespace outside
}  // namespace qor::test
