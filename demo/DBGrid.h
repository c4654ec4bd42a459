#pragma once
// The "DB Grid" page: the data-bound grid on the fish table with templates,
// a detail row, footers and the fish pictures, a navigator, and two
// data-aware edits on the current record's number and name.
#include "controls/input/DBControls.h"
#include "demo/DemoPage.h"
#include "grid/DBGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWDBNavigator.h"

namespace qor {

class TformDBGrid : public TIWAppForm {
public:
    TformDBGrid();

    TIWLabel* IWLabel1;
    TQorDBAdvEdit* QorDBAdvEdit1;
    TQorDBAdvEdit* QorDBAdvEdit2;
    TIWDBNavigator* IWDBNavigator1;
    TQorDBAdvWebGrid* QorDBAdvWebGrid1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
    TDataSource DataSource1;

    void IWAppFormCreate(TIWAppForm& Sender);
};

void DBGridInitialization();

}  // namespace qor
