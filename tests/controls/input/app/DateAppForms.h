#pragma once
// The page of the date controls' callback browser test: a calendar, a date
// picker and a date selector whose every callback writes what it saw into
// the status label. The calendar's handler keeps it out of 2010 by moving
// the date back, which the reply must draw.
#include <string>

#include "controls/input/Calendar.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompLabel.h"

namespace qor::test {

class TDateAppForm : public TIWAppForm {
public:
    TIWLabel* Status;
    TQorCalendar* Cal;
    TQorDatePicker* Picker;
    TQorDateSelector* Sel;

    void Say(const std::string& s) { Status->SetCaption(s); }

    TDateAppForm() {
        SetTitle("Date controls");
        SetBounds(0, 0, 800, 600);
        Status = CreateComponent<TIWLabel>("Status");
        Status->SetBounds(10, 10, 600, 20);
        Status->SetCaption("ready");

        Cal = CreateComponent<TQorCalendar>("Cal");
        Cal->SetBounds(10, 40, 200, 200);
        Cal->SetDate(EncodeDate(2009, 11, 15));
        const auto calendar = [this](const char* what) {
            return [this, what](TIWControl&, TStringList&, TDateTime d) {
                if (YearOf(d) == 2010) {
                    Cal->SetDate(EncodeDate(2009, 12, 31));
                    Say(std::string(what) + " refused");
                } else {
                    Say(std::string(what) + " " + DateToStr(d));
                }
            };
        };
        Cal->OnAsyncNextMonth = calendar("next month");
        Cal->OnAsyncPrevMonth = calendar("prev month");
        Cal->OnAsyncNextYear = calendar("next year");
        Cal->OnAsyncPrevYear = calendar("prev year");
        Cal->TIWControl::OnAsyncClick = [this](TIWControl&, TStringList&) { Say("day " + DateToStr(Cal->Date())); };

        Picker = CreateComponent<TQorDatePicker>("Picker");
        Picker->SetBounds(250, 40, 150, 24);
        Picker->SetDateSep(dsPoint);
        Picker->SetDate(EncodeDate(2012, 3, 5));
        Picker->OnAsyncChange = [this](TIWControl&, TStringList&) { Say("picker " + DateToStr(Picker->Date())); };
        Picker->OnAsyncNextMonth = [this](TIWControl&, TStringList&, int m, int y) {
            Say("picker shows " + std::to_string(m) + "/" + std::to_string(y));
        };

        Sel = CreateComponent<TQorDateSelector>("Sel");
        Sel->SetBounds(250, 300, 208, 24);
        Sel->SetYearFrom(2007);
        Sel->SetYearTo(2010);
        Sel->SetDate(EncodeDate(2008, 1, 31));
        Sel->OnAsyncMonthChange = [this](TIWControl&, TStringList&) { Say("selector " + DateToStr(Sel->Date())); };
    }
};

}  // namespace qor::test
