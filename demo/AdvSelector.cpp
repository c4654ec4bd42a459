/*
 * Builds a page where picks change a sample label through script in the browser, with no server
 * handler for a pick. The constructor creates the controls and gives the selectors a one-line
 * script that reads the picked value from `val` and writes it to the label's style or markup. Some
 * selectors get their items in the constructor, the others in the create handler that OnCreate
 * calls later. Where an item carries a value, it is CSS or HTML text that has to fit its
 * selector's script. The scripts find the label as LABEL1, so that id and the component's name
 * have to change together.
 */
#include "demo/AdvSelector.h"

#include <string>

namespace qor {
namespace {

using namespace selector;

constexpr TColor kAliceBlue = RGB(0xF0, 0xF8, 0xFF);
constexpr TColor kGold = RGB(0xFF, 0xD7, 0x00);
constexpr TColor kYellow = RGB(0xFF, 0xFF, 0x00);
constexpr TColor kDeepSkyBlue = RGB(0x00, 0xBF, 0xFF);
constexpr TColor kNavy = RGB(0x00, 0x00, 0x80);

// The back, hot and down pairs hold one colour twice, while the caption pair runs from deep sky
// blue to navy. Later code sets sizes and texts on the same drop-down and leaves these colours
// alone.
void StyleLook(TQorAdvSelector& s) {
    s.SetBackColor(kAliceBlue);
    s.SetBackColorTo(kAliceBlue);
    s.SetHotColor(kGold);
    s.SetHotColorTo(kGold);
    s.SetDownColor(kYellow);
    s.SetDownColorTo(kYellow);
    TAdvSelectorDropDown& d = s.DropDown();
    d.CaptionColor = kDeepSkyBlue;
    d.CaptionColorTo = kNavy;
    d.CaptionForeColor = clWhite;
}

void Script(TQorAdvSelector& s, const std::string& line) { s.SetClientEvent(TStringList{line}); }

// Text and value are separate because they can differ: the size item "3 (12 pt)" carries the value
// "12". Hint and glyph may be left out and are then set to empty strings. The returned reference
// is to the item in the selector's own list, so AddColours can go on to set its colour and size.
TAdvSelectorItem& AddItem(TQorAdvSelector& s, TQorItemType type, const std::string& text, const std::string& value,
                          const std::string& hint = {}, const std::string& glyph = {}) {
    TAdvSelectorItem& item = *s.Items().Add();
    item.SetItemType(type);
    item.SetText(text);
    item.SetValue(value);
    item.SetHint(hint);
    item.Glyph().SetFileName(glyph);
    return item;
}

// The colour grid: "Automatic" across the top, then 40 colours.
void AddColours(TQorAdvSelector& s) {
    TAdvSelectorItem& automatic = AddItem(s, itColor, "Automatic", "");
    automatic.SetColor(clBlack);
    automatic.SetSize(isFull);
    static constexpr TColor kColours[] = {
        0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333, 0x000080, 0x0066FF,
        0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080, 0x0000FF, 0x0099FF, 0x00CC99, 0x669933,
        0xCCCC33, 0xFF6633, 0x800080, 0x999999, 0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00,
        0x663399, 0xC0C0C0, 0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
    };
    // The table is written as 0xRRGGBB, the reverse of the byte order RGB produces. 0x003399
    // splits into red 0x00, green 0x33 and blue 0x99, which RGB packs as 0x993300; passing c
    // straight on would swap red and blue.
    for (TColor c : kColours) {
        TAdvSelectorItem& item = *s.Items().Add();
        item.SetItemType(itColor);
        item.SetColor(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    }
    s.DropDown().Columns = 8;
    s.DropDown().ItemWidth = 20;
    s.DropDown().ItemHeight = 20;
    s.DropDown().GlyphWidth = 12;
    s.DropDown().GlyphHeight = 12;
    s.DropDown().GlyphMarginX = 2;
    s.DropDown().GlyphMarginY = 2;
    s.SetShowSelectedColor(true);
}

}  // namespace

TformAdvSelector::TformAdvSelector() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    IWLabel7 = CreateComponent<TIWLabel>("IWLabel7");
    IWLabel7->SetBounds(264, 110, 300, 24);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    IWLabel7->SetCaption("QVO AdvSelector");

    const auto selectorAt = [this](const char* name, int left, int width) {
        TQorAdvSelector* s = CreateComponent<TQorAdvSelector>(name);
        s->SetBounds(left, 150, width, 24);
        StyleLook(*s);
        return s;
    };
    QorAdvSelector1 = selectorAt("QorAdvSelector1", 264, 130);
    for (const char* font : {"Arial", "Comic Sans MS", "Courier New", "Tahoma", "Times New Roman", "Verdana"})
        AddItem(*QorAdvSelector1, itFont, font, font);
    // Webdings is a symbol font in which its own name cannot be read; this is the one font item
    // with a picture.
    AddItem(*QorAdvSelector1, itFont, "Webdings", "Webdings", "", "\\files\\font.gif");
    QorAdvSelector1->DropDown().ItemWidth = 150;
    QorAdvSelector1->DropDown().ItemHeight = 24;
    QorAdvSelector1->DropDown().GlyphWidth = 13;
    QorAdvSelector1->DropDown().GlyphHeight = 13;
    QorAdvSelector1->DropDown().CaptionText = "Font";
    QorAdvSelector1->SetText("Font");
    QorAdvSelector1->SetShowSelectedText(true);
    Script(*QorAdvSelector1, "document.getElementById(\"LABEL1\").style.fontFamily = val;");

