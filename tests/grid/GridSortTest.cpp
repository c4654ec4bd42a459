// Sorting of the string-cell grid by every sort format, the sorted-index
// map, header clicks, and the grid's date texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grid/StringGrid.h"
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
        // Byte order around the first eight bytes: a prefix before its longer
        // texts, a zero byte, bytes above 127, texts that differ only later.
        {"alphabetic by bytes",
         sfAlphabetic,
         "",
         "",
         {"abcdefgh2", "abcdefgh", std::string("abc\0", 4), "\xC3\xA9t\xC3\xA9", "abcdefgh10", "abc", "", "abcdefg"},
         {"", "abc", std::string("abc\0", 4), "abcdefg", "abcdefgh", "abcdefgh10", "abcdefgh2", "\xC3\xA9t\xC3\xA9"}},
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
    f.grid.SetCellsAsText(0, 1, "a");  // typed by a user: shown as text
    f.Sort();
    EXPECT_EQ(f.Texts(), (Texts{"a", "b", "c"}));
    EXPECT_TRUE(f.grid.CellTyped(0, 0));
    EXPECT_FALSE(f.grid.CellTyped(0, 1));
    EXPECT_TRUE(f.grid.GetRowSelect(2));
    EXPECT_FALSE(f.grid.GetRowSelect(0));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(f.grid.GetDynEditText(1, r), "dyn-" + f.grid.Cells(0, r));
    EXPECT_EQ(f.grid.GetDynEditText(1, 3), "");  // nothing left for the scratch row
}

// Rows without an edit text of their own show the column's default: a row
// that takes a text and a row that gives its default away both come out right.
TEST(GridSort, DynamicEditTextsMoveToAndFromDefaultRows) {
    SortFixture f({"d", "c", "b", "a"});
    f.grid.Columns().Items(1)->SetColumnType(ctDynEdit);
    f.grid.SetDynEditText(1, 3, "dyn-a");
    f.grid.SetDynEditText(1, 1, "dyn-c");
    f.Sort();
    EXPECT_EQ(f.Texts(), (Texts{"a", "b", "c", "d"}));
    EXPECT_EQ(f.grid.GetDynEditText(1, 0), "dyn-a");
    EXPECT_EQ(f.grid.GetDynEditText(1, 1), "");
    EXPECT_EQ(f.grid.GetDynEditText(1, 2), "dyn-c");
    EXPECT_EQ(f.grid.GetDynEditText(1, 3), "");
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

// Rows of equal keys come out in the order the grid's quicksort has always
// given them (it is not stable): orders taken from the grid before the sort
// worked on keys, for small tables and as hashes of large ones.
TEST(GridSort, TiesKeepTheirOrder) {
    struct Case {
        const char* name;
        TQorSortFormat format;
        Texts input;
        const char* ascending;       // origins after an ascending sort
        const char* thenDescending;  // ... and a descending one after it
        const char* descending;      // origins after a descending sort alone
    } cases[] = {
        {"numbers",
         sfNumeric,
         {"3", "1", "2", "1", "3", "2", "1", "3", "2", "1"},
         "9,1,6,3,8,5,2,7,4,0",
         "0,4,7,2,8,5,3,6,1,9",
         "0,4,7,2,5,8,1,3,6,9"},
        {"texts",
         sfAlphabetic,
         {"b", "a", "b", "c", "a", "b", "a", "c", "a", "b"},
         "8,1,4,6,2,5,9,0,7,3",
         "3,7,0,9,2,5,6,4,1,8",
         "7,3,2,9,0,5,4,6,8,1"},
        {"dates, words and empty cells",
         sfDate,
         {"1/2/2010", "x", "", "1/2/2010", "y", "3/1/2010", "x", "", "1/2/2010", "3/1/2010"},
         "6,1,4,7,2,5,9,0,8,3",
         "3,8,0,9,5,2,7,4,1,6",
         "0,3,8,9,5,2,7,4,6,1"},
        {"all equal",
         sfAlphabetic,
         {"k", "k", "k", "k", "k", "k", "k"},
         "0,1,2,3,4,5,6",
         "0,1,2,3,4,5,6",
         "0,1,2,3,4,5,6"},
        {"numbers and words",
         sfNumeric,
         {"7", "seven", "0", "", "7.0", "x", "07", "-0"},
         "7,1,2,3,5,4,6,0",
         "0,6,4,3,5,2,1,7",
         "0,6,4,3,1,5,2,7"},
    };
    auto joined = [](const Texts& t) {
        std::string s;
        for (const std::string& x : t) s += (s.empty() ? "" : ",") + x;
        return s;
    };
    for (const Case& c : cases) {
        SortFixture f(c.input, c.format);
        f.Sort(sdAscending);
        EXPECT_EQ(joined(f.Origins()), c.ascending) << c.name;
        f.Sort(sdDescending);
        EXPECT_EQ(joined(f.Origins()), c.thenDescending) << c.name;
        SortFixture g(c.input, c.format);
        g.Sort(sdDescending);
        EXPECT_EQ(joined(g.Origins()), c.descending) << c.name;
    }

    // 3,000 rows of 40 keys each way (dates: a seventh of them no date).
    auto hash = [](const Texts& t) {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::string& x : t)
            for (const char ch : x + ",") h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
        return h;
    };
    const struct {
        TQorSortFormat format;
        std::uint64_t ascending, thenDescending;
    } large[] = {
        {sfNumeric, 16916446524903802017ull, 9355819743305500775ull},
        {sfAlphabetic, 15896792078580442975ull, 623044868562275657ull},
        {sfDate, 13568321564831346515ull, 6161095371018584501ull},
    };
    for (const auto& l : large) {
        std::mt19937 rng(11);
        Texts input;
        for (int i = 0; i < 3000; ++i) {
            const int v = static_cast<int>(rng() % 40);
            input.push_back(l.format != sfDate ? std::to_string(v)
                            : v % 7 == 0       ? "none"
                                         : std::to_string(1 + v % 28) + "/" + std::to_string(1 + v % 3) + "/2011");
        }
        SortFixture f(input, l.format);
        f.Sort(sdAscending);
        EXPECT_EQ(hash(f.Origins()), l.ascending) << l.format;
        f.Sort(sdDescending);
        EXPECT_EQ(hash(f.Origins()), l.thenDescending) << l.format;
    }
}

