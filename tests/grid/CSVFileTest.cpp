// Loading and saving the string-cell grid as delimited text: files and
// streams, growth of rows and columns, encodings, and refused files that
// leave the grid as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "grid/CSV.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Runs the grid's CSV loaders and savers against real files in a scratch folder and against memory
// streams, then compares cells, raw bytes or exceptions. A typical test fills a grid from a Table
// with Fill, saves it, loads the result into a second grid and turns that back into a Table with
// CellsOf. Loading tests write their bytes by hand with Write, and saving tests look at the exact
// bytes with Read. The fixture holds the scratch folder that the tests get their paths from, while
// the grids are local to each test.
class CSVFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return scratch_.File(name); }
    std::string Write(const std::string& name, const std::string& bytes) const { return scratch_.Write(name, bytes); }
    std::string Read(const std::string& name) const { return scratch_.Read(name); }

    test::ScratchFolder scratch_{"qor-csv"};
    // Bound to what scratch_.Dir() returns, so scratch_ has to stay declared above it: members are
    // initialised in the order of their declaration.
    const fs::path& dir_ = scratch_.Dir();
};

using Table = std::vector<std::vector<std::string>>;

// Gives each row as many entries as the grid has columns, so comparing the result with a Table
// checks the row and column counts along with the texts.
Table CellsOf(TQorCustomAdvWebGrid& g) {
    Table t;
    for (int r = 0; r < g.TotalRows(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < g.Columns().Count(); ++c) row.push_back(g.Cells(c, r));
        t.push_back(row);
    }
    return t;
}

// Widens the grid to the longest row of the table but never removes a column, while the row count
// is set exactly. Cells beyond the end of a shorter row are not written.
void Fill(TQorCustomAdvWebGrid& g, const Table& t) {
    size_t cols = 0;
    for (const auto& row : t) cols = std::max(cols, row.size());
    while (static_cast<size_t>(g.Columns().Count()) < cols) g.Columns().Add();
    g.SetTotalRows(static_cast<int>(t.size()));
    for (size_t r = 0; r < t.size(); ++r)
        for (size_t c = 0; c < t[r].size(); ++c) g.SetCells(static_cast<int>(c), static_cast<int>(r), t[r][c]);
}

