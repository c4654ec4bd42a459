// The navigation controls' design view on the design canvas; served pages
// never come here.
#include <algorithm>
#include <string>

#include "controls/navigation/DBAsyncNavigator.h"
#include "controls/navigation/ExchangeBar.h"
#include "controls/navigation/Menus.h"
#include "controls/navigation/OutlookBar.h"
#include "controls/navigation/PopupMenu.h"
#include "controls/navigation/SideNavBar.h"
#include "controls/navigation/ToolButton.h"
#include "controls/navigation/TreeView.h"
#include "foundation/HTMLText.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PaintCanvas.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Resources.h"
#include "platform/web/IWImageList.h"
#include "platform/web/Menus.h"

namespace qor {
namespace {

// Step count handed to every GradientFill in the design view, so the bands, the main menu and the
// tool button all shade equally finely.
constexpr int kGradientSteps = 80;
// Space beside a caption of the horizontal static menu.
constexpr int kHorizontalItemPadding = 10;
// Rows of the tree view's root texts.
constexpr int kTreeRowStep = 12;
// The navigation bars' item rows: the text's height plus this, indented
// per tree level, the text this far from the row's left.
constexpr int kBarRowExtra = 4;
// Only the text moves by this, never the band behind it: a level 2 row starting at 5 has its text
// area from 45, and with the inset below its first letter at 49.
constexpr int kBarLevelIndent = 20;
constexpr int kBarTextInset = 4;
// Room around a navigator button's picture inside its face.
constexpr int kNavButtonPadding = 4;

// Painted last by its caller: the clear brush leaves what is already drawn inside the bounds
// untouched. The pen goes back to solid, but the brush stays clear and the pen black, so a caller
// that draws on must set both again.
void DottedBounds(TPaintCanvas& c, int width, int height) {
    c.Brush.Style = TBrushStyle::bsClear;
    c.Pen = {clBlack, 1, TPenStyle::psDot};
    c.Rectangle(0, 0, width, height);
    c.Pen.Style = TPenStyle::psSolid;
}

// A band in one colour, or a gradient when the second colour is set;
// nothing for no colour.
void Band(TPaintCanvas& c, const TRect& r, TColor from, TColor to, TQorGradientDirection direction) {
    // A band with only its second colour set takes that one as its first; the two are then equal
    // and the fill below is plain. With neither set nothing is painted and the background shows
    // through.
    if (from == clNone) from = to;
    if (from == clNone) return;
    if (to == clNone || to == from) {
        c.Brush = {from, TBrushStyle::bsSolid};
        c.FillRect(r);
        return;
    }
    c.GradientFill(r, from, to, kGradientSteps, direction == gdVertical);
}

// A frame `width` pixels wide inside the rectangle; none for no colour.
void Border(TPaintCanvas& c, TRect r, TColor color, int width) {
    if (color == clNone) return;
    // Each pass draws a one pixel frame and moves one pixel inwards, until the width is used up or
    // the rectangle is. A 10 by 4 rectangle with width 5 gets frames of 10 by 4 and 8 by 2, then
    // stops at height 0.
    for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
        c.FrameRect(r, color);
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
}

// A single line of text in the rectangle, aligned and centred vertically,
// clipped to it.
void BandText(TPaintCanvas& c, const TRect& r, std::string_view text, TAlignment align = taLeftJustify) {
    // Left alignment is the default that the next two lines replace. In a rectangle from 0 to 100
    // a text 40 wide starts at 4, at 56 when right aligned and at 30 when centred. A wider text
    // can start left of the rectangle, where TextRect cuts it off.
    int x = r.Left + kBarTextInset;
    if (align == taRightJustify) x = r.Right - kBarTextInset - c.TextWidth(text);
    if (align == taCenter) x = r.Left + (r.Width() - c.TextWidth(text)) / 2;
    c.TextRect(r, x, r.Top + (r.Height() - c.TextHeight(text)) / 2, text);
}

// One item row of a navigation bar: dividers in their band, the selected
// item on its colour, the text indented by its level.
struct TBarRow {
    // A view, not a copy: the item's text must outlive the row.
    std::string_view Caption;
    int Level = 0;
    bool Divider = false, Selected = false;
};

// How the rows of one bar are coloured, gathered once per paint and shared by its rows. In the
// selection colours clNone means no band and the normal text colour.
struct TBarRowLook {
    TColor ForeColor = clBlack;
    TColor SelectBackColor = clNone, SelectForeColor = clNone;
    TColor DividerColor = clNone, DividerColorTo = clNone, DividerForeColor = clBlack;
    TQorGradientDirection DividerDirection = gdVertical;
};

// The look of a bar's rows from its item display and divider settings
// (dividers without a text colour of their own write in black).
template <class TItemDisplay, class TDivider>
TBarRowLook RowLook(TColor foreColor, const TItemDisplay& item, const TDivider& divider) {
    TBarRowLook look;
    look.ForeColor = foreColor;
    look.SelectBackColor = item.SelectBackColor;
    look.SelectForeColor = item.SelectForeColor;
    look.DividerColor = divider.BackColor;
    look.DividerColorTo = divider.BackColorTo;
    // Tested at compile time, because not every divider type passed in needs to have a ForeColor;
    // without one this line drops out and the default black of the struct stays.
    if constexpr (requires { divider.ForeColor; }) look.DividerForeColor = divider.ForeColor;
    look.DividerDirection = divider.GradientDirection;
    return look;
}

// Sets the text colour but not the font, so the caller selects the item font first. A divider is
// tested before the selection: a selected divider keeps its divider look.
void BarRow(TPaintCanvas& c, const TRect& r, const TBarRow& row, const TBarRowLook& look) {
    TColor text = look.ForeColor;
    if (row.Divider) {
        Band(c, r, look.DividerColor, look.DividerColorTo, look.DividerDirection);
        text = look.DividerForeColor;
    } else if (row.Selected) {
        // No second colour makes this a plain band, and a SelectBackColor of clNone paints none at
        // all, leaving the panel's background under the selected text.
        Band(c, r, look.SelectBackColor, clNone, gdVertical);
        if (look.SelectForeColor != clNone) text = look.SelectForeColor;
    }
    c.Font.SetColor(text == clNone ? clBlack : text);
    // The band above used the full row; only the text rectangle is indented. A negative level
    // counts as 0, so that text never starts left of the row.
    BandText(c, Rect(r.Left + std::max(0, row.Level) * kBarLevelIndent, r.Top, r.Right, r.Bottom), row.Caption);
}

// Measured with the font currently on the canvas, so DesignFont must have selected the item font
// before. The sample has an ascender and a descender; a text height of 13 gives a row of 17.
int BarRowHeight(TPaintCanvas& c) { return c.TextHeight("gh") + kBarRowExtra; }

}  // namespace

// Runs each caption through DrawHTMLText twice: once for its size, from which the cell follows,
// and again to paint it over the filled cell. The pos variable carries the edge where the next
// cell begins.
void TQorStaticMenu::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    int pos = 0;
    for (int i = 0; i < Items().Count(); ++i) {
        const std::string caption(ServedCaption(Items()[i]->Caption()));
        THTMLTextOptions measure;
        measure.CheckHeight = true;
        // A horizontal cell takes its width from the caption, so the text must stay on one line;
        // in the other layouts the width is the control's and long captions wrap.
        measure.WordWrap = Layout() != smlHorizontal;
        THTMLTextResult size;
        DrawHTMLText(c, caption, Rect(0, 0, Width(), Height()), measure, size);
        // Horizontal captions 30 and 50 wide give cells from 0 to 40 and from 40 to 100. Otherwise
        // cells stack downwards, and a positive ItemHeight replaces the measured height.
        TRect cell = Layout() == smlHorizontal
                         ? Rect(pos, 0, pos + size.Width + kHorizontalItemPadding, Height())
                         : Rect(0, pos, Width(), pos + (ItemHeight() > 0 ? ItemHeight() : size.Height));
        c.Brush = {Color() == clNone ? clWhite : Color(), TBrushStyle::bsSolid};
        // Without a border colour the outline takes the fill colour and disappears into the cell.
        // It is read from the brush, which therefore has to be set first.
        c.Pen = {BorderColor() == clNone ? c.Brush.Color : BorderColor(), 1, TPenStyle::psSolid};
        c.Rectangle(cell);
        DrawHTMLText(c, caption, Rect(cell.Left + 2, cell.Top + 1, cell.Right - 2, cell.Bottom), &pictureCache_);
        pos = Layout() == smlHorizontal ? cell.Right : cell.Bottom;
    }
    // After the cells, whose filled rectangles would cover the dotted line.
    DottedBounds(c, Width(), Height());
}

