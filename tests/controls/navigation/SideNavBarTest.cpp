// The side navigation bar on the server: its display order, the state it
// writes and parses, its commands and callbacks, and that every script it
// writes parses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/navigation/SideNavBar.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWImageList.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::CountOf;

// A page with one bar "Bar" (HTML name BAR) whose panels hold the given
// numbers of items.
class TBarForm : public TIWAppForm {
public:
    explicit TBarForm(std::vector<int> items = {2, 1, 3}) {
        SetBounds(0, 0, 600, 600);
        Bar = CreateComponent<TQorSideNavBar>("Bar");
        for (int count : items) {
            TSideNavBarPanel& p = Bar->Panels().Add();
            for (int i = 0; i < count; ++i) p.Items().Add();
        }
    }
    TQorSideNavBar* Bar;
};

class SideNavBar : public ::testing::Test {
protected:
    test::TestApp app;
};

TEST(SideNavBarModel, DefaultsCaptionsAndSetters) {
    TBarForm form({3, 0});
    TQorSideNavBar& b = *form.Bar;
    EXPECT_EQ(b.Width(), 220);
    EXPECT_EQ(b.Height(), 360);
    EXPECT_EQ(b.ActivePanel(), 0);
    EXPECT_EQ(b.SelectedItem(), -1);
    EXPECT_EQ(b.Panels()[1].Caption(), "Panel 1");
    EXPECT_EQ(b.Panels()[0].Items()[2].Caption(), "Item 2");
    EXPECT_EQ(b.Panels()[0].Height(), 120);

    // The selection is checked against the active panel's items.
    b.SetSelectedItem(3);
    EXPECT_EQ(b.SelectedItem(), -1);
    b.SetSelectedItem(2);
    EXPECT_EQ(b.SelectedItem(), 2);
    b.SetSelectedItem(-2);
    EXPECT_EQ(b.SelectedItem(), 2);

    // Making a panel active opens it; out-of-range panels are ignored.
    b.Panels()[1].SetIsExpanded(false);
    b.SetActivePanel(1);
    EXPECT_EQ(b.ActivePanel(), 1);
    EXPECT_TRUE(b.Panels()[1].IsExpanded());
    b.SetActivePanel(2);
    b.SetActivePanel(-1);
    EXPECT_EQ(b.ActivePanel(), 1);

    // Changes of panels and items mark the bar for the next reply.
    b.ClearInvalidation();
    b.Panels()[0].Items()[0].SetCaption("x");
    EXPECT_TRUE(b.Invalidated());

    std::string doc = "unchanged";
    b.ClientEvents().GetJSFunction("Unknown", doc);
    EXPECT_EQ(doc, "unchanged");
    b.ClientEvents().GetJSFunction("PanelClose", doc);
    EXPECT_EQ(doc, "PanelClose(obj,pnlIndex) // obj = SideNavBar object, pnlIndex = Panel index");
}

TEST(SideNavBarModel, PositionsAreRepaired) {
    TBarForm form({0, 0, 0});
    TQorSideNavBar& b = *form.Bar;
    b.RepairPositions();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.Panels()[i].Position(), i);
    // A reordered bar keeps its order; a panel added later takes its index.
    b.Panels()[0].SetPosition(2);
    b.Panels()[2].SetPosition(0);
    b.Panels().Add();
    b.RepairPositions();
    EXPECT_EQ(b.Panels()[0].Position(), 2);
    EXPECT_EQ(b.Panels()[2].Position(), 0);
    EXPECT_EQ(b.Panels()[3].Position(), 3);
    EXPECT_EQ(&b.PanelAtPosition(0), &b.Panels()[2]);
}

TEST_F(SideNavBar, PictureReferences) {
    SetGServerController(&app.Controller());
    TQorPicture p;
    EXPECT_EQ(p.ImageRef(nullptr, nullptr), "");
    p.SetFileName("img\\a.gif");
    EXPECT_EQ(p.ImageRef(nullptr, nullptr), "img/a.gif");

    TImageList list(4, 4);
    TRasterImage dot(4, 4);
    list.Add(dot);
    list.Add(dot);
    list.Add(dot);
    TQorPicture q;
    q.SetImageIndex(2);
    const std::string url = q.ImageRef(nullptr, &list);
    EXPECT_EQ(url.rfind(std::string(kServerCacheURLPath), 0), 0u) << url;
    q.SetImageIndex(3);
    EXPECT_EQ(q.ImageRef(nullptr, &list), "");
    SetGServerController(nullptr);
}

