#pragma once
// The "Demo Edits" page: numeric, upper-case, lookup and e-mail edits, a
// file picker, spin, time and date edits, a text-area limiter, a protected
// e-mail link and a clock. A report line shows what the spin buttons and the
// file picker sent to the server.
#include "controls/input/SmallControls.h"
#include "controls/input/SpinEdit.h"
#include "controls/input/TextAreaLimiter.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformEdits : public TIWAppForm {
public:
    TformEdits();

    TQorAdvEdit* QorAdvEdit1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TQorAdvEdit* QorAdvEdit2;
    TIWLabel* IWLabel4;
    TQorClock* QorClock1;
    TIWLabel* IWLabel6;
    TQorAdvLUEdit* QorAdvLUEdit1;
    TIWLabel* IWLabel8;
    TQorFilePicker* QorFilePicker1;
    TQorEmailEdit* QorEmailEdit1;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel5;
    TIWLabel* IWLabel7;
    TQorAdvSpinEdit* QorAdvSpinEdit1;
    TIWLabel* IWLabel9;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TQorAdvTimeEdit* QorAdvTimeEdit1;
    TQorAdvDateEdit* QorAdvDateEdit1;
    TQorTextAreaLimiter* QorTextAreaLimiter1;
    TIWLabel* IWLabel10;
    TIWLabel* IWLabel11;
    TIWLabel* IWLabel12;
    TIWLabel* IWLabel13;
    TQorNoSpamEmailLabel* QorNoSpamEmailLabel1;
    TIWLabel* IWLabel14;
    TIWLabel* IWLabel15;
    // The report line and the button that sends a picked file.
    TIWLabel* LabelReport;
    TIWButton* ButtonUpload;

    void IWAppFormCreate(TIWAppForm& Sender);
    void QorAdvSpinEdit1AsyncStep(TIWControl& Sender, TStringList& EventParams, int Value);
    void QorFilePicker1FileUploaded(TIWControl& Sender);
};

void EditsInitialization();

}  // namespace qor
