// Sorting of the string-cell grid by every sort format, the sorted-index
// map, header clicks, and the grid's date texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "grid/IWAdvWebGrid.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace qor {
namespace {

// One sort column holding the given texts; column 1 keeps each row's
// original index so the tests can see that whole rows moved.
struct SortFixture {
    TQorAdvWebGrid grid;
    explicit SortFixture(const std::vector<std::string>& texts, TQorSortFormat format = sfAlphabetic) {
        grid.Columns().Add()->SetSortFormat(format);
        grid.Columns().Add();
        grid.SetTotalRows(static_cast<int>(texts.size()));
        grid.SetRowCount(static_cast<int>(texts.size()));
        for (size_t r = 0; r < texts.size(); ++r) {
            grid.SetCells(0, static_cast<int>(r), texts[r]);
            grid.SetCells(1, static_cast<int>(r), std::to_string(r));
        }
    }
    TQorAdvWebGridColumn& Col() { return *grid.Columns().Items(0); }
    void Sort(TSortDirection dir = sdAscending) {
        grid.SortSettings().SetColumn(0);
        grid.SortSettings().SetDirection(dir);
        grid.QSort();
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int r = 0; r < grid.TotalRows(); ++r) out.push_back(grid.Cells(0, r));
        return out;
    }
    std::vector<std::string> Origins() {
        std::vector<std::string> out;
        for (int r = 0; r < grid.TotalRows(); ++r) out.push_back(grid.Cells(1, r));
        return out;
    }
};

using Texts = std::vector<std::string>;