TEST_F(SideNavBar, RendersStateInputsAndParsingScripts) {
    TBarForm* form = app.CreateForm<TBarForm>();
    TQorSideNavBar& b = *form->Bar;
    b.Panels()[1].SetIsExpanded(false);
    b.Panels()[0].Items()[0].SetCaption("Say \"hi\"");
    b.Panels()[2].Items()[1].SetCaption("");
    b.Panels()[0].SetScript("window.x = 1;");
    b.OnItemClick = [](TIWComponent&, int, int) {};
    const std::string html = app.RenderPage();

    EXPECT_EQ(test::ValueOfId(html, "BARPP"), "0;1;2;");
    EXPECT_EQ(test::ValueOfId(html, "BARPS"), "1;0;1;");
    EXPECT_EQ(test::ValueOfId(html, "BARAP"), "0");
    EXPECT_EQ(test::ValueOfId(html, "BARSI"), "-1");
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"BAR_INPUT\""));
    EXPECT_THAT(html, ::testing::HasSubstr("/js/QVOIWSIDENAVBAR.js"));
    // A quote in a caption becomes an entity; an empty caption has no click.
    EXPECT_THAT(html, ::testing::HasSubstr("Say &quot;hi&quot;"));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("function itemclick_BAR_2_2()")));
    EXPECT_THAT(html, ::testing::HasSubstr("function itemclick_BAR_2_1()"));
    EXPECT_THAT(html, ::testing::HasSubstr("return SubmitClick('BAR','ITEMCLICK#0#1',false);"));
    // Only OnItemClick is assigned: the panel buttons submit nothing.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("PANELCHANGE#")));
    EXPECT_THAT(html, ::testing::HasSubstr("BARObj.PanelClose(BARObj,1);"));
    EXPECT_THAT(html, ::testing::HasSubstr("sidenavbar_init(BARObj);"));

    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;
}

TEST_F(SideNavBar, AsynchronousEventsWinOverSubmits) {
    TBarForm* form = app.CreateForm<TBarForm>();
    TQorSideNavBar& b = *form->Bar;
    std::vector<int> seen;
    b.OnItemClick = [&](TIWComponent&, int, int) { seen.push_back(-100); };
    b.OnAsyncItemClick = [&](TIWControl&, TStringList&, int p, int i) {
        seen.push_back(p);
        seen.push_back(i);
    };
    b.OnAsyncPanelChange = [&](TIWControl&, TStringList&, int from, int to) {
        seen.push_back(from);
        seen.push_back(to);
    };
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("ITEMCLICK#")));
    EXPECT_EQ(CountOf(html, ".DoAsyncItemClick"), 6);
    EXPECT_EQ(CountOf(html, ".DoAsyncPanelChange"), 3);

    const std::string reply = app.CallBack("BAR.DoAsyncItemClick", {{"BAR", "0;1;2;|1;1;1;|0|2|"}});
    EXPECT_THAT(reply, ::testing::HasSubstr("type=\"TQORSIDENAVBAR\""));
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>");
    app.CallBack("BAR.DoAsyncPanelChange", {{"BAR", "0;1;2;|1;0;1;|0|2|"}});
    // Panel 2 was looked at last, so the one before counts as panel 1 too.
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1, 1}));
}

