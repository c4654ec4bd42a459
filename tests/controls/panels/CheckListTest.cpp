// The check list and check list box: the posted indexes are parsed
// strictly, the all-checked rule, item texts escaped in the markup and the
// reply's refill, the callbacks with their index and flag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/CheckList.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

using test::ExecuteTextOf;
using test::NodeAccepts;
using test::ScriptsOf;

class TCheckForm : public TIWAppForm {
public:
    TCheckForm() {
        SetBounds(0, 0, 600, 400);
        Box = CreateComponent<TQorCheckListBox>("Box");
        Box->SetItems(TStringList{"a", "<b>\"b\"</b>", "$Nc"});
        Box->SetCheckAllBox(true);
        Drop = CreateComponent<TQorCheckList>("Drop");
        Drop->SetItems(TStringList{"x", "y"});
    }
    TQorCheckListBox* Box;
    TQorCheckList* Drop;
};

TEST(CheckList, PostedIndexesAreStrict) {
    test::TestApp app;
    auto* f = app.CreateForm<TCheckForm>();
    TQorCheckListBox& b = *f->Box;
    b.SetValue("0,2,");
    EXPECT_TRUE(b.Selected(0));
    EXPECT_FALSE(b.Selected(1));
    EXPECT_TRUE(b.Selected(2));
    b.SetValue("");
    EXPECT_FALSE(b.Selected(0));
    b.SetValue("1");
    EXPECT_TRUE(b.Selected(1));
    // Only indexes of items: an element id, or anything else, is refused
    // and changes nothing.
    for (const char* s : {"3,", "-1,", "x,", "0,,", ",", "BOXbox3", "0,2,BOXbox2", "0,BOXbox0,", "0,0,", "0,0,0,0,0,0",
                          "1e1,", "BOXbox", " 1,", "1 ,", "+1,"}) {
        EXPECT_THROW(b.SetValue(s), EConvertError) << s;
        EXPECT_TRUE(b.Selected(1)) << s;
        EXPECT_FALSE(b.Selected(0)) << s;
    }
    // A post with the clicked box's id appended: the page says so, the
    // session goes on, and the flags stay.
    for (const char* posted : {"0,99,", "0,1,2,BOXbox0"}) {
        const std::string page = app.Submit("", "", {{"BOX", posted}});
        EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("The posted check list state is not valid."))
            << posted;
        EXPECT_TRUE(b.Selected(1));
        EXPECT_FALSE(b.Selected(0));
    }
    EXPECT_EQ(test::TestApp::AlertOf(app.Submit("", "", {{"BOX", "0,2,"}})), "");
    EXPECT_TRUE(b.Selected(0));
}

TEST(CheckList, AllCheckedRuleAndMarkup) {
    test::TestApp app;
    auto* f = app.CreateForm<TCheckForm>();
    TQorCheckListBox& b = *f->Box;
    EXPECT_FALSE(b.AllChecked());
    b.CheckAll();
    EXPECT_TRUE(b.AllChecked());
    // Flags beyond the items still count when every one is set.
    b.SetSelected(5, true);
    EXPECT_FALSE(b.AllChecked());
    b.SetSelected(3, true);
    b.SetSelected(4, true);
    EXPECT_TRUE(b.AllChecked());
    b.UnCheckAll();
    EXPECT_FALSE(b.Selected(0));
    f->Drop->SetSelected(1, true);
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("value=\"&lt;b&gt;&quot;b&quot;&lt;/b&gt;\""));
    EXPECT_THAT(page, ::testing::HasSubstr("&#36;Nc"));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<b>\"b\"</b>")));
    EXPECT_THAT(page, ::testing::HasSubstr("id=\"DROPbox1\" value=\"y\" CHECKED"));
    EXPECT_THAT(page, ::testing::HasSubstr("var BOXallchecked = false;"));
    for (const std::string& s : ScriptsOf(page)) EXPECT_TRUE(NodeAccepts(s)) << s.substr(0, 200);
}

TEST(CheckList, CallbacksAndReply) {
    test::TestApp app;
    auto* f = app.CreateForm<TCheckForm>();
    TQorCheckListBox& b = *f->Box;
    std::vector<std::pair<int, bool>> seen;
    b.OnAsyncCheckClick = [&](TIWControl& s, TStringList&, int index, bool check) {
        seen.emplace_back(index, check);
        static_cast<TQorCheckListBox&>(s).AsyncUpdate();
    };
    app.RenderPage();
    // The clicked box comes in its own field, an item's index or nothing.
    std::string reply = app.CallBack("BOX.DoOnAsyncCheckClick", {{"BOX", "1,"}, {"BOXCLICK", "1"}});
    EXPECT_EQ(b.CheckClick(), 1);
    for (const char* click : {"", "3", "-1", "BOXbox1", "1,"}) {
        app.CallBack("BOX.DoOnAsyncCheckClick", {{"BOX", "1,"}, {"BOXCLICK", click}});
        EXPECT_EQ(seen.size(), 1u) << click;
    }
    reply = app.CallBack("BOX.DoOnAsyncCheckAllClick", {{"BOX", "0,1,2,"}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(1, true));
    EXPECT_EQ(seen[1], std::make_pair(-1, true));
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"BOX\" type=\"TQORCHECKLISTBOX\""));
    const std::string execute = ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>");
    EXPECT_TRUE(NodeAccepts(execute));
    EXPECT_THAT(execute, ::testing::HasSubstr("&lt;b&gt;"));
    EXPECT_THAT(execute, ::testing::HasSubstr("BOXUpdateList(true,this,3);"));
}

}  // namespace
}  // namespace qor
