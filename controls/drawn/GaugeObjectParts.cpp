// The gauge's parts and its colour styles.
#include <algorithm>

#include "controls/drawn/GaugeObject.h"
#include "platform/rtl/Exception.h"

namespace qor {

// Each Assign in these parts follows one pattern: dynamic_cast tests the source, an object of an
// unrelated type is ignored without an error, and matching fields are copied one by one. Owner and
// OnChange are left out of the copy, so the target stays attached to its own gauge. Most parts
// write the fields directly and call Changed once at the end, so a copy of five fields gives one
// notification instead of five. A field added to a part must be added to its Assign too, or copies
// will silently miss it.
void TIWAdvSmoothGaugeDigit::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeDigit*>(&Source);
    if (!s) return;
    fColor = s->fColor;
    fBackgroundColor = s->fBackgroundColor;
    fBackgroundOpacity = s->fBackgroundOpacity;
    FVisible = s->FVisible;
    FAlignment = s->FAlignment;
    Changed();
}

void TIWAdvSmoothGaugeOuterCircle::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeOuterCircle*>(&Source);
    if (!s) return;
    FColor = s->FColor;
    FWidth = s->FWidth;
    fOpacity = s->fOpacity;
    Changed();
}

void TIWAdvSmoothGaugeGloss::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeGloss*>(&Source);
    if (!s) return;
    FColor = s->FColor;
    FOpacity = s->FOpacity;
    Changed();
}

TIWAdvSmoothGaugeInnerCircle::TIWAdvSmoothGaugeInnerCircle(TIWAdvSmoothGauge* AOwner)
    : TGaugePart(AOwner), FGloss(std::make_unique<TIWAdvSmoothGaugeGloss>(AOwner)) {
    // The gloss is a separate object with its own change event, so this handler passes its edits
    // on as changes of the circle. It captures this, so the circle must stay at the same address
    // for as long as the handler is set.
    FGloss->OnChange = [this](TPersistent&) { Changed(); };
}

void TIWAdvSmoothGaugeInnerCircle::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeInnerCircle*>(&Source);
    if (!s) return;
    // Unlike the parts that copy fields directly, this one goes through its setters and the
    // gloss's own Assign, and makes no Changed call itself. Notification is left to those calls.
    SetColor(s->FColor);
    SetOpacity(s->fOpacity);
    FGloss->Assign(*s->FGloss);
}

void TIWAdvSmoothGaugeInnerCircle::SetGloss(const TIWAdvSmoothGaugeGloss& value) {
    // The value is copied into the existing gloss and the object is never replaced, which keeps
    // the OnChange handler set in the constructor. Passing the circle's own gloss skips the copy
    // but still notifies.
    if (&value != FGloss.get()) FGloss->Assign(value);
    Changed();
}

void TIWAdvSmoothGaugeOuterRim::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeOuterRim*>(&Source);
    if (!s) return;
    FColor = s->FColor;
    fOpacity = s->fOpacity;
    FWidth = s->FWidth;
    Changed();
}

void TIWAdvSmoothGaugeNeedle::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeNeedle*>(&Source);
    if (!s) return;
    FColor = s->FColor;
    FShineColor = s->FShineColor;
    FShineColorTo = s->FShineColorTo;
    FOuterCenterColor = s->FOuterCenterColor;
    FOuterCenterColorTo = s->FOuterCenterColorTo;
    FOuterCenterOpacity = s->FOuterCenterOpacity;
    FInnerCenterColor = s->FInnerCenterColor;
    FInnerCenterColorTo = s->FInnerCenterColorTo;
    FInnerCenterOpacity = s->FInnerCenterOpacity;
    Changed();
}

// ---- Threshold ----------------------------------------------------------------

TIWAdvSmoothGaugeThreshold::TIWAdvSmoothGaugeThreshold(TIWAdvSmoothGauge* AOwner) : TGaugePart(AOwner) {}

void TIWAdvSmoothGaugeThreshold::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeThreshold*>(&Source);
    if (!s) return;
    FColor = s->FColor;
    FOpacity = s->FOpacity;
    FStartAngle = s->FStartAngle;
    FSweepAngle = s->FSweepAngle;
    FCenter = s->FCenter;
    FSpan = s->FSpan;
    FStartValue = s->FStartValue;
    FEndValue = s->FEndValue;
    FThresHoldKind = s->FThresHoldKind;
    Changed();
}

