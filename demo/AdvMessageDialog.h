#pragma once
// The "AdvMessageDialog" page: check boxes, two advanced radio groups and
// buttons set up a message dialog, mostly by callbacks, and a label reports
// which dialog button was clicked; an edit opens the dialog while it holds
// fewer than five characters; four buttons show a second dialog in other
// colours.
#include <optional>
#include <string>

#include "controls/input/Calendar.h"
#include "controls/panels/MessageDialog.h"
#include "controls/panels/RadioGroup.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformAdvMessageDialog : public TIWAppForm {
public:
    // The least number of characters the validated edit accepts.
    static constexpr std::size_t kMinValidatedLength = 5;

    TformAdvMessageDialog();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TQorAdvMessageDialog* QorAdvMessageDialog1;
    TIWButton* IWButton1;
    TIWCheckBox* cbDetailText;
    TIWCheckBox* cbCustomColors;
    TIWCheckBox* cbOverlay;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWCheckBox* cbVerification;
    TIWCheckBox* cbIncludeRegion;
    TIWRegion* IWRegion1;
    TIWLabel* IWLabel3;
    TIWEdit* IWEdit2;
    TIWLabel* IWLabel4;
    TQorAdvRadioGroup* rgInput;
    TQorAdvRadioGroup* rgPosition;
    TIWCheckBox* cbYesNo;
    TIWEdit* IWEdit1;
    TIWCheckBox* cbCustomButton;
    TIWLabel* IWLabel5;
    TIWLabel* IWLabel6;
    TIWLabel* IWLabel7;
    TIWEdit* IWEdit3;
    TIWLabel* IWLabel8;
    TIWLabel* IWLabel9;
    TIWLabel* IWLabel10;
    TQorAdvMessageDialog* QorAdvMessageDialog2;
    TIWButton* IWButton2;
    TIWButton* IWButton3;
    TIWButton* IWButton4;
    TIWButton* IWButton5;
    TQorDatePicker* QorDatePicker1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void IWButton1AsyncClick(TIWControl& Sender, TStringList& EventParams);
    void cbDetailTextAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void cbVerificationAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void cbIncludeRegionAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void cbYesNoAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void cbCustomButtonAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void cbOverlayClick(TIWControl& Sender);
    void cbCustomColorsClick(TIWControl& Sender);
    void rgInputAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void rgPositionClick(TIWControl& Sender);
    void IWEdit3AsyncExit(TIWControl& Sender, TStringList& EventParams);
    void QorAdvMessageDialog1AsyncButtonClick(TIWControl& Sender, TStringList& EventParams, int ButtonIndex,
                                              const std::string& InputString, const std::string& InputPassword,
                                              bool InputCheck, bool& Allow);
    void IWButton2Click(TIWControl& Sender);
    void IWButton3Click(TIWControl& Sender);
    void IWButton4Click(TIWControl& Sender);
    void IWButton5Click(TIWControl& Sender);

private:
    // Places the first dialog as the position group says.
    void ApplyChosenPosition();
    // Gives the first dialog the input, buttons, details, verification box
    // and region the options say.
    void ApplyChosenContent();
    void ApplyChosenInput();

    // The first dialog shows the validation message, not the configured one:
    // its button click is no return value of the configured dialog.
    bool FValidationShown = false;
    // The short text the validation message was last shown for: leaving the
    // edit again with it goes on, so the keyboard is not held in the edit.
    std::optional<std::string> FWarnedText;
};

void AdvMessageDialogInitialization();

}  // namespace qor
