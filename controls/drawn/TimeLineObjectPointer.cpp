// The time line under a pointer: what a press, a drag, the wheel and the
// timer do to its sections, indicators and range, its hints, and the
// section hint window. The served page only ever sends whole clicks
// (DoMouseClick); the rest is driven by whoever holds the pointer.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/drawn/TimeLineObject.h"
#include "platform/web/Menus.h"

namespace qor {

namespace {

constexpr double kFlickMargin = 1.0 / double(MSecsPerDay);
// The size handles' gloss: white from this alpha at the top to the lower
// one at the bottom, never above the handle's own opacity.
constexpr std::uint8_t kGlossTop = 150, kGlossBottom = 10;
// The handles fade by a fifth of the remaining way per tick.
constexpr float kHandleFadeSteps = 5;
// Bounds the decimal scaling of a flick step.
constexpr int kMaxScaleSteps = 12;
// The hint text is measured in a layout of this size.
constexpr float kHintLayout = 10000;
constexpr int kHintPadding = 5;

bool InRect(const TGPRectF& r, double x, double y) {
    return x >= r.X && x <= r.X + r.Width && y >= r.Y && y <= r.Y + r.Height;
}

}  // namespace

// Moves S one step towards E and returns true while the animation goes on; a value strictly within
// M of E becomes E exactly and gives false. D is raised to at least 1 and the result rounded, so
// slow animations still arrive in whole units: from 98 to 100 with D 0.4 and M 1 the calls give
// 99, 100, then false.
bool AnimateCoordinateStep(float& S, float E, float D, float M) {
    if (E - M < S && S < E + M) {
        S = E;
        return false;
    }
    D = std::max(D, 1.0f);
    S = S < E ? std::round(S + D) : std::round(S - D);
    return true;
}

// ---- Section hint window ---------------------------------------------------------------------

void TAdvSmoothSectionHint::SetBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
}

void TAdvSmoothSectionHint::Init() {
    FMainBuffer.reset();
    Draw();
}

void TAdvSmoothSectionHint::Draw() {
    FMainBuffer.reset();
    // An empty size leaves the buffer null, so a reader of FMainBuffer must allow for that.
    if (FWidth <= 0 || FHeight <= 0) return;
    FMainBuffer = std::make_unique<TGPBitmap>(FWidth, FHeight, PixelFormat32bppARGB);
    TGPGraphics g(FMainBuffer.get());
    FTimeLine.DrawSectionHint(g);
}

// ---- State -----------------------------------------------------------------------------------

int TIWAdvSmoothTimeLine::DraggedIndicator() const {
    if (!FMouseDownOnIndicator || !FMouseMovedOnIndicator) return -1;
    // MouseDown can leave FSelectedIndicator equal to Count() when its search for a movable
    // indicator runs out, so the upper bound matters here.
    if (FSelectedIndicator < 0 || FSelectedIndicator >= FIndicators->Count()) return -1;
    return FIndicators->Items(FSelectedIndicator).Fixed() ? -1 : FSelectedIndicator;
}

// Tells which edges follow the pointer; -1 with both flags false means no drag. A size handle
// counts as dragged from the press itself, a whole section once the pointer has passed the drag
// threshold.
int TIWAdvSmoothTimeLine::DraggedSection(bool& Start, bool& End) const {
    Start = End = false;
    if (FSelectedSection < 0 || FSelectedSection >= FSections->Count()) return -1;
    if (FMouseDownOnStartSection || FMouseDownOnEndSection) {
        Start = FMouseDownOnStartSection;
        End = FMouseDownOnEndSection;
        return FSelectedSection;
    }
    if (FMouseDownOnSection && FMouseMovedOnSection) {
        Start = End = true;
        return FSelectedSection;
    }
    return -1;
}

// Converts pixels to time: 10 days over a 500 pixel bar give 0.02 days per pixel. A bar without
// width gives 0, so drags then shift nothing.
double TIWAdvSmoothTimeLine::DaysPerPixel() const {
    const double width = GetBarRect().Width;
    return width > 0 ? (FRange->RangeTo() - FRange->RangeFrom()) / width : 0;
}

