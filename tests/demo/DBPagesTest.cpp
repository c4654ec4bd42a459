// The database pages over fresh copies of the demonstration databases: what
// they show, their buttons, the session-only number settings, the detail
// query, refused posts and a database that is not there. A connection of
// the tests' own reads back what the pages wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/DBDemo.h"
#include "demo/DBGrid.h"
#include "demo/DynGrid.h"
#include "demo/GridRowSelection.h"
#include "demo/LeftFrame.h"
#include "demo/MDGrid.h"
#include "demo/Main.h"
#include "demo/MasterDetail.h"
#include "platform/data/DataTestUtil.h"
#include "platform/rtl/SysUtils.h"
#include "testenv/TestApp.h"
#include "tests/demo/DemoTestUtil.h"

namespace qor {
namespace {

using test::kLeftMenu;
constexpr const char* kNavigator = "IWDBNAVIGATOR1";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> Items(const TIWListbox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Items().Count(); ++i) out.push_back(list.Items()[i]);
    return out;
}

class DBPagesTest : public test::DemoDataTest {
protected:
    void SetUp() override {
        DemoDataTest::SetUp();
        SetDemoDataFolder(dir.Path());
        SetGServerController(&app.Controller());
        DBGridInitialization();
        DynGridInitialization();
        GridRowSelectionInitialization();
        MasterDetailInitialization();
        MDGridInitialization();
    }
    void TearDown() override {
        SetGServerController(nullptr);
        SetDemoDataFolder({});
    }
    // Opens a page from the menu of the main page, as a click does.
    template <class T>
    T* Open(int menuItem, std::string* page = nullptr) {
        if (!app.Session().ActiveForm()) {
            app.CreateForm<TformMain>();
            app.RenderPage();
        }
        const std::string html = app.Submit(kLeftMenu, std::to_string(menuItem));
        EXPECT_EQ(test::TestApp::AlertOf(html), "");
        if (page) *page = html;
        return dynamic_cast<T*>(app.Session().ActiveForm());
    }
    std::string Db(const std::string& sql) { return test::Sqlite3(DemosFile(), sql); }
    test::TestApp app;
};

TEST_F(DBPagesTest, DBGridShowsTheFishesWithTheirPicturesAndTheCurrentRecordsFields) {
    std::string html;
    auto* f = Open<TformDBGrid>(28, &html);
    ASSERT_NE(f, nullptr);
    EXPECT_THAT(html, ::testing::HasSubstr("QVO Web data-aware grid"));
    // The first page: 15 of the table's rows, names in the combined column,
    // one cache picture per row.
    const std::vector<std::string> names = Lines(Db("select [Species Name] from biolife order by rowid limit 15"));
    ASSERT_EQ(names.size(), 15u);
    for (const std::string& n : names) EXPECT_THAT(html, ::testing::HasSubstr(n)) << n;
    const std::string sixteenth = Db("select [Species Name] from biolife order by rowid limit 1 offset 15");
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr(sixteenth)));
    // (The banner of the top frame is a cache picture too.)
    const std::string src = "src=\"" + app.Session().GetUserCacheURL() + "DBG";
    std::size_t pictures = 0;
    for (std::size_t at = html.find(src); at != std::string::npos; at = html.find(src, at + 1)) ++pictures;
    EXPECT_EQ(pictures, 15u);
    // The edits show the current record.
    EXPECT_EQ(f->QorDBAdvEdit1->Text(), Db("select [Species No] from biolife order by rowid limit 1"));
    EXPECT_EQ(f->QorDBAdvEdit2->Text(), names[0]);
    app.Submit(kNavigator, "Next");
    EXPECT_EQ(f->QorDBAdvEdit2->Text(), names[1]);
    // The page's detail template and footers are set.
    EXPECT_EQ(f->QorDBAdvWebGrid1->Columns()[1].DetailTemplate(),
              "<FONT  size=\"2\"  face=\"Verdana\">(#Common_Name): (#Notes)</FONT>");
    EXPECT_EQ(f->QorDBAdvWebGrid1->Columns()[3].FooterType(), ftPageSum);
}

