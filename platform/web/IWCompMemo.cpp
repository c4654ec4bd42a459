/*
 * Renders a multi-line text control as a TEXTAREA, sends its text again in async replies and takes
 * posted text back into the line list. The list's change handler marks the control for redrawing,
 * and a flag shared with SetValue silences it while posted text is stored. Text joins the lines
 * for both render paths.
 */
#include "platform/web/IWCompMemo.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

TIWCustomMemo::TIWCustomMemo() {
    SetBounds(0, 0, 121, 121);
    // Edits made through Lines() end up here too, so server code can change the list directly and
    // the control is still invalidated.
    lines_.OnChange = [this](TStringList&) {
        if (!posting_) Invalidate();
    };
}

void TIWCustomMemo::SetReadOnly(bool v) {
    if (readOnly_ == v) return;
    readOnly_ = v;
    Invalidate();
}

void TIWCustomMemo::SetMaxLength(int v) {
    if (v < 0) v = 0;
    if (maxLength_ == v) return;
    maxLength_ = v;
    Invalidate();
}

void TIWCustomMemo::SetVertScrollBar(bool v) {
    if (vertScrollBar_ == v) return;
    vertScrollBar_ = v;
    Invalidate();
}

void TIWCustomMemo::SetBGColor(TColor v) {
    if (bgColor_ == v) return;
    bgColor_ = v;
    Invalidate();
}

// An empty list and a single empty line both give an empty string; the lines "a" and "" give "a"
// followed by CR LF.
std::string TIWCustomMemo::Text() const {
    std::string out;
    for (int i = 0; i < lines_.Count(); ++i) {
        if (i > 0) out += "\r\n";
        out += lines_[i];
    }
    return out;
}

std::unique_ptr<TIWHTMLTag> TIWCustomMemo::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWHTMLTag::CreateTag("TEXTAREA");
    tag->AddStringParam("name", HTMLName());
    // Left out at 0, since a maxlength of 0 would let nothing be typed.
    if (maxLength_ > 0) tag->AddIntegerParam("maxlength", maxLength_);
    tag->AddBoolParam("readonly", readOnly_);
    tag->AddBoolParam("disabled", !Enabled());
    std::string style = FontStyle(AContext);
    style += vertScrollBar_ ? "overflow-y:scroll;" : "overflow-y:hidden;";
    style += "resize:none;box-sizing:border-box;";
    if (const std::string bg = ColorToHTML(bgColor_); !bg.empty()) style += "background-color:" + bg + ";";
    tag->AddStringParam("style", style);
    tag->AddStringParam("class", Css());
    tag->AddStringParam("onchange", AsyncClickCall(AContext, OnAsyncChange, "DoOnAsyncChange", "onChange"));
    tag->AddStringParam("onblur", AsyncClickCall(AContext, OnAsyncExit, "DoOnAsyncExit", "onBlur"));
    // The parser drops one line break right after the start tag; this one
    // keeps a leading empty line of the text.
    tag->Contents().AddText("\n");
    tag->Contents().AddEscapedText(Text());
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWCustomMemo::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TIWMEMO");
    AddAsyncValue(*tag, Text());
    return tag;
}

void TIWCustomMemo::SetValue(const std::string& AValue) {
    // The readonly and disabled attributes bind the page alone, so a posted value is dropped here
    // as well.
    if (readOnly_ || !Enabled()) return;
    if (maxLength_ > 0) {
        // Browsers count a posted CR LF as one character.
        std::size_t n = Utf8Length(AValue);
        // Each CR LF pair takes one off: "ab", CR LF, "cd" has 6 characters and counts as 5.
        for (std::size_t p = AValue.find("\r\n"); p != std::string::npos; p = AValue.find("\r\n", p + 2)) --n;
        if (n > static_cast<std::size_t>(maxLength_))
            throw EIWInvalidValue("The text is longer than " + std::to_string(maxLength_) + " characters.");
    }
    // The destructor clears the flag even when SetText throws; left set, it would mute later
    // changes to the lines.
    struct Posting {
        bool& flag;
        explicit Posting(bool& f) : flag(f) { flag = true; }
        ~Posting() { flag = false; }
    } posting(posting_);
    lines_.SetText(AValue);
}

}  // namespace qor
