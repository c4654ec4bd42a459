#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/input/Calendar.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWServer.h"
#include "tests/controls/input/DateTestUtil.h"
#include "tests/platform/web/XmlCheck.h"

namespace qor {
namespace {

using test::CountOf;
using test::DatePage;
using test::MonthGrid;

std::string Png(int w = 3, int h = 2) {
    TRasterImage image(w, h);
    return EncodePng(image);
}

void LoadPng(TIPicture& picture) {
    TStringStream s{Png()};
    picture.LoadFromStream(&s);
}

TEST(Calendar, DefaultsAndSetters) {
    SetClock([] { return EncodeDate(2012, 5, 17) + 0.5; });
    TQorCalendar c;
    ResetClock();
    EXPECT_EQ(c.Width(), 200);
    EXPECT_EQ(c.Height(), 200);
    EXPECT_TRUE(c.RenderSize());
    EXPECT_EQ(c.Date(), EncodeDate(2012, 5, 17));
    EXPECT_EQ(c.Color(), clWhite);
    EXPECT_EQ(c.TodayColor(), clRed);
    EXPECT_EQ(c.MonthColor(), clInfoBk);
    EXPECT_EQ(c.HoverColor(), clLime);
    EXPECT_EQ(c.BorderColor(), clSilver);
    EXPECT_EQ(c.TodayBorderColor(), clSilver);
    EXPECT_EQ(c.WeekendColor(), clNone);
    EXPECT_EQ(c.Font().Color(), clBlack);
    EXPECT_TRUE(c.BorderCollapse());
    EXPECT_EQ(c.StartDay(), 1);
    ASSERT_EQ(c.NameOfDays().Count(), 7);
    ASSERT_EQ(c.NameOfMonths().Count(), 12);
    EXPECT_EQ(c.NameOfDays()[0], "Sun");
    EXPECT_EQ(c.NameOfMonths()[11], "December");

    // Day is tested against the month held at that moment; Month only 1 to 12.
    c.SetDate(EncodeDate(2008, 2, 6));
    c.ClearInvalidation();
    c.SetDay(30);
    EXPECT_EQ(c.Day(), 6);
    EXPECT_TRUE(c.Invalidated());
    c.SetDay(29);
    EXPECT_EQ(c.Day(), 29);
    c.SetMonth(13);
    c.SetMonth(0);
    EXPECT_EQ(c.Month(), 2);
    // A later Year can leave a day the month lacks: reading Date then fails.
    c.SetYear(2009);
    EXPECT_THROW(c.Date(), EConvertError);
    // Writing Date always leaves a valid combination.
    c.SetDate(EncodeDate(2011, 1, 31));
    c.SetDate(EncodeDate(2011, 2, 28));
    EXPECT_EQ(c.Date(), EncodeDate(2011, 2, 28));

    for (int bad : {0, 8, -1}) {
        try {
            c.SetStartDay(bad);
            FAIL() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "StartDay must be between 1 and 7.");
        }
    }
    EXPECT_EQ(c.StartDay(), 1);
    c.SetStartDay(7);
    EXPECT_EQ(c.StartDay(), 7);

