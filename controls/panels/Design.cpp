// The panels' design view on the design canvas; served pages never come
// here.
#include <algorithm>
#include <string>

#include "controls/panels/CalculatingLabel.h"
#include "controls/panels/CheckList.h"
#include "controls/panels/ContinuousScroll.h"
#include "controls/panels/HTMLEdit.h"
#include "controls/panels/HelpTip.h"
#include "controls/panels/HotSpotImage.h"
#include "controls/panels/ImageButton.h"
#include "controls/panels/ImageControls.h"
#include "controls/panels/MessageDialog.h"
#include "controls/panels/MultiColumnComboBox.h"
#include "controls/panels/RadioGroup.h"
#include "controls/panels/ScrollPanel.h"
#include "controls/panels/Selector.h"
#include "controls/panels/TickerPanel.h"
#include "foundation/HTMLText.h"
#include "platform/graphics/PaintCanvas.h"

namespace qor {
namespace {

// Passed to GradientFill as the number of colour steps, so the selector's face is painted in at
// most 80 bands, however large the control is.
constexpr int kGradientSteps = 80;
// Width of the arrow part at the right edge, shared by the selector and the multi-column combo
// box.
constexpr int kDropDownWidth = 18;
// The continuous-scroll list's frame when it has no border colour.
constexpr TColor kLightGrayFrame = 0xD3D3D3;
constexpr int kHelpTipFontSize = 10;
constexpr int kRadioRow = 18;
constexpr int kTextMargin = 3;
// The scroll panel's button bands, the glyph's indent and the text's inset.
constexpr int kScrollBand = 25;
constexpr int kScrollGlyphLeft = 2;
constexpr int kScrollTextInset = 4;
// The ticker's and smart panel's bar and open rows.
constexpr int kBarHeight = 22;
// PaintBar adds this for each line of an open panel: three lines give 22 + 3 * 20 = 82 pixels.
constexpr int kOpenRowHeight = 20;
constexpr int kBarTextIndent = 2;
constexpr std::string_view kExpandText = "Expand";
constexpr int kExpandPadding = 8;
// The HTML editor's places: the first text, the step of each band, where
// the lines start below the last band and their indent and spacing.
constexpr int kEditTextLeft = 5;
constexpr int kEditTextTop = 10;
constexpr int kEditBand = 40;
constexpr int kEditLinesTop = 50;
constexpr int kEditLinesLeft = 25;
constexpr int kEditLineStep = 20;
constexpr int kArrowWidth = 18;
// Half the side of a spot's grip square.
constexpr int kHandleHalf = 2;

// Black top and left, silver bottom and right, a gray inner line top and
// left: the sunken box of the label and the check lists.
void SunkenBox(TPaintCanvas& c, const TRect& box) {
    // The 3D frame takes the outermost pixels and the gray line runs one pixel further in, up the
    // left side and then along the top. For a box of 100 x 20 at the origin it goes from (1, 18)
    // to (1, 1) and on to (99, 1).
    c.Frame3D(box, clBlack, clSilver);
    c.Pen = {clGray, 1, TPenStyle::psSolid};
    c.MoveTo(box.Left + 1, box.Bottom - 2);
    c.LineTo(box.Left + 1, box.Top + 1);
    c.LineTo(box.Right - 1, box.Top + 1);
}

// The label's and the check lists' picture: the box on its colour, framed,
// with the text inside the margin.
void SunkenText(TPaintCanvas& c, const TRect& box, TColor color, std::string_view text) {
    // clNone means that no colour was set and becomes white. The fill covers the whole box, edges
    // included, so it has to come before the frame.
    c.Brush = {color == clNone ? clWhite : color, TBrushStyle::bsSolid};
    c.FillRect(box);
    SunkenBox(c, box);
    // The text position is in canvas coordinates, not relative to the box. The margin fits because
    // both callers pass a box that starts at (0, 0); a box placed elsewhere would need its Left
    // and Top added.
    c.TextRect(box, kTextMargin, kTextMargin, text);
}

// The picture controls' picture, stretched over the control or at its own
// size; false without one.
bool DrawPicture(TPaintCanvas& c, const TRasterImage* image, bool stretch, int w, int h) {
    // The false result tells the caller that nothing was drawn, so that it can paint its design
    // frame instead.
    if (!image) return false;
    if (stretch)
        c.StretchDraw(Rect(0, 0, w, h), *image);
    else
        c.Draw(0, 0, *image);
    return true;
}

// Folds "no picture" and "a picture without pixels" into one null result, so callers test a single
// pointer. The image still belongs to the picture: don't delete it or keep it longer than the
// picture.
const TRasterImage* Pixels(const TIPicture& picture) {
    const TRasterImage* image = picture.Empty() ? nullptr : picture.Picture();
    return image && !image->Empty() ? image : nullptr;
}

const TRasterImage* Pixels(TBitmap& bitmap) { return bitmap.Empty() ? nullptr : &bitmap.Canvas().Bitmap(); }

// The top left w x h of an image.
TRasterImage Cut(const TRasterImage& image, int w, int h) {
    // A size beyond the image shrinks to the image and a negative one becomes 0, so the row copies
    // below can't read outside the source. With nothing left the result is an empty image.
    w = std::clamp(w, 0, image.Width), h = std::clamp(h, 0, image.Height);
    if (w == 0 || h == 0) return {};
    TRasterImage part(w, h);
    // Copied row by row because the source's rows may be longer than the part's. A pixel takes
    // four values, so a part 10 wide copies 40 per row.
    for (int y = 0; y < h; ++y) std::copy_n(image.Pixel(0, y), std::size_t(w) * 4, part.Pixel(0, y));
    return part;
}

// The outlines the picture editor shows while designing: dotted, inverting
// what lies under them, so they show on any picture.
void OutlineSpots(TPaintCanvas& c, const THotSpots& spots) {
    c.Pen = {clBlack, 1, TPenStyle::psDot, TPenMode::pmNotXor};
    // A clear brush keeps the inside of the shapes unpainted, so the picture stays visible between
    // the outlines.
    c.Brush.Style = TBrushStyle::bsClear;
    for (int i = 0; i < spots.Count(); ++i) spots[i].DrawShape(c);
    // Back to the default pen, or the inverting mode would carry over into whatever is drawn next
    // on this canvas.
    c.Pen = {};
}

// Left x of a text run aligned in [left, right) with a margin.
int AlignedX(TPaintCanvas& c, TAlignment alignment, int left, int right, std::string_view text) {
    // With left 2, right 80 and a text 30 wide, right alignment gives 80 - 3 - 30 = 47, centred
    // gives 2 + 48 / 2 = 26 and left gives 5. Centring uses no margin, and a text wider than the
    // space gets an x below left.
    switch (alignment) {
        case taRightJustify:
            return right - kTextMargin - c.TextWidth(text);
        case taCenter:
            return left + (right - left - c.TextWidth(text)) / 2;
        case taLeftJustify:
            break;
    }
    return left + kTextMargin;
}

}  // namespace

void TQorAdvMessageDialog::IWPaint() {
    TPaintCanvas* c = Canvas();
    // Without a canvas there is nothing to paint on. The other design painters make the same test,
    // the ticker and smart panels through PaintBar.
    if (!c) return;
    c->Brush = {clBtnFace, TBrushStyle::bsSolid};
    c->FillRect(Rect(0, 0, Width(), Height()));
    DesignTextCentered(Rect(0, 0, Width(), Height()), Name());
}

void TQorHelpTip::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    // A picture with pixels replaces the link text completely and is stretched over the control;
    // the text below is the fallback.
    const TRasterImage* picture = Image().Empty() ? nullptr : Image().Picture();
    if (picture && !picture->Empty()) {
        c->StretchDraw(Rect(0, 0, Width(), Height()), *picture);
        return;
    }
    std::string text;
    // The lines are run together with nothing between them: "Need" and "help" become "Needhelp".
    // If the result is empty, the default link text takes its place.
    for (int i = 0; i < LinesText().Count(); ++i) text += LinesText()[i];
    c->Font.SetColor(LinkColor() == clNone ? clBlue : LinkColor());
    c->Font.SetSize(kHelpTipFontSize);
    c->TextOut(0, 0, text.empty() ? std::string(kDefaultLinkText) : text);
}

