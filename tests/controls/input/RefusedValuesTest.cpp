// Posted values the input controls refuse, through the framework: each
// refused control keeps its previous value and shows it again, and is named
// by its label (a data-aware control without one by its field's label) in
// the page's message; the other fields are still taken, but no event of the
// request runs, by full submit or by callback, and no record is written.
// The next request, with what the page shows, goes through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/input/Calendar.h"
#include "controls/input/CreditCardEdits.h"
#include "controls/input/DBControls.h"
#include "controls/input/DBSpinEdit.h"
#include "controls/input/SmallControls.h"
#include "controls/input/SpinEdit.h"
#include "platform/data/ADODB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWEscape.h"
#include "testenv/OutsideChecks.h"
#include "testenv/TestApp.h"
#include "tests/platform/data/DataTestUtil.h"

namespace qor {
namespace {

class TRefusingForm : public TIWAppForm {
public:
    explicit TRefusingForm(TDataSource* source) {
        SetBounds(0, 0, 800, 600);
        Spin = Labelled<TQorAdvSpinEdit>("Spin", "Quantity");
        Time = Labelled<TQorAdvTimeEdit>("Time", "Start time");
        Time->SetTime(EncodeTime(3, 12, 0, 0));
        DateEdit = Labelled<TQorAdvDateEdit>("DateEdit", "Birthday");
        DateEdit->SetDate(EncodeDate(2008, 5, 19));
        Numeric = Labelled<TQorAdvEdit>("Numeric", "Amount");
        Numeric->SetEditType(etNumeric);
        Numeric->SetText("123");
        Card = Labelled<TQorCCNumEdit>("Card", "Credit card number");
        Card->SetText("4111 1111 1111 1111");
        Expiry = Labelled<TQorCCExpEdit>("Expiry", "Expiry date");
        Picker = Labelled<TQorDatePicker>("Picker", "Due date");
        Picker->SetDate(EncodeDate(2008, 2, 6));
        Calendar = Labelled<TQorCalendar>("Calendar", "Calendar");
        Calendar->SetDate(EncodeDate(2008, 2, 6));
        Selector = Labelled<TQorDateSelector>("Selector", "Date selector");
        Selector->SetDate(EncodeDate(2008, 1, 1));
        // Data-aware ones on the record in edit: the edit has no label of
        // its own, so its field names it.
        DBEdit = CreateComponent<TQorDBAdvEdit>("DBEdit");
        DBEdit->SetDataField("KW");
        DBSpin = Labelled<TQorDBAdvSpinEdit>("DBSpin", "Power");
        DBSpin->SetMaxValue(1000);
        DBSpin->SetDataField("KW");
        DBPicker = Labelled<TQorDBDatePicker>("DBPicker", "Date");
        DBPicker->SetDataField("MyDate");
        DBType = CreateComponent<TQorDBAdvEdit>("DBType");
        DBType->SetDataField("Type");
        for (auto* c : std::initializer_list<TIWControl*>{DBEdit, DBSpin, DBPicker, DBType}) {
            if (auto* e = dynamic_cast<TQorDBAdvEdit*>(c)) e->SetDataSource(source);
            if (auto* e = dynamic_cast<TQorDBAdvSpinEdit*>(c)) e->SetDataSource(source);
            if (auto* e = dynamic_cast<TQorDBDatePicker*>(c)) e->SetDataSource(source);
        }
        Other = CreateComponent<TIWEdit>("Other");
        Go = CreateComponent<TIWButton>("Go");
        Go->OnClick = [this, source](TIWControl&) {
            ++clicks;
            source->DataSet()->Post();
        };
        Go->OnAsyncClick = [this, source](TIWControl&, TStringList&) {
            ++asyncClicks;
            source->DataSet()->Post();
        };
    }
    template <class T>
    T* Labelled(const char* name, const char* label) {
        T* c = CreateComponent<T>(name);
        c->SetFieldLabel(label);
        return c;
    }
    TQorAdvSpinEdit* Spin;
    TQorAdvTimeEdit* Time;
    TQorAdvDateEdit* DateEdit;
    TQorAdvEdit* Numeric;
    TQorCCNumEdit* Card;
    TQorCCExpEdit* Expiry;
    TQorDatePicker* Picker;
    TQorCalendar* Calendar;
    TQorDateSelector* Selector;
    TQorDBAdvEdit* DBEdit;
    TQorDBAdvSpinEdit* DBSpin;
    TQorDBDatePicker* DBPicker;
    TQorDBAdvEdit* DBType;
    TIWEdit* Other;
    TIWButton* Go;
    int clicks = 0, asyncClicks = 0;
};

class RefusedInput : public test::DemoDataTest {
protected:
    void SetUp() override {
        DemoDataTest::SetUp();
        OpenCars(connection, query, source);
    }
    std::string Record() { return test::Sqlite3(CarsFile(), "SELECT Type, KW, MyDate FROM CARS WHERE ID = 1"); }
    // The page shown with the first car in edit.
    TRefusingForm* OpenInEdit(test::TestApp& app) {
        app.InSession([&] {
            query.First();
            query.Edit();
        });
        auto* form = app.CreateForm<TRefusingForm>(&source);
        app.RenderPage();
        return form;
    }

