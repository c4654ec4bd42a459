// The panels' design view, probed in pixels: the scroll panel's bands, the
// ticker's and smart panel's bars, the check lists' frames, the HTML
// editor's places, the picture controls, and the hot-spot outlines with the
// picture editor's grips.
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "controls/panels/CheckList.h"
#include "controls/panels/HTMLEdit.h"
#include "controls/panels/HotSpotImage.h"
#include "controls/panels/ImageButton.h"
#include "controls/panels/ImageControls.h"
#include "controls/panels/ScrollPanel.h"
#include "controls/panels/TickerPanel.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Classes.h"
#include "testenv/PaintProbe.h"

namespace qor {
namespace {

using test::CountPixels;
using test::Dark;
using test::Near;

// A picture of one colour, as a page loads it.
void FillSolid(TIPicture& p, int w, int h, TColor color) {
    TRasterImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = img.Pixel(x, y);
            px[0] = GetRValue(color), px[1] = GetGValue(color), px[2] = GetBValue(color), px[3] = 255;
        }
    TStringStream s;
    s.WriteString(EncodePng(img));
    s.SetPosition(0);
    p.LoadFromStream(&s);
}

// A glyph of one colour.
class TSolid : public TBitmap {
public:
    TSolid(int w, int h, TColor color) : TBitmap(w, h) {
        TRasterImage& img = Canvas().Bitmap();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* px = img.Pixel(x, y);
                px[0] = GetRValue(color), px[1] = GetGValue(color), px[2] = GetBValue(color), px[3] = 255;
            }
    }
};

auto Is(TColor want) {
    return [want](TColor c) { return Near(c, want); };
}

TEST(PanelsDesign, ScrollPanelBandsAndText) {
    TQorScrollPanel panel;
    TStringList lines;
    lines.Add("<b>First</b> line of text");
    lines.Add("Second line");
    panel.SetText(lines);
    panel.SetScrollButtonGlyphUp(TSolid(8, 8, clRed));
    TPaintCanvas c(panel.Width(), panel.Height());
    panel.PaintDesign(c);
    const int w = panel.Width(), h = panel.Height();
    // Navy bands at both ends, with their white captions; the frame is black.
    EXPECT_GT(CountPixels(c, Rect(0, 0, w, 25), Is(clNavy)), w * 25 / 2);
    EXPECT_GT(CountPixels(c, Rect(0, h - 25, w, h), Is(clNavy)), w * 25 / 2);
    EXPECT_GT(CountPixels(c, Rect(0, h - 25, w, h), [](TColor x) { return Near(x, clWhite, 80); }), 10);
    EXPECT_TRUE(Near(c.PixelAt(w / 2, 0), clBlack));
    // The up glyph 2 pixels from the left, its caption beside it.
    EXPECT_TRUE(Near(c.PixelAt(4, 12), clRed));
    EXPECT_GT(CountPixels(c, Rect(12, 1, 40, 24), [](TColor x) { return Near(x, clWhite, 80); }), 5);
    // The text box between them: white, with dark text 4 pixels inside.
    EXPECT_TRUE(Near(c.PixelAt(w - 3, h / 2), clWhite));
    EXPECT_GT(CountPixels(c, Rect(4, 29, w - 4, 50), Dark), 20);
    EXPECT_EQ(CountPixels(c, Rect(1, 26, 4, h - 26), Dark), 0);
}

