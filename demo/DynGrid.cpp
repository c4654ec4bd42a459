/*
 * Builds a page on the parts table where the user types a quantity per row and the browser works
 * out tax and total. The constructor lays out the grid, links it to the query and ties the three
 * buttons to their handlers; IWAppFormCreate then sets the session's separators, connects and
 * opens the query. The quantities live in the grid's dynamic edits, not in a data field: the
 * handlers read, clear or preset them there, and the list box shows what was read.
 */
#include "demo/DynGrid.h"

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "platform/data/DemoDatabases.h"
#include "platform/web/IWApplication.h"

namespace qor {

namespace {

// Column numbers count from 0 in the order the constructor adds the columns: Description 0, Cost
// 1, ListPrice 2, Quantity 3, tax 4, total 5. A column put in before these shifts both constants
// and the C2 and C3 of the formulas.
constexpr int kQuantityColumn = 3;
constexpr int kHintColumn = 4;

}  // namespace

TformDynGrid::TformDynGrid() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);
    SetBrowserSecurityCheck(true);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 420, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("Dynamic edits in QVO Web DB-aware grid");
    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(264, 136, 420, 18);
    IWLabel2->SetCaption("Use arrow up/down to walkt trough the edits");

    const char* captions[] = {"View orders", "Clear orders", "Preset orders"};
    // The three arrays run in parallel: entry i holds the caption, the member to fill and the
    // handler of button i + 1.
    TIWButton** buttons[] = {&IWButton1, &IWButton2, &IWButton3};
    void (TformDynGrid::*handlers[])(TIWControl&) = {&TformDynGrid::IWButton1Click, &TformDynGrid::IWButton2Click,
                                                     &TformDynGrid::IWButton3Click};
    for (int i = 0; i < 3; ++i) {
        TIWButton* b = CreateComponent<TIWButton>("IWButton" + std::to_string(i + 1));
        // Lefts are 264, 364 and 464; with a width of 95 that leaves 5 pixels between buttons.
        b->SetBounds(264 + i * 100, 640, 95, 25);
        b->SetCaption(captions[i]);
        // The handler pointer is captured by value, because the array and i are gone by the time a
        // button is clicked.
        b->OnClick = [this, h = handlers[i]](TIWControl& s) { (this->*h)(s); };
        *buttons[i] = b;
    }
    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(264, 676, 300, 140);

    QorDBAdvWebGrid1 = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    G.SetBounds(264, 164, 640, 460);
    ApplyDemoGridSettings(G);
    G.SetRowCount(10);
    G.SetDefaultRowHeight(36);
    G.Bands().SetActive(true);
    G.SetShowFooter(true);
    G.Controller().SetPosition(cpTop);
    G.Controller().SetPager(cpPageList);
    G.Controller().SetPagerType(cptLink);

    TQorDBWebGridColumns& cols = G.Columns();
    TQorDBWebGridColumn* c = cols.AddDefault();
    c->SetTitle("Description");
    c->SetDataField("Description");
    c->SetFooterText("Types");
    c = cols.AddDefault();
    c->SetTitle("Cost");
    c->SetDataField("Cost");
    c = cols.AddDefault();
    c->SetTitle("ListPrice");
    c->SetDataField("ListPrice");
    c = cols.AddDefault();
    c->SetTitle("Quantity");
    c->SetColumnType(ctDynEdit);
    c->SetDynEditor(deUnsigned);
    // IWButton1Click takes exactly this text to mean that nothing is ordered, so the two must stay
    // the same.
    c->SetDefaultDynEdit("0");
    c->SetAlignment(taRightJustify);
    c->SetWidth(64);
    c->SetFooterType(ftDynSum);
    c->SetFooterText("# =");
    // Tax and total of the row, worked out in the browser from the list
    // price (C2) and the quantity (C3).
    c = cols.AddDefault();
    c->SetTitle("Tax (16%)");
    c->SetColumnType(ctDynText);
    // With a list price of 100 and a quantity of 2 this gives 32.00, and the total column's
    // formula gives 232.00. The rate stands in the title and in both formulas, so change all three
    // together.
    c->SetFormula("C2*C3*0.16");
    c->SetDynPrecision(2);
    c->SetDefaultDynText("0.00");
    c->SetAlignment(taRightJustify);
    c->SetWidth(96);
    c->SetFooterType(ftDynSum);
    c->SetFooterText("Tax :");
    c->SetFooterAlignment(taRightJustify);
    c = cols.AddDefault();
    c->SetTitle("Total ");
    c->SetColumnType(ctDynText);
    c->SetFormula("C2*C3*1.16");
    c->SetDynPrecision(2);
    c->SetDefaultDynText("0.00");
    c->SetAlignment(taRightJustify);
    c->SetFooterType(ftDynSum);
    c->SetFooterText("Total :");
    c->SetFooterAlignment(taRightJustify);
    DisableColumnHeaderClicks(G);
    G.OnGetCellHint = [this](TQorCustomWebGrid& S, int R, int C, std::string& V) {
        QorDBAdvWebGrid1GetCellHint(S, R, C, V);
    };
    G.SetDataSource(&DataSource1);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    ADOConnection1.SetName("ADOConnection1");
    ADOQuery1.SetName("ADOQuery1");
    ADOQuery1.SetConnection(&ADOConnection1);
    ADOQuery1.SQL().SetText("select * from parts");
    DataSource1.SetName("DataSource1");
    DataSource1.SetDataSet(&ADOQuery1);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformDynGrid::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    // The separators change for this session only (its own copy of the
    // format settings), never for the other sessions of the process.
    if (TIWApplication* session = WebApplication()) {
        session->FormatSettings().DecimalSeparator = '.';
        session->FormatSettings().ThousandSeparator = ',';
    }
    // The string has to be in place before the data set opens on the next line. An error from
    // preparing the databases leaves here and the data set stays closed.
    ConnectDemoDatabase(ADOConnection1, kDemosDatabase);
    DataSource1.DataSet()->SetActive(true);
}

