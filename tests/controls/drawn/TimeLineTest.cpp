// The time line drawing object: its range rules and mapping, division values
// and text rows, the annotation layout with and without pictures of an image
// list, what a click reports, and what its picture shows (decoded by
// gdk-pixbuf) in every colour style.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/drawn/TimeLineObject.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWImageList.h"
#include "tests/platform/graphics/TestImages.h"

namespace qor {
namespace {

using testimg::DecodeWithPixbuf;
using testimg::TPixbuf;

constexpr TDateTime kSecond = 1.0 / SecsPerDay;

// A range the setters accept: bounds first, then the end, then the start.
void SetRange(TIWAdvSmoothTimeLineRange& r, TDateTime from, TDateTime to) {
    r.SetMinimumRange(from - 1000);
    r.SetMaximumRange(to + 1000);
    r.SetRangeTo(to);
    r.SetRangeFrom(from);
}

std::vector<std::string> Texts(const TIWAdvSmoothTimeLine& t, TTimeLineValueType tp) {
    std::vector<std::string> out;
    for (const TTimeLineValue& v : t.TimeLineValues())
        if (v.tp == tp) out.push_back(v.str);
    return out;
}

TEST(TimeLineRange, SettersClampToTheBoundsAndKeepTheStartBeforeTheEnd) {
    TIWAdvSmoothTimeLine t;
    TIWAdvSmoothTimeLineRange& r = t.Range();
    int changes = 0;
    t.OnChange = [&](TPersistent&) { ++changes; };
    // All zero: every value clamps to 0.
    r.SetRangeTo(100);
    r.SetRangeFrom(50);
    EXPECT_EQ(r.RangeTo(), 0);
    EXPECT_EQ(r.RangeFrom(), 0);
    SetRange(r, 100, 200);
    EXPECT_EQ(r.RangeFrom(), 100);
    EXPECT_EQ(r.RangeTo(), 200);
    // A start beyond the end is refused, yet still notified.
    changes = 0;
    r.SetRangeFrom(250);
    EXPECT_EQ(r.RangeFrom(), 100);
    EXPECT_EQ(changes, 1);
    // Values beyond the bounds are clamped to them.
    r.SetRangeTo(5000);
    EXPECT_EQ(r.RangeTo(), 1200);
    // Divisions: the current value or a negative one does nothing.
    changes = 0;
    r.SetDivisions(2);
    r.SetDivisions(-3);
    EXPECT_EQ(r.Divisions(), 2);
    EXPECT_EQ(changes, 0);
}

TEST(TimeLineRange, CoarsensUntilAStepIsAPixelWideAndStopsAtYears) {
    TIWAdvSmoothTimeLine t;  // 500 wide: the bar is 445 pixels
    SetRange(t.Range(), 0, 1000);
    t.Range().SetDivisions(1);
    t.Range().SetSubDivisions(1);
    t.Range().SetDivisionType(dtMinute);
    // 1000 days in one-day steps fit 445 pixels? No: months do.
    EXPECT_EQ(t.Range().DivisionType(), dtMonth);
    t.Range().SetDivisionType(dtSecond);
    t.Range().SetMaximumRange(1e6);
    t.Range().SetRangeTo(900000);
    EXPECT_EQ(t.Range().DivisionType(), dtYear);
}

TEST(TimeLineMapping, DatesToPixelsOfTheBarAndBack) {
    TIWAdvSmoothTimeLine t;
    SetRange(t.Range(), 0, 445);
    // No border, no shadow: inside (2,2)-(497,77); bar at 27, 445 wide.
    t.Fill().SetBorderColor(clNone);
    const TGPRectF bar = t.GetBarRect();
    EXPECT_EQ(bar.X, 27);
    EXPECT_EQ(bar.Y, 12);
    EXPECT_EQ(bar.Width, 445);
    EXPECT_EQ(bar.Height, 10);
    EXPECT_DOUBLE_EQ(t.DateTimeToX(100), 127);
    EXPECT_DOUBLE_EQ(t.DateTimeToX(-10), 17);  // not clamped
    EXPECT_DOUBLE_EQ(t.XToDateTime(127), 100);
    EXPECT_DOUBLE_EQ(t.XToDateTime(0), 0);  // clamped both ways
    EXPECT_DOUBLE_EQ(t.XToDateTime(900), 445);
    // A border and a shadow take their room from the inside rectangle.
    t.Fill().SetBorderColor(clBlack);
    t.Fill().SetBorderWidth(4);
    t.Fill().SetShadowOffset(3);
    EXPECT_EQ(t.GetBarRect().X, 29);
    EXPECT_EQ(t.GetBarRect().Width, 445 - 2 - 2 - 3);
    // No span: every time maps to 0.
    t.SetTimeLineRange(10, 10);
    EXPECT_EQ(t.DateTimeToX(10), 0);
}

TEST(TimeLineValues, FixedNumberModeSplitsTheValueAreaEvenly) {
    TIWAdvSmoothTimeLine t;
    const TDateTime from = EncodeDateTime(2009, 1, 1, 10, 0, 0, 0);
    SetRange(t.Range(), from, from + 10 * kSecond);
    t.RangeAppearance().SetDivisionFormat("ss");
    t.RangeAppearance().SetSubDivisionFormat("ss");
    EXPECT_EQ(Texts(t, vtDivision), (std::vector<std::string>{"00", "05", "10"}));
    EXPECT_EQ(Texts(t, vtSubDivision), (std::vector<std::string>{"01", "02", "03", "04", "06", "07", "08", "09"}));
    // Sorted by time, each text centred on its tenth of the value area.
    const std::vector<TTimeLineValue>& v = t.TimeLineValues();
    ASSERT_EQ(v.size(), 11u);
    const TGPRectF area = t.Geometry().ValueArea;
    for (std::size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].str, i < 10 ? "0" + std::to_string(i) : "10");
        EXPECT_NEAR(v[i].postext.X + v[i].recttext.Width / 2, area.X + area.Width * double(i) / 10, 0.01);
    }
    // One sub-division per division makes none; no divisions, nothing.
    t.Range().SetSubDivisions(1);
    EXPECT_TRUE(Texts(t, vtSubDivision).empty());
    t.Range().SetDivisions(0);
    EXPECT_TRUE(t.TimeLineValues().empty());
}

