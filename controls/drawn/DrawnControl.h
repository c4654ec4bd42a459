#pragma once
// What the server-drawn web controls share: they own a drawing object and
// an Appearance, copy the Appearance into the drawing object and have it
// draw into a new image file of the session's cache (the file of the
// previous picture goes) whenever what it draws has changed, show that file
// in an IMG and point the IMG at the next file on an asynchronous refresh.
// A render with nothing changed, or whose picture came out byte for byte as
// the last one, shows the file of the last picture again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/IWAdvSmoothGDIPPicture.h"
#include "platform/web/IWControl.h"

namespace qor {

// The cache file-name prefix of an image type: "png", "bmp", "jpg", "tiff",
// "gif".
std::string_view ImageTypePrefix(TImageType type);

// Gives a flag a value for the length of a scope, then puts back the one it
// had.
class TFlagScope {
public:
    TFlagScope(bool& flag, bool value) : FFlag(flag), FOld(std::exchange(flag, value)) {}
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

class TQorSmoothControl : public TIWControl {
public:
    static constexpr std::uint32_t kVersionNr = 0x01010000;
    static constexpr int kDefaultImageQuality = 100;
    static constexpr std::string_view kVersionDate = "JAN, 2012";

    TQorSmoothControl();
    ~TQorSmoothControl() override;

    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType value);
    // Percent; the encoders clamp it to 0..100.
    int ImageQuality() const { return FImageQuality; }
    void SetImageQuality(int value);
    const std::string& Version() const { return FVersion; }
    virtual std::uint32_t GetVersionNr() const { return kVersionNr; }
    // The version number's bytes dotted, a blank and the release month.
    std::string GetVersionString() const;

    // Copies the control's size and Appearance into the drawing object.
    virtual void ApplyAppearance() = 0;
    // The full path of an image file of the session's cache showing the
    // control as it stands. A new file is drawn and written only when the
    // picture's key (PictureKey) differs from the last one's or that file
    // is gone (the cache purges old files); the file of the previous picture
    // is then removed, unless the new one holds the same bytes: then the
    // new one goes and the page's file stays, so nothing new is sent.
    std::string SaveImageToCache();
    // What the picture depends on: the count of changes, the size, the
    // image type and quality, and the session's format settings (dates and
    // numbers drawn as text).
    std::string PictureKey() const;
    // Pictures drawn and encoded so far (a render that reused the last file
    // draws nothing).
    int DrawCount() const { return FDrawCount; }
    // The session's cache URL of the image file at that path.
    static std::string ImageURL(const std::string& path);

    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void IWPaint() override;

    // Changed since the design view last applied the Appearance.
    bool IsChanged() const { return FChanged; }
    int UpdateCount() const { return FUpdateCount; }
    // The change operation: every change of the Appearance or the drawing
    // object ends here and marks the control for the next reply.
    void ControlChanged();

protected:
    // Size of the drawing object, taken once by the constructor.
    void TakeDrawingSize(int width, int height);
    // The drawing object's image encoder.
    virtual Status SaveDrawing(const std::string& path) = 0;
    // The drawing object draws on a raster canvas of the control's size
    // (the design view); false when there is no drawing object.
    virtual bool DrawDesign(TCanvas& /*canvas*/) { return false; }
    // The class name sent as the "type" of the asynchronous element.
    virtual std::string AsyncTypeName() const = 0;
    // The element whose source the asynchronous refresh replaces.
    virtual std::string ImageElementId() const { return HTMLName(); }
    // Script the asynchronous refresh runs after reloading the image.
    virtual std::string AsyncScript() const { return {}; }
    // What the picture shows, in words, for assistive technology (its alt
    // text): the hint; a label says its caption.
    virtual std::string ImageText() const { return Hint(); }
    // One IMG of the current image, with SRC, NAME, (ID,) WIDTH, HEIGHT.
    std::unique_ptr<TIWHTMLTag> ImageTag(const std::string& url, bool withId) const;
    // A picture that takes clicks: a DIV of the mouse script, the IMG (ID
    // HTMLName + "_IMG") with its mouse-up handler and the hidden INPUT
    // (ID HTMLName + "_INPUT") that carries the click.
    // With onKeyDown, the IMG is also a tab stop of the page with that key
    // handler, the given extra attributes (a role and its values) and a
    // focus mark.
    std::unique_ptr<TIWHTMLTag> ClickableImage(
        const std::string& url, const std::string& script, const std::string& onMouseUp,
        const std::string& onKeyDown = {}, const std::vector<std::pair<std::string, std::string>>& keyAttrs = {}) const;
    // A posted click coordinate: an optional minus sign and digits, within
    // 32 bits; EConvertError otherwise.
    static int ClickCoordinate(const std::string& text);

    bool FNoResize = false;
    std::string FVersion;
    bool FChanged = false;
    int FUpdateCount = 0;
    TImageType FImageType = itPNG;
    int FImageQuality = kDefaultImageQuality;

private:
    // The drawing object's picture on the design canvas, else the frame.
    void PaintDrawing();
    void RemoveImageFile(const std::string& path) const;
    // The image file this control wrote last (replaced by the next one) and
    // the key of its picture.
    std::string FImageFile;
    std::string FImageKey;
    std::uint64_t FChangeCount = 0;
    int FDrawCount = 0;
};

}  // namespace qor