TEST(PanelsDesign, TickerBarButtonAndOpenRows) {
    TQorTickerPanel ticker;
    TStringList lines;
    lines.Add("Breaking news");
    lines.Add("More news");
    ticker.SetLines(lines);
    {
        TPaintCanvas c(ticker.Width(), 60);
        ticker.PaintDesign(c);
        EXPECT_EQ(ticker.Height(), 22);  // collapsed: the bar alone
        EXPECT_TRUE(Near(c.PixelAt(0, 10), clBlack));
        EXPECT_TRUE(Near(c.PixelAt(150, 21), clBlack));  // the frame closes under the bar
        EXPECT_TRUE(Near(c.PixelAt(150, 3), clYellow));
        EXPECT_GT(CountPixels(c, Rect(2, 2, 120, 21), Dark), 20);  // the first line
        // No glyph: a silver box with "Expand" at the right end.
        EXPECT_TRUE(Near(c.PixelAt(ticker.Width() - 3, 3), clSilver));
        EXPECT_GT(CountPixels(c, Rect(ticker.Width() - 50, 2, ticker.Width() - 1, 21), Dark), 20);
        EXPECT_TRUE(Near(c.PixelAt(10, 30), clWhite));  // nothing below
    }
    ticker.SetButtonCollapsGlyph(TSolid(12, 12, clRed));
    ticker.SetState(stExpanded);
    ticker.SetButtonExpandGlyph(TSolid(12, 12, clLime));
    TPaintCanvas c(ticker.Width(), 80);
    ticker.PaintDesign(c);
    EXPECT_EQ(ticker.Height(), 22 + 2 * 20);
    EXPECT_TRUE(Near(c.PixelAt(ticker.Width() - 6, 11), clLime));  // the expanded state's glyph
    EXPECT_TRUE(Near(c.PixelAt(20, ticker.Height() - 1), clBlack));
    EXPECT_GT(CountPixels(c, Rect(2, 22, 120, 42), Dark), 20);
    EXPECT_GT(CountPixels(c, Rect(2, 42, 120, 62), Dark), 20);
    EXPECT_TRUE(Near(c.PixelAt(150, 30), clWhite));  // the rows lie on Color
}

TEST(PanelsDesign, SmartPanelBarFollowsTheState) {
    TQorSmartPanel panel;
    panel.SetCaption("Details");
    TStringList lines;
    lines.Add("one");
    panel.SetLines(lines);
    panel.CaptionFont().SetColor(clBlack);
    TPaintCanvas collapsed(panel.Width(), 60);
    panel.PaintDesign(collapsed);
    EXPECT_TRUE(Near(collapsed.PixelAt(120, 3), clSilver));
    EXPECT_GT(CountPixels(collapsed, Rect(2, 2, 80, 21), Dark), 10);

    panel.SetState(stExpanded);
    TPaintCanvas open(panel.Width(), 60);
    panel.PaintDesign(open);
    EXPECT_EQ(panel.Height(), 42);
    EXPECT_TRUE(Near(open.PixelAt(120, 3), panel.CaptionCollapsColor()));
    EXPECT_GT(CountPixels(open, Rect(2, 22, 80, 42), Dark), 5);
}

TEST(PanelsDesign, CheckListsFrameTextAndArrow) {
    TQorCheckList list;
    list.SetWidth(150);
    list.SetHeight(22);
    list.SetText("Apples, Pears");
    {
        TPaintCanvas c(150, 22);
        list.PaintDesign(c);
        EXPECT_TRUE(Near(c.PixelAt(0, 10), clBlack));  // sunken: black left, silver right
        EXPECT_TRUE(Near(c.PixelAt(1, 10), clGray));
        EXPECT_TRUE(Near(c.PixelAt(149, 10), clSilver));
        EXPECT_TRUE(Near(c.PixelAt(150 - 2 - 17, 4), ColorToRGB(clBtnFace)) ||
                    Near(c.PixelAt(150 - 2 - 15, 4), ColorToRGB(clBtnFace)));
        EXPECT_GT(CountPixels(c, Rect(133, 5, 145, 18), Dark), 3);  // the arrow
        EXPECT_GT(CountPixels(c, Rect(3, 3, 60, 20), Dark), 20);    // the text, on the left
    }
    list.SetFlat(true);
    list.SetBorderColor(clRed);
    list.SetAlignment(taRightJustify);
    TPaintCanvas c(150, 22);
    list.PaintDesign(c);
    EXPECT_TRUE(Near(c.PixelAt(0, 10), clRed));
    EXPECT_EQ(CountPixels(c, Rect(3, 3, 30, 20), Dark), 0);
    EXPECT_GT(CountPixels(c, Rect(60, 3, 130, 20), Dark), 20);

    TQorCheckListBox box;
    box.SetWidth(120);
    box.SetHeight(80);
    box.SetText("0,2,");
    TPaintCanvas b(120, 80);
    box.PaintDesign(b);
    EXPECT_TRUE(Near(b.PixelAt(0, 40), clBlack));
    EXPECT_TRUE(Near(b.PixelAt(119, 40), clSilver));
    EXPECT_GT(CountPixels(b, Rect(3, 3, 60, 20), Dark), 5);
    EXPECT_TRUE(Near(b.PixelAt(60, 60), clWhite));
}

