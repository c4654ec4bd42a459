// Whole pages byte for byte against stored copies, so that work on the
// speed of rendering cannot change what a browser receives. After a wanted
// change of the markup, QOR_UPDATE_GOLDEN=1 writes the copies afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "testenv/TestApp.h"
#include "tests/platform/web/app/TestForms.h"
#include "tests/platform/web/stdapp/StdForms.h"

namespace qor::test {
namespace {

std::string GoldenPath(const std::string& name) {
    return std::string(QOR_SOURCE_DIR) + "/tests/platform/web/golden/" + name + ".html";
}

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
    const std::size_t from = i < 60 ? 0 : i - 60;
    return "at byte " + std::to_string(i) + "\n  want: ..." + want.substr(from, 120) + "\n  got:  ..." +
           got.substr(from, 120);
}

// Cache file names are random; the rest must match.
std::string WithoutCacheNames(const std::string& html) {
    static const std::regex kCacheName("/cache/[A-Za-z0-9_.-]+");
    return std::regex_replace(html, kCacheName, "/cache/*");
}

void ExpectGolden(const std::string& name, const std::string& page) {
    const std::string html = WithoutCacheNames(page);
    const std::string path = GoldenPath(name);
    if (const char* update = std::getenv("QOR_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << html;
        return;
    }
    const std::string want = ReadFile(path);
    ASSERT_FALSE(want.empty()) << path << " is missing";
    EXPECT_TRUE(want == html) << name << " differs " << FirstDifference(want, html);
}

TEST(PageGolden, PagesRenderExactlyAsStored) {
    struct Case {
        const char* name;
        std::function<std::string(TestApp&)> render;
    };
    const Case cases[] = {
        // Every standard control, a style sheet and a timer's script.
        {"std-controls",
         [](TestApp& app) {
             app.CreateForm<TStdForm>();
             return app.RenderPage();
         }},
        // Locks, a region with a child, hooked script events, the built-in click.
        {"framework",
         [](TestApp& app) {
             app.CreateForm<TTestForm>();
             return app.RenderPage();
         }},
        // The page after a submit whose handler failed (the alert rides
        // along) and after a callback changed a control.
        {"framework-after-error",
         [](TestApp& app) {
             app.CreateForm<TTestForm>();
             app.RenderPage();
             app.CallBack("VALUE1.DoAsyncChange");
             return app.Submit("BOOM", "", {{"VALUE1", "kept <b>&amp;</b>"}});
         }},
    };
    for (const Case& c : cases) {
        TestApp app;
        ExpectGolden(c.name, c.render(app));
    }
}

}  // namespace
}  // namespace qor::test
