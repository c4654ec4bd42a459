#pragma once
// The "MD Grid" page: customers whose opened row shows, inside the grid,
// that customer's orders through the table link on "CustNo".
#include "demo/DemoPage.h"
#include "grid/DBGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWDBNavigator.h"

namespace qor {

class TformMDGrid : public TIWAppForm {
public:
    TformMDGrid();

    TIWLabel* IWLabel1;
    TIWDBNavigator* IWDBNavigator1;
    TQorDBAdvWebGrid* QorDBAdvWebGrid1;
    TQorDBAdvDetailWebGrid* QorDBAdvDetailWebGrid1;
    TDataSource DataSource1;
    TDataSource DataSource2;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TADOConnection ADOConnection1;
    TADOTable ADOTable1;
    TADOTable ADOTable2;

    void IWAppFormCreate(TIWAppForm& Sender);
};

void MDGridInitialization();

}  // namespace qor
