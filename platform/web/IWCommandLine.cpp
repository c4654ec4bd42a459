/*
 * Reads the options of a program that serves itself, and words its help text and the URL shown for
 * it. The parser walks argv once, checks each value before storing it, and returns a message at
 * the first option it refuses; what earlier options stored stays in the output. Host values are
 * checked with inet_pton, and ServingURL reads them the same way to tell IPv4, IPv6 and the
 * any-address apart.
 */
#include "platform/web/IWCommandLine.h"

#include <arpa/inet.h>

#include <algorithm>
#include <filesystem>

namespace qor {

namespace {

// Digits alone: strtol would take a sign, leading blanks and an empty text.
bool ReadPort(std::string_view text, int& port) {
    // Five digits reach 99999 at most, so the sum below cannot overflow an int. Leading zeros
    // count as digits: "00080" is port 80, "000080" is refused.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    // Written only once the whole text has passed, so a refused value leaves the port as it was.
    port = value;
    return true;
}

// A numeric address the server can bind, as inet_pton reads it: no name
// (nothing is looked up before the start).
bool IsAddress(const std::string& text) {
    // Sixteen bytes hold an IPv6 address, the longer of the two; only the success of the reading
    // matters here.
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

}  // namespace

std::string ServingURL(const std::string& host, int port) {
    unsigned char bytes[16] = {};
    static constexpr unsigned char kAny[16] = {};
    // An IPv4 address fills just the first four bytes, which is why the comparison below covers 4
    // bytes for it and 16 for IPv6.
    const bool v4 = inet_pton(AF_INET, host.c_str(), bytes) == 1;
    const bool v6 = !v4 && inet_pton(AF_INET6, host.c_str(), bytes) == 1;
    // No browser opens the any-address as typed; this machine is one of
    // the addresses it stands for.
    std::string shown = (v4 && std::equal(bytes, bytes + 4, kAny)) || (v6 && std::equal(bytes, bytes + 16, kAny))
                            ? std::string("localhost")
                        : v6 ? "[" + host + "]"
                             : host;
    return "http://" + shown + ":" + std::to_string(port) + "/";
}

std::string ParseStandaloneOptions(int argc, const char* const* argv, TStandaloneOptions& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            // Parsing goes on after this, so a bad option later on the line is still reported.
            out.help = true;
            continue;
        }
        if (option == "--quiet") {
            out.quiet = true;
            continue;
        }
        if (option != "--port" && option != "--host" && option != "--files-dir")
            return "unknown option: " + std::string(option);
        if (i + 1 >= argc) return std::string(option) + " needs a value";
        // Takes the next argument whatever it looks like: "--port --quiet" reads "--quiet" as the
        // port and refuses it. Moving i also keeps the loop from reading the value as an option.
        const std::string value = argv[++i];
        if (option == "--port") {
            if (!ReadPort(value, out.port))
                return "--port: invalid port: \"" + value + "\" (a number from 0 to 65535, 0 for any free port)";
        } else if (option == "--host") {
            if (value.empty()) return "--host needs an address";
            if (!IsAddress(value))
                return "--host: not an address: \"" + value + "\" (an IPv4 or IPv6 address, such as 127.0.0.1 or ::1)";
            out.host = value;
        } else {
            // With an error code these filesystem calls report a failure through it instead of
            // throwing, so it comes back as a message like the others.
            std::error_code ec;
            if (value.empty() || !std::filesystem::is_directory(value, ec))
                return "--files-dir: no such folder: \"" + value + "\"";
            // A folder that cannot be listed would answer every request with 404.
            const std::filesystem::directory_iterator listing(value, ec);
            if (ec) return "--files-dir: cannot read the folder \"" + value + "\": " + ec.message();
            out.filesDir = value;
        }
    }
    return {};
}

std::string StandaloneUsage(std::string_view program, int defaultPort) {
    std::string usage = "usage: " + std::string(program) + " [options]\n";
    usage += "  --port N         the port to serve on (default " + std::to_string(defaultPort) +
             "; 0 picks a free one, printed at start)\n";
    usage +=
        "  --host ADDRESS   the address to listen on (default 0.0.0.0, every address; 127.0.0.1: this machine only)\n"
        "  --files-dir DIR  the folder served under /files/ (default: Files beside the program)\n"
        "  --quiet          no request lines in the log (errors and closed connections still)\n"
        "  --help           this text\n";
    return usage;
}

}  // namespace qor
