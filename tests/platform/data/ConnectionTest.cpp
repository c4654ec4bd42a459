// Connections (connection strings, missing and broken files), the builder of
// the demonstration databases (and its repair of broken ones), and the text forms of stored values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "DataTestUtil.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/SysUtils.h"

namespace qor {
namespace {

using test::DemoDataTest;
using test::ScratchFolder;
using test::Sqlite3;
using test::Sqlite3Create;
using test::Sqlite3Write;

// Keys match in any case, blanks around a value are dropped, and a missing key gives the same
// empty text as an empty quoted value.
TEST(ConnectionStringTest, ValuesAreFoundByKeyAndUnquoted) {
    const std::string cs =
        "Provider=Some.Provider.4.0;Password=\"\";Persist Security Info=True;Data Source= /srv/app/demos.mdb";
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"Data Source", "/srv/app/demos.mdb"}, {"data source", "/srv/app/demos.mdb"}, {"Password", ""},
                 {"Persist Security Info", "True"},     {"Provider", "Some.Provider.4.0"},     {"Missing", ""}};
    for (const Case& c : cases) EXPECT_EQ(TADOConnection::ConnectionStringValue(cs, c.key), c.value) << c.key;
    // Inside quotes a semicolon belongs to the value and a doubled quote stands for one quote. The
    // next line checks that the key after such a value is still found.
    EXPECT_EQ(TADOConnection::ConnectionStringValue("A=\"x;\"\"y\"\"\";Data Source=f.db", "A"), "x;\"y\"");
    EXPECT_EQ(TADOConnection::ConnectionStringValue("A=\"x;\"\"y\"\"\";Data Source=f.db", "Data Source"), "f.db");
    TADOConnection c;
    c.SetConnectionString(cs);
    // An mdb extension, in either case, is replaced by db, so old connection strings lead to the
    // SQLite files. Other extensions stay as they are.
    EXPECT_EQ(c.DatabaseFile(), "/srv/app/demos.db");
    c.SetConnectionString("Data Source=/srv/app/cars.MDB");
    EXPECT_EQ(c.DatabaseFile(), "/srv/app/cars.db");
    c.SetConnectionString("Data Source=/srv/app/other.sqlite");
    EXPECT_EQ(c.DatabaseFile(), "/srv/app/other.sqlite");
}

