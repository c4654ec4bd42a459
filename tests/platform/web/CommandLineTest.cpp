// The standalone server's command line: what it takes, what it refuses and
// says why, and the help text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/web/IWCommandLine.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

// Returns the parser's answer: an empty string when the line is taken, else the reason for
// refusal. The program name goes in first, because argv[0] is not an option. The pointers are
// collected only after that insertion, since inserting moves the strings; args is a copy that
// lives until the parser returns.
std::string Parse(std::vector<std::string> args, TStandaloneOptions& out) {
    args.insert(args.begin(), "server");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return ParseStandaloneOptions(static_cast<int>(argv.size()), argv.data(), out);
}

// Numeric addresses only, as the server binds them: names are not looked up.
struct HostCase {
    const char* host;
    bool taken;
};
constexpr HostCase kHosts[] = {
    {"127.0.0.1", true},
    {"0.0.0.0", true},
    {"255.255.255.255", true},
    {"::1", true},
    {"::", true},
    {"fe80::1", true},
    {"2001:DB8:0:0:0:0:0:1", true},
    {"1:2:3:4:5:6:7::", true},
    {"::ffff:10.0.0.1", true},
    {"1:2:3:4:5:6:1.2.3.4", true},
    {"notanaddress", false},
    {"localhost", false},
    {"999.1.1.1", false},
    {"256.0.0.1", false},
    {"1.2.3", false},
    {"1.2.3.4.5", false},
    {"01.2.3.4", false},
    {" 127.0.0.1", false},
    {"127.0.0.1 ", false},
    {"1::2::3", false},
    {":::", false},
    {":1::2", false},
    {"1::2:", false},
    {"12345::", false},
    {"1:2:3:4:5:6:7", false},
    {"1:2:3:4:5:6:7:8:9", false},
    {"1:2:3:4:5:6:7:8::", false},
    {"::1.2.3", false},
    {"::ffff:1.2.3.04", false},
    {"1:2:3:4:5:6:7:1.2.3.4", false},
    {"[::1]", false},
    {"fe80::1%lo", false},
};

