/*
 * Passes the text through a temporary file to a separate Python process and reads the verdict from
 * its exit status, so a parse error and a different root tag both give false.
 */
#pragma once
// Well-formedness of a reply, judged by Python's XML parser.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qor::test {

inline bool ParsesAsXML(const std::string& text, const std::string& rootName = "response") {
    char path[] = "/tmp/qor-xml-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    // Only the unique name is needed; the stream below reopens by path.
    close(fd);
    std::ofstream(path, std::ios::binary) << text;
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
        "sys.exit(0 if E.parse(sys.argv[1]).getroot().tag == sys.argv[2] else 1)\" " +
        std::string(path) + " " + rootName + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    std::filesystem::remove(path);
    return rc == 0;
}

}  // namespace qor::test
