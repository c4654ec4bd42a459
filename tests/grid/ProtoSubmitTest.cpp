// Full-submit commands of the grid: paging, row moves, editing, clicks,
// filters and find, with the events they fire; forged commands end in the
// error message and leave the grid as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/StringGrid.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

// Sends command strings to a grid through Submit and compares the resulting offset, active row,
// edit state and event log with expected values. The struct derives from the grid so that tests
// can set the row offset and read the edit fields directly. A test builds a grid, places the page
// with At, calls Record, submits, then reads the log. Record has to come before Submit, because it
// attaches the handlers that write the log. Refused commands run inside MessageOf, whose result is
// compared with the error text.
struct CmdGrid : TQorAdvWebGrid {
    CmdGrid(int cols, int rows, int rowCount) {
        for (int c = 0; c < cols; ++c) Columns().Add();
        SetRowCount(rowCount);
        SetTotalRows(rows);
        // What the last render's paging query reported.
        FNumRows = rows;
    }
    // Writes the field without paging rules, so a test can start from an offset that is no
    // multiple of the page size, or far beyond the last row.
    void At(int offset) { FRowOffset = offset; }
    int EditRow() const { return FEditRow; }
    const std::string& EditID() const { return FEditID; }
    // Records every event as text.
    std::vector<std::string> log;
    void Record() {
        // The handlers copy this lambda, and with it the pointer to this grid, so a copy of the
        // grid made after Record would still log into the first one.
        auto add = [this](std::string s) { log.push_back(std::move(s)); };
        OnNextPage = [add](TQorCustomWebGrid&) { add("next"); };
        OnPrevPage = [add](TQorCustomWebGrid&) { add("prev"); };
        OnFirstPage = [add](TQorCustomWebGrid&) { add("first"); };
        OnLastPage = [add](TQorCustomWebGrid&) { add("last"); };
        OnGotoPage = [add](TQorCustomWebGrid&, int p) { add("page " + std::to_string(p)); };
        OnGotoRow = [add](TQorCustomWebGrid&, int r) { add("row " + std::to_string(r)); };
        OnAfterGotoLink = [add](TQorCustomWebGrid&, int r, int c) {
            add("after " + std::to_string(r) + "," + std::to_string(c));
        };
        auto cell = [add](std::string name) {
            return [add, name](TQorCustomWebGrid&, int r, int c) {
                add(name + " " + std::to_string(r) + "," + std::to_string(c));
            };
        };
        OnButtonClick = cell("button");
        OnLinkClick = cell("link");
        OnImageClick = cell("image");
        OnCheckClick = cell("check");
        OnCellClick = cell("cell");
        OnValueClick = [add](TQorCustomWebGrid&, int r, int c, const std::string& v) {
            add("value " + std::to_string(r) + "," + std::to_string(c) + "," + v);
        };
        OnComboChange = [add](TQorCustomWebGrid&, int r, int c, const std::string& v) {
            add("combo " + std::to_string(r) + "," + std::to_string(c) + "," + v);
        };
        OnComboPromptSetValue = [add](TQorCustomWebGrid&, int r, int c, int k, const std::string& v) {
            add("prompt " + std::to_string(r) + "," + std::to_string(c) + "," + std::to_string(k) + "," + v);
        };
        OnRowCountChange = [add](TQorCustomWebGrid&, int n) { add("rowcount " + std::to_string(n)); };
        OnFilterSelect = [add](TQorCustomWebGrid&, int c, const std::string& v) {
            add("filter " + std::to_string(c) + "," + v);
        };
        OnFind = [add](TQorCustomWebGrid&, const std::string& v) { add("find [" + v + "]"); };
        OnNodeOpen = [add](TQorCustomWebGrid&, int r) { add("open " + std::to_string(r)); };
        OnNodeClose = [add](TQorCustomWebGrid&, int r) { add("close " + std::to_string(r)); };
    }
};

using test::MessageOf;

