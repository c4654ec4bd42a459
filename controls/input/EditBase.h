#pragma once
// What the input family's edits share on top of the framework's edit: the
// editable and label presentation, the required-field check, and the
// framework's Return-key submit with its opt-out.
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/web/IWCompEdit.h"

namespace qor {

class TQorEditBase : public TIWCustomEdit {
public:
    // A non-editable edit shows its text in a disabled field, or as a plain
    // label with NonEditableAsLabel.
    bool Editable() const { return FEditable; }
    void SetEditable(bool Value) { Change(FEditable, Value); }
    bool NonEditableAsLabel() const { return FNonEditableAsLabel; }
    void SetNonEditableAsLabel(bool Value) { Change(FNonEditableAsLabel, Value); }
    // A validating submit stops while a required field is empty.
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    const std::string& FriendlyName() const { return FFriendlyName; }
    void SetFriendlyName(std::string Value) { FFriendlyName = std::move(Value); }
    // The label the page gave the edit, else its friendly name, else the
    // framework's choice.
    std::string DisplayName() const override {
        return FieldLabel().empty() && !FFriendlyName.empty() ? FFriendlyName : TIWCustomEdit::DisplayName();
    }
    // Tab position; -1 writes no tabindex, n writes n + 1.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { Change(FTabOrder, Value); }

    // Whether the framework's Return key submits the page from this edit
    // when no OnSubmit handler is assigned. Edits that take Return for
    // themselves answer false.
    virtual bool KeepsReturnSubmit() const { return true; }

protected:
    template <class T>
    void Change(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        Invalidate();
    }
    // Registers the framework's required-field check on the field that the
    // script expression names.
    void AddRequiredValidation(TIWBaseHTMLComponentContext& AContext, std::string_view Field) const;
    // The text as a framework label in the edit's font, as markup.
    std::string LabelHTML(TIWBaseHTMLComponentContext& AContext, const std::string& Caption,
                          TAlignment Alignment = taLeftJustify, bool UseAlignment = false) const;
    // The onkeydown script of the framework's Return-key submit; "" when the
    // edit has none.
    std::string ReturnSubmitScript() const;

private:
    bool FEditable = true;
    bool FNonEditableAsLabel = false;
    bool FRequired = false;
    std::string FFriendlyName;
    int FTabOrder = -1;
};

// "a < b" as a CSS text-align declaration: " text-align:right;" or
// " text-align:center;", nothing for left.
std::string AlignmentStyle(TAlignment Alignment);

}  // namespace qor