// Splits the width evenly among the visible root items. Without a menu, or with no visible root,
// the plain design frame is drawn instead, which also keeps the division below from dividing by
// zero.
void TQorMainMenu::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    std::vector<std::string> roots;
    if (Menu())
        for (int i = 0; i < Menu()->Items().Count(); ++i)
            if (Menu()->Items()[i]->Visible()) roots.push_back(Menu()->Items()[i]->Caption());
    if (roots.empty()) {
        PaintDesignFrame();
        return;
    }
    DesignFont(RootItemFont());
    // Whole pixels: three roots in a width of 100 get 33 each, and the one left over stays at the
    // right edge.
    const int each = Width() / int(roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const TRect cell = Rect(int(i) * each, 0, int(i + 1) * each, Height());
        // Not done through Band, since a missing colour here means the button face rather than no
        // fill. A second colour without a first one is ignored.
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
    // The inner bevel uses the face colour for its light side, so only the shadow side shows, one
    // pixel inside the outer frame.
    c.Frame3D(Rect(1, 1, Width() - 1, Height() - 1), c.Brush.Color, clBtnShadow);
    DesignFont(ButtonFont());
    DesignTextCentered(face, Caption());
}

void TQorAdvToolButton::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const TRect face = Rect(0, 0, Width(), Height());
    const TColor from = BackColor() == clNone ? clBtnFace : BackColor();
    // One call covers both cases: without a second colour the gradient runs from a colour to
    // itself, which is a plain face.
    c.GradientFill(face, from, BackColorTo() == clNone ? from : BackColorTo(), kGradientSteps,
                   BackColorGradientDirection() == gdVertical);
    DesignTextCentered(face, Text());
}

