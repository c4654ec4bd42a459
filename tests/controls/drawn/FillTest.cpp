// Painting of the drawn controls' fill, probed on small bitmaps.
#include <gtest/gtest.h>

#include "controls/drawn/Fill.h"
#include "platform/graphics/DrawProbe.h"

namespace qor::drawtest {
namespace {

// A small picture whose top-left pixel is green and the rest blue.
TAdvGDIPPicture& Marker() {
    static TAdvGDIPPicture picture;
    if (picture.Empty()) {
        TGPBitmap bitmap(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) bitmap.SetPixel(x, y, x == 0 && y == 0 ? kGreen : kBlue);
        TMemoryStream png;
        bitmap.Save(&png, FindEncoderClsid(itPNG));
        picture.LoadFromStream(&png);
    }
    return picture;
}

bool IsGreyish(ARGB c) { return A(c) == 255 && std::abs(R(c) - G(c)) < 4 && std::abs(G(c) - B(c)) < 4; }

TEST(Fill, TheDefaultFillIsAVerticalSilverToGreyGradient) {
    TIWGDIPFILL fill;
    TCanvasFixture c(20, 40);
    const TGPRectF r{0, 0, 20, 40};
    const TGPRectF left = fill.Fill(&c.Graphics, r);
    EXPECT_EQ(left.X, 0);
    EXPECT_EQ(left.Width, 20);
    EXPECT_EQ(left.Height, 40);
    int previous = 256;
    for (int y = 0; y < 40; y += 3) {
        const ARGB p = c.At(10, y);
        EXPECT_TRUE(IsGreyish(p)) << Hex(p);
        EXPECT_LE(R(p), previous);
        previous = R(p);
    }
    // The run spans R grown by a pixel: the ends are close to, not at, the
    // colours.
    EXPECT_NEAR(R(c.At(10, 0)), 0xC0, 3);
    EXPECT_NEAR(R(c.At(10, 39)), 0x80, 4);
    EXPECT_EQ(c.At(10, 39), c.At(0, 39));  // no border by default
}

TEST(Fill, MissingColoursMakeTheFillSolidOrEmpty) {
    TIWGDIPFILL fill;
    fill.SetColorTo(clNone);
    fill.SetColor(clRed);
    TCanvasFixture c(10, 10);
    fill.Fill(&c.Graphics, TGPRectF{0, 0, 10, 10});
    EXPECT_EQ(c.At(5, 0), kRed);
    EXPECT_EQ(c.At(5, 9), kRed);
    TIWGDIPFILL none;
    none.SetColor(clNone);
    TCanvasFixture e(10, 10);
    none.Fill(&e.Graphics, TGPRectF{0, 0, 10, 10});
    EXPECT_EQ(e.At(5, 5), kTransparent);
    // A null surface paints nothing and answers R.
    EXPECT_EQ(fill.Fill(nullptr, TGPRectF{1, 2, 3, 4}).Height, 4);
}

// With a mirror colour the halves are (X, Y, W, H/2 + 1) and (X, Y + H/2 - 1,
// W, H/2 + 1); the lower half's first row takes its start colour.
TEST(Fill, AMirrorColourSplitsTheRectangleIntoOverlappingHalves) {
    TIWGDIPFILL fill;
    fill.SetColor(clRed);
    fill.SetColorTo(clRed);
    fill.SetColorMirror(clBlue);
    fill.SetColorMirrorTo(clNavy);
    fill.SetGradientMirrorType(gtVertical);
    TCanvasFixture c(10, 20);
    fill.Fill(&c.Graphics, TGPRectF{0, 0, 10, 20});
    EXPECT_EQ(c.At(5, 8), kRed);
    EXPECT_EQ(c.At(5, 9), kBlue);  // the lower half starts at 20 / 2 - 1
    EXPECT_GT(B(c.At(5, 10)), B(c.At(5, 19)));
    // A hatch ignores the mirror: one fill over everything.
    TIWGDIPFILL hatch;
    hatch.SetGradientType(gtHatch);
    hatch.SetHatchStyle(HatchStyleHorizontal);
    hatch.SetColor(clBlack);
    hatch.SetColorTo(clWhite);
    hatch.SetColorMirror(clRed);
    TCanvasFixture h(10, 20);
    hatch.Fill(&h.Graphics, TGPRectF{0, 0, 10, 20});
    EXPECT_EQ(h.At(5, 16), kBlack);
    EXPECT_EQ(h.At(5, 17), kWhite);
}

TEST(Fill, AShadowShowsRightAndBelowAndShrinksWhatFollows) {
    TIWGDIPFILL fill;
    fill.SetShadowOffset(4);
    fill.SetColor(clRed);
    fill.SetColorTo(clNone);
    fill.SetBorderColor(clBlue);
    TCanvasFixture c(40, 30);
    const TGPRectF left = fill.Fill(&c.Graphics, TGPRectF{0, 0, 40, 30});
    EXPECT_EQ(left.Width, 36);
    EXPECT_EQ(left.Height, 26);
    EXPECT_EQ(fill.FocusRect().Width, 34);
    EXPECT_EQ(c.At(20, 13), kRed);
    EXPECT_EQ(c.At(36, 13), kBlue);  // the border on the smaller rectangle
    const ARGB shadow = c.At(38, 15), below = c.At(20, 28);
    EXPECT_TRUE(Near(shadow, 0xB4808080, 3)) << Hex(shadow);
    EXPECT_TRUE(Near(below, 0xB4808080, 3)) << Hex(below);
    EXPECT_LT(A(c.At(39, 15)), A(shadow));  // fading at the outer edge
}

TEST(Fill, ARectangleOneHighIsALineOfTheBorder) {
    TIWGDIPFILL fill;
    fill.SetBorderColor(clRed);
    fill.SetColor(clBlue);
    TCanvasFixture c(20, 5);
    fill.Fill(&c.Graphics, TGPRectF{2, 2, 10, 1});
    EXPECT_EQ(c.At(5, 2), kRed);
    EXPECT_EQ(c.At(5, 3), kTransparent);
    EXPECT_EQ(fill.FocusRect().X, 3);
    EXPECT_EQ(fill.FocusRect().Width, 8);
}

// Rounded halves: each rounds its own corners; rounding the left side rounds
// both halves' left corners, leaving a notch at the middle.
TEST(Fill, RoundingFollowsTheHalvesOfAMirrorFill) {
    for (TFillRoundingType type : {rtBoth, rtLeft}) {
        SCOPED_TRACE(int(type));
        TIWGDIPFILL fill;
        fill.SetRounding(5);
        fill.SetRoundingType(type);
        fill.SetColor(clRed);
        fill.SetColorTo(clNone);
        fill.SetColorMirror(clBlue);
        TCanvasFixture c(40, 40);
        fill.Fill(&c.Graphics, TGPRectF{0, 0, 40, 40});
        EXPECT_LT(A(c.At(0, 0)), 40);
        EXPECT_LT(A(c.At(0, 39)), 40);
        EXPECT_EQ(A(c.At(20, 20)), 255);
        if (type == rtBoth) {
            EXPECT_EQ(A(c.At(1, 20)), 255);
            EXPECT_LT(A(c.At(38, 1)), 255);
        } else {
            EXPECT_LT(A(c.At(1, 20)), 128);
            EXPECT_EQ(A(c.At(38, 1)), 255);
        }
    }
}

TEST(Fill, RadialFillsGlowFromTheTopEdge) {
    TIWGDIPFILL fill;
    fill.SetGradientType(gtRadial);
    fill.SetColor(clNavy);
    fill.SetColorTo(clWhite);
    TCanvasFixture c(40, 20);
    fill.Fill(&c.Graphics, TGPRectF{0, 0, 40, 20});
    EXPECT_GT(R(c.At(20, 1)), 200);                     // near the centre point: ColorTo
    EXPECT_EQ(c.At(0, 19), ColorToOpaqueARGB(clNavy));  // outside the glow: the base
    EXPECT_LT(R(c.At(20, 18)), R(c.At(20, 1)));
}

TEST(Fill, OpacityArgumentsOverrideTheirPropertiesUnless255) {
    TIWGDIPFILL fill;
    fill.SetColor(clRed);
    fill.SetColorTo(clNone);
    fill.SetOpacity(64);
    TCanvasFixture half(4, 4), own(4, 4);
    fill.Fill(&half.Graphics, TGPRectF{0, 0, 4, 4}, 255, 128);
    fill.Fill(&own.Graphics, TGPRectF{0, 0, 4, 4}, 255, 255);
    EXPECT_EQ(A(half.At(2, 2)), 128);
    EXPECT_EQ(A(own.At(2, 2)), 64);
}

TEST(Fill, BackgroundPicturesTileOrSitInTheShape) {
    TIWGDIPFILL tiled;
    tiled.SetGradientType(gtTexture);
    tiled.SetBackGroundPicture(Marker());
    tiled.SetBackGroundPicturePosition(ppTiled);
    TCanvasFixture c(12, 9);
    tiled.Fill(&c.Graphics, TGPRectF{0, 0, 12, 9});
    EXPECT_EQ(c.At(4, 3), kGreen);  // tiles from the surface's origin
    EXPECT_EQ(c.At(8, 6), kGreen);
    EXPECT_EQ(c.At(5, 3), kBlue);

    TIWGDIPFILL centred;
    centred.SetGradientType(gtTexture);
    centred.SetBackGroundPicture(Marker());
    centred.SetBackGroundPicturePosition(ppCenterCenter);
    TCanvasFixture d(12, 9);
    centred.Fill(&d.Graphics, TGPRectF{0, 0, 12, 9});
    EXPECT_EQ(d.At(4, 3), kGreen);  // (12 - 4) / 2, (9 - 3) / 2
    EXPECT_EQ(d.At(0, 0), kTransparent);
}

TEST(Fill, PicturesAreDrawnAtTheirPositionInTheContentRectangle) {
    struct Case {
        TFillPicturePosition position;
        int x, y;  // where the marker's green pixel lands
    } cases[] = {
        {ppTopLeft, 10, 10},      {ppTopCenter, 23, 10},   {ppTopRight, 36, 10},   {ppBottomLeft, 10, 27},
        {ppBottomCenter, 23, 27}, {ppBottomRight, 36, 27}, {ppCenterLeft, 10, 18}, {ppCenterCenter, 23, 18},
        {ppCenterRight, 36, 18},  {ppCustom, 2, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.position));
        TIWGDIPFILL fill;
        fill.SetColor(clNone);
        fill.SetPicture(Marker());
        fill.SetPicturePosition(k.position);
        fill.SetPictureLeft(2);
        fill.SetPictureTop(5);
        TCanvasFixture c(50, 40);
        fill.Fill(&c.Graphics, TGPRectF{10, 10, 30, 20});
        EXPECT_EQ(c.At(k.x, k.y), kGreen);
        EXPECT_EQ(c.At(k.x + 1, k.y), kBlue);
    }
    // A custom size stretches it.
    TIWGDIPFILL sized;
    sized.SetColor(clNone);
    sized.SetPicture(Marker());
    sized.SetPictureSize(psCustom);
    sized.SetPictureWidth(8);
    sized.SetPictureHeight(6);
    TCanvasFixture s(20, 20);
    sized.Fill(&s.Graphics, TGPRectF{0, 0, 20, 20});
    EXPECT_EQ(A(s.At(7, 5)), 255);
    EXPECT_EQ(s.At(8, 6), kTransparent);
}

TEST(Fill, AFocusOutlineIsDottedAndLeavesSmoothingOff) {
    TIWGDIPFILL fill;
    fill.SetColor(clNone);
    fill.SetFocus(true);
    fill.SetFocusColor(clRed);
    fill.SetBorderWidth(2);
    TCanvasFixture c(20, 12);
    c.Graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    fill.Fill(&c.Graphics, TGPRectF{0, 0, 20, 12});
    EXPECT_EQ(c.Graphics.GetSmoothingMode(), SmoothingModeDefault);
    // The outline runs along the focus rectangle (2, 2, 16, 8), one on, one off.
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(3, 2), kTransparent);
    EXPECT_EQ(c.At(4, 2), kRed);
    EXPECT_EQ(c.At(8, 6), kTransparent);
    // The radius left (rounding less the border) is below 0: a plain
    // rectangle, not sides running past the corners.
    EXPECT_EQ(c.At(0, 2), kTransparent);
    EXPECT_EQ(c.At(19, 2), kTransparent);
}

