// Data sets over the demonstration database: fields, navigation, bookmarks,
// editing written back to the file (read back by the sqlite3 shell), and the
// notifications data links receive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <thread>
#include <vector>

#include "DataTestUtil.h"
#include "platform/rtl/SysUtils.h"

namespace qor {
namespace {

int Sqlite3Pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

using test::DemoDataTest;
using test::Sqlite3;

class DataSetTest : public DemoDataTest {
protected:
    void OpenQuery(TADOQuery& q, const std::string& sql, TADOConnection& c) {
        q.SetConnection(&c);
        q.SQL().SetText(sql);
        q.Open();
    }
    // Species 2002 stored as 180 cm of "Fish", then read by `mine` through
    // `source`: the biolife records whose species number is `where`.
    void OpenFish(TADOQuery& mine, TDataSource& source, const std::string& where) {
        conn.Execute("UPDATE biolife SET \"Length (cm)\" = 180, Common_Name = 'Fish' WHERE \"Species No\" = 2002");
        source.SetDataSet(&mine);
        OpenQuery(mine, "select * from biolife where \"Species No\" " + where, conn);
    }
    TADOConnection conn;
    TADOQuery query;
    void SetUp() override {
        DemoDataTest::SetUp();
        Connect(conn);
    }
};

// Counts what a data link hears.
class CountingLink : public TDataLink {
public:
    int scrolled = 0, scrolledBy = 0, recordChanged = 0, dataSetChanged = 0, activeChanged = 0, editingChanged = 0;
    TField* lastField = nullptr;
    std::vector<std::string> dropped;

protected:
    void ActiveChanged() override { ++activeChanged; }
    void DataSetChanged() override { ++dataSetChanged; }
    void DataSetScrolled(int distance) override {
        ++scrolled;
        scrolledBy += distance;
    }
    void RecordChanged(TField* field) override {
        ++recordChanged;
        lastField = field;
    }
    void EditingChanged() override { ++editingChanged; }
    void EditDropped(const std::string& record) override { dropped.push_back(record); }
};

// A record's values live in one block: every kind reads back as stored,
// one value replaced leaves the others, and a copy is a block of its own.
TEST(RecordValuesTest, ValuesKeepTheirKindsThroughReplaceCopyAndResize) {
    const TBlobData blob(std::string("GIF89a\0\x01", 8));
    const std::string longText(300, 'x');
    const std::vector<TCellView> values{TCellView{},
                                        TCellView(std::in_place_index<1>, std::int64_t{-7}),
                                        TCellView(std::in_place_index<2>, 2.5),
                                        TCellView(std::in_place_index<3>, std::string_view("")),
                                        TCellView(std::in_place_index<3>, std::string_view("a\0b", 3)),
                                        TCellView(std::in_place_index<4>, &blob),
                                        TCellView(std::in_place_index<3>, std::string_view(longText))};
    TRecordValues record(values);
    ASSERT_EQ(record.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_TRUE(SameCell(record[i], values[i])) << i;
        EXPECT_EQ(record[i].index(), values[i].index()) << i;
    }
    EXPECT_EQ(std::get<3>(record[4]), std::string_view("a\0b", 3));
    EXPECT_EQ(std::get<4>(record[5])->Bytes(), blob.Bytes());

    TRecordValues copy = record;
    // A value may be replaced by one read from the same record.
    record.Set(3, record[6]);
    record.Set(6, TCellValue(std::string("short")));
    EXPECT_EQ(std::get<3>(record[3]), longText);
    EXPECT_EQ(std::get<3>(record[6]), "short");
    EXPECT_EQ(std::get<3>(record[4]), std::string_view("a\0b", 3));
    EXPECT_EQ(std::get<1>(record[1]), -7);
    EXPECT_EQ(std::get<3>(copy[3]), "");
    EXPECT_EQ(std::get<3>(copy[6]), longText);
    EXPECT_TRUE(SameCell(copy[5], record[5]));

    record.Resize(2);
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(std::get<1>(record[1]), -7);
    record.Resize(4);
    EXPECT_EQ(record[3].index(), 0u);
    EXPECT_EQ(TRecordValues(3)[2].index(), 0u);
    EXPECT_EQ(TRecordValues().size(), 0u);
    // Equal kinds and bytes are the same cell; an integer is not a real.
    EXPECT_TRUE(SameCell(CellView(TBlobData(std::string("b"))), CellView(TBlobData(std::string("b")))));
    EXPECT_FALSE(SameCell(TCellView(std::in_place_index<1>, std::int64_t{1}), TCellView(std::in_place_index<2>, 1.0)));
    EXPECT_EQ(CellValue(CellView(TCellValue(std::string("t")))), TCellValue(std::string("t")));
}

TEST_F(DataSetTest, FieldsTakeTheirTypesFromTheDeclaredColumnsAndAreFoundWithoutRegardToCase) {
    OpenQuery(query, "select * from biolife", conn);
    ASSERT_TRUE(query.Active());
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(query.RecordCount(), std::stoi(Sqlite3(DemosFile(), "select count(*) from biolife")));
    struct Case {
        const char* name;
        TFieldType type;
        int size;
    } cases[] = {{"species no", ftInteger, 0}, {"Species Name", ftString, 40}, {"LENGTH (CM)", ftFloat, 0},
                 {"Notes", ftMemo, 0},         {"graphic", ftGraphic, 0},      {"Common_Name", ftString, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TField* f = query.FindField(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->Size(), c.size);
    }
    EXPECT_TRUE(query.FieldByName("Notes").IsBlob());
    EXPECT_EQ(query.FieldByName("Notes").DisplayText(), "(MEMO)");
    EXPECT_EQ(query.FieldByName("Graphic").DisplayText(), "(GRAPHIC)");
    EXPECT_EQ(query.FindField("No such field"), nullptr);
    try {
        query.FieldByName("No such field");
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("Field 'No such field' not found"));
    }
    // Values as the shell lists them.
    EXPECT_EQ(query.FieldByName("Species Name").AsString(),
              Sqlite3(DemosFile(), "select \"Species Name\" from biolife order by rowid limit 1"));
}

TEST_F(DataSetTest, NavigationMovesCountsAndSetsTheEnds) {
    OpenQuery(query, "select * from parts order by PartNo", conn);
    const int n = query.RecordCount();
    ASSERT_EQ(n, 30);
    EXPECT_TRUE(query.Bof());
    EXPECT_FALSE(query.Eof());
    EXPECT_EQ(query.RecNo(), 1);
    // Counting by moving, as the grid does: the moves that were possible.
    EXPECT_EQ(query.MoveBy(65535), n - 1);
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecNo(), n);
    query.Next();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecNo(), n);
    EXPECT_EQ(query.MoveBy(-1000), -(n - 1));
    EXPECT_TRUE(query.Bof());
    query.Prior();
    EXPECT_EQ(query.RecNo(), 1);
    EXPECT_EQ(query.MoveBy(22), 22);
    EXPECT_EQ(query.FieldByName("PartNo").AsInteger(), 122);
    EXPECT_FALSE(query.Bof());
    EXPECT_FALSE(query.Eof());
    query.Last();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.FieldByName("PartNo").AsInteger(), 129);
    query.SetRecNo(5);
    EXPECT_EQ(query.FieldByName("PartNo").AsInteger(), 104);
    // A huge distance cannot overflow.
    EXPECT_EQ(query.MoveBy(INT32_MAX), n - 5);
    EXPECT_EQ(query.MoveBy(INT32_MIN), -(n - 1));
}