// Draws the root items only, as plain lines of text; an empty tree shows its component name so
// that it can be told apart on the canvas.
void TQorAdvTreeView::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    c.Brush = {BGColor() == clNone ? clWhite : BGColor(), TBrushStyle::bsSolid};
    c.Pen = {clGray, 1, TPenStyle::psSolid};
    c.Rectangle(0, 0, Width(), Height());
    if (Items().Count() == 0) {
        c.TextOut(2, 2, Name());
        return;
    }
    // With a text height of 13 the step is 25, putting the roots at 2, 27 and 52.
    const int step = c.TextHeight("gh") + kTreeRowStep;
    for (int i = 0; i < Items().Count(); ++i) c.TextOut(2, 2 + i * step, Items().Item(i)->Text());
}

// Stacks the panels downwards from the top margin, y being the next free line: a button, then for
// an expanded panel its content with the item rows. Rows and panels that no longer fit are left
// out.
void TQorSideNavBar::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const TRect all = Rect(0, 0, Width(), Height());
    Band(c, all, BackColor(), BackColorTo(), BackColorGradientDirection());
    // Has to come before the loop, which asks PanelAtPosition for each position from 0 upwards.
    RepairPositions();
    const TBarRowLook look = RowLook(ForeColor(), Item(), Divider());
    const int left = MarginHorizontal(), right = Width() - MarginHorizontal();
    int y = MarginVertical();
    for (int pos = 0; pos < Panels().Count() && y < Height(); ++pos) {
        const TSideNavBarPanel& panel = PanelAtPosition(pos);
        // Compared by the panel's own index: the loop runs in display positions, which need not
        // match the collection order.
        const bool active = panel.Index() == ActivePanel();
        const TRect button = Rect(left, y, right, y + Button().Height);
        Band(c, button, active ? Button().ActiveColor : Button().BackColor,
             active ? Button().ActiveColorTo : Button().BackColorTo, Button().GradientDirection);
        DesignFont(Button().Font());
        c.Font.SetColor(active ? Button().ActiveForeColor : Button().ForeColor);
        BandText(c, button, panel.Caption(), Button().TextAlign);
        y = button.Bottom;
        // A collapsed panel takes up its button and one margin: with a height of 24 and a margin
        // of 4 the next button starts 28 lower.
        if (!panel.IsExpanded()) {
            y += MarginVertical();
            continue;
        }
        // Must precede the measuring in the next line, as the canvas still holds the button font.
        DesignFont(Font());
        const int row = BarRowHeight(c) + Item().Spacing;
        std::vector<TBarRow> rows;
        // Items below the top level count only when their own IsExpanded is set. SelectedItem is
        // an index within the active panel, so the same index in another panel is not marked.
        for (const TSideNavBarItem& item : panel.Items())
            if (item.Level() == 0 || item.IsExpanded())
                rows.push_back(
                    {item.Caption(), item.Level(), item.IsDivider(), active && item.Index() == SelectedItem()});
        // A panel height of its own wins; otherwise the content is as high as its rows, and rows
        // beyond a fixed height are cut off by the loop below.
        const int height = panel.Height() > 0 ? panel.Height() : int(rows.size()) * row;
        const TRect content = Rect(left, y, right, y + height);
        Band(c, content, panel.BackColor(), panel.BackColorTo(), panel.BackColorGradientDirection());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The spacing lies above each row. With rows of 17 and a spacing of 4, row is 21:
            // three rows start at 4, 25 and 46, and the last ends at 63, exactly the content
            // height of 3 times 21.
            const int top = content.Top + int(i) * row + Item().Spacing;
            if (top + row - Item().Spacing > content.Bottom) break;
            BarRow(c, Rect(left, top, right, top + row - Item().Spacing), rows[i], look);
        }
        if (panel.BorderColor() != clNone) {
            // Left, right and bottom: the button closes the top.
            c.Pen = {panel.BorderColor(), 1, TPenStyle::psSolid};
            c.Polyline({{left, content.Top},
                        {left, content.Bottom - 1},
                        {right - 1, content.Bottom - 1},
                        {right - 1, content.Top - 1}});
        }
        y = content.Bottom + MarginVertical();
    }
    // Last, so that the frame lies over the background and the panels.
    Border(c, all, BorderColor(), BorderWidth());
}

