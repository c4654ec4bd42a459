// The string-cell grid: cells and their bounds, rows and columns, editing,
// and the cell interface the renderer and the spreadsheet export read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/StringGrid.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

// A grid with `cols` columns and `rows` rows whose cells read "r<row>c<col>".
struct Filled {
    TQorAdvWebGrid grid;
    // The order is required: SetCells raises for a column or row outside the current bounds, so
    // the columns and the row total must exist before the first text is written.
    Filled(int cols, int rows) {
        for (int c = 0; c < cols; ++c) grid.Columns().Add();
        grid.SetTotalRows(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) grid.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    // The loop runs to TotalRows, so comparing the result with a list checks the row count along
    // with the texts.
    std::vector<std::string> Column(int c) {
        std::vector<std::string> out;
        for (int r = 0; r < grid.TotalRows(); ++r) out.push_back(grid.Cells(c, r));
        return out;
    }
};

using test::MessageOf;

// Reading names the bad index and the valid range after a \r, while writing raises the short form
// without them. Both check the row before the column.
TEST(StringGridCells, BoundsAndMessages) {
    Filled f(2, 3);
    TQorAdvWebGrid& g = f.grid;
    EXPECT_EQ(MessageOf([&] { (void)g.Cells(0, 3); }), "Row index out of bounds \r3 is not in range 0..2");
    EXPECT_EQ(MessageOf([&] { (void)g.Cells(0, -1); }), "Row index out of bounds \r-1 is not in range 0..2");
    EXPECT_EQ(MessageOf([&] { (void)g.Cells(2, 0); }), "Column index out of bounds \r2 is not in range 0..1");
    // The row check comes first.
    EXPECT_EQ(MessageOf([&] { (void)g.Cells(9, 9); }), "Row index out of bounds \r9 is not in range 0..2");
    EXPECT_EQ(MessageOf([&] { g.SetCells(0, 3, "x"); }), "Row index out of bounds");
    EXPECT_EQ(MessageOf([&] { g.SetCells(5, 0, "x"); }), "Column index out of bounds");

    // With no rows, reading is lenient and gives an empty text for row 5, but writing to the same
    // cell still raises.
    g.SetTotalRows(0);
    EXPECT_EQ(g.Cells(0, 5), "");
    EXPECT_EQ(MessageOf([&] { g.SetCells(0, 5, "x"); }), "Row index out of bounds");
}

// A new grid has ten rows, so row 1 is valid without setting a total. Writing column 3 first makes
// the row grow to four cells, with the skipped ones reading as empty.
TEST(StringGridCells, WritePadsShortRowsAndInvalidates) {
    TQorAdvWebGrid g;
    for (int i = 0; i < 4; ++i) g.Columns().Add();
    // Adding columns may already have marked the grid, so the flag is cleared to show that the
    // write itself sets it.
    g.ClearInvalidation();
    g.SetCells(3, 1, "last");
    EXPECT_TRUE(g.Invalidated());
    EXPECT_EQ(g.Cells(3, 1), "last");
    EXPECT_EQ(g.Cells(2, 1), "");
}

// At ten rows per page, 35 rows fill pages 0 to 3 and page 3 starts at row 30. Cut to 12 rows, the
// last page is 1 with offset 10, and the grid must move there or it would show a page without
// rows.
TEST(StringGridRows, TotalRowsMovesBackToLastPageAndFreesRows) {
    Filled f(1, 35);
    TQorAdvWebGrid& g = f.grid;
    g.SetPage(3);
    EXPECT_EQ(g.RowOffset(), 30);
    g.SetTotalRows(12);
    EXPECT_EQ(g.Page(), 1);
    EXPECT_EQ(g.RowOffset(), 10);
    EXPECT_EQ(g.Cells(0, 11), "r11c0");
    g.SetTotalRows(14);
    EXPECT_EQ(g.Cells(0, 13), "");  // rows freed before come back empty
    // Both ends of the range are checked before anything changes, so a refused total leaves 14 in
    // place.
    EXPECT_THROW(g.SetTotalRows(-1), EListError);
    EXPECT_EQ(g.TotalRows(), 14);
    EXPECT_THROW(g.SetTotalRows(TQorCustomAdvWebGrid::kMaxTotalRows + 1), EListError);
    EXPECT_EQ(g.TotalRows(), 14);
}

// Row 27 at ten per page lies on page 2, so the offset becomes 20 and the row in the page 7.
// ActiveRow puts the two together again as 20 + 7.
TEST(StringGridRows, ActiveRow) {
    TQorAdvWebGrid g;
    g.SetTotalRows(35);
    g.SetActiveRow(27);
    EXPECT_EQ(g.RowOffset(), 20);
    EXPECT_EQ(g.GetActiveRowInPage(), 7);
    EXPECT_EQ(g.ActiveRow(), 27);
    EXPECT_EQ(MessageOf([&] { g.SetActiveRow(35); }), "Active row should be in range -1..34");
    EXPECT_EQ(MessageOf([&] { g.SetActiveRow(-2); }), "Active row should be in range -1..34");
    // -1 is a valid value meaning no active row; it also takes the grid back to the first page.
    g.SetActiveRow(-1);
    EXPECT_EQ(g.RowOffset(), 0);
    EXPECT_EQ(g.GetActiveRowInPage(), -1);
    // With a row count of 0 there is a single page, so the offset stays 0 and the row in the page
    // equals the absolute row.
    g.SetRowCount(0);
    g.SetActiveRow(30);
    EXPECT_EQ(g.RowOffset(), 0);
    EXPECT_EQ(g.GetActiveRowInPage(), 30);
}

// A move page code asks for while row 2 is in edit: made once the edit ends,
// to the row it named wherever inserted and deleted rows put it; an
// always-editing grid, whose edit never ends, moves at once, the edit with it.
TEST(StringGridRows, AMoveAskedDuringAnEditFollowsItsRow) {
    // A case holds the change made between the asked move and the end of the edit, and the active
    // row expected before and after Cancel.
    struct Case {
        const char* title;
        bool alwaysEdit;
        std::function<void(TQorAdvWebGrid&)> meanwhile;
        int activeDuringEdit;
        int activeAfter;  // once the edit is cancelled
    };
    // Row 2 is in edit and row 8 is the target. Three rows inserted at 0 move them to 5 and 11;
    // two deleted at 3 bring the target to 6; deleting row 8 drops the move, so row 2 stays
    // active. Deleting row 2 ends the edit, so the move happens at once, to 8 - 1 = 7.
    const Case cases[] = {
        {"nothing else", false, [](TQorAdvWebGrid&) {}, 2, 8},
        {"rows inserted above it", false, [](TQorAdvWebGrid& g) { g.InsertRows(0, 3); }, 5, 11},
        {"rows inserted below it", false, [](TQorAdvWebGrid& g) { g.InsertRows(9, 3); }, 2, 8},
        {"rows deleted above it", false, [](TQorAdvWebGrid& g) { g.DeleteRows(3, 2); }, 2, 6},
        {"its row deleted", false, [](TQorAdvWebGrid& g) { g.DeleteRows(8, 1); }, 2, 2},
        {"the row in edit deleted", false, [](TQorAdvWebGrid& g) { g.DeleteRows(2, 1); }, 7, 7},
        {"always editing", true, [](TQorAdvWebGrid&) {}, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Filled f(1, 20);
        TQorAdvWebGrid& g = f.grid;
        g.SetAlwaysEdit(c.alwaysEdit);
        g.SetActiveRow(2);
        // An always-editing grid enters edit in BeginRender, so this call is what sets up the last
        // case.
        g.BeginRender();
        g.Edit();
        g.SetActiveRow(8);
        c.meanwhile(g);
        // Checked before Cancel on purpose: a waiting move must not show yet, or the row in edit
        // would change under the user.
        EXPECT_EQ(g.ActiveRow(), c.activeDuringEdit);
        g.Cancel();
        EXPECT_EQ(g.ActiveRow(), c.activeAfter);
    }
}

// Selection, detail states and dynamic edit texts are kept by absolute row number, so they have to
// move with the rows or they would attach to the wrong ones.
TEST(StringGridRows, DeletingRowsShiftsSelectionDetailStatesAndDynamicEdits) {
    Filled f(2, 6);
    TQorAdvWebGrid& g = f.grid;
    g.Columns().Items(1)->SetColumnType(ctDynEdit);
    for (int r : {1, 4, 5}) g.SetRowSelect(r, true);
    for (int r : {0, 4}) g.SetDetailState(r, true);
    for (int r = 0; r < 6; ++r) g.SetDynEditText(1, r, "d" + std::to_string(r));

    // Rows 1 and 2 go, and old rows 3, 4 and 5 become 1, 2 and 3. The selection of 1, 4, 5 turns
    // into 2, 3 and the open details of 0, 4 into 0, 2, which gives the two lists below.
    g.DeleteRows(1, 2);

    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"r0c0", "r3c0", "r4c0", "r5c0"}));
    EXPECT_EQ(g.TotalRows(), 4);
    EXPECT_EQ(g.SelectList().StrValue(), "0,0,1,1");
    EXPECT_EQ(g.DetailStates().StrValue(), "1,0,1");
    EXPECT_EQ(g.GetDynEditText(1, 1), "d3");
    EXPECT_EQ(g.GetDynEditText(1, 3), "d5");
    // Six entries less the two of the deleted rows: those are dropped, not left behind under an
    // old row number.
    EXPECT_EQ(g.DynEdits().size(), 4u);
}

