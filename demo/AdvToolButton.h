#pragma once
// The "Demo Toolbutton" page (also "Demo MultiColumnCombo"): two tool
// buttons that call the server and write a label, two that run a client
// script, and a multi-column combo box of cars whose pick shows the row.
#include "controls/navigation/ToolButton.h"
#include "controls/panels/MultiColumnComboBox.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformToolButton : public TIWAppForm {
public:
    TformToolButton();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel7;
    TIWLabel* IWLabel1;
    TQorAdvToolButton* QorAdvToolButton1;
    TQorAdvToolButton* QorAdvToolButton2;
    TQorAdvToolButton* QorAdvToolButton3;
    TQorAdvToolButton* QorAdvToolButton4;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel4;
    TQorMultiColumnComboBox* QorMultiColumnComboBox1;
    TIWLabel* IWLabel5;

    void IWAppFormCreate(TIWAppForm& Sender);
    void QorAdvToolButton1Click(TIWControl& Sender);
    void QorAdvToolButton2Click(TIWControl& Sender);
    void QorMultiColumnComboBox1Change(TIWControl& Sender, int Index);
};

// The outside page the third button opens after its alert.
inline constexpr const char* kToolButtonExternalURL = "https://www.debian.org/";

void AdvToolButtonInitialization();

}  // namespace qor
