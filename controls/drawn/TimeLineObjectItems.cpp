// The settings objects and items of the time line: range, range appearance,
// bar, sections and indicators.
#include "controls/drawn/TimeLineObject.h"

namespace qor {

namespace {
constexpr TDateTime kOneMilliSecond = 1.0 / double(MSecsPerDay);
constexpr TDateTime kOneSecond = 1.0 / double(SecsPerDay);

void AssignFont(TFont& target, const TFont& value) {
    if (&target != &value) target.Assign(value);
}
}  // namespace

// ---- Range ---------------------------------------------------------------------------------

void TIWAdvSmoothTimeLineRange::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothTimeLineRange*>(&Source);
    if (!s) return TPersistent::Assign(Source);
    FMinimumRange = s->FMinimumRange;
    FMaximumRange = s->FMaximumRange;
    FRangeTo = s->FRangeTo;
    FRangeFrom = s->FRangeFrom;
    FSubDivisions = s->FSubDivisions;
    FDivisions = s->FDivisions;
    FAllowScrolling = s->FAllowScrolling;
    FAllowZooming = s->FAllowZooming;
    FDivisionType = s->FDivisionType;
    FAutomaticScrolling = s->FAutomaticScrolling;
    FAllowPartialZooming = s->FAllowPartialZooming;
    FScrollStep = s->FScrollStep;
    Changed();
}

void TIWAdvSmoothTimeLineRange::Changed() {
    if (OnChange) OnChange(*this);
}

void TIWAdvSmoothTimeLineRange::Coarsen() {
    if (!FOwner) return;
    FOwner->AdjustDivisionType(FDivisions);
    FOwner->AdjustDivisionType(FSubDivisions);
}

void TIWAdvSmoothTimeLineRange::SetRangeFrom(TDateTime value) {
    if (value == FRangeFrom) return;
    if (value <= FMinimumRange) value = FMinimumRange;
    if (value >= FMaximumRange) value = FMaximumRange;
    if (FRangeTo - value > kOneMilliSecond) FRangeFrom = value;
    Coarsen();
    Changed();
}

void TIWAdvSmoothTimeLineRange::SetRangeTo(TDateTime value) {
    if (value == FRangeTo) return;
    if (value <= FMinimumRange) value = FMinimumRange;
    if (value >= FMaximumRange) value = FMaximumRange;
    // A served time line is never loaded into a window: every end is taken.
    FRangeTo = value;
    Coarsen();
    Changed();
}

void TIWAdvSmoothTimeLineRange::SetDivisions(int value) {
    if (value == FDivisions || value < 0) return;
    FDivisions = value;
    if (FOwner) FOwner->AdjustDivisionType(value);
    Changed();
}

void TIWAdvSmoothTimeLineRange::SetSubDivisions(int value) {
    if (value == FSubDivisions || value < 0) return;
    FSubDivisions = value;
    if (FOwner) FOwner->AdjustDivisionType(value);
    Changed();
}

void TIWAdvSmoothTimeLineRange::SetDivisionType(TIWAdvSmoothTimeLineDivisionType value) {
    if (value == FDivisionType) return;
    FDivisionType = value;
    Coarsen();
    Changed();
}

void TIWAdvSmoothTimeLineRange::StoreRange(TDateTime from, TDateTime to, TDateTime minimum, TDateTime maximum) {
    FMinimumRange = minimum;
    FMaximumRange = maximum;
    FRangeFrom = from;
    FRangeTo = to;
}

// ---- Range appearance -------------------------------------------------------------------------

TIWAdvSmoothTimeLineRangeAppearance::TIWAdvSmoothTimeLineRangeAppearance(TIWAdvSmoothTimeLine* AOwner)
    : FOwner(AOwner), FDivisionFont(std::make_unique<TFont>()), FSubDivisionFont(std::make_unique<TFont>()) {
    FDivisionFont->OnChange = [this](TFont&) { Changed(); };
    FSubDivisionFont->OnChange = [this](TFont&) { Changed(); };
}

