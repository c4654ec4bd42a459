// The input controls' design view on the design canvas (the calendars have
// their own file); served pages never come here.
#include <string>

#include "controls/input/AutoFormFill.h"
#include "controls/input/CreditCardEdits.h"
#include "controls/input/SmallControls.h"
#include "controls/input/SpinEdit.h"
#include "controls/input/TextAreaLimiter.h"
#include "foundation/HTMLText.h"
#include "platform/graphics/PaintCanvas.h"
#include "platform/rtl/DateUtils.h"

namespace qor {
namespace {

// Width of the painted spin and drop-down buttons; text in the spin edits and in both boxes of the
// expiry edit is clipped where the button begins.
constexpr int kDesignSpinButtonWidth = 18;
// Room for a check box or radio glyph before the text.
constexpr int kGlyphSpace = 18;
// BoxText keeps this gap on the left, and on the right for right-justified text, but ignores it
// when centring.
constexpr int kTextMargin = 3;
// The expiry edit's month box takes this share (percent) of its width.
constexpr int kMonthBoxShare = 45;
// Blank strip between the month and year boxes: with the split at 45, the year box starts at 47.
constexpr int kDropDownGap = 2;
// Room either side of the file picker's button caption.
constexpr int kBrowsePadding = 8;

// The fill has to come first, as it covers the whole area and would wipe out the raised edge.
void GreyBox(TPaintCanvas& c, int w, int h) {
    c.Brush = {clBtnFace, TBrushStyle::bsSolid};
    c.FillRect(Rect(0, 0, w, h));
    c.Frame3D(Rect(0, 0, w, h), clBtnHighlight, clBtnShadow);
}

// Draws a 13-pixel circle or square whose top is 2 pixels below y and, when on, a black mark
// inside it. The mark is inset by 4 pixels in a circle (5 to 10) and by 3 in a square (4 to 11).
// The right edge at 14 stays clear of text starting at kGlyphSpace.
void Glyph(TPaintCanvas& c, int y, bool round, bool on) {
    c.Brush = {clWhite, TBrushStyle::bsSolid};
    c.Pen = {clGray, 1, TPenStyle::psSolid};
    if (round)
        c.Ellipse(1, y + 2, 14, y + 15);
    else
        c.Rectangle(1, y + 2, 14, y + 15);
    if (!on) return;
    c.Brush = {clBlack, TBrushStyle::bsSolid};
    c.Pen.Color = clBlack;
    if (round)
        c.Ellipse(5, y + 6, 10, y + 11);
    else
        c.Rectangle(4, y + 5, 11, y + 12);
}

// An edit's box: sunken, or flat in its border colour and width.
void EditBox(TPaintCanvas& c, int w, int h, TColor color, bool flat, TColor border, int borderWidth) {
    const TRect box = Rect(0, 0, w, h);
    // An unset colour (clNone) is painted as white here, and an unset border as black below.
    c.Brush = {color == clNone ? clWhite : color, TBrushStyle::bsSolid};
    if (flat) {
        // A border width of zero or less still gives a one-pixel outline.
        c.Pen = {border == clNone ? clBlack : border, std::max(1, borderWidth), TPenStyle::psSolid};
        c.Rectangle(box);
    } else {
        c.FillRect(box);
        c.SunkenFrame(box);
    }
}

// One line of text in the box left of `right`, aligned, centred vertically.
void BoxText(TPaintCanvas& c, int right, int h, std::string_view text, TAlignment align) {
    // Starts left-aligned; the other two alignments replace x. With right at 98 and text 40 wide,
    // right-justified text starts at 98 - 40 - 3 = 55 and centred text at 29. Text wider than the
    // box gets a negative x, so its start is cut off, and right-justified text still shows its
    // end.
    int x = kTextMargin;
    if (align == taRightJustify) x = right - c.TextWidth(text) - kTextMargin;
    if (align == taCenter) x = (right - c.TextWidth(text)) / 2;
    c.TextRect(Rect(2, 2, right, h - 2), x, (h - c.TextHeight(text)) / 2, text);
}

}  // namespace

void TQorHTMLLabel::IWPaint() {
    if (TPaintCanvas* c = Canvas()) DrawHTMLText(*c, GetDisplText(), Rect(0, 0, Width(), Height()), &PictureCache());
    // Needs no canvas check around it, since it tests the canvas itself; it comes last so that the
    // frame lies over the text.
    PaintDesignFrameIfSet();
}

void TQorHTMLCheckBox::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    Glyph(*c, 0, false, Checked());
    DrawHTMLText(*c, Caption(), Rect(kGlyphSpace, 0, Width(), Height()), &PictureCache());
    PaintDesignFrameIfSet();
}

void TQorHTMLList::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    int y = 0;
    // Each item starts where the painted height of the one before it ends; items that would start
    // at or below the bottom edge are skipped.
    for (int i = 0; i < Items().Count() && y < Height(); ++i)
        y += DrawHTMLText(*c, "<LI>" + Items()[i], Rect(0, y, Width(), Height()), &PictureCache()).Height;
    PaintDesignFrameIfSet();
}

void TQorHTMLRadioGroup::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    int y = 0;
    for (int i = 0; i < Items().Count() && y < Height(); ++i) {
        Glyph(*c, y, true, i == ItemIndex());
        // A row is at least kGlyphSpace high, because a circle reaches down to y + 15 and would
        // run into the next one after a short or empty item. Text 13 high moves y on by 18, text
        // 30 high by 30.
        y += std::max(kGlyphSpace,
                      DrawHTMLText(*c, Items()[i], Rect(kGlyphSpace, y, Width(), Height()), &PictureCache()).Height);
    }
    PaintDesignFrameIfSet();
}

