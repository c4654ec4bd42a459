// Grid export into a workbook and import of workbooks and delimited text
// into a grid. Exported files are read back by python3-xlrd (with formatting)
// and LibreOffice; imported files are written by python3-xlwt, LibreOffice
// and plain text.
#include "grid/WorkbookIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grid/RenderTestUtil.h"
#include "grid/StringGrid.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Colors.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWImageList.h"
#include "spreadsheet/drawings/DrawingRecords.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/RecordBytes.h"
#include "testenv/TestApp.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::RunCheck;
using test::Soffice;
using test::TestApp;

// Fields of one cell as tests/grid/tools/xls_dump.py prints them.
using CellFields = std::map<std::string, std::string>;

// Holds what DumpXls parsed from the script's output. The palette maps a colour index to its
// RRGGBB text, so a cell's "fill" or "font_colour" field, which is an index, must be looked up
// there before it can be compared with a colour.
struct XlsDump {
    std::vector<std::string> sheets;  // "name nrows ncols"
    std::map<int, std::string> palette;
    std::map<std::pair<int, int>, CellFields> cells;  // (row, col) of the first sheet, 1-based
    // Returns null for a cell that the dump does not list, which is different from a listed cell
    // with an empty value. The pointer goes into the map, so it is valid only while this dump
    // lives and is not reassigned.
    const CellFields* At(int row, int col) const {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it->second;
    }
    std::string Value(int row, int col) const {
        const CellFields* f = At(row, col);
        return f ? f->at("value") : std::string("<none>");
    }
    std::string Get(int row, int col, const std::string& key) const {
        const CellFields* f = At(row, col);
        return f ? f->at(key) : std::string("<none>");
    }
};

// Keeps empty fields: "a\t\tb" gives "a", "", "b". The last field is pushed even when empty, so
// the result has at least one element and callers may read f[0] for a blank line too.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == '\t') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Runs the dump script on the file and sorts its tab-separated lines by their first field: PAL for
// palette entries, SHEET for a sheet's name and size, CELL for one cell's key=value fields. Lines
// of another shape are skipped. The path stands between single quotes in the command, so it must
// not hold one itself.
XlsDump DumpXls(const std::string& path) {
    int rc = 0;
    const std::string out = RunCheck(
        "/usr/bin/python3 " + std::string(QOR_SOURCE_DIR) + "/tests/grid/tools/xls_dump.py '" + path + "'", rc);
    // An EXPECT, not an ASSERT, because ASSERT needs a void function. Parsing goes on after a
    // failed run and the caller may get an empty dump.
    EXPECT_EQ(rc, 0) << out;
    XlsDump d;
    std::istringstream in(out);
    std::string line;
    bool firstSheet = false;
    while (std::getline(in, line)) {
        const auto f = SplitTabs(line);
        if (f[0] == "PAL" && f.size() == 3) {
            d.palette[std::stoi(f[1])] = f[2];
        } else if (f[0] == "SHEET" && f.size() == 4) {
            d.sheets.push_back(f[1] + " " + f[2] + " " + f[3]);
            // True right after the first SHEET line and false from the second on, so the CELL
            // lines of later sheets are dropped. Without it their cells would overwrite those of
            // the first sheet at the same row and column.
            firstSheet = d.sheets.size() == 1;
        } else if (f[0] == "CELL" && firstSheet) {
            CellFields cf;
            for (size_t i = 1; i < f.size(); ++i) {
                // Splits at the first equals sign, so a value may hold more of them: "value==B2*2"
                // gives the key "value" and the text "=B2*2".
                const size_t eq = f[i].find('=');
                cf[f[i].substr(0, eq)] = f[i].substr(eq + 1);
            }
            // Both "row" and "col" must be in the line: operator[] makes a missing one empty, and
            // std::stoi then throws.
            d.cells[{std::stoi(cf["row"]), std::stoi(cf["col"])}] = cf;
        }
    }
    return d;
}

// A grid shaped like the demonstration's: an image column, then make, type,
// power, date and price; 10 rows a page.
void FillCars(TQorAdvWebGrid& grid, int rows) {
    // The first title is empty, and the loop below sets no cell in column 0, so the image column
    // has neither header text nor data.
    const char* titles[] = {"", "Car", "Type", "Pk", "Date", "Price"};
    for (int c = 0; c < 6; ++c) grid.Columns().Add()->SetTitle(titles[c]);
    // Sets the page size, not the amount of data. With 20 total rows the grid has two pages, and
    // SetCells addresses rows across both of them.
    grid.SetRowCount(10);
    grid.SetTotalRows(rows);
    for (int r = 0; r < rows; ++r) {
        grid.SetCells(1, r, "Make" + std::to_string(r));
        grid.SetCells(2, r, "Model " + std::to_string(r));
        grid.SetCells(3, r, std::to_string(100 + r));
        // The day comes first: row 0 holds "1/8/2000", which the export test reads back as
        // 2000-08-01. The remainder keeps the day between 1 and 28, so row 28 starts again at day
        // 1.
        grid.SetCells(4, r, std::to_string(1 + r % 28) + "/8/2000");
        grid.SetCells(5, r, std::to_string(40000 + 1000 * r));
    }
}

// Ties an exporter to a grid inside a test session. Members are destroyed in reverse order, so io
// goes before the grid it refers to, and both go before the application and the scratch folder;
// keep that order when adding members.
class GridExcelTest : public ::testing::Test {
protected:
    void SetUp() override { io.SetAdvWebGrid(&grid); }
    // Runs the export inside the session and returns the path of the written file. With send set
    // the session is passed along and gets the file as its pending download; otherwise the export
    // receives a null session.
    std::string Export(const std::string& name = "QVOGridExport.xls", bool send = true) {
        return app.InSession([&] { return io.XLSExport(name, send ? &app.Session() : nullptr); });
    }
    // Runs inside the session like Export. An exception from the import reaches the test through
    // this call.
    void Import(const std::string& path) {
        app.InSession([&] { io.XLSImport(path); });
    }
    std::string Temp(const std::string& name) { return scratch.File(name); }

    test::ScratchFolder scratch{"qor-gridxls"};

    TestApp app;
    TQorAdvWebGrid grid;
    TQorAdvWebGridExcelIO io;
};

// ---- Export ------------------------------------------------------------------------------------