// Two rows inserted at 1 push every row from 1 on by two: the selection goes from 2 to 4, the
// detail state from 1 to 3 and the edit text from 2 to 4.
TEST(StringGridRows, InsertingRowsShiftsStateAndChecksTheIndexFirst) {
    Filled f(2, 3);
    TQorAdvWebGrid& g = f.grid;
    g.Columns().Items(1)->SetColumnType(ctDynEdit);
    g.SetRowSelect(2, true);
    g.SetDetailState(1, true);
    g.SetDynEditText(1, 2, "two");

    g.InsertRows(1, 2);
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"r0c0", "", "", "r1c0", "r2c0"}));
    EXPECT_TRUE(g.GetRowSelect(4));
    EXPECT_FALSE(g.GetRowSelect(2));
    EXPECT_TRUE(g.GetDetailState(3));
    EXPECT_EQ(g.GetDynEditText(1, 4), "two");

    // The index is tested before any state is shifted. If the order were reversed, the call would
    // raise with the row total intact but the edit text already moved.
    EXPECT_THROW(g.InsertRows(9, 1), EListError);
    EXPECT_EQ(g.TotalRows(), 5);
    EXPECT_EQ(g.GetDynEditText(1, 4), "two");  // nothing shifted by the refused call
}

// Page 2 holds rows 20 to 24. With those gone, 20 rows fill just pages 0 and 1, so the current
// page has to step back.
TEST(StringGridRows, DeleteLastRowsOfLastPageMovesBackAPage) {
    Filled f(1, 25);
    TQorAdvWebGrid& g = f.grid;
    g.SetPage(2);
    g.DeleteRows(20, 5);
    EXPECT_EQ(g.TotalRows(), 20);
    EXPECT_EQ(g.Page(), 1);
}

