#pragma once
// The "CalculatingLabel" page: a label shows amount * type / 100 * period
// over an edit, a list box and a combo box, recomputed in the browser as
// soon as one of them changes.
#include "controls/input/SmallControls.h"
#include "controls/panels/CalculatingLabel.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformCalculatingLabel : public TIWAppForm {
public:
    TformCalculatingLabel();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel14;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel5;
    TQorAdvEdit* QorAdvEdit1;
    TIWListbox* IWListbox1;
    TIWComboBox* IWComboBox1;
    TQorCalculatingLabel* QorCalculatingLabel1;

    void IWAppFormCreate(TIWAppForm& Sender);
};

void CalculatingLabelInitialization();

}  // namespace qor
