#pragma once
// Helpers of the drawing tests: small bitmaps to draw on, pixel probes, and
// Pillow (an outside decoder) reading the files we encode.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/IWAdvSmoothGDIP.h"
#include "platform/graphics/TestImages.h"

namespace qor::drawtest {

constexpr ARGB kTransparent = 0x00000000;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kGreen = 0xFF00FF00;
constexpr ARGB kBlue = 0xFF0000FF;

inline int A(ARGB c) { return int(c >> 24); }
inline int R(ARGB c) { return int((c >> 16) & 0xFF); }
inline int G(ARGB c) { return int((c >> 8) & 0xFF); }
inline int B(ARGB c) { return int(c & 0xFF); }

inline ARGB Probe(TGPBitmap& bitmap, int x, int y) {
    ARGB c = 0;
    EXPECT_EQ(bitmap.GetPixel(x, y, c), Status::Ok) << "pixel " << x << "," << y;
    return c;
}

inline std::string Hex(ARGB c) {
    std::ostringstream s;
    s << std::hex << std::uppercase << c;
    return s.str();
}

// Every channel within `tolerance` of the expected colour.
inline ::testing::AssertionResult Near(ARGB actual, ARGB expected, int tolerance = 2) {
    const int d[4] = {A(actual) - A(expected), R(actual) - R(expected), G(actual) - G(expected),
                      B(actual) - B(expected)};
    for (int v : d)
        if (v > tolerance || v < -tolerance)
            return ::testing::AssertionFailure() << Hex(actual) << " is not near " << Hex(expected);
    return ::testing::AssertionSuccess();
}

// A transparent ARGB bitmap and a surface on it.
struct TCanvasFixture {
    TGPBitmap Bitmap;
    TGPGraphics Graphics;
    TCanvasFixture(int width, int height) : Bitmap(width, height), Graphics(&Bitmap) {}
    ARGB At(int x, int y) { return Probe(Bitmap, x, y); }
};

// What Pillow reads from an image file: format, mode, size, whether it
// declares a transparent colour, and the RGBA of the probed pixels.
struct TPillowView {
    std::string Format, Mode;
    int Width = 0, Height = 0;
    bool Transparency = false;
    std::vector<std::vector<int>> Pixels;
};

inline TPillowView ReadWithPillow(std::string_view bytes, const std::string& name,
                                  const std::vector<std::pair<int, int>>& probes) {
    const std::string path = testimg::WriteTemp(name, bytes).string();
    std::string args;
    for (const auto& [x, y] : probes) args += " " + std::to_string(x) + "," + std::to_string(y);
    const std::string script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "print(im.format, im.mode, im.size[0], im.size[1], int('transparency' in im.info))\n"
        "rgba = im.convert('RGBA')\n"
        "for p in sys.argv[2:]:\n    x, y = map(int, p.split(','))\n    print(*rgba.getpixel((x, y)))\n";
    const std::string scriptPath = testimg::WriteTemp("pillow_probe.py", script).string();
    int rc = 0;
    const std::string out =
        test::RunCommand("/usr/bin/python3 '" + scriptPath + "' '" + path + "'" + args + " 2>&1", rc);
    TPillowView view;
    std::istringstream in(out);
    if (rc != 0 || !(in >> view.Format >> view.Mode >> view.Width >> view.Height >> view.Transparency)) {
        ADD_FAILURE() << "Pillow cannot read " << name << ": " << out;
        return view;
    }
    for (std::size_t i = 0; i < probes.size(); ++i) {
        std::vector<int> px(4);
        in >> px[0] >> px[1] >> px[2] >> px[3];
        view.Pixels.push_back(px);
    }
    return view;
}

}  // namespace qor::drawtest