void TQorContinuousScroll::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    c->Brush.Style = TBrushStyle::bsClear;
    // BorderWidth counts only once a border colour is set; without one the frame is a single light
    // gray pixel. The design view shows the control's name and asks for no items, so the page's
    // item events don't run here.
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
    // The gradient's end colour falls back to its start, so setting BackColor alone gives a flat
    // face, and setting neither gives a white one.
    const TColor from = BackColor() == clNone ? clWhite : BackColor();
    c->GradientFill(face, from, BackColorTo() == clNone ? from : BackColorTo(), kGradientSteps,
                    BackColorGradientDirection() == gdVertical);
    DesignTextCentered(face, Text());
    if (ShowDropDownButton()) {
        // A down arrow stands in for the symbol font's arrow glyph.
        const int cx = Width() - kDropDownWidth / 2, cy = Height() / 2;
        c->Brush = {c->Font.Color(), TBrushStyle::bsSolid};
        c->Pen = {c->Font.Color(), 1, TPenStyle::psSolid};
        // The triangle is centred in the drop-down part and takes the font's colour. For a control
        // of 120 x 24, cx is 111 and cy is 12, so it runs from (107, 10) to (115, 10) and down to
        // (111, 14).
        c->Polygon({{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}});
    }
}

void TQorMultiColumnComboBox::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    c->Brush = {clWhite, TBrushStyle::bsSolid};
    c->Pen = {clBlack, 1, TPenStyle::psSolid};
    // The edit box has a fixed place from y 4 to 20 and follows the control's width but not its
    // height. The arrow button sits one pixel inside it, so the box's border stays visible around
    // it.
    c->Rectangle(4, 4, Width(), 20);
    c->ArrowButton(Rect(Width() - kDropDownWidth, 5, Width() - 1, 19), TArrowKind::akDown);
}

