#pragma once
// Shared pieces of the data-layer tests: a scratch folder with fresh copies
// of the demonstration databases, and the sqlite3 command-line shell as the
// outside reader of what the data sets wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/data/ADODB.h"
#include "platform/data/DemoDatabases.h"
#include "tests/testenv/Command.h"
#include "tests/testenv/Scratch.h"

namespace qor::test {

// What the sqlite3 shell prints for a statement (list mode, "|" between
// columns, lines joined by "\n", no trailing line end).
inline std::string Sqlite3(const std::string& file, const std::string& sql) {
    std::string cmd = "sqlite3 -batch -readonly '" + file + "' \"" + sql + "\" 2>&1";
    std::string out = RunCommand(cmd);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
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
