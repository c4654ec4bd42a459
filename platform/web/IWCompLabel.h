#pragma once
// Labels and text blocks.
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/web/IWCompBase.h"

namespace qor {

// A line of text. The caption is text, escaped when written, unless
// RawText says the page author wrote it as HTML.
class TIWCustomLabel : public TIWStdControl {
public:
    // The design view (see the framework controls' design file).
    void IWPaint() override;
    TIWCustomLabel();

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v);
    bool RawText() const { return rawText_; }
    void SetRawText(bool v);
    // An auto-sized label takes the size of its text; otherwise it keeps
    // its width and height.
    bool AutoSize() const { return !RenderSize(); }
    void SetAutoSize(bool v);
    // Background colour; clNone for none.
    TColor BGColor() const { return bgColor_; }
    void SetBGColor(TColor v);

    TIWAsyncEvent OnAsyncClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

protected:
    // The label's inner markup.
    virtual std::string InnerHTML() const;
    virtual std::string_view AsyncTypeName() const { return "TIWLABEL"; }

private:
    std::string caption_;
    bool rawText_ = false;
    TColor bgColor_ = clNone;
};

class TIWLabel : public TIWCustomLabel {};

// A block of lines. With WantReturns every line starts on its own line;
// without it the lines run on, separated by a blank.
class TIWText : public TIWStdControl {
public:
    TIWText();

    TStringList& Lines() { return lines_; }
    const TStringList& Lines() const { return lines_; }
    void SetLines(const TStringList& v) { lines_.Assign(v); }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v);
    bool RawText() const { return rawText_; }
    void SetRawText(bool v);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

private:
    std::string InnerHTML() const;
    TStringList lines_;
    bool wantReturns_ = true;
    bool rawText_ = false;
};

}  // namespace qor