    // A change of the background picture invalidates the control.
    c.ClearInvalidation();
    LoadPng(c.BackgroundImage());
    EXPECT_TRUE(c.Invalidated());
}

TEST(Calendar, GlyphsAndClientScriptsCopy) {
    TQorCalGlyphs a, b;
    LoadPng(a.NextYear());
    a.SetPrevMonthURL("/files/prev.gif");
    b.Assign(a);
    EXPECT_FALSE(b.NextYear().Empty());
    EXPECT_TRUE(b.PrevYear().Empty());
    EXPECT_EQ(b.PrevMonthURL(), "/files/prev.gif");

    TIWDatePickerClientEvents p, q;
    p.DateClick().Add("alert(s);");
    p.OnExit().Add("leave();");
    q.Assign(p);
    EXPECT_EQ(q.DateClick().Text(), p.DateClick().Text());
    EXPECT_EQ(q.OnExit().Text(), p.OnExit().Text());
    TIWCalendarClientEvents c;
    c.Assign(p);
    EXPECT_EQ(c.DateClick().Text(), p.DateClick().Text());
    EXPECT_EQ(c.GetJSFunction("DateClick"), "DateClick(s); // s=New date");
    EXPECT_EQ(c.GetJSFunction("OnExit"), "");
    EXPECT_EQ(p.GetJSFunction("OnExit"), "OnExit(s); // s=Current date");
    EXPECT_EQ(p.GetJSFunction("PrevYearClick"), "PrevYearClick(s); // s=New date");
    EXPECT_EQ(TIWDSClientEvents::GetJSFunction("DayChange"), "DayChange(ctrl)");
}

// The hidden value: day "/" 0-based month "/" year.
TEST(Calendar, PostedValuesAreReadStrictly) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    const struct {
        const char* text;
        TDateTime date;
    } good[] = {
        {"6/1/2008", EncodeDate(2008, 2, 6)},
        {"5/0/2012", EncodeDate(2012, 1, 5)},
        // The script keeps the day when it steps to a shorter month.
        {"31/1/2011", EncodeDate(2011, 2, 28)},
        {"31/3/2012", EncodeDate(2012, 4, 30)},
        {"1/11/9999", EncodeDate(9999, 12, 1)},
    };
    for (const auto& g : good) {
        page.app.InSession([&] { cal.SetValue(g.text); });
        EXPECT_EQ(cal.Date(), g.date) << g.text;
    }
    const std::string huge(10240, '7');
    const std::vector<std::string> bad = {
        "15/12/2011", "0/1/2008",  "1/1/0",     "1/1/10000", "abc",      "5/2011",   "",   "1/-1/2008",   "1/ 1/2008",
        "1/1/2008 ",  "+1/1/2008", "1/1/2008/", "x/1/2008",  "1/x/2008", "1/1/20x8", huge, "1/1/" + huge,
    };
    for (const std::string& b : bad) {
        page.app.InSession([&] { cal.SetDate(EncodeDate(2008, 2, 6)); });
        EXPECT_THROW(page.app.InSession([&] { cal.SetValue(b); }), EConvertError) << b.substr(0, 20);
        EXPECT_EQ(cal.Date(), EncodeDate(2008, 2, 6)) << b.substr(0, 20);
    }
}

TEST(Calendar, SubmitCommandsFireTheirEventsOnly) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    std::vector<std::string> fired;
    const auto record = [&](const char* name) {
        return [&fired, name](TIWControl&, TDateTime d) { fired.push_back(name + (" " + DateToStr(d))); };
    };
    cal.OnClick = record("click");
    cal.OnNextYear = record("nextY");
    cal.OnPrevMonth = record("prev");
    page.app.RenderPage();
    // The hidden value is posted first: the script has already moved it to
    // the month now shown, the event gets one step more.
    page.app.Submit("CAL1", "NextY", {{"CAL1", "6/2/2009"}});
    page.app.Submit("CAL1", "Prev", {{"CAL1", "6/0/2008"}});
    page.app.Submit("CAL1", "12/1/2008", {{"CAL1", "12/1/2008"}});
    // Without an event nothing fires.
    page.app.Submit("CAL1", "Next", {{"CAL1", "12/1/2008"}});
    page.app.Submit("CAL1", "next", {{"CAL1", "12/1/2008"}});
    EXPECT_EQ(fired, (std::vector<std::string>{"nextY 06/03/2010", "prev 06/12/2007", "click 12/02/2008"}));
    EXPECT_EQ(test::TestApp::AlertOf(page.app.LastReply().body), "\\'next\\' is not a valid date");
    EXPECT_EQ(cal.Date(), EncodeDate(2008, 2, 12));
}