void TQorExchangeBar::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const TRect all = Rect(0, 0, Width(), Height());
    // Handled before the clamp below, whose upper bound would be -1 without panels, which
    // std::clamp does not allow.
    if (Panels().Count() == 0) {
        c.Brush = {clWhite, TBrushStyle::bsSolid};
        c.FillRect(all);
        c.Font.SetColor(clBlack);
        DesignTextCentered(all, "TQorExchangeBar");
        Border(c, all, BorderColor(), BorderWidth());
        return;
    }
    const int active = std::clamp(ActivePanel(), 0, Panels().Count() - 1);
    const int buttonHeight = std::max(1, Button().Height);
    // The other panels' buttons, from the bottom up, the last panel lowest.
    DesignFont(Button().Font);
    c.Font.SetColor(Button().ForeColor == clNone ? clBlack : Button().ForeColor);
    int bottom = Height();
    // Keeps one button height free at the top for the active panel's caption. With a height of
    // 100, buttons of 30, five panels and panel 0 active, panels 4 and 3 are drawn from 70 and 40;
    // a third would start at 10, so the loop ends and the items get 30 to 40.
    for (int p = Panels().Count() - 1; p >= 0 && bottom - buttonHeight >= buttonHeight; --p) {
        if (p == active) continue;
        const TRect button = Rect(0, bottom - buttonHeight, Width(), bottom);
        Band(c, button, Button().BackColor, Button().BackColorTo, Button().GradientDirection);
        BandText(c, button, Panels()[p].Caption());
        bottom = button.Top;
    }
    // The caption band of the active panel on top, the items under it.
    const TRect caption = Rect(0, 0, Width(), buttonHeight);
    Band(c, caption, Button().SelectColor, Button().SelectColorTo, Button().GradientDirection);
    BandText(c, caption, Panels()[active].Caption());
    const TRect items = Rect(0, caption.Bottom, Width(), bottom);
    Band(c, items, BackColor(), BackColorTo(), backDirection_);
    DesignFont(Font());
    const TBarRowLook look = RowLook(ForeColor(), Item(), Divider());
    const int row = BarRowHeight(c) + Item().Spacing;
    int y = items.Top;
    for (const TExchangeBarItem& item : Panels()[active].Items()) {
        // A hidden row leaves y alone, so the rows after it close the gap.
        if (item.Level() > 0 && !item.RowShown()) continue;
        if (y + row > items.Bottom) break;
        BarRow(c, Rect(0, y + Item().Spacing, Width(), y + row),
               {item.Caption(), item.Level(), item.IsDivider(), item.Index() == SelectedItem()}, look);
        y += row;
    }
    Border(c, all, BorderColor(), BorderWidth());
}

