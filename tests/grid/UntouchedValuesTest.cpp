// A value posted as it was drawn into the page state is untouched, whatever
// the cell holds: over every editor kind of both grids and stored values
// outside the editor's domain, a post of another cell leaves the cell's
// bytes (and, in the database, its storage type) as they were, and Cancel,
// a page move or another control's submit are never refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "grid/DBGrid.h"
#include "grid/StateCodec.h"
#include "grid/StringGrid.h"
#include "platform/data/DataTestUtil.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// Every editor kind, with how a column of it is set up: the table must name
// each kind the grid has.
struct TEditorKind {
    TQorColumnEditor Editor;
    const char* Name;
    const char* Field;  // the data-bound grid's field of a type that editor edits
};
constexpr TEditorKind kEditorKinds[] = {
    {edNone, "none", "ShipToContact"},
    {edEdit, "edit", "ShipToContact"},
    {edPassword, "password", "ShipToContact"},
    {edCombo, "combo", "PaymentMethod"},
    {edMemo, "memo", "ShipToAddr1"},
    {edCheckbox, "check box", "ShipVIA"},
    {edEditNumeric, "whole number", "EmpNo"},
    {edEditFloat, "number", "ItemsTotal"},
    {edEditLower, "lower case", "ShipToContact"},
    {edEditUpper, "upper case", "ShipToContact"},
    {edEditHex, "hexadecimal", "ShipToContact"},
    {edDatePicker, "date picker", "SaleDate"},
    {edSpinEdit, "spin edit", "EmpNo"},
    {edPopupEdit, "pop-up editor", "ShipToAddr1"},
};
constexpr bool CoversEveryEditor() {
    int k = 0;
    for (const TEditorKind& e : kEditorKinds)
        if (e.Editor != k++) return false;
    return k == edPopupEdit + 1;
}
static_assert(CoversEveryEditor(), "one row per editor kind, in the enumeration's order, up to its last");

void SetUpColumn(TQorWebGridColumn& c, TQorColumnEditor editor, bool comboValues = false) {
    c.SetEditor(editor);
    if (editor == edCombo)
        for (const char* item : {"Credit", "Check", "Cash"}) c.ComboItems().Add(item);
    if (editor == edCombo && comboValues)
        for (const char* value : {"CR", "CH", "CA"}) c.ComboValues().Add(value);
    if (editor == edCheckbox) c.SetCheckTrue("Courier");
}

// Stored values outside the editors' domains, as SQL.
const char* const kStoredSQL[] = {
    "'COURIER'",                     // a case variant of the check box's text, drawn ticked
    "'CREDIT'",                      // a case variant of a drop-down item
    "'Skoda'",                       // among no items
    "''",                            // empty
    "NULL",                          //
    "1e20",                          // an exponent number
    "'abc'",                         // text in a number column
    "'2019-02-30'",                  // a day its month does not have
    "'14.03.2019'",                  // a date in another form
    "'2019-03-14 10:30:00'",         // a date with a time of day
    "'abcdefghijklmnopqrstuvwxyz'",  // past the column's size
    "'a' || char(13, 10) || 'b'",    // a line break a one-line editor cannot show
};

// The same values as a string grid's cells (which hold text only).
const char* const kStoredText[] = {"TRUE",
                                   "CREDIT",
                                   "Skoda",
                                   "",
                                   "1E20",
                                   "abc",
                                   "2019-02-30",
                                   "14.03.2019",
                                   "2019-03-14 10:30",
                                   "abcdefghijklmnopqrstuvwxyz",
                                   "a\r\nb",
                                   "a<br>b"};

// What follows an untouched edit without a post: none of them is refused.
struct TWayOut {
    const char* Name;
    const char* Action;  // the grid's command; "" another control's submit
};
constexpr TWayOut kWaysOut[] = {{"Cancel", "CancelRow"}, {"a page move", "Next"}, {"another submit", ""}};

// ---- The string grid ------------------------------------------------------------

class TStringGridPage : public TIWAppForm {
public:
    TQorAdvWebGrid* Grid;
    explicit TStringGridPage(TQorColumnEditor editor, bool comboValues = false) {
        Grid = CreateComponent<TQorAdvWebGrid>("Grid1");
        SetUpColumn(*Grid->Columns().AddDefault(), editor, comboValues);
        Grid->Columns().AddDefault()->SetEditor(edEdit);
        Grid->SetRowCount(2);
        Grid->SetTotalRows(4);
    }
};

