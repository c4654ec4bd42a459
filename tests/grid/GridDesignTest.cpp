// The grid's design view: header row, column bands, percent widths, the
// first row's text and the detail grid's placeholder, probed in pixels.
#include <gtest/gtest.h>

#include "grid/IWAdvWebGrid.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

using test::CountPixels;
using test::Near;

constexpr TColor kHeader = RGB(0, 0, 200);
constexpr TColor kBand = RGB(255, 255, 0);

TEST(GridDesign, HeaderRowBandsAndWidthsFollowTheProperties) {
    TQorAdvWebGrid grid;
    grid.SetName("Grid1");
    grid.SetWidth(400);
    grid.SetHeight(200);
    grid.Controller().SetPosition(cpNone);
    grid.SetColumnHeaderColor(kHeader);
    grid.Borders().SetWidth(1);
    grid.Borders().SetPadding(2);
    grid.Borders().SetSpacing(0);
    TQorWebGridColumn* half = grid.Columns().Add();
    half->SetWidthType(wtPercent);
    half->SetWidth(50);
    half->SetColor(kBand);
    half->SetTitle("Name");
    TQorWebGridColumn* rest = grid.Columns().Add();
    rest->SetWidthType(wtAbsolute);
    rest->SetWidth(100);
    rest->SetColor(clNone);  // a new column copies the one before it
    grid.SetRowCount(3);
    grid.SetDefaultRowHeight(0);  // the bands run to the control's bottom
    grid.SetCells(0, 0, "<B>first</B>");

    TPaintCanvas canvas(400, 200);
    grid.PaintDesign(canvas);
    // Header row: 20 pixels of the header colour (the text aside) across both columns.
    EXPECT_GT(CountPixels(canvas, Rect(1, 1, 399, 19), [](TColor c) { return Near(c, kHeader); }), 300 * 15);
    // The percent column is 50% of 400 + 2 x 2 padding + 1 border = 205 wide:
    // its band colour stops there.
    EXPECT_TRUE(Near(canvas.PixelAt(203, 150), kBand));
    EXPECT_FALSE(Near(canvas.PixelAt(207, 150), kBand));
    // The first row's cell text is inked at the band's top.
    EXPECT_GT(CountPixels(canvas, Rect(1, 21, 200, 40), test::Dark), 10);
    // The dotted outline: every other pixel of the top edge is black.
    EXPECT_TRUE(Near(canvas.PixelAt(399, 100), clBlack) || Near(canvas.PixelAt(399, 101), clBlack));
}

TEST(GridDesign, RowNumbersFollowTheRowHeight) {
    TQorAdvWebGrid grid;
    grid.SetWidth(200);
    grid.SetHeight(200);
    grid.Controller().SetPosition(cpNone);
    grid.Columns().Add()->SetWidthType(wtNone);
    grid.SetRowCount(3);
    grid.SetDefaultRowHeight(30);
    TPaintCanvas canvas(200, 200);
    grid.PaintDesign(canvas);
    // Numbers 1 to 3 at 30-pixel steps below the 20-pixel header.
    for (int n = 0; n < 3; ++n)
        EXPECT_GT(CountPixels(canvas, Rect(2, 22 + 30 * n, 14, 22 + 30 * n + 14), test::Dark), 3) << n + 1;
    // With a row height of 0 there are none.
    grid.SetDefaultRowHeight(0);
    TPaintCanvas none(200, 200);
    grid.PaintDesign(none);
    EXPECT_EQ(CountPixels(none, Rect(2, 22, 14, 120), test::Dark), 0);
}

TEST(GridDesign, WithoutColumnsOnlyPagersAndOutline) {
    TQorAdvWebGrid grid;
    grid.SetWidth(200);
    grid.SetHeight(100);
    grid.Controller().SetPosition(cpTop);
    grid.Controller().SetColor(clLime);
    TPaintCanvas canvas(200, 100);
    grid.PaintDesign(canvas);
    EXPECT_GT(CountPixels(canvas, Rect(0, 0, 200, 20), [](TColor c) { return Near(c, clLime); }), 100 * 10);
    EXPECT_EQ(CountPixels(canvas, Rect(1, 30, 198, 98), [](TColor c) { return !Near(c, clWhite); }), 0);
}

TEST(GridDesign, DetailGridShowsOnlyThePlaceholder) {
    TQorAdvDetailWebGrid grid;
    grid.SetWidth(120);
    grid.SetHeight(60);
    grid.Columns().Add()->SetTitle("never shown");
    TPaintCanvas canvas(120, 60);
    grid.PaintDesign(canvas);
    EXPECT_TRUE(Near(canvas.PixelAt(60, 40), ColorToRGB(clBtnFace)));
    EXPECT_GT(CountPixels(canvas, Rect(6, 4, 30, 24), test::Dark), 5);  // "DG"
}

}  // namespace
}  // namespace qor
