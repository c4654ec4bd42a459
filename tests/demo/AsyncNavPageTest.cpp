// The asynchronous navigator page over a fresh cars database: it opens from
// the menu with the drawn pictures and the first car, Insert stores a row
// at once (read back on a connection of its own), and past the table's cap
// the insert is refused with the error alert and leaves the page browsing;
// a post over another session's change saves nothing and its reply shows
// the stored record in every bound control.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/AsyncNav.h"
#include "demo/DBDemo.h"
#include "demo/DBPages.h"
#include "demo/Main.h"
#include "platform/data/DataTestUtil.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageWriter.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/demo/DemoTestUtil.h"
#include "tests/platform/web/CompTestUtil.h"

namespace qor {
namespace {

using test::kLeftMenu;
constexpr int kAsyncNavItem = 24;

class AsyncNavPage : public test::DemoDataTest {
protected:
    void SetUp() override {
        DemoDataTest::SetUp();
        SetDemoDataFolder(dir.Path());
        SetGServerController(&app.Controller());
        AsyncNavInitialization();
        app.CreateForm<TformMain>();
        app.RenderPage();
        page = app.Submit(kLeftMenu, std::to_string(kAsyncNavItem));
        form = dynamic_cast<TformAsyncNav*>(app.Session().ActiveForm());
    }
    void TearDown() override {
        SetGServerController(nullptr);
        SetDemoDataFolder({});
    }
    int Count() { return std::stoi(test::Sqlite3(CarsFile(), "SELECT COUNT(*) FROM CARS")); }
    std::string Insert() {
        return app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncInsert", {{"QORDBASYNCNAVIGATOR1", "Insert"}});
    }