TEST(PanelsDesign, HTMLEditorPlacesAndLines) {
    TQorHTMLEdit edit;
    edit.SetWidth(300);
    edit.SetHeight(220);
    edit.SetBackgroundColor(clYellow);
    TPaintCanvas c(300, 220);
    edit.PaintDesign(c);
    EXPECT_TRUE(Near(c.PixelAt(0, 100), clBlack));
    EXPECT_TRUE(Near(c.PixelAt(150, 60), clYellow));
    // Lines under the toolbar and the lists, 40 pixels apart.
    EXPECT_TRUE(Near(c.PixelAt(150, 40), clBlack));
    EXPECT_TRUE(Near(c.PixelAt(150, 80), clBlack));
    EXPECT_GT(CountPixels(c, Rect(5, 10, 80, 35), Dark), 20);      // "Toolbar"
    EXPECT_GT(CountPixels(c, Rect(5, 90, 100, 115), Dark), 20);    // "HTMLEditor:"
    EXPECT_GT(CountPixels(c, Rect(25, 130, 200, 150), Dark), 20);  // the line, 50 below
    EXPECT_EQ(CountPixels(c, Rect(1, 130, 24, 150), Dark), 0);

    edit.SetShowToolBar(false);
    edit.SetShowComboBoxes(false);
    TPaintCanvas bare(300, 220);
    edit.PaintDesign(bare);
    EXPECT_TRUE(Near(bare.PixelAt(150, 40), clYellow));
    EXPECT_GT(CountPixels(bare, Rect(5, 10, 100, 35), Dark), 20);  // "HTMLEditor:" on top
}

TEST(PanelsDesign, PictureControlsDrawTheirPictures) {
    TQorAdvImage image;
    image.SetWidth(40);
    image.SetHeight(30);
    {
        TPaintCanvas c(40, 30, clBlue);
        image.PaintDesign(c);  // no picture: the generic frame
        EXPECT_FALSE(Near(c.PixelAt(20, 5), clBlue));
    }
    TIPicture red;
    FillSolid(red, 4, 3, clRed);
    image.SetPicture(red);
    {
        TPaintCanvas c(40, 30, clBlue);
        image.PaintDesign(c);  // stretched over the control
        EXPECT_TRUE(Near(c.PixelAt(39, 29), clRed));
    }
    image.SetUseSize(false);
    {
        TPaintCanvas c(40, 30, clBlue);
        image.PaintDesign(c);  // at its own size
        EXPECT_TRUE(Near(c.PixelAt(3, 2), clRed));
        EXPECT_TRUE(Near(c.PixelAt(10, 10), clBlue));
    }

    TQorAdvImageButton button;
    button.SetWidth(40);
    button.SetHeight(20);
    button.SetPicture(red);
    TIPicture gray;
    FillSolid(gray, 4, 3, clGray);
    button.SetDisabledPicture(gray);
    TPaintCanvas on(40, 20, clBlue);
    button.PaintDesign(on);
    EXPECT_TRUE(Near(on.PixelAt(20, 10), clRed));
    button.SetEnabled(false);
    TPaintCanvas off(40, 20, clBlue);
    button.PaintDesign(off);
    EXPECT_TRUE(Near(off.PixelAt(20, 10), clGray));
}

