// The help tip, panels, calculating label and continuous-scroll pages open
// from their menu items with scripts that parse; the scroll pages' items
// carry the data their slots ask for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "demo/CSCroll1.h"
#include "demo/CScroll2.h"
#include "demo/LeftFrame.h"
#include "demo/Units.h"
#include "platform/rtl/DateUtils.h"
#include "testenv/TestApp.h"
#include "tests/testenv/OutsideChecks.h"

namespace qor {
namespace {

TEST(PanelsPages, OpenFromTheirMenuItemsWithScriptsThatParse) {
    const TDemoUnitsScope units;
    struct Case {
        int item;
        const char* marker;
    };
    for (const Case& c : {Case{9, "class=\"HELPTIP1helpLink\""}, Case{13, "function expandlistQORSMARTPANEL1"},
                          Case{14, "id=\"QORCALCULATINGLABEL1Result\""}, Case{25, "id=\"QORCONTINUOUSSCROLL1list\""},
                          Case{26, "ControlEventHandler(event, 'Click', 30)"}}) {
        test::TestApp app;
        TIWAppFormClass page = DemoPageClass(c.item);
        ASSERT_TRUE(page) << c.item;
        app.InSession([&] { SwitchDemoPage(app.Session(), page); });
        const std::string html = app.RenderPage();
        EXPECT_THAT(html, ::testing::HasSubstr(c.marker)) << c.item;
        // The scripts of the page's own controls (the frames have theirs tested).
        for (const std::string& script : test::ScriptsOf(html)) {
            if (script.find("QOR") == std::string::npos && script.find("HELPTIP") == std::string::npos) continue;
            EXPECT_TRUE(test::NodeAccepts(script)) << c.item << ": " << script;
        }
    }
}

TEST(ScrollPages, ItemsCarryTheirData) {
    const TDemoUnitsScope units;
    test::TestApp app;
    app.InSession([&] {
        const TDateTime today = Date();
        const TDateTime first = EncodeDate(2012, 1, 1);
        for (int i = 0; i < 200; ++i) {
            const TDateTime d = RandomDate(today, first);
            EXPECT_GE(d, first);
            EXPECT_LE(d, today);
            EXPECT_EQ(d, std::trunc(d));
        }
        EXPECT_EQ(RandomDate(first, first), first);
    });

    auto* s1 = app.CreateForm<TformScroll1>();
    app.InSession([&] { s1->IWAppFormCreate(*s1); });
    const std::regex order(
        R"(<div class="cs" id="csA">(\d+)</div><div class="cs" id="csB">(\w+)</div><div class="cs" id="csC">(\w+)</div>)"
        R"(<div class="cs" id="csD">(\d+)</div><div class="cs" id="csE">(\d\d/\d\d/\d{4})</div>)");
    std::smatch m;
    const auto number = [&](int index) {
        const std::string item = app.InSession([&] { return s1->QorContinuousScroll1->FillItemTemplate(index); });
        std::smatch found;
        EXPECT_TRUE(std::regex_search(item, found, order)) << item;
        return found.size() > 1 ? found[1].str() : std::string();
    };
    // The first 30 orders number 1 to 30, each of a random day from
    // 1 January 2012 to today; an item appended below takes the next number.
    const TDateTime first = EncodeDate(2012, 1, 1), now = app.InSession([] { return Date(); });
    TDateTime earliest = now;
    for (int i = 0; i < 30; ++i) {
        const std::string item = app.InSession([&] { return s1->QorContinuousScroll1->FillItemTemplate(i); });
        ASSERT_TRUE(std::regex_search(item, m, order)) << item;
        EXPECT_EQ(m[1], std::to_string(i + 1));
        const TDateTime d = app.InSession([&] { return StrToDate(m[5].str()); });
        EXPECT_GE(d, first) << item;
        EXPECT_LE(d, now) << item;
        earliest = std::min(earliest, d);
    }
    // Over the whole span: thirty days of the last year alone would happen
    // once in far more than a lifetime of runs.
    EXPECT_LT(earliest, now - 365);
    EXPECT_EQ(number(41), "42");
    const std::string item = app.InSession([&] { return s1->QorContinuousScroll1->FillItemTemplate(41); });
    ASSERT_TRUE(std::regex_search(item, m, order)) << item;
    EXPECT_GE(std::stoi(m[4]), 1);
    EXPECT_LE(std::stoi(m[4]), 52);
    // The timer's order, inserted at the top, is of today.
    const std::string today = app.InSession([] { return DateToStr(Date()); });
    app.RenderPage();
    const std::string reply = test::ExecuteTextOf(app.CallBack("IWTIMER1.DoOnAsyncTimer"));
    EXPECT_EQ(s1->QorContinuousScroll1->InitialItemCount(), 31);
    EXPECT_THAT(reply, ::testing::HasSubstr("afterbegin")) << reply;
    EXPECT_THAT(reply, ::testing::HasSubstr("id=\\\"csA\\\">31\\u003C/div>")) << reply;
    EXPECT_THAT(reply, ::testing::HasSubstr("id=\\\"csE\\\">" + today + "\\u003C/div>")) << reply;
    EXPECT_EQ(number(31), "32");

    auto* s2 = app.CreateForm<TformScroll2>();
    app.InSession([&] { s2->IWAppFormCreate(*s2); });
    const std::string news = app.InSession([&] { return s2->QorContinuousScroll1->FillItemTemplate(2); });
    EXPECT_THAT(news, ::testing::HasSubstr("ControlEventHandler(event, 'Click', 3)")) << news;
    EXPECT_THAT(news, ::testing::HasSubstr("<div class=\"date\">" +
                                           app.InSession([] { return DateToStr(Date() - 2); }) + "</div>"));
    EXPECT_THAT(news, ::testing::HasSubstr("src=\"/files/logo"));
}

}  // namespace
}  // namespace qor
