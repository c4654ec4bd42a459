// The advanced radio group and its own integer list: layout in columns,
// input and picture modes, custom values, strict posted state, callbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "controls/panels/RadioGroup.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWAppForm.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor {
namespace {

using test::CountOf;
using test::ExecuteTextOf;
using test::NodeAccepts;
using test::StartTagWithId;

class TGroupForm : public TIWAppForm {
public:
    // Captions end in the item number, which Rows reads back as a single digit, so layout tests
    // need to stay at ten items or fewer.
    explicit TGroupForm(int items = 5) {
        SetBounds(0, 0, 600, 400);
        Group = CreateComponent<TQorAdvRadioGroup>("Grp");
        for (int i = 0; i < items; ++i) Group->Items().Add("Item " + std::to_string(i));
    }
    TQorAdvRadioGroup* Group;
};

// The rows of the group's table: per row, the item numbers of its cells
// (-1 for an empty cell); `open` tells whether the last row was closed.
std::vector<std::vector<int>> Rows(const std::string& html, bool& lastClosed) {
    // The page must contain a table: without one, find returns npos and substr throws
    // std::out_of_range.
    std::vector<std::vector<int>> rows;
    const std::size_t start = html.find("<TABLE"), end = html.find("</TABLE>");
    const std::string table = html.substr(start, end - start);
    const std::regex cell("<TD[^>]*>(.*?)</TD>");
    std::size_t at = 0;
    // Rows are cut at the next <TR> rather than at </TR>, since the last row may lack its closing
    // tag.
    while ((at = table.find("<TR>", at)) != std::string::npos) {
        const std::size_t next = table.find("<TR>", at + 4);
        const std::string row = table.substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::vector<int> cells;
        for (auto it = std::sregex_iterator(row.begin(), row.end(), cell); it != std::sregex_iterator(); ++it) {
            const std::string content = (*it)[1];
            const std::size_t item = content.find("Item ");
            // The digit stands five characters after the start of "Item ", so "Item 3" yields 3. A
            // cell without that text counts as empty.
            cells.push_back(item == std::string::npos ? -1 : content[item + 5] - '0');
        }
        rows.push_back(cells);
        // Overwritten for each row, so the caller is left with the answer for the last one.
        lastClosed = row.find("</TR>") != std::string::npos;
        at += 4;
    }
    return rows;
}

TEST(RadioGroupIntList, GrowsWithOnesAndReadsCommaText) {
    radiogroup::TIntList list;
    int changes = 0;
    list.OnChange = [&](radiogroup::TIntList&) { ++changes; };
    // A negative index reads as 0 and adds nothing, unlike an index past the end.
    EXPECT_EQ(list.Items(-1), 0);
    EXPECT_EQ(list.Count(), 0);
    // Reading index 5 of an empty list fills positions 0 to 5 with ones, and OnChange fires once
    // per added entry, hence six changes.
    EXPECT_EQ(list.Items(5), 1);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(list.StrValue(), "1,1,1,1,1,1");
    list.Delete(0);
    EXPECT_EQ(changes, 7);
    // Five entries remain, so the last valid index is 4. Delete does not grow the list the way
    // reading does.
    EXPECT_THROW(list.Delete(5), EListError);
    EXPECT_THROW(list.Items(radiogroup::TIntList::kMaxCount), EListError);

    list.SetStrValue("1,0,12");
    EXPECT_EQ(list.StrValue(), "1,0,12");
    list.SetStrValue("4, 5");
    EXPECT_EQ(list.StrValue(), "4,5");
    list.SetStrValue("");
    EXPECT_EQ(list.StrValue(), "");
    // Parsing stops at the first bad entry and what was read before it stays, so the list holds 7
    // and not its earlier content.
    EXPECT_THROW(list.SetStrValue("7,x,9"), EConvertError);
    EXPECT_EQ(list.StrValue(), "7");
}

TEST(RadioGroup, ColumnsInBothLayouts) {
    test::TestApp app;
    auto* form = app.CreateForm<TGroupForm>();
    TQorAdvRadioGroup& g = *form->Group;
    EXPECT_EQ(g.Width(), 120);
    EXPECT_EQ(g.ItemIndex(), 0);
    g.SetColumns(2);
    bool closed = false;
    std::string page = app.RenderPage();
    // By default items run down the columns: five items in two columns need three rows, and row r
    // holds items r and r + 3. Item 5 does not exist, so the last row is filled with an empty
    // cell.
    EXPECT_EQ(Rows(page, closed), (std::vector<std::vector<int>>{{0, 3}, {1, 4}, {2, -1}}));
    EXPECT_TRUE(closed);
    // Three rows of two cells, the empty one included, each 100 / 2 percent wide.
    EXPECT_EQ(CountOf(page, "vertical-align:top;width:50%"), 6);

    g.SetLayout(glHorizontal);
    page = app.RenderPage();
    // Horizontally the items run along the rows. The short last row gets no filler cell and, as
    // the next check records, no closing tag.
    EXPECT_EQ(Rows(page, closed), (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4}}));
    EXPECT_FALSE(closed);

    // Lines between columns, not after the last.
    g.SetColumnBorderWidth(1);
    g.SetColumnBorderColor(clRed);
    page = app.RenderPage();
    // One line per row, after its first column. Item 4 stands alone in its row but is still in the
    // first column, so it has one too.
    EXPECT_EQ(CountOf(page, "border-right:1px solid #FF0000;"), 3);
    g.SetColumnBorderColor(clNone);
    EXPECT_EQ(CountOf(app.RenderPage(), "border-right"), 0);
    // The colour is restored first, so that the missing lines can only come from the zero width.
    g.SetColumnBorderColor(clRed);
    g.SetColumnBorderWidth(0);
    EXPECT_EQ(CountOf(app.RenderPage(), "border-right"), 0);
    // Fewer than one column is one column.
    g.SetColumns(0);
    EXPECT_EQ(g.Columns(), 1);
}

