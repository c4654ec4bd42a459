// The grid's design view: header row, column bands, percent widths, the
// first row's text and the detail grid's placeholder, probed in pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "grid/StringGrid.h"
#include "platform/graphics/ImageCodec.h"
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

// A picture named in a title, a first-row cell and a footer is drawn from
// the grid's own picture cache, pixel for pixel at its natural size.
TEST(GridDesign, PicturesInTitlesCellsAndFootersAreDrawn) {
    // 8 x 6: red on the left, blue on the right, a green top row.
    constexpr int kW = 8, kH = 6;
    TRasterImage picture(kW, kH);
    auto colourAt = [](int x, int y) { return y == 0 ? RGB(0, 200, 0) : x < kW / 2 ? RGB(220, 0, 0) : RGB(0, 0, 220); };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &picture.Pixels[static_cast<size_t>((y * kW + x) * 4)];
            const TColor c = colourAt(x, y);
            p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c), p[3] = 255;
        }
    const auto dir = std::filesystem::temp_directory_path() / ("qor-grid-design-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "mark.png", std::ios::binary) << EncodePng(picture);

    TQorAdvWebGrid grid;
    grid.SetWidth(300);
    grid.SetHeight(200);
    grid.Controller().SetPosition(cpNone);
    grid.SetShowFooter(true);
    grid.SetDefaultRowHeight(0);
    grid.PictureCache().SetBaseDir(dir.string());
    const std::string img = "<IMG SRC=\"mark.png\">";
    for (int i = 0; i < 3; ++i) grid.Columns().Add();
    grid.Columns().Items(0)->SetTitle("T" + img);
    grid.SetCells(1, 0, img);
    grid.Columns().Items(2)->SetFooterText(img);
    TPaintCanvas canvas(300, 200);
    grid.PaintDesign(canvas);
    std::filesystem::remove_all(dir);

    // Whether the whole picture lies somewhere inside an area.
    auto find = [&](const TRect& area) -> bool {
        for (int y = area.Top; y + kH <= area.Bottom; ++y)
            for (int x = area.Left; x + kW <= area.Right; ++x) {
                bool all = true;
                for (int py = 0; py < kH && all; ++py)
                    for (int px = 0; px < kW && all; ++px) all = canvas.PixelAt(x + px, y + py) == colourAt(px, py);
                if (all) return true;
            }
        return false;
    };
    const struct {
        const char* where;
        TRect area;
    } places[] = {
        {"title of the first column", Rect(0, 0, 100, 20)},
        {"first-row cell of the second column", Rect(100, 20, 200, 180)},
        {"footer of the third column", Rect(200, 180, 300, 200)},
    };
    for (const auto& place : places) EXPECT_TRUE(find(place.area)) << place.where;
    // Nowhere else: a title without a picture draws none.
    EXPECT_FALSE(find(Rect(100, 0, 300, 20)));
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
