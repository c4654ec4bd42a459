/*
 * Masks the random cache names in markup, then either stores the result as the new copy or
 * compares it with the stored one and reports the first difference.
 */
#include "Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace qor::test {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where two texts first differ, with a little of each around it.
std::string FirstDifference(const std::string& want, const std::string& got) {
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    // Shows up to 60 bytes before the difference. The start never exceeds either length, so substr
    // works even when one text is the beginning of the other.
    const std::size_t from = i < 60 ? 0 : i - 60;
    return "at byte " + std::to_string(i) + "\n  want: ..." + want.substr(from, 120) + "\n  got:  ..." +
           got.substr(from, 120);
}

std::string WithoutCacheNames(const std::string& html) {
    static const std::regex kCacheName("/cache/[A-Za-z0-9_.-]+");
    return std::regex_replace(html, kCacheName, "/cache/*");
}

}  // namespace

void ExpectGolden(const std::string& path, const std::string& markup) {
    const std::string html = WithoutCacheNames(markup);
    if (const char* update = std::getenv("QOR_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << html;
        return;
    }
    const std::string want = ReadFile(path);
    // ReadFile gives an empty string for a file it cannot open, so absent and empty copies both
    // stop here.
    ASSERT_FALSE(want.empty()) << path << " is missing";
    EXPECT_TRUE(want == html) << path << " differs " << FirstDifference(want, html);
}

}  // namespace qor::test
