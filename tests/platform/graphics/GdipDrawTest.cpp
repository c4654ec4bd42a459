// Shapes, pens and brushes of the drawing-object layer, probed pixel by pixel
// on small bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/DrawProbe.h"

namespace qor::drawtest {
namespace {

TEST(GdipColour, PackingFollowsTheComponentLibraryColours) {
    EXPECT_EQ(PackARGB(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    EXPECT_EQ(MakeColorWithAlpha(128, clRed), 0x80FF0000u);
    EXPECT_EQ(ColorToOpaqueARGB(clSilver), 0xFFC0C0C0u);
    EXPECT_EQ(ColorToOpaqueARGB(clBlue), 0xFF0000FFu);
    // clNone is no system colour: its low bytes make white.
    EXPECT_EQ(MakeColorWithAlpha(7, clNone), 0x07FFFFFFu);
    // System colours are resolved first.
    EXPECT_EQ(ColorToOpaqueARGB(clWindow), ColorToOpaqueARGB(ColorToRGB(clWindow)));
}

// The centre of pixel (i, j) is the point (i, j): without anti-aliasing a
// filled rectangle on whole coordinates covers exactly its pixels, with it
// the edge pixels are half covered; a one-pixel line on a whole coordinate
// covers exactly one row either way.
TEST(GdipShapes, PixelCentresLieOnWholeCoordinates) {
    for (SmoothingMode mode : {SmoothingModeDefault, SmoothingModeAntiAlias}) {
        SCOPED_TRACE(int(mode));
        TCanvasFixture c(20, 20);
        c.Graphics.SetSmoothingMode(mode);
        const TGPSolidBrush red(kRed);
        EXPECT_EQ(c.Graphics.FillRectangle(&red, 2.0f, 3.0f, 5.0f, 4.0f), Status::Ok);
        EXPECT_EQ(c.At(4, 5), kRed);
        if (mode == SmoothingModeDefault) {
            EXPECT_EQ(c.At(2, 3), kRed);
            EXPECT_EQ(c.At(6, 6), kRed);
            EXPECT_EQ(c.At(7, 6), kTransparent);
            EXPECT_EQ(c.At(6, 7), kTransparent);
            EXPECT_EQ(c.At(1, 3), kTransparent);
        } else {
            EXPECT_TRUE(Near(c.At(4, 3), 0x80FF0000, 2));  // top edge
            EXPECT_TRUE(Near(c.At(2, 3), 0x40FF0000, 2));  // corner
            EXPECT_TRUE(Near(c.At(7, 5), 0x80FF0000, 2));  // right edge
        }
        const TGPPen blue(kBlue, 1);
        EXPECT_EQ(c.Graphics.DrawLine(&blue, 0.0f, 12.0f, 19.0f, 12.0f), Status::Ok);
        EXPECT_EQ(c.At(10, 12), kBlue);
        EXPECT_EQ(c.At(10, 11), kTransparent);
        EXPECT_EQ(c.At(10, 13), kTransparent);
    }
}

TEST(GdipShapes, NothingToFillIsDoneAndOk) {
    TCanvasFixture c(8, 8);
    const TGPSolidBrush red(kRed);
    const TGPBrush unimplemented;
    EXPECT_EQ(c.Graphics.FillRectangle(&red, 0.0f, 0.0f, 0.0f, 5.0f), Status::Ok);
    EXPECT_EQ(c.Graphics.FillRectangle(&red, 0.0f, 0.0f, 5.0f, 0.0f), Status::Ok);
    EXPECT_EQ(c.Graphics.FillRectangle(nullptr, 0.0f, 0.0f, 5.0f, 5.0f), Status::Ok);
    EXPECT_EQ(c.Graphics.FillRectangle(&unimplemented, 0.0f, 0.0f, 5.0f, 5.0f), Status::Ok);
    TGPGraphics none(static_cast<TGPImage*>(nullptr));
    EXPECT_EQ(none.FillRectangle(&red, 0.0f, 0.0f, 5.0f, 5.0f), Status::Ok);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(c.At(x, y), kTransparent);
}

TEST(GdipShapes, DashedLinesHaveGapsOfThePenWidth) {
    struct Case {
        DashStyle dash;
        std::vector<int> period;  // lit (1) or not per pixel along the line, for a 1-pixel pen
    } cases[] = {
        {DashStyleSolid, {1}},
        {DashStyleDash, {1, 1, 1, 0}},
        {DashStyleDot, {1, 0}},
        {DashStyleDashDot, {1, 1, 1, 0, 1, 0}},
        {DashStyleDashDotDot, {1, 1, 1, 0, 1, 0, 1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.dash));
        TCanvasFixture c(48, 3);
        TGPPen pen(kBlack, 1);
        ASSERT_EQ(pen.SetDashStyle(k.dash), Status::Ok);
        EXPECT_EQ(pen.GetDashStyle(), k.dash);
        // From the left edge of pixel 0, so dashes start on a pixel boundary.
        c.Graphics.DrawLine(&pen, -0.5f, 1.0f, 47.5f, 1.0f);
        for (int x = 0; x < 48; ++x)
            EXPECT_EQ(A(c.At(x, 1)), k.period[std::size_t(x) % k.period.size()] ? 255 : 0) << "x " << x;
    }
}

TEST(GdipShapes, RoundedRectanglePathLeavesItsCornersTransparent) {
    TCanvasFixture c(40, 30);
    c.Graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPGraphicsPath path;
    path.AddArc(0.0f, 0.0f, 16.0f, 16.0f, 180, 90);
    path.AddLine(8.0f, 0.0f, 31.0f, 0.0f);
    path.AddArc(23.0f, 0.0f, 16.0f, 16.0f, 270, 90);
    path.AddArc(23.0f, 13.0f, 16.0f, 16.0f, 0, 90);
    path.AddArc(0.0f, 13.0f, 16.0f, 16.0f, 90, 90);
    path.CloseFigure();
    const TGPSolidBrush green(kGreen);
    ASSERT_EQ(c.Graphics.FillPath(&green, &path), Status::Ok);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {1, 1}})
        EXPECT_EQ(A(c.At(x, y)), 0) << x << "," << y;
    for (auto [x, y] : {std::pair{20, 15}, {20, 1}, {1, 15}, {38, 15}, {20, 28}})
        EXPECT_EQ(c.At(x, y), kGreen) << x << "," << y;
}

// Angles on an ellipse are those of the ray from its centre: on a 60 x 20
// ellipse a 45 degree pie covers the 40 degree ray and not the 50 degree one,
// where a sweep of the ellipse's parameter would stop near 18 degrees.
TEST(GdipShapes, ArcAnglesAreMeasuredAlongRaysFromTheCentre) {
    TCanvasFixture c(64, 24);
    TGPGraphicsPath pie;
    ASSERT_EQ(pie.AddPie(0.0f, 0.0f, 60.0f, 20.0f, 0, 45), Status::Ok);
    const TGPSolidBrush black(kBlack);
    c.Graphics.FillPath(&black, &pie);
    auto onRay = [&](double degrees, double reach) {
        const double a = degrees * std::numbers::pi / 180, rx = 30, ry = 10;
        // Where the ray meets the ellipse, then `reach` of the way there.
        const double t = 1 / std::sqrt(std::pow(std::cos(a) / rx, 2) + std::pow(std::sin(a) / ry, 2));
        return c.At(int(std::lround(30 + reach * t * std::cos(a))), int(std::lround(10 + reach * t * std::sin(a))));
    };
    EXPECT_EQ(onRay(40, 0.7), kBlack);
    EXPECT_EQ(onRay(50, 0.7), kTransparent);
    EXPECT_EQ(onRay(-10, 0.7), kTransparent);
    // An empty rectangle is no arc.
    EXPECT_EQ(pie.AddArc(0.0f, 0.0f, 0.0f, 10.0f, 0, 90), Status::InvalidParameter);
}

TEST(GdipShapes, PolygonsFillByTheirFillMode) {
    // A five-pointed star: its centre is inside when winding, a hole when
    // alternating.
    std::vector<TGPPointF> star;
    for (int i = 0; i < 5; ++i) {
        const double a = (-90 + i * 144) * std::numbers::pi / 180;
        star.push_back({float(20 + 18 * std::cos(a)), float(20 + 18 * std::sin(a))});
    }
    const TGPSolidBrush black(kBlack);
    TCanvasFixture alternate(40, 40), winding(40, 40);
    alternate.Graphics.FillPolygon(&black, star.data(), 5);
    winding.Graphics.FillPolygon(&black, star.data(), 5, FillModeWinding);
    EXPECT_EQ(alternate.At(20, 21), kTransparent);
    EXPECT_EQ(winding.At(20, 21), kBlack);
    EXPECT_EQ(alternate.At(20, 5), kBlack);  // a point
    EXPECT_EQ(alternate.Graphics.FillPolygon(&black, star.data(), 0), Status::InvalidParameter);
}

TEST(GdipBrushes, LinearGradientsRunBetweenTheirColours) {
    struct Case {
        LinearGradientMode mode;
        std::pair<int, int> first, last;  // pixels at the two ends of the run
    } cases[] = {
        {LinearGradientModeHorizontal, {0, 10}, {39, 10}},
        {LinearGradientModeVertical, {20, 0}, {20, 19}},
        {LinearGradientModeForwardDiagonal, {0, 0}, {39, 19}},
        {LinearGradientModeBackwardDiagonal, {39, 0}, {0, 19}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        TCanvasFixture c(40, 20);
        // The run spans the rectangle grown by a pixel, as the fills use it.
        const TGPLinearGradientBrush brush(TGPRectF{-1, -1, 42, 22}, kRed, kBlue, k.mode);
        c.Graphics.FillRectangle(&brush, 0.0f, 0.0f, 40.0f, 20.0f);
        const ARGB first = c.At(k.first.first, k.first.second), last = c.At(k.last.first, k.last.second);
        EXPECT_GE(R(first), 225) << Hex(first);
        EXPECT_LE(B(first), 30) << Hex(first);
        EXPECT_GE(B(last), 225) << Hex(last);
        EXPECT_LE(R(last), 30) << Hex(last);
    }
    // Two points: the colours sit at the points.
    TCanvasFixture c(21, 3);
    const TGPLinearGradientBrush points(TGPPointF{0, 0}, TGPPointF{20, 0}, kBlack, kWhite);
    c.Graphics.FillRectangle(&points, -0.5f, -0.5f, 21.0f, 3.0f);
    EXPECT_TRUE(Near(c.At(10, 1), 0xFF808080, 3));
    EXPECT_EQ(TGPLinearGradientBrush(TGPPointF{1, 1}, TGPPointF{1, 1}, kRed, kBlue).Native(), nullptr);
}

// A gradient with gamma correction mixes its colours in linear light, so its
// middle is brighter than the plain mixture of black and white.
TEST(GdipBrushes, GammaCorrectedGradientsMixInLinearLight) {
    TCanvasFixture c(41, 1);
    TGPLinearGradientBrush plain(TGPPointF{0, 0}, TGPPointF{40, 0}, kBlack, kWhite);
    TGPLinearGradientBrush gamma(TGPPointF{0, 0}, TGPPointF{40, 0}, kBlack, kWhite);
    ASSERT_EQ(gamma.SetGammaCorrection(true), Status::Ok);
    EXPECT_TRUE(gamma.GetGammaCorrection());
    c.Graphics.FillRectangle(&plain, 0.0f, 0.0f, 41.0f, 1.0f);
    const int plainMiddle = R(c.At(20, 0));
    c.Graphics.FillRectangle(&gamma, 0.0f, 0.0f, 41.0f, 1.0f);
    EXPECT_NEAR(plainMiddle, 128, 4);
    EXPECT_NEAR(R(c.At(20, 0)), 188, 6);  // half the light of white
    EXPECT_LE(R(c.At(1, 0)), 45);
    EXPECT_GE(R(c.At(39, 0)), 245);
}

TEST(GdipBrushes, InterpolationColoursPlaceColoursAlongTheRun) {
    TCanvasFixture c(41, 1);
    TGPLinearGradientBrush brush(TGPPointF{0, 0}, TGPPointF{40, 0}, kBlack, kWhite);
    const ARGB colours[3] = {kRed, kGreen, kBlue};
    const float positions[3] = {0, 0.25f, 1};
    ASSERT_EQ(brush.SetInterpolationColors(colours, positions, 3), Status::Ok);
    EXPECT_EQ(brush.GetInterpolationColorCount(), 3);
    c.Graphics.FillRectangle(&brush, -0.5f, -0.5f, 41.0f, 1.0f);
    EXPECT_TRUE(Near(c.At(10, 0), kGreen, 8));
    const float bad[3] = {0.1f, 0.5f, 1};
    EXPECT_EQ(brush.SetInterpolationColors(colours, bad, 3), Status::InvalidParameter);
    ARGB back[3];
    float at[3];
    EXPECT_EQ(brush.GetInterpolationColors(back, at, 3), Status::Ok);
    EXPECT_EQ(back[1], kGreen);
    EXPECT_EQ(at[1], 0.25f);
}

// Hatches and textures are laid from the surface's origin, whatever is
// filled.
TEST(GdipBrushes, HatchesAndTexturesTileFromTheSurfaceOrigin) {
    TCanvasFixture c(16, 16);
    const TGPHatchBrush horizontal(HatchStyleHorizontal, kBlack, kWhite);
    c.Graphics.FillRectangle(&horizontal, 3.0f, 3.0f, 10.0f, 10.0f);
    EXPECT_EQ(c.At(5, 8), kBlack);  // rows 0 and 8 of the surface
    EXPECT_EQ(c.At(5, 9), kWhite);
    EXPECT_EQ(c.At(5, 7), kWhite);
    EXPECT_EQ(c.At(2, 8), kTransparent);

    TGPBitmap tile(2, 2);
    tile.SetPixel(0, 0, kRed), tile.SetPixel(1, 0, kGreen), tile.SetPixel(0, 1, kBlue), tile.SetPixel(1, 1, kWhite);
    const TGPTextureBrush texture(&tile);
    TCanvasFixture t(8, 8);
    t.Graphics.FillRectangle(&texture, 1.0f, 1.0f, 6.0f, 6.0f);
    EXPECT_EQ(t.At(2, 2), kRed);
    EXPECT_EQ(t.At(3, 2), kGreen);
    EXPECT_EQ(t.At(2, 3), kBlue);
    EXPECT_EQ(t.At(5, 5), kWhite);
    EXPECT_EQ(t.At(0, 0), kTransparent);
    // The brush keeps its own copy of the image.
    tile.SetPixel(0, 0, kBlack);
    t.Graphics.FillRectangle(&texture, 0.0f, 0.0f, 8.0f, 8.0f);
    EXPECT_EQ(t.At(4, 4), kRed);

    EXPECT_EQ(TGPHatchBrush(HatchStyleTotal, kBlack, kWhite).Native(), nullptr);
}

TEST(GdipBrushes, EveryHatchStyleMixesItsTwoColours) {
    for (int style = 0; style < HatchStyleTotal; ++style) {
        SCOPED_TRACE(style);
        TCanvasFixture c(8, 8);
        const TGPHatchBrush brush(HatchStyle(style), kBlack, kWhite);
        c.Graphics.FillRectangle(&brush, 0.0f, 0.0f, 8.0f, 8.0f);
        int black = 0, white = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) (c.At(x, y) == kBlack ? black : white)++;
        EXPECT_GT(black, 0);
        EXPECT_GT(white, 0);
    }
}

// A path gradient over an ellipse runs from the centre point, even off the
// ellipse's centre, to the boundary; outside the path it paints nothing.
TEST(GdipBrushes, PathGradientsRunFromTheCentrePointToTheBoundary) {
    TCanvasFixture c(41, 41);
    TGPGraphicsPath ellipse;
    ellipse.AddEllipse(0.0f, 0.0f, 40.0f, 40.0f);
    TGPPathGradientBrush brush(&ellipse);
    EXPECT_EQ(brush.SetCenterColor(kWhite), Status::Ok);
    const ARGB surround = kBlue;
    int count = 1;
    EXPECT_EQ(brush.SetSurroundColors(&surround, count), Status::Ok);
    EXPECT_EQ(brush.SetCenterPoint(TGPPointF{20, 10}), Status::Ok);
    c.Graphics.FillRectangle(&brush, -0.5f, -0.5f, 41.0f, 41.0f);
    EXPECT_TRUE(Near(c.At(20, 10), kWhite, 10));
    EXPECT_TRUE(Near(c.At(20, 38), kBlue, 30));
    EXPECT_EQ(c.At(1, 1), kTransparent);
    // Half way from the centre point to the boundary, along both rays.
    EXPECT_NEAR(R(c.At(20, 5)), 128, 16);
    EXPECT_NEAR(R(c.At(20, 25)), 128, 16);

    ARGB colours[2] = {};
    int room = 2;
    EXPECT_EQ(brush.GetSurroundColors(colours, room), Status::Ok);
    EXPECT_EQ(room, 1);
    EXPECT_EQ(colours[0], kBlue);
    int none = 0;
    EXPECT_EQ(brush.GetSurroundColors(colours, none), Status::InsufficientBuffer);
    int tooMany = brush.GetPointCount() + 1;
    std::vector<ARGB> many(std::size_t(tooMany), kRed);
    EXPECT_EQ(brush.SetSurroundColors(many.data(), tooMany), Status::InvalidParameter);
}

// Any other boundary (here a square with preset colours) is painted as a
// mesh: colours at their positions between boundary (0) and centre (1).
TEST(GdipBrushes, PathGradientsOfOtherShapesFollowTheirPresetColours) {
    TCanvasFixture c(41, 41);
    TGPGraphicsPath square;
    square.AddRectangle(TGPRectF{0, 0, 40, 40});
    TGPPathGradientBrush brush(&square);
    brush.SetWrapMode(WrapModeClamp);
    const ARGB colours[3] = {0x00000000, 0xFF00FF00, 0xFF00FF00};
    const float positions[3] = {0, 0.5f, 1};
    ASSERT_EQ(brush.SetInterpolationColors(colours, positions, 3), Status::Ok);
    c.Graphics.FillPath(&brush, &square);
    EXPECT_TRUE(Near(c.At(20, 20), kGreen, 2));
    EXPECT_TRUE(Near(c.At(20, 12), kGreen, 20));  // inside the half
    EXPECT_NEAR(A(c.At(20, 5)), 128, 40);         // half way to it
    EXPECT_LT(A(c.At(20, 1)), 40);                // fading at the boundary
    EXPECT_LT(A(c.At(1, 20)), 40);
}

TEST(GdipSurface, ClippingKeepsDrawingInsideTheRegion) {
    TCanvasFixture c(20, 20);
    TGPGraphicsPath circle;
    circle.AddEllipse(0.0f, 0.0f, 19.0f, 19.0f);
    const TGPRegion region(&circle);
    ASSERT_EQ(c.Graphics.SetClip(&region, CombineModeReplace), Status::Ok);
    const TGPSolidBrush red(kRed);
    c.Graphics.FillRectangle(&red, 0.0f, 0.0f, 20.0f, 20.0f);
    EXPECT_EQ(c.At(0, 0), kTransparent);
    EXPECT_EQ(c.At(10, 10), kRed);
    ASSERT_EQ(c.Graphics.ResetClip(), Status::Ok);
    c.Graphics.FillRectangle(&red, 0.0f, 0.0f, 20.0f, 20.0f);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.Graphics.SetClip(&region, CombineModeXor), Status::NotImplemented);
}

TEST(GdipSurface, ClearFillsEverythingWithOneColourAlphaIncluded) {
    TCanvasFixture c(4, 4);
    const TGPSolidBrush red(kRed);
    c.Graphics.FillRectangle(&red, 0.0f, 0.0f, 4.0f, 4.0f);
    ASSERT_EQ(c.Graphics.Clear(0x40FFFFFF), Status::Ok);
    EXPECT_TRUE(Near(c.At(3, 3), 0x40FFFFFF, 1));
}

// Status convention: a failure stays in the object until GetLastStatus reads
// it; a null surface answers -1 for its modes.
TEST(GdipSurface, StatusesAreKeptUntilRead) {
    TCanvasFixture c(4, 4);
    EXPECT_EQ(c.Graphics.SetSmoothingMode(SmoothingMode(9)), Status::InvalidParameter);
    EXPECT_EQ(c.Graphics.SetSmoothingMode(SmoothingModeAntiAlias), Status::Ok);
    EXPECT_EQ(c.Graphics.GetSmoothingMode(), SmoothingModeAntiAlias);
    EXPECT_EQ(c.Graphics.GetLastStatus(), Status::InvalidParameter);
    EXPECT_EQ(c.Graphics.GetLastStatus(), Status::Ok);

    TGPGraphics none(static_cast<TGPImage*>(nullptr));
    EXPECT_EQ(none.GetSmoothingMode(), SmoothingModeInvalid);
    EXPECT_EQ(none.GetPixelOffsetMode(), PixelOffsetModeInvalid);
    TGPPen pen(kBlack);
    EXPECT_EQ(none.DrawLine(&pen, 0.0f, 0.0f, 1.0f, 1.0f), Status::InvalidParameter);

    EXPECT_EQ(TGPBrush().Native(), nullptr);
}

TEST(GdipSurface, OperationsNoDrawingCallsAnswerNotImplemented) {
    TGPMatrix m;
    EXPECT_EQ(m.Rotate(30), Status::NotImplemented);
    EXPECT_EQ(m.Shear(1, 0), Status::NotImplemented);
    EXPECT_EQ(m.GetLastStatus(), Status::NotImplemented);
    TGPGraphicsPath path;
    const TGPPointF pts[3] = {{0, 0}, {1, 1}, {2, 0}};
    EXPECT_EQ(path.AddCurve(pts, 3), Status::NotImplemented);
    TGPImageAttributes attributes;
    EXPECT_EQ(attributes.SetGamma(2.2f), Status::NotImplemented);
    TGPLinearGradientBrush brush(TGPPointF{0, 0}, TGPPointF{1, 0}, kBlack, kWhite);
    EXPECT_EQ(brush.SetBlendBellShape(0.5f), Status::NotImplemented);
}

TEST(GdipSurface, MatricesTranslateAndScaleInEitherOrder) {
    TGPMatrix m;
    m.Translate(10, 0);
    m.Scale(2, 2);  // prepended: scale first, then translate
    TGPPointF p{1, 1};
    m.TransformPoints(&p);
    EXPECT_FLOAT_EQ(p.X, 12);
    EXPECT_FLOAT_EQ(p.Y, 2);
    TGPMatrix n;
    n.Translate(10, 0);
    n.Scale(2, 2, MatrixOrderAppend);  // translate first, then scale
    TGPPointF q{1, 1};
    n.TransformPoints(&q);
    EXPECT_FLOAT_EQ(q.X, 22);
    EXPECT_FLOAT_EQ(n.OffsetX(), 20);
    EXPECT_FALSE(m.EqualMatrix(&n));
    EXPECT_TRUE(n.Clone()->EqualMatrix(&n));
    n.Reset();
    EXPECT_TRUE(n.IsIdentity());
}

TEST(GdipPens, PensPaintWithTheirBrushAndGiveItBack) {
    TCanvasFixture c(10, 10);
    const TGPHatchBrush hatch(HatchStyleVertical, kRed, kBlue);
    TGPPen pen(&hatch, 3);
    EXPECT_EQ(pen.GetPenType(), PenTypeHatchFill);
    c.Graphics.DrawLine(&pen, 0.0f, 5.0f, 9.0f, 5.0f);
    EXPECT_EQ(c.At(0, 5), kRed);
    EXPECT_EQ(c.At(1, 5), kBlue);
    const std::unique_ptr<TGPBrush> back = pen.GetBrush();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(dynamic_cast<TGPHatchBrush*>(back.get()), nullptr);

    TGPPen solid(kGreen, 2);
    EXPECT_EQ(solid.GetPenType(), PenTypeSolidColor);
    const std::unique_ptr<TGPBrush> colour = solid.GetBrush();
    auto* solidBrush = dynamic_cast<TGPSolidBrush*>(colour.get());
    ASSERT_NE(solidBrush, nullptr);
    ARGB got = 0;
    EXPECT_EQ(solidBrush->GetColor(got), Status::Ok);
    EXPECT_EQ(got, kGreen);
}

TEST(GdipImages, ImagesSitOnWholePixels) {
    TGPBitmap source(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.SetPixel(x, y, PackARGB(255, std::uint8_t(x * 100), std::uint8_t(y * 200), 7));
    TCanvasFixture c(10, 10);
    ASSERT_EQ(c.Graphics.DrawImage(&source, 4, 5), Status::Ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(c.At(4 + x, 5 + y), Probe(source, x, y)) << x << "," << y;
    EXPECT_EQ(c.At(3, 5), kTransparent);
    EXPECT_EQ(c.At(7, 5), kTransparent);
    // Scaled into a rectangle, it fills the rectangle.
    TCanvasFixture s(12, 8);
    ASSERT_EQ(s.Graphics.DrawImageRect(&source, 0, 0, 12, 8), Status::Ok);
    EXPECT_EQ(A(s.At(11, 7)), 255);
    EXPECT_EQ(R(s.At(0, 0)), 0);
    EXPECT_EQ(R(s.At(11, 0)), 200);
}

TEST(GdipImages, ColourKeysLeaveOneColourUndrawn) {
    TGPBitmap source(2, 1);
    source.SetPixel(0, 0, kRed);
    source.SetPixel(1, 0, kBlue);
    TGPImageAttributes attributes;
    ASSERT_EQ(attributes.SetColorKey(kBlue, kBlue), Status::Ok);
    TCanvasFixture c(2, 1);
    ASSERT_EQ(c.Graphics.DrawImage(&source, TGPRectF{0, 0, 2, 1}, 0, 0, 2, 1, UnitPixel, &attributes), Status::Ok);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 0), kTransparent);
}

TEST(GdipImages, BitmapsWithoutAlphaStartBlackAndStayOpaque) {
    TGPBitmap rgb(3, 3, PixelFormat24bppRGB);
    EXPECT_FALSE(rgb.HasAlphaChannel());
    EXPECT_EQ(rgb.GetPixelDepth(), 24);
    EXPECT_EQ(Probe(rgb, 1, 1), kBlack);
    TGPBitmap argb(3, 3);
    EXPECT_TRUE(argb.HasAlphaChannel());
    EXPECT_EQ(argb.GetPixelFormat(), PixelFormat32bppARGB);
    EXPECT_EQ(argb.GetFormat(), ifMemoryBMP);
    EXPECT_EQ(TGPBitmap(0, 3).GetWidth(), 0u);
    EXPECT_EQ(TGPBitmap(kMaxImageSide + 1, 1).GetLastStatus(), Status::InvalidParameter);
    ARGB c = 0;
    EXPECT_EQ(argb.GetPixel(3, 0, c), Status::InvalidParameter);
}

// A surface on a component-library canvas writes back when it ends, and
// lends the canvas in between.
TEST(GdipSurface, SurfacesOnCanvasesDrawIntoTheCanvas) {
    TCanvas canvas(6, 6);
    {
        TGPGraphics g(&canvas);
        const TGPSolidBrush red(kRed);
        g.FillRectangle(&red, 0.0f, 0.0f, 3.0f, 6.0f);
        TDeviceContext lent = g.GetHDC();
        ASSERT_EQ(lent, &canvas);
        EXPECT_EQ(canvas.Bitmap().Pixel(1, 1)[0], 255);  // drawn so far is there
        canvas.Bitmap().Pixel(5, 5)[3] = 255;            // the lender draws too
        g.ReleaseHDC(lent);
        const TGPSolidBrush blue(kBlue);
        g.FillRectangle(&blue, 3.0f, 0.0f, 1.0f, 1.0f);
    }
    EXPECT_EQ(canvas.Bitmap().Pixel(3, 0)[2], 255);
    EXPECT_EQ(canvas.Bitmap().Pixel(5, 5)[3], 255);
    EXPECT_EQ(canvas.Bitmap().Pixel(4, 4)[3], 0);
    // A canvas that changed size while lent is copied as far as both reach.
    {
        TGPGraphics g(&canvas);
        TDeviceContext lent = g.GetHDC();
        lent->Bitmap() = TRasterImage(3, 2);
        g.ReleaseHDC(lent);
    }
    EXPECT_EQ(canvas.Bitmap().Width, 3);

    TGPBitmap bitmap(4, 4);
    TGPGraphics onImage(&bitmap);
    TDeviceContext dc = onImage.GetHDC();
    ASSERT_NE(dc, nullptr);
    std::uint8_t* p = dc->Bitmap().Pixel(2, 2);
    p[0] = 255, p[3] = 255;
    onImage.ReleaseHDC(dc);
    EXPECT_EQ(Probe(bitmap, 2, 2), kRed);
}

}  // namespace
}  // namespace qor::drawtest