constexpr std::size_t kHead = 4;  // the state's fields before the row's values

TEST(UntouchedValues, StringGridKeepsEveryCellItDidNotChange) {
    for (const TEditorKind& kind : kEditorKinds) {
        for (const char* stored : kStoredText) {
            for (const bool set : {true, false}) {
                if (!set && *stored) continue;  // a cell never set reads as empty
                SCOPED_TRACE(std::string(kind.Name) + " holding \"" + stored + "\"" + (set ? "" : " (never set)"));
                test::TestApp app;
                auto* page = app.CreateForm<TStringGridPage>(kind.Editor);
                TQorAdvWebGrid& g = *page->Grid;
                const auto edit = [&] {
                    app.InSession([&] {
                        if (set) g.SetCells(0, 1, stored);
                        g.SetActiveRow(1);
                        g.Edit();
                    });
                    std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
                    EXPECT_EQ(state.size(), kHead + 2);
                    state.resize(kHead + 2);
                    return state;
                };
                // Another cell changed and posted.
                std::vector<std::string> state = edit();
                state[kHead + 1] = "typed";
                app.Submit("GRID1", "PostRow1", {{"GRID1", test::TestApp::JoinGridState(state)}});
                EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
                EXPECT_EQ(g.State(), gsBrowse);
                EXPECT_EQ(g.Cells(0, 1), stored);
                EXPECT_EQ(g.Cells(1, 1), "typed");
                for (const TWayOut& way : kWaysOut) {
                    SCOPED_TRACE(way.Name);
                    app.InSession([&] { g.SetRowOffset(0); });
                    state = edit();
                    app.Submit(*way.Action ? "GRID1" : "", way.Action,
                               {{"GRID1", test::TestApp::JoinGridState(state)}});
                    EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
                    EXPECT_EQ(g.Cells(0, 1), stored);
                }
            }
        }
    }
}