TIWAdvSmoothTimeLineRangeAppearance::~TIWAdvSmoothTimeLineRangeAppearance() = default;

void TIWAdvSmoothTimeLineRangeAppearance::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothTimeLineRangeAppearance*>(&Source);
    if (!s) return TPersistent::Assign(Source);
    if (s == this) return;
    // One notice for the whole copy.
    auto keep = OnChange;
    OnChange = nullptr;
    FDivisionFont->Assign(*s->FDivisionFont);
    FSubDivisionFont->Assign(*s->FSubDivisionFont);
    OnChange = std::move(keep);
    FDivisionTickMarkColor = s->FDivisionTickMarkColor;
    FSubDivisionTickMarkColor = s->FSubDivisionTickMarkColor;
    FDivisionTickMarkSize = s->FDivisionTickMarkSize;
    FSubDivisionTickMarkSize = s->FSubDivisionTickMarkSize;
    FDivisionTickMarkWidth = s->FDivisionTickMarkWidth;
    FSubDivisionTickMarkWidth = s->FSubDivisionTickMarkWidth;
    FDivisionFormat = s->FDivisionFormat;
    FSubDivisionFormat = s->FSubDivisionFormat;
    FIndentSpacing = s->FIndentSpacing;
    FShowDivisionValue = s->FShowDivisionValue;
    FShowSubDivisionValue = s->FShowSubDivisionValue;
    Changed();
}

void TIWAdvSmoothTimeLineRangeAppearance::SetDivisionFont(const TFont& value) {
    AssignFont(*FDivisionFont, value);
    Changed();
}
void TIWAdvSmoothTimeLineRangeAppearance::SetSubDivisionFont(const TFont& value) {
    AssignFont(*FSubDivisionFont, value);
    Changed();
}

void TIWAdvSmoothTimeLineRangeAppearance::Changed() {
    if (OnChange) OnChange(*this);
}

// ---- Bar ------------------------------------------------------------------------------------------

TIWAdvSmoothTimeLineBar::TIWAdvSmoothTimeLineBar(TIWAdvSmoothTimeLine* AOwner)
    : FOwner(AOwner),
      FFill(std::make_unique<TIWGDIPFILL>()),
      FAnnotationFont(std::make_unique<TFont>()),
      FSectionCaptionFont(std::make_unique<TFont>()) {
    FFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
    FAnnotationFont->OnChange = [this](TFont&) { Changed(); };
    FSectionCaptionFont->OnChange = [this](TFont&) { Changed(); };
}

TIWAdvSmoothTimeLineBar::~TIWAdvSmoothTimeLineBar() = default;

void TIWAdvSmoothTimeLineBar::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothTimeLineBar*>(&Source);
    if (!s) return TPersistent::Assign(Source);
    if (s == this) return;
    FFill->Assign(*s->FFill);
    FHeight = s->FHeight;
    FAnnotationFont->Assign(*s->FAnnotationFont);
    FSectionCaptionFont->Assign(*s->FSectionCaptionFont);
    FAnnotationAutoPosition = s->FAnnotationAutoPosition;
    Changed();
}

