#pragma once
// A button made of pictures: normal, hot (under the pointer), down (pressed)
// and disabled, with a click function of its own that runs the page
// author's click script before the submit or callback.
#include <memory>
#include <string>

#include "foundation/Picture.h"
#include "platform/web/IWCompBase.h"

namespace qor {

class TQorAdvImageButton : public TIWStdControl {
public:
    TQorAdvImageButton();
    ~TQorAdvImageButton() override;

    // Stored only; the button's markup carries no alt text.
    const std::string& AltText() const { return FAltText; }
    void SetAltText(std::string Value) { FAltText = std::move(Value); }
    TIPicture& Picture() { return *FIPicture; }
    void SetPicture(const TIPicture& Value);
    TIPicture& HotPicture() { return *FHotIPicture; }
    void SetHotPicture(const TIPicture& Value);
    TIPicture& DownPicture() { return *FDownIPicture; }
    void SetDownPicture(const TIPicture& Value);
    TIPicture& DisabledPicture() { return *FDisabledIPicture; }
    void SetDisabledPicture(const TIPicture& Value);
    // URLs used instead of the pictures.
    const std::string& FilePicture() const { return FFilePicture; }
    void SetFilePicture(std::string Value);
    const std::string& FileHotPicture() const { return FFileHotPicture; }
    void SetFileHotPicture(std::string Value);
    const std::string& FileDownPicture() const { return FFileDownPicture; }
    void SetFileDownPicture(std::string Value);
    const std::string& FileDisabledPicture() const { return FFileDisabledPicture; }
    void SetFileDisabledPicture(std::string Value);
    bool UseBorder() const { return FUseBorder; }
    void SetUseBorder(bool Value);
    bool UseSize() const { return FUseSize; }
    void SetUseSize(bool Value);
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }

    // Keeps the author's "onClick" script to run first in the click
    // function, which replaces it; runs once, before the first render.
    void MakeScript();
    void Loaded() { MakeScript(); }

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void Submit(const std::string& AValue) override;
    // The picture (the disabled one while disabled), as the image paints.
    void IWPaint() override;

    // The body of the click function N + "_onclick": the author's script,
    // then the submit or callback line while enabled.
    std::string ClickFunction(TIWBaseHTMLComponentContext& AContext);
    std::string BuildImageButtonTag(const std::string& Normal, const std::string& Hot, const std::string& Down,
                                    const std::string& Disabled) const;

private:
    std::unique_ptr<TIPicture> FIPicture;
    bool FUseBorder = false;
    bool FUseSize = true;
    std::string FAltText;
    std::string FOnClickEvent;
    std::unique_ptr<TIPicture> FHotIPicture, FDownIPicture, FDisabledIPicture;
    std::string FFilePicture, FFileHotPicture, FFileDownPicture, FFileDisabledPicture;
    int FTabOrder = 0;
    bool FScriptMade = false;
};

}  // namespace qor