TEST_F(GridExcelTest, ExportsEveryRowByAbsoluteRowAndLeavesPageActiveRowAndEditStateAlone) {
    FillCars(grid, 20);
    io.Options().SetExportHeader(true);
    // GridCol counts from 0, so 5 is the price column, which lands in sheet column 6. The other
    // columns keep their own format, as the last check of the loop confirms for column 4.
    io.OnCellFormat = [](TQorCustomWebGrid&, int GridCol, int, int, int, const std::string&, TBrvFormat& Format) {
        if (GridCol == 5) Format.Format = u"$ #,##0";
    };
    // Leaves the grid on its second page with a row in edit. The export has to visit rows on both
    // pages, so any use of the grid's current row to fetch data would show up in the checks after
    // it.
    grid.SetPage(1);
    grid.SetActiveRowInPage(3);
    grid.BeginEditRow();
    ASSERT_EQ(grid.State(), gsEdit);

    const std::string path = Export();

    EXPECT_EQ(grid.Page(), 1);
    // Page 1 with 10 rows a page starts at row 10, and row 3 in the page makes 13.
    EXPECT_EQ(grid.ActiveRow(), 13);
    EXPECT_EQ(grid.State(), gsEdit);
    const XlsDump d = DumpXls(path);
    ASSERT_EQ(d.sheets.size(), 1u);
    // 21 rows are the header and 20 data rows; the 6 columns include the image column that holds
    // no text.
    EXPECT_EQ(d.sheets[0], "Sheet1 21 6");
    const char* header[] = {"", "Car", "Type", "Pk", "Date", "Price"};
    // Starts at sheet column 2 because the title of the first column is empty.
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(d.Value(1, c), header[c - 1]) << c;
    for (int r = 0; r < 20; ++r) {
        // Grid rows count from 0 and sheet rows from 1, and the header takes row 1, so grid row 0
        // is sheet row 2.
        const int R = r + 2;
        EXPECT_EQ(d.Value(R, 2), "Make" + std::to_string(r));
        EXPECT_EQ(d.Get(R, 2, "type"), "text");
        EXPECT_EQ(d.Get(R, 4, "type"), "number");
        // The reader returns numbers as floating point, so the cell "100" comes back as "100.0".
        EXPECT_EQ(d.Value(R, 4), std::to_string(100 + r) + ".0");
        EXPECT_EQ(d.Get(R, 5, "type"), "date");
        char date[32];
        std::snprintf(date, sizeof date, "2000-08-%02d 00:00:00", 1 + r % 28);
        EXPECT_EQ(d.Value(R, 5), date);
        EXPECT_EQ(d.Get(R, 6, "type"), "number");
        EXPECT_EQ(d.Get(R, 6, "format"), "$ #,##0");
        EXPECT_NE(d.Get(R, 4, "format"), "$ #,##0");
    }
}

TEST_F(GridExcelTest, FileStaysInTheSessionsCacheFolderIsReplacedAndIsSentInline) {
    FillCars(grid, 3);
    const std::string first = Export("QVOGridExport.xls");
    // The pending file is how the session learns what to send with its next response; it must name
    // the very path that Export returned.
    const auto* pending = app.Session().PendingSendFile();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->path, first);
    EXPECT_FALSE(pending->attachment);
    EXPECT_EQ(pending->contentType, "application/vnd.ms-excel");
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(app.Session().UserCacheDir()));

    // Changes one cell between two exports under the same name, so the file read back shows
    // whether the second export really replaced the first.
    grid.SetCells(1, 0, "Changed");
    const std::string second = Export("QVOGridExport.xls");
    EXPECT_EQ(second, first);
    EXPECT_EQ(DumpXls(second).Value(1, 2), "Changed");
    int files = 0;
    // Adds 1 for each regular file. One file after two exports means that neither a numbered copy
    // nor a temporary file stays behind.
    for (const auto& e : fs::directory_iterator(app.Session().UserCacheDir())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // A name with folders in it keeps only its last part.
    for (const char* name : {"../../escape.xls", "sub/dir/escape.xls", "..\\escape.xls"}) {
        // Both slash and backslash count as folder separators, so "..\\escape.xls" also comes down
        // to "escape.xls" on a platform where a backslash is an ordinary file name character.
        const std::string p = Export(name);
        EXPECT_EQ(fs::path(p).parent_path(), fs::path(app.Session().UserCacheDir())) << name;
        EXPECT_EQ(fs::path(p).filename(), "escape.xls") << name;
    }
    // Looks one level above the cache folder, where a name beginning with ".." would have put the
    // file had its folders been kept.
    EXPECT_FALSE(fs::exists(fs::path(app.Session().UserCacheDir()).parent_path() / "escape.xls"));
    // After the folders are cut off these leave an empty name or "..", neither of which can name a
    // file, so the export throws instead of choosing a name.
    for (const char* bad : {"", "..", "dir/.."}) {
        EXPECT_THROW(Export(bad), EExcelException) << bad;
    }

    // Another session writes into its own folder and leaves this one alone.
    TestApp other;
    // The same file name is exported from a second session. The path has to differ, and the first
    // session's file must still hold "Changed" afterwards.
    TQorAdvWebGrid otherGrid;
    FillCars(otherGrid, 2);
    TQorAdvWebGridExcelIO otherIO;
    otherIO.SetAdvWebGrid(&otherGrid);
    const std::string otherPath =
        other.InSession([&] { return otherIO.XLSExport("QVOGridExport.xls", &other.Session()); });
    EXPECT_NE(otherPath, first);
    EXPECT_EQ(DumpXls(first).Value(1, 2), "Changed");
}

TEST_F(GridExcelTest, TheExportIsPrivateAndCountsAgainstTheCacheBudgets) {
    FillCars(grid, 50);
    // Taken before the export, because the total covers all sessions and need not start at zero;
    // the checks below compare differences only.
    const std::uint64_t before = TIWApplication::CacheBytesOfAllSessions();
    const std::string path = Export();
    // Masking with perms::all leaves the nine read, write and execute bits, so set-id and sticky
    // bits do not take part. Only the owner may read and write.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(TIWApplication::CacheBytesOfAllSessions(), before + fs::file_size(path));
    // Exported again, the file is replaced and counted once.
    grid.SetCells(1, 0, std::string(2000, 'w'));
    EXPECT_EQ(Export(), path);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(TIWApplication::CacheBytesOfAllSessions(), before + fs::file_size(path));
}

TEST_F(GridExcelTest, EmptyGridStillGivesAWorkbookAndNoGridIsAnError) {
    const std::string path = Export();
    const XlsDump d = DumpXls(path);
    ASSERT_EQ(d.sheets.size(), 1u);
    // A grid without columns or rows still gives one sheet, of size 0 by 0, so the reader can open
    // the file.
    EXPECT_EQ(d.sheets[0], "Sheet1 0 0");

    TQorAdvWebGridExcelIO lone;
    // Written as try and catch because the message is checked as well as the type; FAIL reports
    // the case where nothing was thrown.
    try {
        app.InSession([&] { lone.XLSExport("x.xls", &app.Session()); });
        FAIL() << "no error";
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), "There is no Pelvano assigned to this component");
    }
    EXPECT_THROW(lone.XLSImport(Temp("none.xls")), EExcelException);
}

// Exports the same four columns with different ranges and checks which grid column lands in which
// sheet column, in the header and in the data row alike.
TEST_F(GridExcelTest, ColumnRangeAndHiddenColumnsChooseTheSheetColumns) {
    for (int c = 0; c < 4; ++c) grid.Columns().Add()->SetTitle("T" + std::to_string(c));
    grid.SetTotalRows(1);
    for (int c = 0; c < 4; ++c) grid.SetCells(c, 0, "v" + std::to_string(c));
    io.Options().SetExportHeader(true);
    // A start without an end, as in {2, -1}, does not narrow the range. {1, 3} takes grid columns
    // 1 and 2, the end not included, and leaves them in their own sheet columns, so sheet column 1
    // stays empty. A skipped hidden column leaves no gap: without column 1, "v2" moves to sheet
    // column 2.
    struct Case {
        int start, end;
        bool hiddenToo;
        std::vector<std::string> row;  // sheet columns 1.. of row 2 ("" = none)
    } cases[] = {
        {-1, -1, true, {"v0", "v1", "v2", "v3"}},
        {2, -1, true, {"v0", "v1", "v2", "v3"}},
        {1, 3, true, {"", "v1", "v2"}},
        {-1, -1, false, {"v0", "v2", "v3"}},
    };
    for (const Case& c : cases) {
        io.SetGridStartCol(c.start);
        io.SetGridEndCol(c.end);
        io.Options().SetExportHiddenColumns(c.hiddenToo);
        // Column 1 is hidden in all the cases; the option alone decides whether it is exported.
        grid.Columns().Items(1)->SetVisible(false);
        const XlsDump d = DumpXls(Export());
        std::vector<std::string> got;
        for (int col = 1; col <= static_cast<int>(c.row.size()); ++col) {
            const std::string v = d.Value(2, col);
            // Turns a missing cell into an empty string, so that it compares equal to the "" used
            // in the table.
            got.push_back(v == "<none>" ? "" : v);
            if (!c.row[col - 1].empty()) {
                // Header and data must move together: for "v2" the digit after the "v" gives the
                // expected title "T2".
                EXPECT_EQ(d.Value(1, col), "T" + c.row[col - 1].substr(1)) << c.start << "," << c.end;
            }
        }
        EXPECT_EQ(got, c.row) << c.start << "," << c.end << "," << c.hiddenToo;
        // The column after the last expected one must not exist, which catches an export that runs
        // past the range.
        EXPECT_EQ(d.At(2, static_cast<int>(c.row.size()) + 1), nullptr);
    }
}

