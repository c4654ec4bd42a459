// The grid's callbacks through the framework: a page with a string grid of
// 30 rows, 5 per page, rendered by the session; callbacks posted with the
// grid's hidden state; replies read by Python's XML parser, their scripts
// checked by node and run beside the grid's client script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "grid/StateCodec.h"
#include "grid/StringGrid.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWEscape.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

class TGridPage : public TIWAppForm {
public:
    TQorAdvWebGrid* Grid1;
    std::vector<std::string> log;
    TGridPage() {
        Grid1 = CreateComponent<TQorAdvWebGrid>("Grid1");
        for (int c = 0; c < 3; ++c) {
            auto* col = Grid1->Columns().AddDefault();
            col->SetTitle("Col " + std::to_string(c));
            col->SetWidth(80);
        }
        Grid1->SetRowCount(5);
        Grid1->SetTotalRows(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 3; ++c) Grid1->SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        Grid1->Controller().SetIndicatorType(itPageNr);
        Grid1->Controller().SetPosition(cpTop);
        Grid1->SetAsyncPaging(true);
    }
};

// A reply as the outside checker sees it: one line per client call.
std::string Calls(const std::string& reply) {
    const std::string path = test::WriteTemp(reply, ".xml");
    int rc = 0;
    std::string out = test::RunCheck(
        "/usr/bin/python3 " + std::string(QOR_SOURCE_DIR) + "/tests/grid/tools/async_reply.py " + path + " GRID1", rc);
    std::filesystem::remove(path);
    if (rc != 0) ADD_FAILURE() << "reply check failed: " << out << "\n" << reply;
    return out;
}

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

// The positional part of the hidden state of a 3-column grid.
const std::string kState = "00000|R0|0^0|x|||";

struct Session {
    test::TestApp app;
    TGridPage* page = nullptr;
    Session() {
        page = app.CreateForm<TGridPage>();
        app.RenderPage();
    }
    std::string CallBack(const std::string& handler, const std::string& state = kState) {
        return app.CallBack("GRID1." + handler, {{"GRID1", state}});
    }
};

TEST(AsyncReply, NextPageAnswersTheNewPage) {
    Session s;
    const std::string calls = Calls(s.CallBack("DoAsyncNextPage"));
    EXPECT_EQ(s.page->Grid1->RowOffset(), 5);
    EXPECT_THAT(calls, ::testing::HasSubstr("CALL GASetRowOffset [\"[object]\",\"5\",-1]")) << calls;
    EXPECT_THAT(calls, ::testing::HasSubstr("CALL GASetRows [\"[object]\",\"5\"]")) << calls;
    EXPECT_THAT(calls, ::testing::HasSubstr("CALL GASetEditRow")) << calls;
    EXPECT_THAT(calls, ::testing::HasSubstr("CELL 0 0 \"r5c0\"")) << calls;
    EXPECT_THAT(calls, ::testing::HasSubstr("CELL 2 4 \"r9c2\"")) << calls;
    const size_t ctrl = calls.find("CALL GASetCtrl");
    ASSERT_NE(ctrl, std::string::npos) << calls;
    EXPECT_NE(calls.find("2 of 6", ctrl), std::string::npos) << calls;

    // The other paging callbacks, in turn.
    struct Step {
        std::string handler, state;
        int offset;
        std::string indicator;
    } steps[] = {
        {"DoAsyncLastPage", kState, 25, "6 of 6"},
        {"DoAsyncNextPage", kState, 25, "6 of 6"},  // no page after the last
        {"DoAsyncPrevPage", kState, 20, "5 of 6"},
        {"DoAsyncFirstPage", kState, 0, "1 of 6"},
        {"DoAsyncGotoPage", kState + "|gotop3", 15, "4 of 6"},
    };
    for (const auto& step : steps) {
        const std::string c = Calls(s.CallBack(step.handler, step.state));
        EXPECT_EQ(s.page->Grid1->RowOffset(), step.offset) << step.handler;
        EXPECT_THAT(c, ::testing::HasSubstr(step.indicator)) << step.handler << "\n" << c;
        EXPECT_THAT(c,
                    ::testing::HasSubstr("CALL GASetRowOffset [\"[object]\",\"" + std::to_string(step.offset) + "\""))
            << step.handler;
    }
    // Page 6 holds 5 rows; a page past the data answers none (GASetRows "0")
    // only if it could be reached; the last page is as far as one gets.
    const std::string last = Calls(s.CallBack("DoAsyncGotoPage", kState + "|gotop5"));
    EXPECT_THAT(last, ::testing::HasSubstr("CELL 0 4 \"r29c0\"")) << last;
}

// The grid's page with quantities (column 1, whole numbers from 0) and a
// row editor of numbers (column 2), and a button beside the grid.
class TRefusingGridPage : public TGridPage {
public:
    TIWButton* Go;
    int clicks = 0;
    TRefusingGridPage() {
        Grid1->Columns()[0].SetEditor(edEdit);
        Grid1->Columns()[1].SetColumnType(ctDynEdit);
        Grid1->Columns()[1].SetDynEditor(deUnsigned);
        Grid1->Columns()[2].SetEditor(edEditNumeric);
        for (int r = 0; r < 30; ++r) Grid1->SetDynEditText(1, r, "4");
        Go = CreateComponent<TIWButton>("Go");
        Go->OnClick = [this](TIWControl&) { ++clicks; };
        Go->OnAsyncClick = [this](TIWControl&, TStringList&) { ++clicks; };
    }
};

