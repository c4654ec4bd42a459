/*
 * Renders a link whose address is checked when the markup is built, not when it is set. An address
 * that fails the check leaves an A element without href, so the text still shows but leads
 * nowhere.
 */
#include "platform/web/IWCompURL.h"

#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

TIWURL::TIWURL() {
    SetRenderSize(false);
    SetBounds(0, 0, 100, 17);
}

void TIWURL::SetText(std::string v) {
    if (text_ == v) return;
    text_ = std::move(v);
    Invalidate();
}

void TIWURL::SetURL(std::string v) {
    if (url_ == v) return;
    url_ = std::move(v);
    Invalidate();
}

void TIWURL::SetNewWindow(bool v) {
    if (newWindow_ == v) return;
    newWindow_ = v;
    Invalidate();
}

bool TIWURL::IsSafeURL(std::string_view url) {
    auto startsWith = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            char c = url[i];
            // Folds the letters of the address but not those of the prefix, so prefixes must be
            // passed in lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != p[i]) return false;
        }
        return true;
    };
    if (startsWith("http://") || startsWith("https://") || startsWith("mailto:")) return true;
    // A path on this server: no scheme before the first '/', '?' or '#', and
    // not a protocol-relative "//host".
    if (startsWith("//")) return false;
    const std::size_t colon = url.find(':');
    const std::size_t end = url.find_first_of("/?#");
    // A colon after the first delimiter is data, not a scheme: "page?t=1:2" passes, with "?" at 4
    // and the colon at 8. "data:x/y" fails, as its colon at 4 comes before the "/" at 6. An
    // address without a colon passes, the empty one included.
    return colon == std::string_view::npos || (end != std::string_view::npos && end < colon);
}

std::unique_ptr<TIWHTMLTag> TIWURL::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    auto tag = TIWHTMLTag::CreateTag("A");
    if (IsSafeURL(url_)) tag->AddStringParam("href", url_);
    if (newWindow_) {
        tag->AddStringParam("target", "_blank");
        // noopener keeps the new page from reaching this one through window.opener; noreferrer
        // withholds the referring address.
        tag->AddStringParam("rel", "noopener noreferrer");
    }
    tag->AddStringParam("style", FontStyle(AContext));
    tag->AddStringParam("class", Css());
    tag->Contents().AddEscapedText(text_);
    return tag;
}

std::unique_ptr<TIWXMLTag> TIWURL::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    auto tag = NewAsyncTag(AContext, "TIWURL");
    AddAsyncHTML(*tag, HTMLText(text_));
    return tag;
}

}  // namespace qor
