// The time line's design view: the drawing object draws the served
// picture on the design canvas, at the control's size.
#include <gtest/gtest.h>

#include <utility>

#include "controls/drawn/TimeLine.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

TEST(TimeLineDesign, TheBarSectionsAndTicksAreTheServedPicture) {
    TQorSmoothTimeLine line;
    line.SetBounds(0, 0, 500, 100);
    TQorSmoothTimeLineAppearance& a = line.Appearance();
    a.Range().SetMinimumRange(0);
    a.Range().SetMaximumRange(1000);
    a.Range().SetRangeTo(445);
    a.Range().SetRangeFrom(0);
    TIWAdvSmoothTimeLineBarSection& s = a.TimeLineSections().Add();
    s.SetStartTime(100);
    s.SetEndTime(200);
    s.SetCaption("Holiday");
    a.TimeLineIndicators().Add().SetPosition(300);
    TPaintCanvas canvas(500, 100, clWhite);
    line.PaintDesign(canvas);

    // The served image of the same time line, laid over white.
    line.ApplyAppearance();
    TCanvas served(500, 100);
    line.Drawing().DrawTimeLine(&served, nullptr, false);
    int differing = 0, drawn = 0;
    for (int y = 2; y < 100; y += 7)
        for (int x = 3; x < 500; x += 11) {
            const std::uint8_t* p = served.Bitmap().Pixel(x, y);
            auto over = [&](int v) { return (v * p[3] + 255 * (255 - p[3])) / 255; };
            const TColor want = RGB(over(p[0]), over(p[1]), over(p[2]));
            if (!test::Near(canvas.PixelAt(x, y), want, 3)) ++differing;
            if (!test::Near(want, clWhite)) ++drawn;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 100);  // a picture, not a blank box
    // Nothing of the generic frame's light box is left.
    EXPECT_LT(test::CountPixels(canvas, Rect(0, 0, 500, 100), [](TColor c) { return test::Near(c, 0xF4F4F4, 1); }),
              500 * 100 / 10);
}

}  // namespace
}  // namespace qor