void TQorAdvRadioGroup::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    c->Brush = {BackGroundColor() == clNone ? clWhite : BackGroundColor(), TBrushStyle::bsSolid};
    c->Pen = {BorderColor() == clNone ? clGray : BorderColor(), 1, TPenStyle::psSolid};
    c->Rectangle(0, 0, Width(), Height());
    // A group with neither items nor a caption would be a blank rectangle, so its name stands in
    // for them.
    if (Items().Count() == 0 && Caption().empty()) {
        DesignTextCentered(Rect(0, 0, Width(), Height()), Name());
        return;
    }
    int top = 2;
    if (!Caption().empty()) {
        c->TextOut(4, top, Caption());
        top += kRadioRow;
    }
    // At least one column, because the next two lines divide by this number.
    const int columns = std::max(1, Columns());
    // Rounds up, so the last column takes what is left: 7 items in 3 columns give (7 + 2) / 3 = 3
    // per column, filled as 3, 3 and 1.
    const int perColumn = (Items().Count() + columns - 1) / columns;
    const int columnWidth = Width() / columns;
    for (int i = 0; i < Items().Count(); ++i) {
        // Items run down a column before moving to the next. With 3 per column, a width of 150 in
        // 3 columns and no caption, item 5 is in column 5 / 3 = 1 and row 5 % 3 = 2, so x is 4 +
        // 50 = 54 and y is 2 + 36 = 38.
        const int x = 4 + i / std::max(1, perColumn) * columnWidth, y = top + i % std::max(1, perColumn) * kRadioRow;
        c->Brush = {clWhite, TBrushStyle::bsSolid};
        c->Pen = {clGray, 1, TPenStyle::psSolid};
        c->Ellipse(x, y + 2, x + 13, y + 15);
        // The first button carries the dot as a sample, whichever item is selected. The dot is 5
        // pixels across and starts 4 pixels into the 13 pixel circle, which centres it.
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
    SunkenText(*c, Rect(0, 0, Width(), Height()), BGColor(), Text());
}

