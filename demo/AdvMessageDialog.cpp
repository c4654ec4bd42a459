/*
 * Builds a demo page around two message dialogs: the first is put together from the options chosen
 * on the page, the second shows four fixed colour looks. Option controls write straight into the
 * first dialog, but a length check on an edit borrows that same dialog for its warning and strips
 * those options. The show button therefore rebuilds content, notes and position from the controls
 * before each showing. A flag tells the dialog's button handler whether the click answers the
 * warning or the demonstrated dialog, and only the latter is reported in the result label.
 */
#include "demo/AdvMessageDialog.h"

#include "platform/rtl/DateUtils.h"
#include "platform/web/IWCompBase.h"

namespace qor {
namespace {

using namespace msgdlg;

// One look of the custom colour examples.
struct TDialogLook {
    // The four looks below are initialised by position, so a field added or moved here must be
    // added or moved in each of them. Many neighbours share the type TColor, and two swapped
    // colours would still compile.
    TColor FontColor;
    int FontSize;
    const char* FontName;
    TColor BorderColor;
    int BorderWidth;
    // From and To are the two ends of a gradient; equal values give a flat colour, as in the
    // social blue look.
    TColor CaptionFrom, CaptionTo, CaptionBorder, CaptionFontColor;
    const char* CaptionFontName;
    TColor BGFrom, BGTo;
    TQorGradientDirection BGDirection;
    TColor BarFrom, BarTo, BarBorder;
    TColor CloseColor;
    bool CloseShown;
    int Radius;
    bool Shadow;
    // 0 is the value the page's Overlay check box sets when it is cleared.
    int OverlayOpacity;
};

// Shared by the text, border, caption border, caption text and close button of the green look, so
// one change here recolours them together.
constexpr TColor kGreen = RGB(0x1A, 0x57, 0x12);
constexpr TColor kLightGreen = RGB(0xCF, 0xE6, 0x89);

// The only look with a horizontal background gradient and with an overlay opacity other than 0.
constexpr TDialogLook kGreenLook = {kGreen,
                                    12,
                                    "Helvetica",
                                    kGreen,
                                    2,
                                    kLightGreen,
                                    RGB(0x9E, 0xBE, 0x3F),
                                    kGreen,
                                    kGreen,
                                    "Helvetica",
                                    RGB(0xDC, 0xDC, 0xDC),
                                    RGB(0xF5, 0xF5, 0xF5),
                                    gdHorizontal,
                                    kLightGreen,
                                    kLightGreen,
                                    RGB(0x9E, 0xBE, 0x3F),
                                    kGreen,
                                    true,
                                    8,
                                    true,
                                    2};
// The close button is hidden here, so its white only fills the place in the positional list. The
// radius of 0 keeps the corners square.
constexpr TDialogLook kSocialBlueLook = {clBlack,
                                         10,
                                         "Tahoma",
                                         RGB(0x3B, 0x59, 0x98),
                                         1,
                                         RGB(0x6D, 0x84, 0xB4),
                                         RGB(0x6D, 0x84, 0xB4),
                                         RGB(0x6D, 0x84, 0xB4),
                                         clWhite,
                                         "Tahoma",
                                         clWhite,
                                         clWhite,
                                         gdVertical,
                                         RGB(0xF2, 0xF2, 0xF2),
                                         RGB(0xF2, 0xF2, 0xF2),
                                         RGB(0xCC, 0xCC, 0xCC),
                                         clWhite,
                                         false,
                                         0,
                                         true,
                                         0};
// Caption, caption border and dialog border are all black, which is why the caption text and the
// close button are white.
constexpr TDialogLook kSocialBlackLook = {
    clBlack, 10,          "Helvetica", clBlack, 5,          clBlack, clBlack, clBlack,
    clWhite, "Helvetica", clWhite,     clWhite, gdVertical, clWhite, clWhite, RGB(0xF2, 0xF2, 0xF2),
    clWhite, true,        5,           true,    0};
// The one look without a shadow. Its button bar runs from white to a pale blue, while the dialog
// background stays plain white.
constexpr TDialogLook kBlueLook = {RGB(0x99, 0x99, 0x99),
                                   12,
                                   "Helvetica",
                                   RGB(0x77, 0x98, 0xC4),
                                   2,
                                   RGB(0xBC, 0xD5, 0xF4),
                                   RGB(0x77, 0x98, 0xC4),
                                   RGB(0x99, 0x99, 0x99),
                                   clWhite,
                                   "Helvetica",
                                   clWhite,
                                   clWhite,
                                   gdVertical,
                                   clWhite,
                                   RGB(0xDD, 0xEA, 0xFB),
                                   clWhite,
                                   clWhite,
                                   false,
                                   8,
                                   false,
                                   0};

// Writes every field of the look, so that nothing of the look shown before remains on the shared
// dialog. A new field of the struct needs its setter call here too. Size and weight of the caption
// font and the whole button bar font are not part of a look and stay as SetUpDialog left them.
void ApplyLook(TQorAdvMessageDialog& d, const TDialogLook& l) {
    d.Font().SetColor(l.FontColor);
    d.Font().SetSize(l.FontSize);
    d.Font().SetFontName(l.FontName);
    d.SetBorderColor(l.BorderColor);
    d.SetBorderWidth(l.BorderWidth);
    d.SetCaptionBGColor(l.CaptionFrom);
    d.SetCaptionBGColorTo(l.CaptionTo);
    d.SetCaptionBorderColor(l.CaptionBorder);
    d.CaptionFont().SetColor(l.CaptionFontColor);
    d.CaptionFont().SetFontName(l.CaptionFontName);
    d.SetBGColor(l.BGFrom);
    d.SetBGColorTo(l.BGTo);
    d.SetBGGradientDirection(l.BGDirection);
    d.SetButtonBarBGColor(l.BarFrom);
    d.SetButtonBarBGColorTo(l.BarTo);
    d.SetButtonBarBorderColor(l.BarBorder);
    d.SetCloseButtonColor(l.CloseColor);
    d.SetShowCloseButton(l.CloseShown);
    d.SetRoundedBorderRadius(l.Radius);
    d.SetShowShadow(l.Shadow);
    d.SetOverlayOpacity(l.OverlayOpacity);
}

// The colour examples show the second dialog in a look of their own.
void ShowExample(TQorAdvMessageDialog& d, const TDialogLook& l) {
    // The look has to be on the dialog before it is shown. Show is used here because the callers
    // are submit handlers; the async handlers of the page call ShowAsync.
    ApplyLook(d, l);
    d.Show();
}

// What both dialogs of the page start with.
void SetUpDialog(TQorAdvMessageDialog& d) {
    // Caption and notes are placeholders: IWAppFormCreate replaces both captions and the second
    // dialog's notes, and the first dialog gets its notes just before each showing.
    d.SetCaption("Caption");
    d.SetNotes("Notes");
    d.SetCommonButtons({cbOK});
    d.CaptionFont().SetFontName("Helvetica");
    d.CaptionFont().SetSize(10);
    d.CaptionFont().SetBold(true);
    d.ButtonBarFont().SetFontName("Helvetica");
    d.ButtonBarFont().SetSize(10);
    d.SetCloseButtonHint("Close");
    // The Collapse texts offer to show the details and the Expand texts offer to hide them: each
    // pair is named after the state the details are in, not after what a click does.
    d.SetCollapseControlText("Show details");
    d.SetCollapseControlHint("Show details");
    d.SetExpandControlText("Hide details");
    d.SetExpandControlHint("Hide details");
}

// Markup, not plain text: the line breaks and links are meant to work inside the dialog. The links
// open in a new window, and "noopener" keeps the opened page from getting a handle on this one.
constexpr const char* kDialogNotes =
    "Do you like the new dialog control?<br>Read more about the "
    "<a href=\"https://www.example.com/components\" target=\"_blank\" rel=\"noopener\">component library</a><br>"
    "and the <a href=\"https://www.example.org/framework\" target=\"_blank\" rel=\"noopener\">web framework</a> "
    "it is made for.<br>";

}  // namespace

TformAdvMessageDialog::TformAdvMessageDialog() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    QorAdvMessageDialog1 = CreateComponent<TQorAdvMessageDialog>("QorAdvMessageDialog1");
    SetUpDialog(*QorAdvMessageDialog1);
    // The same white that cbCustomColorsClick puts back when custom colours are switched off.
    QorAdvMessageDialog1->SetBGColorTo(clWhite);
    // Passes all arguments on unchanged, with the last one by reference, so that the handler could
    // still set it.
    QorAdvMessageDialog1->OnAsyncButtonClick = [this](TIWControl& S, TStringList& P, int I, const std::string& In,
                                                      const std::string& Pw, bool C, bool& A) {
        QorAdvMessageDialog1AsyncButtonClick(S, P, I, In, Pw, C, A);
    };

