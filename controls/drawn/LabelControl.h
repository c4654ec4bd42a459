#pragma once
// The two label web controls, which differ only in their drawing object: an
// Appearance of a caption, a fill and transparency, copied into the drawing
// label before every render, and a page element that is one IMG.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "controls/drawn/DrawnControl.h"
#include "controls/drawn/LabelObjectBase.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

template <class TDrawing>
class TQorSmoothLabelAppearanceT
    : public TPersistent,
      public TCaptionFill<std::remove_reference_t<decltype(std::declval<TDrawing&>().Caption())>> {
public:
    using TCaption = std::remove_reference_t<decltype(std::declval<TDrawing&>().Caption())>;

    // Its caption belongs to the drawing label, as the drawing label's own.
    TQorSmoothLabelAppearanceT(TQorSmoothControl* AIWOwner, TDrawing* ADrawing)
        : TCaptionFill<TCaption>(ADrawing, false, [AIWOwner] { AIWOwner->ControlChanged(); }) {
        this->Caption().OnChange = [AIWOwner](TPersistent&) { AIWOwner->ControlChanged(); };
    }
};

template <class TDrawing, class TAppearance>
class TQorSmoothLabelControlT : public TQorSmoothControl {
public:
    TQorSmoothLabelControlT() : FDrawing(std::make_unique<TDrawing>()) {
        FDrawing->OnChange = [this](TPersistent&) { ControlChanged(); };
        FAppearance = std::make_unique<TAppearance>(this, FDrawing.get());
        TakeDrawingSize(FDrawing->Width(), FDrawing->Height());
    }
    ~TQorSmoothLabelControlT() override {
        FAppearance.reset();
        FDrawing.reset();
    }

    TAppearance& Appearance() const { return *FAppearance; }
    // The Appearance defines no copy of its own: another one is refused.
    void SetAppearance(const TAppearance& value) {
        if (&value == FAppearance.get()) return;
        FAppearance->TPersistent::Assign(value);
        ControlChanged();
    }
    TDrawing& Drawing() const { return *FDrawing; }

    void ApplyAppearance() override {
        FDrawing->SetWidth(Width());
        FDrawing->SetHeight(Height());
        FDrawing->SetTransparent(FAppearance->Transparent());
        FDrawing->Caption().Assign(FAppearance->Caption());
        FDrawing->Fill().Assign(FAppearance->Fill());
    }
    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext&) override {
        return ImageTag(ImageURL(SaveImageToCache()), false);
    }
    // The caption as drawn: a label's text, an LED label's number or time.
    std::string ImageText() const override {
        if (!Hint().empty()) return Hint();
        const auto& c = FAppearance->Caption();
        if constexpr (requires { c.Text(); }) {
            return c.Text();
        } else {
            if (c.ValueType() == vtNormal) return FormatFloat(c.Format(), c.Value());
            std::string text;
            DateTimeToString(text, c.TimeFormat(), c.TimeValue());
            return text;
        }
    }

protected:
    Status SaveDrawing(const std::string& path) override {
        return FDrawing->SaveToImage(path, Width(), Height(), FImageType, FImageQuality);
    }
    bool DrawDesign(TCanvas& canvas) override {
        if constexpr (requires { FDrawing->DrawLedLabel(canvas); })
            FDrawing->DrawLedLabel(canvas);
        else
            FDrawing->DrawLabel(&canvas, nullptr, false);
        return true;
    }

private:
    std::unique_ptr<TDrawing> FDrawing;
    std::unique_ptr<TAppearance> FAppearance;
};

}  // namespace qor
