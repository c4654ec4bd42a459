#pragma once
// The time line drawing object: a bar standing for a date range, tick marks
// and date texts under it, coloured sections on it and indicators with
// optional annotation boxes, drawn into a bitmap; a point of the picture
// resolves to a section, an indicator or a date. Its settings live in the
// item objects below, which report their changes to the time line.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "controls/drawn/Drawing.h"
#include "controls/drawn/Fill.h"
#include "foundation/ComponentStyle.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/IWAdvSmoothGDIP.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"

namespace qor {

class TIWAdvSmoothTimeLine;
class TIWAdvSmoothTimeLineBarSection;
class TIWComponent;
class TImageList;
class TPopupMenu;
class TIWAdvSmoothTimeLineBarIndicator;

enum TIWAdvSmoothTimeLineDivisionType : std::uint8_t {
    dtFixedNumber,
    dtMilliSecond,
    dtSecond,
    dtMinute,
    dtHour,
    dtDay,
    dtMonth,
    dtYear
};
enum TIWAdvSmoothTimeLineCaptionLocation : std::uint8_t {
    cpTopLeft,
    cpTopCenter,
    cpTopRight,
    cpCenterLeft,
    cpCenterCenter,
    cpCenterRight,
    cpBottomLeft,
    cpBottomCenter,
    cpBottomRight,
    cpCustom
};
enum TAnnotationAutoPosition : std::uint8_t { apNone, apLeft, apRight };
enum TIWAdvSmoothTimeLineBarIndicatorShape : std::uint8_t {
    isTriangleUp,
    isTriangleDown,
    isSquare,
    isDiamond,
    isCircle,
    isNone,
    isPicture
};
enum TIWAdvSmoothTimeLineBarAnnotationPosition : std::uint8_t { apOnTop, apAtBottom };
enum TTimeLineValueType : std::uint8_t { vtDivision, vtSubDivision };

using TTimeLineNotifyEvent = std::function<void(TPersistent& Sender)>;
using TIWAdvSmoothTimeLineDivisionText =
    std::function<void(TPersistent& Sender, TDateTime DivisionValue, std::string& DivisionValueString)>;
using TIWAdvSmoothTimeLineClick = std::function<void(TPersistent& Sender, TDateTime Position)>;
using TIWAdvSmoothTimeLineIndicatorClick =
    std::function<void(TPersistent& Sender, TIWAdvSmoothTimeLineBarIndicator& indicator)>;
using TIWAdvSmoothTimeLineSectionClick =
    std::function<void(TPersistent& Sender, TIWAdvSmoothTimeLineBarSection& section)>;
using TIWAdvSmoothTimeLineIndicatorPosition =
    std::function<void(TPersistent& Sender, TIWAdvSmoothTimeLineBarIndicator& indicator, TDateTime Position)>;
using TIWAdvSmoothTimeLineSectionPosition = std::function<void(
    TPersistent& Sender, TIWAdvSmoothTimeLineBarSection& section, TDateTime StartTime, TDateTime EndTime)>;

#define QOR_TL_PROPERTY(Type, Name, Field) \
    Type Name() const { return Field; }    \
    void Set##Name(const Type& value) {    \
        if (Field == value) return;        \
        Field = value;                     \
        Changed();                         \
    }

// The shown range, its bounds and how it is divided.
class TIWAdvSmoothTimeLineRange : public TPersistent {
public:
    explicit TIWAdvSmoothTimeLineRange(TIWAdvSmoothTimeLine* AOwner) : FOwner(AOwner) {}
    std::string ClassName() const override { return "TIWAdvSmoothTimeLineRange"; }
    // Every value as it stands (no clamping, no coarsening), then OnChange.
    void Assign(const TPersistent& Source) override;

    TDateTime MinimumRange() const { return FMinimumRange; }
    void SetMinimumRange(TDateTime value) { Store(FMinimumRange, value); }
    TDateTime MaximumRange() const { return FMaximumRange; }
    void SetMaximumRange(TDateTime value) { Store(FMaximumRange, value); }
    // Clamped to the bounds; kept only more than a millisecond before
    // RangeTo (RangeTo: after RangeFrom).
    TDateTime RangeFrom() const { return FRangeFrom; }
    void SetRangeFrom(TDateTime value);
    TDateTime RangeTo() const { return FRangeTo; }
    void SetRangeTo(TDateTime value);
    bool AllowPartialZooming() const { return FAllowPartialZooming; }
    void SetAllowPartialZooming(bool value) { Store(FAllowPartialZooming, value); }
    bool AllowScrolling() const { return FAllowScrolling; }
    void SetAllowScrolling(bool value) { Store(FAllowScrolling, value); }
    int ScrollStep() const { return FScrollStep; }
    void SetScrollStep(int value) { Store(FScrollStep, value); }
    bool AllowZooming() const { return FAllowZooming; }
    void SetAllowZooming(bool value) { Store(FAllowZooming, value); }
    bool AutomaticScrolling() const { return FAutomaticScrolling; }
    void SetAutomaticScrolling(bool value) { Store(FAutomaticScrolling, value); }
    // A negative value or the current one is ignored.
    int Divisions() const { return FDivisions; }
    void SetDivisions(int value);
    int SubDivisions() const { return FSubDivisions; }
    void SetSubDivisions(int value);
    TIWAdvSmoothTimeLineDivisionType DivisionType() const { return FDivisionType; }
    void SetDivisionType(TIWAdvSmoothTimeLineDivisionType value);
    // Coarsening writes the type without further notice.
    void StoreDivisionType(TIWAdvSmoothTimeLineDivisionType value) { FDivisionType = value; }
    // Direct writes (SetTimeLineRange): no clamping, no notice.
    void StoreRange(TDateTime from, TDateTime to, TDateTime minimum, TDateTime maximum);

