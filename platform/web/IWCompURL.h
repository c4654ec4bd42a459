#pragma once
// A link to another page.
#include <string>

#include "platform/web/IWCompBase.h"

namespace qor {

class TIWURL : public TIWStdControl {
public:
    TIWURL();

    // The link text (escaped).
    const std::string& Text() const { return text_; }
    void SetText(std::string v);
    // Absolute http(s) or mailto address, or a path on this server; any
    // other scheme (script included) renders no link.
    const std::string& URL() const { return url_; }
    void SetURL(std::string v);
    // Opens in a new window.
    bool NewWindow() const { return newWindow_; }
    void SetNewWindow(bool v);

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;

    // Whether a URL may become a link's target.
    static bool IsSafeURL(std::string_view url);

private:
    std::string text_;
    std::string url_;
    bool newWindow_ = false;
};

}  // namespace qor
