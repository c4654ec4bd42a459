// The asynchronous handlers, the API for event handlers and the reply calls,
// called directly inside a session: which events fire with which rows, and
// which client calls the reply gets, in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/StringGrid.h"
#include "platform/web/IWApplication.h"
#include "testenv/TestApp.h"
#include "tests/testenv/Raised.h"

namespace qor {
namespace {

// Exercises a string grid with no page or form around it: ApiGrid lets a test place the page and
// post a state directly, and Fixture supplies the session whose callback response collects the
// script calls. A test sets the offset with At, posts a state with Post and then calls a handler,
// inside Run when it needs the calls that code queued. The handler takes its arguments from
// markers at the end of the state, such as cellr2 or gotop1, so Post has to come first. Offset,
// edit state and event handlers carry over from one step of a test to the next.
struct ApiGrid : TQorAdvWebGrid {
    ApiGrid(int cols, int rows, int rowCount) {
        // The replies address the grid by its name in upper case: GRID1Obj in the calls, GRID1 as
        // the rendered id.
        SetName("Grid1");
        for (int c = 0; c < cols; ++c) Columns().AddDefault()->SetTitle("T" + std::to_string(c));
        // rowCount is the page size and rows the total, so ApiGrid(3, 40, 10) has three columns
        // and four pages of ten rows.
        SetRowCount(rowCount);
        SetTotalRows(rows);
        // Each text names its own cell, r2c0 being row 2, column 0, while SetCells takes the
        // column first.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        FNumRows = rows;
    }
    // Writes the field itself, so no page move runs and no call is queued. After At(20), page row
    // 2 is row 22 of the data.
    void At(int offset) { FRowOffset = offset; }
    void Post(const std::string& state) { SetValue(state); }
    int EditRowField() const { return FEditRow; }
};

struct Fixture {
    test::TestApp app;
    // Copies the calls before clearing the response, so the next read holds only what was queued
    // since.
    std::vector<std::string> Scripts() {
        std::vector<std::string> s = app.Session().CallBackResponse().Scripts();
        app.Session().CallBackResponse().Clear();
        return s;
    }
    template <class F>
    std::vector<std::string> Run(F&& f) {
        // Some tests enter the session without Run; clearing here keeps calls left from that out
        // of the result.
        app.Session().CallBackResponse().Clear();
        app.InSession(std::forward<F>(f));
        return Scripts();
    }
};

// Looks for the text inside a single call: a text spanning two calls is not found, and the order
// of calls is not checked. Tests that care about order compare calls[0] or the whole list.
bool Has(const std::vector<std::string>& calls, const std::string& text) {
    for (const auto& c : calls)
        if (c.find(text) != std::string::npos) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& calls) {
    std::string s;
    for (const auto& c : calls) s += c + "\n";
    return s;
}

using test::MessageOf;

TEST(AsyncApi, CellActionsAndTheirRows) {
    Fixture fx;
    ApiGrid g(3, 40, 10);
    std::vector<std::string> log;
    // Builds one logging handler per event. The name is copied, since the parameter ends with this
    // call; the log is shared by reference, so it records the order across events.
    auto cell = [&](std::string name) {
        return [&log, name](TQorCustomWebGrid&, TStringList&, int r, int c) {
            log.push_back(name + " " + std::to_string(r) + "," + std::to_string(c));
        };
    };
    g.OnAsyncCellClick = cell("cell");
    g.OnAsyncButtonClick = cell("button");
    g.OnAsyncImageClick = cell("image");
    g.OnAsyncLinkClick = cell("link");
    g.OnAsyncRowSelect = [&](TQorCustomWebGrid&, TStringList&, int r, bool on) {
        log.push_back("select " + std::to_string(r) + (on ? " on" : " off"));
    };
    g.OnAsyncComboChange = [&](TQorCustomWebGrid&, TStringList&, int r, int c, const std::string& v) {
        log.push_back("combo " + std::to_string(r) + "," + std::to_string(c) + "," + v);
    };
    g.OnAsyncFind = [&](TQorCustomWebGrid&, TStringList&, const std::string& k) { log.push_back("find " + k); };
    // After x come three empty fields, one for each column's editor value; the markers appended
    // below start behind them. A grid of two columns has two such fields.
    const std::string head = "0000000000|R0|0^0|x|||";
    TStringList p;
    fx.Run([&] {
        g.At(20);
        g.Post(head + "|cellr2|cellc1");
        g.DoAsyncCellClick(p);
        // Row 22 is already a row of the page at offset 20 and is reported as it is, while cellr2
        // above became 20 + 2 = 22.
        g.Post(head + "|cellr22|cellc1");
        g.DoAsyncButtonClick(p);
        g.DoAsyncLinkClick(p);
        // The image event reports the row as posted, 2, without adding the offset of 20.
        g.Post(head + "|cellr2|cellc1");
        g.DoAsyncImageClick(p);
        g.At(10);
        g.Post(head + "|rselr4|rselcfalse");
        g.DoAsyncRowSelect(p);
        // A "|" inside a value travels as %7C because the bare character separates the fields; the
        // handler gets it decoded.
        g.Post(head + "|cellvala%7Cb|cellr1|cellc2");
        g.DoAsyncComboChange(p);
        g.Post(head + "|findx%25y");
        g.DoAsyncFind(p);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"cell 22,1", "button 22,1", "link 22,1", "image 2,1", "select 14 off",
                                             "combo 11,2,a|b", "find x%y"}));
    // Rows the page does not hold are refused before any event.
    log.clear();
    fx.app.InSession([&] {
        g.At(30);
        g.Post(head + "|cellr10|cellc0");
        // 10 is neither a page row (0 to 9) nor a data row of this page (30 to 39), and 40 is one
        // past its end. The message gives the number as posted.
        EXPECT_EQ(MessageOf([&] { g.DoAsyncCellClick(p); }), "Row index out of bounds (10)");
        g.Post(head + "|cellr40|cellc0");
        EXPECT_EQ(MessageOf([&] { g.DoAsyncButtonClick(p); }), "Row index out of bounds (40)");
    });
    EXPECT_TRUE(log.empty());
}

TEST(AsyncApi, EditStartAndDone) {
    Fixture fx;
    ApiGrid g(3, 40, 10);
    TStringList p;
    std::vector<std::string> log;
    g.OnAsyncEditStart = [&](TQorCustomWebGrid&, TStringList&, int r, int c, std::string& v) {
        log.push_back("start " + std::to_string(r) + "," + std::to_string(c) + "," + v);
        // The handler replaces the value through its reference. Quotes would end the script's
        // string and "</script>" the script element, so both must come out escaped.
        v = "\"start\"</script>";
    };
    auto calls = fx.Run([&] {
        g.At(10);
        g.Post("|R0|0^0|x||||cellvalold|cellr1|cellc2");
        g.DoAsyncEditStart(p);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"start 11,2,old"}));
    // The editor's id names the row within the page; the value is escaped.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0],
              "var tel = document.getElementById(\"G0AER1C2\");if (tel) tel.value = \"\\\"start\\\"\\u003C/script>\";");

    // Validation that changes nothing sends nothing; one that changes the
    // value or leaves a message sends GAValidate.
    g.OnAsyncValidate = [](TQorCustomWebGrid&, TStringList&, int, int, std::string&, std::string&) {};
    g.OnAsyncEditDone = [&](TQorCustomWebGrid&, TStringList&, int r, int c, const std::string& v) {
        log.push_back("done " + std::to_string(r) + "," + std::to_string(c) + "," + v);
    };
    calls = fx.Run([&] {
        // The offset is still 10 from the first step, so cellr1 is row 11 here too.
        g.Post("|R0|0^0|x||||cellval7|cellr1|cellc0");
        g.DoAsyncEditDone(p);
    });
    EXPECT_TRUE(calls.empty()) << Joined(calls);
    g.OnAsyncValidate = [](TQorCustomWebGrid&, TStringList&, int, int, std::string& v, std::string& m) {
        v = "8";
        m = "Too \"small\"";
    };
    calls = fx.Run([&] {
        g.Post("|R0|0^0|x||||cellval7|cellr1|cellc0");
        g.DoAsyncEditDone(p);
    });
    ASSERT_EQ(calls.size(), 1u);
    // The call names column 0, then page row 1, whereas the events take the row first.
    EXPECT_EQ(calls[0], "GAValidate(GRID1Obj, 0, 1, \"8\", \"Too \\\"small\\\"\");");
    // The done event runs after validation and gets the replaced 8, not the posted 7, even though
    // validation left a message.
    EXPECT_EQ(log.back(), "done 11,0,8");

    // A value its cell cannot take is named and reaches no event of the page.
    g.Columns()[0].SetEditor(edEditNumeric);
    g.Columns()[0].SetTitle("Qty");
    log.clear();
    calls = fx.Run([&] {
        g.Post("|R0|0^0|x||||cellval7x|cellr1|cellc0");
        g.DoAsyncEditDone(p);
    });
    // The done handler from above is still set, so an empty log shows that it was not called.
    EXPECT_TRUE(log.empty()) << Joined(log);
    ASSERT_EQ(calls.size(), 3u) << Joined(calls);
    // The message counts rows of the data from one: 10 + 1 = 11 is shown as row 12. The column is
    // named by its title.
    EXPECT_EQ(calls[0], "IWShowError(\"Qty, row 12: \\'7x\\' is not a valid integer value\");");
    // The cell and its editor show the value the cell kept.
    EXPECT_EQ(calls[1].rfind("GASetCell(GRID1Obj, \"0|1|", 0), 0u) << calls[1];
    EXPECT_EQ(calls[2], "GAKeepCell(GRID1Obj, 0, 1, false);");
}

