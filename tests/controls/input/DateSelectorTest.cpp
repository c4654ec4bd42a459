/*
 * Exercises the selector that shows a date as three lists for year, month and day, with a hidden
 * input holding the posted text. Rendering builds the lists from the date, the style and the month
 * names. The page script keeps the hidden input and the length of the day list in step with the
 * user's choice, and a posted text is read back in the fixed order day, month, year. Replies carry
 * list values only when the server's date differs from what the browser sent. Expected values come
 * from the HTML, from replies and from running the script in Node.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "controls/input/Calendar.h"
#include "platform/rtl/Exception.h"
#include "tests/controls/input/DateTestUtil.h"
#include "tests/platform/web/XmlCheck.h"

namespace qor {
namespace {

using test::CountOf;
using test::DatePage;

// The options of the list with that id: "value:text", "*" before the
// selected one.
std::vector<std::string> Options(const std::string& html, const std::string& id) {
    // The search includes the closing quote, so an id that merely begins with the wanted one does
    // not match.
    const std::size_t at = html.find("id=\"" + id + "\"");
    if (at == std::string::npos) return {};
    const std::string list = html.substr(at, html.find("</select>", at) - at);
    // Only options written in exactly this form are found, with the selected mark before a numeric
    // value. Any other option is skipped without an error, which is why callers check the number
    // of results before they index into them. The pattern is static so that it is compiled once.
    static const std::regex re(R"(<option (selected )?value=(\d+)>([^<]*)</option>)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(((*it)[1].matched ? "*" : "") + (*it)[2].str() + ":" + (*it)[3].str());
    return out;
}

// A new selector starts on 1 January of the current year, not on today, and its year range runs
// from that year to five years later, here 2012 to 2017.
TEST(DateSelector, DefaultsAndSetters) {
    SetClock([] { return EncodeDate(2012, 5, 17); });
    TQorDateSelector s;
    ResetClock();
    EXPECT_EQ(s.Width(), 208);
    EXPECT_EQ(s.Height(), 24);
    EXPECT_EQ(s.Date(), EncodeDate(2012, 1, 1));
    EXPECT_EQ(s.YearFrom(), 2012);
    EXPECT_EQ(s.YearTo(), 2017);
    EXPECT_EQ(s.Style(), dpYearMonthDay);
    EXPECT_TRUE(s.ShowDay());
    EXPECT_TRUE(s.ShowYear());
    EXPECT_EQ(s.NameOfMonths().Count(), 12);
    s.SetDay(31);
    EXPECT_EQ(s.Day(), 31);
    // Changing the month does not touch the day, so 31 stays beside February. Setting day 30 is
    // then ignored because February has no such day, and month 13 is ignored too. These setters do
    // not raise; only posted texts do.
    s.SetMonth(2);
    s.SetDay(30);
    EXPECT_EQ(s.Day(), 31);
    s.SetMonth(13);
    EXPECT_EQ(s.Month(), 2);
    s.SetDate(EncodeDate(2008, 2, 29));
    EXPECT_EQ(s.Date(), EncodeDate(2008, 2, 29));
}

// Years are taken as written: 1/1/0 fails here, while the picker reads a typed year 0 as 2000.
// Leading to trailing, the three parts must be numbers that together name an existing day.
TEST(DateSelector, PostedValuesAreReadStrictly) {
    DatePage page;
    TQorDateSelector& s = *page.form->Sel;
    page.app.InSession([&] { s.SetValue("7/3/2012"); });
    EXPECT_EQ(s.Date(), EncodeDate(2012, 3, 7));
    page.app.InSession([&] { s.SetValue("29/2/2008"); });
    EXPECT_EQ(s.Date(), EncodeDate(2008, 2, 29));
    const std::vector<std::string> bad = {"31/4/2012", "0/1/2008", "1/13/2008", "1/0/2008",
                                          "29/2/2009", "1/1/0",    "1/1/10000", "x/1/2008",
                                          "1/x/2008",  "",         "7/3",       std::string(10240, '3')};
    for (const std::string& b : bad) {
        EXPECT_THROW(page.app.InSession([&] { s.SetValue(b); }), EConvertError) << b.substr(0, 20);
        // The last good date must survive each failure, so no part of a rejected text may be
        // stored before the whole is checked.
        EXPECT_EQ(s.Date(), EncodeDate(2008, 2, 29));
    }
    page.app.InSession([&] { s.Submit("31/1/2010"); });
    EXPECT_EQ(s.Date(), EncodeDate(2010, 1, 31));
}

// The click event runs before the parameter is read, so it counts even when the parameter then
// raises. A parameter counts as a date text when it has two separators and ends in a plain number:
// 1/1/x is ignored, while x/1/2008 raises.
TEST(DateSelector, SubmitRunsTheInheritedSubmitAndIgnoresAParameterThatIsNoDateText) {
    DatePage page;
    TQorDateSelector& s = *page.form->Sel;
    int clicks = 0;
    s.OnClick = [&](TIWControl&) { ++clicks; };
    page.app.InSession([&] { s.SetValue("29/2/2008"); });
    struct Case {
        std::string param;
        bool raises;  // a date text that names no day
    };
    for (const Case& c : std::vector<Case>{{"", false},
                                           {"7/3", false},
                                           {std::string(10240, '3'), false},
                                           {"1/1/x", false},
                                           {"1/1/2008 ", false},
                                           {"1/1/-5", false},
                                           {"31/4/2012", true},
                                           {"0/1/2008", true},
                                           {"1/13/2008", true},
                                           {"29/2/2009", true},
                                           {"1/1/0", true},
                                           {"1/1/10000", true},
                                           {"x/1/2008", true}}) {
        SCOPED_TRACE(c.param.substr(0, 20));
        const int before = clicks;
        if (c.raises)
            EXPECT_THROW(page.app.InSession([&] { s.Submit(c.param); }), EConvertError);
        else
            EXPECT_NO_THROW(page.app.InSession([&] { s.Submit(c.param); }));
        EXPECT_EQ(clicks, before + 1);
        EXPECT_EQ(s.Date(), EncodeDate(2008, 2, 29));
    }
    page.app.InSession([&] { s.Submit("7/3/2012"); });
    // The 13 rows and this last submit make 14 clicks; setting the value at the start fired none.
    EXPECT_EQ(clicks, 14);
    EXPECT_EQ(s.Date(), EncodeDate(2012, 3, 7));
}

TEST(DateSelector, ListsFollowTheDateAndTheStyle) {
    DatePage page;
    TQorDateSelector& s = *page.form->Sel;
    s.SetDate(EncodeDate(2008, 2, 6));
    std::string html = page.app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<#")));
    EXPECT_THAT(html, ::testing::HasSubstr("FindElem('SEL1').value=\"6/2/2008\";"));
    const std::vector<std::string> years = Options(html, "SEL1YEAR");
    // The list covers the selector's whole range, 2003 to 2012, which makes ten entries with 2008
    // at index 5.
    ASSERT_EQ(years.size(), 10u);
    EXPECT_EQ(years.front(), "2003:2003");
    EXPECT_EQ(years[5], "*2008:2008");
    EXPECT_EQ(years.back(), "2012:2012");
    const std::vector<std::string> months = Options(html, "SEL1MONTH");
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[1], "*2:February");
    const std::vector<std::string> days = Options(html, "SEL1DAY");
    // The day list is as long as the month, so February 2008 offers 29 days.
    ASSERT_EQ(days.size(), 29u);
    EXPECT_EQ(days[5], "*6:6");
    // Year, month, day by default; every order puts the lists in turn.
    const auto order = [&](const std::string& page) {
        const std::size_t y = page.find("id=\"SEL1YEAR\""), m = page.find("id=\"SEL1MONTH\""),
                          d = page.find("id=\"SEL1DAY\"");
        std::string o;
        // Walks through the ids that begin with the control's name. Ids of other elements match
        // none of the three positions and add no letter.
        for (std::size_t at = std::min({y, m, d}); o.size() < 3; at = page.find("id=\"SEL1", at + 1)) {
            if (at == y) o += 'Y';
            if (at == m) o += 'M';
            if (at == d) o += 'D';
        }
        return o;
    };
    EXPECT_EQ(order(html), "YMD");
    const std::pair<TQorDatePresentation, const char*> styles[] = {
        {dpDayMonthYear, "DMY"}, {dpMonthDayYear, "MDY"}, {dpYearDayMonth, "YDM"}};
    for (const auto& [style, expected] : styles) {
        s.SetStyle(style);
        EXPECT_EQ(order(page.app.RenderPage()), expected);
    }
    // A year outside the range: the list shows the range, none selected.
    s.SetYear(2015);
    // A hidden year list is still written to the page, only not displayed, so the script can go on
    // reading the year from it.
    s.SetShowYear(false);
    html = page.app.RenderPage();
    EXPECT_EQ(CountOf(html, "<option selected value=20"), 0);
    EXPECT_THAT(html, ::testing::HasSubstr("<select id=\"SEL1YEAR\" style=\"display:none\">"));
    // Short month lists are completed; long enough ones stay.
    s.NameOfMonths().SetText("Jan\nFeb");
    html = page.app.RenderPage();
    // Completion appends all twelve default names: 2 plus 12 make 14, and January lands at index 2
    // with the value 3. The second render finds at least twelve names and adds nothing.
    EXPECT_EQ(s.NameOfMonths().Count(), 14);
    EXPECT_EQ(Options(html, "SEL1MONTH")[2], "3:January");
    page.app.RenderPage();
    EXPECT_EQ(s.NameOfMonths().Count(), 14);
}

// Follows awkward names from the setters into HTML and script, then checks which changes a
// callback reply sends back. The month name contains a closing script tag, which must be escaped
// wherever it is written.
TEST(DateSelector, ScriptsCallbacksAndStyles) {
    DatePage page;
    TQorDateSelector& s = *page.form->Sel;
    s.Font().SetFontName("Arial'\"<");
    s.Font().SetBold(true);
    s.SetBGColor(clYellow);
    s.SetTabOrder(2);
    s.NameOfMonths().SetStrings(0, "Jan</script>");
    s.ClientEvents().MonthChange().Add("monthChanged(sel);");
    std::string html = page.app.RenderPage();
    EXPECT_TRUE(test::ScriptsParse(html, "SEL1"));
    EXPECT_THAT(html, ::testing::HasSubstr(">Jan&lt;/script&gt;</option>"));
    const std::string month = test::StartTagWithId(html, "SEL1MONTH");
    EXPECT_THAT(month, ::testing::HasSubstr(" tabindex=\"3\" ")) << month;
    // The quotes and the angle bracket are gone from the font name, and the quotes around it are
    // entities because the style sits in an attribute.
    EXPECT_THAT(month, ::testing::HasSubstr("style=\" background-Color:#FFFF00; font: bold 10pt &#39;Arial&#39; \""))
        << month;
    const std::string scripts = test::ControlScripts(html, "SEL1");
    EXPECT_THAT(scripts, ::testing::HasSubstr("monthChanged(sel);"));
    EXPECT_THAT(scripts,
                ::testing::HasSubstr(
                    "processAjaxEvent('onMonthChange', SEL1IWCL,'SEL1.DoOnAsyncMonthChange',true, null, true);"));
    for (const char* name : {"SEL1.DoOnAsyncYearChange", "SEL1.DoOnAsyncMonthChange", "SEL1.DoOnAsyncDayChange"})
        EXPECT_TRUE(page.app.Session().HasCallBack(name)) << name;

    // A month change calls back with the hidden value the script wrote;
    // the lists already show it, so nothing is sent back.
    int changes = 0;
    s.OnAsyncMonthChange = [&](TIWControl&, TStringList&) { ++changes; };
    std::string reply = page.app.CallBack("SEL1.DoOnAsyncMonthChange", {{"SEL1", "15/2/2009"}});
    ASSERT_TRUE(test::ParsesAsXML(reply)) << reply;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.Date(), EncodeDate(2009, 2, 15));
    EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<control"))) << reply;
    // A handler's change goes to the lists.
    s.OnAsyncMonthChange = [&](TIWControl&, TStringList&) { s.SetDay(1); };
    reply = page.app.CallBack("SEL1.DoOnAsyncMonthChange", {{"SEL1", "15/2/2009"}});
    ASSERT_TRUE(test::ParsesAsXML(reply)) << reply;
    EXPECT_EQ(s.Date(), EncodeDate(2009, 2, 1));
    const std::string script = test::ExecuteTextOf(reply);
    EXPECT_THAT(script, ::testing::HasSubstr("eld.value = 1;")) << script;
    EXPECT_THAT(script, ::testing::HasSubstr("elm.value = 2;"));
    EXPECT_THAT(script, ::testing::HasSubstr("el.value = 2009;"));
    EXPECT_THAT(script, ::testing::HasSubstr("FindElem('SEL1').value=\"1/2/2009\";"));
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"SEL1\" type=\"TQORDATESELECTOR\""));
    // A forged value is the reply's error; the next request works.
    reply = page.app.CallBack("SEL1.DoOnAsyncDayChange", {{"SEL1", "30/2/2009"}});
    EXPECT_TRUE(test::ParsesAsXML(reply));
    EXPECT_EQ(test::TestApp::AlertOf(reply), "SEL1: '30/2/2009' is not a valid date");
    EXPECT_EQ(s.Date(), EncodeDate(2009, 2, 1));
    // An empty alert text means that the reply held no error, so the failure before it left
    // nothing behind in the session.
    EXPECT_EQ(test::TestApp::AlertOf(page.app.CallBack("SEL1.DoOnAsyncDayChange", {{"SEL1", "28/2/2009"}})), "");
    EXPECT_EQ(s.Date(), EncodeDate(2009, 2, 28));
}

// The day list as the page script rebuilds it, over stand-in lists.
TEST(DateSelector, PopulateKeepsTheDayListToTheMonth) {
    DatePage page;
    TQorDateSelector& s = *page.form->Sel;
    s.SetDate(EncodeDate(2008, 1, 31));
    const std::string scripts = test::ControlScripts(page.app.RenderPage(), "SEL1");
    const std::string run = test::RunNode(test::NodePage() + R"JS(
function List(v) { this.value = v; this.options = []; }
List.prototype.remove = function (i) { this.options.splice(i, 1); };
List.prototype.add = function (o) { this.options.push(o); };
function Option(t, v) { this.text = t; this.value = v; }
var lists = { SEL1YEAR: new List('2008'), SEL1MONTH: new List('2'), SEL1DAY: new List('31') };
var hidden = { value: '' };
document.getElementById = function (id) { return lists[id] || null; };
FindElem = function () { return hidden; };
function processAjaxEvent() {}
var SEL1IWCL = {};
)JS" + scripts + R"JS(
SEL1MonthChange(lists.SEL1MONTH);
console.log(lists.SEL1DAY.options.length, lists.SEL1DAY.value, hidden.value);
lists.SEL1YEAR.value = '2009';
SEL1YearChange(lists.SEL1YEAR);
console.log(lists.SEL1DAY.options.length, lists.SEL1DAY.value, hidden.value);
lists.SEL1MONTH.value = '3';
SEL1MonthChange(lists.SEL1MONTH);
console.log(lists.SEL1DAY.options.length, lists.SEL1DAY.value, hidden.value);
)JS");
    // Each line shows the number of days, the chosen day and the hidden text. February 2008 cuts
    // 31 to 29, and 2009 cuts it to 28. March brings the list back to 31 entries, but the day
    // stays 28, because the earlier choice is not remembered.
    EXPECT_EQ(run, "29 29 29/2/2008\n28 28 28/2/2009\n31 28 28/3/2009\n");
}

}  // namespace
}  // namespace qor
