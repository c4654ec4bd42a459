#pragma once
// The "Gridevents" page: a grid whose "Preset" buttons fill the edited row
// from client-side script, beside buttons that set cells, the active row
// and the edit state from the server.
#include "demo/DemoPage.h"
#include "grid/StringGrid.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformGridevents : public TIWAppForm {
public:
    TformGridevents();

    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWButton* IWButton1;
    TIWButton* IWButton2;
    TIWButton* IWButton3;
    TIWButton* IWButton4;
    TIWButton* IWButton5;
    TQorAdvWebGrid* QorAdvWebGrid1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton2Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
    void IWButton4Click(TIWControl& Sender);
    void IWButton5Click(TIWControl& Sender);
};

void GrideventsInitialization();

}  // namespace qor