TEST(AsyncApi, PagingWhileEditingCancelsFirst) {
    Fixture fx;
    ApiGrid g(2, 25, 10);
    TStringList p;
    std::vector<std::string> calls = fx.Run([&] {
        g.Post("|R0|0^0|x|||editrow3");
        g.DoAsyncEdit(p);
        EXPECT_EQ(g.State(), gsEdit);
    });
    EXPECT_TRUE(Has(calls, "GASetRowOffset(GRID1Obj, \"0\",-1, 3);")) << Joined(calls);
    calls = fx.Run([&] { g.DoAsyncNextPage(p); });
    ASSERT_FALSE(calls.empty());
    // The cancel has to be the first call, since it names page row 3 of the page being left.
    EXPECT_EQ(calls[0], "GACancel(GRID1Obj, 3);");
    EXPECT_TRUE(Has(calls, "GASetRows(GRID1Obj, \"10\");")) << Joined(calls);
    // The edit ended with the page: the next move cancels nothing.
    calls = fx.Run([&] { g.DoAsyncNextPage(p); });
    EXPECT_FALSE(Has(calls, "GACancel")) << Joined(calls);
    // Two moves reach offset 20, which leaves 25 - 20 = 5 rows.
    EXPECT_TRUE(Has(calls, "GASetRows(GRID1Obj, \"5\");")) << Joined(calls);

    // Goto page: the marker's page, the event one-based.
    int page = -1;
    g.OnAsyncGotoPage = [&](TQorCustomWebGrid&, TStringList&, int n) { page = n; };
    fx.Run([&] {
        g.Post("|R0|0^0|x|||gotop1");
        g.DoAsyncGotoPage(p);
    });
    EXPECT_EQ(page, 2);
    // gotop1 counts from zero: page 1 starts at 1 * 10 = 10, and the event reports it as page 2.
    EXPECT_EQ(g.RowOffset(), 10);
}