    // Bold is set in either case, so a label made without the last argument is explicitly not
    // bold.
    auto label = [this](const char* name, const char* caption, int left, int top, int width, bool bold = false) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(left, top, width, 21);
        l->SetCaption(caption);
        l->Font().SetBold(bold);
        return l;
    };
    auto check = [this](const char* name, const char* caption, int top) {
        TIWCheckBox* c = CreateComponent<TIWCheckBox>(name);
        c->SetBounds(264, top, 160, 21);
        c->SetCaption(caption);
        return c;
    };
    // Turns a member function into an event handler. The inner lambda copies both the form pointer
    // and h, because h is a parameter that is gone once this call returns, while the handler is
    // called much later.
    auto asyncHandler = [this](void (TformAdvMessageDialog::*h)(TIWControl&, TStringList&)) {
        return [this, h](TIWControl& s, TStringList& p) { (this->*h)(s, p); };
    };
    // The same for events that take only the sender. Which of the two helpers fits depends on the
    // event: async events also pass a parameter list.
    auto submitHandler = [this](void (TformAdvMessageDialog::*h)(TIWControl&)) {
        return [this, h](TIWControl& s) { (this->*h)(s); };
    };

    // Created in the page's reading order, which the tab order follows: the
    // title, the options column, the input and position columns, the dialog
    // button, the validation edit and the colour examples.
    IWLabel7 = CreateComponent<TIWLabel>("IWLabel7");
    IWLabel7->SetBounds(264, 100, 400, 24);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);
    IWLabel7->SetCaption("QVO AdvMessageDialog");
    IWLabel6 = label("IWLabel6", "Configuration", 264, 130, 300, true);
    IWLabel5 = label("IWLabel5", "Options", 264, 155, 150, true);
    cbOverlay = check("cbOverlay", "Overlay", 180);
    // No handler is attached yet, so this only ticks the box and does not run cbOverlayClick.
    cbOverlay->SetChecked(true);
    cbCustomColors = check("cbCustomColors", "Custom Colors", 205);
    cbDetailText = check("cbDetailText", "Detail Text", 230);
    cbVerification = check("cbVerification", "Verification", 255);
    cbIncludeRegion = check("cbIncludeRegion", "Include Region", 280);
    cbYesNo = check("cbYesNo", "YesNo Buttons", 305);
    cbCustomButton = check("cbCustomButton", "Custom Button", 330);
    IWEdit1 = CreateComponent<TIWEdit>("IWEdit1");
    IWEdit1->SetBounds(430, 330, 120, 21);
    IWEdit1->SetText("Custom");

    // Holds the label, edit and date picker that can be shown inside the dialog. Its children are
    // placed relative to it: the picker starts at 62 and is 24 high, so it ends at 86, within the
    // region's height of 96.
    IWRegion1 = CreateComponent<TIWRegion>("IWRegion1");
    IWRegion1->SetBounds(264, 620, 240, 96);
    IWRegion1->SetVisible(false);
    IWLabel3 = CreateComponent<TIWLabel>("IWLabel3");
    IWLabel3->SetParent(IWRegion1);
    IWLabel3->SetBounds(8, 8, 200, 21);
    IWLabel3->SetCaption("My Region");
    IWLabel3->Font().SetBold(true);
    IWEdit2 = CreateComponent<TIWEdit>("IWEdit2");
    IWEdit2->SetParent(IWRegion1);
    IWEdit2->SetBounds(8, 34, 200, 21);
    IWEdit2->SetText("my region edit");

    IWLabel4 = label("IWLabel4", "Input", 470, 155, 150, true);
    rgInput = CreateComponent<TQorAdvRadioGroup>("rgInput");
    rgInput->SetLeft(470);
    rgInput->SetTop(180);
    rgInput->SetWidth(220);
    rgInput->SetColumns(2);
    rgInput->SetColumnBorderWidth(1);
    rgInput->SetColumnBorderColor(RGB(0xC9, 0xDE, 0xF9));
    rgInput->SetBorderColor(RGB(0x77, 0x98, 0xC4));
    // ApplyChosenInput switches on the index of these items, so their order is fixed: "Login" is
    // 3, for example. A new item belongs at the end, with a case of its own.
    for (const char* item : {"None", "String", "Integer", "Login", "Checkbox"}) rgInput->Items().Add(item);
    rgInput->SetItemIndex(0);
    rgInput->OnAsyncClick = asyncHandler(&TformAdvMessageDialog::rgInputAsyncClick);

    IWLabel2 = label("IWLabel2", "Position", 720, 155, 150, true);
    rgPosition = CreateComponent<TQorAdvRadioGroup>("rgPosition");
    rgPosition->SetLeft(720);
    rgPosition->SetTop(180);
    rgPosition->SetWidth(150);
    rgPosition->SetBorderColor(RGB(0x77, 0x98, 0xC4));
    // The order is what ApplyChosenPosition switches on: 0 centred, 1 bottom right, 2 at the
    // control.
    for (const char* item : {"Centered", "Bottom Right", "At Control"}) rgPosition->Items().Add(item);
    rgPosition->SetItemIndex(0);
    rgPosition->OnClick = submitHandler(&TformAdvMessageDialog::rgPositionClick);

    IWButton1 = CreateComponent<TIWButton>("IWButton1");
    IWButton1->SetBounds(264, 400, 120, 25);
    IWButton1->SetCaption("Show Dialog");
    IWButton1->OnAsyncClick = asyncHandler(&TformAdvMessageDialog::IWButton1AsyncClick);

    IWLabel1 = label("IWLabel1", "Dialog return values", 400, 404, 520);
    IWLabel8 = label("IWLabel8", "Form validation", 264, 450, 300, true);
    IWLabel9 = label("IWLabel9", "Enter at least 5 characters:", 264, 480, 200);
    IWEdit3 = CreateComponent<TIWEdit>("IWEdit3");
    IWEdit3->SetBounds(470, 478, 120, 21);
    // Four characters, one short of what the label asks for, so that leaving the edit untouched
    // already brings up the message.
    IWEdit3->SetText("1234");
    IWEdit3->OnAsyncExit = asyncHandler(&TformAdvMessageDialog::IWEdit3AsyncExit);
    IWLabel10 = label("IWLabel10", "Custom Color Examples", 264, 530, 300, true);

    QorAdvMessageDialog2 = CreateComponent<TQorAdvMessageDialog>("QorAdvMessageDialog2");
    SetUpDialog(*QorAdvMessageDialog2);

    // One row for each example button. The first member is the address of the form's own pointer,
    // through which the loop stores the button it creates; the last is the handler for its click.
    const struct {
        TIWButton** button;
        const char* name;
        const char* caption;
        void (TformAdvMessageDialog::*click)(TIWControl&);
    } styleButtons[] = {{&IWButton2, "IWButton2", "Green", &TformAdvMessageDialog::IWButton2Click},
                        {&IWButton3, "IWButton3", "Social Blue", &TformAdvMessageDialog::IWButton3Click},
                        {&IWButton4, "IWButton4", "Social Black", &TformAdvMessageDialog::IWButton4Click},
                        {&IWButton5, "IWButton5", "QVO Blue", &TformAdvMessageDialog::IWButton5Click}};
    int left = 264;
    for (const auto& b : styleButtons) {
        TIWButton* button = CreateComponent<TIWButton>(b.name);
        button->SetBounds(left, 560, 110, 25);
        button->SetCaption(b.caption);
        button->OnClick = submitHandler(b.click);
        *b.button = button;
        // Buttons 110 wide at a step of 120 leave gaps of 10: they start at 264, 384, 504 and 624.
        left += 120;
    }

    // The region's date picker, shown with it inside the dialog.
    QorDatePicker1 = CreateComponent<TQorDatePicker>("QorDatePicker1");
    // Makes the position below relative to the region and lets the picker go along when the region
    // becomes dialog content.
    QorDatePicker1->SetParent(IWRegion1);
    QorDatePicker1->SetBounds(8, 62, 150, 24);
    QorDatePicker1->SetDateFormat(dfEU);
    QorDatePicker1->SetDateSep(dsSlash);
    // EncodeDate takes year, month and day, so this is 3 January 2012 whatever the display format.
    QorDatePicker1->SetDate(EncodeDate(2012, 1, 3));
    QorDatePicker1->SetHoverColor(clLime);
    QorDatePicker1->SetMonthColor(clInfoBk);
    QorDatePicker1->SetTodayColor(clRed);

    // These five options reach the dialog through async events, the two after them through a
    // submit of the page. The handlers are attached only now, after the controls have their
    // starting values.
    cbDetailText->OnAsyncClick = asyncHandler(&TformAdvMessageDialog::cbDetailTextAsyncClick);
    cbVerification->OnAsyncClick = asyncHandler(&TformAdvMessageDialog::cbVerificationAsyncClick);
    cbIncludeRegion->OnAsyncClick = asyncHandler(&TformAdvMessageDialog::cbIncludeRegionAsyncClick);
    cbYesNo->OnAsyncClick = asyncHandler(&TformAdvMessageDialog::cbYesNoAsyncClick);
    cbCustomButton->OnAsyncClick = asyncHandler(&TformAdvMessageDialog::cbCustomButtonAsyncClick);
    cbCustomColors->OnClick = submitHandler(&TformAdvMessageDialog::cbCustomColorsClick);
    cbOverlay->OnClick = submitHandler(&TformAdvMessageDialog::cbOverlayClick);

    // Must come after IWButton1 has been created, since the pointer has no value before that.
    QorAdvMessageDialog1->SetPositionControl(IWButton1);
    // The page renders invisible controls, so that the invisible region can
    // serve as dialog content.
    QorAdvMessageDialog1->Loaded();
    QorAdvMessageDialog2->Loaded();

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// Runs through OnCreate, after the constructor has made both dialogs and the frames, and
// overwrites the placeholder texts from SetUpDialog.
void TformAdvMessageDialog::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    // The caption takes markup, which is how the warning picture gets in front of the title. Its
    // empty alt text marks it as decoration.
    QorAdvMessageDialog1->SetCaption("<img src=\"/files/warning.gif\" alt=\"\"> QVO Software");
    QorAdvMessageDialog1->SetVerificationText("Do not display this dialog again");
    QorAdvMessageDialog2->SetCaption("IWAdvMessageDialog");
    QorAdvMessageDialog2->SetNotes("<br>IWAdvMessageDialog Custom Colors Example<br><br>");
    // Replaces the single OK button that both dialogs start with.
    QorAdvMessageDialog2->SetCommonButtons({cbOK, cbCancel});
}

