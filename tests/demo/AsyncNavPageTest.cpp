// The asynchronous navigator page over a fresh cars database: it opens from
// the menu with the drawn pictures and the first car, Insert stores a row
// at once (read back with the sqlite3 shell), and past the table's cap the
// insert is refused with the error alert and leaves the page browsing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/AsyncNav.h"
#include "demo/DBDemo.h"
#include "demo/DBPages.h"
#include "demo/Main.h"
#include "platform/data/DataTestUtil.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/demo/DemoTestUtil.h"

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
    test::RunCommand("sqlite3 -batch '" + CarsFile() +
                     "' \"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " +
                     std::to_string(kMaxDemoRowGrowth - 1) + ") INSERT INTO CARS (Brand) SELECT 'Filler' FROM n\"");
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

}  // namespace
}  // namespace qor
