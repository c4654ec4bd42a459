/*
 * Produces the markup and script fragments that the input edits build their pages from: the
 * required-field check, a read-only label and the Return-key submit. Each is worked out from the
 * edit's current settings at the time of the call, so settings must be in place before rendering.
 */
#include "controls/input/EditBase.h"

#include "foundation/Common.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

void TQorEditBase::AddRequiredValidation(TIWBaseHTMLComponentContext& AContext, std::string_view Field) const {
    // A field the user cannot fill in is never demanded, as that would block the submit for good.
    if (!FRequired || !Enabled() || !FEditable) return;
    AContext.AddValidation("getSubmitForm()." + std::string(Field) + ".value.length==0",
                           FFriendlyName + " is a required field.");
}

std::string TQorEditBase::LabelHTML(TIWBaseHTMLComponentContext& AContext, const std::string& Caption,
                                    TAlignment Alignment, bool UseAlignment) const {
    TIWLabel label;
    label.SetName(Name() + "LBL");
    label.SetCaption(Caption);
    label.SetFont(Font());
    std::string html = RenderControlToText(label, AContext);
    if (UseAlignment && Alignment != taLeftJustify)
        html = "<div style=\"" + AlignmentStyle(Alignment) + "\">" + html + "</div>";
    return html;
}

std::string TQorEditBase::ReturnSubmitScript() const {
    // An assigned OnSubmit wins even in edits that take Return for themselves.
    if (!OnSubmit && !KeepsReturnSubmit()) return {};
    return "if (event.keyCode == 13) { " + SubmitCall("", DoSubmitValidation()) + " }";
}

std::string AlignmentStyle(TAlignment Alignment) {
    switch (Alignment) {
        case taRightJustify:
            return " text-align:right;";
        case taCenter:
            return " text-align:center;";
        case taLeftJustify:
            break;
    }
    return {};
}

}  // namespace qor
