#pragma once
// The "ContinuousScroll 2" page: a news list whose items carry a check box
// each, reported by callback into a list box; items load on scrolling or by
// a button, as the radio group says.
#include "controls/input/SmallControls.h"
#include "controls/panels/ContinuousScroll.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWCompRadioGroup.h"

namespace qor {

class TformScroll2 : public TIWAppForm {
public:
    TformScroll2();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel7;
    TQorClientCode* QorClientCode1;
    TIWRadioGroup* IWRadioGroup1;
    TIWLabel* IWLabel2;
    TIWListbox* IWListbox1;
    TQorContinuousScroll* QorContinuousScroll1;
    TQorHTMLLabel* QorHTMLLabel1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWRadioGroup1Click(TIWControl& Sender);
    void QorContinuousScroll1AsyncControlEvent(TIWControl& Sender, TStringList& EventParams,
                                               const std::string& EventType, const std::string& ControlID,
                                               int ItemIndex);
    void QorContinuousScroll1NeedItemData(TIWControl& Sender, int ItemIndex, const std::string& FieldName,
                                          std::string& Value);
};

void CScroll2Initialization();

}  // namespace qor
