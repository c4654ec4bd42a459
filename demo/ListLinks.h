#pragma once
// The "ListLinks" page: items move and copy between two list boxes, and
// between a combo box and a list box, in the browser; buttons show the lists
// as the server received them.
#include "controls/panels/ListLinks.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformListLinks : public TIWAppForm {
public:
    TformListLinks();

    TQorListLink* QorListLink1;
    TIWListbox* IWListbox1;
    TIWListbox* IWListbox2;
    TIWButton* IWButton3;
    TIWButton* IWButton4;
    TIWButton* IWButton5;
    TIWButton* IWButton6;
    TIWButton* IWButton7;
    TIWButton* IWButton8;
    TIWListbox* IWListbox3;
    TIWListbox* IWListbox4;
    TIWButton* IWButton9;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TQorComboListLink* QorComboListLink1;
    TIWComboBox* IWComboBox1;
    TIWListbox* IWListbox7;
    TIWLabel* IWLabel3;
    TIWButton* IWButton13;
    TIWButton* IWButton14;
    TIWButton* IWButton15;
    TIWButton* IWButton16;
    TIWButton* IWButton17;
    TIWButton* IWButton18;
    TIWButton* IWButton19;
    TIWListbox* IWListbox9;
    TIWComboBox* IWComboBox2;
    TIWLabel* IWLabel5;
    TIWLabel* IWLabel10;
    TIWLabel* IWLabel11;
    TIWLabel* IWLabel12;
    TIWLabel* IWLabel13;
    TIWLabel* IWLabel15;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel6;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton9Click(TIWControl& Sender);
    void IWButton19Click(TIWControl& Sender);
};

void ListLinksInitialization();

}  // namespace qor
