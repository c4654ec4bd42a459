// The demonstration shell whose HTML controls page (item 5) carries a
// button that submits it and a label with what the server then holds, for
// the browser tests of posted state.
#include <string>

#include "demo/HTMLControls.h"
#include "demo/Units.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWServer.h"

namespace {

class TformHtmlControlsSend : public qor::TformHtmlControls {
public:
    TformHtmlControlsSend() {
        IWButtonSend = CreateComponent<qor::TIWButton>("IWButtonSend");
        IWButtonSend->SetBounds(264, 630, 100, 25);
        IWButtonSend->SetCaption("Send");
        IWLabelState = CreateComponent<qor::TIWLabel>("IWLabelState");
        IWLabelState->SetBounds(380, 632, 300, 21);
        IWButtonSend->OnClick = [this](qor::TIWControl&) {
            ++Sends;
            IWLabelState->SetCaption("send " + std::to_string(Sends) + ": checked " +
                                     (QorHTMLCheckBox1->Checked() ? "yes" : "no") + ", item " +
                                     std::to_string(QorHTMLRadioGroup1->ItemIndex()));
        };
    }
    qor::TIWButton* IWButtonSend;
    qor::TIWLabel* IWLabelState;
    int Sends = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    qor::RegisterDemoPage("TformHtmlControls", qor::TIWAppFormClass::Of<TformHtmlControlsSend>());
    const int rc = qor::RunStandalone(argc, argv);
    qor::FinalizeDemoUnits();
    return rc;
}