TEST(GridSort, AlphabeticWithIndexMapOverRepeatedSorts) {
    SortFixture f({"b", "a", "c"});
    f.Sort(sdAscending);
    EXPECT_EQ(f.Texts(), (Texts{"a", "b", "c"}));
    EXPECT_EQ(f.grid.SortedIndexes(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(f.Origins(), (Texts{"1", "0", "2"}));
    f.Sort(sdDescending);
    EXPECT_EQ(f.Texts(), (Texts{"c", "b", "a"}));
    EXPECT_EQ(f.grid.SortedIndexes(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(f.grid.SortedToRowIndex(0), 2);
    EXPECT_EQ(f.grid.SortedToRowIndex(7), 7);
    EXPECT_EQ(f.grid.RowToSortedIndex(1), 2);
    EXPECT_EQ(f.grid.RowToSortedIndex(9), -1);
    // The scratch row is gone and the first row is active.
    EXPECT_EQ(f.grid.TotalRows(), 3);
    EXPECT_EQ(f.grid.ActiveRow(), 0);
    // A row count change starts the map afresh.
    f.grid.SetTotalRows(4);
    f.grid.SetCells(0, 3, "0");
    f.Sort(sdAscending);
    EXPECT_EQ(f.grid.SortedIndexes(), (std::vector<int>{3, 2, 1, 0}));
    f.grid.InitSortedIndexes();
    EXPECT_TRUE(f.grid.SortedIndexes().empty());
}

TEST(GridSort, EveryFormatOrdersItsTexts) {
    struct Case {
        const char* name;
        TQorSortFormat format;
        std::string prefix, suffix;
        Texts input, ascending;
    } cases[] = {
        {"alphabetic orders 10 before 9", sfAlphabetic, "", "", {"9", "10", "1"}, {"1", "10", "9"}},
        {"numeric orders 10 after 9", sfNumeric, "", "", {"9", "10", "1"}, {"1", "9", "10"}},
        {"numeric mixed and empty", sfNumeric, "", "", {"2.5e1", "-3", "7x", "12"}, {"-3", "7x", "12", "2.5e1"}},
        {"numeric with prefix", sfNumeric, "$", "", {"$40", "$5", "$100"}, {"$5", "$40", "$100"}},
        {"numeric with suffix", sfNumeric, "", " kg", {"40 kg", "5 kg", "100 kg"}, {"5 kg", "40 kg", "100 kg"}},
        {"financial", sfFinancial, "", "", {"1,234.50", "999.99", "12,000"}, {"999.99", "1,234.50", "12,000"}},
        {"date with empty first",
         sfDate,
         "",
         "",
         {"3/4/2012", "", "1/5/2011", "30/12/2011"},
         {"", "1/5/2011", "30/12/2011", "3/4/2012"}},
    };
    for (const Case& c : cases) {
        SortFixture f(c.input, c.format);
        f.Col().SetSortPrefix(c.prefix);
        f.Col().SetSortSuffix(c.suffix);
        f.Sort(sdAscending);
        EXPECT_EQ(f.Texts(), c.ascending) << c.name;
        f.Sort(sdDescending);
        Texts descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(f.Texts(), descending) << c.name;
    }
}

TEST(GridSort, EmptyAndNonNumericCellsCountAsZero) {
    SortFixture f({"5", "", "abc", "-1"}, sfNumeric);
    f.Sort();
    Texts t = f.Texts();
    EXPECT_EQ(t.front(), "-1");
    EXPECT_EQ(t.back(), "5");
    EXPECT_TRUE((t[1] == "" && t[2] == "abc") || (t[1] == "abc" && t[2] == ""));
}

TEST(GridSort, FinancialUsesTheSessionsSeparators) {
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    ScopedFormatSettings scope(fs);
    SortFixture f({"1.234,5", "999,99", "2,5"}, sfFinancial);
    f.Sort();
    EXPECT_EQ(f.Texts(), (Texts{"2,5", "999,99", "1.234,5"}));
}

TEST(GridSort, TextsThatAreNoDatesSortBeforeEveryDateInTextOrder) {
    // Impossible days and words sort whole, in both directions: a sort
    // never stops half done.
    SortFixture f({"1/7/2012", "no date", "1/6/2012", "1/1/year", "31/2/2020", "", "hello"}, sfDate);
    f.Sort();
    const Texts ascending{"1/1/year", "31/2/2020", "hello", "no date", "", "1/6/2012", "1/7/2012"};
    EXPECT_EQ(f.Texts(), ascending);
    f.Sort(sdDescending);
    EXPECT_EQ(f.Texts(), Texts(ascending.rbegin(), ascending.rend()));
}

TEST(GridSort, UsDateFormat) {
    SortFixture f({"3/4/2012", "4/3/2012"}, sfDate);
    f.grid.SetDateFormat(gdUS);
    f.Sort();
    EXPECT_EQ(f.Texts(), (Texts{"3/4/2012", "4/3/2012"}));  // 4 March before 3 April
    f.grid.SetDateFormat(gdEU);
    f.Sort();
    EXPECT_EQ(f.Texts(), (Texts{"4/3/2012", "3/4/2012"}));
}

TEST(GridSort, CustomCompareGetsTextsWithoutPrefix) {
    SortFixture f({"#ccc", "#a", "#bb"}, sfCustom);
    f.Col().SetSortPrefix("#");
    f.grid.OnCustomCompare = [](TQorCustomWebGrid&, int col, int, int, const std::string& a, const std::string& b,
                                int& result) {
        EXPECT_EQ(col, 0);
        EXPECT_NE(a.front(), '#');
        result = a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    };
    f.Sort();
    EXPECT_EQ(f.Texts(), (Texts{"#a", "#bb", "#ccc"}));
    f.grid.OnCustomCompare = nullptr;  // every pair compares equal: nothing moves
    f.Sort(sdDescending);
    EXPECT_EQ(f.Texts(), (Texts{"#a", "#bb", "#ccc"}));
}

TEST(GridSort, AComparisonThatRaisesLeavesTheRowsAsTheyWere) {
    // The handler raises at its n-th call, after some rows have moved.
    for (int failAt : {1, 4, 9}) {
        const Texts input{"e", "b", "d", "a", "c"};
        SortFixture f(input, sfCustom);
        f.grid.Columns().Items(1)->SetColumnType(ctDynEdit);
        f.grid.SetMouseSelect(msRowCheck);
        f.grid.SetRowSelect(0, true);
        for (int r = 0; r < 5; ++r) f.grid.SetDynEditText(1, r, "d" + input[static_cast<size_t>(r)]);
        int calls = 0;
        f.grid.OnCustomCompare = [&](TQorCustomWebGrid&, int, int, int, const std::string& a, const std::string& b,
                                     int& result) {
            if (++calls == failAt) throw Exception("compare failed");
            result = a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
        };
        EXPECT_THROW(f.Sort(), Exception) << failAt;
        EXPECT_EQ(f.Texts(), input) << failAt;
        EXPECT_EQ(f.grid.TotalRows(), 5) << failAt;
        EXPECT_EQ(f.grid.DynEdits().size(), 5u) << failAt;
        for (int r = 0; r < 5; ++r) EXPECT_EQ(f.grid.GetDynEditText(1, r), "d" + input[static_cast<size_t>(r)]);
        EXPECT_EQ(f.grid.GetDynEditText(1, 5), "") << failAt;
        EXPECT_TRUE(f.grid.GetRowSelect(0)) << failAt;
        EXPECT_FALSE(f.grid.GetRowSelect(3)) << failAt;
        // The grid is usable afterwards.
        f.grid.SetCells(0, 2, "fine");
        EXPECT_EQ(f.grid.Cells(0, 2), "fine");
    }
}

TEST(GridSort, RowStateTravelsWithTheRows) {
    SortFixture f({"c", "a", "b"});
    f.grid.Columns().Items(1)->SetColumnType(ctDynEdit);
    f.grid.SetMouseSelect(msRowCheck);
    f.grid.SetRowSelect(0, true);  // the "c" row
    for (int r = 0; r < 3; ++r) f.grid.SetDynEditText(1, r, "dyn-" + f.grid.Cells(0, r));
    f.Sort();
    EXPECT_EQ(f.Texts(), (Texts{"a", "b", "c"}));
    EXPECT_TRUE(f.grid.GetRowSelect(2));
    EXPECT_FALSE(f.grid.GetRowSelect(0));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(f.grid.GetDynEditText(1, r), "dyn-" + f.grid.Cells(0, r));
    EXPECT_EQ(f.grid.GetDynEditText(1, 3), "");  // nothing left for the scratch row
}

TEST(GridSort, DynamicEditColumnSortsByItsEditTexts) {
    SortFixture f({"x", "y", "z"});
    f.Col().SetColumnType(ctDynEdit);
    f.Col().SetSortFormat(sfNumeric);
    f.grid.SetDynEditText(0, 0, "30");
    f.grid.SetDynEditText(0, 1, "10");
    f.grid.SetDynEditText(0, 2, "20");
    f.Sort();
    EXPECT_EQ(f.Origins(), (Texts{"1", "2", "0"}));
    EXPECT_EQ(f.grid.GetDynEditText(0, 0), "10");
}

TEST(GridSort, LargeInputsSortCorrectly) {
    std::mt19937 rng(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) texts.push_back(std::to_string(rng() % 500));
    SortFixture f(texts, sfNumeric);
    f.Sort(sdDescending);
    Texts t = f.Texts();
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) > std::stoi(b); }));
    // Every row is still there.
    Texts origins = f.Origins();
    std::sort(origins.begin(), origins.end());
    EXPECT_EQ(std::unique(origins.begin(), origins.end()), origins.end());
}