TEST_F(GridExcelTest, HtmlInCellsIsKeptOrTurnedIntoText) {
    grid.Columns().Add();
    // Switched off so that the cells keep the markup exactly as the table gives it.
    grid.SetAutoHTMLAdapt(false);
    // The "\\n" in a value is a backslash and an n, the form in which the dump script prints a
    // line break; a cell with a break is also expected to wrap. Among the numeric references, 150
    // is read as the Windows-1252 dash U+2013, while 0, a surrogate and a number past U+10FFFF
    // each become U+FFFD. A name without its semicolon, such as "&amp ", stays as written.
    const struct {
        std::string cell;
        bool keepTags;
        std::string value;
        bool wrap;
    } cases[] = {
        {"one<br>two", false, "one\\ntwo", true},
        {"one<BR>two", true, "one<BR>two", false},
        {"say <b>bold</b> now", false, "say bold now", false},
        {"say <b>bold</b> now", true, "say <b>bold</b> now", false},
        {"a < b", false, "a < b", false},
        // A reference is written as the character the cell shows for it,
        // tags kept or not; names are case-sensitive, as a browser reads them.
        {"a&nbsp;b&NBSP;c", true, "a\u00a0b&NBSP;c", false},
        {"a&nbsp;b", false, "a\u00a0b", false},
        {"Fish &amp; Chips &lt;&#233;&#x20AC;&bogus;", false, "Fish & Chips <\u00e9\u20ac&bogus;", false},
        {"<i>&hellip;&rarr;&NotEqualTilde;&CounterClockwiseContourIntegral;</i>", true,
         "<i>\u2026\u2192\u2242\u0338\u2233</i>", false},
        {"&#8364;&#x1F600;&#X41;&#0065;&#150;&#0;&#xD800;&#x110000;", true,
         "\u20ac\U0001F600AA\u2013\ufffd\ufffd\ufffd", false},
        {"&amp &; &#; &#x; &#12a;", true, "&amp &; &#; &#x; &#12a;", false},
        {"l1&#10;l2", true, "l1\\nl2", true},
        // The grid's stand-in for an empty cell stays empty.
        {"&nbsp;", true, "", false},
    };
    grid.SetTotalRows(static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        grid.SetCells(0, static_cast<int>(i), cases[i].cell);
        // The option holds for a whole export, so each case needs an export of its own. Rows of
        // earlier cases are written again under the new setting, but only row R is read.
        io.Options().SetExportHTMLTags(cases[i].keepTags);
        const XlsDump d = DumpXls(Export());
        const int R = static_cast<int>(i) + 1;
        EXPECT_EQ(d.Value(R, 1), cases[i].value) << cases[i].cell;
        EXPECT_EQ(d.Get(R, 1, "wrap"), cases[i].wrap ? "1" : "0") << cases[i].cell;
    }
}

// A number is written as a number only when the sheet's numbers hold it as
// written; one with more digits than they keep is written as its text.
TEST_F(GridExcelTest, NumbersTheSheetCannotHoldAreWrittenAsText) {
    grid.Columns().Add()->SetTitle("Id");
    // A double holds 9007199254740992, which is 2 to the 53rd, but not the number after it, so
    // that one becomes text. Length alone does not decide: a 1 with 21 zeros is held exactly and
    // stays a number. Leading zeros do not make a text either, so "007" becomes 7;
    // OnExportColumnFormat can force text where they matter.
    const struct {
        std::string cell;
        std::string type;
        std::string value;
    } cases[] = {
        {"1234567890123456789", "text", "1234567890123456789"},
        {"-1234567890123456789", "text", "-1234567890123456789"},
        {"9007199254740993", "text", "9007199254740993"},
        {"12345678901234567890000", "text", "12345678901234567890000"},
        {"123456789.123456789", "text", "123456789.123456789"},
        {"9007199254740992", "number", "9007199254740992.0"},
        {"123", "number", "123.0"},
        {"-0.5", "number", "-0.5"},
        {"0.30000000000000004", "number", "0.30000000000000004"},
        {"123456789.12345678", "number", "123456789.12345678"},
        {"1000000000000000000000", "number", "1e+21"},
        {"007", "number", "7.0"},
        {"Model 1234567890123456789", "text", "Model 1234567890123456789"},
    };
    grid.SetTotalRows(static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) grid.SetCells(0, static_cast<int>(i), cases[i].cell);
    // The pass without a handler must come first, because the handler stays set once it is
    // assigned.
    for (const bool events : {false, true}) {
        // With an event every cell takes the slower road of its own format.
        if (events) io.OnCellFormat = [](TQorCustomWebGrid&, int, int, int, int, const std::string&, TBrvFormat&) {};
        const XlsDump d = DumpXls(Export());
        for (size_t i = 0; i < std::size(cases); ++i) {
            const int R = static_cast<int>(i) + 1;
            EXPECT_EQ(d.Get(R, 1, "type"), cases[i].type) << cases[i].cell;
            EXPECT_EQ(d.Value(R, 1), cases[i].value) << cases[i].cell;
        }
    }
}

// A cell past what a workbook cell holds refuses the export, naming the
// cell; one at the limit is written whole.
TEST_F(GridExcelTest, ACellPastTheCellLimitIsRefusedByName) {
    grid.Columns().Add()->SetTitle("Code");
    grid.Columns().Add()->SetTitle("Notes");
    grid.SetTotalRows(3);
    grid.SetCells(0, 0, "a");
    // Exactly at the limit. The text is plain ASCII, so the byte count of the value read back
    // equals its number of characters.
    grid.SetCells(1, 0, std::string(MaxXlsCellTextLength, 'x'));
    const XlsDump d = DumpXls(Export());
    EXPECT_EQ(d.Value(1, 2).size(), MaxXlsCellTextLength);

    // Keeps a good export under the default name. The refused exports below use the same name, so
    // a file opened for writing before the length check would show as a changed size.
    const std::string earlier = Export();
    const auto before = fs::file_size(earlier);
    const struct {
        std::string cell;
        std::string units;
    } cases[] = {
        {std::string(40000, 'y'), "40000"},
        {std::string(MaxXlsCellTextLength + 1, 'y'), "32768"},
        // Characters beyond the first plane take two units each.
        {[] {
             std::string s;
             // The limit counts UTF-16 units: 32767 / 2 + 1 is 16384 characters of two units each,
             // which makes 32768 and is one too many. Counting characters or UTF-8 bytes would
             // give another number in the message.
             for (size_t k = 0; k < MaxXlsCellTextLength / 2 + 1; ++k) s += "\U0001F600";
             return s;
         }(),
         "32768"},
    };
    for (const auto& c : cases) {
        // Grid row 2 is reported as row 3, and as sheet cell B3 because no header row is exported
        // here. Each round overwrites the same cell, so one cell at a time is over the limit.
        grid.SetCells(1, 2, c.cell);
        try {
            Export();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "exported " << c.units;
        } catch (const EExcelException& e) {
            EXPECT_EQ(e.Message(), "The cell in row 3, column \"Notes\" (sheet cell B3) holds " + c.units +
                                       " characters; a workbook cell holds at most 32767");
        }
        // The earlier export stays as it was.
        EXPECT_EQ(fs::file_size(earlier), before);
    }
}

