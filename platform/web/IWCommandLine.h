#pragma once
// The command line of a program that serves itself (RunStandalone's).
#include <string>
#include <string_view>

namespace qor {

struct TStandaloneOptions {
    // The address to listen on; every address by default.
    std::string host = "0.0.0.0";
    // -1: the controller's port; 0: a free one, printed at start.
    int port = -1;
    // The folder served under /files/; empty: Files beside the program.
    std::string filesDir;
    bool quiet = false;
    bool help = false;
};

// Reads argv[1..argc) into `out`. Answers an empty text, or what is wrong
// with the first option refused, naming it: an unknown option, a missing
// value, a port that is not 0..65535 written in digits alone (no sign, blank
// or empty text), a host that is not a numeric IPv4 or IPv6 address, a files
// folder that is not an existing folder or cannot be read (a relative one is
// read from the working folder).
// tools/demo-options checks the same before ./run-demo builds anything.
std::string ParseStandaloneOptions(int argc, const char* const* argv, TStandaloneOptions& out);

// The address the start line prints for a server listening on host and
// port, as a browser opens it typed: every address (0.0.0.0, ::) is reached
// as localhost, an IPv6 address goes in brackets.
std::string ServingURL(const std::string& host, int port);

// The options, one line each, as --help prints them.
std::string StandaloneUsage(std::string_view program, int defaultPort);

}  // namespace qor