TEST(Calendar, PageRenderFillsTheTemplate) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    cal.SetHintPrevYear("Year \"back\" <b>");
    cal.NameOfMonths().SetStrings(1, "Feb</script><b>");
    const std::string html = page.app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<#")));
    EXPECT_THAT(html, ::testing::HasSubstr("FindElem('CAL1').value=\"6/1/2008\";"));
    // The shared day arithmetic comes from a script file served from start-up.
    EXPECT_THAT(html, ::testing::HasSubstr("<script src=\"/js/QVOCAL.js\"></script>"));
    EXPECT_EQ(TIWServer::InternalFileResource("/js/QVOCAL.js"), "IW_JS_QVOCAL");
    const std::string input = test::StartTagWithId(html, "CAL1_INPUT");
    EXPECT_EQ(test::RawAttrOf(input, "name"), "CAL1");
    EXPECT_EQ(test::RawAttrOf(input, "type"), "hidden");
    // Four navigation callbacks, whether or not their events are assigned.
    for (const char* name :
         {"CAL1.DoOnAsyncNextMonth", "CAL1.DoOnAsyncPrevMonth", "CAL1.DoOnAsyncNextYear", "CAL1.DoOnAsyncPrevYear"})
        EXPECT_TRUE(page.app.Session().HasCallBack(name)) << name;
    EXPECT_FALSE(page.app.Session().HasCallBack("CAL1.DoOnAsyncClick"));
    // Without events the clicks stay in the browser.
    const std::string scripts = test::ControlScripts(html, "CAL1");
    EXPECT_THAT(scripts, ::testing::Not(::testing::HasSubstr("SubmitClick")));
    EXPECT_THAT(scripts, ::testing::Not(::testing::HasSubstr("processAjaxEvent")));
    // Every script block parses, names and hints included.
    EXPECT_TRUE(test::ScriptsParse(html, "CAL1"));
    const std::string grid = MonthGrid(scripts, "CAL1");
    EXPECT_THAT(grid, ::testing::HasSubstr("Sun Mon Tue Wed Thu Fri Sat")) << grid;
    const std::string run = test::RunNode(test::NodePage() + scripts + "console.log(CAL1GetCalendar());");
    EXPECT_THAT(run, ::testing::HasSubstr("Feb&lt;/script&gt;&lt;b&gt;&nbsp;&nbsp;2008")) << run.substr(0, 300);
    EXPECT_THAT(run, ::testing::HasSubstr(" title=\"Year &quot;back&quot; &lt;b&gt;\" "));

    cal.OnClick = [](TIWControl&, TDateTime) {};
    cal.OnPrevYear = [](TIWControl&, TDateTime) {};
    cal.OnAsyncNextMonth = [](TIWControl&, TStringList&, TDateTime) {};
    cal.TIWControl::OnAsyncClick = [](TIWControl&, TStringList&) {};
    const std::string html2 = page.app.RenderPage();
    const std::string scripts2 = test::ControlScripts(html2, "CAL1");
    EXPECT_THAT(scripts2,
                ::testing::HasSubstr("processAjaxEvent('onClick', CAL1IWCL,'CAL1.DoOnAsyncClick',true, null, true);"
                                     "return SubmitClick('CAL1', su, 'false');"));
    EXPECT_THAT(scripts2, ::testing::HasSubstr("return SubmitClick('CAL1', \"PrevY\", 'false');"));
    EXPECT_THAT(scripts2, ::testing::HasSubstr(
                              "processAjaxEvent('onNextMonth', CAL1IWCL,'CAL1.DoOnAsyncNextMonth',true, null, true);"));
    EXPECT_THAT(scripts2, ::testing::Not(::testing::HasSubstr("\"Next\"")));
    // The calendar registers its own click: the framework hooks nothing to
    // the whole control.
    EXPECT_TRUE(page.app.Session().HasCallBack("CAL1.DoOnAsyncClick"));
    EXPECT_THAT(html2, ::testing::Not(::testing::HasSubstr("IWHookEvent(\"CAL1\"")));
}

