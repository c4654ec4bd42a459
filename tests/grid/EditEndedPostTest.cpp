// A post from a page whose row edit has ended since (another request moved
// or removed the row, or page code cancelled the edit) stores nothing, by
// every way each grid takes a row's posted values, typed into or as drawn.
// What the user is told is pinned per way: the grids tell by the way the
// post came, not by the posted values (the values an ended edit drew are not
// kept), so typed and as drawn are told alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/DBGrid.h"
#include "grid/StringGrid.h"
#include "platform/data/DataTestUtil.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

constexpr std::size_t kHead = 4;  // the state's fields before the row's values

enum class TEnd { None, Move, Remove, Cancel };
struct TEnding {
    const char* Name;
    TEnd End;
};
constexpr TEnding kEndings[] = {{"another request moved the row", TEnd::Move},
                                {"another request removed the row", TEnd::Remove},
                                {"page code cancelled the edit", TEnd::Cancel}};
// The control: the same post while the edit is on stores what was typed.
constexpr TEnding kStillEditing = {"nothing ended", TEnd::None};

// Every way a grid takes a row's posted values: its submit commands that
// store them (PostRow, a drop-down's change), its post callback, page code
// posting inside a callback or a submit, and any other submit (a data-bound
// grid stores the row's values with every request while it edits).
enum class TPath { PostRow, ComboChange, AsyncPost, PageAsyncDoPost, PagePost, OtherSubmit };
// When a way answers with the one message (Grid.h's kPostAfterEditEnded),
// alike in both grids: a post of the browser's values (the grid's Post by
// submit or callback, page code's AsyncDoPost) always; page code's post in
// a submit only of an edit a move or removal ended under the user (the
// data-bound page posts its data set, not the grid); a drop-down's change
// and another control's submit post nothing.
enum class TTells { Never, AfterMoveOrRemoval, Always };
struct TPostPath {
    const char* Name;
    TPath Path;
    TTells StringGrid, DataBoundGrid;
};
constexpr TPostPath kPaths[] = {
    {"the grid's Post (submit)", TPath::PostRow, TTells::Always, TTells::Always},
    {"a drop-down's change (submit)", TPath::ComboChange, TTells::Never, TTells::Never},
    {"the grid's Post (callback)", TPath::AsyncPost, TTells::Always, TTells::Always},
    {"page code's AsyncDoPost (callback)", TPath::PageAsyncDoPost, TTells::Always, TTells::Always},
    {"page code's Post (submit)", TPath::PagePost, TTells::AfterMoveOrRemoval, TTells::Never},
    {"another control's submit", TPath::OtherSubmit, TTells::Never, TTells::Never},
};

bool Posts(TPath path) { return path == TPath::PostRow || path == TPath::AsyncPost || path == TPath::PageAsyncDoPost; }

bool Tells(TTells tells, TEnd end) {
    return tells == TTells::Always || (tells == TTells::AfterMoveOrRemoval && end != TEnd::Cancel);
}

// How often the reply (or the page drawn next) carries a message about an
// ended edit; the one a post gets is kPostAfterEditEnded.
int Messages(const std::string& reply) {
    int n = 0;
    for (const std::string_view text : {"Nothing was saved", "were not saved"})
        for (std::size_t at = reply.find(text); at != std::string::npos; at = reply.find(text, at + 1)) ++n;
    return n;
}

void ExpectTold(const std::string& reply, bool told) {
    EXPECT_EQ(Messages(reply), told ? 1 : 0);
    if (told) {
        EXPECT_THAT(reply, ::testing::HasSubstr("Nothing was saved: the row\\'s edit had ended before the post."));
    }
}

struct TOutcome {
    std::string Reply;
    bool Stored;
    bool Answered = false;  // page code's AsyncDoPost: what it answered
};

template <class TGrid>
void SetUpGrid(TGrid& g) {
    g.SetRowCount(2);
    g.SetAsyncEdit(true);
}

void AddComboItems(TQorWebGridColumn& c) {
    for (const char* item : {"Credit", "Check", "Cash"}) c.ComboItems().Add(item);
}

