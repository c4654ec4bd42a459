// The time line web control in a session: its markup and script, the
// posted click and the callback that reports it, the new picture in the
// reply, the strict reading of posted clicks, full-submit mode, and month
// names from the session's format settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "controls/drawn/TimeLine.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/graphics/TestImages.h"

namespace qor {
namespace {

using test::ExecuteTextOf;
using test::NodeAccepts;

class TTimeLineForm : public TIWAppForm {
public:
    TTimeLineForm() {
        SetBounds(0, 0, 800, 600);
        Line = CreateComponent<TQorSmoothTimeLine>("Line");
        Line->SetBounds(0, 0, 500, 100);
        TQorSmoothTimeLineAppearance& a = Line->Appearance();
        a.Fill().SetBorderColor(clNone);
        TIWAdvSmoothTimeLineRange& r = a.Range();
        r.SetMinimumRange(0);
        r.SetMaximumRange(1000);
        r.SetRangeTo(445);  // one day per pixel from x = 27
        r.SetRangeFrom(0);
        TIWAdvSmoothTimeLineBarSection& s = a.TimeLineSections().Add();
        s.SetStartTime(100);
        s.SetEndTime(200);
        s.SetCaption("Holiday");
        TIWAdvSmoothTimeLineBarIndicator& i = a.TimeLineIndicators().Add();
        i.SetPosition(300);
        i.SetAnnotation("note");
        Line->OnAsyncClick = [this](TQorSmoothTimeLine& t, TDateTime p) {
            Events.push_back("click " + std::to_string(int(p)));
            TIWAdvSmoothTimeLineBarIndicator& added = t.Appearance().TimeLineIndicators().Add();
            added.SetPosition(p);
        };
        Line->OnAsyncIndicatorClick = [this](TQorSmoothTimeLine&, TIWAdvSmoothTimeLineBarIndicator& i) {
            Events.push_back("indicator " + i.Annotation());
        };
        Line->OnAsyncSectionClick = [this](TQorSmoothTimeLine&, TIWAdvSmoothTimeLineBarSection& s) {
            Events.push_back("section " + s.Caption());
        };
    }
    TQorSmoothTimeLine* Line;
    std::vector<std::string> Events;
};

class TimeLineControl : public ::testing::Test {
protected:
    void SetUp() override {
        SetGServerController(&app.Controller());
        form = app.CreateForm<TTimeLineForm>();
    }
    void TearDown() override { SetGServerController(nullptr); }

    static std::string ImageSrcIn(const std::string& execute) {
        std::smatch m;
        return std::regex_search(execute, m, std::regex("getElementById\\(\"LINE_IMG\"\\)\\.src = \"([^\"]+)\""))
                   ? m[1].str()
                   : std::string();
    }
    std::string Click(const std::string& posted) {
        return app.CallBack("LINE.DoAsyncTimeLineClick", {{"LINE", posted}});
    }