TEST(Fill, SettersAndAssignmentNotifyOnlyOnChange) {
    TIWGDIPFILL fill;
    int changes = 0;
    fill.OnChange = [&](TIWGDIPFILL&) { ++changes; };
    fill.SetColor(clSilver);  // unchanged
    EXPECT_EQ(changes, 0);
    fill.SetColor(clRed);
    EXPECT_EQ(changes, 1);
    fill.BeginUpdate();
    fill.SetAngle(30);
    fill.SetRounding(4);
    fill.EndUpdate();  // fires nothing itself
    EXPECT_EQ(changes, 1);
    fill.SetPicture(Marker());  // the picture's own change, then the fill's
    EXPECT_EQ(changes, 3);

    TIWGDIPFILL copy;
    copy.SetFocus(true);
    copy.Assign(fill);
    EXPECT_EQ(copy.Color(), clRed);
    EXPECT_EQ(copy.Angle(), 30);
    EXPECT_EQ(copy.Picture().Bytes(), Marker().Bytes());
    EXPECT_TRUE(copy.Focus());  // not copied
    EXPECT_THROW(copy.Assign(TStringList()), EInvalidCast);
}

TEST(Fill, RoundedRectanglePathsAreRectanglesWithoutRadius) {
    TCanvasFixture c(20, 20);
    const TGPSolidBrush red(kRed);
    const auto square = CreateRoundedRectPath(TGPRectF{2, 2, 10, 10}, 0, rtBoth);
    c.Graphics.FillPath(&red, square.get());
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(11, 11), kRed);
    EXPECT_EQ(c.At(12, 12), kTransparent);
    const auto nothing = CreateRoundedRectPath(TGPRectF{2, 2, 10, 10}, 3, TFillRoundingType(9));
    EXPECT_EQ(nothing->GetPointCount(), 0);
}

}  // namespace
}  // namespace qor::drawtest
