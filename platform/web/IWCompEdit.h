#pragma once
// One-line text input.
#include <string>

#include "platform/web/IWCompBase.h"

namespace qor {

class TIWCustomEdit : public TIWStdControl {
public:
    // The design view (see the framework controls' design file).
    void IWPaint() override;
    TIWCustomEdit();

    const std::string& Text() const { return text_; }
    void SetText(std::string v);
    // Typed characters show as dots; the text is never written back into
    // the page.
    bool PasswordPrompt() const { return passwordPrompt_; }
    void SetPasswordPrompt(bool v);
    // A read-only edit keeps its server text; posted text is ignored.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // Characters at most; 0 is no limit. Longer posted text is rejected.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    TColor BGColor() const { return bgColor_; }
    void SetBGColor(TColor v);

    // Full submit when the user presses Enter in the edit.
    TIWNotifyEvent OnSubmit;
    TIWAsyncEvent OnAsyncChange;
    TIWAsyncEvent OnAsyncEnter;
    TIWAsyncEvent OnAsyncExit;
    TIWAsyncEvent OnAsyncClick;
    TIWAsyncEvent OnAsyncDoubleClick;
    TIWAsyncEvent OnAsyncKeyDown;
    TIWAsyncEvent OnAsyncKeyUp;
    TIWAsyncEvent OnAsyncMouseDown;
    TIWAsyncEvent OnAsyncMouseUp;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

protected:
    virtual std::string_view AsyncTypeName() const { return "TIWEDIT"; }
    // Hooks the asynchronous events above on an input (each call in front
    // of the input's own script for that event); edits with markup of
    // their own call it for their input.
    void AddAsyncEvents(TIWBaseHTMLComponentContext& AContext, TIWHTMLTag& Input);

private:
    std::string text_;
    bool passwordPrompt_ = false;
    bool readOnly_ = false;
    int maxLength_ = 0;
    TColor bgColor_ = clNone;
};

class TIWEdit : public TIWCustomEdit {};

}  // namespace qor