TEST(RadioGroup, InputModeMarkupAndScripts) {
    test::TestApp app;
    auto* form = app.CreateForm<TGroupForm>(3);
    TQorAdvRadioGroup& g = *form->Group;
    // The caption is written as markup, so its tags arrive unescaped in the legend.
    g.SetCaption("<b>Pick</b>");
    g.SetBackGroundColor(clWhite);
    g.SetItemIndex(1);
    g.OnClick = [](TIWControl&) {};
    // Three pictures of four: still radio inputs.
    g.SetRadioChecked("c.gif");
    g.SetRadioUnchecked("u.gif");
    g.SetRadioCheckedDisabled("cd.gif");
    std::string page = app.RenderPage();
    // Picture mode needs all four pictures; with the fourth unset the group falls back to radio
    // inputs.
    EXPECT_FALSE(g.ImageMode());
    EXPECT_THAT(page,
                ::testing::HasSubstr(
                    "<LEGEND style=\"font-size:10pt;font-weight:normal;font-style:normal;\"><b>Pick</b></LEGEND>"));
    EXPECT_THAT(page,
                ::testing::HasSubstr("border:1px solid #000000;width:120px;height:auto;background-color:#FFFFFF;"));
    // Ids count from one and script arguments from zero, so selected item 1 is GRP_CHK_2 and calls
    // GRPRadioClick(1, ...). The second argument is true from the input and false from the
    // caption.
    const std::string second = StartTagWithId(page, "GRP_CHK_2");
    EXPECT_THAT(second, ::testing::HasSubstr("TYPE=\"RADIO\" CHECKED NAME=\"GRPCHK\""));
    EXPECT_THAT(second, ::testing::HasSubstr("onClick=\"GRPRadioClick(1,true);\""));
    EXPECT_THAT(page, ::testing::HasSubstr("<SPAN OnClick=\"GRPRadioClick(1,false);\">Item 1</SPAN>"));
    EXPECT_EQ(test::RawAttrOf(StartTagWithId(page, "GRP_INPUT"), "value"), "1");
    EXPECT_THAT(page, ::testing::HasSubstr("SubmitClick('GRP','',false);"));
    EXPECT_THAT(page, ::testing::HasSubstr("GRPSetCustomValues();"));
    // Both script blocks pass node.
    std::size_t at = page.find("<script>\rvar GRPIndex = 1;");
    ASSERT_NE(at, std::string::npos);
    for (int i = 0; i < 2; ++i) {
        // 8 is the length of "<script>", so the text handed to node begins right behind the tag.
        const std::size_t start = page.find("<script>", at) + 8, end = page.find("</script>", start);
        EXPECT_TRUE(NodeAccepts(page.substr(start, end - start))) << i;
        at = end;
    }
    // An asynchronous click empties the submit.
    g.OnAsyncClick = [](TIWControl&, TStringList&) {};
    page = app.RenderPage();
    EXPECT_THAT(page,
                ::testing::HasSubstr("processAjaxEvent('onClick', GRPIWCL,'GRP.DoOnAsyncClick',true, null, true);"));
    // OnClick is still assigned, but the asynchronous handler takes precedence in the script.
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("SubmitClick('GRP'")));

    // A group that is not enabled (or not editable) disables every item.
    g.SetEditable(false);
    page = app.RenderPage();
    EXPECT_EQ(CountOf(page, " DISABLED onClick"), 3);
    // The captions lose their click handler as well, or they would still select a disabled item.
    EXPECT_EQ(CountOf(page, "<SPAN OnClick"), 0);
}

