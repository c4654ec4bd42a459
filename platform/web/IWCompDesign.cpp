// The framework controls' design view: each shows its text roughly as the
// browser will. Served pages never come here.
#include <algorithm>
#include <string>

#include "platform/graphics/PaintCanvas.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWCompMemo.h"

namespace qor {
namespace {

// Left margin of the text in edits, memos and lists, and the top margin of a memo.
constexpr int kTextMargin = 3;
// Width kept for the drop-down arrow, and the left edge of a check box caption.
constexpr int kGlyphSpace = 18;

// A white (or coloured) sunken box, as edits and lists are drawn.
void EditBox(TPaintCanvas& c, int w, int h, TColor color) {
    // clNone stands for no colour chosen and falls back to white.
    c.Brush = {color == clNone ? clWhite : color, TBrushStyle::bsSolid};
    c.FillRect(Rect(0, 0, w, h));
    c.SunkenFrame(Rect(0, 0, w, h));
}

}  // namespace

void TIWCustomLabel::IWPaint() {
    TPaintCanvas* c = Canvas();
    // Without a canvas there is nothing to draw on; every painter here checks this first.
    if (!c) return;
    if (BGColor() != clNone) {
        c->Brush = {BGColor(), TBrushStyle::bsSolid};
        c->FillRect(Rect(0, 0, Width(), Height()));
    }
    // A label without a caption shows its name, so it can still be seen in the design view.
    c->TextOut(0, 0, Caption().empty() ? Name() : Caption());
}

void TIWButton::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const TRect face = Rect(0, 0, Width(), Height());
    c->ButtonFace(face);
    if (Color() != clNone) {
        c->Brush = {Color(), TBrushStyle::bsSolid};
        // Two pixels in from each side, so the button's edge stays visible around the colour.
        c->FillRect(Rect(2, 2, Width() - 2, Height() - 2));
    }
    DesignTextCentered(face, Caption());
}

void TIWCustomEdit::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    EditBox(*c, Width(), Height(), BGColor());
    // The text is centred vertically: a height of 21 and a text height of 13 put it at y = 4.
    c->TextRect(Rect(2, 2, Width() - 2, Height() - 2), kTextMargin, (Height() - c->TextHeight(Text())) / 2, Text());
}

void TIWCustomMemo::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    EditBox(*c, Width(), Height(), BGColor());
    const std::string text = Text();
    // One step for all lines, measured on letters that reach above and below, so empty lines take
    // the same room.
    const int step = c->TextHeight("gh");
    std::size_t start = 0;
    // The test is <= so that text ending in a line feed still gets its last, empty line. For
    // "a\nb" start goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
    for (int y = kTextMargin; start <= text.size() && y < Height(); y += step) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Lines may end in CR LF; the CR is not drawn.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        c->TextRect(Rect(2, 2, Width() - 2, Height() - 2), kTextMargin, y, line);
        start = end + 1;
    }
}

void TIWCustomListCombo::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    EditBox(*c, Width(), Height(), BGColor());
    const int step = c->TextHeight("gh");
    // Too low for two lines means a drop-down. With a step of 13 the limit is 2 * 13 + 2 * 3 = 32,
    // so a height of 21 is a drop-down and 100 a list.
    const bool dropDown = Height() < 2 * step + 2 * kTextMargin;
    const TRect inside = Rect(2, 2, Width() - (dropDown ? kGlyphSpace + 2 : 2), Height() - 2);
    for (int i = 0, y = 2; i < Items().Count() && y < Height(); ++i, y += step) {
        c->TextRect(inside, kTextMargin, y, ItemText(i));
        // A drop-down has room for a single line.
        if (dropDown) break;
    }
    if (dropDown) c->ArrowButton(Rect(Width() - kGlyphSpace - 2, 2, Width() - 2, Height() - 2), TArrowKind::akDown);
}

void TIWCustomCheckBox::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    // The box is 13 pixels high and centred; a control lower than that starts it at 0 instead of
    // above its top edge.
    const int top = std::max(0, (Height() - 13) / 2);
    c->Brush = {clWhite, TBrushStyle::bsSolid};
    c->Pen = {clGray, 1, TPenStyle::psSolid};
    c->Rectangle(1, top, 14, top + 13);
    if (Checked()) {
        c->Brush.Color = clBlack;
        // The mark is a filled square, 3 pixels in from each side of the box.
        c->FillRect(Rect(4, top + 3, 11, top + 10));
    }
    c->TextOut(kGlyphSpace, (Height() - c->TextHeight(Caption())) / 2, Caption());
}

}  // namespace qor
