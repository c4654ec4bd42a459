// The grid as an object: defaults, the row and page model with its clamps,
// the integer list and the row-state lists.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "grid/StringGrid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWServer.h"

namespace qor {
namespace {

// These are the defaults of the base class on its own. It reports version 0 and an empty version
// string, where TQorAdvWebGrid gives its real version in the next test. EXPECT checks carry on
// after a failure, so one run lists every default that has changed.
TEST(GridDefaults, NewBaseGridHasDocumentedInitialValues) {
    TQorCustomWebGrid grid;
    EXPECT_EQ(grid.Page(), 0);
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(grid.RowOffset(), 0);
    // Columns are counted from 0, so -1 cannot be mistaken for the first column. That matters here
    // because a new grid has no columns at all.
    EXPECT_EQ(grid.ActiveColumn(), -1);
    EXPECT_EQ(grid.RadioSelection(), -1);
    EXPECT_EQ(grid.StretchColumn(), -1);
    EXPECT_EQ(grid.Columns().Count(), 0);
    EXPECT_EQ(grid.Width(), 384);
    EXPECT_EQ(grid.Height(), 260);
    EXPECT_EQ(grid.Color(), clNone);
    EXPECT_TRUE(grid.ShowColumnHeader());
    EXPECT_EQ(grid.ColumnHeaderColor(), clBtnFace);
    EXPECT_EQ(grid.DefaultColumnHeaderHeight(), 22);
    EXPECT_EQ(grid.DefaultRowHeight(), 22);
    EXPECT_EQ(grid.HeaderStyle(), hsRaised);
    EXPECT_EQ(grid.SelectColor(), clHighlight);
    EXPECT_EQ(grid.SelectFontColor(), clHighlightText);
    EXPECT_EQ(grid.FooterColor(), clBtnFace);
    EXPECT_FALSE(grid.ShowFooter());
    EXPECT_TRUE(grid.ShowSelect());
    EXPECT_TRUE(grid.SelectPersistent());
    EXPECT_EQ(grid.MouseSelect(), msNone);
    EXPECT_EQ(grid.DecimalPoint(), '.');
    EXPECT_EQ(grid.DateSeparator(), '/');
    EXPECT_EQ(grid.DateFormat(), gdEU);
    EXPECT_EQ(grid.DetailRowShow(), dsNormal);
    EXPECT_TRUE(grid.RenderStyleTag());
    EXPECT_FALSE(grid.AsyncPaging());
    EXPECT_TRUE(grid.RenderSize());
    EXPECT_EQ(grid.GetVersionNr(), 0);
    EXPECT_EQ(grid.GetVersionString(), "");
    EXPECT_EQ(grid.NameOfDays().CommaText(), "Sun,Mon,Tue,Wed,Thu,Fri,Sat");
    EXPECT_EQ(grid.NameOfMonths().Count(), 12);
    EXPECT_EQ(grid.NameOfMonths()[0], "January");
    EXPECT_EQ(grid.NameOfMonths()[11], "December");
    // Every borders object the grid creates is collapsed with width 1.
    for (TQorRGBorders* b : {&grid.Borders(), &grid.ColumnHeaderBorders(), &grid.FooterBorders(),
                             &grid.Controller().Borders(), &grid.RowHeader().Borders()}) {
        EXPECT_TRUE(b->Collapsed());
        EXPECT_EQ(b->Width(), 1);
    }
    EXPECT_EQ(grid.Scroll().Style(), scNever);
    EXPECT_TRUE(grid.Scroll().ScrollIntoView());
    EXPECT_TRUE(grid.Scroll().Persistent());
    EXPECT_EQ(grid.Scroll().ScrollbarFaceColor(), clNone);
    EXPECT_FALSE(grid.OuterBorder().Show());
    EXPECT_EQ(grid.OuterBorder().Color(), 0);
    // A run-time grid has no stored pictures.
    EXPECT_TRUE(grid.Indicators().Browse().Empty());
    EXPECT_TRUE(grid.Glyphs().EditButton().Empty());
    EXPECT_TRUE(grid.Nodes().NodeOpen().Empty());
}

TEST(GridDefaults, StringGridStartsWithTenEmptyRowsAndReportsVersion) {
    TQorAdvWebGrid grid;
    EXPECT_EQ(grid.TotalRows(), 10);
    EXPECT_EQ(grid.State(), gsBrowse);
    EXPECT_EQ(grid.Delimiter(), '\0');
    EXPECT_FALSE(grid.AlwaysEdit());
    EXPECT_EQ(grid.GetVersionNr(), 0x05010000);
    EXPECT_EQ(grid.GetVersionString(), "5.1.0.0 May, 2012");
    // The column is added first so that (0, 9) names a real cell: column 0 in the last of the ten
    // starting rows.
    grid.Columns().Add();
    std::string value;
    grid.GetCellData(0, 9, value);
    // The same empty cell reads two ways. GetCellData fills in the non-breaking space entity for
    // the page, while Cells returns the stored text, which is empty.
    EXPECT_EQ(value, "&nbsp;");
    EXPECT_EQ(grid.Cells(0, 9), "");
}

TEST(GridDefaults, IdSetsTextId) {
    TQorCustomWebGrid grid;
    grid.SetID(1);
    EXPECT_EQ(grid.IDS(), "G1");
}

TEST(GridDefaults, DetailGridIsMarkedDetail) {
    // Declared before the master, so it is destroyed after it: the master holds only a pointer to
    // this grid.
    TQorAdvDetailWebGrid detail;
    TQorAdvWebGrid master;
    master.SetDetailGrid(&detail);
    EXPECT_EQ(master.GetDetailGrid(0), &detail);
    // The handler receives the grid pointer by reference and can change the answer for a single
    // row. Here row 2 ends up without a detail grid, although the master still has one set.
    master.OnGetDetailGrid = [](TQorCustomWebGrid&, int row, TQorCustomWebGrid*& grid) {
        if (row == 2) grid = nullptr;
    };
    EXPECT_EQ(master.GetDetailGrid(2), nullptr);
    // Passing the detail grid to Notification makes the master drop its pointer to it, so
    // DetailGrid reads null afterwards.
    master.Notification(&detail);
    EXPECT_EQ(master.DetailGrid(), nullptr);
}

// ---- Page arithmetic -----------------------------------------------------------

TEST(GridPaging, PageFollowsRowOffsetAndRowCount) {
    // The offset is page times row count, and Page divides it back: 3 * 25 = 75, then 75 / 25 = 3.
    // Page -4 with 10 rows would give -40, which is stored as 0. With a row count of 0 or less
    // there is nothing to divide by, so Page answers -1.
    struct Case {
        int rowCount, page, offset, readBack;
    } cases[] = {
        {25, 3, 75, 3},                  // the documented case
        {10, 0, 0, 0},  {10, -4, 0, 0},  // negative offsets are stored as 0
        {0, 5, 0, -1},                   // RowCount 0: Page reads -1, the offset is 0
        {-3, 2, 0, -1},
    };
    for (const Case& c : cases) {
        TQorCustomWebGrid grid;
        // The row count must be set before the page, because SetPage uses the row count in force
        // at that moment. In the other order, page 3 would be worked out with the default of 10
        // rows.
        grid.SetRowCount(c.rowCount);
        grid.SetPage(c.page);
        EXPECT_EQ(grid.RowOffset(), c.offset) << c.rowCount << " " << c.page;
        EXPECT_EQ(grid.Page(), c.readBack) << c.rowCount << " " << c.page;
    }
}

TEST(GridPaging, PostedPageNumberIsClampedNotOverflowed) {
    // 2^31-1 pages of 25 rows would be far beyond a 32-bit offset.
    TQorAdvWebGrid grid;
    grid.SetRowCount(25);
    grid.SetPage(INT32_MAX);
    // A product that wrapped round in 32 bits could come out negative or off a page boundary; this
    // check and the next catch both.
    EXPECT_GE(grid.RowOffset(), 0);
    EXPECT_EQ(grid.RowOffset() % 25, 0);
    // The highest whole page is 2147483647 / 25 = 85899345. Its offset is 85899345 * 25 =
    // 2147483625, which still fits in 32 bits, and the 22 values above it are left unused.
    EXPECT_EQ(grid.Page(), INT32_MAX / 25);
    // Nothing was allocated for it: the grid still holds its rows only, and
    // the page shows no rows.
    EXPECT_EQ(grid.TotalRows(), 25);
    // RowExists counts from the start of the current page. Row 0 of the grid does exist, but row 0
    // of this far page lies well past the 25 rows held.
    EXPECT_FALSE(grid.RowExists(0));
    int total, offset, active;
    grid.GetPagingInfo(total, offset, active);
    EXPECT_EQ(total, 25);
    EXPECT_EQ(offset, grid.RowOffset());
    // Lowering TotalRows brings it back to the last page that exists.
    grid.SetTotalRows(30);
    // With 30 rows at 25 a page, the last row is 29 and 29 / 25 = 1, so the offset falls back to
    // 25. SetPage alone does not limit the page to the existing rows; SetTotalRows does.
    EXPECT_EQ(grid.Page(), 1);
    EXPECT_EQ(grid.RowOffset(), 25);
}

TEST(GridPaging, StringGridPageChangeActivatesFirstRowOfPage) {
    TQorAdvWebGrid grid;
    grid.SetTotalRows(100);
    grid.SetRowCount(25);
    grid.Columns().Add()->SetEditor(edEdit);
    grid.SetActiveRow(3);
    // An edit is begun on row 3 so that the gsBrowse check at the end shows the page change has
    // closed it.
    grid.Edit();
    grid.SetPage(3);
    EXPECT_EQ(grid.RowOffset(), 75);
    EXPECT_EQ(grid.ActiveRow(), 75);
    // ActiveRow counts over the whole grid and this one within the page: 75 - 75 = 0.
    EXPECT_EQ(grid.GetActiveRowInPage(), 0);
    EXPECT_EQ(grid.State(), gsBrowse);
}

TEST(GridPaging, RowCountRaisesTotalRowsAndInvalidates) {
    TQorAdvWebGrid grid;
    grid.ClearInvalidation();
    grid.SetRowCount(40);
    EXPECT_EQ(grid.TotalRows(), 40);
    EXPECT_TRUE(grid.Invalidated());
    // TotalRows only follows the row count upwards. It rose from 10 to 40 above, and a smaller
    // page size leaves those 40 rows in place.
    grid.SetRowCount(5);
    EXPECT_EQ(grid.TotalRows(), 40);
    EXPECT_EQ(grid.RowOffset(), 0);
}

// ---- TIntList ---------------------------------------------------------------------

TEST(GridIntList, CommaTextGrowthAndNegativeIndex) {
    TIntList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.Add(3);
    list.Add(0);
    list.Add(12);
    EXPECT_EQ(list.StrValue(), "3,0,12");
    EXPECT_EQ(changes, 3);

    // Setting the text replaces the old entries rather than adding to them, so two remain instead
    // of five.
    list.SetStrValue("4,5");
    EXPECT_EQ(list.StrValue(), "4,5");
    EXPECT_EQ(list.Count(), 2);

    // Reading past the end appends zeros, one change event each.
    changes = 0;
    EXPECT_EQ(list.Get(7), 0);
    EXPECT_EQ(list.Count(), 8);
    // The list held 2 entries and index 7 needs 8, so 6 zeros were added. A plain read can
    // therefore fire OnChange, which a handler must be ready for.
    EXPECT_EQ(changes, 6);

    // Negative indexes read 0 and are ignored on write.
    EXPECT_EQ(list.Get(-1), 0);
    list.Set(-3, 9);
    EXPECT_EQ(list.Count(), 8);

    // With 8 entries, index 9 is first reached by adding a zero at index 8; the 7 then becomes the
    // tenth entry.
    list.Set(9, 7);
    EXPECT_EQ(list.StrValue(), "4,5,0,0,0,0,0,0,0,7");
    list.Delete(0);
    EXPECT_EQ(list.Get(0), 5);

    TIntList empty;
    EXPECT_EQ(empty.StrValue(), "");
}

TEST(GridIntList, BadCommaTextRaisesAndKeepsEarlierParts) {
    TIntList list;
    // Parts are converted and added from left to right, so 1 is already in the list when x fails,
    // and 3 is not reached. The caller gets the exception and a partly filled list, with no
    // rollback.
    EXPECT_THROW(list.SetStrValue("1,x,3"), EConvertError);
    EXPECT_EQ(list.StrValue(), "1");
}

TEST(GridIntList, GrowthIsCapped) {
    TIntList list;
    // Past the cap, reading and writing differ. A read can answer 0 without growing the list, but
    // a write has nowhere to put its value and raises instead of losing it.
    EXPECT_EQ(list.Get(1'000'000'000), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list.Set(1'000'000'000, 1), EListError);
    EXPECT_EQ(list.Count(), 0);
}

// ---- Row-state lists -----------------------------------------------------------------

TEST(GridRowState, SelectionGrowsOnReadAndClears) {
    TQorAdvWebGrid grid;
    EXPECT_FALSE(grid.GetRowSelect(4));
    // Asking about row 4 extends the list to indexes 0 to 4, hence 5 entries, although nothing has
    // been selected.
    EXPECT_EQ(grid.SelectList().Count(), 5);
    grid.SetRowSelect(2, true);
    EXPECT_TRUE(grid.GetRowSelect(2));
    EXPECT_FALSE(grid.GetRowSelect(-1));
    grid.ClearInvalidation();
    grid.ClearRowSelect();
    EXPECT_FALSE(grid.GetRowSelect(2));
    // Clearing sets the entries to 0 and keeps them. Had they been removed, the read of row 2 just
    // above would have regrown the list to only 3.
    EXPECT_EQ(grid.SelectList().Count(), 5);
    EXPECT_TRUE(grid.Invalidated());
}

TEST(GridRowState, PostedRowIndexBeyondRowsIsRejectedNotAllocated) {
    TQorAdvWebGrid grid;
    const int posted = 1'000'000'000;
    // A read of a row that does not exist answers false and leaves the list alone, whereas the
    // setters below raise.
    EXPECT_FALSE(grid.GetRowSelect(posted));
    EXPECT_FALSE(grid.GetDetailState(posted));
    EXPECT_EQ(grid.SelectList().Count(), 0);
    // Wrapping the lambdas in std::function gives them one type, so a single loop can put all
    // three setters through the same check.
    for (auto attempt : std::initializer_list<std::function<void()>>{
             [&] { grid.SetRowSelect(posted, true); },
             [&] { grid.SetDetailState(posted, true); },
             [&] { grid.SetActiveDetailRow(posted); },
         }) {
        try {
            attempt();
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Row index out of bounds");
        }
    }
    // With column 0 in place, the row index is the only thing left for SetDynEditText to refuse.
    grid.Columns().Add();
    EXPECT_THROW(grid.SetDynEditText(0, posted, "x"), Exception);
    EXPECT_EQ(grid.SelectList().Count(), 0);
    EXPECT_EQ(grid.DetailStates().Count(), 0);
    EXPECT_TRUE(grid.DynEdits().empty());
}

TEST(GridRowState, DetailStates) {
    TQorAdvWebGrid grid;
    EXPECT_FALSE(grid.GetDetailState(3));
    EXPECT_EQ(grid.DetailStates().Count(), 0);  // reading does not grow
    grid.SetDetailState(1, true);
    EXPECT_EQ(grid.DetailStates().StrValue(), "0,1");
    // Opening a row's detail also makes it the active detail row.
    EXPECT_EQ(grid.ActiveDetailRow(), 1);
    grid.SetActiveDetailRow(4);
    // Making row 4 active closes row 1 as well: the list grows to 5 entries and only the last is
    // set.
    EXPECT_EQ(grid.DetailStates().StrValue(), "0,0,0,0,1");
    EXPECT_EQ(grid.ActiveDetailRow(), 4);
    grid.ClearInvalidation();
    grid.ClearDetailStates();
    EXPECT_EQ(grid.ActiveDetailRow(), -1);
    EXPECT_TRUE(grid.Invalidated());
}

TEST(GridRowState, DynamicEditStore) {
    TQorAdvWebGrid grid;
    for (int i = 0; i < 3; ++i) grid.Columns().Add();
    grid.Columns().Items(2)->SetDefaultDynEdit("0");

    EXPECT_EQ(grid.GetDynEditText(2, 5), "0");  // the column's default
    EXPECT_EQ(grid.GetDynEditText(7, 5), "");   // no such column

    grid.ClearInvalidation();
    grid.SetDynEditText(2, 5, "a^b");
    ASSERT_EQ(grid.DynEdits().size(), 1u);
    // An entry is stored as E, row, C, column, a caret and the text. The row comes first here,
    // although the calls take the column first.
    EXPECT_EQ(grid.DynEdits()[0], "E5C2^a^b");
    EXPECT_TRUE(grid.Invalidated());
    EXPECT_EQ(grid.GetDynEditText(2, 5), "a^b");  // only the first "^" separates

    grid.ClearInvalidation();
    grid.SetDynEditText(2, 5, "second");
    EXPECT_EQ(grid.DynEdits().size(), 1u);
    EXPECT_FALSE(grid.Invalidated());  // replacing in place does not invalidate
    EXPECT_EQ(grid.GetDynEditText(2, 5), "second");

    // "E1C2^" is not a prefix match for row 11.
    grid.SetDynEditText(2, 1, "row one");
    EXPECT_EQ(grid.GetDynEditText(2, 1), "row one");
    // A new grid has 10 rows, so writing to row 11 would be refused as out of bounds. Twelve rows
    // make indexes 0 to 11 valid.
    grid.SetTotalRows(12);
    EXPECT_EQ(grid.GetDynEditText(2, 11), "0");
    grid.SetDynEditText(2, 11, "row eleven");
    EXPECT_EQ(grid.GetDynEditText(2, 1), "row one");
    EXPECT_EQ(grid.GetDynEditText(2, 11), "row eleven");

    grid.ClearDynEdits();
    EXPECT_TRUE(grid.DynEdits().empty());
}

// ---- Base part of inserting and deleting rows ---------------------------------------

std::vector<std::string> DynRows(const TQorCustomWebGrid& grid) { return grid.DynEdits(); }

TEST(GridRowShift, DeleteRowsShiftsDynamicEditsAndDetailStates) {
    // Removing rows 2 and 3 from six detail states leaves four. With three states only index 2
    // falls in the deleted range, so two are left and the delete must not run past the end of the
    // list.
    struct Case {
        int detailCount;
        std::string detailsAfter;
    } cases[] = {{6, "0,1,0,0"}, {3, "0,1"}};
    for (const Case& c : cases) {
        TQorAdvWebGrid grid;
        grid.Columns().Add();
        for (int row : {1, 2, 3, 4, 7}) grid.SetDynEditText(0, row, "r" + std::to_string(row));
        for (int i = 0; i < c.detailCount; ++i) grid.SetDetailState(i, i == 1);
        // The qualified name calls the base class version even on a TQorAdvWebGrid, so only the
        // shifting of edits and detail states is tested.
        grid.TQorCustomWebGrid::DeleteRows(2, 2);
        // Rows 2 and 3 lose their entries, and later rows move up by two: 4 becomes 2 and 7
        // becomes 5. The texts keep the old row numbers, which shows where each entry came from.
        EXPECT_EQ(DynRows(grid), (std::vector<std::string>{"E1C0^r1", "E2C0^r4", "E5C0^r7"}));
        EXPECT_EQ(grid.DetailStates().StrValue(), c.detailsAfter);
    }
}

TEST(GridRowShift, InsertRowsRaisesDynamicEditRowsAndDetailStates) {
    TQorAdvWebGrid grid;
    grid.Columns().Add();
    grid.SetDynEditText(0, 0, "a");
    grid.SetDynEditText(0, 3, "b");
    grid.TQorCustomWebGrid::InsertRows(0, 1);
    EXPECT_EQ(DynRows(grid), (std::vector<std::string>{"E1C0^a", "E4C0^b"}));
    EXPECT_EQ(grid.DetailStates().Count(), 0);  // an empty list stays empty
    grid.SetDetailState(1, true);
    grid.TQorCustomWebGrid::InsertRows(0, 1);
    // The new row puts a 0 in front, so "0,1" becomes "0,0,1" and the open detail moves from row 1
    // to row 2 with its row.
    EXPECT_EQ(grid.DetailStates().StrValue(), "0,0,1");
}

TEST(GridRowShift, HugeCountsFromOutsideStayBounded) {
    TQorAdvWebGrid grid;
    grid.Columns().Add();
    grid.SetDetailState(3, true);
    grid.SetDynEditText(0, 9, "last");
    // Start plus count, 2 + 2147483647, does not fit in 32 bits, so the count has to be cut to the
    // 8 rows that follow row 1. The call is unqualified this time, so TotalRows drops too.
    grid.DeleteRows(2, INT32_MAX);
    EXPECT_EQ(grid.TotalRows(), 2);
    EXPECT_EQ(grid.DetailStates().StrValue(), "0,0");
    EXPECT_TRUE(grid.DynEdits().empty());
    // A start beyond the last row deletes nothing.
    grid.DeleteRows(INT32_MAX, INT32_MAX);
    EXPECT_EQ(grid.TotalRows(), 2);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST(GridUnit, RegistersItsScriptFilesOnce) {
    RegisterGridScripts();
    RegisterGridScripts();
    EXPECT_EQ(TIWServer::InternalFileResource("/js/QVOGRID.js"), "IW_JS_QVOGRID");
    EXPECT_EQ(TIWServer::InternalFileResource("/js/QVOJQUERY.js"), "IW_JS_QVOJQUERY");
    EXPECT_EQ(TIWServer::InternalFileResource("/js/QVOQTIP.js"), "IW_JS_QVOQTIP");
    // Each byte is one part of the version, highest first: 0A, 0B, 0C, 0D give 10.11.12.13. In the
    // same way 0x05010000 gives 5.1.0.0.
    EXPECT_EQ(GridVersionString(0x0A0B0C0D), "10.11.12.13 May, 2012");
}

}  // namespace
}  // namespace qor
