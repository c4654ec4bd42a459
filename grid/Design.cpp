// The grid's design view, painted on the design canvas with the
// formatted-text painter; served pages never come here.
#include <cmath>
#include <string>

#include "foundation/HTMLText.h"
#include "grid/Columns.h"
#include "grid/Grid.h"
#include "grid/Settings.h"
#include "platform/graphics/PaintCanvas.h"

namespace qor {
namespace {

// Heights of a header row, a sub-title row and the footer cell, and the
// pager band when the controller has no height of its own.
constexpr int kHeaderRowHeight = 20;
constexpr int kDefaultPagerHeight = 20;
// Side of the square arrow buttons, and so also the thickness of both scroll bars.
constexpr int kScrollButton = 16;
constexpr const char* kPagerText = "Page controller";

// Moves each side inward by the given amount, so text stays off the border: (0, 0, 100, 20) by 1
// gives (1, 1, 99, 19).
TRect Shrunk(TRect r, int by) { return Rect(r.Left + by, r.Top + by, r.Right - by, r.Bottom - by); }

}  // namespace

// Paints from the top down while two running positions grow: headerBottom, where the data area
// begins, and total, the y at which the grid ends. The columns are then drawn left to right as
// bands between them, and the scroll bars go on last, over the bands.
void TQorCustomWebGrid::IWPaint() {
    TPaintCanvas* canvas = Canvas();
    if (!canvas) return;
    TPaintCanvas& c = *canvas;
    const int width = Width(), height = Height();
    // A detail grid gets only a grey box with a white top and left edge and a short label. It
    // returns before any column is read.
    if (FIsDetail) {
        c.Brush = {clBtnFace, TBrushStyle::bsSolid};
        c.Pen = {clGray, 1, TPenStyle::psSolid};
        c.Rectangle(0, 0, width - 1, height - 1);
        c.Pen.Color = clWhite;
        c.MoveTo(0, height);
        c.LineTo(0, 0);
        c.LineTo(width, 0);
        c.TextOut(8, 6, "DG");
        return;
    }
    DesignFont(Font());
    c.Brush = {clWhite, TBrushStyle::bsSolid};
    c.Pen = {clBlack, 1, TPenStyle::psSolid};
    c.Rectangle(0, 0, width, height);

    const TQorWebGridColumns& columns = Columns();
    // With no columns the whole width is used, which avoids a division by zero. Four columns in a
    // width of 400 get 100 each.
    const int defaultWidth = columns.Count() ? width / columns.Count() : width;
    const int rowHeight = DefaultRowHeight();
    // A row height of 0 means no fixed height, so the grid then fills the control instead of
    // collapsing to nothing.
    int total = rowHeight ? rowHeight * RowCount() : height;
    int headerBottom = 0, bottomReserve = 0;
    const TQorAdvWebGridController& pager = Controller();
    const int pagerHeight = pager.Height() > 0 ? pager.Height() : kDefaultPagerHeight;
    // A controller without a colour of its own keeps the brush already on the canvas.
    auto pagerBrush = [&] {
        if (pager.Color() != clNone) c.Brush = {pager.Color(), TBrushStyle::bsSolid};
    };
    // A pager on top pushes everything below it down, so both running positions grow by its
    // height.
    if (pager.Position() == cpTop || pager.Position() == cpBoth) {
        pagerBrush();
        c.Rectangle(0, 0, width, pagerHeight);
        c.TextOut(1, 1, kPagerText);
        headerBottom = pagerHeight;
        total += pagerHeight;
    }
    // One sub-title in any column reserves the second header row for all of them, which keeps the
    // data areas level.
    bool subTitles = false;
    for (int i = 0; i < columns.Count(); ++i) subTitles = subTitles || !columns[i].SubTitle().empty();
    if (ShowColumnHeader()) {
        const int rows = subTitles ? 2 : 1;
        headerBottom += kHeaderRowHeight * rows;
        total += rowHeight * rows;
    }
    if (ShowFooter()) {
        total += rowHeight;
        bottomReserve = rowHeight;
    }
    if (pager.Position() == cpBottom || pager.Position() == cpBoth) {
        pagerBrush();
        c.Rectangle(0, total + 1, width, total + pagerHeight);
        c.TextOut(1, total + 2, kPagerText);
        bottomReserve += std::max(0, pager.Height());
    }

    const TQorRGBorders& borders = Borders();
    const TColor headerText = ColumnHeaderFont().Color() == clNone ? clBlack : ColumnHeaderFont().Color();
    // Kept because the header changes the font colour; it is put back before the cells of each
    // column are drawn.
    const TColor textColor = c.Font.Color();
    auto cellText = [&](const TRect& r, const std::string& text) {
        if (!text.empty()) DrawHTMLText(c, text, r, FPictureCache.get());
    };
    int x = 0;
    for (int i = 0; i < columns.Count(); ++i) {
        const TQorWebGridColumn& col = columns[i];
        // An equal share unless the column sets its own width, then padding on both sides and one
        // border are added. An absolute 100 with padding 2 and border 1 gives 98 + 4 + 1 = 103; 25
        // percent of 300 gives 75 before the additions.
        int w = defaultWidth;
        if (col.WidthType() == wtAbsolute) w = col.Width() - 2;
        if (col.WidthType() == wtPercent) w = int(std::lround(double(col.Width()) * width / 100.0));
        w += 2 * borders.Padding() + borders.Width();
        c.Pen = {borders.Color() == clNone ? clBlack : borders.Color(), borders.Width(), TPenStyle::psSolid};
        if (ShowColumnHeader()) {
            c.Brush = {ColumnHeaderColor(), TBrushStyle::bsSolid};
            c.Font.SetColor(headerText);
            // headerBottom already includes both header rows here: at 60 with sub-titles, the
            // title takes 20 to 40 and the sub-title 40 to 60.
            const int top = subTitles ? headerBottom - 2 * kHeaderRowHeight : headerBottom - kHeaderRowHeight;
            const TRect title = Rect(x, top, x + w, top + kHeaderRowHeight);
            c.Rectangle(title);
            cellText(Shrunk(title, borders.Width()), col.Title());
            if (subTitles) {
                const TRect sub = Rect(x, headerBottom - kHeaderRowHeight, x + w, headerBottom);
                c.Rectangle(sub);
                cellText(Shrunk(sub, borders.Width()), col.SubTitle());
            }
            c.Font.SetColor(textColor);
        }
        c.Brush = {col.Color() == clNone ? clWhite : col.Color(), TBrushStyle::bsSolid};
        const TRect band = Rect(x, headerBottom, x + w, ShowFooter() ? total - kHeaderRowHeight : total);
        c.Rectangle(band);
        // Only row 0 is asked for its text, drawn once in the column's band; the other rows are
        // merely numbered.
        std::string first;
        GetCellData(i, 0, first);
        cellText(band, first);
        // Row numbers go in the first column only. Without a row height they would all land on one
        // line, so they are left out.
        if (i == 0 && rowHeight > 0) {
            for (int n = 1; n <= RowCount(); ++n) {
                const int y = band.Top + (n - 1) * rowHeight + 2;
                if (y >= total - bottomReserve) break;
                c.TextOut(band.Left + 2, y, std::to_string(n));
            }
        }
        if (ShowFooter()) {
            c.Brush = {FooterColor(), TBrushStyle::bsSolid};
            const TRect foot = Rect(x, total - kHeaderRowHeight, x + w, total);
            c.Rectangle(foot);
            cellText(Shrunk(foot, borders.Width()), col.FooterText());
        }
        x += w + 2 * borders.Spacing();
    }

    // The bars hang on the right end of the last column, which x holds after the loop, not on the
    // control's width.
    if (Scroll().Style() != scNever) {
        const int e = x, t = headerBottom, b = total - bottomReserve;
        c.ArrowButton(Rect(e - kScrollButton, t, e, t + kScrollButton), TArrowKind::akUp);
        c.ArrowButton(Rect(e - kScrollButton, b - 2 * kScrollButton, e, b - kScrollButton), TArrowKind::akDown);
        c.ArrowButton(Rect(0, b - kScrollButton, kScrollButton, b), TArrowKind::akLeft);
        c.ArrowButton(Rect(e - 2 * kScrollButton, b - kScrollButton, e - kScrollButton, b), TArrowKind::akRight);
        c.Brush = {clBtnFace, TBrushStyle::bsSolid};
        c.Pen = {clGray, 1, TPenStyle::psSolid};
        c.Rectangle(e - kScrollButton, t + kScrollButton, e, b - 2 * kScrollButton);
        c.Rectangle(kScrollButton, b - kScrollButton, e - 2 * kScrollButton, b);
    }

    // The dotted outline needs a clear brush, or the polygon would fill over everything painted so
    // far.
    c.Brush.Style = TBrushStyle::bsClear;
    c.Pen = {clBlack, 1, TPenStyle::psDot};
    c.Polygon({{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}});
    c.Pen.Style = TPenStyle::psSolid;
}

}  // namespace qor
