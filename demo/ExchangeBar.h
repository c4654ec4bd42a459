#pragma once
// The exchange bar page: the side bar page's topics, image and members area
// as one panel at a time, with a splitter over the panel buttons; item
// clicks and logins are listed and one more panel can be added per visit.
#include "controls/navigation/ExchangeBar.h"
#include "demo/DemoPage.h"
#include "demo/NavBarDemo.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompImage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformExchangeBar : public TIWAppForm {
public:
    TformExchangeBar();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel7;
    TIWLabel* IWLabel2;
    TQorExchangeBar* QorExchangeBar1;
    TIWImageFile* IWImage1;
    TIWEdit* IWEdit1;
    TIWEdit* IWEdit2;
    TIWButton* IWButton3;
    TIWListbox* IWListbox1;
    TIWButton* IWButton1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
    void QorExchangeBar1ItemClick(TIWComponent& Sender, int PanelIndex, int ItemIndex);
};

void ExchangeBarInitialization();

}  // namespace qor