TEST(TimeLineValues, CalendarModeAlignsToTheCalendarAndNamesMonthsFromTheSettings) {
    TIWAdvSmoothTimeLine t;
    t.SetWidth(980);
    SetRange(t.Range(), EncodeDate(2009, 5, 1), EncodeDate(2009, 12, 30));
    t.Range().SetDivisionType(dtDay);
    t.Range().SetDivisions(30);
    t.RangeAppearance().SetDivisionFormat("mmm/yyy");
    t.RangeAppearance().SetSubDivisionFormat("dd/mm");
    const std::vector<std::string> divisions = Texts(t, vtDivision);
    ASSERT_FALSE(divisions.empty());
    // 1 May less (day number mod 30) plus 30: 27 May.
    EXPECT_EQ(t.GetDivisionValue(dtDay, 30, 0), EncodeDate(2009, 5, 27));
    EXPECT_EQ(divisions.front(), "May/2009");
    EXPECT_EQ(divisions.back(), "Dec/2009");
    // Sub-divisions that fall on a division get no text of their own.
    for (const std::string& s : Texts(t, vtSubDivision)) EXPECT_NE(s, "27/05");
    // Texts too many for one row are staggered.
    EXPECT_GT(t.TotalIndent(), 0);

    // Minutes: 10:37:20 in steps of 15 starts at 10:15, the first shown
    // value is 10:45.
    TIWAdvSmoothTimeLine m;
    const TDateTime from = EncodeDateTime(2009, 3, 3, 10, 37, 20, 0);
    SetRange(m.Range(), from, from + 1.0 / 24);
    m.Range().SetDivisionType(dtMinute);
    m.Range().SetDivisions(15);
    m.Range().SetSubDivisions(0);
    m.RangeAppearance().SetDivisionFormat("hh:nn");
    EXPECT_EQ(m.GetDivisionValue(dtMinute, 15, 0), EncodeDateTime(2009, 3, 3, 10, 15, 0, 0));
    EXPECT_EQ(Texts(m, vtDivision), (std::vector<std::string>{"10:45", "11:00", "11:15", "11:30"}));

    // The text events change the texts; the division event never sees a
    // sub-division.
    int divisionCalls = 0;
    m.OnDivisionText = [&](TPersistent&, TDateTime, std::string& s) {
        ++divisionCalls;
        s = "[" + s + "]";
    };
    m.OnSubDivisionText = [](TPersistent&, TDateTime, std::string& s) { s = "sub"; };
    m.Range().SetSubDivisions(5);
    EXPECT_EQ(Texts(m, vtDivision).front(), "[10:45]");
    EXPECT_EQ(divisionCalls, 4);
    for (const std::string& s : Texts(m, vtSubDivision)) EXPECT_EQ(s, "sub");
}

