#pragma once
// A page for the browser tests of the automatic form fill: three edits
// filled from presets, one of which holds quotes, a script end tag, markup
// and a line break; two edits that remember what was typed in a cookie; a
// button that submits and a label that shows what arrived.
#include <string>

#include "controls/input/AutoFormFill.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"

namespace qor::test {

class TAFFTestForm : public TIWAppForm {
public:
    TAFFTestForm() {
        SetBounds(0, 0, 700, 500);
        SetTitle("Form fill");
        const auto edit = [this](const char* name, int top) {
            TIWEdit* e = CreateComponent<TIWEdit>(name);
            e->SetBounds(20, top, 200, 21);
            return e;
        };
        IWEdit1 = edit("IWEdit1", 20);
        IWEdit2 = edit("IWEdit2", 50);
        IWEdit3 = edit("IWEdit3", 80);
        IWEdit4 = edit("IWEdit4", 200);
        IWEdit5 = edit("IWEdit5", 230);

        aff1 = CreateComponent<TQorAutoFormFill>("aff1");
        aff1->SetBounds(300, 20, 100, 21);
        for (TIWEdit* e : {IWEdit1, IWEdit2, IWEdit3}) aff1->FormControls().Add()->SetControl(e);
        aff1->SetPresetValues(
            TStringList{"Orchard;Meadow 7;1997", "#Northbyte;Casement;1985#", kHostilePreset, "#Solo;;1999"});
        aff1->DropDown().SetFormat("%1, %2 (%3)");
        aff1->OnAsyncClick = [this](TIWControl&, TStringList&, int Index) {
            IWLabelChosen->SetCaption("chosen " + std::to_string(Index));
        };

        aff2 = CreateComponent<TQorAutoFormFill>("aff2");
        aff2->SetBounds(300, 200, 100, 21);
        for (TIWEdit* e : {IWEdit4, IWEdit5}) aff2->FormControls().Add()->SetControl(e);
        aff2->SetPersistMode(pmCookies);

        IWLabelChosen = CreateComponent<TIWLabel>("IWLabelChosen");
        IWLabelChosen->SetBounds(20, 120, 400, 21);
        IWLabelSent = CreateComponent<TIWLabel>("IWLabelSent");
        IWLabelSent->SetBounds(20, 300, 600, 21);
        IWButton1 = CreateComponent<TIWButton>("IWButton1");
        IWButton1->SetBounds(20, 150, 100, 25);
        IWButton1->SetCaption("Send");
        IWButton1->OnClick = [this](TIWControl&) {
            IWLabelSent->SetCaption(IWEdit1->Text() + "|" + IWEdit2->Text() + "|" + IWEdit3->Text() + "|" +
                                    IWEdit4->Text() + "|" + IWEdit5->Text());
        };
    }

    static constexpr const char* kHostilePreset = "Q\"uote's </script><b>x</b>;Line\r\nbreak;2024";

    TIWEdit* IWEdit1;
    TIWEdit* IWEdit2;
    TIWEdit* IWEdit3;
    TIWEdit* IWEdit4;
    TIWEdit* IWEdit5;
    TQorAutoFormFill* aff1;
    TQorAutoFormFill* aff2;
    TIWLabel* IWLabelChosen;
    TIWLabel* IWLabelSent;
    TIWButton* IWButton1;
};

}  // namespace qor::test
