// The design view of the control base: the lent canvas, the generic frame
// with the control's name, and the walk over a control tree.
#include <gtest/gtest.h>

#include "platform/graphics/PaintCanvas.h"
#include "platform/web/IWControl.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

using test::CountPixels;
using test::Near;

// A control that remembers the canvas it was lent and paints itself red.
class TRedControl : public TIWControl {
public:
    void IWPaint() override {
        seen = Canvas();
        Canvas()->Brush = {clRed, TBrushStyle::bsSolid};
        Canvas()->FillRect(Rect(0, 0, 500, 500));  // clipped to the control
    }
    TPaintCanvas* seen = nullptr;
};

TEST(DesignView, GenericFrameShowsTheName) {
    TIWControl control;
    control.SetName("SomeControl");
    control.SetBounds(0, 0, 120, 30);
    TPaintCanvas canvas(140, 40);
    control.PaintDesign(canvas);
    EXPECT_EQ(control.Canvas(), nullptr);
    const TColor frame = canvas.PixelAt(0, 0);
    EXPECT_FALSE(Near(frame, clWhite));
    EXPECT_TRUE(Near(canvas.PixelAt(119, 29), frame));
    EXPECT_TRUE(Near(canvas.PixelAt(3, 3), 0xF4F4F4));
    EXPECT_GT(CountPixels(canvas, Rect(20, 5, 100, 25), test::Dark), 20);  // the name
    EXPECT_TRUE(Near(canvas.PixelAt(130, 35), clWhite));                   // outside stays
}

TEST(DesignView, TreeWalkPaintsChildrenAtTheirPlacesClipped) {
    TIWRegion region;
    region.SetName("Region1");
    region.SetBounds(10, 10, 100, 60);
    region.SetColor(clYellow);
    auto* red = region.CreateComponent<TRedControl>("Red");
    red->SetBounds(20, 15, 30, 20);
    auto* hidden = region.CreateComponent<TRedControl>("Hidden");
    hidden->SetBounds(60, 15, 30, 20);
    hidden->SetVisible(false);

    TIWControl page;
    region.SetParent(&page);
    TPaintCanvas canvas(200, 120);
    PaintDesignTree(page, canvas);
    EXPECT_EQ(red->seen, &canvas);
    EXPECT_EQ(hidden->seen, nullptr);
    EXPECT_TRUE(Near(canvas.PixelAt(30 + 15, 25 + 10), clRed));     // the child, offset by the region
    EXPECT_TRUE(Near(canvas.PixelAt(30 + 31, 25 + 10), clYellow));  // clipped at its right edge
    EXPECT_TRUE(Near(canvas.PixelAt(75, 35), clYellow));            // the hidden child is not painted
    EXPECT_TRUE(Near(canvas.PixelAt(150, 100), clWhite));

    const TRect extent = DesignExtent(page);
    EXPECT_EQ(extent.Right, 110);
    EXPECT_EQ(extent.Bottom, 70);
    int x = 0, y = 0;
    EXPECT_EQ(FindDesignControl(page, "red", x, y), red);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 25);
    EXPECT_EQ(FindDesignControl(page, "Hidden", x, y), nullptr);
    region.SetParent(nullptr);
}

TEST(PaintCanvas, RectanglesLinesAndPngThatDecode) {
    TPaintCanvas canvas(20, 10);
    canvas.Brush = {clBlue, TBrushStyle::bsSolid};
    canvas.Pen = {clRed, 1, TPenStyle::psSolid};
    canvas.Rectangle(2, 2, 8, 8);
    EXPECT_TRUE(Near(canvas.PixelAt(2, 2), clRed, 0));
    EXPECT_TRUE(Near(canvas.PixelAt(7, 7), clRed, 0));
    EXPECT_TRUE(Near(canvas.PixelAt(4, 4), clBlue, 0));
    EXPECT_TRUE(Near(canvas.PixelAt(8, 8), clWhite, 0));
    canvas.Pen.Color = clLime;
    canvas.MoveTo(10, 1);
    canvas.LineTo(15, 1);
    EXPECT_TRUE(Near(canvas.PixelAt(12, 1), clLime, 0));
    EXPECT_EQ(canvas.PixelAt(-1, 0), clNone);
    const TDecodedImage decoded = DecodeImage(canvas.EncodePng());
    EXPECT_EQ(decoded.Image.Width, 20);
    EXPECT_EQ(decoded.Image.Height, 10);
    EXPECT_EQ(decoded.Image.Pixel(4, 4)[2], 255);  // blue
    EXPECT_EQ(decoded.Image.Pixel(4, 4)[3], 255);  // opaque
}

}  // namespace
}  // namespace qor
