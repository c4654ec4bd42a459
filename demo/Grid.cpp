/*
 * Sets up a paged grid of editable cells and eight buttons that act on it from the server. The
 * constructor fixes the column order, and the client scripts, the value check and the click
 * handlers all address cells by those column numbers, so a moved column means changing each of
 * them. Button handlers change the grid's active row, cells, edit state or row count, while the
 * list box shows selected rows and image clicks. Rows count from zero throughout.
 */
#include "demo/Grid.h"

#include "demo/GridDemo.h"

namespace qor {

namespace {

// Sample people and sites of "Set cells": first name, last name, web page.
struct TPerson {
    const char* First;
    const char* Last;
    const char* Site;
};
constexpr TPerson kPeople[] = {
    {"Anna", "Lindqvist", "http://www.example.com/anna"},
    {"Bruno", "Castellani", "http://www.example.org/bruno"},
    {"Chiara", "Novak", "http://www.example.net/chiara"},
    {"Dmitri", "Okafor", "http://www.example.com/dmitri"},
};
// The grid row for each entry of kPeople, matched by position, so both arrays need the same
// length. The last person goes to row 19, the last row of the fourth page at five rows a page,
// which shows that cells off the current page can be set too.
constexpr int kPeopleRows[] = {0, 1, 2, 19};

}  // namespace

TformGrid::TformGrid() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    QorAdvWebGrid1 = CreateComponent<TQorAdvWebGrid>("QorAdvWebGrid1");
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    // Room for the open detail row (at most one) above the buttons.
    G.SetBounds(264, 144, 640, 450);
    ApplyDemoGridSettings(G);
    // 30 rows at 5 a page make 6 pages. Five rows of 40 and one open detail row of 100 take 300 of
    // the grid's height of 450, which leaves 150 for the controller, titles and footer.
    G.SetRowCount(5);
    G.SetTotalRows(30);
    G.SetDefaultRowHeight(40);
    G.SetAutoEdit(true);
    G.SetMouseSelect(msClient);
    G.SetActiveRowColor(clInfoBk);
    G.SetSelectColor(clRed);
    G.SetShowFooter(true);
    G.SetDetailRowShow(dsOneOpen);
    G.SetDetailRowHeight(100);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpTop);
    ctl.SetPager(cpPageList);
    ctl.SetPagerType(cptButton);
    ctl.SetMaxPages(5);
    ctl.SetIndicatorType(itPageNr);
    ctl.SetIndicatorFormat("%d of %d");
    ctl.SetTextPrev("Prev");
    ctl.SetTextNext("Next");
    ctl.SetTextFirst("First");
    ctl.SetTextLast("Last");
    ctl.SetCaption(
        "<a href=\"http://www.example.com/\" target=\"_blank\"><B>Web</B> <FONT color=\"#FF0000\"><B><I>grid</I></B>"
        "</FONT> demo</a>");
    LoadDemoPicture(G.CheckTruePicture(), TDemoPicture::CheckOn);
    LoadDemoPicture(G.CheckFalsePicture(), TDemoPicture::CheckOff);

    TQorAdvWebGridColumns& cols = G.Columns();
    // The order of the AddDefault calls gives the column numbers used elsewhere: 0 node, 1 row
    // indicator, 2 row number link, 3 data button, 4 first name, 5 last name, 6 web page, 7 check
    // box.
    TQorAdvWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctNode);
    c->SetWidth(30);
    c->SetDetailTemplate("&nbsp;");
    c = cols.AddDefault();
    c->SetColumnType(ctRowIndicator);
    c->SetWidth(40);
    c->SetSubTitle("<P align=\"center\">Browse</P>");
    c->SetDetailTemplate("Hello world");
    // Starting at column 1, a span of 7 covers columns 1 to 7, the rest of the eight columns
    // beside the node column.
    c->SetDetailSpan(7);
    c = cols.AddDefault();
    c->SetColumnType(ctLinkRowNumber);
    c->SetWidth(40);
    c = cols.AddDefault();
    c->SetColumnType(ctDataButton);
    c->SetWidth(40);
    c = cols.AddDefault();
    c->SetEditor(edEdit);
    c->SetTitle("<P align=\"center\">Personal details</P>");
    c->SetSubTitle("<P align=\"center\">First name</P>");
    c = cols.AddDefault();
    c->SetEditor(edEdit);
    c->SetSubTitle("<P align=\"center\">Last name</P>");
    c = cols.AddDefault();
    c->SetColumnType(ctURL);
    c->SetEditor(edEdit);
    c->SetWidth(228);
    c->SetTitle("<P align=\"center\"><FONT color=\"#FF0000\">Web </FONT><I>pages</I></P>");
    c = cols.AddDefault();
    c->SetColumnType(ctImageCheckBox);
    c->SetWidth(40);
    c->SetButtonText("?");
    // IWButton2Click writes these same two texts into column 7; a changed spelling has to be
    // changed there as well.
    c->SetCheckTrue("true");
    c->SetCheckFalse("false");
    // Needs the columns in place, because it loops over those that exist at the time of the call.
    DisableColumnHeaderClicks(G);

    // Client scripts: obj is the grid's client object, c and r the cell.
    TIWGridClientEvents& ev = G.ClientEvents();
    ev.ButtonClick().Add(
        "if (IsEditing(obj)) alert(\"editing on row:\" + GetEditRow(obj)); else alert(\"not editing\");");
    ev.ButtonClick().Add("window.status = \"button clicked\" + r;");
    // The calls take the column first, then the row: columns 4 and 5 of row 2, which read Chiara
    // and Novak once "Set cells" has been clicked.
    ev.ButtonClick().Add("alert(\"cell value = \" + GetCellValue(obj,4,2) + \" \" + GetCellValue(obj,5,2));");
    ev.ButtonClick().Add("SetEditValue(obj,4,GetEditRow(obj),\"Maria\");");
    ev.ButtonClick().Add("SetEditValue(obj,5,GetEditRow(obj),\"Rossi\");");
    // These four lines form one script block, so they must stay together and in order. The test of
    // ctrl comes before ctrl.value, so a missing control does not raise a script error.
    ev.EditDone().Add("if (c == 4 && ctrl && ctrl.value == \"\") {");
    ev.EditDone().Add("  alert(\"no empty value allowed\");");
    ev.EditDone().Add("  ctrl.focus();");
    ev.EditDone().Add("}");
    // The script above runs only in the browser; this repeats the rule on the server for the same
    // column. It takes the grid's OnPostValidate, so a handler assigned there later would replace
    // the check.
    RefuseEmptyValue(G, 4);
    ev.CellClick().Add("// a click on a cell");

    G.OnGetCellDetail = [this](TQorCustomWebGrid& S, int R, int C, std::string& V) {
        QorAdvWebGrid1GetCellDetail(S, R, C, V);
    };
    G.OnImageClick = [this](TQorCustomWebGrid& S, int R, int C) { QorAdvWebGrid1ImageClick(S, R, C); };

    const char* captions[] = {"Set row", "Set cells", "Edit", "Post", "Cancel", "Add row", "Del row", "Show cells"};
    // Captions, fields and handlers are matched by position. The array holds the addresses of the
    // member pointers, so that the loop can store each new button in its own field.
    TIWButton** buttons[] = {&IWButton1, &IWButton2, &IWButton3, &IWButton4,
                             &IWButton5, &IWButton6, &IWButton7, &IWButton8};
    void (TformGrid::*handlers[])(TIWControl&) = {
        &TformGrid::IWButton1Click, &TformGrid::IWButton2Click, &TformGrid::IWButton3Click, &TformGrid::IWButton4Click,
        &TformGrid::IWButton5Click, &TformGrid::IWButton6Click, &TformGrid::IWButton7Click, &TformGrid::IWButton8Click};
    for (int i = 0; i < 8; ++i) {
        TIWButton* b = CreateComponent<TIWButton>("IWButton" + std::to_string(i + 1));
        b->SetBounds(264 + i * 80, 604, 75, 25);
        b->SetCaption(captions[i]);
        // The handler is copied into the lambda because the handlers array is gone when the
        // constructor returns.
        b->OnClick = [this, h = handlers[i]](TIWControl& s) { (this->*h)(s); };
        *buttons[i] = b;
    }

    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(264, 664, 200, 120);
    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 642, 240, 18);
    IWLabel1->SetCaption("List of first names in grid :");

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(264, 110, 400, 24);
    IWLabel2->Font().SetSize(14);
    IWLabel2->Font().SetBold(true);
    IWLabel2->SetCaption("QVO Web TQorAdvWebGrid");

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformGrid::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
}