TEST(TimeLineAnnotations, BoxesSitBesideTheirIndicatorAndMoveUpWhenTheyMeet) {
    TIWAdvSmoothTimeLine t;
    t.SetHeight(200);
    t.SetVerticalMargin(120);
    SetRange(t.Range(), 0, 100);
    TIWAdvSmoothTimeLineBarIndicator& early = t.TimeLineIndicators().Add();
    early.SetPosition(20);
    early.SetAnnotation("early");
    TIWAdvSmoothTimeLineBarIndicator& late = t.TimeLineIndicators().Add();
    late.SetPosition(21);
    late.SetAnnotation("late");
    TIWAdvSmoothTimeLineBarIndicator& right = t.TimeLineIndicators().Add();
    right.SetPosition(80);
    right.SetAnnotation("right");
    TIWAdvSmoothTimeLineBarIndicator& outside = t.TimeLineIndicators().Add();
    outside.SetPosition(300);
    outside.SetAnnotation("outside");
    TIWAdvSmoothTimeLineBarIndicator& below = t.TimeLineIndicators().Add();
    below.SetPosition(50);
    below.SetAnnotation("below");
    below.SetAnnotationPosition(apAtBottom);

    const auto& top = t.AnnotationListTop();
    ASSERT_EQ(top.size(), 4u);
    // Latest first.
    EXPECT_EQ(top[0].FIndicator, &outside);
    EXPECT_EQ(top[1].FIndicator, &right);
    EXPECT_EQ(top[2].FIndicator, &late);
    EXPECT_EQ(top[3].FIndicator, &early);
    EXPECT_EQ(top[0].FRectangle.Width, -1);
    // Right of the middle the box lies left of its indicator, else right.
    const TGPRectF r = right.GetIndicatorRect();
    EXPECT_NEAR(top[1].FRectangle.X + top[1].FRectangle.Width, r.X + r.Width / 2 - 5, 0.01);
    const TGPRectF l = late.GetIndicatorRect();
    EXPECT_NEAR(top[2].FRectangle.X, l.X + l.Width / 2 + 5, 0.01);
    // The later keeps the default place; the earlier moves up in 15s.
    EXPECT_NEAR(top[2].FRectangle.Y, l.Y - 15 - top[2].FRectangle.Height, 0.01);
    const float lift = top[2].FRectangle.Y - top[3].FRectangle.Y;
    EXPECT_GT(lift, 0);
    EXPECT_NEAR(std::fmod(lift, 15.0f), 0, 0.01);
    // Below the bar, under the text rows.
    ASSERT_EQ(t.AnnotationListBottom().size(), 1u);
    const TGPRectF b = below.GetIndicatorRect();
    EXPECT_NEAR(t.AnnotationListBottom()[0].FRectangle.Y,
                b.Y + b.Height + 15 + (t.TotalIndent() + 1) * t.RangeAppearance().IndentSpacing(), 0.01);
    // An indicator that goes leaves the lists.
    t.TimeLineIndicators().Delete(0);
    EXPECT_EQ(t.AnnotationListTop().size(), 3u);
}