// A cell the grid refuses ends the request as any refused value does: no
// other control's event, no page move, no post of the row, by callback or
// full submit. One message names the cell as the page shows it; the other
// dynamic values are taken; a refused row editor stores none of its row's
// values: the cells keep theirs, the page drawn next shows the typed ones in
// the editors (the refused one its kept value), and a callback's reply puts
// the kept value back into the refused cell and its editor.
TEST(AsyncReply, ARefusedCellEndsTheRequestAndShowsItsKeptValue) {
    struct Case {
        const char* title;
        bool editing;  // the row of page row 0 in edit
        const char* entries;
        const char* action;  // control and param, or control.handler
        bool callback;
        const char* message;
    };
    const Case cases[] = {
        {"a quantity, another control's submit", false, "|D1C1^3x|D2C1^7", "GO", false,
         "Col 1, row 2: '3x' is not a valid unsigned integer value"},
        {"a quantity, another control's callback", false, "|D1C1^3x|D2C1^7", "GO.DoOnAsyncClick", true,
         "Col 1, row 2: '3x' is not a valid unsigned integer value"},
        {"a quantity, the grid's paging", false, "|D1C1^3x|D2C1^7", "GRID1 Next", false,
         "Col 1, row 2: '3x' is not a valid unsigned integer value"},
        {"a quantity, the grid's paging callback", false, "|D1C1^3x|D2C1^7|gotop2", "GRID1.DoAsyncGotoPage", true,
         "Col 1, row 2: '3x' is not a valid unsigned integer value"},
        {"the row editor, its post", true, "|D2C1^7", "GRID1 PostRow0", false,
         "Col 2, row 1: '12a' is not a valid integer value"},
        {"the row editor, another control's callback", true, "|D2C1^7", "GO.DoOnAsyncClick", true,
         "Col 2, row 1: '12a' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::TestApp app;
        auto* page = app.CreateForm<TRefusingGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        if (c.editing) {
            app.InSession([&] {
                g.SetActiveRow(0);
                g.Edit();
            });
        }
        app.RenderPage();
        const std::string state = std::string("00000|R0|0^0|x|") + (c.editing ? "typed||12a" : "||") + c.entries;
        const std::string action = c.action;
        const std::vector<TIWField> fields = {{"GRID1", state}};
        const std::string reply =
            c.callback
                ? app.CallBack(action, fields)
                : app.Submit(action.substr(0, action.find(' ')),
                             action.find(' ') == std::string::npos ? "" : action.substr(action.find(' ') + 1), fields);
        EXPECT_EQ(test::TestApp::AlertOf(reply), c.callback ? std::string(c.message) : JSString(c.message));
        // No event ran; the other values were taken, the refused one kept.
        EXPECT_EQ(page->clicks, 0);
        EXPECT_EQ(g.RowOffset(), 0);
        EXPECT_EQ(g.GetDynEditText(1, 1), "4");
        EXPECT_EQ(g.GetDynEditText(1, 2), "7");
        if (c.editing) {
            EXPECT_EQ(g.State(), gsEdit);
            EXPECT_EQ(g.Cells(0, 0), "r0c0");
            EXPECT_EQ(g.Cells(2, 0), "r0c2");
            if (!c.callback) {
                // The stored value where Cancel reads it, the typed one in the editor.
                EXPECT_THAT(reply, ::testing::HasSubstr("id=\"CVG0R0C0\">r0c0</DIV>"));
                EXPECT_THAT(reply, ::testing::ContainsRegex("VALUE=\"typed\"[^>]*id=\"G0D0C0\""));
                EXPECT_THAT(reply, ::testing::ContainsRegex("VALUE=\"r0c2\"[^>]*id=\"G0D0C2\""));
            }
        }
        if (c.callback) {
            const std::string calls = Calls(reply);
            EXPECT_THAT(calls, ::testing::Not(::testing::HasSubstr("ERROR"))) << calls;
            EXPECT_THAT(calls, ::testing::HasSubstr("MESSAGE")) << calls;
            if (c.editing) {
                EXPECT_THAT(calls, ::testing::HasSubstr("CELL 2 0 \"r0c2\"")) << calls;
                EXPECT_THAT(calls, ::testing::HasSubstr("CALL GAKeepCell [\"[object]\",2,0,true]")) << calls;
            } else {
                EXPECT_THAT(calls, ::testing::HasSubstr("CELL 1 1 \"4\"")) << calls;
                EXPECT_THAT(calls, ::testing::Not(::testing::HasSubstr("GAKeepCell"))) << calls;
            }
        }
        // The next request carries what the page shows and goes through.
        const std::string fine = std::string("00000|R0|0^0|x|") + (c.editing ? "typed||12" : "||");
        const std::string next = app.CallBack("GO.DoOnAsyncClick", {{"GRID1", fine}});
        EXPECT_EQ(test::TestApp::AlertOf(next), "");
        EXPECT_EQ(page->clicks, 1);
    }
}

// A row post refused (a value its cell cannot take, or the page's own check
// refusing, naming a cell or raising) stores none of the row's values, by full submit or
// callback: while the row stays in edit, the page (drawn next or reloaded)
// shows the typed values in the editors and the hidden state, the refused
// cell its stored value, and keeps the stored values where Cancel reads
// them; Cancel brings back the stored row, and a reload then shows it.
TEST(AsyncReply, ARefusedRowPostStoresNothingAndCancelBringsBackTheStoredRow) {
    enum class Check { None, Refuses, Raises, NamesTheCell };
    struct Case {
        const char* title;
        const char* typed;  // columns 0 and 2 as posted
        Check check;
        bool callback;
        const char* shownC2;  // what the editor of column 2 shows next
    };
    const Case cases[] = {
        {"a value the cell cannot take, its post", "typed||12a", Check::None, false, "r0c2"},
        {"a value the cell cannot take, another control's callback", "typed||12a", Check::None, true, "r0c2"},
        {"the page's check raises", "typed||12", Check::Raises, false, "12"},
        {"the page's check refuses", "typed||12", Check::Refuses, false, "12"},
        {"the page's check refuses the cell it names", "typed||12", Check::NamesTheCell, false, "r0c2"},
    };
    const auto editorShows = [](const std::string& page, int c, const std::string& value) {
        return std::regex_search(page, std::regex("VALUE=\"" + value + "\"[^>]*id=\"G0D0C" + std::to_string(c) + "\""));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::TestApp app;
        auto* page = app.CreateForm<TRefusingGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        if (c.check != Check::None)
            g.OnPostValidate = [&c](TQorCustomWebGrid& G, TStringList&, bool& Allow) {
                Allow = false;
                if (c.check == Check::Raises) throw Exception("Col 0, row 1: not taken");
                if (c.check == Check::NamesTheCell) G.RefusePostedValue(2, "not taken");
            };
        app.InSession([&] {
            g.SetActiveRow(0);
            g.Edit();
        });
        app.RenderPage();
        const std::vector<TIWField> fields = {{"GRID1", std::string("00000|R0|0^0|x|") + c.typed}};
        const std::string reply =
            c.callback ? app.CallBack("GO.DoOnAsyncClick", fields) : app.Submit("GRID1", "PostRow0", fields);
        // A check that refuses without raising says nothing of its own.
        EXPECT_EQ(test::TestApp::AlertOf(reply).empty(), c.check == Check::Refuses);
        if (c.check == Check::NamesTheCell) {
            EXPECT_EQ(test::TestApp::AlertOf(reply), "Col 2, row 1: not taken");
        }
        EXPECT_EQ(g.State(), gsEdit);
        EXPECT_EQ(g.Cells(0, 0), "r0c0");
        EXPECT_EQ(g.Cells(2, 0), "r0c2");
        std::vector<std::string> shown;
        if (!c.callback) shown.push_back(reply);
        shown.push_back(app.RenderPage());
        for (const std::string& html : shown) {
            EXPECT_TRUE(editorShows(html, 0, "typed"));
            EXPECT_TRUE(editorShows(html, 2, c.shownC2));
            EXPECT_THAT(html, ::testing::HasSubstr("id=\"CVG0R0C0\">r0c0</DIV>"));
            const std::vector<std::string> state = test::TestApp::GridStateOf(html, "GRID1");
            ASSERT_GE(state.size(), 7u);
            EXPECT_EQ(state[4], "typed");
            EXPECT_EQ(state[6], c.shownC2);
        }
        // Cancel (the number mended): the stored row, browsing, also after a
        // reload.
        app.Submit("GRID1", "CancelRow", {{"GRID1", "00000|R0|0^0|x|typed||12"}});
        EXPECT_EQ(g.State(), gsBrowse);
        EXPECT_EQ(g.Cells(0, 0), "r0c0");
        EXPECT_EQ(g.Cells(2, 0), "r0c2");
        const std::string reload = app.RenderPage();
        EXPECT_THAT(reload, ::testing::Not(::testing::HasSubstr("typed")));
        EXPECT_EQ(page->clicks, 0);
    }
}

// The row in edit, and values kept as typed after a refused post, belong to
// their row: page code removing it ends its edit (the callback's reply takes
// its editors down), a row added at its index shows and posts none of them,
// and a row removed above it takes them along.
TEST(AsyncReply, TheEditAndItsKeptValuesGoWithTheirRow) {
    struct Case {
        const char* title;
        int editRow;
        bool callback;
        std::function<void(TQorAdvWebGrid&)> pageCode;
        int editAfter;  // the row in edit afterwards; -1 none
    };
    const auto removeAndAdd = [](TQorAdvWebGrid& g) {
        g.DeleteRows(1, 1);
        g.InsertRows(1, 1);
    };
    const Case cases[] = {
        {"removed, a row added at its index, by submit", 1, false, removeAndAdd, -1},
        {"removed, a row added at its index, by callback", 1, true, removeAndAdd, -1},
        {"rows dropped from the end down to it, one added again", 3, false,
         [](TQorAdvWebGrid& g) {
             g.SetTotalRows(3);
             g.SetTotalRows(4);
         },
         -1},
        {"a row above it removed", 2, false, [](TQorAdvWebGrid& g) { g.DeleteRows(0, 1); }, 1},
    };
    const auto editorShows = [](const std::string& page, int r, const std::string& value) {
        return std::regex_search(page, std::regex("VALUE=\"" + value + "\"[^>]*id=\"G0D" + std::to_string(r) + "C0\""));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::TestApp app;
        auto* page = app.CreateForm<TRefusingGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        bool refuse = true;
        g.OnPostValidate = [&refuse](TQorCustomWebGrid& G, TStringList&, bool& Allow) {
            if (!refuse) return;
            Allow = false;
            G.RefusePostedValue(2, "not taken");
        };
        page->Go->OnClick = [&](TIWControl&) { c.pageCode(g); };
        page->Go->OnAsyncClick = [&](TIWControl&, TStringList&) { c.pageCode(g); };
        app.InSession([&] {
            g.SetActiveRow(c.editRow);
            g.Edit();
        });
        app.RenderPage();
        const std::string post = "PostRow" + std::to_string(c.editRow);
        app.Submit("GRID1", post, {{"GRID1", "00000|R0|0^0|x|typed||12"}});
        ASSERT_EQ(test::TestApp::AlertOf(app.LastReply().body),
                  "Col 2, row " + std::to_string(c.editRow + 1) + ": not taken");
        ASSERT_EQ(g.State(), gsEdit);
        refuse = false;
        // What the editors hold now: the kept value, and a number mended.
        const std::vector<TIWField> shown = {{"GRID1", "00000|R0|0^0|x|typed||13"}};
        const std::string reply = c.callback ? app.CallBack("GO.DoOnAsyncClick", shown) : app.Submit("GO", "", shown);
        if (c.callback) {
            EXPECT_THAT(reply, ::testing::HasSubstr("GAEndEdit(GRID1Obj, " + std::to_string(c.editRow) + ")")) << reply;
        }
        const std::string row = "row " + std::to_string(c.editRow + 1);
        if (c.editAfter < 0) {
            // The reply names the row whose typed values went with it.
            EXPECT_EQ(test::TestApp::AlertOf(reply),
                      "The typed values of " + row + " were not saved: the row was removed.");
        }
        const std::string drawn = app.RenderPage();
        if (c.editAfter < 0) {
            EXPECT_EQ(g.State(), gsBrowse);
            EXPECT_THAT(drawn, ::testing::Not(::testing::HasSubstr("typed")));
            // The page's Post afterwards: no row in edit, nothing stored, and
            // the reply says so.
            app.Submit("GRID1", post, shown);
            EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body),
                      "Nothing was saved: the row\\'s edit had ended before the post.");  // as the script writes it
            EXPECT_EQ(g.State(), gsBrowse);
            EXPECT_EQ(g.Cells(0, c.editRow), "");
        } else {
            EXPECT_EQ(g.State(), gsEdit);
            EXPECT_EQ(g.ActiveRow(), c.editAfter);
            EXPECT_TRUE(editorShows(drawn, c.editAfter, "typed"));
            app.Submit("GRID1", "PostRow" + std::to_string(c.editAfter), {{"GRID1", "00000|R0|0^0|x|typed||12"}});
            EXPECT_EQ(g.State(), gsBrowse);
            EXPECT_EQ(g.Cells(0, c.editAfter), "typed");
            EXPECT_EQ(g.Cells(2, c.editAfter), "12");
            EXPECT_EQ(g.Cells(0, c.editAfter - 1), "r1c0");
        }
    }
}

