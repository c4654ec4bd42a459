// The calendars page: what its form sets, the label's date, and a day click
// that reaches the label.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/Calendars.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

TEST(CalendarsPage, FormSettingsAndTheClickedDate) {
    test::TestApp app;
    SetGServerController(&app.Controller());
    auto* form = app.CreateForm<TformCalendars>();
    EXPECT_EQ(form->IWLabel8->Caption(), "06/02/2008");
    for (TQorCalendar* c : {form->QorCalendar1, form->QorCalendar2, form->QorCalendar3}) {
        EXPECT_EQ(c->Date(), EncodeDate(2008, 2, 6));
        EXPECT_EQ(c->StartDay(), 1);
        EXPECT_EQ(c->HintPrevYear(), "Previous Year");
        EXPECT_EQ(c->NameOfMonths().Count(), 12);
    }
    EXPECT_FALSE(form->QorCalendar1->Glyphs().NextYear().Empty());
    EXPECT_TRUE(form->QorCalendar2->Glyphs().NextYear().Empty());
    EXPECT_FALSE(form->QorCalendar3->Glyphs().PrevMonth().Empty());
    EXPECT_EQ(form->QorDateSelector1->Style(), dpDayMonthYear);
    EXPECT_EQ(form->QorDateSelector2->Style(), dpMonthDayYear);
    for (TQorDateSelector* s : {form->QorDateSelector1, form->QorDateSelector2}) {
        EXPECT_EQ(s->Date(), EncodeDate(2008, 1, 1));
        EXPECT_EQ(s->YearFrom(), 2003);
        EXPECT_EQ(s->YearTo(), 2012);
    }
    EXPECT_EQ(form->QorDatePicker1->Date(), EncodeDate(2008, 2, 6));
    EXPECT_EQ(form->QorDatePicker1->DateFormat(), dfEU);
    EXPECT_FALSE(form->QorDatePicker1->NullIsToday());

    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<#")));
    EXPECT_EQ(test::TestApp::AlertOf(html), "");
    // A day click on the first calendar submits its date; the label shows it.
    app.Submit("QORCALENDAR1", "12/1/2008", {{"QORCALENDAR1", "12/1/2008"}});
    EXPECT_EQ(form->IWLabel8->Caption(), "12/02/2008");
    EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
    SetGServerController(nullptr);
}

}  // namespace
}  // namespace qor
