#pragma once
// The "HTML Controls" page: a label, a check box, a list and a radio group
// whose texts carry HTML formatting set by the page.
#include "controls/input/SmallControls.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformHtmlControls : public TIWAppForm {
public:
    TformHtmlControls();

    TQorHTMLLabel* QorHTMLLabel1;
    TIWLabel* IWLabel1;
    TQorHTMLCheckBox* QorHTMLCheckBox1;
    TQorHTMLList* QorHTMLList1;
    TQorHTMLRadioGroup* QorHTMLRadioGroup1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
};

void HTMLControlsInitialization();

}  // namespace qor