// The page of either grid: two editable columns (text, drop-down), two rows
// a page, and a button whose submit and callback run page code.
class TStringPage : public TIWAppForm {
public:
    TQorAdvWebGrid* Grid;
    TIWButton* Go;
    std::function<void()> Code;
    TStringPage() {
        Grid = CreateComponent<TQorAdvWebGrid>("Grid1");
        Grid->Columns().AddDefault()->SetEditor(edEdit);
        auto* combo = Grid->Columns().AddDefault();
        combo->SetEditor(edCombo);
        AddComboItems(*combo);
        SetUpGrid(*Grid);
        Grid->SetTotalRows(4);
        for (int r = 0; r < 4; ++r) {
            Grid->SetCells(0, r, "r" + std::to_string(r));
            Grid->SetCells(1, r, "Check");
        }
        Go = CreateComponent<TIWButton>("Go");
        Go->OnClick = [this](TIWControl&) { Run(); };
        Go->OnAsyncClick = [this](TIWControl&, TStringList&) { Run(); };
    }
    void Run() {
        if (Code) Code();
    }
};

class TOrdersPage : public TIWAppForm {
public:
    TQorDBAdvWebGrid* Grid;
    TIWButton* Go;
    std::function<void()> Code;
    explicit TOrdersPage(const std::string& folder) {
        conn.SetConnectionString("Data Source=" + folder + "/demos.mdb");
        query.SetConnection(&conn);
        query.SQL().SetText("select * from orders order by OrderNo");
        source.SetDataSet(&query);
        Grid = CreateComponent<TQorDBAdvWebGrid>("Grid1");
        query.Open();
        Grid->SetDataSource(&source);
        auto* po = Grid->Columns().Add();
        po->SetDataField("PO");
        po->SetEditor(edEdit);
        auto* method = Grid->Columns().Add();
        method->SetDataField("PaymentMethod");
        method->SetEditor(edCombo);
        AddComboItems(*method);
        SetUpGrid(*Grid);
        Go = CreateComponent<TIWButton>("Go");
        Go->OnClick = [this](TIWControl&) { Run(); };
        Go->OnAsyncClick = [this](TIWControl&, TStringList&) { Run(); };
    }
    void Run() {
        if (Code) Code();
    }
    TADOConnection conn;
    TADOQuery query;
    TDataSource source;
};

// Edits row 1 by the grid's own command, ends the edit by another request,
// then posts the state the edit was drawn with (typed into, or as drawn) by
// the path. Snapshot reads what is stored.
template <class TPage>
TOutcome PostAfterEnd(test::TestApp& app, TPage& page, const TEnding& ending, const TPostPath& path, bool typed,
                      const std::function<void(TPage&)>& remove, const std::function<void(TPage&)>& cancel,
                      const std::function<void(TPage&)>& pagePost, const std::function<std::string()>& snapshot) {
    const std::vector<std::string> browsed = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
    const std::string edited = app.Submit("GRID1", "EditRow1G0", {{"GRID1", test::TestApp::JoinGridState(browsed)}});
    std::vector<std::string> drawn = test::TestApp::GridStateOf(edited, "GRID1");
    EXPECT_GE(drawn.size(), kHead + 2);
    if (drawn.size() < kHead + 2) return {};
    const std::vector<TIWField> asDrawn = {{"GRID1", test::TestApp::JoinGridState(drawn)}};
    switch (ending.End) {
        case TEnd::None:
            break;
        case TEnd::Move:
            app.Submit("GRID1", "Next", asDrawn);
            break;
        case TEnd::Remove:
            page.Code = [&] { remove(page); };
            app.Submit("GO", "", asDrawn);
            break;
        case TEnd::Cancel:
            page.Code = [&] { cancel(page); };
            app.Submit("GO", "", asDrawn);
            break;
    }
    page.Code = nullptr;
    // Nothing was typed before the edit ended: the ending says nothing.
    EXPECT_EQ(Messages(app.LastReply().body), 0);
    const std::string before = snapshot();
    // A new text each time: the data-bound runs share one database.
    static int serial = 0;
    if (typed) drawn[kHead] = "typed" + std::to_string(++serial);
    const std::vector<TIWField> posted = {{"GRID1", test::TestApp::JoinGridState(drawn)}};
    std::string reply;
    bool answered = false;
    switch (path.Path) {
        case TPath::PostRow:
            reply = app.Submit("GRID1", "PostRow1", posted);
            break;
        case TPath::ComboChange:
            reply = app.Submit("GRID1", "ComboChange1:1:Cash", posted);
            break;
        case TPath::AsyncPost:
            reply = app.CallBack("GRID1.DoAsyncPost", posted);
            break;
        case TPath::PageAsyncDoPost:
            page.Code = [&] { answered = page.Grid->AsyncDoPost(); };
            reply = app.CallBack("GO.DoOnAsyncClick", posted);
            break;
        case TPath::PagePost:
            page.Code = [&] { pagePost(page); };
            reply = app.Submit("GO", "", posted);
            break;
        case TPath::OtherSubmit:
            reply = app.Submit("GO", "", posted);
            break;
    }
    page.Code = nullptr;
    return {reply, snapshot() != before, answered};
}