// Cells that need quoting, line breaks of every kind, quotes and text
// beyond ASCII.
const Table kAwkward = {
    {"plain", "with, comma", "semi;colon", "say \"hi\""},
    {"", "\"\"", "l1\r\nl2", "l1\nl2\rl3"},
    {" lead and trail ", "</script><b>", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x97"},
    {"#|@*-+&", "\t", "\"", "last"},
};

TEST_F(CSVFile, LoadAddsColumnsAndSetsRows) {
    TQorAdvWebGrid g;  // 10 rows, no columns
    LoadFromCSV(g, Write("a.csv", "Make;Model;Year\r\nAudi;A4;2001\r\nFiat;Panda;1999\r\n"));
    // The ten rows the grid starts with shrink to the three lines of the file. The heading line is
    // loaded as an ordinary row 0.
    EXPECT_EQ(g.TotalRows(), 3);
    EXPECT_EQ(g.Columns().Count(), 3);
    EXPECT_EQ(CellsOf(g), (Table{{"Make", "Model", "Year"}, {"Audi", "A4", "2001"}, {"Fiat", "Panda", "1999"}}));
    // Detected for this load only.
    EXPECT_EQ(g.Delimiter(), '\0');
    EXPECT_TRUE(g.Invalidated());
}

TEST_F(CSVFile, SetDelimiterIsUsedAsItStands) {
    TQorAdvWebGrid g;
    g.SetDelimiter(';');
    // The comma is a delimiter candidate too, so the first cell keeps its comma only because the
    // set semicolon is used without detection.
    LoadFromCSV(g, Write("a.csv", "a,b;c\r\n"));
    EXPECT_EQ(CellsOf(g), (Table{{"a,b", "c"}}));
    EXPECT_EQ(g.Delimiter(), ';');
}

TEST_F(CSVFile, ManyLinesGrowToTheExactCount) {
    std::string text;
    for (int i = 0; i < 2500; ++i) text += std::to_string(i) + ",x\r\n";
    TQorAdvWebGrid g;
    LoadFromCSV(g, Write("big.csv", text));
    EXPECT_EQ(g.TotalRows(), 2500);
    // The last index is read as well as the count, so a load that reached 2500 rows but left the
    // last ones unfilled would fail here.
    EXPECT_EQ(g.Cells(0, 2499), "2499");
}

TEST_F(CSVFile, InsertAppendsAfterTheRows) {
    TQorAdvWebGrid g;
    Fill(g, {{"r0"}, {"r1"}, {"r2"}, {"r3"}, {"r4"}});
    InsertFromCSV(g, Write("i.csv", "a,1\nb,2\nc,3\n"));
    // Five rows plus three lines make eight, with the new ones at rows 5 to 7. The grid had a
    // single column, so the second field of the lines also makes the insert add a column.
    EXPECT_EQ(g.TotalRows(), 8);
    EXPECT_EQ(g.Cells(0, 4), "r4");
    EXPECT_EQ(g.Cells(0, 5), "a");
    EXPECT_EQ(g.Cells(1, 7), "3");
}

TEST_F(CSVFile, RowsTheLineDoesNotReachKeepTheirText) {
    TQorAdvWebGrid g;
    Fill(g, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}, {"j", "k", "l"}});
    // The first line holds two commas and the second none, so the delimiter has to be found
    // although the counts of the two lines differ.
    LoadFromCSV(g, Write("s.csv", "1,2,3\r\n\r\n4\r\n"));
    // Three lines: the fourth row goes, the empty line keeps row 1, the short
    // line keeps columns 1 and 2 of row 2.
    EXPECT_EQ(CellsOf(g), (Table{{"1", "2", "3"}, {"d", "e", "f"}, {"4", "h", "i"}}));
}

TEST_F(CSVFile, RefusedFilesLeaveTheGridAsItWas) {
    TQorAdvWebGrid g;
    const Table before = {{"keep", "me"}, {"as", "is"}};
    Fill(g, before);
    g.SetRowCount(1);
    // The page belongs to the state that a refused load must not touch. It is read back after all
    // the failures below.
    g.SetPage(1);

    EXPECT_THROW(LoadFromCSV(g, Path("missing.csv")), EFOpenError);
    EXPECT_THROW(InsertFromCSV(g, dir_.string()), EFileStreamError);  // a folder, not a file

    // The cell after a trailing delimiter does not count, so kMaxCSVColumns + 1 commas after the
    // "a" make kMaxCSVColumns + 1 fields, one over the limit.
    std::string wide(kMaxCSVColumns + 1, ',');
    EXPECT_THROW(LoadFromCSV(g, Write("wide.csv", "a" + wide + "\r\n")), EGridCSVError);

    {
        // The block closes the stream at its end, so the byte is flushed to disk before the load
        // looks at the file.
        std::ofstream out(Path("huge.csv"), std::ios::binary);
        // Seeking to the limit and writing one byte there gives a file of kMaxCSVBytes + 1 bytes,
        // one over the limit, without writing all the bytes before it.
        out.seekp(kMaxCSVBytes);
        out.put('x');
    }
    EXPECT_THROW(LoadFromCSV(g, Path("huge.csv")), EGridCSVError);

    EXPECT_EQ(CellsOf(g), before);
    EXPECT_EQ(g.Columns().Count(), 2);
    EXPECT_EQ(g.Page(), 1);

    // Messages may reach a browser: they name the file, never its folder.
    const auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        // Matches none of the expected beginnings, so a call that does not throw fails the
        // comparison below instead of slipping through.
        return std::string("(no exception)");
    };
    // The calls run while this array is initialised. They rely on huge.csv from above still being
    // there, and on the folder "none" not existing, which makes the save fail.
    const struct {
        std::string message, expected;
    } messages[] = {
        {message([&] { LoadFromCSV(g, Path("missing.csv")); }), "Cannot open file \"missing.csv\". "},
        {message([&] { LoadFromCSV(g, Path("huge.csv")); }), "The CSV file \"huge.csv\" is too large"},
        {message([&] { SaveToCSV(g, (dir_ / "none" / "out.csv").string()); }), "Cannot create file \"out.csv\". "},
    };
    for (const auto& m : messages) {
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // beginning of the message and leaves the rest, such as a system reason, open.
        EXPECT_EQ(m.message.rfind(m.expected, 0), 0u) << m.message;
        EXPECT_THAT(m.message, ::testing::Not(::testing::HasSubstr(dir_.string()))) << m.message;
        EXPECT_THAT(m.message, ::testing::Not(::testing::HasSubstr("/"))) << m.message;
    }
}