// Row 15 is the first row of the fourth page at five rows a page.
void TformGrid::IWButton1Click(TIWControl&) { QorAdvWebGrid1->SetActiveRow(15); }

void TformGrid::IWButton2Click(TIWControl&) {
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    for (int i = 0; i < 4; ++i) {
        G.SetCells(4, kPeopleRows[i], kPeople[i].First);
        G.SetCells(5, kPeopleRows[i], kPeople[i].Last);
        G.SetCells(6, kPeopleRows[i], kPeople[i].Site);
    }
    // Just the first three rows get a check box value here; row 19 keeps what it had in column 7.
    G.SetCells(7, 0, "false");
    G.SetCells(7, 1, "true");
    G.SetCells(7, 2, "false");
}

void TformGrid::IWButton3Click(TIWControl&) { QorAdvWebGrid1->Edit(); }
void TformGrid::IWButton4Click(TIWControl&) { QorAdvWebGrid1->Post(); }
void TformGrid::IWButton5Click(TIWControl&) { QorAdvWebGrid1->Cancel(); }

void TformGrid::IWButton6Click(TIWControl&) { QorAdvWebGrid1->SetTotalRows(QorAdvWebGrid1->TotalRows() + 1); }

void TformGrid::IWButton7Click(TIWControl&) {
    // An empty grid has no row to drop.
    if (QorAdvWebGrid1->TotalRows() > 0) QorAdvWebGrid1->SetTotalRows(QorAdvWebGrid1->TotalRows() - 1);
}