    void Changed();
    TTimeLineNotifyEvent OnChange;

private:
    template <class T>
    void Store(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Coarsen();

    TIWAdvSmoothTimeLine* FOwner;
    TDateTime FMinimumRange = 0, FMaximumRange = 0, FRangeTo = 0, FRangeFrom = 0;
    bool FAllowPartialZooming = true, FAllowScrolling = true;
    int FScrollStep = 5;
    bool FAllowZooming = true, FAutomaticScrolling = true;
    int FDivisions = 2, FSubDivisions = 5;
    TIWAdvSmoothTimeLineDivisionType FDivisionType = dtFixedNumber;
};

// Ticks, fonts and formats of the division texts.
class TIWAdvSmoothTimeLineRangeAppearance : public TPersistent {
public:
    explicit TIWAdvSmoothTimeLineRangeAppearance(TIWAdvSmoothTimeLine* AOwner);
    ~TIWAdvSmoothTimeLineRangeAppearance() override;
    std::string ClassName() const override { return "TIWAdvSmoothTimeLineRangeAppearance"; }
    void Assign(const TPersistent& Source) override;

    TFont& DivisionFont() const { return *FDivisionFont; }
    void SetDivisionFont(const TFont& value);
    TFont& SubDivisionFont() const { return *FSubDivisionFont; }
    void SetSubDivisionFont(const TFont& value);
    QOR_TL_PROPERTY(TColor, DivisionTickMarkColor, FDivisionTickMarkColor)
    QOR_TL_PROPERTY(TColor, SubDivisionTickMarkColor, FSubDivisionTickMarkColor)
    QOR_TL_PROPERTY(int, DivisionTickMarkSize, FDivisionTickMarkSize)
    QOR_TL_PROPERTY(int, SubDivisionTickMarkSize, FSubDivisionTickMarkSize)
    QOR_TL_PROPERTY(int, DivisionTickMarkWidth, FDivisionTickMarkWidth)
    QOR_TL_PROPERTY(int, SubDivisionTickMarkWidth, FSubDivisionTickMarkWidth)
    QOR_TL_PROPERTY(std::string, DivisionFormat, FDivisionFormat)
    QOR_TL_PROPERTY(std::string, SubDivisionFormat, FSubDivisionFormat)
    QOR_TL_PROPERTY(int, IndentSpacing, FIndentSpacing)
    QOR_TL_PROPERTY(bool, ShowDivisionValue, FShowDivisionValue)
    QOR_TL_PROPERTY(bool, ShowSubDivisionValue, FShowSubDivisionValue)

    void Changed();
    TTimeLineNotifyEvent OnChange;

private:
    [[maybe_unused]] TIWAdvSmoothTimeLine* FOwner;
    std::unique_ptr<TFont> FDivisionFont, FSubDivisionFont;
    TColor FDivisionTickMarkColor = clBlack, FSubDivisionTickMarkColor = clBlack;
    int FDivisionTickMarkSize = 10, FSubDivisionTickMarkSize = 8;
    int FDivisionTickMarkWidth = 2, FSubDivisionTickMarkWidth = 1;
    std::string FDivisionFormat = "hh:nn:ss", FSubDivisionFormat = "hh:nn:ss";
    int FIndentSpacing = 20;
    bool FShowDivisionValue = true, FShowSubDivisionValue = true;
};

// Fill and height of the bar, the annotation and section caption fonts.
class TIWAdvSmoothTimeLineBar : public TPersistent {
public:
    explicit TIWAdvSmoothTimeLineBar(TIWAdvSmoothTimeLine* AOwner);
    ~TIWAdvSmoothTimeLineBar() override;
    std::string ClassName() const override { return "TIWAdvSmoothTimeLineBar"; }
    void Assign(const TPersistent& Source) override;

