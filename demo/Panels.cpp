/*
 * Places a scroll panel, a ticker and a smart panel on one page and fills them from two constant
 * text lists. After construction the only interaction handled here is the check box, whose state
 * is copied to the scroll panel on each click. The check box and the scroll panel are set
 * separately in the constructor, so their starting values have to agree.
 */
#include "demo/Panels.h"

namespace qor {

namespace {

// Shared by the scroll panel and the smart panel, so an edit shows up in both. The lines carry
// HTML markup, which means that a literal angle bracket or ampersand has to be written as an
// entity. Like the ticker's list, this object is built during static initialization, so a page
// must not be constructed from another file's static initializer, where the lists might not exist
// yet.
const TStringList kLibraryLines{
    "<b>QVO Web Components</b>",
    "Controls for web applications written on the server.",
    "The <b>grid</b> edits, sorts, groups and exports to spreadsheets.",
    "<b>Menus</b>: static, drop-down and pop-up, by submit or callback.",
    "<b>Calendars</b> and date pickers in many looks.",
    "<b>Message dialogs</b> with input fields and custom buttons.",
    "<b>Help tips</b> with rich text beside any link.",
    "A <b>calculating label</b> that sums up other controls.",
    "<b>Scroll</b>, <b>ticker</b> and <b>smart</b> panels.",
    "<b>Continuous-scroll lists</b> that load while you read.",
    "<b>Gauges</b>, LED labels and time lines drawn on the server.",
    "Every control works with callbacks, without reloading the page.",
};

// Each short enough for the ticker's one line.
const TStringList kTickerLines{
    "QVO Web Components: controls for web applications", "New: continuous-scroll lists that load as you read",
    "Grids export straight to spreadsheet files",        "Help tips, smart panels and tickers need no reload",
    "Gauges and LED labels are drawn on the server",
};

}  // namespace

TformPanels::TformPanels() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    // Gives the three labels their common height and bold face. It returns the pointer so that the
    // constructor can store it in a field and adjust it further, as it does with the title's font
    // size.
    auto label = [this](const char* name, const char* caption, int left, int top, int width) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(left, top, width, 21);
        l->SetCaption(caption);
        l->Font().SetBold(true);
        return l;
    };
    IWLabel3 = label("IWLabel3", "QVO Web dynamic panel components", 264, 110, 400);
    IWLabel3->Font().SetSize(14);
    IWLabel2 = label("IWLabel2", "Scroll panel", 264, 150, 200);
    IWLabel1 = label("IWLabel1", "Ticker ", 520, 150, 200);

    QorScrollPanel1 = CreateComponent<TQorScrollPanel>("QorScrollPanel1");
    QorScrollPanel1->SetBounds(264, 175, 220, 200);
    // Matches the unchecked box created below. If one of the two starting values changes, the
    // other has to follow, or the box shows the wrong state until its first click.
    QorScrollPanel1->SetAutoScroll(false);
    QorScrollPanel1->SetSpeed(15);
    QorScrollPanel1->SetScrollButtonTextUp("Up");
    QorScrollPanel1->SetScrollButtonTextDown("Down");
    QorScrollPanel1->SetBorderSize(1);
    QorScrollPanel1->SetText(kLibraryLines);

    QorHTMLCheckBox1 = CreateComponent<TQorHTMLCheckBox>("QorHTMLCheckBox1");
    QorHTMLCheckBox1->SetBounds(264, 420, 420, 21);
    QorHTMLCheckBox1->SetHTMLText("Enable the <b>TQorScrollPanel</b> <b><font color=\"#ff0000\">autoscroll</font></b>");
    QorHTMLCheckBox1->SetChecked(false);
    QorHTMLCheckBox1->OnClick = [this](TIWControl& s) { QorHTMLCheckBox1Click(s); };

    QorTickerPanel1 = CreateComponent<TQorTickerPanel>("QorTickerPanel1");
    QorTickerPanel1->SetBounds(520, 175, 380, 25);
    QorTickerPanel1->SetLines(kTickerLines);
    QorTickerPanel1->SetRotateTime(1500);
    QorTickerPanel1->SetCaptionColor(clYellow);
    // Starts closed, in the same state as the smart panel, but here the button is hidden as well,
    // which leaves the rotating line as the visible part.
    QorTickerPanel1->SetState(stCollapsed);
    QorTickerPanel1->SetShowButton(false);

    QorSmartPanel1 = CreateComponent<TQorSmartPanel>("QorSmartPanel1");
    QorSmartPanel1->SetBounds(520, 240, 380, 25);
    // The same text as in the scroll panel. The bounds above are just 25 high, the size of the
    // closed panel, while the twelve lines belong to its opened part.
    QorSmartPanel1->SetLines(kLibraryLines);
    QorSmartPanel1->SetCaption("Details about QVO Web components");
    QorSmartPanel1->SetButtonWidth(50);
    QorSmartPanel1->SetState(stCollapsed);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    // The frames' pointers are stored in the fields just before this, and IWAppFormCreate depends
    // on them: it reads both fields when the event fires.
    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformPanels::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// Copies the box's current state instead of flipping the panel's own, so the two agree again after
// each click, whatever the panel was set to before.
void TformPanels::QorHTMLCheckBox1Click(TIWControl&) { QorScrollPanel1->SetAutoScroll(QorHTMLCheckBox1->Checked()); }

// The name is a hand-written copy of the class name, so renaming the class means changing the
// string as well.
void PanelsInitialization() { RegisterDemoPage("TformPanels", TIWAppFormClass::Of<TformPanels>()); }

}  // namespace qor