    test::TestApp app;
    TTimeLineForm* form = nullptr;
};

TEST_F(TimeLineControl, RendersItsPictureWithAClickScriptAndAHiddenInput) {
    const std::string page = app.RenderPage();
    EXPECT_THAT(page, ::testing::HasSubstr(
                          "id=\"LINE_IMG\" width=\"500\" height=\"100\" onmouseup=\"LINEDoMouseEvent(event, 'u')\""));
    EXPECT_THAT(page, ::testing::HasSubstr("<INPUT type=\"hidden\" name=\"LINE\" id=\"LINE_INPUT\""));
    // Named by its hint, else as what it is.
    EXPECT_THAT(page, ::testing::HasSubstr(" alt=\"Time line\" name=\"LINE\" id=\"LINE_IMG\""));
    form->Line->SetHint("Project \"plan\"");
    EXPECT_THAT(app.RenderPage(), ::testing::HasSubstr(" alt=\"Project &quot;plan&quot;\" name=\"LINE\""));
    const std::string script = form->Line->MouseScript();
    EXPECT_THAT(script,
                ::testing::HasSubstr(
                    "processAjaxEvent('onTimeLineClick', LINEIWCL,'LINE.DoAsyncTimeLineClick',true, null, true);"));
    const std::size_t body = script.find("function");
    const std::string fn = script.substr(body, script.find("</script>") - body);
    EXPECT_TRUE(
        NodeAccepts("function FindElem(){return {getBoundingClientRect(){return {left:0,top:0};}};}\n"
                    "function processAjaxEvent(){}\nvar LINEIWCL;\n" +
                    fn));
    EXPECT_EQ(form->Line->Version(), "1.1.0.2 JAN, 2012");
}

TEST_F(TimeLineControl, CallbacksReportWhatWasClickedOnce) {
    app.RenderPage();
    struct Case {
        std::string posted;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases{
        {"u@177;17", {"section Holiday"}},
        {"u@327;17", {"indicator note"}},
        {"u@77;17", {"click 50"}},
        // Without "@" the text before ";" is x.
        {"127;17", {"click 100"}},
        // Nothing posted, or no ";": no click at all.
        {"", {}},
        {"u@77", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted);
        form->Events.clear();
        const std::string xml = Click(c.posted);
        EXPECT_EQ(test::TestApp::AlertOf(xml), "");
        EXPECT_EQ(form->Events, c.events);
        EXPECT_NE(ExecuteTextOf(xml), "<invalid>") << xml;
    }
    // The same callback again reports nothing: the click was used up.
    form->Events.clear();
    Click("");
    EXPECT_TRUE(form->Events.empty());
}

// The browser sends every click, on the section the last click chose too:
// 129 lies on Holiday's start handle, which the server takes as a click on
// the bar.
TEST_F(TimeLineControl, TheBrowserSendsEveryClick) {
    app.RenderPage();
    const std::string script = form->Line->MouseScript();
    const std::size_t body = script.find("function");
    const std::string fn = script.substr(body, script.find("</script>") - body);
    std::string run =
        "var sent = []; var input = {value: ''};\n"
        "function FindElem(id) { return id == 'LINE_INPUT' ? input : "
        "{getBoundingClientRect() { return {left: 0, top: 0}; }}; }\n"
        "function processAjaxEvent() { sent.push(input.value); }\nvar LINEIWCL;\n" +
        fn + "\n";
    for (const int x : {177, 177, 150, 129, 327, 327})
        run += "LINEDoMouseEvent({clientX: " + std::to_string(x) + ", clientY: 17}, 'u');\n";
    run += "console.log(sent.join(' '), '/', input.value);";
    EXPECT_EQ(test::RunNode(run), "u@177;17 u@177;17 u@150;17 u@129;17 u@327;17 u@327;17 / \n");
}

// A click that changes nothing the picture shows is reported and draws
// nothing: the reply leaves the picture alone. A click whose handler
// changes the Appearance draws it anew.
TEST_F(TimeLineControl, AClickThatChangesNothingDrawsNoNewPicture) {
    app.RenderPage();
    const int drawn = form->Line->DrawCount();
    struct Case {
        std::string posted;
        std::string event;
    };
    const std::vector<Case> cases{
        {"u@177;17", "section Holiday"}, {"u@177;17", "section Holiday"}, {"u@327;17", "indicator note"},
        {"u@327;17", "indicator note"},  {"u@150;17", "section Holiday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted);
        form->Events.clear();
        const std::string xml = Click(c.posted);
        EXPECT_EQ(form->Events, std::vector<std::string>{c.event});
        EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("<control id=\"LINE\""))) << xml;
        EXPECT_EQ(ImageSrcIn(ExecuteTextOf(xml)), "");
        EXPECT_EQ(form->Line->DrawCount(), drawn);
    }
    // 2 px inside Holiday's start edge: its size handle, a click on the bar
    // (day 102), whose handler inserts an indicator.
    form->Events.clear();
    const std::string xml = Click("u@129;17");
    EXPECT_EQ(form->Events, std::vector<std::string>{"click 102"});
    EXPECT_NE(ImageSrcIn(ExecuteTextOf(xml)), "") << xml;
    EXPECT_EQ(form->Line->DrawCount(), drawn + 1);
}

// Submitting, the page's handlers run inside the click: what they change is
// drawn, a click that changes nothing shows the same file again.
TEST_F(TimeLineControl, SubmittedClicksDrawOnlyWhatTheHandlersChange) {
    form->Line->OnSectionClick = [this](TPersistent&, TIWAdvSmoothTimeLineBarSection&) {
        form->Line->Appearance().TimeLineSections().Items(0).SetCaption("Away");
    };
    form->Line->OnIndicatorClick = [](TPersistent&, TIWAdvSmoothTimeLineBarIndicator&) {};
    std::smatch m;
    const std::regex src("src=\"([^\"]+)\"[^>]*name=\"LINE\"", std::regex::icase);
    const auto shown = [&](const std::string& posted) {
        const std::string page = app.Submit("LINE", "", {{"LINE", posted}});
        return std::regex_search(page, m, src) ? m[1].str() : std::string("none");
    };
    const std::string first = shown("");
    const int drawn = form->Line->DrawCount();
    EXPECT_EQ(shown("u@327;17"), first);
    EXPECT_EQ(form->Line->DrawCount(), drawn);
    const std::string away = shown("u@177;17");
    EXPECT_NE(away, first);
    EXPECT_EQ(form->Line->Appearance().TimeLineSections().Items(0).Caption(), "Away");
    EXPECT_EQ(form->Line->DrawCount(), drawn + 1);
    EXPECT_EQ(shown("u@327;17"), away);
}

TEST_F(TimeLineControl, AnInsertedIndicatorComesBackInANewPicture) {
    const std::string page = app.RenderPage();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("src=\"([^\"]+)\"[^>]*name=\"LINE\"", std::regex::icase)));
    const std::string before = m[1].str();
    const std::string xml = Click("u@400;17");
    EXPECT_EQ(form->Events, std::vector<std::string>{"click 373"});
    EXPECT_EQ(form->Line->Appearance().TimeLineIndicators().Count(), 2);
    const std::string execute = ExecuteTextOf(xml);
    EXPECT_THAT(xml, ::testing::HasSubstr("<control id=\"LINE\" type=\"TQorSmoothTimeLine\"")) << xml;
    const std::string after = ImageSrcIn(execute);
    ASSERT_FALSE(after.empty()) << execute;
    EXPECT_NE(after, before);
    // The reply empties the hidden input.
    EXPECT_THAT(execute, ::testing::HasSubstr("FindElem(\"LINE_INPUT\").value = \"\";"));
    TIWRequest get;
    get.subPath = "cache/" + after.substr(after.rfind('/') + 1);
    const TIWReply r = app.Request(get);
    ASSERT_EQ(r.status, 200);
    const testimg::TPixbuf pix = testimg::DecodeWithPixbuf(r.body, "line.png");
    EXPECT_EQ(pix.Width, 500);
    EXPECT_EQ(pix.Height, 100);
    // The drawing object now holds the new indicator at x = 400: a click
    // there reports it.
    form->Events.clear();
    Click("u@400;17");
    EXPECT_EQ(form->Events, std::vector<std::string>{"indicator "});
}

