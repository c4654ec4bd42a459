// The gauge's pictures against stored ones, drawn one after another on the
// same gauge so that what it keeps between draws (the dial it drew last) is
// used and thrown away as a page would. Anti-aliased edges may blend in a
// different order than when the pictures were stored: a channel may differ
// by a few steps, nothing more. After a wanted change of the look,
// QOR_UPDATE_GOLDEN=1 writes the pictures afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "controls/drawn/GaugeObject.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/testenv/Scratch.h"

namespace qor {
namespace {

// Premultiplied channel steps two pictures of the same gauge may differ by.
constexpr int kPictureTolerance = 4;

std::string GaugeGoldenPath(const std::string& name) {
    return std::string(QOR_SOURCE_DIR) + "/tests/controls/drawn/golden/" + name + ".png";
}

std::string ReadGaugeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string EncodedGauge(TIWAdvSmoothGauge& g) {
    const test::ScratchFolder dir("qor-gauge-picture");
    const std::string path = dir.File("gauge.png");
    EXPECT_EQ(g.SaveToImage(path, g.Width(), g.Height(), itPNG, 100), Status::Ok);
    return dir.Read(path);
}

// The largest premultiplied channel difference, and where it is.
struct TPictureDifference {
    int Largest = 0, X = 0, Y = 0;
};

TPictureDifference ComparePictures(const TRasterImage& want, const TRasterImage& got) {
    TPictureDifference d;
    for (int y = 0; y < want.Height; ++y)
        for (int x = 0; x < want.Width; ++x) {
            const std::uint8_t *a = want.Pixel(x, y), *b = got.Pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                const int pa = c == 3 ? a[3] : a[c] * a[3] / 255, pb = c == 3 ? b[3] : b[c] * b[3] / 255;
                if (std::abs(pa - pb) > d.Largest) d = {std::abs(pa - pb), x, y};
            }
        }
    return d;
}

void ExpectLikeStored(const std::string& name, TIWAdvSmoothGauge& g) {
    const std::string png = EncodedGauge(g);
    const std::string path = GaugeGoldenPath(name);
    if (const char* update = std::getenv("QOR_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << png;
        return;
    }
    const std::string stored = ReadGaugeFile(path);
    ASSERT_FALSE(stored.empty()) << path << " is missing";
    const TRasterImage want = DecodeImage(stored).Image, got = DecodeImage(png).Image;
    ASSERT_EQ(want.Width, got.Width) << name;
    ASSERT_EQ(want.Height, got.Height) << name;
    const TPictureDifference d = ComparePictures(want, got);
    EXPECT_LE(d.Largest, kPictureTolerance) << name << ": differs by " << d.Largest << " at " << d.X << "," << d.Y;
}

TEST(GaugePicture, SuccessiveDrawsLookAsStored) {
    TIWAdvSmoothGauge g;
    g.SetAnimation(false);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"gauge-default", [] {}},
        // Only the value: the needle and the digits move.
        {"gauge-value", [&] { g.SetValue(37.5); }},
        {"gauge-dial-text",
         [&] {
             g.SetDialText("km/h");
             g.Arc().Threshold().SetCenter(80);
             TIWAdvSmoothGaugeSection& s = g.Sections().Add();
             s.SetStartValue(80);
             s.SetColor(clRed);
             s.SetInnerMargin(60);
             g.SetValue(64);
         }},
        {"gauge-style",
         [&] {
             g.SetComponentStyle(tsWindows7);
             g.SetValue(99);
         }},
        {"gauge-scale",
         [&] {
             g.SetDivisionCount(5);
             g.SetSubDivisionCount(4);
             g.SetMinimumValue(-50);
             g.SetValueFormat("0.0");
             g.SetValue(-12.5);
         }},
        {"gauge-fonts",
         [&] {
             g.ValueFont().SetSize(9);
             g.Font().SetStyle(TFontStyles{fsBold});
             g.Digit().SetAlignment(taRightJustify);
         }},
        {"gauge-small",
         [&] {
             g.SetWidth(150);
             g.SetHeight(150);
             g.SetValue(20);
         }},
        {"gauge-focused",
         [&] {
             g.SetFocused(true);
             g.Digit().SetBackGroundColor(clNone);
             g.SetValue(80);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        ExpectLikeStored(step.name, g);
    }
}

}  // namespace
}  // namespace qor
