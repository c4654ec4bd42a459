// The navigation bar pages: reached from their left menu items, built as
// they describe themselves, every script they write parses, and a login
// never shows the password.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/ExchangeBar.h"
#include "demo/LeftFrame.h"
#include "demo/Outlookbar.h"
#include "demo/SideNavBar.h"
#include "platform/web/IWServerController.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// The fixture points the global server controller at its own app before each test body and clears
// it afterwards. The app is built before SetUp and destroyed after TearDown, so the global pointer
// does not outlive the controller it refers to.
class NavBarPages : public ::testing::Test {
protected:
    void SetUp() override { SetGServerController(&app.Controller()); }
    void TearDown() override { SetGServerController(nullptr); }
    test::TestApp app;
};

TEST_F(NavBarPages, ReachedFromTheLeftMenu) {
    // The page units are initialised by hand, and before the lookups, because DemoPageClass is
    // asked for their pages right below.
    OutlookbarInitialization();
    SideNavBarInitialization();
    ExchangeBarInitialization();
    EXPECT_TRUE(DemoPageClass(11));
    EXPECT_TRUE(DemoPageClass(17));
    EXPECT_TRUE(DemoPageClass(18));
}

TEST_F(NavBarPages, SideBarPageAsDescribed) {
    TformSideNavBar* form = app.CreateForm<TformSideNavBar>();
    const TSideNavBarPanels& panels = form->QorSideNavBar1->Panels();
    ASSERT_EQ(panels.Count(), 3);
    EXPECT_EQ(panels[0].Items().Count(), 9);
    // Dividers count as items: index 4 is the fifth of the nine entries.
    EXPECT_TRUE(panels[0].Items()[4].IsDivider());
    EXPECT_EQ(panels[1].Control(), form->IWImage1);
    EXPECT_EQ(form->QorSideNavBar1->SelectedItem(), 2);
    const std::string html = app.RenderPage();
    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
    // LoginLine receives the title and the name but no password, so the eight asterisks tell
    // nothing, not even its length.
    EXPECT_EQ(LoginLine("Login", "bob"), "Login : bob : ********");
}

TEST_F(NavBarPages, PagesRenderParsingScripts) {
    app.CreateForm<TformOutlookbar>();
    std::string html = app.RenderPage();
    // A "<#" left in the page would be a template placeholder that was not filled.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<#")));
    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
    TformExchangeBar* form = app.CreateForm<TformExchangeBar>();
    EXPECT_EQ(form->QorExchangeBar1->Panels().Count(), 3);
    // Rendered again, since html still holds the page of the Outlook bar form.
    html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("/files/splitter.gif"));
    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
}

}  // namespace
}  // namespace qor