// Shared tail of the setters that affect the threshold's shape. The owner's arc geometry is
// refreshed before Changed, so listeners run after the update. A threshold without an owner only
// notifies.
void TIWAdvSmoothGaugeThreshold::Recompute() {
    if (FOwner) FOwner->UpdateArcGeometry();
    Changed();
}

// Stores a value only if it differs, which spares the owner a geometry update for a repeated
// value. The comparison is exact, so even a tiny difference in a double counts as a change. The
// template is defined in this source file, so it can be instantiated only here, for the double
// fields and the threshold kind.
template <class T>
void TIWAdvSmoothGaugeThreshold::StoreGeometry(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Recompute();
}

void TIWAdvSmoothGaugeThreshold::SetStartAngle(double value) { StoreGeometry(FStartAngle, value); }
void TIWAdvSmoothGaugeThreshold::SetSweepAngle(double value) { StoreGeometry(FSweepAngle, value); }
void TIWAdvSmoothGaugeThreshold::SetStartValue(double value) { StoreGeometry(FStartValue, value); }
void TIWAdvSmoothGaugeThreshold::SetEndValue(double value) { StoreGeometry(FEndValue, value); }
void TIWAdvSmoothGaugeThreshold::SetThresholdKind(TIWAdvSmoothGaugeThresholdKind value) {
    StoreGeometry(FThresHoldKind, value);
}

void TIWAdvSmoothGaugeThreshold::SetCenter(double value) {
    // A centre outside the gauge's range is dropped silently and the old one stays; both limits
    // are accepted. With a range of 0 to 100, 100 is stored and 101 is ignored. Without an owner
    // there is no range to test, so the value is taken as it is.
    if (FOwner && (value < FOwner->MinimumValue() || value > FOwner->MaximumValue())) return;
    FCenter = value;
    Recompute();
}

void TIWAdvSmoothGaugeThreshold::SetSpan(double value) {
    // Values outside 0 to 100 are ignored, not clamped: setting 120 over a span of 30 leaves 30.
    // There is no equality test, so storing the same span again still recomputes.
    if (value < 0 || value > 100) return;
    FSpan = value;
    Recompute();
}

// ---- Arc ------------------------------------------------------------------------

TIWAdvSmoothGaugeArc::TIWAdvSmoothGaugeArc(TIWAdvSmoothGauge* AOwner)
    : TGaugePart(AOwner), FThreshold(std::make_unique<TIWAdvSmoothGaugeThreshold>(AOwner)) {
    // Threshold edits surface as changes of the arc, so a listener on the arc need not watch the
    // threshold separately.
    FThreshold->OnChange = [this](TPersistent&) { Changed(); };
}

void TIWAdvSmoothGaugeArc::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeArc*>(&Source);
    if (!s) return;
    FColor = s->FColor;
    FWidth = s->FWidth;
    FOpacity = s->FOpacity;
    FStartAngle = s->FStartAngle;
    FStopAngle = s->FStopAngle;
    // When an arc is assigned to itself the nested copy is skipped, but Changed below still runs.
    if (s != this) FThreshold->Assign(*s->FThreshold);
    Changed();
}

// Common path for both angles. The field is written first because the owner's two rebuild calls
// come next and must find the new angle. Moving an angle rebuilds the calibration as well as the
// arc geometry, whereas SetWidth refreshes only the geometry.
void TIWAdvSmoothGaugeArc::SetAngle(double& field, double value) {
    if (field == value) return;
    field = value;
    if (FOwner) {
        FOwner->UpdateArcGeometry();
        FOwner->BuildCalibration();
    }
    Changed();
}

void TIWAdvSmoothGaugeArc::SetStartAngle(double value) { SetAngle(FStartAngle, value); }
void TIWAdvSmoothGaugeArc::SetStopAngle(double value) { SetAngle(FStopAngle, value); }

void TIWAdvSmoothGaugeArc::SetWidth(double value) {
    if (FWidth == value) return;
    FWidth = value;
    if (FOwner) FOwner->UpdateArcGeometry();
    Changed();
}

void TIWAdvSmoothGaugeArc::SetThreshold(const TIWAdvSmoothGaugeThreshold& value) {
    if (&value != FThreshold.get()) FThreshold->Assign(value);
    Changed();
}

