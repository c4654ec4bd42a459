// The continuous-scroll list: template slots, items up to the maximum,
// loads by scroll report and by button, strict posted state, item events.
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/ContinuousScroll.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompBase.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/controls/navigation/MenuTestUtil.h"

namespace qor::cscroll {
namespace {

// Exercises the list as a bare object, for filling templates and writing items, and on a form in a
// test application, for its callbacks. The callback tests render a page, post to one of the list's
// handlers, then read the server-side item count and the HTML that the reply's script would
// insert. InitialItemCount serves as the running total: a load raises it, and a later full render
// writes that many items. Several tests build on the state left by earlier posts, so their steps
// can't be reordered.
class TListForm : public TIWAppForm {
public:
    TListForm() { List = CreateComponent<TQorContinuousScroll>("List"); }
    TQorContinuousScroll* List;
};

using test::Has;

// The HTML the reply's script adds to the list, read back by node.
std::string AddedHTML(const std::string& reply) {
    // The result has the form where:html, for example "beforeend:<div>...". It is empty when the
    // script inserts nothing, and it holds the last insertion if there are several, because the
    // stub overwrites the variable.
    const std::string js = test::ExecuteTextOf(reply);
    // The stub document knows one id and answers null for others, such as LISTload. The empty
    // LISTScrollToBottom lets a script that calls it run on to the final write instead of stopping
    // with a ReferenceError.
    return test::RunNode(
        "var added = '';\n"
        "var list = { insertAdjacentHTML: function (w, h) { added = w + ':' + h; } };\n"
        "var document = { getElementById: function (id) { return id == 'LISTlist' ? list : null; } };\n"
        "function LISTScrollToBottom() {}\n" +
        js + "\nprocess.stdout.write(added);");
}

TEST(ContinuousScroll, TemplateSlots) {
    TQorContinuousScroll list;
    const struct {
        const char *tmpl, *filled;
    } cases[] = {
        {"a (#X) b", "a 1 b"}, {"a (#X", "a (#X"}, {"(#X)(#Y)", "1Y"}, {"no slots", "no slots"}, {"(#)", ""},
    };
    // Fields other than X get their own name as value, so "(#X)(#Y)" gives "1Y" and the nameless
    // slot gives an empty text. A slot that isn't closed is copied as it stands.
    list.OnNeedItemData = [](TIWControl&, int, const std::string& f, std::string& v) { v = f == "X" ? "1" : f; };
    for (const auto& c : cases) {
        list.SetItemTemplate(c.tmpl);
        EXPECT_EQ(list.FillItemTemplate(0), c.filled) << c.tmpl;
    }
    // Without a handler the slot becomes empty but is still removed, which leaves the two blanks
    // that stood around it.
    list.OnNeedItemData = nullptr;
    list.SetItemTemplate("a (#X) b");
    EXPECT_EQ(list.FillItemTemplate(0), "a  b");

    // Empty items are numbered; only those below the maximum are written.
    list.SetItemTemplate("");
    list.SetInitialItemCount(3);
    EXPECT_EQ(list.RenderItems(0), "<div>item 1</div><div>item 2</div><div>item 3</div>");
    list.SetMaxItemCount(2);
    EXPECT_EQ(list.RenderItems(0), "<div>item 1</div><div>item 2</div>");
    // Handlers get indexes from 0, while the default texts count from 1. Starting at 1 with a
    // maximum of 2 leaves a single item to write.
    list.OnNeedItem = [](TIWControl&, int i, std::string& t) { t = "#" + std::to_string(i); };
    EXPECT_EQ(list.RenderItems(1), "<div>#1</div>");
    // Both values lie outside the accepted range and are ignored without an exception, so the
    // default of 80 stays.
    list.SetLoadScrollPercent(0);
    list.SetLoadScrollPercent(101);
    EXPECT_EQ(list.LoadScrollPercent(), 80);
}

TEST(ContinuousScroll, ButtonLoadsUpToTheMaximum) {
    test::TestApp app;
    auto* f = app.CreateForm<TListForm>();
    TQorContinuousScroll& l = *f->List;
    l.SetLoadItems(liOnButtonClick);
    // Two above the starting count of 30, so the first load is cut short: it takes items 30 and 31
    // instead of the usual five.
    l.SetMaxItemCount(32);
    l.SetItemTemplate("<span title=\"(#T)\">(#T)</span>");
    // The apostrophe here and the double quotes in the template have to survive both the HTML and
    // the script string of the reply.
    l.OnNeedItemData = [](TIWControl&, int i, const std::string&, std::string& v) { v = "it's " + std::to_string(i); };
    int loads = 0;
    l.OnAsyncLoadItems = [&](TIWControl&, TStringList&) { ++loads; };
    std::string page = app.RenderPage();
    // A label that acts as a button: Enter and Space press it too.
    EXPECT_TRUE(Has(page,
                    "<div class=\"LISTload\" id=\"LISTload\" onclick=\"LISTLoadItems()\" role=\"button\" "
                    "onkeydown=\"if (event.key == 'Enter' || event.key == ' ') { event.preventDefault(); "
                    "LISTLoadItems(); }\" tabindex=\"0\">Load more items</div>"));
    for (const std::string& s : test::ScriptsOf(page)) {
        if (Has(s, "LISTGetParentScroller")) {
            EXPECT_TRUE(test::NodeAccepts(s));
        }
    }

    std::string reply = app.CallBack("LIST.DoOnAsyncLoadItems", {{"LIST", "0"}});
    EXPECT_EQ(l.InitialItemCount(), 32);
    EXPECT_EQ(loads, 1);
    // Apostrophes and quotes arrive as they were.
    EXPECT_EQ(AddedHTML(reply),
              "beforeend:<div><span title=\"it's 30\">it's 30</span></div>"
              "<div><span title=\"it's 31\">it's 31</span></div>");
    EXPECT_TRUE(Has(test::ExecuteTextOf(reply), "getElementById(\"LISTload\")"));
    // At the maximum the event still fires, hence the second count, but nothing is inserted.
    reply = app.CallBack("LIST.DoOnAsyncLoadItems", {{"LIST", "0"}});
    EXPECT_EQ(AddedHTML(reply), "");
    EXPECT_EQ(loads, 2);
    page = app.RenderPage();
    EXPECT_TRUE(Has(page, "style=\"visibility:hidden;\""));

    // A button at the top inserts before; liNever loads only from code.
    l.SetMaxItemCount(40);
    l.LoadItemsButton().Position = pTop;
    app.RenderPage();
    EXPECT_EQ(AddedHTML(app.CallBack("LIST.DoOnAsyncLoadItems", {{"LIST", "0"}})).substr(0, 11), "afterbegin:");
    // A full render keeps the inserted items where the list put them: on top,
    // the latest insertion first.
    EXPECT_EQ(AddedHTML(app.CallBack("LIST.DoOnAsyncLoadItems", {{"LIST", "0"}})).substr(0, 11), "afterbegin:");
    page = app.RenderPage();
    // The surrounding > and < keep 3 from matching inside 32, and keep the same text in the title
    // attribute from matching at all.
    const auto at = [&](int i) { return page.find(">it's " + std::to_string(i) + "<"); };
    ASSERT_NE(at(0), std::string::npos);
    // The second load stands above the first, and both keep ascending order inside their own
    // batch. The original items follow from 0.
    const int shown[] = {37, 38, 39, 32, 33, 34, 35, 36, 0, 1, 31};
    for (std::size_t k = 1; k < std::size(shown); ++k) EXPECT_LT(at(shown[k - 1]), at(shown[k])) << shown[k];
    // A new count starts the list afresh, in the order of the numbers.
    l.SetInitialItemCount(3);
    page = app.RenderPage();
    EXPECT_LT(at(0), at(1));
    EXPECT_LT(at(1), at(2));
    // With 32 items and a maximum of 40 there is room again, so the empty reply below comes from
    // liNever and not from the maximum.
    l.SetInitialItemCount(32);
    l.SetLoadItems(liNever);
    app.RenderPage();
    EXPECT_EQ(AddedHTML(app.CallBack("LIST.DoOnAsyncLoadItems", {{"LIST", "0"}})), "");
    // The handler inserts at the end although the button's position is still pTop.
    l.OnAsyncLoadItems = [&](TIWControl&, TStringList&) { l.AsyncInsertItemsAfter(); };
    EXPECT_EQ(AddedHTML(app.CallBack("LIST.DoOnAsyncLoadItems", {{"LIST", "0"}})).substr(0, 10), "beforeend:");
}

TEST(ContinuousScroll, ScrollReportsLoadPastThePercentageOnce) {
    test::TestApp app;
    auto* f = app.CreateForm<TListForm>();
    TQorContinuousScroll& l = *f->List;
    int reports = 0;
    l.OnAsyncScroll = [&](TIWControl&, TStringList&) { ++reports; };
    app.RenderPage();
    // Posted values are the scroll position and its range. The steps share one list, so each
    // starts from the count and the highest loading position left before it. 900 of 1200 is 75 %,
    // while 960 of 1200 is exactly 80 % and loads again.
    const struct {
        const char* posted;
        int count;
    } steps[] = {
        {"100:1000", 30},                    // below 80 %
        {"800:1000", 35},                    // at 80 %: loads
        {"800:1000", 35},                    // not above the highest that loaded
        {"790:1000", 35}, {"900:1200", 35},  // below 80 % of the new range
        {"960:1200", 40},
    };
    for (const auto& s : steps) {
        app.CallBack("LIST.DoOnAsyncScroll", {{"LIST", s.posted}});
        EXPECT_EQ(l.InitialItemCount(), s.count) << s.posted;
    }
    // The event fires for all six posts, although two of them loaded items.
    EXPECT_EQ(reports, 6);
}

TEST(ContinuousScroll, PostedStateIsStrictAndClamped) {
    test::TestApp app;
    auto* f = app.CreateForm<TListForm>();
    TQorContinuousScroll& l = *f->List;
    // The rejected forms: a missing or surplus part, hexadecimal, plus sign, leading blank,
    // exponent, a broken percent escape, an item index of -2 or 101, and a number with too many
    // digits.
    const char* bad[] = {"x",      "1:",      ":5",      "1:2:3", "0x10",
                         "+5:9",   " 5",      "a^b",     "a^b^c", "a^b^1^2",
                         "a^b^-2", "a^b^101", "a^%zz^1", "1e3",   "99999999999999:1"};
    for (const char* v : bad) {
        app.InSession([&] { EXPECT_THROW(l.SetValue(v), EIWInvalidValue) << v; });
    }
    // A position beyond the posted end is pulled back to that end, so 500 becomes 300.
    app.InSession([&] { l.SetValue("500:300"); });
    EXPECT_EQ(l.ScrollTop(), 300);
    EXPECT_EQ(l.ScrollEnd(), 300);
    // A minus sign is legal here, unlike a plus, and the position is raised to 0. An end of twelve
    // digits is still read and then cut to the limit, whereas the fourteen digits above were
    // refused.
    app.InSession([&] { l.SetValue("-5:999999999999"); });
    EXPECT_EQ(l.ScrollTop(), 0);
    EXPECT_EQ(l.ScrollEnd(), TQorContinuousScroll::kMaxScrollOffset);
    app.InSession([&] { l.SetValue("42"); });
    EXPECT_EQ(l.ScrollTop(), 42);

    // An item's event, its texts decoded.
    std::string type, id;
    // Starts at a value the parser refuses, so it can't be mistaken for a delivered index.
    int index = -2;
    l.OnAsyncControlEvent = [&](TIWControl&, TStringList&, const std::string& t, const std::string& c, int i) {
        type = t;
        id = c;
        index = i;
    };
    const std::string page = app.RenderPage();
    EXPECT_TRUE(Has(page, "LIST.DoOnAsyncControlEvent"));
    // The parts are split at ^ before they are decoded, so %5E turns into a ^ inside the id
    // instead of starting a fourth part.
    app.CallBack("LIST.DoOnAsyncControlEvent", {{"LIST", "Click^cb%5E1^3"}});
    EXPECT_EQ(type, "Click");
    EXPECT_EQ(id, "cb^1");
    EXPECT_EQ(index, 3);
    // A rejected post changes nothing and the session goes on.
    const std::string reply = app.CallBack("LIST.DoOnAsyncControlEvent", {{"LIST", "Click^x^1000"}});
    EXPECT_EQ(index, 3);
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>");
}

TEST(ContinuousScroll, ItemCountPerLoadIsBounded) {
    test::TestApp app;
    auto* f = app.CreateForm<TListForm>();
    TQorContinuousScroll& l = *f->List;
    l.SetLoadItems(liOnButtonClick);
    // Both numbers are far above the cap for one load, so neither the maximum nor the delta
    // decides the result. The cap bounds what a load adds, not the total.
    l.SetMaxItemCount(1 << 30);
    l.SetItemDelta(1 << 29);
    app.RenderPage();
    app.CallBack("LIST.DoOnAsyncLoadItems", {{"LIST", "0"}});
    EXPECT_EQ(l.InitialItemCount(), 30 + TQorContinuousScroll::kMaxItemsPerLoad);
}

}  // namespace
}  // namespace qor::cscroll
