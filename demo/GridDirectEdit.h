#pragma once
// The "Grid Direct Edit" page: every cell edits in place with its own kind
// of editor; "Values" lists the cells of a chosen row.
#include "demo/DemoPage.h"
#include "grid/StringGrid.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformGridDirectEdit : public TIWAppForm {
public:
    TformGridDirectEdit();

    TQorAdvWebGrid* QorAdvWebGrid1;
    TIWButton* IWButton2;
    TIWLabel* IWLabel1;
    TIWComboBox* IWComboBox1;
    TIWButton* IWButton1;
    TIWListbox* IWListbox1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel2;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton2Click(TIWControl& Sender);
};

void GridDirectEditInitialization();

}  // namespace qor
