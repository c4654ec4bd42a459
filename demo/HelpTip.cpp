/*
 * Lays out three help links, each under a heading that describes its look, and gives them all the
 * same help table. The links differ in filter, colours and transparency, all set once in the
 * constructor. Nothing is handled on the server afterwards except aligning the shared frames in
 * OnCreate.
 */
#include "demo/HelpTip.h"

namespace qor {

using namespace helptip;

namespace {

// The adjacent literals join into one string, so each control receives the whole table as a single
// line of help. A change here shows in all three tips.
constexpr const char* kHelpTable =
    "<table width=\"400\" cellpadding=\"4\"><tr><td><b>QVO Web Components</b></td></tr>"
    "<tr><td>A library of controls for web applications written on the server: grids with "
    "spreadsheet export, menus, calendars, panels, dialogs and drawn gauges.</td></tr>"
    "<tr><td>Every control renders its own markup, style and script and talks to the server by "
    "submits or callbacks.</td></tr>"
    "<tr><td><i>Click anywhere else, or press Escape, to close this tip.</i></td></tr></table>";

}  // namespace

TformHelpTip::TformHelpTip() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // Passes this page along to AddDemoLabel and returns the new label, so a caller can adjust it
    // further, as the title does with its font size.
    auto label = [this](const char* name, const char* caption, int left, int top, int width, bool bold) {
        return AddDemoLabel(*this, name, caption, left, top, width, bold);
    };
    IWLabel7 = label("IWLabel7", "QVO HelpTip", 264, 110, 300, true);
    IWLabel7->Font().SetSize(14);
    IWLabel2 = label("IWLabel2", "Default look, no properties changed", 264, 160, 400, true);
    IWLabel1 = label("IWLabel1", "Customized Look: Transparency and HelpTip background color", 264, 250, 500, true);
    IWLabel3 = label("IWLabel3", "Customized Look: Gradient for HelpTip, HoverColor, LinkColor", 264, 340, 500, true);

    HelpTip1 = CreateComponent<TQorHelpTip>("HelpTip1");
    HelpTip1->SetBounds(264, 190, 250, 25);
    HelpTip1->LinesText().Add("QVO Components For the Web");
    HelpTip1->LinesHelp().Add(kHelpTable);
    HelpTip1->SetBackgroundColor(clInfoBk);
    HelpTip1->SetFilter(fiShadow);
    // Colour numbers hold blue, green and red from the high byte to the low one, so 0x0000FF is
    // red and 0x008000 further down is green.
    HelpTip1->SetHoverColor(0x0000FF);
    HelpTip1->SetLinkColor(clBlack);
    HelpTip1->SetTransparency(100);

    // The label ends at 264 + 160 = 424 and the link starts at 430 on the same line, so the two
    // read as one sentence.
    IWLabel4 = label("IWLabel4", "This is an example of a", 264, 280, 160, false);
    QorHelpTip1 = CreateComponent<TQorHelpTip>("QorHelpTip1");
    QorHelpTip1->SetBounds(430, 280, 150, 25);
    QorHelpTip1->LinesHelp().Add(kHelpTable);
    QorHelpTip1->SetFilter(fiTransparency);
    QorHelpTip1->SetTransparency(75);
    QorHelpTip1->SetLinkColor(0x008000);
    QorHelpTip1->SetHoverColor(0x0000FF);

    IWImage1 = CreateComponent<TIWImageFile>("IWImage1");
    IWImage1->SetBounds(264, 370, 80, 24);
    IWImage1->SetFilename("sample.png");
    IWImage1->SetAltText("Sample picture");

    QorHelpTip2 = CreateComponent<TQorHelpTip>("QorHelpTip2");
    QorHelpTip2->SetBounds(360, 372, 200, 25);
    QorHelpTip2->LinesText().Add("<font face=\"Verdana\" size=\"2\" color=\"Silver\"> Help</font> Tip ");
    QorHelpTip2->LinesHelp().Add(kHelpTable);
    QorHelpTip2->SetBackgroundColor(0x00A5FF);  // orange
    // The gradient runs from the orange above to this yellow, from one end of the tip to the other
    // in the vertical direction.
    QorHelpTip2->SetBackgroundColorTo(clYellow);
    QorHelpTip2->SetGradientDirection(helptip::gdVertical);
    QorHelpTip2->SetFilter(fiGradient);
    QorHelpTip2->SetTransparency(75);
    QorHelpTip2->SetHoverColor(0x0000FF);
    QorHelpTip2->SetLinkColor(clBlack);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformHelpTip::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// The menu finds this page by the registered text, so it must stay equal to the name in the menu's
// table.
void HelpTipInitialization() { RegisterDemoPage("TformHelpTip", TIWAppFormClass::Of<TformHelpTip>()); }

}  // namespace qor
