// The grid's side of the exchange with an outside CSV reader and writer
// (tests/grid/check_csv_python.py): it runs this test with a folder holding
// files that Python's csv module wrote; each is loaded into a grid and saved
// again, for Python to read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "grid/CSV.h"

namespace qor {
namespace {

TEST(CSVExchange, LoadAndSaveWhatPythonWrote) {
    const char* dir = std::getenv("QOR_CSV_EXCHANGE_DIR");
    if (!dir) GTEST_SKIP() << "run by check_csv_python.py";
    const std::filesystem::path base(dir);
    struct Kind {
        const char* name;
        char delimiter;
    };
    const Kind kinds[] = {{"comma", ','}, {"semicolon", ';'}, {"tab", '\t'}, {"detected", '\0'}};
    int done = 0;
    for (const Kind& k : kinds) {
        const auto in = base / (std::string("python_") + k.name + ".csv");
        if (!std::filesystem::exists(in)) continue;
        TQorAdvWebGrid grid;
        grid.SetTotalRows(0);
        grid.SetDelimiter(k.delimiter);
        LoadFromCSV(grid, in.string());
        if (k.delimiter == '\0') grid.SetDelimiter(',');
        SaveToCSV(grid, (base / (std::string("echo_") + k.name + ".csv")).string(), false);
        SaveToCSV(grid, (base / (std::string("echo_") + k.name + "_utf16.csv")).string(), true);
        ++done;
    }
    EXPECT_GT(done, 0);
}

}  // namespace
}  // namespace qor