// Two neighbouring rows are the telling case: deleting row 1 first moves the old row 2 to index 1,
// so a loop that went on to index 2 would remove r3c0 instead.
TEST(StringGridRows, DeleteSelectedRows) {
    Filled f(1, 4);
    TQorAdvWebGrid& g = f.grid;
    g.SetRowSelect(1, true);
    g.SetRowSelect(2, true);
    g.DeleteSelectedRows();
    EXPECT_EQ(g.TotalRows(), 2);
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"r0c0", "r3c0"}));
}

// These calls work on the cell texts of the rows, so after an insert the last text of a row can
// lie beyond the columns and come back into view with a later delete.
TEST(StringGridColumns, InsertDeleteAndClear) {
    Filled f(3, 2);
    TQorAdvWebGrid& g = f.grid;
    g.InsertColumns(1, 1);
    EXPECT_EQ(g.Cells(0, 0), "r0c0");
    EXPECT_EQ(g.Cells(1, 0), "");
    EXPECT_EQ(g.Cells(2, 0), "r0c1");
    EXPECT_EQ(g.Columns().Count(), 3);  // the collection is not changed
    // Row 1 then reads r1c0, empty, r1c1, r1c2; removing two cells from 0 leaves r1c1 and r1c2 at
    // columns 0 and 1.
    g.DeleteColumns(0, 2);
    EXPECT_EQ(g.Cells(0, 1), "r1c1");
    EXPECT_EQ(g.Cells(1, 1), "r1c2");

    // A row that ends before the position is left as it is.
    g.SetTotalRows(3);
    g.InsertColumns(2, 1);
    // A count that runs past the end of a row, here five from column 2, is accepted and does not
    // disturb the cells before it.
    g.DeleteColumns(2, 5);
    EXPECT_EQ(g.Cells(1, 0), "r0c2");
    EXPECT_EQ(g.Cells(0, 2), "");

    // Clearing empties cells in place, unlike deleting: the neighbours in column 0 and, for
    // ClearRows, in row 1 keep their positions.
    g.ClearColumns(1, 1);
    EXPECT_EQ(g.Cells(1, 0), "");
    EXPECT_EQ(g.Cells(0, 0), "r0c1");
    g.ClearRows(0, 1);
    EXPECT_EQ(g.Cells(0, 0), "");
    EXPECT_EQ(g.Cells(0, 1), "r1c1");
    g.ClearCells();
    EXPECT_EQ(g.Cells(0, 1), "");
}

