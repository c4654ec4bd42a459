/*
 * Caps the size of controls without a visible body and writes a block of author-supplied lines
 * into the page inside an element chosen by code type. Changes to the lines or the type invalidate
 * the control.
 */
#include "controls/input/IWQVOCtrls.h"

#include <algorithm>

namespace qor {

// Sends the framework's initial bounds through the cap, which they would otherwise escape until
// the next SetBounds.
TQorNVControl::TQorNVControl() { SetBounds(Left(), Top(), Width(), Height()); }

void TQorNVControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TIWControl::SetBounds(ALeft, ATop, std::min(AWidth, kMaxSize), std::min(AHeight, kMaxSize));
}

TQorClientCode::TQorClientCode() : FCode(std::make_unique<TStringList>()) {
    FCaption = "JS";
    FCode->OnChange = [this](TStringList&) { Invalidate(); };
}

// Setting the same type again causes no redraw.
void TQorClientCode::SetCodeType(TCodeType Value) {
    if (FCodeType == Value) return;
    FCodeType = Value;
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TQorClientCode::RenderHTML(TIWBaseHTMLComponentContext& /*AContext*/) {
    std::unique_ptr<TIWHTMLTag> tag;
    switch (FCodeType) {
        case ctScript: tag = TIWHTMLTag::CreateTag("SCRIPT"); break;
        case ctCSS:
            tag = TIWHTMLTag::CreateTag("STYLE");
            tag->AddStringParam("TYPE", "text/css");
            break;
        case ctRaw: tag = TIWHTMLTag::CreateTag("DIV"); break;
    }
    std::string text;
    for (const std::string& line : *FCode) {
        text += line;
        text += "\r\n";
    }
    tag->Contents().AddText(text);
    return tag;
}

}  // namespace qor
