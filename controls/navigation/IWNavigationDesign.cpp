// The navigation controls' design view on the design canvas; served pages
// never come here.
#include <algorithm>
#include <string>

#include "controls/navigation/IWAdvToolButton.h"
#include "controls/navigation/IWQVOMenus.h"
#include "controls/navigation/IWQVOPopup.h"
#include "controls/navigation/IWQVOTreeView.h"
#include "foundation/IWHTMLText.h"
#include "platform/graphics/PaintCanvas.h"
#include "platform/web/Menus.h"

namespace qor {
namespace {

// Passed to each GradientFill call in these painters, so all gradients of the design view are
// equally fine.
constexpr int kGradientSteps = 80;
// Space beside a caption of the horizontal static menu.
constexpr int kHorizontalItemPadding = 10;
// Rows of the tree view's root texts.
constexpr int kTreeRowStep = 12;

// The clear brush keeps the rectangle from painting over what is already drawn. The pen goes back
// to solid at the end, but the brush stays clear, so a caller that fills afterwards has to set it
// again.
void DottedBounds(TPaintCanvas& c, int width, int height) {
    c.Brush.Style = TBrushStyle::bsClear;
    c.Pen = {clBlack, 1, TPenStyle::psDot};
    c.Rectangle(0, 0, width, height);
    c.Pen.Style = TPenStyle::psSolid;
}

}  // namespace

void TQorStaticMenu::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    // Running edge of the next cell: an x value in the horizontal layout and a y value otherwise.
    int pos = 0;
    for (int i = 0; i < Items().Count(); ++i) {
        const std::string caption(ServedCaption(Items()[i]->Caption()));
        THTMLTextOptions measure;
        measure.CheckHeight = true;
        // A horizontal caption stays on one line because its width decides the cell width; a
        // vertical one wraps within the menu width and its height counts.
        measure.WordWrap = Layout() != smlHorizontal;
        THTMLTextResult size;
        DrawHTMLText(c, caption, Rect(0, 0, Width(), Height()), measure, size);
        // Horizontal captions 40 and 60 pixels wide give cells from 0 to 50 and from 50 to 120. In
        // a vertical menu a positive ItemHeight overrides the measured height.
        TRect cell = Layout() == smlHorizontal
                         ? Rect(pos, 0, pos + size.Width + kHorizontalItemPadding, Height())
                         : Rect(0, pos, Width(), pos + (ItemHeight() > 0 ? ItemHeight() : size.Height));
        c.Brush = {Color() == clNone ? clWhite : Color(), TBrushStyle::bsSolid};
        // Without a border colour the pen takes the fill colour, so the outline vanishes into the
        // cell.
        c.Pen = {BorderColor() == clNone ? c.Brush.Color : BorderColor(), 1, TPenStyle::psSolid};
        c.Rectangle(cell);
        DrawHTMLText(c, caption, Rect(cell.Left + 2, cell.Top + 1, cell.Right - 2, cell.Bottom), &pictureCache_);
        pos = Layout() == smlHorizontal ? cell.Right : cell.Bottom;
    }
    // Drawn last, because the filled cells would cover the dots.
    DottedBounds(c, Width(), Height());
}

void TQorMainMenu::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    std::vector<std::string> roots;
    if (Menu())
        for (int i = 0; i < Menu()->Items().Count(); ++i)
            if (Menu()->Items()[i]->Visible()) roots.push_back(Menu()->Items()[i]->Caption());
    // Hidden roots do not count, so a menu with only hidden entries also gets the plain frame.
    // Leaving here also keeps the division below from dividing by zero.
    if (roots.empty()) {
        PaintDesignFrame();
        return;
    }
    DesignFont(RootItemFont());
    // Whole pixels only: a width of 100 with three roots gives cells of 33 and leaves the last
    // pixel unpainted.
    const int each = Width() / int(roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const TRect cell = Rect(int(i) * each, 0, int(i + 1) * each, Height());
        // A gradient needs both colours. With just one set the cell is flat, in RootItemColor or,
        // if that is the missing one, in the button face colour.
        if (RootItemColorTo() != clNone && RootItemColor() != clNone) {
            c.GradientFill(cell, RootItemColor(), RootItemColorTo(), kGradientSteps,
                           RootItemGradientDirection() == gdVertical);
        } else {
            c.Brush = {RootItemColor() == clNone ? clBtnFace : RootItemColor(), TBrushStyle::bsSolid};
            c.FillRect(cell);
        }
        if (RootItemBorderColor() != clNone) c.FrameRect(cell, RootItemBorderColor());
        DesignTextCentered(cell, std::string(TQorStaticMenu::ServedCaption(roots[i])));
    }
}

void TQorPopupMenuButton::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const TRect face = Rect(0, 0, Width(), Height());
    c.Brush = {ButtonColor() == clNone ? clSilver : ButtonColor(), TBrushStyle::bsSolid};
    c.FillRect(face);
    c.Frame3D(face, clBtnHighlight, cl3DDkShadow);
    // The inner frame lies one pixel inside the outer one. Its top and left edges use the face
    // colour, still held by the brush, so only the shadow at the bottom and right shows.
    c.Frame3D(Rect(1, 1, Width() - 1, Height() - 1), c.Brush.Color, clBtnShadow);
    DesignFont(ButtonFont());
    DesignTextCentered(face, Caption());
}

void TQorAdvToolButton::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const TRect face = Rect(0, 0, Width(), Height());
    // A missing end colour falls back to this start colour, which makes the gradient a flat fill.
    const TColor from = BackColor() == clNone ? clBtnFace : BackColor();
    c.GradientFill(face, from, BackColorTo() == clNone ? from : BackColorTo(), kGradientSteps,
                   BackColorGradientDirection() == gdVertical);
    DesignTextCentered(face, Text());
}

void TQorAdvTreeView::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    c.Brush = {BGColor() == clNone ? clWhite : BGColor(), TBrushStyle::bsSolid};
    c.Pen = {clGray, 1, TPenStyle::psSolid};
    c.Rectangle(0, 0, Width(), Height());
    // An empty tree shows its component name, so it can still be told apart on the canvas.
    if (Items().Count() == 0) {
        c.TextOut(2, 2, Name());
        return;
    }
    // Line height plus a fixed gap: with text 13 pixels high the step is 25 and the rows start at
    // 2, 27 and 52. Only the top collection is walked, so child nodes are not drawn.
    const int step = c.TextHeight("gh") + kTreeRowStep;
    for (int i = 0; i < Items().Count(); ++i) c.TextOut(2, 2 + i * step, Items().Item(i)->Text());
}

}  // namespace qor