// Cells can be written straight into the row during an edit, and Cancel puts back the texts it had
// when the edit began.
TEST(StringGridEditing, CancelRestoresAndPostStores) {
    Filled f(2, 3);
    TQorAdvWebGrid& g = f.grid;
    g.Columns().Items(0)->SetEditor(edEdit);
    g.SetActiveRow(1);
    g.Edit();
    EXPECT_EQ(g.State(), gsEdit);
    g.SetCells(0, 1, "changed");
    g.Cancel();
    EXPECT_EQ(g.State(), gsBrowse);
    EXPECT_EQ(g.Cells(0, 1), "r1c0");
    g.Cancel();  // nothing while browsing
    EXPECT_EQ(g.Cells(0, 1), "r1c0");

    // Posting: column 0 has an editor, column 1 has none (kept unless forced).
    int posts = 0;
    g.OnPost = [&](TQorCustomWebGrid&) { ++posts; };
    g.BeginEditRow();
    g.PostData().Add("new0");
    g.PostData().Add("new1");
    // With false, a column without an editor keeps its text, since the page had no field for it;
    // the posted new1 is ignored.
    EXPECT_TRUE(g.PostEditRow(false));
    EXPECT_EQ(g.State(), gsBrowse);
    EXPECT_EQ(g.Cells(0, 1), "new0");
    EXPECT_EQ(g.Cells(1, 1), "r1c1");
    // No new data is added before this second post. The entries of the first are still in
    // PostData, and forcing now stores new1 in column 1 too.
    g.BeginEditRow();
    EXPECT_TRUE(g.PostEditRow(true));
    EXPECT_EQ(g.Cells(1, 1), "new1");
    EXPECT_EQ(posts, 2);
}

TEST(StringGridEditing, RefusedPostStoresNothingKeepsTheRowInEditAndFiresOnPost) {
    Filled f(1, 2);
    TQorAdvWebGrid& g = f.grid;
    g.Columns().Items(0)->SetEditor(edEdit);
    bool posted = false;
    // The handler gets the posted values, one per column, and can refuse them all through allow
    // before anything is stored.
    g.OnPostValidate = [](TQorCustomWebGrid&, TStringList& data, bool& allow) {
        EXPECT_EQ(data.Count(), 1);
        allow = false;
    };
    g.OnPost = [&](TQorCustomWebGrid&) { posted = true; };
    g.BeginEditRow();
    g.PostData().Add("refused");
    EXPECT_FALSE(g.PostEditRow(false));
    // OnPost fires even for a refused post, so a handler cannot take it as a sign that data was
    // stored. The return value and the state, still gsEdit, tell that.
    EXPECT_TRUE(posted);
    EXPECT_EQ(g.Cells(0, 0), "r0c0");
    EXPECT_EQ(g.State(), gsEdit);
}