// d is in days and positive when the pointer goes right, which takes the range to earlier times.
// An end standing exactly on its limit may move away from it but not past it: with start and
// minimum both 10, d = 2 fails because 8 > 10 is false, while d = -2 passes with 12. An end short
// of its limit is not checked.
bool TIWAdvSmoothTimeLine::AllowMove(double d) const {
    if (FRange->AllowPartialZooming()) return true;
    bool allowed = true;
    if (FRange->RangeFrom() == FRange->MinimumRange()) allowed = FRange->RangeFrom() - d > FRange->MinimumRange();
    if (FRange->RangeTo() == FRange->MaximumRange()) allowed = FRange->RangeTo() - d < FRange->MaximumRange();
    return allowed;
}

void TIWAdvSmoothTimeLine::ShiftRange(double fromDelta, double toDelta) {
    BeginUpdate();
    // The start must stay before the end at every step: the end moves first
    // when it grows, the start first otherwise.
    if (toDelta > 0) {
        // From 10..20 with 15 added to both, the end goes to 35 before the start goes to 25; the
        // other order would put the start past the old end.
        FRange->SetRangeTo(FRange->RangeTo() + toDelta);
        FRange->SetRangeFrom(FRange->RangeFrom() + fromDelta);
    } else {
        FRange->SetRangeFrom(FRange->RangeFrom() + fromDelta);
        FRange->SetRangeTo(FRange->RangeTo() + toDelta);
    }
    EndUpdate();
}

// Also drops a press on the bare time line, so a new press halts a running flick where it is and
// sets its flags afresh.
void TIWAdvSmoothTimeLine::StopAnimation() {
    FDoAnimateRange = FAnimateRangeFrom = FAnimateRangeTo = false;
    FMouseDownOnTimeLine = FMouseMovedOnTimeLine = false;
}

// ---- Clicks and the pointer -----------------------------------------------------------------

void TIWAdvSmoothTimeLine::DoMouseClick(TMouseButton Button, bool Ctrl, int X, int Y) {
    MouseDown(Button, Ctrl, X, Y);
    MouseUp(Button, Ctrl, X, Y);
    // Comes last and whatever was hit, so a click on a section raises OnSectionClick first and
    // then this event. It is raised for a read-only control too.
    if (OnTimeLineClick) OnTimeLineClick(*this, XToDateTime(X));
}

void TIWAdvSmoothTimeLine::MouseDown(TMouseButton Button, bool Ctrl, int X, int Y) {
    if (FReadOnly) return;
    if (FTabStop) FFocused = true;
    StopAnimation();
    FButtonDown = true;
    FAllowAnimation = !Ctrl;
    FMbRight = Button == mbRight;
    // FCx and FCy keep the press point for the threshold and the section drags. FMx advances with
    // each range drag to give increments, and FPx and FPy follow an indicator drag.
    FCx = FMx = FPx = X;
    FCy = FMy = FPy = Y;
    FStartTime = TickCount ? TickCount() : 0;
    const int start = StartHandleAtXY(X, Y), end = EndHandleAtXY(X, Y), area = SizeAreaAtXY(X, Y);
    // The tests run from size handles through sections and indicators to the bare time line, and
    // the first hit returns, so one press starts one kind of drag. A handle counts only if a size
    // area is hit too, and that area's section is the one selected.
    if ((start >= 0 || end >= 0) && area >= 0) {
        FMouseDownOnStartSection = start >= 0;
        FMouseDownOnEndSection = end >= 0;
        FSelectedSection = area;
        const TIWAdvSmoothTimeLineBarSection& s = FSections->Items(area);
        // Both edges are seeded because MouseUp converts the dragged one back to a time even if
        // the pointer did not move.
        FSecStartX = DateTimeToX(s.StartTime());
        FSecEndX = DateTimeToX(s.EndTime());
        return;
    }
    if (const int section = SectionAtXY(X, Y); section >= 0) {
        FMouseDownOnSection = true;
        FSelectedSection = section;
        return;
    }
    bool onAnnotation = false;
    if (const int ind = IndicatorAtXY(X, Y, 0, onAnnotation); ind >= 0) {
        FMouseDownOnIndicator = true;
        FSelectedIndicator = ind;
        // The shape of a fixed indicator gives way when movable ones lie at the same point: from a
        // fixed 2, with 3 fixed as well, the selection goes to 4. The search may end at Count(),
        // which the later range checks take as no selection.
        if (FIndicators->Items(ind).Fixed() && !onAnnotation && MovableIndicatorsAtXY(X, Y) > 0) {
            int next = ind + 1;
            while (next < FIndicators->Count() && FIndicators->Items(next).Fixed()) ++next;
            FSelectedIndicator = next;
        }
        return;
    }
    FMouseDownOnTimeLine = X >= 0 && X <= FWidth && Y >= 0 && Y <= FHeight;
}

