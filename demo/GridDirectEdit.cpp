/*
 * Builds a web form around an eight-column grid, writes sample values into one row on request and
 * copies a chosen row into a list box. The constructor creates and wires the components, and the
 * create event then aligns the two frames. "Presets" writes through SetCells, and "Values" reads
 * back what the grid holds at that moment. The two button handlers share the grid and depend on
 * its column order, but either may run first.
 */
#include "demo/GridDirectEdit.h"

#include <string>

#include "demo/GridDemo.h"

namespace qor {

TformGridDirectEdit::TformGridDirectEdit() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    QorAdvWebGrid1 = CreateComponent<TQorAdvWebGrid>("QorAdvWebGrid1");
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    G.SetBounds(264, 170, 660, 300);
    ApplyDemoGridSettings(G);
    G.SetRowCount(5);
    G.SetTotalRows(10);
    G.SetDefaultRowHeight(40);
    G.SetMouseSelect(msEdit);
    G.SetSelectColor(clHighlight);
    G.SetShowFooter(false);
    G.Controller().SetPosition(cpNone);

    struct TColumnSpec {
        const char* Title;
        TQorColumnType Type;
        TQorColumnEditor Editor;
        int Width;
    };
    // The order here fixes the column numbers used further down: "Row" is column 0, "Combo" is 3
    // and "Spin" is 7. A new entry in the middle also means changing the combo option line and the
    // preset values.
    const TColumnSpec specs[] = {
        {"Row", ctRowNumber, edNone, 30},
        {"Edit", ctNormal, edEdit, 100},
        {"Numeric", ctNormal, edEditNumeric, 75},
        {"Combo", ctNormal, edCombo, 80},
        {"Datepicker", ctNormal, edDatePicker, 100},
        {"Scroll", ctScroll, edMemo, 100},
        {"PopUp", ctNormal, edPopupEdit, 100},
        {"Spin", ctNormal, edSpinEdit, 50},
    };
    for (const TColumnSpec& s : specs) {
        TQorAdvWebGridColumn* c = G.Columns().AddDefault();
        c->SetTitle(s.Title);
        c->SetColumnType(s.Type);
        c->SetEditor(s.Editor);
        c->SetWidth(s.Width);
    }
    G.Columns().Items(0)->SetAlignment(taCenter);
    for (const char* option : {"Option 1", "Option 2", "Option 3"}) G.Columns().Items(3)->ComboItems().Add(option);
    DisableColumnHeaderClicks(G);

    IWButton2 = CreateComponent<TIWButton>("IWButton2");
    IWButton2->SetBounds(264, 490, 90, 25);
    IWButton2->SetCaption("Presets");
    IWButton2->OnClick = [this](TIWControl& s) { IWButton2Click(s); };

    IWLabel1 = CreateComponent<TIWLabel>("IWLabel1");
    IWLabel1->SetBounds(264, 144, 200, 20);
    IWLabel1->SetCaption("Click cells to edit");

    IWComboBox1 = CreateComponent<TIWComboBox>("IWComboBox1");
    IWComboBox1->SetBounds(264, 530, 120, 22);
    // Item index and grid row are the same number, so "Row 1" is row 0. Only the first five of the
    // ten rows can be chosen.
    for (int i = 1; i <= 5; ++i) IWComboBox1->Items().Add("Row " + std::to_string(i));
    IWComboBox1->SetItemIndex(0);

    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(394, 528, 90, 25);
    IWButton1->SetCaption("Values");
    IWButton1->OnClick = [this](TIWControl& s) { IWButton1Click(s); };

    IWListbox1 = CreateComponent<TIWListbox>("IWListbox1");
    IWListbox1->SetBounds(264, 565, 360, 140);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel2 = CreateComponent<TIWLabel>("IWLabel2");
    IWLabel2->SetBounds(264, 110, 400, 24);
    IWLabel2->Font().SetSize(14);
    IWLabel2->Font().SetBold(true);
    IWLabel2->SetCaption("TQorAdvWebGrid Direct Edit demo");

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformGridDirectEdit::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    KeepReadingOrder(*this);
}

// SetCells takes the column first, then the row. The seven values go to columns 1 to 7 of row 0,
// hence values[c - 1]: "123" lands in column 2, "Numeric". Column 0 shows the row number and gets
// no text.
void TformGridDirectEdit::IWButton2Click(TIWControl&) {
    const char* values[] = {"text",
                            "123",
                            "Option 1",
                            "23/11/2004",
                            "a scroll field can hold long texts and adds a scrollbar if required",
                            "popup editor",
                            "0"};
    for (int c = 1; c <= 7; ++c) QorAdvWebGrid1->SetCells(c, 0, values[c - 1]);
}

// The list is cleared before the row is checked, so a refused row leaves it empty rather than
// showing the previous one. "Row 3" has index 2 and lists columns 1 to 7 of grid row 2.
void TformGridDirectEdit::IWButton1Click(TIWControl&) {
    TQorAdvWebGrid& G = *QorAdvWebGrid1;
    IWListbox1->Items().Clear();
    // The chosen row must be one the grid holds.
    const int row = IWComboBox1->ItemIndex();
    if (row < 0 || row >= G.TotalRows()) return;
    for (int c = 1; c < G.Columns().Count(); ++c) IWListbox1->Items().Add(G.Cells(c, row));
}

void GridDirectEditInitialization() {
    RegisterDemoPage("TformGridDirectEdit", TIWAppFormClass::Of<TformGridDirectEdit>());
}

}  // namespace qor