// A white picture with a black right half, and three spots on it.
void MapFixture(TQorHotSpotImage& image) {
    TIPicture picture;
    TRasterImage img(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            std::uint8_t* px = img.Pixel(x, y);
            px[0] = px[1] = px[2] = x < 100 ? 255 : 0;
            px[3] = 255;
        }
    TStringStream s;
    s.WriteString(EncodePng(img));
    s.SetPosition(0);
    picture.LoadFromStream(&s);
    image.SetWidth(200);
    image.SetHeight(100);
    image.SetPicture(picture);
    image.HotSpots().Add()->SetRect(10, 20, 50, 60);  // on white
    THotSpot* ellipse = image.HotSpots().Add();
    ellipse->SetShapeType(hotspot::stEllipse);
    ellipse->SetRect(120, 10, 180, 50);  // on black
    THotSpot* polygon = image.HotSpots().Add();
    polygon->SetShapeType(hotspot::stPolygon);
    polygon->SetPolyPoints({{60, 70}, {90, 70}, {75, 95}});
}

TEST(PanelsDesign, HotSpotOutlinesInvertThePicture) {
    TQorHotSpotImage image;
    MapFixture(image);
    TPaintCanvas c(200, 100);
    image.PaintDesign(c);
    // The rectangle's top edge, dotted black on white.
    const int onTop = CountPixels(c, Rect(11, 20, 50, 21), [](TColor x) { return Near(x, clBlack); });
    EXPECT_GT(onTop, 10);
    EXPECT_LT(onTop, 35);
    EXPECT_EQ(CountPixels(c, Rect(12, 22, 48, 58), Dark), 0);  // a clear brush
    // The ellipse on black shows white where it runs: at its top and left.
    EXPECT_GT(CountPixels(c, Rect(140, 8, 160, 13), [](TColor x) { return Near(x, clWhite); }), 3);
    EXPECT_GT(CountPixels(c, Rect(118, 20, 123, 40), [](TColor x) { return Near(x, clWhite); }), 3);
    EXPECT_TRUE(Near(c.PixelAt(150, 30), clBlack));  // inside untouched
    // The polygon's upper edge.
    EXPECT_GT(CountPixels(c, Rect(61, 70, 90, 71), Dark), 5);
}

TEST(PanelsDesign, PictureEditorGripsAndPressedPictures) {
    TQorHotSpotImage image;
    MapFixture(image);
    TQorHotSpotImageDE& editor = image.Editor();
    TIPicture picture;
    FillSolid(picture, 200, 100, clWhite);
    editor.SetPicture(picture);
    {
        TPaintCanvas c(200, 100, clBlue);
        editor.Paint(c, true, 2);
        // Grips on the polygon's vertices: a black-framed white square.
        EXPECT_TRUE(Near(c.PixelAt(60 - 2, 70 - 2), clBlack));
        EXPECT_TRUE(Near(c.PixelAt(75 + 2, 95 + 2), clBlack));
        EXPECT_TRUE(Near(c.PixelAt(75, 95), clWhite));
        // None on the other spots' corners.
        EXPECT_TRUE(Near(c.PixelAt(10 - 2, 20 - 2), clWhite));
        EXPECT_GT(CountPixels(c, Rect(11, 20, 50, 21), Dark), 10);
    }
    {
        TPaintCanvas c(200, 100, clBlue);
        editor.Paint(c, true, 0);  // a rectangle's grips are its corners
        EXPECT_TRUE(Near(c.PixelAt(50 + 2, 60 + 2), clBlack));
        EXPECT_TRUE(Near(c.PixelAt(60 - 2, 70 - 2), clWhite));
    }
    // Running: the pressed spot's click picture, cut to the spot.
    TIPicture green;
    FillSolid(green, 100, 100, clLime);
    editor.HotSpots()[0].SetClickImage(green);
    editor.HotSpots()[0].SetDown(true);
    TPaintCanvas c(200, 100, clBlue);
    editor.Paint(c, false);
    EXPECT_TRUE(Near(c.PixelAt(30, 40), clLime));
    EXPECT_TRUE(Near(c.PixelAt(55, 40), clWhite));
    EXPECT_EQ(CountPixels(c, Rect(0, 0, 200, 100), Is(clBlack)), 0);  // no outlines
}

// The alpha of a prepared picture's pixel.
int AlphaOf(const TRasterImage& image, int x, int y) { return image.Pixel(x, y)[3]; }