TEST(StringGridEditing, CheckboxValuesAndSetCellDataHandler) {
    Filled f(1, 2);
    TQorAdvWebGrid& g = f.grid;
    TQorAdvWebGridColumn* c = g.Columns().Items(0);
    c->SetEditor(edCheckbox);
    c->SetCheckTrue("Y");
    c->SetCheckFalse("N");
    // SetCellData stores only while the grid is in edit, so the loop below depends on this call.
    g.Edit();
    struct Case {
        const char* posted;
        const char* stored;
    } cases[] = {{"true", "Y"}, {"Y", "Y"}, {"on", "N"}, {"", "N"}};
    // The posted text counts as checked when it is "true" or the column's own true text, Y.
    // Anything else tried here, even "on" or an empty text, stores N.
    for (const Case& k : cases) {
        g.SetCellData(0, 0, k.posted, false);
        EXPECT_EQ(g.Cells(0, 0), k.stored) << k.posted;
    }
    // The handler has the last word: what it leaves in v is stored in place of the checkbox value.
    g.OnSetCellData = [](TQorCustomWebGrid&, int row, int col, std::string& v) {
        EXPECT_EQ(row, 0);
        EXPECT_EQ(col, 0);
        v = "handled";
    };
    g.SetCellData(0, 0, "true", false);
    EXPECT_EQ(g.Cells(0, 0), "handled");
    // Nothing is stored while browsing.
    g.Cancel();
    // Cancel has already restored r0c0, and the call changes nothing, even with true as its last
    // argument.
    g.SetCellData(0, 0, "true", true);
    EXPECT_EQ(g.Cells(0, 0), "r0c0");
}

// A direct edit needs no Edit call: the value is stored while the grid is browsing, unless
// OnDirectEditUpdate clears allow, in which case the call returns false and the cell stays as it
// was.
TEST(StringGridEditing, DirectEditUpdateAndAlwaysEdit) {
    Filled f(1, 2);
    TQorAdvWebGrid& g = f.grid;
    std::string value = "direct";
    EXPECT_TRUE(g.DirectEditUpdate(0, 1, value));
    EXPECT_EQ(g.Cells(0, 1), "direct");
    g.OnDirectEditUpdate = [](TQorCustomWebGrid&, int, int, std::string&, bool& allow) { allow = false; };
    value = "refused";
    EXPECT_FALSE(g.DirectEditUpdate(0, 1, value));
    EXPECT_EQ(g.Cells(0, 1), "direct");

    g.SetAlwaysEdit(true);
    // Setting AlwaysEdit is followed by BeginRender here because the render start is what puts the
    // grid into edit.
    EXPECT_TRUE(g.BeginRender());
    EXPECT_EQ(g.State(), gsEdit);
}

TEST(StringGridReading, CellDataAdaptsHtmlAndFiresEvent) {
    Filled f(1, 12);
    TQorAdvWebGrid& g = f.grid;
    g.SetCells(0, 11, "a<b>\r\nc");
    // GetCellData takes a row within the page, so row 1 on page 1 is absolute row 11.
    g.SetPage(1);  // rows 10 and 11 on this page
    std::string v;
    g.GetCellData(0, 1, v);
    EXPECT_EQ(v, "a<b>\r\nc");
    // With adapting on, angle brackets become entities and the \r\n pair a single <BR>, so the
    // text shows on the page as it was typed.
    g.SetAutoHTMLAdapt(true);
    g.GetCellData(0, 1, v);
    EXPECT_EQ(v, "a&lt;b&gt;<BR>c");
    // Row 5 on this page would be absolute row 15 of 12. It gives a non-breaking space and does
    // not raise, so the last page can be filled up with blank rows.
    g.GetCellData(0, 5, v);  // beyond the rows
    EXPECT_EQ(v, "&nbsp;");
    // The handler receives the row first and the column second, the reverse of the GetCellData
    // call, and its row is the one within the page: 1/0, not 11/0.
    g.OnGetCellData = [](TQorCustomWebGrid&, int row, int col, std::string& value) {
        value = std::to_string(row) + "/" + std::to_string(col);
    };
    g.GetCellData(0, 1, v);
    EXPECT_EQ(v, "1/0");
    EXPECT_TRUE(g.RowExists(1));
    // RowExists is relative to the page too: 10 + 1 is the last row and 10 + 2 is past the end.
    EXPECT_FALSE(g.RowExists(2));

    g.Columns().Items(0)->SetTitle("<T>");
    std::string title;
    g.GetColumnTitle(0, title);
    EXPECT_EQ(title, "&lt;T&gt;");
}