using TRun = std::function<TOutcome(const TEnding&, const TPostPath&, bool Typed)>;

// The control row (every post of an open edit stores what was typed, and
// nothing is said of an ended edit), then every ending, way and value: nothing
// stored, told as the grid's column of the table says.
void ExpectEveryPath(const TRun& run, TTells TPostPath::*tells) {
    for (const TPostPath& path : kPaths) {
        SCOPED_TRACE(std::string(kStillEditing.Name) + "; " + path.Name);
        const TOutcome control = run(kStillEditing, path, true);
        if (Posts(path.Path)) {
            EXPECT_TRUE(control.Stored) << control.Reply;
        }
        if (path.Path == TPath::PageAsyncDoPost) {
            EXPECT_TRUE(control.Answered);
        }
        EXPECT_EQ(Messages(control.Reply), 0);
    }
    for (const TEnding& ending : kEndings)
        for (const TPostPath& path : kPaths)
            for (const bool typed : {true, false}) {
                SCOPED_TRACE(std::string(ending.Name) + "; " + path.Name + (typed ? "; typed" : "; as drawn"));
                const TOutcome out = run(ending, path, typed);
                EXPECT_FALSE(out.Stored);
                // AsyncDoPost answers whether it stored.
                EXPECT_FALSE(out.Answered);
                ExpectTold(out.Reply, Tells(path.*tells, ending.End));
            }
}

// With a page check refusing every post: it refuses an open edit's post, and
// never one whose edit has ended (by a callback's post, or page code's).
void ExpectNeverRefused(const std::function<TOutcome(const TEnding&, const TPostPath&)>& run) {
    const TPostPath& callback = kPaths[2];
    const TPostPath& pageCode = kPaths[3];
    for (const TPostPath* path : {&callback, &pageCode}) {
        EXPECT_THAT(run(kStillEditing, *path).Reply, ::testing::HasSubstr("refused by the page")) << path->Name;
        for (const TEnding& ending : kEndings) {
            SCOPED_TRACE(std::string(ending.Name) + "; " + path->Name);
            const TOutcome out = run(ending, *path);
            EXPECT_THAT(out.Reply, ::testing::Not(::testing::HasSubstr("refused by the page")));
            ExpectTold(out.Reply, true);
        }
    }
}

TEST(EditEndedPost, StringGridStoresNothingByAnyPath) {
    const auto run = [](const TEnding& ending, const TPostPath& path, bool typed) {
        test::TestApp app;
        auto* page = app.CreateForm<TStringPage>();
        TQorAdvWebGrid& g = *page->Grid;
        const auto snapshot = [&] {
            std::string all;
            for (int r = 0; r < g.TotalRows(); ++r) all += g.Cells(0, r) + "|" + g.Cells(1, r) + "\n";
            return all;
        };
        return PostAfterEnd<TStringPage>(
            app, *page, ending, path, typed, [](TStringPage& p) { p.Grid->DeleteRows(1, 1); },
            [](TStringPage& p) { p.Grid->Cancel(); }, [](TStringPage& p) { p.Grid->Post(); }, snapshot);
    };
    ExpectEveryPath(run, &TPostPath::StringGrid);
}

// The page's post check answers for an edit still open: a post whose edit
// has ended is told that, never refused (which would hold the browser in an
// edit the server no longer has).
template <class TPage>
void RefuseEveryPost(TPage& page) {
    page.Grid->OnAsyncPostValidate = [](TQorCustomWebGrid&, TStrings&, bool& Allow, bool& EditMode,
                                        std::string& Message) {
        Allow = false;
        EditMode = true;
        Message = "refused by the page";
    };
}

TEST(EditEndedPost, AnEndedEditIsNeverRefusedByThePagesCheck) {
    const auto run = [](const TEnding& ending, const TPostPath& path) {
        test::TestApp app;
        auto* page = app.CreateForm<TStringPage>();
        RefuseEveryPost(*page);
        return PostAfterEnd<TStringPage>(
            app, *page, ending, path, true, [](TStringPage& p) { p.Grid->DeleteRows(1, 1); },
            [](TStringPage& p) { p.Grid->Cancel(); }, [](TStringPage&) {}, [] { return std::string(); });
    };
    ExpectNeverRefused(run);
}

