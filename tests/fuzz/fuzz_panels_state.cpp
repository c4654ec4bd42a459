// The panels' posted states: whatever a browser (or anyone else) posts to a
// message dialog or an advanced radio group is applied or refused with an
// error message; nothing crashes, a refused state changes nothing, and an
// applied one names only what the control shows.
//
// Input: the dialog's posted text, then optionally a NUL byte and the radio
// group's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/panels/IWAdvMessageDialog.h"
#include "controls/panels/IWAdvRadioGroup.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWEscape.h"

namespace {

using namespace qor::msgdlg;

bool Shown(const qor::TQorAdvMessageDialog& d, int index) {
    if (index == -1) return true;
    for (TIWCommonButton b : {cbOK, cbYes, cbNo, cbCancel, cbRetry, cbClose})
        if (d.CommonButtons().Contains(b) && qor::CommonButtonIndex(b) == index) return true;
    return index >= qor::kCustomButtonBase && index - qor::kCustomButtonBase < d.CustomButtons().Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string dialogState = input.substr(0, nul);
    const std::string groupState = nul == std::string::npos ? std::string() : input.substr(nul + 1);

    qor::TQorAdvMessageDialog d;
    d.SetCommonButtons({cbYes, cbNo, cbRetry});
    d.CustomButtons().Add("A");
    d.SetInputType(itString);
    d.Show();
    try {
        d.SetValue(dialogState);
    } catch (const qor::Exception&) {
        // Refused: nothing changed.
        if (d.ButtonIndex() != -1 || !d.ShowDialog() || !d.InputString().empty()) std::abort();
    }
    if (!Shown(d, d.ButtonIndex())) std::abort();
    // Typed text goes into the dialog's body as an escaped attribute value.
    if (!d.InputString().empty() &&
        d.DialogBody().find("value=\"" + qor::HTMLAttr(d.InputString()) + "\"") == std::string::npos)
        std::abort();

    qor::TQorAdvRadioGroup g;
    for (const char* item : {"a", "b <INPUT>", "c"}) g.Items().Add(item);
    g.SetItemIndex(1);
    try {
        g.SetValue(groupState);
    } catch (const qor::Exception&) {
        if (g.ItemIndex() != 1 || g.Values().Count() != 0) std::abort();
    }
    if (g.ItemIndex() < -1 || g.ItemIndex() > 2 || g.Values().Count() > 3) std::abort();
    return 0;
}