TEST_F(DBPagesTest, APostedLengthReachesTheFileAndARefusedOneKeepsTheEdit) {
    auto* f = Open<TformDBGrid>(28);
    ASSERT_NE(f, nullptr);
    const std::string no = f->QorDBAdvEdit1->Text();
    const std::string before = Db("select [Length (cm)] from biolife where [Species No] = " + no);
    app.Submit(kNavigator, "Edit");
    ASSERT_EQ(f->ADOQuery1.State(), dsEdit);

    // A negative length breaks the table's check: the alert comes with the
    // page, the record stays in edit with the typed value, the file is
    // unchanged.
    app.InSession([&] { f->ADOQuery1.FieldByName("Length (cm)").SetAsFloat(-5); });
    std::string page = app.Submit(kNavigator, "Post");
    EXPECT_EQ(test::TestApp::AlertOf(page), "Length (cm): -5 is not allowed");
    EXPECT_EQ(f->ADOQuery1.State(), dsEdit);
    EXPECT_EQ(f->ADOQuery1.FieldByName("Length (cm)").AsFloat(), -5);
    EXPECT_THAT(page, ::testing::HasSubstr("QVO Web data-aware grid"));
    EXPECT_EQ(Db("select [Length (cm)] from biolife where [Species No] = " + no), before);
    EXPECT_EQ(app.Session().ActiveForm(), f);

    app.InSession([&] { f->ADOQuery1.FieldByName("Length (cm)").SetAsFloat(77.5); });
    page = app.Submit(kNavigator, "Post");
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_EQ(f->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(Db("select [Length (cm)] from biolife where [Species No] = " + no), "77.5");
}

TEST_F(DBPagesTest, DBGridsDataAwareEditsShowTheRecordAndPostTheirField) {
    auto* f = Open<TformDBGrid>(28);
    ASSERT_NE(f, nullptr);
    const std::vector<std::string> first =
        Lines(Db("select [Species No], [Species Name] from biolife order by rowid limit 2"));
    ASSERT_EQ(first.size(), 2u);
    const std::string no = f->QorDBAdvEdit1->Text();
    EXPECT_EQ(no + "|" + f->QorDBAdvEdit2->Text(), first[0]);
    // Browsing, the edits take nothing: a posted name is not the record's.
    EXPECT_FALSE(f->QorDBAdvEdit2->Editable());
    std::string page = app.Submit(kNavigator, "Next", {{"QORDBADVEDIT2", "Forged"}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_EQ(f->QorDBAdvEdit1->Text() + "|" + f->QorDBAdvEdit2->Text(), first[1]);
    EXPECT_EQ(Lines(Db("select [Species No], [Species Name] from biolife order by rowid limit 2")), first);
    app.Submit(kNavigator, "Prior");
    // In edit they take what is typed, and the post writes it.
    app.Submit(kNavigator, "Edit");
    EXPECT_TRUE(f->QorDBAdvEdit2->Editable());
    page = app.Submit(kNavigator, "Post", {{"QORDBADVEDIT2", "Zebra <b>fish</b> & co"}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_EQ(f->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(Db("select [Species Name] from biolife where [Species No] = " + no), "Zebra <b>fish</b> & co");
    EXPECT_THAT(page, ::testing::HasSubstr("Zebra &lt;b&gt;fish&lt;/b&gt; &amp; co"));
}

TEST_F(DBPagesTest, AnEntryPastTheColumnSizeIsRefusedAndTheTableIsUnchanged) {
    auto* f = Open<TformDBGrid>(28);
    ASSERT_NE(f, nullptr);
    const std::string no = f->QorDBAdvEdit1->Text();
    const std::string table = Db("select * from biolife order by rowid");
    app.Submit(kNavigator, "Edit");
    // Common_Name is VARCHAR(30): 31 characters (one of them two bytes) are
    // refused with the page's alert, and nothing reaches the file.
    const std::string tooLong = "\xC3\xA9" + std::string(30, 'x');
    app.InSession([&] { f->ADOQuery1.FieldByName("Common_Name").SetAsString(tooLong); });
    std::string page = app.Submit(kNavigator, "Post");
    EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("Common_Name\\' holds at most 30 characters."))
        << test::TestApp::AlertOf(page);
    EXPECT_EQ(f->ADOQuery1.State(), dsEdit);
    EXPECT_EQ(Db("select * from biolife order by rowid"), table);
    // 30 characters fit.
    app.InSession([&] { f->ADOQuery1.FieldByName("Common_Name").SetAsString(tooLong.substr(0, 31)); });
    page = app.Submit(kNavigator, "Post");
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_EQ(Db("select Common_Name from biolife where [Species No] = " + no), tooLong.substr(0, 31));
}

TEST_F(DBPagesTest, TwoSessionsPostDifferentRowsWhileBothEdit) {
    test::TestApp other;
    auto* a = Open<TformDBGrid>(28);
    ASSERT_NE(a, nullptr);
    other.CreateForm<TformMain>();
    other.RenderPage();
    other.Submit(kLeftMenu, "28");
    auto* b = dynamic_cast<TformDBGrid*>(other.Session().ActiveForm());
    ASSERT_NE(b, nullptr);
    other.Submit(kNavigator, "Next");
    // Both are in edit state before either posts.
    app.Submit(kNavigator, "Edit");
    other.Submit(kNavigator, "Edit");
    app.InSession([&] { a->ADOQuery1.FieldByName("Length (cm)").SetAsFloat(11); });
    other.InSession([&] { b->ADOQuery1.FieldByName("Length (cm)").SetAsFloat(22); });
    EXPECT_EQ(test::TestApp::AlertOf(other.Submit(kNavigator, "Post")), "");
    EXPECT_EQ(test::TestApp::AlertOf(app.Submit(kNavigator, "Post")), "");
    EXPECT_EQ(Db("select [Length (cm)] from biolife order by rowid limit 2"), "11.0\n22.0");
}

// The program prepares the databases while its server starts: a page
// opened before that ends waits for it, and then shows the data.
TEST_F(DBPagesTest, APageOpenedWhileTheDatabasesAreMadeReadyWaitsForThem) {
    const std::string kept = DemosFile() + ".kept";
    std::filesystem::rename(DemosFile(), kept);
    std::promise<void> ready;
    SetDemoDatabasesReady(ready.get_future().share());
    struct Reset {
        ~Reset() { SetDemoDatabasesReady({}); }
    } reset;
    std::thread preparer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::filesystem::rename(kept, DemosFile());
        ready.set_value();
    });
    std::string page;
    auto* form = Open<TformDBGrid>(28, &page);
    preparer.join();
    ASSERT_NE(form, nullptr);
    EXPECT_THAT(page, ::testing::HasSubstr(Db("select [Species Name] from biolife order by rowid limit 1")));
}

// The program leaves the limits to be set after its first page; a database
// page opened before that sets them itself, on its own thread, once.
TEST_F(DBPagesTest, APageOpenedBeforeTheDatabasesAreMadeReadyMakesThemReady) {
    const std::string kept = DemosFile() + ".kept";
    std::filesystem::rename(DemosFile(), kept);
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    SetDemoDatabasesReady(std::async(std::launch::deferred, [&] {
                              ++runs;
                              ranOn = std::this_thread::get_id();
                              std::filesystem::rename(kept, DemosFile());
                          }).share());
    struct Reset {
        ~Reset() { SetDemoDatabasesReady({}); }
    } reset;
    std::string page;
    ASSERT_NE(Open<TformDBGrid>(28, &page), nullptr);
    EXPECT_THAT(page, ::testing::HasSubstr(Db("select [Species Name] from biolife order by rowid limit 1")));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    ASSERT_NE(Open<TformDBGrid>(28, &page), nullptr);
    EXPECT_EQ(runs.load(), 1);
}

// Limits that cannot be set (a read-only file, a lock) are never skipped:
// the page that opens says why and stays closed, and the next database page
// tries again.
TEST_F(DBPagesTest, ADatabasePageReportsLimitsThatCannotBeSetAndTheNextTriesAgain) {
    int runs = 0;
    SetDemoDatabasesPreparation([&] {
        if (++runs == 1) throw EDatabaseError("The limits cannot be set.");
    });
    struct Reset {
        ~Reset() { SetDemoDatabasesReady({}); }
    } reset;
    app.CreateForm<TformMain>();
    app.RenderPage();
    TIWAppForm* main = app.Session().ActiveForm();
    EXPECT_THAT(test::TestApp::AlertOf(app.Submit(kLeftMenu, "28")), ::testing::HasSubstr("The limits cannot be set."));
    EXPECT_EQ(app.Session().ActiveForm(), main);
    EXPECT_EQ(runs, 1);
    ASSERT_NE(Open<TformDBGrid>(28), nullptr);
    ASSERT_NE(Open<TformDynGrid>(30), nullptr);
    EXPECT_EQ(runs, 2);
}

TEST_F(DBPagesTest, AMissingDatabaseAlertsAndTheSessionKeepsItsPage) {
    std::filesystem::remove(DemosFile());
    app.CreateForm<TformMain>();
    app.RenderPage();
    TIWAppForm* main = app.Session().ActiveForm();
    for (int item : {28, 30, 32, 34, 36}) {
        const std::string page = app.Submit(kLeftMenu, std::to_string(item));
        EXPECT_NE(test::TestApp::AlertOf(page), "") << item;
        EXPECT_EQ(app.Session().ActiveForm(), main) << item;
        EXPECT_EQ(app.Session().Forms().size(), 1u) << item;
    }
    // Not a database at all.
    { std::ofstream(DemosFile()) << "not a database"; }
    EXPECT_NE(test::TestApp::AlertOf(app.Submit(kLeftMenu, "28")), "");
    EXPECT_EQ(app.Session().ActiveForm(), main);
}

TEST_F(DBPagesTest, DynamicGridSeparatorsChangeForItsSessionOnly) {
    test::TestApp other;
    app.Session().FormatSettings().DecimalSeparator = ',';
    app.Session().FormatSettings().ThousandSeparator = '.';
    other.Session().FormatSettings().DecimalSeparator = ',';
    auto* f = Open<TformDynGrid>(30);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(app.Session().FormatSettings().DecimalSeparator, '.');
    EXPECT_EQ(app.Session().FormatSettings().ThousandSeparator, ',');
    EXPECT_EQ(other.Session().FormatSettings().DecimalSeparator, ',');
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, '.');
    EXPECT_EQ(&CurrentFormatSettings(), &DefaultFormatSettings());
}

TEST_F(DBPagesTest, DynamicGridARefusedQuantityKeepsItsValueAndTheButtonDoesNotRun) {
    std::string page;
    auto* f = Open<TformDynGrid>(30, &page);
    ASSERT_NE(f, nullptr);
    TQorDBAdvWebGrid& g = *f->QorDBAdvWebGrid1;
    const std::vector<std::string> start = test::TestApp::GridStateOf(page, "QORDBADVWEBGRID1");
    ASSERT_FALSE(start.empty());
    auto post = [&](const std::vector<std::string>& entries) {
        std::vector<std::string> state = start;
        state.insert(state.end(), entries.begin(), entries.end());
        return app.Submit("IWBUTTON1", "", {{"QORDBADVWEBGRID1", test::TestApp::JoinGridState(state)}});
    };
    // Quantities of rows 2 and 5 in one request, the second no number: it
    // keeps its value, the message names the cell as the page shows it, the
    // other is taken, and the button's event does not run.
    page = post({"D1C3^5", "D4C3^-5.5abc"});
    EXPECT_EQ(test::TestApp::AlertOf(page), "Quantity, row 5: \\'-5.5abc\\' is not a valid unsigned integer value");
    EXPECT_TRUE(Items(*f->IWListbox1).empty());
    EXPECT_EQ(app.InSession([&] { return g.GetDynEditText(3, 1); }), "5");
    EXPECT_EQ(app.InSession([&] { return g.GetDynEditText(3, 4); }), "0");
    // Nothing of it is sent again: the page shows the kept value, the state
    // carries no entry, and the next request says nothing more.
    for (const std::string& shown : {page, app.RenderPage()}) {
        EXPECT_THAT(shown, ::testing::ContainsRegex("id=\"G0D1C3\"[^>]*value=\"5\""));
        EXPECT_THAT(shown, ::testing::ContainsRegex("id=\"G0D4C3\"[^>]*value=\"0\""));
        EXPECT_EQ(test::TestApp::GridStateOf(shown, "QORDBADVWEBGRID1").size(), start.size());
    }
    // Mended, both are taken.
    page = post({"D4C3^7"});
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_EQ(Items(*f->IWListbox1), (std::vector<std::string>{"Article 2 : 5", "Article 5 : 7"}));
    EXPECT_EQ(test::TestApp::GridStateOf(page, "QORDBADVWEBGRID1").size(), start.size());
}

TEST_F(DBPagesTest, DynamicGridOrdersAreListedByDataRowAndPresetAndCleared) {
    auto* f = Open<TformDynGrid>(30);
    ASSERT_NE(f, nullptr);
    TQorDBAdvWebGrid& g = *f->QorDBAdvWebGrid1;
    app.InSession([&] {
        f->IWButton1Click(*f->IWButton1);
        EXPECT_TRUE(Items(*f->IWListbox1).empty());
        f->IWButton3Click(*f->IWButton3);
        f->IWButton1Click(*f->IWButton1);
        EXPECT_EQ(Items(*f->IWListbox1), (std::vector<std::string>{"Article 3 : 2", "Article 5 : 4", "Article 7 : 6"}));
        // A quantity on a later page counts with its absolute row.
        g.SetDynEditText(3, 24, "9");
        g.SetDynEditText(3, 4, "0");
        f->IWButton1Click(*f->IWButton1);
        EXPECT_EQ(Items(*f->IWListbox1),
                  (std::vector<std::string>{"Article 3 : 2", "Article 7 : 6", "Article 25 : 9"}));
        f->IWButton2Click(*f->IWButton2);
        EXPECT_TRUE(Items(*f->IWListbox1).empty());
        f->IWButton1Click(*f->IWButton1);
        EXPECT_TRUE(Items(*f->IWListbox1).empty());
        std::string hint = "own";
        f->QorDBAdvWebGrid1GetCellHint(g, 0, 4, hint);
        EXPECT_EQ(hint, "Hint for column 4 specified here");
        hint = "own";
        f->QorDBAdvWebGrid1GetCellHint(g, 0, 3, hint);
        EXPECT_EQ(hint, "own");
    });
    // A row beyond the data is refused, not stored.
    EXPECT_THROW(app.InSession([&] { g.SetDynEditText(3, 30, "1"); }), Exception);
}

TEST_F(DBPagesTest, SelectedRowsAreListedByPageRowWithPlainNames) {
    auto* f = Open<TformGridRowSelection>(32);
    ASSERT_NE(f, nullptr);
    TQorDBAdvWebGrid& g = *f->QorDBAdvWebGrid1;
    const std::vector<std::string> second =
        Lines(Db("select FirstName || ' : ' || LastName from employee order by rowid limit 10 offset 10"));
    ASSERT_EQ(second.size(), 10u);
    app.InSession([&] {
        g.SetRowSelect(0, true);  // on the first page, not listed from the second
        g.SetRowSelect(11, true);
        g.SetRowSelect(13, true);
        g.SetPage(1);
        f->IWButton1Click(*f->IWButton1);
    });
    EXPECT_EQ(Items(*f->IWListbox1), (std::vector<std::string>{"2 : " + second[1], "4 : " + second[3]}));
    // Names keep their apostrophes as the file holds them.
    const std::string oneill = Db("select rowid - 1 from employee where LastName = 'O''Neill'");
    ASSERT_FALSE(oneill.empty());
    const int row = std::stoi(oneill);
    app.InSession([&] {
        g.ClearRowSelect();
        g.SetPage(row / 10);
        g.SetRowSelect(row, true);
        f->IWButton1Click(*f->IWButton1);
    });
    EXPECT_EQ(Items(*f->IWListbox1), (std::vector<std::string>{std::to_string(row % 10 + 1) + " : Ciaran : O'Neill"}));
}

TEST_F(DBPagesTest, MasterDetailShowsTheSameOrdersAfterNextAndAfterARowMove) {
    auto* f = Open<TformMasterDetail>(34);
    ASSERT_NE(f, nullptr);
    // At first the detail lists every order.
    EXPECT_EQ(f->ADOQuery2.RecordCount(), std::stoi(Db("select count(*) from orders")));
    // Every move of the master brings the orders of its customer: Last, then
    // First.
    auto custNos = [&] {
        std::set<std::string> seen;
        for (f->ADOQuery2.First(); !f->ADOQuery2.Eof(); f->ADOQuery2.Next())
            seen.insert(f->ADOQuery2.FieldByName("CustNo").AsString());
        f->ADOQuery2.First();
        return seen;
    };
    for (const char* move : {"Last", "First"}) {
        app.Submit(kNavigator, move);
        const std::string cust = f->ADOQuery1.FieldByName("CustNo").AsString();
        EXPECT_EQ(custNos(), std::set<std::string>{cust}) << move;
        EXPECT_EQ(f->ADOQuery2.RecordCount(), std::stoi(Db("select count(*) from orders where CustNo = " + cust)))
            << move;
    }

    auto detail = [&] {
        std::vector<std::string> rows;
        for (f->ADOQuery2.First(); !f->ADOQuery2.Eof(); f->ADOQuery2.Next())
            rows.push_back(f->ADOQuery2.FieldByName("OrderNo").AsString() + "|" +
                           f->ADOQuery2.FieldByName("Company").AsString());
        f->ADOQuery2.First();
        return rows;
    };
    app.Submit(kNavigator, "Next");
    const std::string custNo = f->ADOQuery1.FieldByName("CustNo").AsString();
    const std::vector<std::string> afterNext = detail();
    EXPECT_EQ(afterNext.size(), Lines(Db("select OrderNo from orders where CustNo = " + custNo)).size());
    ASSERT_FALSE(afterNext.empty());
    // The customer number is a bound value, not part of the statement.
    EXPECT_THAT(f->ADOQuery2.SQL().Text(), ::testing::HasSubstr("=:CustNo"));
    EXPECT_THAT(f->ADOQuery2.SQL().Text(), ::testing::Not(::testing::HasSubstr(custNo.substr(0, 4))));

    // A second visit moves by the grid's row move instead.
    auto* g = Open<TformMasterDetail>(34);
    ASSERT_NE(g, nullptr);
    TStringList params;
    app.InSession([&] {
        g->QorDBAdvWebGrid1->GotoRow(1);
        g->QorDBAdvWebGrid1AsyncAfterGotoRow(*g->QorDBAdvWebGrid1, params, 1);
    });
    f = g;
    EXPECT_EQ(detail(), afterNext);
    // The customer without orders gives an empty detail.
    const std::string none = Db("select rowid - 1 from customer where CustNo not in (select CustNo from orders)");
    ASSERT_FALSE(none.empty());
    app.InSession([&] {
        g->QorDBAdvWebGrid1->GotoRow(std::stoi(none));
        g->QorDBAdvWebGrid1AsyncAfterGotoRow(*g->QorDBAdvWebGrid1, params, std::stoi(none));
    });
    EXPECT_TRUE(g->ADOQuery2.IsEmpty());
}

TEST_F(DBPagesTest, MDGridOpensACustomersOrdersInsideTheGrid) {
    auto* f = Open<TformMDGrid>(36);
    ASSERT_NE(f, nullptr);
    // The persistent fields carry the declared types.
    EXPECT_EQ(f->ADOTable1.FieldByName("CustNo").DataType(), ftFloat);
    EXPECT_EQ(f->ADOTable2.FieldByName("EmpNo").DataType(), ftInteger);
    EXPECT_EQ(f->ADOTable2.FieldByName("SaleDate").DataType(), ftDateTime);
    EXPECT_EQ(f->ADOTable2.FieldCount(), 21);
    const std::string row = Db("select rowid - 1 from customer where CustNo = 1020");
    const std::string pos = Lines(Db("select PO from orders where CustNo = 1020 order by OrderNo"))[0];
    app.InSession([&] {
        f->QorDBAdvWebGrid1->SetDetailState(std::stoi(row), true);
        f->QorDBAdvWebGrid1->OpenNode(std::stoi(row));
    });
    const std::string html = app.RenderPage();
    EXPECT_THAT(html, ::testing::HasSubstr(">" + pos + "<"));
    EXPECT_EQ(f->ADOTable2.RecordCount(), std::stoi(Db("select count(*) from orders where CustNo = 1020")));
    // "Anchor & Fin" is written as text.
    EXPECT_THAT(html, ::testing::HasSubstr("Anchor &amp; Fin"));
}

TEST_F(DBPagesTest, MDGridADuplicateOrderNumberIsRefusedAndThePageAndTheServerGoOn) {
    auto* f = Open<TformMDGrid>(36);
    ASSERT_NE(f, nullptr);
    constexpr const char* kMaster = "QORDBADVWEBGRID1";
    constexpr const char* kDetail = "QORDBADVDETAILWEBGRID1";
    // The first customer's orders, opened in the grid; its first order's
    // number typed as the second's, as the detail's editors post it.
    app.Submit(kMaster, "NodeOpen1", {{kMaster, "0000000000|R0|0^0|1000000000||||||"}});
    const std::string cust = Db("select CustNo from customer order by rowid limit 1");
    const std::vector<std::string> orders =
        Lines(Db("select cast(OrderNo as integer) || '|' || ItemsTotal || '|' || PO || '|' || PaymentMethod from "
                 "orders where CustNo = " +
                 cust + " order by rowid limit 2"));
    ASSERT_EQ(orders.size(), 2u);
    const std::string first = orders[0].substr(0, orders[0].find('|'));
    const std::string second = orders[1].substr(0, orders[1].find('|'));
    const std::string rest = orders[0].substr(orders[0].find('|'));
    const std::string master = "0000000000|R0|0^0|x||||||";
    auto detailState = [&](const std::string& orderNo) {
        return "0000000000|R0|0^0|x||" + cust + "|" + orderNo + rest;
    };
    const std::string count = "select count(*) from orders where OrderNo = ";

    for (const bool thenLeave : {false, true}) {
        SCOPED_TRACE(thenLeave ? "then another page" : "then cancel");
        app.Submit(kDetail, "EditRow0G1", {{kDetail, detailState(first)}, {kMaster, master}});
        ASSERT_EQ(f->ADOTable2.State(), dsEdit);
        std::string page = app.Submit(kDetail, "PostRow0", {{kDetail, detailState(second)}, {kMaster, master}});
        // The refusal names the field; the record stays in edit with what
        // was typed, the table is unchanged, and the page is shown.
        EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::HasSubstr("OrderNo")) << test::TestApp::AlertOf(page);
        EXPECT_THAT(test::TestApp::AlertOf(page), ::testing::Not(::testing::HasSubstr("constraint")));
        EXPECT_EQ(app.LastReply().status, 200);
        EXPECT_EQ(f->ADOTable2.State(), dsEdit);
        EXPECT_EQ(Db(count + first), "1");
        EXPECT_EQ(Db(count + second), "1");
        // A reload shows the page again, still in edit, without a word.
        page = app.RenderPage();
        EXPECT_EQ(app.LastReply().status, 200);
        EXPECT_EQ(test::TestApp::AlertOf(page), "");
        EXPECT_EQ(f->ADOTable2.State(), dsEdit);
        if (!thenLeave) {
            page = app.Submit(kDetail, "CancelRow", {{kDetail, detailState(second)}, {kMaster, master}});
            EXPECT_EQ(test::TestApp::AlertOf(page), "");
            EXPECT_EQ(f->ADOTable2.State(), dsBrowse);
            EXPECT_EQ(app.InSession([&] { return f->ADOTable2.FieldByName("OrderNo").AsString(); }), first);
            continue;
        }
        // Another page of the menu opens; the left page's pending edit is
        // dropped with it, never written.
        page = app.Submit(kLeftMenu, "28", {{kDetail, detailState(second)}, {kMaster, master}});
        EXPECT_EQ(test::TestApp::AlertOf(page), "");
        EXPECT_NE(dynamic_cast<TformDBGrid*>(app.Session().ActiveForm()), nullptr);
        EXPECT_EQ(Db(count + first), "1");
        EXPECT_EQ(Db(count + second), "1");
        EXPECT_EQ(test::TestApp::AlertOf(app.RenderPage()), "");
    }
}

TEST_F(DBPagesTest, MDGridARowPostedWithTextInItsNumbersIsRefusedByNameAndChangesNothing) {
    auto* f = Open<TformMDGrid>(36);
    ASSERT_NE(f, nullptr);
    constexpr const char* kMaster = "QORDBADVWEBGRID1";
    constexpr const char* kDetail = "QORDBADVDETAILWEBGRID1";
    const std::string master = "0000000000|R0|0^0|x||||||";
    app.Submit(kMaster, "NodeOpen1", {{kMaster, "0000000000|R0|0^0|1000000000||||||"}});
    const std::string cust = Db("select cast(CustNo as integer) from customer order by rowid limit 1");
    const std::string first =
        "select cast(OrderNo as integer) || '|' || CustNo || '|' || ItemsTotal || '|' || PO "
        "from orders where CustNo = " +
        cust + " order by rowid limit 1";
    const std::string before = Db(first);
    const std::string no = before.substr(0, before.find('|'));
    app.Submit(kDetail, "EditRow0G1",
               {{kDetail, "0000000000|R0|0^0|x||" + cust + "|" + no + "|1|PO|Check"}, {kMaster, master}});
    ASSERT_EQ(f->ADOTable2.State(), dsEdit);
    // The row editors post x into the key, the customer and the total, and
    // a new PO: the three are refused by name, the row is not posted, the
    // table and the record are unchanged, and the record stays in edit, its
    // editor showing the PO typed.
    const std::string page =
        app.Submit(kDetail, "PostRow0", {{kDetail, "0000000000|R0|0^0|x||x|x|x|PO-NEW|Check"}, {kMaster, master}});
    EXPECT_EQ(test::TestApp::AlertOf(page),
              "CustNo, row 1: \\'x\\' is not a valid number\\nOrderNo, row 1: \\'x\\' is not a valid "
              "number\\nItemsTotal, row 1: \\'x\\' is not a valid number");
    EXPECT_EQ(Db(first), before);
    EXPECT_EQ(f->ADOTable2.State(), dsEdit);
    const std::string po = before.substr(before.rfind('|') + 1);
    app.InSession([&] {
        EXPECT_EQ(f->ADOTable2.FieldByName("OrderNo").AsString(), no);
        EXPECT_EQ(f->ADOTable2.FieldByName("PO").AsString(), po);
    });
    const std::vector<std::string> shown = test::TestApp::GridStateOf(page, kDetail);
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ(shown[8], "PO-NEW");
    // Mended, it is posted.
    app.Submit(kDetail, "PostRow0",
               {{kDetail, "0000000000|R0|0^0|x||" + cust + "|" + no + "|12,5|PO-NEW|Check"}, {kMaster, master}});
    EXPECT_EQ(f->ADOTable2.State(), dsEdit) << "12,5 is no number where the decimal point is '.'";
    app.Submit(kDetail, "PostRow0",
               {{kDetail, "0000000000|R0|0^0|x||" + cust + "|" + no + "|12.5|PO-NEW|Check"}, {kMaster, master}});
    EXPECT_EQ(f->ADOTable2.State(), dsBrowse);
    EXPECT_EQ(Db(first), no + "|" + cust + ".0|12.5|PO-NEW");
}

// The orders refer to their customer: an order posted with a customer
// number no customer has is refused naming the field, and nothing changes.
TEST_F(DBPagesTest, MDGridRefusesAnOrderOfNoCustomerNamingTheField) {
    auto* f = Open<TformMDGrid>(36);
    ASSERT_NE(f, nullptr);
    constexpr const char* kMaster = "QORDBADVWEBGRID1";
    constexpr const char* kDetail = "QORDBADVDETAILWEBGRID1";
    const std::string master = "0000000000|R0|0^0|x||||||";
    app.Submit(kMaster, "NodeOpen1", {{kMaster, "0000000000|R0|0^0|1000000000||||||"}});
    const std::string cust = Db("select cast(CustNo as integer) from customer order by rowid limit 1");
    const std::string all = "select OrderNo, CustNo, ItemsTotal, PO from orders order by rowid";
    const std::string before = Db(all);
    const std::string first =
        Lines(Db("select cast(OrderNo as integer) || '|' || ItemsTotal || '|' || PO from "
                 "orders where CustNo = " +
                 cust + " order by rowid limit 1"))[0];
    for (const char* typed : {"4242", "703.25"}) {
        SCOPED_TRACE(typed);
        app.Submit(kDetail, "EditRow0G1",
                   {{kDetail, "0000000000|R0|0^0|x||" + cust + "|" + first + "|Check"}, {kMaster, master}});
        ASSERT_EQ(f->ADOTable2.State(), dsEdit);
        const std::string page = app.Submit(
            kDetail, "PostRow0",
            {{kDetail, "0000000000|R0|0^0|x||" + std::string(typed) + "|" + first + "|Check"}, {kMaster, master}});
        EXPECT_THAT(test::TestApp::AlertOf(page),
                    ::testing::HasSubstr("CustNo: " + std::string(typed) + " matches no record of customer"));
        EXPECT_EQ(Db(all), before);
        app.Submit(kDetail, "CancelRow",
                   {{kDetail, "0000000000|R0|0^0|x||" + cust + "|" + first + "|Check"}, {kMaster, master}});
        EXPECT_EQ(f->ADOTable2.State(), dsBrowse);
    }
}

TEST_F(DBPagesTest, DBGridRefusesASpeciesNoThatIsNoIntegerAndNamesARequiredField) {
    auto* f = Open<TformDBGrid>(28);
    ASSERT_NE(f, nullptr);
    constexpr const char* kGrid = "QORDBADVWEBGRID1";
    const std::string no = f->QorDBAdvEdit1->Text();
    const std::string length = "select [Length (cm)] from biolife where [Species No] = " + no;
    const std::string before = Db(length);
    app.Submit(kNavigator, "Edit");
    ASSERT_EQ(f->ADOQuery1.State(), dsEdit);
    // Columns: 3 Length (cm), 4 Common_Name, 5 Species No (an integer key).
    auto state = [&](const std::string& length, const std::string& species) {
        return "000000000000000|R0|0^0|x||||" + length + "|Name|" + species + "|||";
    };
    // The refused field ends the request: the Post does not run, so the
    // length typed beside it is not written either, nor put into the
    // record; the record stays in edit, its editor showing that length for
    // the user to mend the number.
    const std::string stored = app.InSession([&] { return f->ADOQuery1.FieldByName("Length (cm)").AsString(); });
    std::string page = app.Submit(kNavigator, "Post", {{kGrid, state("12", "99x1")}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "Species No, row 1: \\'99x1\\' is not a valid integer value");
    app.InSession([&] { EXPECT_EQ(f->ADOQuery1.FieldByName("Length (cm)").AsString(), stored); });
    const std::vector<std::string> shown = test::TestApp::GridStateOf(page, kGrid);
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(shown[7], "12");
    EXPECT_EQ(Db("select count(*) from biolife where [Species No] = 99"), "0");
    EXPECT_EQ(Db(length), before);
    EXPECT_EQ(f->ADOQuery1.State(), dsEdit);
    app.Submit(kNavigator, "Post", {{kGrid, state("12", no)}});
    EXPECT_EQ(Db(length), "12.0");
    // A new record without a name: the database's refusal names the field.
    app.Submit(kNavigator, "Insert");
    ASSERT_EQ(f->ADOQuery1.State(), dsInsert);
    page = app.Submit(kNavigator, "Post", {{kGrid, "000000000000000|R0|0^0|x||||5||424242|||"}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "Species Name is required");
    EXPECT_EQ(f->ADOQuery1.State(), dsInsert);
    EXPECT_EQ(Db("select count(*) from biolife where [Species No] = 424242"), "0");
}

TEST_F(DBPagesTest, DBGridRefusesAPostThatWouldClearTheKeyOfTheRecordNamingIt) {
    auto* f = Open<TformDBGrid>(28);
    ASSERT_NE(f, nullptr);
    constexpr const char* kGrid = "QORDBADVWEBGRID1";
    const std::string no = f->QorDBAdvEdit1->Text();
    const std::string record = "select [Length (cm)], Common_Name from biolife where [Species No] = " + no;
    const std::string before = Db(record);
    // A forged grid state that is empty clears every cell of the row in
    // edit, Species No too: the navigator's Post and the grid's own row post
    // are refused naming it, as a value it cannot take is, and nothing is
    // written.
    struct Case {
        const char *control, *begin, *post;
    };
    const Case cases[] = {{kNavigator, "Edit", "Post"}, {kGrid, "EditRow0G1", "PostRow0"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.post);
        app.Submit(k.control, k.begin);
        ASSERT_EQ(f->ADOQuery1.State(), dsEdit);
        const std::string page = app.Submit(k.control, k.post, {{kGrid, ""}});
        EXPECT_EQ(test::TestApp::AlertOf(page), "Species No, row 1: a value is required");
        EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("datatype mismatch")));
        EXPECT_EQ(Db(record), before);
        EXPECT_EQ(f->ADOQuery1.State(), dsEdit);
        app.Submit(kNavigator, "Cancel");
    }
    // A new record may leave it empty: the database gives it the next one.
    app.Submit(kNavigator, "Insert");
    app.Submit(kNavigator, "Post",
               {{kGrid, "000000000000000|R0|0^0|x||||5|Keyless||||"}, {"QORDBADVEDIT2", "Sine numero"}});
    EXPECT_EQ(f->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(Db("select count(*) from biolife where [Species Name] = 'Sine numero'"), "1");
}

// The box above the grid and the grid's own editor both edit Species No:
// what each posts back as it was drawn changes nothing, so the value the
// user changed, in either, is the one saved, whichever is applied last; an
// emptied key in the box is refused by name as in the grid; with nothing
// changed nothing is written.
TEST_F(DBPagesTest, DBGridTwoEditorsOfOneFieldSaveTheValueTheUserChanged) {
    auto* f = Open<TformDBGrid>(28);
    ASSERT_NE(f, nullptr);
    constexpr const char* kGrid = "QORDBADVWEBGRID1";
    constexpr const char* kBox = "QORDBADVEDIT1";
    // Fields of the grid's state: a head of four, then one per column
    // (3 Length (cm), 4 Common_Name, 5 Species No).
    constexpr std::size_t kName = 4 + 4, kSpecies = 4 + 5;
    struct Case {
        const char* name;
        const char* box;       // nullptr: posted as drawn
        const char* gridName;  // nullptr: as drawn
        const char* gridSpecies;
        bool boxFirst;  // the box's field is applied before the grid's
        const char* alert;
        const char* saved;  // Species No|Common_Name afterwards; "" = as before
    };
    const Case cases[] = {
        {"box only, then the grid's unchanged editor", "2999", nullptr, nullptr, true, "", "2999|"},
        {"box only, after the grid's unchanged editor", "2998", nullptr, nullptr, false, "", "2998|"},
        {"grid only, then the unchanged box", nullptr, "Grid name", "2997", false, "", "2997|Grid name"},
        {"grid only, before the unchanged box", nullptr, nullptr, "2996", true, "", "2996|"},
        {"box's key and grid's name", "2995", "Both saved", nullptr, true, "", "2995|Both saved"},
        {"nothing changed", nullptr, nullptr, nullptr, true, "", ""},
        {"the box's key emptied", "", "Not saved", nullptr, true, "Species No: a value is required", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is the table's row id: a record is found again by the key
        // it should hold.
        const auto record = [&](const std::string& key) {
            return Db("select [Species No], Common_Name from biolife where [Species No] = " + key);
        };
        const std::string key = f->QorDBAdvEdit1->Text();
        const std::string before = record(key);
        const std::string count = Db("select count(*) from biolife");
        const std::string page = app.Submit(kNavigator, "Edit");
        ASSERT_EQ(f->ADOQuery1.State(), dsEdit);
        std::vector<std::string> state = test::TestApp::GridStateOf(page, kGrid);
        ASSERT_GT(state.size(), kSpecies);
        ASSERT_EQ(state[kSpecies], f->QorDBAdvEdit1->Text());
        if (c.gridName) state[kName] = c.gridName;
        if (c.gridSpecies) state[kSpecies] = c.gridSpecies;
        const TIWField box{kBox, c.box ? c.box : f->QorDBAdvEdit1->Text()};
        const TIWField grid{kGrid, test::TestApp::JoinGridState(state)};
        const std::string reply = app.Submit(
            kNavigator, "Post", c.boxFirst ? std::vector<TIWField>{box, grid} : std::vector<TIWField>{grid, box});
        EXPECT_EQ(test::TestApp::AlertOf(reply), c.alert);
        const std::string name = before.substr(before.find('|') + 1);
        std::string expected = *c.saved ? c.saved : before;
        if (expected.back() == '|') expected += name;
        EXPECT_EQ(record(expected.substr(0, expected.find('|'))), expected);
        EXPECT_EQ(Db("select count(*) from biolife"), count);
        if (*c.alert) {
            // Refused: still in edit, the box showing the stored key again.
            EXPECT_EQ(f->ADOQuery1.State(), dsEdit);
            EXPECT_EQ(f->QorDBAdvEdit1->Text(), before.substr(0, before.find('|')));
            app.Submit(kNavigator, "Cancel");
        }
        EXPECT_EQ(f->ADOQuery1.State(), dsBrowse);
    }
}

// A record another session deleted while this one edited it: the post says
// so, writes nothing and leaves edit, the page showing the nearest record
// that remains; a second post has nothing to send.
TEST_F(DBPagesTest, DBGridAPostOfARecordDeletedMeanwhileLeavesEditOnTheNearestRecord) {
    auto* f = Open<TformDBGrid>(28);
    ASSERT_NE(f, nullptr);
    app.Submit(kNavigator, "Next");
    const std::vector<std::string> around = Lines(Db("select [Species No] from biolife order by rowid limit 3"));
    ASSERT_EQ(f->QorDBAdvEdit1->Text(), around[1]);
    app.Submit(kNavigator, "Edit");
    ASSERT_EQ(test::Sqlite3Write(DemosFile(), "delete from biolife where [Species No] = " + around[1]), "");
    const std::string count = Db("select count(*) from biolife");
    std::string page = app.Submit(kNavigator, "Post", {{"QORDBADVEDIT2", "Typed name"}});
    EXPECT_EQ(test::TestApp::AlertOf(page),
              "Cannot save the record: the record was deleted by someone else since it was shown.");
    EXPECT_EQ(f->ADOQuery1.State(), dsBrowse);
    EXPECT_EQ(f->QorDBAdvEdit1->Text(), around[2]);
    EXPECT_FALSE(f->QorDBAdvEdit2->Editable());
    page = app.Submit(kNavigator, "Post", {{"QORDBADVEDIT2", "Typed name"}});
    EXPECT_EQ(test::TestApp::AlertOf(page), "");
    EXPECT_EQ(Db("select count(*) from biolife"), count);
    EXPECT_EQ(Db("select count(*) from biolife where [Species Name] = 'Typed name'"), "0");
}

// Every page whose navigator posts a record: another session deleted it
// while it was edited here, so the post writes nothing, says so and ends
// the edit on the nearest record that remains.
TEST_F(DBPagesTest, EveryDataPageLeavesEditWhenItsRecordWasDeletedMeanwhile) {
    struct Case {
        const char* page;
        std::function<TDataSet*()> open;  // the page's data set the navigator edits
        const char* navigator;
        const char *table, *key, *field;
    };
    const Case cases[] = {
        {"DB Grid", [&] { return &Open<TformDBGrid>(28)->ADOQuery1; }, kNavigator, "biolife", "Species No",
         "Common_Name"},
        {"Grid Row Selection", [&] { return &Open<TformGridRowSelection>(32)->ADOQuery1; }, kNavigator, "employee",
         "EmpNo", "FirstName"},
        {"Master Detail, master", [&] { return &Open<TformMasterDetail>(34)->ADOQuery1; }, kNavigator, "customer",
         "CustNo", "City"},
        {"Master Detail, detail", [&] { return &Open<TformMasterDetail>(34)->ADOQuery2; }, "IWDBNAVIGATOR2", "orders",
         "OrderNo", "PO"},
        {"MD Grid", [&] { return &Open<TformMDGrid>(36)->ADOTable1; }, kNavigator, "customer", "CustNo", "City"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TDataSet* ds = c.open();
        ASSERT_NE(ds, nullptr);
        app.Submit(c.navigator, "Next");
        const std::string key = app.InSession([&] { return ds->FieldByName(c.key).AsString(); });
        const int records = ds->RecordCount();
        app.Submit(c.navigator, "Edit");
        ASSERT_EQ(ds->State(), dsEdit);
        app.InSession([&] { ds->FieldByName(c.field).SetAsString("Typed"); });
        ASSERT_EQ(
            test::Sqlite3Write(DemosFile(), std::string("delete from ") + c.table + " where [" + c.key + "] = " + key),
            "");
        const std::string page = app.Submit(c.navigator, "Post");
        EXPECT_EQ(test::TestApp::AlertOf(page),
                  "Cannot save the record: the record was deleted by someone else since it was shown.");
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->RecordCount(), records - 1);
        app.InSession([&] { EXPECT_NE(ds->FieldByName(c.key).AsString(), key); });
        EXPECT_EQ(Db(std::string("select count(*) from ") + c.table + " where " + c.field + " = 'Typed'"), "0");
        // The page offers no Post now; one sent anyway does nothing.
        EXPECT_EQ(test::TestApp::AlertOf(app.Submit(c.navigator, "Post")), "");
    }
}

// A customer its orders refer to stays: deleting it is refused naming
// them; one without orders goes.
TEST_F(DBPagesTest, MasterDetailRefusesToDeleteACustomerItsOrdersReferTo) {
    auto* f = Open<TformMasterDetail>(34);
    ASSERT_NE(f, nullptr);
    const std::string customers = "select count(*) from customer", orders = "select count(*) from orders";
    const std::string before = Db(customers), ordersBefore = Db(orders);
    const std::string cust = app.InSession([&] { return f->ADOQuery1.FieldByName("CustNo").AsString(); });
    // The first customer has three orders: all three are named.
    const std::string orderNos =
        Db("select group_concat(n, ' ') from (select cast(OrderNo as integer) n from "
           "orders where CustNo = " +
           cust + " order by OrderNo)");
    std::istringstream in(orderNos);
    std::string a, b, c, more;
    ASSERT_TRUE(in >> a >> b >> c);
    ASSERT_FALSE(in >> more);
    EXPECT_EQ(test::TestApp::AlertOf(app.Submit(kNavigator, "Delete")),
              "Cannot delete the record: 3 records of orders refer to its CustNo " + cust + " (OrderNo " + a + ", " +
                  b + " and " + c + ").");
    EXPECT_EQ(Db(customers), before);
    EXPECT_EQ(Db(orders), ordersBefore);
    app.InSession([&] { EXPECT_EQ(f->ADOQuery1.FieldByName("CustNo").AsString(), cust); });
    ASSERT_TRUE(app.InSession([&] { return f->ADOQuery1.Locate("Company", Variant("Stormpetrel Sailing")); }));
    EXPECT_EQ(test::TestApp::AlertOf(app.Submit(kNavigator, "Delete")), "");
    EXPECT_EQ(Db(customers), std::to_string(std::stoi(before) - 1));
}

TEST(DBDemoHelpers, CellTextsBecomePlainText) {
    struct Case {
        const char* html;
        const char* plain;
    } cases[] = {{"&nbsp;", ""},
                 {"O&#39;Neill", "O'Neill"},
                 {"a &lt;b&gt; &amp;amp; &quot;c&quot;", "a <b> &amp; \"c\""},
                 {"one<BR>two", "one two"},
                 {"&unknown; & plain", "&unknown; & plain"}};
    for (const Case& c : cases) EXPECT_EQ(CellTextToPlain(c.html), c.plain) << c.html;
    SetDemoDataFolder("/srv/demo");
    EXPECT_EQ(DemoConnectionString("demos.mdb"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Persist Security Info=True;Data Source= "
              "/srv/demo/demos.mdb");
    EXPECT_EQ(TADOConnection::ConnectionStringValue(DemoConnectionString("cars.mdb"), "data source"),
              "/srv/demo/cars.mdb");
    SetDemoDataFolder({});
}

}  // namespace
}  // namespace qor
