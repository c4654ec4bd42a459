#pragma once
// The "Master Detail" page: customers in one grid, the orders of the
// current customer in another. The page opens on every order; from the
// first move of the master on (navigator, paging, row moves) the orders are
// those of the master's current customer.
#include "demo/DemoPage.h"
#include "grid/DBGrid.h"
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
    ~TformMasterDetail() override;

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
    // Re-queries when the master's current customer is not the one whose
    // orders are shown.
    void FollowMaster();
    // The customer the detail query was last opened for (the master's
    // first customer while every order is shown).
    std::string FShownCustNo;
    bool FFollowing = false;
};

void MasterDetailInitialization();

}  // namespace qor
