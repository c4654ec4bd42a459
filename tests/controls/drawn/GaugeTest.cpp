// The gauge drawing object: its scale, the range and value rules, the inert
// animation, the mapping of a point to a step, its parts and the colour
// styles, and what its picture shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "controls/drawn/GaugeObject.h"
#include "controls/drawn/LabelObject.h"
#include "controls/drawn/LedLabelObject.h"
#include "tests/platform/graphics/TestImages.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

std::vector<double> Labels(const TIWAdvSmoothGauge& g) {
    std::vector<double> out;
    for (const TCalibrationEntry& e : g.CalibrationValues())
        if (e.Kind == 2) out.push_back(e.Value);
    return out;
}

int CountKind(const TIWAdvSmoothGauge& g, int kind) {
    int n = 0;
    for (const TCalibrationEntry& e : g.CalibrationValues()) n += e.Kind == kind;
    return n;
}

struct TPicture {
    std::unique_ptr<TGPBitmap> Bitmap;
    ARGB At(int x, int y) {
        ARGB c = 0;
        Bitmap->GetPixel(x, y, c);
        return c;
    }
};

TPicture Draw(TIWAdvSmoothGauge& g) {
    TPicture p{std::make_unique<TGPBitmap>(g.Width(), g.Height(), PixelFormat32bppARGB)};
    g.DrawGauge(nullptr, p.Bitmap.get(), true);
    return p;
}

std::string Encoded(TIWAdvSmoothGauge& g) {
    const test::ScratchFolder dir("qor-gauge");
    const std::string path = dir.File("gauge.png");
    EXPECT_EQ(g.SaveToImage(path, g.Width(), g.Height(), itPNG, 100), Status::Ok);
    return dir.Read(path);
}

std::uint8_t Red(ARGB c) { return std::uint8_t(c >> 16); }
std::uint8_t Green(ARGB c) { return std::uint8_t(c >> 8); }
std::uint8_t Blue(ARGB c) { return std::uint8_t(c); }