    QorAdvSelector2 = selectorAt("QorAdvSelector2", 400, 80);
    QorAdvSelector2->SetText("Size");
    QorAdvSelector2->DropDown().CaptionText = "Size";
    QorAdvSelector2->DropDown().ItemWidth = 100;
    QorAdvSelector2->DropDown().ItemHeight = 22;
    QorAdvSelector2->SetShowSelectedText(true);
    // The value is a bare number and the unit is added here: "12" becomes "12pt". The items are
    // added in IWAppFormCreate.
    Script(*QorAdvSelector2, "document.getElementById(\"LABEL1\").style.fontSize = val + \"pt\";");

    QorAdvSelector3 = selectorAt("QorAdvSelector3", 486, 60);
    QorAdvSelector3->DropDown().CaptionText = "Text Alignment";
    QorAdvSelector3->DropDown().ItemWidth = 130;
    QorAdvSelector3->DropDown().ItemHeight = 25;
    QorAdvSelector3->DropDown().GlyphWidth = 16;
    QorAdvSelector3->DropDown().GlyphHeight = 16;
    QorAdvSelector3->SetShowSelectedItem(true);
    QorAdvSelector3->Glyph().SetFileName("\\files\\align_left16_d.gif");
    Script(*QorAdvSelector3, "document.getElementById(\"LABEL1\").style.textAlign = val;");

    QorAdvSelector4 = selectorAt("QorAdvSelector4", 552, 60);
    AddColours(*QorAdvSelector4);
    QorAdvSelector4->DropDown().CaptionText = "Font color";
    QorAdvSelector4->Glyph().SetFileName("\\files\\doc_fonts_16_h.gif");
    Script(*QorAdvSelector4, "document.getElementById(\"LABEL1\").style.color = val;");

    QorAdvSelector5 = selectorAt("QorAdvSelector5", 618, 60);
    AddColours(*QorAdvSelector5);
    QorAdvSelector5->DropDown().CaptionText = "Background color";
    // The background shorthand also resets the background image, so picking a colour here removes
    // a picture set by QorAdvSelector7. The other way round the colour stays, because that script
    // writes backgroundImage alone.
    Script(*QorAdvSelector5, "document.getElementById(\"LABEL1\").style.background = val;");

    QorAdvSelector6 = selectorAt("QorAdvSelector6", 684, 70);
    QorAdvSelector6->SetText("Border");
    QorAdvSelector6->DropDown().CaptionText = "Border";
    QorAdvSelector6->DropDown().ItemWidth = 110;
    QorAdvSelector6->DropDown().ItemHeight = 20;
    QorAdvSelector6->DropDown().GlyphWidth = 90;
    QorAdvSelector6->DropDown().GlyphHeight = 3;
    // The value is the line style in the middle of a CSS border: "dotted" gives "3px dotted
    // black", and "none" gives "3px none black", which draws no border.
    Script(*QorAdvSelector6, "document.getElementById(\"LABEL1\").style.border = \"3px \" + val + \" black\";");

    QorAdvSelector7 = selectorAt("QorAdvSelector7", 760, 110);
    QorAdvSelector7->SetText("Background");
    QorAdvSelector7->Glyph().SetFileName("\\files\\image_16_h.gif");
    QorAdvSelector7->DropDown().CaptionText = "Background";
    QorAdvSelector7->DropDown().Columns = 2;
    QorAdvSelector7->DropDown().ItemWidth = 70;
    QorAdvSelector7->DropDown().ItemHeight = 75;
    QorAdvSelector7->DropDown().GlyphWidth = 45;
    QorAdvSelector7->DropDown().GlyphHeight = 45;
    QorAdvSelector7->DropDown().GlyphPosition = gpAboveText;
    Script(*QorAdvSelector7, "document.getElementById(\"LABEL1\").style.backgroundImage = \"url(\" + val + \")\";");