void TformDynGrid::IWButton1Click(TIWControl&) {
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    IWListbox1->Items().Clear();
    // Every data row, on every page (the grid's row count is the data set's).
    const int rows = G.DataRowCount();
    for (int i = 0; i < rows; ++i) {
        // Rows count from 0 here but from 1 in the list, so row 2 with quantity "2" is listed as
        // "Article 3 : 2".
        const std::string quantity = G.GetDynEditText(kQuantityColumn, i);
        if (quantity != "0") IWListbox1->Items().Add("Article " + std::to_string(i + 1) + " : " + quantity);
    }
}

void TformDynGrid::IWButton2Click(TIWControl&) {
    IWListbox1->Items().Clear();
    QorDBAdvWebGrid1->ClearDynEdits();
}

void TformDynGrid::IWButton3Click(TIWControl&) {
    IWListbox1->Items().Clear();
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    // Clears first, so that quantities typed into other rows do not survive beside the three
    // presets. Viewing the orders afterwards lists articles 3, 5 and 7.
    G.ClearDynEdits();
    G.SetDynEditText(kQuantityColumn, 2, "2");
    G.SetDynEditText(kQuantityColumn, 4, "4");
    G.SetDynEditText(kQuantityColumn, 6, "6");
}

void TformDynGrid::QorDBAdvWebGrid1GetCellHint(TQorCustomWebGrid&, int, int ColumnIndex, std::string& AValue) {
    // For other columns AValue is left as the grid passed it in. Column 4 is the tax column.
    if (ColumnIndex == kHintColumn) AValue = "Hint for column 4 specified here";
}

void DynGridInitialization() { RegisterDemoPage("TformDynGrid", TIWAppFormClass::Of<TformDynGrid>()); }

}  // namespace qor
