// The HTML controls and form fill pages: the preset list shows the presets
// as text, both pages open in a session and their scripts parse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/AFF.h"
#include "demo/HTMLControls.h"
#include "demo/LeftFrame.h"
#include "demo/Units.h"
#include "testenv/TestApp.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

// The cases fix the conversion: ";" becomes ", ", "#" starts a new list item, and markup
// characters are escaped while quotes stay. Each line brings its own line break, so a "#" at the
// end of the last line leaves an item holding just that break. An empty list still gives one empty
// item.
TEST(AFFPage, PresetListShowsThePresetsAsText) {
    struct Case {
        TStringList lines;
        const char* html;
    };
    const Case cases[] = {
        {{}, "<li></li>"},
        {{"a;b;1", "#c;d;2"}, "<li>a, b, 1\r\n</li><li>c, d, 2\r\n</li>"},
        {{"<b>x</b> & y;\"q\"#"}, "<li>&lt;b&gt;x&lt;/b&gt; &amp; y, \"q\"</li><li>\r\n</li>"},
    };
    for (const Case& c : cases) EXPECT_EQ(PresetListHTML(c.lines), c.html) << c.lines.Text();
}

TEST(FormPages, OpenFromTheirMenuItemsWithScriptsThatParse) {
    // Declared outside the loop, so it outlives the applications created in it.
    const TDemoUnitsScope units;
    struct Case {
        int item;
        const char* marker;
    };
    for (const Case& c : {Case{5, "id=\"QORHTMLRADIOGROUP1\""}, Case{20, "id=\"AFF1dd\""}}) {
        test::TestApp app;
        TIWAppFormClass page = DemoPageClass(c.item);
        ASSERT_TRUE(page) << c.item;
        app.InSession([&] { SwitchDemoPage(app.Session(), page); });
        const std::string html = app.RenderPage();
        EXPECT_THAT(html, ::testing::HasSubstr(c.marker)) << c.item;
        // Without this minimum the loop below would pass on a page that has no scripts at all.
        EXPECT_GE(test::ScriptsOf(html).size(), 2u) << c.item;
        for (const std::string& script : test::ScriptsOf(html))
            EXPECT_TRUE(test::NodeAccepts(script)) << c.item << ": " << script;
    }
}

}  // namespace
}  // namespace qor