TEST(AsyncApi, PostRefusedWithEditModeSendsOnlyTheMessage) {
    Fixture fx;
    ApiGrid g(2, 10, 10);
    g.Columns()[0].SetEditor(edEdit);
    g.OnAsyncPostValidate = [](TQorCustomWebGrid&, TStringList&, bool& allow, bool& editMode, std::string& msg) {
        allow = false;
        editMode = true;
        msg = "No </script>";
    };
    std::vector<std::string> calls = fx.Run([&] {
        // BeginEditRow takes no row, so the active row is set first.
        g.SetActiveRow(2);
        g.BeginEditRow();
        g.Post("|R0|0^0|x|new|");
        EXPECT_FALSE(g.AsyncDoPost());
        TIWPageContext ctx(&fx.app.Session(), fx.app.Session().Browser(), true);
        auto tag = g.RenderAsync(ctx);
        EXPECT_EQ(tag->Param("type"), "TQORCUSTOMWEBGRID");
        EXPECT_EQ(tag->Param("id"), "GRID1");
    });
    // The whole list is compared, so a further call added by the post or by RenderAsync would fail
    // the test.
    EXPECT_EQ(calls, (std::vector<std::string>{"GAPostValidate(GRID1Obj, \"No \\u003C/script>\");"}));
    EXPECT_EQ(g.State(), gsEdit);
    EXPECT_EQ(g.Cells(0, 2), "r2c0");

    // Accepted through the API: stored, and the post call reads the state.
    g.OnAsyncPostValidate = nullptr;
    // The refused post left row 2 in edit, so this one needs no new BeginEditRow.
    calls = fx.Run([&] {
        g.Post("|R0|0^0|x|new|");
        EXPECT_TRUE(g.AsyncDoPost());
        TIWPageContext ctx(&fx.app.Session(), fx.app.Session().Browser(), true);
        g.RenderAsync(ctx);
    });
    EXPECT_EQ(g.Cells(0, 2), "new");
    EXPECT_TRUE(Has(calls, "GAPost(FindElem(GRID1Obj.id).value,GRID1Obj, ")) << Joined(calls);

    // Edit mode asked by a handler: GAEdit with the row within the page.
    calls = fx.Run([&] {
        g.AsyncSetEditMode(4);
        TIWPageContext ctx(&fx.app.Session(), fx.app.Session().Browser(), true);
        g.RenderAsync(ctx);
    });
    EXPECT_TRUE(Has(calls, "GAEdit(GRID1Obj, 4, GRID1IWCL,false,[\"")) << Joined(calls);
    EXPECT_EQ(g.State(), gsEdit);
}