// ---- Sections -------------------------------------------------------------------

TIWAdvSmoothGaugeSection::TIWAdvSmoothGaugeSection(TIWAdvSmoothGauge* AOwner)
    : TGaugePart(AOwner), FGloss(std::make_unique<TIWAdvSmoothGaugeGloss>(AOwner)) {
    // Gloss edits go straight to the gauge through OwnerChanged, not through the section's own
    // Changed as in the inner circle.
    FGloss->OnChange = [this](TPersistent&) { OwnerChanged(); };
    // Insert makes no notification of its own, unlike Delete and Clear; the one for a new section
    // comes from this call.
    OwnerChanged();
}

TIWAdvSmoothGaugeSection::~TIWAdvSmoothGaugeSection() = default;

void TIWAdvSmoothGaugeSection::OwnerChanged() {
    if (FOwner) FOwner->Changed();
}

void TIWAdvSmoothGaugeSection::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeSection*>(&Source);
    if (!s) return;
    FColor = s->FColor;
    fOpacity = s->fOpacity;
    FGloss->Assign(*s->FGloss);
    FStartValue = s->FStartValue;
    FEndValue = s->FEndValue;
    FOuterMargin = s->FOuterMargin;
    FInnerMargin = s->FInnerMargin;
}

void TIWAdvSmoothGaugeSection::SetGloss(const TIWAdvSmoothGaugeGloss& value) {
    if (&value != FGloss.get()) FGloss->Assign(value);
    OwnerChanged();
}

TIWAdvSmoothGaugeSection& TIWAdvSmoothGaugeSections::Add() { return Insert(Count()); }

// Index may equal Count(), which appends, and Add relies on that. With three sections, 0 to 3 are
// valid here, while Delete and Items accept only 0 to 2. The list owns the section through a
// unique_ptr, so the returned reference survives later insertions that shift or reallocate the
// list, and ends when the section is deleted or the list is cleared.
TIWAdvSmoothGaugeSection& TIWAdvSmoothGaugeSections::Insert(int Index) {
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto section = std::make_unique<TIWAdvSmoothGaugeSection>(FOwner);
    TIWAdvSmoothGaugeSection& ref = *section;
    FItems.insert(FItems.begin() + Index, std::move(section));
    return ref;
}

void TIWAdvSmoothGaugeSections::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FItems.erase(FItems.begin() + Index);
    if (FOwner) FOwner->Changed();
}

void TIWAdvSmoothGaugeSections::Clear() {
    // Clearing an empty list does not notify the gauge.
    if (FItems.empty()) return;
    FItems.clear();
    if (FOwner) FOwner->Changed();
}

TIWAdvSmoothGaugeSection& TIWAdvSmoothGaugeSections::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FItems[std::size_t(Index)];
}

void TIWAdvSmoothGaugeSections::Assign(const TPersistent& Source) {
    const auto* s = dynamic_cast<const TIWAdvSmoothGaugeSections*>(&Source);
    // The self test is essential: Clear would otherwise destroy the very items about to be copied.
    if (!s || s == this) return;
    Clear();
    // A deep copy in source order. Add creates each section with this list's owner, so the copies
    // report to this gauge and not to the source's.
    for (const auto& item : s->FItems) Add().Assign(*item);
}

// ---- Colour styles ----------------------------------------------------------------

