/*
 * Builds a page around a master grid whose first two rows open detail grids of their own. The
 * constructor creates the components and wires the events; the OnCreate handler then loads the CSV
 * data, puts a node column in front and fills both detail grids. While serving, the grid asks the
 * page's handlers which detail grid or text belongs to a row. The Edit and Post buttons act on the
 * master grid, and the other two list a detail grid's cars with their quantities.
 */
#include "demo/GridsInGrid.h"

#include "demo/GridDemo.h"
#include "grid/CSV.h"

namespace qor {

namespace {

// Gives both detail grids the same four columns: 0 the check box, 1 and 2 text, 3 a dynamic edit
// whose footer shows the sum. FillDetailGrid and ListDetail address these columns by number, so a
// column added or moved here must be followed there.
void SetUpDetailGrid(TQorAdvDetailWebGrid& D, const std::string& name, bool withController) {
    D.SetName(name);
    ApplyDemoGridSettings(D);
    D.SetRowCount(10);
    D.SetTotalRows(10);
    D.SetMouseSelect(msRowCheck);
    D.SetSelectColor(clRed);
    D.SetDetailRowShow(dsServerOpen);
    D.SetShowFooter(true);
    // The one setting that differs between the two grids: the first is set up without a
    // controller, the second with one at the top.
    D.Controller().SetPosition(withController ? cpTop : cpNone);
    D.Controller().SetPager(cpPrevNext);
    TQorAdvWebGridColumns& cols = D.Columns();
    TQorAdvWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctCheckbox);
    c->SetWidth(40);
    c = cols.AddDefault();
    c->SetTitle("Detail 1");
    c->SetEditor(edEdit);
    c->SetColumnType(ctNoWrap);
    c->SetDetailTemplate("&nbsp; ");
    c = cols.AddDefault();
    c->SetTitle("Detail 2");
    c->SetEditor(edEdit);
    c->SetColumnType(ctNoWrap);
    c = cols.AddDefault();
    c->SetColumnType(ctDynEdit);
    c->SetFooterType(ftDynSum);
    DisableColumnHeaderClicks(D);
}

// Fills a detail grid with sample cars and its titles.
void FillDetailGrid(TQorAdvDetailWebGrid& D, std::initializer_list<std::pair<const char*, const char*>> cars) {
    // Both counts replace the 10 from SetUpDetailGrid. ListDetail loops up to TotalRows, so a
    // total left at 10 would add five entries without a car to a list of five cars.
    const int n = static_cast<int>(cars.size());
    D.SetRowCount(n);
    D.SetTotalRows(n);
    int r = 0;
    for (const auto& [make, model] : cars) {
        // Column 0 is skipped because it holds the check box. The quantity in column 3 gets no
        // starting value here.
        D.SetCells(1, r, make);
        D.SetCells(2, r, model);
        ++r;
    }
    // The first two titles replace the "Detail 1" and "Detail 2" placeholders. The "Total" footer
    // goes into column 2 so that it stands just left of the sum in column 3.
    D.Columns().Items(1)->SetTitle("Car");
    D.Columns().Items(2)->SetTitle("Type");
    D.Columns().Items(3)->SetTitle("Quantity");
    D.Columns().Items(2)->SetFooterText("<B>Total</B>");
}

}  // namespace