    test::TestApp app;
    std::string page;
    TformAsyncNav* form = nullptr;
};

TEST_F(AsyncNavPage, OpensWithTheCustomPicturesAndTheFirstCar) {
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_THAT(page, ::testing::HasSubstr("this.iNext = \"/files/next.png\";"));
    EXPECT_THAT(page, ::testing::HasSubstr("this.iCanceld = \"/files/canceld.png\";"));
    EXPECT_THAT(page, ::testing::HasSubstr("this.iCustom1d = \"/files/helpd.png\";"));
    EXPECT_THAT(page, ::testing::HasSubstr("this.buttontype = \"image\";"));
    EXPECT_EQ(form->QorDBAsyncNavigator1->ImageWidth(), 30);
    EXPECT_EQ(form->cbImages->ItemIndex(), 0);
    EXPECT_EQ(form->QorDBAdvEdit1->Text(), test::Sqlite3(CarsFile(), "SELECT Brand FROM CARS ORDER BY ID LIMIT 1"));
}

TEST_F(AsyncNavPage, InsertStoresARowUntilTheTableIsFull) {
    const int before = Count();
    const std::string reply = Insert();
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>");
    EXPECT_EQ(test::TestApp::AlertOf(reply), "");
    EXPECT_EQ(Count(), before + 1);
    EXPECT_EQ(test::Sqlite3(CarsFile(), "SELECT quote(Brand) FROM CARS ORDER BY ID DESC LIMIT 1"), "''");
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncCancel", {{"QORDBASYNCNAVIGATOR1", "Cancel"}});

    // Fill the table up to its cap; the next insert is refused.
    ASSERT_EQ(test::Sqlite3Write(CarsFile(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " +
                                                 std::to_string(kMaxDemoRowGrowth - 1) +
                                                 ") INSERT INTO CARS (Brand) SELECT 'Filler' FROM n"),
              "");
    const int full = Count();
    EXPECT_EQ(full, before + kMaxDemoRowGrowth);
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncRefresh", {{"QORDBASYNCNAVIGATOR1", "Refresh"}});
    const std::string refused = Insert();
    EXPECT_THAT(test::TestApp::AlertOf(refused), ::testing::HasSubstr("is full")) << refused;
    EXPECT_EQ(Count(), full);
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
}

TEST_F(AsyncNavPage, APostTheDatabaseRefusesShowsTheErrorAndKeepsTheRecordInEdit) {
    const std::string first = "SELECT Brand FROM CARS ORDER BY ID LIMIT 1";
    const std::string stored = test::Sqlite3(CarsFile(), first);
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", {{"QORDBASYNCNAVIGATOR1", "Edit"}});
    ASSERT_EQ(form->ADOQuery1.State(), dsEdit);
    // Past the column's declared 30 characters.
    const std::string tooLong(31, 'x');
    const std::string reply = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost",
                                           {{"QORDBASYNCNAVIGATOR1", "Post"}, {"QORDBADVEDIT1", tooLong}});
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>");
    EXPECT_NE(test::TestApp::AlertOf(reply), "") << reply;
    EXPECT_EQ(form->ADOQuery1.State(), dsEdit);
    EXPECT_EQ(test::Sqlite3(CarsFile(), first), stored);

    // Corrected, the same record posts.
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost", {{"QORDBASYNCNAVIGATOR1", "Post"}, {"QORDBADVEDIT1", "Fixed"}});
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(test::Sqlite3(CarsFile(), first), "Fixed");
}

// Another session saved the record while this one edited it: the post saves
// nothing, the edit ends, and the same reply shows the stored record in every
// control bound to it. What the page typed before that reply writes nothing
// afterwards; typed again over what it shows, it is saved.
TEST_F(AsyncNavPage, APostOverAnotherSessionsChangeShowsTheStoredRecordInEveryBoundControl) {
    const std::string first = " FROM CARS ORDER BY ID LIMIT 1";
    const auto stored = [&](const std::string& what) { return test::Sqlite3(CarsFile(), "SELECT " + what + first); };
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", {{"QORDBASYNCNAVIGATOR1", "Edit"}});
    ASSERT_EQ(form->ADOQuery1.State(), dsEdit);
    ASSERT_EQ(test::Sqlite3Write(CarsFile(), "UPDATE CARS SET Type = 'Vento A' WHERE ID = (SELECT MIN(ID) FROM CARS)"),
              "");
    const std::string before = stored("Brand, Type, KW, MyDate");
    const std::vector<TIWField> typed = {
        {"QORDBADVEDIT2", "Vento B"}, {"QORDBADVSPINEDIT1", "77"}, {"QORDBDATEPICKER1", "1/1/2001"}};
    const auto with = [&](const char* action) {
        std::vector<TIWField> fields{{"QORDBASYNCNAVIGATOR1", action}};
        fields.insert(fields.end(), typed.begin(), typed.end());
        return fields;
    };
    const std::string reply = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost", with("Post"));
    EXPECT_EQ(test::TestApp::AlertOf(reply),
              "The record was changed by someone else since it was shown: Type is now Vento A. Nothing was saved; "
              "the record shows its current values.");
    EXPECT_EQ(stored("Brand, Type, KW, MyDate"), before);
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
    const std::string kw = stored("KW");
    const std::string day = stored(
        "CAST(strftime('%d', MyDate) AS INTEGER) || '/' || CAST(strftime('%m', MyDate) AS INTEGER) || '/' || "
        "strftime('%Y', MyDate)");
    struct Shown {
        const char* control;
        std::string text;  // what the reply carries for it
    };
    const Shown shown[] = {
        {"Type edit", "<value><![CDATA[Vento A]]></value>"},
        {"Type edit, not editable", "document.getElementById(\"QORDBADVEDIT2\").disabled = true;"},
        {"spin edit's posted field", "document.getElementById(\"QORDBADVSPINEDIT1_INPUT\").value = \"" + kw + "\";"},
        {"date picker's posted field", "FindElem(\"QORDBDATEPICKER1\").value = \"" + day + "\";"},
        {"grid's Type and KW cells", "~2|0|Vento A~3|0|" + kw + "~"},
        {"navigator's Post", "\"Post\", \"disabled \""},
        {"navigator's Edit", "\"Edit\", \"\""},
    };
    for (const Shown& c : shown) EXPECT_THAT(reply, ::testing::HasSubstr(c.text)) << c.control;
    EXPECT_EQ(test::ChildCData(test::ControlOf(reply, "QORDBADVEDIT2"), "value"), "Vento A");
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>");

    // A request raised before that reply came still carries what was typed.
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncNext", with("Next"));
    EXPECT_EQ(stored("Brand, Type, KW, MyDate"), before);
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);

    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncFirst", {{"QORDBASYNCNAVIGATOR1", "First"}});
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", {{"QORDBASYNCNAVIGATOR1", "Edit"}});
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost",
                 {{"QORDBASYNCNAVIGATOR1", "Post"}, {"QORDBADVEDIT2", "Vento B"}});
    EXPECT_EQ(stored("Type"), "Vento B");
}

