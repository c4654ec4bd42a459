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

namespace qor::test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-data-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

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
    ScratchFolder dir;
};

}  // namespace qor::test
