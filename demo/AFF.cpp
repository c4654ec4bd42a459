/*
 * Builds a demo page on which a form filler tied to three edits offers preset records, and shows
 * the same records as an HTML list. The constructor creates and places the controls and gives the
 * filler its presets and drop-down look. The create handler, hooked up as the constructor's last
 * step, then lines up the frames and turns the filler's own presets into the list, so the records
 * are written down only once.
 */
#include "demo/AFF.h"

#include "platform/web/IWEscape.h"

namespace qor {

TformAFF::TformAFF() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // Made top to bottom: the page order is the tab order.
    IWEdit1 = CreateComponent<TIWEdit>("IWEdit1");
    IWEdit1->SetBounds(340, 210, 200, 21);
    IWEdit2 = CreateComponent<TIWEdit>("IWEdit2");
    IWEdit2->SetBounds(340, 240, 200, 21);
    IWEdit3 = CreateComponent<TIWEdit>("IWEdit3");
    IWEdit3->SetBounds(340, 270, 200, 21);

    // Captures only the form; the captions share one left edge and size, and each of the first
    // three sits two pixels below the top of its edit, as 212 against 210.
    const auto label = [this](const char* name, int top, const char* caption) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(264, top, 70, 17);
        l->SetCaption(caption);
        return l;
    };
    IWLabel1 = label("IWLabel1", 212, "Company:");
    IWLabel2 = label("IWLabel2", 242, "Name:");
    IWLabel3 = label("IWLabel3", 272, "Year:");
    IWLabel4 = label("IWLabel4", 300, "");

    IWLabel7 = CreateComponent<TIWLabel>("IWLabel7");
    IWLabel7->SetBounds(264, 110, 300, 24);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    IWLabel7->SetCaption("QVO AutoFormFill");

    QorHTMLLabel1 = CreateComponent<TQorHTMLLabel>("QorHTMLLabel1");
    QorHTMLLabel1->SetBounds(264, 150, 480, 40);
    QorHTMLLabel1->SetHTMLText(
        "Start typing in one the TextBoxes and values from the Presets matching the text will appear in a "
        "dropdown.");
    QorHTMLLabel2 = CreateComponent<TQorHTMLLabel>("QorHTMLLabel2");
    QorHTMLLabel2->SetBounds(280, 345, 420, 180);
    QorHTMLLabel3 = CreateComponent<TQorHTMLLabel>("QorHTMLLabel3");
    QorHTMLLabel3->SetBounds(264, 320, 200, 20);
    QorHTMLLabel3->SetHTMLText("<b>Presets:</b>");

    aff1 = CreateComponent<TQorAutoFormFill>("aff1");
    aff1->SetBounds(560, 210, 100, 21);
    // The edits go in as company, name, year, the order of the fields between the semicolons of a
    // preset; keep the two orders in step.
    for (TIWEdit* edit : {IWEdit1, IWEdit2, IWEdit3}) aff1->FormControls().Add()->SetControl(edit);
    aff1->SetPersistMode(pmServer);
    aff1->SetPresetSort(true);
    aff1->SetPresetValues(TStringList{
        "Northbyte;Casement 1.0;1985",
        "#Northbyte;Casement 3.1;1992",
        "#Northbyte;Casement 95;1995",
        "#Northbyte;Casement XP;2001",
        "#Orchard;Meadow OS 7;1997",
        "#Orchard;Meadow OS 9;1999",
        "#Orchard;Meadow OS X;2001",
        "#Orchard;Meadow OS Leopard;2007",
    });
    TIWAFFDropDown& dd = aff1->DropDown();
    dd.SetBackColor(RGB(0xF5, 0xF5, 0xF5));
    dd.SetBackColorTo(RGB(0xE9, 0xEE, 0xEE));
    dd.SetGradientDirection(gdVertical);
    dd.SetBorder(false);
    dd.SetForeColor(RGB(0x41, 0x69, 0xE1));
    dd.SetFormat("%1, %2 (%3)");
    dd.HighLightStyle().SetBold(true);
    dd.HighLightStyle().SetForeColor(RGB(0xFF, 0xA5, 0x00));
    dd.HighLightStyle().SetBackColor(clBlack);
    dd.SetHoverColor(RGB(0x77, 0x88, 0x99));
    dd.SetHoverForeColor(clWhite);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// The first record has no leading "#" because the first item is already open: "a;1#b;2" gives
// "<li>a, 1</li><li>b, 2</li>". Empty input gives one empty item.
std::string PresetListHTML(const TStringList& PresetValues) {
    std::string out = "<li>";
    const std::string text = PresetValues.Text();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ';')
            out += ", ";
        else if (c == '#')
            out += "</li><li>";
        else {
            // Takes the longest stretch without a separator, so that it is escaped in one call
            // while the tags added above stay markup.
            std::size_t run = i;
            while (run < text.size() && text[run] != ';' && text[run] != '#') ++run;
            AppendHTMLText(out, std::string_view(text).substr(i, run - i));
            // The loop's own ++i then lands on the separator. The run holds at least one
            // character, so i never moves back.
            i = run - 1;
        }
    }
    out += "</li>";
    return out;
}

void TformAFF::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    QorHTMLLabel2->SetHTMLText(PresetListHTML(aff1->PresetValues()));
}

void AFFInitialization() { RegisterDemoPage("TformAFF", TIWAppFormClass::Of<TformAFF>()); }

}  // namespace qor