void TQorScrollPanel::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const int w = Width(), h = Height();
    const TColor border = BorderColors().Color == clNone ? clBlack : BorderColors().Color;
    // Draws one scroll button: the band, its glyph if there is one, then the caption to the right
    // of it. A glyph 16 wide moves the caption from x 2 to 2 + 16 + 2 = 20.
    auto band = [&](int top, TBitmap& glyph, const std::string& caption) {
        c->Brush = {ScrollButtonColor(), TBrushStyle::bsSolid};
        c->Pen = {border, 1, TPenStyle::psSolid};
        c->Rectangle(0, top, w, top + kScrollBand);
        int x = kScrollGlyphLeft;
        if (const TRasterImage* g = Pixels(glyph)) {
            c->Draw(x, top + (kScrollBand - g->Height) / 2, *g);
            x += g->Width + kScrollGlyphLeft;
        }
        // The font has to be set before TextHeight measures the caption, or the vertical centring
        // would use the previous font.
        DesignFont(ScrollButtonFont());
        c->TextRect(Rect(0, top, w, top + kScrollBand), x, top + (kScrollBand - c->TextHeight(caption)) / 2, caption);
    };
    band(0, ScrollButtonGlyphUp(), ScrollButtonTextUp());
    band(h - kScrollBand, ScrollButtonGlyphDown(), ScrollButtonTextDown());
    const TRect box = Rect(0, kScrollBand, w, h - kScrollBand);
    // The two bands take 50 pixels, so a control no higher than that has no room for text and
    // shows the buttons alone.
    if (box.Height() <= 0) return;
    c->Brush = {Color() == clNone ? clWhite : Color(), TBrushStyle::bsSolid};
    c->Pen = {border, 1, TPenStyle::psSolid};
    c->Rectangle(box);
    // The lines are HTML, as the browser shows them.
    std::string text;
    // The separator goes in front of each line but the first: a line break when the panel wraps
    // words, otherwise a blank that lets the lines run on as one.
    for (int i = 0; i < Text().Count(); ++i) text += (i ? (WordWrap() ? "<BR>" : " ") : "") + Text()[i];
    DesignFont(Font());
    // Long text would otherwise run over the lower button band, which is already painted. The clip
    // is widened to the whole control again afterwards.
    c->SetClipRect(box);
    DrawHTMLText(*c, text,
                 Rect(box.Left + kScrollTextInset, box.Top + kScrollTextInset, box.Right - kScrollTextInset,
                      box.Bottom - kScrollTextInset));
    c->SetClipRect(Rect(0, 0, w, h));
}

// Common picture of the ticker and smart panels: a frame, a caption bar with an optional button
// and, when expanded, one row per line. The callers choose the bar's text, colour and glyph and
// the prefix of the rows.
void TQorBarPanel::PaintBar(std::string_view barText, TColor barColor, TBitmap& glyph, bool showButton,
                            std::string_view linePrefix) {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const bool open = State() == stExpanded;
    // Painting sets the control's own height from its state and line count. This must come before
    // Height() is read below, since the frame, the bar and the clip rectangles are all worked out
    // from the new height.
    SetHeight(kBarHeight + (open ? kOpenRowHeight * Lines().Count() : 0));
    const int w = Width(), h = Height();
    c->SetClipRect(Rect(0, 0, w, h));
    const TColor border = BorderColor() == clNone ? clBlack : BorderColor();
    c->Brush = {Color() == clNone ? clWhite : Color(), TBrushStyle::bsSolid};
    c->Pen = {border, 1, TPenStyle::psSolid};
    c->Rectangle(0, 0, w, h);
    c->Brush = {barColor == clNone ? clWhite : barColor, TBrushStyle::bsSolid};
    // Keeps the bottom frame line free: a collapsed panel is 22 high and its bar ends at 21, while
    // an open one lets the bar reach the full 22.
    const int barBottom = std::min(kBarHeight, h - 1);
    c->FillRect(Rect(1, 1, w - 1, barBottom));
    DesignFont(CaptionFont());
    // Where the caption must stop. It begins at the inner right edge and moves left by the width
    // of the glyph or button.
    int textRight = w - 1;
    if (showButton) {
        if (const TRasterImage* g = Pixels(glyph)) {
            textRight = w - 1 - g->Width;
            c->Draw(textRight, (kBarHeight - g->Height) / 2, *g);
        } else {
            // The button grows if its text needs more room than ButtonWidth. With w 200, a
            // ButtonWidth of 20 and a text 40 wide it takes max(20, 48) = 48 pixels, so the
            // caption stops at 199 - 48 = 151.
            textRight = w - 1 - std::max(ButtonWidth(), c->TextWidth(kExpandText) + kExpandPadding);
            c->Brush = {ButtonColor() == clNone ? clSilver : ButtonColor(), TBrushStyle::bsSolid};
            c->Pen = {border, 1, TPenStyle::psSolid};
            const TRect button = Rect(textRight, 1, w - 1, barBottom);
            c->Rectangle(button);
            DesignTextCentered(button, kExpandText);
        }
    }
    // One line per row, cut where the row ends, as the table cells show it.
    THTMLTextOptions oneLine;
    oneLine.WordWrap = false;
    THTMLTextResult drawn;
    const int textHeight = c->TextHeight("gh");
    // The clip ends at textRight, so a long caption is cut off before the button instead of being
    // drawn over it.
    c->SetClipRect(Rect(1, 1, textRight, kBarHeight - 1));
    DrawHTMLText(*c, barText, Rect(1 + kBarTextIndent, (kBarHeight - textHeight) / 2, textRight, kBarHeight - 1),
                 oneLine, drawn);
    if (open) {
        DesignFont(Font());
        for (int i = 0; i < Lines().Count(); ++i) {
            const int top = kBarHeight + i * kOpenRowHeight;
            const TRect row =
                Rect(1 + kBarTextIndent, top + (kOpenRowHeight - textHeight) / 2, w - 1, top + kOpenRowHeight);
            // The last row reaches the panel's bottom, so its clip stops one pixel short to spare
            // the frame. With three lines the panel is 82 high and row 2 runs from 62 to 81.
            c->SetClipRect(Rect(1, top, w - 1, std::min(top + kOpenRowHeight, h - 1)));
            DrawHTMLText(*c, std::string(linePrefix) + Lines()[i], row, oneLine, drawn);
        }
    }
    c->SetClipRect(Rect(0, 0, w, h));
}