// Sets the targets; Tick does the fading. A negative areaSection starts one fade-out for each
// section whose handles were faded in, as FSizeHandleAnimationStarted is cleared with it.
// Otherwise one section fades in and the others are left as they are.
void TIWAdvSmoothTimeLine::FadeHandles(int areaSection) {
    for (int i = 0; i < FSections->Count(); ++i) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(i);
        if (areaSection < 0) {
            if (!s.FSizeHandleAnimationStarted) continue;
            s.FSizeHandleOpacityTo = 0;
            s.FSizeHandleAnimationStarted = false;
            s.FSizeHandleAnimation = true;
        } else if (i == areaSection) {
            s.FSizeHandleOpacityTo = 255;
            s.FSizeHandleAnimation = true;
            s.FSizeHandleAnimationStarted = true;
        }
    }
}

void TIWAdvSmoothTimeLine::MouseMove(bool Ctrl, int X, int Y) {
    if (!FReadOnly) FCursor = StartHandleAtXY(X, Y) >= 0 || EndHandleAtXY(X, Y) >= 0 ? tcSizeWE : tcDefault;
    const bool validSection = FSelectedSection >= 0 && FSelectedSection < FSections->Count();
    if ((FMouseDownOnStartSection || FMouseDownOnEndSection) && !FReadOnly && validSection) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(FSelectedSection);
        if (FMouseDownOnStartSection) {
            // The offset is taken from the press point and the section's stored time, which is not
            // written before MouseUp, so moves do not add up: an edge at 100, pressed at 102, is
            // at 128 when the pointer reaches 130.
            FSecStartX = X + DateTimeToX(s.StartTime()) - FCx;
            if (OnSectionPositionChanging) OnSectionPositionChanging(*this, s, XToDateTime(FSecStartX), s.EndTime());
        } else {
            FSecEndX = X + DateTimeToX(s.EndTime()) - FCx;
            if (OnSectionPositionChanging) OnSectionPositionChanging(*this, s, s.StartTime(), XToDateTime(FSecEndX));
        }
        Changed();
        return;
    }
    if (!FReadOnly) FadeHandles(SizeAreaAtXY(X, Y));
    bool onAnnotation = false;
    const int hovered = IndicatorAtXY(X, Y, 0, onAnnotation);
    // A new indicator under the pointer takes the place of the old hint.
    if (hovered != FHoveredIndicator || hovered < 0) FHoveredIndicator = hovered;
    // A right press is kept for the popup menu in MouseUp. Returning here stops it from passing
    // the drag threshold, and so from moving an indicator, a whole section or the range.
    if (FButtonDown && FMbRight) return;

    const bool validIndicator = FSelectedIndicator >= 0 && FSelectedIndicator < FIndicators->Count();
    // The move that crosses the threshold just sets a moved flag in a branch further down;
    // dragging starts with the move after it.
    if (FMouseDownOnIndicator && FMouseMovedOnIndicator && !FReadOnly && validIndicator &&
        !FIndicators->Items(FSelectedIndicator).Fixed()) {
        TIWAdvSmoothTimeLineBarIndicator& ind = FIndicators->Items(FSelectedIndicator);
        FPx = X;
        FPy = Y;
        const TGPRectF r = ind.GetIndicatorRect();
        const double c = r.X + r.Width / 2;
        if (FRange->AllowScrolling() && FRange->AutomaticScrolling() && FPx != c) {
            // The shape stopped at an end of the bar: the timer scrolls.
            FScrollTimeLine = true;
            // The further the pointer is from the shape's centre, the faster Tick scrolls: 30
            // pixels at 0.02 days each add 0.6 days to both ends per tick. To the left the value
            // is negative and the range goes back.
            FScrollDif = (X - c) * DaysPerPixel();
        } else {
            FScrollTimeLine = false;
            FScrollDif = 0;
            FReBuildLists = true;
            BuildTimeLineValues();
            CalculateAnnotations();
        }
        if (OnIndicatorPositionChanging) OnIndicatorPositionChanging(*this, ind, XToDateTime(c));
        Changed();
    } else if (FMouseDownOnSection && FMouseMovedOnSection && !FReadOnly && validSection) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(FSelectedSection);
        FSecStartX = X + DateTimeToX(s.StartTime()) - FCx;
        FSecEndX = X + DateTimeToX(s.EndTime()) - FCx;
        if (OnSectionPositionChanging)
            OnSectionPositionChanging(*this, s, XToDateTime(FSecStartX), XToDateTime(FSecEndX));
        Changed();
    } else if (FMouseDownOnTimeLine && FMouseMovedOnTimeLine && !FReadOnly) {
        // The distance is counted from the last move, and FMx advances even when AllowMove
        // refuses, so refused distance is not caught up later. For 50 pixels to the right at 0.02
        // days, a range of 10..20 scrolls to 9..19, or with Ctrl zooms out to 9..21.
        const double d = (X - FMx) * DaysPerPixel();
        FMx = X;
        if (AllowMove(d)) {
            if (Ctrl && FRange->AllowZooming())
                ShiftRange(-d, d);
            else if (FRange->AllowScrolling())
                ShiftRange(-d, -d);
        }
    } else if (FMouseDownOnIndicator || FMouseDownOnSection || FMouseDownOnTimeLine) {
        if (FReadOnly || (std::abs(X - FCx) < kDragThreshold && std::abs(Y - FCy) < kDragThreshold)) return;
        if (FMouseDownOnTimeLine) FMouseMovedOnTimeLine = true;
        // A section with a fixed position gets no moved flag, so its release still counts as a
        // click. Fixed indicators work the same way.
        if (FMouseDownOnSection && validSection)
            FMouseMovedOnSection = !FSections->Items(FSelectedSection).FixedPosition();
        if (FMouseDownOnIndicator && validIndicator)
            FMouseMovedOnIndicator = !FIndicators->Items(FSelectedIndicator).Fixed();
    } else if (!FButtonDown) {
        HoverSectionHint(X, Y);
    }
}

