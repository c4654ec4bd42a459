/*
 * Sets up a grid that is driven from two sides: script in the browser and buttons handled on the
 * server. The constructor creates five buttons from parallel tables, adds the columns and then
 * adds script lines that address those columns by number. "Set cells" writes contacts straight
 * into the grid, and the other four buttons each pass one call on to it. Column numbers are shared
 * by the script, the empty-value check and the cell writes, so they must be changed together.
 */
#include "demo/Gridevents.h"

#include <string>

#include "demo/GridDemo.h"

namespace qor {

namespace {

struct TContact {
    const char* First;
    const char* Last;
    const char* Company;
};
constexpr TContact kContacts[] = {
    {"Elena", "Marsh", "Harbour Lights Ltd"}, {"Farid", "Haddad", "Northwind Ferries"},
    {"Greta", "Olsen", "Blue Fjord Foods"},   {"Hugo", "Lemaire", "Atelier Lemaire"},
    {"Ines", "Duarte", "Porto Textiles"},     {"Jonas", "Weber", "Weber & Sohn"},
};
// Target row for the contact at the same position, so kContacts must have at least as many
// entries. The sixth contact, "Jonas", goes to row 19, the last row of the second page at ten rows
// a page.
constexpr int kContactRows[] = {0, 1, 2, 3, 4, 19};

}  // namespace

TformGridevents::TformGridevents() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 110, 500, 22);
    IWLabel1->Font().SetSize(12);
    IWLabel1->Font().SetBold(true);
    IWLabel1->SetCaption("Client side event handler from button click in grid");
    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(264, 134, 400, 18);
    IWLabel2->SetCaption("(See ClientEvents.ButtonClick property)");

    const char* captions[] = {"Set cells", "Set row", "Edit", "Post", "Cancel"};
    // Captions, fields and handlers are matched by position. The fields are listed by address so
    // that the loop can store each new button in its member.
    TIWButton** buttons[] = {&IWButton1, &IWButton2, &IWButton3, &IWButton4, &IWButton5};
    void (TformGridevents::*handlers[])(TIWControl&) = {
        &TformGridevents::IWButton1Click, &TformGridevents::IWButton2Click, &TformGridevents::IWButton3Click,
        &TformGridevents::IWButton4Click, &TformGridevents::IWButton5Click};
    for (int i = 0; i < 5; ++i) {
        TIWButton* b = CreateComponent<TIWButton>("IWButton" + std::to_string(i + 1));
        // A step of 80 with a width of 75 leaves gaps of 5: the buttons start at 264, 344, 424,
        // 504 and 584.
        b->SetBounds(264 + i * 80, 640, 75, 25);
        b->SetCaption(captions[i]);
        // The handler pointer is copied into the lambda because the handlers array is gone once
        // the constructor returns.
        b->OnClick = [this, h = handlers[i]](TIWControl& s) { (this->*h)(s); };
        *buttons[i] = b;
    }

    QorAdvWebGrid1 = CreateComponent<TQorAdvWebGrid>("QorAdvWebGrid1");
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    G.SetBounds(264, 160, 620, 460);
    ApplyDemoGridSettings(G);
    G.SetRowCount(10);
    G.SetTotalRows(30);
    G.SetDefaultRowHeight(26);
    G.SetAutoEdit(true);
    G.SetMouseSelect(msClient);
    G.SetDetailRowShow(dsOneOpen);
    G.SetDetailRowHeight(100);
    TQorAdvWebGridController& ctl = G.Controller();
    ctl.SetPosition(cpTop);
    ctl.SetPager(cpPageList);
    ctl.SetPagerType(cptButton);
    ctl.SetMaxPages(5);
    ctl.SetIndicatorType(itPageNr);
    ctl.SetIndicatorFormat("%d of %d");
    ctl.SetCaption(
        "<a href=\"http://www.example.com/\" target=\"_blank\"><B>Web</B> <FONT color=\"#FF0000\"><B><I>grid</I></B>"
        "</FONT> demo</a>");

    TQorAdvWebGridColumns& cols = G.Columns();
    TQorAdvWebGridColumn* c = cols.AddDefault();
    c->SetColumnType(ctRowIndicator);
    c->SetWidth(40);
    c->SetDetailTemplate("Hello world");
    // Seven is the number of columns added here, so the detail text spans the full grid.
    c->SetDetailSpan(7);
    c = cols.AddDefault();
    c->SetColumnType(ctLinkRowNumber);
    c->SetWidth(40);
    c = cols.AddDefault();
    c->SetColumnType(ctDataButton);
    c->SetWidth(40);
    for (const char* title : {"First name", "Last name", "Company"}) {
        c = cols.AddDefault();
        c->SetTitle(title);
        c->SetEditor(edEdit);
    }
    // After the loop c still points to the last column it added, "Company", so only that one gets
    // this width.
    c->SetWidth(228);
    c = cols.AddDefault();
    c->SetColumnType(ctButton);
    c->SetButtonText("Preset");
    c->SetWidth(80);
    DisableColumnHeaderClicks(G);

    TIWGridClientEvents& ev = G.ClientEvents();
    // The script finds the grid by a name made from the component's name in capitals plus "Obj";
    // renaming the component breaks it.
    ev.ButtonClick().Add("var g = QORADVWEBGRID1Obj;");
    // Leaves the script before GetEditRow, as there is no edited row to fill outside edit mode.
    ev.ButtonClick().Add("if (!IsEditing(g)) { alert(\"Cannot preset values : not in editing mode\"); return; }");
    ev.ButtonClick().Add("var er = GetEditRow(g);");
    // Columns 3, 4 and 5 are the first name, last name and company, after the indicator, the row
    // number link and the data button.
    ev.ButtonClick().Add("SetEditValue(g,3,er,\"Karin\");");
    ev.ButtonClick().Add("SetEditValue(g,4,er,\"Lund\");");
    ev.ButtonClick().Add("SetEditValue(g,5,er,\"Lund Maritime\");");
    // Column 4, the last name, is the same column that RefuseEmptyValue checks on the server
    // below. The test for ctrl avoids reading a value when no control was passed.
    ev.EditDone().Add("if (c == 4 && ctrl && ctrl.value == \"\") {");
    ev.EditDone().Add("  alert(\"no empty value allowed\");");
    ev.EditDone().Add("  ctrl.focus();");
    ev.EditDone().Add("}");
    RefuseEmptyValue(G, 4);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformGridevents::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
}

// Writes the cells directly, so the grid need not be in edit mode, and a second click writes the
// same values again.
void TformGridevents::IWButton1Click(TIWControl&) {
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    for (size_t i = 0; i < std::size(kContactRows); ++i) {
        G.SetCells(3, kContactRows[i], kContacts[i].First);
        G.SetCells(4, kContactRows[i], kContacts[i].Last);
        G.SetCells(5, kContactRows[i], kContacts[i].Company);
    }
}

// Rows count from 0 over the whole grid, so 15 is the sixth row of the second page.
void TformGridevents::IWButton2Click(TIWControl&) { QorAdvWebGrid1->SetActiveRow(15); }
void TformGridevents::IWButton3Click(TIWControl&) { QorAdvWebGrid1->Edit(); }
void TformGridevents::IWButton4Click(TIWControl&) { QorAdvWebGrid1->Post(); }
void TformGridevents::IWButton5Click(TIWControl&) { QorAdvWebGrid1->Cancel(); }

void GrideventsInitialization() { RegisterDemoPage("TformGridevents", TIWAppFormClass::Of<TformGridevents>()); }

}  // namespace qor
