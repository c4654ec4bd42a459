// The design view of the card-expiry edit, the protected e-mail label and
// the edits, probed in pixels.
#include <gtest/gtest.h>

#include "controls/input/CreditCardEdits.h"
#include "controls/input/SmallControls.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

using test::CountPixels;
using test::Dark;
using test::Near;

TEST(CardExpiryDesign, TwoDropDownBoxesWithMonthAndYear) {
    TQorCCExpEdit edit;
    edit.SetMonth(3);
    edit.SetYear(2031);
    const int w = edit.Width(), h = edit.Height();
    TPaintCanvas c(w, h, clYellow);
    edit.PaintDesign(c);
    const int split = w * 45 / 100;
    for (const TRect box : {Rect(0, 0, split, h), Rect(split + 2, 0, w, h)}) {
        // A sunken white box, its text at the left, a drop-down button at
        // the right.
        EXPECT_TRUE(Near(c.PixelAt(box.Left, box.Top + h / 2), clGray)) << box.Left;
        EXPECT_TRUE(Near(c.PixelAt(box.Left + 3, box.Top + 2), clWhite)) << box.Left;
        EXPECT_TRUE(Near(c.PixelAt(box.Right - 5, box.Top + 4), ColorToRGB(clBtnFace))) << box.Left;
        EXPECT_GT(CountPixels(c, Rect(box.Left + 2, 2, box.Right - 20, h - 2), Dark), 5) << box.Left;
    }
    // The year's four digits are wider than the month's one.
    EXPECT_GT(CountPixels(c, Rect(split + 2, 2, w - 20, h - 2), Dark),
              2 * CountPixels(c, Rect(0, 2, split - 20, h - 2), Dark));
    EXPECT_TRUE(Near(c.PixelAt(split + 1, h / 2), clYellow));  // the gap between them
}

TEST(NoSpamEmailLabelDesign, TheLinkTextCentred) {
    TQorNoSpamEmailLabel label;
    label.SetBounds(0, 0, 200, 20);
    label.SetText("write to us");
    TPaintCanvas c(200, 20);
    label.PaintDesign(c);
    const int middle = CountPixels(c, Rect(50, 0, 150, 20), Dark);
    EXPECT_GT(middle, 20);
    EXPECT_EQ(CountPixels(c, Rect(0, 0, 30, 20), Dark), 0);
    EXPECT_EQ(CountPixels(c, Rect(170, 0, 200, 20), Dark), 0);
    EXPECT_TRUE(Near(c.PixelAt(2, 2), clWhite));  // no generic frame
}

TEST(EditDesign, TextAlignedInAFlatOrSunkenBox) {
    TQorAdvEdit edit;
    edit.SetBounds(0, 0, 200, 22);
    edit.SetText("right");
    edit.SetAlignment(taRightJustify);
    edit.SetFlat(true);
    edit.SetBorderColor(clRed);
    TPaintCanvas c(200, 22);
    edit.PaintDesign(c);
    EXPECT_TRUE(Near(c.PixelAt(0, 11), clRed));
    EXPECT_TRUE(Near(c.PixelAt(199, 11), clRed));
    EXPECT_GT(CountPixels(c, Rect(150, 2, 198, 20), Dark), 10);
    EXPECT_EQ(CountPixels(c, Rect(2, 2, 120, 20), Dark), 0);

    TQorFilePicker picker;
    picker.SetBounds(0, 0, 250, 22);
    TPaintCanvas p(250, 22);
    picker.PaintDesign(p);
    EXPECT_TRUE(Near(p.PixelAt(0, 11), clGray));                  // the sunken box
    EXPECT_TRUE(Near(p.PixelAt(247, 3), ColorToRGB(clBtnFace)));  // the button face
    EXPECT_GT(CountPixels(p, Rect(170, 2, 248, 20), Dark), 20);   // "Browse ..."
    EXPECT_EQ(CountPixels(p, Rect(2, 2, 120, 20), Dark), 0);      // no file yet
}

}  // namespace
}  // namespace qor
