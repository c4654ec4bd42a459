#pragma once
// The spin edit bound to an integer field of a data source.
#include <memory>
#include <string>

#include "controls/input/DBControls.h"
#include "controls/input/SpinEdit.h"

namespace qor {

// Shows the field of the current record, is editable only while the data
// set is edited (with AutoEditable), and writes posted text that differs
// from the text it was drawn with and from the field's text back into the
// field.
class TQorDBAdvSpinEdit : public TQorAdvSpinEdit {
public:
    TQorDBAdvSpinEdit();
    QOR_DB_BINDING_PROPERTIES

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // A browsing data set's display text that is empty shows as an empty
    // edit, one that is no whole number as 0.
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    using TQorAdvSpinEdit::SetValue;
    std::string DisplayName() const override {
        return FBinding.NameOf(!FieldLabel().empty() || !FriendlyName().empty(), TQorAdvSpinEdit::DisplayName());
    }

private:
    void SetEditableState();
    void TakePosted(const std::string& AValue);
    TQorDBBinding FBinding;
};

}  // namespace qor