TEST(StringGridReading, HtmlAdaptInverse) {
    TQorAdvWebGrid g;
    EXPECT_EQ(g.HTMLAdapt("a<b"), "a<b");  // off by default
    // Entity names are matched without regard to case, and <BR> is left alone, so this undoes the
    // bracket escapes but not the line breaks.
    EXPECT_EQ(g.HTMLAdaptInv("&LT;x&Gt; &lt;&gt;<BR>"), "<x> <><BR>");
}

TEST(StringGridReading, ComboOptions) {
    TQorAdvWebGrid g;
    TQorAdvWebGridColumn* c = g.Columns().Add();
    c->ComboItems().Add("Red");
    c->ComboItems().Add("Green");
    c->ComboItems().Add("Blue");
    // One value for three items: an item without a value of its own uses its text as the value, as
    // Green and Blue do below.
    c->ComboValues().Add("r");
    std::string out, drawn;
    // The current value selects an option by its text or by its value, so both Green and r find
    // their item. Passing nullptr leaves out the drawn value and the extra option for an unknown
    // one.
    g.GetComboOptions(0, "Green", out, nullptr);
    EXPECT_EQ(out, "<OPTION VALUE=\"r\">Red<OPTION VALUE=\"Green\" SELECTED>Green<OPTION VALUE=\"Blue\">Blue");
    g.GetComboOptions(0, "r", out, nullptr);
    EXPECT_EQ(out, "<OPTION VALUE=\"r\" SELECTED>Red<OPTION VALUE=\"Green\">Green<OPTION VALUE=\"Blue\">Blue");
    // Drawn as an editor, the list gives back its chosen option's value, and
    // a value that is no item is an option of its own, chosen.
    g.GetComboOptions(0, "Red", out, &drawn);
    EXPECT_EQ(drawn, "r");
    // The control character is dropped from the option and from the drawn value alike, so the two
    // still agree when the page sends the value back.
    g.GetComboOptions(0, "Skoda\x01", out, &drawn);
    EXPECT_EQ(out,
              "<OPTION VALUE=\"r\">Red<OPTION VALUE=\"Green\">Green<OPTION VALUE=\"Blue\">Blue"
              "<OPTION VALUE=\"Skoda\" SELECTED>Skoda</OPTION>");
    EXPECT_EQ(drawn, "Skoda");
    g.GetComboOptions(0, "", out, &drawn);
    EXPECT_THAT(out, ::testing::EndsWith("<OPTION VALUE=\"\" SELECTED></OPTION>"));
    EXPECT_EQ(drawn, "");
    // With a prompt index, an empty value chooses that item, so no empty option is added and the
    // drawn value becomes Blue.
    c->SetComboEditorPromptIndex(2);
    g.GetComboOptions(0, "", out, &drawn);
    EXPECT_EQ(out, "<OPTION VALUE=\"r\">Red<OPTION VALUE=\"Green\">Green<OPTION VALUE=\"Blue\" SELECTED>Blue");
    EXPECT_EQ(drawn, "Blue");
    // Quotes and tags in data cannot change the markup.
    c->ComboItems().Clear();
    c->ComboValues().Clear();
    c->ComboItems().Add("\"><script>x</script>");
    g.GetComboOptions(0, "", out, nullptr);
    EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("<script>")));
    // The first and the last "> must be the same one, the end of the VALUE attribute; an unescaped
    // item text would add another.
    EXPECT_EQ(out.find("\">"), out.rfind("\">"));
}