TEST(AsyncReply, RefusedAndUnregisteredCallbacks) {
    Session s;
    // Not offered by the render (no AsyncEdit): ignored.
    const std::string ignored = s.CallBack("DoAsyncEdit", kState + "|editrow0");
    EXPECT_THAT(ignored, ::testing::HasSubstr("<update></update><execute></execute></response>")) << ignored;
    EXPECT_EQ(s.page->Grid1->RowOffset(), 0);

    // Forged markers: refused with the message, nothing applied, no page
    // move, the session goes on.
    for (const std::string forged : {"|gotop2147483647", "|gotop-1", "|gotopX", "|gotop6"}) {
        const std::string reply = s.CallBack("DoAsyncGotoPage", kState + forged);
        const std::string calls = Calls(reply);
        EXPECT_THAT(calls, ::testing::HasSubstr("MESSAGE \"GRID1: ")) << forged << "\n" << calls;
        EXPECT_EQ(s.page->Grid1->RowOffset(), 0) << forged;
    }
    // Rows per page set to 0 by a forged submit, then the last page: one
    // page of all rows, no division by zero.
    s.app.Submit("GRID1", "RowCount0", {{"GRID1", kState}});
    EXPECT_EQ(test::TestApp::AlertOf(s.app.LastReply().body), "");
    EXPECT_EQ(s.page->Grid1->RowCount(), 0);
    const std::string calls = Calls(s.CallBack("DoAsyncLastPage"));
    EXPECT_EQ(s.page->Grid1->RowOffset(), 0);
    EXPECT_THAT(calls, ::testing::HasSubstr("CALL GASetRows [\"[object]\",\"30\"]")) << calls;
}