TEST(AsyncApi, SetCell) {
    Fixture fx;
    ApiGrid g(5, 30, 10);
    fx.app.InSession([&] {
        // Column comes first in AsyncSetCell. Five columns give the range 0..4, tested one step
        // beyond each end.
        EXPECT_EQ(MessageOf([&] { g.AsyncSetCell(5, 0, "x"); }), "Col index out of bounds \r5 is not in range 0..4");
        EXPECT_EQ(MessageOf([&] { g.AsyncSetCell(-1, 0, "x"); }), "Col index out of bounds \r-1 is not in range 0..4");
    });
    g.At(10);
    // Row 13 differs from both rows written below, so a write that left the active row moved would
    // show.
    g.SetActiveRow(13);
    const std::vector<std::string> calls = fx.Run([&] {
        g.AsyncSetCell(2, 12, "<b>new</b>");
        g.AsyncSetCell(1, 25, "elsewhere");  // not on this page: stored, not sent
        TIWPageContext ctx(&fx.app.Session(), fx.app.Session().Browser(), true);
        g.RenderAsync(ctx);
    });
    EXPECT_EQ(g.Cells(2, 12), "<b>new</b>");
    EXPECT_EQ(g.Cells(1, 25), "elsewhere");
    EXPECT_EQ(g.Columns()[2].Editor(), edNone) << "the column's editor is back";
    EXPECT_EQ(g.ActiveRow(), 13) << "the active row is back";
    EXPECT_FALSE(g.CellTyped(2, 12)) << "set by code: markup";
    // Row 12 is page row 12 - 10 = 2, hence column 2, row 2. The exact list also proves that
    // nothing was sent for row 25.
    EXPECT_EQ(calls, (std::vector<std::string>{"GASetCell(GRID1Obj, \"2|2|\\u003Cb>new\\u003C/b>~\");"}));
}