TEST_F(DataSetTest, EmptyAndClosedDataSetsReadAsNullAndRefuseToMove) {
    OpenQuery(query, "select * from orders where CustNo = 1200", conn);
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_TRUE(query.Bof());
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.MoveBy(5), 0);
    EXPECT_EQ(query.RecNo(), 0);
    EXPECT_TRUE(query.FieldByName("PO").IsNull());
    EXPECT_EQ(query.FieldByName("PO").AsString(), "");
    EXPECT_THROW(query.Delete(), EDatabaseError);
    query.Close();
    EXPECT_EQ(query.FieldCount(), 0);
    EXPECT_THROW(query.Next(), EDatabaseError);
}

TEST_F(DataSetTest, BookmarksFindTheirRecordAfterInsertsElsewhere) {
    TADOConnection cars;
    Connect(cars, "cars.mdb");
    OpenQuery(query, "select * from CARS order by ID", cars);
    query.MoveBy(10);
    const std::string type = query.FieldByName("Type").AsString();
    const TBookmark mark = query.GetBookmark();
    query.First();
    query.Insert();
    query.FieldByName("Brand").SetAsString("Zeta");
    query.Post();
    query.Last();
    ASSERT_TRUE(query.BookmarkValid(mark));
    query.GotoBookmark(mark);
    EXPECT_EQ(query.FieldByName("Type").AsString(), type);
    query.Delete();
    EXPECT_FALSE(query.BookmarkValid(mark));
    EXPECT_THROW(query.GotoBookmark(mark), EDatabaseError);
    EXPECT_THROW(query.GotoBookmark(TBookmark{1, 2, 3}), EDatabaseError);
}

TEST_F(DataSetTest, AReadViewShowsOtherRecordsWithoutEndingAnEditOrInsert) {
    TADOConnection cars;
    Connect(cars, "cars.mdb");
    OpenQuery(query, "select * from CARS order by ID", cars);
    std::vector<std::string> brands;
    for (; !query.Eof(); query.Next()) brands.push_back(query.FieldByName("Brand").AsString());
    ASSERT_GE(brands.size(), 3u);
    const auto shown = [&](int row) {
        query.SetViewRow(row);
        return query.FieldByName("Brand").AsString();
    };
    // The record in edit shows its edited values, the others their own.
    query.First();
    query.Next();
    query.Edit();
    query.FieldByName("Brand").SetAsString("Typed");
    EXPECT_EQ(shown(0), brands[0]);
    EXPECT_EQ(shown(1), "Typed");
    EXPECT_EQ(shown(2), brands[2]);
    EXPECT_FALSE(query.Eof());
    query.SetViewRow(static_cast<int>(brands.size()));
    EXPECT_TRUE(query.Eof());
    query.SetViewRow(-1);
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_TRUE(query.Modified());
    EXPECT_EQ(query.FieldByName("Brand").AsString(), "Typed");
    query.Cancel();
    // A record being inserted takes its place among the shown ones.
    query.Insert();
    query.FieldByName("Brand").SetAsString("New");
    EXPECT_EQ(query.ShownCount(), static_cast<int>(brands.size()) + 1);
    EXPECT_EQ(shown(0), brands[0]);
    EXPECT_EQ(shown(1), "New");
    EXPECT_EQ(shown(2), brands[1]);
    EXPECT_EQ(query.State(), dsInsert);
    // Ending the insert ends the view.
    query.Cancel();
    EXPECT_EQ(query.ViewRow(), -1);
    EXPECT_EQ(query.FieldByName("Brand").AsString(), brands[1]);
}

TEST_F(DataSetTest, PostWritesTheEditedFieldToTheFile) {
    OpenQuery(query, "select * from biolife", conn);
    query.MoveBy(3);
    const std::string no = query.FieldByName("Species No").AsString();
    query.Edit();
    EXPECT_EQ(query.State(), dsEdit);
    query.FieldByName("Length (cm)").SetAsString("123.5");
    EXPECT_TRUE(query.Modified());
    // Not written before the post.
    const std::string sql = "select \"Length (cm)\" from biolife where \"Species No\" = " + no;
    EXPECT_NE(Sqlite3(DemosFile(), sql), "123.5");
    query.Post();
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(Sqlite3(DemosFile(), sql), "123.5");
    EXPECT_DOUBLE_EQ(query.FieldByName("Length (cm)").AsFloat(), 123.5);
    // Leaving an edited record posts it; an unmodified edit is dropped.
    query.Edit();
    query.FieldByName("Common_Name").SetAsString("Renamed");
    query.Next();
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(Sqlite3(DemosFile(), "select Common_Name from biolife where \"Species No\" = " + no), "Renamed");
    query.Edit();
    query.Prior();
    EXPECT_EQ(query.State(), dsBrowse);
}

TEST_F(DataSetTest, AFailedPostRaisesKeepsTheEditAndChangesNothing) {
    OpenQuery(query, "select * from biolife", conn);
    const std::string before = Sqlite3(DemosFile(), "select * from biolife");
    query.Edit();
    query.FieldByName("Length (cm)").SetAsFloat(-4);
    try {
        query.Post();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        // The field as the user knows it; the database's words for the log.
        EXPECT_EQ(e.Message(), "Length (cm): -4 is not allowed");
        EXPECT_THAT(e.Detail(), ::testing::HasSubstr("CHECK constraint failed")) << e.Detail();
    }
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_DOUBLE_EQ(query.FieldByName("Length (cm)").AsFloat(), -4);
    EXPECT_EQ(Sqlite3(DemosFile(), "select * from biolife"), before);
    // The user corrects the value and posts again.
    query.FieldByName("Length (cm)").SetAsFloat(4);
    query.Post();
    EXPECT_EQ(query.State(), dsBrowse);
    // A text that is no number is refused when it is set.
    query.Edit();
    EXPECT_THROW(query.FieldByName("Species No").SetAsString("12x"), EConvertError);
    EXPECT_THROW(query.FieldByName("Length (cm)").SetAsString("abc"), EConvertError);
    query.Cancel();
    EXPECT_EQ(query.State(), dsBrowse);
    // Writing needs edit state.
    EXPECT_THROW(query.FieldByName("Notes").SetAsString("x"), EDatabaseError);
}

TEST_F(DataSetTest, InsertFillsTheAutoIncrementKeyAndAConstraintFailureKeepsTheInsert) {
    TADOConnection cars;
    Connect(cars, "cars.mdb");
    OpenQuery(query, "select * from CARS", cars);
    const int count = query.RecordCount();
    const std::string maxId = Sqlite3(CarsFile(), "select max(ID) from CARS");
    EXPECT_EQ(query.FieldByName("ID").DataType(), ftAutoInc);
    EXPECT_TRUE(query.FieldByName("ID").ReadOnly());
    query.Insert();
    EXPECT_EQ(query.State(), dsInsert);
    query.FieldByName("Type").SetAsString("Prototype");
    // Brand may not be null.
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.State(), dsInsert);
    EXPECT_EQ(query.FieldByName("Type").AsString(), "Prototype");
    EXPECT_EQ(Sqlite3(CarsFile(), "select count(*) from CARS"), std::to_string(count));
    query.FieldByName("Brand").SetAsString("");
    query.FieldByName("KW").SetAsInteger(77);
    query.FieldByName("MyDate").SetAsDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 0, 0));
    query.Post();
    EXPECT_EQ(query.RecordCount(), count + 1);
    const std::string id = query.FieldByName("ID").AsString();
    EXPECT_EQ(id, std::to_string(std::stoi(maxId) + 1));
    EXPECT_EQ(Sqlite3(CarsFile(), "select Brand, Type, KW, MyDate from CARS where ID = " + id),
              "|Prototype|77|2024-02-29 13:45:00");
    // The session's date format shows it.
    EXPECT_EQ(query.FieldByName("MyDate").AsString(), "29/02/2024 13:45:00");
    query.Delete();
    EXPECT_EQ(Sqlite3(CarsFile(), "select count(*) from CARS where ID = " + id), "0");
    EXPECT_EQ(query.RecordCount(), count);
}

