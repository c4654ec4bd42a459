#pragma once
// Multi-line text input.
#include "platform/rtl/Classes.h"
#include "platform/web/IWCompBase.h"

namespace qor {

class TIWCustomMemo : public TIWStdControl {
public:
    // The design view (see the framework controls' design file).
    void IWPaint() override;
    TIWCustomMemo();

    TStringList& Lines() { return lines_; }
    const TStringList& Lines() const { return lines_; }
    void SetLines(const TStringList& v) { lines_.Assign(v); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // Characters at most; 0 is no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool VertScrollBar() const { return vertScrollBar_; }
    void SetVertScrollBar(bool v);
    TColor BGColor() const { return bgColor_; }
    void SetBGColor(TColor v);

    TIWAsyncEvent OnAsyncChange;
    TIWAsyncEvent OnAsyncExit;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;

    // The lines joined by CR LF, without a line break after the last.
    std::string Text() const;

private:
    TStringList lines_;
    bool posting_ = false;
    bool readOnly_ = false;
    int maxLength_ = 0;
    bool vertScrollBar_ = true;
    TColor bgColor_ = clNone;
};

class TIWMemo : public TIWCustomMemo {};

}  // namespace qor
