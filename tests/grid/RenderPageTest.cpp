// The grid test page rendered by the test session as a browser gets it: the
// pager of a 30-row grid, the nesting of the whole body, and the page's
// scripts as node reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/web/IWServerController.h"
#include "tests/grid/RenderTestUtil.h"
#include "tests/grid/renderapp/GridRenderForms.h"

namespace qor {
namespace {

using test::CountOf;

// The contents of every inline script element of a page, one after another.
std::string InlineScripts(const std::string& page) {
    std::string out;
    size_t at = 0;
    // Each pass continues from the closing tag of the element just read, so no element is
    // collected twice.
    while ((at = page.find("<script", at)) != std::string::npos) {
        const size_t body = page.find('>', at) + 1;
        const size_t end = page.find("</script>", body);
        // Twelve is the length of the compared prefix. Elements that begin with a src attribute
        // have no body to check and are skipped. The added newline keeps a trailing line comment
        // in one script from swallowing the start of the next.
        if (page.compare(at, 12, "<script src=") != 0) out += page.substr(body, end - body) + "\n";
        at = end;
    }
    return out;
}

class GridRenderPage : public ::testing::Test {
protected:
    // The global pointer refers to the app member of this fixture. TearDown resets it before the
    // fixture, and the app with it, is destroyed, so nothing is left pointing at a dead
    // controller.
    void SetUp() override { SetGServerController(&app.Controller()); }
    void TearDown() override { SetGServerController(nullptr); }
    test::TestApp app;
};

TEST_F(GridRenderPage, PagedGridAndEveryKindRenderAsOnePage) {
    app.CreateForm<test::TGridRenderForm>();
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("&nbsp;1 of 6"));
    EXPECT_THAT(page, ::testing::HasSubstr("<INPUT TYPE=\"BUTTON\" value=\"1\" disabled>&nbsp;"));
    // The handler takes a zero-based page index and the caption is one-based, so index 1 is the
    // button labelled 2. Page 1 is the current page and appears as the disabled button instead.
    for (int index = 1; index <= 5; ++index)
        EXPECT_THAT(page, ::testing::HasSubstr("onclick=\"GASGoto(PAGEDObj, " + std::to_string(index) +
                                               ", PAGEDIWCL, false);\" value=\"" + std::to_string(index + 1) + "\""))
            << index;
    // Thirty rows over six pages leave five rows on the page.
    EXPECT_EQ(CountOf(page, "id=\"G1row"), 5u);
    EXPECT_THAT(page, ::testing::HasSubstr("<script src=\"/js/QVOGRID.js\"></script>"));
    EXPECT_THAT(page, ::testing::HasSubstr("<script src=\"/js/QVOQTIP.js\"></script>"));
    EXPECT_THAT(page, ::testing::HasSubstr("name=\"PAGED\" id=\"PAGED_INPUT\""));

    const size_t body = page.find("<div id=\"IW_PAGE\"");
    const std::string markup = page.substr(body, page.find("</form>") - body);
    EXPECT_EQ(test::HtmlBalanceFault(markup, 10), "");
    EXPECT_THAT(markup, ::testing::Not(::testing::HasSubstr("<img src=x")));
    EXPECT_EQ(test::ScriptSyntaxFault(InlineScripts(page)), "");
}

// Sends the pager's Last command through a submit and checks both sides: the new page's markup and
// the form's own state. Page index 5 holds rows 25 to 29, so the cell r29c2 proves that the last
// row arrived.
TEST_F(GridRenderPage, PageButtonsWorkThroughSubmits) {
    auto* form = app.CreateForm<test::TGridRenderForm>();
    app.RenderPage();
    std::string page = app.Submit("PAGED", "Last");
    EXPECT_THAT(page, ::testing::HasSubstr("&nbsp;6 of 6"));
    EXPECT_THAT(page, ::testing::HasSubstr(">r29c2</DIV>"));
    EXPECT_THAT(page, ::testing::HasSubstr("<INPUT TYPE=\"BUTTON\" value=\"6\" disabled>"));
    EXPECT_EQ(form->Paged->Page(), 5);
}

}  // namespace
}  // namespace qor