TEST(AsyncReply, FullSubmitPaging) {
    Session s;
    struct Step {
        std::string command;
        int offset;
        std::string indicator;
    } steps[] = {
        {"Goto5", 25, "6 of 6"}, {"Prev", 20, "5 of 6"}, {"First", 0, "1 of 6"},
        {"Next", 5, "2 of 6"},   {"Last", 25, "6 of 6"}, {"RowCount10", 20, "3 of 3"},
    };
    for (const auto& step : steps) {
        const std::string html = s.app.Submit("GRID1", step.command, {{"GRID1", kState}});
        EXPECT_EQ(test::TestApp::AlertOf(html), "") << step.command;
        EXPECT_EQ(s.page->Grid1->RowOffset(), step.offset) << step.command;
        EXPECT_THAT(html, ::testing::HasSubstr(step.indicator)) << step.command;
    }
    // A forged page number: the page's error alert, the grid as it was.
    const std::string html = s.app.Submit("GRID1", "Goto2147483647", {{"GRID1", kState}});
    EXPECT_EQ(test::TestApp::AlertOf(html), "Page index out of bounds (2147483647)");
    EXPECT_EQ(s.page->Grid1->RowOffset(), 20);
}

TEST(AsyncReply, TypedTextTravelsExactly) {
    const std::string typed[] = {"a|b^c", "\"", "\\", "]]>", "</script>", "x~y,z;%", "line1\r\nline2", "\xE2\x80\xA8"};
    Session s;
    TQorAdvWebGrid& g = *s.page->Grid1;
    for (size_t i = 0; i < std::size(typed); ++i)
        g.SetCells(static_cast<int>(i % 3), static_cast<int>(5 + i / 3), typed[i]);
    const std::string calls = Calls(s.CallBack("DoAsyncNextPage"));
    for (size_t i = 0; i < std::size(typed); ++i) {
        const std::string cell = "CELL " + std::to_string(i % 3) + " " + std::to_string(i / 3) + " ";
        const size_t at = calls.find(cell);
        ASSERT_NE(at, std::string::npos) << cell << "\n" << calls;
        // Compare through node's JSON form of the decoded text.
        const std::string line = calls.substr(at + cell.size(), calls.find('\n', at) - at - cell.size());
        std::string expected = typed[i];
        if (expected == "line1\r\nline2") {
            EXPECT_EQ(line, "\"line1\\r\\nline2\"");
        } else if (expected == "\xE2\x80\xA8") {
            EXPECT_EQ(line, "\"\xE2\x80\xA8\"");
        } else {
            EXPECT_EQ(line, JsonText(expected)) << typed[i];
        }
    }
}