// Rebuilds the dialog from the state of the controls instead of relying on what earlier events
// left in it. Text the user typed into the dialog before is not cleared here; only a change of the
// input type does that.
void TformAdvMessageDialog::IWButton1AsyncClick(TIWControl&, TStringList&) {
    // The validation message may have left the dialog without its options.
    FValidationShown = false;
    ApplyChosenContent();
    QorAdvMessageDialog1->SetNotes(kDialogNotes);
    // The validation message may have moved the dialog to its edit.
    ApplyChosenPosition();
    // ApplyChosenPosition sets the control only for "At Control", so without this line the other
    // choices would leave the dialog tied to the validated edit.
    QorAdvMessageDialog1->SetPositionControl(IWButton1);
    QorAdvMessageDialog1->ShowAsync();
}

// This handler and the four after it each apply one option at once. ApplyChosenContent applies the
// same options together with the same values, so a change to one has to be made in both places.
void TformAdvMessageDialog::cbDetailTextAsyncClick(TIWControl&, TStringList&) {
    QorAdvMessageDialog1->SetExpandedText(cbDetailText->Checked() ? "Detail text" : "");
}

void TformAdvMessageDialog::cbVerificationAsyncClick(TIWControl&, TStringList&) {
    QorAdvMessageDialog1->SetShowVerificationCheckBox(cbVerification->Checked());
}

