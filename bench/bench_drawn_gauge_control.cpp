/*
 * Times a real gauge control at three depths: drawing alone, drawing with PNG encoding in memory,
 * and the web control's refresh into the cache. The first two share SetUpGauge and work on a bare
 * gauge object. The third needs a test application, a form and a session around the control. In
 * each loop the value moves before the picture is made, so successive pictures are asked for with
 * different values.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "controls/drawn/Gauge.h"
#include "controls/drawn/GaugeObject.h"
#include "platform/rtl/Streams.h"
#include "platform/web/IWAppForm.h"
#include "testenv/TestApp.h"

// The real gauge on one thread: a 200 x 200 drawing gauge drawn and encoded
// to PNG in memory, and the web gauge's refresh as a click's reply makes it
// (Appearance copied over, drawn, encoded into a new cache file that
// replaces the last one). Gauges per second is the figure to watch.
namespace {

using namespace qor;

// The threshold's centre and the red section's start are both set to 80, on one gauge used by both
// in-memory benchmarks.
void SetUpGauge(TIWAdvSmoothGauge& g) {
    g.SetAnimation(false);
    g.SetDialText("km/h");
    g.Arc().Threshold().SetCenter(80);
    TIWAdvSmoothGaugeSection& s = g.Sections().Add();
    s.SetStartValue(80);
    s.SetColor(clRed);
    s.SetInnerMargin(60);
}

void BM_GaugeDraw(benchmark::State& state) {
    TIWAdvSmoothGauge gauge;
    SetUpGauge(gauge);
    double value = 0;
    for (auto _ : state) {
        // The value runs 1.5, 3 and so on up to 100.5, the first one to reach 100, and then
        // restarts at 0.
        gauge.SetValue(value = value >= 100 ? 0 : value + 1.5);
        TGPBitmap bitmap(gauge.Width(), gauge.Height(), PixelFormat32bppARGB);
        gauge.DrawGauge(nullptr, &bitmap, true);
        benchmark::ClobberMemory();
    }
    state.counters["gauges/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GaugeDraw)->Unit(benchmark::kMillisecond);

void BM_GaugeDrawAndEncodePng(benchmark::State& state) {
    TIWAdvSmoothGauge gauge;
    SetUpGauge(gauge);
    // The encoder settings and the encoder lookup stay outside the loop, so they aren't part of
    // the measured time.
    const TQualityEncoderParameters quality(100);
    const TGUID png = FindEncoderClsid(itPNG);
    double value = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        gauge.SetValue(value = value >= 100 ? 0 : value + 1.5);
        TGPBitmap bitmap(gauge.Width(), gauge.Height(), PixelFormat32bppARGB);
        gauge.DrawGauge(nullptr, &bitmap, true);
        TMemoryStream out;
        bitmap.Save(&out, png, &quality);
        bytes = out.Bytes().size();
    }
    state.counters["gauges/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["png bytes"] = double(bytes);
}
BENCHMARK(BM_GaugeDrawAndEncodePng)->Unit(benchmark::kMillisecond);

class TBenchForm : public TIWAppForm {
public:
    TBenchForm() { Gauge = CreateComponent<TQorSmoothGauge>("Gauge"); }
    TQorSmoothGauge* Gauge;
};

// The controller must be registered before the form is created and the gauge used. Only
// SaveImageToCache and the value change run in the loop, inside the session that InSession
// provides.
void BM_WebGaugeRefresh(benchmark::State& state) {
    test::TestApp app;
    SetGServerController(&app.Controller());
    TBenchForm* form = app.CreateForm<TBenchForm>();
    form->Gauge->SetComponentStyle(tsWindows7);
    double value = 0;
    for (auto _ : state) {
        app.InSession([&] {
            form->Gauge->Appearance().SetValue(value = value >= 100 ? 0 : value + 1.5);
            benchmark::DoNotOptimize(form->Gauge->SaveImageToCache());
        });
    }
    state.counters["gauges/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Cleared while app still exists, so the global pointer doesn't outlive the controller it
    // points to.
    SetGServerController(nullptr);
}
BENCHMARK(BM_WebGaugeRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
