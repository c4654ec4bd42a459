/*
 * Shows an employee table in a data-bound grid and lists the rows selected on the current page.
 * Data flows from the connection through the query and the data source to the grid and the
 * navigator, which share that one source. The constructor only links these objects; the create
 * event connects the database and opens the query. The button handler then reads selection and
 * cell text from the grid, not from the query.
 */
#include "demo/GridRowSelection.h"

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "platform/data/DemoDatabases.h"

namespace qor {

TformGridRowSelection::TformGridRowSelection() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);
    SetBrowserSecurityCheck(true);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 460, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("Easy row selection with QVO Web DB-aware grid");

    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(264, 520, 140, 25);
    IWButton1->SetCaption("Show selected rows");
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };

    IWDBNavigator1 = CreateComponent<TIWDBNavigator>("IWDBNavigator1");
    IWDBNavigator1->SetBounds(264, 140, 250, 25);
    ApplyDemoNavigatorSettings(*IWDBNavigator1);
    // DataSource1 is a member object, so it already exists here, although its data set is assigned
    // only near the end of the constructor.
    IWDBNavigator1->SetDataSource(&DataSource1);

    QorDBAdvWebGrid1 = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    G.SetBounds(264, 176, 560, 330);
    ApplyDemoGridSettings(G);
    G.SetRowCount(10);
    G.Bands().SetActive(true);
    G.SetAutoEdit(true);
    G.SetMouseSelect(msRow);
    G.SetSelectColor(clRed);
    G.SetShowFooter(false);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpTop);
    ctl.SetPager(cpPrevNext);
    ctl.SetPagerType(cptLink);
    ctl.SetIndicatorType(itPageNr);

    TQorDBWebGridColumns& cols = G.Columns();
    TQorDBWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctRowIndicator);
    c->SetWidth(40);
    c = cols.AddDefault();
    c->SetColumnType(ctCheckbox);
    c->SetWidth(32);
    // Each name serves as both title and data field, so the query must return fields with these
    // names. They become columns 2, 3 and 4, after the row indicator and the check box.
    for (const char* field : {"FirstName", "LastName", "HireDate"}) {
        c = cols.AddDefault();
        c->SetTitle(field);
        c->SetDataField(field);
        c->SetEditor(edEdit);
    }
    DisableColumnHeaderClicks(G);
    G.SetDataSource(&DataSource1);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(264, 556, 300, 160);

    ADOConnection1.SetName("ADOConnection1");
    ADOQuery1.SetName("ADOQuery1");
    ADOQuery1.SetConnection(&ADOConnection1);
    ADOQuery1.SQL().SetText("select * from employee");
    DataSource1.SetName("DataSource1");
    DataSource1.SetDataSet(&ADOQuery1);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformGridRowSelection::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    // The connection must be set up before the data set is activated, because the query runs over
    // it.
    ConnectDemoDatabase(ADOConnection1, kDemosDatabase);
    DataSource1.DataSet()->SetActive(true);
}

void TformGridRowSelection::IWButton1Click(TIWControl&) {
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    IWListbox1->Items().Clear();
    // Page rows, numbered from 1 on every page; rows past the data set's
    // end are not rows at all.
    const int rows = G.RowCount();
    for (int i = 0; i < rows; ++i) {
        // GetRowSelect takes a row counted over the whole data set, while GetRecordCellData takes
        // the row within the page. With an offset of 10 and i = 2, row 12 is tested, page row 2 is
        // read and the line starts with "3 : ". The sum is made in 64 bits so that it cannot
        // overflow before the bounds check.
        const int64_t row = int64_t{G.RowOffset()} + i;
        if (row >= G.DataRowCount()) break;
        if (!G.GetRowSelect(static_cast<int>(row))) continue;
        IWListbox1->Items().Add(std::to_string(i + 1) + " : " + CellTextToPlain(G.GetRecordCellData(2, i)) + " : " +
                                CellTextToPlain(G.GetRecordCellData(3, i)));
    }
}

void GridRowSelectionInitialization() {
    RegisterDemoPage("TformGridRowSelection", TIWAppFormClass::Of<TformGridRowSelection>());
}

}  // namespace qor