    TIWGDIPFILL& Fill() const { return *FFill; }
    void SetFill(const TIWGDIPFILL& value);
    QOR_TL_PROPERTY(int, Height, FHeight)
    TFont& AnnotationFont() const { return *FAnnotationFont; }
    void SetAnnotationFont(const TFont& value);
    // Stored and copied; the layout does not use it.
    QOR_TL_PROPERTY(TAnnotationAutoPosition, AnnotationAutoPosition, FAnnotationAutoPosition)
    TFont& SectionCaptionFont() const { return *FSectionCaptionFont; }
    void SetSectionCaptionFont(const TFont& value);
    // Published; the bar reports to its owner directly and never fires it.
    TTimeLineNotifyEvent OnChange;

private:
    void Changed();
    TIWAdvSmoothTimeLine* FOwner;
    std::unique_ptr<TIWGDIPFILL> FFill;
    int FHeight = 10;
    std::unique_ptr<TFont> FAnnotationFont, FSectionCaptionFont;
    TAnnotationAutoPosition FAnnotationAutoPosition = apNone;
};

// A coloured band from StartTime to EndTime on the bar.
class TIWAdvSmoothTimeLineBarSection : public TPersistent {
public:
    // Times and fills from the owner at this moment.
    explicit TIWAdvSmoothTimeLineBarSection(TIWAdvSmoothTimeLine* AOwner);
    ~TIWAdvSmoothTimeLineBarSection() override;
    std::string ClassName() const override { return "TIWAdvSmoothTimeLineBarSection"; }
    // Everything but Hint and Tag.
    void Assign(const TPersistent& Source) override;

    QOR_TL_PROPERTY(std::string, Caption, FCaption)
    QOR_TL_PROPERTY(TIWAdvSmoothTimeLineCaptionLocation, CaptionLocation, FCaptionLocation)
    QOR_TL_PROPERTY(int, CaptionLeft, FCaptionLeft)
    QOR_TL_PROPERTY(int, CaptionTop, FCaptionTop)
    QOR_TL_PROPERTY(int, HandleSize, FHandleSize)
    QOR_TL_PROPERTY(TColor, HandleColor, FHandleColor)
    QOR_TL_PROPERTY(bool, FixedSize, FFixedSize)
    QOR_TL_PROPERTY(bool, FixedPosition, FFixedPosition)
    QOR_TL_PROPERTY(TDateTime, StartTime, FStartTime)
    QOR_TL_PROPERTY(TDateTime, EndTime, FEndTime)
    QOR_TL_PROPERTY(std::string, Hint, FHint)
    QOR_TL_PROPERTY(bool, HintAutoSize, FHintAutoSize)
    QOR_TL_PROPERTY(int, HintWidth, FHintWidth)
    QOR_TL_PROPERTY(int, HintHeight, FHintHeight)
    QOR_TL_PROPERTY(int, Tag, FTag)
    TIWGDIPFILL& Fill() const { return *FFill; }
    void SetFill(const TIWGDIPFILL& value);
    TIWGDIPFILL& HintFill() const { return *FHintFill; }
    void SetHintFill(const TIWGDIPFILL& value);
    TFont& HintFont() const { return *FHintFont; }
    void SetHintFont(const TFont& value);

    // (x1, bar.Y, x2 - x1, bar.Height), the ends clamped to the bar; an edge
    // being dragged lies at the pointer instead.
    TGPRectF SectionRect() const;
    int Index() const;
    TIWAdvSmoothTimeLine* Owner() const { return FOwner; }

    // The size handles' fade: their opacity now and where the timer takes it.
    std::uint8_t SizeHandleOpacity() const { return FSizeHandleOpacity; }
    std::uint8_t SizeHandleOpacityTo() const { return FSizeHandleOpacityTo; }
    bool SizeHandleAnimation() const { return FSizeHandleAnimation; }

private:
    friend class TIWAdvSmoothTimeLine;
    void Changed();
    TIWAdvSmoothTimeLine* FOwner;
    bool FSizeHandleAnimationStarted = false, FSizeHandleAnimation = false, FDoSizeHandleAnimation = false;
    std::uint8_t FSizeHandleOpacity = 0, FSizeHandleOpacityTo = 0;
    std::string FCaption;
    TIWAdvSmoothTimeLineCaptionLocation FCaptionLocation = cpCenterLeft;
    int FCaptionLeft = 0, FCaptionTop = 0;
    int FHandleSize = 6;
    TColor FHandleColor = clHighlight;
    bool FFixedSize = false, FFixedPosition = false;
    std::unique_ptr<TIWGDIPFILL> FFill, FHintFill;
    TDateTime FStartTime = 0, FEndTime = 0;
    std::string FHint;
    std::unique_ptr<TFont> FHintFont;
    bool FHintAutoSize = true;
    int FHintWidth = 50, FHintHeight = 20;
    int FTag = 0;
    bool FReady = false;
};

// A marker at one point in time, with an optional annotation box.
class TIWAdvSmoothTimeLineBarIndicator : public TPersistent {
public:
    // Position from the owner's RangeFrom, the rest from its DefaultIndicator.
    explicit TIWAdvSmoothTimeLineBarIndicator(TIWAdvSmoothTimeLine* AOwner);
    ~TIWAdvSmoothTimeLineBarIndicator() override;
    std::string ClassName() const override { return "TIWAdvSmoothTimeLineBarIndicator"; }
    // Everything but Position.
    void Assign(const TPersistent& Source) override;
    // The look only.
    void AssignVisuals(const TIWAdvSmoothTimeLineBarIndicator& Source);