    TADOConnection connection;
    TADOQuery query;
    TDataSource source;
};

TEST_F(RefusedInput, EachControlKeepsItsValueAndNoEventOfTheRequestRuns) {
    struct Case {
        const char* field;
        const char* posted;
        const char* label;
        std::function<std::string(TRefusingForm&)> value;
        // Whether what value answers is what the control posts (a browser
        // posts every field of the page, as it shows it).
        bool postsValue = false;
    };
    const auto date = [](TDateTime d) { return DateToStr(d); };
    const Case cases[] = {
        {"SPIN", "500", "Quantity", [](TRefusingForm& f) { return f.Spin->Text(); }},
        {"TIME", "25,0,0", "Start time",
         [](TRefusingForm& f) { return std::to_string(f.Time->Hour()) + ":" + std::to_string(f.Time->Minutes()); }},
        {"DATEEDIT", "31,2,2008", "Birthday", [&](TRefusingForm& f) { return date(f.DateEdit->Date()); }},
        {"NUMERIC", "12a", "Amount", [](TRefusingForm& f) { return f.Numeric->Text(); }},
        {"CARD", "4111111111111112", "Credit card number", [](TRefusingForm& f) { return f.Card->Text(); }},
        {"EXPIRY", "13/2015", "Expiry date",
         [](TRefusingForm& f) { return std::to_string(f.Expiry->Month()) + "/" + std::to_string(f.Expiry->Year()); }},
        {"PICKER", "31/2/2009", "Due date", [&](TRefusingForm& f) { return date(f.Picker->Date()); }},
        {"CALENDAR", "0/1/2008", "Calendar", [&](TRefusingForm& f) { return date(f.Calendar->Date()); }},
        {"SELECTOR", "31/4/2009", "Date selector", [&](TRefusingForm& f) { return date(f.Selector->Date()); }},
        {"DBEDIT", "20x3", "KW", [](TRefusingForm& f) { return f.DBEdit->Text(); }, true},
        {"DBSPIN", "12x", "Power", [](TRefusingForm& f) { return f.DBSpin->Text(); }, true},
        {"DBPICKER", "31/02/2019", "Date", [&](TRefusingForm& f) { return date(f.DBPicker->Date()); }},
    };
    const std::string stored = Record();
    for (const Case& c : cases) {
        for (const bool callback : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (callback ? " by callback" : " by submit"));
            test::TestApp app;
            auto* form = OpenInEdit(app);
            const std::string before = c.value(*form);
            // The record's other field and a plain edit take what was typed.
            const std::vector<TIWField> fields = {{"DBTYPE", "Typed type"}, {c.field, c.posted}, {"OTHER", "typed"}};
            const std::string reply =
                callback ? app.CallBack("GO.DoOnAsyncClick", fields) : app.Submit("GO", "", fields);
            // One message names the field as the page does, and says why.
            const std::string message = test::TestApp::AlertOf(reply);
            const std::string prefix = std::string(c.label) + ": ";
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_GT(message.size(), prefix.size()) << message;
            EXPECT_EQ(message.find("\\n"), std::string::npos) << message;
            EXPECT_EQ(c.value(*form), before);
            EXPECT_EQ(form->Other->Text(), "typed");
            EXPECT_EQ(query.FieldByName("Type").AsString(), "Typed type");
            // No event ran: the button's handler did not, nor did its post.
            EXPECT_EQ(form->clicks + form->asyncClicks, 0);
            EXPECT_EQ(query.State(), dsEdit);
            EXPECT_EQ(Record(), stored);
            if (callback) {
                // The reply is no failure: it shows the value the control
                // kept (the expiry edit, drawn by its page only, has no
                // asynchronous form), then the message.
                EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr("<error>")));
                if (std::string(c.field) != "EXPIRY") {
                    EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"" + std::string(c.field) + "\""));
                }
            }
            // The next request carries what the page shows, and goes
            // through: the button runs and saves the record as shown.
            std::vector<TIWField> shown = {{"DBTYPE", "Typed type"}, {"OTHER", "typed"}};
            if (c.postsValue) shown.emplace_back(c.field, c.value(*form));
            const std::string next = callback ? app.CallBack("GO.DoOnAsyncClick", shown) : app.Submit("GO", "", shown);
            EXPECT_EQ(test::TestApp::AlertOf(next), "");
            EXPECT_EQ(form->clicks + form->asyncClicks, 1);
            EXPECT_EQ(query.State(), dsBrowse);
            const std::string saved = Record();
            EXPECT_EQ(saved.substr(0, saved.find('|')), "Typed type");
            EXPECT_EQ(saved.substr(saved.find('|')), stored.substr(stored.find('|')));
            app.InSession([&] {
                query.Edit();
                query.FieldByName("Type").SetAsString("Vento 1.4");
                query.Post();
            });
        }
    }
}

// A data-aware edit whose field refuses what was typed shows the field's
// value again; posting that value lifts the refusal, so that the record is
// saved as the page shows it, not stopped for a field the user never sees
// refused again.
TEST_F(RefusedInput, ADataAwareEditsRefusalDoesNotKeepTheRecordFromItsNextPost) {
    test::TestApp app;
    auto* form = OpenInEdit(app);
    EXPECT_EQ(test::TestApp::AlertOf(app.Submit("GO", "", {{"DBEDIT", "20x3"}, {"DBTYPE", "Other"}})),
              "KW: \\'20x3\\' is not a valid integer value");
    EXPECT_EQ(form->DBEdit->Text(), "74");
    EXPECT_EQ(test::TestApp::AlertOf(app.Submit("GO", "", {{"DBEDIT", "74"}, {"DBTYPE", "Other"}})), "");
    EXPECT_EQ(Record(), "Other|74|2019-03-14 00:00:00");
}

}  // namespace
}  // namespace qor