void TformAdvMessageDialog::cbIncludeRegionAsyncClick(TIWControl&, TStringList&) {
    // A null region takes the content out of the dialog again.
    QorAdvMessageDialog1->SetContentRegion(cbIncludeRegion->Checked() ? IWRegion1 : nullptr);
}

void TformAdvMessageDialog::cbYesNoAsyncClick(TIWControl&, TStringList&) {
    QorAdvMessageDialog1->SetCommonButtons(cbYesNo->Checked() ? TIWCommonButtons{cbYes, cbNo} : TIWCommonButtons{cbOK});
}

void TformAdvMessageDialog::cbCustomButtonAsyncClick(TIWControl&, TStringList&) {
    // Cleared first, so that repeated clicks do not pile up buttons. The caption is read from the
    // edit at this moment; a later edit counts at the next showing, when ApplyChosenContent reads
    // it again.
    QorAdvMessageDialog1->CustomButtons().Clear();
    if (cbCustomButton->Checked()) QorAdvMessageDialog1->CustomButtons().Add(IWEdit1->Text());
    // The button list was changed in place and not through a setter of the dialog, so the dialog
    // is told explicitly.
    QorAdvMessageDialog1->Invalidate();
}

void TformAdvMessageDialog::cbOverlayClick(TIWControl&) {
    // Affects the first dialog only; the second takes its overlay from the look being shown.
    QorAdvMessageDialog1->SetOverlayOpacity(cbOverlay->Checked() ? 3 : 0);
}