// Runs tools/demo-options, ./run-demo's check, as "prog": its exit status,
// and what it printed (refusals on standard error).
std::string ShellCheck(const std::vector<std::string>& args, int& status) {
    // Inside single quotes the shell leaves every character as it is except the quote itself,
    // which has to close the string, appear escaped and open it again: a'b becomes 'a'\''b'. Empty
    // text becomes '' and so stays an argument of its own.
    const auto quoted = [](const std::string& text) {
        std::string q = "'";
        for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    // The first word after the script of bash -c becomes $0, here the path of the file to source;
    // the words after it become "$@". The arguments under test therefore reach demo_options one by
    // one, with their blanks kept.
    std::string cmd =
        "bash -c '. \"$0\"; demo_options prog \"$@\"' " + quoted(std::string(QOR_SOURCE_DIR) + "/tools/demo-options");
    for (const std::string& a : args) cmd += " " + quoted(a);
    int rc = 0;
    // Standard error is joined to the output, so the caller compares one text whether the check
    // refused or printed help.
    std::string out = test::RunCommand(cmd + " 2>&1", rc);
    // The raw wait status is not the exit code. An end other than a normal exit gives -1, which
    // equals neither of the codes the test expects, 0 and 2.
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

TEST(CommandLineTest, OptionsTaken) {
    const test::ScratchFolder dir;
    TStandaloneOptions o;
    // An empty command line is valid and shows the defaults. Port -1 means that none was given,
    // which keeps it apart from 0, a value that may be asked for.
    EXPECT_EQ(Parse({}, o), "");
    EXPECT_EQ(o.port, -1);
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_FALSE(o.help);
    EXPECT_EQ(Parse({"--port", "0", "--host", "::1", "--files-dir", dir.Path(), "--quiet"}, o), "");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.host, "::1");
    EXPECT_EQ(o.filesDir, dir.Path());
    EXPECT_TRUE(o.quiet);
    // A leading zero does not make the number octal: "08080" is read as 8080, as std::stoi does in
    // base ten.
    for (const char* port : {"1", "8888", "65535", "08080"}) {
        TStandaloneOptions p;
        EXPECT_EQ(Parse({"--port", port}, p), "") << port;
        EXPECT_EQ(p.port, std::stoi(port));
    }
    // Asking for help is no error: the parser returns an empty string and sets the flag, also when
    // other options came before.
    for (const char* help : {"--help", "-h"}) {
        TStandaloneOptions h;
        EXPECT_EQ(Parse({"--port", "1", help}, h), "");
        EXPECT_TRUE(h.help);
    }
}

// Each line must be refused, and the text must name the option or the value at fault. The last row
// shows that --help does not end the parsing: the unknown option after it is still found.
TEST(CommandLineTest, RefusedWithTheReason) {
    const test::ScratchFolder dir;
    const std::string file = dir.Write("plain.txt", "x");
    struct Case {
        std::vector<std::string> args;
        // Looked for anywhere in the answer, so a row may give just the part that matters to it.
        const char* says;
    } cases[] = {
        {{"--port", ""}, "invalid port: \"\""},
        {{"--port", "abc"}, "invalid port: \"abc\""},
        {{"--port", " 80"}, "invalid port: \" 80\""},
        {{"--port", "80 "}, "invalid port"},
        {{"--port", "+80"}, "invalid port"},
        {{"--port", "-1"}, "invalid port"},
        {{"--port", "65536"}, "invalid port"},
        {{"--port", "123456"}, "invalid port"},
        {{"--port", "0x50"}, "invalid port"},
        {{"--port"}, "--port needs a value"},
        {{"--files-dir", dir.File("missing")}, "--files-dir: no such folder"},
        {{"--files-dir", file}, "--files-dir: no such folder"},
        {{"--files-dir", ""}, "--files-dir: no such folder"},
        {{"--host", ""}, "--host needs an address"},
        {{"--bogus"}, "unknown option: --bogus"},
        {{"8888"}, "unknown option: 8888"},
        {{"--help", "--bogus"}, "unknown option: --bogus"},
    };
    for (const Case& c : cases) {
        TStandaloneOptions o;
        EXPECT_THAT(Parse(c.args, o), ::testing::HasSubstr(c.says)) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLineTest, HostsAndFilesFoldersTakenOrRefusedWithTheOptionNamed) {
    for (const HostCase& c : kHosts) {
        // Fresh options for each host, so that the default checked after a refusal is not left
        // over from an earlier row.
        TStandaloneOptions o;
        const std::string error = Parse({"--host", c.host}, o);
        if (c.taken) {
            EXPECT_EQ(error, "") << c.host;
            // The address is kept as it was typed; 2001:DB8:0:0:0:0:0:1 is neither shortened nor
            // put in lower case.
            EXPECT_EQ(o.host, c.host);
        } else {
            EXPECT_EQ(error, "--host: not an address: \"" + std::string(c.host) +
                                 "\" (an IPv4 or IPv6 address, such as 127.0.0.1 or ::1)");
            // A refused address is not stored: the default host is still there.
            EXPECT_EQ(o.host, "0.0.0.0") << c.host;
        }
    }
    const test::ScratchFolder dir;
    const std::string file = dir.Write("plain.txt", "x");
    std::filesystem::create_directory(dir.File("closed"));
    // With no permissions at all the folder exists but cannot be read, which must give a different
    // message from a missing one.
    std::filesystem::permissions(dir.File("closed"), std::filesystem::perms::none);
    struct Case {
        std::string folder;
        const char* says;  // empty: taken
    };
    // A plain file and an empty name get the same answer as a missing folder. A trailing slash is
    // accepted and stays in the stored path.
    std::vector<Case> cases = {
        {dir.Path(), ""},
        {dir.Path() + "/", ""},
        {dir.File("missing"), "--files-dir: no such folder"},
        {file, "--files-dir: no such folder"},
        {"", "--files-dir: no such folder"},
    };
    // The superuser reads any folder.
    if (::geteuid() != 0) cases.push_back({dir.File("closed"), "--files-dir: cannot read the folder"});
    for (const Case& c : cases) {
        TStandaloneOptions o;
        const std::string error = Parse({"--files-dir", c.folder}, o);
        if (*c.says) {
            EXPECT_THAT(error, ::testing::StartsWith(c.says)) << c.folder;
            // As with the host, a refused folder leaves the option at its default, here empty.
            EXPECT_EQ(o.filesDir, "");
        } else {
            EXPECT_EQ(error, "") << c.folder;
            EXPECT_EQ(o.filesDir, c.folder);
        }
    }
    // Gives the owner access again before the scratch folder's object goes out of scope.
    std::filesystem::permissions(dir.File("closed"), std::filesystem::perms::owner_all);
}

// ./run-demo refuses options in the shell before it builds the program; its
// check answers as the program's parser does, refusal for refusal.
// The start line's address opens in a browser as typed: the any-address of
// either family as localhost, an IPv6 address in brackets.
TEST(CommandLineTest, TheServingURLIsOneABrowserOpens) {
    struct Case {
        const char* host;
        int port;
        const char* url;
    };
    // The any-address is recognised by its value and not by its spelling: "::", "::0" and eight
    // zero groups all become localhost. The port is written even when it is 80, the default for
    // http.
    const Case cases[] = {
        {"0.0.0.0", 8888, "http://localhost:8888/"},   {"::", 8888, "http://localhost:8888/"},
        {"::0", 80, "http://localhost:80/"},           {"0:0:0:0:0:0:0:0", 8080, "http://localhost:8080/"},
        {"127.0.0.1", 8888, "http://127.0.0.1:8888/"}, {"192.168.1.20", 1, "http://192.168.1.20:1/"},
        {"::1", 8888, "http://[::1]:8888/"},           {"fe80::1", 65535, "http://[fe80::1]:65535/"},
    };
    for (const Case& c : cases) EXPECT_EQ(ServingURL(c.host, c.port), c.url) << c.host;
}

// The parser's answer serves as the expected result, so no row says whether it is taken. A rule
// changed on one side alone fails here for the lines that it touches.
TEST(CommandLineTest, RunDemosShellCheckAgreesWithTheParser) {
    const test::ScratchFolder dir;
    const std::string file = dir.Write("plain.txt", "x");
    std::vector<std::vector<std::string>> lines = {
        {},
        {"--port", "0", "--host", "::1", "--files-dir", dir.Path(), "--quiet"},
        {"--port", "65535"},
        {"--port", "08080"},
        {"--port", ""},
        {"--port", "8x"},
        {"--port", " 80"},
        {"--port", "+80"},
        {"--port", "-1"},
        {"--port", "65536"},
        {"--port", "123456"},
        {"--port", "0x50"},
        {"--port"},
        {"--host"},
        {"--host", ""},
        {"--files-dir"},
        {"--files-dir", ""},
        {"--files-dir", dir.File("missing")},
        {"--files-dir", file},
        {"--bogus"},
        {"8888"},
        {"--port=8888"},
        {"--help", "--bogus"},
        {"--quiet", "--port", "1", "--port", "x"},
    };
    // Adds a --host line for every address in the table, taken and refused alike.
    for (const HostCase& c : kHosts) lines.push_back({"--host", c.host});
    for (const auto& args : lines) {
        SCOPED_TRACE(::testing::PrintToString(args));
        TStandaloneOptions o;
        const std::string error = Parse(args, o);
        int status = 0;
        const std::string said = ShellCheck(args, status);
        // A line that is taken must leave the shell check silent, with exit status 0.
        if (error.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(said, "");
        } else {
            // A refusal exits with 2 and prints the parser's reason word for word, between the
            // program name and a pointer to the help.
            EXPECT_EQ(status, 2);
            EXPECT_EQ(said, "prog: " + error + "\nRun prog --help for the options.\n");
        }
    }
    // Help has its own loop because the parser accepts it with an empty answer, yet the shell
    // prints the usage text. That text must equal StandaloneUsage exactly, so the two copies
    // cannot drift apart.
    for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"--port", "1", "-h"}}) {
        int status = 0;
        EXPECT_EQ(ShellCheck(help, status), StandaloneUsage("prog", 8888));
        EXPECT_EQ(status, 0);
    }
}

TEST(CommandLineTest, UsageHasALinePerOption) {
    const std::string usage = StandaloneUsage("prog", 8888);
    EXPECT_THAT(usage, ::testing::StartsWith("usage: prog [options]\n"));
    // The newline and two blanks in front tie each option to the start of an indented line, and
    // the blank behind it ends the name, so a mention in running text does not count.
    for (const char* option :
         {"\n  --port N ", "\n  --host ADDRESS ", "\n  --files-dir DIR ", "\n  --quiet ", "\n  --help "})
        EXPECT_THAT(usage, ::testing::HasSubstr(option));
    EXPECT_THAT(usage, ::testing::HasSubstr("default 8888"));
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace qor