TEST_F(CSVFile, RoundTripKeepsEveryCell) {
    struct Case {
        const char* what;
        char delimiter;
        bool unicode;
        bool quoteEmpty;
    };
    const Case cases[] = {
        {"detected comma", '\0', false, false},
        {"semicolon", ';', false, false},
        {"tab", '\t', false, true},
        {"UTF-16", '\0', true, false},
        {"bar, UTF-16, quoted empties", '|', true, true},
    };
    for (const Case& c : cases) {
        TQorAdvWebGrid out;
        out.SetDelimiter(c.delimiter);
        out.SetQuoteEmptyCells(c.quoteEmpty);
        Fill(out, kAwkward);
        SaveToCSV(out, Path("rt.csv"), c.unicode);

        TQorAdvWebGrid in;
        // With no rows to begin with, no earlier text can stand in for a cell that the load leaves
        // unwritten.
        in.SetTotalRows(0);
        in.SetDelimiter(c.delimiter);
        LoadFromCSV(in, Path("rt.csv"));
        // The last column of kAwkward has no empty cell, so all four columns come back even in the
        // cases that do not quote empty cells.
        EXPECT_EQ(CellsOf(in), kAwkward) << c.what;
    }
}

// Whatever the cells hold and whichever delimiter was written, the file
// loads back as saved into a grid that detects the delimiter: random grids
// of awkward texts (delimiter candidates, quotes, line breaks, leading
// signs, dates, spaces, empty cells, text beyond ASCII), by every saver.
TEST_F(CSVFile, EverySavedTextLoadsBackAsSaved) {
    const std::vector<std::string> pool = {
        "",
        "a",
        "2026-12-18",
        "+49 170 1234",
        "-5",
        "=1+2",
        "a;b;c,x",
        "a,b",
        "x|y",
        "p#q",
        "tab\there",
        "say \"hi\"",
        "\"",
        "\"\"",
        "l1\r\nl2",
        "l1\nl2",
        "l1\rl2",
        " lead",
        "trail ",
        "  ",
        "a@b*c&d",
        "1-2-3-4-5-6",
        "+",
        "-",
        "=",
        "&amp;",
        "\xE2\x80\xA8",
        "\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80",
    };
    // The order matters: round % 5 is cast to this type, so the 500 rounds give each saver 100
    // turns.
    enum Saver { File, Unicode, Append, Stream, AppendToSaved };
    // The seed is fixed and the numbers are reduced with a plain remainder, not a library
    // distribution, so a failing round comes up again on the next run. Adding or removing a pick
    // changes all the rounds after it.
    std::mt19937 random(20261218);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char fileDelimiters[] = {'\0', ';', '\t', '|', '-', '+', '&'};
    // Streams are detected among comma, semicolon, number sign, tab and bar only. The hyphen, plus
    // and ampersand of the file list could not be found again, so they are left out here.
    const char streamDelimiters[] = {'\0', ';', '\t', '|'};
    auto randomTable = [&](int cols) {
        Table cells(static_cast<size_t>(1 + pick(4)), std::vector<std::string>(static_cast<size_t>(cols)));
        for (auto& row : cells)
            for (auto& cell : row) cell = pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))];
        // One table in four is cut to a single row, on top of those drawn with one row: 1/4 + 3/4
        // * 1/4 = 7/16 of them. With one row, detection has no second line to compare with.
        if (pick(4) == 0) cells.resize(1);
        return cells;
    };
    for (int round = 0; round < 500; ++round) {
        Table cells = randomTable(1 + pick(4));
        const auto saver = static_cast<Saver>(round % 5);
        // The arguments of pick must equal the lengths of the two arrays, four and seven.
        const char delimiter = saver == Stream ? streamDelimiters[pick(4)] : fileDelimiters[pick(7)];
        // Shown as a number because a tab or '\0' would not be readable in the failure text.
        const std::string what = "round " + std::to_string(round) + " delimiter " + std::to_string(int(delimiter));

        TQorAdvWebGrid out;
        out.SetDelimiter(delimiter);
        out.SetQuoteEmptyCells(pick(2) == 0);
        Fill(out, cells);
        TQorAdvWebGrid in;
        // The delimiter of this grid is left unset, so each load below has to detect what was
        // written.
        in.SetTotalRows(0);
        if (saver == AppendToSaved) {
            // Rows of a grid of the same columns appended to the first one's
            // saved file.
            TQorAdvWebGrid more;
            more.SetDelimiter(delimiter);
            // Drawn with the column count of the first table, so the appended lines have the same
            // number of fields as the saved ones.
            const Table added = randomTable(static_cast<int>(cells[0].size()));
            Fill(more, added);
            const std::string path = Path("prop" + std::to_string(round) + ".csv");
            SaveToCSV(out, path);
            AppendToCSV(more, path);
            LoadFromCSV(in, path);
            Table expected = cells;
            expected.insert(expected.end(), added.begin(), added.end());
            ASSERT_EQ(in.TotalRows(), static_cast<int>(expected.size())) << what;
            // A last column that is empty in all rows may not come back, since the cell after a
            // trailing delimiter is not written. Such a column counts as empty text, and the check
            // on the column count keeps Cells from being asked for a column that the grid lacks.
            for (size_t r = 0; r < expected.size(); ++r)
                for (size_t c = 0; c < expected[r].size(); ++c)
                    ASSERT_EQ(static_cast<int>(c) < in.Columns().Count()
                                  ? in.Cells(static_cast<int>(c), static_cast<int>(r))
                                  : std::string(),
                              expected[r][c])
                        << what << " cell " << c << "," << r;
            // The comparison after the branches knows only the rows of out, so this case has to
            // skip it.
            continue;
        }
        if (saver == Stream) {
            TMemoryStream stream;
            SaveToStream(out, stream);
            LoadFromStream(in, stream);
        } else {
            // The round number makes the name new each time, so AppendToCSV creates its file here
            // and does not add to that of an earlier round.
            const std::string path = Path("prop" + std::to_string(round) + ".csv");
            if (saver == Append)
                AppendToCSV(out, path);
            else
                SaveToCSV(out, path, saver == Unicode);
            LoadFromCSV(in, path);
        }
        ASSERT_EQ(in.TotalRows(), out.TotalRows()) << what;
        // Fewer columns are allowed, more are not. A single row of "a" and an empty, unquoted cell
        // is saved as "a," and loads as one column.
        ASSERT_LE(in.Columns().Count(), out.Columns().Count()) << what;
        for (int r = 0; r < out.TotalRows(); ++r)
            for (int c = 0; c < out.Columns().Count(); ++c)
                ASSERT_EQ(c < in.Columns().Count() ? in.Cells(c, r) : std::string(), out.Cells(c, r))
                    << what << " cell " << c << "," << r;
    }
}

