#pragma once
// The "ListLinks 2" page: a list box reordered by up and down buttons, and a
// list box that takes an edit's text as a new item; buttons show the lists
// as the server received them.
#include "controls/panels/ListLinks.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformListLinks2 : public TIWAppForm {
public:
    TformListLinks2();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel8;
    TIWLabel* IWLabel14;
    TIWListbox* IWListbox10;
    TIWLabel* IWLabel7;
    TIWListbox* IWListbox11;
    TIWButton* IWButton27;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWEdit* IWEdit2;
    TIWButton* IWButton1;
    TIWButton* IWButton2;
    TIWListbox* IWListbox1;
    TQorEditListLink* QorEditListLink2;
    TIWLabel* IWLabel4;
    TIWListbox* IWListbox2;
    TIWButton* IWButton3;
    TIWLabel* IWLabel5;
    TQorListOrganizer* QorListOrganizer1;
    TIWButton* IWButton4;
    TIWButton* IWButton5;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton27Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
};

void Listlinks2Initialization();

}  // namespace qor