TEST(AsyncApi, RepliesOfAllCells) {
    Fixture fx;
    ApiGrid g(4, 25, 10);
    g.Columns()[0].SetColumnType(ctCheckbox);
    g.Columns()[1].SetColumnType(ctImage);
    g.Columns()[1].SetClickConfirm("Sure? 'yes'");
    g.Columns()[3].SetColumnType(ctRowNumber);
    g.SetMouseSelect(msRowCheck);
    g.SetCells(1, 21, "pic.gif");
    g.SetCells(1, 22, "x\"><script>");
    g.SetCells(2, 23, "a\r\nb \"q\" ~|");
    g.OnImageClick = [](TQorCustomWebGrid&, int, int) {};
    // Of the 25 rows, this page holds 20 to 24, so page rows 5 to 9 have no data.
    g.At(20);
    fx.app.InSession([&] {
        g.SetRowSelect(21, true);
        g.SetRowSelect(23, true);
    });
    std::vector<std::string> calls = fx.Run([&] { g.AsyncUpdateAllCells(); });
    const std::string all = Joined(calls);
    EXPECT_TRUE(Has(calls, "GASetRowOffset(GRID1Obj, \"20\",4);")) << all;
    EXPECT_TRUE(Has(calls, "GASetRows(GRID1Obj, \"5\");")) << all;
    // One digit for each of the ten page rows: the selected rows 21 and 23 set digits 1 and 3, and
    // the rows past the data stay 0.
    EXPECT_TRUE(Has(calls, "GASetCellState(GRID1Obj,\"0101000000\",false);")) << all;
    // Check-box cells by selection, row numbers absolute, the image cell as
    // a link with its confirmation, markup in an image name escaped, line
    // breaks and separators encoded.
    EXPECT_TRUE(Has(calls, "0|1|-1~")) << all;
    EXPECT_TRUE(Has(calls, "0|0|0~")) << all;
    // Page row 2 is row 20 + 2 = 22, which the row number column shows counted from one.
    EXPECT_TRUE(Has(calls, "3|2|23~")) << all;
    // (the list's "," and ";" are percent-encoded like its separators)
    EXPECT_TRUE(Has(calls,
                    "1|1|\\u003Ca href=\\\"#\\\" onclick=\\\"ImgClick(GRID1Obj%2C1%2C 1%2C\\'Sure? "
                    "\\\\&#39%3Byes\\\\&#39%3B\\'%2CGRID1IWCL)\\\">\\u003Cimg src=\\\"pic.gif\\\" alt=\\\"T1\\\" "
                    "border=0>\\u003C/a>~"))
        << all;
    EXPECT_TRUE(Has(calls, "\\u003Cimg src=\\\"x&quot%3B&gt%3B&lt%3Bscript&gt%3B\\\" alt=\\\"T1\\\" border=0>")) << all;
    // Line breaks, "~" and "|" would break up the list and are percent-encoded; the quotes only
    // need the script's backslash.
    EXPECT_TRUE(Has(calls, "2|3|a%0D%0Ab \\\"q\\\" %7E%7C~")) << all;
    EXPECT_TRUE(Has(calls, "tel = document.getElementById(\"G0T0\");if (tel) tel.innerHTML = \"T0\";")) << all;
    // No active row colour is set yet; the call is expected further down, once there is one.
    EXPECT_FALSE(Has(calls, "GARowChange")) << all;
    // Rows past the data: empty cells.
    EXPECT_TRUE(Has(calls, "0|5|~")) << all;

    // With an image list the picture is cached on the client.
    g.SetActiveRowColor(clRed);
    TImageList images;
    g.SetImages(&images);
    calls = fx.Run([&] { g.AsyncUpdateAllCells(); });
    EXPECT_TRUE(Has(calls, "1|1|#cached#~")) << Joined(calls);
    EXPECT_TRUE(Has(calls, "GARowChange(GRID1Obj, ")) << Joined(calls);
    // The list is declared after the grid and destroyed before it, so the grid must let go of its
    // address here.
    g.SetImages(nullptr);

    // No rows per page: no cell and no row state, the total in GASetRows.
    g.SetRowCount(0);
    calls = fx.Run([&] { g.AsyncUpdateAllCells(); });
    // GASetCell is also the beginning of GASetCellState, so this check alone rules out both calls.
    EXPECT_FALSE(Has(calls, "GASetCell")) << Joined(calls);
    EXPECT_FALSE(Has(calls, "GASetCellState")) << Joined(calls);
    EXPECT_TRUE(Has(calls, "GASetRows(GRID1Obj, \"25\");")) << Joined(calls);

    // The row check names the last check-box column, -1 without one.
    g.SetRowCount(10);
    // Puts the page back on rows 20 to 24, so that the selected rows are page rows 1 and 3 again.
    g.At(20);
    calls = fx.Run([&] { g.AsyncUpdateRowCheck(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"GASetCellState(GRID1Obj,\"0101000000\",false,0);"}));
    g.Columns()[0].SetColumnType(ctNormal);
    calls = fx.Run([&] { g.AsyncUpdateRowCheck(); });
    // The digits stay the same without a check-box column: the selection belongs to the rows.
    EXPECT_EQ(calls, (std::vector<std::string>{"GASetCellState(GRID1Obj,\"0101000000\",false,-1);"}));
}

TEST(AsyncApi, ActiveRowMove) {
    Fixture fx;
    ApiGrid g(2, 30, 10);
    g.SetAsyncActiveRowMove(true);
    g.SetActiveRowColor(clYellow);
    std::vector<std::string> log;
    g.OnAsyncGotoRow = [&](TQorCustomWebGrid&, TStringList&, int r) { log.push_back("goto " + std::to_string(r)); };
    g.OnAsyncAfterGotoRow = [&](TQorCustomWebGrid&, TStringList&, int r) {
        log.push_back("after " + std::to_string(r));
    };
    TStringList p;
    const std::vector<std::string> calls = fx.Run([&] {
        g.At(10);
        g.Post("|R0|0^0|x|||gotor4");
        g.DoAsyncGotoRow(p);
    });
    // Both events get the row of the data, 10 + 4 = 14, while the calls below name page row 4.
    EXPECT_EQ(log, (std::vector<std::string>{"goto 14", "after 14"}));
    EXPECT_EQ(g.ActiveRow(), 14);
    EXPECT_TRUE(Has(calls, "GASetRowOffset(GRID1Obj, \"10\",-1, 4);")) << Joined(calls);
    EXPECT_TRUE(Has(calls, "GARowChange(GRID1Obj, 4);")) << Joined(calls);
}

}  // namespace
}  // namespace qor