TEST_F(CSVFile, CandidatesAreQuotedOnlyWhenDetectionWouldTakeThem) {
    struct Case {
        const char* what;
        Table cells;
        char delimiter;
        std::string saved;
    };
    // A cell is quoted when a candidate inside it would win the detection. In the single row,
    // a-b-c,d holds two hyphens against one comma, so a-b-c gets quotes. In 1,5;a and 2,5;b the
    // comma would split both lines alike and comes before the semicolon. In the last case the
    // hyphen stands on one line only, while the semicolon splits both alike, so nothing is quoted.
    const Case cases[] = {
        // The comma splits both lines alike and comes first: nothing more.
        {"dates beside a comma",
         {{"2026-12-18", "+49 1"}, {"2026-12-19", "+49 2"}},
         '\0',
         "2026-12-18,+49 1\r\n2026-12-19,+49 2\r\n"},
        {"one column of dates",
         {{"2026-12-18"}, {"2026-12-19"}, {"x"}},
         '\0',
         "\"2026-12-18\"\r\n\"2026-12-19\"\r\nx\r\n"},
        {"one column of phone numbers",
         {{"+49 170 1234"}, {"+49 170 5678"}},
         '\0',
         "\"+49 170 1234\"\r\n\"+49 170 5678\"\r\n"},
        {"one row", {{"a-b-c", "d"}}, '\0', "\"a-b-c\",d\r\n"},
        // A semicolon file whose cells hold commas.
        {"commas in a semicolon file", {{"1,5", "a"}, {"2,5", "b"}}, ';', "\"1,5\";a\r\n\"2,5\";b\r\n"},
        {"semicolon file", {{"1.5", "a-b"}, {"2.5", "c"}}, ';', "1.5;a-b\r\n2.5;c\r\n"},
    };
    for (const Case& c : cases) {
        TQorAdvWebGrid g;
        g.SetDelimiter(c.delimiter);
        Fill(g, c.cells);
        SaveToCSV(g, Path("q.csv"));
        EXPECT_EQ(Read("q.csv"), c.saved) << c.what;
    }
}

