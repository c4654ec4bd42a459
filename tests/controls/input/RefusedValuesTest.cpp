// Posted values the input controls refuse, through the framework: each
// refused control keeps its previous value and is named by its label in the
// page's message, while the other fields and the clicked button's event go
// on, by full submit and by callback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/input/Calendar.h"
#include "controls/input/CreditCardEdits.h"
#include "controls/input/SmallControls.h"
#include "controls/input/SpinEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWEscape.h"
#include "testenv/TestApp.h"

namespace qor {
namespace {

class TRefusingForm : public TIWAppForm {
public:
    TRefusingForm() {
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
        Other = CreateComponent<TIWEdit>("Other");
        Go = CreateComponent<TIWButton>("Go");
        Go->OnClick = [this](TIWControl&) { ++clicks; };
        Go->OnAsyncClick = [this](TIWControl&, TStringList&) { ++asyncClicks; };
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
    TIWEdit* Other;
    TIWButton* Go;
    int clicks = 0, asyncClicks = 0;
};

TEST(RefusedInput, EachControlKeepsItsValueAndTheRestOfTheRequestGoesOn) {
    struct Case {
        const char* field;
        const char* posted;
        const char* label;
        std::function<std::string(TRefusingForm&)> value;
    };
    const auto date = [](TDateTime d) { return DateToStr(d); };
    const Case cases[] = {
        {"SPIN", "500", "Quantity", [](TRefusingForm& f) { return f.Spin->Text(); }},
        {"TIME", "25,0,0", "Start time",
         [](TRefusingForm& f) { return std::to_string(f.Time->Hour()) + ":" + std::to_string(f.Time->Minutes()); }},
        {"DATEEDIT", "x,1,2000", "Birthday", [&](TRefusingForm& f) { return date(f.DateEdit->Date()); }},
        {"NUMERIC", "12a", "Amount", [](TRefusingForm& f) { return f.Numeric->Text(); }},
        {"CARD", "4111111111111112", "Credit card number", [](TRefusingForm& f) { return f.Card->Text(); }},
        {"EXPIRY", "13/2015", "Expiry date",
         [](TRefusingForm& f) { return std::to_string(f.Expiry->Month()) + "/" + std::to_string(f.Expiry->Year()); }},
        {"PICKER", "31/2/2009", "Due date", [&](TRefusingForm& f) { return date(f.Picker->Date()); }},
        {"CALENDAR", "0/1/2008", "Calendar", [&](TRefusingForm& f) { return date(f.Calendar->Date()); }},
        {"SELECTOR", "31/4/2009", "Date selector", [&](TRefusingForm& f) { return date(f.Selector->Date()); }},
    };
    for (const Case& c : cases) {
        for (const bool callback : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (callback ? " by callback" : " by submit"));
            test::TestApp app;
            auto* form = app.CreateForm<TRefusingForm>();
            app.RenderPage();
            const std::string before = c.value(*form);
            const std::vector<TIWField> fields = {{c.field, c.posted}, {"OTHER", "typed"}};
            const std::string reply =
                callback ? app.CallBack("GO.DoOnAsyncClick", fields) : app.Submit("GO", "", fields);
            // The page names the field as its label does, and says why.
            const std::string message = test::TestApp::AlertOf(reply);
            const std::string prefix = std::string(c.label) + ": ";
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_GT(message.size(), prefix.size()) << message;
            EXPECT_EQ(c.value(*form), before);
            EXPECT_EQ(form->Other->Text(), "typed");
            EXPECT_EQ(callback ? form->asyncClicks : form->clicks, 1);
            if (callback && std::string(c.field) != "EXPIRY") {
                // The reply shows the value the control kept (the expiry
                // edit, drawn by its page only, has no asynchronous form).
                EXPECT_THAT(reply, ::testing::HasSubstr("<control id=\"" + std::string(c.field) + "\""));
            }
        }
    }
}

}  // namespace
}  // namespace qor