// The bar shows the first line, or stays empty without lines. An open ticker lists that line again
// as its first row, with the others, after a "- ". The glyph goes by the current state here, while
// the smart panel picks its glyph by the state the button leads to.
void TQorTickerPanel::IWPaint() {
    const bool collapsed = State() == stCollapsed;
    PaintBar(Lines().Count() ? Lines()[0] : std::string(), CaptionColor(),
             collapsed ? ButtonCollapsGlyph() : ButtonExpandGlyph(), ShowButton(), "- ");
}

void TQorSmartPanel::IWPaint() {
    // The glyphs and colours are named after what the button offers.
    const bool collapsed = State() == stCollapsed;
    PaintBar(Caption(), collapsed ? CaptionExpandColor() : CaptionCollapsColor(),
             collapsed ? ButtonExpandGlyph() : ButtonCollapsGlyph(), true, "");
}

void TQorCheckListBase::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    SunkenText(*c, Rect(0, 0, Width(), Height()), BGColor(), Text());
}

void TQorCheckList::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const int w = Width(), h = Height();
    const TRect box = Rect(0, 0, w, h);
    c->Brush = {Color() == clNone ? clWhite : Color(), TBrushStyle::bsSolid};
    c->FillRect(box);
    if (Flat()) {
        c->Brush.Style = TBrushStyle::bsClear;
        // A flat list always gets a visible frame: a border width of 0 or less is drawn as 1 and a
        // missing colour as black.
        c->Pen = {BorderColor() == clNone ? clBlack : BorderColor(), std::max(1, BorderWidth()), TPenStyle::psSolid};
        c->Rectangle(box);
    } else {
        SunkenBox(*c, box);
    }
    // The arrow button stays inside the 2 pixel edge and the text gets the rest. For a width of
    // 100 the button spans 80 to 98 and the text 2 to 80.
    const int arrowLeft = w - 2 - kArrowWidth;
    c->ArrowButton(Rect(arrowLeft, 2, w - 2, h - 2), TArrowKind::akDown);
    const TRect text = Rect(2, 2, arrowLeft, h - 2);
    c->TextRect(text, AlignedX(*c, Alignment(), text.Left, text.Right, Text()), (h - c->TextHeight(Text())) / 2,
                Text());
}