void TIWAdvSmoothTimeLine::HideSectionHint() {
    Fh->Hide();
    FhintSizeCalculated = false;
}

void TIWAdvSmoothTimeLine::HoverSectionHint(int X, int Y) {
    int section = -1;
    // The lowest index wins where sections overlap; those with neither hint text nor picture are
    // passed over.
    for (int i = 0; i < FSections->Count() && section < 0; ++i) {
        const TIWAdvSmoothTimeLineBarSection& s = FSections->Items(i);
        if ((!s.Hint().empty() || !s.HintFill().Picture().Empty()) && InRect(s.SectionRect(), X, Y)) section = i;
    }
    if (section < 0) {
        FHoveredSection = -1;
        HideSectionHint();
        return;
    }
    // Another section's hint is sized afresh.
    if (section != FHoveredSection) FhintSizeCalculated = false;
    FHoveredSection = section;
    int width = Fh->Width(), height = Fh->Height();
    if (!FhintSizeCalculated) {
        const TGPPoint size = SectionHintSize(FSections->Items(section));
        width = size.X;
        height = size.Y;
        FhintSizeCalculated = true;
    }
    Fh->SetBounds(X, Y + kHintOffset, width, height);
    if (!Fh->Visible()) {
        Fh->Show();
        Fh->Init();
    }
}

TGPPoint TIWAdvSmoothTimeLine::SectionHintSize(const TIWAdvSmoothTimeLineBarSection& Section) const {
    int w = Section.HintWidth() + kHintPadding, h = Section.HintHeight() + kHintPadding;
    if (Section.HintAutoSize()) {
        TGPBitmap scratch(1, 1);
        TGPGraphics g(&scratch);
        const std::unique_ptr<TGPFont> font = g.MakeFont(Section.HintFont());
        TGPStringFormat format;
        TGPRectF box;
        g.MeasureString(Section.Hint(), -1, font.get(), TGPRectF{0, 0, kHintLayout, kHintLayout}, &format, box);
        w = int(std::lround(box.Width)) + kHintPadding;
        h = int(std::lround(box.Height)) + kHintPadding;
    }
    const TAdvGDIPPicture& picture = Section.HintFill().Picture();
    if (!picture.Empty()) {
        w = std::max(w, picture.Width());
        h = std::max(h, picture.Height());
    }
    return TGPPoint{w + 1, h + 1};
}

