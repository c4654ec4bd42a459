// The menus page: its menus as the page describes them, the colour items,
// the company items that leave the site, and forged clicks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/LeftFrame.h"
#include "demo/Menu.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// Gives each test a freshly created and rendered menus page, with the application's own controller
// set as the global one. The global holds a plain pointer into app, so TearDown resets it before
// the fixture's members are destroyed.
class MenuPage : public ::testing::Test {
protected:
    void SetUp() override {
        SetGServerController(&app.Controller());
        form = app.CreateForm<TformMenu>();
        app.RenderPage();
    }
    void TearDown() override { SetGServerController(nullptr); }
    // Gives the redirect target of the last reply, or an empty string if it has no such header.
    std::string Location() const {
        for (const auto& [k, v] : app.LastReply().headers)
            if (k == "Location") return v;
        return {};
    }

    test::TestApp app;
    TformMenu* form = nullptr;
};

TEST_F(MenuPage, MenusAsThePageDescribesThem) {
    MenuInitialization();
    EXPECT_TRUE(DemoPageClass(10));

    const TMenuItem& bar = form->MainMenu1->Items();
    ASSERT_EQ(bar.Count(), 4);
    EXPECT_EQ(bar[0]->Caption(), "File");
    EXPECT_EQ(bar[3]->Caption(), "Color");
    EXPECT_EQ(form->SaveAs1->Count(), 3);
    // The member's name and its caption differ: Red1 is the item that reads "Blue".
    EXPECT_EQ(form->Red1->Caption(), "Blue");
    EXPECT_EQ(form->Open1->ImageIndex(), 0);
    EXPECT_EQ(form->ZoomOut1->ImageIndex(), 1);
    EXPECT_EQ(form->ImageList1->Count(), 7);
    EXPECT_EQ(form->MainMenu1->Images(), form->ImageList1);
    EXPECT_EQ(form->QorMainMenu1->Menu(), form->MainMenu1);
    EXPECT_EQ(form->QorMainMenu1->Open(), moHover);
    EXPECT_EQ(form->QorMainMenu1->Opacity(), 75);

    EXPECT_EQ(form->PopupMenu1->Items().Count(), 5);
    EXPECT_EQ(form->QorPopupMenuButton1->Caption(), "Popup menu");
    EXPECT_EQ(form->QorPopupMenuButton1->ClientEvents().Count(), 5);
    // Positions count from zero, so the last of the five events is at 4.
    EXPECT_EQ(form->QorPopupMenuButton1->ClientEvents().IndexOf("menu5"), 4);

    const TQorStaticMenuItems& items = form->QorStaticMenu1->Items();
    ASSERT_EQ(items.Count(), 10);
    // The two headers split the list: companies at 1 to 5, and items that run a browser alert at 7
    // to 9.
    for (int fixed : {0, 6}) EXPECT_TRUE(items[fixed]->Fixed()) << fixed;
    for (int i = 7; i <= 9; ++i) EXPECT_THAT(items[i]->ClientClick(), ::testing::HasSubstr("alert('")) << i;
    EXPECT_EQ(form->QorStaticMenu1->ItemHeight(), 24);
}

// Item ids count from one: "_4_2" is the second entry under the fourth menu, "Color", which is
// bar[3] in the code. Each colour is checked in the control and in the HTML sent back.
TEST_F(MenuPage, ColourItemsColourTheStaticMenuHeaders) {
    const struct {
        const char* id;
        const char* color;
    } cases[] = {{"QORMAINMENU1_4_1", "#FFFF00"}, {"QORMAINMENU1_4_2", "#00FF00"}, {"QORMAINMENU1_4_3", "#00FFFF"}};
    for (const auto& c : cases) {
        const std::string page = app.Submit("QORMAINMENU1", c.id);
        EXPECT_EQ(ColorToHTML(form->QorStaticMenu1->FixedColor()), c.color) << c.id;
        EXPECT_THAT(page, ::testing::HasSubstr("background-color:" + std::string(c.color) + ";")) << c.id;
    }
}

TEST_F(MenuPage, TestTogglesItsCheckMarkAndPasteStaysDisabled) {
    // The same id is submitted twice in this test; the first click sets the check mark and the
    // second removes it.
    app.Submit("QORMAINMENU1", "QORMAINMENU1_1_3_1");
    EXPECT_TRUE(form->est1->Checked());
    EXPECT_THAT(app.RenderPage(),
                ::testing::HasSubstr("'Test','1_3_1',1,'QORMAINMENU1_1_3_1','', 'True','#F0F0F0','20','75','False',"
                                     "'3','False','True','True'"));
    app.Submit("QORMAINMENU1", "QORMAINMENU1_1_3_1");
    EXPECT_FALSE(form->est1->Checked());

    // Forged: the disabled item, past the end, a submenu, another control.
    const TColor before = form->QorStaticMenu1->FixedColor();
    // "_2_3" is the disabled item, "_4_4" and "_5" lie past the end of a menu and of the
    // four-entry bar, and "_4" is a submenu. None may raise an alert or change the colour or the
    // check mark.
    for (const char* forged :
         {"QORMAINMENU1_2_3", "QORMAINMENU1_4_4", "QORMAINMENU1_5", "QORMAINMENU1_4", "QORPOPUPMENUBUTTON1_1"}) {
        const std::string page = app.Submit("QORMAINMENU1", forged);
        EXPECT_EQ(test::TestApp::AlertOf(page), "") << forged;
        EXPECT_EQ(form->QorStaticMenu1->FixedColor(), before) << forged;
        EXPECT_FALSE(form->est1->Checked()) << forged;
    }
}

TEST_F(MenuPage, CompanyItemsLeaveTheSiteOthersStay) {
    for (int i = 1; i <= 5; ++i) {
        app.Submit("QORSTATICMENU1", std::to_string(i));
        // A 303 sends the browser on to the address in the Location header.
        EXPECT_EQ(app.LastReply().status, 303) << i;
        EXPECT_EQ(Location(), MenuPageCompanyURL(i)) << i;
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(Location().rfind("https://", 0), 0u) << i;
    }
    // 0 and 6 are headers, 7 and 9 act in the browser alone, and 10 and -1 lie outside the ten
    // items.
    for (const char* other : {"0", "6", "7", "9", "10", "-1"}) {
        app.Submit("QORSTATICMENU1", other);
        EXPECT_EQ(app.LastReply().status, 200) << other;
    }
    EXPECT_EQ(MenuPageCompanyURL(0), "");
    EXPECT_EQ(MenuPageCompanyURL(6), "");
}

}  // namespace
}  // namespace qor