TEST(ConnectionTest, AMissingOrBrokenFileRaisesAClearError) {
    ScratchFolder dir;
    struct Case {
        const char* file;
        const char* content;  // nullptr: no file
        const char* message;
    } cases[] = {{"demos.mdb", nullptr, "The database file \"demos.db\" does not exist."},
                 {"junk.db", "this is not a database file, just text of some length to fill a page header",
                  "The database file \"junk.db\" cannot be read: file is not a database"},
                 {"", nullptr, "The connection names no database file."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The stream is a temporary, so the file is written and closed before the connection looks
        // at it.
        if (c.content) std::ofstream(dir.File(c.file)) << c.content;
        TADOConnection conn;
        // An empty file name leaves the data source empty instead of naming the folder.
        conn.SetConnectionString(std::string("Data Source=") + (*c.file ? dir.File(c.file) : ""));
        TADOQuery q;
        q.SetConnection(&conn);
        q.SQL().SetText("select 1");
        try {
            // The connection was not opened beforehand; opening the query opens it, so its errors
            // come out here.
            q.Open();
            FAIL() << "no exception";
        } catch (const EDatabaseError& e) {
            // The messages give the file's name without its folder, and the first case shows the
            // db name that was really looked for, not the mdb one.
            EXPECT_EQ(e.Message(), c.message);
        }
        // A failed open must leave both objects closed, so that neither looks usable afterwards.
        EXPECT_FALSE(conn.Connected());
        EXPECT_FALSE(q.Active());
    }
    // A folder is no database file either.
    TADOConnection conn;
    conn.SetConnectionString("Data Source=" + dir.Path());
    EXPECT_THROW(conn.Open(), EDatabaseError);
}

TEST(ConnectionTest, ABadStatementRaisesWithTheDataSetsName) {
    ScratchFolder dir;
    // Builds the real databases first, so the file can be opened and the only error left is the
    // one in the statement.
    EnsureDemoDatabases(dir.Path());
    TADOConnection conn;
    conn.SetConnectionString("Data Source=" + dir.File("demos.mdb"));
    TADOQuery q;
    q.SetName("ADOQuery1");
    q.SetConnection(&conn);
    q.SQL().SetText("select * from nowhere");
    try {
        q.Open();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        // The component's name goes in front of SQLite's own text, which tells a page with several
        // queries which one failed.
        EXPECT_EQ(e.Message(), "ADOQuery1: no such table: nowhere");
    }
    EXPECT_FALSE(q.Active());
    // Changing the statement closes the query.
    q.SQL().SetText("select * from parts");
    q.Open();
    EXPECT_TRUE(q.Active());
    q.SQL().SetText("select * from employee");
    EXPECT_FALSE(q.Active());
}

TEST(DemoDatabaseTest, BuiltOnceWithTheTablesAndRowsThePagesNeed) {
    ScratchFolder dir;
    // The result says whether a file was built: true for the first call, false for the second,
    // which finds a complete file. EnsureDemoDatabases then has only cars.db left to add.
    EXPECT_TRUE(CreateDatabaseIfAbsent(dir.File("demos.db"), kDemosScript));
    EXPECT_FALSE(CreateDatabaseIfAbsent(dir.File("demos.db"), kDemosScript));
    EnsureDemoDatabases(dir.Path());
    const std::string demos = dir.File("demos.db"), cars = dir.File("cars.db");
    // Results are compared as text. SQLite keeps a row in sqlite_sequence for a table with an
    // AUTOINCREMENT key once rows have been inserted, so the last case checks how the CARS key is
    // declared.
    struct Case {
        const char* file;
        const char* sql;
        const char* expected;
    } cases[] = {
        {"demos", "select count(*) from biolife", "22"},
        {"demos", "select count(*) from biolife where Graphic is null or length(Graphic) < 100", "0"},
        {"demos", "select count(*) from parts", "30"},
        {"demos", "select count(*) from employee", "25"},
        {"demos", "select count(*) from customer", "24"},
        // One customer without orders, one with more than a page (20) of them.
        {"demos", "select count(*) from customer where CustNo not in (select CustNo from orders)", "1"},
        {"demos", "select max(n) > 20 from (select count(*) n from orders group by CustNo)", "1"},
        {"demos", "select count(*) from orders where CustNo not in (select CustNo from customer)", "0"},
        {"demos", "pragma journal_mode", "wal"},
        {"cars", "select count(*) from CARS", "24"},
        {"cars", "select count(*) from sqlite_sequence where name = 'CARS'", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sqlite3(std::string(c.file) == "cars" ? cars : demos, c.sql), c.expected) << c.sql;
    // Nothing but the two files (and no half-built ones) in the folder; the
    // shell's readers may leave the write-ahead log files beside them.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        EXPECT_THAT(name, ::testing::Not(::testing::HasSubstr(".tmp-"))) << name;
        if (!name.ends_with("-wal") && !name.ends_with("-shm")) ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST(DemoDatabaseTest, FishPicturesDecodeInTheirFormats) {
    struct Case {
        int species;
        TImageFormat format;
        // True when other bytes stand in front of the image and have to be skipped before
        // decoding.
        bool wrapped;
    } cases[] = {{2001, TImageFormat::Jpeg, false},
                 {2003, TImageFormat::Gif, false},
                 {2004, TImageFormat::Bmp, false},
                 {2012, TImageFormat::Bmp, true},
                 {2022, TImageFormat::Jpeg, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.species);
        std::string bytes = DrawFishPicture(c.species);
        if (c.wrapped) {
            ASSERT_EQ(bytes.substr(0, 2), std::string("\x15\x1C", 2));
            const std::size_t bm = bytes.find("BM");
            // When the marker is missing, find returns npos, the largest value, so this check
            // fails as well and stops the test before substr could throw.
            ASSERT_LT(bm, 512u);
            bytes = bytes.substr(bm);
        }
        const TDecodedImage img = DecodeImage(bytes);
        EXPECT_EQ(img.Format, c.format);
        // The size is the same for each of the formats tried.
        EXPECT_EQ(img.Image.Width, 96);
        EXPECT_EQ(img.Image.Height, 48);
    }
    // Drawing is repeatable: one species number gives the same bytes each time, while another
    // number gives a different picture.
    EXPECT_EQ(DrawFishPicture(2005), DrawFishPicture(2005));
    EXPECT_NE(DrawFishPicture(2005), DrawFishPicture(2006));
}

TEST(DemoDatabaseTest, AFailedBuildLeavesNoFile) {
    ScratchFolder dir;
    // The script cannot be found, so the build fails. An empty folder afterwards rules out a
    // half-built file as well as one under the final name.
    EXPECT_THROW(CreateDatabaseIfAbsent(dir.File("x.db"), "NO_SUCH_SCRIPT_RESOURCE"), Exception);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A file counts as complete only when it has the tables that the script creates. Readable files
// that lack some or all of them are therefore replaced, just like an unreadable one.
TEST(DemoDatabaseTest, AFileWithoutTheScriptsTablesIsBuiltAgain) {
    // What a killed start, a bad copy or a stray file can leave under the name.
    struct Case {
        const char* what;
        std::string sql;      // run on a new file, or
        std::string content;  // written as the file
    } cases[] = {
        {"an empty file", "", ""},
        {"a database without tables", "pragma user_version = 1;", ""},
        {"another database", "create table other(x); insert into other values (1);", ""},
        {"some of the tables", "create table biolife(x); create table parts(x);", ""},
        {"not a database", "", "this is no database, and long enough to be taken for a header: 0123456789abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        const std::string demos = dir.File("demos.db");
        // No SQL means the content is written as it is; for the first case that is a file of zero
        // bytes.
        if (c.sql.empty()) {
            dir.Write("demos.db", c.content);
        } else {
            // The helper returns the shell's error text, so an empty string means success.
            ASSERT_EQ(Sqlite3Create(demos, c.sql), "");
        }
        // A log beside the stray file must not be read as the new one's.
        dir.Write("demos.db-journal", "");
        EXPECT_TRUE(CreateDatabaseIfAbsent(demos, kDemosScript));
        EXPECT_FALSE(std::filesystem::exists(demos + "-journal"));
        EXPECT_EQ(Sqlite3(demos, "select count(*) from parts"), "30");
        // The foreign table is gone, which shows that the file was replaced and not merely
        // completed with the absent tables.
        EXPECT_EQ(Sqlite3(demos, "select count(*) from sqlite_master where name = 'other'"), "0");
        EXPECT_FALSE(CreateDatabaseIfAbsent(demos, kDemosScript));
    }
    // The table names come from the script's text. Keywords match in any case, "if not exists" is
    // skipped, and blanks or a line break may stand before the name. Quotes and brackets are
    // dropped and the name ends at a blank, so "b c" yields only b.
    EXPECT_EQ(ScriptTables("CREATE TABLE CARS (a);\ncreate table if not exists \"b c\"(x); CREATE  TABLE\n[d](y);"),
              (std::vector<std::string>{"CARS", "b", "d"}));
}

// A file held locked for longer than the check waits is only busy: it is
// neither taken for broken nor replaced, and the error names it.
TEST(DemoDatabaseTest, AFileInUseIsKeptWithItsRows) {
    ScratchFolder dir;
    const std::string demos = dir.File("demos.db");
    ASSERT_TRUE(CreateDatabaseIfAbsent(demos, kDemosScript));
    // An extra table with one row marks this file; a rebuilt one would not have it.
    ASSERT_EQ(Sqlite3Write(demos, "create table kept(x); insert into kept values ('a saved row');"), "");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(demos.c_str(), &holder), SQLITE_OK);
    // Closes the handle even when an assertion below leaves the test early.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(holder, sqlite3_close);
    // In write-ahead log mode an exclusive transaction alone still lets others read. Exclusive
    // locking mode is set first to keep readers out too, so that the check for the tables cannot
    // get in.
    ASSERT_EQ(sqlite3_exec(holder, "pragma locking_mode = exclusive; begin exclusive; create table held(x);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    try {
        CreateDatabaseIfAbsent(demos, kDemosScript);
        ADD_FAILURE() << "a busy file was taken";
    } catch (const EDatabaseBusy& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("\"demos.db\" is in use by another process")) << e.Message();
    }
    // Closing rolls back the open transaction and frees the lock, which the calls below need.
    closer.reset();
    // False means the file was found complete and left alone; the saved row is then read back to
    // prove it.
    EXPECT_FALSE(CreateDatabaseIfAbsent(demos, kDemosScript));
    EXPECT_EQ(Sqlite3(demos, "select x from kept"), "a saved row");
}

TEST(DemoDatabaseTest, BuildsLeftByAGoneProcessAreClearedOthersKept) {
    ScratchFolder dir;
    // A process id that is not running: one past the largest the system
    // hands out can never be one.
    std::ifstream maxFile("/proc/sys/kernel/pid_max");
    long pidMax = 0;
    maxFile >> pidMax;
    ASSERT_GT(pidMax, 0);
    const std::string gone = std::to_string(pidMax + 1);
    // The parent process serves as the running one, since it normally waits for this test to end.
    const std::string alive = std::to_string(::getppid());
    // Leftovers carry the database's name, the process id and a further number. The log files that
    // SQLite put beside them have to go too.
    const std::vector<std::string> stale = {"demos.db.tmp-" + gone + "-123", "demos.db.tmp-" + gone + "-123-journal",
                                            "demos.db.tmp-" + gone + "-9-wal"};
    // Each name fails one condition: its process still runs, it belongs to another database, its
    // process id is not a number, or its name merely begins like demos.db.
    const std::vector<std::string> kept = {"demos.db.tmp-" + alive + "-5", "cars.db.tmp-" + gone + "-1",
                                           "demos.db.tmp-x-1", "demos.dbx.tmp-" + gone + "-1"};
    for (const auto& name : stale) dir.Write(name, "half");
    for (const auto& name : kept) dir.Write(name, "half");
    // Clearing is part of an ordinary call, and it covers only the leftovers of the file named in
    // that call.
    EXPECT_TRUE(CreateDatabaseIfAbsent(dir.File("demos.db"), kDemosScript));
    for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    // A start that finds the file complete clears them as well.
    dir.Write(stale[0], "half");
    EXPECT_FALSE(CreateDatabaseIfAbsent(dir.File("demos.db"), kDemosScript));
    EXPECT_FALSE(std::filesystem::exists(dir.File(stale[0])));
}

TEST_F(DemoDataTest, TablesGrowOnlySoFarAndLongTextsAreCapped) {
    TADOConnection c;
    Connect(c);
    c.Open();
    // The cap counts growth from the rows the database was built with, so the starting count is
    // needed for the total below.
    const std::string base = Sqlite3(DemosFile(), "select count(*) from biolife");
    // The recursive query numbers from 1 to the cap, so a single statement adds exactly as many
    // rows as are allowed.
    const std::string rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(kMaxDemoRowGrowth) +
                             ") INSERT INTO biolife (\"Species Name\") SELECT 'Fish ' || i FROM n";
    // Execute returns the number of rows changed. The row that reaches the cap is still accepted;
    // the next one is refused.
    EXPECT_EQ(c.Execute(rows), kMaxDemoRowGrowth);
    try {
        c.Execute("INSERT INTO biolife (\"Species Name\") VALUES ('one more')");
        ADD_FAILURE() << "the insert past the cap went through";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("The table \"biolife\" of the demonstration data is full."))
            << e.Message();
    }
    EXPECT_EQ(Sqlite3(DemosFile(), "select count(*) from biolife"),
              std::to_string(std::stoll(base) + kMaxDemoRowGrowth));
    // The cap holds after the limits are set again (the next start).
    LimitDemoDatabase(DemosFile());
    // If setting the limits again counted from the present rows, there would be room for new ones
    // and this insert would pass.
    EXPECT_THROW(c.Execute("INSERT INTO biolife (\"Species Name\") VALUES ('one more')"), EDatabaseError);

    // A memo holds kMaxDemoMemoCharacters characters, no more.
    const std::string fits(static_cast<std::size_t>(kMaxDemoMemoCharacters), 'n');
    EXPECT_EQ(c.Execute("UPDATE biolife SET Notes = ?1 WHERE \"Species No\" = 2001", {Variant(fits)}), 1);
    EXPECT_THROW(c.Execute("UPDATE biolife SET Notes = ?1 WHERE \"Species No\" = 2001", {Variant(fits + "n")}),
                 EDatabaseError);
    // The refused update must leave the earlier text, which has exactly the greatest length, in
    // place.
    EXPECT_EQ(Sqlite3(DemosFile(), "select length(Notes) from biolife where [Species No] = 2001"),
              std::to_string(fits.size()));
}

// Descriptors this process holds open.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    // Reading the folder takes a descriptor itself and so adds the same amount to each count. Only
    // the difference between two calls means something.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(DemoDataTest, ManyOpenDataSetsShareAFewHandles) {
    // As many pages over one database as sessions showing it: each keeps
    // its connection and open query.
    constexpr int kPages = 200;
    const std::size_t before = OpenDescriptors();
    // Declared before the queries and so destroyed after them, because each query is given a plain
    // pointer to its connection. Growing the vector moves only the unique_ptr, not the object it
    // points to.
    std::vector<std::unique_ptr<TADOConnection>> connections;
    std::vector<std::unique_ptr<TADOQuery>> queries;
    for (int i = 0; i < kPages; ++i) {
        auto& c = connections.emplace_back(std::make_unique<TADOConnection>());
        Connect(*c);
        auto& q = queries.emplace_back(std::make_unique<TADOQuery>());
        q->SetConnection(c.get());
        q->SQL().SetText("SELECT CustNo, Company FROM customer ORDER BY CustNo");
        q->Open();
        // The connection must count as connected and the query must still have its current row,
        // although there are far fewer handles than pages.
        ASSERT_TRUE(c->Connected());
        ASSERT_EQ(q->FieldByName("Company").AsString(), "Coral Drift Divers");
    }
    EXPECT_LE(TADOConnection::OpenHandleCount(), TADOConnection::kIdleHandlesPerFile);
    // Allows two descriptors for each handle. The bound does not depend on kPages, so a handle for
    // each page would show up here.
    EXPECT_LE(OpenDescriptors(), before + 2 * TADOConnection::kIdleHandlesPerFile);

    // A write through one connection is read by the next open of another.
    EXPECT_EQ(connections[0]->Execute("UPDATE customer SET Company = 'Shared' WHERE CustNo = 1010"), 1);
    // The open query is closed and opened again because the new value is expected from a fresh
    // read, not from the rows it already shows.
    queries[1]->Close();
    queries[1]->Open();
    EXPECT_EQ(queries[1]->FieldByName("Company").AsString(), "Shared");

    // A transaction a connection began keeps its handle until it ends, and
    // nobody else sees it meanwhile (1200 is a customer no order refers to).
    connections[2]->Execute("BEGIN");
    EXPECT_EQ(connections[2]->Execute("DELETE FROM customer WHERE CustNo = 1200"), 1);
    // Reads from outside the program, where the uncommitted delete must not be visible.
    EXPECT_EQ(Sqlite3(DemosFile(), "SELECT count(*) FROM customer WHERE CustNo = 1200"), "1");
    queries[3]->Close();
    queries[3]->Open();
    // Had this query been given the handle with the open transaction, customer 1200 would already
    // be missing.
    EXPECT_TRUE(queries[3]->Locate("CustNo", Variant(1200)));
    connections[2]->Execute("ROLLBACK");
    EXPECT_EQ(Sqlite3(DemosFile(), "SELECT count(*) FROM customer WHERE CustNo = 1200"), "1");
    // One closed inside its transaction rolls it back.
    connections[4]->Execute("BEGIN");
    connections[4]->Execute("DELETE FROM customer WHERE CustNo = 1200");
    // Without the rollback, the handle could pass to another connection with the delete still
    // pending.
    connections[4]->Close();
    EXPECT_EQ(Sqlite3(DemosFile(), "SELECT count(*) FROM customer WHERE CustNo = 1200"), "1");
}

TEST(ConnectionTest, AFileReplacedUnderItsNameIsReadAnew) {
    ScratchFolder dir;
    const std::string file = dir.File("data.db"), next = dir.File("next.db");
    const auto make = [](const std::string& path, int value) {
        EXPECT_EQ(test::Sqlite3Create(path, "CREATE TABLE t (x); INSERT INTO t VALUES (" + std::to_string(value) + ")"),
                  "");
    };
    make(file, 1);
    TADOConnection conn;
    conn.SetConnectionString("Data Source=" + file);
    TADOQuery q;
    q.SetConnection(&conn);
    q.SQL().SetText("SELECT x FROM t");
    q.Open();
    EXPECT_EQ(q.FieldByName("x").AsString(), "1");
    // Closes only the query; the connection stays open while its file is exchanged.
    q.Close();
    make(next, 2);
    // Renaming puts another file under the same name, while a handle opened earlier would go on
    // reading the old one and return 1. The reopen must therefore notice that the file has
    // changed.
    std::filesystem::rename(next, file);
    q.Open();
    EXPECT_EQ(q.FieldByName("x").AsString(), "2");
}

// A blank or a T may separate date and time, and the time, its seconds and their fraction may be
// left out. Impossible dates such as 29 February 2023, hours past 23, trailing characters and
// empty text are refused.
TEST(StoredValueTest, DatesConvertBetweenStorageAndTheSessionsFormat) {
    struct Case {
        const char* text;
        bool ok;
        int y, mo, d, h, mi, s;
    } cases[] = {{"2024-02-29 13:45:07", true, 2024, 2, 29, 13, 45, 7},
                 {"2024-02-29", true, 2024, 2, 29, 0, 0, 0},
                 {"2024-02-29T08:05", true, 2024, 2, 29, 8, 5, 0},
                 {"1999-12-31 23:59:59.250", true, 1999, 12, 31, 23, 59, 59},
                 {"2023-02-29", false, 0, 0, 0, 0, 0, 0},
                 {"2024-13-01", false, 0, 0, 0, 0, 0, 0},
                 {"2024-01-01 25:00:00", false, 0, 0, 0, 0, 0, 0},
                 {"2024-01-01 10:00:00x", false, 0, 0, 0, 0, 0, 0},
                 {"", false, 0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime v = 0;
        ASSERT_EQ(TryStorageToDateTime(c.text, v), c.ok);
        if (!c.ok) continue;
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(v, y, mo, d, h, mi, s, ms);
        // The milliseconds are decoded but not compared; the case with a fraction checks that .250
        // does not round 23:59:59 up into the next day.
        EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{c.y, c.mo, c.d, c.h, c.mi, c.s}));
    }
    const TDateTime t = EncodeDateTime(2024, 2, 29, 13, 45, 7, 0);
    // The field type decides which parts are written: both, the date alone or the time alone.
    EXPECT_EQ(DateTimeToStorage(t, ftDateTime), "2024-02-29 13:45:07");
    EXPECT_EQ(DateTimeToStorage(t, ftDate), "2024-02-29");
    EXPECT_EQ(DateTimeToStorage(t, ftTime), "13:45:07");
}

TEST_F(DemoDataTest, FieldTextsFollowTheCurrentFormatSettings) {
    TADOConnection conn;
    Connect(conn);
    TADOQuery q;
    q.SetConnection(&conn);
    q.SQL().SetText("select * from orders order by OrderNo");
    q.Open();
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.ShortDateFormat = "yyyy/mm/dd";
    const double total = q.FieldByName("ItemsTotal").AsFloat();
    // The stored text of the same first row, read without the field's formatting, gives the
    // expected date independently of the code under test.
    const std::string sale = Sqlite3(DemosFile(), "select SaleDate from orders order by OrderNo limit 1");
    {
        // Makes these settings current until the end of the block; the checks after it run under
        // the former ones.
        ScopedFormatSettings scope(fs);
        EXPECT_EQ(q.FieldByName("ItemsTotal").AsString(), FloatToStr(total, fs));
        EXPECT_THAT(q.FieldByName("ItemsTotal").AsString(), ::testing::HasSubstr(","));
        // Takes year, month and day from their fixed places in the stored text, so 2024-02-29 is
        // expected as 2024/02/29.
        EXPECT_EQ(q.FieldByName("SaleDate").AsString(),
                  sale.substr(0, 4) + "/" + sale.substr(5, 2) + "/" + sale.substr(8, 2));
        q.Edit();
        // Input is read with the same settings as output is written, so the comma is the decimal
        // separator and the text means 12.5.
        q.FieldByName("Freight").SetAsString("12,5");
        EXPECT_DOUBLE_EQ(q.FieldByName("Freight").AsFloat(), 12.5);
        q.FieldByName("ShipDate").SetAsString("2025/03/04");
        q.Post();
    }
    // What is stored does not follow the session's settings: the number has a point, and the date
    // is in storage form with midnight added.
    EXPECT_EQ(Sqlite3(DemosFile(), "select Freight, ShipDate from orders order by OrderNo limit 1"),
              "12.5|2025-03-04 00:00:00");
    // Under the restored settings, the text a field gives must convert back to the same date.
    EXPECT_EQ(q.FieldByName("SaleDate").AsDateTime(), StrToDateTime(q.FieldByName("SaleDate").AsString()));
    // A variant keeps the stored type, and a null stays null instead of turning into empty text.
    EXPECT_EQ(q.FieldByName("EmpNo").AsVariant().VarType(), TVarType::Integer);
    EXPECT_TRUE(q.FieldByName("ShipToAddr2").AsVariant().IsNull());
}

}  // namespace
}  // namespace qor
