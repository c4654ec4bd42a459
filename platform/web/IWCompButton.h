#pragma once
// Push button: a full submit (OnClick) or an asynchronous click.
#include <string>

#include "platform/web/IWCompBase.h"

namespace qor {

class TIWButton : public TIWStdControl {
public:
    // The design view (see the framework controls' design file).
    void IWPaint() override;
    TIWButton();

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v);
    // Asked before the click goes to the server; empty asks nothing.
    const std::string& Confirmation() const { return confirmation_; }
    void SetConfirmation(std::string v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);

    TIWNotifyEvent OnClick;
    TIWAsyncEvent OnAsyncClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void Submit(const std::string& AValue) override;

private:
    std::string caption_;
    std::string confirmation_;
    TColor color_ = clNone;
};

}  // namespace qor