class EditEndedDBPost : public test::DemoDataTest {};

TEST_F(EditEndedDBPost, DataBoundGridStoresNothingByAnyPath) {
    const std::string db = DemosFile();
    const auto run = [&](const TEnding& ending, const TPostPath& path, bool typed) {
        test::TestApp app;
        const test::ControllerScope controller(app);
        auto* page = app.CreateForm<TOrdersPage>(dir.Path());
        const auto snapshot = [&] {
            return test::Sqlite3(db,
                                 "select group_concat(OrderNo || ':' || ifnull(PO, '') || ':' || "
                                 "ifnull(PaymentMethod, ''), ';') from orders");
        };
        return PostAfterEnd<TOrdersPage>(
            app, *page, ending, path, typed, [](TOrdersPage& p) { p.query.Delete(); },
            [](TOrdersPage& p) { p.query.Cancel(); },
            [](TOrdersPage& p) {
                if (p.query.State() != dsBrowse) p.query.Post();
            },
            snapshot);
    };
    ExpectEveryPath(run, &TPostPath::DataBoundGrid);
}

TEST_F(EditEndedDBPost, AnEndedEditIsNeverRefusedByThePagesCheck) {
    const auto run = [&](const TEnding& ending, const TPostPath& path) {
        test::TestApp app;
        const test::ControllerScope controller(app);
        auto* page = app.CreateForm<TOrdersPage>(dir.Path());
        RefuseEveryPost(*page);
        return PostAfterEnd<TOrdersPage>(
            app, *page, ending, path, true, [](TOrdersPage& p) { p.query.Delete(); },
            [](TOrdersPage& p) { p.query.Cancel(); }, [](TOrdersPage&) {}, [] { return std::string(); });
    };
    ExpectNeverRefused(run);
}

// Page code posting the row in edit and opening another in one callback:
// the posted values go into their own row once, the other row opens as
// stored, and the reply draws the post on the posted row.
template <class TPage>
void PostThenEditAnotherRow(test::TestApp& app, TPage& page, const std::function<std::string(int)>& po) {
    const std::vector<std::string> browsed = test::TestApp::GridStateOf(app.RenderPage(), "GRID1");
    const std::string edited = app.Submit("GRID1", "EditRow1G0", {{"GRID1", test::TestApp::JoinGridState(browsed)}});
    std::vector<std::string> state = test::TestApp::GridStateOf(edited, "GRID1");
    ASSERT_GE(state.size(), kHead + 2);
    const std::string before = po(0);
    state[kHead] = "typed once";
    bool answered = false;
    page.Code = [&] {
        answered = page.Grid->AsyncDoPost();
        page.Grid->AsyncSetEditMode(0);
    };
    const std::string reply = app.CallBack("GO.DoOnAsyncClick", {{"GRID1", test::TestApp::JoinGridState(state)}});
    page.Code = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_EQ(po(1), "typed once");
    EXPECT_EQ(po(0), before);
    EXPECT_EQ(Messages(reply), 0);
    const std::size_t post = reply.find("GAPost(FindElem(GRID1Obj.id).value,GRID1Obj, 1)");
    const std::size_t edit = reply.find("GAEdit(GRID1Obj, 0, ");
    EXPECT_NE(post, std::string::npos) << reply;
    EXPECT_NE(edit, std::string::npos) << reply;
    EXPECT_LT(post, edit);
    EXPECT_EQ(page.Grid->GetGridState(), gsEdit);
}

TEST(EditEndedPost, StringGridPostThenEditWritesNothingIntoTheOtherRow) {
    test::TestApp app;
    auto* page = app.CreateForm<TStringPage>();
    PostThenEditAnotherRow<TStringPage>(app, *page, [&](int r) { return page->Grid->Cells(0, r); });
}

TEST_F(EditEndedDBPost, DataBoundGridPostThenEditWritesNothingIntoTheOtherRow) {
    const std::string db = DemosFile();
    test::TestApp app;
    const test::ControllerScope controller(app);
    auto* page = app.CreateForm<TOrdersPage>(dir.Path());
    PostThenEditAnotherRow<TOrdersPage>(app, *page, [&](int r) {
        return test::Sqlite3(
            db, "select ifnull(PO, 'NULL') from orders order by OrderNo limit 1 offset " + std::to_string(r));
    });
}

}  // namespace
}  // namespace qor