TEST(Calendar, GlyphsHintsAndHiddenButtons) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    cal.Glyphs().SetNextMonthURL("/files/next.gif");
    LoadPng(cal.Glyphs().PrevMonth());
    cal.SetShowPrevYear(false);
    const std::string html = page.app.RenderPage();
    const std::string scripts = test::ControlScripts(html, "CAL1");
    // A picture is the button's only content: its alternative text names it.
    EXPECT_THAT(scripts, ::testing::HasSubstr("\\u003CIMG src=\\\"/files/next.gif\\\" alt=\\\"Next month\\\">"));
    EXPECT_THAT(scripts, ::testing::HasSubstr("&#9658;&#9658;"));
    EXPECT_THAT(scripts, ::testing::Not(::testing::HasSubstr("s += BEGINYEAR;")));
    EXPECT_THAT(scripts, ::testing::HasSubstr("s += '<TD id=\"CAL1calh\"></TD>';"));
    // The picture went to a new file of the session's cache.
    const std::string url = page.app.Session().GetUserCacheURL();
    const std::string imgAt = "\\u003CIMG src=\\\"" + url;
    const std::size_t at = scripts.find(imgAt);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = at + imgAt.size();
    const std::string file = scripts.substr(start, scripts.find("\\\"", start) - start);
    EXPECT_TRUE(std::filesystem::exists(page.app.Session().UserCacheDir() + "/" + file)) << file;
    EXPECT_TRUE(std::string_view(scripts).substr(start + file.size()).starts_with("\\\" alt=\\\"Previous month\\\">"))
        << scripts.substr(start);
}

TEST(Calendar, NamesAreCompletedOnceAndLookComesFromProperties) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    cal.NameOfDays().SetText("Dim\nLun\nMar");
    cal.SetMonthGradientStartColor(clWhite);
    cal.SetMonthGradientEndColor(clSilver);
    cal.SetMonthGradientDirection(gdVertical);
    cal.SetWeekendColor(RGB(0xF5, 0xDC, 0x8D));
    cal.SetGridLineWidth(1);
    cal.SetGridLineColor(RGB(0xE5, 0xE5, 0xE5));
    const std::string html = page.app.RenderPage();
    ASSERT_EQ(cal.NameOfDays().Count(), 10);
    EXPECT_EQ(cal.NameOfDays()[3], "Sun");
    page.app.RenderPage();
    EXPECT_EQ(cal.NameOfDays().Count(), 10);
    const std::string scripts = test::ControlScripts(html, "CAL1");
    EXPECT_THAT(MonthGrid(scripts, "CAL1"), ::testing::HasSubstr("Dim Lun Mar Sun Mon Tue Wed"));
    // A header gradient replaces the header cells' own colour.
    EXPECT_THAT(html, ::testing::HasSubstr("#CAL1calh { font-family:inherit; font-size:10pt;  color:#000000; }"));
    EXPECT_THAT(scripts,
                ::testing::HasSubstr("style=\\\"background-image: -webkit-gradient(linear, left top, left bottom, "
                                     "from(#FFFFFF), to(#C0C0C0));\\\""));
    EXPECT_THAT(html, ::testing::HasSubstr(
                          "#CAL1calw { font-family:inherit; font-size:10pt; background-color:#F5DC8D; color:#000000;"));
    EXPECT_THAT(html, ::testing::HasSubstr("#CAL1days td { border: 1px solid #E5E5E5;}"));
}