void TformGrid::IWButton8Click(TIWControl&) {
    IWListbox1->Items().Clear();
    // i is the number shown, counted from 1, and i - 1 is the grid's row: with rows 0 and 2
    // selected the list reads 1 and 3.
    for (int i = 1; i <= QorAdvWebGrid1->TotalRows(); ++i)
        if (QorAdvWebGrid1->GetRowSelect(i - 1)) IWListbox1->Items().Add(std::to_string(i));
}

void TformGrid::QorAdvWebGrid1ImageClick(TQorCustomWebGrid&, int RowIndex, int ColumnIndex) {
    // Adds to whatever the list holds, so clicks pile up until "Show cells" clears it. A click in
    // row 2 on the check box column gives 2:7.
    IWListbox1->Items().Add(std::to_string(RowIndex) + ":" + std::to_string(ColumnIndex));
}

// Supplies detail text for columns 0 and 1 alone; for other columns AValue stays as the grid
// passed it. The row number in the text counts from zero.
void TformGrid::QorAdvWebGrid1GetCellDetail(TQorCustomWebGrid&, int RowIndex, int ColumnIndex, std::string& AValue) {
    if (ColumnIndex == 0)
        AValue = "*";
    else if (ColumnIndex == 1)
        AValue = "This is row " + std::to_string(RowIndex) + "<BR>and another row";
}

void GridInitialization() { RegisterDemoPage("TformGrid", TIWAppFormClass::Of<TformGrid>()); }

}  // namespace qor
