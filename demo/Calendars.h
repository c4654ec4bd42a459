#pragma once
// The "Demo Calendars" page: three calendars in different looks on
// February 2008, a date picker and two date selectors; a day click on the
// first calendar shows the clicked date.
#include "controls/input/Calendar.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformCalendars : public TIWAppForm {
public:
    TformCalendars();

    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel4;
    TQorCalendar* QorCalendar1;
    TQorCalendar* QorCalendar2;
    TQorCalendar* QorCalendar3;
    TIWLabel* IWLabel5;
    TIWLabel* IWLabel6;
    TIWLabel* IWLabel7;
    TQorDateSelector* QorDateSelector1;
    TQorDateSelector* QorDateSelector2;
    TQorDatePicker* QorDatePicker1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel8;
    TIWLabel* IWLabel9;
    TIWLabel* IWLabel10;

    void IWAppFormCreate(TIWAppForm& Sender);
    void QorCalendar1Click(TIWControl& Sender, TDateTime ADate);
};

void CalendarsInitialization();

}  // namespace qor
