#pragma once
// The "Panels" page: a scroll panel whose automatic scrolling a check box
// switches, a ticker that rotates its lines, and a smart panel that opens
// and closes and keeps that state over a submit.
#include "controls/input/SmallControls.h"
#include "controls/panels/ScrollPanel.h"
#include "controls/panels/TickerPanel.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformPanels : public TIWAppForm {
public:
    TformPanels();

    TQorScrollPanel* QorScrollPanel1;
    TQorTickerPanel* QorTickerPanel1;
    TQorHTMLCheckBox* QorHTMLCheckBox1;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TQorSmartPanel* QorSmartPanel1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void QorHTMLCheckBox1Click(TIWControl& Sender);
};

void PanelsInitialization();

}  // namespace qor
