/*
 * Times the drawing of a fixed gauge picture and its encoding as PNG, first apart and then
 * together, so the cost of either half can be read from the three results. DrawScene paints into a
 * bitmap the caller supplies, from the back layer to the front, with OnCircle turning scale angles
 * into points. EncodePngFile then turns such a bitmap into the bytes of a file in memory. The
 * benchmarks share no bitmap, so they can run in any order.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "controls/drawn/Fill.h"

// A 200 x 200 scene of the size and kind a gauge draws on every render:
// rims with gradients, a glowing face, a scale of ticks with labels, a
// coloured band, an LED value box, a needle and a gloss; then the PNG file
// the page shows. Renders per second is the figure to watch.
namespace {

using namespace qor;

constexpr int kSize = 200;
// Degrees: the scale runs from 135 to 405, which is 45 again after a full turn, and leaves a
// quarter circle open at the bottom.
constexpr double kStart = 135, kSweep = 270;

// Angles grow clockwise because y grows downwards. Angle 135 at radius 84 gives about (40.6,
// 159.4), the lower left end of the scale. The centre (100, 100) is half of kSize written out, so
// the two must change together.
TGPPointF OnCircle(double angle, double radius) {
    const double a = angle * std::numbers::pi / 180;
    return TGPPointF{float(100 + radius * std::cos(a)), float(100 + radius * std::sin(a))};
}

// The order of the calls is the stacking order, since later shapes cover earlier ones. The
// coordinates are literals for a 200 pixel square, so another kSize would change the bitmap but
// not the scene.
void DrawScene(TGPBitmap& bitmap) {
    TGPGraphics g(&bitmap);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    // Zero is transparent black, so the corners outside the round rim stay see-through.
    g.Clear(0);
    // Rims and face.
    const TGPLinearGradientBrush rim(TGPRectF{2, 2, 196, 196}, 0xFFE0E0E0, 0xFF404040,
                                     LinearGradientModeForwardDiagonal);
    g.FillEllipse(&rim, 2.0f, 2.0f, 196.0f, 196.0f);
    TGPGraphicsPath face;
    face.AddEllipse(12.0f, 12.0f, 176.0f, 176.0f);
    TGPPathGradientBrush glow(&face);
    glow.SetCenterColor(0xFF303848);
    const ARGB edge = 0xFF000000;
    int one = 1;
    glow.SetSurroundColors(&edge, one);
    // The bright point lies 30 above the middle of the face, which puts the glow in its upper
    // half.
    glow.SetCenterPoint(TGPPointF{100, 70});
    g.FillPath(&glow, &face);
    // Band and threshold.
    const TGPPen band(0xC88B0000, 6);
    // The box gives a radius of 70, and the pen of 6 covers 67 to 73, just inside the ticks, which
    // end at 74 or 79.
    g.DrawArc(&band, 30.0f, 30.0f, 140.0f, 140.0f, float(kStart), float(kSweep));
    const TGPPen threshold(0xC800A000, 6);
    // From 300 to 340 degrees, about 61 to 76 on the scale of 0 to 100. Both pens have alpha 200
    // of 255, so the band shows through a little.
    g.DrawArc(&threshold, 30.0f, 30.0f, 140.0f, 140.0f, 300, 40);
    // Ticks and labels.
    TFont valueFont;
    valueFont.SetName("Arial");
    valueFont.SetSize(8);
    const std::unique_ptr<TGPFont> font = g.MakeFont(valueFont);
    TGPStringFormat centred(StringFormatFlagsNoClip);
    centred.SetAlignment(StringAlignmentCenter);
    const TGPSolidBrush labels(0xFF7CFC00);
    const TGPPen division(0xFFFFFFFF, 2), subDivision(0xFFC0C0C0, 1);
    // Both ends are included: 51 ticks, 5.4 degrees apart. Every fifth is long and labelled with
    // twice its index, so i = 25 stands at 270 degrees, the top, and reads 50.
    for (int i = 0; i <= 50; ++i) {
        const double angle = kStart + kSweep * i / 50;
        const bool major = i % 5 == 0;
        const TGPPointF outer = OnCircle(angle, 84), inner = OnCircle(angle, major ? 74 : 79);
        g.DrawLine(major ? &division : &subDivision, outer.X, outer.Y, inner.X, inner.Y);
        if (major) {
            const std::string text = std::to_string(i * 2);
            g.DrawString(text, -1, font.get(), OnCircle(angle, 64), &centred, &labels);
        }
    }
    // LED value box.
    TIWGDIPFILL box;
    box.SetColor(clBlack);
    box.SetColorTo(clGray);
    box.SetRounding(3);
    box.SetBorderColor(clSilver);
    // The digits are placed from the rectangle Fill returns, not from the one passed in, so they
    // follow what Fill leaves for content.
    const TGPRectF digits = box.Fill(&g, TGPRectF{70, 130, 60, 22});
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    DrawLedText(g, TGPRectF{digits.X + 4, digits.Y + 3, digits.Width - 8, digits.Height - 6}, vtNormal, "000", "", 42,
                0, clGray, 60, clLime, clGreen, 255, 255, gtVertical, 0, HatchStyleHorizontal, nullptr);
    // Needle, cap and gloss.
    const TGPPointF tip = OnCircle(200, 80), left = OnCircle(290, 5), right = OnCircle(110, 5);
    // The base corners lie at 200 plus and minus 90 degrees, 5 from the centre, which makes the
    // needle 10 wide there. The cap of radius 10 is drawn afterwards and hides that base.
    const TGPPointF needle[3] = {tip, left, right};
    const TGPSolidBrush red(0xFFFF2020);
    g.FillPolygon(&red, needle, 3);
    TGPGraphicsPath cap;
    cap.AddEllipse(90.0f, 90.0f, 20.0f, 20.0f);
    TGPPathGradientBrush capBrush(&cap);
    capBrush.SetCenterColor(0xFFFFFFFF);
    const ARGB capEdge = 0xFF404040;
    capBrush.SetSurroundColors(&capEdge, one);
    g.FillPath(&capBrush, &cap);
    const TGPLinearGradientBrush gloss(TGPRectF{30, 14, 140, 80}, 0x80FFFFFF, 0x00FFFFFF, LinearGradientModeVertical);
    g.FillEllipse(&gloss, 30.0f, 14.0f, 140.0f, 80.0f);
}

// The result is a string of its own, because the stream ends with this call.
std::string EncodePngFile(TGPBitmap& bitmap) {
    const TQualityEncoderParameters quality = MakeQualityEncoderParameters(100);
    TMemoryStream out;
    bitmap.Save(&out, FindEncoderClsid(itPNG), &quality);
    return std::string(out.Bytes());
}

void BM_GaugeDraw(benchmark::State& state) {
    for (auto _ : state) {
        TGPBitmap bitmap(kSize, kSize);
        DrawScene(bitmap);
        // Makes the compiler treat the written memory as used, so the drawing can't be dropped as
        // dead work.
        benchmark::ClobberMemory();
    }
    state.counters["renders/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GaugeDraw);

// The scene is drawn once before the loop, so only the encoding is timed, on the same picture each
// time.
void BM_GaugeEncodePng(benchmark::State& state) {
    TGPBitmap bitmap(kSize, kSize);
    DrawScene(bitmap);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = EncodePngFile(bitmap).size();
    state.counters["png bytes"] = double(bytes);
}
BENCHMARK(BM_GaugeEncodePng);

void BM_GaugeDrawAndEncodePng(benchmark::State& state) {
    for (auto _ : state) {
        TGPBitmap bitmap(kSize, kSize);
        DrawScene(bitmap);
        const std::string png = EncodePngFile(bitmap);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["renders/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GaugeDrawAndEncodePng);

}  // namespace
BENCHMARK_MAIN();
