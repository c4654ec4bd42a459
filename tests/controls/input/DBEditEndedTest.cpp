// A value a data-aware control posts after the edit the page drew it in has
// ended (another request posted or cancelled it, moved the data set on or
// deleted the record) goes into no record: over every data-aware control
// kind, each way the edit ends, the ending request coming as a submit or a
// callback, and the value coming by a submit or a callback. A value the user
// changed is told once as not saved; one posted as it was drawn is told
// nothing. While the edit runs, a changed value is stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/input/DBControls.h"
#include "controls/input/DBSpinEdit.h"
#include "platform/data/DataTestUtil.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

// The orders page: one control of each data-aware kind on the current
// order, a button whose submit and callback run page code (the other
// request), and one whose submit and callback carry the typed value and
// post the order when it is in edit (so a value taken by any record would
// reach the table).
class TOrderPage : public TIWAppForm {
public:
    explicit TOrderPage(TDataSource* source) {
        PO = CreateComponent<TQorDBAdvEdit>("PO");
        PO->SetDataField("PO");
        Emp = CreateComponent<TQorDBAdvSpinEdit>("Emp");
        Emp->SetMaxValue(1000);
        Emp->SetDataField("EmpNo");
        Sale = CreateComponent<TQorDBDatePicker>("Sale");
        Sale->SetDataField("SaleDate");
        PO->SetDataSource(source);
        Emp->SetDataSource(source);
        Sale->SetDataSource(source);
        Other = CreateComponent<TIWButton>("Other");
        Other->OnClick = [this](TIWControl&) { Ending(); };
        Other->OnAsyncClick = [this](TIWControl&, TStringList&) { Ending(); };
        Save = CreateComponent<TIWButton>("Save");
        Save->OnClick = [this, source](TIWControl&) { PostIfEditing(*source->DataSet()); };
        Save->OnAsyncClick = [this, source](TIWControl&, TStringList&) { PostIfEditing(*source->DataSet()); };
    }
    void PostIfEditing(TDataSet& ds) {
        EditingAtSave = ds.State() != dsBrowse;
        if (EditingAtSave) ds.Post();
    }
    TQorDBAdvEdit* PO;
    TQorDBAdvSpinEdit* Emp;
    TQorDBDatePicker* Sale;
    TIWButton *Other, *Save;
    std::function<void()> Ending;
    bool EditingAtSave = false;
};

// Every data-aware control kind that takes posted values (each control
// built on TQorDBBinding): its field, what it was drawn with as its box
// posts it back, a value the user types and that value as the table stores it.
struct TKind {
    const char* Name;
    const char* Field;
    std::function<TIWControl&(TOrderPage&)> Of;
    std::function<std::string(TOrderPage&)> Shown;
    const char* Typed;
    const char* Stored;
};
const TKind kKinds[] = {
    {"edit", "PO", [](TOrderPage& p) -> TIWControl& { return *p.PO; }, [](TOrderPage& p) { return p.PO->Text(); },
     "PO-TYPED", "PO-TYPED"},
    {"spin edit", "EmpNo", [](TOrderPage& p) -> TIWControl& { return *p.Emp; },
     [](TOrderPage& p) { return p.Emp->Text(); }, "77", "77"},
    {"date picker", "SaleDate", [](TOrderPage& p) -> TIWControl& { return *p.Sale; },
     [](TOrderPage& p) { return p.Sale->ShownText(); }, "1/1/2001", "2001-01-01 00:00:00"},
};

enum class TEnd { None, Post, Cancel, Move, Delete };
struct TEnding {
    const char* Name;
    TEnd End;
};
constexpr TEnding kEndings[] = {{"posted", TEnd::Post},
                                {"cancelled", TEnd::Cancel},
                                {"moved to the next order", TEnd::Move},
                                {"deleted the order", TEnd::Delete}};

// How the other request comes: a submit whose page the tab never showed
// (it sent its next request before following the redirect), or a callback
// whose reply came after the page had queued its next request (a request
// carries the fields as they were when it was raised), so the server drew
// the controls in that reply before the post arrived.
enum class TOtherBy { Submit, Callback };
// How the control's value comes.
enum class TPostBy { Submit, Callback };

const char* NameOf(TOtherBy by) { return by == TOtherBy::Submit ? "by a submit" : "by a callback"; }
const char* NameOf(TPostBy by) { return by == TPostBy::Submit ? "posted by a submit" : "posted by a callback"; }