TformGridsInGrid::TformGridsInGrid() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(264, 740, 75, 25);
    IWButton1->SetCaption("Edit");
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };
    IWButton2 = CreateComponent<TIWButton>("IWButton2");
    IWButton2->SetBounds(344, 740, 75, 25);
    IWButton2->SetCaption("Post");
    IWButton2->OnClick = [this](TIWControl& s) { IWButton2Click(s); };
    IWButton3 = CreateComponent<TIWButton>("IWButton3");
    IWButton3->SetBounds(264, 775, 100, 25);
    IWButton3->SetCaption("Detail 1");
    IWButton3->OnClick = [this](TIWControl& s) { IWButton3Click(s); };

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 600, 24);
    IWLabel1->Font().SetSize(12);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("Various capabilities of TQorAdvWebGrid and detail grids");

    QorAdvWebGrid1 = CreateComponent<TQorAdvWebGrid>("QorAdvWebGrid1");
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    G.SetBounds(264, 160, 660, 560);
    ApplyDemoGridSettings(G);
    G.SetRowCount(9);
    G.SetTotalRows(20);
    G.SetDefaultRowHeight(30);
    G.SetMouseSelect(msMove);
    G.SetActiveRowColor(clInfoBk);
    G.Scroll().SetStyle(scAlways);
    G.SetShowFooter(true);
    G.SetDetailRowShow(dsServerOneOpen);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpBoth);
    ctl.SetPager(cpPrevNextFirstLast);
    ctl.SetPagerType(cptLink);

    TQorAdvWebGridColumns& cols = G.Columns();
    // Columns are numbered from 0 for Car to 4 for Cyl while the constructor runs. The node column
    // inserted in IWAppFormCreate later moves each one up by one.
    TQorAdvWebGridColumn* c = cols.AddDefault();
    c->SetTitle("Car");
    c->SetEditor(edCombo);
    // These five makes are also the keys of the presets in the ComboChange script below, so the
    // two lists have to be changed together.
    for (const char* make : {"Audi", "BMW", "Ford", "Mercedes", "Volkswagen"}) c->ComboItems().Add(make);
    c->SetColumnType(ctNoWrap);
    c->SetWidth(160);
    c->SetDetailTemplate("H");
    c->SetDetailSpan(9);
    c = cols.AddDefault();
    c->SetTitle("Type");
    c->SetButtonText("123");
    c->SetWidth(96);
    c = cols.AddDefault();
    c->SetTitle("CC");
    c->SetWidth(96);
    c = cols.AddDefault();
    c->SetTitle("Quant.");
    c->SetColumnType(ctDynEdit);
    c->SetFooterType(ftDynSum);
    c->SetWidth(96);
    c = cols.AddDefault();
    c->SetTitle("Cyl");
    c->SetWidth(96);
    DisableColumnHeaderClicks(G);

    TIWGridClientEvents& ev = G.ClientEvents();
    // The script looks the element up first, so on a page without a "DebugOut" element a cell
    // click writes nothing and raises no script error.
    ev.CellClick().Add("var dbg = document.getElementById(\"DebugOut\");");
    ev.CellClick().Add("if (dbg) dbg.value = \"click on \" + c + \":\" + r;");
    // The model and type of each make, preset when the make is chosen.
    ev.ComboChange().Add("var presets = {\"Audi\": [\"A4 Avant\", \"Estate\"], \"BMW\": [\"320d\", \"Saloon\"],");
    ev.ComboChange().Add("  \"Ford\": [\"Focus\", \"Hatchback\"], \"Mercedes\": [\"C 200\", \"Saloon\"],");
    ev.ComboChange().Add("  \"Volkswagen\": [\"Golf\", \"Hatchback\"]};");
    // Without a control p is null, and for a make that has no preset it is undefined. The test on
    // the next script line then leaves the row's other edits as they are.
    ev.ComboChange().Add("var p = ctrl ? presets[ctrl.value] : null;");
    ev.ComboChange().Add(
        "if (p) { SetEditValue(obj,2,GetEditRow(obj),p[0]); SetEditValue(obj,3,GetEditRow(obj),p[1]); }");

    // A is a reference to the grid's own pointer, so what the handler assigns goes straight back
    // to the caller.
    G.OnGetDetailGrid = [this](TQorCustomWebGrid& S, int R, TQorCustomWebGrid*& A) {
        QorAdvWebGrid1GetDetailGrid(S, R, A);
    };
    G.OnGetCellDetail = [this](TQorCustomWebGrid& S, int R, int C, std::string& V) {
        QorAdvWebGrid1GetCellDetail(S, R, C, V);
    };
    G.OnAfterGotoLink = [this](TQorCustomWebGrid& S, int R, int C) { QorAdvWebGrid1AfterGotoLink(S, R, C); };

    IWButton4 = CreateComponent<TIWButton>("IWButton4");
    IWButton4->SetBounds(484, 775, 100, 25);
    IWButton4->SetCaption("Detail 2");
    IWButton4->OnClick = [this](TIWControl& s) { IWButton4Click(s); };
    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(264, 805, 200, 110);
    IWListbox2 = CreateComponent<TIWListbox>("IWListbox2");
    IWListbox2->SetBounds(484, 805, 200, 110);
    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(264, 136, 400, 18);
    IWLabel2->SetCaption("(Use arrow up/down to select dynamic edits)");

    QorClientCode1 = CreateComponent<TQorClientCode>("QorClientCode1");
    QorClientCode1->SetBounds(900, 110, 29, 29);
    QorClientCode1->SetCodeType(ctCSS);
    QorClientCode1->Code().Add(".gridcell {");
    QorClientCode1->Code().Add("  color: #ff0000;");
    QorClientCode1->Code().Add("  font-family: Verdana;");
    QorClientCode1->Code().Add("  font-size: 10pt;");
    QorClientCode1->Code().Add("}");

    // The detail grids show inside rows; on the page itself each keeps only
    // its state field and client object, which the edits made in the detail
    // rows (quantities, check boxes, paging) are posted through.
    QorAdvDetailWebGrid1 = CreateComponent<TQorAdvDetailWebGrid>("QorAdvDetailWebGrid1");
    // The name repeats the one given to CreateComponent, because SetUpDetailGrid sets it again.
    SetUpDetailGrid(*QorAdvDetailWebGrid1, "QorAdvDetailWebGrid1", false);
    QorAdvDetailWebGrid1->SetBounds(860, 110, 16, 16);
    QorAdvDetailWebGrid2 = CreateComponent<TQorAdvDetailWebGrid>("QorAdvDetailWebGrid2");
    SetUpDetailGrid(*QorAdvDetailWebGrid2, "QorAdvDetailWebGrid2", true);
    QorAdvDetailWebGrid2->SetBounds(880, 110, 16, 16);
    G.SetDetailGrid(QorAdvDetailWebGrid1);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// Runs after the constructor, when all components exist. The order inside matters: the data and