void TIWAdvSmoothTimeLine::DrawSectionHint(TGPGraphics& g) const {
    if (FHoveredSection < 0 || FHoveredSection >= FSections->Count()) return;
    const TIWAdvSmoothTimeLineBarSection& s = FSections->Items(FHoveredSection);
    if (s.Hint().empty() && s.HintFill().Picture().Empty()) return;
    const TGPPoint size = SectionHintSize(s);
    const TGPRectF r{0, 0, float(size.X - 1), float(size.Y - 1)};
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    s.HintFill().Fill(&g, r);
    const std::unique_ptr<TGPFont> font = g.MakeFont(s.HintFont());
    TGPStringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    const TGPSolidBrush brush(MakeColorWithAlpha(255, s.HintFont().Color()));
    g.DrawString(s.Hint(), -1, font.get(), r, &format, &brush);
}

// True means an indicator was hit, even if its hint is empty. OnIndicatorHint may replace the
// text; on false, Hint keeps the caller's value.
bool TIWAdvSmoothTimeLine::IndicatorHint(int X, int Y, std::string& Hint) {
    bool onAnnotation = false;
    const int i = IndicatorAtXY(X, Y, 0, onAnnotation);
    if (i < 0) return false;
    TIWAdvSmoothTimeLineBarIndicator& ind = FIndicators->Items(i);
    Hint = ind.Hint();
    if (OnIndicatorHint) OnIndicatorHint(*this, ind, Hint);
    return true;
}

// The speed is pixels per TickCount unit between press and release: 300 pixels in 100 units give
// 3, while 100 pixels give 1 and no flick. Elapsed time counts as at least 1 to avoid dividing by
// zero. FSp is kept because StepRangeAnimation divides the remaining way by it.
void TIWAdvSmoothTimeLine::Flick(int X) {
    FStopTime = TickCount ? TickCount() : 0;
    FSp = 0;
    const std::int64_t elapsed = FStopTime - FStartTime;
    if (elapsed < kFlickTime) FSp = double(std::abs(X - FCx)) / double(std::max<std::int64_t>(elapsed, 1));
    if (FSp <= 1) return;
    const double b = (X - FCx) * DaysPerPixel() * kFlickDistance;
    if (!AllowMove(b)) return;
    const TIWAdvSmoothTimeLineRange& r = *FRange;
    auto limit = [&](double v) {
        if (v >= r.MaximumRange()) v = r.MaximumRange();
        if (v <= r.MinimumRange()) v = r.MinimumRange();
        return v;
    };
    const double from = limit(r.RangeFrom() - b), to = limit(r.RangeTo() - b);
    // A flick that would reach either limit is dropped altogether instead of being cut short.
    if (to == r.MaximumRange() || from == r.MinimumRange()) return;
    FRangeFromAnim = from - kFlickMargin;
    FRangeToAnim = to + kFlickMargin;
    FAnimateRangeFrom = FAnimateRangeTo = FDoAnimateRange = true;
}

