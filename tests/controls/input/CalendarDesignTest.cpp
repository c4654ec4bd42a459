// The date controls' design view, probed in pixels: the calendar's title
// bar, its selected day, and the picker's and selector's boxes.
#include <gtest/gtest.h>

#include "controls/input/Calendar.h"
#include "platform/rtl/DateUtils.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

using test::CountPixels;
using test::Near;

TEST(CalendarDesign, TitleBarDayAreaAndSelectedDay) {
    TQorCalendar cal;
    cal.SetDate(EncodeDate(2012, 5, 17));
    cal.SetMonthColor(clNavy);
    cal.SetMonthTextColor(clWhite);
    cal.SetColor(clWhite);
    cal.SetTodayColor(clRed);
    TPaintCanvas canvas(cal.Width(), cal.Height());
    cal.PaintDesign(canvas);
    const int rowH = cal.Height() / 8;
    // The title bar is navy but for its white text; the month's name is there.
    const int bar = cal.Width() * rowH;
    EXPECT_GT(CountPixels(canvas, Rect(0, 0, cal.Width(), rowH), [](TColor c) { return Near(c, clNavy); }),
              bar * 3 / 4);
    EXPECT_GT(CountPixels(canvas, Rect(0, 0, cal.Width(), rowH), [](TColor c) { return Near(c, clWhite, 60); }), 10);
    // The 17th of May 2012 (a Thursday; weeks start on Sunday) is on red.
    const int colW = cal.Width() / 7;
    const int cell = 2 + 16;  // May starts on a Tuesday: two blanks before the 1st
    const TRect day = Rect(cell % 7 * colW, (2 + cell / 7) * rowH, (cell % 7 + 1) * colW, (3 + cell / 7) * rowH);
    EXPECT_TRUE(Near(canvas.PixelAt(day.Left + 1, day.Top + 1), clRed));
    EXPECT_TRUE(Near(canvas.PixelAt(5, cal.Height() - 5), clWhite));
}

TEST(CalendarDesign, PickerAndSelectorShowTheirBoxes) {
    TQorDatePicker picker;
    picker.SetWidth(120);
    picker.SetHeight(22);
    TPaintCanvas p(120, 22);
    picker.PaintDesign(p);
    EXPECT_TRUE(Near(p.PixelAt(110, 11), ColorToRGB(clBtnFace)) || Near(p.PixelAt(108, 6), ColorToRGB(clBtnFace)));
    EXPECT_TRUE(Near(p.PixelAt(0, 5), clGray));  // the sunken frame

    TQorDateSelector selector;
    TPaintCanvas s(selector.Width(), selector.Height());
    selector.PaintDesign(s);
    EXPECT_GT(CountPixels(s, Rect(0, 0, selector.Width(), selector.Height()), test::Dark), 20);
}

}  // namespace
}  // namespace qor