void TQorSpinBase::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    EditBox(*c, Width(), Height(), Color(), Flat(), BorderColor(), BorderWidth());
    // At width 100 and height 22 the text ends at 80 and the buttons fill 80 to 98, the upper from
    // 2 to 11 and the lower from 11 to 20. The time and date edits supply their text through
    // DesignText.
    const int textRight = Width() - kDesignSpinButtonWidth - 2;
    BoxText(*c, textRight, Height(), DesignText(), Alignment());
    const int mid = Height() / 2;
    c->ArrowButton(Rect(textRight, 2, Width() - 2, mid), TArrowKind::akUp);
    c->ArrowButton(Rect(textRight, mid, Width() - 2, Height() - 2), TArrowKind::akDown);
}

std::string TQorAdvTimeEdit::DesignText() const {
    const std::string sep(1, TimeSeparator());
    // The numbers are not padded: hour 9 and minute 5 with a colon give 9:5.
    std::string text = std::to_string(Hour()) + sep + std::to_string(Minutes());
    if (ShowSeconds()) text += sep + std::to_string(Seconds());
    return text;
}

std::string TQorAdvDateEdit::DesignText() const {
    const std::string sep(1, DateSeparator());
    const std::string d = std::to_string(Day()), m = std::to_string(Month()), y = std::to_string(Year());
    // Any format other than dfMonthDayYear puts the day first: day 4, month 3, year 2024 with a
    // slash reads 3/4/2024 in that format and 4/3/2024 otherwise.
    return DateFormat() == dfMonthDayYear ? m + sep + d + sep + y : d + sep + m + sep + y;
}

void TQorTextAreaLimiter::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const TRect box = Rect(0, 0, Width(), Height());
    c->Brush = {Color() == clNone ? clWhite : Color(), TBrushStyle::bsSolid};
    c->Pen = {BorderColor() == clNone ? clGray : BorderColor(), std::max(1, BorderWidth()), TPenStyle::psSolid};
    c->Rectangle(box);
    c->SunkenFrame(box);
    DrawHTMLText(*c, Text(), Rect(kTextMargin, kTextMargin, Width() - kTextMargin, Height() - kTextMargin));
}

void TQorNVControl::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    GreyBox(*c, Width(), Height());
    c->TextOut(8, 6, Caption());
}

void TQorAutoFormFill::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    GreyBox(*c, Width(), Height());
    DesignTextCentered(Rect(0, 0, Width(), Height()), "AutoFormFill");
}

void TQorClock::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    // Without a background colour nothing is filled, so whatever is already on the canvas shows
    // around the text.
    if (BGColor() != clNone) {
        c->Brush = {BGColor(), TBrushStyle::bsSolid};
        c->FillRect(Rect(0, 0, Width(), Height()));
    }
    // In this format language nn is the minutes, as mm is taken by the month. The time is that of
    // the painting and stands still until the next one.
    c->TextOut(0, 0, FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()));
}

void TQorNoSpamEmailLabel::IWPaint() {
    if (Canvas()) DesignTextCentered(Rect(0, 0, Width(), Height()), Text());
}

void TQorCCExpEdit::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    // Multiplies before dividing, since kMonthBoxShare / 100 would be 0 in integer arithmetic.
    const int split = Width() * kMonthBoxShare / 100;
    const auto dropDown = [&](const TRect& box, const std::string& text) {
        c->Brush = {clWhite, TBrushStyle::bsSolid};
        c->FillRect(box);
        c->SunkenFrame(box);
        // The lower bound keeps the button from sticking out to the left of a narrow box. In a box
        // from 0 to 45 the button runs from 25 to 43 and the text is clipped at 25.
        const TRect button = Rect(std::max(box.Left + 2, box.Right - 2 - kDesignSpinButtonWidth), box.Top + 2,
                                  box.Right - 2, box.Bottom - 2);
        c->TextRect(Rect(box.Left + 2, box.Top + 2, button.Left, box.Bottom - 2), box.Left + kTextMargin,
                    box.Top + (box.Height() - c->TextHeight(text)) / 2, text);
        c->ArrowButton(button, TArrowKind::akDown);
    };
    dropDown(Rect(0, 0, split, Height()), std::to_string(Month()));
    dropDown(Rect(split + kDropDownGap, 0, Width(), Height()), std::to_string(Year()));
}

void TQorAdvEdit::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    EditBox(*c, Width(), Height(), Color(), Flat(), BorderColor(), BorderWidth());
    // Stops 2 pixels short of the right edge so that the text does not paint over the frame.
    BoxText(*c, Width() - 2, Height(), Text(), Alignment());
}

void TQorEmailEdit::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    EditBox(*c, Width(), Height(), BGColor(), Flat(), clBlack, 1);
    BoxText(*c, Width() - 2, Height(), Text(), taLeftJustify);
}

void TQorFilePicker::IWPaint() {
    TPaintCanvas* c = Canvas();
    if (!c) return;
    const std::string browse = "Browse ...";
    // Capping the button at the control's width keeps boxWidth from going negative. With a caption
    // 60 wide the button takes 76, leaving 124 of 200; a control 50 wide is all button.
    const int buttonWidth = std::min(Width(), c->TextWidth(browse) + 2 * kBrowsePadding);
    const int boxWidth = Width() - buttonWidth;
    EditBox(*c, boxWidth, Height(), BGColor(), Flat(), BorderColor(), 1);
    BoxText(*c, boxWidth - 2, Height(), Text(), taLeftJustify);
    const TRect button = Rect(boxWidth, 0, Width(), Height());
    c->ButtonFace(button);
    DesignTextCentered(button, browse);
}

}  // namespace qor
