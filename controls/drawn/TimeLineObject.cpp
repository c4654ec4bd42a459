// The time line drawing object: geometry, range mapping, division values
// and their texts, the annotation layout, hit testing and clicks.
#include "controls/drawn/TimeLineObject.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/web/IWImageList.h"
#include "platform/web/Menus.h"

namespace qor {

namespace {

// Bounds the value list when a range is far finer than its bar (a range
// copied in without coarsening).
constexpr int kMaxTimeLineValues = 20000;
// Added to each text's width in TextRows, so neighbours in one row keep some space between them.
constexpr int kTextGap = 5;

// Dates here are counted in days, so each unit is a fraction of a day. The 30-day month and
// 365-day year are rough lengths, good enough for AdjustDivisionType to estimate a count;
// GetDivisionValue steps by real calendar months and years. The 0 for dtFixedNumber must not be
// used as a divisor, and AdjustDivisionType returns before it could be.
double DivisionUnitInDays(TIWAdvSmoothTimeLineDivisionType t) {
    switch (t) {
        case dtMilliSecond:
            return 1.0 / double(MSecsPerDay);
        case dtSecond:
            return 1.0 / SecsPerDay;
        case dtMinute:
            return 1.0 / MinsPerDay;
        case dtHour:
            return 1.0 / HoursPerDay;
        case dtDay:
            return 1;
        case dtMonth:
            return 30;
        case dtYear:
            return 365;
        case dtFixedNumber:
            return 0;
    }
    return 0;
}

// All four edges count as inside, so a point on the border of two touching rectangles is in both
// and the caller's search order decides. A rectangle of width -1, the mark of an annotation out of
// range, contains no point.
bool Contains(const TGPRectF& r, double x, double y) {
    return x >= r.X && x <= r.X + r.Width && y >= r.Y && y <= r.Y + r.Height;
}

// Rectangles that merely touch do not overlap, unlike in Contains. The pushing loop in
// CalculateAnnotations therefore stops as soon as the edges meet.
bool Overlap(const TGPRectF& a, const TGPRectF& b) {
    const float w = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
    const float h = std::min(a.Y + a.Height, b.Y + b.Height) - std::max(a.Y, b.Y);
    return w > 0 && h > 0;
}

// Text measured in a 10000 x 10000 layout at the origin.
TGPRectF Measure(TGPGraphics& g, const std::string& text, const TGPFont* font) {
    TGPStringFormat format;
    TGPRectF box;
    g.MeasureString(text, -1, font, TGPRectF{0, 0, 10000, 10000}, &format, box);
    return box;
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

TIWAdvSmoothTimeLine::TIWAdvSmoothTimeLine()
    : FRange(std::make_unique<TIWAdvSmoothTimeLineRange>(this)),
      FRangeAppearance(std::make_unique<TIWAdvSmoothTimeLineRangeAppearance>(this)),
      FFill(std::make_unique<TIWGDIPFILL>()),
      FTimeLineBar(std::make_unique<TIWAdvSmoothTimeLineBar>(this)),
      FSections(std::make_unique<TIWAdvSmoothTimeLineBarSections>(this)),
      FDefaultHintFill(std::make_unique<TIWGDIPFILL>()),
      FDefaultSectionFill(std::make_unique<TIWGDIPFILL>()),
      FIndicators(std::make_unique<TIWAdvSmoothTimeLineBarIndicators>(this)) {
    // A new range or range appearance changes the division values and their texts, so both
    // handlers rebuild that list before reporting the change.
    FRange->OnChange = [this](TPersistent&) { RangeChanged(); };
    FRangeAppearance->OnChange = [this](TPersistent&) { RangeChanged(); };
    FFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
    Fh = std::make_unique<TAdvSmoothSectionHint>(*this);
    // Milliseconds from a clock that does not jump when the system time is set. The starting point
    // is arbitrary, so only differences between two readings mean anything.
    TickCount = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // The template is built before it is the template, so it takes the
    // indicator defaults and reports to nobody.
    FDefaultIndicator = std::make_unique<TIWAdvSmoothTimeLineBarIndicator>(nullptr);
}

TIWAdvSmoothTimeLine::~TIWAdvSmoothTimeLine() {
    // Set first, because ForgetIndicator, Notification and CalculateAnnotations return at once
    // when they see it. Calls that arrive while the members are being torn down then leave the
    // lists alone. The annotation lists hold plain pointers to indicators and are emptied while
    // those still exist.
    FDestroying = true;
    FAnnotationListTop.clear();
    FAnnotationListBottom.clear();
}

// Copies look and content, but not the width, height, image list or event handlers, which stay
// those of the target. A source of another type is left to the base class, and assigning an object
// to itself does nothing, not even report a change.
void TIWAdvSmoothTimeLine::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothTimeLine*>(&Source);
    if (!s) return TPersistent::Assign(Source);
    if (s == this) return;
    FRange->Assign(*s->FRange);
    FRangeAppearance->Assign(*s->FRangeAppearance);
    FFill->Assign(*s->FFill);
    SetVerticalMargin(s->FVerticalMargin);
    SetHorizontalMargin(s->FHorizontalMargin);
    FTimeLineBar->Assign(*s->FTimeLineBar);
    FSections->Assign(*s->FSections);
    FDefaultHintFill->Assign(*s->FDefaultHintFill);
    FDefaultSectionFill->Assign(*s->FDefaultSectionFill);
    FIndicators->Assign(*s->FIndicators);
    // Positions are set again once every indicator has been copied. The loop pairs items by index,
    // so it relies on the collection's Assign leaving no more items here than the source has.
    for (int i = 0; i < FIndicators->Count(); ++i)
        FIndicators->Items(i).SetPosition(s->FIndicators->Items(i).Position());
    FDefaultIndicator->Assign(*s->FDefaultIndicator);
    FReadOnly = s->FReadOnly;
    Changed();
}

void TIWAdvSmoothTimeLine::SetWidth(int value) {
    if (value == FWidth) return;
    FWidth = value;
    // The lists are rebuilt before the change is reported, so a listener that draws at once sees
    // the layout for the new size. The other size and margin setters keep the same order.
    Rebuild();
    Changed();
}

void TIWAdvSmoothTimeLine::SetHeight(int value) {
    if (value == FHeight) return;
    FHeight = value;
    Rebuild();
    Changed();
}

// Resize, Loaded and the margins: the value list and both annotation lists.
void TIWAdvSmoothTimeLine::Rebuild() {
    // The flag makes CalculateAnnotations collect its entries afresh instead of only moving the
    // boxes. The values must be built first: they set FTotalIndent, which AnnotationBox uses to
    // place the lower annotations beneath the text rows.
    FReBuildLists = true;
    BuildTimeLineValues();
    CalculateAnnotations();
}

void TIWAdvSmoothTimeLine::Changed() {
    if (OnChange) OnChange(*this);
}

void TIWAdvSmoothTimeLine::RangeChanged() {
    BuildTimeLineValues();
    Changed();
}

void TIWAdvSmoothTimeLine::IndicatorChanged() {
    // An edit can add or remove an annotation, move it to the other side of the bar or change its
    // order, so the lists are collected again and not just laid out.
    FReBuildLists = true;
    CalculateAnnotations();
    Changed();
}

// Must run before an indicator is freed: the annotation lists point to it, and sorting, layout and
// hit testing all follow that pointer. The remaining boxes stay where they are until the next
// CalculateAnnotations.
void TIWAdvSmoothTimeLine::ForgetIndicator(const TIWAdvSmoothTimeLineBarIndicator* indicator) {
    if (FDestroying) return;
    for (auto* list : {&FAnnotationListTop, &FAnnotationListBottom})
        std::erase_if(*list, [&](const TIWAdvSmoothTimeLineAnnotationItem& a) { return a.FIndicator == indicator; });
}

void TIWAdvSmoothTimeLine::EndUpdate() {
    // Updates nest, and a call without an open update is ignored. With a count of 2 the first call
    // leaves 1 and returns; the second reaches 0 and does a single rebuild. The count has to be 0
    // by then, since CalculateAnnotations returns while it is not.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount > 0) return;
    Rebuild();
    Changed();
}

void TIWAdvSmoothTimeLine::SetRange(const TIWAdvSmoothTimeLineRange& value) {
    // The caller may pass back the reference it got from this object, so the copy is skipped when
    // source and target are the same. The change is still reported. The setters below follow the
    // same pattern.
    if (&value != FRange.get()) FRange->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetRangeAppearance(const TIWAdvSmoothTimeLineRangeAppearance& value) {
    if (&value != FRangeAppearance.get()) FRangeAppearance->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetFill(const TIWGDIPFILL& value) {
    if (&value != FFill.get()) FFill->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetTimeLineBar(const TIWAdvSmoothTimeLineBar& value) {
    if (&value != FTimeLineBar.get()) FTimeLineBar->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetTimeLineSections(const TIWAdvSmoothTimeLineBarSections& value) {
    if (&value != FSections.get()) FSections->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetTimeLineIndicators(const TIWAdvSmoothTimeLineBarIndicators& value) {
    if (&value != FIndicators.get()) FIndicators->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetDefaultSectionFill(const TIWGDIPFILL& value) {
    if (&value != FDefaultSectionFill.get()) FDefaultSectionFill->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetDefaultHintFill(const TIWGDIPFILL& value) {
    if (&value != FDefaultHintFill.get()) FDefaultHintFill->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLine::SetDefaultIndicator(const TIWAdvSmoothTimeLineBarIndicator& value) {
    if (&value != FDefaultIndicator.get()) FDefaultIndicator->Assign(value);
    Changed();
}

void TIWAdvSmoothTimeLine::SetVerticalMargin(int value) {
    if (value == FVerticalMargin) return;
    FVerticalMargin = value;
    Rebuild();
    Changed();
}

void TIWAdvSmoothTimeLine::SetHorizontalMargin(int value) {
    if (value == FHorizontalMargin) return;
    FHorizontalMargin = value;
    Rebuild();
    Changed();
}

void TIWAdvSmoothTimeLine::SetReadOnly(bool value) {
    if (value == FReadOnly) return;
    FReadOnly = value;
    Changed();
}

void TIWAdvSmoothTimeLine::SetImageList(TImageList* value) {
    FImageList = value;
    // No new collection is needed here: whether an indicator is listed depends on its text and
    // image index, not on the image list. Only the box sizes change with the images.
    CalculateAnnotations();
    Changed();
}

// Drops the references held to AComponent, comparing addresses only. The default indicator is
// checked as well because it is not part of the collection. Clearing the image list goes through
// its setter, so the annotation boxes lose the room kept for images.
void TIWAdvSmoothTimeLine::Notification(const TIWComponent* AComponent) {
    if (FDestroying || !AComponent) return;
    auto forget = [AComponent](TIWAdvSmoothTimeLineBarIndicator& ind) {
        if (ind.PopupMenu() && ind.PopupMenu() == AComponent) ind.SetPopupMenu(nullptr);
    };
    for (int i = 0; i < FIndicators->Count(); ++i) forget(FIndicators->Items(i));
    forget(*FDefaultIndicator);
    if (FImageList && FImageList == AComponent) SetImageList(nullptr);
}

void TIWAdvSmoothTimeLine::SetTimeLineRange(TDateTime ARangeFrom, TDateTime ARangeTo) {
    // The visible range also becomes the minimum and maximum, which leaves nothing outside the
    // view.
    SetTimeLineRange(ARangeFrom, ARangeTo, ARangeFrom, ARangeTo);
}

void TIWAdvSmoothTimeLine::SetTimeLineRange(TDateTime ARangeFrom, TDateTime ARangeTo, TDateTime AMinimumRange,
                                            TDateTime AMaximumRange) {
    FRange->StoreRange(ARangeFrom, ARangeTo, AMinimumRange, AMaximumRange);
    Changed();
}

// ---- Geometry and mapping ------------------------------------------------------------------------

TTimeLineGeometry TIWAdvSmoothTimeLine::Geometry() const {
    // Computed from the current settings on each call, so nothing here can go stale. For a width
    // of 400 with no border or shadow, the inside runs from 2 to 397; a horizontal margin of 25
    // then gives a bar at X 27 with width 345. A small control or large margins can make widths
    // and heights negative, so callers must test them.
    TTimeLineGeometry g;
    TRect r{0, 0, FWidth - 1, FHeight - 1};
    auto shrink = [&r](int d) {
        r.Left += d;
        r.Top += d;
        r.Right -= d;
        r.Bottom -= d;
    };
    if (FFill->BorderColor() != clNone) shrink((FFill->BorderWidth() + 1) / 2);
    // The shadow falls to the right and below, so it takes room from those two sides only.
    if (FFill->ShadowOffset() != 0 && FFill->ShadowColor() != clNone) {
        r.Right -= FFill->ShadowOffset();
        r.Bottom -= FFill->ShadowOffset();
    }
    shrink(2);
    g.Inside = r;
    const int barHeight = FTimeLineBar->Height();
    g.Bar = {float(r.Left + FHorizontalMargin), float(r.Top + FVerticalMargin),
             float(r.Right - r.Left - 2 * FHorizontalMargin), float(barHeight)};
    g.ValueArea = {g.Bar.X, float(r.Top + FVerticalMargin + barHeight), g.Bar.Width,
                   float(r.Bottom - r.Top - barHeight - 2 * FVerticalMargin)};
    return g;
}

// Linear and not clamped: a date outside the range gives a point outside the bar. With a bar at 27
// of width 345 and a range of 10 days, a day is 34.5 wide and the second day after the start lies
// at 27 + 69 = 96. An empty or reversed range gives 0.
double TIWAdvSmoothTimeLine::DateTimeToX(TDateTime Value) const {
    const double span = FRange->RangeTo() - FRange->RangeFrom();
    if (span <= 0) return 0;
    const TGPRectF bar = GetBarRect();
    return bar.X + bar.Width / span * (Value - FRange->RangeFrom());
}

// The inverse of DateTimeToX, but clamped to the range. With that same bar, X 96 gives (96 - 27) /
// 34.5 = 2 days after the start, while X 10 gives the start itself.
TDateTime TIWAdvSmoothTimeLine::XToDateTime(double X) const {
    const double span = FRange->RangeTo() - FRange->RangeFrom();
    const TGPRectF bar = GetBarRect();
    TDateTime v = FRange->RangeFrom();
    // A bar of no width maps every point to the start.
    if (span > 0 && bar.Width > 0) v += (X - bar.X) / (bar.Width / span);
    if (v < FRange->RangeFrom()) v = FRange->RangeFrom();
    if (v >= FRange->RangeTo()) v = FRange->RangeTo();
    return v;
}

bool TIWAdvSmoothTimeLine::InRange(TDateTime v) const { return v >= FRange->RangeFrom() && v <= FRange->RangeTo(); }

void TIWAdvSmoothTimeLine::AdjustDivisionType(int Count) {
    if (FRange->DivisionType() == dtFixedNumber || Count <= 0) return;
    const double span = FRange->RangeTo() - FRange->RangeFrom();
    const double barWidth = GetBarRect().Width;
    // Moves to the next coarser unit while there would be more than one division per pixel of the
    // bar. Thirty days in single hours make 720 divisions, too many for a width of 345; single
    // days make 30, so it stops there. This relies on the enum running from finest to coarsest up
    // to dtYear. A Count of 0 has been turned away above, as it would divide by zero.
    while (FRange->DivisionType() < dtYear && span / (DivisionUnitInDays(FRange->DivisionType()) * Count) > barWidth)
        FRange->StoreDivisionType(TIWAdvSmoothTimeLineDivisionType(FRange->DivisionType() + 1));
}

TDateTime TIWAdvSmoothTimeLine::GetDivisionValue(TIWAdvSmoothTimeLineDivisionType Type, int Count, int Index) const {
    const TDateTime from = FRange->RangeFrom();
    if (Count <= 0) return from;
    int Y, M, D, h, n, s, z;
    DecodeDateTime(from, Y, M, D, h, n, s, z);
    // Rounds a field down to a multiple of Count, goes back one more step and keeps the result
    // within the field's limits. Minute 37 with Count 15 gives 37 - 7 - 15 = 15, so indexes 0, 1
    // and 2 stand for minutes 15, 30 and 45. Values ahead of the range start are dropped by
    // BuildTimeLineValues.
    auto back = [Count](int v, int modulo) { return std::abs(v - v % Count - Count) % modulo; };
    const double steps = double(Count) * Index;
    switch (Type) {
        case dtMilliSecond:
            return EncodeDateTime(Y, M, D, h, n, s, back(z, 1000)) + steps / double(MSecsPerDay);
        case dtSecond:
            return EncodeDateTime(Y, M, D, h, n, back(s, 60), 0) + steps / SecsPerDay;
        case dtMinute:
            return EncodeDateTime(Y, M, D, h, back(n, 60), 0, 0) + steps / MinsPerDay;
        case dtHour:
            return EncodeDateTime(Y, M, D, back(h, 24), 0, 0, 0) + steps / HoursPerDay;
        case dtDay: {
            const auto day = static_cast<long long>(std::trunc(from));
            // The time of day of the range start is kept. A start of 10.25 with Count 7 gives
            // 10.25 - 3 + 7 = 14.25 for index 0, then 21.25.
            return from - double(day % Count) + Count + steps;
        }
        case dtMonth:
            // Steps by calendar months from the first of a month, so the values stay on the first
            // although months differ in length.
            return IncMonth(EncodeDate(Y, back(M, 12) + 1, 1), Count * Index);
        case dtYear:
            return IncYear(EncodeDate(std::abs(Y - Y % Count - Count), 1, 1), Count * Index);
        case dtFixedNumber:
            break;
    }
    return from;
}

// ---- Division values ------------------------------------------------------------------------------

void TIWAdvSmoothTimeLine::BuildTimeLineValues() {
    // Cleared before the checks below, so a range without length or an area too narrow for text
    // leaves an empty list instead of old values.
    FTimeLineValues.clear();
    const TTimeLineGeometry geo = Geometry();
    const TGPRectF& area = geo.ValueArea;
    const TDateTime from = FRange->RangeFrom(), to = FRange->RangeTo();
    const double span = to - from;
    if (area.Width <= 10 || span <= 0) return;
    const TIWAdvSmoothTimeLineRangeAppearance& ra = *FRangeAppearance;
    const float yD = area.Y + 2 + float(ra.DivisionTickMarkSize());
    const float yS = area.Y + 2 + float(ra.SubDivisionTickMarkSize());

    // Nothing is drawn on this bitmap; it only provides a graphics object for measuring text.
    TGPBitmap scratch(1, 1);
    TGPGraphics g(&scratch);
    const std::unique_ptr<TGPFont> divFont = g.MakeFont(ra.DivisionFont());
    const std::unique_ptr<TGPFont> subFont = g.MakeFont(ra.SubDivisionFont());
    auto add = [&](TDateTime value, double tickX, TTimeLineValueType tp) {
        TTimeLineValue v;
        v.d = value;
        v.tp = tp;
        const bool div = tp == vtDivision;
        v.str = FormatDateTime(div ? ra.DivisionFormat() : ra.SubDivisionFormat(), value);
        // The handler gets the text by reference and may replace it. It has to run before Measure,
        // or the centring and the row count would use the width of the old text.
        if (div && OnDivisionText) OnDivisionText(*this, value, v.str);
        if (!div && OnSubDivisionText) OnSubDivisionText(*this, value, v.str);
        v.recttext = Measure(g, v.str, div ? divFont.get() : subFont.get());
        v.postext = {float(tickX - v.recttext.Width / 2), div ? yD : yS};
        FTimeLineValues.push_back(std::move(v));
    };

    const int divisions = FRange->Divisions(), subDivisions = FRange->SubDivisions();
    if (divisions <= 0) return;
    // Here the divisions are a number of equal parts, not a step in calendar units. Ten days in 5
    // divisions give values at days 0, 2, 4 and so on to 10, one more than there are parts.
    if (FRange->DivisionType() == dtFixedNumber) {
        const double w = area.Width / divisions;
        const double ws = subDivisions > 0 ? w / subDivisions : 0;
        double x = area.X;
        int l = 1;
        for (int q = 0; q <= divisions; ++q) {
            if (ra.ShowDivisionValue()) add(span / divisions * q + from, x, vtDivision);
            if (q < divisions && subDivisions > 0) {
                // Stops one short of subDivisions because the last step falls on the next
                // division.
                for (int k = 1; k <= subDivisions - 1; ++k)
                    if (ra.ShowSubDivisionValue()) {
                        add(span / (double(subDivisions) * divisions) * l + from, x + k * ws, vtSubDivision);
                        ++l;
                    }
                // Counts the slot taken by the next division, so l stays the slot number over the
                // whole range. With 10 days, 5 divisions and 2 subdivisions a slot is one day: l
                // is 1 for day 1, skips 2, where a division stands, and is 3 for day 3.
                ++l;
            }
            x += w;
        }
    } else {
        // For calendar types both numbers are steps in the same unit: hours with 6 and 2 mean a
        // division every six hours and a subdivision every two. The division values are needed
        // even when they are not shown, because subdivisions that coincide with them are left out.
        const std::vector<TDateTime> divValues = CalendarValues(FRange->DivisionType(), divisions);
        if (ra.ShowDivisionValue())
            for (TDateTime v : divValues)
                if (v >= from) add(v, DateTimeToX(v), vtDivision);
        if (subDivisions > 0 && ra.ShowSubDivisionValue())
            for (TDateTime v : CalendarValues(FRange->DivisionType(), subDivisions))
                if (v >= from && !IsDivisionValue(divValues, v)) add(v, DateTimeToX(v), vtSubDivision);
    }
    // Runs before the sort, so it walks the texts in the order they were added: for calendar
    // types, divisions first and then subdivisions. Sorting earlier could change the number of
    // rows.
    TextRows(area.Width);
    std::stable_sort(FTimeLineValues.begin(), FTimeLineValues.end(),
                     [](const TTimeLineValue& a, const TTimeLineValue& b) { return a.d < b.d; });
}

// Collects values up to the end of the range and stops at the first one past it, which relies on
// values growing with the index. Some may lie before the range start; the caller filters those.
std::vector<TDateTime> TIWAdvSmoothTimeLine::CalendarValues(TIWAdvSmoothTimeLineDivisionType Type, int Count) const {
    std::vector<TDateTime> values;
    if (Count <= 0) return values;
    for (int i = 0; i < kMaxTimeLineValues; ++i) {
        const TDateTime v = GetDivisionValue(Type, Count, i);
        if (v > FRange->RangeTo()) break;
        values.push_back(v);
    }
    return values;
}

bool TIWAdvSmoothTimeLine::IsDivisionValue(const std::vector<TDateTime>& divValues, TDateTime v) {
    // The two lists reach the same moment by different sums, so rounding can make them differ
    // slightly. An exact comparison would let duplicates through.
    constexpr double kOneMilliSecond = 1.0 / double(MSecsPerDay);
    return std::any_of(divValues.begin(), divValues.end(),
                       [v](TDateTime d) { return std::fabs(d - v) < kOneMilliSecond; });
}

// Finds how many extra rows the texts need, leaving FTotalIndent at the row count less one. Texts
// are dealt to the rows in turn and the row where c is 0 is measured. Six texts 60 wide take 6 *
// 65 = 390, too much for 345; with two rows three of them take 195, so FTotalIndent becomes 1.
void TIWAdvSmoothTimeLine::TextRows(double areaWidth) {
    FTotalIndent = 0;
    const int count = int(FTimeLineValues.size());
    int c = 0;
    // Past one text per row nothing more can be gained.
    while (FTotalIndent < count) {
        double sum = 0;
        for (const TTimeLineValue& v : FTimeLineValues) {
            if (c == 0) sum += v.recttext.Width + kTextGap;
            if (c < FTotalIndent)
                ++c;
            else
                c = 0;
        }
        if (sum <= areaWidth) break;
        ++FTotalIndent;
    }
}

// ---- Annotations -----------------------------------------------------------------------------------

TGPRectF TIWAdvSmoothTimeLine::AnnotationBox(const TIWAdvSmoothTimeLineBarIndicator& ind, bool top, TGPGraphics& g,
                                             const TGPFont* font) const {
    // The negative width marks an annotation that is not shown. CalculateAnnotations neither moves
    // such a box nor lets others avoid it.
    if (!InRange(ind.Position())) return {-1, -1, -1, -1};
    float h = 0, w = 0;
    if (!ind.Annotation().empty()) {
        TGPStringFormat format;
        TGPRectF box;
        g.MeasureString(ind.Annotation(), -1, font, TGPRectF{0, 0, 10000, 1000}, &format, box);
        h = box.Height + 5;
        w = box.Width + 10;
    }
    // Text and image stand side by side, so widths add up while the larger height wins. Text of 80
    // x 14 with a 16 x 16 image gives 90 + 16 + 5 = 111 by 21; the image alone gives 26 by 21.
    if (AnnotationImage(ind) >= 0) {
        h = std::max(h, float(FImageList->Height() + 5));
        w += float(FImageList->Width()) + (ind.Annotation().empty() ? 10 : 5);
    }
    const TGPRectF ir = ind.GetIndicatorRect();
    const TGPRectF bar = GetBarRect();
    TGPRectF r{0, 0, w, h};
    // In the right half of the bar the box extends to the left, otherwise to the right, which
    // keeps it towards the middle. An indicator at X 300, 10 wide, with a box of 111 gives 300 + 5
    // - 5 - 111 = 189.
    r.X = ir.X >= bar.X + bar.Width / 2 ? ir.X + ir.Width / 2 - 5 - w : ir.X + ir.Width / 2 + 5;
    r.Y = top ? ir.Y - kAnnotationStep - h
              : ir.Y + ir.Height + kAnnotationStep + float((FTotalIndent + 1) * FRangeAppearance->IndentSpacing());
    return r;
}

// Turns an index that has no image, or a missing image list, into -1. AnnotationBox uses
// FImageList only after this check.
int TIWAdvSmoothTimeLine::AnnotationImage(const TIWAdvSmoothTimeLineBarIndicator& ind) const {
    const int index = ind.AnnotationImageIndex();
    return FImageList && index >= 0 && index < FImageList->Count() ? index : -1;
}

void TIWAdvSmoothTimeLine::CalculateAnnotations() {
    // Returning during an update leaves FReBuildLists set, so the collection that was asked for
    // happens on the next call that gets through.
    if (FDestroying || FUpdateCount != 0) return;
    if (FReBuildLists) {
        FReBuildLists = false;
        FAnnotationListTop.clear();
        FAnnotationListBottom.clear();
        for (int i = 0; i < FIndicators->Count(); ++i) {
            TIWAdvSmoothTimeLineBarIndicator& ind = FIndicators->Items(i);
            if (ind.Annotation().empty() && ind.AnnotationImageIndex() == -1) continue;
            (ind.AnnotationPosition() == apOnTop ? FAnnotationListTop : FAnnotationListBottom)
                .push_back({TGPRectF{}, &ind});
        }
        for (auto* list : {&FAnnotationListTop, &FAnnotationListBottom})
            std::stable_sort(list->begin(), list->end(), [](const auto& a, const auto& b) {
                // Latest position first. Boxes are placed in list order and each avoids those
                // before it, so later dates keep their place near the bar and earlier ones are
                // pushed away.
                return a.FIndicator->Position() > b.FIndicator->Position();
            });
    }
    TGPBitmap scratch(1, 1);
    TGPGraphics g(&scratch);
    const std::unique_ptr<TGPFont> font = g.MakeFont(FTimeLineBar->AnnotationFont());
    for (const bool top : {true, false}) {
        TIWAdvSmoothTimeLineAnnotationList& list = top ? FAnnotationListTop : FAnnotationListBottom;
        // Upper boxes move up and lower boxes move down, in both cases away from the bar.
        const float step = top ? -kAnnotationStep : kAnnotationStep;
        for (std::size_t i = 0; i < list.size(); ++i) {
            TGPRectF box = AnnotationBox(*list[i].FIndicator, top, g, font.get());
            if (box.Width >= 0) {
                bool again = true;
                // A push away from one box can land on another already passed in this round, so
                // rounds repeat until one ends without a move. That point is reached because the
                // box moves in one direction only and the boxes before it stay put.
                while (again) {
                    again = false;
                    for (std::size_t j = i; j-- > 0;) {
                        const TGPRectF& o = list[j].FRectangle;
                        if (o.Width < 0) continue;
                        // Together with the enlarged box below, this keeps annotations at least 4
                        // apart sideways. Vertically, a box ends up at least 2 above an earlier
                        // one or 6 below it.
                        const TGPRectF other{o.X - 2, o.Y, o.Width + 4, o.Height + 4};
                        while (Overlap(TGPRectF{box.X - 2, box.Y - 2, box.Width + 4, box.Height + 4}, other)) {
                            box.Y += step;
                            again = true;
                        }
                    }
                }
            }
            list[i].FRectangle = box;
        }
    }
}

// ---- Hit tests --------------------------------------------------------------------------------------

int TIWAdvSmoothTimeLine::StartHandleAtXY(int X, int Y) const {
    const TGPRectF bar = GetBarRect();
    for (int i = 0; i < FSections->Count(); ++i) {
        const TIWAdvSmoothTimeLineBarSection& s = FSections->Items(i);
        if (s.FixedSize()) continue;
        if (Contains(TGPRectF{s.SectionRect().X - kHandleGrip, bar.Y, 2 * kHandleGrip, bar.Height}, X, Y)) return i;
    }
    return -1;
}

int TIWAdvSmoothTimeLine::EndHandleAtXY(int X, int Y) const {
    const TGPRectF bar = GetBarRect();
    for (int i = 0; i < FSections->Count(); ++i) {
        const TIWAdvSmoothTimeLineBarSection& s = FSections->Items(i);
        if (s.FixedSize()) continue;
        const TGPRectF r = s.SectionRect();
        // The same strip as for the start, but centred on the section's right edge.
        if (Contains(TGPRectF{r.X + r.Width - kHandleGrip, bar.Y, 2 * kHandleGrip, bar.Height}, X, Y)) return i;
    }
    return -1;
}

int TIWAdvSmoothTimeLine::SizeAreaAtXY(int X, int Y) const {
    for (int i = 0; i < FSections->Count(); ++i) {
        const TIWAdvSmoothTimeLineBarSection& s = FSections->Items(i);
        if (s.FixedSize()) continue;
        const TGPRectF r = s.SectionRect();
        // The whole section widened by kSizeArea on both sides, so a point just outside it still
        // counts.
        if (Contains(TGPRectF{r.X - kSizeArea, r.Y, r.Width + 2 * kSizeArea, r.Height}, X, Y)) return i;
    }
    return -1;
}

// Unlike the handle tests this includes fixed-size sections. The lowest index wins where sections
// overlap.
int TIWAdvSmoothTimeLine::SectionAtXY(int X, int Y) const {
    for (int i = 0; i < FSections->Count(); ++i)
        if (Contains(FSections->Items(i).SectionRect(), X, Y)) return i;
    return -1;
}

// Indicators come before annotations, so one lying under another's annotation can still be hit.
// StartIndex limits only the indicator search: passing the last hit plus 1 finds the next
// indicator at the same point, but once none is left an annotation of an earlier indicator may be
// returned. OnAnnotation tells the two cases apart.
int TIWAdvSmoothTimeLine::IndicatorAtXY(int X, int Y, int StartIndex, bool& OnAnnotation) const {
    OnAnnotation = false;
    for (int i = std::max(StartIndex, 0); i < FIndicators->Count(); ++i)
        if (Contains(FIndicators->Items(i).GetIndicatorRect(), X, Y)) return i;
    for (const auto* list : {&FAnnotationListTop, &FAnnotationListBottom})
        for (const TIWAdvSmoothTimeLineAnnotationItem& a : *list)
            if (Contains(a.FRectangle, X, Y)) {
                OnAnnotation = true;
                return FIndicators->IndexOf(a.FIndicator);
            }
    return -1;
}

// Counts the indicators themselves, not their annotations. A result above 1 means that several
// movable ones lie on top of each other at this point.
int TIWAdvSmoothTimeLine::MovableIndicatorsAtXY(int X, int Y) const {
    int n = 0;
    for (int i = 0; i < FIndicators->Count(); ++i) {
        const TIWAdvSmoothTimeLineBarIndicator& ind = FIndicators->Items(i);
        if (!ind.Fixed() && Contains(ind.GetIndicatorRect(), X, Y)) ++n;
    }
    return n;
}

}  // namespace qor