void TIWAdvSmoothTimeLineBar::SetFill(const TIWGDIPFILL& value) {
    if (&value != FFill.get()) FFill->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLineBar::SetAnnotationFont(const TFont& value) {
    AssignFont(*FAnnotationFont, value);
    Changed();
}
void TIWAdvSmoothTimeLineBar::SetSectionCaptionFont(const TFont& value) {
    AssignFont(*FSectionCaptionFont, value);
    Changed();
}

void TIWAdvSmoothTimeLineBar::Changed() {
    if (FOwner) FOwner->Changed();
}

// ---- Section -------------------------------------------------------------------------------------

TIWAdvSmoothTimeLineBarSection::TIWAdvSmoothTimeLineBarSection(TIWAdvSmoothTimeLine* AOwner)
    : FOwner(AOwner),
      FFill(std::make_unique<TIWGDIPFILL>()),
      FHintFill(std::make_unique<TIWGDIPFILL>()),
      FHintFont(std::make_unique<TFont>()) {
    if (FOwner) {
        const TDateTime from = FOwner->Range().RangeFrom();
        FStartTime = from + 3 * kOneSecond;
        FEndTime = from + 5 * kOneSecond;
        FHintFill->Assign(FOwner->DefaultHintFill());
        FFill->Assign(FOwner->DefaultSectionFill());
    }
    FFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
    FHintFill->OnChange = [this](TIWGDIPFILL&) { Changed(); };
    FHintFont->OnChange = [this](TFont&) { Changed(); };
    FReady = true;
}

TIWAdvSmoothTimeLineBarSection::~TIWAdvSmoothTimeLineBarSection() = default;

void TIWAdvSmoothTimeLineBarSection::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothTimeLineBarSection*>(&Source);
    if (!s) return TPersistent::Assign(Source);
    if (s == this) return;
    FReady = false;
    FEndTime = s->FEndTime;
    FStartTime = s->FStartTime;
    FFill->Assign(*s->FFill);
    FHintFill->Assign(*s->FHintFill);
    FHintFont->Assign(*s->FHintFont);
    FHintHeight = s->FHintHeight;
    FHintWidth = s->FHintWidth;
    FHintAutoSize = s->FHintAutoSize;
    FFixedSize = s->FFixedSize;
    FFixedPosition = s->FFixedPosition;
    FHandleSize = s->FHandleSize;
    FHandleColor = s->FHandleColor;
    FCaptionTop = s->FCaptionTop;
    FCaptionLeft = s->FCaptionLeft;
    FCaption = s->FCaption;
    FCaptionLocation = s->FCaptionLocation;
    FReady = true;
    Changed();
}

