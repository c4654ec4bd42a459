// The panels' design view on the design canvas; served pages never come
// here.
#include <algorithm>
#include <string>

#include "controls/panels/IWAdvMessageDialog.h"
#include "controls/panels/IWAdvSelector.h"
#include "controls/panels/IWContinuousScroll.h"
#include "controls/panels/IWHelpTip.h"
#include "controls/panels/IWMultiColumnComboBox.h"
#include "controls/panels/IWAdvRadioGroup.h"
#include "controls/panels/IWQVOCalculatingLabel.h"
#include "platform/graphics/PaintCanvas.h"

namespace qor {
namespace {

constexpr int kGradientSteps = 80;
constexpr int kDropDownWidth = 18;
// The continuous-scroll list's frame when it has no border colour.
constexpr TColor kLightGrayFrame = 0xD3D3D3;
constexpr int kHelpTipFontSize = 10;
// Serves twice: as the height of a radio row and as the distance from a circle's left edge to its
// text, which leaves 5 pixels beside the 13-pixel circle.
constexpr int kRadioRow = 18;
constexpr int kTextMargin = 3;

}  // namespace

void TQorAdvMessageDialog::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    c->Brush = {clBtnFace, TBrushStyle::bsSolid};
    c->FillRect(Rect(0, 0, Width(), Height()));
    DesignTextCentered(Rect(0, 0, Width(), Height()), Name());
}

void TQorHelpTip::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const TRasterImage* picture = Image().Empty() ? nullptr : Image().Picture();
    if (picture && !picture->Empty()) {
        c->StretchDraw(Rect(0, 0, Width(), Height()), *picture);
        return;
    }
    std::string text;
    // Lines are joined with nothing between them, so "Read" and "more" show as "Readmore"; no text
    // at all shows kDefaultLinkText.
    for (int i = 0; i < LinesText().Count(); ++i) text += LinesText()[i];
    c->Font.SetColor(LinkColor() == clNone ? clBlue : LinkColor());
    c->Font.SetSize(kHelpTipFontSize);
    c->TextOut(0, 0, text.empty() ? std::string(kDefaultLinkText) : text);
}

void TQorContinuousScroll::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    // A clear brush draws the frame without filling it. With no border colour, the frame is one
    // pixel wide and BorderWidth is ignored.
    c->Brush.Style = TBrushStyle::bsClear;
    if (BorderColor() == clNone)
        c->Pen = {kLightGrayFrame, 1, TPenStyle::psSolid};
    else
        c->Pen = {BorderColor(), BorderWidth(), TPenStyle::psSolid};
    c->Rectangle(0, 0, Width(), Height());
    DesignTextCentered(Rect(0, 0, Width(), Height()), Name());
}

void TQorAdvSelector::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const TRect face = Rect(0, 0, Width(), Height());
    const TColor from = BackColor() == clNone ? clWhite : BackColor();
    // With no end colour the gradient runs from a colour to itself, which is a plain fill.
    c->GradientFill(face, from, BackColorTo() == clNone ? from : BackColorTo(), kGradientSteps,
                    BackColorGradientDirection() == gdVertical);
    DesignTextCentered(face, Text());
    if (ShowDropDownButton()) {
        // A down arrow stands in for the symbol font's arrow glyph.
        const int cx = Width() - kDropDownWidth / 2, cy = Height() / 2;
        // The arrow takes the font's colour to match the text. At 100 by 22 the centre is (91,
        // 11), so the corners are (87, 9), (95, 9) and (91, 13).
        c->Brush = {c->Font.Color(), TBrushStyle::bsSolid};
        c->Pen = {c->Font.Color(), 1, TPenStyle::psSolid};
        c->Polygon({{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}});
    }
}

void TQorMultiColumnComboBox::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    c->Brush = {clWhite, TBrushStyle::bsSolid};
    c->Pen = {clBlack, 1, TPenStyle::psSolid};
    // The box has a fixed height, whatever the control's own; the button stays one pixel inside it
    // so that the frame remains visible.
    c->Rectangle(4, 4, Width(), 20);
    c->ArrowButton(Rect(Width() - kDropDownWidth, 5, Width() - 1, 19), TArrowKind::akDown);
}

void TQorAdvRadioGroup::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    c->Brush = {BackGroundColor() == clNone ? clWhite : BackGroundColor(), TBrushStyle::bsSolid};
    c->Pen = {BorderColor() == clNone ? clGray : BorderColor(), 1, TPenStyle::psSolid};
    c->Rectangle(0, 0, Width(), Height());
    if (Items().Count() == 0 && Caption().empty()) {
        DesignTextCentered(Rect(0, 0, Width(), Height()), Name());
        return;
    }
    int top = 2;
    if (!Caption().empty()) {
        c->TextOut(4, top, Caption());
        top += kRadioRow;
    }
    // Zero or negative columns count as one, since the value divides below.
    const int columns = std::max(1, Columns());
    // Rounded up so that no item is left over: 7 items in 3 columns give 3 per column, filled 3, 3
    // and 1.
    const int perColumn = (Items().Count() + columns - 1) / columns;
    const int columnWidth = Width() / columns;
    for (int i = 0; i < Items().Count(); ++i) {
        // Items run down a column before the next one starts. With 3 per column and a column width
        // of 100, item 4 is in column 1, row 1, at x = 104 and y = top + 18.
        const int x = 4 + i / std::max(1, perColumn) * columnWidth, y = top + i % std::max(1, perColumn) * kRadioRow;
        // Set again for each item, because the first item's dot leaves both brush and pen black.
        c->Brush = {clWhite, TBrushStyle::bsSolid};
        c->Pen = {clGray, 1, TPenStyle::psSolid};
        c->Ellipse(x, y + 2, x + 13, y + 15);
        if (i == 0) {
            c->Brush.Color = clBlack;
            c->Pen.Color = clBlack;
            c->Ellipse(x + 4, y + 6, x + 9, y + 11);
        }
        c->TextOut(x + kRadioRow, y + 1, Items()[i]);
    }
}

void TQorCalculatingLabel::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const TRect box = Rect(0, 0, Width(), Height());
    c->Brush = {BGColor() == clNone ? clWhite : BGColor(), TBrushStyle::bsSolid};
    c->FillRect(box);
    c->Frame3D(box, clBlack, clSilver);
    // The grey line goes on after the fill, which would cover it; it runs up the left side and
    // along the top, one pixel in.
    c->Pen = {clGray, 1, TPenStyle::psSolid};
    c->MoveTo(1, Height() - 2);
    c->LineTo(1, 1);
    c->LineTo(Width() - 1, 1);
    c->TextRect(box, kTextMargin, kTextMargin, Text());
}

}  // namespace qor