// Ends what MouseDown began. For indicators, whole sections and the time line a moved flag
// separates a drag from a click; handle drags have none and are stored either way. Press flags and
// selection are cleared after the handlers have run.
void TIWAdvSmoothTimeLine::MouseUp(TMouseButton, bool Ctrl, int X, int) {
    const bool validIndicator = FSelectedIndicator >= 0 && FSelectedIndicator < FIndicators->Count();
    const bool validSection = FSelectedSection >= 0 && FSelectedSection < FSections->Count();
    if (FMouseDownOnIndicator) {
        if (FMouseMovedOnIndicator && validIndicator && !FIndicators->Items(FSelectedIndicator).Fixed()) {
            TIWAdvSmoothTimeLineBarIndicator& ind = FIndicators->Items(FSelectedIndicator);
            const TGPRectF r = ind.GetIndicatorRect();
            // The rectangle is read first, while the drag still places the shape. From here on
            // DraggedIndicator answers -1, so the rebuild sees a finished drag. The new position
            // comes from the shape's centre, not from X.
            FMouseMovedOnIndicator = false;
            ind.SetPosition(XToDateTime(std::round(r.X + r.Width / 2)));
            FReBuildLists = true;
            BuildTimeLineValues();
            CalculateAnnotations();
            if (OnIndicatorPositionChanged) OnIndicatorPositionChanged(*this, ind, ind.Position());
        } else if (!FMouseMovedOnIndicator && validIndicator) {
            TIWAdvSmoothTimeLineBarIndicator& ind = FIndicators->Items(FSelectedIndicator);
            if (FMbRight) {
                // The menu stands at the top centre of the indicator's shape.
                if (TPopupMenu* menu = ind.PopupMenu()) {
                    const TGPRectF r = ind.GetIndicatorRect();
                    int px = int(std::nearbyint(r.X + r.Width / 2)), py = int(std::nearbyint(r.Y));
                    if (ClientToScreen) ClientToScreen(px, py);
                    menu->Popup(px, py);
                }
            } else if (!FMouseMovedOnTimeLine && OnIndicatorClick) {
                OnIndicatorClick(*this, ind);
            }
        }
    } else if (FMouseDownOnStartSection && validSection) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(FSelectedSection);
        s.SetStartTime(XToDateTime(FSecStartX));
        if (OnSectionPositionChanged) OnSectionPositionChanged(*this, s, s.StartTime(), s.EndTime());
    } else if (FMouseDownOnEndSection && validSection) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(FSelectedSection);
        s.SetEndTime(XToDateTime(FSecEndX));
        if (OnSectionPositionChanged) OnSectionPositionChanged(*this, s, s.StartTime(), s.EndTime());
    } else if (FMouseDownOnSection && validSection) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(FSelectedSection);
        if (FMouseMovedOnSection) {
            // Both edges are read while the drag still shows them.
            const TDateTime start = XToDateTime(FSecStartX), end = XToDateTime(FSecEndX);
            FMouseMovedOnSection = false;
            s.SetStartTime(start);
            s.SetEndTime(end);
            if (OnSectionPositionChanged) OnSectionPositionChanged(*this, s, s.StartTime(), s.EndTime());
        } else if (!FMouseMovedOnTimeLine && OnSectionClick) {
            OnSectionClick(*this, s);
        }
    } else if (FMouseDownOnTimeLine && !Ctrl && FMouseMovedOnTimeLine) {
        Flick(X);
    }
    FButtonDown = false;
    FMouseMovedOnTimeLine = false;
    FMouseDownOnIndicator = FMouseDownOnSection = FMouseDownOnStartSection = FMouseDownOnEndSection =
        FMouseDownOnTimeLine = false;
    FSelectedIndicator = FSelectedSection = -1;
    // Tick would go on scrolling if this stayed set.
    FScrollTimeLine = false;
    FScrollDif = 0;
    Changed();
}

void TIWAdvSmoothTimeLine::MouseWheel(int WheelDelta, bool, int, int) {
    // The wheel only scrolls, Ctrl or not: Ctrl with a drag zooms.
    if (FReadOnly || !FTabStop || !FFocused || WheelDelta == 0 || !FRange->AllowScrolling()) return;
    // ScrollStep counts pixels, so 50 at 0.02 days scrolls by one day. The size of WheelDelta
    // plays no part, just its sign: negative goes to later times.
    const double d = DaysPerPixel() * FRange->ScrollStep();
    if (AllowMove(d)) {
        const double shift = WheelDelta < 0 ? d : -d;
        ShiftRange(shift, shift);
    }
    FReBuildLists = true;
    BuildTimeLineValues();
    CalculateAnnotations();
}

// Ends an indicator or whole-section drag without storing a position. Presses on size handles and
// on the bare time line stay in force until MouseUp.
void TIWAdvSmoothTimeLine::MouseLeave() {
    FHoveredSection = -1;
    FMouseMovedOnIndicator = FMouseDownOnIndicator = FMouseDownOnSection = false;
    FadeHandles(-1);
    if (Fh->Visible()) HideSectionHint();
    FHoveredIndicator = -1;
    Changed();
}

// ---- Timer -----------------------------------------------------------------------------------

