// The navigation bars' and the asynchronous navigator's design view,
// probed in pixels: the bands of the panel buttons, the item texts, the
// selection and the frames.
#include <gtest/gtest.h>

#include "controls/navigation/DBAsyncNavigator.h"
#include "controls/navigation/ExchangeBar.h"
#include "controls/navigation/OutlookBar.h"
#include "controls/navigation/SideNavBar.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

using test::CountPixels;
using test::Near;

// Pixels of the rectangle in (about) that colour.
int CountNear(const TPaintCanvas& c, const TRect& r, TColor want, int tolerance = 8) {
    return CountPixels(c, r, [&](TColor px) { return Near(px, want, tolerance); });
}

TEST(SideNavBarDesign, ButtonsItemsSelectionAndBorder) {
    TQorSideNavBar bar;
    bar.SetBackColor(clYellow);
    bar.SetBackColorTo(clNone);
    bar.SetBorderColor(clRed);
    bar.SetBorderWidth(2);
    bar.Font().SetSize(TFont::DefaultSize);  // rows as high as the probe canvas's text
    for (int p = 0; p < 3; ++p) {
        TSideNavBarPanel& panel = bar.Panels().Add();
        panel.SetHeight(0);
        for (int i = 0; i < 3; ++i) panel.Items().Add();
    }
    bar.Panels()[1].SetIsExpanded(false);
    bar.Item().SelectForeColor = clRed;
    bar.SetSelectedItem(1);
    TPaintCanvas c(bar.Width(), bar.Height());
    bar.PaintDesign(c);

    const int m = bar.MarginVertical(), left = bar.MarginHorizontal(), right = bar.Width() - left;
    const int buttonH = bar.Button().Height;
    // The bar's colour around the panels, framed in red two pixels wide.
    EXPECT_TRUE(Near(c.PixelAt(5, 5), clYellow));
    EXPECT_TRUE(Near(c.PixelAt(0, bar.Height() / 2), clRed));
    EXPECT_TRUE(Near(c.PixelAt(1, bar.Height() / 2), clRed));
    // The active panel's button in the active colour with a white caption.
    const TRect active = Rect(left, m, right, m + buttonH);
    EXPECT_TRUE(Near(c.PixelAt(left + 1, m + 1), bar.Button().ActiveColor));
    EXPECT_GT(CountNear(c, active, clWhite, 60), 10);
    // Its items under it on the panel colour, in the bar's fore colour; the
    // selected second item in red.
    {
        TPaintCanvas probe(10, 10);
        const int row = probe.TextHeight("gh") + 4;
        const TRect first = Rect(left, active.Bottom, right, active.Bottom + row);
        const TRect second = Rect(left, first.Bottom, right, first.Bottom + row);
        EXPECT_TRUE(Near(c.PixelAt(right - 2, first.Top + 1), bar.Panels()[0].BackColor()));
        EXPECT_GT(CountNear(c, first, bar.ForeColor(), 40), 10);
        EXPECT_EQ(CountPixels(c, first, test::Reddish), 0);
        EXPECT_GT(CountPixels(c, second, test::Reddish), 10);
        // The closed second panel: a button and no content, the third
        // panel's button one margin below.
        const int secondButton = active.Bottom + 3 * row + m;
        EXPECT_TRUE(Near(c.PixelAt(left + 1, secondButton + 1), bar.Button().BackColor, 12));
        EXPECT_GT(CountNear(c, Rect(left, secondButton, right, secondButton + buttonH), bar.Button().ForeColor, 40),
                  10);
        EXPECT_TRUE(Near(c.PixelAt(left + 1, secondButton + buttonH + 2), clYellow));
        EXPECT_TRUE(Near(c.PixelAt(left + 1, secondButton + buttonH + m + 1), bar.Button().BackColor, 12));
    }
}

TEST(ExchangeBarDesign, WithoutPanelsItNamesItself) {
    TQorExchangeBar bar;
    TPaintCanvas c(bar.Width(), bar.Height(), clYellow);
    bar.PaintDesign(c);
    EXPECT_TRUE(Near(c.PixelAt(2, 2), clWhite));
    const TRect middle = Rect(0, bar.Height() / 2 - 10, bar.Width(), bar.Height() / 2 + 10);
    EXPECT_GT(CountPixels(c, middle, test::Dark), 30);
}