    // Reported on every write, equal or not. While the indicator is dragged
    // it reads the time under the dragged shape's centre.
    TDateTime Position() const;
    void SetPosition(TDateTime value) {
        FPosition = value;
        Changed();
    }
    QOR_TL_PROPERTY(TIWAdvSmoothTimeLineBarIndicatorShape, Shape, FShape)
    QOR_TL_PROPERTY(bool, Fixed, FFixed)
    QOR_TL_PROPERTY(TColor, Color, FColor)
    QOR_TL_PROPERTY(TColor, ColorTo, FColorTo)
    QOR_TL_PROPERTY(std::uint8_t, Opacity, FOpacity)
    QOR_TL_PROPERTY(std::uint8_t, OpacityTo, FOpacityTo)
    QOR_TL_PROPERTY(int, Angle, FAngle)
    QOR_TL_PROPERTY(TAdvGradientType, GradientType, FGradientType)
    QOR_TL_PROPERTY(TColor, BorderColor, FBorderColor)
    QOR_TL_PROPERTY(std::uint8_t, BorderOpacity, FBorderOpacity)
    QOR_TL_PROPERTY(int, BorderWidth, FBorderWidth)
    QOR_TL_PROPERTY(int, Size, FSize)
    QOR_TL_PROPERTY(std::string, Hint, FHint)
    QOR_TL_PROPERTY(bool, ShowTickMark, FShowTickMark)
    QOR_TL_PROPERTY(int, TickMarkSize, FTickMarkSize)
    QOR_TL_PROPERTY(int, TickMarkWidth, FTickMarkWidth)
    QOR_TL_PROPERTY(TColor, TickMarkColor, FTickMarkColor)
    QOR_TL_PROPERTY(std::string, Annotation, FAnnotation)
    QOR_TL_PROPERTY(TColor, AnnotationColor, FAnnotationColor)
    QOR_TL_PROPERTY(std::uint8_t, AnnotationOpacity, FAnnotationOpacity)
    QOR_TL_PROPERTY(TColor, AnnotationLineColor, FAnnotationLineColor)
    QOR_TL_PROPERTY(std::uint8_t, AnnotationLineOpacity, FAnnotationLineOpacity)
    QOR_TL_PROPERTY(TIWAdvSmoothTimeLineBarAnnotationPosition, AnnotationPosition, FAnnotationPosition)
    // An entry of the owner's ImageList shown in the annotation box; -1 for
    // none.
    QOR_TL_PROPERTY(int, AnnotationImageIndex, FAnnotationImageIndex)
    // Popped up by a right click on the indicator; not owned, not copied by
    // Assign.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value) {
        if (value == FPopupMenu) return;
        FPopupMenu = value;
        Changed();
    }
    QOR_TL_PROPERTY(bool, AnnotationRounded, FAnnotationRounded)
    QOR_TL_PROPERTY(int, Tag, FTag)
    TAdvGDIPPicture& Picture() const { return *FPicture; }
    void SetPicture(const TAdvGDIPPicture& value);

    // The shape's square: centred on Position (on the pointer while
    // dragged), the centre kept on the bar.
    TGPRectF GetIndicatorRect() const;
    int Index() const;
    TIWAdvSmoothTimeLine* Owner() const { return FOwner; }

private:
    void Changed();
    TIWAdvSmoothTimeLine* FOwner;
    TDateTime FPosition = 0;
    TIWAdvSmoothTimeLineBarIndicatorShape FShape = isDiamond;
    bool FFixed = false;
    TColor FColor = clGray, FColorTo = clSilver;
    std::uint8_t FOpacity = 255, FOpacityTo = 255;
    int FAngle = 0;
    TAdvGradientType FGradientType = gtForwardDiagonal;
    TColor FBorderColor = clBlack;
    std::uint8_t FBorderOpacity = 255;
    int FBorderWidth = 1;
    std::unique_ptr<TAdvGDIPPicture> FPicture;
    int FSize = 15;
    std::string FHint;
    bool FShowTickMark = true;
    int FTickMarkSize = 10, FTickMarkWidth = 1;
    TColor FTickMarkColor = clBlack;
    std::string FAnnotation;
    TColor FAnnotationColor = clSilver;
    std::uint8_t FAnnotationOpacity = 255;
    TColor FAnnotationLineColor = clBlack;
    std::uint8_t FAnnotationLineOpacity = 255;
    TIWAdvSmoothTimeLineBarAnnotationPosition FAnnotationPosition = apOnTop;
    int FAnnotationImageIndex = -1;
    TPopupMenu* FPopupMenu = nullptr;
    bool FAnnotationRounded = false;
    int FTag = 0;
    bool FReady = false;
};