int Count(const std::string& text, std::string_view part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct TOutcome {
    std::string Reply;
    std::string Before, After;  // the orders table just before and after the post
    std::string Told;           // the message a typed value earns, naming the order drawn
    bool EditingAtSave = false;
    std::string Field;  // the drawn order's field afterwards
};

class DBEditEnded : public test::DemoDataTest {
protected:
    static std::string Orders(const std::string& db) {
        return test::Sqlite3(db,
                             "select group_concat(OrderNo || ':' || ifnull(PO, '') || ':' || ifnull(EmpNo, '') || ':' "
                             "|| ifnull(SaleDate, ''), ';') from orders");
    }

    // Draws the page in an edit of the second order, lets the other request
    // end it, then posts the control's value (typed, or as drawn in the edit).
    TOutcome Run(const TKind& kind, const TEnding& ending, TOtherBy otherBy, TPostBy postBy, bool typed) {
        // Each case on a copy of the table as built.
        const test::ScratchFolder folder("qor-dbended");
        const std::string db = folder.File("demos.db");
        std::filesystem::copy_file(DemosFile(), db);
        test::TestApp app;
        TADOConnection connection;
        TADOQuery query;
        TDataSource source;
        connection.SetConnectionString("Data Source=" + folder.Path() + "/demos.mdb");
        query.SetConnection(&connection);
        query.SQL().SetText("select * from orders order by OrderNo");
        source.SetDataSet(&query);
        query.Open();
        auto* page = app.CreateForm<TOrderPage>(&source);
        TOutcome out;
        app.InSession([&] {
            query.Next();
            query.Edit();
            out.Told = UnsavedEditMessage(query.RecordName());
        });
        const std::string order = query.FieldByName("OrderNo").AsString();
        app.RenderPage();
        const std::string drawn = kind.Shown(*page);
        page->Ending = [&] {
            switch (ending.End) {
                case TEnd::None:
                    break;
                case TEnd::Post:
                    query.Post();
                    break;
                case TEnd::Cancel:
                    query.Cancel();
                    break;
                case TEnd::Move:
                    query.Next();
                    break;
                case TEnd::Delete:
                    query.Delete();
                    break;
            }
        };
        std::string ended;
        if (otherBy == TOtherBy::Callback) {
            ended = app.CallBack("OTHER.DoOnAsyncClick");
        } else {
            TIWRequest submit;
            submit.method = "POST";
            submit.fields = {{"IW_Action", "OTHER"}, {"IW_ActionParam", ""}, {"IW_PageState", app.PageState()}};
            ended = app.Request(submit).body;
        }
        // Nothing was typed before the edit ended: the ending says nothing.
        EXPECT_EQ(Count(ended, "were not saved"), 0);
        out.Before = Orders(db);
        const std::vector<TIWField> posted = {{kind.Of(*page).HTMLName(), typed ? kind.Typed : drawn}};
        out.Reply =
            postBy == TPostBy::Submit ? app.Submit("SAVE", "", posted) : app.CallBack("SAVE.DoOnAsyncClick", posted);
        out.After = Orders(db);
        out.EditingAtSave = page->EditingAtSave;
        out.Field = test::Sqlite3(
            db, std::string("select ifnull(") + kind.Field + ", '') from orders where OrderNo = " + order);
        return out;
    }
};

TEST_F(DBEditEnded, WhileTheEditRunsAChangedValueIsStored) {
    for (const TKind& kind : kKinds)
        for (const TPostBy postBy : {TPostBy::Submit, TPostBy::Callback})
            for (const bool typed : {true, false}) {
                SCOPED_TRACE(std::string(kind.Name) + "; " + NameOf(postBy) + (typed ? "; typed" : "; as drawn"));
                const TOutcome out = Run(kind, {"nothing ended", TEnd::None}, TOtherBy::Callback, postBy, typed);
                EXPECT_TRUE(out.EditingAtSave);
                EXPECT_EQ(out.After != out.Before, typed);
                if (typed) {
                    EXPECT_EQ(out.Field, kind.Stored);
                }
                EXPECT_EQ(Count(out.Reply, "were not saved"), 0) << out.Reply;
            }
}

TEST_F(DBEditEnded, AfterTheEditEndedNothingPostedIsStored) {
    for (const TKind& kind : kKinds)
        for (const TEnding& ending : kEndings)
            for (const TOtherBy otherBy : {TOtherBy::Submit, TOtherBy::Callback})
                for (const TPostBy postBy : {TPostBy::Submit, TPostBy::Callback})
                    for (const bool typed : {true, false}) {
                        SCOPED_TRACE(std::string(kind.Name) + "; another request " + NameOf(otherBy) + " " +
                                     ending.Name + "; " + NameOf(postBy) + (typed ? "; typed" : "; as drawn"));
                        const TOutcome out = Run(kind, ending, otherBy, postBy, typed);
                        // No record took the value, so none was put into edit.
                        EXPECT_FALSE(out.EditingAtSave);
                        EXPECT_EQ(out.After, out.Before);
                        EXPECT_EQ(Count(out.Reply, "were not saved"), typed ? 1 : 0) << out.Reply;
                        EXPECT_EQ(Count(out.Reply, out.Told), typed ? 1 : 0);
                    }
}

}  // namespace
}  // namespace qor