// An image list entry: its left half one colour, its right half another,
// both opaque.
TRasterImage TwoColourEntry(int width, int height, TColor left, TColor right) {
    TRasterImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = ColorToRGB(x < width / 2 ? left : right);
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = std::uint8_t(c & 0xFF);
            p[1] = std::uint8_t((c >> 8) & 0xFF);
            p[2] = std::uint8_t((c >> 16) & 0xFF);
            p[3] = 255;
        }
    return image;
}

// The box of an indicator's annotation; none when it is not listed.
const TIWAdvSmoothTimeLineAnnotationItem* ItemOf(const TIWAdvSmoothTimeLine& t,
                                                 const TIWAdvSmoothTimeLineBarIndicator& ind) {
    for (const auto* list : {&t.AnnotationListTop(), &t.AnnotationListBottom()})
        for (const TIWAdvSmoothTimeLineAnnotationItem& a : *list)
            if (a.FIndicator == &ind) return &a;
    return nullptr;
}

TEST(TimeLineAnnotations, AnImageWidensTheBoxAndAnnotatesAnIndicatorWithoutText) {
    TIWAdvSmoothTimeLine t;
    t.SetHeight(200);
    t.SetVerticalMargin(120);
    SetRange(t.Range(), 0, 100);
    TImageList images(20, 40);
    images.Add(TwoColourEntry(20, 40, clLime, clRed));
    struct Case {
        const char* what;
        TDateTime at;
        const char* text;
        int image;
        bool listed;
        // Size beyond the text's box (text + 10, + 5) with the list set.
        float extraWidth, height;
    };
    // The text's own height plus 5 stays below the image's height plus 5.
    constexpr float kImageH = 45;
    const std::vector<Case> cases = {
        {"text only", 5, "note", -1, true, 0, 0},
        {"image only", 25, "", 0, true, 20 + 10, kImageH},
        {"text and image", 45, "note", 0, true, 20 + 5, kImageH},
        {"an entry past the list", 65, "note", 1, true, 0, 0},
        {"text and image, left of the indicator", 85, "note", 0, true, 20 + 5, kImageH},
        {"neither text nor image", 95, "", -1, false, 0, 0},
    };
    std::vector<TIWAdvSmoothTimeLineBarIndicator*> inds;
    for (const Case& c : cases) {
        TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
        ind.SetPosition(c.at);
        ind.SetAnnotation(c.text);
        ind.SetAnnotationImageIndex(c.image);
        inds.push_back(&ind);
    }
    const TGPRectF textOnly = ItemOf(t, *inds[0])->FRectangle;
    ASSERT_GT(textOnly.Width, 10);
    ASSERT_LT(textOnly.Height, kImageH);
    int changes = 0;
    t.OnChange = [&](TPersistent&) { ++changes; };

    // Without a list an indicator with an image index is listed all the
    // same, with an empty box; with one, the boxes grow by the picture.
    for (TImageList* list : {static_cast<TImageList*>(nullptr), &images}) {
        t.SetImageList(list);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.what) + (list ? " with the list" : " without a list"));
            const TIWAdvSmoothTimeLineAnnotationItem* item = ItemOf(t, *inds[i]);
            ASSERT_EQ(item != nullptr, c.listed);
            if (!item) continue;
            const TGPRectF& box = item->FRectangle;
            const bool text = *c.text != 0;
            const float w = (text ? textOnly.Width : 0) + (list ? c.extraWidth : 0);
            const float h = list && c.height > 0 ? c.height : text ? textOnly.Height : 0;
            EXPECT_NEAR(box.Width, w, 0.01);
            EXPECT_NEAR(box.Height, h, 0.01);
            // The box keeps its side of the indicator, 5 pixels off its centre.
            const TGPRectF r = inds[i]->GetIndicatorRect();
            const float centre = r.X + r.Width / 2;
            if (c.at < 50)
                EXPECT_NEAR(box.X, centre + 5, 0.01);
            else
                EXPECT_NEAR(box.X + box.Width, centre - 5, 0.01);
        }
    }
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(t.ImageList(), &images);

    // The list going away is forgotten, and the boxes shrink back.
    TImageList other;
    t.Notification(&other);
    EXPECT_EQ(t.ImageList(), &images);
    t.Notification(&images);
    EXPECT_EQ(t.ImageList(), nullptr);
    EXPECT_EQ(changes, 3);
    EXPECT_NEAR(ItemOf(t, *inds[2])->FRectangle.Width, textOnly.Width, 0.01);
    EXPECT_EQ(ItemOf(t, *inds[1])->FRectangle.Width, 0);
    // Copying a time line copies no image list.
    t.SetImageList(&images);
    TIWAdvSmoothTimeLine copy;
    copy.Assign(t);
    EXPECT_EQ(copy.ImageList(), nullptr);
}

