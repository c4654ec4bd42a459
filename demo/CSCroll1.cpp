/*
 * Builds a demo page around a scrolling order table whose rows exist nowhere on the server. The
 * constructor creates the controls and connects their events, and the create handler then sets the
 * item counts. From there the scroll control asks for one field of one row at a time through the
 * NeedItemData handler, which makes up a value on the spot. The timer handler asks the same
 * control for a row at the top and uses the NewOrder flag to tell the data handler that this row
 * is dated today.
 */
#include "demo/CSCroll1.h"

#include <cmath>

#include "demo/ServerController.h"
#include "platform/web/IWEscape.h"

namespace qor {

using namespace cscroll;

namespace {

const char* const kCustomers[] = {"Anna", "Bruno", "Chloe", "Daniel", "Elena", "Felix", "Greta", "Hugo"};
const char* const kProducts[] = {"Apples",       "Oranges",  "Pineapples", "Bananas",
                                 "Strawberries", "Coconuts", "Peaches",    "Raspberries"};
constexpr int kMaxAmount = 52;
constexpr int kMaxOrders = 1000;
constexpr int kTimerIntervalMs = 5000;

}  // namespace

TDateTime RandomDate(TDateTime ATo, TDateTime AFrom) {
    const int days = static_cast<int>(std::trunc(ATo) - std::trunc(AFrom));
    return AFrom + (days > 0 ? SessionRandomInt(0, days) : 0);
}

TformScroll1::TformScroll1() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    auto label = [this](const char* name, const char* caption, int top, int width) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(264, top, width, 21);
        l->SetCaption(caption);
        return l;
    };
    IWLabel7 = label("IWLabel7", "QVO Continuous Scroll Demo 1", 110, 400);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    IWLabel4 = label("IWLabel4", "", 135, 10);
    IWLabel3 =
        label("IWLabel3", "Previous orders are automatically asynchronously displayed when scrolling down the page",
              140, 600);
    IWLabel2 = label("IWLabel2", "New orders are automatically asynchronously inserted on top at specific intervals",
                     165, 600);

    QorClientCode1 = CreateComponent<TQorClientCode>("QorClientCode1");
    QorClientCode1->SetCodeType(ctCSS);
    // The column widths sit on the csA to csE ids, which the heading and the row template both
    // use, so changing a width here moves both together. With the default box model the columns
    // take 450 pixels, plus 30 of padding and 4 of borders, 484 in all, which fits the 500 pixel
    // controls. A wider sum would wrap the last column.
    QorClientCode1->SetCode(TStringList{
        ".header div { font-weight: bold; border-bottom: 1px solid gray; background-color: lightgray; }",
        ".cs { padding: 3px; font-family: Arial; font-size: 15px; background-color: whitesmoke; float: left; }",
        "#csA { width: 75px; text-align: right; border-right: 1px solid gray; }",
        "#csB { width: 100px; text-align: left; border-right: 1px solid gray; }",
        "#csC { width: 100px; text-align: left; border-right: 1px solid gray; }",
        "#csD { width: 75px; text-align: right; border-right: 1px solid gray; }",
        "#csE { width: 100px; text-align: right; }",
    });

    QorHTMLLabel1 = CreateComponent<TQorHTMLLabel>("QorHTMLLabel1");
    QorHTMLLabel1->SetBounds(264, 200, 500, 28);
    QorHTMLLabel1->SetHTMLText(
        "<span class=\"header\"><div class=\"cs\" id=\"csA\">Order</div><div class=\"cs\" id=\"csB\">Customer</div>"
        "<div class=\"cs\" id=\"csC\">Product ID</div><div class=\"cs\" id=\"csD\">Amount</div>"
        "<div class=\"cs\" id=\"csE\">Order Date</div></span>");

    QorContinuousScroll1 = CreateComponent<TQorContinuousScroll>("QorContinuousScroll1");
    QorContinuousScroll1->SetBounds(264, 230, 500, 250);
    // Each (#Name) mark must match a field name tested in QorContinuousScroll1NeedItemData. The
    // cells float left, so the closing clear:left element is what makes the next order start on a
    // new row.
    QorContinuousScroll1->SetItemTemplate(
        "<div class=\"cs\" id=\"csA\">(#OrderID)</div><div class=\"cs\" id=\"csB\">(#Customer)</div>"
        "<div class=\"cs\" id=\"csC\">(#Product)</div><div class=\"cs\" id=\"csD\">(#Amount)</div>"
        "<div class=\"cs\" id=\"csE\">(#OrderDate)</div><div style=\"clear:left\"></div>");
    QorContinuousScroll1->LoadItemsButton().Caption = "Load more items";
    QorContinuousScroll1->LoadItemsButton().Font.SetFontName("Arial");
    QorContinuousScroll1->OnNeedItemData = [this](TIWControl& s, int i, const std::string& f, std::string& v) {
        QorContinuousScroll1NeedItemData(s, i, f, v);
    };

    IWTimer1 = CreateComponent<TIWTimer>("IWTimer1");
    IWTimer1->SetInterval(kTimerIntervalMs);
    IWTimer1->SetEnabled(true);
    IWTimer1->OnAsyncTimer = [this](TIWControl& s, TStringList& p) { IWTimer1AsyncTimer(s, p); };

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// NewOrder starts out false so that the first thirty orders get random past dates.
void TformScroll1::IWAppFormCreate(TIWAppForm&) {
    QorContinuousScroll1->SetItemDelta(1);
    QorContinuousScroll1->SetMaxItemCount(kMaxOrders);
    QorContinuousScroll1->SetInitialItemCount(30);
    QorContinuousScroll1->SetScrollElement(seControl);
    NewOrder = false;
}

void TformScroll1::IWTimer1AsyncTimer(TIWControl&, TStringList&) {
    // Every field of the inserted order is asked for during the insertion.
    NewOrder = true;
    QorContinuousScroll1->AsyncInsertItemsBefore();
    // The data handler already drops the flag once it has filled a date. Clearing it here as well
    // covers an insertion that asked for no date, which would otherwise leave the next row loaded
    // by scrolling dated today.
    NewOrder = false;
}

// Values are picked anew on each call and not remembered, so asking twice for the same row can
// give different answers. A field name that matches no branch leaves Value as it came in.
void TformScroll1::QorContinuousScroll1NeedItemData(TIWControl&, int ItemIndex, const std::string& FieldName,
                                                    std::string& Value) {
    if (FieldName == "OrderID") {
        // The index counts from zero and the shown number from one, so index 0 becomes order 1.
        Value = std::to_string(ItemIndex + 1);
    } else if (FieldName == "Customer") {
        Value = HTMLText(SessionPick(kCustomers));
    } else if (FieldName == "Product") {
        Value = HTMLText(SessionPick(kProducts));
    } else if (FieldName == "Amount") {
        Value = std::to_string(SessionRandomInt(1, kMaxAmount));
    } else if (FieldName == "OrderDate") {
        // The flag is used up by the first date asked for, so one timer tick marks one order as
        // new. Other orders fall between the start of 2012 and today.
        Value = HTMLText(DateToStr(NewOrder ? Date() : RandomDate(Date(), StrToDate("01/01/2012"))));
        NewOrder = false;
    }
}

void CSCroll1Initialization() { RegisterDemoPage("TformScroll1", TIWAppFormClass::Of<TformScroll1>()); }

}  // namespace qor
