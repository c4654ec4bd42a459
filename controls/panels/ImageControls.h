#pragma once
// Picture controls: an image that swaps to a hot picture under the pointer,
// and an image that rests at a reduced opacity and fades up while the
// pointer is over it.
#include <memory>
#include <string>

#include "controls/panels/HotSpotImage.h"
#include "foundation/Picture.h"
#include "platform/web/IWCompBase.h"

namespace qor {

namespace fade {
enum TIWFadeType { ftFadeInOut, ftFadeIn, ftFadeOut };
}  // namespace fade

// Opacity step of one fade tick, in percent.
inline constexpr int kFadeStep = 5;

// What the two picture controls share: picture, size, border, alt text and
// the click events (OnClick and OnMouseDown exclude each other).
class TQorCustomPictureControl : public TIWStdControl {
public:
    TQorCustomPictureControl();
    ~TQorCustomPictureControl() override;

    const std::string& AltText() const { return FAltText; }
    void SetAltText(std::string Value);
    TIPicture& Picture() { return *FIPicture; }
    const TIPicture& Picture() const { return *FIPicture; }
    void SetPicture(const TIPicture& Value);
    bool UseBorder() const { return FUseBorder; }
    void SetUseBorder(bool Value);
    bool UseSize() const { return FUseSize; }
    void SetUseSize(bool Value);
    const std::string& Confirmation() const { return FConfirmation; }
    void SetConfirmation(std::string Value) { FConfirmation = std::move(Value); }

    void SetOnClick(TIWNotifyEvent Value);
    void SetOnMouseDown(TIWImageOnMouseDown Value);
    const TIWImageOnMouseDown& OnMouseDown() const { return FOnMouseDown; }

    // With OnMouseDown, "x,y" fires it; otherwise the click.
    void Submit(const std::string& AValue) override;
    // The picture, stretched with UseSize; the generic frame without one.
    void IWPaint() override;

protected:
    // The IMG with source, name, border, alt and size.
    std::unique_ptr<TIWHTMLTag> NewImageTag(const std::string& Src) const;
    // The press script for OnMouseDown (per browser), set on the IMG.
    void AddMouseDown(TIWBaseHTMLComponentContext& AContext, TIWHTMLTag& Img) const;
    // The IMG's text, in a click link when OnClick is assigned.
    std::string Finish(TIWHTMLTag& Img);
    std::string ImageClickCall() const;
    std::string ImageSetEventCall() const;

    std::unique_ptr<TIPicture> FIPicture;
    bool FUseBorder = false;
    bool FUseSize = true;
    std::string FAltText;
    std::string FConfirmation;
    TIWImageOnMouseDown FOnMouseDown;
};

class TQorAdvImage : public TQorCustomPictureControl {
public:
    TQorAdvImage();

    // A URL used instead of Picture (the name is spelled this way).
    const std::string& PicturURL() const { return FPictureURL; }
    void SetPicturURL(std::string Value);
    TIPicture& HotPicture() { return *FHotIPicture; }
    const TIPicture& HotPicture() const { return *FHotIPicture; }
    void SetHotPicture(const TIPicture& Value);
    const std::string& HotPictureURL() const { return FHotPictureURL; }
    void SetHotPictureURL(std::string Value);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    std::string BuildImageTag(TIWBaseHTMLComponentContext& AContext);

private:
    std::string FPictureURL;
    std::unique_ptr<TIPicture> FHotIPicture;
    std::string FHotPictureURL;
};

class TQorFadeImage : public TQorCustomPictureControl {
public:
    TQorFadeImage();

    fade::TIWFadeType FadeType() const { return FFadeType; }
    void SetFadeType(fade::TIWFadeType Value);
    // Resting opacity in percent, 0 to 100.
    int Opacity() const { return FOpacity; }
    void SetOpacity(int Value);
    // Milliseconds between fade ticks, at least 1.
    int Speed() const { return FSpeed; }
    void SetSpeed(int Value);
    const std::string& PictureURL() const { return FPictureURL; }
    void SetPictureURL(std::string Value);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    std::string BuildFadeImageTag(TIWBaseHTMLComponentContext& AContext);
    std::string FadeScript() const;

private:
    std::string FPictureURL;
    int FSpeed = 40;
    int FOpacity = 40;
    fade::TIWFadeType FFadeType = fade::ftFadeInOut;
};

// The picture's source: the URL when set, else the picture written to the
// session cache, else the cache URL alone.
std::string PictureSource(const std::string& URL, const TIPicture& Picture);

}  // namespace qor
