// The exchange bar on the server: the state it writes and parses, forged
// indexes, its commands, node flags, and that its scripts parse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/navigation/ExchangeBar.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

// Builds exchange bars of a chosen shape and drives them without a browser: by their setters, by
// the state text that a page posts to SetValue, and by the command texts given to Submit. The
// numbers passed to TExchangeForm set the shape, one panel for each number with that many items,
// so the default {2, 1} gives panel 0 two items and panel 1 one. The index checks rest on these
// counts, so changing the default changes which indexes are out of range.
class TExchangeForm : public TIWAppForm {
public:
    explicit TExchangeForm(std::vector<int> items = {2, 1}) {
        SetBounds(0, 0, 600, 600);
        Bar = CreateComponent<TQorExchangeBar>("Bar");
        for (int count : items) {
            TExchangeBarPanel& p = Bar->Panels().Add();
            for (int i = 0; i < count; ++i) p.Items().Add();
        }
    }
    TQorExchangeBar* Bar;
};

class ExchangeBar : public ::testing::Test {
protected:
    test::TestApp app;
};

TEST_F(ExchangeBar, SettersAndNodeFlags) {
    TExchangeForm form({4, 1});
    TQorExchangeBar& b = *form.Bar;
    EXPECT_EQ(b.SelectedItem(), 0);
    b.SetVisiblePanels(2);
    EXPECT_EQ(b.VisiblePanels(), 2);
    // Only two panels exist, so asking for 3 leaves the count at 2.
    b.SetVisiblePanels(3);
    EXPECT_EQ(b.VisiblePanels(), 2);
    // The setter does not take -1, although the posted state below may use it to say that nothing
    // is selected.
    b.SetSelectedItem(-1);
    EXPECT_EQ(b.SelectedItem(), 0);
    b.SetSelectedItem(3);
    EXPECT_EQ(b.SelectedItem(), 3);

    // Opening a level-1 node shows the deeper items up to the next item of
    // its level.
    TExchangeBarItems& items = b.Panels()[0].Items();
    // Opening item 0 shows item 1 and also item 2, whose own parent was never opened. Item 3 is
    // back at level 1 and ends the run.
    const int levels[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) items[i].SetLevel(levels[i]);
    items[0].SetIsExpanded(true);
    EXPECT_TRUE(items[1].RowShown());
    EXPECT_TRUE(items[2].RowShown());
    EXPECT_FALSE(items[3].RowShown());
}

TEST_F(ExchangeBar, RendersParsesAndRefusesForgedState) {
    TExchangeForm* form = app.CreateForm<TExchangeForm>();
    TQorExchangeBar& b = *form->Bar;
    b.Panels()[1].Items()[0].SetCaption("");
    b.OnItemClick = [](TIWComponent&, int, int) {};
    b.OnPanelChange = [](TIWComponent&, int) {};
    b.Panels()[0].SetScript("window.seen = 1;");
    const std::string html = app.RenderPage();
    // The initial count is written as 3 although this bar has two panels; the limit seen in the
    // setter is not applied to it.
    EXPECT_EQ(test::ValueOfId(html, "BARVP"), "3");
    EXPECT_EQ(test::ValueOfId(html, "BARAP"), "0");
    EXPECT_THAT(html, ::testing::HasSubstr("/js/QVOIWEXCHANGEBAR.js"));
    // An empty caption is written as a blank and still clicks.
    EXPECT_THAT(html, ::testing::HasSubstr("\"&nbsp;\""));
    EXPECT_THAT(html, ::testing::HasSubstr("return SubmitClick('BAR','ITEMCLICK#1#0',false);"));
    // The panel's script runs before the submit.
    EXPECT_THAT(html, ::testing::HasSubstr("window.seen = 1;return SubmitClick('BAR','PANELCHANGE#0#0',false);"));
    for (const std::string& s : test::ScriptsOf(html)) EXPECT_TRUE(test::NodeAccepts(s)) << s;

    // The fields are visible panels, selected item, active panel and row flags. In the flags a #
    // closes a panel, so "0,1,#1,#" hides item 0 and shows item 1 of panel 0, then shows the one
    // item of panel 1.
    b.SetValue("2|-1|1|0,1,#1,#|");
    EXPECT_EQ(b.VisiblePanels(), 2);
    EXPECT_EQ(b.SelectedItem(), -1);
    EXPECT_EQ(b.ActivePanel(), 1);
    EXPECT_FALSE(b.Panels()[0].Items()[0].RowShown());
    EXPECT_TRUE(b.Panels()[0].Items()[1].RowShown());
    // Each text has one bad field, and the others must not be taken over either: "2|0|5|" names a
    // possible item, yet the selection stays -1.
    for (const char* forged : {"9|-1|1|", "2|1|1|", "2|0|5|", "2|0|-1|", "-1|-1|1|"}) {
        b.SetValue(forged);
        EXPECT_EQ(b.VisiblePanels(), 2) << forged;
        EXPECT_EQ(b.ActivePanel(), 1) << forged;
        EXPECT_EQ(b.SelectedItem(), -1) << forged;
    }
    // The selection is checked against the panel it belongs to.
    b.SetValue("2|1|0|");
    // Item 1 was refused above for panel 1, which has one item, and fits panel 0, which has two.
    EXPECT_EQ(b.ActivePanel(), 0);
    EXPECT_EQ(b.SelectedItem(), 1);
    // Text that is no number throws, unlike a number out of range, which is ignored.
    EXPECT_THROW(b.SetValue("x|0|0|"), Exception);
}

TEST_F(ExchangeBar, SubmitCommands) {
    TExchangeForm* form = app.CreateForm<TExchangeForm>();
    TQorExchangeBar& b = *form->Bar;
    std::vector<std::pair<int, int>> items;
    std::vector<int> panels;
    b.OnItemClick = [&](TIWComponent&, int p, int i) { items.emplace_back(p, i); };
    b.OnPanelChange = [&](TIWComponent&, int p) { panels.push_back(p); };
    // A command carries a panel and an item number. Panel 1 has only item 0 and panel 2 does not
    // exist, so one command of each kind gets through; those without numbers are dropped and do
    // not throw.
    for (const char* c : {"ITEMCLICK#1#0", "ITEMCLICK#1#1", "ITEMCLICK#2#0", "ITEMCLICK", "PANELCHANGE#1#0",
                          "PANELCHANGE#2#0", "PANELCHANGE"})
        b.Submit(c);
    EXPECT_EQ(items, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(panels, (std::vector<int>{1}));
}

}  // namespace
}  // namespace qor