TEST(Gauge, ScaleOfDivisionsAndSubDivisions) {
    TIWAdvSmoothGauge g;
    EXPECT_EQ(Labels(g), (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(CountKind(g, 1), 40);
    // "0" sits at 135 degrees (lower left), "100" at 405 (lower right).
    const TCalibrationEntry& first = g.CalibrationValues()[0];
    EXPECT_LT(first.X1, 100);
    EXPECT_GT(first.Y1, 100);
    EXPECT_NEAR(first.X1 - 100, -(first.Y1 - 100), 1e-6);

    // Labels come from repeated rounding, halves to even.
    g.SetMaximumValue(7);
    g.SetDivisionCount(2);
    EXPECT_EQ(Labels(g), (std::vector<double>{0, 4, 8}));
    // Counts outside their ranges are refused.
    for (int bad : {25, 1}) g.SetDivisionCount(bad);
    g.SetSubDivisionCount(0);
    g.SetSubDivisionCount(11);
    EXPECT_EQ(g.DivisionCount(), 2);
    EXPECT_EQ(g.SubDivisionCount(), 3);
}

TEST(Gauge, ValueAndRangeRules) {
    TIWAdvSmoothGauge g;
    g.SetAnimation(false);
    std::vector<double> reported;
    g.OnValueChanged = [&](TPersistent&, double v) { reported.push_back(v); };
    g.SetValue(150);
    g.SetValue(100);
    EXPECT_EQ(g.Value(), 100);
    EXPECT_EQ(reported, (std::vector<double>{100, 100}));
    // A minimum not below the maximum, and a maximum not above the minimum,
    // are refused.
    g.SetMinimumValue(100);
    g.SetMaximumValue(0);
    EXPECT_EQ(g.MinimumValue(), 0);
    EXPECT_EQ(g.MaximumValue(), 100);
    // Shrinking the range pulls the value and the threshold centre along.
    g.Arc().Threshold().SetCenter(90);
    g.SetMaximumValue(80);
    EXPECT_EQ(g.Value(), 80);
    EXPECT_EQ(g.Arc().Threshold().Center(), 80);
    g.Arc().Threshold().SetCenter(200);
    EXPECT_EQ(g.Arc().Threshold().Center(), 80);
    // The threshold band: Span percent of the sweep, centred, clipped.
    g.Arc().Threshold().SetSpan(101);
    EXPECT_EQ(g.Arc().Threshold().Span(), 25);
    g.Arc().Threshold().SetCenter(40);
    EXPECT_DOUBLE_EQ(g.ThresholdStartAngle(), 135 + 270 * 0.5 - 270 * 25 / 200.0);
    EXPECT_DOUBLE_EQ(g.ThresholdSweepAngle(), 270 * 0.25);
    g.Arc().Threshold().SetSpan(0);
    EXPECT_DOUBLE_EQ(g.ThresholdSweepAngle(), 0);
}

TEST(Gauge, AnimationIsInertStateMovedOnlyByTicks) {
    TIWAdvSmoothGauge g;
    EXPECT_TRUE(g.Animation());
    EXPECT_EQ(g.AnimationTimer().Interval, 1);
    std::vector<double> reported;
    g.OnValueChanged = [&](TPersistent&, double v) { reported.push_back(v); };
    g.SetValue(50);
    EXPECT_EQ(g.Value(), 0);
    EXPECT_EQ(g.ValueTo(), 50);
    EXPECT_TRUE(reported.empty());
    g.AnimationTimerTick();
    EXPECT_DOUBLE_EQ(g.Value(), 10);
    for (int i = 0; i < 2000 && g.Value() != 50; ++i) g.AnimationTimerTick();
    EXPECT_EQ(g.Value(), 50);
    // Every step reports; the final snap to the target does not.
    EXPECT_GT(reported.size(), 10u);
    EXPECT_NE(reported.back(), 50);
}

TEST(Gauge, WindowKeysAndFocusAreKeptAsState) {
    TIWAdvSmoothGauge g;
    g.SetAnimation(false);
    struct Step {
        std::uint16_t key;
        double value;
    };
    // Page up and down move a division; End and Home go to the ends; the
    // arrows move by one.
    for (const Step& s : std::vector<Step>{{0x21, 10},
                                           {0x21, 20},
                                           {0x22, 10},
                                           {0x23, 100},
                                           {0x26, 100},
                                           {0x25, 99},
                                           {0x24, 0},
                                           {0x28, 0},
                                           {0x27, 1},
                                           {0x41, 1}}) {
        g.KeyDown(s.key);
        EXPECT_EQ(g.Value(), s.value) << s.key;
    }
    g.SetTabStop(false);
    g.KeyDown(0x23);
    EXPECT_EQ(g.Value(), 1);
    // Focus draws a dotted ring around the dial.
    const std::string plain = Encoded(g);
    g.SetTabStop(true);
    g.DoEnter();
    EXPECT_TRUE(g.Focused());
    EXPECT_NE(Encoded(g), plain);
    g.DoExit();
    EXPECT_FALSE(g.Focused());
}

TEST(Gauge, PointsMapToStepsOfTheScale) {
    struct Case {
        int x, y;
        double expected;  // -1: unchanged
    };
    for (const Case& c : std::vector<Case>{{100, 40, 50},
                                           {100, 20, -1},   // beyond the needle's reach
                                           {100, 150, -1},  // the gap below the dial
                                           {60, 140, 0},
                                           {140, 140, 100},
                                           {40, 100, 2.5 * 7}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        TIWAdvSmoothGauge g;
        g.SetAnimation(false);
        g.SetValue(33);
        int events = 0;
        g.OnValueChanged = [&](TPersistent&, double) { ++events; };
        g.XYToScale(c.x, c.y);
        EXPECT_DOUBLE_EQ(g.Value(), c.expected < 0 ? 33 : c.expected);
        EXPECT_EQ(events, c.expected < 0 ? 0 : 1);
    }
}

TEST(Gauge, PicturesShowTheDialNeedleAndSections) {
    TIWAdvSmoothGauge g;
    g.SetAnimation(false);
    g.InnerCircle().Gloss().SetColor(clNone);
    TPicture at0 = Draw(g);
    // The dial is round: the corners stay transparent; its middle is not.
    EXPECT_EQ(at0.At(0, 0) >> 24, 0u);
    EXPECT_EQ(at0.At(199, 199) >> 24, 0u);
    EXPECT_EQ(at0.At(100, 100) >> 24, 255u);
    // The needle points straight up at 50.
    g.SetValue(50);
    TPicture at50 = Draw(g);
    EXPECT_NE(at0.At(100, 55), at50.At(100, 55));
    const ARGB needle = at50.At(100, 55);
    EXPECT_GT(Green(needle), 200);
    EXPECT_LT(Blue(needle), 60);

    // A red section: a pie from the centre, or a ring with an inner margin.
    g.SetValue(0);
    TIWAdvSmoothGaugeSection& s = g.Sections().Add();
    s.SetColor(clRed);
    s.SetOpacity(255);
    TPicture pie = Draw(g);
    EXPECT_GT(Red(pie.At(100, 70)), 200);
    EXPECT_LT(Blue(pie.At(100, 70)), 50);
    s.SetInnerMargin(40);
    TPicture ring = Draw(g);
    EXPECT_LT(Red(ring.At(100, 70)), 100);
    EXPECT_GT(Red(ring.At(100, 30)), 200);
    // An opacity of 256 is fully transparent: only its low byte counts.
    s.SetOpacity(256);
    TPicture none = Draw(g);
    EXPECT_EQ(none.At(100, 30), at0.At(100, 30));
}

TEST(Gauge, DigitsAndDialText) {
    TIWAdvSmoothGauge g;
    g.SetAnimation(false);
    g.SetValue(88);
    const std::string shown = Encoded(g);
    g.Digit().SetBackGroundColor(clNone);
    const std::string noDigits = Encoded(g);
    EXPECT_NE(shown, noDigits);
    g.SetDialText("km/h");
    const std::string withText = Encoded(g);
    EXPECT_NE(withText, noDigits);
    g.Digit().SetVisible(false);
    EXPECT_NE(Encoded(g), withText);
    // A display handler changes what the digits show.
    g.Digit().SetVisible(true);
    g.Digit().SetBackGroundColor(clGray);
    g.SetDialText("");
    int asked = 0;
    g.OnDisplayValue = [&](TPersistent&, double& v) {
        ++asked;
        v = 0;
    };
    EXPECT_NE(Encoded(g), shown);
    EXPECT_EQ(asked, 1);
}

TEST(GaugeStyles, EveryStyleDrawsAndDiffersFromTheOthers) {
    std::map<std::string, std::vector<int>> pictures;
    for (int style = tsOffice2003Blue; style <= tsTerminal; ++style) {
        TIWAdvSmoothGauge g;
        g.SetComponentStyle(TQVOStyle(style));
        const std::string png = Encoded(g);
        EXPECT_EQ(testimg::FileDescription(png, "style.png").rfind("PNG image data, 200 x 200", 0), 0u) << style;
        pictures[png].push_back(style);
    }
    // Vista and 7 share one table; every other style has a picture of its
    // own.
    EXPECT_EQ(pictures.size(), 12u);
    for (const auto& [png, styles] : pictures)
        if (styles.size() > 1) {
            EXPECT_EQ(styles, (std::vector<int>{tsWindowsVista, tsWindows7}));
        }
}

TEST(GaugeStyles, StyleTableDetails) {
    TIWAdvSmoothGauge g;
    int changes = 0;
    g.OnChange = [&](TPersistent&) { ++changes; };
    g.SetComponentStyle(tsTerminal);
    EXPECT_EQ(g.Needle().ShineColor(), clNone);
    EXPECT_EQ(g.Arc().Color(), clBtnFace);
    EXPECT_EQ(g.Needle().OuterCenterColor(), clHighlight);
    EXPECT_EQ(g.Font().Color(), 0x000000);
    EXPECT_GT(changes, 10);

    TIWAdvSmoothGauge blue;
    blue.Needle().SetInnerCenterColorTo(0x123456);
    blue.SetComponentStyle(tsOffice2003Blue);
    EXPECT_EQ(blue.Needle().InnerCenterColorTo(), 0x123456);
    EXPECT_EQ(blue.Needle().InnerCenterColor(), 0xFFD2AF);
    // No style touches opacities or widths.
    EXPECT_EQ(blue.OuterRim().Opacity(), 255);
    EXPECT_EQ(blue.Arc().Width(), 0.03);

    TIWAdvSmoothGauge custom;
    custom.ValueFont().SetColor(clRed);
    custom.SetComponentStyle(tsCustom);
    EXPECT_EQ(custom.Font().Color(), clRed);
    EXPECT_EQ(custom.Arc().Color(), 0x8B0000);
}

TEST(GaugeParts, AssignAndChangeWiring) {
    TIWAdvSmoothGauge a, b;
    int changes = 0;
    b.OnChange = [&](TPersistent&) { ++changes; };
    a.Arc().SetColor(clRed);
    a.Arc().Threshold().SetCenter(60);
    a.Needle().SetColor(clBlue);
    a.Sections().Add().SetEndValue(40);
    a.SetDivisionCount(5);
    b.Assign(a);
    EXPECT_EQ(b.Arc().Color(), clRed);
    EXPECT_EQ(b.Arc().Threshold().Center(), 60);
    EXPECT_EQ(b.Needle().Color(), clBlue);
    ASSERT_EQ(b.Sections().Count(), 1);
    EXPECT_EQ(b.Sections().Items(0).EndValue(), 40);
    EXPECT_EQ(Labels(b).size(), 6u);
    EXPECT_GT(changes, 0);
    // A section reports to its gauge; a part of another class is ignored.
    changes = 0;
    b.Sections().Items(0).SetColor(clGreen);
    b.Sections().Items(0).Gloss().SetOpacity(10);
    EXPECT_EQ(changes, 2);
    b.Needle().Assign(b.Digit());
    EXPECT_EQ(b.Needle().Color(), clBlue);
    EXPECT_THROW(b.Sections().Delete(3), EListError);
    b.Sections().Delete(0);
    EXPECT_EQ(b.Sections().Count(), 0);
}

TEST(SmoothLabel, DrawsTextOverItsFill) {
    TIWAdvSmoothLabel label;
    EXPECT_EQ(label.Width(), 280);
    EXPECT_TRUE(label.Transparent());
    auto draw = [&] {
        TPicture p{std::make_unique<TGPBitmap>(label.Width(), label.Height(), PixelFormat32bppARGB)};
        label.DrawLabel(nullptr, p.Bitmap.get(), true);
        return p;
    };
    // Without text a transparent label leaves everything transparent.
    TPicture empty = draw();
    EXPECT_EQ(empty.At(140, 25), 0u);
    label.Caption().SetText("MMMMMMMM");
    label.Caption().SetGradientType(gtSolid);
    label.Caption().SetColorStart(clRed);
    TPicture text = draw();
    bool red = false;
    for (int x = 60; x < 220; ++x) red |= text.At(x, 25) == 0xFFFF0000;
    EXPECT_TRUE(red);
    EXPECT_EQ(text.At(0, 0), 0u);
    // A radial brush draws no text at all.
    label.Caption().SetGradientType(gtRadial);
    TPicture radial = draw();
    for (int x = 0; x < 280; ++x) ASSERT_EQ(radial.At(x, 25), 0u) << x;
    // One pixel high: nothing.
    label.SetHeight(1);
    EXPECT_EQ(draw().At(10, 0), 0u);
}

// The box of the label's drawn pixels: left, top, right, bottom.
std::array<int, 4> InkBox(TIWAdvSmoothLabel& label) {
    TPicture p{std::make_unique<TGPBitmap>(label.Width(), label.Height(), PixelFormat32bppARGB)};
    label.DrawLabel(nullptr, p.Bitmap.get(), true);
    std::array<int, 4> box{label.Width(), label.Height(), -1, -1};
    for (int y = 0; y < label.Height(); ++y)
        for (int x = 0; x < label.Width(); ++x)
            if (p.At(x, y) >> 24)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

TEST(SmoothLabel, TextSitsWhereItsLocationSays) {
    TIWAdvSmoothLabel label;
    label.Caption().SetText("Ab");
    label.Caption().SetGradientType(gtSolid);
    struct Case {
        TIWAdvSmoothLabelLocation location;
        bool left, top, right, bottom;  // near that edge
    };
    for (const Case& c : std::vector<Case>{{plTopLeft, true, true, false, false},
                                           {plBottomRight, false, false, true, true},
                                           {plCenterCenter, false, false, false, false},
                                           {plTopRight, false, true, true, false}}) {
        label.Caption().SetLocation(c.location);
        const auto box = InkBox(label);
        SCOPED_TRACE(int(c.location));
        EXPECT_EQ(box[0] < 10, c.left);
        EXPECT_EQ(box[1] < 10, c.top);
        EXPECT_EQ(box[2] > label.Width() - 12, c.right);
        EXPECT_EQ(box[3] > label.Height() - 12, c.bottom);
    }
    // Custom: pixel offsets from the image's corner.
    label.Caption().SetLocation(plCustom);
    label.Caption().SetLeft(150);
    EXPECT_GE(InkBox(label)[0], 150);
    // An end colour of none paints the start colour alone.
    label.Caption().SetGradientType(gtVertical);
    label.Caption().SetColorStart(clRed);
    label.Caption().SetColorEnd(clNone);
    TPicture p{std::make_unique<TGPBitmap>(label.Width(), label.Height(), PixelFormat32bppARGB)};
    label.DrawLabel(nullptr, p.Bitmap.get(), true);
    std::set<ARGB> opaque;
    for (int y = 0; y < label.Height(); ++y)
        for (int x = 0; x < label.Width(); ++x)
            if ((p.At(x, y) >> 24) == 255) opaque.insert(p.At(x, y));
    EXPECT_EQ(opaque, std::set<ARGB>{0xFFFF0000});
}

TEST(SmoothLedLabel, CaptionChangesAndOpaquePicture) {
    TIWAdvSmoothLedLabel led;
    int changes = 0;
    led.OnChange = [&](TPersistent&) { ++changes; };
    led.Caption().SetValue(5);
    led.Caption().SetValue(5);
    EXPECT_EQ(changes, 1);
    led.Caption().SetLeft(3);
    EXPECT_EQ(changes, 2);
    const test::ScratchFolder dir("qor-led");
    const std::string path = dir.File("led.png");
    ASSERT_EQ(led.SaveToImage(path, 200, 50, itPNG, 100), Status::Ok);
    EXPECT_EQ(led.Getcount(), 1);
    const testimg::TPixbuf pix = testimg::DecodeWithPixbuf(dir.Read(path), "led.png");
    ASSERT_EQ(pix.Width, 200);
    ASSERT_EQ(pix.Height, 50);
    // Passing through an opaque bitmap, the LED label keeps no transparency.
    for (std::size_t i = 3; i < pix.Rgba.size(); i += 4) ASSERT_EQ(pix.Rgba[i], 255) << i;
    led.SetWidth(0);
    led.DrawLedLabel(*std::make_unique<TCanvas>(10, 10));
    EXPECT_EQ(led.Getcount(), 1);
}

}  // namespace
}  // namespace qor