// Another session deleted the record while this one edited it: the post
// saves nothing, the edit ends, and the same reply shows the nearest record
// that remains in every bound control; what the page still posts from the
// edit writes nothing.
TEST_F(AsyncNavPage, APostOfARecordAnotherSessionDeletedShowsTheNearestRecord) {
    const auto cars = [&] { return test::Sqlite3(CarsFile(), "SELECT ID, Type FROM CARS ORDER BY ID LIMIT 2"); };
    const std::string firstTwo = cars();
    const std::string firstId = firstTwo.substr(0, firstTwo.find('|'));
    const std::string nextType = firstTwo.substr(firstTwo.rfind('|') + 1);
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", {{"QORDBASYNCNAVIGATOR1", "Edit"}});
    ASSERT_EQ(form->ADOQuery1.State(), dsEdit);
    ASSERT_EQ(test::Sqlite3Write(CarsFile(), "DELETE FROM CARS WHERE ID = " + firstId), "");
    const std::string count = test::Sqlite3(CarsFile(), "SELECT count(*) FROM CARS");
    const std::vector<TIWField> typed = {
        {"QORDBASYNCNAVIGATOR1", "Post"}, {"QORDBADVEDIT2", "Typed type"}, {"QORDBADVSPINEDIT1", "77"}};
    const std::string reply = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost", typed);
    EXPECT_EQ(test::TestApp::AlertOf(reply),
              "Cannot save the record: the record was deleted by someone else since it was shown.");
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(test::ChildCData(test::ControlOf(reply, "QORDBADVEDIT2"), "value"), nextType);
    EXPECT_THAT(reply, ::testing::HasSubstr("\"Post\", \"disabled \""));
    EXPECT_THAT(reply, ::testing::HasSubstr("\"Edit\", \"\""));
    EXPECT_NE(test::ExecuteTextOf(reply), "<invalid>");
    // Sent again before that reply came: nothing to post, nothing written.
    EXPECT_EQ(test::TestApp::AlertOf(app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost", typed)), "");
    EXPECT_EQ(test::Sqlite3(CarsFile(), "SELECT count(*) FROM CARS"), count);
    EXPECT_EQ(test::Sqlite3(CarsFile(), "SELECT count(*) FROM CARS WHERE Type = 'Typed type'"), "0");
}

TEST_F(AsyncNavPage, AnImpossibleDateIsRefusedUnderTheFieldsLabel) {
    const std::string date = "SELECT MyDate FROM CARS ORDER BY ID LIMIT 1";
    const std::string stored = test::Sqlite3(CarsFile(), date);
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", {{"QORDBASYNCNAVIGATOR1", "Edit"}});
    ASSERT_EQ(form->ADOQuery1.State(), dsEdit);
    const std::string reply = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost",
                                           {{"QORDBASYNCNAVIGATOR1", "Post"}, {"QORDBDATEPICKER1", "31/02/2019"}});
    EXPECT_EQ(test::TestApp::AlertOf(reply), "Date: '31/02/2019' is not a valid date") << reply;
    EXPECT_EQ(test::Sqlite3(CarsFile(), date), stored);
}

// A date another session stored that names no day is shown as its text:
// moving onto its record, editing it and moving on tell nothing and change
// no stored value, and the page draws again with it.
TEST_F(AsyncNavPage, AStoredValueNoControlReadsIsShownAsItsText) {
    const std::string all = "SELECT ID, Brand, Type, KW, MyDate FROM CARS ORDER BY ID";
    const std::string second = "(SELECT ID FROM CARS ORDER BY ID LIMIT 1 OFFSET 1)";
    ASSERT_EQ(test::Sqlite3Write(CarsFile(), "UPDATE CARS SET MyDate = '2019-02-30' WHERE ID = " + second), "");
    const std::string before = test::Sqlite3(CarsFile(), all);
    const std::string kw = test::Sqlite3(CarsFile(), "SELECT KW FROM CARS WHERE ID = " + second);
    app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncRefresh", {{"QORDBASYNCNAVIGATOR1", "Refresh"}});
    const std::string onto = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncNext", {{"QORDBASYNCNAVIGATOR1", "Next"}});
    EXPECT_EQ(test::TestApp::AlertOf(onto), "") << onto;
    EXPECT_THAT(onto, ::testing::HasSubstr("el.value = \"2019-02-30\";"));
    // What the page shows, posted back with each action.
    const auto with = [&](const char* action) {
        return std::vector<TIWField>{
            {"QORDBASYNCNAVIGATOR1", action}, {"QORDBADVSPINEDIT1", kw}, {"QORDBDATEPICKER1", "2019-02-30"}};
    };
    EXPECT_EQ(test::TestApp::AlertOf(app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", with("Edit"))), "");
    EXPECT_EQ(form->ADOQuery1.State(), dsEdit);
    const std::string again = app.RenderPage();
    EXPECT_EQ(app.LastReply().status, 200);
    EXPECT_EQ(test::TestApp::AlertOf(again), "");
    EXPECT_THAT(again, ::testing::HasSubstr("value=\"2019-02-30\""));
    EXPECT_EQ(test::TestApp::AlertOf(app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncNext", with("Next"))), "");
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(test::Sqlite3(CarsFile(), all), before);
}

// Over a stored text that names no day, a picked day or an emptied box is
// stored: the text the picker showed is no day to compare with.
TEST_F(AsyncNavPage, ADayPickedOverAStoredTextNamingNoDayIsStored) {
    const std::string second = "(SELECT ID FROM CARS ORDER BY ID LIMIT 1 OFFSET 1)";
    const std::string kw = test::Sqlite3(CarsFile(), "SELECT KW FROM CARS WHERE ID = " + second);
    const std::string shown = "SELECT quote(MyDate) FROM CARS WHERE ID = " + second;
    for (const char* picked : {"01/03/2019", ""}) {
        SCOPED_TRACE(picked);
        ASSERT_EQ(test::Sqlite3Write(CarsFile(), "UPDATE CARS SET MyDate = '2019-02-30' WHERE ID = " + second), "");
        app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncRefresh", {{"QORDBASYNCNAVIGATOR1", "Refresh"}});
        app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncFirst", {{"QORDBASYNCNAVIGATOR1", "First"}});
        app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncNext", {{"QORDBASYNCNAVIGATOR1", "Next"}});
        const auto with = [&](const char* action, const char* date) {
            return std::vector<TIWField>{
                {"QORDBASYNCNAVIGATOR1", action}, {"QORDBADVSPINEDIT1", kw}, {"QORDBDATEPICKER1", date}};
        };
        EXPECT_EQ(
            test::TestApp::AlertOf(app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", with("Edit", "2019-02-30"))), "");
        const std::string posted = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost", with("Post", picked));
        EXPECT_EQ(test::TestApp::AlertOf(posted), "") << posted;
        EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
        const std::string stored = test::Sqlite3(CarsFile(), shown);
        if (*picked)
            EXPECT_THAT(stored, ::testing::StartsWith("'2019-03-01"));
        else
            EXPECT_EQ(stored, "NULL");
    }
}

// A callback whose reply fails to draw after the request opened an edit:
// the edit is cancelled and the page is out of date, so its next action
// changes nothing and says so; the page drawn again goes on.
TEST_F(AsyncNavPage, AReplyThatFailsAfterOpeningAnEditLeavesThePageOutOfDate) {
    const std::string all = "SELECT * FROM CARS ORDER BY ID";
    const std::string before = test::Sqlite3(CarsFile(), all);
    const auto stateOf = [](const std::string& html) {
        const std::size_t at = html.find("name=\"" + std::string(kPageStateField) + "\"");
        const std::size_t v = html.find("value=\"", at) + 7;
        return html.substr(v, html.find('"', v) - v);
    };
    const auto from = [&](const std::string& html, const char* action) {
        return std::vector<TIWField>{{"QORDBASYNCNAVIGATOR1", action},
                                     {"QORDBADVSPINEDIT1", "99"},
                                     {std::string(kPageIDField), std::to_string(form->PageID())},
                                     {std::string(kPageStateField), stateOf(html)}};
    };
    const std::size_t limit = app.Controller().MaxPageBytes();
    app.Controller().SetMaxPageBytes(200);
    const std::string failed = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", from(page, "Edit"));
    app.Controller().SetMaxPageBytes(limit);
    EXPECT_THAT(failed, ::testing::HasSubstr("<error>"));
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
    const std::string stale = app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncPost", from(page, "Post"));
    EXPECT_THAT(stale, ::testing::HasSubstr("alert(\"" + JSString(kStalePageMessage) + "\");\nIWReload();"));
    EXPECT_EQ(form->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(test::Sqlite3(CarsFile(), all), before);
    // Drawn again, the page's actions go through.
    const std::string again = app.RenderPage();
    EXPECT_EQ(test::TestApp::AlertOf(app.CallBack("QORDBASYNCNAVIGATOR1.DoOnAsyncEdit", from(again, "Edit"))), "");
    EXPECT_EQ(form->ADOQuery1.State(), dsEdit);
}

}  // namespace
}  // namespace qor