TEST(ExchangeBarDesign, CaptionBandItemsAndButtonsFromTheBottom) {
    TQorExchangeBar bar;
    for (const char* caption : {"Mail", "Notes", "Tasks"}) {
        TExchangeBarPanel& panel = bar.Panels().Add();
        panel.SetCaption(caption);
        for (int i = 0; i < 3; ++i) panel.Items().Add().SetCaption("Item " + std::to_string(i));
    }
    bar.SetActivePanel(1);
    bar.SetSelectedItem(0);
    bar.SetBorderColor(clRed);
    bar.SetBorderWidth(1);
    TPaintCanvas c(bar.Width(), bar.Height());
    bar.PaintDesign(c);

    const int w = bar.Width(), h = bar.Height(), bh = bar.Button().Height;
    EXPECT_TRUE(Near(c.PixelAt(0, h / 2), clRed));
    // The caption band in the select colours, its caption in the button
    // fore colour (black).
    EXPECT_TRUE(Near(c.PixelAt(2, 1), bar.Button().SelectColor, 12));
    EXPECT_TRUE(Near(c.PixelAt(2, bh - 2), bar.Button().SelectColorTo, 24));
    EXPECT_GT(CountPixels(c, Rect(0, 0, w, bh), test::Dark), 10);
    // The other two panels' buttons at the bottom in the button colours,
    // each with its caption; nothing of them above.
    for (int band : {h - bh, h - 2 * bh}) {
        EXPECT_TRUE(Near(c.PixelAt(2, band + 1), bar.Button().BackColor, 12)) << band;
        EXPECT_GT(CountPixels(c, Rect(0, band, w, band + bh), test::Dark), 10) << band;
    }
    EXPECT_FALSE(Near(c.PixelAt(2, h - 3 * bh + 1), bar.Button().BackColor, 12));
    // The selected first item on the select colour with white text, the
    // next item's text in the fore colour on the bar's background.
    const int row = c.TextHeight("gh") + 4;
    EXPECT_TRUE(Near(c.PixelAt(2, bh + 2), bar.Item().SelectBackColor));
    EXPECT_GT(CountNear(c, Rect(0, bh, w, bh + row), clWhite, 60), 10);
    EXPECT_TRUE(Near(c.PixelAt(w - 3, bh + row + 2), bar.BackColor()));
    EXPECT_GT(CountNear(c, Rect(0, bh + row, w, bh + 2 * row), bar.ForeColor(), 40), 10);
}

TEST(OutlookBarDesign, ButtonsAroundTheActivePanelsItems) {
    TQorOutlookBar bar;
    bar.SetBounds(0, 0, 120, 300);
    bar.SetColor(clWhite);
    bar.SetColorTo(clNone);
    bar.SetButtonColor(clYellow);
    bar.SetBorderColor(clRed);
    for (const char* caption : {"One", "Two", "Three"}) {
        TIWOutlookPanel& panel = bar.Panels().Add();
        panel.SetCaption(caption);
        panel.Items().Add().SetCaption("Inbox");
    }
    bar.SetActivePanel(1);
    TPaintCanvas c(120, 300);
    bar.PaintDesign(c);

    const int bh = bar.ButtonHeight();
    EXPECT_TRUE(Near(c.PixelAt(0, 150), clRed));
    // Panels 0 and 1 on top, panel 2 at the bottom, each a yellow raised
    // face with its caption.
    for (int top : {1, 1 + bh, 300 - 1 - bh}) {
        EXPECT_TRUE(Near(c.PixelAt(4, top + 3), clYellow)) << top;
        EXPECT_GT(CountPixels(c, Rect(1, top, 119, top + bh), test::Dark), 10) << top;
    }
    EXPECT_TRUE(Near(c.PixelAt(4, 1 + 2 * bh + 30), clWhite));
    // The active panel's item: a picture frame centred under the buttons
    // and its caption under the picture.
    const int top = 1 + 2 * bh + bar.LabelMargin();
    const int x = 1 + (118 - bar.ImageWidth()) / 2;
    EXPECT_TRUE(Near(c.PixelAt(x, top + 5), clBlack));
    EXPECT_TRUE(Near(c.PixelAt(x + bar.ImageWidth() - 1, top + 5), clBlack));
    const int below = top + bar.ImageHeight() + bar.ImageMargin();
    EXPECT_GT(CountPixels(c, Rect(1, below, 119, below + 16), test::Dark), 10);
    EXPECT_EQ(CountPixels(c, Rect(1, below, 30, below + 16), test::Dark), 0);  // centred
}

