#pragma once
// The "Demo DBAsyncNavigator" page: the asynchronous data-set navigator on
// the cars table, with a data-bound grid, data-aware edits, a spin edit and
// a date picker, and combo boxes that change the navigator's look while the
// page stays loaded.
#include "controls/input/DBControls.h"
#include "controls/input/DBSpinEdit.h"
#include "controls/navigation/DBAsyncNavigator.h"
#include "demo/DemoPage.h"
#include "grid/DBGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"

namespace qor {

class TformAsyncNav : public TIWAppForm {
public:
    TformAsyncNav();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel7;
    TQorDBAdvWebGrid* QorDBAdvWebGrid1;
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
    TDataSource DataSource1;
    TIWLabel* IWLabel14;
    TQorDBDatePicker* QorDBDatePicker1;
    TIWLabel* IWLabel12;
    TIWLabel* IWLabel9;
    TIWLabel* IWLabel11;
    TQorDBAdvSpinEdit* QorDBAdvSpinEdit1;
    TIWComboBox* cbImages;
    TIWLabel* IWLabel8;
    TIWComboBox* cbDisplay;
    TIWLabel* IWLabel1;
    TIWComboBox* cbButtonType;
    TIWLabel* IWLabel6;
    TIWComboBox* cbHints;
    TIWLabel* IWLabel5;
    TIWComboBox* cbOrientation;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel13;
    TQorDBAsyncNavigator* QorDBAsyncNavigator1;
    TQorDBAdvEdit* QorDBAdvEdit2;
    TQorDBAdvEdit* QorDBAdvEdit1;

    void IWAppFormCreate(TIWAppForm& Sender);
    void UseCustomImages();
    void UseDefaultImages();
    void cbImagesChange(TIWControl& Sender);
    void cbDisplayAsyncChange(TIWControl& Sender, TStringList& EventParams);
    void cbButtonTypeAsyncChange(TIWControl& Sender, TStringList& EventParams);
    void cbHintsAsyncChange(TIWControl& Sender, TStringList& EventParams);
    void cbOrientationAsyncChange(TIWControl& Sender, TStringList& EventParams);
    void QorDBAsyncNavigator1AsyncInsert(TIWControl& Sender, TStringList& EventParams);
    void QorDBAsyncNavigator1AsyncCustomButtonClick(TIWControl& Sender, TStringList& EventParams, int Index);
    void QorDBAsyncNavigator1CustomButtonClick(TIWControl& ASender, int Index);
};

}  // namespace qor