TEST(GridExcelText, TagStrippingAndEntities) {
    // A break and a rule both become a carriage return and line feed, whatever the case of the
    // tag.
    EXPECT_EQ(StripHtmlTags("a<BR>b<hr>c"), "a\r\nb\r\nc");
    // A "<" followed by a space does not open a tag and stays in the text.
    EXPECT_EQ(StripHtmlTags("<i>x</i> < y"), "x < y");
    // A tag that is not closed before the text ends is kept as written, so no text is lost.
    EXPECT_EQ(StripHtmlTags("x</b"), "x</b");
    // 1114112 is 0x110000, one past the last Unicode code point, so like 0 and the surrogate it
    // becomes U+FFFD. The final "&amp" has no semicolon and is not decoded.
    EXPECT_EQ(DecodeHtmlEntities("&quot;&apos;&#39;&#0;&#xD800;&#1114112;&amp"), "\"''\ufffd\ufffd\ufffd&amp");
    // Numbers 128 to 159 are read as Windows-1252: 128 is the euro sign and 159 is U+0178. 129 has
    // no character there and stays U+0081. Leading zeros do not count towards a limit, so the long
    // reference is simply 65, the letter A.
    EXPECT_EQ(DecodeHtmlEntities("&#128;&#129;&#159;&#00000000000000000000000000000065;"), "\u20ac\u0081\u0178A");
    // "AMP" is a known name and "Amp" is not, so the first gives "&" while the second stays whole,
    // as does the unknown "zzzz".
    EXPECT_EQ(DecodeHtmlEntities("&AMP;&Amp;&zwnj;&Zfr;&zzzz;"), "&&Amp;\u200c\u2128&zzzz;");
    // The first name of a CSS font list is taken, without its quotes; the fallbacks after the
    // comma are dropped.
    EXPECT_EQ(FirstFontFamily("'Trebuchet MS', Arial, sans-serif"), u"Trebuchet MS");
    EXPECT_EQ(FirstFontFamily("  Verdana  "), u"Verdana");
    // Names are cut to 31 characters, the longest font name a workbook takes.
    EXPECT_EQ(FirstFontFamily(std::string(40, 'F')), std::u16string(31, u'F'));
}

// Sets different properties on four columns and reads them back from the first row. Column 0 has
// no editor and column 1 has one, which is what sets their locked state apart.
TEST_F(GridExcelTest, ColumnPropertiesBecomeCellFormats) {
    for (int c = 0; c < 4; ++c) grid.Columns().Add();
    grid.SetTotalRows(1);
    for (int c = 0; c < 4; ++c) grid.SetCells(c, 0, "x");
    auto& c0 = *grid.Columns().Items(0);
    c0.Font().SetFontFamily("\"Courier New\", monospace");
    c0.Font().SetSize(14);
    c0.Font().SetBold(true);
    c0.Font().SetUnderline(true);
    c0.SetAlignment(taRightJustify);
    auto& c1 = *grid.Columns().Items(1);
    // Longer than 31 characters, so the sheet gets "A Very Long Font Name That Goes", which is
    // exactly 31.
    c1.Font().SetFontName("A Very Long Font Name That Goes On And On");
    // Size 0 means that no size is given; the export then writes 10 points, read back below as a
    // height of 200.
    c1.Font().SetSize(0);
    c1.Font().SetItalic(true);
    c1.Font().SetStrikeOut(true);
    c1.SetAlignment(taCenter);
    c1.SetEditor(edEdit);
    grid.Columns().Items(2)->SetColor(clRed);
    grid.Columns().Items(3)->Font().SetColor(clBlue);
    io.Options().SetExportReadonlyCellsAsLocked(true);
    // Makes cells wrap even when their text has no line break, as the plain "x" shows.
    io.Options().SetExportWordWrapped(true);

    const XlsDump d = DumpXls(Export());
    EXPECT_EQ(d.Get(1, 1, "font"), "Courier New");
    // Font heights are stored in twentieths of a point: 14 * 20 = 280.
    EXPECT_EQ(d.Get(1, 1, "height"), "280");
    EXPECT_EQ(d.Get(1, 1, "bold"), "1");
    EXPECT_EQ(d.Get(1, 1, "underline"), "1");
    // In the file format horizontal alignment 3 is right and 2 is centred.
    EXPECT_EQ(d.Get(1, 1, "halign"), "3");
    EXPECT_EQ(d.Get(1, 1, "locked"), "1");
    EXPECT_EQ(d.Get(1, 1, "wrap"), "1");
    EXPECT_EQ(d.Get(1, 2, "font"), "A Very Long Font Name That Goes");
    EXPECT_EQ(d.Get(1, 2, "height"), "200");
    EXPECT_EQ(d.Get(1, 2, "italic"), "1");
    EXPECT_EQ(d.Get(1, 2, "struck"), "1");
    EXPECT_EQ(d.Get(1, 2, "halign"), "2");
    // The editor makes column 1 editable, so its cells are not locked although the option is on.
    EXPECT_EQ(d.Get(1, 2, "locked"), "0");
    EXPECT_EQ(d.Get(1, 3, "pattern"), "1");
    // The fill field is a palette index, so the colour is checked through the palette that was
    // read from the same file.
    EXPECT_EQ(d.palette.at(std::stoi(d.Get(1, 3, "fill"))), "FF0000");
    EXPECT_EQ(d.palette.at(std::stoi(d.Get(1, 4, "font_colour"))), "0000FF");
}

TEST_F(GridExcelTest, PaletteModes) {
    // Red is the low byte, so 0x0000F0 is written as F00000 in the palette dump. The two shades
    // lie close together and both come nearest to pure red.
    const TColor nearRed = 0x0000F0, nearRed2 = 0x0000E0;  // BGR
    for (int c = 0; c < 3; ++c) grid.Columns().Add();
    grid.SetTotalRows(1);
    for (int c = 0; c < 3; ++c) grid.SetCells(c, 0, "x");
    grid.Columns().Items(0)->SetColor(clYellow);
    grid.Columns().Items(1)->SetColor(nearRed);
    grid.Columns().Items(2)->SetColor(nearRed2);

    // Standard palette: nearest entries, palette untouched.
    XlsDump d = DumpXls(Export());
    // Copied before d is assigned again, since the second export is compared with this palette
    // entry by entry.
    const std::map<int, std::string> standard = d.palette;
    EXPECT_EQ(standard.at(std::stoi(d.Get(1, 1, "fill"))), "FFFF00");
    EXPECT_EQ(standard.at(std::stoi(d.Get(1, 2, "fill"))), "FF0000");
    // Both shades fall on the same standard entry, so the difference between them is lost in this
    // mode.
    EXPECT_EQ(d.Get(1, 2, "fill"), d.Get(1, 3, "fill"));

    // Own colours: an exact entry is still used as it is; new colours take
    // two different free entries, redefined exactly.
    io.Options().SetUseExcelStandardColorPalette(false);
    d = DumpXls(Export());
    EXPECT_EQ(d.palette.at(std::stoi(d.Get(1, 1, "fill"))), "FFFF00");
    EXPECT_EQ(d.palette.at(std::stoi(d.Get(1, 2, "fill"))), "F00000");
    EXPECT_EQ(d.palette.at(std::stoi(d.Get(1, 3, "fill"))), "E00000");
    EXPECT_NE(d.Get(1, 2, "fill"), d.Get(1, 3, "fill"));
    // Counts the entries that differ from the standard palette. Two are expected, one for each
    // shade of red; yellow is found as it is and must not use up a third.
    int changed = 0;
    for (const auto& [idx, rgb] : d.palette) changed += standard.at(idx) != rgb;
    EXPECT_EQ(changed, 2);
}