void TQorCustomHTMLEdit::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const int w = Width();
    c->Brush = {BackgroundColor() == clNone ? clWhite : BackgroundColor(), TBrushStyle::bsSolid};
    c->Pen = {clBlack, 1, TPenStyle::psSolid};
    c->Rectangle(0, 0, w, Height());
    int y = 0;
    // A band that is shown writes its label and moves y down by 40; a hidden one leaves y alone.
    // The dividing line is drawn either way, so a hidden band's line falls on the one before it or
    // on the top border.
    auto band = [&](bool shown, std::string_view text) {
        if (shown) {
            c->TextOut(kEditTextLeft, y + kEditTextTop, text);
            y += kEditBand;
        }
        c->MoveTo(0, y);
        c->LineTo(w, y);
    };
    band(ShowToolBar(), "Toolbar");
    band(ShowComboBoxes(), "Comboboxes");
    // With both bands shown y is 80 here, so this label is at 90 and the lines follow at 130, 150
    // and so on. They are drawn as plain text, tags included.
    c->TextOut(kEditTextLeft, y + kEditTextTop, "HTMLEditor:");
    for (int i = 0; i < Lines().Count(); ++i)
        c->TextOut(kEditLinesLeft, y + kEditLinesTop + i * kEditLineStep, Lines()[i]);
}

void TQorCustomPictureControl::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    if (!DrawPicture(*c, Pixels(Picture()), UseSize(), Width(), Height())) PaintDesignFrame();
}

void TQorAdvImageButton::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const TRasterImage* image = Pixels(Picture());
    // The disabled picture takes over only if it has pixels; otherwise a disabled button keeps its
    // normal picture.
    if (!Enabled() && Pixels(DisabledPicture())) image = Pixels(DisabledPicture());
    if (!DrawPicture(*c, image, UseSize(), Width(), Height())) PaintDesignFrame();
}

void THotSpotShape::Draw(TPaintCanvas& Canvas) const {
    if (FPoints.empty()) return;
    std::vector<TPaintPoint> points;
    points.reserve(FPoints.size());
    for (const TRealPoint& p : FPoints) {
        const TIntPoint q = RoundPoint(p);
        points.push_back({q.x, q.y});
    }
    // An ellipse is stored as Bezier points, on-curve points with two control points between them,
    // so joining them with straight lines as for the other shapes would give the wrong outline.
    if (FShapeType == hotspot::stEllipse)
        Canvas.PolyBezier(points);
    else
        Canvas.Polygon(points);
}

void THotSpotShape::DrawAt(TPaintCanvas& Canvas, int X, int Y) const {
    if (FPoints.empty()) return;
    TIntPoints moved;
    moved.reserve(FPoints.size());
    for (const TRealPoint& p : FPoints) {
        const TIntPoint q = RoundPoint(p);
        // Moves the shape so that its left top corner lands on (X, Y): with FLeft 100 and X 0, a
        // point at 120 goes to 20.
        moved.push_back({q.x - FLeft + X, q.y - FTop + Y});
    }
    // The ellipse goes through FillBezier, because the mask in UpdateClippedPicture needs a filled
    // shape and not just its curve.
    if (FShapeType == hotspot::stEllipse) {
        FillEllipse(Canvas, moved);
        return;
    }
    std::vector<TPaintPoint> points;
    points.reserve(moved.size());
    for (const TIntPoint& q : moved) points.push_back({q.x, q.y});
    Canvas.Polygon(points);
}

void THotSpotShape::FillEllipse(TPaintCanvas& Canvas, const TIntPoints& Pts) {
    std::vector<TPaintPoint> points;
    points.reserve(Pts.size());
    for (const TIntPoint& q : Pts) points.push_back({q.x, q.y});
    Canvas.FillBezier(points);
}

// Prepares a hover or click picture for this spot. Bitmap ends up empty if there is no picture or
// no area, as a plain rectangular cut if the spot isn't clipped or has no picture of its own, and
// otherwise as the part inside the shape.
void THotSpot::UpdateClippedPicture(const TIPicture& Picture, TRasterImage& Bitmap) const {
    const TRasterImage* image = Pixels(Picture);
    if (!image) {
        Bitmap = TRasterImage();
        return;
    }
    const int w = std::min(Width(), image->Width), h = std::min(Height(), image->Height);
    if (w <= 0 || h <= 0) {
        Bitmap = TRasterImage();
        return;
    }
    if (!FPicture || !Pixels(*FPicture) || !FClipped) {
        Bitmap = Cut(*image, w, h);
        return;
    }
    // The shape in black on white, then the picture through it: outside the
    // shape the spot shows what lies under it.
    TPaintCanvas mask(w, h);
    mask.Brush = {clWhite, TBrushStyle::bsSolid};
    mask.FillRect(Rect(0, 0, w, h));
    mask.Brush = {clBlack, TBrushStyle::bsSolid};
    // The pen is black too, so the pixels on the shape's edge count as inside.
    mask.Pen = {clBlack, 1, TPenStyle::psSolid};
    FShape.DrawAt(mask, 0, 0);
    // The result has the spot's full size, while the mask covers only what the picture can fill. A
    // spot of 60 x 40 with a picture of 50 x 30 loops over 50 x 30 and leaves the rest as the new
    // image had it.
    TRasterImage result(Width(), Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask.PixelAt(x, y) == clBlack) std::copy_n(image->Pixel(x, y), 4, result.Pixel(x, y));
    Bitmap = std::move(result);
}

