/*
 * Writes captions and blocks of lines as HTML, once as a full tag and again as inner markup for
 * asynchronous updates. Both renders take their content from InnerHTML, so escaping and line
 * joining are decided in one place. Setters compare first and call Invalidate only on a real
 * change.
 */
#include "platform/web/IWCompLabel.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

// ---------------------------------------------------------------------------
// TIWCustomLabel

TIWCustomLabel::TIWCustomLabel() {
    // AutoSize is stored as the opposite of RenderSize, so a new label starts auto-sized.
    SetRenderSize(false);
    SetBounds(0, 0, 100, 17);
}

void TIWCustomLabel::SetCaption(std::string v) {
    if (caption_ == v) return;
    caption_ = std::move(v);
    Invalidate();
}

void TIWCustomLabel::SetRawText(bool v) {
    if (rawText_ == v) return;
    rawText_ = v;
    Invalidate();
}

void TIWCustomLabel::SetAutoSize(bool v) {
    if (AutoSize() == v) return;
    SetRenderSize(!v);
    Invalidate();
}

void TIWCustomLabel::SetBGColor(TColor v) {
    if (bgColor_ == v) return;
    bgColor_ = v;
    Invalidate();
}

// Raw captions go out as they stand, so whoever sets RawText must supply finished HTML.
std::string TIWCustomLabel::InnerHTML() const { return rawText_ ? caption_ : HTMLText(caption_); }

std::unique_ptr<TIWHTMLTag> TIWCustomLabel::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWHTMLTag::CreateTag("SPAN");
    std::string style = FontStyle(AContext);
    if (const std::string bg = ColorToHTML(bgColor_); !bg.empty()) style += "background-color:" + bg + ";";
    tag->AddStringParam("style", style);
    tag->AddStringParam("class", Css());
    tag->AddStringParam("onclick", AsyncClickCall(AContext, OnAsyncClick));
    tag->Contents().AddText(InnerHTML());
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWCustomLabel::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, AsyncTypeName());
    AddAsyncHTML(*tag, InnerHTML());
    return tag;
}

// ---------------------------------------------------------------------------
// TIWText

TIWText::TIWText() {
    SetBounds(0, 0, 121, 121);
    // Lines() hands out a modifiable list, so edits bypass the control's setters; this
    // notification is what invalidates it.
    lines_.OnChange = [this](TStringList&) { Invalidate(); };
}

void TIWText::SetWantReturns(bool v) {
    if (wantReturns_ == v) return;
    wantReturns_ = v;
    Invalidate();
}

void TIWText::SetRawText(bool v) {
    if (rawText_ == v) return;
    rawText_ = v;
    Invalidate();
}

std::string TIWText::InnerHTML() const {
    std::string out;
    for (int i = 0; i < lines_.Count(); ++i) {
        // The separator goes before each line but the first: "a" and "b" give "a<br>b" or "a b".
        // It is markup added outside the escaping, so it works with RawText on or off.
        if (i > 0) out += wantReturns_ ? "<br>" : " ";
        if (rawText_)
            out += lines_[i];
        else
            AppendHTMLText(out, lines_[i]);
    }
    return out;
}

std::unique_ptr<TIWHTMLTag> TIWText::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWHTMLTag::CreateTag("DIV");
    tag->AddStringParam("style", FontStyle(AContext) + "overflow:auto;");
    tag->AddStringParam("class", Css());
    tag->Contents().AddText(InnerHTML());
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWText::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TIWTEXT");
    AddAsyncHTML(*tag, InnerHTML());
    return tag;
}

}  // namespace qor