TEST(ProtoSubmit, Paging) {
    // Goto takes a page index from 0 while its event counts from 1: Goto2 with 10 rows per page
    // gives offset 20 and "page 3". Last on 20 rows gives 10, not 20, because an exact multiple
    // has no partial page after it. Prev from offset 5 stops at 0.
    struct Case {
        int rows, rowCount, offset;
        std::string command;
        int expected;
        std::string event;
    } cases[] = {
        {25, 10, 0, "Next", 10, "next"},    {25, 10, 20, "Prev", 10, "prev"},  {25, 10, 0, "Prev", 0, "prev"},
        {25, 10, 5, "Prev", 0, "prev"},     {25, 10, 20, "First", 0, "first"}, {25, 10, 0, "Last", 20, "last"},
        {20, 10, 0, "Last", 10, "last"},    {0, 10, 0, "Last", 0, "last"},     {25, 0, 0, "Last", 0, "last"},
        {30, 10, 0, "Goto2", 20, "page 3"}, {30, 5, 0, "Goto5", 25, "page 6"},
    };
    for (const auto& c : cases) {
        CmdGrid g(2, c.rows, c.rowCount);
        g.At(c.offset);
        g.Record();
        g.Submit(c.command);
        EXPECT_EQ(g.RowOffset(), c.expected) << c.command << " " << c.rows << "/" << c.rowCount;
        ASSERT_EQ(g.log.size(), 1u) << c.command;
        EXPECT_EQ(g.log[0], c.event);
    }
}

TEST(ProtoSubmit, ForgedPagingNeverCrashes) {
    CmdGrid g(2, 30, 5);
    g.Record();
    // No rows per page, then the last page: one page of everything.
    g.Submit("RowCount0");
    EXPECT_EQ(g.RowCount(), 0);
    g.Submit("Last");
    EXPECT_EQ(g.RowOffset(), 0);
    g.Submit("Next");
    EXPECT_EQ(g.RowOffset(), 0);
    g.Submit("Goto0");
    EXPECT_EQ(g.RowOffset(), 0);

    CmdGrid h(2, 30, 5);
    // With 30 rows and 5 per page the page indexes run 0 to 5, so Goto6 is the first one refused.
    // Move checks its row against the page (5), BtnClick against all rows (30). CellClick and
    // NodeOpen count from 1, so the message shows one less than the command. Text that does not
    // fit an integer fails in the conversion, before any bounds check.
    const std::pair<std::string, std::string> refused[] = {
        {"Goto2147483647", "Page index out of bounds (2147483647)"},
        {"Goto6", "Page index out of bounds (6)"},
        {"Goto-1", "Page index out of bounds (-1)"},
        {"Goto99999999999", "'99999999999' is not a valid integer value"},
        {"Goto2x", "'2x' is not a valid integer value"},
        {"RowCount2147483647", "Row count out of bounds (2147483647)"},
        {"RowCount-1", "Row count out of bounds (-1)"},
        {"Move5:0", "Row index out of bounds (5)"},
        {"Move0:2", "Column index out of bounds (2)"},
        {"EditRow9G1", "Row index out of bounds (9)"},
        {"BtnClick30:0", "Row index out of bounds (30)"},
        {"CellClick0:1", "Row index out of bounds (-1)"},
        {"CellClick1:3", "Column index out of bounds (2)"},
        {"ColClick-2", "Column index out of bounds (-2)"},
        {"NodeOpen6", "Row index out of bounds (5)"},
        {"CheckClick-2:0", "Row index out of bounds (-2)"},
    };
    for (const auto& [command, message] : refused) {
        const std::string& cmd = command;  // clang 14 lambdas cannot capture a structured binding
        h.At(0);
        EXPECT_EQ(MessageOf([&] { h.Submit(cmd); }), message) << cmd;
        EXPECT_EQ(h.RowOffset(), 0) << cmd;
        EXPECT_EQ(h.RowCount(), 5) << cmd;
    }
    // Next goes no further than the last page, from anywhere.
    h.At(25);
    h.Submit("Next");
    EXPECT_EQ(h.RowOffset(), 25);
    // Adding 5 to this offset would overflow a 32-bit int; the expected result is the last page,
    // 25.
    h.At(INT32_MAX - 2);
    h.Submit("Next");
    EXPECT_EQ(h.RowOffset(), 25);
    // Offsets are computed in 64 bits and clamped.
    h.At(INT32_MAX - 2);
    // Prev just takes 5 off, giving INT32_MAX - 7, and does not pull the offset back to the last
    // page as Next does.
    h.Submit("Prev");
    EXPECT_EQ(h.RowOffset(), INT32_MAX - 7);
}

