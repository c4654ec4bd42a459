/*
 * Builds a page with customers in an upper grid and orders in a separate lower one, kept together
 * by code instead of a table link. Moving to another customer leads to QueryCustomerOrders, by way
 * of the data source's change event, the navigator's Next or the grid's asynchronous row change.
 * It reopens the order query for the current customer and records that customer's number in
 * FShownCustNo. FollowMaster compares against that number, so a change event for the same customer
 * causes no new query. The create event opens both queries before it starts listening for changes.
 */
#include "demo/MasterDetail.h"

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "platform/data/DemoDatabases.h"

namespace qor {

TformMasterDetail::TformMasterDetail() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);
    SetBrowserSecurityCheck(true);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 400, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("Master detail with TQorDBAdvWebGrid");

    IWDBNavigator1 = CreateComponent<TIWDBNavigator>("IWDBNavigator1");
    IWDBNavigator1->SetBounds(264, 140, 250, 25);
    ApplyDemoNavigatorSettings(*IWDBNavigator1);
    IWDBNavigator1->SetDataSource(&DataSource1);
    IWDBNavigator1->OnNext = [this](TIWControl& s) { IWDBNavigator1Next(s); };
    IWDBNavigator2 = CreateComponent<TIWDBNavigator>("IWDBNavigator2");
    IWDBNavigator2->SetBounds(264, 470, 250, 25);
    ApplyDemoNavigatorSettings(*IWDBNavigator2);
    IWDBNavigator2->SetDataSource(&DataSource2);

    // The sources are tied to queries that have neither SQL nor connection yet; that is enough, as
    // nothing opens before the create event.
    DataSource1.SetName("DataSource1");
    DataSource1.SetDataSet(&ADOQuery1);
    DataSource2.SetName("DataSource2");
    DataSource2.SetDataSet(&ADOQuery2);

    QorDBAdvWebGrid1 = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
    TQorDBAdvWebGrid& M = *QorDBAdvWebGrid1;
    M.SetBounds(264, 172, 660, 290);
    ApplyDemoGridSettings(M);
    M.SetRowCount(10);
    M.SetDefaultRowHeight(24);
    M.SetActiveRowColor(clInfoBk);
    M.SetMouseSelect(msMove);
    M.SetDetailRowShow(dsServerOpen);
    M.SetAsyncActiveRowMove(true);
    M.SetAsyncEdit(true);
    M.SetAsyncPaging(true);
    M.Controller().SetPosition(cpTop);
    M.Controller().SetPager(cpPrevNext);
    M.Controller().SetPagerType(cptLink);
    for (const char* field : {"Company", "Contact", "Country", "Addr1", "City"}) {
        TQorDBWebGridColumn* c = M.Columns().AddDefault();
        c->SetTitle(field);
        c->SetDataField(field);
        c->SetColumnType(ctNoWrap);
    }
    // With no node column in this grid, index 0 is Company.
    M.Columns()[0].SetWidth(150);
    M.Columns()[0].SetDetailSpan(6);
    DisableColumnHeaderClicks(M);
    M.SetDataSource(&DataSource1);
    M.SetDetailSource(&DataSource2);
    // Handles row changes made without a full page load, where the lower grid has to be refreshed
    // explicitly.
    M.OnAsyncAfterGotoRow = [this](TQorCustomWebGrid& S, TStringList& P, int R) {
        QorDBAdvWebGrid1AsyncAfterGotoRow(S, P, R);
    };

    QorDBAdvWebGrid2 = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid2");
    TQorDBAdvWebGrid& D = *QorDBAdvWebGrid2;
    D.SetBounds(264, 502, 660, 360);
    ApplyDemoGridSettings(D);
    D.SetID(1);
    D.SetRowCount(20);
    D.SetDefaultRowHeight(26);
    D.SetDetailRowHeight(24);
    D.Scroll().SetStyle(scAuto);
    // The button column has no data field, so the field columns start at index 1.
    TQorDBWebGridColumn* c = D.Columns().AddDefault();
    c->SetColumnType(ctDataButton);
    c->SetWidth(75);
    for (const char* field : {"CustNo", "OrderNo", "EmpNo", "PO"}) {
        c = D.Columns().AddDefault();
        c->SetTitle(field);
        c->SetDataField(field);
        c->SetEditor(edEdit);
        c->SetColumnType(ctNoWrap);
        c->SetWidth(120);
    }
    c = D.Columns().AddDefault();
    c->SetTitle("Customer");
    c->SetDataField("Company");
    DisableColumnHeaderClicks(D);
    D.SetDataSource(&DataSource2);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    ADOConnection1.SetName("ADOConnection1");
    ADOQuery1.SetName("ADOQuery1");
    ADOQuery1.SetConnection(&ADOConnection1);
    ADOQuery1.SQL().SetText("select * from customer");
    ADOQuery2.SetName("ADOQuery2");
    ADOQuery2.SetConnection(&ADOConnection1);
    // There is no condition on the customer, so the page opens with the orders of all customers.
    // QueryCustomerOrders later replaces this text with the query for a single one.
    ADOQuery2.SQL().SetText("select orders.CustNo, orders.OrderNo, orders.EmpNo, orders.PO from orders");

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// The members are destroyed after this body has run. A change event raised while they go down
// would otherwise call FollowMaster on a page that is already partly gone.
TformMasterDetail::~TformMasterDetail() { DataSource1.OnDataChange = nullptr; }

