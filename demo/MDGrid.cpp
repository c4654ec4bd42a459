/*
 * Builds a page with a customer grid that shows the orders of an opened row inside itself. Two
 * data sources join the parts: DataSource1 carries the customers to the navigator, the outer grid
 * and the table link, and DataSource2 carries the orders to the inner grid. The constructor only
 * wires components and declares fields, with nothing open yet. The create event then connects to
 * the database and opens the customers before the orders, because the orders follow the current
 * customer.
 */
#include "demo/MDGrid.h"

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "platform/data/DemoDatabases.h"

namespace qor {

namespace {

// One field to be declared on a data set. Size is the length of a string field and is 0 for the
// number and date types.
struct TPersistentField {
    const char* Name;
    TFieldType Type;
    int Size;
};
// CustNo has the same type, ftFloat, here and in the orders list; the table link compares the two.
constexpr TPersistentField kCustomerFields[] = {
    {"CustNo", ftFloat, 0},
    {"Company", ftString, 30},
    {"Addr1", ftString, 30},
    {"Addr2", ftString, 30},
    {"City", ftString, 15},
    {"State", ftString, 20},
    {"Zip", ftString, 10},
    {"Country", ftString, 20},
    {"Phone", ftString, 15},
    {"FAX", ftString, 15},
    {"TaxRate", ftFloat, 0},
    {"Contact", ftString, 20},
    {"LastInvoiceDate", ftDateTime, 0},
};
constexpr TPersistentField kOrderFields[] = {
    {"OrderNo", ftFloat, 0},       {"CustNo", ftFloat, 0},         {"SaleDate", ftDateTime, 0},
    {"ShipDate", ftDateTime, 0},   {"EmpNo", ftInteger, 0},        {"ShipToContact", ftString, 20},
    {"ShipToAddr1", ftString, 30}, {"ShipToAddr2", ftString, 30},  {"ShipToCity", ftString, 15},
    {"ShipToState", ftString, 20}, {"ShipToZip", ftString, 10},    {"ShipToCountry", ftString, 20},
    {"ShipToPhone", ftString, 15}, {"ShipVIA", ftString, 7},       {"PO", ftString, 15},
    {"Terms", ftString, 6},        {"PaymentMethod", ftString, 7}, {"ItemsTotal", ftFloat, 0},
    {"TaxRate", ftFloat, 0},       {"Freight", ftFloat, 0},        {"AmountPaid", ftFloat, 0},
};

// The array is taken by reference so that its length is deduced: 13 for the customers and 21 for
// the orders. An entry can be added to a list without a count to keep in step. The fields are
// declared in the order of the array.
template <std::size_t N>
void AddPersistentFields(TDataSet& DataSet, const TPersistentField (&fields)[N]) {
    for (const TPersistentField& f : fields) DataSet.AddField(f.Name, f.Type, f.Size);
}

}  // namespace

TformMDGrid::TformMDGrid() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);
    SetBrowserSecurityCheck(true);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 400, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("Master-detail in one grid");

    IWDBNavigator1 = CreateComponent<TIWDBNavigator>("IWDBNavigator1");
    IWDBNavigator1->SetBounds(264, 140, 250, 25);
    ApplyDemoNavigatorSettings(*IWDBNavigator1);
    // DataSource1 is a member of the page, so its address can be handed out now, although its data
    // set is assigned only further down.
    IWDBNavigator1->SetDataSource(&DataSource1);

    // This grid gets no bounds of its own, since it appears inside a row of the customer grid. It
    // must exist before SetDetailGrid takes its pointer.
    QorDBAdvDetailWebGrid1 = CreateComponent<TQorDBAdvDetailWebGrid>("QorDBAdvDetailWebGrid1");
    TQorDBAdvDetailWebGrid& D = *QorDBAdvDetailWebGrid1;
    ApplyDemoGridSettings(D);
    D.SetRowCount(10);
    D.SetDefaultRowHeight(22);
    D.SetActiveRowColor(clCream);
    D.SetMouseSelect(msMove);
    // The button column comes first and has no data field; the five field columns follow as 1 to
    // 5.
    TQorDBWebGridColumn* c = D.Columns().AddDefault();
    c->SetColumnType(ctDataButton);
    c->SetWidth(64);
    for (const char* field : {"CustNo", "OrderNo", "ItemsTotal", "PO", "PaymentMethod"}) {
        c = D.Columns().AddDefault();
        c->SetTitle(field);
        c->SetDataField(field);
        c->SetEditor(edEdit);
        c->SetWidth(96);
    }
    DisableColumnHeaderClicks(D);
    D.SetDataSource(&DataSource2);

    QorDBAdvWebGrid1 = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
    TQorDBAdvWebGrid& M = *QorDBAdvWebGrid1;
    M.SetBounds(264, 176, 660, 620);
    ApplyDemoGridSettings(M);
    M.SetRowCount(10);
    M.SetDefaultRowHeight(20);
    M.SetDetailRowShow(dsServerOneOpen);
    M.Controller().SetPosition(cpBoth);
    M.Controller().SetPager(cpPageList);
    M.Controller().SetPagerType(cptButton);
    // The node column takes index 0, which moves the first data column to index 1.
    c = M.Columns().AddDefault();
    c->SetColumnType(ctNode);
    c->SetWidth(25);
    // Title and field are kept apart because they can differ: the column headed "Address" reads
    // the field Addr1.
    struct TMasterColumn {
        const char* Title;
        const char* Field;
        int Width;
    };
    constexpr TMasterColumn kMasterColumns[] = {{"Company", "Company", 175},
                                                {"Contact", "Contact", 128},
                                                {"Country", "Country", 128},
                                                {"Address", "Addr1", 150},
                                                {"City", "City", 128}};
    for (const TMasterColumn& mc : kMasterColumns) {
        c = M.Columns().AddDefault();
        c->SetTitle(mc.Title);
        c->SetDataField(mc.Field);
        c->SetWidth(mc.Width);
    }
    // Index 1 is Company, as the node column holds 0. A column inserted before it would move the
    // span to the wrong column.
    M.Columns()[1].SetDetailSpan(6);
    DisableColumnHeaderClicks(M);
    // The outer grid needs all three: its own rows, the source of the detail rows, and the grid
    // that lays those rows out.
    M.SetDataSource(&DataSource1);
    M.SetDetailSource(&DataSource2);
    M.SetDetailGrid(QorDBAdvDetailWebGrid1);

    DataSource1.SetName("DataSource1");
    DataSource1.SetDataSet(&ADOTable1);
    DataSource2.SetName("DataSource2");
    DataSource2.SetDataSet(&ADOTable2);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    ADOConnection1.SetName("ADOConnection1");
    ADOTable1.SetName("ADOTable1");
    ADOTable1.SetConnection(&ADOConnection1);
    ADOTable1.SetTableName("customer");
    ADOTable1.SetCursorType(ctStatic);
    // The fields are declared while the table is still closed; it is opened in IWAppFormCreate.
    AddPersistentFields(ADOTable1, kCustomerFields);
    ADOTable2.SetName("ADOTable2");
    ADOTable2.SetConnection(&ADOConnection1);
    ADOTable2.SetTableName("orders");
    ADOTable2.SetCursorType(ctStatic);
    // This is the master-detail link. When the current customer has CustNo 7, the orders table
    // offers only the orders whose CustNo is 7, so the page needs no query of its own.
    ADOTable2.SetMasterSource(&DataSource1);
    ADOTable2.SetMasterFields("CustNo");
    AddPersistentFields(ADOTable2, kOrderFields);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// The order matters: the connection must be ready before a table opens, and the customers must be
// open before the orders, which take their CustNo from the current customer. The data sets reached
// here are ADOTable1 and ADOTable2.
void TformMDGrid::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    ConnectDemoDatabase(ADOConnection1, kDemosDatabase);
    DataSource1.DataSet()->SetActive(true);
    DataSource2.DataSet()->SetActive(true);
}

// The name given here is what the menu looks up, so renaming the page means changing the menu
// entry too.
void MDGridInitialization() { RegisterDemoPage("TformMDGrid", TIWAppFormClass::Of<TformMDGrid>()); }

}  // namespace qor