TEST(Calendar, MonthGridLayout) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    const std::string scripts = test::ControlScripts(page.app.RenderPage(), "CAL1");
    // February 2008 begins on a Friday; the 6th is selected.
    EXPECT_EQ(MonthGrid(scripts, "CAL1"),
              "Sun Mon Tue Wed Thu Fri Sat\n"
              "calns:5 cal=1 calw=2\n"
              "calw=3 cal=4 cal=5 sel=*6@#FF0000 cal=7 cal=8 calw=9\n"
              "calw=10 cal=11 cal=12 cal=13 cal=14 cal=15 calw=16\n"
              "calw=17 cal=18 cal=19 cal=20 cal=21 cal=22 calw=23\n"
              "calw=24 cal=25 cal=26 cal=27 cal=28 cal=29 calns:1\n"
              "calns:7\n");
    // A 28-day month from the start day fills four rows; one blank cell of
    // two rows pads it to six.
    EXPECT_EQ(MonthGrid(scripts, "CAL1", "CAL1year = 2009; CAL1month = 1; CAL1day = 10;"),
              "Sun Mon Tue Wed Thu Fri Sat\n"
              "calw=1 cal=2 cal=3 cal=4 cal=5 cal=6 calw=7\n"
              "calw=8 cal=9 sel=*10@#FF0000 cal=11 cal=12 cal=13 calw=14\n"
              "calw=15 cal=16 cal=17 cal=18 cal=19 cal=20 calw=21\n"
              "calw=22 cal=23 cal=24 cal=25 cal=26 cal=27 calw=28\n"
              "calns:7r2\n");

    // A week from Monday on a month that begins on a Sunday (June 2008):
    // one blank cell of six columns, then the 1st. A selected Saturday shows
    // the weekend's red inner table whatever the selected colour.
    cal.SetStartDay(2);
    cal.SetTodayColor(clBlue);
    cal.SetDate(EncodeDate(2008, 6, 14));
    const std::string monday = test::ControlScripts(page.app.RenderPage(), "CAL1");
    EXPECT_EQ(MonthGrid(monday, "CAL1"),
              "Mon Tue Wed Thu Fri Sat Sun\n"
              "calns:6 calw=1\n"
              "cal=2 cal=3 cal=4 cal=5 cal=6 calw=7 calw=8\n"
              "cal=9 cal=10 cal=11 cal=12 cal=13 calw=*14@#ff0000 calw=15\n"
              "cal=16 cal=17 cal=18 cal=19 cal=20 calw=21 calw=22\n"
              "cal=23 cal=24 cal=25 cal=26 cal=27 calw=28 calw=29\n"
              "cal=30 calns:6\n");
    // With grid lines the selected day is a "sel" cell of the selected colour.
    cal.SetGridLineWidth(1);
    EXPECT_THAT(MonthGrid(test::ControlScripts(page.app.RenderPage(), "CAL1"), "CAL1"),
                ::testing::HasSubstr("sel=*14@#0000FF"));
}

