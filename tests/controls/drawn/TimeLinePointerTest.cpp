// The time line under a pointer: dragging indicators, section edges and
// sections (with their changing and changed events in order), dragging and
// flicking the range, the wheel, the timer's ticks, hints and the section
// hint window, the size handles' fade, and an indicator's menu on a right
// click.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/drawn/TimeLineObject.h"
#include "platform/web/Menus.h"
#include "tests/platform/graphics/TestImages.h"

namespace qor {
namespace {

using TL = TIWAdvSmoothTimeLine;

// One day per pixel from x = 27 over 0 .. 445; the bar's middle is y = 17.
constexpr int kBarX = 27, kBarY = 17;
constexpr double kMs = 1.0 / double(MSecsPerDay);

int XOf(double day) { return kBarX + int(day); }

class TimeLinePointer : public ::testing::Test {
protected:
    void SetUp() override {
        t.Fill().SetBorderColor(clNone);
        TIWAdvSmoothTimeLineRange& r = t.Range();
        r.SetMinimumRange(-1000);
        r.SetMaximumRange(1445);
        r.SetRangeTo(445);
        r.SetRangeFrom(0);
        t.TickCount = [this] { return now; };
        t.OnIndicatorPositionChanging = [this](TPersistent&, TIWAdvSmoothTimeLineBarIndicator& i, TDateTime p) {
            Log("changing " + std::to_string(i.Index()) + " " + Day(p));
        };
        t.OnIndicatorPositionChanged = [this](TPersistent&, TIWAdvSmoothTimeLineBarIndicator& i, TDateTime p) {
            Log("changed " + std::to_string(i.Index()) + " " + Day(p));
        };
        t.OnSectionPositionChanging = [this](TPersistent&, TIWAdvSmoothTimeLineBarSection&, TDateTime a, TDateTime b) {
            Log("section changing " + Day(a) + "-" + Day(b));
        };
        t.OnSectionPositionChanged = [this](TPersistent&, TIWAdvSmoothTimeLineBarSection&, TDateTime a, TDateTime b) {
            Log("section changed " + Day(a) + "-" + Day(b));
        };
        t.OnIndicatorClick = [this](TPersistent&, TIWAdvSmoothTimeLineBarIndicator& i) {
            Log("click " + std::to_string(i.Index()));
        };
        t.OnSectionClick = [this](TPersistent&, TIWAdvSmoothTimeLineBarSection&) { Log("section click"); };
    }
    static std::string Day(TDateTime d) { return std::to_string(std::lround(d)); }
    void Log(const std::string& s) { events.push_back(s); }
    // A press, moves through the points, and the release at the last one
    // after ms milliseconds.
    void Drag(int x0, std::vector<int> xs, bool ctrl = false, int ms = 500) {
        t.MouseDown(TL::mbLeft, ctrl, x0, kBarY);
        for (int x : xs) t.MouseMove(ctrl, x, kBarY);
        now += ms;
        t.MouseUp(TL::mbLeft, ctrl, xs.empty() ? x0 : xs.back(), kBarY);
    }

