#pragma once
// The "AutoFormFill" page: three edits (company, name, year) that an
// automatic form fill completes from eight preset records, which the page
// also lists.
#include "controls/input/AutoFormFill.h"
#include "controls/input/SmallControls.h"
#include "demo/DemoPage.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformAFF : public TIWAppForm {
public:
    TformAFF();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWEdit* IWEdit3;
    TIWEdit* IWEdit2;
    TIWEdit* IWEdit1;
    TIWLabel* IWLabel1;
    TIWLabel* IWLabel2;
    TIWLabel* IWLabel3;
    TIWLabel* IWLabel4;
    TIWLabel* IWLabel7;
    TQorHTMLLabel* QorHTMLLabel1;
    TQorHTMLLabel* QorHTMLLabel2;
    TQorHTMLLabel* QorHTMLLabel3;
    TQorAutoFormFill* aff1;

    void IWAppFormCreate(TIWAppForm& Sender);
};

// The presets as list items: "<li>" + the preset text with ";" as ", " and
// "#" starting a new item + "</li>". The values are text and are escaped.
std::string PresetListHTML(const TStringList& PresetValues);

void AFFInitialization();

}  // namespace qor
