/*
 * Shows ten cars in a grid that sorts on a header click and opens the price for editing. The
 * constructor sets up the columns and hooks the events, and the create event loads the cells in
 * array order. A header click stores the sort column and then sorts. A cell click and the "Edit"
 * button both make the price column active before they start editing. The handlers share the
 * grid's active row, active column and edit state.
 */
#include "demo/GridSort.h"

#include <string>

#include "demo/GridDemo.h"

namespace qor {

namespace {

// Index of "Price" in the order the constructor adds the columns; both ways into edit mode use it.
constexpr int kSortPriceColumn = 5;

struct TSortCar {
    const char* Make;
    const char* Model;
    int Power;
    const char* Date;
    int Price;
};
// The create event reads exactly ten entries and the grid is set to ten rows, so all three places
// must change together.
constexpr TSortCar kSortCars[] = {
    {"Peugeot", "406 Break", 110, "1/8/2000", 21500},
    {"Volvo", "V70", 140, "15/3/2001", 31200},
    {"Fiat", "Punto", 60, "3/11/1999", 9800},
    {"Renault", "Megane", 95, "22/6/2002", 17400},
    {"Opel", "Astra", 100, "9/1/2003", 18900},
    {"Skoda", "Octavia", 90, "30/9/2001", 16300},
    {"Citroen", "Xsara Picasso", 115, "12/12/2000", 20700},
    {"Volvo", "S40", 122, "5/5/1998", 14900},
    {"Fiat", "Stilo", 80, "27/2/2004", 15600},
    {"Peugeot", "206", 75, "18/10/2002", 12300},
};

}  // namespace

TformGridSort::TformGridSort() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    QorAdvWebGrid1 = CreateComponent<TQorAdvWebGrid>("QorAdvWebGrid1");
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    G.SetBounds(264, 144, 620, 400);
    ApplyDemoGridSettings(G);
    G.SetRowCount(10);
    G.SetTotalRows(10);
    G.SetAutoEdit(false);
    G.SetMouseSelect(msSingleCell);
    G.Bands().SetActive(true);
    G.SortSettings().SetShow(true);
    // No column has the index -1, so the grid starts without a sort column and keeps the array
    // order until a header is clicked.
    G.SortSettings().SetColumn(-1);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpTop);
    ctl.SetPager(cpPageList);
    ctl.SetPagerType(cptImage);
    ctl.SetMaxPages(10);
    ctl.SetIndicatorType(itNone);

    TQorAdvWebGridColumns& cols = G.Columns();
    TQorAdvWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctCheckbox);
    c->SetWidth(40);
    c->SetDetailTemplate("Test");
    c->SetDetailSpan(3);
    c = cols.AddDefault();
    c->SetTitle("Car");
    c->SetWidth(120);
    c->SetEditor(edCombo);
    for (const char* make : {"Citroen", "Fiat", "Opel", "Peugeot", "Renault", "Skoda", "Volvo"})
        c->ComboItems().Add(make);
    c = cols.AddDefault();
    c->SetTitle("Type");
    c->SetEditor(edMemo);
    c = cols.AddDefault();
    c->SetTitle("Pk");
    c->SetWidth(64);
    c->SetEditor(edEditNumeric);
    c = cols.AddDefault();
    c->SetTitle("Date");
    c->SetEditor(edDatePicker);
    c->SetTitleRowSpan(true);
    c->SetDetailTemplate("Detail");
    c->SetDetailSpan(2);
    // As plain text "1/8/2000" would come before "3/11/1999"; sorting as dates puts the 1999 car
    // first.
    c->SetSortFormat(sfDate);
    c = cols.AddDefault();
    c->SetTitle("Price");
    c->SetEditor(edEditNumeric);
    c->SetProgressColor(RGB(0xBD, 0xE6, 0xF9));
    // As plain text "12300" would come before "9800"; sorting by number puts 9800 first.
    c->SetSortFormat(sfNumeric);
    DisableColumnHeaderClicks(G);
    // Must follow DisableColumnHeaderClicks, which would otherwise switch these five off again.
    // Column 0, the check boxes, stays without header clicks.
    for (int i = 1; i <= 5; ++i) cols.Items(i)->SetColumnHeaderClick(true);

    G.OnCellClick = [this](TQorCustomWebGrid& S, int R, int C) { QorAdvWebGrid1CellClick(S, R, C); };
    G.OnColumnHeaderClick = [this](TQorCustomWebGrid& S, int C) { QorAdvWebGrid1ColumnHeaderClick(S, C); };

    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(264, 560, 90, 25);
    IWButton1->SetCaption("Edit");
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };
    IWButton2 = CreateComponent<TIWButton>("IWButton2");
    IWButton2->SetBounds(364, 560, 150, 25);
    IWButton2->SetCaption("Hide/unhide column");
    IWButton2->OnClick = [this](TIWControl& s) { IWButton2Click(s); };

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 300, 24);
    IWLabel1->Font().SetSize(14);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("QVO Grid Sorting");

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformGridSort::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    for (int r = 0; r < 10; ++r) {
        const TSortCar& car = kSortCars[r];
        G.SetCells(1, r, car.Make);
        G.SetCells(2, r, car.Model);
        G.SetCells(3, r, std::to_string(car.Power));
        G.SetCells(4, r, car.Date);
        G.SetCells(5, r, std::to_string(car.Price));
    }
}

// The grid's state decides what the click does, not the button's caption. Outside edit mode the
// active column is set first, so that editing starts on the price of the row already active.
void TformGridSort::IWButton1Click(TIWControl&) {
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    if (G.State() == gsEdit) {
        G.Post();
        IWButton1->SetCaption("Edit");
    } else {
        G.SetActiveColumn(kSortPriceColumn);
        G.Edit();
        IWButton1->SetCaption("Update");
    }
}

// The clicked column is checked but not used further: a click on any valid cell edits the price of
// that row.
void TformGridSort::QorAdvWebGrid1CellClick(TQorCustomWebGrid&, int RowIndex, int ColumnIndex) {
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    // Only a cell of a row the page shows.
    const int64_t row = int64_t{RowIndex} + G.RowOffset();
    if (RowIndex < 0 || ColumnIndex < 0 || ColumnIndex >= G.Columns().Count() || row >= G.TotalRows()) return;
    // A page size of 0 or less sets no limit here; the total row count still does.
    if (G.RowCount() > 0 && RowIndex >= G.RowCount()) return;
    G.SetActiveRow(static_cast<int>(row));
    G.SetActiveColumn(kSortPriceColumn);
    G.Edit();
}

// The column has to be stored before QSort is called, since QSort takes no argument. An index
// outside the columns leaves the current order alone.
void TformGridSort::QorAdvWebGrid1ColumnHeaderClick(TQorCustomWebGrid&, int ColumnIndex) {
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    if (ColumnIndex < 0 || ColumnIndex >= G.Columns().Count()) return;
    G.SortSettings().SetColumn(ColumnIndex);
    G.QSort();
}

// Hiding leaves "Car" in the collection as item 1, so the next click finds it again and the other
// column numbers hold.
void TformGridSort::IWButton2Click(TIWControl&) {
    TQorAdvWebGridColumn& car = *QorAdvWebGrid1->Columns().Items(1);
    car.SetVisible(!car.Visible());
}

void GridSortInitialization() { RegisterDemoPage("TformGridSort", TIWAppFormClass::Of<TformGridSort>()); }

}  // namespace qor
