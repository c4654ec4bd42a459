/*
 * Exercises the demo's shell: the server controller's settings, unit start-up, the left menu's
 * table, the main page's HTML and the moves from page to page. The page tests mostly follow one
 * path: a TestApp creates TformMain, renders it, submits a menu index under kLeftMenu and then
 * looks at the session's active form and at the reply. Stub pages stand in for the real ones, and
 * their static Instances counter tells a new page from a kept one. That counter and the page
 * registrations outlive a single test, so counts are compared with a value taken beforehand. The
 * navigation tests register the stubs before they submit a click.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "demo/DemoPage.h"
#include "demo/LeftFrame.h"
#include "demo/Main.h"
#include "demo/ServerController.h"
#include "demo/Units.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/web/IWApplication.h"
#include "testenv/TestApp.h"
#include "tests/demo/DemoTestUtil.h"
#include "tests/demo/StubPages.h"

namespace qor {
namespace {

using test::kLeftMenu;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The caption of menu item i in a rendered page.
std::string ItemCaption(const std::string& html, int i) {
    // The closing quote belongs to the key; without it the id ending in "it2" would also match
    // "it20" to "it29".
    const std::string id = std::string("id=\"") + kLeftMenu + "it" + std::to_string(i) + "\"";
    const std::size_t at = html.find(id);
    // A marker instead of an empty string, so that a missing item cannot pass for one with an
    // empty caption.
    if (at == std::string::npos) return "<none>";
    const std::string open = "valign=\"middle\">";
    // The search for the cell starts at the item's id, so the captions of earlier items are
    // skipped. substr takes a length, which is why start is subtracted from the end position
    // below.
    const std::size_t start = html.find(open, at) + open.size();
    return html.substr(start, html.find("</td></tr></table>", start) - start);
}

TEST(DemoServerController, SettingsAndNewSession) {
    TIWServerController c;
    EXPECT_EQ(c.Port(), 8888);
    EXPECT_EQ(c.SessionTimeout(), 10);
    EXPECT_TRUE(c.RestrictIPs());
    EXPECT_EQ(c.ExceptionDisplayMode(), smAlert);
    EXPECT_EQ(c.ThreadPoolSize(), 32);
    EXPECT_EQ(c.AppName(), "MyApp");
    // What the pages' title bar shows heads the pages the server writes.
    EXPECT_EQ(c.Title(), "QVO Web Components Demo");
    EXPECT_EQ(c.Description(), "My Web Application");
    EXPECT_EQ(c.FilesDir(), "Files");
    EXPECT_FALSE(c.CompressionEnabled());
    EXPECT_FALSE(c.AutoCreateSession());

    // Each new session gets its own per-session object; the start page is
    // left as it is.
    ASSERT_TRUE(c.OnNewSession);
    // Two apps give two separate sessions. The handler runs once for each, and the differing data
    // pointers below show that the sessions do not share one object.
    test::TestApp a, b;
    TIWAppFormClass start = TIWAppFormClass::Of<test::TformDemoStub>();
    c.OnNewSession(a.Session(), start);
    c.OnNewSession(b.Session(), start);
    ASSERT_NE(a.Session().DataAs<TUserSession>(), nullptr);
    ASSERT_NE(b.Session().DataAs<TUserSession>(), nullptr);
    EXPECT_NE(a.Session().Data(), b.Session().Data());
    EXPECT_TRUE(static_cast<bool>(start));
}

TEST(DemoUnits, StartUpRegistersTheControllerAndTheMainPageWins) {
    // Another page declared itself the start page first.
    TIWAppForm::SetAsMainForm<test::TformDemoStub>();
    // The stub has already claimed the start page, so this call has to replace an existing choice,
    // not just fill an empty one.
    InitializeDemoUnits();
    InitializeDemoUnits();  // runs once
    auto controller = TIWServerControllerBase::CreateServerController();
    EXPECT_NE(dynamic_cast<TIWServerController*>(controller.get()), nullptr);

    test::TestApp app;
    // The counter is shared by the tests of this program, so only its change matters: an unchanged
    // value shows that creating the start page built no stub.
    const int before = test::TformDemoStub::Instances;
    // The page is owned by this pointer. It is declared after app, so it is destroyed first, while
    // the application still exists.
    std::unique_ptr<TIWAppForm> page = app.InSession([] { return TIWAppForm::MainFormClass().Create(); });
    EXPECT_NE(dynamic_cast<TformMain*>(page.get()), nullptr);
    EXPECT_EQ(test::TformDemoStub::Instances, before);

    int count = 0;
    const TDemoUnit* units = DemoUnits(count);
    // At least two entries, so that the first and the last one checked below are different units.
    // The order is part of the contract: the controller's unit leads and the main page's unit ends
    // the table.
    ASSERT_GE(count, 2);
    EXPECT_STREQ(units[0].Name, "ServerController");
    EXPECT_STREQ(units[count - 1].Name, "Main");
    // Called twice like the initialization above, so a repeated call has to be accepted here too.
    FinalizeDemoUnits();
    FinalizeDemoUnits();
}

TEST(DemoMenuTable, CaptionsHeadersAndPages) {
    // The indexes just outside both ends give null. Valid ones must not, as the checks below read
    // PageClass through the pointer.
    ASSERT_EQ(DemoMenuEntry(-1), nullptr);
    ASSERT_EQ(DemoMenuEntry(kDemoMenuItemCount), nullptr);
    struct Case {
        int index;
        const char* frameCaption;
        // Null means that the main page shows the frame's caption unchanged. Item 2 is spelt
        // "Calenders" in the frame and "Calendars" on the main page, so it needs both.
        const char* mainCaption;
        const char* page;
    };
    const Case cases[] = {
        {0, "<FONT face=\"@Batang\"></FONT><B>Misc Components :</B>", "<B>Misc Components :</B>", ""},
        {1, "<FONT color=\"#7798C4\"><B>Demo HTML Editor</B></FONT>", nullptr, "TformHtmlEdit"},
        {2, "<FONT color=\"#7798C4\"><B>Demo Calenders</B></FONT>",
         "<FONT color=\"#7798C4\"><B>Demo Calendars</B></FONT>", "TformCalendars"},
        {12, "<FONT color=\"#7798C4\"><B>Demo Toolbutton</B></FONT>\r\n", nullptr, "TformToolButton"},
        {13, "<FONT color=\"#7798C4\"><B>Demo Panels </B></FONT>", nullptr, "TformPanels"},
        {15, "<FONT color=\"#7798C4\"><b>Demo MultiColumnCombo</B></FONT>", nullptr, "TformToolButton"},
        {26, "<FONT color=\"#7798C4\"><B>Demo ContinuousScroll 2</B></FONT>", nullptr, "TformScroll2"},
        {27, "<B>Grid Components :</B>", nullptr, ""},
        {28, "<FONT color=\"#7798C4\"><B>DB Grid</B></FONT>", nullptr, "TformDBGrid"},
        {39, "<FONT color=\"#7798C4\"><B>Grid Export</B></FONT>", nullptr, "TformGridExport"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DemoMenuCaption(c.index), c.frameCaption) << c.index;
        // The second argument selects the main page's wording; the call above, without it, gives
        // the frame's.
        EXPECT_EQ(DemoMenuCaption(c.index, true), c.mainCaption ? c.mainCaption : c.frameCaption) << c.index;
        EXPECT_EQ(DemoMenuEntry(c.index)->PageClass, c.page) << c.index;
    }
    int headers = 0;
    // An entry without a page class is a header, and each one adds 1. The expected two are items 0
    // and 27, whose page is empty in the cases above.
    for (int i = 0; i < kDemoMenuItemCount; ++i) headers += DemoMenuEntry(i)->PageClass.empty();
    EXPECT_EQ(headers, 2);

    // The frame on its own carries the frame's copy of the items.
    TFrameLeftFrame frame;
    // Stops the test on a wrong count, since the items are indexed up to 28 below.
    ASSERT_EQ(frame.QorStaticMenu1->Items().Count(), kDemoMenuItemCount);
    EXPECT_TRUE(frame.QorStaticMenu1->Items()[0]->Fixed());
    EXPECT_TRUE(frame.QorStaticMenu1->Items()[27]->Fixed());
    EXPECT_FALSE(frame.QorStaticMenu1->Items()[28]->Fixed());
    EXPECT_EQ(frame.QorStaticMenu1->Items()[2]->Caption(), DemoMenuCaption(2));
}

TEST(DemoMainPage, RendersTitleBannerAndMenu) {
    test::TestApp app;
    app.CreateForm<TformMain>();
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("<title>QVO Web Components Demo</title>"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("rel=\"stylesheet\"")))
        << "the main page links no style sheet";
    EXPECT_THAT(html, ::testing::HasSubstr(">QVO Web Components</SPAN>"));
    // The search text ends before the cell's number, so it matches the cells of all items and the
    // count must equal the size of the menu.
    EXPECT_EQ(CountOf(html, std::string("id=\"") + kLeftMenu + "cell"), kDemoMenuItemCount);
    EXPECT_EQ(ItemCaption(html, 2), "<FONT color=\"#7798C4\"><B>Demo Calendars</B></FONT>");
    EXPECT_EQ(ItemCaption(html, 0), "<B>Misc Components :</B>");
    EXPECT_EQ(ItemCaption(html, 27), "<B>Grid Components :</B>");
    // Item 27 is a header and item 28 opens a page; their calls carry opposite flags, false,true
    // against true,false.
    EXPECT_THAT(html, ::testing::HasSubstr(std::string(kLeftMenu) + "ClientCode27(27,false,true ,this);"));
    EXPECT_THAT(html, ::testing::HasSubstr(std::string(kLeftMenu) + "ClientCode28(28,true,false ,this);"));
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"IWPAGELOCK\""));

    // Frames at their places: the banner across the top, the menu down the
    // left, the menu filling its region, which grows past the page to show
    // all 40 rows of 21 pixels and the border.
    EXPECT_THAT(html, ::testing::HasSubstr("left:0px;top:0px;width:953px;height:100px;"));
    // 40 rows of 21 pixels make 840, and the border adds 2, hence 842.
    EXPECT_THAT(html, ::testing::HasSubstr("left:0px;top:100px;width:250px;height:842px;"));

    // The banner is served from the session cache as a 380 x 85 JPEG.
    std::smatch m;
    // The group captures just the file name, which is then looked up in the session's cache
    // folder. The match refers into html, so html has to stay alive while m is used.
    ASSERT_TRUE(std::regex_search(html, m, std::regex("src=\"/[0-9a-f]+/cache/([A-Z0-9]+\\.jpg)\"")));
    std::ifstream in(app.Session().UserCacheDir() + "/" + m[1].str(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TDecodedImage picture = DecodeImage(bytes);
    EXPECT_EQ(picture.Format, TImageFormat::Jpeg);
    EXPECT_EQ(picture.Image.Width, 380);
    EXPECT_EQ(picture.Image.Height, 85);
}

TEST(DemoNavigation, MenuClickOpensARegisteredPageAndFreesTheOldOne) {
    test::RegisterStubPages();
    test::TestApp app;
    TformMain* main = app.CreateForm<TformMain>();
    app.RenderPage();

    // Headers, indexes outside the menu, forged text and pages not built
    // yet leave the page in place. Which items are headers or unbuilt is
    // read from the menu and the registry, so new pages do not change it.
    std::vector<std::string> idxs = {std::to_string(kDemoMenuItemCount), "-1", "abc"};
    int headers = 0, unbuilt = 0;
    for (int i = 0; i < kDemoMenuItemCount; ++i) {
        const TDemoMenuEntry* entry = DemoMenuEntry(i);
        ASSERT_NE(entry, nullptr) << i;
        // Takes at most two headers and two unbuilt pages. The right-hand counter only moves for
        // an item that has a page class but no registered page; item 0 is taken with headers at 0,
        // item 27 with headers at 1.
        if (entry->PageClass.empty() ? headers++ < 2 : !DemoPageClass(i) && unbuilt++ < 2)
            idxs.push_back(std::to_string(i));
    }
    // Headers must exist, while unbuilt may well be zero once all pages are registered.
    EXPECT_GT(headers, 0);
    for (const std::string& idx : idxs) {
        const std::string page = app.Submit(kLeftMenu, idx);
        EXPECT_EQ(app.Session().ActiveForm(), main) << idx;
        EXPECT_EQ(app.Session().Forms().size(), 1u) << idx;
        EXPECT_TRUE(test::TestApp::AlertOf(page).empty()) << idx;
    }

    const int before = test::TformDemoStub::Instances;
    std::string page = app.Submit(kLeftMenu, "2", {{kLeftMenu, "2"}});
    // The cast doubles as the check that the click opened a stub. The main pointer must not be
    // used from here on, as its page is gone.
    auto* first = dynamic_cast<test::TformDemoStub*>(app.Session().ActiveForm());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.Session().Forms().size(), 1u) << "the main page is freed";
    EXPECT_THAT(page, ::testing::HasSubstr("Stand-in page"));
    EXPECT_THAT(page, ::testing::HasSubstr("href=\"/files/iw.css\""));
    // The page's own frame shows the frame's copy of the items.
    EXPECT_EQ(ItemCaption(page, 2), "<FONT color=\"#7798C4\"><B>Demo Calenders</B></FONT>");
    // Its OnCreate aligned the frames.
    EXPECT_EQ(first->FrameTopFrame1->Align(), alTop);
    EXPECT_EQ(first->FrameLeftFrame1->Align(), alLeft);

    // The same item again gives a fresh instance.
    first->IWLabel1->SetCaption("edited");
    page = app.Submit(kLeftMenu, "2");
    auto* second = dynamic_cast<test::TformDemoStub*>(app.Session().ActiveForm());
    ASSERT_NE(second, nullptr);
    // Two creations are counted although one form is left, so freeing a page does not lower the
    // counter. first is dangling by now.
    EXPECT_EQ(test::TformDemoStub::Instances, before + 2);
    EXPECT_EQ(second->IWLabel1->Caption(), "Stand-in page");
    EXPECT_EQ(app.Session().Forms().size(), 1u);
}

TEST(DemoNavigation, AFailingPageLeavesTheSessionOnItsPage) {
    test::RegisterStubPages();
    test::TestApp app;
    TformMain* main = app.CreateForm<TformMain>();
    app.RenderPage();
    struct Case {
        const char* index;
        const char* alert;
    };
    // Both items have a page that fails while it is being built, each with its own alert. The new
    // page therefore has to succeed before the old one is given up.
    for (const Case& c :
         {Case{"4", "Cannot open the demonstration database."}, Case{"3", "The page cannot be built."}}) {
        const std::string page = app.Submit(kLeftMenu, c.index);
        EXPECT_EQ(test::TestApp::AlertOf(page), c.alert);
        EXPECT_EQ(app.Session().ActiveForm(), main);
        EXPECT_EQ(app.Session().Forms().size(), 1u) << "the failed page is not kept";
        // Cell 39 is the last of the 40 items, so the reply still holds the whole main page menu
        // beside the alert.
        EXPECT_THAT(page, ::testing::HasSubstr(std::string("id=\"") + kLeftMenu + "cell39\""));
    }
    // The session goes on.
    app.Submit(kLeftMenu, "2");
    EXPECT_NE(dynamic_cast<test::TformDemoStub*>(app.Session().ActiveForm()), nullptr);
}

TEST(DemoNavigation, MainPageMoveSwitchesPages) {
    test::RegisterStubPages();
    test::TestApp app;
    TformMain* main = app.CreateForm<TformMain>();
    // Clears the alignment first, so that alTop below can only come from Move.
    main->FrameTopFrame1->SetAlign(alNone);
    app.InSession([&] { main->Move(TIWAppFormClass::Of<test::TformDemoStub>()); });
    // The old page is still read here, after Move. Only after the rendering below does the test
    // expect a single form, so this check has to stay ahead of it.
    EXPECT_EQ(main->FrameTopFrame1->Align(), alTop);
    EXPECT_NE(dynamic_cast<test::TformDemoStub*>(app.Session().ActiveForm()), nullptr);
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("Stand-in page"));
    EXPECT_EQ(app.Session().Forms().size(), 1u);
}

}  // namespace
}  // namespace qor