// What one click reported.
struct TReport {
    std::vector<std::string> Events;
    TDateTime Time = -1;
};

TEST(TimeLineClicks, AClickReportsTheItemUnderItThenTheTime) {
    TIWAdvSmoothTimeLine t;
    t.Fill().SetBorderColor(clNone);
    SetRange(t.Range(), 0, 445);  // one day per pixel from x = 27
    TIWAdvSmoothTimeLineBarSection& s = t.TimeLineSections().Add();
    s.SetStartTime(100);
    s.SetEndTime(200);
    s.SetCaption("s");
    TIWAdvSmoothTimeLineBarIndicator& onSection = t.TimeLineIndicators().Add();
    onSection.SetPosition(150);
    TIWAdvSmoothTimeLineBarIndicator& free = t.TimeLineIndicators().Add();
    free.SetPosition(300);
    free.SetAnnotation("note");
    TReport rep;
    t.OnSectionClick = [&](TPersistent&, TIWAdvSmoothTimeLineBarSection& x) {
        rep.Events.push_back("section " + x.Caption());
    };
    t.OnIndicatorClick = [&](TPersistent&, TIWAdvSmoothTimeLineBarIndicator& x) {
        rep.Events.push_back("indicator " + std::to_string(x.Index()));
    };
    t.OnSectionPositionChanged = [&](TPersistent&, TIWAdvSmoothTimeLineBarSection&, TDateTime a, TDateTime b) {
        rep.Events.push_back("moved " + std::to_string(int(a)) + "-" + std::to_string(int(b)));
    };
    t.OnTimeLineClick = [&](TPersistent&, TDateTime p) { rep.Time = p; };
    const TGPRectF box = t.AnnotationListTop().at(0).FRectangle;
    struct Case {
        const char* what;
        int x, y;
        std::vector<std::string> events;
        TDateTime time;
    };
    const std::vector<Case> cases{
        {"section body", 27 + 150, 17, {"section s"}, 150},  // the indicator on it loses
        {"free indicator", 27 + 300, 17, {"indicator 1"}, 300},
        {"annotation box", int(box.X + box.Width / 2), int(box.Y + box.Height / 2), {"indicator 1"}, -2},
        // An edge takes its own time again: no click, a position report.
        {"start edge", 27 + 101, 17, {"moved 100-200"}, 101},
        {"empty bar", 27 + 50, 17, {}, 50},
        {"left of the bar", 3, 17, {}, 0},
        {"far right", 499, 70, {}, 445},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rep = {};
        t.DoMouseClick(TIWAdvSmoothTimeLine::mbLeft, false, c.x, c.y);
        EXPECT_EQ(rep.Events, c.events);
        if (c.time != -2) {
            EXPECT_DOUBLE_EQ(rep.Time, c.time);
        }
    }
    // Read-only: only the time.
    t.SetReadOnly(true);
    rep = {};
    t.DoMouseClick(TIWAdvSmoothTimeLine::mbLeft, false, 27 + 300, 17);
    EXPECT_TRUE(rep.Events.empty());
    EXPECT_DOUBLE_EQ(rep.Time, 300);
}