// Two cursors share the button loop: top moves down past the buttons up to the active panel,
// bottom past the rest. The items then fill the space between them.
void TQorOutlookBar::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const TRect all = Rect(0, 0, Width(), Height());
    Band(c, all, Color(), ColorTo(), BackgroundGradientDirection());
    const int border = std::max(0, BorderSize());
    Border(c, all, BorderColor(), border);
    const TRect inside = Rect(border, border, Width() - border, Height() - border);
    // Buttons up to the active panel on top, the rest at the bottom.
    DesignFont(ButtonFont());
    const int count = Panels().Count();
    const int active = count > 0 ? std::clamp(ActivePanel(), 0, count - 1) : -1;
    // Room for the buttons after the active one: with five panels, panel 1 active and buttons of
    // 20, 60 pixels are reserved. Without panels active is -1 and the reserve is 0.
    int top = inside.Top, bottom = inside.Bottom - (count - 1 - active) * ButtonHeight();
    // Kept now, because the loop moves bottom down with each button it draws there.
    const int itemsBottom = bottom;
    for (int p = 0; p < count; ++p) {
        int& at = p <= active ? top : bottom;
        const TRect button = Rect(inside.Left, at, inside.Right, at + ButtonHeight());
        Band(c, button, ButtonColor(), ButtonColorTo(), ButtonGradientDirection());
        c.Frame3D(button, clBtnHighlight, clBtnShadow);
        DesignTextCentered(button, Panels()[p].Caption());
        at = button.Bottom;
    }
    if (active < 0) return;
    // The active panel's items: a centred column of pictures and captions.
    const TRect area = Rect(inside.Left, top, inside.Right, itemsBottom);
    // Keeps an item that starts inside the area but ends below it from painting over the lower
    // buttons. The clip is widened to the whole control again at the end.
    c.SetClipRect(area);
    DesignFont(ItemFont());
    int y = area.Top + LabelMargin();
    for (TIWOutlookItem& item : Panels()[active].Items()) {
        if (y >= area.Bottom) break;
        const int x = area.Left + (area.Width() - ImageWidth()) / 2;
        const TRect picture = Rect(x, y, x + ImageWidth(), y + ImageHeight());
        // As on the page: the image-list picture, else the item's own
        // bitmap (a BitmapURL is a page address, not drawn here).
        if (Images() && item.ImageIndex() >= 0 && item.ImageIndex() < Images()->Count()) {
            Band(c, picture, Color(), clNone, gdVertical);
            c.StretchDraw(picture, Images()->GetBitmap(item.ImageIndex()));
        } else if (item.ImageIndex() == -1 && item.OwnBitmap() && !item.OwnBitmap()->Empty()) {
            c.StretchDraw(picture, item.Bitmap().Canvas().Bitmap());
        }
        if (ImageBorderColor() != clNone) c.FrameRect(picture, ImageBorderColor());
        const TRect label = Rect(area.Left, picture.Bottom + ImageMargin(), area.Right,
                                 picture.Bottom + ImageMargin() + c.TextHeight("gh"));
        DesignTextCentered(label, item.Caption());
        // ItemHeight is a minimum. An item at 10 with a picture of 32, a margin of 4 and text of
        // 13 ends at 59; an ItemHeight of 40 would reach only 50, so the next one starts at 59
        // plus ItemSpace.
        y = std::max(label.Bottom, y + ItemHeight()) + ItemSpace();
    }
    c.SetClipRect(all);
}

