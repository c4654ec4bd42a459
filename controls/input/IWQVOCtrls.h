#pragma once
// Small page controls of the input family: the client-code control, which
// places a block of script, style sheet or raw markup into the page, on the
// base of controls without a visible body of their own.

#include <memory>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/web/IWControl.h"

namespace qor {

// A page control with no visible body: in a form designer it shows as a
// small box with a caption, never larger than kMaxSize either way.
class TQorNVControl : public TIWControl {
public:
    static constexpr int kMaxSize = 29;

    TQorNVControl();

    // The framework control's bounds, then width and height capped.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // The design-view caption.
    const std::string& Caption() const { return FCaption; }

protected:
    std::string FCaption;
};

enum TCodeType { ctScript, ctCSS, ctRaw };

// Writes the lines of Code into the page as they stand: in a SCRIPT element
// (ctScript), a STYLE element of type "text/css" (ctCSS) or a DIV (ctRaw),
// each line followed by CR LF. Code is the page author's text, never input.
class TQorClientCode : public TQorNVControl {
public:
    TQorClientCode();

    TStringList& Code() { return *FCode; }
    const TStringList& Code() const { return *FCode; }
    // Copies the given lines.
    void SetCode(const TStringList& Value) { FCode->Assign(Value); }
    TCodeType CodeType() const { return FCodeType; }
    void SetCodeType(TCodeType Value);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;

private:
    std::unique_ptr<TStringList> FCode;
    TCodeType FCodeType = ctScript;
};

}  // namespace qor