TEST(ProtoSubmit, RowMovesAndEditing) {
    CmdGrid g(2, 40, 10);
    g.At(20);
    g.Record();
    // The row counts from the top of the page, so 20 + 3 makes row 23 active, while both events
    // still receive 3.
    g.Submit("Move3:1");
    EXPECT_EQ(g.RowOffset(), 20);
    EXPECT_EQ(g.ActiveRow(), 23);
    EXPECT_EQ(g.log, (std::vector<std::string>{"row 3", "after 3,1"}));

    g.log.clear();
    // A veto comes after the row event: "row 4" is logged, but the active row stays and the
    // "after" event is not fired.
    g.OnBeforeGotoLink = [](TQorCustomWebGrid&, int, int, bool& allow) { allow = false; };
    g.Submit("Move4:0");
    EXPECT_EQ(g.ActiveRow(), 23) << "a refused link keeps the row";
    EXPECT_EQ(g.log, (std::vector<std::string>{"row 4"}));
    g.Submit("Move4");
    EXPECT_EQ(g.log.size(), 1u) << "without ':' nothing happens";

    g.At(10);
    // The text after G becomes the edit ID, and row 4 of the page at offset 10 is row 14.
    g.Submit("EditRow4G17");
    EXPECT_EQ(g.EditID(), "17");
    EXPECT_EQ(g.EditRow(), 14);
    EXPECT_EQ(g.State(), gsEdit);
    EXPECT_EQ(g.ActiveRow(), 14);

    // Posted values go into the edited row.
    g.Columns()[0].SetEditor(edEdit);
    // Posted values match columns by position. Column 1 was given no editor, hence "ignored".
    g.PostData().Clear();
    g.PostData().Add("a|b^c");
    g.PostData().Add("ignored");
    g.Submit("PostRow14");
    EXPECT_EQ(g.Cells(0, 14), "a|b^c");
    EXPECT_EQ(g.State(), gsBrowse);

    // This row counts from 1: 10 + 2 - 1 = 11.
    g.Submit("EditClick2:1");
    EXPECT_EQ(g.ActiveRow(), 11);
    EXPECT_EQ(g.State(), gsEdit);
    g.SetCells(0, 11, "changed");
    g.Submit("CancelRow");
    EXPECT_EQ(g.State(), gsBrowse);
}

TEST(ProtoSubmit, ClicksAndValues) {
    CmdGrid g(4, 30, 10);
    g.At(20);
    g.Record();
    g.Columns()[3].SetComboEditorPromptSave(true);
    g.Columns()[3].SetEditor(edCombo);
    g.Columns()[1].SetEditor(edEdit);
    g.Columns()[1].FilterList().Add("x");
    g.Columns()[1].FilterList().Add("y");
    for (const std::string cmd :
         {"BtnClick22:1", "LnkClick22:2", "ImgClick2:1", "CellClick1:1", "ValClick2:3:a:b", "ComboChange2:1:v:w",
          "Filter1:y", "Filter1:z", "Find:", "Find:Goto2", "RowCount25", "NodeOpen1", "NodeClose2",
          // Check clicks: the row within the page, or -1 for the header box;
          // the event gets the absolute row on this path as on the callback.
          "CheckClick2:0", "CheckClick-1:3", "Nothing", "xGoto2"})
        g.Submit(cmd);
    // Button and link rows pass through unchanged; cell and value clicks lose one from row and
    // column, so 2:3 arrives as 1,2. Nodes also add the offset: 20 + 1 - 1 = 20. Values keep later
    // colons, as in "a:b". "Nothing" and "xGoto2" log no event, since a command has to match from
    // its first character.
    EXPECT_EQ(g.log, (std::vector<std::string>{"button 22,1", "link 22,2", "image 2,1", "cell 0,0", "value 1,2,a:b",
                                               "combo 2,1,v:w", "filter 1,y", "filter 1,z", "find []", "find [Goto2]",
                                               "rowcount 25", "open 20", "close 21", "check 22,0", "check -1,3"}));
    // The last filter command named "z", which is not in the list of "x" and "y", so no entry is
    // selected although the event fired.
    EXPECT_EQ(g.Columns()[1].FilterIndex(), -1);
    EXPECT_EQ(g.RowCount(), 25);

    // ComboPromptSetValue: the prompted value in a column that saves it, the
    // posted values elsewhere.
    CmdGrid h(4, 30, 10);
    h.Record();
    h.Columns()[3].SetComboEditorPromptSave(true);
    h.Columns()[3].SetEditor(edCombo);
    h.Columns()[1].SetEditor(edEdit);
    h.SetActiveRow(2);
    h.BeginEditRow();
    for (const char* v : {"p0", "p1", "p2", "p3"}) h.PostData().Add(v);
    h.Submit("ComboPromptSetValue2:3:1:abc");
    // The command gives row 2, column 3, prompt index 1 and the value. Column 3 takes "abc"
    // instead of its posted "p3"; column 1 keeps its own "p1". Cells takes the column first.
    EXPECT_EQ(h.log, (std::vector<std::string>{"prompt 2,3,1,abc"}));
    EXPECT_EQ(h.Cells(3, 2), "abc");
    EXPECT_EQ(h.Cells(1, 2), "p1");
}

}  // namespace
}  // namespace qor
