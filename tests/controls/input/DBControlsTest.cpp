// Data-aware date picker, advanced edit and spin edit on the cars table:
// what they show in browse and edit state, what posted values write (read
// back on a connection of their own), null fields, and controls without
// data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/input/DBControls.h"
#include "controls/input/DBSpinEdit.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/data/DataTestUtil.h"

namespace qor {
namespace {

class TDBForm : public TIWAppForm {
public:
    explicit TDBForm(TDataSource* source) {
        SetBounds(0, 0, 800, 600);
        Brand = CreateComponent<TQorDBAdvEdit>("Brand");
        Kw = CreateComponent<TQorDBAdvSpinEdit>("Kw");
        Kw->SetMaxValue(1000);
        Day = CreateComponent<TQorDBDatePicker>("Day");
        Brand->SetDataField("Brand");
        Kw->SetDataField("KW");
        Day->SetDataField("MyDate");
        Brand->SetDataSource(source);
        Kw->SetDataSource(source);
        Day->SetDataSource(source);
        // A callback that does nothing: its reply carries the controls the
        // data links marked.
        Ping = CreateComponent<TIWButton>("Ping");
        Ping->OnAsyncClick = [this](TIWControl&, TStringList&) {
            if (InCallback) InCallback();
        };
    }
    void SetAutoEditable(bool v) {
        Brand->SetAutoEditable(v);
        Kw->SetAutoEditable(v);
        Day->SetAutoEditable(v);
    }
    TQorDBAdvEdit* Brand;
    TQorDBAdvSpinEdit* Kw;
    TQorDBDatePicker* Day;
    TIWButton* Ping;
    std::function<void()> InCallback;
};

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class DBControls : public test::DemoDataTest {
protected:
    void SetUp() override {
        DemoDataTest::SetUp();
        ASSERT_EQ(
            test::Sqlite3Write(CarsFile(),
                               "INSERT INTO CARS (ID, Brand, Type, KW, MyDate) VALUES "
                               "(1000, 'Nulls', NULL, NULL, NULL), (1001, 'Timed', 'T', 50, '2012-03-05 14:30:00')"),
            "");
        OpenCars(connection, query, source);
        form = app.CreateForm<TDBForm>(&source);
    }
    std::string Row(int id) {
        return test::Sqlite3(CarsFile(), "SELECT Brand, KW, MyDate FROM CARS WHERE ID = " + std::to_string(id));
    }
    void GoTo(int id) {
        app.InSession([&] { ASSERT_TRUE(query.Locate("ID", Variant(id))); });
    }
    // A callback that moves to the record: the data links mark the
    // controls, which render in its reply.
    std::string PingAt(int id) {
        form->InCallback = [this, id] { ASSERT_TRUE(query.Locate("ID", Variant(id))); };
        const std::string execute = test::ExecuteTextOf(app.CallBack("PING.DoOnAsyncClick"));
        EXPECT_NE(execute, "<invalid>");
        return execute;
    }

    TADOConnection connection;
    TADOQuery query;
    TDataSource source;
    test::TestApp app;
    TDBForm* form = nullptr;
};

TEST_F(DBControls, EditableOnlyWhileTheDataSetIsEdited) {
    app.RenderPage();
    EXPECT_FALSE(form->Brand->Editable());
    EXPECT_FALSE(form->Kw->Editable());
    EXPECT_FALSE(form->Day->Editable());
    EXPECT_EQ(form->Brand->Text(), query.FieldByName("Brand").DisplayText());
    EXPECT_EQ(form->Kw->Text(), query.FieldByName("KW").AsString());
    app.InSession([&] { query.Edit(); });
    const std::string page = app.RenderPage();
    EXPECT_TRUE(form->Brand->Editable());
    EXPECT_TRUE(form->Kw->Editable());
    EXPECT_TRUE(form->Day->Editable());
    // Without AutoEditable the controls are editable in browse state too.
    app.InSession([&] { query.Cancel(); });
    form->SetAutoEditable(false);
    app.RenderPage();
    EXPECT_TRUE(form->Brand->Editable());
    EXPECT_TRUE(form->Kw->Editable());
}

TEST_F(DBControls, PostedValuesGoIntoTheRecordWhileEditing) {
    GoTo(1001);
    app.RenderPage();
    // Browse state: the controls were shown not editable, so what is posted
    // for them is stale or forged and writes nothing.
    app.Submit("", "", {{"BRAND", "Forged"}, {"KW", "7"}, {"DAY", "1/1/2001"}});
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(Row(1001), "Timed|50|2012-03-05 14:30:00");

    app.InSession([&] { query.Edit(); });
    app.RenderPage();
    app.Submit("", "", {{"BRAND", "Changed"}, {"KW", "123"}, {"DAY", "7/3/2012"}});
    app.InSession([&] { query.Post(); });
    // The picked day keeps the stored time of day.
    EXPECT_EQ(Row(1001), "Changed|123|2012-03-07 14:30:00");

    // An empty date clears the field.
    app.InSession([&] { query.Edit(); });
    app.RenderPage();
    app.Submit("", "", {{"BRAND", "Changed"}, {"KW", "123"}, {"DAY", ""}});
    app.InSession([&] { query.Post(); });
    EXPECT_EQ(Row(1001), "Changed|123|");
}

// An edit that ended behind the controls (here an update another session's
// change refused, the record taking the stored values) takes nothing they
// still post, though no reply has drawn them since: what they post was
// typed into that edit, and the page says it was not saved.
TEST_F(DBControls, AnEditEndedSinceTheControlsWereDrawnTakesNothingTheyPost) {
    struct Case {
        const char* control;
        TIWField posted;
    };
    const Case cases[] = {
        {"edit", {"BRAND", "Typed"}},
        {"spin edit", {"KW", "7"}},
        {"date picker", {"DAY", "1/1/2001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        GoTo(1001);
        app.InSession([&] { query.Edit(); });
        app.RenderPage();
        ASSERT_TRUE(form->Brand->Editable());
        ASSERT_EQ(test::Sqlite3Write(CarsFile(), "UPDATE CARS SET KW = KW + 1 WHERE ID = 1001"), "");
        const std::string stored = Row(1001);
        app.InSession([&] {
            query.FieldByName("KW").SetAsInteger(1);
            EXPECT_THROW(query.Post(), EUpdateConflict);
        });
        const std::string page = app.Submit("", "", {c.posted});
        EXPECT_EQ(query.State(), dsBrowse);
        EXPECT_EQ(Row(1001), stored);
        // The page says so, once.
        const std::string told = UnsavedEditMessage("ID 1001");
        EXPECT_EQ(CountOf(page, told), 1U) << page;
    }
    // What the controls were drawn with, posted back, was not typed: no word.
    app.InSession([&] { query.Edit(); });
    app.RenderPage();
    app.InSession([&] { query.Cancel(); });
    const std::string page = app.Submit("", "", {{"BRAND", form->Brand->Text()}, {"KW", form->Kw->Text()}});
    EXPECT_EQ(CountOf(page, "were not saved"), 0U);
}

TEST_F(DBControls, TextTypedOverOneRecordGoesIntoNoOther) {
    // Editable while browsing too: a posted text would put whatever record
    // is current into edit.
    form->SetAutoEditable(false);
    const auto table = [&] { return test::Sqlite3(CarsFile(), "SELECT * FROM CARS ORDER BY ID"); };
    struct Case {
        const char* under;  // what moved the data set since the controls were drawn
        std::function<void()> move;
    };
    const Case cases[] = {
        {"moved", [&] { ASSERT_TRUE(query.Locate("ID", Variant(1000))); }},
        {"reopened",
         [&] {
             query.Close();
             query.Open();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.under);
        GoTo(1001);
        app.RenderPage();
        const std::string before = table();
        app.InSession([&] { c.move(); });
        app.Submit("", "", {{"BRAND", "Typed"}, {"KW", "7"}, {"DAY", "1/1/2001"}});
        EXPECT_EQ(query.State(), dsBrowse);
        EXPECT_EQ(table(), before);
        // Drawn again with the record now current, they take what is typed.
        app.RenderPage();
        app.Submit("", "", {{"BRAND", "Typed"}});
        EXPECT_EQ(query.State(), dsEdit);
        app.InSession([&] { query.Cancel(); });
    }
}

TEST_F(DBControls, UnchangedValuesLeaveTheRecordInBrowseState) {
    form->SetAutoEditable(false);
    GoTo(1001);
    app.RenderPage();
    app.Submit("", "", {{"BRAND", "Timed"}, {"KW", "50"}, {"DAY", "05/03/2012"}});
    EXPECT_EQ(query.State(), dsBrowse);
    // Nulls show as empty controls; posting them back changes nothing.
    GoTo(1000);
    app.RenderPage();
    EXPECT_EQ(form->Kw->Text(), "");
    EXPECT_EQ(form->Day->Date(), 0);
    app.Submit("", "", {{"BRAND", "Nulls"}, {"KW", ""}});
    EXPECT_EQ(query.State(), dsBrowse);
    // A changed value puts the record into edit state (the source edits
    // automatically).
    app.Submit("", "", {{"BRAND", "Nulls"}, {"KW", "9"}});
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_EQ(query.FieldByName("KW").AsInteger(), 9);
}

// Two editors of one field (here page code stands for the other one): a
// control posting back the value it was drawn with changes nothing, so the
// value the user changed is the one saved; a value the user changed goes
// in, whatever the field holds meanwhile.
TEST_F(DBControls, AValuePostedAsItWasDrawnLeavesTheFieldToTheOtherEditor) {
    struct Case {
        const char* control;
        const char* field;
        const char* other;         // what the other editor stored, as text
        TIWField unchanged;        // the control posting what it was drawn with
        TIWField changed;          // and posting a value the user typed
        const char* afterOther;    // the row when the other editor's value stands
        const char* afterChanged;  // the row when the control's value is saved
    };
    const Case cases[] = {
        {"edit",
         "Brand",
         "Other brand",
         {"BRAND", "Timed"},
         {"BRAND", "Typed"},
         "Other brand|50|2012-03-05 14:30:00",
         "Typed|50|2012-03-05 14:30:00"},
        {"spin edit",
         "KW",
         "60",
         {"KW", "50"},
         {"KW", "70"},
         "Timed|60|2012-03-05 14:30:00",
         "Timed|70|2012-03-05 14:30:00"},
        {"date picker",
         "MyDate",
         "",
         {"DAY", "5/3/2012"},
         {"DAY", "7/3/2012"},
         "Timed|50|2012-03-06 14:30:00",
         "Timed|50|2012-03-07 14:30:00"},
    };
    for (const Case& c : cases) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(c.control) + (changed ? ", changed" : ", unchanged"));
            ASSERT_EQ(test::Sqlite3Write(CarsFile(),
                                         "UPDATE CARS SET Brand = 'Timed', KW = 50, MyDate = '2012-03-05 14:30:00' "
                                         "WHERE ID = 1001"),
                      "");
            app.InSession([&] {
                query.Refresh();
                ASSERT_TRUE(query.Locate("ID", Variant(1001)));
                query.Edit();
            });
            app.RenderPage();
            // Applied after the other editor took its value.
            app.InSession([&] {
                TField& f = query.FieldByName(c.field);
                if (f.DataType() == ftDateTime)
                    f.SetAsDateTime(EncodeDateTime(2012, 3, 6, 14, 30, 0, 0));
                else
                    f.SetAsString(c.other);
            });
            app.Submit("", "", {changed ? c.changed : c.unchanged});
            app.InSession([&] { query.Post(); });
            EXPECT_EQ(Row(1001), changed ? c.afterChanged : c.afterOther);
        }
    }
}

// A stored text with line breaks shows in the one-line box without them;
// posted back so, untouched, while another field changes, its bytes stay as
// stored. A typed change still goes in.
TEST_F(DBControls, AStoredLineBreakTheBoxCannotShowIsNoChange) {
    struct Case {
        const char* sql;     // the stored text, as SQL
        const char* posted;  // what the box posts
        const char* hex;     // the text's bytes afterwards
    };
    const Case cases[] = {
        {"'Gadus' || char(13, 10) || 'morhua'", "Gadusmorhua", "47616475730D0A6D6F72687561"},
        {"'Gadus' || char(10) || 'morhua'", "Gadusmorhua", "47616475730A6D6F72687561"},
        {"'Gadus' || char(13) || 'morhua'", "Gadusmorhua", "47616475730D6D6F72687561"},
        {"'Gadus' || char(13, 10) || 'morhua'", "Gadus morhua", "4761647573206D6F72687561"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " / " + c.posted);
        ASSERT_EQ(test::Sqlite3Write(CarsFile(),
                                     "UPDATE CARS SET Brand = " + std::string(c.sql) + ", KW = 50 WHERE ID = 1001"),
                  "");
        app.InSession([&] {
            query.Refresh();
            ASSERT_TRUE(query.Locate("ID", Variant(1001)));
            query.Edit();
        });
        app.RenderPage();
        app.Submit("", "", {{"BRAND", c.posted}, {"KW", "77"}});
        app.InSession([&] { query.Post(); });
        EXPECT_EQ(test::Sqlite3(CarsFile(), "SELECT hex(Brand) || '|' || KW FROM CARS WHERE ID = 1001"),
                  std::string(c.hex) + "|77");
    }
}

// Every data-aware control posting back what it was drawn with (as its
// one-line box gives it back), whatever its field holds (values outside the
// control's domain the table allows), while another control's field
// changes: the field keeps its bytes and storage type; a submit of the drawn
// values is never refused.
TEST_F(DBControls, AValuePostedAsDrawnIsUntouchedWhateverTheFieldHolds) {
    struct Kind {
        const char* control;
        const char* field;
        std::function<TIWControl&(TDBForm&)> of;
        std::function<std::string(TDBForm&)> drawn;  // the text the control was drawn with
        TIWField other;                              // another control's typed value
        const char* otherField;
        std::vector<const char*> stored;  // as SQL
    };
    const Kind kinds[] = {
        {"edit",
         "Brand",
         [](TDBForm& f) -> TIWControl& { return *f.Brand; },
         [](TDBForm& f) { return f.Brand->Text(); },
         {"KW", "77"},
         "KW",
         {"'abc'", "1e20", "''", "'2019-02-30'", "'a' || char(13, 10) || 'b'", "'a' || char(13) || 'b'",
          "'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz'"}},
        {"spin edit",
         "KW",
         [](TDBForm& f) -> TIWControl& { return *f.Kw; },
         [](TDBForm& f) { return f.Kw->Text(); },
         {"BRAND", "Typed"},
         "Brand",
         {"NULL", "50.5", "1e3", "2.5e2", "0.0"}},
        {"date picker",
         "MyDate",
         [](TDBForm& f) -> TIWControl& { return *f.Day; },
         [](TDBForm& f) { return f.Day->ShownText(); },
         {"BRAND", "Typed"},
         "Brand",
         {"NULL", "''", "'2019-03-14 10:30:00'", "'2019-03-14'", "'2019-03-14T10:30:00'"}},
    };
    for (const Kind& k : kinds) {
        const std::string field = k.field;
        const auto read = [&] {
            return test::Sqlite3(CarsFile(), "SELECT typeof(" + field + ") || ':' || hex(" + field + ") || '|' || " +
                                                 k.otherField + " FROM CARS WHERE ID = 1001");
        };
        for (const char* sql : k.stored) {
            SCOPED_TRACE(std::string(k.control) + " holding " + sql);
            ASSERT_EQ(test::Sqlite3Write(CarsFile(), "UPDATE CARS SET Brand = 'Timed', KW = 50, " + field + " = " +
                                                         sql + " WHERE ID = 1001"),
                      "");
            const std::string before = read();
            const std::string kept = before.substr(0, before.rfind('|'));
            app.InSession([&] {
                query.Refresh();
                ASSERT_TRUE(query.Locate("ID", Variant(1001)));
                query.Edit();
            });
            EXPECT_EQ(test::TestApp::AlertOf(app.RenderPage()), "");
            // A one-line box gives no line breaks back.
            const auto asDrawn = [&] {
                std::string text = k.drawn(*form);
                std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
                return TIWField{k.of(*form).HTMLName(), text};
            };
            app.Submit("", "", {asDrawn(), k.other});
            EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
            app.InSession([&] { query.Post(); });
            EXPECT_EQ(read(), kept + "|" + k.other.second);
            // Drawn again and posted as drawn: no refusal, whatever comes next.
            app.InSession([&] { query.Edit(); });
            app.RenderPage();
            app.Submit("", "", {asDrawn()});
            EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
            app.InSession([&] { query.Cancel(); });
            EXPECT_EQ(read(), kept + "|" + k.other.second);
        }
    }
}

// Every data-aware control over stored values its box cannot show as they
// are (control characters, line breaks), values outside its domain, dates
// before 1900 and the zero day, empty and NULL: posted back as the browser
// gives the drawn value back (untouched, or touched and typed back), the
// field keeps its bytes and storage type; a changed value is stored as
// typed, or refused with a message and nothing stored.
TEST_F(DBControls, EveryStoredValueSurvivesAnUntouchedPostAndAChangeIsStoredAsTyped) {
    struct Case {
        const char* field;
        const char* control;  // the posted field's name
        const char* stored;   // as SQL
        const char* typed;    // a change
        const char* after;    // typeof:value read back after the change; "" for a refusal
    };
    const Case cases[] = {
        {"Brand", "BRAND", "'A' || char(0) || 'B' || char(0)", "AB!", "text:AB!"},
        {"Brand", "BRAND", "'A' || char(1) || 'B'", "A B", "text:A B"},
        {"Brand", "BRAND", "char(12) || 'Form feed'", "Form", "text:Form"},
        {"Brand", "BRAND", "'Two' || char(13, 10) || 'lines'", "Two lines", "text:Two lines"},
        {"Brand", "BRAND", "'Tab' || char(9) || 'kept'", "Tab", "text:Tab"},
        {"Brand", "BRAND", "''", "New", "text:New"},
        {"KW", "KW", "1000", "0", "integer:0"},
        {"KW", "KW", "NULL", "7", "integer:7"},
        {"MyDate", "DAY", "'2019-03-14 13:45:10'", "13/10/1850", "text:1850-10-13 13:45:10"},
        {"MyDate", "DAY", "'2019-03-14 13:45:10'", "30/12/1899", "text:1899-12-30 13:45:10"},
        {"MyDate", "DAY", "'2019-03-14 13:45:10'", "29/12/1899", "text:1899-12-29 13:45:10"},
        {"MyDate", "DAY", "'2019-03-14 13:45:10'", "1/1/100", ""},
        {"MyDate", "DAY", "'2019-03-14 13:45:10'", "13/10/202", ""},
        {"MyDate", "DAY", "'1850-10-13 10:14:50'", "14/10/1850", "text:1850-10-14 10:14:50"},
        {"MyDate", "DAY", "'1899-12-30 10:00:00'", "31/12/1899", "text:1899-12-31 10:00:00"},
        {"MyDate", "DAY", "'1899-12-30 10:00:00'", "", "null:"},
        {"MyDate", "DAY", "'1899-12-30'", "1/1/1900", "text:1900-01-01 00:00:00"},
        {"MyDate", "DAY", "NULL", "30/12/1899", "text:1899-12-30 00:00:00"},
        {"MyDate", "DAY", "''", "1/1/1900", "text:1900-01-01 00:00:00"},
        {"MyDate", "DAY", "'0099-12-31 23:59:59'", "1/1/1800", "text:1800-01-01 23:59:59"},
    };
    // What a browser posts back for a box drawn with a text: no C0 control
    // but tab (the page cannot hold them), no line break (one line).
    const auto asBrowserPosts = [](std::string text) {
        std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
        return text;
    };
    const auto drawnOf = [&](const std::string& control) {
        if (control == "BRAND") return asBrowserPosts(form->Brand->Text());
        if (control == "KW") return asBrowserPosts(form->Kw->Text());
        return asBrowserPosts(form->Day->ShownText());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " holding " + c.stored + ", typed " + c.typed);
        const std::string field = c.field;
        const auto read = [&] {
            return test::Sqlite3(CarsFile(),
                                 "SELECT typeof(" + field + ") || ':' || hex(" + field + ") FROM CARS WHERE ID = 1001");
        };
        ASSERT_EQ(test::Sqlite3Write(CarsFile(), "UPDATE CARS SET Brand = 'Timed', KW = 50, MyDate = NULL, " + field +
                                                     " = " + c.stored + " WHERE ID = 1001"),
                  "");
        const std::string kept = read();
        app.InSession([&] {
            query.Refresh();
            ASSERT_TRUE(query.Locate("ID", Variant(1001)));
            query.Edit();
        });
        app.RenderPage();
        // Untouched, and touched then typed back: the same post.
        const std::string drawn = drawnOf(c.control);
        app.Submit("", "", {{c.control, drawn}});
        EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
        app.Submit("", "", {{c.control, drawn}});
        EXPECT_EQ(test::TestApp::AlertOf(app.LastReply().body), "");
        app.InSession([&] { query.Post(); });
        EXPECT_EQ(read(), kept);

        // Changed.
        app.InSession([&] { query.Edit(); });
        app.RenderPage();
        app.Submit("", "", {{c.control, c.typed}});
        const std::string alert = test::TestApp::AlertOf(app.LastReply().body);
        app.InSession([&] {
            if (query.State() == dsEdit) query.Post();
        });
        if (std::string(c.after).empty()) {
            EXPECT_NE(alert, "");
            EXPECT_EQ(read(), kept);
        } else {
            EXPECT_EQ(alert, "");
            EXPECT_EQ(test::Sqlite3(CarsFile(), "SELECT typeof(" + field + ") || ':' || coalesce(" + field +
                                                    ", '') FROM CARS WHERE ID = 1001"),
                      c.after);
        }
    }
}

// A stored record keeps its key: emptied in a data-aware edit it is refused
// by the field's name, nothing is written, and the edit shows the key again;
// a new record may leave its key for the storage to give.
TEST_F(DBControls, AnEmptiedKeyOfAStoredRecordIsRefusedByName) {
    auto* key = form->CreateComponent<TQorDBAdvEdit>("Key");
    key->SetDataField("ID");
    key->SetDataSource(&source);
    struct Case {
        const char* posted;
        const char* alert;
    };
    const Case cases[] = {
        {"", "ID: a value is required"},
        {"  ", "ID: a value is required"},
        {"10x", "ID: \\'10x\\' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.posted + "'");
        GoTo(1001);
        app.InSession([&] { query.Edit(); });
        app.RenderPage();
        const std::string before = Row(1001);
        EXPECT_EQ(test::TestApp::AlertOf(app.Submit("", "", {{"KEY", c.posted}, {"BRAND", "Typed"}})), c.alert);
        EXPECT_EQ(key->Text(), "1001");
        // The record is not written until the key holds a value again.
        app.InSession([&] { EXPECT_THROW(query.Post(), EDatabaseError); });
        EXPECT_EQ(Row(1001), before);
        app.InSession([&] { query.Cancel(); });
    }
    // A new record: an empty key is what it was drawn with, and the storage
    // gives one.
    app.InSession([&] { query.Append(); });
    app.RenderPage();
    EXPECT_EQ(test::TestApp::AlertOf(app.Submit("", "", {{"KEY", ""}, {"BRAND", "Keyless"}})), "");
    app.InSession([&] { query.Post(); });
    EXPECT_EQ(test::Sqlite3(CarsFile(), "SELECT count(*) FROM CARS WHERE Brand = 'Keyless' AND ID > 0"), "1");
}

TEST_F(DBControls, RepliesFollowTheRecordAndReadNullsAsEmpty) {
    app.RenderPage();
    const std::string nulls = PingAt(1000);
    EXPECT_THAT(nulls, ::testing::HasSubstr("document.getElementById(\"KW_INPUT\").value = \"\";")) << nulls;
    EXPECT_THAT(nulls, ::testing::HasSubstr("el.value = \"\";"));  // the picker's edit
    EXPECT_EQ(form->Brand->Text(), "Nulls");
    const std::string timed = PingAt(1001);
    EXPECT_THAT(timed, ::testing::HasSubstr("document.getElementById(\"KW_INPUT\").value = \"50\";")) << timed;
    EXPECT_THAT(timed, ::testing::HasSubstr("el.value = \"5/3/2012\";")) << timed;
    EXPECT_EQ(form->Day->FieldDateTime(), EncodeDateTime(2012, 3, 5, 14, 30, 0, 0));
}

TEST_F(DBControls, WithoutDataTheControlsShowNothingAndWriteNothing) {
    form->Brand->SetDataField("");
    query.Close();
    app.RenderPage();
    EXPECT_EQ(form->Brand->Text(), "");
    EXPECT_FALSE(form->Brand->Editable());
    EXPECT_EQ(form->Kw->Text(), "");
    EXPECT_FALSE(form->Kw->Editable());
    EXPECT_FALSE(form->Day->Enabled());
    EXPECT_EQ(form->Day->Date(), Date());
    // The picker stays disabled once the data set opens again, until
    // Enabled is set.
    query.Open();
    app.RenderPage();
    EXPECT_FALSE(form->Day->Enabled());
    form->Day->SetEnabled(true);
    app.RenderPage();
    EXPECT_TRUE(form->Day->Enabled());
}

TEST_F(DBControls, AnUnknownFieldIsTheDataSetsError) {
    TField* f = nullptr;
    EXPECT_THROW(GetDataField(&source, "Horsepower", f), EDatabaseError);
    EXPECT_FALSE(GetDataField(&source, "", f));
    EXPECT_FALSE(GetDataField(nullptr, "KW", f));
    EXPECT_TRUE(GetDataField(&source, "kw", f));
    EXPECT_EQ(f->FieldName(), "KW");
}

}  // namespace
}  // namespace qor
