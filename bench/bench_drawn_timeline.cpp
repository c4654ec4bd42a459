/*
 * Times the drawing of a time line, without and with PNG encoding. Both benchmarks build the same
 * control with SetUpTimeLine, then call Step before each picture and draw into a new bitmap, whose
 * creation is therefore timed too. The day counter belongs to the benchmark and is carried from
 * one Step to the next.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "controls/drawn/TimeLineObject.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Streams.h"

// The time line of the drawn controls' page (980 x 230, eight months in
// days, a section, two annotated indicators) drawn, then drawn and encoded
// to PNG, on one thread; each iteration moves an indicator so that every
// picture differs. Time lines per second is the figure to watch.
namespace {

using namespace qor;

void SetUpTimeLine(TIWAdvSmoothTimeLine& t) {
    t.SetWidth(980);
    t.SetHeight(230);
    TIWAdvSmoothTimeLineRange& r = t.Range();
    r.SetMinimumRange(EncodeDate(2008, 1, 1));
    r.SetMaximumRange(EncodeDate(2010, 12, 30));
    // The part set here, 1 May to 30 December 2009, lies well within the limits of 2008 to 2010
    // set above.
    r.SetRangeTo(EncodeDate(2009, 12, 30));
    r.SetRangeFrom(EncodeDate(2009, 5, 1));
    r.SetDivisionType(dtDay);
    r.SetDivisions(30);
    t.RangeAppearance().SetDivisionFormat("mmm/yyy");
    t.RangeAppearance().SetSubDivisionFormat("dd/mm");
    t.SetVerticalMargin(120);
    t.TimeLineBar().SetHeight(15);
    t.SetComponentStyle(tsWindows7);
    TIWAdvSmoothTimeLineBarSection& s = t.TimeLineSections().Add();
    s.SetStartTime(EncodeDate(2009, 7, 1));
    s.SetEndTime(EncodeDate(2009, 9, 1));
    s.SetCaption("Holiday");
    // Gives indicators on 15 June and 15 October. The June one comes first, at index 0, and is the
    // one Step moves.
    for (int m : {6, 10}) {
        TIWAdvSmoothTimeLineBarIndicator& i = t.TimeLineIndicators().Add();
        i.SetPosition(EncodeDate(2009, m, 15));
        i.SetAnnotation("Milestone " + std::to_string(m));
    }
}

// Needs the indicators from SetUpTimeLine. The day is raised before use, so the first picture has
// 11 May. The remainder keeps it within 0 to 199, thus between 10 May and 25 November, inside the
// range shown, and the positions repeat after 200 steps.
void Step(TIWAdvSmoothTimeLine& t, int& day) {
    day = (day + 1) % 200;
    t.TimeLineIndicators().Items(0).SetPosition(EncodeDate(2009, 5, 10) + day);
}

void BM_TimeLineDraw(benchmark::State& state) {
    TIWAdvSmoothTimeLine t;
    SetUpTimeLine(t);
    int day = 0;
    for (auto _ : state) {
        Step(t, day);
        TGPBitmap bitmap(t.Width(), t.Height(), PixelFormat32bppARGB);
        t.DrawTimeLine(nullptr, &bitmap, true);
        benchmark::ClobberMemory();
    }
    state.counters["time lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimeLineDraw)->Unit(benchmark::kMillisecond);

void BM_TimeLineDrawAndEncodePng(benchmark::State& state) {
    TIWAdvSmoothTimeLine t;
    SetUpTimeLine(t);
    const TQualityEncoderParameters quality(100);
    const TGUID png = FindEncoderClsid(itPNG);
    int day = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Step(t, day);
        TGPBitmap bitmap(t.Width(), t.Height(), PixelFormat32bppARGB);
        t.DrawTimeLine(nullptr, &bitmap, true);
        TMemoryStream out;
        bitmap.Save(&out, png, &quality);
        // Overwritten on each pass, so the counter reports the size of the last picture, not an
        // average.
        bytes = out.Bytes().size();
    }
    state.counters["time lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["png bytes"] = double(bytes);
}
BENCHMARK(BM_TimeLineDrawAndEncodePng)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
