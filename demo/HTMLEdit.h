#pragma once
// The "HTML Editor" page: the rich-text editor and a button that copies
// the HTML it posted back into a memo.
#include "controls/panels/HTMLEdit.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompMemo.h"

namespace qor {

class TformHtmlEdit : public TIWAppForm {
public:
    TformHtmlEdit();

    TQorHTMLEdit* QorHTMLEdit1;
    TIWButton* IWButton1;
    TIWMemo* IWMemo1;
    TIWLabel* IWLabel1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
};

void HTMLEditInitialization();

}  // namespace qor
