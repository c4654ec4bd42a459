// The drawn controls' design view: the drawing object paints the same
// picture on the design canvas as into the served image.
#include <gtest/gtest.h>

#include "controls/drawn/Gauge.h"
#include "controls/drawn/LedLabel.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

TEST(GaugeDesign, TheFaceIsTheServedPicture) {
    TQorSmoothGauge gauge;
    gauge.SetName("Gauge1");
    TPaintCanvas canvas(gauge.Width(), gauge.Height(), clWhite);
    gauge.PaintDesign(canvas);
    // The served image of the same gauge.
    TCanvas served(gauge.Width(), gauge.Height());
    gauge.Drawing().DrawGauge(&served, nullptr, false);
    const int cx = gauge.Width() / 2, cy = gauge.Height() / 2;
    for (auto [x, y] : {std::pair{cx, cy}, std::pair{cx, gauge.Height() / 5}, std::pair{gauge.Width() / 4, cy}}) {
        // The served pixel laid over the canvas's white.
        const std::uint8_t* p = served.Bitmap().Pixel(x, y);
        auto over = [&](int v) { return (v * p[3] + 255 * (255 - p[3])) / 255; };
        EXPECT_GT(p[3], 0) << x << "," << y;
        EXPECT_TRUE(test::Near(canvas.PixelAt(x, y), RGB(over(p[0]), over(p[1]), over(p[2])), 3)) << x << "," << y;
    }
    // The face is no blank box: it differs from the canvas's white in its middle.
    EXPECT_FALSE(test::Near(canvas.PixelAt(cx, gauge.Height() / 5), clWhite));
}

TEST(GaugeDesign, LedLabelDrawsItsPicture) {
    TQorSmoothLEDLabel label;
    TPaintCanvas canvas(label.Width(), label.Height(), clWhite);
    label.PaintDesign(canvas);
    EXPECT_GT(test::CountPixels(canvas, Rect(0, 0, label.Width(), label.Height()),
                                [](TColor c) { return !test::Near(c, clWhite); }),
              label.Width() * label.Height() / 4);
}

}  // namespace
}  // namespace qor