void TformMasterDetail::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    ConnectDemoDatabase(ADOConnection1, kDemosDatabase);
    DataSource1.DataSet()->SetActive(true);
    DataSource2.DataSet()->SetActive(true);
    // Every move of the master (First, Last, paging, a row click) brings
    // that customer's orders.
    FShownCustNo = ADOQuery1.FieldByName("CustNo").AsString();
    // Attached only after both queries are open and the first customer's number is recorded, so
    // opening them triggers no query. A null Field means the record as a whole changed; a change
    // to a single field is ignored.
    DataSource1.OnDataChange = [this](TDataSource&, TField* Field) {
        if (!Field) FollowMaster();
    };
}

// Runs on each record-wide change of the customers, and there can be several for one move. It
// leaves at once when a query is already under way, when the customers are closed, or when a
// record is being edited or inserted.
void TformMasterDetail::FollowMaster() {
    if (FFollowing || !ADOQuery1.Active() || ADOQuery1.State() != dsBrowse) return;
    // With "7" shown, an event that finds CustNo 7 again ends here, while one that finds 8 goes on
    // to the query.
    if (ADOQuery1.FieldByName("CustNo").AsString() == FShownCustNo) return;
    FFollowing = true;
    // Clears the flag on every way out, including an exception from the query. If the flag stayed
    // set, the lower grid would stop following the customers.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FFollowing};
    QueryCustomerOrders();
}

// Queries without comparing numbers, so a direct caller always gets fresh orders. The number is
// recorded first, so a change event that follows for the same customer finds it equal in
// FollowMaster and stops.
void TformMasterDetail::QueryCustomerOrders() {
    FShownCustNo = ADOQuery1.FieldByName("CustNo").AsString();
    // The query is closed before its text and parameter change, then opened again with the new
    // ones.
    ADOQuery2.Close();
    ADOQuery2.SQL().SetText(kCustomerOrdersSQL);
    // The customer number goes in as a bound value, never as SQL text.
    ADOQuery2.Parameters().SetParamValue("CustNo", Variant(ADOQuery1.FieldByName("CustNo").AsInteger()));
    ADOQuery2.Open();
}

void TformMasterDetail::IWDBNavigator1Next(TIWControl&) { QueryCustomerOrders(); }

// The query must come before the cell update, or the lower grid would be redrawn with the previous
// customer's orders. The row number passed in is not needed: the customer is read from the current
// record of ADOQuery1.
void TformMasterDetail::QorDBAdvWebGrid1AsyncAfterGotoRow(TQorCustomWebGrid&, TStringList&, int) {
    QueryCustomerOrders();
    QorDBAdvWebGrid2->AsyncUpdateAllCells();
}

// Ties the class to the name its menu entry uses; until this has run, that entry opens nothing.
void MasterDetailInitialization() { RegisterDemoPage("TformMasterDetail", TIWAppFormClass::Of<TformMasterDetail>()); }

}  // namespace qor