TEST(AsyncReply, AppliedEditEntriesAreClearedOnce) {
    Session s;
    // Column 0 is edited in place, column 2 by a dynamic editor.
    s.page->Grid1->SetMouseSelect(msEdit);
    s.page->Grid1->Columns()[0].SetEditor(edEdit);
    s.page->Grid1->Columns()[2].SetColumnType(ctDynEdit);
    s.app.RenderPage();
    const std::string calls = Calls(s.CallBack("DoAsyncNextPage", kState + "|E0C0^x%7Cy|D1C2^z|cellr0|cellc0"));
    // The markers after the entries are no entries.
    EXPECT_THAT(calls, ::testing::HasSubstr("CALL GAClearEntries [\"[object]\",\"E0C0^x%7Cy|D1C2^z\"]")) << calls;
    EXPECT_EQ(s.page->Grid1->Cells(0, 0), "x|y");
    EXPECT_TRUE(s.page->Grid1->CellTyped(0, 0));
    EXPECT_EQ(s.page->Grid1->GetDynEditText(2, 1), "z");
    // Without entries there is nothing to clear.
    EXPECT_THAT(Calls(s.CallBack("DoAsyncPrevPage")), ::testing::Not(::testing::HasSubstr("GAClearEntries")));
}

TEST(AsyncReply, HeaderClickSortsAndBothCallbacksFire) {
    Session s;
    TQorAdvWebGrid& g = *s.page->Grid1;
    std::vector<std::string> log;
    g.SetAsyncSorting(true);
    g.SortSettings().SetShow(true);
    g.OnAsyncColumnHeaderClick = [&](TQorCustomWebGrid&, TStringList&, int c) {
        log.push_back("header " + std::to_string(c));
    };
    g.SetOnAsyncSortClick([&](TQorCustomWebGrid&, TStringList&, int c) { log.push_back("sort " + std::to_string(c)); });
    s.app.RenderPage();
    const std::string first = Calls(s.CallBack("DoAsyncColumnHeaderClick", kState + "|chclick1"));
    const std::string second = Calls(s.CallBack("DoAsyncSortClick", kState + "|chclick1"));
    EXPECT_EQ(log, (std::vector<std::string>{"header 1", "sort 1"}));
    EXPECT_EQ(g.SortSettings().Column(), 1);
    // Sorted by the texts of column 1 (descending after the toggle).
    EXPECT_THAT(first, ::testing::HasSubstr("CELL 1 0 \"r9c1\"")) << first;
    EXPECT_THAT(first, ::testing::HasSubstr("CONTROL {")) << first;
    EXPECT_THAT(second, ::testing::HasSubstr("CELL 1 0 \"r9c1\"")) << second;
    // A forged column: refused, nothing sorted again.
    const std::string forged = Calls(s.CallBack("DoAsyncColumnHeaderClick", kState + "|chclick3"));
    EXPECT_THAT(forged, ::testing::HasSubstr("MESSAGE \"GRID1: Column index out of bounds (3)\"")) << forged;
    EXPECT_EQ(log.size(), 2u);
}

