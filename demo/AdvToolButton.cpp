/*
 * Builds a demo page in two stages. The constructor creates the controls, sets their places and
 * colours and hooks up the handlers; IWAppFormCreate, hooked to OnCreate, then aligns the two
 * frames and generates the combo box rows from the small table of makes below. After that the page
 * reacts to events: a server click writes a fixed text into the label beside its button, and a
 * pick in the combo box copies the picked row into another label. The two alert buttons carry
 * their script with them and get no server handler here.
 */
#include "demo/AdvToolButton.h"

#include <array>
#include <string>

namespace qor {

namespace {

// One make and what its rows are computed from. kMakes needs as many entries as its declared size:
// an entry left out would be zero-filled, and building a std::string from its null Name is
// undefined.
struct TMake {
    const char* Name;
    std::array<const char*, 3> Models;
    // The price of the make's first row; the later rows are priced upwards from it.
    int BasePrice;
};
// Twenty makes in alphabetical order, three models each.
constexpr std::array<TMake, 20> kMakes{{
    {"Alfa Romeo", {"Giulia", "Stelvio", "Tonale"}, 389000},
    {"Audi", {"A3", "A4", "Q5"}, 412000},
    {"BMW", {"118i", "320i", "X3"}, 398000},
    {"Citroen", {"C3", "C4", "C5"}, 189000},
    {"Dacia", {"Sandero", "Duster", "Jogger"}, 129000},
    {"Fiat", {"Panda", "Tipo", "500"}, 139000},
    {"Ford", {"Fiesta", "Focus", "Kuga"}, 199000},
    {"Honda", {"Jazz", "Civic", "CR-V"}, 239000},
    {"Hyundai", {"i20", "i30", "Tucson"}, 189000},
    {"Kia", {"Rio", "Ceed", "Sportage"}, 179000},
    {"Mazda", {"Mazda2", "Mazda3", "CX-5"}, 209000},
    {"Mercedes", {"A 180", "C 200", "GLC"}, 449000},
    {"Nissan", {"Micra", "Qashqai", "X-Trail"}, 199000},
    {"Opel", {"Corsa", "Astra", "Mokka"}, 179000},
    {"Peugeot", {"208", "308", "3008"}, 199000},
    {"Renault", {"Clio", "Megane", "Captur"}, 179000},
    {"Seat", {"Ibiza", "Leon", "Ateca"}, 189000},
    {"Skoda", {"Fabia", "Octavia", "Kodiaq"}, 199000},
    {"Toyota", {"Yaris", "Corolla", "RAV4"}, 219000},
    {"Volkswagen", {"Polo", "Golf", "Tiguan"}, 229000},
}};
// Has to stay as long as Models, because the row loop takes both indexes modulo 3.
constexpr std::array<const char*, 3> kEngines{"1.4", "1.6", "2.0"};
// The first thirteen makes have six rows, the other seven five: 113 rows.
constexpr int kRowsOfFirstMakes = 6;
// Counts by position in kMakes, so Alfa Romeo to Nissan get six rows and Opel to Volkswagen five.
// Moving an entry across that border changes its number of rows.
constexpr int kFirstMakes = 13;

// The height follows the font: size 14 gives a label 24 high, size 9 one of 19. The unnamed
// namespace keeps this function apart from the AddLabel in AsyncNav.cpp, which takes other
// parameters.
TIWLabel* AddLabel(TIWAppForm& form, const char* name, const char* caption, int left, int top, int width, int size,
                   bool bold) {
    TIWLabel* label = form.CreateComponent<TIWLabel>(name);
    label->SetBounds(left, top, width, size + 10);
    label->Font().SetSize(size);
    label->Font().SetBold(bold);
    label->SetCaption(caption);
    return label;
}

// Gives the four buttons one size and leaves colours and events to the caller. The picture is
// found by resource name, not by file path.
TQorAdvToolButton* AddButton(TIWAppForm& form, const char* name, const char* text, int left, int top,
                             const char* glyphResource) {
    TQorAdvToolButton* b = form.CreateComponent<TQorAdvToolButton>(name);
    b->SetBounds(left, top, 120, 30);
    b->SetText(text);
    b->Glyph().LoadFromResourceName(glyphResource);
    return b;
}

}  // namespace

TformToolButton::TformToolButton() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    // The frames are kept in members because IWAppFormCreate needs them again to align them.
    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    IWLabel7 = AddLabel(*this, "IWLabel7", "QVO AdvToolButton", 264, 110, 400, 14, true);
    IWLabel1 = AddLabel(*this, "IWLabel1", "QVO MultiColumnComboBox", 264, 330, 400, 14, true);

    QorAdvToolButton1 = AddButton(*this, "QorAdvToolButton1", "Server Call", 264, 150, "MENUICON3");
    QorAdvToolButton1->SetBackColor(RGB(0xE6, 0xF5, 0xE0));
    QorAdvToolButton1->SetBackColorTo(RGB(0x8F, 0xC9, 0x7A));
    QorAdvToolButton1->SetBorderColor(RGB(0x5E, 0x9A, 0x4B));
    QorAdvToolButton1->SetHotColor(RGB(0xFF, 0xF4, 0xC2));
    QorAdvToolButton1->SetHotColorTo(RGB(0xF2, 0xC0, 0x4E));
    QorAdvToolButton1->SetHotBorderColor(RGB(0xC0, 0x8A, 0x1E));
    QorAdvToolButton1->SetDownColor(RGB(0xF2, 0xA0, 0x3D));
    QorAdvToolButton1->SetDownBorderColor(RGB(0xA0, 0x60, 0x10));
    // The lambda holds a bare pointer to the form, so the form must stay alive and at its address
    // as long as the button can fire.
    QorAdvToolButton1->OnClick = [this](TIWControl& s) { QorAdvToolButton1Click(s); };

