#pragma once
// The "CheckLists" page: a check list box and a drop-down check list, with
// options for their check-all boxes and buttons that list what the server
// holds as checked.
#include "controls/panels/CheckList.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWCompRadioGroup.h"

namespace qor {

class TformCheckLists : public TIWAppForm {
public:
    TformCheckLists();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TQorCheckListBox* QorCheckListBox1;
    TQorCheckList* QorCheckList2;
    TIWCheckBox* IWCheckBox1;
    TIWCheckBox* IWCheckBox2;
    TIWLabel* IWLabel3;
    TIWRadioGroup* IWRadioGroup1;
    TIWRadioGroup* IWRadioGroup2;
    TIWLabel* IWLabel4;
    TIWListbox* IWListbox1;
    TIWButton* IWButton1;
    TIWListbox* IWListbox2;
    TIWButton* IWButton2;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWCheckBox1Click(TIWControl& Sender);
    void IWCheckBox2Click(TIWControl& Sender);
    void IWRadioGroup1Click(TIWControl& Sender);
    void IWRadioGroup2Click(TIWControl& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton2Click(TIWControl& Sender);
};

void CheckListsInitialization();

}  // namespace qor