TEST_F(SideNavBar, PostedStateIsParsed) {
    TBarForm* form = app.CreateForm<TBarForm>();
    TQorSideNavBar& b = *form->Bar;
    app.InSession([&] {
        b.Panels()[1].Items()[0].SetIsExpanded(false);
        b.SetValue("2;0;1;|1;0;1;|-1|0|1,1,#1,#1,1,1,#|");
    });
    EXPECT_EQ(b.PanelAtPosition(0).Index(), 2);
    EXPECT_EQ(b.Panels()[0].Position(), 1);
    EXPECT_FALSE(b.Panels()[1].IsExpanded());
    EXPECT_EQ(b.SelectedItem(), -1);
    EXPECT_EQ(b.ActivePanel(), 0);
    EXPECT_TRUE(b.Panels()[1].Items()[0].IsExpanded());
    EXPECT_EQ(b.PanelClicked(), 1);

    // The order survives a full render.
    const std::string html = app.RenderPage();
    EXPECT_EQ(test::ValueOfId(html, "BARPP"), "2;0;1;");

    // An empty value changes nothing.
    b.SetValue("");
    EXPECT_EQ(b.PanelAtPosition(0).Index(), 2);
}

TEST_F(SideNavBar, PanelClicksTrackTheLastChange) {
    TBarForm* form = app.CreateForm<TBarForm>(std::vector<int>{1, 1});
    TQorSideNavBar& b = *form->Bar;
    b.SetValue("0;1;|0;1;|-1|0|");
    EXPECT_EQ(b.PanelClicked(), 0);
    EXPECT_EQ(b.PrevPanelClicked(), 0);
    b.SetValue("0;1;|0;0;|-1|0|");
    EXPECT_EQ(b.PanelClicked(), 1);
    EXPECT_EQ(b.PrevPanelClicked(), 0);
}

TEST_F(SideNavBar, ForgedStateChangesNothing) {
    TBarForm* form = app.CreateForm<TBarForm>();
    TQorSideNavBar& b = *form->Bar;
    b.SetActivePanel(1);
    // Item 2 of panel 0 is no item of panel 1 (one item); panel 3 does not
    // exist; orders that are no permutation of the panels are dropped.
    const char* forged[] = {
        "0;1;2;|1;1;1;|2|1|",   // keeps active 1 and selection -1: item 2 is not in panel 1
        "0;1;2;|1;1;1;|0|3|",   // no panel 3
        "0;1;2;|1;1;1;|0|-1|",  // no panel -1
        "0;1;2;|1;1;1;|-2|0|",  // no item -2
        "5;0;1;|1;1;1;|-1|1|",  // order names a panel that does not exist
        "0;0;1;|1;1;1;|-1|1|",  // order repeats a panel
        "1;0;|1;1;1;|-1|1|",    // order too short
    };
    for (const char* v : forged) {
        b.SetValue(v);
        EXPECT_EQ(b.ActivePanel(), 1) << v;
        EXPECT_EQ(b.SelectedItem(), -1) << v;
        EXPECT_EQ(b.PanelAtPosition(0).Index(), 0) << v;
    }
    // The selection is checked against the panel it belongs to.
    b.SetValue("0;1;2;|1;1;1;|2|2|");
    EXPECT_EQ(b.ActivePanel(), 2);
    EXPECT_EQ(b.SelectedItem(), 2);
    // Text that is no number is refused.
    EXPECT_THROW(b.SetValue("0;x;2;|1;1;1;|2|2|"), Exception);
    EXPECT_THROW(b.SetValue("0;1;2;|1;1;1;|2|2z|"), Exception);
}

TEST_F(SideNavBar, SubmitCommands) {
    TBarForm* form = app.CreateForm<TBarForm>();
    TQorSideNavBar& b = *form->Bar;
    std::vector<std::pair<int, int>> items, panels;
    b.OnItemClick = [&](TIWComponent&, int p, int i) { items.emplace_back(p, i); };
    b.OnPanelChange = [&](TIWComponent&, int from, int to) { panels.emplace_back(from, to); };
    for (const char* c : {"ITEMCLICK#2#1", "ITEMCLICK#0#1", "ITEMCLICK#1#1", "ITEMCLICK#3#0", "ITEMCLICK#-1#0",
                          "ITEMCLICK", "ITEMCLICK#2#x", "PANELCHANGE#2#0", "PANELCHANGE#9#0", "PANELCHANGE", "OTHER"})
        b.Submit(c);
    EXPECT_EQ(items, (std::vector<std::pair<int, int>>{{2, 1}, {0, 1}}));
    EXPECT_EQ(panels, (std::vector<std::pair<int, int>>{{0, 2}}));
}

}  // namespace
}  // namespace qor
