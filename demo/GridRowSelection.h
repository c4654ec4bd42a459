#pragma once
// The "Grid Row Selection" page: the employee table, rows selected by a
// click or a check box, and a button that lists the selected rows of the
// page.
#include "demo/DemoPage.h"
#include "grid/DBGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWDBNavigator.h"

namespace qor {

class TformGridRowSelection : public TIWAppForm {
public:
    TformGridRowSelection();

    TIWLabel* IWLabel1;
    TIWButton* IWButton1;
    TIWDBNavigator* IWDBNavigator1;
    TQorDBAdvWebGrid* QorDBAdvWebGrid1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
    TIWListbox* IWListbox1;
    TDataSource DataSource1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
};

void GridRowSelectionInitialization();

}  // namespace qor
