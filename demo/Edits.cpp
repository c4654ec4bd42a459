/*
 * Builds a page that shows one of each edit control, with preset values, beside its label. The
 * constructor does nearly all the work: it creates the controls, ties their events to the page's
 * methods and, once the labels exist, names the fields after them. Two events write back to the
 * page: a file upload fills IWLabel8 and a step of the spin edit fills LabelReport. OnCreate only
 * aligns the frames and does not sort the controls, so they keep the order in which they are
 * created here.
 */
#include "demo/Edits.h"

#include <string>

namespace qor {

namespace {

// A label of the default width 140 ends at 264 + 140 = 404, 6 pixels short of the controls at 410.
// Widen one only with the other in mind.
constexpr int kLabelLeft = 264;
constexpr int kControlLeft = 410;

// Creates the label on the form and returns it, so the caller can store it in its member and set
// the font. Left and Width need giving only for labels outside the left column.
TIWLabel* Label(TIWAppForm& Form, const char* Name, int Top, const char* Caption, int Left = kLabelLeft,
                int Width = 140) {
    TIWLabel* label = Form.CreateComponent<TIWLabel>(Name);
    label->SetBounds(Left, Top, Width, 18);
    label->SetCaption(Caption);
    return label;
}

}  // namespace

TformEdits::TformEdits() {
    SetBounds(0, 0, 953, 866);
    ApplyDemoPageSettings(*this);

    QorAdvEdit1 = CreateComponent<TQorAdvEdit>("QorAdvEdit1");
    QorAdvEdit1->SetBounds(kControlLeft, 178, 121, 21);
    QorAdvEdit1->SetEditType(etNumeric);
    QorAdvEdit1->SetText("123");
    QorAdvEdit1->SetFocusColor(clYellow);

    IWLabel2 = Label(*this, "IWLabel2", 150, "Edit controls with focus color", kLabelLeft, 300);
    IWLabel2->Font().SetBold(true);
    IWLabel3 = Label(*this, "IWLabel3", 180, "Numeric edit :");

    QorAdvEdit2 = CreateComponent<TQorAdvEdit>("QorAdvEdit2");
    QorAdvEdit2->SetBounds(kControlLeft, 208, 121, 21);
    QorAdvEdit2->SetEditType(etUppercase);
    QorAdvEdit2->SetText("ABC");
    QorAdvEdit2->SetFocusColor(clYellow);
    IWLabel4 = Label(*this, "IWLabel4", 210, "Uppercase edit :");

    QorClock1 = CreateComponent<TQorClock>("QorClock1");
    QorClock1->SetBounds(kControlLeft, 640, 100, 20);

    IWLabel6 = Label(*this, "IWLabel6", 240, "Lookup cars edit :");
    QorAdvLUEdit1 = CreateComponent<TQorAdvLUEdit>("QorAdvLUEdit1");
    QorAdvLUEdit1->SetBounds(kControlLeft, 238, 140, 21);
    // The hint in IWLabel14 names initials of these makes, so check it when the list changes.
    QorAdvLUEdit1->SetLookupItems(
        TStringList{"Audi", "BMW", "Chevrolet", "Ferrari", "Honda", "Mercedes", "Toyota", "Volkswagen"});
    QorAdvLUEdit1->SetCaseSensitive(false);
    QorAdvLUEdit1->SetFocusColor(clLime);

    QorEmailEdit1 = CreateComponent<TQorEmailEdit>("QorEmailEdit1");
    QorEmailEdit1->SetBounds(kControlLeft, 268, 200, 21);
    QorEmailEdit1->SetText("info@example.com");
    QorEmailEdit1->SetErrorMessage("Please enter a valid e-mail address.");
    QorEmailEdit1->SetWarnOnly(false);

    // Shows what the file picker sent.
    IWLabel8 = Label(*this, "IWLabel8", 328, "", kControlLeft, 400);

    QorFilePicker1 = CreateComponent<TQorFilePicker>("QorFilePicker1");
    QorFilePicker1->SetBounds(kControlLeft, 298, 250, 24);
    // The page reacts to the picker's own event, not to the button's click, because the file name
    // and size are read from the picker.
    QorFilePicker1->OnFileUploaded = [this](TIWControl& s) { QorFilePicker1FileUploaded(s); };
    // The button beside the picker follows it in the tab order.
    ButtonUpload = CreateComponent<TIWButton>("ButtonUpload");
    ButtonUpload->SetBounds(670, 298, 80, 24);
    ButtonUpload->SetCaption("Upload");
    // The picked file travels with the submit; the picker takes it.
    ButtonUpload->OnClick = [](TIWControl&) {};

    IWLabel1 = Label(*this, "IWLabel1", 300, "File picker :");
    IWLabel5 = Label(*this, "IWLabel5", 270, "Email edit :");
    IWLabel7 = Label(*this, "IWLabel7", 110, "Various QVO edit controls for the Web", kLabelLeft, 480);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);