#undef QOR_TL_PROPERTY

// An owning list of sections or indicators; the items report their changes
// to the time line themselves.
template <class T>
class TTimeLineItems : public TPersistent {
public:
    explicit TTimeLineItems(TIWAdvSmoothTimeLine* AOwner) : FOwner(AOwner) {}
    std::string ClassName() const override { return "TTimeLineItems"; }
    // Empties this list and adds one item per source item, assigned from it.
    void Assign(const TPersistent& Source) override {
        const auto* src = dynamic_cast<const TTimeLineItems*>(&Source);
        if (!src) return TPersistent::Assign(Source);
        if (src == this) return;
        Clear();
        for (const auto& item : src->FItems) Add().Assign(*item);
    }
    T& Add() { return Insert(Count()); }
    // Raises EListError for an index outside 0..Count.
    T& Insert(int Index);
    void Delete(int Index);
    void Clear() {
        while (Count() > 0) Delete(Count() - 1);
    }
    int Count() const { return int(FItems.size()); }
    T& Items(int Index) const;
    T& operator[](int Index) const { return Items(Index); }
    int IndexOf(const T* item) const {
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == item) return int(i);
        return -1;
    }
    TIWAdvSmoothTimeLine* GetOwner() const { return FOwner; }
    // Published; never fired.
    TTimeLineNotifyEvent OnChange;

private:
    TIWAdvSmoothTimeLine* FOwner;
    std::vector<std::unique_ptr<T>> FItems;
};

using TIWAdvSmoothTimeLineBarSections = TTimeLineItems<TIWAdvSmoothTimeLineBarSection>;
using TIWAdvSmoothTimeLineBarIndicators = TTimeLineItems<TIWAdvSmoothTimeLineBarIndicator>;

// An indicator with an annotation and the box computed for it.
struct TIWAdvSmoothTimeLineAnnotationItem {
    TGPRectF FRectangle;
    TIWAdvSmoothTimeLineBarIndicator* FIndicator = nullptr;  // not owned
};
using TIWAdvSmoothTimeLineAnnotationList = std::vector<TIWAdvSmoothTimeLineAnnotationItem>;

struct TTimeLineValue {
    TDateTime d = 0;
    std::string str;
    TGPPointF postext;
    TGPRectF recttext;
    TTimeLineValueType tp = vtDivision;
};

// Inside, bar and value-area rectangles of a time line.
struct TTimeLineGeometry {
    TRect Inside;
    TGPRectF Bar;
    TGPRectF ValueArea;
};

// The section hint window: the hovered section's hint drawn into a buffer
// that a desktop window would show at Left, Top. Without a window system it
// is the buffer and where it would stand.
class TAdvSmoothSectionHint {
public:
    explicit TAdvSmoothSectionHint(TIWAdvSmoothTimeLine& ATimeLine) : FTimeLine(ATimeLine) {}
    // Drops the old buffer and draws again.
    void Init();
    // Draws the hovered section's hint into a new buffer of the window's size.
    void Draw();
    void Show() { FVisible = true; }
    void Hide() { FVisible = false; }
    bool Visible() const { return FVisible; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetBounds(int left, int top, int width, int height);
    // Null until drawn.
    TGPBitmap* MainBuffer() const { return FMainBuffer.get(); }

private:
    TIWAdvSmoothTimeLine& FTimeLine;
    std::unique_ptr<TGPBitmap> FMainBuffer;
    bool FVisible = false;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
};

// Where the pointer is: over a section's edge the sizing cursor.
enum TTimeLineCursor : std::uint8_t { tcDefault, tcSizeWE };

class TIWAdvSmoothTimeLine : public TPersistent, public IComponentStyle {
public:
    static constexpr std::uint32_t kVersionNr = 0x01010002;
    static constexpr int kDefaultWidth = 500, kDefaultHeight = 80;
    // How far a box moves per step when two annotations overlap.
    static constexpr float kAnnotationStep = 15;
    enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
    // The animation timer's period; Tick stands for one firing.
    static constexpr int kTimerInterval = 50;
    // A drag shorter than this (in both directions) is a click.
    static constexpr int kDragThreshold = 2;
    // A time-line drag released within this many milliseconds may flick.
    static constexpr int kFlickTime = 200;
    // A flick travels this many times the dragged distance.
    static constexpr int kFlickDistance = 10;
    // Half the width of a section edge's grip, and how far the size area
    // reaches beyond the section.
    static constexpr int kHandleGrip = 3, kSizeArea = 5;
    // The section hint window stands this far below the pointer.
    static constexpr int kHintOffset = 20;
    // One wheel notch.
    static constexpr int kWheelDelta = 120;