    QorAdvToolButton2 = AddButton(*this, "QorAdvToolButton2", "Server Call", 264, 195, "MENUICON0");
    QorAdvToolButton2->SetBackColor(RGB(0xE8, 0xF0, 0xFF));
    QorAdvToolButton2->SetBackColorTo(RGB(0x7C, 0xA4, 0xE0));
    QorAdvToolButton2->SetBorderColor(RGB(0x4A, 0x6E, 0xA8));
    QorAdvToolButton2->SetHotColor(clWhite);
    QorAdvToolButton2->SetHotColorTo(RGB(0xB8, 0xD0, 0xF5));
    QorAdvToolButton2->SetHotBorderColor(RGB(0x2A, 0x4E, 0x88));
    QorAdvToolButton2->SetDownColor(RGB(0x5A, 0x82, 0xC8));
    QorAdvToolButton2->SetDownColorTo(RGB(0x3A, 0x62, 0xA8));
    QorAdvToolButton2->SetBackColorGradientDirection(gdHorizontal);
    QorAdvToolButton2->OnClick = [this](TIWControl& s) { QorAdvToolButton2Click(s); };

    QorAdvToolButton3 = AddButton(*this, "QorAdvToolButton3", "Alert", 264, 240, "MENUICON2");
    QorAdvToolButton3->ClientEvent().Add("alert(\"go to external page!\");");
    // The statements run in the order added, and alert blocks, so the browser leaves the page only
    // once the message is closed. The address goes between the quotes unescaped and so must hold
    // no double quote or backslash.
    QorAdvToolButton3->ClientEvent().Add("window.location.href = \"" + std::string(kToolButtonExternalURL) + "\";");

    QorAdvToolButton4 = AddButton(*this, "QorAdvToolButton4", "Alert", 400, 240, "MENUICON5");
    QorAdvToolButton4->ClientEvent().Add("alert(\"Hello World\");");

    IWLabel2 = AddLabel(*this, "IWLabel2", "Server calls write the labels; the alerts run in the browser.", 264, 280,
                        500, 9, false);
    // The buttons end at 264 + 120 = 384, so the answer labels start 16 pixels further right, each
    // 7 pixels below the top of its button.
    IWLabel3 = AddLabel(*this, "IWLabel3", "text", 400, 157, 200, 10, false);
    IWLabel4 = AddLabel(*this, "IWLabel4", "text", 400, 202, 200, 10, false);

    QorMultiColumnComboBox1 = CreateComponent<TQorMultiColumnComboBox>("QorMultiColumnComboBox1");
    TQorMultiColumnComboBox& C = *QorMultiColumnComboBox1;
    C.SetBounds(264, 365, 250, 24);
    // Has to match the number of parts IWAppFormCreate joins with semicolons for each row.
    C.SetColCount(3);
    C.ColumnTitles().SetVisible(false);
    C.SetPopUpWidth(250);
    C.SetPopUpHeight(200);
    C.SetPopUpColor(clMoneyGreen);
    C.SetPopUpColorTo(clCream);
    C.SetPopUpColorGradientDirection(gdVertical);
    C.SetSelectionColor(clNavy);
    C.SetSelectionTextColor(clWhite);
    C.SetNoMatchingItems("No matching items found");
    C.OnChange = [this](TIWControl& s, int index) { QorMultiColumnComboBox1Change(s, index); };

    IWLabel5 = AddLabel(*this, "IWLabel5", "selected item", 540, 367, 300, 10, false);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// Nothing is cleared before the rows are added, so this expects an empty combo box; a second call
// would add the 113 rows again.
void TformToolButton::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    for (std::size_t k = 0; k < kMakes.size(); ++k) {
        const TMake& make = kMakes[k];
        const int rows = static_cast<int>(k) < kFirstMakes ? kRowsOfFirstMakes : kRowsOfFirstMakes - 1;
        for (int r = 0; r < rows; ++r) {
            // Adding r / 3 shifts the engine by one on the second pass through the models, so no
            // pair of model and engine repeats within a make. For Alfa Romeo, row 0 is "Giulia
            // 1.4" and row 3 takes engine (1 + 3) % 3 = 1, "Giulia 1.6"; with r % 3 alone it would
            // be "Giulia 1.4" again.
            const std::string model = std::string(make.Models[static_cast<std::size_t>(r % 3)]) + " " +
                                      kEngines[static_cast<std::size_t>((r / 3 + r) % 3)];
            // Each row costs 23500 more than the one before: Alfa Romeo starts at 389000 and its
            // row 3 comes to 389000 + 70500 = 459500.
            const int price = make.BasePrice + r * 23500;
            QorMultiColumnComboBox1->AddRow(std::string(make.Name) + ";" + model + ";" + std::to_string(price));
        }
    }
}

void TformToolButton::QorAdvToolButton1Click(TIWControl&) { IWLabel3->SetCaption("Hello World"); }

void TformToolButton::QorAdvToolButton2Click(TIWControl&) { IWLabel4->SetCaption("Hello World 2"); }

// Index is a position in the combo box's Items(), not in kMakes. The label gets the text of the
// whole row, not of one column.
void TformToolButton::QorMultiColumnComboBox1Change(TIWControl&, int Index) {
    IWLabel5->SetCaption(QorMultiColumnComboBox1->Items()[Index]->RowData().Text());
}

// Registers the form class under its own name; the string is written by hand, so renaming the
// class does not change it.
void AdvToolButtonInitialization() { RegisterDemoPage("TformToolButton", TIWAppFormClass::Of<TformToolButton>()); }

}  // namespace qor