TEST_F(DataSetTest, QuotedNamesAndHostileValuesTravelAsParameters) {
    conn.Execute(
        "CREATE TABLE \"odd \"\"name\"\" (x)\" (\"my key\" INTEGER PRIMARY KEY, \"a (b)\" TEXT, \"c;d\" TEXT)");
    conn.Execute("INSERT INTO \"odd \"\"name\"\" (x)\" VALUES (1, 'one', 'x')");
    OpenQuery(query, "select * from \"odd \"\"name\"\" (x)\"", conn);
    query.Edit();
    const std::string hostile = "it's'); DROP TABLE biolife; --";
    query.FieldByName("a (b)").SetAsString(hostile);
    query.Post();
    query.Insert();
    query.FieldByName("my key").SetAsInteger(2);
    query.FieldByName("c;d").SetAsString("\"quoted\"");
    query.Post();
    const std::string table = "\"odd \"\"name\"\" (x)\"";
    EXPECT_EQ(Sqlite3(DemosFile(), "select * from " + table + " order by 1"), "1|" + hostile + "|x\n2||\"quoted\"");
    EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from biolife"), "22");
}

TEST_F(DataSetTest, TextIsUtf8BothWaysAndMalformedBytesNeverReachTheFile) {
    OpenQuery(query, "select * from employee", conn);
    const std::string no = query.FieldByName("EmpNo").AsString();
    const std::string where = " from employee where EmpNo = " + no;
    struct Case {
        const char* field;
        std::string text, stored;
    };
    const Case cases[] = {
        {"FirstName", "Zo\u00eb Ren\u00e9e", "Zo\u00eb Ren\u00e9e"},
        {"LastName", "\u6f22\u5b57 \U0001F600", "\u6f22\u5b57 \U0001F600"},
        // A lone continuation byte and a cut-off sequence.
        {"FirstName",
         "a\x80"
         "b\xE6\xBC",
         "a\uFFFDb\uFFFD"},
    };
    for (const Case& c : cases) {
        query.Edit();
        query.FieldByName(c.field).SetAsString(c.text);
        query.Post();
        EXPECT_EQ(Sqlite3(DemosFile(), std::string("select hex(") + c.field + ")" + where),
                  Sqlite3(DemosFile(), "select hex('" + c.stored + "')"))
            << c.field;
        EXPECT_EQ(query.FieldByName(c.field).AsString(), c.stored);
    }
    // Text another program stored in the "ANSI" code page reads as UTF-8.
    conn.Execute("UPDATE employee SET LastName = CAST(X'5A6FEB80' AS TEXT) WHERE EmpNo = " + no);
    query.Close();
    query.Open();
    ASSERT_TRUE(query.Locate("EmpNo", Variant(StrToInt(no))));
    EXPECT_EQ(query.FieldByName("LastName").AsString(), "Zo\u00eb\u20ac");
}

TEST_F(DataSetTest, AJoinUpdatesEachTableByItsOwnKey) {
    OpenQuery(query,
              "SELECT orders.CustNo, orders.OrderNo, orders.EmpNo, orders.PO, customer.Company FROM customer "
              "INNER JOIN orders ON customer.CustNo = orders.CustNo WHERE orders.CustNo = :cust",
              conn);
    // Parameters apply at open.
    query.Close();
    query.Parameters().SetParamValue("cust", Variant(1050));
    query.Open();
    ASSERT_EQ(query.RecordCount(), 27);
    const std::string order = query.FieldByName("OrderNo").AsString();
    const std::string po = "select PO from orders where OrderNo = " + order;
    const std::string before = Sqlite3(DemosFile(), po);
    query.Edit();
    query.FieldByName("PO").SetAsString("PO-CHANGED");
    // The customer's key is not among the columns: that part cannot be
    // written, and the order's part is not written either.
    query.FieldByName("Company").SetAsString("Kelp Forest Tours Ltd");
    try {
        query.Post();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot save the record: the query holds no key of table \"customer\".");
    }
    EXPECT_EQ(Sqlite3(DemosFile(), po), before);
    query.Cancel();
    query.Edit();
    query.FieldByName("PO").SetAsString("PO-CHANGED");
    query.Post();
    EXPECT_EQ(Sqlite3(DemosFile(), po), "PO-CHANGED");
    EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from orders where PO = 'PO-CHANGED'"), "1");
    // With the customer's key in the columns both tables are written.
    TADOQuery both;
    OpenQuery(both,
              "SELECT orders.OrderNo, orders.PO, customer.CustNo, customer.Company FROM customer "
              "JOIN orders ON customer.CustNo = orders.CustNo WHERE orders.OrderNo = " +
                  order,
              conn);
    both.Edit();
    both.FieldByName("PO").SetAsString("PO-BOTH");
    both.FieldByName("Company").SetAsString("Kelp Forest Tours Ltd");
    both.Post();
    EXPECT_EQ(Sqlite3(DemosFile(), po), "PO-BOTH");
    EXPECT_EQ(Sqlite3(DemosFile(), "select Company from customer where CustNo = 1050"), "Kelp Forest Tours Ltd");
    // A computed column cannot be written back.
    TADOQuery computed;
    OpenQuery(computed, "select PartNo, Cost * 2 as Twice from parts", conn);
    EXPECT_TRUE(computed.FieldByName("Twice").ReadOnly());
    EXPECT_EQ(computed.FieldByName("Twice").DataType(), ftFloat);
}

TEST_F(DataSetTest, TwoSessionsEditingDifferentRowsAtOnceBothSucceed) {
    auto worker = [&](int firstEmp, std::string* error) {
        try {
            TADOConnection c;
            Connect(c);
            TADOQuery q;
            q.SetConnection(&c);
            q.SQL().SetText("select * from employee where EmpNo between " + std::to_string(firstEmp) + " and " +
                            std::to_string(firstEmp + 9));
            q.Open();
            for (int round = 0; round < 20; ++round)
                for (q.First(); !q.Eof(); q.Next()) {
                    q.Edit();
                    q.FieldByName("Salary").SetAsFloat(1000 + round);
                    q.Post();
                }
        } catch (const Exception& e) {
            *error = e.Message();
        }
    };
    std::string e1, e2;
    std::thread t1(worker, 1, &e1), t2(worker, 11, &e2);
    t1.join();
    t2.join();
    EXPECT_EQ(e1, "");
    EXPECT_EQ(e2, "");
    EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from employee where Salary = 1019"), "20");
}