// ---- Pictures -------------------------------------------------------------------------------

struct TRgb {
    int R, G, B;
};

TPixbuf Picture(TIWAdvSmoothTimeLine& t) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qor-timeline-" + std::to_string(getpid()) + ".png")).string();
    EXPECT_EQ(t.SaveToImage(path, 1, 1, itPNG, 100), Status::Ok);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::remove(path);
    return DecodeWithPixbuf(s.str(), "timeline.png");
}

TRgb At(const TPixbuf& p, int x, int y) {
    const std::uint8_t* q = &p.Rgba[(std::size_t(y) * std::size_t(p.Width) + std::size_t(x)) * 4];
    return {q[0], q[1], q[2]};
}

TRgb Rgb(TColor c) {
    const TColor v = ColorToRGB(c);
    return {int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)};
}

void ExpectNear(const TRgb& got, const TRgb& want, int tolerance, const std::string& what) {
    EXPECT_LE(std::abs(got.R - want.R), tolerance) << what;
    EXPECT_LE(std::abs(got.G - want.G), tolerance) << what;
    EXPECT_LE(std::abs(got.B - want.B), tolerance) << what;
}

void Solid(TIWGDIPFILL& f, TColor c) {
    f.SetGradientType(gtSolid);
    f.SetColor(c);
    f.SetColorTo(c);
    f.SetBorderColor(clNone);
}

TEST(TimeLinePicture, DatesBecomePositionsOfSectionsIndicatorsAndTicks) {
    TIWAdvSmoothTimeLine t;
    t.SetHeight(120);
    Solid(t.Fill(), clWhite);
    Solid(t.TimeLineBar().Fill(), clBlue);
    Solid(t.DefaultSectionFill(), clRed);
    SetRange(t.Range(), EncodeDate(2009, 1, 1), EncodeDate(2010, 1, 1));
    TIWAdvSmoothTimeLineBarSection& s = t.TimeLineSections().Add();
    s.SetStartTime(EncodeDate(2009, 4, 1));
    s.SetEndTime(EncodeDate(2009, 7, 1));
    TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
    ind.SetShape(isSquare);
    ind.SetGradientType(gtSolid);
    ind.SetColor(clLime);
    ind.SetBorderColor(clNone);
    ind.SetShowTickMark(false);
    ind.SetPosition(EncodeDate(2009, 10, 1));
    TIWAdvSmoothTimeLineBarIndicator& gone = t.TimeLineIndicators().Add();
    gone.AssignVisuals(ind);
    gone.SetPosition(EncodeDate(2011, 1, 1));

    const TPixbuf p = Picture(t);
    ASSERT_EQ(p.Width, 500);
    ASSERT_EQ(p.Height, 120);
    auto x = [&](int y, int m, int d) { return int(std::lround(t.DateTimeToX(EncodeDate(y, m, d)))); };
    const TRgb white{255, 255, 255}, blue{0, 0, 255}, red{255, 0, 0}, lime{0, 255, 0};
    struct Probe {
        std::string what;
        int x, y;
        TRgb want;
    };
    for (const Probe& pr : std::vector<Probe>{
             {"background above the bar", 40, 5, white},
             {"bar before the section", x(2009, 3, 15), 17, blue},
             {"section", x(2009, 5, 15), 17, red},
             {"bar after the section", x(2009, 7, 20), 17, blue},
             {"indicator", x(2009, 10, 1), 17, lime},
             {"no shape for an indicator outside the range", 466, 17, blue},
             {"no tick between ticks", 95, 28, white},
         })
        ExpectNear(At(p, pr.x, pr.y), pr.want, 8, pr.what);
    // Division ticks at both ends and in the middle, under the bar.
    for (const int tx : {27, 249, 472}) EXPECT_LT(At(p, tx, 28).R, 100) << tx;
}