TEST(PanelsDesign, ClippedHoverAndClickPicturesShowOnlyInsideTheSpotsShape) {
    TQorHotSpotImageDE editor;
    TIPicture picture, green, blue;
    FillSolid(picture, 100, 80, clWhite);
    FillSolid(green, 60, 60, clLime);
    FillSolid(blue, 10, 10, clBlue);
    THotSpot& ellipse = *editor.HotSpots().Add();
    ellipse.SetShapeType(hotspot::stEllipse);
    ellipse.SetRect(10, 10, 50, 40);
    ellipse.SetHoverImage(green);
    ellipse.SetClickImage(blue);
    THotSpot& triangle = *editor.HotSpots().Add();
    triangle.SetShapeType(hotspot::stPolygon);
    triangle.SetPolyPoints({{60, 10}, {90, 10}, {60, 40}});
    triangle.SetHoverImage(green);
    editor.SetPicture(picture);  // the spots take it and prepare their pictures

    // Not clipped: the picture cut to the spot's box (the click picture is smaller).
    EXPECT_EQ(ellipse.HoverBitmap().Width, 40);
    EXPECT_EQ(ellipse.HoverBitmap().Height, 30);
    EXPECT_EQ(AlphaOf(ellipse.HoverBitmap(), 0, 0), 255);
    EXPECT_EQ(ellipse.ClickBitmap().Width, 10);

    struct Case {
        const char* what;
        THotSpot* spot;
        int inX, inY, outX, outY;
    };
    for (const Case& c : std::vector<Case>{{"ellipse", &ellipse, 20, 15, 1, 1},
                                           {"ellipse's far corner", &ellipse, 20, 15, 38, 28},
                                           {"triangle", &triangle, 5, 5, 25, 25}}) {
        SCOPED_TRACE(c.what);
        c.spot->SetClipped(true);
        const TRasterImage& hover = c.spot->HoverBitmap();
        ASSERT_EQ(hover.Width, c.spot->Width());
        EXPECT_EQ(AlphaOf(hover, c.inX, c.inY), 255);
        EXPECT_EQ(hover.Pixel(c.inX, c.inY)[1], 255);  // green
        EXPECT_EQ(AlphaOf(hover, c.outX, c.outY), 0);
    }
    // The prepared pictures follow the size.
    ellipse.SetWidth(20);
    EXPECT_EQ(ellipse.HoverBitmap().Width, 20);

    // Hovered in the running editor: the shape shows the hover picture, the
    // rest of the box the editor's picture.
    editor.MouseMove(20, 25);
    ASSERT_EQ(editor.HoveredItem(), 0);
    TPaintCanvas c(100, 80, clBlue);
    editor.Paint(c, false);
    EXPECT_TRUE(Near(c.PixelAt(20, 25), clLime));
    EXPECT_TRUE(Near(c.PixelAt(11, 11), clWhite));
}

TEST(PanelsDesign, AShapeDrawnAtAPointPutsItsBoxCornerThere) {
    struct Case {
        const char* what;
        hotspot::TSpotShapeType kind;
        int inX, inY, outX, outY;
    };
    for (const Case& k : std::vector<Case>{{"rectangle", hotspot::stRectangle, 19, 9, 21, 11},
                                           {"ellipse", hotspot::stEllipse, 10, 5, 1, 1}}) {
        SCOPED_TRACE(k.what);
        THotSpots spots;
        THotSpot& spot = *spots.Add();
        spot.SetShapeType(k.kind);
        spot.SetRect(30, 40, 50, 50);
        TPaintCanvas c(40, 30, clWhite);
        c.Brush = {clBlack, TBrushStyle::bsSolid};
        c.Pen = {clBlack, 1, TPenStyle::psSolid};
        spot.Shape().DrawAt(c, 0, 0);
        EXPECT_EQ(c.PixelAt(k.inX, k.inY), clBlack);
        EXPECT_EQ(c.PixelAt(k.outX, k.outY), clWhite);
    }
}

}  // namespace
}  // namespace qor