// A table's pictures read by many sessions are held once; a session that
// changes one changes only its own.
TEST_F(DataSetTest, EqualBlobsAreHeldOnceAndAnEditStaysWithItsSession) {
    const std::string picture(1000, 'p');
    const TBlobData a = TBlobData::Shared(picture), b = TBlobData::Shared(picture);
    EXPECT_EQ(&a.Bytes(), &b.Bytes());
    EXPECT_NE(&TBlobData::Shared(picture + "q").Bytes(), &a.Bytes());
    EXPECT_EQ(TBlobData::Shared("").Bytes(), "");
    EXPECT_EQ(TBlobData().Bytes(), "");
    EXPECT_EQ(TBlobData::Shared("ab"), TBlobData(std::string("ab")));

    TADOConnection otherConn;
    Connect(otherConn);
    TADOQuery other;
    OpenQuery(query, "select * from biolife order by \"Species No\"", conn);
    OpenQuery(other, "select * from biolife order by \"Species No\"", otherConn);
    const std::string before = other.FieldByName("Graphic").BlobBytes();
    ASSERT_GT(before.size(), 100u);
    EXPECT_EQ(query.FieldByName("Graphic").BlobBytes(), before);
    query.Edit();
    query.FieldByName("Graphic").SetBlobBytes("GIF89a changed");
    EXPECT_EQ(query.FieldByName("Graphic").BlobBytes(), "GIF89a changed");
    EXPECT_EQ(other.FieldByName("Graphic").BlobBytes(), before);
    query.Cancel();
    EXPECT_EQ(query.FieldByName("Graphic").BlobBytes(), before);
}

// A record another session deleted while this one edited it: the post
// writes nothing, says so, and ends the edit; the record leaves the data
// set and the cursor stands on the nearest one that remains, so that the
// page shows what is stored and a second post has nothing to send.
TEST_F(DataSetTest, AnEditOfARecordDeletedByAnotherSessionEndsOnTheNearestRecord) {
    struct Case {
        const char* name;
        const char* where;       // the records read, by Species No
        int recNo;               // the one edited (and deleted by the other)
        bool byMove;             // posted by a move rather than Post
        const char* shownAfter;  // Species No under the cursor afterwards; "" when none is left
        int newKey = 0;          // the key the other session gave it instead of deleting it
    };
    const Case cases[] = {
        {"first of three", "in (2001, 2002, 2003)", 1, false, "2002"},
        {"middle of three", "in (2004, 2005, 2006)", 2, false, "2006"},
        {"last of three", "in (2007, 2008, 2009)", 3, false, "2008"},
        {"the only one", "= 2010", 1, false, ""},
        {"posted by a move", "in (2011, 2012, 2013)", 1, true, "2012"},
        // Under another key it is the same record, changed, not deleted.
        {"key changed by the other", "in (2014, 2015, 2016)", 2, false, "2016", 2999},
    };
    const std::string count = "select count(*) from biolife";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TADOConnection myConn;
        Connect(myConn);
        TADOQuery mine;
        TDataSource source;
        source.SetDataSet(&mine);
        CountingLink link;
        link.SetDataSource(&source);
        OpenQuery(mine,
                  std::string("select * from biolife where \"Species No\" ") + c.where + " order by \"Species No\"",
                  myConn);
        const int records = mine.RecordCount();
        mine.SetRecNo(c.recNo);
        const std::string no = mine.FieldByName("Species No").AsString();
        mine.Edit();
        mine.FieldByName("Common_Name").SetAsString("Typed");
        if (c.newKey != 0)
            conn.Execute("UPDATE biolife SET \"Species No\" = " + std::to_string(c.newKey) +
                         " WHERE \"Species No\" = " + no);
        else
            conn.Execute("DELETE FROM biolife WHERE \"Species No\" = " + no);
        const std::string before = Sqlite3(DemosFile(), count);
        link.editingChanged = link.dataSetChanged = 0;
        try {
            if (c.byMove)
                mine.Next();
            else
                mine.Post();
            ADD_FAILURE() << "no conflict";
        } catch (const EUpdateConflict& e) {
            EXPECT_EQ(e.Message(), c.newKey != 0 ? "Cannot save the record: the record was changed by someone else "
                                                   "since it was shown: Species No is now " +
                                                       std::to_string(c.newKey) + "."
                                                 : std::string("Cannot save the record: the record was deleted by "
                                                               "someone else since it was shown."));
        }
        EXPECT_EQ(mine.State(), dsBrowse);
        EXPECT_FALSE(mine.Modified());
        EXPECT_EQ(mine.RecordCount(), records - 1);
        EXPECT_EQ(mine.IsEmpty() ? std::string() : mine.FieldByName("Species No").AsString(), c.shownAfter);
        EXPECT_EQ(link.editingChanged, 1);
        EXPECT_GE(link.dataSetChanged, 1);
        // Nothing is left to post, and nothing was written.
        EXPECT_THROW(mine.Post(), EDatabaseError);
        EXPECT_EQ(Sqlite3(DemosFile(), count), before);
        EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from biolife where Common_Name = 'Typed'"), "0");
    }
}

// Refresh keeps the cursor on its record, found by its key, however the
// records before it changed; when it is gone, on the next one that remains,
// else the last before it.
TEST_F(DataSetTest, RefreshKeepsTheRecordByItsKeyOrTheNearestThatRemains) {
    struct Case {
        const char* name;
        int recNo;            // the record the cursor is on (of 2001..2006)
        const char* change;   // what another session does meanwhile
        const char* current;  // Species No under the cursor after Refresh
    };
    const Case cases[] = {
        {"an earlier record deleted", 4, "DELETE FROM biolife WHERE \"Species No\" = 2001", "2004"},
        {"two earlier records deleted", 5, "DELETE FROM biolife WHERE \"Species No\" in (2001, 2003)", "2005"},
        {"a record inserted before it", 2, "UPDATE biolife SET \"Species No\" = 2000 WHERE \"Species No\" = 2006",
         "2002"},
        {"its own record deleted", 3, "DELETE FROM biolife WHERE \"Species No\" = 2003", "2004"},
        {"it and the next deleted", 5, "DELETE FROM biolife WHERE \"Species No\" in (2005, 2006)", "2004"},
        {"its key changed", 2, "UPDATE biolife SET \"Species No\" = 2999 WHERE \"Species No\" = 2002", "2003"},
    };
    conn.Execute("CREATE TABLE kept AS SELECT * FROM biolife WHERE \"Species No\" BETWEEN 2001 AND 2006");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records 2001 to 2006 as the demonstration stores them.
        conn.Execute("DELETE FROM biolife WHERE \"Species No\" BETWEEN 2000 AND 2006 OR \"Species No\" = 2999");
        conn.Execute("INSERT INTO biolife SELECT * FROM kept");
        TADOConnection myConn;
        Connect(myConn);
        TADOQuery mine;
        OpenQuery(mine,
                  "select * from biolife where \"Species No\" between 2000 and 2006 or \"Species No\" = 2999 "
                  "order by \"Species No\"",
                  myConn);
        mine.SetRecNo(c.recNo);
        conn.Execute(c.change);
        mine.Refresh();
        EXPECT_EQ(mine.FieldByName("Species No").AsString(), c.current);
    }
}

// An edit holding changed values that its data set closes under it, drops
// with its records or deletes is told to the links with the record's name
// as stored; an unchanged edit and a cancel tell nothing.
TEST_F(DataSetTest, AnEditDroppedUnwrittenIsToldToTheLinksByItsRecord) {
    TDataSource source;
    CountingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&query);
    OpenQuery(query, "select * from orders order by OrderNo", conn);
    const std::string first = "OrderNo " + query.FieldByName("OrderNo").AsString();
    query.Edit();
    query.Close();
    query.Open();
    query.Edit();
    query.Cancel();
    EXPECT_THAT(link.dropped, ::testing::IsEmpty());
    query.Edit();
    // The typed key is not the record's name yet.
    query.FieldByName("OrderNo").SetAsString("99999");
    query.FieldByName("PO").SetAsString("Typed");
    query.Close();
    EXPECT_THAT(link.dropped, ::testing::ElementsAre(first));
    EXPECT_EQ(UnsavedEditMessage(link.dropped[0]),
              "The typed values of the record " + first + " were not saved: its edit ended before they were posted.");
    EXPECT_EQ(UnsavedEditMessage(""),
              "The typed values of the new record were not saved: its edit ended before they were posted.");
    // Deleted with typed values: they go with it, and the links hear so.
    query.Open();
    const std::string deleted = "OrderNo " + query.FieldByName("OrderNo").AsString();
    query.Edit();
    query.FieldByName("PO").SetAsString("Typed");
    query.Delete();
    EXPECT_THAT(link.dropped, ::testing::ElementsAre(first, deleted));
    link.dropped.clear();
    // A table without a key names the record by its number.
    OpenQuery(query, "select PO from orders order by OrderNo", conn);
    query.MoveBy(2);
    query.Edit();
    query.FieldByName("PO").SetAsString("Typed");
    query.Close();
    EXPECT_THAT(link.dropped, ::testing::ElementsAre("number 3"));
    EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from orders where PO = 'Typed' or OrderNo = 99999"), "0");
}

