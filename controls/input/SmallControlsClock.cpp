// The clock and the protected e-mail label.
#include "controls/input/SmallControls.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {

// ---- Clock ------------------------------------------------------------------------

TQorClock::TQorClock() { SetRenderSize(true); }

// The server sends no time. The script defines a function that writes the browser's own clock into
// the "clk" element and calls itself again through setTimeout. Function and element both carry the
// HTML name, so several clocks can share a page.
std::unique_ptr<TIWHTMLTag> TQorClock::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& N = HTMLName();
    // The script only defines the function. This call makes the first tick, and the timer makes
    // the later ones.
    AContext.AddToInitProc("tick" + N + "();");
    // Minutes and seconds get a leading zero, the hour does not: five past nine shows as 9:05:00.
    // Two ticks a second make it unlikely that a late timer skips a second.
    std::string html = "<script language=\"JavaScript1.2\"> \rfunction tick" + N +
                       "() {\r"
                       "var lbl = document.getElementById(\"clk" +
                       N +
                       "\")\r"
                       "var now = new Date()\r"
                       "var ms = \"\" + now.getMinutes()\r"
                       " if (ms.length == 1) ms = \"0\" + ms;\r"
                       "var ss = \"\" + now.getSeconds()\r"
                       " if (ss.length == 1) ss = \"0\" + ss;\r"
                       "if (lbl) lbl.innerHTML = now.getHours() + \":\" + ms + \":\" + ss;\r"
                       "setTimeout(\"tick" +
                       N + "()\",500);\r}</script>";
    // Both branches must give the same id, since the tick function finds its target by it.
    if (BGColor() == clNone)
        html += "<DIV id=\"clk" + N + "\"></DIV>";
    else
        html += "<DIV style=\"background-color:" + ColorToHTML(BGColor()) + "\" id=\"clk" + N + "\"></DIV>";
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(html);
    return div;
}

std::unique_ptr<TIWXMLTag> TQorClock::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    return NewAsyncTag(AContext, "TQORCLOCK");
}

// ---- Protected e-mail label ----------------------------------------------------------

namespace {

// Builds the link in the document rather than writing markup, so that no
// part of the address can become markup of the page.
constexpr std::string_view kNoSpamScript =
    "function nse_create(name,domain,label,subject) {\r"
    " var s = document.currentScript;\r"
    " var a = document.createElement(\"a\");\r"
    " var href = \"mail\";\r"
    " href += \"to:\" + name + \"@\" + domain;\r"
    " if (subject != \"\") href += \"?subject=\" + encodeURIComponent(subject);\r"
    " a.setAttribute(\"href\", href);\r"
    " a.appendChild(document.createTextNode(label));\r"
    " if (s && s.parentNode) s.parentNode.insertBefore(a, s); }\r"
    "\r\n";

}  // namespace

TQorNoSpamEmailLabel::TQorNoSpamEmailLabel() {
    SetBounds(Left(), Top(), Width(), 20);
    Font().SetFontName("Verdana");
}

void TQorNoSpamEmailLabel::SetEmail(std::string Value) {
    FEmail = std::move(Value);
    Invalidate();
}

void TQorNoSpamEmailLabel::SetText(std::string Value) {
    FText = std::move(Value);
    Invalidate();
}

void TQorNoSpamEmailLabel::SetSubject(std::string Value) {
    FSubject = std::move(Value);
    Invalidate();
}

std::unique_ptr<TIWHTMLTag> TQorNoSpamEmailLabel::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    AContext.AddToJavaScriptOnce(kNoSpamScript);
    const std::string h = std::to_string(Height()), w = std::to_string(Width());
    std::string html = "<table height=\"" + h + "px\" width=\"" + w + "px\"><tr><td style=\"";
    // The style sits inside a quoted attribute, so a quote in a font name has to be escaped here.
    AppendHTMLAttr(html, FontStyle(AContext) + (FAlignment == taRightJustify ? "text-align:right;"
                                                : FAlignment == taCenter     ? "text-align:center;"
                                                                             : ""));
    html += "\" ><div style=\"overflow:hidden;height:" + h + "px;width:" + w + "px\">";
    const std::size_t at = FEmail.find('@');
    if (at != std::string::npos) {
        const std::string name = FEmail.substr(0, at);
        const std::size_t next = FEmail.find('@', at + 1);
        // The domain ends at a second "@", and the rest is dropped: "a@b@c" gives "a" and "b".
        const std::string domain = FEmail.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        html += "<script>nse_create(\"";
        // The order must match the parameters of nse_create. Each part after the first closes the
        // string before it and opens its own.
        for (const std::string* part : std::initializer_list<const std::string*>{&name, &domain, &FText, &FSubject}) {
            if (part != &name) html += "\",\"";
            AppendJSString(html, *part);
        }
        html += "\");</script>";
    } else {
        // Text without an "@", the empty text included, gets this message instead of a link.
        html += "No valid email address";
    }
    html += "</div></td></tr></table>";
    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(html);
    return div;
}

}  // namespace qor
