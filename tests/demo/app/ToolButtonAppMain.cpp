// The demonstration shell whose tool-button page (items 12 and 15) also
// holds a disabled tool button, a tool button that calls back, and whose
// combo box reports its picks by callback, for the browser tests.
#include <string>

#include "demo/AdvToolButton.h"
#include "demo/Units.h"
#include "platform/web/IWServer.h"

namespace {

// The base constructor has already built the ordinary page when this one runs, so the extra
// controls are added to it and its combo box can be rewired.
class TformToolButtonAsync : public qor::TformToolButton {
public:
    TformToolButtonAsync() {
        Disabled = CreateComponent<qor::TQorAdvToolButton>("QorAdvToolButtonOff");
        Disabled->SetBounds(540, 150, 120, 30);
        Disabled->SetText("Disabled");
        Disabled->SetEnabled(false);
        // The window flag shows in the browser whether the client script ran; the label caption
        // written by OnClick shows whether the server handler did.
        Disabled->ClientEvent().Add("window.qorClientRan = 1;");
        Disabled->OnClick = [this](qor::TIWControl&) { IWLabelAsync->SetCaption("disabled clicked"); };

        Async = CreateComponent<qor::TQorAdvToolButton>("QorAdvToolButtonAsync");
        Async->SetBounds(540, 195, 120, 30);
        Async->SetText("Call back");
        // The two handlers write different captions, so the label tells which route a click took:
        // "submitted" for a form post, "async 1" for a first callback. They use IWLabelAsync,
        // which is created further down, and so must not run before the constructor has ended.
        Async->OnClick = [this](qor::TIWControl&) { IWLabelAsync->SetCaption("submitted"); };
        Async->OnAsyncClick = [this](qor::TIWControl&, qor::TStringList&) {
            ++Calls;
            IWLabelAsync->SetCaption("async " + std::to_string(Calls));
            Async->SetText("Called " + std::to_string(Calls));
        };

        IWLabelAsync = CreateComponent<qor::TIWLabel>("IWLabelAsync");
        IWLabelAsync->SetBounds(680, 200, 200, 21);
        IWLabelAsync->SetCaption("none");

        // The base page's submit handler is removed so that a pick is reported by OnAsyncChange:
        // index 3 with value "x" gives "async 3: x".
        QorMultiColumnComboBox1->OnChange = nullptr;
        QorMultiColumnComboBox1->OnAsyncChange = [this](qor::TIWControl&, qor::TStringList&, int index,
                                                        const std::string& value) {
            IWLabel5->SetCaption("async " + std::to_string(index) + ": " + value);
        };
    }
    qor::TQorAdvToolButton* Disabled;
    qor::TQorAdvToolButton* Async;
    qor::TIWLabel* IWLabelAsync;
    int Calls = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    // Must follow InitializeDemoUnits, so that this class takes the page name last, and precede
    // RunStandalone, which serves the pages.
    qor::RegisterDemoPage("TformToolButton", qor::TIWAppFormClass::Of<TformToolButtonAsync>());
    const int rc = qor::RunStandalone(argc, argv);
    qor::FinalizeDemoUnits();
    return rc;
}