namespace {
// Short alias that keeps the table rows compact. Apart from the tsCustom row it appears once, as
// the inner centre to colour of tsOffice2003Blue. Rows are matched to fields by position, and
// colours use the TColor byte order of blue, green, red: 0xD68759 is blue D6, green 87, red 59.
constexpr TColor K = kStyleKeep;
// Columns: arc, inner circle, outer circle, threshold, digit background,
// digit, division, sub-division, needle, inner centre, inner centre to,
// outer centre, shine, value font.
constexpr TGaugeStyleColors kStyles[] = {
    // tsOffice2003Blue
    {0xD68759, 0xD68759, 0xFFD2AF, 0xFFD2AF, 0xD68759, 0x962D00, 0x962D00, 0x962D00, 0x962D00, 0xFFD2AF, K, 0x933803,
     0xD68759, 0x962D00},
    // tsOffice2003Silver
    {0xBDA4A5, 0xBDA4A5, 0xE6D8D8, 0xE6D8D8, 0xBDA4A5, 0x947C7C, 0x947C7C, 0x947C7C, 0x947C7C, 0xE6D8D8, 0xE6D8D8,
     0x957475, 0xBDA4A5, 0x947C7C},
    // tsOffice2003Olive
    {0x82C0AF, 0x82C0AF, 0xCFF0EA, 0xCFF0EA, 0x82C0AF, 0x447A63, 0x447A63, 0x447A63, 0x447A63, 0x447A63, 0x447A63,
     0x447A63, 0x447A63, 0x447A63},
    // tsOffice2003Classic
    {0x808080, 0x808080, 0xF2F2F2, 0xF2F2F2, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0xF2F2F2, 0xF2F2F2,
     0x808080, 0x808080, 0x808080},
    // tsOffice2007Luna
    {0xFFEFE3, 0xFFD2AF, 0xFFD2AF, 0xFFD2AF, 0xFFEFE3, 0x962D00, 0x962D00, 0x962D00, 0xFFD2AF, 0xFFD2AF, 0xFFD2AF,
     0xFFD1AD, 0xFFEFE3, 0x962D00},
    // tsOffice2007Obsidian
    {0xF2F1F0, 0x5C534C, 0x5C534C, 0x5C534C, 0xF2F1F0, 0xF2F1F0, 0xF2F1F0, 0xF2F1F0, 0xF2F1F0, 0xF2F1F0, 0xF2F1F0,
     0xFFD1AD, 0xF2F1F0, 0xF2F1F0},
    // tsWindowsXP
    {0x5C534C, clBtnFace, clBtnFace, clBtnFace, 0x5C534C, 0x5C534C, 0x5C534C, 0x5C534C, 0x5C534C, 0x5C534C, 0x5C534C,
     0xFFD1AD, 0x5C534C, 0x5C534C},
    // tsWhidbey
    {0xF5F9FA, 0xEBEEEF, 0xEBEEEF, 0x5C534C, 0xF5F9FA, 0x5C534C, 0x5C534C, 0x5C534C, 0x5C534C, 0xF5F9FA, 0xF5F9FA,
     0xFFD1AD, 0xF5F9FA, 0x5C534C},
    // tsCustom: never read
    {K, K, K, K, K, K, K, K, K, K, K, K, K, K},
    // tsOffice2007Silver
    {0xCAC1BA, 0xCAC1BA, 0xCAC1BA, 0xF8F7F6, 0xCAC1BA, 0x5C534C, 0x5C534C, 0x5C534C, 0x5C534C, 0xF5F9FA, 0xF5F9FA,
     0xFFD1AD, 0xF8F7F6, 0x5C534C},
    // tsWindowsVista
    {0xE0DAD1, 0xF3F1EA, 0xADA9A5, 0xD8CEC2, 0xFFFFFF, 0x000000, 0xB3ADA2, 0xD2D9DE, 0x989684, 0xFDF8F1, 0x000000,
     0xFCEFD5, 0xD1D1D1, 0x000000},
    // tsWindows7
    {0xE0DAD1, 0xF3F1EA, 0xADA9A5, 0xD8CEC2, 0xFFFFFF, 0x000000, 0xB3ADA2, 0xD2D9DE, 0x989684, 0xFDF8F1, 0x000000,
     0xFCEFD5, 0xD1D1D1, 0x000000},
    // tsTerminal
    {clBtnFace, clBtnFace, clBtnFace, 0x808080, clBtnFace, 0x000000, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080,
     clHighlight, clNone, 0x000000},
};
// Rows are indexed by the style's numeric value, so there must be one for each value up to
// tsTerminal, including the tsCustom placeholder. This catches a missing or extra row but not two
// rows in the wrong order.
static_assert(std::size(kStyles) == tsTerminal + 1);
}  // namespace

// Returns a pointer into the static table, which callers must not free, or nullptr when the style
// has no preset: tsCustom, or a value beyond the table. The cast to size_t turns a negative value
// into a huge one, so the single upper bound test rejects it too.
const TGaugeStyleColors* GaugeStyleColors(TQVOStyle AStyle) {
    if (AStyle == tsCustom || std::size_t(AStyle) >= std::size(kStyles)) return nullptr;
    return &kStyles[AStyle];
}

}  // namespace qor