TEST(OutlookBarDesign, AnItemsOwnBitmapFillsItsPicture) {
    TQorOutlookBar bar;
    bar.SetBounds(0, 0, 120, 200);
    TIWOutlookItem& item = bar.Panels().Add().Items().Add();
    item.SetCaption("Own");
    item.Bitmap().SetSize(8, 8);
    TRasterImage& pixels = item.Bitmap().Canvas().Bitmap();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* px = pixels.Pixel(x, y);
            px[0] = 0x20, px[1] = 0x40, px[2] = 0xE0, px[3] = 0xFF;
        }
    TPaintCanvas c(120, 200);
    bar.PaintDesign(c);
    const int top = 1 + bar.ButtonHeight() + bar.LabelMargin();
    const int x = 1 + (118 - bar.ImageWidth()) / 2;
    EXPECT_GT(CountNear(c, Rect(x, top, x + bar.ImageWidth(), top + bar.ImageHeight()), RGB(0x20, 0x40, 0xE0)),
              bar.ImageWidth() * bar.ImageHeight() / 2);
}

TEST(DBAsyncNavigatorDesign, ButtonFacesWithTheBuiltInPictures) {
    TQorDBAsyncNavigator nav;
    nav.SetBounds(0, 0, 400, 40);
    nav.SetVisibleButtons(NavButton(nbFirst) | NavButton(nbNext) | NavButton(nbRefresh));
    nav.CustomButtons().Add().SetCaption("Print");
    TPaintCanvas c(400, 40);
    nav.PaintDesign(c);

    const int face = nav.ImageWidth() + 8, step = face + nav.ImageMargin();
    for (int i = 0; i < 3; ++i) {
        const int x = i * step;
        EXPECT_TRUE(Near(c.PixelAt(x + 2, 2), ColorToRGB(clBtnFace))) << i;
        // The picture is drawn on the face: other colours than the face's.
        const TRect picture = Rect(x + 4, 4, x + 4 + nav.ImageWidth(), 4 + nav.ImageHeight());
        EXPECT_GT(CountPixels(c, picture, [](TColor px) { return !Near(px, ColorToRGB(clBtnFace)); }), 20) << i;
        EXPECT_TRUE(Near(c.PixelAt(x + face + 1, 10), clWhite)) << i;  // the margin between buttons
    }
    // The custom button after them shows its caption.
    EXPECT_GT(CountPixels(c, Rect(3 * step, 0, 3 * step + 60, 32), test::Dark), 10);
}

TEST(DBAsyncNavigatorDesign, BareImagesInAColumn) {
    TQorDBAsyncNavigator nav;
    nav.SetBounds(0, 0, 40, 200);
    nav.SetButtonType(btImage);
    nav.SetOrientation(orVertical);
    nav.SetVisibleButtons(NavButton(nbFirst) | NavButton(nbPrior));
    TPaintCanvas c(40, 200);
    nav.PaintDesign(c);
    const int step = nav.ImageHeight() + nav.ImageMargin();
    auto drawn = [&](const TRect& r) { return CountPixels(c, r, [](TColor px) { return !Near(px, clWhite); }); };
    EXPECT_GT(drawn(Rect(0, 0, nav.ImageWidth(), nav.ImageHeight())), 20);
    EXPECT_GT(drawn(Rect(0, step, nav.ImageWidth(), step + nav.ImageHeight())), 20);
    EXPECT_EQ(drawn(Rect(0, 2 * step, 40, 200)), 0);
    EXPECT_EQ(drawn(Rect(nav.ImageWidth() + 1, 0, 40, 200)), 0);  // no faces, no row
}

}  // namespace
}  // namespace qor
