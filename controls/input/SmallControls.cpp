/*
 * Implements the small page controls: a size-capped base, a block of author-supplied code, and
 * label, list, check box and radio group with HTML text. Setters store the value and invalidate
 * the control or pass it on as the caption, and rendering later reads that state.
 */
#include "controls/input/SmallControls.h"

#include <algorithm>

namespace qor {

TQorNVControl::TQorNVControl() { SetBounds(Left(), Top(), Width(), Height()); }

// Each side is capped by itself: 100 by 10 becomes 29 by 10.
void TQorNVControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TIWControl::SetBounds(ALeft, ATop, std::min(AWidth, kMaxSize), std::min(AHeight, kMaxSize));
}

TQorClientCode::TQorClientCode() : FCode(std::make_unique<TStringList>()) {
    FCaption = "JS";
    FCode->OnChange = [this](TStringList&) { Invalidate(); };
}

void TQorClientCode::SetCodeType(TCodeType Value) {
    if (FCodeType == Value) return;
    FCodeType = Value;
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TQorClientCode::RenderHTML(TIWBaseHTMLComponentContext& /*AContext*/) {
    std::unique_ptr<TIWHTMLTag> tag;
    // Each code type must make a tag here, as the tag is used unchecked below; a new type needs
    // its own case.
    switch (FCodeType) {
        case ctScript:
            tag = TIWHTMLTag::CreateTag("SCRIPT");
            break;
        case ctCSS:
            tag = TIWHTMLTag::CreateTag("STYLE");
            tag->AddStringParam("TYPE", "text/css");
            break;
        case ctRaw:
            tag = TIWHTMLTag::CreateTag("DIV");
            break;
    }
    std::string text;
    for (const std::string& line : *FCode) {
        text += line;
        text += "\r\n";
    }
    tag->Contents().AddText(text);
    return tag;
}

// ---------------------------------------------------------------------------
// HTML-formatted controls

TQorHTMLLabel::TQorHTMLLabel() {
    SetRawText(true);
    SetAutoSize(false);
    SetRenderSize(true);
}

void TQorHTMLLabel::SetHTMLText(std::string Value) {
    FHTMLText = std::move(Value);
    // Passes the stored copy, since Value has been moved from. A caption set directly later does
    // not change FHTMLText.
    SetCaption(FHTMLText);
}

TQorHTMLList::TQorHTMLList() {
    SetBounds(0, 0, 116, 24);
    // Edits made through Items() bypass any setter, so the list itself has to report them.
    FItems.OnChange = [this](TStringList&) { Invalidate(); };
}

void TQorHTMLList::SetNumbered(bool Value) {
    if (FNumbered == Value) return;
    FNumbered = Value;
    Invalidate();
}

// Both the full page and the asynchronous reply take their items from here, which keeps the two
// alike. An empty list still yields its opening and closing tags.
std::string TQorHTMLList::ListHTML() const {
    std::string out = FNumbered ? "<ol>" : "<ul>";
    for (const std::string& item : FItems) {
        out += "<LI>";
        out += item;
        out += "</LI>\r\n";
    }
    out += FNumbered ? "</ol>" : "</ul>";
    return out;
}

std::unique_ptr<TIWHTMLTag> TQorHTMLList::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->AddStringParam("style", FontStyle(AContext));
    div->AddStringParam("class", Css());
    div->Contents().AddText(ListHTML());
    return div;
}

std::unique_ptr<TIWXMLTag> TQorHTMLList::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TQORHTMLLIST");
    AddAsyncHTML(*tag, ListHTML());
    return tag;
}

TQorHTMLCheckBox::TQorHTMLCheckBox() { SetRawText(true); }

void TQorHTMLCheckBox::SetHTMLText(std::string Value) {
    FHTMLText = std::move(Value);
    SetCaption(FHTMLText);
}

// Raw text lets the items reach the page as HTML instead of being escaped.
TQorHTMLRadioGroup::TQorHTMLRadioGroup() { SetRawText(true); }

}  // namespace qor
