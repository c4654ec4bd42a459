/*
 * Drives the date picker from its setters through rendering, posted values, submits and
 * asynchronous callbacks. A page fixture holds the form with the picker, and requests go through
 * its test application, so most checks compare the picker's date with the HTML, script or XML that
 * comes back. A posted text is stored first, and then the command or event acts on it. A text that
 * names no day must raise an error and leave the date as it was. Tests that depend on today
 * replace the clock and reset it straight after use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/input/Calendar.h"
#include "platform/rtl/Exception.h"
#include "tests/controls/input/DateTestUtil.h"
#include "tests/platform/web/XmlCheck.h"

namespace qor {
namespace {

using test::DatePage;

// The picker takes today's date when it is constructed, so the clock needs replacing only around
// the constructor. Resetting it before the first check keeps the fixed day from reaching later
// tests.
TEST(DatePicker, Defaults) {
    SetClock([] { return EncodeDate(2012, 5, 17); });
    TQorDatePicker p;
    ResetClock();
    EXPECT_EQ(p.Width(), 150);
    EXPECT_EQ(p.Height(), 24);
    EXPECT_EQ(p.ZIndex(), 1);
    EXPECT_EQ(p.Date(), EncodeDate(2012, 5, 17));
    EXPECT_EQ(p.ShownMonth(), 5);
    EXPECT_EQ(p.ShownYear(), 2012);
    EXPECT_EQ(p.DateFormat(), dfEU);
    EXPECT_EQ(p.DateSep(), dsSlash);
    EXPECT_EQ(p.BorderColor(), clBlack);
    EXPECT_EQ(p.CalendarWidth(), 285);
    EXPECT_EQ(p.CalendarHeight(), 200);
    EXPECT_TRUE(p.Editable());
    EXPECT_TRUE(p.EditorEnabled());
    EXPECT_FALSE(p.NullIsToday());
    EXPECT_EQ(p.DisabledAppearance(), daLabel);
    EXPECT_EQ(p.DateText(), "17/5/2012");
    // Both ends of the range are allowed, so the nearest values that must raise are -1 and 101.
    for (int bad : {-1, 101}) {
        try {
            p.SetTransparency(bad);
            FAIL() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Transparency must be between 0 and 100.");
        }
    }
    p.SetTransparency(100);
    EXPECT_EQ(p.Transparency(), 100);
    // Day 0 means no date; the zero date's text reads back as the zero date.
    p.SetDay(0);
    EXPECT_EQ(p.Date(), 0);
    EXPECT_EQ(p.DateText(), "30/12/1899");
    // The format sets the order of the parts and the separator joins them; neither changes the
    // date. 5 March in US order with a minus reads 3-5-2012, with no leading zeros.
    p.SetDateFormat(dfUS);
    p.SetDateSep(dsMinus);
    p.SetDate(EncodeDate(2012, 3, 5));
    EXPECT_EQ(p.DateText(), "3-5-2012");
}

// Years 0 to 99 are read as 2000 to 2099, so 12 means 2012 and 99 means 2099; from 100 on a year
// counts as written. The separator must be the one the picker is set to, and the order of day and
// month follows its format: 13/5/2012 fails in US order because there is no month 13.
TEST(DatePicker, TypedAndPostedTextsAreReadInThePickersOrder) {
    DatePage page;
    TQorDatePicker& p = *page.form->Picker;
    const TDateTime before = EncodeDate(2008, 2, 6);
    const struct {
        TQorDatePickerFormat format;
        TQorDateSeparator sep;
        const char* text;
        TDateTime date;  // -1: rejected
    } cases[] = {
        {dfEU, dsPoint, "5.3.12", EncodeDate(2012, 3, 5)},
        {dfEU, dsPoint, "05.03.2012", EncodeDate(2012, 3, 5)},
        {dfEU, dsPoint, "1.1.0", EncodeDate(2000, 1, 1)},
        {dfEU, dsPoint, "31.12.99", EncodeDate(2099, 12, 31)},
        // 100 is no two-digit year, and no leap year.
        {dfEU, dsPoint, "29.2.100", -1},
        {dfUS, dsSlash, "3/5/2012", EncodeDate(2012, 3, 5)},
        {dfEU, dsSlash, "05/03/2012", EncodeDate(2012, 3, 5)},
        {dfEU, dsMinus, "5-3-2012", EncodeDate(2012, 3, 5)},
        {dfEU, dsSlash, "30/12/1899", 0},
        {dfEU, dsPoint, "31.4.2012", -1},
        {dfEU, dsPoint, "0.0.2008", -1},
        {dfEU, dsSlash, "31/2/2009", -1},
        {dfEU, dsSlash, "1/1/10000", -1},
        {dfEU, dsSlash, "5/13/2012", -1},
        {dfUS, dsSlash, "13/5/2012", -1},
        {dfEU, dsPoint, "5/3/2012", -1},
        {dfEU, dsSlash, "5/3", -1},
        {dfEU, dsSlash, "a/b/c", -1},
        {dfEU, dsSlash, "5/3/2012 ", -1},
        {dfEU, dsSlash, "-5/3/2012", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row starts from the same date, because an accepted row before it has changed the
        // date. Without this, the check that a rejected text leaves the date alone would compare
        // against a leftover.
        page.app.InSession([&] {
            p.SetDate(before);
            p.SetDateFormat(c.format);
            p.SetDateSep(c.sep);
        });
        // Rejection is marked by a negative number and not by 0, since 0 is a real result here:
        // 30/12/1899 reads as the zero date.
        if (c.date < 0) {
            EXPECT_THROW(page.app.InSession([&] { p.SetValue(c.text); }), EConvertError);
            EXPECT_EQ(p.Date(), before);
        } else {
            page.app.InSession([&] { p.SetValue(c.text); });
            EXPECT_EQ(p.Date(), c.date);
            // The edit text stays as typed, so 05.03.2012 keeps its leading zeros although the
            // picker's own text would have none.
            EXPECT_EQ(p.EditText(), c.text);
        }
    }
    const std::string huge(10240, '5');
    EXPECT_THROW(page.app.InSession([&] { p.SetValue(huge); }), EConvertError);
    // An empty text is no date, or today with NullIsToday.
    page.app.InSession([&] { p.SetValue(""); });
    EXPECT_EQ(p.Date(), 0);
    // The clock stands at 18:00, yet the picker must end up with the bare date: the time of day is
    // dropped when an empty text becomes today.
    SetClock([] { return EncodeDate(2012, 5, 17) + 0.75; });
    p.SetNullIsToday(true);
    page.app.InSession([&] { p.SetValue(""); });
    ResetClock();
    EXPECT_EQ(p.Date(), EncodeDate(2012, 5, 17));
}

// A submit carries a command and the posted field. The navigation commands hand the event a
// stepped date but leave the picker on the posted one: Prev with 6/2/2008 reports 6 January while
// the date stays 6 February. A command that is a date text sets the date and fires the click
// event.
TEST(DatePicker, SubmitCommands) {
    DatePage page;
    TQorDatePicker& p = *page.form->Picker;
    std::vector<std::string> fired;
    const auto record = [&](const char* name) {
        // The list is captured by reference because it collects the calls of every handler, the
        // name by value because the parameter is gone once this outer lambda returns.
        return [&fired, name](TIWControl&, TDateTime d) { fired.push_back(name + (" " + DateToStr(d))); };
    };
    p.OnClick = record("click");
    p.OnNextYear = record("nextY");
    p.OnPrevMonth = record("prev");
    page.app.RenderPage();
    page.app.Submit("PICKER1", "Prev", {{"PICKER1", "6/2/2008"}});
    EXPECT_EQ(p.Date(), EncodeDate(2008, 2, 6));
    page.app.Submit("PICKER1", "NextY", {{"PICKER1", "6/2/2008"}});
    page.app.Submit("PICKER1", "20/2/2008", {{"PICKER1", "20/2/2008"}});
    EXPECT_EQ(p.Date(), EncodeDate(2008, 2, 20));
    // The submitted text takes its year as written.
    page.app.Submit("PICKER1", "5/3/12", {{"PICKER1", "20/2/2008"}});
    // Unlike a typed text, the command gets no two-digit year rule, so 12 is the year 12 and the
    // event logs it as 0012.
    EXPECT_EQ(p.Year(), 12);
    EXPECT_EQ(fired, (std::vector<std::string>{"prev 06/01/2008", "nextY 06/02/2009", "click 20/02/2008",
                                               "click 05/03/0012"}));
    page.app.Submit("PICKER1", "31/4/2012", {{"PICKER1", "20/2/2008"}});
    EXPECT_EQ(test::TestApp::AlertOf(page.app.LastReply().body), "\\'31/4/2012\\' is not a valid date");
    // The posted field was applied before the command failed, which moves the date from 5 March of
    // year 12 to 20 February 2008. The failed command itself changes nothing.
    EXPECT_EQ(p.Date(), EncodeDate(2008, 2, 20));
}

// Covers what one render must produce: the visible edit, the hidden input's start value, the
// button, the registered callbacks and the page script. The values set first contain quotes and
// colours to show how each is written out.
TEST(DatePicker, RenderFillsTheTemplate) {
    DatePage page;
    TQorDatePicker& p = *page.form->Picker;
    p.SetFocusColor(clYellow);
    p.SetBGColor(RGB(0xE2, 0xED, 0xFE));
    p.SetHintNextYear("Next \"year\"");
    p.SetCss("dateEdit");
    p.SetTabOrder(4);
    p.ClientEvents().DateClick().Add("picked(s);");
    const std::string html = page.app.RenderPage();
    // A leftover opening mark would mean that a template placeholder was never replaced.
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<#")));
    EXPECT_THAT(html, ::testing::HasSubstr("FindElem('PICKER1').value=\"6/2/2008\";"));
    const std::string edit = test::StartTagWithId(html, "PICKER1calvalue");
    EXPECT_EQ(test::RawAttrOf(edit, "value"), "6/2/2008");
    // The edit gets the control's width less the button's: 150 less 22 leaves 128.
    EXPECT_THAT(edit, ::testing::HasSubstr("width:128px;height:24px;")) << edit;
    EXPECT_THAT(edit, ::testing::HasSubstr("background:#E2EDFE;")) << edit;
    EXPECT_THAT(edit, ::testing::HasSubstr("class=\"dateEdit\""));
    // The tab index written is the tab order plus one, so 4 becomes 5.
    EXPECT_THAT(edit, ::testing::HasSubstr("tabindex=\"5\""));
    EXPECT_THAT(test::StartTagWithId(html, "PICKER1button"), ::testing::HasSubstr("width:22px;height:24px;"));
    // The callbacks are registered by rendering, even though no event handler has been assigned
    // yet.
    for (const char* name : {"PICKER1.DoOnAsyncClick", "PICKER1.DoOnAsyncChange", "PICKER1.DoOnAsyncEnter",
                             "PICKER1.DoOnAsyncExit", "PICKER1.DoOnAsyncNextMonth", "PICKER1.DoOnAsyncPrevMonth",
                             "PICKER1.DoOnAsyncNextYear", "PICKER1.DoOnAsyncPrevYear"})
        EXPECT_TRUE(page.app.Session().HasCallBack(name)) << name;
    const std::string scripts = test::ControlScripts(html, "PICKER1");
    EXPECT_THAT(scripts, ::testing::HasSubstr("ctrl.style.backgroundColor=\"#FFFF00\";"));
    EXPECT_THAT(scripts, ::testing::HasSubstr("picked(s);"));
    // The hint passes through two layers. Its own quotes become entities because it ends up in an
    // attribute, and the attribute's quotes are backslash-escaped because the HTML is built inside
    // a script string.
    EXPECT_THAT(scripts, ::testing::HasSubstr("title=\\\"Next &quot;year&quot;\\\""));
    // With no asynchronous handler assigned the script makes no callback request, although the
    // callbacks exist in the session.
    EXPECT_THAT(scripts, ::testing::Not(::testing::HasSubstr("processAjaxEvent")));
    EXPECT_TRUE(test::ScriptsParse(html, "PICKER1"));
    // The drop-down's month, built as the browser builds it.
    const std::string run = test::RunNode(test::NodePage() + "document.createElement = function () { return {}; };" +
                                          scripts + "console.log(PICKER1GetCalendar().innerHTML);");
    EXPECT_THAT(run, ::testing::HasSubstr("February&nbsp;&nbsp;2008")) << run.substr(0, 300);
    // Each day of the month has one such call, so the count equals the length of February 2008, a
    // leap year.
    EXPECT_EQ(test::CountOf(run, "stgl(this)"), 29);

    // With both handlers set, picking a day must first send the change asynchronously and then
    // submit the form. The expected text fixes that order as well as the calls.
    p.OnAsyncChange = [](TIWControl&, TStringList&) {};
    p.OnClick = [](TIWControl&, TDateTime) {};
    const std::string scripts2 = test::ControlScripts(page.app.RenderPage(), "PICKER1");
    EXPECT_THAT(scripts2, ::testing::HasSubstr(
                              "processAjaxEvent('onChange', PICKER1IWCL,'PICKER1.DoOnAsyncChange',true, null, true);"
                              "return SubmitClick('PICKER1', s, 'false');"));
}

// The edit that the user sees and the hidden input that is posted are separate elements. Whatever
// the look, the hidden input must carry the date, or a submit would lose it.
TEST(DatePicker, ZeroDateNonEditableAndDisabledLooks) {
    DatePage page;
    TQorDatePicker& p = *page.form->Picker;
    p.SetDate(0);
    std::string html = page.app.RenderPage();
    // The edit shows nothing; the hidden input reads back as the zero date.
    EXPECT_EQ(test::RawAttrOf(test::StartTagWithId(html, "PICKER1calvalue"), "value"), "");
    EXPECT_THAT(html, ::testing::HasSubstr("FindElem('PICKER1').value=\"30/12/1899\";"));

    // A picker that cannot be edited still starts its hidden input with
    // its date, so a submit keeps the date.
    p.SetDate(EncodeDate(2008, 2, 6));
    p.SetEditable(false);
    html = page.app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr("FindElem('PICKER1').value=\"6/2/2008\";"));
    EXPECT_EQ(test::RawAttrOf(test::StartTagWithId(html, "PICKER1_INPUT"), "value"), "6/2/2008");
    page.app.Submit("", "", {{"PICKER1", "6/2/2008"}});
    EXPECT_EQ(p.Date(), EncodeDate(2008, 2, 6));

    // Disabled as a label: its text and the hidden input only.
    p.SetEditable(true);
    p.SetEnabled(false);
    html = page.app.RenderPage();
    // The helper returns an empty string when no tag has that id, so this says that the edit is
    // absent.
    EXPECT_EQ(test::StartTagWithId(html, "PICKER1calvalue"), "");
    EXPECT_THAT(html, ::testing::HasSubstr("id=\"PICKER1label\">6/2/2008</"));
    EXPECT_NE(test::StartTagWithId(html, "PICKER1_INPUT"), "");
    // An enabled picker registers this callback when it renders; one shown as a label has nothing
    // to click.
    EXPECT_FALSE(page.app.Session().HasCallBack("PICKER1.DoOnAsyncClick"));
    // Disabled and grayed: the whole control with its button disabled.
    p.SetDisabledAppearance(daGrayed);
    html = page.app.RenderPage();
    EXPECT_THAT(test::StartTagWithId(html, "PICKER1button"), ::testing::HasSubstr(" disabled"));
    EXPECT_THAT(test::StartTagWithId(html, "PICKER1calvalue"), ::testing::HasSubstr(" disabled "));
}

// The shown month lives in the picker, apart from its date. Each request posts the same date, yet
// the month moves on, so a posted value must not pull it back.
TEST(DatePicker, NavigationCallbacksStepTheShownMonth) {
    DatePage page;
    TQorDatePicker& p = *page.form->Picker;
    p.SetDate(EncodeDate(2011, 12, 10));
    std::vector<std::string> seen;
    p.OnAsyncNextMonth = [&](TIWControl&, TStringList&, int m, int y) {
        seen.push_back(std::to_string(m) + "/" + std::to_string(y));
    };
    p.OnAsyncPrevYear = [&](TIWControl&, TStringList&, int m, int y) {
        seen.push_back("Y " + std::to_string(m) + "/" + std::to_string(y));
    };
    page.app.RenderPage();
    // The start is read from the picker and the expected list is worked out from it. From 12/2011
    // the events would report 1/2012, 2/2012, 3/2012 and, after the year step, 3/2011.
    const int startMonth = p.ShownMonth(), startYear = p.ShownYear();
    for (int i = 0; i < 3; ++i) {
        const std::string reply = page.app.CallBack("PICKER1.DoOnAsyncNextMonth", {{"PICKER1", "10/12/2011"}});
        ASSERT_TRUE(test::ParsesAsXML(reply)) << reply;
    }
    page.app.CallBack("PICKER1.DoOnAsyncPrevYear", {{"PICKER1", "10/12/2011"}});
    // The previous-month callback steps without an event.
    page.app.CallBack("PICKER1.DoOnAsyncPrevMonth", {{"PICKER1", "10/12/2011"}});
    int m = startMonth, y = startYear;
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        StepMonth(m, y, 1);
        expected.push_back(std::to_string(m) + "/" + std::to_string(y));
    }
    StepMonth(m, y, -12);
    expected.push_back("Y " + std::to_string(m) + "/" + std::to_string(y));
    EXPECT_EQ(seen, expected);
    // The last step fired no event, so it can be seen only in the shown month and year.
    StepMonth(m, y, -1);
    EXPECT_EQ(p.ShownMonth(), m);
    EXPECT_EQ(p.ShownYear(), y);
}

TEST(DatePicker, AsyncReplySendsTheDateText) {
    DatePage page;
    TQorDatePicker& p = *page.form->Picker;
    p.OnAsyncChange = [](TIWControl&, TStringList&) {};
    page.app.RenderPage();
    // The short year is expanded and the reply sends the full text back to both the edit and the
    // hidden input, so 5/3/12 shows as 5/3/2012.
    std::string reply = page.app.CallBack("PICKER1.DoOnAsyncChange", {{"PICKER1", "5/3/12"}});
    ASSERT_TRUE(test::ParsesAsXML(reply)) << reply;
    EXPECT_EQ(p.Date(), EncodeDate(2012, 3, 5));
    std::string script = test::ExecuteTextOf(reply);
    EXPECT_THAT(script, ::testing::HasSubstr("el.value = \"5/3/2012\";\nel.disabled = false;")) << script;
    EXPECT_THAT(script, ::testing::HasSubstr("FindElem(\"PICKER1\").value = \"5/3/2012\";"));
    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"PICKER1\" type=\"TQORDATEPICKER\""));
    // A typed date that does not exist is the reply's error; the date stays.
    reply = page.app.CallBack("PICKER1.DoOnAsyncChange", {{"PICKER1", "31/2/2009"}});
    ASSERT_TRUE(test::ParsesAsXML(reply));
    // In a callback reply the error is prefixed with the control's name, which the alert after a
    // plain submit does not have.
    EXPECT_EQ(test::TestApp::AlertOf(reply), "PICKER1: '31/2/2009' is not a valid date");
    EXPECT_EQ(p.Date(), EncodeDate(2012, 3, 5));
    // An emptied edit is no date; the browser shows it already.
    reply = page.app.CallBack("PICKER1.DoOnAsyncChange", {{"PICKER1", ""}});
    EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<control"))) << reply;
    EXPECT_EQ(p.Date(), 0);
    // With NullIsToday the edit is sent today's date.
    p.SetNullIsToday(true);
    SetClock([] { return EncodeDate(2012, 5, 17); });
    reply = page.app.CallBack("PICKER1.DoOnAsyncChange", {{"PICKER1", ""}});
    ResetClock();
    // The browser has an empty edit while the picker now holds today, so this time the text has to
    // be sent.
    EXPECT_THAT(test::ExecuteTextOf(reply), ::testing::HasSubstr("el.value = \"17/5/2012\";")) << reply;
}

}  // namespace
}  // namespace qor
