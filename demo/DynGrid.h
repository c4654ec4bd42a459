#pragma once
// The "Dynamic Grid" page: the parts table with a quantity editor per row,
// tax and total worked out in the browser, and buttons that read, clear and
// preset the quantities.
#include "demo/DemoPage.h"
#include "grid/DBGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformDynGrid : public TIWAppForm {
public:
    TformDynGrid();

    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWButton* IWButton1;
    TIWButton* IWButton2;
    TIWButton* IWButton3;
    TIWListbox* IWListbox1;
    TQorDBAdvWebGrid* QorDBAdvWebGrid1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
    TDataSource DataSource1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1Click(TIWControl& Sender);
    void IWButton2Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
    void QorDBAdvWebGrid1GetCellHint(TQorCustomWebGrid& Sender, int RowIndex, int ColumnIndex, std::string& AValue);
};

void DynGridInitialization();

}  // namespace qor