TEST(Calendar, NavigationCallbacksAnswerWellFormedReplies) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    std::vector<std::string> fired;
    cal.OnAsyncPrevMonth = [&](TIWControl&, TStringList& params, TDateTime d) {
        fired.push_back("prev " + DateToStr(d) + " " + params.Values("IW_Event"));
    };
    page.app.RenderPage();
    // The browser has moved its copy to January and drawn it; the server
    // follows, and has nothing to send back.
    std::string reply =
        page.app.CallBack("CAL1.DoOnAsyncPrevMonth", {{"CAL1", "6/0/2008"}, {"IW_Event", "onPrevMonth"}});
    EXPECT_EQ(fired, std::vector<std::string>{"prev 06/01/2008 onPrevMonth"});
    ASSERT_TRUE(test::ParsesAsXML(reply)) << reply;
    EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<control"))) << reply;
    // A handler that moves the date redraws the calendar from the reply.
    cal.OnAsyncPrevMonth = [&](TIWControl&, TStringList&, TDateTime) { cal.SetDate(EncodeDate(2008, 1, 15)); };
    reply = page.app.CallBack("CAL1.DoOnAsyncPrevMonth", {{"CAL1", "6/11/2007"}});
    ASSERT_TRUE(test::ParsesAsXML(reply)) << reply;
    std::string script = test::ExecuteTextOf(reply);
    EXPECT_THAT(script, ::testing::HasSubstr("CAL1year = 2008;\nCAL1month = 0;\nCAL1day = 15;\n")) << script;
    EXPECT_THAT(script, ::testing::HasSubstr("document.getElementById(\"CAL1mycal\").innerHTML = CAL1GetCalendar();"));
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"CAL1\" type=\"TQORCALENDAR\""));
    // So does a day the month shown lacks: the browser takes the last day.
    reply = page.app.CallBack("CAL1.DoOnAsyncNextMonth", {{"CAL1", "31/1/2008"}});
    script = test::ExecuteTextOf(reply);
    EXPECT_THAT(script, ::testing::HasSubstr("CAL1year = 2008;\nCAL1month = 1;\nCAL1day = 29;\n")) << script;
    // A callback without its event still answers.
    EXPECT_TRUE(test::ParsesAsXML(page.app.CallBack("CAL1.DoOnAsyncNextYear", {{"CAL1", "6/0/2009"}})));
    EXPECT_EQ(cal.Date(), EncodeDate(2009, 1, 6));

    // A failure while handling comes back as the reply's error.
    cal.OnAsyncPrevMonth = [](TIWControl&, TStringList&, TDateTime) { throw EInvalidOperation("No month before."); };
    const std::string failed = page.app.CallBack("CAL1.DoOnAsyncPrevMonth", {{"CAL1", "6/11/2008"}});
    EXPECT_TRUE(test::ParsesAsXML(failed));
    EXPECT_EQ(test::TestApp::AlertOf(failed), "No month before.");
    // A forged hidden value is the reply's error; the date stays.
    const std::string forged = page.app.CallBack("CAL1.DoOnAsyncNextYear", {{"CAL1", "0/1/2008"}});
    EXPECT_TRUE(test::ParsesAsXML(forged));
    EXPECT_EQ(test::TestApp::AlertOf(forged), "CAL1: '0/1/2008' is not a valid date");
    EXPECT_EQ(cal.Date(), EncodeDate(2008, 12, 6));
    // The next request works.
    EXPECT_EQ(test::TestApp::AlertOf(page.app.CallBack("CAL1.DoOnAsyncNextYear", {{"CAL1", "6/1/2008"}})), "");
    EXPECT_EQ(cal.Date(), EncodeDate(2008, 2, 6));
}

TEST(Calendar, ForgedPostsGiveTheErrorAndKeepTheDate) {
    DatePage page;
    TQorCalendar& cal = *page.form->Cal;
    bool clicked = false;
    cal.OnClick = [&](TIWControl&, TDateTime) { clicked = true; };
    page.app.RenderPage();
    for (const std::string& forged :
         {std::string("0/1/2008"), std::string("6/12/2008"), std::string("6/x/2008"), std::string(10240, '1')}) {
        const std::string html = page.app.Submit("CAL1", forged, {{"CAL1", forged}});
        EXPECT_THAT(test::TestApp::AlertOf(html), ::testing::HasSubstr("is not a valid date")) << forged.substr(0, 20);
        EXPECT_LT(test::TestApp::AlertOf(html).size(), 200u);
        EXPECT_FALSE(clicked);
        EXPECT_EQ(cal.Date(), EncodeDate(2008, 2, 6));
        EXPECT_THAT(html, ::testing::HasSubstr("FindElem('CAL1').value=\"6/1/2008\";"));
    }
    page.app.Submit("CAL1", "12/1/2008", {{"CAL1", "12/1/2008"}});
    EXPECT_TRUE(clicked);
    EXPECT_EQ(test::TestApp::AlertOf(page.app.LastReply().body), "");
}

}  // namespace
}  // namespace qor
