// The seven-segment LED painter, probed segment by segment.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "controls/drawn/Fill.h"
#include "platform/graphics/DrawProbe.h"
#include "platform/rtl/SysUtils.h"

namespace qor::drawtest {
namespace {

// A point well inside each segment, on the 12 x 15 grid of a cell.
const std::map<std::string, std::pair<double, double>> kSegmentCentres = {
    {"top", {6.4, 1.5}},        {"upper right", {9.2, 4.2}}, {"lower right", {8.4, 10}}, {"bottom", {4.8, 12.6}},
    {"lower left", {1.9, 9.9}}, {"upper left", {2.75, 4.2}}, {"middle", {5.5, 7}},
};

const ARGB kLit = kRed;
const ARGB kOff = ColorToOpaqueARGB(clSilver);

struct TLedFixture {
    TCanvasFixture Canvas;
    double X, Y, CellWidth, Height;
    TLedFixture(int width, int height, double x, double y, double cellWidth, double h)
        : Canvas(width, height), X(x), Y(y), CellWidth(cellWidth), Height(h) {}
    ARGB Segment(int cell, const std::string& name) {
        const auto [gx, gy] = kSegmentCentres.at(name);
        return Canvas.At(int(std::lround(X + cell * CellWidth + LedGridX(CellWidth, gx))),
                         int(std::lround(Y + LedGridY(Height, gy))));
    }
    // The lit segments of a cell, by name.
    std::set<std::string> Lit(int cell) {
        std::set<std::string> lit;
        for (const auto& [name, at] : kSegmentCentres) {
            const ARGB c = Segment(cell, name);
            if (c == kLit)
                lit.insert(name);
            else
                EXPECT_EQ(c, kOff) << "cell " << cell << " " << name << " " << Hex(c);
        }
        return lit;
    }
};

void Paint(TLedFixture& f, const TGPRectF& r, TIWAdvSmoothLedLabelValueType type, std::string_view format, double value,
           TDateTime time, TAdvGradientType gradient = gtSolid) {
    DrawLedText(f.Canvas.Graphics, r, type, format, format, value, time, clSilver, 255, clRed, clBlue, 255, 255,
                gradient, 0, HatchStyleHorizontal, nullptr);
}

// "12:45" across 240 pixels: four cells of 60, the colon's dots near the
// right edge of the second cell.
TEST(Led, TwelveFortyFiveLightsTheSegmentsOfItsDigits) {
    TLedFixture f(260, 80, 0, 0, 60, 75);
    Paint(f, TGPRectF{0, 0, 240, 75}, vtDateTime, "hh:nn", 0, EncodeTime(12, 45, 0, 0));
    using S = std::set<std::string>;
    EXPECT_EQ(f.Lit(0), (S{"upper right", "lower right"}));
    EXPECT_EQ(f.Lit(1), (S{"top", "upper right", "middle", "lower left", "bottom"}));
    EXPECT_EQ(f.Lit(2), (S{"upper left", "upper right", "middle", "lower right"}));
    EXPECT_EQ(f.Lit(3), (S{"top", "upper left", "middle", "lower right", "bottom"}));
    // Colon dots: diameter 60 / 7 from the grid points (11.2, 3) and (10, 9.5)
    // of the cell before the third.
    const double d = 60.0 / 7;
    EXPECT_EQ(f.Canvas.At(int(60 + 11.2 * 5 + d / 2), int(3 * 5 + d / 2)), kLit);
    EXPECT_EQ(f.Canvas.At(int(60 + 10 * 5 + d / 2), int(9.5 * 5 + d / 2)), kLit);
    EXPECT_EQ(f.Canvas.At(int(60 + 11.2 * 5 + d / 2), int(6 * 5)), kTransparent);  // between the dots
    EXPECT_EQ(f.Canvas.At(250, 40), kTransparent);
}

TEST(Led, EveryDigitLightsItsOwnSegments) {
    using S = std::set<std::string>;
    const S all = {"top", "upper right", "lower right", "bottom", "lower left", "upper left", "middle"};
    const S digits[10] = {
        {"top", "upper right", "lower right", "bottom", "lower left", "upper left"},
        {"upper right", "lower right"},
        {"top", "upper right", "bottom", "lower left", "middle"},
        {"top", "upper right", "lower right", "bottom", "middle"},
        {"upper right", "lower right", "upper left", "middle"},
        {"top", "lower right", "bottom", "upper left", "middle"},
        {"top", "lower right", "bottom", "lower left", "upper left", "middle"},
        {"top", "upper right", "lower right", "upper left"},
        all,
        {"top", "upper right", "lower right", "bottom", "upper left", "middle"},
    };
    TLedFixture f(600, 80, 0, 0, 60, 75);
    Paint(f, TGPRectF{0, 0, 600, 75}, vtNormal, "0000000000", 123456789, 0);
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(f.Lit(d), digits[d]) << "digit " << d;
}

// "-3.5": three cells; the decimal point sits at the lower right of the cell
// of the "3"; the minus sign lights the middle segment only.
TEST(Led, MinusAndDecimalPointTakeTheirPlaces) {
    TLedFixture f(200, 80, 10, 0, 60, 75);
    Paint(f, TGPRectF{10, 0, 180, 75}, vtNormal, "0.0", -3.5, 0);
    using S = std::set<std::string>;
    EXPECT_EQ(f.Lit(0), S{"middle"});
    EXPECT_EQ(f.Lit(1), (S{"top", "upper right", "lower right", "bottom", "middle"}));
    const double d = 60.0 / 7;
    EXPECT_EQ(f.Canvas.At(int(10 + 60 + 10 * 5 + d / 2), int(12 * 5 + d / 2)), kLit);
    // The run of colours goes over the whole text: with a horizontal
    // gradient the last digit is bluer than the first.
    TLedFixture g(200, 80, 0, 0, 60, 75);
    Paint(g, TGPRectF{0, 0, 180, 75}, vtNormal, "0", 888, 0, gtHorizontal);
    EXPECT_LT(B(g.Segment(0, "middle")), B(g.Segment(2, "middle")));
    EXPECT_GT(R(g.Segment(0, "middle")), R(g.Segment(2, "middle")));
}

TEST(Led, TheSessionDecimalSeparatorBecomesThePoint) {
    TFormatSettings settings = DefaultFormatSettings();
    settings.DecimalSeparator = ',';
    const ScopedFormatSettings scoped(settings);
    TLedFixture f(200, 80, 0, 0, 60, 75);
    Paint(f, TGPRectF{0, 0, 120, 75}, vtNormal, "0.0", 3.5, 0);
    const double d = 60.0 / 7;
    EXPECT_EQ(f.Canvas.At(int(10 * 5 + d / 2), int(12 * 5 + d / 2)), kLit);
    EXPECT_EQ(f.Lit(1), (std::set<std::string>{"top", "lower right", "bottom", "upper left", "middle"}));
}

TEST(Led, WithoutABrushNothingIsPaintedNotEvenTheUnlitSegments) {
    for (TAdvGradientType type : {gtNone, gtTexture}) {
        TLedFixture f(100, 40, 0, 0, 30, 30);
        Paint(f, TGPRectF{0, 0, 90, 30}, vtNormal, "0", 888, 0, type);
        for (int y = 0; y < 40; y += 2)
            for (int x = 0; x < 100; x += 2) ASSERT_EQ(f.Canvas.At(x, y), kTransparent);
    }
}

// Every character paints the unlit segments at its origin, so a text ending
// in a point shows a cell of unlit segments beyond the rectangle; letters
// count as cells but paint nothing.
TEST(Led, CellsFollowTheTextAsFormatted) {
    TLedFixture f(200, 80, 0, 0, 60, 75);
    Paint(f, TGPRectF{0, 0, 120, 75}, vtNormal, "0'.'", 12, 0);  // "12."
    EXPECT_EQ(f.Segment(2, "middle"), kOff);                     // beyond the right edge of the text

    TLedFixture m(320, 80, 0, 0, 40, 75);
    Paint(m, TGPRectF{0, 0, 240, 75}, vtDateTime, "hh ddd", 0, EncodeDateTime(2024, 1, 2, 12, 0, 0, 0));
    EXPECT_EQ(m.Segment(0, "upper right"), kLit);  // "12 Tue": six cells of 40
    EXPECT_EQ(m.Segment(1, "top"), kLit);
    EXPECT_EQ(m.Segment(2, "middle"), kTransparent);
    EXPECT_EQ(m.Canvas.At(200, 40), kTransparent);
}

}  // namespace
}  // namespace qor::drawtest