void TIWAdvSmoothTimeLineBarSection::SetFill(const TIWGDIPFILL& value) {
    if (&value != FFill.get()) FFill->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLineBarSection::SetHintFill(const TIWGDIPFILL& value) {
    if (&value != FHintFill.get()) FHintFill->Assign(value);
    Changed();
}
void TIWAdvSmoothTimeLineBarSection::SetHintFont(const TFont& value) {
    AssignFont(*FHintFont, value);
    Changed();
}

void TIWAdvSmoothTimeLineBarSection::Changed() {
    if (FReady && FOwner) FOwner->SectionChanged();
}

int TIWAdvSmoothTimeLineBarSection::Index() const { return FOwner ? FOwner->TimeLineSections().IndexOf(this) : -1; }

TGPRectF TIWAdvSmoothTimeLineBarSection::SectionRect() const {
    if (!FOwner) return {};
    const TGPRectF bar = FOwner->GetBarRect();
    auto clampX = [&](double x) { return float(std::min(std::max(x, double(bar.X)), double(bar.X + bar.Width))); };
    bool start = false, end = false;
    const int draggedSection = FOwner->DraggedSection(start, end);
    const bool dragged = draggedSection >= 0 && draggedSection == Index();
    const float x1 = clampX(dragged && start ? FOwner->DragStartX() : FOwner->DateTimeToX(FStartTime));
    const float x2 = clampX(dragged && end ? FOwner->DragEndX() : FOwner->DateTimeToX(FEndTime));
    return {x1, bar.Y, x2 - x1, bar.Height};
}

// ---- Indicator ------------------------------------------------------------------------------------

TIWAdvSmoothTimeLineBarIndicator::TIWAdvSmoothTimeLineBarIndicator(TIWAdvSmoothTimeLine* AOwner)
    : FOwner(AOwner), FPicture(std::make_unique<TAdvGDIPPicture>()) {
    if (FOwner) {
        FPosition = FOwner->Range().RangeFrom() + 5 * kOneSecond;
        if (const TIWAdvSmoothTimeLineBarIndicator* d = FOwner->DefaultIndicatorOrNull()) Assign(*d);
    }
    FPicture->OnChange = [this](TPersistent&) { Changed(); };
    FReady = true;
}

TIWAdvSmoothTimeLineBarIndicator::~TIWAdvSmoothTimeLineBarIndicator() {
    if (FOwner) FOwner->ForgetIndicator(this);
}

void TIWAdvSmoothTimeLineBarIndicator::AssignVisuals(const TIWAdvSmoothTimeLineBarIndicator& s) {
    if (&s == this) return;
    const bool ready = FReady;
    FReady = false;
    FShape = s.FShape;
    FColor = s.FColor;
    FColorTo = s.FColorTo;
    FOpacity = s.FOpacity;
    FOpacityTo = s.FOpacityTo;
    FAngle = s.FAngle;
    FGradientType = s.FGradientType;
    FBorderColor = s.FBorderColor;
    FBorderOpacity = s.FBorderOpacity;
    FBorderWidth = s.FBorderWidth;
    FPicture->Assign(*s.FPicture);
    FSize = s.FSize;
    FHint = s.FHint;
    FShowTickMark = s.FShowTickMark;
    FTickMarkSize = s.FTickMarkSize;
    FTickMarkWidth = s.FTickMarkWidth;
    FTickMarkColor = s.FTickMarkColor;
    FAnnotationColor = s.FAnnotationColor;
    FAnnotationRounded = s.FAnnotationRounded;
    FAnnotationLineColor = s.FAnnotationLineColor;
    FAnnotationOpacity = s.FAnnotationOpacity;
    FAnnotationLineOpacity = s.FAnnotationLineOpacity;
    FReady = ready;
    Changed();
}

void TIWAdvSmoothTimeLineBarIndicator::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothTimeLineBarIndicator*>(&Source);
    if (!s) return TPersistent::Assign(Source);
    if (s == this) return;
    const bool ready = FReady;
    FReady = false;
    AssignVisuals(*s);
    FTag = s->FTag;
    FFixed = s->FFixed;
    FAnnotation = s->FAnnotation;
    FAnnotationPosition = s->FAnnotationPosition;
    FAnnotationImageIndex = s->FAnnotationImageIndex;
    FReady = ready;
    Changed();
}

void TIWAdvSmoothTimeLineBarIndicator::SetPicture(const TAdvGDIPPicture& value) {
    if (&value != FPicture.get()) FPicture->Assign(value);
    Changed();
}

void TIWAdvSmoothTimeLineBarIndicator::Changed() {
    if (FReady && FOwner) FOwner->IndicatorChanged();
}

int TIWAdvSmoothTimeLineBarIndicator::Index() const { return FOwner ? FOwner->TimeLineIndicators().IndexOf(this) : -1; }

TDateTime TIWAdvSmoothTimeLineBarIndicator::Position() const {
    if (!FOwner || FOwner->DraggedIndicator() < 0 || FOwner->DraggedIndicator() != Index()) return FPosition;
    const TGPRectF r = GetIndicatorRect();
    return FOwner->XToDateTime(r.X + r.Width / 2);
}

TGPRectF TIWAdvSmoothTimeLineBarIndicator::GetIndicatorRect() const {
    if (!FOwner) return {};
    const TGPRectF bar = FOwner->GetBarRect();
    const double s = FSize;
    const bool dragged = FOwner->DraggedIndicator() >= 0 && FOwner->DraggedIndicator() == Index();
    double x = (dragged ? FOwner->DragX() : FOwner->DateTimeToX(FPosition)) - s / 2;
    x = std::min(x, double(bar.X + bar.Width) - s / 2);
    x = std::max(x, double(bar.X) - s / 2);
    const double y = bar.Y + bar.Height / 2.0 - s / 2;
    return {float(x), float(y), float(s), float(s)};
}

}  // namespace qor