TEST(GridSort, FewerThanTwoRowsDoNothing) {
    SortFixture f({"only"});
    f.grid.SetActiveRow(0);
    f.Sort();
    EXPECT_EQ(f.grid.TotalRows(), 1);
    EXPECT_TRUE(f.grid.SortedIndexes().empty());
}

TEST(GridSort, HeaderClick) {
    SortFixture f({"b", "a", "c"});
    f.grid.Columns().Items(1)->SetSortFormat(sfNumeric);
    f.grid.SortSettings().SetShow(true);
    f.grid.SortSettings().SetInitSortDir(sdDescending);

    f.grid.ColumnHeaderClick(1);  // another column: starts with InitSortDir
    EXPECT_EQ(f.grid.SortSettings().Column(), 1);
    EXPECT_EQ(f.grid.SortSettings().Direction(), sdDescending);
    EXPECT_EQ(f.Origins(), (Texts{"2", "1", "0"}));
    f.grid.ColumnHeaderClick(1);  // the same column: toggles
    EXPECT_EQ(f.grid.SortSettings().Direction(), sdAscending);
    EXPECT_EQ(f.Origins(), (Texts{"0", "1", "2"}));

    f.grid.Edit();  // no sorting while a row is edited
    f.grid.ColumnHeaderClick(0);
    EXPECT_EQ(f.grid.SortSettings().Column(), 1);
    f.grid.Cancel();

    f.grid.SortSettings().SetShow(false);
    f.grid.ColumnHeaderClick(0);
    EXPECT_EQ(f.Origins(), (Texts{"0", "1", "2"}));

    // A column number from outside is checked before it reaches the settings.
    f.grid.SortSettings().SetShow(true);
    EXPECT_THROW(f.grid.ColumnHeaderClick(7), Exception);
    EXPECT_EQ(f.grid.SortSettings().Column(), 1);
}

// ---- Date texts ------------------------------------------------------------------

TEST(GridDates, CellTextToDateAndBack) {
    TQorAdvWebGrid grid;
    SetClock([] { return EncodeDateTime(2020, 2, 29, 13, 30, 0, 0); });
    struct Case {
        TQorGridDateFormat format;
        char sep;
        const char* text;
        TDateTime expected;
    } cases[] = {
        {gdEU, '/', "3/4/2012", EncodeDate(2012, 4, 3)},
        {gdUS, '/', "3/4/2012", EncodeDate(2012, 3, 4)},
        {gdEU, '-', "25-12-1999", EncodeDate(1999, 12, 25)},
        {gdEU, '/', "3/4", EncodeDateTime(2020, 2, 29, 13, 30, 0, 0)},      // one separator: now
        {gdEU, '/', "3/4/abc", EncodeDateTime(2020, 2, 29, 13, 30, 0, 0)},  // year not a number: now
        {gdEU, '/', "nothing", EncodeDateTime(2020, 2, 29, 13, 30, 0, 0)},
    };
    for (const Case& c : cases) {
        grid.SetDateFormat(c.format);
        grid.SetDateSeparator(c.sep);
        EXPECT_DOUBLE_EQ(grid.CellTextToDate(c.text), c.expected) << c.text;
    }
    ResetClock();

    grid.SetDateFormat(gdEU);
    grid.SetDateSeparator('/');
    EXPECT_EQ(grid.DateToCellText(EncodeDate(2012, 4, 3)), "3/4/2012");
    grid.SetDateFormat(gdUS);
    EXPECT_EQ(grid.DateToCellText(EncodeDate(2012, 4, 3)), "4/3/2012");
}

TEST(GridDates, ImpossibleDayAndMonthRaise) {
    TQorAdvWebGrid grid;
    for (const char* text : {"31/4/2012", "0/1/2012", "x/y/2012", "1/13/2012"})
        EXPECT_THROW(grid.CellTextToDate(text), EConvertError) << text;
}

}  // namespace
}  // namespace qor