TEST(RadioGroup, ImageModeUsesTheFourPictures) {
    test::TestApp app;
    auto* form = app.CreateForm<TGroupForm>(3);
    TQorAdvRadioGroup& g = *form->Group;
    g.SetRadioChecked("/files/c.gif");
    g.SetRadioUnchecked("/files/u.gif");
    g.SetRadioCheckedDisabled("/files/cd.gif");
    g.SetRadioUncheckedDisabled("/files/ud.gif");
    std::string page = app.RenderPage();
    EXPECT_TRUE(g.ImageMode());
    // A picture item is a radio button to the keyboard: in the tab order,
    // pressed by Enter and Space, named by its caption (the picture itself
    // has an empty alternative text).
    EXPECT_THAT(page, ::testing::HasSubstr("<IMG SRC=\"/files/c.gif\" ALT=\"\" NAME=\"GRP_CHK\" id=\"GRP_CHK_1\" "
                                           "onClick=\"GRPRadioClick(0);\" role=\"radio\" aria-checked=\"true\" "
                                           "tabindex=\"0\" class=\"qorPanelKey\" onkeydown=\"if "
                                           "(QorPanelKeyPress(event)) GRPRadioClick(0)\" "
                                           "aria-labelledby=\"GRP_CHK_1_TXT\">"));
    EXPECT_THAT(page, ::testing::HasSubstr("<SPAN id=\"GRP_CHK_1_TXT\""));
    EXPECT_THAT(page, ::testing::HasSubstr("<IMG SRC=\"/files/u.gif\" ALT=\"\" NAME=\"GRP_CHK\" id=\"GRP_CHK_2\""));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("TYPE=\"RADIO\"")));
    g.SetEnabled(false);
    // The disabled pictures replace the normal ones, and the click, the tab stop and the key
    // handler go away. The role and checked state stay so that the choice can still be announced.
    page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr("<IMG SRC=\"/files/cd.gif\" ALT=\"\" NAME=\"GRP_CHK\" id=\"GRP_CHK_1\" "
                                           "role=\"radio\" aria-checked=\"true\" aria-labelledby=\"GRP_CHK_1_TXT\">"));
    EXPECT_THAT(page, ::testing::HasSubstr("<IMG SRC=\"/files/ud.gif\" ALT=\"\" NAME=\"GRP_CHK\" id=\"GRP_CHK_3\" "
                                           "role=\"radio\" aria-checked=\"false\" aria-labelledby=\"GRP_CHK_3_TXT\">"));
    EXPECT_EQ(CountOf(page, "RadioClick(0"), 0);
}

TEST(RadioGroup, CustomValueFields) {
    test::TestApp app;
    auto* form = app.CreateForm<TGroupForm>(0);
    TQorAdvRadioGroup& g = *form->Group;
    g.Items().Add("Red");
    // An INPUT tag inside a caption becomes a text field of the group: width turns into a CSS
    // width and color into the background colour.
    g.Items().Add("Other <INPUT width=\"80px\" color=\"yellow\">");
    g.Items().Add("Blue <INPUT color=\"#EEE\">");
    app.RenderPage();
    // Posted values come back into the fields, escaped.
    app.Submit("", "", {{"GRP", "1|^%22%3E%3Cb%3E^x%5Ey"}});
    EXPECT_EQ(g.ItemIndex(), 1);
    // One value per item, including Red, which has no field and gets an empty text.
    ASSERT_EQ(g.Values().Count(), 3);
    EXPECT_EQ(g.Values()[1], "\"><b>");
    // The text is split at ^ before it is decoded, so %5E comes back as a caret inside the value
    // instead of separating two values.
    EXPECT_EQ(g.Values()[2], "x^y");
    const std::string page = app.RenderPage();
    EXPECT_THAT(page,
                ::testing::HasSubstr("<INPUT onclick=\"event.cancelBubble = true;\" VALUE=\"&quot;&gt;&lt;b&gt;\" "
                                     "ONBLUR=\"GRPSetCustomValues()\" TYPE=\"TEXT\" ID=\"GRPVAL1\" "
                                     "style=\"width:80px;background-color:yellow\">"));
    EXPECT_THAT(page, ::testing::HasSubstr("ID=\"GRPVAL2\" style=\"background-color:#EEE\">"));
    EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<b>\"")));
    // The script collects three values.
    EXPECT_THAT(page, ::testing::HasSubstr("for (var i = 0; i < 3; i++)"));
}