// A cars file whose first lines hold six hyphens and four commas each loads with
// the comma, in its five columns.
TEST_F(CSVFile, HyphensDoNotOutvoteTheComma) {
    TQorAdvWebGrid g;
    LoadFromCSV(g, Write("cars.csv",
                         "Mercedes-Benz,C-200-T-Modell,1796,1-a-b,4\r\n"
                         "Rolls-Royce,Silver-Shadow-II,6750,2-b-c-d,4\r\n"
                         "Audi,A4 Avant,1984,3,4\r\n"));
    // The hyphen also splits the first two lines alike and has the higher count, so a choice by
    // count would give seven columns. The comma wins because it comes earlier among the
    // candidates.
    EXPECT_EQ(g.Columns().Count(), 5);
    EXPECT_EQ(CellsOf(g), (Table{{"Mercedes-Benz", "C-200-T-Modell", "1796", "1-a-b", "4"},
                                 {"Rolls-Royce", "Silver-Shadow-II", "6750", "2-b-c-d", "4"},
                                 {"Audi", "A4 Avant", "1984", "3", "4"}}));
}

TEST_F(CSVFile, SavedBytes) {
    TQorAdvWebGrid g;
    Fill(g, {{"a,b", "c;d", ""}, {"x\r\ny", "q\"", "\xC3\xA9"}});
    SaveToCSV(g, Path("plain.csv"));
    // Only the comma, quotes and line breaks call for quoting here, so c;d stays bare. The empty
    // third cell leaves just its comma before the line end.
    EXPECT_EQ(Read("plain.csv"), "\"a,b\",c;d,\r\n\"x\r\ny\",\"q\"\"\",\xC3\xA9\r\n");

    g.SetQuoteEmptyCells(true);
    SaveToCSV(g, Path("quoted.csv"), true);
    const std::string u = Read("quoted.csv");
    // Stops the test on a short file, for which u.size() - 4 below would wrap around.
    ASSERT_GE(u.size(), 4u);
    // The bytes are the UTF-16 little-endian mark and the opening quote of the first cell. The
    // length 4 is given because the literal holds a zero byte, at which the string would otherwise
    // end.
    EXPECT_EQ(u.substr(0, 4), std::string("\xFF\xFE\"\0", 4));
    EXPECT_EQ(u.substr(u.size() - 4), std::string("\r\0\n\0", 4));

    // Saving replaces the file; an empty grid writes nothing.
    g.SetTotalRows(0);
    // plain.csv still holds the bytes of the first save, so an empty result shows that the old
    // text was dropped.
    SaveToCSV(g, Path("plain.csv"));
    EXPECT_EQ(Read("plain.csv"), "");
}

