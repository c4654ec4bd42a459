#pragma once
// Shared pieces of the data-layer tests: a scratch folder with fresh copies
// of the demonstration databases, and SQLite's own library, apart from the
// data layer, as the outside reader of what the data sets wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/data/ADODB.h"
#include "platform/data/DemoDatabases.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor::test {

// Runs the statements of `sql` on its own connection to `file` and returns
// what the sqlite3 shell prints for them: list mode, "|" between columns,
// NULL as nothing, lines joined by "\n", no trailing line end; an error
// as "Error: " and SQLite's message. A shell per statement cost the tests
// that read after every step more than their own work.
inline std::string SqliteRun(const std::string& file, const std::string& sql, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string error = "Error: " + std::string(db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return error;
    }
    std::string out;
    const char* next = sql.c_str();
    while (next && *next) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, next, -1, &stmt, &next) != SQLITE_OK) {
            out += (out.empty() ? "" : "\n") + std::string("Error: ") + sqlite3_errmsg(db);
            break;
        }
        if (!stmt) continue;  // a comment or blank after the last statement
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!out.empty()) out += '\n';
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c) out += '|';
                const auto* text = sqlite3_column_text(stmt, c);
                if (text) out.append(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, c));
            }
        }
        if (rc != SQLITE_DONE) out += (out.empty() ? "" : "\n") + std::string("Error: ") + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) break;
    }
    sqlite3_close(db);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// What the sqlite3 shell prints for a statement, the file opened read-only.
inline std::string Sqlite3(const std::string& file, const std::string& sql) {
    return SqliteRun(file, sql, SQLITE_OPEN_READONLY);
}

// Changes the file as the sqlite3 shell would (another connection than the
// data layer's).
inline std::string Sqlite3Write(const std::string& file, const std::string& sql) {
    return SqliteRun(file, sql, SQLITE_OPEN_READWRITE);
}

// As Sqlite3Write, making the file first when it is not there, as the shell
// does for a new name.
inline std::string Sqlite3Create(const std::string& file, const std::string& sql) {
    return SqliteRun(file, sql, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// A folder holding freshly built demonstration databases.
class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureDemoDatabases(dir.Path()); }
    std::string DemosFile() const { return dir.File("demos.db"); }
    std::string CarsFile() const { return dir.File("cars.db"); }
    // The connection string the pages use, with the program folder given.
    std::string ConnectionFor(const std::string& jetName) const {
        return "Provider=Any;Password=\"\";Persist Security Info=True;Data Source= " + dir.Path() + "/" + jetName;
    }
    void Connect(TADOConnection& c, const std::string& jetName = "demos.mdb") {
        c.SetConnectionString(ConnectionFor(jetName));
        c.SetLoginPrompt(false);
    }
    // The cars table in ID order, open through `s`, as the car pages show it.
    void OpenCars(TADOConnection& c, TADOQuery& q, TDataSource& s) {
        Connect(c, "cars.mdb");
        q.SetConnection(&c);
        q.SQL().SetText("select * from CARS order by ID");
        s.SetDataSet(&q);
        q.Open();
    }
    ScratchFolder dir;
};

}  // namespace qor::test