// A check box posts whether it is ticked, "true" or "false", and the state
// is drawn with the same: posted as drawn it keeps the cell's text in
// whatever case; changed, the cell takes the column's own text. A text the
// box is drawn unticked over ("TRUE" when ticked means "Courier") takes a
// tick.
TEST(UntouchedValues, CheckBoxKeepsItsTextUnlessClicked) {
    struct Case {
        const char* stored;
        const char* drawn;
        const char* posted;
        const char* after;
    };
    const Case cases[] = {
        {"TRUE", "false", "false", "TRUE"},
        {"TRUE", "false", "true", "Courier"},
        {"true", "false", "true", "Courier"},
        {"courier", "true", "true", "courier"},
        {"courier", "true", "false", "false"},
        {"COURIER", "true", "false", "false"},
        {"yes", "false", "false", "yes"},
        {"no", "false", "true", "Courier"},
        {"", "false", "false", ""},
        {"", "false", "true", "Courier"},
        {"a\x01b", "false", "false", "a\x01b"},
        {"a\r\nb", "false", "false", "a\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " posted " + c.posted);
        test::TestApp app;
        auto* page = app.CreateForm<TStringGridPage>(edCheckbox);
        TQorAdvWebGrid& g = *page->Grid;
        app.InSession([&] {
            g.SetCells(0, 1, c.stored);
            g.SetActiveRow(1);
            g.Edit();
        });
        const std::string html = app.RenderPage();
        std::vector<std::string> state = test::TestApp::GridStateOf(html, "GRID1");
        ASSERT_EQ(state.size(), kHead + 2);
        EXPECT_EQ(state[kHead], c.drawn);
        EXPECT_EQ(html.find("TYPE=\"checkbox\" CHECKED") != std::string::npos, std::string(c.drawn) == "true");
        state[kHead] = c.posted;
        app.Submit("GRID1", "PostRow1", {{"GRID1", test::TestApp::JoinGridState(state)}});
        EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
        EXPECT_EQ(g.Cells(0, 1), c.after);
    }
}

// An edit opened by a callback (the asynchronous grid's Edit): the values the
// browser's script writes into the state for a check box and a drop-down
// are noted as drawn, so the post keeps an untouched cell and stores a
// changed one.
TEST(UntouchedValues, AnEditOpenedByACallbackKnowsWhatItsEditorsGiveBack) {
    struct Case {
        TQorColumnEditor editor;
        const char* stored;
        const char* posted;
        const char* after;
    };
    const Case cases[] = {
        {edCheckbox, "TRUE", "false", "TRUE"},      {edCheckbox, "TRUE", "true", "Courier"},
        {edCheckbox, "courier", "true", "courier"}, {edCombo, "Skoda", "Skoda", "Skoda"},
        {edCombo, "Skoda", "Credit", "Credit"},     {edEditNumeric, "1E20", "1E20", "1E20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " posted " + c.posted);
        test::TestApp app;
        auto* page = app.CreateForm<TStringGridPage>(c.editor);
        TQorAdvWebGrid& g = *page->Grid;
        g.SetAsyncEdit(true);
        g.Columns().AddDefault()->SetColumnType(ctDataButton);  // its Edit opens the row by callback
        app.InSession([&] { g.SetCells(0, 1, c.stored); });
        std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
        ASSERT_EQ(state.size(), kHead + 3);
        std::vector<std::string> edit = state;
        edit.push_back("editrow1");
        app.CallBack("GRID1.DoAsyncEdit", {{"GRID1", test::TestApp::JoinGridState(edit)}});
        ASSERT_EQ(g.State(), gsEdit);
        state[kHead] = c.posted;
        const std::string reply = app.CallBack("GRID1.DoAsyncPost", {{"GRID1", test::TestApp::JoinGridState(state)}});
        EXPECT_EQ(test::TestApp::AlertOf(reply), "");
        EXPECT_EQ(g.Cells(0, 1), c.after);
    }
}

// Leaving a cell of the row in edit as drawn, with the callback that checks
// what the cell was left with: a stored value its editor would refuse is not
// checked; a changed one still is.
TEST(UntouchedValues, ACellLeftAsDrawnIsNotCheckedOnLeaving) {
    struct Case {
        const char* stored;
        const char* left;  // nullptr: as drawn
        bool refused;
    };
    const Case cases[] = {{"1E20", nullptr, false}, {"abc", nullptr, false}, {"abc", "abcd", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.left ? " changed" : " as drawn"));
        test::TestApp app;
        auto* page = app.CreateForm<TStringGridPage>(edEditNumeric);
        TQorAdvWebGrid& g = *page->Grid;
        g.SetAsyncEdit(true);
        std::vector<std::string> done;
        g.OnAsyncEditDone = [&](TQorCustomWebGrid&, TStringList&, int, int, const std::string& v) {
            done.push_back(v);
        };
        app.InSession([&] {
            g.SetCells(0, 1, c.stored);
            g.SetActiveRow(1);
            g.Edit();
        });
        std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
        ASSERT_EQ(state.size(), kHead + 2);
        const std::string left = c.left ? c.left : state[kHead];
        for (const char* marker : {"cellval", "cellr1", "cellc0"})
            state.push_back(marker == std::string("cellval") ? "cellval" + left : marker);
        const std::string reply =
            app.CallBack("GRID1.DoAsyncEditDone", {{"GRID1", test::TestApp::JoinGridState(state)}});
        EXPECT_EQ(test::TestApp::AlertOf(reply).empty(), !c.refused) << test::TestApp::AlertOf(reply);
        EXPECT_EQ(done.size(), c.refused ? 0u : 1u);
        EXPECT_EQ(g.Cells(0, 1), c.stored);
    }
}

// ---- Every editor kind, stored value and touch --------------------------------------

// What the user did with the cell's editor before the row was posted.
enum class TTouch { Untouched, TouchedBack, Changed };
struct TTouchCase {
    TTouch Touch;
    const char* Name;
};
constexpr TTouchCase kTouches[] = {{TTouch::Untouched, "untouched"},
                                   {TTouch::TouchedBack, "changed and put back as drawn"},
                                   {TTouch::Changed, "changed"}};

// Stored texts inside and outside the editors' domains: check texts in
// every case, drop-down items and values, unlisted texts, control
// characters, line breaks, empty.
const std::string kTableText[] = {"true",   "TRUE",    "Courier",    "courier",
                                  "no",     "Check",   "CH",         "CHECK",
                                  "Skoda",  "",        "1E20",       "abc",
                                  "12",     "3.25",    "2019-02-30", "14/3/2019",
                                  "a\r\nb", "a\nb",    "a<br>b",     "a\x01b\x0C",
                                  "a\tb",   "A&amp;B", "x\"y'z",     std::string("A\0B\0", 4),
                                  "AB ",    "A\r\nB",  "AB",         std::string("AB\0", 3)};

// What the browser gives back for a value put back as drawn: a text area's
// line breaks as LF.
std::string AsPutBack(std::string drawn) { return StringReplace(drawn, "\r\n", "\n", rfReplaceAll); }

// A value the user picks or types into the editor, other than the drawn one,
// that the editor's kind takes.
std::string ChangedValue(TQorColumnEditor editor, const std::string& drawn, bool comboValues) {
    switch (editor) {
        case edCheckbox:
            return drawn == "true" ? "false" : "true";
        case edCombo:
            for (const char* v : comboValues ? std::initializer_list<const char*>{"CR", "CH", "CA"}
                                             : std::initializer_list<const char*>{"Credit", "Check", "Cash"})
                if (drawn != v) return v;
            return {};
        case edEditNumeric:
            return "42";
        case edSpinEdit:
            return drawn == "5" ? "6" : "5";
        case edEditFloat:
            return "4.5";
        case edDatePicker:
            return drawn == "1/2/2020" ? "2/2/2020" : "1/2/2020";
        case edEditHex:
        case edEdit:
        case edPassword:
        case edEditUpper:
        case edMemo:
        case edPopupEdit:
            // A text that differs from some stored values only by bytes a
            // page cannot show.
            return drawn == "AB" ? "ABC" : "AB";
        default:
            return drawn == "Typed" ? "Typed2" : "Typed";
    }
}

// What a changed value stores: a check box the column's own texts.
std::string StoredAs(TQorColumnEditor editor, const std::string& posted) {
    if (editor != edCheckbox) return posted;
    return posted == "true" ? "Courier" : "false";
}

TEST(UntouchedValues, StringGridEveryEditorKindStoredValueAndTouch) {
    for (const TEditorKind& kind : kEditorKinds) {
        if (kind.Editor == edNone) continue;
        for (const bool comboValues : {false, true}) {
            if (comboValues && kind.Editor != edCombo) continue;
            for (const std::string& stored : kTableText) {
                for (const TTouchCase& touch : kTouches) {
                    SCOPED_TRACE(std::string(kind.Name) + (comboValues ? " with values" : "") + " holding \"" + stored +
                                 "\", " + touch.Name);
                    test::TestApp app;
                    auto* page = app.CreateForm<TStringGridPage>(kind.Editor, comboValues);
                    TQorAdvWebGrid& g = *page->Grid;
                    app.InSession([&] {
                        g.SetCells(0, 1, stored);
                        g.SetActiveRow(1);
                        g.Edit();
                    });
                    std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
                    ASSERT_EQ(state.size(), kHead + 2);
                    const std::string drawn = gridstate::DecodeValue(state[kHead]);
                    std::string posted = drawn, expected = stored;
                    if (touch.Touch == TTouch::TouchedBack) posted = AsPutBack(drawn);
                    if (touch.Touch == TTouch::Changed) {
                        posted = ChangedValue(kind.Editor, drawn, comboValues);
                        expected = StoredAs(kind.Editor, posted);
                    }
                    state[kHead] = gridstate::EncodeValue(posted);
                    app.Submit("GRID1", "PostRow1", {{"GRID1", test::TestApp::JoinGridState(state)}});
                    EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
                    EXPECT_EQ(g.State(), gsBrowse);
                    EXPECT_EQ(g.Cells(0, 1), expected) << "drawn \"" << drawn << "\", posted \"" << posted << "\"";
                }
            }
        }
    }
}

// ---- The data-bound grid ----------------------------------------------------------

class TOrderPage : public TIWAppForm {
public:
    TOrderPage(const std::string& folder, const TEditorKind& kind, const std::string& orderNo,
               bool comboValues = false) {
        conn.SetConnectionString("Data Source=" + folder + "/demos.mdb");
        query.SetConnection(&conn);
        query.SQL().SetText("select * from orders where OrderNo = " + orderNo);
        source.SetDataSet(&query);
        Grid = CreateComponent<TQorDBAdvWebGrid>("Grid1");
        query.Open();
        Grid->SetDataSource(&source);
        auto* c = Grid->Columns().Add();
        c->SetDataField(kind.Field);
        SetUpColumn(*c, kind.Editor, comboValues);
        auto* other = Grid->Columns().Add();
        other->SetDataField("PO");
        other->SetEditor(edEdit);
    }
    TADOConnection conn;
    TADOQuery query;
    TDataSource source;
    TQorDBAdvWebGrid* Grid;
};

class UntouchedDBValues : public test::DemoDataTest {};

TEST_F(UntouchedDBValues, DataBoundGridKeepsEveryFieldItDidNotChange) {
    const std::string db = DemosFile();
    const std::string no = test::Sqlite3(db, "select OrderNo from orders order by OrderNo limit 1");
    ASSERT_FALSE(no.empty());
    for (const TEditorKind& kind : kEditorKinds) {
        const std::string field = kind.Field;
        const auto stored = [&] {
            return test::Sqlite3(db, "select typeof(" + field + ") || ':' || hex(" + field +
                                         ") || '|' || PO from orders where OrderNo = " + no);
        };
        for (const char* sql : kStoredSQL) {
            SCOPED_TRACE(std::string(kind.Name) + " holding " + sql);
            ASSERT_EQ(test::Sqlite3Write(
                          db, "update orders set " + field + " = " + sql + ", PO = 'before' where OrderNo = " + no),
                      "");
            const std::string before = stored();
            ASSERT_THAT(before, ::testing::EndsWith("|before"));
            test::TestApp app;
            const test::ControllerScope controller(app);
            auto* page = app.CreateForm<TOrderPage>(dir.Path(), kind, no);
            const auto edit = [&] {
                app.InSession([&] {
                    page->query.Refresh();
                    page->query.Edit();
                });
                const std::string html = app.RenderPage();
                std::vector<std::string> state = test::TestApp::GridStateOf(html, "GRID1");
                EXPECT_EQ(state.size(), kHead + 2) << test::TestApp::AlertOf(html);
                state.resize(kHead + 2);
                return state;
            };
            std::vector<std::string> state = edit();
            state[kHead + 1] = "typed";
            app.Submit("GRID1", "PostRow0", {{"GRID1", test::TestApp::JoinGridState(state)}});
            EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
            EXPECT_EQ(page->query.State(), dsBrowse);
            EXPECT_EQ(stored(), before.substr(0, before.rfind('|')) + "|typed");
            // Whatever each way does with the edit (a move may post it),
            // the field is as it was.
            for (const TWayOut& way : kWaysOut) {
                SCOPED_TRACE(way.Name);
                state = edit();
                app.Submit(*way.Action ? "GRID1" : "", way.Action, {{"GRID1", test::TestApp::JoinGridState(state)}});
                EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
                app.InSession([&] {
                    if (page->query.State() != dsBrowse) page->query.Post();
                });
            }
            EXPECT_EQ(stored(), before.substr(0, before.rfind('|')) + "|typed");
        }
    }
}

// An edit page code opens in a callback over a memo field: the reply hands
// the script the value noted drawn, line breaks kept, and the row posted
// with it keeps the stored bytes and type.
TEST_F(UntouchedDBValues, DataBoundGridEditOpenedByACallbackKeepsAMemosLineBreaks) {
    struct TCase {
        const char* Sql;
        const char* Handed;  // as the reply's script holds it
        std::string Drawn;
    };
    const TCase cases[] = {
        {"'a' || char(13, 10) || 'b'", R"("a\r\nb")", "a\r\nb"},
        {"'a' || char(10) || 'b' || char(10)", R"("a\nb\n")", "a\nb\n"},
        {"'<b>x</b> & y'", R"("\u003Cb>x\u003C/b> & y")", "<b>x</b> & y"},
    };
    const std::string db = DemosFile();
    const std::string no = test::Sqlite3(db, "select OrderNo from orders order by OrderNo limit 1");
    ASSERT_FALSE(no.empty());
    const auto stored = [&] {
        return test::Sqlite3(db,
                             "select typeof(ShipToAddr1) || ':' || hex(ShipToAddr1) from orders where OrderNo = " + no);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        ASSERT_EQ(
            test::Sqlite3Write(db, "update orders set ShipToAddr1 = " + std::string(c.Sql) + " where OrderNo = " + no),
            "");
        const std::string before = stored();
        test::TestApp app;
        const test::ControllerScope controller(app);
        auto* page = app.CreateForm<TOrderPage>(dir.Path(), kEditorKinds[edMemo], no);
        auto* go = page->CreateComponent<TIWButton>("Go");
        go->OnAsyncClick = [page](TIWControl&, TStringList&) { page->Grid->AsyncSetEditMode(0); };
        std::vector<std::string> state = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
        state.resize(kHead + 2);
        const std::string reply = app.CallBack("GO.DoOnAsyncClick", {{"GRID1", test::TestApp::JoinGridState(state)}});
        EXPECT_EQ(page->query.State(), dsEdit);
        EXPECT_THAT(reply, ::testing::HasSubstr("GAEdit(GRID1Obj, 0, GRID1IWCL,false,[" + std::string(c.Handed) + ","));
        // The script puts the value into the state; nothing typed.
        state[kHead] = gridstate::EncodeValue(c.Drawn);
        app.Submit("GRID1", "PostRow0", {{"GRID1", test::TestApp::JoinGridState(state)}});
        EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
        EXPECT_EQ(page->query.State(), dsBrowse);
        EXPECT_EQ(stored(), before);
    }
}

// Stored values of the table as SQL: check texts in every case, drop-down
// items and values, unlisted texts, control characters, line breaks, empty
// and NULL.
const char* const kTableSQL[] = {"'true'",
                                 "'TRUE'",
                                 "'Courier'",
                                 "'courier'",
                                 "'Check'",
                                 "'CH'",
                                 "'Skoda'",
                                 "''",
                                 "NULL",
                                 "12",
                                 "1e20",
                                 "'abc'",
                                 "'2019-03-14 10:30:00'",
                                 "'a' || char(13, 10) || 'b'",
                                 "'a' || char(10) || 'b'",
                                 "'A' || char(1) || 'B' || char(12)",
                                 "'A' || char(0) || 'B'",
                                 "'AB '",
                                 "'AB' || char(0)",
                                 "'A' || char(13, 10) || 'B'",
                                 "'A' || char(10) || 'B'",
                                 "'AB'"};

TEST_F(UntouchedDBValues, DataBoundGridEveryEditorKindStoredValueAndTouch) {
    const std::string db = DemosFile();
    const std::string no = test::Sqlite3(db, "select OrderNo from orders order by OrderNo limit 1");
    ASSERT_FALSE(no.empty());
    for (const TEditorKind& kind : kEditorKinds) {
        if (kind.Editor == edNone) continue;
        const std::string field = kind.Field;
        const auto stored = [&] {
            return test::Sqlite3(
                db, "select typeof(" + field + ") || ':' || hex(" + field + ") from orders where OrderNo = " + no);
        };
        for (const bool comboValues : {false, true}) {
            if (comboValues && kind.Editor != edCombo) continue;
            for (const char* sql : kTableSQL) {
                for (const TTouchCase& touch : kTouches) {
                    SCOPED_TRACE(std::string(kind.Name) + (comboValues ? " with values" : "") + " holding " + sql +
                                 ", " + touch.Name);
                    ASSERT_EQ(
                        test::Sqlite3Write(db, "update orders set " + field + " = " + sql + " where OrderNo = " + no),
                        "");
                    const std::string before = stored();
                    test::TestApp app;
                    const test::ControllerScope controller(app);
                    auto* page = app.CreateForm<TOrderPage>(dir.Path(), kind, no, comboValues);
                    app.InSession([&] { page->query.Edit(); });
                    const std::string html = app.RenderPage();
                    std::vector<std::string> state = test::TestApp::GridStateOf(html, "GRID1");
                    ASSERT_EQ(state.size(), kHead + 2) << test::TestApp::AlertOf(html);
                    const std::string drawn = gridstate::DecodeValue(state[kHead]);
                    std::string posted = drawn;
                    if (touch.Touch == TTouch::TouchedBack) posted = AsPutBack(drawn);
                    if (touch.Touch == TTouch::Changed) posted = ChangedValue(kind.Editor, drawn, comboValues);
                    state[kHead] = gridstate::EncodeValue(posted);
                    app.Submit("GRID1", "PostRow0", {{"GRID1", test::TestApp::JoinGridState(state)}});
                    EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
                    EXPECT_EQ(page->query.State(), dsBrowse);
                    if (touch.Touch != TTouch::Changed) {
                        EXPECT_EQ(stored(), before) << "drawn \"" << drawn << "\"";
                        continue;
                    }
                    // A changed value is stored as typed: a text field takes
                    // its bytes, a check box the column's own texts.
                    const std::string after = stored();
                    EXPECT_NE(after, before) << "posted \"" << posted << "\"";
                    if (field == "ShipToContact" || field == "ShipToAddr1" || field == "PaymentMethod" ||
                        field == "ShipVIA") {
                        EXPECT_EQ(after,
                                  "text:" + test::Sqlite3(db, "select hex('" + StoredAs(kind.Editor, posted) + "')"));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace qor