// Two sessions on one record: an update whose changed columns no longer
// hold what it read changes nothing and says what the record holds now;
// changes to other columns merge; Edit starts from what is stored.
TEST_F(DataSetTest, AnUpdateNeverOverwritesAChangeSavedSinceItWasRead) {
    const std::string stored =
        "select printf('%g|%s', \"Length (cm)\", Common_Name) from biolife where \"Species No\" = ";
    struct Case {
        const char* name;
        const char* otherSets;  // what the other session saved, after this one read
        void (*edit)(TDataSet&, TDataSource&);
        const char* mine;  // the field this session changes, and to what
        const char* mineValue;
        bool conflict;
        const char* storedAfter;  // Length|Common_Name
        const char* shownLength;  // what this session shows afterwards
    };
    auto edit = [](TDataSet& ds, TDataSource&) { ds.Edit(); };
    auto typed = [](TDataSet&, TDataSource& source) { source.Edit(); };
    const Case cases[] = {
        // Edited before the other's save: the same column is refused.
        {"same field, edit begun before", "\"Length (cm)\" = 182", nullptr, "Length (cm)", "190", true, "182|Fish",
         "182"},
        // Another column of the record merges, and the record shows both.
        {"other field", "\"Length (cm)\" = 182", nullptr, "Common_Name", "Eel", false, "182|Eel", "182"},
        // A value changed and changed back still holds what was read.
        {"changed back", "\"Length (cm)\" = 180", nullptr, "Length (cm)", "190", false, "190|Fish", "190"},
        // Edit afterwards reads the saved change first: the user saw it.
        {"edit begun after", "\"Length (cm)\" = 182", edit, "Length (cm)", "190", false, "190|Fish", "190"},
        // A control writing what the user typed over the record as shown.
        {"typed over what was shown", "\"Length (cm)\" = 182", typed, "Length (cm)", "190", true, "182|Fish", "182"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TADOQuery mine;
        TDataSource source;
        OpenFish(mine, source, "= 2002");
        ASSERT_EQ(mine.FieldByName("Length (cm)").AsString(), "180");
        if (!c.edit) mine.Edit();
        TADOConnection otherConn;
        Connect(otherConn);
        otherConn.Execute(std::string("UPDATE biolife SET ") + c.otherSets + " WHERE \"Species No\" = 2002");
        if (c.edit) c.edit(mine, source);
        mine.FieldByName(c.mine).SetAsString(c.mineValue);
        if (c.conflict) {
            try {
                mine.Post();
                ADD_FAILURE() << "no conflict";
            } catch (const EUpdateConflict& e) {
                EXPECT_EQ(e.Message(),
                          "The record was changed by someone else since it was shown: Length (cm) is now 182. "
                          "Nothing was saved; the record shows its current values.");
            }
        } else {
            EXPECT_NO_THROW(mine.Post());
        }
        EXPECT_EQ(mine.State(), dsBrowse);
        EXPECT_EQ(Sqlite3(DemosFile(), stored + "2002"), c.storedAfter);
        EXPECT_EQ(mine.FieldByName("Length (cm)").AsString(), c.shownLength);
    }
}

// However the refused update was asked for (a post, a move that posts), the
// edit ends on the record it was in, which takes the stored values; every
// link hears the edit end and the record change (its control is drawn
// again), and nothing typed before the refusal is written afterwards.
TEST_F(DataSetTest, ARefusedUpdateEndsTheEditWithTheStoredValuesAndKeepsNothingTyped) {
    const std::string stored =
        "select printf('%g|%s', \"Length (cm)\", Common_Name) from biolife where \"Species No\" = 2002";
    struct Case {
        const char* name;
        void (*post)(TDataSet&);
    };
    const Case cases[] = {
        {"Post", [](TDataSet& ds) { ds.Post(); }},
        {"a move", [](TDataSet& ds) { ds.Next(); }},
        {"CheckBrowseMode", [](TDataSet& ds) { ds.CheckBrowseMode(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TADOQuery mine;
        TDataSource source;
        CountingLink link;
        link.SetDataSource(&source);
        OpenFish(mine, source, ">= 2002 order by \"Species No\"");
        mine.Edit();
        mine.FieldByName("Length (cm)").SetAsString("190");
        mine.FieldByName("Common_Name").SetAsString("Typed");
        TADOConnection otherConn;
        Connect(otherConn);
        otherConn.Execute("UPDATE biolife SET \"Length (cm)\" = 182 WHERE \"Species No\" = 2002");
        link.editingChanged = link.dataSetChanged = 0;
        EXPECT_THROW(c.post(mine), EUpdateConflict);
        EXPECT_EQ(mine.State(), dsBrowse);
        EXPECT_EQ(mine.RecNo(), 1);
        EXPECT_FALSE(mine.Modified());
        EXPECT_EQ(mine.FieldByName("Length (cm)").AsString(), "182");
        EXPECT_EQ(mine.FieldByName("Common_Name").AsString(), "Fish");
        EXPECT_FALSE(link.Editing());
        EXPECT_EQ(link.editingChanged, 1);
        EXPECT_EQ(link.dataSetChanged, 1);
        // Nothing of the refused edit is left to post: not as it was, nor
        // through a new edit, nor through a control writing over the record
        // as shown now.
        EXPECT_THROW(mine.Post(), EDatabaseError);
        mine.Edit();
        mine.Post();
        source.Edit();
        mine.CheckBrowseMode();
        EXPECT_EQ(Sqlite3(DemosFile(), stored), "182|Fish");
        // Typed again over what is shown now, it is saved.
        source.Edit();
        mine.FieldByName("Length (cm)").SetAsString("190");
        mine.Post();
        EXPECT_EQ(Sqlite3(DemosFile(), stored), "190|Fish");
    }
}

// A field that could not take what the user typed keeps its record from
// being written, whoever posts it, until it takes a value or the edit ends.
TEST_F(DataSetTest, ARecordHoldingARefusedFieldIsNotWritten) {
    OpenQuery(query, "select * from biolife", conn);
    const std::string count = Sqlite3(DemosFile(), "select count(*) from biolife");
    struct Case {
        const char* name;
        void (*refuse)(TDataSet&);
        void (*mend)(TDataSet&);  // null: the edit is cancelled
        bool written;
    };
    const Case cases[] = {
        {"text that is no number, then a number",
         [](TDataSet& ds) { EXPECT_THROW(ds.FieldByName("Species No").SetAsString("99x1"), EConvertError); },
         [](TDataSet& ds) { ds.FieldByName("Species No").SetAsString("99001"); }, true},
        {"marked by a control, then emptied", [](TDataSet& ds) { ds.RefuseField(ds.FieldByName("Species No")); },
         [](TDataSet& ds) { ds.FieldByName("Species No").Clear(); }, true},
        {"cancelled", [](TDataSet& ds) { ds.RefuseField(ds.FieldByName("Species No")); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        query.Insert();
        query.FieldByName("Species Name").SetAsString("Novus piscis");
        c.refuse(query);
        EXPECT_TRUE(query.HasRefusedFields());
        try {
            query.Post();
            ADD_FAILURE() << "posted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "The record is not saved until Species No holds a value it accepts.");
        }
        EXPECT_EQ(query.State(), dsInsert);
        EXPECT_EQ(query.FieldByName("Species Name").AsString(), "Novus piscis");
        EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from biolife"), count);
        if (c.mend) {
            c.mend(query);
            EXPECT_FALSE(query.HasRefusedFields());
            query.Post();
        } else {
            query.Cancel();
            EXPECT_FALSE(query.HasRefusedFields());
        }
        EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from biolife where \"Species Name\" = 'Novus piscis'"),
                  c.written ? "1" : "0");
        conn.Execute("DELETE FROM biolife WHERE \"Species Name\" = 'Novus piscis'");
        query.Close();
        query.Open();
    }
    // Starting another edit forgets an earlier refusal.
    query.Edit();
    query.RefuseField(query.FieldByName("Notes"));
    query.Cancel();
    query.Edit();
    EXPECT_FALSE(query.HasRefusedFields());
    query.Cancel();
}

// Two controls of one field in one round (request): the second value is
// known to differ from what the first stored, as the field would hold it;
// the same control, the same value or another round is no conflict; undone,
// the field holds what it held before the round's first typed value.
TEST_F(DataSetTest, TwoValuesTypedForOneFieldInOneRoundAreToldApart) {
    OpenQuery(query, "select * from biolife order by \"Species No\"", conn);
    TField& no = query.FieldByName("Species No");
    const std::string stored = no.AsString();
    const int box = 0, cell = 0;
    query.Edit();
    query.NoteTyped(no, &box, 7);
    no.SetAsString("2999");
    struct Case {
        const void* by;
        const char* value;
        std::uint64_t round;
        bool conflict;
    };
    const Case cases[] = {
        {&cell, "2998", 7, true},  {&cell, "2999", 7, false}, {&box, "2998", 7, false},
        {&cell, "2998", 8, false}, {&cell, "29x8", 7, false}, {&cell, "2998", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " round " + std::to_string(c.round));
        const std::optional<std::string> other = query.TypedElsewhere(no, c.by, c.value, c.round);
        EXPECT_EQ(other.has_value(), c.conflict);
        EXPECT_EQ(other.value_or("2999"), "2999");
    }
    query.NoteTyped(no, &cell, 7);
    no.SetAsString("2998");
    query.UndoTyped(no, 7);
    EXPECT_EQ(no.AsString(), stored);
    EXPECT_FALSE(query.TypedElsewhere(no, &box, "2997", 7));
    query.Cancel();
}

TEST_F(DataSetTest, DataLinksHearScrollsRecordChangesAndState) {
    OpenQuery(query, "select * from employee", conn);
    TDataSource source;
    CountingLink link;
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Active());
    source.SetDataSet(&query);
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(link.activeChanged, 1);
    query.MoveBy(3);
    query.Prior();
    EXPECT_EQ(link.scrolled, 2);
    EXPECT_EQ(link.scrolledBy, 2);
    query.Edit();
    EXPECT_TRUE(link.Editing());
    query.FieldByName("LastName").SetAsString("Changed");
    EXPECT_EQ(link.lastField, &query.FieldByName("LastName"));
    const int changes = link.dataSetChanged;
    query.Cancel();
    EXPECT_FALSE(link.Editing());
    EXPECT_EQ(link.dataSetChanged, changes + 1);
    // Disabled controls hear nothing; enabling reports one change.
    link.scrolled = link.dataSetChanged = 0;
    query.DisableControls();
    query.First();
    query.MoveBy(10);
    query.EnableControls();
    EXPECT_EQ(link.scrolled, 0);
    EXPECT_EQ(link.dataSetChanged, 1);
    // Edits through the source respect AutoEdit.
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    source.SetAutoEdit(true);
    EXPECT_TRUE(link.Edit());
    query.Cancel();
    query.Close();
    EXPECT_FALSE(link.Active());
}

TEST_F(DataSetTest, ComponentsFreedInAnyOrderLeaveNoDanglingLinks) {
    auto q = std::make_unique<TADOQuery>();
    auto source = std::make_unique<TDataSource>();
    CountingLink link;
    OpenQuery(*q, "select * from parts", conn);
    source->SetDataSet(q.get());
    link.SetDataSource(source.get());
    q.reset();
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    source.reset();
    EXPECT_EQ(link.DataSource(), nullptr);
    // A connection freed before its query.
    auto c = std::make_unique<TADOConnection>();
    Connect(*c);
    TADOQuery q2;
    OpenQuery(q2, "select * from parts", *c);
    c.reset();
    EXPECT_FALSE(q2.Active());
    EXPECT_EQ(q2.Connection(), nullptr);
    EXPECT_THROW(q2.Open(), EDatabaseError);
}

TEST_F(DataSetTest, PersistentFieldsAndLookupFields) {
    TADOTable orders, customers;
    orders.SetConnection(&conn);
    orders.SetTableName("orders");
    customers.SetConnection(&conn);
    customers.SetTableName("customer");
    customers.Open();
    orders.AddField("OrderNo", ftFloat);
    orders.AddField("CustNo", ftFloat);
    orders.AddLookupField("CompanyName", ftString, 30, "CustNo", &customers, "CustNo", "Company");
    orders.Open();
    EXPECT_EQ(orders.FieldCount(), 3);
    EXPECT_EQ(
        orders.FieldByName("CompanyName").AsString(),
        Sqlite3(DemosFile(), "select Company from customer where CustNo = " + orders.FieldByName("CustNo").AsString()));
    EXPECT_TRUE(orders.FieldByName("CompanyName").ReadOnly());
    // The lookup does not move the looked-up set.
    EXPECT_EQ(customers.RecNo(), 1);
    orders.Close();
    EXPECT_EQ(orders.FieldCount(), 3);
    TADOTable broken;
    broken.SetConnection(&conn);
    broken.SetTableName("orders");
    broken.AddField("NoSuchColumn", ftString, 10);
    EXPECT_THROW(broken.Open(), EDatabaseError);
    EXPECT_FALSE(broken.Active());
}

TEST_F(DataSetTest, DetailTableFollowsItsMaster) {
    TADOTable master, detail;
    TDataSource masterSource;
    master.SetConnection(&conn);
    master.SetTableName("customer");
    masterSource.SetDataSet(&master);
    detail.SetConnection(&conn);
    detail.SetTableName("orders");
    detail.SetMasterSource(&masterSource);
    detail.SetMasterFields("CustNo");
    master.Open();
    detail.Open();
    auto expectedCount = [&] {
        return std::stoi(Sqlite3(
            DemosFile(), "select count(*) from orders where CustNo = " + master.FieldByName("CustNo").AsString()));
    };
    CountingLink detailLink;
    TDataSource detailSource;
    detailSource.SetDataSet(&detail);
    detailLink.SetDataSource(&detailSource);
    for (master.First(); !master.Eof(); master.Next()) {
        SCOPED_TRACE(master.FieldByName("Company").AsString());
        EXPECT_EQ(detail.RecordCount(), expectedCount());
        for (detail.First(); !detail.Eof(); detail.Next())
            EXPECT_EQ(detail.FieldByName("CustNo").AsString(), master.FieldByName("CustNo").AsString());
    }
    EXPECT_GT(detailLink.dataSetChanged, 0);
    ASSERT_TRUE(master.Locate("Company", Variant("Kelp Forest Tours")));
    EXPECT_EQ(detail.RecordCount(), 27);
    ASSERT_TRUE(master.Locate("company", Variant("stormpetrel sailing"), true));
    EXPECT_TRUE(detail.IsEmpty());
    EXPECT_FALSE(master.Locate("Company", Variant("Nobody")));
    EXPECT_EQ(master.Lookup("CustNo", Variant(1050), "Contact").AsString(), "Hanne Ask");
    EXPECT_TRUE(master.Lookup("CustNo", Variant(4), "Contact").IsNull());
}

TEST_F(DataSetTest, ARefusedWriteNamesTheFieldAndKeepsTheDatabasesWordsForTheLog) {
    struct Case {
        const char* what;
        const char* sql;
        void (*change)(TDataSet&);
        bool insert;
        const char* message;
        const char* detail;
    };
    const Case cases[] = {
        {"a required field left empty", "select * from biolife",
         [](TDataSet& d) { d.FieldByName("Species No").SetAsInteger(424242); }, true, "Species Name is required",
         "NOT NULL constraint failed: biolife.Species Name"},
        {"a key used by another record", "select * from orders where OrderNo > 5001",
         [](TDataSet& d) { d.FieldByName("OrderNo").SetAsFloat(5001); }, false,
         "OrderNo: 5001 is already used by another record", "UNIQUE constraint failed: orders.OrderNo"},
        {"a value its check refuses", "select * from parts",
         [](TDataSet& d) { d.FieldByName("ListPrice").SetAsFloat(-2.5); }, false, "ListPrice: -2.5 is not allowed",
         "CHECK constraint failed"},
        {"a customer number no customer has", "select * from orders where OrderNo > 5001",
         [](TDataSet& d) { d.FieldByName("CustNo").SetAsString("4242"); }, false,
         "CustNo: 4242 matches no record of customer", "FOREIGN KEY constraint failed"},
        {"a fraction of a customer's number", "select * from orders where OrderNo > 5001",
         [](TDataSet& d) { d.FieldByName("CustNo").SetAsFloat(1010.25); }, false,
         "CustNo: 1010.25 matches no record of customer", "FOREIGN KEY constraint failed"},
        {"a new order of no customer", "select * from orders",
         [](TDataSet& d) {
             d.FieldByName("OrderNo").SetAsInteger(9999);
             d.FieldByName("CustNo").SetAsInteger(4242);
         },
         true, "CustNo: 4242 matches no record of customer", "FOREIGN KEY constraint failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TADOQuery q;
        OpenQuery(q, c.sql, conn);
        const std::string before = Sqlite3(DemosFile(), c.sql);
        if (c.insert)
            q.Insert();
        else
            q.Edit();
        c.change(q);
        try {
            q.Post();
            ADD_FAILURE() << "no exception";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_THAT(e.Detail(), ::testing::HasSubstr(c.detail)) << e.Detail();
        }
        EXPECT_EQ(q.State(), c.insert ? dsInsert : dsEdit);
        EXPECT_EQ(Sqlite3(DemosFile(), c.sql), before);
    }
}

// Work that failed cancels the edits it opened, and only those: an edit
// open before it began stays, and a data set freed meanwhile is forgotten.
TEST_F(DataSetTest, AnEditWatchCancelsTheEditsOpenedWhileItLived) {
    TADOQuery before, opened, inserted;
    for (TADOQuery* q : {&before, &opened, &inserted}) OpenQuery(*q, "select * from biolife", conn);
    auto freed = std::make_unique<TADOQuery>();
    OpenQuery(*freed, "select * from biolife", conn);
    before.Edit();
    {
        TEditWatch watch;
        opened.Edit();
        opened.FieldByName("Common_Name").SetAsString("Dropped");
        inserted.Insert();
        freed->Edit();
        freed.reset();
        EXPECT_EQ(watch.CancelOpened(), 2u);
        EXPECT_EQ(watch.CancelOpened(), 0u);
        EXPECT_EQ(before.State(), dsEdit);
    }
    EXPECT_EQ(opened.State(), dsBrowse);
    EXPECT_EQ(inserted.State(), dsBrowse);
    EXPECT_NE(opened.FieldByName("Common_Name").AsString(), "Dropped");
    EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from biolife where Common_Name = 'Dropped'"), "0");
    // An edit opened before a watch began is none of its own.
    opened.Edit();
    TEditWatch later;
    EXPECT_EQ(later.CancelOpened(), 0u);
    EXPECT_EQ(opened.State(), dsEdit);
}

// A text field takes a new value by its bytes: one that differs from the
// stored text only by what a page cannot show (control characters, U+0000,
// a line break, a trailing space) is written as given, and the same bytes
// write nothing.
TEST_F(DataSetTest, ATextFieldComparesAndStoresExactBytes) {
    struct TCase {
        const char* Stored;  // as SQL
        std::string Given;
        const char* After;  // typeof:hex read back
    };
    const TCase cases[] = {
        {"'A' || char(1) || 'B' || char(12)", "AB", "text:4142"},
        {"'AB'",
         std::string("A\x01"
                     "B\x0C"),
         "text:4101420C"},
        {"'A' || char(0) || 'B'", "AB", "text:4142"},
        {"'AB'", std::string("A\0B", 3), "text:410042"},
        {"'AB' || char(0)", "AB", "text:4142"},
        {"'AB '", "AB", "text:4142"},
        {"'AB'", "AB ", "text:414220"},
        {"'A' || char(13, 10) || 'B'", "AB", "text:4142"},
        {"'A' || char(13, 10) || 'B'", "A\nB", "text:410A42"},
        {"'A' || char(10) || 'B'", "A\r\nB", "text:410D0A42"},
        {"'A' || char(1) || 'B' || char(12)",
         std::string("A\x01"
                     "B\x0C"),
         "text:4101420C"},
        {"'AB'", "AB", "text:4142"},
    };
    const std::string db = DemosFile();
    const std::string no = Sqlite3(db, "select OrderNo from orders order by OrderNo limit 1");
    ASSERT_FALSE(no.empty());
    const auto stored = [&] {
        return Sqlite3(db,
                       "select typeof(ShipToContact) || ':' || hex(ShipToContact) from orders where OrderNo = " + no);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Stored) + " given \"" + c.Given + "\"");
        ASSERT_EQ(test::Sqlite3Write(
                      db, "update orders set ShipToContact = " + std::string(c.Stored) + " where OrderNo = " + no),
                  "");
        const bool same = stored() == c.After;
        OpenQuery(query, "select * from orders where OrderNo = " + no, conn);
        query.Edit();
        query.FieldByName("ShipToContact").SetAsString(c.Given);
        EXPECT_EQ(query.Modified(), !same);
        query.Post();
        query.Close();
        EXPECT_EQ(stored(), c.After);
    }
}

TEST_F(DataSetTest, ReferencesHoldBothWays) {
    const std::string orders = "select OrderNo, CustNo from orders order by OrderNo";
    const std::string customers = "select CustNo from customer order by CustNo";
    // An order moved to another customer that exists is saved.
    TADOQuery o;
    OpenQuery(o, "select * from orders order by OrderNo", conn);
    o.Edit();
    o.FieldByName("CustNo").SetAsString("1240");
    o.Post();
    EXPECT_EQ(Sqlite3(DemosFile(), "select CustNo from orders order by OrderNo limit 1"), "1240.0");
    // A customer whose orders refer to it stays, and the refusal names them.
    TADOQuery c;
    OpenQuery(c, "select * from customer order by CustNo", conn);
    const std::string ordersBefore = Sqlite3(DemosFile(), orders), customersBefore = Sqlite3(DemosFile(), customers);
    ASSERT_EQ(c.FieldByName("CustNo").AsString(), "1010");
    try {
        c.Delete();
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot delete the record: 2 records of orders refer to its CustNo 1010 (OrderNo 5002 and 5003).");
        EXPECT_THAT(e.Detail(), ::testing::HasSubstr("FOREIGN KEY constraint failed"));
    }
    EXPECT_EQ(c.FieldByName("CustNo").AsString(), "1010");
    EXPECT_EQ(Sqlite3(DemosFile(), orders), ordersBefore);
    EXPECT_EQ(Sqlite3(DemosFile(), customers), customersBefore);
    // One no order refers to goes.
    ASSERT_TRUE(c.Locate("Company", Variant("Stormpetrel Sailing")));
    c.Delete();
    EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from customer where Company = 'Stormpetrel Sailing'"), "0");
}

// A refusal over a reference names the records that refer: how many, and
// the first few by their key; a key others refer to cannot change, and the
// refusal says so (not that the record refers to a missing one).
TEST_F(DataSetTest, ARefusalNamesTheRecordsThatReferToAKey) {
    const std::string tables = "select * from customer order by CustNo; select * from orders order by OrderNo";
    // Stormpetrel Sailing (1200) had no order: one is moved to it.
    conn.Execute("UPDATE orders SET CustNo = 1200 WHERE OrderNo = 5002");
    const std::string kelpFirst = Sqlite3(DemosFile(),
                                          "select group_concat(n, ', ') from (select cast(OrderNo as integer) n from "
                                          "orders where CustNo = 1050 order by OrderNo limit 3)");
    const std::string kelpCount = Sqlite3(DemosFile(), "select count(*) from orders where CustNo = 1050");
    ASSERT_EQ(kelpCount, "27");
    const std::string kelpNamed = "(OrderNo " + kelpFirst + " and 24 others)";
    struct Case {
        const char* what;
        const char* company;
        bool remove;
        std::string message;
    };
    const Case cases[] = {
        {"a delete, one referring record", "Stormpetrel Sailing", true,
         "Cannot delete the record: 1 record of orders refers to its CustNo 1200 (OrderNo 5002)."},
        {"a delete, many referring records", "Kelp Forest Tours", true,
         "Cannot delete the record: 27 records of orders refer to its CustNo 1050 " + kelpNamed + "."},
        {"a key change, one referring record", "Stormpetrel Sailing", false,
         "CustNo: 1200 cannot change, 1 record of orders refers to it (OrderNo 5002)"},
        {"a key change, many referring records", "Kelp Forest Tours", false,
         "CustNo: 1050 cannot change, 27 records of orders refer to it " + kelpNamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TADOQuery q;
        OpenQuery(q, "select * from customer order by CustNo", conn);
        ASSERT_TRUE(q.Locate("Company", Variant(c.company)));
        const std::string before = Sqlite3(DemosFile(), tables);
        try {
            if (c.remove) {
                q.Delete();
            } else {
                q.Edit();
                q.FieldByName("CustNo").SetAsInteger(9999);
                q.Post();
            }
            ADD_FAILURE() << "no exception";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_THAT(e.Detail(), ::testing::HasSubstr("FOREIGN KEY constraint failed"));
        }
        EXPECT_EQ(Sqlite3(DemosFile(), tables), before);
    }
}

// References are checked on every handle the data sets use, and a handle on
// which the check could not be switched on is refused, not used unchecked.
TEST_F(DataSetTest, AHandleWhoseReferencesCannotBeCheckedIsRefused) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DemosFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_NO_THROW(EnforceReferences(db, "demos.db"));
    EXPECT_EQ(Sqlite3Pragma(db, "PRAGMA foreign_keys"), 1);
    // Inside a transaction SQLite takes the switch without a word and
    // leaves the setting as it was.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA foreign_keys = OFF; BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        EnforceReferences(db, "demos.db");
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(),
            "The database file \"demos.db\" cannot be opened: its references between records cannot be enforced.");
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

// A customer's orders with the first order's number changed to the second's,
// which the table refuses (it is the key).
struct PendingDuplicate {
    std::unique_ptr<TADOConnection> conn = std::make_unique<TADOConnection>();
    std::unique_ptr<TADOTable> master = std::make_unique<TADOTable>();
    std::unique_ptr<TDataSource> masterSource = std::make_unique<TDataSource>();
    std::unique_ptr<TADOTable> detail = std::make_unique<TADOTable>();
    std::string first, second;

    explicit PendingDuplicate(const std::string& connection) {
        conn->SetConnectionString(connection);
        master->SetConnection(conn.get());
        master->SetTableName("customer");
        masterSource->SetDataSet(master.get());
        detail->SetConnection(conn.get());
        detail->SetTableName("orders");
        detail->SetMasterSource(masterSource.get());
        detail->SetMasterFields("CustNo");
        master->Open();
        detail->Open();
        while (detail->RecordCount() < 2) master->Next();
        first = detail->FieldByName("OrderNo").AsString();
        detail->Next();
        second = detail->FieldByName("OrderNo").AsString();
        detail->First();
        detail->Edit();
        detail->FieldByName("OrderNo").SetAsString(second);
    }
};

TEST_F(DataSetTest, AMovedMasterPostsTheDetailsEditAndARefusedPostKeepsIt) {
    PendingDuplicate p(ConnectionFor("demos.mdb"));
    // Not a teardown: the move posts, the refusal comes to the caller, and
    // the detail keeps its edit to be mended or cancelled.
    EXPECT_THROW(p.master->Next(), EDatabaseError);
    EXPECT_EQ(p.detail->State(), dsEdit);
    EXPECT_EQ(p.detail->FieldByName("OrderNo").AsString(), p.second);
    p.detail->Cancel();
    EXPECT_EQ(p.detail->FieldByName("OrderNo").AsString(), p.first);
}

TEST_F(DataSetTest, TeardownCancelsADetailsEditThatCannotBeSavedAndThrowsNothing) {
    const std::string count = "select count(*) from orders where OrderNo = ";
    struct Case {
        const char* first;  // what goes first
        void (*destroy)(PendingDuplicate&);
    };
    const Case cases[] = {
        {"master table", [](PendingDuplicate& p) { p.master.reset(); }},
        {"master source", [](PendingDuplicate& p) { p.masterSource.reset(); }},
        {"detail table", [](PendingDuplicate& p) { p.detail.reset(); }},
        {"connection", [](PendingDuplicate& p) { p.conn.reset(); }},
        {"all, in declaration order",
         [](PendingDuplicate& p) {
             p.conn.reset();
             p.master.reset();
             p.masterSource.reset();
             p.detail.reset();
         }},
        {"all, in reverse order",
         [](PendingDuplicate& p) {
             p.detail.reset();
             p.masterSource.reset();
             p.master.reset();
             p.conn.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        auto p = std::make_unique<PendingDuplicate>(ConnectionFor("demos.mdb"));
        ASSERT_EQ(p->detail->State(), dsEdit);
        const std::string first = p->first, second = p->second;
        EXPECT_NO_THROW(c.destroy(*p));
        if (p->detail) {
            EXPECT_NE(p->detail->State(), dsEdit);
        }
        EXPECT_NO_THROW(p.reset());
        EXPECT_EQ(Sqlite3(DemosFile(), count + first), "1");
        EXPECT_EQ(Sqlite3(DemosFile(), count + second), "1");
    }
}

}  // namespace
}  // namespace qor