TEST_F(GridExcelTest, EventsSeeGridAndSheetCoordinates) {
    for (int c = 0; c < 2; ++c) grid.Columns().Add();
    grid.SetTotalRows(2);
    grid.SetCells(0, 0, "12");
    grid.SetCells(1, 0, "31/12/2001");
    // Looks like the number 12. The handler below sets AsString for it, which is what keeps the
    // leading zeros in the sheet.
    grid.SetCells(0, 1, "0012");
    grid.SetCells(1, 1, "TRUE");
    io.Options().SetExportHeader(true);
    std::vector<std::string> seen;
    int progress = 0;
    io.OnExportColumnFormat = [&](TQorCustomWebGrid&, int GridCol, int GridRow, int XlsCol, int XlsRow,
                                  const std::string& Value, bool& AsString) {
        // Records the grid's 0-based column and row, then the sheet's 1-based ones. "0,0->1,2"
        // shows the header pushing the first data row down to sheet row 2.
        seen.push_back(std::to_string(GridCol) + "," + std::to_string(GridRow) + "->" + std::to_string(XlsCol) + "," +
                       std::to_string(XlsRow) + ":" + Value);
        if (Value == "0012") AsString = true;
    };
    // The handler gives day before month, the order in which "31/12/2001" is a valid date; the
    // value read back confirms 31 December.
    io.OnDateTimeFormat = [&](TQorCustomWebGrid&, int, int, int, int, const std::string&, std::u16string& DateFormat,
                              std::u16string&) { DateFormat = u"dd/mm/yyyy"; };
    io.OnProgress = [&](TQorAdvWebGridExcelIO& Sender, int SheetNum, int SheetTot, int, int RowTot) {
        EXPECT_EQ(&Sender, &io);
        EXPECT_EQ(SheetNum, 1);
        EXPECT_EQ(SheetTot, 1);
        // For two data rows the total passed is 1, so a handler that shows a percentage must not
        // take it for the number of rows.
        EXPECT_EQ(RowTot, 1);
        ++progress;
    };
    const XlsDump d = DumpXls(Export());
    // Cells are reported row by row and from left to right, and the header cells are not reported.
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0->1,2:12", "1,0->2,2:31/12/2001", "0,1->1,3:0012", "1,1->2,3:TRUE"}));
    EXPECT_EQ(progress, 4);
    EXPECT_EQ(d.Get(2, 1, "type"), "number");
    EXPECT_EQ(d.Get(2, 2, "type"), "date");
    EXPECT_EQ(d.Value(2, 2), "2001-12-31 00:00:00");
    EXPECT_EQ(d.Get(3, 1, "type"), "text");
    EXPECT_EQ(d.Value(3, 1), "0012");
    EXPECT_EQ(d.Get(3, 2, "type"), "bool");
}