// Both branches write the same ten properties, so clearing the box undoes everything that ticking
// it did. A colour added for the custom case needs its normal value here as well.
void TformAdvMessageDialog::cbCustomColorsClick(TIWControl&) {
    TQorAdvMessageDialog& d = *QorAdvMessageDialog1;
    const bool custom = cbCustomColors->Checked();
    d.SetCaptionBGColor(custom ? RGB(0xFF, 0xD7, 0x00) : RGB(0xFC, 0xFC, 0xFC));
    d.SetCaptionBGColorTo(custom ? RGB(0xFF, 0xA5, 0x00) : RGB(0xED, 0xED, 0xED));
    d.SetCaptionBorderColor(custom ? clRed : RGB(0x7A, 0x7A, 0x7A));
    d.SetBGColor(custom ? RGB(0xF5, 0xF5, 0xF5) : clWhite);
    d.SetBGColorTo(custom ? RGB(0x87, 0xCE, 0xEB) : clWhite);
    d.SetButtonBarBGColor(custom ? RGB(0xFF, 0xA5, 0x00) : RGB(0xF0, 0xF0, 0xF0));
    d.SetButtonBarBGColorTo(custom ? RGB(0xFF, 0xD7, 0x00) : RGB(0xF0, 0xF0, 0xF0));
    d.SetButtonBarBorderColor(custom ? clBlack : RGB(0xDF, 0xDF, 0xDF));
    d.CaptionFont().SetColor(custom ? clWhite : clBlack);
    d.SetCloseButtonColor(custom ? clRed : clBlack);
}