    QorAdvSelector8 = selectorAt("QorAdvSelector8", 264, 190);
    // The helper places selectors in the row at top 150, so these bounds move this one to the
    // second row and set its final width of 80.
    QorAdvSelector8->SetBounds(264, 190, 80, 24);
    QorAdvSelector8->SetText("Symbol");
    QorAdvSelector8->DropDown().CaptionText = "Symbol";
    QorAdvSelector8->DropDown().Columns = 4;
    QorAdvSelector8->DropDown().ItemWidth = 21;
    QorAdvSelector8->DropDown().ItemHeight = 23;
    QorAdvSelector8->DropDown().GlyphMarginX = 1;
    QorAdvSelector8->DropDown().GlyphMarginY = 1;
    for (const char* symbol :
         {"&#8364;", "&#163;", "&#36;",  "&#165;", "&#169;",  "&#174;", "&#8482;", "&#189;", "&#188;", "&#190;",
          "&#171;",  "&#187;", "&#177;", "&#216;", "&#8240;", "&#247;", "&#161;",  "&#191;", "&#178;", "&#179;"})
        AddItem(*QorAdvSelector8, itCustom, symbol, symbol);
    // This appends instead of replacing, so repeated picks add up. Writing through innerHTML makes
    // the browser turn the value into a character: "&#8364;" becomes the euro sign, where plain
    // text would show the code itself.
    Script(*QorAdvSelector8, "document.getElementById(\"LABEL1\").innerHTML += \" \" + val;");

    // Makes a button whose click flips one style property in the browser. For B, an empty
    // fontWeight becomes "bold"; the next click finds "bold" and clears it. The script reads the
    // label's inline style, so bold coming from a style sheet would not be noticed.
    const auto toggle = [this](const char* name, int left, const char* caption, const char* property, const char* on) {
        TIWButton* b = CreateComponent<TIWButton>(name);
        b->SetBounds(left, 190, 30, 24);
        b->SetCaption(caption);
        b->SetColor(kAliceBlue);
        const std::string style = std::string("document.getElementById(\"LABEL1\").style.") + property;
        b->ScriptEvents().HookEvent("onClick", style + " = (" + style + " == \"" + on + "\") ? \"\" : \"" + on + "\";");
        return b;
    };
    QorAdvToolButton1 = toggle("QorAdvToolButton1", 360, "B", "fontWeight", "bold");
    QorAdvToolButton2 = toggle("QorAdvToolButton2", 394, "I", "fontStyle", "italic");
    QorAdvToolButton3 = toggle("QorAdvToolButton3", 428, "U", "textDecoration", "underline");

    Label1 = CreateComponent<TIWLabel>("Label1");
    Label1->SetBounds(264, 240, 560, 120);
    std::string caption;
    for (int i = 0; i < 4; ++i) caption += "This is a sample text. ";
    // Drops the space after the last repeat. pop_back needs a string that is not empty, so the
    // loop has to run at least once.
    caption.pop_back();
    Label1->SetCaption(caption);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;
    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// Uses the selectors and frame pointers set by the constructor. It adds to the lists without
// clearing them, so a second run would show the items twice.
void TformAdvSelector::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    const char* sizes[] = {"8", "10", "12", "14", "18", "24", "36"};
    // The count 7 is the length of sizes and has to follow it. For i = 2 the text is "3 (12 pt)"
    // and the value "12".
    for (int i = 0; i < 7; ++i)
        AddItem(*QorAdvSelector2, itCustom, std::to_string(i + 1) + " (" + sizes[i] + " pt)", sizes[i]);
    const struct {
        const char *text, *value, *glyph;
    } aligns[] = {{"Align Left", "left", "\\files\\align_left16_d.gif"},
                  {"Align Center", "center", "\\files\\align_centre16_d.gif"},
                  {"Align Right", "right", "\\files\\align_right16_d.gif"},
                  {"Justify", "justify", "\\files\\align_justify16_d.gif"}};
    for (const auto& a : aligns) AddItem(*QorAdvSelector3, itCustom, a.text, a.value, a.text, a.glyph);
    AddItem(*QorAdvSelector6, itCustom, "None", "none", "None");
    const char* borders[] = {"Dotted", "Dashed", "Solid", "Double"};
    const char* borderValues[] = {"dotted", "dashed", "solid", "double"};
    // These items have a picture instead of a text. The value serves twice, as CSS line style and
    // as file name: "dashed" leads to \files\dashed.gif, so a new style needs a picture of that
    // name. The hints in borders run parallel to borderValues.
    for (int i = 0; i < 4; ++i)
        AddItem(*QorAdvSelector6, itCustom, "", borderValues[i], borders[i],
                std::string("\\files\\") + borderValues[i] + ".gif");
    const struct {
        const char *text, *hint, *picture;
    } textures[] = {{"Ice", "Ice Scales", "\\files\\ice_scales.jpg"},
                    {"Frost", "Intense Frost", "\\files\\intense_frost.jpg"},
                    {"Grate", "Grate Shadows", "\\files\\grate_shadows.jpg"},
                    {"Bumps", "Blue Bumps", "\\files\\bluebump_prison.jpg"},
                    {"Bubble", "Bubble Dropper", "\\files\\bubble_dropper.jpg"},
                    {"Harms", "Harms 32", "\\files\\harms32.jpg"}};
    for (const auto& t : textures) AddItem(*QorAdvSelector7, itImage, t.text, "", t.hint, t.picture);
}

void TformAdvSelector::IWAppFormRender(TIWAppForm&) {}

void AdvSelectorInitialization() { RegisterDemoPage("TformAdvSelector", TIWAppFormClass::Of<TformAdvSelector>()); }

}  // namespace qor
