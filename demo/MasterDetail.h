#pragma once
// The "Master Detail" page: customers in one grid, the orders of the
// current customer in another; the navigator's Next and the grid's
// asynchronous row move both re-query the orders.
#include "demo/DemoPage.h"
#include "grid/IWDBAdvWebGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWDBNavigator.h"

namespace qor {

// The orders of one customer with the customer's company; the customer
// number is a parameter.
inline constexpr const char* kCustomerOrdersSQL =
    "SELECT orders.CustNo, orders.OrderNo, orders.EmpNo, orders.PO, customer.Company FROM customer INNER JOIN "
    "orders ON customer.CustNo = orders.CustNo WHERE (((orders.CustNo)=:CustNo));";

class TformMasterDetail : public TIWAppForm {
public:
    TformMasterDetail();

    TIWLabel* IWLabel1;
    TIWDBNavigator* IWDBNavigator1;
    TIWDBNavigator* IWDBNavigator2;
    TDataSource DataSource1;
    TDataSource DataSource2;
    TQorDBAdvWebGrid* QorDBAdvWebGrid1;
    TQorDBAdvWebGrid* QorDBAdvWebGrid2;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
    TADOQuery ADOQuery2;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWDBNavigator1Next(TIWControl& Sender);
    void QorDBAdvWebGrid1AsyncAfterGotoRow(TQorCustomWebGrid& Sender, TStringList& EventParams, int Row);

private:
    // Opens the detail query on the master's current customer.
    void QueryCustomerOrders();
};

void MasterDetailInitialization();

}  // namespace qor