// Covers exactly the six settings that the validation message resets: details, verification box,
// region, common buttons, custom buttons and input type. An option added to the dialog has to be
// handled in both places, or it would either show up in the message or be lost after it.
void TformAdvMessageDialog::ApplyChosenContent() {
    TQorAdvMessageDialog& d = *QorAdvMessageDialog1;
    d.SetExpandedText(cbDetailText->Checked() ? "Detail text" : "");
    d.SetShowVerificationCheckBox(cbVerification->Checked());
    d.SetContentRegion(cbIncludeRegion->Checked() ? IWRegion1 : nullptr);
    d.SetCommonButtons(cbYesNo->Checked() ? TIWCommonButtons{cbYes, cbNo} : TIWCommonButtons{cbOK});
    d.CustomButtons().Clear();
    if (cbCustomButton->Checked()) d.CustomButtons().Add(IWEdit1->Text());
    ApplyChosenInput();
    d.Invalidate();
}

void TformAdvMessageDialog::rgInputAsyncClick(TIWControl&, TStringList&) {
    ApplyChosenInput();
    // What was typed for one kind of input should not turn up in the next. This is kept out of
    // ApplyChosenInput, which also runs at each showing and would then discard the text every
    // time.
    QorAdvMessageDialog1->SetInputString("");
}