// Column formats are worked out once per column while no event is set; the
// workbook must come out byte for byte as when a (do-nothing) event makes
// the export work out every cell's format on its own, under each option
// set, with cells that wrap in some rows only, and dates, numbers, texts and
// markup mixed in a column.
TEST_F(GridExcelTest, ColumnFormatsComeOutTheSameWithOrWithoutEvents) {
    for (int c = 0; c < 5; ++c) grid.Columns().Add()->SetTitle("T" + std::to_string(c));
    grid.SetAutoHTMLAdapt(false);
    auto& c1 = *grid.Columns().Items(1);
    c1.SetColor(static_cast<TColor>(0x2060A0));
    c1.Font().SetColor(clRed);
    c1.Font().SetFontFamily("'Trebuchet MS', sans-serif");
    c1.Font().SetBold(true);
    c1.SetAlignment(taCenter);
    auto& c3 = *grid.Columns().Items(3);
    c3.Font().SetFontName("Verdana");
    c3.Font().SetSize(13);
    c3.SetEditor(edEdit);
    grid.Columns().Items(4)->SetColor(clYellow);
    const char* samples[] = {"text", "12.5", "3/4/2005", "TRUE", "a<br>b", "x &amp; y", "<b>bold</b>", "", "10:30"};
    constexpr int rows = 40;
    grid.SetTotalRows(rows);
    // Spreads the nine samples so that neighbouring cells differ: row 1, column 2 takes (3 + 10) %
    // 9 = 4, which is "a<br>b", while row 0 of that column takes sample 1, "12.5". A column
    // therefore has wrapping and non-wrapping cells.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 5; ++c) grid.SetCells(c, r, samples[(r * 3 + c * 5) % std::size(samples)]);

    // Exports with the current options and handlers and returns the whole file. Binary mode keeps
    // the bytes unchanged, and since both exports use one name, the first must be in memory before
    // the second replaces it.
    const auto bytes = [&] {
        std::ifstream in(Export(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const struct {
        const char* name;
        std::function<void(TAWGIOOptions&)> set;
    } optionSets[] = {
        {"defaults", [](TAWGIOOptions&) {}},
        {"own palette, locked, wrapped",
         [](TAWGIOOptions& o) {
             o.SetUseExcelStandardColorPalette(false);
             o.SetExportReadonlyCellsAsLocked(true);
             o.SetExportWordWrapped(true);
         }},
        {"as text with header",
         [](TAWGIOOptions& o) {
             o.SetExportCellFormats(false);
             o.SetExportHeader(true);
         }},
        {"tags stripped", [](TAWGIOOptions& o) { o.SetExportHTMLTags(false); }},
    };
    for (const auto& set : optionSets) {
        SCOPED_TRACE(set.name);
        // Puts the defaults back first, so that no set inherits options from the one before it.
        io.Options().Assign(TAWGIOOptions());
        set.set(io.Options());
        // The handler set at the end of the previous round has to go, or both exports would take
        // the per-cell path and the comparison would prove nothing.
        io.OnCellFormat = nullptr;
        const std::string once = bytes();
        io.OnCellFormat = [](TQorCustomWebGrid&, int, int, int, int, const std::string&, TBrvFormat&) {};
        // Compares inside EXPECT_TRUE, so a mismatch prints just the name of the set and not two
        // binary files.
        EXPECT_TRUE(once == bytes());
    }

    // The rows that wrap (a line break from the markup) and those that do
    // not keep their own formats.
    io.Options().Assign(TAWGIOOptions());
    // With tags stripped "<br>" turns into a line break, which is what makes those cells wrap.
    io.Options().SetExportHTMLTags(false);
    io.OnCellFormat = nullptr;
    const XlsDump d = DumpXls(Export());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 5; ++c) {
            const std::string cell = samples[(r * 3 + c * 5) % std::size(samples)];
            // An empty sample has no text whose format could be compared, so it is passed over.
            if (cell.empty()) continue;
            // Wrapping depends on the cell and bold on the column. A format remembered per column
            // must not carry the wrap of one row into the next.
            EXPECT_EQ(d.Get(r + 1, c + 1, "wrap"), cell == "a<br>b" ? "1" : "0") << r << "," << c;
            EXPECT_EQ(d.Get(r + 1, c + 1, "bold"), c == 1 ? "1" : "0") << r << "," << c;
        }
}

TEST_F(GridExcelTest, LibreOfficeReadsTheExportedRows) {
    FillCars(grid, 12);
    io.Options().SetExportHeader(true);
    const std::string path = Export();
    // The conversion gets its own folder as home, profile and output, so it neither reads the
    // user's LibreOffice settings nor meets another running instance. The timeout ends a
    // conversion that hangs.
    const std::string outDir = Temp("lo");
    fs::create_directories(outDir);
    int rc = 0;
    const std::string out = RunCheck("cd " + outDir + " && HOME=" + outDir + " timeout 120 " + Soffice() +
                                         " -env:UserInstallation=file://" + outDir +
                                         "/profile --headless --convert-to csv --outdir " + outDir + " '" + path + "'",
                                     rc);
    ASSERT_EQ(rc, 0) << out;
    std::ifstream csv(outDir + "/QVOGridExport.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    // The header and 12 rows. An ASSERT, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 13u) << out;
    // Dates come out in LibreOffice's own short-date order, whichever that is.
    const auto dated = [](const std::string& line, const std::string& dm, const std::string& md) {
        return ::testing::AnyOf(line.substr(0, line.find(",D")) + "," + dm + line.substr(line.find(",D") + 2),
                                line.substr(0, line.find(",D")) + "," + md + line.substr(line.find(",D") + 2));
    };
    EXPECT_EQ(lines[0], ",Car,Type,Pk,Date,Price");
    EXPECT_THAT(lines[1], dated(",Make0,Model 0,100,D,40000", "01/08/2000", "08/01/2000"));
    EXPECT_THAT(lines[12], dated(",Make11,Model 11,111,D,51000", "12/08/2000", "08/12/2000"));
}

// Whether the file interface can place pictures yet.
template <class F>
constexpr bool kFilesTakePictures = requires(F& f, std::vector<std::uint8_t> d, TImageProperties p) {
    // The file type is a template parameter, so a class without a fitting AddImage makes the
    // constant false instead of failing the build.
    f.AddImage(d, xli_Jpeg, p, at_MoveAndDontResize);
};

// A cell whose text is the index of a picture in the list must become a picture with no text
// beneath it; a cell that names no picture keeps its text.
TEST_F(GridExcelTest, PictureCellsBecomeSheetPicturesWithoutText) {
    TImageList images(8, 8);
    TRasterImage img(8, 8);
    for (auto& b : img.Pixels) b = 0x80;
    // Two pictures are added, so the indexes 0 and 1 are valid and 7 is not.
    images.Add(img);
    images.Add(img);
    grid.SetImages(&images);
    grid.Columns().Add()->SetColumnType(ctDataImage);
    grid.Columns().Add();
    grid.SetTotalRows(4);
    const char* index[] = {"0", "1", "7", "x"};  // the last two name no picture
    for (int r = 0; r < 4; ++r) {
        grid.SetCells(0, r, index[r]);
        grid.SetCells(1, r, "row" + std::to_string(r));
    }
    io.Options().SetExportImages(true);
    const std::string path = Export();
    const XlsDump d = DumpXls(path);
    EXPECT_EQ(d.Value(1, 2), "row0");
    for (int r = 1; r <= 2; ++r) {
        const CellFields* f = d.At(r, 1);
        // Either no cell at all or a formatted empty one is accepted; what matters is that the
        // index does not show beneath the picture.
        EXPECT_TRUE(f == nullptr || f->at("value").empty()) << r;
    }
    // 7 is past the end of the list, so the cell is exported like any other and comes out as a
    // number.
    EXPECT_EQ(d.Value(3, 1), "7.0");
    EXPECT_EQ(d.Value(4, 1), "x");

    // The text checks above run in either case; only the count of placed pictures depends on the
    // file interface.
    if constexpr (!kFilesTakePictures<TExcelFile>) {
        GTEST_SKIP() << "the file interface places no pictures yet";
    } else {
        // The sheet is converted to xlsx because its drawings are XML and can be counted with a
        // text search. grep -o prints each match on its own line, so pictures that share one line
        // of XML are still counted separately.
        const std::string outDir = Temp("lo-pic");
        fs::create_directories(outDir);
        int rc = 0;
        std::string out = RunCheck("cd " + outDir + " && HOME=" + outDir + " timeout 120 " + Soffice() +
                                       " -env:UserInstallation=file://" + outDir +
                                       "/profile --headless --convert-to xlsx --outdir " + outDir + " '" + path + "'",
                                   rc);
        ASSERT_EQ(rc, 0) << out;
        out = RunCheck("unzip -p '" + outDir + "/QVOGridExport.xlsx' 'xl/drawings/*.xml' | grep -o '<xdr:pic>' | wc -l",
                       rc);
        EXPECT_EQ(std::stoi(out), 2);
    }
}

// ---- Options -----------------------------------------------------------------------------------

TEST(GridExcelOptions, AssignCopiesEveryOptionAndRefusesOtherKinds) {
    TAWGIOOptions a, b;
    a.SetImportCellProperties(true);
    a.SetImportFormulas(false);
    a.SetExportCellFormats(false);
    a.SetExportCellProperties(false);
    a.SetExportImages(true);
    a.SetExportReadonlyCellsAsLocked(true);
    a.SetExportWordWrapped(true);
    a.SetExportHTMLTags(false);
    a.SetExportHeader(true);
    a.SetUseExcelStandardColorPalette(false);
    a.SetExportHiddenColumns(false);
    b.Assign(a);
    EXPECT_TRUE(b.ImportCellProperties());
    EXPECT_FALSE(b.ImportFormulas());
    EXPECT_FALSE(b.ExportCellFormats());
    EXPECT_FALSE(b.ExportCellProperties());
    EXPECT_TRUE(b.ExportImages());
    EXPECT_TRUE(b.ExportReadonlyCellsAsLocked());
    EXPECT_TRUE(b.ExportWordWrapped());
    EXPECT_FALSE(b.ExportHTMLTags());
    EXPECT_TRUE(b.ExportHeader());
    EXPECT_FALSE(b.UseExcelStandardColorPalette());
    EXPECT_FALSE(b.ExportHiddenColumns());
    TStringList other;
    // An object of another class has no options to copy, so Assign throws instead of leaving the
    // target silently unchanged.
    EXPECT_THROW(b.Assign(other), EConvertError);

    TQorAdvWebGridExcelIO io;
    // The setters move values into range without an error: a negative start column becomes -1,
    // which means no start is set, sheet rows and columns begin at 1, and the zoom is kept between
    // 10 and 400.
    io.SetGridStartCol(-5);
    io.SetXlsStartRow(0);
    io.SetXlsStartCol(-3);
    io.SetZoom(5);
    EXPECT_EQ(io.GridStartCol(), -1);
    EXPECT_EQ(io.XlsStartRow(), 1);
    EXPECT_EQ(io.XlsStartCol(), 1);
    EXPECT_EQ(io.Zoom(), 10);
    io.SetZoom(900);
    EXPECT_EQ(io.Zoom(), 400);
}

// ---- Import ------------------------------------------------------------------------------------

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The code is passed between single quotes in a shell command, so the Python text must use double
// quotes for its strings.
void RunPython(const std::string& code) {
    int rc = 0;
    const std::string out = RunCheck("/usr/bin/python3 -c '" + code + "'", rc);
    // ASSERT leaves only this helper. The calling test goes on, and its import then fails on the
    // missing file.
    ASSERT_EQ(rc, 0) << out;
}

// Reads a row by its absolute number and over all present columns, so the length of the result
// also shows how many columns an import left.
std::vector<std::string> GridRow(TQorAdvWebGrid& grid, int row) {
    std::vector<std::string> out;
    for (int c = 0; c < grid.Columns().Count(); ++c) out.push_back(grid.Cells(c, row));
    return out;
}

TEST_F(GridExcelTest, ImportsWorkbooksFromXlwtAndLibreOfficeAndDelimitedText) {
    const std::string xlwt = Temp("xlwt.xls");
    RunPython(
        "import xlwt\n"
        "b = xlwt.Workbook()\n"
        "s = b.add_sheet(\"First\")\n"
        "t = b.add_sheet(\"Second\")\n"
        "for r, row in enumerate([[\"Car\", \"Pk\", \"Ok\"], [\"Alpha\", 120, True], [\"Beta\", 2.5, False]]):\n"
        "    for c, v in enumerate(row): s.write(r, c, v)\n"
        "t.write(0, 0, \"other\")\n"
        "s.write(3, 0, xlwt.Formula(\"B2*2\"))\n"
        "b.save(\"" +
        xlwt + "\")\n");
    const std::string csv = Temp("cars.csv");
    // Holds a quoted field with a comma in it and a name in UTF-8, so a plain split at commas or a
    // wrong encoding would both show.
    WriteFile(csv, "Car,Pk,Note\r\nAlpha,120,\"a, b\"\r\nCitro\xc3\xabn,90,x\r\n");
    const std::string txt = Temp("cars.txt");
    WriteFile(txt, "Car\tPk\nAlpha\t120\n");
    const std::string loDir = Temp("lo");
    fs::create_directories(loDir);
    const std::string loSrc = Temp("lo-src.csv");
    // LibreOffice turns the date and the time into real date and time cells when it converts this
    // text, which gives the import a workbook from a second writer.
    WriteFile(loSrc, "Car,Pk,When\nGamma,7,2026-03-04\nDelta,8,13:05:09\n");
    int rc = 0;
    const std::string out =
        RunCheck("cd " + loDir + " && HOME=" + loDir + " timeout 120 " + Soffice() + " -env:UserInstallation=file://" +
                     loDir + "/profile --headless --convert-to xls --outdir " + loDir + " '" + loSrc + "'",
                 rc);
    ASSERT_EQ(rc, 0) << out;
    const std::string lo = loDir + "/lo-src.xls";

    Import(xlwt);
    EXPECT_EQ(io.SheetNamesCount(), 2);
    // The names of all sheets are listed although just one sheet was imported.
    EXPECT_EQ(io.SheetNames()[1], u"Second");
    ASSERT_EQ(grid.Columns().Count(), 3);
    ASSERT_EQ(grid.TotalRows(), 4);
    EXPECT_EQ(GridRow(grid, 0), (std::vector<std::string>{"Car", "Pk", "Ok"}));
    EXPECT_EQ(GridRow(grid, 1)[0], "Alpha");
    EXPECT_EQ(GridRow(grid, 1)[1], "120");
    EXPECT_EQ(GridRow(grid, 2)[1], "2.5");
    // A formula arrives as its text with the equals sign as long as ImportFormulas is on, which it
    // is by default.
    EXPECT_EQ(GridRow(grid, 3)[0], "=B2*2");
    io.Options().SetImportFormulas(false);
    Import(xlwt);
    // Just the absence of the formula text is checked; which result the cell shows depends on what
    // the writer stored.
    EXPECT_NE(GridRow(grid, 3)[0], "=B2*2");

    // The sheet name is matched without regard to case, so "second" finds "Second". The grid
    // shrinks from 3 columns and 4 rows to the single cell of that sheet.
    app.InSession([&] { io.XLSImport(xlwt, u"second"); });
    EXPECT_EQ(grid.Columns().Count(), 1);
    EXPECT_EQ(grid.TotalRows(), 1);
    EXPECT_EQ(grid.Cells(0, 0), "other");

    Import(lo);
    EXPECT_EQ(GridRow(grid, 0), (std::vector<std::string>{"Car", "Pk", "When"}));
    // Its date and time cells show as a date and a time, not as numbers.
    EXPECT_EQ(GridRow(grid, 1), (std::vector<std::string>{"Gamma", "7", "2026-03-04"}));
    EXPECT_EQ(GridRow(grid, 2), (std::vector<std::string>{"Delta", "8", "13:05:09"}));

    Import(csv);
    EXPECT_EQ(io.SheetNamesCount(), 3);
    ASSERT_EQ(grid.TotalRows(), 3);
    EXPECT_EQ(GridRow(grid, 1), (std::vector<std::string>{"Alpha", "120", "a, b"}));
    EXPECT_EQ(GridRow(grid, 2)[0], "Citro\xc3\xabn");

    Import(txt);
    EXPECT_EQ(io.SheetNamesCount(), 3);
    EXPECT_EQ(GridRow(grid, 1), (std::vector<std::string>{"Alpha", "120"}));
}

TEST_F(GridExcelTest, ImportedTextShowsLiterallyAndExportsBackUnchanged) {
    const std::string xls = Temp("hostile.xls");
    RunPython(
        "import xlwt\n"
        "b = xlwt.Workbook()\n"
        "s = b.add_sheet(\"S\")\n"
        "s.write(0, 0, \"</script><script>alert(1)</script>\")\n"
        "s.write(0, 1, \"<img src=x onerror=alert(2)> &amp; <b>b</b>\")\n"
        "b.save(\"" +
        xls + "\")\n");
    Import(xls);
    ASSERT_EQ(grid.TotalRows(), 1);
    ASSERT_EQ(grid.Columns().Count(), 2);
    // Cells returns the text as read; escaping happens when the cell is shown, not when it is
    // stored.
    EXPECT_EQ(grid.Cells(0, 0), "</script><script>alert(1)</script>");
    // An ampersand is escaped too, so the "&amp;" of the workbook becomes "&amp;amp;" and the
    // browser shows the five characters that the sheet holds.
    const std::string expected[] = {"&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
                                    "&lt;img src=x onerror=alert(2)&gt; &amp;amp; &lt;b&gt;b&lt;/b&gt;"};
    for (int c = 0; c < 2; ++c) {
        // The typed mark tells imported text from markup set by the program. Rendering and export
        // both have to respect it, or the text would be taken for HTML.
        EXPECT_TRUE(grid.CellTyped(c, 0)) << c;
        std::string shown;
        grid.GetCellData(c, 0, shown);
        EXPECT_EQ(shown, expected[c]) << c;
    }
    // The rendered table holds no markup of the workbook.
    test::GridRender r;
    const std::string html = r.Table(grid);
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<script>alert")));
    EXPECT_THAT(html, ::testing::Not(::testing::HasSubstr("<img")));
    // Exported again, the sheet holds the text that was read.
    const XlsDump d = DumpXls(Export());
    // For an ordinary cell the export decodes "&amp;" to "&"; for imported text it must not, so
    // both cells come back exactly as they were written.
    EXPECT_EQ(d.Value(1, 1), "</script><script>alert(1)</script>");
    EXPECT_EQ(d.Value(1, 2), "<img src=x onerror=alert(2)> &amp; <b>b</b>");
}

// A date or time cell shows as its number format and the settings write it,
// not as the day number it is stored as.
TEST_F(GridExcelTest, ImportedDatesAndTimesShowAsDatesAndTimes) {
    const std::string xls = Temp("dates.xls");
    RunPython(
        "import xlwt, datetime\n"
        "b = xlwt.Workbook()\n"
        "s = b.add_sheet(\"S\")\n"
        "d = datetime.datetime(2026, 3, 4)\n"
        "t = datetime.time(13, 5, 9)\n"
        "for c, (v, f) in enumerate([(d, \"M/D/YY\"), (d, \"YYYY-MM-DD\"), (d, \"d-mmm-yy\"),\n"
        "                            (t, \"h:mm:ss\"), (t, \"hh:mm\"), (datetime.datetime(2026, 3, 4, 13, 5), \"M/D/YY "
        "h:mm\"),\n"
        "                            (46115, \"General\"), (0.5, \"0.00\"), (\"3/4/2026\", \"@\")]):\n"
        "    s.write(0, c, v, xlwt.easyxf(num_format_str=f))\n"
        "b.save(\"" +
        xls + "\")\n");
    Import(xls);
    ASSERT_EQ(grid.Columns().Count(), 9);
    // "M/D/YY" is a built-in format and follows the settings, here day first, while "YYYY-MM-DD"
    // is applied as written. 46115 has no date format and stays a number, 0.5 does not take the
    // two decimals of its format, and the last cell is text and is left alone.
    EXPECT_EQ(GridRow(grid, 0), (std::vector<std::string>{"04/03/2026", "2026-03-04", "4-Mar-26", "13:05:09", "13:05",
                                                          "04/03/2026 13:05", "46115", "0.5", "3/4/2026"}));
    // The settings' short date decides the built-in date format.
    app.InSession([&] {
        // The same file is imported again with another setting: the first column follows it, while
        // the second, with a format of its own, stays the same.
        WebApplication()->FormatSettings().ShortDateFormat = "yyyy/mm/dd";
        io.XLSImport(xls);
    });
    EXPECT_EQ(grid.Cells(0, 0), "2026/03/04");
    EXPECT_EQ(grid.Cells(1, 0), "2026-03-04");
}

TEST_F(GridExcelTest, ImportTakesColumnPropertiesFromCellFormatsOnRequest) {
    const std::string xls = Temp("styled.xls");
    RunPython(
        "import xlwt\n"
        "b = xlwt.Workbook()\n"
        "s = b.add_sheet(\"S\")\n"
        "st = xlwt.easyxf(\"font: bold on, italic on, colour red, name Courier New, height 280; "
        "align: horiz center; pattern: pattern solid, fore_colour yellow\")\n"
        "s.write(0, 0, \"styled\", st)\n"
        "s.write(0, 1, 12.5)\n"
        "s.write(0, 2, True)\n"
        "b.save(\"" +
        xls + "\")\n");
    io.Options().SetImportCellProperties(true);
    Import(xls);
    ASSERT_EQ(grid.Columns().Count(), 3);
    const auto& styled = *grid.Columns().Items(0);
    EXPECT_EQ(styled.Font().FontName(), "Courier New");
    // The height of 280 twentieths of a point comes back as 14 points, the reverse of what the
    // export writes.
    EXPECT_EQ(styled.Font().Size(), 14);
    EXPECT_TRUE(styled.Font().Bold());
    EXPECT_TRUE(styled.Font().Italic());
    EXPECT_FALSE(styled.Font().Underline());
    EXPECT_EQ(styled.Font().Color(), clRed);
    EXPECT_EQ(styled.Color(), clYellow);
    EXPECT_EQ(styled.Alignment(), taCenter);
    // Without an alignment of their own: numbers right, Booleans centred.
    EXPECT_EQ(grid.Columns().Items(1)->Alignment(), taRightJustify);
    // A cell without a fill leaves its column white.
    EXPECT_EQ(grid.Columns().Items(1)->Color(), clWhite);
    EXPECT_EQ(grid.Columns().Items(2)->Alignment(), taCenter);
    EXPECT_EQ(grid.Cells(1, 0), "12.5");

    io.Options().SetImportCellProperties(false);
    Import(xls);
    // Importing again with the option off must not keep the centred and right-aligned columns of
    // the import before.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.Columns().Items(c)->Alignment(), taLeftJustify) << c;
}

TEST_F(GridExcelTest, ImportFillsRowsFromThePageStartAndTheColumnOffset) {
    const std::string csv = Temp("rows.csv");
    std::string text;
    for (int r = 0; r < 25; ++r) text += "r" + std::to_string(r) + ",x\r\n";
    WriteFile(csv, text);
    grid.SetRowCount(10);
    grid.Columns().Add();
    // More rows than the file has, so the expected 25 shows that the import sets the total anew
    // and does not just extend it.
    grid.SetTotalRows(30);
    // The grid shows page 2, yet row r of the file must land in grid row r, counted from the start
    // of the data.
    grid.SetPage(2);
    io.SetGridStartCol(1);
    // The end column does not cut the import: the file's two columns go to grid columns 1 and 2,
    // and a third column is added for the second of them. Column 0 stays empty.
    io.SetGridEndCol(1);
    Import(csv);
    EXPECT_EQ(grid.TotalRows(), 25);
    EXPECT_EQ(grid.Columns().Count(), 3);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(GridRow(grid, r), (std::vector<std::string>{"", "r" + std::to_string(r), "x"})) << r;
}

TEST_F(GridExcelTest, BadFilesAndSheetsRaiseAndLeaveTheGridAsItWas) {
    FillCars(grid, 3);
    const std::vector<std::string> before = GridRow(grid, 1);
    const std::string junk = Temp("junk.xls");
    // Eight leading bytes and 600 filler bytes under the .xls extension. The file exists and can
    // be opened, so the error has to come from reading its contents.
    WriteFile(junk, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x7f'));
    const std::string xlwt = Temp("one.xls");
    RunPython("import xlwt\nb = xlwt.Workbook()\nb.add_sheet(\"Only\").write(0, 0, 1)\nb.save(\"" + xlwt + "\")\n");

    // Runs a call that has to throw, then checks that the grid still has its six columns and the
    // same row. An empty message accepts any text, for errors whose wording is not fixed here.
    // ADD_FAILURE does not throw, so the grid is checked even when the call went through.
    const auto expectMessage = [&](auto&& call, const std::string& message) {
        try {
            app.InSession(call);
            ADD_FAILURE() << "no error, expected " << message;
        } catch (const Exception& e) {
            if (!message.empty()) {
                EXPECT_EQ(e.Message(), message);
            }
        }
        EXPECT_EQ(grid.Columns().Count(), 6);
        EXPECT_EQ(GridRow(grid, 1), before);
    };
    expectMessage([&] { io.XLSImport(junk); }, "");
    expectMessage([&] { io.XLSImport(Temp("missing.xls")); }, "");
    expectMessage([&] { io.XLSImport(Temp("missing.csv")); }, "");
    // An empty name is an error of its own and does not fall back to the first sheet.
    expectMessage([&] { io.XLSImport(xlwt, u""); }, "Invalid sheet name: \"\"");
    expectMessage([&] { io.XLSImport(xlwt, u"Nope"); }, "Invalid sheet name: \"Nope\"");
    // Sheet numbers count from 1, and the message gives the valid range, which is 1-1 for a
    // workbook with one sheet.
    expectMessage([&] { io.XLSImport(xlwt, 5); },
                  "The index \"5\" of the property \"ActiveSheet\" is not in the range 1-1");

    // No grid is assigned here: listing the sheet names needs only the file, unlike an import or
    // an export.
    TQorAdvWebGridExcelIO lister;
    lister.LoadSheetNames(xlwt);
    ASSERT_EQ(lister.SheetNamesCount(), 1);
    EXPECT_EQ(lister.SheetNames()[0], u"Only");
}

}  // namespace
}  // namespace qor
