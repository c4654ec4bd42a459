/*
 * Builds a page with a card number edit and an expiry date edit, each with its own error message,
 * beside their labels. The constructor creates and places everything and ties OnCreate to
 * IWAppFormCreate, which later aligns the two shared frames. No checking is done here: the page
 * only sets up the edits.
 */
#include "demo/Creditcards.h"

namespace qor {

TformCreditcards::TformCreditcards() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 480, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("QVO client side credit card validating controls");

    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(264, 160, 170, 18);
    IWLabel2->SetCaption("Credit card number : ");

    IWLabel3 = CreateComponent<TIWLabel>("IWLabel3");
    IWLabel3->SetBounds(264, 190, 480, 18);
    IWLabel3->SetCaption("(Provide VISA, Diners, Amex or Mastercard credit card number)");

    IWLabel4 = CreateComponent<TIWLabel>("IWLabel4");
    IWLabel4->SetBounds(264, 230, 170, 18);
    IWLabel4->SetCaption("Credit card expiry date : ");

    QorCCNumEdit1 = CreateComponent<TQorCCNumEdit>("QorCCNumEdit1");
    QorCCNumEdit1->SetBounds(440, 158, 200, 21);
    // IWLabel3 names these same four card kinds to the user, so a change to this set needs the
    // same change there.
    QorCCNumEdit1->SetCreditCards({ccMasterCard, ccVISA, ccAmex, ccDinersClub});
    QorCCNumEdit1->SetErrorMessage("Please enter a valid CreditCard Number.");

    QorCCExpEdit1 = CreateComponent<TQorCCExpEdit>("QorCCExpEdit1");
    QorCCExpEdit1->SetBounds(440, 228, 105, 24);
    // February 2003 lies in the past, the case the error message below speaks of.
    QorCCExpEdit1->SetMonth(2);
    QorCCExpEdit1->SetYear(2003);
    QorCCExpEdit1->SetErrorMessage("Expiry date should be a date in the future.");

    // The captions must be set by now, as the names are read from them here: "Credit card number :
    // " gives "Credit card number".
    NameByLabel(*QorCCNumEdit1, *IWLabel2);
    NameByLabel(*QorCCExpEdit1, *IWLabel4);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformCreditcards::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

void CreditcardsInitialization() { RegisterDemoPage("TformCreditcards", TIWAppFormClass::Of<TformCreditcards>()); }

}  // namespace qor
