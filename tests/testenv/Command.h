#pragma once
// Running an outside program from a test and reading what it printed.
#include <cstdio>
#include <string>

namespace qor::test {

// Runs a shell command; answers its standard output (append " 2>&1" for
// the errors too) and puts its exit status in rc (-1 when it did not start).
inline std::string RunCommand(const std::string& cmd, int& rc) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        rc = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    rc = pclose(p);
    return out;
}

inline std::string RunCommand(const std::string& cmd) {
    int rc = 0;
    return RunCommand(cmd, rc);
}

// The command's output and error messages together.
inline std::string RunWithErrors(const std::string& cmd) { return RunCommand(cmd + " 2>&1"); }

// LibreOffice as a shell command, for a test: soffice with the profile that
// -env:UserInstallation names made ready to start in (tests/tools/soffice).
inline std::string Soffice() { return std::string("'") + QOR_SOURCE_DIR + "/tests/tools/soffice'"; }

}  // namespace qor::test
