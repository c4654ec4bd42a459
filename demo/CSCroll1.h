#pragma once
// The "ContinuousScroll 1" page: an order list in its own scroll box that
// grows downwards while scrolling and gains a new order at the top every
// five seconds.
#include "controls/input/SmallControls.h"
#include "controls/panels/ContinuousScroll.h"
#include "demo/DemoPage.h"
#include "platform/rtl/DateUtils.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompTimer.h"

namespace qor {

class TformScroll1 : public TIWAppForm {
public:
    TformScroll1();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel7;
    TIWTimer* IWTimer1;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel2;
    TQorHTMLLabel* QorHTMLLabel1;
    TQorClientCode* QorClientCode1;
    TQorContinuousScroll* QorContinuousScroll1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWTimer1AsyncTimer(TIWControl& Sender, TStringList& EventParams);
    void QorContinuousScroll1NeedItemData(TIWControl& Sender, int ItemIndex, const std::string& FieldName,
                                          std::string& Value);

private:
    bool NewOrder = false;
};

// AFrom plus a random whole number of days, up to the whole days between
// them.
TDateTime RandomDate(TDateTime ATo, TDateTime AFrom);

void CSCroll1Initialization();

}  // namespace qor
