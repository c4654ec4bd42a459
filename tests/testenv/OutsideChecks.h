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
