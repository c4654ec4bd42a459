// The panels' posted states: whatever a browser (or anyone else) posts to a
// message dialog, an advanced radio group or a multi-column combo box is applied or refused with an
// error message; nothing crashes, a refused state changes nothing, and an
// applied one names only what the control shows.
//
// Input: the dialog's posted text, then optionally a NUL byte and the radio
// group's, then optionally another NUL byte and the combo box's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/panels/MessageDialog.h"
#include "controls/panels/MultiColumnComboBox.h"
#include "controls/panels/RadioGroup.h"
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
    const std::string rest = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    const size_t nul2 = rest.find('\0');
    const std::string groupState = rest.substr(0, nul2);
    const std::string comboState = nul2 == std::string::npos ? std::string() : rest.substr(nul2 + 1);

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

    qor::TQorMultiColumnComboBox c;
    for (const char* row : {"a;1", "b <b>;2", "c;3"}) c.AddRow(row);
    c.SetItemIndex(1);
    c.SetText("b <b>");
    try {
        c.SetValue(comboState);
    } catch (const qor::Exception&) {
        if (c.ItemIndex() != 1 || c.Text() != "b <b>") std::abort();
    }
    if (c.ItemIndex() < -1 || c.ItemIndex() > 2) std::abort();
    if (c.ItemIndex() >= 0 && c.Text() != c.Items()[c.ItemIndex()]->KeyText()) std::abort();
    return 0;
}
