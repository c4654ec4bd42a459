#include "controls/input/DBSpinEdit.h"

#include <cstdint>

#include "platform/rtl/Exception.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWCompBase.h"
#include "platform/web/IWEscape.h"

namespace qor {

TQorDBAdvSpinEdit::TQorDBAdvSpinEdit() : FBinding(std::make_unique<TQorQVODataLink>(this)) {}

void TQorDBAdvSpinEdit::SetEditableState() {
    const bool editable = !AutoEditable() || InEditMode(FBinding.DataSet());
    if (Editable() != editable) SetEditable(editable);
}

std::unique_ptr<TIWHTMLTag> TQorDBAdvSpinEdit::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    TField* f = nullptr;
    if (FBinding.Field(f)) {
        SetText(f->AsString());
        SetEditableState();
    } else {
        SetText("");
        if (AutoEditable() && Editable()) SetEditable(false);
    }
    FBinding.NoteDrawn(false, Text());
    AddDrawnScript(AContext, FBinding, HTMLName() + "ED", false);
    return TQorAdvSpinEdit::RenderHTML(AContext);
}

std::unique_ptr<TIWXMLTag> TQorDBAdvSpinEdit::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    TField* f = nullptr;
    const bool bound = FBinding.Field(f);
    if (bound) {
        SetEditableState();
        if (InEditMode(FBinding.DataSet())) {
            std::string text = f->AsString();
            // A stored text that is no number is shown as it is.
            try {
                if (!f->IsNull()) text = std::to_string(f->AsLargeInt());
            } catch (const EConvertError&) {
            }
            SetText(text);
        } else {
            const std::string shown = f->DisplayText();
            std::int64_t v = 0;
            SetText(shown.empty() ? std::string()
                                  : std::to_string(ParsePostedInt(shown, INT32_MIN, INT32_MAX, v) ? v : 0));
        }
    }
    FBinding.NoteDrawn(true, Text());
    AddDrawnScript(AContext, FBinding, HTMLName() + "ED", true);
    auto tag = TQorAdvSpinEdit::RenderAsync(AContext);
    // The spin edit's reply writes the number; the field's own text (empty
    // for null) goes into the edit and into the hidden input that the next
    // request posts, so that a later post does not carry an older record's
    // value.
    if (TIWApplication* app = AContext.WebApplication(); app && bound) {
        const std::string& N = HTMLName();
        const std::string value = JSString(Text());
        std::string js;
        for (const std::string& id : {N + "ED", N + "_INPUT"})
            js += "if (document.getElementById(\"" + id + "\")) document.getElementById(\"" + id + "\").value = \"" +
                  value + "\";\r";
        app->CallBackResponse().AddJavaScriptToExecute(js);
    }
    return tag;
}

void TQorDBAdvSpinEdit::SetValue(const std::string& AValue) {
    TakePosted(AValue);
    FBinding.NoteHeld(AValue);
}

void TQorDBAdvSpinEdit::TakePosted(const std::string& AValue) {
    // Untouched by the user: not read as a number, nothing stored.
    if (FBinding.Untouched(Editable(), Text(), AValue)) return;
    std::string previous = Text();
    TQorAdvSpinEdit::SetValue(AValue);
    try {
        FBinding.StoreText(Editable(), previous, Text(), false);
    } catch (const Exception&) {
        // A value the field refuses leaves the edit as it was.
        SetText(std::move(previous));
        throw;
    }
}

}  // namespace qor