void TformAdvMessageDialog::ApplyChosenInput() {
    TQorAdvMessageDialog& d = *QorAdvMessageDialog1;
    // An index outside 0 to 4, such as -1 for no selection, changes nothing, so the dialog keeps
    // the input type it had.
    switch (rgInput->ItemIndex()) {
        case 0:
            d.SetInputType(itNone);
            break;
        case 1:
            d.SetInputType(itString);
            // This prompt is also what the button handler compares the input with, so an untouched
            // prompt is not reported as something the user typed.
            d.SetEmptyText("Your Comments");
            break;
        case 2:
            d.SetInputType(itInteger);
            break;
        case 3:
            d.SetInputType(itLogin);
            // Removes the prompt that choosing "String" may have left behind.
            d.SetEmptyText("");
            break;
        case 4:
            d.SetInputType(itCheck);
            break;
        default:
            break;
    }
}

void TformAdvMessageDialog::rgPositionClick(TIWControl&) { ApplyChosenPosition(); }

// Called both when the choice changes and before each showing of the demonstrated dialog.
void TformAdvMessageDialog::ApplyChosenPosition() {
    TQorAdvMessageDialog& d = *QorAdvMessageDialog1;
    switch (rgPosition->ItemIndex()) {
        case 0:
            d.SetPosition(pCentered);
            // Takes back ptAtControl, which either the third choice or the validation message may
            // have set; setting the position alone would leave that type in force.
            d.SetPositionType(ptDefault);
            break;
        case 1:
            d.SetPosition(pBottomRight);
            d.SetPositionType(ptDefault);
            break;
        case 2:
            // The position value is left as it was, because this choice works through the type and
            // the control.
            d.SetPositionType(ptAtControl);
            d.SetPositionControl(IWButton1);
            break;
        default:
            break;
    }
}