TEST_F(CSVFile, AppendKeepsTheExistingText) {
    TQorAdvWebGrid g;
    Fill(g, {{"n", "1"}, {"m", "2"}});
    // Existing text ends without a line end and holds a quoted LF.
    Write("ap.csv", "\"old\nline\",0");
    // The unfinished last line has to get its line end first. Without it, the old 0 and the new n
    // would run together into one cell.
    AppendToCSV(g, Path("ap.csv"));
    EXPECT_EQ(Read("ap.csv"), "\"old\nline\",0\r\nn,1\r\nm,2\r\n");

    TQorAdvWebGrid back;
    LoadFromCSV(back, Path("ap.csv"));
    EXPECT_EQ(CellsOf(back), (Table{{"old\nline", "0"}, {"n", "1"}, {"m", "2"}}));

    // A missing file is created.
    AppendToCSV(g, Path("new.csv"));
    EXPECT_EQ(Read("new.csv"), "n,1\r\nm,2\r\n");
}

TEST_F(CSVFile, CodePages) {
    // Bytes that are not UTF-8 read as Windows-1252.
    TQorAdvWebGrid g;
    // The byte E9 followed by a comma is not valid UTF-8, which makes the whole text read as
    // Windows-1252, where 80 is the euro sign.
    LoadFromCSV(g, Write("ansi.csv", "caf\xE9,\x80\r\n"));
    EXPECT_EQ(CellsOf(g), (Table{{"caf\xC3\xA9", "\xE2\x82\xAC"}}));

    // A byte-order mark decides.
    LoadFromCSV(g, Write("bom.csv",
                         "\xEF\xBB\xBF"
                         "a,\xC3\xA9\r\n"));
    // The mark does not end up in the first cell. The literal is split after it because C++ would
    // read the a that follows as one more hex digit of the last escape.
    EXPECT_EQ(CellsOf(g), (Table{{"a", "\xC3\xA9"}}));

    // OemConvert: code page 437 both ways.
    g.SetOemConvert(true);
    // Windows-1252 has other characters at both bytes, a low quotation mark at 82 and an accented
    // a at E1, so the expected cells show that code page 437 was used.
    LoadFromCSV(g, Write("oem.csv", "caf\x82,\xE1\r\n"));
    EXPECT_EQ(CellsOf(g), (Table{{"caf\xC3\xA9", "\xC3\x9F"}}));
    SaveToCSV(g, Path("oem-out.csv"));
    EXPECT_EQ(Read("oem-out.csv"), "caf\x82,\xE1\r\n");
}

TEST_F(CSVFile, Streams) {
    TQorAdvWebGrid out;
    Fill(out, kAwkward);
    TMemoryStream stream;
    stream.WriteBytes("head");
    SaveToStream(out, stream);  // at the stream's position
    EXPECT_EQ(stream.Bytes().substr(0, 4), "head");

    TMemoryStream body;
    SaveToStream(out, body);
    body.SetPosition(body.Size());  // loading starts at 0 whatever the position
    TQorAdvWebGrid in;
    LoadFromStream(in, body);
    EXPECT_EQ(CellsOf(in), kAwkward);

    // Streams detect among five candidates only.
    TStringStream at("a@b\r\nc@d\r\n");
    TQorAdvWebGrid single;
    LoadFromStream(single, at);
    // In a file the same text would split at the at sign into two columns; from a stream each line
    // stays one cell.
    EXPECT_EQ(CellsOf(single), (Table{{"a@b"}, {"c@d"}}));

    TQorAdvWebGrid empty;
    empty.SetTotalRows(0);
    TMemoryStream none;
    SaveToStream(empty, none);
    // Not even a line end is written for a grid without rows.
    EXPECT_EQ(none.Size(), 0);
}

}  // namespace
}  // namespace qor
