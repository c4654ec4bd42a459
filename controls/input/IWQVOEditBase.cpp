/*
 * Builds the fragments that edits add to their input tag or page: required-field check, read-only
 * label, asynchronous event calls and Return-key submit. AddAsyncEvents works on a tag the caller
 * has already made and keeps the script found there, while the others return text or register with
 * the page context.
 */
#include "controls/input/IWQVOEditBase.h"

#include "foundation/IWQVOBase.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

void TQorEditBase::AddRequiredValidation(TIWBaseHTMLComponentContext& AContext, std::string_view Field) const {
    if (!FRequired || !Enabled() || !FEditable) return;
    // The expression describes the failing case: it is true when the field is empty, and the
    // message belongs to that.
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
    // Left needs no wrapper, since AlignmentStyle returns nothing for it.
    if (UseAlignment && Alignment != taLeftJustify)
        html = "<div style=\"" + AlignmentStyle(Alignment) + "\">" + html + "</div>";
    return html;
}

void TQorEditBase::AddAsyncEvents(TIWBaseHTMLComponentContext& AContext, TIWHTMLTag& Input) {
    const struct {
        const char* attribute;
        // Held by reference, so the table must not outlive this call.
        const TIWAsyncEvent& event;
        const char* handler;
        const char* jsEvent;
    } events[] = {{"onchange", OnAsyncChange, "DoOnAsyncChange", "onChange"},
                  {"onfocus", OnAsyncEnter, "DoOnAsyncEnter", "onFocus"},
                  {"onblur", OnAsyncExit, "DoOnAsyncExit", "onBlur"},
                  {"onclick", OnAsyncClick, "DoOnAsyncClick", "onClick"},
                  {"ondblclick", OnAsyncDoubleClick, "DoOnAsyncDoubleClick", "onDblClick"},
                  {"onkeydown", OnAsyncKeyDown, "DoOnAsyncKeyDown", "onKeyDown"},
                  {"onkeyup", OnAsyncKeyUp, "DoOnAsyncKeyUp", "onKeyUp"},
                  {"onmousedown", OnAsyncMouseDown, "DoOnAsyncMouseDown", "onMouseDown"},
                  {"onmouseup", OnAsyncMouseUp, "DoOnAsyncMouseUp", "onMouseUp"}};
    for (const auto& e : events) {
        const std::string call = AsyncClickCall(AContext, e.event, e.handler, e.jsEvent);
        // The value written is the new call followed by the script the tag already holds, so the
        // call's text must allow more script after it. An event without a call leaves its
        // attribute untouched.
        if (!call.empty()) Input.AddStringParam(e.attribute, call + Input.Param(e.attribute));
    }
}

std::string TQorEditBase::ReturnSubmitScript() const {
    // Only an edit that has no OnSubmit and also declines the framework's submit gets no script.
    if (!OnSubmit && !KeepsReturnSubmit()) return {};
    return "if (event.keyCode == 13) { " + SubmitCall("", DoSubmitValidation()) + " }";
}

std::string AlignmentStyle(TAlignment Alignment) {
    switch (Alignment) {
        case taRightJustify: return " text-align:right;";
        case taCenter: return " text-align:center;";
        case taLeftJustify: break;
    }
    return {};
}

}  // namespace qor