// The picture of an annotation stands in its box on the side away from the
// indicator, vertically centred, with the text beside it: each window of
// the drawn time line holds the entry's pixels.
TEST(TimeLinePicture, AnnotationImagesStandInTheirBoxesAwayFromTheIndicator) {
    TIWAdvSmoothTimeLine t;
    t.SetHeight(120);
    t.SetVerticalMargin(70);
    Solid(t.Fill(), clWhite);
    Solid(t.TimeLineBar().Fill(), clBlue);
    SetRange(t.Range(), 0, 445);  // one day per pixel from x = 27
    constexpr int kSide = 12;
    TImageList images(kSide, kSide);
    images.Add(TwoColourEntry(kSide, kSide, clLime, clRed));
    t.SetImageList(&images);
    struct Case {
        const char* what;
        TDateTime at;
        const char* text;
        bool imageOnLeft;  // of its box
    };
    const std::vector<Case> cases = {
        {"image only, right of its indicator", 60, "", true},
        {"text and image, right of its indicator", 160, "text", true},
        {"text and image, left of its indicator", 360, "text", false},
    };
    std::vector<TIWAdvSmoothTimeLineBarIndicator*> inds;
    for (const Case& c : cases) {
        TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
        ind.SetPosition(c.at);
        ind.SetAnnotation(c.text);
        ind.SetAnnotationImageIndex(0);
        // No fill and no gloss over the picture.
        ind.SetAnnotationColor(clNone);
        inds.push_back(&ind);
    }
    const TPixbuf p = Picture(t);
    ASSERT_EQ(p.Width, 500);
    const TRgb lime{0, 255, 0}, red{255, 0, 0};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const TGPRectF box = ItemOf(t, *inds[i])->FRectangle;
        const int x = int(c.imageOnLeft ? box.X + 5 : box.X + box.Width - 5 - kSide);
        const int y = int(std::nearbyint(box.Y + (box.Height - kSide) / 2));
        ASSERT_EQ(float(x), c.imageOnLeft ? box.X + 5 : box.X + box.Width - 5 - kSide);
        int wrong = 0;
        for (int dy = 0; dy < kSide; ++dy)
            for (int dx = 0; dx < kSide; ++dx) {
                const TRgb want = dx < kSide / 2 ? lime : red, got = At(p, x + dx, y + dy);
                if (std::abs(got.R - want.R) > 8 || std::abs(got.G - want.G) > 8 || std::abs(got.B - want.B) > 8)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // Outside the window the page shows again.
        ExpectNear(At(p, x - 1, y + kSide / 2), {255, 255, 255}, 8, "left of the image");
        ExpectNear(At(p, x + kSide, y + kSide / 2), {255, 255, 255}, 8, "right of the image");
        // The text's ink lies beside the picture, within the box.
        if (*c.text) {
            const int from = c.imageOnLeft ? x + kSide : int(box.X);
            const int to = c.imageOnLeft ? int(box.X + box.Width) : x;
            int ink = 0;
            for (int yy = int(box.Y); yy < int(box.Y + box.Height); ++yy)
                for (int xx = from; xx < to; ++xx) {
                    const TRgb q = At(p, xx, yy);
                    if (q.R + q.G + q.B < 600) ++ink;
                }
            EXPECT_GT(ink, 10);
        }
    }
}