TEST(AsyncReply, RowEditPostValidateAndCancel) {
    Session s;
    TQorAdvWebGrid& g = *s.page->Grid1;
    g.SetAsyncEdit(true);
    g.SetMouseSelect(msEdit);
    for (int c = 0; c < 3; ++c) g.Columns()[c].SetEditor(edEdit);
    g.Columns()[1].SetRequiredMsg("Value required");
    g.OnAsyncPostValidate = [](TQorCustomWebGrid&, TStringList& data, bool& allow, bool& editMode,
                               std::string& message) {
        if (data.Count() > 1 && data[1].empty()) {
            allow = false;
            editMode = true;
            message = "Column 1 needs \"a value\" </script>";
        }
    };
    std::vector<std::string> postParams;
    g.OnAsyncPost = [&postParams](TQorCustomWebGrid& grid, TStringList& params) {
        postParams = params.Items();
        grid.AsyncSetCell(2, 2, "<b>done</b>");
    };
    const std::string page = s.app.RenderPage();
    // The required-field check reads the edited values where the state
    // keeps them (field 4 on).
    EXPECT_THAT(page, ::testing::HasSubstr("if ((s_ar[5] == \"\") | (s_ar[5] == \"&nbsp;\"))"));

    const std::string edit = Calls(s.CallBack("DoAsyncEdit", kState + "|editrow2"));
    EXPECT_EQ(g.State(), gsEdit);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_THAT(edit, ::testing::HasSubstr("CALL GASetRowOffset [\"[object]\",\"0\",-1,2]")) << edit;

    // Refused: the message (escaped in the script, exact in the alert), the
    // row still in edit, nothing stored.
    const std::string refused = Calls(s.CallBack("DoAsyncPost", "00000|R0|0^0|x|new|&nbsp;|z"));
    EXPECT_THAT(refused,
                ::testing::HasSubstr("CALL GAPostValidate [\"[object]\",\"Column 1 needs \\\"a value\\\" </script>\"]"))
        << refused;
    EXPECT_THAT(refused, ::testing::Not(::testing::HasSubstr("CALL GAPost "))) << refused;
    EXPECT_EQ(g.Cells(0, 2), "r2c0");
    EXPECT_EQ(g.State(), gsEdit);

    // Accepted: typed texts stored exactly; the handler's cell reaches the
    // browser in the same reply.
    const std::string posted =
        Calls(s.CallBack("DoAsyncPost", "00000|R0|0^0|x|a%7Cb%5Ec|%22\\]]></script>|x~y%2C%3B%25%0D%0A"));
    EXPECT_THAT(posted, ::testing::HasSubstr("CALL GAPost [\"\",\"[object]\",2]")) << posted;
    EXPECT_EQ(g.Cells(0, 2), "a|b^c");
    EXPECT_EQ(g.Cells(1, 2), "\"\\]]></script>");
    EXPECT_EQ(g.Cells(2, 2), "<b>done</b>") << "the handler's value wins over the posted one";
    EXPECT_THAT(posted, ::testing::HasSubstr("CELL 2 2 \"<b>done</b>\"")) << posted;
    EXPECT_THAT(posted, ::testing::HasSubstr("CONTROL {")) << posted;
    EXPECT_EQ(g.State(), gsBrowse);
    // The handler gets the callback's own parameters.
    EXPECT_NE(std::find(postParams.begin(), postParams.end(), "callback=GRID1.DoAsyncPost"), postParams.end());
    EXPECT_NE(std::find_if(postParams.begin(), postParams.end(),
                           [](const std::string& p) { return p.rfind("GRID1=00000|R0|", 0) == 0; }),
              postParams.end());

    // Sent again with the page: the typed texts as text, the handler's
    // markup as markup.
    const std::string again = Calls(s.CallBack("DoAsyncFirstPage"));
    EXPECT_THAT(again, ::testing::HasSubstr("CELL 0 2 \"a|b^c\"")) << again;
    EXPECT_THAT(again, ::testing::HasSubstr("CELL 1 2 \"\\\"\\\\]]&gt;&lt;/script&gt;\"")) << again;
    EXPECT_THAT(again, ::testing::HasSubstr("CELL 2 2 \"<b>done</b>\"")) << again;

    // Edit again and cancel: the row keeps its values. (The cancel control
    // of a data-button column registers the callback; this page has none.)
    Calls(s.CallBack("DoAsyncEdit", kState + "|editrow2"));
    s.app.InSession([&] {
        s.app.Session().RegisterCallBack(
            "GRID1.DoAsyncCancel", [&g](TStringList& p) { g.DoAsyncCallBack("DoAsyncCancel", p); }, &g);
    });
    const std::string cancelled = Calls(s.CallBack("DoAsyncCancel", "00000|R0|0^0|x|zzz|zzz|zzz"));
    EXPECT_THAT(cancelled, ::testing::HasSubstr("CALL GASetEditRow")) << cancelled;
    EXPECT_EQ(g.Cells(0, 2), "a|b^c");
    EXPECT_EQ(g.State(), gsBrowse);
}

TEST(AsyncReply, CellActionsNameRowsConsistently) {
    Session s;
    TQorAdvWebGrid& g = *s.page->Grid1;
    std::vector<std::string> log;
    g.Columns()[0].SetColumnType(ctCheckbox);
    g.OnAsyncCheckClick = [&](TQorCustomWebGrid&, TStringList&, int r, int c) {
        log.push_back("async " + std::to_string(r) + "," + std::to_string(c));
    };
    g.OnCheckClick = [&](TQorCustomWebGrid&, int r, int c) {
        log.push_back("submit " + std::to_string(r) + "," + std::to_string(c));
    };
    s.app.Submit("GRID1", "Goto2", {{"GRID1", kState}});
    ASSERT_EQ(g.RowOffset(), 10);
    // The same click (row 3 of the page, column 0) by callback and by
    // submit, then the header box of the column.
    Calls(s.CallBack("DoAsyncCheckClick", kState + "|cellr3|cellc0"));
    s.app.Submit("GRID1", "CheckClick3:0", {{"GRID1", kState}});
    Calls(s.CallBack("DoAsyncCheckClick", kState + "|cellr-1|cellc0"));
    s.app.Submit("GRID1", "CheckClick-1:0", {{"GRID1", kState}});
    EXPECT_EQ(log, (std::vector<std::string>{"async 13,0", "submit 13,0", "async -1,0", "submit -1,0"}));
    // A row the page does not hold: the handler fails, and its reply says so.
    const std::string forged = Calls(s.CallBack("DoAsyncCheckClick", kState + "|cellr5|cellc0"));
    EXPECT_THAT(forged, ::testing::HasSubstr("MESSAGE \"Row index out of bounds (5)\"")) << forged;
    EXPECT_EQ(log.size(), 4u);
}