void THotSpot::DrawHandles(TPaintCanvas& Canvas) const {
    const TPoints& points = PolyPoints();
    // An ellipse's grips are its on-curve points but the closing one.
    const bool ellipse = ShapeType() == hotspot::stEllipse && points.size() >= 13;
    Canvas.Brush = {clWhite, TBrushStyle::bsSolid};
    Canvas.Pen = {clBlack, 1, TPenStyle::psSolid};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A full ellipse has 13 points. Indexes 0, 3, 6 and 9 lie on the curve and get a grip; 12
        // repeats the start, and the others are control points.
        if (ellipse && (i % 3 != 0 || i == 12)) continue;
        const TIntPoint p = RoundPoint(points[i]);
        // The extra 1 makes up for the far edge not belonging to the rectangle: a grip at (10, 10)
        // goes from 8 to 13, five pixels with the point in the middle.
        Canvas.Rectangle(p.x - kHandleHalf, p.y - kHandleHalf, p.x + kHandleHalf + 1, p.y + kHandleHalf + 1);
    }
}

// Paints from the back to the front: background, picture, then either the design outlines or the
// spots' hover and click pictures. The order matters, because later layers cover earlier ones.
void TQorHotSpotImageDE::Paint(TPaintCanvas& Canvas, bool Designing, int Selected) const {
    const TRasterImage* picture = Pixels(*FPicture);
    if (!FTransparent) {
        Canvas.Brush = {FColor, TBrushStyle::bsSolid};
        Canvas.FillRect(picture ? Rect(0, 0, picture->Width, picture->Height) : Rect(0, 0, FWidth, FHeight));
    }
    if (picture) Canvas.Draw(0, 0, *picture);
    if (Designing) {
        OutlineSpots(Canvas, *FHotSpots);
        // A Selected value outside the list, such as -1, means that no spot has grips.
        if (Selected >= 0 && Selected < FHotSpots->Count()) FHotSpots->Items(Selected).DrawHandles(Canvas);
        return;
    }
    // The prepared pictures: cut to the spot, clipped to its shape.
    auto put = [&](const THotSpot& spot, const TIPicture& over, const TRasterImage& prepared) {
        if (Pixels(over) && !prepared.Empty()) Canvas.Draw(spot.X(), spot.Y(), prepared);
    };
    const int count = FHotSpots->Count();
    // The hover picture gives way as soon as a spot is clicked, even if that is a different one.
    if (FHoveredItem >= 0 && FHoveredItem < count && FClickedItem < 0) {
        const THotSpot& spot = FHotSpots->Items(FHoveredItem);
        put(spot, spot.HoverImage(), spot.HoverBitmap());
    }
    if (FClickedItem >= 0 && FClickedItem < count) {
        const THotSpot& spot = FHotSpots->Items(FClickedItem);
        put(spot, spot.ClickImage(), spot.ClickBitmap());
    }
    for (int i = 0; i < count; ++i) {
        const THotSpot& spot = FHotSpots->Items(i);
        // Spots held down come last, so their click pictures lie over the hover and clicked ones.
        if (!spot.Down() || !Pixels(spot.ClickImage())) continue;
        // A spot held down shows its click picture prepared afresh.
        TRasterImage fresh;
        spot.UpdateClippedPicture(spot.ClickImage(), fresh);
        put(spot, spot.ClickImage(), fresh);
    }
}

void TQorHotSpotImage::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    if (const TRasterImage* image = Pixels(Picture())) c->Draw(0, 0, *image);
    OutlineSpots(*c, HotSpots());
}

}  // namespace qor