void TQorDBAsyncNavigator::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    // The buttons in page order as the page script draws them: the
    // standard images (disabled ones while the data set says so), the
    // caption under the picture in button mode, the custom buttons after.
    struct TCell {
        // An empty Resource marks a custom button; the layout loop below tells the two kinds apart
        // by it.
        std::string Resource, Text;
    };
    std::vector<TCell> cells;
    for (const TNavigateBtn b :
         {nbFirst, nbPrior, nbNext, nbLast, nbEdit, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh})
        if (VisibleButtons() & NavButton(b))
            cells.push_back(
                {"DBNAV_" + std::string(ButtonName(b)) + (Enabled() && NavButtonEnabled(b) ? "" : "Disabled"),
                 FButtonType == btImageButton ? FCaptions.Text(b) : std::string()});
    // Custom buttons are shown by their display name in place of a picture, so one without a
    // caption is still recognisable.
    for (int i = 0; i < FCustomButtons.Count(); ++i)
        if (FCustomButtons.Items(i).Visible()) cells.push_back({std::string(), FCustomButtons.Items(i).DisplayName()});
    const bool faces = FButtonType == btImageButton;
    const int pad = faces ? kNavButtonPadding : 0;
    const int textHeight = c.TextHeight("gh");
    int x = 0, y = 0;
    for (const TCell& cell : cells) {
        const bool standard = !cell.Resource.empty();
        const bool caption = standard && !cell.Text.empty();
        // A custom button grows with its text; a standard one keeps the image width whatever its
        // caption.
        const int inner = standard ? ImageWidth() : std::max(ImageWidth(), c.TextWidth(cell.Text));
        // With images of 16 by 16, a padding of 4 and text of 13, a captioned face is 24 wide and
        // 37 high: the picture ends at 20 and the caption takes 20 to 33, above the lower padding.
        const TRect face = Rect(x, y, x + inner + 2 * pad, y + ImageHeight() + 2 * pad + (caption ? textHeight : 0));
        if (faces) c.ButtonFace(face);
        const TRect picture = Rect(x + pad, y + pad, x + pad + inner, y + pad + ImageHeight());
        if (!standard) {
            DesignTextCentered(picture, cell.Text);
        } else if (ResourceExists(cell.Resource)) {
            try {
                c.StretchDraw(picture, DecodeImage(ResourceBytes(cell.Resource)).Image);
            } catch (const Exception&) {
                c.FrameRect(picture, clGray);  // a broken built-in image: its place only
            }
        }
        if (caption) DesignTextCentered(Rect(face.Left, picture.Bottom, face.Right, face.Bottom - pad), cell.Text);
        if (Orientation() == orVertical)
            y = face.Bottom + FImageMargin;
        else
            x = face.Right + FImageMargin;
    }
    // With no visible button there would be nothing to see or select on the canvas.
    if (cells.empty()) PaintDesignFrame();
}

}  // namespace qor
