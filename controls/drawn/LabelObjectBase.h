#pragma once
// What the label drawing objects share: a size, a caption of their own kind,
// a fill behind it, transparency, and one change report for all of them.
#include <functional>
#include <memory>
#include <string>

#include "controls/drawn/Fill.h"
#include "foundation/ComponentStyle.h"

namespace qor {

using TDrawnNotifyEvent = std::function<void(TPersistent& Sender)>;

// A drawing object that is never placed on a window: its size and its
// change report (the only listener is the web control that owns it).
class TDrawnObject : public TPersistent, public IComponentStyle {
public:
    TDrawnObject(int width, int height) : FWidthPx(width), FHeightPx(height) {}
    int Width() const { return FWidthPx; }
    void SetWidth(int value) { Store(FWidthPx, value); }
    int Height() const { return FHeightPx; }
    void SetHeight(int value) { Store(FHeightPx, value); }
    std::string GetThemeID() const { return ClassName(); }
    // The labels take no colour style.
    void SetComponentStyle(TQVOStyle) override {}

    // Fires OnChange.
    void Changed() {
        if (OnChange) OnChange(*this);
    }
    TDrawnNotifyEvent OnChange;

protected:
    template <class T>
    void Store(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }

private:
    int FWidthPx, FHeightPx;
};

// A caption, a fill and a transparency flag whose every change is reported
// to one handler: the settings a label draws from, held both by the drawing
// label and by its web control's Appearance.
template <class TCaption>
class TCaptionFill {
public:
    TCaptionFill(TDrawnObject* captionOwner, bool transparent, std::function<void()> changed)
        : FCaption(std::make_unique<TCaption>(captionOwner)),
          FTransparent(transparent),
          FFill(std::make_unique<TIWGDIPFILL>()),
          FReport(std::move(changed)) {
        FFill->OnChange = [this](TIWGDIPFILL&) { FReport(); };
    }

    TCaption& Caption() const { return *FCaption; }
    void SetCaption(const TCaption& value) {
        if (&value != FCaption.get()) FCaption->Assign(value);
        FReport();
    }
    TIWGDIPFILL& Fill() const { return *FFill; }
    void SetFill(const TIWGDIPFILL& value) {
        if (&value != FFill.get()) FFill->Assign(value);
        FReport();
    }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) {
        if (value == FTransparent) return;
        FTransparent = value;
        FReport();
    }

protected:
    // Fill, caption and transparency of another holder of the kind.
    void AssignCaptionFill(const TCaptionFill& s) {
        FFill->Assign(*s.FFill);
        FCaption->Assign(*s.FCaption);
        FTransparent = s.FTransparent;
    }

private:
    std::unique_ptr<TCaption> FCaption;
    bool FTransparent;
    std::unique_ptr<TIWGDIPFILL> FFill;
    std::function<void()> FReport;
};

template <class TCaption>
class TSmoothLabelObject : public TDrawnObject, public TCaptionFill<TCaption> {
public:
    TSmoothLabelObject(int width, int height, bool transparent)
        : TDrawnObject(width, height), TCaptionFill<TCaption>(this, transparent, [this] { Changed(); }) {}

    // From another label of the kind: fill, caption, transparency and the
    // label's own settings, then one change.
    void Assign(const TPersistent& Source) override {
        const auto* s = dynamic_cast<const TSmoothLabelObject*>(&Source);
        if (!s) {
            TPersistent::Assign(Source);
            return;
        }
        this->AssignCaptionFill(*s);
        AssignOwn(*s);
        Changed();
    }

protected:
    virtual void AssignOwn(const TSmoothLabelObject&) {}
};

}  // namespace qor