TEST(TimeLinePicture, EveryColourStyleColoursBackgroundBarAndSections) {
    struct Case {
        TQVOStyle style;
        TColor fill, bar, section;
    };
    const std::vector<Case> cases{
        {tsOffice2003Blue, 0xFFD2AF, 0xFFFFFF, 0xAAD9FF},
        {tsOffice2003Silver, 0xE6D8D8, 0xBDA4A5, 0xAAD9FF},
        {tsOffice2003Olive, 0xB9EAE1, 0x82C0AF, 0xAAD9FF},
        {tsOffice2003Classic, 0xF2F2F2, 0x808080, 0xB59285},
        {tsOffice2007Luna, 0xF3E5DA, 0xFFEFE3, 0xAAD9FF},
        {tsOffice2007Obsidian, 0x5C534C, 0xF2F1F0, 0xAAD9FF},
        {tsWindowsXP, 0xB6B6B6, clBtnFace, clInactiveCaption},
        {tsWhidbey, 0xF5F9FA, 0xEBEEEF, 0xAAD9FF},
        {tsOffice2007Silver, 0xF8F4F1, 0xF8F7F6, 0xAAD9FF},
        {tsWindowsVista, 0xFFFDF9, 0xFEF9F0, 0xFCEBDC},
        {tsWindows7, 0xFCEBDC, 0xFEF9F0, 0xFCEBDC},
        {tsTerminal, clBtnFace, 0xC0C0C0, clHighlight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        TIWAdvSmoothTimeLine t;
        // A tall bar: its top rows are close to the gradient's start colour.
        t.SetHeight(200);
        t.TimeLineBar().SetHeight(80);
        SetRange(t.Range(), 0, 100);
        TIWAdvSmoothTimeLineBarSection& s = t.TimeLineSections().Add();
        s.SetStartTime(50);
        s.SetEndTime(90);
        TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
        ind.SetPosition(10);
        t.SetComponentStyle(c.style);
        // Step 4: the existing items took the style too.
        EXPECT_EQ(s.Fill().Color(), t.DefaultSectionFill().Color());
        EXPECT_EQ(ind.Color(), t.DefaultSectionFill().Color());
        EXPECT_EQ(ind.Opacity(), 200);
        EXPECT_EQ(t.Fill().BorderColor(), clSilver);
        const TPixbuf p = Picture(t);
        // Top rows of each gradient are its start colour.
        ExpectNear(At(p, 250, 3), Rgb(c.fill), 10, "background");
        ExpectNear(At(p, 40, 15), Rgb(c.bar), 16, "bar");
        ExpectNear(At(p, int(t.DateTimeToX(70)), 15), Rgb(c.section), 16, "section");
        const TColor text = c.style == tsOffice2007Obsidian ? clWhite : clBlack;
        EXPECT_EQ(t.RangeAppearance().DivisionFont().Color(), text);
        EXPECT_EQ(t.RangeAppearance().SubDivisionTickMarkColor(), text);
    }
    // Custom sets only the shared values.
    TIWAdvSmoothTimeLine t;
    const TColor before = t.TimeLineBar().Fill().Color();
    t.SetComponentStyle(tsCustom);
    EXPECT_EQ(t.TimeLineBar().Fill().Color(), before);
    EXPECT_EQ(t.DefaultHintFill().Opacity(), 225);
    EXPECT_EQ(t.RangeAppearance().DivisionFont().Color(), clBlack);
}

TEST(TimeLinePicture, DefaultsShowBackgroundAndBarOnlyAtTheObjectsOwnSize) {
    TIWAdvSmoothTimeLine t;  // range all zero
    const TPixbuf p = Picture(t);
    EXPECT_EQ(p.Width, 500);
    EXPECT_EQ(p.Height, 80);
    EXPECT_TRUE(t.TimeLineValues().empty());
}

}  // namespace
}  // namespace qor
