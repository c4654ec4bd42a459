#pragma once
// The "AdvSelector" page: eight selectors and three style buttons change the
// look of a sample label in the browser (font, size, alignment, colours,
// border, background picture, symbols, bold, italic, underline).
#include "controls/panels/Selector.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformAdvSelector : public TIWAppForm {
public:
    TformAdvSelector();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TQorAdvSelector* QorAdvSelector1;
    TQorAdvSelector* QorAdvSelector2;
    TQorAdvSelector* QorAdvSelector3;
    TQorAdvSelector* QorAdvSelector4;
    TQorAdvSelector* QorAdvSelector5;
    TQorAdvSelector* QorAdvSelector6;
    TQorAdvSelector* QorAdvSelector7;
    TIWLabel* Label1;
    // The tool-button family stands apart; plain buttons carry the toggles.
    TIWButton* QorAdvToolButton1;
    TIWButton* QorAdvToolButton2;
    TIWButton* QorAdvToolButton3;
    TQorAdvSelector* QorAdvSelector8;
    TIWLabel* IWLabel7;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWAppFormRender(TIWAppForm& Sender);
};

void AdvSelectorInitialization();

}  // namespace qor