// Rows 0 and 2 get the secondary colour. Row 1 is active and must stay without a band, or its own
// highlight would be painted over.
TEST(StringGridReading, BandsColourEveryRowButTheActiveOne) {
    TQorAdvWebGrid g;
    g.Columns().Add();
    g.Bands().SetActive(true);
    g.Bands().SetPrimaryColor(0x111111);
    g.Bands().SetSecondaryColor(0x222222);
    int total, offset, active;
    g.SetActiveRow(1);
    g.GetPagingInfo(total, offset, active);
    EXPECT_EQ(active, 1);
    // The table builder keeps the active row in page in the grid's Row.
    struct Probe : TQorAdvWebGrid {
        void SetRowInPage(int r) { FPageOffset = r; }
    } probe;
    probe.Columns().Add();
    probe.Bands().Assign(g.Bands());
    probe.SetRowInPage(1);
    TIWFont font;
    const TColor expected[] = {0x222222, clNone, 0x222222};
    for (int row = 0; row < 3; ++row) {
        // The colour is reset for each row, so a value left from the previous row cannot pass for
        // the result.
        TColor color = clNone;
        TAlignment align = taLeftJustify;
        probe.GetCellProp(row, 0, "", color, align, font);
        EXPECT_EQ(color, expected[row]) << row;
    }
}

// GetCellDetail gives the template whatever the row's state, until dsServerOpen limits it to rows
// marked open.
TEST(StringGridReading, CellDetailFollowsServerOpenState) {
    TQorAdvWebGrid g;
    g.Columns().Add()->SetDetailTemplate("detail");
    std::string v;
    g.GetCellDetail(0, 2, v);
    EXPECT_EQ(v, "detail");
    g.SetDetailRowShow(dsServerOpen);
    g.GetCellDetail(0, 2, v);
    EXPECT_EQ(v, "");
    g.SetDetailState(2, true);
    // The handler receives the template text and may add to it, hence "detail!" and not just "!".
    g.OnGetCellDetail = [](TQorCustomWebGrid&, int, int, std::string& value) { value += "!"; };
    g.GetCellDetail(0, 2, v);
    EXPECT_EQ(v, "detail!");
    // There is a single column, so column 3 raises and does not return an empty text.
    EXPECT_THROW(g.GetCellDetail(3, 2, v), EListError);
}

// Clicks during an edit are dropped, not held back: after Cancel the counts are exactly 1, from
// the later calls.
TEST(StringGridReading, HeaderClickFiresOnlyWhileBrowsing) {
    Filled f(1, 2);
    TQorAdvWebGrid& g = f.grid;
    int clicks = 0, sorts = 0;
    g.OnColumnHeaderClick = [&](TQorCustomWebGrid&, int) { ++clicks; };
    g.OnSortClick = [&](TQorCustomWebGrid&, int) { ++sorts; };
    g.Edit();
    g.ColumnHeaderClick(0);
    g.SortClick(0);
    EXPECT_EQ(clicks + sorts, 0);
    g.Cancel();
    g.ColumnHeaderClick(0);
    g.SortClick(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sorts, 1);
}

// The calls take a row within the page, but the handlers get the absolute one: page 2 starts at
// 20, so 3 becomes 23 and 4 becomes 24. The minus sign marks the close event in the shared list.
TEST(StringGridReading, NodeEventsCarryAbsoluteRows) {
    Filled f(1, 30);
    TQorAdvWebGrid& g = f.grid;
    g.SetPage(2);
    std::vector<int> rows;
    g.OnNodeOpen = [&](TQorCustomWebGrid&, int row) { rows.push_back(row); };
    g.OnNodeClose = [&](TQorCustomWebGrid&, int row) { rows.push_back(-row); };
    g.OpenNode(3);
    g.CloseNode(4);
    EXPECT_EQ(rows, (std::vector<int>{23, -24}));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Rows -5 to 1 would reach the real rows 0 and 1 if the range were clipped. DeleteRows ignores the
// whole call instead, while InsertRows raises; in both cases the total of ten and the row states
// stay as they were.
TEST(StringGridRows, NegativeRowIndexChangesNothing) {
    TQorAdvWebGrid g;
    g.Columns().Add();
    g.SetDynEditText(0, 1, "one");
    g.SetDetailState(0, true);
    g.DeleteRows(-5, 7);
    EXPECT_EQ(g.TotalRows(), 10);
    EXPECT_EQ(g.GetDynEditText(0, 1), "one");
    EXPECT_TRUE(g.GetDetailState(0));
    EXPECT_THROW(g.InsertRows(-1, 2), EListError);
    EXPECT_EQ(g.GetDynEditText(0, 1), "one");
}

}  // namespace
}  // namespace qor