    QorAdvSpinEdit1 = CreateComponent<TQorAdvSpinEdit>("QorAdvSpinEdit1");
    QorAdvSpinEdit1->SetBounds(kControlLeft, 360, 80, 21);
    QorAdvSpinEdit1->SetValue(0);
    QorAdvSpinEdit1->SetFocusColor(static_cast<TColor>(0xFEEDE2));
    // The handler gets the new value as its last argument, so one method can serve both
    // directions.
    QorAdvSpinEdit1->OnAsyncUpClick = [this](TIWControl& s, TStringList& p, int v) {
        QorAdvSpinEdit1AsyncStep(s, p, v);
    };
    // Must follow the assignment above, or the down button would be given an empty handler.
    QorAdvSpinEdit1->OnAsyncDownClick = QorAdvSpinEdit1->OnAsyncUpClick;
    IWLabel9 = Label(*this, "IWLabel9", 362, "Spin edit :");

    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    QorAdvTimeEdit1 = CreateComponent<TQorAdvTimeEdit>("QorAdvTimeEdit1");
    QorAdvTimeEdit1->SetBounds(kControlLeft, 400, 80, 24);
    QorAdvTimeEdit1->SetHour(3);
    QorAdvTimeEdit1->SetMinutes(12);
    QorAdvTimeEdit1->SetShowSeconds(false);
    QorAdvTimeEdit1->SetTimeSeparator(':');

    QorAdvDateEdit1 = CreateComponent<TQorAdvDateEdit>("QorAdvDateEdit1");
    QorAdvDateEdit1->SetBounds(kControlLeft, 440, 140, 24);
    // The arguments are year, month and day, so this is 19 May 2008; the format below puts the day
    // first.
    QorAdvDateEdit1->SetDate(EncodeDate(2008, 5, 19));
    QorAdvDateEdit1->SetDateFormat(dfDayMonthYear);
    QorAdvDateEdit1->SetDateSeparator('/');

    QorTextAreaLimiter1 = CreateComponent<TQorTextAreaLimiter>("QorTextAreaLimiter1");
    QorTextAreaLimiter1->SetBounds(kControlLeft, 480, 250, 80);
    // With the ten characters preset below, the label text comes to "max: 15 - used 10 - left: 5".
    QorTextAreaLimiter1->SetCharacterLimit(15);
    // (%0) is what is left, (%1) the limit and (%2) what is used.
    QorTextAreaLimiter1->SetLabelText("max: (%1) - used (%2) - left: (%0)");
    QorTextAreaLimiter1->SetLabelPosition(lpTopLeft);
    QorTextAreaLimiter1->SetText("0123456789");

    IWLabel10 = Label(*this, "IWLabel10", 402, "Time Edit :");
    IWLabel11 = Label(*this, "IWLabel11", 442, "Date Edit :");
    IWLabel12 = Label(*this, "IWLabel12", 500, "TextArea Limiter :");
    IWLabel13 = Label(*this, "IWLabel13", 610, "No Spam Email Label :");

    QorNoSpamEmailLabel1 = CreateComponent<TQorNoSpamEmailLabel>("QorNoSpamEmailLabel1");
    QorNoSpamEmailLabel1->SetBounds(kControlLeft, 608, 200, 20);
    QorNoSpamEmailLabel1->SetText("send e-mail");
    QorNoSpamEmailLabel1->SetEmail("webmaster@example.org");
    QorNoSpamEmailLabel1->SetSubject("no spam please");

    IWLabel14 = Label(*this, "IWLabel14", 240, "Type A, B, C, F or H to complete a car make", 560, 330);
    IWLabel15 = Label(*this, "IWLabel15", 640, "Clock:");

    // Empty until the first step of the spin edit, whose value it then shows.
    LabelReport = Label(*this, "LabelReport", 386, "", 500, 300);

    // Messages about what the user typed name each field as its label does.
    NameByLabel(*QorAdvEdit1, *IWLabel3);
    NameByLabel(*QorAdvEdit2, *IWLabel4);
    NameByLabel(*QorAdvLUEdit1, *IWLabel6);
    NameByLabel(*QorEmailEdit1, *IWLabel5);
    NameByLabel(*QorFilePicker1, *IWLabel1);
    NameByLabel(*QorAdvSpinEdit1, *IWLabel9);
    NameByLabel(*QorAdvTimeEdit1, *IWLabel10);
    NameByLabel(*QorAdvDateEdit1, *IWLabel11);
    NameByLabel(*QorTextAreaLimiter1, *IWLabel12);

    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

void TformEdits::IWAppFormCreate(TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); }

// Runs for steps up and down alike and needs only the value, so the sender and the list are left
// unnamed.
void TformEdits::QorAdvSpinEdit1AsyncStep(TIWControl&, TStringList&, int Value) {
    LabelReport->SetCaption("Spin edit value: " + std::to_string(Value));
}

void TformEdits::QorFilePicker1FileUploaded(TIWControl&) {
    // Name and size come from QorFilePicker1 itself, the only picker tied to this handler. Each
    // upload replaces the text of the one before.
    IWLabel8->SetCaption("Uploaded " + QorFilePicker1->FileName() + ": " + std::to_string(QorFilePicker1->FileSize()) +
                         " bytes");
}

void EditsInitialization() { RegisterDemoPage("TformEdits", TIWAppFormClass::Of<TformEdits>()); }

}  // namespace qor