TEST_F(TimeLineControl, PostedClicksAreReadStrictlyAndClampedToThePicture) {
    app.RenderPage();
    for (const std::string bad : {"u@x;5", "u@12;0x1", "u@;5", "u@1;", "u@99999999999;1"}) {
        SCOPED_TRACE(bad);
        form->Events.clear();
        const std::string xml = Click(bad);
        EXPECT_NE(test::TestApp::AlertOf(xml), "");
        EXPECT_TRUE(form->Events.empty());
    }
    // Far outside: the nearest point of the picture, right of the bar.
    form->Events.clear();
    Click("u@-70000;999999");
    EXPECT_EQ(form->Events, std::vector<std::string>{"click 0"});
    form->Events.clear();
    Click("u@70000;5");
    EXPECT_EQ(form->Events, std::vector<std::string>{"click 445"});
}

TEST_F(TimeLineControl, WithASynchronousEventEveryClickSubmits) {
    std::vector<std::string> heard;
    form->Line->OnSectionClick = [&](TPersistent&, TIWAdvSmoothTimeLineBarSection& s) { heard.push_back(s.Caption()); };
    const std::string script = form->Line->MouseScript();
    EXPECT_THAT(script, ::testing::HasSubstr("return SubmitClick('LINE', 0, 'false');"));
    EXPECT_THAT(script, ::testing::Not(::testing::HasSubstr("processAjaxEvent")));
    app.RenderPage();
    form->Line->SetValue("u@177;17");
    EXPECT_EQ(heard, std::vector<std::string>{"Holiday"});
}

TEST_F(TimeLineControl, MonthNamesComeFromTheSessionsFormatSettings) {
    TQorSmoothTimeLineAppearance& a = form->Line->Appearance();
    a.Range().SetMaximumRange(EncodeDate(2010, 1, 1));
    a.Range().SetRangeTo(EncodeDate(2009, 12, 30));
    a.Range().SetRangeFrom(EncodeDate(2009, 5, 1));
    a.Range().SetDivisionType(dtDay);
    a.Range().SetDivisions(30);
    a.Range().SetSubDivisions(0);
    a.RangeAppearance().SetDivisionFormat("mmm/yyy");
    app.Session().FormatSettings().ShortMonthNames[4] = "Mai";
    app.RenderPage();
    const std::vector<TTimeLineValue>& v = form->Line->Drawing().TimeLineValues();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front().str, "Mai/2009");
}

}  // namespace
}  // namespace qor