TEST(RadioGroup, PostedStateIsStrict) {
    test::TestApp app;
    auto* form = app.CreateForm<TGroupForm>(3);
    TQorAdvRadioGroup& g = *form->Group;
    g.Values().Add("keep");
    // The cases run in order against one group, so an expectation may rest on the case before:
    // "|x" keeps index 2 from "2|a^b", and "-1" keeps the value x.
    struct Case {
        const char* posted;
        int index;
        std::vector<std::string> values;
    };
    const Case accepted[] = {
        {"2", 2, {"keep"}}, {"2|a^b", 2, {"a", "b"}}, {"|x", 2, {"x"}},
        {"-1", -1, {"x"}},  {"0|", 0, {""}},          {"1|%7C^%5E^%25", 1, {"|", "^", "%"}},
    };
    for (const Case& c : accepted) {
        g.SetValue(c.posted);
        EXPECT_EQ(g.ItemIndex(), c.index) << c.posted;
        EXPECT_EQ(g.Values().Items(), c.values) << c.posted;
    }
    // With three items the index may go from -1 to 2 and at most three values may follow. Signs
    // other than the minus of -1, spaces, trailing characters and broken percent codes are refused
    // too.
    const char* refused[] = {"3", "-2", "x", "1x", " 1", "+1", "99999999999999999999", "1|%zz", "1|a^b^c^d", "x|a"};
    for (const char* s : refused) {
        EXPECT_THROW(g.SetValue(s), EConvertError) << s;
        // Index 1 and three values are left from the last accepted case. Even "1|a^b^c^d", whose
        // index is fine, must leave the values alone.
        EXPECT_EQ(g.ItemIndex(), 1) << s;
        EXPECT_EQ(g.Values().Count(), 3) << s;
    }
    // Through a request: the page reports the rejection, the group keeps
    // its state.
    const std::string page = app.Submit("", "", {{"GRP", "7"}});
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("The posted radio group state is not valid."));
    EXPECT_EQ(g.ItemIndex(), 1);
    // A group nobody can use ignores posts.
    g.SetEnabled(false);
    // The same value would be accepted by an enabled group; here it neither throws nor changes the
    // index.
    g.SetValue("0");
    EXPECT_EQ(g.ItemIndex(), 1);
}

TEST(RadioGroup, CallbackAndReply) {
    test::TestApp app;
    auto* form = app.CreateForm<TGroupForm>(3);
    TQorAdvRadioGroup& g = *form->Group;
    int clicks = 0, asyncClicks = 0;
    g.OnClick = [&](TIWControl&) { ++clicks; };
    g.OnAsyncClick = [&](TIWControl& sender, TStringList&) {
        ++asyncClicks;
        sender.Invalidate();
    };
    app.RenderPage();
    // The posted index is applied along with the callback, so the group already stands at 2 when
    // it is checked below.
    const std::string reply = app.CallBack("GRP.DoOnAsyncClick", {{"GRP", "2"}});
    EXPECT_EQ(asyncClicks, 1);
    EXPECT_EQ(g.ItemIndex(), 2);
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"GRP\" type=\"TQORADVRADIOGROUP\""));
    const std::string execute = ExecuteTextOf(reply);
    ASSERT_NE(execute, "<invalid>");
    EXPECT_TRUE(NodeAccepts(execute));
    // Index 2 is the third input, GRP_CHK_3. The reply updates the existing inputs and the state
    // input in place.
    EXPECT_THAT(execute, ::testing::HasSubstr(
                             "getElementById(\"GRP_CHK_3\");\n  if (e) { e.checked = true; e.disabled = false; }"));
    EXPECT_THAT(execute, ::testing::HasSubstr("if (e) e.value = \"2\";"));

    app.Submit("GRP", "", {{"GRP", "0"}});
    // A count of one shows that the submit ran OnClick and that the callback before it did not.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g.ItemIndex(), 0);
    // A disabled group's callback is not run.
    g.SetEnabled(false);
    app.RenderPage();
    app.CallBack("GRP.DoOnAsyncClick");
    EXPECT_EQ(asyncClicks, 1);
}

}  // namespace
}  // namespace qor
