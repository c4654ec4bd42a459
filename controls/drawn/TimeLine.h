#pragma once
// The time line web control: a server-drawn time line whose picture takes
// clicks. A mouse-up posts "u@x;y" through a hidden input; the drawing
// object resolves the point to a section, an indicator or a date, and the
// control reports it by full submit (OnClick, OnIndicatorClick,
// OnSectionClick) or by callback (the OnAsync events).
#include <functional>
#include <memory>
#include <string>

#include "controls/drawn/DrawnControl.h"
#include "controls/drawn/TimeLineObject.h"

namespace qor {

class TQorSmoothTimeLine;

// What a web time line draws, copied into its drawing object before every
// render. Its items are created with the drawing object as their owner, so
// new items take the drawing object's defaults.
class TQorSmoothTimeLineAppearance : public TPersistent {
public:
    TQorSmoothTimeLineAppearance(TQorSmoothTimeLine* AIWOwner, TIWAdvSmoothTimeLine* ADrawing);
    ~TQorSmoothTimeLineAppearance() override;
    std::string ClassName() const override { return "TQorSmoothTimeLineAppearance"; }

    TIWGDIPFILL& DefaultSectionFill() const { return *FDefaultSectionFill; }
    void SetDefaultSectionFill(const TIWGDIPFILL& value);
    TIWAdvSmoothTimeLineBarIndicator& DefaultIndicator() const { return *FDefaultIndicator; }
    void SetDefaultIndicator(const TIWAdvSmoothTimeLineBarIndicator& value);
    TIWAdvSmoothTimeLineRange& Range() const { return *FRange; }
    void SetRange(const TIWAdvSmoothTimeLineRange& value);
    TIWAdvSmoothTimeLineRangeAppearance& RangeAppearance() const { return *FRangeAppearance; }
    void SetRangeAppearance(const TIWAdvSmoothTimeLineRangeAppearance& value);
    TIWGDIPFILL& Fill() const { return *FFill; }
    void SetFill(const TIWGDIPFILL& value);
    int VerticalMargin() const { return FVerticalMargin; }
    void SetVerticalMargin(int value);
    int HorizontalMargin() const { return FHorizontalMargin; }
    void SetHorizontalMargin(int value);
    TIWAdvSmoothTimeLineBar& TimeLineBar() const { return *FTimeLineBar; }
    void SetTimeLineBar(const TIWAdvSmoothTimeLineBar& value);
    TIWAdvSmoothTimeLineBarSections& TimeLineSections() const { return *FSections; }
    void SetTimeLineSections(const TIWAdvSmoothTimeLineBarSections& value);
    TIWAdvSmoothTimeLineBarIndicators& TimeLineIndicators() const { return *FIndicators; }
    void SetTimeLineIndicators(const TIWAdvSmoothTimeLineBarIndicators& value);

private:
    void Changed();
    template <class T>
    void CopyPart(T& part, const T& value) {
        if (&value != &part) part.Assign(value);
        Changed();
    }

    TQorSmoothTimeLine* FIWOwner;
    std::unique_ptr<TIWGDIPFILL> FDefaultSectionFill;
    std::unique_ptr<TIWAdvSmoothTimeLineBarIndicator> FDefaultIndicator;
    std::unique_ptr<TIWAdvSmoothTimeLineRange> FRange;
    std::unique_ptr<TIWAdvSmoothTimeLineRangeAppearance> FRangeAppearance;
    std::unique_ptr<TIWGDIPFILL> FFill;
    int FVerticalMargin = 10, FHorizontalMargin = 25;
    std::unique_ptr<TIWAdvSmoothTimeLineBar> FTimeLineBar;
    std::unique_ptr<TIWAdvSmoothTimeLineBarSections> FSections;
    std::unique_ptr<TIWAdvSmoothTimeLineBarIndicators> FIndicators;
};

class TQorSmoothTimeLine : public TQorSmoothControl, public IComponentStyle {
public:
    static constexpr std::uint32_t kVersionNr = 0x01010002;
    static constexpr const char* kAsyncHandler = "DoAsyncTimeLineClick";
    // The posted click: act "@" x ";" y.
    static constexpr char kActSeparator = '@';
    static constexpr char kClickSeparator = ';';

    TQorSmoothTimeLine();
    ~TQorSmoothTimeLine() override;
    std::uint32_t GetVersionNr() const override { return kVersionNr; }

    TQorSmoothTimeLineAppearance& Appearance() const { return *FAppearance; }
    TIWAdvSmoothTimeLine& Drawing() const { return *FTimeLine; }

    void ApplyAppearance() override;
    void SetComponentStyle(TQVOStyle AStyle) override;
    void TimeLineChanged() { ControlChanged(); }
    void DoAsyncTimeLineClick(TStringList& EventParams);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // The hidden input: a click, applied once. Text without ";" is ignored.
    void SetValue(const std::string& AValue) override;
    // The mouse script of the picture, as the page gets it.
    std::string MouseScript() const;

    // Full submit after every click when any of these is assigned; Sender
    // is the drawing object.
    TIWAdvSmoothTimeLineClick OnClick;
    TIWAdvSmoothTimeLineIndicatorClick OnIndicatorClick;
    TIWAdvSmoothTimeLineSectionClick OnSectionClick;
    // The callback after a click; the items are the drawing object's copies
    // of the Appearance's items (same index and values).
    std::function<void(TQorSmoothTimeLine& Sender, TDateTime Position)> OnAsyncClick;
    std::function<void(TQorSmoothTimeLine& Sender, TIWAdvSmoothTimeLineBarIndicator& indicator)> OnAsyncIndicatorClick;
    std::function<void(TQorSmoothTimeLine& Sender, TIWAdvSmoothTimeLineBarSection& section)> OnAsyncSectionClick;

protected:
    Status SaveDrawing(const std::string& path) override;
    bool DrawDesign(TCanvas& canvas) override;
    std::string AsyncTypeName() const override { return "TQorSmoothTimeLine"; }
    std::string ImageElementId() const override { return HTMLName() + "_IMG"; }
    std::string AsyncScript() const override;
    std::string ImageText() const override { return Hint().empty() ? std::string("Time line") : Hint(); }
    // The bar, a day's width and the items' points for the keyboard's
    // pointer, as page variables.
    std::string KeyScript() const;

private:
    bool SubmitMode() const { return OnClick || OnIndicatorClick || OnSectionClick; }

    // Set while the drawing object takes a posted click.
    bool FHoldChanges = false;
    bool FItemClicked = false;
    bool FTimeLineClicked = false;
    TDateTime FTimeLineClickPosition = 0;
    // Indexes into the drawing object's items (-1 none): a render replaces
    // the items, so no pointer to them is kept between requests.
    int FTimeLineClickSection = -1;
    int FTimeLineClickIndicator = -1;
    std::unique_ptr<TIWAdvSmoothTimeLine> FTimeLine;
    std::unique_ptr<TQorSmoothTimeLineAppearance> FAppearance;
};

}  // namespace qor