void TformAdvMessageDialog::IWEdit3AsyncExit(TIWControl&, TStringList&) {
    // The length is not taken from size(), which counts bytes: three letters "é" already take six
    // bytes in UTF-8.
    if (Utf8Length(IWEdit3->Text()) >= kMinValidatedLength) {
        // Forgets the last warning, so that "1234", then "12345", then "1234" again warns a second
        // time.
        FWarnedText.reset();
        return;
    }
    // One warning for each short text: without this, leaving the edit again unchanged would reopen
    // the message. Before the first warning nothing is remembered, and that differs even from an
    // empty text, so an empty edit is warned about too.
    if (FWarnedText == IWEdit3->Text()) return;
    FWarnedText = IWEdit3->Text();
    TQorAdvMessageDialog& d = *QorAdvMessageDialog1;
    // Overwrites the demonstration notes; IWButton1AsyncClick writes them back before it shows the
    // dialog.
    d.SetNotes("Please enter at least 5 characters.");
    // A message alone: none of the options set up for the demonstrated dialog.
    d.SetInputType(itNone);
    d.CustomButtons().Clear();
    d.SetCommonButtons({cbOK});
    d.SetExpandedText("");
    d.SetShowVerificationCheckBox(false);
    d.SetContentRegion(nullptr);
    // Lets the button handler tell this message from the demonstrated dialog, since both arrive at
    // the same event.
    FValidationShown = true;
    // The message belongs to the edit, whatever position is chosen for the
    // dialog's own button.
    QorAdvMessageDialog1->SetPositionType(ptAtControl);
    QorAdvMessageDialog1->SetPositionControl(IWEdit3);
    // Comes last, once content, flag and position are all in place.
    QorAdvMessageDialog1->ShowAsync();
}

void TformAdvMessageDialog::QorAdvMessageDialog1AsyncButtonClick(TIWControl&, TStringList&, int ButtonIndex,
                                                                 const std::string& InputString, const std::string&,
                                                                 bool, bool&) {
    // The click only dismissed the validation message, so the result label keeps its text. The
    // flag is used up here, and the next click counts as one on the demonstrated dialog.
    if (FValidationShown) {
        FValidationShown = false;
        return;
    }
    // Built up in pieces: Yes with "abc" typed and the box ticked gives "Yes button clicked: Input
    // = abc: Verification = checked".
    std::string caption;
    switch (ButtonIndex) {
        case 0:
            caption = "OK button clicked";
            break;
        case 1:
            caption = "Yes button clicked";
            break;
        case 2:
            caption = "No button clicked";
            break;
        // The custom button has no case of its own and ends up here.
        default:
            caption = "other button clicked";
            break;
    }
    // The label writes its caption as text: typed markup shows as typed.
    if (!InputString.empty() && InputString != QorAdvMessageDialog1->EmptyText()) caption += ": Input = " + InputString;
    // Asked of the dialog itself; the flag passed to the handler is left unnamed and unused.
    if (QorAdvMessageDialog1->VerificationCheckBoxChecked()) caption += ": Verification = checked";
    IWLabel1->SetCaption(caption);
}

// The four examples share one dialog, so each click replaces the look of the click before.
void TformAdvMessageDialog::IWButton2Click(TIWControl&) { ShowExample(*QorAdvMessageDialog2, kGreenLook); }
void TformAdvMessageDialog::IWButton3Click(TIWControl&) { ShowExample(*QorAdvMessageDialog2, kSocialBlueLook); }
void TformAdvMessageDialog::IWButton4Click(TIWControl&) { ShowExample(*QorAdvMessageDialog2, kSocialBlackLook); }
void TformAdvMessageDialog::IWButton5Click(TIWControl&) { ShowExample(*QorAdvMessageDialog2, kBlueLook); }

void AdvMessageDialogInitialization() {
    // The name is a plain string that the compiler does not tie to the class, so renaming the
    // class does not change it.
    RegisterDemoPage("TformAdvMessageDialog", TIWAppFormClass::Of<TformAdvMessageDialog>());
}

}  // namespace qor