    TIWAdvSmoothTimeLine();
    ~TIWAdvSmoothTimeLine() override;
    std::string ClassName() const override { return "TIWAdvSmoothTimeLine"; }
    void Assign(const TPersistent& Source) override;

    int Width() const { return FWidth; }
    void SetWidth(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);

    TIWAdvSmoothTimeLineRange& Range() const { return *FRange; }
    void SetRange(const TIWAdvSmoothTimeLineRange& value);
    TIWAdvSmoothTimeLineRangeAppearance& RangeAppearance() const { return *FRangeAppearance; }
    void SetRangeAppearance(const TIWAdvSmoothTimeLineRangeAppearance& value);
    TIWGDIPFILL& Fill() const { return *FFill; }
    void SetFill(const TIWGDIPFILL& value);
    TIWAdvSmoothTimeLineBar& TimeLineBar() const { return *FTimeLineBar; }
    void SetTimeLineBar(const TIWAdvSmoothTimeLineBar& value);
    TIWAdvSmoothTimeLineBarSections& TimeLineSections() const { return *FSections; }
    void SetTimeLineSections(const TIWAdvSmoothTimeLineBarSections& value);
    TIWAdvSmoothTimeLineBarIndicators& TimeLineIndicators() const { return *FIndicators; }
    void SetTimeLineIndicators(const TIWAdvSmoothTimeLineBarIndicators& value);
    TIWGDIPFILL& DefaultSectionFill() const { return *FDefaultSectionFill; }
    void SetDefaultSectionFill(const TIWGDIPFILL& value);
    TIWGDIPFILL& DefaultHintFill() const { return *FDefaultHintFill; }
    void SetDefaultHintFill(const TIWGDIPFILL& value);
    // Null only while the time line is built.
    TIWAdvSmoothTimeLineBarIndicator* DefaultIndicatorOrNull() const { return FDefaultIndicator.get(); }
    TIWAdvSmoothTimeLineBarIndicator& DefaultIndicator() const { return *FDefaultIndicator; }
    void SetDefaultIndicator(const TIWAdvSmoothTimeLineBarIndicator& value);
    int VerticalMargin() const { return FVerticalMargin; }
    void SetVerticalMargin(int value);
    int HorizontalMargin() const { return FHorizontalMargin; }
    void SetHorizontalMargin(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // The pictures of the annotation boxes; not owned, not copied by Assign.
    TImageList* ImageList() const { return FImageList; }
    void SetImageList(TImageList* value);
    // A component going away: the image list and the indicators' menus
    // that are that component are forgotten.
    void Notification(const TIWComponent* AComponent);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    std::string Version() const { return VersionText(kVersionNr); }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Writes the four range values directly, then notifies.
    void SetTimeLineRange(TDateTime ARangeFrom, TDateTime ARangeTo);
    void SetTimeLineRange(TDateTime ARangeFrom, TDateTime ARangeTo, TDateTime AMinimumRange, TDateTime AMaximumRange);

    // The range mapping: not clamped one way, clamped to the range the other.
    double DateTimeToX(TDateTime Value) const;
    TDateTime XToDateTime(double X) const;
    TTimeLineGeometry Geometry() const;
    TGPRectF GetBarRect() const { return Geometry().Bar; }
    // The value of the Index-th calendar step of Count units.
    TDateTime GetDivisionValue(TIWAdvSmoothTimeLineDivisionType Type, int Count, int Index) const;
    // Moves DivisionType to coarser units while a step of Count units would
    // be narrower than a pixel of the bar (stops at years).
    void AdjustDivisionType(int Count);

    // The derived data as last rebuilt.
    const std::vector<TTimeLineValue>& TimeLineValues() const { return FTimeLineValues; }
    int TotalIndent() const { return FTotalIndent; }
    const TIWAdvSmoothTimeLineAnnotationList& AnnotationListTop() const { return FAnnotationListTop; }
    const TIWAdvSmoothTimeLineAnnotationList& AnnotationListBottom() const { return FAnnotationListBottom; }
    void BuildTimeLineValues();
    void CalculateAnnotations();

    void DrawTimeLine(TCanvas* ACanvas, TGPImage* Image, bool UseImage);
    // A bitmap of the time line's own size (the size arguments are not
    // used), encoded into Filename.
    Status SaveToImage(const std::string& Filename, int ImageWidth, int ImageHeight, TImageType ImageType,
                       int ImageQualityPercentage);
    void SetComponentStyle(TQVOStyle AStyle) override;

    // Hit tests; -1 for none.
    int StartHandleAtXY(int X, int Y) const;
    int EndHandleAtXY(int X, int Y) const;
    int SizeAreaAtXY(int X, int Y) const;
    int SectionAtXY(int X, int Y) const;
    // From the StartIndex-th indicator on, then the annotation boxes.
    int IndicatorAtXY(int X, int Y, int StartIndex, bool& OnAnnotation) const;
    int MovableIndicatorsAtXY(int X, int Y) const;

    // A whole button press at one point: down, up, then OnTimeLineClick with
    // the time under X.
    void DoMouseClick(TMouseButton Button, bool Ctrl, int X, int Y);
    // The pointer: a button goes down, the pointer moves (with or without
    // a button down), the button comes up, the wheel turns (delta in
    // 120ths of a notch, negative towards the user), the pointer leaves.
    void MouseDown(TMouseButton Button, bool Ctrl, int X, int Y);
    void MouseMove(bool Ctrl, int X, int Y);
    void MouseUp(TMouseButton Button, bool Ctrl, int X, int Y);
    void MouseWheel(int WheelDelta, bool Ctrl, int X, int Y);
    void MouseLeave();
    // One firing of the animation timer: automatic scrolling while an
    // indicator is dragged beyond the bar, the flick, the handles' fade.
    void Tick();
    // The hint of the indicator under the point (OnIndicatorHint may change
    // it); false when there is none.
    bool IndicatorHint(int X, int Y, std::string& Hint);
    // The section hint window's size for a section: its text (or fixed
    // size) plus 5, at least its hint picture, plus 1.
    TGPPoint SectionHintSize(const TIWAdvSmoothTimeLineBarSection& Section) const;
    // Draws the hovered section's hint into a bitmap at (0, 0).
    void DrawSectionHint(TGPGraphics& g) const;
    const TAdvSmoothSectionHint& SectionHintWindow() const { return *Fh; }
    TTimeLineCursor Cursor() const { return FCursor; }
    bool Focused() const { return FFocused; }
    int HoveredIndicator() const { return FHoveredIndicator; }
    int HoveredSection() const { return FHoveredSection; }
    // The range is being flicked towards its targets.
    bool Animating() const { return FAnimateRangeFrom || FAnimateRangeTo; }
    // Milliseconds of a steady clock; tests give their own.
    std::function<std::int64_t()> TickCount;
    // Turns a point of the time line into one of the screen, for a holder
    // that shows it on one; unset, the two are the same.
    std::function<void(int& X, int& Y)> ClientToScreen;

    // What is being dragged: the indicator (-1 none) with the pointer's x,
    // the section (-1 none) with its edges' x.
    int DraggedIndicator() const;
    int DragX() const { return FPx; }
    int DraggedSection(bool& Start, bool& End) const;
    double DragStartX() const { return FSecStartX; }
    double DragEndX() const { return FSecEndX; }

    // Section and indicator hooks.
    void SectionChanged() { Changed(); }
    void IndicatorChanged();
    // An indicator going away leaves the annotation lists.
    void ForgetIndicator(const TIWAdvSmoothTimeLineBarIndicator* indicator);
    // Notifies a change: OnChange.
    void Changed();

    TTimeLineNotifyEvent OnChange;
    TIWAdvSmoothTimeLineDivisionText OnDivisionText;
    TIWAdvSmoothTimeLineDivisionText OnSubDivisionText;
    TIWAdvSmoothTimeLineIndicatorClick OnIndicatorClick;
    TIWAdvSmoothTimeLineSectionClick OnSectionClick;
    TIWAdvSmoothTimeLineIndicatorPosition OnIndicatorPositionChanged;
    TIWAdvSmoothTimeLineSectionPosition OnSectionPositionChanged;
    // Fired while an indicator or a section is dragged.
    TIWAdvSmoothTimeLineIndicatorPosition OnIndicatorPositionChanging;
    TIWAdvSmoothTimeLineSectionPosition OnSectionPositionChanging;
    std::function<void(TPersistent& Sender, TIWAdvSmoothTimeLineBarIndicator& indicator, std::string& hint)>
        OnIndicatorHint;
    TIWAdvSmoothTimeLineClick OnTimeLineClick;

private:
    void RangeChanged();
    void Rebuild();
    // The calendar values of Count units from the first step up to RangeTo.
    std::vector<TDateTime> CalendarValues(TIWAdvSmoothTimeLineDivisionType Type, int Count) const;
    static bool IsDivisionValue(const std::vector<TDateTime>& divValues, TDateTime v);
    void TextRows(double areaWidth);
    TGPRectF AnnotationBox(const TIWAdvSmoothTimeLineBarIndicator& ind, bool top, class TGPGraphics& g,
                           const TGPFont* font) const;
    // The entry of the image list an annotation shows, -1 for none.
    int AnnotationImage(const TIWAdvSmoothTimeLineBarIndicator& ind) const;
    // Entry index of the image list with its top left corner at (x, y).
    void DrawListImage(TGPGraphics& g, int index, float x, float y) const;
    void DrawTicks(TGPGraphics& g, const TTimeLineGeometry& geo);
    void DrawValues(TGPGraphics& g);
    void DrawSections(TGPGraphics& g);
    void DrawAnnotations(TGPGraphics& g);
    void DrawIndicators(TGPGraphics& g);
    bool InRange(TDateTime v) const;
    void DrawSizeHandles(TGPGraphics& g, const TIWAdvSmoothTimeLineBarSection& s) const;
    // A shift of the range by d days may be carried out.
    bool AllowMove(double d) const;
    // Both ends moved, each by its own shift, in the order the setters take.
    void ShiftRange(double fromDelta, double toDelta);
    double DaysPerPixel() const;
    void StopAnimation();
    void FadeHandles(int areaSection);
    void HoverSectionHint(int X, int Y);
    void HideSectionHint();
    void Flick(int X);
    bool StepRangeAnimation(bool from);

    int FWidth = kDefaultWidth, FHeight = kDefaultHeight;
    std::unique_ptr<TIWAdvSmoothTimeLineRange> FRange;
    std::unique_ptr<TIWAdvSmoothTimeLineRangeAppearance> FRangeAppearance;
    std::unique_ptr<TIWGDIPFILL> FFill;
    std::unique_ptr<TIWAdvSmoothTimeLineBar> FTimeLineBar;
    std::unique_ptr<TIWAdvSmoothTimeLineBarSections> FSections;
    std::unique_ptr<TIWGDIPFILL> FDefaultHintFill, FDefaultSectionFill;
    std::unique_ptr<TIWAdvSmoothTimeLineBarIndicators> FIndicators;
    std::unique_ptr<TIWAdvSmoothTimeLineBarIndicator> FDefaultIndicator;
    int FVerticalMargin = 10, FHorizontalMargin = 25;
    bool FReadOnly = false;
    bool FTabStop = true;
    TImageList* FImageList = nullptr;

    std::vector<TTimeLineValue> FTimeLineValues;
    int FTotalIndent = 0;
    TIWAdvSmoothTimeLineAnnotationList FAnnotationListTop, FAnnotationListBottom;
    bool FReBuildLists = false;
    int FUpdateCount = 0;
    bool FDestroying = false;

    // Pointer state of one press.
    bool FMouseDownOnIndicator = false, FMouseDownOnSection = false, FMouseDownOnStartSection = false,
         FMouseDownOnEndSection = false, FMouseDownOnTimeLine = false;
    bool FMouseMovedOnIndicator = false, FMouseMovedOnSection = false, FMouseMovedOnTimeLine = false;
    int FSelectedIndicator = -1, FSelectedSection = -1;
    int FCx = 0, FCy = 0, FMx = 0, FMy = 0;
    double FSecStartX = 0, FSecEndX = 0;
    bool FScrollTimeLine = false;
    double FScrollDif = 0;
    bool FAllowAnimation = false, FMbRight = false;
    bool FButtonDown = false;
    int FPx = 0, FPy = 0;
    int FHoveredIndicator = -1, FHoveredSection = -1;
    std::int64_t FStartTime = 0, FStopTime = 0;
    double FSp = 0;
    bool FhintSizeCalculated = false;
    bool FFocused = false;
    TTimeLineCursor FCursor = tcDefault;
    std::unique_ptr<TAdvSmoothSectionHint> Fh;
    // The flick: which ends move and their targets.
    bool FDoAnimateRange = false, FAnimateRangeFrom = false, FAnimateRangeTo = false;
    TDateTime FRangeFromAnim = 0, FRangeToAnim = 0;
};

// One step of an animated coordinate towards E: arrived (false) when S lies
// within M of E, S becoming E; else S moves by D (at least 1) towards E,
// rounded.
bool AnimateCoordinateStep(float& S, float E, float D, float M);

// The colour styles of the time line, applied to the settings a web time
// line's Appearance shares with the drawing object: the division fonts and
// ticks, the background and bar fills, the default section fill and the
// default indicator.
void ApplyTimeLineStyle(TQVOStyle AStyle, TIWAdvSmoothTimeLineRangeAppearance& ra, TIWGDIPFILL& fill,
                        TIWGDIPFILL& barFill, TIWGDIPFILL& sectionFill, TIWAdvSmoothTimeLineBarIndicator& indicator);

template <class T>
T& TTimeLineItems<T>::Insert(int Index) {
    if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
    auto item = std::make_unique<T>(FOwner);
    T& ref = *item;
    FItems.insert(FItems.begin() + Index, std::move(item));
    if (FOwner) {
        if constexpr (std::is_same_v<T, TIWAdvSmoothTimeLineBarIndicator>)
            FOwner->IndicatorChanged();
        else
            FOwner->SectionChanged();
    }
    return ref;
}

template <class T>
void TTimeLineItems<T>::Delete(int Index) {
    if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
    if (FOwner) {
        if constexpr (std::is_same_v<T, TIWAdvSmoothTimeLineBarIndicator>)
            FOwner->IndicatorChanged();
        else
            FOwner->SectionChanged();
    }
}

template <class T>
T& TTimeLineItems<T>::Items(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
    return *FItems[std::size_t(Index)];
}

}  // namespace qor
