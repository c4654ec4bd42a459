/*
 * Builds a page on the biolife table: a grid, a navigator and two edits that share one data
 * source, so they work on the same current record. The constructor lays out the controls and links
 * grid, data source, query and connection, but opens nothing. IWAppFormCreate, run through
 * OnCreate, then aligns the frames, sorts the controls, sets the connection string and opens the
 * query, in that order.
 */
#include "demo/DBGrid.h"

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "platform/data/DemoDatabases.h"

namespace qor {

namespace {

constexpr int kPictureWidth = 64;

}  // namespace

TformDBGrid::TformDBGrid() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);
    SetBrowserSecurityCheck(true);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 400, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("QVO Web data-aware grid");

    QorDBAdvEdit1 = CreateComponent<TQorDBAdvEdit>("QorDBAdvEdit1");
    QorDBAdvEdit1->SetBounds(264, 140, 80, 21);
    QorDBAdvEdit2 = CreateComponent<TQorDBAdvEdit>("QorDBAdvEdit2");
    QorDBAdvEdit2->SetBounds(352, 140, 220, 21);
    // Both edits go to DataSource1, as do the navigator and the grid below, so a move in one place
    // concerns them all.
    for (TQorDBAdvEdit* e : {QorDBAdvEdit1, QorDBAdvEdit2}) {
        e->SetEditType(etString);
        e->SetDataSource(&DataSource1);
    }
    QorDBAdvEdit1->SetDataField("Species No");
    QorDBAdvEdit2->SetDataField("Species Name");

    IWDBNavigator1 = CreateComponent<TIWDBNavigator>("IWDBNavigator1");
    IWDBNavigator1->SetBounds(590, 138, 250, 25);
    ApplyDemoNavigatorSettings(*IWDBNavigator1);
    IWDBNavigator1->SetDataSource(&DataSource1);

    QorDBAdvWebGrid1 = CreateComponent<TQorDBAdvWebGrid>("QorDBAdvWebGrid1");
    TQorDBAdvWebGrid& G = *QorDBAdvWebGrid1;
    G.SetBounds(264, 176, 660, 680);
    ApplyDemoGridSettings(G);
    G.SetRowCount(15);
    G.SetDefaultRowHeight(48);
    G.Bands().SetActive(true);
    G.SetActiveRowColor(clInactiveBorder);
    G.SetMouseSelect(msNone);
    G.SetShowFooter(true);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpTop);
    ctl.SetPager(cpPageList);
    ctl.SetPagerType(cptLink);
    ctl.SetIndicatorType(itPageNr);

    TQorDBWebGridColumns& cols = G.Columns();
    // Each AddDefault adds one more column and c is pointed at it, so the setters up to the next
    // AddDefault belong to that column. Moving a block moves its column.
    TQorDBWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctLinkRowNumber);
    c->SetWidth(32);
    c = cols.AddDefault();
    c->SetColumnType(ctRowIndicator);
    c->SetWidth(24);
    c->SetDetailTemplate("<FONT  size=\"2\"  face=\"Verdana\">(#Common_Name): (#Notes)</FONT>");
    // Must match the number of columns added here, nine with this one included. A column added or
    // dropped needs a new span.
    c->SetDetailSpan(9);
    c = cols.AddDefault();
    c->SetColumnType(ctNode);
    c->SetWidth(40);
    c = cols.AddDefault();
    c->SetTitle("Length (cm)");
    c->SetDataField("Length (cm)");
    // The field holds decimals: an editor of digits only would drop the
    // point of "12.5" and store 125.
    c->SetEditor(edEditFloat);
    c->SetFooterType(ftPageSum);
    c = cols.AddDefault();
    c->SetTitle("Common_Name");
    c->SetDataField("Common_Name");
    c->SetEditor(edMemo);
    c = cols.AddDefault();
    c->SetTitle("Species No");
    c->SetDataField("Species No");
    c->SetEditor(edEdit);
    c->SetFooterType(ftPageAvg);
    c = cols.AddDefault();
    c->SetTitle("Notes");
    c->SetDataField("Notes");
    c->SetColumnType(ctPopup);
    c = cols.AddDefault();
    c->SetTitle("Combined fields");
    c->SetWidth(150);
    c->SetTemplate(
        "This is a column combining <B><FONT color=\"#0000FF\">(#species no)</FONT></B> and <B><FONT "
        "color=\"#88ABC6\" >(#species name)</FONT></B>");
    // The ninth column the detail row spans: the fish's picture.
    c = cols.AddDefault();
    c->SetTitle("Graphic");
    c->SetDataField("Graphic");
    // The picture is 64 wide and the column 8 wider, so 72.
    c->SetWidth(kPictureWidth + 8);
    c->SetImageWidth(kPictureWidth);
    DisableColumnHeaderClicks(G);
    G.SetDataSource(&DataSource1);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    ADOQuery1.SetName("ADOQuery1");
    ADOQuery1.SetConnection(&ADOConnection1);
    ADOQuery1.SQL().SetText("select * from biolife");
    ADOConnection1.SetName("ADOConnection1");
    DataSource1.SetName("DataSource1");
    // Completes the chain from the controls through DataSource1 and ADOQuery1 to ADOConnection1.
    // The connection still has no string, so the query must stay closed until IWAppFormCreate.
    DataSource1.SetDataSet(&ADOQuery1);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformDBGrid::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    // Needs the frames aligned first, since it leaves aligned controls alone. Here the navigator
    // (top 138) and the edits (top 140) form one line, ordered by left edge: 264, 352, 590.
    KeepReadingOrder(*this);
    // Comes before the query is opened, which needs the connection string. If the databases could
    // not be made ready this raises, and the query stays closed.
    ConnectDemoDatabase(ADOConnection1, kDemosDatabase);
    DataSource1.DataSet()->SetActive(true);
}

void DBGridInitialization() { RegisterDemoPage("TformDBGrid", TIWAppFormClass::Of<TformDBGrid>()); }

}  // namespace qor