bool TIWAdvSmoothTimeLine::StepRangeAnimation(bool from) {
    const double target = from ? FRangeFromAnim : FRangeToAnim;
    float v = float(from ? FRange->RangeFrom() : FRange->RangeTo());
    float e = float(target);
    // The step works in whole units of the value's last decimal.
    int n = 0;
    // Scaling makes a step of 1 fine enough for fractions. From 12.25 to 13.25 at speed 2, the
    // values become 1225 and 1325, and half the way gives 1275, stored as 12.75. The next tick
    // gives 1300, or 13; being whole, that is not scaled, lies within 1 of 13.25 and so ends on
    // the target.
    while (n < kMaxScaleSteps && v != std::trunc(v)) {
        v *= 10;
        e *= 10;
        ++n;
    }
    const float speed = float(std::max(FSp, 1.0));
    const bool moved = AnimateCoordinateStep(v, e, std::fabs(v - e) / speed, 1);
    // The last step stores the double target itself, free of float rounding.
    double value = target;
    if (moved) {
        value = v;
        for (int i = 0; i < n; ++i) value /= 10;
    }
    BeginUpdate();
    if (from)
        FRange->SetRangeFrom(value);
    else
        FRange->SetRangeTo(value);
    EndUpdate();
    return moved;
}

void TIWAdvSmoothTimeLine::Tick() {
    if (FReadOnly) return;
    if (FScrollTimeLine) ShiftRange(FScrollDif, FScrollDif);
    // Moving both ends, the one in front goes first.
    const bool toFirst = FAnimateRangeTo && FRangeToAnim > FRange->RangeTo();
    // True stands for the start of the range. If the end still has to grow, the order is end,
    // start; otherwise it is start, end, for the same reason as in ShiftRange.
    for (const bool from : {!toFirst, toFirst}) {
        bool& animating = from ? FAnimateRangeFrom : FAnimateRangeTo;
        if (!animating) continue;
        FDoAnimateRange = StepRangeAnimation(from);
        if (!FDoAnimateRange) animating = false;
    }
    for (int i = 0; i < FSections->Count(); ++i) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(i);
        if (!s.FSizeHandleAnimation) continue;
        float opacity = s.FSizeHandleOpacity;
        const float to = s.FSizeHandleOpacityTo;
        // From 0 towards 255 the ticks give 51, 92, 125 and so on; the step shrinks with the way
        // left but stays at least 1.
        s.FDoSizeHandleAnimation = AnimateCoordinateStep(opacity, to, std::fabs(to - opacity) / kHandleFadeSteps, 1);
        if (s.FDoSizeHandleAnimation) {
            s.FSizeHandleOpacity = std::uint8_t(std::clamp(std::lround(opacity), 0L, 255L));
            s.Changed();
        } else {
            s.FSizeHandleOpacity = s.FSizeHandleOpacityTo;
            // FSizeHandleAnimationStarted stays set after a fade-in, which is how FadeHandles
            // knows to fade the section out later.
            s.FSizeHandleAnimation = false;
            s.Changed();
        }
    }
}

// ---- Size handles ----------------------------------------------------------------------------

void TIWAdvSmoothTimeLine::DrawSizeHandles(TGPGraphics& g, const TIWAdvSmoothTimeLineBarSection& s) const {
    const std::uint8_t opacity = s.SizeHandleOpacity();
    if (opacity == 0) return;
    const TGPRectF r = s.SectionRect();
    const float size = float(s.HandleSize()), y = r.Y + r.Height / 2 - size / 2;
    for (const float x : {r.X, r.X + r.Width}) {
        const TGPRectF circle{x - size / 2, y, size, size};
        const TGPSolidBrush fill(MakeColorWithAlpha(opacity, s.HandleColor()));
        g.FillEllipse(&fill, circle);
        // A GDI+ gradient repeats beyond its rectangle; one pixel more on each side keeps the
        // circle's rim within a single run from top to bottom.
        const TGPRectF glossRect{circle.X - 1, circle.Y - 1, circle.Width + 2, circle.Height + 2};
        const TGPLinearGradientBrush gloss(glossRect, MakeColorWithAlpha(std::min(opacity, kGlossTop), clWhite),
                                           MakeColorWithAlpha(std::min(opacity, kGlossBottom), clWhite),
                                           LinearGradientModeVertical);
        g.FillEllipse(&gloss, circle);
        const TGPPen outline(MakeColorWithAlpha(opacity, clBlack), 1);
        g.DrawEllipse(&outline, circle);
    }
}

}  // namespace qor