    TIWAdvSmoothTimeLine t;
    std::vector<std::string> events;
    std::int64_t now = 1000;
};

TEST_F(TimeLinePointer, DraggingAnIndicatorReportsEachStepThenTheNewTime) {
    TIWAdvSmoothTimeLineBarIndicator& fixed = t.TimeLineIndicators().Add();
    fixed.SetPosition(100);
    fixed.SetFixed(true);
    TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
    ind.SetPosition(300);

    t.MouseDown(TL::mbLeft, false, XOf(300), kBarY);
    // Less than two pixels is no drag yet; the next move starts it quietly.
    t.MouseMove(false, XOf(301), kBarY);
    t.MouseMove(false, XOf(310), kBarY);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(ind.Position(), 300);
    t.MouseMove(false, XOf(320), kBarY);
    // While dragged the indicator reads and draws at the pointer.
    EXPECT_NEAR(ind.Position(), 320, 1e-6);
    EXPECT_EQ(t.DraggedIndicator(), 1);
    EXPECT_FLOAT_EQ(ind.GetIndicatorRect().X + ind.GetIndicatorRect().Width / 2, float(XOf(320)));
    t.MouseMove(false, XOf(330), kBarY);
    t.MouseUp(TL::mbLeft, false, XOf(330), kBarY);
    EXPECT_EQ(events, (std::vector<std::string>{"changing 1 320", "changing 1 330", "changed 1 330"}));
    EXPECT_NEAR(ind.Position(), 330, 1e-6);
    EXPECT_EQ(t.DraggedIndicator(), -1);

    // A fixed indicator does not follow: the press is a click.
    events.clear();
    Drag(XOf(100), {XOf(110), XOf(120)});
    EXPECT_EQ(events, (std::vector<std::string>{"click 0"}));
    EXPECT_EQ(fixed.Position(), 100);

    // Read-only: nothing moves and nothing is reported.
    events.clear();
    t.SetReadOnly(true);
    Drag(XOf(330), {XOf(340), XOf(350)});
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(ind.Position(), 330, 1e-6);
}

TEST_F(TimeLinePointer, DraggingASectionOrAnEdgeReportsEachStepThenTheNewTimes) {
    TIWAdvSmoothTimeLineBarSection& s = t.TimeLineSections().Add();
    s.SetStartTime(100);
    s.SetEndTime(200);
    struct Case {
        const char* what;
        int from;
        std::vector<int> moves;
        std::vector<std::string> events;
        double start, end;
    };
    // Each case starts from 100 .. 200.
    const std::vector<Case> cases{
        {"body",
         XOf(150),
         {XOf(160), XOf(170), XOf(180)},
         {"section changing 120-220", "section changing 130-230", "section changed 130-230"},
         130,
         230},
        {"start edge, every move counts",
         XOf(101),
         {XOf(111), XOf(91)},
         {"section changing 110-200", "section changing 90-200", "section changed 90-200"},
         90,
         200},
        {"end edge", XOf(199), {XOf(229)}, {"section changing 100-230", "section changed 100-230"}, 100, 230},
        {"body, a pixel: a click", XOf(150), {XOf(151)}, {"section click"}, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.SetStartTime(100);
        s.SetEndTime(200);
        events.clear();
        Drag(c.from, c.moves);
        EXPECT_EQ(events, c.events);
        EXPECT_NEAR(s.StartTime(), c.start, 1e-6);
        EXPECT_NEAR(s.EndTime(), c.end, 1e-6);
    }
    // A section of fixed position takes no drag: the press is a click.
    s.SetStartTime(100);
    s.SetEndTime(200);
    s.SetFixedPosition(true);
    events.clear();
    Drag(XOf(150), {XOf(170), XOf(190)});
    EXPECT_EQ(events, (std::vector<std::string>{"section click"}));
    EXPECT_EQ(s.StartTime(), 100);
}

TEST_F(TimeLinePointer, AnIndicatorDraggedPastTheBarScrollsTheRangeOnEveryTick) {
    TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
    ind.SetPosition(440);
    t.MouseDown(TL::mbLeft, false, XOf(440), kBarY);
    t.MouseMove(false, XOf(443), kBarY);
    t.MouseMove(false, XOf(455), kBarY);  // 10 pixels past the bar's end
    EXPECT_EQ(events.size(), 1u);
    for (int i = 1; i <= 3; ++i) {
        t.Tick();
        EXPECT_NEAR(t.Range().RangeFrom(), 10.0 * i, 1e-6);
        EXPECT_NEAR(t.Range().RangeTo(), 445 + 10.0 * i, 1e-6);
    }
    t.MouseUp(TL::mbLeft, false, XOf(455), kBarY);
    t.Tick();
    EXPECT_NEAR(t.Range().RangeFrom(), 30, 1e-6);
    // Dropped at the bar's end, which is the range's new end.
    EXPECT_NEAR(ind.Position(), 475, 1e-6);
}

TEST_F(TimeLinePointer, DraggingTheRangeScrollsItAndWithCtrlZoomsIt) {
    Drag(XOf(50), {XOf(53), XOf(63)});
    EXPECT_NEAR(t.Range().RangeFrom(), -13, 1e-6);
    EXPECT_NEAR(t.Range().RangeTo(), 432, 1e-6);
    EXPECT_FALSE(t.Animating());  // too slow to flick
    Drag(XOf(50), {XOf(53), XOf(63)}, true);
    EXPECT_NEAR(t.Range().RangeFrom(), -26, 1e-6);
    EXPECT_NEAR(t.Range().RangeTo(), 445, 1e-6);
    // Without scrolling a plain drag leaves the range.
    t.Range().SetAllowScrolling(false);
    Drag(XOf(50), {XOf(53), XOf(63)});
    EXPECT_NEAR(t.Range().RangeFrom(), -26, 1e-6);
}

TEST_F(TimeLinePointer, AQuickDragFlicksTheRangeForTheTicksOfItsSpeedAndStops) {
    // 50 pixels in 40 ms: 1.25 pixels per millisecond, ten times the
    // dragged 50 days further, each tick covering 1 / 1.25 of what is left.
    t.MouseDown(TL::mbLeft, false, XOf(150), kBarY);
    t.MouseMove(false, XOf(160), kBarY);
    t.MouseMove(false, XOf(200), kBarY);
    now += 40;
    t.MouseUp(TL::mbLeft, false, XOf(200), kBarY);
    EXPECT_NEAR(t.Range().RangeFrom(), -50, 1e-6);
    ASSERT_TRUE(t.Animating());
    const std::vector<double> starts{-450, -530, -546, -549, -550};
    for (double expected : starts) {
        t.Tick();
        EXPECT_NEAR(t.Range().RangeFrom(), expected, 1e-3);
        EXPECT_NEAR(t.Range().RangeTo() - t.Range().RangeFrom(), 445, 1e-3);
        EXPECT_TRUE(t.Animating());
    }
    t.Tick();
    EXPECT_FALSE(t.Animating());
    EXPECT_NEAR(t.Range().RangeFrom(), -550 - kMs, 1e-9);
    EXPECT_NEAR(t.Range().RangeTo(), -105 + kMs, 1e-9);
    t.Tick();
    EXPECT_NEAR(t.Range().RangeFrom(), -550 - kMs, 1e-9);

    // A press stops a flick.
    t.SetTimeLineRange(0, 445, -1000, 1445);
    Drag(XOf(150), {XOf(160), XOf(200)}, false, 10);
    ASSERT_TRUE(t.Animating());
    t.MouseDown(TL::mbLeft, false, XOf(100), kBarY);
    EXPECT_FALSE(t.Animating());
    t.MouseUp(TL::mbLeft, false, XOf(100), kBarY);

    struct Case {
        const char* what;
        int ms;
        std::vector<int> moves;
    };
    for (const Case& c : std::vector<Case>{{"slower than 200 ms", 250, {XOf(160), XOf(200)}},
                                           {"a pixel per millisecond, no more", 50, {XOf(160), XOf(200)}},
                                           {"towards the minimum", 10, {XOf(160), XOf(400)}}}) {
        SCOPED_TRACE(c.what);
        t.SetTimeLineRange(0, 445, -1000, 1445);
        t.MouseDown(TL::mbLeft, false, XOf(150), kBarY);
        for (int x : c.moves) t.MouseMove(false, x, kBarY);
        now += c.ms;
        t.MouseUp(TL::mbLeft, false, c.moves.back(), kBarY);
        EXPECT_FALSE(t.Animating());
    }
}

TEST_F(TimeLinePointer, TheWheelOnlyScrollsAndOnlyWhenScrollingIsAllowed) {
    // Unfocused, the wheel does nothing; a press focuses.
    t.MouseWheel(-TL::kWheelDelta, false, XOf(100), kBarY);
    EXPECT_EQ(t.Range().RangeFrom(), 0);
    t.DoMouseClick(TL::mbLeft, false, XOf(100), 60);
    ASSERT_TRUE(t.Focused());
    struct Case {
        const char* what;
        bool ctrl;
        bool scrolling;
        bool zooming;
        int delta;
        double from, to;  // the range after the turn, from 0 to 445
    };
    // Towards the user: later by the scroll step in pixels; Ctrl changes
    // nothing, and the range keeps its span.
    for (const Case& c : std::vector<Case>{{"towards the user", false, true, true, -TL::kWheelDelta, 5, 450},
                                           {"away from the user", false, true, true, TL::kWheelDelta, -5, 440},
                                           {"with Ctrl", true, true, true, TL::kWheelDelta, -5, 440},
                                           {"with Ctrl, no zooming", true, true, false, -TL::kWheelDelta, 5, 450},
                                           {"no scrolling", false, false, true, TL::kWheelDelta, 0, 445},
                                           {"with Ctrl, no scrolling", true, false, true, TL::kWheelDelta, 0, 445}}) {
        SCOPED_TRACE(c.what);
        t.SetTimeLineRange(0, 445, -1000, 1445);
        t.Range().SetAllowScrolling(c.scrolling);
        t.Range().SetAllowZooming(c.zooming);
        t.MouseWheel(c.delta, c.ctrl, XOf(100), kBarY);
        EXPECT_NEAR(t.Range().RangeFrom(), c.from, 1e-6);
        EXPECT_NEAR(t.Range().RangeTo(), c.to, 1e-6);
    }
}

TEST_F(TimeLinePointer, HintsCursorAndTheSectionHintWindowFollowThePointer) {
    TIWAdvSmoothTimeLineBarSection& s = t.TimeLineSections().Add();
    s.SetStartTime(100);
    s.SetEndTime(200);
    s.SetHint("Holiday");
    s.HintFill().SetColor(clYellow);
    TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
    ind.SetPosition(300);
    ind.SetHint("Now");
    t.OnIndicatorHint = [](TPersistent&, TIWAdvSmoothTimeLineBarIndicator&, std::string& h) { h += "!"; };

    std::string hint;
    EXPECT_TRUE(t.IndicatorHint(XOf(300), kBarY, hint));
    EXPECT_EQ(hint, "Now!");
    EXPECT_FALSE(t.IndicatorHint(XOf(350), kBarY, hint));
    t.MouseMove(false, XOf(300), kBarY);
    EXPECT_EQ(t.HoveredIndicator(), 0);

    EXPECT_EQ(t.Cursor(), tcDefault);
    t.MouseMove(false, XOf(101), kBarY);
    EXPECT_EQ(t.Cursor(), tcSizeWE);
    const TAdvSmoothSectionHint& w = t.SectionHintWindow();
    t.MouseMove(false, XOf(150), kBarY);
    EXPECT_EQ(t.Cursor(), tcDefault);
    ASSERT_TRUE(w.Visible());
    EXPECT_EQ(t.HoveredSection(), 0);
    EXPECT_EQ(w.Left(), XOf(150));
    EXPECT_EQ(w.Top(), kBarY + TL::kHintOffset);
    const TGPPoint size = t.SectionHintSize(s);
    EXPECT_EQ(w.Width(), size.X);
    EXPECT_GT(size.X, 5 + 1);
    // The window's picture: the hint fill behind the text.
    ASSERT_NE(w.MainBuffer(), nullptr);
    TMemoryStream png;
    const TQualityEncoderParameters quality(100);
    ASSERT_EQ(w.MainBuffer()->Save(&png, FindEncoderClsid(itPNG), &quality), Status::Ok);
    const testimg::TPixbuf pix = testimg::DecodeWithPixbuf(std::string(png.Bytes()), "hint.png");
    ASSERT_EQ(pix.Width, size.X);
    const std::uint8_t* corner = &pix.Rgba[(std::size_t(2) * std::size_t(pix.Width) + 2) * 4];
    EXPECT_GT(corner[3], 0);
    EXPECT_GT(corner[0], 200);  // yellowish
    EXPECT_GT(corner[1], 200);
    // Leaving the sections hides it; a fixed size is that size plus 6.
    t.MouseMove(false, XOf(250), kBarY);
    EXPECT_FALSE(w.Visible());
    s.SetHintAutoSize(false);
    t.MouseMove(false, XOf(150), kBarY);
    EXPECT_EQ(w.Width(), s.HintWidth() + 6);
    EXPECT_EQ(w.Height(), s.HintHeight() + 6);
    t.MouseLeave();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(t.HoveredSection(), -1);
}

TEST_F(TimeLinePointer, SizeHandlesFadeInOverASectionAndOutWhenThePointerLeavesIt) {
    TIWAdvSmoothTimeLineBarSection& s = t.TimeLineSections().Add();
    s.SetStartTime(100);
    s.SetEndTime(200);
    t.MouseMove(false, XOf(150), kBarY);
    EXPECT_EQ(s.SizeHandleOpacityTo(), 255);
    std::vector<int> up;
    while (s.SizeHandleAnimation() && up.size() < 50) {
        t.Tick();
        up.push_back(s.SizeHandleOpacity());
    }
    // A fifth of the way left per tick (at least 1), rounded, until within 1.
    EXPECT_EQ(up, (std::vector<int>{51,  92,  125, 151, 172, 189, 202, 213, 221, 228, 233, 237,
                                    241, 244, 246, 248, 249, 250, 251, 252, 253, 254, 255, 255}));
    t.MouseMove(false, XOf(350), kBarY);
    EXPECT_EQ(s.SizeHandleOpacityTo(), 0);
    for (int i = 0; i < 50 && s.SizeHandleAnimation(); ++i) t.Tick();
    EXPECT_EQ(s.SizeHandleOpacity(), 0);
    // A section of fixed size has no handles.
    s.SetFixedSize(true);
    t.MouseMove(false, XOf(150), kBarY);
    EXPECT_FALSE(s.SizeHandleAnimation());
}

// A right click on an indicator asks its menu for the screen point of the
// top centre of its shape, once, and reports no click; a left click is a
// click, menu or not.
TEST_F(TimeLinePointer, ARightClickOnAnIndicatorAsksItsMenuAtItsTopCentre) {
    TIWAdvSmoothTimeLineBarIndicator& ind = t.TimeLineIndicators().Add();
    ind.SetPosition(300);
    ind.SetAnnotation("note");
    TIWAdvSmoothTimeLineBarIndicator& plain = t.TimeLineIndicators().Add();
    plain.SetPosition(100);
    TPopupMenu menu;
    std::vector<std::string> asked;
    menu.OnPopup = [&](TPopupMenu& m) {
        asked.push_back(std::to_string(m.PopupX()) + "," + std::to_string(m.PopupY()));
    };
    ind.SetPopupMenu(&menu);
    // The holder's screen: the time line stands at (100, 200).
    t.ClientToScreen = [](int& X, int& Y) {
        X += 100;
        Y += 200;
    };
    const TGPRectF r = ind.GetIndicatorRect();
    const std::string top =
        std::to_string(std::lround(r.X + r.Width / 2) + 100) + "," + std::to_string(std::lround(r.Y) + 200);
    const TGPRectF box = t.AnnotationListTop().at(0).FRectangle;
    struct Case {
        const char* what;
        TL::TMouseButton button;
        int x, y;
        bool readOnly;
        std::vector<std::string> events, menus;
    };
    const std::vector<Case> cases = {
        {"left on the indicator", TL::mbLeft, XOf(300), kBarY, false, {"click 0"}, {}},
        {"right on the indicator", TL::mbRight, XOf(300), kBarY, false, {}, {top}},
        {"right on its annotation",
         TL::mbRight,
         int(box.X + box.Width / 2),
         int(box.Y + box.Height / 2),
         false,
         {},
         {top}},
        {"right on one without a menu", TL::mbRight, XOf(100), kBarY, false, {}, {}},
        {"left on one without a menu", TL::mbLeft, XOf(100), kBarY, false, {"click 1"}, {}},
        {"right on the bar", TL::mbRight, XOf(200), kBarY, false, {}, {}},
        {"right while read-only", TL::mbRight, XOf(300), kBarY, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        asked.clear();
        t.SetReadOnly(c.readOnly);
        t.DoMouseClick(c.button, false, c.x, c.y);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(asked, c.menus);
    }
    t.SetReadOnly(false);
    // The right button drags nothing: moved before its release, it still
    // asks the menu, at the indicator's place.
    asked.clear();
    t.MouseDown(TL::mbRight, false, XOf(300), kBarY);
    t.MouseMove(false, XOf(320), kBarY);
    t.MouseUp(TL::mbRight, false, XOf(320), kBarY);
    EXPECT_EQ(asked, std::vector<std::string>{top});
    EXPECT_EQ(ind.Position(), 300);
}

// A menu or an image list going away is forgotten wherever the time line
// refers to it; copies of indicators take no menu.
TEST_F(TimeLinePointer, ARemovedMenuIsForgottenAndCopiesTakeNone) {
    TPopupMenu menu, other;
    TIWAdvSmoothTimeLineBarIndicator& a = t.TimeLineIndicators().Add();
    TIWAdvSmoothTimeLineBarIndicator& b = t.TimeLineIndicators().Add();
    TIWAdvSmoothTimeLineBarIndicator& c = t.TimeLineIndicators().Add();
    a.SetPopupMenu(&menu);
    b.SetPopupMenu(&other);
    c.SetPopupMenu(&menu);
    t.DefaultIndicator().SetPopupMenu(&menu);
    TIWAdvSmoothTimeLineBarIndicator copy(nullptr);
    copy.Assign(a);
    EXPECT_EQ(copy.PopupMenu(), nullptr);
    EXPECT_EQ(t.TimeLineIndicators().Add().PopupMenu(), nullptr);
    t.Notification(&menu);
    EXPECT_EQ(a.PopupMenu(), nullptr);
    EXPECT_EQ(b.PopupMenu(), &other);
    EXPECT_EQ(c.PopupMenu(), nullptr);
    EXPECT_EQ(t.DefaultIndicator().PopupMenu(), nullptr);
    // Without its menu a right click asks nothing and reports nothing.
    int asked = 0;
    menu.OnPopup = [&](TPopupMenu&) { ++asked; };
    a.SetPosition(300);
    t.DoMouseClick(TL::mbRight, false, XOf(300), kBarY);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace qor
