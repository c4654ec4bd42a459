#pragma once
// The "Demo Creditcards" page: a card number checked by card type and check
// digit, and an expiry month and year that must not lie in the past.
#include "controls/input/CreditCardEdits.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformCreditcards : public TIWAppForm {
public:
    TformCreditcards();

    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel4;
    TQorCCNumEdit* QorCCNumEdit1;
    TQorCCExpEdit* QorCCExpEdit1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
};

void CreditcardsInitialization();

}  // namespace qor