// the widths are handled while Car is still column 0, and only then is the node column put before
// it.
void TformGridsInGrid::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    TQorAdvWebGrid& G = *QorAdvWebGrid1;

    LoadFromCSV(G, DemoAppPath() + kCarsFileName);
    // Replaces the widths from the constructor with 72 for every column the grid has after the
    // load; the first column then gets its 160 back.
    for (int i = 0; i < G.Columns().Count(); ++i) G.Columns().Items(i)->SetWidth(72);
    G.Columns().Items(0)->SetWidth(160);
    // The grid and its column collection are each told about the new column, both at index 0. The
    // second call returns the column that is set up as the node.
    G.InsertColumns(0, 1);
    TQorAdvWebGridColumn* node = G.Columns().Insert(0);
    node->SetColumnType(ctNode);
    node->SetWidth(40);
    // The constructor turned header clicks off before this column existed, so it needs its own
    // call.
    node->SetColumnHeaderClick(false);
    // Row 0 starts open, and QorAdvWebGrid1GetDetailGrid gives it the first detail grid.
    G.SetDetailState(0, true);

    FillDetailGrid(
        *QorAdvDetailWebGrid1,
        {{"Audi", "A6"}, {"BMW", "530i"}, {"Ford", "Mondeo"}, {"Mercedes", "E 220"}, {"Volkswagen", "Passat"}});
    FillDetailGrid(*QorAdvDetailWebGrid2, {{"Ford", "Fiesta"}, {"Volkswagen", "Polo"}, {"BMW", "318i"}});
}

void TformGridsInGrid::QorAdvWebGrid1GetDetailGrid(TQorCustomWebGrid&, int RowIndex, TQorCustomWebGrid*& AGrid) {
    // RowIndex counts from the top of the shown page, and the offset turns it into a row of the
    // whole grid. With an offset of 9, RowIndex 0 becomes row 9 and gets no detail grid, although
    // it is the first row on screen. Widening before the addition keeps the sum from overflowing
    // an int.
    const int64_t row = int64_t{RowIndex} + QorAdvWebGrid1->RowOffset();
    if (row == 0)
        AGrid = QorAdvDetailWebGrid1;
    else if (row == 1)
        AGrid = QorAdvDetailWebGrid2;
    else
        AGrid = nullptr;
}

void TformGridsInGrid::QorAdvWebGrid1GetCellDetail(TQorCustomWebGrid&, int RowIndex, int, std::string& AValue) {
    // Uses the same whole-grid row number, counted from zero, so the first row's text ends in "row
    // 0".
    AValue = "This is the detail for row " + std::to_string(int64_t{RowIndex} + QorAdvWebGrid1->RowOffset());
}

// Puts the grid into edit mode once a link has moved to another row, just as the Edit button does.
void TformGridsInGrid::QorAdvWebGrid1AfterGotoLink(TQorCustomWebGrid&, int, int) { QorAdvWebGrid1->Edit(); }

void TformGridsInGrid::IWButton1Click(TIWControl&) { QorAdvWebGrid1->Edit(); }
void TformGridsInGrid::IWButton2Click(TIWControl&) { QorAdvWebGrid1->Post(); }

// Clears the list first, so repeated clicks do not pile up entries. Each entry joins the make and
// the text of the quantity edit: "Audi" with 4 typed in gives "Audi:4".
void TformGridsInGrid::ListDetail(TQorAdvDetailWebGrid& D, TIWListbox& List) {
    List.Items().Clear();
    for (int i = 0; i < D.TotalRows(); ++i) List.Items().Add(D.Cells(1, i) + ":" + D.GetDynEditText(3, i));
}

void TformGridsInGrid::IWButton3Click(TIWControl&) { ListDetail(*QorAdvDetailWebGrid1, *IWListbox1); }
void TformGridsInGrid::IWButton4Click(TIWControl&) { ListDetail(*QorAdvDetailWebGrid2, *IWListbox2); }

// The name must equal the page class in the menu's entry, since the menu finds the page by that
// text. With another spelling the item would open nothing.
void GridsInGridInitialization() { RegisterDemoPage("TformGridsInGrid", TIWAppFormClass::Of<TformGridsInGrid>()); }

}  // namespace qor
