#pragma once
// The "ContinuousScroll 1" page: an order list in its own scroll box that
// grows downwards while scrolling and gains a new order at the top every
// five seconds.
#include <vector>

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

    // Orders on file when the page opens: the list shows the newest of them
    // first, older ones below as the user scrolls, new ones above.
    static constexpr int kOrdersOnFile = 1000;

private:
    // The order number of the list's item ItemIndex, given on first use: the
    // first items the newest orders on file, then one past the newest for
    // an order the timer inserts and one below the oldest for every item
    // the scrolling appends.
    int OrderNumber(int ItemIndex);
    // A random day between 1 January 2012 and today, as late in that span
    // as the order's number is high; today for an order past those on file.
    TDateTime OrderDate(int Number) const;

    bool NewOrder = false;
    int FInitialItems = 0;
    int FNewest = kOrdersOnFile;
    int FOldest = kOrdersOnFile + 1;
    std::vector<int> FOrderNumbers;
};

// AFrom plus a random whole number of days, up to the whole days between
// them.
TDateTime RandomDate(TDateTime ATo, TDateTime AFrom);

void CSCroll1Initialization();

}  // namespace qor
