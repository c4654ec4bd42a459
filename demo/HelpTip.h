#pragma once
// The "HelpTip" page: three help links in the default look, a transparent
// look and a gradient look, each opening the same table about the library.
#include "controls/panels/HelpTip.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompImage.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformHelpTip : public TIWAppForm {
public:
    TformHelpTip();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TQorHelpTip* HelpTip1;
    TIWLabel* IWLabel7;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel3;
    TQorHelpTip* QorHelpTip2;
    TIWImageFile* IWImage1;
    TIWLabel* IWLabel4;
    TQorHelpTip* QorHelpTip1;

    void IWAppFormCreate(TIWAppForm& Sender);
};

void HelpTipInitialization();

}  // namespace qor