// A posted value the user left as its editor showed it is not written back,
// whatever the editor could not show of it (line breaks in a one-line
// editor) and whether the browser posts the state as drawn or the editor's
// own value; a memo shows and stores backslashes as themselves.
TEST(AsyncReply, AValueLeftAsShownKeepsItsBytes) {
    struct Case {
        const char* title;
        TQorColumnEditor editor;
        std::string stored;
        const char* posted;  // nullptr: the state's value as drawn
        std::string expected;
    };
    const Case cases[] = {
        {"CR LF under a one-line editor, state as drawn", edEdit, "Gadus\r\nmorhua", nullptr, "Gadus\r\nmorhua"},
        {"CR LF under a one-line editor, as the input shows it", edEdit, "Gadus\r\nmorhua", "Gadusmorhua",
         "Gadus\r\nmorhua"},
        {"CR LF under a memo, as the text area gives it", edMemo, "line1\r\nline2", "line1%0Aline2", "line1\r\nline2"},
        {"backslashes in a memo, appended to", edMemo, "C:\\new\\notes", "C:\\new\\notes x", "C:\\new\\notes x"},
        {"a literal \\n typed into a memo", edMemo, "", "line2 \\n", "line2 \\n"},
        {"a value the user changed", edEdit, "Gadus\r\nmorhua", "Gadus morhua", "Gadus morhua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::TestApp app;
        auto* page = app.CreateForm<TGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        g.Columns()[0].SetEditor(c.editor);
        g.Columns()[2].SetEditor(edEditNumeric);
        app.InSession([&] {
            g.SetCells(0, 1, c.stored);
            g.SetActiveRow(1);
            g.Edit();
        });
        const std::string html = app.RenderPage();
        // The memo shows the stored text itself.
        if (c.editor == edMemo && !c.stored.empty() && c.stored.find('\r') == std::string::npos) {
            EXPECT_THAT(
                html, ::testing::HasSubstr(">" + StringReplace(c.stored, "\r\n", "\r", rfReplaceAll) + "</TEXTAREA>"));
        }
        std::vector<std::string> state = test::TestApp::GridStateOf(html, "GRID1");
        ASSERT_GE(state.size(), 7u);
        if (c.posted) state[4] = c.posted;
        state[6] = "13";
        app.Submit("GRID1", "PostRow1", {{"GRID1", test::TestApp::JoinGridState(state)}});
        EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
        EXPECT_EQ(g.State(), gsBrowse);
        EXPECT_EQ(g.Cells(0, 1), c.expected);
        EXPECT_EQ(g.Cells(2, 1), "13");
        EXPECT_EQ(g.Cells(1, 1), "r1c1");
    }
}

// An edit page code opens in a callback: the reply hands the script each
// editor's value as the server noted it drawn (a memo's line breaks kept, a
// one-line editor's dropped), and the row posted with those values left as
// they are keeps every stored byte.
TEST(AsyncReply, AnEditOpenedByACallbackOpensOnTheValuesNotedDrawn) {
    struct Case {
        const char* title;
        TQorColumnEditor editor;
        std::string stored;
        std::string drawn;
        const char* drawnJson;  // as the reply's script hands it over
    };
    const Case cases[] = {
        {"memo, LF", edMemo, "line1\nline2", "line1\nline2", R"("line1\nline2")"},
        {"memo, CR LF", edMemo, "line1\r\nline2", "line1\r\nline2", R"("line1\r\nline2")"},
        {"memo, a drawn break", edMemo, "line1<br>line2", "line1\nline2", R"("line1\nline2")"},
        {"memo, markup characters", edMemo, "a & b\n<i>\"q\"</i>", "a & b\n<i>\"q\"</i>", R"("a & b\n<i>\"q\"</i>")"},
        {"pop-up editor, LF", edPopupEdit, "line1\nline2", "line1\nline2", R"("line1\nline2")"},
        {"one-line editor, CR LF", edEdit, "Gadus\r\nmorhua", "Gadusmorhua", R"("Gadusmorhua")"},
        {"one-line editor, a drawn break", edEdit, "Gadus<br>morhua", "Gadusmorhua", R"("Gadusmorhua")"},
        {"one-line editor, </script> and quotes", edEdit, "</script>'\"\\", "</script>'\"\\", R"("</script>'\"\\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::TestApp app;
        auto* page = app.CreateForm<TRefusingGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        g.Columns()[0].SetEditor(c.editor);
        page->Go->OnAsyncClick = [&](TIWControl&, TStringList&) { g.AsyncSetEditMode(1); };
        app.InSession([&] {
            g.SetCells(0, 1, c.stored);
            g.SetCells(2, 1, "12");
        });
        std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
        ASSERT_GE(state.size(), 7u);
        const std::string calls =
            Calls(app.CallBack("GO.DoOnAsyncClick", {{"GRID1", test::TestApp::JoinGridState(state)}}));
        EXPECT_EQ(g.State(), gsEdit);
        // The dynamic editor's column has no row editor: nothing noted.
        EXPECT_THAT(calls, ::testing::HasSubstr("CALL GAEdit [\"[object]\",1,\"[object]\",false,[" +
                                                std::string(c.drawnJson) + ",\"\",\"12\"]]"));
        // The script puts the noted values into the state; nothing typed.
        state[4] = gridstate::EncodeValue(c.drawn);
        state[6] = gridstate::EncodeValue("12");
        app.Submit("GRID1", "PostRow1", {{"GRID1", test::TestApp::JoinGridState(state)}});
        EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
        EXPECT_EQ(g.State(), gsBrowse);
        EXPECT_EQ(g.Cells(0, 1), c.stored);
        EXPECT_EQ(g.Cells(2, 1), "12");
    }
}

// Page code acting while a row is in edit (writing cells, moving the active
// row, a header click asking to sort) leaves the edit open on its row with
// what the user typed in its editors; the post stores the typed values into
// that row, keeps what page code wrote into the cells the user left alone,
// and only then makes the move page code asked for.
TEST(AsyncReply, PageCodeDuringAnEditKeepsItOnItsRow) {
    struct Case {
        const char* title;
        bool callback;
        std::function<void(TQorAdvWebGrid&)> pageCode;
        int activeAfterPost;
    };
    const Case cases[] = {
        {"cells written by callback", true,
         [](TQorAdvWebGrid& g) {
             g.AsyncSetCell(0, 1, "code0");
             g.AsyncSetCell(1, 1, "code1");
         },
         1},
        {"cells written by submit", false,
         [](TQorAdvWebGrid& g) {
             g.SetCells(0, 1, "code0");
             g.SetCells(1, 1, "code1");
         },
         1},
        {"the active row moved by code", false, [](TQorAdvWebGrid& g) { g.SetActiveRow(15); }, 15},
        {"a header click", false, [](TQorAdvWebGrid& g) { g.ColumnHeaderClick(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::TestApp app;
        auto* page = app.CreateForm<TRefusingGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        g.Columns()[1].SetColumnType(ctNormal);
        g.Columns()[1].SetEditor(edEdit);
        g.SortSettings().SetShow(true);
        page->Go->OnClick = [&](TIWControl&) { c.pageCode(g); };
        page->Go->OnAsyncClick = [&](TIWControl&, TStringList&) { c.pageCode(g); };
        app.InSession([&] {
            g.SetCells(2, 1, "12");
            g.SetActiveRow(1);
            g.Edit();
        });
        std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
        ASSERT_GE(state.size(), 7u);
        state[4] = "typed";  // column 1 and 2 left as drawn
        std::vector<TIWField> fields = {{"GRID1", test::TestApp::JoinGridState(state)}};
        const std::string reply = c.callback ? app.CallBack("GO.DoOnAsyncClick", fields) : app.Submit("GO", "", fields);
        EXPECT_EQ(test::TestApp::AlertOf(reply), "");
        EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("GAEndEdit")));
        EXPECT_EQ(g.State(), gsEdit);
        EXPECT_EQ(g.ActiveRow(), 1);
        if (!c.callback) {
            // The page drawn again: the typed value in its editor, the state
            // as the browser then holds it.
            EXPECT_TRUE(std::regex_search(reply, std::regex("VALUE=\"typed\"[^>]*id=\"G0D1C0\"")));
            fields = {{"GRID1", test::TestApp::JoinGridState(test::TestApp::GridStateOf(reply, "GRID1"))}};
        }
        app.Submit("GRID1", "PostRow1", fields);
        EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
        EXPECT_EQ(g.State(), gsBrowse);
        EXPECT_EQ(g.Cells(0, 1), "typed");
        EXPECT_EQ(g.Cells(1, 1), c.title == std::string("cells written by callback") ||
                                         c.title == std::string("cells written by submit")
                                     ? "code1"
                                     : "r1c1");
        EXPECT_EQ(g.Cells(0, 15), "r15c0");
        EXPECT_EQ(g.ActiveRow(), c.activeAfterPost);
    }
}

// A header click of the user's while a row is in edit sorts nothing, and
// says so, by submit or callback; the edit stays open with what was typed.
TEST(AsyncReply, AHeaderClickDuringAnEditSaysItSortedNothing) {
    for (const bool callback : {true, false}) {
        SCOPED_TRACE(callback ? "callback" : "submit");
        test::TestApp app;
        auto* page = app.CreateForm<TRefusingGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        g.SortSettings().SetShow(true);
        g.SetAsyncSorting(callback);
        app.InSession([&] {
            g.SetCells(0, 0, "zz");
            g.SetActiveRow(1);
            g.Edit();
        });
        std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
        ASSERT_GE(state.size(), 7u);
        state[4] = "typed";
        if (callback) state.push_back("chclick0");
        const std::vector<TIWField> fields = {{"GRID1", test::TestApp::JoinGridState(state)}};
        const std::string reply = callback ? app.CallBack("GRID1.DoAsyncColumnHeaderClick", fields)
                                           : app.Submit("GRID1", "ColClick0", fields);
        EXPECT_EQ(test::TestApp::AlertOf(reply), "The rows were not sorted: post or cancel the row in edit first.");
        EXPECT_EQ(g.State(), gsEdit);
        EXPECT_EQ(g.Cells(0, 0), "zz");
    }
}

// A page move ends the edit: the reply names the row whose typed values
// were not saved, and a post after it says that nothing was saved.
TEST(AsyncReply, APageMoveEndsTheEditWithOneMessage) {
    for (const bool callback : {true, false}) {
        SCOPED_TRACE(callback ? "callback" : "submit");
        test::TestApp app;
        auto* page = app.CreateForm<TRefusingGridPage>();
        TQorAdvWebGrid& g = *page->Grid1;
        app.InSession([&] {
            g.SetCells(2, 2, "12");
            g.SetActiveRow(2);
            g.Edit();
        });
        std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
        ASSERT_GE(state.size(), 7u);
        state[4] = "typed";
        const std::vector<TIWField> fields = {{"GRID1", test::TestApp::JoinGridState(state)}};
        const std::string reply =
            callback ? app.CallBack("GRID1.DoAsyncNextPage", fields) : app.Submit("GRID1", "Next", fields);
        EXPECT_EQ(test::TestApp::AlertOf(reply),
                  "The typed values of row 3 were not saved: leaving the row ended its edit.");
        EXPECT_EQ(g.State(), gsBrowse);
        bool posted = true;
        app.InSession([&] { posted = g.AsyncDoPost(); });
        EXPECT_FALSE(posted);
        EXPECT_EQ(g.Cells(0, 2), "r2c0");
        EXPECT_EQ(g.Cells(0, 5), "r5c0");
    }
}

}  // namespace
}  // namespace qor
