// Whole pages byte for byte against stored copies, so that work on the
// speed of rendering cannot change what a browser receives. After a wanted
// change of the markup, QOR_UPDATE_GOLDEN=1 writes the copies afresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testenv/Golden.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/app/TestForms.h"
#include "tests/platform/web/stdapp/StdForms.h"

namespace qor::test {
namespace {

std::string GoldenPath(const std::string& name) {
    return std::string(QOR_SOURCE_DIR) + "/tests/platform/web/golden/" + name + ".html";
}

void ExpectStored(const std::string& name, const std::string& page) { test::ExpectGolden(GoldenPath(name), page); }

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
        ExpectStored(c.name, c.render(app));
    }
}

}  // namespace
}  // namespace qor::test
