// The standalone server's command line: what it takes, what it refuses and
// says why, and the help text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/IWCommandLine.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

std::string Parse(std::vector<std::string> args, TStandaloneOptions& out) {
    args.insert(args.begin(), "server");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return ParseStandaloneOptions(static_cast<int>(argv.size()), argv.data(), out);
}

TEST(CommandLineTest, OptionsTaken) {
    const test::ScratchFolder dir;
    TStandaloneOptions o;
    EXPECT_EQ(Parse({}, o), "");
    EXPECT_EQ(o.port, -1);
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_FALSE(o.help);
    EXPECT_EQ(Parse({"--port", "0", "--host", "::1", "--files-dir", dir.Path(), "--quiet"}, o), "");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.host, "::1");
    EXPECT_EQ(o.filesDir, dir.Path());
    EXPECT_TRUE(o.quiet);
    for (const char* port : {"1", "8888", "65535", "08080"}) {
        TStandaloneOptions p;
        EXPECT_EQ(Parse({"--port", port}, p), "") << port;
        EXPECT_EQ(p.port, std::stoi(port));
    }
    for (const char* help : {"--help", "-h"}) {
        TStandaloneOptions h;
        EXPECT_EQ(Parse({"--port", "1", help}, h), "");
        EXPECT_TRUE(h.help);
    }
}

TEST(CommandLineTest, RefusedWithTheReason) {
    const test::ScratchFolder dir;
    const std::string file = dir.Write("plain.txt", "x");
    struct Case {
        std::vector<std::string> args;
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

TEST(CommandLineTest, UsageHasALinePerOption) {
    const std::string usage = StandaloneUsage("prog", 8888);
    EXPECT_THAT(usage, ::testing::StartsWith("usage: prog [options]\n"));
    for (const char* option :
         {"\n  --port N ", "\n  --host ADDRESS ", "\n  --files-dir DIR ", "\n  --quiet ", "\n  --help "})
        EXPECT_THAT(usage, ::testing::HasSubstr(option));
    EXPECT_THAT(usage, ::testing::HasSubstr("default 8888"));
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace qor