// Orders taken from the grid before its sort walked large parts by blocks:
// 20,000 rows of few and many distinct keys, texts that share their first
// eight bytes, numbers among words, dates among words and empty cells.
TEST(GridSort, LargeMixedInputsKeepTheirOrder) {
    auto hash = [](const Texts& t) {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::string& x : t)
            for (const char ch : x + ",") h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
        return h;
    };
    const struct {
        const char* name;
        TQorSortFormat format;
        unsigned distinct;
        std::uint64_t ascending, thenDescending, descending;
    } cases[] = {
        {"texts, many equal", sfAlphabetic, 300, 9847831415463729853ull, 10859826024028108991ull,
         9036816973590087895ull},
        {"texts, mostly distinct", sfAlphabetic, 1000000, 15060023111922815057ull, 8955925563578032435ull,
         3308254137744050823ull},
        {"numbers among words", sfNumeric, 5000, 18330724759284951813ull, 12015272686892619719ull,
         4984839747818416291ull},
        {"dates among words", sfDate, 700, 7288135798983268965ull, 4082122354139344385ull, 8591126990689216931ull},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(23);
        Texts input;
        for (int i = 0; i < 20000; ++i) {
            const unsigned v = rng() % c.distinct;
            switch (c.format) {
                case sfAlphabetic:
                    // Every third text is long, sharing a prefix longer than a key's head.
                    input.push_back(v % 3 == 0 ? "warehouse north " + std::to_string(v) : std::to_string(v));
                    break;
                case sfNumeric:
                    input.push_back(v % 11 == 0 ? "n/a" : v % 13 == 0 ? "" : std::to_string(v / 7.0));
                    break;
                default:
                    input.push_back(v % 9 == 0    ? "soon"
                                    : v % 10 == 0 ? ""
                                                  : std::to_string(1 + v % 28) + "/" + std::to_string(1 + v % 12) +
                                                        "/" + std::to_string(2000 + v % 20));
            }
        }
        SortFixture f(input, c.format);
        f.Sort(sdAscending);
        const std::uint64_t ascending = hash(f.Origins());
        f.Sort(sdDescending);
        const std::uint64_t thenDescending = hash(f.Origins());
        SortFixture g(input, c.format);
        g.Sort(sdDescending);
        const std::uint64_t descending = hash(g.Origins());
        EXPECT_EQ(ascending, c.ascending) << c.name;
        EXPECT_EQ(thenDescending, c.thenDescending) << c.name;
        EXPECT_EQ(descending, c.descending) << c.name;
    }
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

// A page whose own header handler sorts on the clicked column (as the sort
// page does): the grid's direction rule reads the column the click found, so
// the first click sorts as InitSortDir says and the second turns it.
TEST(GridSort, HeaderClickAfterThePagesOwnSort) {
    SortFixture f({"b", "a", "c"});
    f.grid.SortSettings().SetShow(true);
    f.grid.SortSettings().SetColumn(-1);
    f.grid.OnColumnHeaderClick = [](TQorCustomWebGrid& g, int c) {
        auto& grid = static_cast<TQorAdvWebGrid&>(g);
        grid.SortSettings().SetColumn(c);
        grid.QSort();
    };
    f.grid.ColumnHeaderClick(0);
    EXPECT_EQ(f.grid.SortSettings().Direction(), sdAscending);
    EXPECT_EQ(f.Origins(), (Texts{"1", "0", "2"}));
    f.grid.ColumnHeaderClick(0);
    EXPECT_EQ(f.grid.SortSettings().Direction(), sdDescending);
    EXPECT_EQ(f.Origins(), (Texts{"2", "0", "1"}));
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
